// Packets over a socket: incremental receiving, resumed sending, copies;
// the byte transfer primitives and opening connections.

#include "network/network_packet.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "network/network.h"
#include "support/log_capture.h"

namespace {

// A connected pair of stream sockets, closed at the end.
struct socket_pair_t
{
	// -1 marks an end that is closed already. A test that closes one itself must set this, or the
	// destructor would close the number again, which may by then belong to another descriptor.
	int fd[2] = { -1, -1 };
	socket_pair_t() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
	~socket_pair_t()
	{
		for(int s : fd) {
			if(s >= 0) {
				close(s);
			}
		}
	}
	// The whole string has to fit into the socket buffer with one write. The ASSERT leaves only
	// this helper, not the calling test.
	void put(const std::string &bytes) { ASSERT_EQ(write(fd[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
	std::string drain()
	{
		std::string out;
		char buf[65536];
		ssize_t r;
		// MSG_DONTWAIT makes recv return -1 once the buffer is empty, so the loop ends instead of
		// blocking. A closed peer ends it with 0.
		while((r = recv(fd[1], buf, sizeof(buf), MSG_DONTWAIT)) > 0) {
			out.append(buf, (size_t)r);
		}
		return out;
	}
};

std::string header(uint16 size, uint16 version, uint16 id)
{
	// Every field goes out low byte first: 8192 is 0x2000 and becomes the bytes 00 20.
	const char h[6] = { (char)(size & 0xFF), (char)(size >> 8), (char)(version & 0xFF), (char)(version >> 8), (char)(id & 0xFF), (char)(id >> 8) };
	return std::string(h, 6);
}

} // namespace


TEST(PacketRecv, AHeaderAndPayloadInTwoBytePiecesAssembleAcrossCalls)
{
	socket_pair_t sp;
	const std::string bytes = header(10, 1, 8) + std::string("\x01\x02\x03\x04", 4);
	packet_t p(sp.fd[0]);
	for(size_t at = 0; at < bytes.size(); at += 2) {
		EXPECT_FALSE(p.is_ready());
		sp.put(bytes.substr(at, 2));
		p.recv();
		// The count includes the header, so it runs 2, 4, 6, 8, 10 and the packet is ready only at
		// the last value.
		EXPECT_EQ(p.get_count(), at + 2);
		EXPECT_FALSE(p.has_failed());
	}
	ASSERT_TRUE(p.is_ready());
	EXPECT_EQ(p.get_id(), 8);
	EXPECT_EQ(p.get_size(), 10);
	uint32 v = 0;
	// Reading starts behind the header. The bytes 01 02 03 04 with the lowest first give
	// 0x04030201.
	p.rdwr_long(v);
	EXPECT_EQ(v, 0x04030201u);
	EXPECT_FALSE(p.is_overflow());
}


TEST(PacketRecv, HeaderSizesAndVersionsAreChecked)
{
	// Sizes below 6 or above 8192 fail with a warning. Version 2 fails without the size warning,
	// while versions 0 and 1 are accepted.
	const struct {
		uint16 size, version;
		bool ok, warns;
	} cases[] = {
		{ 6, 1, true, false },
		{ 6, 0, true, false },
		{ 5, 1, false, true },
		{ 8193, 1, false, true },
		{ 0, 1, false, true },
		{ 6, 2, false, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.size) + " v" + std::to_string(c.version));
		log_capture_t log;
		socket_pair_t sp;
		// Only the header is sent, so a bad one has to be refused without waiting for any payload.
		sp.put(header(c.size, c.version, 3));
		packet_t p(sp.fd[0]);
		p.recv();
		// A packet of exactly the header is complete at once.
		EXPECT_EQ(p.is_ready(), c.ok);
		EXPECT_EQ(p.has_failed(), !c.ok);
		EXPECT_EQ(log.contains("has wrong size (" + std::to_string(c.size) + ")"), c.warns);
	}
}


TEST(PacketRecv, APeerThatClosesFailsThePacket)
{
	socket_pair_t sp;
	// The header announces 20 bytes but only 9 follow, so the packet can never be completed.
	sp.put(header(20, 1, 3) + "abc");
	close(sp.fd[1]);
	sp.fd[1] = -1;
	packet_t p(sp.fd[0]);
	// The first call may just collect the 9 bytes that are there. The end of the stream need not
	// show before the second, so the failure is checked only after that.
	p.recv();
	EXPECT_FALSE(p.is_ready());
	p.recv();
	EXPECT_TRUE(p.has_failed());
	EXPECT_FALSE(p.is_ready());
}


TEST(PacketSend, APartlySentPacketResumesAtTheFirstUnsentByte)
{
	socket_pair_t sp;
	int small = 2048;
	// A small send buffer cannot take all 8192 bytes at once, which forces the partial sends that
	// this test needs.
	setsockopt(sp.fd[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
	packet_t p;
	p.set_id(9);
	std::string payload(8186, 0);
	for(size_t i = 0; i < payload.size(); i++) {
		payload[i] = (char)(i * 7 + 1);
	}
	p.rdwr(payload.data(), (uint32)payload.size());
	std::string got;
	int calls = 0;
	// The limit on the calls keeps a packet that makes no progress from hanging the test. Draining
	// in each round makes room for the next part.
	while(!p.is_ready() && calls < 1000) {
		p.send(sp.fd[0], false);
		ASSERT_FALSE(p.has_failed());
		got += sp.drain();
		calls++;
	}
	got += sp.drain();
	// More than one call proves that the packet really was split. Otherwise the comparison below
	// would say nothing about resuming.
	EXPECT_GT(calls, 1);
	EXPECT_EQ(got, header(8192, 1, 9) + payload);
}


TEST(PacketSend, AnOverflowedOrFailedPacketIsNeverSent)
{
	socket_pair_t sp;
	packet_t p;
	std::string payload(8187, 'x');
	p.rdwr(payload.data(), (uint32)payload.size());
	ASSERT_TRUE(p.is_overflow());
	p.send(sp.fd[0], true);
	EXPECT_FALSE(p.is_ready());
	EXPECT_EQ(sp.drain(), "");
}


TEST(PacketCopy, ACopyStartsUnsentAndCarriesTheWholeContentOfAFinishedSource)
{
	socket_pair_t first, second;
	packet_t p;
	p.set_id(4);
	uint32 v = 0xA1B2C3D4u;
	p.rdwr_long(v);
	p.send(first.fd[0], true);
	ASSERT_TRUE(p.is_ready());
	const std::string sent = first.drain();
	EXPECT_EQ(sent, header(10, 1, 4) + std::string("\xD4\xC3\xB2\xA1", 4));

	// The source has been sent completely, so the copy must take over the full content but not the
	// progress: its own count starts at 0.
	packet_t copy(p);
	EXPECT_FALSE(copy.is_ready());
	EXPECT_EQ(copy.get_count(), 0);
	// A second socket pair keeps the bytes of the copy apart from those of the source.
	copy.send(second.fd[0], true);
	EXPECT_TRUE(copy.is_ready());
	EXPECT_EQ(second.drain(), sent);
}


TEST(NetworkTransfer, PrimitivesReportWhatMovedAndAClosedPeer)
{
	socket_pair_t sp;
	// Starts at 99 so that the check for 0 proves that the call wrote the value even with nothing
	// to send.
	uint16 sent = 99;
	EXPECT_TRUE(network_send_data(sp.fd[0], "", 0, sent, 0));
	EXPECT_EQ(sent, 0);
	EXPECT_TRUE(network_send_data(sp.fd[0], "hello", 5, sent, 250));
	EXPECT_EQ(sent, 5);

	char buf[16];
	uint16 received = 0;
	EXPECT_TRUE(network_receive_data(sp.fd[1], buf, sizeof(buf), received, 0));
	EXPECT_EQ(received, 5);
	// Nothing more: success with nothing.
	EXPECT_TRUE(network_receive_data(sp.fd[1], buf, sizeof(buf), received, 0));
	EXPECT_EQ(received, 0);

	log_capture_t log;
	close(sp.fd[0]);
	const int closed = sp.fd[0];
	sp.fd[0] = -1;
	// A closed peer gives false, while an open connection without data gave true with 0 bytes.
	// Callers need this difference to know when to drop a connection.
	EXPECT_FALSE(network_receive_data(sp.fd[1], buf, sizeof(buf), received, 0));
	EXPECT_TRUE(log.contains("connection [" + std::to_string(sp.fd[1]) + "] already closed"));
	(void)closed;
	// Sending to a peer that has gone fails instead of raising a signal.
	EXPECT_FALSE(network_send_data(sp.fd[1], "x", 1, sent, 0));
}


TEST(NetworkOpenAddress, NoListenAddressGivesCouldNotConnect)
{
	// The listen addresses are global and shared with other tests, so they are kept here and put
	// back at the end.
	const vector_tpl<plainstring> saved = env_t::listen;
	env_t::listen.clear();
	const char *err = nullptr;
	EXPECT_EQ(network_open_address("192.0.2.7:4000", err), -1);
	ASSERT_NE(err, nullptr);
	EXPECT_STREQ(err, "Could not connect to 192.0.2.7:4000");
	env_t::listen = saved;
	network_core_shutdown();
}

// Addresses with masks, the ban list and the client list records.

#include "network/network_address.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "network/network.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"

namespace {

// An outgoing packet's payload read back as a received packet.
packet_t *read_back(packet_t &out)
{
	// The header has to be finished before the bytes are handed over, because the receiving packet
	// takes header and payload together. The caller owns the returned packet.
	out.finish_header();
	packet_t *in = new packet_t(1);
	in->set_received(out.get_data(), out.get_size());
	return in;
}

} // namespace


TEST(NetAddress, TextsGiveAddressMaskAndDottedText)
{
	const struct {
		const char *text;
		bool ipv6;
		uint32 ip, mask;
		const char *str;
	} cases[] = {
		{ "192.168.1", false, 0xC0A80100u, 0xFFFFFF00u, "192.168.1.0" },
		{ "10.1", false, 0x0A010000u, 0xFFFF0000u, "10.1.0.0" },
		{ "10", false, 0x0A000000u, 0xFF000000u, "10.0.0.0" },
		{ "300.1.2.3", false, 0x2C010203u, 0xFFFFFFFFu, "44.1.2.3" },
		{ "1.2.3.4.5", false, 0x01020304u, 0xFFFFFFFFu, "1.2.3.4" },
		{ "7x.8", false, 0x07080000u, 0xFFFF0000u, "7.8.0.0" },
		{ "::ffff:10.0.0.1", false, 0x0A000001u, 0xFFFFFFFFu, "10.0.0.1" },
		{ "::1", true, 0, 0, "::1" },
		{ "2001:db8::/32", true, 0, 0, "2001:db8::/32" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const net_address_t a(c.text);
		EXPECT_EQ(a.is_ipv6(), c.ipv6);
		// The zeros in the IPv6 rows merely fill the table; those rows are judged by their text.
		if(!c.ipv6) {
			EXPECT_EQ(a.get_ip(), c.ip);
			EXPECT_EQ(a.get_mask(), c.mask);
		}
		EXPECT_STREQ(a.get_str(), c.str);
		EXPECT_STREQ(net_address_t(a).get_str(), c.str);
	}
}


TEST(NetAddress, AnEntryMatchesThePeersInItsRange)
{
	// The peer is compared under the mask of the entry, so matching is not symmetric. With /33 the
	// first bit of the third group counts too: 8000 has it set and the entry does not, hence no
	// match, while /32 accepts any third group. A mask of 0 compares nothing and matches both
	// families.
	const struct {
		net_address_t entry;
		const char *peer;
		bool match;
	} cases[] = {
		{ net_address_t("192.168.1"), "192.168.1.77", true },
		{ net_address_t("192.168.1"), "192.168.2.1", false },
		{ net_address_t("127.0"), "127.0.200.3", true },
		{ net_address_t(0, 0), "8.8.8.8", true },
		{ net_address_t(0, 0), "2001:db8::1", true },
		// A dual-stack socket shows an IPv4 peer as a mapped address.
		{ net_address_t("127.0"), "::ffff:127.0.0.5", true },
		{ net_address_t("::1"), "::1", true },
		{ net_address_t("::1"), "127.0.0.1", false },
		{ net_address_t("2001:db8::/32"), "2001:db8:7::5", true },
		{ net_address_t("2001:db8::/33"), "2001:db8:8000::5", false },
		{ net_address_t("2001:db8::/32"), "2001:db9::1", false },
		{ net_address_t("10.0.0.1"), "2001:db8::1", false },
		// An unreadable IPv6 text bans nobody.
		{ net_address_t("12:zz::"), "::", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.entry.get_str()) + " against " + c.peer);
		EXPECT_EQ(c.entry.matches(net_address_t(c.peer)), c.match);
	}
	address_list_t bans;
	bans.append(net_address_t("10.1"));
	bans.append(net_address_t("2001:db8::/48"));
	EXPECT_TRUE(bans.is_banned(net_address_t("10.1.2.3")));
	// The first three groups make up the 48 bits that count; the differing fourth group, 1 against
	// 0, lies outside them.
	EXPECT_TRUE(bans.is_banned(net_address_t("2001:db8:0:1::9")));
	EXPECT_FALSE(bans.is_banned(net_address_t("10.2.0.1")));
}


TEST(NetAddress, ABanListOfTwoEntriesIs20BytesAndReadsBackEqual)
{
	address_list_t bans;
	bans.append(net_address_t("192.168.1"));
	bans.append(net_address_t(0x0A000001u, 0xFFFFFFFFu));
	packet_t out;
	bans.rdwr(&out);
	// A 32-bit count and, for each entry, a 32-bit address and a 32-bit mask: 4 + 2 * 8 = 20.
	EXPECT_EQ(out.get_current_index() - packet_t::HEADER_SIZE, 20u);
	std::unique_ptr<packet_t> in(read_back(out));
	address_list_t back;
	back.rdwr(in.get());
	EXPECT_FALSE(in->is_overflow());
	ASSERT_EQ(back.get_count(), 2u);
	for(uint32 i = 0; i < 2; i++) {
		EXPECT_EQ(back[i], bans[i]);
		EXPECT_STREQ(back[i].get_str(), bans[i].get_str());
	}

	// An IPv6 entry has no IPv4 record: it stays on the server.
	bans.append(net_address_t("2001:db8::/32"));
	packet_t out6;
	bans.rdwr(&out6);
	// A record for the third entry would have made this 28.
	EXPECT_EQ(out6.get_current_index() - packet_t::HEADER_SIZE, 20u);

	// A count larger than the packet holds stops at the end.
	packet_t lie;
	// The packet carries this number and nothing after it. The reader has to notice the end of the
	// packet instead of trusting the count, or it would append a million empty entries.
	uint32 count = 1000000;
	lie.rdwr_long(count);
	std::unique_ptr<packet_t> lie_in(read_back(lie));
	address_list_t none;
	none.rdwr(lie_in.get());
	EXPECT_EQ(none.get_count(), 0u);
}


TEST(SocketListRecord, AClientListOfAConnectedAndAPlayingEntryIs14BytesAndReadsBackEqual)
{
	vector_tpl<socket_info_t *> entries;
	entries.append(new socket_info_t());
	entries.append(new socket_info_t());
	entries[0]->state = socket_info_t::connected;
	entries[1]->state = socket_info_t::playing;
	entries[1]->address.set(0xC0000207u, 0);
	packet_t out;
	socket_list_t::rdwr(&out, &entries);
	EXPECT_EQ(out.get_current_index() - packet_t::HEADER_SIZE, 14u);
	std::unique_ptr<packet_t> in(read_back(out));
	vector_tpl<socket_info_t *> back;
	// Reading fills the list with newly allocated entries. The vector holds bare pointers, so the
	// test deletes the entries of both lists itself.
	socket_list_t::rdwr(in.get(), &back);
	ASSERT_EQ(back.get_count(), 2u);
	EXPECT_EQ(back[0]->state, socket_info_t::connected);
	EXPECT_EQ(back[1]->state, socket_info_t::playing);
	EXPECT_EQ(back[1]->address, entries[1]->address);
	EXPECT_STREQ(back[1]->address.get_str(), "192.0.2.7");
	for(socket_info_t *e : entries) {
		delete e;
	}
	for(socket_info_t *e : back) {
		delete e;
	}
}


TEST(SocketListRecord, ConnectionInfosAreEqualByAddressAndNickname)
{
	socket_info_t a, b;
	a.address.set(0x7F000001u, 0);
	b.address.set(0x7F000001u, 0);
	a.nickname = "Ann";
	b.nickname = "Ann";
	EXPECT_TRUE(connection_info_t(a) == connection_info_t(b));
	b.nickname = "Bob";
	EXPECT_FALSE(connection_info_t(a) == connection_info_t(b));
	// The nickname is made equal again first, so that the address alone decides the last
	// comparison.
	b.nickname = "Ann";
	b.address.set(0x7F000002u, 0);
	EXPECT_FALSE(connection_info_t(a) == connection_info_t(b));
}


TEST(NetworkAddressText, HostAndPortAreSplitAtTheLastColonOutsideBrackets)
{
	// Without a port the default 13353 is filled in. Brackets are stripped from the host, and the
	// colons inside them do not count: "[::1]" has no port, although its last colon is followed by
	// a digit.
	const struct {
		const char *text, *host, *port;
	} cases[] = {
		{ "192.0.2.7", "192.0.2.7", "13353" },
		{ "192.0.2.7:4000", "192.0.2.7", "4000" },
		{ "[::1]:4000", "::1", "4000" },
		{ "[::1]", "::1", "13353" },
		{ "example.org:1", "example.org", "1" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		std::string host, port;
		network_split_address(c.text, host, port);
		EXPECT_EQ(host, c.host);
		EXPECT_EQ(port, c.port);
	}
}

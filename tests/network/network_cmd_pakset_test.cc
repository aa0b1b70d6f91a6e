// The pakset comparison: the server's side against raw client connections,
// the client's side against a scripted server of the test on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kelsys.h"
#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_cmd_pakset.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "network/pakset_info.h"
#include "support/loopback_server.h"

namespace {

// Each call returns a new, unfinished checksum. data() keeps it in a unique_ptr and finishes it
// itself; the registrations hand it to pakset_info_t::append and do not delete it.
checksum_t *checksum_of(uint32 value)
{
	checksum_t *chk = new checksum_t();
	chk->input(value);
	return chk;
}

// A command as the other side would read it.
std::unique_ptr<nwc_pakset_info_t> decode_pakset(const std::string &bytes, bool as_server)
{
	std::unique_ptr<network_command_t> nwc = wire_decode(bytes, as_server);
	// Null covers both a refused packet and a command of another kind, so the static_cast below is
	// reached only for the matching id. release() then leaves exactly one owner for the object.
	if(!nwc || nwc->get_id() != NWC_PAKSETINFO) {
		return nullptr;
	}
	return std::unique_ptr<nwc_pakset_info_t>(static_cast<nwc_pakset_info_t *>(nwc.release()));
}

// The command gets its own copy of the checksum, so a caller may pass one it goes on using, as
// general() does with pakset_info_t::general.
std::string pakset_bytes(uint8 flag, const char *key = nullptr, const checksum_t *chk = nullptr)
{
	nwc_pakset_info_t cmd(flag);
	cmd.name = key;
	if(chk) {
		cmd.chk = new checksum_t(*chk);
	}
	return wire_bytes(cmd);
}

// Runs the server's side with two registered objects. A complete dialogue is therefore one overall
// answer, two descriptor answers and one end marker.
class PaksetServerTest : public FakeClockLoopbackTest
{
protected:
	void SetUp() override
	{
		FakeClockLoopbackTest::SetUp();
		// A skip in the base SetUp only ends that function, so it has to be asked for here before
		// going on.
		if(IsSkipped()) {
			return;
		}
		pakset_info_t::reset();
		pakset_info_t::append("Bus", obj_vehicle, checksum_of(1));
		pakset_info_t::append("Road", obj_way, checksum_of(2));
		// Comes after both appends, so that the overall checksum is taken over the complete list.
		pakset_info_t::calculate_checksum();
	}
	void TearDown() override
	{
		pakset_info_t::reset();
		FakeClockLoopbackTest::TearDown();
	}

	// Sends one flag, serves until the server has read it, and executes what arrived. The answer
	// is not collected here; that is left to flags(). A failed ASSERT returns from this helper
	// only, not from the test.
	void deliver(raw_client_t *from, uint8 flag)
	{
		received.clear();
		ASSERT_TRUE(from->send_bytes(pakset_bytes(flag)));
		ASSERT_TRUE(serve_until([&] { return !received.empty(); }));
		std::vector<std::unique_ptr<network_command_t>> now;
		// Emptying the shared list first lets the next delivery wait for its own command, and the
		// executed ones are freed on return.
		now.swap(received);
		for(auto &nwc : now) {
			nwc->execute(nullptr);
		}
	}

	// The flags of what a client received within a few frames.
	std::vector<int> flags(raw_client_t *c, std::vector<std::string> *keys = nullptr)
	{
		std::vector<int> got;
		// All ten rounds run even after something has arrived, so a surplus packet is noticed too
		// and an empty result means that nothing came in that time.
		for(int i = 0; i < 10; i++) {
			serve_once(1);
			c->pump();
			for(const std::string &p : c->take_packets()) {
				auto cmd = decode_pakset(p, false);
				// -1 stands for a packet that cannot be read as a pakset command, so it still
				// shows up in a comparison of flags.
				got.push_back(cmd ? cmd->get_flag() : -1);
				if(cmd && keys) {
					keys->push_back(cmd->get_key() ? cmd->get_key() : "");
				}
			}
		}
		return got;
	}
};

} // namespace


// The slot is tied to the connection that opened it: a second one is turned away, cannot influence
// the dialogue, and gets its turn once the first has run to its end.
TEST_F(PaksetServerTest, OneComparisonAtATimeOnlyForItsOwnConnection)
{
	raw_client_t *a = connect_client();
	raw_client_t *b = connect_client();
	deliver(a, nwc_pakset_info_t::CL_INIT);
	std::vector<std::string> keys;
	EXPECT_EQ(flags(a, &keys), std::vector<int>{ nwc_pakset_info_t::SV_PAKSET });
	EXPECT_EQ(keys, std::vector<std::string>{ "pakset" });

	deliver(b, nwc_pakset_info_t::CL_INIT);
	EXPECT_EQ(flags(b), std::vector<int>{ nwc_pakset_info_t::SV_ERROR });
	// Another connection can neither advance nor stop it.
	deliver(b, nwc_pakset_info_t::CL_WANT_NEXT);
	deliver(b, nwc_pakset_info_t::CL_QUIT);
	EXPECT_TRUE(flags(b).empty());
	// The first client must see nothing either: a request of the other connection does not push
	// out the next descriptor to it.
	EXPECT_TRUE(flags(a).empty());

	// Two objects need three requests: two bring a descriptor each, the third brings the end
	// marker.
	for(int i = 0; i < 3; i++) {
		deliver(a, nwc_pakset_info_t::CL_WANT_NEXT);
	}
	// flags() appends to the list, so the "pakset" key from the start would otherwise make four
	// entries out of three.
	keys.clear();
	EXPECT_EQ(flags(a, &keys), (std::vector<int>{ nwc_pakset_info_t::SV_DATA, nwc_pakset_info_t::SV_DATA, nwc_pakset_info_t::SV_LAST }));
	EXPECT_EQ(keys.size(), 3u);
	// With the end marker sent no receiver is left, which is what lets the second client start
	// below without a stop from the first.
	EXPECT_EQ(nwc_pakset_info_t::server_receiver, -1);

	deliver(b, nwc_pakset_info_t::CL_INIT);
	EXPECT_EQ(flags(b), std::vector<int>{ nwc_pakset_info_t::SV_PAKSET });
}


TEST_F(PaksetServerTest, AClosedOrIdleComparisonFreesTheSlot)
{
	const struct { const char *name; bool close_first; uint32 idle_ms; } cases[] = {
		{ "receiver closed without a stop", true, 0 },
		{ "receiver idle too long", false, nwc_pakset_info_t::IDLE_TIMEOUT_MS + 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The previous case ends with its second client holding the slot; without the reset the
		// first request here would be answered as busy.
		nwc_pakset_info_t::reset();
		raw_client_t *a = connect_client();
		raw_client_t *b = connect_client();
		deliver(a, nwc_pakset_info_t::CL_INIT);
		EXPECT_EQ(flags(a), std::vector<int>{ nwc_pakset_info_t::SV_PAKSET });
		if(c.close_first) {
			a->close();
			// The server has to notice the closed connection first, or the second client's request
			// could be handled while the receiver still counts as connected.
			serve_until([&] { return !socket_list_t::has_client(nwc_pakset_info_t::server_receiver); });
		}
		// The closed case adds 0 ms, so only the disconnect can free the slot there. The idle case
		// goes one millisecond past the limit with its receiver still connected.
		fake_now += c.idle_ms;
		deliver(b, nwc_pakset_info_t::CL_INIT);
		EXPECT_EQ(flags(b), std::vector<int>{ nwc_pakset_info_t::SV_PAKSET });
	}
}


namespace {

// A server of the test that answers each packet of the client with the next
// of its scripted packets and notes the flags the client sent.
class scripted_pakset_server_t
{
public:
	// The address is bound with port 0, so the system picks a free port, and getsockname() reads
	// it back. On a failure the port stays 0 and no thread starts, which ok() reports.
	explicit scripted_pakset_server_t(std::vector<std::string> answers_) : answers(std::move(answers_))
	{
		listener = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in a = {};
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t len = sizeof(a);
		if(listener < 0 || ::bind(listener, (sockaddr *)&a, sizeof(a)) != 0 || ::listen(listener, 2) != 0
			|| getsockname(listener, (sockaddr *)&a, &len) != 0) {
			return;
		}
		port = ntohs(a.sin_port);
		worker = std::thread([this] { run(); });
	}
	~scripted_pakset_server_t()
	{
		// The flag ends a waiting thread after at most one poll of 20 ms. The join may have
		// happened in client_flags() already, and the listener is closed only when the thread can
		// no longer use it.
		stopping = true;
		if(worker.joinable()) {
			worker.join();
		}
		if(listener >= 0) {
			::close(listener);
		}
	}
	std::string address() const { return "127.0.0.1:" + std::to_string(port); }
	bool ok() const { return port != 0; }
	// Valid once the client has gone.
	std::vector<int> client_flags() { worker.join(); return sent; }

private:
	bool wait(int fd)
	{
		// Gives up after 1000 polls of 20 ms, about 20 seconds. A hang-up also counts as ready;
		// the recv() that follows then returns 0 and ends the loop.
		for(int i = 0; i < 1000 && !stopping; i++) {
			pollfd p = { fd, POLLIN, 0 };
			if(::poll(&p, 1, 20) > 0) {
				return true;
			}
		}
		return false;
	}
	// Serves a single connection, whose bytes may arrive split or joined, so packets are cut out
	// of a growing buffer.
	void run()
	{
		if(!wait(listener)) {
			return;
		}
		const int c = ::accept(listener, nullptr, nullptr);
		std::string inbox;
		size_t next = 0;
		char buf[4096];
		while(c >= 0 && wait(c)) {
			const ssize_t n = ::recv(c, buf, sizeof(buf), 0);
			if(n <= 0) {
				break;
			}
			inbox.append(buf, (size_t)n);
			while(inbox.size() >= 6) {
				// The first two bytes hold the size of the whole packet, low byte first: 11 and 0
				// mean 11 bytes. An incomplete packet stays in the buffer until more is received.
				const size_t size = (uint8)inbox[0] | ((uint8)inbox[1] << 8);
				if(size < 6 || inbox.size() < size) {
					break;
				}
				// The flag is the byte at offset 10; a packet too short to have one is noted as
				// -1.
				sent.push_back(size > 10 ? (uint8)inbox[10] : -1);
				inbox.erase(0, size);
				// Packets beyond the script are still noted but get no answer. MSG_NOSIGNAL keeps
				// a client that has already closed from ending the test program with a signal.
				if(next < answers.size()) {
					::send(c, answers[next].data(), answers[next].size(), MSG_NOSIGNAL);
					next++;
				}
			}
		}
		if(c >= 0) {
			::close(c);
		}
	}

	std::vector<std::string> answers;
	int listener = -1;
	uint16 port = 0;
	std::atomic<bool> stopping{ false };
	std::thread worker;
	std::vector<int> sent;
};

// Runs the client's side. Server mode is off and the registry is emptied around each test, because
// both are shared by the whole program.
class PaksetClientTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		network_core_shutdown();
		env_t::server = 0;
		pakset_info_t::reset();
		// Outgoing connections are made from the listen addresses.
		saved_listen = env_t::listen;
		env_t::listen.clear();
		env_t::listen.append("0.0.0.0");
	}
	void TearDown() override
	{
		network_core_shutdown();
		pakset_info_t::reset();
		env_t::listen = saved_listen;
	}

	vector_tpl<plainstring> saved_listen;

	// The client's pakset: names with a checksum value each.
	void client_has(const std::vector<std::pair<std::string, uint32>> &objects)
	{
		// Every object is registered as a vehicle, to match the "VHC" keys which data() builds.
		for(const auto &o : objects) {
			pakset_info_t::append(o.first.c_str(), obj_vehicle, checksum_of(o.second));
		}
		pakset_info_t::calculate_checksum();
	}
	// A descriptor answer as the server sends it for a vehicle name.
	static std::string data(const char *name, uint32 value)
	{
		std::unique_ptr<checksum_t> chk(checksum_of(value));
		// The checksum is finished before it is copied into the command. data("Bus", 1) gives the
		// key "VHCBus" with the same checksum input as a client object { "Bus", 1 }.
		chk->finish();
		return pakset_bytes(nwc_pakset_info_t::SV_DATA, (std::string("VHC") + name).c_str(), chk.get());
	}
	// Sends the client's own overall checksum, so it never counts as a difference. It must be
	// called after client_has(), which computes that value.
	static std::string general()
	{
		return pakset_bytes(nwc_pakset_info_t::SV_PAKSET, "pakset", &pakset_info_t::general);
	}

	std::string compare(scripted_pakset_server_t &server)
	{
		std::string html;
		network_compare_pakset_with_server(server.address().c_str(), html);
		return html;
	}
};

const char *const TITLE = "<title>Pakset differences</title>\n";

} // namespace


TEST_F(PaksetClientTest, IdenticalPaksetsGiveTheTitleOnly)
{
	client_has({ { "Bus", 1 }, { "Tram", 2 } });
	// The server names the objects in another order than the client registered them: they are
	// matched by key, not by position.
	scripted_pakset_server_t server({ general(), data("Tram", 2), data("Bus", 1),
		pakset_bytes(nwc_pakset_info_t::SV_LAST) });
	ASSERT_TRUE(server.ok());
	EXPECT_EQ(compare(server), TITLE);
	// client_flags() joins the thread, so it is asked only after the comparison has returned. One
	// start and three requests are expected, with nothing sent after the end marker.
	EXPECT_EQ(server.client_flags(), (std::vector<int>{ 0, 1, 1, 1 }));
}


TEST_F(PaksetClientTest, ObjectsOnOneSideOnlyAndEscapedNames)
{
	client_has({ { "Bus", 1 }, { "Tram", 2 }, { "Ship", 3 } });
	// Bus agrees, Tram differs by checksum (9 against 2), Ship is never named by the server, and
	// the last name exists only there and holds markup which the report must escape.
	scripted_pakset_server_t server({ general(), data("Bus", 1), data("Tram", 9), data("<b>x", 4),
		pakset_bytes(nwc_pakset_info_t::SV_LAST) });
	ASSERT_TRUE(server.ok());
	EXPECT_EQ(compare(server), std::string(TITLE)
		+ "<h1>Pak(s) not on server:</h1><br>\nShip<br>\n<br>\n"
		+ "<h1>Pak(s) different:</h1><br>\nTram<br>\n<br>\n"
		+ "<h1>Pak(s) missing on client:</h1><br>\n&lt;b&gt;x<br>\n");
}


TEST_F(PaksetClientTest, ElevenDifferencesEndTheDialogue)
{
	std::vector<std::pair<std::string, uint32>> objects;
	std::vector<std::string> answers;
	for(int i = 0; i < 12; i++) {
		objects.emplace_back("Obj" + std::to_string(i), (uint32)i);
	}
	client_has(objects);
	answers.push_back(general());
	for(int i = 0; i < 12; i++) {
		// The values 100 to 111 differ from the client's 0 to 11, so each descriptor is a
		// difference.
		answers.push_back(data(("Obj" + std::to_string(i)).c_str(), 100u + (uint32)i));
	}
	scripted_pakset_server_t server(answers);
	ASSERT_TRUE(server.ok());
	const std::string html = compare(server);
	const std::vector<int> sent = server.client_flags();
	// One start, eleven requests answered by Obj0 to Obj10, and the stop make 13 packets. The
	// overall checksum agrees here, so it takes up none of the eleven.
	ASSERT_EQ(sent.size(), 13u);
	EXPECT_EQ(sent.back(), nwc_pakset_info_t::CL_QUIT) << "a stop after the eleventh difference";
	// Obj11 was never compared because of the early stop, and must not be reported as absent from
	// the server.
	EXPECT_EQ(html.find("Pak(s) not on server:"), std::string::npos);
	EXPECT_NE(html.find("Only first 11 differing paks reported. There are probably more.<br>\n"), std::string::npos) << html;
}


TEST_F(PaksetClientTest, ABusyServerLeavesEveryObjectNotOnServer)
{
	client_has({ { "Bus", 1 }, { "Tram", 2 } });
	scripted_pakset_server_t server({ pakset_bytes(nwc_pakset_info_t::SV_ERROR) });
	ASSERT_TRUE(server.ok());
	const std::string html = compare(server);
	// rfind() with position 0 tests for a prefix: the section follows the title directly. The
	// order of the two objects within it is left open.
	EXPECT_EQ(html.rfind(std::string(TITLE) + "<h1>Pak(s) not on server:</h1><br>\n", 0), 0u) << html;
	EXPECT_NE(html.find("Bus<br>\n"), std::string::npos);
	EXPECT_NE(html.find("Tram<br>\n"), std::string::npos);
}

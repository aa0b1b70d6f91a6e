// A server process announces itself to a list server that the test fakes
// on loopback with a real HTTP listener: when it starts, when its number of
// playing clients changes and when it stops, and not at all when
// announcing is off. A list server that answers nonsense costs the game
// nothing: it runs on to its last step; one that never answers holds it up
// for the client's time-out only, and the server still quits.
//
// Like the other runs of several processes these are left out of the
// ordinary run (their names carry the mark of disabled tests) and run by
// the ctest case with the label "multiprocess".

#include <sys/socket.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/network_cmd_service.h"
#include "support/admin_client.h"
#include "support/fake_http_server.h"
#include "support/game_process.h"
#include "support/loopback_server.h"
#include "support/run_program.h"

namespace {

// The names of a form body's fields in their order.
std::vector<std::string> form_keys(const std::string &body)
{
	std::vector<std::string> keys;
	size_t at = 0;
	while((at = body.find('&', at)) != std::string::npos) {
		at++;
		keys.push_back(body.substr(at, body.find('=', at) - at));
	}
	return keys;
}

// The value of a form field ("" when it is not there).
std::string form_value(const std::string &body, const std::string &key)
{
	const size_t at = body.find("&" + key + "=");
	if(at == std::string::npos) {
		return "";
	}
	const size_t from = at + key.size() + 2;
	const size_t to = body.find('&', from);
	return body.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

const std::vector<std::string> FULL_KEYS = { "dns", "alt_dns", "port", "aiv", "st", "rev", "ver", "pak", "start", "name",
	"comments", "email", "pakurl", "infurl", "time", "size", "active", "locked", "clients", "towns", "citizens", "factories",
	"convoys", "stops" };
const std::vector<std::string> STOP_KEYS = { "dns", "alt_dns", "port", "aiv", "st" };

// Each run has a port of its own.
class NetworkProcessAnnounceTest : public game_process_test_t
{
protected:
	static std::string address(uint16 port) { return "net:127.0.0.1:" + std::to_string(port); }

	// A server announcing (or not) to the list, a client that joins it
	// and leaves at its step 300, the server ending at step 500.
	static void play(game_process_t &server, game_process_t &client, uint16 port, std::vector<std::string> server_args)
	{
		std::vector<std::string> args = { "-server", std::to_string(port), "-net_quit_after", "500" };
		args.insert(args.end(), server_args.begin(), server_args.end());
		server.start(args);
		ASSERT_TRUE(wait_until([&] { return game_server_answers(port) || !server.running(); })) << server.log();
		ASSERT_TRUE(server.running()) << server.log();
		client.start({ "-load", address(port), "-net_quit_after", "300" });
	}
};

} // namespace


TEST_F(NetworkProcessAnnounceTest, DISABLED_TheListHearsTheStartTheChangesAndTheEndInOrder)
{
	fake_http_server_t list;
	ASSERT_TRUE(list.ok());
	// No administration password: nobody logs in.
	game_process_t server("server", "server_list_host = " + list.host() + "\n"), client("client");
	play(server, client, port, { "-announce", "-server_name", "My Server #1", "-server_dns", "192.0.2.7" });
	{
		admin_client_t admin;
		ASSERT_TRUE(admin.connect_to(port));
		for(const char *password : { "", "secret" }) {
			SCOPED_TRACE(password);
			EXPECT_EQ(admin.login(password), 0);
		}
	}
	ASSERT_TRUE(client.wait()) << client.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(server.dump()), 500u) << server.log();

	const std::vector<std::string> requests = list.requests();
	ASSERT_GE(requests.size(), 4u) << server.log();
	std::vector<std::string> clients;
	for(const std::string &request : requests) {
		EXPECT_EQ(request.rfind("POST /announce HTTP/1.1\r\n", 0), 0u) << request;
		EXPECT_NE(request.find("\r\nHost: " + list.host() + "\r\n"), std::string::npos) << request;
		const std::string body = fake_http_server_t::body_of(request);
		EXPECT_EQ(form_value(body, "dns"), "192.0.2.7");
		EXPECT_EQ(form_value(body, "port"), std::to_string(port));
		if(&request == &requests.back()) {
			EXPECT_EQ(form_keys(body), STOP_KEYS) << body;
			EXPECT_EQ(form_value(body, "st"), "0");
			continue;
		}
		EXPECT_EQ(form_keys(body), FULL_KEYS) << body;
		EXPECT_EQ(form_value(body, "st"), "1");
		EXPECT_EQ(form_value(body, "name"), "My%20Server%20%231");
		EXPECT_EQ(form_value(body, "ver").find(' '), std::string::npos) << body;
		if(clients.empty() || clients.back() != form_value(body, "clients")) {
			clients.push_back(form_value(body, "clients"));
		}
	}
	// Started without clients, one joined, it left.
	const std::vector<std::string> changes = { "0", "1", "0" };
	EXPECT_EQ(clients, changes);
}

TEST_F(NetworkProcessAnnounceTest, DISABLED_AListThatIsOffOrAnswersNonsenseLeavesTheGameRunning)
{
	struct case_t
	{
		const char *what;
		bool announce;
		fake_http_server_t::script_t script;
	};
	const case_t cases[] = {
		{ "announcing off", false, {} },
		{ "an endless header", true, { "HTTP/1.1 200 OK\r\n", "X-Filler: ...\r\n", false } },
		{ "a line without a line feed", true, { "HTTP/1.1 200 OK", std::string(512, 'x'), false } },
		{ "a negative length", true, { "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "", false } },
		{ "a huge length and bytes above 127", true, { "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\xC3\xA9\xFF\r\n\r\n", "", true } },
	};
	// All at once: the runs are independent.
	struct run_t
	{
		fake_http_server_t list;
		uint16 port = 0;
		std::unique_ptr<game_process_t> server, client;
	};
	std::vector<std::unique_ptr<run_t>> runs;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		runs.push_back(std::make_unique<run_t>());
		run_t &r = *runs.back();
		ASSERT_TRUE(r.list.ok());
		r.list.set_script(c.script);
		r.port = loopback_free_port("127.0.0.1");
		ASSERT_NE(r.port, 0);
		r.server = std::make_unique<game_process_t>(c.what, "server_list_host = " + r.list.host() + "\n");
		r.client = std::make_unique<game_process_t>(std::string(c.what) + " client");
		std::vector<std::string> args;
		if(c.announce) {
			args.push_back("-announce");
		}
		play(*r.server, *r.client, r.port, args);
	}
	for(size_t i = 0; i < runs.size(); i++) {
		SCOPED_TRACE(cases[i].what);
		run_t &r = *runs[i];
		ASSERT_TRUE(r.client->wait()) << r.client->log();
		ASSERT_TRUE(r.server->wait()) << r.server->log();
		EXPECT_GE(last_step_of(r.server->dump()), 500u) << r.server->log();
		EXPECT_GE(last_step_of(r.client->dump()), 300u) << r.client->log();
		EXPECT_GT(expect_same_dumps(*r.server, *r.client), 0u);
		expect_no_desync(*r.client);
		if(cases[i].announce) {
			EXPECT_GE(r.list.connections(), 4);
		}
		else {
			EXPECT_EQ(r.list.connections(), 0);
		}
	}
}

TEST_F(NetworkProcessAnnounceTest, DISABLED_AListThatNeverAnswersOnlyDelaysAndTheServerStillQuits)
{
	// It takes the request and keeps the connection without a word.
	fake_http_server_t list;
	ASSERT_TRUE(list.ok());
	list.set_script({ "", "", true });
	game_process_t server("server", "server_list_host = " + list.host() + "\nserver_admin_pw = pw\n");
	// Without clients the new world stays paused: only the administrator
	// can end it.
	server.start({ "-server", std::to_string(port), "-announce" });
	ASSERT_TRUE(wait_until([&] { return game_server_answers(port) || !server.running(); })) << server.log();
	ASSERT_TRUE(server.running()) << server.log();
	admin_client_t admin;
	ASSERT_TRUE(admin.connect_to(port));
	ASSERT_GT(admin.login("pw"), 0);
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_SHUTDOWN));
	ASSERT_TRUE(server.wait(120)) << server.log();
	EXPECT_EQ(server.exit_status, 0);
	const std::vector<std::string> requests = list.requests();
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(form_value(fake_http_server_t::body_of(requests[0]), "st"), "1");
	EXPECT_EQ(form_keys(fake_http_server_t::body_of(requests[1])), STOP_KEYS);
	EXPECT_NE(server.log().find("header not received in time"), std::string::npos) << server.log();
}

// Remote administration of a server process with two client processes: an
// administration client of the test logs in over the server's port, lists,
// kicks and bans the clients, manages the ban list, sends a message that
// every instance shows once, reads the company texts, makes every instance
// save and reload at one sync step and ends the server.
//
// Like the other runs of several processes these are left out of the
// ordinary run (their names carry the mark of disabled tests) and run by
// the ctest case with the label "multiprocess".

#include <sys/socket.h>

#include <chrono>
#include <map>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "network/network_cmd_service.h"
#include "network/network_socket_list.h"
#include "support/admin_client.h"
#include "support/game_process.h"
#include "support/loopback_server.h"
#include "support/run_program.h"

namespace {

const char *const PASSWORD = "s3cret pass";

// The sync steps at which a run saved and reloaded, in order.
std::vector<uint32> reload_steps(const game_process_t &run)
{
	std::vector<uint32> steps;
	const std::string log = run.log_files();
	// lines of the form "nwc_sync_t::do_command(): sync_steps 1234"
	const std::string who = "nwc_sync_t::do_command", what = "sync_steps ";
	for(size_t at = log.find(who); at != std::string::npos; at = log.find(who, at + who.size())) {
		const size_t end = log.find('\n', at);
		const size_t number = log.find(what, at);
		if(number == std::string::npos || (end != std::string::npos && number > end)) {
			continue;
		}
		const size_t digits = number + what.size();
		if(digits < log.size() && isdigit((unsigned char)log[digits])) {
			steps.push_back((uint32)std::stoul(log.substr(digits, 12)));
		}
	}
	return steps;
}

class NetworkProcessAdminTest : public game_process_test_t
{
protected:
	void SetUp() override
	{
		game_process_test_t::SetUp();
		if(IsSkipped() || HasFatalFailure()) {
			return;
		}
	}


	// The ids of the client list's playing entries.
	std::vector<uint32> playing(admin_client_t &admin)
	{
		std::vector<uint32> ids;
		EXPECT_TRUE(admin.request(nwc_service_t::SRV_GET_CLIENT_LIST));
		const std::unique_ptr<nwc_service_t> list = admin.answer(nwc_service_t::SRV_GET_CLIENT_LIST);
		EXPECT_TRUE(list && list->get_client_list());
		if(list && list->get_client_list()) {
			const vector_tpl<socket_info_t *> &entries = *list->get_client_list();
			for(uint32 i = 0; i < entries.get_count(); i++) {
				if(entries[i] && entries[i]->state == socket_info_t::playing) {
					ids.push_back(i);
				}
			}
		}
		return ids;
	}

	// The ban list as ip/mask pairs.
	std::vector<std::pair<uint32, uint32>> bans(admin_client_t &admin)
	{
		std::vector<std::pair<uint32, uint32>> result;
		EXPECT_TRUE(admin.request(nwc_service_t::SRV_GET_BLACK_LIST));
		const std::unique_ptr<nwc_service_t> list = admin.answer(nwc_service_t::SRV_GET_BLACK_LIST);
		EXPECT_TRUE(list && list->get_ban_list());
		if(list && list->get_ban_list()) {
			for(const net_address_t &a : *list->get_ban_list()) {
				result.emplace_back(a.get_ip(), a.get_mask());
			}
		}
		return result;
	}

	game_process_t server{ "server", std::string("server_admin_pw = ") + PASSWORD + "\n" };
	game_process_t a{ "client A" }, b{ "client B" };
};

} // namespace


TEST_F(NetworkProcessAdminTest, DISABLED_AnAdministratorRunsTheServerOfTwoClients)
{
	server.start({ "-server", std::to_string(port) });
	ASSERT_TRUE(wait_until([&] { return game_server_answers(port) || !server.running(); })) << server.log();
	ASSERT_TRUE(server.running()) << server.log();
	a.start({ "-load", address() });
	ASSERT_TRUE(wait_until([&] { return last_step_of(a.dump()) > 100 || !a.running(); })) << a.log();
	const uint32 b_joins = last_step_of(a.dump());
	b.start({ "-load", address() });
	ASSERT_TRUE(wait_until([&] { return last_step_of(b.dump()) > b_joins + 100 || !b.running(); })) << b.log();
	ASSERT_TRUE(a.running() && b.running());

	admin_client_t admin;
	ASSERT_TRUE(admin.connect_to(port));

	// Before logging in only the login is served: no list, no shutdown.
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_GET_CLIENT_LIST));
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_SHUTDOWN));
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_BAN_IP, 0, "127.0.0.1"));
	EXPECT_EQ(admin.answer(nwc_service_t::SRV_GET_CLIENT_LIST, 3), nullptr);
	EXPECT_TRUE(server.running());

	EXPECT_EQ(admin.login("s3cret"), 0);
	const sint64 me = admin.login(PASSWORD);
	ASSERT_GT(me, 0);

	std::vector<uint32> ids = playing(admin);
	ASSERT_EQ(ids.size(), 2u);
	EXPECT_TRUE(bans(admin).empty()) << "the ban before the login";

	ASSERT_TRUE(admin.request(nwc_service_t::SRV_ADMIN_MSG, 0, "Hello from the admin"));

	ASSERT_TRUE(admin.request(nwc_service_t::SRV_GET_COMPANY_LIST));
	const std::unique_ptr<nwc_service_t> companies = admin.answer(nwc_service_t::SRV_GET_COMPANY_LIST);
	ASSERT_TRUE(companies && companies->get_text());
	const std::string company_text = companies->get_text();
	const size_t company_1_at = company_text.find("Company #1: ");
	ASSERT_NE(company_1_at, std::string::npos) << company_text;
	const size_t company_1_end = company_text.find('\n', company_1_at);
	ASSERT_NE(company_1_end, std::string::npos) << company_text;
	const std::string company_1_name = company_text.substr(company_1_at + 12, company_1_end - company_1_at - 12);
	EXPECT_NE(company_text.find("Company #0: "), std::string::npos) << company_text;
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_GET_COMPANY_INFO, 20));
	const std::unique_ptr<nwc_service_t> all = admin.answer(nwc_service_t::SRV_GET_COMPANY_INFO);
	ASSERT_TRUE(all && all->get_text());
	EXPECT_EQ(all->get_number(), 20u);
	EXPECT_EQ(std::string(all->get_text()), company_text) << "number 20 names every company";

	// Every instance saves and reloads at one step and plays on alike.
	const uint32 forced_at = last_step_of(server.dump());
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_FORCE_SYNC));
	// The sync steps at which a run saved and reloaded since the request
	// (its log is written line by line).
	const auto reloads_after_force = [&](const game_process_t &run) {
		std::vector<uint32> steps;
		for(uint32 step : reload_steps(run)) {
			if(step >= forced_at) {
				steps.push_back(step);
			}
		}
		return steps;
	};
	ASSERT_TRUE(wait_until([&] { return !reloads_after_force(server).empty(); })) << server.log();
	const uint32 reload = reloads_after_force(server)[0];
	ASSERT_TRUE(wait_until([&] { return last_step_of(a.dump()) > reload + 100 && last_step_of(b.dump()) > reload + 100; }))
		<< a.log() << b.log();

	// A kick ends one client, the other plays on; a ban of that one ends
	// every client of its address.
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_KICK_CLIENT, ids[0]));
	ASSERT_TRUE(wait_until([&] { return !a.running() || !b.running(); }, 120));
	std::this_thread::sleep_for(std::chrono::seconds(1));
	EXPECT_NE(a.running(), b.running());
	// The kicked client is announced and written to the chat log.
	EXPECT_TRUE(wait_until([&] {
		return server.log_files().find("__ChatLog__:\tdisconnect," + std::to_string(ids[0]) + ",") != std::string::npos;
	}, 60)) << server.log();
	const std::vector<uint32> left = playing(admin);
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left[0], ids[1]);
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_BAN_CLIENT, left[0]));
	EXPECT_TRUE(a.wait(120)) << a.log();
	EXPECT_TRUE(b.wait(120)) << b.log();
	EXPECT_TRUE(playing(admin).empty());
	EXPECT_FALSE(admin.closed()) << "the administrator's own connection stays";
	using ban_list_t = std::vector<std::pair<uint32, uint32>>;
	const std::pair<uint32, uint32> loopback_ban = { 0x7F000001u, 0xFFFFFFFFu }, range_ban = { 0x0A010200u, 0xFFFFFF00u };
	EXPECT_EQ(bans(admin), ban_list_t{ loopback_ban });
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_BAN_IP, 0, "10.1.2"));
	const ban_list_t both = { loopback_ban, range_ban };
	EXPECT_EQ(bans(admin), both);
	ASSERT_TRUE(admin.request(nwc_service_t::SRV_UNBAN_IP, 0, "127.0.0.1"));
	EXPECT_EQ(bans(admin), ban_list_t{ range_ban });

	ASSERT_TRUE(admin.request(nwc_service_t::SRV_SHUTDOWN));
	ASSERT_TRUE(server.wait(120)) << server.log();
	EXPECT_EQ(server.exit_status, 0);

	// The wrong login is in the server's log with its address.
	const std::string server_log = server.log();
	EXPECT_NE(server_log.find("failed administration login from client"), std::string::npos);
	EXPECT_NE(server_log.find("at 127.0.0.1"), std::string::npos);
	EXPECT_EQ(server_log.find(PASSWORD), std::string::npos) << "the password is never logged";

	// The message: once on every instance, from "Admin" of company 1.
	const std::string shown = "Admin <" + company_1_name + ">: Hello from the admin";
	for(const game_process_t *run : { &server, &a, &b }) {
		SCOPED_TRACE(run->name);
		EXPECT_EQ(count_of(run->log_files(), "shown: " + shown), 1u);
	}

	// One reload step shared by all three, after which their worlds agree.
	const std::vector<uint32> server_reloads = reloads_after_force(server);
	ASSERT_EQ(server_reloads, std::vector<uint32>{ reload }) << server_log;
	for(const game_process_t *run : { &a, &b }) {
		SCOPED_TRACE(run->name);
		EXPECT_EQ(reloads_after_force(*run), server_reloads);
		EXPECT_GT(expect_same_dumps(server, *run), 100u);
		const std::map<uint32, std::string> dump = read_dump(run->dump());
		EXPECT_GT(dump.rbegin()->first, reload + 100) << "played on after the reload";
		expect_no_desync(*run);
	}
	EXPECT_GT(expect_same_dumps(a, b), 100u);
	expect_no_desync(server);
}

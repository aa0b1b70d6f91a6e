// The pakset comparison between a server process and client processes
// whose paksets differ by addon paks of pedestrians: the report of each
// client, a second comparison while one runs, and a server whose
// comparing client went away without a stop.
//
// Like the other runs of several processes these are left out of the
// ordinary run (their names carry the mark of disabled tests) and run by
// the ctest case with the label "multiprocess".

#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/network_cmd_pakset.h"
#include "pakwriter/nature_nodes.h"
#include "support/game_process.h"
#include "support/loopback_server.h"
#include "support/nature_fixture.h"
#include "support/pak_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const char *const TITLE = "<title>Pakset differences</title>\n";

struct walker_t
{
	std::string name;
	uint16 chance;
};

// Pedestrians "D01" to "Dnn" with this chance.
std::vector<walker_t> numbered(int n, uint16 chance)
{
	std::vector<walker_t> list;
	for(int i = 1; i <= n; i++) {
		list.push_back({ (i < 10 ? "D0" : "D") + std::to_string(i), chance });
	}
	return list;
}

std::vector<walker_t> operator+(std::vector<walker_t> a, const std::vector<walker_t> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// The addon paks of a run: one pak of these pedestrians, which the run
// loads over the demo pakset.
void write_addons(const game_process_t &run, const std::vector<walker_t> &walkers)
{
	const std::string dir = run.user_dir() + "addons/pak.demo/";
	fs::create_directories(dir);
	pak_node_t root = pak_root_node();
	for(const walker_t &w : walkers) {
		pak_pedestrian_t p;
		p.name = w.name.c_str();
		p.chance = w.chance;
		for(uint16 d = 0; d < 8; d++) {
			p.images.push_back(pixel_image((uint16)(100 + d)));
		}
		root.add_child(pak_pedestrian_node(p));
	}
	const std::vector<uint8> bytes = pak_bytes(root);
	std::ofstream(dir + "walkers.pak", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// The lines of a report's section (after its heading, up to the next
// heading or blank line).
std::vector<std::string> section(const std::string &report, const std::string &heading)
{
	std::vector<std::string> names;
	const std::string start = "<h1>" + heading + "</h1><br>\n";
	size_t at = report.find(start);
	if(at == std::string::npos) {
		return names;
	}
	at += start.size();
	for(;;) {
		const size_t end = report.find("<br>\n", at);
		if(end == std::string::npos || end == at || report.compare(at, 4, "<h1>") == 0) {
			return names;
		}
		names.push_back(report.substr(at, end - at));
		at = end + 5;
	}
}

class NetworkProcessPaksetTest : public game_process_test_t
{
protected:
	void SetUp() override
	{
		game_process_test_t::SetUp();
		if(IsSkipped() || HasFatalFailure()) {
			return;
		}
		write_addons(server, SERVER_WALKERS);
		server.start({ "-server", std::to_string(port), "-addons" });
		ASSERT_TRUE(wait_until([&] { return game_server_answers(port) || !server.running(); })) << server.log();
		ASSERT_TRUE(server.running()) << server.log();
	}

	// The report of a client process with these addons.
	std::string compare(const std::string &name, const std::vector<walker_t> &walkers)
	{
		game_process_t client(name);
		write_addons(client, walkers);
		const std::string report = client.home.file("report.html");
		client.start({ "-addons", "-net_compare", "127.0.0.1:" + std::to_string(port), "-net_report", report });
		EXPECT_TRUE(client.wait()) << client.log();
		EXPECT_EQ(client.exit_status, 0) << client.log();
		EXPECT_TRUE(fs::exists(report)) << client.log();
		EXPECT_NE(read_whole_file(report), "") << client.log();
		return read_whole_file(report);
	}

	const std::vector<walker_t> SERVER_WALKERS = std::vector<walker_t>{ { "<b>x", 1 } } + numbered(12, 1);
	game_process_t server{ "server" };

};

} // namespace


TEST_F(NetworkProcessPaksetTest, DISABLED_ClientsWithOtherPaksetsGetTheirReports)
{
	EXPECT_EQ(compare("same paks", SERVER_WALKERS), TITLE);

	// The overall checksum differs too and counts: the eleventh difference
	// is the tenth pedestrian.
	const std::string differing = compare("12 different", std::vector<walker_t>{ { "<b>x", 1 } } + numbered(12, 2));
	EXPECT_EQ(differing.rfind(TITLE, 0), 0u) << differing;
	EXPECT_EQ(section(differing, "Pak(s) different:").size(), 10u) << differing;
	EXPECT_TRUE(section(differing, "Pak(s) not on server:").empty()) << differing;
	EXPECT_NE(differing.find("Only first 11 differing paks reported. There are probably more.<br>\n"), std::string::npos) << differing;

	const std::string one_sided = compare("one of each", numbered(12, 1) + std::vector<walker_t>{ { "Only here", 1 } });
	EXPECT_EQ(section(one_sided, "Pak(s) not on server:"), std::vector<std::string>{ "Only here" }) << one_sided;
	EXPECT_EQ(section(one_sided, "Pak(s) missing on client:"), std::vector<std::string>{ "&lt;b&gt;x" }) << one_sided;
	EXPECT_TRUE(section(one_sided, "Pak(s) different:").empty()) << one_sided;
	EXPECT_EQ(one_sided.find("<b>x"), std::string::npos) << one_sided;
	EXPECT_EQ(one_sided.find("Only first"), std::string::npos) << one_sided;
}

TEST_F(NetworkProcessPaksetTest, DISABLED_OneComparisonAtATimeAndAGoneReceiverFreesTheServer)
{
	// A comparison of the test's own that is left standing.
	raw_client_t first;
	ASSERT_TRUE(first.connect_to("127.0.0.1", port));
	nwc_pakset_info_t start(nwc_pakset_info_t::CL_INIT);
	ASSERT_TRUE(first.send_bytes(wire_bytes(start)));
	std::vector<std::string> answers;
	ASSERT_TRUE(wait_until([&] {
		first.pump();
		for(std::string &packet : first.take_packets()) {
			answers.push_back(packet);
		}
		return !answers.empty() || first.peer_closed();
	}, 60));
	const std::unique_ptr<network_command_t> overall = wire_decode(answers[0]);
	ASSERT_TRUE(overall && overall->get_id() == NWC_PAKSETINFO);
	EXPECT_EQ(static_cast<nwc_pakset_info_t &>(*overall).flag, nwc_pakset_info_t::SV_PAKSET);

	// Meanwhile: busy, so nothing was compared and every object of the
	// client is one the server never named.
	const std::string busy = compare("while busy", SERVER_WALKERS);
	const std::vector<std::string> not_on_server = section(busy, "Pak(s) not on server:");
	EXPECT_GT(not_on_server.size(), SERVER_WALKERS.size()) << busy;
	for(const char *name : { "D01", "D12", "&lt;b&gt;x" }) {
		EXPECT_NE(std::find(not_on_server.begin(), not_on_server.end(), name), not_on_server.end()) << name;
	}

	// Gone without a stop: the next comparison runs.
	first.close();
	EXPECT_EQ(compare("after the first left", SERVER_WALKERS), TITLE);
	EXPECT_TRUE(server.running());
}

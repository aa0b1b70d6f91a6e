// Lockstep play between processes: a server and two clients, each a
// headless run of the program with its own user folder, on loopback. Every
// instance writes its checklist and a digest of its world at every sync
// step; the dumps must agree at every step they share. One client joins in
// the middle of the game, so that the others save and reload while it
// receives the game. The runs wait for what they need, however slow the
// machine, and give up only after generous time-outs.
//
// The runs take a while, so the test program's ordinary run leaves them out
// (their names carry the mark of disabled tests); the build registers them
// as a ctest case of their own with the label "multiprocess".

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "network/network_cmd.h"
#include "network/network_cmd_join.h"
#include "support/loopback_server.h"
#include "support/run_program.h"
#include "support/tempdir.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

const uint32 LAST_STEP = 1000;
const uint32 JOIN_AFTER = 200;
const int RUN_TIMEOUT_S = 300;

std::string read_file(const std::string &name)
{
	std::ifstream in(name, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

// Sync step -> dump line.
std::map<uint32, std::string> read_dump(const std::string &name)
{
	std::map<uint32, std::string> lines;
	std::istringstream in(read_file(name));
	std::string line;
	while(std::getline(in, line)) {
		const uint32 step = (uint32)strtoul(line.c_str(), nullptr, 10);
		lines[step] = line;
	}
	return lines;
}

uint32 last_step_of(const std::string &dump)
{
	const std::map<uint32, std::string> lines = read_dump(dump);
	return lines.empty() ? 0 : lines.rbegin()->first;
}

// One run of the program in its own home folder.
class instance_t
{
public:
	explicit instance_t(const std::string &name) : name(name)
	{
		fs::create_directories(user_dir());
		std::ofstream conf(user_dir() + "kelvconf.tab");
		conf << "listen = 127.0.0.1\n"
		     << "server_frames_between_checks = 1\n"
		     << "pause_server_no_clients = 0\n";
	}
	~instance_t() { stop(); }

	std::string user_dir() const { return home.path() + "/.local/share/kelvadore/"; }
	std::string dump() const { return home.file("dump.txt"); }
	std::string actions() const { return home.file("actions.txt"); }

	void write_actions(const std::string &text) const { std::ofstream(actions()) << text; }

	void start(std::vector<std::string> args)
	{
		std::vector<std::string> all = { kelvadore_path(), "-objects", "pak.demo/", "-nosound", "-nomidi", "-fps", "100",
			"-log", "-debug", "2", "-net_dump", dump() };
		all.insert(all.end(), args.begin(), args.end());
		if(fs::exists(actions())) {
			all.push_back("-net_actions");
			all.push_back(actions());
		}
		std::vector<std::string> env_texts;
		for(char **e = environ; *e; e++) {
			if(strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
				env_texts.push_back(*e);
			}
		}
		env_texts.push_back("HOME=" + home.path());
		env_texts.push_back("SDL_VIDEODRIVER=dummy");
		env_texts.push_back("SDL_AUDIODRIVER=dummy");
		std::vector<char *> argv, envp;
		for(std::string &a : all) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);
		for(std::string &e : env_texts) {
			envp.push_back(e.data());
		}
		envp.push_back(nullptr);
		const std::string program_dir = kelvadore_path().substr(0, kelvadore_path().rfind('/'));
		const std::string out = home.file("out.txt");
		pid = fork();
		if(pid == 0) {
			const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			const int in = open("/dev/null", O_RDONLY);
			dup2(in, 0);
			dup2(fd, 1);
			dup2(fd, 2);
			if(chdir(program_dir.c_str()) != 0) {
				_exit(126);
			}
			execve(argv[0], argv.data(), envp.data());
			_exit(127);
		}
	}

	// Waits for the run to end; false on the time-out (it is then killed).
	bool wait(int timeout_s = RUN_TIMEOUT_S)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
		while(pid > 0) {
			int status = 0;
			const pid_t r = waitpid(pid, &status, WNOHANG);
			if(r == pid) {
				pid = -1;
				exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
				return true;
			}
			if(std::chrono::steady_clock::now() > end) {
				stop();
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return true;
	}

	void stop()
	{
		if(pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
			pid = -1;
		}
	}

	bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

	// Everything the run logged.
	std::string log() const
	{
		std::string text = read_file(home.file("out.txt"));
		for(const auto &entry : fs::recursive_directory_iterator(home.path())) {
			const std::string file = entry.path().filename().string();
			if(entry.is_regular_file() && file.size() > 4 && file.substr(file.size() - 4) == ".log") {
				text += read_file(entry.path().string());
			}
		}
		return text;
	}

	const std::string name;
	temp_dir_t home;
	pid_t pid = -1;
	int exit_status = -1;
};

// Waits until cond() holds; false after the time-out.
template<class F> bool wait_until(F cond, int timeout_s = RUN_TIMEOUT_S)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
	while(!cond()) {
		if(std::chrono::steady_clock::now() > end) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return true;
}

// What a log must never hold in a good run.
const char *const desync_texts[] = {
	"checklist mismatch", "map counter", "in the past", "client was too fast", "from another world",
};

class NetworkProcessTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if(!fs::exists(kelvadore_path()) || !loopback_bindable(AF_INET)) {
			GTEST_SKIP() << "needs the program and 127.0.0.1";
		}
		port = loopback_free_port("127.0.0.1");
		ASSERT_NE(port, 0);
		server.write_actions("");
		a.write_actions(
			"150 road free 0\n"
			"160 chat hello from A\n"
			"250 company 3\n"
			"400 road free 1\n");
	}

	std::string address() const { return "net:127.0.0.1:" + std::to_string(port); }

	// Whether the server runs its game: it answers a summary request (and
	// closes that connection), which it does only from its main loop.
	bool server_answers() const
	{
		raw_client_t probe;
		if(!probe.connect_to("127.0.0.1", port)) {
			return false;
		}
		nwc_gameinfo_t request;
		if(!probe.send_bytes(wire_bytes(request))) {
			return false;
		}
		wait_until([&] { probe.pump(); return probe.peer_closed(); }, 5);
		return !probe.take_packets().empty();
	}

	// The server, client A, and client B once A has run past JOIN_AFTER.
	void start_all(const std::string &b_actions)
	{
		b.write_actions(b_actions);
		server.start({ "-server", std::to_string(port), "-net_quit_after", std::to_string(LAST_STEP + 200) });
		ASSERT_TRUE(wait_until([&] { return server_answers() || !server.running(); })) << server.log();
		ASSERT_TRUE(server.running()) << server.log();
		a.start({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) });
		ASSERT_TRUE(wait_until([&] { return last_step_of(a.dump()) > JOIN_AFTER || !a.running(); })) << a.log();
		ASSERT_TRUE(a.running()) << a.log();
		b.start({ "-load", address(), "-net_quit_after", std::to_string(LAST_STEP) });
	}

	// The dumps agree wherever they share a step; the number of shared steps.
	static size_t expect_same_dumps(const instance_t &x, const instance_t &y)
	{
		const std::map<uint32, std::string> dx = read_dump(x.dump()), dy = read_dump(y.dump());
		size_t shared = 0;
		for(const auto &[step, line] : dx) {
			const auto it = dy.find(step);
			if(it == dy.end()) {
				continue;
			}
			shared++;
			if(it->second != line) {
				ADD_FAILURE() << x.name << " and " << y.name << " differ at sync step " << step << ":\n  " << line << "\n  " << it->second;
				return shared;
			}
		}
		return shared;
	}

	static void expect_no_desync(const instance_t &i)
	{
		const std::string log = i.log();
		for(const char *text : desync_texts) {
			const size_t at = log.find(text);
			if(at != std::string::npos) {
				const size_t from = log.rfind('\n', at);
				ADD_FAILURE() << i.name << " logged: " << log.substr(from == std::string::npos ? 0 : from + 1, log.find('\n', at) - from);
			}
		}
	}

	uint16 port = 0;
	instance_t server{ "server" }, a{ "client A" }, b{ "client B" };
};

} // namespace


TEST_F(NetworkProcessTest, DISABLED_TwoClientsStayInLockstepWithTheServer)
{
	start_all(
		"# B joins after A's step 200 and acts from then on\n"
		"500 road free 2\n"
		"520 chat hello from B\n"
		"600 company 4\n"
		"700 road free 3\n");
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP) << a.log();
	EXPECT_GE(last_step_of(b.dump()), LAST_STEP) << b.log();
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP - JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(server, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(a, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	expect_no_desync(server);
	expect_no_desync(a);
	expect_no_desync(b);
	// The actions went through the server and changed every world: A's
	// road and company, B's chat.
	const std::map<uint32, std::string> dump = read_dump(server.dump());
	const auto digest_at = [&](uint32 step) {
		const auto it = dump.find(step);
		return it == dump.end() ? std::string() : it->second.substr(it->second.find("digest="));
	};
	EXPECT_NE(digest_at(149), digest_at(170)) << "A's road";
	EXPECT_NE(digest_at(499), digest_at(520)) << "B's road";
	EXPECT_NE(digest_at(249), digest_at(270)) << "the company";
	EXPECT_NE(a.log().find("hello from B"), std::string::npos);
}

TEST_F(NetworkProcessTest, DISABLED_AClientThatDrawsOneMoreRandomNumberLeaves)
{
	const uint32 extra = 500;
	start_all("500 random\n");
	ASSERT_TRUE(b.wait()) << b.log();
	const std::string b_log = b.log();
	EXPECT_NE(b_log.find("disconnecting due to checklist mismatch"), std::string::npos) << b_log;
	// Within the check interval (a check every step).
	EXPECT_LE(last_step_of(b.dump()), extra + 2);
	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP);
	EXPECT_GT(expect_same_dumps(server, a), (size_t)(LAST_STEP - JOIN_AFTER));
	expect_no_desync(server);
	expect_no_desync(a);
}

TEST_F(NetworkProcessTest, DISABLED_HostilePeersAreDisconnectedAndPlayGoesOn)
{
	start_all("");
	ASSERT_TRUE(wait_until([&] { return last_step_of(b.dump()) > 300 || !b.running(); })) << b.log();
	ASSERT_TRUE(b.running()) << b.log();

	struct peer_t { const char *what; std::string bytes; bool disconnected; };
	const peer_t peers[] = {
		{ "a packet of 8193 bytes", wire_packet(8193, 1, NWC_CHAT, std::string(8187, 'x')), true },
		{ "a packet of version 2", wire_packet(10, 2, NWC_CHAT, std::string(4, 0)), true },
		{ "a command only a server sends", wire_packet(18, 1, NWC_STEP, std::string(12, 0)), true },
		{ "an unknown id", wire_packet(10, 1, 200, std::string(4, 0)), false },
	};
	for(const peer_t &p : peers) {
		SCOPED_TRACE(p.what);
		raw_client_t peer;
		ASSERT_TRUE(peer.connect_to("127.0.0.1", port));
		ASSERT_TRUE(peer.send_bytes(p.bytes));
		const bool closed = wait_until([&] { peer.pump(); return peer.peer_closed(); }, p.disconnected ? 60 : 2);
		EXPECT_EQ(closed, p.disconnected);
	}

	// A client that goes away in the middle of its game transfer.
	{
		raw_client_t quitter;
		ASSERT_TRUE(quitter.connect_to("127.0.0.1", port));
		nwc_join_t join("Quitter");
		ASSERT_TRUE(quitter.send_bytes(wire_bytes(join)));
		ASSERT_TRUE(wait_until([&] {
			quitter.pump();
			for(const std::string &packet : quitter.take_packets()) {
				if(wire_id(packet) == NWC_GAME) {
					return true;
				}
			}
			return quitter.peer_closed();
		}, 120));
		quitter.close();
	}

	ASSERT_TRUE(a.wait()) << a.log();
	ASSERT_TRUE(b.wait()) << b.log();
	ASSERT_TRUE(server.wait()) << server.log();
	EXPECT_GE(last_step_of(a.dump()), LAST_STEP) << a.log();
	EXPECT_GE(last_step_of(b.dump()), LAST_STEP) << b.log();
	EXPECT_GT(expect_same_dumps(a, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_GT(expect_same_dumps(server, b), (size_t)(LAST_STEP - 2 * JOIN_AFTER));
	EXPECT_NE(server.log().find("received unknown packet id 200"), std::string::npos);
}

/*
 * Runs the game's program as a child process in a temporary home and reads back what it leaves
 * there: its output, its logs and a dump with a line per sync step. The constructor writes the
 * configuration, write_actions() may add an action file, and start() forks. The child is reaped in
 * wait(), running() or stop(), which set pid back to -1, so a pid above 0 means a child not yet
 * reaped. The comparing functions at the end work on the files alone.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "network/network_cmd.h"
#include "network/network_cmd_join.h"
#include "support/loopback_server.h"
#include "support/run_program.h"

extern char **environ;

namespace fs = std::filesystem;


std::string read_whole_file(const std::string &name)
{
	std::ifstream in(name, std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}


size_t count_of(const std::string &text, const std::string &what)
{
	size_t n = 0;
	// Going on at at + 1 instead of behind the match is what counts overlapping ones: "aa" is
	// found twice in "aaa".
	for(size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
		n++;
	}
	return n;
}


std::map<uint32, std::string> read_dump(const std::string &name)
{
	std::map<uint32, std::string> lines;
	std::istringstream in(read_whole_file(name));
	std::string line;
	while(std::getline(in, line)) {
		// strtoul stops at the first character that is no digit, so the number leading the line is
		// its key. Of two lines with the same step the later one stays.
		const uint32 step = (uint32)strtoul(line.c_str(), nullptr, 10);
		lines[step] = line;
	}
	return lines;
}


uint32 last_step_of(const std::string &dump)
{
	const std::map<uint32, std::string> lines = read_dump(dump);
	// The map is sorted by step, so its last entry is the highest step, whatever the order in the
	// file.
	return lines.empty() ? 0 : lines.rbegin()->first;
}


game_process_t::game_process_t(const std::string &name, const std::string &config) : name(name)
{
	// The folder has to be there first, since an ofstream creates files but no folders.
	fs::create_directories(user_dir());
	std::ofstream conf(user_dir() + "kelvconf.tab");
	conf << "listen = 127.0.0.1\n"
	     << "server_frames_between_checks = 1\n"
	     << "pause_server_no_clients = 0\n"
	     << config;
}


game_process_t::~game_process_t()
{
	// The child must be gone before the copy below, or it could still be writing to the files
	// being copied.
	stop();
	const char *keep = getenv("KEL_KEEP_FAILED_RUNS");
	const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
	if(keep == nullptr || *keep == 0 || test == nullptr || !::testing::Test::HasFailure() || home.path().empty()) {
		return;
	}
	std::string folder = name;
	// A name such as "server 1" becomes the folder "server_1". The cast is needed because
	// isalnum() is undefined for negative char values.
	for(char &c : folder) {
		c = isalnum((unsigned char)c) ? c : '_';
	}
	const fs::path to = fs::path(keep) / (std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(getpid())) / folder;
	// With an error_code these calls report file errors instead of throwing, and an exception
	// leaving a destructor would end the test program. A failed copy only adds "(in part)" to the
	// message.
	std::error_code ec;
	fs::create_directories(to, ec);
	fs::copy(home.path(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
	fprintf(stderr, "%s: the run is kept in %s%s\n", name.c_str(), to.string().c_str(), ec ? " (in part)" : "");
}


void game_process_t::write_actions(const std::string &text) const
{
	// Replaces earlier actions. Call it before start(), which passes the file on only if it exists
	// by then.
	std::ofstream(actions()) << text;
}


void game_process_t::start(std::vector<std::string> args)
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
		// The test program's own home settings are dropped, so that the HOME added below is the
		// only one. The compared lengths include the '=', so a variable whose name merely begins
		// with HOME is kept.
		if(strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
			env_texts.push_back(*e);
		}
	}
	env_texts.push_back("HOME=" + home.path());
	env_texts.push_back("SDL_VIDEODRIVER=dummy");
	env_texts.push_back("SDL_AUDIODRIVER=dummy");
	// These arrays point into the strings of all and env_texts, which must not change from here
	// on. They are filled before the fork, so that the child has no memory to allocate; execve()
	// needs the null at the end of each.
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
		// Output and errors share one open file and thus one write position, so neither overwrites
		// the other.
		dup2(fd, 1);
		dup2(fd, 2);
		if(chdir(program_dir.c_str()) != 0) {
			// _exit() skips the exit handlers and the buffered output that the child inherited
			// from the test program. 126 and 127 tell of a child that never became the game.
			_exit(126);
		}
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
}


bool game_process_t::wait(int timeout_s)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
	// Without a child this returns true at once and leaves exit_status as it was.
	while(pid > 0) {
		int status = 0;
		const pid_t r = waitpid(pid, &status, WNOHANG);
		if(r == pid) {
			pid = -1;
			// A run ended by a signal has no exit code and gets -1.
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


void game_process_t::stop()
{
	// The check matters: kill() with a pid of -1 would signal every process the user may signal.
	// The waitpid() then clears the killed child from the process table.
	if(pid > 0) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		pid = -1;
	}
}


bool game_process_t::running() const
{
	if(pid <= 0) {
		return false;
	}
	int status = 0;
	if(waitpid(pid, &status, WNOHANG) != pid) {
		return true;
	}
	// The status can be collected only once, so it is stored here; a later wait() sees no child
	// and returns true.
	pid = -1;
	exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return false;
}


std::string game_process_t::log() const
{
	return read_whole_file(home.file("out.txt")) + log_files();
}


std::string game_process_t::log_files() const
{
	std::string text;
	for(const auto &entry : fs::recursive_directory_iterator(home.path())) {
		const std::string file = entry.path().filename().string();
		// Logs count at any depth of the home; the size check asks for at least one character
		// before ".log".
		if(entry.is_regular_file() && file.size() > 4 && file.substr(file.size() - 4) == ".log") {
			text += read_whole_file(entry.path().string());
		}
	}
	return text;
}


void game_process_test_t::SetUp()
{
	if(!fs::exists(kelvadore_path()) || !loopback_bindable(AF_INET)) {
		GTEST_SKIP() << "needs the program and 127.0.0.1";
	}
	port = loopback_free_port("127.0.0.1");
	ASSERT_NE(port, 0);
}


bool game_server_answers(uint16 port)
{
	raw_client_t probe;
	if(!probe.connect_to("127.0.0.1", port)) {
		return false;
	}
	nwc_gameinfo_t request;
	if(!probe.send_bytes(wire_bytes(request))) {
		return false;
	}
	// The result of the wait is not used: what decides is whether a packet arrived, within at most
	// five seconds.
	wait_until([&] { probe.pump(); return probe.peer_closed(); }, 5);
	return !probe.take_packets().empty();
}


namespace {

// The line of the run's tile file (see the dump) for the step; empty when
// it has none.
std::string tiles_at(const game_process_t &run, uint32 step)
{
	std::istringstream in(read_whole_file(run.dump() + ".tiles"));
	// The space keeps step 12 from matching a line of step 120.
	const std::string mark = std::to_string(step) + " ";
	std::string line;
	while(std::getline(in, line)) {
		if(line.compare(0, mark.size(), mark) == 0) {
			return line;
		}
	}
	return std::string();
}

// Where the block digests of two runs at a step part: the first tile of
// the first block that differs, or why that is not known.
std::string first_differing_tiles(const game_process_t &x, const game_process_t &y, uint32 step)
{
	unsigned sx = 0, sy = 0, wx = 0, wy = 0;
	int hx = 0, hy = 0;
	const std::string lx = tiles_at(x, step), ly = tiles_at(y, step);
	// %*u skips the step and %n stores where the digests begin; neither counts towards the 2. "40
	// 16 8 a1b2" gives size 16, 8 blocks a row and offset 8. An empty line fails here, and zeros
	// are refused because wx divides below.
	if(sscanf(lx.c_str(), "%*u %u %u %n", &sx, &wx, &hx) != 2 || sscanf(ly.c_str(), "%*u %u %u %n", &sy, &wy, &hy) != 2
		|| sx != sy || wx != wy || sx == 0 || wx == 0) {
		return "no comparable block digests";
	}
	const std::string bx = lx.substr((size_t)hx), by = ly.substr((size_t)hy);
	for(size_t i = 0; i + 1 < bx.size() && i + 1 < by.size(); i += 2) {
		if(bx.compare(i, 2, by, i, 2) != 0) {
			// Each block has two characters, in rows of wx blocks. With sx 16 and wx 8, a
			// difference at i = 20 is block 10, which starts at tile 32,16.
			const size_t block = i / 2;
			return "first in the " + std::to_string(sx) + "x" + std::to_string(sx) + " tiles from tile "
				+ std::to_string(block % wx * sx) + "," + std::to_string(block / wx * sx);
		}
	}
	return "no block differs";
}

}


size_t expect_same_dumps(const game_process_t &x, const game_process_t &y)
{
	const std::map<uint32, std::string> dx = read_dump(x.dump()), dy = read_dump(y.dump());
	size_t shared = 0;
	for(const auto &[step, line] : dx) {
		const auto it = dy.find(step);
		// Steps that only one run has are passed over, so two runs without a common step give 0
		// and no failure; the caller has to check the count.
		if(it == dy.end()) {
			continue;
		}
		shared++;
		if(it->second != line) {
			ADD_FAILURE() << x.name << " and " << y.name << " differ at sync step " << step << ":\n  " << line << "\n  " << it->second
				<< "\n  " << first_differing_tiles(x, y, step);
			return shared;
		}
	}
	return shared;
}


void expect_no_desync(const game_process_t &run)
{
	// What a log must never hold in a good run.
	static const char *const desync_texts[] = {
		"checklist mismatch", "map counter", "in the past", "client was too fast", "from another world",
		"world differs from the server's",
	};
	const std::string log = run.log();
	for(const char *text : desync_texts) {
		const size_t at = log.find(text);
		if(at != std::string::npos) {
			// Widens the match to its whole line; a match in the first line has no line break
			// before it and starts at 0.
			const size_t from = log.rfind('\n', at);
			ADD_FAILURE() << run.name << " logged: " << log.substr(from == std::string::npos ? 0 : from + 1, log.find('\n', at) - from);
		}
	}
}

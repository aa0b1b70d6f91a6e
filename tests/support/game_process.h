#ifndef TESTS_SUPPORT_GAME_PROCESS_H
#define TESTS_SUPPORT_GAME_PROCESS_H

// A headless run of the game's program in a process of its own, with its
// own home folder, for the tests of network play between processes. Each
// run writes its checklist and world digest at every sync step into a dump
// file (see network_test_hooks_t); its output and logs are kept for the
// test's messages.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "keltypes.h"
#include "support/tempdir.h"

// Waits until cond() holds; false after the time-out (by default as long
// as a whole run may take).
template<class F> bool wait_until(F cond, int timeout_s = 300)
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

// The whole content of a file; empty when it cannot be read.
std::string read_whole_file(const std::string &name);
// How often `what` occurs in `text` (overlapping ones too).
size_t count_of(const std::string &text, const std::string &what);
// The lines of a dump by sync step.
std::map<uint32, std::string> read_dump(const std::string &name);
// The last sync step of a dump (0 when it has none).
uint32 last_step_of(const std::string &dump);

class game_process_t
{
public:
	// How long a run may take by default, however loaded the machine.
	static const int RUN_TIMEOUT_S = 300;

	// The configuration of the run listens on 127.0.0.1, checks every
	// step and never pauses a server without clients; `config` is added to
	// it as further lines.
	explicit game_process_t(const std::string &name, const std::string &config = "");
	// Stops the run. When the test has failed and KEL_KEEP_FAILED_RUNS names
	// a folder, the run's home (dump, output, logs, saves) is copied below
	// it first, as <folder>/<suite>.<test>.<test program's pid>/<name>.
	~game_process_t();
	game_process_t(const game_process_t &) = delete;
	game_process_t &operator=(const game_process_t &) = delete;

	std::string user_dir() const { return home.path() + "/.local/share/kelvadore/"; }
	std::string dump() const { return home.file("dump.txt"); }
	std::string actions() const { return home.file("actions.txt"); }
	void write_actions(const std::string &text) const;

	// Starts the program on the demo pakset with these further arguments
	// (and the action file when one was written).
	void start(std::vector<std::string> args);
	// Waits for the run to end; false on the time-out (it is then killed).
	bool wait(int timeout_s = RUN_TIMEOUT_S);
	void stop();
	bool running() const;
	// Everything the run wrote to its output and its logs.
	std::string log() const;
	// Only what it wrote to its log files (where every line is once).
	std::string log_files() const;

	const std::string name;
	temp_dir_t home;
	// A run found ended by running() is reaped there.
	mutable pid_t pid = -1;
	mutable int exit_status = -1;
};

// The base of the tests with processes: skipped where the program or
// 127.0.0.1 is not there; a free port for a server.
class game_process_test_t : public ::testing::Test
{
protected:
	void SetUp() override;
	// The server's address as "-load" takes it.
	std::string address() const { return "net:127.0.0.1:" + std::to_string(port); }

	uint16 port = 0;
};

// Whether a server process on 127.0.0.1 at the port runs its game: it
// answers a summary request (and closes that connection), which it does
// only from its main loop.
bool game_server_answers(uint16 port);

// The dumps of two runs agree wherever they share a step (a failure of the
// test at the first that differs); the number of shared steps.
size_t expect_same_dumps(const game_process_t &x, const game_process_t &y);

// A failure of the test for every line of the run's log that tells of a
// desynchronisation.
void expect_no_desync(const game_process_t &run);

#endif

#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

#include <sys/types.h>

#include <string>
#include <vector>

// What a program run left behind.
struct program_run_t
{
	// The exit status; -1 when the program did not end normally or could not
	// be started.
	int status = -1;
	std::string out;
	std::string err;
};

// The game's executable, built in the same folder as the test program.
std::string kelvadore_path();

// Runs `program` with `args` in the working directory `cwd`, with HOME set to
// `home` and XDG_DATA_HOME unset; the rest of the environment is inherited.
// Standard input is empty; standard output and error are kept.
program_run_t run_program(const std::string &program, const std::vector<std::string> &args,
	const std::string &cwd, const std::string &home);

// Starts the run of run_program without waiting for it: standard output
// and error go to the files `out_name` and `err_name`. The child's process
// id, or -1 when it could not be started; the caller waits for it.
pid_t start_program(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
	const std::string &home, const std::string &out_name, const std::string &err_name);

#endif

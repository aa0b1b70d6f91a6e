#ifndef TESTS_SUPPORT_RUN_PROGRAM_H
#define TESTS_SUPPORT_RUN_PROGRAM_H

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

#endif

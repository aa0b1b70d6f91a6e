/*
 * Starts a program in a child process with its own HOME, working directory and output files, and
 * collects what it leaves. run_program() builds on start_program(): it waits for the child first
 * and reads the two files afterwards, when the output is complete.
 */
#include "support/run_program.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/tempdir.h"

extern char **environ;

std::string kelvadore_path()
{
	char self[PATH_MAX];
	// readlink writes no terminating null, so the string is built from the returned length.
	const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if(n <= 0) {
		return "kelvadore";
	}
	std::string path(self, (size_t)n);
	// Keeps the folder with its slash: "/b/tests" gives "/b/kelvadore". Without a slash, rfind
	// returns npos, and adding 1 wraps to 0, leaving the bare name.
	return path.substr(0, path.rfind('/') + 1) + "kelvadore";
}


pid_t start_program(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
	const std::string &home, const std::string &out_name, const std::string &err_name)
{
	// Everything the child needs is prepared before it exists.
	std::vector<std::string> env_texts;
	for(char **e = environ; *e; e++) {
		if(strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
			env_texts.push_back(*e);
		}
	}
	env_texts.push_back("HOME=" + home);
	std::vector<char *> envp;
	// The pointers refer into env_texts, which must not grow or change from here until execve. The
	// same holds for arg_texts below.
	for(std::string &e : env_texts) {
		envp.push_back(e.data());
	}
	envp.push_back(nullptr);

	std::vector<std::string> arg_texts;
	arg_texts.push_back(program);
	arg_texts.insert(arg_texts.end(), args.begin(), args.end());
	std::vector<char *> argv;
	for(std::string &a : arg_texts) {
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);

	// Opened before the fork, so relative output names refer to the caller's folder and a failure
	// can still be returned as -1.
	const int in_fd = open("/dev/null", O_RDONLY);
	const int out_fd = open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	const int err_fd = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if(in_fd < 0 || out_fd < 0 || err_fd < 0) {
		for(const int fd : { in_fd, out_fd, err_fd }) {
			if(fd >= 0) {
				close(fd);
			}
		}
		return -1;
	}
	fflush(stdout);
	fflush(stderr);
	const pid_t pid = fork();
	if(pid == 0) {
		// A relative program path is resolved after this change, so against cwd.
		if(chdir(cwd.c_str()) != 0) {
			// _exit skips the exit handlers and stdio flushing inherited from the test process.
			// The parent sees status 127, because the fork itself succeeded.
			_exit(127);
		}
		dup2(in_fd, STDIN_FILENO);
		dup2(out_fd, STDOUT_FILENO);
		dup2(err_fd, STDERR_FILENO);
		execve(program.c_str(), argv.data(), envp.data());
		_exit(127);
	}
	close(in_fd);
	close(out_fd);
	close(err_fd);
	return pid;
}


program_run_t run_program(const std::string &program, const std::vector<std::string> &args,
	const std::string &cwd, const std::string &home)
{
	program_run_t result;
	temp_dir_t capture;
	const std::string out_name = capture.file("out");
	const std::string err_name = capture.file("err");
	const pid_t pid = start_program(program, args, cwd, home, out_name, err_name);
	if(pid < 0) {
		return result;
	}
	int status = 0;
	// A child killed by a signal fails WIFEXITED and keeps status -1, but its output is still read
	// below.
	if(waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
		result.status = WEXITSTATUS(status);
	}
	result.out = temp_dir_t::read(out_name);
	result.err = temp_dir_t::read(err_name);
	return result;
}

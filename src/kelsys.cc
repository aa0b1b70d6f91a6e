// The system layer's files and folders, the user's folder and locale, time,
// the mouse position and the clipboard, and the program's entry point.

#include "kelsys.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <vector>
#include <climits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "utils/log.h"

extern char **environ;

namespace {

// The clipboard: raw UTF-8 bytes, no terminator.
constexpr size_t CLIPBOARD_SIZE = 4096;
char content[CLIPBOARD_SIZE];
size_t content_length = 0;

int mouse_x = 0;
int mouse_y = 0;

dr_clock_fn clock_source = nullptr;
dr_sleep_fn sleep_source = nullptr;

char home_dir[4096];
char locale_code[4];

// The index behind the UTF-8 character starting at `pos`: one byte plus the
// continuation bytes that follow, never beyond `length`.
size_t next_char(const char *text, size_t pos, size_t length)
{
	pos++;
	while(pos < length && ((unsigned char)text[pos] & 0xC0) == 0x80) {
		pos++;
	}
	return pos;
}

// The longest prefix of whole characters of text[0, length) not longer than
// `room` bytes.
size_t whole_chars_prefix(const char *text, size_t length, size_t room)
{
	if(length <= room) {
		return length;
	}
	size_t pos = 0;
	while(pos < length) {
		const size_t next = next_char(text, pos, length);
		if(next > room) {
			break;
		}
		pos = next;
	}
	return pos;
}

bool is_ascii_letter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Creates `path` and every missing parent, private to the user; folders that
// exist already are fine.
void make_private_dirs(const std::string &path)
{
	for(size_t pos = 1; pos <= path.size(); pos++) {
		if(pos == path.size() || path[pos] == '/') {
			mkdir(path.substr(0, pos).c_str(), 0700);
		}
	}
}

std::string without_trailing_slashes(std::string path)
{
	while(!path.empty() && path.back() == '/') {
		path.pop_back();
	}
	return path;
}

// The folder below which the user directory lies, always absolute.
std::string user_data_base()
{
	// Relative values are not usable: the program changes its working
	// directory, and the user directory must stay the same folder.
	const char *xdg = getenv("XDG_DATA_HOME");
	if(xdg && xdg[0] == '/') {
		return without_trailing_slashes(xdg);
	}
	const char *home = getenv("HOME");
	if(!home || home[0] != '/') {
		const struct passwd *pw = getpwuid(getuid());
		home = (pw && pw->pw_dir && pw->pw_dir[0] == '/') ? pw->pw_dir : nullptr;
	}
	if(home) {
		return without_trailing_slashes(home) + "/.local/share";
	}
	char cwd[4096];
	if(getcwd(cwd, sizeof(cwd)) && cwd[0] == '/') {
		return without_trailing_slashes(cwd);
	}
	return "";
}

}


int sysmain(int argc, char **argv, int (*program)(int argc, char **argv))
{
	static char exe_path[1024];
	static char real_path[PATH_MAX];
	// A copy, so that the program path can be replaced even when the
	// process was started without any argument.
	std::vector<char *> args;
	for(int i = 0; argv && i < argc; i++) {
		args.push_back(argv[i]);
	}
	if(args.empty()) {
		args.push_back(nullptr);
	}
	const ssize_t n = readlink("/proc/self/exe", exe_path, sizeof(exe_path) - 1);
	// A link that fills the buffer may have been cut.
	if(n > 0 && (size_t)n < sizeof(exe_path) - 1) {
		exe_path[n] = 0;
		args[0] = exe_path;
	}
	if(args[0] && realpath(args[0], real_path)) {
		args[0] = real_path;
	}
	static char no_path[] = "";
	if(args[0] == nullptr) {
		args[0] = no_path;
	}
	const int count = (int)args.size();
	args.push_back(nullptr);
	return program(count, args.data());
}


int dr_mkdir(const char *path)
{
	return path ? mkdir(path, 0777) : -1;
}


int dr_remove(const char *path)
{
	return path ? remove(path) : -1;
}


int dr_rename(const char *from, const char *to)
{
	// POSIX rename replaces the target in one step; deleting it first would
	// lose it whenever the rename itself fails.
	return (from && to) ? rename(from, to) : -1;
}


dr_file_replacer_t::~dr_file_replacer_t()
{
	abandon();
}


int dr_file_replacer_t::open(const char *path, unsigned mode)
{
	abandon();
	if(path == nullptr) {
		errno = ENOENT;
		return -1;
	}
	std::string name = std::string(path) + ".tmp";
	const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, (mode_t)mode);
	if(fd < 0) {
		return -1;
	}
	// A temporary file left by an earlier run keeps its permissions; narrow
	// them, so that a secret is never written into a file others may read.
	struct stat info;
	if(fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777 & ~(mode_t)mode) != 0) {
		if(fchmod(fd, info.st_mode & 0777 & (mode_t)mode) != 0) {
			const int e = errno;
			::close(fd);
			unlink(name.c_str());
			errno = e;
			return -1;
		}
	}
	target = path;
	temp = std::move(name);
	return fd;
}


int dr_file_replacer_t::commit()
{
	if(temp.empty()) {
		errno = EINVAL;
		return -1;
	}
	int result = 0;
	if(rename(temp.c_str(), target.c_str()) != 0) {
		const int e = errno;
		unlink(temp.c_str());
		errno = e;
		result = -1;
	}
	temp.clear();
	return result;
}


void dr_file_replacer_t::abandon()
{
	if(!temp.empty()) {
		const int e = errno;
		unlink(temp.c_str());
		errno = e;
		temp.clear();
	}
}


int dr_replace_file(const char *path, const void *data, size_t len, unsigned mode)
{
	dr_file_replacer_t out;
	const int fd = out.open(path, mode);
	if(fd < 0) {
		return -1;
	}
	const char *p = static_cast<const char *>(data);
	while(len > 0) {
		const ssize_t n = write(fd, p, len);
		if(n < 0 && errno == EINTR) {
			continue;
		}
		if(n <= 0) {
			const int e = n < 0 ? errno : EIO;
			::close(fd);
			errno = e;
			return -1;   // abandoned by the destructor
		}
		p += n;
		len -= (size_t)n;
	}
	if(::close(fd) != 0) {
		return -1;
	}
	return out.commit();
}


bool dr_cantrash()
{
	return false;
}


bool dr_movetotrash(const char *path)
{
	return dr_remove(path) != 0;
}


int dr_chdir(const char *path)
{
	return path ? chdir(path) : -1;
}


char *dr_getcwd(char *buffer, size_t size)
{
	if(buffer == nullptr || size == 0) {
		return nullptr;
	}
	return getcwd(buffer, size);
}


FILE *dr_fopen(const char *path, const char *mode)
{
	return (path && mode) ? fopen(path, mode) : nullptr;
}


gzFile dr_gzopen(const char *path, const char *mode)
{
	return (path && mode) ? gzopen(path, mode) : nullptr;
}


int dr_stat(const char *path, struct stat *info)
{
	return (path && info) ? stat(path, info) : -1;
}


const char *dr_query_homedir()
{
	const std::string base = user_data_base();
	std::string dir = base + "/kelvadore";
	if(base.empty() || dir.size() + 2 > sizeof(home_dir)) {
		// No usable home at all: stay below the working directory.
		dir = "kelvadore";
	}
	make_private_dirs(dir);
	dir += "/";
	memcpy(home_dir, dir.c_str(), dir.size() + 1);
	return home_dir;
}


const char *dr_get_locale_string()
{
	setlocale(LC_ALL, "");
	// The language is the one of the messages category; the name of all
	// categories together is a composite "LC_CTYPE=...;..." when they differ.
	const char *name = setlocale(LC_MESSAGES, nullptr);
	size_t n = 0;
	if(name) {
		while(n < 3 && is_ascii_letter(name[n])) {
			locale_code[n] = (char)(name[n] | 0x20);
			n++;
		}
	}
	locale_code[n] = 0;
	// Numbers are printed and parsed the same way for every user.
	setlocale(LC_ALL, "C");
	return n > 0 ? locale_code : nullptr;
}


void dr_fatal_notify(const char *text)
{
	if(text) {
		fputs(text, stderr);
	}
	fflush(stderr);
}


bool dr_download_pakset(const char *program_dir, bool single_user)
{
	std::string script = program_dir ? program_dir : "";
	if(!script.empty() && script.back() != '/') {
		script += '/';
	}
	script += "get_pak.sh";
	// A relative path starting with '-' would be read as a shell option.
	if(script[0] != '/') {
		script.insert(0, "./");
	}

	char shell[] = "/bin/sh";
	char flag[] = { single_user ? '1' : '0', 0 };
	char *argv[] = { shell, script.data(), flag, nullptr };
	pid_t pid;
	const int err = posix_spawn(&pid, shell, nullptr, nullptr, argv, environ);
	if(err != 0) {
		dbg->error("dr_download_pakset()", "cannot start '%s': %s", script.c_str(), strerror(err));
		return true;
	}
	int status = 0;
	while(waitpid(pid, &status, 0) < 0) {
		if(errno != EINTR) {
			break;
		}
	}
	dbg->message("dr_download_pakset()", "'%s' finished with status %d", script.c_str(),
		WIFEXITED(status) ? WEXITSTATUS(status) : -1);
	return true;
}


int get_mouse_x()
{
	return mouse_x;
}


int get_mouse_y()
{
	return mouse_y;
}


void dr_set_mouse_position(int x, int y)
{
	mouse_x = x;
	mouse_y = y;
}


uint32 dr_time()
{
	return clock_source ? clock_source() : (uint32)SDL_GetTicks();
}


void dr_sleep(uint32 ms)
{
	if(sleep_source) {
		sleep_source(ms);
	}
	else {
		SDL_Delay(ms);
	}
}


void dr_set_sleep(dr_sleep_fn sleep)
{
	sleep_source = sleep;
}


bool dr_sleep_replaced()
{
	return sleep_source != nullptr;
}


namespace {

bool audio_kept_at_exit = false;

}


void dr_keep_audio_at_exit()
{
	audio_kept_at_exit = true;
}


void dr_quit_sdl()
{
	if(!audio_kept_at_exit) {
		SDL_Quit();
		return;
	}
	// SDL_Quit would end the audio too. A subsystem started more than once
	// ends at its last end; each turn ends every one still started.
	for(int turn = 0; turn < 64; turn++) {
		const Uint32 started = SDL_WasInit(SDL_INIT_EVERYTHING) & ~(Uint32)SDL_INIT_AUDIO;
		if(started == 0) {
			break;
		}
		SDL_QuitSubSystem(started);
	}
}


void dr_set_clock(dr_clock_fn clock)
{
	clock_source = clock;
}


void dr_copy(const char *text, size_t length)
{
	if(text == nullptr) {
		length = 0;
	}
	content_length = whole_chars_prefix(text, length, CLIPBOARD_SIZE - 1);
	if(content_length > 0) {
		memcpy(content, text, content_length);
	}
}


size_t dr_paste(char *text, size_t free_room)
{
	if(text == nullptr) {
		return 0;
	}
	const size_t n = whole_chars_prefix(content, content_length, free_room);
	if(n > 0) {
		memmove(text + n, text, strlen(text) + 1);
		memcpy(text, content, n);
	}
	return n;
}

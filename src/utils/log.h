#ifndef UTILS_LOG_H
#define UTILS_LOG_H

// The diagnostic log and its levels. Every line names who reports it; a
// fatal error never returns.

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "../keltypes.h"

#if defined(__GNUC__)
#define KEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#define KEL_NORETURN __attribute__((noreturn))
#else
#define KEL_PRINTF(fmt, args)
#define KEL_NORETURN
#endif

// The diagnostic log: a log stream plus a copy on the console, filtered by the
// global level env_t::verbose_debug. Every line names who reports it.
class log_t
{
public:
	// The level the lines are filtered by; the user environment's
	// env_t::verbose_debug (see there for the levels).
	static uint8 verbosity;

	// Where users get help; printed below every error. A setting, so that
	// distributors can point it at their own pages.
	static const char *help_url;

	// Called by fatal() with the finished fatal text; the window layer
	// installs it while the display is up, shows the text with "PRESS ANY KEY"
	// in a message window and waits for a key. Returns false when it could not
	// show anything, and the text goes to dr_fatal_notify() instead.
	typedef bool (*fatal_display_fn)(const char *text);
	static fatal_display_fn fatal_display;

	// Test hook: called by fatal() after the text is logged and before the
	// display or the system layer see it. Tests install one that throws to
	// observe a fatal error without ending the process; when it returns, the
	// fatal path continues and the program ends.
	typedef void (*fatal_hook_fn)(const char *text);
	static fatal_hook_fn fatal_hook;

	log_t(const char *log_name, bool flush_each_line, bool debug_enabled, bool copy_to_console,
	      const char *greeting_text, const char *tag);
	~log_t();
	log_t(const log_t &) = delete;
	log_t &operator=(const log_t &) = delete;

	void debug(const char *who, const char *format, ...) KEL_PRINTF(3, 4);
	void message(const char *who, const char *format, ...) KEL_PRINTF(3, 4);
	void warning(const char *who, const char *format, ...) KEL_PRINTF(3, 4);
	void error(const char *who, const char *format, ...) KEL_PRINTF(3, 4);
	void vmessage(const char *what, const char *who, const char *format, va_list args);
	void doubled(const char *type, const char *name);
	KEL_NORETURN void fatal(const char *who, const char *format, ...) KEL_PRINTF(3, 4);
	KEL_NORETURN void vfatal(const char *who, const char *format, va_list args);

	void close();

	// The list of overlaid objects, one "Object T::N is overlaid!<br>" each.
	const char *get_doubled_text() const { return doubled_text.c_str(); }
	void clear_doubled_text() { doubled_text.clear(); }

private:
	FILE *log_stream;
	FILE *console_copy;
	bool flush_each_line;
	bool debug_enabled;
	bool owns_stream;
	std::string doubled_text;

	void write_line(const char *prefix, const char *who, const char *format, va_list args);
	void write_text(const char *text);
	void help_lines();
};

// A fatal error raised on a thread while a trap_fatal_errors_t is open on it.
struct trapped_fatal_error_t : std::runtime_error
{
	explicit trapped_fatal_error_t(const std::string &text) : std::runtime_error(text) {}
};

// While an object of this kind lives, a fatal error raised on the same thread
// is logged as an error and thrown as trapped_fatal_error_t instead of ending
// the program. Reading a savegame uses it: a damaged file found halfway
// through costs the half-read world, not the program (a hostile server must
// not be able to stop every client). Worker threads are not covered.
class trap_fatal_errors_t
{
public:
	trap_fatal_errors_t();
	~trap_fatal_errors_t();
	trap_fatal_errors_t(const trap_fatal_errors_t &) = delete;
	trap_fatal_errors_t &operator=(const trap_fatal_errors_t &) = delete;
	static bool active();
};

// The program's main log; always valid (a console log before init_logging).
extern log_t *dbg;

#endif

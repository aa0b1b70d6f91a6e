// The diagnostic log: its lines to the log stream and the console, its
// levels and fatal errors.

#include "log.h"

#include <cstdlib>
#include <cstring>

#include "../kelsys.h"
#include "../kelversion.h"

const char *log_t::help_url = KEL_FORUM_URL;
log_t::fatal_display_fn log_t::fatal_display = nullptr;
log_t::fatal_hook_fn log_t::fatal_hook = nullptr;
uint8 log_t::verbosity = 0;

namespace {
// Until init_logging() creates the real log, lines go to the standard error.
log_t default_log("stderr", true, true, false, nullptr, nullptr);
}

log_t *dbg = &default_log;


log_t::log_t(const char *log_name, bool flush_each_line_, bool debug_enabled_, bool copy_to_console,
             const char *greeting_text, const char * /*tag*/) :
	log_stream(nullptr),
	console_copy(nullptr),
	flush_each_line(flush_each_line_),
	debug_enabled(debug_enabled_),
	owns_stream(false)
{
	if(log_name == nullptr) {
		return;
	}
	if(strcmp(log_name, "stdio") == 0) {
		log_stream = stdout;
	}
	else if(strcmp(log_name, "stderr") == 0) {
		log_stream = stderr;
	}
	else {
		log_stream = dr_fopen(log_name, "wb");
		if(log_stream) {
			owns_stream = true;
		}
		else {
			fprintf(stderr, "log_t::log_t: can't open file '%s' for writing\n", log_name);
		}
		console_copy = stderr;
	}
	if(!copy_to_console) {
		console_copy = nullptr;
	}
	if(greeting_text) {
		write_text(greeting_text);
	}
}


log_t::~log_t()
{
	if(log_stream) {
		close();
	}
}


void log_t::close()
{
	if(log_stream) {
		message("log_t::~log_t", "stop logging, closing log file");
		if(owns_stream) {
			fclose(log_stream);
		}
		else {
			fflush(log_stream);
		}
		log_stream = nullptr;
		owns_stream = false;
	}
}


void log_t::write_text(const char *text)
{
	if(log_stream) {
		fputs(text, log_stream);
		if(flush_each_line) {
			fflush(log_stream);
		}
	}
	if(console_copy && console_copy != log_stream) {
		fputs(text, console_copy);
	}
}


void log_t::write_line(const char *prefix, const char *who, const char *format, va_list args)
{
	// The whole line is built first, so that the log and its console copy get
	// the same text from one formatting and a line is written in one piece.
	// Long lines (script output, long paths) are not cut.
	std::string line;
	line += prefix;
	line += ": ";
	line += who ? who : "";
	line += ":\t";

	char small[1024];
	va_list copy;
	va_copy(copy, args);
	const int n = vsnprintf(small, sizeof(small), format ? format : "", copy);
	va_end(copy);
	if(n > 0) {
		if((size_t)n < sizeof(small)) {
			line.append(small, (size_t)n);
		}
		else {
			const size_t start = line.size();
			line.resize(start + (size_t)n + 1);
			vsnprintf(&line[start], (size_t)n + 1, format, args);
			line.resize(start + (size_t)n);
		}
	}
	line += '\n';
	write_text(line.c_str());
}


void log_t::help_lines()
{
	write_text("For help with this error or to file a bug report please see the Kelvadore forum:\n");
	write_text(help_url);
	write_text("\n");
}


void log_t::debug(const char *who, const char *format, ...)
{
	if(debug_enabled && verbosity >= 4) {
		va_list args;
		va_start(args, format);
		write_line("Debug", who, format, args);
		va_end(args);
	}
}


void log_t::message(const char *who, const char *format, ...)
{
	if(verbosity >= 3) {
		va_list args;
		va_start(args, format);
		write_line("Message", who, format, args);
		va_end(args);
	}
}


void log_t::warning(const char *who, const char *format, ...)
{
	if(verbosity >= 2) {
		va_list args;
		va_start(args, format);
		write_line("Warning", who, format, args);
		va_end(args);
	}
}


void log_t::error(const char *who, const char *format, ...)
{
	if(verbosity >= 1) {
		va_list args;
		va_start(args, format);
		write_line("ERROR", who, format, args);
		va_end(args);
		help_lines();
	}
}


void log_t::vmessage(const char *what, const char *who, const char *format, va_list args)
{
	if(verbosity >= 1) {
		write_line(what ? what : "", who, format, args);
	}
}


void log_t::doubled(const char *type, const char *name)
{
	// Names come from pak files; a missing one must not crash the report.
	if(type == nullptr) {
		type = "";
	}
	if(name == nullptr) {
		name = "";
	}
	if(verbosity >= 2) {
		std::string line = "Warning: object ";
		line += type;
		line += "::";
		line += name;
		line += " is overlaid!\n";
		write_text(line.c_str());
	}
	doubled_text += "Object ";
	doubled_text += type;
	doubled_text += "::";
	doubled_text += name;
	doubled_text += " is overlaid!<br>";
}


namespace {
thread_local int fatal_traps = 0;
}

trap_fatal_errors_t::trap_fatal_errors_t() { fatal_traps++; }
trap_fatal_errors_t::~trap_fatal_errors_t() { fatal_traps--; }
bool trap_fatal_errors_t::active() { return fatal_traps > 0; }


void log_t::fatal(const char *who, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vfatal(who, format, args);
}


void log_t::vfatal(const char *who, const char *format, va_list args)
{
	// The caller's message is formatted on its own first: a '%' in `who` or a
	// long format must never be read as a conversion of the frame.
	static char message_text[8192];
	static char fatal_text[8192 + 1024];
	vsnprintf(message_text, sizeof(message_text), format ? format : "", args);
	if(trap_fatal_errors_t::active()) {
		error(who ? who : "", "%s", message_text);
		throw trapped_fatal_error_t(message_text);
	}
	snprintf(fatal_text, sizeof(fatal_text),
		"FATAL ERROR: %s - %s\nAborting program execution ...\n\n"
		"For help with this error or to file a bug report please see the Kelvadore forum at\n%s\n",
		who ? who : "", message_text, help_url);

	if(log_stream == nullptr && console_copy == nullptr) {
		fputs(fatal_text, stderr);
	}
	else {
		write_text(fatal_text);
	}
	if(log_stream) {
		fflush(log_stream);
	}

	verbosity = 0;

	if(fatal_hook) {
		fatal_hook(fatal_text);
	}

	bool shown = false;
	if(fatal_display) {
		shown = fatal_display(fatal_text);
	}
	if(!shown) {
		dr_fatal_notify(fatal_text);
	}
	abort();
}

#ifndef TESTS_SQUIRREL_SQSCRIPT_ENV_H
#define TESTS_SQUIRREL_SQSCRIPT_ENV_H

// A VM set up as the script runner sets it up, whose printed output and
// error report lines are collected for comparison.

#include "squirrel/sqstdlib/sqstdaux.h"
#include "squirrel/sqstdlib/sqstdio.h"
#include "squirrel/sqstdlib/sqstdmath.h"
#include "squirrel/sqstdlib/sqstdstring.h"
#include "squirrel/sqstdlib/sqstdsystem.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

struct sq_script_env_t {
	static inline std::string out;
	static inline std::vector<std::string> err_lines;

	static void __attribute__((format(printf, 2, 3))) print_out(HSQUIRRELVM, const SQChar *fmt, ...)
	{
		va_list vl;
		va_start(vl, fmt);
		append(out, fmt, vl);
		va_end(vl);
	}
	static void __attribute__((format(printf, 2, 3))) print_err(HSQUIRRELVM, const SQChar *fmt, ...)
	{
		va_list vl;
		va_start(vl, fmt);
		std::string line;
		append(line, fmt, vl);
		va_end(vl);
		err_lines.push_back(line);
	}
	static void __attribute__((format(printf, 2, 0))) append(std::string &s, const SQChar *fmt, va_list vl)
	{
		va_list copy;
		va_copy(copy, vl);
		int n = vsnprintf(nullptr, 0, fmt, copy);
		va_end(copy);
		if(n > 0) {
			std::string buf(size_t(n) + 1, '\0');
			vsnprintf(buf.data(), buf.size(), fmt, vl);
			buf.resize(size_t(n));
			s += buf;
		}
	}

	sq_script_env_t()
	{
		out.clear();
		err_lines.clear();
		v = sq_open(1024);
		sq_setprintfunc(v, print_out, print_err);
		sqstd_seterrorhandlers(v);
		sq_pushroottable(v);
		sqstd_register_mathlib(v);
		sqstd_register_stringlib(v);
		sqstd_register_systemlib(v);
		sq_pop(v, 1);
	}
	~sq_script_env_t() { sq_close(v); }
	sq_script_env_t(const sq_script_env_t &) = delete;
	sq_script_env_t &operator=(const sq_script_env_t &) = delete;

	// Runs the closure on top with the root table as `this`; pops it.
	bool call_top()
	{
		sq_pushroottable(v);
		bool ok = SQ_SUCCEEDED(sq_call_restricted(v, 1, SQFalse, SQTrue, SQInteger(1) << 30));
		sq_pop(v, 1);
		return ok;
	}
	bool run_file(const std::string &path)
	{
		if(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQTrue))) {
			return false;
		}
		return call_top();
	}
	bool run_text(const std::string &text, const char *name = "test.nut")
	{
		if(SQ_FAILED(sq_compilebuffer(v, text.data(), SQInteger(text.size()), name, SQTrue))) {
			return false;
		}
		return call_top();
	}
	std::string last_error()
	{
		sq_getlasterror(v);
		const SQChar *s = "<not a string>";
		sq_getstring(v, -1, &s);
		std::string r(s);
		sq_pop(v, 1);
		return r;
	}

	HSQUIRRELVM v;
};

#endif

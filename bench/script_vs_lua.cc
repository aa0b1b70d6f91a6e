// The script engine against Lua 5.4 on the same small programs: recursive
// calls, loops, string-keyed and integer-keyed table access, arrays, string
// building, class method calls, closures, generators (coroutines in Lua),
// joining a million number texts chunk by chunk with a fold and appends,
// calls of a host function, a long text built piece by piece with pieces
// joined after it, and a counting loop at a script's top level. Each program
// defines run(n), or is a whole script run from its top, and returns a
// number that both engines must agree on. Our engine runs on the budget, as
// the game runs its scripts (a budget the program never spends, with the
// error on exhaustion); Lua runs plain. Two whole programs more, a top-level
// loop of 5·10^7 steps and long texts built and kept, run as processes of
// their own ("process/..."): tools/kelscript against the lua5.4 interpreter.
//
// After the benchmarks a table gives, per program, the time of our engine
// divided by Lua's: below 1 means we are faster. Run pinned to one core
// with repetitions for stable figures, e.g.
//     taskset -c 2 bench_script_vs_lua --benchmark_repetitions=5 The counter "ns/instr" of
// our runs is the time per executed instruction of our machine.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "squirrel/squirrel/sqvm.h"
#include "squirrel/sqstdlib/sqstdmath.h"
#include "squirrel/sqstdlib/sqstdstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct program_t {
	const char *name;
	SQInteger n;
	const char *ours;
	const char *lua;
	// The text is a whole script whose top level is the program, its
	// bounds written in; each run runs it from the start (n is not used).
	bool top_level = false;
};

const program_t programs[] = {
	{ "recursive_calls", 27,
	  "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }\n"
	  "function run(n) { return fib(n) }\n",
	  "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
	  "function run(n) return fib(n) end\n" },
	{ "loop_for", 10000000,
	  "function run(n) { local s = 0; for(local i = 0; i < n; i++) s += i; return s }\n",
	  "function run(n) local s = 0; for i = 0, n - 1 do s = s + i end return s end\n" },
	{ "loop_while", 10000000,
	  "function run(n) { local s = 0, i = 0; while(i < n) { s += i; i++ } return s }\n",
	  "function run(n) local s, i = 0, 0; while i < n do s = s + i; i = i + 1 end return s end\n" },
	{ "table_string_keys", 5000000,
	  "function run(n) { local t = { x = 0, y = 1 }; for(local i = 0; i < n; i++) t.x = t.x + t.y; return t.x }\n",
	  "function run(n) local t = { x = 0, y = 1 }; for i = 1, n do t.x = t.x + t.y end return t.x end\n" },
	{ "table_integer_keys", 1000000,
	  "function run(n) {\n"
	  "  local t = {}; for(local i = 0; i < n; i++) t[i * 7] <- i;\n"
	  "  local s = 0; for(local i = 0; i < n; i++) s += t[i * 7]; return s }\n",
	  "function run(n)\n"
	  "  local t = {}; for i = 0, n - 1 do t[i * 7] = i end\n"
	  "  local s = 0; for i = 0, n - 1 do s = s + t[i * 7] end return s end\n" },
	{ "array", 1000000,
	  "function run(n) {\n"
	  "  local a = []; for(local i = 0; i < n; i++) a.append(i);\n"
	  "  for(local k = 0; k < 4; k++) for(local i = 0; i < n; i++) a[i] = a[i] + 1;\n"
	  "  local s = 0; foreach(v in a) s += v; return s }\n",
	  "function run(n)\n"
	  "  local a = {}; for i = 1, n do a[#a + 1] = i - 1 end\n"
	  "  for k = 1, 4 do for i = 1, n do a[i] = a[i] + 1 end end\n"
	  "  local s = 0; for _, v in ipairs(a) do s = s + v end return s end\n" },
	{ "string_building", 300000,
	  "function run(n) {\n"
	  "  local total = 0; for(local i = 0; i < n; i++) { local s = \"key\" + i + \":\" + (i % 10); total += s.len() }\n"
	  "  local b = \"\"; for(local i = 0; i < 5000; i++) b += \"x\"; return total + b.len() }\n",
	  "function run(n)\n"
	  "  local total = 0; for i = 0, n - 1 do local s = \"key\" .. i .. \":\" .. (i % 10); total = total + #s end\n"
	  "  local b = \"\"; for i = 1, 5000 do b = b .. \"x\" end return total + #b end\n" },
	{ "class_method_calls", 3000000,
	  "class P { x = 0; function inc(d) { x += d } }\n"
	  "function run(n) { local p = P(); for(local i = 0; i < n; i++) p.inc(1); return p.x }\n",
	  "P = {}; P.__index = P\n"
	  "function P.new() return setmetatable({ x = 0 }, P) end\n"
	  "function P:inc(d) self.x = self.x + d end\n"
	  "function run(n) local p = P.new(); for i = 1, n do p:inc(1) end return p.x end\n" },
	{ "closures", 3000000,
	  "function counter() { local c = 0; return function(d) { c += d; return c } }\n"
	  "function run(n) { local f = counter(), r = 0; for(local i = 0; i < n; i++) r = f(1); return r }\n",
	  "function counter() local c = 0; return function(d) c = c + d; return c end end\n"
	  "function run(n) local f, r = counter(), 0; for i = 1, n do r = f(1) end return r end\n" },
	{ "generators", 1000000,
	  "function gen(n) { for(local i = 0; i < n; i++) yield i }\n"
	  "function run(n) { local s = 0; foreach(v in gen(n)) s += v; return s }\n",
	  "function gen(n) return coroutine.wrap(function() for i = 0, n - 1 do coroutine.yield(i) end end) end\n"
	  "function run(n) local s, g = 0, gen(n); for i = 1, n do s = s + g() end return s end\n" },
	{ "string_join", 1000000,
	  "function join(a, b) { return a + \",\" + b }\n"
	  "function run(n) {\n"
	  "  local parts = [], chunk = [];\n"
	  "  for(local i = 0; i < n; i++) {\n"
	  "    chunk.append(\"\" + i);\n"
	  "    if(chunk.len() == 100) { parts.append(chunk.reduce(join)); chunk = [] } }\n"
	  "  if(chunk.len() > 0) parts.append(chunk.reduce(join));\n"
	  "  local total = 0; foreach(p in parts) total += p.len(); return total + parts.len() - 1 }\n",
	  "function join(a, b) return a .. \",\" .. b end\n"
	  "function fold(t, f) local acc = t[1]; for j = 2, #t do acc = f(acc, t[j]) end return acc end\n"
	  "function run(n)\n"
	  "  local parts, chunk = {}, {}\n"
	  "  for i = 0, n - 1 do\n"
	  "    chunk[#chunk + 1] = tostring(i)\n"
	  "    if #chunk == 100 then parts[#parts + 1] = fold(chunk, join); chunk = {} end end\n"
	  "  if #chunk > 0 then parts[#parts + 1] = fold(chunk, join) end\n"
	  "  local total = 0; for _, p in ipairs(parts) do total = total + #p end return total + #parts - 1 end\n" },
	{ "host_calls", 3000000,
	  "function run(n) { local s = 0; for(local i = 0; i < n; i++) s = add(s, 1); return s }\n",
	  "function run(n) local s = 0; for i = 1, n do s = add(s, 1) end return s end\n" },
	// A long text built a piece at a time, then pieces kept in an array and
	// joined a hundred at a time.
	{ "strings", 10000,
	  "function run(n) {\n"
	  "  local s = \"\"; for(local i = 0; i < n; i++) s += \"item \" + i + \"; \";\n"
	  "  local parts = []; for(local i = 0; i < n; i++) parts.append(\"a piece of some forty-odd bytes, number \" + i);\n"
	  "  local total = s.len();\n"
	  "  for(local i = 0; i < n; i += 100) {\n"
	  "    local j = parts[i]; for(local k = i + 1; k < i + 100; k++) j += \", \" + parts[k]; total += j.len() }\n"
	  "  return total }\n",
	  "function run(n)\n"
	  "  local s = \"\"; for i = 0, n - 1 do s = s .. \"item \" .. i .. \"; \" end\n"
	  "  local parts = {}; for i = 0, n - 1 do parts[#parts + 1] = \"a piece of some forty-odd bytes, number \" .. i end\n"
	  "  local total = #s\n"
	  "  for i = 1, n, 100 do\n"
	  "    local j = parts[i]; for k = i + 1, i + 99 do j = j .. \", \" .. parts[k] end total = total + #j end\n"
	  "  return total end\n" },
	// The counting loop of a script's top level: its bound and operands are
	// literals, not a function's parameters.
	{ "loop_top_level", 0,
	  "local s = 0;\n"
	  "for(local i = 0; i < 10000000; i++) s += i % 7;\n"
	  "return s;\n",
	  "local s = 0\n"
	  "for i = 0, 9999999 do s = s + i % 7 end\n"
	  "return s\n",
	  true },
};

// Whole programs run as processes of their own, as a player's script or a
// reader's Lua file would: our `kelscript` against the `lua5.4` interpreter
// on the same program, each printing its result. The time is the child's
// user and system CPU time, start-up, compilation and teardown included.
struct process_program_t {
	const char *name;
	const char *ours;
	const char *lua;
};

const process_program_t process_programs[] = {
	{ "top_level_loop",
	  "local s = 0;\n"
	  "for(local i = 0; i < 50000000; i++) s += i % 7;\n"
	  "print(s);\n",
	  "local s = 0\n"
	  "for i = 0, 49999999 do s = s + i % 7 end\n"
	  "print(s)\n" },
	// A long text built by += a piece at a time, then many long texts made
	// and kept alive to the end.
	{ "long_strings",
	  "local s = \"\";\n"
	  "for(local i = 0; i < 5000; i++) s += \"item \" + i + \"; \";\n"
	  "local kept = [];\n"
	  "for(local i = 0; i < 300000; i++) kept.append(\"a kept text of some fifty-five bytes, number \" + i);\n"
	  "local total = s.len();\n"
	  "foreach(k in kept) total += k.len();\n"
	  "print(total);\n",
	  "local s = \"\"\n"
	  "for i = 0, 4999 do s = s .. \"item \" .. i .. \"; \" end\n"
	  "local kept = {}\n"
	  "for i = 0, 299999 do kept[#kept + 1] = \"a kept text of some fifty-five bytes, number \" .. i end\n"
	  "local total = #s\n"
	  "for _, k in ipairs(kept) do total = total + #k end\n"
	  "print(total)\n" },
	// The second half of it alone: many long texts made and kept.
	{ "kept_strings",
	  "local kept = [];\n"
	  "for(local i = 0; i < 300000; i++) kept.append(\"a kept text of some fifty-five bytes, number \" + i);\n"
	  "local total = 0;\n"
	  "foreach(k in kept) total += k.len();\n"
	  "print(total);\n",
	  "local kept = {}\n"
	  "for i = 0, 299999 do kept[#kept + 1] = \"a kept text of some fifty-five bytes, number \" .. i end\n"
	  "local total = 0\n"
	  "for _, k in ipairs(kept) do total = total + #k end\n"
	  "print(total)\n" },
};

// Writes text to a file of its own under the temporary folder; its path.
std::string write_temp(const char *text, const char *suffix)
{
	std::string path = std::string("/tmp/kel_bench_XXXXXX") + suffix;
	const int fd = mkstemps(path.data(), int(strlen(suffix)));
	if(fd < 0) {
		return std::string();
	}
	const size_t len = strlen(text);
	const bool good = write(fd, text, len) == ssize_t(len);
	close(fd);
	return good ? path : std::string();
}

// Runs program with one argument, its standard output into out; the child's
// CPU seconds, or a negative value when it could not run or failed.
double run_process(const char *program, const std::string &arg, std::string &out)
{
	int pipefd[2];
	if(pipe(pipefd) != 0) {
		return -1;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
	posix_spawn_file_actions_addclose(&actions, pipefd[0]);
	posix_spawn_file_actions_addclose(&actions, pipefd[1]);
	char *argv[] = { const_cast<char *>(program), const_cast<char *>(arg.c_str()), nullptr };
	pid_t pid = 0;
	const int err = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipefd[1]);
	out.clear();
	if(err == 0) {
		char buf[256];
		ssize_t got;
		while((got = read(pipefd[0], buf, sizeof(buf))) > 0) {
			out.append(buf, size_t(got));
		}
	}
	close(pipefd[0]);
	if(err != 0) {
		return -1;
	}
	int status = 0;
	struct rusage ru;
	if(wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return -1;
	}
	while(!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
		out.pop_back();
	}
	return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// The printed results of both engines must agree: the first one seen is the
// reference.
std::map<std::string, std::string> process_reference;

void BM_process(benchmark::State &state, const process_program_t *p, bool lua)
{
	const std::string path = write_temp(lua ? p->lua : p->ours, lua ? ".lua" : ".nut");
	if(path.empty()) {
		state.SkipWithError("cannot write the program");
		return;
	}
	const char *program = lua ? "lua5.4" : KEL_KELSCRIPT;
	std::string out;
	for(auto _ : state) {
		const double t = run_process(program, path, out);
		if(t < 0) {
			state.SkipWithError("the program did not run to its end");
			break;
		}
		state.SetIterationTime(t);
	}
	unlink(path.c_str());
	auto it = process_reference.find(p->name);
	if(it == process_reference.end()) {
		process_reference[p->name] = out;
	}
	else if(it->second != out) {
		state.SkipWithError("the engines disagree on the result");
	}
}

// --- our engine ------------------------------------------------------------------------------

SQInteger native_add(HSQUIRRELVM v)
{
	SQInteger a = 0, b = 0;
	sq_getinteger(v, 2, &a);
	sq_getinteger(v, 3, &b);
	sq_pushinteger(v, a + b);
	return 1;
}

void print_nothing(HSQUIRRELVM, const SQChar *, ...) {}

class ours_t {
public:
	ours_t(const char *text, bool top_level)
	{
		sq_resetobject(&script);
		v = sq_open(1024);
		sq_setprintfunc(v, print_nothing, print_nothing);
		sq_pushroottable(v);
		sqstd_register_mathlib(v);
		sqstd_register_stringlib(v);
		sq_pushstring(v, "add", -1);
		sq_newclosure(v, native_add, 0);
		sq_setparamscheck(v, 3, ".ii");
		sq_newslot(v, -3, SQFalse);
		sq_pop(v, 1);
		ok = SQ_SUCCEEDED(sq_compilebuffer(v, text, SQInteger(strlen(text)), "bench.nut", SQTrue));
		if(ok && top_level) {
			sq_getstackobj(v, -1, &script);
			sq_addref(v, &script);
			sq_pop(v, 1);
		}
		else if(ok) {
			sq_pushroottable(v);
			ok = SQ_SUCCEEDED(sq_call_restricted(v, 1, SQFalse, SQTrue, BUDGET));
			sq_pop(v, 1);
		}
	}
	~ours_t()
	{
		sq_release(v, &script);
		sq_close(v);
	}
	ours_t(const ours_t &) = delete;
	ours_t &operator=(const ours_t &) = delete;

	bool run(SQInteger n, SQInteger &result)
	{
		const SQInteger top = sq_gettop(v);
		if(sq_type(script) != OT_NULL) {
			sq_pushobject(v, script);
			sq_pushroottable(v);
			bool good = SQ_SUCCEEDED(sq_call_restricted(v, 1, SQTrue, SQTrue, BUDGET))
			            && SQ_SUCCEEDED(sq_getinteger(v, -1, &result));
			sq_settop(v, top);
			return good;
		}
		sq_pushroottable(v);
		sq_pushstring(v, "run", -1);
		bool good = SQ_SUCCEEDED(sq_get(v, -2));
		if(good) {
			sq_pushroottable(v);
			sq_pushinteger(v, n);
			good = SQ_SUCCEEDED(sq_call_restricted(v, 2, SQTrue, SQTrue, BUDGET))
			       && SQ_SUCCEEDED(sq_getinteger(v, -1, &result));
		}
		sq_settop(v, top);
		return good;
	}

	// Far more than any program spends: the budget is counted, never hit.
	static constexpr SQInteger BUDGET = SQInteger(1) << 40;

	HSQUIRRELVM v;
	HSQOBJECT script;  // the compiled top level of a top-level program
	bool ok;
};

// --- Lua -------------------------------------------------------------------------------------

int lua_add(lua_State *L)
{
	lua_Integer a = luaL_checkinteger(L, 1);
	lua_Integer b = luaL_checkinteger(L, 2);
	lua_pushinteger(L, a + b);
	return 1;
}

class lua_t {
public:
	lua_t(const char *text, bool top_level)
	{
		L = luaL_newstate();
		luaL_openlibs(L);
		lua_pushcfunction(L, lua_add);
		lua_setglobal(L, "add");
		if(top_level) {
			ok = luaL_loadstring(L, text) == LUA_OK;
			if(ok) {
				script = luaL_ref(L, LUA_REGISTRYINDEX);
			}
		}
		else {
			ok = luaL_dostring(L, text) == LUA_OK;
		}
	}
	~lua_t() { lua_close(L); }
	lua_t(const lua_t &) = delete;
	lua_t &operator=(const lua_t &) = delete;

	bool run(SQInteger n, SQInteger &result)
	{
		int nargs = 0;
		if(script != LUA_NOREF) {
			lua_rawgeti(L, LUA_REGISTRYINDEX, script);
		}
		else {
			lua_getglobal(L, "run");
			lua_pushinteger(L, lua_Integer(n));
			nargs = 1;
		}
		if(lua_pcall(L, nargs, 1, 0) != LUA_OK) {
			lua_pop(L, 1);
			return false;
		}
		int isnum = 0;
		result = SQInteger(lua_tointegerx(L, -1, &isnum));
		lua_pop(L, 1);
		return isnum != 0;
	}

	lua_State *L;
	int script = LUA_NOREF;  // the compiled chunk of a top-level program
	bool ok;
};

// Results of both engines must agree: our first result is the reference.
std::map<std::string, SQInteger> reference;

void check_result(benchmark::State &state, const program_t &p, SQInteger got)
{
	auto it = reference.find(p.name);
	if(it == reference.end()) {
		reference[p.name] = got;
	}
	else if(it->second != got) {
		state.SkipWithError("the engines disagree on the result");
	}
}

void BM_ours(benchmark::State &state, const program_t *p)
{
	ours_t e(p->ours, p->top_level);
	if(!e.ok) {
		state.SkipWithError("the program does not compile or run");
		return;
	}
	SQInteger before = e.v->ops_total;
	SQInteger result = 0;
	for(auto _ : state) {
		if(!e.run(p->n, result)) {
			state.SkipWithError("run failed");
			return;
		}
	}
	check_result(state, *p, result);
	state.counters["ns/instr"] = benchmark::Counter(double(e.v->ops_total - before),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_lua(benchmark::State &state, const program_t *p)
{
	lua_t e(p->lua, p->top_level);
	if(!e.ok) {
		state.SkipWithError("the program does not compile or run");
		return;
	}
	SQInteger result = 0;
	for(auto _ : state) {
		if(!e.run(p->n, result)) {
			state.SkipWithError("run failed");
			return;
		}
	}
	check_result(state, *p, result);
}

// Collects the time per iteration of each run and prints the ratio table
// when all have run.
class ratio_reporter_t : public benchmark::ConsoleReporter {
public:
	ratio_reporter_t() : ConsoleReporter(OO_None) {}

	void ReportRuns(const std::vector<Run> &runs) override
	{
		for(const Run &r : runs) {
			if(!r.error_occurred && r.run_type == Run::RT_Iteration) {
				// With --benchmark_repetitions the fastest repetition counts:
				// the least disturbed by the rest of the machine.
				const std::string name = r.run_name.function_name;
				auto it = times.find(name);
				const double t = r.GetAdjustedRealTime();
				if(it == times.end() || t < it->second) {
					times[name] = t;
				}
			}
		}
		ConsoleReporter::ReportRuns(runs);
	}

	void Finalize() override
	{
		ConsoleReporter::Finalize();
		printf("\n%-20s %12s %12s %8s\n", "program", "ours ms", "lua ms", "ratio");
		for(const program_t &p : programs) {
			row(p.name, "");
		}
		for(const process_program_t &p : process_programs) {
			row(p.name, "process/");
		}
	}

	void row(const std::string &name, const std::string &prefix)
	{
		auto o = times.find(prefix + "ours/" + name);
		auto l = times.find(prefix + "lua/" + name);
		if(o != times.end() && l != times.end()) {
			printf("%-20s %12.2f %12.2f %8.2f\n", (prefix + name).c_str(), o->second, l->second,
			       o->second / l->second);
		}
	}

	std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
	for(const program_t &p : programs) {
		benchmark::RegisterBenchmark((std::string("ours/") + p.name).c_str(), BM_ours, &p)
			->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), BM_lua, &p)
			->Unit(benchmark::kMillisecond);
	}
	for(const process_program_t &p : process_programs) {
		for(const bool lua : { false, true }) {
			benchmark::RegisterBenchmark((std::string(lua ? "process/lua/" : "process/ours/") + p.name).c_str(),
			                             BM_process, &p, lua)
				->Unit(benchmark::kMillisecond)
				->UseManualTime()
				->Iterations(1);
		}
	}
	benchmark::Initialize(&argc, argv);
	if(benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	ratio_reporter_t reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}

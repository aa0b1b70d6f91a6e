// Scripts written to hurt the host: endless loops wherever script code can
// run, runaway recursion, long delegate chains, huge allocations, nesting
// bombs for the compiler, comparators that change what they sort, calls
// with many arguments and patterns that backtrack without end. Each must end
// in a script error or a normal result within its budget; a crash fails the
// run, a hang shows as a test that never ends. After each, the VM must still
// run the next call.

#include "sqscript_env.h"

#include "squirrel/squirrel/sqmem.h"
#include "squirrel/squirrel/sqvm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// How the host calls the script's main function.
enum class host_call_t {
	CALL,              // sq_call on a budget the host topped up before
	RESTRICTED_ERROR,  // sq_call_restricted, error when the budget is spent
	RESTRICTED_QUEUED, // sq_call_restricted, suspends when the budget is spent
};

const char *call_name(host_call_t c)
{
	switch(c) {
		case host_call_t::CALL: return "call";
		case host_call_t::RESTRICTED_ERROR: return "restricted";
		default: return "queued";
	}
}

// The outcome of one call: "error: <text>", "suspended" or "result: <value>".
class HostileTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		account.limit = SQUnsignedInteger(64) << 20;
		fresh();
	}
	void TearDown() override { env.reset(); }

	// A new VM for the next case, so that no case sees what another left.
	void fresh()
	{
		env.reset();
		env = std::make_unique<sq_script_env_t>();
	}

	std::string run(const std::string &script, host_call_t how, SQInteger budget)
	{
		HSQUIRRELVM v = env->v;
		if(SQ_FAILED(sq_compilebuffer(v, script.data(), SQInteger(script.size()), "hostile.nut", SQTrue))) {
			return "error: " + env->last_error();
		}
		sq_pushroottable(v);
		SQRESULT r;
		switch(how) {
			case host_call_t::CALL:
				v->ops_remaining = budget;
				r = sq_call(v, 1, SQTrue, SQTrue);
				break;
			case host_call_t::RESTRICTED_ERROR:
				r = sq_call_restricted(v, 1, SQTrue, SQTrue, budget);
				break;
			default:
				r = sq_call_restricted(v, 1, SQTrue, SQFalse, budget);
				break;
		}
		return outcome(r);
	}

	// Resumes a suspended VM with another slice of budget.
	std::string resume(SQInteger budget) { return outcome(sq_resumevm(env->v, SQTrue, budget)); }

	std::string outcome(SQRESULT r)
	{
		HSQUIRRELVM v = env->v;
		if(SQ_FAILED(r)) {
			sq_settop(v, 0);
			return "error: " + env->last_error();
		}
		if(sq_getvmstate(v) == 2) {
			return "suspended";
		}
		std::string text = "<no text>";
		if(SQ_SUCCEEDED(sq_tostring(v, -1))) {
			const SQChar *s = nullptr;
			sq_getstring(v, -1, &s);
			text = s;
		}
		sq_settop(v, 0);
		return "result: " + text;
	}

	// The VM answers an ordinary call again.
	void expect_usable()
	{
		if(sq_getvmstate(env->v) == 2) {
			return;  // a suspended script holds the VM until the host resumes it
		}
		EXPECT_EQ(run("return 6 * 7", host_call_t::RESTRICTED_ERROR, 1000), "result: 42");
	}

	SQAllocAccount account;
	SQAllocScope scope{ &account };
	std::unique_ptr<sq_script_env_t> env;
};

bool starts_with(const std::string &s, const std::string &prefix)
{
	return s.compare(0, prefix.size(), prefix) == 0;
}

const char *const TOO_LONG = "error: script took too long";

// --- endless loops wherever code runs -----------------------------------------------------

struct endless_case_t {
	const char *name;
	const char *script;
	// A queued call suspends when the loop runs in the host's own run;
	// code the engine runs on its own (metamethods, callbacks, other
	// threads) cannot suspend and fails after the grace.
	bool queued_suspends;
	// How a run that does not suspend ends (its beginning).
	const char *ends = TOO_LONG;
	// The script leaves a hook behind that runs on in later calls.
	bool hook_stays = false;
};

const endless_case_t endless_cases[] = {
	{ "main function", "while(true) {}", true },
	{ "called function", "function f() { for(;;) {} } f()", true },
	{ "tail calls", "function f(n) { return f(n + 1) } return f(0)", true },
	{ "caught and retried", "while(true) { try { while(true) {} } catch(e) {} }", true },
	{ "generator in foreach", "function g() { for(;;) {} yield 1 } foreach(x in g()) {}", true },
	{ "generator resumed", "function g() { yield 1; for(;;) {} } local i = g(); resume i; resume i", true },
	{ "thread call", "newthread(function() { for(;;) {} }).call()", false },
	{ "thread wakeup", "local t = newthread(function() { suspend(1); for(;;) {} }); t.call(); t.wakeup()", false },
	{ "_get", "local t = {}.setdelegate({ _get = function(k) { for(;;) {} } }); return t.x", false },
	{ "_set", "local t = {}.setdelegate({ _set = function(k, v) { for(;;) {} } }); t.x = 1", false },
	{ "_add", "class A { function _add(o) { for(;;) {} } } return A() + A()", false },
	{ "_cmp", "class A { function _cmp(o) { for(;;) {} } } return A() < A()", false },
	{ "_tostring", "class A { function _tostring() { for(;;) {} } } return \"\" + A()", false },
	{ "_call", "local t = {}.setdelegate({ _call = function(...) { for(;;) {} } }); t()", false },
	{ "_nexti", "class A { function _nexti(k) { for(;;) {} } } foreach(x in A()) {}", false },
	{ "constructor", "class A { constructor() { for(;;) {} } } A()", true },
	{ "sort comparator", "[3, 1, 2].sort(function(a, b) { for(;;) {} })", false },
	{ "map callback", "[1].map(function(x) { for(;;) {} })", false },
	{ "delegate method", "local d = { f = function() { for(;;) {} } }; local t = {}.setdelegate(d); t.f()", true },
	{ "compiled string", "compilestring(\"while(true) {}\")()", true },
	// The handler is cut off; the error it was called for ends the run.
	{ "error handler", "seterrorhandler(function(e) { for(;;) {} }); throw \"x\"", false, "error: x" },
	// The hook is cut off and its error dropped; the script runs to its end.
	{ "debug hook", "enabledebuginfo(true); setdebughook(function(t, s, l, f) { for(;;) {} }); local a = 1", false,
	  "result: ", true },
};

TEST_F(HostileTest, EndlessLoopsEndInAnErrorOrASuspension)
{
	for(const endless_case_t &c : endless_cases) {
		for(host_call_t how : { host_call_t::CALL, host_call_t::RESTRICTED_ERROR, host_call_t::RESTRICTED_QUEUED }) {
			SCOPED_TRACE(std::string(c.name) + " / " + call_name(how));
			fresh();
			std::string got = run(c.script, how, 10000);
			if(how == host_call_t::RESTRICTED_QUEUED && c.queued_suspends) {
				EXPECT_EQ(got, "suspended");
				// The next slice suspends again: the loop stays inside its budget.
				EXPECT_EQ(resume(10000), "suspended");
				HSQUIRRELVM v = env->v;
				sq_pushstring(v, "given up", -1);
				sq_throwobject(v);
				// The host gives up on it: the error it throws in ends the run,
				// unless the script catches that too and then runs out of budget.
				got = outcome(sq_wakeupvm(v, SQFalse, SQFalse, SQFalse, SQTrue));
				EXPECT_TRUE(got == "error: given up" || starts_with(got, TOO_LONG)) << got;
			}
			else {
				EXPECT_TRUE(starts_with(got, c.ends)) << got;
			}
			if(!c.hook_stays) {
				expect_usable();
			}
		}
	}
}

// --- depth: recursion, delegate chains, deep structures --------------------------------------

struct outcome_case_t {
	const char *name;
	const char *script;
	const char *expect;  // the outcome, or its beginning when it ends in "..."
};

void expect_outcome(const std::string &got, const char *expect)
{
	std::string e(expect);
	if(e.size() > 3 && e.compare(e.size() - 3, 3, "...") == 0) {
		EXPECT_TRUE(starts_with(got, e.substr(0, e.size() - 3))) << got;
	}
	else {
		EXPECT_EQ(got, e);
	}
}

const outcome_case_t depth_cases[] = {
	{ "runaway recursion", "function f(n) { return 1 + f(n + 1) } return f(0)", "error: stack overflow" },
	{ "recursion caught at every level",
	  "function f(n) { try { return 1 + f(n + 1) } catch(e) { return 0 } } return f(0) > 0", "result: true" },
	{ "_get recursing into itself",
	  "local t = {}; t.setdelegate({ _get = function(k) { return t[k] } }); return t.x", "error: Native stack overflow" },
	{ "_tostring recursing into itself",
	  "class A { function _tostring() { return \"\" + this } } return \"\" + A()", "error: Native stack overflow" },
	{ "native calling back without end",
	  "function f() { return [1].map(@(x) f()) } return f()", "error: Native stack overflow" },
	{ "delegate chain as long as allowed",
	  "local d = { x = 5 }; for(local i = 1; i < 1000; i++) d = {}.setdelegate(d); return {}.setdelegate(d).x",
	  "result: 5" },
	// Each new head walks the chain below it: refused before that costs
	// more than the lookups it would allow.
	{ "delegate chain grown at its head",
	  "local d = {}; for(local i = 0; i < 100000; i++) d = {}.setdelegate(d)", "error: delegate chain too long" },
	{ "delegate chain grown at its tail, reading",
	  "local h = {}, t = h; for(local i = 0; i < 100000; i++) { local n = {}; t.setdelegate(n); t = n }"
	  "return h.nothing",
	  "error: delegate chain too long" },
	{ "delegate chain grown at its tail, writing",
	  "local h = {}, t = h; for(local i = 0; i < 100000; i++) { local n = {}; t.setdelegate(n); t = n }"
	  "h.nothing = 1",
	  "error: delegate chain too long" },
	{ "long linked list dropped",
	  "local h = null; for(local i = 0; i < 1000000; i++) h = { next = h }; h = null; return 1", "result: 1" },
	{ "deeply nested arrays collected",
	  "local a = []; for(local i = 0; i < 300000; i++) a = [a]; a[0] = a; a = null; return collectgarbage() > 0",
	  "result: true" },
	{ "deep nesting printed",
	  "local a = []; for(local i = 0; i < 100000; i++) a = [a]; return a.tostring().len() > 0", "result: true" },
	{ "deep nesting cloned",
	  "local t = {}; for(local i = 0; i < 100000; i++) t = { t = t }; return typeof clone t", "result: table" },
};

TEST_F(HostileTest, DeepStructuresEndInAnErrorOrAResult)
{
	for(const outcome_case_t &c : depth_cases) {
		SCOPED_TRACE(c.name);
		fresh();
		expect_outcome(run(c.script, host_call_t::RESTRICTED_ERROR, 20000000), c.expect);
		expect_usable();
	}
}

// --- size: allocations beyond what a script may hold ----------------------------------------

const outcome_case_t size_cases[] = {
	{ "array of 2^40", "return array(1 << 40)", "error: out of memory" },
	{ "array of 2^62 with a fill value", "return array(1 << 62, 0)", "error: out of memory" },
	{ "negative array size", "return array(-1)", "error: ..." },
	{ "resize to 2^40", "local a = []; a.resize(1 << 40); return a.len()", "error: out of memory" },
	{ "string doubling", "local s = \"x\"; while(true) s += s", "error: ..." },
	{ "array doubling", "local a = [1]; while(true) a.extend(a)", "error: out of memory" },
	{ "format width and precision", "return format(\"%999999999d\", 1)", "error: ..." },
	{ "split into many pieces", "return split(\"x\" + array(100000, \",\").reduce(@(a, b) a + b), \",\").len()",
	  "result: 100000" },
};

TEST_F(HostileTest, HugeAllocationsAreRefusedWithinTheLimit)
{
	for(const outcome_case_t &c : size_cases) {
		SCOPED_TRACE(c.name);
		fresh();
		expect_outcome(run(c.script, host_call_t::RESTRICTED_ERROR, 5000000), c.expect);
		EXPECT_LE(account.peak, account.limit);
		expect_usable();
	}
}

// Containers grown one element an instruction are held back by the budget.
TEST_F(HostileTest, GrowthOneElementAtATimeStopsAtTheBudget)
{
	const outcome_case_t growth_cases[] = {
		{ "table", "local t = {}; for(local i = 0; ; i++) t[i] <- i", "error: script took too long..." },
		{ "array", "local a = []; for(;;) a.append(a.len())", "error: script took too long..." },
		{ "string", "local s = \"\"; for(;;) s += \"x\"", "error: script took too long..." },
	};
	for(const outcome_case_t &c : growth_cases) {
		SCOPED_TRACE(c.name);
		fresh();
		expect_outcome(run(c.script, host_call_t::RESTRICTED_ERROR, 100000), c.expect);
		expect_usable();
	}
}

// --- the compiler -----------------------------------------------------------------------------

std::string repeat(const std::string &s, int n)
{
	std::string r;
	for(int i = 0; i < n; i++) {
		r += s;
	}
	return r;
}

TEST_F(HostileTest, NestingBombsAreCompileErrors)
{
	const int N = 200000;
	const struct {
		const char *name;
		std::string script;
	} bombs[] = {
		{ "parentheses", "return " + repeat("(", N) + "1" + repeat(")", N) },
		{ "array literals", "return " + repeat("[", N) + repeat("]", N) },
		{ "table literals", "return " + repeat("{a=", N) + "1" + repeat("}", N) },
		{ "blocks", repeat("{", N) + repeat("}", N) },
		{ "if statements", repeat("if(1) ", N) + "return 1" },
		{ "unary minus", "return " + repeat("-", N) + "1" },
		{ "not", "return " + repeat("!", N) + "1" },
		{ "functions", repeat("function f() {", N) + repeat("}", N) },
		{ "lambdas", "return " + repeat("@() ", N) + "1" },
		{ "ternaries", "return " + repeat("1 ? ", N) + "1" + repeat(" : 0", N) },
		{ "classes", repeat("class A { function f() { ", N) + repeat("} }", N) },
		{ "unclosed", repeat("(", N) },
	};
	for(const auto &b : bombs) {
		SCOPED_TRACE(b.name);
		fresh();
		std::string got = run(b.script, host_call_t::RESTRICTED_ERROR, 100000);
		EXPECT_TRUE(starts_with(got, "error: ")) << got;
		expect_usable();
	}
}

TEST_F(HostileTest, NestingBombThroughCompilestringIsAScriptError)
{
	const char *script =
		"local s = \"(\"; for(local i = 0; i < 18; i++) s += s;"
		"try { compilestring(\"return \" + s + \"1\"); return \"compiled\" } catch(e) { return \"refused\" }";
	EXPECT_EQ(run(script, host_call_t::RESTRICTED_ERROR, 100000), "result: refused");
	expect_usable();
}

// --- calls that stress the machine ------------------------------------------------------------

const outcome_case_t call_cases[] = {
	{ "comparator clearing the array",
	  "local a = array(100, 1); a.sort(function(x, y) { a.clear(); return 0 }); return a.len()",
	  "error: array modified during sort" },
	{ "comparator growing the array",
	  "local a = array(100, 1); a.sort(function(x, y) { a.append(0); return 0 }); return a.len()",
	  "error: array modified during sort" },
	{ "comparator shrinking the array",
	  "local a = array(100, 1); a.sort(function(x, y) { a.pop(); return 0 }); return a.len()",
	  "error: array modified during sort" },
	{ "comparator returning no number", "local a = [2, 1]; a.sort(@(x, y) \"x\"); return a.len()", "error: ..." },
	{ "_call with 20 arguments",
	  "local t = {}.setdelegate({ _call = function(self, ...) { return vargv.len() } });"
	  "return t(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)",
	  "result: 20" },
	{ "native _call with 20 arguments",
	  "local t = {}.setdelegate({ _call = print });"
	  "return t(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)",
	  "error: wrong number of parameters: 22 provided (instead 2) in call to print" },
	{ "_call with 200 arguments",
	  "::many <- {}.setdelegate({ _call = function(self, ...) { return vargv.len() } });"
	  "return compilestring(\"return many(\" + array(200, \"1\").reduce(@(a, b) a + \",\" + b) + \")\")()",
	  "result: 200" },
	{ "acall with 200 arguments",
	  "local a = [null]; a.extend(array(200, 0)); return (@(...) vargv.len()).acall(a)",
	  "result: 200" },
	{ "thread of a native function", "return typeof newthread(print).call(\"\")", "result: null" },
	{ "compile without a root table", "setroottable(null); return compilestring(\"return 1\")()", "error: ..." },
};

TEST_F(HostileTest, StressingCallsEndInAnErrorOrAResult)
{
	for(const outcome_case_t &c : call_cases) {
		SCOPED_TRACE(c.name);
		fresh();
		expect_outcome(run(c.script, host_call_t::RESTRICTED_ERROR, 1000000), c.expect);
	}
}

// --- regular expressions ----------------------------------------------------------------------

const outcome_case_t regex_cases[] = {
	{ "nested stars", "return regexp(\"((a*)*)*b\").search(%s)", "error: regexp too complex..." },
	{ "nested stars, whole match", "return regexp(\"((a*)*)*b\").match(%s)", "error: regexp too complex..." },
	{ "capture with nested stars", "return regexp(\"(a*)*(a*)*(a*)*b\").capture(%s)", "error: regexp too complex..." },
	{ "deep nesting", "return regexp(%p)", "error: ..." },
};

TEST_F(HostileTest, CatastrophicPatternsStopAtTheStepLimit)
{
	const std::string subject = "array(30, \"a\").reduce(@(x, y) x + y) + \"c\"";
	const std::string deep = "\"" + repeat("(", 5000) + "a" + repeat(")", 5000) + "\"";
	for(const outcome_case_t &c : regex_cases) {
		SCOPED_TRACE(c.name);
		fresh();
		std::string script = c.script;
		size_t at = script.find("%s");
		if(at != std::string::npos) {
			script.replace(at, 2, subject);
		}
		at = script.find("%p");
		if(at != std::string::npos) {
			script.replace(at, 2, deep);
		}
		expect_outcome(run(script, host_call_t::RESTRICTED_ERROR, 100000), c.expect);
		expect_usable();
	}
}

} // namespace

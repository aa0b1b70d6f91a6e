/*
 * Compiles short scripts, runs them on the VM and compares the value their main function returns.
 * Everything passes through run(), which compiles without raising, wraps the prototype in a
 * closure and calls it; a failure comes back as a string that begins with "error: ". Many scripts
 * are chosen for code that the compiler merges into combined instructions, where a wrong merge
 * would change the result. The last test counts executed instructions instead of looking at a
 * value.
 */
#include "squirrel/sqasm.h"

#include "squirrel/squirrel/sqcompiler.h"
#include "support/sqdisasm.h"

#include <string>

namespace {

// Compiled scripts run on the VM: the main function is called with the root
// table as `this`, and its return value is looked at.
class SqCompilerRunTest : public SqExecTest {
protected:
	// The base has to run first because it provides the VM. The budget of ten million instructions
	// is renewed for each test and is far above what these scripts use, the 10000 tail calls
	// included.
	void SetUp() override
	{
		SqExecTest::SetUp();
		vm->ops_remaining = 10000000;
	}

	// Compiles and runs src; the result of its main function, or the
	// compile or run-time error text after "error: ".
	SQObjectPtr run(const std::string &src, bool lineinfo = false)
	{
		SQObjectPtr proto, res;
		// Raising is off: the failure is read from the VM's last error, not from a handler.
		if(!CompileBuffer(vm, src.data(), SQInteger(src.size()), "run.nut", proto, false, lineinfo)) {
			// The error travels as an ordinary script string, so a script that returned such a
			// text itself would look the same.
			return str("error: " + last_error());
		}
		if(!call(closure_of(proto), res)) {
			return str("error: " + last_error());
		}
		return res;
	}
	std::string run_text(const std::string &src) { return text(run(src)); }
	// For a result of another type it records a failure with the text of that result, which
	// includes any error message. It then returns -999999, a value no case expects, so the
	// caller's comparison fails too.
	SQInteger run_int(const std::string &src)
	{
		SQObjectPtr r = run(src);
		EXPECT_EQ(sq_type(r), OT_INTEGER) << src << " gave " << text(r);
		return sq_type(r) == OT_INTEGER ? _integer(r) : -999999;
	}
};

TEST_F(SqCompilerRunTest, Programs)
{
	// Results are picked so that a wrong order or a lost step changes them. In "captured through
	// two levels" the first f() makes a 6, the second returns 7, and 7 * 100 + 7 is 707. In
	// "foreach with index" 6 is skipped and 9 ends the loop, so 5 + 7 + 8 = 20. An enum member
	// without a value takes the next automatic number, counted apart from explicit ones: X is 0, Z
	// is 1, and 0 + 10 + 1 + 5 = 16.
	const struct {
		const char *what;
		// A local function cannot see its own name, so in that case the inner f() finds the
		// earlier f in the root table and gives 1 + 1 = 2. In "a captured loop local" each pass
		// has its own j, which gives 0 * 100 + 2 * 10 + 4 = 24; one shared j would give 444.
		const char *src;
		// The remainder takes the sign of the left side. For i from -9 to 4, i % 4 adds up to -13
		// below zero and 6 above, which is -7, and a divisor of -4 gives the same. The smallest
		// integer is -(2 to the 63rd), and 2 to the 63rd leaves 1 when divided by 7, hence -1.
		SQInteger result;
	} cases[] = {
		{ "recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }\nreturn fib(15)", 610 },
		{ "tail recursion", "function down(n, acc) { if (n == 0) return acc; return down(n - 1, acc + n) }\n"
		                    "return down(10000, 0)", 50005000 },
		{ "local function cannot see itself", "function f() { return 1 }\n"
		                                      "local function f() { return f() + 1 }\nreturn f()", 2 },
		{ "closures share a captured local",
		  "local a = 1\nlocal inc = function() { a += 10; return a }\nlocal get = @() a\ninc(); inc()\n"
		  "return get()", 21 },
		{ "captured through two levels",
		  "local a = 5\nlocal mk = function() { return function() { return ++a } }\nlocal f = mk()\nf()\n"
		  "return f() * 100 + a", 707 },
		{ "a captured loop local gets its own value per pass",
		  "local fs = {}\nfor (local i = 0; i < 3; i++) { local j = i * 2; fs[i] <- @() j }\n"
		  "return fs[0]() * 100 + fs[1]() * 10 + fs[2]()", 24 },
		{ "generator in foreach",
		  "function gen(n) { for (local i = 0; i < n; i++) yield i * i }\nlocal s = 0\n"
		  "foreach (v in gen(5)) s += v\nreturn s", 30 },
		{ "foreach with index, continue and break",
		  "local s = 0\nforeach (i, v in [5, 6, 7, 8, 9]) { if (i == 1) continue; if (v == 9) break; s += v }\n"
		  "return s", 20 },
		{ "class with base",
		  "class A { x = 1; function f() { return x + 1 } }\n"
		  "class B extends A { function f() { return base.f() * 10 } }\nreturn B().f()", 20 },
		{ "constructor and static",
		  "class P { v = 0; static k = 3; constructor(a) { v = a * k } }\nreturn P(7).v", 21 },
		{ "enums and constants", "enum E { X, Y = 10, Z }\nconst K = 5\nreturn E.X + E.Y + E.Z + K", 16 },
		{ "while and do", "local i = 0, n = 0\nwhile (i < 5) i++\ndo { n += i } while (--i > 0)\nreturn n", 15 },
		{ "for with continue runs the step",
		  "local s = 0\nfor (local i = 0; i < 6; i++) { if (i % 2) continue; s += i }\nreturn s", 6 },
		{ "try and catch", "local r = 0\ntry { throw 5 } catch (e) { r = e * 2 }\nreturn r", 10 },
		{ "break out of try", "local n = 0\nwhile (true) { try { n++; if (n == 3) break } catch (e) {} }\n"
		                      "try { throw 1 } catch (e) { n += 10 }\nreturn n", 13 },
		{ "table literal and new slots", "local t = { a = 1, \"b\": 2, [3] = 4 }\nt.c <- 5\n"
		                                 "return t.a + t.b + t[3] + t.c", 12 },
		{ "compound assignment on members", "local t = { x = 10 }\nt.x += 5; t.x *= 2; t.x--\nreturn t.x", 29 },
		{ "ternaries group to the right", "local a = false, c = true\nreturn a ? 1 : c ? 2 : 3", 2 },
		{ "logical operators", "local a = 0, b = 7\nreturn (a || b) + (b && 3) * 10", 37 },
		{ "default parameters", "function f(a, b = 2, c = 3) { return a + b * 10 + c * 100 }\n"
		                        "return f(1) + f(1, 5) * 1000", 321 + 351000 },
		{ "variable parameters", "function f(...) { local s = 0; foreach (v in vargv) s += v; return s }\n"
		                         "return f(1, 2, 3)", 6 },
		{ "globals through the root table", "::g <- 4\nfunction h() { return ::g * 2 }\nreturn h()", 8 },
		// the combiner must not lose a local's value
		{ "move from a named local", "local b = 1, a = b\nreturn a * 10 + b", 11 },
		{ "argument assigned in the call", "function f(x, y) { return x * 10 + y }\nlocal a = 0\n"
		                                   "return f(a = 4, a)", 44 },
		{ "jump on a comma condition", "local a = 1, b = 2, c = 0\nif (a < b, c) return 1\nreturn 2", 2 },
		{ "for step with a logical operator",
		  "local n = 0, x = 0, a = 5, b = 0\nfor (; n < 3; x = a || b) n++\nreturn x", 5 },
		// Remainders by a constant added up take one combined code: its
		// remainder is the plain one for every sign, -1 and 0 included.
		{ "remainders added up", "local s = 0\nfor(local i = -9; i < 5; i++) s += i % 4\nreturn s", -7 },
		{ "remainders by a negative constant", "local s = 0\nfor(local i = -9; i < 5; i++) s += i % -4\nreturn s", -7 },
		{ "remainders by -1", "local s = 5\nfor(local i = -3; i < 3; i++) s += i % -1\nreturn s", 5 },
		{ "remainders of the smallest integer", "local s = 0, m = -9223372036854775807 - 1\ns += m % 7\nreturn s", -1 },
		{ "remainder by zero raises",
		  "local s = 0\ntry { for(local i = 0; i < 3; i++) s += i % 0 } catch(e) { return e == \"modulo by zero\" ? 77 : 0 }\n"
		  "return s", 77 },
	};
	// In "argument assigned in the call" the assignment runs before the second argument is read,
	// so both are 4 and the result is 4 * 10 + 4 = 44. In "jump on a comma condition" the value of
	// c decides, not the comparison before it.
	for(const auto &c : cases) {
		EXPECT_EQ(run_int(c.src), c.result) << c.what;
	}
}

TEST_F(SqCompilerRunTest, SwitchFallsThrough)
{
	const char *const src =
		"function f(x) {\n"
		"  local r = \"\"\n"
		"  switch (x) {\n"
		"    case 1: r += \"a\"\n"
		"    case 2: r += \"b\"\n"
		"    case 3: r += \"c\"; break\n"
		"    case 4: r += \"d\"\n"
		"    default: r += \"e\"\n"
		"  }\n"
		"  return r\n"
		"}\n"
		"return f(1) + \",\" + f(2) + \",\" + f(4) + \",\" + f(9)";
	// Without break a case runs on into the next body: 1 enters at "a" and stops at the break
	// after "c", while 4 goes on into default. 9 matches nothing and gets default only.
	EXPECT_EQ(run_text(src), "abc,bc,de,e");
	// The default body after a case that captured a local.
	EXPECT_EQ(run_text("function f(x) {\n switch (x) { case 1: local a = 1; ::g <- @() a\n default: return \"d\" }\n"
	                   " return \"after\"\n}\nreturn f(2) + f(1)"),
	          "dd");
	// The same shape with a bare return: a wrong jump into the end of the case body, or past the
	// default, would give "after" instead of null.
	EXPECT_EQ(run_text("function f(x) {\n switch (x) { case 1: local a = 1; ::g <- @() a\n default: return }\n"
	                   " return \"after\"\n}\nreturn f(2) == null ? \"null\" : \"wrong\""),
	          "null");
}

TEST_F(SqCompilerRunTest, ErrorsAtRunTime)
{
	// A thrown string arrives as the error text itself.
	EXPECT_EQ(run_text("throw \"boom\""), "error: boom");
	// Fails in the compiler, before anything runs, and comes back in the same form.
	EXPECT_EQ(run_text("x = )"), "error: expression expected");
}

TEST_F(SqCompilerRunTest, TheBudgetCountsCombinedInstructions)
{
	// local a, b, c -> one LOAD_NULLS; return 1 -> LOAD_INT and RETURN.
	SQObjectPtr proto, res;
	std::string src = "local a, b, c\nlocal d = 1\nreturn d";
	ASSERT_TRUE(CompileBuffer(vm, src.data(), SQInteger(src.size()), "b.nut", proto, false, false));
	EXPECT_EQ(sq_disasm(_funcproto(proto)), (std::vector<std::string>{ "LOAD_NULLS 2 3", "LOAD_INT 5 1",
	                                                                  "RETURN 1 5", "RETURN 255 0" }));
	// ops_total keeps counting over all calls, so only the difference around a call says what it
	// cost.
	SQInteger total = vm->ops_total;
	ASSERT_TRUE(call(closure_of(proto), res));
	// LOAD_NULLS, LOAD_INT and the first RETURN. Three locals set to null count once, and the
	// final RETURN is not reached.
	EXPECT_EQ(vm->ops_total - total, 3);
	// With line instructions each statement line costs one more.
	ASSERT_TRUE(CompileBuffer(vm, src.data(), SQInteger(src.size()), "b.nut", proto, false, true));
	total = vm->ops_total;
	ASSERT_TRUE(call(closure_of(proto), res));
	// The three instructions from before plus one LINE for each of the three source lines.
	EXPECT_EQ(vm->ops_total - total, 6);
}

} // namespace

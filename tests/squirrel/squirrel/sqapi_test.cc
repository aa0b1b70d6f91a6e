/*
 * Exercises the embedding interface on a live VM, from stack values and containers to calls,
 * budgets and suspension. The fixture opens a VM per test and closes it afterwards, and its
 * helpers register natives in the root table, compile sources and read back the last error. Tests
 * push operands, make a call, then compare the status, the error text and the stack height, since
 * what a call leaves on the stack is part of its contract. Script cases compile a closure, push
 * the root table as `this`, call, and clear the stack. File-level counters carry readings out of
 * native callbacks.
 */
#include "squirrel/squirrel/sqapi.h"
#include "squirrel/squirrel/sqclass.h"
#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqstate.h"
#include "squirrel/squirrel/sqvm.h"
#include "squirrel/squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A VM opened through the embedding interface, as a host opens it.
class SqApiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		v = sq_open(64);
		v->ops_remaining = SQInteger(1) << 40;  // plain calls run unbudgeted here
	}
	void TearDown() override { sq_close(v); }

	std::string last_error()
	{
		sq_getlasterror(v);
		const SQChar *s = nullptr;
		std::string r = SQ_SUCCEEDED(sq_getstring(v, -1, &s)) ? std::string(s) : std::string("<none>");
		sq_poptop(v);
		return r;
	}
	// Leaves the value on the stack, so callers pop it themselves. If the read fails, -12345 comes
	// back, which cannot be mistaken for a likely result such as 0.
	SQInteger top_int()
	{
		SQInteger i = -12345;
		EXPECT_EQ(sq_getinteger(v, -1, &i), 0);
		return i;
	}
	// Sets root.name to a native function with the given checks.
	void register_native(const char *name, SQFUNCTION f, SQInteger nparams = 0, const char *mask = nullptr)
	{
		sq_pushroottable(v);
		sq_pushstring(v, name, -1);
		sq_newclosure(v, f, 0);
		ASSERT_EQ(sq_setparamscheck(v, nparams, mask), 0);
		sq_setnativeclosurename(v, -1, name);
		// The stack holds root table, name and closure here, hence -3 for the table. The new slot
		// takes the upper two away and the last pop removes the table.
		ASSERT_EQ(sq_newslot(v, -3, SQFalse), 0);
		sq_poptop(v);
	}
	// Compiles the source and leaves the closure on the stack.
	void compile(const std::string &src)
	{
		// A failed ASSERT returns from this helper alone; the calling test goes on, without a
		// closure on the stack.
		ASSERT_EQ(sq_compilebuffer(v, src.data(), SQInteger(src.size()), "test.nut", SQFalse), 0) << last_error();
	}

	HSQUIRRELVM v = nullptr;
};

// --- native closures and their checks -----------------------------------------------

SQInteger return_this_type(HSQUIRRELVM v)
{
	// Slot 1 holds `this`, so index 2 is the first argument a script passes.
	sq_pushinteger(v, SQInteger(sq_gettype(v, 2)));
	return 1;
}

TEST_F(SqApiTest, ParamsCheckCountsTheMaskAndKeepsTheOldMaskWhenInvalid)
{
	sq_newclosure(v, return_this_type, 0);
	// With this constant the count is taken from the mask itself: "y.." describes three
	// parameters, so nparams reads 3 below.
	ASSERT_EQ(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, "y.."), 0);
	SQInteger nparams = 0, nfree = -1;
	ASSERT_EQ(sq_getclosureinfo(v, -1, &nparams, &nfree), 0);
	EXPECT_EQ(nparams, 3);
	EXPECT_EQ(nfree, 0);

	// A refused mask still changes the count: afterwards it is 2, while the three entries of the
	// earlier mask stay in place.
	EXPECT_EQ(sq_setparamscheck(v, 2, "n|"), -1);
	EXPECT_EQ(last_error(), "invalid typemask");
	SQNativeClosure *nc = _nativeclosure(v->Top());
	EXPECT_EQ(nc->_nparamscheck, 2);
	EXPECT_EQ(nc->_typecheck.size(), 3u);
	sq_poptop(v);

	sq_pushinteger(v, 1);
	EXPECT_EQ(sq_setparamscheck(v, 1, "i"), -1);
	EXPECT_EQ(last_error(), "native closure expected");
}

TEST_F(SqApiTest, RegisteredChecksApplyWhenScriptsCall)
{
	// The count of 2 includes `this`, which is why f(1, 2) is reported as 3 provided. In the mask,
	// "." accepts whatever `this` is and "s|i" allows a string or an integer. The type error
	// numbers parameters without `this`, so the argument is parameter 1.
	register_native("f", return_this_type, 2, ".s|i");
	struct call_case_t {
		const char *src;
		SQInteger result;  // -1: the call fails
		const char *error;
	};
	const call_case_t cases[] = {
		{ "return f(\"x\")", SQInteger(OT_STRING), nullptr },
		{ "return f(3)", SQInteger(OT_INTEGER), nullptr },
		{ "return f(3.5)", -1, "parameter 1 has an invalid type 'float' ; expected: 'integer|string'" },
		{ "return f(1, 2)", -1, "wrong number of parameters: 3 provided (instead 2) in call to f" },
	};
	for(const call_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		compile(c.src);
		sq_pushroottable(v);
		// The parameter count of 1 is `this` alone, the root table just pushed; the closure lies
		// directly below it.
		SQRESULT r = sq_call(v, 1, SQTrue, SQFalse);
		if(c.result >= 0) {
			ASSERT_EQ(r, 0) << last_error();
			EXPECT_EQ(top_int(), c.result);
		}
		else {
			ASSERT_EQ(r, -1);
			EXPECT_EQ(last_error(), c.error);
		}
		// A call leaves its closure on the stack, below the result if there is one, so the next
		// case needs a clean start.
		sq_settop(v, 0);
	}
}

TEST_F(SqApiTest, ANewMaskReplacesTheOldOnesUncheckedLead)
{
	// The first mask leaves both parameters unchecked; the second checks
	// the first parameter too, and calls (also of a copy) must see that.
	register_native("f", return_this_type, 3, "...");
	sq_pushroottable(v);
	sq_pushstring(v, "f", -1);
	ASSERT_EQ(sq_get(v, -2), 0);
	// sq_get put the function stored in the root table on top, so the new mask applies to the
	// object that scripts will call, not to a separate one.
	ASSERT_EQ(sq_setparamscheck(v, 3, ".ii"), 0);
	sq_settop(v, 0);
	const char *const srcs[] = { "return f(\"x\", 1)", "local g = f.bindenv({}); return g(\"x\", 1)" };
	for(const char *src : srcs) {
		SCOPED_TRACE(src);
		compile(src);
		sq_pushroottable(v);
		ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), -1);
		EXPECT_EQ(last_error(), "parameter 1 has an invalid type 'string' ; expected: 'integer'");
		sq_settop(v, 0);
	}
}

// A release hook receives a pointer and a size but no VM, so the count has to live outside the VM.
// The test sets it to zero before a case.
int freed_results = 0;

SQInteger count_freed_result(SQUserPointer, SQInteger)
{
	freed_results++;
	return 0;
}

// A fresh user data value whose release is counted.
SQInteger make_counted(HSQUIRRELVM v)
{
	sq_newuserdata(v, 8);
	sq_setreleasehook(v, -1, count_freed_result);
	return 1;
}

SQInteger freed_so_far(HSQUIRRELVM v)
{
	sq_pushinteger(v, freed_results);
	return 1;
}

// Returns with its frame emptied: the result is the value just below it.
SQInteger return_below_frame(HSQUIRRELVM v)
{
	// For a script's g() the slot below the frame holds the called function, so the call evaluates
	// to g itself.
	sq_settop(v, 0);
	return 1;
}

TEST_F(SqApiTest, ScriptCallsOfNativesHandTheirResultOverOnce)
{
	register_native("make", make_counted);
	register_native("freed", freed_so_far);
	register_native("below", return_below_frame);
	// The counting scripts pack two readings into one number: releases before the holder is
	// dropped, times ten, plus releases after. In the first case 0 * 10 + 1 gives 1; a value
	// released too early would give 11.
	struct result_case_t {
		const char *src;
		SQInteger result;
		int freed_after;  // releases of the counted values once the run is over
	};
	const result_case_t cases[] = {
		// The result lives exactly as long as what holds it: a variable, an
		// array, or nothing at all.
		{ "local u = make(); local n = freed(); u = null; return n * 10 + freed()", 1, 1 },
		{ "make(); return freed()", 1, 1 },
		{ "local a = [make(), make()]; local n = freed(); a = null; return n * 10 + freed()", 2, 2 },
		// Handing back what lies below the frame leaves it in place.
		{ "local g = below; local r = g(); return (r == g ? 1 : 0) + (typeof g == \"function\" ? 10 : 0)", 11, 0 },
	};
	for(const result_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		freed_results = 0;
		compile(c.src);
		sq_pushroottable(v);
		ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), 0) << last_error();
		EXPECT_EQ(top_int(), c.result);
		sq_settop(v, 0);
		// Compared again once the stack is empty, so that a late or repeated release shows up as
		// well.
		EXPECT_EQ(freed_results, c.freed_after);
	}
}

TEST_F(SqApiTest, NewClosureTakesFreeVariablesFromTheTop)
{
	sq_pushstring(v, "A", -1);
	sq_pushstring(v, "B", -1);
	// Both strings move into the closure, which is then the sole stack value. Free variable 0 is
	// the one that was on top, "B", so the numbering runs against the push order.
	sq_newclosure(v, return_this_type, 2);
	EXPECT_EQ(sq_gettop(v), 1);
	const SQChar *s = nullptr;
	EXPECT_STREQ(sq_getfreevariable(v, -1, 0), "@NATIVE");
	ASSERT_EQ(sq_getstring(v, -1, &s), 0);
	EXPECT_STREQ(s, "B");
	// A successful lookup pushes the value, so the closure slides from -1 to -2 and then to -3. An
	// index past the last variable returns null and pushes nothing, which leaves the closure and
	// two strings.
	EXPECT_STREQ(sq_getfreevariable(v, -2, 1), "@NATIVE");
	ASSERT_EQ(sq_getstring(v, -1, &s), 0);
	EXPECT_STREQ(s, "A");
	EXPECT_EQ(sq_getfreevariable(v, -3, 2), nullptr);
	EXPECT_EQ(sq_gettop(v), 3);
}

// --- stack and values --------------------------------------------------------------------

TEST_F(SqApiTest, PushedValuesReadBackByKind)
{
	// A null pointer becomes a null value, not an empty string. A length of -1 measures up to the
	// zero byte, while 2 cuts "abc" down to "ab".
	sq_pushstring(v, nullptr, -1);
	EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
	sq_pushstring(v, "abc", -1);
	EXPECT_EQ(sq_getsize(v, -1), 3);
	sq_pushstring(v, "abc", 2);
	const SQChar *s = nullptr;
	SQInteger len = 0;
	ASSERT_EQ(sq_getstringandsize(v, -1, &s, &len), 0);
	EXPECT_EQ(std::string(s, size_t(len)), "ab");
	// Truth values are normalised: 5 goes in and 1 comes out.
	sq_pushbool(v, 5);
	SQBool b = 0;
	ASSERT_EQ(sq_getbool(v, -1, &b), 0);
	EXPECT_EQ(b, 1u);
	sq_settop(v, 0);

	struct int_case_t {
		const char *what;
		void (*push)(HSQUIRRELVM);
		SQRESULT res;
		SQInteger value;
	};
	const int_case_t cases[] = {
		{ "2.9", [](HSQUIRRELVM w) { sq_pushfloat(w, 2.9f); }, 0, 2 },
		{ "-2.9", [](HSQUIRRELVM w) { sq_pushfloat(w, -2.9f); }, 0, -2 },
		{ "true", [](HSQUIRRELVM w) { sq_pushbool(w, 1); }, 0, 1 },
		{ "string", [](HSQUIRRELVM w) { sq_pushstring(w, "7", -1); }, -1, 0 },
	};
	// A refused integer read must not touch the last error, so "before" has to survive the loop,
	// string case included. The output variable keeps its 0 there too. Floats are cut towards
	// zero, so -2.9 reads as -2, not -3.
	sq_throwerror(v, "before");
	for(const int_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		c.push(v);
		SQInteger i = 0;
		EXPECT_EQ(sq_getinteger(v, -1, &i), c.res);
		EXPECT_EQ(i, c.value);
		sq_poptop(v);
	}
	EXPECT_EQ(last_error(), "before");

	sq_pushbool(v, 1);
	SQFloat f = 0;
	EXPECT_EQ(sq_getfloat(v, -1, &f), -1);
	sq_pushinteger(v, 5);
	SQUserPointer p = nullptr;
	// Unlike the integer read, this one does set an error. The message ends with the offending
	// value itself, 5, rather than with its type.
	EXPECT_EQ(sq_getuserpointer(v, -1, &p), -1);
	EXPECT_EQ(last_error(), "wrong argument type, expected 'userdata' got '5'");

	SQUserPointer ud = sq_newuserdata(v, 10);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(ud) % 8, 0u);
	memset(ud, 0xAB, 10);
	// A request for 10 bytes reports 18, so this size cannot be taken as the number of bytes asked
	// for.
	EXPECT_EQ(sq_getsize(v, -1), 18);
	sq_pushnull(v);
	EXPECT_EQ(sq_getsize(v, -1), -1);
	EXPECT_EQ(last_error(), "unexpected type null");
}

TEST_F(SqApiTest, StackIndicesOutsideTheFrameAreRefused)
{
	sq_pushinteger(v, 1);
	sq_pushinteger(v, 2);
	// With two values in the frame, 1, 2, -1 and -2 are valid; 0, 3 and -3 are the closest misses.
	const SQInteger bad[] = { 0, 3, -3, 1000, -1000 };
	for(SQInteger idx : bad) {
		SCOPED_TRACE(idx);
		// Clears the error of the previous round, so the message checked below must come from this
		// index.
		sq_reseterror(v);
		EXPECT_EQ(sq_gettype(v, idx), OT_NULL);
		sq_push(v, idx);
		sq_remove(v, idx);
		// The unchanged height shows that both the push and the remove did nothing. The next round
		// expects 2 again, so the failing sq_get must not pop anything either.
		EXPECT_EQ(sq_gettop(v), 2);
		EXPECT_EQ(sq_get(v, idx), -1);
		EXPECT_EQ(last_error(), "invalid stack index");
		SQInteger i = 0;
		EXPECT_EQ(sq_getinteger(v, idx, &i), -1);
	}
	// Consumers of several values check that the frame holds them.
	sq_settop(v, 1);
	EXPECT_EQ(sq_set(v, 1), -1);
	EXPECT_EQ(last_error(), "not enough params in the stack");
	// Asking for three parameters with one value in the frame is refused before anything is
	// popped.
	EXPECT_EQ(sq_call(v, 3, SQFalse, SQFalse), -1);
	EXPECT_EQ(sq_gettop(v), 1);

	// Raising the top from 1 to 4 fills the new slots with null. Removing slot 1 later slides
	// those nulls down, so index 1 changes from the integer to null.
	sq_settop(v, 4);
	EXPECT_EQ(sq_gettype(v, 4), OT_NULL);
	sq_pushinteger(v, 9);
	sq_remove(v, -1);
	EXPECT_EQ(sq_gettop(v), 4);
	sq_remove(v, 1);
	EXPECT_EQ(sq_gettop(v), 3);
	EXPECT_EQ(sq_gettype(v, 1), OT_NULL);
}

TEST_F(SqApiTest, ErrorHandlerAcceptsOnlyFunctionsOrNull)
{
	sq_newclosure(v, return_this_type, 0);
	sq_seterrorhandler(v);
	EXPECT_EQ(sq_gettop(v), 0);
	sq_pushinteger(v, 3);
	// A refused handler stays on the stack and the previous one remains set, whereas an accepted
	// one is popped.
	sq_seterrorhandler(v);
	EXPECT_EQ(sq_gettop(v), 1);
	EXPECT_EQ(sq_type(v->_error_handler), OT_NATIVECLOSURE);
}

TEST_F(SqApiTest, PinsKeepObjectsAlive)
{
	sq_newtable(v);
	HSQOBJECT t;
	sq_getstackobj(v, -1, &t);
	sq_addref(v, &t);
	sq_addref(v, &t);
	sq_weakref(v, -1);
	sq_remove(v, 1);
	// The two pins are counted by themselves: the stack's reference is gone, and the weak
	// reference does not keep the table alive.
	EXPECT_EQ(sq_getrefcount(v, &t), 2u);
	// Returns 0 while a pin remains and 1 once the last is gone.
	EXPECT_EQ(sq_release(v, &t), 0u);
	ASSERT_EQ(sq_getweakrefval(v, -1), 0);
	EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
	// The table fetched through the weak reference is an ordinary strong value. Left on the stack,
	// it would keep the table alive past the last pin, and the null check below would fail.
	sq_poptop(v);
	EXPECT_EQ(sq_release(v, &t), 1u);
	ASSERT_EQ(sq_getweakrefval(v, -1), 0);
	EXPECT_EQ(sq_gettype(v, -1), OT_NULL);

	HSQOBJECT i;
	sq_pushinteger(v, 4);
	sq_getstackobj(v, -1, &i);
	// Integers carry no reference count: releasing one reports 1 straight away, and a weak
	// reference to it is the integer itself.
	EXPECT_EQ(sq_release(v, &i), 1u);
	sq_weakref(v, -1);
	EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
}

int released_hooks = 0;

SQInteger count_release(SQUserPointer p, SQInteger size)
{
	EXPECT_EQ(size, 0);
	// p is the foreign pointer of the VM being released. Adding the int behind it, rather than a
	// fixed 1, proves that the right pointer arrived.
	released_hooks += *static_cast<int *>(p);
	return 0;
}

TEST_F(SqApiTest, ThreadsShareTheStateButNotTheirRootsOrHooks)
{
	int weight = 1;
	sq_setforeignptr(v, &weight);
	// The new thread is left on the stack of v, and that slot keeps it alive; t must not be used
	// once the slot is cleared. The foreign pointer set on v just before is not inherited.
	HSQUIRRELVM t = sq_newthread(v, 16);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(sq_gettype(v, -1), OT_THREAD);
	EXPECT_EQ(sq_getforeignptr(t), nullptr);
	EXPECT_EQ(sq_getvmstate(t), 0);

	sq_pushinteger(v, 7);
	// Copies the value at -1 of v onto the stack of t; both VMs share one state, so values may
	// pass between them.
	sq_move(t, v, -1);
	EXPECT_EQ(sq_gettop(t), 1);
	SQInteger i = 0;
	ASSERT_EQ(sq_getinteger(t, -1, &i), 0);
	EXPECT_EQ(i, 7);

	// A new root of the thread leaves the friend's alone.
	sq_newtable(t);
	ASSERT_EQ(sq_setroottable(t), 0);
	EXPECT_NE(_table(t->_root_table), _table(v->_root_table));

	released_hooks = 0;
	sq_setforeignptr(t, &weight);
	sq_setvmreleasehook(t, count_release);
	sq_settop(v, 0);  // the thread's last reference
	EXPECT_EQ(released_hooks, 1);
}

// --- containers, slots, classes ------------------------------------------------------

TEST_F(SqApiTest, ArrayFunctionsCheckPositionsAndSizes)
{
	sq_newarray(v, 2);
	sq_pushinteger(v, 7);
	// Position 2 equals the length of the array, so this appends. Once the length is 3, position 4
	// is out of range. The value is popped in both cases, which leaves the array alone on the
	// stack.
	EXPECT_EQ(sq_arrayinsert(v, 1, 2), 0);
	EXPECT_EQ(sq_getsize(v, 1), 3);
	sq_pushinteger(v, 8);
	EXPECT_EQ(sq_arrayinsert(v, 1, 4), -1);
	EXPECT_EQ(last_error(), "index out of range");
	EXPECT_EQ(sq_gettop(v), 1);
	EXPECT_EQ(sq_arrayremove(v, 1, 3), -1);
	EXPECT_EQ(sq_arrayremove(v, 1, -1), -1);
	EXPECT_EQ(sq_arrayresize(v, 1, -1), -1);
	EXPECT_EQ(last_error(), "negative size");
	// SQTrue pushes the removed last element, here the 7 inserted above.
	EXPECT_EQ(sq_arraypop(v, 1, SQTrue), 0);
	EXPECT_EQ(top_int(), 7);
	sq_poptop(v);
	EXPECT_EQ(sq_arrayresize(v, 1, 0), 0);
	EXPECT_EQ(sq_arraypop(v, 1, SQFalse), -1);
	EXPECT_EQ(last_error(), "empty array");
	sq_pushinteger(v, 1);
	EXPECT_EQ(sq_arraypop(v, -1, SQFalse), -1);
	EXPECT_EQ(last_error(), "wrong argument type, expected 'array' got '1'");
}

TEST_F(SqApiTest, GetFollowsDelegatesRawGetDoesNot)
{
	sq_newtable(v);  // 1: the delegate
	sq_pushstring(v, "k", -1);
	sq_pushinteger(v, 5);
	ASSERT_EQ(sq_newslot(v, 1, SQFalse), 0);
	sq_newtable(v);  // 2
	sq_push(v, 1);
	// The delegate is taken from the top of the stack and attached to the table at index 2.
	ASSERT_EQ(sq_setdelegate(v, 2), 0);

	sq_pushstring(v, "k", -1);
	ASSERT_EQ(sq_get(v, 2), 0);
	EXPECT_EQ(top_int(), 5);
	sq_poptop(v);
	sq_pushstring(v, "k", -1);
	// The key lives in the delegate, so the raw lookup misses it. Failed lookups pop their key as
	// successful ones do, which is why the height is back at 2 further down.
	EXPECT_EQ(sq_rawget(v, 2), -1);
	EXPECT_EQ(last_error(), "the index 'k' does not exist");
	sq_pushstring(v, "missing", -1);
	EXPECT_EQ(sq_get(v, 2), -1);
	EXPECT_EQ(last_error(), "the index 'missing' does not exist");
	EXPECT_EQ(sq_gettop(v), 2);

	// The delegate's own delegate may not be the table again.
	sq_push(v, 2);
	// Table 2 already delegates to table 1; the reverse link would send a missing key round in
	// circles, so it is refused.
	EXPECT_EQ(sq_setdelegate(v, 1), -1);
	EXPECT_EQ(last_error(), "delegate cycle");
	sq_settop(v, 2);
	sq_pushnull(v);
	ASSERT_EQ(sq_setdelegate(v, 2), 0);
	ASSERT_EQ(sq_getdelegate(v, 2), 0);
	EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
	sq_settop(v, 0);

	sq_newarray(v, 3);
	sq_pushinteger(v, 1);
	sq_pushinteger(v, 42);
	ASSERT_EQ(sq_rawset(v, 1), 0);
	// A float key is cut to an integer for arrays: 1.9 addresses element 1, which holds 42.
	sq_pushfloat(v, 1.9f);
	ASSERT_EQ(sq_rawget(v, 1), 0);
	EXPECT_EQ(top_int(), 42);
	sq_pushstring(v, "x", -1);
	EXPECT_EQ(sq_rawget(v, 1), -1);
	EXPECT_EQ(last_error(), "invalid index type for an array");
	EXPECT_EQ(sq_gettop(v), 2);
}

TEST_F(SqApiTest, DeleteSlotLeavesTheRemovedValue)
{
	sq_newtable(v);
	sq_pushstring(v, "a", -1);
	sq_pushinteger(v, 3);
	sq_newslot(v, 1, SQFalse);
	sq_pushstring(v, "a", -1);
	// On success the removed value takes the key's place. The same call with a missing key fails
	// and pops the key, while the raw variant below succeeds and pushes null.
	ASSERT_EQ(sq_deleteslot(v, 1, SQTrue), 0);
	EXPECT_EQ(top_int(), 3);
	EXPECT_EQ(sq_gettop(v), 2);
	sq_pushstring(v, "a", -1);
	EXPECT_EQ(sq_deleteslot(v, 1, SQTrue), -1);
	EXPECT_EQ(sq_gettop(v), 2);
	sq_pushstring(v, "a", -1);
	ASSERT_EQ(sq_rawdeleteslot(v, 1, SQTrue), 0);
	EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
	EXPECT_EQ(sq_gettop(v), 3);
	sq_pushnull(v);
	EXPECT_EQ(sq_deleteslot(v, 1, SQFalse), -1);
	EXPECT_EQ(last_error(), "null is not a valid key");
}

TEST_F(SqApiTest, NextWalksEveryTableSlot)
{
	sq_newtable(v);
	for(SQInteger i = 0; i < 2; i++) {
		sq_pushinteger(v, i);
		sq_pushinteger(v, 10 + i);
		sq_newslot(v, 1, SQFalse);
	}
	// The null is the iterator's starting state. sq_next updates it in place and pushes key and
	// value, giving a height of 4; popping just those two keeps the iterator for the next step.
	// The sum 10 + 11 = 21 does not depend on the order of the slots.
	sq_pushnull(v);
	SQInteger sum = 0;
	for(int step = 0; step < 2; step++) {
		ASSERT_EQ(sq_next(v, 1), 0);
		EXPECT_EQ(sq_gettop(v), 4);
		sum += top_int();
		sq_pop(v, 2);
	}
	EXPECT_EQ(sum, 21);
	// At the end nothing is pushed, so the table and the iterator remain.
	EXPECT_EQ(sq_next(v, 1), -1);
	EXPECT_EQ(sq_gettop(v), 2);
}

TEST_F(SqApiTest, RefusedNewSlotFailsTheRegistration)
{
	sq_newclass(v, SQFalse);
	sq_pushstring(v, "field", -1);
	sq_pushinteger(v, 1);
	ASSERT_EQ(sq_newslot(v, 1, SQFalse), 0);
	// Creating an instance locks the class for good, even though the instance is dropped at once.
	sq_createinstance(v, 1);
	sq_poptop(v);
	// The class is locked now: a new field is refused, and the caller sees it.
	sq_pushstring(v, "late", -1);
	sq_pushinteger(v, 2);
	EXPECT_EQ(sq_newslot(v, 1, SQFalse), -1);
	EXPECT_EQ(last_error(), "trying to modify a class that has already been instantiated");
	EXPECT_EQ(sq_gettop(v), 1);
	// Methods may still be added.
	sq_pushstring(v, "m", -1);
	sq_newclosure(v, return_this_type, 0);
	EXPECT_EQ(sq_newslot(v, 1, SQFalse), 0);
	EXPECT_EQ(sq_setclassudsize(v, 1, 8), -1);
	EXPECT_EQ(last_error(), "the class is locked");

	sq_pushinteger(v, 3);
	sq_pushstring(v, "k", -1);
	sq_pushinteger(v, 4);
	// A target that cannot take slots leaves key and value on the stack, hence a height of 4. The
	// refused field above popped both.
	EXPECT_EQ(sq_newslot(v, -3, SQFalse), -1);
	EXPECT_EQ(last_error(), "unexpected type integer");
	EXPECT_EQ(sq_gettop(v), 4);
}

TEST_F(SqApiTest, InstancesAnswerTheirClassesTags)
{
	int base_tag = 0, class_tag = 0, other_tag = 0, data = 0;
	sq_newclass(v, SQFalse);
	sq_settypetag(v, -1, &base_tag);
	// The base is consumed from the top, so the derived class ends up at index 1 and its instance
	// at index 2; the absolute indices below rely on that.
	sq_newclass(v, SQTrue);  // derived from the base
	sq_settypetag(v, -1, &class_tag);
	sq_pushstring(v, "x", -1);
	sq_pushinteger(v, 1);
	sq_newslot(v, 1, SQFalse);
	sq_createinstance(v, 1);
	sq_setinstanceup(v, -1, &data);

	SQUserPointer p = nullptr;
	// A tag of a base class is accepted too, so native code written for the base can handle
	// derived instances.
	EXPECT_EQ(sq_getinstanceup(v, -1, &p, &base_tag), 0);
	EXPECT_EQ(p, &data);
	p = nullptr;
	// On a tag mismatch the pointer is still written, so callers have to go by the status and not
	// by p. get_instanceup returns null in that case, and names the class as <unknown> when given
	// no name.
	EXPECT_EQ(sq_getinstanceup(v, -1, &p, &other_tag), -1);
	EXPECT_EQ(p, &data);
	EXPECT_EQ(last_error(), "invalid type tag");
	EXPECT_EQ(get_instanceup(v, -1, &other_tag, nullptr), nullptr);
	EXPECT_EQ(last_error(), "Expected instance of class <unknown>.");
	EXPECT_EQ(get_instanceup(v, -1, &class_tag, "c"), &data);

	// A new field is refused by the instance, and both values stay.
	sq_pushstring(v, "y", -1);
	sq_pushinteger(v, 2);
	EXPECT_EQ(sq_rawset(v, 2), -1);
	EXPECT_EQ(sq_gettop(v), 4);
	sq_pop(v, 2);

	sq_pushstring(v, "x", -1);
	HSQMEMBERHANDLE h;
	// The handle comes from the class but works on its instances too. Writing 77 through it
	// changes the instance alone; the class still answers with its default of 1.
	ASSERT_EQ(sq_getmemberhandle(v, 1, &h), 0);
	EXPECT_EQ(h._static, SQFalse);
	sq_pushinteger(v, 77);
	ASSERT_EQ(sq_setbyhandle(v, 2, &h), 0);
	ASSERT_EQ(sq_getbyhandle(v, 2, &h), 0);
	EXPECT_EQ(top_int(), 77);
	ASSERT_EQ(sq_getbyhandle(v, 1, &h), 0);
	EXPECT_EQ(top_int(), 1);
	// A made-up index far beyond the members must be refused rather than read.
	HSQMEMBERHANDLE bad = { SQTrue, 1000 };
	EXPECT_EQ(sq_getbyhandle(v, 1, &bad), -1);
	// Leaves the class below and the instance on top, the order sq_instanceof expects.
	sq_settop(v, 2);
	ASSERT_EQ(sq_instanceof(v), 1);
	EXPECT_EQ(sq_getdefaultdelegate(v, OT_BOOL), -1);
	EXPECT_EQ(last_error(), "the type doesn't have a default delegate");
}

// --- calls, compilation and closures ------------------------------------------------------

TEST_F(SqApiTest, CompileStopsAtAZeroByteAndNeedsARootTable)
{
	const char src[] = "return 6 * 7\0 syntax error here";
	// Subtracting 1 drops the literal's closing zero but keeps the embedded one, so the stated
	// length covers the broken tail. Compilation succeeds because it ends at the embedded zero.
	ASSERT_EQ(sq_compilebuffer(v, src, SQInteger(sizeof(src) - 1), "z.nut", SQFalse), 0) << last_error();
	sq_pushroottable(v);
	ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), 0);
	EXPECT_EQ(top_int(), 42);
	sq_settop(v, 0);

	sq_pushnull(v);
	// Null is accepted as a root table and integers are not. Without a root, compiling fails and
	// pushes nothing.
	ASSERT_EQ(sq_setroottable(v), 0);
	EXPECT_EQ(sq_compilebuffer(v, "return 1", 8, "r.nut", SQFalse), -1);
	EXPECT_EQ(last_error(), "cannot compile without a root table");
	EXPECT_EQ(sq_gettop(v), 0);
	sq_pushinteger(v, 1);
	EXPECT_EQ(sq_setroottable(v), -1);
	EXPECT_EQ(last_error(), "invalid type");
}

// Writes append to the bytes, while pos moves on reads alone, so a stream just written can be read
// from its start.
struct byte_stream_t {
	std::vector<uint8> bytes;
	size_t pos = 0;
};

SQInteger write_bytes(SQUserPointer up, SQUserPointer p, SQInteger n)
{
	byte_stream_t *s = static_cast<byte_stream_t *>(up);
	const uint8 *b = static_cast<const uint8 *>(p);
	s->bytes.insert(s->bytes.end(), b, b + n);
	return n;
}

SQInteger read_bytes(SQUserPointer up, SQUserPointer p, SQInteger n)
{
	byte_stream_t *s = static_cast<byte_stream_t *>(up);
	SQInteger left = SQInteger(s->bytes.size() - s->pos);
	// Near the end a read is shortened and returns the smaller count, 0 when nothing is left; the
	// closure reader has to notice that, as the one-byte stream below shows.
	if(n > left) {
		n = left;
	}
	memcpy(p, s->bytes.data() + s->pos, size_t(n));
	s->pos += size_t(n);
	return n;
}

TEST_F(SqApiTest, WrittenClosureReadsBackAndRunsTheSame)
{
	// The loop gives 0 * 3 + 1 * 5 + 2 * 7 = 19, doubled to 38, and `this` is the root table,
	// hence "38:table". The nested function makes the stream carry an inner closure as well.
	compile("local s = 0; foreach(i, x in [3, 5, 7]) s += i * x; "
	        "local twice = function(n) { return n * 2 }; return twice(s) + \":\" + typeof this");
	byte_stream_t out;
	ASSERT_EQ(sq_writeclosure(v, write_bytes, &out), 0) << last_error();
	ASSERT_GE(out.bytes.size(), 2u);
	EXPECT_EQ(out.bytes[0], 0xFA);
	EXPECT_EQ(out.bytes[1], 0xFA);

	ASSERT_EQ(sq_readclosure(v, read_bytes, &out), 0) << last_error();
	std::string results[2];
	for(int i = 0; i < 2; i++) {
		// Index 1 is the compiled closure and index 2 the one read back. Calling a pushed copy
		// keeps both in place; the copy and the result are the two values popped at the end.
		sq_push(v, i == 0 ? 1 : 2);
		sq_pushroottable(v);
		ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), 0) << last_error();
		const SQChar *s = nullptr;
		ASSERT_EQ(sq_getstring(v, -1, &s), 0);
		results[i] = s;
		sq_pop(v, 2);
	}
	EXPECT_EQ(results[0], "38:table");
	EXPECT_EQ(results[1], results[0]);
	// The read closure writes the same bytes again.
	byte_stream_t again;
	ASSERT_EQ(sq_writeclosure(v, write_bytes, &again), 0);
	EXPECT_EQ(again.bytes, out.bytes);

	struct bad_stream_t {
		std::vector<uint8> bytes;
		const char *error;
	};
	// The streams break at successive stages: too short for the two-byte mark, a wrong second
	// byte, and a correct mark followed by a damaged body.
	const bad_stream_t bad[] = {
		{ { 0xFA }, "io error" },
		{ { 0xFA, 0xFB, 0, 0 }, "invalid stream" },
		{ { 0xFA, 0xFA, 1, 2, 3 }, nullptr },  // the closure reader's own error
	};
	for(const bad_stream_t &b : bad) {
		byte_stream_t in;
		in.bytes = b.bytes;
		SQInteger before = sq_gettop(v);
		EXPECT_EQ(sq_readclosure(v, read_bytes, &in), -1);
		EXPECT_EQ(sq_gettop(v), before);
		if(b.error) {
			EXPECT_EQ(last_error(), b.error);
		}
	}
	sq_pushinteger(v, 1);
	EXPECT_EQ(sq_writeclosure(v, write_bytes, &again), -1);
	EXPECT_EQ(last_error(), "wrong argument type, expected 'function' got '1'");
}

TEST_F(SqApiTest, CalleeAndLocalsOfTheCallStack)
{
	register_native("probe", [](HSQUIRRELVM w) -> SQInteger {
		// Level 1 is the script that called; its local `answer` is alive.
		const SQChar *name = nullptr;
		// sq_getlocal pushes the value along with returning the name. A match leaves it on top as
		// the native's result, others are popped at once, and a null name ends the list.
		for(SQUnsignedInteger i = 0; (name = sq_getlocal(w, 1, i)) != nullptr; i++) {
			if(strcmp(name, "answer") == 0) {
				return 1;
			}
			sq_poptop(w);
		}
		return sq_throwerror(w, "no local");
	});
	sq_enabledebuginfo(v, SQTrue);
	compile("local answer = 41; return probe() + 1");
	sq_pushroottable(v);
	ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), 0) << last_error();
	EXPECT_EQ(top_int(), 42);
	// With no call running there is neither a frame to inspect nor a callee to push.
	EXPECT_EQ(sq_getlocal(v, 0, 0), nullptr);
	EXPECT_EQ(sq_getcallee(v), -1);
	EXPECT_EQ(last_error(), "no closure in the calls stack");
}

// --- budgeted calls and suspension ------------------------------------------------------------

SQInteger seen_budget = 0;

SQInteger record_budget(HSQUIRRELVM v)
{
	seen_budget = v->ops_remaining;
	return 0;
}

TEST_F(SqApiTest, RestrictedCallsTopUpOnlyALowBudgetOfAnIdleMachine)
{
	struct budget_case_t {
		SQInteger held;
		SQInteger ops;
		SQInteger seen;
	};
	// With ops at 10000, a machine holding 39999 still gains the full amount and one holding 40000
	// gains nothing. A debt is carried over, not forgiven: -5 + 1000 = 995.
	const budget_case_t cases[] = {
		{ 30000, 10000, 40000 },
		{ 39999, 10000, 49999 },
		{ 40000, 10000, 40000 },
		{ -5, 1000, 995 },
	};
	for(const budget_case_t &c : cases) {
		SCOPED_TRACE(c.held);
		v->ops_remaining = c.held;
		sq_newclosure(v, record_budget, 0);
		sq_pushroottable(v);
		ASSERT_EQ(sq_call_restricted(v, 1, SQFalse, SQTrue, c.ops), 0);
		// The callee is native and runs no script instructions, so it sees the budget exactly as
		// the top-up left it.
		EXPECT_EQ(seen_budget, c.seen);
		EXPECT_TRUE(v->error_when_out_of_budget);
		sq_settop(v, 0);
	}

	// From inside a running script the machine gets nothing.
	register_native("record", record_budget);
	register_native("nested", [](HSQUIRRELVM w) -> SQInteger {
		SQInteger before = w->ops_remaining;
		sq_pushroottable(w);
		sq_pushstring(w, "record", -1);
		sq_get(w, -2);
		sq_pushroottable(w);
		SQRESULT r = sq_call_restricted(w, 1, SQFalse, SQFalse, 10000);
		// No script instruction runs between the two readings, so their difference is the top-up
		// itself and must be 0. -999 marks a failed inner call.
		sq_pushinteger(w, r == 0 ? seen_budget - before : -999);
		return 1;
	});
	compile("return nested()");
	sq_pushroottable(v);
	// 100 is low enough that 10000 would be added if the machine were idle, so the 0 below comes
	// from the running script. The outer call passes 0 to add nothing itself.
	v->ops_remaining = 100;
	ASSERT_EQ(sq_call_restricted(v, 1, SQTrue, SQFalse, 0), 0) << last_error();
	EXPECT_EQ(top_int(), 0);
}

TEST_F(SqApiTest, SpentBudgetSuspendsOrFails)
{
	compile("while(true) {}");
	v->ops_remaining = 0;
	SQInteger total = v->ops_total;
	sq_pushroottable(v);
	// With the fourth argument false, a spent budget suspends the machine and the call still
	// reports success; callers must look at the state to tell a pause from a finished run.
	ASSERT_EQ(sq_call_restricted(v, 1, SQTrue, SQFalse, 1000), 0);
	EXPECT_EQ(sq_getvmstate(v), 2);
	// The run stops when the budget falls below zero: going from 1000 to -1 takes 1001
	// instructions. The resumption starts from that -1, so it has 999 and stops after 1000.
	EXPECT_EQ(v->ops_total - total, 1001);
	EXPECT_EQ(sq_gettype(v, -1), OT_NULL);  // the result handed out at a budget stop
	sq_poptop(v);
	EXPECT_TRUE(sq_canresumevm(v));

	// The suspended machine takes no other call.
	sq_newclosure(v, record_budget, 0);
	sq_pushroottable(v);
	sq_pushinteger(v, 1);
	SQInteger top = sq_gettop(v);
	EXPECT_EQ(sq_call(v, 2, SQFalse, SQFalse), -1);
	EXPECT_EQ(last_error(), "script took to long");
	// The two parameters are popped although the call is refused; the closure stays and is popped
	// next.
	EXPECT_EQ(sq_gettop(v), top - 2);
	sq_poptop(v);

	total = v->ops_total;
	ASSERT_EQ(sq_resumevm(v, SQFalse, 1000), 0);
	EXPECT_EQ(sq_getvmstate(v), 2);
	EXPECT_EQ(v->ops_total - total, 1000);

	// Woken with an error it unwinds.
	sq_throwerror(v, "stop");
	// The last flag raises the current error inside the paused script. As nothing catches it
	// there, the call fails and the machine is idle again.
	EXPECT_EQ(sq_wakeupvm(v, SQFalse, SQFalse, SQFalse, SQTrue), -1);
	EXPECT_EQ(sq_getvmstate(v), 0);
	EXPECT_EQ(sq_wakeupvm(v, SQFalse, SQFalse, SQFalse, SQFalse), -1);
	EXPECT_EQ(last_error(), "cannot resume a vm that is not running any code");
	sq_settop(v, 0);

	compile("while(true) {}");
	sq_pushroottable(v);
	v->ops_remaining = 0;
	// With the fourth argument true the same loop ends in an error and leaves the machine idle
	// instead of suspended.
	EXPECT_EQ(sq_call_restricted(v, 1, SQFalse, SQTrue, 1000), -1);
	EXPECT_EQ(last_error(), "script took too long: remain = -1 grac = 500");
	EXPECT_EQ(sq_getvmstate(v), 0);
	// A failed resumption still tops the budget up.
	v->ops_remaining = 0;
	EXPECT_EQ(sq_resumevm(v, SQFalse, 300), -1);
	EXPECT_EQ(v->ops_remaining, 300);
}

SQInteger wait_for_host(HSQUIRRELVM v)
{
	// Asks for a blocker first, so that the error can name the host call that forbids waiting.
	if(sq_get_suspend_blocker(v)) {
		return sq_raise_error(v, "Cannot wait from within `%s'.", sq_get_suspend_blocker(v));
	}
	// This value is what the host finds on its stack while the script is paused. The result of
	// sq_suspendvm must be returned as the native's own, since that is how the engine learns of
	// the suspension.
	sq_pushstring(v, "waiting", -1);
	return sq_suspendvm(v);
}

TEST_F(SqApiTest, NativeSuspendsUntilTheHostDeliversItsValue)
{
	register_native("wait", wait_for_host);
	compile("local x = wait(); return x * 2");
	sq_pushroottable(v);
	ASSERT_EQ(sq_call_restricted(v, 1, SQTrue, SQFalse, 10000), 0) << last_error();
	ASSERT_EQ(sq_getvmstate(v), 2);
	const SQChar *s = nullptr;
	ASSERT_EQ(sq_getstring(v, -1, &s), 0);
	EXPECT_STREQ(s, "waiting");
	sq_poptop(v);
	// Unlike a budget stop, a wait cannot be resumed until a value has been delivered.
	EXPECT_FALSE(sq_canresumevm(v));
	EXPECT_EQ(sq_suspendvm(v), -1);
	EXPECT_EQ(last_error(), "cannot suspend an already suspended vm");

	sq_pushinteger(v, 21);
	// Pops the 21 and stores it as the result of wait(), so the script goes on with x = 21 and
	// returns 42.
	sq_setwakeupretvalue(v);
	EXPECT_TRUE(sq_canresumevm(v));
	ASSERT_EQ(sq_resumevm(v, SQTrue, 10000), 0) << last_error();
	EXPECT_EQ(sq_getvmstate(v), 0);
	EXPECT_EQ(top_int(), 42);
	sq_settop(v, 0);

	// Woken with a value, and woken without one.
	struct wake_case_t {
		bool with_value;
		const char *result;
	};
	// Without a value, x is null, and joining it to a string gives its printed form.
	const wake_case_t cases[] = { { true, "5!" }, { false, "(null : 0x0)!" } };
	for(const wake_case_t &c : cases) {
		compile("local x = wait(); return x + \"!\"");
		sq_pushroottable(v);
		ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), 0);
		ASSERT_EQ(sq_getvmstate(v), 2);
		if(c.with_value) {
			sq_pushinteger(v, 5);
		}
		ASSERT_EQ(sq_wakeupvm(v, c.with_value, SQTrue, SQFalse, SQFalse), 0) << last_error();
		ASSERT_EQ(sq_getstring(v, -1, &s), 0);
		EXPECT_STREQ(s, c.result);
		sq_settop(v, 0);
	}
}

TEST_F(SqApiTest, SuspensionIsRefusedWhereTheCallerForbidsIt)
{
	register_native("wait", wait_for_host);
	// A host call blocked by name: the native refuses on its own.
	register_vm(v);
	// Blocking works between registering and unregistering the VM: no name is set at first, and
	// one set after unregistering is ignored.
	EXPECT_EQ(sq_get_suspend_blocker(v), nullptr);
	sq_block_suspend(v, "is_allowed");
	compile("return wait()");
	sq_pushroottable(v);
	EXPECT_EQ(sq_call(v, 1, SQFalse, SQFalse), -1);
	EXPECT_EQ(last_error(), "Cannot wait from within `is_allowed'.");
	sq_block_suspend(v, nullptr);
	unregister_vm(v);
	sq_block_suspend(v, "ignored");
	EXPECT_EQ(sq_get_suspend_blocker(v), nullptr);
	sq_settop(v, 0);

	// A native calling back into script code: the callee may not suspend.
	register_native("callback", [](HSQUIRRELVM w) -> SQInteger {
		// Index 2 is the function passed by the script. Returning SQ_ERROR hands the inner error
		// on, so the host reads the reason for the refusal itself.
		sq_push(w, 2);
		sq_pushroottable(w);
		if(SQ_FAILED(sq_call(w, 1, SQFalse, SQFalse))) {
			return SQ_ERROR;
		}
		return 0;
	});
	compile("return callback(function() { return wait() })");
	sq_pushroottable(v);
	EXPECT_EQ(sq_call(v, 1, SQFalse, SQFalse), -1);
	EXPECT_EQ(last_error(), "cannot suspend through native calls/metamethods");
	// A refused suspension is an ordinary error: the machine ends idle, not half paused.
	EXPECT_EQ(sq_getvmstate(v), 0);
	sq_settop(v, 0);

	// A generator resumed by the host runs with suspension forbidden.
	compile("local g = function() { yield 1; yield wait() }; return g()");
	sq_pushroottable(v);
	// Calling g only creates the generator, which is left on top for sq_resume. The first resume
	// yields 1; the second reaches wait() and fails.
	ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), 0) << last_error();
	ASSERT_EQ(sq_resume(v, SQTrue, SQFalse), 0) << last_error();
	EXPECT_EQ(top_int(), 1);
	sq_poptop(v);
	EXPECT_EQ(sq_resume(v, SQTrue, SQFalse), -1);
	EXPECT_EQ(last_error(), "cannot suspend through native calls/metamethods");
	EXPECT_EQ(sq_getvmstate(v), 0);
	sq_pushinteger(v, 1);
	EXPECT_EQ(sq_resume(v, SQTrue, SQFalse), -1);
	EXPECT_EQ(last_error(), "only generators can be resumed");
}

TEST_F(SqApiTest, BudgetCountersAsScriptFunctions)
{
	register_native("ops_total", sq_get_ops_total);
	register_native("ops_left", sq_get_ops_remaing);
	struct counter_case_t {
		const char *src;
		SQInteger low, high;  // the few instructions before the call
	};
	// Both ranges allow one to ten instructions before the reading: from 1000 down to between 999
	// and 990, and from 10 up to between 11 and 20.
	const counter_case_t cases[] = {
		{ "return ops_left()", 990, 999 },
		{ "return ops_total()", 11, 20 },
	};
	for(const counter_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		// Starting from zero makes the call add its full 1000.
		v->ops_remaining = 0;
		v->ops_total = 10;
		compile(c.src);
		sq_pushroottable(v);
		ASSERT_EQ(sq_call_restricted(v, 1, SQTrue, SQTrue, 1000), 0) << last_error();
		EXPECT_GE(top_int(), c.low);
		EXPECT_LE(top_int(), c.high);
		sq_settop(v, 0);
	}
}

} // namespace

/*
 * Checks how the script VM reads, writes, creates, deletes, clones and iterates slots, and how it
 * makes closures and classes. Some tests call the VM's methods directly, others run small
 * functions assembled by hand from opcodes. Natives take the place of metamethods and log their
 * receiver and arguments in g_calls, so a test can compare the order of the calls as well as the
 * result. The fixture empties that log before a test starts, and tests that need a fresh log
 * midway clear it themselves. Failures are compared by the text of the last error, so the exact
 * wording of the messages matters here.
 */
#include "squirrel/sqasm.h"

#include "squirrel/squirrel/squserdata.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }
SQObjectPtr F(SQFloat f) { return SQObjectPtr(f); }

// What the recording natives saw: one entry per call.
std::vector<std::string> g_calls;

// Types without a case of their own come out as their type name: a table is "table" and a flag is
// "bool", whatever its value.
std::string describe(const SQObjectPtr &o)
{
	switch(sq_type(o)) {
		case OT_STRING: return _stringval(o);
		case OT_INTEGER: return std::to_string(_integer(o));
		case OT_NULL: return "null";
		default: return GetTypeName(o);
	}
}

// Metamethods as natives: the name of the object (its slot "name") and
// the arguments are recorded.
std::string name_of(HSQUIRRELVM v, const SQObjectPtr &o)
{
	SQObjectPtr n;
	SQObjectPtr key(SQString::Create(v->_sharedstate, "name", -1));
	// Looks only at the table's own slots, not at its delegates, so finding the name never sets
	// off another metamethod and never borrows a delegate's name.
	if(sq_type(o) == OT_TABLE && _table(o)->Get(key, n)) {
		return describe(n);
	}
	return describe(o);
}

void record(HSQUIRRELVM v, const char *what)
{
	std::string s = what;
	// The frame of a native runs from _stack_base up to _top, with the receiver first and the
	// arguments after it. Only the receiver is shown by name: a "_get" for key "x" on the table
	// named d1 is logged as "get d1 x".
	for(SQInteger i = v->_stack_base; i < v->_top; i++) {
		s += " " + (i == v->_stack_base ? name_of(v, v->_stack[i]) : describe(v->_stack[i]));
	}
	g_calls.push_back(s);
}

SQInteger get_answers(HSQUIRRELVM v)
{
	record(v, "get");
	v->Push(SQObjectPtr(SQString::Create(v->_sharedstate, "answer", -1)));
	// The 1 tells the VM that the value just pushed is the result.
	return 1;
}

SQInteger get_throws_null(HSQUIRRELVM v)
{
	record(v, "get");
	// With the error emptied, SQ_ERROR amounts to throwing null, which a lookup takes as "no such
	// slot" and not as a failure of the metamethod.
	v->_last_error.Null();
	return SQ_ERROR;
}

SQInteger get_throws_text(HSQUIRRELVM v)
{
	record(v, "get");
	v->Raise_Error("no way");
	return SQ_ERROR;
}

// Stands in for hooks whose result does not matter, such as "_set" or "_cloned"; the 0 says that
// nothing was pushed.
SQInteger just_record(HSQUIRRELVM v)
{
	record(v, "called");
	return 0;
}

class SqSlotsTest : public SqExecTest {
protected:
	void SetUp() override
	{
		SqExecTest::SetUp();
		vm->ops_remaining = 10000000;
		// The log is a global and outlives the fixture, so entries of an earlier test in the same
		// process would spoil the comparisons.
		g_calls.clear();
	}

	SQObjectPtr named_table(const std::string &name)
	{
		SQObjectPtr t = table();
		_table(t)->NewSlot(str("name"), str(name));
		return t;
	}
	// Hands back the same table, not a copy, so that chains can be built in one declaration. The
	// delegate has to exist first, which is why the tests create the far end of a chain before the
	// near one.
	SQObjectPtr with_delegate(const SQObjectPtr &t, const SQObjectPtr &d)
	{
		EXPECT_TRUE(_table(t)->SetDelegate(_table(d)));
		return t;
	}
	SQObjectPtr get(const SQObjectPtr &o, const SQObjectPtr &key, bool &ok, SQInteger flags = 0)
	{
		SQObjectPtr res;
		// Without the root fallback a global of the same name cannot hide a miss. The result means
		// something only when ok is true.
		ok = vm->Get(o, key, res, flags, NO_ROOT_FALLBACK);
		return res;
	}
};

TEST_F(SqSlotsTest, StringsAndArraysByNumber)
{
	SQObjectPtr arr(SQArray::Create(ss, 3));
	_array(arr)->_values[1] = str("one");
	// A numeric key out of range never reaches the default delegate.
	_table(ss->_array_default_delegate)->NewSlot(I(5), str("from the delegate"));
	_table(ss->_array_default_delegate)->NewSlot(str("extra"), str("from the delegate"));
	// A NaN has no integer value, so it must be turned down before it is used as an index. One
	// sign is tried on the array and the other on the string.
	const SQFloat nan = std::numeric_limits<SQFloat>::quiet_NaN();
	struct index_case_t {
		const char *what;
		SQObjectPtr obj, key;
		const char *expect;  // text of the result, or of the error
		bool ok;
	};
	// Strings give the byte value and count negative keys from the end: -1 in "abc" is index 2,
	// 'c', 99. The float 1.9 is cut to 1, 'b', 98. The byte 0xe9 is 233, which as a signed char is
	// 233 - 256 = -23. Arrays do not count from the end, so -1 is an error there.
	const index_case_t cases[] = {
		{ "last byte", str("abc"), I(-1), "99", true },
		{ "past the end", str("abc"), I(3), "the index '3' does not exist", false },
		{ "before the start", str("abc"), I(-4), "the index '-4' does not exist", false },
		{ "float index truncates", str("abc"), F(1.9f), "98", true },
		{ "high bytes are signed", str("\xe9"), I(0), "-23", true },
		{ "huge float", str("abc"), F(1e30f), "the index '1.0000000150475e+30' does not exist", false },
		{ "array element", arr, I(1), "one", true },
		{ "array by float", arr, F(1.5f), "one", true },
		{ "array -1", arr, I(-1), "the index '-1' does not exist", false },
		{ "array out of range", arr, I(5), "the index '5' does not exist", false },
		{ "array by name", arr, str("extra"), "from the delegate", true },
	};
	for(const index_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		bool ok;
		SQObjectPtr res = get(c.obj, c.key, ok);
		EXPECT_EQ(ok, c.ok);
		// One column serves both outcomes, since a failed lookup leaves its message in the last
		// error.
		EXPECT_EQ(ok ? describe(res) : last_error(), c.expect);
	}
	bool ok;
	get(arr, F(nan), ok);
	EXPECT_FALSE(ok);
	get(str("abc"), F(-nan), ok);
	EXPECT_FALSE(ok);
}

TEST_F(SqSlotsTest, ThisFallsBackToTheRootTable)
{
	set_global("g", I(7));
	// function(other) { local a = g; local b = other.g }
	sq_asm_t a = assembler();
	a.params(2);
	int g = a.lit("g");
	// OP_GET takes target, object and key slot. The first read goes through slot 0, which is
	// "this", and may fall back to the root table; the second goes through slot 1 and must fail,
	// although that table is just as empty and the global exists.
	a.op(OP_LOAD, 2, g).op(OP_GET, 3, 0, 2).op(OP_GET, 4, 1, 2).op(OP_RETURN, 1, 3);
	SQObjectPtr f = closure_of(a), res;
	EXPECT_FALSE(call(f, { table(), table() }, res));
	EXPECT_EQ(last_error(), "the index 'g' does not exist");
	// Without the second read it finds the global.
	sq_asm_t b = assembler();
	int bg = b.lit("g");
	b.op(OP_LOAD, 2, bg).op(OP_GET, 3, 0, 2).op(OP_RETURN, 1, 3);
	ASSERT_TRUE(call(closure_of(b), { table() }, res));
	EXPECT_EQ(_integer(res), 7);
}

TEST_F(SqSlotsTest, AssignmentReachesTheRootTableOnlyForExistingSlots)
{
	set_global("g", I(7));
	// function(key) { this[key] = 8 }
	sq_asm_t a = assembler();
	// Slot 0 is "this", slot 1 the key and slot 2 the value 8. NO_TARGET means that the result of
	// the assignment is not kept.
	a.params(2).op(OP_LOAD_INT, 2, 8).op(OP_SET, NO_TARGET, 0, 1, 2).op(OP_RETURN, NO_TARGET, 0);
	SQObjectPtr f = closure_of(a), res, self = table();
	ASSERT_TRUE(call(f, { self, str("g") }, res));
	EXPECT_EQ(_integer(global("g")), 8);
	// The global was changed in place; no slot of that name may appear in "this", where it would
	// hide the global from later reads.
	EXPECT_FALSE(_table(self)->Get(str("g"), res));
	EXPECT_FALSE(call(f, { self, str("nowhere") }, res));
	EXPECT_EQ(last_error(), "the index 'nowhere' does not exist");
	// The failed assignment must not have created the global either.
	EXPECT_EQ(sq_type(global("nowhere")), OT_NULL);
}

TEST_F(SqSlotsTest, WritesReachTheDelegateThatHasTheKey)
{
	SQObjectPtr d2 = named_table("d2"), d1 = with_delegate(named_table("d1"), d2);
	SQObjectPtr t = with_delegate(table(), d1);
	_table(d2)->NewSlot(str("k"), I(1));
	// The chain is t -> d1 -> d2 and only d2 has "k", so the 1 there becomes 5. The lookups below
	// make sure that neither t nor d1 got a copy of its own.
	ASSERT_TRUE(vm->Set(t, str("k"), I(5), NO_ROOT_FALLBACK));
	SQObjectPtr v;
	EXPECT_FALSE(_table(t)->Get(str("k"), v));
	EXPECT_FALSE(_table(d1)->Get(str("k"), v));
	ASSERT_TRUE(_table(d2)->Get(str("k"), v));
	EXPECT_EQ(_integer(v), 5);
	bool ok;
	EXPECT_EQ(_integer(get(t, str("k"), ok)), 5);

	EXPECT_FALSE(vm->Set(t, str("missing"), I(5), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "the index 'missing' does not exist");
	// An integer has no slots to write at all, so the message names the type and not the key.
	EXPECT_FALSE(vm->Set(I(3), str("k"), I(5), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "trying to set 'integer'");
	SQObjectPtr arr(SQArray::Create(ss, 1));
	EXPECT_FALSE(vm->Set(arr, str("k"), I(5), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "indexing array with string");
	// The array has one element, so index 1 is the first past the end. Writing there is an error
	// and does not append.
	EXPECT_FALSE(vm->Set(arr, I(1), I(5), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "the index '1' does not exist");
}

TEST_F(SqSlotsTest, GetMetamethodsAlongADelegateChain)
{
	// obj -> d1 -> d2. The "_get" in d1 serves obj, the one in d2 serves d1.
	// All plain lookups come first, then the "_get" of the deepest level.
	SQObjectPtr d2 = named_table("d2"), d1 = with_delegate(named_table("d1"), d2);
	SQObjectPtr obj = with_delegate(named_table("obj"), d1);
	_table(d2)->NewSlot(str("deep"), I(3));
	_table(d2)->NewSlot(str("_get"), native(get_throws_null));
	_table(d1)->NewSlot(str("_get"), native(get_answers));
	bool ok;
	// The key is found in d2 by plain lookup, so neither "_get" may run, although d1, which is
	// nearer, has one too.
	EXPECT_EQ(_integer(get(obj, str("deep"), ok)), 3);
	EXPECT_TRUE(g_calls.empty());

	SQObjectPtr res = get(obj, str("x"), ok);
	ASSERT_TRUE(ok);
	EXPECT_EQ(describe(res), "answer");
	// The "_get" of d2 runs first, with d1 as receiver, and throws null. Then the one of d1 runs
	// with obj as receiver and answers.
	const std::vector<std::string> order = { "get d1 x", "get obj x" };
	EXPECT_EQ(g_calls, order);

	// A "_get" that throws null means "not here": the index error follows.
	_table(d1)->NewSlot(str("_get"), native(get_throws_null));
	get(obj, str("x"), ok);
	EXPECT_FALSE(ok);
	EXPECT_EQ(last_error(), "the index 'x' does not exist");
	// One that throws anything else fails the lookup with its error.
	_table(d1)->NewSlot(str("_get"), native(get_throws_text));
	get(obj, str("x"), ok);
	EXPECT_FALSE(ok);
	EXPECT_EQ(last_error(), "no way");
	// ... but below the object itself it only means "not found there".
	_table(d1)->NewSlot(str("_get"), native(get_answers));
	// This "_get" is called for d1, one level below obj, so even its "no way" only sends the
	// search on to the "_get" of d1, which answers for obj.
	_table(d2)->NewSlot(str("_get"), native(get_throws_text));
	EXPECT_EQ(describe(get(obj, str("x"), ok)), "answer");
	// A raw lookup asks nobody.
	g_calls.clear();
	get(obj, str("x"), ok, GET_RAW | GET_NO_ERROR);
	EXPECT_FALSE(ok);
	EXPECT_TRUE(g_calls.empty());
}

TEST_F(SqSlotsTest, LongDelegateChainsNeedNoNativeRecursion)
{
	// Linked directly, as a chain grown at its far end is: a chain as long
	// as lookups walk works, a longer one fails them with an error.
	for(int depth : { SQ_MAX_DELEGATE_DEPTH, 100000 }) {
		SCOPED_TRACE(depth);
		// The first depth is the longest that still works, so both sides of the limit are covered.
		const bool walkable = depth <= SQ_MAX_DELEGATE_DEPTH;
		SQObjectPtr bottom = table(), t = bottom;
		_table(bottom)->NewSlot(str("deep"), I(1));
		for(int i = 1; i < depth; i++) {
			SQObjectPtr upper = table();
			// Setting the pointer directly goes around SetDelegate, so the reference the upper
			// table holds has to be counted by hand. Without it, moving t up would free a lower
			// table that is still linked.
			_table(upper)->_delegate = _table(t);
			__ObjAddRef(_table(t));
			t = upper;
		}
		// The loop stops one short because bottom counts as a table too. For a depth of 3 there
		// are bottom and two more, and top above them is three links away from "deep".
		SQObjectPtr top = table();
		_table(top)->_delegate = _table(t);
		__ObjAddRef(_table(t));
		t = top;
		bool ok;
		SQObjectPtr got = get(t, str("deep"), ok);
		EXPECT_EQ(ok, walkable);
		if(walkable) {
			EXPECT_EQ(_integer(got), 1);
		}
		get(t, str("missing"), ok);
		EXPECT_FALSE(ok);
		EXPECT_EQ(last_error(), walkable ? "the index 'missing' does not exist" : "delegate chain too long");
		EXPECT_EQ(vm->Set(t, str("deep"), I(2), NO_ROOT_FALLBACK), walkable);
		SQObjectPtr v;
		ASSERT_TRUE(_table(bottom)->Get(str("deep"), v));
		// A write that was refused must leave the 1 at the bottom untouched.
		EXPECT_EQ(_integer(v), walkable ? 2 : 1);
		EXPECT_FALSE(vm->Set(t, str("missing"), I(2), NO_ROOT_FALLBACK));
		EXPECT_EQ(last_error(), walkable ? "the index 'missing' does not exist" : "delegate chain too long");
		// After these two, top holds the only reference to the chain from outside, so the end of
		// the scope releases it from the upper end down. A release that took one native call level
		// for each table would need 100000 of them here.
		bottom.Null();
		t.Null();
	}
}

TEST_F(SqSlotsTest, SetMetamethods)
{
	SQObjectPtr d = table(), t = with_delegate(named_table("t"), d);
	_table(d)->NewSlot(str("_set"), native(just_record));
	ASSERT_TRUE(vm->Set(t, str("k"), I(4), NO_ROOT_FALLBACK));
	ASSERT_EQ(g_calls.size(), 1u);
	// The receiver is t, the table written to, and not the delegate that holds "_set"; d has no
	// name and would show up as "table". Returning nothing is enough for the write to count as
	// done.
	EXPECT_EQ(g_calls[0], "called t k 4");
	_table(d)->NewSlot(str("_set"), native(get_throws_null));
	EXPECT_FALSE(vm->Set(t, str("k"), I(4), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "the index 'k' does not exist");

	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("_set"), native(get_throws_text), false));
	SQObjectPtr inst(_class(cls)->CreateInstance());
	// On an instance, too, a thrown text becomes the error of the write unchanged.
	EXPECT_FALSE(vm->Set(inst, str("k"), I(4), NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "no way");
}

TEST_F(SqSlotsTest, InLooksOnlyAtTheObjectItself)
{
	SQObjectPtr d = table(), t = with_delegate(table(), d);
	_table(t)->NewSlot(str("own"), I(1));
	_table(d)->NewSlot(str("inherited"), I(1));
	_table(ss->_table_default_delegate)->NewSlot(str("builtin"), I(1));
	// function(key, obj) { return key in obj }
	sq_asm_t a = assembler();
	// OP_EXISTS takes target, object and key slot, so the object in slot 2 comes before the key in
	// slot 1.
	a.params(3).op(OP_EXISTS, 3, 2, 1).op(OP_RETURN, 1, 3);
	SQObjectPtr f = closure_of(a), res;
	for(const char *key : { "own", "inherited", "builtin", "none" }) {
		ASSERT_TRUE(call(f, { vm->_root_table, str(key), t }, res));
		// The loop variable is a plain character pointer; it is wrapped in a string so that the
		// text is compared and not the address.
		EXPECT_EQ(_integer(res), std::string(key) == "own" ? 1 : 0) << key;
	}
}

TEST_F(SqSlotsTest, NewSlots)
{
	SQObjectPtr d = table(), t = with_delegate(named_table("t"), d);
	_table(d)->NewSlot(str("_newslot"), native(just_record));
	// A new key goes to "_newslot"; an existing one is written.
	ASSERT_TRUE(vm->NewSlot(t, str("k"), I(1), false));
	SQObjectPtr v;
	EXPECT_FALSE(_table(t)->Get(str("k"), v));
	// "name" was put into t by named_table, so this is a plain write and the log still holds just
	// the entry for "k".
	ASSERT_TRUE(vm->NewSlot(t, str("name"), str("u"), false));
	EXPECT_EQ(g_calls, std::vector<std::string>{ "called t k 1" });

	EXPECT_FALSE(vm->NewSlot(table(), SQObjectPtr(), I(1), false));
	EXPECT_EQ(last_error(), "null cannot be used as index");
	EXPECT_FALSE(vm->NewSlot(I(1), str("k"), I(1), false));
	EXPECT_EQ(last_error(), "indexing integer with string");

	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(vm->NewSlot(cls, str("field"), I(1), false));
	// Creating the first instance closes the class to new fields, so "field" has to be added
	// before this line and "other" fails after it.
	SQObjectPtr inst(_class(cls)->CreateInstance());
	EXPECT_FALSE(vm->NewSlot(inst, str("k"), I(1), false));
	EXPECT_EQ(last_error(), "class instances do not support the new slot operator");
	EXPECT_FALSE(vm->NewSlot(cls, str("other"), I(1), false));
	EXPECT_EQ(last_error(), "trying to modify a class that has already been instantiated");
	// The last argument makes the slot static, and a static slot is still accepted after the class
	// has been instantiated.
	ASSERT_TRUE(vm->NewSlot(cls, str("counter"), I(1), true));

	EXPECT_FALSE(vm->NewSlotA(table(), str("k"), I(1), SQObjectPtr(), false, false));
	EXPECT_EQ(last_error(), "object must be a class");
	SQObjectPtr cls2(SQClass::Create(ss, nullptr)), attrs = table();
	ASSERT_TRUE(vm->NewSlotA(cls2, str("m"), I(2), attrs, false, false));
	ASSERT_TRUE(_class(cls2)->GetAttributes(str("m"), v));
	// The same table must come back, not an equal one, so the raw values are compared.
	EXPECT_EQ(_rawval(v), _rawval(attrs));
	// A "_newmember" takes over and nothing is created.
	ASSERT_TRUE(_class(cls2)->NewSlot(ss, str("_newmember"), native(just_record), false));
	g_calls.clear();
	ASSERT_TRUE(vm->NewSlotA(cls2, str("n"), I(3), SQObjectPtr(), true, false));
	// The hook gets the class, the key, the value, the attributes and the static flag. The flag is
	// logged by type only, so this does not check its value.
	EXPECT_EQ(g_calls, std::vector<std::string>{ "called class n 3 null bool" });
	EXPECT_FALSE(_class(cls2)->Get(str("n"), v));
	// With the last argument set, "_newmember" is passed over and the member is really created.
	ASSERT_TRUE(vm->NewSlotA(cls2, str("n"), I(3), SQObjectPtr(), true, true));
	EXPECT_TRUE(_class(cls2)->Get(str("n"), v));
}

TEST_F(SqSlotsTest, DeleteSlots)
{
	SQObjectPtr t = table(), res;
	_table(t)->NewSlot(str("k"), I(5));
	ASSERT_TRUE(vm->DeleteSlot(t, str("k"), res));
	EXPECT_EQ(_integer(res), 5);
	EXPECT_FALSE(_table(t)->Get(str("k"), res));
	// Deleting a key that is already gone is an error, not a silent success.
	EXPECT_FALSE(vm->DeleteSlot(t, str("k"), res));
	EXPECT_EQ(last_error(), "the index 'k' does not exist");

	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	SQObjectPtr inst(_class(cls)->CreateInstance());
	EXPECT_FALSE(vm->DeleteSlot(inst, str("k"), res));
	EXPECT_EQ(last_error(), "cannot delete a slot from instance");
	EXPECT_FALSE(vm->DeleteSlot(I(1), str("k"), res));
	EXPECT_EQ(last_error(), "attempt to delete a slot from a integer");

	SQObjectPtr d = table(), t2 = with_delegate(named_table("t2"), d);
	// The native is reused for its return value: what "_delslot" returns becomes the result of the
	// deletion.
	_table(d)->NewSlot(str("_delslot"), native(get_answers));
	ASSERT_TRUE(vm->DeleteSlot(t2, str("name"), res));
	EXPECT_EQ(describe(res), "answer");
	// The metamethod replaces the deletion, so the slot is still there unless the metamethod
	// removes it.
	EXPECT_TRUE(_table(t2)->Get(str("name"), res));
}

TEST_F(SqSlotsTest, Clones)
{
	SQObjectPtr arr(SQArray::Create(ss, 0)), elem = table(), res;
	_array(arr)->Append(elem);
	ASSERT_TRUE(vm->Clone(arr, res));
	ASSERT_NE(_rawval(res), _rawval(arr));
	// The copy is shallow: a new array that shares the very same element table.
	EXPECT_EQ(_rawval(_array(res)->_values[0]), _rawval(elem));

	EXPECT_FALSE(vm->Clone(I(1), res));
	EXPECT_EQ(last_error(), "cloning a integer");

	// "_cloned" runs on the copy with the source as argument.
	SQObjectPtr d = table(), t = with_delegate(named_table("source"), d);
	_table(d)->NewSlot(str("_cloned"), native(just_record));
	ASSERT_TRUE(vm->Clone(t, res));
	// The copy already has its slots when the hook runs, which is why the receiver prints as
	// "source". The argument is shown by type only.
	EXPECT_EQ(g_calls, std::vector<std::string>{ "called source table" });
	EXPECT_NE(_rawval(res), _rawval(t));

	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("f"), I(1), false));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("_cloned"), native(get_throws_text), false));
	SQObjectPtr inst(_class(cls)->CreateInstance());
	// The result still holds the copy from above. It is emptied so that the last check can tell
	// that a failed clone hands nothing out.
	res.Null();
	EXPECT_FALSE(vm->Clone(inst, res));
	EXPECT_EQ(last_error(), "no way");
	EXPECT_EQ(sq_type(res), OT_NULL);
}

// --- foreach ---------------------------------------------------------------------

SQInteger nexti_counts_to_three(HSQUIRRELVM v)
{
	const SQObjectPtr &itr = v->_stack[v->_stack_base + 1];
	// The previous key is the first argument and is null in the first round. The keys are
	// therefore 0, 1 and 2, and the null returned after 2 ends the loop.
	SQInteger next = sq_type(itr) == OT_NULL ? 0 : _integer(itr) + 1;
	if(next < 3) {
		v->Push(SQObjectPtr(next));
	}
	else {
		v->PushNull();
	}
	return 1;
}

// Returns a key the instance does not have, so that the lookup of the value which follows must
// fail.
SQInteger nexti_bad_key(HSQUIRRELVM v)
{
	v->Push(SQObjectPtr(SQString::Create(v->_sharedstate, "nope", -1)));
	return 1;
}

SQInteger get_by_number(HSQUIRRELVM v)
{
	const SQObjectPtr &key = v->_stack[v->_stack_base + 1];
	// Other keys are answered with a thrown null, "not here", so that they end in the usual index
	// error. The key 2 gives 20.
	if(sq_type(key) != OT_INTEGER) {
		v->_last_error.Null();
		return SQ_ERROR;
	}
	v->Push(SQObjectPtr(SQInteger(_integer(key) * 10)));
	return 1;
}

class SqForeachTest : public SqSlotsTest {
protected:
	// function(c) { local s = ""; foreach(k, v in c) s += k + "=" + v + ";"; return s }
	bool iterate(const SQObjectPtr &container, SQObjectPtr &res)
	{
		sq_asm_t a = assembler();
		a.params(2).stack(10);
		// Slot 1 is the container and slot 2 the text built so far. Slots 3, 4 and 5 are the key,
		// the value and the hidden iterator, which must start as null, and slot 6 holds the
		// literals.
		int eq = a.lit("="), semi = a.lit(";"), empty = a.lit("");
		a.op(OP_LOAD, 2, empty).op(OP_LOAD_NULLS, 3, 3);
		a.label("next").jump(OP_FOREACH, 1, "done", 3).jump(OP_POST_FOREACH, 1, "done", 3);
		// OP_ADD takes target, right operand and left operand, so slot 3 is appended to the text
		// in slot 2. Swapping the two would put the pieces in front.
		a.op(OP_ADD, 2, 3, 2).op(OP_LOAD, 6, eq).op(OP_ADD, 2, 6, 2).op(OP_ADD, 2, 4, 2);
		a.op(OP_LOAD, 6, semi).op(OP_ADD, 2, 6, 2).jump(OP_JUMP, 0, "next");
		a.label("done").op(OP_RETURN, 1, 2);
		return call(closure_of(a), { vm->_root_table, container }, res);
	}
};

TEST_F(SqForeachTest, EveryIterableType)
{
	SQObjectPtr arr(SQArray::Create(ss, 0)), res;
	_array(arr)->Append(str("a"));
	_array(arr)->Append(I(7));
	ASSERT_TRUE(iterate(arr, res));
	EXPECT_EQ(text(res), "0=a;1=7;");

	ASSERT_TRUE(iterate(str("hi"), res));
	// Iterating a string yields byte values and not characters: 'h' is 104 and 'i' is 105.
	EXPECT_EQ(text(res), "0=104;1=105;");

	SQObjectPtr t = table();
	_table(t)->NewSlot(str("k"), I(1));
	ASSERT_TRUE(iterate(t, res));
	EXPECT_EQ(text(res), "k=1;");

	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("f"), I(2), false));
	ASSERT_TRUE(iterate(cls, res));
	EXPECT_EQ(text(res), "f=2;");

	// An empty container leaves the loop before the first pass, and the text stays as it was
	// loaded.
	ASSERT_TRUE(iterate(SQObjectPtr(SQArray::Create(ss, 0)), res));
	EXPECT_EQ(text(res), "");
}

TEST_F(SqForeachTest, InstancesIterateThroughNexti)
{
	SQObjectPtr cls(SQClass::Create(ss, nullptr)), res;
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("_nexti"), native(nexti_counts_to_three), false));
	// "_nexti" supplies only the keys; the values come from a normal lookup, which ends up in this
	// "_get" because the class has no slots named by number.
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("_get"), native(get_by_number), false));
	SQObjectPtr inst(_class(cls)->CreateInstance());
	ASSERT_TRUE(iterate(inst, res)) << last_error();
	EXPECT_EQ(text(res), "0=0;1=10;2=20;");

	SQObjectPtr bad(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(bad)->NewSlot(ss, str("_nexti"), native(nexti_bad_key), false));
	EXPECT_FALSE(iterate(SQObjectPtr(_class(bad)->CreateInstance()), res));
	EXPECT_EQ(last_error(), "_nexti returned an invalid idx");

	// A class without "_nexti" is a different failure from one whose "_nexti" returns a bad key,
	// and has its own message.
	SQObjectPtr none(SQClass::Create(ss, nullptr));
	EXPECT_FALSE(iterate(SQObjectPtr(_class(none)->CreateInstance()), res));
	EXPECT_EQ(last_error(), "_nexti failed");

	SQObjectPtr ud(SQUserData::Create(ss, 8));
	EXPECT_FALSE(iterate(ud, res));
	EXPECT_EQ(last_error(), "cannot iterate userdata");
	EXPECT_FALSE(iterate(I(3), res));
	EXPECT_EQ(last_error(), "cannot iterate integer");
}

TEST_F(SqForeachTest, AForeignIteratorStartsOver)
{
	// The hidden iterator slot holds a string when the loop starts.
	SQObjectPtr arr(SQArray::Create(ss, 0)), res;
	_array(arr)->Append(I(1));
	sq_asm_t a = assembler();
	a.params(2).stack(8);
	int junk = a.lit("junk");
	// Slot 2 is the sum, slots 3 and 4 are the key and the value, and slot 5 is the iterator with
	// the string in it. The loop must begin at the first element, which gives 0 + 1 = 1.
	a.op(OP_LOAD_INT, 2, 0).op(OP_LOAD_NULLS, 3, 2).op(OP_LOAD, 5, junk);
	a.label("next").jump(OP_FOREACH, 1, "done", 3).jump(OP_POST_FOREACH, 1, "done", 3);
	a.op(OP_ADD, 2, 4, 2).jump(OP_JUMP, 0, "next");
	a.label("done").op(OP_RETURN, 1, 2);
	ASSERT_TRUE(call(closure_of(a), { vm->_root_table, arr }, res));
	EXPECT_EQ(_integer(res), 1);
}

// --- closures and classes ------------------------------------------------------------

TEST_F(SqSlotsTest, ClosuresTakeDefaultsAndOutersFromTheirMaker)
{
	// function outer(x) {
	//   local mid = function() {
	//     return function(a = 40) { return a + x }   // x two levels out
	//   }
	//   return mid()
	// }
	sq_asm_t in = assembler();
	in.params(2).stack(4).defparam(2);  // the default is made in slot 2 of mid
	// Slot 1 is the parameter a, and x is fetched into slot 2 from outer 0.
	in.op(OP_GET_OUTER, 2, 0).op(OP_ADD, 2, 2, 1).op(OP_RETURN, 1, 2);
	// A closure can capture only from the function that makes it, so x passes through mid: outer 0
	// here is outer 0 of mid, which in turn is slot 1 of the outermost function.
	in.outer(OUTER_OF_OUTER, 0);
	sq_asm_t mid = assembler();
	mid.stack(4).outer(OUTER_OF_LOCAL, 1);
	int inf = mid.func(in.build());
	// OP_CLOSURE picks up the default from slot 2 at the moment the closure is made, so the 40 has
	// to be loaded before it.
	mid.op(OP_LOAD_INT, 2, 40).op(OP_CLOSURE, 1, inf).op(OP_RETURN, 1, 1);
	SQObjectPtr midproto = mid.build();
	sq_asm_t out = assembler();
	out.params(2).stack(6);
	int mf = out.func(midproto);
	// The called closure needs a receiver, so "this" is copied to slot 3, where the arguments of
	// the call begin; the count of 1 covers just that.
	out.op(OP_CLOSURE, 2, mf).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1).op(OP_RETURN, 1, 2);
	SQObjectPtr outer = closure_of(out), made, res;
	ASSERT_TRUE(call(outer, { vm->_root_table, I(2) }, made)) << last_error();
	ASSERT_EQ(sq_type(made), OT_CLOSURE);
	// The outermost function has returned by now, so the captured x must have outlived its stack
	// slot. The default gives 40 + 2 = 42, and an explicit 1 gives 1 + 2 = 3.
	ASSERT_TRUE(call(made, { vm->_root_table }, res)) << last_error();
	EXPECT_EQ(_integer(res), 42);
	ASSERT_TRUE(call(made, { vm->_root_table, I(1) }, res));
	EXPECT_EQ(_integer(res), 3);

	// Without a root table no closure can be made.
	vm->_root_table.Null();
	// The receiver is a fresh table here, as the root table is gone.
	EXPECT_FALSE(call(outer, { table(), I(2) }, made));
	EXPECT_EQ(last_error(), "cannot create a closure without a root table");
}

SQInteger inherited_hook(HSQUIRRELVM v)
{
	record(v, "inherited");
	return 0;
}

TEST_F(SqSlotsTest, ClassesDeriveCallInheritedAndKnowTheirBase)
{
	SQObjectPtr base(SQClass::Create(ss, nullptr)), attrs = named_table("attrs");
	ASSERT_TRUE(_class(base)->NewSlot(ss, str("_inherited"), native(inherited_hook), false));
	// function(b, a) { class C extends b </ a /> {}; return C }, then the
	// same without attributes
	for(int with_attrs = 1; with_attrs >= 0; with_attrs--) {
		sq_asm_t a = assembler();
		// The operands are target, base class slot and attributes slot; NO_TARGET in the last of
		// these means a class without attributes.
		a.params(3).op(OP_NEW_OBJECT, 3, 1, with_attrs ? 2 : NO_TARGET, NEW_CLASS).op(OP_RETURN, 1, 3);
		SQObjectPtr res;
		g_calls.clear();
		ASSERT_TRUE(call(closure_of(a), { vm->_root_table, base, attrs }, res)) << last_error();
		ASSERT_EQ(sq_type(res), OT_CLASS);
		EXPECT_EQ(_class(res)->_base, _class(base));
		// The hook of the base runs with the new class as receiver and the attributes as argument,
		// or null when there are none.
		EXPECT_EQ(g_calls, std::vector<std::string>{ with_attrs ? "inherited class table" : "inherited class null" });
		EXPECT_EQ(_rawval(_class(res)->_attributes), with_attrs ? _rawval(attrs) : 0u);
	}
	sq_asm_t bad = assembler();
	bad.params(2).op(OP_NEW_OBJECT, 2, 1, NO_TARGET, NEW_CLASS).op(OP_RETURN, 1, 2);
	SQObjectPtr res;
	// Slot 1 holds an integer where a class is expected, so making the class must fail before
	// anything is returned.
	EXPECT_FALSE(call(closure_of(bad), { vm->_root_table, I(1) }, res));
	EXPECT_EQ(last_error(), "trying to inherit from a integer");

	// A method stored in a derived class sees the base through OP_GET_BASE.
	sq_asm_t m = assembler();
	m.op(OP_GET_BASE, 1).op(OP_RETURN, 1, 1);
	SQObjectPtr derived(SQClass::Create(ss, _class(base)));
	ASSERT_TRUE(vm->NewSlot(derived, str("m"), closure_of(m), false));
	SQObjectPtr method;
	// Fetches the method back from the class, so that the call runs what the class holds and not
	// the closure that was passed in.
	ASSERT_TRUE(_class(derived)->Get(str("m"), method));
	ASSERT_TRUE(call(method, res));
	EXPECT_EQ(_rawval(res), _rawval(base));
}

TEST_F(SqSlotsTest, Instanceof)
{
	SQObjectPtr base(SQClass::Create(ss, nullptr));
	SQObjectPtr derived(SQClass::Create(ss, _class(base)));
	SQObjectPtr inst(_class(derived)->CreateInstance()), res;
	sq_asm_t a = assembler();
	// The class is in slot 2 and the object in slot 1. The instance belongs to derived and must
	// also count as one of base.
	a.params(3).op(OP_INSTANCEOF, 3, 2, 1).op(OP_RETURN, 1, 3);
	SQObjectPtr f = closure_of(a);
	ASSERT_TRUE(call(f, { vm->_root_table, inst, base }, res));
	EXPECT_EQ(_integer(res), 1);
	ASSERT_TRUE(call(f, { vm->_root_table, table(), base }, res));
	// A left side that is no instance simply gives false; only a right side that is no class is an
	// error.
	EXPECT_EQ(_integer(res), 0);
	EXPECT_FALSE(call(f, { vm->_root_table, inst, table() }, res));
	EXPECT_EQ(last_error(), "cannot apply instanceof between a table and a instance");
}

} // namespace

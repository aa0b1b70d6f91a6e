/*
 * Exercises the shared state: its metamethod names, scratch pad, default delegates, compiled type
 * masks, host reference table and cycle collector. The collector tests build objects, drop the C++
 * holders so that only cycles, the root table, the VM stack or host references keep them, then run
 * a pass and compare the chain with the baseline from SetUp. Several release hooks talk to their
 * test through globals, which the test must set before it drops or collects the object. The last
 * test deletes a whole state and checks that hooks ran and memory was returned.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqapi.h"
#include "squirrel/squirrel/sqarray.h"
#include "squirrel/squirrel/sqclass.h"
#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqfuncproto.h"
#include "squirrel/squirrel/squserdata.h"

#include <vector>

namespace {

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

using SqSharedStateTest = SqVmTest;

TEST_F(SqSharedStateTest, MetamethodNamesMapToTheirIndices)
{
	// The order must follow the MT_ enum, because the loop uses the position in this list as the
	// expected index.
	const char *names[MT_LAST] = { "_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof",
	                               "_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring",
	                               "_newmember", "_inherited" };
	for(SQInteger i = 0; i < MT_LAST; i++) {
		EXPECT_EQ(ss->GetMetaMethodIdxByName(str(names[i])), i) << names[i];
		// Both sides are the same interned string, so comparing pointers is enough.
		EXPECT_EQ(_string((*ss->_metamethods)[SQUnsignedInteger(i)]), _string(str(names[i])));
	}
	// An ordinary string, a value that is not a string and null all answer -1 rather than index 0,
	// which belongs to _add.
	EXPECT_EQ(ss->GetMetaMethodIdxByName(str("_other")), -1);
	EXPECT_EQ(ss->GetMetaMethodIdxByName(I(0)), -1);
	EXPECT_EQ(ss->GetMetaMethodIdxByName(SQObjectPtr()), -1);
	EXPECT_STREQ(_stringval(ss->_constructoridx), "constructor");
	ASSERT_EQ(ss->_systemstrings->size(), 15u);
	EXPECT_STREQ(_stringval((*ss->_systemstrings)[0]), "null");
	EXPECT_STREQ(_stringval((*ss->_systemstrings)[14]), "bool");
}

// Small requests keep the pad: a loop building strings must not give it
// back and take it again.
TEST_F(SqSharedStateTest, ScratchPadGrowsByHalfAndNeverShrinks)
{
	// A request larger than the pad sets the size to the request plus half: 100 gives 150, and
	// later 200 gives 300. Requests that fit, 0 included, leave it alone.
	struct { SQInteger ask, size; } steps[] = { { 100, 150 }, { 4, 150 }, { 10, 150 }, { 0, 150 }, { 200, 300 }, { 1, 300 } };
	for(auto &s : steps) {
		ss->GetScratchPad(s.ask);
		EXPECT_EQ(ss->GetScratchPadSize(), s.size) << "asking for " << s.ask;
	}
}

TEST_F(SqSharedStateTest, DefaultDelegatesAndTablesExist)
{
	SQObjectPtr *delegates[] = { &ss->_table_default_delegate, &ss->_array_default_delegate,
	                             &ss->_string_default_delegate, &ss->_number_default_delegate,
	                             &ss->_generator_default_delegate, &ss->_closure_default_delegate,
	                             &ss->_thread_default_delegate, &ss->_class_default_delegate,
	                             &ss->_instance_default_delegate, &ss->_weakref_default_delegate };
	for(SQObjectPtr *d : delegates) {
		EXPECT_EQ(sq_type(*d), OT_TABLE);
	}
	EXPECT_EQ(sq_type(ss->_registry), OT_TABLE);
	EXPECT_EQ(sq_type(ss->_consttable), OT_TABLE);
}

SQInteger dummy_native(HSQUIRRELVM) { return 0; }

TEST_F(SqSharedStateTest, DelegateFromRegistrationRecords)
{
	// The record with a null name ends the list. "any" has no type mask, so its closure gets an
	// empty _typecheck, while "t" compiles to one entry.
	const SQRegFunction good[] = { { "len", dummy_native, 1, "t" }, { "any", dummy_native, -2, nullptr },
	                               { nullptr, nullptr, 0, nullptr } };
	SQObjectPtr d = CreateDefaultDelegate(ss, good);
	ASSERT_EQ(sq_type(d), OT_TABLE);
	SQObjectPtr v;
	ASSERT_TRUE(_table(d)->Get(str("len"), v));
	ASSERT_EQ(sq_type(v), OT_NATIVECLOSURE);
	EXPECT_EQ(_nativeclosure(v)->_nparamscheck, 1);
	EXPECT_STREQ(_stringval(_nativeclosure(v)->_name), "len");
	ASSERT_EQ(_nativeclosure(v)->_typecheck.size(), 1u);
	ASSERT_TRUE(_table(d)->Get(str("any"), v));
	EXPECT_EQ(_nativeclosure(v)->_typecheck.size(), 0u);

	// One bad mask spoils the whole delegate: "len" is valid, but "q" is no type letter, so the
	// result is null and not a partly filled table.
	const SQRegFunction bad[] = { { "len", dummy_native, 1, "t" }, { "x", dummy_native, 1, "q" },
	                              { nullptr, nullptr, 0, nullptr } };
	EXPECT_EQ(sq_type(CreateDefaultDelegate(ss, bad)), OT_NULL);
}

TEST(SqTypemask, CompiledEntries)
{
	// Each entry is the bit set accepted for one parameter. Letters side by side or parted by
	// spaces start new parameters, and | joins alternatives into one: "c x|y|t" gives two entries,
	// the second being instance, class or table. The dot gives -1, all bits set, so in "i|." it
	// absorbs the integer bit.
	struct { const char *mask; bool ok; std::vector<SQInteger> entries; } cases[] = {
		{ ".t|o", true, { -1, _RT_TABLE | _RT_NULL } },
		{ "c x|y|t", true, { _RT_CLOSURE | _RT_NATIVECLOSURE, _RT_INSTANCE | _RT_CLASS | _RT_TABLE } },
		{ "s n  n", true, { _RT_STRING, _RT_INTEGER | _RT_FLOAT, _RT_INTEGER | _RT_FLOAT } },
		{ "n|b", true, { _RT_INTEGER | _RT_FLOAT | _RT_BOOL } },
		{ "i|.", true, { -1 } },
		{ "oifbstaugpvxr", true, { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x1000, 0x8000, 0x10000 } },
		{ "", true, {} },
		{ "n| ", true, {} },  // an alternative left open at the end is dropped
		{ "t|", false, {} },
		{ "t |o", false, {} },
		{ "|t", false, {} },
		{ "z", false, {} },
	};
	for(auto &c : cases) {
		SQIntVec res;
		EXPECT_EQ(CompileTypemask(res, c.mask), c.ok) << '"' << c.mask << '"';
		// After a refused mask the contents of res are not examined, since entries may have been
		// added before the error was met.
		if(c.ok) {
			std::vector<SQInteger> got;
			for(SQUnsignedInteger i = 0; i < res.size(); i++) {
				got.push_back(res[i]);
			}
			EXPECT_EQ(got, c.entries) << '"' << c.mask << '"';
		}
	}
}

TEST_F(SqSharedStateTest, ReferenceTableCountsHostReferences)
{
	RefTable &refs = ss->_refs_table;
	SQObjectPtr t = table();
	// Two host references share one slot with a count of 2, and the slot itself holds a single
	// reference to the table, so _uiRef is 2: t and the slot.
	refs.AddRef(t);
	refs.AddRef(t);
	EXPECT_EQ(refs.SlotsUsed(), 1u);
	EXPECT_EQ(refs.GetRefCount(t), 2u);
	EXPECT_EQ(_table(t)->_uiRef, 2u);
	// Release answers true just when the last host reference goes, which is also when the slot
	// lets go of the value.
	EXPECT_FALSE(refs.Release(t));
	EXPECT_TRUE(refs.Release(t));
	EXPECT_EQ(_table(t)->_uiRef, 1u);
	EXPECT_EQ(refs.SlotsUsed(), 0u);
	EXPECT_FALSE(refs.Release(t));  // never added now: refused, not a crash

	std::vector<SQObjectPtr> values;
	for(int i = 0; i < 5; i++) {
		values.push_back(table());
	}
	for(int i = 0; i < 4; i++) {
		refs.AddRef(values[size_t(i)]);
	}
	// Four values fill four slots, and the fifth doubles the table to 8. The loop after it checks
	// that every entry was carried over with its count.
	EXPECT_EQ(refs.NumSlots(), 4u);
	refs.AddRef(values[4]);
	EXPECT_EQ(refs.NumSlots(), 8u);
	for(int i = 0; i < 5; i++) {
		EXPECT_EQ(refs.GetRefCount(values[size_t(i)]), 1u);
	}
	for(int i = 0; i < 5; i++) {
		EXPECT_TRUE(refs.Release(values[size_t(i)]));
	}
}

TEST_F(SqSharedStateTest, AskingACountPinsTheValueUntilAddAndRelease)
{
	RefTable &refs = ss->_refs_table;
	SQObjectPtr t = table();
	// Asking for an unknown value creates an entry with count 0, and that entry holds the value:
	// _uiRef rises from 1 to 2.
	EXPECT_EQ(refs.GetRefCount(t), 0u);
	EXPECT_EQ(_table(t)->_uiRef, 2u);
	// A resize moves such an entry along.
	std::vector<SQObjectPtr> more;
	// Six more values and the entry for t make seven, more than four slots can take, so the table
	// has to resize.
	for(int i = 0; i < 6; i++) {
		more.push_back(table());
		refs.AddRef(more.back());
	}
	EXPECT_EQ(refs.GetRefCount(t), 0u);
	// The count goes from 0 to 1 and back, and reaching 0 through Release is what removes the
	// entry and its hold on t.
	refs.AddRef(t);
	EXPECT_TRUE(refs.Release(t));
	EXPECT_EQ(_table(t)->_uiRef, 1u);
	for(auto &m : more) {
		refs.Release(m);
	}
}

// --- the cycle collector ------------------------------------------------------

class SqGcTest : public SqVmTest {
protected:
	void SetUp() override
	{
		SqVmTest::SetUp();
		// Taken after the base SetUp, so the objects that the VM itself needs are left out of
		// later differences.
		baseline = chain_length();
	}
	bool no_marks() const
	{
		// The mark shares _uiRef with the count, so one left behind would make the count wrong and
		// keep the object from being freed.
		for(SQCollectable *c = ss->_gc_chain; c; c = c->_next) {
			if(c->_uiRef & MARK_FLAG) {
				return false;
			}
		}
		return true;
	}
	// A pair of tables referring to each other and to nothing else.
	void make_pair(SQTable **a_out = nullptr, SQTable **b_out = nullptr)
	{
		// Both locals go at the end of this function, leaving each table with one reference from
		// the other. The pointers handed out are not counted and dangle once the pair is
		// collected.
		SQObjectPtr a = table(), b = table();
		_table(a)->NewSlot(str("other"), b);
		_table(b)->NewSlot(str("other"), a);
		if(a_out) {
			*a_out = _table(a);
		}
		if(b_out) {
			*b_out = _table(b);
		}
	}
	SQInteger baseline = 0;
};

TEST_F(SqGcTest, AnUnreachablePairSurvivesUntilAPassAndCountsOnce)
{
	make_pair();
	EXPECT_EQ(chain_length(), baseline + 2);
	// Two objects go but the answer is 1: emptying the first table drops the last reference to the
	// second, which is then freed by its count and not by the sweep.
	EXPECT_EQ(ss->CollectGarbage(vm), 1);
	EXPECT_EQ(chain_length(), baseline);
	EXPECT_TRUE(no_marks());
	EXPECT_EQ(ss->CollectGarbage(vm), 0);
}

TEST_F(SqGcTest, ReachableCyclesSurviveUntouched)
{
	SQTable *a, *b;
	make_pair(&a, &b);
	root()->NewSlot(str("keep"), SQObjectPtr(a));
	SQObjectPtr held = table();                     // reachable from a C++ value only:
	ss->_refs_table.AddRef(held);                   // the host pins it
	SQObjectPtr onstack = table();
	vm->Push(onstack);                              // or it sits on the VM stack
	onstack.Null();
	EXPECT_EQ(ss->CollectGarbage(vm), 0);
	// The pair, held and the table on the VM stack.
	EXPECT_EQ(chain_length(), baseline + 4);
	SQObjectPtr v;
	ASSERT_TRUE(a->Get(str("other"), v));
	EXPECT_EQ(_table(v), b);
	EXPECT_TRUE(no_marks());
	// The root's slot and b's slot. An exact value also shows that the pass gave back whatever it
	// took.
	EXPECT_EQ(a->_uiRef, 2u);
	ss->_refs_table.Release(held);
}

TEST_F(SqGcTest, ResurrectionHandsOutTheUnreachableObjects)
{
	SQTable *a, *b;
	make_pair(&a, &b);
	// an unreachable prototype and a closed outer in a cycle with a closure
	SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 1, 0, 0, 0));
	SQObjectPtr clo(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	SQOuter *o = SQOuter::Create(ss, nullptr);
	// An outer whose _valptr points at its own _value is closed: it no longer refers to a stack
	// slot.
	o->_valptr = &o->_value;
	o->_value = clo;
	_closure(clo)->_outervalues[0] = o;
	proto.Null();
	clo.Null();
	// Two tables, the prototype, the closure and the outer.
	EXPECT_EQ(chain_length(), baseline + 5);

	SQInteger top = vm->_top;
	// The answer counts all five unreachable objects, but the array pushed on the stack leaves out
	// the prototype and the outer, which are not values a script may hold.
	EXPECT_EQ(ss->ResurrectUnreachable(vm), 5);
	ASSERT_EQ(vm->_top, top + 1);
	SQObjectPtr arr = vm->Top();
	vm->Pop();
	ASSERT_EQ(sq_type(arr), OT_ARRAY);
	EXPECT_EQ(_array(arr)->Size(), 3);  // the two tables and the closure
	bool seen_a = false, seen_b = false;
	for(SQInteger i = 0; i < _array(arr)->Size(); i++) {
		SQObjectPtr v;
		_array(arr)->Get(i, v);
		EXPECT_NE(sq_type(v), OT_FUNCPROTO);
		EXPECT_NE(sq_type(v), OT_OUTER);
		seen_a |= sq_type(v) == OT_TABLE && _table(v) == a;
		seen_b |= sq_type(v) == OT_TABLE && _table(v) == b;
	}
	EXPECT_TRUE(seen_a && seen_b);
	EXPECT_TRUE(no_marks());
	EXPECT_EQ(chain_length(), baseline + 6);  // and the array
	// Held where the roots reach it, the array keeps them all alive.
	root()->NewSlot(str("found"), arr);
	EXPECT_EQ(ss->CollectGarbage(vm), 0);
	EXPECT_EQ(chain_length(), baseline + 6);
	root()->Remove(str("found"));
	arr.Null();
	// Just how many the sweep itself frees depends on the order of the chain, since objects it
	// empties take others with them by their counts. The chain length is the exact check.
	EXPECT_GT(ss->CollectGarbage(vm), 0);
	EXPECT_EQ(chain_length(), baseline);
}

TEST_F(SqGcTest, ResurrectionWithNothingUnreachablePushesNull)
{
	// A null is pushed even when nothing was found, so a caller can pop one value in either case.
	EXPECT_EQ(ss->ResurrectUnreachable(vm), 0);
	EXPECT_EQ(sq_type(vm->Top()), OT_NULL);
	vm->Pop();
}

// Marking follows a million-long chain of tables without native recursion,
// and sweeping an unreachable one frees it without recursion as well.
TEST_F(SqGcTest, DeepStructuresAreMarkedAndSweptWithoutRecursion)
{
	const int n = 1000000;
	SQObjectPtr key = str("next");
	// The bottom is one table and the million links above it are one-element arrays, which gives n
	// + 1 objects. The table is there so that the ring can be closed later.
	SQObjectPtr head = table();
	SQTable *first = _table(head);
	for(int i = 0; i < n; i++) {
		SQObjectPtr node(SQArray::Create(ss, 1));
		_array(node)->Set(0, head);
		head = node;
	}
	root()->NewSlot(key, head);
	head.Null();
	EXPECT_EQ(ss->CollectGarbage(vm), 0);
	EXPECT_EQ(chain_length(), baseline + n + 1);
	EXPECT_TRUE(no_marks());
	// close the chain into a cycle and drop it from the root
	SQObjectPtr last;
	root()->Get(key, last);
	// last is the outermost array, so bottom -> top makes the whole chain one cycle and the counts
	// alone can no longer free it.
	first->NewSlot(key, last);
	last.Null();
	root()->Remove(key);
	EXPECT_EQ(chain_length(), baseline + n + 1);
	EXPECT_GE(ss->CollectGarbage(vm), 1);
	EXPECT_EQ(chain_length(), baseline);
}

// A release hook gets only a pointer and a size, so the state and the place for the new object
// reach it through globals.
SQSharedState *hook_state = nullptr;
SQObjectPtr *hook_made = nullptr;

SQInteger making_hook(SQUserPointer, SQInteger)
{
	// a release hook that creates an object during the sweep
	*hook_made = SQObjectPtr(SQTable::Create(hook_state, 0));
	return 0;
}

TEST_F(SqGcTest, ObjectsMadeDuringTheSweepStayOnTheChain)
{
	SQObjectPtr made;
	hook_state = ss;
	hook_made = &made;
	SQObjectPtr t = table();
	SQObjectPtr u(SQUserData::Create(ss, 8));
	_userdata(u)->_hook = making_hook;
	_table(t)->NewSlot(str("u"), u);
	_userdata(u)->SetDelegate(_table(t));  // user data -> table -> user data
	u.Null();
	t.Null();
	// The hook runs inside this call and links a new table into the chain while the sweep is
	// walking it.
	EXPECT_EQ(ss->CollectGarbage(vm), 1);
	ASSERT_EQ(sq_type(made), OT_TABLE);
	EXPECT_EQ(chain_length(), baseline + 1);
	bool found = false;
	// The right length alone would not prove that the new table is linked in, so it is looked for
	// by address.
	for(SQCollectable *c = ss->_gc_chain; c; c = c->_next) {
		found |= c == _table(made);
	}
	EXPECT_TRUE(found);
	made.Null();
	EXPECT_EQ(chain_length(), baseline);
}

SQVM *collecting_vm = nullptr;
// Starts at -1 so that a hook that never ran cannot pass for one that collected 0 objects.
SQInteger collected_in_hook = -1;
SQInteger resurrected_in_hook = -1;

SQInteger collecting_hook(SQUserPointer, SQInteger)
{
	collected_in_hook = collecting_vm->_sharedstate->CollectGarbage(collecting_vm);
	resurrected_in_hook = collecting_vm->_sharedstate->ResurrectUnreachable(collecting_vm);
	// ResurrectUnreachable leaves one value on the VM stack even when it finds nothing, so it is
	// popped to keep the stack level.
	collecting_vm->Pop();
	return 0;
}

// A host hook that collects while objects are being freed: the objects
// already dying must be left to the release work list, not swept again.
TEST_F(SqGcTest, CollectingFromAReleaseHookLeavesDyingObjectsAlone)
{
	collecting_vm = vm;
	collected_in_hook = resurrected_in_hook = -1;
	SQObjectPtr u(SQUserData::Create(ss, 8));
	_userdata(u)->_hook = collecting_hook;
	SQObjectPtr arr(SQArray::Create(ss, 0));
	for(int i = 0; i < 10; i++) {
		_array(arr)->Append(table());
	}
	_array(arr)->Append(u);  // freed first, while the tables wait
	u.Null();
	// No pass is running here: the array dies by its count, and the hook of u starts one while the
	// ten tables wait to be freed. They are still on the chain and unreachable, so a pass that
	// ignored their state would count and free them a second time.
	arr.Null();
	EXPECT_EQ(collected_in_hook, 0);
	EXPECT_EQ(resurrected_in_hook, 0);
	EXPECT_EQ(chain_length(), baseline);
}

int destroy_hooks = 0;
SQInteger counting_hook(SQUserPointer, SQInteger)
{
	destroy_hooks++;
	return 0;
}

TEST(SqSharedStateDestruction, FreesCyclesAndCallsTheirHooks)
{
	// The counter is global and keeps its value between runs in one process, so it is reset first.
	destroy_hooks = 0;
	SQAllocAccount account;
	{
		SQAllocScope scope(&account);
		SQSharedState *ss = sq_new_object<SQSharedState>();
		ss->Init();
		// The VM is never deleted by hand. It goes with the state, as the account reaching 0 at
		// the end confirms.
		SQVM *vm = sq_new_object<SQVM>(ss);
		ss->_root_vm = vm;
		vm->Init(nullptr, 16);
		SQObjectPtr c(SQClass::Create(ss, nullptr));
		_class(c)->_hook = counting_hook;
		// The member must exist in the class before the instance is made, so that the instance has
		// a place for "f" to be set below.
		_class(c)->NewSlot(ss, SQObjectPtr(SQString::Create(ss, "f")), SQObjectPtr(), false);
		SQObjectPtr inst(_class(c)->CreateInstance());
		_instance(inst)->_hook = counting_hook;
		SQObjectPtr u(SQUserData::Create(ss, 4));
		_userdata(u)->_hook = counting_hook;
		// instance -> user data -> table -> instance, and the class in the root table
		SQObjectPtr t(SQTable::Create(ss, 0));
		_instance(inst)->Set(SQObjectPtr(SQString::Create(ss, "f")), u);
		_userdata(u)->SetDelegate(_table(t));
		_table(t)->NewSlot(SQObjectPtr(SQInteger(0)), inst);
		_table(vm->_root_table)->NewSlot(SQObjectPtr(SQInteger(1)), c);
		ss->_refs_table.AddRef(t);  // a host reference never given back
		// The local holders are emptied while the state still exists. The cycle, the root table
		// and the unreturned host reference keep the objects alive until the delete.
		c.Null();
		inst.Null();
		u.Null();
		t.Null();
		sq_delete_object(ss);
	}
	// Once each for the class, the instance and the user data.
	EXPECT_EQ(destroy_hooks, 3);
	EXPECT_EQ(account.used, 0u);
}

} // namespace

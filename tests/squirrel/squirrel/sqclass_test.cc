/*
 * Creates classes and instances directly on the shared state and checks the member tables, the
 * locking, the hooks and the memory layout behind them. A class is filled with NewSlot first and
 * instantiated afterwards, because the first instance locks it and its bases against new fields.
 * Member names map to encoded indices that a derived class takes over from its base, which is why
 * several tests compare raw index values. The hook tests report through file-level variables that
 * each test resets before use.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqclass.h"
#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqfuncproto.h"

#include <vector>

namespace {

// The tests only store closures over it, compare their type and look them up; its result plays no
// part.
SQInteger dummy_native(HSQUIRRELVM) { return 0; }

class SqClassTest : public SqVmTest {
protected:
	// The returned handle owns the new class. A derived class keeps its base alive, so a test may
	// let go of the base handle first.
	SQObjectPtr cls(SQClass *base = nullptr) { return SQObjectPtr(SQClass::Create(ss, base)); }
	SQObjectPtr native() { return SQObjectPtr(SQNativeClosure::Create(ss, dummy_native, 0)); }
	// Builds the smallest script closure: no literals, outers or default parameters are needed,
	// because the tests look only at how a class stores it.
	SQObjectPtr script_closure()
	{
		SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0));
		return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	}
	// Returns the encoded index as the class keeps it, or -1 for an unknown name. Real indices are
	// positive, so the two cannot be mixed up.
	SQInteger member_index(SQClass *c, const char *name)
	{
		SQObjectPtr idx;
		return c->_members->Get(str(name), idx) ? _integer(idx) : -1;
	}
};

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

TEST_F(SqClassTest, FieldsAndMethodsGetIndicesInDeclarationOrder)
{
	SQObjectPtr c = cls();
	SQClass *k = _class(c);
	// The last argument of NewSlot is the static flag.
	ASSERT_TRUE(k->NewSlot(ss, str("a"), I(1), false));
	ASSERT_TRUE(k->NewSlot(ss, str("m1"), native(), false));
	ASSERT_TRUE(k->NewSlot(ss, str("b"), I(2), false));
	ASSERT_TRUE(k->NewSlot(ss, str("m2"), native(), false));
	ASSERT_TRUE(k->NewSlot(ss, str("c"), I(3), false));
	// Fields and methods are counted apart. The high part gives the kind, 0x2000000 for a field
	// and 0x1000000 for a method, and the low part the position within that kind. "b" is the third
	// slot declared but the second field, hence 0x2000001.
	struct { const char *name; SQInteger idx; } cases[] = {
		{ "a", 0x2000000 }, { "b", 0x2000001 }, { "c", 0x2000002 }, { "m1", 0x1000000 }, { "m2", 0x1000001 },
	};
	for(auto &cs : cases) {
		EXPECT_EQ(member_index(k, cs.name), cs.idx) << cs.name;
	}
	SQObjectPtr v;
	ASSERT_TRUE(k->Get(str("b"), v));
	EXPECT_EQ(_integer(v), 2);
	ASSERT_TRUE(k->Get(str("m2"), v));
	EXPECT_EQ(sq_type(v), OT_NATIVECLOSURE);
	EXPECT_FALSE(k->Get(str("zz"), v));
}

TEST_F(SqClassTest, DerivedClassKeepsBaseIndicesAndOverridesInPlace)
{
	SQObjectPtr b = cls();
	_class(b)->NewSlot(ss, str("f"), I(1), false);
	// Declared before "m", so it takes method position 0 and "m" gets 1, which is what the index
	// checks below rely on.
	_class(b)->NewSlot(ss, str("constructor"), native(), false);
	_class(b)->NewSlot(ss, str("m"), native(), false);
	EXPECT_EQ(_class(b)->_constructoridx, 0);
	SQObjectPtr d = cls(_class(b));
	SQClass *dk = _class(d);
	EXPECT_EQ(member_index(dk, "f"), 0x2000000);
	EXPECT_EQ(member_index(dk, "m"), 0x1000001);
	EXPECT_EQ(dk->_constructoridx, 0);

	// A script closure in place of the base's native one, so the type alone shows which method a
	// class holds.
	SQObjectPtr override_m = script_closure();
	ASSERT_TRUE(dk->NewSlot(ss, str("m"), override_m, false));
	EXPECT_EQ(member_index(dk, "m"), 0x1000001);
	// An override replaces the inherited entry. Were it appended, the index copied from the base
	// would still lead to the old method.
	EXPECT_EQ(dk->_methods.size(), 2u);
	// The stored method is a clone whose base is the derived class's base.
	SQObjectPtr stored = dk->_methods[1].val;
	ASSERT_EQ(sq_type(stored), OT_CLOSURE);
	EXPECT_NE(_closure(stored), _closure(override_m));
	EXPECT_EQ(_closure(stored)->_base, _class(b));
	// The closure passed in stays unbound; only the stored clone knows a base.
	EXPECT_EQ(_closure(override_m)->_base, nullptr);

	ASSERT_TRUE(dk->NewSlot(ss, str("constructor"), native(), false));
	EXPECT_EQ(dk->_constructoridx, 0);
	EXPECT_EQ(dk->_methods.size(), 2u);
	// The base still has its own method.
	EXPECT_EQ(sq_type(_class(b)->_methods[1].val), OT_NATIVECLOSURE);
}

// An instance has a slot for each field its class had when it was created, inherited ones
// included. A field added later, to the class or to a base, would have no slot there, so the first
// instance locks the whole chain.
TEST_F(SqClassTest, FirstInstanceOfADerivedClassLocksTheBaseToo)
{
	SQObjectPtr b = cls();
	_class(b)->NewSlot(ss, str("x"), I(1), false);
	SQObjectPtr d = cls(_class(b));
	SQObjectPtr inst(_class(d)->CreateInstance());
	EXPECT_TRUE(_class(d)->_locked);
	EXPECT_TRUE(_class(b)->_locked);
	EXPECT_FALSE(_class(b)->NewSlot(ss, str("y"), I(2), false));
	EXPECT_FALSE(_class(d)->NewSlot(ss, str("y"), I(2), false));
	// Still allowed: methods, static values, and a static new default for a
	// field; a plain value for the field is refused like a new field.
	EXPECT_TRUE(_class(b)->NewSlot(ss, str("m"), native(), false));
	EXPECT_TRUE(_class(b)->NewSlot(ss, str("s"), I(3), true));
	EXPECT_FALSE(_class(b)->NewSlot(ss, str("x"), I(4), false));
	// With the static flag an existing field gets a new default in place.
	EXPECT_TRUE(_class(b)->NewSlot(ss, str("x"), I(5), true));
	SQObjectPtr v;
	ASSERT_TRUE(_class(b)->Get(str("x"), v));
	EXPECT_EQ(_integer(v), 5);
	// Still one entry: "x" was overwritten and the static "s" did not go into the default values.
	EXPECT_EQ(_class(b)->_defaultvalues.size(), 1u);
}

// A closure under a metamethod name goes into the _metamethods array and not into the member
// table, so walking the class does not show it.
TEST_F(SqClassTest, MetamethodsAreNotMembers)
{
	SQObjectPtr c = cls();
	_class(c)->NewSlot(ss, str("_get"), native(), false);
	_class(c)->NewSlot(ss, str("plain"), native(), false);
	EXPECT_EQ(sq_type(_class(c)->_metamethods[MT_GET]), OT_NATIVECLOSURE);
	std::vector<std::string> names;
	SQObjectPtr pos, key, val;
	SQInteger next;
	// Next takes a null position to start and returns the next one, or -1 at the end. Without
	// handing it back through pos the loop would see the first member again and again.
	while((next = _class(c)->Next(pos, key, val)) != -1) {
		names.push_back(_stringval(key));
		pos = next;
	}
	EXPECT_EQ(names, std::vector<std::string>{ "plain" });
	// A metamethod name with a plain value is an ordinary static member.
	_class(c)->NewSlot(ss, str("_set"), I(1), true);
	EXPECT_EQ(sq_type(_class(c)->_metamethods[MT_SET]), OT_NULL);
	EXPECT_NE(member_index(_class(c), "_set"), -1);
	SQObjectPtr inst(_class(c)->CreateInstance());
	SQObjectPtr res;
	EXPECT_TRUE(_instance(inst)->GetMetaMethod(vm, MT_GET, res));
	EXPECT_FALSE(_instance(inst)->GetMetaMethod(vm, MT_SET, res));
}

TEST_F(SqClassTest, InstancesReadFieldsFromTheirSlotsAndMethodsFromTheClass)
{
	SQObjectPtr c = cls();
	_class(c)->NewSlot(ss, str("m"), native(), false);
	SQObjectPtr empty(_class(c)->CreateInstance());
	// Even without fields the block has to cover the whole SQInstance structure.
	EXPECT_GE(_instance(empty)->_memsize, SQInteger(sizeof(SQInstance)));
	SQObjectPtr v;
	ASSERT_TRUE(_instance(empty)->Get(str("m"), v));
	EXPECT_EQ(sq_type(v), OT_NATIVECLOSURE);
	// Methods belong to the class, so an instance cannot replace one, and it cannot gain an
	// unknown name either.
	EXPECT_FALSE(_instance(empty)->Set(str("m"), I(1)));
	EXPECT_FALSE(_instance(empty)->Set(str("nope"), I(1)));

	SQObjectPtr c2 = cls();
	// Fields f0 to f4 get the defaults 0 to 4, so a read from the wrong slot shows in the value.
	for(int i = 0; i < 5; i++) {
		_class(c2)->NewSlot(ss, str("f" + std::to_string(i)), I(i), false);
	}
	SQObjectPtr a(_class(c2)->CreateInstance());
	SQObjectPtr b(_class(c2)->CreateInstance());
	ASSERT_TRUE(_instance(a)->Set(str("f3"), I(33)));
	// b keeps the default 3 after a.f3 became 33, so instances do not share their slots.
	ASSERT_TRUE(_instance(b)->Get(str("f3"), v));
	EXPECT_EQ(_integer(v), 3);
	ASSERT_TRUE(_instance(a)->Get(str("f3"), v));
	EXPECT_EQ(_integer(v), 33);
	// The clone copies current values, not defaults: f3 is 33, while f4, which was not touched, is
	// 4.
	SQObjectPtr cl(_instance(a)->Clone(ss));
	ASSERT_TRUE(_instance(cl)->Get(str("f3"), v));
	EXPECT_EQ(_integer(v), 33);
	ASSERT_TRUE(_instance(cl)->Get(str("f4"), v));
	EXPECT_EQ(_integer(v), 4);
	EXPECT_TRUE(_instance(a)->InstanceOf(_class(c2)));
	EXPECT_FALSE(_instance(a)->InstanceOf(_class(c)));
}

TEST_F(SqClassTest, UserDataAreaSitsAtTheEndOfTheInstanceBlock)
{
	SQObjectPtr b = cls();
	_class(b)->_udsize = 16;
	// A field is present so that the block holds both a value slot and the user area.
	_class(b)->NewSlot(ss, str("x"), I(0), false);
	SQObjectPtr d = cls(_class(b));
	EXPECT_EQ(_class(d)->_udsize, 16);
	SQObjectPtr inst(_class(d)->CreateInstance());
	SQInstance *i = _instance(inst);
	ASSERT_NE(i->_userpointer, nullptr);
	// The area is the last 16 bytes of the block, found by counting back from _memsize. The size
	// 16 was inherited from the base.
	EXPECT_EQ(static_cast<char *>(i->_userpointer), reinterpret_cast<char *>(i) + i->_memsize - 16);
	memset(i->_userpointer, 0xAB, 16);  // the area is the instance's own memory
	SQObjectPtr plain = cls();
	SQObjectPtr pi(_class(plain)->CreateInstance());
	EXPECT_EQ(_instance(pi)->_userpointer, nullptr);
}

int hook_calls = 0;
SQObjectPtr *hook_keep = nullptr;
// A bare SQObject holds no reference. With an SQObjectPtr here inst.Null() would not drop the last
// reference and the hook would not run.
SQObject hook_self;

// Called while the instance is being released. The first call stores a new strong reference, which
// has to stop the release; the second call stores nothing and lets it go on.
SQInteger keeping_hook(SQUserPointer, SQInteger)
{
	if(++hook_calls == 1) {
		*hook_keep = hook_self;  // the first release is refused
	}
	return 0;
}

TEST_F(SqClassTest, InstanceHookCanKeepItsInstance)
{
	SQObjectPtr c = cls();
	_class(c)->NewSlot(ss, str("x"), I(7), false);
	SQObjectPtr keep;
	hook_keep = &keep;
	hook_calls = 0;
	SQObjectPtr inst(_class(c)->CreateInstance());
	_instance(inst)->_hook = keeping_hook;
	hook_self = inst;
	// Drops the only counted reference. The hook puts the instance into keep, so it must come out
	// whole: field "x" still reads 7.
	inst.Null();
	EXPECT_EQ(hook_calls, 1);
	ASSERT_EQ(sq_type(keep), OT_INSTANCE);
	SQObjectPtr v;
	ASSERT_TRUE(_instance(keep)->Get(str("x"), v));
	EXPECT_EQ(_integer(v), 7);
	// Releases the instance a second time, and the hook has to run again for it.
	keep.Null();
	EXPECT_EQ(hook_calls, 2);
}

int class_hook_calls = 0;
SQUserPointer class_hook_tag = nullptr;
SQInteger class_hook(SQUserPointer tag, SQInteger size)
{
	class_hook_calls++;
	class_hook_tag = tag;
	// A class passes size 0 along with its type tag.
	EXPECT_EQ(size, 0);
	return 0;
}

TEST_F(SqClassTest, ClassReleaseHookGetsTheTypeTag)
{
	class_hook_calls = 0;
	// Only the address matters, as a unique tag value.
	static int tag;
	SQObjectPtr c = cls();
	_class(c)->_typetag = &tag;
	_class(c)->_hook = class_hook;
	SQObjectPtr inst(_class(c)->CreateInstance());
	c.Null();
	EXPECT_EQ(class_hook_calls, 0);  // the instance holds the class
	inst.Null();
	EXPECT_EQ(class_hook_calls, 1);
	EXPECT_EQ(class_hook_tag, &tag);
}

TEST_F(SqClassTest, AttributesOfMembers)
{
	SQObjectPtr c = cls();
	_class(c)->NewSlot(ss, str("f"), I(1), false);
	_class(c)->NewSlot(ss, str("m"), native(), false);
	EXPECT_TRUE(_class(c)->SetAttributes(str("f"), str("fa")));
	EXPECT_TRUE(_class(c)->SetAttributes(str("m"), str("ma")));
	EXPECT_FALSE(_class(c)->SetAttributes(str("none"), str("x")));
	SQObjectPtr v;
	ASSERT_TRUE(_class(c)->GetAttributes(str("f"), v));
	EXPECT_STREQ(_stringval(v), "fa");
	ASSERT_TRUE(_class(c)->GetAttributes(str("m"), v));
	EXPECT_STREQ(_stringval(v), "ma");
	EXPECT_FALSE(_class(c)->GetAttributes(str("none"), v));
	// The derived class is created after the attributes were set and takes over those of the
	// inherited field.
	SQObjectPtr d = cls(_class(c));
	ASSERT_TRUE(_class(d)->GetAttributes(str("f"), v));
	EXPECT_STREQ(_stringval(v), "fa");
}

// Locking, InstanceOf and freeing each walk the whole chain. A recursive walk would need a native
// stack frame for each of the 200000 levels and could overflow the stack.
TEST_F(SqClassTest, LongInheritanceChainsLockAndFreeWithoutRecursion)
{
	SQObjectPtr top = cls();
	_class(top)->NewSlot(ss, str("x"), I(1), false);
	SQObjectPtr c = top;
	for(int i = 0; i < 200000; i++) {
		// The handle moves on to the new class; the previous one stays alive only as its base.
		c = cls(_class(c));
	}
	SQObjectPtr inst(_class(c)->CreateInstance());
	EXPECT_TRUE(_class(top)->_locked);
	EXPECT_TRUE(_instance(inst)->InstanceOf(_class(top)));
	SQInteger before = chain_length();
	inst.Null();
	c.Null();
	top.Null();
	// The 200000 derived classes and the top class make 200001 objects, so the count has to fall
	// by more than 200000.
	EXPECT_LT(chain_length(), before - 200000);
}

} // namespace

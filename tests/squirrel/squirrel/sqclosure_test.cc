/*
 * Checks the smaller callable and data objects of the VM: script and native closures, generators,
 * outer variables and user data. Objects are created on `ss` and their fields are set by hand, so
 * a test that stores a raw pointer also has to take the reference that goes with it. Several tests
 * then drop a handle and look at what is left, a weak environment, a closed outer or a reference
 * count, to show who owns what.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqclass.h"
#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqfuncproto.h"
#include "squirrel/squirrel/squserdata.h"

namespace {

SQInteger dummy_native(HSQUIRRELVM) { return 0; }

using SqClosureTest = SqVmTest;

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

TEST_F(SqClosureTest, CloneKeepsOutersAndDefaultsButNotTheBase)
{
	// The prototype asks for two outer values and one default parameter, which sizes the two
	// arrays filled below.
	SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 2, 0, 0, 1));
	SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	SQClosure *cl = _closure(c);
	EXPECT_EQ(sq_type(cl->_outervalues[0]), OT_NULL);
	EXPECT_EQ(sq_type(cl->_defaultparams[0]), OT_NULL);
	cl->_outervalues[0] = I(1);
	cl->_outervalues[1] = str("two");
	cl->_defaultparams[0] = I(3);
	SQObjectPtr base(SQClass::Create(ss, nullptr));
	cl->_base = _class(base);
	// _base is a raw pointer, so the assignment counts nothing and the reference the closure owns
	// is taken by hand. The same goes for _env below.
	__ObjAddRef(cl->_base);
	SQObjectPtr env = table();
	cl->_env = _table(env)->GetWeakRef(OT_TABLE);
	__ObjAddRef(cl->_env);

	SQObjectPtr k(cl->Clone());
	SQClosure *kl = _closure(k);
	EXPECT_EQ(kl->_function, cl->_function);
	EXPECT_EQ(kl->_root, cl->_root);
	EXPECT_EQ(kl->_env, cl->_env);
	// The clone shares function, root and environment, but starts without a base; a class gives it
	// one when it stores the closure as a method.
	EXPECT_EQ(kl->_base, nullptr);
	EXPECT_EQ(_integer(kl->_outervalues[0]), 1);
	EXPECT_STREQ(_stringval(kl->_outervalues[1]), "two");
	EXPECT_EQ(_integer(kl->_defaultparams[0]), 3);
	// The environment is weak: it does not keep the table alive.
	env.Null();
	EXPECT_EQ(sq_type(kl->_env->_obj), OT_NULL);
}

TEST_F(SqClosureTest, NativeCloneCopiesEverything)
{
	SQObjectPtr n(SQNativeClosure::Create(ss, dummy_native, 2));
	SQNativeClosure *nc = _nativeclosure(n);
	nc->_outervalues[1] = I(9);
	// These values differ from those of a new closure, so a field the clone missed would show.
	nc->_nparamscheck = -2;
	nc->_typecheck.push_back(_RT_TABLE);
	nc->_name = str("fn");
	SQObjectPtr k(nc->Clone());
	SQNativeClosure *kc = _nativeclosure(k);
	EXPECT_EQ(kc->_function, dummy_native);
	EXPECT_EQ(kc->_noutervalues, 2u);
	EXPECT_EQ(_integer(kc->_outervalues[1]), 9);
	EXPECT_EQ(kc->_nparamscheck, -2);
	ASSERT_EQ(kc->_typecheck.size(), 1u);
	EXPECT_EQ(kc->_typecheck[0], _RT_TABLE);
	EXPECT_STREQ(_stringval(kc->_name), "fn");
}

TEST_F(SqClosureTest, GeneratorKillEmptiesIt)
{
	SQObjectPtr proto(SQFunctionProto::Create(ss, 1, 0, 1, 0, 0, 0, 0, 0));
	SQObjectPtr c(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	SQObjectPtr g(SQGenerator::Create(ss, _closure(c)));
	EXPECT_EQ(_generator(g)->_state, eRunning);
	EXPECT_EQ(_generator(g)->_ci._closure._type, OT_NULL);
	// Gives the saved stack a counted object, so that Kill has something to release.
	_generator(g)->_stack.push_back(table());
	_generator(g)->Kill();
	EXPECT_EQ(_generator(g)->_state, eDead);
	EXPECT_EQ(_generator(g)->_stack.size(), 0u);
	EXPECT_EQ(sq_type(_generator(g)->_closure), OT_NULL);
}

TEST_F(SqClosureTest, ClosingAnOuterCopiesTheStackValue)
{
	// Builds by hand what the VM does when a closure captures a local: an outer that points into
	// the stack and hangs in the open list. That list and `held` each own one reference.
	vm->_stack[5] = I(55);
	SQOuter *o = SQOuter::Create(ss, &vm->_stack[5]);
	o->_idx = 5;
	__ObjAddRef(o);  // the VM's open list holds one
	vm->_open_outers = o;
	SQObjectPtr held(o);
	vm->GrowStack(4096);  // the stack moves; the open outer follows it
	EXPECT_EQ(o->_valptr, &vm->_stack[5]);
	EXPECT_EQ(_integer(*o->_valptr), 55);
	// Closes outers from stack index 6 upwards, so the one at 5 stays open and in the list.
	vm->CloseOuters(6);
	EXPECT_EQ(vm->_open_outers, o);
	// Now index 5 is in range: the value moves into the outer itself, _valptr turns to that copy,
	// and the list gives up its reference.
	vm->CloseOuters(5);
	EXPECT_EQ(vm->_open_outers, nullptr);
	EXPECT_EQ(o->_valptr, &o->_value);
	// Overwriting the old stack slot proves that the outer no longer reads from it.
	vm->_stack[5] = I(0);
	EXPECT_EQ(_integer(o->_value), 55);
	// Two references before closing, one after: only `held` is left.
	EXPECT_EQ(o->_uiRef, 1u);
}

// A size of -1 means the hook has not run, which 0 could not tell apart from an empty block.
struct hook_record_t {
	int calls = 0;
	SQUserPointer ptr = nullptr;
	SQInteger size = -1;
	unsigned char first = 0;
};
hook_record_t ud_hook;

// Reads one byte through the pointer, so it is only fit for user data of at least one byte.
SQInteger userdata_hook(SQUserPointer p, SQInteger size)
{
	ud_hook.calls++;
	ud_hook.ptr = p;
	ud_hook.size = size;
	ud_hook.first = *static_cast<unsigned char *>(p);  // still readable
	return 0;
}

TEST_F(SqClosureTest, UserDataHookRunsOnceBeforeTheMemoryGoes)
{
	ud_hook = hook_record_t();
	SQObjectPtr u(SQUserData::Create(ss, 24));
	SQUserData *ud = _userdata(u);
	// The payload lies in the same block as the header: behind the SQUserData structure and at an
	// address divisible by 8.
	EXPECT_EQ(reinterpret_cast<uintptr_t>(ud->Data()) % 8, 0u);
	EXPECT_GE(static_cast<char *>(ud->Data()), reinterpret_cast<char *>(ud) + sizeof(SQUserData));
	memset(ud->Data(), 0x5A, 24);
	ud->_hook = userdata_hook;
	// Taken now because ud is gone once u is emptied; the hook has to receive this same address.
	SQUserPointer data = ud->Data();
	SQObjectPtr d = table();
	ASSERT_TRUE(ud->SetDelegate(_table(d)));
	u.Null();
	EXPECT_EQ(ud_hook.calls, 1);
	EXPECT_EQ(ud_hook.ptr, data);
	EXPECT_EQ(ud_hook.size, 24);
	EXPECT_EQ(ud_hook.first, 0x5A);
	EXPECT_EQ(_table(d)->_uiRef, 1u);  // the delegate was dropped
}

} // namespace

#include "squirrel/sqasm.h"
#include "squirrel/squirrel/sqcompiler.h"

#include <cstring>

namespace {

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

// --- the operation budget ------------------------------------------------------

class SqBudgetTest : public SqExecTest {
protected:
	// while(true) {}
	SQObjectPtr endless_loop()
	{
		sq_asm_t a = assembler();
		a.label("loop").jump(OP_JUMP, 0, "loop");
		return closure_of(a);
	}

	static double as_double(const SQObjectPtr &o)
	{
		return sq_type(o) == OT_FLOAT ? double(_float(o)) : double(_integer(o));
	}

	// Where a run stands: the running function and its instruction.
	struct at_t {
		const SQFunctionProto *fp;
		SQInteger pc;
		bool operator==(const at_t &o) const { return fp == o.fp && pc == o.pc; }
	};
	at_t current_at() const
	{
		const SQFunctionProto *fp = _closure(vm->_current_frame->_closure)->_function;
		return at_t { fp, vm->_current_frame->_ip - fp->_instructions };
	}

	// Compiles src and runs it with budget to spare; it must give `result`.
	// f is its closure, fp the function nested along `path`; returns the
	// instructions the whole run took, -1 when it did not compile or run.
	SQInteger run_whole(const char *src, const std::vector<int> &path, double result, SQObjectPtr &f,
	                    const SQFunctionProto *&fp)
	{
		SQObjectPtr proto, res;
		if(!CompileBuffer(vm, src, SQInteger(strlen(src)), "fused.nut", proto, false, false)) {
			ADD_FAILURE() << "does not compile";
			return -1;
		}
		f = closure_of(proto);
		vm->error_when_out_of_budget = false;
		vm->ops_remaining = 100000;
		const SQInteger total = vm->ops_total;
		if(!call(f, {}, res, false, true)) {
			ADD_FAILURE() << "the run failed";
			return -1;
		}
		EXPECT_EQ(as_double(res), result);
		fp = _funcproto(proto);
		for(int k : path) {
			fp = _funcproto(fp->_functions[k]);
		}
		return vm->ops_total - total;
	}

	// Runs f from its start one instruction at a time; `position` says where
	// each step stopped. res receives the result.
	template<class F>
	auto single_steps(const SQObjectPtr &f, SQObjectPtr &res, F position)
	{
		std::vector<decltype(position())> trace;
		vm->ops_remaining = 0;
		if(!call(f, {}, res, false, true)) {
			ADD_FAILURE() << "the first call failed";
			return trace;
		}
		while(vm->_suspended) {
			trace.push_back(position());
			vm->ops_remaining = 1;
			if(!resume(res)) {
				ADD_FAILURE() << "a resume failed";
				break;
			}
		}
		vm->Pop(1);
		return trace;
	}

	// Runs f with each budget from `first` below `last`: every run must
	// suspend, `at_stop(budget)` checks where, and resumed `resume_ops` at a
	// time it must end with `result`.
	template<class F>
	void run_with_each_budget(const SQObjectPtr &f, size_t first, size_t last, SQInteger resume_ops, double result,
	                          F at_stop)
	{
		SQObjectPtr res;
		for(size_t budget = first; budget < last; budget++) {
			SCOPED_TRACE(budget);
			vm->ops_remaining = SQInteger(budget);
			ASSERT_TRUE(call(f, {}, res, false, true));
			ASSERT_EQ(vm->_suspended, 1);
			at_stop(budget);
			while(vm->_suspended) {
				vm->ops_remaining = resume_ops;
				ASSERT_TRUE(resume(res));
			}
			EXPECT_EQ(as_double(res), result);
			vm->Pop(1);
		}
	}
};

struct budget_case_t {
	const char *what;
	SQInteger budget;
	bool error_mode;
	bool may_suspend;
	SQInteger grace;
	bool suspends;
	SQInteger counted;      // instruction slots the run reached
	const char *message;    // when it fails
};

TEST_F(SqBudgetTest, SpentBudgetSuspendsGoesOnInGraceOrFails)
{
	const budget_case_t cases[] = {
		{ "suspends", 10, false, true, 500, true, 11, nullptr },
		{ "error mode", 10, true, true, 500, false, 11, "script took too long: remain = -1 grac = 500" },
		{ "empty budget in error mode", 0, true, false, 500, false, 1, "script took too long: remain = -1 grac = 500" },
		{ "grace where it may not suspend", 10, false, false, 500, false, 511,
		  "script took too long: remain = -501 grac = 500" },
		{ "no grace", 10, false, false, 0, false, 11, "script took too long: remain = -1 grac = 0" },
	};
	for(const budget_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		SQObjectPtr f = endless_loop(), res;
		vm->ops_remaining = c.budget;
		vm->ops_grace = c.grace;
		vm->error_when_out_of_budget = c.error_mode;
		SQInteger total = vm->ops_total;
		bool ok = call(f, {}, res, false, c.may_suspend);
		EXPECT_EQ(vm->ops_total - total, c.counted);
		EXPECT_EQ(vm->ops_remaining, c.budget - c.counted);
		if(c.suspends) {
			EXPECT_TRUE(ok);
			EXPECT_EQ(vm->_suspended, 1);
			EXPECT_EQ(vm->_suspended_target, -1);
			EXPECT_EQ(vm->_frame_count, 1);
			// Waking it with an error unwinds it.
			vm->_last_error = str("stop");
			EXPECT_FALSE(resume(res, true));
			EXPECT_EQ(vm->_frame_count, 0);
			vm->Pop(1);
		}
		else {
			EXPECT_FALSE(ok);
			EXPECT_EQ(last_error(), c.message);
			EXPECT_EQ(vm->_frame_count, 0);
		}
	}
}

TEST_F(SqBudgetTest, ResumedRunExecutesTheDueInstruction)
{
	sq_asm_t a = assembler();
	a.stack(16);
	for(int i = 0; i < 10; i++) {
		a.op(OP_LOAD_INT, 1 + i, 100 + i);
	}
	a.op(OP_LOAD_INT, 11, 99);  // the 11th instruction: due when the budget is spent
	a.op(OP_RETURN, 1, 11);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 10;
	vm->error_when_out_of_budget = false;
	ASSERT_TRUE(call(f, {}, res, false, true));
	ASSERT_EQ(vm->_suspended, 1);
	SQInteger base = vm->_stack_base;
	EXPECT_EQ(_integer(vm->_stack[base + 10]), 109);
	EXPECT_EQ(sq_type(vm->_stack[base + 11]), OT_NULL);
	EXPECT_EQ(vm->_current_frame->_ip, _closure(f)->_function->_instructions + 10);
	EXPECT_EQ(vm->ops_total, 11);

	vm->ops_remaining += 5;
	ASSERT_TRUE(resume(res));
	EXPECT_EQ(vm->_suspended, 0);
	EXPECT_EQ(vm->_frame_count, 0);
	EXPECT_EQ(_integer(res), 99);
	EXPECT_EQ(vm->ops_total, 13);
	EXPECT_EQ(vm->ops_remaining, 2);
	vm->Pop(1);
}

// A "_get" metamethod that never ends, read from a run that may suspend:
// the nested run cannot, so it takes the grace and then fails, and the
// outer run fails with it.
TEST_F(SqBudgetTest, NestedRunUsesExactlyTheGrace)
{
	sq_asm_t g = assembler();
	g.params(2).label("loop").jump(OP_JUMP, 0, "loop");
	SQObjectPtr getter = closure_of(g);
	SQObjectPtr delegate = table(), obj = table();
	_table(delegate)->NewSlot(str("_get"), getter);
	_table(obj)->SetDelegate(_table(delegate));

	sq_asm_t a = assembler();
	int key = a.lit("missing");
	a.op(OP_LOAD, 1, key).op(OP_GET, 2, 0, 1).op(OP_RETURN, 1, 2);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 5;
	vm->error_when_out_of_budget = false;
	EXPECT_FALSE(call(f, { obj }, res, false, true));
	EXPECT_EQ(last_error(), "script took too long: remain = -501 grac = 500");
	// 2 outer instructions, 3 nested ones within the budget, 500 of grace
	// and the slot that raised the error.
	EXPECT_EQ(vm->ops_total, 2 + 3 + 500 + 1);
	EXPECT_EQ(vm->_suspended, 0);
	EXPECT_EQ(vm->_frame_count, 0);
}

// What a nested run spends (a "_get" metamethod that returns) is spent and
// counted once, and the outer run goes on from what it left.
TEST_F(SqBudgetTest, NestedRunSpendsFromTheOuterBudget)
{
	sq_asm_t g = assembler();
	g.params(2).op(OP_LOAD_INT, 2, 40).op(OP_LOAD_INT, 2, 41).op(OP_RETURN, 1, 2);
	SQObjectPtr getter = closure_of(g);
	SQObjectPtr delegate = table(), obj = table();
	_table(delegate)->NewSlot(str("_get"), getter);
	_table(obj)->SetDelegate(_table(delegate));

	sq_asm_t a = assembler();
	int key = a.lit("missing");
	a.op(OP_LOAD, 1, key).op(OP_GET, 2, 0, 1).op(OP_LOAD_INT, 3, 1).op(OP_ADD, 2, 3, 2).op(OP_RETURN, 1, 2);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 100;
	vm->ops_total = 1000;
	ASSERT_TRUE(call(f, { obj }, res));
	EXPECT_EQ(_integer(res), 42);
	// 5 outer instructions and the getter's 3.
	EXPECT_EQ(vm->ops_total, 1000 + 5 + 3);
	EXPECT_EQ(vm->ops_remaining, 100 - 5 - 3);
}

TEST_F(SqBudgetTest, CatchBodyOfTheBudgetErrorFailsAtItsFirstInstruction)
{
	sq_asm_t a = assembler();
	a.jump(OP_PUSH_TRAP, 1, "catch");
	a.label("loop").jump(OP_JUMP, 0, "loop");
	a.label("catch").op(OP_LOAD_INT, 2, 7).op(OP_RETURN, 1, 2);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 5;
	EXPECT_FALSE(call(f, res));
	// The loop's error is caught with remain -1; the catch body's first slot
	// raises it again.
	EXPECT_EQ(last_error(), "script took too long: remain = -2 grac = 500");
	EXPECT_EQ(vm->ops_total, 7);
	EXPECT_EQ(vm->_traps.size(), 0u);
}

SQInteger g_seen_total, g_seen_remaining;
SQInteger record_budget(HSQUIRRELVM v)
{
	g_seen_total = v->ops_total;
	g_seen_remaining = v->ops_remaining;
	return 0;
}

TEST_F(SqBudgetTest, NativesSeeTheCountersOfTheRunningLoop)
{
	sq_asm_t a = assembler();
	int fn = a.lit(native(record_budget));
	a.op(OP_LOAD_INT, 1, 1).op(OP_LOAD_INT, 1, 2).op(OP_LOAD, 2, fn).op(OP_MOVE, 3, 0);
	a.op(OP_CALL, 4, 2, 3, 1).op(OP_RETURN, NO_TARGET, 0);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 100;
	vm->ops_total = 1000;
	ASSERT_TRUE(call(f, res));
	EXPECT_EQ(g_seen_total, 1005);  // the call instruction included
	EXPECT_EQ(g_seen_remaining, 95);
	EXPECT_EQ(vm->ops_total, 1006);
	EXPECT_EQ(vm->ops_remaining, 94);
}

TEST_F(SqBudgetTest, OperationCodesBeyondTheTableAreSkipped)
{
	sq_asm_t a = assembler();
	a.op(OP_LOAD_INT, 1, 5).raw(61).raw(200).raw(255).op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(a), res;
	vm->ops_remaining = 100;
	ASSERT_TRUE(call(f, res));
	EXPECT_EQ(_integer(res), 5);
	EXPECT_EQ(vm->ops_total, 5);
}

// --- exceptions --------------------------------------------------------------------

SQInteger g_handler_calls, g_handler_frames;
std::string g_handler_error;
SQInteger error_handler(HSQUIRRELVM v)
{
	g_handler_calls++;
	g_handler_frames = v->_frame_count;
	const SQObjectPtr &e = v->_stack[v->_stack_base + 1];
	g_handler_error = sq_type(e) == OT_STRING ? _stringval(e) : "<other>";
	return 0;
}

class SqExceptionTest : public SqExecTest {
protected:
	void SetUp() override
	{
		SqExecTest::SetUp();
		vm->ops_remaining = 1000000;
		vm->_error_handler = native(error_handler);
		g_handler_calls = 0;
		g_handler_frames = 0;
		g_handler_error.clear();
	}

	// function() { throw <value in literal>; }
	SQObjectPtr thrower(const SQObjectPtr &value)
	{
		sq_asm_t a = assembler();
		int v = a.lit(value);
		a.op(OP_LOAD, 1, v).op(OP_THROW, 1);
		return closure_of(a);
	}

	// function() { try { callee(); return 1; } catch(e) { return e; } }
	SQObjectPtr catcher(const SQObjectPtr &callee)
	{
		sq_asm_t a = assembler();
		int c = a.lit(callee);
		a.jump(OP_PUSH_TRAP, 1, "catch");
		a.op(OP_LOAD, 2, c).op(OP_MOVE, 3, 0).op(OP_CALL, 4, 2, 3, 1);
		a.op(OP_POP_TRAP, 1).op(OP_LOAD_INT, 2, 1).op(OP_RETURN, 1, 2);
		a.label("catch").op(OP_RETURN, 1, 1);
		return closure_of(a);
	}
};

TEST_F(SqExceptionTest, ErrorInACalledFunctionIsCaughtByTheCaller)
{
	SQObjectPtr f = catcher(thrower(str("boom"))), res;
	ASSERT_TRUE(call(f, {}, res, true));
	EXPECT_EQ(text(res), "boom");
	EXPECT_EQ(g_handler_calls, 0);
	EXPECT_EQ(vm->_frame_count, 0);
	EXPECT_EQ(vm->_traps.size(), 0u);
	EXPECT_EQ(vm->_top, 0);
}

TEST_F(SqExceptionTest, ErrorCaughtInsideTheCalledFunctionLeavesTheCallerRunning)
{
	// The inner function catches its own error and returns 5; the outer
	// returns what the call gave.
	sq_asm_t in = assembler();
	int boom = in.lit("boom");
	in.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD, 2, boom).op(OP_THROW, 2);
	in.label("catch").op(OP_LOAD_INT, 2, 5).op(OP_RETURN, 1, 2);
	sq_asm_t out = assembler();
	int c = out.lit(closure_of(in));
	out.op(OP_LOAD, 1, c).op(OP_MOVE, 2, 0).op(OP_CALL, 1, 1, 2, 1).op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(out), res;
	ASSERT_TRUE(call(f, {}, res, true));
	EXPECT_EQ(_integer(res), 5);
	EXPECT_EQ(g_handler_calls, 0);
}

TEST_F(SqExceptionTest, UncaughtErrorCallsTheHandlerOnceBeforeUnwinding)
{
	// outer -> middle -> thrower; nothing catches.
	sq_asm_t mid = assembler();
	int t = mid.lit(thrower(str("deep")));
	mid.op(OP_LOAD, 1, t).op(OP_MOVE, 2, 0).op(OP_CALL, 1, 1, 2, 1).op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(mid), res;
	SQInteger top = vm->_top;
	EXPECT_FALSE(call(f, {}, res, true));
	EXPECT_EQ(last_error(), "deep");
	EXPECT_EQ(g_handler_calls, 1);
	EXPECT_EQ(g_handler_error, "deep");
	// Both script frames and the handler's own frame.
	EXPECT_EQ(g_handler_frames, 3);
	EXPECT_EQ(vm->_frame_count, 0);
	EXPECT_EQ(vm->_top, top);
	for(SQInteger i = top; i < SQInteger(vm->_stack.size()); i++) {
		EXPECT_EQ(sq_type(vm->_stack[i]), OT_NULL) << "slot " << i;
	}

	// Without raise_error the handler stays out of it.
	EXPECT_FALSE(call(f, {}, res, false));
	EXPECT_EQ(g_handler_calls, 1);
}

TEST_F(SqExceptionTest, ErrorHandlerRunsWhereTheStackIsFull)
{
	// A thread whose stack is exactly the frame plus its headroom: the
	// handler's frame has to grow it.
	SQVM *t = sq_new_object<SQVM>(ss);
	SQObjectPtr thread(t);
	t->Init(vm, 2 + SQ_STACK_HEADROOM);
	t->ops_remaining = 1000;
	sq_asm_t a = assembler();
	int msg = a.lit("tight");
	a.stack(2).op(OP_LOAD, 1, msg).op(OP_THROW, 1);
	SQObjectPtr f = closure_of(a), res;
	t->Push(t->_root_table);
	EXPECT_FALSE(t->Call(f, 1, t->_top - 1, res, SQTrue, SQFalse));
	t->Pop(1);
	EXPECT_EQ(g_handler_calls, 1);
	EXPECT_EQ(g_handler_error, "tight");
}

TEST_F(SqExceptionTest, NotifyAllExceptionsReportsCaughtOnesToo)
{
	ss->_notifyallexceptions = true;
	SQObjectPtr f = catcher(thrower(str("seen"))), res;
	ASSERT_TRUE(call(f, {}, res, false));
	EXPECT_EQ(text(res), "seen");
	EXPECT_EQ(g_handler_calls, 1);
}

TEST_F(SqExceptionTest, AnyValueCanBeThrownAndFailedOperationsKeepTheirTarget)
{
	SQObjectPtr f = catcher(thrower(I(42))), res;
	ASSERT_TRUE(call(f, res));
	EXPECT_EQ(_integer(res), 42);

	// try { r = 7; r = 1 % 0; } catch(e) { return [r, e] } -- r keeps 7
	sq_asm_t a = assembler();
	a.jump(OP_PUSH_TRAP, 1, "catch");
	a.op(OP_LOAD_INT, 2, 7).op(OP_LOAD_INT, 3, 1).op(OP_LOAD_INT, 4, 0).op(OP_MOD, 2, 4, 3);
	a.op(OP_POP_TRAP, 1).op(OP_RETURN, 1, 2);
	a.label("catch").op(OP_NEW_OBJECT, 5, 2, 0, NEW_ARRAY).op(OP_APPEND_ARRAY, 5, 2, APPEND_STACK);
	a.op(OP_APPEND_ARRAY, 5, 1, APPEND_STACK).op(OP_RETURN, 1, 5);
	SQObjectPtr g = closure_of(a);
	ASSERT_TRUE(call(g, res));
	ASSERT_EQ(sq_type(res), OT_ARRAY);
	EXPECT_EQ(_integer(_array(res)->_values[0]), 7);
	EXPECT_EQ(text(_array(res)->_values[1]), "modulo by zero");
}

TEST_F(SqExceptionTest, ReturnFromInsideATryBlockDropsItsTraps)
{
	// function() { try { return 3; } catch(e) {} } -- compiled code pops the
	// trap first; code that does not must not leave a trap into a dead frame.
	sq_asm_t in = assembler();
	in.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD_INT, 2, 3).op(OP_RETURN, 1, 2);
	in.label("catch").op(OP_RETURN, NO_TARGET, 0);
	// try { inner(); throw "after" } catch(e) { return e }: the caller's own
	// trap must catch, not the callee's left-over one.
	sq_asm_t out = assembler();
	int c = out.lit(closure_of(in));
	int after = out.lit("after");
	out.jump(OP_PUSH_TRAP, 1, "catch");
	out.op(OP_LOAD, 2, c).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1).op(OP_LOAD, 2, after).op(OP_THROW, 2);
	out.label("catch").op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(out), res;
	ASSERT_TRUE(call(f, res));
	EXPECT_EQ(text(res), "after");
	EXPECT_EQ(vm->_traps.size(), 0u);
}

// --- depth limits ------------------------------------------------------------------

SQObjectPtr g_reentry;  // the closure the native calls back
SQInteger g_depth;
SQInteger reenter(HSQUIRRELVM v)
{
	g_depth++;
	SQObjectPtr res;
	v->Push(v->_root_table);
	bool ok = v->Call(g_reentry, 1, v->_top - 1, res, SQFalse, SQFalse);
	v->Pop(1);
	return ok ? 0 : SQ_ERROR;
}

TEST_F(SqExecTest, NativeStackOverflowAtAHundredNestedLevels)
{
	sq_asm_t a = assembler();
	int n = a.lit(native(reenter));
	a.op(OP_LOAD, 1, n).op(OP_MOVE, 2, 0).op(OP_CALL, 1, 1, 2, 1).op(OP_RETURN, NO_TARGET, 0);
	g_reentry = closure_of(a);
	g_depth = 0;
	vm->ops_remaining = 1000000;
	SQObjectPtr res;
	EXPECT_FALSE(call(g_reentry, res));
	EXPECT_EQ(last_error(), "Native stack overflow");
	// Each level is one run of the loop and one native: 50 of each fill the
	// 100 levels, and the 50th native's call is refused.
	EXPECT_EQ(g_depth, 50);
	EXPECT_EQ(vm->_native_calls, 0);
	EXPECT_EQ(vm->_frame_count, 0);
	g_reentry.Null();
}

class SqRecursionTest : public SqExecTest {
protected:
	// function f(n) { return n > 0 ? f(n - 1) + 1 : 0 }, f global, with
	// `pad` unused slots per frame
	SQObjectPtr counter(int pad = 0)
	{
		sq_asm_t a = assembler();
		a.params(2).stack(6 + pad).name("f").source("rec.nut");
		int fname = a.lit("f");
		const int t = 3 + pad;  // first temporary
		a.op(OP_LOAD_INT, 2, 0).jump(OP_JUMP_CMP, 2, "zero", 1, CMP_GREATER);
		a.op(OP_LOAD, t, fname).op(OP_GET, t, 0, t).op(OP_MOVE, t + 1, 0);
		a.op(OP_LOAD_INT, 2, 1).op(OP_SUB, t + 2, 2, 1);
		a.op(OP_CALL, t, t, t + 1, 2).op(OP_LOAD_INT, 2, 1).op(OP_ADD, t, 2, t).op(OP_RETURN, 1, t);
		a.label("zero").op(OP_LOAD_INT, 2, 0).op(OP_RETURN, 1, 2);
		SQObjectPtr f = closure_of(a);
		set_global("f", f);
		vm->ops_remaining = 100000000;
		return f;
	}
};

TEST_F(SqRecursionTest, DeepRecursionWorksUpToTheDepthLimit)
{
	SQObjectPtr f = counter(), res;
	// The host's call is the first frame.
	ASSERT_TRUE(call(f, { vm->_root_table, I(SQ_MAX_CALL_DEPTH - 1) }, res));
	EXPECT_EQ(_integer(res), SQ_MAX_CALL_DEPTH - 1);
	EXPECT_EQ(vm->_frame_count, 0);

	EXPECT_FALSE(call(f, { vm->_root_table, I(SQ_MAX_CALL_DEPTH) }, res));
	EXPECT_EQ(last_error(), "stack overflow");
	EXPECT_EQ(vm->_frame_count, 0);
	EXPECT_EQ(vm->_top, 0);
	// The machine is usable afterwards.
	ASSERT_TRUE(call(f, { vm->_root_table, I(3) }, res));
	EXPECT_EQ(_integer(res), 3);
}

TEST_F(SqRecursionTest, RunawayRecursionWithLargeFramesStopsAtTheStackLimit)
{
	SQObjectPtr f = counter(240), res;
	EXPECT_FALSE(call(f, { vm->_root_table, I(1000000) }, res));
	EXPECT_EQ(last_error(), "stack overflow");
	EXPECT_EQ(vm->_frame_count, 0);
	EXPECT_LE(SQInteger(vm->_stack.size()), 2 * SQ_MAX_STACK_SIZE);
}

// --- calls -----------------------------------------------------------------------

class SqCallTest : public SqExecTest {
protected:
	void SetUp() override
	{
		SqExecTest::SetUp();
		vm->ops_remaining = 1000000;
	}
};

TEST_F(SqCallTest, DefaultParametersFillMissingArguments)
{
	// function add(a, b = 5) { return a + b }
	sq_asm_t a = assembler();
	a.params(3).stack(4).name("add").source("defs.nut").defparam(3);
	a.op(OP_ADD, 3, 2, 1).op(OP_RETURN, 1, 3);
	SQObjectPtr f = closure_of(a), res;
	_closure(f)->_defaultparams[0] = I(5);

	ASSERT_TRUE(call(f, { vm->_root_table, I(1) }, res));
	EXPECT_EQ(_integer(res), 6);
	ASSERT_TRUE(call(f, { vm->_root_table, I(1), I(2) }, res));
	EXPECT_EQ(_integer(res), 3);
	EXPECT_FALSE(call(f, { vm->_root_table, I(1), I(2), I(3) }, res));
	EXPECT_EQ(last_error(), "wrong number of parameters: 4 provided (instead 3) in call to defs.nut:add");
	EXPECT_FALSE(call(f, { vm->_root_table }, res));
	EXPECT_EQ(last_error(), "wrong number of parameters: 1 provided (instead 3) in call to defs.nut:add");
}

TEST_F(SqCallTest, VariadicFunctionCollectsTheExtraArguments)
{
	// function(a, ...) { return vargv }; anonymous and without source
	sq_asm_t a = assembler();
	a.params(3).varparams().stack(4).op(OP_RETURN, 1, 2);
	SQObjectPtr f = closure_of(a), res;
	EXPECT_FALSE(call(f, { vm->_root_table }, res));
	EXPECT_EQ(last_error(), "wrong number of parameters: 1 provided (instead 2) in call to (null):(null)");

	ASSERT_TRUE(call(f, { vm->_root_table, I(1), I(2), I(3) }, res));
	ASSERT_EQ(sq_type(res), OT_ARRAY);
	ASSERT_EQ(_array(res)->Size(), 2);
	EXPECT_EQ(_integer(_array(res)->_values[0]), 2);
	EXPECT_EQ(_integer(_array(res)->_values[1]), 3);

	ASSERT_TRUE(call(f, { vm->_root_table, I(1) }, res));
	ASSERT_EQ(sq_type(res), OT_ARRAY);
	EXPECT_EQ(_array(res)->Size(), 0);
}

SQInteger return_this(HSQUIRRELVM v)
{
	v->Push(v->_stack[v->_stack_base]);
	return 1;
}

TEST_F(SqCallTest, NativeArgumentChecks)
{
	SQObjectPtr n = native(return_this, -2, "need2"), res;
	EXPECT_FALSE(call(n, { vm->_root_table }, res));
	EXPECT_EQ(last_error(), "wrong number of parameters: 1 provided (instead -2) in call to need2");
	ASSERT_TRUE(call(n, { vm->_root_table, I(1), I(2) }, res));
	EXPECT_EQ(res._unVal.raw, vm->_root_table._unVal.raw);

	SQObjectPtr exact = native(return_this, 2, "exact2");
	EXPECT_FALSE(call(exact, { vm->_root_table, I(1), I(2) }, res));
	EXPECT_EQ(last_error(), "wrong number of parameters: 3 provided (instead 2) in call to exact2");

	SQObjectPtr typed = native(return_this, 0, "typed");
	_nativeclosure(typed)->_typecheck.push_back(-1);
	_nativeclosure(typed)->_typecheck.push_back(_RT_CLOSURE | _RT_NATIVECLOSURE);
	EXPECT_FALSE(call(typed, { vm->_root_table, I(1) }, res));
	EXPECT_EQ(last_error(), "parameter 1 has an invalid type 'integer' ; expected: 'function|function'");
	ASSERT_TRUE(call(typed, { vm->_root_table, typed }, res));
}

TEST_F(SqCallTest, BoundEnvironmentIsThis)
{
	sq_asm_t a = assembler();
	a.op(OP_RETURN, 1, 0);
	SQObjectPtr f = closure_of(a), env = table(), res;
	_closure(f)->_env = _table(env)->GetWeakRef(OT_TABLE);
	__ObjAddRef(_closure(f)->_env);
	ASSERT_TRUE(call(f, { table() }, res));
	EXPECT_EQ(res._unVal.raw, env._unVal.raw);
	res.Null();
	env.Null();
	ASSERT_TRUE(call(f, { table() }, res));
	EXPECT_EQ(sq_type(res), OT_NULL);
}

TEST_F(SqCallTest, ClassesAreCalledAsConstructors)
{
	SQObjectPtr plain(SQClass::Create(ss, nullptr)), res;
	ASSERT_TRUE(call(plain, res));
	ASSERT_EQ(sq_type(res), OT_INSTANCE);
	EXPECT_EQ(_instance(res)->_class, _class(plain));

	// constructor(v) { x = v } with a field x
	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("x"), I(0), false));
	sq_asm_t c = assembler();
	int x = c.lit("x");
	c.params(2).op(OP_LOAD, 2, x).op(OP_SET, NO_TARGET, 0, 2, 1).op(OP_RETURN, NO_TARGET, 0);
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("constructor"), closure_of(c), false));
	ASSERT_TRUE(call(cls, { vm->_root_table, I(8) }, res));
	SQObjectPtr v;
	ASSERT_TRUE(_instance(res)->Get(str("x"), v));
	EXPECT_EQ(_integer(v), 8);

	// The same through the instruction loop: cls(9).x
	sq_asm_t a = assembler();
	int k = a.lit(cls), ax = a.lit("x");
	a.op(OP_LOAD, 1, k).op(OP_MOVE, 2, 0).op(OP_LOAD_INT, 3, 9).op(OP_CALL, 1, 1, 2, 2);
	a.op(OP_LOAD, 2, ax).op(OP_GET, 1, 1, 2).op(OP_RETURN, 1, 1);
	ASSERT_TRUE(call(closure_of(a), res)) << last_error();
	EXPECT_EQ(_integer(res), 9);
}

TEST_F(SqCallTest, CallingAValueThatIsNoFunction)
{
	sq_asm_t a = assembler();
	a.op(OP_NEW_OBJECT, 1, 0, 0, NEW_TABLE).op(OP_MOVE, 2, 0).op(OP_CALL, 1, 1, 2, 1).op(OP_RETURN, 1, 1);
	SQObjectPtr res;
	EXPECT_FALSE(call(closure_of(a), res));
	EXPECT_EQ(last_error(), "attempt to call 'table'");
}

SQInteger sum_arguments(HSQUIRRELVM v)
{
	// _call(obj, this, ...): the sum of the arguments after `this`
	SQInteger sum = 0;
	for(SQInteger i = v->_stack_base + 2; i < v->_top; i++) {
		sum += _integer(v->_stack[i]);
	}
	v->Push(SQObjectPtr(sum));
	return 1;
}

TEST_F(SqCallTest, CallMetamethodWithManyArgumentsOnASmallStack)
{
	// The object and 21 arguments do not fit in the headroom of a thread
	// with a 16-slot stack; the stack grows first.
	SQVM *t = sq_new_object<SQVM>(ss);
	SQObjectPtr thread(t);
	t->Init(vm, 16);
	t->ops_remaining = 1000;

	// A script metamethod: function(obj, self, ...) { sum of vargv }
	sq_asm_t m = assembler();
	m.params(3).varparams().stack(8);
	m.op(OP_LOAD_INT, 3, 0).op(OP_LOAD_NULLS, 4, 3);
	m.label("next").jump(OP_FOREACH, 2, "done", 4).jump(OP_POST_FOREACH, 2, "done", 4);
	m.op(OP_ADD, 3, 5, 3).jump(OP_JUMP, 0, "next");
	m.label("done").op(OP_RETURN, 1, 3);
	for(int script = 0; script < 2; script++) {
		SCOPED_TRACE(script ? "script metamethod" : "native metamethod");
		SQObjectPtr delegate = table(), obj = table();
		_table(delegate)->NewSlot(str("_call"), script ? closure_of(m) : native(sum_arguments));
		_table(obj)->SetDelegate(_table(delegate));

		sq_asm_t a = assembler();
		a.stack(24);
		int o = a.lit(obj);
		a.op(OP_LOAD, 1, o).op(OP_MOVE, 2, 0);
		for(int i = 0; i < 20; i++) {
			a.op(OP_LOAD_INT, 3 + i, i + 1);
		}
		a.op(OP_CALL, 1, 1, 2, 21).op(OP_RETURN, 1, 1);
		SQObjectPtr f = closure_of(a), res;
		t->Push(t->_root_table);
		ASSERT_TRUE(t->Call(f, 1, t->_top - 1, res, SQFalse, SQFalse)) << _stringval(t->_last_error);
		t->Pop(1);
		EXPECT_EQ(_integer(res), 210);
	}
	t->Finalize();
}

TEST_F(SqCallTest, TailCallsReuseTheFrame)
{
	// function f(n) { if(n > 0) return f(n - 1); return 7 } -- far deeper
	// than the frame limit
	sq_asm_t a = assembler();
	a.params(2).stack(6);
	int fname = a.lit("f");
	a.op(OP_LOAD_INT, 2, 0).jump(OP_JUMP_CMP, 2, "done", 1, CMP_GREATER);
	a.op(OP_LOAD, 3, fname).op(OP_GET, 3, 0, 3).op(OP_MOVE, 4, 0).op(OP_LOAD_INT, 2, 1).op(OP_SUB, 5, 2, 1);
	a.op(OP_TAIL_CALL, 3, 3, 4, 2).op(OP_RETURN, 1, 3);
	a.label("done").op(OP_LOAD_INT, 2, 7).op(OP_RETURN, 1, 2);
	SQObjectPtr f = closure_of(a), res;
	set_global("f", f);
	ASSERT_TRUE(call(f, { vm->_root_table, I(4 * SQ_MAX_CALL_DEPTH) }, res)) << last_error();
	EXPECT_EQ(_integer(res), 7);
	root()->Remove(str("f"));
}

TEST_F(SqCallTest, TailCallInsideATryBlockStaysACall)
{
	// function() { try { return thrower() } catch(e) { return "caught" } }
	// with the call made a tail call: the catch body must still run with
	// its own function's literals.
	sq_asm_t t = assembler();
	int boom = t.lit("boom");
	t.op(OP_LOAD, 1, boom).op(OP_THROW, 1);
	sq_asm_t a = assembler();
	int caught = a.lit("caught");
	int th = a.lit(closure_of(t));
	a.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD, 2, th).op(OP_MOVE, 3, 0);
	a.op(OP_TAIL_CALL, 2, 2, 3, 1).op(OP_RETURN, 1, 2);
	a.label("catch").op(OP_LOAD, 2, caught).op(OP_RETURN, 1, 2);
	SQObjectPtr res;
	ASSERT_TRUE(call(closure_of(a), res));
	EXPECT_EQ(text(res), "caught");
}

// --- native suspension ---------------------------------------------------------------

SQInteger suspend_me(HSQUIRRELVM v)
{
	v->Push(SQObjectPtr(SQInteger(77)));
	return v->Suspend();
}

class SqSuspendTest : public SqCallTest {
protected:
	// function() { local r = wait(); return r + 1 }
	SQObjectPtr waiter(int nparams = 1)
	{
		sq_asm_t a = assembler();
		a.params(nparams);
		int w = a.lit(native(suspend_me));
		a.op(OP_LOAD, 2, w).op(OP_MOVE, 3, 0).op(OP_CALL, 1, 2, 3, 1);
		a.op(OP_LOAD_INT, 2, 1).op(OP_ADD, 1, 2, 1).op(OP_RETURN, 1, 1);
		return closure_of(a);
	}
};

TEST_F(SqSuspendTest, NativeSuspendsTheOutermostRunUntilWokenUp)
{
	SQObjectPtr f = waiter(), res;
	ASSERT_TRUE(call(f, {}, res, false, true));
	ASSERT_EQ(vm->_suspended, 1);
	EXPECT_EQ(_integer(res), 77);  // the suspending native's value
	EXPECT_EQ(vm->_suspended_target, 1);
	EXPECT_EQ(vm->_frame_count, 1);
	SQObjectPtr again;
	EXPECT_FALSE(call(native(suspend_me), again));
	EXPECT_EQ(last_error(), "cannot suspend an already suspended vm");
	vm->Pop(1);  // the helper leaves the arguments of a suspended machine

	// The host delivers the result into the pending slot and wakes it up.
	vm->_stack[vm->_stack_base + vm->_suspended_target] = I(41);
	ASSERT_TRUE(resume(res));
	EXPECT_EQ(_integer(res), 42);
	EXPECT_EQ(vm->_frame_count, 0);
	vm->Pop(1);

	EXPECT_FALSE(resume(res));
	EXPECT_EQ(last_error(), "cannot resume a vm that is not running any code");
}

TEST_F(SqSuspendTest, WakingUpWithAnErrorRaisesItWhereTheRunStopped)
{
	// try { wait() } catch(e) { return e }
	sq_asm_t a = assembler();
	int w = a.lit(native(suspend_me));
	a.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD, 2, w).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1);
	a.op(OP_POP_TRAP, 1).op(OP_RETURN, 1, 2);
	a.label("catch").op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(a), res;
	ASSERT_TRUE(call(f, {}, res, false, true));
	ASSERT_EQ(vm->_suspended, 1);
	EXPECT_EQ(vm->_suspended_traps, 1);
	vm->_last_error = str("cancelled");
	ASSERT_TRUE(resume(res, true));
	EXPECT_EQ(text(res), "cancelled");
	EXPECT_EQ(vm->_traps.size(), 0u);
	vm->Pop(1);
}

TEST_F(SqSuspendTest, OnlyTheOutermostRunCanBeSuspended)
{
	// Called by the host directly, the native is not inside a run.
	SQObjectPtr n = native(suspend_me), res;
	EXPECT_FALSE(call(n, res));
	EXPECT_EQ(last_error(), "cannot suspend through native calls/metamethods");

	// From a metamethod (a nested run).
	SQObjectPtr delegate = table(), obj = table();
	_table(delegate)->NewSlot(str("_get"), waiter(2));
	_table(obj)->SetDelegate(_table(delegate));
	sq_asm_t a = assembler();
	int k = a.lit("x");
	a.op(OP_LOAD, 1, k).op(OP_GET, 1, 0, 1).op(OP_RETURN, 1, 1);
	EXPECT_FALSE(call(closure_of(a), { obj }, res, false, true));
	EXPECT_EQ(last_error(), "cannot suspend through native calls/metamethods");
	EXPECT_EQ(vm->_suspended, 0);
	EXPECT_EQ(vm->_frame_count, 0);
}

// --- generators ------------------------------------------------------------------------

class SqGeneratorTest : public SqCallTest {
protected:
	// function gen() { yield 1; yield 2; yield 3; }
	SQObjectPtr counting()
	{
		sq_asm_t g = assembler();
		g.generator().stack(3);
		for(int i = 1; i <= 3; i++) {
			g.op(OP_LOAD_INT, 1, i).op(OP_YIELD, 1, 1, 2);
		}
		g.op(OP_RETURN, NO_TARGET, 0);
		return closure_of(g);
	}
};

TEST_F(SqGeneratorTest, CallingAGeneratorFunctionRunsNoneOfItsBody)
{
	SQObjectPtr f = counting(), res;
	SQInteger total = vm->ops_total;
	ASSERT_TRUE(call(f, res));
	ASSERT_EQ(sq_type(res), OT_GENERATOR);
	EXPECT_EQ(_generator(res)->_state, eSuspended);
	EXPECT_EQ(vm->ops_total, total);
	EXPECT_EQ(vm->_frame_count, 0);
}

TEST_F(SqGeneratorTest, ForeachRunsAGeneratorToItsEnd)
{
	// local s = 0; foreach(i, v in gen()) s = s * 10 + v; return s
	sq_asm_t a = assembler();
	int g = a.lit(counting());
	a.op(OP_LOAD_INT, 1, 0).op(OP_LOAD, 2, g).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1);
	a.op(OP_LOAD_NULLS, 3, 3);
	a.label("next").jump(OP_FOREACH, 2, "done", 3).jump(OP_POST_FOREACH, 2, "done", 3);
	a.op(OP_LOAD_INT, 6, 10).op(OP_MUL, 1, 6, 1).op(OP_ADD, 1, 4, 1).jump(OP_JUMP, 0, "next");
	a.label("done").op(OP_RETURN, 1, 1);
	SQObjectPtr res;
	ASSERT_TRUE(call(closure_of(a), res));
	EXPECT_EQ(_integer(res), 123);
	EXPECT_EQ(vm->_frame_count, 0);
}

TEST_F(SqGeneratorTest, ResumeDeliversValuesAndDeadGeneratorsRefuse)
{
	SQObjectPtr gen, res;
	ASSERT_TRUE(call(counting(), gen));
	// function(g) { return resume g }
	sq_asm_t a = assembler();
	a.params(2).op(OP_RESUME, 2, 1).op(OP_RETURN, 1, 2);
	SQObjectPtr r = closure_of(a);
	for(SQInteger expect = 1; expect <= 3; expect++) {
		ASSERT_TRUE(call(r, { vm->_root_table, gen }, res));
		EXPECT_EQ(_integer(res), expect);
	}
	ASSERT_TRUE(call(r, { vm->_root_table, gen }, res));  // runs to the end
	EXPECT_EQ(sq_type(res), OT_NULL);
	EXPECT_EQ(_generator(gen)->_state, eDead);
	EXPECT_FALSE(call(r, { vm->_root_table, gen }, res));
	EXPECT_EQ(last_error(), "resuming dead generator");
	EXPECT_FALSE(call(r, { vm->_root_table, I(1) }, res));
	EXPECT_EQ(last_error(), "trying to resume a 'integer',only genenerator can be resumed");
}

TEST_F(SqGeneratorTest, RunningGeneratorCannotBeResumedOrIterated)
{
	// A generator that resumes itself (through the global "g"), and one
	// that iterates itself.
	for(int iterate = 0; iterate < 2; iterate++) {
		sq_asm_t g = assembler();
		g.generator().stack(8);
		int name = g.lit("g");
		g.op(OP_LOAD, 1, name).op(OP_GET, 1, 0, 1);
		if(iterate) {
			g.op(OP_LOAD_NULLS, 2, 3).jump(OP_FOREACH, 1, "end", 2).label("end");
		}
		else {
			g.op(OP_RESUME, 2, 1);
		}
		g.op(OP_RETURN, NO_TARGET, 0);
		SQObjectPtr gen, res;
		ASSERT_TRUE(call(closure_of(g), gen));
		set_global("g", gen);
		sq_asm_t a = assembler();
		a.params(2).op(OP_RESUME, 2, 1).op(OP_RETURN, 1, 2);
		EXPECT_FALSE(call(closure_of(a), { vm->_root_table, gen }, res));
		EXPECT_EQ(last_error(), iterate ? "cannot iterate generator" : "resuming active generator");
		// The error killed it.
		EXPECT_EQ(_generator(gen)->_state, eDead);
		root()->Remove(str("g"));
	}
}

TEST_F(SqGeneratorTest, SuspendedGeneratorDoesNotKeepItsThis)
{
	// function() { yield 0; return this }, called on a table
	sq_asm_t g = assembler();
	g.generator().stack(2).op(OP_LOAD_INT, 1, 0).op(OP_YIELD, 1, 1, 2).op(OP_RETURN, 1, 0);
	SQObjectPtr self = table(), gen, res;
	ASSERT_TRUE(call(closure_of(g), { self }, gen));
	sq_asm_t a = assembler();
	a.params(2).op(OP_RESUME, 2, 1).op(OP_RETURN, 1, 2);
	SQObjectPtr r = closure_of(a);
	ASSERT_TRUE(call(r, { vm->_root_table, gen }, res));  // yield 0
	self.Null();
	ASSERT_TRUE(call(r, { vm->_root_table, gen }, res));
	EXPECT_EQ(sq_type(res), OT_NULL);
}

TEST_F(SqGeneratorTest, TryBlockAcrossYieldsCatchesAfterAResume)
{
	// function() { try { yield 1; throw "x" } catch(e) { yield e } }, run by
	// foreach: the trap travels with the generator's frame.
	sq_asm_t g = assembler();
	g.generator().stack(4);
	int x = g.lit("x");
	g.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD_INT, 2, 1).op(OP_YIELD, 1, 2, 3);
	g.op(OP_LOAD, 2, x).op(OP_THROW, 2);
	g.label("catch").op(OP_YIELD, 1, 1, 3).op(OP_RETURN, NO_TARGET, 0);
	// local a = []; foreach(v in gen()) a.append(v); return a
	sq_asm_t a = assembler();
	int gen = a.lit(closure_of(g));
	a.op(OP_NEW_OBJECT, 1, 0, 0, NEW_ARRAY).op(OP_LOAD, 2, gen).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1);
	a.op(OP_LOAD_NULLS, 3, 3);
	a.label("next").jump(OP_FOREACH, 2, "done", 3).jump(OP_POST_FOREACH, 2, "done", 3);
	a.op(OP_APPEND_ARRAY, 1, 4, APPEND_STACK).jump(OP_JUMP, 0, "next");
	a.label("done").op(OP_RETURN, 1, 1);
	SQObjectPtr res;
	ASSERT_TRUE(call(closure_of(a), res)) << last_error();
	ASSERT_EQ(sq_type(res), OT_ARRAY);
	ASSERT_EQ(_array(res)->Size(), 2);
	EXPECT_EQ(_integer(_array(res)->_values[0]), 1);
	EXPECT_EQ(text(_array(res)->_values[1]), "x");
	EXPECT_EQ(vm->_traps.size(), 0u);
}

TEST_F(SqGeneratorTest, RunKeepsCountOfTrapsThatTravelWithAGenerator)
{
	// As above, then an uncaught throw after the loop: the run knows that a
	// trap was active for the first error and none is for the second, so the
	// error handler hears of the second only.
	sq_asm_t g = assembler();
	g.generator().stack(4);
	int x = g.lit("x");
	g.jump(OP_PUSH_TRAP, 1, "catch").op(OP_LOAD_INT, 2, 1).op(OP_YIELD, 1, 2, 3);
	g.op(OP_LOAD, 2, x).op(OP_THROW, 2);
	g.label("catch").op(OP_YIELD, 1, 1, 3).op(OP_RETURN, NO_TARGET, 0);
	sq_asm_t a = assembler();
	int gen = a.lit(closure_of(g));
	int late = a.lit("late");
	a.op(OP_LOAD, 2, gen).op(OP_MOVE, 3, 0).op(OP_CALL, 2, 2, 3, 1).op(OP_LOAD_NULLS, 3, 3);
	a.label("next").jump(OP_FOREACH, 2, "done", 3).jump(OP_POST_FOREACH, 2, "done", 3).jump(OP_JUMP, 0, "next");
	a.label("done").op(OP_LOAD, 1, late).op(OP_THROW, 1);
	vm->_error_handler = native(error_handler);
	g_handler_calls = 0;
	SQObjectPtr res;
	EXPECT_FALSE(call(closure_of(a), {}, res, true));
	EXPECT_EQ(last_error(), "late");
	EXPECT_EQ(g_handler_calls, 1);
	EXPECT_EQ(g_handler_error, "late");
}

TEST_F(SqGeneratorTest, ResumedByTheHostThenByAScript)
{
	SQObjectPtr gen, res;
	ASSERT_TRUE(call(counting(), gen));
	// The host resumes it once: that frame is the root of the host's run.
	ASSERT_TRUE(vm->Execute(gen, 0, 0, res, SQFalse, SQVM::EXEC_RESUME_GENERATOR, SQFalse));
	EXPECT_EQ(_integer(res), 1);
	EXPECT_EQ(vm->_frame_count, 0);
	// A script resumes it next and goes on after the yield:
	// function(g) { return (resume g) + 100 }
	sq_asm_t a = assembler();
	a.params(2).op(OP_RESUME, 2, 1).op(OP_LOAD_INT, 3, 100).op(OP_ADD, 2, 3, 2).op(OP_RETURN, 1, 2);
	ASSERT_TRUE(call(closure_of(a), { vm->_root_table, gen }, res));
	EXPECT_EQ(_integer(res), 102);
	EXPECT_EQ(vm->_frame_count, 0);
}

// --- outers ----------------------------------------------------------------------------

TEST_F(SqCallTest, OutersFollowTheirSlotWhileTheStackMovesAndKeepItAfterwards)
{
	// function() { local x = 1; local get = function() { return x }; x = 2;
	//              deep(); local v = get(); return v }
	// where deep() recurses far enough to move the stack.
	SQVM *t = sq_new_object<SQVM>(ss);
	SQObjectPtr thread(t);
	t->Init(vm, 16);
	t->ops_remaining = 10000000;

	sq_asm_t inner = assembler();
	inner.op(OP_GET_OUTER, 1, 0).op(OP_RETURN, 1, 1);
	inner.outer(OUTER_OF_LOCAL, 1);
	sq_asm_t deep = assembler();
	deep.params(2).stack(40);
	int dname = deep.lit("deep");
	deep.op(OP_LOAD_INT, 2, 0).jump(OP_JUMP_CMP, 2, "out", 1, CMP_GREATER);
	deep.op(OP_LOAD, 3, dname).op(OP_GET, 3, 0, 3).op(OP_MOVE, 4, 0).op(OP_LOAD_INT, 2, 1).op(OP_SUB, 5, 2, 1);
	deep.op(OP_CALL, NO_TARGET, 3, 4, 2);
	deep.label("out").op(OP_RETURN, NO_TARGET, 0);
	root()->NewSlot(str("deep"), closure_of(deep));

	sq_asm_t a = assembler();
	a.stack(8);
	int fn = a.func(inner.build());
	int dn = a.lit("deep");
	a.op(OP_LOAD_INT, 1, 1).op(OP_CLOSURE, 2, fn).op(OP_LOAD_INT, 1, 2);
	a.op(OP_LOAD, 3, dn).op(OP_GET, 3, 0, 3).op(OP_MOVE, 4, 0).op(OP_LOAD_INT, 5, 200).op(OP_CALL, NO_TARGET, 3, 4, 2);
	a.op(OP_MOVE, 3, 2).op(OP_MOVE, 4, 0).op(OP_CALL, 3, 3, 4, 1);
	a.op(OP_NEW_OBJECT, 5, 2, 0, NEW_ARRAY).op(OP_APPEND_ARRAY, 5, 3, APPEND_STACK).op(OP_APPEND_ARRAY, 5, 2, APPEND_STACK);
	a.op(OP_RETURN, 1, 5);
	SQObjectPtr f = closure_of(a), res;
	t->Push(t->_root_table);
	ASSERT_TRUE(t->Call(f, 1, t->_top - 1, res, SQFalse, SQFalse)) << _stringval(t->_last_error);
	t->Pop(1);
	EXPECT_GT(t->_stack.size(), 200u * 4);
	ASSERT_EQ(sq_type(res), OT_ARRAY);
	EXPECT_EQ(_integer(_array(res)->_values[0]), 2);
	EXPECT_EQ(t->_open_outers, nullptr);
	// The closure outlived the frame and kept the last value.
	SQObjectPtr get = _array(res)->_values[1], v;
	t->Push(t->_root_table);
	ASSERT_TRUE(t->Call(get, 1, t->_top - 1, v, SQFalse, SQFalse));
	t->Pop(1);
	EXPECT_EQ(_integer(v), 2);
	root()->Remove(str("deep"));
	t->Finalize();
}

// --- debug information -------------------------------------------------------------------

std::vector<std::string> g_frames;
SQInteger describe_frames(HSQUIRRELVM v)
{
	SQStackInfos si;
	for(SQInteger level = 0; sq_stackinfos(v, level, &si) == SQ_OK; level++) {
		g_frames.push_back(std::string(si.source ? si.source : "-") + ":" + (si.funcname ? si.funcname : "-") + ":"
		                   + std::to_string(si.line));
	}
	SQFunctionInfo fi;
	if(sq_getfunctioninfo(v, 1, &fi) == SQ_OK) {
		g_frames.push_back(std::string("info ") + fi.source + ":" + fi.name + ":" + std::to_string(fi.line));
	}
	if(sq_getfunctioninfo(v, 2, &fi) == SQ_OK) {
		g_frames.push_back(std::string("info ") + fi.source + ":" + fi.name + ":" + std::to_string(fi.line));
	}
	if(sq_getfunctioninfo(v, 0, &fi) != SQ_OK) {
		g_frames.push_back(std::string("error ") + _stringval(v->_last_error));
	}
	return 0;
}

TEST_F(SqCallTest, StackInfosDescribeNativeAndScriptFrames)
{
	sq_asm_t in = assembler();
	in.name("inner").source("a.nut");
	int d = in.lit(native(describe_frames, 0, "describe"));
	in.line(3).op(OP_LOAD, 1, d).op(OP_MOVE, 2, 0);
	in.line(4).op(OP_CALL, NO_TARGET, 1, 2, 1);
	in.line(5).op(OP_RETURN, NO_TARGET, 0);
	sq_asm_t out = assembler();  // anonymous, no line table
	int c = out.lit(closure_of(in));
	out.op(OP_LOAD, 1, c).op(OP_MOVE, 2, 0).op(OP_CALL, NO_TARGET, 1, 2, 1).op(OP_RETURN, NO_TARGET, 0);
	g_frames.clear();
	SQObjectPtr res;
	ASSERT_TRUE(call(closure_of(out), res));
	const std::vector<std::string> expect = {
		"NATIVE:describe:-1", "a.nut:inner:4", "-:-:-1", "info a.nut:inner:3", "info unknown:unknown:-1",
		"error the object is not a closure",
	};
	EXPECT_EQ(g_frames, expect);
}

std::vector<std::string> g_hook_events;
void native_hook(HSQUIRRELVM, SQInteger type, const SQChar *src, SQInteger line, const SQChar *name)
{
	g_hook_events.push_back(std::string(1, char(type)) + " " + (src ? src : "-") + ":" + (name ? name : "-") + ":"
	                        + std::to_string(line));
}

TEST_F(SqCallTest, DebugHookSeesCallsLinesAndReturns)
{
	sq_asm_t a = assembler();
	a.name("f").source("h.nut");
	a.line(7).op(OP_LINE, 0, 7).op(OP_LOAD_INT, 1, 1);
	a.line(8).op(OP_LINE, 0, 8).op(OP_RETURN, 1, 1);
	SQObjectPtr f = closure_of(a), res;
	vm->_native_debug_hook = native_hook;
	vm->_debug_hook_on = true;
	g_hook_events.clear();
	ASSERT_TRUE(call(f, res));
	const std::vector<std::string> expect = { "c h.nut:f:7", "l h.nut:f:7", "l h.nut:f:8", "r h.nut:f:8" };
	EXPECT_EQ(g_hook_events, expect);
	EXPECT_TRUE(vm->_debug_hook_on);
}

// --- fused operations --------------------------------------------------------------

// A loop step runs as one fused operation, but the budget must see its
// plain instructions: a run with any budget stops before the same
// instruction as plain code would, and a whole run counts the same.
TEST_F(SqBudgetTest, FusedLoopStepsCountAndStopAsTheirParts)
{
	// Instruction indices of a run: a start, a round repeated three times
	// and an end.
	struct fused_case_t {
		const char *src;
		double result;
		std::vector<SQInteger> start, round, end;
		std::vector<std::pair<SQInteger, uint8>> fused;  // index, fused code
	};
	// A constant limit is loaded again before every compare: s, i, limit,
	// JUMP_CMP, then ADD POST_INC_LOCAL JUMP back to the limit, and RETURN.
	const std::vector<SQInteger> k_start = { 0, 1, 2, 3 }, k_round = { 4, 5, 6, 2, 3 }, k_end = { 7 };
	const std::vector<std::pair<SQInteger, uint8>> k_fused = { { 2, OP_FUSED_LOAD_INT_JUMP_CMP },
	                                                           { 5, OP_FUSED_INC_LOOP_K_LT } };
	// A limit in a local: n, s, i, JUMP_CMP, then ADD POST_INC_LOCAL JUMP
	// back to the compare, and RETURN.
	const std::vector<SQInteger> v_start = { 0, 1, 2, 3 }, v_round = { 4, 5, 6, 3 }, v_end = { 7 };
	const fused_case_t cases[] = {
		{ "local s = 0; for(local i = 0; i < 3; i++) s += i; return s", 3, k_start, k_round, k_end, k_fused },
		{ "local s = 0; for(local i = 0.5; i < 3; i++) s += i; return s", 4.5, k_start, k_round, k_end, k_fused },
		{ "local s = 0, i = 0; while(i < 3) { s += i; i++ } return s", 3, k_start, k_round, k_end, k_fused },
		{ "local s = 0; for(local i = 0; i <= 2; i++) s += i; return s", 3, k_start, k_round, k_end,
		  { { 2, OP_FUSED_LOAD_INT_JUMP_CMP }, { 5, OP_FUSED_INC_LOOP_K } } },
		{ "local s = 0; for(local i = 0; i < 3.0; i++) s += i; return s", 3, k_start, k_round, k_end, {} },
		{ "local n = 3, s = 0; for(local i = 0; i < n; i++) s += i; return s", 3, v_start, v_round, v_end,
		  { { 2, OP_FUSED_LOAD_INT_JUMP_CMP }, { 5, OP_FUSED_INC_LOOP_LT } } },
		{ "local n = 2.5, s = 0; for(local i = 0; i < n; i++) s += i; return s", 3, v_start, v_round, v_end,
		  { { 5, OP_FUSED_INC_LOOP_LT } } },
		{ "local n = 2, s = 0; for(local i = 0; i <= n; i++) s += i; return s", 3, v_start, v_round, v_end,
		  { { 5, OP_FUSED_INC_LOOP } } },
		// A remainder by a constant added up: LOAD_INT, MOD and ADD at once,
		// integers or not.
		{ "local s = 0; for(local i = 0; i < 3; i++) s += i % 2; return s", 1, k_start, { 4, 5, 6, 7, 8, 2, 3 }, { 9 },
		  { { 4, OP_FUSED_LOAD_INT_MOD_ADD }, { 7, OP_FUSED_INC_LOOP_K_LT } } },
		{ "local s = 0; for(local i = 0.5; i < 3; i++) s += i % 2; return s", 2.5, k_start, { 4, 5, 6, 7, 8, 2, 3 },
		  { 9 }, { { 4, OP_FUSED_LOAD_INT_MOD_ADD }, { 7, OP_FUSED_INC_LOOP_K_LT } } },
		{ "local s = \"\"; for(local i = 0; i < 3; i++) s += i % 2; return s.len()", 3, k_start,
		  { 4, 5, 6, 7, 8, 2, 3 }, { 9, 10, 11 }, { { 4, OP_FUSED_LOAD_INT_MOD_ADD } } },
	};
	for(const fused_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		SQObjectPtr proto;
		ASSERT_TRUE(CompileBuffer(vm, c.src, SQInteger(strlen(c.src)), "fused.nut", proto, false, false));
		SQFunctionProto *fp = _funcproto(proto);
		std::vector<SQInstruction> plain(fp->_instructions, fp->_instructions + fp->_ninstructions);
		SQObjectPtr f = closure_of(proto), res;
		for(const auto &[at, code] : c.fused) {
			EXPECT_EQ(fp->_instructions[at].op, code) << at;
			EXPECT_EQ(fp->PlainOp(at), plain[size_t(at)].op) << at;
		}
		std::vector<SQInteger> pcs = c.start;
		for(int round = 0; round < 3; round++) {
			pcs.insert(pcs.end(), c.round.begin(), c.round.end());
		}
		pcs.insert(pcs.end(), c.end.begin(), c.end.end());

		vm->error_when_out_of_budget = false;
		vm->ops_remaining = 1000;
		SQInteger total = vm->ops_total;
		ASSERT_TRUE(call(f, {}, res, false, true));
		EXPECT_EQ(as_double(res), c.result);
		EXPECT_EQ(vm->ops_total - total, SQInteger(pcs.size()));
		// Resumed step by step, each run still ends with the same sum.
		run_with_each_budget(f, 0, pcs.size(), 1, c.result, [&](size_t budget) {
			EXPECT_EQ(vm->_current_frame->_ip - fp->_instructions, pcs[budget]);
		});
	}
}

// Every fused form, in one frame: single steps must move as plain
// instructions do (to the next one, or along a jump), and a run with any
// budget must stop where the steps are after as many instructions.
TEST_F(SqBudgetTest, FusedCodeStepsAsItsPlainInstructions)
{
	const char *const scripts[] = {
		"local s = 0; for(local i = 0; i < 4; i++) s = s - 1 + i * 3 % 2; return s",
		"local s = 0; for(local i = 10; i > 0; i--) s += i % 3; return s",
		"local s = 1.5; for(local i = 0; i < 3; i++) s = s * 2 - 1; return s",
		"local s = 0, n = \"x\"; for(local i = 0; i < 2; i++) s += 1; return s",
		"local a = [1, 2, 3], s = 0; foreach(v in a) s += v - 1; return s",
		"local t = { x = 0, y = 2 }; for(local i = 0; i < 3; i++) t.x = t.x + t.y; return t.x",
		"local t = {}.setdelegate({ x = 5 }); for(local i = 0; i < 3; i++) t.x <- t.x + 1; return t.x",
		"local t = { x = \"\" }; for(local i = 0; i < 3; i++) t.x = t.x + \"ab\"; return t.x.len()",
	};
	for(const char *src : scripts) {
		SCOPED_TRACE(src);
		SQObjectPtr proto;
		ASSERT_TRUE(CompileBuffer(vm, src, SQInteger(strlen(src)), "fused.nut", proto, false, false));
		SQFunctionProto *fp = _funcproto(proto);
		SQObjectPtr f = closure_of(proto), res, expected;
		vm->error_when_out_of_budget = false;
		vm->ops_remaining = 100000;
		ASSERT_TRUE(call(f, {}, expected, false, true));

		// The trace of single steps.
		const std::vector<SQInteger> trace =
			single_steps(f, res, [&] { return SQInteger(vm->_current_frame->_ip - fp->_instructions); });
		EXPECT_TRUE(sq_isidentical(res, expected) || (sq_type(res) == OT_FLOAT && _float(res) == _float(expected)));
		ASSERT_FALSE(trace.empty());
		EXPECT_EQ(trace[0], 0);
		for(size_t k = 1; k < trace.size(); k++) {
			const SQInteger from = trace[k - 1], to = trace[k];
			const SQInstruction &ins = fp->_instructions[from];
			const uint8 op = fp->PlainOp(from);
			bool jumps = op == OP_JUMP || op == OP_JUMP_CMP || op == OP_JUMP_IF_FALSE || op == OP_AND || op == OP_OR;
			bool ok = to == from + 1 || (jumps && to == from + 1 + ins._arg1)
			          || op == OP_FOREACH || op == OP_POST_FOREACH;
			EXPECT_TRUE(ok) << "step " << k << " from " << from << " to " << to;
		}
		for(size_t budget = 1; budget < trace.size(); budget++) {
			SCOPED_TRACE(budget);
			vm->ops_remaining = SQInteger(budget);
			SQInteger total = vm->ops_total;
			ASSERT_TRUE(call(f, {}, res, false, true));
			ASSERT_EQ(vm->_suspended, 1);
			EXPECT_EQ(vm->_current_frame->_ip - fp->_instructions, trace[budget]);
			EXPECT_EQ(vm->ops_total - total, SQInteger(budget) + 1);
			vm->_last_error = str("stop");
			EXPECT_FALSE(resume(res, true));
			vm->Pop(1);
		}
	}
}

// A RETURN runs fused with the operation before it (an outer read, an
// integer sum) or with the JUMP that leads to it; the budget must still see
// both parts, and a budget spent between them stops in the callee, before
// its RETURN.
TEST_F(SqBudgetTest, ReturnsFusedWithTheirOperationCountAndStopAsTheirParts)
{
	struct return_case_t {
		const char *src;
		double result;
		std::vector<int> path;  // nested-function indices to the function that returns
		uint8 code;             // the fused code it holds
	};
	const return_case_t cases[] = {
		// an outer still open, in the caller's frame
		{ "local c = 7; local f = function() { return c }; local s = 0; for(local i = 0; i < 3; i++) s += f(); return s",
		  21, { 0 }, OP_FUSED_OUTER_RETURN },
		// an outer closed when its function returned, holding a counted value
		{ "local mk = function() { local c = \"ab\"; return function() { return c } }; local f = mk();"
		  "local s = 0; for(local i = 0; i < 3; i++) s += f().len(); return s",
		  6, { 0, 0 }, OP_FUSED_OUTER_RETURN },
		// a sum of integers, and of a float or a text, which take the plain ADD
		{ "local f = function(a, b) { return a + b }; local s = 0; for(local i = 0; i < 3; i++) s += f(i, 2); return s",
		  9, { 0 }, OP_FUSED_ADD_RETURN },
		{ "local f = function(a, b) { return a + b }; local s = 0; for(local i = 0; i < 3; i++) s += f(i, 0.5); return s",
		  4.5, { 0 }, OP_FUSED_ADD_RETURN },
		{ "local f = function(a, b) { return a + b }; local s = 0; for(local i = 0; i < 3; i++) s += f(\"ab\", i).len(); return s",
		  9, { 0 }, OP_FUSED_ADD_RETURN },
		// a branch of a choice jumping to the return
		{ "local f = function(x) { return x < 2 ? x : 5 }; local s = 0; for(local i = 0; i < 4; i++) s += f(i); return s",
		  11, { 0 }, OP_FUSED_JUMP_RETURN },
	};
	auto where = [this]() { return current_at(); };
	for(const return_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		SQObjectPtr f, res;
		const SQFunctionProto *callee = nullptr;
		const SQInteger whole = run_whole(c.src, c.path, c.result, f, callee);
		ASSERT_GE(whole, 0);

		// The function that returns holds the fused code, which stands for
		// its plain instruction, and the RETURN after it stays plain.
		SQInteger at = 0;
		while(at < callee->_ninstructions && callee->_instructions[at].op != c.code) {
			at++;
		}
		ASSERT_LT(at, callee->_ninstructions);
		EXPECT_EQ(callee->PlainOp(at), sq_plain_op(c.code));
		const SQInteger ret = callee->PlainOp(at) == OP_JUMP ? at + 1 + callee->_instructions[at]._arg1 : at + 1;
		EXPECT_EQ(callee->_instructions[ret].op, OP_RETURN);

		// Single steps run the plain instructions: as many as the whole run.
		const std::vector<at_t> trace = single_steps(f, res, where);
		EXPECT_EQ(as_double(res), c.result);
		EXPECT_EQ(SQInteger(trace.size()), whole);
		// A single step from the fused instruction ends before the RETURN.
		size_t reached = 0;
		for(size_t k = 0; k + 1 < trace.size(); k++) {
			if(trace[k] == at_t { callee, at }) {
				reached++;
				EXPECT_TRUE(trace[k + 1] == (at_t { callee, ret })) << "step " << k;
			}
		}
		EXPECT_GT(reached, 0u);
		run_with_each_budget(f, 1, trace.size(), 1000, c.result, [&](size_t budget) {
			EXPECT_TRUE(where() == trace[budget]);
		});
	}
}

// A call whose last argument is a local less a constant runs LOAD_INT, SUB
// and CALL as one fused operation, and with the PREP_CALL_K of a function
// found by name before them as another; a choice's first branch handing back
// a local runs its MOVE, JUMP and RETURN as one, a local function's call
// with a constant its MOVE, LOAD_INT and CALL. The budget must see every
// part, a budget spent between them stops before the next part, and
// anything but a table's own member or two integers takes the plain part.
TEST_F(SqBudgetTest, FusedCallsAndBranchReturnsCountAndStopAsTheirParts)
{
	struct fused_at_t {
		uint8 code;
		std::vector<uint8> parts;  // the plain operations it stands for, in the order they run
	};
	struct call_case_t {
		const char *src;
		double result;
		std::vector<int> path;          // nested-function indices to the function that holds the codes
		std::vector<fused_at_t> fused;  // each at the first instruction holding it
		bool sub_throws;                // the SUB raises, so the CALL never runs
	};
	const fused_at_t prep = { OP_FUSED_PREP_CALL_K_SUB_CALL, { OP_PREP_CALL_K, OP_LOAD_INT, OP_SUB, OP_CALL } };
	const fused_at_t arg = { OP_FUSED_LOAD_INT_SUB_CALL, { OP_LOAD_INT, OP_SUB, OP_CALL } };
	const fused_at_t move = { OP_FUSED_MOVE_JUMP_RETURN, { OP_MOVE, OP_JUMP, OP_RETURN } };
	const fused_at_t local_call = { OP_FUSED_MOVE_LOAD_INT_CALL, { OP_MOVE, OP_LOAD_INT, OP_CALL } };
	const call_case_t cases[] = {
		// a global function calling itself, as a recursion steps down
		{ "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } return fib(6)", 8, { 0 },
		  { prep, arg, move }, false },
		// a method of a class instance and one through a delegate take the
		// plain look-up
		{ "local C = class { function m(x) { return x * 2 + 1 } }; local c = C(), s = 0;"
		  "for(local i = 0; i < 3; i++) s += c.m(i - 1); return s",
		  3, {}, { prep, arg }, false },
		{ "local t = {}.setdelegate({ m = @(x) x * 3 + 2 }), s = 0; for(local i = 0; i < 3; i++) s += t.m(i - 1); return s",
		  6, {}, { prep, arg }, false },
		// a float and a text less an integer take the plain SUB, also after
		// the look-up of a global function
		{ "local f = function(x) { return x * 2 }; local s = 0.5; for(local i = 0; i < 3; i++) s += f(s - 1); return s",
		  -12.5, {}, { arg }, false },
		{ "function g(x) { return x * 2 } local s = 0.5; for(local i = 0; i < 3; i++) s += g(s - 1); return s", -12.5,
		  {}, { prep, arg }, false },
		{ "local f = function(x) { return 1 }; local s = 0; try { s = f(\"a\" - 1) } catch(e) { s = 7 } return s", 7,
		  {}, { arg }, true },
		// handed back from the outermost frame, and a counted value
		{ "local s = 0; for(local i = 0; i < 3; i++) s += i; return s > 2 ? s : 0", 3, {}, { move }, false },
		{ "local f = function(t) { return t != null ? t : {} }; local s = 0;"
		  "for(local i = 0; i < 3; i++) s += f([i, 1]).len(); return s",
		  6, { 0 }, { move }, false },
		// a local closure called with a constant, and a class called so,
		// which takes the plain call's other ways
		{ "local c = 0; local f = function(d) { c += d; return c }; local r = 0;"
		  "for(local i = 0; i < 3; i++) r = f(2); return r",
		  6, {}, { local_call }, false },
		{ "local C = class { x = 0; constructor(v) { x = v } }; local s = 0;"
		  "for(local i = 0; i < 3; i++) s += C(4).x; return s",
		  12, {}, { local_call }, false },
	};
	auto where = [this]() { return current_at(); };
	for(const call_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		SQObjectPtr f, res;
		const SQFunctionProto *holder = nullptr;
		const SQInteger whole = run_whole(c.src, c.path, c.result, f, holder);
		ASSERT_GE(whole, 0);

		// Single steps run the plain instructions: as many as the whole run.
		const std::vector<at_t> trace = single_steps(f, res, where);
		EXPECT_EQ(as_double(res), c.result);
		EXPECT_EQ(SQInteger(trace.size()), whole);
		for(const fused_at_t &fa : c.fused) {
			SCOPED_TRACE(int(fa.code));
			// The fused code stands on its first part; the other parts are
			// where the plain code has them (each may head a run of its own).
			SQInteger first = 0;
			while(first < holder->_ninstructions && holder->_instructions[first].op != fa.code) {
				first++;
			}
			ASSERT_LT(first, holder->_ninstructions);
			std::vector<SQInteger> pos = { first };
			for(size_t k = 1; k < fa.parts.size(); k++) {
				const SQInteger p = pos.back();
				pos.push_back(holder->PlainOp(p) == OP_JUMP ? p + 1 + holder->_instructions[p]._arg1 : p + 1);
			}
			for(size_t k = 0; k < fa.parts.size(); k++) {
				ASSERT_LT(pos[k], holder->_ninstructions);
				EXPECT_EQ(holder->PlainOp(pos[k]), fa.parts[k]) << k;
			}
			// Each part of a single step's run ends before the next.
			const size_t parts = c.sub_throws ? fa.parts.size() - 1 : fa.parts.size();
			size_t reached = 0;
			for(size_t k = 0; k + parts <= trace.size(); k++) {
				if(trace[k] == at_t { holder, first }) {
					reached++;
					for(size_t p = 1; p < parts; p++) {
						EXPECT_TRUE(trace[k + p] == (at_t { holder, pos[p] })) << "step " << k << " part " << p;
					}
				}
			}
			EXPECT_GT(reached, 0u);
		}
		run_with_each_budget(f, 1, trace.size(), 1000, c.result, [&](size_t budget) {
			EXPECT_TRUE(where() == trace[budget]);
		});
	}
}

// Member reads by a string literal run as machine-only codes (a key load
// fused with the read that follows it, a literal read with its hash made
// beforehand, the same for the look-up of a method to call); the value must be the plain read's whether the member is a
// table's own, an instance's field, found through a delegate or a "_get",
// a counted value, or the slot's old value is one.
TEST_F(SqBudgetTest, MemberReadCodesGiveThePlainValue)
{
	struct member_case_t {
		const char *src;
		SQInteger result;
		std::vector<uint8> codes;  // the machine-only codes the main function holds
	};
	const member_case_t cases[] = {
		{ "local t = { x = 0, y = 2 }; for(local i = 0; i < 3; i++) t.x = t.x + t.y; return t.x", 6,
		  { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING } },
		{ "local C = class { x = 1 }; local c = C(); for(local i = 0; i < 3; i++) c.x = c.x * 2; return c.x", 8,
		  { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING } },
		{ "local t = {}.setdelegate({ x = 5 }); for(local i = 0; i < 3; i++) t.x <- t.x + 1; return t.x", 8,
		  { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING, OP_FUSED_PREP_CALL_K_STRING } },
		{ "local t = { x = \"\" }; for(local i = 0; i < 3; i++) t.x = t.x + \"ab\"; return t.x.len()", 6,
		  { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING, OP_FUSED_PREP_CALL_K_STRING } },
		{ "local t = { x = 1 }.setdelegate({ _get = @(k) 40 }); t.y <- 0; t.y = t.z + t.x; return t.y", 41,
		  { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING, OP_FUSED_PREP_CALL_K_STRING } },
		{ "local t = {}.setdelegate({ y = 3 }), C = class { y = 4 }; return t.y * 10 + C().y", 34,
		  { OP_FUSED_GET_K_STRING, OP_FUSED_PREP_CALL_K_STRING } },
		{ "local o = {}; local t = { y = o.weakref() }; return t.y == o ? 1 : 0", 1, { OP_FUSED_GET_K_STRING } },
		{ "local t = { x = 1 }; local k = \"x\"; t[k] = t[k] + 1; return t.x", 2, { OP_FUSED_GET_K_STRING } },
		{ "local t = { [1] = 5 }; local k = 1; t[k] = t[k] + 1; return t[1]", 6, {} },
		{ "local t = { f = @(x) x + 1 }, a = [1, 2]; return t.f(1) * 10 + a.len()", 22,
		  { OP_FUSED_PREP_CALL_K_STRING } },
		{ "local t = {}.setdelegate({ f = @() this.len() }); t.x <- 1; return t.f()", 1,
		  { OP_FUSED_PREP_CALL_K_STRING } },
	};
	const std::vector<uint8> member_codes = { OP_FUSED_LOAD_PAIR_GET, OP_FUSED_GET_K_STRING,
	                                          OP_FUSED_PREP_CALL_K_STRING };
	for(const member_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		SQObjectPtr proto;
		ASSERT_TRUE(CompileBuffer(vm, c.src, SQInteger(strlen(c.src)), "member.nut", proto, false, false));
		SQFunctionProto *fp = _funcproto(proto);
		SQObjectPtr f = closure_of(proto), res;
		std::vector<uint8> codes;
		for(uint8 code : member_codes) {
			for(SQInteger k = 0; k < fp->_ninstructions; k++) {
				if(fp->_instructions[k].op == code) {
					codes.push_back(code);
					break;
				}
			}
		}
		EXPECT_EQ(codes, c.codes);
		vm->ops_remaining = 100000;
		ASSERT_TRUE(call(f, {}, res, false, true));
		ASSERT_EQ(sq_type(res), OT_INTEGER);
		EXPECT_EQ(_integer(res), c.result);
	}
}

// A compound update of an outer variable runs fused in the inner function;
// stepped one instruction at a time or stopped by any budget it must move
// and count as its three plain instructions, whatever the values are.
TEST_F(SqBudgetTest, FusedOuterUpdateStepsAsItsPlainInstructions)
{
	struct outer_case_t {
		const char *src;
		bool fused;  // the inner function holds the fused form
	};
	const outer_case_t cases[] = {
		{ "local c = 0; local f = function(d) { c += d; c -= 1; return c };"
		  " local s = 0; for(local i = 0; i < 3; i++) s += f(i); return s",
		  true },
		// the return of another outer after the update, read on its own
		{ "local c = 0, e = 4; local f = function(d) { c += d; return e };"
		  " local s = 0; for(local i = 0; i < 3; i++) s += f(i); return s * 10 + c",
		  true },
		{ "local c = 0.5; local f = function(d) { c += d; return c }; return f(1) + f(2)", true },
		{ "local c = 1; local f = function(d) { c -= d; return c }; return f(1.5) + f(2)", true },
		{ "local c = \"a\"; local f = function(d) { c += d; return c }; return f(\"b\") + f(1)", true },
		{ "local c = 1; local f = function(d) { local r = (c += d); return r * 10 + c }; return f(2)", true },
		{ "local c = 5; local f = function(d) { c *= d; return c }; return f(3)", false },
	};
	struct where_t {
		SQInteger depth;
		const SQFunctionProto *proto;
		SQInteger pc;
		bool operator==(const where_t &) const = default;
	};
	auto where = [this]() {
		const SQFunctionProto *p = _closure(vm->_current_frame->_closure)->_function;
		return where_t { vm->_frame_count, p, vm->_current_frame->_ip - p->_instructions };
	};
	for(const outer_case_t &c : cases) {
		SCOPED_TRACE(c.src);
		SQObjectPtr proto;
		ASSERT_TRUE(CompileBuffer(vm, c.src, SQInteger(strlen(c.src)), "outer.nut", proto, false, false));
		SQFunctionProto *fp = _funcproto(proto);
		ASSERT_EQ(fp->_nfunctions, 1);
		SQFunctionProto *inner = _funcproto(fp->_functions[0]);
		SQObjectPtr f = closure_of(proto), res, expected;
		vm->error_when_out_of_budget = false;
		vm->ops_remaining = 100000;
		ASSERT_TRUE(call(f, {}, expected, false, true));
		bool has_fused = false;
		for(SQInteger k = 0; k < inner->_ninstructions; k++) {
			has_fused = has_fused || inner->_instructions[k].op == OP_FUSED_OUTER_ARITH;
		}
		EXPECT_EQ(has_fused, c.fused);

		const std::vector<where_t> trace = single_steps(f, res, where);
		EXPECT_TRUE(sq_isidentical(res, expected) || (sq_type(res) == OT_FLOAT && _float(res) == _float(expected)));
		for(size_t k = 1; k < trace.size(); k++) {
			const where_t &from = trace[k - 1], &to = trace[k];
			if(from.proto != inner || to.proto != inner || from.depth != to.depth) {
				continue;
			}
			EXPECT_EQ(to.pc, from.pc + 1) << "step " << k;
		}
		for(size_t budget = 1; budget < trace.size(); budget++) {
			SCOPED_TRACE(budget);
			vm->ops_remaining = SQInteger(budget);
			SQInteger total = vm->ops_total;
			ASSERT_TRUE(call(f, {}, res, false, true));
			ASSERT_EQ(vm->_suspended, 1);
			EXPECT_TRUE(where() == trace[budget]);
			EXPECT_EQ(vm->ops_total - total, SQInteger(budget) + 1);
			vm->_last_error = str("stop");
			EXPECT_FALSE(resume(res, true));
			vm->Pop(1);
		}
	}
}

} // namespace

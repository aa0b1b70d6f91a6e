// Throughput of the script machine's instruction loop: a counting loop run
// in one go with a budget that never runs out, the same loop cut into
// slices of 10000 instructions that suspend and resume as the host's queued
// calls do, and recursive calls. The counter "ns/instr" is the time per
// executed instruction.
#include <benchmark/benchmark.h>

#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqfuncproto.h"
#include "squirrel/squirrel/sqstate.h"
#include "squirrel/squirrel/sqstring.h"
#include "squirrel/squirrel/sqtable.h"
#include "squirrel/squirrel/sqvm.h"

#include <vector>

namespace {

// Runs functions assembled by hand from instructions, with no compiler involved. An SQObjectPtr
// taken from it must be released before it goes, so the benchmarks declare the machine first and
// their closures after it.
struct machine_t {
	machine_t()
	{
		ss = sq_new_object<SQSharedState>();
		ss->Init();
		vm = sq_new_object<SQVM>(ss);
		ss->_root_vm = vm;
		vm->Init(nullptr, 1024);
	}
	~machine_t()
	{
		// Members are destroyed only after this body, so without the clear the closures would be
		// released when the shared state is already deleted.
		closures.clear();
		sq_delete_object(ss);
	}
	machine_t(const machine_t &) = delete;
	machine_t &operator=(const machine_t &) = delete;

	// nparams counts the implicit this, and stacksize must cover every register the code touches:
	// fib below uses registers 0 to 6 and passes 7.
	SQObjectPtr closure(const std::vector<SQInstruction> &code, const std::vector<SQObjectPtr> &literals,
	                    SQInteger nparams, SQInteger stacksize)
	{
		SQFunctionProto *p = SQFunctionProto::Create(ss, SQInteger(code.size()), SQInteger(literals.size()), nparams,
		                                             0, 0, 0, 0, 0);
		// Holds a reference to the prototype while it is filled in, until the closure has its own.
		SQObjectPtr holder(p);
		for(size_t i = 0; i < code.size(); i++) {
			p->_instructions[i] = code[i];
		}
		for(size_t i = 0; i < literals.size(); i++) {
			p->_literals[i] = literals[i];
		}
		for(SQInteger i = 0; i < nparams; i++) {
			p->_parameters[i] = SQObjectPtr(SQString::Create(ss, i ? "n" : "this", -1));
		}
		p->_stacksize = stacksize;
		SQObjectPtr c(SQClosure::Create(ss, p, _table(vm->_root_table)->GetWeakRef(OT_TABLE)));
		closures.push_back(c);
		return c;
	}

	SQSharedState *ss;
	SQVM *vm;
	std::vector<SQObjectPtr> closures;
};

// Sum of 0 to n - 1; the product of two neighbours is even, so the division is exact: 1000000
// gives 499999500000.
SQInteger loop_sum(SQInteger n) { return n * (n - 1) / 2; }

// local s = 0; for(local i = 0; i < n; i++) s += i; return s   -- 4 instructions a round
SQObjectPtr counting_loop(machine_t &m, SQInteger n)
{
	// Register 0 is this, 1 is i, 2 is s and 3 the bound from literal 0. Jumps count from the
	// following instruction: a failed compare skips 3 to the return, and -4 leads back to the
	// compare.
	return m.closure({
		SQInstruction(OP_LOAD_INT, 1, 0),
		SQInstruction(OP_LOAD_INT, 2, 0),
		SQInstruction(OP_LOAD, 3, 0),
		SQInstruction(OP_JUMP_CMP, 3, 3, 1, CMP_LESS),
		SQInstruction(OP_ADD, 2, 1, 2),
		SQInstruction(OP_INC_LOCAL, 1, 1, 0, 1),
		SQInstruction(OP_JUMP, 0, -4),
		SQInstruction(OP_RETURN, 1, 2),
	}, { SQObjectPtr(n) }, 1, 5);
}

void BM_LoopUnbounded(benchmark::State &state)
{
	machine_t m;
	SQObjectPtr f = counting_loop(m, state.range(0));
	SQInteger before = m.vm->ops_total;
	for(auto _ : state) {
		// Refilled every pass, so the budget does not drain over the iterations.
		m.vm->ops_remaining = INT64_MAX / 2;
		SQObjectPtr res;
		m.vm->Push(m.vm->_root_table);
		// The stack base is the slot of the root table just pushed, which becomes this.
		m.vm->Call(f, 1, m.vm->_top - 1, res, SQFalse, SQTrue);
		m.vm->Pop(1);
		if(sq_type(res) != OT_INTEGER || _integer(res) != loop_sum(state.range(0))) {
			state.SkipWithError("wrong result");
			break;
		}
	}
	// The total spans all iterations; rate and invert together turn it into elapsed seconds per
	// instruction.
	state.counters["ns/instr"] = benchmark::Counter(double(m.vm->ops_total - before),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoopUnbounded)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LoopInSuspendedSlices(benchmark::State &state)
{
	machine_t m;
	SQObjectPtr f = counting_loop(m, state.range(0));
	SQInteger before = m.vm->ops_total;
	// Makes a spent budget suspend the machine instead of raising an error, which the resume loop
	// below relies on.
	m.vm->error_when_out_of_budget = false;
	for(auto _ : state) {
		SQObjectPtr res;
		m.vm->ops_remaining = 10000;
		m.vm->Push(m.vm->_root_table);
		m.vm->Call(f, 1, m.vm->_top - 1, res, SQFalse, SQTrue);
		// At about 4 instructions a round, a million rounds take some 400 resumes. The pushed root
		// table stays on the stack until the last one, as the suspended frame still uses it.
		while(m.vm->_suspended) {
			m.vm->ops_remaining += 10000;
			m.vm->Execute(SQObjectPtr(), -1, -1, res, SQFalse, SQVM::EXEC_RESUME_VM, SQTrue);
		}
		m.vm->Pop(1);
		if(sq_type(res) != OT_INTEGER || _integer(res) != loop_sum(state.range(0))) {
			state.SkipWithError("wrong result");
			break;
		}
	}
	state.counters["ns/instr"] = benchmark::Counter(double(m.vm->ops_total - before),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoopInSuspendedSlices)->Arg(1000000)->Unit(benchmark::kMillisecond);

// function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }, fib global
void BM_RecursiveCalls(benchmark::State &state)
{
	// In the code below register 1 is n and register 2 a scratch constant; the first call's result
	// waits in register 3 while the second uses 4 to 6.
	machine_t m;
	SQObjectPtr name(SQString::Create(m.ss, "fib", -1));
	SQObjectPtr fib = m.closure({
		SQInstruction(OP_LOAD_INT, 2, 2),
		SQInstruction(OP_JUMP_CMP, 2, 1, 1, CMP_LESS),  // not n < 2: past the return
		SQInstruction(OP_RETURN, 1, 1),
		SQInstruction(OP_GET_K, 3, 0, 0),
		SQInstruction(OP_MOVE, 4, 0),
		SQInstruction(OP_LOAD_INT, 2, 1),
		SQInstruction(OP_SUB, 5, 2, 1),
		SQInstruction(OP_CALL, 3, 3, 4, 2),
		SQInstruction(OP_GET_K, 4, 0, 0),
		SQInstruction(OP_MOVE, 5, 0),
		SQInstruction(OP_LOAD_INT, 2, 2),
		SQInstruction(OP_SUB, 6, 2, 1),
		SQInstruction(OP_CALL, 4, 4, 5, 2),
		SQInstruction(OP_ADD, 3, 4, 3),
		SQInstruction(OP_RETURN, 1, 3),
	}, { name }, 2, 7);
	// The code looks fib up in this by name at each call, so it must be in the root table before
	// the first run.
	_table(m.vm->_root_table)->NewSlot(name, fib);
	SQInteger before = m.vm->ops_total;
	for(auto _ : state) {
		m.vm->ops_remaining = INT64_MAX / 2;
		SQObjectPtr res;
		m.vm->Push(m.vm->_root_table);
		m.vm->Push(SQObjectPtr(SQInteger(state.range(0))));
		m.vm->Call(fib, 2, m.vm->_top - 2, res, SQFalse, SQTrue);
		m.vm->Pop(2);
		// fib(20), matching the argument registered below; a different argument needs a different
		// constant here.
		if(sq_type(res) != OT_INTEGER || _integer(res) != 6765) {
			state.SkipWithError("wrong result");
			break;
		}
	}
	state.counters["ns/instr"] = benchmark::Counter(double(m.vm->ops_total - before),
	                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	// Drops the table's reference; the remaining ones go with fib and the machine's closures,
	// before the shared state is deleted.
	_table(m.vm->_root_table)->Remove(name);
}
BENCHMARK(BM_RecursiveCalls)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

#ifndef SQUIRREL_SQFUNCSTATE_H
#define SQUIRREL_SQFUNCSTATE_H

// The compiler's workspace for one function being compiled: stack slots of
// locals and temporaries, the stack of expression targets, name resolution to
// locals and captured outer variables, literals, the instruction list with
// the instruction combiner, the debug tables, and the prototype built from
// all of it. Nested functions get child states.

#include "sqfuncproto.h"
#include "sqlexer.h"

typedef SQLocalVarInfo SQLocalVarEntry;
typedef SQLineInfo SQLineEntry;

// Slots a function may use: they travel in 8-bit operands.
#define SQ_MAX_FUNC_SLOTS (MAX_FUNC_STACKSIZE + 1)

struct SQFuncState {
	SQFuncState(SQSharedState *ss, SQFuncState *parent, SQLexErrorFunc efunc, void *ed);
	~SQFuncState();
	SQFuncState(const SQFuncState &) = delete;
	SQFuncState &operator=(const SQFuncState &) = delete;

	SQFuncState *PushChildState(SQSharedState *ss);
	void PopChildState();

	SQInteger AllocStackPos();
	SQInteger PushTarget(SQInteger n = -1);
	SQInteger PopTarget();
	SQInteger TopTarget();
	SQInteger GetUpTarget(SQInteger n);
	void DiscardTarget();

	SQInteger GetStackSize() const { return SQInteger(locals.size()); }
	void SetStackSize(SQInteger n);
	SQInteger CountOuters(SQInteger stacksize);
	bool IsLocal(SQUnsignedInteger stkpos) const;
	SQInteger PushLocalVariable(const SQObject &name);
	SQInteger GetLocalVariable(const SQObject &name);
	void MarkLocalAsOuter(SQInteger pos);
	SQInteger GetOuterVariable(const SQObject &name);
	void AddParameter(const SQObject &name);
	SQInteger GetConstant(const SQObject &cons);
	SQInteger GetNumericConstant(SQInteger cons);
	SQInteger GetNumericConstant(SQFloat cons);
	bool IsConstant(const SQObject &name, SQObject &e);
	SQObject CreateString(const SQChar *s, SQInteger len = -1);
	SQObject CreateTable();

	void AddInstruction(SQOpcode op, SQInteger arg0 = 0, SQInteger arg1 = 0, SQInteger arg2 = 0, SQInteger arg3 = 0)
	{
		SQInstruction i(op, arg0, arg1, arg2, arg3);
		AddInstruction(i);
	}
	void AddInstruction(SQInstruction &i);
	// Appends without looking at the previous instruction.
	void AppendRaw(const SQInstruction &i);
	void SetIntructionParams(SQInteger pos, SQInteger arg0, SQInteger arg1, SQInteger arg2 = 0, SQInteger arg3 = 0);
	void SetIntructionParam(SQInteger pos, SQInteger arg, SQInteger val);
	SQInteger GetCurrentPos() const { return SQInteger(instructions.size()) - 1; }
	void AddLineInfos(SQInteger line, bool lineop, bool force = false);
	SQFunctionProto *BuildProto();

	[[noreturn]] void Error(const SQChar *err);

	SQInteger return_expr_start;
	sqvector<SQLocalVarEntry> locals;
	sqvector<SQInteger> targets;
	SQInteger max_stack;
	bool var_params;
	bool is_generator;
	sqvector<SQInteger> unresolved_breaks;
	sqvector<SQInteger> unresolved_continues;
	SQObjectPtrVec functions;
	SQObjectPtrVec parameters;
	sqvector<SQOuterVar> outer_values;
	sqvector<SQInstruction> instructions;
	sqvector<SQLocalVarEntry> local_infos;
	SQObjectPtr literals;
	SQObjectPtr strings;
	SQObjectPtr name;
	SQObjectPtr source_name;
	SQInteger literal_count;
	sqvector<SQLineEntry> line_infos;
	SQFuncState *parent;
	sqvector<SQInteger> break_targets;
	sqvector<SQInteger> continue_targets;
	sqvector<SQInteger> default_params;
	SQInteger last_line;
	SQInteger traps;
	SQInteger outers;
	bool merge_allowed;
	SQSharedState *shared_state;
	sqvector<SQFuncState *> children;
	SQLexErrorFunc error_function;
	void *error_target;

private:
	void CheckSlotLimit();
};

#endif

#ifndef SQUIRREL_SQVM_H
#define SQUIRREL_SQVM_H

// The script virtual machine: one per VM the host opens and one per script
// thread. This holds the machine's state, its value stack with the stack
// operations, call frames and calls, the instruction loop with its budget,
// the value operators, slot access and error raising.
//
// Stack discipline: the value stack may move whenever a frame is entered or
// a value is pushed, and any operation that can run script or host code may
// do either. Operations therefore take their operands by reference (they may
// lie in the stack) but copy them before they run code, and they write their
// result only into a destination outside the stack (a local of the caller):
// the instruction loop stores it into the target slot afterwards.

#include "sqobject.h"
#include "sqopcodes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct SQExceptionTrap {
	SQExceptionTrap() : _stack_base(0), _top(0), _ip(nullptr), _error_target(0) {}
	SQExceptionTrap(SQInteger stackbase, SQInteger top, SQInstruction *ip, SQInteger ex_target) :
		_stack_base(stackbase), _top(top), _ip(ip), _error_target(ex_target)
	{
	}
	SQInteger _stack_base;
	SQInteger _top;
	SQInstruction *_ip;
	SQInteger _error_target;
};

typedef sqvector<SQExceptionTrap> ExceptionsTraps;

#define SUSPEND_RESULT (-666)

// Nesting of instruction-loop runs and running native functions.
#define SQ_MAX_NATIVE_CALLS 100
// Free slots above the top of every frame when it is entered.
#define SQ_STACK_HEADROOM 15
// Slots added beyond the need when the stack grows (at least; it also doubles).
#define SQ_STACK_GROWTH 60
// Deepest nesting of call frames, and the largest top a frame may have: a
// runaway recursion ends in a script error long before memory runs out.
#define SQ_MAX_CALL_DEPTH 16384
// Frames beyond the deepest nesting that only the error handler may use:
// the error of a too deep nesting is reported like any other.
#define SQ_ERROR_HANDLER_FRAMES 16
#define SQ_MAX_STACK_SIZE (1 << 20)

// Flags of SQVM::Get.
#define GET_RAW 1       // no fallback at all
#define GET_NO_ERROR 2  // a missing key fails without raising an error
// Self index that disables the root-table fallback.
#define NO_ROOT_FALLBACK 666

// Results of the fallback lookups.
#define FALLBACK_FOUND 0
#define FALLBACK_ABSENT 1
#define FALLBACK_FAILED 2

// Float to integer as the language converts indices and keys: truncated
// toward zero; NaN and values outside the 64-bit range give the smallest
// integer.
inline SQInteger sq_float_to_integer(SQFloat f)
{
	if(f >= -9223372036854775808.0f && f < 9223372036854775808.0f) {
		return SQInteger(f);
	}
	return SQInteger(INT64_MIN);
}

#define sq_isnumeric(o) ((sq_type(o) & SQOBJECT_NUMERIC) != 0)
inline SQInteger tointeger(const SQObject &o)
{
	return sq_type(o) == OT_FLOAT ? sq_float_to_integer(_float(o)) : _integer(o);
}
inline SQFloat tofloat(const SQObject &o)
{
	return sq_type(o) == OT_INTEGER ? SQFloat(_integer(o)) : _float(o);
}

// Truth of a value: only null, integer 0, bool false and float zero (of
// either sign) are false.
inline bool IsFalse(const SQObject &o)
{
	if(!(sq_type(o) & SQOBJECT_CANBEFALSE)) {
		return false;
	}
	if(sq_type(o) == OT_FLOAT) {
		return _float(o) == SQFloat(0.0);
	}
	return _integer(o) == 0;
}

struct SQVM : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_THREAD;

	enum ExecutionType {
		EXEC_CALL = 0,
		EXEC_RESUME_GENERATOR = 1,
		EXEC_RESUME_VM = 2,
		EXEC_RESUME_THROW_VM = 3
	};

	// Records beyond the frame count are left with no traps, generator,
	// root mark or closure and one call, as a fresh frame starts: the calls
	// in place write only what differs.
	struct CallInfo {
		SQInstruction *_ip = nullptr;
		SQObjectPtr *_literals = nullptr;
		SQObjectPtr _closure;
		SQGenerator *_generator = nullptr;  // counted while the frame is active
		SQInt32 _trap_count = 0;
		SQInt32 _root = SQFalse;  // beside the trap count: a return tests both at once
		SQInt32 _prev_stack_base = 0;
		SQInt32 _prev_top = 0;
		SQInt32 _target = 0;
		SQInt32 _tail_calls = 1;

		// No traps, root mark or generator: what a return to a script
		// caller needs to unwind nothing. One test of the three fields,
		// which lie side by side.
		bool NothingToUnwind() const
		{
			uint64 marks;
			std::memcpy(&marks, &_trap_count, sizeof(marks));
			return (marks | reinterpret_cast<uintptr_t>(_generator)) == 0;
		}
	};
	static_assert(sizeof(CallInfo) == 64, "a frame record fills one cache line");
	static_assert(offsetof(CallInfo, _root) == offsetof(CallInfo, _trap_count) + sizeof(SQInt32),
	              "the root mark lies beside the trap count");
	typedef sqvector<CallInfo> CallInfoVec;

	explicit SQVM(SQSharedState *ss);
	~SQVM() override;
	bool Init(SQVM *friendvm, SQInteger stacksize);

	void Release() override;
	SQObjectType GetType() override { return OT_THREAD; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	// --- calls -------------------------------------------------------------
	// `result` never lies in the value stack (see the stack discipline above).

	// Runs script code: calls `closure` (EXEC_CALL), continues a generator
	// (EXEC_RESUME_GENERATOR, `closure` is the generator) or a suspended
	// machine. Success with _suspended set means the machine stopped and
	// keeps its frames.
	bool Execute(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &result,
	             SQBool raiseerror, ExecutionType et, SQBool may_suspend);
	// Calls any callable value with the nargs values from index stackbase
	// (`this` first).
	bool Call(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &result,
	          SQBool raiseerror, SQBool may_suspend);
	// Opens the frame of a script closure; `target` is the caller's slot
	// for the result, -1 for none.
	bool StartCall(SQClosure *closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tailcall);
	bool CallNative(SQNativeClosure *nclosure, SQInteger nargs, SQInteger newbase, SQObjectPtr &result, bool &suspend);
	// Calls with the nparams values on top of the stack, then pops them.
	bool CallMetaMethod(const SQObjectPtr &closure, SQMetaMethod mm, SQInteger nparams, SQObjectPtr &result);
	bool CreateClassInstance(SQClass *theclass, SQObjectPtr &inst, SQObjectPtr &constructor);

	bool EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall);
	void LeaveFrame();
	// True when the frame left was a root frame; its value then went to
	// `retval`, otherwise to the caller's target slot.
	bool Return(SQInteger a0, SQInteger a1, SQObjectPtr &retval);
	void GrowCallStack();

	// --- outers ------------------------------------------------------------
	// The open outer of the absolute stack slot, made when there is none.
	void FindOuter(SQObjectPtr &target, SQInteger stackidx);
	// Closes every open outer of slot idx and above.
	void CloseOuters(SQInteger idx);

	// --- hooks and suspension ----------------------------------------------
	void CallErrorHandler(const SQObjectPtr &error);
	void CallDebugHook(SQInteger type, SQInteger forcedline = 0);
	// What a native function returns to suspend the machine, or -1 with an
	// error when it may not.
	SQInteger Suspend();

	// --- operators, comparison and conversion ------------------------------
	bool ARITH_OP(SQUnsignedInteger op, SQObjectPtr &trg, const SQObjectPtr &o1, const SQObjectPtr &o2);
	bool StringCat(const SQObjectPtr &str, const SQObjectPtr &obj, SQObjectPtr &dest);
	// ARITH_OP's "+" of the ADD into `slot`: trg = o1 + o2, except that a
	// long string in `slot` itself (o1) may grow in place (AppendInPlace),
	// trg then holding the result that is already in `slot`.
	bool ArithAdd(SQObjectPtr &trg, SQObjectPtr &slot, const SQObjectPtr &o1, const SQObjectPtr &o2);
	// dest = the two texts joined, within the memory account.
	bool JoinTexts(const SQChar *a, SQInteger la, const SQChar *b, SQInteger lb, SQObjectPtr &dest);
	// Checks the account for a new text of `total` bytes (raising the
	// error when it cannot have it) and grows the scratch pad as it counts.
	bool RoomForText(SQUnsignedInteger total);
	// target += obj for a string target whose string dies by it, made in
	// that string's block: 1 when done, 0 when this case does not apply
	// (nothing changed), -1 on an error raised.
	int AppendInPlace(SQObjectPtr &target, const SQObjectPtr &obj);
	bool ArithMetaMethod(SQInteger op, const SQObjectPtr &o1, const SQObjectPtr &o2, SQObjectPtr &dest);
	bool BW_OP(SQUnsignedInteger op, SQObjectPtr &trg, const SQObjectPtr &o1, const SQObjectPtr &o2);
	bool NEG_OP(SQObjectPtr &trg, const SQObjectPtr &o);
	bool ObjCmp(const SQObjectPtr &o1, const SQObjectPtr &o2, SQInteger &result);
	bool CMP_OP(SQUnsignedInteger op, const SQObjectPtr &o1, const SQObjectPtr &o2, SQObjectPtr &res);
	bool IsEqual(const SQObjectPtr &o1, const SQObjectPtr &o2, bool &res);
	bool ToString(const SQObjectPtr &o, SQObjectPtr &res);
	bool TypeOf(const SQObjectPtr &obj1, SQObjectPtr &dest);
	// Postfix increment of a frame slot by `step`: slot `target` gets the
	// old value.
	bool PLOCAL_INC(SQInteger op, SQInteger target, SQInteger local, const SQObjectPtr &step);
	bool DerefInc(SQInteger op, SQObjectPtr &target, const SQObjectPtr &self, const SQObjectPtr &key,
	              const SQObjectPtr &incr, bool postfix, SQInteger selfidx);
	// The metamethod of a value: the delegate's entry for tables and user
	// data, the class's for instances.
	bool GetMetaMethodOf(const SQObjectPtr &o, SQMetaMethod mm, SQObjectPtr &closure);

	// --- slot access, delegation, iteration and object creation -----------
	bool Get(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest, SQInteger getflags,
	         SQInteger selfidx);
	SQInteger FallBackGet(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest);
	bool Set(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, SQInteger selfidx);
	SQInteger FallBackSet(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val);
	bool NewSlot(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool bstatic);
	bool NewSlotA(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
	              const SQObjectPtr &attrs, bool bstatic, bool raw);
	bool DeleteSlot(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &res);
	bool Clone(const SQObjectPtr &self, SQObjectPtr &target);
	// One step of foreach over the container in frame slot `container`;
	// key, value and iterator are the frame slots first .. first + 2.
	// `jump` receives the distance the loop moves on.
	bool FOREACH_OP(SQInteger container, SQInteger first, SQInteger exitpos, SQInteger &jump);
	bool CLOSURE_OP(SQObjectPtr &target, SQFunctionProto *func);
	bool CLASS_OP(SQObjectPtr &target, SQInteger baseclass, SQInteger attributes);
	// The default delegate of a value's type, or null.
	SQTable *GetDefaultDelegate(const SQObject &o);

	// --- errors ------------------------------------------------------------
	// The message becomes _last_error.
	void Raise_Error(const SQChar *s, ...) __attribute__((format(printf, 2, 3)));
	void Raise_Error_vl(const SQChar *s, va_list vl) __attribute__((format(printf, 2, 0)));
	void Raise_Error(const SQObjectPtr &desc);
	void Raise_IdxError(const SQObjectPtr &o);
	void Raise_CompareError(const SQObject &o1, const SQObject &o2);
	void Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type);
	// A value as error messages show it.
	SQObjectPtr PrintObjVal(const SQObjectPtr &o);

	// --- stack operations ----------------------------------------------------
	// Push grows the stack when it is full (moving open outers with it), so
	// no caller may hold a reference into the stack across a push.
	void Push(const SQObjectPtr &o)
	{
		if(_top >= SQInteger(_stack.size())) {
			SQObjectPtr value(o);  // o may be a slot of the stack that moves
			GrowStack(_top + 16);
			_stack[SQUnsignedInteger(_top++)] = value;
			return;
		}
		_stack[SQUnsignedInteger(_top++)] = o;
	}
	void PushNull() { Push(SQObjectPtr()); }
	void Pop() { _stack[SQUnsignedInteger(--_top)].Null(); }
	void Pop(SQInteger n)
	{
		for(SQInteger i = 0; i < n; i++) {
			Pop();
		}
	}
	SQObjectPtr &PopGet() { return _stack[SQUnsignedInteger(--_top)]; }
	SQObjectPtr &Top() { return _stack[SQUnsignedInteger(_top - 1)]; }
	SQObjectPtr &GetUp(SQInteger n) { return _stack[SQUnsignedInteger(_top + n)]; }
	SQObjectPtr &GetAt(SQInteger n) { return _stack[SQUnsignedInteger(n)]; }
	// n < 0 counts from the top, otherwise 1 is the frame's first slot.
	void Remove(SQInteger n);
	// Grows the stack to at least n slots (and by half at least) and moves
	// the open outers along.
	void GrowStack(SQInteger n);

	sqvector<SQObjectPtr> _stack;
	SQInteger _top;
	SQInteger _stack_base;
	SQOuter *_open_outers;
	SQObjectPtr _root_table;
	SQObjectPtr _last_error;
	SQObjectPtr _error_handler;
	bool _debug_hook_on;
	SQDEBUGHOOK _native_debug_hook;
	SQObjectPtr _debug_hook_closure;
	SQObjectPtr _temp_reg;
	CallInfo *_frames;
	SQInteger _frame_count;
	SQInteger _frame_capacity;
	CallInfoVec _frame_storage;
	ExceptionsTraps _traps;
	CallInfo *_current_frame;
	SQUserPointer _foreign_ptr;
	SQInteger _native_calls;
	SQInteger _metamethod_calls;
	// Whether the error handler runs in the frames beyond the deepest nesting.
	bool _in_handler_frames;
	SQRELEASEHOOK _release_hook;
	SQInteger _suspended;
	SQBool _suspended_root;
	SQInteger _suspended_target;
	SQInteger _suspended_traps;
	SQInteger ops_remaining;
	SQInteger ops_grace;
	SQInteger ops_total;
	bool error_when_out_of_budget;

private:
	void LeavePlainFrame(bool to_script);
	bool CallNativeInPlace(SQNativeClosure *nclosure, SQInteger nargs, SQInteger newbase, SQObjectPtr &result,
	                       bool &suspend);
	bool CallGetSetMetaMethod(const SQObjectPtr &closure, SQMetaMethod mm, SQInteger nparams, SQObjectPtr &dest,
	                          SQInteger &fallback);
};

// The inline argument read in squirrel.h sees the value stack through
// SQVMStackView at a fixed place; these keep that view true to the VM.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(SQVM, _stack) == SQ_VM_STACK_VIEW_OFFSET);
static_assert(offsetof(SQVM, _top) == SQ_VM_STACK_VIEW_OFFSET + offsetof(SQVMStackView, _top));
static_assert(offsetof(SQVM, _stack_base) == SQ_VM_STACK_VIEW_OFFSET + offsetof(SQVMStackView, _stack_base));
static_assert(offsetof(sqvector<SQObjectPtr>, _vals) == offsetof(SQVMStackView, _vals));
static_assert(sqvector<SQObjectPtr>::size_offset() == offsetof(SQVMStackView, _size));
static_assert(sizeof(SQObjectPtr) == sizeof(SQObject));
#pragma GCC diagnostic pop

#endif

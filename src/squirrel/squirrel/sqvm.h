#ifndef SQUIRREL_SQVM_H
#define SQUIRREL_SQVM_H

// The script virtual machine: one per VM the host opens and one per script
// thread. This holds the machine's state, its value stack with the stack
// operations, error raising, outers, and its part in collection.

#include "sqobject.h"
#include "sqopcodes.h"

#include <cstdarg>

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

struct SQVM : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_THREAD;

	struct CallInfo {
		SQInstruction *_ip = nullptr;
		SQObjectPtr *_literals = nullptr;
		SQObjectPtr _closure;
		SQGenerator *_generator = nullptr;
		SQInt32 _trap_count = 0;
		SQInt32 _prev_stack_base = 0;
		SQInt32 _prev_top = 0;
		SQInt32 _target = 0;
		SQInt32 _tail_calls = 0;
		SQBool _root = SQFalse;
	};
	typedef sqvector<CallInfo> CallInfoVec;

	explicit SQVM(SQSharedState *ss);
	~SQVM() override;
	bool Init(SQVM *friendvm, SQInteger stacksize);

	void Release() override;
	SQObjectType GetType() override { return OT_THREAD; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	// Stack operations. Push grows the stack when it is full (moving open
	// outers with it), so no caller may hold a reference into the stack
	// across a push.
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
	// Grows the stack to at least n slots and moves the open outers along.
	void GrowStack(SQInteger n);

	// Errors: the message becomes _last_error.
	void Raise_Error(const SQChar *s, ...) __attribute__((format(printf, 2, 3)));
	void Raise_Error_vl(const SQChar *s, va_list vl) __attribute__((format(printf, 2, 0)));
	void Raise_Error(const SQObjectPtr &desc);

	// Closes every open outer of slot idx and above.
	void CloseOuters(SQInteger idx);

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
	SQRELEASEHOOK _release_hook;
	SQInteger _suspended;
	SQBool _suspended_root;
	SQInteger _suspended_target;
	SQInteger _suspended_traps;
	SQInteger ops_remaining;
	SQInteger ops_grace;
	SQInteger ops_total;
	bool error_when_out_of_budget;
};

#endif

#include "sqvm.h"

#include "sqclosure.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

#include <cstdio>
#include <cstring>

SQVM::SQVM(SQSharedState *ss) :
	SQCollectable(ss), _top(0), _stack_base(0), _open_outers(nullptr), _debug_hook_on(false),
	_native_debug_hook(nullptr), _frames(nullptr), _frame_count(0), _frame_capacity(0), _current_frame(nullptr),
	_foreign_ptr(nullptr), _native_calls(0), _metamethod_calls(0), _release_hook(nullptr), _suspended(0),
	_suspended_root(SQFalse), _suspended_target(-1), _suspended_traps(-1), ops_remaining(0), ops_grace(500),
	ops_total(0), error_when_out_of_budget(true)
{
}

SQVM::~SQVM()
{
	Finalize();
}

bool SQVM::Init(SQVM *friendvm, SQInteger stacksize)
{
	_stack.resize(SQUnsignedInteger(stacksize));
	_frame_capacity = 4;
	_frame_storage.resize(SQUnsignedInteger(_frame_capacity));
	_frames = &_frame_storage[0];
	_frame_count = 0;
	_stack_base = 0;
	_top = 0;
	if(!friendvm) {
		_root_table = SQTable::Create(_sharedstate, 0);
	}
	else {
		_root_table = friendvm->_root_table;
		_error_handler = friendvm->_error_handler;
		_debug_hook_on = friendvm->_debug_hook_on;
		_native_debug_hook = friendvm->_native_debug_hook;
		_debug_hook_closure = friendvm->_debug_hook_closure;
	}
	return true;
}

void SQVM::Release()
{
	sq_delete_object(this);
}

void SQVM::Finalize()
{
	if(_release_hook) {
		SQRELEASEHOOK hook = _release_hook;
		_release_hook = nullptr;
		hook(_foreign_ptr, 0);
	}
	CloseOuters(0);
	_root_table.Null();
	_last_error.Null();
	_error_handler.Null();
	_debug_hook_on = false;
	_native_debug_hook = nullptr;
	_debug_hook_closure.Null();
	_temp_reg.Null();
	_frame_storage.resize(0);
	_frames = nullptr;
	_frame_count = 0;
	_current_frame = nullptr;
	for(SQUnsignedInteger i = 0; i < _stack.size(); i++) {
		_stack[i].Null();
	}
}

void SQVM::Mark(SQCollectable **chain)
{
	SQSharedState::MarkObject(_last_error, chain);
	SQSharedState::MarkObject(_error_handler, chain);
	SQSharedState::MarkObject(_debug_hook_closure, chain);
	SQSharedState::MarkObject(_root_table, chain);
	SQSharedState::MarkObject(_temp_reg, chain);
	for(SQUnsignedInteger i = 0; i < _stack.size(); i++) {
		SQSharedState::MarkObject(_stack[i], chain);
	}
	for(SQInteger i = 0; i < _frame_count; i++) {
		SQSharedState::MarkObject(_frames[i]._closure, chain);
	}
}

void SQVM::GrowStack(SQInteger n)
{
	if(n <= SQInteger(_stack.size())) {
		return;
	}
	_stack.resize(SQUnsignedInteger(n));
	for(SQOuter *p = _open_outers; p; p = p->_next) {
		p->_valptr = &_stack[SQUnsignedInteger(p->_idx)];
	}
}

void SQVM::CloseOuters(SQInteger idx)
{
	SQOuter *p;
	while((p = _open_outers) != nullptr && p->_idx >= idx) {
		p->_value = *(p->_valptr);
		p->_valptr = &p->_value;
		_open_outers = p->_next;
		p->_next = nullptr;
		__ObjRelease(p);
	}
}

void SQVM::Raise_Error_vl(const SQChar *s, va_list vl)
{
	// The message is bounded by the length of the format plus 100 bytes.
	// Short ones are formatted on the stack, so that an argument pointing
	// into the scratch buffer stays valid while it is read.
	SQInteger buffersize = SQInteger(strlen(s)) + 100;
	SQChar local[512];
	SQChar *buf = buffersize <= SQInteger(sizeof(local)) ? local : _sharedstate->GetScratchPad(buffersize);
	vsnprintf(buf, size_t(buffersize), s, vl);
	_last_error = SQString::Create(_sharedstate, buf, -1);
}

void SQVM::Raise_Error(const SQChar *s, ...)
{
	va_list vl;
	va_start(vl, s);
	Raise_Error_vl(s, vl);
	va_end(vl);
}

void SQVM::Raise_Error(const SQObjectPtr &desc)
{
	_last_error = desc;
}

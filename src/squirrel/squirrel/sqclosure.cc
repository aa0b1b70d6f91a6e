// Closures of script and native functions, captured outer variables and
// generators.

#include "sqclosure.h"

#include "sqclass.h"
#include "sqfuncproto.h"
#include "sqstate.h"

#include <new>

// --- script closures --------------------------------------------------------

SQUnsignedInteger SQClosure::BlockSize(SQInteger nouters, SQInteger ndefaults)
{
	// Outers and default parameters share one array behind the object. With two outers and one
	// default there are three slots, and _defaultparams points at the third.
	return sq_checked_size(SQUnsignedInteger(nouters) + SQUnsignedInteger(ndefaults), sizeof(SQObjectPtr), sizeof(SQClosure));
}

// Both counts come from the prototype, so _function must stay set for as long as anything walks
// the slots.
SQInteger SQClosure::NumOuters() const { return _function->_noutervalues; }
SQInteger SQClosure::NumDefaults() const { return _function->_ndefaultparams; }

SQClosure::SQClosure(SQSharedState *ss, SQFunctionProto *func) :
	SQCollectable(ss), _env(nullptr), _root(nullptr), _base(nullptr), _function(func),
	_outervalues(nullptr), _defaultparams(nullptr)
{
	__ObjAddRef(_function);
}

SQClosure *SQClosure::Create(SQSharedState *ss, SQFunctionProto *func, SQWeakRef *root)
{
	// Every run of a prototype starts from one of its closures.
	func->Fuse();
	SQInteger nouters = func->_noutervalues, ndefaults = func->_ndefaultparams;
	void *mem = sq_vm_malloc(BlockSize(nouters, ndefaults));
	SQClosure *nc = new (mem) SQClosure(ss, func);
	nc->_outervalues = nc->InlineOuters();
	nc->_defaultparams = nc->_outervalues + nouters;
	// The slots are raw memory until constructed here; Clone and other code that fills them assign
	// to them and need valid nulls.
	for(SQInteger i = 0; i < nouters + ndefaults; i++) {
		new (&nc->_outervalues[i]) SQObjectPtr();
	}
	nc->SetRoot(root);
	return nc;
}

void SQClosure::SetRoot(SQWeakRef *r)
{
	__ObjRelease(_root);
	_root = r;
	__ObjAddRef(_root);
}

SQClosure::~SQClosure()
{
	// _function is not released here, because Release has already done so after reading the counts
	// from it.
	__ObjRelease(_root);
	__ObjRelease(_env);
	__ObjRelease(_base);
}

void SQClosure::Release()
{
	// The counts are saved first: releasing _function may destroy the prototype, and the block
	// size is still needed after that.
	SQInteger nouters = NumOuters(), ndefaults = NumDefaults();
	for(SQInteger i = 0; i < nouters + ndefaults; i++) {
		_outervalues[i].~SQObjectPtr();
	}
	__ObjRelease(_function);
	SQUnsignedInteger size = BlockSize(nouters, ndefaults);
	this->~SQClosure();
	sq_vm_free(this, size);
}

SQClosure *SQClosure::Clone()
{
	// The clone shares prototype and root, and copies environment, outers and defaults. _base is
	// not carried over; SQClass::NewSlot sets it on the clone it makes for a method.
	SQClosure *ret = Create(_sharedstate, _function, _root);
	ret->_env = _env;
	if(ret->_env) {
		__ObjAddRef(ret->_env);
	}
	for(SQInteger i = 0; i < NumOuters(); i++) {
		ret->_outervalues[i] = _outervalues[i];
	}
	for(SQInteger i = 0; i < NumDefaults(); i++) {
		ret->_defaultparams[i] = _defaultparams[i];
	}
	return ret;
}

void SQClosure::Mark(SQCollectable **chain)
{
	if(_base) {
		SQSharedState::MarkObject(_base, chain);
	}
	SQSharedState::MarkObject(_function, chain);
	// One loop covers both groups, since the defaults directly follow the outers.
	for(SQInteger i = 0; i < NumOuters() + NumDefaults(); i++) {
		SQSharedState::MarkObject(_outervalues[i], chain);
	}
}

void SQClosure::Finalize()
{
	// Slots are nulled rather than destroyed, and the prototype is kept, because Release later
	// counts the slots again and runs their destructors.
	for(SQInteger i = 0; i < NumOuters() + NumDefaults(); i++) {
		_outervalues[i].Null();
	}
}

// --- outers -----------------------------------------------------------------

SQOuter::SQOuter(SQSharedState *ss, SQObjectPtr *outer) : SQCollectable(ss), _valptr(outer), _idx(0), _next(nullptr)
{
}

SQOuter *SQOuter::Create(SQSharedState *ss, SQObjectPtr *outer)
{
	return sq_new_object<SQOuter>(ss, outer);
}

void SQOuter::Release()
{
	sq_delete_object(this);
}

void SQOuter::Mark(SQCollectable **chain)
{
	// Until the outer points at its own _value, the variable lives elsewhere and is not this
	// object's to mark.
	if(_valptr == &_value) {
		SQSharedState::MarkObject(_value, chain);
	}
}

// --- generators -------------------------------------------------------------

SQGenerator::SQGenerator(SQSharedState *ss, SQClosure *closure) : SQCollectable(ss), _state(eRunning)
{
	// The state starts as running because the first Yield must find a generator that is not
	// suspended. Until that first Yield has saved a frame, Resume refuses it.
	_closure = closure;
}

SQGenerator::~SQGenerator()
{
}

SQGenerator *SQGenerator::Create(SQSharedState *ss, SQClosure *closure)
{
	return sq_new_object<SQGenerator>(ss, closure);
}

void SQGenerator::Release()
{
	sq_delete_object(this);
}

void SQGenerator::Kill()
{
	// Saved values and closures are dropped at once, without waiting for the last reference to the
	// generator. Any later Resume or Yield fails on this state.
	_state = eDead;
	_stack.resize(0);
	_closure.Null();
	_ci._closure.Null();
}

bool SQGenerator::Yield(SQVM *v, SQInteger target)
{
	if(_state == eSuspended) {
		v->Raise_Error("internal vm error, yielding dead generator");
		return false;
	}
	if(_state == eDead) {
		v->Raise_Error("internal vm error, yielding a dead generator");
		return false;
	}
	// The saved part runs from the frame's base to the stack top. At least one slot is kept, since
	// slot 0 holds `this` and is written in any case.
	SQInteger base = v->_stack_base;
	SQInteger size = v->_top - base;
	if(size < 1) {
		size = 1;
	}
	if(target > size) {
		target = size;
	}
	_stack.resize(SQUnsignedInteger(size));
	// A suspended generator does not keep its `this` alive.
	const SQObjectPtr &self = v->_stack[SQUnsignedInteger(base)];
	if(ISREFCOUNTED(sq_type(self))) {
		_stack[0] = SQObjectPtr(_refcounted(self)->GetWeakRef(sq_type(self)));
	}
	else {
		_stack[0] = self;
	}
	// Only slots below target are saved; the rest stay null in the copy. With base 10, top 16 and
	// target 4, six slots are reserved, slots 1 to 3 are copied, and 4 and 5 come back as null.
	for(SQInteger n = 1; n < target; n++) {
		_stack[SQUnsignedInteger(n)] = v->_stack[SQUnsignedInteger(base + n)];
	}
	// The whole frame is cleared, including slots that were not saved, so the VM stack keeps none
	// of its objects alive.
	for(SQInteger j = 0; j < size; j++) {
		v->_stack[SQUnsignedInteger(base + j)].Null();
	}
	_ci = *v->_current_frame;
	// The frame's pointer to the generator is a counted reference, while this copy would be an
	// uncounted one to itself. Resume sets the pointer anew.
	_ci._generator = nullptr;
	// Trap positions are stored relative to the base, as the generator may resume elsewhere on the
	// stack. A trap with _top 16 at base 10 is kept as 6, and becomes 36 when resumed at base 30.
	// Popping here reverses the order, and popping again in Resume restores it.
	for(SQInteger i = 0; i < _ci._trap_count && !v->_traps.empty(); i++) {
		SQExceptionTrap et = v->_traps.top();
		v->_traps.pop_back();
		et._stack_base -= base;
		et._top -= base;
		_etraps.push_back(et);
	}
	_state = eSuspended;
	return true;
}

bool SQGenerator::Resume(SQVM *v, SQInteger target)
{
	if(_state == eDead) {
		v->Raise_Error("resuming dead generator");
		return false;
	}
	if(_state == eRunning) {
		v->Raise_Error("resuming active generator");
		return false;
	}
	assert(target >= -1 && target <= 255);
	SQInteger size = SQInteger(_stack.size());
	SQInteger newbase = v->_top;
	// If no frame can be entered, the generator is still suspended with its saved values intact,
	// so it can be resumed later.
	if(!v->EnterFrame(newbase, newbase + size, false)) {
		return false;
	}
	SQVM::CallInfo *ci = v->_current_frame;
	// The frame holds the generator, so that the generator cannot go while
	// its body runs.
	ci->_generator = this;
	__ObjAddRef(this);
	ci->_target = SQInt32(target);
	ci->_closure = _ci._closure;
	ci->_ip = _ci._ip;
	ci->_literals = _ci._literals;
	ci->_tail_calls = _ci._tail_calls;
	ci->_trap_count = _ci._trap_count;
	// The frame continues the run that resumes it, whatever run it was
	// saved from.
	ci->_root = SQFalse;
	// Puts the traps back on top of the VM's trap stack, with the innermost one last, so that it
	// is found first.
	for(SQInteger i = 0; i < _ci._trap_count && !_etraps.empty(); i++) {
		SQExceptionTrap et = _etraps.top();
		_etraps.pop_back();
		et._stack_base += newbase;
		et._top += newbase;
		v->_traps.push_back(et);
	}
	const SQObjectPtr &self = _stack[0];
	// Turns the weak reference made by Yield back into the object. If that object has died in the
	// meantime, the body continues with a null `this`.
	if(sq_type(self) == OT_WEAKREF) {
		v->_stack[SQUnsignedInteger(newbase)] = _weakref(self)->_obj;
	}
	else {
		v->_stack[SQUnsignedInteger(newbase)] = self;
	}
	// Values move back rather than being copied, so the generator does not hold on to objects that
	// the running body has let go. Slot 0 keeps its entry until the next Yield replaces it.
	for(SQInteger n = 1; n < size; n++) {
		v->_stack[SQUnsignedInteger(newbase + n)] = _stack[SQUnsignedInteger(n)];
		_stack[SQUnsignedInteger(n)].Null();
	}
	// Set before the debug hook is called, so a hook that tries to resume the same generator gets
	// an error instead of a second frame.
	_state = eRunning;
	if(v->_debug_hook_on) {
		v->CallDebugHook('c');
	}
	return true;
}

void SQGenerator::Mark(SQCollectable **chain)
{
	// While the body runs, its values are on the VM stack and these slots are null apart from the
	// first; they matter mainly for a suspended generator.
	for(SQUnsignedInteger i = 0; i < _stack.size(); i++) {
		SQSharedState::MarkObject(_stack[i], chain);
	}
	SQSharedState::MarkObject(_closure, chain);
}

void SQGenerator::Finalize()
{
	_stack.resize(0);
	_closure.Null();
	_ci._closure.Null();
}

// --- native closures --------------------------------------------------------

SQUnsignedInteger SQNativeClosure::BlockSize(SQUnsignedInteger nouters)
{
	return sq_checked_size(nouters, sizeof(SQObjectPtr), sizeof(SQNativeClosure));
}

void SQNativeClosure::TypecheckChanged()
{
	// Finds the first parameter whose mask is not -1, so checks can skip the leading ones that
	// accept any type. Masks -1, -1, 16 give 2; if all are -1, the result equals the size and
	// nothing is left to check. Call it after each change to _typecheck.
	SQInteger i = 0;
	while(i < SQInteger(_typecheck.size()) && _typecheck[SQUnsignedInteger(i)] == -1) {
		i++;
	}
	_typecheck_from = i;
}

SQNativeClosure::SQNativeClosure(SQSharedState *ss, SQFUNCTION func, SQUnsignedInteger nouters) :
	SQCollectable(ss), _nparamscheck(0), _typecheck_from(0), _outervalues(nullptr), _noutervalues(nouters), _env(nullptr), _function(func)
{
}

SQNativeClosure::~SQNativeClosure()
{
	__ObjRelease(_env);
}

SQNativeClosure *SQNativeClosure::Create(SQSharedState *ss, SQFUNCTION func, SQInteger nouters)
{
	assert(nouters >= 0);
	void *mem = sq_vm_malloc(BlockSize(SQUnsignedInteger(nouters)));
	SQNativeClosure *nc = new (mem) SQNativeClosure(ss, func, SQUnsignedInteger(nouters));
	// The outers start directly behind the object, in the space BlockSize added for them.
	nc->_outervalues = reinterpret_cast<SQObjectPtr *>(nc + 1);
	for(SQInteger i = 0; i < nouters; i++) {
		new (&nc->_outervalues[i]) SQObjectPtr();
	}
	return nc;
}

void SQNativeClosure::Release()
{
	// Kept in a local because the member cannot be read once the destructor has run, and the block
	// size depends on it.
	SQUnsignedInteger n = _noutervalues;
	for(SQUnsignedInteger i = 0; i < n; i++) {
		_outervalues[i].~SQObjectPtr();
	}
	this->~SQNativeClosure();
	sq_vm_free(this, BlockSize(n));
}

SQNativeClosure *SQNativeClosure::Clone()
{
	SQNativeClosure *ret = Create(_sharedstate, _function, SQInteger(_noutervalues));
	ret->_env = _env;
	if(ret->_env) {
		__ObjAddRef(ret->_env);
	}
	ret->_name = _name;
	for(SQUnsignedInteger i = 0; i < _noutervalues; i++) {
		ret->_outervalues[i] = _outervalues[i];
	}
	// _typecheck_from is derived from _typecheck, so the two are copied together and need no new
	// scan.
	ret->_typecheck.copy(_typecheck);
	ret->_typecheck_from = _typecheck_from;
	ret->_nparamscheck = _nparamscheck;
	return ret;
}

void SQNativeClosure::Mark(SQCollectable **chain)
{
	for(SQUnsignedInteger i = 0; i < _noutervalues; i++) {
		SQSharedState::MarkObject(_outervalues[i], chain);
	}
}

void SQNativeClosure::Finalize()
{
	// The slots stay constructed and _noutervalues is unchanged, so Release can still destroy each
	// one.
	for(SQUnsignedInteger i = 0; i < _noutervalues; i++) {
		_outervalues[i].Null();
	}
}

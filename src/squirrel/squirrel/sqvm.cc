// The script virtual machine: its stack, call frames, calls of script and
// native functions and metamethods, captured outers and the instruction loop.

#include "sqvm.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

#include <bit>
#include <cstring>

namespace {

// Wrapping integer arithmetic: scripts see two's complement wrap-around.
inline SQInteger wrap_add(SQInteger a, SQInteger b) { return SQInteger(SQUnsignedInteger(a) + SQUnsignedInteger(b)); }
inline SQInteger wrap_sub(SQInteger a, SQInteger b) { return SQInteger(SQUnsignedInteger(a) - SQUnsignedInteger(b)); }
inline SQInteger wrap_mul(SQInteger a, SQInteger b) { return SQInteger(SQUnsignedInteger(a) * SQUnsignedInteger(b)); }

// The SUB part of a fused call code: the wrapping difference of two
// integers into its target, true; false, with nothing done, for any other
// operands, which the plain SUB takes.
__attribute__((always_inline)) inline bool fused_integer_sub(SQObjectPtr *stk, const SQInstruction &sub)
{
	const SQObjectPtr &l = stk[sub._arg2];
	const SQObjectPtr &r = stk[sub._arg1];
	if(sq_type(l) != OT_INTEGER || sq_type(r) != OT_INTEGER) {
		return false;
	}
	stk[sub._arg0].SetInteger(wrap_sub(_integer(l), _integer(r)));
	return true;
}

inline SQInt32 saturating_inc(SQInt32 n) { return n < INT32_MAX ? n + 1 : n; }

// Decrements a nesting counter on every way out of a scope.
class nesting_t {
public:
	explicit nesting_t(SQInteger &n) : _n(n) { _n++; }
	~nesting_t() { _n--; }
	nesting_t(const nesting_t &) = delete;
	nesting_t &operator=(const nesting_t &) = delete;
private:
	SQInteger &_n;
};

// The places where a plain read or write of self[key] ends without running
// any code: a table's own slot, an instance's field (or, for reads, its
// class's method) and an array's element at an integer index. Null sends
// the operation the full way, with delegates, metamethods and errors.
__attribute__((always_inline)) inline const SQObject *quick_get(const SQObject &self, const SQObject &key)
{
	switch(sq_type(self)) {
		case OT_TABLE: {
			const SQObjectPtr *v =
				sq_type(key) == OT_STRING ? _table(self)->FindString(_string(key)) : _table(self)->FindValue(key);
			return v ? &_realval(*v) : nullptr;
		}
		case OT_INSTANCE:
			return _instance(self)->FindMember(key);
		case OT_ARRAY:
			if(sq_type(key) == OT_INTEGER) {
				const SQObjectPtrVec &vals = _array(self)->_values;
				SQUnsignedInteger i = SQUnsignedInteger(_integer(key));
				return i < vals.size() ? &_realval(vals[i]) : nullptr;
			}
			return nullptr;
		default:
			return nullptr;
	}
}

// A new slot of a table without a delegate (so without a _newslot to ask)
// and a key other than null: it goes in without running code or failing.
__attribute__((noinline)) bool table_new_slot(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val)
{
	if(sq_type(self) != OT_TABLE || _table(self)->_delegate || sq_type(key) == OT_NULL) {
		return false;
	}
	_table(self)->NewSlot(key, val);
	return true;
}

// quick_get of a table and a string key whose hash is made.
__attribute__((always_inline)) inline const SQObject *table_hashed_get(const SQObject &self, const SQObject &key)
{
	const SQObjectPtr *v = _table(self)->FindHashedString(_string(key));
	return v ? &_realval(*v) : nullptr;
}

// table_hashed_get into dst: true when the key was found. Between values
// that are not counted (numbers over numbers, and so never a weak
// reference) the copy takes one test instead of the weak reference's and
// the two counts' tests.
__attribute__((always_inline)) inline bool table_hashed_read(SQObjectPtr &dst, const SQObject &self, const SQObject &key)
{
	const SQObjectPtr *v = _table(self)->FindHashedString(_string(key));
	if(!v) {
		return false;
	}
	if(!ISREFCOUNTED(sq_type(dst) | sq_type(*v))) {
		dst._type = v->_type;
		dst._unVal = v->_unVal;
	}
	else {
		dst.Set(_realval(*v));
	}
	return true;
}

// A method of an array or a string named by a string: nothing of their
// own answers to that, so reads go straight to the type's default
// delegate, as Get would after finding no fallback.
inline const SQObject *quick_get_method(SQSharedState *ss, const SQObject &self, const SQObject &key)
{
	if(sq_type(key) != OT_STRING) {
		return nullptr;
	}
	const SQObjectPtr *d;
	switch(sq_type(self)) {
		case OT_ARRAY: d = &ss->_array_default_delegate; break;
		case OT_STRING: d = &ss->_string_default_delegate; break;
		default: return nullptr;
	}
	if(sq_type(*d) != OT_TABLE) {
		return nullptr;
	}
	const SQObjectPtr *v = _table(*d)->FindString(_string(key));
	return v ? &_realval(*v) : nullptr;
}

__attribute__((always_inline)) inline SQObjectPtr *quick_set_slot(const SQObject &self, const SQObject &key)
{
	switch(sq_type(self)) {
		case OT_TABLE:
			return sq_type(key) == OT_STRING ? _table(self)->FindString(_string(key)) : _table(self)->FindValue(key);
		case OT_INSTANCE:
			return _instance(self)->FindField(key);
		case OT_ARRAY:
			if(sq_type(key) == OT_INTEGER) {
				SQObjectPtrVec &vals = _array(self)->_values;
				SQUnsignedInteger i = SQUnsignedInteger(_integer(key));
				return i < vals.size() ? &vals[i] : nullptr;
			}
			return nullptr;
		default:
			return nullptr;
	}
}

// dst takes src's value and src goes null, with no count changed but the
// release of dst's old value, which comes last.
__attribute__((always_inline)) inline void move_into(SQObjectPtr &dst, SQObjectPtr &src)
{
	const SQObject old = dst;
	dst._type = src._type;
	dst._unVal = src._unVal;
	src._type = OT_NULL;
	src._unVal.raw = 0;
	__Release(old._type, old._unVal);
}

const SQChar *string_or_null(const SQObjectPtr &o)
{
	return sq_type(o) == OT_STRING ? _stringval(o) : "(null)";
}

} // namespace

// --- construction and collection -------------------------------------------

SQVM::SQVM(SQSharedState *ss) :
	SQCollectable(ss), _top(0), _stack_base(0), _open_outers(nullptr), _debug_hook_on(false),
	_native_debug_hook(nullptr), _frames(nullptr), _frame_count(0), _frame_capacity(0), _current_frame(nullptr),
	_foreign_ptr(nullptr), _native_calls(0), _metamethod_calls(0), _in_handler_frames(false), _release_hook(nullptr), _suspended(0),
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
	_current_frame = nullptr;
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
	// Frames of a machine that is closed while suspended still hold their
	// generators.
	for(SQInteger i = 0; i < _frame_count; i++) {
		__ObjRelease(_frames[i]._generator);
	}
	_frame_storage.resize(0);
	_frames = nullptr;
	_frame_count = 0;
	_frame_capacity = 0;
	_current_frame = nullptr;
	_traps.resize(0);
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
		if(_frames[i]._generator) {
			SQSharedState::MarkObject(_frames[i]._generator, chain);
		}
	}
}

// --- stack ------------------------------------------------------------------

void SQVM::GrowStack(SQInteger n)
{
	SQInteger size = SQInteger(_stack.size());
	if(n <= size) {
		return;
	}
	// Geometric growth keeps deep recursion linear in copying.
	SQInteger grown = size + size / 2;
	if(grown > n) {
		n = grown;
	}
	_stack.resize(SQUnsignedInteger(n));
	for(SQOuter *p = _open_outers; p; p = p->_next) {
		p->_valptr = &_stack[SQUnsignedInteger(p->_idx)];
	}
}

void SQVM::Remove(SQInteger n)
{
	n = (n >= 0) ? n + _stack_base - 1 : _top + n;
	for(SQInteger i = n; i < _top - 1; i++) {
		_stack[SQUnsignedInteger(i)] = _stack[SQUnsignedInteger(i + 1)];
	}
	_stack[SQUnsignedInteger(_top - 1)].Null();
	_top--;
}

// --- frames -------------------------------------------------------------------

void SQVM::GrowCallStack()
{
	SQInteger current = _current_frame ? SQInteger(_current_frame - _frames) : -1;
	SQInteger newcap = _frame_capacity > 0 ? _frame_capacity * 2 : 4;
	// Frames are added only below the deepest nesting, one at a time, so
	// the capacity (a power of two) never passes it: the calls in place
	// test the capacity alone. Only the error handler goes beyond, and the
	// capacity comes back when it has finished.
	static_assert((SQ_MAX_CALL_DEPTH & (SQ_MAX_CALL_DEPTH - 1)) == 0 && SQ_MAX_CALL_DEPTH >= 4,
	              "the deepest nesting is a power of two");
	if(_in_handler_frames && newcap > SQ_MAX_CALL_DEPTH) {
		newcap = SQ_MAX_CALL_DEPTH + SQ_ERROR_HANDLER_FRAMES;
	}
	assert(newcap <= SQ_MAX_CALL_DEPTH || (_in_handler_frames && newcap == SQ_MAX_CALL_DEPTH + SQ_ERROR_HANDLER_FRAMES));
	_frame_storage.resize(SQUnsignedInteger(newcap));
	_frame_capacity = newcap;
	_frames = &_frame_storage[0];
	_current_frame = current >= 0 ? &_frames[current] : nullptr;
}

bool SQVM::EnterFrame(SQInteger newbase, SQInteger newtop, bool tailcall)
{
	// Everything that can fail is checked before the machine changes, so a
	// refused call leaves no frame behind.
	if(!tailcall && _frame_count >= SQ_MAX_CALL_DEPTH + (_in_handler_frames ? SQ_ERROR_HANDLER_FRAMES : 0)) {
		Raise_Error("stack overflow");
		return false;
	}
	if(newtop + SQ_STACK_HEADROOM > SQInteger(_stack.size())) {
		if(_metamethod_calls) {
			Raise_Error("stack overflow, cannot resize stack while in  a metamethod");
			return false;
		}
		if(newtop > SQ_MAX_STACK_SIZE) {
			Raise_Error("stack overflow");
			return false;
		}
		GrowStack(newtop + SQ_STACK_GROWTH);
	}
	if(!tailcall) {
		if(_frame_count == _frame_capacity) {
			GrowCallStack();
		}
		CallInfo *ci = &_frames[_frame_count++];
		ci->_prev_stack_base = SQInt32(newbase - _stack_base);
		ci->_prev_top = SQInt32(_top - _stack_base);
		ci->_trap_count = 0;
		ci->_tail_calls = 1;
		ci->_generator = nullptr;
		ci->_root = SQFalse;
		ci->_target = -1;
		_current_frame = ci;
	}
	else {
		_current_frame->_tail_calls = saturating_inc(_current_frame->_tail_calls);
	}
	_stack_base = newbase;
	_top = newtop;
	return true;
}

// Releases the value that died in `slot`, then clears the slots below it
// down to `bottom` (inclusive) in the order of the plain clear: from the top
// down, each value released as its slot goes null.
__attribute__((noinline)) static void release_dead_and_clear_below(SQObjectType t, SQRefCounted *r, SQObjectPtr *slot,
                                                                    SQObjectPtr *bottom)
{
	sq_release_dead(t, r);
	for(slot--; slot >= bottom; slot--) {
		const SQObjectType st = sq_type(*slot);
		if(st != OT_NULL) {
			SQRefCounted *sr = slot->_unVal.pRefCounted;
			slot->_type = OT_NULL;
			slot->_unVal.raw = 0;
			if(ISREFCOUNTED(st) && --sr->_uiRef == 0) {
				sq_release_dead(st, sr);
			}
		}
	}
}

// LeaveFrame for a frame without a generator, while no outer is open:
// what returns from plain calls need. A script frame returning to a script
// caller (`to_script`) has a frame below it, and its top lies below the
// stack's end: the frame was entered with room above it, a tail call keeps
// the higher of two such tops, and whatever pushes onto it pops again.
__attribute__((always_inline)) inline void SQVM::LeavePlainFrame(bool to_script)
{
	CallInfo *ci = _current_frame;
	SQObjectPtr *const vals = _stack._vals;
	const SQInteger size = SQInteger(_stack.size());
	assert(!to_script || (_top < size && _frame_count > 1));
	assert(!ci->_root && !ci->_trap_count && !ci->_generator);
	const SQInteger last = to_script || _top < size ? _top : size - 1;
	_frame_count--;
	ci->_tail_calls = 1;
	_stack_base -= ci->_prev_stack_base;
	_top = _stack_base + ci->_prev_top;
	const SQObject oldclosure = ci->_closure;
	ci->_closure._type = OT_NULL;
	ci->_closure._unVal.raw = 0;
	_current_frame = to_script || _frame_count > 0 ? ci - 1 : nullptr;
	// The slots go null from the top down; a script frame's, five or more,
	// two a round (an odd one first): half the loop's own steps. A native's
	// few go one by one.
	SQObjectPtr *slot = vals + last;
	SQObjectPtr *const bottom = vals + _top;
	// Clears one slot; true when its value died, and then the rest of the
	// clear has run out of line, so that the loop holds no call and keeps
	// its bounds in registers.
	auto clear = [bottom](SQObjectPtr *s) __attribute__((always_inline)) {
		const SQObjectType t = sq_type(*s);
		if(t != OT_NULL) {
			SQRefCounted *r = s->_unVal.pRefCounted;
			s->_type = OT_NULL;
			s->_unVal.raw = 0;
			if(ISREFCOUNTED(t) && --r->_uiRef == 0) {
				release_dead_and_clear_below(t, r, s, bottom);
				return true;
			}
		}
		return false;
	};
	if(!to_script) {
		for(; slot >= bottom; slot--) {
			if(clear(slot)) {
				break;
			}
		}
		goto cleared;
	}
	if(slot >= bottom && ((slot - bottom) & 1) == 0) {
		if(clear(slot)) {
			goto cleared;
		}
		slot--;
	}
	for(; slot > bottom; slot -= 2) {
		if(clear(slot) || clear(slot - 1)) {
			break;
		}
	}
cleared:
	if(ISREFCOUNTED(oldclosure._type) && --oldclosure._unVal.pRefCounted->_uiRef == 0) {
		sq_release_dead(oldclosure._type, oldclosure._unVal.pRefCounted);
	}
}

void SQVM::LeaveFrame()
{
	SQInteger last_top = _top;
	SQInteger last_stackbase = _stack_base;
	CallInfo *ci = _current_frame;
	SQGenerator *gen = ci->_generator;
	ci->_generator = nullptr;
	ci->_trap_count = 0;
	ci->_tail_calls = 1;
	ci->_root = SQFalse;
	_frame_count--;
	_stack_base -= ci->_prev_stack_base;
	_top = _stack_base + ci->_prev_top;
	// The frame's closure and generator are let go only once the machine is
	// consistent again: freeing them can run release hooks. The closure's
	// reference moves out of the frame uncounted.
	SQObjectPtr oldclosure;
	static_cast<SQObject &>(oldclosure) = ci->_closure;
	ci->_closure._type = OT_NULL;
	ci->_closure._unVal.raw = 0;
	_current_frame = _frame_count > 0 ? ci - 1 : nullptr;
	if(_open_outers) {
		CloseOuters(last_stackbase);
	}
	// The frame's slots go null from the top down. A release hook may run
	// here but neither grows nor moves the stack, so the bounds hold.
	SQInteger last = last_top < SQInteger(_stack.size()) ? last_top : SQInteger(_stack.size()) - 1;
	SQObjectPtr *const bottom = _stack._vals + _top;
	for(SQObjectPtr *slot = _stack._vals + last; slot >= bottom; slot--) {
		const SQObjectType t = sq_type(*slot);
		if(t != OT_NULL) {
			SQRefCounted *r = slot->_unVal.pRefCounted;
			slot->_type = OT_NULL;
			slot->_unVal.raw = 0;
			if(ISREFCOUNTED(t) && --r->_uiRef == 0) {
				sq_release_dead(t, r);
			}
		}
	}
	__ObjRelease(gen);
}

bool SQVM::Return(SQInteger a0, SQInteger a1, SQObjectPtr &retval)
{
	if(_debug_hook_on) {
		SQInteger n = _current_frame->_tail_calls;
		for(SQInteger i = 0; i < n; i++) {
			CallDebugHook('r');
		}
	}
	CallInfo *ci = _current_frame;
	bool root = ci->_root != 0;
	SQInteger callerbase = _stack_base - ci->_prev_stack_base;
	if(root) {
		if(a0 != NO_TARGET) {
			retval = _stack[SQUnsignedInteger(_stack_base + a1)];
		}
		else {
			retval.Null();
		}
	}
	else if(ci->_target != -1) {
		SQObjectPtr &dest = _stack[SQUnsignedInteger(callerbase + ci->_target)];
		if(a0 != NO_TARGET) {
			dest = _stack[SQUnsignedInteger(_stack_base + a1)];
		}
		else {
			dest.Null();
		}
	}
	LeaveFrame();
	return root;
}

// --- calls --------------------------------------------------------------------

bool SQVM::StartCall(SQClosure *closure, SQInteger target, SQInteger nargs, SQInteger stackbase, bool tailcall)
{
	SQFunctionProto *func = closure->_function;
	SQInteger paramssize = func->_nparameters;
	const SQInteger newtop = stackbase + func->_stacksize;
	if(func->_varparams) {
		paramssize--;
		if(nargs < paramssize) {
			Raise_Error("wrong number of parameters: %d provided (instead %d) in call to %s:%s", int(nargs),
			            int(paramssize), string_or_null(func->_sourcename), string_or_null(func->_name));
			return false;
		}
	}
	else if(paramssize != nargs) {
		SQInteger ndef = func->_ndefaultparams;
		if(!(nargs < paramssize && paramssize - nargs <= ndef)) {
			Raise_Error("wrong number of parameters: %d provided (instead %d) in call to %s:%s", int(nargs),
			            int(paramssize), string_or_null(func->_sourcename), string_or_null(func->_name));
			return false;
		}
	}
	// The frame is entered before the parameters are completed: entering
	// makes room for them.
	if(!EnterFrame(stackbase, newtop, tailcall)) {
		return false;
	}
	if(func->_varparams) {
		SQInteger nvargs = nargs - paramssize;
		SQArray *arr = SQArray::Create(_ss(this), nvargs);
		SQObjectPtr arrholder(arr);
		for(SQInteger n = 0; n < nvargs; n++) {
			SQObjectPtr &slot = _stack[SQUnsignedInteger(stackbase + paramssize + n)];
			arr->_values[SQUnsignedInteger(n)] = slot;
			slot.Null();
		}
		_stack[SQUnsignedInteger(stackbase + paramssize)] = arrholder;
	}
	else if(paramssize != nargs) {
		SQInteger ndef = func->_ndefaultparams;
		for(SQInteger n = ndef - (paramssize - nargs); n < ndef; n++) {
			_stack[SQUnsignedInteger(stackbase + nargs++)] = closure->_defaultparams[n];
		}
	}
	if(closure->_env) {
		_stack[SQUnsignedInteger(stackbase)] = closure->_env->_obj;
	}
	CallInfo *ci = _current_frame;
	ci->_closure = closure;
	ci->_literals = func->_literals;
	ci->_ip = func->_instructions;
	ci->_target = SQInt32(target);
	if(_debug_hook_on) {
		CallDebugHook('c');
	}
	if(func->_bgenerator) {
		// The call only makes the generator; its body runs at the first
		// resume.
		SQGenerator *gen = SQGenerator::Create(_ss(this), closure);
		SQObjectPtr genholder(gen);
		if(!gen->Yield(this, func->_stacksize)) {
			LeaveFrame();
			return false;
		}
		SQObjectPtr dummy;
		CallInfo *callee = _current_frame;
		SQInteger callertarget = callee->_target;
		Return(NO_TARGET, 0, dummy);
		if(callertarget != -1) {
			_stack[SQUnsignedInteger(_stack_base + callertarget)] = genholder;
		}
	}
	return true;
}

bool SQVM::CallNative(SQNativeClosure *nclosure, SQInteger nargs, SQInteger newbase, SQObjectPtr &retval, bool &suspend)
{
	return CallNativeInPlace(nclosure, nargs, newbase, retval, suspend);
}

// The body of CallNative, inlined where scripts call natives.
__attribute__((always_inline)) inline bool SQVM::CallNativeInPlace(SQNativeClosure *nclosure, SQInteger nargs,
                                                                  SQInteger newbase, SQObjectPtr &retval, bool &suspend)
{
	suspend = false;
	if(_native_calls >= SQ_MAX_NATIVE_CALLS) {
		Raise_Error("Native stack overflow");
		return false;
	}
	SQInteger nparamscheck = nclosure->_nparamscheck;
	// The common exact count passes on its first compare; a negative check
	// (at least so many) never equals a count.
	if(nparamscheck != nargs && nparamscheck && (nparamscheck > 0 || nargs < -nparamscheck)) {
		Raise_Error("wrong number of parameters: %d provided (instead %d) in call to %s", int(nargs), int(nparamscheck),
		            string_or_null(nclosure->_name));
		return false;
	}
	const SQInteger tcs = SQInteger(nclosure->_typecheck.size());
	const SQInteger nchecked = nargs < tcs ? nargs : tcs;
	const SQInteger *masks = nclosure->_typecheck._vals;
	const SQObjectPtr *args = _stack._vals + newbase;
	for(SQInteger i = nclosure->_typecheck_from; i < nchecked; i++) {
		// Every type holds its one raw type bit and masks hold nothing but
		// raw type bits, so the flag bits above need no masking off; the
		// mask of any type (-1) passes every type, none of which is zero.
		const SQInteger mask = masks[i];
		const SQObjectType t = sq_type(args[i]);
		if(!(SQInteger(t) & mask)) [[unlikely]] {
			Raise_ParamTypeError(i, mask, SQInteger(t));
			return false;
		}
	}
	const SQInteger nouters = SQInteger(nclosure->_noutervalues);
	const SQInteger newtop = newbase + nargs + nouters;
	if(_frame_count < _frame_capacity && newtop + SQ_STACK_HEADROOM <= SQInteger(_stack.size())) {
		// The frame EnterFrame would open, without its growth.
		CallInfo *ci = &_frames[_frame_count++];
		ci->_prev_stack_base = SQInt32(newbase - _stack_base);
		ci->_prev_top = SQInt32(_top - _stack_base);
		// A frame beyond the count is left as a fresh one starts.
		assert(!ci->_trap_count && ci->_tail_calls == 1 && !ci->_generator && !ci->_root);
		ci->_target = -1;
		_current_frame = ci;
		_stack_base = newbase;
		_top = newtop;
	}
	else if(!EnterFrame(newbase, newtop, false)) {
		return false;
	}
	// A frame beyond the count holds no closure.
	assert(sq_type(_current_frame->_closure) == OT_NULL);
	nclosure->_uiRef++;
	_current_frame->_closure._type = OT_NATIVECLOSURE;
	_current_frame->_closure._unVal.pRefCounted = nclosure;
	for(SQInteger i = 0; i < nouters; i++) {
		_stack[SQUnsignedInteger(newbase + nargs + i)] = nclosure->_outervalues[i];
	}
	if(nclosure->_env) {
		_stack[SQUnsignedInteger(newbase)] = nclosure->_env->_obj;
	}
	SQFUNCTION fn = nclosure->_function;
	SQInteger ret;
	{
		nesting_t nested(_native_calls);
		ret = fn(this);
	}
	if(ret == SUSPEND_RESULT) {
		suspend = true;
	}
	else if(ret < 0) {
		LeaveFrame();
		Raise_Error(_last_error);
		return false;
	}
	if(ret != 0 && _top > _stack_base) {
		// The value on top is the native's own: it moves out, the frame's
		// clear below would only release it.
		move_into(retval, _stack._vals[_top - 1]);
	}
	else if(ret != 0 && _top > 0) {
		retval = _stack[SQUnsignedInteger(_top - 1)];
	}
	else {
		retval.Null();
	}
	// A native's frame holds no generator, and no outer can be open on its
	// slots: they lie above every local of the script frames below it.
	if(_open_outers) {
		LeaveFrame();
	}
	else {
		LeavePlainFrame(false);
	}
	return true;
}

bool SQVM::Call(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
                SQBool raiseerror, SQBool may_suspend)
{
	switch(sq_type(closure)) {
		case OT_CLOSURE:
			return Execute(closure, nargs, stackbase, outres, raiseerror, EXEC_CALL, may_suspend);
		case OT_NATIVECLOSURE: {
			bool suspend;
			SQObjectPtr nc(closure);
			return CallNative(_nativeclosure(nc), nargs, stackbase, outres, suspend);
		}
		case OT_CLASS: {
			SQObjectPtr constr, temp;
			SQObjectPtr cls(closure);
			CreateClassInstance(_class(cls), outres, constr);
			SQObjectType ctype = sq_type(constr);
			if(ctype == OT_CLOSURE || ctype == OT_NATIVECLOSURE) {
				_stack[SQUnsignedInteger(stackbase)] = outres;
				return Call(constr, nargs, stackbase, temp, raiseerror, SQFalse);
			}
			return true;
		}
		default:
			return false;
	}
}

bool SQVM::CallMetaMethod(const SQObjectPtr &closure, SQMetaMethod, SQInteger nparams, SQObjectPtr &outres)
{
	SQObjectPtr callee(closure);
	bool ok;
	{
		nesting_t nested(_metamethod_calls);
		ok = Call(callee, nparams, _top - nparams, outres, SQFalse, SQFalse);
	}
	Pop(nparams);
	return ok;
}

bool SQVM::CreateClassInstance(SQClass *theclass, SQObjectPtr &inst, SQObjectPtr &constructor)
{
	inst = theclass->CreateInstance();
	if(theclass->_constructoridx >= 0 && SQUnsignedInteger(theclass->_constructoridx) < theclass->_methods.size()) {
		constructor = theclass->_methods[SQUnsignedInteger(theclass->_constructoridx)].val;
	}
	else {
		constructor.Null();
	}
	return true;
}

// --- outers -------------------------------------------------------------------

void SQVM::FindOuter(SQObjectPtr &target, SQInteger stackidx)
{
	SQOuter **pp = &_open_outers;
	SQOuter *p;
	while((p = *pp) != nullptr && p->_idx >= stackidx) {
		if(p->_idx == stackidx) {
			target = p;
			return;
		}
		pp = &p->_next;
	}
	SQOuter *otr = SQOuter::Create(_ss(this), &_stack[SQUnsignedInteger(stackidx)]);
	otr->_idx = stackidx;
	otr->_next = *pp;
	*pp = otr;
	__ObjAddRef(otr);  // the open list's reference
	target = otr;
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

// --- hooks and suspension -------------------------------------------------------

void SQVM::CallErrorHandler(const SQObjectPtr &error)
{
	if(sq_type(_error_handler) == OT_NULL) {
		return;
	}
	// Not counted as a metamethod call: the handler may grow the stack,
	// which is often short of room right where an error happened.
	SQObjectPtr handler(_error_handler), err(error), out;
	// At the deepest nesting the handler gets the frames kept for it;
	// without them the error of a runaway recursion would go unreported.
	const bool outer = !_in_handler_frames;
	if(outer && _frame_count + SQ_ERROR_HANDLER_FRAMES > SQ_MAX_CALL_DEPTH) {
		_in_handler_frames = true;
	}
	Push(_root_table);
	Push(err);
	Call(handler, 2, _top - 2, out, SQFalse, SQFalse);
	Pop(2);
	if(outer && _in_handler_frames) {
		_in_handler_frames = false;
		if(_frame_capacity > SQ_MAX_CALL_DEPTH) {
			const SQInteger current = _current_frame ? SQInteger(_current_frame - _frames) : -1;
			_frame_storage.resize(SQ_MAX_CALL_DEPTH);
			_frame_capacity = SQ_MAX_CALL_DEPTH;
			_frames = &_frame_storage[0];
			_current_frame = current >= 0 ? &_frames[current] : nullptr;
		}
	}
}

void SQVM::CallDebugHook(SQInteger type, SQInteger forcedline)
{
	_debug_hook_on = false;
	CallInfo *ci = _current_frame;
	SQFunctionProto *func = (ci && sq_type(ci->_closure) == OT_CLOSURE) ? _closure(ci->_closure)->_function : nullptr;
	SQInteger line = forcedline ? forcedline : (func ? func->GetLine(ci->_ip) : -1);
	SQObjectPtr src, name;
	if(func) {
		src = func->_sourcename;
		name = func->_name;
	}
	if(_native_debug_hook) {
		_native_debug_hook(this, type, sq_type(src) == OT_STRING ? _stringval(src) : nullptr, line,
		                   sq_type(name) == OT_STRING ? _stringval(name) : nullptr);
	}
	else if(sq_type(_debug_hook_closure) != OT_NULL) {
		SQObjectPtr hook(_debug_hook_closure), temp;
		const SQInteger nparams = 5;
		Push(_root_table);
		Push(SQObjectPtr(type));
		Push(src);
		Push(SQObjectPtr(line));
		Push(name);
		Call(hook, nparams, _top - nparams, temp, SQFalse, SQFalse);
		Pop(nparams);
	}
	_debug_hook_on = true;
}

SQInteger SQVM::Suspend()
{
	if(_suspended) {
		Raise_Error("cannot suspend an already suspended vm");
		return SQ_ERROR;
	}
	// The outermost run and the native asking are the only levels.
	if(_native_calls != 2) {
		Raise_Error("cannot suspend through native calls/metamethods");
		return SQ_ERROR;
	}
	return SUSPEND_RESULT;
}

// --- the instruction loop -------------------------------------------------------

// The slow paths of the loop whose calls take more arguments than there are
// argument registers. A call passing arguments on the machine stack makes
// the compiler keep a frame pointer for the whole loop (the stack pointer
// moves where the computed jumps cannot follow it), which takes the register
// the budget count needs; these take the running instruction instead (and
// are kept whole: split into its fields it would take too many registers).
namespace {

#if defined(__GNUC__) && !defined(__clang__)
#define SQ_SLOW_PATH __attribute__((noipa))
#else
#define SQ_SLOW_PATH __attribute__((noinline))
#endif

SQ_SLOW_PATH bool compound_arith_slow(SQVM *v, SQObjectPtr *stk, const SQInstruction &ins, SQObjectPtr &res)
{
	const SQInteger selfidx = (ins._arg1 >> 16) & 0xFFFF;
	const SQInteger validx = ins._arg1 & 0xFFFF;
	return v->DerefInc(ins._arg3, res, stk[selfidx], stk[ins._arg2], stk[validx], false, selfidx);
}

SQ_SLOW_PATH bool inc_slow(SQVM *v, SQObjectPtr *stk, const SQInstruction &ins, SQObjectPtr &res)
{
	SQObjectPtr step(SQInteger(sint8(ins._arg3)));
	return v->DerefInc('+', res, stk[ins._arg1], stk[ins._arg2], step, ins.op == OP_POST_INC, ins._arg1);
}

SQ_SLOW_PATH bool new_slot_attrs_slow(SQVM *v, SQObjectPtr *stk, const SQInstruction &ins)
{
	SQObjectPtr attrs;
	if(ins._arg0 & SLOT_HAS_ATTRIBUTES) {
		attrs = stk[ins._arg2 - 1];
	}
	return v->NewSlotA(stk[ins._arg1], stk[ins._arg2], stk[ins._arg3], attrs, (ins._arg0 & SLOT_IS_STATIC) != 0, false);
}

#undef SQ_SLOW_PATH

} // namespace

// GCC merges the identical dispatch tails of the operations back into one
// jump unless told not to, which would undo the dispatch per operation.
// The loop starts on a cache line of its own: where its handlers fall
// against the processor's fetch blocks then no longer moves with the code
// linked before it (a tight script loop ran 7 % apart between two links of
// the same loop code).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse"), aligned(64)))
#endif
bool SQVM::Execute(const SQObjectPtr &closure_in, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
                   SQBool raiseerror, ExecutionType et, SQBool may_suspend)
{
	if(_native_calls >= SQ_MAX_NATIVE_CALLS) {
		Raise_Error("Native stack overflow");
		return false;
	}
	nesting_t nested(_native_calls);
	SQObjectPtr closure(closure_in);  // alive for the run and off the stack
	SQInteger traps = 0;
	bool start_with_exception = false;

	switch(et) {
		case EXEC_CALL: {
			if(sq_type(closure) != OT_CLOSURE) {
				return false;
			}
			_temp_reg = closure;
			SQInteger frames_before = _frame_count;
			if(!StartCall(_closure(closure), stackbase - _stack_base, nargs, stackbase, false)) {
				if(!_current_frame) {
					CallErrorHandler(_last_error);
				}
				return false;
			}
			if(_frame_count == frames_before) {
				// A generator function: the call made the generator and
				// entered nothing.
				outres = _stack[SQUnsignedInteger(stackbase)];
				return true;
			}
			_current_frame->_root = SQTrue;
			break;
		}
		case EXEC_RESUME_GENERATOR:
			if(sq_type(closure) != OT_GENERATOR) {
				return false;
			}
			if(!_generator(closure)->Resume(this, -1)) {
				return false;
			}
			_current_frame->_root = SQTrue;
			traps += _current_frame->_trap_count;
			break;
		case EXEC_RESUME_VM:
		case EXEC_RESUME_THROW_VM:
			if(!_suspended || !_current_frame) {
				Raise_Error("cannot resume a vm that is not running any code");
				return false;
			}
			traps = _suspended_traps;
			_current_frame->_root = _suspended_root;
			_suspended = 0;
			start_with_exception = et == EXEC_RESUME_THROW_VM;
			break;
	}

	// The budget counters live in locals for the run and are written back
	// before anything can look at them or spend from them: every operation
	// that may run other code, the suspension and every way out of the run.
	// Only the remaining count is kept: every instruction spends one and
	// counts one, so what was spent since the members were last written
	// (ops_remaining still holds the count of then) goes to the total when
	// they are written again (unsigned: it may wrap, the difference comes
	// out right). No second local lives across the calls of the loop, which
	// leaves a register for the count itself.
	SQInteger ops_rem = ops_remaining;
#define BUDGET_OUT() \
	(ops_total = SQInteger(SQUnsignedInteger(ops_total) + SQUnsignedInteger(ops_remaining) - SQUnsignedInteger(ops_rem)), \
	 ops_remaining = ops_rem)
#define BUDGET_IN() (ops_rem = ops_remaining)
	// The running frame's instruction pointer and stack base live in locals
	// too. The pointer goes back to the frame before anything can read it
	// (a call, a hook, an error, a yield or suspension); both are taken anew
	// after anything that can switch frames or move the stack.
	SQInstruction *ip = nullptr;
	SQObjectPtr *stk = nullptr;
#define SAVE_IP() (_current_frame->_ip = ip)
#define LOAD_STACK() (stk = &_stack._vals[_stack_base])
#define LOAD_FRAME() (ip = _current_frame->_ip, LOAD_STACK())
	// A raised error from inside an operation.
#define THROW() \
	{ \
		SAVE_IP(); \
		goto exception_trap; \
	}
	// An operation that may run code; a failure takes the exception path.
#define GUARD(exp) \
	{ \
		BUDGET_OUT(); \
		SAVE_IP(); \
		bool guard_ok_ = (exp); \
		BUDGET_IN(); \
		if(!guard_ok_) { \
			goto exception_trap; \
		} \
		LOAD_FRAME(); \
	}
	// The common script call, in place, of script closure `clo` by the
	// CALL in INS whose arguments start at frame slot `base`: exact
	// arguments, no environment, no generator, no hook, and room in the
	// frame and value stacks. Anything else goes on past it (to StartCall).
	// The frame stack never holds more than the deepest nesting allowed, so
	// room in it is room enough.
#define SQ_CALL_IN_PLACE(clo, base, nargs) SQ_CALL_IN_PLACE_AT(clo, base, _stack_base + (base), nargs)
	// The same with the arguments' absolute index `absbase` at hand.
#define SQ_CALL_IN_PLACE_AT(clo, base, absbase, nargs) \
	{ \
		SQClosure *const c_ = (clo); \
		SQFunctionProto *const f_ = c_->_function; \
		const SQInteger argbase_ = (absbase); \
		const SQInteger newtop_ = argbase_ + f_->_stacksize; \
		if(f_->_inplace_nargs == (nargs) && !c_->_env && !_debug_hook_on && _frame_count < _frame_capacity \
		   && newtop_ + SQ_STACK_HEADROOM <= SQInteger(_stack.size())) { \
			/* The running frame is the last one counted. */ \
			assert(_current_frame == &_frames[_frame_count - 1]); \
			CallInfo *const ci = _current_frame + 1; \
			_current_frame->_ip = ip; \
			_frame_count++; \
			ci->_prev_stack_base = SQInt32(base); \
			ci->_prev_top = SQInt32(_top - _stack_base); \
			/* A frame beyond the count is left as a fresh one starts: no \
			   traps, generator, root mark or closure. */ \
			assert(!ci->_trap_count && ci->_tail_calls == 1 && !ci->_generator && !ci->_root); \
			assert(sq_type(ci->_closure) == OT_NULL); \
			c_->_uiRef++; \
			ci->_closure._type = OT_CLOSURE; \
			ci->_closure._unVal.pRefCounted = c_; \
			ci->_literals = f_->_literals; \
			ci->_target = INS._arg0 == NO_TARGET ? -1 : SQInt32(INS._arg0); \
			_current_frame = ci; \
			_stack_base = argbase_; \
			_top = newtop_; \
			ip = f_->_instructions; \
			ci->_ip = ip; \
			LOAD_STACK(); \
			SQ_NEXT(); \
		} \
	}
#define STK(a) (stk[a])
	// The instruction being run: the one before the pointer. A jump moves
	// the pointer, so it comes last in its operation.
#define INS (ip[-1])
#define TARGET STK(INS._arg0)

	// With the compiler's labels as values every operation ends in a
	// dispatch of its own, which the processor predicts far better than the
	// one jump of a switch; the budget is counted the same way. A spent
	// budget goes back to the top of the loop, which suspends or raises.
	// An operation that ends inside the scope of locals with destructors
	// leaves through the loop instead: an indirect jump must not skip them.
#if defined(__GNUC__)
#define SQ_LABEL(op) label_##op:
#define SQ_NEXT() \
	{ \
		if(--ops_rem >= 0) [[likely]] { \
			ip++; \
			goto *dispatch[INS.op]; \
		} \
		ops_rem++; \
		continue; \
	}
#define SQ_D4 &&label_OP_DEFAULT, &&label_OP_DEFAULT, &&label_OP_DEFAULT, &&label_OP_DEFAULT
#define SQ_D16 SQ_D4, SQ_D4, SQ_D4, SQ_D4
	static const void *const dispatch[] = {
		&&label_OP_LINE,
		&&label_OP_LOAD,
		&&label_OP_LOAD_INT,
		&&label_OP_LOAD_FLOAT,
		&&label_OP_LOAD_PAIR,
		&&label_OP_TAIL_CALL,
		&&label_OP_CALL,
		&&label_OP_PREP_CALL,
		&&label_OP_PREP_CALL_K,
		&&label_OP_GET_K,
		&&label_OP_MOVE,
		&&label_OP_NEW_SLOT,
		&&label_OP_DELETE,
		&&label_OP_SET,
		&&label_OP_GET,
		&&label_OP_EQ,
		&&label_OP_NE,
		&&label_OP_ADD,
		&&label_OP_SUB,
		&&label_OP_MUL,
		&&label_OP_DIV,
		&&label_OP_MOD,
		&&label_OP_BITWISE,
		&&label_OP_RETURN,
		&&label_OP_LOAD_NULLS,
		&&label_OP_LOAD_ROOT,
		&&label_OP_LOAD_BOOL,
		&&label_OP_MOVE_PAIR,
		&&label_OP_JUMP,
		&&label_OP_JUMP_CMP,
		&&label_OP_JUMP_IF_FALSE,
		&&label_OP_SET_OUTER,
		&&label_OP_GET_OUTER,
		&&label_OP_NEW_OBJECT,
		&&label_OP_APPEND_ARRAY,
		&&label_OP_COMPOUND_ARITH,
		&&label_OP_INC,
		&&label_OP_INC_LOCAL,
		&&label_OP_POST_INC,
		&&label_OP_POST_INC_LOCAL,
		&&label_OP_CMP,
		&&label_OP_EXISTS,
		&&label_OP_INSTANCEOF,
		&&label_OP_AND,
		&&label_OP_OR,
		&&label_OP_NEG,
		&&label_OP_NOT,
		&&label_OP_BIT_NOT,
		&&label_OP_CLOSURE,
		&&label_OP_YIELD,
		&&label_OP_RESUME,
		&&label_OP_FOREACH,
		&&label_OP_POST_FOREACH,
		&&label_OP_CLONE,
		&&label_OP_TYPEOF,
		&&label_OP_PUSH_TRAP,
		&&label_OP_POP_TRAP,
		&&label_OP_THROW,
		&&label_OP_NEW_SLOT_ATTRS,
		&&label_OP_GET_BASE,
		&&label_OP_CLOSE_OUTERS,
		// the fused operations, then codes beyond the table
		&&label_OP_FUSED_INC_LOOP, &&label_OP_FUSED_INC_LOOP_K, &&label_OP_FUSED_LOAD_INT_JUMP_CMP,
		&&label_OP_FUSED_INC_LOOP_LT, &&label_OP_FUSED_LOAD_INT_ADD, &&label_OP_FUSED_LOAD_INT_SUB,
		&&label_OP_FUSED_LOAD_INT_MUL, &&label_OP_FUSED_LOAD_INT_MOD, &&label_OP_FUSED_OUTER_ARITH,
		&&label_OP_FUSED_LOAD_PAIR_GET, &&label_OP_FUSED_GET_K_STRING, &&label_OP_FUSED_PREP_CALL_K_STRING,
		&&label_OP_FUSED_OUTER_RETURN, &&label_OP_FUSED_ADD_RETURN, &&label_OP_FUSED_JUMP_RETURN,
		&&label_OP_FUSED_LOAD_INT_SUB_CALL, &&label_OP_FUSED_PREP_CALL_K_SUB_CALL,
		&&label_OP_FUSED_MOVE_JUMP_RETURN, &&label_OP_FUSED_MOVE_LOAD_INT_CALL, &&label_OP_FUSED_INC_LOOP_K_LT,
		&&label_OP_FUSED_LOAD_INT_MOD_ADD,
		SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16, SQ_D16,
		SQ_D4, SQ_D4, SQ_D4, &&label_OP_DEFAULT, &&label_OP_DEFAULT
	};
	static_assert(sizeof(dispatch) / sizeof(dispatch[0]) == 256, "one entry per operation code");
#undef SQ_D16
#undef SQ_D4
#else
#define SQ_LABEL(op)
#define SQ_NEXT() continue
#endif

	SQObjectPtr tmp;  // results of operations that may run code, before they go to their slot
	for(;;) {
		if(start_with_exception) {
			start_with_exception = false;
			goto exception_trap;
		}
		LOAD_FRAME();
		for(;;) {
			if(ops_rem-- <= 0) {
				if(may_suspend && !error_when_out_of_budget) {
					// The due instruction is not fetched: the resumed run
					// starts with it.
					_suspended = 1;
					_suspended_root = _current_frame->_root;
					_suspended_traps = traps;
					_suspended_target = -1;
					outres.Null();
					BUDGET_OUT();
					SAVE_IP();
					return true;
				}
				if(may_suspend || error_when_out_of_budget || ops_grace + ops_rem < 0) {
					BUDGET_OUT();
					Raise_Error("script took too long: remain = %d grac = %d", int(SQInt32(ops_rem)),
					            int(SQInt32(ops_grace)));
					THROW();
				}
			}
			ip++;
			switch(INS.op) {
				case OP_LINE: SQ_LABEL(OP_LINE)
					if(_debug_hook_on) {
						BUDGET_OUT();
						SAVE_IP();
						CallDebugHook('l', INS._arg1);
						BUDGET_IN();
						LOAD_FRAME();
					}
					SQ_NEXT();
				case OP_LOAD: SQ_LABEL(OP_LOAD) {
					// A loop loads the same literal into the same slot each
					// round: the slot holding it already costs no count.
					const SQObjectPtr &lit = _current_frame->_literals[INS._arg1];
					SQObjectPtr &dst = TARGET;
					if(dst._type != lit._type || dst._unVal.raw != lit._unVal.raw) {
						dst = lit;
					}
					SQ_NEXT();
				}
				case OP_LOAD_INT: SQ_LABEL(OP_LOAD_INT)
					TARGET.SetInteger(INS._arg1);
					SQ_NEXT();
				case OP_LOAD_FLOAT: SQ_LABEL(OP_LOAD_FLOAT)
					TARGET.SetFloat(std::bit_cast<SQFloat>(INS._arg1));
					SQ_NEXT();
				case OP_LOAD_PAIR: SQ_LABEL(OP_LOAD_PAIR)
					TARGET.Set(_current_frame->_literals[INS._arg1]);
					STK(INS._arg2).Set(_current_frame->_literals[INS._arg3]);
					SQ_NEXT();
				case OP_TAIL_CALL: SQ_LABEL(OP_TAIL_CALL) {
					const SQObjectPtr &t = STK(INS._arg1);
					// Inside a try block the frame must stay: its traps
					// point into the running function.
					if(sq_type(t) == OT_CLOSURE && !_closure(t)->_function->_bgenerator
					   && _current_frame->_trap_count == 0) {
						SQObjectPtr clo(t);
						SQInteger last_top = _top;
						if(_open_outers) {
							CloseOuters(_stack_base);
						}
						for(SQInteger i = 0; i < INS._arg3; i++) {
							STK(i) = STK(INS._arg2 + i);
						}
						GUARD(StartCall(_closure(clo), _current_frame->_target, INS._arg3, _stack_base, true));
						if(last_top >= _top) {
							_top = last_top;
						}
						continue;
					}
				}
					[[fallthrough]];
				case OP_CALL: SQ_LABEL(OP_CALL) {
					const SQInteger argbase = _stack_base + INS._arg2;
					const SQInteger nargs_call = INS._arg3;
					if(sq_type(STK(INS._arg1)) == OT_CLOSURE) {
						SQ_CALL_IN_PLACE_AT(_closure(STK(INS._arg1)), INS._arg2, argbase, nargs_call);
					}
					if(sq_type(STK(INS._arg1)) == OT_NATIVECLOSURE) {
						// The native's frame counts the closure while it runs:
						// no copy of it here. Only the outermost run can
						// stop, and only when its caller allows it; a native
						// that did not ask Suspend() gets no way around that.
						bool suspend = false;
						GUARD(CallNativeInPlace(_nativeclosure(STK(INS._arg1)), nargs_call, argbase, tmp, suspend));
						if(!suspend) [[likely]] {
							if(INS._arg0 != NO_TARGET) {
								move_into(TARGET, tmp);
							}
							else {
								tmp.Null();
							}
							SQ_NEXT();
						}
						if(_native_calls != 1 || !may_suspend) {
							tmp.Null();
							Raise_Error("cannot suspend through native calls/metamethods");
							THROW();
						}
						_suspended = 1;
						_suspended_target = INS._arg0 == NO_TARGET ? -1 : SQInteger(INS._arg0);
						_suspended_root = _current_frame->_root;
						_suspended_traps = traps;
						outres = tmp;
						tmp.Null();
						BUDGET_OUT();
						return true;
					}
					SQObjectPtr clo(STK(INS._arg1));
					switch(sq_type(clo)) {
						case OT_CLOSURE:
							GUARD(StartCall(_closure(clo), INS._arg0 == NO_TARGET ? -1 : SQInteger(INS._arg0), nargs_call,
							                argbase, false));
							continue;
						case OT_CLASS: {
							SQObjectPtr inst, ctor;
							CreateClassInstance(_class(clo), inst, ctor);
							if(INS._arg0 != NO_TARGET) {
								TARGET = inst;
							}
							switch(sq_type(ctor)) {
								case OT_CLOSURE:
									STK(INS._arg2) = inst;
									GUARD(StartCall(_closure(ctor), -1, nargs_call, argbase, false));
									break;
								case OT_NATIVECLOSURE: {
									bool suspend_ignored = false;
									STK(INS._arg2) = inst;
									GUARD(CallNative(_nativeclosure(ctor), nargs_call, argbase, tmp, suspend_ignored));
									tmp.Null();
									break;
								}
								default:
									break;
							}
							continue;
						}
						case OT_TABLE:
						case OT_USERDATA:
						case OT_INSTANCE: {
							SQObjectPtr mm;
							if(GetMetaMethodOf(clo, MT_CALL, mm)) {
								// Room for the object, every argument and a
								// script metamethod's frame, made before the
								// pushes: the frame may not grow the stack
								// once the metamethod runs.
								SQInteger frame = sq_type(mm) == OT_CLOSURE ? _closure(mm)->_function->_stacksize : 0;
								GrowStack(_top + nargs_call + 1 + frame + SQ_STACK_HEADROOM);
								LOAD_STACK();
								Push(clo);
								for(SQInteger i = 0; i < nargs_call; i++) {
									Push(STK(INS._arg2 + i));
								}
								GUARD(CallMetaMethod(mm, MT_CALL, nargs_call + 1, tmp));
								if(INS._arg0 != NO_TARGET) {
									TARGET = tmp;
								}
								tmp.Null();
								continue;
							}
						}
							[[fallthrough]];
						default:
							Raise_Error("attempt to call '%s'", GetTypeName(clo));
							THROW();
					}
				}
				// The key is a literal or a slot: one handler each, so that
				// neither tests which it is.
#define SQ_PREP_CALL(opc, keyexpr) \
				case opc: SQ_LABEL(opc) { \
					const SQObjectPtr &key = keyexpr; \
					const SQObject *v = quick_get(STK(INS._arg2), key); \
					if(!v) { \
						v = quick_get_method(_ss(this), STK(INS._arg2), key); \
					} \
					if(v) { \
						/* Uncounted: the object in the self slot keeps it. */ \
						const SQObject found = *v; \
						STK(INS._arg3).Set(STK(INS._arg2)); \
						TARGET.Set(found); \
						SQ_NEXT(); \
					} \
					GUARD(Get(STK(INS._arg2), key, tmp, 0, INS._arg2)); \
					STK(INS._arg3) = STK(INS._arg2); \
					TARGET = tmp; \
					tmp.Null(); \
					SQ_NEXT(); \
				}
				SQ_PREP_CALL(OP_PREP_CALL, STK(INS._arg1))
				SQ_PREP_CALL(OP_PREP_CALL_K, _current_frame->_literals[INS._arg1])
#undef SQ_PREP_CALL
				case OP_GET_K: SQ_LABEL(OP_GET_K) {
					const SQObjectPtr &key = _current_frame->_literals[INS._arg1];
					if(const SQObject *v = quick_get(STK(INS._arg2), key)) {
						TARGET.Set(*v);
						SQ_NEXT();
					}
					GUARD(Get(STK(INS._arg2), key, tmp, 0, INS._arg2));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_MOVE: SQ_LABEL(OP_MOVE)
					TARGET.Set(STK(INS._arg1));
					SQ_NEXT();
				case OP_NEW_SLOT: SQ_LABEL(OP_NEW_SLOT)
					if(!table_new_slot(STK(INS._arg1), STK(INS._arg2), STK(INS._arg3))) {
						GUARD(NewSlot(STK(INS._arg1), STK(INS._arg2), STK(INS._arg3), false));
					}
					if(INS._arg0 != NO_TARGET) {
						TARGET = STK(INS._arg3);
					}
					SQ_NEXT();
				case OP_DELETE: SQ_LABEL(OP_DELETE)
					GUARD(DeleteSlot(STK(INS._arg1), STK(INS._arg2), tmp));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				case OP_SET: SQ_LABEL(OP_SET)
					if(sq_type(STK(INS._arg1)) == OT_TABLE && sq_type(STK(INS._arg2)) == OT_STRING) {
						// A member of a table by name, mostly its own.
						if(SQObjectPtr *slot = _table(STK(INS._arg1))->FindString(_string(STK(INS._arg2)))) {
							const SQObjectPtr &v = STK(INS._arg3);
							if(!ISREFCOUNTED(sq_type(*slot) | sq_type(v))) {
								// Neither value counted (a number over a number):
								// one test instead of the two of Set.
								slot->_type = v._type;
								slot->_unVal = v._unVal;
							}
							else {
								slot->Set(v);
							}
							if(INS._arg0 != NO_TARGET) {
								TARGET = STK(INS._arg3);
							}
							SQ_NEXT();
						}
					}
					else if(sq_type(STK(INS._arg1)) == OT_ARRAY && sq_type(STK(INS._arg2)) == OT_INTEGER) {
						// An element of an array, in place.
						SQObjectPtrVec &vals = _array(STK(INS._arg1))->_values;
						const SQUnsignedInteger i = SQUnsignedInteger(_integer(STK(INS._arg2)));
						if(i < vals.size()) {
							vals._vals[i] = STK(INS._arg3);
							if(INS._arg0 != NO_TARGET) {
								TARGET = STK(INS._arg3);
							}
							SQ_NEXT();
						}
					}
					if(SQObjectPtr *slot = quick_set_slot(STK(INS._arg1), STK(INS._arg2))) {
						slot->Set(STK(INS._arg3));
					}
					else {
						GUARD(Set(STK(INS._arg1), STK(INS._arg2), STK(INS._arg3), INS._arg1));
					}
					if(INS._arg0 != NO_TARGET) {
						TARGET = STK(INS._arg3);
					}
					SQ_NEXT();
				case OP_GET: SQ_LABEL(OP_GET) {
					if(sq_type(STK(INS._arg1)) == OT_ARRAY && sq_type(STK(INS._arg2)) == OT_INTEGER) {
						const SQObjectPtrVec &vals = _array(STK(INS._arg1))->_values;
						const SQUnsignedInteger i = SQUnsignedInteger(_integer(STK(INS._arg2)));
						if(i < vals.size()) {
							TARGET = _realval(vals._vals[i]);
							SQ_NEXT();
						}
					}
					if(const SQObject *v = quick_get(STK(INS._arg1), STK(INS._arg2))) {
						TARGET.Set(*v);
						SQ_NEXT();
					}
					GUARD(Get(STK(INS._arg1), STK(INS._arg2), tmp, 0, INS._arg1));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_EQ: SQ_LABEL(OP_EQ)
				case OP_NE: SQ_LABEL(OP_NE) {
					bool res;
					IsEqual(STK(INS._arg2), INS._arg3 ? _current_frame->_literals[INS._arg1] : STK(INS._arg1), res);
					TARGET.SetBool(INS.op == OP_EQ ? res : !res);
					SQ_NEXT();
				}
				// Each operator has its own handler: integers in place, then
				// floats, everything else through ARITH_OP.
#define SQ_ARITH(opc, ch, intexpr, fltexpr) \
				case opc: SQ_LABEL(opc) { \
					const SQObjectPtr &l = STK(INS._arg2); \
					const SQObjectPtr &r = STK(INS._arg1); \
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) { \
						const SQInteger a = _integer(l), b = _integer(r); \
						TARGET.SetInteger(intexpr); \
						SQ_NEXT(); \
					} \
					if(sq_isnumeric(l) && sq_isnumeric(r)) { \
						const SQFloat a = tofloat(l), b = tofloat(r); \
						TARGET.SetFloat(fltexpr); \
						SQ_NEXT(); \
					} \
					GUARD(ch == '+' ? ArithAdd(tmp, TARGET, l, r) : ARITH_OP(ch, tmp, l, r)); \
					TARGET = tmp; \
					tmp.Null(); \
					SQ_NEXT(); \
				}
				SQ_ARITH(OP_ADD, '+', wrap_add(a, b), a + b)
				SQ_ARITH(OP_SUB, '-', wrap_sub(a, b), a - b)
				SQ_ARITH(OP_MUL, '*', wrap_mul(a, b), a * b)
#undef SQ_ARITH
				case OP_DIV: SQ_LABEL(OP_DIV) {
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg1);
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) {
						const SQInteger a = _integer(l), b = _integer(r);
						// Division by zero and the one overflowing quotient
						// raise their errors in ARITH_OP.
						if(b != 0 && b != -1) {
							TARGET.SetInteger(a / b);
							SQ_NEXT();
						}
					}
					else if(sq_isnumeric(l) && sq_isnumeric(r)) {
						TARGET.SetFloat(tofloat(l) / tofloat(r));
						SQ_NEXT();
					}
					GUARD(ARITH_OP('/', tmp, l, r));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_MOD: SQ_LABEL(OP_MOD) {
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg1);
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) {
						const SQInteger a = _integer(l), b = _integer(r);
						// Zero raises in ARITH_OP; -1 always gives 0 there.
						if(b > 0 || b < -1) {
							TARGET.SetInteger(a % b);
							SQ_NEXT();
						}
					}
					GUARD(ARITH_OP('%', tmp, l, r));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_BITWISE: SQ_LABEL(OP_BITWISE)
					if(!BW_OP(INS._arg3, tmp, STK(INS._arg2), STK(INS._arg1))) {
						THROW();
					}
					TARGET = tmp;
					SQ_NEXT();
				case OP_RETURN: SQ_LABEL(OP_RETURN) {
					CallInfo *ci = _current_frame;
					if(ci->NothingToUnwind() && !_debug_hook_on) {
						// Back to a script caller with nothing to unwind: what
						// Return does, without the hooks it has no need of.
						SQObjectPtr *callerstk = stk - ci->_prev_stack_base;
						if(ci->_target != -1) {
							SQObjectPtr &dest = callerstk[ci->_target];
							if(INS._arg0 != NO_TARGET) {
								dest.Set(STK(INS._arg1));
							}
							else {
								dest.Null();
							}
						}
						if(_open_outers) {
							LeaveFrame();
							LOAD_FRAME();
							SQ_NEXT();
						}
						LeavePlainFrame(true);
						ip = _current_frame->_ip;
						stk = callerstk;
						SQ_NEXT();
					}
					if(ci->_trap_count > 0) {
						// Traps of a frame never outlive it.
						SQInteger n = ci->_trap_count;
						_traps.resize(_traps.size() - SQUnsignedInteger(n));
						traps -= n;
						ci->_trap_count = 0;
					}
					if(ci->_generator) {
						ci->_generator->Kill();
					}
					bool root;
					BUDGET_OUT();
					SAVE_IP();
					root = Return(INS._arg0, INS._arg1, _temp_reg);
					BUDGET_IN();
					if(root) {
						outres = _temp_reg;
						BUDGET_OUT();
						return true;
					}
					LOAD_FRAME();
					SQ_NEXT();
				}
				case OP_LOAD_NULLS: SQ_LABEL(OP_LOAD_NULLS)
					for(SQInt32 n = 0; n < INS._arg1; n++) {
						STK(INS._arg0 + n).Null();
					}
					SQ_NEXT();
				case OP_LOAD_ROOT: SQ_LABEL(OP_LOAD_ROOT) {
					SQWeakRef *w = _closure(_current_frame->_closure)->_root;
					if(w && sq_type(w->_obj) != OT_NULL) {
						TARGET = w->_obj;
					}
					else {
						TARGET = _root_table;
					}
					SQ_NEXT();
				}
				case OP_LOAD_BOOL: SQ_LABEL(OP_LOAD_BOOL)
					TARGET.SetBool(INS._arg1 != 0);
					SQ_NEXT();
				case OP_MOVE_PAIR: SQ_LABEL(OP_MOVE_PAIR)
					TARGET = STK(INS._arg1);
					STK(INS._arg2) = STK(INS._arg3);
					SQ_NEXT();
				case OP_JUMP: SQ_LABEL(OP_JUMP)
					ip += INS._arg1;
					SQ_NEXT();
				case OP_JUMP_CMP: SQ_LABEL(OP_JUMP_CMP) {
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg0);
					int res = -1;  // -1: not decided in place
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) {
						SQInteger a = _integer(l), b = _integer(r);
						switch(INS._arg3) {
							case CMP_GREATER: res = a > b; break;
							case CMP_GREATER_EQUAL: res = a >= b; break;
							case CMP_LESS: res = a < b; break;
							case CMP_LESS_EQUAL: res = a <= b; break;
							default: break;
						}
					}
					if(res < 0) {
						GUARD(CMP_OP(INS._arg3, l, r, tmp));
						res = !IsFalse(tmp);
						tmp.Null();
					}
					if(!res) {
						ip += INS._arg1;
					}
					SQ_NEXT();
				}
				case OP_JUMP_IF_FALSE: SQ_LABEL(OP_JUMP_IF_FALSE)
					if(IsFalse(STK(INS._arg0))) {
						ip += INS._arg1;
					}
					SQ_NEXT();
				case OP_SET_OUTER: SQ_LABEL(OP_SET_OUTER) {
					const SQObjectPtr &ov = _closure(_current_frame->_closure)->InlineOuters()[INS._arg1];
					if(sq_type(ov) == OT_OUTER) {
						*(_outer(ov)->_valptr) = STK(INS._arg2);
					}
					if(INS._arg0 != NO_TARGET) {
						TARGET = STK(INS._arg2);
					}
					SQ_NEXT();
				}
				case OP_GET_OUTER: SQ_LABEL(OP_GET_OUTER) {
					const SQObjectPtr &ov = _closure(_current_frame->_closure)->InlineOuters()[INS._arg1];
					if(sq_type(ov) == OT_OUTER) {
						TARGET = *(_outer(ov)->_valptr);
					}
					else {
						TARGET.Null();
					}
					SQ_NEXT();
				}
				case OP_NEW_OBJECT: SQ_LABEL(OP_NEW_OBJECT)
					switch(INS._arg3) {
						case NEW_TABLE:
							TARGET = SQTable::Create(_ss(this), INS._arg1 > 0 ? INS._arg1 : 0);
							SQ_NEXT();
						case NEW_ARRAY: {
							SQArray *a = SQArray::Create(_ss(this), 0);
							TARGET = a;
							a->Reserve(INS._arg1 > 0 ? INS._arg1 : 4);
							SQ_NEXT();
						}
						case NEW_CLASS:
							GUARD(CLASS_OP(tmp, INS._arg1, INS._arg2));
							TARGET = tmp;
							tmp.Null();
							SQ_NEXT();
						default:
							Raise_Error("internal vm error, unknown object kind");
							THROW();
					}
					SQ_NEXT();
				case OP_APPEND_ARRAY: SQ_LABEL(OP_APPEND_ARRAY) {
					SQObjectPtr val;
					switch(INS._arg2) {
						case APPEND_STACK: val = STK(INS._arg1); break;
						case APPEND_LITERAL: val = _current_frame->_literals[INS._arg1]; break;
						case APPEND_INT: val = SQInteger(INS._arg1); break;
						case APPEND_FLOAT: val = std::bit_cast<SQFloat>(INS._arg1); break;
						case APPEND_BOOL: val = INS._arg1 != 0; break;
						default: break;
					}
					if(sq_type(TARGET) != OT_ARRAY) {
						Raise_Error("internal vm error, appending to a %s", GetTypeName(TARGET));
						THROW();
					}
					_array(TARGET)->Append(val);
					continue;
				}
				case OP_COMPOUND_ARITH: SQ_LABEL(OP_COMPOUND_ARITH) {
					SQInteger selfidx = (INS._arg1 >> 16) & 0xFFFF;
					SQInteger validx = INS._arg1 & 0xFFFF;
					if(sq_type(STK(validx)) == OT_INTEGER && (INS._arg3 == '+' || INS._arg3 == '-' || INS._arg3 == '*')) {
						SQObjectPtr *slot = quick_set_slot(STK(selfidx), STK(INS._arg2));
						if(slot && sq_type(*slot) == OT_INTEGER) {
							SQInteger a = _integer(*slot), b = _integer(STK(validx));
							SQInteger res = INS._arg3 == '+' ? wrap_add(a, b) : INS._arg3 == '-' ? wrap_sub(a, b) : wrap_mul(a, b);
							_integer(*slot) = res;
							TARGET.SetInteger(res);
							SQ_NEXT();
						}
					}
					GUARD(compound_arith_slow(this, stk, INS, tmp));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_INC: SQ_LABEL(OP_INC)
				case OP_POST_INC: SQ_LABEL(OP_POST_INC) {
					if(SQObjectPtr *slot = quick_set_slot(STK(INS._arg1), STK(INS._arg2));
					   slot && sq_type(*slot) == OT_INTEGER) {
						SQInteger old = _integer(*slot);
						_integer(*slot) = wrap_add(old, sint8(INS._arg3));
						TARGET.SetInteger(INS.op == OP_POST_INC ? old : _integer(*slot));
						SQ_NEXT();
					}
					GUARD(inc_slow(this, stk, INS, tmp));
					TARGET = tmp;
					tmp.Null();
					continue;
				}
				case OP_INC_LOCAL: SQ_LABEL(OP_INC_LOCAL) {
					SQObjectPtr &o = STK(INS._arg1);
					SQInteger step = sint8(INS._arg3);
					if(sq_type(o) == OT_INTEGER) {
						_integer(o) = wrap_add(_integer(o), step);
					}
					else if(sq_type(o) == OT_FLOAT) {
						_float(o) += SQFloat(step);
					}
					else {
						GUARD(ARITH_OP('+', tmp, o, SQObjectPtr(step)));
						STK(INS._arg1) = tmp;
						tmp.Null();
					}
					SQ_NEXT();
				}
				case OP_POST_INC_LOCAL: SQ_LABEL(OP_POST_INC_LOCAL) {
					SQObjectPtr &o = STK(INS._arg1);
					SQInteger step = sint8(INS._arg3);
					if(sq_type(o) == OT_INTEGER) {
						SQInteger old = _integer(o);
						TARGET.SetInteger(old);
						// An integer still, even when the target is the same slot.
						_integer(STK(INS._arg1)) = wrap_add(old, step);
					}
					else {
						GUARD(PLOCAL_INC('+', INS._arg0, INS._arg1, SQObjectPtr(step)));
					}
					SQ_NEXT();
				}
				case OP_CMP: SQ_LABEL(OP_CMP) {
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg1);
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) {
						SQInteger a = _integer(l), b = _integer(r);
						switch(INS._arg3) {
							case CMP_GREATER: TARGET.SetBool(a > b); SQ_NEXT();
							case CMP_GREATER_EQUAL: TARGET.SetBool(a >= b); SQ_NEXT();
							case CMP_LESS: TARGET.SetBool(a < b); SQ_NEXT();
							case CMP_LESS_EQUAL: TARGET.SetBool(a <= b); SQ_NEXT();
							default: break;
						}
					}
					GUARD(CMP_OP(INS._arg3, l, r, tmp));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_EXISTS: SQ_LABEL(OP_EXISTS) {
					bool found = Get(STK(INS._arg1), STK(INS._arg2), tmp, GET_RAW | GET_NO_ERROR, NO_ROOT_FALLBACK);
					tmp.Null();
					TARGET = found;
					SQ_NEXT();
				}
				case OP_INSTANCEOF: SQ_LABEL(OP_INSTANCEOF) {
					const SQObjectPtr &cls = STK(INS._arg1);
					if(sq_type(cls) != OT_CLASS) {
						Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(cls),
						            GetTypeName(STK(INS._arg2)));
						THROW();
					}
					const SQObjectPtr &o = STK(INS._arg2);
					TARGET = sq_type(o) == OT_INSTANCE && _instance(o)->InstanceOf(_class(cls));
					SQ_NEXT();
				}
				case OP_AND: SQ_LABEL(OP_AND)
					if(IsFalse(STK(INS._arg2))) {
						TARGET = STK(INS._arg2);
						ip += INS._arg1;
					}
					SQ_NEXT();
				case OP_OR: SQ_LABEL(OP_OR)
					if(!IsFalse(STK(INS._arg2))) {
						TARGET = STK(INS._arg2);
						ip += INS._arg1;
					}
					SQ_NEXT();
				case OP_NEG: SQ_LABEL(OP_NEG)
					GUARD(NEG_OP(tmp, STK(INS._arg1)));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				case OP_NOT: SQ_LABEL(OP_NOT)
					TARGET.SetBool(IsFalse(STK(INS._arg1)));
					SQ_NEXT();
				case OP_BIT_NOT: SQ_LABEL(OP_BIT_NOT) {
					const SQObjectPtr &o = STK(INS._arg1);
					if(sq_type(o) != OT_INTEGER) {
						Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(o));
						THROW();
					}
					TARGET.SetInteger(~_integer(o));
					SQ_NEXT();
				}
				case OP_CLOSURE: SQ_LABEL(OP_CLOSURE) {
					SQFunctionProto *fp = _closure(_current_frame->_closure)->_function;
					if(!CLOSURE_OP(tmp, _funcproto(fp->_functions[INS._arg1]))) {
						THROW();
					}
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_YIELD: SQ_LABEL(OP_YIELD) {
					CallInfo *ci = _current_frame;
					SQGenerator *gen = ci->_generator;
					if(!gen) {
						Raise_Error("internal vm error, yield outside a generator");
						THROW();
					}
					bool hasval = INS._arg1 != NO_TARGET;
					if(hasval) {
						_temp_reg = STK(INS._arg1);
					}
					SAVE_IP();  // the generator keeps the frame as it is
					if(!gen->Yield(this, INS._arg2)) {
						THROW();
					}
					traps -= ci->_trap_count;
					if(hasval) {
						SQObjectPtr t(STK(INS._arg1));
						STK(INS._arg1) = _temp_reg;
						_temp_reg = t;
					}
					bool root;
					BUDGET_OUT();
					SAVE_IP();
					root = Return(INS._arg0, INS._arg1, _temp_reg);
					BUDGET_IN();
					if(root) {
						outres = _temp_reg;
						BUDGET_OUT();
						return true;
					}
					LOAD_FRAME();
					SQ_NEXT();
				}
				case OP_RESUME: SQ_LABEL(OP_RESUME) {
					SQObjectPtr g(STK(INS._arg1));
					if(sq_type(g) != OT_GENERATOR) {
						Raise_Error("trying to resume a '%s',only genenerator can be resumed", GetTypeName(g));
						THROW();
					}
					GUARD(_generator(g)->Resume(this, INS._arg0));
					traps += _current_frame->_trap_count;
					continue;
				}
				case OP_FOREACH: SQ_LABEL(OP_FOREACH) {
					if(sq_type(STK(INS._arg0)) == OT_ARRAY) {
						// An array's step in place, as FOREACH_OP takes it: key,
						// value, then the position (anything but an integer
						// there starts over).
						const SQObjectPtr &it = STK(INS._arg2 + 2);
						const SQUnsignedInteger idx = sq_type(it) == OT_INTEGER ? SQUnsignedInteger(_integer(it)) : 0;
						const SQObjectPtrVec &vals = _array(STK(INS._arg0))->_values;
						if(idx >= vals.size()) {
							ip += INS._arg1;
							SQ_NEXT();
						}
						STK(INS._arg2).SetInteger(SQInteger(idx));
						STK(INS._arg2 + 1) = _realval(vals._vals[idx]);
						STK(INS._arg2 + 2).SetInteger(SQInteger(idx + 1));
						ip += 1;
						SQ_NEXT();
					}
					// By index: a "_nexti" or a resumed generator may move
					// the frame storage.
					SQInteger frame = _frame_count;
					SQInteger jump = 0;
					GUARD(FOREACH_OP(INS._arg0, INS._arg2, INS._arg1, jump));
					if(_frame_count > frame) {
						// A generator was resumed: the loop goes on inside
						// it, with its traps.
						traps += _current_frame->_trap_count;
					}
					_frames[frame - 1]._ip += jump;
					ip = _current_frame->_ip;
					SQ_NEXT();
				}
				case OP_POST_FOREACH: SQ_LABEL(OP_POST_FOREACH) {
					const SQObjectPtr &g = STK(INS._arg0);
					if(sq_type(g) == OT_GENERATOR && _generator(g)->_state == eDead) {
						ip += INS._arg1 - 1;
					}
					SQ_NEXT();
				}
				case OP_CLONE: SQ_LABEL(OP_CLONE)
					GUARD(Clone(STK(INS._arg1), tmp));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				case OP_TYPEOF: SQ_LABEL(OP_TYPEOF)
					GUARD(TypeOf(STK(INS._arg1), tmp));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				case OP_PUSH_TRAP: SQ_LABEL(OP_PUSH_TRAP) {
					_traps.push_back(SQExceptionTrap(_stack_base, _top, ip + INS._arg1, INS._arg0));
					traps++;
					_current_frame->_trap_count++;
					SQ_NEXT();
				}
				case OP_POP_TRAP: SQ_LABEL(OP_POP_TRAP) {
					// Only the frame's own traps can go.
					SQInteger n = INS._arg0 < _current_frame->_trap_count ? INS._arg0 : _current_frame->_trap_count;
					for(SQInteger i = 0; i < n; i++) {
						_traps.pop_back();
					}
					traps -= n;
					_current_frame->_trap_count -= SQInt32(n);
					SQ_NEXT();
				}
				case OP_THROW: SQ_LABEL(OP_THROW)
					_last_error = STK(INS._arg0);
					THROW();
				case OP_NEW_SLOT_ATTRS: SQ_LABEL(OP_NEW_SLOT_ATTRS)
					GUARD(new_slot_attrs_slow(this, stk, INS));
					continue;
				case OP_GET_BASE: SQ_LABEL(OP_GET_BASE) {
					SQClass *base = _closure(_current_frame->_closure)->_base;
					if(base) {
						TARGET = base;
					}
					else {
						TARGET.Null();
					}
					SQ_NEXT();
				}
				case OP_CLOSE_OUTERS: SQ_LABEL(OP_CLOSE_OUTERS)
					if(_open_outers) {
						CloseOuters(_stack_base + INS._arg1);
					}
					SQ_NEXT();
#if defined(__GNUC__)
					// The fused operations run their parts in a row. Before each
					// further part comes the budget check of a dispatch; when it
					// fails the loop's top takes the part as a plain instruction,
					// to suspend before it, raise or run it on the grace.
#define SQ_NEXT_PART() \
	if(--ops_rem < 0) [[unlikely]] { \
		ops_rem++; \
		continue; \
	} \
	ip++
					// Each loop step starts with the POST_INC_LOCAL: the old
					// value to the target, the local counted on (`now`); a
					// local that is no integer takes the plain instruction.
#define SQ_LOOP_STEP_INC() \
	SQObjectPtr &o = STK(INS._arg1); \
	if(sq_type(o) != OT_INTEGER) { \
		goto label_OP_POST_INC_LOCAL; \
	} \
	const SQInteger old = _integer(o); \
	const SQInteger now = wrap_add(old, sint8(INS._arg3)); \
	TARGET.SetInteger(old); \
	_integer(STK(INS._arg1)) = now
				case OP_FUSED_INC_LOOP: SQ_LABEL(OP_FUSED_INC_LOOP) {
					SQ_LOOP_STEP_INC();
					SQ_NEXT_PART();
					ip += INS._arg1;  // the JUMP
					SQ_NEXT_PART();
					goto label_OP_JUMP_CMP;
				}
				case OP_FUSED_INC_LOOP_LT: SQ_LABEL(OP_FUSED_INC_LOOP_LT) {
					SQ_LOOP_STEP_INC();
					// The two further parts and the next dispatch at once.
					if((ops_rem -= 3) < 0) [[unlikely]] {
						// Not all of them: one at a time.
						ops_rem += 3;
						SQ_NEXT_PART();
						ip += INS._arg1;  // the JUMP
						SQ_NEXT_PART();
						goto label_OP_JUMP_CMP;
					}
					ip += SQInteger(ip->_arg1) + 2;  // the JUMP, then past the JUMP_CMP it leads to
					{
						// The JUMP_CMP, known to be a "<".
						const SQObjectPtr &l = STK(INS._arg2);
						const SQObjectPtr &r = STK(INS._arg0);
						if(sq_type(l) != OT_INTEGER || sq_type(r) != OT_INTEGER) {
							ops_rem++;  // the plain compare's dispatch takes its own
							goto label_OP_JUMP_CMP;
						}
						if(!(_integer(l) < _integer(r))) {
							ip += INS._arg1;
						}
					}
					// The budget of the next dispatch was taken above.
					ip++;
					goto *dispatch[INS.op];
				}
				case OP_FUSED_INC_LOOP_K: SQ_LABEL(OP_FUSED_INC_LOOP_K) {
					SQ_LOOP_STEP_INC();
					SQ_NEXT_PART();
					ip += INS._arg1;  // the JUMP
					SQ_NEXT_PART();
					TARGET.SetInteger(INS._arg1);  // the LOAD_INT
					SQ_NEXT_PART();
					goto label_OP_JUMP_CMP;
				}
				case OP_FUSED_INC_LOOP_K_LT: SQ_LABEL(OP_FUSED_INC_LOOP_K_LT) {
					SQ_LOOP_STEP_INC();
					// The three further parts and the next dispatch at once.
					if((ops_rem -= 4) < 0) [[unlikely]] {
						// Not all of them: one at a time.
						ops_rem += 4;
						SQ_NEXT_PART();
						ip += INS._arg1;  // the JUMP
						SQ_NEXT_PART();
						TARGET.SetInteger(INS._arg1);  // the LOAD_INT
						SQ_NEXT_PART();
						goto label_OP_JUMP_CMP;
					}
					ip += SQInteger(ip->_arg1) + 3;  // the JUMP, then past the LOAD_INT and the JUMP_CMP
					{
						// The LOAD_INT of the limit, then the JUMP_CMP: a "<" of
						// the local just counted, an integer, against that limit
						// (Fuse made sure of the slots).
						const SQInteger limit = ip[-2]._arg1;
						STK(ip[-2]._arg0).SetInteger(limit);
						if(!(now < limit)) {
							ip += INS._arg1;
						}
					}
					// The budget of the next dispatch was taken above.
					ip++;
					goto *dispatch[INS.op];
				}
#undef SQ_LOOP_STEP_INC
				case OP_FUSED_LOAD_INT_JUMP_CMP: SQ_LABEL(OP_FUSED_LOAD_INT_JUMP_CMP) {
					TARGET.SetInteger(INS._arg1);
					SQ_NEXT_PART();
					// A "<" of two integers here, the commonest compare with
					// a literal, without the plain compare's choice of kind.
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg0);
					if(INS._arg3 != CMP_LESS || sq_type(l) != OT_INTEGER || sq_type(r) != OT_INTEGER) {
						goto label_OP_JUMP_CMP;
					}
					if(!(_integer(l) < _integer(r))) {
						ip += INS._arg1;
					}
					SQ_NEXT();
				}
#define SQ_FUSED_LOAD_INT(fused, plain) \
				case fused: SQ_LABEL(fused) \
					TARGET.SetInteger(INS._arg1); \
					SQ_NEXT_PART(); \
					goto label_##plain;
				SQ_FUSED_LOAD_INT(OP_FUSED_LOAD_INT_ADD, OP_ADD)
				SQ_FUSED_LOAD_INT(OP_FUSED_LOAD_INT_SUB, OP_SUB)
				SQ_FUSED_LOAD_INT(OP_FUSED_LOAD_INT_MUL, OP_MUL)
				SQ_FUSED_LOAD_INT(OP_FUSED_LOAD_INT_MOD, OP_MOD)
#undef SQ_FUSED_LOAD_INT
				case OP_FUSED_LOAD_INT_MOD_ADD: SQ_LABEL(OP_FUSED_LOAD_INT_MOD_ADD) {
					TARGET.SetInteger(INS._arg1);
					SQ_NEXT_PART();
					{
						// The MOD, as its plain operation does it for two
						// integers; anything else takes the plain one.
						const SQObjectPtr &l = STK(INS._arg2);
						const SQObjectPtr &r = STK(INS._arg1);
						if(sq_type(l) != OT_INTEGER || sq_type(r) != OT_INTEGER) {
							goto label_OP_MOD;
						}
						const SQInteger a = _integer(l), b = _integer(r);
						if(b == 0 || b == -1) {
							goto label_OP_MOD;
						}
						TARGET.SetInteger(a % b);
					}
					SQ_NEXT_PART();
					// The ADD, without a dispatch of its own.
					goto label_OP_ADD;
				}
				case OP_FUSED_LOAD_INT_SUB_CALL: SQ_LABEL(OP_FUSED_LOAD_INT_SUB_CALL) {
					TARGET.SetInteger(INS._arg1);
					if(ops_rem >= 2) [[likely]] {
						// Budget for the SUB and the CALL: both taken at once.
						if(fused_integer_sub(stk, *ip)) [[likely]] {
							ops_rem -= 2;
							ip += 2;
							goto label_OP_CALL;
						}
					}
					SQ_NEXT_PART();
					// The SUB: anything but two integers takes the plain
					// one, whose own dispatch then runs the CALL.
					if(!fused_integer_sub(stk, INS)) {
						goto label_OP_SUB;
					}
					SQ_NEXT_PART();
					// The CALL, without a dispatch of its own.
					goto label_OP_CALL;
				}
				case OP_FUSED_OUTER_ARITH: SQ_LABEL(OP_FUSED_OUTER_ARITH) {
					const SQObjectPtr &ov = _closure(_current_frame->_closure)->InlineOuters()[INS._arg1];
					if(sq_type(ov) != OT_OUTER || sq_type(*_outer(ov)->_valptr) != OT_INTEGER) {
						goto label_OP_GET_OUTER;
					}
					SQObjectPtr *const valptr = _outer(ov)->_valptr;
					const SQInteger a = _integer(*valptr);
					{
						SQInteger res;
						// The ADD or SUB, its left side the value just read, its
						// right side another slot.
						const SQObjectPtr &r = STK(ip->_arg1);
						if(ops_rem >= 2 && sq_type(r) == OT_INTEGER) [[likely]] {
							// Budget for both further parts: the sum goes into
							// the slot the read would have filled, once.
							res = ip->op == OP_ADD ? wrap_add(a, _integer(r)) : wrap_sub(a, _integer(r));
							TARGET.SetInteger(res);
							ops_rem -= 2;
							ip += 2;
						}
						else {
							TARGET.SetInteger(a);
							SQ_NEXT_PART();
							if(sq_type(STK(INS._arg1)) != OT_INTEGER) {
								if(INS.op == OP_ADD) {
									goto label_OP_ADD;
								}
								goto label_OP_SUB;
							}
							const SQInteger b = _integer(STK(INS._arg1));
							res = INS.op == OP_ADD ? wrap_add(a, b) : wrap_sub(a, b);
							TARGET.SetInteger(res);
							SQ_NEXT_PART();
						}
						// The SET_OUTER of the result, to the same outer.
						_integer(*valptr) = res;
						if(INS._arg0 != NO_TARGET) {
							TARGET.SetInteger(res);
						}
						if(ip->op == OP_FUSED_OUTER_RETURN && ip->_arg1 == INS._arg1) {
							// `c += d; return c`: the return reads the value just
							// stored, so it follows without a dispatch or a second
							// walk to the outer, counted as the instructions it is.
							SQ_NEXT_PART();
							TARGET.SetInteger(res);
							SQ_NEXT_PART();
							goto label_OP_RETURN;
						}
					}
					SQ_NEXT();
				}
				case OP_FUSED_OUTER_RETURN: SQ_LABEL(OP_FUSED_OUTER_RETURN) {
					const SQObjectPtr &ov = _closure(_current_frame->_closure)->InlineOuters()[INS._arg1];
					if(sq_type(ov) == OT_OUTER) {
						TARGET.Set(*(_outer(ov)->_valptr));
					}
					else {
						TARGET.Null();
					}
					SQ_NEXT_PART();
					// The RETURN, without a dispatch of its own.
					goto label_OP_RETURN;
				}
				case OP_FUSED_ADD_RETURN: SQ_LABEL(OP_FUSED_ADD_RETURN) {
					const SQObjectPtr &l = STK(INS._arg2);
					const SQObjectPtr &r = STK(INS._arg1);
					if(sq_type(l) == OT_INTEGER && sq_type(r) == OT_INTEGER) {
						TARGET.SetInteger(wrap_add(_integer(l), _integer(r)));
						SQ_NEXT_PART();
						goto label_OP_RETURN;
					}
					// The plain ADD, here rather than through its label,
					// which the loops' additions would pay for.
					if(sq_isnumeric(l) && sq_isnumeric(r)) {
						TARGET.SetFloat(tofloat(l) + tofloat(r));
						SQ_NEXT();
					}
					GUARD(ARITH_OP('+', tmp, l, r));
					TARGET = tmp;
					tmp.Null();
					SQ_NEXT();
				}
				case OP_FUSED_MOVE_LOAD_INT_CALL: SQ_LABEL(OP_FUSED_MOVE_LOAD_INT_CALL)
					TARGET.Set(STK(INS._arg1));
					if(ops_rem >= 2) [[likely]] {
						// Budget for the LOAD_INT and the CALL: both taken at once.
						STK(ip->_arg0).SetInteger(ip->_arg1);
						ops_rem -= 2;
						ip += 2;
						goto label_OP_CALL;
					}
					SQ_NEXT_PART();
					TARGET.SetInteger(INS._arg1);  // the LOAD_INT
					SQ_NEXT_PART();
					// The CALL, without a dispatch of its own.
					goto label_OP_CALL;
				case OP_FUSED_MOVE_JUMP_RETURN: SQ_LABEL(OP_FUSED_MOVE_JUMP_RETURN)
					TARGET.Set(STK(INS._arg1));
					if(ops_rem >= 2) [[likely]] {
						// Budget for the JUMP and the RETURN: both taken at once.
						ops_rem -= 2;
						ip += ip->_arg1 + 2;
						goto label_OP_RETURN;
					}
					SQ_NEXT_PART();
					ip += INS._arg1;  // the JUMP
					SQ_NEXT_PART();
					goto label_OP_RETURN;
				case OP_FUSED_JUMP_RETURN: SQ_LABEL(OP_FUSED_JUMP_RETURN)
					ip += INS._arg1;
					SQ_NEXT_PART();
					goto label_OP_RETURN;
				case OP_FUSED_LOAD_PAIR_GET: SQ_LABEL(OP_FUSED_LOAD_PAIR_GET) {
					TARGET.Set(_current_frame->_literals[INS._arg1]);  // the key of the write that follows
					const SQObjectPtr &key = _current_frame->_literals[INS._arg3];
					// The plain pair releases the slot's old value before the
					// look-up, which a weak reference found there can see: a
					// counted old value takes the plain way.
					SQObjectPtr &dst = STK(INS._arg2);  // the GET's key and target
					if(ops_rem < 1 || ISREFCOUNTED(sq_type(dst))) {
						dst.Set(key);
						SQ_NEXT();
					}
					ops_rem--;
					ip++;
					// The GET, its key the pair's second literal, a string
					// with its hash made.
					const SQObjectPtr &self = STK(INS._arg1);
					if(sq_type(self) == OT_TABLE) {
						if(table_hashed_read(dst, self, key)) {
							SQ_NEXT();
						}
					}
					else if(const SQObject *v = quick_get(self, key)) {
						dst.Set(*v);
						SQ_NEXT();
					}
					dst.Set(key);
					goto label_OP_GET;
				}
				case OP_FUSED_GET_K_STRING: SQ_LABEL(OP_FUSED_GET_K_STRING) {
					const SQObjectPtr &self = STK(INS._arg2);
					if(sq_type(self) == OT_TABLE) {
						if(table_hashed_read(TARGET, self, _current_frame->_literals[INS._arg1])) {
							SQ_NEXT();
						}
					}
					goto label_OP_GET_K;
				}
				case OP_FUSED_PREP_CALL_K_STRING: SQ_LABEL(OP_FUSED_PREP_CALL_K_STRING) {
					const SQObjectPtr &self = STK(INS._arg2);
					if(sq_type(self) == OT_TABLE) {
						if(const SQObject *v = table_hashed_get(self, _current_frame->_literals[INS._arg1])) {
							// Uncounted: the object in the self slot keeps it.
							const SQObject found = *v;
							STK(INS._arg3).Set(self);
							TARGET.Set(found);
							SQ_NEXT();
						}
					}
					goto label_OP_PREP_CALL_K;
				}
				case OP_FUSED_PREP_CALL_K_SUB_CALL: SQ_LABEL(OP_FUSED_PREP_CALL_K_SUB_CALL) {
					const SQObjectPtr &self = STK(INS._arg2);
					if(sq_type(self) == OT_TABLE) {
						if(const SQObject *v = table_hashed_get(self, _current_frame->_literals[INS._arg1])) {
							// Uncounted: the object in the self slot keeps it.
							const SQObject found = *v;
							STK(INS._arg3).Set(self);
							TARGET.Set(found);
							if(ops_rem >= 3) [[likely]] {
								// Budget for the LOAD_INT, the SUB and the CALL:
								// taken at once.
								const SQInstruction &li = ip[0];
								STK(li._arg0).SetInteger(li._arg1);
								if(fused_integer_sub(stk, ip[1])) [[likely]] {
									ops_rem -= 3;
									ip += 3;
									// The CALL: its function is the one just found,
									// still in its slot (Fuse made sure).
									if(found._type == OT_CLOSURE) {
										SQ_CALL_IN_PLACE(_closure(found), INS._arg2, INS._arg3);
									}
									goto label_OP_CALL;
								}
								// Other operands: the plain SUB, whose own dispatch
								// then runs the CALL.
								ops_rem -= 2;
								ip += 2;
								goto label_OP_SUB;
							}
							SQ_NEXT_PART();
							// The argument and the call, without a dispatch.
							goto label_OP_FUSED_LOAD_INT_SUB_CALL;
						}
					}
					goto label_OP_PREP_CALL_K;
				}
#undef SQ_NEXT_PART
#endif
				default: SQ_LABEL(OP_DEFAULT)
					// Operation codes beyond the table do nothing.
					SQ_NEXT();
			}
		}

	exception_trap: {
		BUDGET_OUT();
		SQObjectPtr currerror = _last_error;
		SQInteger last_top = _top;
		if(_ss(this)->_notifyallexceptions || (!traps && raiseerror)) {
			CallErrorHandler(currerror);
		}
		bool caught = false;
		while(_current_frame) {
			CallInfo *ci = _current_frame;
			if(ci->_trap_count > 0) {
				SQExceptionTrap et_ = _traps.top();
				_traps.pop_back();
				traps--;
				ci->_trap_count--;
				ci->_ip = et_._ip;
				_top = et_._top;
				_stack_base = et_._stack_base;
				_stack[SQUnsignedInteger(_stack_base + et_._error_target)] = currerror;
				SQInteger last = last_top < SQInteger(_stack.size()) ? last_top : SQInteger(_stack.size()) - 1;
				for(SQInteger i = last; i >= _top; i--) {
					_stack[SQUnsignedInteger(i)].Null();
				}
				caught = true;
				break;
			}
			if(_debug_hook_on) {
				SQInteger n = ci->_tail_calls;
				for(SQInteger i = 0; i < n; i++) {
					CallDebugHook('r');
				}
				ci = _current_frame;
			}
			if(ci->_generator) {
				ci->_generator->Kill();
			}
			bool mustbreak = ci->_root != 0;
			LeaveFrame();
			if(mustbreak) {
				break;
			}
		}
		if(caught) {
			BUDGET_IN();
			continue;
		}
		_last_error = currerror;
		return false;
	}
	}
#undef BUDGET_OUT
#undef BUDGET_IN
#undef SAVE_IP
#undef LOAD_STACK
#undef LOAD_FRAME
#undef THROW
#undef GUARD
#undef SQ_CALL_IN_PLACE
#undef SQ_CALL_IN_PLACE_AT
#undef STK
#undef INS
#undef TARGET
#undef SQ_LABEL
#undef SQ_NEXT
}

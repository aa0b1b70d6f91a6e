// The embedding interface: the flat sq_* functions through which the host
// and native functions drive a VM and exchange values over its stack.
//
// Every index the host passes is checked against the current frame, and
// every count of values a function consumes against what the frame holds: a
// host mistake becomes an error result, never a read or write outside the
// stack.

#include "sqapi.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqcompiler.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "squserdata.h"
#include "sqvm.h"

#include <cstdarg>
#include <cstring>
#include <unordered_map>

namespace {

// Type bits accepted by one mask letter; 0 for a character that is none.
SQInteger typemask_bits(SQChar c)
{
	switch(c) {
		case 'o': return _RT_NULL;
		case 'i': return _RT_INTEGER;
		case 'f': return _RT_FLOAT;
		case 'n': return _RT_FLOAT | _RT_INTEGER;
		case 'b': return _RT_BOOL;
		case 's': return _RT_STRING;
		case 't': return _RT_TABLE;
		case 'a': return _RT_ARRAY;
		case 'u': return _RT_USERDATA;
		case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
		case 'g': return _RT_GENERATOR;
		case 'p': return _RT_USERPOINTER;
		case 'v': return _RT_THREAD;
		case 'y': return _RT_CLASS;
		case 'x': return _RT_INSTANCE;
		case 'r': return _RT_WEAKREF;
		default: return 0;
	}
}

} // namespace

// Turns a mask into one entry of type bits per parameter. Letters joined by '|' share an entry,
// spaces are skipped and '.' gives -1, all bits set, for any type: "x s|i ." yields instance,
// string or integer, and -1. After a failure res may already hold the entries that came before the
// bad character.
bool CompileTypemask(SQIntVec &res, const SQChar *typemask)
{
	SQInteger i = 0;
	SQInteger mask = 0;
	while(typemask[i] != 0) {
		SQChar c = typemask[i];
		if(c == ' ') {
			i++;
			continue;
		}
		if(c == '.') {
			mask = -1;
			res.push_back(mask);
			i++;
			mask = 0;
			continue;
		}
		SQInteger bits = typemask_bits(c);
		if(bits == 0) {
			return false;
		}
		mask |= bits;
		i++;
		if(typemask[i] == '|') {
			i++;
			if(typemask[i] == 0) {
				return false;
			}
			continue;
		}
		res.push_back(mask);
		mask = 0;
	}
	return true;
}

namespace {

// The frame starts at _stack_base; slots below that belong to callers and are out of reach of a
// frame index.
SQInteger frame_size(HSQUIRRELVM v)
{
	return v->_top - v->_stack_base;
}

// The absolute stack slot of a frame index, or -1 when the index designates
// no value of the current frame.
SQInteger abs_index(HSQUIRRELVM v, SQInteger idx)
{
	// Positive indices count up from the base beginning with 1, negative ones down from the top
	// beginning with -1. With the base at 10 and the top at 13, both 3 and -1 give slot 12, while
	// 0, 4 and -4 give -1.
	SQInteger n = frame_size(v);
	if(idx > 0 && idx <= n) {
		return v->_stack_base + idx - 1;
	}
	if(idx < 0 && -idx <= n) {
		return v->_top + idx;
	}
	return -1;
}

// Null for an index outside the frame. The pointer leads into the stack itself and goes stale when
// the stack grows, so a value has to be copied out before anything is pushed.
SQObjectPtr *slot(HSQUIRRELVM v, SQInteger idx)
{
	SQInteger a = abs_index(v, idx);
	return a < 0 ? nullptr : &v->_stack[SQUnsignedInteger(a)];
}

SQRESULT bad_index(HSQUIRRELVM v)
{
	v->Raise_Error("invalid stack index");
	return SQ_ERROR;
}

SQRESULT type_error(HSQUIRRELVM v, const SQObjectPtr &o, SQObjectType expected)
{
	// The text after 'got' is the value, not its type, cut to 50 characters. oval keeps that
	// string alive while the message is formatted.
	SQObjectPtr oval = v->PrintObjVal(o);
	v->Raise_Error("wrong argument type, expected '%s' got '%.50s'", IdType2Name(expected), _stringval(oval));
	return SQ_ERROR;
}

SQRESULT unexpected_type(HSQUIRRELVM v, const SQObjectPtr &o)
{
	const SQChar *name = GetTypeName(o);
	v->Raise_Error("unexpected type %s", name ? name : "unknown");
	return SQ_ERROR;
}

// n counts every value the frame must hold, including the object a function works on: sq_newslot
// asks for 3, namely container, key and value.
bool need_params(HSQUIRRELVM v, SQInteger n)
{
	if(frame_size(v) < n) {
		v->Raise_Error("not enough params in the stack");
		return false;
	}
	return true;
}

// Pops n values, never below the frame base.
void pop_checked(HSQUIRRELVM v, SQInteger n)
{
	// Asking for too many is a host mistake. The assertion stops a debug build; a build without
	// assertions empties the frame instead of reaching into the caller's.
	assert(n >= 0 && n <= frame_size(v));
	if(n > frame_size(v)) {
		n = frame_size(v);
	}
	if(n > 0) {
		v->Pop(n);
	}
}

// Fetches the value at an index into a local copy, or returns the error.
#define API_GET(v, idx, name) \
	SQObjectPtr *name##_p = slot((v), (idx)); \
	if(!name##_p) { \
		return bad_index(v); \
	} \
	SQObjectPtr name(*name##_p)

// Like API_GET this expands to several statements that declare name and may return from the
// enclosing function. It cannot be the unbraced body of an if, and it fits only functions whose
// result can carry SQ_ERROR.
#define API_GET_TYPE(v, idx, name, type) \
	API_GET(v, idx, name); \
	if(sq_type(name) != (type)) { \
		return type_error((v), name, (type)); \
	}

// The value must be of a counted type, because the union is read as a pointer to a counted object.
// The callers test the type first.
SQWeakRef *weakref_of(const SQObjectPtr &o)
{
	return _refcounted(o)->GetWeakRef(sq_type(o));
}

// The reader over a buffer for sq_compilebuffer: bytes as signed 8-bit
// values, 0 once the buffer is used up.
struct buffer_reader_t {
	// Borrowed from the host, which has to keep it valid while the compiler reads.
	const SQChar *buf;
	SQInteger size;
	SQInteger pos;
};

SQInteger read_buffer(SQUserPointer up)
{
	buffer_reader_t *r = static_cast<buffer_reader_t *>(up);
	if(r->pos >= r->size) {
		return 0;
	}
	// The signed cast turns the byte 0xE9 into -23. A zero byte inside the buffer gives the same 0
	// as its end.
	return SQInteger(sint8(r->buf[r->pos++]));
}

} // namespace

// --- VM, shared state and hooks ---------------------------------------------------

HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
	if(initialstacksize < 0) {
		initialstacksize = 0;
	}
	// The shared state has to be ready before the machine, whose constructor already receives it.
	SQSharedState *ss = sq_new_object<SQSharedState>();
	ss->Init();
	SQVM *v = sq_new_object<SQVM>(ss);
	// From here on the shared state refers to the machine, so a failed Init is cleaned up by
	// deleting the state alone.
	ss->_root_vm = v;
	if(!v->Init(nullptr, initialstacksize)) {
		sq_delete_object(ss);
		return nullptr;
	}
	sq_base_register(v);
	return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
	if(initialstacksize < 0) {
		initialstacksize = 0;
	}
	SQVM *v = sq_new_object<SQVM>(_ss(friendvm));
	// This reference frees the thread if Init fails. On success the value pushed on friendvm's
	// stack takes over, so the returned pointer lasts only while that value or another reference
	// to the thread exists.
	SQObjectPtr hold(v);
	if(!v->Init(friendvm, initialstacksize)) {
		return nullptr;
	}
	friendvm->Push(hold);
	return v;
}

void sq_close(HSQUIRRELVM v)
{
	SQSharedState *ss = _ss(v);
	// The root machine is finalized first, while the shared state its values depend on is still
	// there.
	if(sq_type(ss->_root_vm) == OT_THREAD) {
		_thread(ss->_root_vm)->Finalize();
	}
	sq_delete_object(ss);
}

SQInteger sq_getversion()
{
	return 310;
}

// 0 is idle, 1 running and 2 suspended. Suspension is tested first because a suspended machine
// still has its frames and would otherwise count as running.
SQInteger sq_getvmstate(HSQUIRRELVM v)
{
	if(v->_suspended) {
		return 2;
	}
	return v->_frame_count != 0 ? 1 : 0;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreign_ptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreign_ptr; }
// The shared variants store in the state common to a family of machines: sq_newthread gives a new
// machine the state of its friend, so a value set through one is seen through the others.
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p) { _ss(v)->_foreignptr = p; }
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v) { return _ss(v)->_foreignptr; }
void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { v->_release_hook = hook; }
SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v) { return v->_release_hook; }
void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { _ss(v)->_releasehook = hook; }
SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v) { return _ss(v)->_releasehook; }

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc)
{
	_ss(v)->_printfunc = printfunc;
	_ss(v)->_errorfunc = errfunc;
}

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return _ss(v)->_printfunc; }
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) { return _ss(v)->_errorfunc; }
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { _ss(v)->_debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { _ss(v)->_notifyallexceptions = enable != 0; }

namespace {

// Null counts as a handler because it is how the host switches one off.
bool is_handler_value(const SQObjectPtr &o)
{
	SQObjectType t = sq_type(o);
	return t == OT_CLOSURE || t == OT_NATIVECLOSURE || t == OT_NULL;
}

} // namespace

// Takes the handler from the top of the stack. With an empty frame or a value of another type
// nothing is set, nothing is raised and the value stays where it is.
void sq_seterrorhandler(HSQUIRRELVM v)
{
	if(frame_size(v) < 1 || !is_handler_value(v->Top())) {
		return;
	}
	v->_error_handler = v->Top();
	v->Pop();
}

// A script hook and a native hook exclude each other, so setting either clears the other. Null as
// the script hook turns hooks off altogether.
void sq_setdebughook(HSQUIRRELVM v)
{
	if(frame_size(v) < 1 || !is_handler_value(v->Top())) {
		return;
	}
	v->_debug_hook_closure = v->Top();
	v->_native_debug_hook = nullptr;
	v->_debug_hook_on = sq_type(v->Top()) != OT_NULL;
	v->Pop();
}

void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook)
{
	v->_native_debug_hook = hook;
	v->_debug_hook_closure.Null();
	v->_debug_hook_on = hook != nullptr;
}

// One buffer serves all machines that share the state, and the next request may overwrite or move
// it, so a caller has to copy what it wants to keep. A size of 0 or less returns the buffer as it
// stands, without growing it.
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
{
	SQSharedState *ss = _ss(v);
	return minsize > 0 ? ss->GetScratchPad(minsize) : ss->_scratchpad;
}

// Whoever allocates has to remember the size, because sq_realloc and sq_free take it as an
// argument.
void *sq_malloc(SQUnsignedInteger size) { return sq_vm_malloc(size); }
void *sq_realloc(void *p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize) { return sq_vm_realloc(p, oldsize, newsize); }
void sq_free(void *p, SQUnsignedInteger size) { sq_vm_free(p, size); }

// --- stack operations ---------------------------------------------------------------

SQInteger sq_gettop(HSQUIRRELVM v)
{
	return frame_size(v);
}

// Shrinking pops values, growing fills the new places with null. A negative size stops a debug
// build and otherwise empties the frame.
void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
	assert(newtop >= 0);
	if(newtop < 0) {
		newtop = 0;
	}
	SQInteger top = frame_size(v);
	if(newtop < top) {
		v->Pop(top - newtop);
	}
	else {
		while(newtop > frame_size(v)) {
			v->PushNull();
		}
	}
}

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		bad_index(v);
		return;
	}
	// Copied before the push, since Push may grow the stack and move the slot that p points to.
	SQObjectPtr o(*p);
	v->Push(o);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
	pop_checked(v, nelemstopop);
}

void sq_poptop(HSQUIRRELVM v)
{
	pop_checked(v, 1);
}

// There is no result to test, so a bad index shows only in the machine's last error.
void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
	if(abs_index(v, idx) < 0) {
		bad_index(v);
		return;
	}
	v->Remove(idx);
}

// Copies the value, which also stays on src. A bad index in src is raised on dest, the machine
// that was to receive it.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx)
{
	SQObjectPtr *p = slot(src, idx);
	if(!p) {
		bad_index(dest);
		return;
	}
	SQObjectPtr o(*p);
	dest->Push(o);
}

// Makes sure nsize more values fit above the current top. Growth is refused while a metamethod is
// running and beyond SQ_MAX_STACK_SIZE; a stack that already has the room passes without either
// test.
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize)
{
	if(nsize < 0) {
		return SQ_OK;
	}
	if(v->_top + nsize > SQInteger(v->_stack.size())) {
		if(v->_metamethod_calls) {
			v->Raise_Error("cannot resize stack while in  a metamethod");
			return SQ_ERROR;
		}
		if(v->_top + nsize > SQ_MAX_STACK_SIZE) {
			v->Raise_Error("stack overflow");
			return SQ_ERROR;
		}
		v->GrowStack(v->_top + nsize);
	}
	return SQ_OK;
}

// Compares the top value with the one below it and leaves both on the stack. Too few values also
// give 0, the result for equal ones, and differ only by the raised error.
SQInteger sq_cmp(HSQUIRRELVM v)
{
	if(frame_size(v) < 2) {
		bad_index(v);
		return 0;
	}
	SQObjectPtr a(v->GetUp(-1)), b(v->GetUp(-2));
	SQInteger res = 0;
	v->ObjCmp(a, b, res);
	return res;
}

// --- pushing values -------------------------------------------------------------------

void sq_pushnull(HSQUIRRELVM v) { v->PushNull(); }

// A null pointer pushes null, not an empty string. With a length of -1 the text runs to its
// terminating zero; an explicit length may include zero bytes.
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len)
{
	if(!s) {
		v->PushNull();
		return;
	}
	v->Push(SQObjectPtr(SQString::Create(_ss(v), s, len)));
}

void sq_pushinteger_general(HSQUIRRELVM v, SQInteger n)
{
	// Stored in place where there is room, without a temporary value to
	// count and release.
	if(v->_top < SQInteger(v->_stack.size())) {
		v->_stack._vals[v->_top++].SetInteger(n);
		return;
	}
	v->Push(SQObjectPtr(n));
}
// Takes the same shortcut as the integer version: the slot at _top already exists as a value and
// is overwritten in place, and only a full stack goes through Push. Any nonzero b is stored as
// true.
void sq_pushbool(HSQUIRRELVM v, SQBool b)
{
	if(v->_top < SQInteger(v->_stack.size())) {
		v->_stack._vals[v->_top++].SetBool(b != 0);
		return;
	}
	v->Push(SQObjectPtr(b != 0));
}

void sq_pushfloat(HSQUIRRELVM v, SQFloat f)
{
	if(v->_top < SQInteger(v->_stack.size())) {
		v->_stack._vals[v->_top++].SetFloat(f);
		return;
	}
	v->Push(SQObjectPtr(f));
}
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr(p)); }

void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread)
{
	assert(thread);
	if(!thread) {
		v->PushNull();
		return;
	}
	v->Push(SQObjectPtr(thread));
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(SQObjectPtr(obj)); }
void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_root_table); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(_ss(v)->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(_ss(v)->_consttable); }

// Null is accepted as well as a table, but sq_compile then refuses to work until a root table is
// set again. A value of another type stays on the stack.
SQRESULT sq_setroottable(HSQUIRRELVM v)
{
	API_GET(v, -1, o);
	if(sq_type(o) != OT_TABLE && sq_type(o) != OT_NULL) {
		v->Raise_Error("invalid type");
		return SQ_ERROR;
	}
	v->_root_table = o;
	v->Pop();
	return SQ_OK;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v)
{
	API_GET(v, -1, o);
	if(sq_type(o) != OT_TABLE) {
		v->Raise_Error("invalid type, expected table");
		return SQ_ERROR;
	}
	// Kept in the shared state, so the constants change for every machine that shares it, not just
	// for v.
	_ss(v)->_consttable = o;
	v->Pop();
	return SQ_OK;
}

// --- reading values --------------------------------------------------------------------

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
	// A bad index reads as null. A caller that must tell it from a real null has to compare the
	// index with sq_gettop first.
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		bad_index(v);
		return OT_NULL;
	}
	return sq_type(*p);
}

SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	SQObjectPtr res;
	if(!v->TypeOf(o, res)) {
		return SQ_ERROR;
	}
	v->Push(res);
	return SQ_OK;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	SQObjectPtr res;
	if(!v->ToString(o, res)) {
		return SQ_ERROR;
	}
	v->Push(res);
	return SQ_OK;
}

// Judges a value by truth through IsFalse, whatever its type. An index outside the frame is false
// and raises nothing.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b)
{
	SQObjectPtr *p = slot(v, idx);
	*b = (p && !IsFalse(*p)) ? 1 : 0;
}

// Takes integers, floats, which are converted, and bools as 1 or 0. Other types fail without
// raising an error, which leaves the wording to the caller; do_format in the string library does
// it that way.
SQRESULT sq_getinteger_general(HSQUIRRELVM v, SQInteger idx, SQInteger *i)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		return SQ_ERROR;
	}
	switch(sq_type(*p)) {
		case OT_INTEGER:
		case OT_FLOAT:
			*i = tointeger(*p);
			return SQ_OK;
		case OT_BOOL:
			*i = _integer(*p) ? 1 : 0;
			return SQ_OK;
		default:
			return SQ_ERROR;
	}
}

// Integers are converted to float. On failure nothing is raised and f is left unset.
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p || !sq_isnumeric(*p)) {
		return SQ_ERROR;
	}
	*f = tofloat(*p);
	return SQ_OK;
}

// Strict where sq_tobool is lenient: only a real bool succeeds, so the integer 0 or null is a
// failure, not false.
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p || sq_type(*p) != OT_BOOL) {
		return SQ_ERROR;
	}
	*b = _integer(*p) ? 1 : 0;
	return SQ_OK;
}

// The pointer leads into the string object, not to a copy. The local reference ends with this
// call, so the string has to stay on the stack, or be held some other way, for as long as the text
// is used.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c)
{
	API_GET_TYPE(v, idx, o, OT_STRING);
	*c = _stringval(o);
	return SQ_OK;
}

SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar **c, SQInteger *size)
{
	API_GET_TYPE(v, idx, o, OT_STRING);
	*c = _stringval(o);
	*size = _string(o)->_len;
	return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread)
{
	API_GET_TYPE(v, idx, o, OT_THREAD);
	*thread = _thread(o);
	return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p)
{
	API_GET_TYPE(v, idx, o, OT_USERPOINTER);
	*p = _userpointer(o);
	return SQ_OK;
}

// typetag may be null when the caller does not need it. The data belongs to the userdata value and
// lasts no longer than that does.
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag)
{
	API_GET_TYPE(v, idx, o, OT_USERDATA);
	*p = _userdata(o)->Data();
	if(typetag) {
		*typetag = _userdata(o)->_typetag;
	}
	return SQ_OK;
}

// What size means depends on the type: characters of a string, occupied slots of a table, elements
// of an array. Classes and instances report the size of their native data area, not the number of
// members. Other types return SQ_ERROR in place of a size.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	switch(sq_type(o)) {
		case OT_STRING: return _string(o)->_len;
		case OT_TABLE: return _table(o)->CountUsed();
		case OT_ARRAY: return _array(o)->Size();
		case OT_USERDATA: return _userdata(o)->_size + 8;
		case OT_INSTANCE: return _instance(o)->_class ? _instance(o)->_class->_udsize : 0;
		case OT_CLASS: return _class(o)->_udsize;
		default: return unexpected_type(v, o);
	}
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		bad_index(v);
		return 0;
	}
	return HashObj(*p);
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	SQObjectPtr res;
	if(!v->Clone(o, res)) {
		return SQ_ERROR;
	}
	v->Push(res);
	return SQ_OK;
}

// Hands out a bare handle that counts no reference. To keep it after the value leaves the stack,
// the host has to pin it with sq_addref and give the pin back with sq_release.
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		return bad_index(v);
	}
	*po = *p;
	return SQ_OK;
}

// --- object handles and pinned references ---------------------------------------------------

void sq_resetobject(HSQOBJECT *po)
{
	// Null is not a counted type, so a handle reset this way can go through sq_addref and
	// sq_release without effect.
	po->_type = OT_NULL;
	po->_unVal.raw = 0;
}

// The sq_objto functions read a handle without a machine and so cannot raise an error: a value of
// the wrong type gives null, 0 or false instead.
const SQChar *sq_objtostring(const HSQOBJECT *o)
{
	return sq_type(*o) == OT_STRING ? _stringval(*o) : nullptr;
}

SQInteger sq_objtointeger(const HSQOBJECT *o)
{
	return sq_isnumeric(*o) ? tointeger(*o) : 0;
}

SQFloat sq_objtofloat(const HSQOBJECT *o)
{
	return sq_isnumeric(*o) ? tofloat(*o) : SQFloat(0);
}

SQBool sq_objtobool(const HSQOBJECT *o)
{
	return sq_type(*o) == OT_BOOL ? (_integer(*o) ? 1 : 0) : 0;
}

SQUserPointer sq_objtouserpointer(const HSQOBJECT *o)
{
	return sq_type(*o) == OT_USERPOINTER ? _userpointer(*o) : nullptr;
}

// Pins are counted in a table of the shared state, so each sq_addref needs its own sq_release.
// Uncounted values such as integers need none.
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po)
{
	if(ISREFCOUNTED(sq_type(*po))) {
		_ss(v)->_refs_table.AddRef(*po);
	}
}

// Uncounted values report success, matching sq_addref, which took no pin for them.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po)
{
	if(!ISREFCOUNTED(sq_type(*po))) {
		return SQTrue;
	}
	RefTable &refs = _ss(v)->_refs_table;
	// Releasing a value that holds no pin is a host bug; it must not take
	// a reference that is not there.
	assert(refs.GetRefCount(*po) > 0);
	if(refs.GetRefCount(*po) == 0) {
		return SQFalse;
	}
	return refs.Release(*po) ? SQTrue : SQFalse;
}

// Counts only the pins taken through sq_addref, whereas sq_getvmrefcount reads the reference count
// of the object itself.
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po)
{
	return ISREFCOUNTED(sq_type(*po)) ? _ss(v)->_refs_table.GetRefCount(*po) : 0;
}

// The mark bit shares a word with the count and is masked out, so that it does not distort the
// number.
SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM, const HSQOBJECT *po)
{
	return ISREFCOUNTED(sq_type(*po)) ? (_refcounted(*po)->_uiRef & ~SQUnsignedInteger(MARK_FLAG)) : 0;
}

// --- native closures ------------------------------------------------------------------------

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
{
	// Callers go on as if one value had been pushed, so a failure pushes null in place of the
	// closure.
	if(nfreevars > SQUnsignedInteger(frame_size(v))) {
		v->Raise_Error("not enough params in the stack");
		v->PushNull();
		return;
	}
	SQNativeClosure *nc = SQNativeClosure::Create(_ss(v), func, SQInteger(nfreevars));
	SQObjectPtr hold(nc);
	for(SQUnsignedInteger i = 0; i < nfreevars; i++) {
		// The top value becomes free variable 0. After pushing a and then b, variable 0 is b and
		// variable 1 is a.
		nc->_outervalues[i] = v->Top();
		v->Pop();
	}
	v->Push(hold);
}

// Works on the native closure on top of the stack and leaves it there, whether or not the mask
// compiles.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask)
{
	API_GET(v, -1, o);
	if(sq_type(o) != OT_NATIVECLOSURE) {
		v->Raise_Error("native closure expected");
		return SQ_ERROR;
	}
	if(!SetNativeParamsCheck(_nativeclosure(o), nparamscheck, typemask)) {
		v->Raise_Error("invalid typemask");
		return SQ_ERROR;
	}
	return SQ_OK;
}

// A positive count demands exactly that many parameters and a negative one at least that many,
// this included; 0 turns the count check off. A null mask drops any earlier type check.
bool SetNativeParamsCheck(SQNativeClosure *nc, SQInteger nparamscheck, const SQChar *typemask)
{
	nc->_nparamscheck = nparamscheck;
	if(typemask) {
		SQIntVec res;
		if(!CompileTypemask(res, typemask)) {
			return false;
		}
		nc->_typecheck.copy(res);
	}
	else {
		nc->_typecheck.resize(0);
	}
	nc->TypecheckChanged();
	// Resolved last, once the new mask is in place: ".ss" has three entries, so the count becomes
	// 3.
	if(nparamscheck == SQ_MATCHTYPEMASKSTRING) {
		nc->_nparamscheck = SQInteger(nc->_typecheck.size());
	}
	return true;
}

// The closure is on the stack whatever the result, which tells only whether the parameter check
// was accepted.
SQRESULT sq_pushnativeclosure(HSQUIRRELVM v, SQFUNCTION func, const SQChar *name, SQInteger nparamscheck,
                              const SQChar *typemask)
{
	sq_newclosure(v, func, 0);
	sq_setnativeclosurename(v, -1, name);
	return sq_setparamscheck(v, nparamscheck, typemask);
}

// The target, a table or a class, has to be on top when this is called. Name and closure go above
// it, which puts it at -3, and sq_newslot pops both, so the target is on top again for the next
// entry. An entry with a null name ends the list.
void sq_registerfunctions(HSQUIRRELVM v, const SQRegFunction *funcs)
{
	for(const SQRegFunction *f = funcs; f->name; f++) {
		sq_pushstring(v, f->name, -1);
		sq_pushnativeclosure(v, f->f, f->name, f->nparamscheck, f->typemask);
		sq_newslot(v, -3, SQFalse);
	}
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_NATIVECLOSURE || !name) {
		v->Raise_Error("the object is not a nativeclosure");
		return SQ_ERROR;
	}
	_nativeclosure(o)->_name = SQString::Create(_ss(v), name, -1);
	return SQ_OK;
}

// For a native closure nparams is the check value set at registration, so it may be negative or 0
// and is not always a real count.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQInteger *nparams, SQInteger *nfreevars)
{
	API_GET(v, idx, o);
	if(sq_type(o) == OT_CLOSURE) {
		*nparams = _closure(o)->_function->_nparameters;
		*nfreevars = _closure(o)->_function->_noutervalues;
		return SQ_OK;
	}
	if(sq_type(o) == OT_NATIVECLOSURE) {
		*nparams = _nativeclosure(o)->_nparamscheck;
		*nfreevars = SQInteger(_nativeclosure(o)->_noutervalues);
		return SQ_OK;
	}
	v->Raise_Error("the object is not a closure");
	return SQ_ERROR;
}

SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	if(sq_type(o) == OT_NATIVECLOSURE) {
		v->Push(_nativeclosure(o)->_name);
		return SQ_OK;
	}
	if(sq_type(o) == OT_CLOSURE) {
		v->Push(_closure(o)->_function->_name);
		return SQ_OK;
	}
	v->Raise_Error("the target is not a closure");
	return SQ_ERROR;
}

// Leaves the closure at idx unchanged and makes a bound copy, which replaces the environment on
// top of the stack. The copy holds the environment weakly, so binding does not keep that object
// alive.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	API_GET(v, -1, env);
	if(sq_type(o) != OT_CLOSURE && sq_type(o) != OT_NATIVECLOSURE) {
		v->Raise_Error("the target is not a closure");
		return SQ_ERROR;
	}
	SQObjectType et = sq_type(env);
	if(et != OT_TABLE && et != OT_ARRAY && et != OT_CLASS && et != OT_INSTANCE) {
		v->Raise_Error("invalid environment");
		return SQ_ERROR;
	}
	SQWeakRef *w = weakref_of(env);
	SQObjectPtr ret;
	if(sq_type(o) == OT_CLOSURE) {
		SQClosure *c = _closure(o)->Clone();
		ret = c;
		// The clone counts a reference to the environment it took over, so that one is given back
		// before the new one is stored and counted.
		__ObjRelease(c->_env);
		c->_env = w;
		__ObjAddRef(c->_env);
		if(_closure(o)->_base) {
			c->_base = _closure(o)->_base;
			__ObjAddRef(c->_base);
		}
	}
	else {
		SQNativeClosure *c = _nativeclosure(o)->Clone();
		ret = c;
		__ObjRelease(c->_env);
		c->_env = w;
		__ObjAddRef(c->_env);
	}
	v->Pop();
	v->Push(ret);
	return SQ_OK;
}

// The root on top of the stack is held by weak reference, so something else has to keep the table
// alive for as long as the closure is used.
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	API_GET(v, -1, root);
	if(sq_type(o) != OT_CLOSURE) {
		v->Raise_Error("closure expected");
		return SQ_ERROR;
	}
	if(sq_type(root) != OT_TABLE) {
		v->Raise_Error("invalid type");
		return SQ_ERROR;
	}
	_closure(o)->SetRoot(weakref_of(root));
	v->Pop();
	return SQ_OK;
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_CLOSURE) {
		v->Raise_Error("closure expected");
		return SQ_ERROR;
	}
	SQWeakRef *w = _closure(o)->_root;
	v->Push(w ? SQObjectPtr(w->_obj) : SQObjectPtr());
	return SQ_OK;
}

// On success pushes the value and returns its name; a null result means that nothing was pushed.
// Variables of native closures have no names and report "@NATIVE".
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		bad_index(v);
		return nullptr;
	}
	SQObjectPtr o(*p);
	if(sq_type(o) == OT_CLOSURE) {
		SQClosure *c = _closure(o);
		SQFunctionProto *f = c->_function;
		if(nval < SQUnsignedInteger(f->_noutervalues)) {
			const SQObjectPtr &ov = c->_outervalues[nval];
			// A captured variable may live in an outer object shared between closures, and then
			// its current value is read through _valptr. Otherwise the slot holds the value
			// itself.
			SQObjectPtr value = sq_type(ov) == OT_OUTER ? SQObjectPtr(*_outer(ov)->_valptr) : ov;
			v->Push(value);
			const SQObjectPtr &name = f->_outervalues[nval]._name;
			return sq_type(name) == OT_STRING ? _stringval(name) : "";
		}
	}
	else if(sq_type(o) == OT_NATIVECLOSURE) {
		SQNativeClosure *nc = _nativeclosure(o);
		if(nval < nc->_noutervalues) {
			SQObjectPtr value(nc->_outervalues[nval]);
			v->Push(value);
			return "@NATIVE";
		}
	}
	return nullptr;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
	API_GET(v, idx, o);
	API_GET(v, -1, value);
	switch(sq_type(o)) {
		case OT_CLOSURE: {
			SQClosure *c = _closure(o);
			if(nval >= SQUnsignedInteger(c->_function->_noutervalues)) {
				v->Raise_Error("invalid free var index");
				return SQ_ERROR;
			}
			SQObjectPtr &ov = c->_outervalues[nval];
			// Writing through the outer changes the variable for every closure that shares it;
			// replacing the slot would cut this closure off from the others.
			if(sq_type(ov) == OT_OUTER) {
				*_outer(ov)->_valptr = value;
			}
			else {
				ov = value;
			}
			break;
		}
		case OT_NATIVECLOSURE: {
			SQNativeClosure *nc = _nativeclosure(o);
			if(nval >= nc->_noutervalues) {
				v->Raise_Error("invalid free var index");
				return SQ_ERROR;
			}
			nc->_outervalues[nval] = value;
			break;
		}
		default:
			return unexpected_type(v, o);
	}
	v->Pop();
	return SQ_OK;
}

// --- tables, arrays and userdata ---------------------------------------------------------

void sq_newtable(HSQUIRRELVM v)
{
	v->Push(SQObjectPtr(SQTable::Create(_ss(v), 0)));
}

void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity)
{
	v->Push(SQObjectPtr(SQTable::Create(_ss(v), initialcapacity > 0 ? initialcapacity : 0)));
}

void sq_newarray(HSQUIRRELVM v, SQInteger size)
{
	v->Push(SQObjectPtr(SQArray::Create(_ss(v), size > 0 ? size : 0)));
}

// The block belongs to the userdata just pushed. Once that value is popped and no other reference
// is left, the returned pointer is dead.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
	SQUserData *ud = SQUserData::Create(_ss(v), SQInteger(size));
	v->Push(SQObjectPtr(ud));
	return ud->Data();
}

namespace {

// The array at idx for the array functions, after the check that the frame
// holds `need` values.
SQRESULT get_array(HSQUIRRELVM v, SQInteger idx, SQInteger need, SQObjectPtr &out)
{
	if(!need_params(v, need)) {
		return SQ_ERROR;
	}
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		return bad_index(v);
	}
	if(sq_type(*p) != OT_ARRAY) {
		return type_error(v, *p, OT_ARRAY);
	}
	// The counted copy keeps the array alive while the caller changes the stack.
	out = *p;
	return SQ_OK;
}

} // namespace

// idx is resolved while the value is still on top, so an array directly below it is -2. The frame
// must hold both, hence the 2.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 2, arr))) {
		return SQ_ERROR;
	}
	_array(arr)->Append(v->Top());
	v->Pop();
	return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 1, arr))) {
		return SQ_ERROR;
	}
	SQArray *a = _array(arr);
	if(a->Size() == 0) {
		v->Raise_Error("empty array");
		return SQ_ERROR;
	}
	if(pushval) {
		// The element is copied and pushed before a->Pop() removes it from the array.
		SQObjectPtr last(a->Top());
		v->Push(last);
	}
	a->Pop();
	return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 1, arr))) {
		return SQ_ERROR;
	}
	if(newsize < 0) {
		v->Raise_Error("negative size");
		return SQ_ERROR;
	}
	SQUnsignedInteger bytes;
	// The order matters: the multiplication sets bytes and reports overflow, and only then can
	// bytes be held against the memory quota. The quota is asked about the whole new size, not
	// just the growth.
	if(newsize > SQ_MAX_ARRAY_SIZE || !sq_size_mul(SQUnsignedInteger(newsize), sizeof(SQObjectPtr), &bytes) ||
	   !sq_vm_quota_allows(bytes)) {
		v->Raise_Error("out of memory");
		return SQ_ERROR;
	}
	_array(arr)->Resize(newsize);
	return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 1, arr))) {
		return SQ_ERROR;
	}
	SQObjectPtrVec &vals = _array(arr)->_values;
	SQUnsignedInteger n = vals.size();
	// Swaps from both ends inwards. With n = 5 the pairs are 0 and 4, then 1 and 3, and element 2
	// stays.
	for(SQUnsignedInteger i = 0; i < n / 2; i++) {
		SQObjectPtr t(vals[i]);
		vals[i] = vals[n - 1 - i];
		vals[n - 1 - i] = t;
	}
	return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 1, arr))) {
		return SQ_ERROR;
	}
	if(!_array(arr)->Remove(itemidx)) {
		v->Raise_Error("index out of range");
		return SQ_ERROR;
	}
	return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
{
	SQObjectPtr arr;
	if(SQ_FAILED(get_array(v, idx, 1, arr))) {
		return SQ_ERROR;
	}
	SQObjectPtr val(v->Top());
	// Popped before the position is tested, so the value is used up even when the insertion is
	// refused.
	v->Pop();
	if(!_array(arr)->Insert(destpos, val)) {
		v->Raise_Error("index out of range");
		return SQ_ERROR;
	}
	return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	switch(sq_type(o)) {
		case OT_TABLE:
			_table(o)->Clear();
			return SQ_OK;
		case OT_ARRAY:
			_array(o)->Resize(0);
			return SQ_OK;
		default:
			v->Raise_Error("clear only works on table and array");
			return SQ_ERROR;
	}
}

// --- slots ---------------------------------------------------------------------------------

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, self);
	API_GET(v, -1, key);
	SQObjectPtr res;
	// NO_ROOT_FALLBACK keeps a missing key from being looked up in the root table. The key is used
	// up either way: replaced by the value or popped.
	if(v->Get(self, key, res, 0, NO_ROOT_FALLBACK)) {
		v->Top() = res;
		return SQ_OK;
	}
	v->Pop();
	return SQ_ERROR;
}

// Reads the container's own storage, without metamethods or delegates. As in sq_get, the key is
// replaced by the value on success and popped when the lookup fails.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, self);
	API_GET(v, -1, key);
	SQObjectPtr res;
	bool found = false;
	switch(sq_type(self)) {
		case OT_TABLE:
			found = _table(self)->Get(key, res);
			break;
		case OT_CLASS:
			found = _class(self)->Get(key, res);
			break;
		case OT_INSTANCE:
			found = _instance(self)->Get(key, res);
			break;
		case OT_ARRAY:
			if(!sq_isnumeric(key)) {
				v->Pop();
				v->Raise_Error("invalid index type for an array");
				return SQ_ERROR;
			}
			found = _array(self)->Get(tointeger(key), res);
			break;
		default:
			v->Pop();
			v->Raise_Error("rawget works only on array/table/instance and class");
			return SQ_ERROR;
	}
	if(found) {
		v->Top() = res;
		return SQ_OK;
	}
	v->Raise_IdxError(key);
	v->Pop();
	return SQ_ERROR;
}

// Key and value are popped only on success. After a refused Set both are still on the stack,
// unlike the key of a failed sq_get.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
	if(!need_params(v, 2)) {
		return SQ_ERROR;
	}
	API_GET(v, idx, self);
	SQObjectPtr key(v->GetUp(-2)), val(v->GetUp(-1));
	if(v->Set(self, key, val, NO_ROOT_FALLBACK)) {
		v->Pop(2);
		return SQ_OK;
	}
	return SQ_ERROR;
}

// Writes to the container's own storage, without metamethods or delegates. A table gains the key
// when it is missing, while instances and arrays can refuse one they do not have.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
	if(!need_params(v, 2)) {
		return SQ_ERROR;
	}
	API_GET(v, idx, self);
	SQObjectPtr key(v->GetUp(-2)), val(v->GetUp(-1));
	if(sq_type(key) == OT_NULL) {
		v->Pop(2);
		v->Raise_Error("null key");
		return SQ_ERROR;
	}
	switch(sq_type(self)) {
		case OT_TABLE:
			_table(self)->NewSlot(key, val);
			break;
		case OT_CLASS:
			// The class's own rules decide; a refusal is not reported.
			_class(self)->NewSlot(_ss(v), key, val, false);
			break;
		case OT_INSTANCE:
			if(!_instance(self)->Set(key, val)) {
				v->Raise_IdxError(key);
				return SQ_ERROR;
			}
			break;
		case OT_ARRAY:
			if(!sq_isnumeric(key) || !_array(self)->Set(tointeger(key), val)) {
				v->Raise_IdxError(key);
				return SQ_ERROR;
			}
			break;
		default:
			v->Pop(2);
			v->Raise_Error("rawset works only on array/table/class and instance");
			return SQ_ERROR;
	}
	v->Pop(2);
	return SQ_OK;
}

// Once NewSlot has been tried, key and value are popped, accepted or not; the checks before it
// return with both still in place.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
	if(!need_params(v, 3)) {
		return SQ_ERROR;
	}
	API_GET(v, idx, self);
	SQObjectPtr key(v->GetUp(-2)), val(v->GetUp(-1));
	if(sq_type(key) == OT_NULL) {
		v->Raise_Error("null is not a valid key");
		return SQ_ERROR;
	}
	if(sq_type(self) != OT_TABLE && sq_type(self) != OT_CLASS) {
		return unexpected_type(v, self);
	}
	// A refused slot (a locked class, a _newslot metamethod that throws)
	// fails the call: registrations must not vanish unnoticed.
	bool ok = v->NewSlot(self, key, val, bstatic != 0);
	v->Pop(2);
	return ok ? SQ_OK : SQ_ERROR;
}

// The key on top is replaced by the removed value when pushval is set and popped otherwise. Unlike
// in sq_rawdeleteslot, a key that DeleteSlot refuses makes the call fail.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
	if(!need_params(v, 2)) {
		return SQ_ERROR;
	}
	API_GET_TYPE(v, idx, self, OT_TABLE);
	SQObjectPtr key(v->Top());
	if(sq_type(key) == OT_NULL) {
		v->Raise_Error("null is not a valid key");
		return SQ_ERROR;
	}
	SQObjectPtr res;
	if(!v->DeleteSlot(self, key, res)) {
		v->Pop();
		return SQ_ERROR;
	}
	if(pushval) {
		v->Top() = res;
	}
	else {
		v->Pop();
	}
	return SQ_OK;
}

// Goes to the table directly. A missing or null key is no error: res stays null, and with pushval
// that null is what the caller gets.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
	if(!need_params(v, 2)) {
		return SQ_ERROR;
	}
	API_GET_TYPE(v, idx, self, OT_TABLE);
	SQObjectPtr key(v->Top());
	SQObjectPtr res;
	if(sq_type(key) != OT_NULL && _table(self)->Get(key, res)) {
		_table(self)->Remove(key);
	}
	if(pushval) {
		v->Top() = res;
	}
	else {
		v->Pop();
	}
	return SQ_OK;
}

namespace {

SQRESULT new_member(HSQUIRRELVM v, SQInteger idx, SQBool bstatic, bool raw)
{
	if(!need_params(v, 3)) {
		return SQ_ERROR;
	}
	API_GET(v, idx, self);
	if(sq_type(self) != OT_CLASS) {
		v->Raise_Error("new member only works with classes");
		return SQ_ERROR;
	}
	// The host pushes key, value and attributes in this order, so the attributes are on top. None
	// of the three is popped here.
	SQObjectPtr key(v->GetUp(-3)), val(v->GetUp(-2)), attrs(v->GetUp(-1));
	if(sq_type(key) == OT_NULL) {
		v->Raise_Error("null key");
		return SQ_ERROR;
	}
	return v->NewSlotA(self, key, val, attrs, bstatic != 0, raw) ? SQ_OK : SQ_ERROR;
}

} // namespace

SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
	return new_member(v, idx, bstatic, false);
}

SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
	return new_member(v, idx, bstatic, true);
}

// --- delegates and iteration ------------------------------------------------------------------

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, self);
	API_GET(v, -1, mt);
	SQObjectType st = sq_type(self);
	if((st != OT_TABLE && st != OT_USERDATA) || (sq_type(mt) != OT_TABLE && sq_type(mt) != OT_NULL)) {
		return unexpected_type(v, self);
	}
	SQTable *m = sq_type(mt) == OT_TABLE ? _table(mt) : nullptr;
	SQDelegable *d = st == OT_TABLE ? static_cast<SQDelegable *>(_table(self)) : _userdata(self);
	SQInteger depth = 0;
	// Counts the tables of the chain that would hang below self, the new delegate first, so that a
	// lookup through delegates stays bounded. SetDelegate then refuses a chain that leads back to
	// self.
	for(SQTable *t = m; t; t = t->_delegate) {
		if(++depth > SQ_MAX_DELEGATE_DEPTH) {
			v->Raise_Error("delegate chain too long");
			return SQ_ERROR;
		}
	}
	if(!d->SetDelegate(m)) {
		v->Raise_Error("delegate cycle");
		return SQ_ERROR;
	}
	v->Pop();
	return SQ_OK;
}

// Pushes null when no delegate was set. The built-in ones are not reported here; they come from
// sq_getdefaultdelegate.
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, self);
	SQTable *d;
	switch(sq_type(self)) {
		case OT_TABLE: d = _table(self)->_delegate; break;
		case OT_USERDATA: d = _userdata(self)->_delegate; break;
		default:
			v->Raise_Error("wrong type");
			return SQ_ERROR;
	}
	v->Push(d ? SQObjectPtr(d) : SQObjectPtr());
	return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
	// Kept as an absolute slot, since the pushes below change what -1 means and may move the
	// stack.
	SQInteger itr_abs = abs_index(v, -1);
	if(itr_abs < 0) {
		return bad_index(v);
	}
	API_GET(v, idx, o);
	if(sq_type(o) == OT_GENERATOR) {
		v->Raise_Error("cannot iterate a generator");
		return SQ_ERROR;
	}
	// The iteration step works on frame slots: container, key, value and
	// position in a row above the top.
	SQObjectPtr itr(v->GetAt(itr_abs));
	// With two values in the frame first is 2. Counted from 0, the container then goes to frame
	// slot 2, key and value to 3 and 4, and the position to 5.
	SQInteger first = v->_top - v->_stack_base;
	v->Push(o);
	v->PushNull();
	v->PushNull();
	v->Push(itr);
	const SQInteger exitpos = 666;
	SQInteger jump = 0;
	// exitpos serves as a marker: finding it in jump afterwards means that there was nothing left
	// to visit.
	bool ok = v->FOREACH_OP(first, first + 1, exitpos, jump);
	SQObjectPtr key(v->GetAt(v->_stack_base + first + 1)), val(v->GetAt(v->_stack_base + first + 2)),
		pos(v->GetAt(v->_stack_base + first + 3));
	v->Pop(4);
	if(!ok) {
		return SQ_ERROR;
	}
	// The end of the walk is returned as SQ_ERROR too, with the iterator unchanged and nothing
	// pushed.
	if(jump == exitpos) {
		return SQ_ERROR;
	}
	// The iterator is updated in place, below the new key and value, so the host has to pop those
	// two before the next call.
	v->GetAt(itr_abs) = pos;
	v->Push(key);
	v->Push(val);
	return SQ_OK;
}

// Some types share a delegate: integers with floats, and script closures with native ones. A type
// not listed, such as bool or userdata, is an error.
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
{
	SQSharedState *ss = _ss(v);
	switch(t) {
		case OT_TABLE: v->Push(ss->_table_default_delegate); break;
		case OT_ARRAY: v->Push(ss->_array_default_delegate); break;
		case OT_STRING: v->Push(ss->_string_default_delegate); break;
		case OT_INTEGER:
		case OT_FLOAT: v->Push(ss->_number_default_delegate); break;
		case OT_GENERATOR: v->Push(ss->_generator_default_delegate); break;
		case OT_CLOSURE:
		case OT_NATIVECLOSURE: v->Push(ss->_closure_default_delegate); break;
		case OT_THREAD: v->Push(ss->_thread_default_delegate); break;
		case OT_CLASS: v->Push(ss->_class_default_delegate); break;
		case OT_INSTANCE: v->Push(ss->_instance_default_delegate); break;
		case OT_WEAKREF: v->Push(ss->_weakref_default_delegate); break;
		default:
			v->Raise_Error("the type doesn't have a default delegate");
			return SQ_ERROR;
	}
	return SQ_OK;
}

// --- classes and instances -----------------------------------------------------------------

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
	SQClass *base = nullptr;
	SQObjectPtr hold;
	if(hasbase) {
		API_GET(v, -1, b);
		if(sq_type(b) != OT_CLASS) {
			v->Raise_Error("invalid base type");
			return SQ_ERROR;
		}
		// b goes out of scope with this block and the Pop removes the stack's reference, so hold
		// keeps the base alive until the new class has been created.
		hold = b;
		base = _class(b);
		v->Pop();
	}
	v->Push(SQObjectPtr(SQClass::Create(_ss(v), base)));
	return SQ_OK;
}

// Expects the instance on top and the class below it, and pops neither. The answer is 1 or 0 and
// an error is negative, so a plain test for success does not tell yes from no.
SQRESULT sq_instanceof(HSQUIRRELVM v)
{
	if(frame_size(v) < 2) {
		return bad_index(v);
	}
	SQObjectPtr inst(v->GetUp(-1)), cl(v->GetUp(-2));
	if(sq_type(inst) != OT_INSTANCE || sq_type(cl) != OT_CLASS) {
		v->Raise_Error("invalid param type");
		return SQ_ERROR;
	}
	return _instance(inst)->InstanceOf(_class(cl)) ? 1 : 0;
}

// No constructor runs here; the caller gets an instance with the default member values.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
	API_GET_TYPE(v, idx, o, OT_CLASS);
	v->Push(SQObjectPtr(_class(o)->CreateInstance()));
	return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
	API_GET_TYPE(v, idx, o, OT_INSTANCE);
	SQClass *c = _instance(o)->_class;
	v->Push(c ? SQObjectPtr(c) : SQObjectPtr());
	return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
	API_GET_TYPE(v, idx, o, OT_CLASS);
	SQClass *b = _class(o)->_base;
	v->Push(b ? SQObjectPtr(b) : SQObjectPtr());
	return SQ_OK;
}

// Overwrites the pointer without freeing what it led to. The regexp constructor, for one, frees
// the old expression itself.
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_INSTANCE) {
		v->Raise_Error("the object is not a class instance");
		return SQ_ERROR;
	}
	_instance(o)->_userpointer = p;
	return SQ_OK;
}

// The pointer is written before the tag is tested, so only a successful result says that it has
// the expected type. A null tag asks for no test.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_INSTANCE) {
		v->Raise_Error("the object is not a class instance");
		return SQ_ERROR;
	}
	*p = _instance(o)->_userpointer;
	if(typetag) {
		// Base classes are searched too, so an instance of a script class derived from regexp
		// passes with the tag that was set on regexp.
		for(SQClass *c = _instance(o)->_class; c; c = c->_base) {
			if(c->_typetag == typetag) {
				return SQ_OK;
			}
		}
		v->Raise_Error("invalid type tag");
		return SQ_ERROR;
	}
	return SQ_OK;
}

// Instances are not accepted: they are recognised by the tag of their class.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
	API_GET(v, idx, o);
	switch(sq_type(o)) {
		case OT_USERDATA: _userdata(o)->_typetag = typetag; return SQ_OK;
		case OT_CLASS: _class(o)->_typetag = typetag; return SQ_OK;
		default:
			v->Raise_Error("invalid object type");
			return SQ_ERROR;
	}
}

// For an instance only the tag of its own class is read; unlike sq_getinstanceup this does not
// look at the base classes. It has no machine to raise an error on, so sq_gettypetag adds the
// message.
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag)
{
	switch(sq_type(*o)) {
		case OT_INSTANCE:
			*typetag = _instance(*o)->_class ? _instance(*o)->_class->_typetag : nullptr;
			return SQ_OK;
		case OT_USERDATA: *typetag = _userdata(*o)->_typetag; return SQ_OK;
		case OT_CLASS: *typetag = _class(*o)->_typetag; return SQ_OK;
		default: return SQ_ERROR;
	}
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag)
{
	API_GET(v, idx, o);
	if(SQ_FAILED(sq_getobjtypetag(&o, typetag))) {
		v->Raise_Error("invalid object type");
		return SQ_ERROR;
	}
	return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_CLASS) {
		v->Raise_Error("the object is not a class");
		return SQ_ERROR;
	}
	// A locked class may already have instances, whose blocks were laid out with the present size.
	if(_class(o)->_locked) {
		v->Raise_Error("the class is locked");
		return SQ_ERROR;
	}
	// The area lies inside each instance's block: a size from outside must
	// neither be negative nor overflow the block size.
	if(udsize < 0 || udsize > (SQInteger(1) << 30)) {
		v->Raise_Error("invalid user data size");
		return SQ_ERROR;
	}
	_class(o)->_udsize = udsize;
	return SQ_OK;
}

// A bad index or a type without a hook is ignored, and nothing is raised.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		return;
	}
	switch(sq_type(*p)) {
		case OT_USERDATA: _userdata(*p)->_hook = hook; break;
		case OT_INSTANCE: _instance(*p)->_hook = hook; break;
		case OT_CLASS: _class(*p)->_hook = hook; break;
		default: break;
	}
}

SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		return nullptr;
	}
	switch(sq_type(*p)) {
		case OT_USERDATA: return _userdata(*p)->_hook;
		case OT_INSTANCE: return _instance(*p)->_hook;
		case OT_CLASS: return _class(*p)->_hook;
		default: return nullptr;
	}
}

// A null key addresses the attributes of the class itself, any other key those of a member. The
// previous attributes replace both the key and the new value on the stack, so the frame ends up
// one value shorter.
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
	if(!need_params(v, 2)) {
		return SQ_ERROR;
	}
	API_GET_TYPE(v, idx, o, OT_CLASS);
	SQObjectPtr key(v->GetUp(-2)), val(v->GetUp(-1)), old;
	SQClass *c = _class(o);
	if(sq_type(key) == OT_NULL) {
		old = c->_attributes;
		c->_attributes = val;
	}
	else if(c->GetAttributes(key, old)) {
		// By now GetAttributes has fetched the old value and at the same time shown that the
		// member exists.
		c->SetAttributes(key, val);
	}
	else {
		v->Raise_Error("wrong index");
		return SQ_ERROR;
	}
	v->Pop(2);
	v->Push(old);
	return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
	API_GET_TYPE(v, idx, o, OT_CLASS);
	SQObjectPtr key(v->Top()), attrs;
	SQClass *c = _class(o);
	if(sq_type(key) == OT_NULL) {
		attrs = c->_attributes;
	}
	else if(!c->GetAttributes(key, attrs)) {
		v->Raise_Error("wrong index");
		return SQ_ERROR;
	}
	v->Top() = attrs;
	return SQ_OK;
}

// Resolves the key once, so that later reads and writes go by index without another lookup. The
// member value packs kind and index; methods and static members are kept in a list apart from the
// fields, and _static records which list the index belongs to.
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle)
{
	API_GET_TYPE(v, idx, o, OT_CLASS);
	SQObjectPtr key(v->Top()), val;
	SQTable *members = _class(o)->_members;
	if(!members || !members->Get(key, val)) {
		v->Raise_Error("wrong index");
		return SQ_ERROR;
	}
	handle->_static = _isfield(val) ? SQFalse : SQTrue;
	handle->_index = _member_idx(val);
	v->Pop();
	return SQ_OK;
}

namespace {

// The member a handle designates, or null (with the error raised) when the
// value is neither a class nor an instance or the handle does not fit it.
SQObjectPtr *member_by_handle(HSQUIRRELVM v, const SQObjectPtr &self, const HSQMEMBERHANDLE *handle)
{
	SQClass *c;
	switch(sq_type(self)) {
		case OT_INSTANCE: c = _instance(self)->_class; break;
		case OT_CLASS: c = _class(self); break;
		default:
			v->Raise_Error("wrong sqtype(expected class or instance)");
			return nullptr;
	}
	SQUnsignedInteger i = SQUnsignedInteger(handle->_index);
	if(c && handle->_static) {
		// The sign is tested on the original index, since the unsigned copy of a negative one is
		// merely a huge number.
		if(handle->_index >= 0 && i < c->_methods.size()) {
			return &c->_methods[i].val;
		}
	}
	else if(c && handle->_index >= 0 && i < c->_defaultvalues.size()) {
		// The bound comes from the class even for an instance, so _values has to match
		// _defaultvalues in number and order. For a class the default value itself is addressed.
		return sq_type(self) == OT_INSTANCE ? &_instance(self)->_values[i] : &c->_defaultvalues[i].val;
	}
	v->Raise_Error("wrong index");
	return nullptr;
}

} // namespace

SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle)
{
	API_GET(v, idx, self);
	SQObjectPtr *m = member_by_handle(v, self, handle);
	if(!m) {
		return SQ_ERROR;
	}
	// _realval looks through a weak reference stored in the member, so the host gets the object
	// and not the reference.
	SQObjectPtr val(_realval(*m));
	v->Push(val);
	return SQ_OK;
}

// Writes straight into the storage that member_by_handle found, so no metamethod runs. A static
// member lives in the class, and the change shows in all its instances.
SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle)
{
	API_GET(v, idx, self);
	API_GET(v, -1, val);
	SQObjectPtr *m = member_by_handle(v, self, handle);
	if(!m) {
		return SQ_ERROR;
	}
	*m = val;
	v->Pop();
	return SQ_OK;
}

// --- weak references -----------------------------------------------------------------------

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
	SQObjectPtr *p = slot(v, idx);
	if(!p) {
		bad_index(v);
		return;
	}
	SQObjectPtr o(*p);
	// Values such as integers have no object that could be referred to weakly and are pushed as
	// they are.
	if(ISREFCOUNTED(sq_type(o))) {
		v->Push(SQObjectPtr(weakref_of(o)));
		return;
	}
	v->Push(o);
}

// After the object has died this pushes null and still succeeds, so the caller has to look at the
// value.
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
	API_GET(v, idx, o);
	if(sq_type(o) != OT_WEAKREF) {
		v->Raise_Error("the object must be a weakref");
		return SQ_ERROR;
	}
	v->Push(SQObjectPtr(_weakref(o)->_obj));
	return SQ_OK;
}

// --- compilation --------------------------------------------------------------------------

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror)
{
	// The closure resolves its globals through a weak reference to the root
	// table, so there has to be one.
	if(!ISREFCOUNTED(sq_type(v->_root_table))) {
		v->Raise_Error("cannot compile without a root table");
		return SQ_ERROR;
	}
	SQObjectPtr proto;
	if(!Compile(v, read, p, sourcename, proto, raiseerror != 0, _ss(v)->_debuginfo)) {
		return SQ_ERROR;
	}
	// The closure gets only a weak reference, so it does not keep the root table alive. Nothing
	// has run yet: the closure is pushed for a later sq_call.
	SQWeakRef *root = weakref_of(v->_root_table);
	v->Push(SQObjectPtr(SQClosure::Create(_ss(v), _funcproto(proto), root)));
	return SQ_OK;
}

// A null buffer is read as an empty script. r can live on the C stack because sq_compile does all
// its reading before it returns.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror)
{
	buffer_reader_t r = { s, s ? size : 0, 0 };
	return sq_compile(v, read_buffer, &r, sourcename, raiseerror);
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
{
	_ss(v)->_compilererrorhandler = f;
}

// --- calls and suspension ----------------------------------------------------------------

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
	// params counts this and the arguments; the callee lies below them and takes one more place.
	// With callee, this and one argument on the stack, params is 2 and the callee is at -3.
	if(params < 0 || !need_params(v, params + 1)) {
		return SQ_ERROR;
	}
	if(v->_suspended) {
		// A suspended script holds the machine until it is resumed.
		v->Pop(params);
		v->Raise_Error("script took to long");
		return SQ_ERROR;
	}
	SQObjectPtr callee(v->GetUp(-(params + 1)));
	SQObjectType t = sq_type(callee);
	if(t != OT_CLOSURE && t != OT_NATIVECLOSURE && t != OT_CLASS) {
		v->Pop(params);
		v->Raise_Error("attempt to call '%s'", GetTypeName(callee));
		return SQ_ERROR;
	}
	// Only a call from the host into an idle machine may suspend it.
	SQBool may_suspend = v->_frame_count == 0 ? SQTrue : SQFalse;
	SQObjectPtr res;
	if(v->Call(callee, params, v->_top - params, res, raiseerror, may_suspend)) {
		// A suspended machine still has its frames on the stack, so the arguments must not be
		// popped. SQ_OK is returned in that case too; sq_getvmstate tells the difference.
		if(!v->_suspended) {
			v->Pop(params);
		}
		// The callee has not been popped and lies below the result, so removing it is left to the
		// caller.
		if(retval) {
			v->Push(res);
		}
		return SQ_OK;
	}
	v->Pop(params);
	return SQ_ERROR;
}

// The generator stays on the stack, with the result above it when retval is set.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
{
	API_GET(v, -1, gen);
	if(sq_type(gen) != OT_GENERATOR) {
		v->Raise_Error("only generators can be resumed");
		return SQ_ERROR;
	}
	// Reserves the place above the generator that takes the result.
	v->PushNull();
	SQObjectPtr res;
	if(!v->Execute(gen, 0, v->_top, res, raiseerror, SQVM::EXEC_RESUME_GENERATOR, SQFalse)) {
		// Copied first, because Raise_Error below writes to _last_error, where the value comes
		// from.
		SQObjectPtr err(v->_last_error);
		v->Pop();
		v->Raise_Error(err);
		return SQ_ERROR;
	}
	v->Top() = res;
	if(!retval) {
		v->Pop();
	}
	return SQ_OK;
}

SQRESULT sq_suspendvm(HSQUIRRELVM v)
{
	return v->Suspend();
}

namespace {

// The frame slot that waits for the result of the native call that
// suspended the machine, or null.
SQObjectPtr *pending_slot(HSQUIRRELVM v)
{
	if(v->_suspended_target < 0) {
		return nullptr;
	}
	// The target counts from the base of the frame, so it is turned into an absolute slot and
	// checked against the stack before its address is handed out.
	SQInteger a = v->_stack_base + v->_suspended_target;
	if(a < 0 || a >= SQInteger(v->_stack.size())) {
		return nullptr;
	}
	return &v->_stack[SQUnsignedInteger(a)];
}

} // namespace

// Continues a suspended machine. With wakeupret the top value becomes the result of the call that
// suspended it, otherwise that result is null. The value is popped even when no slot is waiting
// for it.
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool throwerror)
{
	if(!v->_suspended) {
		v->Raise_Error("cannot resume a vm that is not running any code");
		return SQ_ERROR;
	}
	if(wakeupret) {
		if(!need_params(v, 1)) {
			return SQ_ERROR;
		}
		if(SQObjectPtr *target = pending_slot(v)) {
			*target = v->Top();
		}
		v->Pop();
	}
	else if(SQObjectPtr *target = pending_slot(v)) {
		target->Null();
	}
	SQObjectPtr res;
	// The machine may run into its next suspension here, which also counts as success. throwerror
	// makes it go on by throwing instead of returning from the suspended call.
	if(!v->Execute(SQObjectPtr(), -1, -1, res, raiseerror,
	               throwerror ? SQVM::EXEC_RESUME_THROW_VM : SQVM::EXEC_RESUME_VM, SQTrue)) {
		return SQ_ERROR;
	}
	if(retval) {
		v->Push(res);
	}
	return SQ_OK;
}

// --- errors --------------------------------------------------------------------------------

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err)
{
	// Only records the error: a native function has to return SQ_ERROR itself for the script to
	// see it thrown, which is why this returns it. A null text stores null.
	v->_last_error = err ? SQObjectPtr(SQString::Create(_ss(v), err, -1)) : SQObjectPtr();
	return SQ_ERROR;
}

// Gives SQ_ERROR in every case, so that a native function can return the result directly.
SQRESULT sq_throwobject(HSQUIRRELVM v)
{
	API_GET(v, -1, o);
	v->_last_error = o;
	v->Pop();
	return SQ_ERROR;
}

void sq_getlasterror(HSQUIRRELVM v)
{
	SQObjectPtr e(v->_last_error);
	v->Push(e);
}

void sq_reseterror(HSQUIRRELVM v)
{
	v->_last_error.Null();
}

SQRESULT sq_getcallee(HSQUIRRELVM v)
{
	if(v->_frame_count > 1) {
		// The last frame is that of the native function now running, so its caller is one below:
		// with 3 frames, index 1.
		SQObjectPtr c(v->_frames[v->_frame_count - 2]._closure);
		v->Push(c);
		return SQ_OK;
	}
	v->Raise_Error("no closure in the calls stack");
	return SQ_ERROR;
}

const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
	SQUnsignedInteger nframes = SQUnsignedInteger(v->_frame_count);
	if(level >= nframes) {
		return nullptr;
	}
	// Level 0 is the newest frame. With 3 frames and level 1, lvl is 1.
	SQUnsignedInteger lvl = nframes - level - 1;
	SQInteger stackbase = v->_stack_base;
	for(SQUnsignedInteger i = nframes - 1; i > lvl; i--) {
		// _prev_stack_base is the distance from a frame's base down to that of the frame before
		// it, so the loop walks back to the base of the wanted frame.
		stackbase -= v->_frames[i]._prev_stack_base;
	}
	const SQVM::CallInfo &ci = v->_frames[lvl];
	if(sq_type(ci._closure) != OT_CLOSURE || stackbase < 0) {
		return nullptr;
	}
	SQClosure *c = _closure(ci._closure);
	SQFunctionProto *func = c->_function;
	SQUnsignedInteger nouters = SQUnsignedInteger(func->_noutervalues);
	if(idx < nouters) {
		const SQObjectPtr &ov = c->_outervalues[idx];
		SQObjectPtr value = sq_type(ov) == OT_OUTER ? SQObjectPtr(*_outer(ov)->_valptr) : ov;
		v->Push(value);
		const SQObjectPtr &name = func->_outervalues[idx]._name;
		return sq_type(name) == OT_STRING ? _stringval(name) : "";
	}
	// Indices cover the captured variables first and the locals after them: with 2 captured ones,
	// index 3 is local 1.
	idx -= nouters;
	// _ip already points past the instruction being executed, hence the - 1. GetLocal needs the
	// position to tell which locals are in scope.
	SQInteger pc = ci._ip ? SQInteger(ci._ip - func->_instructions) - 1 : 0;
	return func->GetLocal(v, SQUnsignedInteger(stackbase), idx, SQUnsignedInteger(pc < 0 ? 0 : pc));
}

// --- compiled closures and the collector ---------------------------------------------------

namespace {

// Written ahead of the closure data, so that sq_readclosure can reject other input before it loads
// anything.
const uint16 closure_stream_tag = 0xFAFA;

} // namespace

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up)
{
	API_GET_TYPE(v, -1, o, OT_CLOSURE);
	if(_closure(o)->_function->_noutervalues) {
		v->Raise_Error("a closure with free variables bound cannot be serialized");
		return SQ_ERROR;
	}
	uint16 tag = closure_stream_tag;
	// A writer that takes fewer than the 2 bytes counts as a failed write.
	if(writef(up, &tag, 2) != 2) {
		v->Raise_Error("io error");
		return SQ_ERROR;
	}
	return _closure(o)->Save(v, up, writef) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up)
{
	uint16 tag = 0;
	if(readf(up, &tag, 2) != 2) {
		v->Raise_Error("io error");
		return SQ_ERROR;
	}
	if(tag != closure_stream_tag) {
		v->Raise_Error("invalid stream");
		return SQ_ERROR;
	}
	SQObjectPtr closure;
	if(!SQClosure::Load(v, up, readf, closure)) {
		return SQ_ERROR;
	}
	v->Push(closure);
	return SQ_OK;
}

SQInteger sq_collectgarbage(HSQUIRRELVM v)
{
	return _ss(v)->CollectGarbage(v);
}

SQRESULT sq_resurrectunreachable(HSQUIRRELVM v)
{
	_ss(v)->ResurrectUnreachable(v);
	return SQ_OK;
}

// --- budgeted calls ------------------------------------------------------------------------

namespace {

// Saves the machine's choice between error and suspension on a spent
// budget and restores it on every way out.
class budget_mode_t {
public:
	// The old flag is read before the body overwrites it, so nested calls unwind to the mode of
	// the call around them.
	budget_mode_t(HSQUIRRELVM v, bool error) : _v(v), _saved(v->error_when_out_of_budget)
	{
		v->error_when_out_of_budget = error;
	}
	~budget_mode_t() { _v->error_when_out_of_budget = _saved; }
	// A copy would restore the saved flag a second time, at the wrong moment.
	budget_mode_t(const budget_mode_t &) = delete;
	budget_mode_t &operator=(const budget_mode_t &) = delete;
private:
	HSQUIRRELVM _v;
	bool _saved;
};

// Tops up a budget that has fallen below four calls' worth; a machine that
// saved up more gets nothing, so idle scripts cannot hoard operations.
void top_up_budget(HSQUIRRELVM v, SQInteger ops)
{
	// With ops = 10000 a machine holding 39999 goes to 49999, while one holding 40000 gets
	// nothing, so this cannot lift a budget to five calls' worth. An ops of 0 or less adds
	// nothing.
	if(ops > 0 && v->ops_remaining < 4 * ops) {
		v->ops_remaining += ops;
	}
}

} // namespace

SQRESULT sq_call_restricted(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool throw_on_exhaustion,
                            SQInteger ops)
{
	// Only an idle machine is topped up; a nested call spends the budget of the call around it.
	if(sq_getvmstate(v) == 0) {
		top_up_budget(v, ops);
	}
	// mode has to outlive the call below, because its destructor restores the previous setting.
	budget_mode_t mode(v, throw_on_exhaustion != 0);
	return sq_call(v, params, retval, SQTrue);
}

// Tops up without the idle test of sq_call_restricted, since a suspended machine is never idle.
// Running out again suspends instead of raising an error, so a long script can be worked off over
// several calls.
SQRESULT sq_resumevm(HSQUIRRELVM v, SQBool retval, SQInteger ops)
{
	top_up_budget(v, ops);
	budget_mode_t mode(v, false);
	return sq_wakeupvm(v, SQFalse, retval, SQTrue, SQFalse);
}

// Delivers the result of the native call that suspended the machine, ahead of the actual resume.
// Without a suspended machine or a value on the stack it does nothing.
void sq_setwakeupretvalue(HSQUIRRELVM v)
{
	if(!v->_suspended || frame_size(v) < 1) {
		return;
	}
	if(SQObjectPtr *target = pending_slot(v)) {
		*target = v->Top();
	}
	v->Pop();
	// Marks the value as delivered. Otherwise the following sq_resumevm, which passes no wake-up
	// value, would find the slot still pending and overwrite it with null.
	v->_suspended_target = -1;
}

// False only while a suspended machine still waits for a value from sq_setwakeupretvalue.
bool sq_canresumevm(HSQUIRRELVM v)
{
	return !v->_suspended || v->_suspended_target == -1;
}

// Returns 1, the number of values pushed, so a native function can return this call directly.
SQInteger sq_get_ops_total(HSQUIRRELVM v)
{
	sq_pushinteger(v, v->ops_total);
	return 1;
}

SQInteger sq_get_ops_remaing(HSQUIRRELVM v)
{
	sq_pushinteger(v, v->ops_remaining);
	return 1;
}

// --- the suspend blocker ---------------------------------------------------------------------

namespace {

struct my_vm_info_t {
	// Only the pointer is kept, so the text must outlive the block. Null means that nothing
	// blocks.
	const char *suspend_blocker = nullptr;
};

// Records of the registered machines. Looked up by machine, never walked,
// so the order of the map cannot reach the game.
std::unordered_map<const SQVM *, my_vm_info_t> &vm_info()
{
	// Built on first use, so it is ready even for a machine registered during static
	// initialisation.
	static std::unordered_map<const SQVM *, my_vm_info_t> info(101);
	return info;
}

} // namespace

void register_vm(HSQUIRRELVM v)
{
	// try_emplace leaves an existing record alone, so registering twice does not lift a block.
	vm_info().try_emplace(v);
}

// Has to happen no later than the machine's end: a new machine at the same address would otherwise
// inherit the record.
void unregister_vm(HSQUIRRELVM v)
{
	vm_info().erase(v);
}

// Does nothing for a machine that is not registered. Null as the name lifts the block.
void sq_block_suspend(HSQUIRRELVM v, const char *name)
{
	auto it = vm_info().find(v);
	if(it != vm_info().end()) {
		it->second.suspend_blocker = name;
	}
}

const char *sq_get_suspend_blocker(HSQUIRRELVM v)
{
	auto it = vm_info().find(v);
	return it != vm_info().end() ? it->second.suspend_blocker : nullptr;
}

// --- helpers for native functions ------------------------------------------------------------

SQRESULT sq_raise_error(HSQUIRRELVM v, const SQChar *s, ...)
{
	va_list vl;
	va_start(vl, s);
	v->Raise_Error_vl(s, vl);
	va_end(vl);
	// Returned so that a native function can raise its error and leave in one statement.
	return SQ_ERROR;
}

SQUserPointer get_instanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag, const char *name)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(v, idx, &up, tag))) {
		// Replaces the general error from sq_getinstanceup with one that names the class.
		v->Raise_Error("Expected instance of class %s.", name ? name : "<unknown>");
		return nullptr;
	}
	// This can be null as well, with no error raised, when the instance carries no pointer.
	return up;
}

#ifndef SQUIRREL_SQUIRREL_H
#define SQUIRREL_SQUIRREL_H

// Basic types of the script engine: the scalar types scripts see, the value
// record with its type tags, and the host function types. Everything else in
// the engine builds on this header. The engine depends on nothing of the game
// but the shared integer types.

#include "keltypes.h"

#include <cstddef>

typedef sint64 SQInteger;
typedef uint64 SQUnsignedInteger;
typedef sint32 SQInt32;
typedef uint32 SQUnsignedInteger32;
typedef uint64 SQHash;
typedef float SQFloat;
typedef char SQChar;
typedef uint64 SQBool;
typedef SQInteger SQRESULT;
typedef void *SQUserPointer;
typedef uint64 SQRawObjectVal;

#define SQTrue  (1)
#define SQFalse (0)

#define SQ_OK (0)
#define SQ_ERROR (-1)
#define SQ_SUSPEND_FLAG (-666)

// Argument count check of sq_setparamscheck: as many as the type mask has entries.
#define SQ_MATCHTYPEMASKSTRING (-99999)

#define SQ_FAILED(res) ((res) < 0)
#define SQ_SUCCEEDED(res) ((res) >= 0)

// Flag bits of a type tag.
#define SQOBJECT_CANBEFALSE 0x01000000
#define SQOBJECT_DELEGABLE  0x02000000
#define SQOBJECT_NUMERIC    0x04000000
#define SQOBJECT_REF_COUNTED 0x08000000

// Raw type bits; they are also the bits of parameter type masks.
#define _RT_NULL          0x00000001
#define _RT_INTEGER       0x00000002
#define _RT_FLOAT         0x00000004
#define _RT_BOOL          0x00000008
#define _RT_STRING        0x00000010
#define _RT_TABLE         0x00000020
#define _RT_ARRAY         0x00000040
#define _RT_USERDATA      0x00000080
#define _RT_CLOSURE       0x00000100
#define _RT_NATIVECLOSURE 0x00000200
#define _RT_GENERATOR     0x00000400
#define _RT_USERPOINTER   0x00000800
#define _RT_THREAD        0x00001000
#define _RT_FUNCPROTO     0x00002000
#define _RT_CLASS         0x00004000
#define _RT_INSTANCE      0x00008000
#define _RT_WEAKREF       0x00010000
#define _RT_OUTER         0x00020000

#define _RAW_TYPE(type) ((type) & 0x00FFFFFF)

enum tagSQObjectType : uint32 {
	OT_NULL          = (_RT_NULL | SQOBJECT_CANBEFALSE),
	OT_INTEGER       = (_RT_INTEGER | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
	OT_FLOAT         = (_RT_FLOAT | SQOBJECT_NUMERIC | SQOBJECT_CANBEFALSE),
	OT_BOOL          = (_RT_BOOL | SQOBJECT_CANBEFALSE),
	OT_STRING        = (_RT_STRING | SQOBJECT_REF_COUNTED),
	OT_TABLE         = (_RT_TABLE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
	OT_ARRAY         = (_RT_ARRAY | SQOBJECT_REF_COUNTED),
	OT_USERDATA      = (_RT_USERDATA | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
	OT_CLOSURE       = (_RT_CLOSURE | SQOBJECT_REF_COUNTED),
	OT_NATIVECLOSURE = (_RT_NATIVECLOSURE | SQOBJECT_REF_COUNTED),
	OT_GENERATOR     = (_RT_GENERATOR | SQOBJECT_REF_COUNTED),
	OT_USERPOINTER   = _RT_USERPOINTER,
	OT_THREAD        = (_RT_THREAD | SQOBJECT_REF_COUNTED),
	OT_FUNCPROTO     = (_RT_FUNCPROTO | SQOBJECT_REF_COUNTED),
	OT_CLASS         = (_RT_CLASS | SQOBJECT_REF_COUNTED),
	OT_INSTANCE      = (_RT_INSTANCE | SQOBJECT_REF_COUNTED | SQOBJECT_DELEGABLE),
	OT_WEAKREF       = (_RT_WEAKREF | SQOBJECT_REF_COUNTED),
	OT_OUTER         = (_RT_OUTER | SQOBJECT_REF_COUNTED)
};
typedef tagSQObjectType SQObjectType;

// The prototype tag under the name the value table uses.
#define OT_FUNCTIONPROTO OT_FUNCPROTO

#define ISREFCOUNTED(t) (((t) & SQOBJECT_REF_COUNTED) != 0)

struct SQRefCounted;
struct SQWeakRef;
struct SQString;
struct SQTable;
struct SQArray;
struct SQUserData;
struct SQClosure;
struct SQNativeClosure;
struct SQGenerator;
struct SQFunctionProto;
struct SQClass;
struct SQInstance;
struct SQOuter;
struct SQVM;
struct SQSharedState;
struct SQCollectable;
struct SQDelegable;

typedef SQVM *HSQUIRRELVM;

// Payload of a value. Which member is valid is told by the type tag; the
// object pointers are all stored as their SQRefCounted base.
union tagSQObjectValue {
	SQRefCounted *pRefCounted;
	SQInteger nInteger;
	SQFloat fFloat;
	SQUserPointer pUserPointer;
	SQRawObjectVal raw;
};
typedef tagSQObjectValue SQObjectValue;

// One script value: a type tag and a 64-bit payload. This plain record is the
// uncounted view; SQObjectPtr is the counted one.
struct tagSQObject {
	SQObjectType _type;
	SQObjectValue _unVal;
};
typedef tagSQObject SQObject;
typedef tagSQObject HSQOBJECT;

typedef SQInteger (*SQFUNCTION)(HSQUIRRELVM);
typedef SQInteger (*SQRELEASEHOOK)(SQUserPointer, SQInteger size);
typedef void (*SQCOMPILERERROR)(HSQUIRRELVM, const SQChar * /*desc*/, const SQChar * /*source*/,
                                SQInteger /*line*/, SQInteger /*column*/);
typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar *, ...);
typedef void (*SQDEBUGHOOK)(HSQUIRRELVM, SQInteger /*type*/, const SQChar * /*sourcename*/,
                            SQInteger /*line*/, const SQChar * /*funcname*/);
// Stream functions of the compiled-code format: they return the number of
// bytes written or read.
typedef SQInteger (*SQWRITEFUNC)(SQUserPointer, SQUserPointer, SQInteger);
typedef SQInteger (*SQREADFUNC)(SQUserPointer, SQUserPointer, SQInteger);

// A registration record; tables of them end with a record whose name is null.
struct tagSQRegFunction {
	const SQChar *name;
	SQFUNCTION f;
	SQInteger nparamscheck;
	const SQChar *typemask;
};
typedef tagSQRegFunction SQRegFunction;

// Description of a call frame for error reports and debugging.
struct tagSQStackInfos {
	const SQChar *funcname;  // null when the function has no name
	const SQChar *source;    // null when it has no source name
	SQInteger line;
};
typedef tagSQStackInfos SQStackInfos;

// Description of the script function running in a call frame.
struct tagSQFunctionInfo {
	SQUserPointer funcid;  // the function prototype
	const SQChar *name;
	const SQChar *source;
	SQInteger line;  // where the function starts
};
typedef tagSQFunctionInfo SQFunctionInfo;

// `level` counts frames from the innermost (0). -1 when there is no such
// frame; sq_getfunctioninfo also raises an error then, and for a frame that
// runs no script function.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si);
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi);

// Position of a class member: static members and methods live in the class,
// fields in each instance.
struct tagSQMemberHandle {
	SQBool _static;
	SQInteger _index;
};
typedef tagSQMemberHandle HSQMEMBERHANDLE;

// Reader of source text for sq_compile: the next character, 0 at the end.
typedef SQInteger (*SQLEXREADFUNC)(SQUserPointer);

// --- the embedding interface ---------------------------------------------------
//
// Values travel through the VM's stack. Index i > 0 is the i-th value of the
// current frame, i < 0 the value -i places below the top. An index that
// designates no value of the frame is refused with "invalid stack index".
// Results: 0 success, -1 error (the reason is the VM's last error), -666
// (SQ_SUSPEND_FLAG) only from sq_suspendvm.

// VM, shared state and hooks.
HSQUIRRELVM sq_open(SQInteger initialstacksize);
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize);
void sq_close(HSQUIRRELVM v);
SQInteger sq_getversion();
SQInteger sq_getvmstate(HSQUIRRELVM v);
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getforeignptr(HSQUIRRELVM v);
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p);
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v);
void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook);
SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v);
void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook);
SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v);
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v);
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable);
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable);
void sq_seterrorhandler(HSQUIRRELVM v);
void sq_setdebughook(HSQUIRRELVM v);
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook);
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize);
void *sq_malloc(SQUnsignedInteger size);
void *sq_realloc(void *p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize);
void sq_free(void *p, SQUnsignedInteger size);

// Stack operations.
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
void sq_push(HSQUIRRELVM v, SQInteger idx);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_poptop(HSQUIRRELVM v);
void sq_remove(HSQUIRRELVM v, SQInteger idx);
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx);
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize);
SQInteger sq_cmp(HSQUIRRELVM v);

// Pushing values.
void sq_pushnull(HSQUIRRELVM v);
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len);
void sq_pushbool(HSQUIRRELVM v, SQBool b);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p);
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread);
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj);
void sq_pushroottable(HSQUIRRELVM v);
void sq_pushregistrytable(HSQUIRRELVM v);
void sq_pushconsttable(HSQUIRRELVM v);
SQRESULT sq_setroottable(HSQUIRRELVM v);
SQRESULT sq_setconsttable(HSQUIRRELVM v);

// Reading values.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx);
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
// An integer argument of a native is read inline (a host call reads most of
// its arguments this way); every other case goes out of line. The inline
// read sees the VM's value stack through this view of its fixed place in
// the VM, which sqvm.h checks against the VM's own members.
struct __attribute__((may_alias)) SQVMStackView {
	SQObject *_vals;
	SQUnsignedInteger _size;
	SQUnsignedInteger _allocated;
	SQInteger _top;
	SQInteger _stack_base;
};
inline constexpr SQUnsignedInteger SQ_VM_STACK_VIEW_OFFSET = 56;
SQRESULT sq_getinteger_general(HSQUIRRELVM v, SQInteger idx, SQInteger *i);
// The common result of a native is pushed inline, over a slot that holds
// nothing to release; the rest (growth, a counted value) goes out of line.
void sq_pushinteger_general(HSQUIRRELVM v, SQInteger n);
inline void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
{
	SQVMStackView *s = reinterpret_cast<SQVMStackView *>(reinterpret_cast<char *>(v) + SQ_VM_STACK_VIEW_OFFSET);
	if(SQUnsignedInteger(s->_top) < s->_size) {
		SQObject &o = s->_vals[s->_top];
		if(!(o._type & SQOBJECT_REF_COUNTED)) {
			o._type = OT_INTEGER;
			o._unVal.nInteger = n;
			s->_top++;
			return;
		}
	}
	sq_pushinteger_general(v, n);
}
inline SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i)
{
	const SQVMStackView *s =
	    reinterpret_cast<const SQVMStackView *>(reinterpret_cast<const char *>(v) + SQ_VM_STACK_VIEW_OFFSET);
	if(SQUnsignedInteger(idx) - 1 < SQUnsignedInteger(s->_top - s->_stack_base)) {
		const SQObject &o = s->_vals[s->_stack_base + idx - 1];
		if(o._type == OT_INTEGER) {
			*i = o._unVal.nInteger;
			return SQ_OK;
		}
	}
	return sq_getinteger_general(v, idx, i);
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c);
SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar **c, SQInteger *size);
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread);
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p);
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag);
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx);
SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po);

// Object handles and pinned references.
void sq_resetobject(HSQOBJECT *po);
const SQChar *sq_objtostring(const HSQOBJECT *o);
SQInteger sq_objtointeger(const HSQOBJECT *o);
SQFloat sq_objtofloat(const HSQOBJECT *o);
SQBool sq_objtobool(const HSQOBJECT *o);
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o);
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po);
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po);
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po);
SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM v, const HSQOBJECT *po);

// Native closures.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars);
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask);
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name);
// Pushes a native closure without free variables, named for call stacks and
// with its parameter check; the result is that of the check.
SQRESULT sq_pushnativeclosure(HSQUIRRELVM v, SQFUNCTION func, const SQChar *name, SQInteger nparamscheck,
                              const SQChar *typemask);
// Adds each function of the list (ended by an entry without a name) as a new
// slot of its name to the table or class on top of the stack.
void sq_registerfunctions(HSQUIRRELVM v, const SQRegFunction *funcs);
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQInteger *nparams, SQInteger *nfreevars);
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx);
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval);

// Containers.
void sq_newtable(HSQUIRRELVM v);
void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity);
void sq_newarray(HSQUIRRELVM v, SQInteger size);
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size);
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize);
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx);
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos);
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx);

// Slots.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval);
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic);

// Delegates and iteration.
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t);

// Classes and instances.
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase);
// 1 when the instance on top is of the class below it (or derives from it), else 0.
SQRESULT sq_instanceof(HSQUIRRELVM v);
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p);
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag);
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag);
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag);
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag);
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize);
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook);
SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle);
SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle);
SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle);

// Weak references.
void sq_weakref(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx);

// Calls, compilation, errors and suspension.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror);
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror);
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f);
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror);
SQRESULT sq_suspendvm(HSQUIRRELVM v);
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool throwerror);
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err);
SQRESULT sq_throwobject(HSQUIRRELVM v);
void sq_getlasterror(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);
SQRESULT sq_getcallee(HSQUIRRELVM v);
const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx);
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up);
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up);
SQInteger sq_collectgarbage(HSQUIRRELVM v);
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v);

// Budgeted calls. A host call adds `ops` to the budget of an idle VM that
// holds less than four times that; when the budget is spent the call fails
// (throw_on_exhaustion) or the VM suspends, to be continued by sq_resumevm.
SQRESULT sq_call_restricted(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool throw_on_exhaustion,
                            SQInteger ops);
SQRESULT sq_resumevm(HSQUIRRELVM v, SQBool retval, SQInteger ops);
// Delivers the top value as the result of the native call that suspended
// the VM, and pops it.
void sq_setwakeupretvalue(HSQUIRRELVM v);
// False while the VM waits for a value from the host.
bool sq_canresumevm(HSQUIRRELVM v);
// Native functions pushing the budget counters.
SQInteger sq_get_ops_total(HSQUIRRELVM v);
SQInteger sq_get_ops_remaing(HSQUIRRELVM v);

// The suspend blocker: a host function, named by a text the caller owns,
// during which the VM must not suspend. Natives that suspend ask for it;
// the engine itself never reads it.
void register_vm(HSQUIRRELVM v);
void unregister_vm(HSQUIRRELVM v);
void sq_block_suspend(HSQUIRRELVM v, const char *name);
const char *sq_get_suspend_blocker(HSQUIRRELVM v);

// Fills the root table of a new VM with the base library.
SQRESULT sq_base_register(HSQUIRRELVM v);

// Raises a formatted error; returns -1 for a native function to return.
SQRESULT sq_raise_error(HSQUIRRELVM v, const SQChar *s, ...) __attribute__((format(printf, 2, 3)));
// The user pointer of the instance at idx whose class (or a base) carries
// the tag; otherwise null with "Expected instance of class %s.".
SQUserPointer get_instanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag, const char *name);

#endif

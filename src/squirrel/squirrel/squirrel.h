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

#endif

// Error raising of the script machine, the printing of values inside error
// messages, and the description of call frames for error reports.

#include "sqvm.h"
#include "sqnumber.h"

#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"

#include <cstdio>
#include <cstring>

// Raising only records the error in `_last_error`, replacing the previous one; it does not unwind
// anything. Text beyond the buffer is cut, not written past it.
void SQVM::Raise_Error_vl(const SQChar *s, va_list vl)
{
	// The message is bounded by the length of the format plus 100 bytes.
	// Short ones are formatted on the stack, so that an argument pointing
	// into the scratch buffer stays valid while it is read.
	SQInteger buffersize = SQInteger(strlen(s)) + 100;
	// With 512 bytes here, formats of up to 412 characters stay off the scratch pad.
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

// Only strings, integers and floats show their value; everything else, including bools and null,
// prints as its type name.
SQObjectPtr SQVM::PrintObjVal(const SQObjectPtr &o)
{
	SQChar buf[50];
	switch(sq_type(o)) {
		case OT_STRING:
			return o;
		case OT_INTEGER:
			snprintf(buf, sizeof(buf), "%lld", (long long)_integer(o));
			break;
		case OT_FLOAT:
			sq_format_float(buf, sizeof(buf), "%.14g", double(_float(o)));
			break;
		default: {
			const SQChar *name = GetTypeName(o);
			return SQObjectPtr(SQString::Create(_ss(this), name ? name : "unknown", -1));
		}
	}
	return SQObjectPtr(SQString::Create(_ss(this), buf, -1));
}

void SQVM::Raise_IdxError(const SQObjectPtr &o)
{
	// The local reference keeps the printed string alive while its characters are being formatted.
	SQObjectPtr oval = PrintObjVal(o);
	Raise_Error("the index '%.50s' does not exist", _stringval(oval));
}

void SQVM::Raise_CompareError(const SQObject &o1, const SQObject &o2)
{
	SQObjectPtr oval1 = PrintObjVal(o1), oval2 = PrintObjVal(o2);
	Raise_Error("comparison between '%.50s' and '%.50s'", _stringval(oval1), _stringval(oval2));
}

// Each of the low 16 bits of `typemask` stands for one type, listed lowest bit first and joined
// with '|'. Bits without a name are skipped, and a zero mask gives an empty list.
void SQVM::Raise_ParamTypeError(SQInteger nparam, SQInteger typemask, SQInteger type)
{
	// At most 16 names of at most 8 bytes, each with its separator.
	SQChar exptypes[16 * 9 + 1];
	size_t len = 0;
	exptypes[0] = 0;
	for(SQInteger i = 0; i < 16; i++) {
		SQInteger mask = SQInteger(1) << i;
		if(typemask & mask) {
			const SQChar *name = IdType2Name(SQObjectType(mask));
			if(!name) {
				continue;
			}
			size_t n = strlen(name);
			// The 2 reserves room for a separator and the terminator. In the fullest case, 15
			// names of 8 bytes with 14 separators make 134, and 134 + 8 + 2 = 144 still fits in
			// 145.
			if(len + n + 2 > sizeof(exptypes)) {
				break;
			}
			if(len) {
				exptypes[len++] = '|';
			}
			memcpy(exptypes + len, name, n);
			len += n;
			exptypes[len] = 0;
		}
	}
	const SQChar *found = IdType2Name(SQObjectType(type));
	Raise_Error("parameter %d has an invalid type '%s' ; expected: '%s'", int(nparam), found ? found : "unknown",
	            exptypes);
}

// --- frame descriptions -----------------------------------------------------------

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si)
{
	if(level < 0 || level >= v->_frame_count) {
		return SQ_ERROR;
	}
	// Level 0 is the innermost frame: with three frames, level 0 reads index 2 and level 2 reads
	// index 0.
	const SQVM::CallInfo &ci = v->_frames[v->_frame_count - level - 1];
	si->funcname = nullptr;
	si->source = nullptr;
	si->line = 0;
	switch(sq_type(ci._closure)) {
		case OT_CLOSURE: {
			SQFunctionProto *func = _closure(ci._closure)->_function;
			if(sq_type(func->_name) == OT_STRING) {
				// The pointer is borrowed from the function's own string, so it must not be freed
				// or kept beyond that string's life.
				si->funcname = _stringval(func->_name);
			}
			if(sq_type(func->_sourcename) == OT_STRING) {
				si->source = _stringval(func->_sourcename);
			}
			// The line follows the frame's current instruction, unlike `sq_getfunctioninfo`, which
			// reports the first line entry.
			si->line = func->GetLine(ci._ip);
			break;
		}
		case OT_NATIVECLOSURE: {
			SQNativeClosure *nc = _nativeclosure(ci._closure);
			si->source = "NATIVE";
			si->funcname = sq_type(nc->_name) == OT_STRING ? _stringval(nc->_name) : "unknown";
			si->line = -1;
			break;
		}
		default:
			break;
	}
	return SQ_OK;
}

// Native frames and levels out of range both fail with the same error, leaving `fi` untouched.
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi)
{
	if(level >= 0 && level < v->_frame_count) {
		const SQVM::CallInfo &ci = v->_frames[v->_frame_count - level - 1];
		if(sq_type(ci._closure) == OT_CLOSURE) {
			SQFunctionProto *func = _closure(ci._closure)->_function;
			// The prototype's address serves as the id, so closures sharing a prototype report the
			// same one.
			fi->funcid = func;
			fi->name = sq_type(func->_name) == OT_STRING ? _stringval(func->_name) : "unknown";
			fi->source = sq_type(func->_sourcename) == OT_STRING ? _stringval(func->_sourcename) : "unknown";
			fi->line = func->_nlineinfos > 0 ? func->_lineinfos[0]._line : -1;
			return SQ_OK;
		}
	}
	v->Raise_Error("the object is not a closure");
	return SQ_ERROR;
}

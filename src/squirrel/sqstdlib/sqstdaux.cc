// Error reports of a VM: the call stack with its locals, runtime errors and
// compiler errors, marked up for the error window.

#include "sqstdaux.h"

#include <cinttypes>

namespace {

// The line of one local's value, the value being on top of the stack. Script
// text (names, strings) always goes in as an argument, never as the format.
void print_local(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar *name)
{
	// The branches read the value in place and leave the stack height as they found it, because
	// the caller pops exactly one value afterwards. A type without a branch prints no line.
	switch(sq_gettype(v, -1)) {
		case OT_NULL: pf(v, "- - - [%s] NULL\n", name); break;
		case OT_INTEGER: {
			SQInteger i = 0;
			sq_getinteger(v, -1, &i);
			pf(v, "- - - [%s] %" PRId64 "\n", name, int64_t(i));
			break;
		}
		case OT_FLOAT: {
			SQFloat f = 0;
			sq_getfloat(v, -1, &f);
			pf(v, "- - - [%s] %.14g\n", name, double(f));
			break;
		}
		case OT_BOOL: {
			SQBool b = 0;
			sq_getbool(v, -1, &b);
			pf(v, "- - - [%s] %s\n", name, b ? "true" : "false");
			break;
		}
		case OT_STRING: {
			const SQChar *s = "";
			sq_getstring(v, -1, &s);
			pf(v, "- - - [%s] \"%s\"\n", name, s);
			break;
		}
		case OT_TABLE: pf(v, "- - - [%s] TABLE\n", name); break;
		case OT_ARRAY: pf(v, "- - - [%s] ARRAY\n", name); break;
		case OT_CLOSURE: pf(v, "- - - [%s] CLOSURE\n", name); break;
		case OT_NATIVECLOSURE: pf(v, "- - - [%s] NATIVECLOSURE\n", name); break;
		case OT_GENERATOR: pf(v, "- - - [%s] GENERATOR\n", name); break;
		case OT_USERPOINTER: pf(v, "- - - [%s] USERPOINTER\n", name); break;
		case OT_USERDATA: pf(v, "- - - [%s] USERDATA\n", name); break;
		case OT_THREAD: pf(v, "- - - [%s] THREAD\n", name); break;
		case OT_CLASS: pf(v, "- - - [%s] CLASS\n", name); break;
		case OT_WEAKREF: pf(v, "- - - [%s] WEAKREF\n", name); break;
		case OT_INSTANCE: {
			// The class name comes from the class attributes: the class is pushed, a null key asks
			// for the attributes of the class itself, and their "classname" slot is used if it is
			// a string. Any step may fail, so the old stack top is kept to drop whatever was
			// pushed.
			SQInteger top = sq_gettop(v);
			const SQChar *classname = nullptr;
			if(SQ_SUCCEEDED(sq_getclass(v, -1))) {
				sq_pushnull(v);
				if(SQ_SUCCEEDED(sq_getattributes(v, -2)) && sq_gettype(v, -1) == OT_TABLE) {
					sq_pushstring(v, "classname", -1);
					if(SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_STRING) {
						sq_getstring(v, -1, &classname);
					}
				}
			}
			if(classname) {
				pf(v, "- - - [%s] INSTANCE(%s)\n", name, classname);
			}
			else {
				pf(v, "- - - [%s] INSTANCE\n", name);
			}
			// The name is printed before this point because classname points into a string that
			// the stack still holds. A failed lookup leaves an error in the VM, which must not
			// outlive the report.
			sq_reseterror(v);
			sq_settop(v, top);
			break;
		}
		default: break;
	}
}

} // namespace

// Walks outward from level 1, since level 0 is the running function, until sq_stackinfos finds no
// further level. Without an error function nothing is written.
void sqstd_printcallstack(HSQUIRRELVM v)
{
	SQPRINTFUNCTION pf = sq_geterrorfunc(v);
	if(!pf) {
		return;
	}
	pf(v, "\nCALLSTACK\n");
	SQStackInfos si;
	// A runaway recursion has thousands of levels: the innermost ones tell
	// what happened, the rest would only bloat the report.
	const SQInteger shown = 64;
	for(SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++) {
		if(level > shown) {
			// Counts the levels from this one outward without printing them. With 100 levels, 1 to
			// 64 are printed and 65 to 100 are counted, which reports 36 more.
			SQInteger more = 0;
			while(SQ_SUCCEEDED(sq_stackinfos(v, level + more, &si))) {
				more++;
			}
			pf(v, "- - %" PRId64 " more levels\n", int64_t(more));
			break;
		}
		pf(v, "<em>* FUNCTION [%s()] <br>* %s", si.funcname ? si.funcname : "unknown",
		   si.source ? si.source : "unknown");
		if(si.line > 0) {
			pf(v, "* line [%" PRId64 "]", int64_t(si.line));
		}
		pf(v, "</em>\n");
		pf(v, "- - LOCALS\n");
		for(SQUnsignedInteger i = 0;; i++) {
			// sq_getlocal pushes the value when it returns a name and pushes nothing when it
			// returns null, so the pop below belongs to the named case only.
			const SQChar *name = sq_getlocal(v, SQUnsignedInteger(level), i);
			if(!name) {
				break;
			}
			print_local(v, pf, name);
			sq_pop(v, 1);
		}
	}
}

// Runs as the VM's error handler: slot 1 holds "this" and slot 2 the thrown value. A value that is
// not a string is reported as unknown. Returning 0 means no result is pushed.
SQInteger _sqstd_aux_printerror(HSQUIRRELVM v)
{
	SQPRINTFUNCTION pf = sq_geterrorfunc(v);
	if(!pf) {
		return 0;
	}
	pf(v, "<error>");
	if(sq_gettop(v) >= 1) {
		const SQChar *err = nullptr;
		if(sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &err))) {
			pf(v, "\n<st>Error: [%s]</st>\n", err);
		}
		else {
			pf(v, "\n<st>Error: [unknown]</st>\n");
		}
		sqstd_printcallstack(v);
	}
	pf(v, "</error>");
	return 0;
}

void _sqstd_compiler_error(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line,
                           SQInteger column)
{
	SQPRINTFUNCTION pf = sq_geterrorfunc(v);
	if(!pf) {
		return;
	}
	pf(v, "<error>");
	// Missing texts are replaced because "%s" must not be given a null pointer.
	pf(v, "%s line = (%" PRId64 ") column = (%" PRId64 ") : error %s\n", source ? source : "unknown",
	   int64_t(line), int64_t(column), desc ? desc : "");
	pf(v, "</error>");
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
	sq_setcompilererrorhandler(v, _sqstd_compiler_error);
	// The compile handler is a plain C function, but the run-time handler must be a closure.
	// sq_seterrorhandler takes it off the stack, so the height is unchanged on return.
	sq_newclosure(v, _sqstd_aux_printerror, 0);
	sq_seterrorhandler(v);
}

// Registering native functions as script functions and methods, and the
// log of their script types.

#include "api_function.h"

#include "../kelsys.h"
#include "../dataobj/environment.h"
#include "../utils/log.h"

#include <cstdio>

namespace script_api {

namespace {

// Null while no log is open, which turns log_squirrel_type into a no-op; also null when the file
// could not be created.
FILE *type_log = nullptr;
// Null until a class is opened, then the open class's name ("" between).
plainstring current_class;

} // namespace

void start_squirrel_type_logging(const char *suffix)
{
	if(env_t::verbose_debug <= 1) {
		return;
	}
	// A log still open is finished first, so that it gets its closing brace and its handle is not
	// lost when type_log is overwritten.
	end_squirrel_type_logging();
	char name[256];
	snprintf(name, sizeof(name), "squirrel_types_%s.awk", suffix ? suffix : "");
	type_log = dr_fopen(name, "w");
	if(type_log) {
		fprintf(type_log, "# file used to generate doxygen documentation of squirrel API\n");
		fprintf(type_log, "# needs to be copied to trunk/script/api\n");
		fprintf(type_log, "BEGIN {\n");
	}
}

void end_squirrel_type_logging()
{
	if(type_log) {
		fprintf(type_log, "}\n");
		fclose(type_log);
		type_log = nullptr;
	}
}

void set_squirrel_type_class(const char *name)
{
	current_class = name;
}

void log_squirrel_type(const std::string &classname, const char *name, const std::string &signature)
{
	if(!type_log) {
		return;
	}
	const char *cls = classname == "void" ? (current_class.c_str() ? current_class.c_str() : "") : classname.c_str();
	fprintf(type_log, "\texport_types[\"%s::%s\"] = \"%s\"\n", cls, name, signature.c_str());
}

void new_slot_checked(HSQUIRRELVM vm, const char *name, bool is_static)
{
	// Expects the value at -1, its key at -2 and the table or class at -3.
	if(SQ_FAILED(sq_newslot(vm, -3, is_static))) {
		// A refused slot would silently drop part of the API.
		sq_getlasterror(vm);
		const SQChar *err = nullptr;
		if(SQ_FAILED(sq_getstring(vm, -1, &err))) {
			err = "unknown error";
		}
		dbg->error("script_api::register", "cannot register %s::%s: %s",
		           current_class.c_str() ? current_class.c_str() : "", name, err);
		// Popped only after logging, because err points into the string held on the stack.
		sq_poptop(vm);
	}
}

void register_function(HSQUIRRELVM vm, SQFUNCTION fn, const char *name, SQInteger nparams, const char *typemask,
                       bool is_static)
{
	sq_pushstring(vm, name, -1);
	sq_pushnativeclosure(vm, fn, name, nparams, typemask);
	new_slot_checked(vm, name, is_static);
}

namespace {

sint32 next_index(sint32 previous)
{
	// Adding in unsigned arithmetic avoids signed overflow: the largest sint32 wraps to a negative
	// index, which the caller turns into null.
	return (sint32)((uint32)previous + 1);
}

} // namespace

SQInteger generic_get_next_f(HSQUIRRELVM vm, uint32 count, sint32 (*next)(sint32 previous))
{
	// Anything but an integer on top, such as the null at the start, begins at index 0 without
	// asking next.
	sint32 index = 0;
	if(sq_gettype(vm, -1) == OT_INTEGER) {
		const sint32 previous = (sint32)(uint32)get_integer(vm, -1);
		if(previous < 0) {
			sq_pushnull(vm);
			return 1;
		}
		index = next(previous);
	}
	// With count 3, null gives 0, then 0 gives 1, 1 gives 2, and 2 gives 3, which is out of range
	// and ends the loop with null. With count 0 the first call already gives null.
	if(index >= 0 && (uint32)index < count) {
		sq_pushinteger(vm, index);
	}
	else {
		sq_pushnull(vm);
	}
	return 1;
}

SQInteger generic_get_next(HSQUIRRELVM vm, uint32 count)
{
	return generic_get_next_f(vm, count, &next_index);
}

} // namespace script_api

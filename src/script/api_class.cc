// Creating and reopening script classes for registration.

#include "api_class.h"

#include "api_function.h"
#include "../utils/log.h"

namespace script_api {

namespace {

// Pushes root[name] when it is a class; otherwise pushes nothing.
bool push_root_class(HSQUIRRELVM vm, const char *name)
{
	sq_pushroottable(vm);
	sq_pushstring(vm, name, -1);
	if(SQ_FAILED(sq_get(vm, -2))) {
		sq_poptop(vm);
		return false;
	}
	if(sq_gettype(vm, -1) != OT_CLASS) {
		sq_pop(vm, 2);
		return false;
	}
	// Takes the root table out from under the class, so that success adds exactly one value. Both
	// failure paths above add none, and callers rely on this to keep the stack balanced.
	sq_remove(vm, -2);
	return true;
}

} // namespace

SQInteger create_class(HSQUIRRELVM vm, const char *name, const char *base)
{
	set_squirrel_type_class(name);
	sq_pushroottable(vm);
	sq_pushstring(vm, name, -1);
	bool derived = false;
	if(base) {
		if(push_root_class(vm, base)) {
			derived = true;
		}
		else {
			sq_raise_error(vm, "base class %s to derive %s from it not found", base, name);
			dbg->error("script_api::create_class", "base class '%s' to derive %s from it not found", base, name);
		}
	}
	// The stack now holds root, name and, when derived, the base, which sq_newclass takes off
	// again. The new class then sits right above its name, with the root table at -3 for
	// sq_newslot.
	sq_newclass(vm, derived);
	if(SQ_FAILED(sq_newslot(vm, -3, SQFalse))) {
		dbg->error("script_api::create_class", "class %s could not be stored", name);
		sq_poptop(vm);
		sq_newclass(vm, SQFalse);
		return 0;
	}
	// Storing the class took it off the stack, so it is fetched back by name and the root table
	// removed, leaving the class alone for the registrations.
	sq_pushstring(vm, name, -1);
	sq_rawget(vm, -2);
	sq_remove(vm, -2);
	return 0;
}

SQInteger begin_class(HSQUIRRELVM vm, const char *name, const char *)
{
	set_squirrel_type_class(name);
	if(push_root_class(vm, name)) {
		return 0;
	}
	sq_raise_error(vm, "class %s not found", name);
	sq_newclass(vm, SQFalse);
	return -1;
}

SQInteger push_class(HSQUIRRELVM vm, const char *name)
{
	if(push_root_class(vm, name)) {
		return 0;
	}
	sq_raise_error(vm, "class %s not found", name);
	return -1;
}

void end_class(HSQUIRRELVM vm)
{
	set_squirrel_type_class("");
	sq_poptop(vm);
}

} // namespace script_api

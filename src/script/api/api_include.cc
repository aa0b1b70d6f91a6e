// The script function include: runs another script file of the instance's
// folder in the root table.

#include "api.h"

#include "../../squirrel/sqstdlib/sqstdio.h"

#include <cstring>
#include <string>

namespace {

// A name stays inside the folder: relative, without a path component ".."
// (either separator counts) and without a NUL.
bool name_stays_inside(const char *name, SQInteger size)
{
	// strlen stops at the first NUL, so a length that differs from size reveals one inside the
	// name.
	if(size <= 0 || (SQInteger)strlen(name) != size) {
		return false;
	}
	if(name[0] == '/' || name[0] == '\\') {
		return false;
	}
	const char *part = name;
	while(true) {
		// For "lib/../x" the parts are "lib" and then "..", which is refused; "..x" is one part of
		// length 3 and passes.
		const size_t len = strcspn(part, "/\\");
		if(len == 2 && part[0] == '.' && part[1] == '.') {
			return false;
		}
		if(part[len] == 0) {
			return true;
		}
		part += len + 1;
	}
}

SQInteger include_aux(HSQUIRRELVM vm)
{
	const char *name = nullptr;
	SQInteger size = 0;
	if(SQ_FAILED(sq_getstringandsize(vm, 2, &name, &size)) || name == nullptr) {
		return sq_raise_error(vm, "Include got <NULL> filename");
	}
	const char *folder = nullptr;
	// The folder is the closure's free variable, which follows the two checked arguments, hence
	// index 3. It is null when export_include got no path, and then every include fails.
	if(sq_gettype(vm, 3) == OT_STRING) {
		sq_getstring(vm, 3, &folder);
	}
	if(folder == nullptr || !name_stays_inside(name, size)) {
		return sq_raise_error(vm, "Reading / compiling script %s failed", name);
	}
	const std::string path = std::string(folder) + "/" + name + ".nut";
	if(SQ_FAILED(sqstd_loadfile(vm, path.c_str(), SQTrue))) {
		return sq_raise_error(vm, "Reading / compiling script %s failed", name);
	}
	// The root table is the call's single argument, the script's "this", so what the script
	// defines at top level lands there.
	sq_pushroottable(vm);
	if(SQ_FAILED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 100000))) {
		sq_poptop(vm);
		return sq_raise_error(vm, "Call script %s failed", name);
	}
	if(sq_getvmstate(vm) == 2) {
		return sq_raise_error(vm, "Calling scriptfile %s took too long", name);
	}
	// The call consumed its argument but left the compiled closure on the stack.
	sq_poptop(vm);
	return 0;
}

} // namespace

void export_include(HSQUIRRELVM vm, const char *include_path)
{
	sq_pushstring(vm, "include", -1);
	if(include_path) {
		sq_pushstring(vm, include_path, -1);
	}
	else {
		sq_pushnull(vm);
	}
	sq_newclosure(vm, &include_aux, 1);
	sq_setnativeclosurename(vm, -1, "include");
	sq_setparamscheck(vm, 2, ".s");
	// Key and closure lie on top, so -3 is the table that the caller must have left at the top of
	// the stack.
	sq_newslot(vm, -3, SQFalse);
}

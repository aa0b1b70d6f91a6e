// The control functions of scripts: sleep and the instruction counters.

#include "api.h"

#include "../api_function.h"
#include "../script.h"

namespace {

// Hands the rest of the step back to the game; the script goes on at the
// thread's next resumption. Refused on the main VM and in host calls that
// must finish at once.
SQInteger sleep(HSQUIRRELVM vm)
{
	if(!script_vm_t::may_suspend(vm, "sleep")) {
		return -1;
	}
	return sq_suspendvm(vm);
}

} // namespace

void export_control(HSQUIRRELVM vm)
{
	script_api::register_function(vm, &sleep, "sleep", 1, ".");
	script_api::register_function(vm, &sq_get_ops_total, "get_ops_total", 1, ".");
	script_api::register_function(vm, &sq_get_ops_remaing, "get_ops_remaining", 1, ".");
}

// The script class gui.

#include "api.h"

#include "../api_class.h"

void export_gui(HSQUIRRELVM vm, bool /*scenario*/)
{
	// The scenario's message and window functions join the class when the
	// scenario window and the news exist.
	script_api::create_class(vm, "gui");
	script_api::end_class(vm);
}

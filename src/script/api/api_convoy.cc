// The script classes convoy_x (one convoy: name, position, owner, goods,
// schedule, line, vehicles, speed, loading, statistics and four commands)
// and convoy_list_x (the convoys of a stop, of a line or of the world).

#include "api.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../kelconvoi.h"

namespace script_api {

SQInteger param<convoi_t *>::push(HSQUIRRELVM vm, const convoi_t *cnv)
{
	if(!cnv || !cnv->self_handle().is_bound()) {
		sq_pushnull(vm);
		return 1;
	}
	return push_instance(vm, "convoy_x", cnv->self_handle().get_id());
}

} // namespace script_api

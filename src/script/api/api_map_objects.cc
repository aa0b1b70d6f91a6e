// The script classes of map objects: map_object_x and its kind classes.

#include "../api_param.h"

#include "../../kelobj.h"
#include "../../obj/gebaeude.h"

namespace script_api {

// Placeholders until the classes are registered: no object crosses yet.
obj_t *param<obj_t *>::get(HSQUIRRELVM, SQInteger)
{
	return nullptr;
}

SQInteger param<obj_t *>::push(HSQUIRRELVM vm, obj_t *)
{
	sq_pushnull(vm);
	return 1;
}

gebaeude_t *param<gebaeude_t *>::get(HSQUIRRELVM, SQInteger)
{
	return nullptr;
}

SQInteger param<gebaeude_t *>::push(HSQUIRRELVM vm, gebaeude_t *)
{
	sq_pushnull(vm);
	return 1;
}

} // namespace script_api

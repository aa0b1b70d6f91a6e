#ifndef SCRIPT_API_API_FACTORY_H
#define SCRIPT_API_API_FACTORY_H

// The command of factory_x: a prepared call of the rename tool as the public
// service, the only company the tool lets rename a factory.

#include "api_command.h"

class fabrik_t;

namespace script_api {

// "f<x>,<y>,<z>,<name>" with the factory's map position; a null name gives a
// call of no tool ("Called null tool").
call_tool_init factory_set_name(fabrik_t *fab, const char *name);

} // namespace script_api

#endif

#ifndef SCRIPT_API_API_CITY_H
#define SCRIPT_API_API_CITY_H

// The tool calls of city_x: each acts as the public service.

#include "api_command.h"

class stadt_t;

namespace script_api {

call_tool_init city_set_name(stadt_t *city, const char *name);
call_tool_work city_change_size(stadt_t *city, sint32 delta);
call_tool_init city_set_citygrowth(stadt_t *city, bool allow);

} // namespace script_api

#endif

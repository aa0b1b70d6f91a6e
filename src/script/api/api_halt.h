#ifndef SCRIPT_API_API_HALT_H
#define SCRIPT_API_API_HALT_H

// The command of halt_x: a prepared call of the rename tool, which checks
// that the acting company may act for the stop's owner.

#include "api_command.h"
#include "../../tpl/quickstone_tpl.h"

class haltestelle_t;
typedef quickstone_tpl<haltestelle_t> halthandle_t;

namespace script_api {

// "h<id>,<name>" for the rename tool, in the name of the stop's owner; a
// handle that names no stop fails with "Invalid halt provided".
call_tool_init halt_set_name(halthandle_t halt, const char *name);

} // namespace script_api

#endif

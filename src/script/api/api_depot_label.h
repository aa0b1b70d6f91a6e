#ifndef SCRIPT_API_API_DEPOT_LABEL_H
#define SCRIPT_API_API_DEPOT_LABEL_H

// The commands of depot_x and label_x. Like every change a script makes,
// they only prepare tool calls; the tools check who may act.

#include "api_command.h"

class convoi_t;
class depot_t;
class label_t;
class vehicle_desc_t;

namespace script_api {

// tool_change_depot_t "a": appends a vehicle of `desc` to the convoy in the
// depot; a convoy that is none (number 0, or gone) makes the tool assemble a
// new one. No descriptor: "Invalid vehicle_desc_x provided".
call_tool_init depot_append_vehicle(depot_t *depot, player_t *player, convoi_t *cnv, const vehicle_desc_t *desc);
// tool_change_depot_t "b" for one convoy; `all` gives "B", every convoy of
// the depot. A convoy that is gone fails with "Invalid convoy provided"
// rather than starting the whole depot.
call_tool_init depot_start_convoy(depot_t *depot, player_t *player, convoi_t *cnv, bool all);

// tool_marker_t at the square of `pos`; a null text fails with "Cannot
// create label with text == null".
call_tool_work label_create(koord pos, player_t *player, const char *text);
// tool_rename_t "m" for the label's owner.
call_tool_init label_set_text(label_t *label, const char *text);
// The text of the label's ground; null when there is none.
const char *label_get_text(label_t *label);

// The methods of the open classes depot_x and label_x.
void register_depot_methods(HSQUIRRELVM vm);
void register_label_methods(HSQUIRRELVM vm);

} // namespace script_api

#endif

#ifndef SCRIPT_API_API_CONVOY_H
#define SCRIPT_API_API_CONVOY_H

// The commands of convoy_x, as prepared tool calls.

#include "api_command.h"

class convoi_t;
class kelline_t;

namespace script_api {

// The rename tool for the convoy's owner: "c<id>,<name>".
call_tool_init convoy_set_name(convoi_t *cnv, const char *name);
// The convoy tool for `player`: "l,<convoy id>,<line id>"; a line that
// names nothing gives the error "Invalid line handle provided".
call_tool_init convoy_set_line(convoi_t *cnv, player_t *player, kelline_t *line);
// The convoy tool for `player` with the letter w (withdraw) or x (destroy):
// "<letter>,<id>"; any other letter gives "Invalid convoy tool called".
call_tool_init convoy_generic_tool(convoi_t *cnv, player_t *player, uint8 letter);

// Top speed in km/h of a convoy of this power (kW times gear) and weight
// (kg) under a speed limit in km/h.
uint32 calc_max_kmh(uint32 power, uint32 weight, sint32 speed_limit);
// Tiles a convoy at this speed covers in a month of the world.
uint32 kmh_to_tiles_per_month(uint32 kmh);

} // namespace script_api

#endif

#ifndef SCRIPT_API_API_LINE_H
#define SCRIPT_API_API_LINE_H

// The commands of line_x: prepared calls of the rename and line tools,
// which check that the acting company may act for the line's owner.

#include "api_command.h"

class kelline_t;
class schedule_t;

namespace script_api {

// "l<id>,<name>" for the rename tool, in the name of the line's owner.
call_tool_init line_set_name(kelline_t *line, const char *name);
// "g,<id>," and the schedule's text; fails with "Invalid schedule
// provided" without a schedule.
call_tool_init line_change_schedule(kelline_t *line, player_t *player, schedule_t *sched);
// "d,<id>"; a line with convoys fails with "Cannot delete lines with
// associated convoys" and sends nothing.
call_tool_init line_delete(kelline_t *line, player_t *player);

} // namespace script_api

#endif

#ifndef SCRIPT_API_API_COMMAND_H
#define SCRIPT_API_API_COMMAND_H

// Scripts change the world only through tools, exactly as a company would:
// an API function that changes something returns a prepared tool call, and
// pushing that call to the script runs the tool (at once in a local game;
// in a network game as a command, the script waiting until its own command
// has been executed here). The script class command_x holds any general
// tool for a script.

#include "../api_param.h"

#include "../../keltool.h"
#include "../../utils/plainstring.h"

class building_desc_t;
class bridge_desc_t;
class roadsign_desc_t;
class way_desc_t;

namespace script_api {

// A prepared tool call.
struct call_tool_base_t {
	// The tool to use, or null: then one is made from `id` for this call.
	tool_t *tool = nullptr;
	uint16 id = 0;
	// Given to a made tool as its parameter.
	plainstring default_param;
	// Modifier bits (TOOL_FLAG_SHIFT, TOOL_FLAG_CTRL) for a made tool.
	uint8 flags = 0;
	// The company to act for when the script has none of its own.
	player_t *player = nullptr;
	// Set: the call fails with this text and runs no tool.
	const char *error = nullptr;

	call_tool_base_t() = default;
	call_tool_base_t(tool_t *tool, uint16 id, const char *param, uint8 flags, player_t *player,
	                 const char *error = nullptr) :
		tool(tool), id(id), default_param(param), flags(flags), player(player), error(error)
	{
	}

	// A new tool of `id` with the parameter and the flags; null when the id
	// names none. The caller owns it; its parameter points into this call.
	tool_t *create_tool() const;
};

// A tool that acts in its init step.
struct call_tool_init : call_tool_base_t {
	using call_tool_base_t::call_tool_base_t;
	call_tool_init() = default;
};

// A tool that acts at a position, or from start to end.
struct call_tool_work : call_tool_base_t {
	koord3d start = koord3d::invalid;
	koord3d end = koord3d::invalid;
	bool twoclick = false;

	call_tool_work() = default;
	// One click at pos.
	call_tool_work(tool_t *tool, uint16 id, const char *param, uint8 flags, player_t *player, koord3d pos) :
		call_tool_base_t(tool, id, param, flags, player), start(pos)
	{
	}
	// From start to end.
	call_tool_work(tool_t *tool, uint16 id, const char *param, uint8 flags, player_t *player, koord3d start,
	               koord3d end) :
		call_tool_base_t(tool, id, param, flags, player), start(start), end(end), twoclick(true)
	{
	}
	// A call that fails with `error`.
	explicit call_tool_work(const char *error) { this->error = error; }
};

// Pushing runs the tool. The init call gives true (network: the init
// step's result); the work call null on success, else the tool's text.
// Failures before the tool acts are errors of the script call.
template<> struct param<call_tool_init> {
	static SQInteger push(HSQUIRRELVM vm, const call_tool_init &call);
	static std::string squirrel_type() { return "string"; }
};
template<> struct param<call_tool_work> {
	static SQInteger push(HSQUIRRELVM vm, const call_tool_work &call);
	static std::string squirrel_type() { return "string"; }
};

// The rename tool for `player`, of the object of kind letter `kind` at a
// position or by a number (handle id or company number). A null name
// makes a call of no tool ("Called null tool").
call_tool_init command_rename(player_t *player, char kind, koord3d pos, const char *name);
call_tool_init command_rename(player_t *player, char kind, uint32 number, const char *name);

// The tool of a command_x instance (its class carries the tag).
template<> struct param<tool_t *> {
	// Null, raising "Called from an instance different to tool_x", for
	// anything but a command_x instance.
	static tool_t *get(HSQUIRRELVM vm, SQInteger index);
	static const char *typemask() { return "x"; }
	static std::string squirrel_type() { return "command_x"; }
	static SQUserPointer tag();
};

// The static builders of command_x.
call_tool_work command_build_way(player_t *player, koord3d start, koord3d end, const way_desc_t *way, bool straight);
call_tool_work command_build_depot(player_t *player, koord3d pos, const building_desc_t *building);
call_tool_work command_build_station(player_t *player, koord3d pos, const building_desc_t *building);
call_tool_work command_build_bridge(player_t *player, koord3d start, koord3d end, const bridge_desc_t *bridge);
call_tool_work command_build_bridge_at(player_t *player, koord3d pos, const bridge_desc_t *bridge);
call_tool_work command_set_slope(player_t *player, koord3d pos, my_slope_t slope);
call_tool_work command_restore_slope(player_t *player, koord3d pos);
call_tool_work command_build_sign_at(player_t *player, koord3d pos, const roadsign_desc_t *sign);

} // namespace script_api

#endif

// Running tools for scripts, and the script class command_x.

#include "api_command.h"

#include "api.h"
#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../script.h"
#include "../../dataobj/environment.h"
#include "../../kelworld.h"

#include <cstdio>
#include <memory>

namespace script_api {

tool_t *call_tool_base_t::create_tool() const
{
	tool_t *t = ::create_tool(id);
	if(t) {
		t->default_param = default_param.c_str();
		t->flags = flags;
	}
	return t;
}

namespace {

// Deletes the tool made for one push on every path.
struct temporary_tool_t {
	std::unique_ptr<tool_t> owned;
	~temporary_tool_t()
	{
		if(auto *two = dynamic_cast<two_click_tool_t *>(owned.get())) {
			// A start marker must not outlive its tool.
			two->cleanup(true);
		}
	}
};

// The steps every push starts with: the error of the call, the tool (made
// when the call has none), its flags and the acting company. Null on
// success, else the error text.
const char *prepare_call(HSQUIRRELVM vm, const call_tool_base_t &call, temporary_tool_t &temp, tool_t *&tool,
                         player_t *&player)
{
	if(call.error) {
		return *call.error ? call.error : "Strange error occured";
	}
	tool = call.tool;
	if(!tool) {
		tool = call.create_tool();
		if(!tool) {
			return "Called null tool";
		}
		temp.owned.reset(tool);
	}
	// Called by a script: the tool never becomes a selected tool.
	tool->flags = (uint8)((tool->flags & (TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL)) | TOOL_FLAG_SCRIPT);
	player = get_my_player(vm);
	if(!player) {
		// A script without a company of its own acts for the given one and
		// stands above the scenario's rules.
		player = call.player;
		tool->flags |= TOOL_FLAG_NO_CHECK;
		if(!player) {
			return "Called tool with player == null";
		}
	}
	return nullptr;
}

SQInteger fail(HSQUIRRELVM vm, const char *text)
{
	return sq_raise_error(vm, "%s", text);
}

// Network game: the script waits under the key until its command has been
// executed here.
SQInteger suspend_for(HSQUIRRELVM vm, uint32 key)
{
	suspended_scripts_t::register_suspended_script(key, vm);
	return sq_suspendvm(vm);
}

} // namespace


SQInteger param<call_tool_work>::push(HSQUIRRELVM vm, const call_tool_work &call)
{
	temporary_tool_t temp;
	tool_t *tool = nullptr;
	player_t *player = nullptr;
	if(const char *err = prepare_call(vm, call, temp, tool, player)) {
		return fail(vm, err);
	}
	const uint8 flags = tool->flags;
	if(!tool->is_init_network_save()) {
		return fail(vm, "Initializing tool has side effects");
	}
	if(!tool->init(player)) {
		return fail(vm, "Error during initializing tool");
	}
	tool->flags = flags;
	if(tool->is_work_network_save()) {
		return fail(vm, "Tool has no effects");
	}
	if(call.twoclick) {
		if(!dynamic_cast<two_click_tool_t *>(tool)) {
			return fail(vm, "Cannot call this tool with two coordinates");
		}
		if(!tool->is_work_here_network_save(player, call.start)) {
			return fail(vm, "First click has side effects");
		}
	}
	else if(tool->is_work_here_network_save(player, call.start)) {
		return fail(vm, "Tool has no effects");
	}
	if(env_t::networkmode && !script_vm_t::may_suspend(vm, "this tool")) {
		return -1;
	}
	karte_t *welt = karte_t::world;
	bool suspended = false;
	if(call.twoclick) {
		// Only sets the start: runs here and never waits. Many tools answer
		// a start they took with an empty text, so whether the start holds
		// tells a failed first click from a good one.
		const char *err = welt->call_work(tool, player, call.start, suspended);
		if(static_cast<two_click_tool_t *>(tool)->is_first_click()) {
			if(!err) {
				sq_pushnull(vm);
				return 1;
			}
			return param<const char *>::push(vm, err);
		}
	}
	const uint32 key = suspended_scripts_t::get_unique_key(tool);
	tool->callback_id = key;
	const char *result = welt->call_work(tool, player, call.twoclick ? call.end : call.start, suspended);
	if(suspended) {
		return suspend_for(vm, key);
	}
	if(result) {
		return param<const char *>::push(vm, result);
	}
	sq_pushnull(vm);
	return 1;
}


SQInteger param<call_tool_init>::push(HSQUIRRELVM vm, const call_tool_init &call)
{
	temporary_tool_t temp;
	tool_t *tool = nullptr;
	player_t *player = nullptr;
	if(const char *err = prepare_call(vm, call, temp, tool, player)) {
		return fail(vm, err);
	}
	if(env_t::networkmode && !script_vm_t::may_suspend(vm, "this tool")) {
		return -1;
	}
	const uint32 key = suspended_scripts_t::get_unique_key(tool);
	tool->callback_id = key;
	karte_t::world->set_tool(tool, player);
	if(env_t::networkmode && tool->callback_id == key) {
		return suspend_for(vm, key);
	}
	// Nothing went to the server (the use was refused, or it was selected
	// here): the script goes on at once, as in a single game.
	sq_pushbool(vm, SQTrue);
	return 1;
}


call_tool_init command_rename(player_t *player, char kind, koord3d pos, const char *name)
{
	char text[1024] = "";
	if(name) {
		snprintf(text, sizeof(text), "%c%s,%s", kind, pos.get_str(), name);
	}
	return call_tool_init(nullptr, name ? (uint16)(SIMPLE_TOOL | TOOL_RENAME) : (uint16)0, text, 0, player);
}

call_tool_init command_rename(player_t *player, char kind, uint32 number, const char *name)
{
	char text[1024] = "";
	if(name) {
		snprintf(text, sizeof(text), "%c%u,%s", kind, number, name);
	}
	return call_tool_init(nullptr, name ? (uint16)(SIMPLE_TOOL | TOOL_RENAME) : (uint16)0, text, 0, player);
}


// --- command_x ---------------------------------------------------------------------

namespace {

// The native object of a command_x instance.
struct my_tool_t {
	tool_t *tool;
	// The parameter text of the last work call.
	plainstring param;
	explicit my_tool_t(tool_t *t) : tool(t) {}
	~my_tool_t() { delete tool; }
	my_tool_t(const my_tool_t &) = delete;
	my_tool_t &operator=(const my_tool_t &) = delete;
};

my_tool_t *get_my_tool(HSQUIRRELVM vm, SQInteger index)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, index, &up, param<tool_t *>::tag())) || !up) {
		return nullptr;
	}
	return static_cast<my_tool_t *>(up);
}

SQInteger command_constructor(HSQUIRRELVM vm)
{
	const uint16 id = param<uint16>::get(vm, 2);
	tool_t *tool = (id & GENERAL_TOOL) ? ::create_tool(id) : nullptr;
	if(!tool) {
		return sq_raise_error(vm, "Invalid tool called (%d / 0x%x)", id & 0xfff, id);
	}
	// A constructor called again on a made instance replaces its tool.
	delete get_my_tool(vm, 1);
	sq_setinstanceup(vm, 1, new my_tool_t(tool));
	sq_setreleasehook(vm, 1, &command_release_hook<my_tool_t>);
	return 0;
}

SQInteger command_work(HSQUIRRELVM vm)
{
	const SQInteger top = sq_gettop(vm);
	my_tool_t *mt = get_my_tool(vm, 1);
	if(!mt) {
		return sq_raise_error(vm, "Called from an instance different to tool_x");
	}
	player_t *player = param<player_t *>::get(vm, 2);
	const koord3d start = param<koord3d>::get(vm, 3);
	koord3d end = koord3d::invalid;
	const char *text = nullptr;
	if(top >= 4) {
		const SQChar *s = nullptr;
		if(sq_gettype(vm, top) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, top, &s))) {
			text = s;
		}
	}
	const bool twoclick = top >= 5;
	if(twoclick) {
		end = param<koord3d>::get(vm, 4);
	}
	mt->param = text;
	mt->tool->default_param = mt->param.c_str();
	call_tool_work call = twoclick ? call_tool_work(mt->tool, 0, nullptr, 0, player, start, end)
	                               : call_tool_work(mt->tool, 0, nullptr, 0, player, start);
	return param<call_tool_work>::push(vm, call);
}

uint8 command_get_flags(tool_t *tool)
{
	return tool->flags & (TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL);
}

void command_set_flags(tool_t *tool, uint8 f)
{
	tool->flags = f & (TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL);
}

const char *desc_name(const obj_named_desc_t *desc)
{
	return get_desc_name(desc);
}

} // namespace


SQUserPointer param<tool_t *>::tag()
{
	static const char unique = 0;
	return (SQUserPointer)&unique;
}

tool_t *param<tool_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	my_tool_t *mt = get_my_tool(vm, index);
	if(!mt) {
		sq_raise_error(vm, "Called from an instance different to tool_x");
		return nullptr;
	}
	return mt->tool;
}


call_tool_work command_build_way(player_t *player, koord3d start, koord3d end, const way_desc_t *way, bool straight)
{
	if(!way) {
		return call_tool_work("No way provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_WAY, desc_name(way), straight ? TOOL_FLAG_CTRL : 0,
	                      player, start, end);
}

call_tool_work command_build_depot(player_t *player, koord3d pos, const building_desc_t *building)
{
	if(!building || building->get_type() != building_desc_t::depot) {
		return call_tool_work("No depot provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_DEPOT, desc_name(building), 0, player, pos);
}

call_tool_work command_build_station(player_t *player, koord3d pos, const building_desc_t *building)
{
	// The stops, harbours, depots and their extensions (types 8 to 36).
	if(!building || building->get_type() < 8 || building->get_type() > building_desc_t::flat_harbour) {
		return call_tool_work("No building provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_STATION, desc_name(building), 0, player, pos);
}

call_tool_work command_build_bridge(player_t *player, koord3d start, koord3d end, const bridge_desc_t *bridge)
{
	if(!bridge) {
		return call_tool_work("No bridge provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_BRIDGE, desc_name(bridge), TOOL_FLAG_CTRL, player, start,
	                      end);
}

call_tool_work command_build_bridge_at(player_t *player, koord3d pos, const bridge_desc_t *bridge)
{
	if(!bridge) {
		return call_tool_work("No bridge provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_BRIDGE, desc_name(bridge), 0, player, pos);
}

call_tool_work command_set_slope(player_t *player, koord3d pos, my_slope_t slope)
{
	char text[8];
	snprintf(text, sizeof(text), "%2d", (int)(uint8)slope.data);
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_SETSLOPE, text, 0, player, pos);
}

call_tool_work command_restore_slope(player_t *player, koord3d pos)
{
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_RESTORESLOPE, "", 0, player, pos);
}

call_tool_work command_build_sign_at(player_t *player, koord3d pos, const roadsign_desc_t *sign)
{
	if(!sign) {
		return call_tool_work("No sign provided");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_BUILD_ROADSIGN, desc_name(sign), 0, player, pos);
}

} // namespace script_api


void export_commands(HSQUIRRELVM vm)
{
	using namespace script_api;
	create_class(vm, "command_x");
	sq_settypetag(vm, -1, param<tool_t *>::tag());
	register_function(vm, &command_constructor, "constructor", 2, "xi");
	register_method(vm, &command_get_flags, "get_flags", true);
	register_method(vm, &command_set_flags, "set_flags", true);
	register_function(vm, &command_work, "work", -3, "x t|x|y t|x|y");
	register_method(vm, &command_build_way, "build_way", false, true);
	register_method(vm, &command_build_depot, "build_depot", false, true);
	register_method(vm, &command_build_station, "build_station", false, true);
	register_method(vm, &command_build_bridge, "build_bridge", false, true);
	register_method(vm, &command_build_bridge_at, "build_bridge_at", false, true);
	register_method(vm, &command_set_slope, "set_slope", false, true);
	register_method(vm, &command_restore_slope, "restore_slope", false, true);
	register_method(vm, &command_build_sign_at, "build_sign_at", false, true);
	end_class(vm);
}

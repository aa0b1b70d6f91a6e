// The commands of depot_x and label_x, and the convoys of a depot.

#include "api_depot_label.h"

#include "api_map_objects.h"
#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../boden/grund.h"
#include "../../descriptor/vehicle_desc.h"
#include "../../kelconvoi.h"
#include "../../keldepot.h"
#include "../../kelworld.h"
#include "../../obj/label.h"

#include <cstdio>

namespace script_api {

// Turns the depot and label calls of scripts into prepared tool calls, and reads back a depot's
// convoys and a label's text. The command functions change nothing themselves: they check their
// arguments and return a call that either names a tool with its parameter text or carries an error
// text. The two register functions bind them to the script classes, along with small wrappers that
// fix the choice between one convoy and all.
call_tool_init depot_append_vehicle(depot_t *depot, player_t *player, convoi_t *cnv, const vehicle_desc_t *desc)
{
	if(desc == nullptr) {
		return call_tool_init(nullptr, 0, "", 0, player, "Invalid vehicle_desc_x provided");
	}
	// Convoy 12 and a vehicle named Bus give a text ending in ",12,Bus"; without a convoy it ends
	// in ",0,Bus".
	const unsigned short number = cnv ? cnv->self_handle().get_id() : 0;
	char text[512];
	snprintf(text, sizeof(text), "%c,%s,%hu,%s", 'a', depot->get_pos().get_str(), number, desc->get_name());
	return call_tool_init(nullptr, (uint16)(SIMPLE_TOOL | TOOL_CHANGE_DEPOT), text, 0, player);
}

call_tool_init depot_start_convoy(depot_t *depot, player_t *player, convoi_t *cnv, bool all)
{
	if(!all && cnv == nullptr) {
		// A convoy that is gone is no reason to start every other one.
		return call_tool_init(nullptr, 0, "", 0, player, "Invalid convoy provided");
	}
	// With `all` set the convoy is not touched, so it may be null here; otherwise the check above
	// has ruled null out.
	const unsigned short number = all ? 0 : cnv->self_handle().get_id();
	char text[128];
	// Convoy 12 gives "b,<position>,12", and the whole depot gives "B,<position>,0".
	snprintf(text, sizeof(text), "%c,%s,%hu", all ? 'B' : 'b', depot->get_pos().get_str(), number);
	return call_tool_init(nullptr, (uint16)(SIMPLE_TOOL | TOOL_CHANGE_DEPOT), text, 0, player);
}

call_tool_work label_create(koord pos, player_t *player, const char *text)
{
	if(text == nullptr) {
		return call_tool_work("Cannot create label with text == null");
	}
	return call_tool_work(nullptr, (uint16)(GENERAL_TOOL | TOOL_MARKER), text, 0, player, koord3d(pos, 0));
}

// The acting player is taken from the label, not from the calling script.
call_tool_init label_set_text(label_t *label, const char *text)
{
	return command_rename(label->get_owner(), 'm', label->get_pos(), text);
}

// The text is read from the ground under the label, which is looked up again on each call.
const char *label_get_text(label_t *label)
{
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(label->get_pos()) : nullptr;
	return gr ? gr->get_text() : nullptr;
}

namespace {

call_tool_init start_one(depot_t *depot, player_t *player, convoi_t *cnv)
{
	return depot_start_convoy(depot, player, cnv, false);
}

// The null convoy is accepted because `all` is true.
call_tool_init start_all(depot_t *depot, player_t *player)
{
	return depot_start_convoy(depot, player, nullptr, true);
}

SQInteger depot_get_convoy_list(HSQUIRRELVM vm)
{
	const depot_t *depot = param<depot_t *>::get(vm, 1);
	if(!depot) {
		return -1;
	}
	// The handles are copied first: making the instances runs script code.
	static vector_tpl<convoihandle_t> list;
	// The list is static and still holds the handles of the previous call.
	list.clear();
	for(const convoihandle_t &cnv : depot->get_convoy_list()) {
		list.append(cnv);
	}
	sq_newarray(vm, 0);
	for(const convoihandle_t &cnv : list) {
		// A convoy that is null is pushed as null and also returns 1, so it keeps an entry in the
		// array.
		if(param<convoi_t *>::push(vm, cnv.get_rep()) != 1) {
			// Drops the unfinished array before reporting the failure.
			sq_poptop(vm);
			return -1;
		}
		// Pops the instance, leaving the array on top for the next round and finally as the
		// result.
		sq_arrayappend(vm, -2);
	}
	return 1;
}

} // namespace

void register_depot_methods(HSQUIRRELVM vm)
{
	register_method(vm, &depot_append_vehicle, "append_vehicle", true);
	register_method(vm, &start_one, "start_convoy", true);
	register_method(vm, &start_all, "start_all_convoys", true);
	register_function(vm, &depot_get_convoy_list, "get_convoy_list", 1, "x");
	log_squirrel_type("depot_x", "get_convoy_list", "array<convoy_x>()");
}

void register_label_methods(HSQUIRRELVM vm)
{
	// Unlike the other two, create takes a position rather than an existing label as its first
	// argument, hence the different flags.
	register_method(vm, &label_create, "create", false, true);
	register_method(vm, &label_set_text, "set_text", true);
	register_method(vm, &label_get_text, "get_text", true);
}

} // namespace script_api

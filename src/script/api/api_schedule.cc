// The script classes schedule_x and schedule_entry_x. A schedule reaches a
// script as a copy: a waytype and an array of entries (positions with a
// minimum load and a waiting-time shift). Changing the copy changes nothing
// in the game until it is handed to a command, which converts it back into
// the native schedule the instance owns.

#include "api.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../api_param.h"
#include "../../boden/grund.h"
#include "../../dataobj/schedule.h"
#include "../../kelhalt.h"
#include "../../kelworld.h"

namespace script_api {

namespace {

// Only schedule_x instances carry it, so only they convert to schedules.
SQUserPointer schedule_tag()
{
	static const char unique = 0;
	return (SQUserPointer)&unique;
}

// A new empty schedule of the kind that runs on a waytype; null for a
// waytype without schedules (overhead lines, power lines, "any", ...).
schedule_t *new_schedule_of(sint64 wt)
{
	switch(wt) {
		case road_wt: return new truck_schedule_t();
		case track_wt: return new train_schedule_t();
		case water_wt: return new ship_schedule_t();
		case monorail_wt: return new monorail_schedule_t();
		case maglev_wt: return new maglev_schedule_t();
		case tram_wt: return new tram_schedule_t();
		case narrowgauge_wt: return new narrowgauge_schedule_t();
		case air_wt: return new airplane_schedule_t();
		default: return nullptr;
	}
}

SQInteger absolute(HSQUIRRELVM vm, SQInteger index)
{
	return index < 0 ? sq_gettop(vm) + index + 1 : index;
}

// schedule_x(waytype, entries): the slots are set before the waytype is
// checked, as the slots are what the script reads back.
SQInteger schedule_constructor(HSQUIRRELVM vm)
{
	const SQInteger wt = get_integer(vm, 2);
	sq_pushstring(vm, "waytype", -1);
	sq_pushinteger(vm, wt);
	if(SQ_FAILED(sq_set(vm, 1))) {
		return SQ_ERROR;
	}
	sq_pushstring(vm, "entries", -1);
	sq_push(vm, 3);
	if(SQ_FAILED(sq_set(vm, 1))) {
		return SQ_ERROR;
	}
	schedule_t *sched = new_schedule_of(wt);
	if(!sched) {
		return sq_raise_error(vm, "Invalid waytype %d", (int)wt);
	}
	// A constructor called again on a made instance replaces its schedule.
	SQUserPointer old = nullptr;
	if(SQ_SUCCEEDED(sq_getinstanceup(vm, 1, &old, schedule_tag())) && old) {
		delete static_cast<schedule_t *>(old);
	}
	sq_setinstanceup(vm, 1, sched);
	sq_setreleasehook(vm, 1, &command_release_hook<schedule_t>);
	return 0;
}

// One value of `entries` into the schedule. Entries off the map or without
// ground at their height are left out silently; the schedule itself refuses
// entries beyond its capacity and tiles its kind may not stop at.
void append_entry(HSQUIRRELVM vm, SQInteger index, schedule_t *sched)
{
	const koord3d pos = param<koord3d>::get(vm, index);
	SQInteger load = 0;
	SQInteger wait = 0;
	get_slot(vm, index, "load", load);
	get_slot(vm, index, "wait", wait);
	karte_t *welt = karte_t::world;
	if(!welt || pos == koord3d::invalid || !welt->is_within_limits(pos.get_2d())) {
		return;
	}
	const grund_t *gr = welt->lookup(pos);
	if(!gr) {
		return;
	}
	sched->append(gr, (uint8)load, (uint8)(sint8)(uint8)wait);
}

} // namespace

// The receiver of schedule_entry_x's methods: its position.
struct schedule_entry_pos_t {
	koord3d pos;
};

template<> struct param<schedule_entry_pos_t> {
	static schedule_entry_pos_t get(HSQUIRRELVM vm, SQInteger index) { return { param<koord3d>::get(vm, index) }; }
	static const char *typemask() { return "t|x|y"; }
	static std::string squirrel_type() { return "schedule_entry_x"; }
};

namespace {

halthandle_t get_halt_from_koord3d(schedule_entry_pos_t entry, const player_t *player)
{
	if(!player || !karte_t::world) {
		return halthandle_t();
	}
	return haltestelle_t::get_halt(entry.pos, player);
}

} // namespace


schedule_t *param<schedule_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	index = absolute(vm, index);
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, index, &up, schedule_tag())) || !up) {
		sq_reseterror(vm);
		return nullptr;
	}
	schedule_t *sched = static_cast<schedule_t *>(up);
	sched->entries.clear();
	sq_pushstring(vm, "entries", -1);
	if(SQ_FAILED(sq_get(vm, index))) {
		sq_reseterror(vm);
		return sched;
	}
	const SQObjectType type = sq_gettype(vm, -1);
	if(type == OT_ARRAY || type == OT_TABLE) {
		sq_pushnull(vm);
		while(SQ_SUCCEEDED(sq_next(vm, -2))) {
			append_entry(vm, -1, sched);
			sq_pop(vm, 2);
		}
		sq_pop(vm, 1);
	}
	sq_pop(vm, 1);
	sched->make_current_stop_valid();
	return sched;
}

SQInteger param<schedule_t *>::push(HSQUIRRELVM vm, const schedule_t *sched)
{
	if(!sched) {
		sq_pushnull(vm);
		return 1;
	}
	if(SQ_FAILED(prepare_constructor(vm, "schedule_x"))) {
		return -1;
	}
	sq_pushinteger(vm, (SQInteger)sched->get_waytype());
	sq_newarray(vm, 0);
	for(const schedule_entry_t &e : sched->entries) {
		if(push_instance(vm, "schedule_entry_x", e.pos, e.minimum_loading, e.waiting_time_shift) == 1) {
			sq_arrayappend(vm, -2);
		}
	}
	return finish_instance(vm, 2);
}

} // namespace script_api


void export_schedule(HSQUIRRELVM vm)
{
	using namespace script_api;

	begin_class(vm, "schedule_entry_x", "coord3d");
	register_method(vm, &get_halt_from_koord3d, "get_halt", true);
	end_class(vm);

	create_class(vm, "schedule_x");
	sq_settypetag(vm, -1, schedule_tag());
	sq_pushstring(vm, "entries", -1);
	sq_pushinteger(vm, 0);
	new_slot_checked(vm, "entries", false);
	sq_pushstring(vm, "waytype", -1);
	sq_pushinteger(vm, 0);
	new_slot_checked(vm, "waytype", false);
	register_function(vm, &schedule_constructor, "constructor", 3, "xi.");
	end_class(vm);
}

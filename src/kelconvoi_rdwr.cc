// The savegame record of a convoy ("convoi_t"): writing and reading it, the
// vehicles it holds, and the completion after the whole game is read.

#include "kelconvoi.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "kelline.h"
#include "kellinemgmt.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "obj/crossing.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/vehicle.h"


namespace {

constexpr sint32 UNLIMITED = 0x7FFFFFFF;
// The bits of the convoy's motion word.
constexpr uint32 MOTION_FRACTION = 4095;
constexpr uint32 MOTION_WEIGHTS = 1u << 12;
constexpr uint32 MOTION_SPEED_LIMIT = 1u << 13;
constexpr uint32 MOTION_BRAKE_SPEED = 1u << 14;
constexpr uint32 MOTION_LOADING_LIMIT_SHIFT = 15;
constexpr uint32 MOTION_LOADING_LIMIT = 255u << MOTION_LOADING_LIMIT_SHIFT;
constexpr uint32 MOTION_STORED = 1u << 31;
constexpr uint32 LOADED_INITIAL_SLOTS = 4;
// The longest a convoy may have been told to wait, in milliseconds.
constexpr sint32 MAX_WAIT_LOCK = 60000;

sint32 kmh_to_speed(sint32 kmh)
{
	return (sint32)(((sint64)kmh * 64) / 5);
}

// The speed of the fastest top speed a vehicle type can have (km/h are
// 16 bits in a pak).
const sint32 MAX_LOADED_SPEED = kmh_to_speed(65535);

grund_t *ground_at(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

bool is_rail(waytype_t wt)
{
	return wt == track_wt || wt == monorail_wt || wt == maglev_wt || wt == narrowgauge_wt;
}

// An empty schedule of the kind that drives on a waytype.
schedule_t *new_schedule_for(waytype_t wt)
{
	switch(wt) {
		case road_wt:        return new truck_schedule_t();
		case water_wt:       return new ship_schedule_t();
		case air_wt:         return new airplane_schedule_t();
		case monorail_wt:    return new monorail_schedule_t();
		case maglev_wt:      return new maglev_schedule_t();
		case narrowgauge_wt: return new narrowgauge_schedule_t();
		case tram_wt:        return new tram_schedule_t();
		default:             return new train_schedule_t();
	}
}

// The waiting-time shift of an entry as a usable shift count: only 0..16
// mean anything, and anything else would shift out of range.
uint32 shift_of(const schedule_t *s)
{
	const sint32 shift = s->get_current_entry().waiting_time_shift;
	return (uint32)std::clamp<sint32>(shift, 0, schedule_entry_t::MAX_WAITING_TIME_SHIFT);
}

// The statistics columns a file of a version holds, in the order they are
// stored; old files store the revenue twice and the second one counts.
struct stat_layout_t { const uint8 *columns; uint8 count; };

stat_layout_t stat_layout(uint32 version)
{
	static const uint8 oldest[] = { 0, 1, 2, 2, 3, 4 };
	static const uint8 all[] = { 0, 1, 2, 3, 4, 5, 6, 7 };
	if(version <= 88003) {
		return { oldest, 6 };
	}
	if(version <= 102002) {
		return { all, 5 };
	}
	if(version <= 111000) {
		return { all, 6 };
	}
	if(version <= 112007) {
		return { all, 7 };
	}
	return { all, 8 };
}

bool is_waiting_state(convoi_t::states s)
{
	switch(s) {
		case convoi_t::DRIVING:
		case convoi_t::WAITING_FOR_CLEARANCE:
		case convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH:
		case convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS:
		case convoi_t::CAN_START:
		case convoi_t::CAN_START_ONE_MONTH:
		case convoi_t::CAN_START_TWO_MONTHS:
			return true;
		default:
			return false;
	}
}

}


convoi_t::convoi_t(loadsave_t *file) :
	vehicle(new vehicle_t *[LOADED_INITIAL_SLOTS]()),
	vehicle_slots(LOADED_INITIAL_SLOTS)
{
	init(nullptr);
	try {
		rdwr(file);
	}
	catch(...) {
		// A damaged record (a fatal error trapped by the loader) leaves no
		// vehicle on the map and no handle pointing at this convoy.
		discard_loaded_vehicles();
		delete[] vehicle;
		vehicle = nullptr;
		if(self.is_bound() && self.get_rep() == this) {
			self.detach();
		}
		throw;
	}
}


void convoi_t::discard_loaded_vehicles()
{
	for(uint32 i = 0; i < vehicle_slots; i++) {
		if(vehicle_t *v = vehicle[i]) {
			if(!v->get_flag(obj_t::not_on_map)) {
				v->leave_tile();
				v->set_flag(obj_t::not_on_map);
			}
			v->discard_cargo();
			delete v;
			vehicle[i] = nullptr;
		}
	}
	anz_vehikel = 0;
}


void convoi_t::rdwr_convoihandle_t(loadsave_t *file, convoihandle_t &cnv)
{
	if(file->get_version() < 112003) {
		return;
	}
	uint16 id = cnv.is_bound() ? cnv.get_id() : 0;
	file->rdwr_short(id);
	if(file->is_loading()) {
		cnv.set_id(id);
	}
}


void convoi_t::add_loaded_vehicle(vehicle_t *v)
{
	const vehicle_desc_t *d = v->get_desc();
	sum_power += (sint32)d->get_power();
	sum_gear_and_power += (sint32)d->get_power() * d->get_gear();
	sum_weight += d->get_weight();
	sum_running_costs -= d->get_running_cost();
	if(d->get_power() != 0 && d->get_engine_type() == vehicle_desc_t::electric) {
		is_electric = true;
	}
	if(karte_t::world && karte_t::world->get_settings().get_use_timeline() && d->is_retired((uint16)karte_t::world->get_current_month())) {
		has_obsolete = true;
	}
	if(owner) {
		owner->add_maintenance(d->get_fixed_cost(), d->get_waytype());
	}
}


void convoi_t::place_loaded_vehicle(vehicle_t *v)
{
	// A convoy that turns out to stand in a depot has no vehicle on the
	// map: those placed before this one leave their tiles again (a convoy
	// in a depot is deleted or entered without looking at the map).
	auto stand_in_depot = [this, v]() {
		state = INITIAL;
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle_t *placed = vehicle[i];
			if(placed == v || placed->get_flag(obj_t::not_on_map)) {
				continue;
			}
			if(grund_t *gr = ground_at(placed->get_pos())) {
				const waytype_t wt = placed->get_desc()->get_waytype();
				if(is_rail(wt)) {
					if(weg_t *w = gr->get_weg(wt)) {
						static_cast<schiene_t *>(w)->unreserve(self);
					}
				}
				if(crossing_t *cr = static_cast<crossing_t *>(gr->suche_obj(obj_t::crossing))) {
					if(cr->get_logic()) {
						cr->get_logic()->release_crossing(placed);
					}
				}
			}
			placed->leave_tile();
			placed->set_flag(obj_t::not_on_map);
		}
	};
	if(v->get_pos() == koord3d::invalid) {
		stand_in_depot();
		v->set_flag(obj_t::not_on_map);
		return;
	}
	if(state == INITIAL) {
		// It stands in a depot.
		v->set_flag(obj_t::not_on_map);
		return;
	}
	karte_t *welt = karte_t::world;
	grund_t *gr = ground_at(v->get_pos());
	if(gr == nullptr) {
		planquadrat_t *square = welt ? welt->access(v->get_pos().get_2d()) : nullptr;
		grund_t *surface = square ? square->get_kartenboden() : nullptr;
		const char *name = v->get_desc()->get_name();
		if(surface == nullptr) {
			dbg->fatal("convoi_t::convoi_t()", "invalid position %s for vehicle %s in state %d", v->get_pos().get_str(), name, (int)state);
		}
		const koord3d to = surface->get_pos();
		dbg->error("convoi_t::convoi_t()", "invalid position %s for vehicle %s in state %d (setting to %i,%i,%i)",
			v->get_pos().get_str(), name, (int)state, (int)to.x, (int)to.y, (int)to.z);
		v->set_pos(to);
		// The convoy is taken for one in a depot there: neither this
		// vehicle nor those behind are put on the map.
		stand_in_depot();
		v->set_flag(obj_t::not_on_map);
		return;
	}
	const waytype_t wt = v->get_desc()->get_waytype();
	if(is_rail(wt)) {
		if(weg_t *w = gr->get_weg(wt)) {
			static_cast<schiene_t *>(w)->reserve(self, ribi_t::none);
		}
		if(gr->has_two_ways() && !gr->hat_weg(tram_wt)) {
			if(crossing_t *cr = static_cast<crossing_t *>(gr->suche_obj(obj_t::crossing))) {
				if(cr->get_logic()) {
					cr->get_logic()->add_to_crossing(v);
				}
			}
		}
	}
	if(gr->obj_count() >= 254) {
		dbg->warning("convoi_t::convoi_t()", "cannot put vehicle on ground at (%s)", gr->get_pos().get_str());
	}
	if(gr->obj_add(v)) {
		v->clear_flag(obj_t::not_on_map);
	}
	else {
		// A full ground cannot hold it: the convoy is treated as standing
		// in a depot instead of believing the vehicle is on the tile.
		v->set_flag(obj_t::not_on_map);
		stand_in_depot();
	}
}


void convoi_t::rdwr(loadsave_t *file)
{
	const uint32 version = file->get_version();
	const bool loading = file->is_loading();
	karte_t *welt = karte_t::world;

	if(!loading && version < 101000) {
		file->wr_obj_id("Convoi");
	}
	file->start_tag("convoi_t");

	// 1: the line; a pending change of the line's schedule is taken over
	// first, as pending changes are never stored.
	if(!loading) {
		check_pending_updates();
	}
	kelline_t::rdwr_linehandle_t(file, line);

	// 2: the handle.
	if(version >= 112003) {
		uint16 id = self.get_id();
		file->rdwr_short(id);
		if(loading) {
			self = convoihandle_t(this, id);
		}
	}
	else if(loading) {
		self = convoihandle_t(this);
	}

	// 3, 4: the vehicle count.
	sint32 count = anz_vehikel;
	file->rdwr_long(count);
	if(loading) {
		count &= 0xFF;
		if((uint32)count > vehicle_slots) {
			vehicle_t **bigger = new vehicle_t *[(uint32)count]();
			std::copy(vehicle, vehicle + vehicle_slots, bigger);
			delete[] vehicle;
			vehicle = bigger;
			vehicle_slots = (uint32)count;
		}
	}
	if(version <= 99013) {
		sint32 ignored = count;
		file->rdwr_long(ignored);
	}

	// 5, 6: the wait lock.
	file->rdwr_long(wait_lock);
	if(wait_lock > MAX_WAIT_LOCK) {
		dbg->warning("convoi_t::sync_prepre()", "Convoi %d: wait lock out of bounds: wait_lock = %d, setting to 60000",
			(int)self.get_id(), (int)wait_lock);
		wait_lock = MAX_WAIT_LOCK;
	}
	bool ignored_flag = false;
	file->rdwr_bool(ignored_flag);

	// 7: the owner; an empty slot leaves none, and the loader drops such a
	// convoy.
	sint32 owner_nr = karte_t::sp2num(owner);
	file->rdwr_long(owner_nr);
	if(loading) {
		owner = welt ? welt->get_player((uint8)(owner_nr & 15)) : nullptr;
		if(owner) {
			owner->book_convoi_number(+1);
		}
	}

	// 8-13: speeds, state and direction.
	file->rdwr_long(akt_speed);
	file->rdwr_long(akt_speed_soll);
	file->rdwr_long(sp_soll);
	if(sp_soll < 0) {
		sp_soll = 0;
	}
	sp_soll &= 0xFFFF;
	sint32 st = (sint32)state;
	file->rdwr_long(st);
	if(loading) {
		// The states 3, 4 and 16 are never entered, and a number beyond the
		// table would index past it later.
		if(st < 0 || st >= MAX_STATES || st == DUMMY4 || st == DUMMY5 || st == ENTERING_DEPOT) {
			dbg->error("convoi_t::convoi_t()", "Convoi %d: unknown state %d, routing again", (int)self.get_id(), (int)st);
			st = ROUTING_1;
		}
		state = (states)st;
	}
	sint32 dir = alte_richtung;
	file->rdwr_long(dir);
	alte_richtung = (ribi_t::ribi)(dir & 0xFF);
	if(version <= 89003) {
		sint32 ignored = 0;
		file->rdwr_long(ignored);
	}

	// 14, 15: the route and the name, stored without the number in front.
	route.rdwr(file);
	if(loading) {
		char text[NAME_SIZE];
		file->rdwr_str(text, sizeof(text));
		set_name(text, true);
	}
	else {
		const char *text = get_internal_name();
		file->rdwr_str(text);
	}

	// 16, 17: the vehicles, front first.
	if(loading) {
		bool monorail = false;
		uint32 slot = 0;
		for(sint32 i = 0; i < count; i++) {
			obj_t::typ type = (obj_t::typ)file->rd_obj_id();
			if(monorail) {
				type = obj_t::monorail_vehicle;
			}
			vehicle_t *v = vehicle_t::load_from_record(type, file, i == 0, i == count - 1);
			if(v == nullptr) {
				dbg->fatal("convoi_t::convoi_t()", "Can't load vehicle type %d", (int)type);
			}
			if(version <= 99003) {
				koord3d ignored;
				ignored.rdwr(file);
			}
			if(v->get_desc() == nullptr) {
				dbg->error("convoi_t::convoi_t()", "Can't load vehicle and no replacement found!");
				v->discard_cargo();
				v->set_flag(obj_t::not_on_map);
				delete v;
				continue;
			}
			if(i == 0 && v->get_typ() == obj_t::rail_vehicle && v->get_desc()->get_waytype() == monorail_wt) {
				// Old files stored monorail trains as rail vehicles: the front
				// one becomes what it is, and the rest of the train is read
				// as such.
				vehicle_t *mono = new monorail_vehicle_t(v->get_pos(), v->get_desc(), v->get_owner(), nullptr);
				mono->set_flag(obj_t::not_on_map);
				v->discard_cargo();
				v->set_flag(obj_t::not_on_map);
				delete v;
				v = mono;
				monorail = true;
			}
			vehicle[slot++] = v;
			anz_vehikel = (uint8)slot;
			add_loaded_vehicle(v);
			place_loaded_vehicle(v);
		}
		anz_vehikel = (uint8)slot;
		sum_total_weight = sum_weight;
	}
	else {
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle_t *v = vehicle[i];
			file->wr_obj_id((sint16)v->get_typ());
			v->rdwr_from_convoi(file);
			if(version <= 99003) {
				koord3d ignored = v->get_pos();
				ignored.rdwr(file);
			}
		}
	}

	// 18, 19: the schedule.
	bool has_schedule = schedule != nullptr;
	file->rdwr_bool(has_schedule);
	if(has_schedule) {
		if(loading) {
			schedule = new_schedule_for(anz_vehikel ? vehicle[0]->get_desc()->get_waytype() : track_wt);
		}
		schedule->rdwr(file);
	}

	if(loading) {
		smoke_timer = 0;
		calc_loading();
		loading_limit = 0;
		recalc_weights = true;
		recalc_brake_speed = true;
	}
	min_top_speed = UNLIMITED;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		min_top_speed = std::min(min_top_speed, kmh_to_speed(vehicle[i]->get_desc()->get_topspeed()));
	}
	if(loading) {
		// No vehicle is faster than the largest top speed a pak can give,
		// and none drives backwards: the acceleration multiplies the speed
		// by weights and times. (The target speed may stand for no limit.)
		akt_speed = std::clamp(akt_speed, 0, MAX_LOADED_SPEED);
	}

	// 20: the statistics, column by column from the oldest month.
	const stat_layout_t layout = stat_layout(version);
	if(loading) {
		init_financial_history();
	}
	for(uint8 c = 0; c < layout.count; c++) {
		for(int m = MAX_MONTHS - 1; m >= 0; m--) {
			file->rdwr_longlong(financial_history[m][layout.columns[c]]);
		}
	}
	if(loading) {
		jahresgewinn = 0;
		const sint32 month_of_year = welt ? (sint32)(welt->get_current_month() % 12) : 0;
		for(sint32 m = 0; m <= month_of_year && m < MAX_MONTHS; m++) {
			// Values from the file may be anything: the sum wraps, never traps.
			jahresgewinn = (sint64)((uint64)jahresgewinn + (uint64)financial_history[m][CONVOI_PROFIT]);
		}
	}

	// 21-25: distance, home depot, last stop and leaving a depot.
	if(version >= 102003) {
		file->rdwr_longlong(total_distance_traveled);
	}
	if(version >= 84009 && version <= 99012) {
		sint32 ignored = 0;
		file->rdwr_long(ignored);
	}
	if(loading) {
		line_update_pending = linehandle_t();
	}
	if(version >= 84010) {
		home_depot.rdwr(file);
	}
	// The front vehicle's last stop, where its revenue is counted from.
	// Files before 0.99.15 hold it only here, for every vehicle.
	koord3d last_stop = anz_vehikel > 0 ? vehicle[0]->get_revenue_from() : koord3d(0, 0, 0);
	if(version >= 87001) {
		last_stop.rdwr(file);
	}
	else if(loading) {
		last_stop = route.get_count() >= 2 ? route.at(0) : anz_vehikel > 0 ? vehicle[0]->get_pos() : koord3d(0, 0, 0);
	}
	if(loading && version <= 99014) {
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle[i]->set_revenue_from(last_stop);
		}
	}
	if(version >= 99014) {
		file->rdwr_short(steps_driven);
	}
	else if(loading) {
		steps_driven = -1;
	}

	// 26: time left until the convoy may leave a stop with a waiting limit.
	if(version >= 99017) {
		const uint32 ticks = welt ? welt->get_ticks() : 0;
		const uint32 per_month = welt ? welt->ticks_per_world_month() : 0;
		if(loading) {
			uint32 left = 0;
			file->rdwr_long(left);
			arrival_time = schedule ? ticks + left - (per_month >> (16 - shift_of(schedule))) : 0;
		}
		else {
			uint32 left = 0xFFFFFFFFu;
			if(schedule && schedule->get_current_entry().waiting_time_shift > 0) {
				left = arrival_time + (per_month >> (16 - shift_of(schedule))) - ticks;
			}
			file->rdwr_long(left);
		}
	}

	// 27: passing.
	if(version >= 100001) {
		sint8 tiles = passing_tiles;
		file->rdwr_byte(tiles);
		if(loading) {
			passing_tiles = tiles;
			passing_tiles_before = tiles;
			passing_change = (sint8)(tiles > 0 ? -1 : (tiles < 0 ? 1 : 0));
			refresh(tiles, tiles);
		}
	}
	else if(loading) {
		const sint8 before = passing_tiles;
		passing_tiles_before = before;
		passing_tiles = 0;
		passing_change = 0;
		refresh(before, 0);
	}

	// 28-34.
	if(version >= 102001) {
		file->rdwr_bool(no_load);
		file->rdwr_bool(withdraw);
	}
	else if(loading) {
		no_load = false;
		withdraw = false;
	}
	if(version >= 111001) {
		file->rdwr_long(speed_sample_count);
		file->rdwr_long(speed_sample_sum);
	}
	if(version >= 111002) {
		file->rdwr_long(maxspeed_average_count);
	}
	if(version >= 111003) {
		file->rdwr_short(next_stop_index);
		file->rdwr_short(next_reservation_index);
	}

	// 35-38: fields of this program's own branch.
	const uint8 branch = file->get_branch_version();
	if(branch >= 18) {
		// A word other readers skip: what the acceleration holds between
		// frames and derives lazily, so that a loaded convoy speeds up and
		// brakes in the very frames it would have without the save. 0 (as
		// older files hold) leaves the derived values to be computed anew.
		uint32 motion = 0;
		if(!loading) {
			motion = MOTION_STORED | ((uint32)speed_fraction & MOTION_FRACTION) | (recalc_weights ? MOTION_WEIGHTS : 0)
				| (recalc_speed_limit ? MOTION_SPEED_LIMIT : 0) | (recalc_brake_speed ? MOTION_BRAKE_SPEED : 0)
				| (((uint32)std::clamp<sint32>(loading_limit, 0, 255) << MOTION_LOADING_LIMIT_SHIFT) & MOTION_LOADING_LIMIT);
		}
		file->rdwr_long(motion);
		motion_loaded = loading && (motion & MOTION_STORED);
		if(motion_loaded) {
			loading_limit = (sint32)((motion & MOTION_LOADING_LIMIT) >> MOTION_LOADING_LIMIT_SHIFT);
			speed_fraction = (sint32)(motion & MOTION_FRACTION);
			recalc_weights = (motion & MOTION_WEIGHTS) != 0;
			recalc_speed_limit = (motion & MOTION_SPEED_LIMIT) != 0;
			recalc_brake_speed = (motion & MOTION_BRAKE_SPEED) != 0;
		}
	}
	if(branch >= 14 || (env_t::previous_VUNK_data && version > 120005)) {
		file->rdwr_long(yield_until_index);
		file->rdwr_byte(lane_affinity);
		file->rdwr_long(lane_affinity_end_index);
	}
	// The friction each vehicle took on and the weight sums the
	// acceleration works with: both follow the convoy's way tile by tile
	// (an aircraft's by its flight phase), and a sum recomputed from the
	// vehicles as they stand need not be the one the convoy carried.
	loaded_frictions.clear();
	friction_loaded = false;
	if(branch >= 21) {
		sint64 weights[2] = { sum_total_weight, sum_friction_weight };
		file->rdwr_longlong(weights[0]);
		file->rdwr_longlong(weights[1]);
		uint8 n = anz_vehikel;
		file->rdwr_byte(n);
		for(uint8 i = 0; i < n; i++) {
			sint16 f = !loading && vehicle[i] ? vehicle[i]->get_frictionfactor() : 0;
			file->rdwr_short(f);
			if(loading) {
				loaded_frictions.append(f);
			}
		}
		if(loading && !file->had_short_read() && n == anz_vehikel) {
			loaded_weights[0] = weights[0];
			loaded_weights[1] = weights[1];
			friction_loaded = true;
		}
	}
	file->end_tag("convoi_t");

	if(loading) {
		reserve_route();
		recalc_catg_index();
	}
}


bool convoi_t::needs_realignment() const
{
	if(state == INITIAL || state == LEAVING_DEPOT) {
		return false;
	}
	const uint8 d = (uint8)(130560u / std::max<uint32>(1, vehicle_base_t::diagonal_multiplier));
	sint16 expected = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		const bool diagonal = !ribi_t::is_single(v->get_direction());
		if(v->need_realignment() && diagonal && is_waiting_state(state)) {
			return true;
		}
		if(i == 0) {
			expected = v->get_steps();
		}
		else {
			const vehicle_t *prev = vehicle[i - 1];
			if(v->get_pos().get_2d() != prev->get_pos().get_2d()) {
				const koord delta = v->get_pos().get_2d() - prev->get_pos().get_2d();
				const sint32 k = abs(delta.x) + abs(delta.y);
				if(k >= 2) {
					expected = (sint16)(expected + (k - 1) * d);
				}
				expected = (sint16)(expected + (diagonal ? d : 256));
			}
			dbg->message("convoi_t::finish_rd()", "v: pos(%s) steps(%d) len=%d ribi=%d prev (%s) step(%d)", v->get_pos().get_str(),
				(int)v->get_steps(), (int)v->get_desc()->get_length() * 16, (int)v->get_direction(), prev->get_pos().get_str(),
				(int)prev->get_steps());
			if(abs((sint16)(v->get_steps() - expected)) >= 16) {
				dbg->warning("convoi_t::finish_rd()", "convoi (%s) is broken => realign", get_name());
				return true;
			}
		}
		expected = (sint16)(expected - v->get_desc()->get_length() * 16);
	}
	return false;
}


void convoi_t::realign()
{
	dbg->warning("convoi_t::finish_rd()", "cnv %i is currently too long.", (int)self.get_id());
	if(route.get_count() < 2) {
		state = NO_ROUTE;
		if(owner) {
			owner->report_vehicle_problem(self, koord3d::invalid);
		}
		dbg->error("convoi_t::finish_rd()", "No valid route, but needs realignment at (%s)!", vehicle[0]->get_pos().get_str());
		return;
	}
	uint16 start = vehicle[anz_vehikel - 1]->get_route_index();
	if(start > 0) {
		start--;
	}
	// An index equal to the count is already past the route.
	if(start >= route.get_count()) {
		dbg->error("convoi_t::finish_rd()", "Routeindex of last vehicle of (%s) too large!", get_name());
		start = 0;
	}
	const uint32 length = move_to(start);
	const koord3d front_was = vehicle[0]->get_pos();
	vehicle[0]->set_leading(false);
	uint32 before = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		v->set_smoke(false);
		v->do_drive((length + 1 - before) * 65536u);
		v->set_smoke(true);
		before += v->get_desc()->get_length();
		const waytype_t wt = v->get_desc()->get_waytype();
		if(is_rail(wt)) {
			if(grund_t *gr = ground_at(v->get_pos())) {
				if(weg_t *w = gr->get_weg(wt)) {
					static_cast<schiene_t *>(w)->reserve(self, ribi_t::none);
				}
			}
		}
	}
	vehicle[0]->set_leading(true);
	if(state >= ROUTING_1 && vehicle[0]->get_pos() != front_was) {
		state = WAITING_FOR_CLEARANCE;
	}
}


bool convoi_t::loaded_weights_possible() const
{
	sint64 heaviest = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		const vehicle_desc_t *d = v->get_desc();
		const sint64 laden = d ? (sint64)d->get_weight() + (sint64)d->get_capacity() * UINT16_MAX : 0;
		heaviest += std::max<sint64>(laden, v->get_total_weight());
	}
	const sint64 total = loaded_weights[0];
	const sint64 friction = loaded_weights[1];
	const sint64 strongest = (sint64)INT16_MAX * heaviest;
	return total >= 0 && total <= heaviest && friction >= -strongest && friction <= strongest;
}


void convoi_t::finish_rd()
{
	if(schedule == nullptr) {
		if(state == INITIAL) {
			for(uint8 i = 0; i < anz_vehikel; i++) {
				vehicle[i]->set_convoi(this);
			}
			return;
		}
		const grund_t *depot_gr = ground_at(home_depot);
		if(depot_gr && depot_gr->get_depot()) {
			dbg->warning("convoi_t::finish_rd()", "No schedule during loading convoi %i: State will be initial!", (int)self.get_id());
			// A convoy in a depot has no vehicle on the map: one standing on
			// the depot's own tile leaves it too (a convoy in a depot is
			// deleted without looking at the map).
			for(uint8 i = 0; i < anz_vehikel; i++) {
				vehicle_t *v = vehicle[i];
				if(!v->get_flag(obj_t::not_on_map)) {
					v->leave_tile();
					v->set_flag(obj_t::not_on_map);
				}
				v->set_pos(home_depot);
			}
			state = INITIAL;
			for(uint8 i = 0; i < anz_vehikel; i++) {
				vehicle[i]->set_convoi(this);
			}
			return;
		}
		dbg->error("convoi_t::finish_rd()", "No schedule during loading convoi %i: Convoi will be destroyed!", (int)self.get_id());
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle_t *v = vehicle[i];
			if(!v->get_flag(obj_t::not_on_map)) {
				v->leave_tile();
				v->set_flag(obj_t::not_on_map);
			}
			v->set_pos(koord3d::invalid);
		}
		destroy();
		return;
	}
	if(anz_vehikel == 0) {
		dbg->error("convoi_t::finish_rd()", "No vehicles in Convoi %i: will be destroyed!", (int)self.get_id());
		destroy();
		return;
	}

	const koord3d entry = schedule->get_current_entry().pos;
	if(entry != koord3d::invalid && is_waypoint(entry)) {
		schedule_target = entry;
	}
	dbg->message("convoi_t::finish_rd()", "state=%s, next_stop_index=%d", state_names[state], (int)next_stop_index);

	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		v->set_leading(i == 0);
		v->set_last(i + 1 == anz_vehikel);
		v->calc_height();
		v->set_convoi(this);
		// The friction is not stored: it is the one the vehicle took on when
		// it entered its tile, with the headings it has now.
		if(!v->get_flag(obj_t::not_on_map)) {
			v->calc_friction(ground_at(v->get_pos()));
		}
	}
	// The sums and limits the acceleration keeps are those of the vehicles
	// as they stand; the record says which of them were still to be
	// recomputed.
	sum_speed_limit_and_weights(true);
	calc_brake_speed();
	const bool realign_train = steps_driven == -1 && needs_realignment();
	dbg->message("convoi_t::finish_rd()", "next_stop_index=%d", (int)next_stop_index);

	// The line: the stored one, or the owner's line that was stored without
	// a number; one whose schedule no longer fits gives way to the first of
	// the owner's lines that fits, or to none.
	linehandle_t candidate = line;
	if(!candidate.is_bound() && owner) {
		candidate = owner->get_line_list().get_line_loaded_without_id();
	}
	if(candidate.is_bound() && !schedule->matches(karte_t::world, candidate->get_schedule())) {
		candidate = linehandle_t();
		if(owner) {
			vector_tpl<linehandle_t> lines;
			owner->get_line_list().get_lines(schedule->get_type(), &lines);
			for(linehandle_t l : lines) {
				if(schedule->matches(karte_t::world, l->get_schedule())) {
					candidate = l;
					break;
				}
			}
		}
	}
	if(candidate.is_bound()) {
		line = candidate;
		line->add_convoy(self);
		dbg->message("convoi_t::finish_rd()", "%s registers for %d", get_name(), (int)line.get_id());
	}
	else {
		line = linehandle_t();
	}

	if(realign_train && anz_vehikel >= 2) {
		realign();
	}

	// Files without the motion word give a loading convoy a wait of its
	// load and a convoy whose schedule was being edited the network's wait.
	if(state == LOADING) {
		if(!motion_loaded) {
			wait_lock = 2000 - 20 * loading_level;
		}
	}
	else if(state == EDIT_SCHEDULE) {
		if(env_t::networkmode && !motion_loaded) {
			wait_lock = 30000;
		}
		schedule->finish_editing();
	}

	// The stale cargo check derives the load again; what the record says
	// of the weights and the loading limit stays.
	const bool weights_pending = recalc_weights;
	const sint32 stored_loading_limit = loading_limit;
	check_freight();
	if(motion_loaded) {
		sum_speed_limit_and_weights(true);
		recalc_weights = weights_pending;
		loading_limit = stored_loading_limit;
	}
	if(friction_loaded && loaded_frictions.get_count() == anz_vehikel) {
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle[i]->set_frictionfactor(loaded_frictions[i]);
		}
		if(loaded_weights_possible()) {
			sum_total_weight = loaded_weights[0];
			sum_friction_weight = loaded_weights[1];
		}
		else {
			// A damaged record: the sums the vehicles give as they stand,
			// rather than products of the acceleration that overflow.
			dbg->warning("convoi_t::finish_rd()", "convoy %d: weight sums out of range, recomputed", self.get_id());
			sum_total_weight = 0;
			sum_friction_weight = 0;
			for(uint8 i = 0; i < anz_vehikel; i++) {
				sum_total_weight += vehicle[i]->get_total_weight();
				sum_friction_weight += (sint64)vehicle[i]->get_frictionfactor() * vehicle[i]->get_total_weight();
			}
		}
	}
	friction_loaded = false;
	loaded_frictions.clear();
	if(state == INITIAL || state == EDIT_SCHEDULE || state == ROUTING_1 || state == NO_ROUTE || state == LOADING) {
		alte_richtung = vehicle[0]->get_direction();
	}
	if(!line.is_bound()) {
		register_stops();
	}
	calc_speedbonus_kmh();
}

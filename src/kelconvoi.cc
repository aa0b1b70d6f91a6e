// Creating and destroying a convoy, its vehicle list with the sums kept over
// it, its name, statistics and texts.

#include "kelconvoi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keldepot.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "display/viewport.h"
#include "freight_list_sorter.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "obj/crossing.h"
#include "obj/wayobj.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/kelstring.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "tpl/vector_tpl.h"
#include "vehicle/vehicle.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "keldepot.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "ifc/window_services.h"


namespace {

// Keeps a convoy's vehicle array in step with the values derived from it, from creation to
// deletion. add_vehikel() and remove_vehikel_bei() adjust the power, weight and cost sums by one
// vehicle and rebuild or mark as stale what cannot be adjusted that way. The state INITIAL stands
// for a convoy in its depot, and several methods branch on it. self_destruct() calls destroy() at
// once or leaves a mark, and destroy() empties the array before the destructor runs. Other methods
// read the vehicles for figures, texts and colours.
constexpr sint32 UNLIMITED = 0x7FFFFFFF;
constexpr uint32 INITIAL_SLOTS = 4;

// Internal speed is km/h times 64/5, rounded down: 100 km/h gives 1280, 51 gives 652. The product
// is formed in 64 bits so that it cannot overflow.
sint32 kmh_to_speed(sint32 kmh)
{
	return (sint32)(((sint64)kmh * 64) / 5);
}

// The added 31 makes up for the rounding in kmh_to_speed(): 652 gives 3291 / 64 = 51, where 3260 /
// 64 would give 50. Even UNLIMITED can be converted, thanks to the 64-bit product.
sint32 speed_to_kmh(sint32 speed)
{
	return (sint32)(((sint64)speed * 5 + 31) / 64);
}

// Vehicles that carry something count for the goods list and the capacity.
bool carries_goods(const vehicle_desc_t *d)
{
	return d && d->get_capacity() > 0 && d->get_freight_type() && d->get_freight_type() != goods_manager_t::none;
}

grund_t *lookup(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

depot_t *find_depot(const grund_t *gr)
{
	return gr ? gr->get_depot() : nullptr;
}

bool timeline_on()
{
	return karte_t::world && karte_t::world->get_settings().get_use_timeline();
}

uint16 current_month()
{
	return karte_t::world ? (uint16)karte_t::world->get_current_month() : 0;
}

}


// The handle must exist before set_name(), which writes its id into the name, and init() must come
// before set_name() because it empties the name. The number booked on the owner here is taken off
// again in the destructor.
convoi_t::convoi_t(player_t *owner_) :
	vehicle(new vehicle_t *[INITIAL_SLOTS]()),
	vehicle_slots(INITIAL_SLOTS),
	self(this)
{
	if(owner_) {
		owner_->book_convoi_number(+1);
	}
	init(owner_);
	set_name("Unnamed", true);
	if(karte_t::world) {
		karte_t::world->add_convoi(self);
	}
}


// Sets the fields but leaves alone the vehicle array, its slot count and the handle, which the
// constructor has set up by then.
void convoi_t::init(player_t *owner_)
{
	owner = owner_;
	is_electric = false;
	withdraw = false;
	no_load = false;
	has_obsolete = false;
	freight_info_resort = true;
	freight_info_order = 0;
	recalc_brake_speed = true;
	recalc_weights = true;
	recalc_speed_limit = false;
	anz_vehikel = 0;
	steps_driven = -1;
	sum_running_costs = 0;
	sum_power = 0;
	sum_gear_and_power = 0;
	sum_weight = 0;
	sum_total_weight = 0;
	sum_friction_weight = 0;
	// Starting at the largest value lets the first std::min() in add_vehikel() take over that
	// vehicle's speed.
	min_top_speed = UNLIMITED;
	speed_limit = UNLIMITED;
	speedbonus_kmh = UNLIMITED;
	brake_speed_soll = UNLIMITED;
	akt_speed_soll = 0;
	akt_speed = 0;
	sp_soll = 0;
	speed_fraction = 0;
	smoke_timer = 0;
	max_record_speed = 0;
	max_record_pos = koord::invalid;
	wait_lock = 0;
	arrival_time = 0;
	jahresgewinn = 0;
	total_distance_traveled = 0;
	speed_sample_count = 0;
	speed_sample_sum = 0;
	maxspeed_average_count = 0;
	loading_level = 0;
	loading_limit = 0;
	schedule = nullptr;
	schedule_target = koord3d::invalid;
	home_depot = koord3d::invalid;
	next_stop_index = 65535;
	next_reservation_index = 0;
	state = INITIAL;
	alte_richtung = ribi_t::none;
	name_offset = 0;
	name[0] = 0;
	yield_until_index = -1;
	lane_affinity = 0;
	lane_affinity_end_index = 0;
	lane_change_requested = false;
	waiting_for_other_lane = false;
	init_financial_history();
}


// Expects an empty vehicle list and a bound handle and reports a fatal error otherwise; destroy()
// sees to the list. The handle is detached last because the steps before still pass it on or
// compare with it.
convoi_t::~convoi_t()
{
	window_services().close_windows_of(this);
	if(owner) {
		owner->book_convoi_number(-1);
	}
	if(!self.is_bound()) {
		dbg->fatal("convoi_t::~convoi_t()", "assertion \"self.is_bound()\" failed");
	}
	if(anz_vehikel != 0) {
		dbg->fatal("convoi_t::~convoi_t()", "assertion \"anz_vehikel==0\" failed");
	}
	dbg->message("convoi_t::~convoi_t()", "destroying %d, %p", (int)self.get_id(), (void *)this);
	if(karte_t::world) {
		viewport_t *view = karte_t::world->get_viewport();
		if(view && view->get_follow_convoi() == self) {
			view->set_follow_convoi(convoihandle_t());
		}
		karte_t::world->get_sync_list_main().remove(this);
		karte_t::world->rem_convoi(self);
	}
	// Noted before unset_line() below, since the schedule steps depend on whether the convoy had a
	// line.
	const bool on_line = line.is_bound();
	if(schedule) {
		if(!on_line) {
			unregister_stops();
		}
		if(!schedule->is_editing_finished()) {
			window_services().close_schedule_window(schedule);
		}
		if(!schedule->empty() && !on_line && karte_t::world) {
			karte_t::world->set_schedule_counter();
		}
	}
	unset_line();
	delete schedule;
	schedule = nullptr;
	delete[] vehicle;
	self.detach();
}


// Ends with delete this, so a caller must not touch the convoy afterwards. Both tests for INITIAL
// have to come before the state changes to SELF_DESTRUCT.
void convoi_t::destroy()
{
	// its windows show the vehicles that go now
	window_services().close_windows_of(this);
	if(state == INITIAL) {
		// Its handle number may be given out again: the depot must not keep it.
		if(depot_t *dep = find_depot(lookup(home_depot))) {
			dep->remove_convoi(self);
		}
	}
	if(anz_vehikel > 0 && vehicle[0]) {
		vehicle[0]->set_convoi(nullptr);
	}
	if(state == INITIAL) {
		// Vehicles in a depot stand on no tile; with the flag set the loop below skips
		// leave_tile() for them.
		for(uint8 i = 0; i < anz_vehikel; i++) {
			vehicle[i]->set_flag(obj_t::not_on_map);
		}
	}
	state = SELF_DESTRUCT;

	if(schedule && !schedule->is_editing_finished()) {
		window_services().close_schedule_window(schedule);
	}
	if(line.is_bound()) {
		unset_line();
		// Without its line the convoy would look to the destructor like one with its own stops to
		// unregister; the null schedule makes it skip that block.
		delete schedule;
		schedule = nullptr;
	}

	// The company gets the vehicles' value back.
	if(anz_vehikel > 0 && owner) {
		// Has to come before the loop, which deletes the vehicles whose value, position and way
		// type are read here.
		owner->book_new_vehicle(calc_restwert(), vehicle[0]->get_pos().get_2d(), vehicle[0]->get_waytype());
	}

	for(sint32 i = (sint32)anz_vehikel - 1; i >= 0; i--) {
		vehicle_t *v = vehicle[i];
		if(!v->get_flag(obj_t::not_on_map)) {
			// A vehicle on the map leaves its tile (and the crossing on it).
			v->set_last(true);
			v->leave_tile();
			if(const grund_t *gr = lookup(v->get_pos())) {
				if(gr->has_two_ways() && !gr->hat_weg(tram_wt)) {
					if(crossing_t *cr = static_cast<crossing_t *>(gr->suche_obj(obj_t::crossing))) {
						if(cr->get_logic()) {
							cr->get_logic()->release_crossing(v);
						}
					}
				}
			}
			v->set_flag(obj_t::not_on_map);
		}
		if(owner && v->get_desc()) {
			owner->add_maintenance(-(sint64)v->get_desc()->get_fixed_cost(), v->get_desc()->get_waytype());
		}
		v->discard_cargo();
		v->cleanup(owner);
		vehicle[i] = nullptr;
		delete v;
	}
	anz_vehikel = 0;
	delete this;
}


// In the depot the convoy is destroyed during this call; elsewhere it is merely marked and
// destroy() is not called here. The return after destroy() matters, as the object is gone by then.
void convoi_t::self_destruct()
{
	line_update_pending = linehandle_t();
	if(state == INITIAL) {
		destroy();
		return;
	}
	state = SELF_DESTRUCT;
	wait_lock = 0;
}


// name_offset is the length of the "(id) " prefix in front of the name proper. For id 7 a
// translated name gets "(7) " and offset 4. Other text is stored as given: "(7) Express" has
// offset 4, while "(8) Express" has 0, since a foreign number counts as part of the name. Text too
// long for the array is cut.
void convoi_t::set_name(const char *text, bool translate)
{
	char prefix[16];
	const int plen = snprintf(prefix, sizeof(prefix), "(%i) ", (int)self.get_id());
	if(text == nullptr) {
		text = "";
	}
	if(translate) {
		const int lang = karte_t::world ? karte_t::world->get_settings().get_name_language_id() : -1;
		const char *t = lang >= 0 ? translator::translate(text, lang) : translator::translate(text);
		snprintf(name, sizeof(name), "%s%s", prefix, t ? t : text);
		name_offset = (uint8)plen;
	}
	else {
		const size_t len = strlen(text);
		name_offset = (len >= (size_t)plen && strncmp(text, prefix, (size_t)plen) == 0) ? (uint8)plen : 0;
		snprintf(name, sizeof(name), "%s", text);
	}
	if(self.is_bound()) {
		window_services().update_convoi_windows(this);
	}
}


convoihandle_t convoi_t::handle_from_text(const char *text, const char **stop)
{
	const char *p = text ? text : "";
	while(*p == ' ' || *p == '\t') {
		p++;
	}
	uint32 id = 0;
	bool digits = false;
	while(*p >= '0' && *p <= '9') {
		digits = true;
		// Once past 65535 the number stops growing but its digits are still skipped, so it cannot
		// overflow: 700001 stays at 70000 and is refused below.
		if(id <= 65535) {
			id = id * 10 + (uint32)(*p - '0');
		}
		p++;
	}
	if(stop) {
		*stop = p;
	}
	convoihandle_t cnv;
	if(digits && id >= 1 && id <= 65535 && id < convoihandle_t::get_size()) {
		cnv.set_id((uint16)id);
	}
	// A valid number that belongs to no convoy gives an empty handle as well.
	return cnv.is_bound() ? cnv : convoihandle_t();
}


// --- vehicles ---------------------------------------------------------------

bool convoi_t::add_vehikel(vehicle_t *v, bool at_front)
{
	KEL_ASSERT(v != nullptr && v->get_desc() != nullptr, "a vehicle of a kind");
	dbg->message("convoi_t::add_vehikel()", "at pos %i of %i total vehikels.", (int)anz_vehikel, (int)vehicle_slots);
	if(anz_vehikel >= vehicle_slots) {
		// Loops over the vehicles count in uint8, so 255 is the highest count they can end on. On
		// false the vehicle is untouched and still the caller's.
		if(vehicle_slots >= 255) {
			return false;
		}
		vehicle_t **bigger = new vehicle_t *[vehicle_slots + 1]();
		std::copy(vehicle, vehicle + vehicle_slots, bigger);
		delete[] vehicle;
		vehicle = bigger;
		vehicle_slots++;
		dbg->message("convoi_t::add_vehikel()", "extend array_tpl to %i totals.", (int)vehicle_slots);
	}

	v->set_convoi(this);
	if(at_front) {
		for(uint32 i = anz_vehikel; i > 0; i--) {
			vehicle[i] = vehicle[i - 1];
		}
		vehicle[0] = v;
	}
	else {
		vehicle[anz_vehikel] = v;
	}
	anz_vehikel++;

	const vehicle_desc_t *d = v->get_desc();
	if(d->get_power() != 0 && d->get_engine_type() == vehicle_desc_t::electric) {
		is_electric = true;
	}
	sum_power += (sint32)d->get_power();
	sum_gear_and_power += (sint32)d->get_power() * d->get_gear();
	sum_weight += d->get_weight();
	// This sum runs below zero: a vehicle costing 50 lowers it by 50, and remove_vehikel_bei()
	// adds the 50 back.
	sum_running_costs -= d->get_running_cost();
	min_top_speed = std::min(min_top_speed, kmh_to_speed(d->get_topspeed()));
	// Holds the empty weight alone until the load is counted again, which recalc_weights asks for.
	sum_total_weight = sum_weight;

	calc_loading();
	loading_limit = 0;
	recalc_weights = true;
	freight_info_resort = true;

	if(carries_goods(d)) {
		goods_catg_index.append_unique(d->get_freight_type()->get_catg_index());
	}
	if(!has_obsolete && timeline_on()) {
		has_obsolete = d->is_retired(current_month());
	}
	if(owner) {
		owner->add_maintenance(d->get_fixed_cost(), d->get_waytype());
	}
	set_erstes_letztes();
	dbg->message("convoi_t::add_vehikel()", "now %i of %i total vehikels.", (int)anz_vehikel, (int)vehicle_slots);
	return true;
}


// Hands the vehicle to the caller without deleting it, or returns null for an index past the end.
// Sums are undone by subtraction; the lowest top speed, the categories and the flags can depend on
// other vehicles too and are worked out anew.
vehicle_t *convoi_t::remove_vehikel_bei(uint16 i)
{
	if(i >= anz_vehikel) {
		return nullptr;
	}
	vehicle_t *v = vehicle[i];
	if(v) {
		for(uint32 j = i; j + 1 < anz_vehikel; j++) {
			vehicle[j] = vehicle[j + 1];
		}
		v->set_convoi(nullptr);
		anz_vehikel--;
		vehicle[anz_vehikel] = nullptr;

		const vehicle_desc_t *d = v->get_desc();
		sum_power -= (sint32)d->get_power();
		sum_gear_and_power -= (sint32)d->get_power() * d->get_gear();
		sum_weight -= d->get_weight();
		sum_running_costs += d->get_running_cost();
		if(owner) {
			owner->add_maintenance(-(sint64)d->get_fixed_cost(), d->get_waytype());
		}
	}
	sum_total_weight = sum_weight;

	loading_limit = 0;
	recalc_weights = true;
	freight_info_resort = true;
	if(anz_vehikel > 0) {
		calc_loading();
		set_erstes_letztes();
		// Removing the 80 km/h vehicle from a pair of 80 and 120 must lift the minimum to 120,
		// which std::min() on the old value could not do.
		min_top_speed = UNLIMITED;
		for(uint8 j = 0; j < anz_vehikel; j++) {
			min_top_speed = std::min(min_top_speed, kmh_to_speed(vehicle[j]->get_desc()->get_topspeed()));
		}
	}
	else {
		loading_level = 100;
		min_top_speed = UNLIMITED;
	}
	// Taking a vehicle away can clear this flag but not set it, so a false flag needs no check.
	if(has_obsolete) {
		recalc_obsolete();
	}
	recalc_catg_index();
	if(is_electric) {
		recalc_electric();
	}
	return v;
}


void convoi_t::recalc_obsolete()
{
	has_obsolete = false;
	if(!timeline_on()) {
		return;
	}
	const uint16 month = current_month();
	for(uint8 i = 0; i < anz_vehikel && !has_obsolete; i++) {
		has_obsolete = vehicle[i]->get_desc()->is_retired(month);
	}
}


void convoi_t::recalc_electric()
{
	is_electric = false;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_desc_t *d = vehicle[i]->get_desc();
		if(d->get_power() != 0 && d->get_engine_type() == vehicle_desc_t::electric) {
			is_electric = true;
		}
	}
}


waytype_t convoi_t::get_waytype() const
{
	return anz_vehikel && vehicle[0] ? vehicle[0]->get_waytype() : invalid_wt;
}


void convoi_t::set_erstes_letztes()
{
	if(anz_vehikel == 0) {
		dbg->warning("convoi_t::set_erstes_letzes()", "called with anz_vehikel==0!");
		return;
	}
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle[i]->set_leading(i == 0);
		vehicle[i]->set_last(i + 1 == anz_vehikel);
	}
}


void convoi_t::recalc_catg_index()
{
	goods_catg_index.clear();
	for(uint8 i = 0; i < anz_vehikel; i++) {
		const vehicle_desc_t *d = vehicle[i]->get_desc();
		if(carries_goods(d)) {
			goods_catg_index.append_unique(d->get_freight_type()->get_catg_index());
		}
	}
}


// Drops stale cargo from the vehicles, then refreshes or marks what depends on the load: the
// loading level, the weights and the goods list.
void convoi_t::check_freight()
{
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle[i]->remove_stale_cargo();
	}
	calc_loading();
	loading_limit = 0;
	recalc_weights = true;
	freight_info_resort = true;
}


uint32 convoi_t::get_length() const
{
	uint32 len = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		len += vehicle[i]->get_desc()->get_length();
	}
	return len;
}


uint32 convoi_t::get_tile_length() const
{
	KEL_ASSERT(anz_vehikel > 0, "a convoy with vehicles has a length");
	if(anz_vehikel == 0) {
		return 0;
	}
	uint16 sum = 0;
	for(uint8 i = 0; i + 1 < anz_vehikel; i++) {
		sum = (uint16)(sum + vehicle[i]->get_desc()->get_length());
	}
	// The last vehicle occupies at least half a tile.
	const uint8 last = vehicle[anz_vehikel - 1]->get_desc()->get_length();
	// The 8 stands for half a tile, so a tile has 16 units. Lengths 8, 4 and 4 count as 8 + 4 + 8
	// = 20, which the division below rounds up to 2 tiles instead of 1.
	sum = (uint16)(sum + std::max<uint8>(8, last));
	return ((uint32)sum + vehicle_desc_t::CARUNITS_PER_TILE - 1) / vehicle_desc_t::CARUNITS_PER_TILE;
}


// Finds the vehicle that covers a distance from the front. With two vehicles of length 8, 7 gives
// index 0, 8 gives 1, and 16 gives 2, which is the vehicle count and means behind the end.
uint8 convoi_t::get_vehicle_at_length(uint16 length) const
{
	uint32 sum = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		sum += vehicle[i]->get_desc()->get_length();
		if(sum > length) {
			return i;
		}
	}
	return anz_vehikel;
}


koord3d convoi_t::get_pos() const
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		return koord3d::invalid;
	}
	return state == INITIAL ? home_depot : vehicle[0]->get_pos();
}


void convoi_t::rotate90(sint16 y_size)
{
	// A position with negative coordinates is left as it is. With y_size 63 the square (10,20)
	// becomes (43,10).
	if(max_record_pos.x >= 0 && max_record_pos.y >= 0) {
		max_record_pos = koord((sint16)(y_size - max_record_pos.y), max_record_pos.x);
	}
	home_depot.rotate90(y_size);
	const vector_tpl<koord3d> tiles = route.get_route();
	route.clear();
	for(koord3d k : tiles) {
		k.rotate90(y_size);
		route.append(k);
	}
	if(schedule_target != koord3d::invalid) {
		schedule_target.rotate90(y_size);
	}
	if(schedule) {
		schedule->rotate90(y_size);
	}
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle[i]->rotate90_freight_destinations(y_size);
	}
	// Comes last, so that cargo is judged after the schedule and the destinations have been
	// turned.
	check_freight();
}


// --- money and statistics ---------------------------------------------------

sint64 convoi_t::calc_restwert() const
{
	sint64 value = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		value += vehicle[i]->calc_sale_value();
	}
	return value;
}


sint64 convoi_t::get_purchase_cost() const
{
	sint64 cost = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		cost += vehicle[i]->get_desc()->get_price();
	}
	return cost;
}


sint32 convoi_t::get_fix_cost() const
{
	sint32 cost = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		cost += (uint16)vehicle[i]->get_desc()->get_fixed_cost();
	}
	return cost;
}


// Gives the plain sum, while sum_running_costs holds the same amount with its sign reversed.
sint32 convoi_t::get_running_cost() const
{
	sint32 cost = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		cost += vehicle[i]->get_desc()->get_running_cost();
	}
	return cost;
}


void convoi_t::init_financial_history()
{
	for(auto &month : financial_history) {
		for(sint64 &v : month) {
			v = 0;
		}
	}
}


sint64 convoi_t::get_stat_converted(int month, int column) const
{
	KEL_ASSERT(month >= 0 && month < MAX_MONTHS && column >= 0 && column < MAX_CONVOI_COST, "a statistics cell");
	const sint64 value = financial_history[month][column];
	switch(column) {
		case CONVOI_REVENUE:
		case CONVOI_OPERATIONS:
		case CONVOI_PROFIT:
		case CONVOI_WAYTOLL:
			// Money is kept in hundredths: 149 gives 1 and 150 gives 2. Columns not named here are
			// plain figures and pass unchanged.
			return (value + 50) / 100;
		default:
			return value;
	}
}


// --- schedule and windows ---------------------------------------------------

void convoi_t::open_schedule_window(bool show)
{
	dbg->message("convoi_t::open_schedule_window()", "Id = %ld, State = %d, Lock = %d", (long)self.get_id(), (int)state, (int)wait_lock);
	const bool active = karte_t::world && owner == karte_t::world->get_active_player();
	// While the schedule is being edited, another request from the active player's side changes
	// nothing.
	if(state == EDIT_SCHEDULE && active) {
		if(show) {
			window_services().show_info_window("Not allowed!\nThe convoi's schedule can\nnot be changed currently.\nTry again later!", false);
		}
		return;
	}
	if(state == DRIVING) {
		// The trip is cut here: the goods are paid for what they have come.
		calc_gewinn();
	}
	akt_speed = 0;
	// A convoy in a depot must keep INITIAL, by which get_pos(), destroy() and others know where
	// it is.
	if(state != INITIAL) {
		state = EDIT_SCHEDULE;
	}
	wait_lock = 25000;
	alte_richtung = front() ? front()->get_direction() : (ribi_t::ribi)ribi_t::none;
	if(show) {
		window_services().open_schedule_window(this);
	}
	// Editing starts even if no window was asked for.
	if(schedule) {
		schedule->start_editing();
	}
}


void convoi_t::open_info_window()
{
	if(state != INITIAL) {
		if(env_t::verbose_debug) {
			dump();
		}
		window_services().open_convoi_window(this);
	}
	else if(karte_t::world && owner == karte_t::world->get_active_player()) {
		// In a depot the depot's window shows the convoy.
		if(depot_t *depot = find_depot(lookup(home_depot))) {
			depot->show_info();
		}
	}
}


system_color_t convoi_t::get_status_color() const
{
	// 240: the palette's default text colour, which the default theme uses too
	auto theme = [](window_services_t::theme_text_t which) {
		system_color_t colour = specialcolormap_all_day[240];
		window_services().theme_text_color(which, colour);
		return colour;
	};
	// The first test that fits decides, so a convoy that has lost money shows the loss even if it
	// is obsolete or has not run. A profit of -5 this month and 3 last month makes -2 and counts
	// as a loss.
	if(state == INITIAL) {
		return theme(window_services_t::THEME_HIGHLIGHT);
	}
	if(state == NO_ROUTE || state == WAITING_FOR_CLEARANCE_ONE_MONTH || state == CAN_START_ONE_MONTH) {
		return specialcolormap_all_day[155];
	}
	if(financial_history[0][CONVOI_PROFIT] + financial_history[1][CONVOI_PROFIT] < 0) {
		return theme(window_services_t::THEME_MINUS);
	}
	if(financial_history[0][CONVOI_OPERATIONS] == 0 && financial_history[1][CONVOI_OPERATIONS] == 0) {
		return theme(window_services_t::THEME_UNUSED);
	}
	return has_obsolete ? specialcolormap_all_day[147] : theme(window_services_t::THEME_TEXT);
}


void convoi_t::info(cbuffer_t &buf) const
{
	const vehicle_t *v = front();
	if(v == nullptr) {
		return;
	}
	buf.printf("\n %d/%dkm/h (%1.2f$/km)\n", (int)speed_to_kmh(min_top_speed), (int)v->get_desc()->get_topspeed(), get_running_cost() / 100.0);
	buf.printf(" %s: %ikW\n", translator::translate("Leistung"), (int)sum_power);
	buf.printf(" %s: %i (%i) t\n", translator::translate("Gewicht"), (int)sum_weight, (int)(sum_total_weight - sum_weight));
	buf.printf(" %s: ", translator::translate("Gewinn"));
	char money[128];
	money_to_string(money, (double)jahresgewinn / 100.0);
	buf.append(money);
	buf.append("\n");
}


// Leaves buf as it is unless freight_info_resort is set, so the caller has to keep the text
// between calls. The cargo is gathered over the vehicles into one list, the capacity per category
// into another, and both go to the sorter.
void convoi_t::get_freight_info(cbuffer_t &buf)
{
	if(!freight_info_resort) {
		return;
	}
	freight_info_resort = false;

	const uint32 goods_count = goods_manager_t::get_count();
	vector_tpl<uint32> max_loaded(goods_count);
	for(uint32 i = 0; i < goods_count; i++) {
		max_loaded.append(0);
	}
	vector_tpl<ware_t> total_fracht;
	for(uint32 i = 0; i < anz_vehikel; i++) {
		const vehicle_t *v = vehicle[i];
		const vehicle_desc_t *d = v->get_desc();
		if(carries_goods(d) && d->get_freight_type()->get_index() < goods_count) {
			max_loaded[d->get_freight_type()->get_index()] += d->get_capacity();
		}
		for(const ware_t &ware : v->get_cargo()) {
			// Works on a copy, since merging reduces the amount in rest and the vehicle's own
			// cargo must stay.
			ware_t rest(ware);
			for(ware_t &sum : total_fracht) {
				// Packets join when goods and destination agree; for a factory the exact position
				// must match too.
				if(sum.get_index() == rest.get_index() && sum.get_to_factory() == rest.get_to_factory() &&
					sum.get_ziel() == rest.get_ziel() && (!rest.get_to_factory() || sum.get_zielpos() == rest.get_zielpos())) {
					// What does not fit into 23 bits stays a packet of its
					// own rather than wrapping.
					if(sum.merge_menge(rest)) {
						break;
					}
				}
			}
			if(rest.get_menge() > 0) {
				total_fracht.append(rest);
			}
		}
		interrupt_check("convoi_t::get_freight_info()");
	}

	buf.clear();
	// One packet per goods category index holding the capacity, in the order
	// of the category indices.
	slist_tpl<ware_t> capacity;
	for(uint32 i = 0; i < goods_count; i++) {
		if(i == 2 || max_loaded[i] == 0) {
			continue;
		}
		ware_t ware(goods_manager_t::get_info((uint16)i));
		ware.set_menge(max_loaded[i]);
		const uint8 catg_index = ware.get_catg_index();
		auto it = capacity.begin();
		// Keeps the list sorted by category and adds up within one: category 3 with 50, then 1
		// with 20, then 3 with 30 ends as 20 for category 1 followed by 80 for category 3.
		while(it != capacity.end() && (*it).get_catg_index() < catg_index) {
			++it;
		}
		if(it != capacity.end() && (*it).get_catg_index() == catg_index) {
			(*it).set_menge((*it).get_menge() + ware.get_menge());
		}
		else {
			capacity.insert(it, ware);
		}
	}

	freight_list_sorter_t::sort_freight(total_fracht, buf, (freight_list_sorter_t::sort_mode_t)freight_info_order, &capacity,
		"loaded");
}


void convoi_t::dump() const
{
	dbg->debug("convoi::dump()",
		"\nanz_vehikel = %d\nwait_lock = %d\nowner_n = %d\nakt_speed = %d\nakt_speed_soll = %d\nsp_soll = %d\nstate = %d\nalte_richtung = %d\njahresgewinn = %ld\nname = '%s'\nschedule = '%p'",
		(int)anz_vehikel, (int)wait_lock, (int)karte_t::sp2num(owner), (int)akt_speed, (int)akt_speed_soll, (int)sp_soll,
		(int)state, (int)alte_richtung, (long)(jahresgewinn / 100), name, (void *)schedule);
}

// The road vehicle of a company's convoy: its routes and stop targets, the
// rules before every tile, lanes on one-way roads and the quarters it holds
// at one-way junctions.

#include "road_vehicle.h"

#include "../kelconvoi.h"
#include "../kelhalt.h"
#include "../kelmesg.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/strasse.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/citycar_desc.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../obj/roadsign.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"
#include "private_car.h"

namespace {

// More objects than this on a tile: nothing more enters it.
constexpr uint8 MAX_OBJECTS_TO_ENTER = 250;
// The largest speed meaning "no limit".
constexpr sint32 UNLIMITED = 0x7FFFFFFF;

// Answers null without a world, so callers test one pointer for both a missing world and a missing
// tile.
grund_t *lookup(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// Passes null through, which lets callers chain it as road_of(lookup(k)) and test only the result.
const strasse_t *road_of(const grund_t *gr)
{
	return gr ? static_cast<const strasse_t *>(gr->get_weg(road_wt)) : nullptr;
}

strasse_t *road_of(grund_t *gr)
{
	return gr ? static_cast<strasse_t *>(gr->get_weg(road_wt)) : nullptr;
}

// Signed, because the rules below split the modes by order: below 1 on one side, above 0 on the
// other. The road must not be null.
sint8 mode_of(const strasse_t *road)
{
	return (sint8)road->get_overtaking_mode();
}

// Uses the unmasked directions, so a junction stays one even where a mask closes some of its arms.
bool is_junction(const strasse_t *road)
{
	return (ribi_t::flags[road->get_ribi_unmasked()] & ribi_t::threeway) != 0;
}

// Accepts null and answers false for it. The mode is tested before the shape of the road.
bool is_oneway_junction(const strasse_t *road)
{
	return road && mode_of(road) < 1 && is_junction(road);
}

// Height plays no part. The two positions need not be neighbours: can_enter_tile also asks for the
// direction across two route tiles.
ribi_t::ribi dir_between(const koord3d &from, const koord3d &to)
{
	return ribi_typ_intern((sint16)(to.x - from.x), (sint16)(to.y - from.y));
}

ribi_t::ribi rotate_right(ribi_t::ribi r)
{
	return ribi_t::rotate90(r);
}

ribi_t::ribi rotate_left(ribi_t::ribi r)
{
	// Three quarter turns to the right make one to the left.
	return ribi_t::rotate90(ribi_t::rotate90(ribi_t::rotate90(r)));
}

bool drive_left()
{
	return karte_t::world && karte_t::world->get_settings().get_drive_left();
}

// The side of the driving direction, and the other one.
ribi_t::ribi near_side(ribi_t::ribi d)
{
	// A turn to this side does not cross oncoming traffic, which is why the junction rules treat
	// it more lightly than one to the far side.
	return drive_left() ? rotate_left(d) : rotate_right(d);
}

ribi_t::ribi far_side(ribi_t::ribi d)
{
	return drive_left() ? rotate_right(d) : rotate_left(d);
}

// A turn relative to d_in: -1 right, 1 left, 0 otherwise.
int classify_turn(ribi_t::ribi d_in, ribi_t::ribi d_out)
{
	if(d_out == rotate_right(d_in)) {
		return -1;
	}
	if(d_out == rotate_left(d_in)) {
		return 1;
	}
	// Straight on and turning back both give 0. The values order turns from right (-1) to left
	// (1), so the lane rules can compare two turns with a plain less-than.
	return 0;
}

const roadsign_t *sign_on(const grund_t *gr)
{
	// The cast relies on the search by type. The tile is dereferenced and must not be null; the
	// result is null where no sign stands.
	return static_cast<const roadsign_t *>(gr->suche_obj(obj_t::roadsign));
}

bool is_traffic_light(const roadsign_t *rs)
{
	// A light is told from other signs by its descriptor's count alone: 5 or more. A sign without
	// a descriptor is no light.
	return rs && rs->get_desc() && rs->get_desc()->get_count() > 4;
}

bool has_traffic_light(const grund_t *gr)
{
	const strasse_t *road = road_of(gr);
	// The road's sign flag is asked first, so the objects of the tile are searched only where
	// there is a sign.
	return road && road->has_sign() && is_traffic_light(sign_on(gr));
}

// The road vehicle an object on a tile is, if any.
road_vehicle_t *as_road_vehicle(obj_t *o)
{
	return o && o->get_typ() == obj_t::road_vehicle ? dynamic_cast<road_vehicle_t *>(o) : nullptr;
}

private_car_t *as_city_car(obj_t *o)
{
	return o && o->get_typ() == obj_t::road_user ? dynamic_cast<private_car_t *>(o) : nullptr;
}

// The convoy of a road vehicle that drives on the map, else null.
convoi_t *convoy_of(const road_vehicle_t *rv)
{
	convoi_t *c = rv ? rv->get_convoi() : nullptr;
	// The value 1 is the placeholder a loaded vehicle holds until set_convoi() gives it a real
	// convoy. It must never be dereferenced, so it is turned into null here.
	return c == (convoi_t *)1 ? nullptr : c;
}

sint32 three_quarters(sint32 speed)
{
	// Multiplies first to lose less in the integer division: 7 gives 21 / 4 = 5, while 7 / 4 * 3
	// would give 3.
	return speed * 3 / 4;
}

} // namespace


// x and y shifts for left-hand traffic, indexed by ribi_t::dirs of the heading and given in 64ths
// of the raster width. At a width of 128 an entry of 12 moves the image by 24 pixels.
const sint8 road_vehicle_t::driveleft_base_offsets[8][2] = {
	{ 12, 6 }, { -12, 6 }, { 0, 6 }, { 12, 0 }, { -12, -6 }, { 12, -6 }, { 0, -6 }, { -12, 0 }
};


// Both remembered positions start invalid, which reads as "has not stopped before a junction" and
// "has entered no tile yet".
road_vehicle_t::road_vehicle_t(koord3d pos, const vehicle_desc_t *desc_, player_t *owner, convoi_t *cnv) :
	vehicle_t(pos, desc_, owner),
	intersection_wait_pos(koord3d::invalid),
	last_entered_tile(koord3d::invalid)
{
	convoy = cnv;
}


road_vehicle_t::road_vehicle_t(loadsave_t *file, bool is_first, bool is_last) :
	vehicle_t(),
	intersection_wait_pos(koord3d::invalid),
	last_entered_tile(koord3d::invalid)
{
	(void)is_first;
	(void)is_last;
	// A starting value for the lane; calc_disp_lane() replaces it after loading, once the heading
	// has been read.
	draw_lane = 2;
	// Inside a constructor this call binds to this class's own version, so the base record and the
	// road addition are both read here.
	rdwr_from_convoi(file);
	if(file->is_loading()) {
		if(desc == nullptr) {
			// No replacement kind can be chosen yet: the convoy record
			// decides what happens to a vehicle of a missing kind.
			const goods_desc_t *goods = cargo.empty() ? nullptr : cargo.front().get_desc();
			dbg->warning("road_vehicle_t::road_vehicle_t()", "try to find a fitting vehicle for %s.",
				goods ? goods->get_name() : "Passagiere");
		}
		// The stop already made before a junction is not remembered across loading, so the vehicle
		// may stop there once more.
		intersection_wait_pos = koord3d::invalid;
		calc_disp_lane();
	}
}


road_vehicle_t::~road_vehicle_t()
{
	// Roads were handed this vehicle's pointer by reserve(). Without this release their quarters
	// would stay taken by a vehicle that no longer exists.
	unreserve_all_tiles();
}


vehicle_t *road_vehicle_t::load_record(loadsave_t *file, bool is_first, bool is_last)
{
	return new road_vehicle_t(file, is_first, is_last);
}


void road_vehicle_t::rdwr_from_convoi(loadsave_t *file)
{
	// Reading and writing share this path, so the order is the file format: the base record first,
	// the road addition after it.
	vehicle_t::rdwr_from_convoi(file);
	rdwr_road_addition(file);
}


void road_vehicle_t::rdwr_road_addition(loadsave_t *file)
{
	// One test serves both reading and writing. If the two ever disagreed, everything behind this
	// position in the file would be read from the wrong place.
	const bool stored = (file->get_version() > 120005 && env_t::previous_VUNK_data) || file->get_branch_version() > 13;
	if(stored) {
		last_entered_tile.rdwr(file);
	}
	else if(file->is_loading()) {
		// enter_tile() copes with an invalid position by taking the heading as the axis for its
		// statistics.
		last_entered_tile = koord3d::invalid;
	}
}


void road_vehicle_t::calc_disp_lane()
{
	const ribi_t::ribi mask = drive_left() ? ribi_t::northeast : ribi_t::southwest;
	// One matching bit is enough. In right-hand traffic the mask is south and west: heading south
	// or northwest gives 1, heading north or northeast gives 3.
	draw_lane = (heading & mask) ? 1 : 3;
}


void road_vehicle_t::rotate90()
{
	vehicle_t::rotate90();
	const sint16 y_size = karte_t::world ? (sint16)(karte_t::world->get_size().y - 1) : 0;
	intersection_wait_pos.rotate90(y_size);
	last_entered_tile.rotate90(y_size);
	// The reserved tiles must turn with the map too, or the later release would look up other
	// roads and leave the quarters taken.
	for(koord3d &k : reserved_tiles) {
		k.rotate90(y_size);
	}
	// Comes last because the lane depends on the heading, which must have been turned already.
	calc_disp_lane();
}


schedule_t *road_vehicle_t::generate_new_schedule() const
{
	// The caller owns the new schedule.
	return new truck_schedule_t();
}


overtaker_t *road_vehicle_t::get_overtaker()
{
	// Overtaking is a matter of the whole convoy, so each of its vehicles answers with the convoy.
	// Null while the vehicle has none.
	return convoy;
}


// --- route search -----------------------------------------------------------

bool road_vehicle_t::check_next_tile(const grund_t *gr) const
{
	const strasse_t *road = road_of(gr);
	// A road with a speed limit of 0 counts as closed.
	if(road == nullptr || road->get_max_speed() == 0) {
		return false;
	}
	// In a convoy the need of the whole convoy decides, so a vehicle without an electric engine is
	// bound to wired roads as well. A vehicle on its own looks at its own engine.
	const bool electric = convoy ? convoy->needs_electrification() : desc && desc->get_engine_type() == vehicle_desc_t::electric;
	if(electric && !road->is_electrified()) {
		return false;
	}
	if(road->has_sign()) {
		const roadsign_t *rs = sign_on(gr);
		const roadsign_desc_t *sd = rs ? rs->get_desc() : nullptr;
		if(sd) {
			// The factor 64 / 5 brings the top speed to the finer unit of the sign: 50 becomes
			// 640, so a sign asking for 641 or more closes the road to this vehicle.
			if(sd->get_min_speed() != 0 && desc && sd->get_min_speed() > desc->get_topspeed() * 64 / 5) {
				return false;
			}
			// The two tick fields form one 16-bit mask of companies, with ticks_ns as the low
			// byte. For owner 9 this tests bit 1 of ticks_ew; a clear bit closes the road.
			if(sd->is_private_way() && ((rs->get_ticks_ns() | (rs->get_ticks_ew() << 8)) & (1u << get_owner_nr())) == 0) {
				return false;
			}
			// Bounds the search for a free stop position started by choose_route(). Ordinary
			// routing passes such a sign, because calc_route() clears target_stop before it
			// searches.
			if(target_stop.is_bound() && convoy && convoi_t::is_waiting(convoy->get_state()) && sd->is_end_choose_signal()) {
				return false;
			}
		}
	}
	return true;
}


uint32 road_vehicle_t::get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const
{
	if(w == nullptr) {
		return 65535;
	}
	const sint32 limit = w->get_max_speed();
	// A road that allows the wanted speed costs 1, a slower one 2 to 4. With a wanted speed of
	// 100, a limit of 99 gives 4 - 2 = 2, 50 gives 4 - 1 = 3 and 10 gives 4. A wanted speed of 0
	// takes the first branch, so nothing is divided by it.
	uint32 cost = limit >= max_speed ? 1 : (uint32)(4 - (3 * limit) / max_speed);
	const sint16 bits = karte_t::world ? karte_t::world->get_settings().get_bits_per_month() : 20;
	// The threshold doubles with each bit of month length, as longer months count more convoys: 2
	// at 16 bits or fewer, 8 at 18, 32 at 20.
	const sint32 congested = bits >= 16 ? (2 << (bits - 16)) : 2;
	if(w->get_statistics(1, WAY_STAT_CONVOYS) > congested) {
		cost++;
	}
	if(gr->get_weg_hang() != slope_t::flat) {
		cost += COST_UPSLOPE * get_sloping_upwards(gr->get_weg_hang(), from);
	}
	return cost;
}


bool road_vehicle_t::is_target(const grund_t *gr, const grund_t *prev) const
{
	// Without a bound target stop no tile qualifies. choose_route() therefore has to keep
	// target_stop set while its search runs.
	if(!target_stop.is_bound() || gr->get_halt() != target_stop) {
		return false;
	}
	const convoihandle_t cnv = convoy ? convoy->self_handle() : convoihandle_t();
	// get_empty_lane() answers with lane bits, 0 for none free. The first tile of a search has no
	// predecessor and so no driving direction, and is never a target.
	if(target_stop->get_empty_lane(gr, cnv) == 0 || prev == nullptr) {
		return false;
	}
	const ribi_t::ribi d = dir_between(prev->get_pos(), gr->get_pos());
	if(const weg_t *w = gr->get_weg(get_waytype()); w && (w->get_ribi_maske() & d)) {
		return false;
	}
	grund_t *ahead = nullptr;
	// The farthest usable tile is wanted: while the next tile ahead belongs to the same stop and
	// has a free lane, this one is passed over, leaving room behind for others.
	if(gr->get_neighbour(ahead, road_wt, d) && ahead->get_halt() == target_stop
		&& target_stop->get_empty_lane(ahead, cnv) != 0) {
		return false;
	}
	const uint32 tiles = convoy ? convoy->get_tile_length() : 1;
	if(tiles > 1) {
		// Follows the convoy's length backwards from gr; the tiles must belong to the stop and
		// share a free lane. Free lanes 3 and then 1 leave 1; meeting 2 after that leaves 0, and
		// the position is refused.
		uint8 lanes = 3;
		const grund_t *at = gr;
		for(uint32 i = 0; i + 1 < tiles; i++) {
			grund_t *behind = nullptr;
			if(!at->get_neighbour(behind, get_waytype(), ribi_t::backwards[d]) || behind->get_halt() != target_stop) {
				return false;
			}
			lanes &= target_stop->get_empty_lane(behind, cnv);
			if(lanes == 0) {
				return false;
			}
			at = behind;
		}
	}
	return true;
}


// Frees the last tiles of the current route, as many as the convoy is long. Needs a real convoy
// and a bound target_stop, and must run before the route is replaced.
void road_vehicle_t::unreserve_target_positions()
{
	const route_t *r = convoy->get_route();
	const uint32 tiles = convoy->get_vehicle_count() ? convoy->get_tile_length() : 0;
	const uint32 count = r->get_count();
	// Index 0 is never touched. With 10 entries and 3 tiles the indices 9, 8 and 7 are freed; with
	// 2 entries only index 1. An empty route or convoy frees nothing.
	for(uint32 i = 0; i < tiles && i + 1 < count; i++) {
		if(grund_t *gr = lookup(r->at(count - 1 - i))) {
			target_stop->unreserve_position(gr, convoy->self_handle());
		}
	}
}


bool road_vehicle_t::calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route)
{
	KEL_ASSERT(convoy != nullptr, "cnv");
	if(convoy == nullptr) {
		return false;
	}
	// Has to come before the search below, which overwrites the route that tells where the
	// reserved positions are.
	if(leading && prev_heading != ribi_t::none && target_stop.is_bound()) {
		unreserve_target_positions();
	}
	// From here on the vehicle has chosen no stop. A choose sign on the new route will therefore
	// call choose_route() again.
	target_stop = halthandle_t();
	const uint32 tiles = convoy->get_vehicle_count() ? convoy->get_tile_length() : 1;
	const route_t::route_result_t result = route->calc_route(karte_t::world, start, target, this, max_speed, tiles);
	if(result == route_t::ROUTE_STOP_SHORT && karte_t::world && karte_t::world->get_message()) {
		cbuffer_t buf;
		buf.printf(translator::translate("Vehicle %s cannot choose because stop too short!"), convoy->get_name());
		const vehicle_t *front = convoy->front();
		karte_t::world->get_message()->add_message(buf.get_str(), target.get_2d(), message_t::news_traffic_jam,
			message_t::PLAYER_FLAG | get_owner_nr(), front ? front->get_image() : NO_IMAGE);
	}
	// A stop that is too short still counts as a route: the player is told, and the convoy drives
	// there.
	return result != route_t::ROUTE_NONE;
}


bool road_vehicle_t::choose_route(sint32 &restart_speed, ribi_t::ribi start_dir, uint16 start_index)
{
	// True throughout this method means "drive on", also when there was nothing to choose: a set
	// schedule target, an empty route, or an end that is no stop.
	if(convoy->get_schedule_target() != koord3d::invalid) {
		return true;
	}
	route_t *r = convoy->get_route();
	if(r->get_count() == 0 || start_index >= r->get_count()) {
		return true;
	}
	const convoihandle_t cnv = convoy->self_handle();
	target_stop = haltestelle_t::get_halt(r->at(r->get_count() - 1), get_owner());
	if(!target_stop.is_bound()) {
		return true;
	}
	const uint32 tiles = convoy->get_tile_length();
	const uint32 count = r->get_count();
	// All tiles are tested before the first is reserved, so a refusal leaves nothing half
	// reserved. Tiles outside a stop do not count against it.
	bool reservable = true;
	for(uint32 i = 0; i < tiles && i + 1 < count; i++) {
		const grund_t *gr = lookup(r->at(count - 1 - i));
		if(gr && gr->get_halt().is_bound() && !target_stop->is_reservable(gr, cnv)) {
			reservable = false;
			break;
		}
	}
	if(reservable) {
		for(uint32 i = 0; i < tiles && i + 1 < count; i++) {
			if(grund_t *gr = lookup(r->at(count - 1 - i))) {
				target_stop->reserve_position(gr, cnv);
			}
		}
		return true;
	}
	// Only a waiting convoy searches for another position. A moving one is refused, and
	// target_stop is cleared so that pass_signs() asks here again later.
	if(!convoi_t::is_waiting(convoy->get_state())) {
		target_stop = halthandle_t();
		restart_speed = -1;
		return false;
	}
	// Asked before the route search, which would be wasted if no position were free.
	if(!target_stop->find_free_position(road_wt, cnv, obj_t::road_vehicle)) {
		target_stop = halthandle_t();
		restart_speed = 0;
		return false;
	}
	const sint32 limit = convoy->get_speed_limit();
	// The reverse of the 64 / 5 factor, rounded: 640 gives 3231 / 64 = 50. The value for "no
	// limit" is handled apart, since multiplying it by 5 would overflow.
	const uint32 speed = limit == UNLIMITED ? 0xFFFFu : (uint32)((limit * 5 + 31) / 64);
	route_t found;
	const sint32 max_steps = karte_t::world ? karte_t::world->get_settings().get_max_choose_route_steps() : 200;
	if(!found.find_route(karte_t::world, r->at(start_index), this, speed, start_dir, (uint32)max_steps)) {
		target_stop = halthandle_t();
		restart_speed = 0;
		return false;
	}
	// The convoy's route is changed only after the search has succeeded; the refusals above leave
	// it as it was. The tiles reserved are those at the end of the found route.
	const uint32 found_count = found.get_count();
	for(uint32 j = 0; j < tiles && j + 1 < found_count; j++) {
		if(grund_t *gr = lookup(found.at(found_count - 1 - j))) {
			target_stop->reserve_position(gr, cnv);
		}
	}
	r->remove_koord_from(start_index);
	r->append(&found);
	return true;
}


void road_vehicle_t::set_convoi(convoi_t *c)
{
	if(c == nullptr) {
		// The positions are released while the convoy is still at hand, as its route and handle
		// are needed for it. The placeholder has neither.
		if(convoy != nullptr && convoy != (convoi_t *)1 && leading && target_stop.is_bound()) {
			unreserve_target_positions();
			target_stop = halthandle_t();
		}
		convoy = nullptr;
		return;
	}
	// Must be read before the base class replaces the pointer.
	const bool had_target_marker = convoy == (convoi_t *)1;
	vehicle_t::set_convoi(c);
	dbg->message("road_vehicle_t::set_convoi()", "%p", (void *)c);
	if(had_target_marker && leading) {
		// The loaded vehicle was heading for a stop: its positions are taken
		// again once the route is known.
		const route_t *r = c->get_route();
		if(r->get_count() == 1) {
			target_stop = haltestelle_t::get_halt(r->at(0), get_owner());
		}
	}
}


// --- entering tiles ---------------------------------------------------------

bool road_vehicle_t::reserve_quarters(const grund_t *gr, sint8 lane, const koord3d &prev, const koord3d &next)
{
	// Looked up again because gr is const and reserving changes the road. The tile must carry a
	// road.
	strasse_t *road = road_of(lookup(gr->get_pos()));
	// 1 asks for the passing lane, -1 for the traffic lane, and 0 keeps the lane the convoy is in.
	const bool passing = lane == 1 ? true : lane == -1 ? false : convoy->is_overtaking();
	if(!road->reserve(this, passing, prev, next)) {
		return false;
	}
	// can_enter_tile() may reserve the same junction on several tries before the vehicle enters
	// it. Keeping the tile once lets leave_tile() stop at the first match.
	reserved_tiles.append_unique(gr->get_pos());
	return true;
}


bool road_vehicle_t::is_junction_block(const grund_t *gr, ribi_t::ribi in_dir, ribi_t::ribi out_dir) const
{
	const strasse_t *road = road_of(gr);
	if(road == nullptr || !is_junction(road)) {
		return false;
	}
	// Going straight on past an arm on the far side only, without a light, is no block. A turn, an
	// arm on the near side or a traffic light makes one, and can_enter_tile() then looks at the
	// tile behind as well.
	return in_dir != out_dir || (road->get_ribi_unmasked() & near_side(in_dir)) != 0 || has_traffic_light(gr);
}


bool road_vehicle_t::pass_signs(const grund_t *gr, ribi_t::ribi in_dir, ribi_t::ribi choose_dir, uint16 index,
	sint32 &restart_speed, uint8 second_check_count)
{
	const roadsign_t *rs = sign_on(gr);
	if(rs == nullptr) {
		return true;
	}
	// A light's direction holds the ways it is open to; the vehicle stops when its own is not
	// among them.
	if(is_traffic_light(rs) && (rs->get_dir() & in_dir) == 0) {
		restart_speed = TRAFFIC_LIGHT_RESTART;
		return false;
	}
	// A bound target_stop means the choice has been made, and the sign is passed. When another
	// convoy is merely asking (second_check_count above 0) the answer is no, without a call to
	// choose_route(), which would change this convoy's route and reservations.
	if(rs->get_desc() && rs->get_desc()->is_choose_sign() && rs->get_dir() == choose_dir && !target_stop.is_bound()) {
		return second_check_count == 0 && choose_route(restart_speed, choose_dir, index);
	}
	return true;
}


// A stuck obstacle stops the convoy and makes it wait. For a moving one, or null, it only slows to
// three quarters of its present speed, for example from 400 to 300.
void road_vehicle_t::refuse_for(vehicle_base_t *obstacle, sint32 &restart_speed)
{
	if(obstacle && obstacle->is_stuck()) {
		restart_speed = 0;
		convoy->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	}
	else {
		restart_speed = three_quarters(convoy->get_akt_speed());
	}
}


bool road_vehicle_t::can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check_count)
{
	// Only the front vehicle decides.
	if(!leading || convoy == nullptr) {
		return true;
	}
	const grund_t *here = lookup(get_pos());
	// Leaving a level crossing never stops on it.
	if(second_check_count == 0 && crossing_logic_on(here)) {
		return true;
	}
	// 3.
	KEL_ASSERT(gr != nullptr, "gr");
	const strasse_t *road = road_of(gr);
	if(road == nullptr || gr->obj_count() > MAX_OBJECTS_TO_ENTER) {
		return false;
	}
	const route_t *r = convoy->get_route();
	const uint32 count = r->get_count();
	const uint32 idx = next_route_index;
	const bool has_after = idx + 1 < count;
	// On the last tile of the route there is no tile after, and next_pos stands in for it.
	const koord3d after = has_after ? r->at(idx + 1) : next_pos;
	const ribi_t::ribi d = dir_between(get_pos(), next_pos);
	const ribi_t::ribi exit_dir = dir_between(next_pos, after);

	// Signs.
	if(road->has_sign() && has_after && !pass_signs(gr, d, exit_dir, (uint16)idx, restart_speed, second_check_count)) {
		return false;
	}

	// Turning into a one-way road to the far side takes the passing lane.
	next_lane = 0;
	// next_lane is only a wish at this point. It steers the obstacle and quarter checks below, and
	// enter_tile() carries out the value 1 once the tile has been entered.
	const strasse_t *before_road = idx > 0 ? road_of(lookup(r->at(idx - 1))) : nullptr;
	if(is_oneway_junction(road) && before_road && mode_of(before_road) > 0) {
		const strasse_t *after_road = idx + 1 < count ? road_of(lookup(r->at(idx + 1))) : nullptr;
		if((after_road == nullptr || mode_of(after_road) < 1) && exit_dir == far_side(d)) {
			next_lane = 1;
		}
	}
	// Leaving a one-way or inverted road goes back to the traffic lane.
	const strasse_t *here_road = road_of(here);
	if(here_road) {
		const sint8 hm = mode_of(here_road);
		const sint8 gm = mode_of(road);
		if((hm == inverted_mode && gm <= prohibited_mode) || (hm < 1 && gm > 0)) {
			next_lane = -1;
		}
	}

	// A vehicle in the way on gr.
	vehicle_base_t *obstacle = no_cars_blocking(gr, convoy, heading, dir_between(get_pos(), after), exit_dir, nullptr, next_lane);
	// UINT32_MAX equals no route index, so the comparisons with idx below fail while nothing is in
	// the way.
	uint32 obstacle_index = obstacle ? idx : UINT32_MAX;

	// The quarters of a one-way junction.
	if(is_oneway_junction(road) && !reserve_quarters(gr, next_lane, get_pos(), after)) {
		refuse_for(obstacle, restart_speed);
		return false;
	}

	// Junction blocks and priority roads.
	bool block = false;
	if(is_junction(road)) {
		block = is_junction_block(gr, d, exit_dir);
		const settings_t &s = karte_t::world->get_settings();
		const ribi_t::ribi ways = road->get_ribi_unmasked();
		// Vehicles on the priority direction, turning to the near side or facing a light need not
		// stop. For a turn there must also be an arm opposite the exit, from which traffic could
		// run straight across the vehicle's way.
		if(s.get_stop_at_intersection_without_traffic_light() && (road->get_prior_direction() & d) == 0
			&& exit_dir != near_side(d) && intersection_wait_pos != gr->get_pos() && !ribi_t::is_single(road->get_ribi())
			&& (exit_dir == d || (ways & ribi_t::backwards[exit_dir]) != 0) && !has_traffic_light(gr)) {
			// The stop is made once. Its position is remembered, so the next try skips this block;
			// a vehicle already slower than PRIORITY_STOP_SPEED passes without it.
			if(convoy->get_akt_speed() >= PRIORITY_STOP_SPEED) {
				restart_speed = 0;
				intersection_wait_pos = gr->get_pos();
				return false;
			}
		}
	}

	// Oncoming traffic ends an overtaking manoeuvre.
	if(convoy->is_overtaking() && (here_road == nullptr || mode_of(here_road) != inverted_mode)) {
		// Looks at the next tile and the one behind it. A vehicle that drives the opposite way and
		// is not overtaking sets the counter to 0, which puts the convoy back in its own lane.
		for(uint32 i = idx; i <= idx + 1 && i < count; i++) {
			const grund_t *g = lookup(r->at(i));
			if(g == nullptr) {
				convoy->suche_neue_route();
				return false;
			}
			const ribi_t::ribi own = i == idx ? d : exit_dir;
			for(uint8 n = 1; n < g->obj_count(); n++) {
				const vehicle_base_t *other = nullptr;
				if(const road_vehicle_t *rv = as_road_vehicle(g->obj_bei(n))) {
					const convoi_t *oc = convoy_of(rv);
					if(oc && oc != convoy && !oc->is_overtaking()) {
						other = rv;
					}
				}
				else if(const private_car_t *car = as_city_car(g->obj_bei(n))) {
					if(!car->is_overtaking()) {
						other = car;
					}
				}
				if(other && dir_between(other->get_pos(), other->get_next_pos()) == ribi_t::backwards[own]) {
					convoy->set_tiles_overtaking(0);
				}
			}
		}
	}

	// Look ahead over crossings and junction blocks.
	const grund_t *checked = gr;
	const strasse_t *checked_road = road;
	uint32 checked_index = idx;
	bool crossing = road->is_crossing();
	// The direction across two route tiles, from before a tile to after it. The loop carries it
	// along as the heading the convoy will have on the next tile.
	ribi_t::ribi pair_dir = dir_between(get_pos(), after);
	sint8 lane = next_lane;
	bool far_turn_seen = false;
	bool obstacle_block = false;
	// Goes on while the tile checked last is one the vehicle must not stop on, for at most three
	// tiles beyond the next. The first tile that is neither crossing nor junction block ends it.
	// checked, checked_road and checked_index stay at the last tile seen for the rules after the
	// loop.
	for(uint32 t = idx + 1; obstacle == nullptr && (crossing || block) && t < count && t < idx + 4; t++) {
		if(crossing) {
			crossing_logic_t *logic = crossing_logic_on(checked);
			if(logic && !logic->request_crossing(this)) {
				restart_speed = 0;
				return false;
			}
		}
		const grund_t *g = lookup(r->at(t));
		const strasse_t *g_road = road_of(g);
		if(g_road == nullptr) {
			// Only the convoy's own check asks for a new route; a question from a convoy behind
			// just gets a no.
			if(second_check_count == 0) {
				convoy->suche_neue_route();
			}
			return false;
		}
		if(g->obj_count() > MAX_OBJECTS_TO_ENTER) {
			return false;
		}
		const koord3d &prev_k = r->at(t - 1);
		const bool last_tile = t + 1 >= count;
		const ribi_t::ribi in_dir = dir_between(prev_k, r->at(t));
		const ribi_t::ribi out_dir = last_tile ? (ribi_t::ribi)ribi_t::none : dir_between(r->at(t), r->at(t + 1));
		const sint8 prev_mode = mode_of(checked_road);
		const sint8 g_mode = mode_of(g_road);
		// The lane follows each change of road mode: the passing lane into an inverted road, the
		// traffic lane when leaving the modes below 1. Where neither applies, the lane of the
		// previous tile holds.
		if(prev_mode > 0 && g_mode == inverted_mode) {
			lane = 1;
		}
		else if(prev_mode < 1 && g_mode > 0) {
			lane = -1;
		}
		else if(g_mode < 1 && far_turn_seen) {
			// After a far-side turn was seen, the one-way road behind it is also checked in the
			// passing lane, the one the turn ends in.
			lane = 1;
		}
		if(is_oneway_junction(g_road) && prev_mode > 0 && !last_tile && out_dir == far_side(in_dir)) {
			lane = 1;
			far_turn_seen = true;
		}
		if(last_tile) {
			if(!(in_dir != pair_dir && g->is_halt())) {
				obstacle = no_cars_blocking(g, convoy, pair_dir, in_dir, 0, nullptr, lane);
			}
		}
		else {
			const ribi_t::ribi next_pair = dir_between(prev_k, r->at(t + 1));
			obstacle = no_cars_blocking(g, convoy, pair_dir, next_pair, out_dir, nullptr, lane);
			pair_dir = next_pair;
		}
		checked = g;
		checked_road = g_road;
		checked_index = t;
		if(obstacle) {
			obstacle_index = t;
			// Remembers whether the obstacle itself stands on a junction block or crossing. In
			// that case the question whether its convoy can move on is not put.
			obstacle_block = is_junction_block(g, in_dir, out_dir) || g_road->is_crossing();
			break;
		}
		if(g_road->has_sign() && !pass_signs(g, in_dir, in_dir, (uint16)t, restart_speed, second_check_count)) {
			return false;
		}
		if(is_oneway_junction(g_road) && !reserve_quarters(g, lane, prev_k, last_tile ? r->at(t) : r->at(t + 1))) {
			refuse_for(nullptr, restart_speed);
			return false;
		}
		// Both flags now describe g and decide whether the loop needs yet another tile.
		block = is_junction_block(g, in_dir, out_dir);
		crossing = g_road->is_crossing();
	}

	// The result is held back, because the lane rules further down can still refuse a free tile.
	bool answer = obstacle == nullptr;
	if(obstacle) {
		// A vehicle ahead behind the junction may be about to leave.
		if(obstacle_index != idx && !obstacle_block) {
			// Each convoy in a queue asks the one ahead with a higher count. The limit ends the
			// questions when convoys block each other in a ring.
			if(second_check_count > MAX_SECOND_CHECKS) {
				return false;
			}
			road_vehicle_t *other = as_road_vehicle(obstacle);
			convoi_t *oc = other && other->convoy != (convoi_t *)1 ? other->convoy : nullptr;
			if(oc && oc->get_vehicle_count() > 0) {
				road_vehicle_t *front = as_road_vehicle(oc->front());
				if(front && front != this && front->next_route_index < oc->get_route()->get_count()) {
					// The restart speed found for the other convoy means nothing to this one and
					// is thrown away.
					sint32 ignored = -1;
					const grund_t *next_gr = lookup(front->next_pos);
					if(next_gr && front->can_enter_tile(next_gr, ignored, (uint8)(second_check_count + 1))) {
						return true;
					}
				}
			}
		}
		// The obstacle by the mode of the road where it stands.
		if(second_check_count == 0) {
			const sint8 m = mode_of(checked_road);
			road_vehicle_t *other = as_road_vehicle(obstacle);
			convoi_t *oc = other && other->convoy != (convoi_t *)1 ? other->convoy : nullptr;
			const bool counting_down = convoy->is_overtaking();
			if(m < 1 && (obstacle_index == idx || (m == halt_mode && obstacle_index == idx + 1)) && obstacle->get_overtaker()) {
				private_car_t *car = as_city_car(obstacle);
				if(oc || car) {
					const sint32 other_limit = oc ? oc->get_speed_limit() : car->get_speed_limit();
					const bool yielding = oc ? oc->get_yield_until_index() != -1 : car->get_yield_end() != -1;
					// Speeds use the finer unit, where 128 is a top speed of 10. A vehicle that is
					// already yielding is overtaken only if this one may go at least that much
					// faster.
					const bool gain = !yielding || way_speed_limit - other_limit > 127;
					if(convoy->get_lane_affinity() != -1 && next_lane < 1 && !counting_down && other_lane_blocked(false, 0) == nullptr
						&& gain) {
						bool passes;
						if(oc) {
							const sint32 other_speed = oc->get_state() == convoi_t::LOADING ? 0 : oc->get_akt_speed();
							// The distance to pass in steps: a convoy of length 24 whose front has
							// done 40 steps counts 24 * 16 + 40 = 424. A city car counts a fixed
							// 256. A loading convoy is taken as standing still.
							const sint16 steps = (sint16)(oc->get_length() * 16 + (oc->front() ? oc->front()->get_steps() : 0));
							passes = convoy->can_overtake(oc, other_speed, steps);
						}
						else {
							passes = convoy->can_overtake(car, car->get_current_speed(), 256);
						}
						if(passes) {
							// The quarters were asked for in the lane held so far, which no longer
							// fits once overtaking begins.
							unreserve_all_tiles();
							return true;
						}
					}
					// Speed that the road does not allow gives no advantage. On a road with limit
					// 50 the cap is 600, so limits of 1000 and 700 both become 600 and the gap is
					// 0.
					const sint32 cap = (sint32)checked_road->get_max_speed() * 12;
					const sint32 gap = std::min(convoy->get_speed_limit(), cap) - std::min(other_limit, cap);
					// In the passing lane behind a clearly slower vehicle: that one is asked to
					// change over, as this convoy has no further lane to go to.
					if(counting_down && gap > 128) {
						if(oc) {
							oc->set_lane_change_requested(true);
						}
						else {
							car->set_yield_requested(true);
						}
					}
					else if(!counting_down && convoy->get_lane_affinity() != -1 && next_lane < 1 && gap > 128) {
						// A vehicle beside the slow one keeps us behind it:
						// the slow one makes room when both drive alike.
						vehicle_base_t *beside = other_lane_blocked(false, 0);
						const sint32 beside_limit = private_car_t::lane_speed_limit(beside);
						// Limits less than 64 apart, a top speed of 5, count as alike. Two such
						// vehicles side by side would block both lanes for long.
						if(beside && beside->get_direction() == obstacle->get_direction() && beside_limit >= 0
							&& std::abs(other_limit - beside_limit) < 64) {
							if(oc) {
								oc->yield_lane_space();
							}
							else {
								car->yield_lane_space();
							}
						}
					}
				}
				if(obstacle->is_stuck()) {
					restart_speed = 0;
					convoy->set_state(convoi_t::WAITING_FOR_CLEARANCE);
					// Stuck in the passing lane with the traffic lane free: ending the overtaking
					// lets the convoy get past on the other side.
					if(counting_down && other_lane_blocked(false, 0) == nullptr) {
						convoy->set_tiles_overtaking(0);
					}
				}
				else {
					restart_speed = three_quarters(convoy->get_akt_speed());
				}
			}
			else if(m == twoway_mode || m == loading_only_mode) {
				if(obstacle->is_stuck()) {
					restart_speed = 0;
					convoy->set_state(convoi_t::WAITING_FOR_CLEARANCE);
				}
				else {
					// Overtaking is considered only for a vehicle on the very next tile; behind
					// one farther off the convoy just slows down.
					overtaker_t *ot = obstacle_index == idx ? obstacle->get_overtaker() : nullptr;
					private_car_t *car = as_city_car(obstacle);
					if(ot && ot->get_passing_change() <= 0 && (oc || car)) {
						if(ot->is_overtaking()) {
							return true;
						}
						bool passes;
						if(oc) {
							const sint32 other_speed = oc->get_state() == convoi_t::LOADING ? 0 : oc->get_overtaker_speed();
							const sint16 steps = (sint16)(oc->get_length() * 16 + (oc->front() ? oc->front()->get_steps() : 0));
							passes = convoy->can_overtake(oc, other_speed, steps);
						}
						else {
							passes = convoy->can_overtake(car, car->get_desc() ? car->get_desc()->get_speed() : 0, 256);
						}
						if(passes) {
							unreserve_all_tiles();
							return true;
						}
					}
					restart_speed = three_quarters(convoy->get_akt_speed());
				}
			}
			else {
				// Reached with the remaining modes, and with modes below 1 when the obstacle is
				// too far off for a lane change or has no overtaker.
				refuse_for(obstacle, restart_speed);
			}
		}
		answer = false;
	}

	// The other lane.
	const sint8 k = (sint8)(checked_index - idx);
	// k is how far the loop looked beyond the next tile. Passed as an offset, it moves the search
	// of the other lane to the place where the change has to happen.
	const sint8 ahead_mode = mode_of(checked_road);
	const sint8 here_mode = here_road ? mode_of(here_road) : (sint8)twoway_mode;
	const bool counting_down = convoy->is_overtaking();
	// Stops the convoy and marks it as waiting to change lanes. Vehicles in the other lane read
	// that mark near the end of this method and let it in; enter_tile() clears it.
	auto wait_for_other_lane = [&]() {
		restart_speed = 0;
		convoy->set_state(convoi_t::WAITING_FOR_CLEARANCE);
		convoy->set_waiting_for_other_lane(true);
		return false;
	};
	// The passing lane ends where overtaking is prohibited or a one-way road becomes two-way. The
	// convoy has to be able to return before it gets there.
	if(counting_down && (ahead_mode == prohibited_mode || ((ahead_mode == twoway_mode || ahead_mode == loading_only_mode) && here_mode < 1))) {
		if(other_lane_blocked(false, k)) {
			return wait_for_other_lane();
		}
	}
	else if(counting_down && ahead_mode == oneway_mode && idx + 1 >= count) {
		// At the end of the route on a one-way road the convoy returns to the traffic lane only
		// for a stop of its own company.
		if(haltestelle_t::get_halt(gr->get_pos(), convoy->get_owner()).is_bound() && gr->get_weg_ribi(road_wt) != 0
			&& other_lane_blocked(false, k)) {
			return wait_for_other_lane();
		}
	}
	else if(!counting_down && ahead_mode == inverted_mode) {
		if(other_lane_blocked(false, k)) {
			return wait_for_other_lane();
		}
		// enter_tile() turns this into the lane change.
		next_lane = 1;
		return true;
	}
	if(is_oneway_junction(road)) {
		const road_vehicle_t *rv = as_road_vehicle(other_lane_blocked(true, 0));
		const convoi_t *oc = rv && rv->convoy != (convoi_t *)1 ? rv->convoy : nullptr;
		if(oc && oc->get_akt_speed() > 12) {
			const int ours = classify_turn(d, exit_dir);
			const int theirs = classify_turn(d, dir_between(rv->get_pos(), rv->get_next_pos()));
			const bool left_lane = drive_left() ? !counting_down : counting_down;
			// Waits if the two paths would cross. From the left lane, going straight (0) beside a
			// vehicle that turns left (1) gives 0 < 1: wait. If that vehicle turns right (-1), the
			// paths part and the convoy drives on.
			if(left_lane ? ours < theirs : theirs < ours) {
				return wait_for_other_lane();
			}
		}
	}
	// An affinity of 1 wants the passing lane. If it is free the convoy changes at once; if a
	// vehicle about as fast is beside it, the convoy falls back to make room.
	if(convoy->get_lane_affinity() == 1 && ahead_mode < 1 && !counting_down) {
		vehicle_base_t *beside = other_lane_blocked(false, 0);
		if(beside == nullptr) {
			convoy->set_tiles_overtaking(3);
		}
		else {
			const sint32 beside_limit = private_car_t::lane_speed_limit(beside);
			const sint32 own_limit = as_city_car(beside) ? way_speed_limit : convoy->get_speed_limit();
			if(beside_limit >= 0 && std::abs(own_limit - beside_limit) < 64) {
				convoy->yield_lane_space();
			}
		}
	}
	{
		vehicle_base_t *beside = other_lane_blocked(true, 0);
		const road_vehicle_t *rv = as_road_vehicle(beside);
		const private_car_t *car = as_city_car(beside);
		// The last vehicle of a convoy that waits to change lanes is beside this one. Stopping
		// here opens the gap it needs.
		if((rv && rv->is_last() && convoy_of(rv) && rv->convoy->is_waiting_for_other_lane())
			|| (car && car->is_lane_change_waiting())) {
			restart_speed = 0;
			convoy->set_state(convoi_t::WAITING_FOR_CLEARANCE);
			return false;
		}
	}
	return answer;
}


// Finds a vehicle in the lane this convoy is not in, told by an overtaking state that differs from
// its own. The search runs along the route from the front down to one tile behind the tail; offset
// moves the whole stretch ahead. Null means the lane is free, or that there is nothing to search.
vehicle_base_t *road_vehicle_t::other_lane_blocked(bool only_search_top, sint8 offset) const
{
	if(!leading || convoy == nullptr || convoy == (convoi_t *)1) {
		return nullptr;
	}
	const route_t *r = convoy->get_route();
	const sint32 count = (sint32)r->get_count();
	if(count == 0) {
		return nullptr;
	}
	const sint32 idx = next_route_index;
	sint32 tail = -1;
	if(convoy->get_vehicle_count() <= 1) {
		tail = idx > 0 ? idx - 1 : 0;
	}
	else {
		const koord3d last_pos = convoy->get_vehikel((uint16)(convoy->get_vehicle_count() - 1))->get_pos();
		// The tail's index is found by its position, walking the route up to the front. It stays
		// -1 if the last vehicle's tile does not come before that.
		for(sint32 i = 0; i < count; i++) {
			if(r->at((uint32)i) == get_pos()) {
				break;
			}
			if(r->at((uint32)i) == last_pos) {
				tail = i;
				break;
			}
		}
	}
	const sint32 top = std::min(idx + offset, count - 1);
	// With the next index at 10, the tail at 7 and no offset, tiles 10 down to 6 are searched;
	// with an offset of 2, tiles 12 down to 8. only_search_top looks at tile 10 alone.
	const sint32 bottom = only_search_top ? top : std::max(tail - 1 + offset, 0);
	const bool own_counting_down = convoy->is_overtaking();
	const bool left_lane = drive_left() ? !own_counting_down : own_counting_down;
	for(sint32 i = top; i >= bottom; i--) {
		const grund_t *g = lookup(r->at((uint32)i));
		if(g == nullptr) {
			convoy->suche_neue_route();
			return nullptr;
		}
		const strasse_t *road = road_of(g);
		if(road == nullptr) {
			continue;
		}
		const sint8 m = mode_of(road);
		// Roads of these modes have no second lane in the same direction, so vehicles on them do
		// not count.
		if(m == twoway_mode || m == loading_only_mode || m == prohibited_mode) {
			continue;
		}
		for(uint8 n = 1; n < g->obj_count(); n++) {
			vehicle_base_t *rv = nullptr;
			bool other_counting_down = false;
			bool stands = false;
			if(road_vehicle_t *other = as_road_vehicle(g->obj_bei(n))) {
				const convoi_t *oc = convoy_of(other);
				if(oc == nullptr || oc == convoy) {
					continue;
				}
				rv = other;
				other_counting_down = oc->is_overtaking();
				stands = oc->get_akt_speed() == 0;
			}
			else if(private_car_t *car = as_city_car(g->obj_bei(n))) {
				rv = car;
				other_counting_down = car->is_overtaking();
				stands = car->get_current_speed() == 0;
			}
			else {
				continue;
			}
			if(other_counting_down == own_counting_down) {
				continue;
			}
			// A vehicle standing on the rearmost tile is not coming up beside the convoy.
			if(!only_search_top && i == bottom && stands) {
				continue;
			}
			// Beside the convoy or ahead of it the lane is taken in any case. On the tail's tile
			// and the one behind, it depends on where the other vehicle is heading.
			if(i != tail + offset && i != tail - 1 + offset) {
				return rv;
			}
			const sint32 kk = tail + offset;
			// The turn at the tail needs a route tile on both sides of it.
			if(kk <= 0 || kk >= count - 1) {
				continue;
			}
			const ribi_t::ribi d_in = dir_between(r->at((uint32)kk - 1), r->at((uint32)kk));
			const int ours = classify_turn(d_in, dir_between(r->at((uint32)kk), r->at((uint32)kk + 1)));
			const int theirs = classify_turn(d_in, dir_between(rv->get_pos(), rv->get_next_pos()));
			// Equal turns block too, unlike at the junction rule in can_enter_tile(), because a
			// vehicle going the same way would come up alongside. From the left lane, straight
			// against straight (0 <= 0) blocks; one turning right (-1) leaves and does not.
			if(left_lane ? ours <= theirs : theirs <= ours) {
				return rv;
			}
		}
		if(only_search_top) {
			break;
		}
	}
	return nullptr;
}


void road_vehicle_t::enter_tile(grund_t *gr)
{
	vehicle_t::enter_tile(gr);
	calc_disp_lane();
	strasse_t *road = road_of(gr);
	if(road && gr) {
		// The axis runs from the tile entered before to this one. On the first tile there is none,
		// and the heading is used.
		const ribi_t::ribi axis = last_entered_tile != koord3d::invalid ? dir_between(last_entered_tile, gr->get_pos()) : heading;
		road->book(cargo_amount, WAY_STAT_FREIGHT, axis);
		// Each vehicle books its own cargo, but the convoy is counted once, by its front.
		if(leading) {
			road->book(1, WAY_STAT_CONVOYS, axis);
		}
	}
	if(leading && convoy && convoy != (convoi_t *)1 && road) {
		// Comes before next_lane is applied, so that a fresh count of 3 is not touched by this
		// tile's update.
		convoy->update_tiles_overtaking();
		if(next_lane == 1) {
			convoy->set_tiles_overtaking(3);
			next_lane = 0;
		}
		// The count is about to run out on a one-way road. The convoy may go back only if it does
		// not want the passing lane, the other lane is free and nobody else holds the quarters
		// there; otherwise it stays out for another count of 3.
		if(convoy->get_tiles_overtaking() == 1 && mode_of(road) < 1) {
			bool extend = true;
			vehicle_base_t *other = nullptr;
			if(convoy->get_lane_affinity() != 1) {
				other = other_lane_blocked(false, 0);
				if(other == nullptr && !road->is_reserved_by_others(this, false, last_entered_tile, next_pos)) {
					convoy->set_lane_change_requested(false);
					extend = false;
				}
			}
			if(extend) {
				convoy->set_tiles_overtaking(3);
				// A convoy that was asked to change over, or wants the traffic lane, gets a
				// similarly fast vehicle beside it to make room.
				if(convoy->get_lane_change_requested() || convoy->get_lane_affinity() == -1) {
					if(other == nullptr) {
						convoy->set_lane_change_requested(false);
					}
					else if(road_vehicle_t *rv = as_road_vehicle(other)) {
						convoi_t *oc = convoy_of(rv);
						if(oc && std::abs(oc->get_speed_limit() - convoy->get_speed_limit()) < 64) {
							oc->yield_lane_space();
						}
					}
					else if(private_car_t *car = as_city_car(other)) {
						if(std::abs(car->get_speed_limit() - way_speed_limit) < 64) {
							car->yield_lane_space();
						}
					}
				}
			}
		}
		// -1 stands for "not yielding" and passes this test as well, so the speed limit is worked
		// out anew on each tile the front enters.
		if(convoy->get_yield_until_index() <= (sint32)next_route_index) {
			convoy->set_yield_until_index(-1);
			convoy->recalc_speed_limit = true;
		}
		if(mode_of(road) == inverted_mode) {
			// Renewed on each inverted tile, which keeps the convoy in the passing lane for as
			// long as the road is inverted.
			convoy->set_tiles_overtaking(1);
		}
		convoy->set_waiting_for_other_lane(false);
		if(road->has_sign()) {
			const roadsign_t *rs = sign_on(gr);
			if(rs && rs->get_desc() && rs->get_desc()->is_single_way()) {
				convoy->calc_lane_affinity(rs->get_lane_bits());
			}
		}
		if(convoy->get_lane_affinity_end_index() == next_route_index) {
			convoy->reset_lane_affinity();
		}
		// Stands behind the rules that lengthen the count, so that prohibited and two-way roads
		// have the last word and end the overtaking.
		if(last_entered_tile != koord3d::invalid) {
			if(const strasse_t *before = road_of(lookup(last_entered_tile))) {
				const sint8 m = mode_of(road);
				if(m == prohibited_mode || ((m == twoway_mode || m == loading_only_mode) && mode_of(before) < 1)) {
					convoy->set_tiles_overtaking(0);
				}
			}
		}
	}
	if(gr) {
		// Set last: the statistics, the quarter check and the comparison with the road before all
		// need the previous tile.
		last_entered_tile = gr->get_pos();
	}
}


void road_vehicle_t::leave_tile()
{
	// Kept before the base class runs, so that the road and the list below are both treated for
	// the tile being left.
	const koord3d left = get_pos();
	vehicle_t::leave_tile();
	if(strasse_t *road = road_of(lookup(left))) {
		road->unreserve(this);
	}
	for(uint32 i = 0; i < reserved_tiles.get_count(); i++) {
		if(reserved_tiles[i] == left) {
			reserved_tiles.remove_at(i);
			break;
		}
	}
}


// Gives back the quarters held on all listed tiles, also those not reached yet. Used when
// overtaking starts and when the vehicle is destroyed; tiles whose road is gone are skipped.
void road_vehicle_t::unreserve_all_tiles()
{
	for(const koord3d &k : reserved_tiles) {
		if(strasse_t *road = road_of(lookup(k))) {
			road->unreserve(this);
		}
	}
	reserved_tiles.clear();
}


void road_vehicle_t::get_screen_offset(int &xoff, int &yoff, sint16 raster_width, bool prev_based) const
{
	vehicle_base_t::get_screen_offset(xoff, yoff, raster_width);
	sint8 tiles = 0;
	if(convoy && convoy != (convoi_t *)1) {
		// The earlier count gives the offset of the lane the vehicle was in before a change. A
		// vehicle without a real convoy is drawn with a count of 0.
		tiles = prev_based ? convoy->get_tiles_overtaking_before() : convoy->get_tiles_overtaking();
	}
	add_lane_offset(xoff, yoff, raster_width, heading, tiles);
}


void road_vehicle_t::add_lane_offset(int &xoff, int &yoff, sint16 raster_width, ribi_t::ribi heading, sint8 tiles)
{
	const uint8 dir = ribi_t::dirs[heading & ribi_t::all];
	if(drive_left()) {
		xoff += (driveleft_base_offsets[dir][0] * raster_width) >> 6;
		yoff += (driveleft_base_offsets[dir][1] * raster_width) >> 6;
	}
	// A positive count shifts the image by the full offset, a negative one by a fifth of it the
	// other way, and 0 leaves it alone. A scaled offset of 24 thus gives +24 or -4.
	const int ox = (overtaking_base_offsets[dir][0] * raster_width) >> 6;
	const int oy = (overtaking_base_offsets[dir][1] * raster_width) >> 6;
	if(tiles > 0) {
		xoff += ox;
		yoff += oy;
	}
	else if(tiles < 0) {
		xoff -= ox / 5;
		yoff -= oy / 5;
	}
}


void road_vehicle_t::refresh()
{
	// The image at the offset of the old lane goes, the vehicle is drawn at
	// its new one.
	mark_image_dirty(get_image(), 0);
	set_flag(obj_t::dirty);
}

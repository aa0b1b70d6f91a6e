// A convoy's vehicle walking its route: attaching to the convoy, placing on
// the route, the check before and the move onto every tile, friction, images
// and the sale value.

#include "vehicle.h"
#include "road_vehicle.h"

#include "../kelconvoi.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../ifc/window_services.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/vehicle_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../obj/wolke.h"
#include "../obj/zeiger.h"
#include "../utils/cbuffer.h"
#include "../utils/palette.h"
#include "../utils/kelassert.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

namespace {

// Null until the world exists, so callers treat a missing world like a missing tile.
grund_t *lookup(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// The largest value meaning "no limit".
constexpr sint32 UNLIMITED = 0x7FFFFFFF;

// The product is formed in 64 bits, so a large limit can't overflow before the division. 50 km/h
// gives 50 * 64 / 5 = 640; fractions are cut off.
sint32 kmh_to_speed(sint32 kmh)
{
	return (sint32)(((sint64)kmh * 64) / 5);
}

// A road vehicle refused its next tile gives up the junction quarters it
// took for the way ahead.
void release_road_quarters(vehicle_t *v)
{
	// Other vehicle kinds pass through here too. The type is compared before the cast, and for
	// them nothing happens.
	if(road_vehicle_t *rv = v->get_typ() == obj_t::road_vehicle ? dynamic_cast<road_vehicle_t *>(v) : nullptr) {
		rv->unreserve_all_tiles();
	}
}

}


vehicle_t::vehicle_t(koord3d pos_, const vehicle_desc_t *desc_, player_t *owner) :
	vehicle_base_t(pos_)
{
	// Must come first: it clears desc, bought_month and gross_weight, which the following lines
	// fill.
	init_vehicle();
	desc = desc_;
	set_owner(owner);
	next_pos = pos_;
	bought_month = karte_t::world ? (sint32)karte_t::world->get_current_month() : 0;
	gross_weight = desc ? (sint32)desc->get_weight() : 0;
}


vehicle_t::vehicle_t() :
	vehicle_base_t()
{
	init_vehicle();
	next_pos = koord3d(0, 0, 0);
	gross_weight = 10;
}


void vehicle_t::init_vehicle()
{
	bought_month = 0;
	gross_weight = 0;
	way_speed_limit = UNLIMITED;
	prev_heading = 0;
	friction = 4;
	// Entry 0 of a route is the tile the vehicle stands on, so the first tile to drive to is entry
	// 1.
	next_route_index = 1;
	cargo_amount = 0;
	desc = nullptr;
	convoy = nullptr;
	leading = false;
	last = false;
	smoke = true;
	at_route_end = false;
	has_run = false;
	revenue_from = koord3d::invalid;
}


// Attaches the vehicle to c, or detaches it when c is null. For the leading vehicle it also works
// out again from the route whether the journey has ended, and it replaces a next tile that can no
// longer be driven on.
void vehicle_t::set_convoi(convoi_t *c)
{
	if(c == nullptr) {
		convoy = nullptr;
		return;
	}
	// The value 1 is accepted as a marker beside null, so either may be replaced. A vehicle of
	// another convoy must first be detached with null.
	KEL_ASSERT(convoy == nullptr || convoy == (convoi_t *)1 || convoy == c,
		"c==NULL || cnv==NULL || cnv==(convoi_t *)1 || c==cnv");
	convoy = c;
	const route_t *r = c->get_route();
	if(leading) {
		if(r->get_count() <= 1 || next_route_index > r->get_last_index()) {
			at_route_end = true;
		}
		else {
			at_route_end = r->at(next_route_index) == get_pos();
		}
	}
	// The way ahead may have gone since the game was saved.
	if(next_pos != koord3d::invalid && (sint32)next_route_index < r->get_last_index()) {
		const grund_t *gr = lookup(next_pos);
		// Open water carries no way of its own, so a ship's next tile is accepted by its ground
		// type instead.
		const bool water = gr && get_waytype() == water_wt && gr->get_typ() == grund_t::wasser;
		if(gr == nullptr || (!gr->hat_weg(get_waytype()) && !water)) {
			next_pos = r->at(next_route_index + 1u);
		}
	}
	for(ware_t &p : cargo) {
		p.finish_rd(karte_t::world);
	}
}


// Sets the vehicle up to drive from route entry start_route_index. With recalc it is placed on
// that tile with a new heading and starting offsets. Without it the vehicle must already stand
// there and keeps position and heading; the assertions check this.
void vehicle_t::initialise_journey(uint16 start_route_index, bool recalc)
{
	const route_t *r = convoy ? convoy->get_route() : nullptr;
	next_route_index = (uint16)(start_route_index + 1);
	at_route_end = false;
	recalc_height = true;
	if(!get_flag(not_on_map)) {
		// Done before the position changes, so that the area marked is the one where the image was
		// last drawn.
		mark_image_dirty(get_image(), 0);
	}
	if(r == nullptr) {
		return;
	}
	if(recalc) {
		if((sint32)next_route_index <= r->get_last_index()) {
			next_pos = r->at(next_route_index);
		}
		else {
			at_route_end = true;
		}
		if((sint32)start_route_index <= r->get_last_index()) {
			set_pos(r->at(start_route_index));
		}
		// The old heading has to be saved before it is overwritten, and set_pos() must have run,
		// since the new heading is taken from the current tile to the next.
		prev_heading = heading;
		heading = calc_set_direction(get_pos(), next_pos);
		set_heights(0, 0);
		step_in_tile = 0;
		convoy->set_yield_until_index(-1);
		convoy->recalc_speed_limit = true;
		// The vehicle starts at the side it comes from: a negative step_dx counts down from +16,
		// any other starts at -16. The y offset follows the same rule with 8.
		set_xoff(step_dx < 0 ? 16 : -16);
		set_yoff(step_dy < 0 ? 8 : -8);
		calc_image();
	}
	else {
		KEL_ASSERT((sint32)next_route_index <= r->get_last_index(), "the route continues after the start tile");
		KEL_ASSERT(get_pos() == r->at(start_route_index), "get_pos() == r.at(start_route_index)");
		next_pos = r->at(next_route_index);
	}
	// Steps count from 0, so a straight tile ends at step 255. A diagonal heading has a shorter
	// path and ends one below its number of steps.
	last_step = ribi_t::is_single(heading) ? 255 : (uint8)(diagonal_vehicle_steps_per_tile - 1);
}


// Looks up the ground of next_pos and passes the question to the overload for that ground. A
// refusal gives back road quarters already taken, so that a waiting vehicle doesn't block others.
bool vehicle_t::can_enter_tile(sint32 &restart_speed, uint8 second_check)
{
	grund_t *gr = lookup(next_pos);
	if(gr) {
		const bool may = can_enter_tile(gr, restart_speed, second_check);
		if(!may) {
			release_road_quarters(this);
		}
		return may;
	}
	// Only a direct question (second_check 0) starts a new route search. When asked on behalf of
	// another convoy, the answer is just false.
	if(second_check == 0 && convoy) {
		convoy->suche_neue_route();
	}
	return false;
}


// The direction from the next tile to the one after it: with next_pos (5,5) and then (6,5) the
// difference is (1,0). It is 0 when there is no route or the next tile is its last.
ribi_t::ribi vehicle_t::get_next_90direction() const
{
	const route_t *r = convoy ? convoy->get_route() : nullptr;
	if(r && (sint32)next_route_index < r->get_last_index()) {
		const koord3d &after = r->at(next_route_index + 1u);
		return ribi_typ_intern((sint16)(after.x - next_pos.x), (sint16)(after.y - next_pos.y));
	}
	return 0;
}


ribi_t::ribi vehicle_t::get_ribi(const grund_t *gr) const
{
	return gr->get_weg_ribi(get_waytype());
}


bool vehicle_t::calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route)
{
	// The vehicle hands itself to the search, so its own overrides judge the tiles. Any result but
	// ROUTE_NONE counts as success.
	return route->calc_route(karte_t::world, start, target, this, max_speed, 0) != route_t::ROUTE_NONE;
}


// Compares heading with prev_heading, so both must be up to date; hop() calls it after turning. A
// null ground counts as flat. On a slope, only a heading equal to the slope's direction is uphill;
// any other gets the downhill value.
void vehicle_t::calc_friction(const grund_t *gr)
{
	friction = heading == prev_heading ? FRICTION_STRAIGHT : FRICTION_TURN;
	const slope_t::type s = gr ? gr->get_weg_hang() : (slope_t::type)slope_t::flat;
	if(s != slope_t::flat) {
		const sint16 factor = (s % 8 == 0) ? 4 : 1;
		friction = (sint16)(friction + (ribi_type(s) == heading ? FRICTION_UPHILL : FRICTION_DOWNHILL) * factor);
	}
}


// Returns the ground to move onto, or null when the vehicle must stay. The leading vehicle decides
// for the convoy: it handles arrival, checks that the route can still be driven and asks for
// permission. The others only look up their next tile.
grund_t *vehicle_t::hop_check()
{
	if(!leading) {
		return at_route_end ? nullptr : lookup(next_pos);
	}
	if(convoy == nullptr) {
		return nullptr;
	}
	if(at_route_end) {
		convoy->ziel_erreicht();
		if(convoy->get_state() == convoi_t::INITIAL) {
			// In a depot: off the map, nothing to draw.
			recalc_height = false;
		}
		return nullptr;
	}
	const route_t *r = convoy->get_route();
	grund_t *bd = lookup(next_pos);
	if(bd == nullptr || !check_next_tile(bd) || r->get_count() <= 1) {
		convoy->suche_neue_route();
		return nullptr;
	}
	// The ways may have changed since the route was searched, so the next tile must still lead on
	// towards the tile after it. Aircraft are exempt, and on the last tile there is nothing to
	// lead on to.
	if(get_waytype() != air_wt && (sint32)next_route_index < r->get_last_index()) {
		const koord3d &after = r->at(next_route_index + 1u);
		// This is only logged; the convoy drives on.
		if(after == get_pos()) {
			dbg->error("vehicle_t::hop_check()", "route contains point (%s) twice for %s", after.get_str(),
				convoy->get_name());
		}
		const ribi_t::ribi dir = ribi_typ_intern((sint16)(after.x - next_pos.x), (sint16)(after.y - next_pos.y));
		if((get_ribi(bd) & dir) == 0) {
			convoy->suche_neue_route();
			return nullptr;
		}
		if(bd->get_weg_hang() != slope_t::flat) {
			grund_t *from = nullptr;
			const ribi_t::ribi towards = ribi_typ_intern((sint16)(next_pos.x - get_pos().x), (sint16)(next_pos.y - get_pos().y));
			// On a slope the side the vehicle comes from is tested as well, by asking for the
			// neighbour against the direction of travel.
			if(!bd->get_neighbour(from, get_waytype(), ribi_t::backwards[towards])) {
				convoy->suche_neue_route();
				return nullptr;
			}
		}
	}
	sint32 restart_speed = -1;
	if(can_enter_tile(bd, restart_speed, 0)) {
		return bd;
	}
	convoy->warten_bis_weg_frei(restart_speed);
	// The overload for a ground was called directly, which bypasses the release in the
	// two-argument one, so the quarters are given back here.
	release_road_quarters(this);
	return nullptr;
}


// Moves the vehicle onto next_pos, whose ground is gr, and advances the route. With a last index
// of 2, the hop from entry 0 to 1 sets next_pos to entry 2. The hop onto entry 2 finds nothing
// further, sets at_route_end and leaves next_pos equal to the current position.
void vehicle_t::hop(grund_t *gr)
{
	// Must run before set_pos(), because it still works on the tile being left.
	leave_tile();
	const koord3d old_pos = get_pos();
	set_pos(next_pos);

	const route_t *r = convoy ? convoy->get_route() : nullptr;
	const uint16 old_index = next_route_index;
	next_route_index++;
	if(r && (sint32)old_index < r->get_last_index()) {
		next_pos = r->at(next_route_index);
	}
	else {
		at_route_end = true;
	}
	prev_heading = heading;

	// Passing a waypoint: the schedule moves on to the entry after it, so
	// that the stop behind it is the one the convoy arrives at.
	if(convoy && get_pos() == convoy->get_schedule_target()) {
		koord3d next = koord3d::invalid;
		if(schedule_t *s = convoy->get_schedule(); s && !s->empty()) {
			// Wraps from the last entry to the first: with 3 entries, stop 2 is followed by (2 +
			// 1) % 3 = 0.
			s->set_current_stop((uint8)((s->get_current_stop() + 1) % s->get_count()));
			next = s->get_current_entry().pos;
		}
		const bool route_goes_on = r && (sint32)next_route_index <= r->get_last_index();
		// The next entry becomes the target only if it is a waypoint and the route has tiles left.
		// Otherwise the target is cleared, so no later tile moves the schedule on.
		convoy->set_schedule_target(route_goes_on && next != koord3d::invalid && convoy->is_waypoint(next) ? next : koord3d::invalid);
	}

	// Here the old and the next tile are the same and give no direction between them, so the
	// heading is taken from the current tile.
	if(!at_route_end && next_pos == old_pos) {
		// The route turns back: turn on the spot.
		heading = calc_set_direction(get_pos(), next_pos);
		last_step = 0;
	}
	else if(next_pos == get_pos()) {
		// At the end of the route next_pos is the current tile. The heading is then set from the
		// last move only on a dead end, a straight way or a stop; elsewhere, as in a curve, the
		// vehicle keeps its heading.
		const ribi_t::ribi ways = gr->get_weg_ribi_unmasked(get_waytype());
		const bool plain = ribi_t::is_single(ways) || (ribi_t::flags[ways] & (ribi_t::straight_ns | ribi_t::straight_ew)
			&& (ribi_t::flags[ways] & ribi_t::twoway));
		if((at_route_end && plain) || gr->is_halt()) {
			heading = calc_set_direction(old_pos, next_pos);
		}
	}
	else {
		// Measured across two tiles, so a curve gives a diagonal: from (4,5) over (5,5) to (5,6)
		// the difference is (1,1).
		heading = calc_set_direction(old_pos, next_pos);
	}
	if(heading != prev_heading) {
		calc_image();
	}

	enter_tile(gr);
	// Kept for the comparison with the convoy's limit at the end.
	const sint32 old_limit = way_speed_limit;
	if(const weg_t *w = gr->get_weg(get_waytype())) {
		way_speed_limit = kmh_to_speed(w->get_max_speed());
		if(crossing_logic_t *logic = crossing_logic_on(gr)) {
			logic->add_to_crossing(this);
		}
	}
	else {
		way_speed_limit = UNLIMITED;
	}

	if(leading && convoy) {
		// A last_step of 255 becomes 255 / 2 + 1 = 128.
		if(at_route_end && (heading == ribi_t::west || heading == ribi_t::north)) {
			// Such a convoy stops in the middle of its last tile, where a
			// convoy heading east or south reaches the tile's end.
			last_step = (uint8)(last_step / 2 + 1);
		}
		convoy->add_running_cost(gr->get_weg(get_waytype()));
		convoy->recalc_brake_speed = true;
	}

	const sint16 old_friction = friction;
	calc_friction(gr);
	if(convoy && friction != old_friction) {
		// Only the change is passed on, so the convoy's total stays right without asking its other
		// vehicles. With weight 10 and friction rising from 4 to 6 it grows by 20. The convoy must
		// therefore hear of every change.
		convoy->add_friction_weight((sint64)gross_weight * (friction - old_friction));
	}

	if(convoy) {
		// A lower limit binds the whole convoy at once. A higher one matters only if this
		// vehicle's old limit was the one holding the convoy back, and even then another vehicle
		// may still be on a slow tile, so the limit is worked out again instead of raised
		// directly.
		if(way_speed_limit < old_limit && way_speed_limit < convoy->get_speed_limit()) {
			convoy->set_speed_limit(way_speed_limit);
		}
		else if(way_speed_limit > old_limit && old_limit == convoy->get_speed_limit()) {
			convoy->recalc_speed_limit = true;
		}
	}
}


// A vehicle without a convoy can't move on by itself and so counts as stuck.
bool vehicle_t::is_stuck()
{
	if(convoy == nullptr) {
		return true;
	}
	return convoi_t::is_waiting(convoy->get_state());
}


void vehicle_t::rotate90()
{
	vehicle_base_t::rotate90();
	prev_heading = ribi_t::rotate90(prev_heading);
	if(karte_t::world) {
		// Takes the largest y index, not the size: 63 for a map 64 tiles high.
		revenue_from.rotate90((sint16)(karte_t::world->get_size().y - 1));
	}
}


void vehicle_t::calc_image()
{
	const image_id old = image;
	// Loaded, the goods of the first packet choose the image set.
	const goods_desc_t *goods = cargo.empty() ? nullptr : cargo.front().get_desc();
	// The mask keeps the table index within the direction bits. Without a descriptor there is no
	// image.
	image = desc ? desc->get_image_id(ribi_t::dirs[heading & ribi_t::all], goods) : NO_IMAGE;
	if(image != old) {
		set_flag(obj_t::dirty);
	}
}


vehicle_t::~vehicle_t()
{
	// Off the ground first, so that the minimap paints the square without it
	// (the base would take it off afterwards).
	karte_t *world = karte_t::world;
	if(world == nullptr || get_flag(not_on_map)) {
		return;
	}
	if(grund_t *gr = world->lookup(get_pos()); gr && gr->obj_remove(this)) {
		// Set only after the ground really gave the vehicle up; the flag tells later clean-up that
		// there is nothing left to take off.
		set_flag(not_on_map);
	}
	window_services().update_minimap_pixel(get_pos().get_2d());
}


void vehicle_t::enter_tile(grund_t *gr)
{
	vehicle_base_t::enter_tile(gr);
	if(leading) {
		window_services().update_minimap_pixel(get_pos().get_2d());
	}
	if(get_flag(not_on_map) && convoy && !heads_for_depot()) {
		// A full ground refused the vehicle: it drives on off the map until
		// a ground takes it again, and the convoy leaves service.
		convoy->send_to_depot(false);
	}
}


// Looks only at the current schedule entry. A convoy already bound for a depot is not sent there
// again by enter_tile().
bool vehicle_t::heads_for_depot() const
{
	const schedule_t *s = convoy ? convoy->get_schedule() : nullptr;
	if(s == nullptr || s->empty()) {
		return false;
	}
	const grund_t *gr = lookup(s->get_current_entry().pos);
	return gr && gr->get_depot();
}


void vehicle_t::leave_tile()
{
	vehicle_base_t::leave_tile();
	if(leading) {
		window_services().update_minimap_pixel(get_pos().get_2d());
	}
}


void vehicle_t::rdwr(loadsave_t *file)
{
	// Vehicles are stored only inside their convoy's record.
	KEL_ASSERT(file->is_saving(), "file->is_saving()");
	(void)file;
}


void vehicle_t::info(cbuffer_t &buf) const
{
	// A vehicle tells about its whole convoy.
	if(convoy) {
		convoy->info(buf);
	}
}


void vehicle_t::show_info()
{
	if(convoy == nullptr) {
		dbg->warning("vehicle_t::show_info()", "cnv is null, can't open convoi window!");
		return;
	}
	convoy->open_info_window();
}


const char *vehicle_t::is_deletable(const player_t *)
{
	// The same refusal for every player, the owner included.
	return "Fahrzeuge koennen so nicht entfernt werden";
}


namespace {

// 0.997 to the power of m in units of 1e-18, for every month until the value
// has fallen to zero; built with integer arithmetic only, so that every
// machine of a network game holds the same numbers.
class depreciation_table_t
{
public:
	static constexpr sint64 ONE = 1000000000000000000;

	// The index is the age in months: entry 0 is ONE, entry 1 is 997000000000000000. Cutting off
	// fractions makes each entry smaller than the one before, so the loop ends. The product
	// exceeds 64 bits and needs the wider type.
	depreciation_table_t()
	{
		sint64 f = ONE;
		while(f > 0) {
			factors.append(f);
			f = (sint64)((__int128)f * 997 / 1000);
		}
	}
	sint64 at(sint32 months) const
	{
		// Tested before the cast below, which would turn a negative age into a huge index. Ages
		// beyond the table are worth 0.
		if(months <= 0) {
			return ONE;
		}
		return (uint32)months < factors.get_count() ? factors[(uint32)months] : 0;
	}

private:
	vector_tpl<sint64> factors;
};

}


// The reduction is in thousandths and comes before the depreciation. A price of 100000, used, with
// a reduction of 100 and an age of 1 month gives 90000, then 90000 * 0.997 = 89730.
sint64 vehicle_t::sale_value(sint64 price, bool has_run, sint32 age_months, sint32 used_vehicle_reduction)
{
	static const depreciation_table_t table;
	__int128 value = price;
	if(has_run) {
		value = value * (1000 - used_vehicle_reduction) / 1000;
	}
	// Truncated towards zero, as a conversion of the product would be.
	return (sint64)(value * table.at(age_months) / depreciation_table_t::ONE);
}


sint64 vehicle_t::calc_sale_value() const
{
	const sint64 price = desc ? desc->get_price() : 0;
	// Without a world the age is 0 and the reduction 0, so the full price results.
	const sint32 now = karte_t::world ? (sint32)karte_t::world->get_current_month() : bought_month;
	const sint32 reduction = karte_t::world ? karte_t::world->get_settings().get_used_vehicle_reduction() : 0;
	return sale_value(price, has_run, now - bought_month, reduction);
}


// Only the leading vehicle answers, so a convoy shows one text. buf and colour are filled only
// when the result is true.
bool vehicle_t::get_overlay_text(cbuffer_t &buf, uint8 &colour) const
{
	if(!leading || !convoy) {
		return false;
	}
	int level = env_t::show_vehicle_states;
	if(level == 1) {
		// Only for the convoy under the map cursor.
		const zeiger_t *cursor = karte_t::world ? karte_t::world->get_zeiger() : nullptr;
		// Level 1 turns into 2 or 0 here, so the table below is never compared with 1. Its entries
		// of level 0 show even when the setting is 0.
		level = cursor && cursor->get_pos() == get_pos() ? 2 : 0;
	}
	// The states with a text of their own, the level from which each shows,
	// and the box colour.
	struct state_text_t { convoi_t::states state; int level; const char *text; uint8 colour; };
	// A null text means that the text is chosen further down. Each state appears once.
	static const state_text_t texts[] = {
		{ convoi_t::EDIT_SCHEDULE, 2, "Schedule changing!", 171 },
		{ convoi_t::NO_ROUTE, 0, "clf_chk_noroute", 131 },
		{ convoi_t::DRIVING, 1, nullptr, 140 },
		{ convoi_t::LOADING, 1, nullptr, 171 },
		{ convoi_t::LEAVING_DEPOT, 2, "Leaving depot!", 140 },
		{ convoi_t::WAITING_FOR_CLEARANCE, 2, "Waiting for clearance!", 171 },
		{ convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, 2, "Waiting for clearance!", 171 },
		{ convoi_t::CAN_START, 2, "Waiting for clearance!", 171 },
		{ convoi_t::CAN_START_ONE_MONTH, 2, "Waiting for clearance!", 171 },
		{ convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, 0, "clf_chk_stucked", 155 },
		{ convoi_t::CAN_START_TWO_MONTHS, 0, "clf_chk_stucked", 155 },
	};
	const state_text_t *shown = nullptr;
	for(const state_text_t &t : texts) {
		if(t.state == convoy->get_state() && level >= t.level) {
			shown = &t;
		}
	}
	if(shown == nullptr) {
		return false;
	}
	const char *text = shown->text;
	if(shown->state == convoi_t::LOADING) {
		// A translation must keep both %i and the doubled percent sign, as it serves as the format
		// string.
		buf.printf(translator::translate("Loading (%i->%i%%)!"), (int)convoy->get_loading_level(), (int)convoy->get_loading_limit());
		colour = shown->colour;
		return true;
	}
	if(shown->state == convoi_t::DRIVING) {
		const route_t *r = convoy->get_route();
		const grund_t *end = r && !r->empty() && karte_t::world ? karte_t::world->lookup(r->back()) : nullptr;
		// A depot at the route's end takes precedence over the missing load. With neither, a
		// driving convoy shows nothing.
		text = end && end->get_depot() ? "go home" : convoy->get_no_load() ? "no load" : nullptr;
	}
	if(text == nullptr) {
		return false;
	}
	colour = shown->colour;
	buf.append(translator::translate(text));
	return true;
}


void vehicle_t::display_overlay(int xpos, int ypos) const
{
	cbuffer_t text;
	uint8 colour = 0;
	if(!get_overlay_text(text, colour)) {
		return;
	}
	const sint16 raster = tile_raster_width;
	get_screen_offset(xpos, ypos, raster);
	// Offsets are in 1/64 of the raster width: 16 at a raster of 128 is 32 pixels.
	xpos += get_xoff() * raster / 64;
	ypos += get_yoff() * raster / 64 + 14;
	const int width = (int)proportional_string_width(text.get_str()) + 7;
	// Not over the menu bar, and not below the view.
	if(ypos > large_font_total_height + 32 && ypos + large_font_total_height < display_get_clip_wh().yy) {
		display_ddd_proportional_clip((sint16)xpos, (sint16)ypos, (sint16)width, 0, specialcolormap_all_day[colour],
			specialcolormap_all_day[240], text.get_str(), true);
	}
}


void vehicle_t::make_smoke() const
{
	if(!smoke || !desc || !desc->get_smoke() || !convoy) {
		return;
	}
	// Engines other than steam smoke only while they labour.
	if(desc->get_engine_type() != vehicle_desc_t::steam && convoy->get_akt_speed() >= convoy->get_speed_limit() * 7 / 8) {
		return;
	}
	grund_t *gr = karte_t::world ? karte_t::world->lookup(get_pos()) : nullptr;
	if(gr == nullptr) {
		return;
	}
	// Blends the heights at both ends of the tile by the progress through it; the two weights add
	// up to 256. At step 0 only the start height counts.
	const sint32 lift = env_t::pak_tile_height_step * (get_height_end() * step_in_tile + (256 - step_in_tile) * get_height_start()) / 512;
	// With step_dx 2, step 128 adds 16, which takes a start of -16 to the middle of the tile.
	const sint8 x = (sint8)(get_xoff() + step_in_tile * step_dx / 16);
	const sint8 y = (sint8)(get_yoff() + step_in_tile * step_dy / 16 - lift);
	wolke_t *cloud = new wolke_t(get_pos(), x, y, desc->get_smoke());
	if(!gr->obj_add(cloud)) {
		// A ground that refuses the cloud leaves it with this method, which marks it as off the
		// map before deleting it. Only a cloud on the ground enters the sync list below.
		cloud->set_flag(obj_t::not_on_map);
		delete cloud;
		return;
	}
	karte_t::world->get_sync_list_clouds().add(cloud);
}


void vehicle_t::play_sound() const
{
	// A negative sound index means no sound and has to be ruled out before the cast to an unsigned
	// type.
	if(desc && desc->get_sound() >= 0 && karte_t::world && !karte_t::world->is_fast_forward()) {
		karte_t::world->play_sound_area_clipped(get_pos().get_2d(), (uint16)desc->get_sound());
	}
}

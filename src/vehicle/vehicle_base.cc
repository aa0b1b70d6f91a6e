// Anything that moves over tiles: heading, lane, steps within a tile, entering
// and leaving tiles, and the number of steps of a diagonal move.

#include "vehicle_base.h"

#include "../kelconvoi.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/settings.h"
#include "../obj/crossing.h"
#include "../utils/log.h"
#include "private_car.h"
#include "vehicle.h"
#include "way_neighbour.h"

uint16 vehicle_base_t::diagonal_multiplier = 724;
uint8 vehicle_base_t::diagonal_vehicle_steps_per_tile = 181;
uint8 vehicle_base_t::old_diagonal_vehicle_steps_per_tile = 128;

// Eight (x, y) pairs, in the direction order of set_overtaking_offsets(). They equal the step_dx
// and step_dy values that calc_set_direction() sets, so both have to change together.
const sint8 vehicle_base_t::dxdy[16] = { -2, 1, -2, -1, -4, 0, 0, 2, 2, -1, 2, 1, 4, 0, 0, -2 };
// All zero until set_overtaking_offsets() first fills it.
sint8 vehicle_base_t::overtaking_base_offsets[8][2];

namespace {

uint8 diagonal_steps(uint32 multiplier)
{
	// Whole-number division, then one added: 724 gives 180 + 1 = 181 steps, 1024 gives 127 + 1 =
	// 128. The cast keeps eight bits, so the lower clamp limit matters: 514 still gives 255, while
	// 512 would wrap to 0.
	return (uint8)(130560 / vehicle_base_t::clamp_diagonal_multiplier(multiplier) + 1);
}

grund_t *ground_at(const koord3d &k)
{
	if(karte_t::world == nullptr) {
		return nullptr;
	}
	planquadrat_t *plan = karte_t::world->access(k.get_2d());
	return plan ? plan->get_boden_in_hoehe(k.z) : nullptr;
}

// Reading or writing the game settings hands their multipliers to the
// vehicles.
struct settings_hook_t
{
	settings_hook_t() { settings_t::on_diagonal_multiplier = &vehicle_base_t::set_diagonal_multiplier; }
};
// Nothing refers to this object. Its constructor does the work during static initialisation, so
// removing it as unused would leave the callback uninstalled here.
const settings_hook_t settings_hook;

}

uint32 vehicle_base_t::clamp_diagonal_multiplier(uint32 multiplier)
{
	return multiplier < MIN_DIAGONAL_MULTIPLIER ? MIN_DIAGONAL_MULTIPLIER
		: multiplier > MAX_DIAGONAL_MULTIPLIER ? MAX_DIAGONAL_MULTIPLIER : multiplier;
}


// Both multipliers become step counts. The old one serves need_realignment(), which compares the
// two counts to find objects placed under another diagonal length.
void vehicle_base_t::set_diagonal_multiplier(uint32 multiplier, uint32 old_multiplier)
{
	diagonal_multiplier = (uint16)clamp_diagonal_multiplier(multiplier);
	diagonal_vehicle_steps_per_tile = diagonal_steps(multiplier);
	old_diagonal_vehicle_steps_per_tile = diagonal_steps(old_multiplier);
}


vehicle_base_t::vehicle_base_t() : obj_t()
{
	init_moving();
}


vehicle_base_t::vehicle_base_t(koord3d pos_) : obj_t(pos_)
{
	init_moving();
}


// Shared by both constructors. It runs after obj_t is built because next_pos starts out equal to
// pos; calc_set_direction() replaces the zero step vector.
void vehicle_base_t::init_moving()
{
	heading = 0;
	recalc_height = true;
	draw_lane = 2;
	step_dx = 0;
	step_dy = 0;
	step_in_tile = 0;
	last_step = 255;
	heights = 0;
	image = NO_IMAGE;
	next_lane = 0;
	next_pos = pos;
	set_flag(is_vehicle);
}


void vehicle_base_t::set_overtaking_offsets(bool left)
{
	// Switching sides only flips the signs: the south pair is (12, 6) with a = 1 and (-12, -6)
	// with a = -1.
	const sint8 a = left ? -1 : 1;
	const sint8 offsets[8][2] = {
		{ (sint8)(12 * a), (sint8)(6 * a) },   // south
		{ (sint8)(-12 * a), (sint8)(6 * a) },  // west
		{ 0, (sint8)(6 * a) },                 // south-west
		{ (sint8)(12 * a), 0 },                // south-east
		{ (sint8)(-12 * a), (sint8)(-6 * a) }, // north
		{ (sint8)(12 * a), (sint8)(-6 * a) },  // east
		{ 0, (sint8)(-6 * a) },                // north-east
		{ (sint8)(-18 * a), 0 },               // north-west
	};
	for(int i = 0; i < 8; i++) {
		overtaking_base_offsets[i][0] = offsets[i][0];
		overtaking_base_offsets[i][1] = offsets[i][1];
	}
}


uint32 vehicle_base_t::drive_on(uint32 distance)
{
	// The driving loop gets its tile changes as callbacks. hop_check() and hop() are virtual, so a
	// subclass's own versions run here.
	return drive_with(distance, [this] { return hop_check(); }, [this](grund_t *gr) { hop(gr); }, [this](grund_t *gr) { calc_height(gr); });
}


// Gives null unless the way of type wt on gr has an exit towards dir. gr itself must not be null.
grund_t *vehicle_base_t::neighbour_on_way(const grund_t *gr, waytype_t wt, ribi_t::ribi dir)
{
	if(!(gr->get_weg_ribi_unmasked(wt) & dir) || karte_t::world == nullptr) {
		return nullptr;
	}
	return way_neighbour(gr, wt, gr->get_grund_hang() == slope_t::flat && gr->get_weg_hang() == slope_t::flat, dir);
}


// Only the signs of the coordinate differences count, so the tiles need not be adjacent. Sets
// step_dx, step_dy and last_step as a side effect but not heading, which the caller has to store
// from the result. From (5,5) to (5,4), dj is -1: north, steps (2,-1), last step 255.
ribi_t::ribi vehicle_base_t::calc_set_direction(const koord3d &start, const koord3d &ende)
{
	const sint16 di = ende.x - start.x;
	const sint16 dj = ende.y - start.y;
	ribi_t::ribi direction;
	// Steps count from 0, hence the minus one: 181 steps end at 180. The value is copied into
	// last_step, so an object already on a diagonal keeps its old length when the multiplier
	// changes.
	const uint8 diagonal_last = (uint8)(diagonal_vehicle_steps_per_tile - 1);
	if(di == 0) {
		if(dj < 0) {
			direction = ribi_t::north; step_dx = 2; step_dy = -1; last_step = 255;
		}
		else if(dj > 0) {
			direction = ribi_t::south; step_dx = -2; step_dy = 1; last_step = 255;
		}
		else {
			// Equal start and end also land here and get southwest, so the step vector is never
			// left at zero.
			direction = ribi_t::southwest; step_dx = -4; step_dy = 0; last_step = diagonal_last;
		}
	}
	else if(di < 0) {
		if(dj == 0) {
			direction = ribi_t::west; step_dx = -2; step_dy = -1; last_step = 255;
		}
		else if(dj < 0) {
			direction = ribi_t::northwest; step_dx = 0; step_dy = -2; last_step = diagonal_last;
		}
		else {
			direction = ribi_t::southwest; step_dx = -4; step_dy = 0; last_step = diagonal_last;
		}
	}
	else {
		if(dj == 0) {
			direction = ribi_t::east; step_dx = 2; step_dy = 1; last_step = 255;
		}
		else if(dj > 0) {
			direction = ribi_t::southeast; step_dx = 0; step_dy = 2; last_step = diagonal_last;
		}
		else {
			direction = ribi_t::northeast; step_dx = 4; step_dy = 0; last_step = diagonal_last;
		}
	}
	return direction;
}


// Sets the heights at the start and end of the current tile, between which get_hoff()
// interpolates. With null the ground is looked up at pos; if there is none, both heights stay 0.
// At tunnel portals it also switches the image on and off.
void vehicle_base_t::calc_height(grund_t *gr)
{
	recalc_height = false;
	heights = 0;
	if(gr == nullptr) {
		gr = ground_at(pos);
		if(gr == nullptr) {
			return;
		}
	}
	if(gr->ist_tunnel() && gr->ist_karten_boden()) {
		if(!is_flying()) {
			// A tunnel portal: the object vanishes half way in.
			recalc_height = true;
			if(grund_t::underground_mode == grund_t::ugm_none
				|| (grund_t::underground_mode == grund_t::ugm_level && gr->get_hoehe() < grund_t::underground_level)) {
				const ribi_t::ribi portal = ribi_type(gr->get_grund_hang());
				const bool first_half = step_in_tile < last_step / 2;
				const bool towards = (heading & portal) != 0;
				// Going in, the first half is shown and the second hidden; coming out, it is the
				// reverse. With last_step 255 the change comes at step 127. The switch depends on
				// step_in_tile, which is why one calculation on entering the tile is not enough.
				if(first_half == towards) {
					calc_image();
				}
				else {
					image = NO_IMAGE;
				}
			}
		}
		return;
	}
	// Brings back the image that a portal took away, once the object is on open ground again.
	if(image == NO_IMAGE && !gr->ist_tunnel() && gr->ist_karten_boden()) {
		calc_image();
	}
	const slope_t::type s = gr->get_weg_hang();
	if(s == slope_t::flat) {
		// Heights count in half levels: a way raised by one full pak_tile_height_step gives 2, the
		// same as the top of a single slope. The test avoids a division by zero.
		const uint8 h = (uint8)(env_t::pak_tile_height_step ? 2 * gr->get_weg_yoff() / env_t::pak_tile_height_step : 0);
		set_heights(h, h);
		return;
	}
	set_heights_on_slope(s);
}


void vehicle_base_t::set_heights_on_slope(slope_t::type s)
{
	const ribi_t::ribi r = ribi_type(s);
	const uint8 h = (s % 8 == 0) ? 2 : 1;
	uint8 start = 0;
	uint8 end = 0;
	// Along the slope's axis the height changes by the slope; across it
	// (on diagonal moves) the object starts or ends half way up.
	const bool along = ribi_t::doppelr[heading & ribi_t::all] != 0 && ribi_t::doppelr[heading & ribi_t::all] == ribi_t::doppelr[r];
	const uint8 rise = along ? (uint8)(2 * h) : (uint8)(h + 1);
	if(heading & r) {
		end = rise;
	}
	if(r & ribi_t::backwards[heading]) {
		start = rise;
	}
	set_heights(start, end);
}


bool vehicle_base_t::need_realignment() const
{
	// Only diagonal moves take their last_step from the multiplier; straight ones end at 255
	// whatever it is.
	return old_diagonal_vehicle_steps_per_tile != diagonal_vehicle_steps_per_tile
		&& (ribi_t::flags[heading & ribi_t::all] & ribi_t::bend) != 0;
}


bool vehicle_base_t::is_about_to_hop(sint8 xoff, sint8 yoff)
{
	// Tests the offset against the tile's diamond on screen, which is twice as wide as high. (10,
	// 5) gives 20 and 0 and stays inside; (10, 12) gives 34 and is outside.
	const sint32 a = xoff + 2 * yoff;
	const sint32 b = 2 * yoff - xoff;
	return a < -31 || a > 31 || b < -31 || b > 31;
}


void vehicle_base_t::rotate90()
{
	if(karte_t::world) {
		const sint16 y_size = (sint16)(karte_t::world->get_size().y - 1);
		koord3d p = pos;
		p.rotate90(y_size);
		set_pos(p);
		next_pos.rotate90(y_size);
	}
	heading = ribi_t::rotate90(heading);
	// On screen x counts double, so a quarter turn swaps the axes with factors 2 and 1/2: east (2,
	// 1) becomes (-2, 1), which is south. Both new values are computed before either is stored,
	// since each needs the other's old one.
	const sint8 new_dx = (sint8)(-2 * step_dy);
	const sint8 new_dy = (sint8)(step_dx / 2);
	step_dx = new_dx;
	step_dy = new_dy;
	const sint8 new_xoff = (sint8)(-2 * get_yoff());
	const sint8 new_yoff = (sint8)(get_xoff() / 2);
	set_xoff(new_xoff);
	set_yoff(new_yoff);
}


bool vehicle_base_t::judge_lane_crossing(uint8 current_direction, uint8 next_direction, uint8 other_next_direction,
	bool is_overtaking, bool forced_to_change_lane) const
{
	// Rates a turn relative to the current direction: clockwise -1, anticlockwise 1, anything else
	// 0.
	auto rate = [current_direction](uint8 d) -> int {
		if(d == ribi_t::rotate90(current_direction)) {
			return -1;
		}
		if(ribi_t::rotate90(d) == current_direction) {
			return 1;
		}
		return 0;
	};
	const int mine = rate(next_direction);
	const int theirs = rate(other_next_direction);
	bool left = karte_t::world && karte_t::world->get_settings().get_drive_left();
	if(is_overtaking) {
		left = !left;
	}
	if(mine == theirs) {
		return forced_to_change_lane;
	}
	// The other one crosses if it turns further towards this one's side. Driving on the right
	// without overtaking, going straight (0) while the other turns right (-1) gives true.
	// Overtaking mirrors the rule, and equal turns are decided by forced_to_change_lane alone.
	return left ? theirs > mine : theirs < mine;
}


sint16 vehicle_base_t::get_hoff(sint16 raster_width) const
{
	const sint32 start = heights >> 4;
	const sint32 end = heights & 15;
	const sint32 step = get_shown_step();
	// Interpolates linearly over 256 steps; the shift by 9 divides by 256 and halves the half
	// levels. The result is in 1/64 pixel and negative for up: width 64, level height 16, heights
	// 0 to 2 at step 128 give -512, which get_screen_offset() turns into -8.
	const sint32 h = -(sint32)raster_width * env_t::pak_tile_height_step * (end * step + (256 - step) * start);
	return (sint16)(h >> 9);
}


void vehicle_base_t::get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const
{
	sint32 e = (sint32)raster_width * get_shown_step();
	if(step_dx != 0 && step_dy != 0) {
		// Drops the fraction of a pixel before the step vector is applied, so x and y keep their
		// exact 2:1 ratio in both senses of travel. Width 64 at step 100 gives 6400, cut to 6144,
		// hence 12 and 6 pixels for east.
		e &= 0xFFFC00;
	}
	else {
		// A diagonal has fewer steps than a straight tile, so its distance is scaled by the
		// multiplier.
		e = e * diagonal_multiplier / 1024;
	}
	xoff += (step_dx * e) >> 10;
	yoff += ((step_dy * e) >> 10) + get_hoff(raster_width) / 64;
}


void vehicle_base_t::enter_tile(grund_t *gr)
{
	if(gr == nullptr) {
		dbg->error("vehicle_base_t::enter_tile()", "'%s' new position (%i,%i,%i)!", get_name(), pos.x, pos.y, pos.z);
		planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
		gr = plan ? plan->get_kartenboden() : nullptr;
		if(gr == nullptr) {
			return;
		}
		// The fallback ground may lie at another height, and leave_ground() finds the ground by
		// pos.z, so pos has to follow.
		set_pos(gr->get_pos());
	}
	// A full object list refuses the object: it must then not believe it is
	// on the map, or leaving the tile would search the whole map for it.
	if(gr->obj_add(this)) {
		clear_flag(not_on_map);
	}
	else {
		set_flag(not_on_map);
		dbg->warning("vehicle_base_t::enter_tile()", "'%s' found no room on the ground at (%i,%i,%i)", get_name(),
			pos.x, pos.y, pos.z);
	}
}


crossing_logic_t *vehicle_base_t::crossing_logic_on(const grund_t *gr)
{
	if(gr == nullptr || !gr->has_two_ways()) {
		return nullptr;
	}
	const obj_t *second = gr->obj_bei(1);
	// A tram track sharing the tile with another way does not count as a crossing.
	if(second == nullptr || second->get_waytype() == tram_wt) {
		return nullptr;
	}
	const crossing_t *cr = static_cast<const crossing_t *>(gr->obj_liste().suche(obj_t::crossing, 2));
	return cr ? cr->get_logic() : nullptr;
}


void vehicle_base_t::leave_tile()
{
	leave_ground();
}


// Returns the ground found at pos, or null, so that a caller need not look it up again. Needs
// next_pos still to name the tile ahead, because the crossing is released or kept by it.
grund_t *vehicle_base_t::leave_ground()
{
	if(karte_t::world == nullptr) {
		return nullptr;
	}
	karte_t *world = karte_t::world;
	planquadrat_t *plan = world->access(pos.get_2d());
	grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	// A crossing stays closed for the object while it drives on to another
	// tile of the same run.
	if(crossing_logic_t *logic = crossing_logic_on(gr)) {
		const grund_t *next = ground_at(next_pos);
		if(next == nullptr || next == gr || crossing_logic_on(next) != logic) {
			logic->release_crossing(this);
		}
	}
	// enter_tile() was refused a place, so there is nothing to take off. The crossing above is
	// released even so.
	if(get_flag(not_on_map)) {
		return gr;
	}
	if(gr && gr->obj_remove(this)) {
		return gr;
	}
	dbg->error("vehicle_base_t::leave_tile()", "'typ %i' %p could not be removed from %d %d", (int)get_typ(), (void *)this,
		pos.x, pos.y);
	dbg->message("vehicle_base_t::leave_tile()", "checking all plan squares");
	auto remove_from = [this](planquadrat_t *square) {
		if(grund_t *holder = square->get_boden_von_obj(this)) {
			holder->obj_remove(this);
			dbg->warning("vehicle_base_t::leave_tile()", "removed vehicle typ %i (%p) from %d %d", (int)get_typ(),
				(void *)this, pos.x, pos.y);
			return true;
		}
		return false;
	};
	// If pos lies on the map, only the grounds of that one square are searched. The scan of the
	// whole map is left for a pos without a square.
	if(plan) {
		remove_from(plan);
		return gr;
	}
	bool found = false;
	const koord size = world->get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			// No early exit: even after a hit the remaining squares are searched, so stray second
			// entries go too.
			found |= remove_from(world->access_nocheck(koord(x, y)));
		}
	}
	if(!found) {
		dbg->error("vehicle_base_t::leave_tile()", "'%s' %p was not found on any map square!", get_name(), (void *)this);
	}
	return gr;
}


namespace {

// vehicle_base_t::no_cars_blocking from object `first` of gr on, the first
// moving one after the way: out of line, since most tiles hold nothing
// moving to look at.
[[gnu::noinline]] vehicle_base_t *blocking_from(uint8 first, const grund_t *gr, const convoi_t *cnv,
	uint8 current_direction, uint8 next_direction, uint8 next_90direction, const private_car_t *pcar,
	sint8 lane_affinity)
{
	// False is the normal lane, true the passing lane. A private car's own state comes before the
	// convoy's, and lane_affinity -1 or 1 overrides both.
	bool mine = pcar ? pcar->is_overtaking() : cnv && cnv->is_overtaking();
	if(lane_affinity == -1) {
		mine = false;
	}
	else if(lane_affinity == 1) {
		mine = true;
	}
	const bool left = karte_t::world && karte_t::world->get_settings().get_drive_left();
	auto turn = [left](ribi_t::ribi r) {
		return left ? (ribi_t::ribi)(((r >> 1) | (r << 3)) & ribi_t::all) : ribi_t::rotate90(r);
	};
	// Driving on the right, north becomes northeast, and northeast becomes east: a single
	// direction gains its neighbour on the driving side, a diagonal keeps only the part on that
	// side.
	auto lane_of = [&turn](ribi_t::ribi d) {
		return ribi_t::is_single(d) ? (ribi_t::ribi)(d | turn(d)) : (ribi_t::ribi)(d & turn(d));
	};
	auto bits = [](ribi_t::ribi r) { return (r & 1) + ((r >> 1) & 1) + ((r >> 2) & 1) + ((r >> 3) & 1); };
	const ribi_t::ribi my_lane_dir = lane_of(next_90direction);
	const ribi_t::ribi reverse_current = ribi_t::backwards[current_direction & ribi_t::all];
	// Whether gr is a junction, asked only once a vehicle is found there
	// (most tiles have none): -1 not asked yet.
	sint8 junction = -1;
	// The directions by which crossing traffic would meet this one.
	const ribi_t::ribi gate = next_direction == next_90direction
		? reverse_current
		: (ribi_t::ribi)(ribi_t::all & ~(reverse_current | next_direction));

	for(uint8 i = first; i < gr->obj_count(); i++) {
		obj_t *o = gr->obj_bei(i);
		if(o == nullptr || !o->is_moving()) {
			continue;
		}
		const obj_t::typ typ = o->get_typ();
		if(typ == obj_t::pedestrian) {
			continue;
		}
		vehicle_base_t *v = static_cast<vehicle_base_t *>(o);
		bool lane = false;
		bool moving = false;
		const vehicle_t *rv = typ == obj_t::road_vehicle ? dynamic_cast<const vehicle_t *>(v) : nullptr;
		if(rv) {
			// Vehicles of the asking convoy never block it.
			if(rv->get_convoi() == cnv) {
				continue;
			}
			const convoi_t *other = rv->get_convoi();
			lane = other && other->is_overtaking();
			moving = other && other->get_akt_speed() > 12;
		}
		else if(o->get_waytype() != road_wt) {
			continue;
		}
		else if(typ == obj_t::road_user) {
			const private_car_t *car = v->as_private_car();
			if(car == pcar) {
				continue;
			}
			if(car) {
				lane = car->is_overtaking();
				moving = car->get_current_speed() > 1;
			}
		}
		const ribi_t::ribi od = v->get_direction();
		if(od == 255) {
			continue;
		}
		const bool same = mine == lane;
		if(od == next_direction && same) {
			// On a tile with three or more exits, a vehicle ahead with the same heading may still
			// leave another way, so the exits are compared below instead.
			if(junction < 0) {
				junction = bits(gr->get_weg_ribi(road_wt)) >= 3 ? 1 : 0;
			}
			if(junction == 0) {
				return v;
			}
		}
		// The exit the other one will take, from its next tile: on (5,5) with next_pos (5,4) it is
		// north. If next_pos is still this tile, its heading has to do.
		ribi_t::ribi o90 = od;
		const koord here = gr->get_pos().get_2d();
		const koord there = v->get_next_pos().get_2d();
		if(there.x != here.x || there.y != here.y) {
			o90 = ribi_typ_intern((sint16)(there.x - here.x), (sint16)(there.y - here.y));
		}
		if(same && o90 == next_90direction) {
			return v;
		}
		const ribi_t::ribi olane = lane_of(o90);
		if(same && my_lane_dir != next_direction && od != olane && od == next_direction) {
			return v;
		}
		// This is the turn across the oncoming side: driving on the right, coming from the west
		// and leaving north by northeast. Lanes are not compared here, since such a turn cuts
		// through both.
		if(my_lane_dir == next_direction) {
			if((o90 == ribi_t::backwards[gate & ribi_t::all] && od == olane) || (ribi_t::is_perpendicular(gate, od) && moving)
				|| (moving && gate == o90 && (od == o90 || od == olane))) {
				return v;
			}
		}
		// Going straight on, anything heading across blocks even when it stands still; turning
		// traffic counts only while it moves.
		if(next_direction == next_90direction) {
			if(ribi_t::is_perpendicular(gate, od)
				|| (moving && od == olane && (turn(next_90direction) == o90 || (od != reverse_current && gate == o90)))) {
				return v;
			}
		}
		// gate is 0 when the reverse of the current direction and the next direction cover all
		// four sides, as with northeast followed by northeast. The crossing tests have nothing to
		// compare then, so the same heading in the same lane decides.
		if(same && od == current_direction && gate == 0) {
			return v;
		}
	}
	return nullptr;
}

}


vehicle_base_t *vehicle_base_t::no_cars_blocking(const grund_t *gr, const convoi_t *cnv, uint8 current_direction,
	uint8 next_direction, uint8 next_90direction, const private_car_t *pcar, sint8 lane_affinity)
{
	// The look below passes over everything that does not move.
	const uint8 on_tile = gr->obj_count();
	for(uint8 i = 1; i < on_tile; i++) {
		const obj_t *o = gr->obj_bei(i);
		if(o != nullptr && o->is_moving()) {
			return blocking_from(i, gr, cnv, current_direction, next_direction, next_90direction, pcar,
				lane_affinity);
		}
	}
	return nullptr;
}


// True if anyone but the two parties of the overtaking is on the road here, whatever their heading
// or lane. Pedestrians do not count.
bool vehicle_base_t::blocks_passing(const grund_t *gr, const overtaker_t *self, const overtaker_t *other)
{
	for(uint8 n = 1; n < gr->obj_count(); n++) {
		obj_t *o = gr->obj_bei(n);
		if(o == nullptr || !o->is_moving()) {
			continue;
		}
		if(const overtaker_t *ot = static_cast<vehicle_base_t *>(o)->get_overtaker()) {
			if(ot != self && ot != other) {
				return true;
			}
		}
		else if(o->get_waytype() == road_wt && o->get_typ() != obj_t::pedestrian) {
			return true;
		}
	}
	return false;
}


bool vehicle_base_t::oncoming_on(const grund_t *gr, ribi_t::ribi travel, const overtaker_t *self, const overtaker_t *other,
	bool road_users)
{
	// Only the exact opposite heading counts for overtakers: for north that is south, and a
	// vehicle turning southeast is passed over. Road users without an overtaker count in any
	// heading, if asked for.
	const ribi_t::ribi against = ribi_t::backwards[travel & ribi_t::all];
	for(uint8 n = 1; n < gr->obj_count(); n++) {
		obj_t *o = gr->obj_bei(n);
		if(o == nullptr || !o->is_moving()) {
			continue;
		}
		vehicle_base_t *v = static_cast<vehicle_base_t *>(o);
		if(const overtaker_t *ot = v->get_overtaker()) {
			if(ot != self && ot != other && v->get_direction() == against) {
				return true;
			}
		}
		else if(road_users && o->get_waytype() == road_wt && o->get_typ() != obj_t::pedestrian) {
			return true;
		}
	}
	return false;
}


// Picks a lane before a junction, with the signs that blocking_from() reads as lane_affinity: 1
// passing lane, -1 normal lane, 0 no preference. Bit 1 of flags enables the rule for the leftmost
// exit, bit 2 that for the rightmost.
sint8 vehicle_base_t::lane_for_turn(ribi_t::ribi exits, ribi_t::ribi in, ribi_t::ribi out, uint8 flags)
{
	const ribi_t::ribi ccw = ribi_t::rotate90(ribi_t::rotate90(ribi_t::rotate90(in)));
	const ribi_t::ribi cw = ribi_t::rotate90(in);
	// Without an exit to that side, straight on takes its place. Coming north to a junction
	// without a west exit, north is the leftmost exit and gives 1 when driving on the right. If
	// both sides are missing and both bits are set, the left rule wins because it is tested first.
	const ribi_t::ribi left = (exits & ccw) ? ccw : in;
	const ribi_t::ribi right = (exits & cw) ? cw : in;
	const bool drive_left = karte_t::world && karte_t::world->get_settings().get_drive_left();
	if((flags & 1) && out == left) {
		return drive_left ? -1 : 1;
	}
	if((flags & 2) && out == right) {
		return drive_left ? 1 : -1;
	}
	return 0;
}

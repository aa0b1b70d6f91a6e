#ifndef VEHICLE_VEHICLE_BASE_H
#define VEHICLE_VEHICLE_BASE_H

// The base of everything that moves over tiles, and the overtaking state of
// convoys and city cars. A straight move across a tile takes 256 steps.

#include "../keltypes.h"
#include "../kelobj.h"
#include "../dataobj/ribi.h"

class convoi_t;
class crossing_logic_t;
class grund_t;
class private_car_t;


// Something that may overtake on roads: convoys and city cars. It keeps the
// state of its passing manoeuvre.
class overtaker_t
{
public:
	overtaker_t() : passing_tiles(0), passing_tiles_before(0), passing_change(0), overtaker_speed(0x7FFFFFFF) {}
	virtual ~overtaker_t() {}

	// Whether this object may pass `other`, which moves at other_speed and
	// has steps_other steps left.
	virtual bool can_overtake(overtaker_t *other, sint32 other_speed, sint16 steps_other) = 0;
	// The number of tiles still to drive on the passing lane has changed.
	virtual void refresh(sint8 prev_tiles, sint8 current_tiles) = 0;

	// Negative while the object is on the passing lane.
	bool is_overtaking() const { return passing_change < 0; }

	// Tiles still to drive on the passing lane, now and before the last
	// change, and the change per tile.
	sint8 get_tiles_overtaking() const { return passing_tiles; }
	sint8 get_tiles_overtaking_before() const { return passing_tiles_before; }
	sint8 get_passing_change() const { return passing_change; }
	// The highest speed the object can reach by its power.
	sint32 get_overtaker_speed() const { return overtaker_speed; }

	// Drives v more tiles on the passing lane (0: back on the traffic lane);
	// a negative v: another passes this one for -v tiles.
	void set_tiles_overtaking(sint8 v)
	{
		passing_tiles_before = passing_tiles;
		passing_tiles = v;
		passing_change = v > 0 ? -1 : (v < 0 ? 1 : 0);
		refresh(passing_tiles_before, v);
	}
	// One tile further.
	void update_tiles_overtaking()
	{
		passing_tiles_before = passing_tiles;
		passing_tiles = (sint8)(passing_tiles + passing_change);
		if(passing_tiles == 0) {
			passing_change = 0;
		}
		refresh(passing_tiles_before, passing_tiles);
	}

protected:
	sint8 passing_tiles;
	sint8 passing_tiles_before;
	sint8 passing_change;
	sint32 overtaker_speed;
};

// The base of everything that moves over the map tile by tile.
//
// A straight move across a tile takes 256 steps; a diagonal move takes
// diagonal_vehicle_steps_per_tile steps, derived from the pakset's diagonal
// multiplier.
class vehicle_base_t : public obj_t
{
public:
	// Screen length of a diagonal step relative to a straight one, in 1/1024
	// (724 is about 1024 / sqrt(2)).
	static uint16 diagonal_multiplier;
	// Steps of a diagonal move: 130560 / diagonal_multiplier + 1.
	static uint8 diagonal_vehicle_steps_per_tile;
	// The same for the multiplier with which a loaded savegame was written,
	// so that its vehicles can be realigned.
	static uint8 old_diagonal_vehicle_steps_per_tile;

	// Screen delta per step by direction (south, west, south-west,
	// south-east, north, east, north-east, north-west).
	static const sint8 dxdy[16];
	// Pixel shift of the passing lane by direction, in the same order.
	static sint8 overtaking_base_offsets[8][2];

	// The sane range of a multiplier: below it the step count of a diagonal
	// would not fit its 8 bits, and 0 would divide by zero.
	static constexpr uint32 MIN_DIAGONAL_MULTIPLIER = 513;
	static constexpr uint32 MAX_DIAGONAL_MULTIPLIER = 65535;
	static uint32 clamp_diagonal_multiplier(uint32 multiplier);

	// Sets the multiplier of all vehicles and the one of the game being
	// loaded, each clamped to the sane range first.
	static void set_diagonal_multiplier(uint32 multiplier, uint32 old_multiplier);

	// Fills overtaking_base_offsets for left-hand or right-hand traffic.
	static void set_overtaking_offsets(bool left);

	vehicle_base_t();
	explicit vehicle_base_t(koord3d pos);

	// The current direction of travel.
	ribi_t::ribi get_direction() const { return heading; }
	void set_direction(ribi_t::ribi r) { heading = r; }

	// The lane 0..4 in which the object is drawn among the moving things of
	// its tile.
	uint8 get_disp_lane() const { return draw_lane; }
	void set_disp_lane(uint8 lane) { draw_lane = (uint8)(lane & 7); }

	// Adds the object's pixel offset within its tile (its progress along the
	// move and its height on slopes) to a screen position.
	virtual void get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const;
	// The height offset in 1/64 pixel.
	sint16 get_hoff(sint16 raster_width) const;

	// Advances by distance (in 1/4096 step), hopping onto the next tiles as
	// hop_check allows; returns the distance actually driven. Most calls
	// stay within the tile of an object already marked for drawing whose
	// heights are known: they only count steps, inline.
	uint32 do_drive(uint32 distance)
	{
		const uint32 steps = distance >> 12;
		if(steps != 0 && !recalc_height && get_flag(obj_t::dirty) && (uint32)step_in_tile + steps <= last_step) {
			step_in_tile = (uint8)(step_in_tile + steps);
			return steps << 12;
		}
		return drive_on(distance);
	}

	// The ground to move onto next; null when the object must stop at the
	// end of its tile.
	virtual grund_t *hop_check() = 0;
	// Moves onto gr: leaves the old ground, enters the new one and sets
	// next_pos, the direction and the steps.
	virtual void hop(grund_t *gr) = 0;

	virtual bool is_stuck() { return true; }
	// The city car this object is, or null: what a dynamic_cast to it would
	// give, for the lane tests that ask it of every road user they meet.
	virtual const private_car_t *as_private_car() const { return nullptr; }
	virtual overtaker_t *get_overtaker() { return nullptr; }
	virtual convoi_t *get_overtaker_cv() { return nullptr; }

	void rotate90() override;
	image_id get_image() const override { return image; }

	// Sets the step deltas and last_step for the move from start to the
	// adjacent tile ende and returns its direction.
	ribi_t::ribi calc_set_direction(const koord3d &start, const koord3d &ende);

	// Recomputes the drawing heights and the visibility in tunnel portals
	// for gr (null: the ground at the object's position).
	void calc_height(grund_t *gr = nullptr);

	// The game being loaded used another diagonal length, and the object is
	// on a diagonal move.
	bool need_realignment() const;

	// The pixel offset has left the tile's diamond.
	static bool is_about_to_hop(sint8 xoff, sint8 yoff);

	// Whether another road user should yield when crossing lanes: the
	// turns towards next_direction and other_next_direction are compared.
	bool judge_lane_crossing(uint8 current_direction, uint8 next_direction, uint8 other_next_direction,
		bool is_overtaking, bool forced_to_change_lane) const;

	// The first other road user on gr that blocks a road vehicle of cnv (or
	// the city car pcar) that came in current_direction and leaves in
	// next_direction, whose next straight direction is next_90direction;
	// null when none does. lane_affinity -1 and 1 force the asker's lane to
	// the normal and the passing one.
	static vehicle_base_t *no_cars_blocking(const grund_t *gr, const convoi_t *cnv, uint8 current_direction,
		uint8 next_direction, uint8 next_90direction, const private_car_t *pcar, sint8 lane_affinity);

	// Whether a road user on gr other than self and other is in the way of
	// a pass on a road with oncoming traffic: another overtaker, or a road
	// vehicle that has no passing lane to make way (pedestrians never).
	static bool blocks_passing(const grund_t *gr, const overtaker_t *self, const overtaker_t *other);
	// Whether an overtaker other than self and other drives against travel
	// on gr; with road_users also any road vehicle without passing state.
	static bool oncoming_on(const grund_t *gr, ribi_t::ribi travel, const overtaker_t *self, const overtaker_t *other,
		bool road_users);
	// The lane a one-way sign's flags ask for before a junction with the
	// exits `exits`, entered in direction in and left in direction out:
	// bit 0 asks to keep left for a left turn, bit 1 right for a right
	// turn. 1 passing lane, -1 traffic lane (swapped with left-hand
	// traffic), 0 when the turn does not fit.
	static sint8 lane_for_turn(ribi_t::ribi exits, ribi_t::ribi in, ribi_t::ribi out, uint8 flags);

	const koord3d &get_next_pos() const { return next_pos; }
	uint8 get_steps() const { return step_in_tile; }
	uint8 get_last_step() const { return last_step; }
	sint8 get_step_dx() const { return step_dx; }
	sint8 get_step_dy() const { return step_dy; }
	uint8 get_height_start() const { return heights >> 4; }
	uint8 get_height_end() const { return heights & 15; }
	sint8 get_next_lane() const { return next_lane; }

	// Aircraft in the air are drawn after the tile, not among its objects.
	virtual bool is_flying() const { return false; }

	// Enters the ground's object list (the surface of the square without a
	// ground).
	virtual void enter_tile(grund_t *gr);
	// Leaves the object list of the ground at the object's position, and
	// the level crossing there unless the next tile belongs to the same one.
	virtual void leave_tile();
	// leave_tile's own work, giving the ground at the position it looked up
	// (null when there is none), for an override that needs it too.
	grund_t *leave_ground();

	// The logic of the level crossing on gr: two ways, the second no tram
	// track on a road. Null for none.
	static crossing_logic_t *crossing_logic_on(const grund_t *gr);

	// The ground that gr->get_neighbour(to, wt, dir) finds, or null. Flat
	// ground to flat ground of the same height is looked up directly,
	// without the look-ahead that way searches want; every other case is
	// left to get_neighbour.
	static grund_t *neighbour_on_way(const grund_t *gr, waytype_t wt, ribi_t::ribi dir);

protected:
	void set_heights(uint8 start, uint8 end) { heights = (uint8)(((start & 15) << 4) | (end & 15)); }
	// The step within the tile as it is drawn: an object that idles on its
	// frame list works it out from the ticks it has idled.
	virtual uint8 get_shown_step() const { return step_in_tile; }
	// The distance (in 1/4096 steps) still to drive before the step past
	// the tile's last one, with pending already driven but not yet walked;
	// at most 0 once the next hop is due. Objects that sleep on their frame
	// list work their sleep out from it.
	sint64 distance_to_hop(uint32 pending) const { return ((sint64)last_step - step_in_tile + 1) * 4096 - (sint64)pending; }

	ribi_t::ribi heading;
	bool recalc_height;
	uint8 draw_lane;
	sint8 step_dx;
	sint8 step_dy;
	uint8 step_in_tile;
	uint8 last_step;
	// Drawing heights at the start (high half) and end (low half) of the
	// current tile, in half height steps.
	uint8 heights;
	image_id image;
	sint8 next_lane;
	koord3d next_pos;

	// The drive of do_drive's other cases with the tile choice (a ground
	// or null), the hop and the heights' work (on the last ground hopped
	// onto, or null: where the mover stands) given: a mover whose own are
	// known where it is compiled calls them without the virtual detour, the
	// sums the same.
	template<class Choose, class Hop, class Heights>
	uint32 drive_with(uint32 distance, Choose choose, Hop hop_onto, Heights heights_of);
	// The drawing heights on a way or ground of slope s (not flat) for the
	// heading.
	void set_heights_on_slope(slope_t::type s);

private:
	void init_moving();
	// do_drive for every other case: nothing to drive, the image to mark,
	// the heights to work out or a tile to hop onto.
	uint32 drive_on(uint32 distance);
};


template<class Choose, class Hop, class Heights>
uint32 vehicle_base_t::drive_with(uint32 distance, Choose choose, Hop hop_onto, Heights heights_of)
{
	const uint32 steps = distance >> 12;
	if(steps == 0) {
		return 0;
	}
	if(!get_flag(obj_t::dirty)) {
		mark_image_dirty(get_image(), 0);
		set_flag(obj_t::dirty);
	}

	uint32 target = (uint32)step_in_tile + steps;
	if(target <= last_step) {
		step_in_tile = (uint8)target;
		if(recalc_height) {
			heights_of(nullptr);
		}
		return steps << 12;
	}

	sint32 travelled = -(sint32)step_in_tile;
	grund_t *gr_last = nullptr;
	while(grund_t *gr = choose()) {
		target -= (uint32)last_step + 1;
		const koord3d old_pos = pos;
		const uint32 old_last_step = last_step;
		hop_onto(gr);
		gr_last = gr;
		recalc_height = true;

		// The pixel offsets at the entry of the new tile.
		sint8 new_xoff = step_dx < 0 ? 16 : -16;
		sint8 new_yoff = step_dy < 0 ? 8 : -8;
		if(step_dx == 0) {
			const bool x_changed = old_pos.x != pos.x;
			new_xoff = ((step_dy < 1 && x_changed) || (step_dy >= 1 && !x_changed)) ? 16 : -16;
		}
		else if(step_dy == 0) {
			const bool y_changed = old_pos.y != pos.y;
			new_yoff = ((step_dx < 1 && !y_changed) || (step_dx >= 1 && y_changed)) ? 8 : -8;
		}
		set_xoff(new_xoff);
		set_yoff(new_yoff);

		travelled += (sint32)old_last_step + 1;
		if(target <= last_step) {
			break;
		}
	}
	if(last_step == 0) {
		// Turned back on the spot: the new tile is driven from its start.
		last_step = 255;
		travelled -= 255;
		target = 255;
	}
	step_in_tile = (uint8)(target < last_step ? target : last_step);
	if(recalc_height) {
		heights_of(gr_last);
	}
	return (uint32)(travelled + step_in_tile) << 12;
}

#endif

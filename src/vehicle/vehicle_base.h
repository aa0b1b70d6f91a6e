#ifndef VEHICLE_VEHICLE_BASE_H
#define VEHICLE_VEHICLE_BASE_H

#include "../keltypes.h"
#include "../kelobj.h"
#include "../dataobj/ribi.h"

class grund_t;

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

	// Sets the multiplier of all vehicles and the one of the game being
	// loaded. A step count that would not fit its 8 bits (a multiplier below
	// 514, or 0) is held at 255.
	static void set_diagonal_multiplier(uint32 multiplier, uint32 old_multiplier);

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

	// Aircraft in the air are drawn after the tile, not among its objects.
	virtual bool is_flying() const { return false; }

	// Enters the ground's object list (the surface of the square without a
	// ground).
	virtual void enter_tile(grund_t *gr);
	// Leaves the object list of the ground at the object's position.
	virtual void leave_tile();

protected:
	ribi_t::ribi heading;
	uint8 draw_lane;
	sint8 step_dx;
	sint8 step_dy;
	uint8 step_in_tile;
	uint8 last_step;
	// Drawing heights at the start (high half) and end (low half) of the
	// current tile, in half height steps.
	uint8 heights;

private:
	void init_moving();
};

#endif

#ifndef VEHICLE_ROAD_VEHICLE_H
#define VEHICLE_ROAD_VEHICLE_H

// Buses and lorries. Before every tile a road vehicle decides whether its
// convoy may go on; it holds the junction quarters it crosses.

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "../tpl/vector_tpl.h"
#include "vehicle.h"

class schedule_t;

// A company's bus or lorry: the convoy vehicle on roads. It plans its routes
// to a free lane of the target stop, decides before every tile whether the
// convoy may drive on (traffic lights, choose signs, level crossings,
// priority roads, vehicles ahead and on the other lane) and holds the road
// quarters it needs to cross one-way junctions.
class road_vehicle_t : public vehicle_t
{
public:
	// The step cost per height level still to climb.
	static constexpr uint32 COST_UPSLOPE = 15;
	// The speeds of a traffic-light stop and the slowest speed at which a
	// convoy still stops before entering a priority road.
	static constexpr sint32 TRAFFIC_LIGHT_RESTART = 16;
	static constexpr sint32 PRIORITY_STOP_SPEED = 65;
	// A question asked on behalf of more than this many convoys in a row
	// answers false.
	static constexpr uint8 MAX_SECOND_CHECKS = 7;

	road_vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv);
	// Reads the vehicle inside its convoy's record.
	road_vehicle_t(loadsave_t *file, bool is_first, bool is_last);
	~road_vehicle_t() override;

	typ get_typ() const override { return obj_t::road_vehicle; }
	waytype_t get_waytype() const override { return road_wt; }

	void rotate90() override;
	void get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const override
	{
		get_screen_offset(xoff, yoff, raster_width, false);
	}
	// With prev_based the passing offset of the convoy's previous passing
	// state is used.
	void get_screen_offset(int &xoff, int &yoff, sint16 raster_width, bool prev_based) const;

	void enter_tile(grund_t *gr) override;
	void leave_tile() override;

	overtaker_t *get_overtaker() override;
	convoi_t *get_overtaker_cv() override { return convoy; }

	// --- route search ---
	bool check_next_tile(const grund_t *gr) const override;
	uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const override;
	bool is_target(const grund_t *gr, const grund_t *prev) const override;
	uint32 get_cost_upslope() const override { return COST_UPSLOPE; }

	bool can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check_count) override;
	bool calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route) override;
	void set_convoi(convoi_t *c) override;
	// The vehicle record with the road vehicle's addition.
	void rdwr_from_convoi(loadsave_t *file) override;

	// Picks free positions at the stop the route ends in, looking for
	// another platform of it while the convoy waits; false when the convoy
	// must wait (restart_speed 0) or go on unchanged (restart_speed -1).
	bool choose_route(sint32 &restart_speed, ribi_t::ribi start_dir, uint16 start_index);

	// A new, empty road schedule, owned by the caller.
	schedule_t *generate_new_schedule() const;

	// The vehicle on the other lane that stands in the way of this convoy,
	// searched along its route from the tail (or only at the route index plus
	// offset); null when none does.
	vehicle_base_t *other_lane_blocked(bool only_search_top = false, sint8 offset = 0) const;
	vehicle_base_t *other_lane_blocked_offset() const { return other_lane_blocked(false, 1); }

	// Releases every road quarter the vehicle holds.
	void unreserve_all_tiles();

	// After the convoy's passing state changed: the old and the new place of
	// the image are redrawn.
	void refresh();

	// The drawing lane from the direction and the driving side.
	void calc_disp_lane();

	const vector_tpl<koord3d> &get_reserved_tiles() const { return reserved_tiles; }
	const koord3d &get_last_entered_tile() const { return last_entered_tile; }
	const koord3d &get_intersection_wait_pos() const { return intersection_wait_pos; }

	// Convoy records read road vehicles through this.
	static vehicle_t *load_record(loadsave_t *file, bool is_first, bool is_last);

	// Pixel shift of the left-hand lane by direction (index ribi_t::dirs),
	// in 1/64 of the raster width.
	static const sint8 driveleft_base_offsets[8][2];
	// Adds the shift of a road user's lane to its offset within the tile:
	// the driving side, and the passing lane while passing_tiles is above 0
	// (a fifth of it the other way while it is being passed).
	static void add_lane_offset(int &xoff, int &yoff, sint16 raster_width, ribi_t::ribi heading, sint8 passing_tiles);

private:
	// The road vehicle's part of the convoy record.
	void rdwr_road_addition(loadsave_t *file);
	// Releases the stop positions at the end of the convoy's route.
	void unreserve_target_positions();
	// Reserves the quarters of the one-way junction gr for the move from
	// prev to next on the lane; false when another vehicle holds one.
	bool reserve_quarters(const grund_t *gr, sint8 lane, const koord3d &prev, const koord3d &next);
	// Whether a road tile with this turn is a junction block.
	bool is_junction_block(const grund_t *gr, ribi_t::ribi in_dir, ribi_t::ribi out_dir) const;
	// The signs on gr: a traffic light closed to in_dir refuses, a choose
	// sign facing choose_dir picks the stop positions (from route index
	// `index`) when no target stop is held; false when refused.
	bool pass_signs(const grund_t *gr, ribi_t::ribi in_dir, ribi_t::ribi choose_dir, uint16 index, sint32 &restart_speed,
		uint8 second_check_count);
	// The refusal for an obstacle: wait for a stuck one, slow down for one
	// that moves.
	void refuse_for(vehicle_base_t *obstacle, sint32 &restart_speed);

	koord3d intersection_wait_pos;
	vector_tpl<koord3d> reserved_tiles;
	koord3d last_entered_tile;
};

#endif

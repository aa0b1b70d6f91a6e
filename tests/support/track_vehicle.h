#ifndef TESTS_SUPPORT_TRACK_VEHICLE_H
#define TESTS_SUPPORT_TRACK_VEHICLE_H

// A rail vehicle that follows the built tracks of a test world; the test
// decides through a flag whether the next tile is free, and the speed it
// restarts with when it is (-1 keeps the convoy's own).

#include "boden/grund.h"
#include "vehicle/vehicle.h"

class track_vehicle_t : public vehicle_t
{
public:
	track_vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, const bool *open_, sint32 restart_ = -1) :
		vehicle_t(pos, desc, owner), open(open_), restart(restart_)
	{
	}

	typ get_typ() const override { return obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return track_wt; }
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(track_wt); }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	bool can_enter_tile(const grund_t *, sint32 &restart_speed, uint8) override
	{
		restart_speed = *open ? restart : -1;
		return *open;
	}

	// Steps from the start of the route: whole tiles passed and the steps
	// into the current one.
	uint32 progress() const { return (uint32)(get_route_index() - 1) * 256u + get_steps(); }

private:
	const bool *open;
	sint32 restart;
};

#endif

#ifndef KELCONVOI_H
#define KELCONVOI_H

#include "keltypes.h"
#include "kelsync.h"
#include "dataobj/koord3d.h"
#include "dataobj/route.h"
#include "tpl/quickstone_tpl.h"
#include "utils/plainstring.h"

class convoi_t;
class player_t;
class weg_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// A convoy: vehicles that move as one, with their schedule and load.
class convoi_t : public sync_steppable
{
public:
	enum states {
		INITIAL,
		EDIT_SCHEDULE,
		ROUTING_1,
		DUMMY4,
		DUMMY5,
		NO_ROUTE,
		DRIVING,
		LOADING,
		WAITING_FOR_CLEARANCE,
		WAITING_FOR_CLEARANCE_ONE_MONTH,
		CAN_START,
		CAN_START_ONE_MONTH,
		SELF_DESTRUCT,
		WAITING_FOR_CLEARANCE_TWO_MONTHS,
		CAN_START_TWO_MONTHS,
		LEAVING_DEPOT,
		ENTERING_DEPOT,
		MAX_STATES
	};

	// A new empty convoy of a company; it enters the world's convoy list.
	explicit convoi_t(player_t *owner);
	~convoi_t() override;

	convoi_t(const convoi_t &) = delete;
	convoi_t &operator=(const convoi_t &) = delete;

	convoihandle_t self_handle() const { return self; }
	player_t *get_owner() const { return owner; }

	// Removes the convoy with its vehicles from the world and deletes it.
	void destroy();

	sync_result sync_step(uint32 delta_t) override;
	// The simulation step and the calendar's calls.
	void step() {}
	void new_month() {}
	void new_year() {}

	const char *get_name() const { return name.c_str() ? name.c_str() : ""; }
	void set_name(const char *n) { name = n; }
	// The number of vehicles and the waytype of the first one (invalid_wt
	// without vehicles); until vehicles are coupled to convoys the maker of
	// the convoy states them.
	uint8 get_vehicle_count() const { return vehicle_count; }
	waytype_t get_waytype() const { return front_waytype; }
	void set_vehicles(uint8 count, waytype_t wt) { vehicle_count = count; front_waytype = wt; }

	states get_state() const { return state; }
	void set_state(states s) { state = s; }

	// The route the vehicles walk, from the front vehicle's tile.
	route_t *get_route() { return &route; }
	const route_t *get_route() const { return &route; }

	// Calls of the front vehicle: the route's end is reached, the next tile
	// is blocked (restart_speed >= 0 becomes the current speed), or the
	// route is broken and must be searched again.
	void ziel_erreicht();
	void warten_bis_weg_frei(sint32 restart_speed);
	void suche_neue_route();
	// Books the running cost of one tile driven over the way (or none).
	void add_running_cost(const weg_t *way);

	sint32 get_akt_speed() const { return akt_speed; }
	void set_akt_speed(sint32 s) { akt_speed = s; }
	sint32 get_speed_limit() const { return speed_limit; }
	void set_speed_limit(sint32 s) { speed_limit = s; }
	sint32 get_wait_lock() const { return wait_lock; }
	sint64 get_sum_friction_weight() const { return sum_friction_weight; }
	void add_friction_weight(sint64 d) { sum_friction_weight += d; }
	sint32 get_yield_until_index() const { return yield_until_index; }
	void set_yield_until_index(sint32 i) { yield_until_index = i; }
	const koord3d &get_schedule_target() const { return schedule_target; }
	void set_schedule_target(const koord3d &k) { schedule_target = k; }

	// The speed limit or the braking distance must be recomputed before the
	// convoy moves on.
	bool recalc_speed_limit = false;
	bool recalc_brake_speed = false;

private:
	states state = INITIAL;
	route_t route;
	sint32 akt_speed = 0;
	sint32 speed_limit = 0x7FFFFFFF;
	sint32 wait_lock = 0;
	sint64 sum_friction_weight = 0;
	sint32 yield_until_index = -1;
	koord3d schedule_target = koord3d::invalid;

	convoihandle_t self;
	player_t *owner;
	plainstring name;
	uint8 vehicle_count = 0;
	waytype_t front_waytype = invalid_wt;
};

#endif

#ifndef KELCONVOI_H
#define KELCONVOI_H

#include "keltypes.h"
#include "kelsync.h"
#include "tpl/quickstone_tpl.h"
#include "utils/plainstring.h"

class convoi_t;
class player_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// A convoy: vehicles that move as one, with their schedule and load.
class convoi_t : public sync_steppable
{
public:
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

private:
	convoihandle_t self;
	player_t *owner;
	plainstring name;
	uint8 vehicle_count = 0;
	waytype_t front_waytype = invalid_wt;
};

#endif

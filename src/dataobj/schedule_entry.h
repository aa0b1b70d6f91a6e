#ifndef DATAOBJ_SCHEDULE_ENTRY_H
#define DATAOBJ_SCHEDULE_ENTRY_H

// One entry of a schedule: the tile and the loading wait there. Only wait
// shifts of 0 to 16 mean anything.

#include "../keltypes.h"
#include "koord3d.h"

// One stop, waypoint or depot of a schedule, with what the convoy waits for
// there.
struct schedule_entry_t
{
	schedule_entry_t() : pos(koord3d::invalid), minimum_loading(0), waiting_time_shift(0) {}
	schedule_entry_t(const koord3d &p, uint8 load, sint8 shift) : pos(p), minimum_loading(load), waiting_time_shift(shift) {}

	// The tile of the stop, waypoint or depot.
	koord3d pos;
	// Percent of the capacity to be loaded before leaving; 0 for none.
	uint8 minimum_loading;
	// Limit on waiting for the minimum load; 0 for none. The wait is a
	// month's ticks shifted right by 16 minus this, so only 0..16 are
	// meaningful.
	sint8 waiting_time_shift;

	static constexpr sint8 MAX_WAITING_TIME_SHIFT = 16;

	bool operator==(const schedule_entry_t &o) const
	{
		return pos == o.pos && minimum_loading == o.minimum_loading && waiting_time_shift == o.waiting_time_shift;
	}
};

#endif

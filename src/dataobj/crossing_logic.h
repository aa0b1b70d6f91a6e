#ifndef DATAOBJ_CROSSING_LOGIC_H
#define DATAOBJ_CROSSING_LOGIC_H

// Level crossings: the shared open/closed state of a run of crossing tiles
// and the registry of crossing kinds per waytype pair. The state changes
// only as vehicles enter and leave; there are no timers.

#include <mutex>

#include "../descriptor/desc_registry.h"
#include "../keltypes.h"
#include "../tpl/minivec_tpl.h"

class cbuffer_t;
class crossing_desc_t;
class crossing_t;
class vehicle_base_t;

// The shared state of a run of level-crossing tiles, and the registry of the
// crossing kinds per pair of waytypes from which new and loaded crossings
// take their descriptor.
//
// Vehicles of the kind's first waytype yield: they may enter only while the
// crossing is open and no vehicle of the second waytype is on it. Vehicles of
// the second waytype close the crossing, at once when no yielding vehicle is
// on it, else once the last one has left. There are no timers.
class crossing_logic_t
{
public:
	enum crossing_state_t {
		CROSSING_INVALID = 0,
		CROSSING_OPEN = 1,
		CROSSING_REQUEST_CLOSE = 2,
		CROSSING_CLOSED = 3,
		NUM_CROSSING_STATES
	};

	// Waytypes 0..8 can cross; one list per unordered pair.
	static constexpr int MAX_CROSSING_WAYTYPE = 8;
	static constexpr int PAIR_COUNT = 36;

	// Guards the joining of runs and the reading of a run's state while
	// loaded tiles are finished on worker threads. Recursive: a change of
	// state redraws the run's crossings, which read the state again.
	static std::recursive_mutex crossing_logic_mutex;

	explicit crossing_logic_t(const crossing_desc_t *desc);

	crossing_logic_t(const crossing_logic_t &) = delete;
	crossing_logic_t &operator=(const crossing_logic_t &) = delete;

	// May v enter a tile of the run now?
	bool request_crossing(const vehicle_base_t *v);
	// v now stands on a tile of the run.
	void add_to_crossing(const vehicle_base_t *v);
	// v has left the run.
	void release_crossing(const vehicle_base_t *v);

	// Recounts the vehicles on all tiles and settles an invalid state.
	void recalc_state();

	crossing_state_t get_state() const { return state; }
	// Closing plays the kind's sound (not in fast forward), also when the
	// run is closed already; a change tells every crossing of the run.
	void set_state(crossing_state_t new_state);

	const crossing_desc_t *get_desc() const { return desc; }
	const minivec_tpl<crossing_t *> &get_crossings() const { return crossing_list; }
	uint32 get_way1_count() const { return way1_vehicles.get_count(); }
	uint32 get_way2_count() const { return way2_vehicles.get_count(); }

	void append_crossing(crossing_t *cr);
	// Takes a crossing out of the run: the run splits at it, and a run left
	// without crossings deletes itself. Called by the crossing's destructor.
	void remove(crossing_t *cr);

	void info(cbuffer_t &buf) const;

	// Attaches a crossing to the logic of its run (the neighbouring crossings
	// of the same kind and direction along the yielding way), joining the
	// logics of the runs it connects.
	static void add(crossing_t *cr, crossing_state_t state);

	static const char *const state_str[NUM_CROSSING_STATES];

	// Files a crossing kind under its name and the pair of its waytypes;
	// kinds of equal waytypes or of waytypes beyond 8 are not filed. A kind
	// of the same name filed before is replaced (in its own pair's list too)
	// and reported as overlaid. True when the kind was filed.
	static bool register_desc(crossing_desc_t *desc);

	// The crossing for ways of waytypes `wt_a` and `wt_b` that need the speed
	// limits `speed_a` and `speed_b` (km/h), available in month `date` (0:
	// any): the slowest kind fast enough for both, or else the fastest; among
	// equal speeds the last in list order. Null when the pair has none.
	static const crossing_desc_t *get_crossing(waytype_t wt_a, waytype_t wt_b, sint32 speed_a, sint32 speed_b, uint16 date);

	// The list index of the unordered pair {a, b}, or -1 when the two cannot
	// cross.
	static int get_pair_index(sint32 a, sint32 b);

	// The kinds filed for a pair, fastest first (tests and the build menus).
	static const minivec_tpl<const crossing_desc_t *> &get_list(int pair_index) { return can_cross_array[pair_index]; }

	// Empties the table and every list (another pakset, tests; at program
	// start they are empty).
	static void reset();

private:
	// Tells every crossing of the run that the state changed.
	void notify();

	const vehicle_base_t *closing_vehicle;
	crossing_state_t state;
	const crossing_desc_t *desc;
	minivec_tpl<crossing_t *> crossing_list;
	minivec_tpl<const vehicle_base_t *> way1_vehicles;
	minivec_tpl<const vehicle_base_t *> way2_vehicles;

	static desc_registry_t<const crossing_desc_t> desc_table;
	static minivec_tpl<const crossing_desc_t *> can_cross_array[PAIR_COUNT];
};

#endif

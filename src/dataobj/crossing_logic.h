#ifndef DATAOBJ_CROSSING_LOGIC_H
#define DATAOBJ_CROSSING_LOGIC_H

#include "../descriptor/desc_registry.h"
#include "../keltypes.h"
#include "../tpl/minivec_tpl.h"

class crossing_desc_t;

// The shared state of a run of level-crossing tiles, and the registry of the
// crossing kinds per pair of waytypes from which new and loaded crossings
// take their descriptor.
class crossing_logic_t
{
public:
	// Waytypes 0..8 can cross; one list per unordered pair.
	static constexpr int MAX_CROSSING_WAYTYPE = 8;
	static constexpr int PAIR_COUNT = 36;

	// Files a crossing kind under its name and the pair of its waytypes;
	// kinds of equal waytypes or of waytypes beyond 8 are not filed. A kind
	// of the same name filed before is replaced (in its own pair's list too)
	// and reported as overlaid.
	static void register_desc(const crossing_desc_t *desc);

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
	static desc_registry_t<const crossing_desc_t> by_name;
	static minivec_tpl<const crossing_desc_t *> can_cross_array[PAIR_COUNT];
};

#endif

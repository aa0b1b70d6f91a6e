#ifndef BAUER_BRUECKENBAUER_H
#define BAUER_BRUECKENBAUER_H

// The bridge builder and the registry of bridge types. A bridge exists
// only as grounds and objects on the map; null results mean success.

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/ribi.h"
#include "../tpl/vector_tpl.h"

class bridge_desc_t;
class grund_t;
class player_t;
class toolbar_window_t;
class way_desc_t;

// Builds and removes bridges, and keeps the registry of bridge types by
// name. All members are static; a bridge exists only as grounds and objects
// on the map. The registry's table is walked in its own order (bucket by
// bucket, by name within a bucket), which decides ties.
//
// Result texts: null is success, the empty text a refusal without message,
// any other text a translation key.
class bridge_builder_t
{
public:
	bridge_builder_t() = delete;

	// --- the registry ---

	// Enters a bridge type under its name and makes its build tool; one of
	// the same name registered before is replaced (reported as overlaid) and
	// its tool leaves the general tool list. Always true.
	static bool register_desc(bridge_desc_t *desc);

	// The bridge type of that name; null for an unknown or null name.
	static const bridge_desc_t *get_desc(const char *name);

	// Among the bridges of the waytype available in the month (0: any), the
	// one with the lowest maintenance that reaches the minimum speed, else
	// the fastest one; ties keep the first. Null when there is none.
	static const bridge_desc_t *find_bridge(waytype_t wtyp, sint32 min_speed, uint16 time);

	// The bridges of the waytype available now, in table order. One list,
	// refilled by every call.
	static const vector_tpl<const bridge_desc_t *> *get_available_bridges(waytype_t wtyp);

	// Adds the build tools of the bridges of the waytype available now to a
	// toolbar, slowest first (equal speeds in table order); nothing when the
	// scenario forbids the bridge tool there. The last argument is not used.
	static void fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 sound_ok);

	// Forgets every registered type and its tool: at program end, and for
	// tests.
	static void reset();

	// --- construction ---

	// Where a bridge leaving `pos` by `zv` (a unit step) can end: the end
	// ground's position, or koord3d::invalid with `error` set. `bridge_height`
	// gets the deck's height above the start (0, 1 or 2). `ai_bridge` is set
	// by builders that plan a bridge by themselves: they are held to the
	// setting "way_max_bridge_len". `min_length` (tiles) makes the search
	// look further; `high_bridge` prefers the highest deck.
	static koord3d find_end_pos(player_t *player, koord3d pos, const koord zv, const bridge_desc_t *desc,
		const char *&error, sint8 &bridge_height, bool ai_bridge = false, uint32 min_length = 0,
		bool high_bridge = false);

	// Builds a bridge from the dead end or the slope at pos, as far as
	// find_end_pos allows. Nothing changes when it refuses.
	static const char *build(player_t *player, const koord3d pos, const bridge_desc_t *desc, sint8 overtaking_mode = 1,
		uint8 street_flags = 0);

	// Builds the bridge that find_end_pos found from start to end; does not
	// check anything itself.
	static void build_bridge(player_t *player, const koord3d start, const koord3d end, koord zv, sint8 bridge_height,
		const bridge_desc_t *desc, const way_desc_t *way_desc, sint8 overtaking_mode = 1, uint8 street_flags = 0);

	// Turns the surface ground at pos into a ramp whose way leads in
	// `ribi_neu` and whose way slope is `weg_hang`; `beginning` for the start
	// head.
	static void build_ramp(player_t *player, koord3d pos, ribi_t::ribi ribi_neu, slope_t::type weg_hang,
		const bridge_desc_t *desc, sint8 overtaking_mode, uint8 street_flags, bool beginning);

	// Whether a bridge head for the waytype, with its way in direction r,
	// may lie on the ground.
	static bool can_place_ramp(player_t *player, const grund_t *gr, waytype_t wt, ribi_t::ribi r);

	// Whether the deck position pos (crossed in direction check_ribi) is
	// obstructed by a way within the height clearance or by a ground that
	// cannot take a deck; `error` names why.
	static bool is_blocked(koord3d pos, ribi_t::ribi check_ribi, const char *&error);

	// Whether pos is an elevated-way ground of the bridge's waytype that the
	// company may join; a foreign or unsuitable one sets `error`.
	static bool is_monorail_junction(koord3d pos, player_t *player, const bridge_desc_t *desc, const char *&error);

	// The directions in which a bridge of the type may leave pos, as the
	// first click of the bridge tool judges them: none when no bridge may
	// start there (`error` may then name why). The second click asks this
	// again on every instance, because the start tile may have changed since
	// the first click and the start comes with the command.
	static ribi_t::ribi get_start_dirs(player_t *player, koord3d pos, const bridge_desc_t *desc, const char *&error);

	// --- removal ---

	// Removes the whole bridge that has a head or an end deck tile at pos.
	static const char *remove(player_t *player, koord3d pos, waytype_t wegtyp);

	// Whether the ground is an end of a bridge: a head, or a deck tile next
	// to a ground that is not part of a bridge.
	static bool is_start_of_bridge(const grund_t *gr);
};

#endif

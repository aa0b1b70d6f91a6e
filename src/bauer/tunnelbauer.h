#ifndef BAUER_TUNNELBAUER_H
#define BAUER_TUNNELBAUER_H

// The tunnel builder and the registry of tunnel types. A tunnel exists
// only as tunnel grounds with portals and ways; null results mean success.

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../tpl/vector_tpl.h"

class player_t;
class toolbar_window_t;
class tunnel_desc_t;
class way_desc_t;

// Builds and removes tunnels, and keeps the registry of tunnel types by
// name. All members are static; a tunnel exists only as tunnel grounds with
// their portal objects and ways. The table is walked in its own order
// (bucket by bucket, by name within a bucket), which decides ties.
//
// Result texts: null is success, the empty text a refusal without message,
// any other text a translation key.
class tunnel_builder_t
{
public:
	tunnel_builder_t() = delete;

	// --- the registry ---

	// Enters a tunnel type under its name and makes its build tool; one of
	// the same name registered before is replaced (reported as overlaid) and
	// its tool leaves the general tool list. Always true.
	static bool register_desc(tunnel_desc_t *desc);

	// The tunnel type of that name; null for an unknown or null name.
	static const tunnel_desc_t *get_desc(const char *name);

	// Among the tunnels of the waytype available in the month (0: any), the
	// one with the lowest maintenance that reaches the minimum speed, else
	// the fastest one; ties keep the first. Null when there is none.
	static const tunnel_desc_t *get_tunnel_desc(waytype_t wtyp, sint32 min_speed, uint16 time);

	// The tunnels of the waytype available now, in table order. One list,
	// refilled by every call.
	static const vector_tpl<const tunnel_desc_t *> &get_available_tunnels(waytype_t wtyp);

	// Adds the build tools of the tunnels of the waytype available now to a
	// toolbar, by speed, then introduction, then name; nothing when the
	// scenario forbids the tunnel tool there. The last argument is not used.
	static void fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 sound_ok);

	// Forgets every registered type and its tool: at program end, and for
	// tests.
	static void reset();

	// --- construction ---

	// Where a straight tunnel from the portal at `start`, dug in the unit
	// step `zv`, ends: at a surface tile it leaves the hill on (reshaped when
	// needed), at a tunnel it joins, or (without full_tunnel) at the first
	// tile without ground; koord3d::invalid when it cannot. A scenario's
	// refusal goes to *msg when msg is given.
	static koord3d find_end_pos(player_t *player, koord3d start, koord zv, const tunnel_desc_t *desc, bool full_tunnel,
		const char **msg = nullptr);

	// Digs a tunnel from the sloped tile at pos into the hill. Without
	// full_tunnel only the portal is built, unless a tunnel lies right
	// behind it to join. Nothing changes when it refuses.
	static const char *build(player_t *player, koord pos, const tunnel_desc_t *desc, bool full_tunnel,
		sint8 overtaking_mode = 1, uint8 street_flags = 0);

	// Lays the tunnel that find_end_pos found from start to end, and books
	// its price; checks nothing itself.
	static bool build_tunnel(player_t *player, koord3d start, koord3d end, koord zv, const tunnel_desc_t *desc,
		sint8 overtaking_mode, uint8 street_flags);

	// Turns the surface ground at pos into a portal leading in zv (into the
	// tunnel), joined to the way outside; adds its price to cost.
	static void build_tunnel_portal(player_t *player, koord3d pos, koord zv, const tunnel_desc_t *desc,
		const way_desc_t *way_desc, int &cost, bool connect_inside, sint8 overtaking_mode, uint8 street_flags,
		bool beginning);

	// Removes the whole tunnel that has a tile at pos; a branching one only
	// with remove_all. Nothing changes when it refuses.
	static const char *remove(player_t *player, koord3d pos, waytype_t wegtyp, bool remove_all);
};

#endif

#ifndef BAUER_WEGBAUER_H
#define BAUER_WEGBAUER_H

// The way builder, which searches and builds routes of ways, and the
// registry of way types. Only types with a usable build icon are offered
// for building.

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../ifc/test_driver.h"
#include "../tpl/vector_tpl.h"

class bridge_desc_t;
class grund_t;
class player_t;
class strasse_t;
class tunnel_desc_t;
class toolbar_window_t;
class way_desc_t;

// Builds ways along searched routes, and keeps the registry of way types by
// name. The registry members are static; an object is one building job: the
// kind of way, its descriptors, and the step rules its route searches ask.
//
// The registry's table is walked in its own order (bucket by bucket, by name
// within a bucket); "first" below means first in that order. A way type has
// a build icon when its cursor skin holds at least two images and image 1 is
// a real image; only such types are offered for building.
class way_builder_t
{
public:
	// The build kind: the low byte is the waytype to build (or river_bautyp),
	// the bits above are flags.
	typedef uint32 bautyp_t;
	enum : bautyp_t {
		strasse = road_wt,
		schiene = track_wt,
		wasser = water_wt,
		monorail = monorail_wt,
		maglev = maglev_wt,
		schiene_tram = tram_wt,
		narrowgauge = narrowgauge_wt,
		luft = air_wt,
		river_bautyp = 127,
		leitung = powerline_wt,
		bautyp_mask = 0xFF,
		ai_flag = 0x100,
		elevated_flag = 0x200,
		terraform_flag = 0x400,
		tunnel_flag = 0x800
	};

	// Flags of a route search's candidates and nodes.
	enum : uint8 {
		step_straight = 1,
		step_terraform = 2,
		step_bridge_tunnel_end = 4,
		step_upper_layer = 8
	};

	struct next_gr_t
	{
		grund_t *gr;
		sint32 cost;
		uint8 flag;
	};

	explicit way_builder_t(player_t *player);

	// Stores the kind and the descriptors. An underground kind without a
	// tunnel type is fatal; a job without a company builds neither bridges
	// nor tunnels.
	void init_builder(bautyp_t wt, const way_desc_t *desc, const tunnel_desc_t *tunnel_desc = nullptr,
		const bridge_desc_t *bridge_desc = nullptr);

	void set_keep_existing_ways(bool b)
	{
		keep_existing_ways = b;
		keep_existing_faster_ways = false;
	}
	void set_keep_existing_faster_ways(bool b)
	{
		keep_existing_ways = false;
		keep_existing_faster_ways = b;
	}

	bautyp_t get_bautyp() const { return bautyp; }
	const way_desc_t *get_desc() const { return desc; }
	const bridge_desc_t *get_bridge_desc() const { return bridge_desc; }
	const tunnel_desc_t *get_tunnel_desc() const { return tunnel_desc; }
	player_t *get_player() const { return player; }

	// True for an ownerless thing, the job's own company, or when either is
	// the public player.
	bool check_owner(const player_t *owner, const player_t *player) const;

	// Whether the slopes allow the way between two neighbouring grounds, or
	// on one ground when from == to.
	bool check_slope(const grund_t *from, const grund_t *to) const;
	// Whether a way may enter or leave a building tile in that direction.
	bool check_building(const grund_t *gr, koord dir) const;
	// Whether a way of waytype wt may step onto the ground in direction zv
	// through its ways (crossing them at a right angle where needed).
	bool check_crossing(koord zv, const grund_t *gr, waytype_t wt, const player_t *player) const;
	// Whether a way may pass a power line or transformer on the ground.
	bool check_powerline(koord zv, const grund_t *gr) const;

	// Whether a route may step from `from` to its neighbour `to` (with
	// from == to: start or end there); on true *costs holds the step's cost.
	// on_upper_level: both grounds lie on the elevated level.
	bool is_allowed_step(const grund_t *from, const grund_t *to, sint32 *costs, bool on_upper_level = false) const;

	// Whether the two neighbouring grounds can be levelled for the way; with
	// the pointers, the slopes they get.
	bool check_terraforming(const grund_t *from, const grund_t *to, uint8 *new_from_slope = nullptr,
		uint8 *new_to_slope = nullptr) const;

	// Levels every pair of route tiles named by terraform_steps and books
	// the slope changes.
	void do_terraforming();

	// --- route search ---

	// Finds a route from one of the starts to one of the targets; the
	// result is in `route`, element 0 where the search arrived. A failed
	// search is tried once more the other way round.
	void calc_route(const koord3d &start, const koord3d &ziel);
	void calc_route(const vector_tpl<koord3d> &start, const vector_tpl<koord3d> &ziel);
	// A straight route (alternating axes on a diagonal) from start forward,
	// or a runway; empty when a tile in between refuses.
	void calc_straight_route(koord3d start, koord3d ziel);

	uint32 get_count() const { return route.get_count(); }
	const koord3d_vector_t &get_route() const { return route; }

	// The levels an elevated way runs above the ground: the world's way
	// height clearance plus extra_height, which a command may set to any
	// byte and which is therefore held to 0..max_extra_height.
	static constexpr uint8 max_extra_height = 32;
	sint32 get_elevation() const;

	// --- construction ---

	// What building the route will cost, a positive amount in 1/100 units.
	sint64 calc_costs();
	// Builds the route and books its costs on the company.
	void build();

	// Public options, set by the callers after construction.
	vector_tpl<next_gr_t> candidates;
	sint8 overtaking_mode = 1;
	uint8 street_flags = 0;
	uint8 extra_height = 0;
	bool keep_existing_ways = false;
	bool keep_existing_faster_ways = false;
	bool keep_city_roads = false;
	bool with_sidewalk = false;
	uint32 cost_limit = 2000;

	// The result of the last search, and the indexes of route tiles that are
	// levelled with the next one.
	koord3d_vector_t route;
	vector_tpl<uint32> terraform_steps;
	bool oneway_orientation = false;

private:
	// The searches; the A* ones return the route's cost or -1.
	sint32 intern_calc_route(const vector_tpl<koord3d> &start, const vector_tpl<koord3d> &ziel);
	sint32 intern_calc_route_elevated(koord3d start, koord3d ziel);
	bool intern_calc_route_runways(koord3d start, koord3d ziel);
	void intern_calc_straight_route(koord3d start, koord3d ziel);
	// The straight route of an underground job: from a tunnel ground on
	// at the height it has, through grounds to come.
	void intern_calc_straight_route_tunnel(koord3d start, koord3d ziel);

	// Whether a ground raised by the elevation stays within the world's
	// height limit.
	bool fits_elevated(sint32 z) const;

	// Offers the far ends of bridges (or of a tunnel) as candidates where
	// the step straight on from `from` (reached from parent_from) was
	// refused; no end on a target is offered.
	void check_for_bridge(const grund_t *parent_from, const grund_t *from, const vector_tpl<koord3d> &ziel);

	void build_elevated();
	// Builds the bridges and tunnels over the gaps that the route search
	// left, and across short valleys and ridges of two opposite slopes.
	void build_tunnel_and_bridges();
	// Lays an underground route: new tunnel grounds where there are none,
	// and the tunnel's way through the existing ones.
	void build_tunnel_tile();
	void build_road();
	void build_track();
	void build_powerline();
	void build_river();
	// Gives the road on route element i the job's one-way mask.
	void update_ribi_mask_oneway(strasse_t *road, uint32 i);

	player_t *player;
	bautyp_t bautyp = strasse;
	const way_desc_t *desc = nullptr;
	const bridge_desc_t *bridge_desc = nullptr;
	const tunnel_desc_t *tunnel_desc = nullptr;

	// The grounds standing in for elevated grounds not built yet; never on
	// the map.
	static grund_t *to_dummy;
	static grund_t *from_dummy;

public:
	// --- the registry ---

	// The default power line, chosen once the paks are loaded.
	static const way_desc_t *leitung_desc;

	// Enters a way type read from the paks under its name; a type of the same
	// name registered before is replaced (and reported as overlaid). Always
	// true.
	static bool register_desc(way_desc_t *desc);

	// After all paks: chooses the default way of every waytype. A pakset
	// without any road is a fatal error.
	static bool successfully_loaded();

	// The way type of that name; null when there is none, or when `time` is
	// not 0 and the type is not available in that month.
	static const way_desc_t *get_desc(const char *name, uint16 time = 0);

	// Among the types with a build icon of this waytype and system type
	// (255: any; a tram search finds the tram tracks whatever the system
	// type) that are available at `time` (0: all), the fastest one not
	// faster than the limit, else the slowest one; an unavailable type only
	// when no type is available. Ties keep the first.
	static const way_desc_t *weg_search(waytype_t wtyp, sint32 speed_limit, uint16 time, systemtype_t system_type);

	// The type of the waytype introduced first (or retired last); ties keep
	// the first. Null when the waytype has none.
	static const way_desc_t *get_earliest_way(waytype_t wtyp);
	static const way_desc_t *get_latest_way(waytype_t wtyp);

	// Whether some type of the waytype is available at `time`; always true
	// for 0.
	static bool waytype_available(waytype_t wtyp, uint16 time);

	// Whether the type has a build icon.
	static bool has_build_icon(const way_desc_t *desc);

	// The types of that waytype and system type that have a build tool and
	// are available now. One list, refilled by every call.
	static const vector_tpl<const way_desc_t *> &get_way_list(waytype_t wtyp, systemtype_t styp);

	// Adds the build tools of the types of that waytype and system type that
	// are available now to a toolbar, slowest first (then by introduction
	// and name); nothing when the scenario forbids building such ways.
	// sound_ok is not used.
	static void fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, systemtype_t styp, sint16 sound_ok);

	// News of the ways introduced and retired this month (timeline only).
	static void new_month();

	// Forgets every registered type and the defaults: at program end, and for
	// tests that need a table of their own.
	static void reset();
};


// The driver with which rivers are laid: it follows water-way directions
// and ends at the first flat water.
class fluss_fahrer_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override;
	ribi_t::ribi get_ribi(const grund_t *gr) const override;
	waytype_t get_waytype() const override { return invalid_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *gr, const grund_t *) const override;
	uint32 get_cost_upslope() const override { return 0; }
};

#endif

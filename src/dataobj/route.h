#ifndef DATAOBJ_ROUTE_H
#define DATAOBJ_ROUTE_H

// route_t, a route of tiles, and the two searches that fill it. Searches
// ask only a test driver what a ground means; they know no vehicles.

#include "../keltypes.h"
#include "koord3d.h"
#include "ribi.h"
#include "../tpl/vector_tpl.h"

class grund_t;
class karte_t;
class loadsave_t;
class test_driver_t;
template<class T> class binary_heap_tpl;

// A route over the map: the tiles from a start (index 0) to a target (the
// last index). Two searches fill it, both asking a test_driver_t what a
// ground means for the one who searches: calc_route finds the way between
// two positions (A*), find_route the nearest ground the driver accepts.
class route_t
{
public:
	enum route_result_t {
		ROUTE_NONE = 0,        // no route
		ROUTE_FOUND = 1,
		ROUTE_STOP_SHORT = 3   // found, but the target stop's platform is shorter than asked
	};

	// Vehicles walk a route by 16-bit indices, 65530 and above reserved;
	// a search never returns a longer route.
	static constexpr uint32 MAX_ROUTE_TILES = 65529;

	// A search node. All nodes of one search live in the shared pool.
	class ANode
	{
	public:
		ANode *prev;           // the node this one was reached from; null at the start
		const grund_t *ground;
		uint32 estimate;       // A*: cost so far plus the estimate of the rest
		uint32 cost;           // from the start, turn penalties included
		uint32 depth;          // steps from the start: the index in the finished route
		ribi_t::ribi course;   // the last step or'ed with prev's entry_dir
		ribi_t::ribi entry_dir;
		ribi_t::ribi open_dirs;  // where A* may expand this node
		union {
			uint8 step_flags;    // the way builder's step kinds (straight, levelled, ...)
			// The tile search's: the built directions of the ground's way,
			// as the neighbour search found them with the ground, so that
			// looking for the neighbours of this node reads no way again.
			uint8 way_dirs;
		};

		// The order of the open list: smaller estimate first, then smaller
		// cost; among equals the heap gives the newest first.
		bool operator<=(const ANode &other) const
		{
			return estimate < other.estimate || (estimate == other.estimate && cost <= other.cost);
		}
	};
	// Two nodes to a cache line: a long search writes a million of them.
	static_assert(sizeof(ANode) == 32, "a search node stays 32 bytes");

	// An entry of the route searches' open lists. It carries its node's
	// order as one number, estimate above cost, so that comparing two
	// entries is one compare of values at hand instead of two loads from
	// the pool; key <= key orders exactly as ANode's <=.
	struct open_entry_t
	{
		uint64 key;
		ANode *node;

		static open_entry_t of(ANode *n) { return of(n->estimate, n->cost, n); }
		// The same from the node's estimate and cost at hand.
		static open_entry_t of(uint32 estimate, uint32 cost, ANode *n) { return { (uint64)estimate << 32 | cost, n }; }
		uint32 estimate() const { return (uint32)(key >> 32); }
		bool operator<=(const open_entry_t &other) const { return key <= other.key; }
	};

	// The node pool, shared by these searches and the way builder's. It
	// holds MAX_STEP + 6 nodes, since an expansion adds up to four after the
	// limit was last tested. MAX_STEP is the running game's
	// "max_route_steps", so that every instance of one game searches alike.
	static ANode *nodes;
	static uint32 MAX_STEP;
	static bool node_in_use;

	// Makes the pool fit the running game's "max_route_steps" (creating it
	// on first use); not while the pool is taken.
	static void init_nodes();
	// Takes and gives back the pool; nested use is fatal.
	static void GET_NODE();
	static void RELEASE_NODE();

	// The order in which A* tries the neighbours of from on its way to to.
	static const ribi_t::ribi *get_next_dirs(const koord3d &from, const koord3d &to);

	// --- the tiles ---
	const koord3d &at(uint32 i) const { return route[i]; }
	const koord3d &operator[](uint32 i) const { return route[i]; }
	uint32 get_count() const { return route.get_count(); }
	bool empty() const { return route.empty(); }
	// Number of tiles - 1; -1 for an empty route.
	sint32 get_last_index() const { return (sint32)route.get_count() - 1; }
	const koord3d &front() const { return route[0]; }
	const koord3d &back() const { return route.back(); }
	const vector_tpl<koord3d> &get_route() const { return route; }
	void clear() { route.clear(); }

	// Appends r, first dropping every tile at the end of this route that
	// equals r's first tile. r must hold a tile.
	void append(const route_t *r);
	void append(koord3d k) { route.append(k); }
	// Puts k before the first tile.
	void insert(koord3d k) { route.insert_at(0, k); }
	// Keeps tiles 0..i.
	void remove_koord_from(uint32 i);

	// Flies straight on from the last tile to dest over the surface; false
	// when dest or a step lies off the map.
	bool append_straight_route(karte_t *welt, koord3d dest);

	// The route from start to target; with max_tiles above 1 it then runs on
	// through the target stop's platform for that many tiles.
	route_result_t calc_route(karte_t *welt, koord3d start, koord3d target, test_driver_t *tdriver,
	                          sint32 max_speed, sint32 max_tiles);

	// The A* search. Note the order: the search ends at target and begins at
	// start, which becomes index 0.
	bool intern_calc_route(karte_t *welt, koord3d target, koord3d start, test_driver_t *tdriver,
	                       sint32 max_speed, uint32 max_cost);

	// The nearest ground from start that the driver accepts as a target, by
	// cost. start_dir is all directions or the single one the first step must
	// take; max_depth limits the distance from the start and the open list.
	bool find_route(karte_t *welt, koord3d start, test_driver_t *tdriver, uint32 max_speed,
	                ribi_t::ribi start_dir, uint32 max_depth);

	// Straightens a ship route over open water.
	void postprocess_water_route(karte_t *welt);

	// The "route_t" record.
	void rdwr(loadsave_t *file);

	// What the last search did, for benchmarks and tests.
	struct search_stats_t
	{
		uint32 nodes_used = 0;      // pool nodes filled
		uint32 expanded = 0;        // nodes taken and expanded
		uint32 heap_pushes = 0;
		uint32 heap_pops = 0;
		uint32 carry_hits = 0;      // nodes expanded straight from the carry
		uint32 heuristic_warnings = 0;
		uint32 route_cost = 0;      // cost of the route found
	};
	static const search_stats_t &get_last_stats() { return last_stats; }

private:
	vector_tpl<koord3d> route;

	static search_stats_t last_stats;

	// The open lists of the two searches, made on first use.
	static binary_heap_tpl<open_entry_t> &astar_open();
	static binary_heap_tpl<open_entry_t> &dijkstra_open();

	// Writes the chain ending in target into the route (index 0 its start).
	void fill_from_chain(const ANode *target, bool check_heuristic, koord3d start, koord3d goal);
};

#endif

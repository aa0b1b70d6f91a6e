// Routes over the map and the two tile searches that fill them: A* between
// two positions and the nearest-target search, both over a shared node pool.

#include "route.h"

#include <cstdio>
#include <cstdlib>

#include "loadsave.h"
#include "marker.h"
#include "../kelhalt.h"
#include "../kelintr.h"
#include "../kelmem.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/grund_neighbour.h"
#include "../boden/wasser.h"
#include "../boden/wege/weg.h"
#include "../ifc/test_driver.h"
#include "../tpl/binary_heap_tpl.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

route_t::ANode *route_t::nodes = nullptr;
uint32 route_t::MAX_STEP = 0;
bool route_t::node_in_use = false;
route_t::search_stats_t route_t::last_stats;

namespace {

// Room the pool has beyond MAX_STEP: one expansion adds up to four nodes
// after the limit was tested.
constexpr uint32 POOL_SLACK = 6;
// Nodes the pool was made for (MAX_STEP + POOL_SLACK).
uint32 pool_size = 0;

// The ground at exactly that position, or null off the map.
inline grund_t *ground_at(const karte_t *welt, const koord3d &pos)
{
	const planquadrat_t *square = welt->access(pos.get_2d());
	return square ? square->get_boden_in_hoehe(pos.z) : nullptr;
}

// The way of the searched waytype on a ground, or null.
inline const weg_t *way_of(const grund_t *gr, waytype_t wt)
{
	return gr->get_weg(wt);
}

// The directions a one-way mask (a sign, a signal, a one-way road) closes.
inline ribi_t::ribi closed_dirs(const weg_t *w)
{
	return (ribi_t::ribi)(w->get_ribi_unmasked() & ~w->get_ribi());
}

// Whether a step in direction d onto way w drives against its one-way
// direction: the way has a one-way mask and its only open direction points
// back where the step came from.
inline bool against_one_way(const weg_t *w, ribi_t::ribi d)
{
	return closed_dirs(w) != ribi_t::none && w->get_ribi() == ribi_t::reverse_single(d);
}

// Whether a one-way mask of the way closes direction d.
inline bool one_way_closes(const weg_t *w, ribi_t::ribi d)
{
	return w && (closed_dirs(w) & d) != 0;
}

// Hints only: a load that is started early, for memory the search will read
// soon; null is fine.
inline void prefetch(const void *p)
{
	if(p) {
		__builtin_prefetch(p);
	}
}

// A ground may straddle two cache lines.
inline void prefetch_ground(const grund_t *gr)
{
	if(gr) {
		__builtin_prefetch(gr);
		__builtin_prefetch(reinterpret_cast<const char *>(gr) + sizeof(grund_t) - 1);
	}
}

inline uint32 manhattan(sint32 dx, sint32 dy)
{
	return (uint32)(std::abs(dx) + std::abs(dy));
}

inline sint16 sgn(sint32 v)
{
	return (sint16)((v > 0) - (v < 0));
}

// A 45° clockwise turn: a single direction becomes the pair of it and its
// clockwise neighbour, a pair the single direction it shares with its
// clockwise rotation.
inline ribi_t::ribi turn45(ribi_t::ribi r)
{
	const ribi_t::ribi cw = ribi_t::rotate90(r);
	return ribi_t::is_single(r) ? (ribi_t::ribi)(r | cw) : (ribi_t::ribi)(r & cw);
}

// The estimated number of 45° turns from course towards the direction R of
// the target; 0 when R is none or the course already points there.
inline uint32 turns_towards(ribi_t::ribi R, ribi_t::ribi course)
{
	if(R == ribi_t::none || R == course) {
		return 0;
	}
	uint32 t = 0;
	if(ribi_t::is_single(R) != ribi_t::is_single(course)) {
		R = turn45(R);
		t = 1;
	}
	// Both single or both bends now: at most three quarter turns apart.
	for(int i = 0; i < 4 && R != course; i++) {
		R = ribi_t::rotate90(R);
		t += 2;
	}
	return t > 4 ? 8 - t : t;
}

// turns_towards for every pair of 4-bit direction sets, made once: the
// estimate asks it for nearly every new node, and a look-up is a fraction
// of the loop's instructions.
struct turn_table_t
{
	uint8 turns[16][16];
	turn_table_t()
	{
		for(int r = 0; r < 16; r++) {
			for(int c = 0; c < 16; c++) {
				turns[r][c] = (uint8)turns_towards((ribi_t::ribi)r, (ribi_t::ribi)c);
			}
		}
	}
};
const turn_table_t turn_table;

// ribi_t::is_perpendicular for every pair of 4-bit courses, made once: the
// turn penalty asks it for every turning step.
struct perpendicular_table_t
{
	bool perpendicular[16][16];
	perpendicular_table_t()
	{
		for(int a = 0; a < 16; a++) {
			for(int b = 0; b < 16; b++) {
				perpendicular[a][b] = ribi_t::is_perpendicular((ribi_t::ribi)a, (ribi_t::ribi)b);
			}
		}
	}
};
const perpendicular_table_t perpendicular_table;

// Whether node n was reached by a turn that followed a straight step: the
// next turn then costs the bend's penalty.
inline bool is_bent(const route_t::ANode *n)
{
	return n->prev && n->course != n->prev->course && n->prev->prev;
}

// The turn penalty of a step with the new course from a node with that
// course: none from the start or straight on, 13 after a bend, else 28 for
// a right angle and 3 for a 45° turn.
inline uint32 turn_penalty_of(bool has_parent, bool bent, ribi_t::ribi course, ribi_t::ribi new_course)
{
	if(!has_parent || new_course == course) {
		return 0;
	}
	if(bent) {
		return 13;
	}
	return 3u + 25u * perpendicular_table.perpendicular[course & ribi_t::all][new_course & ribi_t::all];
}

// The turn penalty of a step from node n with the new course.
inline uint32 turn_penalty(const route_t::ANode *n, ribi_t::ribi new_course)
{
	return turn_penalty_of(n->prev != nullptr, is_bent(n), n->course, new_course);
}

// The height the way on gr reaches at its far edge in direction d: the
// ground's height, plus the way slope's corner there, plus a bridge ramp.
inline sint32 climb_height(const grund_t *gr, ribi_t::ribi d)
{
	sint32 h = gr->get_hoehe();
	const slope_t::type way_slope = gr->get_weg_hang();
	if(way_slope != slope_t::flat) {
		// Base-3 corner digits: south-west 1, north-east 9.
		h += (d == ribi_t::north || d == ribi_t::east) ? (way_slope / 9) % 3 : way_slope % 3;
	}
	const slope_t::type ground_slope = gr->get_grund_hang();
	if(way_slope != ground_slope && ground_slope != slope_t::flat && gr->get_typ() == grund_t::brueckenboden) {
		h += ground_slope % 8 == 0 ? 2 : 1;
	}
	return h;
}

} // namespace


namespace {

// A search's first node, in the pool's first place, put on the open list.
route_t::ANode *open_first_node(binary_heap_tpl<route_t::open_entry_t> &open, route_t::ANode *pool, const grund_t *ground,
                                uint32 estimate, ribi_t::ribi entry_dir, ribi_t::ribi way_dirs)
{
	route_t::ANode *n = &pool[0];
	n->prev = nullptr;
	n->ground = ground;
	n->cost = 0;
	n->course = ribi_t::none;
	n->entry_dir = entry_dir;
	n->depth = 0;
	n->open_dirs = ribi_t::all;
	n->estimate = estimate;
	n->way_dirs = way_dirs;
	open.insert(route_t::open_entry_t::of(n));
	return n;
}

} // namespace


binary_heap_tpl<route_t::open_entry_t> &route_t::astar_open()
{
	static binary_heap_tpl<open_entry_t> heap;
	return heap;
}


binary_heap_tpl<route_t::open_entry_t> &route_t::dijkstra_open()
{
	static binary_heap_tpl<open_entry_t> heap;
	return heap;
}


void route_t::init_nodes()
{
	if(node_in_use) {
		// Left for GET_NODE to refuse.
		return;
	}
	sint32 steps = karte_t::world ? karte_t::world->get_settings().get_max_route_steps() : (sint32)MAX_STEP;
	if(steps < 0) {
		steps = 0;
	}
	if(nodes && (uint32)steps == MAX_STEP) {
		return;
	}
	guarded_free(nodes);
	MAX_STEP = (uint32)steps;
	pool_size = MAX_STEP + POOL_SLACK;
	// Many nodes of a long search are read again long after they were
	// written: huge pages keep the address translation of the pool at hand.
	nodes = static_cast<ANode *>(xmalloc_huge((size_t)pool_size * sizeof(ANode)));
}


void route_t::GET_NODE()
{
	if(node_in_use) {
		dbg->fatal("GET_NODE", "called while list in use");
	}
	node_in_use = true;
}


void route_t::RELEASE_NODE()
{
	if(!node_in_use) {
		dbg->fatal("RELEASE_NODE", "called while list free");
	}
	node_in_use = false;
}


namespace {

// The order of get_next_dirs into the caller's array: the search keeps it
// in registers instead of storing it to a static array and reading it back
// on every expansion.
inline void next_dirs_into(ribi_t::ribi dirs[4], const koord3d &from, const koord3d &to)
{
	const sint32 dx = (sint32)to.x - from.x;
	const sint32 dy = (sint32)to.y - from.y;
	const ribi_t::ribi ew = from.x < to.x ? ribi_t::east : ribi_t::west;
	const ribi_t::ribi ns = from.y < to.y ? ribi_t::south : ribi_t::north;
	if(std::abs(dy) < std::abs(dx)) {
		dirs[0] = ew;
		dirs[1] = ns;
	}
	else {
		dirs[0] = ns;
		dirs[1] = ew;
	}
	dirs[2] = ribi_t::reverse_single(dirs[1]);
	dirs[3] = ribi_t::reverse_single(dirs[0]);
}

} // namespace


const ribi_t::ribi *route_t::get_next_dirs(const koord3d &from, const koord3d &to)
{
	static ribi_t::ribi dirs[4];
	next_dirs_into(dirs, from, to);
	return dirs;
}


void route_t::append(const route_t *r)
{
	KEL_ASSERT(r != nullptr, "r != NULL");
	KEL_ASSERT(!r->empty(), "an appended route holds a tile");
	const koord3d &first = r->route[0];
	while(!route.empty() && route.back() == first) {
		route.remove_at(route.get_count() - 1);
	}
	for(const koord3d &k : r->route) {
		route.append(k);
	}
}


void route_t::remove_koord_from(uint32 i)
{
	while(route.get_count() > i + 1 && i + 1 != 0) {
		route.remove_at(route.get_count() - 1);
	}
}


bool route_t::append_straight_route(karte_t *welt, koord3d dest)
{
	const koord target = dest.get_2d();
	if(!welt->is_within_limits(target) || route.empty()) {
		return false;
	}
	koord pos = route.back().get_2d();
	dbg->message("route_t::append_straight_route()", "start from (%i,%i) to (%i,%i)", pos.x, pos.y, target.x, target.y);
	while(pos != target) {
		const sint32 dx = (sint32)target.x - pos.x;
		const sint32 dy = (sint32)target.y - pos.y;
		if(std::abs(dx) < std::abs(dy)) {
			pos.y = (sint16)(pos.y + sgn(dy));
		}
		else {
			pos.x = (sint16)(pos.x + sgn(dx));
		}
		const planquadrat_t *square = welt->access(pos);
		const grund_t *gr = square ? square->get_kartenboden() : nullptr;
		if(!gr) {
			return false;
		}
		route.append(gr->get_pos());
	}
	dbg->message("route_t::append_straight_route()", "to (%i,%i) found.", target.x, target.y);
	return true;
}


void route_t::fill_from_chain(const ANode *target, bool check_heuristic, koord3d start, koord3d goal)
{
	route.clear();
	const uint32 count = target->depth + 1;
	route.resize(count);
	for(uint32 i = 0; i < count; i++) {
		route.append(koord3d::invalid);
	}
	const uint32 final_cost = target->cost;
	last_stats.route_cost = final_cost;
	for(const ANode *n = target; n; n = n->prev) {
		const koord3d &p = n->ground->get_pos();
		route[n->depth] = p;
		if(check_heuristic && n->estimate > final_cost) {
			const uint32 dist = manhattan((sint32)p.x - goal.x, (sint32)p.y - goal.y);
			char from_text[32], to_text[32], at_text[32];
			snprintf(from_text, sizeof(from_text), "%s", start.get_str());
			snprintf(to_text, sizeof(to_text), "%s", goal.get_str());
			snprintf(at_text, sizeof(at_text), "%s", p.get_str());
			dbg->warning("route_t::intern_calc_route()",
				"Problem with heuristic:  from %s to %s at %s, best = %d, cost = %d, heur = %d, dist = %d, turns = %d",
				from_text, to_text, at_text, (int)final_cost, (int)n->cost, (int)n->estimate, (int)dist,
				(int)(n->estimate - n->cost - dist));
			last_stats.heuristic_warnings++;
		}
	}
}


namespace {

// The directions to try from a node, in get_next_dirs' order, packed four
// bits each (the first in the lowest), for each of the eight orders and
// each set of directions: an expansion walks only the directions it may
// take instead of testing all four in each of its passes.
struct dir_order_table_t
{
	uint16 packed[8][16];

	// The order towards the target: the major axis first, then the minor,
	// then both reversed.
	static unsigned order_of(const koord3d &from, const koord3d &to)
	{
		const sint32 dx = (sint32)to.x - from.x;
		const sint32 dy = (sint32)to.y - from.y;
		// |dy| < |dx| as squares: two multiplies instead of two absolute values.
		return (unsigned)((sint64)dy * dy < (sint64)dx * dx) << 2 | (unsigned)(dx > 0) << 1 | (unsigned)(dy > 0);
	}

	dir_order_table_t()
	{
		for(unsigned o = 0; o < 8; o++) {
			// A target in the order's quarter, farther along the major axis.
			const sint16 major = (o & 4) ? 2 : 1;
			const sint16 minor = (o & 4) ? 1 : 2;
			const koord3d from(10, 10, 0);
			const koord3d to((sint16)(10 + ((o & 2) ? major : -major)), (sint16)(10 + ((o & 1) ? minor : -minor)), 0);
			KEL_ASSERT(order_of(from, to) == o, "order_of(from, to) == o");
			ribi_t::ribi dirs[4];
			next_dirs_into(dirs, from, to);
			for(unsigned mask = 0; mask < 16; mask++) {
				uint16 p = 0;
				unsigned shift = 0;
				for(int r = 0; r < 4; r++) {
					if(mask & dirs[r]) {
						p = (uint16)(p | dirs[r] << shift);
						shift += 4;
					}
				}
				packed[o][mask] = p;
			}
		}
	}
};
const dir_order_table_t dir_order;

// What the search loop hands back.
struct astar_end_t
{
	route_t::ANode *last;   // the node expanded last
	uint32 step;            // pool nodes used
	bool found;
};

// The A* loop of intern_calc_route, one instance per kind of search: the
// air, water and upslope rules and the marked-square shortcut are template
// switches, so that the common road and rail loop carries none of their
// tests. Every instance takes the same steps as the one general loop would.
template<bool AIR, bool WATER, bool UPSLOPE, bool SAME_WORLD>
[[gnu::flatten]] astar_end_t astar_loop(const karte_t *welt, const koord3d target, test_driver_t *tdriver, const waytype_t wt,
                       const sint32 max_speed, const uint32 max_cost, const uint32 cost_upslope,
                       binary_heap_tpl<route_t::open_entry_t> &open, marker_t &marker,
                       route_t::ANode *const pool, uint32 step, route_t::search_stats_t &stats)
{
	using ANode = route_t::ANode;
	using open_entry_t = route_t::open_entry_t;
	// Off the map for welt is off the map for the neighbour search only when
	// that searches the same world; only there does a marked single-ground
	// square say it is taken.
	constexpr bool SKIP_MARKED = SAME_WORLD && !AIR;
	// Every way-following search tests the way's built directions, except
	// the one that follows no way.
	const ribi_t::ribi no_way_test = AIR || wt == invalid_wt ? (ribi_t::ribi)ribi_t::all : (ribi_t::ribi)ribi_t::none;
	const uint32 max_step = route_t::MAX_STEP;
	ANode *tmp = nullptr;
	ANode *carry = nullptr;
	bool found = false;
	uint32 beat = 1;
	uint32 carry_hits = 0;
	uint32 skipped = 0;
	uint32 tmp_cost = 0;
	do {
		if((beat++ & 4095) == 0) {
			interrupt_check("route_t::intern_calc_route()");
		}
		if(carry) {
			tmp = carry;
			carry = nullptr;
			marker.mark(tmp->ground);
			carry_hits++;
		}
		else {
			tmp = open.pop().node;
			if(marker.test_and_mark(tmp->ground)) {
				skipped++;
				tmp_cost = tmp->cost;
				continue;
			}
		}

		// The fields of the expanded node the loop needs, read once.
		const grund_t *const gr = tmp->ground;
		tmp_cost = tmp->cost;
		const ribi_t::ribi entry_dir = tmp->entry_dir;
		const ribi_t::ribi tmp_course = tmp->course;
		const ribi_t::ribi way_dirs = tmp->way_dirs;
		const ribi_t::ribi tmp_open = tmp->open_dirs;
		const ANode *const parent = tmp->prev;
		const uint32 child_depth = tmp->depth + 1;

		const koord3d here = gr->get_pos();
		if(here == target) {
			found = true;
			break;
		}

		const bool open_empty = open.empty();
		uint32 best = open_empty ? max_cost : open.front().estimate();
		// Unless this expansion carries a node on, the open list's front is
		// expanded next; its node and ground have long left the cache.
		const ANode *next_front = open_empty ? nullptr : open.front().node;
		prefetch(next_front);
		const ribi_t::ribi driver_ribi = tdriver->get_ribi(gr);
		const ribi_t::ribi ribi = driver_ribi & tmp_open & (ribi_t::ribi)~ribi_t::reverse_single(entry_dir) &
			(way_dirs | no_way_test);
		if(ribi == ribi_t::none) {
			continue;
		}
		// The neighbours' squares, grounds and ways lie scattered over the
		// map's memory, and each is reached only through the one before.
		// Start the loads of all neighbours at once, one level after the
		// other, so that their misses overlap instead of queueing up.
		const koord here_2d = here.get_2d();
		ribi_t::ribi dirs[4];
		const planquadrat_t *squares[4];
		unsigned n = 0;
		for(uint32 packed = dir_order.packed[dir_order_table_t::order_of(here, target)][ribi & ribi_t::all]; packed; packed >>= 4) {
			const ribi_t::ribi d = (ribi_t::ribi)(packed & 15);
			const planquadrat_t *square = welt->access(here_2d + koord::from_ribi[d]);
			if(!square && (AIR || SAME_WORLD)) {
				// Nothing there: neither search would find a neighbour.
				continue;
			}
			prefetch(square);
			dirs[n] = d;
			squares[n] = square;
			n++;
		}
		unsigned m = 0;
		// Bit i: neighbour i is known to be unmarked.
		unsigned unmarked = 0;
		for(unsigned i = 0; i < n; i++) {
			const planquadrat_t *square = squares[i];
			if(square) {
				// A square with one ground: the neighbour can only be that
				// ground, the square's surface, whose bit answers whether it
				// was expanded (marks come only when a node is taken, not
				// while its neighbours are made).
				if(SKIP_MARKED && square->get_boden_count() <= 1) {
					if(marker.is_surface_marked(here_2d + koord::from_ribi[dirs[i]])) {
						continue;
					}
					unmarked |= 1u << m;
				}
				prefetch_ground(square->get_kartenboden());
			}
			dirs[m] = dirs[i];
			squares[m] = square;
			m++;
		}
		if(next_front) {
			prefetch_ground(next_front->ground);
		}
		for(unsigned i = 0; i < m; i++) {
			if(squares[i]) {
				if(const grund_t *g = squares[i]->get_kartenboden()) {
					prefetch(g->obj_bei(0));
				}
			}
		}

		// The turn penalty's test of the parent's course, once per node.
		const bool bent = is_bent(tmp);
		const sint32 to_target_x = (sint32)target.x;
		const sint32 to_target_y = (sint32)target.y;
		for(unsigned i = 0; i < m; i++) {
			const ribi_t::ribi d = dirs[i];
			grund_t *to = nullptr;
			ribi_t::ribi to_dirs = ribi_t::none;
			if(AIR) {
				to = squares[i]->get_kartenboden();
				if(!to) {
					continue;
				}
			}
			else if(SAME_WORLD ? !gr->find_neighbour_on(squares[i], to, wt, d, to_dirs) :
				!gr->find_neighbour(to, wt, d, to_dirs)) {
				continue;
			}
			if((!(unmarked & 1u << i) && marker.is_marked(to)) || !tdriver->check_next_tile(to)) {
				continue;
			}

			uint32 step_cost = 1;
			if(const weg_t *w = way_of(to, wt)) {
				if(against_one_way(w, d)) {
					continue;
				}
				step_cost = tdriver->get_cost(to, w, max_speed, d);
			}

			const ribi_t::ribi course = (ribi_t::ribi)(d | entry_dir);
			const uint32 new_cost = tmp_cost + step_cost + turn_penalty_of(parent != nullptr, bent, tmp_course, course);

			const koord3d &np = to->get_pos();
			const sint32 ddx = to_target_x - np.x;
			const sint32 ddy = to_target_y - np.y;
			const uint32 dist = manhattan(ddx, ddy);
			uint32 turns = 0;
			if(dist >= 2) {
				turns = turn_table.turns[ribi_typ_intern((sint16)ddx, (sint16)ddy)][course & ribi_t::all];
			}
			uint32 upslope = 0;
			if(UPSLOPE) {
				const sint32 climb = (sint32)target.z - climb_height(to, d);
				upslope = climb > 0 ? (uint32)climb * cost_upslope : 0;
			}
			const uint32 estimate = new_cost + dist + 3 * turns + upslope;

			ribi_t::ribi open_dirs = ribi_t::all;
			if(WATER && to->is_water() && parent) {
				// Open water: go on along the course, and turn only where an
				// obstacle or a canal mouth is near.
				open_dirs = (ribi_t::ribi)(course | (~driver_ribi & ribi_t::all) |
					static_cast<const wasser_t *>(to)->get_canal_ribi());
				if(gr->is_water()) {
					open_dirs |= static_cast<const wasser_t *>(gr)->get_canal_ribi();
				}
			}

			ANode *k = &pool[step++];
			k->prev = tmp;
			k->ground = to;
			k->cost = new_cost;
			k->estimate = estimate;
			k->depth = child_depth;
			k->course = course;
			k->entry_dir = d;
			k->open_dirs = open_dirs;
			k->way_dirs = to_dirs;

			if(estimate > best) {
				open.insert(open_entry_t::of(estimate, new_cost, k));
			}
			else {
				if(carry) {
					open.insert(open_entry_t::of(carry));
				}
				carry = k;
				best = estimate;
			}
		}
		if(SAME_WORLD && !carry && next_front) {
			// Nothing was carried on, so the open list's front (unchanged:
			// every node pushed since lies behind it) is expanded next. Its
			// ground was asked for above; ask now for its way, which the
			// driver reads first, and for the squares its way leads to, so
			// that the expansion need not wait for them before it can ask
			// for their grounds. Rail and sea searches carry nearly every
			// node on; street searches pop about every second one.
			const grund_t *front_ground = next_front->ground;
			prefetch(front_ground->obj_bei(0));
			const planquadrat_t *front_square = welt->access_nocheck(front_ground->get_pos().get_2d());
			const sint32 row = welt->get_size().x;
			for(uint32 rest = next_front->way_dirs & ribi_t::all; rest; rest &= rest - 1) {
				const koord d = koord::from_ribi[rest & -rest];
				__builtin_prefetch(grund_neighbour_detail::square_address(front_square, d.x + d.y * row));
			}
		}
	} while((!open.empty() || carry) && step < max_step && tmp_cost < max_cost);

	// The counts follow from the loop's few: every iteration took a carried
	// node or popped one, and every node made was pushed unless it was
	// carried (expanded from the carry, or left in it at the end).
	const uint32 iterations = beat - 1;
	stats.carry_hits = carry_hits;
	stats.heap_pops = iterations - carry_hits;
	stats.expanded = iterations - skipped;
	stats.heap_pushes = step - carry_hits - (carry ? 1 : 0);
	return { tmp, step, found };
}

} // namespace


bool route_t::intern_calc_route(karte_t *welt, const koord3d target, const koord3d start, test_driver_t *tdriver,
                                const sint32 max_speed, const uint32 max_cost)
{
	last_stats = search_stats_t();
	const grund_t *gr_start = ground_at(welt, start);
	const grund_t *gr_target = ground_at(welt, target);
	if(!gr_start || !gr_target) {
		return false;
	}
	route.clear();
	if(!tdriver->check_next_tile(gr_start)) {
		return false;
	}

	const waytype_t wt = tdriver->get_waytype();
	const uint32 cost_upslope = tdriver->get_cost_upslope();

	init_nodes();
	interrupt_check("route_t::intern_calc_route()");
	GET_NODE();
	binary_heap_tpl<open_entry_t> &open = astar_open();
	open.clear();
	const koord size = welt->get_size();
	marker_t &marker = marker_t::instance(size.x, size.y);

	ANode *const pool = nodes;
	uint32 step = 1;
	ANode *tmp = open_first_node(open, pool, gr_start, manhattan((sint32)start.x - target.x, (sint32)start.y - target.y),
		ribi_t::none, gr_start->get_weg_ribi_unmasked(wt));

	const bool is_air = wt == air_wt;
	const bool is_water = wt == water_wt;
	const bool same_world = welt == karte_t::world;
	const bool upslope = cost_upslope != 0;
	search_stats_t stats;
	astar_end_t end;
#define KEL_ASTAR(A, W, U, S) astar_loop<A, W, U, S>(welt, target, tdriver, wt, max_speed, max_cost, cost_upslope, open, marker, pool, step, stats)
	if(is_air) {
		end = upslope ? KEL_ASTAR(true, false, true, false) : KEL_ASTAR(true, false, false, false);
	}
	else if(is_water) {
		end = same_world ? (upslope ? KEL_ASTAR(false, true, true, true) : KEL_ASTAR(false, true, false, true))
		                 : (upslope ? KEL_ASTAR(false, true, true, false) : KEL_ASTAR(false, true, false, false));
	}
	else {
		end = same_world ? (upslope ? KEL_ASTAR(false, false, true, true) : KEL_ASTAR(false, false, false, true))
		                 : (upslope ? KEL_ASTAR(false, false, true, false) : KEL_ASTAR(false, false, false, false));
	}
#undef KEL_ASTAR
	tmp = end.last;
	step = end.step;
	const bool found = end.found;

	interrupt_check("route_t::intern_calc_route()");
	stats.nodes_used = step;
	last_stats = stats;

	bool ok = found && step < MAX_STEP && tmp->cost < max_cost && tmp->prev != nullptr;
	if(ok && tmp->depth >= MAX_ROUTE_TILES) {
		dbg->warning("route_t::intern_calc_route()", "Route of %u tiles too long for vehicles (max %u)",
			tmp->depth + 1, MAX_ROUTE_TILES);
		ok = false;
	}
	if(ok) {
		fill_from_chain(tmp, true, start, target);
		if(is_water) {
			postprocess_water_route(welt);
		}
	}
	else if(step >= MAX_STEP) {
		dbg->warning("route_t::intern_calc_route()", "Too many steps (%i>=max %i) in route (too long/complex)",
			(int)step, (int)MAX_STEP);
	}
	RELEASE_NODE();
	return ok;
}


bool route_t::find_route(karte_t *welt, const koord3d start, test_driver_t *tdriver, const uint32 max_speed,
                         ribi_t::ribi start_dir, const uint32 max_depth)
{
	KEL_ASSERT(start_dir == ribi_t::all || ribi_t::is_single(start_dir),
		"start_dir == ribi_t::all || ribi_t::is_single(start_dir)");
	last_stats = search_stats_t();
	const grund_t *g = ground_at(welt, start);
	if(!g) {
		return false;
	}
	const waytype_t wt = tdriver->get_waytype();
	init_nodes();
	interrupt_check("route_t::find_route()");
	route.clear();
	if(!tdriver->check_next_tile(g)) {
		return false;
	}

	GET_NODE();
	binary_heap_tpl<open_entry_t> &open = dijkstra_open();
	open.clear();
	const koord size = welt->get_size();
	marker_t &marker = marker_t::instance(size.x, size.y);

	ANode *const pool = nodes;
	uint32 step = 1;
	// Only start_dir is open to the first expansion.
	ANode *tmp = open_first_node(open, pool, g, 0,
		start_dir == ribi_t::all ? (ribi_t::ribi)ribi_t::none
		                         : (ribi_t::ribi)(ribi_t::all & ~ribi_t::reverse_single(start_dir)),
		ribi_t::none);
	last_stats.heap_pushes++;

	const koord start_2d = start.get_2d();
	bool found = false;
	do {
		if(step % 4096 == 0) {
			interrupt_check("route_t::find_route()");
		}
		tmp = open.pop().node;
		last_stats.heap_pops++;
		if(marker.test_and_mark(tmp->ground)) {
			continue;
		}
		last_stats.expanded++;
		const grund_t *gr = tmp->ground;
		if(tdriver->is_target(gr, tmp->prev ? tmp->prev->ground : nullptr)) {
			found = true;
			break;
		}
		const ribi_t::ribi ribi = tdriver->get_ribi(gr) & (ribi_t::ribi)~ribi_t::reverse_single(tmp->entry_dir);
		const koord here = gr->get_pos().get_2d();
		for(int r = 0; r < 4; r++) {
			const ribi_t::ribi d = ribi_t::nsew[r];
			if(!(ribi & d)) {
				continue;
			}
			const koord next = here + koord::from_ribi[d];
			if(manhattan((sint32)next.x - start_2d.x, (sint32)next.y - start_2d.y) >= max_depth) {
				continue;
			}
			grund_t *to = nullptr;
			if(!gr->get_neighbour(to, wt, d) || marker.is_marked(to) || !tdriver->check_next_tile(to)) {
				continue;
			}
			const ribi_t::ribi course = (ribi_t::ribi)(d | tmp->entry_dir);
			ANode *k = &pool[step++];
			k->prev = tmp;
			k->ground = to;
			k->estimate = 0;
			k->cost = tmp->cost + tdriver->get_cost(to, way_of(to, wt), (sint32)max_speed, d) + turn_penalty(tmp, course);
			k->course = course;
			k->entry_dir = d;
			k->depth = tmp->depth + 1;
			k->open_dirs = ribi_t::all;
			open.insert(open_entry_t::of(k));
			last_stats.heap_pushes++;
		}
	} while(open.get_count() < max_depth && !open.empty() && step < MAX_STEP);

	interrupt_check("route_t::find_route()");
	last_stats.nodes_used = step;

	bool ok = false;
	if(found && step < MAX_STEP) {
		if(tmp->depth >= MAX_ROUTE_TILES) {
			dbg->warning("route_t::find_route()", "Route of %u tiles too long for vehicles (max %u)",
				tmp->depth + 1, MAX_ROUTE_TILES);
		}
		else {
			fill_from_chain(tmp, false, start, start);
			ok = !route.empty();
		}
	}
	else if(step >= MAX_STEP) {
		dbg->warning("route_t::find_route()", "Too many steps (%i>=max %i) in route (too long/complex)",
			(int)step, (int)MAX_STEP);
	}
	RELEASE_NODE();
	return ok;
}


route_t::route_result_t route_t::calc_route(karte_t *welt, const koord3d start, const koord3d target,
                                            test_driver_t *tdriver, const sint32 max_speed, sint32 max_tiles)
{
	route.clear();
	interrupt_check("route_t::calc_route()");
	const bool ok = intern_calc_route(welt, target, start, tdriver, max_speed, 0xFFFFFFFFu);
	interrupt_check("route_t::calc_route()");
	if(!ok) {
		dbg->message("route_t::calc_route()", "No route from %d,%d to %d,%d found", target.x, target.y, start.x, start.y);
		route.clear();
		route.append(target);
		return ROUTE_NONE;
	}
	if(max_tiles < 2) {
		return ROUTE_FOUND;
	}
	const grund_t *gr = ground_at(welt, target);
	const halthandle_t halt = gr ? gr->get_halt() : halthandle_t();
	if(!halt.is_bound()) {
		return ROUTE_FOUND;
	}

	// The tiles of the target stop already on the route.
	for(uint32 i = route.get_count(); i-- > 0 && max_tiles > 0 && haltestelle_t::get_halt(route[i], nullptr) == halt;) {
		max_tiles--;
	}
	if(max_tiles < 1) {
		return ROUTE_FOUND;
	}

	// Run on through the platform in the direction of the last step.
	const uint32 last = route.get_count() - 1;
	const ribi_t::ribi d = ribi_type(route[last] - route[last - 1]);
	const waytype_t wt = tdriver->get_waytype();
	grund_t *next = nullptr;
	if((tdriver->get_ribi(gr) & d) && ribi_t::is_single(d) && gr->get_neighbour(next, wt, d)) {
		for(;;) {
			if(next->get_halt() != halt || !tdriver->check_next_tile(next)) {
				break;
			}
			if(one_way_closes(way_of(next, wt), d)) {
				// A one-way platform end: the platform counts as too short.
				break;
			}
			route.append(next->get_pos());
			const bool more = max_tiles > 1;
			max_tiles--;
			grund_t *after = nullptr;
			if(!more || !(tdriver->get_ribi(next) & d) || !next->get_neighbour(after, wt, d)) {
				break;
			}
			next = after;
		}
	}
	return max_tiles > 0 ? ROUTE_STOP_SHORT : ROUTE_FOUND;
}


void route_t::postprocess_water_route(karte_t *welt)
{
	if(route.get_count() <= 4) {
		return;
	}
	ribi_t::ribi straight = ribi_type(route[1] - route[0]);
	int state = 0;
	uint32 from = 0;
	vector_tpl<koord3d> line;
	// Each replacement rescans its stretch; their number is bounded so that
	// two stretches can never take turns undoing each other.
	uint32 replacements = 0;
	for(uint32 i = 1; i + 1 < route.get_count(); i++) {
		const ribi_t::ribi r = ribi_type(route[i + 1] - route[i - 1]);
		if(ribi_t::is_single(r) || r == ribi_t::none) {
			if(r == straight) {
				if(state == 1) {
					state = 2;
				}
				else if(state == 0) {
					from = i;
				}
			}
			else {
				state = 0;
				from = i;
				straight = r;
			}
			continue;
		}
		// Two directions: a step of a diagonal staircase.
		if(state == 0) {
			state = 1;
			continue;
		}
		if(state == 1) {
			continue;
		}
		if(ribi_type(route[i + 1] - route[from]) != r) {
			from = i - 1;
			state = 0;
			continue;
		}
		if(from >= i) {
			state = 0;
			i = from;
			continue;
		}
		// Try the straight line from tile `from` towards tile i+1.
		const koord3d goal = route[i + 1];
		koord3d p = route[from];
		line.clear();
		line.append(p);
		bool fits = true;
		for(uint32 n = 0; n < i - from; n++) {
			const sint32 dx = (sint32)goal.x - p.x;
			const sint32 dy = (sint32)goal.y - p.y;
			koord step_dir;
			if(std::abs(dx) < std::abs(dy)) {
				step_dir = koord(0, sgn(dy));
			}
			else {
				step_dir = koord(sgn(dx), 0);
				if(std::abs(dx) == std::abs(dy) && ribi_type(step_dir) == straight) {
					step_dir = koord(0, sgn(dy));
				}
			}
			p = p + step_dir;
			const grund_t *gr = ground_at(welt, p);
			if(!gr || !gr->is_water()) {
				fits = false;
				break;
			}
			line.append(p);
		}
		// The kept tiles must join the new ones.
		if(fits) {
			const koord3d &last_new = line[i - from - 1];
			fits = manhattan((sint32)last_new.x - route[i].x, (sint32)last_new.y - route[i].y) == 1;
		}
		// A line that is the stretch as it stands changes nothing: taking it
		// as a success would scan the same stretch again for ever.
		bool changes = false;
		for(uint32 n = 0; fits && n < i - from; n++) {
			changes |= route[from + n] != line[n];
		}
		if(!fits || !changes || replacements >= route.get_count()) {
			from = i - 1;
			state = 0;
			continue;
		}
		for(uint32 n = 0; n < i - from; n++) {
			route[from + n] = line[n];
		}
		replacements++;
		state = 0;
		i = from;
	}
}


void route_t::rdwr(loadsave_t *file)
{
	file->start_tag("route_t");
	sint32 last = (sint32)route.get_count() - 1;
	file->rdwr_long(last);
	if(file->is_loading()) {
		if(last < -1 || last >= (sint32)MAX_ROUTE_TILES) {
			dbg->fatal("route_t::rdwr()", "savegame corrupt: route last index %d", (int)last);
		}
		route.clear();
		route.resize((uint32)(last + 2));
		bool off_map = false;
		for(sint32 i = 0; i <= last; i++) {
			koord3d k;
			k.rdwr(file);
			off_map |= karte_t::world && !karte_t::world->is_within_limits(k.get_2d());
			route.append(k);
		}
		if(off_map) {
			// Vehicles are moved along the route after loading; one that left
			// the map could never be saved again. The convoy plans anew.
			dbg->error("route_t::rdwr()", "route of %d tiles leaves the map: dropped", (int)(last + 1));
			route.clear();
		}
	}
	else {
		for(sint32 i = 0; i <= last; i++) {
			route[(uint32)i].rdwr(file);
		}
	}
	file->end_tag("route_t");
}

// The way builder's route searches: the A* over the step rules (rivers and
// power lines included), the two-level A* of elevated ways, the straight
// route of the straight building mode, and runways.

#include "wegbauer.h"

#include "brueckenbauer.h"
#include "tunnelbauer.h"

#include "../boden/grund.h"
#include "../boden/tunnelboden.h"
#include "../boden/wege/weg.h"
#include "../dataobj/marker.h"
#include "../dataobj/route.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../ifc/window_services.h"
#include "../kelintr.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../tpl/binary_heap_tpl.h"
#include "../utils/log.h"

namespace {

karte_t *welt() { return karte_t::world; }

grund_t *ground_at(const koord3d &pos) { return welt()->lookup(pos); }

grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = welt()->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// The step of a straight route from pos towards ziel: along the axis with
// the longer way to go, along x when both are alike.
koord straight_step(const koord3d &pos, const koord3d &ziel)
{
	// From (2,2) to (5,4) the steps run x, x, y, x, y. On the target square itself the result
	// would be (1, 0), so callers stop before asking.
	const sint32 dx = ziel.x - pos.x, dy = ziel.y - pos.y;
	const bool along_x = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
	return along_x ? koord(dx < 0 ? -1 : 1, 0) : koord(0, dy < 0 ? -1 : 1);
}

// The directions a way on this slope may leave the tile in.
ribi_t::ribi slope_dirs(slope_t::type s)
{
	ribi_t::ribi r = ribi_t::none;
	if(slope_t::flags[s] & slope_t::way_ns) {
		r |= ribi_t::north | ribi_t::south;
	}
	if(slope_t::flags[s] & slope_t::way_ew) {
		r |= ribi_t::east | ribi_t::west;
	}
	return r;
}

const koord dir_step[4] = { koord(0, -1), koord(1, 0), koord(0, 1), koord(-1, 0) };
const ribi_t::ribi dir_ribi[4] = { ribi_t::north, ribi_t::east, ribi_t::south, ribi_t::west };

// With lo 3 and hi 7, a v of 1 and a v of 9 both give 2, and 5 gives 0.
sint32 distance_1d(sint32 v, sint32 lo, sint32 hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0); }

// The estimate of the rest of the way: the distance to the box of the
// targets, 0 inside it.
uint32 calc_distance(const koord3d &p, const koord3d &mini, const koord3d &maxi)
{
	const settings_t &s = welt()->get_settings();
	const sint32 dx = distance_1d(p.x, mini.x, maxi.x);
	const sint32 dy = distance_1d(p.y, mini.y, maxi.y);
	const sint32 dz = distance_1d(p.z, mini.z, maxi.z);
	return (uint32)((dx + dy) * s.get_way_straight() + dz * s.get_way_slope());
}

void get_mini_maxi(const vector_tpl<koord3d> &list, koord3d &mini, koord3d &maxi)
{
	mini = maxi = list[0];
	for(const koord3d &k : list) {
		mini.x = k.x < mini.x ? k.x : mini.x;
		mini.y = k.y < mini.y ? k.y : mini.y;
		mini.z = k.z < mini.z ? k.z : mini.z;
		maxi.x = k.x > maxi.x ? k.x : maxi.x;
		maxi.y = k.y > maxi.y ? k.y : maxi.y;
		maxi.z = k.z > maxi.z ? k.z : maxi.z;
	}
}

// The height of a ground's edge towards a direction: where a neighbouring
// way has to meet it.
sint32 edge_height(const grund_t *gr, ribi_t::ribi dir)
{
	// The slope number carries corner heights as base-3 digits; one digit serves the north and
	// east edges, another the south and west. A slope of 36 gives (36 / 9) % 3 = 1 for the north
	// edge and 36 % 3 = 0 for the south edge.
	const uint8 s = gr->get_weg_hang();
	sint32 h = gr->get_hoehe();
	if(dir == ribi_t::north || dir == ribi_t::east) {
		h += (s / 9) % 3;
	}
	else {
		h += s % 3;
	}
	const slope_t::type ground = gr->get_grund_hang();
	// On a bridge ramp whose way slope differs from that of the ground, the way lies above the
	// slope: one level up, two on a double slope.
	if(gr->ist_bruecke() && ground != slope_t::flat && s != ground) {
		h += (slope_t::flags[ground] & slope_t::doubles) ? 2 : 1;
	}
	return h;
}

// The open lists, one per search kind, kept for the program's life.
binary_heap_tpl<route_t::ANode *> &astar_queue()
{
	static binary_heap_tpl<route_t::ANode *> heap;
	return heap;
}

binary_heap_tpl<route_t::ANode *> &elevated_queue()
{
	static binary_heap_tpl<route_t::ANode *> heap;
	return heap;
}

// What a candidate costs on top of its step, and its direction (over two
// steps, from the node's parent): a curve, more for a second curve straight
// after one or a turn about, a bend of a power line, and leaving a way of
// the kind being built. node_ground is where the node stands for the way
// test (the lower ground of an elevated node).
uint32 turn_costs(const route_t::ANode *node, const grund_t *node_ground, const grund_t *cand, waytype_t wt, bool powerline,
	ribi_t::ribi &course)
{
	const settings_t &s = welt()->get_settings();
	if(node->prev == nullptr) {
		course = ribi_type(cand->get_pos() - node_ground->get_pos());
		return 0;
	}
	uint32 cost = 0;
	const grund_t *parent = node->prev->ground;
	// Measured over two steps, a staircase counts as a diagonal. After going east, a step north
	// gives northeast and pays for a curve; a following step east is northeast again and pays for
	// none.
	course = ribi_type(cand->get_pos() - parent->get_pos());
	if(course != node->course) {
		cost += s.get_way_curve();
		if(node->course != node->prev->course) {
			cost += s.get_way_double_curve();
		}
		else if(ribi_t::is_perpendicular(node->course, course)) {
			cost += s.get_way_90_curve();
		}
	}
	else if(powerline && (ribi_t::flags[course] & ribi_t::bend)) {
		cost += s.get_way_double_curve();
	}
	if(parent->hat_weg(wt) && !node_ground->hat_weg(wt) && cand->hat_weg(wt) && !ribi_t::is_straight(node->course)) {
		cost += s.get_way_leaving_road();
	}
	return cost;
}

// Nodes a search may take: an expansion of the two-level search adds up to
// eight after the limit was tested, more than the pool's spare room.
bool pool_has_room(uint32 taken) { return taken < route_t::MAX_STEP + 4; }

// Files a reached ground in the open list of a search, unless it strays more
// than 50 past the best distance to the target yet or the pool is full.
void open_node(binary_heap_tpl<route_t::ANode *> &queue, uint32 &step, uint32 &min_dist, route_t::ANode *prev,
	const grund_t *gr, uint32 cost, uint32 dist, ribi_t::ribi course, uint8 step_flags, const char *who)
{
	// min_dist holds the closest approach so far. At 200 a node at 250 is still filed and one at
	// 251 is dropped, which keeps detours bounded.
	if(dist < min_dist) {
		min_dist = dist;
	}
	else if(dist > min_dist + 50) {
		return;
	}
	if(!pool_has_room(step)) {
		return;
	}
	if((step & 3) == 0) {
		interrupt_check(who);
	}
	route_t::ANode *n = &route_t::nodes[step++];
	n->prev = prev;
	n->ground = gr;
	n->cost = cost;
	n->estimate = cost + dist;
	n->course = course;
	n->step_flags = step_flags;
	queue.insert(n);
}

// Gives the node pool back after a search; true when the search reached a
// target other than its start within the cost limit and the steps.
bool close_search(uint32 step, bool found, const route_t::ANode *end, uint32 cost_limit, const char *who)
{
	interrupt_check(who);
	// The callers still walk the node chain after this release. That works as long as nothing
	// claims the pool before the route is copied, so nothing that could start another search may
	// come in between.
	route_t::RELEASE_NODE();
	if(step >= route_t::MAX_STEP) {
		dbg->warning("way_builder_t::intern_calc_route()", "Too many steps (%i>=max %i) in route (too long/complex)", (int)step,
			(int)route_t::MAX_STEP);
		return false;
	}
	// The cost is checked here as well because the loops test for the target before they test the
	// limit.
	return found && end->prev != nullptr && end->cost <= cost_limit;
}

} // namespace


sint32 way_builder_t::get_elevation() const
{
	// With a cap of 3 and a clearance of 1, an extra_height of 5 gives 4.
	const sint32 extra = extra_height > max_extra_height ? max_extra_height : extra_height;
	return extra + welt()->get_settings().get_way_height_clearance();
}


bool way_builder_t::fits_elevated(sint32 z) const
{
	return z + get_elevation() <= welt()->get_settings().get_world_maximum_height();
}


void way_builder_t::calc_route(const koord3d &start, const koord3d &ziel)
{
	vector_tpl<koord3d> starts(1), ziels(1);
	starts.append(start);
	ziels.append(ziel);
	calc_route(starts, ziels);
}


// Picks the search by kind: runways, rivers, elevated ways or all others. The outcome is left in
// route, which is empty on failure. The A* routes run from the end of the search back to its
// beginning, so route[0] is ziel after the first attempt but start after the swapped one. Runway
// routes run the other way, from start onwards.
void way_builder_t::calc_route(const vector_tpl<koord3d> &start, const vector_tpl<koord3d> &ziel)
{
	if(bautyp == luft && desc->get_styp() == type_runway) {
		if(start.get_count() != 1 || ziel.get_count() != 1) {
			dbg->fatal("way_builder_t::calc_route()", "assertion \"start.get_count() == 1 && ziel.get_count() == 1\" failed");
		}
		intern_calc_route_runways(start[0], ziel[0]);
		return;
	}
	if(bautyp == river_bautyp) {
		if(start.get_count() != 1 || ziel.get_count() != 1) {
			dbg->fatal("way_builder_t::calc_route()", "assertion \"start.get_count() == 1 && ziel.get_count() == 1\" failed");
		}
		// A river runs downhill from the higher end.
		vector_tpl<koord3d> from(1), to(1);
		// At equal heights ziel counts as the higher end. After the search route[0] is the lower
		// end, which the loop below relies on.
		if(ziel[0].z >= start[0].z) {
			from.append(ziel[0]);
			to.append(start[0]);
		}
		else {
			from.append(start[0]);
			to.append(ziel[0]);
		}
		intern_calc_route(from, to);
		// It ends at the first water, not inside the sea.
		while(route.get_count() > 1) {
			const grund_t *mouth = ground_at(route[0]);
			const grund_t *next = ground_at(route[1]);
			if(!mouth || mouth->get_grund_hang() != slope_t::flat || !next || !next->is_water()) {
				break;
			}
			// For a route of sea, sea, sea, bank the first two tiles go, which leaves one water
			// tile as the mouth.
			route.remove_at(0);
		}
		return;
	}

	if(bautyp & ai_flag) {
		keep_city_roads = true;
	}
	if(start.empty() || ziel.empty()) {
		route.clear();
		terraform_steps.clear();
		oneway_orientation = true;
		return;
	}
	const bool elevated = desc->get_styp() == type_elevated;
	sint32 cost = elevated ? intern_calc_route_elevated(start[0], ziel[0]) : intern_calc_route(start, ziel);
	// A cost of -1 is failure. The step rules look at a pair of tiles in order, so the search from
	// the other end may pass where this one did not. The elevated search uses just the first entry
	// of both lists.
	if(cost < 0) {
		cost = elevated ? intern_calc_route_elevated(ziel[0], start[0]) : intern_calc_route(ziel, start);
	}
	oneway_orientation = true;
	dbg->message("way_builder_t::calc_route()", "route cost %i, %u tiles", (int)cost, (unsigned)route.get_count());
}


// An A* over the ground tiles: it takes a node from the heap, collects the steps that
// is_allowed_step permits in candidates, prices them and files them with open_node. Returns the
// cost, or -1 with route left empty.
sint32 way_builder_t::intern_calc_route(const vector_tpl<koord3d> &start, const vector_tpl<koord3d> &ziel)
{
	route.clear();
	terraform_steps.clear();

	bool target_exists = false;
	for(const koord3d &k : ziel) {
		target_exists |= ground_at(k) != nullptr;
	}
	if(!target_exists) {
		return -1;
	}
	koord3d mini, maxi;
	get_mini_maxi(ziel, mini, maxi);

	karte_t *w = welt();
	const settings_t &s = w->get_settings();
	route_t::init_nodes();
	binary_heap_tpl<route_t::ANode *> &queue = astar_queue();
	// A search that reached its target leaves entries in the heap, and they point at nodes that
	// are about to be reused.
	queue.clear();
	marker_t &marker = marker_t::instance(w->get_size().x, w->get_size().y);

	// The pool is claimed before nodes are taken from it.
	route_t::GET_NODE();
	route_t::ANode *const nodes = route_t::nodes;
	uint32 step = 0;

	for(const koord3d &k : start) {
		grund_t *gr = ground_at(k);
		sint32 dummy;
		// Stepping from a tile to itself tests the tile alone; the cost it yields is thrown away,
		// so a start node begins at 0.
		if(!gr || !is_allowed_step(gr, gr, &dummy) || !pool_has_room(step)) {
			continue;
		}
		route_t::ANode *n = &nodes[step++];
		n->prev = nullptr;
		n->ground = gr;
		n->cost = 0;
		n->estimate = calc_distance(k, mini, maxi);
		n->course = ribi_t::none;
		n->step_flags = 0;
		queue.insert(n);
	}
	if(step == 0) {
		// The pool was claimed above and has to be given back on this way out too.
		route_t::RELEASE_NODE();
		return -1;
	}
	interrupt_check("way_builder_t::intern_calc_route()");

	const bool terraform = (bautyp & terraform_flag) && (bautyp & bautyp_mask) != river_bautyp;
	const bool powerline = (bautyp & bautyp_mask) == leitung;
	const waytype_t own_wt = desc->get_waytype();
	uint32 min_dist = 99999999;
	route_t::ANode *tmp = nullptr;
	bool found = false;

	while(!queue.empty() && step < route_t::MAX_STEP) {
		tmp = queue.pop();
		const grund_t *gr = tmp->ground;
		// A ground can be in the heap several times, reached by different ways. The first copy
		// taken out settles it, and the others fall away here.
		if(marker.test_and_mark(gr)) {
			continue;
		}
		if(ziel.is_contained(gr->get_pos())) {
			found = true;
			break;
		}
		if(tmp->cost > cost_limit) {
			break;
		}

		// check_for_bridge adds to this member too, so it must be empty before a node is expanded.
		candidates.clear();
		const ribi_t::ribi d = tmp->prev ? ribi_type(gr->get_pos() - tmp->prev->ground->get_pos()) : (ribi_t::ribi)ribi_t::all;
		ribi_t::ribi allowed;
		// The end of a bridge or tunnel and a tile to be levelled can be left straight on only, so
		// the slope as it stands now is not asked.
		if(tmp->step_flags & step_straight) {
			allowed = d;
		}
		else {
			allowed = slope_dirs(gr->get_weg_hang()) & ~ribi_t::backwards[d];
		}
		// Levelling sets out from flat ground, or from a node with at least two steps behind it; a
		// sloped start or a sloped tile right after it does not qualify. From sloped ground only
		// the direction straight on is tried below.
		const bool may_level = terraform
			&& (gr->get_grund_hang() == slope_t::flat || (tmp->prev && tmp->prev->prev));

		for(int r = 0; r < 4; r++) {
			const ribi_t::ribi dir = dir_ribi[r];
			if(!(allowed & dir)) {
				continue;
			}
			grund_t *to = nullptr;
			uint8 flag = 0;
			if(!gr->get_neighbour(to, invalid_wt, dir) || !check_slope(gr, to)) {
				to = nullptr;
				if(may_level && (gr->get_grund_hang() == slope_t::flat || dir == d)) {
					to = surface_at(gr->get_pos().get_2d() + dir_step[r]);
					if(to) {
						// A surface tile is taken for levelling when its slope does not fit, or
						// when both edges already meet at one height, say 3 and 3. A tile whose
						// slope fits but whose edge lies at another height is given up.
						if(!check_slope(gr, to) || edge_height(gr, dir) == edge_height(to, ribi_t::backwards[dir])) {
							flag = step_straight | step_terraform;
						}
						else {
							to = nullptr;
						}
					}
				}
			}
			if(to == nullptr || marker.is_marked(to)) {
				continue;
			}
			sint32 cost = 0;
			if(is_allowed_step(gr, to, &cost)) {
				next_gr_t c = { to, cost, flag };
				candidates.append(c);
			}
			else if(dir == d && tmp->prev && !(tmp->step_flags & step_bridge_tunnel_end)) {
				// Straight on refused: perhaps a bridge or a tunnel.
				check_for_bridge(tmp->prev->ground, gr, ziel);
			}
		}

		for(const next_gr_t &c : candidates) {
			if(c.gr == nullptr) {
				continue;
			}
			ribi_t::ribi course;
			uint32 new_g = tmp->cost + (uint32)c.cost + turn_costs(tmp, gr, c.gr, own_wt, powerline, course);

			const uint32 new_dist = calc_distance(c.gr->get_pos(), mini, maxi);
			// A distance of 0 means inside the box of the targets. Entering it with a change of
			// course costs extra, so a straight arrival wins over an otherwise equal bent one.
			if(new_dist == 0) {
				if(course != tmp->course) {
					new_g += s.get_way_double_curve();
				}
				// The last tile is never levelled.
				if(c.flag & step_terraform) {
					continue;
				}
			}
			open_node(queue, step, min_dist, tmp, c.gr, new_g, new_dist, course, c.flag, "way_builder_t::intern_calc_route()");
		}
	}

	if(!close_search(step, found, tmp, cost_limit, "way_builder_t::intern_calc_route()")) {
		return -1;
	}
	for(const route_t::ANode *n = tmp; n; n = n->prev) {
		// Index i marks the step between route[i] and route[i + 1]: a node carries the flag of the
		// step from its parent, and the parent is appended next.
		if(n->step_flags & step_terraform) {
			terraform_steps.append(route.get_count());
		}
		route.append(n->ground->get_pos());
	}
	return (sint32)tmp->cost;
}


// An A* on two layers, the ground and the deck level e above it. Deck nodes carry
// step_upper_layer. A node expands on both layers where both have a ground, so a route can change
// from one to the other. No levelling, bridges or tunnels are tried here. Start and ziel are given
// at ground level.
sint32 way_builder_t::intern_calc_route_elevated(koord3d start, koord3d ziel)
{
	route.clear();
	terraform_steps.clear();

	karte_t *w = welt();
	const settings_t &s = w->get_settings();
	const sint32 e = get_elevation();
	const koord3d up(0, 0, (sint8)e);
	if(!fits_elevated(ziel.z) || !fits_elevated(start.z)) {
		// No deck may be planned above the highest level of the world.
		return -1;
	}
	if(!ground_at(ziel) && !ground_at(ziel + up)) {
		return -1;
	}

	route_t::init_nodes();
	binary_heap_tpl<route_t::ANode *> &queue = elevated_queue();
	queue.clear();
	marker_t &lower_marker = marker_t::instance(w->get_size().x, w->get_size().y);
	// One ground can be the deck over a lower tile and the ground under a higher deck, so being
	// done in one layer must not block it in the other.
	marker_t &upper_marker = marker_t::instance_second(w->get_size().x, w->get_size().y);

	auto distance = [&](const koord3d &p) {
		const sint32 dx = p.x > ziel.x ? p.x - ziel.x : ziel.x - p.x;
		const sint32 dy = p.y > ziel.y ? p.y - ziel.y : ziel.y - p.y;
		const sint32 dz = p.z > ziel.z ? p.z - ziel.z : ziel.z - p.z;
		return (uint32)((dx + dy) * s.get_way_straight() + dz * s.get_way_slope());
	};

	route_t::GET_NODE();
	route_t::ANode *const nodes = route_t::nodes;
	uint32 step = 0;
	sint32 dummy;
	if(grund_t *gr = ground_at(start); gr && is_allowed_step(gr, gr, &dummy, false)) {
		route_t::ANode *n = &nodes[step++];
		*n = route_t::ANode();
		n->ground = gr;
		n->estimate = distance(start);
		queue.insert(n);
	}
	if(grund_t *gr = ground_at(start + up); gr && is_allowed_step(gr, gr, &dummy, true)) {
		route_t::ANode *n = &nodes[step++];
		*n = route_t::ANode();
		n->ground = gr;
		n->estimate = distance(start);
		n->step_flags = step_upper_layer;
		queue.insert(n);
	}
	if(step == 0) {
		route_t::RELEASE_NODE();
		return -1;
	}
	interrupt_check("way_builder_t::intern_calc_route_elevated()");

	const bool powerline = (bautyp & bautyp_mask) == leitung;
	const waytype_t own_wt = desc->get_waytype();
	uint32 min_dist = 99999999;
	route_t::ANode *tmp = nullptr;
	bool found = false;

	while(!queue.empty() && step < route_t::MAX_STEP) {
		tmp = queue.pop();
		const grund_t *gr = tmp->ground;
		const bool upper = (tmp->step_flags & step_upper_layer) != 0;
		if((upper ? upper_marker : lower_marker).test_and_mark(gr)) {
			continue;
		}
		const koord3d here = gr->get_pos();
		// With e = 2 a deck node at height 5 matches a target at height 3.
		if(here.get_2d() == ziel.get_2d() && (upper ? here.z - e : here.z) == ziel.z) {
			found = true;
			break;
		}
		if(tmp->cost > cost_limit) {
			break;
		}

		candidates.clear();
		const ribi_t::ribi d = tmp->prev ? ribi_type(here - tmp->prev->ground->get_pos()) : (ribi_t::ribi)ribi_t::all;
		const grund_t *lower_gr = upper ? ground_at(here - up) : gr;
		const grund_t *upper_gr = upper ? gr : ground_at(here + up);
		for(int level = 0; level < 2; level++) {
			const grund_t *from = level == 0 ? lower_gr : upper_gr;
			if(from == nullptr) {
				continue;
			}
			const ribi_t::ribi allowed = slope_dirs(from->get_weg_hang()) & ~ribi_t::backwards[d];
			for(int r = 0; r < 4; r++) {
				grund_t *to = nullptr;
				if(!(allowed & dir_ribi[r]) || !from->get_neighbour(to, invalid_wt, dir_ribi[r]) || !check_slope(from, to)) {
					continue;
				}
				if((level == 0 ? lower_marker : upper_marker).is_marked(to)) {
					continue;
				}
				// A step on the ground needs room for the deck above it; on the upper layer the
				// tile is at deck level itself.
				if(level == 0 && !fits_elevated(to->get_hoehe())) {
					continue;
				}
				sint32 cost = 0;
				if(is_allowed_step(from, to, &cost, level == 1)) {
					next_gr_t c = { to, cost, (uint8)(level == 0 ? 0 : step_upper_layer) };
					candidates.append(c);
				}
			}
		}

		// The node's own ground is one of the two, so own is not null. The lower one is preferred
		// for the test of ways in turn_costs.
		const grund_t *own = lower_gr ? lower_gr : upper_gr;
		for(const next_gr_t &c : candidates) {
			ribi_t::ribi course;
			uint32 new_g = tmp->cost + (uint32)c.cost + turn_costs(tmp, own, c.gr, own_wt, powerline, course);
			const uint32 new_dist = distance(c.gr->get_pos());
			if(new_dist == 0 && course != tmp->course) {
				new_g += s.get_way_double_curve();
			}
			open_node(queue, step, min_dist, tmp, c.gr, new_g, new_dist, course, c.flag, "way_builder_t::intern_calc_route_elevated()");
		}
	}

	if(!close_search(step, found, tmp, cost_limit, "way_builder_t::intern_calc_route_elevated()")) {
		return -1;
	}
	for(const route_t::ANode *n = tmp; n; n = n->prev) {
		// The route is always given at ground level.
		route.append((n->step_flags & step_upper_layer) ? n->ground->get_pos() - up : n->ground->get_pos());
	}
	return (sint32)tmp->cost;
}


bool way_builder_t::intern_calc_route_runways(koord3d start, koord3d ziel)
{
	route.clear();
	terraform_steps.clear();

	karte_t *w = welt();
	const koord diff = ziel.get_2d() - start.get_2d();
	const ribi_t::ribi axis = ribi_type(diff);
	if(axis != ribi_t::none && !ribi_t::is_straight(axis)) {
		// Runways are never diagonal.
		return false;
	}
	const koord margin(5, 5);
	if(!w->is_within_limits(start.get_2d() - margin) || !w->is_within_limits(start.get_2d() + margin)
		|| !w->is_within_limits(ziel.get_2d() - margin) || !w->is_within_limits(ziel.get_2d() + margin)) {
		if(player && player == w->get_active_player()) {
			window_services().show_tool_error(translator::translate("Zu nah am Kartenrand"));
			return false;
		}
	}
	const ribi_t::ribi straight = ribi_t::doppelr[axis];

	grund_t *gr = surface_at(start.get_2d());
	grund_t *end = surface_at(ziel.get_2d());
	if(!gr || !end) {
		return false;
	}
	// An end may lie on an existing runway that runs along the same line. Another kind of air way,
	// or a runway with a branch to the side, refuses it.
	for(const grund_t *g : { gr, end }) {
		if(const weg_t *air = g->get_weg(air_wt)) {
			if(air->get_desc()->get_styp() != type_runway || !ribi_t::is_straight(air->get_ribi_unmasked() | straight)) {
				return false;
			}
		}
	}

	// The axis is straight here, so at most one part is nonzero. With start and ziel on one square
	// zv is (0, 0), and the loop below does not run.
	const koord zv = axis == ribi_t::none ? koord(0, 0) : koord(diff.x > 0 ? 1 : (diff.x < 0 ? -1 : 0), diff.y > 0 ? 1 : (diff.y < 0 ? -1 : 0));
	sint32 dummy;
	if(!is_allowed_step(gr, gr, &dummy)) {
		return false;
	}
	// A runway may cross another one, but not end on its side.
	auto junction_ok = [straight](const grund_t *g) {
		const weg_t *air = g->get_weg(air_wt);
		if(!air || air->get_desc()->get_styp() != type_runway) {
			return true;
		}
		// A north-south runway crossed from east to west gives all four directions and passes. One
		// that ends here with only north gives three, a junction, and is refused.
		const ribi_t::ribi r = air->get_ribi_unmasked() | straight;
		return r == ribi_t::all || !(ribi_t::flags[r] & ribi_t::threeway);
	};
	if(!junction_ok(gr)) {
		return false;
	}
	route.append(gr->get_pos());
	while(gr->get_pos().get_2d() != ziel.get_2d()) {
		grund_t *next = surface_at(gr->get_pos().get_2d() + zv);
		if(!next || !is_allowed_step(gr, next, &dummy) || !junction_ok(next)) {
			route.clear();
			return false;
		}
		route.append(next->get_pos());
		gr = next;
	}
	return true;
}


// Tries the line from start, then from ziel, and takes an empty route as failure. The two can run
// over different tiles, since from either end the longer way to go comes first. A runway gets one
// attempt.
void way_builder_t::calc_straight_route(koord3d start, koord3d ziel)
{
	dbg->message("way_builder_t::calc_straight_route()", "from %d,%d,%d to %d,%d,%d", start.x, start.y, start.z, ziel.x, ziel.y,
		ziel.z);
	if(bautyp == luft && desc->get_styp() == type_runway) {
		intern_calc_route_runways(start, ziel);
		return;
	}
	intern_calc_straight_route(start, ziel);
	if(route.empty()) {
		intern_calc_straight_route(ziel, start);
	}
}


// Walks from start one tile at a time without looking for a way round. pos is kept at ground level
// even where the deck is used, and a refused step empties the route.
void way_builder_t::intern_calc_straight_route(koord3d start, koord3d ziel)
{
	route.clear();
	terraform_steps.clear();

	const bool elevated = (bautyp & elevated_flag) != 0;
	const sint32 e = get_elevation();
	const koord3d up(0, 0, (sint8)e);
	if(bautyp & tunnel_flag) {
		intern_calc_straight_route_tunnel(start, ziel);
		return;
	}
	if(elevated && (!fits_elevated(start.z) || !fits_elevated(ziel.z))) {
		return;
	}
	sint32 dummy;
	auto end_ok = [&](const koord3d &k) {
		if(grund_t *gr = ground_at(k); gr && is_allowed_step(gr, gr, &dummy)) {
			return true;
		}
		if(elevated) {
			if(grund_t *gr = ground_at(k + up); gr && is_allowed_step(gr, gr, &dummy, true)) {
				return true;
			}
		}
		return false;
	};
	if(!end_ok(start) || !end_ok(ziel)) {
		return;
	}

	const bool terraform = (bautyp & terraform_flag) && (bautyp & bautyp_mask) != river_bautyp;
	bool ok = true;
	koord3d pos = start;
	route.append(pos);
	while(ok && pos.get_2d() != ziel.get_2d()) {
		const koord zv = straight_step(pos, ziel);
		const ribi_t::ribi dir = ribi_type(zv);
		const koord next_k = pos.get_2d() + zv;
		ok = false;
		grund_t *from = ground_at(pos);
		if(from) {
			grund_t *to = nullptr;
			if(from->get_neighbour(to, invalid_wt, dir) && check_slope(from, to)) {
				ok = is_allowed_step(from, to, &dummy);
				if(ok) {
					pos = to->get_pos();
				}
			}
			else if((elevated || terraform) && (pos.x == ziel.x || pos.y == ziel.y)) {
				// Levelling is tried only when the rest of the route is one straight line, so no
				// bend is left to come after it.
				to = surface_at(next_k);
				if(to && (!check_slope(from, to) || edge_height(from, dir) == edge_height(to, ribi_t::backwards[dir]))
					&& is_allowed_step(from, to, &dummy)) {
					ok = true;
					// As in the A*, index i names the step between route[i] and route[i + 1]; here
					// the tile at i is already in the route and the next one follows below.
					terraform_steps.append(route.get_count() - 1);
					pos = to->get_pos();
				}
			}
		}
		if(!ok && elevated) {
			grund_t *upper = ground_at(pos + up);
			grund_t *to = nullptr;
			if(upper && upper->get_neighbour(to, invalid_wt, dir) && check_slope(upper, to)
				&& is_allowed_step(upper, to, &dummy, true)) {
				ok = true;
				pos = to->get_pos() - up;
			}
		}
		if(ok && elevated && !fits_elevated(pos.z)) {
			ok = false;
		}
		dbg->message("way_builder_t::calc_straight_route()", "step %s = %i", zv.get_str(), (int)ok);
		if(ok) {
			route.append(pos);
		}
	}
	// The loop compares squares alone, so a route that arrives above or below ziel is thrown away
	// here.
	if(!ok || pos.z != ziel.z) {
		route.clear();
		terraform_steps.clear();
		return;
	}
	dbg->message("way_builder_t::intern_calc_straight_route()", "found straight route max_n=%i", (int)route.get_count() - 1);
}


// Follows existing tunnel tiles and plans new ones between them. Start must be on a tunnel ground,
// otherwise route stays empty. Tiles not dug yet are judged through temporary tunnel grounds, and
// just their positions enter the route.
void way_builder_t::intern_calc_straight_route_tunnel(koord3d start, koord3d ziel)
{
	karte_t *w = welt();
	grund_t *first = ground_at(start);
	if(!first || !first->ist_tunnel()) {
		return;
	}
	const grund_t *target = ground_at(ziel);
	// A surface target counts once its square is reached; underground its
	// height must be met too.
	const bool height_counts = !target || !target->ist_karten_boden();
	sint32 dummy;

	// The ground the route stands on; a tunnel ground to come stands in
	// where there is none yet.
	koord3d pos = start;
	route.append(pos);
	while(pos.get_2d() != ziel.get_2d()) {
		const koord zv = straight_step(pos, ziel);
		const ribi_t::ribi dir = ribi_type(zv);
		const koord next_k = pos.get_2d() + zv;
		const planquadrat_t *plan = w->access(next_k);
		if(!plan) {
			route.clear();
			return;
		}
		tunnelboden_t here_standin(pos, slope_t::flat);
		const grund_t *here = ground_at(pos);
		if(!here) {
			here = &here_standin;
		}
		const sint32 h = edge_height(here, dir);
		grund_t *to = plan->get_boden_in_hoehe((sint16)h);
		// A slope rising to h has its base lower down. With h = 5 the heights 4 and 3 are tried,
		// and a flat tile there is ignored; the edge test below then checks that the slope reaches
		// 5.
		for(sint32 d = 1; !to && d <= 2; d++) {
			grund_t *below = plan->get_boden_in_hoehe((sint16)(h - d));
			if(below && below->get_weg_hang() != slope_t::flat) {
				to = below;
			}
		}
		tunnelboden_t to_standin(koord3d(next_k, (sint8)h), slope_t::flat);
		const bool new_tile = to == nullptr;
		if(new_tile) {
			to = &to_standin;
		}
		const grund_t *surface = plan->get_kartenboden();
		bool ok = to->ist_tunnel() && edge_height(to, ribi_t::backwards[dir]) == h && is_allowed_step(here, to, &dummy);
		if(ok && new_tile) {
			// A new tile must lie below the surface. Under water it must also lie below the height
			// lookup_hgt gives for the square.
			ok = surface->get_hoehe() > to->get_hoehe()
				&& (!surface->is_water() || to->get_hoehe() < w->lookup_hgt(next_k));
		}
		if(!ok) {
			route.clear();
			return;
		}
		pos = to->get_pos();
		route.append(pos);
	}
	if(height_counts && pos.z != ziel.z) {
		route.clear();
	}
}


// Called when the step straight on is refused: it adds the far ends of bridges or of a tunnel to
// candidates, so the search can jump the obstacle. The caller leaves out nodes that are such ends
// themselves, which keeps one bridge from directly following another and makes zv a step of one
// tile.
void way_builder_t::check_for_bridge(const grund_t *parent_from, const grund_t *from, const vector_tpl<koord3d> &ziel)
{
	if(slope_dirs(from->get_grund_hang()) == ribi_t::none) {
		return;
	}
	const waytype_t wt = desc->get_waytype();
	const weg_t *way = from->get_weg(any_wt);
	if(from->has_two_ways() || (way && way->get_waytype() != wt)) {
		return;
	}
	const koord zv = from->get_pos().get_2d() - parent_from->get_pos().get_2d();
	const ribi_t::ribi dir = ribi_type(zv);
	// An existing way here may lead on in dir; a connection to another side rules out both bridge
	// and tunnel.
	if(way && (way->get_ribi_unmasked() & ~dir) != 0) {
		return;
	}
	const ribi_t::ribi back = ribi_t::backwards[dir];
	const slope_t::type from_slope = from->get_grund_hang();
	if(bridge_desc && (from_slope == slope_t::flat || ribi_type(from_slope) == back)
		&& bridge_builder_t::can_place_ramp(player, from, bridge_desc->get_waytype(), back)) {
		const sint32 way_maintenance = desc->get_maintenance();
		// A way of maintenance 100 and a bridge of 300 give (1200 + 3) / 100 = 12 per tile. A way
		// without maintenance takes 16, which also avoids a division by zero.
		const sint32 factor = way_maintenance < 1 ? 16 : (4 * bridge_desc->get_maintenance() + 3) / way_maintenance;
		const sint32 way_slope = welt()->get_settings().get_way_slope();
		const uint32 max_len = welt()->get_settings().get_way_max_bridge_len();
		int tries = 0;
		// Lengths without a usable end use up a try too, so no length above 8 is asked for.
		for(uint32 m = 1; m <= max_len && tries < 8; m++, tries++) {
			const char *error = nullptr;
			sint8 height = 0;
			const koord3d end = bridge_builder_t::find_end_pos(player, from->get_pos(), zv, bridge_desc, error, height, true, m, false);
			grund_t *end_gr = end == koord3d::invalid ? nullptr : ground_at(end);
			if(end_gr == nullptr) {
				continue;
			}
			// This ends the whole loop, not just this length: an end on a target is not offered,
			// while the candidates found so far stay.
			if(ziel.is_contained(end) || !bridge_builder_t::can_place_ramp(player, end_gr, bridge_desc->get_waytype(), dir)) {
				return;
			}
			const sint32 dx = end.x - from->get_pos().x, dy = end.y - from->get_pos().y;
			// Flat at both ends gives 2, at the start alone 1, at the end alone 0, and two slopes
			// give -1. With factor 12, length 3 and a slope cost of 10, flat ends come to 36 + 20
			// = 56.
			const sint32 slopes = 2 * (from_slope == slope_t::flat ? 1 : 0) + (end_gr->get_grund_hang() == slope_t::flat ? 1 : 0) - 1;
			// A cost below 0 would wrap the search's unsigned sums.
			const sint32 cost = factor * ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)) + slopes * way_slope;
			// The flags make the next step go straight on and keep another bridge or tunnel from
			// starting at this end.
			next_gr_t c = { end_gr, cost < 0 ? 0 : cost, (uint8)(step_straight | step_bridge_tunnel_end) };
			candidates.append(c);
		}
		return;
	}
	if(tunnel_desc && ribi_type(from_slope) == dir) {
		// The way runs into the hill: a tunnel through it.
		const koord3d end = tunnel_builder_t::find_end_pos(player, from->get_pos(), zv, tunnel_desc, true, nullptr);
		if(end == koord3d::invalid || ziel.is_contained(end)) {
			return;
		}
		// An end that the tunnel builder would first have to reshape has
		// no ground yet for the search to go on from.
		grund_t *end_gr = ground_at(end);
		if(end_gr == nullptr) {
			return;
		}
		const sint32 way_maintenance = desc->get_maintenance();
		// The same rate per tile as for a bridge, with no part for slopes added.
		const sint32 factor = way_maintenance < 1 ? 16 : (4 * tunnel_desc->get_maintenance() + 3) / way_maintenance;
		const sint32 dx = end.x - from->get_pos().x, dy = end.y - from->get_pos().y;
		next_gr_t c = { end_gr, (sint32)(factor * ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy))),
			(uint8)(step_straight | step_bridge_tunnel_end) };
		candidates.append(c);
	}
}

// Changing the height of the land: lowering one tile and raising grid points
// with their surroundings.

#include "kelworld.h"

#include "boden/grund.h"
#include "dataobj/scenario.h"
#include "descriptor/ground_desc.h"
#include "kelobj.h"
#include "keltool.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "ifc/window_services.h"


namespace {

// A changed tile and its east and south neighbours, whose walls and slopes
// show against it, choose their images again; `limit` bounds the neighbours.
void recalc_images_after_height_change(karte_t &w, koord k, koord limit)
{
	w.access_nocheck(k)->get_kartenboden()->calc_image();
	window_services().update_minimap_pixel(k);
	if(k.x + 1 < limit.x) {
		if(grund_t *e = w.access_nocheck(koord((sint16)(k.x + 1), k.y))->get_kartenboden()) {
			e->calc_image();
			window_services().update_minimap_pixel(e->get_pos().get_2d());
		}
	}
	if(k.y + 1 < limit.y) {
		if(grund_t *s = w.access_nocheck(koord(k.x, (sint16)(k.y + 1)))->get_kartenboden()) {
			s->calc_image();
			window_services().update_minimap_pixel(s->get_pos().get_2d());
		}
	}
}

const koord corner_offset[4] = { koord(0, 1), koord(1, 1), koord(1, 0), koord(0, 0) };
const uint8 corner_weight[4] = { 1, 3, 9, 27 };

// For each corner of a tile the neighbours (indices into koord::neighbours)
// that share it.
const uint8 corner_neighbours[4][3] = {
	{ 1, 2, 3 },  // south-west: west, south-west, south
	{ 3, 4, 5 },  // south-east: south, south-east, east
	{ 5, 6, 7 },  // north-east: east, north-east, north
	{ 7, 0, 1 },  // north-west: north, north-west, west
};

sint16 height_step()
{
	return ground_desc_t::double_grounds ? 2 : 1;
}

// The present corners of a tile: those of the ground, of water the bed
// where it lies below the water.
void current_corners(const karte_t &welt, koord k, const grund_t *gr, sint16 out[4])
{
	const sint8 w = welt.get_water_hgt_nocheck(k);
	for(int c = 0; c < 4; c++) {
		if(gr->is_water()) {
			const sint8 g = welt.lookup_hgt(k + corner_offset[c]);
			out[c] = g < w ? g : w;
		}
		else {
			out[c] = (sint16)(gr->get_hoehe() + (gr->get_grund_hang() / corner_weight[c]) % 3);
		}
	}
}

sint8 clamp8(sint16 v)
{
	return (sint8)(v < -128 ? -128 : v > 127 ? 127 : v);
}

// Files the neighbours of a tile whose corners change (changed[] in the
// order sw, se, ne, nw towards a, b, c, d): each neighbour touching a
// changed corner gets the heights that keep it at most one step t from the
// tile, lower when raising, higher when lowering.
void spread_to_neighbours(karte_t::terraformer_t &digger, bool raise, sint16 x, sint16 y, const bool changed[4],
	sint16 a, sint16 b, sint16 c, sint16 d, sint16 t)
{
	// The corner height one step away from the change.
	const sint16 s = raise ? (sint16)-t : t;
	// Of two corners, the one further in the direction of the change.
	auto pick = [raise](sint16 p, sint16 q) { return raise ? (p > q ? p : q) : (p < q ? p : q); };
	auto add = [&](sint16 nx, sint16 ny, sint16 hsw, sint16 hse, sint16 hne, sint16 hnw) {
		digger.add_node(raise, nx, ny, clamp8(hsw), clamp8(hse), clamp8(hne), clamp8(hnw));
	};
	if(changed[0]) {
		add(x - 1, y + 1, a + s, a + s, a, a + s);
	}
	if(changed[0] || changed[1]) {
		const sint16 j = pick(a, b) + s;
		add(x, y + 1, j, j, b, a);
	}
	if(changed[1]) {
		add(x + 1, y + 1, b + s, b + s, b + s, b);
	}
	if(changed[1] || changed[2]) {
		const sint16 i = pick(b, c) + s;
		add(x + 1, y, b, i, i, c);
	}
	if(changed[2]) {
		add(x + 1, y - 1, c, c + s, c + s, c + s);
	}
	if(changed[2] || changed[3]) {
		const sint16 k = pick(c, d) + s;
		add(x, y - 1, d, c, k, k);
	}
	if(changed[3]) {
		add(x - 1, y - 1, d + s, d, d + s, d + s);
	}
	if(changed[3] || changed[0]) {
		const sint16 l = pick(a, d) + s;
		add(x - 1, y, l, a, d, l);
	}
}

} // namespace


void karte_t::terraformer_t::add_node(bool raise, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw)
{
	if(!welt->is_within_limits(x, y)) {
		return;
	}
	node_t test;
	test.x = x;
	test.y = y;
	test.h[0] = hsw;
	test.h[1] = hse;
	test.h[2] = hne;
	test.h[3] = hnw;
	test.changed = (uint8)(actual_flag ^ 3);

	// Binary search in the sorted list.
	uint32 lo = 0, hi = nodes.get_count();
	while(lo < hi) {
		const uint32 mid = (lo + hi) / 2;
		if(node_t::comp(nodes[mid], test)) {
			lo = mid + 1;
		}
		else {
			hi = mid;
		}
	}
	if(lo == nodes.get_count() || nodes[lo].x != x || nodes[lo].y != y) {
		nodes.insert_at(lo, test);
		ready = false;
		return;
	}
	node_t &n = nodes[lo];
	bool taken = false;
	for(int c = 0; c < 4; c++) {
		if(raise ? test.h[c] > n.h[c] : test.h[c] < n.h[c]) {
			n.h[c] = test.h[c];
			taken = true;
		}
	}
	if(taken) {
		n.changed |= (uint8)(actual_flag ^ 3);
		ready = false;
	}
}


void karte_t::terraformer_t::iterate(bool raise)
{
	while(!ready) {
		actual_flag ^= 3;
		if(nodes.empty()) {
			ready = true;
			return;
		}
		for(node_t &n : nodes) {
			n.changed &= actual_flag;
		}
		ready = true;
		// Nodes inserted during the walk shift the list; one inserted behind
		// the walk waits for the next pass, for which its bit is set.
		for(uint32 i = 0; i < nodes.get_count(); i++) {
			if(!(nodes[i].changed & actual_flag)) {
				continue;
			}
			nodes[i].changed &= (uint8)~actual_flag;
			const node_t n = nodes[i];
			if(raise) {
				welt->prepare_raise(*this, n.x, n.y, n.h[0], n.h[1], n.h[2], n.h[3]);
			}
			else {
				welt->prepare_lower(*this, n.x, n.y, n.h[0], n.h[1], n.h[2], n.h[3]);
			}
		}
	}
}


const char *karte_t::terraformer_t::can_raise_all(const player_t *player, bool keep_water) const
{
	for(const node_t &n : nodes) {
		if(const char *err = welt->can_raise_to(player, n.x, n.y, keep_water, n.h[0], n.h[1], n.h[2], n.h[3])) {
			return err;
		}
	}
	return nullptr;
}


const char *karte_t::terraformer_t::can_lower_all(const player_t *player) const
{
	for(const node_t &n : nodes) {
		if(const char *err = welt->can_lower_to(player, n.x, n.y, n.h[0], n.h[1], n.h[2], n.h[3])) {
			return err;
		}
	}
	return nullptr;
}


int karte_t::terraformer_t::raise_all()
{
	int sum = 0;
	for(const node_t &n : nodes) {
		sum += welt->raise_to(n.x, n.y, n.h[0], n.h[1], n.h[2], n.h[3]);
	}
	return sum;
}


int karte_t::terraformer_t::lower_all()
{
	int sum = 0;
	for(const node_t &n : nodes) {
		sum += welt->lower_to(n.x, n.y, n.h[0], n.h[1], n.h[2], n.h[3]);
	}
	return sum;
}


namespace {

// One step of preparing a raise or a lower: the corners of the tile at (x, y)
// that move towards the wanted heights, spread to the neighbours. A raise
// that moves no corner ends here unless the tile is water, and a raised land
// tile may not end up steeper than one height step.
void prepare_change(karte_t &welt, karte_t::terraformer_t &digger, bool raise, sint16 x, sint16 y, sint8 hsw, sint8 hse,
                    sint8 hne, sint8 hnw)
{
	const char *who = raise ? "karte_t::prepare_raise()" : "karte_t::prepare_lower()";
	if(!welt.is_within_limits(x, y)) {
		dbg->fatal(who, "assertion \"is_within_limits(x,y)\" failed");
	}
	const koord k(x, y);
	const grund_t *gr = welt.access_nocheck(k)->get_kartenboden();
	if(!gr) {
		return;
	}
	sint16 current[4];
	current_corners(welt, k, gr, current);
	const sint16 wanted[4] = { hsw, hse, hne, hnw };
	bool moved[4];
	sint16 lo = 127, hi = -128;
	for(int c = 0; c < 4; c++) {
		moved[c] = raise ? wanted[c] > current[c] : wanted[c] < current[c];
		const sint16 neu = moved[c] ? wanted[c] : current[c];
		lo = neu < lo ? neu : lo;
		hi = neu > hi ? neu : hi;
	}
	const sint16 t = height_step();
	if(raise) {
		if(!(moved[0] || moved[1] || moved[2] || moved[3]) && !gr->is_water()) {
			return;
		}
		if(!gr->is_water() && hi - lo > t) {
			dbg->fatal(who, "assertion \"false\" failed");
		}
	}
	spread_to_neighbours(digger, raise, x, y, moved, hsw, hse, hne, hnw, t);
}

} // namespace


void karte_t::prepare_raise(terraformer_t &digger, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw)
{
	prepare_change(*this, digger, true, x, y, hsw, hse, hne, hnw);
}


void karte_t::prepare_lower(terraformer_t &digger, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw)
{
	prepare_change(*this, digger, false, x, y, hsw, hse, hne, hnw);
}


bool karte_t::is_plan_height_changeable(sint16 x, sint16 y) const
{
	const planquadrat_t *plan = access(koord(x, y));
	if(!plan) {
		return true;
	}
	const grund_t *gr = plan->get_kartenboden();
	if(!gr) {
		return true;
	}
	if(!(gr->ist_natur() || gr->is_water()) || gr->hat_wege() || gr->is_halt()) {
		return false;
	}
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		const obj_t *obj = gr->obj_bei(i);
		if(!obj) {
			dbg->fatal("karte_t::is_plan_height_changeable()", "assertion \"obj != NULL\" failed");
		}
		switch(obj->get_typ()) {
			case obj_t::baum:
			case obj_t::zeiger:
			case obj_t::wolke:
			case obj_t::sync_wolke:
			case obj_t::async_wolke:
			case obj_t::groundobj:
				break;
			default:
				return false;
		}
	}
	return true;
}


const char *karte_t::can_raise_plan_to(const player_t *player, sint16 x, sint16 y, sint8 h) const
{
	const planquadrat_t *plan = access(koord(x, y));
	if(!plan || !plan->get_kartenboden() || !is_plan_height_changeable(x, y)) {
		return "";
	}
	const grund_t *gr = plan->get_kartenboden();
	const sint8 surface = gr->get_hoehe();
	if(surface < h) {
		// A tunnel or bridge deck in the way of the new surface.
		for(uint8 i = 1; i < plan->get_boden_count(); i++) {
			const sint8 z = plan->get_boden_bei(i)->get_hoehe();
			if(z > surface && z <= h) {
				return "";
			}
		}
	}
	if(scenario && scenario->is_scripted()) {
		return scenario->is_work_allowed_here(player, TOOL_RAISE_LAND | GENERAL_TOOL, ignore_wt, gr->get_pos());
	}
	return nullptr;
}


const char *karte_t::can_lower_plan_to(const player_t *player, sint16 x, sint16 y, sint8 h) const
{
	const planquadrat_t *plan = access(koord(x, y));
	if(!plan || !plan->get_kartenboden() || h < groundwater - 3) {
		return "";
	}
	const grund_t *gr = plan->get_kartenboden();
	const sint8 surface = gr->get_hoehe();
	if(h == surface || h == surface + 1) {
		if(gr->get_grund_hang() == slope_t::flat || is_plan_height_changeable(x, y)) {
			return nullptr;
		}
	}
	if(!is_plan_height_changeable(x, y)) {
		return "";
	}
	// The nearest ground below (one step further with a high clearance)
	// must keep its clearance under the new surface.
	const sint8 clearance = settings.get_way_height_clearance();
	const grund_t *below = plan->get_boden_in_hoehe(h - 1);
	if(!below) {
		below = plan->get_boden_in_hoehe(h - 2);
	}
	if(!below && clearance == 2) {
		below = plan->get_boden_in_hoehe(h - 3);
	}
	if(below) {
		const slope_t::type ws = below->get_weg_hang();
		sint16 need = below->get_hoehe();
		if(ws != slope_t::flat) {
			need++;
		}
		if(ws < 81 && (slope_t::flags[ws] & slope_t::doubles)) {
			need++;
		}
		need += clearance;
		if(h < need) {
			return "";
		}
	}
	if(h < surface) {
		for(uint8 i = 1; i < plan->get_boden_count(); i++) {
			const sint8 z = plan->get_boden_bei(i)->get_hoehe();
			if(z >= h && z < surface) {
				return "";
			}
		}
	}
	if(scenario && scenario->is_scripted()) {
		return scenario->is_work_allowed_here(player, TOOL_LOWER_LAND | GENERAL_TOOL, ignore_wt, gr->get_pos());
	}
	return nullptr;
}


const char *karte_t::can_raise_to(const player_t *player, sint16 x, sint16 y, bool keep_water, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) const
{
	if(!is_within_limits(x, y)) {
		dbg->fatal("karte_t::can_raise_to()", "assertion \"is_within_limits(x,y)\" failed");
	}
	const koord k(x, y);
	const grund_t *gr = access_nocheck(k)->get_kartenboden();
	if(!gr) {
		return "";
	}
	sint8 top = hsw;
	top = hse > top ? hse : top;
	top = hne > top ? hne : top;
	top = hnw > top ? hnw : top;
	if(gr->is_water() && keep_water && top > get_water_hgt_nocheck(k)) {
		return "";
	}
	return can_raise_plan_to(player, x, y, top);
}


const char *karte_t::can_lower_to(const player_t *player, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) const
{
	if(!is_within_limits(x, y)) {
		dbg->fatal("karte_t::can_lower_to()", "assertion \"is_within_limits(x,y)\" failed");
	}
	sint8 m = hsw;
	m = hse < m ? hse : m;
	m = hne < m ? hne : m;
	m = hnw < m ? hnw : m;
	// Water around that would run into the hole: those squares must be
	// able to change too.
	const koord k(x, y);
	for(const koord &d : koord::neighbours) {
		const koord n = k + d;
		if(is_within_limits(n) && m < get_water_hgt_nocheck(n) && !is_plan_height_changeable(n.x, n.y)) {
			return "";
		}
	}
	return can_lower_plan_to(player, x, y, m);
}


namespace {

// The ground of a tile whose corners are now at neu: its height the lowest
// corner (not below the water level w), its slope the corners above that,
// each at most two steps.
void set_ground_from_corners(grund_t *gr, koord k, const sint16 neu[4], sint16 w)
{
	sint16 lo = neu[0];
	for(int c = 1; c < 4; c++) {
		lo = neu[c] < lo ? neu[c] : lo;
	}
	const sint16 base = lo > w ? lo : w;
	uint8 s = 0;
	for(int c = 0; c < 4; c++) {
		sint16 d = (sint16)((neu[c] > w ? neu[c] : w) - base);
		d = d > 2 ? (sint16)2 : d;
		s = (uint8)(s + d * corner_weight[c]);
	}
	gr->set_pos(koord3d(k, (sint8)base));
	gr->set_grund_hang(s);
}


// Stores the grid heights of a tile's corners: its own (north-west) one,
// and on the last column or row (last is the last tile) those beyond it.
void store_grid_corners(karte_t &welt, koord k, koord last, const sint16 neu[4])
{
	welt.set_grid_hgt(k, (sint8)neu[3]);
	if(k.x == last.x) {
		welt.set_grid_hgt(k + koord(1, 0), (sint8)neu[2]);
		welt.set_grid_hgt(k + koord(1, 1), (sint8)neu[1]);
	}
	if(k.y == last.y) {
		welt.set_grid_hgt(k + koord(0, 1), (sint8)neu[0]);
		welt.set_grid_hgt(k + koord(1, 1), (sint8)neu[1]);
	}
}

} // namespace


int karte_t::raise_to(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw)
{
	if(!is_within_limits(x, y)) {
		dbg->fatal("karte_t::raise_to()", "assertion \"is_within_limits(x,y)\" failed");
	}
	const koord k(x, y);
	grund_t *gr = access_nocheck(k)->get_kartenboden();
	if(!gr) {
		return 0;
	}
	const bool was_water = gr->is_water();
	sint16 current[4];
	current_corners(*this, k, gr, current);
	const sint8 wanted[4] = { hsw, hse, hne, hnw };
	sint16 neu[4];
	sint16 lo = 127, hi = -128;
	bool rises = false;
	for(int c = 0; c < 4; c++) {
		neu[c] = wanted[c] > current[c] ? wanted[c] : current[c];
		rises |= neu[c] != current[c];
		lo = neu[c] < lo ? neu[c] : lo;
		hi = neu[c] > hi ? neu[c] : hi;
	}
	if(!rises && !was_water) {
		return 0;
	}
	if(!was_water && hi - lo > height_step()) {
		dbg->fatal("karte_t::raise_to()", "assertion \"false\" failed");
	}

	const sint16 w = get_water_hgt_nocheck(k);
	const bool all_at_water = neu[0] == w && neu[1] == w && neu[2] == w && neu[3] == w;
	if(!(was_water && hi <= w && !all_at_water)) {
		set_ground_from_corners(gr, k, neu, w);
		access_nocheck(k)->angehoben();
		set_water_hgt(k, (sint8)(groundwater - 4));
	}

	store_grid_corners(*this, k, cached_size, neu);

	calc_climate(k, true);

	recalc_images_after_height_change(*this, k, cached_size);

	int sum = 0;
	for(int c = 0; c < 4; c++) {
		sum += neu[c] - current[c];
	}
	return sum;
}


namespace {

// The tile whose corner lies on a grid point, and which corner: the tile to
// the south-east of the point, on the east and south edges the ones west
// and north of it.
bool grid_corner(const karte_t &welt, koord p, koord &tile, int &corner)
{
	const koord size = welt.get_size();
	if(p.x < 0 || p.y < 0 || p.x > size.x || p.y > size.y) {
		return false;
	}
	tile = p;
	corner = 3;
	if(p.x == size.x && p.y == size.y) {
		tile = koord((sint16)(p.x - 1), (sint16)(p.y - 1));
		corner = 1;
	}
	else if(p.x == size.x) {
		tile = koord((sint16)(p.x - 1), p.y);
		corner = 2;
	}
	else if(p.y == size.y) {
		tile = koord(p.x, (sint16)(p.y - 1));
		corner = 0;
	}
	return welt.is_within_limits(tile) && welt.access(tile)->get_kartenboden();
}


// The grid point's tile and corner (see grid_corner), and the corner's
// present height; false off the map.
bool grid_corner_level(const karte_t &welt, koord p, koord &tile, int &corner, sint16 &level)
{
	if(!grid_corner(welt, p, tile, corner)) {
		return false;
	}
	const grund_t *gr = welt.access_nocheck(tile)->get_kartenboden();
	level = (sint16)(gr->get_hoehe() + (gr->get_grund_hang() / corner_weight[corner]) % 3);
	return true;
}


// Raises (or lowers) one tile's corners to h, with all around that must
// follow. The error of the first tile that may not change; else null, and
// unless only checking, the height steps moved are added to sum.
const char *change_tile(karte_t &welt, const player_t *player, bool raise, koord k, const sint8 h[4], bool keep_water,
	bool just_check, int &sum)
{
	karte_t::terraformer_t digger(&welt);
	digger.add_node(raise, k.x, k.y, h[0], h[1], h[2], h[3]);
	digger.iterate(raise);
	const char *err = raise ? digger.can_raise_all(player, keep_water) : digger.can_lower_all(player);
	if(!err && !just_check) {
		sum += raise ? digger.raise_all() : digger.lower_all();
	}
	return err;
}

} // namespace


int karte_t::grid_raise(const player_t *player, koord pos, const char *&err)
{
	koord tile;
	int corner;
	sint16 l;
	if(!grid_corner_level(*this, pos, tile, corner, l)) {
		return 0;
	}
	const bool water = access_nocheck(tile)->get_kartenboden()->is_water();
	const sint16 t = height_step();
	sint8 h[4];
	for(int c = 0; c < 4; c++) {
		h[c] = water ? clamp8(l) : clamp8(c == corner ? l + 1 : l + 1 - t);
	}
	int sum = 0;
	err = change_tile(*this, player, true, tile, h, false, false, sum);
	if(err) {
		return 0;
	}
	set_dirty();
	const sint8 top = access_nocheck(tile)->get_kartenboden()->get_hoehe();
	if(top > max_height) {
		max_height = top;
	}
	return (sum + 3) / 4;
}


int karte_t::grid_lower(const player_t *player, koord pos, const char *&err)
{
	koord tile;
	int corner;
	sint16 l;
	if(!grid_corner_level(*this, pos, tile, corner, l)) {
		return 0;
	}
	const sint16 t = height_step();
	sint8 h[4];
	for(int c = 0; c < 4; c++) {
		h[c] = clamp8(c == corner ? l - 1 : l - 1 + t);
	}
	int sum = 0;
	err = change_tile(*this, player, false, tile, h, false, false, sum);
	if(err) {
		return 0;
	}
	set_dirty();
	const sint8 bottom = min_hgt(tile);
	if(bottom < min_height) {
		min_height = bottom;
	}
	return (sum + 3) / 4;
}


bool karte_t::flatten_tile(player_t *player, koord k, sint8 h, bool keep_water, bool water_by_bottom, bool just_check)
{
	const planquadrat_t *plan = access(k);
	const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
	if(!gr) {
		return false;
	}
	const slope_t::type slope = gr->get_grund_hang();
	const sint16 current = water_by_bottom && gr->is_water() ? min_hgt(k) : gr->get_hoehe();
	sint16 top = current;
	if(slope != slope_t::flat) {
		top++;
	}
	if(slope < 81 && (slope_t::flags[slope] & slope_t::doubles)) {
		top++;
	}

	const sint8 flat[4] = { h, h, h, h };
	bool ok = true;
	int sum = 0;
	if(h < top) {
		ok = !change_tile(*this, player, false, k, flat, keep_water, just_check, sum);
	}
	if(ok && current < h) {
		ok = !change_tile(*this, player, true, k, flat, keep_water, just_check, sum);
	}
	if(sum > 0) {
		player_t::book_construction_costs(player, (sint64)((sum + 3) / 4) * settings.get_cost_alter_land(), k);
	}
	return ok;
}


bool karte_t::can_flatten_tile(player_t *player, koord k, sint8 h, bool keep_water, bool water_by_bottom)
{
	return flatten_tile(player, k, h, keep_water, water_by_bottom, true);
}


void karte_t::raise_grid_to(sint16 x, sint16 y, sint8 h)
{
	const sint16 step = ground_desc_t::double_grounds ? 2 : 1;
	sint16 target = h;
	// The south-east neighbour continues in this loop, the others recurse;
	// every level down ends at the lowest height at the latest.
	while(is_within_grid_limits(x, y) && lookup_hgt_nocheck(koord(x, y)) < target) {
		set_grid_hgt(koord(x, y), (sint8)target);
		const sint16 next = (sint16)(target - step);
		if(next < -128) {
			return;
		}
		static const koord around[7] = { koord(-1, -1), koord(0, -1), koord(1, -1), koord(-1, 0), koord(1, 0), koord(-1, 1), koord(0, 1) };
		for(const koord &d : around) {
			raise_grid_to((sint16)(x + d.x), (sint16)(y + d.y), (sint8)next);
		}
		x++;
		y++;
		target = next;
	}
}



void karte_t::lower_grid_to(sint16 x, sint16 y, sint8 h)
{
	// The mirror of raise_grid_to, but the neighbours may stay two levels
	// above whatever the grounds; the smoothing that follows evens them.
	sint16 target = h;
	while(is_within_grid_limits(x, y) && lookup_hgt_nocheck(koord(x, y)) > target) {
		set_grid_hgt(koord(x, y), (sint8)target);
		const sint16 next = (sint16)(target + 2);
		if(next > 127) {
			return;
		}
		static const koord around[7] = { koord(-1, -1), koord(0, -1), koord(1, -1), koord(-1, 0), koord(1, 0), koord(-1, 1), koord(0, 1) };
		for(const koord &d : around) {
			lower_grid_to((sint16)(x + d.x), (sint16)(y + d.y), (sint8)next);
		}
		x++;
		y++;
		target = next;
	}
}

int karte_t::lower_to(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw)
{
	if(!is_within_limits(x, y)) {
		dbg->fatal("karte_t::lower_to()", "assertion \"is_within_limits(x,y)\" failed");
	}
	const koord k(x, y);
	grund_t *gr = access_nocheck(k)->get_kartenboden();
	if(!gr) {
		return 0;
	}
	const sint8 w = get_water_hgt_nocheck(k);
	const bool was_water = gr->is_water();

	// The present corners: those of the ground, of water the bed where it
	// lies below the water.
	sint16 current[4];
	for(int c = 0; c < 4; c++) {
		if(was_water) {
			const sint8 g = lookup_hgt(k + corner_offset[c]);
			current[c] = g < w ? g : w;
		}
		else {
			current[c] = (sint16)(gr->get_hoehe() + (gr->get_grund_hang() / corner_weight[c]) % 3);
		}
	}
	const sint8 wanted[4] = { hsw, hse, hne, hnw };
	sint16 neu[4];
	sint16 lo = 127;
	sint16 hi = -128;
	for(int c = 0; c < 4; c++) {
		neu[c] = wanted[c] < current[c] ? wanted[c] : current[c];
		lo = neu[c] < lo ? neu[c] : lo;
		hi = neu[c] > hi ? neu[c] : hi;
	}

	const bool nw_drops = neu[3] != current[3];
	const bool other_drops = neu[0] != current[0] || neu[1] != current[1] || neu[2] != current[2];
	if(!nw_drops && (was_water || !other_drops)) {
		return 0;
	}

	if(gr->get_grund_hang() != slope_t::flat) {
		// Each grid point is compared with the water of the tile at the same
		// place; points beyond the last row or column have no tile and read
		// the groundwater level.
		bool all_below = true;
		for(int c = 0; c < 4; c++) {
			const koord g = k + corner_offset[c];
			all_below &= lookup_hgt(g) < get_water_hgt(g);
		}
		if(!all_below) {
			set_water_hgt(k, (sint8)(lo > w ? lo : w));
		}
	}

	if(lo >= w) {
		sint16 level = w < gr->get_hoehe() ? (sint16)(groundwater - 4) : (sint16)w;
		for(int c = 0; c < 4; c++) {
			if(neu[c] != lo) {
				continue;
			}
			for(uint8 n : corner_neighbours[c]) {
				const planquadrat_t *square = access(k + koord::neighbours[n]);
				const grund_t *ngr = square ? square->get_kartenboden() : nullptr;
				if(!ngr) {
					continue;
				}
				const sint16 w2 = get_water_hgt_nocheck(k + koord::neighbours[n]);
				if(w2 <= lo && w2 >= ngr->get_hoehe() && w2 >= level) {
					level = w2;
				}
			}
		}
		for(const koord &d : koord::neighbours) {
			const planquadrat_t *square = access(k + d);
			const grund_t *ngr = square ? square->get_kartenboden() : nullptr;
			if(ngr && ngr->get_hoehe() < level) {
				level = (sint16)(groundwater - 4);
				break;
			}
		}
		if(level < get_water_hgt_nocheck(k)) {
			set_water_hgt(k, (sint8)level);
		}
	}

	const sint16 w_now = get_water_hgt_nocheck(k);
	if(!(was_water && hi <= w_now)) {
		set_ground_from_corners(gr, k, neu, w_now);
		access_nocheck(k)->abgesenkt();
	}

	store_grid_corners(*this, k, cached_size, neu);

	// Lakes around whose water stood above the new low corner drain to it.
	for(const koord &d : koord::neighbours) {
		const koord nk = k + d;
		planquadrat_t *square = access(nk);
		if(!square) {
			continue;
		}
		const sint8 wn = get_water_hgt_nocheck(nk);
		if(wn <= lo) {
			continue;
		}
		if(min_hgt_nocheck(nk) < wn) {
			for(int c = 0; c < 4; c++) {
				raise_grid_to((sint16)(nk.x + corner_offset[c].x), (sint16)(nk.y + corner_offset[c].y), wn);
			}
		}
		set_water_hgt(nk, (sint8)lo);
		square->correct_water();
	}

	calc_climate(k, false);
	for(const koord &d : koord::neighbours) {
		calc_climate(k + d, false);
	}
	for(sint16 j = (sint16)(y - 2); j <= y + 2; j++) {
		for(sint16 i = (sint16)(x - 2); i <= x + 2; i++) {
			recalc_transitions(koord(i, j));
		}
	}

	recalc_images_after_height_change(*this, k, cached_size);

	int sum = 0;
	for(int c = 0; c < 4; c++) {
		sum += current[c] - neu[c];
	}
	return sum;
}

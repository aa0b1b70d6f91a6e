// Changing the height of the land: lowering one tile and raising grid points
// with their surroundings.

#include "kelworld.h"

#include "boden/grund.h"
#include "descriptor/ground_desc.h"
#include "utils/log.h"


namespace {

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

} // namespace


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
		const sint16 base = lo > w_now ? lo : w_now;
		uint8 s = 0;
		for(int c = 0; c < 4; c++) {
			sint16 d = (sint16)((neu[c] > w_now ? neu[c] : w_now) - base);
			d = d > 2 ? (sint16)2 : d;
			s = (uint8)(s + d * corner_weight[c]);
		}
		gr->set_pos(koord3d(k, (sint8)base));
		gr->set_grund_hang(s);
		access_nocheck(k)->abgesenkt();
	}

	set_grid_hgt(k, (sint8)neu[3]);
	if(x == cached_size.x) {
		set_grid_hgt(k + koord(1, 0), (sint8)neu[2]);
		set_grid_hgt(k + koord(1, 1), (sint8)neu[1]);
	}
	if(y == cached_size.y) {
		set_grid_hgt(k + koord(0, 1), (sint8)neu[0]);
		set_grid_hgt(k + koord(1, 1), (sint8)neu[1]);
	}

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

	access_nocheck(k)->get_kartenboden()->calc_image();
	if(x + 1 < cached_size.x) {
		if(grund_t *e = access_nocheck(koord((sint16)(x + 1), y))->get_kartenboden()) {
			e->calc_image();
		}
	}
	if(y + 1 < cached_size.y) {
		if(grund_t *s = access_nocheck(koord(x, (sint16)(y + 1)))->get_kartenboden()) {
			s->calc_image();
		}
	}

	int sum = 0;
	for(int c = 0; c < 4; c++) {
		sum += current[c] - neu[c];
	}
	return sum;
}

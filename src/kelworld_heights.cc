// Heights, slopes and climates of the map: corner heights of tiles, natural
// and restored slopes, water and building-site tests, the climate of a tile
// from its height and the transition flags where climates meet.

#include "kelworld.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "kelsound.h"
#include "boden/grund.h"
#include "descriptor/ground_desc.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "obj/zeiger.h"
#include "utils/log.h"


namespace {

// Corner order of heights and slopes: south-west, south-east, north-east,
// north-west, the base-3 digits of a slope.
enum { C_SW = 0, C_SE = 1, C_NE = 2, C_NW = 3 };

// The grid point of a tile's corner, as an offset from the tile.
const koord corner_offset[4] = { koord(0, 1), koord(1, 1), koord(1, 0), koord(0, 0) };

// Indices into koord::neighbours.
enum { N_NW = 0, N_W = 1, N_SW = 2, N_S = 3, N_SE = 4, N_E = 5, N_NE = 6, N_N = 7 };

// For each corner of a tile the three neighbours that share it, each with
// the neighbour's own corner that lies there.
struct corner_share_t
{
	uint8 neighbour;
	uint8 corner;
};
const corner_share_t corner_shares[4][3] = {
	{ { N_W, C_SE }, { N_SW, C_NE }, { N_S, C_NW } },  // south-west
	{ { N_S, C_NE }, { N_SE, C_NW }, { N_E, C_SW } },  // south-east
	{ { N_E, C_NW }, { N_NE, C_SW }, { N_N, C_SE } },  // north-east
	{ { N_N, C_SW }, { N_NW, C_SE }, { N_W, C_NE } },  // north-west
};

const uint8 corner_weight[4] = { 1, 3, 9, 27 };

// The height of a corner of a slope above its base.
sint16 slope_digit(slope_t::type s, int corner)
{
	return (sint16)((s / corner_weight[corner]) % 3);
}

// The slope of corner heights above a base. A difference of more than two
// levels has no slope; it is taken as two, so that the result stays a slope.
slope_t::type encode_slope(const sint16 corners[4], sint16 base)
{
	uint8 s = 0;
	for(int i = 0; i < 4; i++) {
		sint16 d = (sint16)(corners[i] - base);
		d = d < 0 ? (sint16)0 : d > 2 ? (sint16)2 : d;
		s = (uint8)(s + d * corner_weight[i]);
	}
	return s;
}

// Division rounding towards minus infinity.
sint32 floor_div(sint32 a, sint32 b)
{
	const sint32 q = a / b;
	return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The corner heights of a ground: its height plus each digit of its slope.
void ground_corners(const grund_t *gr, sint16 out[4])
{
	for(int i = 0; i < 4; i++) {
		out[i] = (sint16)(gr->get_hoehe() + slope_digit(gr->get_grund_hang(), i));
	}
}

} // namespace


// --- corner heights ------------------------------------------------------------

namespace {

// The lowest or the highest of the four corner heights around k, as
// `lookup` reads the height grid.
template<class LOOKUP>
sint8 extreme_corner(koord k, bool highest, LOOKUP lookup)
{
	sint8 h = lookup(k);
	for(int i = 0; i < 3; i++) {
		const sint8 c = lookup(k + corner_offset[i]);
		h = (highest ? c > h : c < h) ? c : h;
	}
	return h;
}

} // namespace


sint8 karte_t::min_hgt(koord k) const
{
	return extreme_corner(k, false, [this](koord c) { return lookup_hgt(c); });
}


sint8 karte_t::max_hgt(koord k) const
{
	return extreme_corner(k, true, [this](koord c) { return lookup_hgt(c); });
}


sint8 karte_t::min_hgt_nocheck(koord k) const
{
	return extreme_corner(k, false, [this](koord c) { return lookup_hgt_nocheck(c); });
}


sint8 karte_t::max_hgt_nocheck(koord k) const
{
	return extreme_corner(k, true, [this](koord c) { return lookup_hgt_nocheck(c); });
}


slope_t::type karte_t::calc_natural_slope(koord k) const
{
	if(!is_within_limits(k)) {
		return slope_t::flat;
	}
	sint16 corners[4];
	sint16 lowest = 127;
	for(int i = 0; i < 4; i++) {
		corners[i] = lookup_hgt_nocheck(k + corner_offset[i]);
		lowest = corners[i] < lowest ? corners[i] : lowest;
	}
	return encode_slope(corners, lowest);
}


namespace {

// The corner heights of the surface of a square of the map; a square without
// ground follows the grid.
void surface_corners(const karte_t &world, koord k, const planquadrat_t *square, sint8 out[4])
{
	const grund_t *gr = square->get_kartenboden();
	for(int c = 0; c < 4; c++) {
		out[c] = gr ? (sint8)(gr->get_hoehe() + slope_digit(gr->get_grund_hang(), c)) : world.lookup_hgt(k + corner_offset[c]);
	}
}

// The corner heights of the eight neighbours of k; `on_map` gives those of a
// square of the map.
template<class ON_MAP>
void neighbour_heights(const karte_t &world, koord k, sint8 heights[8][4], ON_MAP on_map)
{
	const sint8 water = world.get_water_hgt(k);
	for(int n = 0; n < 8; n++) {
		const koord nk = k + koord::neighbours[n];
		if(const planquadrat_t *square = world.access(nk)) {
			on_map(nk, square, heights[n]);
			continue;
		}
		for(int c = 0; c < 4; c++) {
			const koord grid = nk + corner_offset[c];
			if(grid.x >= k.x && grid.x <= k.x + 1 && grid.y >= k.y && grid.y <= k.y + 1) {
				// Off the map: where the neighbour touches the tile it meets the
				// tile's corner or its water, whichever is higher.
				const sint8 g = world.lookup_hgt(grid);
				heights[n][c] = g > water ? g : water;
			}
			else {
				heights[n][c] = world.get_groundwater();
			}
		}
	}
}

} // namespace


void karte_t::get_neighbour_heights(koord k, sint8 heights[8][4]) const
{
	neighbour_heights(*this, k, heights,
		[this](koord nk, const planquadrat_t *square, sint8 out[4]) { surface_corners(*this, nk, square, out); });
}


slope_t::type karte_t::recalc_natural_slope(koord k, sint8 &height) const
{
	const planquadrat_t *square = access(k);
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	if(!gr) {
		return slope_t::flat;
	}

	sint8 heights[8][4];
	get_neighbour_heights(k, heights);
	bool foundation[8];
	for(int n = 0; n < 8; n++) {
		const planquadrat_t *nsq = access(k + koord::neighbours[n]);
		const grund_t *ngr = nsq ? nsq->get_kartenboden() : nullptr;
		foundation[n] = ngr && ngr->get_typ() == grund_t::fundament;
	}

	sint16 corners[4];
	for(int c = 0; c < 4; c++) {
		sint32 sum_natural = 0;
		sint32 sum_all = 0;
		int natural = 0;
		for(const corner_share_t &share : corner_shares[c]) {
			const sint32 h = heights[share.neighbour][share.corner];
			sum_all += h;
			if(!foundation[share.neighbour]) {
				sum_natural += h;
				natural++;
			}
		}
		if(natural == 1) {
			corners[c] = (sint16)sum_natural;
		}
		else if(natural == 2) {
			corners[c] = (sint16)floor_div(sum_natural, 2);
		}
		else {
			// The nearest integer to the mean of three never lies halfway.
			corners[c] = (sint16)floor_div(2 * sum_all + 3, 6);
		}
	}

	sint16 lowest = corners[0];
	for(int c = 1; c < 4; c++) {
		lowest = corners[c] < lowest ? corners[c] : lowest;
	}
	const sint16 limit = ground_desc_t::double_grounds ? 2 : 1;
	bool too_steep = false;
	for(int c = 0; c < 4; c++) {
		too_steep |= corners[c] - lowest > limit;
	}

	const sint16 current = gr->get_hoehe();
	bool keep = too_steep || lowest == -128;
	if(lowest != current && !keep) {
		keep = square->get_boden_in_hoehe(lowest) != nullptr
			|| (lowest < current && square->get_boden_in_hoehe(current - 1) != nullptr)
			|| (lowest > current && square->get_boden_in_hoehe(current + 1) != nullptr);
	}
	if(keep) {
		height = gr->get_hoehe();
		return gr->get_grund_hang();
	}

	height = (sint8)lowest;
	uint8 s = 0;
	for(int c = 0; c < 4; c++) {
		const sint16 d = (sint16)(corners[c] - lowest);
		s = (uint8)(s + (d > limit ? limit : d) * corner_weight[c]);
	}
	return s;
}


// --- water and building sites ---------------------------------------------------

bool karte_t::is_water(koord pos, koord size) const
{
	for(sint32 y = pos.y; y < pos.y + size.y; y++) {
		for(sint32 x = pos.x; x < pos.x + size.x; x++) {
			const koord k((sint16)x, (sint16)y);
			// A tile off the map on any side is no water to build in; testing
			// only its far corner would let areas reach off the left and top.
			if(x < 0 || y < 0 || !is_within_grid_limits(koord((sint16)(x + 1), (sint16)(y + 1)))) {
				return false;
			}
			if(max_hgt(k) > get_water_hgt(k)) {
				return false;
			}
		}
	}
	return true;
}


bool karte_t::square_is_free(koord pos, sint16 w, sint16 h, int *last_y, climate_bits cl) const
{
	if(pos.x < 0 || pos.y < 0 || pos.x + w > cached_grid_size.x || pos.y + h > cached_grid_size.y) {
		return false;
	}
	const grund_t *ref = is_within_limits(pos) ? access_nocheck(pos)->get_kartenboden() : nullptr;
	if(!ref) {
		return false;
	}
	const sint16 ref_height = ref->get_grund_hang() != slope_t::flat ? max_hgt(pos) : ref->get_hoehe();

	for(sint32 y = pos.y + h - 1; y >= pos.y; y--) {
		for(sint32 x = pos.x; x < pos.x + w; x++) {
			const koord k((sint16)x, (sint16)y);
			const planquadrat_t *square = access_nocheck(k);
			const grund_t *gr = square->get_kartenboden();
			bool ok = gr != nullptr;
			if(ok) {
				const slope_t::type s = gr->get_grund_hang();
				const bool doubled = (slope_t::flags[s] & slope_t::doubles) != 0;
				const sint16 top = (sint16)(gr->get_hoehe() + (s != slope_t::flat ? 1 : 0) + (doubled ? 1 : 0));
				ok = top == ref_height && gr->ist_natur() && gr->obj_liste().kann_alle_entfernen(nullptr, 0) == nullptr;
				if(ok) {
					climate c = square->get_climate();
					if((cl & water_climate_bit) && c != water_climate) {
						// Land on the shore counts as water for buildings that
						// stand in it.
						for(const koord &d : koord::neighbours) {
							const planquadrat_t *n = access(k + d);
							if(n && n->get_climate() == water_climate) {
								c = water_climate;
								break;
							}
						}
					}
					ok = (cl & (1 << c)) != 0;
				}
				if(ok && s != slope_t::flat) {
					ok = square->get_boden_in_hoehe(gr->get_hoehe() + 1) == nullptr
						&& (!doubled || square->get_boden_in_hoehe(gr->get_hoehe() + 2) == nullptr);
				}
			}
			if(!ok) {
				if(last_y) {
					*last_y = (int)y;
				}
				return false;
			}
		}
	}
	return true;
}


slist_tpl<koord> *karte_t::find_squares(sint16 w, sint16 h, climate_bits cl, sint16 old_x, sint16 old_y) const
{
	slist_tpl<koord> *list = new slist_tpl<koord>();
	dbg->message("karte_t::finde_plaetze()", "for size (%i,%i) in map (%i,%i)", w, h, cached_grid_size.x, cached_grid_size.y);
	if(w >= cached_grid_size.x) {
		return list;
	}
	for(sint32 x = 0; x + w < cached_grid_size.x; x++) {
		for(sint32 y = x < old_x ? old_y : 0; y + h < cached_grid_size.y; y++) {
			int last_y = (int)y;
			if(square_is_free(koord((sint16)x, (sint16)y), w, h, &last_y, cl)) {
				list->append(koord((sint16)x, (sint16)y));
			}
			else if(last_y > y) {
				// No area reaching the failing row can be free.
				y = last_y;
			}
		}
	}
	return list;
}


// --- climates ------------------------------------------------------------------------

void karte_t::init_height_to_climate()
{
	sint16 borders[MAX_CLIMATES];
	for(int c = 0; c < MAX_CLIMATES; c++) {
		borders[c] = settings.get_climate_border(c);
	}
	borders[water_climate] = borders[arctic_climate] < groundwater ? (sint16)(groundwater - 1) : groundwater;
	for(int c = desert_climate; c < arctic_climate; c++) {
		if(borders[c] > borders[arctic_climate]) {
			// A climate above the snow never occurs on land.
			borders[c] = (sint16)(groundwater - 1);
		}
	}
	for(int h = 0; h < 128; h++) {
		sint16 best = 999;
		uint8 cl = arctic_climate;
		for(int c = 0; c < MAX_CLIMATES; c++) {
			if(borders[c] >= groundwater + h && borders[c] < best) {
				best = borders[c];
				cl = (uint8)c;
			}
		}
		height_to_climate[h] = cl;
	}
}


void karte_t::calc_climate(koord k, bool recalc)
{
	planquadrat_t *square = access(k);
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	if(!gr) {
		return;
	}
	climate cl;
	if(gr->is_water()) {
		cl = water_climate;
	}
	else {
		bool beach = false;
		if(gr->get_hoehe() == groundwater) {
			for(const koord &d : koord::neighbours) {
				const planquadrat_t *n = access(k + d);
				const grund_t *ngr = n ? n->get_kartenboden() : nullptr;
				if(ngr && ngr->is_water()) {
					beach = true;
					break;
				}
			}
		}
		if(beach) {
			cl = desert_climate;
		}
		else {
			const sint16 z = gr->get_hoehe() > groundwater + 1 ? gr->get_hoehe() : (sint16)(groundwater + 1);
			cl = get_climate_at_height((sint16)(z - groundwater));
		}
	}
	square->set_climate_data((uint8)cl);

	if(recalc) {
		recalc_transitions(k);
		for(const koord &d : koord::neighbours) {
			recalc_transitions(k + d);
		}
	}
}


namespace {

// What a square shows its neighbours' transitions: its surface's corner
// heights and its climate. The map pass that recomputes every transition
// reads the neighbours from a copy made before it: on other threads their
// climate bytes take new transition bits and water grounds set their height
// again meanwhile (to the same values, as neither changes in the pass).
struct transition_square_t
{
	sint8 corner[4];
	uint8 climate;
};
transition_square_t *transition_squares = nullptr;

} // namespace


void karte_t::recalc_transitions(koord k)
{
	planquadrat_t *square = access(k);
	grund_t *gr = square ? square->get_kartenboden() : nullptr;
	if(!gr) {
		return;
	}
	if(gr->is_water()) {
		gr->calc_image();
		return;
	}

	sint8 heights[8][4];
	uint8 neighbour_climate[8];
	if(const transition_square_t *copy = transition_squares) {
		const sint32 w = cached_grid_size.x;
		neighbour_heights(*this, k, heights, [copy, w](koord nk, const planquadrat_t *, sint8 out[4]) {
			memcpy(out, copy[nk.x + nk.y * w].corner, 4);
		});
		for(int n = 0; n < 8; n++) {
			const koord nk = get_closest_coordinate(k + koord::neighbours[n]);
			neighbour_climate[n] = copy[nk.x + nk.y * w].climate;
		}
	}
	else {
		get_neighbour_heights(k, heights);
		for(int n = 0; n < 8; n++) {
			const koord nk = get_closest_coordinate(k + koord::neighbours[n]);
			neighbour_climate[n] = (uint8)access_nocheck(nk)->get_climate();
		}
	}

	sint16 own[4];
	ground_corners(gr, own);
	const uint8 own_climate = (uint8)square->get_climate();
	uint8 flags = 0;
	for(int c = 0; c < 4; c++) {
		for(const corner_share_t &share : corner_shares[c]) {
			if(heights[share.neighbour][share.corner] != own[c]) {
				continue;
			}
			const uint8 other = neighbour_climate[share.neighbour];
			if(other > own_climate || other == water_climate) {
				flags |= (uint8)(1 << c);
			}
		}
	}
	square->set_climate_data((uint8)((square->get_climate_data() & 7) | (flags << 4) | (flags ? 8 : 0)));
	gr->calc_image();
}


void karte_t::recalc_transitions_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	for(sint16 y = y_min; y < y_max; y++) {
		for(sint16 x = x_min; x < x_max; x++) {
			recalc_transitions(koord(x, y));
		}
	}
}


void karte_t::copy_transition_squares_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	for(sint16 y = y_min; y < y_max; y++) {
		for(sint16 x = x_min; x < x_max; x++) {
			const koord k(x, y);
			const planquadrat_t *square = access_nocheck(k);
			transition_square_t &copy = transition_squares[x + (sint32)y * cached_grid_size.x];
			surface_corners(*this, k, square, copy.corner);
			copy.climate = (uint8)square->get_climate();
		}
	}
}


void karte_t::recalc_all_transitions()
{
	std::vector<transition_square_t> copy((size_t)cached_grid_size.x * (size_t)cached_grid_size.y);
	transition_squares = copy.data();
	world_xy_loop(&karte_t::copy_transition_squares_loop, 0);
	// A ground's image looks at the walls of the grounds up to five squares
	// north and west of it, made earlier in the same pass: each chunk waits
	// for the chunk above and the one before it, as on one thread.
	world_xy_loop(&karte_t::recalc_transitions_loop, XY_LOOP_CHAINED | XY_LOOP_SHORT_BANDS);
	transition_squares = nullptr;
}


// --- sound ---------------------------------------------------------------------------

bool karte_t::play_sound_area_clipped(koord k, uint16 sound) const
{
	if(!world_ready || !cursor) {
		return false;
	}
	const koord3d at = cursor->get_pos();
	const uint32 d = (uint32)(abs(k.x - at.x) + abs(k.y - at.y));
	if(d <= 99) {
		const sint32 raster = tile_raster_width > 0 ? tile_raster_width : 1;
		const uint32 e = (uint32)((2 * display_get_width()) / raster + (4 * display_get_height()) / raster);
		const uint32 denominator = 64 * d + e;
		const uint32 volume = denominator ? (255 * e) / denominator : 255;
		if(volume >= 9 && sound_switch) {
			sound_play(sound, (uint8)(volume > 255 ? 255 : volume));
		}
	}
	return d < 25;
}

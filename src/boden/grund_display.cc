// How a ground draws itself: the underground view, the back walls and
// fences, the ground image with its transitions, the earth border at the
// map edges, and the object pass with the vehicles of the neighbours
// clipped along the ways.

#include "grund.h"

#include <algorithm>
#include <type_traits>

#include "wasser.h"
#include "wege/weg.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../descriptor/ground_desc.h"
#include "../descriptor/way_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_draw.h"
#include "../display/viewport.h"

namespace {

// Corner heights of a slope.
inline sint16 c_sw(uint8 s) { return (sint16)(s % 3); }
inline sint16 c_se(uint8 s) { return (sint16)((s / 3) % 3); }
inline sint16 c_ne(uint8 s) { return (sint16)((s / 9) % 3); }
inline sint16 c_nw(uint8 s) { return (sint16)(s / 27); }

// The screen height of n levels at raster width w, rounded down (also for
// negative n).
inline sint32 level_pixels(sint32 n, sint32 w)
{
	const sint32 v = n * w * (sint32)env_t::pak_tile_height_step;
	return v >= 0 ? v / 64 : -((-v + 63) / 64);
}

image_id ground_image(const ground_desc_t *d, uint16 i, uint16 j = 0)
{
	return d ? d->get_image_id(i, j) : NO_IMAGE;
}

// Grid and marker indices of a slope.
uint16 grid_index(uint8 s)
{
	if(s > slope_t::max_number) {
		return 0;
	}
	if(ground_desc_t::double_grounds) {
		return (uint16)(c_sw(s) + 3 * c_ne(s) + 9 * c_nw(s));
	}
	const uint8 t = ground_desc_t::slopetable[s];
	return (uint16)(((t >> 1) & 6) | (t & 1));
}

uint16 back_marker_index(uint8 s) { return (uint16)(grid_index(s) + (ground_desc_t::double_grounds ? 27 : 8)); }

uint16 front_marker_index(uint8 s)
{
	if(s > slope_t::max_number) {
		return 0;
	}
	return (uint16)(ground_desc_t::double_grounds ? s % 27 : ground_desc_t::slopetable[s] & 7);
}

grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

weg_t *way_at(const grund_t *gr, uint8 i)
{
	if(i >= grund_t::offsets[(gr->get_flag(grund_t::has_way2) ? 2 : 0) | (gr->get_flag(grund_t::has_way1) ? 1 : 0)]) {
		return nullptr;
	}
	return static_cast<weg_t *>(gr->obj_bei(i));
}

bool has_sidewalk(const grund_t *gr)
{
	const weg_t *road = gr->get_weg(road_wt);
	return road && road->hat_gehweg();
}

// The neighbours touching each corner (sw, se, ne, nw), as index into
// koord::neighbours, and the neighbour's corner there.
struct corner_touch_t { uint8 neighbour, corner; };
const corner_touch_t corner_touch[4][3] = {
	{ { 1, 1 }, { 2, 2 }, { 3, 3 } },
	{ { 3, 2 }, { 4, 3 }, { 5, 0 } },
	{ { 5, 3 }, { 6, 0 }, { 7, 1 } },
	{ { 7, 0 }, { 0, 1 }, { 1, 2 } },
};

// The table of the earth border's top pieces by the corner difference.
const uint8 border_top[5] = { 6, 3, 0, 1, 2 };

// Which corners of a ground further back its own back walls raise, by its
// back image code (negative for buildings, the walls as for the positive
// code): bit 0 the west wall (codes 1 to 120 not a multiple of 11), bit 1
// the north wall (codes 11 to 120).
struct back_code_limits_t
{
	uint8 c[256];
	constexpr back_code_limits_t() : c()
	{
		for(int v = 0; v < 256; v++) {
			const int code = v < 128 ? v : v - 256;
			const int b = code < 0 ? -code : code;
			if(b > 0 && b <= 120) {
				c[v] = (uint8)((b % 11 != 0 ? 1 : 0) | (b >= 11 ? 2 : 0));
			}
		}
	}
};
constexpr back_code_limits_t back_code_limits;

// The corner heights sw, se, ne, nw of every slope value, as c_sw() ...
// c_nw() give them: the walls ask them of the ground and its two neighbours.
struct slope_corners_t
{
	uint8 c[256][4];
	constexpr slope_corners_t() : c()
	{
		for(int s = 0; s < 256; s++) {
			c[s][0] = (uint8)(s % 3);
			c[s][1] = (uint8)((s / 3) % 3);
			c[s][2] = (uint8)((s / 9) % 3);
			c[s][3] = (uint8)(s / 27);
		}
	}
};
constexpr slope_corners_t slope_corners;

// What a ground further back along the diagonal offers the walls in front of
// it, by its slope and the limits of its own back walls (as above): the
// heights in steps of its west corner (sw, or the lower of sw and nw under a
// west wall), its north corner (ne, or the lower of ne and nw under a north
// wall), its south-east corner, and the lowest of nw and the walled corners.
struct diagonal_corners_t
{
	uint8 c[256][4][4];
	constexpr diagonal_corners_t() : c()
	{
		for(int s = 0; s < 256; s++) {
			const int sw = s % 3, se = (s / 3) % 3, ne = (s / 9) % 3, nw = s / 27;
			for(int limits = 0; limits < 4; limits++) {
				const int K = (limits & 1) ? (sw < nw ? sw : nw) : 2;
				const int L = (limits & 2) ? (ne < nw ? ne : nw) : 2;
				const int low_nw = nw < K ? nw : K;
				c[s][limits][0] = (uint8)(sw < K ? sw : K);
				c[s][limits][1] = (uint8)(ne < L ? ne : L);
				c[s][limits][2] = (uint8)se;
				c[s][limits][3] = (uint8)(low_nw < L ? low_nw : L);
			}
		}
	}
};
constexpr diagonal_corners_t diagonal_corners;

// The diagonal's look takes a flat ground's limits without the table: that
// holds only while the table offers a flat ground its height at every
// corner, under any walls of its own.
constexpr bool flat_offers_its_height()
{
	for(int limits = 0; limits < 4; limits++) {
		for(int corner = 0; corner < 4; corner++) {
			if(diagonal_corners.c[slope_t::flat][limits][corner] != 0) {
				return false;
			}
		}
	}
	return true;
}
static_assert(flat_offers_its_height(), "a flat ground's limits on the diagonal are its height");

// A ground further back along the diagonal, at step j of the look and place
// kk (0 west of the diagonal, 1 on it, 2 north of it), lowers the limits of
// the back corners kk - 1, kk and kk + 1 to its offers a, c and b plus
// 32 j (and 32 more at kk 1 for a and b): so every step's limits are 32 j
// above what the three grounds of its square offer together, whichever
// ground looks. A ground offers its height at every corner where it is
// flat; sloped, its corners under its own back walls.
struct diagonal_offer_t
{
	sint32 a, b, c;
};

// Above every back corner's height a ground of the map may have with its
// walls (a corner two steps above the highest sint8 level, and walls up to
// the highest ground west or north of the lowest, at a height step of up
// to 64 pixels), and so above every limit: no ground there, nothing offered.
constexpr sint32 max_noted_step = 64;
constexpr sint32 no_offer = 0x7000;
static_assert((127 + 2) * max_noted_step + (127 + 2 + 128) * max_noted_step < no_offer && no_offer + 32 + 32 * 4 <= 0x7FFF,
	"the limits and no offer fit a diagonal_limits_t entry");

inline diagonal_offer_t diagonal_offer(const grund_t *gr, uint8 ns, sint32 step)
{
	if(!gr) {
		return { no_offer, no_offer, no_offer };
	}
	const sint32 G = gr->get_hoehe() * step;
	if(ns == slope_t::flat) {
		return { G, G, G };
	}
	const uint8 *const d = diagonal_corners.c[ns][back_code_limits.c[(uint8)gr->get_back_image_code()]];
	return { G + d[0] * step, G + d[1] * step, G + std::min(d[2] * step, d[3] * step + 32) };
}

// The limits of the three grounds west (w), north-west (d) and north (n)
// of a square together.
inline void note_offers(grund_t::diagonal_limits_t &noted, const diagonal_offer_t &w, const diagonal_offer_t &d,
	const diagonal_offer_t &n)
{
	noted.at[0] = (sint16)std::min(w.c, d.a + 32);
	noted.at[1] = (sint16)std::min(std::min(w.b, d.c), n.a);
	noted.at[2] = (sint16)std::min(d.b + 32, n.c);
	noted.water = 0;
}

// The piece of wall an edge shows, from the heights (in height steps) by
// which the ground's two near corners stand above the neighbour's: 0 to 8
// for the two heights' parts, 9 and 10 for the crossing ones.
__attribute__((always_inline)) inline sint32 wall_piece(sint16 da, sint16 db)
{
	sint16 p = da, q = db, m = std::min(da, db);
	while(m > 2) {
		p -= 2;
		q -= 2;
		m -= 2;
	}
	if(p != q && m > 0) {
		p -= m;
		q -= m;
	}
	sint32 part;
	if(p < 0 && q > 0) {
		part = 9;
	}
	else if(p > 0 && q < 0) {
		part = 10;
	}
	else {
		part = std::max<sint16>(p, 0) + 3 * std::max<sint16>(q, 0);
	}
	return part;
}

// What an edge adds where the neighbour stands above the ground's near
// corners (da, db against ca, cb, in height steps): its wall's piece in the
// back code (the west edge e 0 in units, the north edge in elevens), whether
// that wall stands against a foundation, and the heights in pixels its
// front and back corners (fc, bc: 0 and 1 west, 1 and 2 north) are raised
// by. The general walls and the pass's noted ones share it so that their
// codes cannot part.
__attribute__((always_inline)) inline void edge_walls(const int e, const grund_t *gr, sint16 da, sint16 db, sint16 ca, sint16 cb,
	sint32 step, sint32 &code, bool &is_building, sint32 (&wh)[3])
{
	if((da > ca || db > cb) && (da > 0 || db > 0)) {
		const sint32 part = wall_piece(da, db);
		code += e == 0 ? part : part * 11;
		if(gr->get_typ() == grund_t::fundament) {
			is_building = true;
		}
	}
	const int fc = e == 0 ? 0 : 1, bc = e == 0 ? 1 : 2;
	if(da > ca) {
		wh[fc] = std::max<sint32>(wh[fc], (da - ca) * step);
	}
	if(db > cb) {
		wh[bc] = std::max<sint32>(wh[bc], (db - cb) * step);
	}
}

} // namespace


bool grund_t::diagonal_limits_apply()
{
	return underground_mode == ugm_none && env_t::pak_tile_height_step <= max_noted_step;
}


void grund_t::note_diagonal_limits(diagonal_limits_t &noted, const planquadrat_t *square, koord k, sint32 map_w)
{
	const sint32 step = env_t::pak_tile_height_step;
	const grund_t *w = k.x > 0 ? square[-1].get_kartenboden() : nullptr;
	const grund_t *d = k.x > 0 && k.y > 0 ? square[-1 - map_w].get_kartenboden() : nullptr;
	const grund_t *n = k.y > 0 ? square[-map_w].get_kartenboden() : nullptr;
	note_offers(noted, diagonal_offer(w, w ? w->get_grund_hang() : 0, step), diagonal_offer(d, d ? d->get_grund_hang() : 0, step),
		diagonal_offer(n, n ? n->get_grund_hang() : 0, step));
}


void grund_t::set_underground_mode(uint8 mode, sint8 level)
{
	underground_mode = mode;
	switch(mode) {
		case ugm_all:
			underground_level = -128;
			break;
		case ugm_level:
			underground_level = level;
			break;
		default:
			underground_mode = ugm_none;
			underground_level = 127;
	}
}


bool grund_t::is_shown() const
{
	if(!ist_karten_boden()) {
		return true;
	}
	switch(underground_mode) {
		case ugm_all:
			return ist_tunnel();
		case ugm_level:
			return pos.z <= underground_level;
		default:
			return true;
	}
}


bool grund_t::is_visible() const
{
	return viewport_t::is_visible(this);
}


slope_t::type grund_t::get_disp_way_slope() const
{
	if(!is_visible()) {
		return slope_t::flat;
	}
	if(ist_bruecke()) {
		if(slope == slope_t::flat) {
			return get_weg_hang();
		}
		return (slope & 7) ? 40 : 80;
	}
	if(ist_tunnel() && ist_karten_boden() && pos.z >= underground_level) {
		return slope_t::flat;
	}
	return slope;
}


void grund_t::mark_image_dirty()
{
	if(image == NO_IMAGE || !karte_t::world) {
		return;
	}
	koord3d p = pos;
	if(underground_mode == ugm_level && p.z > underground_level) {
		p.z = underground_level;
	}
	const viewport_t *vp = karte_t::world->get_viewport();
	if(!vp) {
		return;
	}
	const scr_coord sc = vp->get_screen_coord(p, koord(0, 0));
	display_mark_img_dirty(image, (sint16)sc.x, (sint16)sc.y);
}


void grund_t::calc_back_image(const sint8 hgt, const slope_t::type slope_this)
{
	if(underground_mode == ugm_all || !ist_karten_boden()) {
		clear_flag(draw_as_obj);
		back_image = 0;
		return;
	}
	karte_t *welt = karte_t::world;
	// The commonest ground outside the sliced view: flat and without ways,
	// with the grounds west and north of it and the next two steps back
	// along the diagonal flat at its height (open water, plains). Its edges
	// are level against level ground, so it has no wall and no fence; the
	// look along the diagonal finds every limit at its corner at the first
	// step and every one above at the second, so it hides nothing. These six
	// are the grounds the general case's look reads first; any other ground
	// goes its whole way.
	if(underground_mode != ugm_level && slope_this == slope_t::flat && !hat_wege() && welt) {
		const sint32 map_w = welt->get_size().x, map_h = welt->get_size().y;
		const sint32 x = pos.x, y = pos.y;
		if(x >= 2 && y >= 2 && x < map_w && y < map_h) {
			const planquadrat_t *const at = welt->access_nocheck(koord(0, 0)) + x + y * map_w;
			const auto level = [hgt](const planquadrat_t &square) __attribute__((always_inline)) {
				const grund_t *gr = square.get_kartenboden();
				return gr && gr->get_grund_hang() == slope_t::flat && gr->get_hoehe() == hgt;
			};
			if(level(at[-1]) && level(at[-map_w]) && level(at[-map_w - 1]) && level(at[-map_w - 2]) &&
				level(at[-2 * map_w - 2]) && level(at[-2 * map_w - 1])) {
				clear_flag(draw_as_obj);
				back_image = 0;
				return;
			}
		}
	}
	calc_back_walls(hgt, slope_this);
}


void grund_t::calc_back_image_noted(const sint8 hgt, const slope_t::type slope_this, const planquadrat_t *const square,
	diagonal_limits_t *limits, const bool water)
{
	KEL_ASSERT(diagonal_limits_apply() && karte_t::world && karte_t::world->access(pos.get_2d()) == square && !hat_wege(),
		"the normal view, a ground without ways on the map at its square");
	KEL_ASSERT(water == is_water(), "the ground's kind");
	const karte_t *welt = karte_t::world;
	const sint32 step = env_t::pak_tile_height_step;
	const sint32 map_w = welt->get_size().x;
	const sint32 x = pos.x, y = pos.y;
	const planquadrat_t *const at = square;
	const grund_t *const gw = x > 0 ? at[-1].get_kartenboden() : nullptr;
	const grund_t *const gn = y > 0 ? at[-map_w].get_kartenboden() : nullptr;
	const grund_t *const gd = x > 0 && y > 0 ? at[-map_w - 1].get_kartenboden() : nullptr;
	const uint8 sw = gw ? gw->get_grund_hang() : 0, sn = gn ? gn->get_grund_hang() : 0, sd = gd ? gd->get_grund_hang() : 0;
	const diagonal_offer_t ow = diagonal_offer(gw, sw, step), on = diagonal_offer(gn, sn, step), od = diagonal_offer(gd, sd, step);
	note_offers(*limits, ow, od, on);
	clear_flag(draw_as_obj);
	if(!ist_karten_boden()) {
		back_image = 0;
		return;
	}

	// The edges west and north as calc_back_walls makes them outside the
	// sliced view, for a ground without ways (no way leads over an edge)
	// that is no foundation.
	sint32 wh[3] = { 0, 0, 0 };
	bool fence[2] = { false, false };
	sint32 code = 0;
	bool is_building = false;
	const uint8 *const own = slope_corners.c[slope_this];
	auto edge = [&](const grund_t *gr, const uint8 ns, auto side) __attribute__((always_inline)) {
		constexpr int e = decltype(side)::value;
		if(!gr) {
			return;
		}
		const sint16 front = e == 0 ? own[0] : own[3];
		const sint16 rear = e == 0 ? own[3] : own[2];
		const sint16 nh = gr->get_hoehe();
		if(front == rear && ns == slope_t::flat && nh == hgt + front) {
			return;
		}
		const sint16 back = std::min(front, rear);
		const sint16 left = (sint16)(nh - back);
		const sint16 ca = (sint16)(front - back), cb = (sint16)(rear - back);
		const uint8 *const nc = slope_corners.c[ns];
		const sint16 da = (sint16)(left + (e == 0 ? nc[1] : nc[0]) - hgt);
		const sint16 db = (sint16)(left + (e == 0 ? nc[2] : nc[1]) - hgt);
		if(ca == cb && (da < ca || db < cb) && !(water && gr->is_water())) {
			fence[e] = true;
		}
		edge_walls(e, gr, da, db, ca, cb, step, code, is_building, wh);
	};
	edge(gw, sw, std::integral_constant<int, 0>{});
	edge(gn, sn, std::integral_constant<int, 1>{});
	const sint32 ch0 = (hgt + own[0]) * step + wh[0], ch1 = (hgt + own[3]) * step + wh[1], ch2 = (hgt + own[2]) * step + wh[2];

	// The look along the diagonal: the first step from the three grounds
	// before this one, which give this square's limits, but with a sloped
	// tunnel entry west or north that does not face this ground offering
	// its height flat, as at calc_back_walls's first step; every further
	// step from the limits noted of the square j steps back, plus 32 j. Off
	// the map nothing lies there to hide, and the look ends.
	sint32 m0 = limits->at[0], m1 = limits->at[1], m2 = limits->at[2];
	const bool w_entry = sw != slope_t::flat && gw->ist_tunnel() && ribi_t::backwards[ribi_type(sw)] != ribi_t::west;
	const bool n_entry = sn != slope_t::flat && gn->ist_tunnel() && ribi_t::backwards[ribi_type(sn)] != ribi_t::north;
	if(w_entry || n_entry) {
		diagonal_limits_t first;
		note_offers(first, w_entry ? diagonal_offer(gw, slope_t::flat, step) : ow, od, n_entry ? diagonal_offer(gn, slope_t::flat, step) : on);
		m0 = first.at[0];
		m1 = first.at[1];
		m2 = first.at[2];
	}
	const diagonal_limits_t *back = limits;
	for(sint32 j = 0;;) {
		if(m0 < ch0 || m1 < ch1 || m2 < ch2) {
			set_flag(draw_as_obj);
			break;
		}
		if((m0 > ch0 && m1 > ch1 && m2 > ch2) || ++j == 5 || x < j || y < j) {
			break;
		}
		back -= map_w + 1;
		m0 = back->at[0] + 32 * j;
		m1 = back->at[1] + 32 * j;
		m2 = back->at[2] + 32 * j;
	}

	if(code == 0 && (fence[0] || fence[1])) {
		code = 121 + (fence[0] ? 1 : 0) + (fence[1] ? 2 : 0);
	}
	back_image = (sint8)(code != 0 && is_building ? -code : code);
}


[[gnu::noinline]] void grund_t::calc_back_walls(const sint8 hgt, const slope_t::type slope_this)
{
	karte_t *welt = karte_t::world;
	const sint32 step = env_t::pak_tile_height_step;
	// Walls of a foundation, or against one, show the foundation's images (a
	// negative code); whether this ground is one is asked only when it has
	// walls or fences, as a code of 0 has no sign.
	bool is_building = false;
	// Outside the sliced view every surface ground is visible and shows its
	// own height and slope: the view's rules are asked only in the slice.
	// The walls are worked out by one body made for the slice and one for
	// every other view, so the tests of each neighbour do not ask the view.
	auto walls = [&](auto sliced_view) {
		constexpr bool sliced = decltype(sliced_view)::value;
		const bool isvisible = !sliced || is_visible();
		clear_flag(draw_as_obj);
		// Nearly every ground has no way: no look at its list then.
		const bool has_ways = (flags & (has_way1 | has_way2)) != 0;
		weg_t *w0 = has_ways ? way_at(this, 0) : nullptr, *w1 = has_ways ? way_at(this, 1) : nullptr;
		if((w0 && w0->get_desc() && w0->get_desc()->is_draw_as_obj()) || (w1 && w1->get_desc() && w1->get_desc()->is_draw_as_obj())) {
			set_flag(draw_as_obj);
		}

		// The surfaces around, straight from the map's squares (null outside).
		const planquadrat_t *const plan = welt ? welt->access_nocheck(koord(0, 0)) : nullptr;
		const sint32 map_w = welt ? welt->get_size().x : 0, map_h = welt ? welt->get_size().y : 0;
		const koord k = pos.get_2d();
		auto surface = [plan, map_w, map_h, k](sint32 dx, sint32 dy) -> grund_t * {
			const sint32 x = k.x + dx, y = k.y + dy;
			if((uint16)x >= (uint16)map_w || (uint16)y >= (uint16)map_h) {
				return nullptr;
			}
			return plan[x + y * map_w].get_kartenboden();
		};
		auto disp_height = [](const grund_t *gr) { return sliced ? gr->get_disp_height() : gr->get_hoehe(); };
		auto disp_slope = [](const grund_t *gr) { return sliced ? gr->get_disp_slope() : gr->get_grund_hang(); };

		// wall heights in pixels at the corners sw, nw, ne
		sint32 wh[3] = { 0, 0, 0 };
		bool fence[2] = { false, false };
		sint32 code = 0;
		const uint8 *const own_corners = slope_corners.c[slope_this];
		const sint16 own[4] = { own_corners[0], own_corners[1], own_corners[2], own_corners[3] };

		for(int e = 0; e < 2; e++) {
			// west: front sw, back nw; north: front nw, back ne
			grund_t *gr = e == 0 ? surface(-1, 0) : surface(0, -1);
			if(!gr) {
				continue;
			}
			const sint16 front = e == 0 ? own[0] : own[3];
			const sint16 rear = e == 0 ? own[3] : own[2];
			const uint8 ns = disp_slope(gr);
			// The common case outside the slice: a level edge against a flat
			// ground at the edge's height has no wall, no fence and raises no
			// corner.
			if(!sliced && front == rear && ns == slope_t::flat && disp_height(gr) == hgt + front) {
				continue;
			}
			const sint16 back = std::min(front, rear);
			const sint16 left = (sint16)(disp_height(gr) - back);
			const sint16 ca = (sint16)(front - back), cb = (sint16)(rear - back);
			const uint8 *const nc = slope_corners.c[ns];
			sint16 da = (sint16)(left + (e == 0 ? nc[1] : nc[0]) - hgt);
			sint16 db = (sint16)(left + (e == 0 ? nc[2] : nc[1]) - hgt);
			const bool nv = !sliced || gr->is_visible();

			if(sliced) {
				if(isvisible && !nv) {
					da++;
					db++;
					set_flag(draw_as_obj);
					if(ca == cb) {
						fence[e] = true;
					}
				}
				else {
					if(!isvisible && nv) {
						da = std::max<sint16>(da, 1);
						db = std::max<sint16>(db, 1);
					}
					if(nv && gr->ist_tunnel() && gr->get_hoehe() == underground_level && c_se(gr->get_grund_hang()) > 0) {
						da = db = 0;
					}
				}
				if(isvisible && ist_tunnel() && pos.z == underground_level && c_nw(slope) > 0) {
					const bool sw_raised = c_sw(slope) > 0;
					if((e == 0 && sw_raised) || (e == 1 && !sw_raised)) {
						da = db = 0;
					}
				}
			}

			const ribi_t::ribi dir = e == 0 ? ribi_t::west : ribi_t::north;
			if(ca == cb && (da < ca || db < cb)) {
				const bool way_leads = (w0 && (w0->get_ribi_unmasked() & dir)) || (w1 && (w1->get_ribi_unmasked() & dir));
				if(!way_leads) {
					fence[e] = true;
				}
			}
			// Only a fence set asks the grounds what they are.
			if(fence[e] && ((is_water() && gr->is_water()) || (!isvisible && !nv))) {
				fence[e] = false;
			}

			edge_walls(e, gr, da, db, ca, cb, step, code, is_building, wh);
		}

		// the screen heights of the back corners sw, nw, ne
		const sint16 corner_of[3] = { own[0], own[3], own[2] };
		sint32 ch[3];
		for(int c = 0; c < 3; c++) {
			ch[c] = (hgt + corner_of[c]) * step + wh[c];
		}

		// Could these walls hide a ground further back along the diagonal?
		// Each step back looks at three grounds, one square further west and
		// north each time: west of the diagonal (0), on it (1), north of it
		// (2). Every ground lowers the limits of two or three back corners;
		// the step decides as soon as a limit lies below its corner (the
		// walls hide something) or all lie above (nothing further back can
		// be hidden).
		if(!get_flag(draw_as_obj) && welt) {
			sint32 mh[3];
			// The limits one ground sets at step j, the ground's place `side`
			// (0, 1, 2) a constant so that its offsets fold.
			auto look = [&](const grund_t *gr, const sint32 j, auto side) __attribute__((always_inline)) {
				constexpr int kk = decltype(side)::value;
				const sint32 G = disp_height(gr) * step;
				uint8 ns = disp_slope(gr);
				if(ns == slope_t::flat) {
					// A flat ground offers its height at every corner, under
					// walls or not.
					if(kk > 0) {
						mh[kk - 1] = std::min(mh[kk - 1], G + (64 + 32 * j - 32 * kk));
					}
					mh[kk] = std::min(mh[kk], G + 32 * j);
					if(kk < 2) {
						mh[kk + 1] = std::min(mh[kk + 1], G + (32 * j + 32 * kk));
					}
					return;
				}
				if(kk != 1 && j == 0 && ns != slope_t::flat && gr->ist_tunnel()) {
					const ribi_t::ribi towards = kk == 0 ? ribi_t::west : ribi_t::north;
					if(ribi_t::backwards[ribi_type(ns)] != towards) {
						ns = slope_t::flat;
					}
				}
				const uint8 *const d = diagonal_corners.c[ns][back_code_limits.c[(uint8)gr->get_back_image_code()]];
				if(kk > 0) {
					mh[kk - 1] = std::min(mh[kk - 1], G + d[0] * step + (64 + 32 * j - 32 * kk));
				}
				mh[kk] = std::min(mh[kk], G + 32 * j + std::min(d[2] * step, d[3] * step + 32));
				if(kk < 2) {
					mh[kk + 1] = std::min(mh[kk + 1], G + d[1] * step + (32 * j + 32 * kk));
				}
			};
			// Within the map only squares before this one are looked at, so
			// only the near edges need a test; a ground placed off the map
			// asks the map for each neighbour.
			const sint32 x = k.x, y = k.y;
			const bool inside = (uint16)x < (uint16)map_w && (uint16)y < (uint16)map_h;
			// Five squares from the near edges every square looked at lies
			// on the map.
			const bool far_inside = inside && x >= 5 && y >= 5;
			auto ground_at = [&](sint32 gx, sint32 gy) -> const grund_t * {
				if(!inside) {
					return surface(gx - x, gy - y);
				}
				return gx >= 0 && gy >= 0 ? plan[gx + gy * map_w].get_kartenboden() : nullptr;
			};
			// Far inside, the three squares of a step lie at fixed offsets from
			// one on the diagonal, which moves one row and column a step.
			const planquadrat_t *on_diagonal = far_inside ? plan + x + y * map_w : nullptr;
			for(sint32 j = 0; j < 5; j++) {
				mh[0] = ch[0] + 1;
				mh[1] = ch[1] + 1;
				mh[2] = ch[2] + 1;
				if(far_inside) {
					if(const grund_t *gr = on_diagonal[-1].get_kartenboden()) {
						look(gr, j, std::integral_constant<int, 0>{});
					}
					on_diagonal -= map_w;
					if(const grund_t *gr = on_diagonal[-1].get_kartenboden()) {
						look(gr, j, std::integral_constant<int, 1>{});
					}
					if(const grund_t *gr = on_diagonal[0].get_kartenboden()) {
						look(gr, j, std::integral_constant<int, 2>{});
					}
					on_diagonal -= 1;
				}
				else {
					if(const grund_t *gr = ground_at(x - 1 - j, y - j)) {
						look(gr, j, std::integral_constant<int, 0>{});
					}
					if(const grund_t *gr = ground_at(x - 1 - j, y - 1 - j)) {
						look(gr, j, std::integral_constant<int, 1>{});
					}
					if(const grund_t *gr = ground_at(x - j, y - 1 - j)) {
						look(gr, j, std::integral_constant<int, 2>{});
					}
				}
				if(mh[0] < ch[0] || mh[1] < ch[1] || mh[2] < ch[2]) {
					set_flag(draw_as_obj);
					break;
				}
				if(mh[0] > ch[0] && mh[1] > ch[1] && mh[2] > ch[2]) {
					break;
				}
			}
		}

		if(code == 0 && (fence[0] || fence[1])) {
			code = 121 + (fence[0] ? 1 : 0) + (fence[1] ? 2 : 0);
		}
		back_image = (sint8)(code != 0 && (is_building || get_typ() == fundament) ? -code : code);
	};
	if(underground_mode == ugm_level) {
		walls(std::true_type{});
	}
	else {
		walls(std::false_type{});
	}
}


void grund_t::display_if_visible(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num, bool force_grid)
{
	const sint16 w = raster_tile_width;
	if((underground_mode == ugm_all && !ist_tunnel()) || (underground_mode == ugm_level && pos.z > underground_level)) {
		mark_rect_dirty_clip(xpos, (sint16)(ypos + w / 2), (sint16)(xpos + w - 1), (sint16)(ypos + w - 1), clip_num);
		return;
	}
	if(env_t::draw_earth_border && karte_t::world) {
		const koord size = karte_t::world->get_size();
		if(pos.x == size.x - 1 || pos.y == size.y - 1) {
			display_border(xpos, ypos, w, clip_num);
		}
	}
	if(!get_flag(draw_as_obj)) {
		display_boden(xpos, ypos, w, clip_num, force_grid);
	}
}


void grund_t::display_boden(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num, bool force_grid)
{
	const sint32 w = raster_tile_width;
	const bool visible = is_shown();
	const int dirty = get_flag(grund_t::dirty);
	karte_t *welt = karte_t::world;

	// walls and fences at the back edges
	if(back_image != 0) {
		const sint32 code = back_image < 0 ? -(sint32)back_image : back_image;
		if(code >= 122) {
			const uint16 i = (uint16)(code - 122 + (back_image < 0 ? 3 : 0));
			const image_id img = ground_image(ground_desc_t::fences, i);
			if(img != NO_IMAGE) {
				display_normal(img, xpos, (sint16)(ypos - level_pixels(c_nw(get_disp_slope()), w)), 0, true, dirty, clip_num);
			}
		}
		else {
			const ground_desc_t *list = back_image < 0 ? ground_desc_t::fundament : ground_desc_t::slopes;
			const uint8 s = get_disp_slope();
			const sint8 dh = get_disp_height();
			for(int e = 0; e < 2 && list; e++) {
				const sint32 part = e == 0 ? code % 11 : code / 11;
				if(part == 0) {
					continue;
				}
				const sint16 c = e == 0 ? std::min(c_nw(s), c_sw(s)) : std::min(c_nw(s), c_ne(s));
				if(underground_mode == ugm_level && dh + c > underground_level) {
					continue;
				}
				sint32 yoff = level_pixels(-c, w);
				if(const grund_t *gr = surface_at(pos.get_2d() + (e == 0 ? koord(-1, 0) : koord(0, -1)))) {
					const uint8 ns = gr->get_disp_slope();
					sint16 c1 = e == 0 ? c_ne(ns) : c_sw(ns);
					sint16 c2 = c_se(ns);
					if(!is_shown() && gr->is_visible()) {
						c1 = std::max<sint16>(c1, 1);
						c2 = std::max<sint16>(c2, 1);
					}
					sint32 extra = std::min(c1, c2) - c + gr->get_disp_height() - dh +
						(underground_mode == ugm_level && gr->get_hoehe() > underground_level ? 1 : 0);
					// extension pieces below the wall: one or two levels
					auto piece = [&](int levels) {
						image_id img = ground_image(list, (uint16)((e == 0 ? 21 : 23) + levels));
						if(img == NO_IMAGE) {
							img = ground_image(list, (uint16)((e == 0 ? 0 : 11) + (levels == 1 ? 4 : 8)));
						}
						return img;
					};
					if(c1 == c2) {
						while(extra > 2) {
							display_normal(piece(2), xpos, (sint16)(ypos + yoff), 0, true, dirty, clip_num);
							yoff -= level_pixels(2, w);
							extra -= 2;
						}
					}
					else {
						while(extra > 0) {
							const int levels = extra > 2 ? 2 : (int)extra;
							display_normal(piece(levels), xpos, (sint16)(ypos + yoff), 0, true, dirty, clip_num);
							yoff -= level_pixels(levels, w);
							extra -= 2;
						}
					}
				}
				const image_id wall = ground_image(list, (uint16)(part + (e == 0 ? 0 : 11)));
				if(wall != NO_IMAGE) {
					display_normal(wall, xpos, (sint16)(ypos + yoff), 0, true, dirty, clip_num);
				}
			}
		}
	}

	// the ground image
	if(image == NO_IMAGE) {
		if(dirty) {
			mark_rect_dirty_clip(xpos, (sint16)(ypos + w / 2), (sint16)(xpos + w - 1), (sint16)(ypos + w - 1), clip_num);
		}
	}
	else if(is_water()) {
		const image_id img = ground_image(ground_desc_t::sea, (uint16)image, (uint16)wasser_t::stage);
		const int water_dirty = dirty || wasser_t::change_stage;
		if(img != NO_IMAGE) {
			if(underground_mode == ugm_all) {
				display_blend(img, xpos, ypos, 0, 0x400000, true, water_dirty, clip_num);
			}
			else {
				display_normal(img, xpos, ypos, 0, true, water_dirty, clip_num);
			}
		}
		return;
	}
	else if(visible) {
		display_normal(image, xpos, ypos, 0, true, dirty, clip_num);
		const planquadrat_t *plan = welt ? welt->access(pos.get_2d()) : nullptr;
		const uint8 s = slope;

		// climate transitions at the corners
		if(plan && (plan->get_climate_data() >> 4) != 0 && !has_sidewalk(this)) {
			sint8 heights[8][4];
			welt->get_neighbour_heights(pos.get_2d(), heights);
			uint8 ncl[8];
			for(int n = 0; n < 8; n++) {
				const koord nk = welt->get_closest_coordinate(pos.get_2d() + koord::neighbours[n]);
				ncl[n] = (uint8)welt->access_nocheck(nk)->get_climate();
			}
			const uint8 own_cl = (uint8)plan->get_climate();
			const sint16 corner[4] = { c_sw(s), c_se(s), c_ne(s), c_nw(s) };
			uint8 hi[4], lo[4];
			for(int c = 0; c < 4; c++) {
				hi[c] = own_cl;
				lo[c] = 7;
				const sint16 hc = (sint16)(pos.z + corner[c]);
				for(const corner_touch_t &t : corner_touch[c]) {
					if(heights[t.neighbour][t.corner] == hc) {
						hi[c] = std::max(hi[c], ncl[t.neighbour]);
						lo[c] = std::min(lo[c], ncl[t.neighbour]);
					}
				}
			}
			uint8 flags4 = (uint8)(plan->get_climate_data() >> 4);
			const bool below_snow = welt->get_snowline() - pos.z > 0;
			uint8 beach = 0;
			for(int c = 0; c < 4; c++) {
				if((flags4 & (1 << c)) && own_cl < hi[c] && below_snow) {
					uint8 mask = (uint8)(1 << c);
					for(int d = c + 1; d < 4; d++) {
						if((flags4 & (1 << d)) && hi[d] == hi[c]) {
							mask |= (uint8)(1 << d);
							flags4 &= (uint8)~(1 << d);
						}
					}
					display_alpha(ground_desc_t::get_climate_tile((climate)hi[c], s), ground_desc_t::get_alpha_tile(s, mask), 6,
						xpos, ypos, 0, 0, true, dirty, clip_num);
				}
				if(lo[c] == 0) {
					beach |= (uint8)(1 << c);
				}
			}
			if(beach) {
				if(s == slope_t::flat) {
					display_alpha(ground_image(ground_desc_t::sea, 0, (uint16)wasser_t::stage), ground_desc_t::get_beach_tile(0, beach), 1,
						xpos, ypos, 0, 0, true, dirty || wasser_t::change_stage, clip_num);
				}
				else {
					display_alpha(ground_desc_t::get_water_tile(s), ground_desc_t::get_beach_tile(s, beach), 1,
						xpos, ypos, 0, 0, true, dirty, clip_num);
					if(ground_desc_t::shore) {
						const uint16 ti = ground_desc_t::slopetable[s];
						image_id shore = NO_IMAGE;
						if(pos.z >= welt->get_snowline()) {
							shore = ground_image(ground_desc_t::shore, ti, 1);
						}
						if(shore == NO_IMAGE) {
							shore = ground_image(ground_desc_t::shore, ti, 0);
						}
						if(shore != NO_IMAGE) {
							display_normal(shore, xpos, ypos, 0, true, dirty, clip_num);
						}
					}
				}
			}
		}

		// the snow line running over a slope
		if(s != slope_t::flat && welt && !has_sidewalk(this)) {
			const sint16 above = (sint16)(welt->get_snowline() - pos.z);
			const bool two_high = (slope_t::flags[s] & slope_t::doubles) != 0;
			if(above == 2 && two_high) {
				display_alpha(ground_desc_t::get_snow_tile(s), ground_desc_t::get_alpha_tile(s), 4, xpos, ypos, 0, 0, true, dirty, clip_num);
			}
			else if(above == 1) {
				display_alpha(ground_desc_t::get_snow_tile(s), ground_desc_t::get_alpha_tile(s), 6, xpos, ypos, 0, 0, true, dirty, clip_num);
			}
		}

		if(show_grid || force_grid) {
			const image_id grid = ground_image(ground_desc_t::borders, grid_index(s));
			if(grid != NO_IMAGE) {
				display_normal(grid, xpos, ypos, 0, true, dirty, clip_num);
			}
		}
	}

	// the ways lying on the ground
	if(visible && hat_wege()) {
		const bool clip = (!ist_karten_boden() || get_flag(draw_as_obj)) && !env_t::simple_drawing;
		const sint32 d = -c_nw(get_disp_way_slope()) * ((w * (sint32)env_t::pak_tile_height_step) / 64);
		for(uint8 i = 0; i < offsets[flags / has_way1]; i++) {
			const obj_t *way = obj_bei(i);
			if(!way) {
				continue;
			}
			if(clip) {
				clear_all_poly_clip(clip_num);
				const ribi_t::ribi r = static_cast<const weg_t *>(way)->get_ribi_unmasked();
				const int v = r & (ribi_t::north | ribi_t::west);
				if(r & ribi_t::west) {
					add_poly_clip(xpos + w / 2 - 1, ypos + w / 2 + d, xpos - 1, ypos + 3 * w / 4 + d, v == 9 ? 8 : 24, clip_num);
				}
				if(r & ribi_t::north) {
					add_poly_clip(xpos + w, ypos + 3 * w / 4 + d, xpos + w / 2, ypos + w / 2 + d, v == 9 ? 1 : 17, clip_num);
				}
				activate_ribi_clip(v + (v != 9 ? 16 : 0), clip_num);
			}
			way->display(xpos, ypos, clip_num);
		}
		if(clip) {
			clear_all_poly_clip(clip_num);
		}
	}
}


void grund_t::display_border(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num)
{
	karte_t *welt = karte_t::world;
	if(!welt || pos.z < welt->get_groundwater() || !ground_desc_t::slopes) {
		return;
	}
	const sint32 w = raster_tile_width;
	const sint32 d = pos.z - welt->get_groundwater();
	const sint32 h1 = level_pixels(1, w);
	const koord size = welt->get_size();
	const uint8 s = slope;
	auto draw = [&](uint16 i, sint32 x, sint32 y) {
		const image_id img = ground_desc_t::slopes->get_image_id(i, 0);
		if(img != NO_IMAGE) {
			display_normal(img, (sint16)x, (sint16)y, 0, true, false, clip_num);
		}
	};
	auto edge = [&](sint32 x, sint16 a, sint16 b, uint16 odd, uint16 repeated, uint16 top_add) {
		sint32 y0 = ypos + w / 4 + d * h1;
		const sint16 m = std::min(a, b);
		sint32 i = -m;
		if(-m < d && ((d + m) & 1)) {
			draw(odd, x, y0);
			y0 -= h1;
			i++;
		}
		while(i < d) {
			draw(repeated, x, y0);
			y0 -= 2 * h1;
			i += 2;
		}
		draw((uint16)(top_add + border_top[a - b + 2]), x, y0);
	};
	if(pos.y == size.y - 1) {
		edge(xpos - w / 2, c_sw(s), c_se(s), 15, 19, 11);
	}
	if(pos.x == size.x - 1) {
		edge(xpos + w / 2, c_se(s), c_ne(s), 4, 8, 0);
	}
}


uint8 grund_t::display_obj_bg(sint16 xpos, sint16 ypos, bool is_global, bool draw_ways, bool visible, sint8 clip_num) const
{
	const sint32 w = current_tile_raster_width;
	if(visible) {
		if(is_global && get_flag(marked)) {
			const image_id m = ground_image(ground_desc_t::marker, back_marker_index(get_disp_slope()));
			if(m != NO_IMAGE) {
				display_normal(m, xpos, ypos, 0, true, true, clip_num);
			}
			const grund_t *surface = karte_t::world ? surface_at(pos.get_2d()) : nullptr;
			if(!ist_karten_boden() && surface) {
				const sint8 top = surface->get_disp_height();
				if(pos.z < top) {
					const image_id flat = ground_image(ground_desc_t::marker, ground_desc_t::double_grounds ? 27 : 8);
					for(sint32 h = pos.z + 1; h < top; h++) {
						display_normal(flat, xpos, (sint16)(ypos - level_pixels(h - pos.z, w)), 0, true, true, clip_num);
					}
					const uint8 ss = (uint8)(surface->get_disp_slope() | surface->get_disp_way_slope());
					display_normal(ground_image(ground_desc_t::marker, back_marker_index(ss)), xpos,
						(sint16)(ypos - level_pixels(top - pos.z, w)), 0, true, true, clip_num);
				}
			}
		}
		return objlist.display_obj_bg(xpos, ypos, draw_ways ? 0 : offsets[flags / has_way1], clip_num);
	}
	const uint8 s = underground_mode == ugm_all ? get_grund_hang() : (uint8)slope_t::flat;
	const image_id grid = ground_image(ground_desc_t::borders, grid_index(s));
	if(grid != NO_IMAGE) {
		display_normal(grid, xpos, ypos, 0, true, get_flag(dirty), clip_num);
	}
	if(is_global && get_flag(marked)) {
		display_normal(ground_image(ground_desc_t::marker, back_marker_index(s)), xpos, ypos, 0, true, true, clip_num);
		display_normal(ground_image(ground_desc_t::marker, front_marker_index(s)), xpos, ypos, 0, true, true, clip_num);
	}
	return 255;
}


void grund_t::display_obj_fg(sint16 xpos, sint16 ypos, bool is_global, uint8 start_offset, sint8 clip_num) const
{
	const sint32 w = current_tile_raster_width;
	objlist.display_obj_fg(xpos, ypos, start_offset, clip_num);
	if(is_global && get_flag(marked)) {
		display_normal(ground_image(ground_desc_t::marker, front_marker_index(get_disp_slope())), xpos, ypos, 0, true, true, clip_num);
		const grund_t *surface = karte_t::world ? surface_at(pos.get_2d()) : nullptr;
		if(!ist_karten_boden() && surface && surface->get_disp_height() < pos.z) {
			const sint8 top = surface->get_disp_height();
			const image_id zero = ground_image(ground_desc_t::marker, 0);
			for(sint32 h = pos.z - 1; h > top; h--) {
				display_normal(zero, xpos, (sint16)(ypos - level_pixels(h - pos.z, w)), 0, true, true, clip_num);
			}
			display_normal(ground_image(ground_desc_t::marker, front_marker_index(surface->get_disp_slope())), xpos,
				(sint16)(ypos - level_pixels(top - pos.z, w)), 0, true, true, clip_num);
		}
	}
}


void grund_t::display_obj_all_quick_and_dirty(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 clip_num) const
{
	const sint32 w = raster_tile_width;
	const bool hidden = ist_karten_boden() &&
		((underground_mode == ugm_all && !ist_tunnel()) || (underground_mode == ugm_level && pos.z > underground_level));
	if(hidden) {
		const uint8 s = underground_mode == ugm_all ? get_grund_hang() : (uint8)slope_t::flat;
		display_normal(ground_image(ground_desc_t::borders, grid_index(s)), xpos, ypos, 0, true, get_flag(dirty), clip_num);
		if(is_global && get_flag(marked)) {
			display_normal(ground_image(ground_desc_t::marker, back_marker_index(s)), xpos, ypos, 0, true, true, clip_num);
			display_normal(ground_image(ground_desc_t::marker, front_marker_index(s)), xpos, ypos, 0, true, true, clip_num);
		}
		return;
	}
	const bool marked_global = is_global && get_flag(marked);
	if(marked_global) {
		display_normal(ground_image(ground_desc_t::marker, back_marker_index(get_disp_slope())), xpos, ypos, 0, true, true, clip_num);
	}
	objlist.display_obj_quick_and_dirty(xpos, ypos, offsets[flags / has_way1], clip_num);
	if(marked_global) {
		display_normal(ground_image(ground_desc_t::marker, front_marker_index(get_disp_slope())), xpos, ypos, 0, true, true, clip_num);
		const grund_t *surface = karte_t::world ? surface_at(pos.get_2d()) : nullptr;
		if(!ist_karten_boden() && surface) {
			const sint8 top = surface->get_disp_height();
			if(pos.z > top) {
				const uint16 flat_front = front_marker_index(slope_t::flat);
				for(sint32 h = pos.z - 1; h > top; h--) {
					display_normal(ground_image(ground_desc_t::marker, flat_front), xpos, (sint16)(ypos - level_pixels(h - pos.z, w)), 0, true, true, clip_num);
				}
				display_normal(ground_image(ground_desc_t::marker, front_marker_index(surface->get_disp_slope())), xpos,
					(sint16)(ypos - level_pixels(top - pos.z, w)), 0, true, true, clip_num);
			}
			else if(pos.z < top) {
				for(sint32 h = pos.z + 1; h < top; h++) {
					display_normal(ground_image(ground_desc_t::borders, grid_index(slope_t::flat)), xpos, (sint16)(ypos - level_pixels(h - pos.z, w)), 0, true, true, clip_num);
				}
				const uint8 ss = (uint8)(surface->get_disp_slope() | surface->get_disp_way_slope());
				display_normal(ground_image(ground_desc_t::borders, grid_index(ss)), xpos, (sint16)(ypos - level_pixels(top - pos.z, w)), 0, true, true, clip_num);
			}
		}
	}
}


void grund_t::display_obj_all(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 clip_num) const
{
	if(env_t::simple_drawing) {
		display_obj_all_quick_and_dirty(xpos, ypos, raster_tile_width, is_global, clip_num);
		return;
	}
	const sint32 w = raster_tile_width;
	const sint32 h1 = (w * (sint32)env_t::pak_tile_height_step) / 64;
	clear_all_poly_clip(clip_num);
	const bool visible = is_shown();

	ribi_t::ribi r = ribi_t::none;
	for(uint8 i = 0; i < offsets[flags / has_way1]; i++) {
		if(const weg_t *way = way_at(this, i)) {
			r |= way->get_ribi_unmasked();
		}
	}
	if(r == ribi_t::none && is_water()) {
		r = get_weg_ribi(water_wt);
	}

	if(r == ribi_t::none) {
		const uint8 start = display_obj_bg(xpos, ypos, is_global, true, visible, clip_num);
		if(visible) {
			const uint8 s = objlist.display_obj_vh(xpos, ypos, start, ribi_t::none, true, clip_num);
			display_obj_fg(xpos, ypos, is_global, s, clip_num);
		}
		return;
	}

	const bool ontile = back_image != 0 && is_water();
	const slope_t::type ws = get_disp_way_slope();
	const bool mouth = ist_tunnel() && ist_karten_boden();
	if(mouth) {
		r |= ribi_type(slope);
	}
	const sint32 dn = -(ws / 27) * h1, ds = -((ws / 3) % 3) * h1;
	const bool nw_both = (r & ribi_t::north) && (r & ribi_t::west);
	const int m0 = (!nw_both || back_image == 0) ? 16 : 0;
	if(r & ribi_t::west) {
		add_poly_clip(xpos + w / 2 - 1, ypos + w / 2 + dn, xpos - 1, ypos + 3 * w / 4 + dn, m0 + 8, clip_num);
	}
	if(r & ribi_t::north) {
		add_poly_clip(xpos + w, ypos + 3 * w / 4 + dn, xpos + w / 2, ypos + w / 2 + dn, m0 + 1, clip_num);
	}
	if(r & ribi_t::east) {
		add_poly_clip(xpos + w / 2, ypos + w + ds, xpos + w, ypos + 3 * w / 4 + ds, 18, clip_num);
	}
	if(r & ribi_t::south) {
		add_poly_clip(xpos - 1, ypos + 3 * w / 4 + ds, xpos + w / 2 - 1, ypos + w + ds, 20, clip_num);
	}
	const bool plain = !mouth || ws == slope_t::flat;
	activate_ribi_clip((plain ? (r & 9) : r) + 16, clip_num);

	const uint8 start = display_obj_bg(xpos, ypos, is_global, false, visible, clip_num);
	if(!visible) {
		clear_all_poly_clip(clip_num);
		return;
	}

	// the screen offset of a neighbour by its height difference
	auto lift = [&](const grund_t *n) { return level_pixels(n->get_hoehe() - pos.z, w); };
	auto shown_to = [&](const grund_t *n) { return !mouth || n->is_visible(); };
	const grund_t *nw = nullptr, *ne = nullptr, *sw = nullptr, *se = nullptr;
	grund_t *gr = nullptr;

	if(r & ribi_t::west) {
		if(get_neighbour(gr, invalid_wt, ribi_t::west)) {
			if(shown_to(gr)) {
				gr->display_obj_vh((sint16)(xpos - w / 2), (sint16)(ypos - w / 4 - lift(gr)), 0, ribi_t::west, false, clip_num);
			}
			grund_t *g2 = nullptr;
			if((r & ribi_t::south) && gr->get_neighbour(g2, invalid_wt, ribi_t::north)) {
				nw = g2;
			}
			g2 = nullptr;
			if((r & ribi_t::north) && gr->get_neighbour(g2, invalid_wt, ribi_t::south)) {
				sw = g2;
			}
		}
	}
	if(r & ribi_t::north) {
		gr = nullptr;
		if(get_neighbour(gr, invalid_wt, ribi_t::north)) {
			if(shown_to(gr)) {
				gr->display_obj_vh((sint16)(xpos + w / 2), (sint16)(ypos - w / 4 - lift(gr)), 0, ribi_t::north, false, clip_num);
			}
			grund_t *g2 = nullptr;
			if((r & ribi_t::east) && !nw && gr->get_neighbour(g2, invalid_wt, ribi_t::west)) {
				nw = g2;
			}
			g2 = nullptr;
			if((r & ribi_t::west) && gr->get_neighbour(g2, invalid_wt, ribi_t::east)) {
				ne = g2;
			}
		}
	}
	if((r & (ribi_t::north | ribi_t::west)) && nw) {
		nw->display_obj_vh(xpos, (sint16)(ypos - w / 2 - lift(nw)), 0, ribi_t::northwest, false, clip_num);
	}

	grund_t *east = nullptr, *south = nullptr;
	if(r & ribi_t::east) {
		if(get_neighbour(east, invalid_wt, ribi_t::east)) {
			activate_ribi_clip(18, clip_num);
			const bool ways = get_flag(draw_as_obj) || east->get_flag(draw_as_obj) || !east->ist_karten_boden();
			east->display_obj_bg((sint16)(xpos + w / 2), (sint16)(ypos + w / 4 - lift(east)), is_global, ways, true, clip_num);
		}
		else {
			east = nullptr;
		}
	}
	if(r & ribi_t::south) {
		if(get_neighbour(south, invalid_wt, ribi_t::south)) {
			activate_ribi_clip(20, clip_num);
			const bool ways = get_flag(draw_as_obj) || south->get_flag(draw_as_obj) || !south->ist_karten_boden();
			south->display_obj_bg((sint16)(xpos - w / 2), (sint16)(ypos + w / 4 - lift(south)), is_global, ways, true, clip_num);
		}
		else {
			south = nullptr;
		}
	}

	const uint8 s = objlist.display_obj_vh(xpos, ypos, start, r, true, clip_num);

	if(east) {
		east->display_obj_vh((sint16)(xpos + w / 2), (sint16)(ypos + w / 4 - lift(east)), 0, ribi_t::east, ontile, clip_num);
		grund_t *g2 = nullptr;
		if((r & ribi_t::south) && !ne && east->get_neighbour(g2, invalid_wt, ribi_t::north)) {
			ne = g2;
		}
		g2 = nullptr;
		if((r & ribi_t::north) && east->get_neighbour(g2, invalid_wt, ribi_t::south)) {
			se = g2;
		}
	}
	if(south) {
		south->display_obj_vh((sint16)(xpos - w / 2), (sint16)(ypos + w / 4 - lift(south)), 0, ribi_t::south, ontile, clip_num);
		grund_t *g2 = nullptr;
		if((r & ribi_t::east) && !sw && south->get_neighbour(g2, invalid_wt, ribi_t::west)) {
			sw = g2;
		}
		g2 = nullptr;
		if((r & ribi_t::west) && !se && south->get_neighbour(g2, invalid_wt, ribi_t::east)) {
			se = g2;
		}
	}
	if((r & (ribi_t::north | ribi_t::east)) && ne) {
		ne->display_obj_vh((sint16)(xpos + w), (sint16)(ypos - lift(ne)), 0, ribi_t::northeast, ontile, clip_num);
	}
	if((r & (ribi_t::south | ribi_t::west)) && sw) {
		sw->display_obj_vh((sint16)(xpos - w), (sint16)(ypos - lift(sw)), 0, ribi_t::southwest, ontile, clip_num);
	}
	if((r & (ribi_t::south | ribi_t::east)) && se) {
		se->display_obj_vh(xpos, (sint16)(ypos + w / 2 - lift(se)), 0, ribi_t::southeast, ontile, clip_num);
	}

	if(plain) {
		clear_all_poly_clip(clip_num);
	}
	else {
		activate_ribi_clip((((ws / 3) % 3 != 0 ? 6 : 9) & r) + 16, clip_num);
	}
	display_obj_fg(xpos, ypos, is_global, s, clip_num);
	if(mouth) {
		clear_all_poly_clip(clip_num);
	}
}


void grund_t::display_overlay(sint16 xpos, sint16 ypos)
{
	objlist.display_obj_overlay(xpos, ypos);
	if(get_flag(has_text) && (env_t::show_names & 2)) {
		// A stop shows its waiting goods over its first tile.
		const halthandle_t halt = get_halt();
		if(halt.is_bound() && halt->get_basis_pos3d() == pos) {
			halt->display_status(xpos, ypos);
		}
	}
	clear_flag(dirty);
}

// Map positions to screen pixels and back for the world view.

#include "viewport.h"

#include <algorithm>

#include "../kelworld.h"
#include "../kelplan.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../obj/zeiger.h"
#include "../utils/kelassert.h"
#include "kelgraph.h"
#include "kelgraph_images.h"

namespace {

// Products scaled "/ 64" round toward minus infinity.
inline sint32 div64(sint32 v) { return v >> 6; }

// The corner heights of a slope (base 3: sw + 3 se + 9 ne + 27 nw).
inline sint8 corner_sw(slope_t::type s) { return (sint8)(s % 3); }
inline sint8 corner_se(slope_t::type s) { return (sint8)((s / 3) % 3); }
inline sint8 corner_ne(slope_t::type s) { return (sint8)((s / 9) % 3); }
// No modulo is needed because nw is the last base-3 digit, for slopes up to 80. Slope 5 gives sw
// 2, se 1, ne 0, nw 0.
inline sint8 corner_nw(slope_t::type s) { return (sint8)(s / 27); }
inline sint8 corner_max(slope_t::type s)
{
	sint8 m = corner_sw(s);
	m = std::max(m, corner_se(s));
	m = std::max(m, corner_ne(s));
	return std::max(m, corner_nw(s));
}

} // namespace


viewport_t::viewport_t(karte_t *world_, koord view_tile_, sint16 x_off, sint16 y_off) :
	world(world_),
	view_tile(view_tile_),
	x_offset(x_off),
	y_offset(y_off),
	display_width(0),
	display_height(0),
	tile_size(1)
{
	KEL_ASSERT(world != nullptr, "world");
	metrics_updated();
}


void viewport_t::update_cached_values()
{
	// Has to follow each change of view_tile or centre_offset: get_screen_coord reads only this
	// sum and would otherwise keep the old position.
	screen_to_map_offset = -(view_tile + centre_offset);
}


void viewport_t::metrics_updated()
{
	display_width = display_get_width();
	display_height = display_get_height();
	// At least 1, since tile_size is a divisor here and in odd_correction.
	tile_size = tile_raster_width > 0 ? tile_raster_width : 1;
	// Puts view_tile near the middle of the screen. At 640 x 480 with tile_size 64 this is (-5 -
	// 7, 5 - 7) = (-12, -2), so get_screen_coord draws view_tile at (32 * 10, 16 * 14) = (320,
	// 224) when both pixel offsets are 0.
	centre_offset = koord((sint16)(-display_width / (2 * tile_size) - display_height / tile_size),
	                      (sint16)(display_width / (2 * tile_size) - display_height / tile_size));
	update_cached_values();
}


void viewport_t::rotate90(sint16 y_size)
{
	// A view tile with both coordinates negative is left alone. With y_size 100, (10, 20) becomes
	// (80, 10).
	if(view_tile.x >= 0 || view_tile.y >= 0) {
		view_tile = koord((sint16)(y_size - view_tile.y), view_tile.x);
	}
	update_cached_values();
}


void viewport_t::set_viewport_ij_offset(koord k)
{
	// Holds until the next metrics_updated, which computes centre_offset anew.
	centre_offset = k;
	update_cached_values();
}


sint16 viewport_t::odd_correction() const
{
	// Added by get_screen_coord and subtracted by the conversions back, so all must use it alike.
	// Width 704 with tile_size 64 gives 11, which is odd, hence 16 pixels.
	return (display_width / tile_size) & 1 ? (sint16)(tile_size / 4) : 0;
}


scr_coord viewport_t::get_screen_coord(koord3d pos, koord off) const
{
	const sint32 w = tile_size, hw = w / 2, qw = w / 4;
	const sint32 s = env_t::pak_tile_height_step;
	const koord r = pos.get_2d() + screen_to_map_offset;
	const sint32 x = hw * (r.x - r.y) + div64(off.x * w) + x_offset;
	const sint32 y = qw * (r.x + r.y) + div64((off.y - s * pos.z) * w) + odd_correction() + y_offset;
	return scr_coord((sint16)x, (sint16)y);
}


scr_rect viewport_t::square_footprint(sint32 x, sint32 y_high, sint32 y_low, sint32 w)
{
	const sint32 hw = w / 2;
	// Clamped so that far-off squares do not wrap round onto the screen; the size needs its own
	// limit because clamped edges can lie 65535 apart. With w 64, x 100 and both heights 200 the
	// result is (68, -56), 128 x 352.
	const sint32 x1 = std::clamp<sint32>(x - hw, -32768, 32767), x2 = std::clamp<sint32>(x + w + hw, -32768, 32767);
	const sint32 y1 = std::clamp<sint32>(y_high - 4 * w, -32768, 32767), y2 = std::clamp<sint32>(y_low + w + hw, -32768, 32767);
	return scr_rect((sint16)x1, (sint16)y1, (sint16)std::min<sint32>(x2 - x1, 32767), (sint16)std::min<sint32>(y2 - y1, 32767));
}


void viewport_t::mark_square_dirty(koord3d pos) const
{
	if(tile_size <= 0) {
		return;
	}
	if(grund_t::underground_mode == grund_t::ugm_level && pos.z > grund_t::underground_level) {
		pos.z = grund_t::underground_level;
	}
	const scr_coord sc = get_screen_coord(pos, koord(0, 0));
	// One pixel more each way: the view rounds heights down, this rounds
	// them towards zero.
	const scr_rect r = square_footprint(sc.x, sc.y - 1, sc.y + 1, tile_size);
	mark_rect_dirty_wc(r.x, r.y, (sint16)(r.x + r.w - 1), (sint16)(r.y + r.h - 1));
}


koord viewport_t::get_map2d_coord(koord3d pos) const
{
	const sint32 w = tile_size, hw = w / 2, qw = w / 4;
	const sint32 t = div64(pos.z * w * (sint32)env_t::pak_tile_height_step);
	// Rounds to the nearest whole tile step, with the sign of t. For tile_size 64 and a height
	// step of 16, z = 2 gives t = 32 and d = (32 + 16) / 32 = 1.
	const sint32 d = hw > 0 ? (t >= 1 ? (t + qw) / hw : (t - qw) / hw) : 0;
	return koord((sint16)(pos.x - d), (sint16)(pos.y - d));
}


koord viewport_t::scale_offset(koord k) const
{
	// Rounds toward zero, unlike div64: at tile_size 32 an x of -3 gives -1, not -2.
	const sint16 v = (sint16)((sint32)k.x * tile_size / 64);
	return koord(v, v);
}


void viewport_t::change_world_position(koord tile, sint16 x_off, sint16 y_off)
{
	const sint32 w = tile_size, hw = w / 2, qw = w / 4;
	// Whole tile widths in x_off become tile steps, leaving less than one width as the offset. At
	// tile_size 64, x_off 70 moves the view by (-1, +1) and leaves 6; below, y_off 40 moves it by
	// (-1, -1) and leaves 8.
	const sint32 q = x_off / w;
	const sint16 rx = (sint16)(x_off - q * w);
	koord t((sint16)(tile.x - q), (sint16)(tile.y + q));
	t = world->get_closest_coordinate(t);
	sint32 v = 0;
	if(hw > 0) {
		v = y_off > 0 ? (y_off + qw) / hw : (y_off - qw) / hw;
	}
	t = t - koord((sint16)v, (sint16)v);
	const sint16 ry = (sint16)(y_off - hw * v);
	// An unchanged view returns before set_dirty, so it causes no redraw.
	if(t == view_tile && rx == x_offset && ry == y_offset) {
		return;
	}
	view_tile = t;
	x_offset = rx;
	y_offset = ry;
	world->set_dirty();
	update_cached_values();
}


void viewport_t::change_world_position(koord3d pos)
{
	followed_convoy = convoihandle_t();
	change_world_position(world->get_closest_coordinate(get_map2d_coord(pos)), 0, 0);
}


void viewport_t::change_world_position(koord3d pos, koord off, scr_coord sc)
{
	const sint32 w = tile_size, hw = w / 2, qw = w / 4;
	const sint32 s = env_t::pak_tile_height_step;
	const koord r = pos.get_2d() - centre_offset;
	const sint32 A = hw * (r.x - r.y);
	const sint32 B = qw * (r.x + r.y);
	const sint32 X = sc.x - A - div64(off.x * w);
	const sint32 Y = sc.y - B - odd_correction() - div64((off.y - s * pos.z) * w);
	if(qw == 0) {
		return;
	}
	// Solves get_screen_coord for the view tile (j, i), where X = hw * (i - j) and Y = -qw * (i +
	// j) plus the offsets. At tile_size 64, X = 64 and Y = -96 give T = 192, j = 2, i = 4 and no
	// remainder; any remainder is passed on as pixel offsets.
	const sint32 T = -hw * Y / qw;
	const sint32 we = w & ~1;
	const sint32 j = (T - X) / we;
	const sint32 i = (T + X) / we;
	change_world_position(koord((sint16)j, (sint16)i), (sint16)(X - hw * (i - j)), (sint16)(Y + qw * (i + j)));
}


bool viewport_t::is_visible(const grund_t *gr)
{
	const bool top = gr->ist_karten_boden();
	const sint8 h = gr->get_hoehe();
	const sint8 level = grund_t::underground_level;
	if(gr->get_typ() == grund_t::tunnelboden) {
		switch(grund_t::underground_mode) {
			case grund_t::ugm_all:
				return true;
			case grund_t::ugm_level:
				// A tunnel whose slope reaches up to the level counts too: height 2 with a highest
				// corner of 1 shows at level 3.
				return h == level || h + corner_max(gr->get_grund_hang()) == level || (h <= level && top);
			default:
				return top;
		}
	}
	switch(grund_t::underground_mode) {
		case grund_t::ugm_all:
			return false;
		case grund_t::ugm_level:
			return h <= level;
		default:
			return true;
	}
}


bool viewport_t::accept_ground(const grund_t *gr) const
{
	if(!is_visible(gr)) {
		return false;
	}
	// While a cursor exists, a bare tunnel or monorail ground is passed over, so the search can go
	// on to what lies below.
	if(gr->get_typ() == grund_t::tunnelboden || gr->get_typ() == grund_t::monorailboden) {
		return (gr->hat_wege() && gr->obj_bei(0) != nullptr) || gr->suche_obj(obj_t::leitung) != nullptr
		    || world->get_zeiger() == nullptr;
	}
	return true;
}


grund_t *viewport_t::get_ground_on_screen_coordinate(scr_coord sc, sint16 &x, sint16 &y, bool grid_coordinates) const
{
	const sint32 w = tile_size, hw = w / 2, qw = w / 4;
	const sint32 s = env_t::pak_tile_height_step;
	sint32 hmax, hmin;
	if(grund_t::underground_mode == grund_t::ugm_all) {
		hmax = world->get_max_height();
		hmin = world->get_min_height();
	}
	else {
		hmax = std::min<sint32>(grund_t::underground_level, world->get_max_height());
		hmin = std::min<sint32>(grund_t::underground_level, world->get_groundwater() - 4);
	}
	if(hmax < hmin || qw == 0) {
		return nullptr;
	}
	// Measured from the top of a tile's diamond, which lies at (hw, hw) from its get_screen_coord
	// position. Horizontal distance is halved because a diamond is twice as wide as high.
	const sint32 xs = (sc.x - hw - x_offset) / 2;
	const sint32 ys = sc.y - hw - y_offset - odd_correction();
	const sint32 A = ys + xs, B = ys - xs;
	const koord size = world->get_size();

	grund_t *fallback = nullptr;
	koord fallback_pos;
	// From the top down, because higher ground hides what is behind it; each height puts a
	// different tile under the same point.
	for(sint32 h = hmax; h >= hmin; h--) {
		const sint32 e = div64(h * w * s);
		// The view's tile is added before dividing, so that truncation rounds down for tiles on
		// the map. At tile_size 64, a point 20 pixels below the diamond's top adds 10 / 16, the
		// same tile; 32 pixels adds 16 / 16, the next one.
		x = (sint16)((qw * (view_tile.x + centre_offset.x) + (A + e) / 2) / qw);
		y = (sint16)((qw * (view_tile.y + centre_offset.y) + (B + e) / 2) / qw);
		const planquadrat_t *plan = world->access(koord(x, y));
		if(plan) {
			grund_t *gr = plan->get_boden_in_hoehe((sint16)h);
			if(gr) {
				if(accept_ground(gr)) {
					return gr;
				}
				if(!fallback && gr->ist_karten_boden()) {
					fallback = gr;
					fallback_pos = koord(x, y);
				}
			}
		}
		// On the first pass of the level view, the surface tile under the point replaces any
		// fallback, even with null.
		if(grund_t::underground_mode == grund_t::ugm_level && h == hmax) {
			fallback = plan ? plan->get_kartenboden() : nullptr;
			fallback_pos = koord(x, y);
		}
		// Tried apart from the plan above, since a grid point on the far edge has x or y equal to
		// the map size, where no tile exists.
		if(grid_coordinates) {
			if(grund_t *gr = lookup_gridcoords(world, koord3d(x, y, (sint8)h))) {
				return gr;
			}
		}
		if(plan && x < size.x - 1 && y < size.y - 1) {
			if(grund_t *gr = plan->get_boden_in_hoehe((sint16)(h + 1))) {
				if(accept_ground(gr)) {
					return gr;
				}
				if(!fallback && gr->ist_karten_boden()) {
					fallback = gr;
					fallback_pos = koord(x, y);
				}
			}
		}
	}
	// The loop has since overwritten x and y, so the fallback's own tile must be put back.
	if(fallback) {
		x = fallback_pos.x;
		y = fallback_pos.y;
	}
	return fallback;
}


koord3d viewport_t::get_new_cursor_position(scr_coord sc, bool grid_coordinates) const
{
	const zeiger_t *cursor = world->get_zeiger();
	// A quarter tile down is half a tile along both map axes, so the truncating search picks the
	// nearest grid point instead of the tile's own corner.
	if(!cursor || cursor->get_yoff() != 4) {
		sc.y = (sint16)(sc.y + tile_size / 4);
	}
	sint16 x = 0, y = 0;
	const grund_t *gr = get_ground_on_screen_coordinate(sc, x, y, grid_coordinates);
	if(!gr) {
		return koord3d::invalid;
	}
	sint8 c = 0;
	// A grid point is normally the nw corner of its tile. On the far edges lookup_gridcoords
	// returned the tile before it, so the point is that tile's ne, sw or se corner. A hidden
	// fallback ground adds no corner height.
	if(grid_coordinates && is_visible(gr)) {
		const koord size = world->get_size();
		const slope_t::type sl = gr->get_grund_hang();
		const bool far_x = x == size.x, far_y = y == size.y;
		if(far_x && far_y) {
			c = corner_se(sl);
		}
		else if(far_x) {
			c = corner_ne(sl);
		}
		else if(far_y) {
			c = corner_sw(sl);
		}
		else {
			c = corner_nw(sl);
		}
	}
	sint8 h = gr->get_hoehe();
	if(grund_t::underground_mode == grund_t::ugm_level && h > grund_t::underground_level) {
		h = grund_t::underground_level;
	}
	return koord3d(x, y, (sint8)(c + h));
}


grund_t *lookup_gridcoords(const karte_t *world, koord3d pos)
{
	const koord size = world->get_size();
	koord k = pos.get_2d();
	// Only the far edge itself is pulled back: on a map 128 wide, x = 128 uses tile 127, while 129
	// stays outside.
	if(k.x == size.x) {
		k.x--;
	}
	if(k.y == size.y) {
		k.y--;
	}
	const planquadrat_t *plan = world->access(k);
	return plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
}

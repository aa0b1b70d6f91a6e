// Drawing primitives: boxes, lines, frames, circles, curves and the band
// scroll of the news ticker.

#include "kelgraph_prims.h"

#include <algorithm>
#include <cstring>

#include "clip.h"
#include "kelgraph.h"
#include "kelgraph_pixels.h"

namespace {

// Bounds left <= x < right, top <= y < bottom, never beyond the frame buffer.
struct bounds_t
{
	// The right and bottom edges are exclusive. Bounds with l >= r or t >= b are empty and may
	// even be crossed; the drawing code tests for that and draws nothing.
	int l, r, t, b;
};

bounds_t screen_bounds()
{
	// Without a frame buffer the bounds are empty, so the routines that cut to them return before
	// they use the null pointer.
	if(textur == nullptr) {
		return { 0, 0, 0, 0 };
	}
	return { 0, std::max<int>(disp_width, 0), 0, std::max<int>(disp_height, 0) };
}

bounds_t clip_bounds(sint8 clip_num)
{
	const clip_rect_t cr = display_get_clip_wh(clip_num);
	const bounds_t s = screen_bounds();
	// The intersection of clip rectangle and screen, with xx and yy taken as exclusive ends. A
	// clip rectangle wholly off the screen gives crossed bounds, for example l = 700 with r = 640.
	return { std::max<int>(cr.x, s.l), std::min<int>(cr.xx, s.r), std::max<int>(cr.y, s.t), std::min<int>(cr.yy, s.b) };
}

// Fills the rectangle of int extent cut to the bounds (already within the
// screen).
void fill_cut(int x, int y, int w, int h, system_color_t colour, bool dirty, const bounds_t &bd)
{
	if(w <= 0 || h <= 0) {
		return;
	}
	// The sums are made in int, so an edge past the sint16 range does not wrap. A box at x = -5
	// with w = 20 on an unclipped screen is cut to 0 <= x < 15.
	const int x1 = std::max(x, bd.l);
	const int x2 = std::min(x + w, bd.r);
	const int y1 = std::max(y, bd.t);
	const int y2 = std::min(y + h, bd.b);
	if(x1 >= x2 || y1 >= y2) {
		return;
	}
	if(dirty) {
		// The marking calls take inclusive corners, hence the - 1. display_note_drawn below is
		// called whether or not dirty is set.
		mark_rect_dirty_wc((sint16)x1, (sint16)y1, (sint16)(x2 - 1), (sint16)(y2 - 1));
	}
	display_note_drawn(x1, y1, x2 - 1, y2 - 1);
	const int n = x2 - x1;
	system_color_t *p = textur + (size_t)y1 * disp_width + x1;
	// Narrow rows go pixel by pixel, because the block at p + n - 8 would begin before the row.
	if(n < 8) {
		for(int row = y1; row < y2; row++, p += disp_width) {
			std::fill(p, p + n, colour);
		}
		return;
	}
	// Eight pixels a store; the last block of a row overlaps the one
	// before it (the bars and window backgrounds fill whole screen widths).
	const uint64 four = (uint64)colour * 0x0001000100010001ull;
	// The multiplication repeats the colour in all four 16-bit lanes: 0x1234 becomes
	// 0x1234123412341234. Two of these make one block of eight pixels.
	const uint64 block[2] = { four, four };
	for(int row = y1; row < y2; row++, p += disp_width) {
		// For n = 20 the blocks start at 0 and 8, and the final one at 12 writes 12..15 again with
		// the same colour. For n = 8 only the final one is stored.
		for(int i = 0; i < n - 8; i += 8) {
			memcpy(p + i, block, 16);
		}
		memcpy(p + n - 8, block, 16);
	}
}

inline void set_point(int x, int y, system_color_t colour, const bounds_t &bd)
{
	// The test has to precede the index, as an x outside the row would land in a neighbouring row.
	if(x >= bd.l && x < bd.r && y >= bd.t && y < bd.b) {
		textur[(size_t)y * disp_width + x] = colour;
		mark_rect_dirty_wc((sint16)x, (sint16)y, (sint16)x, (sint16)y);
		display_note_drawn(x, y, x, y);
	}
}

void vline_cut(sint16 x, sint16 y, sint16 h, system_color_t colour, bool dirty, const bounds_t &bd)
{
	// A column is either wholly inside or outside horizontally, so x is tested here and only the
	// vertical extent is cut.
	if(x < bd.l || x >= bd.r || h <= 0) {
		return;
	}
	const int y1 = std::max<int>(y, bd.t);
	const int y2 = std::min<int>(y + h, bd.b);
	if(y1 >= y2) {
		return;
	}
	if(dirty) {
		mark_rect_dirty_wc(x, (sint16)y1, x, (sint16)(y2 - 1));
	}
	display_note_drawn(x, y1, x, y2 - 1);
	system_color_t *p = textur + (size_t)y1 * disp_width + x;
	for(int row = y1; row < y2; row++, p += disp_width) {
		*p = colour;
	}
}

void ddd_box(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t tl, system_color_t rb, bool dirty, const bounds_t &bd)
{
	// The rows run the full width, so the top corners get tl and the bottom corners rb; the
	// columns fit between them. With h = 1 both rows coincide and rb, drawn last, stays.
	fill_cut(x, y, w, 1, tl, dirty, bd);
	fill_cut(x, y + h - 1, w, 1, rb, dirty, bd);
	if(h >= 3) {
		fill_cut(x, y + 1, 1, h - 2, tl, dirty, bd);
		fill_cut(x + w - 1, y + 1, 1, h - 2, rb, dirty, bd);
	}
}

// The points of a line from (x0, y0) to (x1, y1), in order.
template<class F> void line_points(sint16 x0, sint16 y0, sint16 x1, sint16 y1, F f)
{
	const sint64 dx = (sint64)x1 - x0;
	const sint64 dy = (sint64)y1 - y0;
	// The longer of the two distances gives the number of steps, so neighbouring points are at
	// most one pixel apart on either axis. The minimum of 1 avoids a division by zero when both
	// ends are equal; that point is then visited twice.
	const sint64 n = std::max<sint64>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy), 1);
	// From (0, 0) to (4, 2), n is 4, sx 65536 and sy 32768, so y runs 0, 0, 1, 1, 2. A distance
	// can reach 65535, and its product with 65536 needs more than 32 bits.
	const sint64 sx = dx * 65536 / n;
	const sint64 sy = dy * 65536 / n;
	sint64 px = (sint64)x0 * 65536;
	sint64 py = (sint64)y0 * 65536;
	for(sint64 i = 0; i <= n; i++) {
		f((int)(px >> 16), (int)(py >> 16));
		px += sx;
		py += sy;
	}
}

} // namespace


void display_fb_internal(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty,
                         sint16 left, sint16 right, sint16 top, sint16 bottom)
{
	const bounds_t s = screen_bounds();
	// The caller's bounds can only narrow the screen, never widen it.
	const bounds_t bd = { std::max<int>(left, s.l), std::min<int>(right, s.r), std::max<int>(top, s.t), std::min<int>(bottom, s.b) };
	fill_cut(x, y, w, h, colour, dirty, bd);
}


void display_fillbox_wh_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty)
{
	fill_cut(x, y, w, h, colour, dirty, screen_bounds());
}


void display_fillbox_wh_clip_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty, sint8 clip_num)
{
	fill_cut(x, y, w, h, colour, dirty, clip_bounds(clip_num));
}


void display_vline_wh_rgb(sint16 x, sint16 y, sint16 h, system_color_t colour, bool dirty)
{
	vline_cut(x, y, h, colour, dirty, screen_bounds());
}


void display_vline_wh_clip_rgb(sint16 x, sint16 y, sint16 h, system_color_t colour, bool dirty, sint8 clip_num)
{
	vline_cut(x, y, h, colour, dirty, clip_bounds(clip_num));
}


void display_blend_wh_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, int percent)
{
	const bounds_t bd = clip_bounds(0);
	if(w <= 0 || h <= 0) {
		return;
	}
	const int x1 = std::max<int>(x, bd.l);
	const int x2 = std::min<int>(x + w, bd.r);
	const int y1 = std::max<int>(y, bd.t);
	const int y2 = std::min<int>(y + h, bd.b);
	if(x1 >= x2 || y1 >= y2) {
		return;
	}
	// Shares outside 0..100 percent would mix channels into their
	// neighbours; they mean none or all of the colour.
	const int d = std::clamp(percent, 0, 100) * 64 / 100;
	// The share is counted in 64ths and rounded down: 25 percent is 16, 30 percent is 19, and 1
	// percent becomes 0 and draws nothing.
	if(d == 0) {
		return;
	}
	// The full colour needs no mixing. This comes before the display_note_drawn call below because
	// fill_cut makes its own.
	if(d == 64) {
		fill_cut(x1, y1, x2 - x1, y2 - y1, colour, false, bd);
		return;
	}
	display_note_drawn(x1, y1, x2 - 1, y2 - 1);
	const int n = x2 - x1;
	// Shares of 16, 32 and 48 are 25, 50 and 75 percent and use outline[0], [1] and [2], so the
	// tables must be filled before this is called.
	if(d % 16 == 0) {
		for(int row = y1; row < y2; row++) {
			outline[d / 16 - 1](textur + (size_t)row * disp_width + x1, nullptr, colour, (sint16)n);
		}
		return;
	}
	// The channel layout follows the routines in use.
	const bool rgb555 = blend[0] == pix_blend25_15;
	const int rs = rgb555 ? 10 : 11;
	const int gm = rgb555 ? 31 : 63;
	const int cr = colour >> rs & 31, cg = colour >> 5 & gm, cb = colour & 31;
	for(int row = y1; row < y2; row++) {
		system_color_t *p = textur + (size_t)row * disp_width + x1;
		for(int i = 0; i < n; i++) {
			const int r = p[i] >> rs & 31, g = p[i] >> 5 & gm, b = p[i] & 31;
			// Moves each channel d/64 of the way to the colour, rounding down: with d = 19, red 0
			// towards 31 gives 0 + (589 >> 6) = 9, and red 31 towards 0 gives 31 - 10 = 21. The
			// result stays between the two values, so it cannot spill into another channel.
			const int nr = r + (((cr - r) * d) >> 6);
			const int ng = g + (((cg - g) * d) >> 6);
			const int nb = b + (((cb - b) * d) >> 6);
			p[i] = (system_color_t)((nr << rs) | (ng << 5) | nb);
		}
	}
}


void display_array_wh(sint16 x, sint16 y, sint16 w, sint16 h, const system_color_t *pixels)
{
	const bounds_t bd = clip_bounds(0);
	if(w <= 0 || h <= 0 || pixels == nullptr) {
		return;
	}
	const int x1 = std::max<int>(x, bd.l);
	const int x2 = std::min<int>(x + w, bd.r);
	const int y1 = std::max<int>(y, bd.t);
	const int y2 = std::min<int>(y + h, bd.b);
	if(x1 >= x2 || y1 >= y2) {
		return;
	}
	mark_rect_dirty_wc((sint16)x1, (sint16)y1, (sint16)(x2 - 1), (sint16)(y2 - 1));
	display_note_drawn(x1, y1, x2 - 1, y2 - 1);
	for(int row = y1; row < y2; row++) {
		// Skips what was cut off at the top and left: with x = -3 and x1 = 0 each row starts at
		// its fourth pixel. The step between rows is the full w, not the visible width.
		const system_color_t *src = pixels + (size_t)(row - y) * w + (x1 - x);
		memcpy(textur + (size_t)row * disp_width + x1, src, (size_t)(x2 - x1) * sizeof(system_color_t));
	}
}


void display_ddd_box_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t tl, system_color_t rb, bool dirty)
{
	ddd_box(x, y, w, h, tl, rb, dirty, screen_bounds());
}


void display_ddd_box_clip_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t tl, system_color_t rb)
{
	ddd_box(x, y, w, h, tl, rb, true, clip_bounds(0));
}


void display_direct_line_rgb(sint16 x0, sint16 y0, sint16 x1, sint16 y1, system_color_t colour)
{
	const bounds_t bd = clip_bounds(0);
	line_points(x0, y0, x1, y1, [&](int px, int py) { set_point(px, py, colour, bd); });
}


void display_direct_line_dotted_rgb(sint16 x0, sint16 y0, sint16 x1, sint16 y1, sint16 draw, sint16 gap, system_color_t colour)
{
	const bounds_t bd = clip_bounds(0);
	// Counts the points of the current dash or gap. With draw = 3 and gap = 2, points 0 and 1 are
	// set, 2 and 3 skipped, 4 to 6 set, 7 and 8 skipped.
	int n = 0;
	bool drawing = true;
	line_points(x0, y0, x1, y1, [&](int px, int py) {
		if(drawing) {
			// Without a gap the line stays solid.
			if(n + 1 == draw && gap > 0) {
				n = 0;
				drawing = false;
			}
			else {
				n++;
			}
		}
		else {
			n++;
			if(n >= gap) {
				drawing = true;
				n = 0;
			}
		}
		// Tested after the state has changed, so the point that ends a dash is already skipped and
		// the one that ends a gap is set.
		if(drawing) {
			set_point(px, py, colour, bd);
		}
	});
}


namespace {

// A point of a circle, dropped outside the bounds.
void circle_point(sint64 px, sint64 py, system_color_t colour, const bounds_t &bd)
{
	// Tested in 64 bits before the casts, so a far point of a huge circle cannot wrap round into
	// the screen.
	if(px >= bd.l && px < bd.r && py >= bd.t && py < bd.b) {
		set_point((int)px, (int)py, colour, bd);
	}
}

// The four points where a circle of radius r around (x, y) meets the axes,
// then the midpoint walk of one octant: step(k, c) at each of its points,
// which the caller mirrors into the other seven.
template<class F>
void walk_circle(sint64 x, sint64 y, sint64 r, system_color_t colour, const bounds_t &bd, F &&step)
{
	circle_point(x, y + r, colour, bd);
	circle_point(x, y - r, colour, bd);
	circle_point(x + r, y, colour, bd);
	circle_point(x - r, y, colour, bd);
	// The sign of f tells whether the next point would lie outside the circle, in which case c
	// moves in by one. For r = 3 the steps are (1, 3) and (2, 2), then k < c ends the walk. With r
	// = 0 there are no steps, just the centre.
	sint64 f = 1 - r, ddy = -2 * r, k = 0, c = r;
	while(k < c) {
		if(f >= 0) {
			c--;
			f += ddy + 2;
			ddy += 2;
		}
		k++;
		f += 2 * k + 1;
		step(k, c);
	}
}

} // namespace


void display_circle_rgb(sint16 x, sint16 y, int radius, system_color_t colour)
{
	const bounds_t bd = clip_bounds(0);
	auto point = [&](sint64 px, sint64 py) { circle_point(px, py, colour, bd); };
	walk_circle(x, y, radius, colour, bd, [&](sint64 k, sint64 c) {
		// Points on a diagonal, where k equals c, are set twice, which does no harm with a solid
		// colour.
		point(x + k, y + c);
		point(x - k, y + c);
		point(x + k, y - c);
		point(x - k, y - c);
		point(x + c, y + k);
		point(x - c, y + k);
		point(x + c, y - k);
		point(x - c, y - k);
	});
}


void display_filled_circle_rgb(sint16 x, sint16 y, int radius, system_color_t colour)
{
	const bounds_t bd = clip_bounds(0);
	const sint64 r = radius;
	// A row from x - half to x + half inclusive; rows wholly outside the
	// bounds are dropped before their extent is narrowed to int.
	auto row = [&](sint64 py, sint64 half) {
		if(py < bd.t || py >= bd.b || half < 0) {
			return;
		}
		const sint64 a = std::max<sint64>(x - half, bd.l);
		// The + 1 turns the inclusive right end into an exclusive one: x = 10 with half = 3 fills
		// 7..13.
		const sint64 b = std::min<sint64>(x + half + 1, bd.r);
		if(a < b) {
			// The rows are filled without marking, so that is left to the caller.
			fill_cut((int)a, (int)py, (int)(b - a), 1, colour, false, bd);
		}
	};
	row(y, r);
	walk_circle(x, y, r, colour, bd, [&](sint64 k, sint64 c) {
		// While c stays the same, the rows at y + c and y - c are drawn again, each time wider.
		// This overlap works only because the colour is opaque.
		row(y + c, k);
		row(y - c, k);
		row(y + k, c);
		row(y - k, c);
	});
}


void draw_bezier_rgb(sint16 Ax, sint16 Ay, sint16 Bx, sint16 By, sint16 ADx, sint16 ADy, sint16 BDx, sint16 BDy,
                     system_color_t colour, sint16 draw, sint16 gap)
{
	auto point = [&](sint64 i, sint64 a, sint64 ad, sint64 b, sint64 bd) {
		const sint64 j = 32 - i;
		// The weights of a cubic Bezier curve in 32nds. They add up to 32 * 32 * 32 = 32768, which
		// the shift by 15 divides out, so i = 0 gives exactly a and i = 32 exactly b.
		const sint64 v = j * j * j * a + 3 * j * j * i * (a + ad) + 3 * j * i * i * (b + bd) + i * i * i * b;
		return (sint16)(v >> 15);
	};
	sint16 px = point(0, Ax, ADx, Bx, BDx);
	sint16 py = point(0, Ay, ADy, By, BDy);
	for(int i = 1; i <= 32; i++) {
		const sint16 nx = point(i, Ax, ADx, Bx, BDx);
		const sint16 ny = point(i, Ay, ADy, By, BDy);
		if(draw != 0 || gap != 0) {
			// Each segment is a separate line drawn from its new end back to the previous one, so
			// the dash pattern starts afresh with every segment.
			display_direct_line_dotted_rgb(nx, ny, px, py, draw, gap, colour);
		}
		else {
			display_direct_line_rgb(nx, ny, px, py, colour);
		}
		px = nx;
		py = ny;
	}
}


void display_scroll_band(sint16 y, sint16 shift, sint16 rows)
{
	if(textur == nullptr || y < 0 || rows <= 0 || shift < 0 || disp_width <= 0) {
		return;
	}
	const int last = std::min<int>(y + rows, disp_height);
	if(last <= y) {
		return;
	}
	const size_t total = (size_t)(last - y) * disp_width;
	// Nothing would be left to move, and total - shift below is unsigned and must not go under
	// zero.
	if((size_t)shift >= total) {
		return;
	}
	display_note_drawn(0, y, disp_width - 1, last - 1);
	system_color_t *p = textur + (size_t)y * disp_width;
	// Source and destination overlap, so memcpy would not do. At width 640 with two rows and shift
	// 10, 1270 pixels move, and the last 10 of the lower row keep their old content for the caller
	// to draw over.
	memmove(p, p + shift, (total - shift) * sizeof(system_color_t));
}

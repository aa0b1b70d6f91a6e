// Clip rectangles per clip number (set, pushed, swapped and popped), and the
// clip lines with the span of each row that they leave drawable.

#include "clip.h"

#include <algorithm>
#include <cstdlib>

#include "kelgraph.h"
#include "../utils/log.h"

// Keeps one clip state per clip number, which the functions here reach through get_clip_state.
// Lines are stored by add_poly_clip and chosen by activate_ribi_clip; init_ranges then puts each
// chosen line just above the first row, and clip_next_row follows it down one row per call.
// init_ranges must therefore run again for each image and after a change of the active directions,
// since it skips lines that take no part and leaves their ranges stale.
clip_state_t clips[MAX_CLIP_NUMBERS];

namespace {

// 16.16 fixed-point arithmetic on sint32 that wraps instead of overflowing:
// lines far outside the screen must not make the row walk undefined.
inline sint32 wrap_add(sint32 a, sint32 b)
{
	return (sint32)((uint32)a + (uint32)b);
}

inline sint32 wrap_sub(sint32 a, sint32 b)
{
	return (sint32)((uint32)a - (uint32)b);
}

inline sint32 wrap_mul(sint64 a, sint64 b)
{
	return (sint32)(uint32)((uint64)a * (uint64)b);
}

inline sint32 to_fixed(sint32 v)
{
	return wrap_mul(v, 65536);
}


// One axis of a rectangle cut to 0..limit: the start (kept as given for an
// empty extent) and the extent, which can be negative for a start beyond
// the limit.
void cut_axis(sint16 pos, sint16 extent, sint16 limit, sint16 &out_pos, sint16 &out_extent)
{
	int p = pos;
	int e = 0;
	// With a limit of 640, start -10 and extent 50 become 0 and 40. Start 700 and extent 50 stay
	// at 700 with extent -60, so the end is 640 and the range is empty.
	if(extent >= 1) {
		e = (p + extent > limit) ? limit - p : extent;
		if(p < 0) {
			e += p;
			p = 0;
		}
	}
	out_pos = (sint16)p;
	out_extent = (sint16)e;
}


clip_rect_t make_clip_rect(sint16 x, sint16 y, sint16 w, sint16 h)
{
	clip_rect_t r;
	cut_axis(x, w, disp_width, r.x, r.w);
	cut_axis(y, h, disp_height, r.y, r.h);
	r.xx = (sint16)(r.x + r.w);
	r.yy = (sint16)(r.y + r.h);
	return r;
}


inline bool takes_part(const clip_state_t &cs, int k)
{
	// line_ribi holds only bits 0 to 3, so bit 4 of active_ribi can't select a line by itself.
	return (cs.line_ribi[k] & cs.active_ribi) != 0;
}

} // namespace


clip_state_t &get_clip_state(sint8 clip_num)
{
	if(clip_num < 0 || clip_num >= MAX_CLIP_NUMBERS) {
		dbg->fatal("get_clip_state()", "clip number %d not in 0..%d", (int)clip_num, MAX_CLIP_NUMBERS - 1);
	}
	return clips[clip_num];
}


void display_set_clip_wh(sint16 x, sint16 y, sint16 w, sint16 h, sint8 clip_num)
{
	get_clip_state(clip_num).rect = make_clip_rect(x, y, w, h);
}


clip_rect_t display_get_clip_wh(sint8 clip_num)
{
	return get_clip_state(clip_num).rect;
}


void display_push_clip_wh(sint16 x, sint16 y, sint16 w, sint16 h, sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	if(cs.swap_active) {
		dbg->fatal("display_push_clip_wh()", "assertion \"!CR.swap_active\" failed");
	}
	cs.saved_rect = cs.rect;
	cs.rect = make_clip_rect(x, y, w, h);
	cs.swap_active = true;
}


void display_swap_clip_wh(sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	if(cs.swap_active) {
		std::swap(cs.rect, cs.saved_rect);
	}
}


void display_pop_clip_wh(sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	if(cs.swap_active) {
		cs.rect = cs.saved_rect;
		cs.swap_active = false;
	}
}


void add_poly_clip(int x0, int y0, int x1, int y1, int ribi, sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	if(cs.number_of_lines >= MAX_POLY_CLIPS) {
		return;
	}
	const int k = cs.number_of_lines;
	clip_line_t &l = cs.lines[k];
	l.x0 = x0;
	l.y0 = y0;
	l.dx = (sint32)((sint64)x1 - x0);
	l.dy = (sint32)((sint64)y1 - y0);
	l.non_convex = (ribi & CLIP_NON_CONVEX) != 0;
	cs.line_ribi[k] = (uint8)(ribi & 15);

	const sint64 dx = l.dx;
	const sint64 dy = l.dy;
	// The longer side sets the step, so one step moves a whole pixel along it. A line from (0, 0)
	// to (64, 32) has n = 64, sdx = 65536 (1.0), sdy = 32768 (0.5) and inc = 131072 - 65536 =
	// 65536. A line of no length gets no steps; its dx and dy of 0 make clip_next_row cut nothing.
	const sint64 n = std::max(std::llabs(dx), std::llabs(dy));
	if(n > 0) {
		l.sdy = (sint32)(dy * 65536 / n);
		l.sdx = (sint32)(dx * 65536 / n);
		if(dy > 0) {
			l.inc = dy > dx ? 65536 : (sint32)(dx * 65536 / dy - 65536);
		}
		else if(dy < 0) {
			l.inc = 0;
		}
		// dy == 0: a horizontal line never walks, inc stays as it was
	}
	cs.number_of_lines++;
}


void clear_all_poly_clip(sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	cs.number_of_lines = 0;
	cs.active_ribi = 15;
}


void activate_ribi_clip(int ribi, sint8 clip_num)
{
	get_clip_state(clip_num).active_ribi = (uint8)ribi;
}


void init_ranges(int y, sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	for(int k = 0; k < cs.number_of_lines; k++) {
		if(!takes_part(cs, k)) {
			continue;
		}
		const clip_line_t &l = cs.lines[k];
		clip_range_t &r = cs.ranges[k];
		// One row early, because clip_next_row advances the row before using it.
		const sint64 above = (sint64)y - 1;
		r.row = (sint16)above;
		r.inside = false;
		sint64 start = above;
		if((cs.active_ribi & CLIP_NON_CONVEX) && l.non_convex) {
			const sint64 end_y = (sint64)l.y0 + l.dy;
			// Both ends lie at or below the first row, so the line has yet to begin; the walk then
			// starts just above its upper end.
			if(l.y0 > above && end_y > above) {
				r.inside = true;
				start = std::min<sint64>(l.y0, end_y) - 1;
			}
		}
		if(l.dy != 0 && l.sdy != 0) {
			// m counts the steps from (x0, y0) to the start row. For the line (0, 0) to (64, 32)
			// and y = 4, the start is row 3, m is 3 * 65536 / 32768 = 6, and the point is x = 6 +
			// 1 = 7, y = 3.
			const sint64 m = ((start - l.y0) * 65536) / l.sdy;
			r.x = wrap_add(wrap_add(to_fixed(l.x0), wrap_mul(l.sdx, m)), l.inc);
			r.y = wrap_add(to_fixed(l.y0), wrap_mul(m, l.sdy));
		}
	}
}


void clip_next_row(sint32 &xmin, sint32 &xmax, sint8 clip_num)
{
	clip_state_t &cs = get_clip_state(clip_num);
	xmin = cs.rect.x;
	xmax = cs.rect.xx;
	for(int k = 0; k < cs.number_of_lines; k++) {
		if(!takes_part(cs, k)) {
			continue;
		}
		const clip_line_t &l = cs.lines[k];
		clip_range_t &r = cs.ranges[k];
		r.row++;
		const sint32 row = r.row;
		if(r.inside) {
			const sint64 top = std::min<sint64>(l.y0, (sint64)l.y0 + l.dy);
			if(row != top) {
				if(l.dy < 0) {
					xmax = (sint32)std::min<sint64>(xmax, (sint64)l.x0 + l.dx);
				}
				else {
					xmin = (sint32)std::max<sint64>(xmin, (sint64)l.x0 + 1);
				}
				continue;
			}
			r.inside = false;
		}
		if(l.dy == 0) {
			// A line running right blanks the rows below it, one running left those above. The
			// range stays empty afterwards, as other lines only raise xmin or lower xmax.
			if(((sint64)row - l.y0) * l.dx > 0) {
				xmin = 1;
				xmax = -1;
			}
			continue;
		}
		if(l.sdy == 0) {
			// a line so flat that it never advances a row cuts nothing
			continue;
		}
		if(l.dy > 0) {
			// A line going down cuts away its left side. It ends because sdy is above 0 here; from
			// x = 7, y = 3, row 4 takes two steps and gives xmin = 9.
			while((r.y >> 16) < row) {
				r.x = wrap_add(r.x, l.sdx);
				r.y = wrap_add(r.y, l.sdy);
			}
			xmin = std::max(xmin, r.x >> 16);
		}
		else {
			// A line going up cuts away its right side and is followed backwards, since the rows
			// are drawn downwards.
			while((r.y >> 16) < row) {
				r.x = wrap_sub(r.x, l.sdx);
				r.y = wrap_sub(r.y, l.sdy);
			}
			xmax = std::min(xmax, r.x >> 16);
		}
	}
}

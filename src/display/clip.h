#ifndef DISPLAY_CLIP_H
#define DISPLAY_CLIP_H

// Clip rectangles and clip lines. Every drawing operation writes only inside
// the clip rectangle of the clip number it is given. The world view draws
// with several threads at once, each into its own stripe of the screen, so
// there is one clip state per drawing thread; the GUI uses clip number 0.
//
// A clip state can also hold up to six clip lines: straight edges that cut
// away the part of each pixel row on one side of the line. The map uses them
// to keep objects inside the outline of a tile and behind the edges of ways.

#include "../keltypes.h"

// Number of clip states: one per drawing thread slot.
const int MAX_CLIP_NUMBERS = 12;
// Clip lines per clip state.
const int MAX_POLY_CLIPS = 6;

// Bit of a ribi argument that switches on the treatment of non-convex
// outlines (see `clip_line_t::non_convex`).
const int CLIP_NON_CONVEX = 0x10;

// A pixel (px, py) may be drawn when x <= px < xx and y <= py < yy.
struct clip_rect_t
{
	sint16 x;   // left edge, inclusive
	sint16 xx;  // right end, exclusive: x + w
	sint16 w;
	sint16 y;   // top edge, inclusive
	sint16 yy;  // bottom end, exclusive: y + h
	sint16 h;

	bool operator==(const clip_rect_t &o) const
	{
		return x == o.x && xx == o.xx && w == o.w && y == o.y && yy == o.yy && h == o.h;
	}
};

// A clip line from (x0, y0) to (x0 + dx, y0 + dy). sdx and sdy are the step
// per unit along the line in 16.16 fixed point; inc corrects x at the start.
struct clip_line_t
{
	sint32 x0, y0;
	sint32 dx, dy;
	sint32 sdy, sdx;
	sint32 inc;
	// Only cuts where the outline has begun: rows above the line's top end
	// are cut by its horizontal extent instead (when activated).
	bool non_convex;
};

// How far one clip line has been followed while drawing an image.
struct clip_range_t
{
	sint32 x, y;   // 16.16 fixed point: the point of the line reached so far
	sint16 row;    // the pixel row handled last
	bool inside;   // the line has not begun yet at this row (non-convex)
};

struct clip_state_t
{
	clip_rect_t rect;
	clip_rect_t saved_rect;
	bool swap_active;
	sint32 number_of_lines;
	// A line takes part while its own mask shares a bit with this; bit 4
	// additionally switches on the non-convex treatment.
	uint8 active_ribi;
	uint8 line_ribi[MAX_POLY_CLIPS];
	clip_line_t lines[MAX_POLY_CLIPS];
	clip_range_t ranges[MAX_POLY_CLIPS];
};

// The clip states by clip number. Each drawing thread touches only its own.
extern clip_state_t clips[MAX_CLIP_NUMBERS];

// The clip state of a clip number; a number outside 0..11 is a fatal error.
clip_state_t &get_clip_state(sint8 clip_num);

// Sets the rectangle, cut to the screen. A rectangle wholly right of the
// screen can come out with a negative width and xx at the screen's end, so
// that nothing is drawn.
void display_set_clip_wh(sint16 x, sint16 y, sint16 w, sint16 h, sint8 clip_num = 0);
clip_rect_t display_get_clip_wh(sint8 clip_num = 0);

// Saves the current rectangle and sets a new one. One level only: a push
// while a rectangle is saved is a fatal error.
void display_push_clip_wh(sint16 x, sint16 y, sint16 w, sint16 h, sint8 clip_num = 0);
// Exchanges the current and the saved rectangle while one is saved.
void display_swap_clip_wh(sint8 clip_num = 0);
// Restores the saved rectangle; nothing without one.
void display_pop_clip_wh(sint8 clip_num = 0);

// Adds a clip line from (x0, y0) to (x1, y1) for the directions in ribi
// (bits 0..3) and CLIP_NON_CONVEX. A seventh line is ignored.
void add_poly_clip(int x0, int y0, int x1, int y1, int ribi, sint8 clip_num = 0);
// Removes all clip lines and makes all four directions active.
void clear_all_poly_clip(sint8 clip_num = 0);
// Selects the lines that take part (and the non-convex treatment).
void activate_ribi_clip(int ribi, sint8 clip_num = 0);
// Prepares the clip lines before an image is drawn from row y on.
void init_ranges(int y, sint8 clip_num = 0);

// The visible pixels of the next row an image drawer draws: starting from
// the rectangle, each line taking part cuts the range to xmin <= px < xmax
// (empty when xmin >= xmax). The first call after init_ranges(y) gives row
// y, each further call the row below.
void clip_next_row(sint32 &xmin, sint32 &xmax, sint8 clip_num = 0);

#endif

#ifndef DISPLAY_KELGRAPH_PRIMS_H
#define DISPLAY_KELGRAPH_PRIMS_H

// Drawing primitives of the renderer: boxes, lines, frames, circles, curves
// and the band scroll of the news ticker. Everything writes screen colours
// into the frame buffer and never outside it, whatever the arguments.

#include "../keltypes.h"

// Fills the rectangle cut to the bounds left <= x < right, top <= y < bottom
// (and to the screen); marks the cut rectangle when dirty is set. Every box
// goes through it.
void display_fb_internal(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty,
                         sint16 left, sint16 right, sint16 top, sint16 bottom);

// A filled box cut to the screen, or to the clip rectangle of a clip number.
void display_fillbox_wh_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty);
void display_fillbox_wh_clip_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, bool dirty,
                                 sint8 clip_num = 0);

// A vertical line of h pixels from (x, y) down.
void display_vline_wh_rgb(sint16 x, sint16 y, sint16 h, system_color_t colour, bool dirty);
void display_vline_wh_clip_rgb(sint16 x, sint16 y, sint16 h, system_color_t colour, bool dirty, sint8 clip_num = 0);

// Lays the colour over the pixels with the given share (0-100 percent), cut
// to clip rectangle 0. Marks nothing; the caller marks the area.
void display_blend_wh_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t colour, int percent);

// Copies a block of w x h ready screen pixels (w per row), cut to clip
// rectangle 0, and marks what was copied.
void display_array_wh(sint16 x, sint16 y, sint16 w, sint16 h, const system_color_t *pixels);

// A bevelled frame: top row and left column in tl, bottom row and right
// column in rb. Cut to the screen, or to clip rectangle 0 (always marked).
void display_ddd_box_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t tl, system_color_t rb, bool dirty);
void display_ddd_box_clip_rgb(sint16 x, sint16 y, sint16 w, sint16 h, system_color_t tl, system_color_t rb);

// A straight line in 16.16 fixed-point steps, cut to clip rectangle 0; each
// pixel set marks its tile.
void display_direct_line_rgb(sint16 x0, sint16 y0, sint16 x1, sint16 y1, system_color_t colour);
// The same points, dashed: dashes of `draw` points and gaps of `gap` points,
// the first dash one point shorter.
void display_direct_line_dotted_rgb(sint16 x0, sint16 y0, sint16 x1, sint16 y1, sint16 draw, sint16 gap,
                                    system_color_t colour);

// A midpoint circle, and a filled one, cut to clip rectangle 0.
void display_circle_rgb(sint16 x, sint16 y, int radius, system_color_t colour);
void display_filled_circle_rgb(sint16 x, sint16 y, int radius, system_color_t colour);

// A cubic curve from A to B with the inner control points A + AD and
// B + BD, as 32 straight segments, dashed when draw or gap is non-zero.
void draw_bezier_rgb(sint16 Ax, sint16 Ay, sint16 Bx, sint16 By, sint16 ADx, sint16 ADy, sint16 BDx, sint16 BDy,
                     system_color_t colour, sint16 draw, sint16 gap);

// Moves `rows` rows from row y on left by `shift` pixels as one block: the
// first pixels of a row continue the row above. Marks nothing.
void display_scroll_band(sint16 y, sint16 shift, sint16 rows);

#endif

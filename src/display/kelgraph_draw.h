#ifndef DISPLAY_KELGRAPH_DRAW_H
#define DISPLAY_KELGRAPH_DRAW_H

// Drawing registered images into the frame buffer: as prepared, in company
// colours, blended with a colour, outlined, or through an alpha mask; at
// the current zoom or unscaled; aligned in a rectangle or stretched from a
// 3 x 3 set. Everything is cut to the clip rectangle of the clip number;
// the map drawers also honour its clip lines.
//
// Colour argument of the blending drawers: bits 0-15 the colour, bits 21-22
// the strength (1 = 25 %, 2 = 50 %, 3 = 75 %), bit 19 outline: the image's
// shape is painted in the colour instead of its own pixels.

#include "../keltypes.h"
#include "scr_coord.h"

const uint32 OUTLINE_FLAG = 1u << 19;
const int TRANSPARENT_SHIFT = 21;

void display_img_aux(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num = 0);
void display_color_img(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num = 0);
void display_base_img(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num = 0);
void display_rezoomed_img_blend(image_id n, sint16 x, sint16 y, sint8 player, uint32 color, int daynight, int dirty,
                                sint8 clip_num = 0);
void display_base_img_blend(image_id n, sint16 x, sint16 y, sint8 player, uint32 color, int daynight, int dirty,
                            sint8 clip_num = 0);
// The mask must have the image's size and run structure; an image with a
// mask that does not fit is drawn without alpha.
void display_rezoomed_img_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16 x, sint16 y, sint8 player,
                                uint32 color, int daynight, int dirty, sint8 clip_num = 0);
void display_base_img_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16 x, sint16 y, sint8 player,
                            uint32 color, int daynight, int dirty, sint8 clip_num = 0);

// The routine pointers through which map objects draw themselves, and the
// tile width with which they scale their pixel offsets.
typedef void (*display_image_proc)(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num);
typedef void (*display_blend_proc)(image_id n, sint16 x, sint16 y, sint8 player, uint32 color, int daynight, int dirty,
                                   sint8 clip_num);
typedef void (*display_alpha_proc)(image_id n, image_id mask, uint32 alpha_flags, sint16 x, sint16 y, sint8 player,
                                   uint32 color, int daynight, int dirty, sint8 clip_num);
extern display_image_proc display_normal;
extern display_image_proc display_color;
extern display_blend_proc display_blend;
extern display_alpha_proc display_alpha;
extern sint16 current_tile_raster_width;

// While a sink is set, the image drawers draw nothing: each hands the box
// it would fill (inclusive corners, cut to the clip rectangle and the
// screen, clip lines ignored) to the sink instead, whatever its dirty
// argument. Null ends it. For the main thread alone, while no other thread
// draws.
typedef void (*display_box_sink_fn)(void *context, int x1, int y1, int x2, int y2);
void display_set_box_sink(display_box_sink_fn sink, void *context);

// Alignment bits: 2-3 horizontal (8 centre, 12 right), 0-1 vertical (2
// middle, 3 bottom).
void display_img_aligned(image_id n, scr_rect area, int align, int dirty);

// A frame from a 3 x 3 set indexed [column][row]; NO_IMAGE for a missing
// piece. Drawn in daylight colours into clip rectangle 0, marked dirty.
typedef image_id stretch_map_t[3][3];
void display_img_stretch(const stretch_map_t &imag, scr_rect area);
void display_img_stretch_blend(const stretch_map_t &imag, scr_rect area, uint32 color);

#endif

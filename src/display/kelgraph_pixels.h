#ifndef DISPLAY_KELGRAPH_PIXELS_H
#define DISPLAY_KELGRAPH_PIXELS_H

// The pixel routines of blended and translucent drawing, one per screen
// format (_15 for RGB555, _16 for RGB565). Each processes `len` pixels from
// dst on. The tables hold the members of the current format; the renderer
// fills them when the screen's format is known.

#include "../keltypes.h"

// src: screen pixels (blend), pak words mapped through rgbmap_current
// (blend_recode) or unused (outline, which lays the colour itself over dst).
typedef void (*blend_proc)(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
// mask: pak words whose channels selected by alpha_flags (bit 0 red, bit 1
// green, bit 2 blue) add up to the opacity of src over dst.
typedef void (*alpha_proc)(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 alpha_flags,
                           system_color_t colour, sint16 len);

// Index 0, 1, 2: 25, 50, 75 percent of the source.
extern blend_proc blend[3];
extern blend_proc blend_recode[3];
extern blend_proc outline[3];
extern alpha_proc alpha;
extern alpha_proc alpha_recode;

// Points the tables at the routines of the screen format in `bitdepth`.
void display_select_pixel_routines();

void pix_blend25_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend50_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend75_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend25_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend50_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend75_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode25_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode50_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode75_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode25_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode50_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_blend_recode75_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline25_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline50_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline75_15(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline25_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline50_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_outline75_16(system_color_t *dst, const system_color_t *src, system_color_t colour, sint16 len);
void pix_alpha_15(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 alpha_flags,
                  system_color_t colour, sint16 len);
void pix_alpha_16(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 alpha_flags,
                  system_color_t colour, sint16 len);
void pix_alpha_recode_15(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 alpha_flags,
                         system_color_t colour, sint16 len);
void pix_alpha_recode_16(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 alpha_flags,
                         system_color_t colour, sint16 len);

// The screen colour of a pak word through rgbmap_current. Translucent words
// lie beyond the map; they give their translucent colour at full strength.
system_color_t map_pak_word(uint16 word);

// One translucent pak word (0x8020 and up) laid over a screen pixel, in the
// current format.
system_color_t translucent_pixel(uint16 word, system_color_t dst);

#endif

#ifndef DISPLAY_KELGRAPH_TEXT_H
#define DISPLAY_KELGRAPH_TEXT_H

// Text drawing with the current proportional bitmap font: measuring UTF-8
// text, stepping through it, drawing it aligned and clipped, shortening it
// with an ellipsis and a few composite forms.

#include <cstddef>

#include "../keltypes.h"
#include "font.h"
#include "scr_coord.h"

// The current font and the values derived from it.
extern font_t large_font;
extern sint16 large_font_ascent;       // line height + descent
extern sint16 large_font_total_height; // line height

// Text flags: alignment in bits 2-3, clipping to a clip rectangle in bit 14.
const uint16 ALIGN_LEFT = 0;
const uint16 ALIGN_CENTER_H = 8;
const uint16 ALIGN_RIGHT = 12;
const uint16 ALIGN_CENTER_V = 2;
const uint16 DT_CLIP = 0x4000;

// Installs the font routines into the renderer and the width measuring into
// the translator. Done at program start; tests may call it again.
void display_install_text_font_hooks();

// Makes the named font current unless it already is; its glyph count, 0 on
// failure (the current font then stays).
uint16 display_load_font(const char *file_name);

uint8 display_get_char_width(uint32 c);
// The largest width among the bytes (each taken as a signed code); len 0
// means up to the terminating zero.
uint16 display_get_char_max_width(const char *text, size_t len = 0);
bool has_character(uint16 c);

size_t get_next_char(const char *text, size_t pos);
sint32 get_prev_char(const char *text, sint32 pos);
// Decodes one character and moves text behind it; 0 at the end (length and
// width 0, text not moved).
uint32 get_next_char_with_metrics(const char *&text, uint8 &byte_length, uint8 &pixel_width);
// Steps back one character; 0 when text is already at text_start.
uint32 get_prev_char_with_metrics(const char *&text, const char *text_start, uint8 &byte_length,
                                  uint8 &pixel_width);

// Width of the characters starting within the first len bytes.
uint32 display_calc_proportional_string_len_width(const char *text, size_t len);
inline uint32 proportional_string_width(const char *text)
{
	return display_calc_proportional_string_len_width(text, 0x7FFF);
}
// How many bytes of the text to show in `max_width` pixels when an ellipsis
// of `ellipsis_width` pixels may follow.
size_t display_fit_proportional(const char *text, sint16 max_width, sint16 ellipsis_width = 0);

// Draws text; the width drawn. len < 0: all of it.
int display_text_proportional_len_clip_rgb(sint16 x, sint16 y, const char *text, uint16 flags,
                                           system_color_t colour, bool dirty, sint32 len = -1,
                                           sint8 clip_num = 0);
inline int display_proportional_rgb(sint16 x, sint16 y, const char *text, uint16 flags, system_color_t colour,
                                    bool dirty)
{
	return display_text_proportional_len_clip_rgb(x, y, text, flags & ~DT_CLIP, colour, dirty, -1);
}
inline int display_proportional_clip_rgb(sint16 x, sint16 y, const char *text, uint16 flags,
                                         system_color_t colour, bool dirty)
{
	return display_text_proportional_len_clip_rgb(x, y, text, flags | DT_CLIP, colour, dirty, -1);
}

// Draws the text shortened with "..." to fit into the area.
int display_proportional_ellipsis_rgb(scr_rect area, const char *text, int align, system_color_t colour,
                                      bool dirty);
// Draws the lines of the text; the widest line's width.
int display_multiline_text_rgb(sint16 x, sint16 y, const char *text, system_color_t colour);
int display_outline_proportional_rgb(sint16 x, sint16 y, system_color_t text_colour, system_color_t outline_colour,
                                     const char *text, int dirty);
int display_shadow_proportional_rgb(sint16 x, sint16 y, system_color_t text_colour, system_color_t shadow_colour,
                                    const char *text, int dirty);
// Text on a bevelled label.
void display_ddd_proportional(sint16 x, sint16 y, sint16 width, sint16 hgt, uint32 box_colour, uint32 text_colour,
                              const char *text, int dirty);
void display_ddd_proportional_clip(sint16 x, sint16 y, sint16 width, sint16 hgt, uint32 box_colour,
                                   uint32 text_colour, const char *text, int dirty, sint8 clip_num = 0);

#endif

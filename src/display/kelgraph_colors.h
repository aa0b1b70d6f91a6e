#ifndef DISPLAY_KELGRAPH_COLORS_H
#define DISPLAY_KELGRAPH_COLORS_H

// Day and night colours and company colours of the renderer.
//
// Pak images hold 15-bit colours and special words for the two colour
// ranges of a company (0x8000-0x800F) and for lights (0x8010-0x801E). The
// maps below turn those words into screen colours: one map darkened by the
// current night level, with the lights blending from their day to their
// night colour, and one in full daylight for the GUI. Both carry the colours
// of the company whose images are being drawn.

#include "../keltypes.h"
#include "../utils/palette.h"

// Entries of the pixel-word maps: every word of a normal run, 0 to 0x801F.
const int RGBMAP_SIZE = 0x8020;
// Colour numbers of translucent pixels: 0-15 company shades, 16-30 lights,
// 31-1054 the 1024 colour codes; the table has room for 1056.
const int TRANSPARENT_MAP_SIZE = 1056;

// Pak word -> screen colour at the current night level, with the colours of
// the company last activated for the map.
extern system_color_t rgbmap_day_night[RGBMAP_SIZE];
// The same in daylight, with the company last activated for daylight.
extern system_color_t rgbmap_all_day[RGBMAP_SIZE];
// One of the two; the drawers that map colours while drawing read it.
extern system_color_t *rgbmap_current;

// The indexed colours as screen colours at the current night level: 0-223
// the special palette darkened by the level, 224-238 the day colours of the
// lights unchanged, 239-255 black. The daylight version is
// specialcolormap_all_day of the palette, which the renderer's start-up
// refreshes from this one.
extern system_color_t specialcolormap_day_night[256];

// Translucent colours by colour number: the quarter colour ((c >> 2) & the
// quarter mask of the screen format), and red, green, blue of the colour in
// the screen format's channel widths plus one spare byte.
extern system_color_t transparent_map_day_night[TRANSPARENT_MAP_SIZE];
extern uint8 transparent_map_day_night_rgb[TRANSPARENT_MAP_SIZE * 4];
// The same colours with green moved 16 bits up, so that one multiplication
// scales all three channels (SPREAD_MASK by bitdepth selects them).
extern uint32 transparent_map_day_night_spread[TRANSPARENT_MAP_SIZE];
const uint32 SPREAD_MASK[2] = { 0x07E0F81F, 0x03E07C1F };
// Counts the computations of the translucent tables' entries from 16 on
// (lights and colour codes) for a night level and screen format; 0 before
// the first. Forms made from the tables remember it to know they are
// current.
extern uint32 transparent_map_generation;

// For every company slot the start indices into the special palette of its
// first and second colour range, 8 shades each.
extern uint8 player_offsets[MAX_PLAYER_COUNT][2];

// Recomputes the maps when the night level differs from the one they were
// computed for, and then marks the whole screen dirty. Level 0 is full
// daylight, 4 the darkest blend of the lights; higher levels darken the
// colours further.
void display_day_night_shift(int night);
// The night level of the current maps; 0 before they are computed.
int display_get_night_shift();

// Computes the night maps for a level: the 15-bit colours, the colour codes
// of translucent pixels, the special palette, slot 0's company colours and
// the lights. Every recoloured image copy becomes stale.
void calc_base_pal_from_night_shift(int night);

// Sets the palette indices of a company's two colour ranges. Every
// recoloured image copy becomes stale and the screen is redrawn, unless
// neither index changed.
void display_set_player_color_scheme(int player, uint8 col1, uint8 col2);

// Puts a company's colours into the night map (daynight true) or the
// daylight map and makes that map current. Slots outside 0-15 count as 0.
void activate_player_color(sint8 player, bool daynight);

// Back to the state before the renderer started: default company ranges,
// no company active, the maps not computed for any level. Then computes
// the maps for daylight and copies them into the daylight maps. Called by
// the renderer's start-up once the pixel format is known.
void display_init_colors();

#endif

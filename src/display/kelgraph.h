#ifndef DISPLAY_KELGRAPH_H
#define DISPLAY_KELGRAPH_H

// The renderer: frame buffer, colour maps, images and drawing. All renderer
// state is global.

#include "../keltypes.h"

// Number of colours of the special palette: 28 ramps of 8 shades.
const int SPECIAL_COLOR_COUNT = 224;
// Number of light colours (pixel words 0x8010 to 0x801E).
const int LIGHT_COUNT = 15;

// The indexed colours in full daylight as screen colours: 0-223 the special
// palette, 224-238 the day colours of the lights, 239-255 black. The GUI's
// indexed colours and colours given as indices in configuration files read
// it. It holds the daylight colours from the start, so that configuration
// read before the window opens gets the right colours.
extern system_color_t specialcolormap_all_day[256];

// The 15 light colours (pixel words 0x8010 to 0x801E) by day and by night,
// as 0xRRGGBB. The main configuration file may replace them.
extern uint32 display_day_lights[LIGHT_COUNT];
extern uint32 display_night_lights[LIGHT_COUNT];

// The 24-bit value 0xRRGGBB of an indexed colour: 0-223 the special palette,
// 224-238 the day light colours, every other index 0.
uint32 get_color_rgb(uint8 index);

// True when a frame buffer exists and the current font has glyphs: code that
// runs both before and after start-up (pak loading, the loading screen) asks
// this before it draws.
bool is_display_init();

// Derives the screen colours of the user environment's configurable colours
// from their RGB values; needed again after every change of those values.
void env_t_rgb_to_system_colors();

#endif

#ifndef UTILS_PALETTE_H
#define UTILS_PALETTE_H

// The indexed colours and the screen colour format, as plain data: what
// configuration files and settings records name by number or by RGB value,
// usable before (and without) the renderer. The renderer derives its day
// and night maps from these tables.

#include "../keltypes.h"

// Number of colours of the special palette: 28 ramps of 8 shades.
const int SPECIAL_COLOR_COUNT = 224;
// Number of light colours (pixel words 0x8010 to 0x801E).
const int LIGHT_COUNT = 15;

// The screen pixel of an RGB colour (0..255 per channel). The frame buffer is
// always RGB565; the conversion needs no window, so colours can be converted
// before the screen opens.
system_color_t get_system_color(uint8 r, uint8 g, uint8 b);

// The 15 light colours by day and by night, as 0xRRGGBB. The main
// configuration file may replace them before the renderer starts.
extern uint32 display_day_lights[LIGHT_COUNT];
extern uint32 display_night_lights[LIGHT_COUNT];

// The 24-bit value 0xRRGGBB of an indexed colour: 0-223 the special palette,
// 224-238 the day light colours, every other index 0.
uint32 get_color_rgb(uint8 index);

// The indexed colours as screen colours in daylight: 0-223 the special
// palette, 224-238 the day colours of the lights, 239-255 black. It holds
// the daylight colours from program start on, so that configuration read
// before the window opens gets the right colours; the renderer refreshes it
// when it starts (then with the lights as configured). Read by the GUI's
// indexed colours and by colours given as indices in configuration files.
extern system_color_t specialcolormap_all_day[256];

#endif

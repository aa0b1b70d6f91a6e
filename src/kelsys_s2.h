#ifndef KELSYS_S2_H
#define KELSYS_S2_H

// The system layer over SDL2: window, frame upload, input and time.

#include "keltypes.h"

// The screen pixel of an RGB colour (0..255 per channel). The frame buffer of
// this layer is always RGB565; the conversion needs no window, so colours can
// be converted before the screen opens.
system_color_t get_system_color(uint8 r, uint8 g, uint8 b);

#endif

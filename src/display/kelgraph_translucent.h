#ifndef DISPLAY_KELGRAPH_TRANSLUCENT_H
#define DISPLAY_KELGRAPH_TRANSLUCENT_H

// Laying translucent pak words over screen pixels, inline for the run
// loops of the image drawers: water, glass and smoke are drawn this way on
// every frame, so the format is chosen once per image, not per pixel.

#include "../keltypes.h"
#include "kelgraph_colors.h"

// A translucent word (0x8020 and up) is 0x8020 + colour * 31 + (alpha - 1)
// with alpha 1..31 in 32nds. RGB555 selects that format, else RGB565.
template<bool RGB555> inline system_color_t translucent_over(uint16 word, system_color_t d)
{
	constexpr system_color_t quarter_mask = RGB555 ? 0x1CE7 : 0x39E7;
	const int t = word - 0x8020;
	const int colour = t / 31;
	const int a = t - colour * 31 + 1;
	if((a & 7) == 0) {
		// 8, 16, 24: quarters of the colour over quarters of the pixel
		return (system_color_t)(transparent_map_day_night[colour] * (a >> 3)
		                        + ((d >> 2) & quarter_mask) * (4 - (a >> 3)));
	}
	// Per channel dst + floor((colour - dst) * a / 32), which is
	// (dst * (32 - a) + colour * a) >> 5: with the channels spread apart
	// the three fit one 32-bit word without carries between them.
	constexpr uint32 mask = RGB555 ? 0x03E07C1F : 0x07E0F81F;
	const uint32 x = ((uint32)d | (uint32)d << 16) & mask;
	const uint32 s = ((x * (uint32)(32 - a) + transparent_map_day_night_spread[colour] * (uint32)a) >> 5) & mask;
	return (system_color_t)(s | s >> 16);
}

template<bool RGB555> inline void translucent_over_run(system_color_t *dst, const uint16 *src, int n)
{
	for(int i = 0; i < n; i++) {
		dst[i] = translucent_over<RGB555>(src[i], dst[i]);
	}
}

#endif

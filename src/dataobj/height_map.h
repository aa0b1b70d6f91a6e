#ifndef DATAOBJ_HEIGHT_MAP_H
#define DATAOBJ_HEIGHT_MAP_H

// The height-map image loader for new worlds. A file that fails a check is
// refused with an error in the log, never read past its end.

#include "../keltypes.h"

// Reads a height-map image, a binary PPM ("P6") or a Windows bitmap ("BM",
// 8 bits per pixel uncompressed or RLE8, or 24 bits per pixel), and turns
// every pixel into a signed tile height.
//
// Everything the file's header says is checked against the file before a
// byte is allocated or read: sides of 1 to `max_side` pixels, the pixel data
// (and a bitmap's palette) lying inside the file, at most 256 palette
// colours. A file that fails is refused with an error in the log. Only a
// format this loader does not read at all (a P6 colour depth other than
// 255, a bitmap of another depth or compression) is a fatal error, and only
// when the whole image is asked for: the file dialog checks with
// `only_sizes` first and refuses such files there.
class height_map_loader_t
{
public:
	// The longest side: the map's grid (one point more than its tiles) must
	// still fit a 16-bit coordinate.
	static const sint32 max_side = 32766;

	// `new_conversion`: true spreads the colours over more height levels.
	explicit height_map_loader_t(bool new_conversion);

	// On success returns true with `width` and `height` set and, unless
	// `only_sizes`, `heights` pointing to width x height heights (new[],
	// released by the caller), row-major, top row first. Pixels the file
	// does not describe (an RLE8 image that ends early) keep `groundwater`.
	// On failure `heights` is left alone and nothing is allocated.
	bool get_height_data_from_file(const char *filename, sint8 groundwater, sint8 *&heights, sint16 &width,
		sint16 &height, bool only_sizes);

	// The height of one colour (each part 0 to 255) with this conversion and
	// the pakset's height conversion factor.
	sint8 rgb_to_height(int r, int g, int b) const;

private:
	bool new_conversion;
};

#endif

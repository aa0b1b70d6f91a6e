#ifndef DATAOBJ_HEIGHT_MAP_H
#define DATAOBJ_HEIGHT_MAP_H

#include <cstddef>

#include "../keltypes.h"

// Reads a terrain from an image: a binary PPM ("P6") or a Windows bitmap
// ("BM") of 8 bits per pixel (plain or run-length coded) or 24 bits per
// pixel. Each pixel becomes a signed tile height.
//
// Every number of a file is checked against the file before it is used: a
// size that is not positive, does not fit a map side or whose pixel data the
// file does not hold, a palette beyond the file or of more than 256 colours,
// a data offset outside the file. Such a file is refused with a logged error.
class height_map_loader_t
{
public:
	// The longest side of a height map, in pixels.
	static constexpr sint32 max_side = 32766;

	explicit height_map_loader_t(bool new_conversion) : new_conversion(new_conversion) {}

	// Reads the file. On success width and height are set and, unless
	// only_sizes is set, `heights` gets a new array of width x height
	// heights (top row first) that the caller releases with delete[];
	// pixels the file does not describe keep `groundwater`.
	bool get_height_data_from_file(const char *filename, sint8 groundwater, sint8 *&heights, sint16 &width,
		sint16 &height, bool only_sizes);

	// The same for a file's contents held in memory.
	bool get_height_data(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width,
		sint16 &height, bool only_sizes);

	// The height of a colour under this loader's conversion and the
	// environment's height conversion factor.
	sint8 rgb_to_height(uint8 r, uint8 g, uint8 b) const;

private:
	bool read_ppm(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width, sint16 &height,
		bool only_sizes);
	bool read_bmp(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width, sint16 &height,
		bool only_sizes);

	bool new_conversion;
};

#endif

#ifndef TESTS_SUPPORT_HEIGHT_MAP_FILES_H
#define TESTS_SUPPORT_HEIGHT_MAP_FILES_H

// Height-map images written for tests and fuzz seeds: binary PPM and
// Windows bitmaps of 8 bits (plain or run-length coded) and 24 bits.

#include <string>
#include <vector>

#include "keltypes.h"

struct rgb_t
{
	uint8 r, g, b;
};

// Pixels row-major, top row first.
std::vector<uint8> ppm_file(int width, int height, const std::vector<rgb_t> &pixels, int max_value = 255);
// A 24-bit bitmap, bottom row first unless top_down.
std::vector<uint8> bmp24_file(int width, int height, const std::vector<rgb_t> &pixels, bool top_down = false);
// An 8-bit bitmap of palette indices with its palette, bottom row first
// unless top_down.
std::vector<uint8> bmp8_file(int width, int height, const std::vector<uint8> &indices, const std::vector<rgb_t> &palette,
	bool top_down = false);
// An 8-bit run-length coded bitmap: the header and palette, then `codes` as
// they stand (the caller writes the runs and escapes).
std::vector<uint8> bmp8_rle_file(int width, int height, const std::vector<uint8> &codes, const std::vector<rgb_t> &palette);

void write_file(const std::string &path, const std::vector<uint8> &bytes);

#endif

#ifndef TOOLS_LIB_HEIGHTMAPIMG_HEIGHT_MAP_IMAGE_H
#define TOOLS_LIB_HEIGHTMAPIMG_HEIGHT_MAP_IMAGE_H

// Writers of the height-map image formats the loader reads, for test
// fixtures and fuzz seeds. Every image is w x h pixels given row after row
// from the top; colours are 0xRRGGBB. The results are the file's bytes.

#include <string>
#include <vector>

#include "keltypes.h"

namespace height_map_image {

// Byte positions of the bitmap header fields (for writing damaged files).
enum bmp_field_t {
	BMP_DATA_OFFSET = 10,
	BMP_WIDTH = 18,
	BMP_HEIGHT = 22,
	BMP_BITS = 28,
	BMP_COMPRESSION = 30,
	BMP_COLOURS = 46
};
const size_t BMP_PALETTE = 54;

// A binary PPM: "P6", then `header` (the text up to and including the line
// of the maximum value; empty: "\nW H\n255\n"), then the RGB triples.
std::string ppm(int w, int h, const std::vector<uint32> &rgb, const std::string &header = "");

// An 8-bit bitmap with this palette, rows padded to 4 bytes, bottom row
// first unless `top_down` (then the header height is negative).
std::string bmp8(int w, int h, const std::vector<uint32> &palette, const std::vector<uint8> &indices, bool top_down = false);

// An RLE8 bitmap whose pixel data is `rle` as it stands.
std::string bmp_rle8(int w, int h, const std::vector<uint32> &palette, const std::string &rle);

// The RLE8 form of an image: each row bottom row first as runs of equal
// indices, an end-of-line escape after each row, the end-of-bitmap escape.
std::string rle8_encode(int w, int h, const std::vector<uint8> &indices);

// A 24-bit bitmap, rows of B, G, R padded to 4 bytes.
std::string bmp24(int w, int h, const std::vector<uint32> &rgb, bool top_down = false);

// Overwrites the little-endian number at `pos` (32 or 16 bits).
void put_le32(std::string &bytes, size_t pos, uint32 value);
void put_le16(std::string &bytes, size_t pos, uint16 value);

} // namespace height_map_image

#endif

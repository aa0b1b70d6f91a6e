#ifndef TOOLS_PAKWRITER_RLE_IMAGE_H
#define TOOLS_PAKWRITER_RLE_IMAGE_H

// The run-length encoder of image data, as image nodes carry it and the
// renderer reads it. Each row: a clear count (transparent pixels to skip),
// a run word (number of pixel words that follow; bit 15 set for a run of
// translucent pixels), the pixel words, then the next clear count, and so on;
// a clear count of 0 after a run ends the row. A normal run directly followed
// by a translucent one (or the other way round) is separated by the word
// 0x8000: a clear count of 0 that does not end the row.

#include <vector>

#include "keltypes.h"

// Input pixel value of a transparent pixel (outside the 16-bit words).
const uint32 RLE_TRANSPARENT = 0x10000;
// Pixel words from this value on are translucent and go into translucent
// runs; words below it (RGB555 colours, company and light colours) are opaque.
const uint16 RLE_FIRST_TRANSLUCENT = 0x8020;

// An encoded image, ready for an image node.
struct rle_image_t
{
	sint16 x = 0; // left edge relative to the picture's origin
	sint16 y = 0; // first row relative to the picture's origin
	sint16 w = 0;
	sint16 h = 0; // 0 for an image without any visible pixel
	std::vector<uint16> data;
};

// Encodes a picture of width x height pixels given row by row: each entry a
// pixel word, or RLE_TRANSPARENT.
//
// With `trim` the image is cut to the bounding box of its visible pixels: x,
// y, w and h give the box, and clear counts start at its left edge; a picture
// without visible pixels gives an empty image (h 0, no data). Without trim
// the image keeps the whole picture at x = y = 0, so that a fully opaque
// square of size n has the rows 0, n, n pixels, 0 that textures need.
// Sizes must be 1..32767.
rle_image_t rle_encode(const std::vector<uint32> &pixels, int width, int height, bool trim = true);

#endif

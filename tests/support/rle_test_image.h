#ifndef TESTS_SUPPORT_RLE_TEST_IMAGE_H
#define TESTS_SUPPORT_RLE_TEST_IMAGE_H

// Run-length images for the renderer's tests: pictures given pixel by
// pixel, encoded into image data, and image data decoded back.

#include <string>
#include <vector>

#include "keltypes.h"

class image_t;

// A transparent pixel of a picture (outside the 16-bit pixel words).
const uint32 PIX_CLEAR = 0x10000;

// w x h pixels, row after row; each a pixel word or PIX_CLEAR.
struct picture_t
{
	int w = 0;
	int h = 0;
	std::vector<uint32> px;

	uint32 at(int c, int r) const { return px[(size_t)r * w + c]; }
	bool operator==(const picture_t &o) const { return w == o.w && h == o.h && px == o.px; }
};

// The rows of a picture as image data: per row a clear count, runs split
// where translucent words (0x8020 and up) begin or end, joined by 0x8000,
// and the closing 0; a row without pixels is "w, 0, 0".
std::vector<uint16> rle_encode_rows(const picture_t &pic);

// Decodes h rows of w pixels. False (with `error` set) for data that leaves
// the width or the given number of words; `used` gets the words read.
bool rle_decode_rows(const uint16 *data, size_t words, int w, int h, picture_t &pic, size_t *used, std::string *error);

// A picture for printing in failure messages.
std::string describe(const picture_t &pic);

// An unregistered image holding the data.
image_t *make_test_image(const std::vector<uint16> &data, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable);

#endif

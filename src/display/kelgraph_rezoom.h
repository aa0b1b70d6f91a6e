#ifndef DISPLAY_KELGRAPH_REZOOM_H
#define DISPLAY_KELGRAPH_REZOOM_H

// The rescaler of run-length image data, used by the image registry. It
// reads data that passed the registry's validation and writes data of the
// same form.

#include <vector>

#include "../keltypes.h"

// The geometry of an image at one zoom step and the words of its data.
struct rezoom_result_t
{
	sint16 x, y, w, h;
	uint32 len;
};

// Work areas of one rescaling set. They only grow, so that rescaling
// allocates nothing but its result once they are large enough.
struct rezoom_buffers_t
{
	std::vector<uint32> source;   // the base pixels, one sample per pixel
	std::vector<uint16> scaled;   // the scaled pixels, rows of w words
	std::vector<uint16> encoded;  // the scaled pixels as run-length rows
};

// The number of words that `rows` rows of valid data take.
uint32 rle_data_length(const uint16 *data, sint16 rows);

// Scales a valid base image (offset x, y, size w x h) by num / den, where
// den is 1 (with num 2), 2, 3, 4 or 8. With a result height of 0 the image
// scales to nothing; otherwise buf.encoded holds result.len words of data.
rezoom_result_t rezoom_rle(const uint16 *data, sint16 x, sint16 y, sint16 w, sint16 h, int num, int den, rezoom_buffers_t &buf);

#endif

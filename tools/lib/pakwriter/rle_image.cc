// The run-length encoder of image data, row by row.

#include "rle_image.h"

namespace {

bool visible(uint32 p)
{
	return p < RLE_TRANSPARENT;
}

bool translucent(uint32 p)
{
	return p >= RLE_FIRST_TRANSLUCENT;
}

// Appends the row's pixels from column `left` to `right` (exclusive).
void encode_row(const uint32 *row, int left, int right, std::vector<uint16> &out)
{
	int col = left;
	bool any_run = false;
	while(col < right) {
		int clear = 0;
		while(col < right && !visible(row[col])) {
			clear++;
			col++;
		}
		if(col == right) {
			break; // trailing clear pixels are dropped: the row ends below
		}
		out.push_back((uint16)clear);
		// Runs of one kind each; two of different kinds that touch are
		// separated by the empty clear count 0x8000.
		bool first = true;
		while(col < right && visible(row[col])) {
			if(!first) {
				out.push_back(0x8000);
			}
			first = false;
			const bool alpha = translucent(row[col]);
			const size_t len_at = out.size();
			out.push_back(0);
			uint16 len = 0;
			while(col < right && visible(row[col]) && translucent(row[col]) == alpha) {
				out.push_back((uint16)row[col]);
				len++;
				col++;
			}
			out[len_at] = (uint16)(len | (alpha ? 0x8000 : 0));
		}
		any_run = true;
	}
	if(!any_run) {
		// A row without pixels: its width as clear count and an empty run.
		out.push_back((uint16)(right - left));
		out.push_back(0);
	}
	out.push_back(0);
}

} // namespace


rle_image_t rle_encode(const std::vector<uint32> &pixels, int width, int height, bool trim)
{
	rle_image_t img;
	if(width <= 0 || height <= 0 || width > 32767 || height > 32767 || pixels.size() < (size_t)width * (size_t)height) {
		return img;
	}

	int left = 0, right = width, top = 0, bottom = height;
	if(trim) {
		left = width;
		right = 0;
		top = height;
		bottom = 0;
		for(int r = 0; r < height; r++) {
			for(int c = 0; c < width; c++) {
				if(visible(pixels[(size_t)r * width + c])) {
					left = c < left ? c : left;
					right = c + 1 > right ? c + 1 : right;
					top = r < top ? r : top;
					bottom = r + 1 > bottom ? r + 1 : bottom;
				}
			}
		}
		if(right <= left) {
			return img; // nothing visible
		}
	}

	img.x = (sint16)left;
	img.y = (sint16)top;
	img.w = (sint16)(right - left);
	img.h = (sint16)(bottom - top);
	for(int r = top; r < bottom; r++) {
		encode_row(&pixels[(size_t)r * width], left, right, img.data);
	}
	return img;
}

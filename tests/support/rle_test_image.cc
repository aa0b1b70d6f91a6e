/*
 * Converts between pixel pictures and run-length rows, and wraps such rows in an image_t. The
 * encoder and decoder share one row layout: a clear count, then a run header with its pixels,
 * repeated until a 0 stands where the next clear count would be. The decoder checks each read
 * against the word count and each run against the width.
 */
#include "support/rle_test_image.h"

#include <cstdio>
#include <cstring>

#include "descriptor/image.h"


std::vector<uint16> rle_encode_rows(const picture_t &pic)
{
	std::vector<uint16> out;
	for(int r = 0; r < pic.h; r++) {
		int c = 0;
		bool any = false;
		for(;;) {
			int clear = 0;
			while(c < pic.w && pic.at(c, r) == PIX_CLEAR) {
				clear++;
				c++;
			}
			// Trailing clear pixels are not stored: a row of clear, A, B, clear becomes 1, 2, A,
			// B, 0.
			if(c == pic.w) {
				if(!any) {
					out.push_back((uint16)clear);
					out.push_back(0);
				}
				out.push_back(0);
				break;
			}
			out.push_back((uint16)clear);
			bool first = true;
			while(c < pic.w && pic.at(c, r) != PIX_CLEAR) {
				if(!first) {
					// A clear count of zero between two touching runs. The high bit keeps it from
					// being read as the end of the row, and the decoder masks it off.
					out.push_back(0x8000);
				}
				first = false;
				const bool alpha = pic.at(c, r) >= 0x8020;
				// The header's place is kept as an index, since the pushes below may move the
				// vector's storage. The pixels 0x1234, 0x8020 give 0, 1, 0x1234, 0x8000, 0x8001,
				// 0x8020, 0.
				const size_t run = out.size();
				out.push_back(0);
				uint16 n = 0;
				while(c < pic.w && pic.at(c, r) != PIX_CLEAR && (pic.at(c, r) >= 0x8020) == alpha) {
					out.push_back((uint16)pic.at(c, r));
					n++;
					c++;
				}
				out[run] = (uint16)(n | (alpha ? 0x8000 : 0));
			}
			any = true;
		}
	}
	return out;
}


bool rle_decode_rows(const uint16 *data, size_t words, int w, int h, picture_t &pic, size_t *used, std::string *error)
{
	pic.w = w;
	pic.h = h;
	pic.px.assign((size_t)(w > 0 ? w : 0) * (h > 0 ? h : 0), PIX_CLEAR);
	size_t i = 0;
	auto fail = [&](const char *what, int r) {
		if(error) {
			*error = std::string(what) + " in row " + std::to_string(r);
		}
		return false;
	};
	for(int r = 0; r < h; r++) {
		if(i >= words) {
			return fail("data ends", r);
		}
		long x = data[i++] & 0x7FFF;
		for(;;) {
			if(i >= words) {
				return fail("data ends", r);
			}
			const int n = data[i++] & 0x7FFF;
			if(i + n > words) {
				return fail("run leaves the data", r);
			}
			// Only pixels must fit the width; an empty run is accepted wherever the clear count
			// has led.
			if(n > 0 && x + n > w) {
				return fail("run leaves the width", r);
			}
			for(int k = 0; k < n; k++) {
				pic.px[(size_t)r * w + x + k] = data[i++];
			}
			x += n;
			if(i >= words) {
				return fail("data ends", r);
			}
			// Compared before masking, so 0 ends the row while 0x8000 goes on with the next run at
			// the same x.
			const uint16 clear = data[i++];
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
	if(used) {
		*used = i;
	}
	return true;
}


std::string describe(const picture_t &pic)
{
	std::string s = std::to_string(pic.w) + "x" + std::to_string(pic.h) + ":\n";
	for(int r = 0; r < pic.h; r++) {
		for(int c = 0; c < pic.w; c++) {
			char buf[8];
			if(pic.at(c, r) == PIX_CLEAR) {
				snprintf(buf, sizeof(buf), "  ---- ");
			}
			else {
				snprintf(buf, sizeof(buf), " %04X ", (unsigned)pic.at(c, r));
			}
			s += buf;
		}
		s += "\n";
	}
	return s;
}


image_t *make_test_image(const std::vector<uint16> &data, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable)
{
	image_t *img = image_t::create((uint32)data.size());
	// data() of an empty vector may be null, which memcpy must not be given.
	if(!data.empty()) {
		memcpy(img->get_data(), data.data(), data.size() * sizeof(uint16));
	}
	img->x = x;
	img->y = y;
	img->w = w;
	img->h = h;
	img->zoomable = zoomable ? 1 : 0;
	return img;
}

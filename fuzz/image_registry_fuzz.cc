// Feeds arbitrary run-length image data to the renderer's image registry,
// then rescales every image it takes to all ten zoom steps, fits it to a
// width and recolours it for two companies at two night levels. The
// registry must refuse bad data with a warning and never crash; the data
// the rescaler writes must pass the registry's own validation again.
//
// Input: one mode byte, six parameter bytes, then either raw data words
// (mode bit 0 clear) or a picture of two bytes per pixel that the harness
// encodes itself, so that the rescaler sees many valid images with mixed
// colours, special and translucent pixels.
//
// The zoom messages go to standard error: run with -close_fd_mask=2.
// Seeds: fuzz/corpus/image_registry_fuzz/, written by tools/mkformatseeds.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataobj/environment.h"
#include "descriptor/image.h"
#include "display/kelgraph.h"
#include "utils/log.h"

namespace {

const uint32 CLEAR = 0x10000;

// A pixel word from two input bytes: transparent, a colour, a company or
// light colour, or a translucent word.
uint32 pixel_from(uint8 a, uint8 b)
{
	const uint16 v = (uint16)(a | (b << 8));
	switch(a >> 6) {
		case 0: return CLEAR;
		case 1: return v & 0x7FFF;
		case 2: return 0x8000 + (v % 0x20);
		default: return 0x8020 + (v % (0xFFE0 - 0x8020 + 1));
	}
}


// The image data of a picture: clear counts, runs split where translucent
// words begin or end (joined by 0x8000), and the closing 0 of each row.
std::vector<uint16> encode(const std::vector<uint32> &px, int w, int h)
{
	std::vector<uint16> out;
	for(int r = 0; r < h; r++) {
		const uint32 *row = &px[(size_t)r * w];
		int c = 0;
		bool any = false;
		for(;;) {
			int clear = 0;
			while(c < w && row[c] == CLEAR) {
				clear++;
				c++;
			}
			if(c == w) {
				if(!any) {
					out.push_back((uint16)clear);
					out.push_back(0);
				}
				out.push_back(0);
				break;
			}
			out.push_back((uint16)clear);
			bool first = true;
			while(c < w && row[c] != CLEAR) {
				if(!first) {
					out.push_back(0x8000);
				}
				first = false;
				const bool alpha = row[c] >= 0x8020;
				const size_t at = out.size();
				out.push_back(0);
				uint16 n = 0;
				while(c < w && row[c] != CLEAR && (row[c] >= 0x8020) == alpha) {
					out.push_back((uint16)row[c++]);
					n++;
				}
				out[at] = (uint16)(n | (alpha ? 0x8000 : 0));
			}
			any = true;
		}
	}
	return out;
}


image_t *make_image(const uint16 *words, size_t count, sint16 x, sint16 y, sint16 w, sint16 h, bool zoomable)
{
	image_t *img = image_t::create((uint32)count);
	if(count) {
		memcpy(img->get_data(), words, count * sizeof(uint16));
	}
	img->x = x;
	img->y = y;
	img->w = w;
	img->h = h;
	img->zoomable = zoomable;
	return img;
}


// The current data of a registered image must be valid data again.
void check_current_data(image_id n, std::vector<image_t *> &owned)
{
	const display_image_t &img = images[n];
	if(img.h <= 0) {
		return;
	}
	const uint16 *data = img.zoom_data ? img.zoom_data : img.base_data;
	// Scaled offsets may exceed what a pak image may have; the rows are
	// what counts.
	image_t *copy = make_image(data, img.len, 0, 0, img.w, img.h, false);
	owned.push_back(copy);
	register_image(copy);
	if(copy->imageid == NO_IMAGE) {
		abort();
	}
}


bool set_up_done = false;

void set_up()
{
	// Every line is formatted, none is shown.
	dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	env_t::num_threads = 3;
	display_set_base_raster_width(64);  // every zoom step allowed
	set_up_done = true;
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(!set_up_done) {
		set_up();
	}
	if(size < 7) {
		return 0;
	}
	const uint8 mode = data[0];
	const sint16 x = (sint16)((int8_t)data[1] * 130);
	const sint16 y = (sint16)((int8_t)data[2] * 130);
	const sint16 fit_width = data[5];
	const sint8 player = (sint8)(data[6] % 16);
	const bool zoomable = (mode & 2) != 0;
	const uint8 *rest = data + 7;
	const size_t rest_size = size - 7;

	std::vector<uint16> words;
	sint16 w, h;
	if(mode & 1) {
		w = (sint16)(1 + data[3] % 48);
		h = (sint16)(1 + data[4] % 48);
		std::vector<uint32> px((size_t)w * h, CLEAR);
		for(size_t i = 0; i < px.size() && 2 * i + 1 < rest_size; i++) {
			px[i] = pixel_from(rest[2 * i], rest[2 * i + 1]);
		}
		words = encode(px, w, h);
	}
	else {
		w = (sint16)((int8_t)data[3] * 3);
		h = (sint16)(int8_t)data[4];
		words.resize(rest_size / 2);
		for(size_t i = 0; i < words.size(); i++) {
			words[i] = (uint16)(rest[2 * i] | (rest[2 * i + 1] << 8));
		}
	}

	std::vector<image_t *> owned;
	image_t *img = make_image(words.data(), words.size(), x, y, w, h, zoomable);
	owned.push_back(img);
	register_image(img);

	if(img->imageid != NO_IMAGE) {
		const image_id n = img->imageid;
		// New night levels recompute all colour maps: only now and then.
		const int night = (mode & 0x10) ? (mode >> 5) : 0;
		display_day_night_shift(night);
		for(int step = 0; step < ZOOM_STEPS; step++) {
			set_zoom_factor(step);
			rezoom_img(n);
			check_current_data(n, owned);
			recode_img(n, 0);
			recode_img(n, player);
		}
		set_zoom_factor(3);
		display_fit_img_to_width(n, fit_width);
		check_current_data(n, owned);
		recode_img(n, player);
		recode_img(n, (sint8)(player + 1));
	}

	display_free_all_images_above(0);
	for(image_t *i : owned) {
		image_t::destroy(i);
	}
	return 0;
}

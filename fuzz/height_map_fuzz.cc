// Feeds arbitrary bytes to the height-map loader as one image file: first
// asking only for the sizes, as the file dialog does, then for the whole
// image. Every input must end in a clear refusal, the fatal error of a
// format the loader does not read, or an image of the sizes announced whose
// heights all come from the conversion or the groundwater level.
//
// An RLE8 bitmap may legitimately describe a huge image in a few bytes; the
// whole image is asked for only up to 4 million pixels to keep the runs fast
// (the size checks run for every input). Seeds: fuzz/corpus/height_map_fuzz/,
// written by `mkformatseeds fuzz/corpus`.

#include <cstdint>
#include <cstdlib>

#include "dataobj/environment.h"
#include "dataobj/height_map.h"
#include "format_fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "input.img";
	format_fuzz::write_plain(path, data, size);

	env_t::pak_height_conversion_factor = 1;
	const sint8 groundwater = -2;
	height_map_loader_t loader(true);
	sint8 *heights = nullptr;
	sint16 w = -1, h = -1;
	const bool sized = loader.get_height_data_from_file(path.c_str(), groundwater, heights, w, h, true);
	if(heights != nullptr || (sized && (w < 1 || h < 1))) {
		abort();
	}
	if(sized && (sint64)w * h > (sint64)4 << 20) {
		return 0;
	}
	sint16 full_w = -1, full_h = -1;
	bool loaded = false;
	try {
		loaded = loader.get_height_data_from_file(path.c_str(), groundwater, heights, full_w, full_h, false);
	}
	catch(const format_fuzz::fatal_exit_t &) {
		if(sized || heights != nullptr) {
			abort();
		}
		return 0;
	}
	if(loaded != sized || (loaded && (full_w != w || full_h != h || heights == nullptr))) {
		abort();
	}
	if(loaded) {
		for(sint64 i = 0; i < (sint64)w * h; i++) {
			// The new conversion with factor 1 spans -18 to 13.
			if(heights[i] != groundwater && (heights[i] < -18 || heights[i] > 13)) {
				abort();
			}
		}
	}
	delete[] heights;
	return 0;
}

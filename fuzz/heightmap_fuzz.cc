// Reads an input as a height-map image (binary PPM or Windows bitmap) the
// way the new-world dialog does: first only the sizes, and when they are
// accepted the whole image, once from the file and once from memory. Both
// must give the same heights; a fatal error of an unsupported depth ends the
// input, not the run.
//
// Seeds: fuzz/corpus/heightmap_fuzz/, images of every format written by the
// tests' height-map writer (tests/support/height_map_files).

#include "format_fuzz_env.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dataobj/height_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string path = format_fuzz::folder() + "input.img";
	format_fuzz::write_plain(path, data, size);
	try {
		height_map_loader_t loader((size & 1) != 0);
		sint8 *heights = nullptr;
		sint16 w = 0, h = 0;
		if(!loader.get_height_data_from_file(path.c_str(), -3, heights, w, h, true)) {
			return 0;
		}
		if(heights != nullptr || w <= 0 || h <= 0) {
			abort();
		}
		// Large images are fine but slow to fill for every input.
		if((size_t)w * (size_t)h > ((size_t)1 << 22)) {
			return 0;
		}
		sint16 w2 = 0, h2 = 0;
		if(!loader.get_height_data_from_file(path.c_str(), -3, heights, w2, h2, false) || w2 != w || h2 != h) {
			abort();
		}
		std::unique_ptr<sint8[]> from_file(heights);
		heights = nullptr;
		if(!loader.get_height_data(data, size, -3, heights, w2, h2, false)) {
			abort();
		}
		std::unique_ptr<sint8[]> from_memory(heights);
		if(memcmp(from_file.get(), from_memory.get(), (size_t)w * (size_t)h) != 0) {
			abort();
		}
	}
	catch(const format_fuzz::fatal_exit_t &) {
	}
	return 0;
}

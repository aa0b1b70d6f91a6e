// Height maps: binary PPM and Windows bitmap images turned into tile
// heights, with every header number checked against the file.

#include "height_map.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "environment.h"
#include "../kelsys.h"
#include "../utils/log.h"
#include "../utils/numparse.h"

namespace {

const char *const LOAD = "height_map_loader_t::load_heightfield()";
const char *const GET = "height_map_loader_t::get_height_data_from_file()";

uint32 le16(const uint8 *p) { return (uint32)p[0] | ((uint32)p[1] << 8); }
uint32 le32(const uint8 *p) { return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24); }

bool is_space(uint8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A side of the image: positive and no longer than a map side may be.
bool side_fits(sint64 v) { return v > 0 && v <= height_map_loader_t::max_side; }

sint8 *new_heights(sint32 w, sint32 h, sint8 groundwater)
{
	const size_t n = (size_t)w * (size_t)h;
	sint8 *heights = new sint8[n];
	memset(heights, (uint8)groundwater, n);
	return heights;
}

} // namespace


sint8 height_map_loader_t::rgb_to_height(uint8 r, uint8 g, uint8 b) const
{
	const sint32 s = 2 * r + 3 * g + b;
	const bool two = env_t::pak_height_conversion_factor == 2;
	if(new_conversion) {
		return (sint8)(two ? -34 + s / 24 : -18 + s / 48);
	}
	return (sint8)(two ? -28 + s / 32 : -14 + s / 64);
}


bool height_map_loader_t::get_height_data_from_file(const char *filename, sint8 groundwater, sint8 *&heights, sint16 &width,
	sint16 &height, bool only_sizes)
{
	FILE *file = filename ? dr_fopen(filename, "rb") : nullptr;
	if(!file) {
		return false;
	}
	std::vector<uint8> data;
	uint8 buffer[65536];
	size_t got;
	while((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
		data.insert(data.end(), buffer, buffer + got);
	}
	fclose(file);
	return get_height_data(data.data(), data.size(), groundwater, heights, width, height, only_sizes);
}


bool height_map_loader_t::get_height_data(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width,
	sint16 &height, bool only_sizes)
{
	if(size >= 2 && data[0] == 'P' && data[1] == '6') {
		return read_ppm(data, size, groundwater, heights, width, height, only_sizes);
	}
	if(size >= 2 && data[0] == 'B' && data[1] == 'M') {
		return read_bmp(data, size, groundwater, heights, width, height, only_sizes);
	}
	char kind[3] = { (char)(size > 0 ? data[0] : 0), (char)(size > 1 ? data[1] : 0), 0 };
	for(char &c : kind) {
		if(c != 0 && (c < 32 || c > 126)) {
			c = '?';
		}
	}
	dbg->error(LOAD, "Heightfield has wrong image type %s instead P6/BM", kind);
	return false;
}


bool height_map_loader_t::read_ppm(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width,
	sint16 &height, bool only_sizes)
{
	// Three numbers after the magic, on lines of their own or together;
	// lines that begin with "#" are comments.
	size_t pos = 2;
	bool line_start = false;
	sint64 values[3];
	for(int i = 0; i < 3; i++) {
		while(pos < size) {
			if(line_start && data[pos] == '#') {
				while(pos < size && data[pos] != '\n') {
					pos++;
				}
				continue;
			}
			if(!is_space(data[pos])) {
				break;
			}
			line_start = data[pos] == '\n';
			pos++;
		}
		if(pos >= size || data[pos] < '0' || data[pos] > '9') {
			dbg->error(LOAD, "Heightfield header is incomplete");
			return false;
		}
		const char *stop = nullptr;
		const char *text = (const char *)data + pos;
		values[i] = parse_saturating(text, 0, 0x7FFFFFFF, &stop, 10, (const char *)data + size);
		pos = (size_t)(stop - (const char *)data);
		line_start = false;
	}
	// The pixels begin after the line that held the maximum value.
	while(pos < size && data[pos] != '\n') {
		pos++;
	}
	pos++;
	if(values[2] != 255) {
		if(!only_sizes) {
			dbg->fatal(LOAD, "Heightfield has wrong color depth %d", (int)values[2]);
		}
		return false;
	}
	if(!side_fits(values[0]) || !side_fits(values[1])) {
		dbg->error(LOAD, "Heightfield size %lld x %lld is not a map size", (long long)values[0], (long long)values[1]);
		return false;
	}
	const sint32 w = (sint32)values[0], h = (sint32)values[1];
	const uint64 bytes = (uint64)w * (uint64)h * 3;
	if(pos > size || bytes > size - pos) {
		dbg->error(LOAD, "Heightfield of %d x %d pixels is cut short", (int)w, (int)h);
		return false;
	}
	width = (sint16)w;
	height = (sint16)h;
	if(only_sizes) {
		return true;
	}
	heights = new_heights(w, h, groundwater);
	const uint8 *p = data + pos;
	for(size_t i = 0; i < (size_t)w * (size_t)h; i++, p += 3) {
		heights[i] = rgb_to_height(p[0], p[1], p[2]);
	}
	return true;
}


bool height_map_loader_t::read_bmp(const uint8 *data, size_t size, sint8 groundwater, sint8 *&heights, sint16 &width,
	sint16 &height, bool only_sizes)
{
	if(size < 54) {
		dbg->error(LOAD, "Heightfield bitmap header is cut short");
		return false;
	}
	const uint32 offset = le32(data + 10);
	const sint64 w = (sint32)le32(data + 18);
	const sint64 signed_h = (sint32)le32(data + 22);
	const uint32 bits = le16(data + 28);
	const uint32 compression = le32(data + 30);
	uint32 colours = le32(data + 46);
	const bool top_down = signed_h < 0;
	const sint64 h = top_down ? -signed_h : signed_h;

	const bool eight = bits == 8 && (compression == 0 || compression == 1);
	const bool twentyfour = bits == 24 && (compression == 0 || compression == 1);
	if(!eight && !twentyfour) {
		if(!only_sizes) {
			dbg->fatal(GET, "Can only use 8Bit (RLE or normal) or 24 bit bitmaps!");
		}
		return false;
	}
	if(!side_fits(w) || !side_fits(h)) {
		dbg->error(LOAD, "Heightfield size %lld x %lld is not a map size", (long long)w, (long long)h);
		return false;
	}
	if(offset > size) {
		dbg->error(LOAD, "Heightfield pixel data at %u lies beyond the file's %zu bytes", (unsigned)offset, size);
		return false;
	}
	const bool rle = eight && compression == 1;
	const uint64 stride = eight ? (((uint64)w + 3) & ~(uint64)3) : (((uint64)w * 3 + 3) & ~(uint64)3);
	if(!rle && stride * (uint64)h > size - offset) {
		dbg->error(LOAD, "Heightfield of %lld x %lld pixels is cut short", (long long)w, (long long)h);
		return false;
	}
	if(eight) {
		if(colours == 0) {
			colours = 256;
		}
		if(colours > 256 || 54 + 4 * (uint64)colours > size) {
			dbg->error(LOAD, "Heightfield palette of %u colours does not fit the file", (unsigned)colours);
			return false;
		}
	}
	width = (sint16)w;
	height = (sint16)h;
	if(only_sizes) {
		return true;
	}

	heights = new_heights((sint32)w, (sint32)h, groundwater);
	// Row r counted from the first row stored in the file.
	auto row_index = [&](sint64 r) { return top_down ? r : h - 1 - r; };

	if(twentyfour) {
		for(sint64 r = 0; r < h; r++) {
			const uint8 *p = data + offset + stride * (uint64)r;
			sint8 *out = heights + row_index(r) * w;
			for(sint64 x = 0; x < w; x++, p += 3) {
				out[x] = rgb_to_height(p[2], p[1], p[0]);
			}
		}
		return true;
	}

	// Indices without a palette entry keep the groundwater level.
	sint8 palette[256];
	memset(palette, (uint8)groundwater, sizeof(palette));
	for(uint32 i = 0; i < colours; i++) {
		const uint8 *c = data + 54 + 4 * i;
		palette[i] = rgb_to_height(c[2], c[1], c[0]);
	}

	if(!rle) {
		for(sint64 r = 0; r < h; r++) {
			const uint8 *p = data + offset + stride * (uint64)r;
			sint8 *out = heights + row_index(r) * w;
			for(sint64 x = 0; x < w; x++) {
				out[x] = palette[p[x]];
			}
		}
		return true;
	}

	// Run-length coded from the first stored row on; what would fall outside
	// the image is dropped.
	auto put = [&](sint64 x, sint64 r, uint8 index) {
		if(x >= 0 && x < w && r >= 0 && r < h) {
			heights[row_index(r) * w + x] = palette[index];
		}
	};
	size_t pos = offset;
	sint64 x = 0, r = 0;
	while(pos + 1 < size && r < h) {
		const uint8 count = data[pos], value = data[pos + 1];
		pos += 2;
		if(count > 0) {
			for(uint32 i = 0; i < count && x < w; i++) {
				put(x++, r, value);
			}
			continue;
		}
		if(value == 0) {
			x = 0;
			r++;
		}
		else if(value == 1) {
			break;
		}
		else if(value == 2) {
			if(pos + 1 >= size) {
				break;
			}
			x += data[pos];
			r += data[pos + 1];
			pos += 2;
		}
		else {
			for(uint32 i = 0; i < value && pos < size; i++, pos++) {
				if(x < w) {
					put(x++, r, data[pos]);
				}
			}
			if(value & 1) {
				pos++;
			}
		}
	}
	return true;
}

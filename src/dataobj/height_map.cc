// Reading PPM and bitmap height maps. Every size and offset a header gives
// is checked against the file before anything is allocated or read.

#include "height_map.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "../kelsys.h"
#include "../utils/log.h"
#include "../utils/numparse.h"
#include "environment.h"

namespace {

const char *const LOAD = "height_map_loader_t::load_heightfield()";
const char *const DECODE = "height_map_loader_t::get_height_data_from_file()";

// Bytes of the bitmap file and information headers; the palette follows.
const sint64 BMP_HEADER = 54;

// A P6 header line longer than this is no header.
const size_t PPM_LINE_MAX = 256;

// Closes the file on every way out of the loader. A unique_ptr does not call its deleter for null,
// so a failed open needs no special case.
struct file_closer_t
{
	void operator()(FILE *fp) const { fclose(fp); }
};
typedef std::unique_ptr<FILE, file_closer_t> file_ptr;

// Leaves the file at its start, where the caller goes on to read the magic. Any failure gives -1.
sint64 file_size(FILE *fp)
{
	if(fseeko(fp, 0, SEEK_END) != 0) {
		return -1;
	}
	const sint64 size = (sint64)ftello(fp);
	return fseeko(fp, 0, SEEK_SET) == 0 ? size : -1;
}

// Positions are absolute, so no caller depends on where an earlier read stopped. A short read
// counts as a failure.
bool read_at(FILE *fp, sint64 pos, uint8 *buf, size_t n)
{
	return fseeko(fp, (off_t)pos, SEEK_SET) == 0 && fread(buf, 1, n, fp) == n;
}

// Put together byte by byte, which works for any host byte order and alignment. The casts come
// before the shifts because a byte promoted to int could run into the sign bit when shifted by 24.
uint32 le32(const uint8 *p)
{
	return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

uint16 le16(const uint8 *p)
{
	return (uint16)(p[0] | (p[1] << 8));
}

bool side_fits(sint64 side)
{
	return side >= 1 && side <= height_map_loader_t::max_side;
}

// Has to succeed before the sides are narrowed to sint16 or multiplied into a buffer size.
bool check_sides(const char *filename, sint64 w, sint64 h)
{
	if(side_fits(w) && side_fits(h)) {
		return true;
	}
	dbg->error(LOAD, "Heightfield '%s' has an image size of %lld x %lld: each side must be 1 to %d pixels", filename,
		(long long)w, (long long)h, (int)height_map_loader_t::max_side);
	return false;
}

// Whether the `available` bytes from the data offset to the end of the file
// hold the `needed` bytes of a w x h image's pixels.
bool pixels_in_file(const char *filename, sint64 w, sint64 h, sint64 available, sint64 needed)
{
	if(available >= needed) {
		return true;
	}
	dbg->error(LOAD, "Heightfield '%s' holds fewer pixels than its %lld x %lld", filename, (long long)w, (long long)h);
	return false;
}

// Every entry at the groundwater level until the pixels say otherwise.
sint8 *new_heights(sint64 w, sint64 h, sint8 groundwater)
{
	// The caller owns the array and must release it with delete[]. Filling by memset works, for
	// negative levels too, because a height is a single byte.
	sint8 *out = new sint8[(size_t)(w * h)];
	memset(out, groundwater, (size_t)(w * h));
	return out;
}

// The P6 header after the magic: width, height and maximum value as decimal
// numbers between white space; lines that begin with "#" are comments. On
// success the file stands right behind the line that held the maximum value.
bool read_ppm_header(FILE *fp, const char *filename, sint64 values[3])
{
	// Starts right behind the two magic bytes, so the first line read is the rest of the "P6"
	// line. The values may all stand there, as in "P6 640 480 255", or be spread over further
	// lines.
	int count = 0;
	bool first_line = true;
	while(count < 3) {
		std::string line;
		bool too_long = false;
		int c;
		// An overlong line is read to its end although no more of it is stored. That lets a long
		// comment line be skipped whole, since the length is judged only after the comment test.
		while((c = getc(fp)) != EOF && c != '\n') {
			if(line.size() < PPM_LINE_MAX) {
				line += (char)c;
			}
			else {
				too_long = true;
			}
		}
		if(c == EOF && line.empty()) {
			dbg->error(LOAD, "Heightfield '%s' ends inside its header", filename);
			return false;
		}
		const bool comment = !first_line && line[0] == '#';
		first_line = false;
		if(comment) {
			continue;
		}
		if(too_long) {
			dbg->error(LOAD, "Heightfield '%s' has a header line longer than %d characters", filename, (int)PPM_LINE_MAX);
			return false;
		}
		const char *p = line.c_str();
		while(count < 3) {
			while(*p && isspace((unsigned char)*p)) {
				p++;
			}
			if(*p == 0 || *p == '#') {
				break;
			}
			// Asking for a digit also refuses signs, so "-5" is an error here.
			if(!isdigit((unsigned char)*p)) {
				dbg->error(LOAD, "Heightfield '%s' has a header value that is no number", filename);
				return false;
			}
			// The parser moves p behind the number, and the next test refuses text joined to it,
			// as in "640x480". Huge numbers are held at 0x7FFFFFFF.
			values[count++] = parse_saturating(p, 0, 0x7FFFFFFF, &p);
			if(*p && !isspace((unsigned char)*p) && *p != '#') {
				dbg->error(LOAD, "Heightfield '%s' has a header value that is no number", filename);
				return false;
			}
		}
		if(c == EOF && count < 3) {
			dbg->error(LOAD, "Heightfield '%s' ends inside its header", filename);
			return false;
		}
	}
	return true;
}

} // namespace


height_map_loader_t::height_map_loader_t(bool new_conversion) :
	new_conversion(new_conversion)
{
}


// The weighted sum s runs from 0 to 1530. The new conversion gives -34 to 29 with factor 2 and -18
// to 13 otherwise; the old one gives -28 to 19 and -14 to 9. All of these fit a sint8.
sint8 height_map_loader_t::rgb_to_height(int r, int g, int b) const
{
	const int s = 2 * r + 3 * g + b;
	const bool factor_2 = env_t::pak_height_conversion_factor == 2;
	if(new_conversion) {
		return (sint8)(factor_2 ? -34 + s / 24 : -18 + s / 48);
	}
	return (sint8)(factor_2 ? -28 + s / 32 : -14 + s / 64);
}


// On success heights receives a new array of width * height entries, top row first, which the
// caller frees with delete[]. It is left untouched on failure and with only_sizes. The sizes are
// set once the header checks pass, so they may have changed even when reading the pixels then
// fails.
bool height_map_loader_t::get_height_data_from_file(const char *filename, sint8 groundwater, sint8 *&heights,
	sint16 &width, sint16 &height, bool only_sizes)
{
	file_ptr file(dr_fopen(filename, "rb"));
	if(!file) {
		return false;
	}
	FILE *fp = file.get();
	const sint64 size = file_size(fp);
	uint8 magic[2] = { 0, 0 };
	if(size < 0 || fread(magic, 1, 2, fp) != 2 || !((magic[0] == 'P' && magic[1] == '6') || (magic[0] == 'B' && magic[1] == 'M'))) {
		char shown[3] = { '?', '?', 0 };
		for(int i = 0; i < 2 && i < size; i++) {
			shown[i] = isprint(magic[i]) ? (char)magic[i] : '?';
		}
		dbg->error(LOAD, "Heightfield has wrong image type %s instead P6/BM", shown);
		return false;
	}

	if(magic[0] == 'P') {
		sint64 values[3];
		if(!read_ppm_header(fp, filename, values)) {
			return false;
		}
		const sint64 data = (sint64)ftello(fp);
		// A caller that asks for the sizes only gets a quiet false; a real load ends in a fatal
		// message.
		if(values[2] != 255) {
			if(!only_sizes) {
				dbg->fatal(LOAD, "Heightfield has wrong color depth %d", (int)values[2]);
			}
			return false;
		}
		const sint64 w = values[0], h = values[1];
		if(!check_sides(filename, w, h)) {
			return false;
		}
		if(data < 0 || !pixels_in_file(filename, w, h, size - data, w * h * 3)) {
			return false;
		}
		width = (sint16)w;
		height = (sint16)h;
		if(only_sizes) {
			return true;
		}
		sint8 *out = new_heights(w, h, groundwater);
		std::vector<uint8> row((size_t)(3 * w));
		for(sint64 y = 0; y < h; y++) {
			if(!read_at(fp, data + y * 3 * w, row.data(), row.size())) {
				delete[] out;
				dbg->error(LOAD, "Heightfield '%s' cannot be read", filename);
				return false;
			}
			for(sint64 x = 0; x < w; x++) {
				out[y * w + x] = rgb_to_height(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
			}
		}
		heights = out;
		return true;
	}

	// A Windows bitmap.
	uint8 head[BMP_HEADER];
	if(size < BMP_HEADER || !read_at(fp, 0, head, sizeof(head))) {
		dbg->error(LOAD, "Heightfield '%s' is too short for a bitmap header", filename);
		return false;
	}
	const sint64 data = le32(head + 10);
	// The cast to sint32 keeps the sign when the value is widened: 0xFFFFFF9C is -100, a top-down
	// image of 100 rows. In sint64 even the smallest sint32 can be negated.
	const sint64 w = (sint32)le32(head + 18);
	const sint64 header_h = (sint32)le32(head + 22);
	const uint16 bits = le16(head + 28);
	const uint32 compression = le32(head + 30);
	const uint32 colours = le32(head + 46);

	if(!((bits == 8 || bits == 24) && compression <= 1)) {
		if(!only_sizes) {
			dbg->fatal(DECODE, "Can only use 8Bit (RLE or normal) or 24 bit bitmaps!");
		}
		return false;
	}
	const bool top_down = header_h < 0;
	const sint64 h = top_down ? -header_h : header_h;
	if(!check_sides(filename, w, h)) {
		return false;
	}
	if(data < BMP_HEADER || data > size) {
		dbg->error(LOAD, "Heightfield '%s' has its pixel data at byte %lld, outside the %lld bytes from the header to the end of the file",
			filename, (long long)data, (long long)size);
		return false;
	}
	// A count of 0 stands for the full 256 entries.
	const sint64 palette_size = colours == 0 ? 256 : colours;
	if(bits == 8) {
		if(palette_size > 256) {
			dbg->error(LOAD, "Heightfield '%s' declares %lld palette colours, more than 256", filename, (long long)palette_size);
			return false;
		}
		if(BMP_HEADER + 4 * palette_size > size) {
			dbg->error(LOAD, "Heightfield '%s' ends inside its palette", filename);
			return false;
		}
	}
	const bool rle = bits == 8 && compression == 1;
	const sint64 row_bytes = w * (bits / 8);
	// Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a stride
	// of 16.
	const sint64 stride = (row_bytes + 3) & ~(sint64)3;
	// The last row may lack its padding, so 5 x 2 such pixels need 16 + 15 = 31 bytes. The length
	// of RLE data does not follow from the sizes; the decoder watches the end of its buffer
	// instead.
	if(!rle && !pixels_in_file(filename, w, h, size - data, stride * (h - 1) + row_bytes)) {
		return false;
	}
	width = (sint16)w;
	height = (sint16)h;
	if(only_sizes) {
		return true;
	}

	// Indices beyond the palette keep the groundwater level.
	sint8 palette[256];
	memset(palette, groundwater, sizeof(palette));
	if(bits == 8) {
		uint8 entries[4 * 256];
		if(!read_at(fp, BMP_HEADER, entries, (size_t)(4 * palette_size))) {
			dbg->error(LOAD, "Heightfield '%s' cannot be read", filename);
			return false;
		}
		for(sint64 i = 0; i < palette_size; i++) {
			// Palette entries are four bytes in the order blue, green, red, unused.
			palette[i] = rgb_to_height(entries[4 * i + 2], entries[4 * i + 1], entries[4 * i]);
		}
	}

	// A plain pointer from here on, so each failure return below has to delete it.
	sint8 *out = new_heights(w, h, groundwater);
	// Rows are stored bottom row first unless the header height is negative.
	auto image_row = [&](sint64 r) { return top_down ? r : h - 1 - r; };

	if(rle) {
		std::vector<uint8> buf((size_t)(size - data));
		if(!buf.empty() && !read_at(fp, data, buf.data(), buf.size())) {
			delete[] out;
			dbg->error(LOAD, "Heightfield '%s' cannot be read", filename);
			return false;
		}
		// Runs, literals and moves that leave the image are cut at its edges.
		const size_t n = buf.size();
		sint64 x = 0, r = 0;
		// x also advances past the right edge. The surplus of a long run is thus dropped and does
		// not wrap into the next row.
		auto put = [&](uint8 index) {
			if(x < w && r < h) {
				out[image_row(r) * w + x] = palette[index];
			}
			x++;
		};
		size_t i = 0;
		// Works on byte pairs. Data that stops without an end mark keeps the heights decoded so
		// far.
		while(i + 1 < n && r < h) {
			const uint8 count = buf[i];
			const uint8 value = buf[i + 1];
			i += 2;
			// A run: the bytes 5, 7 set five pixels to palette entry 7. A count of 0 makes the
			// second byte a command: 0 ends the row, 1 the image, 2 moves ahead, and 3 or more is
			// a number of literal pixels.
			if(count > 0) {
				for(int k = 0; k < count; k++) {
					put(value);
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
				if(i + 1 >= n) {
					break;
				}
				// The pixels jumped over keep the groundwater level.
				x += buf[i];
				r += buf[i + 1];
				i += 2;
			}
			else {
				for(int k = 0; k < value && i < n; k++) {
					put(buf[i++]);
				}
				// Literals are padded to an even number of bytes, so three indices are followed by
				// one byte to skip.
				i += value & 1;
			}
		}
	}
	else {
		std::vector<uint8> row((size_t)row_bytes);
		for(sint64 r = 0; r < h; r++) {
			if(!read_at(fp, data + r * stride, row.data(), row.size())) {
				delete[] out;
				dbg->error(LOAD, "Heightfield '%s' cannot be read", filename);
				return false;
			}
			sint8 *dest = out + image_row(r) * w;
			for(sint64 x = 0; x < w; x++) {
				// 24-bit pixels are stored blue first, hence the reversed offsets.
				dest[x] = bits == 8 ? palette[row[x]] : rgb_to_height(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
			}
		}
	}
	heights = out;
	return true;
}

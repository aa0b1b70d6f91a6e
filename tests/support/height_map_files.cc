/*
 * Builds PPM and BMP images as byte vectors and writes such bytes to a file. The BMP functions
 * take a header, append the data and call finish() last, when the length is known. Pixels and
 * indices are read row by row from the top, so they need width * height entries.
 */
#include "support/height_map_files.h"

#include <fstream>

namespace {

// Stores the low byte first on any host: 0x1234 becomes 34 12. The bytes must already exist in v.
void put16(std::vector<uint8> &v, size_t at, uint32 x)
{
	v[at] = (uint8)x;
	v[at + 1] = (uint8)(x >> 8);
}

void put32(std::vector<uint8> &v, size_t at, uint32 x)
{
	for(int i = 0; i < 4; i++) {
		v[at + i] = (uint8)(x >> (8 * i));
	}
}

// The 54-byte header and the palette; the data follows at the returned size.
std::vector<uint8> bmp_header(int width, int height, int bits, int compression, const std::vector<rgb_t> &palette)
{
	std::vector<uint8> v(54 + 4 * palette.size(), 0);
	v[0] = 'B';
	v[1] = 'M';
	// The size so far is the offset of the pixel data: 54 without a palette, 1078 with 256
	// colours.
	put32(v, 10, (uint32)v.size());
	put32(v, 14, 40);
	put32(v, 18, (uint32)width);
	// A negative height, kept as two's complement, marks rows stored from the top.
	put32(v, 22, (uint32)height);
	put16(v, 26, 1);
	put16(v, 28, (uint32)bits);
	put32(v, 30, (uint32)compression);
	put32(v, 46, (uint32)palette.size());
	for(size_t i = 0; i < palette.size(); i++) {
		// Palette entries are blue, green, red and a fourth byte left at 0.
		v[54 + 4 * i] = palette[i].b;
		v[55 + 4 * i] = palette[i].g;
		v[56 + 4 * i] = palette[i].r;
	}
	return v;
}

void finish(std::vector<uint8> &v) { put32(v, 2, (uint32)v.size()); }

} // namespace


std::vector<uint8> ppm_file(int width, int height, const std::vector<rgb_t> &pixels, int max_value)
{
	const std::string header = "P6\n# written by the tests\n" + std::to_string(width) + " " + std::to_string(height) + "\n"
		+ std::to_string(max_value) + "\n";
	std::vector<uint8> v(header.begin(), header.end());
	for(const rgb_t &p : pixels) {
		v.push_back(p.r);
		v.push_back(p.g);
		v.push_back(p.b);
	}
	return v;
}


std::vector<uint8> bmp24_file(int width, int height, const std::vector<rgb_t> &pixels, bool top_down)
{
	std::vector<uint8> v = bmp_header(width, top_down ? -height : height, 24, 0, {});
	// BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
	const int stride = (width * 3 + 3) & ~3;
	for(int r = 0; r < height; r++) {
		const int y = top_down ? r : height - 1 - r;
		const size_t row_start = v.size();
		for(int x = 0; x < width; x++) {
			const rgb_t &p = pixels[(size_t)(y * width + x)];
			v.push_back(p.b);
			v.push_back(p.g);
			v.push_back(p.r);
		}
		v.resize(row_start + (size_t)stride, 0);
	}
	finish(v);
	return v;
}


std::vector<uint8> bmp8_file(int width, int height, const std::vector<uint8> &indices, const std::vector<rgb_t> &palette,
	bool top_down)
{
	std::vector<uint8> v = bmp_header(width, top_down ? -height : height, 8, 0, palette);
	const int stride = (width + 3) & ~3;
	for(int r = 0; r < height; r++) {
		// Bottom-up files begin with the last row of the image.
		const int y = top_down ? r : height - 1 - r;
		const size_t row_start = v.size();
		for(int x = 0; x < width; x++) {
			v.push_back(indices[(size_t)(y * width + x)]);
		}
		v.resize(row_start + (size_t)stride, 0);
	}
	finish(v);
	return v;
}


std::vector<uint8> bmp8_rle_file(int width, int height, const std::vector<uint8> &codes, const std::vector<rgb_t> &palette)
{
	std::vector<uint8> v = bmp_header(width, height, 8, 1, palette);
	// The codes go in unchanged, so the caller supplies the row and end marks too.
	v.insert(v.end(), codes.begin(), codes.end());
	finish(v);
	return v;
}


void write_file(const std::string &path, const std::vector<uint8> &bytes)
{
	// The temporary stream closes at the end of the statement, so the file is written out on
	// return.
	std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

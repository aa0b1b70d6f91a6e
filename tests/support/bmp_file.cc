/*
 * Converts between BMP files and pictures held in memory as 0xRRGGBB words, top row first. The
 * writer builds the whole file in a byte vector before it opens the path. The sheet function
 * decodes registered images into one such picture and passes it to the writer, while the reader
 * leaves the parsing to SDL and converts the result to one fixed pixel format.
 */
#include "support/bmp_file.h"

#include <cstdio>
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "display/kelgraph_images.h"
#include "support/rle_test_image.h"


bool write_bmp(const std::string &path, int w, int h, const std::vector<uint32> &rgb)
{
	if(w <= 0 || h <= 0 || rgb.size() != (size_t)w * h) {
		return false;
	}
	std::error_code ec;
	// The error is not looked at here: if the folder is still missing, the fopen below fails and
	// the function returns false.
	std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);

	// BMP rows are padded to a multiple of 4 bytes: w = 3 gives 9 bytes of pixels, (9 + 3) & ~3 =
	// 12, so 3 zero bytes follow each row.
	const uint32 row_bytes = ((uint32)w * 3 + 3) & ~3u;
	const uint32 data_size = row_bytes * (uint32)h;
	std::vector<uint8> out;
	auto u16 = [&](uint32 v) { out.push_back((uint8)v); out.push_back((uint8)(v >> 8)); };
	auto u32 = [&](uint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
	out.push_back('B');
	out.push_back('M');
	u32(54 + data_size);
	u32(0);
	u32(54);
	u32(40);
	u32((uint32)w);
	u32((uint32)h);
	u16(1);
	u16(24);
	u32(0);
	u32(data_size);
	u32(2835);
	u32(2835);
	u32(0);
	u32(0);
	// A positive height in the header means that rows are stored bottom up, so the last row is
	// written first. The bytes of a pixel go out as blue, green, red.
	for(int y = h - 1; y >= 0; y--) {
		for(int x = 0; x < w; x++) {
			const uint32 c = rgb[(size_t)y * w + x];
			out.push_back((uint8)c);
			out.push_back((uint8)(c >> 8));
			out.push_back((uint8)(c >> 16));
		}
		for(uint32 pad = (uint32)w * 3; pad < row_bytes; pad++) {
			out.push_back(0);
		}
	}

	FILE *fp = fopen(path.c_str(), "wb");
	if(fp == nullptr) {
		return false;
	}
	const bool ok = fwrite(out.data(), 1, out.size(), fp) == out.size();
	// The file is closed even after a short write, and a failing close counts too, since buffered
	// bytes may reach the disk only then.
	return fclose(fp) == 0 && ok;
}


bool write_image_sheet(const std::string &path, const std::vector<image_id> &ids, int cell, int columns)
{
	if(ids.empty() || cell <= 0 || columns <= 0) {
		return false;
	}
	// Rounds up, so 5 images in 4 columns give (5 + 3) / 4 = 2 rows.
	const int rows = ((int)ids.size() + columns - 1) / columns;
	const int w = columns * cell;
	const int h = rows * cell;
	std::vector<uint32> rgb((size_t)w * h, 0x808080);
	for(size_t i = 0; i < ids.size(); i++) {
		const image_id id = ids[i];
		if(id == NO_IMAGE || id >= anz_images) {
			// The cell follows from the index i, so a skipped image leaves its cell grey and the
			// others keep their places.
			continue;
		}
		const display_image_t &img = images[id];
		picture_t pic;
		if(!rle_decode_rows(img.base_data, img.len, img.base_w, img.base_h, pic, nullptr, nullptr)) {
			continue;
		}
		const int ox = (int)(i % columns) * cell + img.base_x;
		const int oy = (int)(i / columns) * cell + img.base_y;
		for(int r = 0; r < pic.h; r++) {
			for(int c = 0; c < pic.w; c++) {
				const uint32 p = pic.at(c, r);
				const int x = ox + c, y = oy + r;
				// Clipping is against the sheet and not the cell, so an image larger than its cell
				// runs into the neighbouring ones.
				if(p == PIX_CLEAR || x < 0 || y < 0 || x >= w || y >= h) {
					continue;
				}
				// Widens 5 bits to 8 with the ends kept: 0 stays 0, 16 becomes 131 and 31 becomes
				// 255.
				const uint32 r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, b5 = p & 31;
				rgb[(size_t)y * w + x] = ((r5 * 255 / 31) << 16) | ((g5 * 255 / 31) << 8) | (b5 * 255 / 31);
			}
		}
	}
	return write_bmp(path, w, h, rgb);
}


std::vector<uint32> read_bmp(const std::string &path, int &width, int &height)
{
	std::vector<uint32> px;
	width = height = 0;
	SDL_Surface *file = SDL_LoadBMP(path.c_str());
	EXPECT_NE(file, nullptr) << SDL_GetError();
	if(!file) {
		return px;
	}
	SDL_Surface *rgb = SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_RGB888, 0);
	SDL_FreeSurface(file);
	EXPECT_NE(rgb, nullptr) << SDL_GetError();
	if(!rgb) {
		return px;
	}
	width = rgb->w;
	height = rgb->h;
	for(int y = 0; y < rgb->h; y++) {
		// The pitch counts bytes and may exceed the width times 4, so each row is found from it.
		const uint32 *row = reinterpret_cast<const uint32 *>(static_cast<const uint8 *>(rgb->pixels) + y * rgb->pitch);
		// The fourth byte of each word is unused and need not be clear.
		for(int x = 0; x < rgb->w; x++) {
			px.push_back(row[x] & 0xFFFFFF);
		}
	}
	SDL_FreeSurface(rgb);
	return px;
}

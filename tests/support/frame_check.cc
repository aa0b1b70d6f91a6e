/*
 * The pixel functions read and write textur directly, whose rows lie disp_width pixels apart,
 * while the checksum and the tile map go only up to disp_actual_width. The dirty functions learn
 * of the marks by flushing through a callback, which uses them up.
 */
#include "support/frame_check.h"

#include <algorithm>

#include "display/kelgraph.h"

system_color_t fb_pixel(int x, int y)
{
	return textur[(size_t)y * disp_width + x];
}


std::vector<uint32> fb_rgb(int w, int h)
{
	std::vector<uint32> out;
	out.reserve((size_t)w * (size_t)h);
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			const system_color_t p = fb_pixel(x, y);
			// Splits 5-6-5 bits and stretches each part to 0..255: 0xF800 has r = 31 and gives
			// 0xFF0000.
			const uint32 r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
			out.push_back(((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31));
		}
	}
	return out;
}


void fb_clear(system_color_t colour)
{
	std::fill(textur, textur + (size_t)disp_width * disp_height, colour);
}


uint32 fb_checksum()
{
	uint32 h = 2166136261u;
	for(int y = 0; y < disp_height; y++) {
		for(int x = 0; x < disp_actual_width; x++) {
			const system_color_t c = fb_pixel(x, y);
			// The low byte goes in before the high one; another order would change every stored
			// checksum.
			h = (h ^ (c & 0xFF)) * 16777619u;
			h = (h ^ (c >> 8)) * 16777619u;
		}
	}
	return h;
}


std::string fb_picture(int x, int y, int w, int h, system_color_t background, const std::vector<system_color_t> &legend)
{
	std::string s;
	for(int r = y; r < y + h; r++) {
		for(int c = x; c < x + w; c++) {
			const system_color_t p = fb_pixel(c, r);
			// The background wins over an equal legend entry, and of equal legend entries the
			// first gives the letter.
			if(p == background) {
				s += '.';
				continue;
			}
			const auto it = std::find(legend.begin(), legend.end(), p);
			s += it == legend.end() ? '?' : (char)('a' + (it - legend.begin()));
		}
		s += '\n';
	}
	return s;
}


void dirty_forget()
{
	auto ignore = [](void *, int, int, int, int) {};
	display_flush_buffer_to(ignore, nullptr);
	display_flush_buffer_to(ignore, nullptr);
}


std::string dirty_tiles()
{
	const int tw = (disp_actual_width + 15) / 16;
	const int th = (disp_height + 15) / 16;
	std::vector<std::string> rows((size_t)th, std::string((size_t)tw, '.'));
	struct ctx_t
	{
		std::vector<std::string> *rows;
		int tw, th;
	} ctx = { &rows, tw, th };
	display_flush_buffer_to([](void *p, int x, int y, int w, int h) {
		ctx_t &c = *static_cast<ctx_t *>(p);
		// The end is rounded up: y = 20 and h = 20 mark rows 1 and 2, as (40 + 15) / 16 = 3 is
		// exclusive.
		for(int ty = y / 16; ty < (y + h + 15) / 16 && ty < c.th; ty++) {
			for(int tx = x / 16; tx < (x + w + 15) / 16 && tx < c.tw; tx++) {
				(*c.rows)[(size_t)ty][(size_t)tx] = '#';
			}
		}
	}, &ctx);
	// the marks of this frame come again with the next one
	dirty_forget();
	std::string s;
	for(const std::string &r : rows) {
		s += r + "\n";
	}
	return s;
}

#include "kelgraph.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "clip.h"
#include "../dataobj/environment.h"
#include "../kelmem.h"
#include "../kelsys.h"
#include "../kelsys_s2.h"
#include "../utils/log.h"

namespace {

// The special palette: 28 ramps of 8 shades, dark to light, as 0xRRGGBB.
const uint32 special_pal[224] = {
	0x244B67, 0x395E7C, 0x4C7191, 0x6084A7, 0x7497BD, 0x88ABD3, 0x9CBEE9, 0xB0D2FF, // 0
	0x585858, 0x6B6B6B, 0x7D7D7D, 0x909090, 0xA2A2A2, 0xB5B5B5, 0xC8C8C8, 0xDBDBDB, // 1
	0x113785, 0x1B4796, 0x2556A7, 0x3066B9, 0x3A75CA, 0x4585DC, 0x4F95ED, 0x5AA5FF, // 2
	0x7B5803, 0x8E6F04, 0xA18605, 0xB49D07, 0xC6B408, 0xD9CB0A, 0xECE20B, 0xFFF90D, // 3
	0x56200E, 0x6E2810, 0x863012, 0x9E3914, 0xB64116, 0xCE4A18, 0xE6521A, 0xFF5B1C, // 4
	0x223B0A, 0x2C500E, 0x356512, 0x3F7A16, 0x4D8F1D, 0x5CA425, 0x6AB92C, 0x79CF34, // 5
	0x00564E, 0x006C62, 0x008276, 0x00988A, 0x00AE9E, 0x00C4B2, 0x00DAC6, 0x00F1DB, // 6
	0x4A077A, 0x5F158B, 0x74259C, 0x8A35AD, 0xA045BF, 0xB555D0, 0xCB65E1, 0xE175F3, // 7
	0x3B2900, 0x533700, 0x6B4500, 0x835400, 0x9B6200, 0xB37100, 0xCB8000, 0xE38F00, // 8
	0x57002B, 0x6F0B45, 0x871C5C, 0x9F2D73, 0xB73E8A, 0xE64AAE, 0xF579C2, 0xFF9CD1, // 9
	0x14300A, 0x2C4A1C, 0x44632D, 0x5D7C3E, 0x76954F, 0x8FAE60, 0xA8C771, 0xC1E182, // 10
	0x36131D, 0x522C2C, 0x6E453A, 0x8B5F48, 0xA87956, 0xC59365, 0xE2AD73, 0xFFC782, // 11
	0x080B64, 0x0E1674, 0x14218B, 0x1A2CA2, 0x294AB9, 0x3968D0, 0x4C84E7, 0x60A0FF, // 12
	0x2B1E2E, 0x443255, 0x5D466E, 0x765B82, 0x8F6FAA, 0xA884BE, 0xC199D2, 0xDBAEE6, // 13
	0x3F120C, 0x5A261E, 0x753A2A, 0x914E37, 0xAC6243, 0xC87650, 0xE38A5C, 0xFF9F69, // 14
	0x0B441E, 0x215E38, 0x367851, 0x4C936A, 0x62AE83, 0x78C99C, 0x8EE4B5, 0xA4FFCF, // 15
	0x400000, 0x600000, 0x800000, 0xC00000, 0xFF0000, 0xFF4040, 0xFF6060, 0xFF8080, // 16
	0x008000, 0x00C400, 0x00E100, 0x00F000, 0x00FF00, 0x40FF40, 0x5EFF5E, 0x80FF80, // 17
	0x000080, 0x0000C0, 0x0000E0, 0x0000FF, 0x0040FF, 0x005EFF, 0x006AFF, 0x0080FF, // 18
	0x804000, 0xC16100, 0xD76B00, 0xFF8000, 0xFF8000, 0xFF952B, 0xFFAA55, 0xFFC184, // 19
	0x083400, 0x104000, 0x205004, 0x306004, 0x40700C, 0x548414, 0x68941C, 0x80A82C, // 20
	0xA4A400, 0xC1C100, 0xD7D700, 0xFFFF00, 0xFFFF20, 0xFFFF40, 0xFFFF80, 0xFFFFAC, // 21
	0x200400, 0x401408, 0x541C10, 0x6C2C1C, 0x803828, 0x944838, 0xA85C4C, 0xB86C58, // 22
	0x400000, 0x600800, 0x701000, 0x782008, 0x8A4010, 0x9C4820, 0xAE6030, 0xC08040, // 23
	0x202000, 0x404000, 0x606000, 0x808000, 0x909000, 0xACAC00, 0xC0C000, 0xE0E000, // 24
	0x406008, 0x506C20, 0x607830, 0x709038, 0x80AC40, 0x96D244, 0xACEE50, 0xC0FF60, // 25
	0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0xACACAC, 0xECECEC, 0xFFFFFF, // 26
	0x292936, 0x3C2D46, 0x4B3E6C, 0x5F4D88, 0x716996, 0x8778B0, 0xA591DA, 0xC6BFE8, // 27
};

static_assert(lengthof(special_pal) == SPECIAL_COLOR_COUNT);


system_color_t system_color_of(uint32 rgb)
{
	return get_system_color((uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb);
}


// The daylight map: the special palette and the day lights unchanged, the
// rest black.
struct daylight_special_colors_t
{
	daylight_special_colors_t()
	{
		for(int i = 0; i < 256; i++) {
			specialcolormap_all_day[i] = system_color_of(get_color_rgb((uint8)i));
		}
	}
};

} // namespace

uint32 display_day_lights[LIGHT_COUNT] = {
	0x57656F, 0x7F9BF1, 0xFFFF53, 0xFF211D, 0x01DD01, 0x6B6B6B, 0x9B9B9B, 0xB3B3B3,
	0xC9C9C9, 0xDFDFDF, 0xE3E3FF, 0xC1B1D1, 0x4D4D4D, 0xE100E1, 0x0101FF
};

uint32 display_night_lights[LIGHT_COUNT] = {
	0xD3C380, 0x80C3D3, 0xFFFF53, 0xFF211D, 0x01DD01, 0x6B6B6B, 0x9B9B9B, 0xB3B3B3,
	0xC9C9C9, 0xDFDFDF, 0xFFFFE3, 0xD3C380, 0xD3C380, 0xE100E1, 0x0101FF
};

system_color_t specialcolormap_all_day[256];

namespace {
const daylight_special_colors_t daylight_special_colors;
}


uint32 get_color_rgb(uint8 index)
{
	if(index < SPECIAL_COLOR_COUNT) {
		return special_pal[index];
	}
	if(index < SPECIAL_COLOR_COUNT + LIGHT_COUNT) {
		return display_day_lights[index - SPECIAL_COLOR_COUNT];
	}
	return 0;
}


// --- the frame buffer ------------------------------------------------------

system_color_t *textur = nullptr;
sint16 disp_width = 640;
sint16 disp_actual_width = 640;
sint16 disp_height = 480;
uint8 bitdepth = 0;

namespace {

// One bit per 16 x 16 tile; every tile row starts in a new 32-bit word, the
// bits behind the last tile column of a row are spare bits.
uint32 *tile_dirty = nullptr;      // marks of the frame being drawn
uint32 *tile_dirty_old = nullptr;  // marks of the previous frame
int tiles_per_line = 0;
int tile_buffer_per_line = 0;      // bits per tile row, a multiple of 32
int tile_lines = 0;
int tile_buffer_length = 0;        // words per map

display_font_hooks_t font_hooks = {};
bool have_font_hooks = false;

const char DEFAULT_FONT[] = "font/prop.fnt";

// Masks that keep the channels apart when a pixel is shifted right by one
// (half) or two (quarter) bits, per pixel format.
const system_color_t half_mask[2] = { 0x7BEF, 0x3DEF };
const system_color_t quarter_mask[2] = { 0x39E7, 0x1CE7 };


void free_tile_maps()
{
	guarded_free(tile_dirty);
	guarded_free(tile_dirty_old);
	tile_dirty = tile_dirty_old = nullptr;
	tiles_per_line = tile_buffer_per_line = tile_lines = tile_buffer_length = 0;
}


// Maps for the current frame-buffer size: all of tile_dirty set, so that
// the first frame sends the whole screen, tile_dirty_old clear.
void alloc_tile_maps()
{
	free_tile_maps();
	tiles_per_line = (std::max<int>(disp_width, 0) + DIRTY_TILE_SIZE - 1) / DIRTY_TILE_SIZE;
	tile_buffer_per_line = (tiles_per_line + 31) & ~31;
	tile_lines = (std::max<int>(disp_height, 0) + DIRTY_TILE_SIZE - 1) / DIRTY_TILE_SIZE;
	tile_buffer_length = tile_lines * tile_buffer_per_line / 32;
	const size_t words = std::max(tile_buffer_length, 1);
	tile_dirty = xmalloc_array<uint32>(words);
	tile_dirty_old = xmalloc_array<uint32>(words);
	memset(tile_dirty, 0xFF, words * sizeof(uint32));
	memset(tile_dirty_old, 0, words * sizeof(uint32));
}


// The bits first .. first + count - 1 of a tile row, one word at a time:
// f(word index, mask).
template<class F> void for_row_bits(int ty, int first, int count, F f)
{
	const int row_base = ty * (tile_buffer_per_line / 32);
	while(count > 0) {
		const int bit = first & 31;
		const int n = std::min(32 - bit, count);
		const uint32 mask = (n == 32 ? ~0u : ((1u << n) - 1)) << bit;
		f(row_base + first / 32, mask);
		first += n;
		count -= n;
	}
}


// Marks the tiles under the rectangle with inclusive corners (pixels), cut
// to the screen. Drawing threads mark at the same time, so a bit is set with
// an atomic or and no mark is lost.
void mark_tiles(int x1, int y1, int x2, int y2)
{
	if(tile_dirty == nullptr) {
		return;
	}
	x1 = std::max(x1, 0);
	y1 = std::max(y1, 0);
	x2 = std::min(x2, (int)disp_width - 1);
	y2 = std::min(y2, (int)disp_height - 1);
	if(x1 > x2 || y1 > y2) {
		return;
	}
	const int tx1 = x1 / DIRTY_TILE_SIZE;
	const int tx2 = x2 / DIRTY_TILE_SIZE;
	for(int ty = y1 / DIRTY_TILE_SIZE; ty <= y2 / DIRTY_TILE_SIZE; ty++) {
		for_row_bits(ty, tx1, tx2 - tx1 + 1, [](int word, uint32 mask) {
			std::atomic_ref<uint32>(tile_dirty[word]).fetch_or(mask, std::memory_order_relaxed);
		});
	}
}


bool is_tile_set(const uint32 *map, int tx, int ty)
{
	const int n = ty * tile_buffer_per_line + tx;
	return (map[n / 32] >> (n & 31)) & 1;
}


// Length in tiles of the run of set bits of row ty that starts at tx: up to
// the first clear bit or the end of the row's words, spare bits included.
int run_length(const uint32 *map, int tx, int ty)
{
	const int words_per_line = tile_buffer_per_line / 32;
	const uint32 *row = map + ty * words_per_line;
	int word = tx / 32;
	const int bit = tx & 31;
	const uint32 gaps = ~row[word] >> bit;
	if(gaps != 0) {
		return std::countr_zero(gaps);
	}
	int length = 32 - bit;
	for(word++; word < words_per_line; word++) {
		if(row[word] != ~0u) {
			return length + std::countr_zero(~row[word]);
		}
		length += 32;
	}
	return length;
}


bool run_is_set(const uint32 *map, int tx, int ty, int length)
{
	bool all = true;
	for_row_bits(ty, tx, length, [&](int word, uint32 mask) {
		all = all && (map[word] & mask) == mask;
	});
	return all;
}


void clear_run(uint32 *map, int tx, int ty, int length)
{
	for_row_bits(ty, tx, length, [&](int word, uint32 mask) {
		map[word] &= ~mask;
	});
}


void upload_to_system_layer(void *, int x, int y, int w, int h)
{
	dr_textur(x, y, w, h);
}


void fatal_start_failure(const char *notice, const char *console_text)
{
	dr_fatal_notify(notice);
	fprintf(stderr, "%s\n", console_text);
	exit(-1);
}


const char *configured_font_name()
{
	return env_t::fontname.c_str();
}


bool load_font_file(const char *name)
{
	return have_font_hooks && font_hooks.load && name && font_hooks.load(name) > 0;
}

} // namespace


void kelgraph_init(sint16 width, sint16 height, int fullscreen)
{
	disp_actual_width = width;
	disp_height = height;

	const int row_length = dr_os_open(width, height, fullscreen != 0);
	if(row_length < 1) {
		fatal_start_failure("Error: can't open window!", "Error: can't open window!");
	}
	disp_width = (sint16)row_length;

	textur = dr_textur_init();
	if(have_font_hooks && font_hooks.clear) {
		font_hooks.clear();
	}
	if(!load_font_file(configured_font_name()) && !load_font_file(DEFAULT_FONT)) {
		fatal_start_failure("No fonts found!", "Error: No fonts found!");
	}

	alloc_tile_maps();

	display_set_clip_wh(0, 0, std::max<sint16>(disp_width, 0), std::max<sint16>(disp_height, 0));

	// The screen's format shows in its green: six bits for RGB565, five for
	// RGB555.
	uint32 green = get_system_color(0, 255, 0);
	while(green != 0 && (green & 1) == 0) {
		green >>= 1;
	}
	if(green == 31) {
		bitdepth = 1;
		dr_fatal_notify("Compiled for 16 bit color depth but using 15!");
	}
	else {
		bitdepth = 0;
	}

	mark_screen_dirty();

	printf("Init done.\n");
	fflush(nullptr);
}


void kelgraph_resize(sint16 w, sint16 h)
{
	// The visible width is at least one tile, and the frame buffer is made
	// that wide too, so that the visible part never exceeds the rows.
	if(w <= 16) {
		w = 16;
	}
	if(h < 1) {
		h = 64;
	}
	disp_actual_width = w;
	if(w == disp_width && h == disp_height) {
		return;
	}
	const int row_length = dr_textur_resize(&textur, w, h);
	if(row_length != disp_width || h != disp_height) {
		disp_width = (sint16)row_length;
		disp_height = h;
		alloc_tile_maps();
		display_set_clip_wh(0, 0, std::clamp<sint16>(disp_actual_width, 0, disp_width), std::max<sint16>(disp_height, 0));
	}
	if(tile_dirty) {
		memset(tile_dirty, 0xFF, (size_t)tile_buffer_length * sizeof(uint32));
		memset(tile_dirty_old, 0, (size_t)tile_buffer_length * sizeof(uint32));
	}
}


void kelgraph_exit()
{
	dr_os_close();
	free_tile_maps();
	textur = nullptr;
}


bool is_display_init()
{
	return textur != nullptr && have_font_hooks && font_hooks.has_glyphs && font_hooks.has_glyphs();
}


sint16 display_get_width()
{
	return disp_actual_width;
}


sint16 display_get_height()
{
	return disp_height;
}


void display_set_actual_width(sint16 w)
{
	disp_actual_width = w;
}


void display_set_height(sint16 h)
{
	disp_height = h;
}


void reset_textur(system_color_t *new_textur)
{
	textur = new_textur;
}


void display_set_font_hooks(const display_font_hooks_t *hooks)
{
	have_font_hooks = hooks != nullptr;
	font_hooks = hooks ? *hooks : display_font_hooks_t{};
}


sint16 display_get_font_line_height()
{
	return have_font_hooks && font_hooks.line_height ? font_hooks.line_height() : 0;
}


void mark_rect_dirty_wc(sint16 x1, sint16 y1, sint16 x2, sint16 y2)
{
	if(x2 < 0 || y2 < 0 || x1 >= disp_width || y1 >= disp_height) {
		return;
	}
	mark_tiles(x1, y1, x2, y2);
}


void mark_rect_dirty_clip(sint16 x1, sint16 y1, sint16 x2, sint16 y2, sint8 clip_num)
{
	const clip_rect_t &cr = get_clip_state(clip_num).rect;
	if(x2 < cr.x || y2 < cr.y || x1 >= cr.xx || y1 >= cr.yy) {
		return;
	}
	mark_tiles(std::max(x1, cr.x), std::max(y1, cr.y), std::min<int>(x2, cr.xx - 1), std::min<int>(y2, cr.yy - 1));
}


void mark_screen_dirty()
{
	if(tile_dirty) {
		memset(tile_dirty, 0xFF, (size_t)tile_buffer_length * sizeof(uint32));
	}
}


void display_flush_buffer_to(display_upload_fn upload, void *context)
{
	if(tile_dirty == nullptr) {
		return;
	}
	for(int i = 0; i < tile_buffer_length; i++) {
		tile_dirty_old[i] |= tile_dirty[i];
	}
	// Column by column: when column tx is visited, every bit left of it has
	// been sent and cleared already.
	for(int tx = 0; tx < tiles_per_line; tx++) {
		int ty = 0;
		while(ty < tile_lines) {
			if(!is_tile_set(tile_dirty_old, tx, ty)) {
				ty++;
				continue;
			}
			const int length = run_length(tile_dirty_old, tx, ty);
			clear_run(tile_dirty_old, tx, ty, length);
			int rows = 1;
			while(ty + rows < tile_lines && run_is_set(tile_dirty_old, tx, ty + rows, length)) {
				clear_run(tile_dirty_old, tx, ty + rows, length);
				rows++;
			}
			upload(context, tx * DIRTY_TILE_SIZE, ty * DIRTY_TILE_SIZE, length * DIRTY_TILE_SIZE, rows * DIRTY_TILE_SIZE);
			ty += rows;
		}
	}
	// Spare bits can only be left over from runs that did not reach them;
	// the map that now collects the next frame's marks starts empty.
	memset(tile_dirty_old, 0, (size_t)tile_buffer_length * sizeof(uint32));
	// This frame's marks are sent once more with the next frame.
	std::swap(tile_dirty, tile_dirty_old);
}


void display_flush_buffer()
{
	display_flush_buffer_to(upload_to_system_layer, nullptr);
}


system_color_t display_blend_colors(system_color_t first, system_color_t second, int percent)
{
	const int d = std::clamp(percent, 0, 100) * 64 / 100;
	if(d == 0) {
		return first;
	}
	if(d == 64) {
		return second;
	}
	const system_color_t half = half_mask[bitdepth];
	const system_color_t quarter = quarter_mask[bitdepth];
	auto q = [quarter](system_color_t c) { return (int)((c >> 2) & quarter); };
	auto hv = [half](system_color_t c) { return (int)((c >> 1) & half); };
	switch(d) {
		case 16: return (system_color_t)(3 * q(first) + q(second));
		case 32: return (system_color_t)(hv(first) + hv(second));
		case 48: return (system_color_t)(q(first) + 3 * q(second));
		default: break;
	}
	// channel layout: red and green shifts, green bits; blue is always 0..4
	const int red_shift = bitdepth ? 10 : 11;
	const int green_mask = bitdepth ? 31 : 63;
	auto mix = [d](int a, int b) { return a + (((b - a) * d) >> 6); };
	const int r = mix((first >> red_shift) & 31, (second >> red_shift) & 31);
	const int g = mix((first >> 5) & green_mask, (second >> 5) & green_mask);
	const int b = mix(first & 31, second & 31);
	return (system_color_t)((r << red_shift) | (g << 5) | b);
}


void env_t_rgb_to_system_colors()
{
	env_t::default_window_title_color = system_color_of(env_t::default_window_title_color_rgb);
	env_t::front_window_text_color = system_color_of(env_t::front_window_text_color_rgb);
	env_t::bottom_window_text_color = system_color_of(env_t::bottom_window_text_color_rgb);
	env_t::tooltip_color = system_color_of(env_t::tooltip_color_rgb);
	env_t::tooltip_textcolor = system_color_of(env_t::tooltip_textcolor_rgb);
	env_t::cursor_overlay_color = system_color_of(env_t::cursor_overlay_color_rgb);
	env_t::background_color = system_color_of(env_t::background_color_rgb);
}


void display_snapshot(int x, int y, int w, int h)
{
	// Kept over the whole run: a number once used is not offered again.
	static int next_number = 0;
	char png_name[64];
	char bmp_name[64];
	struct stat st;
	for(;;) {
		snprintf(png_name, sizeof(png_name), "screenshot/kelscr%02d.png", next_number);
		snprintf(bmp_name, sizeof(bmp_name), "screenshot/kelscr%02d.bmp", next_number);
		if(next_number == 0x7FFFFFFF) {
			dbg->warning("display_snapshot()", "no free screenshot number left");
			return;
		}
		next_number++;
		if(dr_stat(png_name, &st) != 0 && dr_stat(bmp_name, &st) != 0) {
			break;
		}
	}
	if(dr_screenshot(bmp_name, x, y, w, h) < 0) {
		dbg->warning("display_snapshot()", "could not save %s", bmp_name);
	}
}


void display_show_pointer(int show)
{
	show_pointer(show);
}


void display_show_load_pointer(int busy)
{
	set_pointer(busy);
}


void display_set_pointer(int)
{
}

// The renderer's frame buffer: starting, resizing and closing it, the dirty
// tiles and their upload to the system layer, the font and the pointer.

#include "kelgraph.h"
#include "kelgraph_pixels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "clip.h"
#include "../dataobj/environment.h"
#include "../kelmem.h"
#include "../kelsys.h"
#include "../kelsys_s2.h"
#include "../utils/log.h"

// --- the frame buffer ------------------------------------------------------

system_color_t *textur = nullptr;
system_color_t *screen_buffer = nullptr;
sint16 disp_width = 640;
sint16 disp_actual_width = 640;
sint16 disp_height = 480;
uint8 bitdepth = 0;

namespace {


// The screen's tiles of 16 x 16 pixels: tiles_per_line columns in
// tile_lines rows, every row starting in a new 32-bit word of a tile map.
int tiles_per_line = 0;
int tile_buffer_per_line = 0;      // bits per tile row, a multiple of 32
int tile_lines = 0;
int tile_buffer_length = 0;        // words per map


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


// Whether the tile's bit is set in a map's words.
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


// The columns that have a bit set in some row of a map, in a row's words,
// for the walks that go column by column: a frame marks a few columns of
// some forty, and the walks clear runs only, so a column clear here has no
// bit to find all the walk long.
std::vector<uint32> occupied_columns;

// The first column from tx to end (exclusive) with its bit set in
// occupied_columns, or end.
int next_occupied_column(int tx, int end)
{
	while(tx < end) {
		const uint32 bits = occupied_columns[(size_t)tx / 32] >> (tx & 31);
		if(bits != 0) {
			return std::min(end, tx + std::countr_zero(bits));
		}
		tx = (tx | 31) + 1;
	}
	return end;
}


// One bit per tile of the screen; the bits behind the last tile column of
// a row are spare bits. The dirty tiles (what is sent to the window) and the
// tiles drawn over (where a kept picture is copied onto the screen again)
// are such maps.
class tile_bits_t
{
public:
	tile_bits_t() = default;
	tile_bits_t(const tile_bits_t &) = delete;
	tile_bits_t &operator=(const tile_bits_t &) = delete;
	friend void swap(tile_bits_t &a, tile_bits_t &b) { std::swap(a.words, b.words); }

	// A map for the current tile size of the screen, all set or all clear.
	void allocate(bool set)
	{
		release();
		words = xmalloc_array<uint32>((size_t)std::max(tile_buffer_length, 1));
		fill(set);
	}

	void release()
	{
		guarded_free(words);
		words = nullptr;
	}

	bool empty() const { return words == nullptr; }

	void fill(bool set)
	{
		if(words) {
			memset(words, set ? 0xFF : 0, (size_t)std::max(tile_buffer_length, 1) * sizeof(uint32));
		}
	}

	void copy_from(const tile_bits_t &other)
	{
		memcpy(words, other.words, (size_t)tile_buffer_length * sizeof(uint32));
	}

	// Marks the tiles under the rectangle with inclusive corners (pixels),
	// cut to the screen. Drawing threads mark at the same time, so a bit is
	// set with an atomic or and no mark is lost.
	void mark(int x1, int y1, int x2, int y2)
	{
		if(words == nullptr) {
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
		uint32 *const map = words;
		for(int ty = y1 / DIRTY_TILE_SIZE; ty <= y2 / DIRTY_TILE_SIZE; ty++) {
			for_row_bits(ty, tx1, tx2 - tx1 + 1, [map](int word, uint32 mask) {
				std::atomic_ref<uint32>(map[word]).fetch_or(mask, std::memory_order_relaxed);
			});
		}
	}

	uint32 *row(int ty) { return words + ty * (tile_buffer_per_line / 32); }
	const uint32 *row(int ty) const { return words + ty * (tile_buffer_per_line / 32); }
	uint32 *data() { return words; }
	const uint32 *data() const { return words; }

private:
	uint32 *words = nullptr;
};

tile_bits_t tile_dirty;      // marks of the frame being drawn
tile_bits_t tile_dirty_old;  // marks of the previous frame
// Tiles drawn over since the kept picture was last copied to the screen.
tile_bits_t tile_drawn;
// Where the dirty rectangles of a frame are worked out.
tile_bits_t tile_scratch;

display_font_hooks_t font_hooks = {};
bool have_font_hooks = false;

const char DEFAULT_FONT[] = "font/prop.fnt";

void free_tile_maps()
{
	for(tile_bits_t *map : { &tile_dirty, &tile_dirty_old, &tile_drawn, &tile_scratch }) {
		map->release();
	}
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
	tile_dirty.allocate(true);
	tile_dirty_old.allocate(false);
	// Nothing is known of the new screen's pixels.
	tile_drawn.allocate(true);
	tile_scratch.allocate(false);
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
	screen_buffer = textur;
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
	recode_img_src_target = bitdepth ? recode_img_src_target_15 : recode_img_src_target_16;
	display_select_pixel_routines();

	// Default company colours, the maps for daylight and their daylight
	// copies; this marks the whole screen dirty, too.
	display_init_colors();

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
	screen_buffer = textur;
	if(row_length != disp_width || h != disp_height) {
		disp_width = (sint16)row_length;
		disp_height = h;
		alloc_tile_maps();
		display_set_clip_wh(0, 0, std::clamp<sint16>(disp_actual_width, 0, disp_width), std::max<sint16>(disp_height, 0));
	}
	tile_dirty.fill(true);
	tile_dirty_old.fill(false);
	tile_drawn.fill(true);
}


void kelgraph_exit()
{
	dr_os_close();
	free_tile_maps();
	display_free_image_registry();
	textur = nullptr;
	screen_buffer = nullptr;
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
	screen_buffer = new_textur;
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
	tile_dirty.mark(x1, y1, x2, y2);
}


void mark_rect_dirty_clip(sint16 x1, sint16 y1, sint16 x2, sint16 y2, sint8 clip_num)
{
	const clip_rect_t &cr = get_clip_state(clip_num).rect;
	if(x2 < cr.x || y2 < cr.y || x1 >= cr.xx || y1 >= cr.yy) {
		return;
	}
	tile_dirty.mark(std::max(x1, cr.x), std::max(y1, cr.y), std::min<int>(x2, cr.xx - 1), std::min<int>(y2, cr.yy - 1));
}


void mark_screen_dirty()
{
	tile_dirty.fill(true);
}


void display_flush_buffer_to(display_upload_fn upload, void *context)
{
	if(tile_dirty.empty()) {
		return;
	}
	uint32 *const old = tile_dirty_old.data();
	const uint32 *const now = tile_dirty.data();
	const int words_per_line = tile_buffer_per_line / 32;
	occupied_columns.assign((size_t)words_per_line, 0u);
	uint32 *const columns = occupied_columns.data();
	for(int ty = 0; ty < tile_lines; ty++) {
		uint32 *const o = old + ty * words_per_line;
		const uint32 *const n = now + ty * words_per_line;
		for(int word = 0; word < words_per_line; word++) {
			o[word] |= n[word];
			columns[word] |= o[word];
		}
	}
	// Column by column: when column tx is visited, every bit left of it has
	// been sent and cleared already.
	for(int tx = next_occupied_column(0, tiles_per_line); tx < tiles_per_line;
	    tx = next_occupied_column(tx + 1, tiles_per_line)) {
		int ty = 0;
		while(ty < tile_lines) {
			if(!is_tile_set(old, tx, ty)) {
				ty++;
				continue;
			}
			const int length = run_length(old, tx, ty);
			clear_run(old, tx, ty, length);
			int rows = 1;
			while(ty + rows < tile_lines && run_is_set(old, tx, ty + rows, length)) {
				clear_run(old, tx, ty + rows, length);
				rows++;
			}
			upload(context, tx * DIRTY_TILE_SIZE, ty * DIRTY_TILE_SIZE, length * DIRTY_TILE_SIZE, rows * DIRTY_TILE_SIZE);
			ty += rows;
		}
	}
	// Spare bits can only be left over from runs that did not reach them;
	// the map that now collects the next frame's marks starts empty.
	tile_dirty_old.fill(false);
	// This frame's marks are sent once more with the next frame.
	swap(tile_dirty, tile_dirty_old);
}


void display_copy_dirty_marks(std::vector<uint32> &marks)
{
	if(tile_dirty.empty()) {
		marks.clear();
		return;
	}
	marks.assign(tile_dirty.data(), tile_dirty.data() + tile_buffer_length);
}


int display_dirty_rects(const std::vector<uint32> *before, scr_rect area, std::vector<scr_rect> &rects)
{
	rects.clear();
	if(tile_dirty.empty()) {
		return 0;
	}
	const int x1 = std::max<int>(area.x, 0), y1 = std::max<int>(area.y, 0);
	const int x2 = std::min<int>(area.x + area.w, disp_width), y2 = std::min<int>(area.y + area.h, disp_height);
	if(x1 >= x2 || y1 >= y2) {
		return 0;
	}
	const bool have_before = before && before->size() == (size_t)tile_buffer_length;
	tile_bits_t &map = tile_scratch;
	map.copy_from(tile_dirty);
	if(have_before) {
		uint32 *const m = map.data();
		for(int i = 0; i < tile_buffer_length; i++) {
			m[i] &= ~(*before)[i];
		}
	}
	const int tx1 = x1 / DIRTY_TILE_SIZE, tx2 = (x2 - 1) / DIRTY_TILE_SIZE;
	const int ty1 = y1 / DIRTY_TILE_SIZE, ty2 = (y2 - 1) / DIRTY_TILE_SIZE;
	// Only the area's tiles count: the others are cleared first, so that
	// runs end at its edges.
	const int words_per_line = tile_buffer_per_line / 32;
	uint32 keep[64] = {};
	if(words_per_line > 64) {
		// Wider than 2048 tiles: every column counts.
		std::fill(std::begin(keep), std::end(keep), ~0u);
	}
	else {
		for_row_bits(0, tx1, tx2 - tx1 + 1, [&](int word, uint32 mask) { keep[word] |= mask; });
	}
	occupied_columns.assign((size_t)words_per_line, 0u);
	for(int ty = 0; ty < tile_lines; ty++) {
		uint32 *row = map.row(ty);
		for(int word = 0; word < words_per_line; word++) {
			row[word] &= ty < ty1 || ty > ty2 ? 0u : keep[std::min(word, 63)];
			occupied_columns[(size_t)word] |= row[word];
		}
	}
	int count = 0;
	uint32 *const m = map.data();
	for(int tx = next_occupied_column(tx1, tx2 + 1); tx <= tx2; tx = next_occupied_column(tx + 1, tx2 + 1)) {
		int ty = ty1;
		while(ty <= ty2) {
			if(!is_tile_set(m, tx, ty)) {
				ty++;
				continue;
			}
			const int length = run_length(m, tx, ty);
			clear_run(m, tx, ty, length);
			int rows = 1;
			while(ty + rows <= ty2 && run_is_set(m, tx, ty + rows, length)) {
				clear_run(m, tx, ty + rows, length);
				rows++;
			}
			count += length * rows;
			const int px = tx * DIRTY_TILE_SIZE, py = ty * DIRTY_TILE_SIZE;
			const int rx1 = std::max(px, x1), ry1 = std::max(py, y1);
			const int rx2 = std::min(px + length * DIRTY_TILE_SIZE, x2), ry2 = std::min(py + rows * DIRTY_TILE_SIZE, y2);
			rects.push_back(scr_rect((sint16)rx1, (sint16)ry1, (sint16)(rx2 - rx1), (sint16)(ry2 - ry1)));
			ty += rows;
		}
	}
	return count;
}


void display_mark_drawn(int x1, int y1, int x2, int y2)
{
	tile_drawn.mark(x1, y1, x2, y2);
}


void display_drawn_runs(scr_rect area, std::vector<scr_rect> &runs)
{
	runs.clear();
	if(tile_drawn.empty()) {
		return;
	}
	const int x1 = std::max<int>(area.x, 0), y1 = std::max<int>(area.y, 0);
	const int x2 = std::min<int>(area.x + area.w, disp_width), y2 = std::min<int>(area.y + area.h, disp_height);
	if(x1 >= x2 || y1 >= y2) {
		return;
	}
	const int tx1 = x1 / DIRTY_TILE_SIZE, tx2 = (x2 - 1) / DIRTY_TILE_SIZE;
	const int ty1 = y1 / DIRTY_TILE_SIZE, ty2 = (y2 - 1) / DIRTY_TILE_SIZE;
	for(int ty = ty1; ty <= ty2; ty++) {
		const uint32 *row = tile_drawn.row(ty);
		int tx = tx1;
		while(tx <= tx2) {
			const uint32 bits = row[tx / 32] >> (tx & 31);
			if(bits == 0) {
				// The rest of the word is clear.
				tx = (tx | 31) + 1;
				continue;
			}
			tx += std::countr_zero(bits);
			if(tx > tx2) {
				break;
			}
			const int length = std::min(run_length(tile_drawn.data(), tx, ty), tx2 - tx + 1);
			const int rx1 = std::max(tx * DIRTY_TILE_SIZE, x1), ry1 = std::max(ty * DIRTY_TILE_SIZE, y1);
			const int rx2 = std::min((tx + length) * DIRTY_TILE_SIZE, x2), ry2 = std::min((ty + 1) * DIRTY_TILE_SIZE, y2);
			runs.push_back(scr_rect((sint16)rx1, (sint16)ry1, (sint16)(rx2 - rx1), (sint16)(ry2 - ry1)));
			tx += length;
		}
	}
}


void display_clear_drawn()
{
	tile_drawn.fill(false);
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
	const system_color_t half = HALF_MASK[bitdepth];
	const system_color_t quarter = QUARTER_MASK[bitdepth];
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

// Drawing registered images into the frame buffer: plain, in company
// colours, blended, outlined or through an alpha mask.

#include "kelgraph_draw.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "clip.h"
#include "kelgraph.h"
#include "kelgraph_colors.h"
#include "kelgraph_images.h"
#include "kelgraph_pixels.h"
#include "kelgraph_translucent.h"

display_image_proc display_normal = display_img_aux;
display_image_proc display_color = display_color_img;
display_blend_proc display_blend = display_rezoomed_img_blend;
display_alpha_proc display_alpha = display_rezoomed_img_alpha;
sint16 current_tile_raster_width = 16;

namespace {

uint8 image_flags(display_image_t &img)
{
	return std::atomic_ref<uint8>(img.flags).load(std::memory_order_acquire);
}


// A company slot that indexes the copies: negative and unknown slots, and
// every slot of an image without company colours, are slot 0.
sint8 usable_slot(display_image_t &img, sint8 player)
{
	if(player <= 0 || player >= MAX_PLAYER_COUNT || !(image_flags(img) & IMG_FLAG_COMPANY_COLORS)) {
		return 0;
	}
	return player;
}


const uint16 *current_data(const display_image_t &img)
{
	return img.zoom_data ? img.zoom_data : img.base_data;
}


// One run handed to a pixel policy: `count` pixels for dst from src, which
// lies `offset` words after the start of the image data. `alpha_run` is set
// for runs of translucent pixels (the whole run, also when it is cut).
struct run_t
{
	system_color_t *dst;
	const uint16 *src;
	int count;
	bool translucent;
	bool alpha_run;
	size_t offset;
};


// The part of an image's rows that is drawn: rows `row` to `bottom` - 1,
// cut to cl..cr, or to each row's clip lines when `lines`; `whole` when no
// run needs cutting.
struct draw_window_t
{
	int cl, cr;
	int row, bottom;
	bool lines, whole;
};


display_box_sink_fn box_sink = nullptr;
void *box_sink_context = nullptr;


// Cuts h rows placed with their left edge at `left` and their first row at
// `top` to the clip rectangle (and prepares the clip lines when asked and
// present), and marks the drawn box dirty when asked. False when nothing
// is drawn.
bool open_window(int left, int top, int w, int h, int dirty, sint8 clip_num, bool honour_lines, draw_window_t &win)
{
	if((textur == nullptr && box_sink == nullptr) || h <= 0) {
		return false;
	}
	clip_state_t &cs = get_clip_state(clip_num);
	// the rectangle, and never beyond the frame buffer
	win.cl = std::max<int>(cs.rect.x, 0);
	win.cr = std::min<int>(cs.rect.xx, disp_width);
	const int ct = std::max<int>(cs.rect.y, 0);
	const int cb = std::min<int>(cs.rect.yy, disp_height);
	if(win.cl >= win.cr || ct >= cb) {
		return false;
	}
	win.bottom = std::min(top + h, cb);
	if(top >= cb || win.bottom <= ct) {
		return false;
	}
	win.lines = honour_lines && cs.number_of_lines > 0;
	const int right = left + w;
	if(!win.lines && (left >= win.cr || right <= win.cl)) {
		return false;
	}
	win.whole = !win.lines && left >= win.cl && right <= win.cr;
	win.row = std::max(top, ct);

	if(box_sink) {
		const int x1 = std::max(left, win.cl), x2 = std::min(right, win.cr) - 1;
		if(x1 <= x2) {
			box_sink(box_sink_context, x1, win.row, x2, win.bottom - 1);
		}
		return false;
	}

	const int x1 = std::max(left, win.cl), x2 = std::min(right, win.cr) - 1;
	if(x1 <= x2) {
		if(dirty) {
			mark_rect_dirty_wc((sint16)x1, (sint16)win.row, (sint16)x2, (sint16)(win.bottom - 1));
		}
		display_note_drawn(x1, win.row, x2, win.bottom - 1);
	}
	if(win.lines) {
		init_ranges(win.row, clip_num);
	}
	return true;
}


// Whether open_window would draw nothing of h rows of w pixels at (left,
// top): wholly above, below or (without clip lines to follow) beside the
// clip rectangle.
bool beside_clip(int left, int top, int w, int h, sint8 clip_num)
{
	if((textur == nullptr && box_sink == nullptr) || h <= 0) {
		return true;
	}
	const clip_state_t &cs = get_clip_state(clip_num);
	const int cl = std::max<int>(cs.rect.x, 0), cr = std::min<int>(cs.rect.xx, disp_width);
	const int ct = std::max<int>(cs.rect.y, 0), cb = std::min<int>(cs.rect.yy, disp_height);
	if(cl >= cr || ct >= cb || top >= cb || std::min(top + h, cb) <= ct) {
		return true;
	}
	return cs.number_of_lines <= 0 && (left >= cr || left + w <= cl);
}


// The columns of the next row that may be drawn.
[[gnu::always_inline]] inline void next_row_range(const draw_window_t &win, sint8 clip_num, sint64 &xmin, sint64 &xmax)
{
	xmin = win.cl;
	xmax = win.cr;
	if(win.lines) {
		sint32 a = 0, b = 0;
		clip_next_row(a, b, clip_num);
		xmin = std::max<sint64>(a, win.cl);
		xmax = std::min<sint64>(b, win.cr);
	}
}


// The loop shared by all drawers: walks h rows of run-length data placed
// with its left edge at `left` and its first row at `top`, cuts them to the
// clip rectangle (and to the clip lines when asked and present) and hands
// every visible part of a run to `draw`.
template<class DRAW>
void draw_rle(const uint16 *data, int left, int top, int w, int h, int dirty, sint8 clip_num, bool honour_lines, DRAW draw)
{
	draw_window_t win;
	if(data == nullptr || !open_window(left, top, w, h, dirty, clip_num, honour_lines, win)) {
		return;
	}
	const bool whole = win.whole;

	const uint16 *p = data;
	// rows above the rectangle: walk their runs only
	for(int row = top; row < win.row; row++) {
		p++;
		for(;;) {
			p += (*p++ & 0x7FFF);
			if(*p++ == 0) {
				break;
			}
		}
	}

	if(whole) {
		// Nothing to cut: every run goes to the screen as it stands.
		const size_t stride = (size_t)disp_width;
		system_color_t *line = textur + (size_t)win.row * stride + left;
		for(int row = win.row; row < win.bottom; row++, line += stride) {
			system_color_t *dst = line + (*p++ & 0x7FFF);
			for(;;) {
				const uint16 head = *p++;
				const int n = head & 0x7FFF;
				if(n > 0) {
					run_t r;
					r.alpha_run = (head & 0x8000) != 0;
					r.translucent = r.alpha_run && p[0] > 0x801F;
					r.dst = dst;
					r.src = p;
					r.count = n;
					r.offset = (size_t)(p - data);
					draw(r);
				}
				p += n;
				dst += n;
				const uint16 clear = *p++;
				if(clear == 0) {
					break;
				}
				dst += clear & 0x7FFF;
			}
		}
		return;
	}

	for(int row = win.row; row < win.bottom; row++) {
		sint64 xmin, xmax;
		next_row_range(win, clip_num, xmin, xmax);
		system_color_t *line = textur + (size_t)row * disp_width;
		sint64 x = left + (sint64)(*p++ & 0x7FFF);
		for(;;) {
			const uint16 head = *p++;
			const int n = head & 0x7FFF;
			if(n > 0) {
				run_t r;
				r.alpha_run = (head & 0x8000) != 0;
				r.translucent = r.alpha_run && p[0] > 0x801F;
				const sint64 s = std::max(x, xmin), e = std::min(x + n, xmax);
				if(s < e) {
					r.dst = line + s;
					r.src = p + (s - x);
					r.count = (int)(e - s);
					r.offset = (size_t)(p - data) + (size_t)(s - x);
					draw(r);
				}
			}
			p += n;
			x += n;
			const uint16 clear = *p++;
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
}


// Runs of images are short (a tree's row holds a few, a ground tile's row
// is at most a tile wide): they are copied in blocks of 4 or 8 pixels, the
// last block overlapping the one before, instead of calling memcpy for
// each. The image data never overlaps the frame buffer.
[[gnu::always_inline]] inline void copy_pixels(system_color_t *dst, const uint16 *src, int n)
{
	static_assert(sizeof(system_color_t) == 2, "pixels of 16 bits");
	if(n <= 0) {
		return;
	}
	if(n < 4) {
		dst[0] = src[0];
		if(n > 1) {
			dst[1] = src[1];
			if(n > 2) {
				dst[2] = src[2];
			}
		}
	}
	else if(n <= 8) {
		uint64 a, b;
		memcpy(&a, src, 8);
		memcpy(&b, src + n - 4, 8);
		memcpy(dst, &a, 8);
		memcpy(dst + n - 4, &b, 8);
	}
	else if(n <= 128) {
		struct block_t { uint64 w[2]; };
		block_t last;
		memcpy(&last, src + n - 8, 16);
		for(int i = 0; i < n - 8; i += 8) {
			block_t b;
			memcpy(&b, src + i, 16);
			memcpy(dst + i, &b, 16);
		}
		memcpy(dst + n - 8, &last, 16);
	}
	else {
		memcpy(dst, src, (size_t)n * sizeof(system_color_t));
	}
}


const int FETCH_AHEAD = 2;
const int FETCH_STEP = 32;  // pixels per cache line

// A prepared copy drawn through its mixing form: the same pixels as its
// runs, span by span.
template<bool RGB555>
void draw_form(const translucent_form_t &form, sint8 slot, const uint16 *copy, int left, int top, int w, int h, int dirty,
               sint8 clip_num, bool honour_lines)
{
	draw_window_t win;
	if(!open_window(left, top, w, h, dirty, clip_num, honour_lines, win)) {
		return;
	}
	const translucent_span_t *spans = form.spans.data();
	const translucent_form_t::colours_t &colours = form.slot[slot];
	const uint16 *red = colours.red.data(), *green = colours.green.data(), *blue = colours.blue.data();
	const uint16 *weight = form.weight.data();
	// Mixing reads the screen, rows far apart in memory: the rows two ahead
	// are fetched while this one is mixed.
	const int fetch_from = std::max(left, win.cl), fetch_to = std::min(left + w, win.cr);
	for(int row = win.row; row < win.bottom; row++) {
		sint64 xmin, xmax;
		next_row_range(win, clip_num, xmin, xmax);
		system_color_t *line = textur + (size_t)row * disp_width;
		if(row + FETCH_AHEAD < win.bottom && fetch_from < fetch_to) {
			const system_color_t *ahead = line + (size_t)FETCH_AHEAD * disp_width;
			for(int x = fetch_from; x < fetch_to; x += FETCH_STEP) {
				__builtin_prefetch(ahead + x, 1);
			}
			__builtin_prefetch(ahead + fetch_to - 1, 1);
		}
		const translucent_span_t *s = spans + form.row_start[row - top];
		const translucent_span_t *const end = spans + form.row_start[row - top + 1];
		for(; s < end; s++) {
			const sint64 x = left + (sint64)s->x;
			const int n = s->n & ~MIXED_SPAN;
			sint64 from = x;
			int count = n;
			if(!win.whole) {
				from = std::max(x, xmin);
				const sint64 to = std::min(x + n, xmax);
				if(from >= to) {
					continue;
				}
				count = (int)(to - from);
			}
			const size_t at = s->at + (size_t)(from - x);
			if(s->n & MIXED_SPAN) {
				const translucent_mix_t px = { red + at, green + at, blue + at, weight + at };
				translucent_mix_span<RGB555>(line + from, px, count);
			}
			else {
				copy_pixels(line + from, copy + at, count);
			}
		}
	}
}


// The run policies of plain drawing, one instance per screen format so that
// the run loop inlines them. Translucent runs lay their words over the
// screen; mapped runs look pak words up in the current colour map.
template<bool RGB555> struct mapped_run_t
{
	[[gnu::always_inline]] void operator()(const run_t &r) const
	{
		if(r.translucent) {
			translucent_over_run<RGB555>(r.dst, r.src, r.count);
			return;
		}
		const system_color_t *map = rgbmap_current;
		for(int i = 0; i < r.count; i++) {
			r.dst[i] = map[r.src[i]];
		}
	}
};

// Runs of a prepared copy: normal runs already hold screen pixels.
template<bool RGB555> struct copy_run_t
{
	[[gnu::always_inline]] void operator()(const run_t &r) const
	{
		if(r.alpha_run) {
			mapped_run_t<RGB555>()(r);
		}
		else {
			copy_pixels(r.dst, r.src, r.count);
		}
	}
};

// The run loop with the plain policies of the current screen format.
template<template<bool> class POLICY>
void draw_rle_plain(const uint16 *data, int left, int top, int w, int h, int dirty, sint8 clip_num, bool honour_lines)
{
	if(bitdepth) {
		draw_rle(data, left, top, w, h, dirty, clip_num, honour_lines, POLICY<true>());
	}
	else {
		draw_rle(data, left, top, w, h, dirty, clip_num, honour_lines, POLICY<false>());
	}
}


// Whether two images have the same rows and runs, so that the same word of
// either describes the same pixel.
bool same_runs(const uint16 *a, const uint16 *b, int h)
{
	for(int row = 0; row < h; row++) {
		if((*a++ & 0x7FFF) != (*b++ & 0x7FFF)) {
			return false;
		}
		for(;;) {
			const int n = *a++ & 0x7FFF;
			if(n != (*b++ & 0x7FFF)) {
				return false;
			}
			a += n;
			b += n;
			const uint16 ca = *a++, cb = *b++;
			if((ca & 0x7FFF) != (cb & 0x7FFF) || (ca == 0) != (cb == 0)) {
				return false;
			}
			if(ca == 0) {
				break;
			}
		}
	}
	return true;
}


// The slot-0 copy at the current zoom, rescaled and recoloured first when
// stale; null (with the message) when it cannot be had.
const uint16 *prepared_slot0(image_id n)
{
	display_image_t &img = images[n];
	// Nearly always nothing is stale: the bits are tested here before the
	// calls that would test them again under their locks.
	if((image_flags(img) & IMG_FLAG_REZOOM)
	   || (std::atomic_ref<uint16>(img.recode_mask).load(std::memory_order_acquire) & 1)) {
		rezoom_img(n);
		recode_img(n, 0);
	}
	const uint16 *data = img.player_data[0];
	if(data == nullptr) {
		printf("Img %u failed!\n", (unsigned)n);
	}
	return data;
}


// The routine of a colour argument; null for strength 0.
blend_proc blend_routine(uint32 color, blend_proc const *plain)
{
	const int strength = (int)((color >> TRANSPARENT_SHIFT) & 3);
	if(strength == 0) {
		return nullptr;
	}
	return (color & OUTLINE_FLAG) ? outline[strength - 1] : plain[strength - 1];
}


void draw_blended(const uint16 *data, int left, int top, int w, int h, blend_proc proc, system_color_t colour, int dirty,
                  sint8 clip_num)
{
	draw_rle(data, left, top, w, h, dirty, clip_num, false, [proc, colour](const run_t &r) {
		proc(r.dst, r.src, colour, (sint16)r.count);
	});
}


void draw_alpha(const uint16 *data, const uint16 *mask, uint32 alpha_flags, alpha_proc proc, int left, int top, int w,
                int h, int dirty, sint8 clip_num)
{
	draw_rle(data, left, top, w, h, dirty, clip_num, false, [=](const run_t &r) {
		proc(r.dst, r.src, mask + r.offset, alpha_flags, 0, (sint16)r.count);
	});
}


// A prepared copy of a slot at the current zoom: through its mixing form
// when it has one, else by its runs.
void draw_copy(const display_image_t &img, sint8 slot, const uint16 *data, int left, int top, int dirty, sint8 clip_num,
               bool honour_lines)
{
	if(const translucent_form_t *form = translucent_form(img, slot)) {
		if(bitdepth) {
			draw_form<true>(*form, slot, data, left, top, img.w, img.h, dirty, clip_num, honour_lines);
		}
		else {
			draw_form<false>(*form, slot, data, left, top, img.w, img.h, dirty, clip_num, honour_lines);
		}
		return;
	}
	draw_rle_plain<copy_run_t>(data, left, top, img.w, img.h, dirty, clip_num, honour_lines);
}


bool unscaled()
{
	return base_tile_raster_width == tile_raster_width;
}

} // namespace


void display_set_box_sink(display_box_sink_fn sink, void *context)
{
	box_sink = sink;
	box_sink_context = context;
}


void display_img_aux(image_id n, sint16 x, sint16 y, sint8 player, int, int dirty, sint8 clip_num)
{
	if(n >= anz_images) {
		return;
	}
	display_image_t &img = images[n];
	// Many of the images a drawing thread is given lie beside its stripe:
	// they are passed over before their copy is looked at, as the drawing
	// would pass them (nothing drawn, nothing marked). Their place is known
	// only while their scaling is current.
	if(!(image_flags(img) & IMG_FLAG_REZOOM) && beside_clip(x + img.x, y + img.y, img.w, img.h, clip_num)) {
		return;
	}
	const sint8 slot = usable_slot(img, player);
	const uint16 *data;
	if(slot == 0) {
		data = prepared_slot0(n);
	}
	else {
		data = img.player_data[slot];
		if(data == nullptr) {
			printf("CImg[%i] %u failed!\n", (int)slot, (unsigned)n);
		}
	}
	if(data != nullptr) {
		draw_copy(img, slot, data, x + img.x, y + img.y, dirty, clip_num, true);
	}
}


void display_color_img(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num)
{
	if(n >= anz_images) {
		return;
	}
	display_image_t &img = images[n];
	rezoom_img(n);
	const sint8 slot = usable_slot(img, player);
	if(daynight || display_get_night_shift() == 0) {
		recode_img(n, slot);
		display_img_aux(n, x, y, slot, daynight, dirty, clip_num);
		return;
	}
	// daylight colours while the map is dark: mapped while drawing
	activate_player_color(slot, false);
	draw_rle_plain<mapped_run_t>(current_data(img), x + img.x, y + img.y, img.w, img.h, dirty, clip_num, true);
}


void display_base_img(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int dirty, sint8 clip_num)
{
	if(n >= anz_images) {
		return;
	}
	if(unscaled()) {
		display_color_img(n, x, y, player, daynight, dirty, clip_num);
		return;
	}
	display_image_t &img = images[n];
	activate_player_color(std::max<sint8>(player, 0), daynight != 0);
	draw_rle_plain<mapped_run_t>(img.base_data, x + img.base_x, y + img.base_y, img.base_w, img.base_h, dirty, clip_num, true);
}


void display_rezoomed_img_blend(image_id n, sint16 x, sint16 y, sint8, uint32 color, int, int dirty, sint8 clip_num)
{
	if(n >= anz_images) {
		return;
	}
	const blend_proc proc = blend_routine(color, blend);
	const uint16 *data = prepared_slot0(n);
	if(proc == nullptr || data == nullptr) {
		return;
	}
	const display_image_t &img = images[n];
	draw_blended(data, x + img.x, y + img.y, img.w, img.h, proc, (system_color_t)color, dirty, clip_num);
}


void display_base_img_blend(image_id n, sint16 x, sint16 y, sint8 player, uint32 color, int daynight, int dirty, sint8 clip_num)
{
	if(n >= anz_images) {
		return;
	}
	if(unscaled()) {
		display_rezoomed_img_blend(n, x, y, 0, color, 0, dirty, clip_num);
		return;
	}
	const blend_proc proc = blend_routine(color, blend_recode);
	if(proc == nullptr) {
		return;
	}
	if(!(color & OUTLINE_FLAG)) {
		activate_player_color(std::max<sint8>(player, 0), daynight != 0);
	}
	const display_image_t &img = images[n];
	draw_blended(img.base_data, x + img.base_x, y + img.base_y, img.base_w, img.base_h, proc, (system_color_t)color, dirty,
	             clip_num);
}


void display_rezoomed_img_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16 x, sint16 y, sint8, uint32, int,
                                int dirty, sint8 clip_num)
{
	if(n >= anz_images || mask >= anz_images) {
		return;
	}
	const uint16 *data = prepared_slot0(n);
	rezoom_img(mask);
	if(data == nullptr) {
		return;
	}
	const display_image_t &img = images[n];
	const display_image_t &m = images[mask];
	const uint16 *mask_data = current_data(m);
	if(m.w != img.w || m.h != img.h || !same_runs(current_data(img), mask_data, img.h)) {
		// A mask that does not fit cannot be read alongside: no alpha.
		draw_copy(img, 0, data, x + img.x, y + img.y, dirty, clip_num, false);
		return;
	}
	draw_alpha(data, mask_data, alpha_flags, alpha, x + img.x, y + img.y, img.w, img.h, dirty, clip_num);
}


void display_base_img_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16 x, sint16 y, sint8 player, uint32 color,
                            int daynight, int dirty, sint8 clip_num)
{
	if(n >= anz_images || mask >= anz_images) {
		return;
	}
	if(unscaled()) {
		display_rezoomed_img_alpha(n, mask, alpha_flags, x, y, 0, color, 0, dirty, clip_num);
		return;
	}
	const display_image_t &img = images[n];
	const display_image_t &m = images[mask];
	activate_player_color(std::max<sint8>(player, 0), daynight != 0);
	const int left = x + img.base_x, top = y + img.base_y;
	if(m.base_w != img.base_w || m.base_h != img.base_h || !same_runs(img.base_data, m.base_data, img.base_h)) {
		draw_rle_plain<mapped_run_t>(img.base_data, left, top, img.base_w, img.base_h, dirty, clip_num, false);
		return;
	}
	draw_alpha(img.base_data, m.base_data, alpha_flags, alpha_recode, left, top, img.base_w, img.base_h, dirty, clip_num);
}


void display_img_aligned(image_id n, scr_rect area, int align, int dirty)
{
	if(n >= anz_images) {
		return;
	}
	sint16 xoff = 0, yoff = 0, w = 0, h = 0;
	display_get_image_offset(n, &xoff, &yoff, &w, &h);
	int x, y;
	switch(align & 12) {
		case 12: x = area.x + area.w - xoff - w; break;
		case 8: x = area.x - xoff + (area.w - w) / 2; break;
		default: x = area.x; break;
	}
	switch(align & 3) {
		case 3: y = area.y + area.h - yoff - h; break;
		case 2: y = area.y - yoff + (area.h - h) / 2; break;
		default: y = area.y; break;
	}
	display_color_img(n, (sint16)x, (sint16)y, 0, false, dirty, 0);
}


namespace {

typedef void (*stretch_draw_fn)(image_id n, sint16 x, sint16 y, uint32 color);

void stretch_plain(image_id n, sint16 x, sint16 y, uint32)
{
	display_color_img(n, x, y, 0, false, true, 0);
}

void stretch_blend(image_id n, sint16 x, sint16 y, uint32 color)
{
	display_rezoomed_img_blend(n, x, y, 0, color, 0, true, 0);
}

scr_size image_size(image_id n)
{
	sint16 xoff = 0, yoff = 0, w = 0, h = 0;
	if(n != NO_IMAGE) {
		display_get_image_offset(n, &xoff, &yoff, &w, &h);
	}
	return scr_size(w, h);
}

// Clip rectangle 0 with its right end or bottom end moved in to `end`, for
// the last, partial copy of a repeated middle piece.
void with_clip0_cut(bool horizontal, int end, const auto &draw)
{
	const clip_rect_t saved = display_get_clip_wh(0);
	if(horizontal) {
		display_set_clip_wh(saved.x, saved.y, (sint16)std::clamp(end - saved.x, 0, (int)saved.w), saved.h, 0);
	}
	else {
		display_set_clip_wh(saved.x, saved.y, saved.w, (sint16)std::clamp(end - saved.y, 0, (int)saved.h), 0);
	}
	draw();
	clips[0].rect = saved;
}

// Whether a plain draw of image n writes every pixel of its box [0, w) x
// [0, h), with its box at its place (no offset), from the image alone: no
// gap, no translucent run, no mixing form. Such a piece, once drawn, looks
// the same wherever it is drawn again, so its pixels may be copied.
bool draws_own_box(image_id n, int w, int h)
{
	if(n >= anz_images) {
		return false;
	}
	display_image_t &img = images[n];
	if((image_flags(img) & IMG_FLAG_REZOOM) || img.x != 0 || img.y != 0 || img.w != w || img.h != h || h <= 0) {
		return false;
	}
	const uint16 *p;
	if(display_get_night_shift() == 0) {
		if(translucent_form(img, 0) != nullptr) {
			return false;
		}
		p = img.player_data[0];
	}
	else {
		p = current_data(img);
	}
	if(p == nullptr) {
		return false;
	}
	for(int row = 0; row < h; row++) {
		if((*p++ & 0x7FFF) != 0) {
			return false;
		}
		int filled = 0;
		for(;;) {
			const uint16 head = *p++;
			const int count = head & 0x7FFF;
			if(count > 0 && (head & 0x8000) && p[0] > 0x801F) {
				return false;
			}
			p += count;
			filled += count;
			const uint16 clear = *p++;
			if(clear == 0) {
				break;
			}
			if((clear & 0x7FFF) != 0) {
				return false;
			}
		}
		if(filled != w) {
			return false;
		}
	}
	return true;
}


void three_row(const image_id (&row)[3], int x, int y, int w, stretch_draw_fn draw, uint32 color)
{
	const scr_size left = image_size(row[0]);
	const scr_size right = image_size(row[2]);
	const scr_size mid = image_size(row[1]);
	if(row[0] != NO_IMAGE) {
		draw(row[0], (sint16)x, (sint16)y, color);
	}
	if(row[2] != NO_IMAGE) {
		draw(row[2], (sint16)(x + w - right.w), (sint16)y, color);
	}
	if(row[1] != NO_IMAGE && mid.w > 0) {
		const int end = x + w - right.w;
		int mx = x + left.w;
		// A plain middle piece that covers its cell alone, once drawn with
		// its columns wholly inside clip rectangle 0, is repeated by copying
		// its drawn rows (doubling the copied run), with the marks of the
		// copies' cut boxes, which tile the run.
		const clip_state_t &cs = get_clip_state(0);
		const int cl = std::max<int>(cs.rect.x, 0), cr = std::min<int>(cs.rect.xx, disp_width);
		const int ct = std::max<int>(cs.rect.y, 0), cb = std::min<int>(cs.rect.yy, disp_height);
		// the piece's rows inside the clip: those drawn, and those copied
		const int r0 = std::max(y, ct), r1 = std::min(y + (int)mid.h, cb);
		bool copyable = draw == stretch_plain && textur != nullptr && box_sink == nullptr && cs.number_of_lines <= 0
		                && r0 < r1 && mid.h > 0;
		bool checked = false;
		int source = -1;  // screen column of the middle copy drawn to copy from
		while(mx + mid.w <= end) {
			if(source >= 0) {
				int last = mx;
				while(last + mid.w <= end && last + mid.w <= cr) {
					last += mid.w;
				}
				if(last > mx) {
					const size_t stride = (size_t)disp_width;
					system_color_t *line = textur + (size_t)r0 * stride;
					for(int r = r0; r < r1; r++, line += stride) {
						for(int at = mx; at < last;) {
							const int n = std::min(at - source, last - at);
							memcpy(line + at, line + source, (size_t)n * sizeof(system_color_t));
							at += n;
						}
					}
					mark_rect_dirty_wc((sint16)mx, (sint16)r0, (sint16)(last - 1), (sint16)(r1 - 1));
					display_note_drawn(mx, r0, last - 1, r1 - 1);
					mx = last;
					continue;
				}
			}
			draw(row[1], (sint16)mx, (sint16)y, color);
			if(copyable && !checked && mx >= cl && mx + mid.w <= cr) {
				// drawn once first, so the piece's copy is prepared
				checked = true;
				if(draws_own_box(row[1], mid.w, mid.h)) {
					source = mx;
				}
			}
			mx += mid.w;
		}
		if(mx < end) {
			with_clip0_cut(true, end, [&] { draw(row[1], (sint16)mx, (sint16)y, color); });
		}
	}
}

// The middle rows of a plain stretch, mh rows a band. A band drawn by its
// three pieces that each cover their cell of the band from the image alone
// is the same pixels at every height: once one band lies wholly inside clip
// rectangle 0 and is drawn, the others wholly inside it are copied from it
// row by row, with the same dirty marks and drawn notes as drawing them
// (the pieces' boxes tile the band, so their marks are the band's).
void stretch_middle_plain(const image_id (&row)[3], int x, int top, int w, int mh, int room, stretch_draw_fn draw)
{
	const scr_size left = image_size(row[0]), mid = image_size(row[1]), right = image_size(row[2]);
	const clip_state_t &cs = get_clip_state(0);
	const int cl = std::max<int>(cs.rect.x, 0), cr = std::min<int>(cs.rect.xx, disp_width);
	const int ct = std::max<int>(cs.rect.y, 0), cb = std::min<int>(cs.rect.yy, disp_height);
	bool copyable = textur != nullptr && box_sink == nullptr && cs.number_of_lines <= 0 && x >= cl && x + w <= cr
	                && mid.w > 0 && w >= left.w + right.w;
	bool checked = false;
	int source = -1;  // first screen row of the band drawn to copy from
	int done = 0;
	while(done + mh <= room) {
		const int by = top + done;
		const bool inside = copyable && by >= ct && by + mh <= cb;
		if(inside && source >= 0) {
			const size_t stride = (size_t)disp_width;
			const system_color_t *from = textur + (size_t)source * stride + x;
			system_color_t *to = textur + (size_t)by * stride + x;
			for(int r = 0; r < mh; r++, from += stride, to += stride) {
				memcpy(to, from, (size_t)w * sizeof(system_color_t));
			}
			mark_rect_dirty_wc((sint16)x, (sint16)by, (sint16)(x + w - 1), (sint16)(by + mh - 1));
			display_note_drawn(x, by, x + w - 1, by + mh - 1);
		}
		else {
			three_row(row, x, by, w, draw, 0);
			if(inside && !checked) {
				// drawn once first, so the pieces' copies are prepared
				checked = true;
				copyable = row[0] != NO_IMAGE && row[1] != NO_IMAGE && row[2] != NO_IMAGE
				           && draws_own_box(row[0], left.w, mh) && draws_own_box(row[1], mid.w, mh)
				           && draws_own_box(row[2], right.w, mh);
				if(copyable) {
					source = by;
				}
			}
		}
		done += mh;
	}
	if(done < room) {
		with_clip0_cut(false, top + room, [&] { three_row(row, x, top + done, w, draw, 0); });
	}
}


void stretch(const stretch_map_t &imag, scr_rect area, stretch_draw_fn draw, uint32 color, bool blended)
{
	// indexed [column][row]; a row of three is one row of every column
	auto row_of = [&](int r, image_id (&out)[3]) {
		out[0] = imag[0][r];
		out[1] = imag[1][r];
		out[2] = imag[2][r];
	};
	const scr_size tl = image_size(imag[0][0]);
	const int bh = image_size(imag[0][2]).h;
	int x = area.x, y = area.y;
	const bool centre_v = blended ? imag[0][1] == NO_IMAGE : imag[0][1] == NO_IMAGE && imag[2][1] == NO_IMAGE;
	if(centre_v) {
		y += (area.h - std::max<int>(tl.h, image_size(imag[1][0]).h)) / 2;
	}
	if(!blended && imag[1][0] == NO_IMAGE && imag[1][2] == NO_IMAGE) {
		x += (area.w - std::max<int>(tl.w, image_size(imag[0][1]).w)) / 2;
	}
	image_id row[3];
	row_of(0, row);
	three_row(row, x, y, area.w, draw, color);
	if(imag[0][2] != NO_IMAGE) {
		row_of(2, row);
		three_row(row, x, y + area.h - bh, area.w, draw, color);
	}
	if(imag[0][1] != NO_IMAGE) {
		const int mh = image_size(imag[0][1]).h;
		if(mh > 0) {
			row_of(1, row);
			const int room = area.h - tl.h - bh;
			if(!blended) {
				stretch_middle_plain(row, x, y + tl.h, area.w, mh, room, draw);
				return;
			}
			int done = 0;
			while(done + mh <= room) {
				three_row(row, x, y + tl.h + done, area.w, draw, color);
				done += mh;
			}
			if(done < room) {
				with_clip0_cut(false, y + tl.h + room, [&] { three_row(row, x, y + tl.h + done, area.w, draw, color); });
			}
		}
	}
}

} // namespace


void display_img_stretch(const stretch_map_t &imag, scr_rect area)
{
	stretch(imag, area, stretch_plain, 0, false);
}


void display_img_stretch_blend(const stretch_map_t &imag, scr_rect area, uint32 color)
{
	stretch(imag, area, stretch_blend, color, true);
}

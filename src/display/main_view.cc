// The world view: which tiles are drawn, where, in which order, by which
// thread and with which clip.

#include "main_view.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../kelworld.h"
#include "../kelplan.h"
#include "../kelticker.h"
#include "../boden/grund.h"
#include "../boden/wasser.h"
#include "../dataobj/environment.h"
#include "../dataobj/rect.h"
#include "../descriptor/ground_desc.h"
#include "../obj/zeiger.h"
#include "../player/kelplay.h"
#include "../utils/kelassert.h"
#include "../utils/kelrandom.h"
#include "../utils/kelthread.h"
#include "../utils/log.h"
#include "clip.h"
#include "kelgraph.h"
#include "kelgraph_colors.h"
#include "kelgraph_draw.h"
#include "kelgraph_images.h"
#include "kelgraph_prims.h"
#include "kelgraph_text.h"
#include "viewport.h"

namespace {

// Night levels of the 48 parts of a month (or day): 0 day .. 4 darkest.
const uint8 hours2night[48] = {
	4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
	3, 2, 1,
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, 2, 3,
	4, 4, 4, 4, 4, 4
};

const uint8 days_per_month[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

constexpr int MAX_WORKERS = 11;

// One worker's share of a frame: its stripe, and the rectangles to redraw
// within it (null: the whole stripe).
struct worker_args_t
{
	main_view_t *view;
	sint16 clip_x, clip_y, clip_w, clip_h;
	koord lt, wh;
	sint16 y_min, y_max;
	sint8 clip_num;
	bool force_dirty;
	const std::vector<scr_rect> *rects;
};

worker_args_t ka[MAX_WORKERS];
pthread_t worker_ids[MAX_WORKERS];
// Workers running, and the thread count the barriers were made for.
int spawned_threads = 0;
bool spawn_failed = false;
bool workers_quit = false;
kelthread_barrier_t display_barrier_start;
kelthread_barrier_t display_barrier_end;

// The hiding handshake: a thread that changes the shared hiding settings
// waits until every other drawing thread is paused or finished.
pthread_mutex_t hide_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t waiting_cond = PTHREAD_COND_INITIALIZER;
pthread_cond_t hiding_cond = PTHREAD_COND_INITIALIZER;
bool threads_req_pause = false;
int num_threads_paused = 0;
int threads_this_frame = 1;
// Trees and buildings are hidden already, so the tiles under the cursor need
// no change of the settings (read once per frame, before drawing starts).
bool already_hidden = false;

void *display_region_thread(void *arg)
{
	worker_args_t *a = (worker_args_t *)arg;
	for(;;) {
		kelthread_barrier_wait(&display_barrier_start);
		if(workers_quit) {
			return nullptr;
		}
		if(a->rects) {
			a->view->display_rects(*a->rects, a->clip_x, a->clip_w, a->lt, a->wh, a->y_min, a->y_max, a->clip_num, true);
		}
		else {
			clear_all_poly_clip(a->clip_num);
			display_set_clip_wh(a->clip_x, a->clip_y, a->clip_w, a->clip_h, a->clip_num);
			a->view->display_region(a->lt, a->wh, a->y_min, a->y_max, a->force_dirty, true, a->clip_num);
		}
		// Only the main thread waits for the stripes; this one waits for
		// the next frame at the start.
		kelthread_barrier_arrive(&display_barrier_end);
	}
}

int clamped_threads()
{
	return std::clamp<int>(env_t::num_threads, 1, MAX_WORKERS + 1);
}

// Counts a thread in as paused while another one hides.
// With hide_mutex held: while another thread hides, wait counted in as
// paused until it is done.
void wait_while_another_hides()
{
	while(threads_req_pause) {
		num_threads_paused++;
		pthread_cond_broadcast(&waiting_cond);
		pthread_cond_wait(&hiding_cond, &hide_mutex);
		num_threads_paused--;
	}
}

void pause_while_hiding()
{
	pthread_mutex_lock(&hide_mutex);
	wait_while_another_hides();
	pthread_mutex_unlock(&hide_mutex);
}

// A thread done with its share of the frame counts as paused for the
// threads that still hide.
void count_in_as_done()
{
	pthread_mutex_lock(&hide_mutex);
	num_threads_paused++;
	pthread_cond_broadcast(&waiting_cond);
	pthread_mutex_unlock(&hide_mutex);
}

// The view whose picture the screen got last: the notes of what was drawn
// over the screen since are relative to it.
const main_view_t *screen_shows = nullptr;

// The distance of a tile from the cursor for hiding under it.
sint32 cursor_distance(koord a, koord cursor)
{
	const sint32 dx = std::abs(a.x - cursor.x), dy = std::abs(a.y - cursor.y);
	return std::abs(dx - dy) + ((std::min(dx, dy) * 181 + 64) >> 7);
}

// The square around which the tiles are hidden under the cursor.
koord hiding_centre(const karte_t *world)
{
	const zeiger_t *cursor = world->get_zeiger();
	return cursor ? cursor->get_pos().get_2d() : koord(-1000, -1000);
}

sint32 floor_div(sint32 a, sint32 b)
{
	return a >= 0 ? a / b : -((-a + b - 1) / b);
}


// Walks the tiles of screen row r that reach into the columns [from, to),
// left to right: fn(x, pos) with the tile's left edge and its position on
// the map. The columns of a row alternate in parity; the walk starts at the
// first one whose tile reaches past `from`, so every tile it hands over
// does.
template<class F>
[[gnu::always_inline]] inline void each_tile_of_row(sint32 r, sint32 from, sint32 to, sint32 w, sint32 dpy_width, sint32 xo,
                                                   koord o, F &&fn)
{
	const sint32 hw = w / 2;
	sint32 c = -2 - ((r + dpy_width) & 1);
	const sint32 skip = floor_div(from - w - xo, hw) + 1;
	if(skip > c) {
		c += (skip - c + 1) & ~1;
	}
	for(;; c += 2) {
		const sint32 x = xo + c * hw;
		if(x >= to) {
			break;
		}
		fn(x, koord((sint16)(o.x + ((r + c) >> 1)), (sint16)(o.y + ((r - c) >> 1))));
	}
}


// The look at the changes reads, for every square in view, its ground and
// the flags of each object on it, scattered over the heap and cold after the
// steps between two frames: read one square after the other, each of those
// reads waited for its own miss. Rows ahead of the walk are fetched in
// stages, each reading what the stage before fetched two rows earlier (the
// next row of the same columns): the squares eight rows ahead, their grounds
// six, the grounds' object arrays four and the objects two rows ahead, so a
// row's misses overlap and are mostly in by the time the walk gets there.
// A row two rows on has its tiles in the same columns, each one square
// further along both axes: the stages are fetched in the walk's own pass
// over the row, at the square `pos` it is at, instead of in four more
// passes. Only hints: nothing read here is used.
[[gnu::always_inline]] inline void prefetch_ahead(const karte_t *world, koord pos)
{
	__builtin_prefetch(world->access(koord((sint16)(pos.x + 4), (sint16)(pos.y + 4))));
	if(const planquadrat_t *plan = world->access(koord((sint16)(pos.x + 3), (sint16)(pos.y + 3)))) {
		__builtin_prefetch(plan->get_kartenboden());
	}
	if(const planquadrat_t *plan = world->access(koord((sint16)(pos.x + 2), (sint16)(pos.y + 2)))) {
		const grund_t *gr = plan->get_kartenboden();
		if(gr && gr->obj_count() > 0) {
			// A single object is held in the ground itself, more in an array.
			const objlist_t &list = gr->obj_liste();
			__builtin_prefetch(list.get_capacity() == 1 ? (const void *)list.bei(0) : (const void *)list.objects());
		}
	}
	if(const planquadrat_t *plan = world->access(koord((sint16)(pos.x + 1), (sint16)(pos.y + 1)))) {
		const grund_t *gr = plan->get_kartenboden();
		if(gr && gr->obj_liste().get_capacity() > 1) {
			obj_t *const *objects = gr->obj_liste().objects();
			for(uint8 j = 0; j < gr->obj_count(); j++) {
				__builtin_prefetch(objects[j]);
			}
		}
	}
}


sint32 slice_top()
{
	return grund_t::underground_mode == grund_t::ugm_level ? grund_t::underground_level : 127;
}

// The view area: below the menu, above the status bar and the ticker.
void view_area(sint16 &top, sint16 &height)
{
	top = env_t::iconsize.h;
	sint32 bottom = display_get_height() - std::max(15, large_font_total_height + 2);
	if(!ticker::empty()) {
		bottom -= large_font_total_height + 3;
	}
	height = (sint16)std::max<sint32>(0, bottom - top);
}

} // namespace


main_view_t::main_view_t(karte_t *world_) :
	world(world_),
	viewport(world_ ? world_->get_viewport() : nullptr),
	outside_visible(true)
{
	KEL_ASSERT(world && viewport, "welt && viewport");
}


main_view_t::view_key_t main_view_t::view_key_t::of(const karte_t *world, const viewport_t *viewport, sint16 view_top,
                                                    sint16 view_height)
{
	view_key_t k;
	k.world = world;
	k.position = viewport->get_world_position();
	k.size = world->get_size();
	k.x_off = viewport->get_x_off();
	k.y_off = viewport->get_y_off();
	k.tile_size = viewport->get_tile_size();
	k.raster = tile_raster_width;
	k.view_top = view_top;
	k.view_height = view_height;
	k.disp_width = display_get_width();
	k.disp_height = display_get_height();
	k.min_height = world->get_min_height();
	k.max_height = world->get_max_height();
	k.underground_level = grund_t::underground_level;
	k.rotation = world->get_settings().get_rotation();
	k.underground_mode = grund_t::underground_mode;
	k.height_step = env_t::pak_tile_height_step;
	k.hide_buildings = env_t::hide_buildings;
	k.coverage = env_t::station_coverage_show;
	k.hide_trees = env_t::hide_trees;
	k.transparent = env_t::hide_with_transparency;
	k.simple = env_t::simple_drawing;
	k.border = env_t::draw_earth_border;
	k.outside = env_t::draw_outside_tile;
	k.grid = grund_t::show_grid;
	k.owner = obj_t::show_owner;
	k.hide_under_cursor = env_t::hide_under_cursor;
	k.hide_range = env_t::cursor_hide_range;
	k.background = env_t::background_color;
	k.night = display_get_night_shift();
	k.month = world->get_current_month();
	k.season = world->get_season();
	return k;
}


void main_view_t::clear_prepared()
{
	viewport->clear_prepared_area();
}


void main_view_t::display_background(sint16 x, sint16 y, sint16 w, sint16 h, bool dirty)
{
	if(!(env_t::draw_earth_border && env_t::draw_outside_tile)) {
		display_fillbox_wh_rgb(x, y, w, h, env_t::background_color, dirty);
	}
}


int main_view_t::get_night_level(const karte_t *world)
{
	if(grund_t::underground_mode == grund_t::ugm_all) {
		return 0;
	}
	if(!env_t::night_shift) {
		return env_t::daynight_level;
	}
	const uint32 k = world->ticks_per_world_month_bits();
	const uint32 t = world->get_ticks() & ((1u << k) - 1);
	uint32 h;
	if(env_t::show_month < 2) {
		h = k >= 4 ? (uint32)(((uint64)t * 3) >> (k - 4)) : (uint32)(((uint64)t * 3) << (4 - k));
	}
	else {
		const uint64 days = days_per_month[(uint32)world->get_last_month() % 12];
		const uint64 td = k >= 17 ? ((uint64)t * days) >> (k - 17) : ((uint64)t * days) << (17 - k);
		h = (uint32)((td * 3) >> 13);
	}
	return hours2night[h % 48] + env_t::daynight_level;
}


void main_view_t::stop_threads()
{
	if(spawned_threads > 1) {
		workers_quit = true;
		kelthread_barrier_wait(&display_barrier_start);
		for(int i = 0; i < spawned_threads - 1; i++) {
			pthread_join(worker_ids[i], nullptr);
		}
		workers_quit = false;
	}
	if(spawned_threads > 0) {
		kelthread_barrier_destroy(&display_barrier_start);
		kelthread_barrier_destroy(&display_barrier_end);
	}
	spawned_threads = 0;
}


void main_view_t::display(bool force_dirty)
{
	display_normal = display_img_aux;
	display_color = display_color_img;
	display_blend = display_rezoomed_img_blend;
	display_alpha = display_rezoomed_img_alpha;
	current_tile_raster_width = tile_raster_width;
	const uint32 rs = get_random_seed();

	const sint16 disp_width = display_get_width();
	const sint16 disp_height = display_get_height();
	sint16 view_top, view_height;
	view_area(view_top, view_height);
	display_set_clip_wh(0, view_top, disp_width, view_height);

	if(force_dirty || world->is_view_dirty()) {
		world->clear_view_dirty();
		mark_screen_dirty();
		world->set_background_dirty();
		force_dirty = true;
	}

	display_day_night_shift(get_night_level(world));

	const sint32 w = viewport->get_tile_size(), hw = w / 2;
	const sint32 s = env_t::pak_tile_height_step;
	if(w <= 0 || hw <= 0) {
		return;
	}

	// The tiles draw into the view's own picture, which keeps what they
	// drew from frame to frame; the screen gets a copy of it before the
	// overlays, the cursor and the windows are drawn over it. Only the
	// tiles whose pixels may have changed are drawn again, unless anything
	// the whole view depends on changed.
	system_color_t *const screen = textur;
	const size_t frame_pixels = (size_t)disp_width * (size_t)disp_height;
	const view_key_t key = view_key_t::of(world, viewport, view_top, view_height);
	// Beside the map's edge a partial frame fills the background within its
	// rectangles; where the outside is drawn in tiles over no background,
	// what no tile covers shows the screen's pixels, and only a whole
	// redraw shows them.
	const bool outside_in_tiles = env_t::draw_earth_border && env_t::draw_outside_tile;
	bool whole = force_dirty || screen == nullptr || !(key == last_key) || view_pixels.size() != frame_pixels
		|| (outside_in_tiles && outside_visible.load(std::memory_order_relaxed))
		|| grund_t::underground_mode != grund_t::ugm_none;
	last_key = key;
	// A new frame of the water's animation: the squares that draw water
	// are marked.
	const bool water_changed = wasser_t::stage != drawn_water_stage;
	drawn_water_stage = wasser_t::stage;
	if(view_pixels.size() != frame_pixels) {
		view_pixels.assign(frame_pixels, 0);
	}
	const size_t view_first = (size_t)view_top * (size_t)disp_width;
	const size_t view_count = (size_t)view_height * (size_t)disp_width;
	// What no tile covers shows what the screen showed before, as when the
	// tiles drew straight onto it.
	bool taken_from_screen = false;
	auto take_from_screen = [&]() {
		if(!taken_from_screen && screen && view_count > 0) {
			memcpy(view_pixels.data() + view_first, screen + view_first, view_count * sizeof(system_color_t));
		}
		taken_from_screen = true;
	};
	if(whole) {
		take_from_screen();
	}
	// Without a frame buffer nothing is drawn, as before.
	textur = screen ? view_pixels.data() : nullptr;

	if(grund_t::underground_mode != grund_t::ugm_none) {
		display_fillbox_wh_rgb(0, view_top, disp_width, view_height, specialcolormap_all_day[240], force_dirty);
	}
	else if(world->is_background_dirty() && outside_visible.load(std::memory_order_relaxed)) {
		// The fill covers the whole picture.
		whole = true;
		take_from_screen();
		display_background(0, view_top, disp_width, view_height, true);
		world->clear_background_dirty();
		outside_visible.store(false, std::memory_order_relaxed);
	}

	const sint32 dpy_width = disp_width / w + 2;
	const sint32 dpy_height = disp_height * 4 / w;
	const sint32 low = std::min<sint32>(world->get_min_height(), slice_top());
	const sint16 y_min = (sint16)((4 * (view_top - w) - hw - 1 - viewport->get_y_off() + 4 * ((w * s * low) >> 6)) / w);
	const sint16 y_max = (sint16)(dpy_height + 16);

	// The rectangle of tiles that may come into view, cut to the map.
	{
		const koord o = viewport->get_world_position() + viewport->get_viewport_ij_offset();
		const sint32 p = (y_min + dpy_width) & 1;
		const sint32 cols = (disp_width - viewport->get_x_off()) / hw;
		const sint32 p2 = (dpy_height + 16 + dpy_width) & 1;
		const sint32 span = (world->get_max_height() - world->get_min_height()) / 2;
		sint32 x0 = o.x + ((y_min - p) >> 1) - 1 - span;
		sint32 y0 = o.y + ((y_min - cols + 1) >> 1) - 1 - span;
		sint32 x1 = o.x + (dpy_height + cols + 15) / 2 + 1 + span + 1;
		sint32 y1 = o.y + (dpy_height + 18 + p2) / 2 + span + 1;
		const koord size = world->get_size();
		x0 = std::max<sint32>(x0, 0);
		y0 = std::max<sint32>(y0, 0);
		x1 = std::min<sint32>(x1, size.x);
		y1 = std::min<sint32>(y1, size.y);
		rect_t area(koord((sint16)x0, (sint16)y0), (sint16)std::max<sint32>(0, x1 - x0), (sint16)std::max<sint32>(0, y1 - y0));
		if(area != viewport->get_prepared_area()) {
			world->prepare_tiles(area, viewport->get_prepared_area());
			viewport->set_prepared_area(area);
		}
	}

	// Marks where the picture may have changed since the last frame: with
	// hiding under the cursor, also the squares that the cursor's move
	// hides or shows again.
	edge_in_sight = !look_at_changes(whole, water_changed, y_min, y_max, view_top, view_height);
	const koord hide_centre = hiding_centre(world);
	if(!whole && env_t::hide_under_cursor && hide_centre != hidden_around) {
		mark_hiding_changes(hide_centre, view_top, view_height);
	}
	hidden_around = hide_centre;
	if(edge_in_sight && outside_in_tiles) {
		whole = true;
	}
	const scr_rect view_rect(0, view_top, disp_width, view_height);
	// A frame that redraws little is drawn by the main thread alone: waking
	// the drawing threads and waiting for them at both barriers costs more
	// CPU than they save on a few squares, and most frames of a running
	// game redraw only where things moved.
	bool alone = false;
	if(whole) {
		// The flags that mark what a drawn object covers were cleared
		// before the drawing: the whole view is sent.
		mark_rect_dirty_wc(0, view_top, (sint16)(disp_width - 1), (sint16)(view_top + view_height - 1));
	}
	else {
		const sint32 tiles = ((disp_width + DIRTY_TILE_SIZE - 1) / DIRTY_TILE_SIZE)
			* ((view_height + 2 * DIRTY_TILE_SIZE - 1) / DIRTY_TILE_SIZE);
		const int marked = display_dirty_rects(nullptr, view_rect, redraw_rects);
		// Most of the view: one pass over it costs less than the rectangles.
		whole = marked * 10 > tiles * 6;
		// Each rectangle walks the tiles whose footprint reaches it, so many
		// small ones (the squares of water along a coast) walk the same
		// tiles again and again: past the tiles of two passes over the view
		// (a rectangle's tiles draw only their parts within it), one pass
		// costs less.
		auto walk_cost = [w](const scr_rect &r) { return (sint64)(r.w + 2 * w) * (sint64)(r.h + 6 * w); };
		sint64 walked = 0;
		for(const scr_rect &r : redraw_rects) {
			walked += walk_cost(r);
		}
		const sint64 most = 2 * (sint64)disp_width * (sint64)(view_height + 6 * w);
		if(!whole && walked > most && redraw_rects.size() <= 512) {
			// Rectangles whose box walks fewer tiles than they do apart are
			// drawn as that box (bands along a coast instead of its steps).
			// Boxes may overlap other rectangles: each draws its pixels anew
			// from the grounds (and the background) up, so a pixel drawn
			// twice is drawn alike.
			for(size_t i = 0; i < redraw_rects.size(); i++) {
				for(size_t j = i + 1; j < redraw_rects.size(); j++) {
					const scr_rect &a = redraw_rects[i], &b = redraw_rects[j];
					const sint16 x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
					const sint16 x2 = (sint16)std::max(a.x + a.w, b.x + b.w), y2 = (sint16)std::max(a.y + a.h, b.y + b.h);
					const scr_rect u(x1, y1, (sint16)(x2 - x1), (sint16)(y2 - y1));
					if(walk_cost(u) <= walk_cost(a) + walk_cost(b)) {
						redraw_rects[i] = u;
						redraw_rects[j] = redraw_rects.back();
						redraw_rects.pop_back();
						// The box may now take in rectangles passed over.
						j = i;
					}
				}
			}
			walked = 0;
			for(const scr_rect &r : redraw_rects) {
				walked += walk_cost(r);
			}
		}
		whole = whole || walked > most;
		// Up to one pass over the view: the drawing threads would draw their
		// stripes with the squares' memory cold on their cores, and they are
		// woken and waited for.
		alone = parts_alone && !whole && 2 * walked <= most;
	}

	if(whole) {
		take_from_screen();
	}
	already_hidden = env_t::hide_trees && env_t::hide_buildings == 2;
	const bool drawn = draw_pass(whole ? nullptr : &redraw_rects, y_min, y_max, view_top, view_height, force_dirty, alone);
	textur = screen;
	picture_area = view_rect;
	drew_whole = whole;
	drew_alone = alone && !whole;
	if(!drawn) {
		// The view's picture was not drawn: the next frame draws all of it.
		last_key = view_key_t();
		return;
	}
	if(screen && view_count > 0) {
		copy_to_screen(screen, whole, view_rect);
	}

	const koord o = viewport->get_world_position() + viewport->get_viewport_ij_offset();
	const sint16 xo = viewport->get_x_off(), yo = viewport->get_y_off();
	const sint32 qw = w / 4;
	const sint32 top_limit = slice_top();

	// Overlays, on the main thread alone; the grounds drawn count as clean.
	bool drew_overlay = true;
	for(sint32 r = y_min; r < y_max || drew_overlay; r++) {
		drew_overlay = false;
		if(r > y_max + 64) {
			break;
		}
		for(sint32 c = -2 - ((r + dpy_width) & 1);; c += 2) {
			const sint32 x = xo + c * hw;
			if(x >= disp_width) {
				break;
			}
			if(x + w <= 0) {
				continue;
			}
			const koord pos((sint16)(o.x + ((r + c) >> 1)), (sint16)(o.y + ((r - c) >> 1)));
			const planquadrat_t *plan = world->access(pos);
			if(!plan || !plan->get_kartenboden()) {
				continue;
			}
			grund_t *gr = plan->get_kartenboden();
			const sint32 y = yo + r * qw - ((w * s * std::min<sint32>(gr->get_hoehe(), top_limit)) >> 6);
			for(uint8 i = 0; i < plan->get_boden_count(); i++) {
				plan->get_boden_bei(i)->clear_flag(grund_t::dirty);
			}
			if(y - w < disp_height && y + w >= view_top) {
				plan->display_overlay((sint16)x, (sint16)y);
				drew_overlay = true;
			}
		}
	}

	// The map cursor with its highlighted ground.
	if(zeiger_t *cursor = world->get_zeiger()) {
		const koord3d pos = cursor->get_pos();
		if(pos != koord3d::invalid) {
			const scr_coord sc = viewport->get_screen_coord(pos, koord(0, 0));
			const bool dirty = cursor->get_flag(obj_t::dirty);
			if(cursor->get_yoff() == 4) {
				const planquadrat_t *plan = world->access(pos.get_2d());
				const grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
				if(gr && viewport_t::is_visible(gr)) {
					image_id img = gr->get_image();
					if(gr->is_water()) {
						img = ground_desc_t::sea ? ground_desc_t::sea->get_image_id((uint16)img, (uint16)wasser_t::stage) : NO_IMAGE;
					}
					else if(img == NO_IMAGE) {
						img = gr->hat_wege() && gr->obj_bei(0) ? gr->obj_bei(0)->get_image() : ground_desc_t::get_ground_tile(gr);
					}
					if(img != NO_IMAGE) {
						display_rezoomed_img_blend(img, sc.x, sc.y, 0, env_t::cursor_overlay_color | 0x280000, false, dirty);
					}
				}
			}
			const koord off = viewport->scale_offset(koord(cursor->get_xoff(), cursor->get_yoff()));
			cursor->display(sc.x + off.x, sc.y + off.y, 0);
			cursor->clear_flag(obj_t::dirty);
		}
	}

	if(env_t::show_money_message == 0) {
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			if(player_t *p = world->get_player(i)) {
				p->display_messages();
			}
		}
	}
	else if(env_t::show_money_message == 1) {
		if(player_t *p = world->get_active_player()) {
			p->display_messages();
		}
	}

	KEL_ASSERT(rs == get_random_seed(), "rs == get_random_seed()");
}


void main_view_t::copy_to_screen(system_color_t *screen, bool whole, const scr_rect &view_rect)
{
	const size_t width = (size_t)display_get_width();
	if(whole || screen != copied_to || screen_shows != this) {
		// Nothing is known of what the screen holds.
		const size_t first = (size_t)view_rect.y * width, count = (size_t)view_rect.h * width;
		memcpy(screen + first, view_pixels.data() + first, count * sizeof(system_color_t));
	}
	else {
		// Elsewhere the screen shows the picture already: it was copied there
		// and nothing was drawn over it or into it since.
		for(const scr_rect &r : redraw_rects) {
			display_mark_drawn(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
		}
		display_drawn_runs(view_rect, copy_runs);
		for(const scr_rect &r : copy_runs) {
			const size_t bytes = (size_t)r.w * sizeof(system_color_t);
			for(sint32 y = r.y; y < r.y + r.h; y++) {
				const size_t at = (size_t)y * width + (size_t)r.x;
				memcpy(screen + at, view_pixels.data() + at, bytes);
			}
		}
	}
	copied_to = screen;
	screen_shows = this;
	display_clear_drawn();
}


bool main_view_t::draw_pass(const std::vector<scr_rect> *rects, sint16 y_min, sint16 y_max, sint16 view_top, sint16 view_height,
                            bool force_dirty, bool alone)
{
	const sint16 disp_width = display_get_width();
	const sint32 w = viewport->get_tile_size(), hw = w / 2;
	const int num_threads = spawn_failed ? 1 : clamped_threads();
	if(spawn_failed) {
		if(rects) {
			display_rects(*rects, 0, disp_width, koord(0, view_top), koord(disp_width, view_height), y_min, y_max, 0, false);
		}
		else {
			clear_all_poly_clip(0);
			display_region(koord(0, view_top), koord(disp_width, view_height), y_min, y_max, force_dirty, false, 0);
		}
		clear_all_poly_clip(0);
		display_set_clip_wh(0, view_top, disp_width, view_height);
		return true;
	}
	if(spawned_threads != num_threads) {
		stop_threads();
		kelthread_barrier_init(&display_barrier_start, nullptr, (unsigned)num_threads);
		kelthread_barrier_init(&display_barrier_end, nullptr, (unsigned)num_threads);
		spawned_threads = num_threads;
		for(int i = 0; i < num_threads - 1; i++) {
			ka[i].view = this;
			ka[i].rects = nullptr;
			if(pthread_create(&worker_ids[i], nullptr, display_region_thread, &ka[i]) != 0) {
				dbg->error("main_view_t::display()", "cannot multi-thread, error at thread #%i", i + 1);
				// The started workers end; from now on the main thread draws
				// alone. They may wait at the start barrier already, so it
				// now waits for them and this thread only.
				for(kelthread_barrier_t *b : { &display_barrier_start, &display_barrier_end }) {
					kelthread_barrier_set_count(b, (unsigned)(i + 1));
				}
				spawned_threads = i + 1;
				stop_threads();
				spawn_failed = true;
				return false;
			}
		}
	}
	// Drawing alone, the main thread takes the whole width as its stripe,
	// as with one drawing thread; the workers sleep on at the start.
	const int drawing = alone && rects ? 1 : num_threads;
	const sint16 stripe = (sint16)(disp_width / drawing);
	for(int i = 0; i < drawing - 1; i++) {
		worker_args_t &a = ka[i];
		a.view = this;
		a.clip_num = (sint8)i;
		a.clip_x = (sint16)(i * stripe);
		a.clip_y = view_top;
		a.clip_w = stripe;
		a.clip_h = view_height;
		a.lt = koord((sint16)(i * stripe - hw), view_top);
		a.wh = koord((sint16)(stripe + w), view_height);
		a.y_min = y_min;
		a.y_max = y_max;
		a.force_dirty = force_dirty;
		a.rects = rects;
	}
	const sint8 main_clip = (sint8)(drawing - 1);
	const sint16 main_x = (sint16)(main_clip * stripe);
	threads_req_pause = false;
	num_threads_paused = 0;
	threads_this_frame = drawing;
	if(drawing > 1) {
		kelthread_barrier_wait(&display_barrier_start);
	}
	const koord main_lt((sint16)(main_x - hw), view_top);
	const koord main_wh((sint16)(disp_width - main_x + hw), view_height);
	if(rects) {
		display_rects(*rects, main_x, (sint16)(disp_width - main_x), main_lt, main_wh, y_min, y_max, main_clip, true);
	}
	else {
		clear_all_poly_clip(main_clip);
		display_set_clip_wh(main_x, view_top, (sint16)(disp_width - main_x), view_height, main_clip);
		display_region(main_lt, main_wh, y_min, y_max, force_dirty, true, main_clip);
	}
	if(drawing > 1) {
		kelthread_barrier_wait(&display_barrier_end);
	}
	clear_all_poly_clip(0);
	display_set_clip_wh(0, view_top, disp_width, view_height);
	return true;
}


namespace {

// Whether flat land may show the sea on a beach: it has climate
// transitions at its corners, and water beside it.
bool beach_beside(koord pos, const planquadrat_t *plan, const grund_t *gr)
{
	if((plan->get_climate_data() >> 4) == 0 || gr->get_grund_hang() != slope_t::flat) {
		return false;
	}
	const karte_t *world = karte_t::world;
	for(const koord &n : koord::neighbours) {
		const planquadrat_t *p = world->access(world->get_closest_coordinate(pos + n));
		if(p && p->get_climate() == water_climate) {
			return true;
		}
	}
	return false;
}


// Collects the boxes the image drawers would fill.
void collect_box(void *context, int x1, int y1, int x2, int y2)
{
	static_cast<std::vector<scr_rect> *>(context)->push_back(
		scr_rect((sint16)x1, (sint16)y1, (sint16)(x2 - x1 + 1), (sint16)(y2 - y1 + 1)));
}

} // namespace


bool main_view_t::look_at_changes(bool whole, bool water_changed, sint16 y_min, sint16 y_max_in, sint16 view_top,
                                  sint16 view_height)
{
	const sint16 disp_width = display_get_width();
	const sint32 w = viewport->get_tile_size(), hw = w / 2, qw = w / 4;
	const sint32 s = env_t::pak_tile_height_step;
	const sint32 dpy_width = disp_width / w + 2;
	const koord o = viewport->get_world_position() + viewport->get_viewport_ij_offset();
	const sint16 xo = viewport->get_x_off(), yo = viewport->get_y_off();
	const sint32 top_limit = slice_top();
	const sint32 top = view_top, bottom = view_top + view_height;
	const sint32 left = -hw, right = disp_width + hw;
	auto ground_y = [&](sint32 r, const grund_t *gr) {
		return yo + r * qw - ((w * s * std::min<sint32>(gr->get_hoehe(), top_limit)) >> 6);
	};

	// Where the moving objects were drawn last frame.
	if(!whole) {
		for(const scr_rect &b : moving_boxes) {
			mark_rect_dirty_wc(b.x, b.y, (sint16)(b.x + b.w - 1), (sint16)(b.y + b.h - 1));
		}
	}
	moving_boxes.clear();
	outside_boxes.clear();
	const sint32 low = world->get_min_height(), high = world->get_max_height();

	system_color_t *const saved = textur;
	textur = nullptr;
	bool map_edge = false;
	for(sint32 r = y_min; r < y_max_in + 64; r++) {
		bool ground_in_view = false;
		each_tile_of_row(r, left, right, w, dpy_width, xo, o, [&](sint32 x, koord pos) {
			prefetch_ahead(world, pos);
			const planquadrat_t *plan = world->access(pos);
			const grund_t *gr0 = plan ? plan->get_kartenboden() : nullptr;
			if(!gr0) {
				map_edge = true;
				// Where the tiles around a position off the map can leave
				// the background showing, at any height of the map.
				const sint32 y_hi = yo + r * qw - ((w * s * std::min<sint32>(high, top_limit)) >> 6);
				const sint32 y_lo = yo + r * qw - ((w * s * std::min<sint32>(low, top_limit)) >> 6);
				const scr_rect f = viewport_t::square_footprint(x, y_hi, y_lo, w);
				if(!outside_boxes.empty() && outside_boxes.back().y == f.y && outside_boxes.back().h == f.h
				   && outside_boxes.back().x + outside_boxes.back().w >= f.x) {
					// Beside the last one in its row: one box for both.
					outside_boxes.back().w = (sint16)std::min<sint32>(f.x + f.w - outside_boxes.back().x, 32767);
				}
				else {
					outside_boxes.push_back(f);
				}
				return;
			}
			const sint32 y = ground_y(r, gr0);
			ground_in_view = ground_in_view || (y - w < bottom && y + w > top);
			if(!(y - 3 * w < bottom && y + w > top)) {
				return;
			}
			bool changed = false, moving = false;
			sint32 y_high = y, y_low = y;
			for(uint8 i = 0; i < plan->get_boden_count(); i++) {
				grund_t *gr = plan->get_boden_bei(i);
				changed = changed || gr->get_flag(grund_t::dirty);
				for(uint8 j = 0; j < gr->obj_count(); j++) {
					const obj_t *obj = gr->obj_bei(j);
					if(obj->is_moving()) {
						moving = true;
					}
					else {
						changed = changed || obj->get_flag(obj_t::dirty);
					}
				}
				const sint32 yg = ground_y(r, gr);
				y_high = std::min(y_high, yg);
				y_low = std::max(y_low, yg);
			}
			// The water's picture, and that of the beaches on flat land beside
			// it, follow the animation stage. A square of one ground marks the
			// box of its ground's tile image; one with more grounds (a bridge
			// or a tunnel over it) its whole footprint.
			if(water_changed && !whole && !changed && (gr0->is_water() || beach_beside(pos, plan, gr0))) {
				if(plan->get_boden_count() > 1) {
					changed = true;
				}
				else {
					const sint32 x1 = std::max<sint32>(x, 0), x2 = std::min<sint32>(x + w, disp_width);
					const sint32 y1 = std::max<sint32>(y, top), y2 = std::min<sint32>(y + w, bottom);
					if(x1 < x2 && y1 < y2) {
						water_boxes.push_back(scr_rect((sint16)x1, (sint16)y1, (sint16)(x2 - x1), (sint16)(y2 - y1)));
					}
				}
			}
			if(changed) {
				// Something on the square looks different: all that its
				// grounds and objects can cover. The marks stand for the
				// flags, which are cleared here, also on squares beside the
				// view that the overlays' pass does not reach.
				if(!whole) {
					const scr_rect f = viewport_t::square_footprint(x, y_high, y_low, w);
					mark_rect_dirty_wc(f.x, f.y, (sint16)(f.x + f.w - 1), (sint16)(f.y + f.h - 1));
				}
				for(uint8 i = 0; i < plan->get_boden_count(); i++) {
					grund_t *gr = plan->get_boden_bei(i);
					gr->clear_flag(grund_t::dirty);
					for(uint8 j = 0; j < gr->obj_count(); j++) {
						obj_t *obj = gr->obj_bei(j);
						if(!obj->is_moving()) {
							obj->clear_flag(obj_t::dirty);
						}
					}
				}
			}
			if(moving) {
				const sint32 h = gr0->get_hoehe();
				const sint32 hmin = std::min<sint32>(h, grund_t::underground_level);
				const sint32 hmax = grund_t::underground_level;
				display_set_box_sink(collect_box, &moving_boxes);
				plan->display_obj((sint16)x, (sint16)y, (sint16)w, true, (sint8)hmin, (sint8)hmax, 0);
				display_set_box_sink(nullptr, nullptr);
			}
		});
		// A whole redraw walks no row past the first one beyond y_max that
		// draws no ground.
		if(r >= y_max_in - 1 && !ground_in_view) {
			break;
		}
	}
	textur = saved;
	clear_all_poly_clip(0);
	display_set_clip_wh(0, view_top, disp_width, view_height);
	if(!whole) {
		for(const std::vector<scr_rect> *boxes : { &moving_boxes, &water_boxes }) {
			for(const scr_rect &b : *boxes) {
				mark_rect_dirty_wc(b.x, b.y, (sint16)(b.x + b.w - 1), (sint16)(b.y + b.h - 1));
			}
		}
	}
	water_boxes.clear();
	return !map_edge;
}


void main_view_t::mark_hiding_changes(koord hide_centre, sint16 view_top, sint16 view_height)
{
	const sint16 disp_width = display_get_width();
	const sint32 w = viewport->get_tile_size(), qw = w / 4, hw = w / 2;
	const sint32 s = env_t::pak_tile_height_step;
	const sint32 dpy_width = disp_width / w + 2;
	const koord o = viewport->get_world_position() + viewport->get_viewport_ij_offset();
	const sint16 xo = viewport->get_x_off(), yo = viewport->get_y_off();
	const sint32 top_limit = slice_top();
	const sint32 top = view_top, bottom = view_top + view_height;
	const sint32 range = env_t::cursor_hide_range;
	const koord size = world->get_size();
	// The squares in reach of either centre, cut to the map (a square
	// within the range lies within as many squares along both axes).
	for(const bool leaving : { true, false }) {
		const koord centre = leaving ? hidden_around : hide_centre;
		const sint32 x0 = std::max<sint32>(centre.x - range, 0), x1 = std::min<sint32>(centre.x + range, size.x - 1);
		const sint32 y0 = std::max<sint32>(centre.y - range, 0), y1 = std::min<sint32>(centre.y + range, size.y - 1);
		for(sint32 py = y0; py <= y1; py++) {
			for(sint32 px = x0; px <= x1; px++) {
				const koord pos((sint16)px, (sint16)py);
				const bool was = cursor_distance(pos, hidden_around) <= range, now = cursor_distance(pos, hide_centre) <= range;
				// Only what changed: first the squares shown again, then those
				// hidden now.
				if(was == now || was != leaving) {
					continue;
				}
				const planquadrat_t *plan = world->access(pos);
				const grund_t *gr0 = plan ? plan->get_kartenboden() : nullptr;
				if(!gr0) {
					continue;
				}
				// Where the walk over the view's rows draws the square.
				const sint32 dx = px - o.x, dy = py - o.y;
				const sint32 r = dx + dy + (dpy_width & 1), c = dx - dy;
				const sint32 x = xo + c * hw;
				auto ground_y = [&](const grund_t *gr) {
					return yo + r * qw - ((w * s * std::min<sint32>(gr->get_hoehe(), top_limit)) >> 6);
				};
				const sint32 y = ground_y(gr0);
				// Its ground's grid comes or goes, and its trees and buildings
				// do. A square of one ground with nothing on it but ways and
				// moving objects marks the box of its ground's tile image; any
				// other its whole footprint.
				bool objects = plan->get_boden_count() > 1;
				for(uint8 j = 0; j < gr0->obj_count() && !objects; j++) {
					const obj_t *obj = gr0->obj_bei(j);
					objects = !obj->is_moving() && obj->get_typ() != obj_t::way;
				}
				if(objects) {
					sint32 y_high = y, y_low = y;
					for(uint8 i = 0; i < plan->get_boden_count(); i++) {
						const sint32 yg = ground_y(plan->get_boden_bei(i));
						y_high = std::min(y_high, yg);
						y_low = std::max(y_low, yg);
					}
					const scr_rect f = viewport_t::square_footprint(x, y_high, y_low, w);
					mark_rect_dirty_wc(f.x, f.y, (sint16)(f.x + f.w - 1), (sint16)(f.y + f.h - 1));
				}
				else {
					const sint32 x1 = std::max<sint32>(x, 0), x2 = std::min<sint32>(x + w, disp_width);
					const sint32 y1 = std::max<sint32>(y, top), y2 = std::min<sint32>(y + w, bottom);
					if(x1 < x2 && y1 < y2) {
						mark_rect_dirty_wc((sint16)x1, (sint16)y1, (sint16)(x2 - 1), (sint16)(y2 - 1));
					}
				}
			}
		}
	}
}


bool main_view_t::reaches_outside(const scr_rect &r) const
{
	for(const scr_rect &b : outside_boxes) {
		if(b.x < r.x + r.w && r.x < b.x + b.w && b.y < r.y + r.h && r.y < b.y + b.h) {
			return true;
		}
	}
	return false;
}


void main_view_t::display_region(koord lt, koord wh, sint16 y_min_in, sint16 y_max_in, bool force_dirty, bool threaded, sint8 clip_num)
{
	// A forced frame marked the whole screen dirty already; the grounds
	// draw by their own dirty flags.
	(void)force_dirty;
	draw_tiles(lt, wh, y_min_in, y_max_in, threaded, clip_num, nullptr);
	if(threaded) {
		count_in_as_done();
	}
}


void main_view_t::display_rects(const std::vector<scr_rect> &rects, sint16 stripe_x, sint16 stripe_w, koord lt, koord wh,
                                sint16 y_min, sint16 y_max, sint8 clip_num, bool threaded)
{
	// Without hiding under the cursor no thread changes what another one
	// draws with: no handshake.
	threaded = threaded && env_t::hide_under_cursor;
	for(const scr_rect &r : rects) {
		const sint32 x1 = std::max<sint32>(r.x, stripe_x), x2 = std::min<sint32>(r.x + r.w, stripe_x + stripe_w);
		const sint32 y1 = std::max<sint32>(r.y, lt.y), y2 = std::min<sint32>(r.y + r.h, lt.y + wh.y);
		if(x1 >= x2 || y1 >= y2) {
			continue;
		}
		const scr_rect cut((sint16)x1, (sint16)y1, (sint16)(x2 - x1), (sint16)(y2 - y1));
		if(edge_in_sight && reaches_outside(r)) {
			// What no tile covers beside the map's edge shows the background,
			// as after a whole redraw that fills it: a rectangle reaching past
			// the edge is filled right before its tiles are drawn again.
			display_background(cut.x, cut.y, cut.w, cut.h, false);
		}
		clear_all_poly_clip(clip_num);
		display_set_clip_wh(cut.x, cut.y, cut.w, cut.h, clip_num);
		draw_tiles(lt, wh, y_min, y_max, threaded, clip_num, &cut);
	}
	if(threaded) {
		count_in_as_done();
	}
}


void main_view_t::draw_tiles(koord lt, koord wh, sint16 y_min_in, sint16 y_max_in, bool threaded, sint8 clip_num,
                             const scr_rect *within)
{
	const sint32 w = viewport->get_tile_size(), hw = w / 2, qw = w / 4;
	const sint32 s = env_t::pak_tile_height_step;
	const sint32 left = lt.x, right = lt.x + wh.x, top = lt.y, bottom = lt.y + wh.y;
	const sint32 dpy_width = display_get_width() / w + 2;
	const koord o = viewport->get_world_position() + viewport->get_viewport_ij_offset();
	const sint16 xo = viewport->get_x_off(), yo = viewport->get_y_off();
	const koord size = world->get_size();
	const sint32 top_limit = slice_top();
	const koord cursor_pos = hiding_centre(world);
	const bool hide = env_t::hide_under_cursor;
	sint32 y_min = y_min_in, y_max = y_max_in;

	// The tiles walked: those of the whole region, or (redrawing a
	// rectangle) only those whose footprint reaches into it.
	const sint32 walk_left = within ? std::max<sint32>(left, within->x - hw) : left;
	const sint32 walk_right = within ? std::min<sint32>(right, within->x + within->w + hw) : right;
	const sint32 rt = within ? within->y : 0, rb = within ? within->y + within->h : 0;

	// Walks the tiles of screen row r that reach into [from, to), left to
	// right: fn(x, pos, plan, surface), plan and surface null off the map.
	auto each_tile_in = [&](sint32 r, sint32 from, sint32 to, auto &&fn) {
		each_tile_of_row(r, from, to, w, dpy_width, xo, o, [&](sint32 x, koord pos) {
			const planquadrat_t *plan = world->access(pos);
			fn(x, pos, plan, plan ? plan->get_kartenboden() : nullptr);
		});
	};
	auto ground_y = [&](sint32 r, const grund_t *gr) {
		return yo + r * qw - ((w * s * std::min<sint32>(gr->get_hoehe(), top_limit)) >> 6);
	};

	// The earth's border below the squares at the map's south and east
	// edges reaches down to the sea level.
	const sint32 border_reach = within && env_t::draw_earth_border
		? ((w * s * std::max<sint32>(0, std::min<sint32>(world->get_max_height(), top_limit) - world->get_groundwater())) >> 6) + w
		: 0;
	sint32 ground_rows_from = y_min, ground_rows_to = y_max;
	if(within) {
		// The rows a whole redraw of the region would walk: it passes over
		// the leading rows that draw no ground, and goes on past y_max while
		// the last row draws one.
		auto row_draws = [&](sint32 r) {
			bool drew = false;
			each_tile_in(r, left, right, [&](sint32, koord, const planquadrat_t *, grund_t *gr) {
				if(gr) {
					const sint32 y = ground_y(r, gr);
					drew = drew || (y - w < bottom && y + w > top);
				}
			});
			return drew;
		};
		while(y_min < y_max && !row_draws(y_min)) {
			y_min++;
		}
		for(sint32 r = y_max_in - 1; y_max < y_max_in + 64 && r >= y_min && row_draws(r); r++) {
			y_max = r + 2;
		}
		ground_rows_to = y_max;
		// Only the rows whose tiles can reach the rectangle at some height of
		// the map.
		const sint32 low = std::min<sint32>(world->get_min_height(), top_limit);
		const sint32 high = std::min<sint32>(world->get_max_height(), top_limit);
		const sint32 r_lo = floor_div(rt - w - hw - yo + ((w * s * low) >> 6), qw) - 1;
		const sint32 r_hi = floor_div(rb + 4 * w - yo + ((w * s * high) >> 6), qw) + 2;
		ground_rows_from = std::max<sint32>(ground_rows_from, r_lo - border_reach / qw - 1);
		ground_rows_to = std::min<sint32>(ground_rows_to, r_hi);
		y_min = std::max<sint32>(y_min, r_lo);
		y_max = std::min<sint32>(y_max, r_hi);
	}

	// Grounds.
	for(sint32 r = ground_rows_from; r < ground_rows_to; r++) {
		bool drew = false;
		each_tile_in(r, walk_left, walk_right, [&](sint32 x, koord pos, const planquadrat_t *, grund_t *gr) {
			if(gr) {
				const sint32 y = ground_y(r, gr);
				if(y - w < bottom && y + w > top) {
					if(within && !(y - 2 * w < rb && y + w + hw > rt)) {
						const bool border = border_reach > 0 && (pos.x == size.x - 1 || pos.y == size.y - 1);
						if(!(border && y - 2 * w < rb && y + w + hw + border_reach > rt)) {
							return;
						}
					}
					bool hidden = false;
					if(hide) {
						const sint32 d = cursor_distance(pos, cursor_pos);
						if(!within && d <= env_t::cursor_hide_range + 2) {
							mark_rect_dirty_clip((sint16)x, (sint16)(y - w), (sint16)(x + w - 1), (sint16)(y + w - 1), clip_num);
						}
						hidden = d <= env_t::cursor_hide_range;
					}
					gr->display_if_visible((sint16)x, (sint16)y, (sint16)w, clip_num, hidden);
					drew = true;
				}
				else if(env_t::draw_earth_border && (pos.x == size.x - 1 || pos.y == size.y - 1)) {
					gr->display_border((sint16)x, (sint16)y, (sint16)w, clip_num);
				}
			}
			else {
				outside_visible.store(true, std::memory_order_relaxed);
				if(env_t::draw_outside_tile && ground_desc_t::outside) {
					const sint32 y = yo + r * qw - ((w * s * world->get_min_height()) >> 6);
					display_normal(ground_desc_t::outside->get_image_id(0, 0), (sint16)x, (sint16)y, 0, true, 0, clip_num);
				}
			}
		});
		if(within) {
			continue;
		}
		if(drew && r == y_max - 1 && y_max < y_max_in + 64) {
			y_max++;
			ground_rows_to = y_max;
		}
		else if(!drew && r == y_min) {
			y_min++;
		}
	}

	// Objects, back to front.
	for(sint32 r = y_min; r < y_max; r++) {
		each_tile_in(r, walk_left, walk_right, [&](sint32 x, koord pos, const planquadrat_t *plan, const grund_t *gr) {
			if(!gr) {
				return;
			}
			const sint32 h = gr->get_hoehe();
			sint32 hmin = std::min<sint32>(h, grund_t::underground_level);
			sint32 hmax = grund_t::underground_level;
			if(grund_t::underground_mode == grund_t::ugm_all) {
				hmax = gr->ist_tunnel() ? h : h - 1;
			}
			const sint32 y = yo + r * qw - ((w * s * std::min<sint32>(h, top_limit)) >> 6);
			if(!(y - 3 * w < bottom && y + w > top)) {
				return;
			}
			if(within && !(y - 4 * w < rb && y + w + hw > rt)) {
				return;
			}
			if(hide && !already_hidden
			   && cursor_distance(pos, cursor_pos) <= env_t::cursor_hide_range) {
				if(threaded) {
					pthread_mutex_lock(&hide_mutex);
					wait_while_another_hides();
					threads_req_pause = true;
					while(num_threads_paused < threads_this_frame - 1) {
						pthread_cond_wait(&waiting_cond, &hide_mutex);
					}
				}
				const bool saved_trees = env_t::hide_trees;
				const uint8 saved_buildings = env_t::hide_buildings;
				env_t::hide_trees = true;
				env_t::hide_buildings = 2;
				plan->display_obj((sint16)x, (sint16)y, (sint16)w, true, (sint8)hmin, (sint8)hmax, clip_num);
				env_t::hide_trees = saved_trees;
				env_t::hide_buildings = saved_buildings;
				if(threaded) {
					threads_req_pause = false;
					pthread_cond_broadcast(&hiding_cond);
					pthread_mutex_unlock(&hide_mutex);
				}
			}
			else {
				if(threaded && hide) {
					pause_while_hiding();
				}
				plan->display_obj((sint16)x, (sint16)y, (sint16)w, true, (sint8)hmin, (sint8)hmax, clip_num);
			}
		});
	}
}

#ifndef DISPLAY_MAIN_VIEW_H
#define DISPLAY_MAIN_VIEW_H

// The drawing of the world view each frame. Its drawing threads meet at
// barriers and must not change the world they draw.

#include <atomic>
#include <vector>

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "scr_coord.h"

class karte_t;
class viewport_t;

// Draws the world view every frame: the part of the isometric map that the
// viewport shows, between the menu bar and the ticker and status bar. Grounds
// first, then the objects of every visible tile back to front, in vertical
// stripes on env_t::num_threads drawing threads (each with its own clip
// number) that meet at two barriers; then, on the main thread, the squares'
// overlays, the map cursor and the companies' money messages. The tiles draw
// into a picture the view keeps, copied to the screen every frame before the
// overlays where it changed or was drawn over since; a frame redraws in it
// only the rectangles whose pixels may have changed since the last one,
// unless the whole view must be drawn anew.
class main_view_t
{
public:
	explicit main_view_t(karte_t *world);

	// One frame of the world view; force_dirty draws all of it.
	void display(bool force_dirty);

	// The grounds and objects of rows y_min .. y_max - 1 whose tiles overlap
	// the pixel region lt, size wh.
	void display_region(koord lt, koord wh, sint16 y_min, sint16 y_max, bool force_dirty, bool threaded, sint8 clip_num);

	// The same region redrawn within each of the rectangles (cut to the
	// columns stripe_x .. stripe_x + stripe_w - 1), as a whole redraw of the
	// region would draw it there, whatever the rectangles drawn before
	// left there.
	// threaded: drawn beside other drawing threads, which may hide under
	// the cursor at the same time.
	void display_rects(const std::vector<scr_rect> &rects, sint16 stripe_x, sint16 stripe_w, koord lt, koord wh,
	                   sint16 y_min, sint16 y_max, sint8 clip_num, bool threaded);

	// Fills a rectangle with the background colour unless the earth border
	// and the outside tiles cover it.
	void display_background(sint16 x, sint16 y, sint16 w, sint16 h, bool dirty);

	// The next frame prepares every visible tile again.
	void clear_prepared();

	bool is_outside_visible() const { return outside_visible.load(std::memory_order_relaxed); }

	// The tiles' picture of the last frame, frame-buffer sized (the view's
	// area of the screen before the overlays, the cursor and the windows),
	// its area, whether that frame drew the whole view, and whether the
	// main thread drew its part alone, without the drawing threads.
	const std::vector<system_color_t> &get_picture() const { return view_pixels; }
	scr_rect get_picture_area() const { return picture_area; }
	bool drew_whole_view() const { return drew_whole; }
	bool drew_part_alone() const { return drew_alone; }
	// Whether parts of the view small enough may be drawn by the main thread
	// alone (the default); off, every frame is drawn by the drawing threads,
	// as a larger part is.
	void set_parts_alone(bool on) { parts_alone = on; }

	// The night level of a frame (0 day .. 4 darkest, plus the daynight
	// level) for the world's current time.
	static int get_night_level(const karte_t *world);

	// Stops the drawing threads (at exit, or before their number changes).
	static void stop_threads();

private:
	// What the whole picture of the view depends on besides the tiles: a
	// frame that finds any of it changed draws the whole view.
	struct view_key_t
	{
		const karte_t *world = nullptr;
		koord position, size;
		sint16 x_off = 0, y_off = 0, tile_size = 0, raster = 0;
		sint16 view_top = 0, view_height = 0, disp_width = 0, disp_height = 0;
		sint8 min_height = 0, max_height = 0, underground_level = 0;
		uint8 rotation = 0, underground_mode = 0, height_step = 0, hide_buildings = 0, coverage = 0;
		bool hide_trees = false, transparent = false, simple = false, border = false, outside = false,
			grid = false, owner = false, hide_under_cursor = false;
		uint16 hide_range = 0;
		uint32 background = 0;
		int night = 0;
		// Trees show their age from the month, with no mark.
		uint32 month = 0;
		uint8 season = 0;

		static view_key_t of(const karte_t *world, const viewport_t *viewport, sint16 view_top, sint16 view_height);
		bool operator==(const view_key_t &) const = default;
	};

	// One pass of the drawing threads over the view, or over the
	// rectangles; `alone`: the main thread draws the rectangles by itself.
	// False when the threads could not be started (nothing drawn).
	bool draw_pass(const std::vector<scr_rect> *rects, sint16 y_min, sint16 y_max, sint16 view_top, sint16 view_height,
	               bool force_dirty, bool alone = false);
	// Before the tiles are drawn: marks what the squares whose grounds or
	// objects changed can cover, and where the moving objects were drawn
	// last frame and are drawn now (unless the whole view is drawn anyway),
	// and, when water_changed, where the water and its beaches are drawn.
	// False when the view reaches past the map's edge.
	bool look_at_changes(bool whole, bool water_changed, sint16 y_min, sint16 y_max, sint16 view_top, sint16 view_height);
	// Marks what the squares hidden under the cursor around hidden_around
	// or around hide_centre, but not both, cover.
	void mark_hiding_changes(koord hide_centre, sint16 view_top, sint16 view_height);
	// Whether the rectangle may show the background beside the map's edge
	// (the positions off the map that the last look at the squares found).
	bool reaches_outside(const scr_rect &r) const;
	// Copies the view's picture to the screen: all of it when whole, else
	// where the frame redrew it (redraw_rects) and where something was drawn
	// over it on the screen since the last copy.
	void copy_to_screen(system_color_t *screen, bool whole, const scr_rect &view_rect);
	// The tiles of the region, all of them or (within non-null) those that
	// can reach into that rectangle, which is the clip rectangle already.
	void draw_tiles(koord lt, koord wh, sint16 y_min, sint16 y_max, bool threaded, sint8 clip_num, const scr_rect *within);

	karte_t *world;
	viewport_t *viewport;
	// Set by every drawing thread that saw a position off the map.
	std::atomic<bool> outside_visible;
	view_key_t last_key;
	// The water's animation stage in the view's picture.
	sint16 drawn_water_stage = -1;
	// The square around which the view's picture hides under the cursor.
	koord hidden_around = koord(-1000, -1000);
	// The tiles' picture of the view, frame-buffer sized.
	std::vector<system_color_t> view_pixels;
	// The boxes the moving objects were drawn in this frame.
	std::vector<scr_rect> moving_boxes;
	// The tiles of the water drawn this frame, when its stage changed.
	std::vector<scr_rect> water_boxes;
	// Around the positions off the map in the view, merged along the rows.
	std::vector<scr_rect> outside_boxes;
	// The view reaches past the map's edge this frame.
	bool edge_in_sight = false;
	std::vector<scr_rect> redraw_rects;
	// The runs of tiles the last partial copy to the screen copied.
	std::vector<scr_rect> copy_runs;
	// The frame buffer the picture was last copied into.
	const system_color_t *copied_to = nullptr;
	scr_rect picture_area;
	bool drew_whole = true;
	bool drew_alone = false;
	bool parts_alone = true;
};

#endif

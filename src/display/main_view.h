#ifndef DISPLAY_MAIN_VIEW_H
#define DISPLAY_MAIN_VIEW_H

// The drawing of the world view each frame. Its drawing threads meet at
// barriers and must not change the world they draw.

#include <atomic>

#include "../keltypes.h"
#include "../dataobj/koord.h"

class karte_t;
class viewport_t;

// Draws the world view every frame: the part of the isometric map that the
// viewport shows, between the menu bar and the ticker and status bar. Grounds
// first, then the objects of every visible tile back to front, in vertical
// stripes on env_t::num_threads drawing threads (each with its own clip
// number) that meet at two barriers; then, on the main thread, the squares'
// overlays, the map cursor and the companies' money messages.
class main_view_t
{
public:
	explicit main_view_t(karte_t *world);

	// One frame of the world view.
	void display(bool force_dirty);

	// The grounds and objects of rows y_min .. y_max - 1 whose tiles overlap
	// the pixel region lt, size wh.
	void display_region(koord lt, koord wh, sint16 y_min, sint16 y_max, bool force_dirty, bool threaded, sint8 clip_num);

	// Fills a rectangle with the background colour unless the earth border
	// and the outside tiles cover it.
	void display_background(sint16 x, sint16 y, sint16 w, sint16 h, bool dirty);

	// The next frame prepares every visible tile again.
	void clear_prepared();

	bool is_outside_visible() const { return outside_visible.load(std::memory_order_relaxed); }

	// The night level of a frame (0 day .. 4 darkest, plus the daynight
	// level) for the world's current time.
	static int get_night_level(const karte_t *world);

	// Stops the drawing threads (at exit, or before their number changes).
	static void stop_threads();

private:
	karte_t *world;
	viewport_t *viewport;
	// Set by every drawing thread that saw a position off the map.
	std::atomic<bool> outside_visible;
};

#endif

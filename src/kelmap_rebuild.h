#ifndef KELMAP_REBUILD_H
#define KELMAP_REBUILD_H

// What a load that replaces the whole map lets its grounds and objects skip.
// Only karte_t::load sets these, on the main thread, while nothing else
// makes or destroys grounds or objects; each holds for its span alone.
struct map_rebuild_t
{
	// The old map is torn down after every window was closed: no ground or
	// object has a window to close.
	static inline bool tearing_down = false;
	// From before the teardown until the squares are read the season
	// pass's table knows no square, so a ground or object made or destroyed
	// meanwhile has nothing there to make it forget.
	static inline bool season_table_empty = false;
};

#endif

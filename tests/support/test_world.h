#ifndef TESTS_SUPPORT_TEST_WORLD_H
#define TESTS_SUPPORT_TEST_WORLD_H

#include <memory>

#include "kelworld.h"
#include "boden/boden.h"
#include "boden/wasser.h"
#include "support/tempdir.h"

// A small headless world for tests of everything that stands on the map.
//
// Every square gets a flat land surface at the given height and temperate
// climate; the height grid and the water heights follow (the water stands at
// the groundwater level everywhere). The world is karte_t::world while the
// fixture lives. With textures (the default) the required grounds are read
// from in-memory pak nodes and the world's ground textures are generated,
// so grounds choose real images. The program's default settings are used
// for the world's sea level and snowline and put back afterwards.
//
//   test_world_t w(8, 8);                   // 8 x 8 tiles at height 0
//   w.set_land(koord(2, 2), 1, slope_t::north);
//   w.set_water(koord(5, 5), 0, -2);         // water at 0 over a bed at -2
class test_world_t
{
public:
	struct options_t
	{
		sint8 height = 0;       // the height of every land tile
		sint8 groundwater = -2; // the sea level, below the land
		sint16 snowline = 20;   // the winter snowline
		bool textures = true;
		// Without grounds every square stays empty (for loading a map).
		bool grounds = true;
	};

	test_world_t(sint16 size_x, sint16 size_y) : test_world_t(size_x, size_y, options_t()) {}
	test_world_t(sint16 size_x, sint16 size_y, const options_t &options);
	~test_world_t();

	test_world_t(const test_world_t &) = delete;
	test_world_t &operator=(const test_world_t &) = delete;

	karte_t &world() { return *welt; }
	planquadrat_t *square(koord k) const { return welt->access(k); }
	grund_t *surface(koord k) const { return welt->access(k)->get_kartenboden(); }

	// Sets the four corners of a tile: the north-west one to z and the
	// others by the slope (the grid is shared with the neighbours).
	void set_corners(koord k, sint8 z, slope_t::type slope);
	// A new land surface at height z with a slope; the tile's corners follow,
	// the climate stays.
	boden_t *set_land(koord k, sint8 z, slope_t::type slope = slope_t::flat);
	// A new water surface: the tile's water stands at water_height over a
	// bed whose corners lie at bed (bed <= water_height).
	wasser_t *set_water(koord k, sint8 water_height, sint8 bed);
	// Adds a further ground (tunnel floor, bridge deck, ...) to a square.
	template<class T> T *add_ground(T *gr)
	{
		square(gr->get_pos().get_2d())->boden_hinzufuegen(gr);
		return gr;
	}

	// Reads settings from configuration-file text (e.g. "max_hops = 60\n")
	// into the world's settings, through a file in dir.
	void configure(const temp_dir_t &dir, const char *text);

private:
	// The defaults in force before, put back afterwards.
	settings_t saved_defaults;
	// what the program found of the grounds before this world generated
	// its textures, which find it out anew and never set it back
	bool saved_double_grounds;
	std::unique_ptr<karte_t> welt;
};

// Readies a world for comparing season passes month by month: the arctic
// climate from height 9, the winter snowline at 1, months of 2^16 ticks
// from a clock set back, the season table on or off, no interrupt checks.
void start_season_clock(karte_t &welt, bool table_on);

#endif

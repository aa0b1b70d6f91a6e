// The headless test world: a small map of land at one height, with helpers
// that place land, slopes and water.

#include "support/test_world.h"

#include <fstream>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/tabfile.h"
#include "kelintr.h"
#include "kelseason.h"
#include "descriptor/ground_desc.h"
#include "support/grounds_fixture.h"
#include "utils/plainstring.h"


test_world_t::test_world_t(sint16 size_x, sint16 size_y, const options_t &options) :
	saved_defaults(env_t::default_settings),
	saved_double_grounds(ground_desc_t::double_grounds)
{
	// The defaults are changed before the world is created, because it takes its sea level and
	// snowline from them.
	env_t::default_settings.set_groundwater(options.groundwater);
	env_t::default_settings.set_winter_snowline(options.snowline);
	env_t::default_settings.set_size(size_x, size_y);
	if(options.textures) {
		load_required_grounds();
	}
	welt.reset(new karte_t());
	welt->get_settings().set_size(size_x, size_y);
	welt->init_tiles();
	// Heights belong to tile corners, so the grid has one more column and row than the map: 8 x 8
	// tiles have 9 x 9 corners.
	for(sint16 y = 0; y <= size_y; y++) {
		for(sint16 x = 0; x <= size_x; x++) {
			welt->set_grid_hgt(koord(x, y), options.height);
		}
	}
	for(sint16 y = 0; y < size_y; y++) {
		for(sint16 x = 0; x < size_x; x++) {
			const koord k(x, y);
			welt->set_water_hgt(k, options.groundwater);
			welt->set_climate(k, temperate_climate);
			if(options.grounds) {
				welt->access(k)->kartenboden_setzen(new boden_t(koord3d(k, options.height)));
			}
		}
	}
}


test_world_t::~test_world_t()
{
	// The world is destroyed before the settings it was made under are put back. Clearing the two
	// pointers afterwards keeps later code from reaching the freed world.
	welt.reset();
	env_t::default_settings = saved_defaults;
	karte_t::world = nullptr;
	ground_desc_t::world = nullptr;
	ground_desc_t::double_grounds = saved_double_grounds;
}


void test_world_t::set_corners(koord k, sint8 z, slope_t::type s)
{
	// The slope is a number in base 3 with one digit per corner: south-west, south-east,
	// north-east, north-west from the lowest up. With z = 2 and s = 31 the digits are 1, 1, 0, 1,
	// so the corners lie at 3, 3, 2 and 3.
	welt->set_grid_hgt(k + koord(0, 1), (sint8)(z + s % 3));
	welt->set_grid_hgt(k + koord(1, 1), (sint8)(z + (s / 3) % 3));
	welt->set_grid_hgt(k + koord(1, 0), (sint8)(z + (s / 9) % 3));
	welt->set_grid_hgt(k, (sint8)(z + s / 27));
}


boden_t *test_world_t::set_land(koord k, sint8 z, slope_t::type s)
{
	set_corners(k, z, s);
	boden_t *gr = new boden_t(koord3d(k, z), s);
	square(k)->kartenboden_setzen(gr);
	return gr;
}


wasser_t *test_world_t::set_water(koord k, sint8 water_height, sint8 bed)
{
	// The grid describes the bed, while the surface object stands at the water level: water 0 over
	// bed -2 gives corners at -2 and a ground at 0.
	set_corners(k, bed, slope_t::flat);
	welt->set_water_hgt(k, water_height);
	welt->set_climate(k, water_climate);
	wasser_t *gr = new wasser_t(koord3d(k, water_height));
	square(k)->kartenboden_setzen(gr);
	return gr;
}


void test_world_t::configure(const temp_dir_t &dir, const char *text)
{
	const std::string path = dir.file("config.tab");
	// The unnamed stream closes at the end of this statement, so the text is on disk before it is
	// opened for reading.
	std::ofstream(path) << text;
	tabfile_t file;
	// A failed assertion leaves only this function; the calling test runs on with the settings
	// unchanged.
	ASSERT_TRUE(file.open(path.c_str()));
	// The parser needs places for these values, but they are dropped; only the world's settings
	// keep what was read.
	sint16 width = 0, height = 0, full = 0;
	plainstring objects;
	welt->get_settings().parse_kelvconf(file, width, height, full, objects);
}


void start_season_clock(karte_t &welt, bool table_on)
{
	welt.get_settings().set_climate_border(arctic_climate, 9);
	welt.get_settings().set_winter_snowline(1);
	welt.get_settings().set_bits_per_month(16);
	welt.reset_clock();
	// The table is reached without the world, so this switch is not tied to the lifetime of welt.
	season_squares_t::the_table().set_enabled(table_on);
	intr_disable();
}

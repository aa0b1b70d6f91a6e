/*
 * Builds small tree paksets in memory and generated worlds that use them. Images are single pixels
 * with distinct colours, so a test can tell from pixel_of() which season and age was chosen. The
 * fixture's SetUp() empties the registries, writes and reads the tree nodes, then loads the
 * grounds; make_wooded_world() can generate a world after that.
 */
#include "support/nature_fixture.h"

#include <string>

#include "kelintr.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "descriptor/image.h"
#include "descriptor/reader/obj_reader.h"
#include "network/pakset_info.h"
#include "obj/baum.h"
#include "obj/groundobj.h"
#include "pakwriter/rle_image.h"
#include "support/grounds_fixture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"
#include "vehicle/movingobj.h"
#include "vehicle/pedestrian.h"
#include "vehicle/private_car.h"


pak_node_t pixel_image(uint16 colour)
{
	return pak_image_node(rle_encode({ colour }, 1, 1, false), false);
}


uint16 pixel_of(const image_t *image)
{
	// One row: clear count 0, run of 1, the pixel, end of row.
	return image && image->len >= 3 ? image->get_data()[2] : 0;
}


void clear_nature_registries()
{
	private_car_t::reset();
	pedestrian_t::reset();
	baum_t::reset();
	groundobj_t::reset();
	movingobj_t::reset();
}


void read_nodes(std::vector<pak_node_t> nodes)
{
	temp_dir_t dir;
	pak_node_t root = pak_root_node();
	for(pak_node_t &node : nodes) {
		// The nodes are moved into the root, which is why the list is taken by value.
		root.add_child(std::move(node));
	}
	// Write and read both happen while dir exists, as the file lives in it.
	obj_reader_t::read_file(write_pak(dir, "nature.pak", root).c_str());
}


pak_node_t five_season_tree_kind(const char *name, uint16 climates, int k, uint16 base)
{
	pak_tree_t spec;
	spec.name = name;
	spec.climates = climates;
	spec.chance = 5;
	spec.seasons = 5;
	spec.images.resize(5);
	for(int a = 0; a < 5; a++) {
		for(int col = 0; col < 5; col++) {
			// Rows are ages and columns seasons. With base 3000 and k 1, age 3 in column 2 gets
			// 3000 + 100 + 20 + 3 = 3123. The offsets within a kind end at 44, so kinds with
			// different k do not overlap.
			spec.images[a].push_back(pixel_image((uint16)(base + k * 100 + 10 * col + a)));
		}
	}
	return pak_tree_node(spec);
}


settings_t wooded_world_settings(sint32 w, sint32 h)
{
	settings_t s;
	s.set_size(w, h);
	s.set_map_number(7);
	s.set_groundwater(-2);
	s.set_max_mountain_height(160.0);
	s.set_map_roughness(0.6);
	s.set_city_count(0);
	s.set_factory_count(0);
	s.set_no_trees(false);
	s.set_climate_border(arctic_climate, 6);
	s.set_winter_snowline(1);
	return s;
}


std::unique_ptr<karte_t> make_wooded_world(sint32 w, sint32 h)
{
	// Seeding comes before the world is generated, so the same size gives the same map.
	setkelrand(99, 0);
	settings_t s = wooded_world_settings(w, h);
	env_t::num_threads = 1;
	std::unique_ptr<karte_t> welt(new karte_t());
	welt->init(&s, nullptr);
	intr_disable();
	return welt;
}


void wooded_world_test_t::SetUp()
{
	clear_nature_registries();
	// The globals are saved before they are changed, for TearDown() to restore; the thread count
	// is changed later, by make_wooded_world().
	saved_step = env_t::pak_tile_height_step;
	env_t::pak_tile_height_step = 16;
	saved_threads = env_t::num_threads;
	saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.test/";
	read_nodes({ five_season_tree_kind("Oak", temperate_climate_bit, 1, 3000),
		five_season_tree_kind("Pine", arctic_climate_bit, 2, 3000) });
	// Called after the tree kinds are read, as it completes the registry from them.
	baum_t::successfully_loaded();
	load_required_grounds();
}


void wooded_world_test_t::TearDown()
{
	env_t::pak_tile_height_step = saved_step;
	env_t::num_threads = saved_threads;
	env_t::objfilename = saved_pak;
	clear_nature_registries();
}

/*
 * Describes small paks in memory, writes them to a file and loads them through the game's own
 * reader into the global registries. Those registries outlast a test, so a fixture resets them
 * before loading its nodes and again when it ends. Beside this, a scope object switches the
 * working folder and pakset label, and a comparison checks the traces and saves of two runs.
 */
#include "support/factory_paks.h"

#include <unistd.h>

#include <climits>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "descriptor/reader/obj_reader.h"
#include "network/pakset_info.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/required_objects.h"
#include "support/pak_files.h"
#include "support/skins_fixture.h"


rle_image_t one_pixel_image()
{
	return rle_encode({ 0x1234 }, 1, 1);
}


pak_node_t uniform_building_node(const char *name, uint8 type, sint16 size_x, sint16 size_y, uint8 layouts, uint32 extra,
	uint16 level)
{
	pak_building_t b;
	b.level = level;
	b.name = name;
	b.type = type;
	b.size_x = size_x;
	b.size_y = size_y;
	b.layouts = layouts;
	b.extra_data = extra;
	return pak_uniform_building_node(b, one_pixel_image());
}


pak_node_t factory_pak_node(const char *name, const pak_factory_t &f, std::vector<pak_node_t> suppliers,
	std::vector<pak_node_t> products, std::optional<pak_node_t> field_group, sint16 size_x, sint16 size_y, uint8 layouts)
{
	pak_building_t b;
	b.name = name;
	b.type = 4;
	b.size_x = size_x;
	b.size_y = size_y;
	b.layouts = layouts;
	return pak_factory_node(f, pak_uniform_building_node(b, one_pixel_image()), pak_factory_smoke_node(0, 0, 0, 0, ""),
		std::move(suppliers), std::move(products), std::move(field_group));
}


void reset_factory_registries()
{
	hausbauer_t::reset();
	factory_builder_t::reset();
	pakset_info_t::info.clear();
	// This comes after the emptying, so that the required objects stay registered for the pak
	// loaded next.
	load_required_objects();
}


void load_factory_pak(const temp_dir_t &dir, std::vector<pak_node_t> nodes)
{
	pak_node_t root = pak_root_node();
	// The goods come first in the same file, so that factory nodes can name them without the test
	// adding them.
	for(const char *goods : { "Coal", "Ore", "Steel" }) {
		pak_goods_t g;
		g.name = goods;
		g.catg = 1;
		root.add_child(pak_goods_node(g));
	}
	for(pak_node_t &n : nodes) {
		root.add_child(std::move(n));
	}
	obj_reader_t::read_file(write_pak(dir, "factories.pak", root).c_str());
	EXPECT_TRUE(obj_reader_t::finish_loading());
}


pak_node_t station_building_node(const char *name, uint32 waytype, uint8 enables, uint16 capacity, uint16 level, uint8 type)
{
	pak_building_t b;
	b.name = name;
	b.type = type;
	// For a station building the extra data holds the waytype it serves.
	b.extra_data = waytype;
	b.enables = enables;
	b.capacity = capacity;
	b.level = level;
	b.layouts = 4;
	return pak_uniform_building_node(b, one_pixel_image());
}


pak_test_folder_t::pak_test_folder_t(const temp_dir_t &dir)
{
	char cwd[PATH_MAX];
	// Checks in this constructor and in the destructor must be EXPECT, since ASSERT returns from
	// the function and does not compile there. The working folder belongs to the whole process, so
	// relative paths everywhere follow the change until the destructor runs.
	EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	old_cwd = cwd;
	EXPECT_EQ(chdir(dir.file("").c_str()), 0);
	saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.test/";
}


pak_test_folder_t::~pak_test_folder_t()
{
	env_t::objfilename = saved_pak;
	EXPECT_EQ(chdir(old_cwd.c_str()), 0);
}


pak_factory_t producing_factory(uint16 placement, uint16 chance)
{
	pak_factory_t f;
	f.productivity = 100;
	f.placement = placement;
	f.chance = chance;
	return f;
}


void expect_put_off_run_alike(const std::vector<sint64> &every, const std::vector<sint64> &put_off,
	const std::vector<std::string> &every_saved, const std::vector<std::string> &put_off_saved)
{
	// Equal sizes are required first, because the loop indexes both vectors. The first differing
	// figure ends the check, so saves are compared only after the traces agree, and then every
	// differing save is reported.
	ASSERT_EQ(every.size(), put_off.size());
	for(size_t k = 0; k < every.size(); k++) {
		ASSERT_EQ(every[k], put_off[k]) << "at " << k;
	}
	ASSERT_EQ(every_saved.size(), put_off_saved.size());
	for(size_t k = 0; k < every_saved.size(); k++) {
		// Comparing inside EXPECT_TRUE keeps the contents of whole save files out of the failure
		// message, which EXPECT_EQ would print.
		EXPECT_TRUE(every_saved[k] == put_off_saved[k]) << "save " << k;
	}
}

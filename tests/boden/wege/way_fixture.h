#ifndef TESTS_BODEN_WEGE_WAY_FIXTURE_H
#define TESTS_BODEN_WEGE_WAY_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "bauer/wegbauer.h"
#include "dataobj/crossing_logic.h"
#include "descriptor/way_desc.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/way_nodes.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"

// A small flat world without ground images and way types read from
// generated paks. Image i of the list written as child c of a way type
// carries the mark 100 * c + i, so an image names the list it came from.
class way_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	int files = 0;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		way_builder_t::reset();
		crossing_logic_t::reset();
		clear_pakset_info();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		w.reset();
		way_builder_t::reset();
		crossing_logic_t::reset();
		clear_pakset_info();
	}

	karte_t &world() { return w->world(); }
	grund_t *ground(koord k) { return w->surface(k); }

	// Lists of one side and season written as child `flat_child` and the two
	// after it.
	static pak_way_images_t lists_of_child(uint32 flat_child, int flat_count = 16, int slope_count = 8)
	{
		pak_way_images_t lists;
		lists.flat = marked_images((int)flat_child * 100, flat_count);
		lists.slopes = marked_images((int)(flat_child + 1) * 100, slope_count);
		lists.diagonals = marked_images((int)(flat_child + 2) * 100, 4);
		return lists;
	}

	// A way type with marked images in every list it has.
	static pak_way_t marked_way(const char *name, waytype_t wt, uint32 speed, bool seasons = false, int flat_count = 16,
		int slope_count = 8)
	{
		pak_way_t way;
		way.name = name;
		way.fields.waytype = (uint8)wt;
		way.fields.topspeed = speed;
		way.fields.number_of_seasons = seasons ? 1 : 0;
		way.back = lists_of_child(2, flat_count, slope_count);
		if(seasons) {
			way.snow_back = lists_of_child(6, flat_count, slope_count);
			way.front = lists_of_child(9, flat_count, slope_count);
			way.snow_front = lists_of_child(12, flat_count, slope_count);
		}
		else {
			way.front = lists_of_child(6, flat_count, slope_count);
		}
		way.cursor_images = cursor_images();
		return way;
	}

	const way_desc_t *add_type(const pak_way_t &way)
	{
		read_pak_nodes(dir, { pak_way_node(way) }, "way" + std::to_string(files++) + ".pak");
		const way_desc_t *d = way_builder_t::get_desc(way.name.c_str());
		EXPECT_NE(d, nullptr) << way.name;
		return d;
	}

	const way_desc_t *add_type(const char *name, waytype_t wt, uint32 speed, uint8 styp = type_flat)
	{
		pak_way_t way = marked_way(name, wt, speed);
		way.fields.styp = styp;
		return add_type(way);
	}

	void add_crossing(const char *name, waytype_t wt1, waytype_t wt2, uint16 speed1, uint16 speed2)
	{
		pak_crossing_t c;
		c.name = name;
		c.waytype1 = (uint8)wt1;
		c.waytype2 = (uint8)wt2;
		c.maxspeed1 = speed1;
		c.maxspeed2 = speed2;
		read_pak_nodes(dir, { pak_crossing_node(c) }, "crossing" + std::to_string(files++) + ".pak");
	}

	// A new way of the type on a ground in the directions.
	template<class W = weg_t> W *build(grund_t *gr, const way_desc_t *desc, ribi_t::ribi dirs, player_t *owner = nullptr)
	{
		weg_t *way = weg_t::alloc(desc->get_styp() == type_tram ? tram_wt : desc->get_waytype());
		way->set_desc(desc);
		gr->neuen_weg_bauen(way, dirs, owner);
		return dynamic_cast<W *>(way);
	}
	template<class W = weg_t> W *build(koord k, const way_desc_t *desc, ribi_t::ribi dirs, player_t *owner = nullptr)
	{
		return build<W>(ground(k), desc, dirs, owner);
	}
};

#endif

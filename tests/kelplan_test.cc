#include "kelplan.h"

#include <gtest/gtest.h>

#include <memory>

#include "boden/grund.h"
#include "support/log_capture.h"
#include "support/map_objects.h"

// Grounds of a square stand surface first, then by rising height; a ground
// at a height already taken is not added and stays its caller's.
TEST(SquareTest, GroundsByHeight)
{
	log_capture_t log;
	planquadrat_t square;
	EXPECT_EQ(square.get_boden_in_hoehe(0), nullptr);
	grund_t *surface = new grund_t(koord3d(1, 1, 2));
	square.kartenboden_setzen(surface);
	EXPECT_TRUE(surface->ist_karten_boden());

	grund_t *high = new grund_t(koord3d(1, 1, 6));
	grund_t *low = new grund_t(koord3d(1, 1, -1));
	grund_t *middle = new grund_t(koord3d(1, 1, 4));
	square.boden_hinzufuegen(high);
	square.boden_hinzufuegen(low);
	square.boden_hinzufuegen(middle);
	ASSERT_EQ(square.get_boden_count(), 4);
	const sint8 heights[] = { 2, -1, 4, 6 };
	for(uint8 i = 0; i < 4; i++) {
		EXPECT_EQ(square.get_boden_bei(i)->get_hoehe(), heights[i]) << (int)i;
	}
	EXPECT_EQ(square.get_boden_bei(4), nullptr);
	EXPECT_EQ(square.get_boden_in_hoehe(4), middle);
	EXPECT_EQ(square.get_boden_in_hoehe(3), nullptr);

	std::unique_ptr<grund_t> twice(new grund_t(koord3d(1, 1, 4)));
	square.boden_hinzufuegen(twice.get());
	EXPECT_EQ(square.get_boden_count(), 4);
	EXPECT_TRUE(log.contains("addition ground at (1,1,4) will be ignored!"));
}


TEST(SquareTest, GroundOfAnObjectAndSurfaceReplacement)
{
	planquadrat_t square;
	grund_t *old_surface = new grund_t(koord3d(0, 0, 0));
	square.kartenboden_setzen(old_surface);
	grund_t *deck = new grund_t(koord3d(0, 0, 3));
	square.boden_hinzufuegen(deck);

	auto *tree = new test_obj_t(obj_t::baum, "tree");
	auto *road = new test_obj_t(obj_t::way, "road", road_wt);
	auto *sign = new test_obj_t(obj_t::roadsign, "sign");
	old_surface->obj_add(tree);
	old_surface->obj_add(road);
	deck->obj_add(sign);
	EXPECT_EQ(square.get_boden_von_obj(tree), old_surface);
	EXPECT_EQ(square.get_boden_von_obj(sign), deck);
	test_obj_t stray(obj_t::baum, "stray");
	stray.set_flag(obj_t::not_on_map);
	EXPECT_EQ(square.get_boden_von_obj(&stray), nullptr);

	// A new surface takes over the objects in drawing order; the old one
	// goes.
	deletion_log_t deletions;
	grund_t *new_surface = new grund_t(koord3d(0, 0, 1));
	square.kartenboden_setzen(new_surface);
	EXPECT_EQ(square.get_kartenboden(), new_surface);
	EXPECT_EQ(square.get_boden_bei(1), deck);
	EXPECT_EQ(new_surface->obj_bei(0), road);
	EXPECT_EQ(new_surface->obj_bei(1), tree);
	EXPECT_EQ(deletions.count(), 0u);
}

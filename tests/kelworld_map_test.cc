/*
 * Turns test worlds by quarter turns and checks that tiles, corner heights, climate flags, texts,
 * cities, stops, convoys and the view land where the turn puts them. The mapping used throughout
 * sends tile (x, y) of a map with h rows to (h - 1 - y, x), and four turns give the first map
 * again. Other tests clear the dirty or marked flags of grounds, call one map method and read the
 * flags back to see which squares it touched. The death tests cover a turn and a destruction that
 * must end the program.
 */
#include "kelworld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "boden/brueckenboden.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "dataobj/rect.h"
#include "display/viewport.h"
#include "obj/zeiger.h"
#include "support/fake_window_services.h"
#include "support/fatal_pattern.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

test_world_t::options_t plain()
{
	test_world_t::options_t o;
	o.textures = false;
	return o;
}

// Everything a turn moves, keyed by a tile's position in the first
// rotation, as one comparable record.
struct tile_state_t
{
	std::vector<sint8> corners;   // nw, ne, se, sw
	sint8 water;
	uint8 climate_data;
	std::vector<std::tuple<int, int, int, int, std::string>> grounds;  // kind, z, slope, pos check, text

	// Grounds compare in the order the square stores them, so a turn that shuffles the grounds of
	// one square counts as a difference.
	bool operator==(const tile_state_t &o) const
	{
		return corners == o.corners && water == o.water && climate_data == o.climate_data && grounds == o.grounds;
	}
};

std::map<std::pair<int, int>, tile_state_t> snapshot(karte_t &welt)
{
	std::map<std::pair<int, int>, tile_state_t> out;
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const koord k(x, y);
			tile_state_t t;
			t.corners = { welt.lookup_hgt(k), welt.lookup_hgt(k + koord(1, 0)), welt.lookup_hgt(k + koord(1, 1)),
				welt.lookup_hgt(k + koord(0, 1)) };
			t.water = welt.get_water_hgt(k);
			const planquadrat_t *square = welt.access(k);
			t.climate_data = square->get_climate_data();
			for(uint8 i = 0; i < square->get_boden_count(); i++) {
				const grund_t *gr = square->get_boden_bei(i);
				// Records whether the ground's own position names the square that holds it, so a
				// ground moved without updating its position differs from the first snapshot.
				const bool at_home = gr->get_pos().get_2d() == k;
				const char *text = gr->get_text();
				t.grounds.emplace_back(gr->get_typ(), gr->get_hoehe(), gr->get_grund_hang(), at_home, text ? text : "");
			}
			out[{ x, y }] = t;
		}
	}
	return out;
}

} // namespace


// The four high bits are the corner flags and move down one place, the lowest wrapping to the top,
// while the low four bits stay. So 0x5E has flags 0101, which become 1010, and gives 0xAE.
TEST(WorldRotationTest, TransitionFlagsTurnWithTheCorners)
{
	test_world_t w(3, 3, plain());
	karte_t &welt = w.world();
	struct
	{
		uint8 before, after;
	} cases[] = {
		{ 0x04, 0x04 },                  // no flags: the byte stays
		{ 0x1B, 0x8B },                  // south-west goes to north-west
		{ 0x2C, 0x1C },                  // south-east to south-west
		{ 0x4B, 0x2B },                  // north-east to south-east
		{ 0x8B, 0x4B },                  // north-west to north-east
		{ 0x5E, 0xAE },                  // two corners, climate bits kept
	};
	for(const auto &c : cases) {
		welt.access(koord(1, 1))->set_climate_data(c.before);
		welt.rotate_transitions(koord(1, 1));
		EXPECT_EQ(welt.access(koord(1, 1))->get_climate_data(), c.after) << (int)c.before;
	}
	welt.rotate_transitions(koord(3, 0));  // off the map: ignored
}


TEST(WorldRotationTest, AQuarterTurnSwapsTheSidesAndMovesTiles)
{
	test_world_t w(100, 60, plain());
	karte_t &welt = w.world();
	w.set_land(koord(0, 0), 3, slope_t::north);
	w.surface(koord(0, 0))->set_text("Origin");
	welt.set_water_hgt(koord(99, 0), 5);
	welt.get_settings().set_rotation(3);

	welt.rotate90();
	EXPECT_EQ(welt.get_size(), koord(60, 100));
	EXPECT_EQ(welt.get_settings().get_size_x(), 60);
	EXPECT_EQ(welt.get_settings().get_size_y(), 100);
	EXPECT_EQ(welt.get_settings().get_rotation(), 0);
	EXPECT_EQ(welt.get_size_max(), 100);

	const grund_t *gr = w.surface(koord(59, 0));
	EXPECT_EQ(gr->get_pos(), koord3d(koord(59, 0), 3));
	EXPECT_EQ(gr->get_grund_hang(), slope_t::east);
	EXPECT_STREQ(gr->get_text(), "Origin");
	// The raised north edge of the old tile (0, 0) is now its east edge.
	EXPECT_EQ(welt.lookup_hgt(koord(60, 0)), 4);
	// Corners go from (x, y) to (60 - y, x), because their grid is one wider and one higher than
	// that of the tiles: old corner (1, 0) is now (60, 1).
	EXPECT_EQ(welt.lookup_hgt(koord(60, 1)), 4);
	EXPECT_EQ(welt.lookup_hgt(koord(59, 0)), 3);
	EXPECT_EQ(welt.lookup_hgt(koord(59, 1)), 3);
	EXPECT_EQ(welt.get_water_hgt(koord(59, 99)), 5);
	EXPECT_EQ(welt.calc_natural_slope(koord(59, 0)), slope_t::east);
	EXPECT_TRUE(welt.is_view_dirty());
}


TEST(WorldRotationTest, FourTurnsRestoreARandomMap)
{
	for(uint8 threads : { 1, 3 }) {
		const uint8 saved_threads = env_t::num_threads;
		env_t::num_threads = threads;
		test_world_t w(100, 60, plain());
		karte_t &welt = w.world();
		setkelrand(4711u + threads, 0);
		// Random corners (grounds may disagree with them; a turn moves both
		// alike), water, climate bytes with transition flags, grounds of
		// several kinds and texts.
		for(sint16 y = 0; y <= 60; y++) {
			// Both bounds are inclusive, as 100 by 60 tiles have 101 by 61 corners.
			for(sint16 x = 0; x <= 100; x++) {
				welt.set_grid_hgt(koord(x, y), (sint8)(kelrand(7) - 3));
			}
		}
		for(sint16 y = 0; y < 60; y++) {
			for(sint16 x = 0; x < 100; x++) {
				const koord k(x, y);
				welt.set_water_hgt(k, (sint8)(kelrand(5) - 4));
				welt.access(k)->set_climate_data((uint8)kelrand(256));
				switch(kelrand(6)) {
					case 0:
						w.square(k)->kartenboden_setzen(new wasser_t(koord3d(k, -1)));
						break;
					case 1:
						// A slope packs four corner heights of 0 to 2 as base-3 digits, which
						// gives 81 values, 0 to 80.
						w.square(k)->kartenboden_setzen(new boden_t(koord3d(k, (sint8)kelrand(4)), (slope_t::type)kelrand(81)));
						break;
					case 2:
						w.add_ground(new tunnelboden_t(koord3d(k, -3), slope_t::flat));
						break;
					case 3:
						w.add_ground(new brueckenboden_t(koord3d(k, 4), slope_t::flat, slope_t::flat));
						break;
					default:
						break;
				}
				if(kelrand(10) == 0) {
					// The text names its own square, so one that ends up on another tile cannot
					// pass for the right one.
					const std::string text = "T" + std::to_string(x) + "," + std::to_string(y);
					w.surface(k)->set_text(text.c_str());
				}
			}
		}
		const auto before = snapshot(welt);
		// Two turns already restore the 100 by 60 size, but with the tiles at opposite ends; only
		// the fourth brings them home.
		for(int turn = 0; turn < 4; turn++) {
			welt.rotate90();
		}
		EXPECT_EQ(welt.get_size(), koord(100, 60));
		EXPECT_EQ(welt.get_settings().get_rotation(), 0);
		const auto after = snapshot(welt);
		ASSERT_EQ(after.size(), before.size());
		int differing = 0;
		for(const auto &entry : before) {
			// The counter grows only for differing tiles, as && skips it otherwise; the first five
			// are reported and the rest just counted.
			if(!(after.at(entry.first) == entry.second) && differing++ < 5) {
				ADD_FAILURE() << "tile " << entry.first.first << "," << entry.first.second << " differs with " << (int)threads
					<< " threads";
			}
		}
		EXPECT_EQ(differing, 0);
		env_t::num_threads = saved_threads;
	}
}


TEST(WorldRotationTest, TextsFollowTheirGroundsThroughATurn)
{
	test_world_t w(10, 4, plain());
	karte_t &welt = w.world();
	w.surface(koord(2, 1))->set_text("Label");
	welt.rotate90();
	// (x, y) became (3 - y, x).
	EXPECT_STREQ(w.surface(koord(2, 2))->get_text(), "Label");
	EXPECT_EQ(w.surface(koord(2, 2))->get_pos().get_2d(), koord(2, 2));
}


TEST(WorldMapTest, UpdateMapRecomputesEveryGroundImage)
{
	test_world_t w(20, 12, plain());
	karte_t &welt = w.world();
	std::vector<grund_t *> grounds;
	for(sint16 y = 0; y < 12; y++) {
		for(sint16 x = 0; x < 20; x++) {
			grund_t *gr = w.surface(koord(x, y));
			gr->clear_flag(grund_t::dirty);
			grounds.push_back(gr);
		}
	}
	grund_t *tunnel = w.add_ground(new tunnelboden_t(koord3d(koord(4, 4), -3), slope_t::flat));
	tunnel->clear_flag(grund_t::dirty);
	grounds.push_back(tunnel);
	for(uint8 loaded_odd : { 0, 1 }) {
		welt.get_settings().set_rotation(loaded_odd);
		// Cleared again in each round, or the flags left by the previous update_map() would
		// satisfy the check.
		for(grund_t *gr : grounds) {
			gr->clear_flag(grund_t::dirty);
		}
		welt.update_map();
		for(grund_t *gr : grounds) {
			EXPECT_TRUE(gr->get_flag(grund_t::dirty)) << gr->get_pos().get_str();
		}
	}
	EXPECT_TRUE(welt.is_view_dirty());
}


TEST(WorldMapTest, PrepareTilesTouchesOnlyTheNewSquares)
{
	test_world_t w(30, 30, plain());
	karte_t &welt = w.world();
	// Water surfaces recompute their image when prepared, which sets their
	// dirty flag.
	for(sint16 y = 0; y < 30; y++) {
		for(sint16 x = 0; x < 30; x++) {
			w.set_water(koord(x, y), -2, -3);
		}
	}
	auto clear = [&]() {
		for(sint16 y = 0; y < 30; y++) {
			for(sint16 x = 0; x < 30; x++) {
				w.surface(koord(x, y))->clear_flag(grund_t::dirty);
			}
		}
	};
	// Lists the dirty squares row by row. The expected lists below must be filled in the same
	// order, since vectors compare element by element.
	auto prepared = [&]() {
		std::vector<std::pair<int, int>> out;
		for(sint16 y = 0; y < 30; y++) {
			for(sint16 x = 0; x < 30; x++) {
				if(w.surface(koord(x, y))->get_flag(grund_t::dirty)) {
					out.push_back({ x, y });
				}
			}
		}
		return out;
	};

	const rect_t old_area(koord(10, 0), 8, 6);
	clear();
	welt.prepare_tiles(old_area, old_area);
	EXPECT_TRUE(prepared().empty());

	// Moved right by 3 columns: the 3 new columns on the right only.
	clear();
	// The old area covers columns 10 to 17 and the new one 13 to 20, which leaves 18 to 20. These
	// don't touch the new area's left edge, so nothing widens to the left, and above row 0 there
	// is no map.
	welt.prepare_tiles(rect_t(koord(13, 0), 8, 6), old_area);
	std::vector<std::pair<int, int>> expected;
	for(int y = 0; y < 6; y++) {
		for(int x = 18; x < 21; x++) {
			expected.push_back({ x, y });
		}
	}
	EXPECT_EQ(prepared(), expected);

	// Moved left by 2 further down: the new columns touch the new area's
	// left and top edges, so they widen by 5 to the left and upwards.
	clear();
	// Columns 8 and 9 of rows 10 to 15 are new; widened by 5 they become columns 3 to 9 and rows 5
	// to 15.
	welt.prepare_tiles(rect_t(koord(8, 10), 8, 6), rect_t(koord(10, 10), 8, 6));
	expected.clear();
	for(int y = 5; y < 16; y++) {
		for(int x = 3; x < 10; x++) {
			expected.push_back({ x, y });
		}
	}
	EXPECT_EQ(prepared(), expected);

	// Near the map's corner the widening stops at the edge.
	clear();
	// The areas don't overlap, so all of columns 2 to 4 and rows 1 to 3 is new. Widening would
	// reach column -3 and row -4 and is cut to 0.
	welt.prepare_tiles(rect_t(koord(2, 1), 3, 3), rect_t(koord(20, 20), 3, 3));
	expected.clear();
	for(int y = 0; y < 4; y++) {
		for(int x = 0; x < 5; x++) {
			expected.push_back({ x, y });
		}
	}
	EXPECT_EQ(prepared(), expected);
}


TEST(WorldMapTest, MarkAreaChoosesTheGroundAtTheHeight)
{
	test_world_t w(6, 6, plain());
	karte_t &welt = w.world();
	grund_t *bridge = w.add_ground(new brueckenboden_t(koord3d(koord(2, 2), 3), slope_t::flat, slope_t::flat));

	// The size counts tiles from the given position, so (2, 1) covers (2, 2) and (3, 2) but not
	// (4, 2).
	welt.mark_area(koord3d(koord(2, 2), 3), koord(2, 1), true);
	EXPECT_TRUE(bridge->get_flag(grund_t::marked));
	EXPECT_FALSE(w.surface(koord(2, 2))->get_flag(grund_t::marked));
	// Without a ground at that height the surface is marked.
	EXPECT_TRUE(w.surface(koord(3, 2))->get_flag(grund_t::marked));
	EXPECT_FALSE(w.surface(koord(4, 2))->get_flag(grund_t::marked));

	// Cleared first, so that the dirty flag seen below can only come from the unmarking.
	bridge->clear_flag(grund_t::dirty);
	welt.mark_area(koord3d(koord(2, 2), 3), koord(2, 1), false);
	EXPECT_FALSE(bridge->get_flag(grund_t::marked));
	EXPECT_TRUE(bridge->get_flag(grund_t::dirty));
	EXPECT_FALSE(w.surface(koord(3, 2))->get_flag(grund_t::marked));

	// Empty sizes and tiles off the map mark nothing.
	welt.mark_area(koord3d(koord(0, 0), 0), koord(0, 3), true);
	welt.mark_area(koord3d(koord(0, 0), 0), koord(3, -1), true);
	EXPECT_FALSE(w.surface(koord(0, 0))->get_flag(grund_t::marked));
	welt.mark_area(koord3d(koord(5, 5), 0), koord(3, 3), true);
	EXPECT_TRUE(w.surface(koord(5, 5))->get_flag(grund_t::marked));
}


TEST(WorldRotationDeathTest, TurningWhileInteractiveRandomIsOnIsFatal)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The statement runs in a child process, so the random mode set there doesn't reach the tests
	// that follow.
	EXPECT_DEATH(
		{
			test_world_t w(4, 4, plain());
			set_random_mode(INTERACTIVE_RANDOM);
			w.world().rotate90();
		},
		fatal_pattern("karte_t::rotate90()", "assertion \"(get_random_mode() & INTERACTIVE_RANDOM) == 0\" failed"));
}


TEST(WorldRotationDeathTest, AMapThatCannotBeStoredInAnyRotationIsFatalToDestroy)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Each turn calls the window hook, which sets the flag again, so destroy() finds no rotation
	// to stop at and gives up with the fatal message.
	EXPECT_DEATH(
		{
			test_world_t w(4, 4, plain());
			w.world().set_nosave();
			// A building that never turns into a storable rotation: it
			// reports again after every turn.
			fake_window_services_t windows;
			windows.on_rotate_windows = [](sint16) { karte_t::world->set_nosave(); };
			w.world().destroy();
		},
		fatal_pattern("karte_t::destroy()", "Map cannot be cleanly destroyed in any rotation!"));
}


TEST(WorldRotationTest, DestroyTurnsUntilTheMapCanBeStored)
{
	test_world_t w(6, 4, plain());
	karte_t &welt = w.world();
	welt.get_settings().set_rotation(0);
	welt.set_nosave();
	// Nothing reports again after the first turn.
	welt.destroy();
	// One turn was enough, taking the rotation from 0 to 1. The world object outlives destroy(),
	// so its state can still be read.
	EXPECT_EQ(welt.get_settings().get_rotation(), 1);
	EXPECT_FALSE(welt.is_nosave());
}


TEST(WorldRotationTest, CitiesStopsConvoysTheViewAndTheCursorTurnWithTheMap)
{
	test_world_t w(20, 10, plain());
	karte_t &welt = w.world();
	stadt_t *city = new stadt_t(nullptr, koord(6, 3), 0);
	city->pruefe_grenzen(koord(8, 5));
	welt.add_city(city);
	const koord nw = city->get_pos_nw();
	const koord se = city->get_pos_se();
	const halthandle_t halt = haltestelle_t::create(koord(4, 7), nullptr);
	zeiger_t *cursor = new zeiger_t(koord3d(koord(2, 2), 0), nullptr);
	w.surface(koord(2, 2))->obj_add(cursor);
	welt.set_zeiger(cursor);
	convoi_t *cnv = new convoi_t(welt.get_player(0));
	cnv->set_home_depot(koord3d(3, 8, 0));
	welt.get_viewport()->change_world_position(koord3d(5, 1, 0));
	const koord seen = welt.get_viewport()->get_world_position();

	welt.rotate90();
	// (x, y) became (9 - y, x); the bounds keep north-west before south-east.
	EXPECT_EQ(cnv->get_home_depot(), koord3d(1, 3, 0));
	EXPECT_EQ(welt.get_viewport()->get_world_position(), koord((sint16)(9 - seen.y), seen.x))
		<< "the view stays on its square";
	EXPECT_EQ(city->get_pos(), koord(6, 6));
	// The turn mirrors one axis, so the old south-east row gives the new western bound and the old
	// north-west row the eastern one. Turning each corner by itself would swap the two columns.
	EXPECT_EQ(city->get_pos_nw(), koord((sint16)(9 - se.y), nw.x));
	EXPECT_EQ(city->get_pos_se(), koord((sint16)(9 - nw.y), se.x));
	EXPECT_EQ(halt->get_init_pos(), koord(2, 4));
	// The cursor is not carried along: its position becomes invalid, and (7, 2), where (2, 2)
	// landed, doesn't hold it.
	EXPECT_EQ(cursor->get_pos(), koord3d::invalid);
	EXPECT_FALSE(w.surface(koord(7, 2))->obj_ist_da(cursor));

	// The world must let go of the cursor before it is deleted. The test frees cursor, stop and
	// convoy itself and leaves the city to the world.
	welt.set_zeiger(nullptr);
	delete cursor;
	haltestelle_t::destroy(halt);
	cnv->destroy();
}

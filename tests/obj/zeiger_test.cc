// The map cursor: which tiles it marks as it moves and when its area
// changes.

#include "obj/zeiger.h"

#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "kelhalt.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "support/test_world.h"

namespace {

// Compares the whole set of tiles carrying the marked flag with an expected set, so a stale mark
// fails a test just as a missing one does.
class Cursor : public ::testing::Test
{
protected:
	std::unique_ptr<test_world_t> w;
	uint8 saved_coverage_show = 0;

	void SetUp() override
	{
		// The setting is global and outlives a test, so it is kept here for TearDown to put back;
		// each test starts with no catchment shown.
		saved_coverage_show = env_t::station_coverage_show;
		env_t::station_coverage_show = 0;
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(10, 10, o);
	}

	void TearDown() override
	{
		w.reset();
		env_t::station_coverage_show = saved_coverage_show;
	}

	// The marked tiles, as (x, y) pairs.
	std::set<std::pair<int, int>> marked() const
	{
		std::set<std::pair<int, int>> tiles;
		// These bounds repeat the map size from SetUp; on a larger map, marks beyond them would go
		// unseen.
		for(sint16 y = 0; y < 10; y++) {
			for(sint16 x = 0; x < 10; x++) {
				if(w->surface(koord(x, y))->get_flag(grund_t::marked)) {
					tiles.insert({ x, y });
				}
			}
		}
		return tiles;
	}

	static std::set<std::pair<int, int>> square(int x0, int y0, int size)
	{
		std::set<std::pair<int, int>> tiles;
		for(int y = y0; y < y0 + size; y++) {
			for(int x = x0; x < x0 + size; x++) {
				tiles.insert({ x, y });
			}
		}
		return tiles;
	}
};

} // namespace


TEST_F(Cursor, OnlyATileMarkingCursorMarksItsAreaWhereItMoves)
{
	const std::set<std::pair<int, int>> none;
	// Of these offsets, 4 alone makes change_pos mark. The centred 3 by 3 area reaches one tile
	// each way, so at (4,4) it starts at (3,3) and at (6,5) it starts at (5,4).
	for(sint8 yoff : { 4, 0, 8 }) {
		SCOPED_TRACE((int)yoff);
		zeiger_t cursor(koord3d::invalid, nullptr);
		cursor.set_yoff(yoff);
		cursor.set_area(koord(3, 3), true, koord(0, 0));
		EXPECT_TRUE(marked().empty()) << "a cursor off the map marks nothing";
		cursor.change_pos(koord3d(4, 4, 0));
		EXPECT_EQ(marked(), yoff == 4 ? square(3, 3, 3) : none);
		cursor.change_pos(koord3d(6, 5, 0));
		EXPECT_EQ(marked(), yoff == 4 ? square(5, 4, 3) : none);
		cursor.change_pos(koord3d::invalid);
		EXPECT_TRUE(marked().empty());
	}
}

TEST_F(Cursor, MovingToTheSameTileMarksNothingDirty)
{
	zeiger_t cursor(koord3d(2, 2, 0), nullptr);
	// It stands on no ground's list.
	cursor.set_flag(obj_t::not_on_map);
	// Cleared first so that the flag read below can come only from change_pos.
	cursor.clear_flag(obj_t::dirty);
	cursor.change_pos(koord3d(2, 2, 0));
	EXPECT_FALSE(cursor.get_flag(obj_t::dirty));
	cursor.change_pos(koord3d(3, 2, 0));
	EXPECT_TRUE(cursor.get_flag(obj_t::dirty));
}

TEST_F(Cursor, SetAreaCentresOnTheCursorAndMarksWhateverItsOffset)
{
	// Centring replaces the given offset with half the size, rounded down: (4,2) gives (2,1) and
	// the (3,3) passed in is ignored. With the cursor at (5,5) that marks x 3 to 6 and y 4 to 5.
	const struct { koord size; bool centre; koord offset; koord expected; } cases[] = {
		{ koord(3, 3), true, koord(0, 0), koord(1, 1) },
		{ koord(4, 2), true, koord(3, 3), koord(2, 1) },
		{ koord(2, 2), false, koord(1, 0), koord(1, 0) },
	};
	for(const auto &c : cases) {
		zeiger_t cursor(koord3d(5, 5, 0), nullptr);
		cursor.set_flag(obj_t::not_on_map);
		cursor.set_yoff(0);
		cursor.set_area(c.size, c.centre, c.offset);
		EXPECT_EQ(cursor.get_offset(), c.expected);
		EXPECT_EQ(cursor.get_area(), c.size);
		std::set<std::pair<int, int>> expected;
		for(int y = 0; y < c.size.y; y++) {
			for(int x = 0; x < c.size.x; x++) {
				expected.insert({ 5 - c.expected.x + x, 5 - c.expected.y + y });
			}
		}
		EXPECT_EQ(marked(), expected);
		cursor.set_area(koord(0, 0), false, koord(0, 0));
		EXPECT_TRUE(marked().empty());
	}
}

TEST_F(Cursor, OnAStopItShowsTheCatchmentWhenAsked)
{
	halthandle_t halt = haltestelle_t::create(koord(4, 4), nullptr);
	grund_t *gr = w->surface(koord(4, 4));
	gr->set_halt(halt);
	halt->add_grund(gr);
	const int r = w->world().get_settings().get_station_coverage();
	for(uint8 show : { 0, 1 }) {
		env_t::station_coverage_show = show;
		zeiger_t cursor(koord3d::invalid, nullptr);
		cursor.set_yoff(4);
		cursor.set_area(koord(1, 1), false, koord(0, 0));
		cursor.change_pos(koord3d(4, 4, 0));
		// With r = 2 the catchment runs from (2,2) to (6,6), 5 tiles a side. square() does not
		// clip at the map edge, so the expected set fits the map only for r up to 4.
		EXPECT_EQ(marked(), show ? square(4 - r, 4 - r, 2 * r + 1) : square(4, 4, 1)) << (int)show;
		cursor.change_pos(koord3d::invalid);
		EXPECT_TRUE(marked().empty());
	}
	haltestelle_t::destroy(halt);
}

// A city's destination maps: the marks of the passenger steps wait until a
// reader asks for the table, which must then be the table that marking it
// at once gives, whatever came between (a month's hand-over, a turn of the
// map, a reader in the middle, more marks than may wait).

#include "kelcity.h"

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/city_world.h"
#include "utils/kelrandom.h"

namespace {

typedef std::map<std::pair<sint16, sint16>, uint16> cells_t;

cells_t cells_of(const sparse_tpl<uint16> &table)
{
	cells_t cells;
	table.for_each([&](koord k, uint16 v) {
		cells[{ k.x, k.y }] = v;
	});
	return cells;
}

// The table marked at once with the same marks.
struct reference_t
{
	sparse_tpl<uint16> table{ koord(256, 256) };
	void mark(koord k, uint16 v) { table.set_unsafe(k, v); }
};

struct mark_run_t
{
	const char *name;
	uint32 marks;
	// Cells are drawn from a square of this side, so that small sides mark
	// the same cells again.
	sint16 side;
	// A read after every this many marks; 0 reads only at the end.
	uint32 read_every;
	// One mark in this many removes its cell (colour 0); 0 never.
	uint32 remove_every;
};

class DestinationMap : public ::testing::TestWithParam<mark_run_t>
{
};

TEST_P(DestinationMap, AReaderGetsTheTableMarkedAtOnce)
{
	const mark_run_t &run = GetParam();
	destination_map_t map(koord(256, 256));
	reference_t ref;
	uint32 seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return seed >> 8;
	};
	for(uint32 i = 1; i <= run.marks; i++) {
		const koord k((sint16)(next() % (uint32)run.side), (sint16)(next() % (uint32)run.side));
		uint16 colour = (uint16)(1 + next() % 3);
		if(run.remove_every && i % run.remove_every == 0) {
			colour = 0;
		}
		map.mark(k, colour);
		ref.mark(k, colour);
		ASSERT_LE(map.get_pending_count(), destination_map_t::MOST_PENDING);
		if(run.read_every && i % run.read_every == 0) {
			ASSERT_EQ(cells_of(map.get()), cells_of(ref.table)) << "after mark " << i;
			EXPECT_EQ(map.get_pending_count(), 0u);
		}
	}
	EXPECT_EQ(cells_of(map.get()), cells_of(ref.table));
	EXPECT_EQ(map.get().get_data_count(), ref.table.get_data_count());
}

INSTANTIATE_TEST_SUITE_P(Runs, DestinationMap,
	::testing::Values(mark_run_t{ "OneMark", 1, 256, 0, 0 },
		mark_run_t{ "SameCellsAgainAndRemoved", 500, 6, 0, 7 },
		mark_run_t{ "ReadInBetween", 3000, 64, 97, 11 },
		mark_run_t{ "MoreThanMayWait", 3 * destination_map_t::MOST_PENDING + 5, 200, 0, 13 },
		mark_run_t{ "MarksOverTheWholeTable", 2 * 256 * 256, 256, 0, 0 }),
	[](const ::testing::TestParamInfo<mark_run_t> &info) { return std::string(info.param.name); });


TEST(DestinationMapHandOver, TheMonthsMarksGoOverUnreadAndTheNewMapStartsEmpty)
{
	destination_map_t old_map(koord(256, 256));
	destination_map_t new_map(koord(256, 256));
	old_map.mark(koord(1, 1), 5);
	(void)old_map.get();
	new_map.mark(koord(2, 3), 7);
	(void)new_map.get();
	new_map.mark(koord(2, 3), 0);
	new_map.mark(koord(9, 250), 4);

	old_map.take_from(new_map);
	EXPECT_EQ(new_map.get_pending_count(), 0u);
	EXPECT_EQ(new_map.get().get_data_count(), 0u);
	EXPECT_EQ(cells_of(old_map.get()), (cells_t{ { { 9, 250 }, 4 } }));

	// The emptied map is a whole map: it takes marks and hands them on.
	new_map.mark(koord(255, 255), 2);
	EXPECT_EQ(cells_of(new_map.get()), (cells_t{ { { 255, 255 }, 2 } }));
}


// The city's own paths: its passenger steps' marks, the month change and a
// turn of the map with marks still waiting.
class CityDestinations : public city_world_test_t
{
};

TEST_F(CityDestinations, UnreadMarksGoThroughTheMonthAndTheTurn)
{
	stadt_t *city = found_without_townhall(koord(6, 5));
	ASSERT_NE(city, nullptr);
	const koord size = world().get_size();
	// Destinations on the map's squares and the cells they fall into.
	const koord dests[] = { koord(0, 0), koord(3, 7), koord((sint16)(size.x - 1), 2), koord(3, 7) };
	cells_t expected;
	for(const koord d : dests) {
		city->merke_passagier_ziel(d, 9);
		expected[{ (sint16)(d.x * 256 / size.x), (sint16)(d.y * 256 / size.y) }] = 9;
	}
	EXPECT_EQ(city->get_pax_destinations_new_change(), 4u);

	city->new_month(false);
	EXPECT_EQ(cells_of(city->get_pax_destinations_old()), expected);
	EXPECT_TRUE(cells_of(city->get_pax_destinations_new()).empty());
	EXPECT_EQ(city->get_pax_destinations_new_change(), 0u);

	city->merke_passagier_ziel(koord(3, 7), 6);
	city->rotate90((sint16)(size.y - 1));
	// A cell (x, y) turns to (255 - y, x).
	cells_t turned_old;
	for(const auto &[k, v] : expected) {
		turned_old[{ (sint16)(255 - k.second), k.first }] = v;
	}
	const sint16 cx = (sint16)(3 * 256 / size.x), cy = (sint16)(7 * 256 / size.y);
	EXPECT_EQ(cells_of(city->get_pax_destinations_old()), turned_old);
	EXPECT_EQ(cells_of(city->get_pax_destinations_new()), (cells_t{ { { (sint16)(255 - cy), cx }, 6 } }));
}

} // namespace

#include "finder/pos_list.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::pair<int, int>> offsets_t;

offsets_t all_of(pos_list_t &list)
{
	offsets_t out;
	koord k;
	while(list.get_next_pos(k)) {
		out.emplace_back(k.x, k.y);
		if(out.size() > 100000) {
			break;  // a list that never ends fails below instead of hanging
		}
	}
	return out;
}

} // namespace


TEST(PosList, SmallRadiiGiveTheirRingsInOrderAndThenStayExhausted)
{
	const struct { sint16 radius; offsets_t expected; } cases[] = {
		{ 0, { { 0, 0 } } },
		{ 1, { { 0, 0 }, { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } } },
		{ 2, { { 0, 0 }, { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 },
			{ 0, 2 }, { 0, -2 }, { 2, 0 }, { -2, 0 }, { 1, 2 }, { 1, -2 }, { -1, 2 }, { -1, -2 },
			{ 2, 1 }, { 2, -1 }, { -2, 1 }, { -2, -1 }, { 2, 2 }, { 2, -2 }, { -2, 2 }, { -2, -2 } } },
	};
	for(const auto &c : cases) {
		pos_list_t list(c.radius);
		EXPECT_EQ(all_of(list), c.expected) << "radius " << c.radius;
		koord k(7, 7);
		EXPECT_FALSE(list.get_next_pos(k));
		EXPECT_FALSE(list.get_next_pos(k));
		EXPECT_FALSE(list.get_pos(k));

		list.restart();
		EXPECT_EQ(all_of(list), c.expected) << "radius " << c.radius << " after restart";
	}
}


// Larger squares, where equal distances meet across rings (3-4-5): every
// offset once, by distance, the smaller |x| first, then the sign order.
TEST(PosList, EveryOffsetOfTheSquareComesOnceByDistance)
{
	for(sint16 radius : { 3, 5, 7 }) {
		pos_list_t list(radius);
		const offsets_t got = all_of(list);

		offsets_t expected;
		for(int x = -radius; x <= radius; x++) {
			for(int y = -radius; y <= radius; y++) {
				expected.emplace_back(x, y);
			}
		}
		auto sign_rank = [](const std::pair<int, int> &p) { return (p.first < 0 ? 2 : 0) + (p.second < 0 ? 1 : 0); };
		std::sort(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
			const int da = a.first * a.first + a.second * a.second;
			const int db = b.first * b.first + b.second * b.second;
			if(da != db) {
				return da < db;
			}
			if(std::abs(a.first) != std::abs(b.first)) {
				return std::abs(a.first) < std::abs(b.first);
			}
			return sign_rank(a) < sign_rank(b);
		});
		EXPECT_EQ(got, expected) << "radius " << radius;
	}
}


TEST(PosListWh, OneByOneAreasAreTheBaseOffsets)
{
	pos_list_t base(4);
	pos_list_wh_t areas(4, 1, 1);
	EXPECT_EQ(all_of(areas), all_of(base));
}


TEST(PosListWh, ThreeByTwoAreasStartAroundTheCentreThenShiftAlongTheAxes)
{
	pos_list_wh_t list(2, 3, 2);
	const offsets_t got = all_of(list);
	const offsets_t head = {
		// every area holding (0, 0): rows outer, columns inner
		{ -2, -1 }, { -1, -1 }, { 0, -1 }, { -2, 0 }, { -1, 0 }, { 0, 0 },
		// (0, 1): shifted along x only, south of the centre
		{ -2, 1 }, { -1, 1 }, { 0, 1 },
		// (0, -1): north, the area's south row on -1
		{ -2, -2 }, { -1, -2 }, { 0, -2 },
		// (1, 0) and (-1, 0): shifted along y only
		{ 1, -1 }, { 1, 0 }, { -3, -1 }, { -3, 0 },
		// (1, 1), (1, -1), (-1, 1), (-1, -1): one corner each
		{ 1, 1 }, { 1, -2 }, { -3, 1 }, { -3, -2 },
	};
	ASSERT_GE(got.size(), head.size());
	EXPECT_EQ(offsets_t(got.begin(), got.begin() + (long)head.size()), head);
	// 25 base offsets: the centre gives 6 areas, the 8 other axis offsets 3
	// or 2, the 16 off-axis ones 1 each.
	EXPECT_EQ(got.size(), 6u + 4 * 3 + 4 * 2 + 16);
	koord k;
	EXPECT_FALSE(list.get_next_pos(k));

	list.restart(2, 3);
	const offsets_t turned = all_of(list);
	ASSERT_GE(turned.size(), 6u);
	EXPECT_EQ(offsets_t(turned.begin(), turned.begin() + 6),
		(offsets_t{ { -1, -2 }, { 0, -2 }, { -1, -1 }, { 0, -1 }, { -1, 0 }, { 0, 0 } }));
}

/*
 * Checks subtraction, intersection and area handling of tile rectangles whose far edges are
 * exclusive. Subtraction is tested twice over: against a fixed list of pieces in order, and tile
 * by tile with a cover check that does not depend on how the area is cut.
 */
#include "dataobj/rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

rect_t r(sint16 x, sint16 y, sint16 w, sint16 h)
{
	return rect_t(koord(x, y), w, h);
}

// Every tile of `a` lies in exactly one of the pieces or in `b`, and no piece
// holds a tile outside `a` or inside `b`.
void expect_exact_cover(const rect_t &a, const rect_t &b, const rect_t *pieces, int n)
{
	auto inside = [](const rect_t &q, int x, int y) {
		return x >= q.origin.x && x < q.origin.x + q.size.x && y >= q.origin.y && y < q.origin.y + q.size.y;
	};
	// The scan runs two tiles past each side to find pieces that jut out. A tile in two
	// overlapping pieces counts 2 and fails.
	for(int y = a.origin.y - 2; y < a.origin.y + a.size.y + 2; y++) {
		for(int x = a.origin.x - 2; x < a.origin.x + a.size.x + 2; x++) {
			int in_pieces = 0;
			for(int i = 0; i < n; i++) {
				in_pieces += inside(pieces[i], x, y);
			}
			const int want = inside(a, x, y) && !inside(b, x, y) ? 1 : 0;
			ASSERT_EQ(in_pieces, want) << x << "," << y;
		}
	}
}

}


TEST(Rect, FragmentDifference)
{
	const rect_t a = r(0, 0, 10, 10);
	// Pieces come in the order top, left, right, bottom, without empty ones. Cutting 2x2 at (3,3)
	// from 10x10 leaves 30 + 6 + 10 + 50 = 96 tiles.
	const struct { rect_t other; std::vector<rect_t> pieces; } cases[] = {
		{ r(0, 0, 10, 10), {} },
		{ r(-5, -5, 30, 30), {} },
		{ r(20, 20, 5, 5), { a } },
		{ r(10, 0, 5, 5), { a } },  // only touching
		{ r(3, 3, 2, 2), { r(0, 0, 10, 3), r(0, 3, 3, 2), r(5, 3, 5, 2), r(0, 5, 10, 5) } },
		{ r(-2, -2, 5, 20), { r(3, 0, 7, 10) } },
		{ r(5, 5, 10, 10), { r(0, 0, 10, 5), r(0, 5, 5, 5) } },
		{ r(2, -1, 3, 4), { r(0, 0, 2, 3), r(5, 0, 5, 3), r(0, 3, 10, 7) } },
		{ r(0, 8, 10, 9), { r(0, 0, 10, 8) } },
	};
	for(const auto &c : cases) {
		rect_t out[4];
		const int n = a.fragment_difference(c.other, out, 4);
		ASSERT_EQ(n, (int)c.pieces.size()) << c.other.origin.get_str();
		for(int i = 0; i < n; i++) {
			EXPECT_EQ(out[i], c.pieces[i]) << c.other.origin.get_str() << " piece " << i;
		}
		expect_exact_cover(a, c.other, out, n);
	}
}


TEST(Rect, FragmentDifferenceNeverWritesBeyondTheRoomGiven)
{
	// The cut has four pieces but room for two; the third entry is a guard that must keep its
	// value.
	rect_t out[3] = { r(9, 9, 9, 9), r(9, 9, 9, 9), r(9, 9, 9, 9) };
	EXPECT_EQ(r(0, 0, 10, 10).fragment_difference(r(3, 3, 2, 2), out, 2), 2);
	EXPECT_EQ(out[1], r(0, 3, 3, 2));
	EXPECT_EQ(out[2], r(9, 9, 9, 9));
}


TEST(Rect, Mask)
{
	// Rectangles that only touch give an empty result. In the last case an edge reaches 32000,
	// close to the 16-bit limit.
	const struct { rect_t a, b, result; } cases[] = {
		{ r(0, 0, 5, 5), r(5, 0, 5, 5), r(0, 0, 0, 0) },
		{ r(0, 0, 5, 5), r(0, 5, 5, 5), r(0, 0, 0, 0) },
		{ r(0, 0, 5, 5), r(4, 4, 5, 5), r(4, 4, 1, 1) },
		{ r(2, 3, 10, 4), r(0, 0, 5, 20), r(2, 3, 3, 4) },
		{ r(2, 3, 10, 4), r(2, 3, 10, 4), r(2, 3, 10, 4) },
		{ r(30000, 30000, 2000, 2000), r(0, 0, 31000, 31000), r(30000, 30000, 1000, 1000) },
	};
	for(const auto &c : cases) {
		rect_t m = c.a;
		m.mask(c.b);
		EXPECT_EQ(m, c.result) << c.a.origin.get_str() << " " << c.b.origin.get_str();
	}
}


TEST(Rect, Area)
{
	EXPECT_TRUE(rect_t().has_no_area());
	// One zero side is enough.
	EXPECT_FALSE(r(2, 3, 0, 7).has_no_area());
	rect_t a = r(2, 3, 4, 5);
	a.discard_area();
	EXPECT_TRUE(a.has_no_area());
	EXPECT_EQ(a.origin, koord(2, 3));
	EXPECT_NE(r(1, 1, 2, 2), r(1, 1, 2, 3));
}

/*
 * Checks a visited marker that keeps one mark per map square for surface grounds and a separate
 * mark for every other ground. Each test fetches a marker for a map size, marks grounds built by
 * the fixture and compares what the marker reports. Fetching an instance again clears its earlier
 * marks, so a test has to fetch first and mark afterwards.
 */
#include "dataobj/marker.h"

#include <gtest/gtest.h>

#include "boden/boden.h"
#include "boden/grund.h"

namespace {

// A surface ground, or another ground (bridge, tunnel) of a square.
grund_t *ground(sint16 x, sint16 y, sint8 z, bool surface)
{
	grund_t *gr = new boden_t(koord3d(x, y, z));
	if(surface) {
		gr->set_flag(grund_t::is_kartenboden);
	}
	return gr;
}

struct MarkerTest : ::testing::Test
{
	std::vector<grund_t *> grounds;

	// The fixture owns the returned ground and deletes it in TearDown(), which also runs when an
	// ASSERT leaves the test early, so callers must not delete it.
	grund_t *make(sint16 x, sint16 y, sint8 z, bool surface)
	{
		grounds.push_back(ground(x, y, z, surface));
		return grounds.back();
	}

	void TearDown() override
	{
		for(grund_t *gr : grounds) {
			delete gr;
		}
	}
};

}


TEST_F(MarkerTest, EverySquareHasItsOwnBit)
{
	const struct { sint16 w, h; } sizes[] = { { 3, 3 }, { 5, 3 }, { 3, 5 }, { 1, 9 }, { 9, 1 }, { 8, 8 } };
	for(const auto &size : sizes) {
		marker_t &m = marker_t::instance(size.w, size.h);
		std::vector<grund_t *> squares;
		for(sint16 y = 0; y < size.h; y++) {
			for(sint16 x = 0; x < size.w; x++) {
				squares.push_back(make(x, y, 0, true));
			}
		}
		// Mark the squares one by one in a scattered order; after each step
		// exactly the squares marked so far test as marked.
		const size_t n = squares.size();
		std::vector<bool> want(n, false);
		for(size_t step = 0; step < n; step++) {
			// Since 7 divides none of the square counts used (9, 15, 64), the steps reach every
			// square once. With n = 9 the picks are 3, 1, 8, 6, 4, 2, 0, 7, 5.
			const size_t pick = (step * 7 + 3) % n;
			if(want[pick]) {
				continue;
			}
			EXPECT_FALSE(m.test_and_mark(squares[pick]));
			want[pick] = true;
			for(size_t i = 0; i < n; i++) {
				ASSERT_EQ(m.is_marked(squares[i]), want[i]) << size.w << "x" << size.h << " square " << i;
			}
		}
		// All squares are marked by now, so clearing every second one shows that unmark() leaves
		// the neighbouring marks alone.
		for(size_t i = 0; i < n; i += 2) {
			m.unmark(squares[i]);
			want[i] = false;
		}
		for(size_t i = 0; i < n; i++) {
			EXPECT_EQ(m.is_marked(squares[i]), want[i]) << size.w << "x" << size.h << " square " << i;
		}
	}
	// The bit belongs to the square, not to the ground object.
	marker_t &m = marker_t::instance(3, 3);
	m.mark(make(2, 2, 0, true));
	EXPECT_TRUE(m.is_marked(make(2, 2, 5, true)));
}


TEST_F(MarkerTest, OtherGroundsAreKeptApart)
{
	marker_t &m = marker_t::instance(8, 8);
	grund_t *surface = make(4, 4, 0, true);
	grund_t *bridge = make(4, 4, 2, false);
	grund_t *tunnel = make(4, 4, -1, false);

	// test_and_mark() returns the state from before the call, hence false and then true for the
	// same bridge.
	EXPECT_FALSE(m.test_and_mark(bridge));
	EXPECT_TRUE(m.test_and_mark(bridge));
	EXPECT_FALSE(m.is_marked(surface));
	EXPECT_FALSE(m.is_marked(tunnel));
	m.mark(surface);
	m.unmark(bridge);
	EXPECT_FALSE(m.is_marked(bridge));
	EXPECT_TRUE(m.is_marked(surface));

	m.mark(nullptr);
	m.unmark(nullptr);
	EXPECT_FALSE(m.is_marked(nullptr));
	EXPECT_FALSE(m.test_and_mark(nullptr));
}


TEST_F(MarkerTest, NewInstanceClearsEverything)
{
	grund_t *surface = make(1, 2, 0, true);
	grund_t *bridge = make(1, 2, 3, false);
	// The repeated 4x4 shows that marks go even when the size stays the same. On 16x2 the surface
	// ground at (1,2) lies outside the map, as y ends at 1, so the step to 5x7 must also forget
	// marks kept for outside grounds.
	const struct { int w, h; } sizes[] = { { 4, 4 }, { 4, 4 }, { 16, 2 }, { 5, 7 } };
	for(const auto &s : sizes) {
		marker_t &m = marker_t::instance(s.w, s.h);
		EXPECT_FALSE(m.is_marked(surface)) << s.w << "x" << s.h;
		EXPECT_FALSE(m.is_marked(bridge)) << s.w << "x" << s.h;
		m.mark(surface);
		m.mark(bridge);
	}
	marker_t &m = marker_t::instance(5, 7);
	m.mark(surface);
	m.mark(bridge);
	m.unmark_all();
	EXPECT_FALSE(m.is_marked(surface));
	EXPECT_FALSE(m.is_marked(bridge));
}


TEST_F(MarkerTest, TheTwoInstancesAreIndependent)
{
	marker_t &first = marker_t::instance(10, 10);
	marker_t &second = marker_t::instance_second(10, 10);
	EXPECT_NE(&first, &second);
	grund_t *gr = make(3, 3, 0, true);
	first.mark(gr);
	EXPECT_FALSE(second.is_marked(gr));
	// Fetching the second marker again must leave the mark in the first one untouched.
	EXPECT_EQ(&marker_t::instance_second(10, 10), &second);
	EXPECT_TRUE(first.is_marked(gr));
}


// A surface ground beyond the map the marker was made for (or any ground on
// an empty map) still counts as visited once marked, without a bit outside
// the marker's storage.
TEST_F(MarkerTest, SurfaceOutsideTheMapIsStillTracked)
{
	// A plain y * w + x would turn (3,0) into 3, the index of square (0,1), and (-1,1) into 2,
	// that of (2,0), so a check of the index alone would miss these.
	const struct { int w, h; koord pos; } cases[] = {
		{ 3, 3, koord(3, 0) }, { 3, 3, koord(0, 40) }, { 3, 3, koord(-1, 1) }, { 3, 3, koord(1, -1) },
		{ 0, 0, koord(0, 0) }, { -4, 5, koord(0, 0) },
	};
	for(const auto &c : cases) {
		marker_t &m = marker_t::instance(c.w, c.h);
		// A map without width has no inside square to compare with, so the pointer stays null and
		// the check below is skipped.
		grund_t *inside = c.w > 0 ? make(0, 0, 0, true) : nullptr;
		grund_t *gr = make(c.pos.x, c.pos.y, 0, true);
		EXPECT_FALSE(m.test_and_mark(gr)) << c.pos.get_str();
		EXPECT_TRUE(m.is_marked(gr)) << c.pos.get_str();
		if(inside) {
			EXPECT_FALSE(m.is_marked(inside)) << c.pos.get_str();
		}
		m.unmark(gr);
		EXPECT_FALSE(m.is_marked(gr)) << c.pos.get_str();
	}
}

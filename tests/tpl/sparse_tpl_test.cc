#include "tpl/sparse_tpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dataobj/environment.h"
#include "support/fatal_pattern.h"

namespace {

typedef std::vector<std::pair<std::pair<int, int>, uint16>> cells_t;  // ((x, y), value) in storage order

cells_t stored(const sparse_tpl<uint16> &s)
{
	cells_t out;
	s.for_each([&](koord pos, const uint16 &value) { out.push_back({ { pos.x, pos.y }, value }); });
	return out;
}

std::vector<uint16> row_ptrs(const sparse_tpl<uint16> &s)
{
	std::vector<uint16> out;
	for(uint32 y = 0; y <= (uint32)s.get_size().y; y++) {
		out.push_back(s.get_row_ptr(y));
	}
	return out;
}

}


TEST(SparseTpl, StorageOrderIsRowByRowAndByColumn)
{
	sparse_tpl<uint16> s(koord(5, 4));
	const struct { sint16 x, y; uint16 v; } sets[] = {
		{ 4, 2, 1 }, { 0, 2, 2 }, { 3, 0, 3 }, { 2, 2, 4 }, { 1, 3, 5 }, { 0, 0, 6 }, { 2, 2, 7 },
	};
	for(auto &c : sets) {
		s.set_unsafe(koord(c.x, c.y), c.v);
	}
	const cells_t expected = {
		{ { 0, 0 }, 6 }, { { 3, 0 }, 3 }, { { 0, 2 }, 2 }, { { 2, 2 }, 7 }, { { 4, 2 }, 1 }, { { 1, 3 }, 5 },
	};
	EXPECT_EQ(stored(s), expected);
	EXPECT_EQ(s.get_data_count(), 6);
	EXPECT_EQ(row_ptrs(s), (std::vector<uint16>{ 0, 2, 2, 5, 6 }));
}


TEST(SparseTpl, ZeroValuesAreNeverStored)
{
	sparse_tpl<uint16> s(koord(4, 4));
	s.set_unsafe(koord(1, 1), 9);
	s.set_unsafe(koord(3, 2), 8);
	const std::vector<uint16> rows = row_ptrs(s);
	const uint16 size = s.get_data_size();

	s.set_unsafe(koord(2, 2), 0);  // never set: nothing happens
	EXPECT_EQ(row_ptrs(s), rows);
	EXPECT_EQ(s.get_data_count(), 2);

	// In front of, between and behind the stored cells: set and clear again.
	for(koord pos : { koord(0, 0), koord(2, 1), koord(0, 2), koord(3, 3) }) {
		s.set_unsafe(pos, 5);
		EXPECT_EQ(s.get_data_count(), 3);
		s.set_unsafe(pos, 0);
		EXPECT_EQ(s.get_data_count(), 2);
		EXPECT_EQ(row_ptrs(s), rows);
	}
	EXPECT_EQ(stored(s), (cells_t{ { { 1, 1 }, 9 }, { { 3, 2 }, 8 } }));
	EXPECT_GE(s.get_data_size(), size);

	s.clear();
	EXPECT_EQ(s.get_data_count(), 0);
	EXPECT_EQ(row_ptrs(s), (std::vector<uint16>(5, 0)));
}


TEST(SparseTpl, SlotsDoubleFromOneAndResizeData)
{
	sparse_tpl<uint16> s(koord(16, 1));
	const uint16 expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
	for(uint16 i = 0; i < 9; i++) {
		s.set_unsafe(koord((sint16)i, 0), 1);
		EXPECT_EQ(s.get_data_size(), expected[i]);
	}
	s.resize_data(5);  // below the count: nothing
	EXPECT_EQ(s.get_data_size(), 16);
	s.resize_data(9);
	EXPECT_EQ(s.get_data_size(), 9);
	EXPECT_EQ(s.get_data_count(), 9);
	EXPECT_EQ(stored(s).back(), (cells_t::value_type{ { 8, 0 }, 1 }));
}


// Random changes against a plain map: the stored cells and the row index
// stay what they must be, on tables whose row index is shorter than, a
// multiple of and longer than the eight starts the index moves at a time.
TEST(SparseTpl, AgreesWithAPlainMap)
{
	const struct { int w, h, steps; } sizes[] = {
		{ 9, 7, 3000 }, { 3, 2, 200 }, { 5, 15, 2000 }, { 4, 37, 3000 }, { 256, 256, 20000 },
		// The row starts move 32 at a time: heights about a multiple of it.
		{ 3, 30, 1500 }, { 3, 31, 1500 }, { 3, 32, 1500 }, { 3, 63, 2500 }, { 2, 65, 2500 },
	};
	for(const auto &size : sizes) {
		SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
		std::mt19937 gen(7);
		sparse_tpl<uint16> s(koord((sint16)size.w, (sint16)size.h));
		std::map<std::pair<int, int>, uint16> model;  // (y, x) -> value
		for(int step = 0; step < size.steps; step++) {
			const int x = gen() % size.w;
			const int y = gen() % size.h;
			const uint16 v = gen() % 3 == 0 ? 0 : (uint16)(gen() % 100);
			s.set_unsafe(koord((sint16)x, (sint16)y), v);
			if(v) {
				model[{ y, x }] = v;
			}
			else {
				model.erase({ y, x });
			}
			if(step % 97 == 0) {
				// Every row start on the way, not only at the end.
				std::vector<uint16> rows(size.h + 1, 0);
				for(auto &m : model) {
					for(int r = m.first.first + 1; r <= size.h; r++) {
						rows[r]++;
					}
				}
				ASSERT_EQ(row_ptrs(s), rows) << "step " << step;
			}
		}
		cells_t expected;
		std::vector<uint16> rows(size.h + 1, 0);
		for(auto &m : model) {
			expected.push_back({ { m.first.second, m.first.first }, m.second });
			for(int r = m.first.first + 1; r <= size.h; r++) {
				rows[r]++;
			}
		}
		EXPECT_EQ(stored(s), expected);
		EXPECT_EQ(row_ptrs(s), rows);
	}
}


// 256 x 256 cells are one more than the 16-bit counters can number: the last
// one is refused with an error instead of wrapping the counters.
TEST(SparseTpl, FullTableRefusesTheLastCell)
{
	sparse_tpl<uint16> s(koord(256, 256));
	for(int y = 0; y < 256; y++) {
		for(int x = 0; x < 256 && (x < 255 || y < 255); x++) {
			s.set_unsafe(koord((sint16)x, (sint16)y), 1);
		}
	}
	const uint8 old_level = env_t::verbose_debug;
	env_t::verbose_debug = 1;
	testing::internal::CaptureStderr();
	s.set_unsafe(koord(255, 255), 1);
	const std::string log = testing::internal::GetCapturedStderr();
	env_t::verbose_debug = old_level;
	EXPECT_NE(log.find("sparse_tpl<T>::set_unsafe():\ttable full, value at (255,255) not stored"), std::string::npos) << log;
	EXPECT_EQ(s.get_data_count(), 65535);
	EXPECT_EQ(s.get_data_size(), 65535);
	EXPECT_EQ(s.get_row_ptr(256), 65535);
	s.set_unsafe(koord(255, 255), 0);  // not stored: nothing to remove
	s.set_unsafe(koord(0, 0), 0);
	EXPECT_EQ(s.get_data_count(), 65534);
	s.set_unsafe(koord(255, 255), 2);
	EXPECT_EQ(s.get_data_count(), 65535);
	EXPECT_EQ(stored(s).back(), (cells_t::value_type{ { 255, 255 }, 2 }));
}


TEST(SparseTpl, CopyIsIndependent)
{
	sparse_tpl<uint16> a(koord(3, 3));
	a.set_unsafe(koord(1, 1), 4);
	sparse_tpl<uint16> b(a);
	b.set_unsafe(koord(1, 1), 0);
	b.set_unsafe(koord(2, 0), 3);
	EXPECT_EQ(stored(a), (cells_t{ { { 1, 1 }, 4 } }));
	a = b;
	EXPECT_EQ(stored(a), (cells_t{ { { 2, 0 }, 3 } }));
}


TEST(SparseTplDeathTest, PositionOutsideTheTable)
{
	sparse_tpl<uint16> s(koord(4, 3));
	EXPECT_DEATH(s.set_unsafe(koord(4, 0), 1), fatal_pattern("sparse_tpl<T>::set_unsafe()", "index out of bounds: (4,0) not in (0..3, 0..2)"));
	EXPECT_DEATH(s.set_unsafe(koord(0, -1), 1), "index out of bounds: \\(0,-1\\)");
}

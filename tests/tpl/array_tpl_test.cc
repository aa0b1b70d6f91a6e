/*
 * Checks that a resizable array zeroes new elements, keeps the old ones when resized, copies
 * independently, and names index, range and element type when an index is out of bounds.
 */
#include "tpl/array_tpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"
#include "utils/plainstring.h"


TEST(ArrayTpl, NewElementsAreZero)
{
	array_tpl<int> a(4);
	ASSERT_EQ(a.get_count(), 4u);
	for(int x : a) {
		EXPECT_EQ(x, 0);
	}
	for(uint32 i = 0; i < 4; i++) {
		a[i] = (int)i + 1;
	}

	// Resizing keeps the elements that fit and zeroes the new ones.
	struct {
		uint32 size;
		std::vector<int> expected;
	} cases[] = {
		{ 6, { 1, 2, 3, 4, 0, 0 } },
		{ 4, { 1, 2, 3, 4 } },
		{ 2, { 1, 2 } },
		{ 0, {} },
	};
	for(auto &c : cases) {
		// Each case resizes its own copy, since shrinking the original would lose elements that
		// later cases expect.
		array_tpl<int> b(a);
		b.resize(c.size);
		EXPECT_EQ(std::vector<int>(b.begin(), b.end()), c.expected) << "size " << c.size;
	}
	EXPECT_EQ(a[3], 4);  // the copies were independent
}


TEST(ArrayTpl, ResizeCopiesOwnedElements)
{
	array_tpl<plainstring> a(1);
	a[0] = "kept";
	a.resize(3);
	EXPECT_STREQ(a[0].c_str(), "kept");
	// A new element is a default string, whose pointer is null rather than an empty text.
	EXPECT_EQ(a[2].c_str(), nullptr);
}


TEST(ArrayTplDeathTest, IndexOutOfBoundsNamesTheElementType)
{
	array_tpl<keyed_t> a(3);
	EXPECT_DEATH(a[3], fatal_pattern("array_tpl<T>::[]", "index out of bounds: 3 not in 0..2, T=" + type_name<keyed_t>()));
	const array_tpl<int> empty;
	// The upper bound is printed as count minus one, so an empty array shows the range 0..-1.
	EXPECT_DEATH(empty[0], fatal_pattern("array_tpl<T>::[]", "index out of bounds: 0 not in 0..-1, T=" + type_name<int>()));
}

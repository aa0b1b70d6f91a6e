/*
 * Checks the growth, insertion, removal and limits of a vector whose count and capacity stop at
 * 255. The helpers fill a vector with 0, 1, 2 and so on and copy it out for comparison, and the
 * fatal cases run as death tests.
 */
#include "tpl/minivec_tpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fatal_pattern.h"

namespace {

std::vector<int> contents(const minivec_tpl<int> &v)
{
	return std::vector<int>(v.begin(), v.end());
}

minivec_tpl<int> filled(uint32 n)
{
	minivec_tpl<int> v;
	for(uint32 i = 0; i < n; i++) {
		v.append((int)i);
	}
	return v;
}

}


TEST(MinivecTpl, GrowsOneSlotAtATime)
{
	minivec_tpl<int> v;
	for(uint32 i = 1; i <= 255; i++) {
		v.append((int)i);
		ASSERT_EQ(v.get_size(), i);
	}
	EXPECT_EQ(v.get_count(), 255);

	minivec_tpl<int> r(4);
	EXPECT_EQ(r.get_size(), 4);
	r.resize(2);  // never shrinks
	EXPECT_EQ(r.get_size(), 4);
	r.resize(255);
	EXPECT_EQ(r.get_size(), 255);
}


TEST(MinivecTpl, InsertAt)
{
	struct {
		uint32 pos;
		std::vector<int> expected;
	} cases[] = {
		{ 0, { 9, 0, 1, 2 } },
		{ 1, { 0, 9, 1, 2 } },
		{ 3, { 0, 1, 2, 9 } },
	};
	for(auto &c : cases) {
		minivec_tpl<int> v = filled(3);
		v.insert_at(c.pos, 9);
		EXPECT_EQ(contents(v), c.expected);
		// Three appends left exactly three slots, so the insertion had to add one.
		EXPECT_EQ(v.get_size(), 4);
	}
}


TEST(MinivecTpl, AppendUniqueAndRemoval)
{
	minivec_tpl<int> v;
	EXPECT_TRUE(v.append_unique(3));
	EXPECT_TRUE(v.append_unique(1));
	EXPECT_FALSE(v.append_unique(3));
	EXPECT_EQ(contents(v), (std::vector<int>{ 3, 1 }));
	v.append(5);
	EXPECT_TRUE(v.remove(3));
	EXPECT_FALSE(v.remove(3));
	// The vector is { 1, 5 } by now, so position 1 is the 5.
	v.remove_at(1);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1 }));
	v.clear();
	EXPECT_TRUE(v.empty());
}


TEST(MinivecTplDeathTest, Limits)
{
	minivec_tpl<int> v = filled(3);
	EXPECT_DEATH(v.insert_at(5, 1), fatal_pattern("minivec_tpl<T>::append()", "cannot insert at 5! Only 3 elements."));
	EXPECT_DEATH(v[3], fatal_pattern("minivec_tpl<T>::[]", "index out of bounds: 3 not in 0..2"));
	EXPECT_DEATH(v.resize(256), fatal_pattern("minivec_tpl<T>::resize()", "new size 256 too large (>255)."));

	// A full vector takes no 256th element, neither in the middle nor at the
	// end, and its count never wraps to zero.
	minivec_tpl<int> full = filled(255);
	EXPECT_DEATH(full.insert_at(100, 1), fatal_pattern("minivec_tpl<T>::resize()", "new size 256 too large (>255)."));
	EXPECT_DEATH(full.append(1), fatal_pattern("minivec_tpl<T>::resize()", "new size 256 too large (>255)."));
	// -1 is not among 0..254, so it would have to be appended; a value already present would only
	// return false.
	EXPECT_DEATH(full.append_unique(-1), "new size 256 too large");
	// The fatal calls ran in child processes, so this vector is still as filled.
	EXPECT_EQ(full.get_count(), 255);
}

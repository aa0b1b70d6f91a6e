/*
 * Checks a growing array: how its capacity develops, where insertions land, how ordered and unique
 * insertion treat equal elements, and that copies share nothing. Expected contents are compared
 * through a standard vector. Elements with a key and a tag make the order of equal keys visible,
 * and strings show whether an element survives while storage moves. Death tests cover bad
 * positions.
 */
#include "tpl/vector_tpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"
#include "utils/plainstring.h"

namespace {

template<class T> std::vector<T> contents(const vector_tpl<T> &v)
{
	return std::vector<T>(v.begin(), v.end());
}

vector_tpl<int> make(std::initializer_list<int> values)
{
	vector_tpl<int> v;
	for(int x : values) {
		v.append(x);
	}
	return v;
}

}


TEST(VectorTpl, CapacityDoublesFromOne)
{
	vector_tpl<int> v;
	EXPECT_EQ(v.get_size(), 0u);
	const uint32 expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
	for(uint32 i = 0; i < lengthof(expected); i++) {
		// Only a full vector grows: the third append doubles 2 to 4, the fourth fits, the fifth
		// makes it 8.
		v.append((int)i);
		EXPECT_EQ(v.get_size(), expected[i]) << "after " << i + 1 << " appends";
	}
	EXPECT_EQ(v.get_count(), 9u);
	for(uint32 i = 0; i < 9; i++) {
		EXPECT_EQ(v[i], (int)i);
	}
}


TEST(VectorTpl, ResizeNeverShrinksAndGrowthDoublesTheCount)
{
	vector_tpl<int> v;
	v.resize(3);
	EXPECT_EQ(v.get_size(), 3u);
	v.resize(2);
	EXPECT_EQ(v.get_size(), 3u);
	for(int i = 0; i < 3; i++) {
		v.append(i);
	}
	EXPECT_EQ(v.get_size(), 3u);
	v.insert_at(0, 9);  // full: twice the count
	EXPECT_EQ(v.get_size(), 6u);
	EXPECT_EQ(contents(v), (std::vector<int>{ 9, 0, 1, 2 }));

	// The argument reserves slots only; no element is created.
	vector_tpl<int> w(5);
	EXPECT_EQ(w.get_size(), 5u);
	EXPECT_TRUE(w.empty());
}


TEST(VectorTpl, InsertAt)
{
	struct {
		uint32 index;
		std::vector<int> expected;
	} cases[] = {
		{ 0, { 7, 1, 2, 3 } },
		{ 1, { 1, 7, 2, 3 } },
		{ 2, { 1, 2, 7, 3 } },
		{ 3, { 1, 2, 3, 7 } },
		{ 10, { 1, 2, 3, 7 } },  // past the end appends
	};
	for(auto &c : cases) {
		vector_tpl<int> v = make({ 1, 2, 3 });
		// Three appends left a capacity of 4, so the elements shift within the same storage.
		v.insert_at(c.index, 7);
		EXPECT_EQ(contents(v), c.expected) << "index " << c.index;
	}
}


TEST(VectorTpl, InsertOrderedPutsEqualElementsBehind)
{
	vector_tpl<keyed_t> v;
	v.insert_ordered({ 5, 0 }, key_less);
	EXPECT_EQ(v[0].tag, 0);

	const keyed_t inserts[] = { { 3, 1 }, { 5, 2 }, { 1, 3 }, { 5, 4 }, { 3, 5 }, { 9, 6 }, { 0, 7 }, { 5, 8 } };
	// Tags number the insertions. Each new 5 goes behind the earlier ones, giving tags 0, 2, 4, 8;
	// since == compares tags too, a swap would fail below.
	for(const keyed_t &k : inserts) {
		v.insert_ordered(k, key_less);
	}
	const keyed_t expected[] = { { 0, 7 }, { 1, 3 }, { 3, 1 }, { 3, 5 }, { 5, 0 }, { 5, 2 }, { 5, 4 }, { 5, 8 }, { 9, 6 } };
	ASSERT_EQ(v.get_count(), lengthof(expected));
	for(uint32 i = 0; i < lengthof(expected); i++) {
		EXPECT_EQ(v[i], expected[i]) << "element " << i;
	}
}


TEST(VectorTpl, InsertUniqueOrdered)
{
	auto less = [](int a, int b) { return a < b; };
	vector_tpl<int> v;
	for(int x : { 40, 10, 30, 20, 50 }) {
		EXPECT_EQ(v.insert_unique_ordered(x, less), nullptr);
	}
	EXPECT_EQ(contents(v), (std::vector<int>{ 10, 20, 30, 40, 50 }));

	// Every present value is found wherever it stands, and nothing is added.
	for(uint32 i = 0; i < 5; i++) {
		int *found = v.insert_unique_ordered(v[i], less);
		ASSERT_NE(found, nullptr);
		// The pointer must lead to the stored element itself, not to a copy.
		EXPECT_EQ(found, &v[i]);
	}
	EXPECT_EQ(v.get_count(), 5u);

	EXPECT_EQ(v.insert_unique_ordered(35, less), nullptr);
	EXPECT_EQ(contents(v), (std::vector<int>{ 10, 20, 30, 35, 40, 50 }));
}


TEST(VectorTpl, UniqueAppendSearchAndRemoval)
{
	vector_tpl<int> v = make({ 4, 8, 15, 16, 23, 42 });
	EXPECT_FALSE(v.append_unique(15));
	EXPECT_EQ(v.get_count(), 6u);
	EXPECT_TRUE(v.append_unique(7));
	EXPECT_TRUE(v.is_contained(7));
	EXPECT_FALSE(v.is_contained(5));

	v.remove_at(0);
	// Positions refer to what is left: without the 4, position 2 holds 16.
	v.remove_at(2);
	EXPECT_EQ(contents(v), (std::vector<int>{ 8, 15, 23, 42, 7 }));
	EXPECT_TRUE(v.remove(42));
	EXPECT_FALSE(v.remove(42));
	EXPECT_EQ(contents(v), (std::vector<int>{ 8, 15, 23, 7 }));
	EXPECT_EQ(v.back(), 7);
	v.clear();
	EXPECT_TRUE(v.empty());
}


// An element of the vector itself may be inserted while the storage moves.
TEST(VectorTpl, InsertingOwnElementWhileGrowing)
{
	vector_tpl<plainstring> v;
	v.append("first");
	v.append("second");
	ASSERT_EQ(v.get_count(), v.get_size());
	// v[0] refers to storage that this append replaces, so the value must be secured before the
	// old block goes.
	v.append(v[0]);
	v.append(v[1]);
	ASSERT_EQ(v.get_count(), v.get_size());
	v.insert_at(0, v[3]);
	// Elements 1 to 4 move up by one, so slot 4 then holds the former v[3], "first". Reading the
	// argument only after the move would insert that instead of "second".
	v.insert_at(1, v[4]);  // not full now: the later elements move
	const char *expected[] = { "second", "second", "first", "second", "first", "second" };
	ASSERT_EQ(v.get_count(), lengthof(expected));
	for(uint32 i = 0; i < lengthof(expected); i++) {
		EXPECT_STREQ(v[i].c_str(), expected[i]);
	}
}


TEST(VectorTpl, CopiesAreIndependent)
{
	vector_tpl<plainstring> a;
	a.append("x");
	vector_tpl<plainstring> b(a);
	b[0] = "y";
	b.append("z");
	EXPECT_STREQ(a[0].c_str(), "x");
	EXPECT_EQ(a.get_count(), 1u);
	a = b;
	EXPECT_EQ(a.get_count(), 2u);
	EXPECT_STREQ(a[1].c_str(), "z");
	vector_tpl<plainstring> c(std::move(a));
	EXPECT_EQ(c.get_count(), 2u);
	// A moved-from vector must be empty, not just valid.
	EXPECT_TRUE(a.empty());
}


TEST(VectorTplDeathTest, IndexOutOfBoundsNamesTheElementType)
{
	vector_tpl<keyed_t> v;
	v.append({ 1, 1 });
	v.append({ 2, 2 });
	v.append({ 3, 3 });
	EXPECT_DEATH(v[3], fatal_pattern("vector_tpl<T>::[]", type_name<keyed_t>() + ": index out of bounds: 3 not in 0..2"));
	const vector_tpl<int> empty;
	// With no elements the upper bound in the message is 0 - 1, printed as -1.
	EXPECT_DEATH(empty[0], fatal_pattern("vector_tpl<T>::[]", type_name<int>() + ": index out of bounds: 0 not in 0..-1"));
	EXPECT_DEATH(v.remove_at(3), "pos<count");
}

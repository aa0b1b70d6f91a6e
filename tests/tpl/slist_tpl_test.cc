/*
 * Checks a linked list whose first and last nodes must both stay right through insertion, removal
 * and erasure. Several tests append after such a change, because an outdated last node shows only
 * then. Counting elements reveal leaks and double destruction, and death tests cover an empty list
 * and an index past the end.
 */
#include "tpl/slist_tpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"

namespace {

std::vector<int> contents(const slist_tpl<int> &l)
{
	std::vector<int> out;
	for(int x : l) {
		out.push_back(x);
	}
	return out;
}

}


TEST(SlistTpl, InsertAndAppend)
{
	slist_tpl<int> l;
	EXPECT_TRUE(l.empty());
	l.append(2);
	l.insert(1);
	l.append(3);
	l.insert(0);
	EXPECT_EQ(contents(l), (std::vector<int>{ 0, 1, 2, 3 }));
	EXPECT_EQ(l.get_count(), 4u);
	for(uint32 i = 0; i < 4; i++) {
		EXPECT_EQ(l.at(i), (int)i);
	}
}


TEST(SlistTpl, InsertAtAPosition)
{
	struct {
		uint32 steps;  // from the first node
		std::vector<int> expected;
	} cases[] = {
		{ 0, { 9, 1, 2, 3 } },
		{ 1, { 1, 9, 2, 3 } },
		{ 3, { 1, 2, 3, 9 } },  // the end position
	};
	for(auto &c : cases) {
		slist_tpl<int> l;
		for(int x : { 1, 2, 3 }) {
			l.append(x);
		}
		slist_tpl<int>::iterator it = l.begin();
		for(uint32 i = 0; i < c.steps; i++) {
			// Three steps reach end(), where insert() acts like append().
			++it;
		}
		EXPECT_EQ(*l.insert(it, 9), 9);
		// The list's end stays right: appending goes behind everything.
		l.append(4);
		std::vector<int> expected = c.expected;
		expected.push_back(4);
		EXPECT_EQ(contents(l), expected) << "after " << c.steps << " steps";
	}

	slist_tpl<int> empty;
	// begin() equals end() here, so the new node becomes first and last at once; the append checks
	// the latter.
	empty.insert(empty.end(), 5);
	empty.append(6);
	EXPECT_EQ(contents(empty), (std::vector<int>{ 5, 6 }));
}


TEST(SlistTpl, RemovalKeepsTheEndsRight)
{
	struct {
		std::vector<int> initial;
		int removed;
		std::vector<int> expected;  // after removing, then appending 9
	} cases[] = {
		{ { 1, 2, 3, 2 }, 1, { 2, 3, 2, 9 } },
		{ { 1, 2, 3, 2 }, 2, { 1, 3, 2, 9 } },  // the first equal element only
		{ { 1, 2, 3 }, 3, { 1, 2, 9 } },        // the last node
		{ { 1 }, 1, { 9 } },
	};
	for(auto &c : cases) {
		slist_tpl<int> l;
		for(int x : c.initial) {
			l.append(x);
		}
		EXPECT_TRUE(l.remove(c.removed));
		// No case contains 7, so this searches the whole list and must change nothing.
		EXPECT_FALSE(l.remove(7));
		l.append(9);
		EXPECT_EQ(contents(l), c.expected);
	}

	slist_tpl<int> l;
	l.append(1);
	l.append(2);
	EXPECT_EQ(l.remove_first(), 1);
	EXPECT_EQ(l.remove_first(), 2);
	EXPECT_TRUE(l.empty());
	l.append(3);  // the last node was reset with the first
	EXPECT_EQ(contents(l), (std::vector<int>{ 3 }));
}


TEST(SlistTpl, AppendUnique)
{
	slist_tpl<int> l;
	EXPECT_TRUE(l.append_unique(4));
	EXPECT_TRUE(l.append_unique(5));
	EXPECT_FALSE(l.append_unique(4));
	EXPECT_EQ(l.get_count(), 2u);
	EXPECT_TRUE(l.is_contained(5));
}


TEST(SlistTpl, ElementsAreDestroyedOnce)
{
	const int before = counted_t::live;
	{
		slist_tpl<counted_t> l;
		for(int i = 0; i < 5; i++) {
			l.append(counted_t(i));
		}
		EXPECT_EQ(counted_t::live - before, 5);
		// The temporary matches by value and is gone before the next count, leaving one less.
		l.remove(counted_t(2));
		EXPECT_EQ(counted_t::live - before, 4);
		EXPECT_EQ(l.remove_first().value, 0);
		EXPECT_EQ(counted_t::live - before, 3);

		slist_tpl<counted_t> copy(l);
		EXPECT_EQ(counted_t::live - before, 6);
		copy.clear();
		EXPECT_EQ(counted_t::live - before, 3);
		// 1, 3 and 4 are left after removing 2 and 0; clearing the copy must not touch them.
		EXPECT_EQ(l.at(2).value, 4);
	}
	EXPECT_EQ(counted_t::live, before);
}


TEST(SlistTpl, EraseDuringIteration)
{
	slist_tpl<int> l;
	for(int i = 0; i < 8; i++) {
		l.append(i);
	}
	for(slist_tpl<int>::iterator it = l.begin(); it != l.end();) {
		// erase() gives back the next position, so the step is taken only when nothing is erased.
		// Advancing in the loop header too would skip an element after each erasure. 0, 3 and 6
		// go, the first node included.
		it = (*it % 3 == 0) ? l.erase(it) : ++it;
	}
	l.append(8);
	EXPECT_EQ(contents(l), (std::vector<int>{ 1, 2, 4, 5, 7, 8 }));
}


TEST(SlistTplDeathTest, EmptyAndOutOfBounds)
{
	slist_tpl<keyed_t> l;
	EXPECT_DEATH(l.remove_first(), fatal_pattern("slist_tpl<T>::remove_first()", "List of <" + type_name<keyed_t>() + "> is empty"));
	l.append({ 1, 1 });
	EXPECT_DEATH(l.at(1), fatal_pattern("slist_tpl<T>::at()", "<" + type_name<keyed_t>() + "> index 1 is out of bounds"));
}

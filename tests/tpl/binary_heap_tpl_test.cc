#include "tpl/binary_heap_tpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dataobj/environment.h"

#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"
#include "utils/plainstring.h"

TEST(BinaryHeapTpl, GrowsWhenThe4096thElementArrives)
{
	const uint8 old_level = env_t::verbose_debug;
	env_t::verbose_debug = 3;
	testing::internal::CaptureStderr();
	binary_heap_tpl<int> h;
	const std::string log = testing::internal::GetCapturedStderr();
	env_t::verbose_debug = old_level;
	EXPECT_NE(log.find("binary_heap_tpl():\tinitialized"), std::string::npos) << log;
	EXPECT_EQ(h.get_size(), 4096u);
	EXPECT_TRUE(h.empty());
	for(int i = 0; i < 4095; i++) {
		h.insert(4095 - i);
	}
	EXPECT_EQ(h.get_size(), 4096u);
	h.insert(0);
	EXPECT_EQ(h.get_size(), 8192u);
	EXPECT_EQ(h.get_count(), 4096u);
	for(int i = 0; i < 4096; i++) {
		ASSERT_EQ(h.pop(), i);
	}
	h.clear();
	EXPECT_EQ(h.get_size(), 8192u);  // clearing keeps the storage
}


// Ties come out in one fixed order on every instance. The sequences follow
// from the sift rules: a new element rises past every parent that is not
// smaller, and a sinking element gives way to a child that is not larger,
// preferring the right child when both are equal.
TEST(BinaryHeapTpl, OrderOfEqualElements)
{
	struct {
		const char *what;
		std::vector<int> ops;  // a key to insert (tagged 0, 1, ... in order), or -1 to pop
		std::vector<int> popped_tags;
	} cases[] = {
		{ "two equal", { 5, 5, -1, -1 }, { 1, 0 } },
		{ "mixed", { 2, 1, 2, 1, 2, 1, 3, 1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 7, 3, 5, 1, 2, 0, 4, 6 } },
		{ "interleaved", { 5, 5, 5, -1, 5, 4, 5, -1, -1, 4, -1, -1, -1, -1 }, { 2, 4, 0, 6, 1, 3, 5 } },
	};
	for(auto &c : cases) {
		binary_heap_tpl<keyed_t> h;
		std::vector<int> popped;
		int tag = 0;
		for(int op : c.ops) {
			if(op < 0) {
				popped.push_back(h.pop().tag);
			}
			else {
				h.insert({ op, tag++ });
			}
		}
		EXPECT_EQ(popped, c.popped_tags) << c.what;
		EXPECT_TRUE(h.empty()) << c.what;
	}
}


// The route searches must pop equal keys in one fixed order on every
// machine of a network game. Over deep heaps with many ties the pops must
// follow the plain sift rules stated above, here kept as a model: a new
// element rises past every parent that is not smaller; the last element
// sinks from the top past every smaller-or-equal child, taking the right
// one when both are equal.
TEST(BinaryHeapTpl, TiesInDeepHeapsFollowThePlainSift)
{
	struct model_t
	{
		std::vector<keyed_t> a{ keyed_t{ 0, 0 } };
		void insert(keyed_t e)
		{
			size_t hole = a.size();
			a.push_back(e);
			while(hole > 1 && e <= a[hole / 2]) {
				a[hole] = a[hole / 2];
				hole /= 2;
			}
			a[hole] = e;
		}
		keyed_t pop()
		{
			const keyed_t top = a[1];
			const keyed_t sinking = a.back();
			a.pop_back();
			const size_t count = a.size() - 1;
			if(count == 0) {
				return top;
			}
			size_t hole = 1;
			for(;;) {
				size_t child = hole * 2;
				if(child > count) {
					break;
				}
				if(child + 1 <= count && a[child + 1] <= a[child]) {
					child++;
				}
				if(!(a[child] <= sinking)) {
					break;
				}
				a[hole] = a[child];
				hole = child;
			}
			a[hole] = sinking;
			return top;
		}
	};
	// Few distinct keys: ties everywhere; many: nearly none.
	for(const int keys : { 2, 7, 1000 }) {
		std::mt19937 gen((unsigned)keys);
		binary_heap_tpl<keyed_t> h;
		model_t m;
		int tag = 0;
		for(int i = 0; i < 40000; i++) {
			// Two inserts to a pop, then pops: the heap grows past 12
			// levels and shrinks to nothing.
			if(i < 30000 && gen() % 3 != 0) {
				const keyed_t e{ (int)(gen() % (unsigned)keys), tag++ };
				h.insert(e);
				m.insert(e);
			}
			else if(!h.empty()) {
				const keyed_t got = h.pop();
				const keyed_t want = m.pop();
				ASSERT_EQ(got.tag, want.tag) << "keys " << keys << ", operation " << i;
			}
		}
		while(!h.empty()) {
			ASSERT_EQ(h.pop().tag, m.pop().tag) << "keys " << keys;
		}
	}
}


TEST(BinaryHeapTpl, PopsInAscendingOrder)
{
	std::mt19937 gen(3);
	binary_heap_tpl<keyed_t> h;
	std::vector<int> keys;
	for(int round = 0; round < 3; round++) {
		for(int i = 0; i < 5000; i++) {
			const int k = (int)(gen() % 200);
			h.insert({ k, i });
			keys.push_back(k);
		}
		std::sort(keys.begin(), keys.end());
		// pop half, so that the next round starts from a used heap
		for(size_t i = 0; i < keys.size() / 2; i++) {
			ASSERT_EQ(h.pop().key, keys[i]);
		}
		keys.erase(keys.begin(), keys.begin() + keys.size() / 2);
	}
	std::vector<int> rest;
	while(!h.empty()) {
		rest.push_back(h.pop().key);
	}
	EXPECT_EQ(rest, keys);
}


TEST(BinaryHeapTpl, PointerElementsAreOrderedByWhatTheyPointTo)
{
	// Addresses ascend while the values descend.
	keyed_t nodes[5] = { { 50, 0 }, { 40, 1 }, { 30, 2 }, { 20, 3 }, { 10, 4 } };
	binary_heap_tpl<keyed_t *> h;
	for(keyed_t &n : nodes) {
		h.insert(&n);
	}
	std::vector<int> tags;
	while(!h.empty()) {
		tags.push_back(h.pop()->tag);
	}
	EXPECT_EQ(tags, (std::vector<int>{ 4, 3, 2, 1, 0 }));
}


TEST(BinaryHeapTpl, OwnedElementsAreDestroyedOnce)
{
	const int before = counted_t::live;
	{
		struct ranked_t
		{
			counted_t c;
			bool operator<=(const ranked_t &o) const { return c.value <= o.c.value; }
		};
		binary_heap_tpl<ranked_t> h;
		for(int i = 0; i < 5000; i++) {  // crosses one growth
			h.insert({ counted_t(i % 17) });
		}
		EXPECT_EQ(counted_t::live - before, 5000);
		for(int i = 0; i < 1000; i++) {
			h.pop();
		}
		EXPECT_EQ(counted_t::live - before, 4000);
		h.clear();
		EXPECT_EQ(counted_t::live, before);
		h.insert({ counted_t(1) });
	}
	EXPECT_EQ(counted_t::live, before);
}


TEST(BinaryHeapTplDeathTest, PopOfAnEmptyHeap)
{
	binary_heap_tpl<int> h;
	EXPECT_DEATH(h.pop(), "!empty\\(\\)");
}

#include "utils/freelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// No node of `in_use` (all of one size) is there twice; then they go back.
void no_node_twice_then_give_back(const std::vector<void *> &in_use, size_t size)
{
	std::vector<void *> distinct = in_use;
	std::sort(distinct.begin(), distinct.end());
	EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
	for(void *p : in_use) {
		freelist_t::putback_node(size, p);
	}
}

TEST(Freelist, SizeClasses)
{
	struct { size_t size, cls; } cases[] = {
		{ 1, 8 }, { 7, 8 }, { 8, 8 }, { 9, 12 }, { 12, 12 }, { 13, 16 },
		{ 24, 24 }, { 125, 128 }, { 128, 128 }, { 129, 0 }, { 4096, 0 },
		{ SIZE_MAX, 0 }, { SIZE_MAX - 2, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(freelist_t::size_class(c.size), c.cls) << "size " << c.size;
	}
	EXPECT_EQ(freelist_t::gimme_node(0), nullptr);
}


// Sizes of one class share one list; the last node put back is the first
// handed out again, and it never shows up in another class.
TEST(Freelist, LifoReuseWithinAClass)
{
	void *a = freelist_t::gimme_node(5);
	void *b = freelist_t::gimme_node(8);
	ASSERT_NE(a, b);
	freelist_t::putback_node(3, a);
	freelist_t::putback_node(8, b);
	void *other = freelist_t::gimme_node(9);
	EXPECT_NE(other, a);
	EXPECT_NE(other, b);
	EXPECT_EQ(freelist_t::gimme_node(1), b);
	EXPECT_EQ(freelist_t::gimme_node(6), a);
	freelist_t::putback_node(9, other);
	freelist_t::putback_node(8, a);
	freelist_t::putback_node(8, b);
}


TEST(Freelist, PutbackOfSizeZeroOrNullDoesNothing)
{
	void *p = freelist_t::gimme_node(24);
	freelist_t::putback_node(0, p);       // not queued anywhere
	freelist_t::putback_node(24, nullptr); // no null node queued
	void *q = freelist_t::gimme_node(24);
	EXPECT_NE(q, nullptr);
	EXPECT_NE(q, p);
	freelist_t::putback_node(24, q);
	freelist_t::putback_node(24, p);
}


// Every class can hand out and take back many nodes, including the classes
// whose nodes are not pointer aligned, and the nodes do not overlap.
TEST(Freelist, EveryClassServesDistinctNodes)
{
	for(size_t size = 1; size <= 140; size++) {
		std::vector<unsigned char *> nodes;
		for(int i = 0; i < 50; i++) {
			auto *p = static_cast<unsigned char *>(freelist_t::gimme_node(size));
			ASSERT_NE(p, nullptr);
			memset(p, i, size);
			nodes.push_back(p);
		}
		for(int i = 0; i < 50; i++) {
			for(size_t k = 0; k < size; k++) {
				ASSERT_EQ(nodes[i][k], (unsigned char)i) << "size " << size << " node " << i;
			}
		}
		for(unsigned char *p : nodes) {
			freelist_t::putback_node(size, p);
		}
	}
}


TEST(Freelist, LargeNodesComeFromTheHeap)
{
	const size_t chunks = freelist_t::chunk_count();
	void *p = freelist_t::gimme_node(129);
	memset(p, 1, 129);
	freelist_t::putback_node(129, p);
	EXPECT_EQ(freelist_t::chunk_count(), chunks);
}


// A chunk holds 32764 / 24 = 1365 nodes of 24 bytes; the 1366th node with
// all others in use takes a second chunk.
TEST(Freelist, ChunkGrowth)
{
	std::vector<void *> held;
	// Use up what the class has free now; the node that needed a new chunk is
	// the first of a fresh chunk.
	size_t before = freelist_t::chunk_count();
	for(;;) {
		held.push_back(freelist_t::gimme_node(24));
		if(freelist_t::chunk_count() != before) {
			break;
		}
	}
	ASSERT_EQ(freelist_t::chunk_count(), before + 1);
	char *first = static_cast<char *>(held.back());
	for(int i = 1; i < 1365; i++) {
		char *p = static_cast<char *>(freelist_t::gimme_node(24));
		EXPECT_EQ(p, first + 24 * i); // threaded in address order
		held.push_back(p);
	}
	EXPECT_EQ(freelist_t::chunk_count(), before + 1);
	held.push_back(freelist_t::gimme_node(24));
	EXPECT_EQ(freelist_t::chunk_count(), before + 2);
	for(void *p : held) {
		freelist_t::putback_node(24, p);
	}
}


TEST(Freelist, ThreadsShareThePool)
{
	auto worker = [](unsigned char tag) {
		std::vector<unsigned char *> nodes;
		for(int round = 0; round < 20; round++) {
			for(int i = 0; i < 500; i++) {
				auto *p = static_cast<unsigned char *>(freelist_t::gimme_node(16));
				memset(p, tag, 16);
				nodes.push_back(p);
			}
			for(unsigned char *p : nodes) {
				for(int k = 0; k < 16; k++) {
					if(p[k] != tag) {
						return false;
					}
				}
				freelist_t::putback_node(16, p);
			}
			nodes.clear();
		}
		return true;
	};
	bool ok[4] = {};
	std::vector<std::thread> threads;
	for(int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] { ok[t] = worker((unsigned char)(t + 1)); });
	}
	for(auto &t : threads) {
		t.join();
	}
	for(bool b : ok) {
		EXPECT_TRUE(b);
	}
}


// Every node of `taken` lies in the one run of its slab, the runs rising.
::testing::AssertionResult slab_runs_rise(const std::vector<void *> &taken)
{
	std::vector<uintptr_t> slabs_seen;
	for(size_t i = 0; i < taken.size(); i++) {
		const uintptr_t at = (uintptr_t)taken[i], slab = at >> 21;
		if(i == 0 || slab != slabs_seen.back()) {
			if(std::find(slabs_seen.begin(), slabs_seen.end(), slab) != slabs_seen.end()) {
				return ::testing::AssertionFailure() << "node " << i << " goes back to a slab left before";
			}
			slabs_seen.push_back(slab);
		}
		else if(at <= (uintptr_t)taken[i - 1]) {
			return ::testing::AssertionFailure() << "node " << i << " lies below the one before it";
		}
	}
	return ::testing::AssertionSuccess();
}


// Nodes given back under a sorting hold are not taken before it ends, and
// then lead their list: in address order, or, where they came back falling
// with a few steps up, in the order they came; the nodes free before the hold
// follow them. The cases run in turn with every case's nodes kept in use, so
// marks left over from the case before would hand out a node twice. The
// long cases give back enough for the marks to start during the hold (the
// nodes before then marked from the chains): returns out of order from the
// start, out of order only near the end, and out of order only at the start
// with too few steps up in all to sort them (marked, then the marks cleared).
TEST(Freelist, ASortingHoldGivesTheReturnedNodesOutInAddressOrder)
{
	constexpr size_t SIZE = 20;
	constexpr size_t SHORT = 4000; // about three chunks of the class
	constexpr size_t LONG = 40000;
	enum order_t { falling, shuffled, rising };
	const struct
	{
		const char *name;
		order_t order;
		size_t n;
		// Every up_every-th return from up_from to up_to steps up (0: none).
		size_t up_every, up_from, up_to;
		bool kept;
	} cases[] = {
		{ "falling", falling, SHORT, 0, 0, 0, true },
		{ "shuffled", shuffled, SHORT, 0, 0, 0, false },
		{ "falling, every hundredth step up", falling, SHORT, 100, 0, SHORT, true },
		{ "rising", rising, SHORT, 0, 0, 0, false },
		{ "falling, long, every tenth step up in the first quarter", falling, LONG, 10, 0, LONG / 4, true },
		{ "shuffled, long", shuffled, LONG, 0, 0, 0, false },
		{ "falling, long, every fifth step up in the last quarter", falling, LONG, 5, LONG * 3 / 4, LONG, false },
		{ "falling, long", falling, LONG, 0, 0, 0, true },
	};
	std::vector<void *> in_use;
	std::mt19937 random(7);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const size_t N = c.n;
		std::vector<void *> nodes;
		for(size_t i = 0; i < N; i++) {
			nodes.push_back(freelist_t::gimme_node(SIZE));
		}
		void *free_before = freelist_t::gimme_node(SIZE);
		void *head_before = freelist_t::gimme_node(SIZE);
		freelist_t::putback_node(SIZE, free_before);
		freelist_t::putback_node(SIZE, head_before);

		std::vector<void *> returns = nodes;
		std::sort(returns.begin(), returns.end(), [](void *a, void *b) { return (uintptr_t)a < (uintptr_t)b; });
		if(c.order == falling) {
			std::reverse(returns.begin(), returns.end());
		}
		if(c.up_every != 0) {
			for(size_t i = c.up_from; i + 1 < c.up_to; i += c.up_every) {
				std::swap(returns[i], returns[i + 1]);
			}
		}
		if(c.order == shuffled) {
			std::shuffle(returns.begin(), returns.end(), random);
		}
		void *during = nullptr;
		{
			freelist_t::hold_t hold(freelist_t::returns_t::sorted);
			for(void *p : returns) {
				freelist_t::putback_node(SIZE, p);
			}
			during = freelist_t::gimme_node(SIZE);
		}
		EXPECT_EQ(during, head_before);

		std::vector<void *> taken;
		for(size_t i = 0; i < N; i++) {
			taken.push_back(freelist_t::gimme_node(SIZE));
		}
		if(c.kept) {
			EXPECT_TRUE(std::equal(taken.begin(), taken.end(), returns.rbegin()));
		}
		else {
			EXPECT_TRUE(slab_runs_rise(taken));
			std::vector<void *> a = taken, b = returns;
			std::sort(a.begin(), a.end());
			std::sort(b.begin(), b.end());
			EXPECT_EQ(a, b);
		}
		EXPECT_EQ(freelist_t::gimme_node(SIZE), free_before);
		in_use.insert(in_use.end(), taken.begin(), taken.end());
		in_use.push_back(during);
		in_use.push_back(free_before);
	}
	no_node_twice_then_give_back(in_use, SIZE);
}


// A slab taken during a sorting hold after its marks began has none: its
// nodes given back go straight to their list, and every node given back is
// there afterwards.
TEST(Freelist, ASortingHoldThatTakesANewSlabLosesNoNode)
{
	constexpr size_t SIZE = 128; // 255 nodes a chunk, some 63 chunks a slab
	std::vector<void *> nodes;
	// Enough returns out of order to start the marks.
	for(size_t i = 0; i < 20000; i++) {
		nodes.push_back(freelist_t::gimme_node(SIZE));
	}
	std::shuffle(nodes.begin(), nodes.end(), std::mt19937(5));
	{
		freelist_t::hold_t hold(freelist_t::returns_t::sorted);
		for(void *p : nodes) {
			freelist_t::putback_node(SIZE, p);
		}
		// Two slabs' worth of chunks: at least one slab new.
		const size_t chunks = freelist_t::chunk_count();
		std::vector<void *> fresh;
		while(freelist_t::chunk_count() < chunks + 130) {
			fresh.push_back(freelist_t::gimme_node(SIZE));
		}
		std::shuffle(fresh.begin(), fresh.end(), std::mt19937(3));
		for(void *p : fresh) {
			freelist_t::putback_node(SIZE, p);
		}
		nodes.insert(nodes.end(), fresh.begin(), fresh.end());
	}
	const size_t chunks_after = freelist_t::chunk_count();
	std::vector<void *> again;
	for(size_t i = 0; i < nodes.size(); i++) {
		again.push_back(freelist_t::gimme_node(SIZE));
	}
	EXPECT_EQ(freelist_t::chunk_count(), chunks_after);
	std::sort(nodes.begin(), nodes.end());
	std::sort(again.begin(), again.end());
	EXPECT_EQ(nodes, again);
	for(void *p : again) {
		freelist_t::putback_node(SIZE, p);
	}
}


// A slab taken during a sorting hold before its marks begin gets marks with
// the others: its nodes given back come out in address order with theirs,
// whether the marks begin during the hold (many returns out of order) or at
// its end (a few). The cases run in turn with their nodes kept in use, so
// marks left over from the case before would hand out a node twice.
TEST(Freelist, ASortingHoldSortsTheNodesOfASlabItTookBeforeItsMarks)
{
	constexpr size_t SIZE = 124; // 264 nodes a chunk
	const struct { const char *name; size_t returned; } cases[] = {
		{ "every node back: the marks begin during the hold", SIZE_MAX },
		{ "a few back: the marks taken at the hold's end", 3000 },
	};
	std::vector<void *> in_use;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<void *> fresh;
		std::vector<void *> returns;
		{
			freelist_t::hold_t hold(freelist_t::returns_t::sorted);
			// Two slabs' worth of chunks: at least one slab new.
			const size_t chunks = freelist_t::chunk_count();
			while(freelist_t::chunk_count() < chunks + 130) {
				fresh.push_back(freelist_t::gimme_node(SIZE));
			}
			returns = fresh;
			std::shuffle(returns.begin(), returns.end(), std::mt19937(13));
			returns.resize(std::min(returns.size(), c.returned));
			for(void *p : returns) {
				freelist_t::putback_node(SIZE, p);
			}
		}
		std::vector<void *> taken;
		for(size_t i = 0; i < returns.size(); i++) {
			taken.push_back(freelist_t::gimme_node(SIZE));
		}
		EXPECT_TRUE(slab_runs_rise(taken));
		std::vector<void *> a = taken, b = returns;
		std::sort(a.begin(), a.end());
		std::sort(b.begin(), b.end());
		EXPECT_EQ(a, b);
		std::vector<void *> kept = fresh;
		std::sort(kept.begin(), kept.end());
		std::vector<void *> still;
		std::set_difference(kept.begin(), kept.end(), b.begin(), b.end(), std::back_inserter(still));
		in_use.insert(in_use.end(), taken.begin(), taken.end());
		in_use.insert(in_use.end(), still.begin(), still.end());
	}
	no_node_twice_then_give_back(in_use, SIZE);
}


// putback_nodes gives back a run as putback_node calls from its last slot
// to its first would: outside a hold, under a plain one, and under a sorting
// hold whose returns stay as they came or are sorted, short or long enough
// for the marks to begin between the runs. The same nodes go back both ways
// in turn, and come out again in the same order.
TEST(Freelist, PutbackNodesGivesARunBackAsSoManyPutbacks)
{
	struct node_t
	{
		unsigned char bytes[20];
	};
	constexpr size_t SIZE = sizeof(node_t);
	enum hold_kind_t { none, plain, sorting };
	const struct { const char *name; hold_kind_t hold; size_t n; bool shuffled; } cases[] = {
		{ "no hold", none, 3000, true },
		{ "a plain hold", plain, 3000, true },
		{ "a sorting hold, falling", sorting, 3000, false },
		{ "a sorting hold, shuffled", sorting, 3000, true },
		{ "a sorting hold, falling, long", sorting, 40000, false },
		{ "a sorting hold, shuffled, long: the marks begin between the runs", sorting, 40000, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<node_t *> returns;
		for(size_t i = 0; i < c.n; i++) {
			returns.push_back(static_cast<node_t *>(freelist_t::gimme_node(SIZE)));
		}
		std::sort(returns.begin(), returns.end(), [](node_t *a, node_t *b) { return (uintptr_t)a > (uintptr_t)b; });
		if(c.shuffled) {
			std::shuffle(returns.begin(), returns.end(), std::mt19937(17));
		}
		// Runs of 1 to 7 slots, each given back from its last slot, so that
		// the nodes go back in the order of `returns`.
		std::vector<std::pair<size_t, size_t>> runs;
		std::vector<node_t *> slots(returns.size());
		for(size_t at = 0, len = 1; at < returns.size(); at += len, len = len % 7 + 1) {
			const size_t n = std::min(len, returns.size() - at);
			std::reverse_copy(returns.begin() + (ptrdiff_t)at, returns.begin() + (ptrdiff_t)(at + n), slots.begin() + (ptrdiff_t)at);
			runs.push_back({ at, n });
		}
		auto give_back = [&](bool as_runs) {
			{
				std::optional<freelist_t::hold_t> hold;
				if(c.hold != none) {
					hold.emplace(c.hold == sorting ? freelist_t::returns_t::sorted : freelist_t::returns_t::kept_in_lists);
				}
				for(const auto &[at, n] : runs) {
					if(as_runs) {
						freelist_t::putback_nodes<node_t>(slots.data() + at, n);
					}
					else {
						for(size_t i = n; i-- > 0;) {
							freelist_t::putback_node(SIZE, slots[at + i]);
						}
					}
				}
			}
			std::vector<void *> out;
			for(size_t i = 0; i < returns.size(); i++) {
				out.push_back(freelist_t::gimme_node(SIZE));
			}
			return out;
		};
		const std::vector<void *> one_by_one = give_back(false);
		std::vector<void *> a = one_by_one;
		std::vector<void *> b(returns.begin(), returns.end());
		std::sort(a.begin(), a.end());
		std::sort(b.begin(), b.end());
		ASSERT_EQ(a, b);
		EXPECT_EQ(give_back(true), one_by_one);
		for(node_t *p : returns) {
			freelist_t::putback_node(SIZE, p);
		}
	}
}


// Every class's nodes given back under a sorting hold come out again once
// each, and the nodes in use stay as they are. The classes' chunks lie side
// by side in their slabs, so their marks share words; during the hold a
// chunk of each class is made, its nodes taken and given back, holds inside
// it give back nodes and an object is made and freed. Both ends of a hold
// run: returns shuffled link the marks in address order, returns falling
// leave the chains as they came.
TEST(Freelist, ASortingHoldHandsEveryClassesReturnsOutOnce)
{
	std::vector<size_t> sizes{ 1 };
	for(size_t s = 12; s <= 128; s += 4) {
		sizes.push_back(s);
	}
	const struct { const char *name; bool shuffled; } cases[] = {
		{ "shuffled", true },
		{ "falling", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Per class: the nodes in use, each filled with its tag, and those
		// given back since the hold began.
		struct class_nodes_t
		{
			size_t size;
			std::set<unsigned char *> in_use;
			std::set<unsigned char *> given_back;
		};
		std::vector<class_nodes_t> classes;
		for(size_t s : sizes) {
			classes.push_back({ s, {}, {} });
		}
		auto tag_of = [](const unsigned char *p) { return (unsigned char)(((uintptr_t)p >> 2) * 37 + 1); };
		auto take = [&](class_nodes_t &k) {
			auto *p = static_cast<unsigned char *>(freelist_t::gimme_node(k.size));
			memset(p, tag_of(p), k.size);
			k.given_back.erase(p);
			EXPECT_TRUE(k.in_use.insert(p).second) << "a node in use handed out again";
			return p;
		};
		auto give_back = [&](class_nodes_t &k, unsigned char *p) {
			k.in_use.erase(p);
			freelist_t::putback_node(k.size, p);
			k.given_back.insert(p);
		};
		// About a chunk and a half of each class, taken in turn.
		for(size_t round = 0;; round++) {
			bool more = false;
			for(class_nodes_t &k : classes) {
				if(round < 32764 * 3 / 2 / freelist_t::size_class(k.size)) {
					take(k);
					more = true;
				}
			}
			if(!more) {
				break;
			}
		}
		// Every other node goes back, in one order over all classes.
		std::vector<std::pair<unsigned char *, class_nodes_t *>> returns;
		for(class_nodes_t &k : classes) {
			bool odd = false;
			for(unsigned char *p : k.in_use) {
				if((odd = !odd)) {
					returns.push_back({ p, &k });
				}
			}
		}
		std::sort(returns.begin(), returns.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
		if(c.shuffled) {
			std::shuffle(returns.begin(), returns.end(), std::mt19937(11));
		}
		{
			freelist_t::hold_t hold(freelist_t::returns_t::sorted);
			for(const auto &r : returns) {
				give_back(*r.second, r.first);
			}
			for(class_nodes_t &k : classes) {
				// A chunk made during the hold; the first of its nodes back.
				const size_t chunks = freelist_t::chunk_count();
				size_t taken = 0;
				unsigned char *fresh = nullptr;
				while(freelist_t::chunk_count() == chunks) {
					fresh = take(k);
					ASSERT_LT(++taken, (size_t)1 << 24) << "class " << k.size;
				}
				unsigned char *next = take(k);
				give_back(k, next);
				give_back(k, fresh);
				{
					freelist_t::hold_t inner;
					give_back(k, *k.in_use.begin());
				}
				{
					freelist_t::hold_t inner(freelist_t::returns_t::sorted);
					give_back(k, *k.in_use.rbegin());
				}
				// An object made and freed, as a destructor may.
				give_back(k, take(k));
			}
		}
		for(class_nodes_t &k : classes) {
			SCOPED_TRACE(k.size);
			const std::vector<unsigned char *> expected(k.given_back.begin(), k.given_back.end());
			std::vector<unsigned char *> again;
			for(size_t i = 0; i < expected.size(); i++) {
				again.push_back(take(k));
			}
			std::sort(again.begin(), again.end());
			EXPECT_EQ(again, expected);
			size_t spoilt = 0;
			for(const unsigned char *p : k.in_use) {
				spoilt += !std::all_of(p, p + k.size, [&](unsigned char x) { return x == tag_of(p); });
			}
			EXPECT_EQ(spoilt, 0u);
			for(unsigned char *p : k.in_use) {
				freelist_t::putback_node(k.size, p);
			}
		}
	}
}


// A thread holding the pool takes and gives back nodes without the lock
// (also through a hold inside its hold, and asking for the chunks), while
// the other threads' takes wait: none of theirs begins and ends inside one
// hold, and no node is handed to two threads. Every other hold sorts its
// returns.
TEST(Freelist, AHoldKeepsTheOtherThreadsOutAndItsOwnTakesWork)
{
	constexpr size_t SIZE = 28;
	// Odd while the main thread holds the pool; one more at each change.
	std::atomic<unsigned> hold_count{0};
	std::atomic<bool> stop{false};
	std::atomic<int> started{0};
	auto other = [&](unsigned char tag, int &inside) {
		started++;
		std::vector<void *> held;
		bool intact = true;
		while(!stop.load()) {
			const unsigned first = hold_count.load();
			void *p = freelist_t::gimme_node(SIZE);
			inside += (first & 1) && hold_count.load() == first;
			memset(p, tag, SIZE);
			held.push_back(p);
			if(held.size() >= 64) {
				for(void *node : held) {
					const auto *b = static_cast<const unsigned char *>(node);
					intact = intact && std::all_of(b, b + SIZE, [&](unsigned char x) { return x == tag; });
					const unsigned before = hold_count.load();
					freelist_t::putback_node(SIZE, node);
					inside += (before & 1) && hold_count.load() == before;
				}
				held.clear();
			}
		}
		for(void *node : held) {
			freelist_t::putback_node(SIZE, node);
		}
		return intact;
	};
	bool ok[3] = {};
	int inside[3] = {};
	std::vector<std::thread> threads;
	for(int t = 0; t < 3; t++) {
		threads.emplace_back([&, t] { ok[t] = other((unsigned char)(t + 1), inside[t]); });
	}
	while(started.load() < 3) {
		std::this_thread::yield();
	}
	bool own_intact = true;
	for(int round = 0; round < 200; round++) {
		std::vector<void *> mine;
		{
			freelist_t::hold_t hold(round % 2 ? freelist_t::returns_t::sorted : freelist_t::returns_t::kept_in_lists);
			hold_count++;
			for(int i = 0; i < 50; i++) {
				mine.push_back(freelist_t::gimme_node(SIZE));
				memset(mine.back(), 0xEE, SIZE);
				if(i % 10 == 0) {
					freelist_t::hold_t inner;
					freelist_t::putback_node(SIZE, freelist_t::gimme_node(SIZE));
				}
			}
			EXPECT_GT(freelist_t::chunk_count(), 0u);
			for(size_t i = 0; i < mine.size(); i += 2) {
				freelist_t::putback_node(SIZE, mine[i]);
				mine[i] = nullptr;
			}
			hold_count++;
		}
		for(void *node : mine) {
			if(node != nullptr) {
				const auto *b = static_cast<const unsigned char *>(node);
				own_intact = own_intact && std::all_of(b, b + SIZE, [](unsigned char x) { return x == 0xEE; });
				freelist_t::putback_node(SIZE, node);
			}
		}
	}
	stop = true;
	for(auto &t : threads) {
		t.join();
	}
	EXPECT_TRUE(own_intact);
	for(int t = 0; t < 3; t++) {
		EXPECT_TRUE(ok[t]) << "thread " << t;
		EXPECT_EQ(inside[t], 0) << "thread " << t << ": takes or returns inside a hold";
	}
	// Released: the pool's lock is free for every thread again.
	std::thread([] { freelist_t::putback_node(SIZE, freelist_t::gimme_node(SIZE)); }).join();
}


TEST(FreelistDeathTest, FreeAllNodesReportsEveryChunk)
{
	// Runs in a child process: afterwards every node handed out is invalid.
	EXPECT_EXIT({
		freelist_t::putback_node(40, freelist_t::gimme_node(40));
		freelist_t::putback_node(44, freelist_t::gimme_node(44));
		{
			// Marks for the slabs, which the freeing lets go of with them.
			freelist_t::hold_t hold(freelist_t::returns_t::sorted);
			freelist_t::putback_node(40, freelist_t::gimme_node(40));
		}
		const size_t chunks = freelist_t::chunk_count();
		::testing::internal::CaptureStdout();
		freelist_t::free_all_nodes();
		const std::string out = ::testing::internal::GetCapturedStdout();
		size_t lines = 0;
		for(size_t pos = out.find("freelist_t::free_all_nodes(): free node "); pos != std::string::npos;
		    pos = out.find("freelist_t::free_all_nodes(): free node ", pos + 1)) {
			lines++;
		}
		const bool ok = chunks >= 2 && lines == chunks && freelist_t::chunk_count() == 0
			&& out.rfind("freelist_t::free_all_nodes(): frees all list memory\n", 0) == 0
			&& out.find("freelist_t::free_all_nodes(): zeroing\nfreelist_t::free_all_nodes(): ok\n") != std::string::npos;
		// the pool works again afterwards, a sorting hold too
		void *p = freelist_t::gimme_node(40);
		{
			freelist_t::hold_t hold(freelist_t::returns_t::sorted);
			freelist_t::putback_node(40, p);
		}
		const bool again = p != nullptr && freelist_t::gimme_node(40) == p;
		fprintf(stderr, ok && again ? "all freed" : "wrong: %s", out.c_str());
		// Without the static destructors: containers that earlier tests of
		// this process filled hold nodes the freeing made invalid.
		std::_Exit(ok && again ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "all freed");
}

}

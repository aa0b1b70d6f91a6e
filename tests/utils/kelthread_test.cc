#include "utils/kelthread.h"

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(ThreadBarrier, SinglePartyNeverBlocksAndAlwaysCompletes)
{
	kelthread_barrier_t b;
	ASSERT_EQ(kelthread_barrier_init(&b, nullptr, 1), 0);
	for(int i = 0; i < 100; i++) {
		EXPECT_EQ(kelthread_barrier_wait(&b), 1);
	}
	EXPECT_EQ(kelthread_barrier_destroy(&b), 0);
}

TEST(ThreadBarrier, ZeroPartiesIsRefused)
{
	kelthread_barrier_t b;
	errno = 0;
	EXPECT_EQ(kelthread_barrier_init(&b, nullptr, 0), -1);
	EXPECT_EQ(errno, EINVAL);
}

// Every thread records the cycle it has reached before each meeting. After
// leaving cycle c, every other thread must have reached c (it arrived) and
// may be at most at c + 1 (it cannot pass the next meeting without us).
// Exactly one thread per cycle is told it completed the cycle.
static void run_cycles(unsigned parties, int cycles)
{
	kelthread_barrier_t b;
	ASSERT_EQ(kelthread_barrier_init(&b, nullptr, parties), 0);
	std::vector<std::atomic<int>> reached(parties);
	std::vector<std::atomic<int>> completers(cycles);
	for(auto &r : reached) {
		r = -1;
	}
	for(auto &c : completers) {
		c = 0;
	}
	std::atomic<int> order_errors{0};

	auto worker = [&](unsigned self) {
		for(int c = 0; c < cycles; c++) {
			reached[self].store(c);
			if(kelthread_barrier_wait(&b) == 1) {
				completers[c]++;
			}
			for(unsigned other = 0; other < parties; other++) {
				const int at = reached[other].load();
				if(at < c || at > c + 1) {
					order_errors++;
				}
			}
		}
	};
	std::vector<std::thread> threads;
	for(unsigned t = 0; t < parties; t++) {
		threads.emplace_back(worker, t);
	}
	for(auto &t : threads) {
		t.join();
	}
	EXPECT_EQ(order_errors.load(), 0);
	int wrong = 0;
	for(auto &c : completers) {
		wrong += c.load() != 1;
	}
	EXPECT_EQ(wrong, 0) << "cycles without exactly one completing thread";
	EXPECT_EQ(kelthread_barrier_destroy(&b), 0);
}

TEST(ThreadBarrier, TwoPartiesStayInStepOverManyCycles)
{
	run_cycles(2, 5000);
}

TEST(ThreadBarrier, ManyPartiesStayInStep)
{
	run_cycles(8, 1000);
}

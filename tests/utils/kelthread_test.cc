#include "utils/kelthread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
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

// The drawing threads' pattern: the workers wait for the start, do their
// share and arrive at the end without waiting; the main thread waits at the
// end and must find every share of this cycle done.
TEST(ThreadBarrier, AWaiterFindsTheWorkOfThoseThatArriveWithoutWaiting)
{
	const unsigned workers = 3;
	const int cycles = 2000;
	kelthread_barrier_t start, end;
	ASSERT_EQ(kelthread_barrier_init(&start, nullptr, workers + 1), 0);
	ASSERT_EQ(kelthread_barrier_init(&end, nullptr, workers + 1), 0);
	// Plain memory: the barriers alone must order it.
	std::vector<int> share(workers, -1);
	int cycle = 0;
	bool quit = false;
	std::vector<std::thread> threads;
	for(unsigned t = 0; t < workers; t++) {
		threads.emplace_back([&, t] {
			for(;;) {
				kelthread_barrier_wait(&start);
				if(quit) {
					return;
				}
				share[t] = cycle;
				kelthread_barrier_arrive(&end);
			}
		});
	}
	int missing = 0;
	for(; cycle < cycles; cycle++) {
		kelthread_barrier_wait(&start);
		kelthread_barrier_wait(&end);
		for(unsigned t = 0; t < workers; t++) {
			missing += share[t] != cycle;
		}
	}
	quit = true;
	kelthread_barrier_wait(&start);
	for(auto &t : threads) {
		t.join();
	}
	EXPECT_EQ(missing, 0) << "shares not done when the end was passed";
}

// The drawing workers wait a whole frame: by the time the last thread
// arrives they sleep, and the arrival must wake every one of them, in each
// cycle. A waiter left asleep fails the check instead of hanging the run.
TEST(ThreadBarrier, WaitersAsleepWakeWhenTheLastArrives)
{
	const int sleepers = 3, cycles = 3;
	// Kept alive past the test for threads a failure leaves asleep.
	struct shared_t
	{
		kelthread_barrier_t b;
		std::atomic<int> passed{0};
	};
	auto *shared = new shared_t;
	kelthread_barrier_t &b = shared->b;
	std::atomic<int> &passed = shared->passed;
	ASSERT_EQ(kelthread_barrier_init(&b, nullptr, sleepers + 1), 0);
	std::vector<std::thread> threads;
	for(int t = 0; t < sleepers; t++) {
		threads.emplace_back([shared] {
			for(int c = 0; c < cycles; c++) {
				kelthread_barrier_wait(&shared->b);
				shared->passed++;
			}
		});
	}
	bool all_woke = true;
	for(int c = 1; c <= cycles && all_woke; c++) {
		while(b.count.load() < sleepers) {
			std::this_thread::yield();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		kelthread_barrier_arrive(&b);
		const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while(passed.load() < c * sleepers && std::chrono::steady_clock::now() < give_up) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		all_woke = passed.load() == c * sleepers;
	}
	EXPECT_TRUE(all_woke) << passed.load() << " passes of " << sleepers * cycles;
	for(auto &t : threads) {
		if(all_woke) {
			t.join();
		}
		else {
			t.detach();
		}
	}
	if(all_woke) {
		delete shared;
	}
}

// A thread that could not be started is counted out while the others wait
// already: the next arrival releases them.
TEST(ThreadBarrier, CountingOutAThreadReleasesTheWaitingOnes)
{
	kelthread_barrier_t b;
	ASSERT_EQ(kelthread_barrier_init(&b, nullptr, 4), 0);
	std::atomic<int> left{0};
	std::vector<std::thread> threads;
	for(int t = 0; t < 2; t++) {
		threads.emplace_back([&] {
			kelthread_barrier_wait(&b);
			left++;
		});
	}
	while(b.count.load() < 2) {
		std::this_thread::yield();
	}
	kelthread_barrier_set_count(&b, 3);
	EXPECT_EQ(kelthread_barrier_wait(&b), 1);
	for(auto &t : threads) {
		t.join();
	}
	EXPECT_EQ(left.load(), 2);
	// The next cycle waits for the three.
	threads.clear();
	for(int t = 0; t < 2; t++) {
		threads.emplace_back([&] { kelthread_barrier_wait(&b); });
	}
	kelthread_barrier_wait(&b);
	for(auto &t : threads) {
		t.join();
	}
}

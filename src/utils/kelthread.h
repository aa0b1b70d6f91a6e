#ifndef UTILS_KELTHREAD_H
#define UTILS_KELTHREAD_H

// The reusable thread barrier of the drawing threads and the buffered
// savegame stream. It behaves the same on every platform.

#include <atomic>

// A reusable barrier: a fixed number of threads meet at it again and again,
// and none leaves a meeting before all have arrived. Built on atomics: a
// waiter sleeps on the cycle number (after a short spin without yielding)
// until the last arriver moves it on, so waking the waiters takes
// no lock that they would then queue for.
struct kelthread_barrier_t
{
	std::atomic<int> count;       // threads arrived in the current cycle, 0 between cycles
	std::atomic<int> n;           // threads the barrier waits for
	std::atomic<unsigned> cycle;  // advanced by the last arriver; lets waiters tell a
	                              // completed cycle from a spurious wake-up
};

// Prepares a barrier for n threads; `attr` is ignored (pass null).
// Returns 0, or -1 (errno EINVAL) for n == 0.
int kelthread_barrier_init(kelthread_barrier_t *barrier, const void *attr, unsigned n);

// Blocks until n threads (the caller included) have arrived in this cycle.
// The thread that completes the cycle gets 1, all others 0.
int kelthread_barrier_wait(kelthread_barrier_t *barrier);

// Arrives without waiting for the others: for a thread that has nothing to
// do after the meeting but to meet again, while another thread waits at it
// for the work to be done. What the caller wrote before arriving is seen by
// every thread that leaves the cycle. Returns 1 when it completed the cycle.
int kelthread_barrier_arrive(kelthread_barrier_t *barrier);

// Changes the number of threads the barrier waits for, also for the cycle
// under way (a thread that can no longer come is counted out). n > 0.
void kelthread_barrier_set_count(kelthread_barrier_t *barrier, unsigned n);

// Returns 0; the barrier holds nothing to release.
int kelthread_barrier_destroy(kelthread_barrier_t *barrier);

#endif

#ifndef UTILS_KELTHREAD_H
#define UTILS_KELTHREAD_H

// The reusable thread barrier of the drawing threads and the buffered
// savegame stream. It behaves the same on every platform.

#include <pthread.h>

// A reusable barrier: a fixed number of threads meet at it again and again,
// and none leaves a meeting before all have arrived. Built on a mutex and a
// condition variable so that it behaves the same on every platform.
struct kelthread_barrier_t
{
	pthread_mutex_t mutex;
	pthread_cond_t cond;
	int count;          // threads arrived in the current cycle, 0 between cycles
	int n;              // threads the barrier waits for
	unsigned cycle;     // advanced by the last arriver; lets waiters tell a
	                    // completed cycle from a spurious wake-up
};

// Prepares a barrier for n threads; `attr` is ignored (pass null).
// Returns 0, or -1 (errno EINVAL for n == 0, or when the mutex or the
// condition variable cannot be set up).
int kelthread_barrier_init(kelthread_barrier_t *barrier, const void *attr, unsigned n);

// Blocks until n threads (the caller included) have arrived in this cycle.
// The thread that completes the cycle gets 1, all others 0.
int kelthread_barrier_wait(kelthread_barrier_t *barrier);

// Releases the mutex and the condition variable; returns 0.
int kelthread_barrier_destroy(kelthread_barrier_t *barrier);

#endif

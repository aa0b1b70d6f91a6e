// The reusable thread barrier over atomics.

#include "kelthread.h"

#include <cerrno>

namespace {

// Counts the caller in; true when it was the last of the cycle, which then
// starts the next one and wakes the sleepers.
bool arrive(kelthread_barrier_t *barrier)
{
	// The read-modify-writes of the count chain every arriver's writes to
	// the last one, and its release of the cycle hands them on to all.
	if(barrier->count.fetch_add(1, std::memory_order_acq_rel) + 1 < barrier->n.load(std::memory_order_acquire)) {
		return false;
	}
	barrier->count.store(0, std::memory_order_relaxed);
	barrier->cycle.fetch_add(1, std::memory_order_acq_rel);
	barrier->cycle.notify_all();
	return true;
}

}


int kelthread_barrier_init(kelthread_barrier_t *barrier, const void * /*attr*/, unsigned n)
{
	if(n == 0) {
		errno = EINVAL;
		return -1;
	}
	barrier->count.store(0, std::memory_order_relaxed);
	barrier->n.store((int)n, std::memory_order_relaxed);
	barrier->cycle.store(0, std::memory_order_release);
	return 0;
}


int kelthread_barrier_wait(kelthread_barrier_t *barrier)
{
	// Read before arriving: the cycle cannot move on without this thread,
	// and afterwards the last arriver may have moved it on already.
	const unsigned my_cycle = barrier->cycle.load(std::memory_order_acquire);
	if(arrive(barrier)) {
		return 1;
	}
	while(barrier->cycle.load(std::memory_order_acquire) == my_cycle) {
		barrier->cycle.wait(my_cycle, std::memory_order_acquire);
	}
	return 0;
}


int kelthread_barrier_arrive(kelthread_barrier_t *barrier)
{
	return arrive(barrier) ? 1 : 0;
}


void kelthread_barrier_set_count(kelthread_barrier_t *barrier, unsigned n)
{
	barrier->n.store((int)n, std::memory_order_release);
}


int kelthread_barrier_destroy(kelthread_barrier_t *)
{
	return 0;
}

// The reusable thread barrier over atomics.

#include "kelthread.h"

#include <cerrno>

#ifdef __linux__
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The drawing workers wait a whole frame at their barrier, with the
// simulation running meanwhile: the standard wait's spin, which yields the
// core a dozen times before it sleeps, only costs them switches there. So
// a waiter spins briefly without yielding (the main thread's wait for the
// stripes is often that short) and then sleeps on the cycle's futex.
constexpr int SPINS_BEFORE_SLEEP = 64;

void sleep_while_cycle(std::atomic<unsigned> &cycle, unsigned my_cycle)
{
	for(int i = 0; i < SPINS_BEFORE_SLEEP; i++) {
		if(cycle.load(std::memory_order_acquire) != my_cycle) {
			return;
		}
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#endif
	}
#ifdef __linux__
	static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) && std::atomic<unsigned>::is_always_lock_free);
	// Returns at once when the cycle moved on before the call (EAGAIN);
	// the caller's loop tells a spurious wake-up from a completed cycle.
	syscall(SYS_futex, static_cast<void *>(&cycle), FUTEX_WAIT_PRIVATE, my_cycle, nullptr, nullptr, 0);
#else
	cycle.wait(my_cycle, std::memory_order_acquire);
#endif
}

void wake_cycle(std::atomic<unsigned> &cycle)
{
#ifdef __linux__
	syscall(SYS_futex, static_cast<void *>(&cycle), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
	cycle.notify_all();
#endif
}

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
	wake_cycle(barrier->cycle);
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
		sleep_while_cycle(barrier->cycle, my_cycle);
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

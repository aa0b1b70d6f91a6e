// The reusable thread barrier over a mutex and a condition variable.

#include "kelthread.h"

#include <cerrno>

int kelthread_barrier_init(kelthread_barrier_t *barrier, const void * /*attr*/, unsigned n)
{
	if(n == 0) {
		errno = EINVAL;
		return -1;
	}
	if(pthread_mutex_init(&barrier->mutex, nullptr) != 0) {
		return -1;
	}
	if(pthread_cond_init(&barrier->cond, nullptr) != 0) {
		pthread_mutex_destroy(&barrier->mutex);
		return -1;
	}
	barrier->count = 0;
	barrier->n = (int)n;
	barrier->cycle = 0;
	return 0;
}


int kelthread_barrier_wait(kelthread_barrier_t *barrier)
{
	pthread_mutex_lock(&barrier->mutex);
	barrier->count++;
	if(barrier->count < barrier->n) {
		// The last arriver may start the next cycle before we run again, so
		// wait for our own cycle number to move on rather than for the count.
		const unsigned my_cycle = barrier->cycle;
		while(barrier->cycle == my_cycle) {
			pthread_cond_wait(&barrier->cond, &barrier->mutex);
		}
		pthread_mutex_unlock(&barrier->mutex);
		return 0;
	}
	barrier->count = 0;
	barrier->cycle++;
	pthread_cond_broadcast(&barrier->cond);
	pthread_mutex_unlock(&barrier->mutex);
	return 1;
}


int kelthread_barrier_destroy(kelthread_barrier_t *barrier)
{
	pthread_cond_destroy(&barrier->cond);
	pthread_mutex_destroy(&barrier->mutex);
	return 0;
}

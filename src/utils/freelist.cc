// The node pool: free lists per size class, refilled in chunks.

#include "freelist.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <thread>

#include "../kelmem.h"

namespace freelist_pool {

// The rare waiter spins briefly and then yields its time slice, out of line
// so that the common path keeps few registers. Nothing blocking runs under
// the lock except the refill of an empty size class from the heap.
[[gnu::noinline]] void wait_for_pool()
{
	do {
		for(unsigned spins = 0; locked.load(std::memory_order_relaxed); spins++) {
			if(spins >= 64) {
				std::this_thread::yield();
			}
#if defined(__x86_64__) || defined(__i386__)
			else {
				__builtin_ia32_pause();
			}
#endif
		}
	} while(locked.exchange(true, std::memory_order_acquire));
}

}

namespace {

using namespace freelist_pool;

// Every chunk starts with a link to the chunk taken before it.
struct chunk_t { chunk_t *prev; };
chunk_t *chunk_list = nullptr;
size_t chunks = 0;

// The lock, or nothing on a thread that holds the pool.
class pool_lock_t
{
public:
	pool_lock_t() : take(!freelist_pool::held_here)
	{
		if(take) {
			freelist_pool::lock();
		}
	}
	~pool_lock_t()
	{
		if(take) {
			freelist_pool::unlock();
		}
	}
	pool_lock_t(const pool_lock_t &) = delete;
	pool_lock_t &operator=(const pool_lock_t &) = delete;

private:
	const bool take;
};

constexpr size_t CHUNK_NODE_BYTES = 32764;

// Chunks are cut one after another from slabs of 2 MB taken on huge pages
// where the system has them: a map holds a ground and a way for many of its
// tiles, and a route search reads them all over the map, so with small
// pages nearly every read of one would also miss the address translation.
constexpr size_t SLAB_BYTES = (size_t)2 << 20;
// Every slab starts with a link to the slab taken before it.
struct slab_t { slab_t *prev; };
slab_t *slab_list = nullptr;
char *slab_free = nullptr;
char *slab_end = nullptr;

// Memory for a chunk of `bytes`, 16-byte aligned.
char *take_chunk_memory(size_t bytes)
{
	bytes = (bytes + 15) & ~(size_t)15;
	if(slab_free == nullptr || (size_t)(slab_end - slab_free) < bytes) {
		char *mem = static_cast<char *>(xmalloc_huge(SLAB_BYTES));
		slab_t *slab = reinterpret_cast<slab_t *>(mem);
		slab->prev = slab_list;
		slab_list = slab;
		slab_free = mem + 16;
		slab_end = mem + SLAB_BYTES;
	}
	char *chunk = slab_free;
	slab_free += bytes;
	return chunk;
}

// The pooled class of `size`, or 0 for a size served by the heap. The large
// case is decided before rounding, so that no size can wrap around.
size_t pooled_class(size_t size)
{
	if(size <= 8) {
		return 8;
	}
	if(size > MAX_POOLED) {
		return 0;
	}
	return (size + 3) & ~(size_t)3;
}

}


size_t freelist_t::size_class(size_t size)
{
	return pooled_class(size);
}


size_t freelist_t::chunk_count()
{
	pool_lock_t lock;
	return chunks;
}


namespace freelist_pool {

[[gnu::noinline]] void *refill(size_t s)
{
	const size_t n = CHUNK_NODE_BYTES / s;
	char *mem = take_chunk_memory(sizeof(chunk_t) + n * s);
	chunk_t *chunk = reinterpret_cast<chunk_t *>(mem);
	chunk->prev = chunk_list;
	chunk_list = chunk;
	chunks++;
	// Thread the nodes so that the first node of the chunk is handed out first.
	char *nodes = mem + sizeof(chunk_t);
	for(size_t i = 0; i < n; i++) {
		set_link(nodes + i * s, (i + 1 < n) ? nodes + (i + 1) * s : nullptr);
	}
	return nodes;
}


void *take_from_heap(size_t size)
{
	return size == 0 ? nullptr : xmalloc(size);
}


void give_to_heap(void *p)
{
	guarded_free(p);
}

}


void freelist_t::free_all_nodes()
{
	printf("freelist_t::free_all_nodes(): frees all list memory\n");
	while(chunk_list) {
		chunk_t *prev = chunk_list->prev;
		printf("freelist_t::free_all_nodes(): free node %p (next %p)\n", (void *)chunk_list, (void *)prev);
		chunk_list = prev;
	}
	while(slab_list) {
		slab_t *prev = slab_list->prev;
		guarded_free(slab_list);
		slab_list = prev;
	}
	slab_free = nullptr;
	slab_end = nullptr;
	chunks = 0;
	printf("freelist_t::free_all_nodes(): zeroing\n");
	for(void *&list : free_lists) {
		list = nullptr;
	}
	printf("freelist_t::free_all_nodes(): ok\n");
	fflush(stdout);
}

// The node pool: free lists per size class, refilled in chunks.

#include "freelist.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <thread>

#include "../kelmem.h"

namespace {

// A free node holds the link to the next free node of its class in its first
// pointer-sized word. Nodes of the classes 12, 20, 28, ... lie only 4-byte
// aligned, so the link is read and written bytewise, never through a
// pointer-typed lvalue.
void *get_link(const void *node)
{
	void *next;
	memcpy(&next, node, sizeof(next));
	return next;
}

void set_link(void *node, void *next)
{
	memcpy(node, &next, sizeof(next));
}

// Free list heads indexed by class size / 4 (index 2 .. 32 used).
constexpr size_t MAX_POOLED = 128;
void *free_lists[MAX_POOLED / 4 + 1];

// Every chunk starts with a link to the chunk taken before it.
struct chunk_t { chunk_t *prev; };
chunk_t *chunk_list = nullptr;
size_t chunks = 0;

// The pool's lock. A node is taken or given back in a handful of
// instructions, millions of times in a savegame load, so a lock word that
// is taken with one atomic exchange and released with one store costs far
// less than a mutex's library calls. The rare waiter spins briefly and
// then yields its time slice, out of line so that the common path keeps
// few registers. Nothing blocking runs under it except the refill of an
// empty size class from the heap.
std::atomic<bool> pool_locked{false};

[[gnu::noinline]] void wait_for_pool()
{
	do {
		for(unsigned spins = 0; pool_locked.load(std::memory_order_relaxed); spins++) {
			if(spins >= 64) {
				std::this_thread::yield();
			}
#if defined(__x86_64__) || defined(__i386__)
			else {
				__builtin_ia32_pause();
			}
#endif
		}
	} while(pool_locked.exchange(true, std::memory_order_acquire));
}

inline void lock_pool()
{
	if(pool_locked.exchange(true, std::memory_order_acquire)) {
		wait_for_pool();
	}
}

inline void unlock_pool()
{
	pool_locked.store(false, std::memory_order_release);
}

class pool_lock_t
{
public:
	pool_lock_t() { lock_pool(); }
	~pool_lock_t() { unlock_pool(); }
	pool_lock_t(const pool_lock_t &) = delete;
	pool_lock_t &operator=(const pool_lock_t &) = delete;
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


namespace {

// Fills the empty list of class s from a new chunk and returns its first
// node; under the pool's lock.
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

// The pooled class of a size from 1 to MAX_POOLED, as pooled_class.
inline size_t class_of(size_t size)
{
	return size <= 8 ? 8 : (size + 3) & ~(size_t)3;
}

}


void *freelist_t::gimme_node(size_t size)
{
	// One test for both 0 and the sizes the heap serves.
	if(size - 1 >= MAX_POOLED) {
		return size == 0 ? nullptr : xmalloc(size);
	}
	void *&list = free_lists[class_of(size) / 4];
	pool_lock_t lock;
	void *node = list;
	if(node == nullptr) {
		node = refill(class_of(size));
	}
	list = get_link(node);
	return node;
}


void freelist_t::putback_node(size_t size, void *p)
{
	if(p == nullptr || size == 0) {
		return;
	}
	if(size > MAX_POOLED) {
		guarded_free(p);
		return;
	}
	void *&list = free_lists[class_of(size) / 4];
	pool_lock_t lock;
	set_link(p, list);
	list = p;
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

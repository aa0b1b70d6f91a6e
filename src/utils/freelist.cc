// The node pool: free lists per size class, refilled in chunks.

#include "freelist.h"

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include <sys/mman.h>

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

class pool_lock_t
{
public:
	pool_lock_t() { freelist_pool::lock(); }
	~pool_lock_t() { freelist_pool::unlock(); }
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

// Slabs a filler faulted in, linked through their first word as the slab
// list is, under the pool's lock.
slab_t *ready_slabs = nullptr;
size_t ready_slabs_count = 0;
// Counts the ready slabs taken (and a filler's end): its filler sleeps on it.
std::atomic<unsigned> ready_slab_changes{0};

// Memory for a chunk of `bytes`, 16-byte aligned.
char *take_chunk_memory(size_t bytes)
{
	bytes = (bytes + 15) & ~(size_t)15;
	if(slab_free == nullptr || (size_t)(slab_end - slab_free) < bytes) {
		char *mem;
		if(ready_slabs != nullptr) {
			mem = reinterpret_cast<char *>(ready_slabs);
			ready_slabs = ready_slabs->prev;
			ready_slabs_count--;
			ready_slab_changes.fetch_add(1, std::memory_order_relaxed);
			ready_slab_changes.notify_one();
		}
		else {
			mem = static_cast<char *>(xmalloc_huge(SLAB_BYTES));
		}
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


size_t freelist_t::ready_slab_count()
{
	pool_lock_t lock;
	return ready_slabs_count;
}


namespace {

// The filler's thread: tops the ready slabs up to `ahead` until told to stop.
class slab_filler_thread_t
{
public:
	explicit slab_filler_thread_t(size_t ahead) : ahead(ahead) {}

	void run()
	{
		for(;;) {
			const unsigned seen = ready_slab_changes.load(std::memory_order_acquire);
			if(stop.load(std::memory_order_acquire)) {
				return;
			}
			size_t ready;
			{
				pool_lock_t lock;
				ready = ready_slabs_count;
			}
			if(ready >= ahead) {
				// Woken when the pool takes a ready slab or the filler ends.
				ready_slab_changes.wait(seen, std::memory_order_acquire);
				continue;
			}
			void *mem = try_malloc_huge(SLAB_BYTES);
			if(mem == nullptr) {
				// The pool asks for its slabs itself, with the fatal error
				// of an exhausted heap on its own thread.
				return;
			}
			fault_in(static_cast<char *>(mem));
			pool_lock_t lock;
			slab_t *slab = static_cast<slab_t *>(mem);
			slab->prev = ready_slabs;
			ready_slabs = slab;
			ready_slabs_count++;
		}
	}

	std::atomic<bool> stop{false};
	std::thread thread;

private:
	// A slab's contents are undefined to the pool, so its pages may simply
	// be written; the kernel is asked to fault them in at once first.
	static void fault_in(char *mem)
	{
#ifdef MADV_POPULATE_WRITE
		if(madvise(mem, SLAB_BYTES, MADV_POPULATE_WRITE) == 0) {
			return;
		}
#endif
		for(size_t i = 0; i < SLAB_BYTES; i += 4096) {
			static_cast<volatile char *>(mem)[i] = 0;
		}
	}

	const size_t ahead;
};

}


freelist_t::slab_filler_t::slab_filler_t(size_t bytes)
{
	// The records take a slab every few milliseconds, and a slab is faulted
	// in in a fraction of that: two ahead keep up, and what stays ready
	// after the work is little.
	const size_t ahead = bytes / SLAB_BYTES < 2 ? bytes / SLAB_BYTES : 2;
	if(ahead == 0) {
		return;
	}
	auto *filler = new slab_filler_thread_t(ahead);
	try {
		filler->thread = std::thread([filler] { filler->run(); });
	}
	catch(const std::system_error &) {
		// No thread: the pool faults its slabs in itself.
		delete filler;
		return;
	}
	thread = filler;
}


freelist_t::slab_filler_t::~slab_filler_t()
{
	auto *filler = static_cast<slab_filler_thread_t *>(thread);
	if(filler == nullptr) {
		return;
	}
	filler->stop.store(true, std::memory_order_release);
	ready_slab_changes.fetch_add(1, std::memory_order_release);
	ready_slab_changes.notify_all();
	filler->thread.join();
	delete filler;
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
	while(ready_slabs) {
		slab_t *prev = ready_slabs->prev;
		guarded_free(ready_slabs);
		ready_slabs = prev;
	}
	ready_slabs_count = 0;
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

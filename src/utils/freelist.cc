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

// Every chunk starts with a link to the chunk taken before it and the size
// of its nodes (the sorting hold's end walks the chunks).
struct chunk_t
{
	chunk_t *prev;
	size_t node_size;
};
static_assert(sizeof(chunk_t) % 4 == 0, "nodes start on the sorting marks' 4-byte grid");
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
// Every slab starts with a link to the slab taken before it and, during a
// sorting hold, its marks (null outside one, and for a slab taken during
// it). Slabs are aligned to their size, so a node's slab is its address
// rounded down.
struct slab_t
{
	slab_t *prev;
	uint64_t *marks;
};
constexpr size_t SLAB_HEAD_BYTES = 16;
static_assert(sizeof(slab_t) <= SLAB_HEAD_BYTES);
slab_t *slab_list = nullptr;
size_t slabs = 0;
char *slab_free = nullptr;
char *slab_end = nullptr;

slab_t *slab_of(const void *node)
{
	return reinterpret_cast<slab_t *>((uintptr_t)node & ~(uintptr_t)(SLAB_BYTES - 1));
}

// Memory for a chunk of `bytes`, 16-byte aligned.
char *take_chunk_memory(size_t bytes)
{
	bytes = (bytes + 15) & ~(size_t)15;
	if(slab_free == nullptr || (size_t)(slab_end - slab_free) < bytes) {
		char *mem = static_cast<char *>(xmalloc_huge(SLAB_BYTES));
		if(((uintptr_t)mem & (SLAB_BYTES - 1)) != 0) {
			fprintf(stderr, "freelist: a slab at %p is not aligned to its size\n", (void *)mem);
			abort();
		}
		slab_t *slab = reinterpret_cast<slab_t *>(mem);
		slab->prev = slab_list;
		slab->marks = nullptr;
		slabs++;
		slab_list = slab;
		slab_free = mem + SLAB_HEAD_BYTES;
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


// A sorting hold's marks, under the lock, once the returns are out of order:
// each node given back then sets its bit in its slab's marks (a bit for every
// 4 bytes: every node starts on that grid) besides joining its class's aside
// chain.
constexpr size_t MARK_WORDS_PER_SLAB = SLAB_BYTES / 4 / 64;
// Zeroed between holds; for as many slabs as mark_capacity.
uint64_t *marks = nullptr;
size_t mark_capacity = 0;
// The marks are not taken before this many returns: a hold's first returns
// step up once a class, and a teardown of a world taken in address order
// has a few more out of turn, none of which should cost the marks.
constexpr size_t RETURNS_BEFORE_MARKS = 8192;
// Set when the marks' memory was refused during this hold: the returns stay
// unmarked, and the chains go to the lists as they came.
bool marks_refused = false;

void forget_sorting_marks()
{
	free(marks);
	marks = nullptr;
	mark_capacity = 0;
}

// Each chunk's marked nodes from the highest to the lowest onto the front of
// their class's list, the newest chunk first: the lists then begin with the
// oldest chunk's lowest node. The marks are cleared on the way.
void link_marked_in_address_order()
{
	for(chunk_t *chunk = chunk_list; chunk != nullptr; chunk = chunk->prev) {
		slab_t *slab = slab_of(chunk);
		if(slab->marks == nullptr) {
			continue;
		}
		const size_t s = chunk->node_size;
		const size_t n = CHUNK_NODE_BYTES / s;
		const size_t first = (size_t)(reinterpret_cast<char *>(chunk + 1) - reinterpret_cast<char *>(slab)) >> 2;
		const size_t end = first + ((n * s) >> 2);
		uint64_t *words = slab->marks;
		void *&list = free_lists[s >> 2];
		for(size_t w = (end - 1) >> 6;; w--) {
			uint64_t mask = ~(uint64_t)0;
			if(w == (end - 1) >> 6) {
				mask &= ~(uint64_t)0 >> (63 - ((end - 1) & 63));
			}
			if(w == first >> 6) {
				mask &= ~(uint64_t)0 << (first & 63);
			}
			uint64_t bits = words[w] & mask;
			words[w] &= ~mask;
			while(bits != 0) {
				const unsigned b = 63u - (unsigned)__builtin_clzll(bits);
				bits &= ~((uint64_t)1 << b);
				char *node = reinterpret_cast<char *>(slab) + ((w * 64 + b) << 2);
				set_link(node, list);
				list = node;
			}
			if(w == first >> 6) {
				break;
			}
		}
	}
}


// Gives every slab its marks and marks the nodes on the aside chains, which
// lie in those slabs; false (nothing marked) if the marks' memory is refused.
bool mark_the_chains()
{
	if(mark_capacity < slabs) {
		uint64_t *grown = static_cast<uint64_t *>(calloc(slabs * MARK_WORDS_PER_SLAB, sizeof(uint64_t)));
		if(grown == nullptr) {
			marks_refused = true;
			return false;
		}
		free(marks);
		marks = grown;
		mark_capacity = slabs;
	}
	uint64_t *words = marks;
	for(slab_t *slab = slab_list; slab != nullptr; slab = slab->prev) {
		slab->marks = words;
		words += MARK_WORDS_PER_SLAB;
	}
	for(size_t i = 0; i <= MAX_POOLED / 4; i++) {
		for(void *p = aside_head[i]; p != nullptr; p = get_link(p)) {
			slab_t *slab = slab_of(p);
			const size_t bit = (size_t)(static_cast<char *>(p) - reinterpret_cast<char *>(slab)) >> 2;
			slab->marks[bit >> 6] |= (uint64_t)1 << (bit & 63);
		}
	}
	return true;
}

}


namespace freelist_pool {

void begin_sorting()
{
	for(size_t i = 0; i <= MAX_POOLED / 4; i++) {
		aside_head[i] = nullptr;
	}
	returns_aside = 0;
	returns_upward = 0;
	marks_refused = false;
}


void note_returns_upward(size_t count)
{
	returns_upward += count;
	// Once more than one return in 32 stepped up, the hold's end will link
	// the nodes in address order: from here on they are marked as they come,
	// the ones before marked now from the chains (a few thousand, still in
	// the caches). Marking them all only at the end would walk every node
	// given back once more.
	if(returns_aside >= RETURNS_BEFORE_MARKS && returns_upward > returns_aside / 32 && !marks_refused
		&& held_here == SORTING_RETURNS && mark_the_chains()) {
		held_here = MARKING_RETURNS;
	}
}


void return_aside_marked(size_t index, void *p)
{
	slab_t *slab = slab_of(p);
	if(slab->marks == nullptr) {
		// A slab taken after the marks has none: its node goes back to its
		// list at once.
		set_link(p, free_lists[index]);
		free_lists[index] = p;
		return;
	}
	const size_t bit = (size_t)(static_cast<char *>(p) - reinterpret_cast<char *>(slab)) >> 2;
	slab->marks[bit >> 6] |= (uint64_t)1 << (bit & 63);
	void *head = aside_head[index];
	if(head == nullptr) {
		aside_tail[index] = p;
	}
	returns_upward += (uintptr_t)p > (uintptr_t)head;
	returns_aside++;
	set_link(p, head);
	aside_head[index] = p;
}


void end_sorting()
{
	// Taken from the chains' heads, returns that came down in address order
	// (a teardown of a world whose nodes were taken in address order) rise,
	// and are left as they are. Linking in address order costs a pass over
	// the marks and a write into every node (some 3 ns a node), which a few
	// per cent of the nodes out of turn already cost the next world's passes
	// in misses. The marks are there when the returns stepped up that often
	// (note_returns_upward); a short hold marks its few nodes now.
	const bool marked = held_here == MARKING_RETURNS;
	if(returns_upward > returns_aside / 32 && (marked || (!marks_refused && mark_the_chains()))) {
		link_marked_in_address_order();
	}
	else {
		if(marked) {
			for(slab_t *slab = slab_list; slab != nullptr; slab = slab->prev) {
				if(slab->marks != nullptr) {
					memset(slab->marks, 0, MARK_WORDS_PER_SLAB * sizeof(uint64_t));
				}
			}
		}
		for(size_t i = 0; i <= MAX_POOLED / 4; i++) {
			if(aside_head[i] != nullptr) {
				set_link(aside_tail[i], free_lists[i]);
				free_lists[i] = aside_head[i];
			}
		}
	}
	for(slab_t *slab = slab_list; slab != nullptr; slab = slab->prev) {
		slab->marks = nullptr;
	}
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
	chunk->node_size = s;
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
	slabs = 0;
	slab_free = nullptr;
	slab_end = nullptr;
	chunks = 0;
	forget_sorting_marks();
	printf("freelist_t::free_all_nodes(): zeroing\n");
	for(void *&list : free_lists) {
		list = nullptr;
	}
	printf("freelist_t::free_all_nodes(): ok\n");
	fflush(stdout);
}

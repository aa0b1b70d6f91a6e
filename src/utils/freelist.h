#ifndef UTILS_FREELIST_H
#define UTILS_FREELIST_H

// The node pool for many small objects of a few sizes. A node goes back
// with the same size it was taken with.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The pool's state, shared by the inline paths below and the rest of the
// pool in freelist.cc; nothing else touches it.
namespace freelist_pool {

constexpr size_t MAX_POOLED = 128;
// Free list heads indexed by class size / 4 (index 2 .. 32 used).
inline void *free_lists[MAX_POOLED / 4 + 1];
// The pool's lock: taken with one atomic exchange, released with one store.
inline std::atomic<bool> locked{false};

// Waits until the lock is free and takes it.
void wait_for_pool();
// Fills the empty list of class s from a new chunk and returns its first
// node; under the lock.
void *refill(size_t s);
// The sizes the heap serves (0 gives null).
void *take_from_heap(size_t size);
void give_to_heap(void *p);

// Nonzero on the thread that holds the pool (freelist_t::hold_t): its takes
// and returns skip the lock, which it already holds. SORTING_RETURNS: its
// returns go aside, to join the free lists in address order at the hold's end;
// MARKING_RETURNS: the same, each also marked in its slab once the returns
// are seen out of address order (before that the chains alone keep them).
constexpr uint8_t HELD = 1;
constexpr uint8_t SORTING_RETURNS = 2;
constexpr uint8_t MARKING_RETURNS = 3;
inline constinit thread_local uint8_t held_here = 0;

// A sorting hold's aside chains, one a class, newest first, with the first
// return of each (its tail), under the lock and zeroed by begin_sorting.
inline void *aside_head[MAX_POOLED / 4 + 1];
inline void *aside_tail[MAX_POOLED / 4 + 1];
inline size_t returns_aside = 0;
// The returns that lay above the one before them in their class (taken from
// the chain's head, those go down in address).
inline size_t returns_upward = 0;

// Returns that lay above the one before them; under the lock. Counts them
// and turns to marking the returns once they are out of order enough.
void note_returns_upward(size_t count);
// A return while the returns are marked; under the lock.
void return_aside_marked(size_t index, void *p);
// The sorting hold's start and end; under the lock.
void begin_sorting();
void end_sorting();

inline void lock()
{
	if(locked.exchange(true, std::memory_order_acquire)) {
		wait_for_pool();
	}
}

inline void unlock()
{
	locked.store(false, std::memory_order_release);
}

// The list index of a pooled size from 1 to MAX_POOLED: its class / 4.
constexpr size_t index_of(size_t size)
{
	const size_t n = (size + 3) >> 2;
	return n < 2 ? 2 : n;
}

// A free node holds the link to the next free node of its class in its first
// pointer-sized word. Nodes of the classes 12, 20, 28, ... lie only 4-byte
// aligned, so the link is read and written bytewise, never through a
// pointer-typed lvalue.
inline void *get_link(const void *node)
{
	void *next;
	memcpy(&next, node, sizeof(next));
	return next;
}

inline void set_link(void *node, void *next)
{
	memcpy(node, &next, sizeof(next));
}

// A return under a sorting hold before any marks: a push onto its class's
// aside chain. A teardown of a world whose nodes were taken in address order
// gives them back falling, so the step up is rare.
inline void return_aside(size_t index, void *p)
{
	void *head = aside_head[index];
	if(head == nullptr) {
		aside_tail[index] = p;
	}
	returns_aside++;
	set_link(p, head);
	aside_head[index] = p;
	// The first of a class counts as a step up (one a class at most).
	if((uintptr_t)p > (uintptr_t)head) {
		note_returns_upward(1);
	}
}

}

// The node pool: memory for the many small objects of a few sizes (list and
// hash nodes, grounds, ways, trees, ...). Sizes up to 128 bytes are served
// from one free list per size class, refilled in chunks of about 32 KB (cut
// from slabs of 2 MB on huge pages), so creating and deleting them never
// touches the heap per object. Larger sizes go to the heap.
// Safe from any thread under one lock, which a thread may also hold for a
// stretch of work (hold_t). Taking and giving back a node are inline: a
// savegame load does either millions of times.
class freelist_t
{
public:
	freelist_t() = delete;

	// Memory for a node of `size` bytes; null for size 0. Contents undefined.
	static void *gimme_node(size_t size)
	{
		using namespace freelist_pool;
		// One test for both 0 and the sizes the heap serves.
		if(size - 1 >= MAX_POOLED) {
			return take_from_heap(size);
		}
		void *&list = free_lists[index_of(size)];
		const bool take = !held_here;
		if(take) {
			lock();
		}
		void *node = list;
		if(node == nullptr) {
			node = refill(index_of(size) * 4);
		}
		list = get_link(node);
		// The next node of the class is asked for now: a load takes one for
		// every ground, tree and list array in a row, and each one's link
		// lies in a node given back long before, out of the caches. (A
		// prefetch never faults, so the list's end needs no test.)
		__builtin_prefetch(list, 1);
		if(take) {
			unlock();
		}
		return node;
	}
	// Returns a node obtained with the same size; size 0 or null p do nothing.
	static void putback_node(size_t size, void *p)
	{
		using namespace freelist_pool;
		if(p == nullptr || size == 0) {
			return;
		}
		if(size > MAX_POOLED) {
			give_to_heap(p);
			return;
		}
		const uint8_t held = held_here;
		if(held >= SORTING_RETURNS) {
			if(held == SORTING_RETURNS) {
				return_aside(index_of(size), p);
			}
			else {
				return_aside_marked(index_of(size), p);
			}
			return;
		}
		void *&list = free_lists[index_of(size)];
		if(!held) {
			lock();
		}
		set_link(p, list);
		list = p;
		if(!held) {
			unlock();
		}
	}
	// Gives back the nodes of the objects at slots[n - 1] down to slots[0],
	// in that order, as so many putback_node calls would; none of them null.
	// For a teardown's runs of one kind (a list's trees): under a sorting
	// hold the chain's head stays in a register along the run.
	template<class Node, class Slot>
	static void putback_nodes(Slot *const *slots, size_t n)
	{
		using namespace freelist_pool;
		static_assert(sizeof(Node) <= MAX_POOLED);
		constexpr size_t index = index_of(sizeof(Node));
		if(held_here != SORTING_RETURNS) {
			for(size_t i = n; i-- > 0;) {
				putback_node(sizeof(Node), static_cast<Node *>(slots[i]));
			}
			return;
		}
		if(n == 0) {
			return;
		}
		void *head = aside_head[index];
		if(head == nullptr) {
			aside_tail[index] = static_cast<Node *>(slots[n - 1]);
		}
		size_t upward = 0;
		for(size_t i = n; i-- > 0;) {
			void *p = static_cast<Node *>(slots[i]);
			upward += (uintptr_t)p > (uintptr_t)head;
			set_link(p, head);
			head = p;
		}
		aside_head[index] = head;
		returns_aside += n;
		if(upward != 0) {
			note_returns_upward(upward);
		}
	}
	// Holds the pool for this thread while it lives: the thread's takes and
	// returns meanwhile skip the lock (each take of it is a full fence,
	// which waits for the stores into the nodes made before it), and every
	// other thread's wait until it ends. For a short stretch of work that
	// makes many nodes and waits for no thread that might take one (a row
	// of a load's squares).
	// Sorted: the nodes given back meanwhile are not handed out again before
	// the hold ends, and then lead their free lists in address order (a
	// chunk's nodes in turn, the chunks from the oldest), unless they came
	// back nearly in reverse address order already, which leaves them so in
	// the lists. For the teardown of a world, whose nodes the next world takes
	// in the lists' order: a world made over a long time holds them scattered
	// over the pool, so that every one of them would be a miss for each pass
	// over the next world's squares, while nodes taken in address order are
	// read and written as streams. Nodes in use are never touched.
	enum class returns_t : uint8_t { kept_in_lists, sorted };
	class hold_t
	{
	public:
		explicit hold_t(returns_t returns = returns_t::kept_in_lists) : outer(!freelist_pool::held_here)
		{
			if(outer) {
				freelist_pool::lock();
				if(returns == returns_t::sorted) {
					freelist_pool::begin_sorting();
					freelist_pool::held_here = freelist_pool::SORTING_RETURNS;
				}
				else {
					freelist_pool::held_here = freelist_pool::HELD;
				}
			}
		}
		~hold_t()
		{
			if(outer) {
				if(freelist_pool::held_here >= freelist_pool::SORTING_RETURNS) {
					freelist_pool::end_sorting();
				}
				freelist_pool::held_here = 0;
				freelist_pool::unlock();
			}
		}
		hold_t(const hold_t &) = delete;
		hold_t &operator=(const hold_t &) = delete;

	private:
		// False for a hold inside another on the same thread, which does
		// nothing (the outer one's way with returns holds).
		const bool outer;
	};

	// Frees every chunk; every node handed out earlier becomes invalid.
	// Only when no other thread uses the pool.
	static void free_all_nodes();

	// The size class a request of `size` bytes is served from (8, 12, ... 128),
	// or 0 when it goes straight to the heap.
	static size_t size_class(size_t size);
	// Number of chunks taken from the heap so far (for tests and statistics).
	static size_t chunk_count();
};

#endif

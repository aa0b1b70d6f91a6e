#ifndef TPL_BINARY_HEAP_TPL_H
#define TPL_BINARY_HEAP_TPL_H

// The binary heap of the route and way searches. Among equal elements the
// newest comes out first, on every machine alike.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "../kelmem.h"
#include "../keltypes.h"
#include "../utils/log.h"

// A priority queue on an array, used by the route and way searches. Slot 0
// holds nothing; the heap occupies slots 1 .. count with the smallest element
// in slot 1. Ordering is the element type's <=; pointer elements are ordered
// by the objects they point to (which the heap does not own). Among equal
// elements the newest comes out first, on every instance alike.
template<class T> class binary_heap_tpl
{
public:
	static constexpr uint32 INITIAL_SLOTS = 4096;

	binary_heap_tpl() : nodes(nullptr), count(0), node_size(INITIAL_SLOTS)
	{
		dbg->message("binary_heap_tpl()", "initialized");
		nodes = xmalloc_array<T>(node_size);
	}

	binary_heap_tpl(const binary_heap_tpl &) = delete;
	binary_heap_tpl &operator=(const binary_heap_tpl &) = delete;

	~binary_heap_tpl()
	{
		clear();
		guarded_free(nodes);
	}

	void insert(T e)
	{
		if(count + 1 == node_size) {
			grow();
		}
		count++;
		// Sift the hole up past every parent that is not smaller than e.
		construct_at(sift_up<true>(e, (size_t)count * sizeof(T)), std::move(e));
	}

	// Removes and returns the smallest element. Asking an empty heap is a
	// programming error and fatal in every build.
	T pop()
	{
		if(empty()) {
			dbg->fatal("binary_heap_tpl<T>::pop()", "assertion \"!empty()\" failed");
		}
		T result(std::move(nodes[1]));
		destroy(1);
		count--;
		if(count == 0) {
			return result;
		}
		// The former last element sinks from the top. The hole first goes
		// all the way down the path of the smaller children (the right one
		// on a tie), then back up to where the element belongs. Along that
		// path the elements never decrease, so the place is the one a
		// descent comparing each child with the element would stop at: the
		// same heap, with one comparison per level instead of two (the
		// element is the last one and seldom climbs far).
		T sinking(std::move(nodes[count + 1]));
		destroy(count + 1);
		// The walk down counts in bytes, not slots: a slot's address is then
		// one add, and the child of a hole is at twice its offset.
		char *const base = reinterpret_cast<char *>(nodes);
		const size_t end = (size_t)count * sizeof(T);
		size_t hole_at = sizeof(T);
		size_t child_at = 2 * sizeof(T);
		while(child_at < end) {
			const T *const left = reinterpret_cast<const T *>(base + child_at);
			// Which child is smaller is a coin toss to the branch predictor:
			// a choice of values, not a jump.
			const size_t right_at = child_at + sizeof(T);
			child_at = less_equal(left[1], left[0]) ? right_at : child_at;
			move_slot(hole_at, child_at);
			hole_at = child_at;
			child_at = 2 * hole_at;
		}
		if(child_at == end) {
			move_slot(hole_at, child_at);
			hole_at = child_at;
		}
		// Then back up past every parent that is not <= the element.
		construct_at(sift_up<false>(sinking, hole_at), std::move(sinking));
		return result;
	}

	// The smallest element, which pop() would return; not on an empty heap.
	const T &front() const { return nodes[1]; }

	// Forgets every element and keeps the storage.
	void clear()
	{
		for(uint32 i = 1; i <= count; i++) {
			destroy(i);
		}
		count = 0;
	}

	bool empty() const { return count == 0; }
	uint32 get_count() const { return count; }
	// Number of slots, slot 0 included.
	uint32 get_size() const { return node_size; }

private:
	T *nodes;
	uint32 count;
	uint32 node_size;

	static bool less_equal(const T &a, const T &b)
	{
		if constexpr(std::is_pointer_v<T>) {
			return *a <= *b;
		}
		else {
			return a <= b;
		}
	}

	// Slots 1 .. count hold live objects; the others are raw memory.
	void destroy(uint32 i) { nodes[i].~T(); }
	// The same by byte offset (slot i at i * sizeof(T)): the sifts count in
	// bytes, so that a slot's address is one add and a parent's offset a
	// shift and a mask.
	void construct_at(size_t at, T &&e) { new(reinterpret_cast<char *>(nodes) + at) T(std::move(e)); }
	// Moves the live element at byte offset from_at into the hole at to_at.
	void move_slot(size_t to_at, size_t from_at)
	{
		char *const base = reinterpret_cast<char *>(nodes);
		T *const from = reinterpret_cast<T *>(base + from_at);
		new(base + to_at) T(std::move(*from));
		from->~T();
	}

	// Moves the hole at byte offset hole_at up past every parent that e
	// belongs above, and returns where the hole stopped: with PAST_EQUAL
	// (an insert) every parent not smaller than e, so that the newest of
	// equal elements comes first; without (the pop's sinking element) only
	// the parents larger than e, so that it stays below its equals.
	template<bool PAST_EQUAL>
	size_t sift_up(const T &e, size_t hole_at)
	{
		while(hole_at > sizeof(T)) {
			const size_t parent_at = hole_at / (2 * sizeof(T)) * sizeof(T);
			const T &parent = *reinterpret_cast<const T *>(reinterpret_cast<const char *>(nodes) + parent_at);
			if(PAST_EQUAL ? !less_equal(e, parent) : less_equal(parent, e)) {
				break;
			}
			move_slot(hole_at, parent_at);
			hole_at = parent_at;
		}
		return hole_at;
	}

	void grow()
	{
		if(node_size > 0x7FFFFFFFu) {
			dbg->fatal("binary_heap_tpl<T>::insert()", "too many elements (%u)", count);
		}
		const uint32 new_size = node_size * 2;
		T *new_nodes = xmalloc_array<T>(new_size);
		for(uint32 i = 1; i <= count; i++) {
			new(&new_nodes[i]) T(std::move(nodes[i]));
			destroy(i);
		}
		guarded_free(nodes);
		nodes = new_nodes;
		node_size = new_size;
	}
};

#endif

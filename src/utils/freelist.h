#ifndef UTILS_FREELIST_H
#define UTILS_FREELIST_H

// The node pool for many small objects of a few sizes. A node goes back
// with the same size it was taken with.

#include <cstddef>

// The node pool: memory for the many small objects of a few sizes (list and
// hash nodes, grounds, ways, trees, ...). Sizes up to 128 bytes are served
// from one free list per size class, refilled in chunks of about 32 KB (cut
// from slabs of 2 MB on huge pages), so creating and deleting them never
// touches the heap per object. Larger sizes go to the heap.
// Safe from any thread under one lock.
class freelist_t
{
public:
	freelist_t() = delete;

	// Memory for a node of `size` bytes; null for size 0. Contents undefined.
	static void *gimme_node(size_t size);
	// Returns a node obtained with the same size; size 0 or null p do nothing.
	static void putback_node(size_t size, void *p);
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

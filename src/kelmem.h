#ifndef KELMEM_H
#define KELMEM_H

// Heap allocation that is fatal when memory runs out: callers never test
// for null.

#include <cstddef>

// Heap helpers that turn an exhausted heap into a fatal error: callers never
// see a null result for a non-zero size.
void *xmalloc(size_t size);
void *xrealloc(void *p, size_t size);
void guarded_free(void *p);

// Typed array allocation through xmalloc; fatal on overflow of the size.
template<class T> inline T *xmalloc_array(size_t n)
{
	if(n > (size_t)-1 / sizeof(T)) {
		return static_cast<T *>(xmalloc((size_t)-1));
	}
	return static_cast<T *>(xmalloc(n * sizeof(T)));
}

// Memory for large blocks that are read all over, a few scattered bytes at a
// time (the map's squares, the node pool's chunks, the route search's
// nodes): from 1 MB on aligned to 2 MB and advised for huge pages where the
// system offers them, so that such reads do not also miss the address
// translation cache on nearly every access. Fatal when exhausted, like
// xmalloc; freed with guarded_free.
void *xmalloc_huge(size_t size);

// An allocator for standard containers whose elements are such a block: a
// vector with it behaves as any other, its buffer on huge pages once it
// holds a megabyte or more (the first write of a fresh buffer then faults
// in a few huge pages instead of thousands of small ones).
template<class T> struct huge_allocator_t
{
	using value_type = T;
	huge_allocator_t() = default;
	template<class U> huge_allocator_t(const huge_allocator_t<U> &) {}
	T *allocate(size_t n)
	{
		if(n > (size_t)-1 / sizeof(T)) {
			return static_cast<T *>(xmalloc_huge((size_t)-1));
		}
		return static_cast<T *>(xmalloc_huge(n * sizeof(T)));
	}
	void deallocate(T *p, size_t) { guarded_free(p); }
	template<class U> bool operator==(const huge_allocator_t<U> &) const { return true; }
};

// Creates the program's main log `dbg` with a console copy; called once at
// start-up before anything else is logged.
void init_logging(const char *log_name, bool force_flush, bool log_debug, const char *greeting, const char *tag);

#endif

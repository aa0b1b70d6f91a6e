// Heap helpers that turn an exhausted heap into a fatal error, and the
// opening of the program's log.

#include "kelmem.h"

#include <cstdlib>

#include <sys/mman.h>

#include "utils/log.h"

namespace {

constexpr size_t HUGE_PAGE_BYTES = (size_t)2 << 20;

}

void *xmalloc(size_t size)
{
	void *p = malloc(size);
	if(p == nullptr && size != 0) {
		dbg->fatal("xmalloc()", "Could not alloc %zu bytes.", size);
	}
	return p;
}


void *xrealloc(void *p, size_t size)
{
	void *q = realloc(p, size);
	if(q == nullptr && size != 0) {
		dbg->fatal("realloc()", "Could not alloc %zu bytes.", size);
	}
	return q;
}


void *xmalloc_huge(size_t size)
{
	if(size < HUGE_PAGE_BYTES / 2) {
		return xmalloc(size);
	}
	if(size > (size_t)-1 - HUGE_PAGE_BYTES) {
		dbg->fatal("xmalloc_huge()", "Could not alloc %zu bytes.", size);
	}
	const size_t rounded = (size + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
	void *p = aligned_alloc(HUGE_PAGE_BYTES, rounded);
	if(p == nullptr) {
		dbg->fatal("xmalloc_huge()", "Could not alloc %zu bytes.", size);
	}
#ifdef MADV_HUGEPAGE
	// A last huge page the block fills less than half of would clear 2 MB at
	// its first touch for the little it holds (the squares' array of a
	// 512 x 512 map ends 8 bytes into its fourth): that tail stays in small
	// pages. Only advice: without huge pages the memory works as any other.
	size_t advised = rounded;
	if(rounded - size > HUGE_PAGE_BYTES / 2) {
		advised -= HUGE_PAGE_BYTES;
	}
	madvise(p, advised, MADV_HUGEPAGE);
#endif
	return p;
}


void guarded_free(void *p)
{
	free(p);
}


void init_logging(const char *log_name, bool force_flush, bool log_debug, const char *greeting, const char *tag)
{
	// The previous log may be the built-in console log; it stays alive,
	// since code may still hold it.
	dbg = new log_t(log_name, force_flush, log_debug, true, greeting, tag);
}


// A call of a pure virtual operation is a broken invariant like any other.
extern "C" void __cxa_pure_virtual()
{
	dbg->fatal("unknown", "pure virtual function call");
}

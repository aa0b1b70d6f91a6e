// Heap helpers that turn an exhausted heap into a fatal error, and the
// opening of the program's log.

#include "kelmem.h"

#include <cstdlib>

#include "utils/log.h"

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

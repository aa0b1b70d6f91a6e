// Creating and destroying a reference by name in one block.

#include "xref_desc.h"

#include <cstring>
#include <new>

#include "../kelmem.h"


// Puts the descriptor and its name into one block, so that a single free in destroy releases both.
xref_desc_t *xref_desc_t::create(obj_type target_type, bool fatal, const char *name, uint32 length)
{
	// A length of 0 skips the search, so name is not read at all then.
	const void *end = length ? memchr(name, 0, length) : nullptr;
	const size_t n = end ? (size_t)(static_cast<const char *>(end) - name) : (size_t)length;
	void *block = xmalloc(sizeof(xref_desc_t) + n + 1);
	xref_desc_t *desc = new(block) xref_desc_t();
	desc->node_type = obj_xref;
	desc->type = target_type;
	desc->fatal = fatal;
	desc->name = static_cast<char *>(block) + sizeof(xref_desc_t);
	if(n) {
		memcpy(desc->name, name, n);
	}
	desc->name[n] = 0;
	return desc;
}


void xref_desc_t::destroy(xref_desc_t *desc)
{
	if(desc) {
		delete[] desc->children;
		// An object built by placement new needs its destructor called by hand.
		desc->~xref_desc_t();
		guarded_free(desc);
	}
}

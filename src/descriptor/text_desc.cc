// Creating and destroying the text of a TEXT node in one block.

#include "text_desc.h"

#include <cstring>
#include <new>

#include "../kelmem.h"


// Keeps a text record and its bytes in one allocation, made by the create functions and given back
// whole by destroy().
text_desc_t *text_desc_t::create_uninitialised(uint32 size)
{
	void *block = xmalloc(sizeof(text_desc_t) + (size_t)size + 1);
	text_desc_t *desc = new(block) text_desc_t();
	desc->node_type = obj_text;
	desc->text = static_cast<char *>(block) + sizeof(text_desc_t);
	desc->size = size;
	desc->text[size] = 0;
	return desc;
}


text_desc_t *text_desc_t::create(const char *bytes, uint32 size)
{
	text_desc_t *desc = create_uninitialised(size);
	if(size) {
		memcpy(desc->text, bytes, size);
	}
	return desc;
}


void text_desc_t::destroy(text_desc_t *desc)
{
	if(desc) {
		delete[] desc->children;
		// The record was built by placement new in an xmalloc block, so destructor and release are
		// separate steps.
		desc->~text_desc_t();
		guarded_free(desc);
	}
}

#ifndef DESCRIPTOR_TEXT_DESC_H
#define DESCRIPTOR_TEXT_DESC_H

// The text node holding names and credit texts. Its bytes always end in a
// zero, whatever the file held.

#include "obj_desc.h"

// The text of a TEXT node: names and credit texts of descriptors. The bytes
// live in the same block as the record.
class text_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_text; }

	// A text descriptor holding `size` bytes copied unchanged, always followed
	// by one more zero byte so that the text ends even when the bytes do not.
	static text_desc_t *create(const char *bytes, uint32 size);
	// The same with room for `size` bytes that the caller fills through
	// get_buffer(); the byte behind them is zero.
	static text_desc_t *create_uninitialised(uint32 size);
	static void destroy(text_desc_t *desc);

	const char *get_text() const { return text; }
	char *get_buffer() { return text; }
	// The number of bytes stored (without the added zero).
	uint32 get_size() const { return size; }

private:
	text_desc_t() : text(nullptr), size(0) {}

	// Not deleted with delete: the block holds the bytes, too.
	static void operator delete(void *) {}

	char *text;
	uint32 size;
};

#endif

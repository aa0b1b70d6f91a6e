#ifndef DESCRIPTOR_XREF_DESC_H
#define DESCRIPTOR_XREF_DESC_H

// A reference by name to another node's descriptor. The loader replaces it
// by its target, or by null when there is none.

#include "obj_desc.h"

// A reference by name to a descriptor of another node, possibly in another
// file. It waits in its parent's child array until the loader puts the
// target there in its place (or null when there is none).
class xref_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_xref; }

	// `name` holds `length` bytes; the stored name ends at the first zero
	// byte or after them.
	static xref_desc_t *create(obj_type target_type, bool fatal, const char *name, uint32 length);
	static void destroy(xref_desc_t *desc);

	obj_type get_xref_type() const { return type; }
	const char *get_name() const { return name; }
	// Whether the reference must resolve.
	bool is_fatal() const { return fatal; }

private:
	xref_desc_t() : type((obj_type)0), fatal(false), name(nullptr) {}

	// Not deleted with delete: the block holds the name, too.
	static void operator delete(void *) {}

	obj_type type;
	bool fatal;
	char *name;
};

#endif

#ifndef DESCRIPTOR_SKIN_DESC_H
#define DESCRIPTOR_SKIN_DESC_H

// The descriptor of interface, cursor, symbol, smoke and field images. An
// index beyond its list gives no image.

#include "imagelist_desc.h"
#include "obj_desc.h"

// An interface or symbol graphic (MENU, CURS, SYMB, MISC, SMOK or FIEL
// node): child 0 the name, 1 the credit text, 2 the image list.
class skin_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t)
	{
		return t == obj_menu || t == obj_cursor || t == obj_symbol || t == obj_miscimages || t == obj_smoke || t == obj_field;
	}

	const imagelist_desc_t *get_images() const { return get_child<imagelist_desc_t>(2); }
	const image_t *get_image(uint16 i) const { return get_images() ? get_images()->get_image(i) : nullptr; }
	image_id get_image_id(uint16 i) const { return get_images() ? get_images()->get_image_id(i) : NO_IMAGE; }
	uint16 get_count() const { return get_images() ? get_images()->get_count() : 0; }
};

#endif

#ifndef DESCRIPTOR_IMAGELIST_DESC_H
#define DESCRIPTOR_IMAGELIST_DESC_H

// One- and two-dimensional image lists. An index beyond the list gives no
// image, never a read past it.

#include "image.h"
#include "obj_desc.h"

// An image list (IMG1 node): its children are the images. Asking beyond
// the list, or for a slot that holds no image, gives no image.
class imagelist_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_imagelist; }

	imagelist_desc_t() : count(0) {}

	uint16 get_count() const { return count; }
	const image_t *get_image(uint16 i) const { return i < count ? get_child<image_t>(i) : nullptr; }
	image_id get_image_id(uint16 i) const
	{
		const image_t *image = get_image(i);
		return image ? image->imageid : NO_IMAGE;
	}

private:
	uint16 count;
	friend class imagelist_reader_t;
};


// A two-dimensional image list (IMG2 node): its children are image lists.
class imagelist2d_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_imagelist2d; }

	imagelist2d_desc_t() : count(0) {}

	uint16 get_count() const { return count; }
	const imagelist_desc_t *get_list(uint16 i) const { return i < count ? get_child<imagelist_desc_t>(i) : nullptr; }
	const image_t *get_image(uint16 i, uint16 j) const
	{
		const imagelist_desc_t *list = get_list(i);
		return list ? list->get_image(j) : nullptr;
	}
	image_id get_image_id(uint16 i, uint16 j) const
	{
		const image_t *image = get_image(i, j);
		return image ? image->imageid : NO_IMAGE;
	}

private:
	uint16 count;
	friend class imagelist2d_reader_t;
};

#endif

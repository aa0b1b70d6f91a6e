#ifndef DESCRIPTOR_READER_IMAGE_READER_H
#define DESCRIPTOR_READER_IMAGE_READER_H

// The readers of image and image list nodes. An image equal to one read
// before is replaced by that one, so each picture is stored once.

#include "obj_reader.h"

class image_t;

// IMG nodes. The image stays its parent's child; it is registered with the
// renderer here, and an image equal to one read before is replaced by that
// one, so that large paksets store each picture once.
class image_reader_t : public obj_reader_t
{
public:
	static image_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;

	obj_type get_type() const override { return obj_image; }
	const char *get_type_name() const override { return "image"; }

	// Forgets the images read so far for sharing (tests that free the
	// renderer's registry between cases).
	static void forget_shared_images();

private:
	image_reader_t() { register_reader(); }
};


// IMG1 nodes: a count; the images are the children.
class imagelist_reader_t : public obj_reader_t
{
public:
	static imagelist_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_imagelist; }
	const char *get_type_name() const override { return "imagelist"; }

private:
	imagelist_reader_t() { register_reader(); }
};


// IMG2 nodes: a count; the image lists are the children.
class imagelist2d_reader_t : public obj_reader_t
{
public:
	static imagelist2d_reader_t the_instance;

	obj_desc_t *read_node(node_payload_t &p, obj_node_info_t &node) override;
	void register_obj(obj_desc_t *&desc) override;

	obj_type get_type() const override { return obj_imagelist2d; }
	const char *get_type_name() const override { return "imagelist2d"; }

private:
	imagelist2d_reader_t() { register_reader(); }
};

#endif

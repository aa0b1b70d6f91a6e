#ifndef DESCRIPTOR_IMAGE_H
#define DESCRIPTOR_IMAGE_H

// The pak image, run-length encoded 16-bit pixels. Its words stay in place
// for the program's life, as the renderer points at them.

#include "obj_desc.h"

// One pak image (IMG node): run-length encoded 16-bit pixels with the
// offset and size of the picture and the number the renderer gives it.
//
// The data is a sequence of 16-bit words, row after row. A row: a clear
// count (transparent pixels to skip, the word & 0x7FFF), a run word (bits
// 0-14 the number of pixel words that follow, bit 15 set for a run of
// translucent pixels), the pixels, then the next clear count, and so on. A
// clear word of exactly 0 after a run ends the row; the word 0x8000 joins
// two runs without a gap. The renderer reads this format and validates it
// once when the image is registered.
//
// The words live in the same block as the record and stay there for the
// program's life; the renderer keeps a pointer to them.
class image_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_image; }

	// An unregistered image with room for `len` data words, all 0, and
	// offset and size 0.
	static image_t *create(uint32 len);
	static void destroy(image_t *image);

	// An independent, unregistered copy of the fields and the data.
	static image_t *copy_image(const image_t &src);
	// One empty row of one pixel: what generated images start from.
	static image_t *create_single_pixel();

	// Copies of a square fully opaque image (rows 0, n, n pixels, 0; x and
	// y 0) with the pixels turned by 0, 90, 180 or 270 degrees clockwise as
	// seen on screen, or mirrored. Other angles copy unchanged. Images that
	// are not in that layout are copied unchanged; turning one by another
	// angle than 0 with a size or offset of another form is a broken
	// invariant (KEL_ASSERT).
	image_t *copy_rotate(sint16 angle) const;
	image_t *copy_flipvertical() const;
	image_t *copy_fliphorizontal() const;

	// Whether the data is the square opaque layout the operations above need.
	bool is_square_opaque() const;

	uint16 *get_data() { return data; }
	const uint16 *get_data() const { return data; }
	const image_t *get_pic() const { return this; }

	// Number of 16-bit data words; 0 means no data.
	uint32 len;
	sint16 x;
	sint16 y;
	sint16 w;
	// Number of rows; 0 for an empty image.
	sint16 h;
	// Set by the renderer's registration; NO_IMAGE until then and for
	// images it does not take.
	image_id imageid;
	// Non-zero: the image follows the map's zoom.
	uint8 zoomable;

private:
	image_t() : len(0), x(0), y(0), w(0), h(0), imageid(NO_IMAGE), zoomable(0), data(nullptr) {}

	// Not deleted with delete: the block holds the data, too.
	static void operator delete(void *) {}

	uint16 *data;
};

// Registers the image's data with the renderer (register_image_data) and
// writes the number it gets into `imageid`: NO_IMAGE for an image without
// data or rows or with data that breaks the format, which the renderer
// refuses with a warning. Null is ignored.
void register_image(image_t *image);

#endif

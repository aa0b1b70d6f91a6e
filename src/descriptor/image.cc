// Creating, copying, rotating and flipping pak images, and handing them to
// the renderer's image registry.

#include "image.h"

#include <cstring>
#include <new>

#include "../display/kelgraph_images.h"
#include "../kelmem.h"
#include "../utils/kelassert.h"


// Builds images whose record and pixel words share one allocation, derives turned and mirrored
// copies, and hands finished images to the renderer. Everything starts in create: copy_image fills
// a fresh block, and the transformations overwrite the pixel words of such a copy. The data
// pointer aims into the image's own block, so an image is released through destroy, not delete. A
// copy has no image number until register_image is called on it.
image_t *image_t::create(uint32 len)
{
	const size_t bytes = (size_t)len * sizeof(uint16);
	void *block = xmalloc(sizeof(image_t) + bytes);
	image_t *image = new(block) image_t();
	image->node_type = obj_image;
	image->len = len;
	image->data = reinterpret_cast<uint16 *>(static_cast<char *>(block) + sizeof(image_t));
	if(bytes) {
		memset(image->data, 0, bytes);
	}
	return image;
}


void image_t::destroy(image_t *image)
{
	if(image) {
		// The child array is an allocation of its own; the pixel words go with the block.
		delete[] image->children;
		image->~image_t();
		guarded_free(image);
	}
}


image_t *image_t::copy_image(const image_t &src)
{
	image_t *image = create(src.len);
	image->x = src.x;
	image->y = src.y;
	image->w = src.w;
	image->h = src.h;
	image->zoomable = src.zoomable;
	if(src.len) {
		memcpy(image->data, src.data, (size_t)src.len * sizeof(uint16));
	}
	return image;
}


image_t *image_t::create_single_pixel()
{
	// The length fits the square layout for n = 1 (1 * 4), but the run word is 0, so
	// is_square_opaque refuses it.
	image_t *image = create(4);
	image->w = 1;
	image->h = 1;
	return image;
}


bool image_t::is_square_opaque() const
{
	if(w <= 0 || w != h || x != 0 || y != 0) {
		return false;
	}
	const uint32 n = (uint32)w;
	// A row is n pixels plus clear count, run word and closing 0: n = 64 needs 64 * 67 = 4288
	// words. This check keeps the loop below inside the data.
	if(len != n * (n + 3)) {
		return false;
	}
	for(uint32 r = 0; r < n; r++) {
		const uint16 *row = data + r * (n + 3);
		if(row[0] != 0 || row[1] != n || row[n + 2] != 0) {
			return false;
		}
	}
	return true;
}


namespace {

// Source pixel of the new pixel (r, c) for each transformation.
enum class transform_t { rot90, rot180, rot270, flip_v, flip_h };

image_t *transformed(const image_t &src, transform_t t)
{
	image_t *image = image_t::copy_image(src);
	if(!src.is_square_opaque()) {
		return image;
	}
	const uint32 n = (uint32)src.w;
	const uint16 *from = src.get_data();
	uint16 *to = image->get_data();
	for(uint32 r = 0; r < n; r++) {
		for(uint32 c = 0; c < n; c++) {
			uint32 sr = r, sc = c;
			switch(t) {
				case transform_t::rot90:  sr = c;         sc = n - 1 - r; break;
				case transform_t::rot180: sr = n - 1 - r; sc = n - 1 - c; break;
				case transform_t::rot270: sr = n - 1 - c; sc = r;         break;
				case transform_t::flip_v: sr = n - 1 - r;                 break;
				case transform_t::flip_h:                 sc = n - 1 - c; break;
			}
			// Skips the two words before the pixels; the framing words are already right from the
			// copy.
			to[r * (n + 3) + 2 + c] = from[sr * (n + 3) + 2 + sc];
		}
	}
	return image;
}

} // namespace


image_t *image_t::copy_rotate(sint16 angle) const
{
	KEL_ASSERT(angle == 0 || (w == h && x == 0 && y == 0), "only square tiles at the origin are turned");
	switch(angle) {
		case 90:  return transformed(*this, transform_t::rot90);
		case 180: return transformed(*this, transform_t::rot180);
		case 270: return transformed(*this, transform_t::rot270);
		default:  return copy_image(*this);
	}
}


image_t *image_t::copy_flipvertical() const
{
	return transformed(*this, transform_t::flip_v);
}


image_t *image_t::copy_fliphorizontal() const
{
	return transformed(*this, transform_t::flip_h);
}


void register_image(image_t *image)
{
	if(image) {
		image->imageid = register_image_data(image->get_data(), image->len, image->x, image->y, image->w, image->h,
			image->zoomable != 0);
	}
}

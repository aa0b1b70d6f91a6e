#include "image.h"

#include <cstring>
#include <new>

#include "../kelmem.h"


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
		delete[] image->children;
		image->~image_t();
		guarded_free(image);
	}
}

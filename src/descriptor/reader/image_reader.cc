// Reading IMG nodes into images (identical images are shared) and image
// lists of one and two dimensions.

#include "image_reader.h"

#include <bit>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "../../display/kelgraph_images.h"
#include "../../utils/log.h"
#include "../image.h"
#include "../imagelist_desc.h"
#include "node_payload.h"

image_reader_t image_reader_t::the_instance;
imagelist_reader_t imagelist_reader_t::the_instance;
imagelist2d_reader_t imagelist2d_reader_t::the_instance;


namespace {

// Checksum of the data -> the first image read with it.
inthashtable_tpl<uint32, image_t *> &shared_images()
{
	static inthashtable_tpl<uint32, image_t *> table;
	return table;
}

// The data as the bytes of the file (little-endian words).
uint32 data_checksum(const image_t &image)
{
	const uint32 bytes = image.len * 2;
	uLong sum = adler32(0L, Z_NULL, 0);
	if constexpr(std::endian::native == std::endian::little) {
		sum = adler32(sum, reinterpret_cast<const Bytef *>(image.get_data()), bytes);
	}
	else {
		std::vector<uint8> le(bytes);
		for(uint32 i = 0; i < image.len; i++) {
			le[2 * i] = (uint8)image.get_data()[i];
			le[2 * i + 1] = (uint8)(image.get_data()[i] >> 8);
		}
		sum = adler32(sum, le.data(), bytes);
	}
	return (uint32)sum;
}

bool same_image(const image_t &a, const image_t &b)
{
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.zoomable == b.zoomable && a.len == b.len
		&& memcmp(a.get_data(), b.get_data(), (size_t)a.len * 2) == 0;
}

// The index of the first word of each of the h rows, walking the runs
// within the data. False when a row leaves the data.
bool find_rows(const image_t &image, std::vector<uint32> &starts)
{
	const uint16 *d = image.get_data();
	const uint32 len = image.len;
	uint32 i = 0;
	for(sint16 r = 0; r < image.h; r++) {
		starts.push_back(i);
		// clear count, then runs until a clear count of 0
		if(i >= len) {
			return false;
		}
		i++;
		while(true) {
			if(i >= len) {
				return false;
			}
			const uint32 run = d[i++] & 0x7FFF;
			if(run > len - i) {
				return false;
			}
			i += run;
			if(i >= len) {
				return false;
			}
			if(d[i++] == 0) {
				break;
			}
		}
	}
	return true;
}

} // namespace


void image_reader_t::forget_shared_images()
{
	shared_images().clear();
}


obj_desc_t *image_reader_t::read_node(node_payload_t &p, obj_node_info_t &node)
{
	if(p.get_size() < 7) {
		dbg->error("image_reader_t::read_node()", "image node of %u bytes is too short; ignored", node.size);
		return nullptr;
	}
	const uint8 version = p.get_uint8_at(6);
	if(version > 3) {
		dbg->fatal("image_reader_t::read_node()", "illegal versions %d", version);
	}

	sint16 x, y, w, h;
	uint32 len;
	uint8 zoomable;
	uint32 header;
	if(version == 0) {
		header = 12;
		if(!p.require(header, "image_reader_t::read_node()", version)) {
			return nullptr;
		}
		x = p.get_uint8();
		w = p.get_uint8();
		y = p.get_uint8();
		h = p.get_uint8();
		len = p.get_uint32();
		p.get_uint16();
		zoomable = p.get_uint8();
		p.get_uint8();
	}
	else {
		header = 10;
		if(!p.require(header, "image_reader_t::read_node()", version)) {
			return nullptr;
		}
		x = p.get_sint16();
		y = p.get_sint16();
		if(version < 3) {
			w = p.get_uint8();
			h = p.get_uint8();
			p.get_uint8();
			len = p.get_uint16();
		}
		else {
			w = p.get_sint16();
			p.get_uint8();
			h = p.get_sint16();
			len = (p.get_size() - header) / 2;
		}
		zoomable = p.get_uint8();
	}
	if(len > (p.get_size() - header) / 2) {
		dbg->error("image_reader_t::read_node()", "image claims %u data words, but its node holds only %u; ignored",
			len, (p.get_size() - header) / 2);
		return nullptr;
	}

	image_t *image = image_t::create(len);
	image->x = x;
	image->y = y;
	image->w = w;
	image->h = h;
	image->zoomable = zoomable;
	// The data words follow the header, which has been read; their count
	// fits, as checked above.
	uint16 *data = image->get_data();
	p.get_uint16_array(data, len);
	for(uint32 i = 0; i < len; i++) {
		// The company colours moved up by one after the first version.
		if(version == 0 && data[i] >= 0x8000 && data[i] <= 0x800F) {
			data[i]++;
		}
	}

	if(len == 0) {
		return image;
	}

	std::vector<uint32> rows;
	const bool rows_ok = h < 0 ? false : find_rows(*image, rows);
	if(!rows_ok) {
		dbg->error("image_reader_t::read_node()", "image data of %u words does not hold its %d rows; ignored", len, h);
		image_t::destroy(image);
		return nullptr;
	}

	if(version < 2 && h > 0) {
		// Old images carry the left edge in every row; it belongs in x.
		uint16 left = 255;
		for(uint32 start : rows) {
			if(data[start] < left) {
				left = data[start];
			}
		}
		if(left < x) {
			dbg->warning("image_reader_t::read_node()", "left(%i)<x(%i) (may be intended)", left, x);
		}
		for(uint32 start : rows) {
			data[start] = (uint16)(data[start] - left);
		}
	}

	const uint32 sum = data_checksum(*image);
	image_t **first = shared_images().access(sum);
	if(first == nullptr) {
		shared_images().put(sum, image);
		register_image(image);
		return image;
	}
	if(same_image(**first, *image)) {
		image_t::destroy(image);
		return *first;
	}
	register_image(image);
	return image;
}


obj_desc_t *imagelist_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	if(!p.require(2, "imagelist_reader_t::read_node()", 0)) {
		return nullptr;
	}
	imagelist_desc_t *desc = new imagelist_desc_t();
	desc->count = p.get_uint16();
	return desc;
}


void imagelist_reader_t::register_obj(obj_desc_t *&desc)
{
	imagelist_desc_t *list = static_cast<imagelist_desc_t *>(desc);
	list->count = (uint16)list->clamp_child_count(list->count);
}


obj_desc_t *imagelist2d_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	if(!p.require(2, "imagelist2d_reader_t::read_node()", 0)) {
		return nullptr;
	}
	imagelist2d_desc_t *desc = new imagelist2d_desc_t();
	desc->count = p.get_uint16();
	return desc;
}


void imagelist2d_reader_t::register_obj(obj_desc_t *&desc)
{
	imagelist2d_desc_t *list = static_cast<imagelist2d_desc_t *>(desc);
	list->count = (uint16)list->clamp_child_count(list->count);
}

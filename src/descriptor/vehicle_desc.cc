// A vehicle kind's images by direction and load, which vehicles may be
// coupled before and behind it, and its checksum.

#include "vehicle_desc.h"

#include "../network/checksum.h"
#include "xref_desc.h"


image_id vehicle_desc_t::get_image_id(uint8 dir, const goods_desc_t *goods) const
{
	if(goods && freight_image_type > 0) {
		const imagelist2d_desc_t *sets = get_child<imagelist2d_desc_t>(5);
		if(sets) {
			const uint32 first = 6u + leader_count + trailer_count;
			uint16 set = 0;
			for(uint16 g = 0; g < (uint16)freight_image_type; g++) {
				if(get_child<goods_desc_t>(first + g) == goods) {
					set = g;
					break;
				}
			}
			image_id image = sets->get_image_id(dir, set);
			if(image == NO_IMAGE && dir >= 4) {
				image = sets->get_image_id((uint16)(dir - 4), set);
			}
			if(image != NO_IMAGE) {
				return image;
			}
		}
	}

	const imagelist_desc_t *list = nullptr;
	if(goods && freight_image_type == 0) {
		list = get_child<imagelist_desc_t>(5);
	}
	if(list == nullptr) {
		list = get_child<imagelist_desc_t>(4);
	}
	if(list == nullptr) {
		return NO_IMAGE;
	}
	image_id image = list->get_image_id(dir);
	if(image == NO_IMAGE && dir >= 4) {
		image = list->get_image_id((uint16)(dir - 4));
	}
	return image;
}


bool vehicle_desc_t::can_lead(const vehicle_desc_t *v) const
{
	if(trailer_count == 0) {
		return true;
	}
	const uint32 first = 6u + leader_count;
	for(uint32 i = 0; i < trailer_count; i++) {
		if(v ? get_trailer((uint8)i) == v : is_none_entry(first + i)) {
			return true;
		}
	}
	return false;
}


bool vehicle_desc_t::can_follow(const vehicle_desc_t *v) const
{
	if(leader_count == 0) {
		return true;
	}
	for(uint32 i = 0; i < leader_count; i++) {
		if(v ? get_leader((uint8)i) == v : is_none_entry(6u + i)) {
			return true;
		}
	}
	return false;
}


namespace {

// The name a child slot refers to: the reference's name while it waits, the
// target's name once resolved, "NULL" for an empty slot (an empty name
// resolves to nothing, so it is one, too).
const char *referenced_name(const obj_desc_t *child)
{
	if(child == nullptr) {
		return "NULL";
	}
	if(child->get_node_type() == obj_xref) {
		const char *name = static_cast<const xref_desc_t *>(child)->get_name();
		return name && *name ? name : "NULL";
	}
	if(child->get_node_type() == obj_good || child->get_node_type() == obj_vehicle) {
		const char *name = static_cast<const obj_named_desc_t *>(child)->get_name();
		return name ? name : "NULL";
	}
	return "NULL";
}

} // namespace


void vehicle_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_transport_related_t::calc_checksum(chk);
	chk->input(capacity);
	chk->input(loading_time);
	chk->input(weight);
	chk->input(power);
	chk->input(running_cost);
	chk->input(fixed_cost);
	chk->input(gear);
	chk->input(len);
	chk->input(leader_count);
	chk->input(trailer_count);
	chk->input(engine_type);
	chk->input(referenced_name(get_child_desc(2)));
	for(uint32 i = 0; i < (uint32)leader_count + trailer_count; i++) {
		chk->input(referenced_name(get_child_desc(6 + i)));
	}
}

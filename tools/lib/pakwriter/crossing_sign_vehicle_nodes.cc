// Writing the nodes of level crossings, signs and vehicles.

#include "crossing_sign_vehicle_nodes.h"

#include <cstring>

namespace {

// Makes the name child 0 and the credit child 1, so it must run before other children are added. A
// null credit becomes an empty text, because leaving it out would shift the later children.
void add_names(pak_node_t &node, const char *name, const char *credit)
{
	node.add_child(pak_text_node(name));
	node.add_child(pak_text_node(credit ? credit : ""));
}

// A length byte and the name (cut to 255 bytes).
void put_sound_name(pak_node_t &node, const char *name)
{
	// `name` must not be null; the callers test it first. No terminator is stored: a name of 300
	// bytes gives the byte 255 and its first 255 bytes.
	const size_t len = strlen(name);
	const uint8 n = (uint8)(len > 255 ? 255 : len);
	node.put_u8(n).put_bytes(name, n);
}

// The sound byte, or 254 followed by the name.
void put_sound(pak_node_t &node, uint8 sound, const char *sound_name)
{
	if(sound_name) {
		node.put_u8(254);
		put_sound_name(node, sound_name);
	}
	else {
		node.put_u8(sound);
	}
}

// A reference that resolves to nothing: an empty child slot.
pak_node_t empty_slot(uint32 tag)
{
	return pak_xref_node(tag, "", false);
}

// A null name still yields a child, so the slots after it keep their positions; `fatal` then has
// no effect.
pak_node_t reference(uint32 tag, const char *name, bool fatal)
{
	return name ? pak_xref_node(tag, name, fatal) : empty_slot(tag);
}

} // namespace


pak_node_t pak_crossing_node(const pak_crossing_t &c)
{
	pak_node_t node(obj_crossing);
	if(c.version == 0) {
		node.put_u16(c.waytype1).put_u16(c.waytype2);
	}
	else {
		node.put_version(c.version);
		node.put_u8(c.waytype1).put_u8(c.waytype2);
		node.put_u16(c.maxspeed1).put_u16(c.maxspeed2);
		node.put_u32(c.open_animation_time).put_u32(c.closed_animation_time);
		// A sound name moves the dates back: "bell" takes 1 + 1 + 4 bytes here, a plain sound only
		// one.
		put_sound(node, c.sound, c.sound_name);
		if(c.version >= 2) {
			node.put_u16(c.intro_date).put_u16(c.retire_date);
		}
	}
	add_names(node, c.name, c.credit);
	for(const pak_node_t &list : c.image_lists) {
		node.add_child(list);
	}
	return node;
}


pak_node_t pak_roadsign_node(const pak_roadsign_t &s)
{
	pak_node_t node(obj_roadsign);
	node.put_version(s.version).put_u16(s.min_speed);
	if(s.version == 1) {
		node.put_u8((uint8)s.flags);
	}
	else {
		node.put_u32(s.price);
		if(s.version >= 5) {
			node.put_u16(s.flags);
		}
		else {
			node.put_u8((uint8)s.flags);
		}
		if(s.version >= 4) {
			node.put_s8(s.offset_left);
		}
		if(s.version >= 3) {
			node.put_u8(s.waytype).put_u16(s.intro_date).put_u16(s.retire_date);
		}
	}
	add_names(node, s.name, s.credit);
	if(s.images) {
		node.add_child(*s.images);
	}
	else if(s.cursor) {
		// An empty list holds the place of child 2, so that the cursor stays child 3. With neither
		// given, the node ends after the credit text.
		node.add_child(pak_imagelist_node({}));
	}
	if(s.cursor) {
		node.add_child(*s.cursor);
	}
	return node;
}


pak_node_t pak_vehicle_node(const pak_vehicle_t &v)
{
	pak_node_t node(obj_vehicle);
	const uint16 ver = v.version;
	// The counts must match the references added at the end, so no list may exceed 255 names.
	const uint8 leaders = (uint8)v.leaders.size();
	const uint8 trailers = (uint8)v.trailers.size();
	const uint8 freight_images = (uint8)v.freight_image_goods.size();

	if(ver == 0) {
		node.put_u16(v.waytype).put_u16(v.capacity).put_u32(v.price);
		node.put_u16(v.topspeed).put_u16((uint16)v.weight).put_u16((uint16)v.power).put_u16(v.running_cost);
		node.put_u16(v.sound_name ? 254 : v.sound).put_u16(leaders).put_u16(trailers);
	}
	else if(ver <= 2) {
		node.put_version(ver).put_u32(v.price).put_u16(v.capacity);
		node.put_u16(v.topspeed).put_u16((uint16)v.weight).put_u16((uint16)v.power).put_u16(v.running_cost);
		// Dates are written as given, so for versions 1 to 4 the caller packs them with
		// pak_packed_date(): January 1930 is 1930 * 16 + 1 = 30881, not 1930 * 12 = 23160.
		node.put_u16(v.intro_date).put_u8((uint8)v.gear).put_u8(v.waytype);
		node.put_u8(v.sound_name ? 254 : v.sound);
		node.put_u8(leaders).put_u8(trailers);
		if(ver == 2) {
			node.put_u8(v.engine_type);
		}
	}
	else if(ver <= 5) {
		node.put_version(ver).put_u32(v.price).put_u16(v.capacity);
		node.put_u16(v.topspeed).put_u16((uint16)v.weight).put_u16((uint16)v.power).put_u16(v.running_cost);
		node.put_u16(v.intro_date).put_u16(v.retire_date).put_u8((uint8)v.gear).put_u8(v.waytype);
		node.put_u8(v.sound_name ? 254 : v.sound);
		node.put_u8(leaders).put_u8(trailers).put_u8(v.engine_type);
	}
	else if(ver <= 8) {
		node.put_version(ver).put_u32(v.price).put_u16(v.capacity);
		node.put_u16(v.topspeed).put_u16((uint16)v.weight).put_u32(v.power).put_u16(v.running_cost);
		node.put_u16(v.intro_date).put_u16(v.retire_date).put_u16(v.gear).put_u8(v.waytype);
		node.put_u8(v.sound_name ? 254 : v.sound);
		node.put_u8(v.engine_type);
		if(ver >= 7) {
			node.put_u8(v.len);
		}
		node.put_u8(leaders).put_u8(trailers);
		if(ver == 8) {
			// Earlier versions store no such count, so `freight_image_goods` should stay empty for
			// them.
			node.put_u8(freight_images);
		}
	}
	else {
		node.put_version(ver).put_u32(v.price).put_u16(v.capacity).put_u16(v.loading_time).put_u16(v.topspeed);
		if(ver == 9) {
			node.put_u16((uint16)v.weight);
		}
		else {
			// The value is not converted: 80 tonnes are given as 80 for version 9 but as 80000
			// here, more than 16 bits hold.
			node.put_u32(v.weight);
		}
		node.put_u16(v.axle_load).put_u32(v.power).put_u16(v.running_cost);
		if(ver >= 11) {
			node.put_u32(v.fixed_cost);
		}
		else {
			node.put_u16((uint16)v.fixed_cost);
		}
		node.put_u16(v.intro_date).put_u16(v.retire_date).put_u16(v.gear).put_u8(v.waytype);
		node.put_u8(v.sound_name ? 254 : v.sound);
		node.put_u8(v.engine_type).put_u8(v.len).put_u8(leaders).put_u8(trailers).put_u8(freight_images);
	}
	// The name of a sound follows the fixed fields.
	if(v.sound_name) {
		// put_sound() would not do here: it puts the name right after the 254, ahead of the counts
		// that follow the sound byte in every layout.
		put_sound_name(node, v.sound_name);
	}

	add_names(node, v.name, v.credit);
	// Children 2 to 5 are added even when there is nothing to refer to, so that the vehicle
	// references start at child 6.
	node.add_child(reference(obj_good, v.freight, v.freight_must_exist));
	node.add_child(reference(obj_smoke, v.smoke, false));
	node.add_child(v.empty_images ? *v.empty_images : empty_slot(obj_imagelist));
	node.add_child(v.loaded_images ? *v.loaded_images : empty_slot(obj_imagelist));
	// A null entry adds an empty slot and counts like a name. Two leaders and one trailer become
	// children 6, 7 and 8, and the goods start at 9.
	for(const char *name : v.leaders) {
		node.add_child(reference(obj_vehicle, name, false));
	}
	for(const char *name : v.trailers) {
		node.add_child(reference(obj_vehicle, name, false));
	}
	for(const char *name : v.freight_image_goods) {
		node.add_child(reference(obj_good, name, false));
	}
	return node;
}

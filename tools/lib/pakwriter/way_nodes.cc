// Writing the nodes of ways, way objects, bridges and tunnels.

#include "way_nodes.h"


namespace {

// Copies the three lists, as the way is const. Children carry no label for their role, only their
// position, so this order is part of the format.
void add_lists(pak_node_t &node, const pak_way_images_t &images)
{
	node.add_child(images.flat);
	node.add_child(images.slopes);
	node.add_child(images.diagonals);
}

void add_names(pak_node_t &node, const std::string &name, const std::string &credit)
{
	node.add_child(pak_text_node(name.c_str()));
	node.add_child(pak_text_node(credit.c_str()));
}

} // namespace


// Fields are written in file order, and newer ones are not always appended: the axle load of
// version 6 sits before the waytype. Moving a line shifts all fields after it.
pak_node_t pak_way_payload_node(const pak_way_fields_t &f, uint16 version)
{
	pak_node_t node(obj_way);
	// Version 0 has not even a version word, so this must return before put_version.
	if(version == 0) {
		return node;
	}
	node.put_version(version);
	node.put_u32(f.price).put_u32(f.maintenance).put_u32(f.topspeed).put_u32(f.max_weight);
	if(version == 1) {
		// Month in bits 0-3, year from bit 4.
		node.put_u32((uint32)(f.intro_date % 12) | ((uint32)(f.intro_date / 12) << 4));
	}
	else {
		node.put_u16(f.intro_date).put_u16(f.retire_date);
	}
	if(version >= 6) {
		node.put_u16(f.axle_load);
	}
	node.put_u8(f.waytype).put_u8(f.styp);
	if(version >= 3) {
		node.put_u8(f.draw_as_obj);
	}
	if(version >= 4) {
		node.put_u8(f.number_of_seasons);
	}
	return node;
}


pak_node_t pak_way_node(const pak_way_t &way, uint16 version)
{
	pak_node_t node = pak_way_payload_node(way.fields, version);
	add_names(node, way.name, way.credit);
	add_lists(node, way.back);
	node.add_child(pak_skin_node(obj_cursor, way.name.c_str(), way.cursor_images));
	// Both conditions matter: the payload has a season byte only from version 4 on, so in an older
	// layout nothing would announce the extra lists. The count alone does not tell: version 4 with
	// snow and version 6 without both have nine children.
	const bool snow = version >= 4 && way.fields.number_of_seasons != 0;
	if(snow) {
		add_lists(node, way.snow_back);
	}
	if(version >= 5) {
		add_lists(node, way.front);
		if(snow) {
			add_lists(node, way.snow_front);
		}
	}
	return node;
}


pak_node_t pak_way_obj_payload_node(const pak_way_obj_fields_t &f)
{
	pak_node_t node(obj_wayobj);
	node.put_version(1);
	node.put_u32(f.price).put_u32(f.maintenance).put_u32(f.topspeed);
	node.put_u16(f.intro_date).put_u16(f.retire_date);
	node.put_u8(f.waytype).put_u8(f.own_wtype);
	return node;
}


pak_node_t pak_way_obj_node(const pak_way_obj_t &obj)
{
	pak_node_t node = pak_way_obj_payload_node(obj.fields);
	add_names(node, obj.name, obj.credit);
	// Front and back alternate for each kind of list, with front first, so add_lists, which writes
	// one side as a block, does not fit here.
	node.add_child(obj.front.flat);
	node.add_child(obj.back.flat);
	node.add_child(obj.front.slopes);
	node.add_child(obj.back.slopes);
	node.add_child(obj.front.diagonals);
	node.add_child(obj.back.diagonals);
	node.add_child(pak_skin_node(obj_cursor, obj.name.c_str(), obj.cursor_images));
	return node;
}


pak_node_t pak_bridge_payload_node(const pak_bridge_fields_t &f, uint16 version)
{
	pak_node_t node(obj_bridge);
	if(version == 0) {
		// The three fill bytes put the price at offset 4.
		node.put_u8(f.waytype).put_fill(3).put_u32(f.price);
		return node;
	}
	node.put_version(version);
	if(version == 1) {
		node.put_u8(f.waytype).put_u8(0).put_u16(f.topspeed).put_u32(f.price);
		return node;
	}
	node.put_u16(f.topspeed).put_u32(f.price).put_u32(f.maintenance).put_u8(f.waytype);
	if(version >= 3) {
		node.put_u8(f.pillars_every);
	}
	if(version >= 4) {
		node.put_u8(f.max_length);
	}
	if(version >= 5) {
		node.put_u16(f.intro_date).put_u16(f.retire_date);
	}
	// The season byte is last in version 6 and stays last from 7 on, behind the newer fields. The
	// two branches exclude each other so that it is written once.
	if(version == 6) {
		node.put_u8(f.number_of_seasons);
	}
	else if(version >= 7) {
		node.put_u8(f.pillars_asymmetric ? 1 : 0);
		if(version >= 9) {
			node.put_u16(f.axle_load);
		}
		node.put_u8(f.max_height).put_u8(f.number_of_seasons);
	}
	return node;
}


pak_node_t pak_bridge_node(const pak_bridge_t &bridge, uint16 version)
{
	pak_node_t node = pak_bridge_payload_node(bridge.fields, version);
	// Below version 8 the credit is not written at all and the name survives only in the cursor
	// skin. The back list is then child 0 instead of child 2.
	if(version >= 8) {
		add_names(node, bridge.name, bridge.credit);
	}
	node.add_child(bridge.back);
	node.add_child(bridge.front);
	node.add_child(pak_skin_node(obj_cursor, bridge.name.c_str(), bridge.cursor_images));
	if(version >= 6 && bridge.fields.number_of_seasons != 0) {
		node.add_child(bridge.snow_back);
		node.add_child(bridge.snow_front);
	}
	return node;
}


pak_node_t pak_tunnel_payload_node(const pak_tunnel_fields_t &f, uint16 version)
{
	pak_node_t node(obj_tunnel);
	if(version == 0) {
		return node;
	}
	node.put_version(version);
	node.put_u32(f.topspeed).put_u32(f.price).put_u32(f.maintenance).put_u8(f.waytype);
	node.put_u16(f.intro_date).put_u16(f.retire_date);
	// Although newest, the axle load goes between the dates and the season byte; the later checks
	// are therefore not in version order.
	if(version >= 5) {
		node.put_u16(f.axle_load);
	}
	if(version >= 2) {
		node.put_u8(f.number_of_seasons);
	}
	if(version >= 3) {
		node.put_u8(f.has_way);
	}
	if(version >= 4) {
		node.put_u8(f.broad_portals);
	}
	return node;
}


pak_node_t pak_tunnel_node(const pak_tunnel_t &tunnel, uint16 version)
{
	pak_node_t node = pak_tunnel_payload_node(tunnel.fields, version);
	add_names(node, tunnel.name, tunnel.credit);
	node.add_child(tunnel.back);
	node.add_child(tunnel.front);
	node.add_child(pak_skin_node(obj_cursor, tunnel.name.c_str(), tunnel.cursor_images));
	const bool snow = version >= 2 && tunnel.fields.number_of_seasons != 0;
	if(snow) {
		node.add_child(tunnel.snow_back);
		node.add_child(tunnel.snow_front);
	}
	// The flag byte exists from version 3 on, so the reference is tied to the same version. It
	// comes last because its position varies: child 5 without snow lists, child 7 with them.
	if(version >= 3 && tunnel.fields.has_way != 0) {
		node.add_child(pak_xref_node(obj_way, tunnel.way_name.c_str(), true));
	}
	return node;
}

// Writing building, tile and factory nodes with their children.

#include "building_nodes.h"

#include <cstring>
#include <utility>

namespace {

// The payload of a BUIL node in the layout of its version.
void put_building_payload(pak_node_t &node, const pak_building_t &b)
{
	const uint16 v = b.version;
	// Version 12, say, has no layout of its own: it is written as 0x800C in the first word,
	// followed by the body of version 0.
	if(v == 0 || v > 9) {
		// The oldest layout, with gaps. Its first word is data, unless a
		// version above 9 is written there in the layout of version 0.
		node.put_u32(v == 0 ? b.btyp : (uint32)(0x8000 | v)).put_u32(b.type).put_u16(b.level).put_u16(0).put_u32(b.extra_data);
		// One byte of layouts and three of filler keep the flags, 32 bits wide here, on a 4-byte
		// boundary.
		node.put_s16(b.size_x).put_s16(b.size_y).put_u8(b.layouts).put_fill(3).put_u32(b.flags);
		return;
	}
	node.put_version(v).put_u8(b.btyp).put_u8(b.type).put_u16(b.level).put_u32(b.extra_data);
	node.put_s16(b.size_x).put_s16(b.size_y).put_u8(b.layouts);
	// Versions 1 to 3 end inside the switch, since they have no climates; versions 4 to 9 go on
	// below it with a shared beginning and differ in what follows.
	switch(v) {
		case 1:
			node.put_u8(b.flags).put_u8(b.chance);
			return;
		case 2:
			node.put_u8(b.flags).put_u8(b.chance).put_u16(b.intro_date).put_u16(b.retire_date);
			return;
		case 3:
			node.put_u8(b.enables).put_u8(b.flags).put_u8(b.chance).put_u16(b.intro_date).put_u16(b.retire_date);
			return;
		default:
			break;
	}
	node.put_u16(b.climates).put_u8(b.enables).put_u8(b.flags).put_u8(b.chance);
	node.put_u16(b.intro_date).put_u16(b.retire_date);
	if(v >= 5) {
		node.put_u16(b.animation_time);
	}
	// Version 7 has the underground byte straight after the animation time; from 8 on, capacity,
	// maintenance and price come before it. Version 6 adds nothing to 5.
	if(v == 7) {
		node.put_u8(b.allow_underground);
	}
	else if(v >= 8) {
		node.put_u16(b.capacity).put_s32(b.maintenance).put_s32(b.price).put_u8(b.allow_underground);
	}
}

pak_node_t image_rows_node(const std::vector<std::vector<rle_image_t>> &rows)
{
	// Each inner vector becomes one image list, and the lists keep the order of the rows. No rows
	// at all still gives a node, with no lists in it.
	std::vector<pak_node_t> lists;
	for(const std::vector<rle_image_t> &row : rows) {
		std::vector<pak_node_t> images;
		for(const rle_image_t &image : row) {
			images.push_back(pak_image_node(image, true));
		}
		lists.push_back(pak_imagelist_node(std::move(images)));
	}
	return pak_imagelist2d_node(std::move(lists));
}

} // namespace


pak_node_t pak_tile_node(uint16 index, uint8 phases, const std::vector<pak_tile_season_t> &seasons, uint16 version)
{
	pak_node_t node(obj_tile);
	// A version other than 1 or 2 gets the layout without a version word. The season count is
	// stored in version 2 alone, in one byte, so it can count at most 255 seasons.
	if(version == 1 || version == 2) {
		node.put_version(version).put_u8(phases).put_u8(0).put_u16(index);
		if(version == 2) {
			node.put_u8((uint8)seasons.size());
		}
	}
	else {
		node.put_u16(0).put_u16(0).put_u8(phases).put_u8(0).put_u16(index);
	}
	for(const pak_tile_season_t &season : seasons) {
		// Each season adds exactly two children, back then front, so season i has children 2i and
		// 2i + 1. An empty front still gets its empty list, which keeps the pairs in step.
		node.add_child(image_rows_node(season.back));
		node.add_child(image_rows_node(season.front.empty() ? std::vector<std::vector<rle_image_t>>() : std::vector<std::vector<rle_image_t>>{ season.front }));
	}
	return node;
}


pak_node_t pak_simple_tile_node(uint16 index, const rle_image_t &image)
{
	pak_tile_season_t season;
	season.back.push_back({ image });
	return pak_tile_node(index, 1, { season });
}


pak_node_t pak_building_node(const pak_building_t &b, std::vector<pak_node_t> tiles, std::optional<pak_node_t> cursor)
{
	pak_node_t node(obj_building);
	put_building_payload(node, b);
	// The order of the children is fixed: name, credit, tiles, cursor. A null credit becomes an
	// empty text instead of being left out, so the tiles still start at the third child.
	node.add_child(pak_text_node(b.name));
	node.add_child(pak_text_node(b.credit ? b.credit : ""));
	for(pak_node_t &tile : tiles) {
		node.add_child(std::move(tile));
	}
	if(cursor) {
		node.add_child(std::move(*cursor));
	}
	return node;
}


pak_node_t pak_uniform_building_node(const pak_building_t &b, const rle_image_t &image, std::optional<pak_node_t> cursor)
{
	std::vector<pak_node_t> tiles;
	// Four layouts of 2 x 1 tiles give 8 tiles, numbered 0 to 7. A size of zero or less counts as
	// 0 and gives a building without tiles.
	const int count = b.layouts * (b.size_x > 0 ? b.size_x : 0) * (b.size_y > 0 ? b.size_y : 0);
	for(int i = 0; i < count; i++) {
		tiles.push_back(pak_simple_tile_node((uint16)i, image));
	}
	return pak_building_node(b, std::move(tiles), std::move(cursor));
}


pak_node_t pak_building_cursor_node(const char *name, const rle_image_t &cursor, const rle_image_t &icon)
{
	return pak_skin_node(obj_cursor, name, pak_imagelist_node({ pak_image_node(cursor, false), pak_image_node(icon, false) }));
}


pak_node_t pak_factory_node(const pak_factory_t &f, pak_node_t building, pak_node_t smoke,
	std::vector<pak_node_t> suppliers, std::vector<pak_node_t> products, std::optional<pak_node_t> field_group)
{
	pak_node_t node(obj_factory);
	const uint16 v = f.version;
	if(v == 0) {
		node.put_u16(f.placement).put_u16(0).put_u16(f.productivity).put_u16(f.range).put_u16(f.chance);
		node.put_u8(f.map_colour).put_u8(0).put_u16((uint16)suppliers.size()).put_u16((uint16)products.size());
	}
	else {
		node.put_version(v).put_u16(f.placement).put_u16(f.productivity).put_u16(f.range).put_u16(f.chance);
		node.put_u8(f.map_colour).put_u8(v >= 2 && field_group ? 1 : 0);
		// The counts tell where suppliers end and products begin among the children added below,
		// so they are taken from the same vectors.
		node.put_u16((uint16)suppliers.size()).put_u16((uint16)products.size()).put_u16(f.level);
		if(v >= 3) {
			node.put_u16(f.expand_probability).put_u16(f.expand_minimum).put_u16(f.expand_range).put_u16(f.expand_times);
			node.put_u16(f.electric_boost).put_u16(f.pax_boost).put_u16(f.mail_boost);
			node.put_u16(f.electric_demand).put_u16(f.pax_demand).put_u16(f.mail_demand);
		}
		if(v >= 4) {
			node.put_u32(f.sound_interval).put_s8(f.sound_id);
			// Only an id of -2 is followed by a name, as a length byte and the characters without
			// a closing zero. A longer name is cut to 255 so that its length fits the byte.
			if(f.sound_id == -2) {
				const char *name = f.sound_name ? f.sound_name : "";
				const size_t n = strlen(name) < 255 ? strlen(name) : 255;
				node.put_u8((uint8)n).put_bytes(name, n);
			}
		}
	}
	node.add_child(std::move(building));
	node.add_child(std::move(smoke));
	for(pak_node_t &s : suppliers) {
		node.add_child(std::move(s));
	}
	for(pak_node_t &p : products) {
		node.add_child(std::move(p));
	}
	if(field_group) {
		node.add_child(std::move(*field_group));
	}
	return node;
}


pak_node_t pak_factory_smoke_node(sint16 tile_x, sint16 tile_y, sint16 pixel_x, sint16 pixel_y, const char *smoke_name)
{
	pak_node_t node(obj_fsmoke);
	node.put_s16(tile_x).put_s16(tile_y).put_s16(pixel_x).put_s16(pixel_y);
	// A null name is written as an empty one, and the reference is not marked as one that must
	// resolve.
	node.add_child(pak_xref_node(obj_smoke, smoke_name ? smoke_name : "", false));
	return node;
}


pak_node_t pak_factory_supplier_node(const char *goods, uint16 capacity, uint16 supplier_count, uint16 consumption, bool must_resolve)
{
	pak_node_t node(obj_fsupplier);
	node.put_u16(capacity).put_u16(supplier_count).put_u16(consumption);
	node.add_child(pak_xref_node(obj_good, goods, must_resolve));
	return node;
}


pak_node_t pak_factory_product_node(const char *goods, uint16 capacity, uint16 factor, uint16 version, bool must_resolve)
{
	pak_node_t node(obj_fproduct);
	// Without version 1 the payload is the capacity alone, and factor is dropped.
	if(version == 1) {
		node.put_version(1).put_u16(capacity).put_u16(factor);
	}
	else {
		node.put_u16(capacity);
	}
	node.add_child(pak_xref_node(obj_good, goods, must_resolve));
	return node;
}


pak_node_t pak_field_class_node(bool snow_image, uint16 production, uint16 capacity, uint16 spawn_weight, pak_node_t images)
{
	pak_node_t node(obj_ffldclass);
	node.put_version(1).put_u8(snow_image ? 1 : 0).put_u16(production).put_u16(capacity).put_u16(spawn_weight);
	node.add_child(std::move(images));
	return node;
}


pak_node_t pak_field_group_node(uint16 probability, uint16 max_fields, uint16 min_fields, uint16 start_fields,
	std::vector<pak_node_t> classes, uint16 version)
{
	pak_node_t node(obj_ffield);
	node.put_version(version).put_u16(probability).put_u16(max_fields).put_u16(min_fields);
	// start_fields is dropped below version 3. Version 1 has a different body, written by
	// pak_old_field_group_node.
	if(version >= 3) {
		node.put_u16(start_fields);
	}
	node.put_u16((uint16)classes.size());
	for(pak_node_t &c : classes) {
		node.add_child(std::move(c));
	}
	return node;
}


pak_node_t pak_old_field_group_node(bool snow_image, uint16 probability, uint16 production, uint16 max_fields,
	uint16 min_fields, pak_node_t images)
{
	pak_node_t node(obj_ffield);
	// This form has no classes: the snow flag, production and images sit in the group node itself,
	// with production between the probability and the field limits.
	node.put_version(1).put_u8(snow_image ? 1 : 0).put_u16(probability).put_u16(production);
	node.put_u16(max_fields).put_u16(min_fields);
	node.add_child(std::move(images));
	return node;
}

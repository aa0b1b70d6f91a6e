#include "building_nodes.h"

#include <utility>

namespace {

// The payload of a BUIL node in the layout of its version.
void put_building_payload(pak_node_t &node, const pak_building_t &b)
{
	const uint16 v = b.version;
	if(v == 0 || v > 9) {
		// The oldest layout, with gaps. Its first word is data, unless a
		// version above 9 is written there in the layout of version 0.
		node.put_u32(v == 0 ? b.btyp : (uint32)(0x8000 | v)).put_u32(b.type).put_u16(b.level).put_u16(0).put_u32(b.extra_data);
		node.put_s16(b.size_x).put_s16(b.size_y).put_u8(b.layouts).put_fill(3).put_u32(b.flags);
		return;
	}
	node.put_version(v).put_u8(b.btyp).put_u8(b.type).put_u16(b.level).put_u32(b.extra_data);
	node.put_s16(b.size_x).put_s16(b.size_y).put_u8(b.layouts);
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
	if(v == 7) {
		node.put_u8(b.allow_underground);
	}
	else if(v >= 8) {
		node.put_u16(b.capacity).put_s32(b.maintenance).put_s32(b.price).put_u8(b.allow_underground);
	}
}

pak_node_t image_rows_node(const std::vector<std::vector<rle_image_t>> &rows)
{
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

// Writing the nodes of city cars, pedestrians, trees and ground objects.

#include "nature_nodes.h"

#include <utility>

namespace {

void add_texts(pak_node_t &node, const char *name, const char *credit)
{
	node.add_child(pak_text_node(name));
	node.add_child(pak_text_node(credit ? credit : ""));
}

// Each row becomes one list of the 2D node, in the order given; the rows come by value so that the
// image nodes can be moved out.
pak_node_t image_grid(std::vector<std::vector<pak_node_t>> rows)
{
	std::vector<pak_node_t> lists;
	for(std::vector<pak_node_t> &row : rows) {
		lists.push_back(pak_imagelist_node(std::move(row)));
	}
	return pak_imagelist2d_node(std::move(lists));
}

// Version 1 of the city cars: year in bits 4-15, month of the year below.
uint16 pack_month(uint16 month)
{
	// The month stays counted from 0: March 1930 comes in as 1930 * 12 + 2 = 23162 and leaves as
	// (1930 << 4) | 2 = 30882.
	return (uint16)(((month / 12) << 4) | (month % 12));
}

} // namespace


pak_node_t pak_citycar_node(pak_citycar_t car)
{
	pak_node_t node(obj_citycar);
	// Version 0 stores the chance alone, without a version word; speed and dates are dropped.
	if(car.version == 0) {
		node.put_u16(car.chance);
	}
	else {
		const bool packed = car.version == 1;
		node.put_version(car.version)
			.put_u16(car.chance)
			.put_u16(car.speed_word)
			.put_u16(packed ? pack_month(car.intro_month) : car.intro_month)
			.put_u16(packed ? pack_month(car.retire_month) : car.retire_month);
	}
	add_texts(node, car.name, car.credit);
	node.add_child(pak_imagelist_node(std::move(car.images)));
	return node;
}


pak_node_t pak_pedestrian_node(pak_pedestrian_t pedestrian)
{
	pak_node_t node(obj_pedestrian);
	if(pedestrian.version == 0) {
		node.put_u16(pedestrian.chance);
	}
	else {
		node.put_version(pedestrian.version)
			.put_u16(pedestrian.chance)
			.put_u16(pedestrian.steps_per_frame)
			.put_u16(pedestrian.offset);
	}
	add_texts(node, pedestrian.name, pedestrian.credit);
	// `steps_per_frame`, not the version, picks the shape of child 2: 0 takes `images` as a flat
	// list, any other value takes `frames` as a grid. The field not picked is ignored.
	if(pedestrian.steps_per_frame == 0) {
		node.add_child(pak_imagelist_node(std::move(pedestrian.images)));
	}
	else {
		node.add_child(image_grid(std::move(pedestrian.frames)));
	}
	return node;
}


pak_node_t pak_tree_node(pak_tree_t tree)
{
	pak_node_t node(obj_tree);
	// Versions 0 and 1 leave out climates and seasons; version 0 also drops the chance and writes
	// just a zero word.
	if(tree.version == 0) {
		node.put_u16(0);
	}
	else if(tree.version == 1) {
		node.put_version(1).put_u8(0).put_u8(tree.chance);
	}
	else {
		node.put_version(tree.version).put_u16(tree.climates).put_u8(tree.chance).put_u8(tree.seasons);
	}
	add_texts(node, tree.name, tree.credit);
	node.add_child(image_grid(std::move(tree.images)));
	return node;
}


pak_node_t pak_groundobj_node(pak_groundobj_t obj)
{
	pak_node_t node(obj_groundobj);
	// The version only decides whether a version word comes first; the same fields follow either
	// way.
	if(obj.version != 0) {
		node.put_version(obj.version);
	}
	node.put_u16(obj.climates)
		.put_u16(obj.chance)
		.put_u8(obj.seasons)
		.put_u8(obj.trees_on_top ? 1 : 0)
		.put_u16(obj.speed_kmh)
		.put_u16(obj.waytype)
		.put_s32(obj.cost);
	add_texts(node, obj.name, obj.credit);
	node.add_child(image_grid(std::move(obj.images)));
	return node;
}

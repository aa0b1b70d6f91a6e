/*
 * Builds pak nodes in memory, writes them to a file and has the program's own reader load them, so
 * tests get their ways through normal loading. A picture carries its mark as its pixel colour:
 * marked_images puts it in, and image_mark takes it back out of the registered image. read_nodes
 * is the shared last step of read_ways and load_required_road.
 */
#include "support/way_paks.h"

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph_images.h"
#include "pakwriter/way_nodes.h"
#include "support/pak_files.h"
#include "support/tempdir.h"


pak_node_t marked_images(const std::vector<int> &marks)
{
	std::vector<pak_node_t> list;
	for(int mark : marks) {
		if(mark < 0) {
			list.push_back(pak_image_node(rle_image_t(), false));
		}
		else {
			list.push_back(pak_image_node(rle_encode({ (uint32)mark }, 1, 1, false), false));
		}
	}
	return pak_imagelist_node(std::move(list));
}


pak_node_t marked_images(int first, int n)
{
	std::vector<int> marks;
	for(int i = 0; i < n; i++) {
		marks.push_back(first + i);
	}
	return marked_images(marks);
}


pak_node_t snowy_road_kind()
{
	// Each call uses marks from first to first + 203 and the calls start 400 apart, so no mark
	// occurs twice: way.back has flats 2000 to 2015, slopes 2100 to 2107 and diagonals 2200 to
	// 2203.
	const auto lists = [](int first) {
		pak_way_images_t l;
		l.flat = marked_images(first, 16);
		l.slopes = marked_images(first + 100, 8);
		l.diagonals = marked_images(first + 200, 4);
		return l;
	};
	pak_way_t way;
	way.name = "Lane";
	way.fields.waytype = (uint8)road_wt;
	way.fields.topspeed = 50;
	way.fields.number_of_seasons = 1;
	way.back = lists(2000);
	way.snow_back = lists(2400);
	way.front = lists(2800);
	way.snow_front = lists(3200);
	way.cursor_images = cursor_images();
	return pak_way_node(way);
}


int image_mark(image_id image)
{
	if(image == NO_IMAGE) {
		return -1;
	}
	// A failed EXPECT_LT lets the test run on, so the check after it keeps the array access in
	// range; -2 tells this case from the -1 of NO_IMAGE.
	EXPECT_LT(image, anz_images);
	if(image >= anz_images) {
		return -2;
	}
	// One row: clear count, run length, the pixel, end of row.
	return images[image].base_data[2];
}


pak_node_t cursor_images(bool with_icon)
{
	return with_icon ? marked_images({ 0x7001, 0x7002 }) : marked_images({ 0x7001 });
}


void read_nodes(const temp_dir_t &dir, std::vector<pak_node_t> nodes)
{
	pak_node_t root = pak_root_node();
	for(pak_node_t &n : nodes) {
		root.add_child(std::move(n));
	}
	obj_reader_t::read_file(write_pak(dir, "objects.pak", root).c_str());
}


void load_required_road()
{
	if(way_builder_t::weg_search(road_wt, 1, 0, type_all) != nullptr) {
		return;
	}
	pak_way_t road;
	road.name = "required road";
	road.cursor_images = cursor_images();
	temp_dir_t dir;
	read_nodes(dir, { pak_way_node(road) });
}


void read_ways(const temp_dir_t &dir, const std::vector<test_way_t> &ways)
{
	std::vector<pak_node_t> nodes;
	for(const test_way_t &w : ways) {
		pak_way_t way;
		way.name = w.name;
		way.fields.waytype = w.waytype;
		way.fields.styp = w.styp;
		way.fields.topspeed = w.speed;
		// Dates count months as year * 12: the default intro is 22800, the default retire 35988.
		way.fields.intro_date = w.intro;
		way.fields.retire_date = w.retire;
		way.cursor_images = cursor_images(w.icon);
		nodes.push_back(pak_way_node(way));
	}
	read_nodes(dir, std::move(nodes));
}

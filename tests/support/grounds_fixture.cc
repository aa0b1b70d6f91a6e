#include "support/grounds_fixture.h"

#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph_images.h"
#include "support/pak_files.h"
#include "support/tempdir.h"


void load_required_grounds(const pak_ground_set_t &set)
{
	// The textures of an earlier test's world stay registered: the next
	// generation gives them back only when nothing was registered after
	// them, so the images a fixture registered since (its theme) keep
	// their numbers.
	ground_desc_t::reset();
	temp_dir_t dir;
	pak_node_t root = pak_root_node();
	for(pak_node_t &node : pak_ground_nodes(set)) {
		root.add_child(std::move(node));
	}
	// The Outside ground sets the tile size; the tests that only need the
	// grounds present keep the one they had.
	const sint16 raster = base_tile_raster_width;
	obj_reader_t::read_file(write_pak(dir, "grounds.pak", root).c_str());
	display_set_base_raster_width(raster);
}

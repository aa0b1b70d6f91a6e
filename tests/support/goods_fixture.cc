/*
 * Builds the goods nodes in memory and loads them through a temporary pak file, so that they reach
 * the registry by way of the object reader.
 */
#include "support/goods_fixture.h"

#include <cstring>

#include "bauer/goods_manager.h"
#include "descriptor/reader/obj_reader.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/pak_files.h"
#include "support/tempdir.h"


std::vector<pak_node_t> required_goods_nodes(const char *omit)
{
	std::vector<pak_node_t> nodes;
	for(const char *name : { "Passagiere", "Post", "None" }) {
		// The comparison is exact: a name that matches none of the three leaves nothing out.
		if(omit && strcmp(omit, name) == 0) {
			continue;
		}
		pak_goods_t g;
		g.name = name;
		g.value = 10;
		nodes.push_back(pak_goods_node(g));
	}
	return nodes;
}


void load_required_goods()
{
	goods_manager_t::reset();
	temp_dir_t dir;
	pak_node_t root = pak_root_node();
	for(pak_node_t &node : required_goods_nodes()) {
		root.add_child(std::move(node));
	}
	obj_reader_t::read_file(write_pak(dir, "goods.pak", root).c_str());
}

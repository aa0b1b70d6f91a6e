/*
 * Feeds test nodes and the demo pakset through obj_reader_t, and looks up or clears the checksums
 * in pakset_info_t. Nodes go through a real pak file on disk, written by write_pak(), before they
 * are read.
 */
#include "support/pak_loading.h"

#include "descriptor/reader/obj_reader.h"
#include "network/pakset_info.h"
#include "support/log_capture.h"
#include "support/pak_files.h"


void read_pak_nodes(const temp_dir_t &dir, std::vector<pak_node_t> nodes, const std::string &name)
{
	pak_node_t root = pak_root_node();
	for(pak_node_t &n : nodes) {
		root.add_child(std::move(n));
	}
	obj_reader_t::read_file(write_pak(dir, name, root).c_str());
}


void clear_pakset_info()
{
	pakset_info_t::reset();
}


const checksum_t *stored_checksum(uint32 tag, const char *name)
{
	// The key is the tag's three low bytes, lowest first, then the name: tag 0x44434241 with name
	// "x" gives "ABCx". The top byte is left out.
	std::string key;
	key += (char)(tag & 0xFF);
	key += (char)((tag >> 8) & 0xFF);
	key += (char)((tag >> 16) & 0xFF);
	key += name;
	return pakset_info_t::info.get(key.c_str());
}


pak_node_t empty_image_list(int n)
{
	std::vector<pak_node_t> list;
	for(int i = 0; i < n; i++) {
		list.push_back(pak_image_node(rle_image_t(), false));
	}
	return pak_imagelist_node(std::move(list));
}


const std::string &demo_pak_folder()
{
	static const std::string folder = std::string(KEL_BINARY_DIR) + "/pak.demo/";
	return folder;
}


bool load_demo_paks()
{
	// Lives until the return, so it spans both steps; finish_loading() is skipped when load()
	// fails.
	log_capture_t quiet;
	return obj_reader_t::load(demo_pak_folder().c_str(), "Loading paks ...") && obj_reader_t::finish_loading();
}

// Reading TREE nodes into tree kinds.

#include "tree_reader.h"

#include "../../obj/baum.h"
#include "../../utils/log.h"
#include "../tree_desc.h"
#include "node_payload.h"

// Reads tree nodes into descriptors and hands the named ones to baum_t, which decides whether to
// keep them.
tree_reader_t tree_reader_t::the_instance;


obj_desc_t *tree_reader_t::read_node(node_payload_t &p, obj_node_info_t &node)
{
	const uint16 version = p.read_version();

	// Every field starts at the value of nodes that store none.
	tree_desc_t *desc = new tree_desc_t();
	// Nodes of other versions, such as 0, read no fields and go on with the descriptor's defaults.
	if(version == 2) {
		if(!p.require(6, "tree_reader_t::read_node()", version)) {
			delete desc;
			return nullptr;
		}
		desc->climates = p.get_uint16();
		desc->chance = p.get_uint8();
		desc->number_of_seasons = p.get_uint8();
	}
	else if(version == 1) {
		// The 4 bytes are the version word, the unused byte and the chance; climates and seasons
		// keep their defaults.
		if(!p.require(4, "tree_reader_t::read_node()", version)) {
			delete desc;
			return nullptr;
		}
		// Still has to be read, or the chance would be taken from this byte.
		p.get_uint8(); // not used
		desc->chance = p.get_uint8();
	}

	dbg->message("tree_reader_t::read_node()", "version=%i, climates=$%X, seasons=%i, chance=%i (node.size=%i)",
		version, desc->climates, desc->number_of_seasons, desc->chance, (int)node.size);
	return desc;
}


void tree_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<tree_desc_t>(slot, "tree", [](tree_desc_t *tree) {
		return baum_t::register_desc(tree);
	});
}


bool tree_reader_t::successfully_loaded() const
{
	return baum_t::successfully_loaded();
}

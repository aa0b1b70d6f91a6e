// Reading GOOD nodes into goods.

#include "goods_reader.h"

#include "../../bauer/goods_manager.h"
#include "../../utils/log.h"
#include "../goods_desc.h"
#include "node_payload.h"

// Reads goods in four layouts and hands them to goods_manager_t. Fields are taken in node order,
// and those a version lacks keep the values the descriptor was created with.
goods_reader_t goods_reader_t::the_instance;


obj_desc_t *goods_reader_t::read_node(node_payload_t &p, obj_node_info_t &)
{
	const uint16 version = p.read_version();
	// Sizes of each layout, the version word included.
	static const uint32 layout_size[4] = { 3, 8, 10, 10 };
	// This must precede the size check, as layout_size has entries just for versions 0 to 3.
	if(version > 3) {
		dbg->error("goods_reader_t::read_node()", "good of version %i cannot be read; ignored", version);
		return nullptr;
	}
	if(!p.require(layout_size[version], "goods_reader_t::read_node()", version)) {
		return nullptr;
	}

	goods_desc_t *desc = new goods_desc_t();
	desc->base_value = p.get_uint16();
	desc->catg = p.get_uint8();
	if(version >= 1) {
		// Version 3 drops this byte and adds a colour byte at the end, so versions 2 and 3 are
		// both 10 bytes long.
		if(version < 3) {
			p.get_uint8(); // not used
		}
		desc->speed_bonus = p.get_uint16();
	}
	if(version >= 2) {
		desc->weight_per_unit = p.get_uint16();
	}
	if(version >= 3) {
		desc->color = p.get_uint8();
	}

	dbg->message("goods_reader_t::read_node()", "version=%d, value=%d, catg=%d, bonus=%d, weight=%i, color=%i",
		version, desc->base_value, desc->catg, desc->speed_bonus, desc->weight_per_unit, desc->color);
	return desc;
}


void goods_reader_t::register_obj(obj_desc_t *&slot)
{
	enter_named_desc<goods_desc_t>(slot, "good", [this](goods_desc_t *desc) {
		goods_manager_t::register_desc(desc);
		dbg->message("goods_reader_t::register_obj()", "loaded good '%s'", desc->get_name());
		// Announces the good under its type and name, so that references to it can be resolved.
		obj_for_xref(get_type(), desc->get_name(), desc);
		return true;
	});
}


bool goods_reader_t::successfully_loaded() const
{
	return goods_manager_t::successfully_loaded();
}

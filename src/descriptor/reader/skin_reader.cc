// Reading the skin nodes into interface, symbol, smoke and field skins.

#include "skin_reader.h"

#include "../../utils/log.h"
#include "../skin_desc.h"
#include "../../obj/wolke.h"

// Six reader instances share the methods below and differ only in tag, name and skin type. The
// skin type decides in register_obj() whether a skin enters the skin registry or becomes a target
// for references by name.
menuskin_reader_t menuskin_reader_t::the_instance;
cursorskin_reader_t cursorskin_reader_t::the_instance;
symbolskin_reader_t symbolskin_reader_t::the_instance;
miscimages_reader_t miscimages_reader_t::the_instance;
smoke_reader_t smoke_reader_t::the_instance;
fieldskin_reader_t fieldskin_reader_t::the_instance;


obj_desc_t *skin_reader_t::read_node(node_payload_t &, obj_node_info_t &node)
{
	if(node.size != 0) {
		const obj_tag_text_t tag(node.type);
		dbg->fatal("obj_reader_t::read_node()", "node of type %.4s must have size 0, but has size %u", tag.c_str(), node.size);
	}
	return new skin_desc_t();
}


void skin_reader_t::register_obj(obj_desc_t *&desc)
{
	const skin_desc_t *skin = static_cast<const skin_desc_t *>(desc);
	// The smoke and field readers return `nothing` as their skin type and take the other branch.
	if(get_skintype() != skinverwaltung_t::nothing) {
		skinverwaltung_t::register_desc(get_skintype(), skin);
	}
	else {
		obj_for_xref(get_type(), skin->get_name(), desc);
		// Smoke is also handed to wolke_t; a field skin can be reached only through its reference
		// entry.
		if(get_type() == obj_smoke) {
			wolke_t::register_desc(skin);
		}
	}
}


bool skin_reader_t::successfully_loaded() const
{
	dbg->message("skin_reader_t::successfully_loaded()", " ");
	return skinverwaltung_t::successfully_loaded(get_skintype());
}

/*
 * Builds skin nodes from a fixed table of kinds and names. For a full load they are hung below one
 * root, written to a pak file in a temporary folder and read back by the object reader. A caller
 * that wants a skin missing takes the node list and makes its own pak.
 */
#include "support/skins_fixture.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "descriptor/reader/obj_reader.h"
#include "kelskin.h"
#include "support/pak_files.h"
#include "support/tempdir.h"


std::vector<pak_node_t> required_skin_nodes(uint32 omit_tag, const char *omit_name)
{
	static const struct { uint32 tag; const char *name; } required[] = {
		{ obj_menu, "Roundbutton" }, { obj_menu, "Checkbutton" }, { obj_menu, "Posbutton" },
		{ obj_menu, "Scrollbar" }, { obj_menu, "Divider" }, { obj_menu, "Editfield" },
		{ obj_menu, "Listbox" }, { obj_menu, "Back" }, { obj_menu, "Gadget" },
		{ obj_menu, "GeneralTools" }, { obj_menu, "SimpleTools" }, { obj_menu, "DialogeTools" },
		{ obj_menu, "BarTools" },
		{ obj_cursor, "Builder" }, { obj_cursor, "GeneralTools" }, { obj_cursor, "Marked" },
		{ obj_symbol, "Seasons" }, { obj_symbol, "MessageOptions" }, { obj_symbol, "ColorOptions" },
		{ obj_symbol, "Logo" }, { obj_symbol, "NewYear" }, { obj_symbol, "NewWorld" },
		{ obj_symbol, "Flags" }, { obj_symbol, "Message" }, { obj_symbol, "Electricity" },
		{ obj_symbol, "InTown" }, { obj_symbol, "Passagiere" }, { obj_symbol, "Post" },
		{ obj_symbol, "Waren" },
		{ obj_miscimages, "Construction" }, { obj_miscimages, "Sidewalk" }, { obj_miscimages, "TunnelTexture" },
	};
	std::vector<pak_node_t> nodes;
	for(const auto &r : required) {
		// Kind and name must both match, because names repeat: GeneralTools is both a menu and a
		// cursor skin. A null omit_name leaves the list complete.
		if(r.tag == omit_tag && omit_name && strcmp(r.name, omit_name) == 0) {
			continue;
		}
		nodes.push_back(pak_skin_node(r.tag, r.name, pak_imagelist_node({})));
	}
	return nodes;
}


void load_required_skins()
{
	skinverwaltung_t::reset();
	temp_dir_t dir;
	pak_node_t root = pak_root_node();
	for(pak_node_t &node : required_skin_nodes()) {
		root.add_child(std::move(node));
	}
	// The folder and its pak vanish with dir, so the reading has to finish inside this function.
	obj_reader_t::read_file(write_pak(dir, "skins.pak", root).c_str());
}

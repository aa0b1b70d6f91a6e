// The map editor's tree picker: the list of tree kinds and the planting
// tool it arms. Equal translations are ordered by object name, so the list
// order is stable.

#include "baum_edit.h"

#include <cstring>

#include "../dataobj/translator.h"
#include "../descriptor/image.h"
#include "../descriptor/tree_desc.h"
#include "../keltool.h"
#include "../keltool_land.h"
#include "../obj/baum.h"
#include "gui_theme.h"


// Fills a list with the tree kinds and arms one shared planting tool with the kind picked.
// fill_list sorts and shows the kinds, then change_item_info describes the selected one and writes
// the tool's parameter into this static buffer. List rows and tree_items share their index, so
// both have to be rebuilt together.
char baum_edit_frame_t::param_str[256];


tool_plant_tree_t &baum_edit_frame_t::baum_tool()
{
	static tool_plant_tree_t tool;
	return tool;
}


namespace {

// Translated names, and among equal translations the object names.
bool tree_less(const tree_desc_t *a, const tree_desc_t *b)
{
	const int diff = strcmp(translator::translate(a->get_name()), translator::translate(b->get_name()));
	return diff != 0 ? diff < 0 : strcmp(a->get_name(), b->get_name()) < 0;
}

} // namespace


baum_edit_frame_t::baum_edit_frame_t(player_t *owner) :
	extend_edit_gui_t(translator::translate("baum builder"), owner),
	tree_desc(nullptr),
	tree_items(16)
{
	// the timeline box keeps the state the base gave it
	timeline_box.set_text("Random age");
	remove_component(&obsolete_box);
	baum_tool().default_param = nullptr;
	// No kind is chosen yet, so this ends in change_item_info with -1, which also switches to the
	// query tool if is_own_tool finds the planting tool armed.
	fill_list(show_translated);
	resize(scr_coord(0, 0));
}


void baum_edit_frame_t::fill_list(bool translated)
{
	tree_items.clear();
	for(const tree_desc_t *desc : baum_t::tree_list) {
		if(desc == nullptr) {
			continue;
		}
		// behind every equal one: the first greater element
		uint32 lo = 0, hi = tree_items.get_count();
		// Putting Elm into Ash, Fir, Oak: mid 1 is Fir, so hi becomes 1; mid 0 is Ash, so lo
		// becomes 1, and Elm goes in at 1. The order uses translated names in either mode; the
		// flag only picks the text shown.
		while(lo < hi) {
			const uint32 mid = (lo + hi) / 2;
			if(tree_less(desc, tree_items[mid])) {
				hi = mid;
			}
			else {
				lo = mid + 1;
			}
		}
		tree_items.insert_at(lo, desc);
	}

	obj_list.clear_elements();
	obj_list.set_selection(-1);
	for(const tree_desc_t *desc : tree_items) {
		const char *name = translated ? translator::translate(desc->get_name()) : desc->get_name();
		obj_list.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(name, gui_theme_t::gui_color_text));
		// The kind is found again by its pointer, so a rebuild keeps the selection even if its row
		// has moved.
		if(desc == tree_desc) {
			obj_list.set_selection((sint32)obj_list.get_count() - 1);
		}
	}
	change_item_info(obj_list.get_selection());
}


void baum_edit_frame_t::change_item_info(sint32 entry)
{
	clear_previews();
	info_buf.clear();
	if(entry < 0 || (uint32)entry >= tree_items.get_count()) {
		info_changed();
		if(is_own_tool(&baum_tool())) {
			tree_desc = nullptr;
			select_query_tool();
		}
		return;
	}

	tree_desc = tree_items[(uint32)entry];
	info_buf.append(translator::translate(tree_desc->get_name()));
	info_buf.append("\n\n");
	append_climates(tree_desc->get_allowed_climate_bits(), "None");
	const imagelist2d_desc_t *images = tree_desc->get_images();
	// A kind without a season count gets one from its image list, 20 entries giving 4; without
	// images it is 0.
	const int seasons = tree_desc->get_seasons() != 0 ? tree_desc->get_seasons() : (images ? images->get_count() / 5 : 0);
	info_buf.printf("\n%s %i\n", translator::translate("Seasons"), seasons);
	append_author(tree_desc);
	info_changed();

	preview[3].set_image(images ? images->get_image_id(3, 0) : NO_IMAGE);

	tool_plant_tree_t &tool = baum_tool();
	if(TOOL_PLANT_TREE < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_PLANT_TREE]) {
		tool.cursor = tool_t::general_tool[TOOL_PLANT_TREE]->cursor;
	}
	// Climates on, random age off and a kind named oak give "10,oak". If the text does not fit the
	// buffer, the tool gets null instead of a cut name.
	const bool fits = format_param(param_str, sizeof(param_str), "%i%i,%s", climates_box.pressed ? 1 : 0,
		timeline_box.pressed ? 1 : 0, tree_desc->get_name());
	select_tool(&tool, fits ? param_str : nullptr);
}

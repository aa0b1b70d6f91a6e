// The map editor's pickers of city buildings and attractions. A selection
// arms the picker's own building tool with the chosen layout.

#include "citybuilding_edit.h"

#include <climits>
#include <cstring>

#include "../bauer/hausbauer.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../keltool.h"
#include "../keltool_building.h"
#include "../kelworld.h"
#include "../utils/palette.h"
#include "gui_theme.h"


// Lists the buildings of the ticked kinds and turns a selection into the parameter of the picker's
// own tool. fill_list builds bld_items and obj_list in the same order, so one entry number serves
// both, and ends in change_item_info, which settles bld_desc and rotation, shows the preview and
// selects the tool. Clicks on kind boxes and arrows enter through action_triggered and lead back
// to these two. The attractions flag switches sorting, rotation and previews between the two
// pickers. Only pointers to the kinds, the tool and the parameter buffer are kept, so they must
// outlive the frame, and the derived constructors fill the list themselves.
building_edit_frame_t::building_edit_frame_t(const char *title, player_t *owner, bool attractions_par,
	const kind_t (&kinds_par)[3], tool_build_house_t *tool, char *param) :
	extend_edit_gui_t(title, owner),
	attractions(attractions_par),
	kinds(kinds_par),
	haus_tool(tool),
	param_buf(param),
	bld_desc(nullptr),
	rotation(attractions_par ? (uint8)ROTATION_RANDOM : 0),
	bld_items(16),
	rotation_label(nullptr, gui_theme_t::gui_color_text_highlight, gui_label_t::centered),
	rotation_title("Rotation", gui_theme_t::gui_color_text, gui_label_t::left)
{
	rot_str[0] = 0;
	// The tool is static in each picker and may still hold the parameter of an earlier window.
	haus_tool->default_param = nullptr;
	if(TOOL_BUILD_HOUSE < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_BUILD_HOUSE]) {
		haus_tool->cursor = tool_t::general_tool[TOOL_BUILD_HOUSE]->cursor;
	}

	const sint16 X = (sint16)(list_width + 20);
	const sint16 BH = gui_theme_t::gui_button_size.h;
	for(int i = 0; i < 3; i++) {
		kind_box[i].init(button_t::square_state, kinds[i].label, scr_coord(X, (sint16)(option_y - 4)));
		// The first two kinds start ticked; the third is listed only after a click on its box.
		kind_box[i].pressed = i < 2;
		kind_box[i].attach_listener(this);
		add_component(&kind_box[i]);
		option_y = (sint16)(option_y + BH);
	}
	add_rotation_row(rotation_title, rotate_left, rotate_right, rotation_label, rot_str, 70);
}


const vector_tpl<const building_desc_t *> *building_edit_frame_t::list_of(building_desc_t::btype type) const
{
	return attractions ? hausbauer_t::get_list(type) : hausbauer_t::get_citybuilding_list(type);
}


// Attractions are ordered by name alone. City buildings go by name, level and type when
// translated, and by level, type and name otherwise. Equal entries must give false, which lets
// fill_list put a later one behind an earlier one.
bool building_edit_frame_t::less(const building_desc_t *a, const building_desc_t *b, bool translated) const
{
	if(attractions) {
		return translated
			? strcmp(translator::translate(a->get_name()), translator::translate(b->get_name())) < 0
			: strcmp(a->get_name(), b->get_name()) < 0;
	}
	if(translated) {
		const int diff = strcmp(translator::translate(a->get_name()), translator::translate(b->get_name()));
		if(diff != 0) {
			return diff < 0;
		}
		if(a->get_level() != b->get_level()) {
			return a->get_level() < b->get_level();
		}
		return a->get_type() < b->get_type();
	}
	if(a->get_level() != b->get_level()) {
		return a->get_level() < b->get_level();
	}
	if(a->get_type() != b->get_type()) {
		return a->get_type() < b->get_type();
	}
	return strcmp(a->get_name(), b->get_name()) < 0;
}


void building_edit_frame_t::fill_list(bool translated)
{
	// Zero stands for no timeline, so every date passes the test below.
	const uint32 T = timeline_box.pressed && karte_t::world ? karte_t::world->get_current_month() : 0;
	const bool O = obsolete_box.pressed;

	bld_items.clear();
	vector_tpl<system_color_t> colours(16);
	for(int k = 0; k < 3; k++) {
		if(!kind_box[k].pressed) {
			continue;
		}
		const vector_tpl<const building_desc_t *> *list = list_of(kinds[k].type);
		if(list == nullptr) {
			continue;
		}
		const system_color_t colour = kinds[k].palette_entry ? specialcolormap_all_day[kinds[k].palette_entry]
		                                                     : gui_theme_t::gui_color_text;
		for(const building_desc_t *desc : *list) {
			if(desc == nullptr || desc->get_name() == nullptr) {
				continue;
			}
			// Dates are counted in months. In 1950 (23400), a building introduced in 1900 (22800)
			// and retired in 1940 (23280) is listed only while the obsolete box is ticked.
			if(T != 0 && !(desc->get_intro_date() <= T && (O || T < desc->get_retire_date()))) {
				continue;
			}
			// Sorts by insertion across all ticked kinds. The colour goes in at the same position,
			// so that colours[i] keeps belonging to bld_items[i].
			uint32 at = 0;
			while(at < bld_items.get_count() && !less(desc, bld_items[at], translated)) {
				at++;
			}
			bld_items.insert_at(at, desc);
			colours.insert_at(at, colour);
		}
	}

	obj_list.clear_elements();
	obj_list.set_selection(-1);
	for(uint32 i = 0; i < bld_items.get_count(); i++) {
		const building_desc_t *desc = bld_items[i];
		const char *name = translated ? translator::translate(desc->get_name()) : desc->get_name();
		obj_list.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(name, colours[i]));
		// The chosen building stays selected if it is still listed. Otherwise the selection
		// remains -1 and the call below takes the branch without a selection.
		if(desc == bld_desc) {
			obj_list.set_selection((sint32)i);
		}
	}
	change_item_info(obj_list.get_selection());
}


void building_edit_frame_t::refresh_rot_str()
{
	if(rotation == ROTATION_RANDOM) {
		cut_label(rot_str, translator::translate("random"));
	}
	else if(rotation == ROTATION_AUTO) {
		cut_label(rot_str, translator::translate("auto"));
	}
	else {
		snprintf(rot_str, sizeof(rot_str), "%i", (int)rotation);
	}
}


// Needs bld_desc to be set; change_item_info calls it only when another building is chosen.
void building_edit_frame_t::write_info()
{
	info_buf.clear();
	const building_desc_t::btype type = bld_desc->get_type();
	if(attractions) {
		if(type == building_desc_t::monument) {
			info_buf.append(translator::translate("Monument"));
		}
		else if(type == building_desc_t::attraction_land) {
			info_buf.append(translator::translate("Land attraction"));
		}
		else if(type == building_desc_t::attraction_city) {
			info_buf.printf("%s (%s: %i)", translator::translate("City attraction"), translator::translate("Bauzeit"),
				(int)bld_desc->get_extra());
		}
	}
	else if(type == building_desc_t::city_industrial) {
		info_buf.append(translator::translate("industrial building"));
	}
	else if(type == building_desc_t::city_commercial) {
		info_buf.append(translator::translate("shops and stores"));
	}
	else if(type == building_desc_t::city_residential) {
		info_buf.append(translator::translate("residential house"));
	}
	info_buf.append("\n\n");
	info_buf.append(translator::translate(bld_desc->get_name()));
	info_buf.printf("\n\n%s: %i\n", translator::translate("Passagierrate"), (int)bld_desc->get_level());
	// Land attractions show their level as the mail rate too; the others have a mail level of
	// their own.
	const int mail = attractions && type == building_desc_t::attraction_land ? bld_desc->get_level() : bld_desc->get_mail_level();
	info_buf.printf("%s: %i\n", translator::translate("Postrate"), mail);
	// Month counts become years by dropping the remainder: 23406 / 12 gives 1950. The retirement
	// line is left out for the default date.
	info_buf.printf("%s%u", translator::translate("\nBauzeit von"), (unsigned)(bld_desc->get_intro_date() / 12));
	if(bld_desc->get_retire_date() != obj_desc_timelined_t::DEFAULT_RETIRE_DATE) {
		info_buf.printf("%s%u", translator::translate("\nBauzeit bis"), (unsigned)(bld_desc->get_retire_date() / 12));
	}
	info_buf.append("\n");
	append_author(bld_desc);
	info_changed();
}


void building_edit_frame_t::change_item_info(sint32 entry)
{
	if(entry < 0 || (uint32)entry >= bld_items.get_count()) {
		// While some other tool is active, a refilled list must not replace it with the query
		// tool.
		if(!is_own_tool(haus_tool)) {
			return;
		}
		if(attractions) {
			clear_previews();
			cut_label(rot_str, translator::translate("random"));
			if(bld_desc) {
				// After the previews are cleared, the last building stays visible in one slot,
				// with layout 0 standing in for a random rotation.
				const building_tile_desc_t *tile = bld_desc->get_tile(rotation == ROTATION_RANDOM ? 0 : rotation, 0, 0);
				preview[3].set_image(tile ? tile->get_background(0, 0, 0) : NO_IMAGE);
			}
		}
		bld_desc = nullptr;
		select_query_tool();
		return;
	}

	const building_desc_t *desc = bld_items[(uint32)entry];
	// Selecting the same building again keeps its rotation, which is how the arrows' changes
	// survive this call. A new building starts at layout 0 if it has no choice, else at random for
	// attractions or auto for city buildings.
	if(desc != bld_desc) {
		bld_desc = desc;
		write_info();
		if(bld_desc->get_all_layouts() < 2) {
			rotation = 0;
		}
		else {
			rotation = attractions ? (uint8)ROTATION_RANDOM : (uint8)ROTATION_AUTO;
		}
	}
	refresh_rot_str();

	if(attractions) {
		show_building_previews(bld_desc, rotation == ROTATION_RANDOM ? 0 : rotation);
	}
	else {
		clear_previews();
		const building_tile_desc_t *tile = bld_desc->get_tile(rotation >= ROTATION_AUTO ? 0 : rotation, 0, 0);
		preview[3].set_image(tile ? tile->get_background(0, 0, 0) : NO_IMAGE);
	}

	const char rot_char = rotation == ROTATION_RANDOM ? '#' : rotation == ROTATION_AUTO ? 'A' : (char)('0' + rotation);
	// The parameter is the climate flag, the rotation and the name without separators. With the
	// climate box ticked and layout 2, HOUSE gives "12HOUSE"; unticked and auto, "0AHOUSE". The
	// limit of 256 must match param_str in both pickers. A text that does not fit leaves the tool
	// without a parameter.
	const bool fits = format_param(param_buf, 256, "%i%c%s", climates_box.pressed ? 1 : 0, rot_char, bld_desc->get_name());
	select_tool(haus_tool, fits ? param_buf : nullptr);
}


bool building_edit_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	for(button_t &box : kind_box) {
		if(comp == &box) {
			box.pressed = !box.pressed;
			fill_list(show_translated);
			return extend_edit_gui_t::action_triggered(comp, value);
		}
	}
	if(bld_desc) {
		const uint8 last = (uint8)(bld_desc->get_all_layouts() - 1);
		if(comp == &rotate_right) {
			if(attractions) {
				// For attractions the arrows stop at both ends. With 4 layouts, right goes from
				// random (255) to 0, since the uint8 wraps, and on to 3; left goes back to 0, then
				// to random, and stays there.
				if(rotation != last) {
					rotation++;
				}
			}
			else {
				// For city buildings the values form a ring. With 4 layouts, right leads from 3 to
				// auto (254), then to 255 and, by wrapping, to 0; left runs through the same ring
				// backwards.
				rotation = rotation == last ? (uint8)ROTATION_AUTO : (uint8)(rotation + 1);
			}
		}
		else if(comp == &rotate_left) {
			if(attractions) {
				if(rotation == 0) {
					rotation = ROTATION_RANDOM;
				}
				else if(rotation != ROTATION_RANDOM) {
					rotation--;
				}
			}
			else {
				rotation = rotation == ROTATION_AUTO ? last : (uint8)(rotation - 1);
			}
		}
		// The entry is unchanged, so the new rotation is kept while its label, the preview and the
		// tool's parameter are renewed.
		change_item_info(obj_list.get_selection());
	}
	return extend_edit_gui_t::action_triggered(comp, value);
}


// --- city buildings ---

namespace {

const building_edit_frame_t::kind_t city_building_kinds[3] = {
	{ "residential house", building_desc_t::city_residential, 147 },
	{ "shops and stores", building_desc_t::city_commercial, 136 },
	{ "industrial building", building_desc_t::city_industrial, 0 },
};

const building_edit_frame_t::kind_t attraction_kinds[3] = {
	{ "City attraction", building_desc_t::attraction_city, 147 },
	{ "Land attraction", building_desc_t::attraction_land, 136 },
	{ "Monument", building_desc_t::monument, 240 },
};

} // namespace


// The selected tool holds a pointer to this buffer, so it is static and remains valid after the
// window closes. Each picker has its own, and neither overwrites the other's parameter.
char citybuilding_edit_frame_t::param_str[256];


tool_build_house_t &citybuilding_edit_frame_t::tool()
{
	// Created on the first call and kept until the program ends, so the tool may stay selected
	// when the window is gone.
	static tool_build_house_t tool;
	return tool;
}


citybuilding_edit_frame_t::citybuilding_edit_frame_t(player_t *owner) :
	building_edit_frame_t(translator::translate("citybuilding builder"), owner, false, city_building_kinds, &tool(),
		param_str)
{
	fill_list(show_translated);
	resize(scr_coord(0, 0));
}


char curiosity_edit_frame_t::param_str[256];


tool_build_house_t &curiosity_edit_frame_t::tool()
{
	static tool_build_house_t tool;
	return tool;
}


curiosity_edit_frame_t::curiosity_edit_frame_t(player_t *owner) :
	building_edit_frame_t(translator::translate("curiosity builder"), owner, true, attraction_kinds, &tool(), param_str)
{
	fill_list(show_translated);
	resize(scr_coord(0, 0));
}


void curiosity_edit_frame_t::draw(scr_coord pos, scr_size size)
{
	if(bld_desc && bld_desc->get_type() == building_desc_t::monument
		&& !hausbauer_t::unbuilt_monuments.is_contained(bld_desc)) {
		// INT_MAX lies beyond any entry and so takes the branch without a selection, which drops
		// bld_desc when the picker's own tool is active.
		change_item_info(INT_MAX);
		obj_list.set_selection(-1);
		// That branch has just put the old building's picture into this slot, so it has to be
		// emptied afterwards.
		preview[3].set_image(NO_IMAGE);
		fill_list(show_translated);
	}
	gui_frame_t::draw(pos, size);
}

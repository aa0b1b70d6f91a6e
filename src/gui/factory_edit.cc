// The map editor's factory picker and the three tools it arms. The chosen
// production and layout go into the tool's parameter.

#include "factory_edit.h"

#include <cstring>

#include "../bauer/fabrikbauer.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/goods_desc.h"
#include "../display/kelgraph_text.h"
#include "../keltool.h"
#include "../keltool_building.h"
#include "../kelworld.h"
#include "../utils/kelrandom.h"
#include "../utils/palette.h"
#include "gui_theme.h"


// Lets the player choose a factory type, its production and its layout, and arms one of three
// building tools with that choice. fill_list filters and sorts the descriptors into fac_items and
// lists them in obj_list under the same index. Changes then pass through change_item_info, which
// refreshes the texts and previews, writes param_str and selects the tool for the pressed chain
// box. The three tools share param_str through default_param, so rewriting it changes the
// parameter for them together. A layout of 255 stands for random throughout.
char factory_edit_frame_t::param_str[256];


// The tool is built on the first call and lives until the program ends, as do the two below.
// param_str is static too, so default_param stays valid after a window has closed.
tool_build_land_chain_t &factory_edit_frame_t::land_chain_tool()
{
	static tool_build_land_chain_t tool;
	return tool;
}


tool_city_chain_t &factory_edit_frame_t::city_chain_tool()
{
	static tool_city_chain_t tool;
	return tool;
}


tool_build_factory_t &factory_edit_frame_t::fab_tool()
{
	static tool_build_factory_t tool;
	return tool;
}


namespace {

const sint32 MAX_PRODUCTION = 9999;

bool compare_factory_desc_trans(const factory_desc_t *a, const factory_desc_t *b)
{
	return strcmp(translator::translate(a->get_name()), translator::translate(b->get_name())) < 0;
}

bool compare_fabrik_desc(const factory_desc_t *a, const factory_desc_t *b)
{
	return strcmp(a->get_name(), b->get_name()) < 0;
}

} // namespace


factory_edit_frame_t::factory_edit_frame_t(player_t *owner) :
	extend_edit_gui_t(translator::translate("factorybuilder"), owner),
	fac_desc(nullptr),
	production(0),
	rotation(255),
	fac_items(16),
	rotation_label(nullptr, gui_theme_t::gui_color_text_highlight, gui_label_t::centered),
	rotation_title("Rotation", gui_theme_t::gui_color_text, gui_label_t::left),
	production_title("Produktion", gui_theme_t::gui_color_text, gui_label_t::left)
{
	rot_str[0] = 0;
	// Without a factory tool in the general list, the three tools keep NO_IMAGE as their cursor.
	image_id cursor = NO_IMAGE;
	if(TOOL_BUILD_FACTORY < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_BUILD_FACTORY]) {
		cursor = tool_t::general_tool[TOOL_BUILD_FACTORY]->cursor;
	}
	tool_t *tools[3] = { &land_chain_tool(), &city_chain_tool(), &fab_tool() };
	for(tool_t *t : tools) {
		t->default_param = param_str;
		t->cursor = cursor;
	}

	const sint16 X = (sint16)(list_width + 20);
	const sint16 BH = gui_theme_t::gui_button_size.h;
	const sint16 H = (sint16)((sint16)(gui_theme_t::gui_button_size.w * 2.25) / 2);

	city_chain_box.init(button_t::square_state, "Only city chains", scr_coord(X, (sint16)(option_y - 4)));
	city_chain_box.attach_listener(this);
	add_component(&city_chain_box);
	// option_y is the running position for the next row; a new control has to move it on by its
	// own height.
	option_y = (sint16)(option_y + BH);
	land_chain_box.init(button_t::square_state, "Only land chains", scr_coord(X, (sint16)(option_y - 4)));
	land_chain_box.attach_listener(this);
	add_component(&land_chain_box);
	option_y = (sint16)(option_y + BH);

	add_rotation_row(rotation_title, rotate_left, rotate_right, rotation_label, rot_str, 68);

	production_title.set_pos(scr_coord(X, (sint16)(option_y - 4)));
	add_component(&production_title);
	production_input.set_pos(scr_coord((sint16)(list_width + H + 4), (sint16)(option_y - 6)));
	production_input.set_size(scr_size(76, gui_theme_t::gui_edit_size.h));
	production_input.init(0, 0, MAX_PRODUCTION);
	production_input.attach_listener(this);
	add_component(&production_input);
	option_y = (sint16)(option_y + BH);

	// Comes after the controls are set up, since it reads the boxes. No factory is chosen yet, so
	// change_item_info returns without touching the selected tool.
	fill_list(show_translated);
	resize(scr_coord(0, 0));
}


void factory_edit_frame_t::fill_list(bool translated)
{
	// T stays 0 without a world, and the date test below is then skipped even with the timeline
	// box pressed.
	const uint32 T = timeline_box.pressed && karte_t::world ? karte_t::world->get_current_month() : 0;
	const bool O = obsolete_box.pressed;

	fac_items.clear();
	for(const auto &entry : factory_builder_t::desc_table) {
		const factory_desc_t *desc = entry.value;
		// Types with distribution weight 0 are left out of the list.
		if(desc == nullptr || desc->get_name() == nullptr || desc->get_distribution_weight() == 0) {
			continue;
		}
		const building_desc_t *building = desc->get_building();
		if(timeline_box.pressed && T != 0) {
			// The intro month counts as available, the retire month no longer does: with
			// retirement in month 24000 the type is listed at 23999 but not at 24000, unless
			// obsolete types are wanted.
			if(building == nullptr || !(building->get_intro_date() <= T && (O || T < building->get_retire_date()))) {
				continue;
			}
		}
		// A chain is represented by its end, a factory without products. Placement separates city
		// from land, so with both boxes pressed nothing would pass; action_triggered keeps them
		// exclusive.
		if(city_chain_box.pressed
			&& !(desc->get_placement() == factory_desc_t::city && desc->get_product_count() == 0)) {
			continue;
		}
		if(land_chain_box.pressed
			&& !(desc->get_placement() == factory_desc_t::land && desc->get_product_count() == 0)) {
			continue;
		}
		// Insertion sort: at stops at the first entry that the new one must precede. Types with
		// equal names keep the order in which they were met.
		uint32 at = 0;
		while(at < fac_items.get_count()
			&& !(translated ? compare_factory_desc_trans(desc, fac_items[at]) : compare_fabrik_desc(desc, fac_items[at]))) {
			at++;
		}
		fac_items.insert_at(at, desc);
	}

	obj_list.clear_elements();
	obj_list.set_selection(-1);
	for(uint32 i = 0; i < fac_items.get_count(); i++) {
		const factory_desc_t *desc = fac_items[i];
		system_color_t colour = gui_theme_t::gui_color_text;
		// The test for products comes first, so a type with neither products nor suppliers gets
		// the consumer colour.
		if(desc->get_product_count() == 0) {
			colour = specialcolormap_all_day[147];
		}
		else if(desc->get_supplier_count() == 0) {
			colour = specialcolormap_all_day[136];
		}
		const char *name = translated ? translator::translate(desc->get_name()) : desc->get_name();
		obj_list.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(name, colour));
		// Keeps the chosen type selected when it survives the filters. Otherwise the selection
		// stays -1 and the call below drops the choice.
		if(desc == fac_desc) {
			obj_list.set_selection((sint32)i);
		}
	}
	change_item_info(obj_list.get_selection());
}


bool factory_edit_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(comp == &city_chain_box || comp == &land_chain_box) {
		button_t &box = comp == &city_chain_box ? city_chain_box : land_chain_box;
		button_t &other = comp == &city_chain_box ? land_chain_box : city_chain_box;
		box.pressed = !box.pressed;
		// Pressing one box releases the other, but both may be off. fill_list then ends in
		// change_item_info, which arms the tool that fits the new state.
		if(box.pressed) {
			other.pressed = false;
		}
		fill_list(show_translated);
	}
	else if(fac_desc) {
		if(comp == &production_input) {
			const sint32 v = production_input.get_value();
			production = v < 0 ? 0 : v > MAX_PRODUCTION ? MAX_PRODUCTION : v;
		}
		else if(comp == &rotate_left) {
			// Going left from layout 0 reaches random, and left from random stays there.
			if(rotation == 0) {
				rotation = 255;
			}
			else if(rotation != 255) {
				rotation--;
			}
		}
		else if(comp == &rotate_right) {
			const building_desc_t *building = fac_desc->get_building();
			// The highest layout is one below the count: with four layouts, right stops at 3. A
			// type without a building has just layout 0.
			const uint8 last = building ? (uint8)(building->get_all_layouts() - 1) : 0;
			if(rotation != last) {
				rotation++;
			}
		}
		// The type is normally unchanged here, so this keeps the figures just entered and only
		// rewrites the label, previews and parameter.
		change_item_info(obj_list.get_selection());
	}
	return extend_edit_gui_t::action_triggered(comp, value);
}


sint32 factory_edit_frame_t::draw_production() const
{
	// Summed in 64 bits, so that neither the field output nor the scaling below overflows before
	// the result is limited.
	sint64 p = (sint64)fac_desc->get_productivity() + kel_async_rand(fac_desc->get_range());
	if(const field_group_desc_t *fields = fac_desc->get_field_group()) {
		const uint16 classes = fields->get_field_class_count();
		const uint16 M = fields->get_min_fields();
		if(classes > 0 && M > 0) {
			uint32 total = 0;
			for(uint16 c = 0; c < classes; c++) {
				const field_class_desc_t *fc = fields->get_field_class(c);
				// A missing class weighs 0 and so cannot be picked below, where fc is used without
				// a test.
				total += fc ? fc->get_spawn_weight() : 0;
			}
			for(uint16 m = 0; m < M; m++) {
				// Weighted draw, one per minimum field. With weights 3 and 1, picks 0 to 2 take
				// the first class; pick 3 becomes 0 after subtracting 3 and takes the second.
				uint32 pick = kel_async_rand(total);
				for(uint16 c = 0; c < classes; c++) {
					const field_class_desc_t *fc = fields->get_field_class(c);
					const uint32 w = fc ? fc->get_spawn_weight() : 0;
					if(pick < w) {
						p += fc->get_field_production();
						break;
					}
					pick -= w;
				}
			}
		}
	}
	// Productivity is stated for 18 bits per month, which is also assumed without a world. At 20
	// bits a sum of 100 becomes 400, at 16 bits 25.
	const int S = karte_t::world ? karte_t::world->get_settings().get_bits_per_month() : 18;
	if(S >= 18) {
		const int shift = S - 18;
		// Compared before shifting, so a result beyond 32 bits becomes the largest sint32.
		p = shift >= 31 || p > ((sint64)0x7FFFFFFF >> shift) ? 0x7FFFFFFF : p << shift;
	}
	else {
		const int shift = 18 - S;
		// A shift by the full width of the type is undefined in C++, so large ones are answered
		// with 0.
		p = shift >= 63 ? 0 : p >> shift;
	}
	return (sint32)p;
}


void factory_edit_frame_t::write_info()
{
	info_buf.clear();
	if(fac_desc->get_product_count() > 0) {
		info_buf.append(translator::translate("Produktion"));
		info_buf.append("\n");
		for(uint16 i = 0; i < fac_desc->get_product_count(); i++) {
			const factory_product_desc_t *product = fac_desc->get_product(i);
			const goods_desc_t *goods = product ? product->get_output_type() : nullptr;
			if(goods) {
				info_buf.printf(" - %s (%s)\n", translator::translate(goods->get_name()),
					translator::translate(goods->get_catg_name()));
			}
		}
		info_buf.append("\n");
	}
	if(fac_desc->get_supplier_count() > 0) {
		info_buf.append(translator::translate("Verbrauch"));
		info_buf.append("\n");
		for(uint16 i = 0; i < fac_desc->get_supplier_count(); i++) {
			const factory_supplier_desc_t *supplier = fac_desc->get_supplier(i);
			const goods_desc_t *goods = supplier ? supplier->get_input_type() : nullptr;
			if(goods) {
				info_buf.printf(" - %s (%s)\n", translator::translate(goods->get_name()),
					translator::translate(goods->get_catg_name()));
			}
		}
		info_buf.append("\n");
	}
	if(fac_desc->is_electricity_producer()) {
		info_buf.append(translator::translate("Electricity producer\n\n"));
	}
	const building_desc_t *building = fac_desc->get_building();
	append_climates(building ? building->get_allowed_climate_bits() : 0, "None");
	info_buf.append("\n");
	const uint16 pax = fac_desc->get_pax_demand();
	const uint16 mail = fac_desc->get_mail_demand();
	info_buf.printf(translator::translate("Passenger Demand %d\n"),
		pax != factory_desc_t::DEFAULT_DEMAND ? (int)pax : (int)fac_desc->get_level());
	info_buf.printf(translator::translate("Mail Demand %d\n"),
		mail != factory_desc_t::DEFAULT_DEMAND ? (int)mail : (int)(fac_desc->get_level() / 4));
	if(building) {
		// Dates count months, so dividing by 12 gives the year: month 23160 is shown as 1930.
		info_buf.printf("%s%u", translator::translate("\nBauzeit von"), (unsigned)(building->get_intro_date() / 12));
		// The default retire date means no end is set, so that line is omitted.
		if(building->get_retire_date() != obj_desc_timelined_t::DEFAULT_RETIRE_DATE) {
			info_buf.printf("%s%u", translator::translate("\nBauzeit bis"), (unsigned)(building->get_retire_date() / 12));
		}
		if(const char *author = author_text(building)) {
			info_buf.append("\n");
			info_buf.printf(translator::translate("Constructed by %s"), author);
		}
	}
	info_buf.append("\n");
	info_changed();
}


void factory_edit_frame_t::change_item_info(sint32 entry)
{
	if(entry < 0 || (uint32)entry >= fac_items.get_count()) {
		// With nothing chosen there is nothing to clear, and the player's current tool is left
		// alone.
		if(fac_desc == nullptr) {
			return;
		}
		clear_previews();
		info_buf.clear();
		info_changed();
		cut_label(rot_str, translator::translate("random"));
		fac_desc = nullptr;
		select_query_tool();
		return;
	}

	const factory_desc_t *desc = fac_items[(uint32)entry];
	const building_desc_t *building = desc->get_building();
	// Production and layout are drawn only for a newly chosen type. Repeated calls for the same
	// one, after a filter or input change, keep what the player set.
	if(desc != fac_desc) {
		fac_desc = desc;
		production = draw_production();
		production_input.set_value(production < 0 ? 0 : production > MAX_PRODUCTION ? MAX_PRODUCTION : production);
		write_info();
		// Several layouts start at random; a single one leaves no choice and is fixed at 0.
		rotation = building && building->get_all_layouts() > 1 ? 255 : 0;
	}

	if(rotation == 255) {
		cut_label(rot_str, translator::translate("random"));
	}
	else {
		snprintf(rot_str, sizeof(rot_str), "%i", (int)rotation);
	}
	// Random has no picture of its own, so layout 0 is previewed.
	show_building_previews(building, rotation == 255 ? 0 : rotation);

	const char rot_char = rotation == 255 ? '#' : (char)('0' + rotation);
	// The climate flag and the layout take one character each, and the production runs up to the
	// comma. Flag 1, layout 2 and production 150 give "12150," followed by the untranslated name,
	// with '#' in place of the 2 for random.
	const bool fits = format_param(param_str, sizeof(param_str), "%i%c%i,%s", climates_box.pressed ? 1 : 0, rot_char,
		(int)production, desc->get_name());
	// The tools have different types, so the casts give the conditional one common type.
	tool_t *tool = land_chain_box.pressed ? (tool_t *)&land_chain_tool()
	             : city_chain_box.pressed ? (tool_t *)&city_chain_tool()
	                                      : (tool_t *)&fab_tool();
	// When the text does not fit into param_str, null is passed instead of a truncated parameter.
	select_tool(tool, fits ? param_str : nullptr);
}

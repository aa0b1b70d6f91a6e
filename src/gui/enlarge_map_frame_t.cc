// The enlarge-map window.

#include "enlarge_map_frame_t.h"

#include <algorithm>
#include <cstdlib>

#include "../dataobj/translator.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelintr.h"
#include "../kelworld.h"
#include "../utils/kelrandom.h"
#include "../utils/palette.h"
#include "components/reliefkarte.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "welt.h"

namespace {

// Lets the player choose a larger size for the running map and then enlarges it. The constructor
// copies the world's settings into `sets`, and the inputs change only that copy until the start
// button passes it to `enlarge_map`. Each size change goes through `update_preview`, which
// recolours the preview, proposes a new town count and rewrites the memory text. `draw` first
// catches up with map rotation, then paints the preview over the finished frame.
const sint16 WINDOW_WIDTH = 260;
const sint16 PREVIEW_X = 196;

} // namespace


// Scales the town count by the area ratio and subtracts the existing towns, rounding down for
// positive counts: 5 towns on 256 x 256 grown to 320 x 256 give 6 - 5 = 1. The old area is raised
// to at least 1 so the division is defined. The lower clamp stops one above the smallest sint32,
// so callers can take `std::abs` of the result.
sint32 enlarge_map_frame_t::added_towns(sint32 towns, sint32 old_w, sint32 old_h, sint32 new_w, sint32 new_h)
{
	const sint64 old_area = std::max<sint64>(1, (sint64)old_w * old_h);
	const sint64 grown = (sint64)new_w * new_h * towns / old_area - towns;
	return (sint32)std::clamp<sint64>(grown, -2147483647, 2147483647);
}


enlarge_map_frame_t::enlarge_map_frame_t() :
	gui_frame_t(translator::translate("enlarge map")),
	map(64, 64)
{
	karte_t *welt = karte_t::world;
	if(welt) {
		sets = welt->get_settings();
		sets.set_size(welt->get_size().x, welt->get_size().y);
	}
	const sint32 old_w = sets.get_size_x(), old_h = sets.get_size_y();

	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 line = std::max<sint16>(large_font_total_height, gui_theme_t::gui_edit_size.h);
	const sint16 label_off = (sint16)((gui_theme_t::gui_edit_size.h - gui_theme_t::gui_label_size.h) / 2);
	sint16 y = gui_theme_t::gui_frame_top;

	memory_label.set_text_pointer(memory.get_str());
	memory_label.set_pos(scr_coord(left, y));
	add_component(&memory_label);

	// The current width is both the starting value and the lower bound, so the map cannot be made
	// narrower here; the height below works the same way.
	inp_x_size.init(old_w, old_w, 32766, old_w > 511 ? 128 : 64, false);
	inp_x_size.set_pos(scr_coord(110, y));
	inp_x_size.set_size(scr_size(60, gui_theme_t::gui_edit_size.h));
	inp_x_size.attach_listener(this);
	add_component(&inp_x_size);
	y = (sint16)(y + line + gui_theme_t::gui_vspace);
	inp_y_size.init(old_h, old_h, 32766, old_h > 511 ? 128 : 64, false);
	inp_y_size.set_pos(scr_coord(110, y));
	inp_y_size.set_size(scr_size(60, gui_theme_t::gui_edit_size.h));
	inp_y_size.attach_listener(this);
	add_component(&inp_y_size);

	// below the preview
	const sint16 input_x = (sint16)(PREVIEW_X - gui_theme_t::gui_frame_right);
	// Starts below the taller of the two size rows and the preview, which needs 66 pixels: 64 for
	// the image and one on each side for its box.
	y = (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_vspace +
		std::max<sint16>(66, (sint16)(2 * line + gui_theme_t::gui_vspace)));
	towns_label.set_text(translator::translate("5WORLD_CHOOSE"));
	towns_label.set_pos(scr_coord(left, (sint16)(y + label_off)));
	add_component(&towns_label);
	inp_number_of_towns.init(std::abs(sets.get_city_count()), 0, 999, 1, true);
	inp_number_of_towns.set_pos(scr_coord(input_x, y));
	inp_number_of_towns.set_size(scr_size(64, gui_theme_t::gui_edit_size.h));
	inp_number_of_towns.attach_listener(this);
	add_component(&inp_number_of_towns);
	y = (sint16)(y + line + gui_theme_t::gui_vspace);

	median_label.set_text(translator::translate("Median Citizen per town"));
	median_label.set_pos(scr_coord(left, (sint16)(y + label_off)));
	add_component(&median_label);
	inp_town_size.init(sets.get_median_citizens(), 0, 999999, 50, true);
	inp_town_size.set_pos(scr_coord(input_x, y));
	inp_town_size.set_size(scr_size(64, gui_theme_t::gui_edit_size.h));
	inp_town_size.attach_listener(this);
	add_component(&inp_town_size);
	y = (sint16)(y + line + gui_theme_t::gui_vspace);

	const sint16 inner_w = (sint16)(WINDOW_WIDTH - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right);
	divider.set_pos(scr_coord(left, y));
	divider.set_size(scr_size(inner_w, gui_theme_t::gui_divider_size.h));
	add_component(&divider);
	y = (sint16)(y + gui_theme_t::gui_divider_size.h + gui_theme_t::gui_vspace);

	start_button.init(button_t::roundbox, "enlarge map", scr_coord(left, y),
		scr_size(inner_w, gui_theme_t::gui_button_size.h));
	start_button.attach_listener(this);
	add_component(&start_button);
	y = (sint16)(y + gui_theme_t::gui_button_size.h);

	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
	// Has to follow the `init` calls, because it overwrites the town input and fills the still
	// empty memory text. With the size unchanged the proposal is 0 towns.
	update_preview();
}


void enlarge_map_frame_t::update_preview()
{
	const karte_t *welt = karte_t::world;
	const sint32 ox = welt ? welt->get_size().x : sets.get_size_x();
	const sint32 oy = welt ? welt->get_size().y : sets.get_size_y();
	const sint32 new_w = std::max<sint32>(1, sets.get_size_x());
	const sint32 new_h = std::max<sint32>(1, sets.get_size_y());
	setkelrand(0xFFFFFFFFu, (uint32)sets.get_map_number());

	const sint32 w = std::min<sint32>(64, new_w);
	const sint32 h = std::min<sint32>(64, new_h);
	// The step rounds down, so the last sample stays inside the map: 512 tiles give step 8 and a
	// last x of 504. A map narrower than 64 uses step 1 and leaves the remaining cells in the
	// outside colour.
	const sint32 sx = new_w / w;
	const sint32 sy = new_h / h;
	const sint16 water = sets.get_groundwater();
	const system_color_t border = specialcolormap_all_day[215];
	const system_color_t outside = specialcolormap_all_day[208];
	for(sint32 j = 0; j < 64; j++) {
		for(sint32 i = 0; i < 64; i++) {
			system_color_t colour = outside;
			if(i < w && j < h) {
				const sint32 x = i * sx, y = j * sy;
				// Samples beyond the old size, or all of them without a world, come from noise.
				// With an old width of 256 and step 8, column 32 is the border and column 33 (x =
				// 264) is the first noise column. At an unchanged size the border index falls past
				// the last column, so no border appears.
				if(y > oy || x > ox || !welt) {
					const sint8 hgt = karte_t::perlin_hoehe(&sets, koord((sint16)x, (sint16)y), koord((sint16)ox, (sint16)oy));
					colour = reliefkarte_t::calc_hoehe_farbe(hgt, water);
				}
				else if(i == ox / sx || j == oy / sy) {
					colour = border;
				}
				else {
					colour = reliefkarte_t::calc_hoehe_farbe(welt->lookup_hgt(koord((sint16)x, (sint16)y)), water);
				}
			}
			map.at((uint32)i, (uint32)j) = colour;
		}
	}
	sets.set_heightfield("");

	// Counts from the world's towns, since `sets` holds the previous proposal after the first
	// call. The new proposal replaces a number the player typed earlier.
	const sint32 towns_before = welt ? welt->get_settings().get_city_count() : sets.get_city_count();
	const sint32 towns = added_towns(towns_before, ox, oy, new_w, new_h);
	sets.set_city_count(towns);
	inp_number_of_towns.set_value(std::abs(towns));

	// Computed in 64 bits because the largest sizes exceed 32. For 512 x 512 without new towns the
	// sum is 38545480 bytes, and the shift drops the fraction to show 36 MB.
	const uint64 bytes = (uint64)new_w * (uint64)new_h * 136 + (uint64)(new_w + new_h) * 1660 +
		(uint64)(uint32)std::abs(towns) * 2888 + 1194056;
	memory.clear();
	memory.printf(translator::translate("Size (%d MB):"), (int)(bytes >> 20));
	memory_label.set_text_pointer(memory.get_str());
}


bool enlarge_map_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	const sint32 v = (sint32)value.i;
	if(comp == &inp_x_size || comp == &inp_y_size) {
		if(comp == &inp_x_size) {
			sets.set_size(v, sets.get_size_y());
		}
		else {
			sets.set_size(sets.get_size_x(), v);
		}
		static_cast<gui_numberinput_t *>(comp)->set_step_mode(welt_gui_t::size_step(v));
		update_preview();
	}
	else if(comp == &inp_number_of_towns) {
		sets.set_city_count(v);
	}
	else if(comp == &inp_town_size) {
		sets.set_median_citizens(v);
	}
	else if(comp == &start_button) {
		karte_t *welt = karte_t::world;
		if(welt) {
			intr_refresh_display(true);
			welt->enlarge_map(&sets, nullptr);
		}
		// Comes last because `enlarge_map` reads `sets`, which belongs to this window; no member
		// is used afterwards.
		destroy_all_win(true);
	}
	else {
		return false;
	}
	return true;
}


void enlarge_map_frame_t::draw(scr_coord pos, scr_size size)
{
	if(const karte_t *welt = karte_t::world) {
		// the map was turned while the window is open
		for(int turns = 0; turns < 4 && sets.get_rotation() != welt->get_settings().get_rotation(); turns++) {
			sets.set_rotation((uint8)((sets.get_rotation() + 1) % 4));
			update_preview();
		}
	}
	gui_frame_t::draw(pos, size);
	const sint16 x = (sint16)(pos.x + PREVIEW_X - gui_theme_t::gui_frame_right - 2);
	const sint16 y = (sint16)(pos.y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top);
	display_ddd_box_clip_rgb(x, y, 66, 66, specialcolormap_all_day[229], specialcolormap_all_day[233]);
	for(uint32 row = 0; row < 64; row++) {
		// Passes one pointer per row, which relies on the 64 cells of a row lying next to each
		// other in `map`.
		display_array_wh((sint16)(x + 1), (sint16)(y + 1 + row), 64, 1, &map.at(0, row));
	}
}

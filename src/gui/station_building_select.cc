// The layout chooser of station extensions and flat harbours. The tool's
// parameter must outlive the button's call, as the tool reads it later.

#include "station_building_select.h"

#include <algorithm>
#include <cstdio>

#include "../keltool_station.h"
#include "../kelworld.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../utils/log.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// The parameter of the station tool: it is read when the tool is used,
// long after the button's call.
char station_param[256];

} // namespace


const char station_building_select_t::label_text[MAX_LAYOUTS][64] = { "sued", "ost", "nord", "west" };


tool_build_station_t &station_building_select_t::tool()
{
	static tool_build_station_t station_tool;
	return station_tool;
}


station_building_select_t::station_building_select_t(const building_desc_t *desc_par) :
	gui_frame_t(translator::translate("Choose direction")),
	desc(desc_par),
	layouts((uint8)std::min<int>(MAX_LAYOUTS, desc_par->get_all_layouts()))
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const scr_size b = gui_theme_t::gui_button_size;
	const sint16 f = large_font_total_height;
	const int q = base_tile_raster_width / 4;
	const koord size = desc->get_size();
	const bool one_x = size.x == 1, one_y = size.y == 1;

	int W = one_x && one_y ? 4 * q : (one_x != one_y ? 6 * q : 8 * q);
	int s = 0;
	if(W != 8 * q) {
		s = W < b.w ? std::min((b.w - W) / 2, 2 * q) : 2 * q;
	}
	W = std::max<int>(W, b.w);
	int H;
	if(one_x && one_y) {
		H = 4 * q;
	}
	else if(one_x != one_y) {
		H = 5 * q;
	}
	else {
		H = 6 * q;
	}

	const scr_coord cells[4] = {
		scr_coord(L, (sint16)(T + f)),
		scr_coord((sint16)(L + 10 + W), (sint16)(T + f)),
		scr_coord(L, (sint16)(T + f + H + b.h + 10)),
		scr_coord((sint16)(L + 10 + W), (sint16)(T + f + H + b.h + 10)),
	};
	// with more than two layouts south and east stand below, north and
	// west above
	static const int four_cells[4] = { 2, 3, 1, 0 };

	for(int k = 0; k < layouts; k++) {
		const scr_coord P = cells[layouts > 2 ? four_cells[k] : k];
		const koord oriented = desc->get_size((uint8)k);
		// a building one tile wide in the direction of the layout stands in
		// the middle of a preview of five quarters' height
		const bool narrow = (k & 1) ? size.y == 1 : size.x == 1;
		const int shift = H == 5 * q && narrow ? s : 0;
		const struct { int dx, dy; sint16 tx, ty; bool shown; } tiles[4] = {
			{ 2 * q, 0, 0, 0, true },
			{ 0, q, 0, 1, oriented.y > 1 },
			{ 4 * q, q, 1, 0, oriented.x != 1 },
			{ 2 * q, 2 * q, 1, 1, oriented.x != 1 && oriented.y != 1 },
		};
		for(int t = 0; t < 4; t++) {
			gui_image_t &img = images[k * 4 + t];
			img.set_pos(scr_coord((sint16)(P.x + tiles[t].dx - s + shift), (sint16)(P.y + tiles[t].dy)));
			image_id id = NO_IMAGE;
			if(tiles[t].shown) {
				if(const building_tile_desc_t *tile = desc->get_tile((uint8)k, tiles[t].tx, tiles[t].ty)) {
					id = tile->get_background(0, 0, 0);
				}
			}
			img.set_image(id);
			add_component(&img);
		}
		button_t &button = buttons[k];
		button.init(button_t::roundbox, label_text[k], scr_coord((sint16)(P.x + (W - b.w) / 2), (sint16)(P.y + H)));
		button.attach_listener(this);
		add_component(&button);
	}

	snprintf(size_text, sizeof(size_text), "X=%i, Y=%i", (int)size.x, (int)size.y);
	size_label.set_text_pointer(size_text);
	size_label.set_pos(scr_coord(L, T));
	add_component(&size_label);

	const bool two_rows = layouts > 2;
	set_windowsize(scr_size((sint16)(2 * W + L + R + 10),
	                        (sint16)(T + f + (two_rows ? 2 : 1) * (H + b.h) + (two_rows ? 10 : 0)
	                                 + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool station_building_select_t::action_triggered(gui_action_creator_t *source, value_t)
{
	for(int k = 0; k < layouts; k++) {
		if(source != &buttons[k]) {
			continue;
		}
		const char *name = desc->get_name();
		const int n = snprintf(station_param, sizeof(station_param), "%s,%i", name ? name : "", k);
		if(n < 0 || (size_t)n >= sizeof(station_param)) {
			// a cut name would name another building, or none
			dbg->warning("station_building_select_t::action_triggered()", "building name too long: %s", name ? name : "");
		}
		else if(karte_t::world) {
			tool_build_station_t &station = tool();
			station.default_param = station_param;
			karte_t::world->set_tool(&station, karte_t::world->get_active_player());
		}
		destroy_win(this);
		return true;
	}
	return true;
}

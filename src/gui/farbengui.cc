// The company colour window.

#include "farbengui.h"

#include <algorithm>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../utils/palette.h"
#include "../descriptor/skin_desc.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "gui_theme.h"

namespace {

// Builds the two colour grids, in rows of this many buttons, and applies a click to the company.
// Colours are stored as shade numbers, eight to a colour, so dividing by 8 gives a button's index
// and multiplying by 8 its colour's first shade. The constructor marks the colours in use and
// presses the current ones; action_triggered() later moves the pressed state and writes the choice
// to the company and to the default settings.
const int PER_ROW = 14;

}


// The company must not be null: its number and colours are read right here.
farbengui_t::farbengui_t(player_t *company_) :
	gui_frame_t(translator::translate("Farbe"), company_),
	company(company_),
	text_area(&text),
	image(skinverwaltung_t::color_options ? skinverwaltung_t::color_options->get_image_id(0) : NO_IMAGE,
	      company_->get_player_nr())
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top, R = gui_theme_t::gui_frame_right;
	const sint16 h = gui_theme_t::gui_button_size.h, hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 f = large_font_total_height;

	text.append(translator::translate("COLOR_CHOOSE\n"));
	text_area.set_pos(scr_coord(L, T));
	text_area.recalc_size();
	add_component(&text_area);

	// the picture's right edge lines up with that of the 14th button
	const sint16 grid_right = (sint16)(L + (PER_ROW - 1) * (hs + h) + h);
	// A picture wider than the grid would start left of the frame; the lower bound L prevents
	// that.
	image.set_pos(scr_coord((sint16)std::max<sint32>(L, grid_right - image.get_size().w), T));
	add_component(&image);

	// the colours of every other company
	uint32 used1 = 0, used2 = 0;
	if(karte_t *welt = karte_t::world) {
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			const player_t *p = welt->get_player(i);
			if(p && i != company->get_player_nr()) {
				// One bit per colour: a primary colour of 43 sets bit 43 / 8 = 5, and button 5
				// gets its "X". The company's own colours were skipped above, so they are not
				// marked as taken.
				used1 |= 1u << (p->get_player_color1() / 8);
				used2 |= 1u << (p->get_player_color2() / 8);
			}
		}
	}

	// Text and picture stand side by side, so the grids start below the taller one. Both sizes
	// must be final by now.
	sint16 y = (sint16)(T + std::max(image.get_size().h, text_area.get_size().h));
	primary_label.set_text("Your primary color:");
	primary_label.set_pos(scr_coord(L, y));
	add_component(&primary_label);
	const sint16 top1 = (sint16)(y + f + vs);

	secondary_label.set_text("Your secondary color:");
	y = (sint16)(top1 + 2 * (hs + h) + f);
	secondary_label.set_pos(scr_coord(L, y));
	add_component(&secondary_label);
	const sint16 top2 = (sint16)(y + f + vs);

	for(int grid = 0; grid < 2; grid++) {
		button_t *buttons = grid == 0 ? player_color_1 : player_color_2;
		const uint32 used = grid == 0 ? used1 : used2;
		const uint8 current = grid == 0 ? company->get_player_color1() : company->get_player_color2();
		const sint16 top = grid == 0 ? top1 : top2;
		for(int k = 0; k < COLORS; k++) {
			button_t &b = buttons[k];
			b.init(button_t::box_state, (used >> k) & 1 ? "X" : "",
			       scr_coord((sint16)(L + (k % PER_ROW) * (hs + h)), (sint16)(top + (k / PER_ROW) * (vs + h))), scr_size(h, h));
			// The button shows shade 4 of its eight, for button 5 entry 44.
			b.background_color = specialcolormap_all_day[8 * k + 4];
			b.pressed = current / 8 == k;
			b.attach_listener(this);
			add_component(&b);
		}
	}
	set_windowsize(scr_size((sint16)(PER_ROW * h + (PER_ROW - 1) * hs + L + R),
	                        (sint16)(top2 + 2 * h + hs + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool farbengui_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	for(int grid = 0; grid < 2; grid++) {
		button_t *buttons = grid == 0 ? player_color_1 : player_color_2;
		for(int k = 0; k < COLORS; k++) {
			if(comp != &buttons[k]) {
				continue;
			}
			// Only the grid that was clicked is cleared; the other keeps its pressed button.
			for(int j = 0; j < COLORS; j++) {
				buttons[j].pressed = false;
			}
			buttons[k].pressed = true;
			// The grid that was not clicked passes its present colour on unchanged, as both are
			// set together. Button 5 of the primary grid gives c1 = 40.
			const uint8 c1 = grid == 0 ? (uint8)(8 * k) : company->get_player_color1();
			const uint8 c2 = grid == 1 ? (uint8)(8 * k) : company->get_player_color2();
			company->set_player_color(c1, c2);
			// The settings take the colour's index, not its shade: 40 is handed over as 5.
			env_t::default_settings.set_default_player_color(company->get_player_nr(), c1 / 8, c2 / 8);
			return true;
		}
	}
	return false;
}


bool farbengui_t::shows(const void *thing) const
{
	// The null test keeps an empty query from ever matching the company.
	return (thing != nullptr && thing == company) || gui_frame_t::shows(thing);
}

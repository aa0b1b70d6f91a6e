// The options menu.

#include "optionen.h"

#include <algorithm>

#include "../keltool.h"
#include "../kelworld.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Translation keys indexed by the BUTTON_ enum, so a new button needs its entry at the same place
// here, in the enum and in window_button_dialog.
const char *const option_buttons_text[optionen_gui_t::BUTTON_COUNT] = {
	"Sprache", "Spieler(mz)", "Farbe", "Helligk.", "Sound", "Neue Karte", "Load game", "Speichern",
	"Load scenario", "Scenario", "Beenden"
};

// The dialog tool that opens the window of each window button.
const uint16 window_button_dialog[optionen_gui_t::BUTTON_COUNT] = {
	DIALOG_LANGUAGE, DIALOG_PLAYERS, DIALOG_PLAYERCOLOR, DIALOG_DISPLAYOPTIONS, DIALOG_SOUND, 0xFFFF, 0xFFFF,
	0xFFFF, 0xFFFF, DIALOG_SCENARIO_INFO, 0xFFFF
};

// False too when no world exists yet, so a menu opened before a map is loaded counts as having no
// scenario.
bool scenario_runs()
{
	const karte_t *welt = karte_t::world;
	const scenario_t *scenario = welt ? welt->get_scenario() : nullptr;
	return scenario && scenario->get_what_scenario() != scenario_t::INACTIVE;
}

player_t *active_player()
{
	return karte_t::world ? karte_t::world->get_active_player() : nullptr;
}

} // namespace


optionen_gui_t::optionen_gui_t() :
	gui_frame_t(translator::translate("Einstellungen aendern"))
{
	// the buttons are as wide as the widest translated text needs
	scr_size bsize = gui_theme_t::gui_button_size;
	// The width starts at the theme's button width and only grows: with 90 from the theme, a 100
	// pixel text and offsets of 5 on each side make all buttons 110 wide.
	for(const char *key : option_buttons_text) {
		bsize.w = std::max<sint16>(bsize.w, (sint16)(proportional_string_width(translator::translate(key)) +
			gui_theme_t::gui_button_text_offset.x + gui_theme_t::gui_button_text_offset_right.x));
	}
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 right_col = (sint16)(left + bsize.w + gui_theme_t::gui_hspace);
	const sint16 row = (sint16)(bsize.h + gui_theme_t::gui_vspace);
	const sint16 top = gui_theme_t::gui_frame_top;

	// Buttons 0 to 4 fill the left column and 5 to 9 the right one; BUTTON_SAVE is 7, so it lands
	// in the right column at row 2. Quit is left out because it goes below the divider.
	for(int i = 0; i < BUTTON_QUIT; i++) {
		const bool right = i >= BUTTON_NEW_MAP;
		const int r = right ? i - BUTTON_NEW_MAP : i;
		option_buttons[i].init(button_t::roundbox, option_buttons_text[i],
			scr_coord(right ? right_col : left, (sint16)(top + r * row)), bsize);
		option_buttons[i].attach_listener(this);
		add_component(&option_buttons[i]);
	}
	// Decided once, when the menu is built; an open menu does not follow a scenario that starts or
	// ends later.
	option_buttons[BUTTON_SCENARIO_INFO].enabled = scenario_runs();

	// the next free row of the right column, then the divider across both
	sint16 y = (sint16)(top + 5 * row);
	// Takes back the gap after the fifth row, so the divider starts right at the lower edge of the
	// last buttons.
	y = (sint16)(y - gui_theme_t::gui_vspace);
	divider.set_pos(scr_coord(left, y));
	divider.set_size(scr_size((sint16)(2 * bsize.w + gui_theme_t::gui_hspace), gui_theme_t::gui_divider_size.h));
	add_component(&divider);
	y = (sint16)(y + gui_theme_t::gui_divider_size.h);

	option_buttons[BUTTON_QUIT].init(button_t::roundbox, option_buttons_text[BUTTON_QUIT], scr_coord(right_col, y), bsize);
	option_buttons[BUTTON_QUIT].attach_listener(this);
	add_component(&option_buttons[BUTTON_QUIT]);

	set_windowsize(scr_size((sint16)(right_col + bsize.w + gui_theme_t::gui_frame_right),
		(sint16)(y + bsize.h + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool optionen_gui_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	// Stays -1 when the event comes from something other than these buttons; it is then reported
	// as not handled.
	int index = -1;
	for(int i = 0; i < BUTTON_COUNT; i++) {
		if(comp == &option_buttons[i]) {
			index = i;
		}
	}
	if(index < 0) {
		return false;
	}
	karte_t *welt = karte_t::world;
	switch(index) {
		case BUTTON_NEW_MAP:
			destroy_all_win(true);
			if(welt) {
				welt->stop(false);
			}
			return true;
		case BUTTON_QUIT:
			if(welt) {
				welt->stop(true);
			}
			return true;
		case BUTTON_LOAD:
		case BUTTON_SAVE:
		case BUTTON_LOAD_SCENARIO: {
			// The menu closes before the tool runs, so from here on only the locals index and welt
			// are used, no members.
			destroy_win(this);
			if(!welt) {
				return true;
			}
			const uint16 nr = index == BUTTON_LOAD ? DIALOG_LOAD : index == BUTTON_SAVE ? DIALOG_SAVE : DIALOG_SCENARIO;
			if(tool_t *tool = create_tool(DIALOGE_TOOL | nr)) {
				welt->set_tool(tool, welt->get_active_player());
				delete tool;
			}
			return true;
		}
		// Only the buttons with a real entry in window_button_dialog get past the switch; those
		// marked 0xFFFF have all returned above.
		default:
			break;
	}
	// a window of its own, opened by its dialog tool
	if(tool_t *tool = create_tool(DIALOGE_TOOL | window_button_dialog[index])) {
		tool->init(active_player());
		delete tool;
	}
	return true;
}

// The settings window of a computer company.

#include "ai_option.h"

#include <algorithm>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../player/ai.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Shows and edits the building speed of an AI company and the vehicle kinds it may use. The
// constructor lays out the controls from the AI's current values and tests which kinds can be
// switched; action_triggered writes changes straight back to the same AI object. The window keeps
// no settings of its own beyond what its controls display.
const sint16 WINDOW_WIDTH = 200;
const char *const kind_texts[ai_option_t::KINDS] = { "road vehicle", "rail car", "water vehicle", "airplane" };

}


void ai_option_t::open_for(player_t *company)
{
	ai_t *ai = dynamic_cast<ai_t *>(company);
	if(ai == nullptr) {
		return;
	}
	// Each company gets its own window id, for instance wmagic_ai_options + 3 for player 3, so a
	// second call raises that company's open window instead of making another.
	const ptrdiff_t magic = (ptrdiff_t)wmagic_ai_options + ai->get_player_nr();
	if(gui_frame_t *open = win_get_magic(magic)) {
		top_win(open);
		return;
	}
	create_win(new ai_option_t(ai), wt_info, magic);
}


bool ai_option_t::get_flag(kind_t k) const
{
	switch(k) {
		case ROAD: return ai->get_road_transport();
		case RAIL: return ai->get_rail_transport();
		case SHIP: return ai->get_ship_transport();
		default: return ai->get_air_transport();
	}
}


// The AI may keep its old value, so callers read the result back with get_flag.
void ai_option_t::set_flag(kind_t k, bool yesno)
{
	switch(k) {
		case ROAD: ai->set_road_transport(yesno); break;
		case RAIL: ai->set_rail_transport(yesno); break;
		case SHIP: ai->set_ship_transport(yesno); break;
		default: ai->set_air_transport(yesno); break;
	}
}


ai_option_t::ai_option_t(ai_t *ai_) :
	gui_frame_t(translator::translate("Configure AI"), ai_),
	ai(ai_)
{
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top;
	const sint16 width = (sint16)(WINDOW_WIDTH - L - gui_theme_t::gui_frame_right);
	const sint16 vs = gui_theme_t::gui_vspace;
	// the values go to no other machine, so they are not to be changed there
	const bool editable = !env_t::networkmode;

	speed_label.set_text("construction speed");
	speed_label.set_pos(scr_coord(L, T));
	add_component(&speed_label);

	sint16 y = (sint16)(T + large_font_total_height);
	construction_speed.set_pos(scr_coord(L, y));
	construction_speed.set_size(scr_size(width, gui_theme_t::gui_edit_size.h));
	// The cap is applied while the value is still unsigned; 3000000000 cast first would become
	// negative.
	construction_speed.init((sint32)std::min<uint32>(ai->get_construction_speed(), 1000000), 25, 1000000,
	                        gui_numberinput_t::step_power_of_two, false);
	construction_speed.enable(editable);
	construction_speed.attach_listener(this);
	add_component(&construction_speed);
	y = (sint16)(y + std::max<sint16>(large_font_total_height, gui_theme_t::gui_edit_size.h) + vs);

	for(int i = 0; i < KINDS; i++) {
		const kind_t k = (kind_t)i;
		placed[k] = false;
		// probe whether the AI takes a change of this kind at all
		const bool was = get_flag(k);
		set_flag(k, !was);
		const bool changes = get_flag(k) != was;
		if(changes) {
			// The test really changed the AI, so the old value has to go back before the box reads
			// it below.
			set_flag(k, was);
		}
		else if(!was) {
			continue;
		}
		kinds[k].init(button_t::square_state, kind_texts[k], scr_coord(L, y), scr_size(width, gui_theme_t::gui_checkbox_size.h));
		kinds[k].pressed = get_flag(k);
		kinds[k].enabled = changes && editable;
		kinds[k].attach_listener(this);
		add_component(&kinds[k]);
		placed[k] = true;
		y = (sint16)(y + std::max<sint16>(large_font_total_height, gui_theme_t::gui_checkbox_size.h) + vs);
	}
	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(y - vs + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
}


bool ai_option_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(env_t::networkmode) {
		return true;
	}
	if(comp == &construction_speed) {
		// Comparing as signed 64 bit turns -1 into 25; cast first, it would become 4294967295.
		ai->set_construction_speed((uint32)std::max<sint64>(25, value.i));
		return true;
	}
	for(int i = 0; i < KINDS; i++) {
		if(comp == &kinds[i]) {
			// Here pressed still holds the state before the click. It is then read back from the
			// AI, so a refused change leaves the box as it was.
			set_flag((kind_t)i, !kinds[i].pressed);
			kinds[i].pressed = get_flag((kind_t)i);
			return true;
		}
	}
	return true;
}


bool ai_option_t::shows(const void *thing) const
{
	// The pointer is converted to player_t before the comparison, since the base part of an object
	// need not share the address of the whole.
	return (thing != nullptr && thing == static_cast<const player_t *>(ai)) || gui_frame_t::shows(thing);
}

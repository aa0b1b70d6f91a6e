// The windows of traffic lights, private-way signs and one-way signs. They
// never change a sign themselves; every input runs a sign tool.

#include "sign_info.h"

#include <algorithm>

#include "../display/kelgraph_text.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../obj/roadsign.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "gui_theme.h"


namespace {

// Runs a sign tool with its parameter for the company of this instance.
void run_sign_tool(int tool_nr, const cbuffer_t &param)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	tool_t *tool = create_tool(tool_nr | SIMPLE_TOOL);
	if(tool == nullptr) {
		return;
	}
	tool->default_param = param.get_str();
	welt->set_tool(tool, welt->get_active_player());
	delete tool;
}

// A check box showing a state the window sets.
void init_box(button_t &box, const char *text, scr_coord pos, scr_size size)
{
	box.init(button_t::square_state, text, pos, size);
}

} // namespace


// --- traffic light ---

trafficlight_info_t::trafficlight_info_t(roadsign_t *sign_) :
	obj_infowin_t(sign_),
	sign(sign_)
{
	const sint16 h = get_windowsize().h;
	const sint16 line = large_font_total_height;
	const sint16 side = gui_theme_t::gui_button_size.h;
	// The number inputs stand just above the north row: at a fixed height
	// from the bottom they would cover the north boxes with the game's font.
	// the rows are as high as the taller of the boxes and the names, and a
	// name stands right of its box
	const sint16 pitch = std::max(line, side);
	const sint16 north_y = (sint16)(h - 25 - 4 * pitch);
	const sint16 inputs_y = (sint16)(north_y - gui_theme_t::gui_edit_size.h - 2);
	const struct { sint16 x; sint32 min; } inputs[3] = { { 10, 1 }, { 66, 1 }, { 122, 0 } };
	for(int i = 0; i < 3; i++) {
		numbers[i].set_pos(scr_coord(inputs[i].x, inputs_y));
		numbers[i].set_size(scr_size(52, gui_theme_t::gui_edit_size.h));
		numbers[i].init(0, inputs[i].min, 255, 1, false);
		numbers[i].attach_listener(this);
		add_component(&numbers[i]);
	}
	static const char *const dir_names[4] = { "nord", "ost", "sued", "west" };
	for(int d = 0; d < 4; d++) {
		const sint16 y = (sint16)(north_y + d * pitch);
		init_box(boxes[d], nullptr, scr_coord(30, y), scr_size(side, side));
		const sint16 name_x = (sint16)(30 + side + gui_theme_t::gui_hspace);
		names[d].set_pos(scr_coord(name_x, (sint16)(y + (side - line) / 2)));
		names[d].set_size(scr_size(50, gui_theme_t::gui_label_size.h));
		names[d].set_text(dir_names[d], false);
		const sint16 right_x = std::max<sint16>(90, (sint16)(name_x + 50 + gui_theme_t::gui_hspace));
		init_box(boxes[d + 4], nullptr, scr_coord(right_x, y), scr_size(side, side));
		add_component(&boxes[d]);
		add_component(&names[d]);
		add_component(&boxes[d + 4]);
	}
	for(button_t &b : boxes) {
		b.attach_listener(this);
	}
	update_data();
}


bool trafficlight_info_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	cbuffer_t param;
	const char *pos = sign->get_pos().get_str();
	// the first input is phase 0 (byte ns), the second phase 1 (byte ew)
	static const int settings[3] = { 1, 0, 2 };
	for(int i = 0; i < 3; i++) {
		if(source == &numbers[i]) {
			param.printf("%s,%i,%i", pos, settings[i], (int)value.i);
			run_sign_tool(TOOL_CHANGE_TRAFFIC_LIGHT, param);
			return true;
		}
	}
	for(int k = 0; k < 8; k++) {
		if(source == &boxes[k]) {
			param.printf("%s,3,%i", pos, (int)(uint8)(sign->get_open_dirs() ^ (1u << k)));
			run_sign_tool(TOOL_CHANGE_TRAFFIC_LIGHT, param);
			// shows the new state when the tool ran here at once; in a
			// network game the tool's later refresh does
			for(int j = 0; j < 8; j++) {
				boxes[j].pressed = (sign->get_open_dirs() >> j) & 1;
			}
			return true;
		}
	}
	return true;
}


void trafficlight_info_t::update_data()
{
	numbers[0].set_value(sign->get_ticks_ns());
	numbers[1].set_value(sign->get_ticks_ew());
	numbers[2].set_value(sign->get_ticks_offset());
	for(int k = 0; k < 8; k++) {
		boxes[k].pressed = (sign->get_open_dirs() >> k) & 1;
	}
}


// --- private-way sign ---

privatesign_info_t::privatesign_info_t(roadsign_t *sign_) :
	obj_infowin_t(sign_),
	sign(sign_)
{
	const scr_size size = get_windowsize();
	const sint16 count = MAX_PLAYER_COUNT - 1;
	for(sint16 i = 0; i < count; i++) {
		const player_t *company = karte_t::world ? karte_t::world->get_player((uint8)i) : nullptr;
		button_t &b = boxes[i];
		b.set_no_translate(true);
		init_box(b, company ? company->get_name() : "",
			scr_coord(4, (sint16)(size.h - 25 - (count - i) * large_font_total_height)),
			scr_size((sint16)(size.w - 18), gui_theme_t::gui_button_size.h));
		b.enabled = company != nullptr;
		b.attach_listener(this);
		add_component(&b);
	}
	update_data();
}


uint16 privatesign_info_t::mask() const
{
	return (uint16)(sign->get_ticks_ew() * 256 + sign->get_ticks_ns());
}


bool privatesign_info_t::action_triggered(gui_action_creator_t *source, value_t)
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr || welt->get_active_player() != sign->get_owner()) {
		return true;
	}
	for(int i = 0; i < MAX_PLAYER_COUNT - 1; i++) {
		if(source != &boxes[i]) {
			continue;
		}
		const uint16 m = (uint16)(mask() ^ (1u << i));
		cbuffer_t param;
		if(i <= 7) {
			param.printf("%s,1,%i", sign->get_pos().get_str(), m & 0xFF);
		}
		else {
			param.printf("%s,0,%i", sign->get_pos().get_str(), m >> 8);
		}
		run_sign_tool(TOOL_CHANGE_TRAFFIC_LIGHT, param);
		boxes[i].pressed = (m >> i) & 1;
		return true;
	}
	return true;
}


void privatesign_info_t::update_data()
{
	const uint16 m = mask();
	for(int i = 0; i < MAX_PLAYER_COUNT - 1; i++) {
		boxes[i].pressed = (m >> i) & 1;
	}
}


// --- one-way sign ---

onewaysign_info_t::onewaysign_info_t(roadsign_t *sign_, koord3d) :
	obj_infowin_t(sign_),
	sign(sign_)
{
	const sint16 h = get_windowsize().h;
	const scr_size size(80, gui_theme_t::gui_button_size.h);
	init_box(left, "Left", scr_coord(10, (sint16)(h - 40)), size);
	init_box(right, "Right", scr_coord(110, (sint16)(h - 40)), size);
	for(button_t *b : { &left, &right }) {
		b->attach_listener(this);
		add_component(b);
	}
	update_data();
}


bool onewaysign_info_t::action_triggered(gui_action_creator_t *source, value_t)
{
	if(source != &left && source != &right) {
		return true;
	}
	const uint8 bit = source == &left ? 1 : 2;
	cbuffer_t param;
	param.printf("%s,%i", sign->get_pos().get_str(), (int)(uint8)(sign->get_lane_bits() ^ bit));
	run_sign_tool(TOOL_CHANGE_ROADSIGN, param);
	return true;
}


void onewaysign_info_t::update_data()
{
	left.pressed = (sign->get_lane_bits() & 1) != 0;
	right.pressed = (sign->get_lane_bits() & 2) != 0;
}

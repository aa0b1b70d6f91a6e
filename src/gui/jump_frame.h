#ifndef GUI_JUMP_FRAME_H
#define GUI_JUMP_FRAME_H

// The jump-to window: a typed tile position "x,y" centres the view on it.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"
#include "components/gui_textinput.h"
#include "../dataobj/koord.h"

class jump_frame_t : public gui_frame_t, public action_listener_t
{
public:
	jump_frame_t();

	const char *get_help_filename() const override { return "jump_frame.txt"; }
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// The tile a text names: "x,y", a missing or unreadable number is 0; a
	// number beyond the 16-bit range is -1, outside every map.
	static koord parse_position(const char *text);

	gui_textinput_t &get_input() { return input; }
	button_t &get_button() { return jump_button; }

private:
	char buf[62];
	gui_textinput_t input;
	gui_divider_t divider;
	button_t jump_button;
};

#endif

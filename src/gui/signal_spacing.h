#ifndef GUI_SIGNAL_SPACING_H
#define GUI_SIGNAL_SPACING_H

// The signal options of a company for the sign and signal tool: every how
// many tiles a drag places a signal, and whether it removes the signals in
// between and replaces signals of another kind. The window hands every
// change to the tool, which keeps the values per company and sends them
// with its command.

#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "gui_frame.h"

class player_t;
class tool_build_roadsign_t;

class signal_spacing_frame_t : public gui_frame_t, public action_listener_t
{
public:
	signal_spacing_frame_t(player_t *player, tool_build_roadsign_t *tool);

	const char *get_help_filename() const override { return "signal_spacing.txt"; }
	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	const gui_numberinput_t &get_spacing() const { return spacing; }
	const button_t &get_remove() const { return remove_button; }
	const button_t &get_replace() const { return replace_button; }

	// The values of the window opened last.
	static uint8 signal_spacing;
	static bool remove;
	static bool replace;

private:
	player_t *player;
	tool_build_roadsign_t *tool;
	gui_numberinput_t spacing;
	gui_label_t spacing_label;
	button_t remove_button, replace_button;
};

#endif

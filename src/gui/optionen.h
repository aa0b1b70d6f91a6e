#ifndef GUI_OPTIONEN_H
#define GUI_OPTIONEN_H

// The options menu: eleven buttons that open the other settings windows
// through their dialog tools, start a new map, load or save a game or a
// scenario, show the scenario's information and quit.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"

class optionen_gui_t : public gui_frame_t, public action_listener_t
{
public:
	enum {
		BUTTON_LANGUAGE = 0,
		BUTTON_PLAYERS,
		BUTTON_COLOR,
		BUTTON_DISPLAY,
		BUTTON_SOUND,
		BUTTON_NEW_MAP,
		BUTTON_LOAD,
		BUTTON_SAVE,
		BUTTON_LOAD_SCENARIO,
		BUTTON_SCENARIO_INFO,
		BUTTON_QUIT,
		BUTTON_COUNT
	};

	optionen_gui_t();

	const char *get_help_filename() const override { return "options.txt"; }
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	button_t &get_button(int index) { return option_buttons[index]; }
	const gui_divider_t &get_divider() const { return divider; }

private:
	button_t option_buttons[BUTTON_COUNT];
	gui_divider_t divider;
};

#endif

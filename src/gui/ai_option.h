#ifndef GUI_AI_OPTION_H
#define GUI_AI_OPTION_H

// The settings of a computer company: how fast it builds and which kinds of
// vehicles it may use. A kind the AI refuses is not offered; one it always
// uses shows pressed and cannot be changed. In a network game the values
// are only shown: no company command carries them to the other machines.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"

class ai_t;
class player_t;

class ai_option_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	explicit ai_option_t(ai_t *ai);

	const char *get_help_filename() const override { return "players.txt"; }

	// Opens (or tops) the window of a computer company; nothing for a
	// human one.
	static void open_for(player_t *company);

	enum kind_t { ROAD, RAIL, SHIP, AIR, KINDS };
	// Null when the kind is not offered.
	const button_t *kind_button(kind_t k) const { return placed[k] ? &kinds[k] : nullptr; }
	button_t &kind_checkbox(kind_t k) { return kinds[k]; }
	gui_numberinput_t &speed_input() { return construction_speed; }

private:
	ai_t *ai;
	gui_label_t speed_label;
	gui_numberinput_t construction_speed;
	button_t kinds[KINDS];
	bool placed[KINDS];

	bool get_flag(kind_t k) const;
	void set_flag(kind_t k, bool yesno);
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
};

#endif

#ifndef GUI_SIGN_INFO_H
#define GUI_SIGN_INFO_H

// The windows of the signs one can set up: a traffic light (phase lengths,
// offset, the directions open in each phase), a private-way sign (the
// companies that may pass) and a one-way sign (the turns allowed at the
// junction behind it). They never change the sign themselves: every input
// becomes the parameter of a sign tool run for the local company, so that
// a network game applies it everywhere at the same step; after the tool
// ran, update_data shows the sign as it now is.

#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "obj_info.h"

class roadsign_t;


class trafficlight_info_t : public obj_infowin_t, public action_listener_t
{
public:
	explicit trafficlight_info_t(roadsign_t *sign);

	const char *get_help_filename() const override { return "trafficlight_info.txt"; }
	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	void update_data();

	// 0 the length of phase 0, 1 of phase 1, 2 the offset.
	const gui_numberinput_t &get_number(int i) const { return numbers[i]; }
	// k = 0..3 open in phase 0 north to west, 4..7 in phase 1.
	const button_t &get_direction_box(int k) const { return boxes[k]; }

private:
	roadsign_t *sign;
	gui_numberinput_t numbers[3];
	gui_label_t names[4];
	button_t boxes[8];
};


class privatesign_info_t : public obj_infowin_t, public action_listener_t
{
public:
	explicit privatesign_info_t(roadsign_t *sign);

	const char *get_help_filename() const override { return "privatesign_info.txt"; }
	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	void update_data();

	// One per company slot 0..14.
	const button_t &get_company_box(int i) const { return boxes[i]; }

private:
	roadsign_t *sign;
	button_t boxes[MAX_PLAYER_COUNT - 1];

	uint16 mask() const;
};


class onewaysign_info_t : public obj_infowin_t, public action_listener_t
{
public:
	// The junction is where the turns apply; the window does not need it.
	onewaysign_info_t(roadsign_t *sign, koord3d junction);

	const char *get_help_filename() const override { return "onewaysign_info.txt"; }
	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	void update_data();

	const button_t &get_left() const { return left; }
	const button_t &get_right() const { return right; }

private:
	roadsign_t *sign;
	button_t left, right;
};

#endif

#ifndef GUI_FARBENGUI_H
#define GUI_FARBENGUI_H

// The company colours: a grid of 28 primary and one of 28 secondary colours.
// The colours other companies already use are marked "X" but can still be
// chosen. A choice applies at once and becomes the slot's default colours.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_image.h"
#include "components/gui_label.h"
#include "components/gui_textarea.h"
#include "../utils/cbuffer.h"

class player_t;

class farbengui_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	static const int COLORS = 28;

	explicit farbengui_t(player_t *company);

	const char *get_help_filename() const override { return "color.txt"; }

	button_t &primary_button(int k) { return player_color_1[k]; }
	button_t &secondary_button(int k) { return player_color_2[k]; }

private:
	player_t *company;
	cbuffer_t text;
	gui_textarea_t text_area;
	gui_label_t primary_label, secondary_label;
	gui_image_t image;
	button_t player_color_1[COLORS];
	button_t player_color_2[COLORS];

	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
};

#endif

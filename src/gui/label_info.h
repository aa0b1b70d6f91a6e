#ifndef GUI_LABEL_INFO_H
#define GUI_LABEL_INFO_H

// The window of a company's label: the owner's name, a view of the place
// and the label text in an edit field. The owner's edit goes through the
// rename tool, so that a network game applies it everywhere at one step.

#include "components/action_listener.h"
#include "components/gui_label.h"
#include "components/gui_textinput.h"
#include "components/gui_world_view.h"
#include "gui_frame.h"

class label_t;


class label_info_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its label goes.
	bool shows(const void *thing) const override;
	void forget_shown() override { label = nullptr; }

	explicit label_info_t(label_t *label);

	// The edit field confirmed a text: for the label's owner a changed text
	// is sent and the window closes; for any other company nothing happens.
	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	// Return in the field confirms its text also when it is unchanged (the
	// field itself reports Return only after an edit).
	bool infowin_event(const event_t *ev) override;
	void map_rotate90(sint16 new_ysize) override;

	const gui_textinput_t &get_input() const { return input; }
	const gui_label_t &get_owner_label() const { return owner_name; }
	const location_view_t &get_view() const { return view; }

private:
	label_t *label;
	gui_label_t owner_name;
	gui_textinput_t input;
	location_view_t view;
	char edit_name[256];
};

#endif

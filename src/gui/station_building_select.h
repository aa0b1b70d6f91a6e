#ifndef GUI_STATION_BUILDING_SELECT_H
#define GUI_STATION_BUILDING_SELECT_H

// Chooses the layout (the direction) of a station extension or flat harbour
// before it is placed: a small preview of every layout with a button below
// it. A button selects the station tool for that building in that layout
// and closes the window.

#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_image.h"
#include "components/gui_label.h"
#include "gui_frame.h"

class building_desc_t;
class tool_build_station_t;

class station_building_select_t : public gui_frame_t, public action_listener_t
{
public:
	enum { MAX_LAYOUTS = 4 };

	explicit station_building_select_t(const building_desc_t *desc);

	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	uint8 get_layout_count() const { return layouts; }
	const button_t &get_button(int layout) const { return buttons[layout]; }
	// The preview tiles of a layout: 0 top, 1 left, 2 right, 3 bottom.
	const gui_image_t &get_image(int layout, int tile) const { return images[layout * 4 + tile]; }

	// The station tool the buttons select, for the whole run.
	static tool_build_station_t &tool();

	// The button texts by layout.
	static const char label_text[MAX_LAYOUTS][64];

private:
	const building_desc_t *desc;
	uint8 layouts;
	char size_text[32];
	gui_label_t size_label;
	button_t buttons[MAX_LAYOUTS];
	gui_image_t images[MAX_LAYOUTS * 4];
};

#endif

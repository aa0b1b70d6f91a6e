#ifndef GUI_OVERTAKING_MODE_H
#define GUI_OVERTAKING_MODE_H

// The road configuration of a road, road bridge or road tunnel tool: the
// overtaking mode of the roads it builds, whether they may become city
// roads and whether city cars enter them, and for roads that are not flat
// the height above the ground. Every choice goes straight into the tool,
// which sends it with its command.

#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "gui_frame.h"

class player_t;
class tool_build_bridge_t;
class tool_build_tunnel_t;
class tool_build_way_t;
class tool_t;

class overtaking_mode_frame_t : public gui_frame_t, public action_listener_t
{
public:
	enum { MODE_COUNT = 6 };
	// Bits of the road flags.
	enum { AVOID_CITYROAD = 1, CITYCARS_NO_ENTRY = 2 };

	// show_avoid_cityroad: a flat road offers "avoid becoming cityroad";
	// any other road offers its height offset instead.
	overtaking_mode_frame_t(player_t *player, tool_build_way_t *tool, bool show_avoid_cityroad);
	overtaking_mode_frame_t(player_t *player, tool_build_bridge_t *tool);
	overtaking_mode_frame_t(player_t *player, tool_build_tunnel_t *tool);

	const char *get_help_filename() const override { return "overtaking_mode_frame.txt"; }
	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	const button_t &get_mode_button(int k) const { return mode_buttons[k]; }
	const button_t &get_avoid_cityroad() const { return avoid_cityroad; }
	const button_t &get_citycars() const { return citycars_no_entry; }
	const gui_numberinput_t &get_height_offset() const { return height_offset; }

	// The button texts, and the overtaking mode of each button (button k
	// stands for mode k - 1).
	static const char mode_name[MODE_COUNT][20];
	// The mode chosen last in any road configuration window.
	static int overtaking_mode;

private:
	void init(player_t *player, sint32 mode, uint8 road_flags, bool show_avoid_cityroad);
	uint8 road_flags() const;

	tool_t *tool;
	// 0 way tool, 1 bridge tool, 2 tunnel tool
	uint8 tool_class;
	button_t mode_buttons[MODE_COUNT];
	gui_divider_t divider1, divider2;
	button_t avoid_cityroad, citycars_no_entry;
	gui_numberinput_t height_offset;
	gui_label_t height_label;
};

#endif

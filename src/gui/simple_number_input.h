#ifndef GUI_SIMPLE_NUMBER_INPUT_H
#define GUI_SIMPLE_NUMBER_INPUT_H

// Windows of one number for a build tool: the spacing of the way objects
// the way-object tool places, and the height offset of the elevated ways
// the way tool builds. The number goes straight into the tool, which sends
// it with its command.

#include "components/action_listener.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "gui_frame.h"

class player_t;
class tool_build_way_t;
class tool_build_wayobj_t;

class simple_number_input_frame_t : public gui_frame_t, public action_listener_t
{
public:
	simple_number_input_frame_t(const char *title, const char *label, uint8 min, uint8 max, uint8 value);

	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	// Takes a value of the input, within its limits.
	virtual void register_val(uint8 value) = 0;

	const gui_numberinput_t &get_input() const { return input; }

	// The width of a number input of three digits with its arrows.
	static sint16 number_input_width();

private:
	gui_numberinput_t input;
	gui_label_t label;
};


class wayobj_spacing_frame_t : public simple_number_input_frame_t
{
public:
	wayobj_spacing_frame_t(player_t *player, tool_build_wayobj_t *tool);
	const char *get_help_filename() const override { return "wayobj_spacing.txt"; }
	void register_val(uint8 value) override;

private:
	tool_build_wayobj_t *tool;
};


class height_offset_frame_t : public simple_number_input_frame_t
{
public:
	height_offset_frame_t(player_t *player, tool_build_way_t *tool);
	const char *get_help_filename() const override { return "height_offset.txt"; }
	void register_val(uint8 value) override;

private:
	tool_build_way_t *tool;
};

#endif

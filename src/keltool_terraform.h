#ifndef KELTOOL_TERRAFORM_H
#define KELTOOL_TERRAFORM_H

#include "keltool.h"
#include "dataobj/translator.h"

// Raising and lowering tile corners: single corners, drags that level to a
// height, and rectangles with ctrl. Positions are grid corners.
class tool_raise_lower_base_t : public two_click_tool_t
{
public:
	explicit tool_raise_lower_base_t(uint16 id) : two_click_tool_t(id)
	{
		one_click_mode = true;
		cursor_z_offset = 0;
	}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_grid_tool() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

	bool is_dragging = false;
	// The height the corners passed by a drag are brought to.
	sint16 drag_height = 0;
	// The last action was a rectangle.
	bool area_mode = false;
};


class tool_raise_t : public tool_raise_lower_base_t
{
public:
	tool_raise_t() : tool_raise_lower_base_t(TOOL_RAISE_LAND | GENERAL_TOOL) {}
	const char *get_tooltip(const player_t *) const override { return translator::translate("Anheben"); }
};


class tool_lower_t : public tool_raise_lower_base_t
{
public:
	tool_lower_t() : tool_raise_lower_base_t(TOOL_LOWER_LAND | GENERAL_TOOL) {}
	const char *get_tooltip(const player_t *) const override { return translator::translate("Absenken"); }
};


// Raises (parameter above 0) or lowers the water of a body of water.
class tool_change_water_height_t : public tool_t
{
public:
	tool_change_water_height_t() : tool_t(TOOL_CHANGE_WATER_HEIGHT | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};

#endif

#ifndef KELTOOL_TERRAFORM_H
#define KELTOOL_TERRAFORM_H

// The tools that raise and lower grid corners. Their positions are grid
// corners, not tiles.

#include "keltool.h"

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
	image_id get_icon(player_t *player) const override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	// While a drag runs, its steps are sent on their own; the closing click
	// changes nothing.
	bool is_work_network_save() const override { return is_dragging; }
	bool is_grid_tool() const override { return true; }
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	const char *move(player_t *player, uint16 buttons, koord3d pos) override;
	bool update_pos_after_use() const override { return true; }

	// The height a drag starting at the corner brings corners to.
	virtual sint16 get_drag_height(koord corner) = 0;
	// One corner action; null on success, else the refusal.
	virtual const char *process(player_t *player, koord3d pos) = 0;

	// Brings one corner to a height by raising or lowering it, counting the
	// changed tiles; the terraforming's last refusal, or null.
	static const char *drag(player_t *player, koord corner, sint16 height, int &count);
	// While dragging without a target height the drag ends: false.
	bool check_dragging();

	// The present height of a grid corner, from a tile that has it.
	static sint16 corner_height(koord corner);

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }

	// The common part of raising and lowering one corner.
	const char *process_corner(player_t *player, koord3d pos, bool raise);

	bool is_dragging = false;
	// The height the corners passed by a drag are brought to.
	sint16 drag_height = 0;
	// The last action was a rectangle.
	bool area_mode = false;
	// The text of a drag's target height while it is the parameter.
	char height_text[8] = { 0 };
};


class tool_raise_t : public tool_raise_lower_base_t
{
public:
	tool_raise_t() : tool_raise_lower_base_t(TOOL_RAISE_LAND | GENERAL_TOOL) {}
	const char *get_tooltip(const player_t *) const override;
	const char *check_pos(player_t *player, koord3d pos) override;
	sint16 get_drag_height(koord corner) override { return (sint16)(corner_height(corner) + 1); }
	const char *process(player_t *player, koord3d pos) override { return process_corner(player, pos, true); }
};


class tool_lower_t : public tool_raise_lower_base_t
{
public:
	tool_lower_t() : tool_raise_lower_base_t(TOOL_LOWER_LAND | GENERAL_TOOL) {}
	const char *get_tooltip(const player_t *) const override;
	const char *check_pos(player_t *player, koord3d pos) override;
	sint16 get_drag_height(koord corner) override { return (sint16)(corner_height(corner) - 1); }
	const char *process(player_t *player, koord3d pos) override { return process_corner(player, pos, false); }
};


// Raises (parameter above 0) or lowers the water of a body of water.
class tool_change_water_height_t : public tool_t
{
public:
	tool_change_water_height_t() : tool_t(TOOL_CHANGE_WATER_HEIGHT | GENERAL_TOOL) {}
	// In a network game only the public service sees it.
	image_id get_icon(player_t *player) const override;
	const char *get_tooltip(const player_t *) const override;
	bool init(player_t *player) override;
	// Moves the surface of the whole connected body of water by one level;
	// "Cannot alter water" for every refusal, with nothing changed.
	const char *work(player_t *player, koord3d pos) override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }

private:
	// The direction of the parameter: above 0 raises.
	sint64 direction() const;
};

#endif

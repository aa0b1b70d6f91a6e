#ifndef KELTOOL_SLOPE_H
#define KELTOOL_SLOPE_H

// The tools that set or restore one tile's slope. Positions are tiles,
// not grid corners.

#include "keltool.h"

// Gives one tile an artificial slope chosen by the parameter, or raises or
// lowers the whole tile by one level.
class tool_setslope_t : public tool_t
{
public:
	tool_setslope_t() : tool_t(TOOL_SETSLOPE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	const char *check_pos(player_t *player, koord3d pos) override;
	const char *work(player_t *player, koord3d pos) override;

	// Requests besides the slopes 0..80.
	enum { RAISE = 82, LOWER = 83, RESTORE = 84 };

	// Changes the ground at exactly pos: null when it changed, "" when there
	// was nothing to change or the request is not one, else the reason.
	static const char *tool_set_slope_work(player_t *player, koord3d pos, int slope);
};


// Gives a tile back the natural slope of the height grid.
class tool_restoreslope_t : public tool_t
{
public:
	tool_restoreslope_t() : tool_t(TOOL_RESTORESLOPE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	const char *check_pos(player_t *player, koord3d pos) override;
	const char *work(player_t *player, koord3d pos) override;
};

#endif

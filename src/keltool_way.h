#ifndef KELTOOL_WAY_H
#define KELTOOL_WAY_H

#include "keltool.h"

class way_desc_t;

// Builds one kind of way along a route between two clicks.
class tool_build_way_t : public two_click_tool_t
{
public:
	explicit tool_build_way_t(uint16 id = TOOL_BUILD_WAY | GENERAL_TOOL) : two_click_tool_t(id) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }

	using two_click_tool_t::init;
	// Re-initialisation when a drag comes back onto its start.
	bool init(player_t *player, bool /*called_from_move*/) { return two_click_tool_t::init(player); }

	// The last descriptor chosen per waytype entry (0..16).
	static inline const way_desc_t *defaults[17] = {};

	// The descriptor chosen by the last init.
	const way_desc_t *desc = nullptr;
	// overtaking_mode_t: -1 halt mode, 0 one-way, 1 two-way, 2 only loading
	// convoys, 3 prohibited, 4 inverted.
	sint32 overtaking_mode = 1;
	// The options come from the descriptor's own registry tool.
	bool use_toolbar_settings = false;
	// 1 avoid becoming a city road, 2 city cars do not enter.
	uint8 street_flags = 0;
	// Levels above the way height clearance for elevated ways.
	uint8 extra_height = 0;

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};


// Builds the world's current city road.
class tool_build_cityroad : public tool_build_way_t
{
public:
	tool_build_cityroad() : tool_build_way_t(TOOL_BUILD_CITYROAD | GENERAL_TOOL) {}
	waytype_t get_waytype() const override { return road_wt; }
};

#endif

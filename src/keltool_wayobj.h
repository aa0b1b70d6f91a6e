#ifndef KELTOOL_WAYOBJ_H
#define KELTOOL_WAYOBJ_H

#include "keltool.h"

class way_obj_desc_t;

// Removes the ways of one waytype between two positions (the parameter is
// the waytype number: 7 tram, 128 power line, 255 any way).
class tool_wayremover_t : public two_click_tool_t
{
public:
	tool_wayremover_t() : two_click_tool_t(TOOL_WAYREMOVER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

	// The refusal found by the last route search, or null.
	const char *calc_route_error = nullptr;
};


// Builds (or, without the build flag, removes) way objects along a route.
class tool_build_wayobj_t : public two_click_tool_t
{
public:
	explicit tool_build_wayobj_t(uint16 id = TOOL_BUILD_WAYOBJ | GENERAL_TOOL, bool build = true) :
		two_click_tool_t(id), build(build) {}
	bool is_init_network_save() const override { return true; }

	// The way object used when the parameter names none.
	static inline const way_obj_desc_t *default_electric = nullptr;

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

	// True builds way objects, false removes them.
	bool build;
	const way_obj_desc_t *desc = nullptr;
	waytype_t wt = invalid_wt;

public:
	// Only every spacing-th tile of the route is changed.
	uint8 spacing = 1;
	// Use the spacing of the toolbar tool of the same descriptor.
	bool use_toolbar_spacing = false;
};


// Removes the way objects of a waytype; selected only when this very object
// is the selected tool.
class tool_remove_wayobj_t : public tool_build_wayobj_t
{
public:
	tool_remove_wayobj_t() : tool_build_wayobj_t(TOOL_REMOVE_WAYOBJ | GENERAL_TOOL, false) {}
	bool is_selected() const override { return tool_t::is_selected(); }
};

#endif

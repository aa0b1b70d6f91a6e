#ifndef KELTOOL_BRIDGE_H
#define KELTOOL_BRIDGE_H

#include "keltool.h"
#include "dataobj/ribi.h"

// Builds a bridge of one descriptor (its name is the parameter).
class tool_build_bridge_t : public two_click_tool_t
{
public:
	tool_build_bridge_t() : two_click_tool_t(TOOL_BUILD_BRIDGE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

public:
	// The directions in which the bridge may leave the start tile.
	ribi_t::ribi allowed_dirs = ribi_t::none;
	// overtaking_mode_t of a new road bridge.
	sint32 overtaking_mode = 1;
	uint8 street_flags = 0;
};


// Builds a tunnel of one descriptor (its name is the parameter).
class tool_build_tunnel_t : public two_click_tool_t
{
public:
	tool_build_tunnel_t() : two_click_tool_t(TOOL_BUILD_TUNNEL | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

public:
	sint32 overtaking_mode = 1;
	uint8 street_flags = 0;
};

#endif

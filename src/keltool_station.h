#ifndef KELTOOL_STATION_H
#define KELTOOL_STATION_H

#include "keltool.h"

// Builds a stop building, a station extension or a harbour of one building
// descriptor (the parameter: name[,rotation]).
class tool_build_station_t : public two_click_tool_t
{
public:
	tool_build_station_t() : two_click_tool_t(TOOL_BUILD_STATION | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};

#endif

#ifndef KELTOOL_STATION_H
#define KELTOOL_STATION_H

// The tool that builds stop buildings, extensions and harbours. The
// parameter names the building, and optionally its rotation.

#include "keltool.h"

class building_desc_t;

// Builds a stop building, a station extension or a harbour of one building
// descriptor (the parameter: name[,rotation]). Every click builds at once;
// a ctrl-click starts a rectangle that the next click fills tile by tile.
class tool_build_station_t : public two_click_tool_t
{
public:
	tool_build_station_t() : two_click_tool_t(TOOL_BUILD_STATION | GENERAL_TOOL) {}

	image_id get_icon(player_t *player) const override;
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;
	const char *check_pos(player_t *player, koord3d pos) override;
	const char *move(player_t *player, uint16 buttons, koord3d pos) override;
	waytype_t get_waytype() const override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }

	// The building and the rotation of the parameter (-1: chosen here); null
	// for a name that is not registered.
	const building_desc_t *get_desc(sint8 &rotation) const;

	// Builds at one position; null on success, else the refusal.
	const char *process(player_t *player, koord3d pos);

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }

private:
	const char *tool_station_aux(player_t *player, koord3d pos, const building_desc_t *desc, waytype_t wt,
		const char *name_key);
	const char *tool_station_building_aux(player_t *player, bool extend_public, koord3d pos,
		const building_desc_t *desc, sint8 rotation);
	const char *tool_station_dock_aux(player_t *player, koord3d pos, const building_desc_t *desc);
	const char *tool_station_flat_dock_aux(player_t *player, koord3d pos, const building_desc_t *desc, sint8 rotation);
};

#endif

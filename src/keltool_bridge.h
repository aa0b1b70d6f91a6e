#ifndef KELTOOL_BRIDGE_H
#define KELTOOL_BRIDGE_H

// The bridge and tunnel tools. Each builds the one descriptor its
// parameter names.

#include "keltool.h"
#include "dataobj/ribi.h"

class bridge_desc_t;
class tunnel_desc_t;
class way_builder_t;

// Builds a bridge of one descriptor (its name is the parameter). A single
// click on a dead end or a slope lets the builder find the far end; a drag
// from one end to the other shows the bridge with its estimate first.
class tool_build_bridge_t : public two_click_tool_t
{
public:
	tool_build_bridge_t() : two_click_tool_t(TOOL_BUILD_BRIDGE | GENERAL_TOOL) {}

	image_id get_icon(player_t *player) const override;
	void rdwr_custom_data(memory_rw_t *packet) override;
	bool is_custom_data_valid() const override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	waytype_t get_waytype() const override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	bool remove_preview_necessary() const override { return !is_first_click(); }

	// The directions in which the bridge may leave the start tile.
	ribi_t::ribi allowed_dirs = ribi_t::none;
	// overtaking_mode_t of a new road bridge.
	sint32 overtaking_mode = 1;
	// 1 avoid becoming a city road, 2 city cars do not enter.
	uint8 street_flags = 0;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;

private:
	const bridge_desc_t *desc() const;
};


// Builds a tunnel of one descriptor (its name is the parameter). A single
// click on a hillside digs straight through the hill (with ctrl only the
// portal); a drag lays an underground route with the way builder.
class tool_build_tunnel_t : public two_click_tool_t
{
public:
	tool_build_tunnel_t() : two_click_tool_t(TOOL_BUILD_TUNNEL | GENERAL_TOOL) {}

	void rdwr_custom_data(memory_rw_t *packet) override;
	bool is_custom_data_valid() const override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	const char *check_pos(player_t *player, koord3d pos) override;
	waytype_t get_waytype() const override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	bool remove_preview_necessary() const override { return !is_first_click(); }

	// Sets up the builder for the underground route between the points and
	// searches it.
	void calc_route(way_builder_t &builder, const koord3d &start, const koord3d &end);

	// overtaking_mode_t of a new road tunnel.
	sint32 overtaking_mode = 1;
	// 1 avoid becoming a city road, 2 city cars do not enter.
	uint8 street_flags = 0;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;

private:
	const tunnel_desc_t *desc() const;
};

#endif

#ifndef KELTOOL_ROADSIGN_H
#define KELTOOL_ROADSIGN_H

// The sign and signal tool with its per-company signal options, and the
// tool that turns a building.

#include "keltool.h"
#include "dataobj/translator.h"

class grund_t;
class roadsign_desc_t;
class route_t;

// Places or turns road signs and signals; a drag places signals along a
// route at a spacing.
class tool_build_roadsign_t : public two_click_tool_t
{
public:
	// Options of the signal window, per company.
	struct signal_info
	{
		uint8 spacing = 2;
		bool remove_intermediate = true;
		bool replace_other = true;
	};

	// The spacing the signal window offers.
	static constexpr uint8 MIN_SPACING = 1;
	static constexpr uint8 MAX_SPACING = 50;

	tool_build_roadsign_t() : two_click_tool_t(TOOL_BUILD_ROADSIGN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }

	void rdwr_custom_data(memory_rw_t *packet) override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	waytype_t get_waytype() const override;

	// Null when a sign of this kind may stand at pos, else the refusal.
	const char *check_pos_intern(player_t *player, koord3d pos);
	// Places a new sign on the ground or turns the one standing there.
	const char *place_sign_intern(player_t *player, grund_t *gr);
	// The route a drag follows; false when none is found or accepted.
	bool calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end);

	// Stores the company's signal options and makes them the current ones.
	void set_values(player_t *player, uint8 spacing, bool remove, bool replace);
	void get_values(player_t *player, uint8 &spacing, bool &remove, bool &replace) const;

	const roadsign_desc_t *get_desc() const { return desc; }
	const signal_info &get_current() const { return current; }

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;

	const roadsign_desc_t *desc = nullptr;
	signal_info signal[MAX_PLAYER_COUNT];
	signal_info current;
	// Per marked tile: 0 removes the sign there, else its direction bits.
	vector_tpl<uint8> directions;

private:
	void find_desc();
};


// Turns a building into its next layout.
class tool_rotate_building_t : public tool_t
{
public:
	tool_rotate_building_t() : tool_t(TOOL_ROTATE_BUILDING | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Rotate Building"); }
	const char *work(player_t *player, koord3d pos) override;
};

#endif

#ifndef KELTOOL_LAND_H
#define KELTOOL_LAND_H

#include "keltool.h"
#include "dataobj/translator.h"

// Tools that edit the land and the towns: labels, reservations, drains,
// cities, trees, forests, climates, city cars, houses, the game lock.

class tool_marker_t : public kartenboden_tool_t
{
public:
	tool_marker_t() : kartenboden_tool_t(TOOL_MARKER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


// Releases the reservations of the convoy holding a clicked track, or of a
// clicked road. A convoy's reservations are its owner's to release (or the
// public service's); a road's, held by anyone's vehicles, the public
// service's.
class tool_clear_reservation_t : public tool_t
{
public:
	tool_clear_reservation_t() : tool_t(TOOL_CLEAR_RESERVATION | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Clear block reservation"); }
	// While the tool is chosen the reservations are drawn.
	bool init(player_t *) override;
	bool exit(player_t *) override;
	const char *work(player_t *player, koord3d pos) override;
};


class tool_transformer_t : public tool_t
{
public:
	tool_transformer_t() : tool_t(TOOL_TRANSFORMER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_add_city_t : public kartenboden_tool_t
{
public:
	tool_add_city_t() : kartenboden_tool_t(TOOL_ADD_CITY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_change_city_size_t : public tool_t
{
public:
	tool_change_city_size_t() : tool_t(TOOL_CHANGE_CITY_SIZE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_plant_tree_t : public kartenboden_tool_t
{
public:
	tool_plant_tree_t() : kartenboden_tool_t(TOOL_PLANT_TREE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Plant tree"); }
};


class tool_lock_game_t : public tool_t
{
public:
	tool_lock_game_t() : tool_t(TOOL_LOCK_GAME | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_add_citycar_t : public tool_t
{
public:
	tool_add_citycar_t() : tool_t(TOOL_ADD_CITYCAR | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Add random citycar"); }
};


class tool_forest_t : public two_click_tool_t
{
public:
	tool_forest_t() : two_click_tool_t(TOOL_FOREST | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Add forest"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};


class tool_buy_house_t : public kartenboden_tool_t
{
public:
	tool_buy_house_t() : kartenboden_tool_t(TOOL_BUY_HOUSE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Haus kaufen"); }
};


class tool_set_climate_t : public two_click_tool_t
{
public:
	tool_set_climate_t() : two_click_tool_t(TOOL_SET_CLIMATE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};

#endif

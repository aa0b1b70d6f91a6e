#ifndef KELTOOL_LAND_H
#define KELTOOL_LAND_H

// Tools that edit the land and the towns: labels, reservations, drains,
// cities, trees, forests, climates, city cars, houses, the game lock.

#include "keltool.h"
#include "dataobj/translator.h"

class tool_marker_t : public kartenboden_tool_t
{
public:
	tool_marker_t() : kartenboden_tool_t(TOOL_MARKER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	// Puts a label with the parameter's text on the clicked tile.
	const char *work(player_t *player, koord3d pos) override;
	// The text is a name: one line.
	bool is_default_param_valid() const override { return is_plain_text(default_param, MAX_NAME_BYTES, false); }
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
	const char *get_tooltip(const player_t *) const override;
	// Only while power lines are available.
	image_id get_icon(player_t *) const override;
	bool init(player_t *) override;
	const char *check_pos(player_t *player, koord3d pos) override;
	waytype_t get_waytype() const override { return powerline_wt; }
	// A source transformer next to a power station, a consumer one next to
	// any other factory; one per factory.
	const char *work(player_t *player, koord3d pos) override;
};


class tool_add_city_t : public kartenboden_tool_t
{
public:
	tool_add_city_t() : kartenboden_tool_t(TOOL_ADD_CITY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	// Founds a city of the public service with its townhall at the clicked
	// square; the acting company pays for it.
	const char *work(player_t *player, koord3d pos) override;
};


class tool_change_city_size_t : public tool_t
{
public:
	tool_change_city_size_t() : tool_t(TOOL_CHANGE_CITY_SIZE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	// Takes the raise-land cursor for growing, the lower-land one for
	// shrinking; false without a number for a parameter.
	bool init(player_t *) override;
	// Grows or shrinks the city nearest to the click by the parameter's
	// number of citizens, at most `MAX_CHANGE` either way.
	const char *work(player_t *player, koord3d pos) override;

	static const sint32 MAX_CHANGE = 100000;
	// The parameter's change, bounded; false when it holds no number.
	static bool parse_change(const char *param, sint32 &change);
};


// Plants one tree on the clicked square, and on every square dragged over.
// The parameter, when given, chooses the tree: its first character '0'
// keeps to the square's climate, its second '1' gives a random age, and the
// tree's name starts at the fourth. Without it a new tree of the square's
// climate is drawn by chance.
class tool_plant_tree_t : public kartenboden_tool_t
{
public:
	tool_plant_tree_t() : kartenboden_tool_t(TOOL_PLANT_TREE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Plant tree"); }
	// Only while tree kinds are loaded.
	image_id get_icon(player_t *) const override;
	bool init(player_t *) override;
	// In a network game each square dragged over is a command of its own.
	const char *move(player_t *player, uint16 button_state, koord3d pos) override;
	bool move_has_effects() const override { return true; }
	const char *work(player_t *player, koord3d pos) override;
};


class tool_lock_game_t : public tool_t
{
public:
	tool_lock_game_t() : tool_t(TOOL_LOCK_GAME | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	image_id get_icon(player_t *) const override;
	bool init(player_t *) override;
	// Forbids switching companies for good, once the public service has a
	// password.
	const char *work(player_t *player, koord3d pos) override;
};


class tool_add_citycar_t : public tool_t
{
public:
	tool_add_citycar_t() : tool_t(TOOL_ADD_CITYCAR | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Add random citycar"); }
	// One city car on a clicked straight road, 100 with shift.
	const char *work(player_t *player, koord3d pos) override;
};


class tool_forest_t : public two_click_tool_t
{
public:
	tool_forest_t() : two_click_tool_t(TOOL_FOREST | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Add forest"); }
	// Only while tree kinds are loaded.
	image_id get_icon(player_t *) const override;
	bool init(player_t *player) override;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	// A forest filling the rectangle, densest in its middle; each tree
	// planted is paid.
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	// A forest always spans two clicks.
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }
};


class tool_buy_house_t : public kartenboden_tool_t
{
public:
	tool_buy_house_t() : kartenboden_tool_t(TOOL_BUY_HOUSE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Haus kaufen"); }
	// Buys every tile of the clicked city building with its maintenance.
	const char *work(player_t *player, koord3d pos) override;
};


class tool_set_climate_t : public two_click_tool_t
{
public:
	tool_set_climate_t() : two_click_tool_t(TOOL_SET_CLIMATE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	// False without a climate number 0 to 7 for a parameter.
	bool init(player_t *player) override;

	// The climate of a parameter of digits naming 0 to 7; false otherwise.
	static bool parse_climate(const char *param, climate &cl);

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	// Gives every square of the rectangle the climate; water is made only
	// where it cannot run off, and land only from water that lies flat.
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	// A company in a network game sets square by square; otherwise a
	// rectangle may be dragged.
	uint8 is_valid_pos(player_t *player, const koord3d &, const char *&, const koord3d &) override;
};

#endif

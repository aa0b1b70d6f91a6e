#ifndef KELTOOL_BUILDING_H
#define KELTOOL_BUILDING_H

// The tools that build depots, houses, factories and headquarters, and
// the one that links factories. The parameter text selects what is built.

#include "keltool.h"
#include "dataobj/translator.h"

class building_desc_t;

// Builds the depot named by the parameter on the end of a way.
class tool_build_depot_t : public tool_t
{
public:
	tool_build_depot_t() : tool_t(TOOL_BUILD_DEPOT | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	image_id get_icon(player_t *player) const override;
	const char *get_tooltip(const player_t *) const override;
	bool init(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;
	waytype_t get_waytype() const override;

private:
	const building_desc_t *get_desc() const;
	const char *tool_depot_aux(player_t *player, koord3d pos, const building_desc_t *desc, waytype_t wt);
};


// Places attractions and other buildings, mostly in the map editor. The
// parameter is c0 c1 name: c0 "1" ignores the building's climates; c1 a
// layout digit, "A" (a city building faces a road, others take a random
// layout) or "#" (a random layout). Empty: a random land attraction.
class tool_build_house_t : public two_click_kartenboden_tool_t
{
public:
	tool_build_house_t() : two_click_kartenboden_tool_t(TOOL_BUILD_HOUSE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	image_id get_icon(player_t *) const override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("Built random attraction"); }
	bool init(player_t *player) override;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;

private:
	// Places one building at the square; null or the refusal.
	const char *build_at(player_t *player, koord k);
};


// The three factory tools read the parameter c0 c1 production "," name: c0
// "1" ignores the climates, c1 a layout digit or "#" (random), then the base
// production up to the comma and the factory name behind it. Empty: a
// random end consumer with its default production.
class tool_build_land_chain_t : public kartenboden_tool_t
{
public:
	tool_build_land_chain_t() : kartenboden_tool_t(TOOL_BUILD_LAND_CHAIN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Build land consumer"); }
	bool init(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;
};


class tool_city_chain_t : public kartenboden_tool_t
{
public:
	tool_city_chain_t() : kartenboden_tool_t(TOOL_CITY_CHAIN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Build city market"); }
	bool init(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;
};


class tool_build_factory_t : public kartenboden_tool_t
{
public:
	tool_build_factory_t() : kartenboden_tool_t(TOOL_BUILD_FACTORY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Build city market"); }
	bool init(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;
};


// Joins two factories as supplier and consumer; with ctrl parts them.
class tool_link_factory_t : public two_click_tool_t
{
public:
	tool_link_factory_t() : two_click_tool_t(TOOL_LINK_FACTORY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Connect factory"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;
	image_id get_marker_image() override { return cursor; }
};


// Builds the company's headquarters, and raises it level by level.
class tool_headquarter_t : public kartenboden_tool_t
{
public:
	tool_headquarter_t() : kartenboden_tool_t(TOOL_HEADQUARTER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;

	// The headquarters of the company's next level available now, or null.
	const building_desc_t *next_level(const player_t *player) const;

private:
	// Builds the next level at the square; null or the refusal.
	const char *build_new(player_t *player, koord k, const building_desc_t *desc);
};

#endif

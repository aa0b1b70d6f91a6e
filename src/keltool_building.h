#ifndef KELTOOL_BUILDING_H
#define KELTOOL_BUILDING_H

#include "keltool.h"
#include "dataobj/translator.h"

// Tools that build houses, depots, headquarters and factories.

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


class tool_build_house_t : public two_click_kartenboden_tool_t
{
public:
	tool_build_house_t() : two_click_kartenboden_tool_t(TOOL_BUILD_HOUSE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }

protected:
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
};


class tool_build_land_chain_t : public kartenboden_tool_t
{
public:
	tool_build_land_chain_t() : kartenboden_tool_t(TOOL_BUILD_LAND_CHAIN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_city_chain_t : public kartenboden_tool_t
{
public:
	tool_city_chain_t() : kartenboden_tool_t(TOOL_CITY_CHAIN | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_build_factory_t : public kartenboden_tool_t
{
public:
	tool_build_factory_t() : kartenboden_tool_t(TOOL_BUILD_FACTORY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


class tool_link_factory_t : public two_click_tool_t
{
public:
	tool_link_factory_t() : two_click_tool_t(TOOL_LINK_FACTORY | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("Connect factory"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }
};


class tool_headquarter_t : public kartenboden_tool_t
{
public:
	tool_headquarter_t() : kartenboden_tool_t(TOOL_HEADQUARTER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};

#endif

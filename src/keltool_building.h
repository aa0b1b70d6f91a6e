#ifndef KELTOOL_BUILDING_H
#define KELTOOL_BUILDING_H

#include "keltool.h"
#include "dataobj/translator.h"

// Tools that build houses, depots, headquarters and factories.

class tool_build_depot_t : public tool_t
{
public:
	tool_build_depot_t() : tool_t(TOOL_BUILD_DEPOT | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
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

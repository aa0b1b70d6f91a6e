#ifndef KELTOOL_WAYOBJ_H
#define KELTOOL_WAYOBJ_H

// The way-object, power-line and way-removal tools and the route drivers
// they search with. While a scenario runs, its rules wrap every driver.

#include <memory>

#include "keltool.h"
#include "ifc/test_driver.h"

class grund_t;
class route_t;
class scenario_t;
class vehicle_desc_t;
class vehicle_t;
class way_obj_desc_t;

// Follows power lines: every ground with a power line or a transformer, in
// the directions of that object.
class electron_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override;
	ribi_t::ribi get_ribi(const grund_t *gr) const override;
	waytype_t get_waytype() const override { return invalid_wt; }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};


// Wraps a driver so that a running scripted scenario may forbid single
// tiles to a tool of a company. Owns the wrapped driver.
class scenario_checker_t : public test_driver_t
{
public:
	scenario_checker_t(test_driver_t *driver, scenario_t *scenario, uint16 tool_id, player_t *player) :
		driver(driver), scenario(scenario), tool_id(tool_id), player(player) {}
	~scenario_checker_t() override { delete driver; }
	scenario_checker_t(const scenario_checker_t &) = delete;
	scenario_checker_t &operator=(const scenario_checker_t &) = delete;

	bool check_next_tile(const grund_t *gr) const override;
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return driver->get_ribi(gr); }
	waytype_t get_waytype() const override { return driver->get_waytype(); }
	uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const override
	{
		return driver->get_cost(gr, w, max_speed, from);
	}
	bool is_target(const grund_t *gr, const grund_t *prev) const override { return driver->is_target(gr, prev); }

private:
	test_driver_t *driver;
	scenario_t *scenario;
	uint16 tool_id;
	player_t *player;
};


// The driver of a search over the ways of a waytype (any_wt: any way) from
// start for a company: a temporary test vehicle of that waytype, or, for
// waytypes no vehicle runs on here, a driver that enters every way of the
// waytype. Wrapped in a scenario_checker_t for the tool while a scripted
// scenario runs. Null for a waytype that has no ways (the caller refuses).
test_driver_t *new_way_search_driver(waytype_t wt, player_t *player, const koord3d &start, uint16 tool_id);


// Removes the ways of one waytype between two positions (the parameter is
// the waytype number: 7 tram, 128 power line, 255 any way).
class tool_wayremover_t : public two_click_tool_t
{
public:
	tool_wayremover_t() : two_click_tool_t(TOOL_WAYREMOVER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }

	image_id get_icon(player_t *player) const override;
	const char *get_tooltip(const player_t *player) const override;
	// The parameter's waytype; invalid_wt without parameter or for a
	// number that names no waytype the remover knows.
	waytype_t get_waytype() const override;
	// Refuses a parameter that names no waytype.
	bool init(player_t *player) override;

	// The route over the existing ways between both positions, checked for
	// what the company may remove; false with the refusal kept when there
	// is none.
	bool calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end);

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;

	// The refusal found by the last route search, or null.
	const char *calc_route_error = nullptr;
};


// Builds (or, without the build flag, removes) way objects along a route.
class tool_build_wayobj_t : public two_click_tool_t
{
public:
	// The spacing window offers these; a packet may carry any byte.
	static constexpr uint8 MIN_SPACING = 1;
	static constexpr uint8 MAX_SPACING = 50;

	explicit tool_build_wayobj_t(uint16 id = TOOL_BUILD_WAYOBJ | GENERAL_TOOL, bool build = true) :
		two_click_tool_t(id), build(build) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }

	void rdwr_custom_data(memory_rw_t *packet) override;
	bool is_selected() const override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	waytype_t get_waytype() const override;

	// The way object the parameter names, else the last chosen one, else
	// the first overhead line along tracks; null when there is none.
	const way_obj_desc_t *get_desc() const;

	// The route over the ways of the tool's waytype between both positions.
	bool calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end);

	// The spacing that counts: the toolbar tool's when so chosen, always
	// within 1..50.
	uint8 get_effective_spacing() const;

	// The way object used when the parameter names none.
	static inline const way_obj_desc_t *default_electric = nullptr;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;

	// True builds way objects, false removes them.
	bool build;
	const way_obj_desc_t *desc = nullptr;
	waytype_t wt = invalid_wt;

public:
	// Only every spacing-th tile of the route is changed.
	uint8 spacing = 1;
	// Use the spacing of the toolbar tool of the same descriptor.
	bool use_toolbar_spacing = false;
};


// Removes the way objects of a waytype; selected only when this very object
// is the selected tool.
class tool_remove_wayobj_t : public tool_build_wayobj_t
{
public:
	tool_remove_wayobj_t() : tool_build_wayobj_t(TOOL_REMOVE_WAYOBJ | GENERAL_TOOL, false) {}
	bool is_selected() const override { return tool_t::is_selected(); }
};

// The builder tool the way-object registry made for the way object of that
// name, or null.
tool_build_wayobj_t *get_build_wayobj_tool_from_toolbar(const way_obj_desc_t *desc);

#endif

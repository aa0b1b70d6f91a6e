#ifndef KELTOOL_SIMPLE_H
#define KELTOOL_SIMPLE_H

// The simple tools: they act once when chosen (switches of the display
// and the game, speed, zoom, screenshots, the underground view).
// They act in init, which returns false: they never become a company's
// selected tool (the underground view's "C" form is the one exception).

#include "keltool.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"

// The tooltip of a tool that does nothing in a network game.
inline const char *offline_tooltip(const char *key)
{
	return translator::translate(env_t::networkmode ? "deactivated in online mode" : key);
}


// A tool that changes only this instance: it runs where it was chosen,
// also in a network game.
class local_tool_t : public tool_t
{
public:
	explicit local_tool_t(uint16 id) : tool_t(id) {}
	bool is_init_network_save() const override { return true; }
	bool is_work_network_save() const override { return true; }
};


// A tool that runs only outside network games: it has no icon there (so
// toolbars leave it out) and its init does nothing.
class offline_tool_t : public tool_t
{
public:
	explicit offline_tool_t(uint16 id) : tool_t(id) {}
	bool is_init_network_save() const override { return !env_t::networkmode; }
	bool is_work_network_save() const override { return !env_t::networkmode; }
	image_id get_icon(player_t *) const override { return env_t::networkmode ? NO_IMAGE : icon; }
};


// Switches the pause of the world on or off; it ends fast forward.
class tool_pause_t : public offline_tool_t
{
public:
	tool_pause_t() : offline_tool_t(TOOL_PAUSE | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return offline_tooltip("Pause"); }
};


// Switches fast forward on or off; it ends the pause.
class tool_fastforward_t : public offline_tool_t
{
public:
	tool_fastforward_t() : offline_tool_t(TOOL_FASTFORWARD | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return offline_tooltip("Fast forward"); }
};


// Saves the screen (with ctrl: the topmost window) into "screenshot/".
class tool_screenshot_t : public local_tool_t
{
public:
	tool_screenshot_t() : local_tool_t(TOOL_SCREENSHOT | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("Screenshot"); }
};


class tool_increase_industry_t : public tool_t
{
public:
	tool_increase_industry_t() : tool_t(TOOL_INCREASE_INDUSTRY | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Increase Industry density");
	}
};


// Takes back the company's last built way.
class tool_undo_t : public tool_t
{
public:
	tool_undo_t() : tool_t(TOOL_UNDO | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Undo last ways construction");
	}
};


// Makes the next existing company the active one.
class tool_switch_player_t : public local_tool_t
{
public:
	tool_switch_player_t() : local_tool_t(TOOL_SWITCH_PLAYER | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("Change player"); }
};


class tool_step_year_t : public tool_t
{
public:
	tool_step_year_t() : tool_t(TOOL_STEP_YEAR | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Step timeline one year");
	}
};


// Changes the time multiplier by the parameter's number.
class tool_change_game_speed_t : public tool_t
{
public:
	tool_change_game_speed_t() : tool_t(TOOL_CHANGE_GAME_SPEED | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override;
};


class tool_zoom_in_t : public local_tool_t
{
public:
	tool_zoom_in_t() : local_tool_t(TOOL_ZOOM_IN | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("zooming in"); }
};


class tool_zoom_out_t : public local_tool_t
{
public:
	tool_zoom_out_t() : local_tool_t(TOOL_ZOOM_OUT | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("zooming out"); }
};


class tool_show_coverage_t : public local_tool_t
{
public:
	tool_show_coverage_t() : local_tool_t(TOOL_SHOW_COVERAGE | SIMPLE_TOOL) {}
	bool is_selected() const override { return env_t::station_coverage_show != 0; }
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show station coverage");
	}
};


// Steps through the ways of showing stop names and waiting bars.
class tool_show_name_t : public local_tool_t
{
public:
	tool_show_name_t() : local_tool_t(TOOL_SHOW_NAME | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate(env_t::show_names >= 8 && env_t::show_names <= 11 ? "hide station names"
		                             : (env_t::show_names & 1) ? "show waiting bars" : "show station names");
	}
	// The value after `show_names` in the cycle of the tool.
	static sint32 next_show_names(sint32 show_names);
};


class tool_show_grid_t : public local_tool_t
{
public:
	tool_show_grid_t() : local_tool_t(TOOL_SHOW_GRID | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return translator::translate("show grid"); }
};


class tool_show_trees_t : public local_tool_t
{
public:
	tool_show_trees_t() : local_tool_t(TOOL_SHOW_TREES | SIMPLE_TOOL) {}
	bool is_selected() const override { return env_t::hide_trees; }
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return translator::translate("hide trees"); }
};


// Steps the hiding of buildings: none, city buildings, all.
class tool_show_houses_t : public local_tool_t
{
public:
	tool_show_houses_t() : local_tool_t(TOOL_SHOW_HOUSES | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate(env_t::hide_buildings == 0 ? "hide city building"
		                             : env_t::hide_buildings == 1 ? "hide all building" : "show all building");
	}
};


// The underground view; its parameter's first letter picks the action:
// U all underground or back, K and C sliced (C lets a click pick the
// level), I and D the slice level up or down.
class tool_show_underground_t : public local_tool_t
{
public:
	// General tool 34 yields this tool too; its id stays the simple one.
	tool_show_underground_t() : local_tool_t(TOOL_SHOW_UNDERGROUND | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *) override { return false; }
	const char *work(player_t *player, koord3d pos) override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *) const override
	{
		const char letter = default_param && default_param[0] ? default_param[0] : 'U';
		return translator::translate(letter == 'K' || letter == 'C' ? "sliced underground mode"
		                             : letter == 'I' ? "increase underground view level"
		                             : letter == 'D' ? "decrease underground view level" : "underground mode");
	}
	// The slice level in force before this tool's last change; 127 and -128
	// mean none.
	static inline sint8 save_underground_level = -128;

private:
	// The view after a change: toolbars and the world's prepared view.
	static void refresh_view();
};


// Turns the map by a quarter; its button shows the compass.
class tool_rotate90_t : public offline_tool_t
{
public:
	tool_rotate90_t() : offline_tool_t(TOOL_ROTATE90 | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *) const override { return offline_tooltip("Rotate map"); }
};


// Closes every window and leaves the program.
class tool_quit_t : public local_tool_t
{
public:
	tool_quit_t() : local_tool_t(TOOL_QUIT | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("Beenden"); }
};


class tool_fill_trees_t : public tool_t
{
public:
	tool_fill_trees_t() : tool_t(TOOL_FILL_TREES | SIMPLE_TOOL) {}
	image_id get_icon(player_t *) const override;
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("Fill trees"); }
};


// Darkens ("-"), lightens ("+") or toggles (a number) the day and night
// view.
class tool_daynight_level_t : public local_tool_t
{
public:
	tool_daynight_level_t() : local_tool_t(TOOL_DAYNIGHT_LEVEL | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override;
};


// Steps the convoy tooltips: with errors, on mouse-over, all.
class tool_vehicle_tooltips_t : public local_tool_t
{
public:
	tool_vehicle_tooltips_t() : local_tool_t(TOOL_VEHICLE_TOOLTIPS | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Toggle vehicle tooltips");
	}
};


class tool_toggle_pax_station_t : public tool_t
{
public:
	tool_toggle_pax_station_t() : tool_t(TOOL_TOOGLE_PAX | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return translator::translate("5LIGHT_CHOOSE"); }
};


class tool_toggle_pedestrians_t : public tool_t
{
public:
	tool_toggle_pedestrians_t() : tool_t(TOOL_TOOGLE_PEDESTRIANS | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override { return translator::translate("6LIGHT_CHOOSE"); }
};


// Sets the traffic level of city cars (0..16) from the parameter; a
// setting of the whole game, so only the public service may change it.
class tool_traffic_level_t : public tool_t
{
public:
	tool_traffic_level_t() : tool_t(TOOL_TRAFFIC_LEVEL | SIMPLE_TOOL) {}
	bool is_selected() const override { return false; }
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("6WORLD_CHOOSE"); }
};


class tool_toggle_reservation_t : public local_tool_t
{
public:
	tool_toggle_reservation_t() : local_tool_t(TOOL_TOGGLE_RESERVATION | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show/hide block reservations");
	}
};


class tool_view_owner_t : public local_tool_t
{
public:
	tool_view_owner_t() : local_tool_t(TOOL_VIEW_OWNER | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show/hide object owner");
	}
};


class tool_hide_under_cursor_t : public local_tool_t
{
public:
	tool_hide_under_cursor_t() : local_tool_t(TOOL_HIDE_UNDER_CURSOR | SIMPLE_TOOL) {}
	bool is_selected() const override { return env_t::hide_under_cursor; }
	bool init(player_t *) override;
	bool exit(player_t *player) override { return init(player); }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("hide objects under cursor");
	}
};


class tool_show_ribi_t : public local_tool_t
{
public:
	tool_show_ribi_t() : local_tool_t(TOOL_SHOW_RIBI | SIMPLE_TOOL) {}
	bool is_selected() const override;
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override { return translator::translate("view masked ribi"); }
};


// Steps the revenue messages: all, the company's own, none.
class tool_money_messages_t : public local_tool_t
{
public:
	tool_money_messages_t() : local_tool_t(TOOL_MONEY_MESSAGES | SIMPLE_TOOL) {}
	bool init(player_t *) override;
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Toggle vehicle tooltips");
	}
};

#endif

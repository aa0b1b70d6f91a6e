#ifndef KELTOOL_SIMPLE_H
#define KELTOOL_SIMPLE_H

#include "keltool.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"

// The simple tools: they act once when chosen (switches of the display
// and the game, speed, zoom, screenshots, the underground view).
// They act in init, which returns false: they never become a company's
// selected tool.

// The tooltip of a tool that does nothing in a network game.
inline const char *offline_tooltip(const char *key)
{
	return translator::translate(env_t::networkmode ? "deactivated in online mode" : key);
}

class tool_pause_t : public tool_t
{
public:
	tool_pause_t() : tool_t(TOOL_PAUSE | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return offline_tooltip("Pause");
	}
};


class tool_fastforward_t : public tool_t
{
public:
	tool_fastforward_t() : tool_t(TOOL_FASTFORWARD | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return offline_tooltip("Fast forward");
	}
};


class tool_screenshot_t : public tool_t
{
public:
	tool_screenshot_t() : tool_t(TOOL_SCREENSHOT | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Screenshot");
	}
};


class tool_increase_industry_t : public tool_t
{
public:
	tool_increase_industry_t() : tool_t(TOOL_INCREASE_INDUSTRY | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Increase Industry density");
	}
};


class tool_undo_t : public tool_t
{
public:
	tool_undo_t() : tool_t(TOOL_UNDO | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Undo last ways construction");
	}
};


class tool_switch_player_t : public tool_t
{
public:
	tool_switch_player_t() : tool_t(TOOL_SWITCH_PLAYER | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Change player");
	}
};


class tool_step_year_t : public tool_t
{
public:
	tool_step_year_t() : tool_t(TOOL_STEP_YEAR | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Step timeline one year");
	}
};


class tool_change_game_speed_t : public tool_t
{
public:
	tool_change_game_speed_t() : tool_t(TOOL_CHANGE_GAME_SPEED | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class tool_zoom_in_t : public tool_t
{
public:
	tool_zoom_in_t() : tool_t(TOOL_ZOOM_IN | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("zooming in");
	}
};


class tool_zoom_out_t : public tool_t
{
public:
	tool_zoom_out_t() : tool_t(TOOL_ZOOM_OUT | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("zooming out");
	}
};


class tool_show_coverage_t : public tool_t
{
public:
	tool_show_coverage_t() : tool_t(TOOL_SHOW_COVERAGE | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show station coverage");
	}
};


class tool_show_name_t : public tool_t
{
public:
	tool_show_name_t() : tool_t(TOOL_SHOW_NAME | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate(env_t::show_names >= 8 && env_t::show_names <= 11 ? "hide station names"
		                             : (env_t::show_names & 1) ? "show waiting bars" : "show station names");
	}
};


class tool_show_grid_t : public tool_t
{
public:
	tool_show_grid_t() : tool_t(TOOL_SHOW_GRID | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show grid");
	}
};


class tool_show_trees_t : public tool_t
{
public:
	tool_show_trees_t() : tool_t(TOOL_SHOW_TREES | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("hide trees");
	}
};


class tool_show_houses_t : public tool_t
{
public:
	tool_show_houses_t() : tool_t(TOOL_SHOW_HOUSES | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate(env_t::hide_buildings == 0 ? "hide city building"
		                             : env_t::hide_buildings == 1 ? "hide all building" : "show all building");
	}
};


class tool_show_underground_t : public tool_t
{
public:
	// General tool 34 yields this tool too; its id stays the simple one.
	tool_show_underground_t() : tool_t(TOOL_SHOW_UNDERGROUND | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		const char letter = default_param && default_param[0] ? default_param[0] : 'U';
		return translator::translate(letter == 'K' || letter == 'C' ? "sliced underground mode"
		                             : letter == 'I' ? "increase underground view level"
		                             : letter == 'D' ? "decrease underground view level" : "underground mode");
	}
	// The slice level in force before this tool's last change.
	static inline sint8 save_underground_level = -128;
};


class tool_rotate90_t : public tool_t
{
public:
	tool_rotate90_t() : tool_t(TOOL_ROTATE90 | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return offline_tooltip("Rotate map");
	}
};


class tool_quit_t : public tool_t
{
public:
	tool_quit_t() : tool_t(TOOL_QUIT | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Beenden");
	}
};


class tool_fill_trees_t : public tool_t
{
public:
	tool_fill_trees_t() : tool_t(TOOL_FILL_TREES | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Fill trees");
	}
};


class tool_daynight_level_t : public tool_t
{
public:
	tool_daynight_level_t() : tool_t(TOOL_DAYNIGHT_LEVEL | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class tool_vehicle_tooltips_t : public tool_t
{
public:
	tool_vehicle_tooltips_t() : tool_t(TOOL_VEHICLE_TOOLTIPS | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Toggle vehicle tooltips");
	}
};


class tool_toggle_pax_station_t : public tool_t
{
public:
	tool_toggle_pax_station_t() : tool_t(TOOL_TOOGLE_PAX | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class tool_toggle_pedestrians_t : public tool_t
{
public:
	tool_toggle_pedestrians_t() : tool_t(TOOL_TOOGLE_PEDESTRIANS | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class tool_traffic_level_t : public tool_t
{
public:
	tool_traffic_level_t() : tool_t(TOOL_TRAFFIC_LEVEL | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class tool_toggle_reservation_t : public tool_t
{
public:
	tool_toggle_reservation_t() : tool_t(TOOL_TOGGLE_RESERVATION | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show/hide block reservations");
	}
};


class tool_view_owner_t : public tool_t
{
public:
	tool_view_owner_t() : tool_t(TOOL_VIEW_OWNER | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("show/hide object owner");
	}
};


class tool_hide_under_cursor_t : public tool_t
{
public:
	tool_hide_under_cursor_t() : tool_t(TOOL_HIDE_UNDER_CURSOR | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("hide objects under cursor");
	}
};


class tool_show_ribi_t : public tool_t
{
public:
	tool_show_ribi_t() : tool_t(TOOL_SHOW_RIBI | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("view masked ribi");
	}
};


class tool_money_messages_t : public tool_t
{
public:
	tool_money_messages_t() : tool_t(TOOL_MONEY_MESSAGES | SIMPLE_TOOL) {}
	bool init(player_t *) override { return false; }
	const char *get_tooltip(const player_t *) const override
	{
		return translator::translate("Toggle vehicle tooltips");
	}
};

#endif

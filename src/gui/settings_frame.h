#ifndef GUI_SETTINGS_FRAME_H
#define GUI_SETTINGS_FRAME_H

// The settings window: one game's settings and the user environment in six
// tabs of rows. Edits reach the settings when the window closes (the climate
// tab writes at once); two buttons refill the settings from the
// configuration files or from the settings of the last new world.

#include "gui_frame.h"
#include "settings_stats.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_scrollpane.h"
#include "components/gui_tab_panel.h"

class settings_t;

class settings_frame_t : public gui_frame_t, public action_listener_t
{
public:
	// Edits `settings` (not owned) until the window closes.
	explicit settings_frame_t(settings_t *settings);

	void resize(const scr_coord delta) override;
	const char *get_help_filename() const override { return "settings.txt"; }
	bool has_sticky() const override { return false; }
	bool infowin_event(const event_t *ev) override;
	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	// The parts, for the tests.
	gui_tab_panel_t &get_tabs() { return tabs; }
	settings_general_stats_t &get_general() { return general; }
	settings_display_stats_t &get_display() { return display; }
	settings_economy_stats_t &get_economy() { return economy; }
	settings_routing_stats_t &get_routing() { return routing; }
	settings_costs_stats_t &get_costs() { return costs; }
	settings_climates_stats_t &get_climates() { return climates; }
	button_t &get_reload_config_button() { return reload_config_button; }
	button_t &get_load_default_button() { return load_default_button; }

private:
	void init_tabs();
	// Whether the window edits the settings of the running world.
	bool edits_running_world() const;

	settings_t *settings;
	gui_tab_panel_t tabs;
	settings_general_stats_t general;
	gui_scrollpane_t scrolly_general;
	settings_display_stats_t display;
	gui_scrollpane_t scrolly_display;
	settings_economy_stats_t economy;
	gui_scrollpane_t scrolly_economy;
	settings_routing_stats_t routing;
	gui_scrollpane_t scrolly_routing;
	settings_costs_stats_t costs;
	gui_scrollpane_t scrolly_costs;
	settings_climates_stats_t climates;
	gui_scrollpane_t scrolly_climates;
	button_t reload_config_button;
	button_t load_default_button;
};

#endif

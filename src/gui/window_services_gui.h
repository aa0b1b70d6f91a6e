/*
 * Lets game code ask for windows by naming game objects, dialog numbers or magics, while the
 * window classes stay out of its sight. Each request arrives through a virtual method of
 * window_services_t and is passed on to the window manager, the minimap or a window found by its
 * magic. The open methods register a window under a key, and the matching update and close methods
 * depend on that same key. An update for a window that is not open does nothing.
 */
#ifndef GUI_WINDOW_SERVICES_GUI_H
#define GUI_WINDOW_SERVICES_GUI_H

// The window manager's answer to the game's window services: the start-up
// installs one instance of it. A service whose window does not exist yet
// keeps the default, which does nothing.

#include "../ifc/window_services.h"

// The class has no data members: which windows are open is known to the window manager, and the
// methods look it up anew on each call.
class window_services_gui_t : public window_services_t
{
public:
	toolbar_window_t *create_toolbar_window(const char *title, const char *help_file, uint32 toolbar_index,
		bool allow_break) override;

	void open_info_window(obj_t *obj) override;
	void open_ground_window(grund_t *gr) override;
	void open_label_window(label_t *label) override;
	void open_factory_window(fabrik_t *fab) override;
	void open_city_window(stadt_t *city) override;
	void update_factory_window(fabrik_t *fab) override;
	void update_city_window(stadt_t *city) override;
	void open_stop_window(const halthandle_t &halt) override;
	void update_stop_windows(const halthandle_t &halt) override;
	// To be called while the handle is still bound; an unbound one is ignored.
	void close_stop_windows(const halthandle_t &halt) override;
	void open_sign_window(roadsign_t *sign, sign_window_t kind, koord3d junction) override;
	void update_sign_window(roadsign_t *sign) override;
	void open_depot_window(depot_t *depot) override;
	void update_depot_window(depot_t *depot) override;
	void open_convoi_window(convoi_t *cnv) override;
	void update_convoi_windows(convoi_t *cnv) override;
	void end_convoi_depot_search(convoi_t *cnv) override;

	// the option windows of the build tools
	void open_road_options(player_t *player, tool_build_way_t *tool, bool with_cityroad_flag) override;
	void open_height_options(player_t *player, tool_build_way_t *tool) override;
	void open_bridge_road_options(player_t *player, tool_build_bridge_t *tool) override;
	void open_tunnel_road_options(player_t *player, tool_build_tunnel_t *tool) override;
	void open_signal_spacing(player_t *player, tool_build_roadsign_t *tool) override;
	void open_wayobj_spacing(player_t *player, tool_build_wayobj_t *tool) override;
	void open_station_building_select(const building_desc_t *desc) override;
	void close_tool_options(const tool_build_way_t *tool) override;

	// the schedule editor
	void open_schedule_window(convoi_t *cnv) override;
	void close_schedule_window(const schedule_t *schedule) override;
	// True when an editor with this serial took the line, false when none was found.
	bool line_created_for_schedule_editor(uint32 serial, const linehandle_t &line) override;

	// The result is true when a window was opened or brought to the front, and false when the
	// number is unknown or the world or company it needs is absent.
	bool open_dialog_window(uint16 dialog_nr, player_t *company, ptrdiff_t magic, scr_coord pos) override;
	bool is_window_open(ptrdiff_t magic) const override;
	void open_scenario_info(const char *tab) override;
	const char *get_scenario_info_tab() const override;
	void close_window(ptrdiff_t magic) override;
	bool top_window_area(scr_coord &pos, scr_size &size) const override;
	void show_warning_beside(ptrdiff_t magic, const char *text) override;
	void invalidate_world_views() override;

	void close_object_windows(obj_t *obj) override;
	void close_windows_of(const void *magic) override;
	void destroy_all_windows() override;

	void show_info_window(const char *text, bool timed) override;
	void show_help_text(const char *text, uint32 magic) override;
	// `pos` is accepted but not used by this implementation.
	void show_news_window(const char *text, koord pos, image_id image, uint32 display_color, bool timed) override;
	void show_bankruptcy(const char *text) override;
	void show_tool_error(const char *text) override;
	void show_script_error(ptrdiff_t magic, const char *text, const char *title) override;
	void show_static_tooltip(const char *text) override;

	void rotate_windows(sint16 new_ysize) override;
	uint32 count_windows() const override;
	bool rdwr_windows(loadsave_t *file) override;
	void flush_windows(double cash) override;

	void update_minimap_pixel(koord k) override;
	void minimap_new_map() override;
	void minimap_rotated(bool size_changed) override;
	// Comes in pairs, false before the map grows and true after it, because the first call stores
	// the visibility that the second one restores.
	void minimap_enlarging(bool done) override;
	void minimap_recalc() override;
	void minimap_new_month() override;
	void minimap_city_removed(const stadt_t *city) override;

	bool theme_text_color(theme_text_t which, system_color_t &colour) const override;

	void open_line_schedule_window(player_t *player, const linehandle_t &line) override;
	void open_line_window(player_t *owner, const linehandle_t &line) override;
	void activate_depot_convoy(depot_t *depot, const convoihandle_t &cnv) override;
	// the company windows
	void open_finance_window(player_t *player) override;
	void open_password_window(player_t *player) override;
	void update_company_list() override;
};

#endif

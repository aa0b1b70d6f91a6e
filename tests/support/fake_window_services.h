/*
 * Each override forwards its arguments to the std::function field of the same name with "on_"
 * before it. Services that return nothing go through call(), which skips an empty handler; those
 * with a result choose between the handler's value and a fixed default themselves. A test makes
 * the object first, then assigns the handlers it cares about, and may exchange them between calls.
 */
#ifndef TESTS_SUPPORT_FAKE_WINDOW_SERVICES_H
#define TESTS_SUPPORT_FAKE_WINDOW_SERVICES_H

#include <functional>

#include "ifc/window_services.h"

// The window layer as a test sees it: installed while it lives (the
// services in force before come back when it goes), and every service calls
// the test's handler of its name. A service without a handler does what the
// default does: nothing, a count of 0, no theme, no window section.
class fake_window_services_t : public window_services_t
{
public:
	// Remembers the services in force before installing itself; in the other order previous would
	// point to this object. All handlers are still empty then, so calls arriving before the test
	// assigns them do nothing.
	fake_window_services_t();
	// Puts previous back without asking what is installed now, so nested fakes must end in reverse
	// order. If A is made before B, B must go first: otherwise B would reinstall the destroyed A.
	~fake_window_services_t() override;

	// A copy would carry the same previous, and its destructor would take the installed object out
	// of force while that one still lives.
	fake_window_services_t(const fake_window_services_t &) = delete;
	fake_window_services_t &operator=(const fake_window_services_t &) = delete;

	// Handlers usually capture variables of the test by reference; these must live as long as the
	// handler can still be called.
	std::function<void(obj_t *)> on_open_info_window;
	// The handle arrives as a reference to the caller's own, so a handler that wants it after its
	// return has to copy it.
	std::function<void(const halthandle_t &)> on_open_stop_window;
	std::function<void(const halthandle_t &)> on_update_stop_windows;
	std::function<void(const halthandle_t &)> on_close_stop_windows;
	std::function<void(fabrik_t *)> on_open_factory_window;
	std::function<void(stadt_t *)> on_open_city_window;
	std::function<void(fabrik_t *)> on_update_factory_window;
	std::function<void(stadt_t *)> on_update_city_window;
	std::function<void(label_t *)> on_open_label_window;
	std::function<void(grund_t *)> on_open_ground_window;
	std::function<void(roadsign_t *, sign_window_t, koord3d)> on_open_sign_window;
	std::function<void(roadsign_t *)> on_update_sign_window;
	std::function<void(convoi_t *)> on_open_convoi_window;
	std::function<void(convoi_t *)> on_open_schedule_window;
	std::function<void(convoi_t *)> on_update_convoi_windows;
	std::function<void(convoi_t *)> on_end_convoi_depot_search;
	std::function<void(depot_t *)> on_open_depot_window;
	std::function<void(depot_t *)> on_update_depot_window;
	std::function<void(player_t *, const linehandle_t &)> on_open_line_window;
	std::function<void(player_t *)> on_open_finance_window;
	std::function<void(player_t *)> on_open_password_window;
	// The bool is with_cityroad_flag.
	std::function<void(player_t *, tool_build_way_t *, bool)> on_open_road_options;
	std::function<void(player_t *, tool_build_way_t *)> on_open_height_options;
	std::function<void(player_t *, tool_build_bridge_t *)> on_open_bridge_road_options;
	std::function<void(player_t *, tool_build_tunnel_t *)> on_open_tunnel_road_options;
	std::function<void(player_t *, tool_build_roadsign_t *)> on_open_signal_spacing;
	std::function<void(player_t *, tool_build_wayobj_t *)> on_open_wayobj_spacing;
	std::function<void(const building_desc_t *)> on_open_station_building_select;
	// The arguments are title, help file, toolbar index and allow_break. The returned pointer goes
	// to the caller unchanged, so the handler decides what window it stands for and who owns it.
	std::function<toolbar_window_t *(const char *, const char *, uint32, bool)> on_create_toolbar_window;

	// The arguments are the dialogue's number, the player, the magic and the position; the result
	// is handed on as the service's own.
	std::function<bool(uint16, player_t *, ptrdiff_t, scr_coord)> on_open_dialog_window;
	std::function<bool(ptrdiff_t)> on_is_window_open;
	std::function<void(const char *)> on_open_scenario_info;
	std::function<void(ptrdiff_t)> on_close_window;
	// With a handler the fake has a top window.
	std::function<void(scr_coord &, scr_size &)> on_top_window_area;
	std::function<void(ptrdiff_t, const char *)> on_show_warning_beside;
	std::function<void()> on_invalidate_world_views;

	std::function<void(obj_t *)> on_close_object_windows;
	std::function<void(const void *)> on_close_windows_of;
	std::function<void(const schedule_t *)> on_close_schedule_window;
	std::function<void(const tool_build_way_t *)> on_close_tool_options;
	std::function<void()> on_destroy_all_windows;

	// The bool tells whether the window is timed. Texts are passed on as bare pointers in this and
	// the other text handlers, so a test that records them should store a std::string rather than
	// the pointer.
	std::function<void(const char *, bool)> on_show_info_window;
	// The number after the text is the magic.
	std::function<void(const char *, uint32)> on_show_help_text;
	// The arguments are text, position, image, display colour and the timed flag.
	std::function<void(const char *, koord, image_id, uint32, bool)> on_show_news_window;
	std::function<void(const char *)> on_show_bankruptcy;
	std::function<void(const char *)> on_show_tool_error;
	// The text comes before the title here, while on_create_toolbar_window gets its title first.
	std::function<void(ptrdiff_t, const char *, const char *)> on_show_script_error;
	std::function<void(const char *)> on_show_static_tooltip;

	std::function<void()> on_update_company_list;
	// The argument is the new y size of the map.
	std::function<void(sint16)> on_rotate_windows;
	std::function<uint32()> on_count_windows;
	// With a handler the fake keeps the windows' section of a savegame.
	std::function<void(loadsave_t *)> on_rdwr_windows;
	// The argument is the cash amount given to flush_windows().
	std::function<void(double)> on_flush_windows;
	std::function<void(koord)> on_update_minimap_pixel;
	std::function<void()> on_minimap_new_map;
	// The bool tells whether the size of the map changed.
	std::function<void(bool)> on_minimap_rotated;
	// The bool is the done flag of minimap_enlarging().
	std::function<void(bool)> on_minimap_enlarging;
	std::function<void()> on_minimap_recalc;
	std::function<void()> on_minimap_new_month;
	std::function<void(const stadt_t *)> on_minimap_city_removed;
	// With a handler the fake has a theme.
	std::function<system_color_t(theme_text_t)> on_theme_text_color;

	void open_info_window(obj_t *obj) override { call(on_open_info_window, obj); }
	void open_stop_window(const halthandle_t &halt) override { call(on_open_stop_window, halt); }
	void update_stop_windows(const halthandle_t &halt) override { call(on_update_stop_windows, halt); }
	void close_stop_windows(const halthandle_t &halt) override { call(on_close_stop_windows, halt); }
	void open_factory_window(fabrik_t *fab) override { call(on_open_factory_window, fab); }
	void open_city_window(stadt_t *city) override { call(on_open_city_window, city); }
	void update_factory_window(fabrik_t *fab) override { call(on_update_factory_window, fab); }
	void update_city_window(stadt_t *city) override { call(on_update_city_window, city); }
	void open_label_window(label_t *label) override { call(on_open_label_window, label); }
	void open_ground_window(grund_t *gr) override { call(on_open_ground_window, gr); }
	void open_sign_window(roadsign_t *sign, sign_window_t kind, koord3d junction) override
	{
		call(on_open_sign_window, sign, kind, junction);
	}
	void update_sign_window(roadsign_t *sign) override { call(on_update_sign_window, sign); }
	void open_convoi_window(convoi_t *cnv) override { call(on_open_convoi_window, cnv); }
	void open_depot_window(depot_t *depot) override { call(on_open_depot_window, depot); }
	void update_depot_window(depot_t *depot) override { call(on_update_depot_window, depot); }
	void open_schedule_window(convoi_t *cnv) override { call(on_open_schedule_window, cnv); }
	void update_convoi_windows(convoi_t *cnv) override { call(on_update_convoi_windows, cnv); }
	void end_convoi_depot_search(convoi_t *cnv) override { call(on_end_convoi_depot_search, cnv); }
	void open_line_window(player_t *owner, const linehandle_t &line) override
	{
		call(on_open_line_window, owner, line);
	}
	void open_finance_window(player_t *player) override { call(on_open_finance_window, player); }
	void open_password_window(player_t *player) override { call(on_open_password_window, player); }
	void open_road_options(player_t *player, tool_build_way_t *tool, bool with_cityroad_flag) override
	{
		call(on_open_road_options, player, tool, with_cityroad_flag);
	}
	void open_height_options(player_t *player, tool_build_way_t *tool) override
	{
		call(on_open_height_options, player, tool);
	}
	void open_bridge_road_options(player_t *player, tool_build_bridge_t *tool) override
	{
		call(on_open_bridge_road_options, player, tool);
	}
	void open_tunnel_road_options(player_t *player, tool_build_tunnel_t *tool) override
	{
		call(on_open_tunnel_road_options, player, tool);
	}
	void open_signal_spacing(player_t *player, tool_build_roadsign_t *tool) override
	{
		call(on_open_signal_spacing, player, tool);
	}
	void open_wayobj_spacing(player_t *player, tool_build_wayobj_t *tool) override
	{
		call(on_open_wayobj_spacing, player, tool);
	}
	void open_station_building_select(const building_desc_t *desc) override
	{
		call(on_open_station_building_select, desc);
	}
	toolbar_window_t *create_toolbar_window(const char *title, const char *help_file, uint32 toolbar_index,
		bool allow_break) override
	{
		// Written out because call() drops what a handler returns; the same goes for the other
		// services whose result comes from the handler.
		return on_create_toolbar_window ? on_create_toolbar_window(title, help_file, toolbar_index, allow_break)
		                                : nullptr;
	}

	bool open_dialog_window(uint16 nr, player_t *player, ptrdiff_t magic, scr_coord pos) override
	{
		return on_open_dialog_window ? on_open_dialog_window(nr, player, magic, pos) : false;
	}
	// The method is const, but a handler may still change what it captured by reference, for
	// instance to count the queries.
	bool is_window_open(ptrdiff_t magic) const override { return on_is_window_open ? on_is_window_open(magic) : false; }
	void open_scenario_info(const char *tab) override { call(on_open_scenario_info, tab); }
	void close_window(ptrdiff_t magic) override { call(on_close_window, magic); }
	bool top_window_area(scr_coord &pos, scr_size &size) const override
	{
		// Called directly and not through call(), which passes its arguments as const references:
		// the handler has to write pos and size. Without a handler both keep the caller's values
		// and the result is false.
		if(on_top_window_area) {
			on_top_window_area(pos, size);
		}
		return (bool)on_top_window_area;
	}
	void show_warning_beside(ptrdiff_t magic, const char *text) override { call(on_show_warning_beside, magic, text); }
	void invalidate_world_views() override { call(on_invalidate_world_views); }

	void close_object_windows(obj_t *obj) override { call(on_close_object_windows, obj); }
	void close_windows_of(const void *magic) override { call(on_close_windows_of, magic); }
	void close_schedule_window(const schedule_t *s) override { call(on_close_schedule_window, s); }
	void close_tool_options(const tool_build_way_t *tool) override { call(on_close_tool_options, tool); }
	void destroy_all_windows() override { call(on_destroy_all_windows); }

	void show_info_window(const char *text, bool timed) override { call(on_show_info_window, text, timed); }
	void show_help_text(const char *text, uint32 magic) override { call(on_show_help_text, text, magic); }
	void show_news_window(const char *text, koord pos, image_id image, uint32 display_color, bool timed) override
	{
		call(on_show_news_window, text, pos, image, display_color, timed);
	}
	void show_bankruptcy(const char *text) override { call(on_show_bankruptcy, text); }
	void show_tool_error(const char *text) override { call(on_show_tool_error, text); }
	void show_script_error(ptrdiff_t magic, const char *text, const char *title) override
	{
		call(on_show_script_error, magic, text, title);
	}
	void show_static_tooltip(const char *text) override { call(on_show_static_tooltip, text); }

	void update_company_list() override { call(on_update_company_list); }
	void rotate_windows(sint16 new_ysize) override { call(on_rotate_windows, new_ysize); }
	// A handler can make up any count; the fake keeps no list of the windows it was asked to open.
	uint32 count_windows() const override { return on_count_windows ? on_count_windows() : 0; }
	bool rdwr_windows(loadsave_t *file) override
	{
		call(on_rdwr_windows, file);
		// The handler returns nothing, so the result depends only on its being set: even a handler
		// that leaves the file alone reports a windows' section.
		return (bool)on_rdwr_windows;
	}
	void flush_windows(double cash) override { call(on_flush_windows, cash); }
	void update_minimap_pixel(koord k) override { call(on_update_minimap_pixel, k); }
	void minimap_new_map() override { call(on_minimap_new_map); }
	void minimap_rotated(bool size_changed) override { call(on_minimap_rotated, size_changed); }
	void minimap_enlarging(bool done) override { call(on_minimap_enlarging, done); }
	void minimap_recalc() override { call(on_minimap_recalc); }
	void minimap_new_month() override { call(on_minimap_new_month); }
	void minimap_city_removed(const stadt_t *city) override { call(on_minimap_city_removed, city); }

	// This handler and the next stand beside their overrides; they follow the same rules as those
	// above.
	std::function<void(player_t *, const linehandle_t &)> on_open_line_schedule_window;
	void open_line_schedule_window(player_t *player, const linehandle_t &line) override
	{
		call(on_open_line_schedule_window, player, line);
	}
	std::function<void(depot_t *, const convoihandle_t &)> on_activate_depot_convoy;
	void activate_depot_convoy(depot_t *depot, const convoihandle_t &cnv) override
	{
		call(on_activate_depot_convoy, depot, cnv);
	}

	bool theme_text_color(theme_text_t which, system_color_t &colour) const override
	{
		// The handler returns the colour and the override stores it. Without one, colour stays
		// untouched and false tells the caller to use its own.
		if(on_theme_text_color) {
			colour = on_theme_text_color(which);
		}
		return (bool)on_theme_text_color;
	}

private:
	// Not owned: it is only reinstalled, never deleted, so it has to outlive this object.
	window_services_t *previous;

	// The handler's type is deduced, so one helper serves all signatures, including those without
	// arguments. It runs the stored handler itself and no copy, so a handler must not assign to
	// its own field while it runs.
	template<class F, class... A> static void call(const F &handler, const A &...args)
	{
		// Calling an empty std::function throws std::bad_function_call.
		if(handler) {
			handler(args...);
		}
	}
};

#endif

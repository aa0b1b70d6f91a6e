#ifndef GUI_CITY_INFO_H
#define GUI_CITY_INFO_H

// The window of one city: its name in an edit field (also the title), its
// figures, a checkbox that allows or forbids its growth, its history in a
// chart of years and one of months with a toggle per statistic, and two
// small maps of the world showing where its passengers went last month and
// go this month. Clicking or dragging on a map centres the main view there.
// Renaming and the growth switch go through tools, so that every client
// applies them; the chosen statistics are kept in the city.

#include "../tpl/array2d_tpl.h"
#include "../tpl/sparse_tpl.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_tab_panel.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class stadt_t;


class city_info_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its city goes.
	bool shows(const void *thing) const override;
	void forget_shown() override { shown_city = nullptr; }

	static const uint32 RDWR_ID = 26;
	enum { STATISTICS = 13, STATISTIC_BUTTONS = 12 };
	static const char *const hist_type[STATISTICS];
	static const uint8 hist_type_color[STATISTICS];

	explicit city_info_t(stadt_t *city);
	// An empty window for restoring; rdwr completes it.
	city_info_t();
	~city_info_t() override;

	void resize(const scr_coord delta) override;
	uint32 get_rdwr_id() override { return RDWR_ID; }
	void rdwr(loadsave_t *file) override;
	const char *get_help_filename() const override { return "citywindow.txt"; }
	bool has_min_sizer() const override { return true; }
	koord3d get_weltpos(bool) override;
	bool is_weltpos() override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16) override;

	// After a rename or a change of the growth switch: the checkbox and the
	// name follow the city.
	void update_data();

	const stadt_t *get_city() const { return shown_city; }
	gui_textinput_t &get_name_field() { return name_field; }
	button_t &get_growth_checkbox() { return growth_checkbox; }
	button_t &statistic_button(int i) { return statistic_buttons[i]; }
	gui_tab_panel_t &get_tabs() { return history_tabs; }
	// The figures as the last frame drew them (size, buildings, extent,
	// unemployed, homeless).
	const cbuffer_t &get_figures_text() const { return figures_text; }
	scr_size get_dest_map_size() const { return dest_map_size; }
	scr_coord get_second_map_offset() const { return second_map_offset; }
	const array2d_tpl<system_color_t> &get_dest_map_previous() const { return dest_map_previous; }
	const array2d_tpl<system_color_t> &get_dest_map_current() const { return dest_map_current; }

	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

private:
	void init_components();
	void add_curves(gui_chart_t &chart, const sint64 *history, int count);
	void rename_city();
	bool city_in_list() const;
	void init_pax_dest(array2d_tpl<system_color_t> &map) const;
	void add_pax_dest(array2d_tpl<system_color_t> &map, const sparse_tpl<uint16> &table) const;
	void refresh_dest_maps();
	// Where the maps begin in the window (title bar included).
	scr_coord maps_origin() const;

	char name_buffer[256];
	char committed_name[256];
	cbuffer_t figures_text;
	stadt_t *shown_city = nullptr;
	gui_textinput_t name_field;
	button_t growth_checkbox;
	scr_size dest_map_size;
	scr_coord second_map_offset;
	gui_tab_panel_t history_tabs;
	gui_chart_t year_chart, month_chart;
	button_t statistic_buttons[STATISTICS];
	array2d_tpl<system_color_t> dest_map_previous, dest_map_current;
	uint32 dest_counter_seen = 0;
	bool maps_stacked = false;
};

#endif

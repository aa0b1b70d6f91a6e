#ifndef GUI_DEPOT_FRAME_H
#define GUI_DEPOT_FRAME_H

// The window of one depot: its convoys and their data, the convoy and
// line selectors, and the four lists of vehicle types from which vehicles
// are bought and put together. The window is opened under the depot as its
// magic, so a depot has at most one, and it acts on the depot only through
// the depot's commands.

#include <vector>

#include "../descriptor/vehicle_desc.h"
#include "../kelline.h"
#include "../tpl/hashtable_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_container.h"
#include "components/gui_divider.h"
#include "components/gui_image.h"
#include "components/gui_image_list.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/gui_speedbar.h"
#include "components/gui_tab_panel.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class depot_t;


// The convoy's passenger, mail and goods totals, each with its symbol.
class depot_convoi_capacity_t : public gui_container_t
{
public:
	depot_convoi_capacity_t() : total_pax(0), total_mail(0), total_goods(0) {}
	~depot_convoi_capacity_t() override {}

	void set_totals(uint32 pax, uint32 mail, uint32 goods);
	uint32 get_pax() const { return total_pax; }
	uint32 get_mail() const { return total_mail; }
	uint32 get_goods() const { return total_goods; }

	void draw(scr_coord offset) override;

private:
	uint32 total_pax;
	uint32 total_mail;
	uint32 total_goods;
};


class depot_frame_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its depot goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	// The vehicle action: what a click on a listed vehicle does.
	enum { va_append = 0, va_insert = 1, va_sell = 2 };

	// Shared by every depot window for the program's run.
	static bool show_all;
	static bool show_retired_vehicles;
	static char name_filter_value[60];

	explicit depot_frame_t(depot_t *depot);
	~depot_frame_t() override;

	// Refills the four vehicle lists and the vehicle map, then the data
	// and the tabs.
	void build_vehicle_lists();
	// Refreshes the selectors, the colours of the listed vehicles, the
	// convoy pictures and the convoy's data texts.
	void update_data();
	// Rebuilds the tabs of the non-empty vehicle lists (at least one).
	void update_tabs();
	// Places every component for a window size (null: the current one)
	// and fixes the window's size; the final size is written back.
	void layout(scr_size *size);

	// Whether a vehicle of this type is stored in the depot.
	bool is_in_vehicle_list(const vehicle_desc_t *desc) const;
	// The summed sale value of the stored vehicles of a type, 1/100 units.
	sint64 calc_restwert(const vehicle_desc_t *desc) const;

	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "depot.txt"; }
	bool has_min_sizer() const override { return true; }
	bool has_next() const override { return true; }
	bool has_sticky() const override { return true; }
	bool has_title() const override { return true; }
	koord3d get_weltpos(bool) override;
	bool is_weltpos() override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16) override {}

	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	// A click on a listed vehicle: buys, appends, inserts or sells it.
	void image_from_storage_list(gui_image_list_t::image_data_t *record);
	// A click on the selected convoy's vehicle at a position: takes it (and
	// with a double click everything behind it) back into the store.
	void image_from_convoi_list(uint32 position, bool double_click);
	// The selected convoy's schedule editor, or the selected line's window.
	void open_schedule_editor();
	// Puts the selected convoy on the selected line, or takes it off its
	// line and schedule when none is selected.
	void apply_line();
	// Selects a convoy of the depot (none when the depot does not hold it).
	void activate_convoi(convoihandle_t cnv);

	// --- the state and the parts, for the tests ---
	depot_t *get_depot() const { return depot; }
	sint32 get_selected_convoy_index() const { return icnv; }
	void set_selected_convoy_index(sint32 i) { icnv = i; }
	uint8 get_veh_action() const { return veh_action; }
	void set_veh_action(uint8 a) { veh_action = a; }
	linehandle_t get_selected_line() const { return selected_line; }
	linehandle_t get_last_selected_line() const { return last_selected_line; }

	const vector_tpl<gui_image_list_t::image_data_t *> &get_pas_vec() const { return pas_vec; }
	const vector_tpl<gui_image_list_t::image_data_t *> &get_electrics_vec() const { return electrics_vec; }
	const vector_tpl<gui_image_list_t::image_data_t *> &get_loks_vec() const { return loks_vec; }
	const vector_tpl<gui_image_list_t::image_data_t *> &get_waggons_vec() const { return waggons_vec; }
	const vector_tpl<gui_image_list_t::image_data_t *> &get_convoi_pics() const { return convoi_pics; }
	// The record of a listed type, or null.
	const gui_image_list_t::image_data_t *get_vehicle_record(const vehicle_desc_t *desc) const;
	gui_tab_panel_t &get_tabs() { return tabs; }
	gui_image_list_t &get_pas_list() { return pas; }
	gui_image_list_t &get_electrics_list() { return electrics; }
	gui_image_list_t &get_loks_list() { return loks; }
	gui_image_list_t &get_waggons_list() { return waggons; }
	gui_image_list_t &get_convoi_list() { return convoi; }
	gui_combobox_t &get_convoy_selector() { return convoy_selector; }
	gui_combobox_t &get_line_selector() { return line_selector; }
	gui_combobox_t &get_vehicle_filter() { return vehicle_filter; }
	gui_combobox_t &get_sort_by() { return sort_by; }
	const button_t &get_start_button() const { return bt_start; }
	const button_t &get_schedule_button() const { return bt_schedule; }
	const button_t &get_copy_button() const { return bt_copy_convoi; }
	const button_t &get_sell_button() const { return bt_sell; }
	const gui_scrollpane_t &get_convoi_scrolly() const { return scrolly_convoi; }
	const button_t &get_show_obsolete_button() const { return bt_obsolete; }
	const button_t &get_show_all_button() const { return bt_show_all; }
	const depot_convoi_capacity_t &get_capacity() const { return cont_convoi_capacity; }
	const char *get_convoi_count_text() const { return txt_convois.get_str(); }
	const char *get_length_text() const { return txt_convoi_length.get_str(); }
	const char *get_speed_text() const { return txt_convoi_speed.get_str(); }
	const char *get_value_text() const { return txt_convoi_value.get_str(); }
	const char *get_cost_text() const { return txt_convoi_cost.get_str(); }
	const char *get_power_text() const { return txt_convoi_power.get_str(); }
	const char *get_weight_text() const { return txt_convoi_weight.get_str(); }
	// The labels of the convoy data lines: length, speed, power (left
	// column), resale value and weight (second column).
	std::vector<const gui_label_t *> get_data_lines() const
	{
		return { &lb_convoi_length, &lb_convoi_speed, &lb_convoi_power, &lb_convoi_value, &lb_convoi_weight };
	}
	sint16 get_second_column_x() const { return second_column_x; }
	const char *get_number_text() const { return txt_convoi_number.get_str(); }
	// The texts about the hovered vehicle as the last draw wrote them (two
	// columns), and the new-vehicle value of the length bar.
	const char *get_info_text() const { return txt_info_left.get_str(); }
	const char *get_info_text_right() const { return txt_info_right.get_str(); }
	sint32 get_new_vehicle_length() const { return new_vehicle_length; }
	sint32 get_length_bar_value(int which) const;
	// Whether the window has the "Show obsolete" checkbox.
	bool has_obsolete_button() const { return obsolete_button_added; }

private:
	depot_t *depot;
	sint32 icnv;
	uint8 veh_action;
	linehandle_t selected_line;
	linehandle_t last_selected_line;

	const char *new_convoy_text;
	const char *no_schedule_text;
	const char *clear_schedule_text;
	const char *unique_schedule_text;
	const char *new_line_text;
	const char *promote_to_line_text;
	const char *line_seperator;

	gui_label_t lb_convois;
	gui_combobox_t convoy_selector;
	gui_combobox_t line_selector;
	button_t line_button;
	gui_label_t lb_convoi_line;

	gui_container_t cont_convoi;
	gui_scrollpane_t scrolly_convoi;
	vector_tpl<gui_image_list_t::image_data_t *> convoi_pics;
	gui_image_list_t convoi;
	gui_label_t lb_convoi_number;
	gui_speedbar_t sb_convoi_length;
	sint32 convoi_length_ok_sb, convoi_length_slower_sb, convoi_length_too_slow_sb, convoi_tile_length_sb;
	sint32 new_vehicle_length_sb;
	sint32 new_vehicle_length;

	gui_label_t lb_convoi_length;
	gui_label_t lb_convoi_speed;
	gui_label_t lb_convoi_value;
	gui_label_t lb_convoi_cost;
	gui_label_t lb_convoi_power;
	gui_label_t lb_convoi_weight;
	depot_convoi_capacity_t cont_convoi_capacity;

	button_t bt_start;
	button_t bt_schedule;
	button_t bt_copy_convoi;
	button_t bt_sell;

	vector_tpl<gui_image_list_t::image_data_t *> pas_vec;
	vector_tpl<gui_image_list_t::image_data_t *> electrics_vec;
	vector_tpl<gui_image_list_t::image_data_t *> loks_vec;
	vector_tpl<gui_image_list_t::image_data_t *> waggons_vec;
	ptrhashtable_tpl<const vehicle_desc_t *, gui_image_list_t::image_data_t *> vehicle_map;
	gui_image_list_t pas;
	gui_image_list_t electrics;
	gui_image_list_t loks;
	gui_image_list_t waggons;
	gui_container_t cont_pas, cont_electrics, cont_loks, cont_waggons;
	gui_scrollpane_t scrolly_pas, scrolly_electrics, scrolly_loks, scrolly_waggons;
	gui_tab_panel_t tabs;
	gui_divider_t div_tabbottom;
	gui_divider_t div_action_bottom;

	gui_label_t lb_veh_action;
	button_t bt_veh_action;
	button_t bt_show_all;
	button_t bt_obsolete;
	gui_label_t lb_vehicle_filter;
	gui_combobox_t vehicle_filter;
	gui_label_t lb_name_filter;
	gui_textinput_t name_filter_input;
	gui_label_t lb_sort_by;
	gui_combobox_t sort_by;
	gui_image_t img_bolt;

	cbuffer_t txt_convois;
	cbuffer_t txt_convoi_length;
	cbuffer_t txt_convoi_number;
	cbuffer_t txt_convoi_speed;
	cbuffer_t txt_convoi_value;
	cbuffer_t txt_convoi_cost;
	cbuffer_t txt_convoi_power;
	cbuffer_t txt_convoi_weight;
	cbuffer_t txt_info_left;
	cbuffer_t txt_info_right;

	bool obsolete_button_added;
	// The class of the event being handled: a double click on a list
	// differs from a single one.
	uint32 last_event_class;
	sint16 second_column_x;
	sint16 second_column_w;

	// The reference vehicle of the coupling tests: the selected convoy's
	// first vehicle's type when inserting, its last one's otherwise.
	const vehicle_desc_t *reference_vehicle() const;
	// The month the timeline is at, 0 without timeline.
	static uint16 month_now();
	void add_to_vehicle_list(const vehicle_desc_t *desc);
	void clear_vehicle_lists();
	void point_labels();
	// Cuts the convoy data lines to their columns.
	void fit_data_lines();
	void update_line_selector(convoihandle_t cnv);
	void update_convoy_data(convoihandle_t cnv);
	void draw_vehicle_info_text(scr_coord pos);
	// The convoy cell width.
	sint16 convoy_cell_width() const;
	bool is_electrified() const;
	// The selected convoy; unbound for none.
	convoihandle_t selected_convoi() const;
	// The schedule text that goes with a new line: the selected convoy's
	// own schedule when it has one and no line, else empty.
	void new_line_schedule_text(cbuffer_t &buf) const;
	// Closes this window and opens another depot's in its place.
	void step_to_depot(bool forward);
};

#endif

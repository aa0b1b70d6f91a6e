#ifndef GUI_CONVOI_INFO_H
#define GUI_CONVOI_INFO_H

// The window of one convoy: its name (editable by the owner), a view of the
// front vehicle, speed, profit, weight, destination and line, the speed,
// load and route bars, the freight on board in one of four orders, and the
// monthly statistics as a chart on demand. Whatever changes the shared game
// goes out as a tool with a parameter text, so that every machine of a
// network game does the same; following, the chart, the freight order and
// the layout stay local.

#include "../dataobj/koord3d.h"
#include "../kelconvoi.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/gui_speedbar.h"
#include "components/gui_textarea.h"
#include "components/gui_textinput.h"
#include "components/gui_world_view.h"
#include "gui_frame.h"

class loadsave_t;


class convoi_info_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its convoy goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	static const int CURVES = 8;
	// The texts of the four freight orders.
	static const char *const sort_text[4];
	// A depot search this window asked for stops keeping the go-home and
	// no-load buttons inert after this many frames even when the command
	// never ran (refused, or lost on the way).
	static const uint32 DEPOT_SEARCH_FRAMES = 250;

	explicit convoi_info_t(convoihandle_t cnv);
	// The placeholder a savegame record is read into; it opens the real
	// window (when its convoy is there) and closes itself.
	convoi_info_t();
	~convoi_info_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "convoiinfo.txt"; }
	koord3d get_weltpos(bool set) override;
	bool is_weltpos() override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// The convoy was renamed: the field shows the new name.
	void reset_cnv_name();
	// Sends the edited name, unless it is empty, unchanged, or someone else
	// renamed the convoy since this window last saw its name.
	void rename_cnv();
	void show_hide_statistics(bool show);
	// The convoy's send-to-depot command ran here.
	void end_depot_search() { depot_search_frames = 0; }
	bool is_depot_search_pending() const { return depot_search_frames > 0; }

	convoihandle_t get_convoy() const { return cnv; }
	// The height the chart part adds.
	sint16 get_statistics_height() const { return statistics_height; }

	// For tests and the window's own drawing.
	const gui_textinput_t &get_name_input() const { return input; }
	const button_t &get_button_schedule() const { return button; }
	const button_t &get_button_go_home() const { return go_home_button; }
	const button_t &get_button_no_load() const { return no_load_button; }
	const button_t &get_button_follow() const { return follow_button; }
	const button_t &get_button_sort() const { return sort_button; }
	const button_t &get_button_chart() const { return toggler; }
	const button_t &get_button_details() const { return details_button; }
	const button_t &get_button_line() const { return line_button; }
	const button_t &get_chart_button(int i) const { return filter_buttons[i]; }
	const gui_chart_t &get_chart() const { return chart; }
	const gui_scrollpane_t &get_freight_pane() const { return scrolly; }
	const cbuffer_t &get_freight_text() const { return freight_info; }
	bool is_line_shown() const { return line_bound; }
	// The colour the profit was last drawn in.
	system_color_t get_profit_color() const { return profit_color; }

private:
	void init_components();
	bool is_owner_active() const;
	// The ground of the schedule's current entry, null when there is none.
	grund_t *current_entry_ground() const;

	convoihandle_t cnv;
	sint32 mean_convoi_speed;
	sint32 max_convoi_speed;
	sint32 cnv_route_index;
	sint32 loading_level;
	sint32 loading_limit;
	sint16 statistics_height;
	bool line_bound;
	// Frames left until a pending depot search counts as lost; 0: none.
	uint32 depot_search_frames;
	system_color_t profit_color;

	// The title: the convoy's full name as last seen. A copy, so that the
	// title bar, drawn before the window notices a vanished convoy, never
	// reads a name that is gone; every rename refreshes it.
	char title[272];
	char cnv_name[256];
	char old_cnv_name[256];

	gui_textinput_t input;
	obj_view_t view;
	button_t button;
	button_t go_home_button;
	button_t no_load_button;
	button_t follow_button;
	button_t filter_buttons[CURVES];
	gui_chart_t chart;
	gui_label_t sort_label;
	button_t sort_button;
	button_t toggler;
	button_t details_button;
	cbuffer_t freight_info;
	gui_textarea_t text;
	gui_scrollpane_t scrolly;
	gui_speedbar_t filled_bar;
	gui_speedbar_t speed_bar;
	gui_speedbar_t route_bar;
	button_t line_button;
	cbuffer_t info_buf;
};

#endif

#ifndef GUI_HALT_INFO_H
#define GUI_HALT_INFO_H

// The window of one stop: its name in an edit field, a view of its first
// tile, its status, kinds and capacity, the passenger statistics, the goods
// waiting there and, on demand, a chart of its monthly statistics and a
// board of the convoys expected to arrive and to leave. A rename goes
// through the rename tool, so that every client of a network game applies
// it at the same step; everything else acts on this client only.

#include "../kelhalt.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textarea.h"
#include "components/gui_textinput.h"
#include "components/gui_world_view.h"
#include "gui_frame.h"


// The symbols of a stop's station kinds, 23 pixels apart from x on, in the
// order railway, truck, bus, ship, air, monorail, tram, maglev, narrow gauge.
void display_station_symbols(const haltestelle_t &halt, sint16 x, sint16 y);


class halt_info_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its stop goes.
	bool shows(const void *thing) const override;
	void forget_shown() override { forget_stop(); }

	// One entry of the board: the stop a convoy comes from or goes to, and
	// the tick within the month at which it is expected there.
	struct dest_info_t
	{
		halthandle_t halt;
		sint32 due_tick;
		convoihandle_t cnv;
	};

	// The estimate of a convoy that does not move on average: the board
	// shows no time for it and lists it after every timed entry.
	static constexpr sint32 NO_ESTIMATE = 0x7FFFFFFF;

	// Ticks added between an arrival and the departure that follows it.
	static constexpr sint32 DEPARTURE_DELAY = 2000;

	explicit halt_info_t(halthandle_t halt);
	// An empty window that a savegame's record turns into the real one.
	halt_info_t();
	~halt_info_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "station.txt"; }
	koord3d get_weltpos(bool) override;
	bool is_weltpos() override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16 y_size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Rebuilds both lists and the board's text.
	void update_departures();
	// Ticks until the convoy reaches the end of its current route;
	// NO_ESTIMATE while its average speed is 0.
	static sint32 calc_ticks_until_arrival(convoihandle_t cnv);
	static bool compare_hi(const dest_info_t &a, const dest_info_t &b) { return a.due_tick <= b.due_tick; }

	void show_hide_statistics(bool show);
	void show_hide_departures(bool show);

	// The stop was renamed: the title shows the new name.
	void update_title();
	// The stop goes: the window renames nothing when it closes.
	void forget_stop() { shown_stop = halthandle_t(); }

	halthandle_t get_stop() const { return shown_stop; }
	const vector_tpl<dest_info_t> &get_departures() const { return departures; }
	const vector_tpl<dest_info_t> &get_arrivals() const { return arrivals; }
	const cbuffer_t &get_board_text() const { return board_text; }
	const cbuffer_t &get_waiting_text() const { return waiting_text; }
	sint16 get_chart_extra_height() const { return chart_extra_height; }

	gui_textinput_t &get_name_field() { return name_field; }
	button_t &get_order_button() { return order_button; }
	button_t &get_departures_button() { return departures_button; }
	button_t &get_chart_button() { return chart_button; }
	button_t &get_details_button() { return details_button; }
	button_t &get_curve_button(int i) { return curve_buttons[i & 7]; }
	const gui_chart_t &get_chart() const { return stop_chart; }
	gui_scrollpane_t &get_text_pane() { return text_pane; }
	const gui_textarea_t &get_text_area() const { return text_area; }

	// The tick within the month of the last board rebuild of any stop
	// window: a rebuild at an earlier tick starts a new month unsmoothed.
	static uint32 get_last_ticks() { return last_ticks; }
	static void set_last_ticks(uint32 t) { last_ticks = t; }

private:
	void init(halthandle_t halt);
	// Sends "h<handle>,<name>" for the active company; an empty text is
	// never sent.
	void rename_stop();
	// Inserts an entry before the first one whose time is not smaller.
	static void insert_ordered(vector_tpl<dest_info_t> &list, const dest_info_t &entry);
	// The departures and arrivals of the board followed by nothing else.
	void write_board();

	halthandle_t shown_stop;
	char name_buffer[256];
	char title_buffer[256];
	cbuffer_t waiting_text;
	cbuffer_t scratch_text;
	cbuffer_t board_text;
	vector_tpl<dest_info_t> departures;
	vector_tpl<dest_info_t> arrivals;
	sint8 refresh_countdown;
	sint16 chart_extra_height;

	gui_textinput_t name_field;
	location_view_t stop_view;
	gui_chart_t stop_chart;
	button_t curve_buttons[MAX_HALT_COST];
	gui_label_t waiting_label;
	button_t order_button;
	button_t departures_button;
	button_t chart_button;
	button_t details_button;
	gui_textarea_t text_area;
	gui_scrollpane_t text_pane;

	static uint32 last_ticks;
};

#endif

#ifndef GUI_SCHEDULE_LIST_H
#define GUI_SCHEDULE_LIST_H

// A company's line management window: its lines by kind in tabs, a filter,
// and for the selected line its name, its monthly figures as a chart, its
// stops and its convoys, with buttons that create, edit, delete and
// withdraw lines through the line tool. The window only reads the lines;
// every change leaves as a tool command.
//
// The class also keeps what each company chose last (the tab and, per
// line type, the line) for the run of the program; the depot window falls
// back to it for its default line, so it exists before any window.

#include "../kelline.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_scrolled_list.h"
#include "components/gui_scrollpane.h"
#include "components/gui_speedbar.h"
#include "components/gui_tab_panel.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class gui_convoiinfo_t;
class halt_list_stats_t;
class loadsave_t;
class player_t;
class schedule_t;

class schedule_list_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	// Line types 0..8; 0 is the tab of all types.
	static constexpr uint8 LINE_TYPES = 9;
	// The statistics of a line the chart can show, one button each.
	static constexpr int MAX_STATISTICS = 9;

	// The line type of the tab each company chose last.
	static uint8 selected_tab[MAX_PLAYER_COUNT];
	// The line each company chose last in each tab; the all-types entry
	// also receives every choice. A handle may name a deleted line.
	static linehandle_t selected_line[MAX_PLAYER_COUNT][LINE_TYPES];

	// Remembers that a company chose `line` in the tab of `tab_type`: for
	// that tab and for the all-types tab.
	static void remember_line(uint8 player_nr, uint8 tab_type, linehandle_t line);
	// The remembered line of a company and type; unbound when there is
	// none or it was deleted.
	static linehandle_t get_selected_line(uint8 player_nr, uint8 line_type);
	// Forgets everything, as at program start.
	static void reset();

	// The window of a company; null for the placeholder that reads a record
	// of a company that is not there, and closes again.
	explicit schedule_list_gui_t(player_t *player);
	~schedule_list_gui_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "linemanagement.txt"; }
	bool has_min_sizer() const override { return true; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16) override {}
	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	// Shows a line: its tab (unless all lines are shown) and its details.
	void show_lineinfo(linehandle_t line);
	// After a line changed elsewhere (renamed, new, its convoys).
	void update_data(linehandle_t line);
	// The details of a line; an unbound one clears them.
	void update_lineinfo(linehandle_t line);
	// The list of the lines of a tab that pass the filter.
	void build_line_list(int tab);
	// Sends the edited name, unless the line was renamed meanwhile.
	void rename_line();
	// The name field shows the line's name again.
	void reset_line_name();

	// --- the state and the parts, for the tests ---
	player_t *get_player() const { return player; }
	linehandle_t get_line() const { return line; }
	gui_tab_panel_t &get_tabs() { return tabs; }
	// The line type of each tab.
	uint8 get_tab_line_type(uint32 tab) const { return tab < max_idx ? tabs_to_lineindex[tab] : 0; }
	gui_scrolled_list_t &get_line_list() { return scl; }
	gui_textinput_t &get_filter_input() { return inp_filter; }
	gui_textinput_t &get_name_input() { return inp_name; }
	char *get_filter_text() { return schedule_filter; }
	char *get_name_text() { return line_name; }
	const button_t &get_button(int i) const;
	enum button_id_t { BT_NEW, BT_EDIT, BT_DELETE, BT_WITHDRAW };
	const button_t &get_statistic_button(int i) const { return filterButtons[i]; }
	gui_chart_t &get_chart() { return chart; }
	const vector_tpl<halt_list_stats_t *> &get_stop_rows() const { return stop_infos; }
	const vector_tpl<gui_convoiinfo_t *> &get_convoy_rows() const { return convoy_infos; }

private:
	static uint8 max_idx;
	static uint8 tabs_to_lineindex[LINE_TYPES];

	player_t *player;
	button_t bt_new_line, bt_edit_line, bt_delete_line, bt_withdraw_line;
	gui_container_t cont, cont_haltestellen;
	gui_scrollpane_t scrolly_convois, scrolly_haltestellen;
	gui_scrolled_list_t scl;
	gui_speedbar_t filled_bar;
	gui_textinput_t inp_name, inp_filter;
	gui_label_t lbl_filter;
	gui_chart_t chart;
	button_t filterButtons[MAX_STATISTICS];
	gui_tab_panel_t tabs;
	vector_tpl<gui_convoiinfo_t *> convoy_infos;
	vector_tpl<halt_list_stats_t *> stop_infos;
	sint32 capacity, load, loadfactor;
	uint32 old_line_count;
	schedule_t *last_schedule;
	uint32 last_vehicle_count;
	char schedule_filter[512], old_schedule_filter[512];
	char line_name[512], old_line_name[512];
	linehandle_t line;
	vector_tpl<linehandle_t> lines;
	// The selected line's monthly figures as the chart reads them; taken
	// from the line before every draw.
	sint64 history[kelline_t::MAX_MONTHS][kelline_t::MAX_LINE_COST];
	void copy_history();

	uint8 player_nr() const;
	// The tab of a line type, -1 when there is none.
	sint32 tab_of_type(uint8 type) const;
	void send_line_command(const char *text);
	void clear_rows();
	// The information text of the selected line at the window's position.
	void display(scr_coord pos);
};

#endif

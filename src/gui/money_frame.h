#ifndef GUI_MONEY_FRAME_H
#define GUI_MONEY_FRAME_H

// The accounts of one company: thirteen rows with this and the previous
// period, a year and a month chart in which each row can be a curve, the
// transport type whose accounts are shown, a warning line, and the button
// for the headquarters (a human company) or the AI's settings beside a view
// of the headquarters.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_combobox.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_tab_panel.h"
#include "components/gui_world_view.h"
#include "../player/finance.h"
#include "../utils/kelstring.h"

class player_t;

class money_frame_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	static const int COST_ROWS = 13;
	static const int HISTORY = 25;
	// The transport type of the company-wide accounts.
	static const int TT_COMMON = TT_MAX;

	explicit money_frame_t(player_t *company);
	~money_frame_t() override;

	// The window of a savegame record id: the finances of that company, or
	// for an empty slot a stand-in that reads the record, warns and closes.
	static gui_frame_t *restore(uint32 id);

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	const char *get_help_filename() const override { return "finances.txt"; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;

	// An account value: tt = TT_COMMON the company-wide columns.
	sint64 get_statistics_value(int tt, uint8 column, int history_row, bool monthly) const;
	// Whether the accounts of a transport type hold nothing at all.
	bool is_chart_table_zero(int tt) const;
	void fill_chart_tables();

	// The curves shown per company slot, bit r for cost row r; kept for
	// the whole run and shared by all windows of a company.
	static uint32 bFilterStates[16];

	// --- what the window shows ---
	const player_t *get_company() const { return company; }
	bool is_monthly() const;
	int get_transport_type() const { return selected_tt; }
	const gui_label_t &value_label(int row, bool previous = false) const
	{
		return previous ? previous_values[row] : current_values[row];
	}
	const gui_label_t &get_warning() const { return warning; }
	// The scenario's short description; shown only while a scenario runs.
	const gui_label_t &get_scenario_line() const { return scenario_line; }
	bool shows_scenario_line() const { return scenario_shown; }
	const gui_label_t &period_heading() const { return period_label; }
	const gui_label_t &right_year_heading() const { return right_year_label; }
	const button_t *get_headquarter_button() const { return headquarter_button; }
	const gui_combobox_t &get_transport_selector() const { return transport_types; }
	const gui_chart_t &get_chart(bool monthly) const { return monthly ? month_chart : year_chart; }
	button_t &cost_button(int row) { return cost_buttons[row]; }
	gui_tab_panel_t &get_tabs() { return tabs; }
	static const char *transport_type_name(int tt);

private:
	player_t *company;
	char title[256];

	gui_chart_t year_chart, month_chart;
	sint64 year_table[HISTORY][COST_ROWS];
	sint64 month_table[HISTORY][COST_ROWS];

	gui_label_t period_label, previous_period_label;
	gui_label_t current_values[COST_ROWS], previous_values[COST_ROWS];
	char current_texts[COST_ROWS][NUMBER_TEXT_SIZE];
	char previous_texts[COST_ROWS][NUMBER_TEXT_SIZE];
	gui_label_t right_month_label, maintenance_label, right_year_label;
	char maintenance_text[NUMBER_TEXT_SIZE];
	gui_label_t warning;
	char warning_text[64];
	gui_label_t scenario_line;
	char scenario_line_text[256];
	bool scenario_shown = false;

	gui_container_t year_page, month_page;
	gui_tab_panel_t tabs;

	gui_combobox_t transport_types;
	int transport_of_item[TT_MAX];
	int selected_tt;

	button_t cost_buttons[COST_ROWS];

	button_t *headquarter_button;
	location_view_t headquarter_view;
	sint32 headquarter_level;
	koord headquarter_pos;
	char headquarter_tooltip[1024];

	bool is_ai() const;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
	// The transport type whose column a cost row reads.
	int row_transport_type(int row, int tt) const;
	void update_label(gui_label_t &label, char *buffer, int tt, uint8 column, int history_row, int kind);
	void set_curve_shown(int row, bool shown);
	// Takes the headquarters tool's tooltip for the company; false when it
	// gives none.
	bool take_headquarter_tooltip();
	void place_headquarter_view();
};

#endif

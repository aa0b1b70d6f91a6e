// The finances window of a company.

#include "money_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../utils/palette.h"
#include "../keltool.h"
#include "../keltool_building.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "ai_option.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "../utils/log.h"

// Shows a company's accounts for one transport type as a table of values and as a chart by years
// or months. The constructor builds the components from cost_rows, whose row index is shared by
// buttons, labels, curves, chart tables and curve bits. Clicks mostly change state only; draw()
// recalculates the history, refills the tables the curves read and rewrites the labels. The curve
// bits are kept here by company number, outside the window, so they outlast it, and rdwr() saves
// them with the chosen tab.
uint32 money_frame_t::bFilterStates[16] = {};

namespace {

// The kind decides how update_label() writes a value and which number format the curve gets.
enum { KIND_COUNT = 0, KIND_MONEY = 1 };

struct cost_row_t
{
	const char *name;
	// An ACCT_ index into the history of a transport type, or a COMMON_ index into the common
	// history when transport is TT_MAX. The two sets must not be mixed, as the number alone
	// doesn't tell them apart.
	uint8 column;
	uint8 transport;   // 0: the type chosen in the window; TT_MAX: the common accounts
	uint8 kind;
	// An index into the palette, used for both the button and its curve so that they match.
	uint8 color;
};

// The order carries meaning: rows 0 to 8 form the left block with a previous value, the others the
// right block. The index is also the row's bit in bFilterStates, which is saved, so moving a row
// would give stored bits to other curves.
const cost_row_t cost_rows[money_frame_t::COST_ROWS] = {
	{ "Transported", ACCT_TRANSPORTED, 0, KIND_COUNT, 171 },
	{ "Revenue", ACCT_REVENUE, 0, KIND_MONEY, 142 },
	{ "Operation", ACCT_RUNNING_COST, 0, KIND_MONEY, 132 },
	{ "Maintenance", ACCT_MAINTENANCE, 0, KIND_MONEY, 134 },
	{ "Road toll", ACCT_WAY_TOLLS, 0, KIND_MONEY, 157 },
	{ "Ops Profit", ACCT_OPERATING_PROFIT, 0, KIND_MONEY, 87 },
	{ "New Vehicles", ACCT_NEW_VEHICLES, 0, KIND_MONEY, 79 },
	{ "Construction_Btn", ACCT_CONSTRUCTION, 0, KIND_MONEY, 110 },
	{ "Gross Profit", ACCT_PROFIT, 0, KIND_MONEY, 6 },
	{ "Cash", COMMON_CASH, TT_MAX, KIND_MONEY, 52 },
	{ "Assets", ACCT_ASSETS, 0, KIND_MONEY, 63 },
	{ "Margin (%)", ACCT_MARGIN, 0, KIND_COUNT, 175 },
	{ "Net Wealth", COMMON_NET_WEALTH, TT_MAX, KIND_MONEY, 95 },
};

// Indexed by transport type, so the order must follow that enumeration.
const char *const transport_names[TT_MAX] = {
	"All", "Truck", "Train", "Ship", "Monorail", "Maglev", "Tram", "Narrowgauge", "Air", "tt_Other", "Powerlines"
};

const int MARGIN_ROW = 11;
const int WINDOW_WIDTH = 582;

system_color_t palette(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

// The taller of button and text line, so neither runs into the next row.
sint16 row_height() { return (sint16)std::max<sint32>(gui_theme_t::gui_button_size.h, large_font_total_height); }

// The registered headquarters tool, found by its id.
tool_headquarter_t *headquarter_tool()
{
	for(tool_t *tool : tool_t::general_tool) {
		// The tool table may have empty entries. Callers must expect null, when no entry has the
		// id or the one found is of another class.
		if(tool && tool->get_id() == (uint16)(TOOL_HEADQUARTER | GENERAL_TOOL)) {
			return dynamic_cast<tool_headquarter_t *>(tool);
		}
	}
	return nullptr;
}


// Reads past the record of a company that is not there and closes.
class missing_finances_t : public gui_frame_t
{
public:
	explicit missing_finances_t(uint32 id) : gui_frame_t(nullptr), id(id) {}
	uint32 get_rdwr_id() override { return id; }
	void rdwr(loadsave_t *file) override
	{
		// Must read the same fields in the same order as money_frame_t::rdwr(), a bool and a 32
		// bit value, or whatever follows in the file would be read from the wrong place.
		bool monthly = false;
		uint32 bits = 0;
		file->rdwr_bool(monthly);
		file->rdwr_long(bits);
		if(file->is_loading()) {
			dbg->warning("money_frame_t::rdwr()", "no company %u for a finances window", (unsigned)(id - wmagic_finances));
			destroy_win(this);
		}
	}

private:
	uint32 id;
};

}


gui_frame_t *money_frame_t::restore(uint32 id)
{
	karte_t *welt = karte_t::world;
	// The reverse of get_rdwr_id(): wmagic_finances + 3 gives company 3. The comparison comes
	// first because a smaller id would wrap around in the unsigned subtraction.
	player_t *company = welt && id >= (uint32)wmagic_finances ? welt->get_player((uint8)(id - wmagic_finances)) : nullptr;
	if(company == nullptr) {
		return new missing_finances_t(id);
	}
	return new money_frame_t(company);
}


const char *money_frame_t::transport_type_name(int tt)
{
	// An index out of range gives an empty string, so the result is never null.
	return tt >= 0 && tt < TT_MAX ? transport_names[tt] : "";
}


money_frame_t::money_frame_t(player_t *company_) :
	gui_frame_t(nullptr, company_),
	company(company_),
	selected_tt(0),
	headquarter_button(nullptr),
	headquarter_view(koord3d::invalid, scr_size(120, 64)),
	headquarter_level(-1),
	headquarter_pos(koord::invalid)
{
	karte_t *welt = karte_t::world;
	const sint16 L = gui_theme_t::gui_frame_left, T = gui_theme_t::gui_frame_top;
	const sint16 row = row_height(), f = large_font_total_height;
	const sint16 bh = gui_theme_t::gui_button_size.h, hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;

	if(company->get_player_nr() == 0) {
		tstrncpy(title, translator::translate("Finanzen"), sizeof(title));
	}
	else {
		snprintf(title, sizeof(title), translator::translate("Finances of %s"), translator::translate(company->get_name()));
	}
	set_name(title);
	// The curves are given pointers into these tables below, but draw() fills them only later;
	// until then they read zeros.
	memset(year_table, 0, sizeof(year_table));
	memset(month_table, 0, sizeof(month_table));
	memset(headquarter_tooltip, 0, sizeof(headquarter_tooltip));
	warning_text[0] = 0;
	maintenance_text[0] = 0;

	// the scenario's short description on top, the table below it
	scenario_line_text[0] = 0;
	// Decided once, because the line pushes the tabs and all that hangs on T0 down by its height;
	// draw() only renews the text.
	scenario_shown = !company->is_public_service() && welt && welt->get_scenario() && welt->get_scenario()->is_scripted();
	const sint16 T0 = scenario_shown ? (sint16)(T + f + vs) : T;
	if(scenario_shown) {
		scenario_t *scen = welt->get_scenario();
		scen->update_scenario_texts();
		const char *desc = scen->description_text.get_text();
		utf8_copy_cut(scenario_line_text, desc ? desc : "", sizeof(scenario_line_text));
		// The text was just taken, so draw() copies it again only after the next change.
		scen->description_text.text_changed = false;
		scenario_line.set_text_pointer(scenario_line_text);
		scenario_line.set_pos(scr_coord(L, T));
		add_component(&scenario_line);
	}

	// charts: every row a hidden curve, shown by the company's curve bits
	const uint32 bits = bFilterStates[company->get_player_nr() & 15];
	for(gui_chart_t *chart : { &year_chart, &month_chart }) {
		chart->set_dimension(HISTORY, 10000);
		chart->set_background(gui_theme_t::gui_color_chart_background);
		const sint64 *table = chart == &year_chart ? &year_table[0][0] : &month_table[0][0];
		for(int r = 0; r < COST_ROWS; r++) {
			// A curve reads every COST_ROWS-th value starting at r, that is table[h * COST_ROWS +
			// r], which is the [h][r] that fill_chart_tables() writes. Hidden curves are added
			// too, so that curve number and row stay equal.
			chart->add_curve(palette(cost_rows[r].color), table, COST_ROWS, r, HISTORY,
			                 cost_rows[r].kind == KIND_MONEY ? gui_chart_t::MONEY : gui_chart_t::STANDARD,
			                 (bits >> r) & 1, true, cost_rows[r].kind == KIND_MONEY ? 2 : 0);
		}
	}
	year_chart.set_seed(welt ? welt->get_last_year() : 0);
	month_chart.set_seed(0);

	tabs.add_tab(&year_page, translator::translate("Years"));
	tabs.add_tab(&month_page, translator::translate("Months"));
	tabs.set_pos(scr_coord(0, T0));
	tabs.set_size(scr_size(L + 320, tabs.get_headers_size().h));
	add_component(&tabs);

	const sint16 yb = (sint16)(T0 + tabs.get_headers_size().h + vs + row);
	// Centres the text line in its row: with a row of 14 and a font height of 11 the labels sit 1
	// pixel lower than the row.
	const sint16 yl = (sint16)(yb + (row - f) / 2);

	// headquarters or AI settings
	if(is_ai()) {
		// Allocated because not every company gets this button; a null pointer stands for none,
		// and the other methods ask for it.
		headquarter_button = new button_t();
		headquarter_button->init(button_t::roundbox, "Configure AI", scr_coord(450, T), scr_size(120, row));
		headquarter_button->set_tooltip("Configure AI setttings");
	}
	else {
		tool_headquarter_t *tool = headquarter_tool();
		// A company run by a player gets the button if it has headquarters already or the tool
		// offers it a next level.
		if(company->get_headquarter_level() > 0 || (tool && tool->next_level(company))) {
			headquarter_button = new button_t();
			headquarter_button->init(button_t::roundbox,
			                         company->get_headquarter_pos() == koord::invalid ? "build HQ" : "upgrade HQ",
			                         scr_coord(450, T), scr_size(120, row));
			// The button must exist by now, since the call also hands it the tooltip; an empty
			// tooltip leaves it disabled.
			headquarter_button->enabled = take_headquarter_tooltip();
		}
	}
	if(headquarter_button) {
		headquarter_button->attach_listener(this);
		add_component(headquarter_button);
	}
	headquarter_view.set_pos(scr_coord(450, T + row));
	// the view ends above the right block's "This Month" heading
	headquarter_view.set_size(scr_size(120, (sint16)std::clamp<sint32>(yl + 2 * row - vs - (T + row), 1, 64)));
	headquarter_level = company->get_headquarter_level();
	headquarter_pos = company->get_headquarter_pos();
	// Reads headquarter_pos, so it has to follow the assignments above, which also give draw() the
	// state to compare with.
	place_headquarter_view();

	// headings and values
	period_label.set_text("This Year");
	period_label.set_pos(scr_coord(L + 120, yl - row));
	period_label.set_width(100);
	add_component(&period_label);
	previous_period_label.set_text("Last Year");
	previous_period_label.set_pos(scr_coord(L + 220, yl - row));
	add_component(&previous_period_label);
	for(int r = 0; r < COST_ROWS; r++) {
		// The labels keep pointers to these buffers, which must be valid strings before the first
		// draw.
		current_texts[r][0] = previous_texts[r][0] = 0;
		current_values[r].set_align(gui_label_t::money);
		previous_values[r].set_align(gui_label_t::money);
		current_values[r].set_text_pointer(current_texts[r]);
		previous_values[r].set_text_pointer(previous_texts[r]);
		button_t &b = cost_buttons[r];
		if(r < 9) {
			b.init(button_t::box_state, cost_rows[r].name, scr_coord(L, yb + r * row - 2), scr_size(120, row));
			current_values[r].set_pos(scr_coord(L + 195, yl + r * row));
			previous_values[r].set_pos(scr_coord(L + 295, yl + r * row));
			add_component(&current_values[r]);
			add_component(&previous_values[r]);
		}
		else {
			b.init(button_t::box_state, cost_rows[r].name, scr_coord(L + 335, yb + (r - 4) * row - 2), scr_size(120, row));
			current_values[r].set_pos(scr_coord(L + 530, yl + (r - 4) * row));
			add_component(&current_values[r]);
		}
		b.background_color = palette(cost_rows[r].color);
		b.pressed = (bits >> r) & 1;
		b.attach_listener(this);
		add_component(&b);
	}
	right_month_label.set_text("This Month");
	right_month_label.set_pos(scr_coord(L + hs + 455, yl + 2 * row));
	add_component(&right_month_label);
	maintenance_label.set_align(gui_label_t::money);
	maintenance_label.set_text_pointer(maintenance_text);
	maintenance_label.set_pos(scr_coord(L + hs + 455, yl + 3 * row));
	add_component(&maintenance_label);
	right_year_label.set_text("This Year");
	// Ends the heading at a fixed right edge, which needs its text set first to know the width.
	right_year_label.set_pos(scr_coord(L + 555 - right_year_label.get_size().w, yl + 4 * row));
	add_component(&right_year_label);
	warning.set_text_pointer(warning_text);
	warning.set_color(gui_theme_t::gui_color_text_strong);
	warning.set_pos(scr_coord(L + 335, yl + 9 * row));
	add_component(&warning);

	const scr_coord chart_at(L, yl + 10 * row);
	const scr_size chart_size((sint16)(WINDOW_WIDTH - L - gui_theme_t::gui_frame_right), (sint16)(8 * row));
	// Both charts share one place; draw() makes one of them visible at a time.
	for(gui_chart_t *chart : { &year_chart, &month_chart }) {
		chart->set_pos(chart_at);
		chart->set_size(chart_size);
		add_component(chart);
	}

	// the transport types that hold anything
	transport_types.set_pos(scr_coord(L + 321, T));
	transport_types.set_size(scr_size(116, bh));
	int items = 0;
	for(int t = 0; t < TT_MAX; t++) {
		// Types without any figures get no item, so item and type numbers differ. If the types 0,
		// 1 and 3 hold something, the items 0, 1 and 2 map to 0, 1 and 3 in transport_of_item.
		if(!is_chart_table_zero(t)) {
			transport_types.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(
				translator::translate(transport_names[t]), gui_theme_t::gui_color_text));
			transport_of_item[items++] = t;
		}
	}
	transport_types.set_max_size(scr_size(116, (sint16)(bh + items * f)));
	transport_types.set_selection(0);
	transport_types.set_focusable(false);
	transport_types.attach_listener(this);
	add_component(&transport_types);

	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(yb + 20 * row)));
	container.set_focus(&transport_types);
}


money_frame_t::~money_frame_t()
{
	// Null when the company had no such button, which delete accepts.
	delete headquarter_button;
}


bool money_frame_t::is_ai() const
{
	// Every id other than 1 counts as an AI, and gets the settings button in place of the
	// headquarters one.
	return company->get_ai_id() != 1;
}


bool money_frame_t::is_monthly() const
{
	// Holds the index within the tabs there are, with 0 as the limit even if there are none. Index
	// 1 is the months page because the constructor adds it second.
	const sint32 last = std::max<sint32>(0, (sint32)tabs.get_count() - 1);
	return std::clamp<sint32>(tabs.get_active_tab_index(), 0, last) == 1;
}


uint32 money_frame_t::get_rdwr_id()
{
	// One id per company, so each company's window is found and restored by its own number.
	return (uint32)wmagic_finances + company->get_player_nr();
}


sint64 money_frame_t::get_statistics_value(int tt, uint8 column, int history_row, bool monthly) const
{
	// TT_COMMON is allowed here besides the real types and picks the common history. History row 0
	// is the current period and row 1 the one before, as draw() uses them.
	if(tt < 0 || tt > TT_COMMON) {
		dbg->fatal("money_frame_t::get_statistics_value()", "0 <= tt && tt < TT_MAX");
	}
	const finance_t *fin = company->get_finance();
	if(tt == TT_COMMON) {
		return monthly ? fin->get_history_com_month(history_row, column) : fin->get_history_com_year(history_row, column);
	}
	return monthly ? fin->get_history_veh_month((::transport_type)tt, history_row, column)
	               : fin->get_history_veh_year((::transport_type)tt, history_row, column);
}


int money_frame_t::row_transport_type(int row, int tt) const
{
	// Cash and net wealth exist once per company, so their rows show the same figures whichever
	// type is chosen.
	return cost_rows[row].transport == TT_MAX ? TT_COMMON : tt;
}


bool money_frame_t::is_chart_table_zero(int tt) const
{
	// Upkeep alone is enough to list a type, even with an empty history.
	if(company->get_finance()->get_maintenance((::transport_type)tt) != 0) {
		return false;
	}
	for(int r = 0; r < COST_ROWS; r++) {
		const int ett = row_transport_type(r, tt);
		// The common accounts count for type 0 only; otherwise any cash in hand would make each
		// type look used.
		if(tt != 0 && ett == TT_COMMON) {
			continue;
		}
		for(int h = 0; h < HISTORY; h++) {
			if(get_statistics_value(ett, cost_rows[r].column, h, true) != 0 ||
			   get_statistics_value(ett, cost_rows[r].column, h, false) != 0) {
				return false;
			}
		}
	}
	return true;
}


void money_frame_t::fill_chart_tables()
{
	for(int r = 0; r < COST_ROWS; r++) {
		const int ett = row_transport_type(r, selected_tt);
		for(int h = 0; h < HISTORY; h++) {
			// Both tables are filled whichever tab is open, so a change of tab has its data ready.
			month_table[h][r] = get_statistics_value(ett, cost_rows[r].column, h, true);
			year_table[h][r] = get_statistics_value(ett, cost_rows[r].column, h, false);
		}
	}
}


void money_frame_t::update_label(gui_label_t &label, char *buffer, int tt, uint8 column, int history_row, int kind)
{
	// Reads months or years by the open tab, so the labels follow the tab at the next draw.
	const sint64 value = get_statistics_value(tt, column, history_row, is_monthly());
	if(kind == KIND_MONEY) {
		// Money is held in hundredths: 12345 is written as an amount of 123.45.
		money_to_string(buffer, (double)value / 100.0);
	}
	else if(column == ACCT_MARGIN) {
		// stored in 1/100 percent
		number_to_string(buffer, (double)value / 100.0, 2);
		// The buffer needs room for the sign as well. A stored margin of 1250 stands for 12.5
		// percent.
		strcat(buffer, "%");
	}
	else {
		number_to_string(buffer, (double)value, 0);
	}
	label.set_text_pointer(buffer, false);
	// a zero stays in the plain text colour: the theme's colour of unused
	// entries is not readable on the window's light background
	label.set_color(value < 0 ? gui_theme_t::gui_color_text_minus
	                : value > 0 ? gui_theme_t::gui_color_text_plus : gui_theme_t::gui_color_text);
}


bool money_frame_t::take_headquarter_tooltip()
{
	const tool_headquarter_t *tool = headquarter_tool();
	const char *tip = tool ? tool->get_tooltip(company) : nullptr;
	// Kept in a member buffer, because the button is handed a pointer to the text and not only
	// during this call.
	utf8_copy_cut(headquarter_tooltip, tip ? tip : "", sizeof(headquarter_tooltip));
	if(headquarter_button) {
		headquarter_button->set_tooltip(headquarter_tooltip[0] ? headquarter_tooltip : nullptr);
	}
	// An empty tooltip doubles as the sign that there is nothing to build or upgrade, and draw()
	// reads it the same way.
	return headquarter_tooltip[0] != 0;
}


void money_frame_t::place_headquarter_view()
{
	// Taken out first so that the view is not in the window twice when draw() calls this again.
	// Without a valid position or ground it keeps the location it had.
	remove_component(&headquarter_view);
	karte_t *welt = karte_t::world;
	if(welt && headquarter_pos != koord::invalid) {
		if(const planquadrat_t *square = welt->access(headquarter_pos)) {
			if(const grund_t *gr = square->get_kartenboden()) {
				headquarter_view.set_location(gr->get_pos());
			}
		}
	}
	add_component(&headquarter_view);
}


void money_frame_t::draw(scr_coord pos, scr_size size)
{
	karte_t *welt = karte_t::world;
	finance_t *fin = company->get_finance();
	// Has to come before the tables and labels, which read the history it brings up to date.
	fin->calc_finance_history();
	fill_chart_tables();

	if(scenario_shown && welt && welt->get_scenario() && welt->get_scenario()->description_text.text_changed) {
		dynamic_string &desc = welt->get_scenario()->description_text;
		utf8_copy_cut(scenario_line_text, desc.get_text() ? desc.get_text() : "", sizeof(scenario_line_text));
		// Marks the change as taken, so the text isn't copied again at each draw.
		desc.text_changed = false;
		scenario_line.set_text_pointer(scenario_line_text);
	}

	const bool monthly = is_monthly();
	year_chart.set_visible(!monthly);
	month_chart.set_visible(monthly);
	period_label.set_text(monthly ? "This Month" : "This Year");
	previous_period_label.set_text(monthly ? "Last Month" : "Last Year");

	for(int r = 0; r < COST_ROWS; r++) {
		const int ett = row_transport_type(r, selected_tt);
		update_label(current_values[r], current_texts[r], ett, cost_rows[r].column, 0, cost_rows[r].kind);
		// Only the nine rows of the left block have a label for the previous period.
		if(r < 9) {
			update_label(previous_values[r], previous_texts[r], ett, cost_rows[r].column, 1, cost_rows[r].kind);
		}
	}

	const sint64 maintenance = fin->get_maintenance((::transport_type)selected_tt);
	// The amount written includes the maintenance bits, while the colour below follows the plain
	// maintenance figure; zero takes the colour of a gain.
	money_to_string(maintenance_text, (double)fin->get_maintenance_with_bits((::transport_type)selected_tt) / 100.0);
	maintenance_label.set_text_pointer(maintenance_text, false);
	maintenance_label.set_color(maintenance < 0 ? gui_theme_t::gui_color_text_minus : gui_theme_t::gui_color_text_plus);

	// the warning line: the first that applies
	const char *text = nullptr;
	// Declared out here because text may point into it until the copy into warning_text below.
	char scenario_text[64] = "";
	system_color_t color = gui_theme_t::gui_color_text_strong;
	const sint64 wealth = fin->get_history_com_year(0, COMMON_NET_WEALTH);
	const sint64 start_money = welt ? welt->get_settings().get_starting_money((sint16)welt->get_last_year()) : 0;
	// A scripted scenario takes the line over altogether: its progress hides the money warnings
	// that follow.
	if(!company->is_public_service() && welt && welt->get_scenario() && welt->get_scenario()->is_scripted()) {
		color = gui_theme_t::gui_color_text;
		const sint32 done = welt->get_scenario()->get_completion(company->get_player_nr());
		if(done < 0) {
			text = translator::translate("Scenario lost!");
		}
		else {
			snprintf(scenario_text, sizeof(scenario_text), translator::translate("Scenario complete: %i%%"), (int)done);
			text = scenario_text;
		}
	}
	else if(wealth < 0) {
		text = translator::translate("Company bankrupt");
		color = gui_theme_t::gui_color_text_minus;
	}
	else if(wealth * 10 < start_money) {
		// Net wealth is under a tenth of the starting money: with a start of 20000000 this shows
		// below 2000000. Negative wealth was caught by the case before.
		text = translator::translate("Net wealth near zero");
		color = gui_theme_t::gui_color_text_minus;
	}
	else if(fin->get_account_overdrawn() > 0) {
		snprintf(scenario_text, sizeof(scenario_text), translator::translate("On loan since %i month(s)"),
		         (int)fin->get_account_overdrawn());
		text = scenario_text;
	}
	// The label keeps the pointer after this call, so the text goes into the member buffer, cut to
	// its size.
	utf8_copy_cut(warning_text, text ? text : "", sizeof(warning_text));
	warning.set_text_pointer(warning_text);
	warning.set_color(color);

	// the headquarters or AI button
	if(headquarter_button) {
		// Off unless a branch below turns it on: for an AI always, for headquarters only while
		// this company is the active one and a tooltip is there.
		headquarter_button->enabled = false;
		if(is_ai()) {
			headquarter_button->set_tooltip("Configure AI setttings");
			headquarter_button->set_text("Configure AI");
			headquarter_button->enabled = true;
		}
		else if(welt && welt->get_active_player() == company) {
			// Asks the tool again only when the level has changed. This must run before
			// headquarter_level is brought up to date below, or the change would go unnoticed.
			if(company->get_headquarter_level() != headquarter_level) {
				take_headquarter_tooltip();
			}
			headquarter_button->enabled = headquarter_tooltip[0] != 0;
		}
		else {
			headquarter_tooltip[0] = 0;
			headquarter_button->set_tooltip(nullptr);
		}
	}
	// The position is compared too, so the view follows headquarters that moved without a new
	// level.
	if(company->get_headquarter_level() != headquarter_level || company->get_headquarter_pos() != headquarter_pos) {
		if(headquarter_button && !is_ai()) {
			headquarter_button->set_text(company->get_headquarter_pos() == koord::invalid ? "build HQ" : "upgrade HQ");
		}
		headquarter_level = company->get_headquarter_level();
		headquarter_pos = company->get_headquarter_pos();
		place_headquarter_view();
	}

	const uint32 bits = bFilterStates[company->get_player_nr() & 15];
	// The buttons follow the stored bits at each draw instead of keeping a state of their own.
	for(int r = 0; r < COST_ROWS; r++) {
		cost_buttons[r].pressed = (bits >> r) & 1;
	}
	year_chart.set_seed(welt ? welt->get_last_year() : 0);

	gui_frame_t::draw(pos, size);
}


bool money_frame_t::infowin_event(const event_t *ev)
{
	const bool swallowed = gui_frame_t::infowin_event(ev);
	// Gives the focus back to the type list after each event, whatever component the event went
	// to.
	container.set_focus(&transport_types);
	return swallowed;
}


void money_frame_t::set_curve_shown(int row, bool shown)
{
	// Changes both charts, so the choice of curves holds when the tab changes.
	for(gui_chart_t *chart : { &year_chart, &month_chart }) {
		if(shown) {
			chart->show_curve((uint32)row);
		}
		else {
			chart->hide_curve((uint32)row);
		}
	}
}


bool money_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	karte_t *welt = karte_t::world;
	// The pointer is null for a company without the button, hence the first test.
	if(headquarter_button && comp == headquarter_button) {
		if(is_ai()) {
			ai_option_t::open_for(company);
		}
		else if(welt) {
			if(tool_t *tool = headquarter_tool()) {
				welt->set_tool(tool, company);
			}
		}
		return true;
	}
	for(int r = 0; r < COST_ROWS; r++) {
		if(comp == &cost_buttons[r]) {
			uint32 &bits = bFilterStates[company->get_player_nr() & 15];
			// Flips the row's bit: row 5 toggles 32. Bit and curve change here; the button's
			// pressed state follows at the next draw().
			bits ^= 1u << r;
			set_curve_shown(r, (bits >> r) & 1);
			return true;
		}
	}
	if(comp == &transport_types) {
		// The bound keeps an index for no selection, such as -1, out of transport_of_item; the
		// chosen type then stays. The figures change at the next draw.
		if(value.i >= 0 && value.i < (sint64)transport_types.count_elements()) {
			selected_tt = transport_of_item[value.i];
		}
		return true;
	}
	return false;
}


void money_frame_t::rdwr(loadsave_t *file)
{
	bool monthly = is_monthly();
	// A reference into the static table, so loading writes the company's bits straight into it.
	uint32 &bits = bFilterStates[company->get_player_nr() & 15];
	file->rdwr_bool(monthly);
	file->rdwr_long(bits);
	if(file->is_loading()) {
		// The curves were set up in the constructor from the bits before loading, so they and the
		// buttons are matched to the new ones here.
		for(int r = 0; r < COST_ROWS; r++) {
			set_curve_shown(r, (bits >> r) & 1);
			cost_buttons[r].pressed = (bits >> r) & 1;
		}
		tabs.set_active_tab_index(std::min<sint32>(monthly ? 1 : 0, (sint32)tabs.get_count() - 1));
	}
}


bool money_frame_t::shows(const void *thing) const
{
	// Besides what the base class answers, the window counts as showing its company; null never
	// matches by this first test.
	return (thing != nullptr && thing == company) || gui_frame_t::shows(thing);
}

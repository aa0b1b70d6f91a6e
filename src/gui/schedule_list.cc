// The company's line management window. It only reads the lines; every
// change goes through the line tool.

#include "schedule_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/schedule.h"
#include "../dataobj/translator.h"
#include "../descriptor/vehicle_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_text.h"
#include "../ifc/window_services.h"
#include "../kelconvoi.h"
#include "../keldepot.h"
#include "../kelevent.h"
#include "../kelhalt.h"
#include "../kellinemgmt.h"
#include "../kelskin.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "../vehicle/vehicle.h"
#include "components/gui_convoiinfo.h"
#include "components/reliefkarte.h"
#include "gui_theme.h"
#include "halt_list_frame.h"
#include "kelwin.h"
#include "line_item.h"

// Holds a line type per company, not a tab index, because which tabs exist depends on the pakset;
// tab_of_type() turns it back into an index. Being static, it outlives the window, so the next one
// opens on the same kind.
uint8 schedule_list_gui_t::selected_tab[MAX_PLAYER_COUNT] = {};
// The last chosen line per company and kind; slot 0 belongs to the "All" tab. A line may be
// deleted while its handle is kept here, so reads go through get_selected_line(), which drops
// unbound handles.
linehandle_t schedule_list_gui_t::selected_line[MAX_PLAYER_COUNT][LINE_TYPES];
uint8 schedule_list_gui_t::max_idx = 0;
// Maps a tab index to its line type. Only the first max_idx entries are valid; each new window
// fills the table again.
uint8 schedule_list_gui_t::tabs_to_lineindex[LINE_TYPES] = {};


// Stores the line under its own kind and under "All", so that both tabs reopen on it. An unbound
// handle clears both slots.
void schedule_list_gui_t::remember_line(uint8 player_nr, uint8 tab_type, linehandle_t line)
{
	if(player_nr >= MAX_PLAYER_COUNT || tab_type >= LINE_TYPES) {
		return;
	}
	selected_line[player_nr][tab_type] = line;
	selected_line[player_nr][0] = line;
}


// Gives an unbound handle for a number out of range and for a line that is gone, so callers need
// only test is_bound().
linehandle_t schedule_list_gui_t::get_selected_line(uint8 player_nr, uint8 line_type)
{
	if(player_nr >= MAX_PLAYER_COUNT || line_type >= LINE_TYPES) {
		return linehandle_t();
	}
	const linehandle_t line = selected_line[player_nr][line_type];
	return line.is_bound() ? line : linehandle_t();
}


void schedule_list_gui_t::reset()
{
	for(uint8 p = 0; p < MAX_PLAYER_COUNT; p++) {
		selected_tab[p] = 0;
		for(uint8 t = 0; t < LINE_TYPES; t++) {
			selected_line[p][t] = linehandle_t();
		}
	}
}


namespace {

// The statistics the chart shows, in the order of their buttons.
struct statistic_t
{
	const char *name;
	int column;
	bool money;
	uint8 colour;
};
// The position in this table is also the index of the button, the number of the chart curve and
// the place of the button state in a savegame. "Road toll" has to stay last, because rdwr() leaves
// out the last entry for older files.
const statistic_t statistics[schedule_list_gui_t::MAX_STATISTICS] = {
	{ "Free Capacity", kelline_t::LINE_CAPACITY, false, 157 },
	{ "Transported", kelline_t::LINE_TRANSPORTED_GOODS, false, 171 },
	{ "Revenue", kelline_t::LINE_REVENUE, true, 142 },
	{ "Operation", kelline_t::LINE_OPERATIONS, true, 132 },
	{ "Profit", kelline_t::LINE_PROFIT, true, 6 },
	{ "Convoys", kelline_t::LINE_CONVOIS, false, 55 },
	{ "Distance", kelline_t::LINE_DISTANCE, false, 87 },
	{ "Maxspeed", kelline_t::LINE_MAXSPEED, false, 53 },
	{ "Road toll", kelline_t::LINE_WAYTOLL, true, 157 },
};

// The tabs after "All", in their order, with what makes each present.
struct tab_kind_t
{
	const char *name;
	// The address of the skin pointer, not the pointer itself: it is followed only when a window
	// is built, so the table sees whatever skin is set by then.
	const skin_desc_t *const *symbol;
	waytype_t wt;
	// present when vehicles of the waytype exist (else: a default way)
	bool by_vehicles;
	uint8 line_type;
};
const tab_kind_t tab_kinds[] = {
	{ "Maglev", &skinverwaltung_t::maglevhaltsymbol, maglev_wt, false, kelline_t::maglevline },
	{ "Monorail", &skinverwaltung_t::monorailhaltsymbol, monorail_wt, false, kelline_t::monorailline },
	{ "Train", &skinverwaltung_t::zughaltsymbol, track_wt, false, kelline_t::trainline },
	{ "Narrowgauge", &skinverwaltung_t::narrowgaugehaltsymbol, narrowgauge_wt, false, kelline_t::narrowgaugeline },
	{ "Tram", &skinverwaltung_t::tramhaltsymbol, tram_wt, true, kelline_t::tramline },
	{ "Truck", &skinverwaltung_t::autohaltsymbol, road_wt, false, kelline_t::truckline },
	{ "Ship", &skinverwaltung_t::schiffshaltsymbol, water_wt, true, kelline_t::shipline },
	{ "Air", &skinverwaltung_t::airhaltsymbol, air_wt, false, kelline_t::airline },
};

bool kind_present(const tab_kind_t &k)
{
	if(k.by_vehicles) {
		return !vehicle_builder_t::get_info(k.wt, 0).empty();
	}
	return way_builder_t::get_earliest_way(k.wt) != nullptr;
}

const sint16 LINE_SPACE_ROWS = 15;
const sint16 STOP_ROW = halt_list_stats_t::ROW_HEIGHT;
const sint16 CONVOY_ROW = 40;

sint16 line_height() { return large_font_total_height; }
sint16 button_w() { return gui_theme_t::gui_button_size.w; }
sint16 button_h() { return gui_theme_t::gui_button_size.h; }
// The left edge of the right half, behind three buttons and four gaps. With a frame of 10, buttons
// of 90 and gaps of 4 this is 10 + 270 + 16 = 296. set_windowsize() subtracts the same terms to
// get the width that remains.
sint16 right_column() { return (sint16)(gui_theme_t::gui_frame_left + 3 * button_w() + 4 * gui_theme_t::gui_hspace); }

} // namespace


// The order matters here: the components get their positions first, then the remembered line is
// shown, then set_windowsize() derives sizes from those positions, and the list is filled last so
// that it can highlight the shown line.
schedule_list_gui_t::schedule_list_gui_t(player_t *player_) :
	gui_frame_t(translator::translate("Line Management"), player_),
	player(player_),
	scrolly_convois(&cont),
	scrolly_haltestellen(&cont_haltestellen),
	scl(gui_scrolled_list_t::listskin),
	capacity(0), load(0), loadfactor(0),
	old_line_count(0),
	last_schedule(nullptr),
	last_vehicle_count(0),
	history()
{
	schedule_filter[0] = old_schedule_filter[0] = 0;
	line_name[0] = old_line_name[0] = 0;

	// the tabs: all lines, then each kind the pakset offers
	max_idx = 1;
	// Table entries and tabs are added in step, so the index of a tab is also its index in the
	// table. With only ways for trains and trucks, "All" is 0, "Train" 1 and "Truck" 2.
	tabs_to_lineindex[0] = kelline_t::line;
	// Every tab shares the one list scl; changing the tab refills it through build_line_list().
	tabs.add_tab(&scl, translator::translate("All"), nullptr, translator::translate("All"));
	for(const tab_kind_t &k : tab_kinds) {
		if(kind_present(k) && max_idx < LINE_TYPES) {
			tabs_to_lineindex[max_idx++] = k.line_type;
			tabs.add_tab(&scl, translator::translate(k.name), *k.symbol, translator::translate(k.name));
		}
	}

	const sint16 fl = gui_theme_t::gui_frame_left, ft = gui_theme_t::gui_frame_top;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 list_bottom = (sint16)(ft + LINE_SPACE_ROWS * line_height());

	tabs.set_pos(scr_coord(fl, ft));
	tabs.set_size(scr_size((sint16)(3 * button_w() + 2 * hs), (sint16)(LINE_SPACE_ROWS * line_height())));
	tabs.attach_listener(this);
	add_component(&tabs);
	scl.attach_listener(this);

	lbl_filter.set_text("Line Filter");
	lbl_filter.set_color(gui_theme_t::gui_color_text);
	lbl_filter.set_pos(scr_coord(fl, (sint16)(list_bottom + vs + (button_h() - line_height()) / 2)));
	add_component(&lbl_filter);
	// The field edits schedule_filter in place. draw() compares it with old_schedule_filter, so
	// the list follows the typing without waiting for an event.
	inp_filter.set_text(schedule_filter, sizeof(schedule_filter));
	inp_filter.set_pos(scr_coord((sint16)(fl + button_w() + hs), (sint16)(list_bottom + vs)));
	inp_filter.set_size(scr_size((sint16)(2 * button_w() + hs), gui_theme_t::gui_edit_size.h));
	inp_filter.attach_listener(this);
	add_component(&inp_filter);

	const sint16 T = (sint16)(list_bottom + gui_theme_t::gui_edit_size.h + 2 * vs);
	const struct { button_t *b; const char *text; const char *tip; int column; } buttons[] = {
		{ &bt_new_line, "New Line", nullptr, 0 },
		{ &bt_edit_line, "Update Line", "Modify the selected line", 1 },
		{ &bt_delete_line, "Delete Line", "Delete the selected line (if without associated convois).", 2 },
	};
	for(const auto &b : buttons) {
		b.b->init(button_t::roundbox, b.text, scr_coord((sint16)(fl + b.column * (button_w() + hs)), T));
		if(b.tip) {
			b.b->set_tooltip(b.tip);
		}
		b.b->attach_listener(this);
		add_component(b.b);
	}
	bt_edit_line.enabled = false;
	bt_delete_line.enabled = false;

	scrolly_haltestellen.set_pos(scr_coord(0, (sint16)(T + button_h() + vs)));
	scrolly_haltestellen.set_show_scroll_x(true);
	scrolly_haltestellen.set_visible(false);
	add_component(&scrolly_haltestellen);

	const sint16 rc = right_column();
	chart.set_pos(scr_coord(rc, ft));
	chart.set_dimension(kelline_t::MAX_MONTHS, 10000);
	chart.set_seed(0);
	chart.set_background(gui_theme_t::gui_color_chart_background);
	add_component(&chart);
	for(int i = 0; i < MAX_STATISTICS; i++) {
		filterButtons[i].init(button_t::box_state, statistics[i].name, scr_coord(0, 0), gui_theme_t::gui_button_size);
		filterButtons[i].background_color = specialcolormap_all_day[statistics[i].colour];
		filterButtons[i].attach_listener(this);
		add_component(&filterButtons[i]);
	}

	inp_name.set_text(line_name, sizeof(line_name));
	inp_name.set_pos(scr_coord(rc, (sint16)(list_bottom + vs)));
	inp_name.attach_listener(this);
	inp_name.set_visible(false);
	add_component(&inp_name);

	// The bar is given the address of loadfactor, which display() recalculates while a line is
	// shown. The base of 100 makes the value a percentage.
	filled_bar.add_color_value(&loadfactor, specialcolormap_all_day[140]);
	filled_bar.set_base(100);
	filled_bar.set_vertical(false);
	filled_bar.set_pos(scr_coord(rc, (sint16)(list_bottom + hs)));
	filled_bar.set_visible(false);
	add_component(&filled_bar);

	bt_withdraw_line.init(button_t::roundbox_state, "Withdraw All", scr_coord(rc, T));
	bt_withdraw_line.set_tooltip("Convoi is sold when all wagons are empty.");
	bt_withdraw_line.attach_listener(this);
	bt_withdraw_line.set_visible(false);
	add_component(&bt_withdraw_line);

	scrolly_convois.set_pos(scr_coord(rc, (sint16)(T + button_h() + 2 * line_height())));
	scrolly_convois.set_show_scroll_x(true);
	scrolly_convois.set_visible(false);
	add_component(&scrolly_convois);

	// the first tab: the company's last one with its last line
	const uint8 nr = player_nr();
	// The remembered type may have no tab in this pakset. The result is then -1, and the window
	// falls back to "All" without a line.
	const sint32 tab = tab_of_type(selected_tab[nr]);
	linehandle_t first;
	if(tab >= 0) {
		first = get_selected_line(nr, selected_tab[nr]);
	}
	const sint32 active = tab >= 0 ? tab : 0;
	selected_tab[nr] = tabs_to_lineindex[active];
	tabs.set_active_tab_index(active);
	// A new line needs a kind, which "All" cannot supply.
	bt_new_line.enabled = active != 0;

	update_lineinfo(first);

	const scr_size min_size((sint16)(6 * button_w() + 6 * hs + fl + gui_theme_t::gui_frame_right), 400);
	set_min_windowsize(min_size);
	set_resizemode(diagonal_resize);
	set_windowsize(min_size);
	set_windowsize(scr_size(min_size.w, (sint16)(min_size.h + 100)));

	// Has to follow update_lineinfo(), which sets the line whose row is selected here.
	build_line_list(active);
}


schedule_list_gui_t::~schedule_list_gui_t()
{
	delete last_schedule;
	last_schedule = nullptr;
	// Sends a name that was typed but not yet confirmed, so closing the window does not lose it.
	rename_line();
	clear_rows();
}


// The result is used as an array index, so a missing company or a number out of range gives 0.
uint8 schedule_list_gui_t::player_nr() const
{
	const uint8 nr = player ? player->get_player_nr() : 0;
	return nr < MAX_PLAYER_COUNT ? nr : 0;
}


// The reverse of tabs_to_lineindex. Returns -1 when the pakset offers no tab for the type; callers
// must test for that before they use it as an index.
sint32 schedule_list_gui_t::tab_of_type(uint8 type) const
{
	for(uint8 i = 0; i < max_idx && i < tabs.get_count(); i++) {
		if(tabs_to_lineindex[i] == type) {
			return i;
		}
	}
	return -1;
}


// The company number is added so that the windows of different companies have different ids.
uint32 schedule_list_gui_t::get_rdwr_id()
{
	return (uint32)wmagic_line_management + player_nr();
}


const button_t &schedule_list_gui_t::get_button(int i) const
{
	switch(i) {
		case BT_NEW: return bt_new_line;
		case BT_EDIT: return bt_edit_line;
		case BT_DELETE: return bt_delete_line;
		default: return bt_withdraw_line;
	}
}


// Hands one command text to the line tool on behalf of the company. The tool object exists for
// this call only. Without a world or a company nothing is sent.
void schedule_list_gui_t::send_line_command(const char *text)
{
	if(!karte_t::world || !player) {
		return;
	}
	tool_t *tool = create_tool(TOOL_CHANGE_LINE | SIMPLE_TOOL);
	tool->default_param = text;
	karte_t::world->set_tool(tool, player);
	delete tool;
}


bool schedule_list_gui_t::action_triggered(gui_action_creator_t *comp, value_t v)
{
	const uint8 nr = player_nr();
	char text[128];
	if(comp == &bt_edit_line) {
		if(line.is_bound()) {
			window_services().open_line_schedule_window(player, line);
		}
	}
	else if(comp == &bt_new_line) {
		const sint32 tab = tabs.get_active_tab_index();
		if(tab > 0 && tab < (sint32)tabs.get_count()) {
			const int type = tabs_to_lineindex[tab];
			// For a line type of 3 the text is "c,0,3,0,0|3|".
			std::snprintf(text, sizeof(text), "c,0,%i,0,0|%i|", type, type);
			send_line_command(text);
			depot_t::update_all_win();
		}
	}
	else if(comp == &bt_delete_line) {
		if(line.is_bound()) {
			std::snprintf(text, sizeof(text), "d,%i", (int)line.get_id());
			send_line_command(text);
			depot_t::update_all_win();
		}
	}
	else if(comp == &bt_withdraw_line) {
		bt_withdraw_line.pressed = !bt_withdraw_line.pressed;
		if(line.is_bound()) {
			std::snprintf(text, sizeof(text), "w,%i,%i", (int)line.get_id(), bt_withdraw_line.pressed ? 1 : 0);
			send_line_command(text);
		}
	}
	else if(comp == &tabs) {
		const sint32 tab = std::max<sint32>(0, (sint32)v.i);
		const uint8 type = tab < (sint32)max_idx ? tabs_to_lineindex[tab] : 0;
		const uint8 previous = selected_tab[nr];
		selected_tab[nr] = type;
		// a line chosen under "All" stays chosen in the tab of its kind
		const linehandle_t from_all = get_selected_line(nr, 0);
		// Applies only on leaving "All", and only if the kinds match: a truck line chosen there
		// replaces the one remembered for the truck tab, while opening the train tab still brings
		// back the last train line.
		if(previous == 0 && from_all.is_bound() && (uint8)from_all->get_linetype() == type) {
			selected_line[nr][type] = from_all;
		}
		// The line has to be set before the list is built, since build_line_list() selects the row
		// of the current line.
		update_lineinfo(get_selected_line(nr, type));
		build_line_list(tab);
		bt_new_line.enabled = tab != 0;
	}
	else if(comp == &scl) {
		// A negative index means that no row is chosen. The clamp only keeps the lookup index from
		// wrapping to a huge unsigned number; the test of v.i below then yields an unbound handle.
		const line_scrollitem_t *item = dynamic_cast<const line_scrollitem_t *>(scl.get_element((uint32)std::max<sint64>(0, v.i)));
		const linehandle_t chosen = v.i >= 0 && item ? item->get_line() : linehandle_t();
		update_lineinfo(chosen);
		remember_line(nr, selected_tab[nr], chosen);
	}
	else if(comp == &inp_filter) {
		if(std::strcmp(old_schedule_filter, schedule_filter) != 0) {
			build_line_list(tabs.get_active_tab_index());
			tstrncpy(old_schedule_filter, schedule_filter, sizeof(old_schedule_filter));
		}
	}
	else if(comp == &inp_name) {
		rename_line();
	}
	else {
		for(int i = 0; i < MAX_STATISTICS; i++) {
			if(comp == &filterButtons[i]) {
				// Without a line there are no curves to switch. The pressed state also decides
				// which curves update_lineinfo() shows when it adds them again for another line.
				if(line.is_bound()) {
					filterButtons[i].pressed = !filterButtons[i].pressed;
					if(filterButtons[i].pressed) {
						chart.show_curve((uint32)i);
					}
					else {
						chart.hide_curve((uint32)i);
					}
				}
				break;
			}
		}
	}
	return true;
}


// Refills the list for a tab and selects the row of the current line. It does not change the
// current line: one that the filter hides stays shown on the right, just without a selected row.
void schedule_list_gui_t::build_line_list(int tab)
{
	scl.clear_elements();
	lines.clear();
	if(player) {
		const uint8 type = tab >= 0 && tab < (int)max_idx ? tabs_to_lineindex[tab] : 0;
		player->get_line_list().get_lines(type, &lines);
	}
	for(linehandle_t l : lines) {
		// The filter matches any part of the name and is case-sensitive; an empty one lets every
		// line through.
		if(!schedule_filter[0] || std::strstr(l->get_name(), schedule_filter) != nullptr) {
			scl.append_element(new line_scrollitem_t(l));
		}
	}
	// The sort mode is static and so shared by all lists of line rows; it is set again before each
	// sort.
	line_scrollitem_t::sort_mode = line_scrollitem_t::SORT_BY_NAME;
	scl.sort(0);
	scl.set_selection(-1);
	for(uint32 i = 0; i < scl.get_count(); i++) {
		const line_scrollitem_t *item = dynamic_cast<const line_scrollitem_t *>(scl.get_element(i));
		if(item && line.is_bound() && item->get_line() == line) {
			scl.set_selection((sint32)i);
			break;
		}
	}
	// The count draw() compares with to notice that lines were added or deleted; without this
	// update it would rebuild the list in every frame.
	old_line_count = player ? player->get_line_list().get_count() : 0;
}


// The rows belong to this window, while the containers only refer to them. They are taken out of
// the containers before being deleted, so that no container keeps a dangling pointer.
void schedule_list_gui_t::clear_rows()
{
	cont.remove_all();
	for(gui_convoiinfo_t *c : convoy_infos) {
		delete c;
	}
	convoy_infos.clear();
	cont_haltestellen.remove_all();
	for(halt_list_stats_t *s : stop_infos) {
		delete s;
	}
	stop_infos.clear();
}


// Shows another line, refreshes the current one when given the same handle, or empties the right
// side when given an unbound one. All rows, curves and the schedule snapshot are made anew, so
// callers need not know what changed.
void schedule_list_gui_t::update_lineinfo(linehandle_t new_line)
{
	if(line.is_bound()) {
		// Must come first: the name field still holds the text for the old line, and
		// reset_line_name() overwrites it at the end.
		rename_line();
	}
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	if(new_line.is_bound()) {
		scrolly_convois.set_visible(true);
		scrolly_haltestellen.set_visible(true);
		inp_name.set_visible(true);
		filled_bar.set_visible(true);

		clear_rows();
		sint16 y = 0;
		for(uint32 i = 0; i < new_line->count_convoys(); i++) {
			// Rows are stacked by a running y: three convoys lie at 0, 40 and 80, and the
			// container becomes 120 high, which is what the scroll pane scrolls over.
			gui_convoiinfo_t *row = new gui_convoiinfo_t(new_line->get_convoy(i));
			row->set_pos(scr_coord(0, y));
			row->set_size(scr_size(400, CONVOY_ROW));
			cont.add_component(row);
			convoy_infos.append(row);
			y = (sint16)(y + CONVOY_ROW);
		}
		cont.set_size(scr_size(500, y));

		const bool has_convoys = new_line->count_convoys() > 0;
		// Deleting and withdrawing exclude each other: a line can be deleted only without convoys
		// and withdrawn only with some.
		bt_delete_line.enabled = !has_convoys;
		bt_withdraw_line.enabled = has_convoys;
		bt_withdraw_line.pressed = new_line->get_withdraw();
		bt_edit_line.enabled = true;

		y = 0;
		if(const schedule_t *s = new_line->get_schedule()) {
			for(const schedule_entry_t &e : s->entries) {
				// An entry without a stop, such as a plain waypoint, gets no row. A stop that the
				// schedule visits twice gets two.
				const halthandle_t halt = haltestelle_t::get_halt(e.pos, player);
				if(halt.is_bound()) {
					halt_list_stats_t *row = new halt_list_stats_t(halt);
					row->set_pos(scr_coord(0, y));
					row->set_size(scr_size(500, STOP_ROW));
					cont_haltestellen.add_component(row);
					stop_infos.append(row);
					y = (sint16)(y + STOP_ROW);
				}
			}
		}
		cont_haltestellen.set_size(scr_size(500, y));

		// copy_history() reads the member, so the new line has to be in place before the call.
		line = new_line;
		copy_history();
		chart.remove_curves();
		for(int i = 0; i < MAX_STATISTICS; i++) {
			const statistic_t &st = statistics[i];
			// The curves point into history, so draw() only has to refresh that array. The value
			// of month m lies m * MAX_LINE_COST + column places after the start, hence the row
			// length and the column as arguments.
			chart.add_curve(specialcolormap_all_day[st.colour], &history[0][0], kelline_t::MAX_LINE_COST,
				st.column, kelline_t::MAX_MONTHS, st.money ? gui_chart_t::MONEY : gui_chart_t::STANDARD,
				filterButtons[i].pressed, true, st.money ? 2 : 0);
		}

		if(karte) {
			karte->set_current_cnv(has_convoys ? new_line->get_convoy(0) : convoihandle_t());
		}
		// The window owns this copy of the schedule. Together with the convoy count it lets draw()
		// recognise later changes to the line.
		delete last_schedule;
		last_schedule = new_line->get_schedule() ? new_line->get_schedule()->copy() : nullptr;
		last_vehicle_count = new_line->count_convoys();
	}
	else if(inp_name.is_visible()) {
		// Reached only if a line was shown before, for which the visible name field is the sign;
		// otherwise there is nothing to take down.
		clear_rows();
		scrolly_convois.set_visible(false);
		scrolly_haltestellen.set_visible(false);
		inp_name.set_visible(false);
		filled_bar.set_visible(false);
		scl.set_selection(-1);
		bt_delete_line.enabled = false;
		bt_edit_line.enabled = false;
		for(int i = 0; i < MAX_STATISTICS; i++) {
			chart.hide_curve((uint32)i);
		}
		if(karte) {
			karte->set_current_cnv(convoihandle_t());
		}
		delete last_schedule;
		last_schedule = nullptr;
		last_vehicle_count = 0;
	}
	line = new_line;
	bt_withdraw_line.set_visible(line.is_bound());
	if(line.is_bound()) {
		reset_line_name();
	}
}


void schedule_list_gui_t::copy_history()
{
	for(int m = 0; m < kelline_t::MAX_MONTHS; m++) {
		for(int c = 0; c < kelline_t::MAX_LINE_COST; c++) {
			history[m][c] = line.is_bound() ? line->get_finance_history(m, c) : 0;
		}
	}
}


// Two copies of the name are kept: line_name is what the player edits, old_line_name is what the
// line was called when the field was filled. rename_line() needs both to tell an edit here from a
// rename elsewhere.
void schedule_list_gui_t::reset_line_name()
{
	if(!line.is_bound()) {
		return;
	}
	// a long name is cut between characters, never inside one
	utf8_copy_cut(old_line_name, line->get_name(), sizeof(old_line_name));
	utf8_copy_cut(line_name, line->get_name(), sizeof(line_name));
	inp_name.set_text(line_name, sizeof(line_name));
}


// Sends the typed name if it is not empty and differs from the current one. Suppose the field was
// filled with "A" and the player typed "B", but the line is called "C" by now: "C" differs from
// the remembered "A", so the edit is dropped. A name too long for the buffer fails the same test,
// so its cut copy is not sent as a new name.
void schedule_list_gui_t::rename_line()
{
	if(!line.is_bound() || !line_name[0] || std::strcmp(line_name, line->get_name()) == 0) {
		return;
	}
	// renamed meanwhile (another window, another client): that name stays
	if(std::strcmp(line->get_name(), old_line_name) != 0) {
		return;
	}
	line_scrollitem_t(line).set_text(line_name);
	// Remembered at once, even if the line still carries its former name. A second call before the
	// change takes effect then stops at the test above instead of sending the rename again.
	tstrncpy(old_line_name, line_name, sizeof(old_line_name));
}


void schedule_list_gui_t::update_data(linehandle_t changed)
{
	if(!changed.is_bound()) {
		return;
	}
	const sint32 tab = tabs.get_active_tab_index();
	// The list is rebuilt only if the open tab can contain the line, that is "All" or the tab of
	// its kind.
	if(tab == 0 || (tab > 0 && tab < (sint32)max_idx && tabs_to_lineindex[tab] == (uint8)changed->get_linetype())) {
		build_line_list(tab);
	}
	if(changed == line) {
		reset_line_name();
	}
}


// Brings a given line into view. "All" stays open because it lists the line anyway; any other tab
// gives way to the one of the line's kind. If that kind has no tab, the details are shown but the
// list stays as it is.
void schedule_list_gui_t::show_lineinfo(linehandle_t shown)
{
	update_lineinfo(shown);
	if(!shown.is_bound()) {
		return;
	}
	if(tabs.get_active_tab_index() != 0) {
		const sint32 tab = tab_of_type((uint8)shown->get_linetype());
		if(tab < 0) {
			return;
		}
		tabs.set_active_tab_index(tab);
	}
	build_line_list(tabs.get_active_tab_index());
}


// Keeps the convoy marked on the overview map in step with this window: the first convoy of the
// line when the window opens or comes to the top, none when it closes.
bool schedule_list_gui_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_WINDOW) {
		reliefkarte_t *karte = reliefkarte_t::get_karte();
		if((ev->ev_code == WIN_OPEN || ev->ev_code == WIN_TOP) && line.is_bound() && karte) {
			karte->set_current_cnv(line->count_convoys() > 0 ? line->get_convoy(0) : convoihandle_t());
		}
		else if(ev->ev_code == WIN_CLOSE && karte) {
			karte->set_current_cnv(convoihandle_t());
		}
	}
	return gui_frame_t::infowin_event(ev);
}


void schedule_list_gui_t::draw(scr_coord pos, scr_size size)
{
	// A different count means lines came or went. If the shown line was deleted, its handle is
	// unbound by now and update_lineinfo() clears the right side before anything is drawn.
	if(player && player->get_line_list().get_count() != old_line_count) {
		update_lineinfo(line);
		if(line.is_bound() && tabs.get_active_tab_index() != 0) {
			const sint32 tab = tab_of_type((uint8)line->get_linetype());
			if(tab >= 0) {
				tabs.set_active_tab_index(tab);
			}
		}
		build_line_list(tabs.get_active_tab_index());
	}
	if(std::strcmp(old_schedule_filter, schedule_filter) != 0) {
		build_line_list(tabs.get_active_tab_index());
		tstrncpy(old_schedule_filter, schedule_filter, sizeof(old_schedule_filter));
	}
	// Must precede the drawing of the frame, because the chart reads its values from this array.
	copy_history();
	gui_frame_t::draw(pos, size);
	if(line.is_bound()) {
		const schedule_t *s = line->get_schedule();
		// There is no snapshot if the line had no schedule when it was last shown; any schedule
		// with entries then counts as a change.
		const bool schedule_changed = s && !s->empty() && (!last_schedule || !s->matches(karte_t::world, last_schedule));
		if(schedule_changed || line->count_convoys() != last_vehicle_count) {
			update_lineinfo(line);
		}
	}
	if(line.is_bound()) {
		const clip_rect_t old_clip = display_get_clip_wh();
		// The texts are drawn directly and not by a component, so they are clipped to the area
		// below the title bar here. The previous clip is put back afterwards for whatever is drawn
		// next.
		display_set_clip_wh(pos.x, (sint16)(pos.y + gui_theme_t::gui_titlebar_height), size.w,
			(sint16)(size.h - gui_theme_t::gui_titlebar_height));
		display(pos);
		display_set_clip_wh(old_clip.x, old_clip.y, old_clip.w, old_clip.h);
	}
}


// Adds up the load of the line and draws the texts that are not components. The line must be
// bound, which draw() checks before the call.
void schedule_list_gui_t::display(scr_coord pos)
{
	capacity = load = loadfactor = 0;
	for(uint32 i = 0; i < line->count_convoys(); i++) {
		const convoihandle_t cnv = line->get_convoy(i);
		// Convoys still in the INITIAL state do not count towards capacity and load, though the
		// number of convoys shown below includes them.
		if(!cnv.is_bound() || cnv->get_state() == convoi_t::INITIAL) {
			continue;
		}
		for(uint16 v = 0; v < cnv->get_vehicle_count(); v++) {
			const vehicle_t *veh = cnv->get_vehikel(v);
			capacity += veh->get_desc()->get_capacity();
			load += (sint32)veh->get_total_cargo();
		}
	}
	// A whole percentage, rounded down: a load of 75 in a capacity of 200 gives 7500 / 200 = 37.
	// The test avoids a division by zero when no vehicle counts.
	loadfactor = capacity > 0 ? load * 100 / capacity : 0;

	const scr_coord client(pos.x, (sint16)(pos.y + gui_theme_t::gui_titlebar_height));
	const sint16 rc = right_column();
	sint16 y = (sint16)(client.y + bt_withdraw_line.get_pos().y + bt_withdraw_line.get_size().h + gui_theme_t::gui_vspace);
	cbuffer_t buf;
	const uint32 n = line->count_convoys();
	if(n == 0) {
		buf.append(translator::translate("no convois"));
	}
	else if(n == 1) {
		buf.append(translator::translate("1 convoi"));
	}
	else {
		buf.printf(translator::translate("%d convois"), (int)n);
	}
	const int w1 = display_proportional_clip_rgb((sint16)(client.x + rc), y, buf.get_str(), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);
	y = (sint16)(y + line_height());
	const int w2 = display_proportional_clip_rgb((sint16)(client.x + rc), y, translator::translate("Gewinn"), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);
	const sint64 profit = line->get_finance_history(0, kelline_t::LINE_PROFIT);
	char money[NUMBER_TEXT_SIZE];
	// The history holds hundredths: 123456 becomes 1234.56.
	money_to_string(money, (double)profit / 100.0);
	const int w3 = display_proportional_clip_rgb((sint16)(client.x + rc + w2), y, money, ALIGN_LEFT,
		profit < 0 ? gui_theme_t::gui_color_text_minus : gui_theme_t::gui_color_text_plus, true);
	if(capacity > 0) {
		const scr_size size = get_windowsize();
		const int half = (size.w - gui_theme_t::gui_frame_left - 3 * button_w() - gui_theme_t::gui_frame_right
		                  - 4 * gui_theme_t::gui_hspace) / 2;
		// The capacity text starts in the middle of the right half, or further right if the texts
		// on the left need the room: with widths of 60 and 180 and a half of 150 it starts 180
		// after the column's edge.
		const int x = rc + std::max({ w1, w2 + w3, half });
		char number[NUMBER_TEXT_SIZE];
		number_to_string(number, (double)capacity, 2);
		buf.clear();
		buf.printf(translator::translate("Capacity: %s\nLoad: %d (%d%%)"), number, (int)load, (int)loadfactor);
		display_multiline_text_rgb((sint16)(client.x + x),
			(sint16)(client.y + gui_theme_t::gui_frame_top + LINE_SPACE_ROWS * line_height() + 2 * button_h()
			         + gui_theme_t::gui_vspace),
			buf.get_str(), gui_theme_t::gui_color_text);
	}
}


void schedule_list_gui_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	// The frame may have settled on another size than the one asked for, so the layout uses the
	// size it reports.
	size = get_windowsize();
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 R = (sint16)(size.w - gui_theme_t::gui_frame_left - 3 * button_w() - gui_theme_t::gui_frame_right - 4 * hs);
	// How many statistics buttons fit side by side. One gap is added to the width because the last
	// button needs none after it: 400 wide, with buttons of 90 and gaps of 4, gives 404 / 94 = 4.
	// At least one is assumed, which also keeps the divisions by n valid.
	const int n = std::max(1, (R + hs) / (button_w() + hs));
	// Rounded up, so nine buttons in columns of four take (9 + 3) / 4 = 3 rows. The chart gives up
	// that much height.
	const int rows = (MAX_STATISTICS + n - 1) / n;
	const sint16 client_h = (sint16)(size.h - gui_theme_t::gui_titlebar_height);
	const sint16 rc = right_column();

	scrolly_convois.set_size(scr_size(R, (sint16)std::max(0, client_h - scrolly_convois.get_pos().y)));
	scrolly_haltestellen.set_size(scr_size((sint16)(3 * button_w() + gui_theme_t::gui_frame_left + 4 * hs - 2 * vs),
		(sint16)std::max(0, client_h - scrolly_haltestellen.get_pos().y)));
	chart.set_size(scr_size(R, (sint16)(LINE_SPACE_ROWS * line_height() - gui_theme_t::gui_frame_top
	                                    - rows * (button_h() + hs))));
	inp_name.set_size(scr_size(R, gui_theme_t::gui_edit_size.h));
	filled_bar.set_size(scr_size(R, 4));
	const sint16 B = (sint16)(gui_theme_t::gui_frame_top + LINE_SPACE_ROWS * line_height() - vs - rows * (button_h() + vs));
	for(int i = 0; i < MAX_STATISTICS; i++) {
		// Filled row by row: with four columns, button 5 goes to column 1 of row 1.
		filterButtons[i].set_pos(scr_coord((sint16)(rc + (i % n) * (button_w() + hs)),
			(sint16)(B + (i / n) * (button_h() + vs))));
	}
}


// Saving and loading run through the same calls, so their order is the file format. Values go
// through local variables, and only loading continues past is_saving() to apply them.
void schedule_list_gui_t::rdwr(loadsave_t *file)
{
	scr_size size = get_windowsize();
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	linehandle_t l = line;
	kelline_t::rdwr_linehandle_t(file, l);
	// files up to 0.112.7 have no button for the way toll
	const int buttons = file->get_version() < 112008 ? MAX_STATISTICS - 1 : MAX_STATISTICS;
	// For older files the button left out keeps the state it has.
	for(int i = 0; i < buttons; i++) {
		bool pressed = filterButtons[i].pressed;
		file->rdwr_bool(pressed);
		filterButtons[i].pressed = pressed;
	}
	sint32 cx = scrolly_convois.get_scroll_x(), cy = scrolly_convois.get_scroll_y();
	sint32 hx = scrolly_haltestellen.get_scroll_x(), hy = scrolly_haltestellen.get_scroll_y();
	file->rdwr_long(cx);
	file->rdwr_long(cy);
	file->rdwr_long(hx);
	file->rdwr_long(hy);
	if(file->is_saving()) {
		return;
	}
	if(player == nullptr) {
		// the record of a company that is not in this game: read past, and
		// no window for it
		dbg->warning("schedule_list_gui_t::rdwr", "No company for the line window of this record; it is dropped");
		// The window may not be used after this call, hence the immediate return. It comes only
		// after the whole record has been read, so the file stands at the start of the next one.
		destroy_win(this);
		return;
	}
	// The button states have to be read by now, since they decide which curves are visible.
	update_lineinfo(l);
	if(l.is_bound()) {
		const sint32 tab = tabs.get_active_tab_index() == 0 ? 0 : tab_of_type((uint8)l->get_linetype());
		if(tab >= 0) {
			tabs.set_active_tab_index(tab);
		}
		build_line_list(tabs.get_active_tab_index());
	}
	set_windowsize(size);
	// Scroll positions come last, when the rows exist and the panes have their final size.
	scrolly_convois.set_scroll_position(cx, cy);
	scrolly_haltestellen.set_scroll_position(hx, hy);
}


bool schedule_list_gui_t::shows(const void *thing) const
{
	// The null test matters for a window without a company, which would otherwise match a null
	// pointer.
	return (thing != nullptr && thing == player) || gui_frame_t::shows(thing);
}

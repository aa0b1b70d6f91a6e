// The stop window: view, status, waiting goods, chart and arrival board.
// Renames go through the rename tool.

#include "halt_info.h"

#include <algorithm>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/route.h"
#include "../dataobj/schedule.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelconvoi.h"
#include "../kelintr.h"
#include "../kelline.h"
#include "../kelskin.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/palette.h"
#include "../vehicle/vehicle.h"
#include "../freight_list_sorter.h"
#include "base_info.h"
#include "gui_theme.h"
#include "halt_detail.h"
#include "kelwin.h"


namespace {

// The position in this table is the number of a curve throughout the window: it selects the
// colour, the history column, the button and the bit in the saved flags. Reordering it means
// reordering the two tables below, and it changes the meaning of flags already saved.
const char cost_type[MAX_HALT_COST][64] = {
	"Happy", "Unhappy", "No Route", "hl_btn_sort_waiting", "Arrived", "Departed", "Convoys", "Walked"
};

const uint8 cost_type_color[MAX_HALT_COST] = { 215, 131, 147, 171, 153, 168, 55, 221 };

// Maps a curve to its column in the stop's history table, whose order differs from that of the
// buttons. Curve 0, "Happy", reads column 3, and curve 4, "Arrived", reads column 0.
const uint8 index_of_haltinfo[MAX_HALT_COST] = { 3, 4, 5, 2, 0, 1, 6, 7 };

const char *const sort_text[4] = { "Zielort", "via", "via Menge", "Menge" };

// Must equal the number of entries in sort_text, because a sort mode is used as an index there
// once it is below this limit.
const uint8 SORT_MODES = 4;

sint16 view_width() { return info_view_size().w; }
sint16 view_height() { return info_view_size().h; }

// Left edge of button column k, counted from 0. With a margin of 10, 90 pixel buttons and a gap of
// 4, column 2 starts at 10 + 2 * 94 = 198.
sint16 col(int k)
{
	return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace));
}

// Y of the chart's top: below the name field and the view.
sint16 chart_top()
{
	return (sint16)(gui_theme_t::gui_button_size.h + gui_theme_t::gui_frame_top + gui_theme_t::gui_vspace + view_height());
}

// Three full button columns and a fourth that is as wide as the wider of a button and the view,
// since both stand at the right side.
sint16 opening_width()
{
	return (sint16)(gui_theme_t::gui_frame_left + 3 * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace) +
		std::max(gui_theme_t::gui_button_size.w, view_width()) + gui_theme_t::gui_frame_right);
}

// The smallest height with the chart hidden. show_hide_statistics() raises the limit while the
// chart is open and lowers it again afterwards.
sint16 min_height() { return (sint16)(view_height() + gui_theme_t::gui_scrollbar_size.h + 131); }

// The first entry of a convoy in a list, or null.
const halt_info_t::dest_info_t *entry_of(const vector_tpl<halt_info_t::dest_info_t> &list, convoihandle_t cnv)
{
	// The pointer goes into the list itself, so it is good just until that list is changed.
	for(const halt_info_t::dest_info_t &d : list) {
		if(d.cnv == cnv) {
			return &d;
		}
	}
	return nullptr;
}

// A tick count that an estimate may grow by without reaching NO_ESTIMATE.
sint32 add_ticks(sint32 a, sint32 b)
{
	if(a == halt_info_t::NO_ESTIMATE || b == halt_info_t::NO_ESTIMATE) {
		return halt_info_t::NO_ESTIMATE;
	}
	// Added in 64 bits, as two large tick counts could overflow a sint32, and then held within the
	// limits: 0x40000000 + 2000 stays 0x40000000. A missing estimate was passed through above and
	// is not counted with.
	const sint64 sum = (sint64)a + b;
	return (sint32)std::clamp<sint64>(sum, -0x40000000LL, 0x40000000LL);
}

} // namespace


// Static, so the open stop windows share it. It holds the time within the month of the latest
// board update, by which update_departures() notices that a new month has begun.
uint32 halt_info_t::last_ticks = 0;


void display_station_symbols(const haltestelle_t &halt, sint16 x, sint16 y)
{
	struct { uint32 bit; const skin_desc_t *symbol; } const kinds[] = {
		{ haltestelle_t::railstation, skinverwaltung_t::zughaltsymbol },
		{ haltestelle_t::loadingbay, skinverwaltung_t::autohaltsymbol },
		{ haltestelle_t::busstop, skinverwaltung_t::bushaltsymbol },
		{ haltestelle_t::dock, skinverwaltung_t::schiffshaltsymbol },
		{ haltestelle_t::airstop, skinverwaltung_t::airhaltsymbol },
		{ haltestelle_t::monorailstop, skinverwaltung_t::monorailhaltsymbol },
		{ haltestelle_t::tramstop, skinverwaltung_t::tramhaltsymbol },
		{ haltestelle_t::maglevstop, skinverwaltung_t::maglevhaltsymbol },
		{ haltestelle_t::narrowgaugestop, skinverwaltung_t::narrowgaugehaltsymbol },
	};
	for(const auto &k : kinds) {
		if(halt.get_station_type() & k.bit) {
			if(k.symbol) {
				display_color_img(k.symbol->get_image_id(0), x, y, 0, false, false);
			}
			// The place is used up even when the skin has no image for the kind of stop, so the
			// symbols after it keep their positions.
			x = (sint16)(x + 23);
		}
	}
}


halt_info_t::halt_info_t(halthandle_t halt) :
	gui_frame_t("", halt.is_bound() ? halt->get_owner() : nullptr),
	stop_view(halt.is_bound() ? halt->get_basis_pos3d() : koord3d::invalid, scr_size(view_width(), view_height())),
	text_area(&waiting_text),
	text_pane(&text_area)
{
	init(halt);
}


// Used for loading. The view gets a placeholder size and an invalid position, because rdwr() opens
// a second window for the real stop and destroys this one.
halt_info_t::halt_info_t() :
	gui_frame_t("", nullptr),
	stop_view(koord3d::invalid, scr_size(64, 64)),
	text_area(&waiting_text),
	text_pane(&text_area)
{
	init(halthandle_t());
}


void halt_info_t::init(halthandle_t halt)
{
	shown_stop = halt;
	refresh_countdown = 5;
	name_buffer[0] = 0;
	title_buffer[0] = 0;
	set_name(title_buffer);
	// The mode comes from the environment and is used as an index into sort_text further down, so
	// a value out of range falls back to 0 first.
	if(env_t::default_sortmode >= SORT_MODES) {
		env_t::default_sortmode = 0;
	}
	if(halt.is_bound()) {
		halt->set_freight_sort_mode(env_t::default_sortmode);
		utf8_copy_cut(name_buffer, halt->get_name(), sizeof(name_buffer));
		// Field and title start out equal. update_title() takes a difference between them as a
		// sign that the player has edited the field.
		utf8_copy_cut(title_buffer, name_buffer, sizeof(title_buffer));
	}

	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 w0 = opening_width();
	const sint16 yv = chart_top();
	const sint16 yb = (sint16)(yv + vs);

	name_field.set_pos(scr_coord(10, 4));
	name_field.set_size(scr_size((sint16)(w0 - 20), gui_theme_t::gui_edit_size.h));
	name_field.set_text(name_buffer, sizeof(name_buffer));
	name_field.attach_listener(this);
	add_component(&name_field);
	stop_view.set_pos(scr_coord((sint16)(w0 - 10 - stop_view.get_size().w), 21));
	add_component(&stop_view);

	// While hidden, the chart lies in the same area as the button row and the text.
	// show_hide_statistics() moves these down to make room.
	stop_chart.set_pos(scr_coord(gui_theme_t::gui_frame_left, (sint16)(yv + 2)));
	stop_chart.set_size(scr_size((sint16)(w0 - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right), 100));
	stop_chart.set_visible(false);
	stop_chart.set_dimension(12, 10000);
	stop_chart.set_background(gui_theme_t::gui_color_chart_background);
	const sint64 *stats = halt.is_bound() ? halt->get_finance_history_table() : nullptr;
	for(int i = 0; i < MAX_HALT_COST; i++) {
		const system_color_t colour = specialcolormap_all_day[cost_type_color[i]];
		// An empty window has no history and gets no curves, but its buttons are still made: the
		// height below is computed from button 4. With a stop, the curves are added in button
		// order, so that curve i belongs to button i.
		if(stats) {
			stop_chart.add_curve(colour, stats, MAX_HALT_COST, index_of_haltinfo[i], 12, gui_chart_t::STANDARD, false,
				true, 0);
		}
		button_t &b = curve_buttons[i];
		// Two rows of four: i = 5 gives column 1 in the second row.
		b.init(button_t::box_state, cost_type[i],
			scr_coord(col(i % 4), (sint16)(yv + 102 + vs + (i / 4) * (bh + 2))), gui_theme_t::gui_button_size);
		b.background_color = colour;
		b.pressed = false;
		b.set_visible(false);
		b.attach_listener(this);
		add_component(&b);
	}
	add_component(&stop_chart);
	// the bottom of the second row of curve buttons, a space and 13 pixels
	chart_extra_height = (sint16)(curve_buttons[4].get_pos().y + bh + vs + 13 - stop_chart.get_pos().y);

	waiting_label.set_text("Hier warten/lagern:");
	waiting_label.set_color(gui_theme_t::gui_color_text);
	add_component(&waiting_label);

	order_button.init(button_t::roundbox, sort_text[env_t::default_sortmode], scr_coord(col(0), yb),
		gui_theme_t::gui_button_size);
	order_button.set_tooltip("Sort waiting list by");
	departures_button.init(button_t::roundbox_state, "Departure board", scr_coord(col(1), yb),
		gui_theme_t::gui_button_size);
	departures_button.set_tooltip("Show/hide estimated arrival times");
	departures_button.pressed = false;
	chart_button.init(button_t::roundbox_state, "Chart", scr_coord(col(2), yb), gui_theme_t::gui_button_size);
	chart_button.set_tooltip("Show/hide statistics");
	chart_button.pressed = false;
	details_button.init(button_t::roundbox, "Details", scr_coord(col(3), yb), gui_theme_t::gui_button_size);
	details_button.set_tooltip("Open station/stop details");
	for(button_t *b : { &order_button, &departures_button, &chart_button, &details_button }) {
		b->attach_listener(this);
		add_component(b);
	}

	// The y of this pane is the anchor of the lower part of the window. set_windowsize() works out
	// the button row and the label above it from this value.
	text_pane.set_pos(scr_coord(gui_theme_t::gui_frame_left, (sint16)(yb + bh + vs)));
	text_pane.set_show_scroll_x(true);
	add_component(&text_pane);

	set_windowsize(scr_size(w0, (sint16)(view_height() + gui_theme_t::gui_scrollbar_size.h + 208)));
	set_min_windowsize(scr_size(w0, min_height()));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


halt_info_t::~halt_info_t()
{
	// A name typed but not confirmed is still applied when the window closes. An empty field or a
	// stop that is gone changes nothing.
	if(shown_stop.is_bound() && name_buffer[0] != 0 && std::strcmp(name_buffer, shown_stop->get_name()) != 0) {
		rename_stop();
	}
}


void halt_info_t::update_title()
{
	char fresh[sizeof(title_buffer)];
	if(shown_stop.is_bound()) {
		// Cut to the size of title_buffer before comparing. A long name compared uncut would
		// differ from the title on each draw.
		utf8_copy_cut(fresh, shown_stop->get_name(), sizeof(fresh));
	}
	if(shown_stop.is_bound() && std::strcmp(title_buffer, fresh) != 0) {
		// A field nobody edited follows the new name, so that closing the
		// window does not rename the stop back.
		const bool edited = std::strcmp(name_buffer, title_buffer) != 0;
		// The title may be overwritten only after the edit test above, which needs the old one. If
		// "Oak" becomes "Elm", an untouched field follows to "Elm", while a field holding "Oak 2"
		// keeps what the player typed.
		std::memcpy(title_buffer, fresh, sizeof(title_buffer));
		if(!edited) {
			utf8_copy_cut(name_buffer, title_buffer, sizeof(name_buffer));
			name_field.set_text(name_buffer, sizeof(name_buffer));
		}
	}
	set_name(title_buffer);
}


void halt_info_t::rename_stop()
{
	karte_t *welt = karte_t::world;
	if(!shown_stop.is_bound() || welt == nullptr || name_buffer[0] == 0) {
		return;
	}
	cbuffer_t param;
	// The parameter is the letter h, the stop's id, a comma and the name, for instance
	// "h12,Central". The buffer outlives the tool, which is created and deleted in this method.
	param.printf("h%u,%s", (unsigned)shown_stop.get_id(), name_buffer);
	tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
	if(tool == nullptr) {
		return;
	}
	tool->default_param = param.get_str();
	// The active company asks; the tool itself refuses a stop that company
	// may not rename.
	welt->set_tool(tool, welt->get_active_player());
	delete tool;
}


void halt_info_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	const scr_size s = get_windowsize();
	name_field.set_size(scr_size((sint16)(s.w - 20), gui_theme_t::gui_edit_size.h));
	stop_view.set_pos(scr_coord((sint16)(s.w - 10 - stop_view.get_size().w), 21));
	const sint16 title = has_title() ? gui_theme_t::gui_titlebar_height : 0;
	const scr_coord p = text_pane.get_pos();
	text_pane.set_size(scr_size((sint16)(s.w - p.x), (sint16)(s.h - p.y - title)));
	// The row is worked out backwards from the pane: with the pane at 200, a button height of 14
	// and a space of 4 it lies at 182. Moving the pane and calling this method therefore moves the
	// buttons and the label along.
	const sint16 row = (sint16)(p.y - gui_theme_t::gui_button_size.h - gui_theme_t::gui_vspace);
	order_button.set_pos(scr_coord(col(0), row));
	departures_button.set_pos(scr_coord(col(1), row));
	chart_button.set_pos(scr_coord(col(2), row));
	details_button.set_pos(scr_coord(col(3), row));
	waiting_label.set_pos(scr_coord(10, (sint16)(row - gui_theme_t::gui_vspace - large_font_total_height)));
}


koord3d halt_info_t::get_weltpos(bool)
{
	return shown_stop.is_bound() ? shown_stop->get_basis_pos3d() : koord3d::invalid;
}


bool halt_info_t::is_weltpos()
{
	const viewport_t *view = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	if(view == nullptr || !shown_stop.is_bound()) {
		return false;
	}
	// True when the view is centred on the stop's tile without a remaining pixel offset.
	return view->get_x_off() == 0 && view->get_y_off() == 0 &&
		view->get_world_position() == view->get_map2d_coord(shown_stop->get_basis_pos3d());
}


void halt_info_t::map_rotate90(sint16 y_size)
{
	koord3d k = stop_view.get_location();
	k.rotate90(y_size);
	stop_view.set_location(k);
}


void halt_info_t::draw(scr_coord pos, scr_size size)
{
	if(!shown_stop.is_bound()) {
		return;
	}
	haltestelle_t *halt = shown_stop.get_rep();
	update_title();

	// The length before and after the call serves as the test for a new waiting list. The area is
	// then measured again, and an open board is rebuilt.
	const uint32 old_len = waiting_text.len();
	halt->get_freight_info(waiting_text);
	bool changed = old_len != waiting_text.len();
	if(departures_button.pressed) {
		// Renews the estimates even when the waiting list stays the same. The old value is tested
		// before it is lowered, so from 5 the condition first holds on the seventh draw.
		// update_departures() sets it back to 5.
		if(refresh_countdown-- < 0) {
			changed = true;
		}
	}
	if(changed) {
		if(departures_button.pressed) {
			// This call empties board_text and writes the board, so the waiting list has to be
			// appended after it. The other way round the list would be lost.
			update_departures();
			board_text.append(waiting_text.get_str());
		}
		text_area.recalc_size();
	}

	// The frame paints first. The status bar, symbols and texts below are drawn on top of it and
	// would otherwise be covered.
	gui_frame_t::draw(pos, size);
	set_dirty();

	const sint16 x0 = pos.x, y0 = pos.y;
	const scr_size ind = gui_theme_t::gui_indicator_size;
	display_fillbox_wh_clip_rgb((sint16)(x0 + 10), (sint16)(y0 + 38), ind.w, ind.h, halt->get_status_farbe(), true);

	sint16 x = (sint16)(x0 + ind.w + 12);
	const skin_desc_t *cargo[3] = {
		halt->get_pax_enabled() ? skinverwaltung_t::passengers : nullptr,
		halt->get_mail_enabled() ? skinverwaltung_t::mail : nullptr,
		halt->get_ware_enabled() ? skinverwaltung_t::goods : nullptr
	};
	// Kept apart from the images: a kind of cargo the stop handles takes up its 10 pixels even if
	// the skin lacks a symbol for it.
	const bool handles[3] = { halt->get_pax_enabled(), halt->get_mail_enabled(), halt->get_ware_enabled() };
	for(int i = 0; i < 3; i++) {
		if(handles[i]) {
			if(cargo[i]) {
				display_color_img(cargo[i]->get_image_id(0), x, (sint16)(y0 + 36), 0, false, false);
			}
			x = (sint16)(x + 10);
		}
	}

	display_station_symbols(*halt, (sint16)(x - 20), (sint16)(y0 - 8));

	scratch_text.clear();
	scratch_text.printf("%s: %u", translator::translate("Storage capacity"), (unsigned)halt->get_capacity(0));
	sint16 cx = (sint16)(x0 + 10);
	const sint16 cy = (sint16)(y0 + 50);
	cx = (sint16)(cx + display_proportional_rgb(cx, cy, scratch_text.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text,
		true));
	// With separate capacities the number printed above is that of passengers, index 0. The loop
	// adds its symbol, then mail and goods with number and symbol. cx grows by each printed width,
	// so the parts line up whatever the digits.
	if(karte_t::world && karte_t::world->get_settings().is_separate_halt_capacities()) {
		const skin_desc_t *symbols[3] = { skinverwaltung_t::passengers, skinverwaltung_t::mail, skinverwaltung_t::goods };
		for(int i = 0; i < 3; i++) {
			if(i > 0) {
				scratch_text.clear();
				scratch_text.printf(",  %u", (unsigned)halt->get_capacity((uint8)i));
				cx = (sint16)(cx + display_proportional_rgb(cx, cy, scratch_text.get_str(), ALIGN_LEFT,
					gui_theme_t::gui_color_text, true));
			}
			if(symbols[i]) {
				display_color_img(symbols[i]->get_image_id(0), cx, cy, 0, false, false);
			}
			cx = (sint16)(cx + 10);
		}
	}

	scratch_text.clear();
	halt->info(scratch_text);
	display_multiline_text_rgb((sint16)(x0 + 10), (sint16)(y0 + large_font_total_height + 53), scratch_text.get_str(),
		gui_theme_t::gui_color_text);
}


sint32 halt_info_t::calc_ticks_until_arrival(convoihandle_t cnv)
{
	if(!cnv.is_bound() || cnv->front() == nullptr) {
		return NO_ESTIMATE;
	}
	// The tiles still to go on the present route. An index beyond the route's end counts as having
	// arrived.
	sint64 tiles = (sint64)cnv->get_route()->get_count() - cnv->front()->get_route_index();
	if(tiles < 0) {
		tiles = 0;
	}
	// The average speed scaled by 900/1024, rounded down: 80 km/h gives 70. An average of 1 gives
	// 0 and so no estimate.
	const uint32 v = (uint32)std::max<sint32>(0, cnv->get_average_kmh()) * 900u / 1024u;
	sint64 extra = 0;
	const struct { uint32 above; sint32 ticks; } steps[] = { { 25, 3276 }, { 50, 1638 }, { 100, 819 } };
	// Each speed limit passed replaces one tile by a fixed time, as long as more than one tile is
	// left. For v = 70 and 50 tiles the first two steps apply, leaving 48 tiles and 3276 + 1638 =
	// 4914 extra ticks.
	for(const auto &s : steps) {
		if(tiles > 1 && v > s.above) {
			tiles--;
			extra += s.ticks;
		}
	}
	if(cnv->get_state() != convoi_t::DRIVING) {
		extra += 25 * (sint64)v;
	}
	const sint64 speed = (sint64)v * 64 / 5;
	if(speed == 0) {
		// nothing moves on average: there is no time to show
		return NO_ESTIMATE;
	}
	// Following that example, the speed is 70 * 64 / 5 = 896, and 48 * 2^20 / 896 + 4914 gives
	// 61087 ticks for a driving convoy. The calculation runs in 64 bits and is capped before it is
	// narrowed to sint32.
	const sint64 result = tiles * (1LL << 20) / speed + extra;
	return (sint32)std::min<sint64>(result, 0x40000000LL);
}


// Binary insertion: low and high lie just outside the range still to be tested, and the entry goes
// in at high. An entry for which compare_hi() is false is put behind the one tested.
void halt_info_t::insert_ordered(vector_tpl<dest_info_t> &list, const dest_info_t &entry)
{
	sint32 low = -1, high = (sint32)list.get_count();
	while(high - low > 1) {
		const sint32 mid = (low + high) / 2;
		if(compare_hi(entry, list[(uint32)mid])) {
			high = mid;
		}
		else {
			low = mid;
		}
	}
	list.insert_at((uint32)high, entry);
}


void halt_info_t::update_departures()
{
	if(!shown_stop.is_bound() || karte_t::world == nullptr) {
		return;
	}
	karte_t *welt = karte_t::world;
	const halthandle_t self = shown_stop;
	// A copy, since the list is emptied next and the earlier estimates are needed to smooth the
	// new ones.
	vector_tpl<dest_info_t> old_arrivals = arrivals;
	departures.clear();
	arrivals.clear();

	// At least 1, because it divides in the next line.
	const uint32 month = std::max<uint32>(1, welt->ticks_per_world_month());
	const uint32 now = welt->get_ticks() % month;
	// Due times count from the start of the month. A time smaller than the last one, say 200 after
	// 9000, means that a new month has begun, and the old estimates would distort the new ones.
	if(now < last_ticks) {
		old_arrivals.clear();
	}
	last_ticks = now;

	// Convoys loading at the stop come first, with a due tick of 0. One without a further stop in
	// its schedule is left out of both lists. The entry_of() tests keep a convoy that is queued
	// twice from being listed twice.
	for(const convoihandle_t &cnv : self->get_loading_queue()) {
		if(!cnv.is_bound() || cnv->get_schedule() == nullptr || cnv->front() == nullptr) {
			continue;
		}
		const halthandle_t next = cnv->get_schedule()->get_next_halt(cnv->get_owner(), self);
		if(!next.is_bound()) {
			continue;
		}
		if(entry_of(departures, cnv) == nullptr) {
			departures.append({ next, 0, cnv });
		}
		const grund_t *gr = welt->lookup(cnv->front()->get_revenue_from());
		const halthandle_t from = gr ? gr->get_halt() : halthandle_t();
		if(from.is_bound() && from != self && entry_of(arrivals, cnv) == nullptr) {
			arrivals.append({ from, 0, cnv });
		}
	}

	auto take = [&](const convoihandle_t &cnv) {
		if(!cnv.is_bound() || cnv->front() == nullptr || cnv->get_schedule() == nullptr) {
			return;
		}
		const convoi_t::states st = cnv->get_state();
		// The range test depends on the order of the states in convoi_t. A state inserted between
		// the two limits would count as driving.
		const bool driving = st == convoi_t::DRIVING ||
			(st >= convoi_t::WAITING_FOR_CLEARANCE && st <= convoi_t::CAN_START_TWO_MONTHS && st != convoi_t::SELF_DESTRUCT);
		if(!driving) {
			return;
		}
		const schedule_t *plan = cnv->get_schedule();
		// Only a convoy whose present schedule entry leads to this stop is on its way here. Others
		// that call here later in their schedule are passed over.
		if(haltestelle_t::get_halt(plan->get_current_entry().pos, cnv->get_owner()) != self) {
			return;
		}
		sint32 t = add_ticks((sint32)now, calc_ticks_until_arrival(cnv));
		const halthandle_t from = haltestelle_t::get_halt(cnv->front()->get_revenue_from(), cnv->get_owner());
		if(from.is_bound()) {
			if(const dest_info_t *old = entry_of(old_arrivals, cnv)) {
				if(old->due_tick != NO_ESTIMATE && t != NO_ESTIMATE) {
					// Three parts old estimate and one part new, so that the shown time does not
					// jump with the speed: 8000 before and 9000 now give (24000 + 9000) / 4 =
					// 8250. A convoy not on the previous board takes the new value as it is.
					t = (sint32)((3 * (sint64)old->due_tick + t) / 4);
				}
			}
			insert_ordered(arrivals, { from, t, cnv });
		}
		const halthandle_t next = plan->get_next_halt(cnv->get_owner(), self);
		if(next.is_bound()) {
			// Built on the smoothed arrival, so both times of a convoy move together. A missing
			// estimate stays missing through add_ticks().
			insert_ordered(departures, { next, add_ticks(t, DEPARTURE_DELAY), cnv });
		}
	};
	// Convoys with a line are reached through the line, those without one through the stop's own
	// convoy list.
	for(const linehandle_t &line : self->get_registered_lines()) {
		if(line.is_bound()) {
			for(const convoihandle_t &cnv : line->get_convoys()) {
				take(cnv);
			}
		}
	}
	for(const convoihandle_t &cnv : self->get_registered_convoys()) {
		take(cnv);
	}

	write_board();
	refresh_countdown = 5;
}


void halt_info_t::write_board()
{
	board_text.clear();
	// In this sort mode a stop is written once per list, with the first entry found for it. The
	// other entries of that stop are skipped.
	const bool once_per_stop = env_t::default_sortmode == freight_list_sorter_t::by_via_sum;
	// The dash shown for a missing time depends on the loaded font and falls back to a hyphen.
	const char *no_time = has_character(0x2014) ? "\xE2\x80\x94" : "-";
	auto write_list = [&](const vector_tpl<dest_info_t> &list) {
		vector_tpl<halthandle_t> written;
		for(const dest_info_t &d : list) {
			if(once_per_stop) {
				if(written.is_contained(d.halt)) {
					continue;
				}
				written.append(d.halt);
			}
			const char *name = d.halt.is_bound() ? d.halt->get_name() : "";
			board_text.printf("  %s %s\n", d.due_tick == NO_ESTIMATE ? no_time : tick_to_string(d.due_tick, false), name);
		}
	};
	if(!departures.empty()) {
		board_text.append(" ");
		board_text.append(translator::translate("Departures to\n"));
		write_list(departures);
		board_text.append("\n ");
	}
	if(!arrivals.empty()) {
		board_text.append(translator::translate("Arrivals from\n"));
		write_list(arrivals);
		board_text.append("\n");
	}
}


// Shifts everything by the chart's height relative to the present layout, so it must be called
// just when the state really changes. Showing twice would move the text down twice. The button
// passes the opposite of its state, and rdwr() calls it on a new window, where the chart is
// hidden.
void halt_info_t::show_hide_statistics(bool show)
{
	chart_button.pressed = show;
	const sint16 d = show ? chart_extra_height : (sint16)-chart_extra_height;
	const scr_size min = get_min_windowsize();
	set_min_windowsize(scr_size(min.w, (sint16)(min.h + d)));
	// The pane moves before set_windowsize() is called, as that method places the button row and
	// the label by the pane's y.
	text_pane.set_pos(text_pane.get_pos() + scr_coord(0, d));
	stop_chart.set_visible(show);
	const scr_size s = get_windowsize();
	set_windowsize(scr_size(s.w, (sint16)(s.h + d)));
	resize(scr_coord(0, 0));
	for(button_t &b : curve_buttons) {
		b.set_visible(show);
	}
}


void halt_info_t::show_hide_departures(bool show)
{
	departures_button.pressed = show;
	if(show) {
		update_departures();
		// The text area reads either the board or the plain waiting list. The switch makes the old
		// measurements wrong, hence the new measuring at the end.
		text_area.set_buf(&board_text);
	}
	else {
		board_text.clear();
		text_area.set_buf(&waiting_text);
	}
	text_area.recalc_size();
}


bool halt_info_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(!shown_stop.is_bound()) {
		return true;
	}
	if(comp == &details_button) {
		// The stop's id makes the number unique per stop, so a second click brings the open
		// details window to the front instead of creating another.
		const ptrdiff_t magic = (ptrdiff_t)wmagic_stop_detail + shown_stop.get_id();
		if(gui_frame_t *open = win_get_magic(magic)) {
			top_win(open);
		}
		else {
			create_win(new halt_detail_t(shown_stop), wt_info, magic);
		}
	}
	else if(comp == &order_button) {
		// Steps through the modes 0 to 3 and back to 0. The choice is kept in the environment too,
		// so that stop windows opened later start with it.
		const uint8 mode = (uint8)((shown_stop->get_freight_sort_mode() + 1) % SORT_MODES);
		env_t::default_sortmode = mode;
		shown_stop->set_freight_sort_mode(mode);
		order_button.set_text(sort_text[mode]);
	}
	else if(comp == &chart_button) {
		show_hide_statistics(!chart_button.pressed);
	}
	else if(comp == &departures_button) {
		show_hide_departures(!departures_button.pressed);
	}
	else if(comp == &name_field) {
		if(std::strcmp(name_buffer, shown_stop->get_name()) != 0) {
			rename_stop();
		}
	}
	else {
		for(int i = 0; i < MAX_HALT_COST; i++) {
			if(comp == &curve_buttons[i]) {
				curve_buttons[i].pressed = !curve_buttons[i].pressed;
				if(curve_buttons[i].pressed) {
					stop_chart.show_curve((uint32)i);
				}
				else {
					stop_chart.hide_curve((uint32)i);
				}
			}
		}
	}
	return true;
}


uint32 halt_info_t::get_rdwr_id()
{
	return (uint32)wmagic_stop_info;
}


void halt_info_t::rdwr(loadsave_t *file)
{
	koord3d stop_pos = shown_stop.is_bound() ? shown_stop->get_basis_pos3d() : koord3d::invalid;
	scr_size size = get_windowsize();
	uint32 flags = 0;
	// One bit per curve button: buttons 0 and 4 pressed give 1 + 16 = 17.
	for(int i = 0; i < MAX_HALT_COST; i++) {
		if(curve_buttons[i].pressed) {
			flags |= 1u << i;
		}
	}
	bool chart_shown = chart_button.pressed;
	bool board_shown = departures_button.pressed;
	sint32 scroll_x = text_pane.get_scroll_x(), scroll_y = text_pane.get_scroll_y();

	stop_pos.rdwr(file);
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	file->rdwr_long(flags);
	// Read straight into the environment, unlike the other values. The range test after loading
	// must therefore run before the new window is made, whose init() uses the mode.
	file->rdwr_byte(env_t::default_sortmode);
	file->rdwr_bool(chart_shown);
	file->rdwr_bool(board_shown);
	file->rdwr_long(scroll_x);
	file->rdwr_long(scroll_y);

	if(file->is_saving() || shown_stop.is_bound()) {
		return;
	}
	if(env_t::default_sortmode >= SORT_MODES) {
		env_t::default_sortmode = 0;
	}
	const halthandle_t halt = restored_stop(stop_pos, "halt_info_t::rdwr()");
	const scr_coord at = win_get_pos(this);
	if(!halt.is_bound()) {
		destroy_win(this);
		return;
	}
	const ptrdiff_t magic = (ptrdiff_t)wmagic_stop_info + halt.get_id();
	if(win_get_magic(magic) == nullptr) {
		halt_info_t *w = new halt_info_t(halt);
		if(create_win(at.x, at.y, w, wt_info, magic) > 0) {
			// saved with the chart shown: the chart's part comes back with it
			const sint16 h = chart_shown ? (sint16)(size.h - w->chart_extra_height) : size.h;
			// Set without the chart's part, because show_hide_statistics() adds it again: with 151
			// pixels for the chart, a saved height of 450 becomes 299 here and 450 after the chart
			// is shown.
			w->set_windowsize(scr_size(size.w, h));
			for(int i = 0; i < MAX_HALT_COST; i++) {
				w->curve_buttons[i].pressed = (flags >> i) & 1;
				if(w->curve_buttons[i].pressed) {
					w->stop_chart.show_curve((uint32)i);
				}
			}
			if(chart_shown) {
				w->show_hide_statistics(true);
			}
			if(board_shown) {
				w->show_hide_departures(true);
			}
			// The text has to be present and measured before the scroll position is set, or there
			// would be nothing to scroll to yet.
			halt->get_freight_info(w->waiting_text);
			w->text_area.recalc_size();
			w->text_pane.set_scroll_position(scroll_x, scroll_y);
		}
	}
	destroy_win(this);
}


bool halt_info_t::shows(const void *thing) const
{
	return (shown_stop.is_bound() && thing == shown_stop.get_rep()) || gui_frame_t::shows(thing);
}

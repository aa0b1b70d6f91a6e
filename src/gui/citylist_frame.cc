// The city list window's rows, sorting and history charts. A row never
// answers for a city that is gone.

#include "citylist_frame.h"

#include <algorithm>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../kelcity.h"
#include "../kelplan.h"
#include "../kelevent.h"
#include "../kelworld.h"
#include "../utils/cbuffer.h"
#include "../utils/numparse.h"
#include "gui_theme.h"
#include "kelwin.h"

using namespace world_list_rows;

// Lists the world's cities as rows sorted by name, size or growth, and plots the world's yearly
// and monthly history in two tabbed charts. The sort order sits in one static value: the frame
// writes it through set_sort(), and compare() reads it while the list is sorted. Each draw has the
// world update its history first, then lets the base class draw, then writes the total population.
// The chart panel depends on show_stats.pressed, which min_height(), list_top() and resize() read,
// so the flag must change before they are called.
int citylist_stats_t::sort_mode = 0;
sint16 citylist_stats_t::h = large_font_total_height;

// Follows the order of sort_mode_t, so index 2, "Growth", is SORT_BY_GROWTH.
const char *const citylist_frame_t::sort_text[citylist_stats_t::SORT_MODES] = { "Name", "citicens", "Growth" };

// The index ties several things together: entry i here, in the colour and type tables, filter
// button i and curve i of both charts are one statistic. A new entry must go in at the same place
// in all three tables.
const char *const citylist_frame_t::hist_type[STATISTICS] = { "citicens", "Growth", "Towns", "Factories", "Convoys",
	"Verkehrsteilnehmer", "ratio_pax", "Passagiere", "sended", "Post", "Arrived", "Goods" };

// Palette indices, not colours; palette() resolves them. Curve i and filter button i use the same
// one, so the buttons serve as the key to the charts.
const uint8 citylist_frame_t::hist_type_color[STATISTICS] = { 215, 136, 79, 71, 53, 87, 103, 100, 175, 171, 191, 189 };

const uint8 citylist_frame_t::hist_type_type[STATISTICS] = { gui_chart_t::STANDARD, gui_chart_t::STANDARD,
	gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::PERCENT,
	gui_chart_t::STANDARD, gui_chart_t::PERCENT, gui_chart_t::STANDARD, gui_chart_t::PERCENT, gui_chart_t::STANDARD };

namespace {

// The ground at the city's centre, or null off the map.
const grund_t *centre_ground(const stadt_t *city)
{
	// Without a world the square is null too, so both cases end in the same null result.
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(city->get_center()) : nullptr;
	return square ? square->get_kartenboden() : nullptr;
}

} // namespace


// --- one row ---

citylist_stats_t::citylist_stats_t(stadt_t *c) : world_object_item_t(c)
{
}


sint64 citylist_stats_t::population(const stadt_t *c)
{
	return c->get_inhabitants();
}


// The weights 5, 4 and 1 add up to 10, so the sum is a weighted mean in tenths. Months of 20, 10
// and 30 give 100 + 40 + 30 = 170, which row_text() shows as 17.0. Widening to sint64 before
// multiplying keeps large values from overflowing.
sint64 citylist_stats_t::growth(const stadt_t *c)
{
	return 5 * (sint64)(sint32)c->get_month_value(0, stadt_t::HIST_GROWTH) +
	       4 * (sint64)(sint32)c->get_month_value(1, stadt_t::HIST_GROWTH) +
	       (sint64)(sint32)c->get_month_value(2, stadt_t::HIST_GROWTH);
}


// "12 Oaks" gives 12 and "(7) Hill" gives 7, while "Oak 5" gives 0 because only the start counts.
// An empty name also gives 0: its terminator fails the first test, and name[1] is read only after
// a "(".
sint64 citylist_stats_t::name_number(const char *name)
{
	if(name[0] >= '0' && name[0] <= '9') {
		return parse_saturating(name, 0, INT32_MAX);
	}
	if(name[0] == '(' && name[1] >= '0' && name[1] <= '9') {
		return parse_saturating(name + 1, 0, INT32_MAX);
	}
	return 0;
}


// The casts are unchecked, so the list must hold nothing but city rows. Equal cities give false
// both ways round, as a strict ordering for sorting requires.
bool citylist_stats_t::compare(const scrollitem_t *aa, const scrollitem_t *bb)
{
	const stadt_t *a = static_cast<const citylist_stats_t *>(aa)->obj;
	const stadt_t *b = static_cast<const citylist_stats_t *>(bb)->obj;
	// Swapping the operands, rather than negating the result, keeps equal cities equal in
	// descending order as well.
	if(sort_mode & SORT_DESCENDING) {
		std::swap(a, b);
	}
	switch(sort_mode & SORT_KEY_MASK) {
		case SORT_BY_SIZE: return population(a) < population(b);
		case SORT_BY_GROWTH: return growth(a) < growth(b);
		// The leading number decides first, so "2 Elm" comes before "10 Ash", which plain text
		// order would reverse. Names without a number count as 0 and come first when ascending;
		// equal numbers fall back to a bytewise, case-sensitive comparison.
		default: {
			const sint64 na = name_number(a->get_name());
			const sint64 nb = name_number(b->get_name());
			if(na != nb) {
				return na < nb;
			}
			return std::strcmp(a->get_name(), b->get_name()) < 0;
		}
	}
}


void citylist_stats_t::row_text(cbuffer_t &buf, const stadt_t *c)
{
	buf.printf("%s: ", c->get_name());
	buf.append((double)population(c), 0);
	buf.append(" (");
	buf.append((double)growth(c) / 10.0, 1);
	buf.append(")");
}


sint16 citylist_stats_t::draw(scr_coord pos, sint16 width, bool selected, bool)
{
	cbuffer_t buf;
	row_text(buf, obj);
	// The x offset leaves room for the position button, drawn next, and a gap on either side. The
	// text is centred in the row: a height of 24 with a font of 14 puts it 5 pixels down.
	display_proportional_clip_rgb((sint16)(pos.x + 2 * gui_theme_t::gui_hspace + gui_theme_t::gui_pos_button_size.w),
		(sint16)(pos.y + (h - large_font_total_height) / 2), buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);
	draw_row_pos_button(pos, width, h, selected);
	tint_if_window_open(obj, pos, scr_size(width, h));
	return width;
}


bool citylist_stats_t::infowin_event(const event_t *ev)
{
	return answer_row_event(ev, h, answers_t{ MOUSE_LEFTBUTTON, false });
}


bool citylist_stats_t::view_place(koord3d &pos) const
{
	// pos is written only when there is ground, so a caller must look at the result before using
	// it.
	const grund_t *gr = centre_ground(obj);
	if(gr) {
		pos = gr->get_pos();
	}
	return gr != nullptr;
}


void citylist_stats_t::open_window()
{
	obj->open_info_window();
}


// --- the window ---

citylist_frame_t::citylist_frame_t() :
	world_list_frame_t("City list", sort_text, citylist_stats_t::SORT_MODES),
	scrolly(gui_scrolled_list_t::windowback_skin)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 L = large_font_total_height;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	const sint16 T = gui_theme_t::gui_titlebar_height;
	const sint16 K = gui_tab_panel_t::header_vsize;
	// y0 is the top of the button row, below two lines of text, and y1 is the top of whatever
	// follows the buttons. y1 equals list_top() while the chart is hidden, so the two formulas
	// must change together.
	const sint16 y0 = (sint16)(top + vs + 2 * L);
	const sint16 y1 = (sint16)(top + 2 * vs + 2 * L + B.h);
	// What is left of CHART_HEIGHT for the chart itself after the tab header, three rows of filter
	// buttons and four gaps. With a header of 18, buttons of 14 and gaps of 4 it is 168 - 18 - 42
	// - 16 = 92.
	const sint16 Q = (sint16)(CHART_HEIGHT - K - 3 * B.h - 4 * vs);
	const sint16 W = standard_width();

	add_sort_buttons(scr_coord(left, (sint16)(top + vs + L)), y0);

	show_stats.init(button_t::roundbox_state, "Chart", scr_coord((sint16)(left + 3 * (B.w + hs)), y0), B);
	show_stats.set_tooltip("Show/hide statistics");
	// Must agree with the tabs and filter buttons, which are hidden below, and be set before
	// min_height() is called at the end.
	show_stats.pressed = false;
	show_stats.attach_listener(this);
	add_component(&show_stats);

	year_month_tabs.set_pos(scr_coord(0, y1));
	year_month_tabs.set_size(scr_size(W, (sint16)(CHART_HEIGHT - 3 * B.h - T)));
	const karte_t *welt = karte_t::world;
	struct chart_of_t { gui_chart_t *chart; const sint64 *history; };
	const chart_of_t charts[2] = {
		{ &chart, welt ? welt->get_finance_history_year() : nullptr },
		{ &mchart, welt ? welt->get_finance_history_month() : nullptr },
	};
	for(const chart_of_t &c : charts) {
		c.chart->set_pos(scr_coord(left, K));
		c.chart->set_size(scr_size((sint16)(4 * B.w + 3 * hs), Q));
		c.chart->set_dimension(12, 9);
		c.chart->set_background(gui_theme_t::gui_color_chart_background);
		// Without a world the charts are still placed and sized but get no curves.
		if(c.history) {
			for(int i = 0; i < STATISTICS; i++) {
				// Curves are added in the order of i, because other_action() later shows and hides
				// them by that same number.
				c.chart->add_curve(palette(hist_type_color[i]), c.history, 12, i, 12, hist_type_type[i], false, true,
					i == 1 ? 1 : 0);
			}
		}
	}
	year_month_tabs.add_tab(&chart, translator::translate("Years"));
	year_month_tabs.add_tab(&mchart, translator::translate("Months"));
	year_month_tabs.set_visible(false);
	add_component(&year_month_tabs);

	for(int i = 0; i < STATISTICS; i++) {
		button_t &b = filter_buttons[i];
		// Four buttons to a row: button 6 lands in column 2 of row 1, counted from 0. The y offset
		// comes to y1 + K + Q, just below the chart.
		b.init(button_t::box_state, hist_type[i],
			scr_coord((sint16)(left + (i % 4) * (B.w + hs)),
				(sint16)(top + Q + B.h + 2 * (vs + L) + K + (i / 4) * (B.h + vs))),
			B);
		b.background_color = palette(hist_type_color[i]);
		b.pressed = false;
		b.set_visible(false);
		b.attach_listener(this);
		add_component(&b);
	}

	scrolly.set_pos(scr_coord(0, y1));
	add_component(&scrolly);

	set_list_sizes(scr_size(W, standard_height()), scr_size(W, min_height()));
}


citylist_frame_t::~citylist_frame_t()
{
}


sint16 citylist_frame_t::min_height() const
{
	return (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_button_size.h + 2 * gui_theme_t::gui_vspace +
	                2 * large_font_total_height + gui_theme_t::gui_titlebar_height + 3 * row_height() +
	                (show_stats.pressed ? CHART_HEIGHT : 0));
}


sint16 citylist_frame_t::list_top() const
{
	// The same sum as y1 in the constructor, plus the chart panel while it is open.
	return (sint16)(gui_theme_t::gui_frame_top + 2 * gui_theme_t::gui_vspace + 2 * large_font_total_height +
	                gui_theme_t::gui_button_size.h + (show_stats.pressed ? CHART_HEIGHT : 0));
}


void citylist_frame_t::resize(const scr_coord delta)
{
	// The base class goes first, since the window size read next must be the new one.
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	scrolly.set_pos(scr_coord(0, list_top()));
	// This is the window height less the title bar and list_top(); the title bar is part of size.h
	// but not of the component positions.
	const sint32 hgt = size.h - gui_theme_t::gui_button_size.h - gui_theme_t::gui_titlebar_height -
	                   (gui_theme_t::gui_frame_top + 2 * gui_theme_t::gui_vspace + 2 * large_font_total_height) -
	                   (show_stats.pressed ? CHART_HEIGHT : 0);
	// A window shorter than its fixed parts gives the list height 0 instead of a negative one.
	scrolly.set_size(scr_size(size.w, (sint16)std::max<sint32>(0, hgt)));
	set_dirty();
}


void citylist_frame_t::update_rows()
{
	if(const karte_t *welt = karte_t::world) {
		rebuild_rows<citylist_stats_t>(scrolly, shown_cities, welt->get_cities());
	}
}


void citylist_frame_t::draw(scr_coord pos, scr_size size)
{
	// Runs before the base class draws, so the charts and the total below show the updated
	// figures.
	if(karte_t *welt = karte_t::world) {
		welt->update_history();
	}
	world_list_frame_t::draw(pos, size);

	if(const karte_t *welt = karte_t::world) {
		cbuffer_t buf;
		buf.append(translator::translate("Total inhabitants:"));
		buf.append((double)welt->get_finance_history_month(0, 0), 0);
		display_proportional_rgb((sint16)(pos.x + gui_theme_t::gui_frame_left),
			(sint16)(pos.y + gui_theme_t::gui_frame_top + gui_theme_t::gui_titlebar_height), buf.get_str(), ALIGN_LEFT,
			gui_theme_t::gui_color_text, true);
	}
}


int citylist_frame_t::get_sort_key() const
{
	return citylist_stats_t::sort_mode & citylist_stats_t::SORT_KEY_MASK;
}


bool citylist_frame_t::is_descending() const
{
	return (citylist_stats_t::sort_mode & citylist_stats_t::SORT_DESCENDING) != 0;
}


// Replaces the whole value, so the former direction is lost. Key 2 descending gives 0x82, from
// which get_sort_key() reads 2 again; a key must stay within SORT_KEY_MASK to keep clear of the
// direction bit.
void citylist_frame_t::set_sort(int key, bool descending)
{
	citylist_stats_t::sort_mode = key | (descending ? citylist_stats_t::SORT_DESCENDING : 0);
}


bool citylist_frame_t::other_action(gui_action_creator_t *comp, value_t)
{
	if(comp == &show_stats) {
		show_stats.pressed = !show_stats.pressed;
		year_month_tabs.set_visible(show_stats.pressed);
		set_min_windowsize(scr_size(get_windowsize().w, min_height()));
		for(button_t &b : filter_buttons) {
			b.set_visible(show_stats.pressed);
		}
		// A zero delta keeps the requested size change at nothing but still runs the layout, which
		// moves the list below or back over the chart panel.
		resize(scr_coord(0, 0));
		return false;
	}
	for(int i = 0; i < STATISTICS; i++) {
		if(comp == &filter_buttons[i]) {
			const bool was_pressed = filter_buttons[i].pressed;
			filter_buttons[i].pressed = !was_pressed;
			// Both charts are switched together, so changing tabs keeps the same selection of
			// curves.
			if(was_pressed) {
				chart.hide_curve((uint32)i);
				mchart.hide_curve((uint32)i);
			}
			else {
				chart.show_curve((uint32)i);
				mchart.show_curve((uint32)i);
			}
		}
	}
	return false;
}

// The convoy window: view, figures, bars, freight and chart. Every change
// to the game is sent as a tool command.

#include "convoi_info.h"

#include <algorithm>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/schedule.h"
#include "../dataobj/translator.h"
#include "../display/clip.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "../vehicle/vehicle.h"
#include "convoi_detail.h"
#include "gui_theme.h"
#include "kelwin.h"


// Indexed by the sort mode, which is kept within 0 to 3 by taking it modulo 4 wherever a caption
// is picked.
const char *const convoi_info_t::sort_text[4] = { "Zielort", "via", "via Menge", "Menge" };

namespace {

// The three tables below run in parallel. Index i is also the column of the finance history that
// curve i plots and the bit that stands for it in saved windows, so reordering entries changes the
// meaning of old saves.
const char cost_type[convoi_info_t::CURVES][64] = {
	"Free Capacity", "Transported", "Revenue", "Operation", "Profit", "Distance", "Maxspeed", "Way toll"
};
const uint8 cost_type_color[convoi_info_t::CURVES] = { 157, 171, 142, 132, 6, 87, 53, 157 };
// True for amounts of money, which the chart gets as MONEY curves with a last argument of 2
// instead of 0.
const bool cost_type_money[convoi_info_t::CURVES] = { false, false, true, true, true, false, false, true };

const uint8 COLOR_LOAD_LIMIT = 171;
const uint8 COLOR_BAR = 140;

// Quarter km/h of an internal speed.
sint32 quarter_kmh(sint32 speed) { return (speed * 20 + 31) >> 6; }
// Whole km/h: 5/64 of the internal speed, with 31 added to round to the nearest. A speed of 1024
// gives 5151 >> 6 = 80, where quarter_kmh gives 320.
sint32 kmh(sint32 speed) { return (speed * 5 + 31) >> 6; }

sint16 view_width() { return (sint16)std::max<sint32>(64, base_tile_raster_width); }
// Seven eighths of the tile raster, so a raster of 128 gives 112. The floor of 56 fits the floor
// of 64 for the width, as both take over below a raster of 64.
sint16 view_height() { return (sint16)std::max<sint32>(56, base_tile_raster_width * 7 / 8); }
sint16 col(int k) { return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace)); }
// Top of the first text line and of the view, below the name field. It does not include the title
// bar; code that draws directly must add that, as draw() does.
sint16 row0() { return (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace); }
// The button row lies below the view and below the five text lines beside
// it (speed, profit, weight, destination, line), whichever ends lower.
sint16 row_buttons()
{
	// With a font line of 14 and a vspace of 4, the text needs 74 pixels: it decides the row for a
	// view 56 high, while a view 112 high pushes the buttons down.
	return (sint16)(row0() + std::max<sint16>(view_height(), (sint16)(5 * large_font_total_height + gui_theme_t::gui_vspace)));
}
sint16 opening_width()
{
	// Three button columns and a fourth as wide as the view or a button, whichever is wider,
	// because that column holds the view, the follow button and the details button.
	return (sint16)(gui_theme_t::gui_frame_left + 3 * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace)
		+ std::max(view_width(), gui_theme_t::gui_button_size.w) + gui_theme_t::gui_frame_right);
}

system_color_t palette(uint8 index) { return specialcolormap_all_day[index]; }

} // namespace


convoi_info_t::convoi_info_t(convoihandle_t cnv_) :
	gui_frame_t(title, cnv_.is_bound() ? cnv_->get_owner() : nullptr),
	cnv(cnv_),
	view(cnv_.is_bound() ? cnv_->front() : nullptr, scr_size(view_width(), view_height())),
	text(&freight_info),
	scrolly(&text)
{
	init_components();
}


// Makes a window without a convoy, for rdwr() to load into. On loading, rdwr() opens a proper
// window for the stored convoy and destroys this one.
convoi_info_t::convoi_info_t() :
	gui_frame_t(title, nullptr),
	view(nullptr, scr_size(64, 64)),
	text(&freight_info),
	scrolly(&text)
{
	init_components();
}


// Shared by both constructors, so every read of the convoy here has to allow for an unbound
// handle. The final positions of several parts come from set_windowsize(), which needs the scroll
// area placed first.
void convoi_info_t::init_components()
{
	const bool bound = cnv.is_bound();
	// Speeds are held in quarter km/h, which gives the bar and the running average in draw() finer
	// steps than whole km/h.
	mean_convoi_speed = bound ? quarter_kmh(cnv->get_akt_speed()) : 0;
	max_convoi_speed = bound ? quarter_kmh(cnv->get_min_top_speed()) : 0;
	cnv_route_index = 0;
	loading_level = bound ? cnv->get_loading_level() : 0;
	loading_limit = bound ? cnv->get_loading_limit() : 0;
	line_bound = false;
	depot_search_frames = 0;
	profit_color = gui_theme_t::gui_color_text_minus;
	cnv_name[0] = 0;
	old_cnv_name[0] = 0;
	title[0] = 0;

	const sint16 fl = gui_theme_t::gui_frame_left;
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 L = large_font_total_height;
	const sint16 W0 = opening_width();
	const sint16 yb = row_buttons();

	if(bound) {
		utf8_copy_cut(title, cnv->get_name(), sizeof(title));
		utf8_copy_cut(cnv_name, cnv->get_internal_name(), sizeof(cnv_name));
		// Remembers the name the edit started from; rename_cnv() compares it with the convoy's
		// current name to notice a change made elsewhere.
		std::memcpy(old_cnv_name, cnv_name, sizeof(cnv_name));
	}
	input.set_pos(scr_coord(fl, gui_theme_t::gui_frame_top));
	input.set_text(cnv_name, sizeof(cnv_name));
	input.attach_listener(this);
	add_component(&input);

	add_component(&view);

	button.init(button_t::roundbox, "Fahrplan", scr_coord(col(0), yb));
	button.set_tooltip("Alters a schedule.");
	button.attach_listener(this);
	add_component(&button);

	go_home_button.init(button_t::roundbox_state, "go home", scr_coord(col(1), yb));
	go_home_button.set_tooltip("Sends the convoi to the last depot it departed from!");
	go_home_button.attach_listener(this);
	add_component(&go_home_button);

	no_load_button.init(button_t::roundbox_state, "no load", scr_coord(col(2), yb));
	no_load_button.set_tooltip("No goods are loaded onto this convoi.");
	no_load_button.attach_listener(this);
	add_component(&no_load_button);

	// The x of 0 is provisional: set_windowsize() moves this button below the view, which sits at
	// the right edge.
	follow_button.init(button_t::roundbox_state, "follow me", scr_coord(0, yb), scr_size(view_width(), bh));
	follow_button.set_tooltip("Follow the convoi on the map.");
	follow_button.attach_listener(this);
	add_component(&follow_button);

	// Without a convoy there is no history, so the chart gets no curves, but the buttons are still
	// made because rdwr() and the layout use them.
	const sint64 *history = bound ? cnv->get_finance_history() : nullptr;
	chart.set_pos(scr_coord(fl, (sint16)(yb + bh + 11)));
	chart.set_size(scr_size((sint16)(W0 - fl - gui_theme_t::gui_frame_right), 100));
	chart.set_dimension(12, 0);
	chart.set_visible(false);
	chart.set_background(gui_theme_t::gui_color_chart_background);
	for(int i = 0; i < CURVES; i++) {
		// Four buttons to a row: curve 5 lands in column 1 of the second row. The 111 is the
		// chart's offset of 11 plus its height of 100.
		filter_buttons[i].init(button_t::box_state, cost_type[i],
			scr_coord(col(i % 4), (sint16)(yb + bh + vs + 111 + (i / 4) * (bh + vs))));
		filter_buttons[i].background_color = palette(cost_type_color[i]);
		filter_buttons[i].pressed = false;
		filter_buttons[i].set_visible(false);
		filter_buttons[i].attach_listener(this);
		add_component(&filter_buttons[i]);
		if(history) {
			chart.add_curve(palette(cost_type_color[i]), history, MAX_CONVOI_COST, i, 12,
				cost_type_money[i] ? gui_chart_t::MONEY : gui_chart_t::STANDARD, false, true,
				cost_type_money[i] ? 2 : 0);
		}
	}
	add_component(&chart);
	// How far the scroll area moves when the chart opens. It works out as 111 + 2 * bh + 3 * vs,
	// so 151 for buttons 14 high and a vspace of 4.
	statistics_height = (sint16)(filter_buttons[CURVES - 1].get_pos().y + bh + vs + 11 - chart.get_pos().y);

	sort_label.set_text("loaded passenger/freight");
	sort_label.set_color(gui_theme_t::gui_color_text);
	add_component(&sort_label);

	sort_button.init(button_t::roundbox, sort_text[env_t::default_sortmode % 4]);
	sort_button.set_tooltip("Sort by");
	sort_button.attach_listener(this);
	add_component(&sort_button);

	toggler.init(button_t::roundbox_state, "Chart");
	toggler.set_tooltip("Show/hide statistics");
	toggler.attach_listener(this);
	add_component(&toggler);

	details_button.init(button_t::roundbox_state, "Details");
	details_button.set_tooltip("Vehicle details");
	details_button.attach_listener(this);
	add_component(&details_button);

	// Leaves room for the button row, the label and the sort row. set_windowsize() places the last
	// two upwards from here, which puts the label one vspace below the button row.
	scrolly.set_pos(scr_coord(fl, (sint16)(yb + L + 3 * vs + 2 * bh)));
	scrolly.set_show_scroll_x(true);
	add_component(&scrolly);

	// The bars are given the addresses of members, so draw() moves them just by updating those
	// values.
	filled_bar.add_color_value(&loading_limit, palette(COLOR_LOAD_LIMIT));
	filled_bar.add_color_value(&loading_level, palette(COLOR_BAR));
	add_component(&filled_bar);

	speed_bar.set_base(max_convoi_speed);
	speed_bar.set_vertical(false);
	speed_bar.add_color_value(&mean_convoi_speed, palette(COLOR_BAR));
	add_component(&speed_bar);

	route_bar.add_color_value(&cnv_route_index, palette(COLOR_BAR));
	add_component(&route_bar);

	// Prepared but not added here: draw() adds it once the convoy has a line and its owner is the
	// active player.
	line_button.init(button_t::pos_button, nullptr, scr_coord(fl, (sint16)(row0() + 4 * L)));
	line_button.attach_listener(this);

	if(bound) {
		// Brings the convoy's freight order in line with the caption already on the sort button.
		cnv->set_sortby(env_t::default_sortmode);
	}

	const sint16 scrollbar = gui_theme_t::gui_scrollbar_size.h;
	set_windowsize(scr_size(W0, (sint16)(view_height() + scrollbar + 208)));
	set_min_windowsize(scr_size(W0, (sint16)(view_height() + scrollbar + 131)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


convoi_info_t::~convoi_info_t()
{
	// Closing the window submits a name still being edited. Without a bound convoy this does
	// nothing.
	rename_cnv();
}


// Decides whether the controls that change the convoy work: its owner must be the active player
// and must not be locked.
bool convoi_info_t::is_owner_active() const
{
	const karte_t *welt = karte_t::world;
	const player_t *owner = cnv.is_bound() ? cnv->get_owner() : nullptr;
	return welt && owner && owner == welt->get_active_player() && !owner->is_locked();
}


// The ground of the stop the convoy is heading for, used to tell whether that is a depot. It can
// be null, so callers have to check.
grund_t *convoi_info_t::current_entry_ground() const
{
	const schedule_t *schedule = cnv.is_bound() ? cnv->get_schedule() : nullptr;
	if(schedule == nullptr || karte_t::world == nullptr) {
		return nullptr;
	}
	return karte_t::world->lookup(schedule->get_current_entry().pos);
}


// Takes the convoy's name afresh into the title, the edit field and the comparison copy. Text
// typed but not yet submitted is lost.
void convoi_info_t::reset_cnv_name()
{
	if(!cnv.is_bound()) {
		return;
	}
	utf8_copy_cut(title, cnv->get_name(), sizeof(title));
	utf8_copy_cut(cnv_name, cnv->get_internal_name(), sizeof(cnv_name));
	std::memcpy(old_cnv_name, cnv_name, sizeof(cnv_name));
	input.set_text(cnv_name, sizeof(cnv_name));
	set_dirty();
}


void convoi_info_t::rename_cnv()
{
	karte_t *welt = karte_t::world;
	if(!cnv.is_bound() || welt == nullptr || cnv_name[0] == 0) {
		return;
	}
	const char *current = cnv->get_internal_name();
	// Nothing is sent if the name is unchanged, or if the convoy was renamed elsewhere meanwhile.
	// If the window started from "A", the user typed "B" and the convoy is now "C", then "C"
	// stays.
	if(std::strcmp(cnv_name, current) == 0 || std::strcmp(old_cnv_name, current) != 0) {
		return;
	}
	cbuffer_t param;
	// Convoy 12 and the text "Express" give "c12,Express".
	param.printf("c%u,%s", (unsigned)cnv.get_id(), cnv_name);
	tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
	tool->default_param = param.get_str();
	welt->set_tool(tool, cnv->get_owner());
	delete tool;
	// Prevents a second command while the convoy still bears its former name, for example on Enter
	// followed by closing the window: the copy then differs from the current name and the check
	// above returns.
	std::memcpy(old_cnv_name, cnv_name, sizeof(cnv_name));
}


void convoi_info_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	// The layout follows the size the base class holds after the call, not the argument.
	const scr_size s = get_windowsize();
	const sint16 fl = gui_theme_t::gui_frame_left;
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 L = large_font_total_height;

	input.set_size(scr_size((sint16)(s.w - fl - gui_theme_t::gui_frame_right), gui_theme_t::gui_edit_size.h));
	const sint16 vx = (sint16)(s.w - fl - view_width());
	view.set_pos(scr_coord(vx, row0()));
	follow_button.set_pos(scr_coord(vx, row_buttons()));

	const scr_coord sp = scrolly.get_pos();
	sint16 h = (sint16)(s.h - sp.y);
	if(has_title()) {
		h = (sint16)(h - gui_theme_t::gui_titlebar_height);
	}
	// A window too short to reach the scroll area gives it height 0 instead of a negative one.
	scrolly.set_size(scr_size((sint16)(s.w - sp.x), std::max<sint16>(h, 0)));

	// This row and the label hang from the top of the scroll area, so they move along when
	// show_hide_statistics() shifts it.
	const sint16 ys = sp.y;
	sort_button.set_pos(scr_coord(col(0), (sint16)(ys - bh - vs)));
	toggler.set_pos(scr_coord(col(2), (sint16)(ys - bh - vs)));
	details_button.set_pos(scr_coord(col(3), (sint16)(ys - bh - vs)));
	sort_label.set_pos(scr_coord(fl, (sint16)(ys - bh - 2 * vs - L)));

	const sint16 ih = gui_theme_t::gui_indicator_size.h;
	const sint16 y = (sint16)(row0() + (L - ih) / 2);
	// Bars run from x 170 to 5 pixels before the view: with the view at 300 they are 125 wide and
	// end at 295. Below 175 the width is 0.
	const sint16 bar_w = (sint16)std::max(0, vx - 175);
	speed_bar.set_pos(scr_coord(170, y));
	speed_bar.set_size(scr_size(bar_w, ih));
	filled_bar.set_pos(scr_coord(170, (sint16)(y + 2 * L)));
	filled_bar.set_size(scr_size(bar_w, ih));
}


// Call this only when the state really changes: the offsets are added to the present sizes, so
// showing twice would move everything twice.
void convoi_info_t::show_hide_statistics(bool show)
{
	toggler.pressed = show;
	const sint16 d = show ? statistics_height : (sint16)-statistics_height;
	scr_size min = get_min_windowsize();
	set_min_windowsize(scr_size(min.w, (sint16)(min.h + d)));
	// Has to happen before set_windowsize(), which derives the scroll area's height and the rows
	// above it from this position.
	scrolly.set_pos(scr_coord(scrolly.get_pos().x, (sint16)(scrolly.get_pos().y + d)));
	chart.set_visible(show);
	const scr_size s = get_windowsize();
	const sint16 L = large_font_total_height;
	set_windowsize(scr_size(s.w, (sint16)(s.h + d + (show ? L : -L))));
	resize(scr_coord(0, 0));
	for(button_t &b : filter_buttons) {
		b.set_visible(show);
	}
}


// With set, toggles whether the map follows this convoy and returns an invalid position; without
// it, just reports where the convoy is.
koord3d convoi_info_t::get_weltpos(bool set)
{
	if(!cnv.is_bound()) {
		return koord3d::invalid;
	}
	if(!set) {
		return cnv->get_pos();
	}
	viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	if(vp) {
		vp->set_follow_convoi(vp->get_follow_convoi() == cnv ? convoihandle_t() : cnv);
	}
	return koord3d::invalid;
}


bool convoi_info_t::is_weltpos()
{
	const viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	return vp && cnv.is_bound() && vp->get_follow_convoi() == cnv;
}


void convoi_info_t::draw(scr_coord pos, scr_size size)
{
	if(!cnv.is_bound() || cnv->front() == nullptr) {
		// The window may be gone after this call, so no member may be touched any more.
		destroy_win(this);
		return;
	}
	karte_t *welt = karte_t::world;
	view.set_obj(cnv->front());
	loading_level = cnv->get_loading_level();
	loading_limit = cnv->get_loading_limit();
	if(depot_search_frames > 0) {
		depot_search_frames--;
	}

	if(is_owner_active()) {
		const bool has_line = cnv->get_line().is_bound();
		// line_bound mirrors whether the button is among the components, so it is added and
		// removed once per change and not on every frame.
		if(has_line && !line_bound) {
			add_component(&line_button);
			line_bound = true;
		}
		else if(!has_line && line_bound) {
			remove_component(&line_button);
			line_bound = false;
		}
		button.enabled = true;
		no_load_button.enabled = true;
		go_home_button.enabled = !is_depot_search_pending();
		// Shows as pressed while the convoy is heading for a depot. If no ground is found, the
		// last state stays.
		if(const grund_t *gr = current_entry_ground()) {
			go_home_button.pressed = gr->get_depot() != nullptr;
		}
		details_button.pressed = win_get_magic((ptrdiff_t)wmagic_convoy_detail + cnv.get_id()) != nullptr;
		no_load_button.pressed = cnv->get_no_load();
	}
	else {
		if(line_bound) {
			remove_component(&line_button);
			line_bound = false;
		}
		button.enabled = false;
		go_home_button.enabled = false;
		no_load_button.enabled = false;
	}
	follow_button.pressed = is_weltpos();

	const uint32 old_len = freight_info.len();
	cnv->get_freight_info(freight_info);
	// The length is taken before the text is refilled; the text component is measured again only
	// when it differs.
	if(old_len != freight_info.len()) {
		text.recalc_size();
	}

	const route_t *route = cnv->get_route();
	// The cast comes before the subtraction, so an empty route gives -1 and not a huge unsigned
	// number. A route of 11 tiles gives a base of 10.
	route_bar.set_base((sint32)route->get_count() - 1);
	cnv_route_index = (sint32)cnv->front()->get_route_index() - 1;

	// Draws the components first; the text lines below are then painted over the window by hand,
	// in screen coordinates.
	gui_frame_t::draw(pos, size);

	const sint16 title = has_title() ? gui_theme_t::gui_titlebar_height : 0;
	const clip_rect_t old_clip = display_get_clip_wh();
	display_set_clip_wh((sint16)(pos.x + 1), (sint16)(pos.y + title), (sint16)(size.w - 2), (sint16)(size.h - title));

	const sint16 L = large_font_total_height;
	const sint16 x = (sint16)(pos.x + gui_theme_t::gui_frame_left);
	const sint16 y0 = (sint16)(pos.y + title + row0());

	// line 0: speed
	mean_convoi_speed = (quarter_kmh(cnv->get_akt_speed()) + mean_convoi_speed) / 2;
	info_buf.clear();
	// Rounds up to whole km/h, since the halving average above cuts off fractions. At a steady 320
	// quarters it climbs no higher than 319, and (319 + 3) / 4 still shows 80.
	info_buf.printf(translator::translate("%i km/h (max. %ikm/h)"), (int)((mean_convoi_speed + 3) / 4),
		(int)kmh(cnv->get_min_top_speed()));
	display_proportional_clip_rgb(x, y0, info_buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);

	// line 1: profit and running cost
	{
		const sint16 y = (sint16)(y0 + L);
		const char *caption = translator::translate("Gewinn");
		const int w1 = display_proportional_clip_rgb(x, y, caption, ALIGN_LEFT, gui_theme_t::gui_color_text, true);
		char money[NUMBER_TEXT_SIZE];
		money_to_string(money, (double)cnv->get_jahresgewinn() / 100.0);
		// A profit of exactly zero gets the minus colour.
		profit_color = cnv->get_jahresgewinn() > 0 ? gui_theme_t::gui_color_text_plus : gui_theme_t::gui_color_text_minus;
		const int w2 = display_proportional_clip_rgb((sint16)(x + w1 + 5), y, money, ALIGN_LEFT, profit_color, true);
		char cost[NUMBER_TEXT_SIZE];
		money_to_string(cost, (double)cnv->get_running_cost() / 100.0);
		info_buf.clear();
		info_buf.printf("(%s/km)", cost);
		display_proportional_clip_rgb((sint16)(x + w1 + w2 + 10), y, info_buf.get_str(), ALIGN_LEFT,
			gui_theme_t::gui_color_text, true);
	}

	// line 2: weight
	info_buf.clear();
	info_buf.append(translator::translate("Gewicht"));
	info_buf.append(": ");
	info_buf.append((double)cnv->get_sum_total_weight() / 1000.0, 1);
	info_buf.append("t (");
	// The bracket holds the total less the convoy's own sum of weights: 52400 and 40000 print as
	// "52.4t (12.4t)".
	info_buf.append((double)(cnv->get_sum_total_weight() - cnv->get_sum_weight()) / 1000.0, 1);
	info_buf.append("t)");
	display_proportional_clip_rgb(x, (sint16)(y0 + 2 * L), info_buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text,
		true);

	// line 3: destination, and the route bar after it
	{
		info_buf.clear();
		info_buf.append(translator::translate("Fahrtziel"));
		if(const schedule_t *schedule = cnv->get_schedule()) {
			schedule_t::gimme_stop_name(info_buf, welt, cnv->get_owner(), schedule->get_current_entry(), 34);
		}
		const sint16 y = (sint16)(y0 + 3 * L);
		const int w = display_proportional_clip_rgb(x, y, info_buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text,
			true);
		const sint16 ih = gui_theme_t::gui_indicator_size.h;
		// Lines up with the other bars at 170 unless the destination text is longer: a left margin
		// of 10 and a text of 200 put the bar at 213.
		const sint16 bx = (sint16)(std::max(167, gui_theme_t::gui_frame_left + w) + 3);
		// Component positions leave out the window position and title bar, unlike y above. The
		// components are already drawn, so the new place shows from the next frame.
		route_bar.set_pos(scr_coord(bx, (sint16)(row0() + 3 * L + (L - ih) / 2)));
		route_bar.set_size(scr_size((sint16)std::max(0, view.get_pos().x - gui_theme_t::gui_hspace - bx), ih));
	}

	// line 4: the line served
	if(line_bound || cnv->get_line().is_bound()) {
		const linehandle_t line = cnv->get_line();
		if(line.is_bound()) {
			const sint16 y = (sint16)(y0 + 4 * L);
			// Indents the text by a button's height to keep the place of the line button free,
			// even when another company's convoy is shown without it.
			const sint16 bw = gui_theme_t::gui_button_size.h;
			const int w = display_proportional_clip_rgb((sint16)(x + bw), y, translator::translate("Serves Line:"),
				ALIGN_LEFT, gui_theme_t::gui_color_text, true);
			display_proportional_clip_rgb((sint16)(x + bw + w + gui_theme_t::gui_hspace), y, line->get_name(), ALIGN_LEFT,
				line->get_state_color(), true);
		}
	}
	// Restores the clipping saved above, as whatever is drawn next relies on it.
	display_set_clip_wh(old_clip.x, old_clip.y, old_clip.w, old_clip.h);
}


// Ignores everything once the convoy is gone. The name, sort and line controls do their work and
// still fall through to return false.
bool convoi_info_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(!cnv.is_bound()) {
		return false;
	}
	karte_t *welt = karte_t::world;
	if(comp == &follow_button) {
		get_weltpos(true);
		return true;
	}
	if(comp == &details_button) {
		// The magic contains the convoy id, so a second click raises the open detail window
		// instead of making another. draw() uses the same value for the pressed state.
		const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_detail + cnv.get_id();
		if(gui_frame_t *open = win_get_magic(magic)) {
			top_win(open);
		}
		else {
			create_win(20, 20, new convoi_detail_t(cnv), wt_info, magic);
		}
		return true;
	}
	if(comp == &line_button && cnv->get_line().is_bound()) {
		player_t *owner = cnv->get_owner();
		owner->get_line_list().show_lineinfo(owner, cnv->get_line());
		if(welt) {
			welt->set_dirty();
		}
	}
	if(comp == &input) {
		rename_cnv();
	}
	if(comp == &sort_button) {
		// Steps 0, 1, 2, 3 and back to 0. The mode also becomes the default that windows opened
		// later start with.
		const uint8 mode = (uint8)((cnv->get_sortby() + 1) % 4);
		env_t::default_sortmode = mode;
		sort_button.set_text(sort_text[mode]);
		cnv->set_sortby(mode);
	}
	if(is_owner_active()) {
		if(comp == &button) {
			cnv->call_convoi_tool('f');
			return true;
		}
		if(comp == &no_load_button) {
			// A click during a pending depot search is swallowed: it counts as handled but sends
			// nothing.
			if(!is_depot_search_pending()) {
				cnv->call_convoi_tool('n');
			}
			return true;
		}
		if(comp == &go_home_button) {
			if(is_depot_search_pending() || cnv->get_state() == convoi_t::EDIT_SCHEDULE) {
				return true;
			}
			const grund_t *gr = current_entry_ground();
			if(gr && gr->get_depot() == nullptr) {
				depot_search_frames = DEPOT_SEARCH_FRAMES;
				cnv->call_convoi_tool('d');
			}
			else if(const schedule_t *schedule = cnv->get_schedule()) {
				// heading for a depot already: going home again cancels it
				schedule_t *copy = const_cast<schedule_t *>(schedule)->copy();
				// Works on a copy because the convoy's own schedule may change only through the
				// tool command. The shortened copy is sent as text and then deleted here.
				copy->remove();
				cbuffer_t buf;
				copy->sprintf_schedule(buf);
				cnv->call_convoi_tool('g', buf.get_str());
				delete copy;
			}
			return true;
		}
	}
	if(comp == &toggler) {
		// The button still holds the old state here; show_hide_statistics() sets the new one.
		show_hide_statistics(!toggler.pressed);
		return true;
	}
	for(int i = 0; i < CURVES; i++) {
		if(comp == &filter_buttons[i]) {
			filter_buttons[i].pressed = !filter_buttons[i].pressed;
			if(filter_buttons[i].pressed) {
				chart.show_curve((uint32)i);
			}
			else {
				chart.hide_curve((uint32)i);
			}
			return true;
		}
	}
	return false;
}


uint32 convoi_info_t::get_rdwr_id()
{
	return (uint32)wmagic_convoy_info;
}


// Saving and loading run through the same calls, so their order is the file format. On loading,
// the values are then applied to a newly made window.
void convoi_info_t::rdwr(loadsave_t *file)
{
	convoihandle_t handle = cnv;
	sint16 w = get_windowsize().w, h = get_windowsize().h;
	convoi_detail_t::rdwr_convoy_and_size(file, handle, w, h);
	uint32 flags = 0;
	for(int i = 0; i < CURVES; i++) {
		if(filter_buttons[i].pressed) {
			// Bit i stands for curve i: curves 0 and 2 switched on give 5.
			flags |= 1u << i;
		}
	}
	file->rdwr_long(flags);
	file->rdwr_byte(env_t::default_sortmode);
	bool stats = toggler.pressed;
	file->rdwr_bool(stats);
	sint32 xoff = scrolly.get_scroll_x(), yoff = scrolly.get_scroll_y();
	file->rdwr_long(xoff);
	file->rdwr_long(yoff);

	if(!file->is_loading()) {
		return;
	}
	// The mode was read straight into the global setting, so it is brought back into the range of
	// sort_text before use.
	env_t::default_sortmode %= 4;
	if(handle.is_bound() && handle->front() != nullptr) {
		const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_info + handle.get_id();
		// Closes a window already open for this convoy, since the new one takes the same magic.
		destroy_win(magic);
		convoi_info_t *win = new convoi_info_t(handle);
		const scr_coord at = win_get_pos(this);
		create_win(at.x, at.y, win, wt_info, magic);
		if(stats) {
			// The saved height includes the open chart, and show_hide_statistics(true) further
			// down adds room for it again.
			h = (sint16)(h - 170);
		}
		win->set_windowsize(scr_size(w, h));
		const uint32 version = file->get_version();
		// Older saves know fewer curves. Version 112007 has 7 bits, so bit 7, the way toll, is
		// ignored there.
		const int bits = version <= 111000 ? 6 : version <= 112007 ? 7 : 8;
		for(int i = 0; i < bits; i++) {
			if(flags & (1u << i)) {
				win->filter_buttons[i].pressed = true;
				win->chart.show_curve((uint32)i);
			}
		}
		if(stats) {
			win->show_hide_statistics(true);
		}
		// The freight text has to be filled in and measured before the scroll position is set,
		// because the offsets refer to it.
		handle->get_freight_info(win->freight_info);
		win->text.recalc_size();
		win->scrolly.set_scroll_position(xoff, yoff);
		// With the handle cleared, the destructor of this window sends no rename.
		cnv = convoihandle_t();
	}
	else {
		dbg->error("convoi_info_t::rdwr()", "Could not restore convoi info window of (%d)", (int)handle.get_id());
	}
	destroy_win(this);
}


// Matches the convoy itself by its object address, and otherwise whatever the base class
// recognises.
bool convoi_info_t::shows(const void *thing) const
{
	return (cnv.is_bound() && thing == cnv.get_rep()) || gui_frame_t::shows(thing);
}


void convoi_info_t::forget_shown()
{
	// The next draw() finds no bound convoy and closes the window; the destructor then has nothing
	// to rename.
	cnv = convoihandle_t();
}

// The mailbox window and its list of news messages.

#include "message_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../display/clip.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_chat.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "message_option.h"
#include "messagebox.h"

namespace {

// The tabs after "All" (and after "Chat_msg" in network games): the first
// of them only while a scenario script runs.
const char *const tab_strings[] = { "Chat_msg",    "Scenario_msg", "Problems_msg", "Warnings_msg",
                                    "Station_msg", "Town_msg",     "Company_msg",  "Game_msg" };
// Pairs with tab_strings by index; each value is a bit mask of message types as filter_messages()
// takes it. 768 is 256 + 512, bits 8 and 9, so "Warnings_msg" shows the types 8 and 9; 20 is bits
// 2 and 4 for "Town_msg". The constructor adds the entries 2 to 7 by fixed numbers, so a new tab
// needs both arrays and that loop extended.
const sint32 categories[] = { 32, 1024, 8, 768, 128, 20, 2, 65 };

// The width of the left column: the position button's cell.
const sint16 BUTTON_CELL = 14;

// A message text on one line: line feeds shown as blanks.
void one_line(char *dst, const char *text)
{
	// Copies at most 255 bytes and the terminator, so dst must hold 256; a longer text is cut.
	size_t i = 0;
	for(; i < 255 && text[i] != 0; i++) {
		dst[i] = text[i] == '\n' ? ' ' : text[i];
	}
	dst[i] = 0;
}

// The distance from one row to the next. recalc_size() and draw() use the same font height plus
// one, which lets infowin_event() find a row by dividing the mouse position by it.
sint32 row_height()
{
	return large_font_total_height + 1;
}

} // namespace


message_stats_t::message_stats_t() : message_stats_t(karte_t::world ? karte_t::world->get_message() : nullptr) {}


message_stats_t::message_stats_t(message_t *msg_par) :
	msg(msg_par), message_type(-1), last_count(0), known_clear_count(0), message_selected(-1),
	message_list(&filtered_messages)
{
	// Without a news list message_list stays on the empty filtered list, so the other methods can
	// walk it without asking for null.
	if(msg) {
		message_list = &msg->get_list();
		last_count = msg->get_list().get_count();
		known_clear_count = msg->get_clear_count();
	}
	recalc_size();
}


const slist_tpl<message_t::node *> &message_stats_t::get_shown() const
{
	return *message_list;
}


// Masking the type with 31 keeps the shift within the word: type 34 counts as type 2. The mask -1
// has all bits set and would match everything.
bool message_stats_t::matches(const message_t::node *n) const
{
	return ((uint32)message_type >> (n->type & 31)) & 1u;
}


void message_stats_t::rebuild_filtered()
{
	filtered_messages.clear();
	// For -1 the filtered list stays empty, because message_list then points at the news list
	// itself.
	if(msg && message_type != -1) {
		for(message_t::node *n : msg->get_list()) {
			if(matches(n)) {
				filtered_messages.append(n);
			}
		}
	}
}


bool message_stats_t::filter_messages(sint32 mask)
{
	if(mask < -1 || mask == message_type) {
		return false;
	}
	message_type = mask;
	// Both counters are taken together with the list; otherwise the next update_messages() would
	// add messages that the rebuild below has already taken.
	last_count = msg ? msg->get_list().get_count() : 0;
	known_clear_count = msg ? msg->get_clear_count() : 0;
	message_selected = -1;
	// "All" needs no copy: the news list itself is shown. Without a news list even -1 goes to the
	// other branch and shows the empty filtered list.
	if(mask == -1 && msg) {
		filtered_messages.clear();
		message_list = &msg->get_list();
	}
	else {
		rebuild_filtered();
		message_list = &filtered_messages;
	}
	recalc_size();
	return true;
}


void message_stats_t::update_messages()
{
	if(!msg) {
		return;
	}
	const uint32 count = msg->get_list().get_count();
	// This test must come before the one on the count: a list cleared and filled again to the old
	// length would look unchanged, while filtered_messages still held pointers to deleted
	// messages.
	if(known_clear_count != msg->get_clear_count()) {
		// the messages held were deleted with the list: take it anew
		known_clear_count = msg->get_clear_count();
		rebuild_filtered();
		last_count = count;
		message_selected = -1;
		recalc_size();
		return;
	}
	if(count <= last_count) {
		return;
	}
	if(message_type != -1) {
		// the new messages are the first ones of the news list; they go in
		// front of the filtered list in the same order
		vector_tpl<message_t::node *> fresh;
		uint32 i = 0;
		for(message_t::node *n : msg->get_list()) {
			// With 10 messages known and 13 in the list, this takes the entries 0, 1 and 2 and
			// stops at the fourth.
			if(i++ >= count - last_count) {
				break;
			}
			if(matches(n)) {
				fresh.append(n);
			}
		}
		// Each insert goes to the front and so reverses the order; walking fresh from its end
		// restores it. For the new messages C, B, A (newest first), A goes in first and C last.
		for(uint32 k = fresh.get_count(); k-- > 0;) {
			filtered_messages.insert(fresh[k]);
		}
	}
	// Done for "All" as well: there the list has grown by itself, but the size still has to
	// follow.
	last_count = count;
	recalc_size();
}


void message_stats_t::date_text(char *dst, size_t n, sint32 post_month)
{
	// post_month counts months from year 0: 23164 is 1930 * 12 + 4, which gives month 5 of 1930.
	const int m = post_month % 12 + 1;
	const int year = post_month / 12;
	switch(env_t::show_month) {
		case 1:
		case 3:
		case 6: snprintf(dst, n, "(%d/%d)", m, year); break;
		case 2:
		case 5: snprintf(dst, n, "(%d/%d)", year, m); break;
		case 4:
		case 7: snprintf(dst, n, "(%d.%d)", m, year); break;
		// The empty string is what recalc_size() and draw() test to choose the layout without a
		// date.
		default: dst[0] = 0; break;
	}
}


void message_stats_t::recalc_size()
{
	const sint32 H = large_font_total_height;
	sint32 w = 0, h = 0;
	char date[32];
	char line[256];
	for(const message_t::node *n : *message_list) {
		date_text(date, sizeof(date), n->post_month);
		one_line(line, n->msg);
		// Must agree with the place where draw() starts the text: 22 pixels past the end of the
		// date, or right after the button cell when there is no date.
		const sint32 lead = date[0] ? (sint32)proportional_string_width(date) + 22 : BUTTON_CELL;
		w = std::max(w, lead + (sint32)proportional_string_width(line));
		h += H + 1;
		// Stops while the height still fits sint16: h was below 32766 - H before the last row that
		// passed, so adding H + 1 stays below 32767. Rows beyond that add nothing to the size.
		if(h >= 32766 - H) {
			break;
		}
	}
	set_size(scr_size((sint16)std::min<sint32>(w + 4, 32767), (sint16)h));
}


bool message_stats_t::centre_on(koord pos)
{
	const win_game_services_t &game = win_get_game_services();
	// The game services are function pointers that may be unset; then the view stays where it is
	// and the caller gets false.
	if(!game.is_within_limits || !game.min_hgt || !game.change_world_position || !game.is_within_limits(pos)) {
		return false;
	}
	game.change_world_position(koord3d(pos, game.min_hgt(pos)));
	return true;
}


bool message_stats_t::infowin_event(const event_t *ev)
{
	// a list cleared meanwhile must not be walked with its old messages
	update_messages();

	const bool on_button = 2 <= ev->cx && ev->cx <= 12;
	// Worked out anew at each event, so the button shows as pressed only while the mouse is held
	// over it. The row may lie past the last message; draw() merely compares it with the rows it
	// paints.
	message_selected = -1;
	if(ev->button_state != 0 && on_button && ev->cy >= 0) {
		message_selected = ev->cy / row_height();
	}

	// Negative positions must go before the division, which rounds towards zero: -5 would
	// otherwise land in row 0.
	if(ev->ev_class != EV_RELEASE || ev->cy < 0) {
		return false;
	}
	const uint32 row = (uint32)(ev->cy / row_height());
	if(row >= message_list->get_count()) {
		return false;
	}
	const message_t::node &n = *message_list->at(row);
	const bool has_position = !(n.pos == koord::invalid);

	if(ev->ev_code == MOUSE_RIGHTBUTTON) {
		if(has_position) {
			centre_on(n.pos);
		}
	}
	else if(ev->ev_code == MOUSE_LEFTBUTTON) {
		// If the view can't be moved there, the click is not lost but goes on to open the message
		// below.
		if(on_button && has_position && centre_on(n.pos)) {
			return false;
		}
		const uint32 colour = n.get_player_color(karte_t::world);
		if(!has_position) {
			create_win(-1, -1, new news_img(n.msg, n.image, colour), wt_info, wmagic_none);
		}
		else if(karte_t::world && karte_t::world->access(n.pos) && karte_t::world->access(n.pos)->get_kartenboden()) {
			// news_loc raises a fatal error for a tile without surface ground, which is why the
			// world, the tile and its ground are all tested first.
			create_win(-1, -1, new news_loc(n.msg, n.pos, colour), wt_info, wmagic_none);
		}
		else {
			// a place no longer on the map (a message from before the map
			// changed) has nothing to show
			create_win(-1, -1, new news_window(n.msg, colour), wt_info, wmagic_none);
		}
	}
	return false;
}


void message_stats_t::draw(scr_coord offset)
{
	update_messages();

	const sint32 H = large_font_total_height;
	const clip_rect_t clip = display_get_clip_wh();
	const sint16 x = (sint16)(offset.x + pos.x);
	const sint32 y0 = offset.y + pos.y;
	char date[32];
	char line[256];

	sint32 i = 0;
	for(const message_t::node *n : *message_list) {
		const sint32 y = y0 + 2 + i * (H + 1);
		// Rows run downwards, so the first one below the clip rectangle ends the walk. Rows above
		// it are skipped but still counted, since i gives both the position and the match with
		// message_selected.
		if(y >= clip.y + clip.h) {
			break;
		}
		if(y + H >= clip.y) {
			if(!(n->pos == koord::invalid)) {
				const bool pressed = i == message_selected;
				display_img_aligned(gui_theme_t::pos_button_img[pressed ? 1 : 0], scr_rect(x, (sint16)y, BUTTON_CELL, (sint16)H),
				                    ::ALIGN_CENTER_V | ::ALIGN_CENTER_H, true);
			}
			const system_color_t colour = (system_color_t)n->get_player_color(karte_t::world);
			date_text(date, sizeof(date), n->post_month);
			one_line(line, n->msg);
			sint16 tx = (sint16)(x + BUTTON_CELL);
			if(date[0]) {
				// The drawn width of the date moves the text along, with the same 22 pixels that
				// recalc_size() reckons with.
				const int w = display_proportional_clip_rgb(tx, (sint16)y, date, ::ALIGN_LEFT, colour, true);
				tx = (sint16)(x + 22 + w);
			}
			display_proportional_clip_rgb(tx, (sint16)y, line, ::ALIGN_LEFT, colour, true);
		}
		i++;
	}
}


message_frame_t::message_frame_t() :
	gui_frame_t(translator::translate("Mailbox")), stats(), scrolly(&stats)
{
	// The buffer has to be a valid string before input.set_text() gets it below.
	ibuf[0] = 0;
	const sint16 H = large_font_total_height;

	scrolly.set_show_scroll_x(true);
	scrolly.get_vertical_bar().step = H + 1;

	tabs.set_pos(scr_coord(0, gui_theme_t::gui_button_size.h));
	input.set_pos(scr_coord((sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace), 0));
	option_bt.init(button_t::roundbox, "Optionen", scr_coord(gui_theme_t::gui_frame_left, 0));

	// Tab 0 carries -1, the mask that stats starts with, so list and tab agree without a filter
	// call.
	add_tab("All", -1);
	if(env_t::networkmode) {
		add_tab(tab_strings[0], categories[0]);
	}
	const karte_t *world = karte_t::world;
	if(world && world->get_scenario() && world->get_scenario()->active()) {
		add_tab(tab_strings[1], categories[1]);
	}
	for(int i = 2; i < 8; i++) {
		add_tab(tab_strings[i], categories[i]);
	}

	tabs.attach_listener(this);
	option_bt.attach_listener(this);
	add_component(&tabs);
	add_component(&option_bt);
	input.set_text(ibuf, sizeof(ibuf));
	input.attach_listener(this);

	if(env_t::networkmode) {
		if(env_t::chat_window_transparency != 0) {
			set_transparent(env_t::chat_window_transparency, specialcolormap_all_day[215]);
		}
		add_component(&input);
		// In network games typing goes straight to the chat line; in other games the field is
		// never added to the window.
		container.set_focus(&input);
	}

	set_min_windowsize(scr_size(
	    (sint16)(2 * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace) + gui_theme_t::gui_frame_left),
	    (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_button_size.h + gui_tab_panel_t::header_vsize +
	             3 * H + gui_theme_t::gui_scrollbar_size.h + 5)));
	set_windowsize(scr_size(
	    (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 4 * gui_theme_t::gui_button_size.w +
	             3 * gui_theme_t::gui_hspace),
	    (sint16)(208 + gui_theme_t::gui_scrollbar_size.h + std::max(56, base_tile_raster_width * 7 / 8))));
	set_resizemode(diagonal_resize);
	// A resize by nothing lays out the input line, the tabs and the scroll pane for the size just
	// set.
	resize(scr_coord(0, 0));
}


// All tabs share the one scroll pane; changing tabs changes only the filter of stats. The two
// appends must stay together, because a tab's index is also the index of its mask in
// tab_categories.
void message_frame_t::add_tab(const char *label, sint32 mask)
{
	tabs.add_tab(&scrolly, translator::translate(label));
	tab_categories.append(mask);
}


uint32 message_frame_t::get_rdwr_id()
{
	return (uint32)wmagic_mailbox;
}


void message_frame_t::resize(const scr_coord delta)
{
	// The base class goes first, since everything below is measured from the new window size.
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	input.set_size(scr_size((sint16)(size.w - gui_theme_t::gui_scrollbar_size.w - gui_theme_t::gui_frame_left -
	                                 gui_theme_t::gui_button_size.w - gui_theme_t::gui_hspace),
	                        gui_theme_t::gui_edit_size.h));
	const sint16 tabs_h = (sint16)(size.h - gui_theme_t::gui_titlebar_height - gui_theme_t::gui_button_size.h);
	tabs.set_size(scr_size(size.w, tabs_h));
	scrolly.set_size(scr_size(size.w, (sint16)(tabs_h - gui_theme_t::gui_button_size.h - 5)));
}


bool message_frame_t::action_triggered(gui_action_creator_t *comp, value_t v)
{
	if(comp == &option_bt) {
		create_win(320, 200, new message_option_t(), wt_info, wmagic_mailbox_options);
	}
	else if(comp == &input) {
		// A chat line goes to the server, in the name of the company this
		// instance plays; the server relays it and shows it here too.
		if(ibuf[0] != 0 && env_t::networkmode && karte_t::world) {
			network_send_server(new nwc_chat_t(ibuf, (sint8)karte_t::world->get_active_player_nr(), env_t::nickname, nullptr));
			// Empties the line only once it was sent; without a network game or a world the text
			// stays.
			ibuf[0] = 0;
		}
	}
	else if(comp == &tabs) {
		// filter_messages() returns false for the mask already in force, so choosing the same tab
		// again keeps the scroll position.
		if(v.i >= 0 && v.i < (sint64)tab_categories.get_count() && stats.filter_messages(tab_categories[(uint32)v.i])) {
			scrolly.set_scroll_position(0, 0);
		}
	}
	return true;
}


void message_frame_t::rdwr(loadsave_t *file)
{
	// Saving and loading run through the same calls, so their order is the record's layout: size,
	// chat text, tab, scroll offsets.
	scr_size size = get_windowsize();
	sint16 w = size.w, h = size.h;
	gui_frame_t::rdwr_koord_record(file, w, h);

	file->rdwr_str(ibuf, sizeof(ibuf));

	sint16 tab = (sint16)tabs.get_active_tab_index();
	file->rdwr_short(tab);

	sint32 scroll_x = scrolly.get_scroll_x();
	sint32 scroll_y = scrolly.get_scroll_y();
	file->rdwr_long(scroll_x);
	file->rdwr_long(scroll_y);

	if(file->is_loading()) {
		// the text came from the file: the field starts on it afresh
		input.set_text(ibuf, sizeof(ibuf));
		// Tab 0 or an index outside the present tabs leaves "All" in force, as the constructor set
		// it up.
		if(tab > 0 && tab < (sint16)tabs.get_count()) {
			tabs.set_active_tab_index(tab);
			stats.filter_messages(tab_categories[(uint32)tab]);
		}
		set_windowsize(scr_size(w, h));
		resize(scr_coord(0, 0));
		// Comes last, because the filter and the size decide how far the list can scroll.
		scrolly.set_scroll_position(scroll_x, scroll_y);
	}
}

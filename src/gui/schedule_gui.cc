// The convoy schedule editor. It edits a private copy and sends the result
// as one convoy command when it closes.

#include "schedule_gui.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/schedule.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../ifc/window_services.h"
#include "../kelevent.h"
#include "../kelhalt.h"
#include "../kellinemgmt.h"
#include "../keltool.h"
#include "../keltool_stop.h"
#include "../kelworld.h"
#include "../obj/zeiger.h"
#include "../player/kelplay.h"
#include "../utils/log.h"
#include "components/reliefkarte.h"
#include "depot_frame.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "line_item.h"


// Edits a convoy's schedule on a private copy and sends the outcome as a convoy command when the
// window closes. Buttons, clicks in the list and the map tool given out by update_tool() all
// change that copy; draw() notices changed counts and refreshes the line selector. new_line holds
// the line the copy currently matches and decides whether closing sends a line or a schedule text.
// The list part draws the entries and marks their squares on the map, with one current-stop marker
// shared by all editors. Each window is registered under a serial number from construction to
// destruction.
int schedule_gui_t::entry_height = 10;
cbuffer_t schedule_gui_stats_t::buf;
zeiger_t *schedule_gui_stats_t::current_stop_mark = nullptr;

namespace {

// The open editors by their serial numbers; the line tool finds its window
// here, so nothing but a schedule editor can answer to such a number.
std::map<uint32, schedule_gui_t *> &editors()
{
	// A local static is built on the first call, so the map exists no matter when the first editor
	// is created.
	static std::map<uint32, schedule_gui_t *> open;
	return open;
}
// A number is not given out again when its window closes, so a late answer carrying it finds no
// window instead of a wrong one.
uint32 next_serial = 1;

// Where the shared current-stop marker stands; invalid while it is on no
// ground. Kept here so that a marker its ground took along is never read.
koord3d marker_at = koord3d::invalid;

zeiger_t *new_marker()
{
	zeiger_t *mark = new zeiger_t(koord3d::invalid, nullptr);
	// The marker borrows the cursor image of the add tool; without that tool it is created with no
	// image set.
	if(tool_t::general_tool.get_count() > TOOL_SCHEDULE_ADD && tool_t::general_tool[TOOL_SCHEDULE_ADD]) {
		mark->set_image(tool_t::general_tool[TOOL_SCHEDULE_ADD]->cursor);
	}
	return mark;
}

karte_t *welt() { return karte_t::world; }

// With a left margin of 10, buttons 92 wide and gaps of 4, col(1) is 106 and col(2) is 202. col(3)
// is 298, which serves as the window width for three columns.
sint16 col(int k) { return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace)); }
sint16 window_width() { return col(3); }

// The row height of the entry list.
sint16 row_height() { return (sint16)(large_font_total_height + 1); }

bool is_rail_kind(schedule_t::schedule_type t)
{
	// Everything that is not road, air or water counts as rail, so a further schedule type would
	// be treated as rail too.
	return t != schedule_t::truck_schedule && t != schedule_t::airplane_schedule && t != schedule_t::ship_schedule;
}

} // namespace


// --- the entry list ---------------------------------------------------------

schedule_gui_stats_t::schedule_gui_stats_t(player_t *player) : player(player)
{
	// The first list creates the marker and later ones share it. It is not deleted with a list,
	// only taken off the map.
	if(current_stop_mark == nullptr) {
		current_stop_mark = new_marker();
	}
}


schedule_gui_stats_t::~schedule_gui_stats_t()
{
	remove_marker();
}


koord3d schedule_gui_stats_t::get_marker_pos()
{
	return marker_at;
}


void schedule_gui_stats_t::remove_marker()
{
	if(current_stop_mark == nullptr) {
		return;
	}
	if(marker_at != koord3d::invalid) {
		grund_t *gr = welt() ? welt()->lookup(marker_at) : nullptr;
		bool found = false;
		for(uint8 n = 0; gr && n < gr->obj_count(); n++) {
			// Only the pointers are compared. The marker may have been deleted together with its
			// ground, so it must not be dereferenced until it is found in the ground's object
			// list.
			found |= gr->obj_bei(n) == current_stop_mark;
		}
		if(found) {
			current_stop_mark->mark_image_dirty(current_stop_mark->get_image(), 0);
			gr->obj_remove(current_stop_mark);
			gr->set_flag(grund_t::dirty);
		}
		else {
			// Its ground went (a world closed while a window was open) and
			// took the marker with it: the windows get a new one.
			current_stop_mark = new_marker();
		}
	}
	// The recorded place and the marker's own position are reset together; an invalid marker_at
	// tells the next call that there is nothing to look for.
	marker_at = koord3d::invalid;
	current_stop_mark->set_pos(koord3d::invalid);
}


void schedule_gui_stats_t::highlight_schedule(schedule_t *s, bool marking)
{
	// With the display of schedules switched off, a request to mark turns into one to clear, so
	// flags set earlier vanish at the next draw.
	marking &= env_t::visualize_schedule;
	if(s && welt()) {
		for(uint8 i = 0; i < s->get_count(); i++) {
			grund_t *gr = welt()->lookup(s->entries[i].pos);
			if(gr == nullptr) {
				continue;
			}
			for(uint8 n = 0; n < gr->obj_count(); n++) {
				obj_t *obj = gr->obj_bei(n);
				// A moving object would carry the flag away from this square, where a later
				// clearing call could not find it. The shared marker is handled separately below.
				if(obj == nullptr || obj->is_moving() || obj == current_stop_mark) {
					continue;
				}
				if(marking) {
					obj->set_flag(obj_t::highlight);
				}
				else {
					obj->clear_flag(obj_t::highlight);
				}
			}
			gr->set_flag(grund_t::dirty);
			// Open water and bare land may hold no object to highlight, so the ground itself is
			// marked there as well.
			if(gr->is_water() || gr->ist_natur()) {
				if(marking) {
					gr->set_flag(grund_t::marked);
				}
				else {
					gr->clear_flag(grund_t::marked);
				}
			}
		}
	}
	// Taken off its old square before it is placed again, so that it does not stand on two
	// grounds. The call may also replace current_stop_mark, which is why the pointer is read only
	// afterwards.
	remove_marker();
	if(marking && s && s->get_current_stop() < s->get_count() && current_stop_mark) {
		const koord3d pos = s->entries[s->get_current_stop()].pos;
		current_stop_mark->set_pos(pos);
		if(grund_t *gr = welt()->lookup(pos)) {
			// The place is recorded only if the ground accepted the marker, so that
			// remove_marker() does not search where it never stood.
			if(gr->obj_add(current_stop_mark)) {
				marker_at = pos;
			}
			current_stop_mark->clear_flag(obj_t::highlight);
			current_stop_mark->set_flag(obj_t::dirty);
			gr->set_flag(grund_t::dirty);
		}
	}
}


void schedule_gui_stats_t::draw(scr_coord offset)
{
	if(schedule == nullptr) {
		return;
	}
	const sint16 pb_w = gui_theme_t::gui_pos_button_size.w;
	if(schedule->empty()) {
		buf.clear();
		buf.append(translator::translate("Please click on the map to add\nwaypoints or stops to this\nschedule."));
		sint16 y = offset.y;
		sint16 widest = 0;
		const char *text = buf.get_str();
		// Prints one line per '\n'. At the last line end stands on the terminating zero, text is
		// set to it and the loop stops.
		while(*text) {
			const char *end = text;
			while(*end && *end != '\n') {
				end++;
			}
			cbuffer_t line;
			line.append(text, (size_t)(end - text));
			widest = std::max<sint16>(widest, (sint16)display_proportional_clip_rgb((sint16)(offset.x + 4), y, line.get_str(),
				ALIGN_LEFT, gui_theme_t::gui_color_text_highlight, true));
			y = (sint16)(y + large_font_total_height);
			text = *end ? end + 1 : end;
		}
		set_size(scr_size((sint16)(widest + 20), (sint16)(3 * large_font_total_height)));
		// An empty schedule has no squares to mark, but the call still takes the marker of a
		// removed stop off the map.
		highlight_schedule(schedule, true);
		return;
	}
	const int h = schedule_gui_t::entry_height;
	// Starts from the width of the previous frame, so the list does not shrink: with size.w 200
	// and an icon column of 16 it begins at 184 and returns to 200 unless a longer name widens it.
	sint16 width = (sint16)std::max(0, size.w - pb_w);
	for(uint8 i = 0; i < schedule->get_count(); i++) {
		const sint16 y = (sint16)(offset.y + i * h);
		const bool current = i == schedule->get_current_stop();
		if(current) {
			display_fillbox_wh_clip_rgb(offset.x, (sint16)(y - 1), 2048, (sint16)h,
				gui_theme_t::gui_color_list_background_selected_f, true);
		}
		buf.clear();
		char nr[16];
		std::snprintf(nr, sizeof(nr), "%i) ", i + 1);
		buf.append(nr);
		schedule_t::gimme_stop_name(buf, welt(), player, schedule->entries[i], -1);
		// Centres the text in the row: with a row of 20 and a font height of 12 it starts 4 pixels
		// down.
		const sint16 text_y = (sint16)(y + (h - large_font_total_height) / 2);
		const int w = display_proportional_clip_rgb((sint16)(offset.x + pb_w + 4), text_y, buf.get_str(), ALIGN_LEFT,
			current ? gui_theme_t::gui_color_list_text_selected_focus : gui_theme_t::gui_color_text, true);
		width = std::max<sint16>(width, (sint16)(w + 4));
		const image_id img = gui_theme_t::pos_button_img[current ? 1 : 0];
		if(img != NO_IMAGE) {
			display_img_aligned(img, scr_rect(offset.x, y, pb_w, (sint16)h), ALIGN_CENTER_H | ALIGN_CENTER_V, true);
		}
	}
	set_size(scr_size((sint16)(width + pb_w), (sint16)(schedule->get_count() * h)));
	// Repeated on every frame, so the marks follow a new current stop or added entries without any
	// notification.
	highlight_schedule(schedule, true);
}


// --- the window ---------------------------------------------------------------

schedule_gui_t::schedule_gui_t(schedule_t *schedule_, player_t *player_, convoihandle_t cnv_) :
	gui_frame_t(translator::translate("Fahrplan"), player_),
	serial(next_serial++),
	stats(player_),
	scrolly(&stats)
{
	editors()[serial] = this;
	build(schedule_, player_, cnv_);
}


// Creates an editor with no schedule, player or convoy. When loading, rdwr() uses such a window to
// read the saved data, opens a full editor from it and destroys this one.
schedule_gui_t::schedule_gui_t() :
	gui_frame_t(translator::translate("Fahrplan"), nullptr),
	serial(next_serial++),
	stats(nullptr),
	scrolly(&stats)
{
	editors()[serial] = this;
	build(nullptr, nullptr, convoihandle_t());
}


// Null when the window with that number has been closed, so callers must test the result.
schedule_gui_t *schedule_gui_t::find_by_serial(uint32 serial)
{
	auto it = editors().find(serial);
	return it == editors().end() ? nullptr : it->second;
}


const button_t &schedule_gui_t::get_button(int i) const
{
	switch(i) {
		case BT_ADD: return bt_add;
		case BT_INS: return bt_insert;
		case BT_DEL: return bt_remove;
		case BT_RETURN: return bt_return;
		case BT_PROMOTE: return bt_promote_to_line;
		case BT_WAIT_LEFT: return bt_wait_prev;
		default: return bt_wait_next;
	}
}


void schedule_gui_t::build(schedule_t *schedule_, player_t *player_, convoihandle_t cnv_)
{
	player = player_;
	cnv = cnv_;
	old_schedule = schedule_;
	wait_text[0] = 0;
	// Shared by all editors and needed by both drawing and hit testing; it must be set before the
	// first event divides by it.
	entry_height = std::max<int>(gui_theme_t::gui_button_size.h, large_font_total_height + 1);
	if(old_schedule) {
		// From here on the window changes only its own copy, which it deletes itself. The source
		// stays with its owner; it is kept to be written out when the window is saved.
		old_schedule->start_editing();
		schedule = old_schedule->copy();
	}
	stats.set_schedule(schedule);
	if(cnv.is_bound()) {
		if(reliefkarte_t *karte = reliefkarte_t::get_karte()) {
			karte->set_current_cnv(cnv);
		}
		// Both start as the convoy's present line. new_line changes with the edits, while old_line
		// stays as the line to fall back to.
		new_line = old_line = cnv->get_line();
	}

	const sint16 fl = gui_theme_t::gui_frame_left;
	const sint16 bw = gui_theme_t::gui_button_size.w;
	const sint16 bh = gui_theme_t::gui_button_size.h;
	const sint16 hs = gui_theme_t::gui_hspace;
	const sint16 W = window_width();
	sint16 y = gui_theme_t::gui_frame_top;

	// The line controls exist only for a convoy. Without one y does not advance, and the controls
	// below move up into their place.
	if(cnv.is_bound()) {
		bt_promote_to_line.init(button_t::roundbox, "promote to line", scr_coord(col(2), y));
		bt_promote_to_line.set_tooltip("Create a new line based on this schedule");
		bt_promote_to_line.attach_listener(this);
		add_component(&bt_promote_to_line);

		lb_line.set_text("Serves Line:");
		lb_line.set_pos(scr_coord(fl, (sint16)(y + (bh - large_font_total_height) / 2)));
		add_component(&lb_line);

		line_selector.set_pos(scr_coord(2, (sint16)(y + bh + 1)));
		line_selector.set_size(scr_size((sint16)(W - 4), bh));
		line_selector.set_max_size(scr_size((sint16)(W - 4),
			(sint16)(13 * large_font_total_height + gui_theme_t::gui_titlebar_height - 1)));
		line_selector.attach_listener(this);
		add_component(&line_selector);
		init_line_selector();
		y = (sint16)(y + 2 * bh + 4);
	}

	lb_load.set_text("Full load");
	lb_load.set_pos(scr_coord(fl, (sint16)(y + (bh - large_font_total_height) / 2)));
	add_component(&lb_load);
	// The label column takes the wider of the two texts but at most two buttons and a gap: 188 for
	// buttons of 92 and a gap of 4.
	const sint16 label_w = (sint16)std::min<uint32>(
		std::max(proportional_string_width(translator::translate("Full load")),
			proportional_string_width(translator::translate("month wait time"))),
		(uint32)(2 * bw + hs));
	numimp_load.set_pos(scr_coord((sint16)(fl + hs + label_w), y));
	numimp_load.set_size(scr_size(60, bh));
	// An empty schedule has no current entry to read, so the input then starts at 0.
	numimp_load.init(schedule && !schedule->empty() ? schedule->get_current_entry().minimum_loading : 0, 0, 100,
		gui_numberinput_t::step_preset_percent, false);
	numimp_load.attach_listener(this);
	add_component(&numimp_load);
	y = (sint16)(y + bh);

	lb_wait.set_text("month wait time");
	lb_wait.set_pos(scr_coord(fl, (sint16)(y + (bh - large_font_total_height) / 2)));
	add_component(&lb_wait);
	const sint16 arrow_w = gui_theme_t::gui_arrow_left_size.w;
	const sint16 wx = numimp_load.get_pos().x;
	bt_wait_prev.init(button_t::arrow_left, nullptr, scr_coord(wx, (sint16)(y + (bh - gui_theme_t::gui_arrow_left_size.h) / 2)));
	bt_wait_prev.attach_listener(this);
	add_component(&bt_wait_prev);
	// The label is bound to the buffer, so update_selection() changes what it shows just by
	// writing to wait_text.
	lb_waitlevel_as_clock.set_text_pointer(wait_text, false);
	lb_waitlevel_as_clock.set_pos(scr_coord((sint16)(wx + arrow_w), y));
	lb_waitlevel_as_clock.set_size(scr_size((sint16)(60 - 2 * arrow_w), bh));
	lb_waitlevel_as_clock.set_align(ALIGN_CENTER_H);
	add_component(&lb_waitlevel_as_clock);
	bt_wait_next.init(button_t::arrow_right, nullptr,
		scr_coord((sint16)(wx + 60 - gui_theme_t::gui_arrow_right_size.w), (sint16)(y + (bh - gui_theme_t::gui_arrow_right_size.h) / 2)));
	bt_wait_next.attach_listener(this);
	add_component(&bt_wait_next);

	if(!env_t::hide_rail_return_ticket || (schedule && !is_rail_kind(schedule->get_type())) || schedule == nullptr) {
		bt_return.init(button_t::roundbox, "return ticket", scr_coord(col(2), y));
		bt_return.set_tooltip("Add stops for backward travel");
		bt_return.attach_listener(this);
		add_component(&bt_return);
	}
	else {
		bt_return.set_visible(false);
	}
	y = (sint16)(y + bh);

	bt_add.init(button_t::roundbox_state, "Add Stop", scr_coord(col(0), y));
	bt_add.set_tooltip("Appends stops at the end of the schedule");
	bt_add.attach_listener(this);
	bt_add.pressed = true;
	add_component(&bt_add);
	bt_insert.init(button_t::roundbox_state, "Ins Stop", scr_coord(col(1), y));
	bt_insert.set_tooltip("Insert stop before the current stop");
	bt_insert.attach_listener(this);
	add_component(&bt_insert);
	bt_remove.init(button_t::roundbox_state, "Del Stop", scr_coord(col(2), y));
	bt_remove.set_tooltip("Delete the current stop");
	bt_remove.attach_listener(this);
	add_component(&bt_remove);
	y = (sint16)(y + bh + 2);

	scrolly.set_pos(scr_coord(0, y));
	scrolly.set_show_scroll_x(true);
	add_component(&scrolly);

	// Set directly instead of through set_mode(), so that no map tool is selected during
	// construction; that happens when the window is reported open or on top.
	mode = adding;
	update_selection();

	// The window opens with room for up to 15 entries: 3 entries give 3 rows, 40 give 15. An empty
	// schedule also gets 15, leaving space for the stops to come.
	const sint16 rows = schedule && !schedule->empty() ? std::min<sint16>(schedule->get_count(), 15) : 15;
	set_windowsize(scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + y + bh + rows * row_height())));
	set_min_windowsize(scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + y + bh + 3 * large_font_total_height + 3)));
	set_resizemode(diagonal_resize);
}


schedule_gui_t::~schedule_gui_t()
{
	editors().erase(serial);
	if(player) {
		// The map tool still points to the copy, so it has to be let go before the copy is deleted
		// below. Without a player, as after forget_shown(), there is nobody to switch the tool
		// for.
		update_tool(false);
		if(reliefkarte_t *karte = reliefkarte_t::get_karte()) {
			karte->set_current_cnv(convoihandle_t());
		}
	}
	delete schedule;
}


uint32 schedule_gui_t::get_rdwr_id()
{
	return wmagic_schedule;
}


void schedule_gui_t::set_mode(int m)
{
	mode = m;
	bt_add.pressed = m == adding;
	bt_insert.pressed = m == inserting;
	bt_remove.pressed = m == removing;
	// Removing is done by clicks in the list, so the map tool is given back then; otherwise map
	// clicks would go on adding stops.
	update_tool(m != removing);
}


// With set, the tool for the current mode receives this window's copy and is selected. Without it,
// the query tool is selected, but only if the player still holds an edit tool working on this very
// copy; a tool of another editor stays.
void schedule_gui_t::update_tool(bool set)
{
	if(player == nullptr || schedule == nullptr || welt() == nullptr) {
		return;
	}
	const uint16 ids[2] = { TOOL_SCHEDULE_ADD, TOOL_SCHEDULE_INS };
	if(set && mode != removing) {
		const uint16 id = ids[mode == adding ? 0 : 1];
		if(tool_t::general_tool.get_count() <= id || tool_t::general_tool[id] == nullptr) {
			return;
		}
		tool_schedule_edit_t *tool = static_cast<tool_schedule_edit_t *>(tool_t::general_tool[id]);
		// The copy is handed over before the tool is selected, so the tool already has its
		// schedule when set_tool() activates it.
		tool->set_schedule(schedule);
		welt()->set_tool(tool, player);
		return;
	}
	tool_t *selected = welt()->get_tool(player->get_player_nr());
	if(selected == nullptr) {
		return;
	}
	for(uint16 id : ids) {
		// The cast is valid only after the comparison has shown that the selected tool is one of
		// the two schedule tools.
		if(tool_t::general_tool.get_count() > id && selected == tool_t::general_tool[id]
			&& static_cast<tool_schedule_edit_t *>(selected)->get_schedule() == schedule) {
			if(tool_t::general_tool.get_count() > TOOL_QUERY && tool_t::general_tool[TOOL_QUERY]) {
				welt()->set_tool(tool_t::general_tool[TOOL_QUERY], player);
			}
			return;
		}
	}
}


void schedule_gui_t::update_selection()
{
	// Begins with the wait controls off and grey, then enables them step by step. Each early
	// return below leaves the state for its case: no entry, no stop at the place, no minimum load.
	bt_wait_prev.enabled = false;
	bt_wait_next.enabled = false;
	std::snprintf(wait_text, sizeof(wait_text), "%s", translator::translate("off"));
	lb_wait.set_color(gui_theme_t::gui_color_button_text_disabled);
	lb_waitlevel_as_clock.set_color(gui_theme_t::gui_color_button_text_disabled);
	if(schedule == nullptr || schedule->empty()) {
		return;
	}
	// After the last entry is removed the index may lie behind the end: 5 of 5 entries becomes 4.
	if(schedule->get_current_stop() >= schedule->get_count()) {
		schedule->set_current_stop((uint8)(schedule->get_count() - 1));
	}
	const schedule_entry_t &e = schedule->get_current_entry();
	const halthandle_t halt = haltestelle_t::get_halt(e.pos, player);
	// A waypoint has no stop where goods could be loaded, so the load input shows 0 and is
	// disabled.
	if(!halt.is_bound()) {
		lb_load.set_color(gui_theme_t::gui_color_button_text_disabled);
		numimp_load.set_value(0);
		numimp_load.enable(false);
		return;
	}
	lb_load.set_color(gui_theme_t::gui_color_text);
	numimp_load.enable(true);
	numimp_load.set_value(e.minimum_loading);
	// Waiting is tied to a minimum load; at 0 the wait controls stay disabled and the text stays
	// "off".
	if(e.minimum_loading == 0) {
		return;
	}
	bt_wait_prev.enabled = true;
	bt_wait_next.enabled = true;
	lb_wait.set_color(gui_theme_t::gui_color_text);
	if(e.waiting_time_shift > 0) {
		// The shift gives a fraction of a month: 16 shows "1/1", 13 shows "1/8" and 7 shows
		// "1/512". The limit of 16 keeps the shift count from going negative.
		std::snprintf(wait_text, sizeof(wait_text), "1/%d", 1 << (16 - std::min<int>(e.waiting_time_shift, 16)));
	}
	lb_waitlevel_as_clock.set_color(gui_theme_t::gui_color_text_highlight);
}


void schedule_gui_t::init_line_selector()
{
	line_selector.clear_elements();
	if(player == nullptr || schedule == nullptr) {
		return;
	}
	vector_tpl<linehandle_t> lines;
	player->get_line_list().get_lines(schedule->get_type(), &lines);
	// A line whose schedule no longer matches the copy is dropped here; the convoy's original line
	// takes its place if that one matches.
	if(new_line.is_bound() && !new_line->get_schedule()->matches(welt(), schedule)) {
		new_line = old_line.is_bound() && old_line->get_schedule()->matches(welt(), schedule) ? old_line : linehandle_t();
	}
	uint32 offset = 0;
	if(!new_line.is_bound()) {
		line_selector.append_element(
			new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate("<no line>"), gui_theme_t::gui_color_text));
		offset = 1;
	}
	sint32 selection = -1;
	for(const linehandle_t &l : lines) {
		line_selector.append_element(new line_scrollitem_t(l));
		// With no line chosen, the first one that matches the copy is adopted. "<no line>" was
		// already added by then and stays in the list.
		if(!new_line.is_bound() && l->get_schedule()->matches(welt(), schedule)) {
			new_line = l;
		}
	}
	// sorted behind "<no line>"; the selection is found by its line afterwards
	gui_scrolled_list_t &items = line_selector.get_drop_list();
	// Sorting needs two lines or more: with "<no line>" in front, 3 items are sorted from index 1
	// on, while 2 items are left alone.
	if(items.get_count() > offset + 1) {
		items.sort(offset);
	}
	for(uint32 i = 0; i < items.get_count(); i++) {
		// The cast gives null for the "<no line>" text item, so only real lines are compared.
		const line_scrollitem_t *li = dynamic_cast<const line_scrollitem_t *>(items.get_element(i));
		if(li && new_line.is_bound() && li->get_line() == new_line) {
			selection = (sint32)i;
		}
	}
	line_selector.set_selection(selection < 0 ? 0 : selection);
	// draw() compares against these counts; without the update it would rebuild the selector on
	// each frame.
	old_line_count = player->get_line_list().get_count();
	schedule_count = schedule->get_count();
}


void schedule_gui_t::line_created(linehandle_t line)
{
	// The copy may have been edited between the request for a new line and its creation, so the
	// line is taken only if it still matches.
	if(line.is_bound() && schedule && line->get_schedule() && line->get_schedule()->matches(welt(), schedule)) {
		new_line = line;
	}
	init_line_selector();
}


bool schedule_gui_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_WINDOW && (ev->ev_code == WIN_OPEN || ev->ev_code == WIN_TOP)) {
		// Several editors may be open at once; the one that comes to the top takes the map tool
		// for its own copy.
		if(schedule) {
			update_tool(true);
		}
	}
	else if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
		if(schedule) {
			// The marks are found through the entries, so they are cleared before cleanup() works
			// on the schedule.
			schedule_gui_stats_t::highlight_schedule(schedule, false);
			update_tool(false);
			schedule->cleanup();
			schedule->finish_editing();
			if(cnv.is_bound() && cnv->get_state() != convoi_t::SELF_DESTRUCT) {
				// If the convoy keeps its line or has none, the schedule itself is sent as text
				// ('g'). A changed line is sent as its number and the current stop ('l'), for
				// example "7,2".
				if(!new_line.is_bound() || new_line == cnv->get_line()) {
					cbuffer_t text;
					schedule->sprintf_schedule(text);
					cnv->call_convoi_tool('g', text.get_str());
				}
				else {
					char id[32];
					std::snprintf(id, sizeof(id), "%i,%i", (int)new_line.get_id(), (int)schedule->get_current_stop());
					cnv->call_convoi_tool('l', id);
				}
				// The handle is tested again because the command just sent works on the convoy. A
				// convoy still in its initial state belongs to a depot, whose window then needs
				// refreshing.
				if(cnv.is_bound() && cnv->get_state() == convoi_t::INITIAL) {
					if(grund_t *gr = welt() ? welt()->lookup(cnv->get_home_depot()) : nullptr) {
						if(depot_t *depot = gr->get_depot()) {
							window_services().update_depot_window(depot);
						}
					}
				}
			}
		}
	}
	else if(ev->ev_class == EV_CLICK && (ev->ev_code & (MOUSE_WHEELUP | MOUSE_WHEELDOWN)) == 0 && schedule) {
		const scr_coord sel = line_selector.get_pos();
		const scr_size sel_size = line_selector.get_size();
		const sint32 ly = ev->cy - gui_theme_t::gui_titlebar_height;
		const bool in_selector = cnv.is_bound() && ev->cx >= sel.x && ev->cx < sel.x + sel_size.w && ly >= sel.y
			&& ly < sel.y + sel_size.h;
		if(!in_selector) {
			if(cnv.is_bound()) {
				line_selector.close_box();
			}
			const sint32 list_top = scrolly.get_pos().y + gui_theme_t::gui_titlebar_height;
			if(ev->my >= list_top && entry_height > 0) {
				// With list_top 200, a scroll offset of 40 and rows of 20, a click at 215 gives
				// (215 + 40 - 200) / 20 = 2, the third entry. Clicks below the last entry are
				// dropped by the range test.
				const sint32 row = (ev->my + scrolly.get_scroll_y() - list_top) / entry_height;
				if(row >= 0 && row < schedule->get_count()) {
					// A right click, or a click in the leftmost 16 pixels, shows the stop on the
					// map and leaves the current stop as it is.
					if(ev->ev_code == MOUSE_RIGHTBUTTON || ev->mx < 16) {
						if(welt() && welt()->get_viewport()) {
							welt()->get_viewport()->change_world_position(schedule->entries[row].pos);
						}
					}
					else if(ev->mx < scrolly.get_pos().x + scrolly.get_size().w - 11) {
						schedule->set_current_stop((uint8)row);
						if(mode == removing) {
							// Cleared while the entry is still in the schedule; once it is
							// removed, nothing would lead to its square to take the marks off.
							schedule_gui_stats_t::highlight_schedule(schedule, false);
							schedule->remove();
							// One click removes one stop and the window returns to adding. Going
							// through action_triggered() also runs after_action(), which checks
							// whether the line still matches.
							action_triggered(&bt_add, value_t());
						}
						update_selection();
					}
				}
			}
		}
	}
	return gui_frame_t::infowin_event(ev);
}


bool schedule_gui_t::action_triggered(gui_action_creator_t *comp, value_t p)
{
	dbg->message("schedule_gui_t::action_triggered()", "komp=%p combo=%p", (void *)comp, (void *)&line_selector);
	if(schedule == nullptr) {
		return true;
	}
	if(comp == &bt_add) {
		set_mode(adding);
	}
	else if(comp == &bt_insert) {
		set_mode(inserting);
	}
	else if(comp == &bt_remove) {
		set_mode(removing);
	}
	else if(comp == &numimp_load) {
		if(!schedule->empty()) {
			// Limited before the cast, since a larger value would wrap in a uint8: 150 is stored
			// as 100, not cut to some other number.
			schedule->entries[schedule->get_current_stop()].minimum_loading = (uint8)std::clamp<sint32>(p.i, 0, 100);
			update_selection();
		}
	}
	else if(comp == &bt_wait_prev || comp == &bt_wait_next) {
		if(!schedule->empty()) {
			// Both arrows run in a circle through 0 ("off") and 7 to 16. Left goes 0, 16, 15 and
			// so on down to 7, then 0; right goes 0, 7, 8 and so on up to 16, then 0.
			sint8 &s = schedule->entries[schedule->get_current_stop()].waiting_time_shift;
			if(comp == &bt_wait_prev) {
				s = s > 7 ? (sint8)(s - 1) : s < 1 ? 16 : 0;
			}
			else {
				s = s == 0 ? 7 : s < 16 ? (sint8)(s + 1) : 0;
			}
			update_selection();
		}
	}
	else if(comp == &bt_return) {
		schedule->add_return_way();
	}
	else if(comp == &line_selector) {
		const sint32 i = p.i;
		const line_scrollitem_t *li =
			i >= 0 ? dynamic_cast<const line_scrollitem_t *>(line_selector.get_drop_list().get_element((uint32)i)) : nullptr;
		if(li && li->get_line().is_bound()) {
			new_line = li->get_line();
			// The old stops lose their marks before copy_from() replaces them; the next draw marks
			// the new ones.
			schedule_gui_stats_t::highlight_schedule(schedule, false);
			schedule->copy_from(new_line->get_schedule());
			schedule->start_editing();
		}
		else {
			// The stops are kept and only the line is given up. If they still match the convoy's
			// original line, after_action() selects that line again.
			new_line = linehandle_t();
			line_selector.set_selection(0);
		}
		update_selection();
	}
	else if(comp == &bt_promote_to_line && player && welt()) {
		cbuffer_t param;
		char head[64];
		// The serial number travels with the request, so that the new line can be reported to this
		// window through line_created(), if it is still open.
		std::snprintf(head, sizeof(head), "c,0,%i,%lu,", (int)schedule->get_type(), (unsigned long)serial);
		param.append(head);
		schedule->sprintf_schedule(param);
		tool_t *tool = create_tool(TOOL_CHANGE_LINE | SIMPLE_TOOL);
		tool->default_param = param.get_str();
		welt()->set_tool(tool, player);
		delete tool;
	}
	after_action();
	return true;
}


void schedule_gui_t::after_action()
{
	if(!cnv.is_bound() || schedule == nullptr) {
		return;
	}
	// Any edit may part the copy from its line: adding a stop sets the selector to its first item,
	// and deleting the stop again brings the original line back through the second test.
	if(new_line.is_bound() && !new_line->get_schedule()->matches(welt(), schedule)) {
		new_line = linehandle_t();
		line_selector.set_selection(0);
	}
	if(!new_line.is_bound() && old_line.is_bound() && old_line->get_schedule()->matches(welt(), schedule)) {
		new_line = old_line;
		init_line_selector();
	}
}


void schedule_gui_t::draw(scr_coord pos, scr_size size)
{
	// The map tool adds stops to the copy without telling the window, and lines come and go
	// elsewhere, so changes are detected by comparing counts on each frame.
	if(player && schedule
		&& (player->get_line_list().get_count() != old_line_count || schedule->get_count() != schedule_count)) {
		if(cnv.is_bound()) {
			init_line_selector();
		}
		schedule_count = schedule->get_count();
	}
	// Reached after loading, when rdwr() has marked the copy as finished while the convoy still
	// waits in its edit state. start_editing() resets that condition, so the command is not sent
	// again on the next frame.
	if(cnv.is_bound() && cnv->get_state() == convoi_t::EDIT_SCHEDULE && schedule && schedule->is_editing_finished()) {
		schedule->start_editing();
		cnv->call_convoi_tool('s', "1");
	}
	set_dirty();
	gui_frame_t::draw(pos, size);
}


void schedule_gui_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	const scr_size s = get_windowsize();
	// The list takes the height left below the controls: 300 minus a title bar of 16 and a list
	// position of 120 leaves 164. The lower limit of 0 keeps a small window from producing a
	// negative height.
	scrolly.set_size(scr_size(s.w, (sint16)std::max(0, s.h - gui_theme_t::gui_titlebar_height - scrolly.get_pos().y)));
	line_selector.set_max_size(scr_size((sint16)(window_width() - 2),
		(sint16)std::max(0, s.h - gui_theme_t::gui_titlebar_height - line_selector.get_pos().y)));
}


void schedule_gui_t::map_rotate90(sint16 new_ysize)
{
	if(schedule) {
		// Turns only the window's copy, which nothing else on the map reaches; the source schedule
		// is not touched here.
		schedule->rotate90(new_ysize);
	}
}


void schedule_gui_t::rdwr(loadsave_t *file)
{
	scr_size size = get_windowsize();
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	convoihandle_t c = cnv;
	if(file->get_version() >= 112003) {
		convoi_t::rdwr_convoihandle_t(file, c);
	}
	else {
		// Older saves hold a byte, a text and a position in place of the convoy handle. They are
		// read and discarded to keep the file position right.
		uint8 dummy = 0;
		file->rdwr_byte(dummy);
		char text[128] = "";
		file->rdwr_str(text, sizeof(text));
		koord3d k;
		k.rdwr(file);
	}
	if(file->is_saving()) {
		// Two schedules are written in every case, the source and then the edited copy, because
		// loading reads two without asking. An empty one stands in for a schedule that does not
		// exist.
		schedule_t *src = old_schedule ? old_schedule : schedule;
		truck_schedule_t empty;
		(src ? src : &empty)->rdwr(file);
		(schedule ? schedule : &empty)->rdwr(file);
		return;
	}
	truck_schedule_t saved_source, saved_edit;
	saved_source.rdwr(file);
	saved_edit.rdwr(file);
	if(c.is_bound() && c->get_schedule()) {
		schedule_t *s = c->get_schedule();
		schedule_gui_t *w = new schedule_gui_t(s, c->get_owner(), c);
		const scr_coord at = win_get_pos(this);
		create_win(at.x, at.y, w, wt_info, (ptrdiff_t)s);
		w->set_windowsize(size);
		// The new window copied the convoy's schedule on construction; the saved edits now replace
		// that. Both are then marked finished, which makes draw() put the convoy back into
		// editing.
		w->schedule->copy_from(&saved_edit);
		s->finish_editing();
		w->schedule->finish_editing();
		w->schedule_count = w->schedule->get_count();
	}
	else {
		dbg->error("schedule_gui_t::rdwr", "Could not restore schedule window for (%d)", (int)c.get_id());
	}
	// Must come last, as the window destroys itself here and its members are gone afterwards.
	destroy_win(this);
}


bool schedule_gui_t::shows(const void *thing) const
{
	// Tells whether the window depends on the given object: its convoy, its player or whatever the
	// base class shows.
	return thing != nullptr && ((cnv.is_bound() && thing == cnv.get_rep()) || thing == player || gui_frame_t::shows(thing));
}


void schedule_gui_t::forget_shown()
{
	// Drops both references without using them, as what they refer to may be going away. Closing
	// then sends no command, and the destructor leaves the tools alone.
	cnv = convoihandle_t();
	player = nullptr;
}

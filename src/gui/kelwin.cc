// The window manager: the stack of windows with its magic numbers and kill
// list, event routing, title-bar gadgets, moving, resizing and snapping, and
// the drawing of title bars.

#include "kelwin.h"

#include <algorithm>
#include <cstdlib>

#include "../dataobj/environment.h"
#include "../dataobj/koord.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelskin.h"
#include "../kelevent.h"
#include "../kelsys.h"
#include "../tpl/hashtable_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"
#include "gui_frame.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin_internal.h"
#include "messagebox.h"

namespace {

// Index 0 is the bottom window.
vector_tpl<kelwin_t> wins(MAX_WIN);
// Copies of the records of windows whose closing waits until the event or
// the drawing that asked for it is over.
vector_tpl<kelwin_t> kill_list(MAX_WIN);

// The window receiving an event or being drawn, or null; and every window
// whose handling runs, outermost first, since a window's handler may lead
// into another window's (opening, raising, closing).
gui_frame_t *inside_event_handling = nullptr;
vector_tpl<gui_frame_t *> handling_chain(8);

// Where a window of each magic was last closed.
inthashtable_tpl<sint64, scr_coord> old_win_pos;

// Kept for win_get_world; the code here does not look into the world itself but reaches the game
// through the callbacks in game. Any of those may be unset, so each is tested before it is called.
karte_t *wl = nullptr;
win_game_services_t game;

// The windows being moved and resized by a drag, or null. The window is
// held, not its stack index, so that windows opened or closed meanwhile do
// not redirect the drag.
gui_frame_t *is_moving = nullptr;
gui_frame_t *is_resizing = nullptr;

// When the current tooltip's owner registered it; a click starts it over.
uint32 tooltip_register_time = 0;

// Gadget letters for a skin without the gadget's image.
const char *const gadget_texts[GADGET_NONE] = { "X", "?", "=", "<", ">", "s", "S", "#", "*" };

// The highest magic whose window's position is remembered: the named ones
// (and -1); windows of map objects use addresses.
const sint64 MAX_REMEMBERED_MAGIC = 263435;

// The codes of the title-bar gadgets present, in the order of the row.
int gadget_row(const kelwin_gadget_flags_t &flags, int codes[7])
{
	// The order must match the row drawn by win_draw_window_title, because a click is turned into
	// a gadget purely by its place in the row. A gadget added to one list and not the other would
	// shift every box after it.
	int n = 0;
	if(flags.close) {
		codes[n++] = GADGET_CLOSE;
	}
	if(flags.size) {
		codes[n++] = GADGET_SIZE;
	}
	if(flags.help) {
		codes[n++] = GADGET_HELP;
	}
	if(flags.prev) {
		codes[n++] = GADGET_PREV;
	}
	if(flags.next) {
		codes[n++] = GADGET_NEXT;
	}
	if(flags.gotopos) {
		codes[n++] = GADGET_GOTOPOS;
	}
	if(flags.sticky) {
		codes[n++] = GADGET_STICKY;
	}
	return n;
}


// Marks the window's handling as running for its lifetime.
class handling_t
{
public:
	// Handlers nest: the previous window is saved here and restored by the destructor, and the
	// chain grows and shrinks at its end. Objects of this class must therefore live on the call
	// stack, so that they end in reverse order.
	explicit handling_t(gui_frame_t *gui) : saved(inside_event_handling)
	{
		inside_event_handling = gui;
		handling_chain.append(gui);
	}
	~handling_t()
	{
		handling_chain.remove_at(handling_chain.get_count() - 1);
		inside_event_handling = saved;
	}
	handling_t(const handling_t &) = delete;
	handling_t &operator=(const handling_t &) = delete;

private:
	gui_frame_t *saved;
};

bool is_handling(const gui_frame_t *gui)
{
	// The whole chain counts, not just the innermost window. If window A's handler raises B and
	// B's handler closes A, A still has code running and must not be deleted yet.
	return handling_chain.is_contained(const_cast<gui_frame_t *>(gui));
}


sint16 to_screen(int v)
{
	// Clamps instead of cutting bits off: 40000 becomes 32767, where a plain cast would give a
	// negative coordinate.
	return (sint16)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

void mark_dirty(int x1, int y1, int x2, int y2)
{
	mark_rect_dirty_wc(to_screen(x1), to_screen(y1), to_screen(x2), to_screen(y2));
}

// The window's area and one pixel around it.
void mark_window_area(scr_coord pos, scr_size size)
{
	mark_dirty(pos.x - 1, pos.y - 1, pos.x + size.w + 2, pos.y + size.h + 2);
}

void set_world_dirty()
{
	if(game.set_world_dirty) {
		game.set_world_dirty();
	}
}

bool ticker_shown()
{
	return game.ticker_shown && game.ticker_shown();
}


void send_window_event(gui_frame_t *gui, uint32 code)
{
	event_t ev;
	ev.ev_class = EV_WINDOW;
	ev.ev_code = code;
	// With the mark set, a window that asks for its own closing while it handles this event goes
	// to the kill list and is not deleted under its running handler.
	handling_t handling(gui);
	gui->infowin_event(&ev);
}


// Stack index of a window from the bottom, or -1.
int find_win(const gui_frame_t *gui)
{
	for(uint32 i = 0; i < wins.get_count(); i++) {
		if(wins[i].gui == gui) {
			return (int)i;
		}
	}
	return -1;
}

// Stack index of a window that is open and not waiting to close, or -1.
int find_open_win(const gui_frame_t *gui)
{
	if(gui == nullptr) {
		return -1;
	}
	// A window that closed itself stays on the stack until the kill list is processed, so being
	// found in wins is not enough to count as open.
	for(const kelwin_t &w : kill_list) {
		if(w.gui == gui) {
			return -1;
		}
	}
	return find_win(gui);
}


// A window that is not opened: the window manager took it over all the
// same, so it goes now, unless its owner keeps it.
void refuse_win(gui_frame_t *gui, wintype wt)
{
	// A window that is on the stack belongs to its record there; deleting it would leave that
	// record with a dangling pointer.
	if(!(wt & wt_keep_gui) && find_win(gui) < 0) {
		delete gui;
	}
}


// The closing steps of a record taken out of the stack (stack_index -1) or
// still at stack_index. False when the stack changed under the record
// during the window's closing event, so that nothing was deleted.
bool finish_closing(const kelwin_t win, int stack_index)
{
	// The record comes by value because callers may pass an element of wins, and the closing event
	// sent next can shift or remove elements.
	mark_window_area(win.pos, win.gui->get_windowsize());
	send_window_event(win.gui, WIN_CLOSE);

	// A drag must not outlive its window, so both drag pointers are dropped before the window can
	// be deleted.
	if(is_moving == win.gui) {
		is_moving = nullptr;
	}
	if(is_resizing == win.gui) {
		is_resizing = nullptr;
	}

	bool done = true;
	if(!(win.wt & wt_keep_gui)) {
		// The closing event may have opened, raised or closed windows. If the slot no longer holds
		// this window, the caller must not remove a record by that index, so the window is left
		// alone and false is returned.
		if(stack_index >= 0 && ((uint32)stack_index >= wins.get_count() || wins[stack_index].gui != win.gui)) {
			done = false;
		}
		else {
			// The window may also have been queued for closing; its record has to leave the list
			// before the pointer goes stale.
			kill_list.remove(win);
			delete win.gui;
		}
	}
	set_world_dirty();
	return done;
}


void process_kill_list()
{
	for(uint32 k = 0; k < kill_list.get_count();) {
		const kelwin_t win = kill_list[k];
		if(is_handling(win.gui)) {
			// an event loop run from inside this window's handler (a modal
			// dialogue) is over, the handler is not: the window waits
			k++;
			continue;
		}
		// The record leaves both lists before the closing event is sent, so a handler that runs
		// during that event cannot find the window and close it a second time.
		kill_list.remove_at(k);
		const int i = find_win(win.gui);
		if(i >= 0) {
			wins.remove_at((uint32)i);
		}
		finish_closing(win, -1);
		// closing one window may close others, which leave the list as they go
		k = 0;
	}
}


void end_drag()
{
	is_moving = nullptr;
	is_resizing = nullptr;
}


void gadget_action(gui_frame_t *gui, int code, event_t *ev)
{
	switch(code) {
		case GADGET_CLOSE:
			// route_event has marked this window as being handled, so destroy_win queues it and
			// gui stays valid until check_pos_win processes the kill list.
			destroy_win(gui);
			break;
		case GADGET_HELP:
			if(const char *file = gui->get_help_filename()) {
				help_frame_t::open_help_on(file);
			}
			break;
		case GADGET_SIZE:
			// The mouse event is rewritten in place into a window event. Its coordinates stay as
			// they were, and the caller sees the changed class and code afterwards.
			ev->ev_class = EV_WINDOW_MIN_SIZE;
			ev->ev_code = 0;
			gui->infowin_event(ev);
			break;
		case GADGET_PREV:
			ev->ev_class = EV_WINDOW_NEXT;
			ev->ev_code = WIN_PREV;
			gui->infowin_event(ev);
			break;
		case GADGET_NEXT:
			ev->ev_class = EV_WINDOW_NEXT;
			ev->ev_code = WIN_NEXT;
			gui->infowin_event(ev);
			break;
		case GADGET_STICKY: {
			const int i = find_win(gui);
			if(i >= 0) {
				wins[i].sticky = !wins[i].sticky;
			}
			break;
		}
		case GADGET_GOTOPOS: {
			const koord3d k = gui->get_weltpos(true);
			if(!(k == koord3d::invalid) && game.change_world_position) {
				game.change_world_position(k);
			}
			break;
		}
		default:
			break;
	}
}


// An event in the title bar of the window at stack index i.
void title_bar_event(int i, event_t *ev, int x)
{
	gui_frame_t *gui = wins[i].gui;
	const sint16 H = gui_theme_t::gui_titlebar_height;
	is_moving = nullptr;
	wins[i].dirty = true;
	// The help file can change while the window is open, and with it the number of boxes in the
	// row, so the flag is refreshed before the click is decoded.
	wins[i].gadgets.help = gui->get_help_filename() != nullptr;

	const scr_coord wpos = wins[i].pos;
	const scr_size size = gui->get_windowsize();
	// Left edge of the first box. In a row on the right it is the box at the window's right end,
	// and decode_gadget_boxes steps leftwards from there.
	const int row = env_t::window_buttons_right ? wpos.x + size.w - gui_theme_t::gui_gadget_size.w : wpos.x;
	const int code = decode_gadget_boxes(wins[i].gadgets, row, x);

	if(code == GADGET_NONE) {
		if(ev->ev_class == EV_DRAG && ev->ev_code == MOUSE_LEFTBUTTON) {
			// Raising sends WIN_TOP, whose handler may change the stack, so the index is looked up
			// again before the move. Once is_moving is set, route_event passes later drag events
			// straight to move_win, wherever the mouse is.
			top_win(i, false);
			const int at = find_open_win(gui);
			if(at >= 0) {
				move_win(at, ev);
				is_moving = gui;
			}
		}
		else if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_RIGHTBUTTON) {
			wins[i].rolled_up = !wins[i].rolled_up;
			mark_dirty(wpos.x, wpos.y, wpos.x + size.w, wpos.y + size.h);
			// Rolling up uncovers part of the map, which then has to be redrawn.
			if(wins[i].rolled_up) {
				set_world_dirty();
			}
		}
		return;
	}

	if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_LEFTBUTTON) {
		wins[i].pressed_gadgets |= (uint16)(1u << code);
	}
	else if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		// x is the place where the button went down, so the bit of the pressed gadget is cleared
		// even if the mouse has left it since.
		wins[i].pressed_gadgets &= (uint16)~(1u << code);
		// The action needs press and release on the same gadget: code comes from the press
		// position, the second decoding from the release position. Moving off the box before
		// letting go cancels it.
		if(wpos.y <= ev->my && ev->my < wpos.y + H && decode_gadget_boxes(wins[i].gadgets, row, ev->mx) == code) {
			gadget_action(gui, code, ev);
		}
	}
}


bool is_mouse_event(const event_t *ev)
{
	// Relies on the mouse classes being numbered without a gap from EV_CLICK to EV_REPEAT.
	return ev->ev_class >= EV_CLICK && ev->ev_class <= EV_REPEAT;
}


bool route_event(event_t *ev)
{
	const bool moving_event = ev->ev_class == EV_MOVE;
	// Apart from plain moves, events are routed by the position of the press, so a drag keeps
	// reaching the window in which it began after the pointer has left it.
	const int x = moving_event ? ev->mx : ev->cx;
	const int y = moving_event ? ev->my : ev->cy;
	const sint16 H = gui_theme_t::gui_titlebar_height;
	const int M = env_t::iconsize.h;
	const int screen_h = display_get_height();

	// a drag ends with the left button, or with its window
	if(is_moving || is_resizing) {
		if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
			end_drag();
			return true;
		}
		// The button is up although no release came through here. The drag ends, and the event
		// itself is still routed as usual.
		if(!(ev->button_state & MOUSE_LEFTBUTTON)) {
			end_drag();
		}
		// The pointer is only compared with the stack and not followed, so this works even for a
		// window that is already deleted. A null pointer gives -1 and stays null.
		if(find_open_win(is_moving) < 0) {
			is_moving = nullptr;
		}
		if(find_open_win(is_resizing) < 0) {
			is_resizing = nullptr;
		}
	}

	if(ev->ev_class == EV_CLICK) {
		tooltip_register_time = 0;
	}

	// the menu bar
	gui_frame_t *menu = game.main_menu_window ? game.main_menu_window() : nullptr;
	if(menu != nullptr && y < M && ev->ev_class != EV_KEYBOARD) {
		handling_t handling(menu);
		menu->infowin_event(ev);
		return true;
	}

	// keys go to the top window
	if(ev->ev_class == EV_KEYBOARD || ev->ev_class == EV_STRING) {
		// A rolled-up top window takes no keys; false tells the caller that the key is still
		// unused.
		if(wins.empty() || wins.back().rolled_up) {
			return false;
		}
		gui_frame_t *top = wins.back().gui;
		handling_t handling(top);
		return top->infowin_event(ev);
	}

	const bool left_drag = (ev->ev_class == EV_DRAG || ev->ev_class == EV_REPEAT) && ev->ev_code == MOUSE_LEFTBUTTON;
	if(left_drag && is_moving) {
		move_win(find_open_win(is_moving), ev);
		return true;
	}
	if(left_drag && is_resizing) {
		resize_win(find_open_win(is_resizing), ev);
		return true;
	}

	// the status bar, and the ticker above it
	if(is_mouse_event(ev) && y > screen_h - 16) {
		return true;
	}
	if(ticker_shown() && is_mouse_event(ev) && y > screen_h - 32) {
		if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_LEFTBUTTON && game.ticker_welt_pos && game.is_within_limits &&
		   game.min_hgt && game.change_world_position) {
			const koord k = game.ticker_welt_pos();
			// A message without a place on the map has a position outside the limits, and a click
			// on it does nothing.
			if(game.is_within_limits(k)) {
				game.change_world_position(koord3d(k, game.min_hgt(k)));
			}
		}
		return true;
	}

	// the windows from the top
	for(int i = (int)wins.get_count() - 1; i >= 0; i--) {
		gui_frame_t *gui = wins[i].gui;
		const scr_coord wpos = wins[i].pos;
		if(!gui->is_hit(x - wpos.x, y - wpos.y)) {
			continue;
		}
		const bool in_title = wins[i].gadgets.title && y < wpos.y + H;
		if(!in_title && wins[i].rolled_up) {
			// only the title bar is there
			continue;
		}

		// The mark comes before the raising, whose WIN_TOP event may already ask for this window's
		// closing; gui then stays valid for the lines below.
		handling_t handling(gui);
		int at = i;
		if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_LEFTBUTTON && at != (int)wins.get_count() - 1) {
			top_win(at, false);
			at = find_win(gui);
			// destroy_all_win takes even a window being handled off the stack, so the record can
			// be gone although the window still exists.
			if(at < 0) {
				return true;
			}
		}

		if(in_title) {
			title_bar_event(at, ev, x);
			return true;
		}

		const scr_size size = gui->get_windowsize();
		const bool left_press = (ev->ev_class == EV_CLICK || ev->ev_class == EV_DRAG || ev->ev_class == EV_REPEAT) &&
		                        ev->ev_code == MOUSE_LEFTBUTTON;
		// The corner is judged by the press position. For a window 200 wide at x 100 it begins at
		// 289, which leaves the last 11 columns.
		const bool in_corner = ev->cx > wpos.x + size.w - 12 && ev->cy > wpos.y + size.h - 12;
		if(gui->get_resizemode() != gui_frame_t::no_resize && left_press && (in_corner || is_resizing == gui)) {
			resize_win(at, ev);
			is_resizing = gui;
		}
		else {
			is_resizing = nullptr;
			// The window gets a copy in its own coordinates, so the caller's event keeps its
			// screen coordinates.
			event_t local = *ev;
			local.mx -= wpos.x;
			local.my -= wpos.y;
			local.cx -= wpos.x;
			local.cy -= wpos.y;
			gui->infowin_event(&local);
		}
		return true;
	}
	return false;
}

} // namespace


void win_set_game_services(const win_game_services_t &services)
{
	game = services;
}


void win_set_world(karte_t *world)
{
	wl = world;
	old_win_pos.clear();
}


int create_win(gui_frame_t *gui, wintype wt, ptrdiff_t magic)
{
	return create_win(-1, -1, gui, wt, magic);
}


int create_win(int x, int y, gui_frame_t *gui, wintype wt, ptrdiff_t magic)
{
	if(gui == nullptr || magic == 0) {
		dbg->fatal("create_win()", "assertion \"gui!=NULL && magic!=0\" failed");
	}

	// asking for an open window again tops or closes it
	if(magic != wmagic_none) {
		for(uint32 i = 0; i < wins.get_count(); i++) {
			if(wins[i].magic != magic || wins[i].gui == nullptr) {
				continue;
			}
			gui_frame_t *open = wins[i].gui;
			// Depending on the setting, opening works as a toggle or as a raise. In both cases the
			// new window object is surplus and goes through refuse_win, unless it is the very
			// window that was open.
			if(env_t::second_open_closes_win) {
				destroy_win(open);
			}
			else {
				top_win((int)i, false);
			}
			if(open != gui) {
				refuse_win(gui, wt);
			}
			return -1;
		}
	}

	// one window object has one record
	if(const int i = find_win(gui); i >= 0) {
		top_win(i, false);
		return -1;
	}

	// Only a call that leaves the position open uses the remembered one. Setting x here also makes
	// the placement further down skip the automatic branches.
	if(x == -1 && y == -1 && env_t::remember_window_positions) {
		if(const scr_coord *p = old_win_pos.access(magic)) {
			x = p->x;
			y = p->y;
		}
	}

	if(wins.get_count() >= MAX_WIN) {
		// the lowest message box without identity makes room
		for(const kelwin_t &w : wins) {
			if(w.magic == wmagic_none && dynamic_cast<news_window *>(w.gui) != nullptr) {
				destroy_win(w.gui);
				// The search has to stop here, since the closing has changed the vector the loop
				// runs over.
				break;
			}
		}
		// Counted again because there may have been no such message box, or its closing may only
		// have been queued while its handler runs.
		if(wins.get_count() >= MAX_WIN) {
			refuse_win(gui, wt);
			return -1;
		}
	}

	if(!wins.empty()) {
		// the old top window's title bar turns inactive
		const kelwin_t &top = wins.back();
		const scr_size size = top.gui->get_windowsize();
		mark_dirty(top.pos.x - 1, top.pos.y - 1, top.pos.x + size.w + 2,
		           top.pos.y + size.h + gui_theme_t::gui_titlebar_height + 2);
	}

	// The goto-position gadget is missing here on purpose: win_draw_window_title decides it from
	// the position it is given.
	kelwin_t win;
	win.gui = gui;
	win.magic = magic;
	win.gadgets.close = true;
	win.gadgets.title = gui->has_title();
	win.gadgets.help = gui->get_help_filename() != nullptr;
	win.gadgets.prev = gui->has_prev();
	win.gadgets.next = gui->has_next();
	win.gadgets.size = gui->has_min_sizer();
	win.gadgets.sticky = gui->has_sticky();
	// The stored type becomes wt_info as a whole, so flags passed along with wt_timed do not carry
	// over into the record. Untimed windows have frames_left -1.
	if(wt & wt_timed) {
		win.wt = wt_info;
		win.frames_left = TIMED_WIN_FRAMES;
	}
	else {
		win.wt = wt;
		win.frames_left = -1;
	}
	// The record goes on the stack before the opening event, so that the window's handler can
	// already find, move or close its own window.
	wins.append(win);

	send_window_event(gui, WIN_OPEN);

	// the window may have opened others above it meanwhile
	const int at = find_win(gui);
	if(at < 0) {
		return -1;
	}
	const scr_size size = gui->get_windowsize();
	const int M = env_t::iconsize.h;
	const int screen_w = display_get_width();
	const int screen_h = display_get_height();
	if(x == -1 && (wt & wt_no_overlap)) {
		x = 0;
		y = M;
		for(int i = 0; i < at; i++) {
			if(!(wins[i].wt & wt_no_overlap)) {
				continue;
			}
			// Each such window that starts at or below y pushes y to its lower edge. With a menu
			// height of 32 and windows at 32 (100 high) and 132 (50 high), y goes 32, 132, 182.
			// Gaps between them are not filled.
			const int bottom = wins[i].pos.y + wins[i].gui->get_windowsize().h;
			if(wins[i].pos.y >= y && bottom > y) {
				y = bottom;
			}
		}
		// The top limit is applied last: a window too high for the screen loses its lower part and
		// keeps its title bar below the menu.
		y = std::min(y, screen_h - size.h);
		y = std::max(y, M);
	}
	else if(x == -1) {
		// Centred on the mouse and above it: with the mouse at (300,400), a size of 200 by 100 and
		// a menu height of 32, the window goes to (200,268). The lower limits come last, so an
		// oversized window still starts on the screen.
		x = std::min(get_mouse_x() - size.w / 2, screen_w - size.w);
		y = std::min(get_mouse_y() - size.h - M, screen_h - size.h);
		x = std::max(x, 0);
		y = std::max(y, M);
	}
	else {
		// A given or remembered position is held back only at the left and at the menu bar, not at
		// the right or bottom.
		x = std::max(x, 0);
		y = std::max(y, M);
	}
	wins[at].pos = scr_coord(to_screen(x), to_screen(y));
	wins[at].dirty = true;
	return (int)wins.get_count();
}


int top_win(int index, bool keep_rollup)
{
	const int top = (int)wins.get_count() - 1;
	// The top window and an invalid index, such as the -1 of a failed search, come back unchanged,
	// without an event and without unrolling.
	if(index < 0 || index >= top) {
		return index;
	}
	kelwin_t &old_top = wins[(uint32)top];
	mark_window_area(old_top.pos, old_top.gui->get_windowsize());
	old_top.dirty = true;

	// A copy, because removing the record shifts those above it down. With four windows and index
	// 1, windows 2 and 3 become 1 and 2, and this one is appended as 3.
	kelwin_t win = wins[(uint32)index];
	wins.remove_at((uint32)index);
	if(!keep_rollup) {
		win.rolled_up = false;
	}
	wins.append(win);
	mark_window_area(win.pos, win.gui->get_windowsize());
	send_window_event(win.gui, WIN_TOP);
	return top;
}


bool top_win(const gui_frame_t *gui, bool keep_rollup)
{
	const int i = find_win(gui);
	if(i < 0 || i == (int)wins.get_count() - 1) {
		return false;
	}
	top_win(i, keep_rollup);
	return true;
}


bool destroy_win(const gui_frame_t *gui)
{
	if(gui == nullptr) {
		return false;
	}
	if(wins.get_count() > 1 && wins.back().gui == gui) {
		// the window below gets the focus first
		top_win((int)wins.get_count() - 2, true);
	}
	// Searched only now, because the raising has shifted the indices and its event may even have
	// closed this window.
	const int i = find_win(gui);
	if(i < 0) {
		return false;
	}
	// Only a copy of the record is queued, and once however often it is asked for. The record
	// itself stays on the stack until process_kill_list runs.
	if(is_handling(gui)) {
		// it is closing itself: it goes when its handling is over
		kill_list.append_unique(wins[(uint32)i]);
		return true;
	}
	const kelwin_t win = wins[(uint32)i];
	// Taken off before the closing event is sent, so that a second call from within that event
	// finds nothing to close.
	wins.remove_at((uint32)i);
	if(win.magic <= MAX_REMEMBERED_MAGIC) {
		old_win_pos.set(win.magic, win.pos);
	}
	finish_closing(win, -1);
	return true;
}


bool destroy_win(ptrdiff_t magic)
{
	// Windows without identity share wmagic_none, so that value cannot pick out one of them.
	if(magic == 0 || magic == wmagic_none) {
		return false;
	}
	gui_frame_t *gui = win_get_magic(magic);
	return gui != nullptr && destroy_win(gui);
}


void destroy_all_win(bool destroy_sticky)
{
	// The index moves on only past a record that stays; after a removal the next window has slid
	// into the same slot.
	for(uint32 i = 0; i < wins.get_count();) {
		if(wins[i].sticky && !destroy_sticky) {
			i++;
			continue;
		}
		if(is_handling(wins[i].gui)) {
			// Unlike in destroy_win, the record leaves the stack at once. The window object lives
			// on through its copy in the kill list until its handler is over.
			kill_list.append_unique(wins[i]);
			wins.remove_at(i);
			continue;
		}
		// The record is still on the stack while its closing event runs, so it may be removed by
		// index only if finish_closing reports that this is still valid.
		if(finish_closing(wins[i], (int)i)) {
			wins.remove_at(i);
		}
		else {
			i++;
		}
	}
}


void destroy_win_showing(const void *thing)
{
	if(thing == nullptr) {
		return;
	}
	// closing one window may close or open others: look again from the
	// bottom after each
	for(uint32 i = 0; i < wins.get_count();) {
		gui_frame_t *gui = wins[i].gui;
		// The gone mark also ends the search: a window whose closing is only queued stays on the
		// stack, and without the mark each new start from the bottom would find it again.
		if(gui->is_shown_gone() || (wins[i].magic != (ptrdiff_t)thing && !gui->shows(thing))) {
			i++;
			continue;
		}
		// The window lets go of the thing before it is closed, so that neither its closing event
		// nor handlers still running work with something about to disappear.
		gui->set_shown_gone();
		gui->forget_shown();
		destroy_win(gui);
		i = 0;
	}
	// windows already taken off the stack wait on the kill list
	for(const kelwin_t &w : kill_list) {
		if(!w.gui->is_shown_gone() && (w.magic == (ptrdiff_t)thing || w.gui->shows(thing))) {
			w.gui->set_shown_gone();
			w.gui->forget_shown();
		}
	}
}


gui_frame_t *win_get_magic(ptrdiff_t magic)
{
	if(magic == 0 || magic == wmagic_none) {
		return nullptr;
	}
	for(const kelwin_t &w : wins) {
		if(w.magic == magic) {
			return w.gui;
		}
	}
	return nullptr;
}


bool win_set_magic(gui_frame_t *gui, ptrdiff_t magic)
{
	if(magic == 0 || magic == wmagic_none) {
		return false;
	}
	const int i = find_win(gui);
	if(i < 0) {
		return false;
	}
	wins[(uint32)i].magic = magic;
	return true;
}


gui_frame_t *win_get_top()
{
	return wins.empty() ? nullptr : wins.back().gui;
}


int win_get_open_count()
{
	return (int)wins.get_count();
}


bool win_is_top(const gui_frame_t *gui)
{
	return !wins.empty() && gui != nullptr && wins.back().gui == gui;
}


bool win_is_open(gui_frame_t *gui)
{
	return find_open_win(gui) >= 0;
}


const kelwin_t *win_get_record(int index)
{
	// Points into the stack's own storage, so it holds only until a window is opened, closed or
	// raised.
	return index >= 0 && (uint32)index < wins.get_count() ? &wins[(uint32)index] : nullptr;
}


scr_coord win_get_pos(const gui_frame_t *gui)
{
	for(uint32 i = wins.get_count(); i-- > 0;) {
		if(wins[i].gui == gui) {
			return wins[i].pos;
		}
	}
	// Also a possible result for an open window, so this value alone does not prove that the
	// window is closed.
	return scr_coord(-1, -1);
}


void win_set_pos(gui_frame_t *gui, int x, int y)
{
	for(uint32 i = wins.get_count(); i-- > 0;) {
		if(wins[i].gui == gui) {
			wins[i].pos = scr_coord(to_screen(x), to_screen(y));
			wins[i].dirty = true;
			return;
		}
	}
}


void win_rotate90(sint16 new_ysize)
{
	for(uint32 i = 0; i < wins.get_count(); i++) {
		wins[i].gui->map_rotate90(new_ysize);
	}
}


int decode_gadget_boxes(kelwin_gadget_flags_t flags, int x, int p)
{
	const int gs = gui_theme_t::gui_gadget_size.w;
	// A row on the right grows leftwards. With boxes 16 wide and the first at 100, the second
	// covers 84 to 99 there, and 116 to 131 in a row on the left. The right edge belongs to the
	// next box, so no position hits two.
	const int step = env_t::window_buttons_right ? -gs : gs;
	int codes[7];
	const int n = gadget_row(flags, codes);
	for(int k = 0; k < n; k++, x += step) {
		if(x <= p && p < x + gs) {
			return codes[k];
		}
	}
	return GADGET_NONE;
}


gui_component_t *win_get_focus()
{
	return wins.empty() ? nullptr : wins.back().gui->get_focus();
}


bool check_pos_win(event_t *ev)
{
	bool consumed = false;
	// An empty event is not routed, but the kill list below is still processed, so queued windows
	// go even when there is no input.
	if(ev->ev_class != EV_NONE) {
		consumed = route_event(ev);
	}
	// windows that closed themselves during the event go now
	process_kill_list();
	return consumed;
}


void win_poll_event(event_t *ev)
{
	display_poll_event(ev);
	if(ev->ev_class == EV_SYSTEM && ev->ev_code == SYSTEM_RESIZE) {
		kelgraph_resize(to_screen(ev->new_width), to_screen(ev->new_height));
		if(game.redraw_ticker) {
			game.redraw_ticker();
		}
		if(game.set_background_dirty) {
			game.set_background_dirty();
		}
		if(game.viewport_metrics_updated) {
			game.viewport_metrics_updated();
		}
		// The event is used up here; as EV_NONE it is not routed to any window by check_pos_win.
		ev->ev_class = EV_NONE;
	}
	else if(ev->ev_class == EV_SYSTEM && ev->ev_code == SYSTEM_RELOAD_WINDOWS) {
		win_rebuild_all();
		ev->ev_class = EV_NONE;
	}
}


void move_win(int index, event_t *ev)
{
	// Also catches the -1 that find_open_win gives when the dragged window is no longer open.
	if(index < 0 || (uint32)index >= wins.get_count()) {
		return;
	}
	kelwin_t &win = wins[(uint32)index];
	const scr_size size = win.gui->get_windowsize();
	const int w = size.w;
	// Only the title bar of a rolled-up window is visible, so snapping and redrawing use its
	// height and not the full one.
	const int h = win.rolled_up ? gui_theme_t::gui_titlebar_height + 2 : size.h;
	const scr_coord from = win.pos;

	scr_coord to(to_screen(from.x + ev->mx - ev->cx), to_screen(from.y + ev->my - ev->cy));
	if(env_t::window_snap_distance > 0) {
		// Passing the same size twice is what tells snap_check_win that this is a move and not a
		// resize.
		const scr_size moving_size(to_screen(w), to_screen(h));
		snap_check_win(index, &to, from, moving_size, to, moving_size);
	}
	int x = to.x;
	int y = to.y;
	// Some of the window must stay within reach: with a width of 200 on a screen 800 wide, x runs
	// from -192 to 784, leaving 8 pixels at the left or 16 at the right. The title bar stays below
	// the menu and at least 24 pixels above the bottom.
	x = std::max(x, 8 - w);
	x = std::min(x, display_get_width() - 16);
	y = std::max(y, (int)env_t::iconsize.h);
	y = std::min(y, display_get_height() - 24);

	mark_dirty(from.x - 1, from.y - 1, from.x + w + 2, from.y + h + 2);
	win.pos = scr_coord(to_screen(x), to_screen(y));
	win.dirty = true;
	set_world_dirty();
	// the window keeps its place under the mouse even where it was held back
	change_drag_start(x - from.x, y - from.y);
}


void resize_win(int index, event_t *ev)
{
	if(index < 0 || (uint32)index >= wins.get_count()) {
		return;
	}
	gui_frame_t *gui = wins[(uint32)index].gui;
	const scr_coord pos = wins[(uint32)index].pos;
	const scr_size size = gui->get_windowsize();

	scr_coord to(to_screen(size.w + ev->mx - ev->cx), to_screen(size.h + ev->my - ev->cy));
	if(env_t::window_snap_distance > 0) {
		// Here the result holds a size, not a position: equal positions with different sizes
		// select the resizing rules.
		snap_check_win(index, &to, pos, size, pos, scr_size(to.x, to.y));
	}
	mark_window_area(pos, size);
	set_world_dirty();

	event_t resize = *ev;
	resize.ev_class = EV_WINDOW_RESIZE;
	resize.ev_code = 0;
	// The window takes its change of size from mx - cx, so the snapped size is written back in
	// that form: from 200 to a snapped 212 gives mx = cx + 12. The window does the resizing itself
	// when it handles the event.
	resize.mx = ev->cx + to.x - size.w;
	resize.my = ev->cy + to.y - size.h;
	handling_t handling(gui);
	gui->infowin_event(&resize);
}


void snap_check_win(int index, scr_coord *r, scr_coord from_pos, scr_size from_size, scr_coord to_pos,
                    scr_size to_size)
{
	// A change of size takes precedence: if both size and position differ, the call counts as a
	// resize and the result is read as width and height.
	const bool resizing = !(from_size == to_size);
	const bool moving = !resizing && !(from_pos == to_pos);
	if(!resizing && !moving) {
		return;
	}
	const int D = env_t::window_snap_distance;
	const int fx = from_pos.x, fy = from_pos.y, w = from_size.w, h = from_size.h;
	const int tx = to_pos.x, ty = to_pos.y, tw = to_size.w, th = to_size.h;
	const int wanted_x = moving ? tx : tw;
	const int wanted_y = moving ? ty : th;
	int x = r->x;
	int y = r->y;
	// a later candidate within the distance wins
	auto take_x = [&](int c) {
		// Compared with the wanted value and not with an earlier snap, so the window can be pulled
		// loose. With a distance of 8 and an edge at 300, a wanted 295 becomes 300, while 309
		// stays 309.
		if(std::abs(c - wanted_x) <= D) {
			x = c;
		}
	};
	auto take_y = [&](int c) {
		if(std::abs(c - wanted_y) <= D) {
			y = c;
		}
	};

	auto snap_to = [&](int ox, int oy, int ow, int oh) {
		if(moving) {
			// Lines up equal edges, right with right and left with left, if the two windows meet
			// or touch in height at the starting position.
			if(fy + h >= oy && oy + oh >= fy) {
				take_x(ox + ow - w);
				take_x(ox);
			}
			// Puts the windows side by side if they would overlap in height at the new position.
			// For another window at x 100, 50 wide, a moving one 80 wide is drawn to 20 or to 150.
			if(oy < ty + h && ty < oy + oh) {
				take_x(ox - w);
				take_x(ox + ow);
			}
			if(fx + w >= ox && ox + ow >= fx) {
				take_y(oy + oh - h);
				take_y(oy);
			}
			if(ox < tx + w && tx < ox + ow) {
				take_y(oy - h);
				take_y(oy + oh);
			}
		}
		else {
			// When resizing, the left and top edges stand still, so candidates are sizes: with the
			// window at x 250 and another at 300 that is 100 wide, width 150 lines up the right
			// edges and width 50 ends at the other's left edge.
			if(fy + h >= oy && oy + oh >= fy) {
				take_x(ox + ow - fx);
			}
			if(oy < fy + th && fy < oy + oh) {
				take_x(ox - fx);
			}
			if(fx + w >= ox && ox + ow >= fx) {
				take_y(oy + oh - fy);
			}
			if(ox < fx + tw && fx < ox + ow) {
				take_y(oy - fy);
			}
		}
	};

	for(uint32 i = 0; i < wins.get_count(); i++) {
		if((int)i == index) {
			continue;
		}
		const kelwin_t &other = wins[i];
		const scr_size size = other.gui->get_windowsize();
		snap_to(other.pos.x, other.pos.y, size.w, other.rolled_up ? gui_theme_t::gui_titlebar_height : size.h);
	}
	const int M = env_t::iconsize.h;
	// The free screen area is treated like one more window. With a height of 600 and a menu of 32
	// it reaches from 32 to 584, or to 568 with the ticker. Coming last, it wins over a window
	// edge that is also within the distance.
	snap_to(0, M, display_get_width(), display_get_height() - M - (ticker_shown() ? 32 : 16));

	r->x = to_screen(x);
	r->y = to_screen(y);
}


int display_gadget_box(int code, int x, int y, system_color_t light, system_color_t dark, bool pressed)
{
	const sint16 gs = gui_theme_t::gui_gadget_size.w;
	const sint16 H = gui_theme_t::gui_titlebar_height;
	if(pressed) {
		display_fillbox_wh_clip_rgb((sint16)x, (sint16)y, gs, H, light, false);
	}

	const skin_desc_t *skin = skinverwaltung_t::gadget;
	// A missing skin, a code outside the image range or an empty image all lead to the letter
	// drawn below.
	const image_t *img = skin != nullptr && code >= 0 && code < 0xFFFF ? skin->get_image((uint16)code) : nullptr;
	if(img != nullptr && img->imageid != NO_IMAGE) {
		// centred, whatever the image's own offset
		display_color_img(img->imageid, (sint16)(x + (gs - img->w) / 2 - img->x), (sint16)y, 0, false, false);
	}
	else {
		const char *text = code >= 0 && code < GADGET_NONE ? gadget_texts[code] : "#";
		display_proportional_clip_rgb((sint16)(x + 4), (sint16)(y + 4), text, ALIGN_LEFT, specialcolormap_all_day[240], false);
	}

	// The dividing line lies on the side where the next gadget follows: at the left edge of the
	// box for a row on the right, otherwise at its right edge.
	if(env_t::window_buttons_right) {
		display_vline_wh_clip_rgb((sint16)x, (sint16)(y + 1), (sint16)(H - 2), light, false);
		display_vline_wh_clip_rgb((sint16)(x - 1), (sint16)(y + 1), (sint16)(H - 2), dark, false);
	}
	else {
		display_vline_wh_clip_rgb((sint16)(x + gs), (sint16)(y + 1), (sint16)(H - 2), light, false);
		display_vline_wh_clip_rgb((sint16)(x + gs - 1), (sint16)(y + 1), (sint16)(H - 2), dark, false);
	}
	return gs;
}


void win_draw_window_title(scr_coord pos, scr_size size, system_color_t title_color, const char *text,
                           system_color_t text_color, koord3d welt_pos, uint16 pressed_gadgets, bool sticky,
                           bool goto_pushed, kelwin_gadget_flags_t &flags)
{
	const sint16 H = gui_theme_t::gui_titlebar_height;
	const clip_rect_t saved = display_get_clip_wh();
	// Keeps a long title from running over the window's border; the previous clipping area is put
	// back at the end.
	display_set_clip_wh(pos.x, pos.y, size.w, size.h);

	const system_color_t light = display_blend_colors(title_color, specialcolormap_all_day[215], 25);
	const system_color_t dark = display_blend_colors(title_color, specialcolormap_all_day[240], 25);
	display_fillbox_wh_clip_rgb(pos.x, pos.y, size.w, H, title_color, false);
	display_fillbox_wh_clip_rgb((sint16)(pos.x + 1), pos.y, (sint16)(size.w - 2), 1, light, false);
	display_vline_wh_clip_rgb(pos.x, pos.y, H, light, false);
	display_fillbox_wh_clip_rgb((sint16)(pos.x + 1), (sint16)(pos.y + H - 1), (sint16)(size.w - 2), 1, dark, false);
	display_vline_wh_clip_rgb((sint16)(pos.x + size.w - 1), pos.y, H, dark, false);

	// Written through the reference into the caller's flags, so that decode_gadget_boxes can later
	// count the same boxes as are drawn here.
	flags.gotopos = !(welt_pos == koord3d::invalid);

	// close, size, help, previous, next, goto position, sticky
	const bool right = env_t::window_buttons_right;
	const int gs = gui_theme_t::gui_gadget_size.w;
	const int step = right ? -gs : gs;
	int x = right ? pos.x + size.w - gs : pos.x;
	const struct {
		bool shown;
		int code;
		bool pushed;
	} row[] = {
		{ flags.close, GADGET_CLOSE, false },
		{ flags.size, GADGET_SIZE, false },
		{ flags.help, GADGET_HELP, false },
		{ flags.prev, GADGET_PREV, false },
		{ flags.next, GADGET_NEXT, false },
		{ flags.gotopos, GADGET_GOTOPOS, goto_pushed },
		{ flags.sticky, sticky ? GADGET_STICKY_PUSHED : GADGET_STICKY, false },
	};
	for(const auto &g : row) {
		if(!g.shown) {
			continue;
		}
		// the sticky gadget is pressed under its one code, whatever its state
		const int bit = g.code == GADGET_STICKY_PUSHED ? GADGET_STICKY : g.code;
		display_gadget_box(g.code, x, pos.y, light, dark, ((pressed_gadgets >> bit) & 1) != 0 || g.pushed);
		x += step;
	}

	// After the loop, x is the first free place behind a row on the left, and the title starts
	// there. With the row on the right, the title starts at the window's left edge.
	const int text_x = right ? pos.x + 4 : x + 4;
	const sint16 text_y = (sint16)(pos.y + (H - large_font_ascent) / 2);
	const int width = display_proportional_clip_rgb((sint16)text_x, text_y, text, ALIGN_LEFT, text_color, false);
	if(flags.gotopos) {
		display_proportional_clip_rgb((sint16)(text_x + width + 8), text_y, koord(welt_pos.x, welt_pos.y).get_fullstr(),
		                              ALIGN_LEFT, text_color, false);
	}

	display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
}


// For the per-frame drawing.

void win_process_kill_list()
{
	process_kill_list();
}

kelwin_t *win_get_record_rw(int index)
{
	// Gives write access to the record on the stack itself; like the read-only form, the pointer
	// must not be kept across a change of the stack.
	return index >= 0 && (uint32)index < wins.get_count() ? &wins[(uint32)index] : nullptr;
}

win_drawing_scope_t::win_drawing_scope_t(gui_frame_t *gui) : saved(inside_event_handling)
{
	// The same bookkeeping as for events: a window closed while it is drawn is queued by
	// destroy_win, and win_process_kill_list deletes it once this scope has ended.
	inside_event_handling = gui;
	handling_chain.append(gui);
}

win_drawing_scope_t::~win_drawing_scope_t()
{
	handling_chain.remove_at(handling_chain.get_count() - 1);
	inside_event_handling = saved;
}

gui_frame_t *win_get_inside_event_handling()
{
	return inside_event_handling;
}

uint32 win_get_tooltip_register_time()
{
	return tooltip_register_time;
}

void win_set_tooltip_register_time(uint32 t)
{
	tooltip_register_time = t;
}

const win_game_services_t &win_get_game_services()
{
	return game;
}

karte_t *win_get_world()
{
	return wl;
}

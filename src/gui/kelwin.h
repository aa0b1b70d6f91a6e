#ifndef GUI_KELWIN_H
#define GUI_KELWIN_H

// The window manager: the stack of open windows from the bottom to the top
// window, which has the keyboard focus, and the title bars it draws above
// them. Main thread only.

#include <cstddef>

#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../display/scr_coord.h"
#include "../keltypes.h"

class gui_component_t;
class gui_frame_t;
class karte_t;
class loadsave_t;
struct event_t;

// Title-bar gadget codes: what is drawn, hit and pressed.
enum kelwin_gadget_code_t {
	GADGET_CLOSE = 0,
	GADGET_HELP = 1,
	GADGET_SIZE = 2,
	GADGET_PREV = 3,
	GADGET_NEXT = 4,
	GADGET_STICKY = 5,
	GADGET_STICKY_PUSHED = 6,
	GADGET_RESIZE_CORNER = 7,
	GADGET_GOTOPOS = 8,
	GADGET_NONE = 9
};

// Which gadgets a window's title bar shows.
struct kelwin_gadget_flags_t
{
	bool title : 1;
	bool close : 1;
	bool help : 1;
	bool prev : 1;
	bool size : 1;
	bool next : 1;
	bool sticky : 1;
	bool gotopos : 1;

	kelwin_gadget_flags_t() :
		title(true), close(false), help(false), prev(false), size(false), next(false), sticky(false), gotopos(false) {}
};

// How a window is opened; the bits may be combined.
enum wintype : uint8 {
	wt_info = 1,        // an ordinary window
	wt_keep_gui = 2,    // the window object is not deleted when it closes (its owner keeps it)
	wt_no_overlap = 4,  // placed at the left edge below the other windows of this kind
	wt_timed = 8        // closes itself after 80 frames
};
constexpr wintype operator|(wintype a, wintype b) { return (wintype)((uint8)a | (uint8)b); }

// Magic numbers: which window a window is, so that asking for it again tops
// (or closes) the open one. Windows of one map object use its address;
// the families leave room for the 16 company slots (P), convoy ids (V),
// stop ids (S) and toolbar indices (T).
enum win_magic_t : sint64 {
	wmagic_none = -1,
	wmagic_settings = 1,
	wmagic_language = 2,
	wmagic_themes = 3,
	wmagic_new_world = 4,
	wmagic_climates = 5,
	wmagic_minimap = 6,
	wmagic_player_color = 7,
	wmagic_display_options = 8,
	wmagic_player_list = 9,
	wmagic_options = 10,
	wmagic_sound = 11,
	wmagic_load = 12,
	wmagic_save = 13,
	wmagic_stop_list = 24,
	wmagic_city_info = 26,
	wmagic_city_list = 27,
	wmagic_help = 28,
	wmagic_finances = 29,             // + P
	wmagic_convoy_list = 45,          // + P
	wmagic_convoy_filter = 61,        // + P
	wmagic_line_management = 109,     // + P
	wmagic_ai_options = 125,          // + P
	wmagic_password = 157,            // + P
	wmagic_jump = 173,
	wmagic_attraction_list = 174,
	wmagic_factory_list = 175,
	wmagic_goods_list = 176,
	wmagic_mailbox = 177,
	wmagic_mailbox_options = 178,
	wmagic_scenario_info = 180,
	wmagic_edit_factory = 181,
	wmagic_edit_attraction = 182,
	wmagic_edit_house = 183,
	wmagic_edit_tree = 184,
	wmagic_enlarge_map = 185,
	wmagic_label_list = 186,
	wmagic_station_building_select = 187,
	wmagic_server = 188,
	wmagic_pakset_mismatch = 189,
	wmagic_schedule = 190,
	wmagic_line_schedule = 191,
	wmagic_motd = 192,
	wmagic_convoy_info = 193,         // + V
	wmagic_factory_info = 194,
	wmagic_font = 195,
	wmagic_convoy_detail = 0x100C1,   // + V
	wmagic_stop_info = 0x200C1,       // + S
	wmagic_stop_detail = 0x300C1,     // + S
	wmagic_toolbar = 0x400C1,         // + T
	wmagic_ai_selector = 0x500C1      // + P
};

// At most this many windows are open at once.
const uint32 MAX_WIN = 64;
// A timed window closes after this many frames.
const sint32 TIMED_WIN_FRAMES = 80;

// Codes of EV_WINDOW events.
const uint32 WIN_OPEN = 1;
const uint32 WIN_CLOSE = 2;
const uint32 WIN_TOP = 3;

// Codes of EV_WINDOW_NEXT: show the next or the previous object.
const uint32 WIN_NEXT = 1;
const uint32 WIN_PREV = 2;

// The record of one open window.
struct kelwin_t
{
	scr_coord pos;            // top-left corner on the screen, title bar included
	sint32 frames_left;       // until a timed window closes; -1 without a limit
	uint8 wt;                 // wintype bits
	sint64 magic;
	gui_frame_t *gui;
	uint16 pressed_gadgets;   // bit (1 << gadget code) while that gadget is held
	bool sticky;              // survives destroy_all_win(false)
	bool rolled_up;           // only the title bar is shown
	bool dirty;               // the title bar must be redrawn
	kelwin_gadget_flags_t gadgets;

	kelwin_t() :
		frames_left(-1), wt(wt_info), magic(wmagic_none), gui(nullptr), pressed_gadgets(0), sticky(false),
		rolled_up(false), dirty(true) {}

	bool operator==(const kelwin_t &other) const { return gui == other.gui; }
};


// What the window manager asks of the game around it: the world's redraw
// requests, the main view, the ticker and the main menu. The program
// installs them with the world; a service left null is not there (no world,
// no ticker, no main menu yet) and asking it does nothing.
struct win_game_services_t
{
	// The world view is drawn completely in the next frame.
	void (*set_world_dirty)() = nullptr;
	// The whole screen background is repainted in the next frame.
	void (*set_background_dirty)() = nullptr;
	// Centres the main view on a map position.
	void (*change_world_position)(koord3d pos) = nullptr;
	// The screen size changed under the main view.
	void (*viewport_metrics_updated)() = nullptr;
	// Whether the ticker line shows; its current message's map position
	// (maybe invalid); a redraw of its whole line.
	bool (*ticker_shown)() = nullptr;
	koord (*ticker_welt_pos)() = nullptr;
	void (*redraw_ticker)() = nullptr;
	// Whether a tile lies on the map, and the lowest of its corner heights.
	bool (*is_within_limits)(koord pos) = nullptr;
	sint8 (*min_hgt)(koord pos) = nullptr;
	// The main menu's window (toolbar 0), null while there is none.
	gui_frame_t *(*main_menu_window)() = nullptr;
};

// Replaces the services; all null puts them out of reach.
void win_set_game_services(const win_game_services_t &services);
// The services in force, for windows that move the main view.
const win_game_services_t &win_get_game_services();

// The world the windows work for; forgets every remembered position.
void win_set_world(karte_t *world);

// Opens a window on top of the stack and returns the new number of open
// windows, or -1 when it opened nothing. The window manager takes the
// object over in every case: a window it does not open is deleted at once
// unless it was opened with wt_keep_gui. Without a position (-1,-1) the
// window comes up at its remembered position or under the mouse. A null
// window or magic 0 ends the program.
int create_win(gui_frame_t *gui, wintype wt, ptrdiff_t magic);
int create_win(int x, int y, gui_frame_t *gui, wintype wt, ptrdiff_t magic);

// Closes a window; false when it is not open. A window closing itself while
// it handles an event or is drawn stays until that ends (the kill list).
bool destroy_win(const gui_frame_t *gui);
// Closes the open window of this magic; 0 and -1 name none.
bool destroy_win(ptrdiff_t magic);
// Closes all windows, the sticky ones only when destroy_sticky is set.
void destroy_all_win(bool destroy_sticky);
// A world object goes: every window open under its address or showing it
// (gui_frame_t::shows) lets go of it and closes before the next frame. The
// one way by which a deleted ground, map object, convoy, stop, factory,
// city, line or company takes its windows along.
void destroy_win_showing(const void *thing);

// Brings a window to the top; false when it is not open or on top already.
bool top_win(const gui_frame_t *gui, bool keep_rollup = false);
// Brings the window at a stack index to the top; its new index.
int top_win(int index, bool keep_rollup = false);

// The first window from the bottom open under this magic, or null.
gui_frame_t *win_get_magic(ptrdiff_t magic);
// Re-registers an open window; false for 0, -1 or a window not open.
bool win_set_magic(gui_frame_t *gui, ptrdiff_t magic);

gui_frame_t *win_get_top();
int win_get_open_count();
bool win_is_top(const gui_frame_t *gui);
// In the stack and not waiting to be closed.
bool win_is_open(gui_frame_t *gui);

// The screen position of an open window (searched from the top), or
// (-1,-1) when it is not open.
scr_coord win_get_pos(const gui_frame_t *gui);
// Moves an open window; the area it left is not marked.
void win_set_pos(gui_frame_t *gui, int x, int y);

// After the map was turned: every window turns what it shows.
void win_rotate90(sint16 new_ysize);

// The record of the open window at a stack index (0: the bottom), for the
// drawing of the stack; null beyond it.
const kelwin_t *win_get_record(int index);

// Routes one event to the menu bar, the top window (keys) or the window
// under the mouse, handles title bars and their gadgets, and moves and
// resizes windows; it may rewrite the event. True when consumed: an event
// that is not consumed goes on to the map. Mouse events over the status
// bar (and the ticker while it shows) are always consumed.
bool check_pos_win(event_t *ev);

// The gadget code under horizontal position p of a title bar whose gadget
// row starts at x (its first box at x, running left for buttons on the
// right); GADGET_NONE beyond the gadgets present.
int decode_gadget_boxes(kelwin_gadget_flags_t flags, int x, int p);

// The component with the keyboard focus: the top window's, or null.
gui_component_t *win_get_focus();

// Makes a window of a savegame record for its id (the id tells a company
// window its company); null when it cannot be made now.
typedef gui_frame_t *(*win_restorer_t)(uint32 rdwr_id);
// Installs the maker of the windows saved under the ids first..last; null
// removes it. The mailbox and its options are known from the start; the
// toolbars are always the program's own toolbar windows.
void win_set_restorer(uint32 first, uint32 last, win_restorer_t make);

// Writes or reads the open windows (from the bottom up) as the last section
// of a savegame stream, depending on its direction; nothing in files older
// than version 102004. Reading opens every restored window on top. False
// when reading stopped early: at an id that names no window (logged), or at
// damage in the section, after which the windows it restored are closed
// again and a message says so.
bool rdwr_all_win(loadsave_t *file);
// Closes all windows and opens them again where they were, through the file
// "dlgpos.xml" in the user folder (replaced as a whole, never half
// written); the windows stay when the file cannot be written.
void win_rebuild_all();

// The next event; a resize of the program's window and the request to
// rebuild all windows are handled here (the event then becomes EV_NONE).
void win_poll_event(event_t *ev);

// The steps of moving and resizing the window at a stack index by a drag.
void move_win(int index, event_t *ev);
void resize_win(int index, event_t *ev);

// Snaps a wanted position (a move: from_size == to_size) or a wanted size
// (a resize: r holds the width and height) to the edges of the other
// windows and of the screen within env_t::window_snap_distance.
void snap_check_win(int index, scr_coord *r, scr_coord from_pos, scr_size from_size, scr_coord to_pos,
                    scr_size to_size);

// Draws one gadget of the title bar at (x, y) from the gadget skin, or its
// letter without one, and its separator; the gadget width.
int display_gadget_box(int code, int x, int y, system_color_t light, system_color_t dark, bool pressed);

// Draws a title bar over the top of the window at pos, of the window's
// width: background and edges in the title colour, the gadgets of `flags`
// (pressed as the bits of pressed_gadgets say), the title text and, when
// the window shows a map position, that position. Sets flags.gotopos.
// Title bars are drawn every frame and mark nothing dirty.
void win_draw_window_title(scr_coord pos, scr_size size, system_color_t title_color, const char *text,
                           system_color_t text_color, koord3d welt_pos, uint16 pressed_gadgets, bool sticky,
                           bool goto_pushed, kelwin_gadget_flags_t &flags);

#endif

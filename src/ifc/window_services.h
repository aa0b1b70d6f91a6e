#ifndef IFC_WINDOW_SERVICES_H
#define IFC_WINDOW_SERVICES_H

// The one interface through which the game reaches its windows. The game
// never includes a window header; the start-up installs the window layer.

#include <cstddef>

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../display/scr_coord.h"

class convoi_t;
class depot_t;
class fabrik_t;
class grund_t;
class haltestelle_t;
class kelline_t;
class label_t;
class loadsave_t;
class obj_t;
class player_t;
class roadsign_t;
class schedule_t;
class stadt_t;
class tool_build_roadsign_t;
class tool_build_way_t;
class tool_build_bridge_t;
class tool_build_tunnel_t;
class tool_build_wayobj_t;
class building_desc_t;
class toolbar_window_t;
template<class T> class quickstone_tpl;
typedef quickstone_tpl<haltestelle_t> halthandle_t;
typedef quickstone_tpl<kelline_t> linehandle_t;
typedef quickstone_tpl<convoi_t> convoihandle_t;

// What the game asks of the windows: open a window for an object, close the
// windows of one, show a text, update, turn, count and save the open
// windows, and the theme's colours. The game knows the windows only through
// this one interface; the start-up installs the window layer's
// implementation once. This class itself is the instance in force while none
// is installed (headless runs, tests): every service does nothing, a count
// is 0 and a question is answered "no".
//
// A window still to come adds its service here, in the group it belongs to,
// with a body that does nothing.
class window_services_t
{
public:
	virtual ~window_services_t() {}

	// --- the window of an object ---
	// The info window of a map object.
	virtual void open_info_window(obj_t *) {}
	// The info window of a ground (what the square is, its height, its
	// owner); under the ground's address.
	virtual void open_ground_window(grund_t *) {}
	// The windows of a stop, a factory, a city and a label.
	virtual void open_stop_window(const halthandle_t &) {}
	virtual void open_factory_window(fabrik_t *) {}
	virtual void open_city_window(stadt_t *) {}
	virtual void open_label_window(label_t *) {}
	// The open window of a factory or a city shows it as it now is: its
	// name after a rename, a city's growth switch after the change-city tool.
	virtual void update_factory_window(fabrik_t *) {}
	virtual void update_city_window(stadt_t *) {}
	// The set-up windows of the signs, under the sign's address: a traffic
	// light, a private-way sign, and a one-way sign with the junction its
	// turns apply to. After a sign tool changed a sign, the one open shows
	// the sign as it now is.
	enum sign_window_t { SIGN_TRAFFIC_LIGHT, SIGN_PRIVATE_WAY, SIGN_ONE_WAY };
	virtual void open_sign_window(roadsign_t *, sign_window_t, koord3d /*junction*/) {}
	virtual void update_sign_window(roadsign_t *) {}
	// A convoy's window and the window editing its schedule.
	virtual void open_convoi_window(convoi_t *) {}
	virtual void open_schedule_window(convoi_t *) {}
	// The convoy was renamed: its windows show the new name. Its
	// send-to-depot command ran on this machine: the depot search that its
	// window asked for is over.
	virtual void update_convoi_windows(convoi_t *) {}
	virtual void end_convoi_depot_search(convoi_t *) {}
	// The window of a depot, under the depot as its magic (one per depot),
	// and the refresh of its vehicle lists when it is open.
	virtual void open_depot_window(depot_t *) {}
	virtual void update_depot_window(depot_t *) {}
	// The line window of a company showing one of its lines.
	virtual void open_line_window(player_t * /*owner*/, const linehandle_t &) {}
	// A company's finance window and its password window.
	virtual void open_finance_window(player_t *) {}
	virtual void open_password_window(player_t *) {}
	// The option windows of the way tool: the road options (with_cityroad_flag:
	// the road may be kept from becoming a city road) and the height of
	// elevated ways.
	virtual void open_road_options(player_t *, tool_build_way_t *, bool /*with_cityroad_flag*/) {}
	virtual void open_height_options(player_t *, tool_build_way_t *) {}
	// The option windows of the other build tools, each under its tool as
	// the magic (one window per tool), writing what the player chooses into
	// the tool, which closes it with close_windows_of when it is put away:
	// the road options of a road bridge or tunnel, the signal spacing of a
	// company, the spacing of way objects.
	virtual void open_bridge_road_options(player_t *, tool_build_bridge_t *) {}
	virtual void open_tunnel_road_options(player_t *, tool_build_tunnel_t *) {}
	virtual void open_signal_spacing(player_t *, tool_build_roadsign_t *) {}
	virtual void open_wayobj_spacing(player_t *, tool_build_wayobj_t *) {}
	// The chooser of a station building's layout; an open one closes first.
	virtual void open_station_building_select(const building_desc_t *) {}
	// The window of a menu toolbar, which the toolbar owns and opens and
	// closes itself; null: the toolbar has no window and shows nothing.
	virtual toolbar_window_t *create_toolbar_window(const char * /*title*/, const char * /*help_file*/,
		uint32 /*toolbar_index*/, bool /*allow_break*/)
	{
		return nullptr;
	}

	// --- the windows of a stop ---
	// The stop was renamed: its window and its details window show the new
	// name as their title.
	virtual void update_stop_windows(const halthandle_t &) {}
	// The stop goes: its windows close, and none of them renames it.
	virtual void close_stop_windows(const halthandle_t &) {}

	// --- the windows of the dialog tools ---
	// Opens the window of a dialog tool (its number) for a company under a
	// magic, at a screen position ((-1,-1): where the window manager puts
	// it). False when that window is not there (yet).
	virtual bool open_dialog_window(uint16 /*dialog_nr*/, player_t *, ptrdiff_t /*magic*/, scr_coord /*pos*/)
	{
		return false;
	}
	// Whether a window is open under a magic.
	virtual bool is_window_open(ptrdiff_t /*magic*/) const { return false; }
	// The scenario information window, opened if needed, on the tab of
	// that name ("info", "goal", "rules", "result", "about"; null: as it is).
	virtual void open_scenario_info(const char * /*tab*/) {}
	// The name of the tab that the scenario information window shows
	// ("info", "goal", …, "other" for the error and debug tabs); null while
	// the window is closed.
	virtual const char *get_scenario_info_tab() const { return nullptr; }
	// Closes the window open under a magic.
	virtual void close_window(ptrdiff_t /*magic*/) {}
	// The screen area of the topmost window; false when none is open.
	virtual bool top_window_area(scr_coord & /*pos*/, scr_size & /*size*/) const { return false; }
	// A warning 20 pixels right of and below the corner of the window open
	// under a magic, kept clear of the other windows of its kind.
	virtual void show_warning_beside(ptrdiff_t /*magic*/, const char * /*text*/) {}
	// Every small world view inside a window prepares its tiles again (the
	// underground view changed).
	virtual void invalidate_world_views() {}

	// --- closing windows ---
	// A map object goes: the windows registered under its address close.
	virtual void close_object_windows(obj_t *) {}
	// The windows registered under another object's address (its magic), when
	// that object goes.
	virtual void close_windows_of(const void * /*magic*/) {}
	// The editor of a schedule, and the option window a way tool opened.
	virtual void close_schedule_window(const schedule_t *) {}
	// The line tool made a line from the schedule of the editor with this
	// serial number (a number the editor gave itself, never an address):
	// that editor lists the line. False when no schedule editor has that
	// number here.
	virtual bool line_created_for_schedule_editor(uint32 /*serial*/, const linehandle_t &) { return false; }
	virtual void close_tool_options(const tool_build_way_t *) {}
	// Every window, the sticky ones too.
	virtual void destroy_all_windows() {}

	// --- texts ---
	// An information window of a text still to translate, at x = screen
	// width / 2 - 128, y = 40; timed: it closes by itself.
	virtual void show_info_window(const char * /*text*/, bool /*timed*/) {}
	// A help window of plain text under a magic (the message of the day, the
	// missing pak files).
	virtual void show_help_text(const char * /*text*/, uint32 /*magic*/) {}
	// A news window of a message (its text, map position and picture, or
	// NO_IMAGE), in a display colour; timed: it closes by itself. It leaves
	// the keyboard focus where it was.
	virtual void show_news_window(const char * /*text*/, koord /*pos*/, image_id /*image*/,
		uint32 /*display_color*/, bool /*timed*/)
	{
	}
	// Closes every window and shows the bankruptcy notice before the game
	// stops.
	virtual void show_bankruptcy(const char * /*text*/) {}
	// The error text of a tool.
	virtual void show_tool_error(const char * /*text*/) {}
	// A script's error report: the help window open under `magic` gets the
	// text and title, else a new one opens under that magic.
	virtual void show_script_error(ptrdiff_t /*magic*/, const char * /*text*/, const char * /*title*/) {}
	// The static tooltip of a tool's preview; null clears it.
	virtual void show_static_tooltip(const char * /*text*/) {}

	// --- the open windows ---
	// The company list shows the companies as they are now.
	virtual void update_company_list() {}
	// After the map was turned every window turns what it shows.
	virtual void rotate_windows(sint16 /*new_ysize*/) {}
	// How many windows are open.
	virtual uint32 count_windows() const { return 0; }
	// Writes or reads the open windows as the last section of a savegame,
	// depending on the file's direction. False when there is no window layer
	// to keep them: the caller then writes an empty section and reads none.
	virtual bool rdwr_windows(loadsave_t *) { return false; }
	// Draws the windows over the world view, with the active company's cash
	// in currency units.
	virtual void flush_windows(double /*cash*/) {}

	// --- the minimap ---
	// A square changed (its grounds, ways or objects, or a convoy entered or
	// left it): the minimap paints it again. Costs nothing while no minimap
	// is shown.
	virtual void update_minimap_pixel(koord) {}
	// The squares of a new or loaded map are set up.
	virtual void minimap_new_map() {}
	// The map was turned; size_changed: it was not square.
	virtual void minimap_rotated(bool /*size_changed*/) {}
	// The map grows: begin before the new squares are made, end after.
	virtual void minimap_enlarging(bool /*done*/) {}
	// Many squares changed at once (new factories, attractions or links, a
	// new town): the whole minimap again.
	virtual void minimap_recalc() {}
	// A month began: the monthly figures the minimap shows changed.
	virtual void minimap_new_month() {}
	// A city goes; the minimap stops showing its passenger destinations.
	virtual void minimap_city_removed(const stadt_t *) {}

	// --- the line windows ---
	// The window in which a company edits a line's schedule (brought to the
	// top when it is open already).
	virtual void open_line_schedule_window(player_t * /*player*/, const linehandle_t &) {}
	// A depot's window selects a convoy (none when the depot does not hold
	// it): the one just made or copied there, or none for one that left.
	virtual void activate_depot_convoy(depot_t *, const convoihandle_t &) {}

	// --- the theme ---
	// The theme's text colours.
	enum theme_text_t { THEME_TEXT, THEME_HIGHLIGHT, THEME_MINUS, THEME_UNUSED };
	// False when there is no theme: the caller keeps its palette colour.
	virtual bool theme_text_color(theme_text_t, system_color_t & /*colour*/) const { return false; }
};

// The services in force: the installed ones, else the default that does
// nothing.
window_services_t &window_services();
// Installs the window layer's services (not owned); null puts the default
// back.
void set_window_services(window_services_t *services);

#endif

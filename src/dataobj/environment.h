#ifndef DATAOBJ_ENVIRONMENT_H
#define DATAOBJ_ENVIRONMENT_H

// env_t, the settings that belong to the user and the installation rather
// than to one game. Only the members marked "saved" go into
// "settings.xml".

#include "../display/scr_coord.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"
#include "settings.h"

class loadsave_t;

// The user environment: what belongs to the user and the installation rather
// than to one game. Static members only; it has no instances.
//
// The values come from the built-in defaults, then "settings.xml" of the last
// run, then the copies of the main configuration file, then the command line.
// The members that rdwr() transfers are marked "saved"; "settings.xml" holds
// them (record "umgebung_t") followed by the default game settings.
class env_t
{
public:
	env_t() = delete;

	// --- directories, files and program state ---

	static char program_dir[1024];       // ends in "/"
	static const char *user_dir;         // ends in "/"; not owned
	static plainstring default_theme;    // saved
	static plainstring objfilename;      // pakset folder, ends in "/" once chosen
	static plainstring fontname;         // saved
	static uint8 fontsize;               // saved
	static const char *savegame_version_str;
	// Two-letter code of the current language; saved. Not owned: it points at
	// a literal, a translator table or the copy read from "settings.xml".
	static const char *language_iso;
	static bool networkmode;
	// The port this instance serves a network game on; 0 when it is no server.
	static uint16 server;
	static bool restore_UI;
	static bool quit_kelvadore;
	// Log detail: 0 fatal errors only, 1 errors, 2 warnings, 3 messages,
	// 4 and above debug lines. The log's own level (log_t::verbosity).
	static uint8 &verbose_debug;
	static bool previous_VUNK_data;
	// The settings proposed for the next new game; in "settings.xml" after
	// the members.
	static settings_t default_settings;

	// --- display and interface (saved unless noted) ---

	static sint16 scroll_multi;
	static bool night_shift;
	static sint8 daynight_level;
	static uint32 water_animation;       // milliseconds per step
	static uint8 show_month;
	static bool use_transparency_station_coverage;
	static uint8 station_coverage_show;
	static sint32 show_names;
	static bool hide_with_transparency;
	static uint8 hide_buildings;
	static bool hide_trees;
	static bool hide_under_cursor;
	static uint16 cursor_hide_range;
	// The news list's message type bits: ticker, window, timed window, ignored.
	static sint32 message_flags[4];
	static bool show_tooltips;
	static uint32 tooltip_delay;         // milliseconds
	static uint32 tooltip_duration;      // milliseconds

	// Configurable colours, each as 0xRRGGBB (saved, except the cursor
	// overlay) and as the screen colour derived from it.
	static uint32 tooltip_color_rgb;
	static system_color_t tooltip_color;
	static uint32 tooltip_textcolor_rgb;
	static system_color_t tooltip_textcolor;
	static uint32 cursor_overlay_color_rgb;
	static system_color_t cursor_overlay_color;
	static uint32 background_color_rgb;
	static system_color_t background_color;
	static uint32 default_window_title_color_rgb;
	static system_color_t default_window_title_color;
	static uint32 front_window_text_color_rgb;
	static system_color_t front_window_text_color;
	static uint32 bottom_window_text_color_rgb;
	static system_color_t bottom_window_text_color;
	static uint8 bottom_window_darkness;

	static bool window_buttons_right;
	static bool window_frame_active;
	static bool second_open_closes_win;
	static bool remember_window_positions;
	static sint16 window_snap_distance;
	static bool show_delete_buttons;
	static bool left_to_right_graphs;
	static bool player_finance_display_account;  // not saved
	static uint8 chat_window_transparency;       // not saved
	static bool hide_rail_return_ticket;         // not saved
	static bool hide_keyboard;                   // not saved
	static uint8 toolbar_max_width;              // not saved
	static uint8 toolbar_max_height;             // not saved
	static scr_size iconsize;                    // not saved
	static uint16 compass_map_position;          // not saved
	static uint16 compass_screen_position;       // not saved
	static bool draw_earth_border;
	static bool draw_outside_tile;
	static bool simple_drawing;                  // not saved
	static sint16 simple_drawing_normal;         // not saved
	static sint16 simple_drawing_default;        // not saved
	static bool simple_drawing_fast_forward;     // not saved
	static bool visualize_schedule;
	static uint8 show_vehicle_states;
	static bool road_user_info;
	static bool tree_info;
	static bool ground_info;
	static bool townhall_info;
	static bool single_info;
	static uint8 default_sortmode;
	static sint32 default_mapmode;               // minimap mode bits
	static sint8 show_money_message;
	static uint32 fps;
	static sint16 max_acceleration;              // fast-forward factor
	static uint8 num_threads;                    // 1..12; not saved

	// --- world generation and game options ---

	static uint32 ground_object_probability;     // saved
	static uint32 moving_object_probability;     // saved
	static sint32 intercity_road_length;         // saved
	// River way type names, slots 0 .. river_types - 1 in use.
	static plainstring river_type[10];
	static uint8 river_types;
	static bool straight_way_without_control;
	static sint32 autosave;                      // months, 0 off; saved
	static uint32 default_ai_construction_speed;
	static uint8 just_in_time;
	static bool new_height_map_conversion;       // saved
	static uint8 pak_tile_height_step;
	// The factor (1 or 2) by which the heights of savegames before version
	// 112007 are scaled to the pakset's height levels.
	static uint8 pak_height_conversion_factor;

	// --- sound (saved) ---

	static sint16 global_volume;
	static sint16 midi_volume;
	static bool mute_sound;
	static bool mute_midi;
	static bool shuffle_midi;

	// --- network (only the nickname is saved) ---

	static sint32 server_port;
	static sint32 server_announce;
	static sint32 server_announce_interval;      // seconds, 60..86400
	static bool easy_server;
	static plainstring server_dns;
	static plainstring server_alt_dns;
	static plainstring server_name;
	static plainstring server_comments;
	static plainstring server_email;
	static plainstring server_pakurl;
	static plainstring server_infurl;
	// "host:port" of the server list that announcements go to, and of the
	// address service asked for the external address (one reachable over
	// both IP families, one over IPv4 only).
	static plainstring server_list_host;
	static plainstring address_service_host;
	static plainstring address_service_v4_host;
	// Never logged and never written to any file.
	static plainstring server_admin_pw;
	static plainstring server_motd_filename;
	static vector_tpl<plainstring> listen;       // addresses the server listens on
	static plainstring nickname;
	static uint32 server_frames_ahead;
	static uint32 additional_client_frames_behind;
	static uint32 network_frames_per_step;
	static uint32 server_sync_steps_between_checks;
	static bool pause_server_no_clients;
	// The largest game a client takes from a server, in MiB: a larger
	// announced transfer ends the join.
	static uint32 max_network_game_size;
	static bool server_save_game_on_quit;
	static bool reload_and_save_on_quit;

	// Resets the members that a run starts with, and makes sure that "::" and
	// "0.0.0.0" are listen addresses. Called once at start before anything is
	// read.
	static void init();

	// Transfers the saved members in the record "umgebung_t". Files of older
	// versions lack later members, which then keep their values.
	static void rdwr(loadsave_t *file);
};

// Derives the screen colours of the user environment's configurable colours
// from their RGB values; needed again after every change of those values.
void env_t_rgb_to_system_colors();

#endif

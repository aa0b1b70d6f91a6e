// The user environment: its defaults, the system colours derived from its
// RGB settings, and its record in the settings file.

#include "environment.h"

#include "../kelmem.h"
#include "../kelversion.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "loadsave.h"

namespace {

// The language code read from "settings.xml"; language_iso points at it
// until something else (the translator) takes its place.
plainstring language_iso_read;

// Message type bits that older files had in other lists.
const sint32 MESSAGE_BIT_0x20 = 0x20;
const sint32 MESSAGE_BIT_0x400 = 0x400;

} // namespace

char env_t::program_dir[1024] = "";
const char *env_t::user_dir = nullptr;
plainstring env_t::default_theme;
plainstring env_t::objfilename;
plainstring env_t::fontname("font/prop.fnt");
uint8 env_t::fontsize = 11;
const char *env_t::savegame_version_str = KEL_SAVEGAME_VER_STR;
const char *env_t::language_iso = "en";
bool env_t::networkmode = false;
uint16 env_t::server = 0;
bool env_t::restore_UI = false;
bool env_t::quit_kelvadore = false;
// A reference bound to the log's level, so an assignment here, as init() makes, takes effect in
// the log at once and there is no second copy to keep in step.
uint8 &env_t::verbose_debug = log_t::verbosity;
bool env_t::previous_VUNK_data = false;
// Its constructor reads just_in_time and default_ai_construction_speed, which
// hold their constant initial values before any constructor runs.
settings_t env_t::default_settings;

sint16 env_t::scroll_multi = -1;
bool env_t::night_shift = false;
sint8 env_t::daynight_level = 0;
uint32 env_t::water_animation = 250;
uint8 env_t::show_month = 3;
bool env_t::use_transparency_station_coverage = true;
uint8 env_t::station_coverage_show = 0;
sint32 env_t::show_names = 3;
bool env_t::hide_with_transparency = true;
uint8 env_t::hide_buildings = 0;
bool env_t::hide_trees = false;
bool env_t::hide_under_cursor = false;
uint16 env_t::cursor_hide_range = 5;
// Bit masks, one bit for each message type. 383 is 0x17F, bits 0 to 6 and 8; 264 is 0x108, bits 3
// and 8; 128 is bit 7 alone. One type may stand in several lists, as bits 3 and 8 do in the first
// two.
sint32 env_t::message_flags[4] = { 383, 264, 128, 0 };
bool env_t::show_tooltips = true;
uint32 env_t::tooltip_delay = 500;
uint32 env_t::tooltip_duration = 5000;

// In the pairs below only the RGB value is a real default. The screen colour stays 0 until
// env_t_rgb_to_system_colors() has run, which init() sees to.
uint32 env_t::tooltip_color_rgb = 0x3964D0;
system_color_t env_t::tooltip_color = 0;
uint32 env_t::tooltip_textcolor_rgb = 0x000000;
system_color_t env_t::tooltip_textcolor = 0;
uint32 env_t::cursor_overlay_color_rgb = 0xFF8000;
system_color_t env_t::cursor_overlay_color = 0;
uint32 env_t::background_color_rgb = 0x404040;
system_color_t env_t::background_color = 0;
uint32 env_t::default_window_title_color_rgb = 0xD76B00;
system_color_t env_t::default_window_title_color = 0;
uint32 env_t::front_window_text_color_rgb = 0xFFFFFF;
system_color_t env_t::front_window_text_color = 0;
uint32 env_t::bottom_window_text_color_rgb = 0xDDDDDD;
system_color_t env_t::bottom_window_text_color = 0;
uint8 env_t::bottom_window_darkness = 25;

bool env_t::window_buttons_right = false;
bool env_t::window_frame_active = false;
bool env_t::second_open_closes_win = false;
bool env_t::remember_window_positions = true;
sint16 env_t::window_snap_distance = 8;
bool env_t::show_delete_buttons = false;
bool env_t::left_to_right_graphs = false;
bool env_t::player_finance_display_account = true;
uint8 env_t::chat_window_transparency = 75;
bool env_t::hide_rail_return_ticket = true;
bool env_t::hide_keyboard = false;
uint8 env_t::toolbar_max_width = 0;
uint8 env_t::toolbar_max_height = 0;
scr_size env_t::iconsize(32, 32);
uint16 env_t::compass_map_position = 13;
uint16 env_t::compass_screen_position = 0;
bool env_t::draw_earth_border = true;
bool env_t::draw_outside_tile = false;
bool env_t::simple_drawing = false;
sint16 env_t::simple_drawing_normal = 4;
sint16 env_t::simple_drawing_default = 24;
bool env_t::simple_drawing_fast_forward = true;
bool env_t::visualize_schedule = true;
uint8 env_t::show_vehicle_states = 1;
bool env_t::road_user_info = false;
bool env_t::tree_info = true;
bool env_t::ground_info = false;
bool env_t::townhall_info = false;
bool env_t::single_info = true;
uint8 env_t::default_sortmode = 1;
sint32 env_t::default_mapmode = 0;
sint8 env_t::show_money_message = 0;
uint32 env_t::fps = 25;
sint16 env_t::max_acceleration = 50;
uint8 env_t::num_threads = 4;

uint32 env_t::ground_object_probability = 10;
uint32 env_t::moving_object_probability = 1000;
sint32 env_t::intercity_road_length = 200;
// The number of names in use is kept apart, in river_types; init() resets that count and leaves
// the strings as they are.
plainstring env_t::river_type[10];
uint8 env_t::river_types = 0;
bool env_t::straight_way_without_control = false;
sint32 env_t::autosave = 0;
uint32 env_t::default_ai_construction_speed = 8000;
uint8 env_t::just_in_time = 1;
bool env_t::new_height_map_conversion = false;
uint8 env_t::pak_tile_height_step = 16;
uint8 env_t::pak_height_conversion_factor = 1;

sint16 env_t::global_volume = 127;
sint16 env_t::midi_volume = 127;
bool env_t::mute_sound = false;
bool env_t::mute_midi = false;
bool env_t::shuffle_midi = true;

sint32 env_t::server_port = 13353;
sint32 env_t::server_announce = 0;
sint32 env_t::server_announce_interval = 900;
bool env_t::easy_server = false;
plainstring env_t::server_dns;
plainstring env_t::server_alt_dns;
plainstring env_t::server_name;
plainstring env_t::server_comments;
plainstring env_t::server_email;
plainstring env_t::server_pakurl;
plainstring env_t::server_infurl;
plainstring env_t::server_list_host = "servers.kelvadore.example:80";
plainstring env_t::address_service_host = "ip.kelvadore.example:80";
plainstring env_t::address_service_v4_host = "ipv4.kelvadore.example:80";
plainstring env_t::server_admin_pw;
plainstring env_t::server_motd_filename;
vector_tpl<plainstring> env_t::listen;
plainstring env_t::nickname;
uint32 env_t::server_frames_ahead = 4;
uint32 env_t::additional_client_frames_behind = 4;
uint32 env_t::network_frames_per_step = 4;
uint32 env_t::server_sync_steps_between_checks = 24;
bool env_t::pause_server_no_clients = false;
uint32 env_t::max_network_game_size = 512;
bool env_t::server_save_game_on_quit = false;
bool env_t::reload_and_save_on_quit = true;


namespace {

// The casts keep the low byte of each shifted value: 0xD76B00 becomes red 0xD7, green 0x6B and
// blue 0x00. The top eight bits of rgb are ignored.
system_color_t system_color_of(uint32 rgb)
{
	return get_system_color((uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb);
}

} // namespace


// rdwr() changes RGB values without calling this, so after a load the screen colours still show
// the earlier values until it runs again. A new configurable colour needs a line here as well as
// its pair of members.
void env_t_rgb_to_system_colors()
{
	env_t::default_window_title_color = system_color_of(env_t::default_window_title_color_rgb);
	env_t::front_window_text_color = system_color_of(env_t::front_window_text_color_rgb);
	env_t::bottom_window_text_color = system_color_of(env_t::bottom_window_text_color_rgb);
	env_t::tooltip_color = system_color_of(env_t::tooltip_color_rgb);
	env_t::tooltip_textcolor = system_color_of(env_t::tooltip_textcolor_rgb);
	env_t::cursor_overlay_color = system_color_of(env_t::cursor_overlay_color_rgb);
	env_t::background_color = system_color_of(env_t::background_color_rgb);
}


// Repeats the values of the static initialisers for part of the members, so a changed default must
// be changed in both places. Members not named here, among them scroll_multi, the volumes, the
// font and the server options, keep what they hold.
void env_t::init()
{
	savegame_version_str = KEL_SAVEGAME_VER_STR;
	verbose_debug = 0;
	previous_VUNK_data = false;

	night_shift = false;
	daynight_level = 0;
	water_animation = 250;
	show_month = 3;
	use_transparency_station_coverage = true;
	station_coverage_show = 0;
	show_names = 3;
	hide_with_transparency = true;
	hide_buildings = 0;
	hide_trees = false;
	hide_under_cursor = false;
	cursor_hide_range = 5;
	message_flags[0] = 383;
	message_flags[1] = 264;
	message_flags[2] = 128;
	message_flags[3] = 0;
	show_tooltips = true;
	tooltip_delay = 500;
	tooltip_duration = 5000;

	tooltip_color_rgb = 0x3964D0;
	tooltip_textcolor_rgb = 0x000000;
	cursor_overlay_color_rgb = 0xFF8000;
	background_color_rgb = 0x404040;
	default_window_title_color_rgb = 0xD76B00;
	front_window_text_color_rgb = 0xFFFFFF;
	bottom_window_text_color_rgb = 0xDDDDDD;
	bottom_window_darkness = 25;
	// Has to follow the assignments above, since it reads the seven RGB values just set.
	env_t_rgb_to_system_colors();

	window_buttons_right = false;
	window_frame_active = false;
	second_open_closes_win = false;
	remember_window_positions = true;
	left_to_right_graphs = false;
	toolbar_max_width = 0;
	toolbar_max_height = 0;
	compass_map_position = 13;
	compass_screen_position = 0;
	draw_earth_border = true;
	draw_outside_tile = false;
	visualize_schedule = true;
	show_vehicle_states = 1;
	road_user_info = false;
	tree_info = true;
	ground_info = false;
	townhall_info = false;
	single_info = true;
	default_sortmode = 1;
	default_mapmode = 0;
	show_money_message = 0;
	fps = 25;
	max_acceleration = 50;
	num_threads = 4;

	ground_object_probability = 10;
	moving_object_probability = 1000;
	intercity_road_length = 200;
	river_types = 0;
	autosave = 0;
	default_ai_construction_speed = 8000;

	mute_sound = false;
	mute_midi = false;

	// The wildcard addresses of IPv6 and IPv4, which stand for all local interfaces.
	listen.append_unique("::");
	listen.append_unique("0.0.0.0");
}


namespace {

// The largest range of hiding under the cursor, as the display settings
// offer it.
const uint16 max_cursor_hide_range = 10;

// The map mode of files before 111004 was the number of one mode; later
// files store the mode bits.
sint32 mapmode_bits_of_number(sint8 number)
{
	// numbers beyond the bits of the field name no mode of this program
	return number >= 0 && number < 31 ? (sint32)1 << number : 0;
}


// Finds the lowest set bit, as the older files have room for one mode only: 0x14 gives 2, and the
// mode of bit 4 is lost. With no bit set the result is -1, which mapmode_bits_of_number() turns
// back into 0. Both functions stop at bit 30, the highest that a shifted sint32 1 can reach
// without touching the sign.
sint8 mapmode_number_of_bits(sint32 bits)
{
	for(sint8 n = 0; n < 31; n++) {
		if(bits & ((sint32)1 << n)) {
			return n;
		}
	}
	return -1;
}


// Files before 120005 held some colours as indices into the indexed colours.
void rdwr_palette_colour(loadsave_t *file, uint8 written_index, uint32 *rgb)
{
	// When saving, this fixed index goes into the file whatever the user's RGB value is, because
	// no index is looked up for it. When loading, the byte read replaces it.
	uint8 index = written_index;
	file->rdwr_byte(index);
	// With a null rgb the byte is still transferred, which keeps the fields after it in their
	// places, but its colour is dropped.
	if(file->is_loading() && rgb) {
		*rgb = get_color_rgb(index);
	}
}


// Stands for a field that has no member any more. It is still read, or written as false, because
// the fields have no other order than that of the calls.
void rdwr_ignored_bool(loadsave_t *file)
{
	bool ignored = false;
	file->rdwr_bool(ignored);
}


// The members after the sound options, as far as the file's version has
// them. True when the list ran to its end, which includes the money message
// mode.
bool rdwr_later_members(loadsave_t *file)
{
	// The version checks rise from top to bottom and each early return leaves out everything below
	// it. The sequence is the file layout for loading and saving alike, so a new member belongs at
	// the end behind a check of its own, not between existing ones.
	const uint32 v = file->get_version();

	if(v < 102002) {
		return false;
	}
	file->rdwr_byte(env_t::show_vehicle_states);
	file->rdwr_bool(env_t::left_to_right_graphs);

	if(v < 102003) {
		return false;
	}
	file->rdwr_long(env_t::tooltip_delay);
	file->rdwr_long(env_t::tooltip_duration);
	// Only versions 102003 to 120004 have these four bytes. From 120005 on the two colours in use
	// come as RGB values further down.
	if(v <= 120004) {
		// four window text colours, of which only two are still used
		rdwr_palette_colour(file, 215, nullptr);
		rdwr_palette_colour(file, 215, &env_t::front_window_text_color_rgb);
		rdwr_palette_colour(file, 215, nullptr);
		rdwr_palette_colour(file, 209, &env_t::bottom_window_text_color_rgb);
		// This check can sit inside the block because every version below 110000 also passes the
		// outer condition.
		if(v < 110000) {
			return false;
		}
	}

	rdwr_ignored_bool(file);
	file->rdwr_short(env_t::window_snap_distance);

	if(v < 111001) {
		return false;
	}
	file->rdwr_bool(env_t::hide_under_cursor);
	file->rdwr_short(env_t::cursor_hide_range);
	// The range is unsigned, so only its upper end needs a test: 500 becomes 10. Saving writes the
	// member as it stands.
	if(file->is_loading() && env_t::cursor_hide_range > max_cursor_hide_range) {
		// The view walks every square within the range whenever the cursor
		// moves: a damaged or hand-edited file gets the largest range the
		// display settings offer.
		dbg->warning("env_t::rdwr()", "hide range %u out of 0..%u, using %u", (unsigned)env_t::cursor_hide_range,
			(unsigned)max_cursor_hide_range, (unsigned)max_cursor_hide_range);
		env_t::cursor_hide_range = max_cursor_hide_range;
	}

	if(v < 111002) {
		return false;
	}
	file->rdwr_bool(env_t::visualize_schedule);

	if(v < 111003) {
		return false;
	}
	file->rdwr_str(env_t::nickname);

	if(v < 112006) {
		return false;
	}
	// Versions 112006 to 120004 hold the background colour as an index at this place; older ones
	// leave the current value alone.
	if(v <= 120004) {
		rdwr_palette_colour(file, 210, &env_t::background_color_rgb);
	}
	file->rdwr_bool(env_t::draw_earth_border);
	file->rdwr_bool(env_t::draw_outside_tile);

	if(v < 112007) {
		return false;
	}
	file->rdwr_bool(env_t::second_open_closes_win);
	file->rdwr_bool(env_t::remember_window_positions);

	if(v < 112008) {
		return false;
	}
	file->rdwr_bool(env_t::show_delete_buttons);

	if(v < 120001) {
		return false;
	}
	file->rdwr_str(env_t::default_theme);

	if(v < 120002) {
		return false;
	}
	file->rdwr_bool(env_t::new_height_map_conversion);

	if(v < 120005) {
		return false;
	}
	// Full RGB values, so from this version on a saved colour comes back exactly and not as the
	// nearest thing a fixed index can offer.
	file->rdwr_long(env_t::background_color_rgb);
	file->rdwr_long(env_t::tooltip_color_rgb);
	file->rdwr_long(env_t::tooltip_textcolor_rgb);
	file->rdwr_long(env_t::default_window_title_color_rgb);
	file->rdwr_long(env_t::front_window_text_color_rgb);
	file->rdwr_long(env_t::bottom_window_text_color_rgb);
	file->rdwr_byte(env_t::bottom_window_darkness);

	if(v < 120006) {
		return false;
	}
	file->rdwr_str(env_t::fontname);
	file->rdwr_byte(env_t::fontsize);

	if(v < 120007) {
		return false;
	}
	// Reached only by files that have all the members; the true returned next tells rdwr() not to
	// transfer this mode a second time.
	file->rdwr_byte(env_t::show_money_message);
	return true;
}

} // namespace


void env_t::rdwr(loadsave_t *file)
{
	// One routine serves both directions: each rdwr call fills the member when loading and writes
	// it when saving. The order of the statements therefore is the format, and the version checks
	// have to hold for both.
	const uint32 v = file->get_version();
	file->start_tag("umgebung_t");

	file->rdwr_short(scroll_multi);
	file->rdwr_bool(night_shift);
	file->rdwr_byte(daynight_level);
	file->rdwr_long(water_animation);
	if(v <= 110006) {
		rdwr_ignored_bool(file);
	}

	file->rdwr_byte(show_month);
	file->rdwr_bool(use_transparency_station_coverage);
	file->rdwr_byte(station_coverage_show);
	file->rdwr_long(show_names);
	file->rdwr_bool(hide_with_transparency);
	file->rdwr_byte(hide_buildings);
	file->rdwr_bool(hide_trees);

	// The loop variable must be a reference; with a copy, loaded values would never reach the
	// array.
	for(sint32 &flags : message_flags) {
		file->rdwr_long(flags);
	}
	// Done after loading only. A file up to 109999 goes through both steps: lists 0x41F, 0x108,
	// 0xA0, 0 first become 0x43F, 0x108, 0x80, 0 and then 0x3F, 0x508, 0x80, 0. Each bit is
	// cleared in the other three lists so that its type ends up in a single one.
	if(file->is_loading() && v <= 112002) {
		// older files listed two message types elsewhere
		if(v <= 109999) {
			message_flags[0] |= MESSAGE_BIT_0x20;
			message_flags[1] &= ~MESSAGE_BIT_0x20;
			message_flags[2] &= ~MESSAGE_BIT_0x20;
			message_flags[3] &= ~MESSAGE_BIT_0x20;
		}
		message_flags[0] &= ~MESSAGE_BIT_0x400;
		message_flags[1] |= MESSAGE_BIT_0x400;
		message_flags[2] &= ~MESSAGE_BIT_0x400;
		message_flags[3] &= ~MESSAGE_BIT_0x400;
	}

	file->rdwr_bool(show_tooltips);
	if(v <= 120004) {
		rdwr_palette_colour(file, 100, &tooltip_color_rgb);
		rdwr_palette_colour(file, 240, &tooltip_textcolor_rgb);
	}

	file->rdwr_long(autosave);
	file->rdwr_long(fps);
	file->rdwr_short(max_acceleration);

	file->rdwr_bool(road_user_info);
	file->rdwr_bool(tree_info);
	file->rdwr_bool(ground_info);
	file->rdwr_bool(townhall_info);
	file->rdwr_bool(single_info);
	file->rdwr_byte(default_sortmode);

	if(v >= 111004) {
		file->rdwr_long(default_mapmode);
	}
	else {
		// Worked out before the transfer so that saving has a number to write; loading overwrites
		// it. Mode bits 8 are written as 3 and read back as 8.
		sint8 number = mapmode_number_of_bits(default_mapmode);
		file->rdwr_byte(number);
		if(file->is_loading()) {
			default_mapmode = mapmode_bits_of_number(number);
		}
	}

	file->rdwr_bool(window_buttons_right);
	file->rdwr_bool(window_frame_active);
	if(v <= 112000) {
		// A local copy takes the byte, so loading an older file cannot change the log level of the
		// running program. Saving writes the current level.
		uint8 ignored = verbose_debug;
		file->rdwr_byte(ignored);
	}
	file->rdwr_long(intercity_road_length);
	if(v <= 102002) {
		rdwr_ignored_bool(file);
	}
	file->rdwr_long(ground_object_probability);
	file->rdwr_long(moving_object_probability);

	// The directions differ because loading yields a new string that has to be released, while
	// saving passes one that env_t does not own.
	if(file->is_saving()) {
		const char *code = language_iso;
		file->rdwr_str(code);
	}
	else {
		const char *code = nullptr;
		file->rdwr_str(code);
		// The order matters: the text is copied before its buffer is freed, and language_iso is
		// set last, since the assignment may replace the buffer it pointed to. A missing string
		// becomes an empty one, so language_iso is not null after a load.
		language_iso_read = code ? code : "";
		guarded_free(const_cast<char *>(code));
		language_iso = language_iso_read.c_str();
	}

	file->rdwr_short(global_volume);
	file->rdwr_short(midi_volume);
	file->rdwr_bool(mute_sound);
	file->rdwr_bool(mute_midi);
	file->rdwr_bool(shuffle_midi);

	// The call must stay on the left, as it does the transfer of the later members. Files of
	// branch version 15 and above whose main version lacks the money message mode have it here at
	// the end: 120006 with branch 15 reads it here, 120007 has already read it in the call.
	if(!rdwr_later_members(file) && file->get_branch_version() >= 15) {
		file->rdwr_byte(show_money_message);
	}

	file->end_tag("umgebung_t");
}

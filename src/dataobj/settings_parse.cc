// Reading the main configuration file "kelvconf.tab" into the game settings
// and the user environment.

#include "settings.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "environment.h"
#include "loadsave.h"
#include "tabfile.h"
#include "../utils/palette.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/numparse.h"

namespace {

// Turns the key-value pairs of one configuration object into fields of the settings and of env_t.
// The scalar helpers pass a field's present value as the default, so a copy read on top of an
// earlier one changes only what its keys name, apart from limits and replacements applied to the
// result. parse_kelvconf reads the object, runs the environment readers, then fills its own
// fields, handing rivers, roads, year tables and save formats to helpers. Where two keys share a
// field, the one read later wins, so the order of the calls is part of the behaviour.
// parse_colours does the same for the window colours from an object of its own.
const char *const PARSE = "settings_t::parse_kelvconf()";

// A key with an index, as "city_road[3]".
struct indexed_key_t
{
	// Holds the finished key, cut to 63 characters if it were longer. The conversion below hands
	// out a pointer into this object, so a temporary key is valid only until the end of the full
	// expression that makes it. That suffices for a lookup, because the value returned belongs to
	// the tabfile object and not to the key.
	char text[64];
	indexed_key_t(const char *name, int i) { snprintf(text, sizeof(text), "%s[%i]", name, i); }
	operator const char *() const { return text; }
};


// A flag key: any number but 0 is true; an absent key gives `current`.
bool flag_of(tabfileobj_t &contents, const char *key, bool current)
{
	// The present state travels through get_int as 1 or 0 and comes back unchanged when the key is
	// absent. A value of 2 or -1 gives true just as 1 does.
	return contents.get_int(key, current ? 1 : 0) != 0;
}


// A flag key read into its field; an absent key leaves the field.
void read_flag(tabfileobj_t &contents, const char *key, bool &field)
{
	field = flag_of(contents, key, field);
}


// Reads an integer key into a field of any integer width; the value is cut to
// the field's width.
template<class T> void read_int(tabfileobj_t &contents, const char *key, T &field)
{
	// The field itself is the default, so an absent key writes back what was there. The cut keeps
	// the low bits: 70000 read into a 16-bit field is stored as 4464.
	field = (T)contents.get_int(key, (sint32)field);
}


// An integer key limited to [low, high] before it is stored.
template<class T> void read_int_limited(tabfileobj_t &contents, const char *key, T &field, sint32 low, sint32 high)
{
	// The limit is applied in 32 bits, before the value is narrowed to the field. With limits 1
	// and 12, a value of 257 gives 12; cut to 8 bits first it would be 1. The default passes
	// through the limit as well, so a present value outside the range is corrected even when the
	// key is absent.
	sint32 v = contents.get_int(key, (sint32)field);
	v = v < low ? low : (v > high ? high : v);
	field = (T)v;
}


bool has_key(tabfileobj_t &contents, const char *key)
{
	// get() returns an empty text both for an absent key and for a key without a value; the null
	// default here tells the two apart. The lookup also marks the entry as retrieved, so
	// tabfileobj_t::unused() does not report it.
	return contents.get_string(key, nullptr) != nullptr;
}


// A text key acts only when its value is not empty; the leading blanks are
// dropped, so a value of blanks gives an empty text.
void read_text(tabfileobj_t &contents, const char *key, plainstring &field)
{
	// get() gives an empty text rather than null for an absent key, so the first character can be
	// read without a test.
	const char *value = contents.get(key);
	if(*value) {
		field = ltrim(value);
	}
}


// The listen addresses: the value split at commas, without duplicates.
void read_listen(tabfileobj_t &contents)
{
	const char *value = contents.get("listen");
	if(*value == 0) {
		return;
	}
	// The old list is dropped only once the key is known to have a value. A later copy thus
	// replaces the addresses instead of adding to them, while a copy without the key keeps them.
	// As an example, "a, b,,a" leaves the two entries "a" and "b".
	env_t::listen.clear();
	const char *p = value;
	while(true) {
		const char *comma = strchr(p, ',');
		// The last part has no comma behind it and runs to the end of the value; the loop ends
		// after that part.
		const size_t len = comma ? (size_t)(comma - p) : strlen(p);
		std::string part(p, len);
		const std::string address = trim(part);
		// an empty part (a doubled or trailing comma) names no address
		if(!address.empty()) {
			env_t::listen.append_unique(plainstring(address.c_str()));
		}
		if(comma == nullptr) {
			break;
		}
		p = comma + 1;
	}
}


void read_light_colours(tabfileobj_t &contents)
{
	for(int i = 0; i < LIGHT_COUNT; i++) {
		// get_ints returns an array that the caller must free, with the count of numbers in
		// element 0 and the numbers from element 1 on. An absent key gives just a count of 0, so
		// the count has to be tested before any other element is read.
		const std::unique_ptr<sint32[]> c(contents.get_ints(indexed_key_t("special_color", i)));
		if(c[0] >= 6) {
			// Numbers 1 to 3 are red, green and blue by day, numbers 4 to 6 the same by night. The
			// cast to 8 bits comes before the shift, so a number above 255 cannot spill into the
			// neighbouring channel. 255,128,0 packs to 0xFF8000.
			display_day_lights[i] = ((uint32)(uint8)c[1] << 16) | ((uint32)(uint8)c[2] << 8) | (uint8)c[3];
			display_night_lights[i] = ((uint32)(uint8)c[4] << 16) | ((uint32)(uint8)c[5] << 8) | (uint8)c[6];
		}
	}
}


void read_font_name(tabfileobj_t &contents)
{
	const char *value = contents.get("fontname");
	if(*value == 0) {
		return;
	}
	const char *name = ltrim(value);
	// The file is opened only to learn whether it can be read. A name that cannot be opened leaves
	// the present font name in place.
	if(FILE *f = fopen(name, "r")) {
		fclose(f);
		env_t::fontname = name;
	}
}


// The user-environment keys applied before the game settings.
void read_env_first(tabfileobj_t &contents)
{
	read_light_colours(contents);
	read_font_name(contents);

	read_int(contents, "water_animation_ms", env_t::water_animation);
	read_int(contents, "random_grounds_probability", env_t::ground_object_probability);
	read_int(contents, "random_wildlife_probability", env_t::moving_object_probability);
	read_flag(contents, "straight_way_without_control", env_t::straight_way_without_control);
	read_flag(contents, "pedes_and_car_info", env_t::road_user_info);
	read_flag(contents, "tree_info", env_t::tree_info);
	read_flag(contents, "ground_info", env_t::ground_info);
	read_flag(contents, "townhall_info", env_t::townhall_info);
	read_flag(contents, "only_single_info", env_t::single_info);
	read_int(contents, "compass_map_position", env_t::compass_map_position);
	read_int(contents, "compass_screen_position", env_t::compass_screen_position);
	read_int(contents, "window_snap_distance", env_t::window_snap_distance);
	read_flag(contents, "window_buttons_right", env_t::window_buttons_right);
	read_flag(contents, "left_to_right_graphs", env_t::left_to_right_graphs);
	read_flag(contents, "window_frame_active", env_t::window_frame_active);
	read_flag(contents, "second_open_closes_win", env_t::second_open_closes_win);
	read_flag(contents, "remember_window_positions", env_t::remember_window_positions);
	read_flag(contents, "show_tooltips", env_t::show_tooltips);
	read_int(contents, "tooltip_delay", env_t::tooltip_delay);
	read_int(contents, "tooltip_duration", env_t::tooltip_duration);
	read_int(contents, "toolbar_max_width", env_t::toolbar_max_width);
	read_int(contents, "toolbar_max_height", env_t::toolbar_max_height);
	read_flag(contents, "draw_earth_border", env_t::draw_earth_border);
	read_flag(contents, "draw_outside_tile", env_t::draw_outside_tile);
	read_int(contents, "show_names", env_t::show_names);
	read_int(contents, "show_month", env_t::show_month);
	read_int(contents, "fast_forward", env_t::max_acceleration);
	read_int(contents, "frames_per_second", env_t::fps);
	read_int_limited(contents, "threads", env_t::num_threads, 1, 12);
	read_int(contents, "simple_drawing_tile_size", env_t::simple_drawing_default);
	read_flag(contents, "simple_drawing_fast_forward", env_t::simple_drawing_fast_forward);
	read_flag(contents, "visualize_schedule", env_t::visualize_schedule);
	read_int(contents, "show_vehicle_states", env_t::show_vehicle_states);
	read_flag(contents, "hide_rail_return_ticket", env_t::hide_rail_return_ticket);
	read_flag(contents, "show_delete_buttons", env_t::show_delete_buttons);
	read_int(contents, "chat_transparency", env_t::chat_window_transparency);
	read_flag(contents, "hide_keyboard", env_t::hide_keyboard);
	read_flag(contents, "player_finance_display_account", env_t::player_finance_display_account);

	read_int(contents, "server_frames_ahead", env_t::server_frames_ahead);
	read_int(contents, "additional_client_frames_behind", env_t::additional_client_frames_behind);
	read_int(contents, "server_frames_per_step", env_t::network_frames_per_step);
	read_int(contents, "server_frames_between_checks", env_t::server_sync_steps_between_checks);
	read_flag(contents, "pause_server_no_clients", env_t::pause_server_no_clients);
	read_int_limited(contents, "max_network_game_size", env_t::max_network_game_size, 1, 4095);
	read_flag(contents, "server_save_game_on_quit", env_t::server_save_game_on_quit);
	read_flag(contents, "reload_and_save_on_quit", env_t::reload_and_save_on_quit);

	// the older names first; they give the default of the newer ones
	read_int(contents, "announce_server", env_t::server_announce);
	read_int(contents, "server_port", env_t::server_port);
	read_int(contents, "server_announce", env_t::server_announce);
	read_int(contents, "server_announce_intervall", env_t::server_announce_interval);
	// The limit acts on the result of both spellings, because the older key was stored in the same
	// field just before. An older key of 30 without the newer one ends as 60, and so does a
	// present value of 30 when neither key is given.
	read_int_limited(contents, "server_announce_interval", env_t::server_announce_interval, 60, 86400);

	read_text(contents, "server_dns", env_t::server_dns);
	read_text(contents, "server_list_host", env_t::server_list_host);
	read_text(contents, "address_service_host", env_t::address_service_host);
	read_text(contents, "address_service_v4_host", env_t::address_service_v4_host);
	read_text(contents, "server_altdns", env_t::server_alt_dns);
	read_text(contents, "server_name", env_t::server_name);
	read_text(contents, "server_comments", env_t::server_comments);
	read_text(contents, "server_email", env_t::server_email);
	read_text(contents, "server_pakurl", env_t::server_pakurl);
	read_text(contents, "server_infurl", env_t::server_infurl);
	read_text(contents, "server_admin_pw", env_t::server_admin_pw);
	read_text(contents, "nickname", env_t::nickname);
	read_text(contents, "server_motd_filename", env_t::server_motd_filename);
	read_listen(contents);
}


// River names fill the slots in order, whatever gaps the numbering leaves.
void read_river_types(tabfileobj_t &contents)
{
	for(int i = 0; i < (int)lengthof(env_t::river_type); i++) {
		const char *value = contents.get(indexed_key_t("river_type", i));
		if(*value == 0) {
			continue;
		}
		// river_types counts the slots in use. An index below it overwrites that slot, so a later
		// copy can rename a river; a higher one takes the first free slot. Starting from no
		// rivers, river_type[2] and river_type[5] land in slots 0 and 1. The slot is never above
		// i, which keeps the write inside the array.
		const int slot = i < env_t::river_types ? i : env_t::river_types;
		env_t::river_type[slot] = ltrim(value);
		if(slot == env_t::river_types) {
			env_t::river_types++;
		}
	}
}


int mode_of_save_format(const char *word)
{
	static const struct { const char *word; int mode; } formats[] = {
		{ "binary", loadsave_t::binary },
		{ "zipped", loadsave_t::zipped },
		{ "xml", loadsave_t::xml },
		{ "xml_zipped", loadsave_t::xml_zipped },
		{ "bzip2", loadsave_t::bzip2 },
		{ "xml_bzip2", loadsave_t::xml_bzip2 },
	};
	for(const auto &f : formats) {
		// The comparison is exact and tells capitals from small letters: only keys are put into
		// lower case when the file is read, values are not. "Zipped" therefore matches nothing.
		if(strcmp(word, f.word) == 0) {
			return f.mode;
		}
	}
	return -1;
}


void read_save_format(tabfileobj_t &contents, const char *key, int &mode)
{
	// An absent key gives an empty word, which is not in the table and yields -1. It is handled
	// like an unknown word: the mode stays as it was.
	const int m = mode_of_save_format(ltrim(contents.get(key)));
	if(m >= 0) {
		mode = m;
	}
}


// A number as the conversion "%i" reads it; false when there is none.
bool read_c_int(const char *&p, long &value)
{
	const char *end;
	value = (long)parse_saturating(p, LONG_MIN, LONG_MAX, &end, 0);
	// An end equal to the start means that no number was found. The caller's pointer moves only on
	// success, and then stands on the character behind the number, so the caller can check for a
	// separator there. Base 0 accepts prefixed numbers too: "0x1B" is 27.
	if(end == p) {
		return false;
	}
	p = end;
	return true;
}


// Months since year 0 of a year given in a road entry, limited to 16 bits.
uint16 months_of_year(const char *text)
{
	const sint64 year = parse_saturating(text, INT64_MIN, INT64_MAX);
	if(year <= 0) {
		return 0;
	}
	// The test comes before the multiplication because the product has to fit 16 bits. 65535 / 12
	// is 5461, whose product 65532 still fits; the year 5462 would give 65544 and becomes 65535
	// instead. The year 1930 gives 23160.
	return year > 65535 / 12 ? 65535 : (uint16)(year * 12);
}


// "name[,introduction year[,retirement year]]"
settings_t::road_timeline_t road_entry_of(const char *value)
{
	// The entry starts zeroed, so a year that is left out stays 0. "cobblestone_road,1800,1920"
	// gives that name with intro 21600 and retire 23040.
	settings_t::road_timeline_t road = {};
	const char *comma = strchr(value, ',');
	size_t len = comma ? (size_t)(comma - value) : strlen(value);
	// One byte is kept for the terminator, which memcpy does not write; a longer name is cut to
	// fit.
	if(len > sizeof(road.name) - 1) {
		len = sizeof(road.name) - 1;
	}
	memcpy(road.name, value, len);
	road.name[len] = 0;
	if(comma) {
		road.intro = months_of_year(comma + 1);
		if(const char *second = strchr(comma + 1, ',')) {
			road.retire = months_of_year(second + 1);
		}
	}
	return road;
}


sint64 costs_of_units(sint64 units)
{
	// costs are stored as negative amounts of 1/100 units
	if(units > INT64_MAX / 100) {
		// The multiplication by -100 would overflow here, so the result stops at the end of the
		// range. The sign flips, which is why a huge positive amount ends at the minimum and a
		// huge negative one at the maximum.
		return INT64_MIN;
	}
	if(units < INT64_MIN / 100) {
		return INT64_MAX;
	}
	return units * -100;
}


// A list of one road that is built in all years.
template<class SET> void set_single_road(SET &set, const char *name)
{
	settings_t::road_timeline_t road = {};
	// The name is copied first because rtrim changes its text in place, while the value inside the
	// tabfile object must stay as it is.
	tstrncpy(road.name, name, sizeof(road.name));
	rtrim(road.name);
	road.intro = 1;
	road.retire = 65535;
	set(&road, 1);
}


// One road list: the single key, then the numbered keys, then the default
// when neither gave an entry.
template<class SET> void read_road_list(tabfileobj_t &contents, const char *single_key, const char *list_key,
	const char *default_name, uint16 count, SET set)
{
	// count comes in as the number of roads the settings already hold and is updated as keys are
	// found. The default at the end thus applies only when neither an earlier copy nor this one
	// gave a road.
	const char *single = contents.get(single_key);
	if(*single) {
		set_single_road(set, ltrim(single));
		count = 1;
	}

	// the numbered list is read only when its first key is given
	if(*contents.get(indexed_key_t(list_key, 0))) {
		settings_t::road_timeline_t list[settings_t::MAX_ROAD_ENTRIES];
		uint16 n = 0;
		for(int i = 0; i < settings_t::MAX_ROAD_ENTRIES; i++) {
			// Gaps in the numbering close up: entries 0 and 3 become list[0] and list[1]. A first
			// key holding only blanks passes the test above but adds nothing here, so n can end as
			// 0 and the default road follows.
			const char *value = ltrim(contents.get(indexed_key_t(list_key, i)));
			if(*value) {
				list[n++] = road_entry_of(value);
			}
		}
		set(list, n);
		count = n;
	}

	if(count == 0) {
		set_single_road(set, default_name);
	}
}


// Adds entry to the n entries of a table sorted by year, behind the entries
// of its year.
template<class E> void insert_by_year(E *table, int &n, const E &entry)
{
	int at = n;
	// Searches from the back and moves later years up one place. The strict comparison stops at an
	// equal year, which keeps entries of one year in the order they were given. Inserting 1970
	// into 1950, 1990 moves 1990 to index 2 and stores 1970 at index 1. The table must have room
	// for one more entry; the callers insert at most once per slot.
	while(at > 0 && table[at - 1].year > entry.year) {
		table[at] = table[at - 1];
		at--;
	}
	table[at] = entry;
	n++;
}


// Year tables: a copy that gives any valid entry replaces the whole table,
// sorted by year; a copy that gives none leaves it.
void read_year_tables(tabfileobj_t &contents, settings_t &settings)
{
	typedef settings_t::yearly_starting_money_t money_t;
	typedef settings_t::yearly_locality_factor_t factor_t;
	const int size = settings_t::YEAR_TABLE_SIZE;

	money_t money[size];
	int n = 0;
	for(int i = 0; i < size; i++) {
		const std::unique_ptr<sint64[]> v(contents.get_sint64s(indexed_key_t("starting_money", i)));
		// Element 0 is the count of numbers. Two mean year and amount, three add the interpolation
		// flag; an absent key counts 0 and is skipped. Element 3 exists only with a count of 3, so
		// the count is tested again before the flag is read.
		if(v[0] != 2 && v[0] != 3) {
			continue;
		}
		const money_t entry = { (sint16)v[1], v[2], v[0] == 3 && v[3] != 0 };
		insert_by_year(money, n, entry);
	}
	if(n > 0) {
		for(int i = 0; i < size; i++) {
			// The slots behind the last entry are written as zeros, so nothing of a longer table
			// from an earlier copy remains behind a shorter one.
			const money_t entry = i < n ? money[i] : money_t{ 0, 0, false };
			settings.set_starting_money_entry(i, entry.year, entry.money, entry.interpol);
		}
		// a positive first amount makes the table apply
		if(money[0].money > 0) {
			// The entries are sorted, so money[0] belongs to the earliest year given.
			settings.set_fixed_starting_money(0);
		}
	}

	factor_t factors[size];
	n = 0;
	for(int i = 0; i < size; i++) {
		const std::unique_ptr<sint32[]> v(contents.get_ints(indexed_key_t("locality_factor", i)));
		if(v[0] != 2) {
			continue;
		}
		// A factor of 0 marks an unused slot, both in the test for an empty table and in the
		// filling below, so a real entry needs at least 1. The test must come before the cast to
		// unsigned, which would turn -5 into 4294967291.
		if(v[2] < 1) {
			dbg->error("Parameter in kelvconf.tab wrong!", "locality_factor second value must be larger than zero!");
			continue;
		}
		const factor_t entry = { (sint16)v[1], (uint32)v[2] };
		insert_by_year(factors, n, entry);
	}
	// n is 0 when no key was given and also when all entries were refused. The neutral entry is
	// then added only if the settings hold no table yet, so an existing one survives.
	if(n == 0 && settings.get_locality_factor_entry(0).factor == 0) {
		// an empty table gets a neutral factor for all years
		factors[0] = factor_t{ 0, 100 };
		n = 1;
	}
	if(n > 0) {
		for(int i = 0; i < size; i++) {
			const factor_t entry = i < n ? factors[i] : factor_t{ 0, 0 };
			settings.set_locality_factor_entry(i, entry.year, entry.factor);
		}
	}
}

} // namespace


void settings_t::parse_kelvconf(tabfile_t &file, sint16 &disp_width, sint16 &disp_height, sint16 &fullscreen, plainstring &objfilename)
{
	tabfileobj_t contents;
	// Reads one object: the pairs up to a line that starts with "-", or to the end of the file. If
	// nothing is read, contents is empty and the code below works on the present values. Limits
	// still apply then, roads that are missing get their default, and objfilename becomes empty.
	file.read(contents);

	read_env_first(contents);

	read_flag(contents, "drive_left", drive_left);
	read_flag(contents, "signals_on_left", signals_on_left);
	read_flag(contents, "allow_underground_transformers", allow_underground_transformers);
	read_flag(contents, "disable_make_way_public", disable_make_way_public);

	read_river_types(contents);

	read_road_list(contents, "city_road_type", "city_road", "city_road", num_city_roads,
		[this](const road_timeline_t *roads, uint16 n) { set_city_roads(roads, n); });
	read_road_list(contents, "intercity_road_type", "intercity_road", "asphalt_road", num_intercity_roads,
		[this](const road_timeline_t *roads, uint16 n) { set_intercity_roads(roads, n); });

	read_int(contents, "autosave", env_t::autosave);

	read_int(contents, "max_route_steps", max_route_steps);
	read_int(contents, "max_choose_route_steps", max_choose_route_steps);
	read_int(contents, "max_hops", max_hops);
	read_int(contents, "max_transfers", max_transfers);
	read_int(contents, "bonus_basefactor", bonus_basefactor);

	read_int(contents, "special_building_distance", special_building_distance);
	read_int(contents, "minimum_city_distance", minimum_city_distance);
	read_int(contents, "industry_increase_every", industry_increase_every);
	read_int(contents, "passenger_factor", passenger_factor);
	read_int(contents, "factory_worker_percentage", factory_worker_percentage);
	read_int(contents, "factory_worker_radius", factory_worker_radius);
	read_int(contents, "factory_worker_minimum_towns", factory_worker_minimum_towns);
	read_int(contents, "factory_worker_maximum_towns", factory_worker_maximum_towns);
	read_int_limited(contents, "factory_arrival_periods", factory_arrival_periods, 1, 16);
	read_flag(contents, "factory_enforce_demand", factory_enforce_demand);
	read_int(contents, "maximum_intransit_percentage", maximum_intransit_percentage);
	read_int(contents, "tourist_percentage", tourist_percentage);

	// The older spelling is read first, and its result is the default of the second key, so the
	// newer spelling wins when both are given. The pairs for the player months and for
	// min_factory_spacing work the same way.
	read_flag(contents, "seperate_halt_capacities", separate_halt_capacities);
	read_flag(contents, "separate_halt_capacities", separate_halt_capacities);
	read_int(contents, "pay_for_total_distance", pay_for_total_distance);
	read_flag(contents, "avoid_overcrowding", avoid_overcrowding);
	read_flag(contents, "no_routing_over_overcrowded", no_routing_over_overcrowded);

	read_int(contents, "passenger_multiplier", passenger_multiplier);
	read_int(contents, "mail_multiplier", mail_multiplier);
	read_int(contents, "goods_multiplier", goods_multiplier);
	read_int(contents, "electricity_multiplier", electricity_multiplier);
	read_int(contents, "growthfactor_villages", growthfactor_villages);
	read_int(contents, "growthfactor_cities", growthfactor_cities);
	read_int(contents, "growthfactor_capitals", growthfactor_capitals);

	read_flag(contents, "random_pedestrians", random_pedestrians);
	// This field is stored as 1 or 0 rather than as a bool, so it cannot go through read_flag; any
	// other present value becomes 1.
	stop_pedestrians = flag_of(contents, "stop_pedestrians", stop_pedestrians != 0) ? 1 : 0;
	read_int(contents, "citycar_level", citycar_level);
	read_int(contents, "default_citycar_life", default_citycar_life);
	read_flag(contents, "allow_buying_obsolete_vehicles", allow_buying_obsolete_vehicles);
	read_int_limited(contents, "used_vehicle_reduction", used_vehicle_reduction, 0, 1000);

	// Must come before the year tables, which reset the fixed amount when their first entry is
	// positive. The number is read as a floating-point value and then converted, so "1e6" means
	// 1000000, but amounts beyond 2^53 may lose their last digits.
	starting_money = contents.get_int64("starting_money", starting_money);
	read_year_tables(contents, *this);

	read_int(contents, "remove_dummy_player_months", remove_dummy_player_months);
	read_int(contents, "unprotect_abondoned_player_months", unprotect_abandoned_player_months);
	read_int(contents, "unprotect_abandoned_player_months", unprotect_abandoned_player_months);
	read_flag(contents, "random_player_colors", random_player_colors);
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		const char *p = contents.get(indexed_key_t("player_color", i));
		long first, second;
		// Relies on evaluation from left to right: the first read leaves p on the character behind
		// the number, and ++p steps over the comma only after it was found there. If either number
		// is missing, the player's colours are left alone. "30,4" stores 255 and 4.
		if(read_c_int(p, first) && *p == ',' && read_c_int(++p, second)) {
			// a colour outside the 28 ramps means no default, as in savegames
			const uint8 c1 = first >= 0 && first < 28 ? (uint8)first : 255;
			const uint8 c2 = second >= 0 && second < 28 ? (uint8)second : 255;
			set_default_player_color(i, c1, c2);
		}
	}

	// The default comes from the environment and not from this object's own field. Both are
	// assigned, so the setting takes over the environment's speed even when the key is absent.
	const sint32 ai_speed = contents.get_int("ai_construction_speed", (sint32)env_t::default_ai_construction_speed);
	env_t::default_ai_construction_speed = (uint32)ai_speed;
	ai_construction_speed = (uint32)ai_speed;

	read_int(contents, "maintenance_building", maintenance_building);
	read_flag(contents, "numbered_stations", numbered_stations);
	read_int(contents, "station_coverage", station_coverage);
	// The calendar's and the clock texts' shifts need months of 2^16 ticks
	// or more; 2^30 keeps a month within the 32-bit tick counter.
	const sint32 bits = contents.get_int("bits_per_month", bits_per_month);
	// A value out of range is refused and the present one kept, not moved to the nearest limit.
	// The test uses the 32-bit value: 65556 is refused here, whereas cut to 16 bits it would pass
	// as 20.
	if(bits >= MIN_BITS_PER_MONTH && bits <= MAX_BITS_PER_MONTH) {
		bits_per_month = (sint16)bits;
	}
	else {
		dbg->warning(PARSE, "Illegal bits_per_month of %i, kept %i", bits, bits_per_month);
	}
	read_int(contents, "use_timeline", use_timeline);
	read_int(contents, "starting_year", starting_year);
	// written 1..12, kept 0..11; months outside the year are taken as its ends
	const sint32 month = contents.get_int("starting_month", starting_month + 1);
	// The default above adds 1 to undo the subtraction here, so an absent key leaves the month: a
	// stored 4 is offered as 5 and comes back as 4. An input of 0 gives 0 and an input of 15 gives
	// 11.
	starting_month = (sint16)(month < 1 ? 0 : (month > 12 ? 11 : month - 1));

	read_flag(contents, "new_height_map_conversion", env_t::new_height_map_conversion);

	read_int(contents, "river_number", river_number);
	read_int(contents, "river_min_length", river_min_length);
	read_int(contents, "river_max_length", river_max_length);
	read_int(contents, "forest_base_size", forest_base_size);
	read_int(contents, "forest_map_size_divisor", forest_map_size_divisor);
	read_int(contents, "forest_count_divisor", forest_count_divisor);
	read_int(contents, "forest_inverse_spare_tree_density", forest_inverse_spare_tree_density);
	read_int(contents, "max_no_of_trees_on_square", max_no_of_trees_on_square);
	read_int(contents, "tree_climates", tree_climates);
	read_int(contents, "no_tree_climates", no_tree_climates);
	read_flag(contents, "no_trees", no_trees);
	// The key states the opposite of the field, so both the default and the result are negated; an
	// absent key leaves lakes unchanged.
	lakes = !flag_of(contents, "no_lakes", !lakes);

	// Below 513 a diagonal tile would need more steps than 8 bits count, and
	// 0 would divide by zero.
	read_int_limited(contents, "diagonal_multiplier", diagonal_multiplier, 513, 65535);
	read_int(contents, "tile_height", env_t::pak_tile_height_step);
	read_int(contents, "height_conversion_factor", env_t::pak_height_conversion_factor);

	// ways are built with one or two height steps of clearance
	const sint32 clearance = contents.get_int("way_height_clearance", way_height_clearance);
	if(clearance >= 1 && clearance <= 2) {
		way_height_clearance = (sint8)clearance;
	}
	else {
		// The substitute depends on the present value: 0 stays 0 and anything else becomes 1. A
		// present 0 with no key also arrives here, because the default is tested like a written
		// value.
		const sint8 replaced = way_height_clearance != 0 ? 1 : 0;
		dbg->warning(PARSE, "Illegal way_height_clearance of %i set to %i", clearance, replaced);
		way_height_clearance = replaced;
	}

	read_int(contents, "factory_spacing", min_factory_spacing);
	read_int(contents, "min_factory_spacing", min_factory_spacing);
	read_int(contents, "max_factory_spacing", max_factory_spacing);
	read_int(contents, "max_factory_spacing_percentage", max_factory_spacing_percentage);
	read_flag(contents, "crossconnect_factories", crossconnect_factories);
	read_int(contents, "crossconnect_factories_percentage", crossconnect_factories_percentage);
	read_int(contents, "electric_promille", electric_promille);

	read_int_limited(contents, "just_in_time", env_t::just_in_time, 0, 2);
	// The limited value is kept in both places. Without the key, the environment's value replaces
	// the one in the settings.
	just_in_time = env_t::just_in_time;

	read_int(contents, "beginner_price_factor", beginner_price_factor);
	read_flag(contents, "first_beginner", first_beginner);
	read_int(contents, "toll_runningcost_percentage", toll_runningcost_percentage);
	read_int(contents, "toll_waycost_percentage", toll_waycost_percentage);

	// Costs are written in whole currency units as positive amounts.
	static const struct { const char *key; sint64 settings_t::*field; } costs[] = {
		{ "cost_multiply_dock", &settings_t::cost_multiply_dock },
		{ "cost_multiply_station", &settings_t::cost_multiply_station },
		{ "cost_multiply_roadstop", &settings_t::cost_multiply_roadstop },
		{ "cost_multiply_airterminal", &settings_t::cost_multiply_airterminal },
		{ "cost_multiply_post", &settings_t::cost_multiply_post },
		{ "cost_multiply_headquarter", &settings_t::cost_multiply_headquarter },
		{ "cost_depot_air", &settings_t::cost_depot_air },
		{ "cost_depot_rail", &settings_t::cost_depot_rail },
		{ "cost_depot_road", &settings_t::cost_depot_road },
		{ "cost_depot_ship", &settings_t::cost_depot_ship },
		{ "cost_buy_land", &settings_t::cost_buy_land },
		{ "cost_alter_land", &settings_t::cost_alter_land },
		{ "cost_set_slope", &settings_t::cost_set_slope },
		{ "cost_alter_climate", &settings_t::cost_alter_climate },
		{ "cost_found_city", &settings_t::cost_found_city },
		{ "cost_multiply_found_industry", &settings_t::cost_multiply_found_industry },
		{ "cost_remove_tree", &settings_t::cost_remove_tree },
		{ "cost_multiply_remove_haus", &settings_t::cost_multiply_remove_haus },
		{ "cost_multiply_remove_field", &settings_t::cost_multiply_remove_field },
		{ "cost_transformer", &settings_t::cost_transformer },
		{ "cost_maintain_transformer", &settings_t::cost_maintain_transformer },
	};
	for(const auto &cost : costs) {
		// an absent key leaves the amount, even one that is no whole unit
		if(has_key(contents, cost.key)) {
			// The key is known to exist, so the default of 0 is never used. A value of 100 is
			// stored as -10000. Fractions of positive amounts are rounded to whole units while
			// reading: 1.5 becomes 2 and is stored as -200.
			this->*cost.field = costs_of_units(contents.get_int64(cost.key, 0));
		}
	}
	// A number of months and not an amount of money, so it is stored as written, without the
	// factor of -100.
	cost_make_public_months = contents.get_int64("cost_make_public_months", cost_make_public_months);

	read_int(contents, "way_straight", way_straight);
	read_int(contents, "way_curve", way_curve);
	read_int(contents, "way_double_curve", way_double_curve);
	read_int(contents, "way_90_curve", way_90_curve);
	read_int(contents, "way_slope", way_slope);
	read_int(contents, "way_tunnel", way_tunnel);
	read_int(contents, "way_max_bridge_len", way_max_bridge_len);
	read_int(contents, "way_leaving_road", way_leaving_road);

	read_save_format(contents, "saveformat", loadsave_t::save_mode);
	read_save_format(contents, "autosaveformat", loadsave_t::autosave_mode);
	read_int(contents, "display_width", disp_width);
	read_int(contents, "display_height", disp_height);
	read_int(contents, "fullscreen", fullscreen);

	read_flag(contents, "with_private_paks", with_private_paks);
	read_int(contents, "max_rail_convoi_length", max_rail_convoi_length);
	read_int(contents, "max_road_convoi_length", max_road_convoi_length);
	read_int(contents, "max_ship_convoi_length", max_ship_convoi_length);
	read_int(contents, "max_air_convoi_length", max_air_convoi_length);
	read_flag(contents, "stop_at_intersection_without_traffic_light", stop_at_intersection_without_traffic_light);
	// The look-ahead ring of a city car has 255 slots; route weights are
	// unsigned, so a negative one counts as 0.
	read_int_limited(contents, "citycar_max_look_forward", citycar_max_look_forward, 1, 255);
	// The limit works on the signed value before it is narrowed: -5 gives 0 and 70000 gives 65535,
	// where a plain cast would wrap both.
	read_int_limited(contents, "citycar_route_weight_crowded", citycar_route_weight_crowded, 0, UINT16_MAX);
	read_int_limited(contents, "citycar_route_weight_vacant", citycar_route_weight_vacant, 0, UINT16_MAX);
	read_int(contents, "citycar_route_weight_speed", citycar_route_weight_speed);
	read_int(contents, "world_maximum_height", world_maximum_height);
	read_int(contents, "world_minimum_height", world_minimum_height);
	// The minimum must lie below the maximum, and equal heights are corrected too. The maximum
	// stays and the minimum gives way: with a maximum of 20, a minimum of 25 becomes 19.
	if(world_minimum_height >= world_maximum_height) {
		world_minimum_height = (sint8)(world_maximum_height - 1);
	}

	// always assigned: a copy without the key forgets the path
	objfilename = ltrim(contents.get("pak_file_path"));

	printf("Reading kelvconf.tab successful!\n");
}


void settings_t::parse_colours(tabfile_t &file)
{
	tabfileobj_t contents;
	// Reading goes on from the file's current position and takes the next object, up to its "-"
	// line or the end of the file.
	file.read(contents);

	static const struct { const char *key; system_color_t *colour; uint32 *rgb; } colours[] = {
		{ "default_window_title_color", &env_t::default_window_title_color, &env_t::default_window_title_color_rgb },
		{ "front_window_text_color", &env_t::front_window_text_color, &env_t::front_window_text_color_rgb },
		{ "bottom_window_text_color", &env_t::bottom_window_text_color, &env_t::bottom_window_text_color_rgb },
		{ nullptr, nullptr, nullptr },   // the darkness, an integer, comes here
		{ "tooltip_background_color", &env_t::tooltip_color, &env_t::tooltip_color_rgb },
		{ "tooltip_text_color", &env_t::tooltip_textcolor, &env_t::tooltip_textcolor_rgb },
		{ "cursor_overlay_color", &env_t::cursor_overlay_color, &env_t::cursor_overlay_color_rgb },
		{ "background_color", &env_t::background_color, &env_t::background_color_rgb },
	};
	// The table fixes the order of the reads; its entry with a null key marks the place of the one
	// integer and must be caught before the pointers are used. For the others, get_color fills the
	// colour and its RGB value together. "#ff8000" stores 0xff8000 and the matching system colour,
	// while a value without six hex digits behind "#" is read as a palette index. An absent key
	// leaves both as they were.
	for(const auto &c : colours) {
		if(c.key == nullptr) {
			read_int(contents, "env_t::bottom_window_darkness", env_t::bottom_window_darkness);
			continue;
		}
		*c.colour = contents.get_color(c.key, *c.colour, c.rgb);
	}
}

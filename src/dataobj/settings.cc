// The game settings: defaults, the yearly tables of starting money and
// locality factors, road timelines, company colours and the savegame record.

#include "settings.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "environment.h"
#include "loadsave.h"
#include "translator.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

// Sets up the game settings with defaults, answers year-dependent questions from small tables, and
// moves the whole record to or from a savegame. One routine, rdwr(), serves both directions: the
// stream's version decides which fields are present, and the order of its calls is the file
// layout. After a load it hands the filled object to check_loaded(), which returns an error text
// or null. Values read are already in the object by then, so a caller has to look at the result
// before using them. The setters and the lookups share the yearly tables, in which a year of 0
// ends the used part.
const char *const settings_t::INVALID_SETTINGS_TEXT = "The game settings are damaged!";
// One hook shared by all settings objects. While it is null, rdwr() skips the call.
settings_t::diagonal_multiplier_fn settings_t::on_diagonal_multiplier = nullptr;

namespace {

// The largest map side: positions are 16-bit, and -1 marks no position.
constexpr sint32 MAX_MAP_SIZE = 32766;
// Beyond this the coverage of one stop reaches into tens of thousands of
// squares; no pakset or configuration needs more.
constexpr uint16 MAX_STATION_COVERAGE = 64;
// Far above what the settings window offers (16 and 100); what a file
// holds beyond this would overflow the figures multiplied by it.
constexpr sint32 MAX_WEIGHT_SETTING = 65535;
// Ten times the settings window's limit; with twice the largest map side it
// still fits the route search's 32-bit costs.
constexpr sint32 MAX_WAY_COST = 10000;
// The largest amount a company's stored figures may hold (1e12 in 1/100 of
// the currency unit), and so the largest price.
constexpr sint64 MAX_PRICE = 1000000000000ll;
// Far beyond the 36000 the settings window offers; with the largest
// maintenance it still fits 64 bits.
constexpr sint64 MAX_PUBLIC_MONTHS = 1000000;

// Indexed by climate. The entry for arctic_climate is the summer snow line, which rdwr() treats
// specially for older games.
const sint16 default_climate_borders[MAX_CLIMATES] = { 0, -3, -2, 3, 6, 8, 10, 10 };

// A network client takes the pacing of its server from the game it receives;
// every other instance keeps its own.
bool is_network_client()
{
	// Both parts are needed: a server also runs in network mode, but has a nonzero env_t::server.
	return env_t::networkmode && env_t::server == 0;
}

}

// Two defaults come from env_t instead of a literal, just_in_time and ai_construction_speed, so
// they depend on the environment at the time of construction. The positive starting_money makes
// get_starting_money() ignore the yearly table until it is set to 0 or less. Prices are negative
// because they are booked as costs.
settings_t::settings_t() :
	size_x(256),
	size_y(256),
	map_number(33),
	factory_count(12),
	electric_promille(330),
	tourist_attractions(16),
	city_count(16),
	median_citizens(1600),
	passenger_multiplier(40),
	mail_multiplier(20),
	goods_multiplier(20),
	electricity_multiplier(0),
	growthfactor_villages(400),
	growthfactor_cities(200),
	growthfactor_capitals(100),
	special_building_distance(3),
	minimum_city_distance(16),
	industry_increase_every(2000),
	factory_worker_percentage(33),
	tourist_percentage(16),
	factory_worker_radius(77),
	factory_worker_minimum_towns(1),
	factory_worker_maximum_towns(4),
	factory_arrival_periods(4),
	factory_enforce_demand(true),
	station_coverage(2),
	max_rail_convoi_length(24),
	max_road_convoi_length(4),
	max_ship_convoi_length(4),
	max_air_convoi_length(1),
	citycar_level(5),
	stop_pedestrians(1),
	world_maximum_height(32),
	world_minimum_height(-12),
	groundwater(-2),
	winter_snowline(7),
	max_mountain_height(160.0),
	map_roughness(0.6),
	river_number(16),
	river_min_length(16),
	river_max_length(256),
	forest_base_size(36),
	forest_map_size_divisor(38),
	forest_count_divisor(16),
	forest_inverse_spare_tree_density(5),
	max_no_of_trees_on_square(3),
	tree_climates(0),
	no_tree_climates(0),
	no_trees(false),
	lakes(true),
	allow_player_change(true),
	use_timeline(2),
	starting_year(1930),
	starting_month(0),
	bits_per_month(20),
	filename(""),
	first_beginner(false),
	beginner_price_factor(1500),
	just_in_time(env_t::just_in_time),
	rotation(0),
	origin_x(0),
	origin_y(0),
	passenger_factor(16),
	min_factory_spacing(6),
	max_factory_spacing(40),
	max_factory_spacing_percentage(0),
	maximum_intransit_percentage(0),
	crossconnect_factories(false),
	crossconnect_factories_percentage(33),
	random_pedestrians(true),
	default_citycar_life(36),
	freeplay(false),
	starting_money(20000000),
	num_city_roads(0),
	num_intercity_roads(0),
	numbered_stations(false),
	max_route_steps(1000000),
	max_choose_route_steps(200),
	max_hops(2000),
	max_transfers(9),
	diagonal_multiplier(724),
	separate_halt_capacities(false),
	pay_for_total_distance(0),
	avoid_overcrowding(false),
	no_routing_over_overcrowded(false),
	bonus_basefactor(125),
	with_private_paks(true),
	way_height_clearance(1),
	allow_buying_obsolete_vehicles(true),
	used_vehicle_reduction(0),
	random_counter(0),
	frames_per_second(20),
	frames_per_step(4),
	server_frames_ahead(4),
	drive_left(false),
	signals_on_left(false),
	toll_runningcost_percentage(0),
	toll_waycost_percentage(0),
	allow_underground_transformers(true),
	disable_make_way_public(false),
	stop_at_intersection_without_traffic_light(false),
	citycar_max_look_forward(15),
	citycar_route_weight_crowded(20),
	citycar_route_weight_vacant(100),
	citycar_route_weight_speed(0),
	maintenance_building(5000),
	cost_multiply_dock(-50000),
	cost_multiply_station(-60000),
	cost_multiply_roadstop(-40000),
	cost_multiply_airterminal(-300000),
	cost_multiply_post(-30000),
	cost_multiply_headquarter(-100000),
	cost_depot_rail(-100000),
	cost_depot_road(-130000),
	cost_depot_ship(-250000),
	cost_depot_air(-500000),
	cost_buy_land(-10000),
	cost_alter_land(-100000),
	cost_alter_climate(-100000),
	cost_set_slope(-250000),
	cost_found_city(-500000000),
	cost_multiply_found_industry(-2000000),
	cost_remove_tree(-10000),
	cost_multiply_remove_haus(-100000),
	cost_multiply_remove_field(-500000),
	cost_transformer(-250000),
	cost_maintain_transformer(-2000),
	cost_make_public_months(60),
	way_straight(1),
	way_curve(2),
	way_double_curve(6),
	way_90_curve(15),
	way_slope(10),
	way_tunnel(8),
	way_max_bridge_len(15),
	way_leaving_road(25),
	ai_construction_speed(env_t::default_ai_construction_speed),
	random_player_colors(false),
	remove_dummy_player_months(6),
	unprotect_abandoned_player_months(0),
	heightfield("")
{
	// Year 0 marks an entry as unused, so the table starts out empty.
	for(yearly_locality_factor_t &e : locality_factor_per_year) {
		e.year = 0;
		e.factor = 0;
	}
	// With no year set, get_locality_factor() falls through to entry 0 and returns its factor, so
	// this gives 100 for all years.
	locality_factor_per_year[0].factor = 100;

	set_default_climates();

	for(yearly_starting_money_t &e : starting_money_per_year) {
		e.year = 0;
		e.money = 0;
		e.interpol = false;
	}

	for(int i = 0; i < MAX_ROAD_ENTRIES; i++) {
		city_roads[i] = road_timeline_t{ {}, 0, 0 };
		intercity_roads[i] = road_timeline_t{ {}, 0, 0 };
	}

	strcpy(language_code_names, "en");

	// The default settings themselves are constructed before any value of
	// theirs exists to copy.
	if(this != &env_t::default_settings) {
		// Only 1 and 2 are meant to be taken over from above: a default of 2 is kept, while 3
		// becomes 1.
		way_height_clearance = env_t::default_settings.way_height_clearance;
		if(way_height_clearance > 2) {
			way_height_clearance = 1;
		}
	}

	for(int i = 0; i < MAX_PLAYER_COUNT; i++) {
		player_active[i] = false;
		player_type[i] = 0;
		default_player_color[i][0] = NO_COLOR;
		default_player_color[i][1] = NO_COLOR;
	}
	// Slots 0, 1, 3 and 6 start active. The types set here lie within the 0 to 4 that
	// check_loaded() accepts, and the remaining slots keep type 0.
	player_active[0] = player_active[1] = player_active[3] = player_active[6] = true;
	player_type[0] = player_type[1] = 1;
	player_type[3] = 3;
	player_type[6] = 2;
}


// Resets only the borders; winter_snowline and groundwater keep their values.
void settings_t::set_default_climates()
{
	for(int i = 0; i < MAX_CLIMATES; i++) {
		climate_borders[i] = default_climate_borders[i];
	}
}


// Keeps the first two characters, so "de_AT" becomes "de". A null or empty code gives an empty
// string. The second character is read only when the first is not the terminator, so a one-letter
// code does not read past its end.
void settings_t::set_name_language_iso(const char *iso)
{
	language_code_names[0] = iso && iso[0] ? iso[0] : 0;
	language_code_names[1] = iso && iso[0] ? iso[1] : 0;
	language_code_names[2] = 0;
	language_code_names[3] = 0;
}


// A positive starting_money overrides the table. Otherwise the entry in force for the year
// decides: years before the first entry get the first amount, years after the last used one get
// the last amount, and years between get either the earlier amount or a value on the straight line
// to the next, depending on interpol.
sint64 settings_t::get_starting_money(sint16 year) const
{
	if(starting_money > 0) {
		return starting_money;
	}
	const yearly_starting_money_t *table = starting_money_per_year;
	if(table[0].year == 0 || year < table[0].year) {
		return table[0].money;
	}
	int i = 0;
	// The index test comes first so that a completely filled table is not read beyond its end. The
	// loop stops at the first unused or later entry.
	while(i + 1 < YEAR_TABLE_SIZE && table[i + 1].year != 0 && table[i + 1].year <= year) {
		i++;
	}
	// The last used entry has no successor to interpolate towards, so its amount holds from then
	// on even if interpol is set.
	const bool last_used = i + 1 == YEAR_TABLE_SIZE || table[i + 1].year == 0;
	if(!table[i].interpol || last_used) {
		return table[i].money;
	}
	// Here entry i's year <= year < entry i+1's year, whatever order a file
	// gave the table. Wide enough for any amounts; the result lies between
	// the two amounts.
	const __int128 span = (__int128)table[i + 1].money - table[i].money;
	// Multiplying before dividing keeps the fraction of years. From 1000 in 1930 to 2000 in 1933,
	// the year 1931 gives 1000 * 1 / 3 = 333 and so 1333; dividing first would give 0. The divisor
	// is positive because the next entry's year is later.
	const __int128 part = span * (year - table[i].year) / (table[i + 1].year - table[i].year);
	return (sint64)(table[i].money + part);
}


// Between two entries the factor follows an exponential curve, slow at first and steeper towards
// the next entry. An empty table, a year before the first entry and a table with a single entry
// all end at the last line with entry 0; years after the last used entry end there with that
// entry.
sint32 settings_t::get_locality_factor(sint16 year) const
{
	const yearly_locality_factor_t *table = locality_factor_per_year;
	int i = 0;
	if(table[0].year != 0 && year >= table[0].year && table[1].year != 0) {
		while(i + 1 < YEAR_TABLE_SIZE && table[i + 1].year != 0 && table[i + 1].year <= year) {
			i++;
		}
		const bool last_used = i + 1 == YEAR_TABLE_SIZE || table[i + 1].year == 0;
		// As above, entry i's year <= year < entry i+1's year.
		if(!last_used) {
			// The factors are unsigned, so a falling pair would wrap if subtracted as integers. As
			// doubles, 200 to 100 gives -100.
			const double span = (double)table[i + 1].factor - (double)table[i].factor;
			const double a = (year - table[i].year) / 20.0;
			const double b = (table[i + 1].year - table[i].year) / 20.0;
			// With 100 in 1930 and 200 in 1950, the year 1940 has a = 0.5 and b = 1. The step is
			// 0.6487 * 100 / 1.7183 = 37.75, where a straight line would give 50.
			double step = (std::exp(a) - 1.0) * span / (std::exp(b) - 1.0);
			// Infinity divided by infinity is not a number, which this test catches together with
			// infinite results.
			if(!std::isfinite(step)) {
				// Years far apart overflow both exponentials; the same
				// ratio with the larger one divided out stays below 1.
				step = std::exp(a - b) * std::expm1(-a) / std::expm1(-b) * span;
			}
			// Adding one half before cutting off the fraction rounds a rising step to the nearest
			// whole number: 37.75 becomes 38, so the example above yields 138.
			const double factor = (double)table[i].factor + std::trunc(step + 0.5);
			// The table holds unsigned factors but the result is signed, so anything that does not
			// fit is held at INT32_MAX, as in the plain case below.
			return factor >= (double)INT32_MAX ? INT32_MAX : (sint32)factor;
		}
	}
	return table[i].factor > (uint32)INT32_MAX ? INT32_MAX : (sint32)table[i].factor;
}


// An index outside the table is ignored without notice. A year of 0 ends the table at this entry
// and hides the ones after it; in entry 0 it makes the factor hold for all years.
void settings_t::set_locality_factor_entry(int i, sint16 year, uint32 factor)
{
	if(i >= 0 && i < YEAR_TABLE_SIZE) {
		locality_factor_per_year[i] = yearly_locality_factor_t{ year, factor };
	}
}


// The index and a year of 0 work as for the locality factors. The table has an effect only while
// starting_money is 0 or less.
void settings_t::set_starting_money_entry(int i, sint16 year, sint64 money, bool interpol)
{
	if(i >= 0 && i < YEAR_TABLE_SIZE) {
		starting_money_per_year[i] = yearly_starting_money_t{ year, money, interpol };
	}
}


namespace {

// Replaces the whole list and its count. The caller must supply at least the smaller of n and
// MAX_ROAD_ENTRIES entries, as entries beyond the maximum are dropped unread. With n of 0 nothing
// is read from roads and the list becomes empty.
void set_road_list(uint16 &count, settings_t::road_timeline_t *list, const settings_t::road_timeline_t *roads, uint16 n)
{
	// Built aside first: the new entries may come from this very list.
	settings_t::road_timeline_t copy[settings_t::MAX_ROAD_ENTRIES] = {};
	const uint16 kept = n > settings_t::MAX_ROAD_ENTRIES ? settings_t::MAX_ROAD_ENTRIES : n;
	for(uint16 i = 0; i < kept; i++) {
		copy[i] = roads[i];
		// A name that fills its array completely would have no terminator, so the last byte is
		// forced to be one.
		copy[i].name[sizeof(copy[i].name) - 1] = 0;
	}
	// Copies all slots, not just the kept ones, so that no old road remains behind the new count.
	for(uint16 i = 0; i < settings_t::MAX_ROAD_ENTRIES; i++) {
		list[i] = copy[i];
	}
	count = kept;
}

}

void settings_t::set_city_roads(const road_timeline_t *roads, uint16 count)
{
	set_road_list(num_city_roads, city_roads, roads, count);
}

void settings_t::set_intercity_roads(const road_timeline_t *roads, uint16 count)
{
	set_road_list(num_intercity_roads, intercity_roads, roads, count);
}


// Takes over only the city roads; the intercity list stays as it was. All slots are copied,
// including those beyond the count.
void settings_t::copy_city_road(const settings_t &other)
{
	num_city_roads = other.num_city_roads;
	for(int i = 0; i < MAX_ROAD_ENTRIES; i++) {
		city_roads[i] = other.city_roads[i];
	}
}


// An unknown slot is ignored, while an unknown colour is stored as NO_COLOR. The stored values are
// therefore exactly the ones check_loaded() accepts from a file.
void settings_t::set_default_player_color(uint8 slot, uint8 colour1, uint8 colour2)
{
	if(slot < MAX_PLAYER_COUNT) {
		default_player_color[slot][0] = colour1 < PLAYER_COLOR_COUNT ? colour1 : NO_COLOR;
		default_player_color[slot][1] = colour2 < PLAYER_COLOR_COUNT ? colour2 : NO_COLOR;
	}
}

void settings_t::get_default_player_color(uint8 slot, uint8 &colour1, uint8 &colour2) const
{
	// Set first so that the caller gets defined values for a slot outside the table too.
	colour1 = colour2 = NO_COLOR;
	if(slot < MAX_PLAYER_COUNT) {
		colour1 = default_player_color[slot][0];
		colour2 = default_player_color[slot][1];
	}
}


// The language stored with the game counts only in network mode. When the translator reports -1
// for it, and in games without network, the translator's current language is used.
int settings_t::get_name_language_id() const
{
	int lang = -1;
	if(env_t::networkmode) {
		lang = translator::get_language(language_code_names);
	}
	if(lang == -1) {
		lang = translator::get_language();
	}
	return lang;
}


// ---------------------------------------------------------------------------
// the savegame record

namespace {

// A value kept in a field of another width than in the stream.
template<class S, class F> void rdwr_as(loadsave_t *file, F &field, void (loadsave_t::*op)(S &))
{
	// The stream routines take a reference to their own type, so the value travels through a local
	// of that type. The field is written back only on loading; saving leaves it untouched.
	S value = (S)field;
	(file->*op)(value);
	if(file->is_loading()) {
		field = (F)value;
	}
}

}

// The layout up to version 85999. It has room for only a few settings, so on loading the others
// below get fixed values, and the rest keep what the object held before.
void settings_t::rdwr_oldest(loadsave_t *file)
{
	const bool loading = file->is_loading();
	file->rdwr_long(size_x);
	file->rdwr_long(map_number);

	uint32 ignored = 0;
	file->rdwr_long(ignored);

	uint32 cities = (uint32)city_count;
	file->rdwr_long(cities);
	// Only the low seven bits are the count, giving 0 to 127. check_loaded() then refuses 64 and
	// more for this layout.
	if(loading) {
		city_count = (sint32)(cities & 127);
	}

	file->rdwr_long(ignored);
	file->rdwr_long(citycar_level);
	file->rdwr_long(stop_pedestrians);

	// The stream holds the water level times 16, shifted as unsigned because the level can be
	// negative. A level of -2 is written as 0xFFFFFFE0; reading shifts it to 0x0FFFFFFE, whose low
	// 16 bits are -2 again.
	uint32 water = (uint32)(sint32)groundwater << 4;
	file->rdwr_long(water);
	if(loading) {
		groundwater = (sint16)(water >> 4);
	}

	file->rdwr_double(max_mountain_height);
	file->rdwr_double(map_roughness);

	if(loading) {
		// This layout stores a single side length, as its maps are square.
		size_y = size_x;
		factory_count = 12;
		tourist_attractions = 12;
		median_citizens = 1600;
		station_coverage = 3;
		first_beginner = false;
		rotation = 0;
	}
}


// Stores the count and then only that many entries, so on loading the slots behind the count keep
// their former contents. The count must be tested before the loop, which uses it as an array
// bound.
void settings_t::rdwr_road_list(loadsave_t *file, uint16 &count, road_timeline_t *roads, bool intercity)
{
	file->rdwr_short(count);
	if(count > MAX_ROAD_ENTRIES) {
		if(intercity) {
			dbg->fatal("settings_t::rdwr()", "Too many (%i) intercity roads!", count);
		}
		dbg->fatal("settings_t::rdwr()", "Too many (%i) city roads!", count);
	}
	for(uint16 i = 0; i < count; i++) {
		file->rdwr_str(roads[i].name, lengthof(roads[i].name));
		file->rdwr_short(roads[i].intro);
		file->rdwr_short(roads[i].retire);
	}
}


// Returns null when saving, and the verdict of check_loaded() when loading. Reading and writing
// run through the same calls, so a field added, removed or moved without its own version condition
// shifts everything after it in existing games. A value that is stored but no longer used is still
// read into a local for the same reason.
const char *settings_t::rdwr(loadsave_t *file)
{
	const uint32 v = file->get_version();
	const uint8 branch = file->get_branch_version();
	const bool loading = file->is_loading();

	file->start_tag("einstellungen_t");

	if(v <= 85999) {
		rdwr_oldest(file);
		if(loading) {
			filename = "";
		}
		file->end_tag("einstellungen_t");
		return loading ? check_loaded(file) : nullptr;
	}

	file->rdwr_long(size_x);
	file->rdwr_long(map_number);
	file->rdwr_long(factory_count);

	if(v >= 99018) {
		file->rdwr_long(electric_promille);
	}
	else {
		uint32 ignored = 0;
		file->rdwr_long(ignored);
	}

	file->rdwr_long(tourist_attractions);
	file->rdwr_long(median_citizens);
	file->rdwr_long(city_count);

	if(v <= 100999) {
		uint32 ignored = 0;
		file->rdwr_long(ignored);
	}

	file->rdwr_long(citycar_level);
	file->rdwr_long(stop_pedestrians);

	sint32 water = groundwater;
	file->rdwr_long(water);
	if(loading) {
		// Up to version 99004 the stream holds 16 times the level, so -32 becomes -2. The level
		// must be known before the climate borders, which may be relative to it.
		groundwater = (sint16)(v <= 99004 ? water / 16 : water);
	}

	file->rdwr_double(max_mountain_height);
	file->rdwr_double(map_roughness);

	// What the older layouts lack takes the values those games were played
	// with.
	if(v >= 86003) {
		rdwr_as<sint32>(file, station_coverage, &loadsave_t::rdwr_long);
	}
	if(v >= 86006) {
		file->rdwr_long(size_y);
	}
	else if(loading) {
		size_y = size_x;
	}
	if(v >= 86011) {
		rdwr_as<uint8>(file, allow_player_change, &loadsave_t::rdwr_byte);
		file->rdwr_byte(use_timeline);
		file->rdwr_short(starting_year);
	}
	else if(loading) {
		allow_player_change = true;
		use_timeline = 1;
		starting_year = 1930;
	}
	if(v >= 88005) {
		file->rdwr_short(bits_per_month);
	}
	else if(loading) {
		// Not the constructor's 20: a game from before this field has to keep its own month
		// length.
		bits_per_month = 18;
	}
	if(v >= 89003) {
		file->rdwr_bool(first_beginner);
	}
	else if(loading) {
		first_beginner = false;
	}
	if(v >= 120001) {
		file->rdwr_byte(just_in_time);
	}
	else if(v >= 89004) {
		// These versions know only on and off. On loading, on becomes the variant set in env_t, or
		// 1 if that is 0; off becomes 0.
		bool jit = just_in_time != 0;
		file->rdwr_bool(jit);
		if(loading) {
			just_in_time = !jit ? 0 : (env_t::just_in_time != 0 ? env_t::just_in_time : 1);
		}
	}
	if(v >= 99015) {
		file->rdwr_byte(rotation);
	}
	else if(loading) {
		rotation = 0;
	}

	if(loading) {
		filename = "";
	}

	if(v >= 91000) {
		// Older games kept the summer snow line relative to the water level.
		const bool relative = v <= 120005;
		if(relative) {
			// Subtracted before and added back after the transfer, which suits both directions.
			// Saving a snow line of 8 with water at -2 writes 10 and restores 8. Loading
			// overwrites the subtracted value with the stored 10, and the addition makes it 8.
			climate_borders[arctic_climate] -= groundwater;
		}
		for(int i = 0; i < MAX_CLIMATES; i++) {
			file->rdwr_short(climate_borders[i]);
		}
		if(relative) {
			climate_borders[arctic_climate] += groundwater;
		}
		file->rdwr_short(winter_snowline);
	}

	// Heights of these games are in coarser steps. With a conversion factor of 2, a water level of
	// -2 becomes -4 and a snow line of 7 becomes 14. This has to follow the block above, which
	// adds the water level while both are still in the old steps.
	if(loading && v <= 112006) {
		const uint8 f = env_t::pak_height_conversion_factor;
		groundwater = (sint16)(groundwater * f);
		for(sint16 &border : climate_borders) {
			border = (sint16)(border * f);
		}
		winter_snowline = (sint16)(winter_snowline * f);
		way_height_clearance = (sint8)f;
	}

	{
		// The multiplier of the game being loaded lets vehicles saved with
		// another pakset geometry be realigned; the record keeps the current one.
		uint16 saved_multiplier = diagonal_multiplier;
		if(v >= 99019) {
			file->rdwr_short(saved_multiplier);
		}
		else {
			saved_multiplier = 1024;
		}
		// Called on saving as well as loading, and before the rest of the record has been read or
		// checked, so the hook can rely only on its two arguments.
		if(on_diagonal_multiplier) {
			on_diagonal_multiplier(diagonal_multiplier, saved_multiplier);
		}
	}

	if(v < 101000) {
		if(loading) {
			set_name_language_iso(env_t::language_iso);
			// The company types for the first eight slots, which this layout does not hold; later
			// slots get type 0 and all slots start inactive.
			static const uint8 old_types[8] = { 1, 1, 2, 3, 2, 2, 2, 2 };
			for(int i = 0; i < MAX_PLAYER_COUNT; i++) {
				player_active[i] = false;
				player_type[i] = i < 8 ? old_types[i] : 0;
			}
		}
	}
	else {
		file->rdwr_short(origin_x);
		file->rdwr_short(origin_y);
		file->rdwr_long(passenger_factor);

		if(v >= 102002) {
			file->rdwr_long(passenger_multiplier);
			file->rdwr_long(mail_multiplier);
			file->rdwr_long(goods_multiplier);
			file->rdwr_long(electricity_multiplier);
			file->rdwr_long(growthfactor_villages);
			file->rdwr_long(growthfactor_cities);
			file->rdwr_long(growthfactor_capitals);
			file->rdwr_short(factory_worker_percentage);
			file->rdwr_short(tourist_percentage);
			file->rdwr_short(factory_worker_radius);
		}

		// Stored a second time from version 101000 on; on loading this later value is the one that
		// stays.
		file->rdwr_long(electric_promille);
		file->rdwr_short(min_factory_spacing);
		file->rdwr_bool(crossconnect_factories);
		file->rdwr_short(crossconnect_factories_percentage);
		file->rdwr_bool(random_pedestrians);
		file->rdwr_long(default_citycar_life);
		file->rdwr_bool(numbered_stations);

		if(v >= 102003) {
			rdwr_road_list(file, num_city_roads, city_roads, false);
			rdwr_road_list(file, num_intercity_roads, intercity_roads, true);
		}
		else {
			// This layout has just the name of one city road. Its dates are set to 0 and the
			// intercity list is emptied.
			if(loading) {
				num_city_roads = 1;
				city_roads[0].intro = 0;
				city_roads[0].retire = 0;
				num_intercity_roads = 0;
			}
			file->rdwr_str(city_roads[0].name, lengthof(city_roads[0].name));
		}

		file->rdwr_long(max_route_steps);
		file->rdwr_long(max_transfers);
		file->rdwr_long(max_hops);
		file->rdwr_long(beginner_price_factor);
		file->rdwr_str(language_code_names, lengthof(language_code_names));

		// Slot 15 never holds a company and is not stored.
		for(int i = 0; i < PLAYER_UNOWNED; i++) {
			file->rdwr_bool(player_active[i]);
			file->rdwr_byte(player_type[i]);
			// Older records have a short string after each company, which is read only to reach
			// the next field.
			if(v <= 102002) {
				char ignored[2] = { 0, 0 };
				file->rdwr_str(ignored, lengthof(ignored));
			}
		}

		file->rdwr_bool(freeplay);

		if(v <= 102002) {
			sint64 money = starting_money;
			file->rdwr_longlong(money);
			if(loading) {
				// A stored 0 means no fixed amount, and this layout has no yearly table to fall
				// back on. The default settings are asked for the game's starting year, which has
				// already been read, and 20000000 is the last resort.
				if(money == 0) {
					money = env_t::default_settings.get_starting_money(starting_year);
					if(money == 0) {
						money = 20000000;
					}
				}
				starting_money = money;
			}
		}
		else {
			file->rdwr_longlong(starting_money);
			// The complete table is stored, unused entries included, so its size is part of the
			// file layout.
			for(yearly_starting_money_t &e : starting_money_per_year) {
				file->rdwr_short(e.year);
				file->rdwr_longlong(e.money);
				file->rdwr_bool(e.interpol);
			}
		}

		file->rdwr_long(maintenance_building);
		file->rdwr_longlong(cost_multiply_dock);
		file->rdwr_longlong(cost_multiply_station);
		file->rdwr_longlong(cost_multiply_roadstop);
		file->rdwr_longlong(cost_multiply_airterminal);
		file->rdwr_longlong(cost_multiply_post);
		file->rdwr_longlong(cost_multiply_headquarter);
		file->rdwr_longlong(cost_depot_rail);
		file->rdwr_longlong(cost_depot_road);
		file->rdwr_longlong(cost_depot_ship);
		file->rdwr_longlong(cost_depot_air);
		// Three amounts with no setting any more; they are skipped on loading and written as
		// 100000.
		if(v <= 102001) {
			for(int i = 0; i < 3; i++) {
				sint64 ignored = 100000;
				file->rdwr_longlong(ignored);
			}
		}
		file->rdwr_longlong(cost_buy_land);
		file->rdwr_longlong(cost_alter_land);
		file->rdwr_longlong(cost_set_slope);
		file->rdwr_longlong(cost_found_city);
		file->rdwr_longlong(cost_multiply_found_industry);
		file->rdwr_longlong(cost_remove_tree);
		file->rdwr_longlong(cost_multiply_remove_haus);
		file->rdwr_longlong(cost_multiply_remove_field);
		file->rdwr_longlong(cost_transformer);
		file->rdwr_longlong(cost_maintain_transformer);
		if(v >= 120003) {
			file->rdwr_longlong(cost_make_public_months);
		}
		file->rdwr_long(way_straight);
		file->rdwr_long(way_curve);
		file->rdwr_long(way_double_curve);
		file->rdwr_long(way_90_curve);
		file->rdwr_long(way_slope);
		file->rdwr_long(way_tunnel);
		file->rdwr_long(way_max_bridge_len);
		file->rdwr_long(way_leaving_road);

		if(v >= 101001) {
			file->rdwr_bool(separate_halt_capacities);
			file->rdwr_byte(pay_for_total_distance);
			file->rdwr_short(starting_month);
			file->rdwr_short(river_number);
			file->rdwr_short(river_min_length);
			file->rdwr_short(river_max_length);
		}
		if(v >= 102001) {
			file->rdwr_bool(avoid_overcrowding);
		}
		if(v >= 102002) {
			file->rdwr_bool(no_routing_over_overcrowded);
			file->rdwr_bool(with_private_paks);
		}
		if(v >= 102003) {
			// A written game holds the seed at the time of saving.
			random_counter = get_random_seed();
			// On loading this replaces the seed assigned just before, which therefore matters only
			// for writing.
			file->rdwr_long(random_counter);

			const bool client = is_network_client();
			// Anyone but a client puts its own pacing in place before the transfer, with the frame
			// rate limited to 5..100, and again afterwards without the limit. So with 3 frames per
			// second configured, 5 is written and 3 stays in the object, and whatever was loaded
			// is dropped. A client keeps what it read.
			if(!client) {
				frames_per_second = env_t::fps < 5 ? 5 : (env_t::fps > 100 ? 100 : env_t::fps);
				frames_per_step = env_t::network_frames_per_step;
			}
			file->rdwr_long(frames_per_second);
			file->rdwr_long(frames_per_step);
			if(!client) {
				frames_per_second = env_t::fps;
				frames_per_step = env_t::network_frames_per_step;
			}

			file->rdwr_bool(allow_buying_obsolete_vehicles);
			file->rdwr_long(factory_worker_minimum_towns);
			file->rdwr_long(factory_worker_maximum_towns);
			file->rdwr_byte(forest_base_size);
			file->rdwr_byte(forest_map_size_divisor);
			file->rdwr_byte(forest_count_divisor);
			file->rdwr_short(forest_inverse_spare_tree_density);
			file->rdwr_byte(max_no_of_trees_on_square);
			file->rdwr_short(tree_climates);
			file->rdwr_short(no_tree_climates);
			file->rdwr_bool(no_trees);
			file->rdwr_long(minimum_city_distance);
			file->rdwr_long(industry_increase_every);
		}
		if(v >= 110000) {
			const bool client = is_network_client();
			// The same exchange as for the frame rates, but without a limit on the written value.
			if(!client) {
				server_frames_ahead = env_t::server_frames_ahead;
			}
			file->rdwr_long(server_frames_ahead);
			if(!client) {
				server_frames_ahead = env_t::server_frames_ahead;
			}
			file->rdwr_short(used_vehicle_reduction);
		}
	}

	if(v >= 110001) {
		file->rdwr_bool(random_player_colors);
		for(int i = 0; i < MAX_PLAYER_COUNT; i++) {
			file->rdwr_byte(default_player_color[i][0]);
			file->rdwr_byte(default_player_color[i][1]);
		}
	}
	else if(loading) {
		random_player_colors = false;
		for(int i = 0; i < MAX_PLAYER_COUNT; i++) {
			default_player_color[i][0] = NO_COLOR;
			default_player_color[i][1] = NO_COLOR;
		}
	}

	// From here on, a version test without an else branch leaves the object's former value in
	// place when an older game is loaded.
	if(v >= 110005) {
		file->rdwr_short(factory_arrival_periods);
		file->rdwr_bool(factory_enforce_demand);
	}
	if(v >= 110007) {
		for(yearly_locality_factor_t &e : locality_factor_per_year) {
			file->rdwr_short(e.year);
			file->rdwr_long(e.factor);
		}
		file->rdwr_bool(drive_left);
		file->rdwr_bool(signals_on_left);
		file->rdwr_long(toll_runningcost_percentage);
		file->rdwr_long(toll_waycost_percentage);
	}
	if(v >= 111002) {
		file->rdwr_long(bonus_basefactor);
	}
	else if(loading) {
		bonus_basefactor = 125;
	}
	if(v >= 111004) {
		file->rdwr_bool(allow_underground_transformers);
	}
	if(v >= 111005) {
		file->rdwr_short(special_building_distance);
	}
	if(v >= 112001) {
		file->rdwr_short(maximum_intransit_percentage);
	}
	if(v >= 112002) {
		file->rdwr_short(remove_dummy_player_months);
		file->rdwr_short(unprotect_abandoned_player_months);
	}
	if(v >= 112003) {
		file->rdwr_short(max_factory_spacing);
		file->rdwr_short(max_factory_spacing_percentage);
	}
	if(v >= 112008) {
		file->rdwr_longlong(cost_alter_climate);
		file->rdwr_byte(way_height_clearance);
	}
	if(v >= 120002) {
		file->rdwr_long(ai_construction_speed);
		file->rdwr_bool(lakes);
		// Also stored earlier, from version 102003 on. Both places belong to the layout, and the
		// later value wins on loading.
		file->rdwr_bool(no_trees);
		file->rdwr_long(max_choose_route_steps);
	}
	else if(loading) {
		ai_construction_speed = env_t::default_ai_construction_speed;
	}
	if(v >= 120004) {
		file->rdwr_bool(disable_make_way_public);
	}
	if(v >= 120006) {
		file->rdwr_byte(max_rail_convoi_length);
		file->rdwr_byte(max_road_convoi_length);
		file->rdwr_byte(max_ship_convoi_length);
		file->rdwr_byte(max_air_convoi_length);
	}

	// The branch version is a number separate from the main version, so these fields can be
	// present or absent at any main version that reaches this point.
	if(branch >= 14) {
		file->rdwr_bool(stop_at_intersection_without_traffic_light);
		if(branch >= 16) {
			file->rdwr_short(citycar_max_look_forward);
			file->rdwr_short(citycar_route_weight_crowded);
			file->rdwr_short(citycar_route_weight_vacant);
			file->rdwr_short(citycar_route_weight_speed);
		}
	}

	if(v >= 120007) {
		file->rdwr_byte(world_maximum_height);
		file->rdwr_byte(world_minimum_height);
	}
	else if(branch >= 15 && loading) {
		// Only the upper limit is replaced; the lower one keeps its value.
		world_maximum_height = 64;
	}

	file->end_tag("einstellungen_t");
	return loading ? check_loaded(file) : nullptr;
}


// Everything below comes from a file or a network peer. The world allocates
// its map from the size, reserves its city list for the city count, indexes
// company and colour tables with the kinds and colours, shifts by the month
// length and divides by the pacing values; whatever would make those go wrong
// refuses the game.
sint64 settings_t::max_route_steps_for(sint64 squares)
{
	// Eight nodes for each square, with MIN_ROUTE_STEPS_LIMIT as the least result. A map of 256 by
	// 256 gives 524288. The largest map gives about 8.6 thousand million, which needs 64 bits. A
	// negative product counts as 0.
	const sint64 by_map = 8 * (squares > 0 ? squares : 0);
	return by_map > MIN_ROUTE_STEPS_LIMIT ? by_map : MIN_ROUTE_STEPS_LIMIT;
}


// Changes nothing and does not stop at the first bad value, so the log lists all that were found.
const char *settings_t::check_loaded(const loadsave_t *file) const
{
	const char *who = "settings_t::rdwr()";
	bool ok = true;
	// Both bounds are included in the range. Values are widened to 64 bits before the comparison,
	// so differently sized fields can share it.
	auto in_range = [&](const char *what, sint64 value, sint64 lo, sint64 hi) {
		if(value < lo || value > hi) {
			dbg->error(who, "%s %" PRId64 " outside %" PRId64 "..%" PRId64, what, value, lo, hi);
			ok = false;
		}
	};

	if(file->get_version() <= 85999 && city_count >= 64) {
		// The city records that follow are read by this count, so it cannot
		// be cut down; such a game cannot be played.
		dbg->error(who, "This game was saved with too many cities! (%i of maximum 63).", city_count);
		ok = false;
	}

	in_range("map width", size_x, 1, MAX_MAP_SIZE);
	in_range("map height", size_y, 1, MAX_MAP_SIZE);
	// The sides may have just failed their own test, so the product is formed in 64 bits, and a
	// negative one becomes an upper limit of 0 below.
	const sint64 squares = (sint64)size_x * size_y;
	in_range("city count", city_count, 0, squares > 0 ? squares : 0);
	in_range("factory count", factory_count, 0, squares > 0 ? squares : 0);
	in_range("tourist attraction count", tourist_attractions, 0, squares > 0 ? squares : 0);
	in_range("median citizens", median_citizens, 0, INT32_MAX);
	in_range("station coverage", station_coverage, 0, MAX_STATION_COVERAGE);
	in_range("map rotation", rotation, 0, 3);
	in_range("bits per month", bits_per_month, MIN_BITS_PER_MONTH, MAX_BITS_PER_MONTH);
	in_range("starting month", starting_month, 0, 11);
	in_range("factory arrival periods", factory_arrival_periods, 1, 16);
	in_range("city car look-ahead", citycar_max_look_forward, 1, 255);
	// The route search allocates its node pool by this number; no search
	// takes more nodes than every ground of the map reached from each side.
	in_range("route search steps", max_route_steps, 0, max_route_steps_for(squares));
	// A city tile's passenger level multiplies its building level by this
	// factor, a city's growth step by the factor times its tiles.
	in_range("passenger factor", passenger_factor, 0, MAX_WEIGHT_SETTING);
	// The growth of a city weighs its three kinds of traffic by these.
	in_range("passenger weight", passenger_multiplier, 0, MAX_WEIGHT_SETTING);
	in_range("mail weight", mail_multiplier, 0, MAX_WEIGHT_SETTING);
	in_range("goods weight", goods_multiplier, 0, MAX_WEIGHT_SETTING);
	// The way builder multiplies each cost by distances of up to twice the
	// map's side in 32 bits.
	// Prices are multiplied by levels, tiles and price factors in 64 bits;
	// a company's stored amounts are held to the same bound.
	const sint64 prices[] = { cost_multiply_dock, cost_multiply_station, cost_multiply_roadstop, cost_multiply_airterminal,
		cost_multiply_post, cost_multiply_headquarter, cost_depot_rail, cost_depot_road, cost_depot_ship, cost_depot_air,
		cost_buy_land, cost_alter_land, cost_alter_climate, cost_set_slope, cost_found_city, cost_multiply_found_industry,
		cost_remove_tree, cost_multiply_remove_haus, cost_multiply_remove_field, cost_transformer, cost_maintain_transformer };
	// The bound applies in both directions, since costs are normally stored as negative amounts.
	for(sint64 price : prices) {
		in_range("price", price, -MAX_PRICE, MAX_PRICE);
	}
	// Making a stop public costs its maintenance for this many months; the
	// settings window offers up to 36000.
	in_range("months of maintenance to make a stop public", cost_make_public_months, 0, MAX_PUBLIC_MONTHS);
	// At the limit, 10000 times twice the longest side of 32766 is 655320000, which still fits a
	// signed 32-bit number.
	const sint32 way_costs[] = { way_straight, way_curve, way_double_curve, way_90_curve, way_slope, way_tunnel, way_leaving_road };
	for(sint32 cost : way_costs) {
		in_range("way cost", cost, 0, MAX_WAY_COST);
	}
	// The lowest level must be at least one below the highest: with a maximum of 32 it may be at
	// most 31. The water level may lie on either limit.
	in_range("lowest height level", world_minimum_height, INT8_MIN, (sint64)world_maximum_height - 1);
	in_range("water level", groundwater, world_minimum_height, world_maximum_height);

	for(int i = 0; i < MAX_PLAYER_COUNT; i++) {
		in_range("company type", player_type[i], 0, 4);
		for(int j = 0; j < 2; j++) {
			// NO_COLOR is the one value beyond the colour table that is allowed; it means no
			// default was chosen.
			if(default_player_color[i][j] >= PLAYER_COLOR_COUNT && default_player_color[i][j] != NO_COLOR) {
				dbg->error(who, "colour %i of company slot %i is %i", j + 1, i, default_player_color[i][j]);
				ok = false;
			}
		}
	}

	// Only a client keeps the pacing it read. Elsewhere the fields already hold the local
	// configuration again, which may lie outside 5..100 and says nothing about the file. Records
	// before version 102003 do not contain these values.
	if(is_network_client() && file->get_version() >= 102003) {
		// A server writes its pacing limited to 5..100 frames per second.
		in_range("frames per second", frames_per_second, 5, 100);
		in_range("frames per step", frames_per_step, 1, UINT32_MAX);
	}

	return ok ? nullptr : INVALID_SETTINGS_TEXT;
}

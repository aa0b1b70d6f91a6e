#ifndef DATAOBJ_SETTINGS_H
#define DATAOBJ_SETTINGS_H

// settings_t, the settings of one game, which travel with every savegame
// and to every joining client. Money is in 1/100 of the currency unit.

#include "../keltypes.h"
#include "../utils/plainstring.h"

class loadsave_t;
class player_t;
class tabfile_t;
class way_desc_t;

// The settings of one game: map size and generator values, climates, trees and
// rivers, the timeline, city and industry growth, economy and costs, routing
// limits, vehicle limits, the companies' kinds and colours, network pacing and
// the seed of the synchronised random generator.
//
// The world embeds one instance that travels with every savegame and is sent
// to joining clients; env_t::default_settings holds the settings of the next
// new game. A plain value type: copying copies everything.
//
// Money is in 1/100 of the currency unit; costs are negative amounts. Fields
// that a configuration key sets carry the key's name.
class settings_t
{
public:
	// Entries of the year tables and of the road lists.
	static constexpr int YEAR_TABLE_SIZE = 10;
	static constexpr int MAX_ROAD_ENTRIES = 10;
	// Colour indices of the company colour ramps; NO_COLOR means none.
	static constexpr uint8 PLAYER_COLOR_COUNT = 28;
	static constexpr uint8 NO_COLOR = 255;

	// Called by rdwr, reading or writing, with the game's diagonal
	// multiplier and the one of the file (the record keeps the game's), so
	// that vehicles saved with another pakset geometry can be realigned.
	// The vehicle base installs it; without vehicles nothing needs it.
	typedef void (*diagonal_multiplier_fn)(uint32 multiplier, uint32 saved_multiplier);
	static diagonal_multiplier_fn on_diagonal_multiplier;

	// Locality factor from a year on.
	struct yearly_locality_factor_t
	{
		sint16 year;
		uint32 factor;
	};

	// Starting money from a year on; `interpol` interpolates linearly
	// towards the next entry.
	struct yearly_starting_money_t
	{
		sint16 year;
		sint64 money;
		bool interpol;
	};

	// A road type for cities to build, by name, valid from the introduction
	// month up to (not including) the retirement month. Months count
	// year * 12 + month; 0 stands for the way type's own date and is replaced
	// by it on the first lookup.
	struct road_timeline_t
	{
		char name[64];
		uint16 intro;
		uint16 retire;
	};

	// Route weights of the city cars.
	struct citycar_routing_param_t
	{
		uint16 weight_crowded;
		uint16 weight_vacant;
		sint16 weight_speed;
	};

	// The error text with which a game whose settings hold an impossible
	// value is refused (a translation key).
	static const char *const INVALID_SETTINGS_TEXT;

	// The most route search steps ("max_route_steps", the size of the
	// search's node pool) a game of that many squares may hold: eight nodes
	// a square, but never less than MIN_ROUTE_STEPS_LIMIT.
	static constexpr sint64 MIN_ROUTE_STEPS_LIMIT = 16 * 1024 * 1024;
	static sint64 max_route_steps_for(sint64 squares);

	settings_t();

	// Resets the eight climate borders (not the winter snow line).
	void set_default_climates();

	// Reads or writes the whole record in the stream's direction; writing
	// gives the newest layout, reading accepts every older one.
	//
	// Values read from a file or a server are checked afterwards: a map size,
	// coverage, count, company kind, colour or pacing value that the game
	// cannot run with is logged and makes the result INVALID_SETTINGS_TEXT.
	// The record then holds what was read and must not be used; the caller
	// refuses the game. Null when everything is in range (always when
	// writing).
	[[nodiscard]] const char *rdwr(loadsave_t *file);

	// Applies the keys of the next object of a main configuration file
	// ("kelvconf.tab") to these settings, to the user environment and to the
	// caller's display width, height, full-screen value and pakset path. Every
	// key is read with its current value as default, so a later copy changes
	// only what it names; only the pakset path is always assigned (emptied
	// when the copy has no "pak_file_path").
	void parse_kelvconf(tabfile_t &file, sint16 &disp_width, sint16 &disp_height, sint16 &fullscreen, plainstring &objfilename);

	// Applies the GUI colour keys of the next object of a configuration file
	// to the user environment (both the RGB value and the screen colour).
	static void parse_colours(tabfile_t &file);

	// The starting money of a year: the fixed amount when it is above 0,
	// else the year table's amount.
	sint64 get_starting_money(sint16 year) const;

	// The locality factor of a year, interpolated exponentially in the year
	// table.
	sint32 get_locality_factor(sint16 year) const;

	// The road type that cities build (or that links cities) in a month: the
	// latest introduced one of the list that is available then; for month 0
	// (no timeline) the first one that exists. Null when none qualifies. The
	// first lookup of an entry fills its open dates from its way type.
	const way_desc_t *get_city_road_type(uint16 month);
	const way_desc_t *get_intercity_road_type(uint16 month);

	// Copies the city road list (not the intercity roads).
	void copy_city_road(const settings_t &other);

	// The default colour pair of slot 0..15 (other slots are ignored); each
	// colour of 28 or more is stored as 255, no default.
	void set_default_player_color(uint8 slot, uint8 colour1, uint8 colour2);
	void get_default_player_color(uint8 slot, uint8 &colour1, uint8 &colour2) const;

	// Gives a company its colours: the defaults of its slot, else random ones
	// that no other company uses (when random colours are on, drawn with the
	// synchronised generator), else its slot number and slot number + 3.
	void set_player_color_to_default(player_t *player) const;

	// The language of generated names: in a network game the stored language
	// when it is loaded, otherwise the current language.
	int get_name_language_id() const;

	citycar_routing_param_t get_citycar_routing_param() const
	{
		return { citycar_route_weight_crowded, citycar_route_weight_vacant, citycar_route_weight_speed };
	}

	// Plain accessors: each reads or writes one field unchanged.

	// map
	sint32 get_size_x() const { return size_x; }
	sint32 get_size_y() const { return size_y; }
	void set_size(sint32 x, sint32 y) { size_x = x; size_y = y; }
	sint32 get_map_number() const { return map_number; }
	void set_map_number(sint32 n) { map_number = n; }
	sint32 get_factory_count() const { return factory_count; }
	void set_factory_count(sint32 n) { factory_count = n; }
	sint32 get_tourist_attractions() const { return tourist_attractions; }
	void set_tourist_attractions(sint32 n) { tourist_attractions = n; }
	sint32 get_city_count() const { return city_count; }
	void set_city_count(sint32 n) { city_count = n; }
	sint32 get_median_citizens() const { return median_citizens; }
	void set_median_citizens(sint32 n) { median_citizens = n; }
	const char *get_heightfield() const { return heightfield.c_str(); }
	void set_heightfield(const char *name) { heightfield = name; }
	uint8 get_rotation() const { return rotation; }
	void set_rotation(uint8 r) { rotation = r; }
	sint16 get_origin_x() const { return origin_x; }
	sint16 get_origin_y() const { return origin_y; }
	void set_origin(sint16 x, sint16 y) { origin_x = x; origin_y = y; }

	// heights, climates and nature
	sint8 get_world_maximum_height() const { return world_maximum_height; }
	void set_world_maximum_height(sint8 h) { world_maximum_height = h; }
	sint8 get_world_minimum_height() const { return world_minimum_height; }
	void set_world_minimum_height(sint8 h) { world_minimum_height = h; }
	sint16 get_groundwater() const { return groundwater; }
	void set_groundwater(sint16 h) { groundwater = h; }
	sint16 get_climate_border(int climate_nr) const { return climate_borders[climate_nr]; }
	void set_climate_border(int climate_nr, sint16 h) { climate_borders[climate_nr] = h; }
	sint16 get_winter_snowline() const { return winter_snowline; }
	void set_winter_snowline(sint16 h) { winter_snowline = h; }
	double get_max_mountain_height() const { return max_mountain_height; }
	void set_max_mountain_height(double h) { max_mountain_height = h; }
	double get_map_roughness() const { return map_roughness; }
	void set_map_roughness(double r) { map_roughness = r; }
	sint16 get_river_number() const { return river_number; }
	void set_river_number(sint16 n) { river_number = n; }
	sint16 get_river_min_length() const { return river_min_length; }
	void set_river_min_length(sint16 n) { river_min_length = n; }
	sint16 get_river_max_length() const { return river_max_length; }
	void set_river_max_length(sint16 n) { river_max_length = n; }
	uint8 get_forest_base_size() const { return forest_base_size; }
	uint8 get_forest_map_size_divisor() const { return forest_map_size_divisor; }
	uint8 get_forest_count_divisor() const { return forest_count_divisor; }
	uint16 get_forest_inverse_spare_tree_density() const { return forest_inverse_spare_tree_density; }
	uint8 get_max_no_of_trees_on_square() const { return max_no_of_trees_on_square; }
	uint16 get_tree_climates() const { return tree_climates; }
	uint16 get_no_tree_climates() const { return no_tree_climates; }
	bool get_no_trees() const { return no_trees; }
	void set_no_trees(bool b) { no_trees = b; }
	bool get_lakes() const { return lakes; }
	void set_lakes(bool b) { lakes = b; }

	// cities and industry
	sint32 get_electric_promille() const { return electric_promille; }
	sint32 get_passenger_multiplier() const { return passenger_multiplier; }
	sint32 get_mail_multiplier() const { return mail_multiplier; }
	sint32 get_goods_multiplier() const { return goods_multiplier; }
	sint32 get_electricity_multiplier() const { return electricity_multiplier; }
	sint32 get_growthfactor_villages() const { return growthfactor_villages; }
	sint32 get_growthfactor_cities() const { return growthfactor_cities; }
	sint32 get_growthfactor_capitals() const { return growthfactor_capitals; }
	sint16 get_special_building_distance() const { return special_building_distance; }
	uint32 get_minimum_city_distance() const { return minimum_city_distance; }
	uint32 get_industry_increase_every() const { return industry_increase_every; }
	void set_industry_increase_every(uint32 n) { industry_increase_every = n; }
	sint16 get_factory_worker_percentage() const { return factory_worker_percentage; }
	sint16 get_tourist_percentage() const { return tourist_percentage; }
	const yearly_locality_factor_t &get_locality_factor_entry(int i) const { return locality_factor_per_year[i]; }
	// Entries beyond the table are ignored.
	void set_locality_factor_entry(int i, sint16 year, uint32 factor);
	sint16 get_factory_worker_radius() const { return factory_worker_radius; }
	sint32 get_factory_worker_minimum_towns() const { return factory_worker_minimum_towns; }
	void set_factory_worker_minimum_towns(sint32 n) { factory_worker_minimum_towns = n; }
	sint32 get_factory_worker_maximum_towns() const { return factory_worker_maximum_towns; }
	void set_factory_worker_maximum_towns(sint32 n) { factory_worker_maximum_towns = n; }
	uint16 get_factory_arrival_periods() const { return factory_arrival_periods; }
	bool get_factory_enforce_demand() const { return factory_enforce_demand; }
	sint32 get_passenger_factor() const { return passenger_factor; }
	sint16 get_min_factory_spacing() const { return min_factory_spacing; }
	sint16 get_max_factory_spacing() const { return max_factory_spacing; }
	sint16 get_max_factory_spacing_percentage() const { return max_factory_spacing_percentage; }
	uint16 get_maximum_intransit_percentage() const { return maximum_intransit_percentage; }
	bool get_crossconnect_factories() const { return crossconnect_factories; }
	sint16 get_crossconnect_factories_percentage() const { return crossconnect_factories_percentage; }
	uint8 get_just_in_time() const { return just_in_time; }
	void set_just_in_time(uint8 mode) { just_in_time = mode; }

	// city traffic
	sint32 get_traffic_level() const { return citycar_level; }
	void set_traffic_level(sint32 level) { citycar_level = level; }
	sint32 get_stop_pedestrians() const { return stop_pedestrians; }
	void set_stop_pedestrians(sint32 flag) { stop_pedestrians = flag; }
	bool get_random_pedestrians() const { return random_pedestrians; }
	void set_random_pedestrians(bool b) { random_pedestrians = b; }
	sint32 get_default_citycar_life() const { return default_citycar_life; }
	bool get_stop_at_intersection_without_traffic_light() const { return stop_at_intersection_without_traffic_light; }
	uint16 get_citycar_max_look_forward() const { return citycar_max_look_forward; }

	// stops, goods and routing
	uint16 get_station_coverage() const { return station_coverage; }
	bool get_numbered_stations() const { return numbered_stations; }
	void set_numbered_stations(bool on) { numbered_stations = on; }
	sint32 get_max_route_steps() const { return max_route_steps; }
	void set_max_route_steps(sint32 n) { max_route_steps = n; }
	sint32 get_max_choose_route_steps() const { return max_choose_route_steps; }
	sint32 get_max_hops() const { return max_hops; }
	sint32 get_max_transfers() const { return max_transfers; }
	bool is_separate_halt_capacities() const { return separate_halt_capacities; }
	uint8 get_pay_for_total_distance() const { return pay_for_total_distance; }
	bool is_avoid_overcrowding() const { return avoid_overcrowding; }
	bool is_no_routing_over_overcrowding() const { return no_routing_over_overcrowded; }
	sint32 get_bonus_basefactor() const { return bonus_basefactor; }

	// vehicles and ways
	uint8 get_max_rail_convoi_length() const { return max_rail_convoi_length; }
	uint8 get_max_road_convoi_length() const { return max_road_convoi_length; }
	uint8 get_max_ship_convoi_length() const { return max_ship_convoi_length; }
	uint8 get_max_air_convoi_length() const { return max_air_convoi_length; }
	uint16 get_diagonal_multiplier() const { return diagonal_multiplier; }
	void set_diagonal_multiplier(uint16 m) { diagonal_multiplier = m; }
	sint8 get_way_height_clearance() const { return way_height_clearance; }
	void set_way_height_clearance(sint8 c) { way_height_clearance = c; }
	bool get_allow_buying_obsolete_vehicles() const { return allow_buying_obsolete_vehicles; }
	void set_allow_buying_obsolete_vehicles(bool b) { allow_buying_obsolete_vehicles = b; }
	sint16 get_used_vehicle_reduction() const { return used_vehicle_reduction; }
	void set_used_vehicle_reduction(sint16 r) { used_vehicle_reduction = r; }
	bool get_drive_left() const { return drive_left; }
	void set_drive_left(bool b) { drive_left = b; }
	bool get_signals_on_left() const { return signals_on_left; }
	sint32 get_toll_runningcost_percentage() const { return toll_runningcost_percentage; }
	sint32 get_toll_waycost_percentage() const { return toll_waycost_percentage; }
	bool get_allow_underground_transformers() const { return allow_underground_transformers; }
	bool get_disable_make_way_public() const { return disable_make_way_public; }
	uint16 get_num_city_roads() const { return num_city_roads; }
	const road_timeline_t &get_city_road(int i) const { return city_roads[i]; }
	uint16 get_num_intercity_roads() const { return num_intercity_roads; }
	const road_timeline_t &get_intercity_road(int i) const { return intercity_roads[i]; }
	// Replace a road list by `count` entries (at most MAX_ROAD_ENTRIES are
	// kept); names are cut to 63 characters.
	void set_city_roads(const road_timeline_t *roads, uint16 count);
	void set_intercity_roads(const road_timeline_t *roads, uint16 count);

	// route costs of the way builder
	sint32 get_way_straight() const { return way_straight; }
	sint32 get_way_curve() const { return way_curve; }
	sint32 get_way_double_curve() const { return way_double_curve; }
	sint32 get_way_90_curve() const { return way_90_curve; }
	sint32 get_way_slope() const { return way_slope; }
	sint32 get_way_tunnel() const { return way_tunnel; }
	uint32 get_way_max_bridge_len() const { return way_max_bridge_len; }
	sint32 get_way_leaving_road() const { return way_leaving_road; }

	// time
	uint8 get_use_timeline() const { return use_timeline; }
	void set_use_timeline(uint8 mode) { use_timeline = mode; }
	sint16 get_starting_year() const { return starting_year; }
	void set_starting_year(sint16 y) { starting_year = y; }
	sint16 get_starting_month() const { return starting_month; }
	void set_starting_month(sint16 m) { starting_month = m; }
	// The range of month lengths (powers of two of ticks) a game may have.
	static constexpr sint16 MIN_BITS_PER_MONTH = 16;
	static constexpr sint16 MAX_BITS_PER_MONTH = 30;
	sint16 get_bits_per_month() const { return bits_per_month; }
	void set_bits_per_month(sint16 b) { bits_per_month = b; }

	// economy
	bool get_beginner_mode() const { return first_beginner; }
	void set_beginner_mode(bool b) { first_beginner = b; }
	sint32 get_beginner_price_factor() const { return beginner_price_factor; }
	bool is_freeplay() const { return freeplay; }
	void set_freeplay(bool b) { freeplay = b; }
	sint64 get_fixed_starting_money() const { return starting_money; }
	void set_fixed_starting_money(sint64 money) { starting_money = money; }
	const yearly_starting_money_t &get_starting_money_entry(int i) const { return starting_money_per_year[i]; }
	// Entries beyond the table are ignored.
	void set_starting_money_entry(int i, sint16 year, sint64 money, bool interpol);
	sint32 get_maintenance_building() const { return maintenance_building; }
	sint64 get_cost_multiply_dock() const { return cost_multiply_dock; }
	sint64 get_cost_multiply_station() const { return cost_multiply_station; }
	sint64 get_cost_multiply_roadstop() const { return cost_multiply_roadstop; }
	sint64 get_cost_multiply_airterminal() const { return cost_multiply_airterminal; }
	sint64 get_cost_multiply_post() const { return cost_multiply_post; }
	sint64 get_cost_multiply_headquarter() const { return cost_multiply_headquarter; }
	sint64 get_cost_depot_rail() const { return cost_depot_rail; }
	sint64 get_cost_depot_road() const { return cost_depot_road; }
	sint64 get_cost_depot_ship() const { return cost_depot_ship; }
	sint64 get_cost_depot_air() const { return cost_depot_air; }
	sint64 get_cost_buy_land() const { return cost_buy_land; }
	void set_cost_buy_land(sint64 cost) { cost_buy_land = cost; }
	sint64 get_cost_alter_land() const { return cost_alter_land; }
	sint64 get_cost_alter_climate() const { return cost_alter_climate; }
	sint64 get_cost_set_slope() const { return cost_set_slope; }
	sint64 get_cost_found_city() const { return cost_found_city; }
	sint64 get_cost_multiply_found_industry() const { return cost_multiply_found_industry; }
	sint64 get_cost_remove_tree() const { return cost_remove_tree; }
	sint64 get_cost_multiply_remove_haus() const { return cost_multiply_remove_haus; }
	sint64 get_cost_multiply_remove_field() const { return cost_multiply_remove_field; }
	sint64 get_cost_transformer() const { return cost_transformer; }
	sint64 get_cost_maintain_transformer() const { return cost_maintain_transformer; }
	sint64 get_cost_make_public_months() const { return cost_make_public_months; }

	// companies
	bool get_allow_player_change() const { return allow_player_change; }
	void set_allow_player_change(bool b) { allow_player_change = b; }
	bool get_player_active(uint8 slot) const { return player_active[slot]; }
	void set_player_active(uint8 slot, bool b) { player_active[slot] = b; }
	uint8 get_player_type(uint8 slot) const { return player_type[slot]; }
	void set_player_type(uint8 slot, uint8 kind) { player_type[slot] = kind; }
	uint32 get_ai_construction_speed() const { return ai_construction_speed; }
	void set_ai_construction_speed(uint32 speed) { ai_construction_speed = speed; }
	bool get_random_player_colors() const { return random_player_colors; }
	void set_random_player_colors(bool b) { random_player_colors = b; }
	uint16 get_remove_dummy_player_months() const { return remove_dummy_player_months; }
	uint16 get_unprotect_abandoned_player_months() const { return unprotect_abandoned_player_months; }
	bool get_with_private_paks() const { return with_private_paks; }
	void set_with_private_paks(bool b) { with_private_paks = b; }

	// the game and its pacing
	const char *get_filename() const { return filename.c_str(); }
	void set_filename(const char *name) { filename = name; }
	const char *get_name_language_iso() const { return language_code_names; }
	// Keeps the first two letters of the code.
	void set_name_language_iso(const char *iso);
	uint32 get_random_counter() const { return random_counter; }
	uint32 get_frames_per_second() const { return frames_per_second; }
	uint32 get_frames_per_step() const { return frames_per_step; }
	uint32 get_server_frames_ahead() const { return server_frames_ahead; }

private:
	// The tabs of the settings window edit the fields in place.
	friend class settings_general_stats_t;
	friend class settings_economy_stats_t;
	friend class settings_routing_stats_t;
	friend class settings_costs_stats_t;
	friend class settings_climates_stats_t;

	sint32 size_x;
	sint32 size_y;
	sint32 map_number;
	sint32 factory_count;
	sint32 electric_promille;
	sint32 tourist_attractions;
	sint32 city_count;
	sint32 median_citizens;
	sint32 passenger_multiplier;
	sint32 mail_multiplier;
	sint32 goods_multiplier;
	sint32 electricity_multiplier;
	sint32 growthfactor_villages;
	sint32 growthfactor_cities;
	sint32 growthfactor_capitals;
	sint16 special_building_distance;
	uint32 minimum_city_distance;
	uint32 industry_increase_every;
	sint16 factory_worker_percentage;
	sint16 tourist_percentage;
	// Sorted by year; the first entry with year 0 behind entry 0 ends it.
	yearly_locality_factor_t locality_factor_per_year[YEAR_TABLE_SIZE];
	sint16 factory_worker_radius;
	sint32 factory_worker_minimum_towns;
	sint32 factory_worker_maximum_towns;
	uint16 factory_arrival_periods;
	bool factory_enforce_demand;
	uint16 station_coverage;
	uint8 max_rail_convoi_length;
	uint8 max_road_convoi_length;
	uint8 max_ship_convoi_length;
	uint8 max_air_convoi_length;
	sint32 citycar_level;
	sint32 stop_pedestrians;
	sint8 world_maximum_height;
	sint8 world_minimum_height;
	sint16 groundwater;
	// By climate number; the arctic border is the summer snow line.
	sint16 climate_borders[MAX_CLIMATES];
	sint16 winter_snowline;
	double max_mountain_height;
	double map_roughness;
	sint16 river_number;
	sint16 river_min_length;
	sint16 river_max_length;
	uint8 forest_base_size;
	uint8 forest_map_size_divisor;
	uint8 forest_count_divisor;
	uint16 forest_inverse_spare_tree_density;
	uint8 max_no_of_trees_on_square;
	uint16 tree_climates;
	uint16 no_tree_climates;
	bool no_trees;
	bool lakes;
	bool allow_player_change;
	uint8 use_timeline;
	sint16 starting_year;
	// 0..11
	sint16 starting_month;
	sint16 bits_per_month;
	// The savegame the game was loaded from or last saved to; not stored.
	plainstring filename;
	bool first_beginner;
	sint32 beginner_price_factor;
	uint8 just_in_time;
	uint8 rotation;
	sint16 origin_x;
	sint16 origin_y;
	sint32 passenger_factor;
	sint16 min_factory_spacing;
	sint16 max_factory_spacing;
	sint16 max_factory_spacing_percentage;
	uint16 maximum_intransit_percentage;
	bool crossconnect_factories;
	sint16 crossconnect_factories_percentage;
	bool random_pedestrians;
	sint32 default_citycar_life;
	bool freeplay;
	// Fixed starting money; 0 or less selects the year table.
	sint64 starting_money;
	// Sorted by year; the first entry with year 0 ends it.
	yearly_starting_money_t starting_money_per_year[YEAR_TABLE_SIZE];
	uint16 num_city_roads;
	road_timeline_t city_roads[MAX_ROAD_ENTRIES];
	uint16 num_intercity_roads;
	road_timeline_t intercity_roads[MAX_ROAD_ENTRIES];
	bool numbered_stations;
	sint32 max_route_steps;
	sint32 max_choose_route_steps;
	sint32 max_hops;
	sint32 max_transfers;
	uint16 diagonal_multiplier;
	char language_code_names[4];
	bool separate_halt_capacities;
	uint8 pay_for_total_distance;
	bool avoid_overcrowding;
	bool no_routing_over_overcrowded;
	sint32 bonus_basefactor;
	bool with_private_paks;
	sint8 way_height_clearance;
	bool allow_buying_obsolete_vehicles;
	sint16 used_vehicle_reduction;
	// Seed of the synchronised generator when the game was saved.
	uint32 random_counter;
	uint32 frames_per_second;
	uint32 frames_per_step;
	uint32 server_frames_ahead;
	bool drive_left;
	bool signals_on_left;
	sint32 toll_runningcost_percentage;
	sint32 toll_waycost_percentage;
	bool allow_underground_transformers;
	bool disable_make_way_public;
	bool stop_at_intersection_without_traffic_light;
	uint16 citycar_max_look_forward;
	uint16 citycar_route_weight_crowded;
	uint16 citycar_route_weight_vacant;
	sint16 citycar_route_weight_speed;
	sint32 maintenance_building;
	sint64 cost_multiply_dock;
	sint64 cost_multiply_station;
	sint64 cost_multiply_roadstop;
	sint64 cost_multiply_airterminal;
	sint64 cost_multiply_post;
	sint64 cost_multiply_headquarter;
	sint64 cost_depot_rail;
	sint64 cost_depot_road;
	sint64 cost_depot_ship;
	sint64 cost_depot_air;
	sint64 cost_buy_land;
	sint64 cost_alter_land;
	sint64 cost_alter_climate;
	sint64 cost_set_slope;
	sint64 cost_found_city;
	sint64 cost_multiply_found_industry;
	sint64 cost_remove_tree;
	sint64 cost_multiply_remove_haus;
	sint64 cost_multiply_remove_field;
	sint64 cost_transformer;
	sint64 cost_maintain_transformer;
	// Months of maintenance charged for making a way public (not money).
	sint64 cost_make_public_months;
	sint32 way_straight;
	sint32 way_curve;
	sint32 way_double_curve;
	sint32 way_90_curve;
	sint32 way_slope;
	sint32 way_tunnel;
	uint32 way_max_bridge_len;
	sint32 way_leaving_road;
	// Per company slot: run by the computer.
	bool player_active[MAX_PLAYER_COUNT];
	// Per company slot: 0 none, 1 human, 2 freight AI, 3 passenger AI,
	// 4 scripted AI.
	uint8 player_type[MAX_PLAYER_COUNT];
	uint32 ai_construction_speed;
	bool random_player_colors;
	// Per slot the colour indices 0..27 of the first and second colour; 255
	// for none.
	uint8 default_player_color[MAX_PLAYER_COUNT][2];
	uint16 remove_dummy_player_months;
	uint16 unprotect_abandoned_player_months;
	// The height map of a new map; empty for a map from noise.
	plainstring heightfield;

	void rdwr_oldest(loadsave_t *file);
	void rdwr_road_list(loadsave_t *file, uint16 &count, road_timeline_t *roads, bool intercity);
	const char *check_loaded(const loadsave_t *file) const;
};

#endif

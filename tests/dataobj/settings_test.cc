/*
 * Tests settings_t by building its objects directly or by feeding it stored records assembled
 * field by field, then checking what comes back. A record_t from make_record goes through
 * loadsave_t into a fresh temporary file with a sentinel behind it, and read_settings lets
 * settings_t::rdwr read it and checks that the sentinel comes next. Files written by
 * write_settings come back the same way, which allows byte comparisons between a crafted record
 * and a rewritten one. Reading and writing also touch env_t, the random generator and the static
 * geometry of vehicle_base_t, so a test sets those before the call, and the SettingsTest fixture
 * restores env_t and the geometry afterwards.
 */
#include "dataobj/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bauer/wegbauer.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "descriptor/way_desc.h"
#include "kelversion.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/fatal_pattern.h"
#include "support/tempdir.h"
#include "support/way_desc_double.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle_base.h"

namespace {

// ---------------------------------------------------------------------------
// Hand-made records: the fields of the stored layout, one primitive each, in
// the order and with the widths the file format has. A field can be changed
// by name before the record is written.

struct field_t
{
	std::string name;
	// The kind selects the rdwr call in write() and with it the width in the file. Integers and
	// bools use value, 'd' uses real, and 's' uses text with size; the members that do not belong
	// to the kind are ignored when writing.
	char kind;        // b byte, h 16 bits, l 32 bits, q 64 bits, d double, o bool, s text
	sint64 value;
	double real;
	std::string text;
	size_t size;      // buffer size of a text
};

// An ordered list of fields whose order is the file layout. Names exist only in memory as handles
// for the tests and are not written, so they must be unique within a record: a lookup stops at the
// first match. That is why repeated slots have names such as ignored2 or electric_promille2.
class record_t
{
public:
	void b(const std::string &n, sint64 v) { add(n, 'b', v); }
	void h(const std::string &n, sint64 v) { add(n, 'h', v); }
	void l(const std::string &n, sint64 v) { add(n, 'l', v); }
	void q(const std::string &n, sint64 v) { add(n, 'q', v); }
	void o(const std::string &n, bool v) { add(n, 'o', v); }
	// The amount goes straight into the element just appended, through the reference that add()
	// returns. The integer value stays 0 and is not written for this kind.
	void d(const std::string &n, double v) { add(n, 'd', 0).real = v; }
	void s(const std::string &n, const std::string &text, size_t size)
	{
		field_t &f = add(n, 's', 0);
		f.text = text;
		f.size = size;
	}

	// A linear search for the first field of that name. An unknown name, for instance one the
	// chosen version does not have, marks the test as failed but lets it go on with a shared dummy
	// field, so the caller still gets a valid reference.
	field_t &operator[](const std::string &n)
	{
		for(field_t &f : fields) {
			if(f.name == n) {
				return f;
			}
		}
		ADD_FAILURE() << "no field " << n;
		static field_t none;
		return none;
	}
	sint64 value(const std::string &n) { return (*this)[n].value; }
	// Changes only the integer value. On a 'd' or 's' field this would leave the file unchanged,
	// since write() takes those from real and text.
	void set(const std::string &n, sint64 v) { (*this)[n].value = v; }

	// Each value is copied into a local of the exact stored width, because the rdwr calls take a
	// variable they could also fill, and this method is const. The casts wrap modulo the width: -4
	// as 'l' is written as 0xFFFFFFFC, which a signed 32-bit reader sees as -4 again. An
	// impossible value in a test may thus arrive as a different number in a narrower field.
	void write(loadsave_t &f) const
	{
		f.start_tag("einstellungen_t");
		for(const field_t &x : fields) {
			switch(x.kind) {
				case 'b': { uint8 v = (uint8)x.value; f.rdwr_byte(v); break; }
				case 'h': { uint16 v = (uint16)x.value; f.rdwr_short(v); break; }
				case 'l': { uint32 v = (uint32)x.value; f.rdwr_long(v); break; }
				case 'q': { sint64 v = x.value; f.rdwr_longlong(v); break; }
				case 'o': { bool v = x.value != 0; f.rdwr_bool(v); break; }
				case 'd': { double v = x.real; f.rdwr_double(v); break; }
				case 's': {
					// The zero-filled buffer and the limit of size - 1 keep the text terminated
					// and the unused bytes defined, which the byte comparisons rely on. "de" with
					// size 4 becomes d, e, 0, 0. The size must be at least 1, as size - 1 would
					// otherwise wrap around.
					std::vector<char> buf(x.size, 0);
					strncpy(buf.data(), x.text.c_str(), x.size - 1);
					f.rdwr_str(buf.data(), x.size);
					break;
				}
			}
		}
		f.end_tag("einstellungen_t");
	}

private:
	std::vector<field_t> fields;

	// Returns a reference into the vector so that d() and s() can complete the field. The next
	// add() may move the elements, so the reference must be used before that.
	field_t &add(const std::string &n, char kind, sint64 v)
	{
		fields.push_back(field_t{ n, kind, v, 0.0, "", 0 });
		return fields.back();
	}
};

struct road_t
{
	std::string name;
	// Months counted from year 0, as in the settings' road lists. 0 leaves a date open, to be
	// filled from the way type.
	uint16 intro, retire;
};

// Values that differ from every default, all within the ranges a game runs
// with, so that a field that is lost, doubled or misplaced shows.
struct record_values_t
{
	// 23160 is 1930 * 12 and 23520 is 1960 * 12. One entry has dates and one has both open, so the
	// two lists cover both forms, and their different lengths show if city and intercity roads are
	// swapped.
	std::vector<road_t> city_roads = { { "city_road", 23160, 23520 }, { "cobbles", 0, 0 } };
	std::vector<road_t> intercity_roads = { { "asphalt_road", 1, 65535 } };
};

// The settings record as a file of version v and branch b stores it.
record_t make_record(uint32 v, uint8 br, const record_values_t &values = record_values_t())
{
	record_t r;
	r.l("size_x", 300);
	r.l("map_number", 4711);
	r.l("factory_count", 21);
	// Both branches write one 32-bit slot, so the length is the same and only the meaning changes
	// with the version. The odd value 77 would show if it were taken for the electric share.
	if(v >= 99018) {
		r.l("electric_promille", 250);
	}
	else {
		r.l("ignored", 77);
	}
	r.l("tourist_attractions", 7);
	r.l("median_citizens", 2500);
	r.l("city_count", 9);
	if(v <= 100999) {
		r.l("ignored2", 78);
	}
	r.l("citycar_level", 7);
	r.l("stop_pedestrians", 0);
	r.l("groundwater", -4);
	r.d("max_mountain_height", 170.25);
	r.d("map_roughness", 0.75);
	if(v >= 86003) {
		r.l("station_coverage", 3);
	}
	if(v >= 86006) {
		r.l("size_y", 200);
	}
	if(v >= 86011) {
		r.b("allow_player_change", 0);
		r.b("use_timeline", 0);
		r.h("starting_year", 1955);
	}
	if(v >= 88005) {
		r.h("bits_per_month", 19);
	}
	if(v >= 89003) {
		r.o("first_beginner", true);
	}
	// The newer form has to be tested first: from 120001 the mode is a full byte, from 89004 up to
	// there it was only a switch, and before that nothing was stored.
	if(v >= 120001) {
		r.b("just_in_time", 2);
	}
	else if(v >= 89004) {
		r.o("just_in_time", true);
	}
	if(v >= 99015) {
		r.b("rotation", 1);
	}
	if(v >= 91000) {
		// Ascending and partly negative, so a swapped index or a lost sign shows. Index 1 is the
		// desert border and index 7 the arctic one in the checks below. The negative ones travel
		// as 16-bit patterns, -4 as 65532.
		const sint16 borders[8] = { -4, -1, 0, 2, 5, 9, 11, 13 };
		for(int i = 0; i < 8; i++) {
			r.h("climate" + std::to_string(i), borders[i]);
		}
		r.h("winter_snowline", 8);
	}
	if(v >= 99019) {
		r.h("diagonal_multiplier", 724);
	}
	if(v >= 101000) {
		r.h("origin_x", 12);
		r.h("origin_y", -7);
		r.l("passenger_factor", 17);
		if(v >= 102002) {
			r.l("passenger_multiplier", 41);
			r.l("mail_multiplier", 21);
			r.l("goods_multiplier", 22);
			r.l("electricity_multiplier", 3);
			r.l("growthfactor_villages", 401);
			r.l("growthfactor_cities", 201);
			r.l("growthfactor_capitals", 101);
			r.h("factory_worker_percentage", 34);
			r.h("tourist_percentage", 17);
			r.h("factory_worker_radius", 78);
		}
		r.l("electric_promille2", 250);
		r.h("min_factory_spacing", 7);
		r.o("crossconnect_factories", true);
		r.h("crossconnect_factories_percentage", 34);
		r.o("random_pedestrians", false);
		r.l("default_citycar_life", 37);
		r.o("numbered_stations", true);
		if(v >= 102003) {
			// The count precedes the entries and tells the reader how many follow, each being a
			// name buffer of 64 bytes and two dates. A wrong count would therefore misplace the
			// rest of the record.
			r.h("num_city_roads", (sint64)values.city_roads.size());
			for(size_t i = 0; i < values.city_roads.size(); i++) {
				r.s("city_road" + std::to_string(i), values.city_roads[i].name, 64);
				r.h("city_road_intro" + std::to_string(i), values.city_roads[i].intro);
				r.h("city_road_retire" + std::to_string(i), values.city_roads[i].retire);
			}
			r.h("num_intercity_roads", (sint64)values.intercity_roads.size());
			for(size_t i = 0; i < values.intercity_roads.size(); i++) {
				r.s("intercity_road" + std::to_string(i), values.intercity_roads[i].name, 64);
				r.h("intercity_road_intro" + std::to_string(i), values.intercity_roads[i].intro);
				r.h("intercity_road_retire" + std::to_string(i), values.intercity_roads[i].retire);
			}
		}
		else {
			r.s("city_road0", "old_city_road", 64);
		}
		r.l("max_route_steps", 100001);
		r.l("max_transfers", 8);
		r.l("max_hops", 2001);
		r.l("beginner_price_factor", 1501);
		r.s("language", "de", 4);
		// Only 15 slots are stored although the settings have 16; the last one keeps what the
		// reader gives it, and the round-trip test expects it to be inactive. Activity alternates,
		// odd slots being on, so that it does not simply follow the type.
		const uint8 types[15] = { 1, 1, 0, 3, 2, 0, 4, 0, 1, 0, 0, 2, 0, 0, 3 };
		for(int i = 0; i < 15; i++) {
			r.o("active" + std::to_string(i), i % 2 == 1);
			r.b("type" + std::to_string(i), types[i]);
			if(v <= 102002) {
				r.s("ignored_name" + std::to_string(i), "", 2);
			}
		}
		r.o("freeplay", true);
		if(v <= 102002) {
			r.q("starting_money", 15000000);
		}
		else {
			// From 102003 on, the single amount is followed by a table of ten years. The 0 here is
			// needed for the table to count, because a fixed amount above 0 wins over it. With 100
			// in 1900, interpolating, and 200 in 1950, the year 1925 gives 150.
			r.q("starting_money", 0);
			const struct { sint16 year; sint64 money; bool interpol; } table[2] = { { 1900, 100, true }, { 1950, 200, false } };
			for(int i = 0; i < 10; i++) {
				r.h("money_year" + std::to_string(i), i < 2 ? table[i].year : 0);
				r.q("money" + std::to_string(i), i < 2 ? table[i].money : 0);
				r.o("money_interpol" + std::to_string(i), i < 2 && table[i].interpol);
			}
		}
		r.l("maintenance_building", 5001);
		const char *first_costs[10] = { "dock", "station", "roadstop", "airterminal", "post", "headquarter",
			"depot_rail", "depot_road", "depot_ship", "depot_air" };
		// Steps of 1000 give every cost its own value, from -50001 for the dock to -59001 for
		// depot_air; the second group starts at -70001. Two costs read in the wrong order thus
		// cannot look right.
		for(int i = 0; i < 10; i++) {
			r.q(std::string("cost_") + first_costs[i], -50001 - 1000 * i);
		}
		if(v <= 102001) {
			for(int i = 0; i < 3; i++) {
				r.q("ignored_cost" + std::to_string(i), 100000);
			}
		}
		const char *second_costs[10] = { "buy_land", "alter_land", "set_slope", "found_city", "found_industry",
			"remove_tree", "remove_haus", "remove_field", "transformer", "maintain_transformer" };
		for(int i = 0; i < 10; i++) {
			r.q(std::string("cost_") + second_costs[i], -70001 - 1000 * i);
		}
		if(v >= 120003) {
			r.q("cost_make_public_months", 61);
		}
		r.l("way_straight", 2);
		r.l("way_curve", 3);
		r.l("way_double_curve", 7);
		r.l("way_90_curve", 16);
		r.l("way_slope", 11);
		r.l("way_tunnel", 9);
		r.l("way_max_bridge_len", 16);
		r.l("way_leaving_road", 26);
		if(v >= 101001) {
			r.o("separate_halt_capacities", true);
			r.b("pay_for_total_distance", 2);
			r.h("starting_month", 4);
			r.h("river_number", 17);
			r.h("river_min_length", 18);
			r.h("river_max_length", 257);
		}
		if(v >= 102001) {
			r.o("avoid_overcrowding", true);
		}
		if(v >= 102002) {
			r.o("no_routing_over_overcrowded", true);
			r.o("with_private_paks", false);
		}
		if(v >= 102003) {
			// Writing settings stores the generator's seed of that moment. The crafted record has
			// to hold the same seed, with no number drawn in between, or the byte comparison in
			// the round-trip test would fail.
			r.l("random_seed", get_random_seed());
			r.l("frames_per_second", 25);
			r.l("frames_per_step", 4);
			r.o("allow_buying_obsolete_vehicles", false);
			r.l("factory_worker_minimum_towns", 2);
			r.l("factory_worker_maximum_towns", 5);
			r.b("forest_base_size", 37);
			r.b("forest_map_size_divisor", 39);
			r.b("forest_count_divisor", 17);
			r.h("forest_inverse_spare_tree_density", 6);
			r.b("max_no_of_trees_on_square", 4);
			r.h("tree_climates", 0x12);
			r.h("no_tree_climates", 0x21);
			r.o("no_trees", true);
			r.l("minimum_city_distance", 17);
			r.l("industry_increase_every", 2001);
		}
		if(v >= 110000) {
			r.l("server_frames_ahead", 4);
			r.h("used_vehicle_reduction", 10);
		}
		if(v >= 110001) {
			r.o("random_player_colors", true);
			for(int i = 0; i < 16; i++) {
				// Slots 0 to 14 get their own number and that plus 5, so slot 14 holds 14 and 19.
				// Slot 15 holds 255 twice, the mark for no default colour, which a reader must
				// accept besides the range 0 to 27.
				r.b("colour1_" + std::to_string(i), i < 15 ? i : 255);
				r.b("colour2_" + std::to_string(i), i < 15 ? (i + 5) % 28 : 255);
			}
		}
	}
	if(v >= 110005) {
		r.h("factory_arrival_periods", 5);
		r.o("factory_enforce_demand", false);
	}
	if(v >= 110007) {
		for(int i = 0; i < 10; i++) {
			r.h("locality_year" + std::to_string(i), i == 0 ? 1900 : (i == 1 ? 1920 : 0));
			r.l("locality_factor" + std::to_string(i), i == 0 ? 100 : (i == 1 ? 300 : 0));
		}
		r.o("drive_left", true);
		r.o("signals_on_left", true);
		r.l("toll_runningcost_percentage", 5);
		r.l("toll_waycost_percentage", 6);
	}
	if(v >= 111002) {
		r.l("bonus_basefactor", 126);
	}
	if(v >= 111004) {
		r.o("allow_underground_transformers", false);
	}
	if(v >= 111005) {
		r.h("special_building_distance", 4);
	}
	if(v >= 112001) {
		r.h("maximum_intransit_percentage", 7);
	}
	if(v >= 112002) {
		r.h("remove_dummy_player_months", 7);
		r.h("unprotect_abandoned_player_months", 3);
	}
	if(v >= 112003) {
		r.h("max_factory_spacing", 41);
		r.h("max_factory_spacing_percentage", 5);
	}
	if(v >= 112008) {
		r.q("cost_alter_climate", -100001);
		r.b("way_height_clearance", 2);
	}
	if(v >= 120002) {
		r.l("ai_construction_speed", 8001);
		r.o("lakes", false);
		// Needs a name different from no_trees above, because both fields are present in the newer
		// layouts and a lookup would find only the first.
		r.o("no_trees2", true);
		r.l("max_choose_route_steps", 201);
	}
	if(v >= 120004) {
		r.o("disable_make_way_public", true);
	}
	if(v >= 120006) {
		r.b("max_rail_convoi_length", 25);
		r.b("max_road_convoi_length", 5);
		r.b("max_ship_convoi_length", 6);
		r.b("max_air_convoi_length", 2);
	}
	if(br >= 14) {
		r.o("stop_at_intersection_without_traffic_light", true);
		if(br >= 16) {
			r.h("citycar_max_look_forward", 16);
			r.h("citycar_route_weight_crowded", 21);
			r.h("citycar_route_weight_vacant", 101);
			r.h("citycar_route_weight_speed", -3);
		}
	}
	if(v >= 120007) {
		r.b("world_maximum_height", 40);
		r.b("world_minimum_height", -10);
	}
	return r;
}

// The oldest layout, before version 86000.
record_t make_oldest_record(uint32 stored_cities)
{
	// This layout has one size for both directions and no gates. Compared with the later one it
	// lacks factories, attractions and citizens, for which the reader must supply values.
	record_t r;
	r.l("size_x", 128);
	r.l("map_number", 99);
	r.l("ignored", 5);
	r.l("city_count", stored_cities);
	r.l("ignored2", 6);
	r.l("citycar_level", 3);
	r.l("stop_pedestrians", 0);
	// Stored in sixteenths: -2 shifted left by 4 is -32, or 0xFFFFFFE0. The cast to unsigned comes
	// first because shifting a negative signed number is not well defined in older language
	// standards.
	r.l("groundwater", (uint32)(-2) << 4);
	r.d("max_mountain_height", 150.5);
	r.d("map_roughness", 0.5);
	return r;
}

// A value that no crafted field holds. If the reading stops one field early or late, other bytes
// turn up in its place.
constexpr uint32 SENTINEL = 0x5E771265;

// Writes the record and a sentinel behind it into a fresh file.
std::string write_record(const temp_dir_t &dir, const std::string &name, const record_t &r, int mode, const char *version)
{
	const std::string path = dir.file(name);
	loadsave_t f;
	// The version string becomes the version of the file, which the gates in rdwr go by. It must
	// describe the layout that r was made for; nothing here checks that.
	EXPECT_TRUE(f.wr_open(path.c_str(), mode, "pak/", version));
	r.write(f);
	uint32 sentinel = SENTINEL;
	f.rdwr_long(sentinel);
	EXPECT_EQ(f.close(), nullptr);
	return path;
}

// Reads the settings from a file written by write_record or write_settings,
// checks that the reading stopped exactly at the sentinel, and gives the
// result of the settings' reading.
const char *read_settings(const std::string &path, settings_t &s)
{
	// Reading is checked to the end also for a refused record, since the result is only returned
	// after the sentinel test. A reader that gave up at the first bad value would therefore fail
	// here, even with the right result.
	loadsave_t f;
	EXPECT_TRUE(f.rd_open(path.c_str())) << path;
	const char *result = s.rdwr(&f);
	// Starts at 0 so that a read that delivers nothing cannot match the sentinel by accident.
	uint32 sentinel = 0;
	f.rdwr_long(sentinel);
	EXPECT_EQ(sentinel, SENTINEL) << "reading did not end at the record's end";
	EXPECT_FALSE(f.had_short_read());
	EXPECT_EQ(f.close(), nullptr);
	return result;
}

// The settings are not const, because rdwr serves both directions and writing also updates them:
// the random seed and the local pacing are put into s before they are stored.
std::string write_settings(const temp_dir_t &dir, const std::string &name, settings_t &s, int mode,
	const char *version = KEL_SAVEGAME_VER_STR)
{
	const std::string path = dir.file(name);
	loadsave_t f;
	EXPECT_TRUE(f.wr_open(path.c_str(), mode, "pak/", version));
	EXPECT_EQ(s.rdwr(&f), nullptr);
	uint32 sentinel = SENTINEL;
	f.rdwr_long(sentinel);
	EXPECT_EQ(f.close(), nullptr);
	return path;
}

// Keeps the user environment and the vehicle geometry that the record reads
// and writes, and restores them after each test.
class SettingsTest : public testing::Test
{
protected:
	// Runs before every test. It takes copies of what the tests assign and of what reading a
	// record changes as a side effect, such as the step counts that belong to the diagonal
	// multiplier.
	void SetUp() override
	{
		saved_default = env_t::default_settings;
		networkmode = env_t::networkmode;
		server = env_t::server;
		fps = env_t::fps;
		frames_per_step = env_t::network_frames_per_step;
		frames_ahead = env_t::server_frames_ahead;
		just_in_time = env_t::just_in_time;
		language = env_t::language_iso;
		height_factor = env_t::pak_height_conversion_factor;
		ai_speed = env_t::default_ai_construction_speed;
		diagonal = vehicle_base_t::diagonal_multiplier;
		steps = vehicle_base_t::diagonal_vehicle_steps_per_tile;
		old_steps = vehicle_base_t::old_diagonal_vehicle_steps_per_tile;
	}

	// The framework calls this even when an ASSERT has left the test early, so the globals are
	// restored on that path too. Restoring at the end of each test body would miss it.
	void TearDown() override
	{
		env_t::default_settings = saved_default;
		env_t::networkmode = networkmode;
		env_t::server = server;
		env_t::fps = fps;
		env_t::network_frames_per_step = frames_per_step;
		env_t::server_frames_ahead = frames_ahead;
		env_t::just_in_time = just_in_time;
		env_t::language_iso = language;
		env_t::pak_height_conversion_factor = height_factor;
		env_t::default_ai_construction_speed = ai_speed;
		vehicle_base_t::diagonal_multiplier = diagonal;
		vehicle_base_t::diagonal_vehicle_steps_per_tile = steps;
		vehicle_base_t::old_diagonal_vehicle_steps_per_tile = old_steps;
	}

	// Fresh for every test. Loops write the same file name again and again, so each pass must read
	// its file before the next one overwrites it.
	temp_dir_t dir;

private:
	settings_t saved_default;
	bool networkmode;
	uint16 server;
	uint32 fps, frames_per_step, frames_ahead;
	uint8 just_in_time;
	// Only the pointer is kept, not the text. This works because the tests assign string literals
	// to env_t::language_iso.
	const char *language;
	uint8 height_factor;
	uint32 ai_speed;
	uint16 diagonal;
	uint8 steps, old_steps;
};

std::string content_of(const std::string &path)
{
	return temp_dir_t::read(path);
}

}


// ---------------------------------------------------------------------------
// construction

TEST_F(SettingsTest, DefaultsTakeTheirEnvironmentValuesAtConstruction)
{
	// Has to come before the construction: the constructor copies these values, and a later change
	// of the environment would not reach s.
	env_t::just_in_time = 2;
	env_t::default_ai_construction_speed = 1234;
	const settings_t s;
	EXPECT_EQ(s.get_just_in_time(), 2);
	EXPECT_EQ(s.get_ai_construction_speed(), 1234u);

	// The way height clearance follows the default settings, unless that
	// holds more than the two steps a way can need.
	const struct { sint8 in_default, expected; } cases[] = { { 2, 2 }, { 1, 1 }, { 3, 1 } };
	for(const auto &c : cases) {
		record_t r = make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH);
		r.set("way_height_clearance", c.in_default);
		settings_t with;
		ASSERT_EQ(read_settings(write_record(dir, "clearance.sve", r, loadsave_t::binary, KEL_SAVEGAME_VER_STR), with), nullptr);
		// The constructor looks at the default settings at the time of the call, so they must be
		// replaced first. A clearance of 3 can be read from a record without refusal but is not
		// inherited; new settings then start with 1.
		env_t::default_settings = with;
		EXPECT_EQ(settings_t().get_way_height_clearance(), c.expected) << (int)c.in_default;
	}

	// The slots of a new game: two humans, a passenger AI in slot 3 and a
	// freight AI in slot 6, those four active; no default colours.
	const uint8 types[16] = { 1, 1, 0, 3, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	for(uint8 i = 0; i < 16; i++) {
		EXPECT_EQ(s.get_player_type(i), types[i]) << (int)i;
		EXPECT_EQ(s.get_player_active(i), types[i] != 0) << (int)i;
		uint8 c1, c2;
		s.get_default_player_color(i, c1, c2);
		EXPECT_EQ(c1, 255);
		EXPECT_EQ(c2, 255);
	}
	// This single entry, valid from year 0 with factor 100, is the reason why untouched settings
	// give 100 for every year in LocalityFactorByYear.
	EXPECT_EQ(s.get_locality_factor_entry(0).year, 0);
	EXPECT_EQ(s.get_locality_factor_entry(0).factor, 100u);
	EXPECT_EQ(s.get_num_city_roads(), 0);
	EXPECT_STREQ(s.get_name_language_iso(), "en");
}


TEST_F(SettingsTest, DefaultClimatesKeepTheWinterSnowline)
{
	settings_t s;
	// The borders and the snow line are moved away from their defaults first. Otherwise the test
	// could not tell a reset from doing nothing, nor a kept snow line from one that was set again.
	s.set_climate_border(arctic_climate, 30);
	s.set_climate_border(desert_climate, 4);
	s.set_winter_snowline(12);
	s.set_default_climates();
	const sint16 expected[8] = { 0, -3, -2, 3, 6, 8, 10, 10 };
	for(int i = 0; i < 8; i++) {
		EXPECT_EQ(s.get_climate_border(i), expected[i]) << i;
	}
	EXPECT_EQ(s.get_winter_snowline(), 12);
}


// ---------------------------------------------------------------------------
// year tables

TEST_F(SettingsTest, StartingMoneyByYear)
{
	settings_t s;
	// Needed in each table test: a fixed amount above 0 would hide the table.
	s.set_fixed_starting_money(0);
	s.set_starting_money_entry(0, 1900, 100, true);
	s.set_starting_money_entry(1, 1950, 200, true);
	// Before the first year its amount applies, after the last year the last one. In between the
	// amount is linear: 1949 gives 100 + 100 * 49 / 50 = 198.
	const struct { sint16 year; sint64 money; } cases[] = {
		{ 1890, 100 }, { 1900, 100 }, { 1925, 150 }, { 1949, 198 }, { 1950, 200 }, { 1960, 200 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(s.get_starting_money(c.year), c.money) << c.year;
	}

	// Without interpolation an entry holds until the next one.
	s.set_starting_money_entry(0, 1900, 100, false);
	EXPECT_EQ(s.get_starting_money(1949), 100);

	// A fixed amount above 0 wins over the table.
	s.set_fixed_starting_money(5000);
	EXPECT_EQ(s.get_starting_money(1925), 5000);

	// An empty table gives entry 0's amount.
	settings_t empty;
	empty.set_fixed_starting_money(-1);
	EXPECT_EQ(empty.get_starting_money(1930), 0);
}


TEST_F(SettingsTest, StartingMoneyOfEntriesOfOneYearAndOfHugeAmounts)
{
	settings_t s;
	s.set_fixed_starting_money(0);
	// Two entries of the same year are zero years apart, so interpolating between them would
	// divide by zero. From 1900 on the later entry counts, and 1925 gives 300 + 200 * 25 / 50 =
	// 400.
	s.set_starting_money_entry(0, 1900, 100, true);
	s.set_starting_money_entry(1, 1900, 300, true);
	s.set_starting_money_entry(2, 1950, 500, false);
	EXPECT_EQ(s.get_starting_money(1899), 100);
	EXPECT_EQ(s.get_starting_money(1900), 300);
	EXPECT_EQ(s.get_starting_money(1925), 400);

	// Amounts near the 64-bit limits interpolate without overflow.
	s.set_starting_money_entry(0, 1900, -9000000000000000000ll, true);
	s.set_starting_money_entry(1, 2000, 9000000000000000000ll, false);
	// Year 0 ends the table. Without it the entry of 1950 from above would still take part.
	s.set_starting_money_entry(2, 0, 0, false);
	// The difference of the two amounts, 1.8e19, does not fit into a signed 64-bit number, whose
	// limit is about 9.22e18. Halfway the result is 0, and after 99 of 100 years it is -9e18 +
	// 1.782e19 = 8.82e18.
	EXPECT_EQ(s.get_starting_money(1950), 0);
	EXPECT_EQ(s.get_starting_money(1999), 8820000000000000000ll);
}


TEST_F(SettingsTest, LocalityFactorByYear)
{
	settings_t s;
	for(sint16 year : { 0, 1800, 1930, 2100 }) {
		EXPECT_EQ(s.get_locality_factor(year), 100) << year;
	}

	s.set_locality_factor_entry(0, 1900, 100);
	s.set_locality_factor_entry(1, 1920, 300);
	// The curve is exponential, not linear, with 5 percent a year in the exponent. For 1910 the
	// share is (e^0.5 - 1) / (e^1 - 1) = 0.3775, so the factor is 100 + trunc(200 * 0.3775 + 0.5)
	// = 176 instead of 200.
	const struct { sint16 year; sint32 factor; } cases[] = {
		{ 1850, 100 }, { 1900, 100 }, { 1910, 176 }, { 1920, 300 }, { 2000, 300 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(s.get_locality_factor(c.year), c.factor) << c.year;
	}

	// A falling factor: -37.75 + 0.5 truncates toward zero to -37.
	s.set_locality_factor_entry(1, 1920, 0);
	EXPECT_EQ(s.get_locality_factor(1910), 63);

	// A factor beyond the 32-bit signed range is held at its largest value.
	s.set_locality_factor_entry(0, 1900, 4000000000u);
	// Year 0 removes the second entry, so the large factor applies alone to all years and no
	// interpolation hides the limit.
	s.set_locality_factor_entry(1, 0, 0);
	EXPECT_EQ(s.get_locality_factor(1990), INT32_MAX);

	// Years so far apart that both exponentials overflow still give a value
	// between the two factors: 5 + trunc(-4 * e^-0.05 + 0.5).
	s.set_locality_factor_entry(0, 2, 5);
	s.set_locality_factor_entry(1, 19301, 1);
	// Over 19299 years the exponent reaches about 965, while a double overflows near e^709, and
	// dividing two infinities would give no number. With 16 years left the share is e^-0.8 =
	// 0.449, and 5 + trunc(-1.797 + 0.5) = 4.
	const struct { sint16 year; sint32 factor; } far_apart[] = {
		{ 2, 5 }, { 10000, 5 }, { 19285, 4 }, { 19300, 2 }, { 19301, 1 },
	};
	for(const auto &c : far_apart) {
		EXPECT_EQ(s.get_locality_factor(c.year), c.factor) << c.year;
	}
}


// ---------------------------------------------------------------------------
// road types

namespace {

// The registry keeps pointers to them: static storage.
const way_desc_t *road(const char *name)
{
	static way_desc_double_t roads[] = {
		{ "settings-road-1930", 1930 * 12, 1990 * 12 },
		{ "settings-road-1950", 1950 * 12, 2050 * 12 },
		{ "settings-road-1950b", 1950 * 12, 2050 * 12 },
		{ "settings-road-open", 1920 * 12, 0 },
	};
	// Again after a test that emptied the registry.
	if(way_builder_t::get_desc(roads[0].get_name()) != &roads[0]) {
		// All four are registered together, so checking the first one is enough. The check
		// compares addresses, which makes sure that the registry holds these objects and not
		// others of the same name.
		for(way_desc_double_t &r : roads) {
			way_builder_t::register_desc(&r);
		}
	}
	return way_builder_t::get_desc(name);
}

settings_t::road_timeline_t entry(const char *name, uint16 intro, uint16 retire)
{
	// The empty braces zero the whole name, so copying at most size - 1 characters leaves it
	// terminated. A longer name would be cut off.
	settings_t::road_timeline_t e{ {}, intro, retire };
	strncpy(e.name, name, sizeof(e.name) - 1);
	return e;
}

}

TEST_F(SettingsTest, RoadTypeOfAMonth)
{
	// Also has a side effect the test depends on: the call registers the way types, without which
	// the settings could find none of the names below.
	ASSERT_NE(road("settings-road-1930"), nullptr);
	settings_t s;
	EXPECT_EQ(s.get_city_road_type(0), nullptr);
	EXPECT_EQ(s.get_city_road_type(1960 * 12), nullptr);

	const settings_t::road_timeline_t roads[] = {
		entry("settings-no-such-road", 1, 65535),
		entry("settings-road-1930", 0, 0),
		entry("settings-road-1950", 1950 * 12, 2050 * 12),
		entry("settings-road-1950b", 1950 * 12, 2050 * 12),
	};
	s.set_city_roads(roads, 4);

	// Without timeline: the first entry whose way type exists.
	EXPECT_EQ(s.get_city_road_type(0), road("settings-road-1930"));
	// An entry is valid from its introduction month, included, to its retirement month, excluded.
	// Month 1930 * 12 therefore finds the first road, while 2050 * 12 finds nothing.
	const struct { uint16 month; const char *expected; } cases[] = {
		{ 1929 * 12, nullptr },
		{ 1930 * 12, "settings-road-1930" },
		// The latest introduced wins; of two equal ones the earlier entry.
		{ 1960 * 12, "settings-road-1950" },
		{ 1995 * 12, "settings-road-1950" },
		{ 2050 * 12, nullptr },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(s.get_city_road_type(c.month), c.expected ? road(c.expected) : nullptr) << c.month;
	}

	// The open dates were filled from the way type on the first lookup.
	EXPECT_EQ(s.get_city_road(1).intro, 1930 * 12);
	EXPECT_EQ(s.get_city_road(1).retire, 1990 * 12);

	// The intercity list is separate.
	EXPECT_EQ(s.get_intercity_road_type(1960 * 12), nullptr);
}


TEST_F(SettingsTest, RoadEntriesKeepTheirOwnDatesAndAnOpenEndedType)
{
	ASSERT_NE(road("settings-road-open"), nullptr);
	settings_t s;
	const settings_t::road_timeline_t roads[] = {
		// Retired early by the settings, though the way type runs on.
		entry("settings-road-1930", 0, 1940 * 12),
		// A way type without retirement date stays valid to the end.
		entry("settings-road-open", 0, 0),
	};
	s.set_intercity_roads(roads, 2);
	// Both roads are valid in 1935, but the one introduced in 1930 is later than the open one of
	// 1920. By 1945 the entry's own retirement date has removed the first, although its way type
	// lasts until 1990.
	EXPECT_EQ(s.get_intercity_road_type(1935 * 12), road("settings-road-1930"));
	EXPECT_EQ(s.get_intercity_road_type(1945 * 12), road("settings-road-open"));
	EXPECT_EQ(s.get_intercity_road(1).retire, 65535);
	EXPECT_EQ(s.get_intercity_road(0).retire, 1940 * 12);

	// Copying takes the city roads only.
	settings_t other;
	other.copy_city_road(s);
	// At this point s has only intercity roads, so a count other than 0 would mean that the wrong
	// list was copied. Only after the next line is there something to copy.
	EXPECT_EQ(other.get_num_city_roads(), 0);
	s.set_city_roads(roads, 2);
	other.copy_city_road(s);
	EXPECT_EQ(other.get_num_city_roads(), 2);
	EXPECT_STREQ(other.get_city_road(1).name, "settings-road-open");
	EXPECT_EQ(other.get_num_intercity_roads(), 0);

	// A list never holds more than ten entries; assigning a list to itself
	// keeps it.
	std::vector<settings_t::road_timeline_t> many(12, entry("settings-road-1950", 0, 0));
	s.set_city_roads(many.data(), 12);
	EXPECT_EQ(s.get_num_city_roads(), 10);
	// The source points into the list that is being overwritten. Copying has to cope with this
	// overlap, and the count shrinks to the two entries passed.
	s.set_city_roads(&s.get_city_road(0), 2);
	EXPECT_EQ(s.get_num_city_roads(), 2);
	EXPECT_STREQ(s.get_city_road(1).name, "settings-road-1950");
}


// ---------------------------------------------------------------------------
// company colours

TEST_F(SettingsTest, DefaultColourPairs)
{
	settings_t s;
	s.set_default_player_color(2, 5, 27);
	// Colours run from 0 to 27 with 255 for none, so this pair is not stored as given and reads
	// back as 255 twice. Slot 16 lies behind the last one: setting it has no effect, and asking
	// for it gives 255.
	s.set_default_player_color(3, 28, 200);
	s.set_default_player_color(16, 1, 1);
	uint8 c1, c2;
	s.get_default_player_color(2, c1, c2);
	EXPECT_EQ(c1, 5);
	EXPECT_EQ(c2, 27);
	s.get_default_player_color(3, c1, c2);
	EXPECT_EQ(c1, 255);
	EXPECT_EQ(c2, 255);
	s.get_default_player_color(16, c1, c2);
	EXPECT_EQ(c1, 255);

	// Without defaults and random colours: the slot number and slot + 3.
	player_t p4(4);
	s.set_player_color_to_default(&p4);
	// A company colour is the colour number times 8. Slot 4 gives 4 * 8 = 32 and (4 + 3) * 8 = 56.
	EXPECT_EQ(p4.get_player_color1(), 32);
	EXPECT_EQ(p4.get_player_color2(), 56);

	player_t p2(2);
	s.set_player_color_to_default(&p2);
	EXPECT_EQ(p2.get_player_color1(), 5 * 8);
	EXPECT_EQ(p2.get_player_color2(), 27 * 8);

	// A default second colour with a chosen first one.
	s.set_default_player_color(5, 255, 9);
	player_t p5(5);
	s.set_player_color_to_default(&p5);
	EXPECT_EQ(p5.get_player_color1(), 5 * 8);
	EXPECT_EQ(p5.get_player_color2(), 9 * 8);
}


TEST_F(SettingsTest, RandomColoursAvoidThoseOfTheOtherSlots)
{
	karte_t world;
	// A reference, not a copy: the players constructed below take their colours from the settings
	// of this world, so changes must reach that very object.
	settings_t &s = world.get_settings();
	s.set_random_player_colors(true);
	ASSERT_EQ(world.init_new_player(0, 1), nullptr);
	ASSERT_EQ(world.init_new_player(1, 1), nullptr);
	world.get_player(0)->set_player_color(10 * 8, 11 * 8);
	world.get_player(1)->set_player_color(12 * 8, 13 * 8);
	// An empty slot's defaults count as taken; a company's own colours win
	// over the defaults of its slot.
	s.set_default_player_color(2, 14, 15);
	// Slot 0 has a company with colours 10 and 11, so this default does not reserve 20 and 21. The
	// check for colour 20 among the drawn ones depends on it.
	s.set_default_player_color(0, 20, 21);

	std::set<int> firsts;
	// The seeds are fixed, so the outcome is the same on every run. 300 draws are enough for each
	// of the 25 possible first colours to turn up at least once.
	for(uint32 seed = 1; seed <= 300; seed++) {
		setkelrand(seed, 0xFFFFFFFF);
		player_t p(3);
		const int c1 = p.get_player_color1() / 8;
		const int c2 = p.get_player_color2() / 8;
		EXPECT_EQ(p.get_player_color1() % 8, 0);
		EXPECT_TRUE(c1 >= 0 && c1 < 28);
		EXPECT_TRUE(c2 >= 0 && c2 < 28);
		EXPECT_TRUE(c1 != 10 && c1 != 12 && c1 != 14) << c1;
		// The second colour avoids the second colours of the others, 11, 13 and 15, as well as the
		// first colour just chosen. It may equal another company's first colour.
		EXPECT_TRUE(c2 != 11 && c2 != 13 && c2 != 15 && c2 != c1) << c2;
		firsts.insert(c1);

		// The same seed gives the same colours on every instance.
		setkelrand(seed, 0xFFFFFFFF);
		player_t again(3);
		EXPECT_EQ(again.get_player_color1(), p.get_player_color1());
		EXPECT_EQ(again.get_player_color2(), p.get_player_color2());
	}
	EXPECT_EQ(firsts.count(20), 1u);
	// Of the 28 colours, 10 and 12 are used by companies and 14 is reserved by the empty slot 2,
	// which leaves 25.
	EXPECT_EQ(firsts.size(), 25u);

	// A slot's own default still comes first.
	s.set_default_player_color(3, 10, 11);
	// The default pair 10 and 11 is already worn by company 0. It is given all the same, because a
	// slot's own default is not compared with the others.
	player_t p(3);
	EXPECT_EQ(p.get_player_color1(), 80);
	EXPECT_EQ(p.get_player_color2(), 88);
}


// ---------------------------------------------------------------------------
// the savegame record

TEST_F(SettingsTest, CurrentRecordRoundTripsInBinaryAndXml)
{
	const record_t crafted = make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH);
	const std::string original = write_record(dir, "crafted.sve", crafted, loadsave_t::binary, KEL_SAVEGAME_VER_STR);

	settings_t s;
	// Reading must clear the name; setting one first makes that visible.
	s.set_filename("old.sve");
	ASSERT_EQ(read_settings(original, s), nullptr);
	EXPECT_STREQ(s.get_filename(), "");
	EXPECT_EQ(s.get_size_x(), 300);
	EXPECT_EQ(s.get_size_y(), 200);
	EXPECT_EQ(s.get_station_coverage(), 3);
	EXPECT_EQ(s.get_groundwater(), -4);
	EXPECT_EQ(s.get_climate_border(arctic_climate), 13);
	EXPECT_EQ(s.get_num_city_roads(), 2);
	EXPECT_STREQ(s.get_city_road(1).name, "cobbles");
	EXPECT_EQ(s.get_city_road(0).retire, 23520);
	EXPECT_EQ(s.get_starting_money(1925), 150);
	EXPECT_EQ(s.get_locality_factor(1910), 176);
	EXPECT_EQ(s.get_player_type(6), 4);
	EXPECT_FALSE(s.get_player_active(15));
	uint8 c1, c2;
	s.get_default_player_color(14, c1, c2);
	EXPECT_EQ(c1, 14);
	EXPECT_EQ(c2, 19);
	EXPECT_EQ(s.get_citycar_routing_param().weight_speed, -3);
	EXPECT_EQ(s.get_world_minimum_height(), -10);
	EXPECT_STREQ(s.get_name_language_iso(), "de");

	// Written again, the record is the same bytes.
	const std::string binary = write_settings(dir, "again.sve", s, loadsave_t::binary);
	// Compares whole files, so every field has to be written with the value and width it was read
	// with, including those without a check of their own above. This also relies on the
	// environment's pacing matching the crafted values, as writing takes it from there.
	EXPECT_EQ(content_of(binary), content_of(original));

	// Through XML and back; the floating point values travel in thousandths.
	const std::string xml = write_settings(dir, "settings.xml", s, loadsave_t::xml);
	EXPECT_NE(content_of(xml).find("<einstellungen_t>"), std::string::npos);
	settings_t t;
	ASSERT_EQ(read_settings(xml, t), nullptr);
	EXPECT_NEAR(t.get_max_mountain_height(), 170.25, 1e-6);
	EXPECT_NEAR(t.get_map_roughness(), 0.75, 1e-6);
	// The values read from XML may differ from the originals in their last bits. They are within
	// the tolerance, but would spoil the byte comparison that follows, so both are set exactly.
	t.set_max_mountain_height(170.25);
	t.set_map_roughness(0.75);
	EXPECT_EQ(content_of(write_settings(dir, "from_xml.sve", t, loadsave_t::binary)), content_of(original));
}


TEST_F(SettingsTest, WritingStoresTheSeedOfNowAndTheLocalPacing)
{
	settings_t s;
	setkelrand(4242, 0xFFFFFFFF);
	// Draws one number, so that the seed to be stored is the generator's present state and not
	// merely the number it was started with.
	kelrand(1000);
	const uint32 seed = get_random_seed();
	env_t::fps = 250;
	env_t::network_frames_per_step = 7;
	env_t::server_frames_ahead = 9;
	const std::string path = write_settings(dir, "pacing.sve", s, loadsave_t::binary);
	// Writing has updated s itself. It keeps the local 250 frames per second, while the file gets
	// the limited 100: a client would refuse a stored 101, as PacingFromAServerIsChecked shows.
	EXPECT_EQ(s.get_random_counter(), seed);
	EXPECT_EQ(s.get_frames_per_second(), 250u);

	// A client adopts what the server wrote, limited to 5..100 per second.
	env_t::networkmode = true;
	// Network mode with server 0 makes this a client; a server has its port number there. The
	// local 30 differs from the stored rate, so it is clear which of the two was taken.
	env_t::server = 0;
	env_t::fps = 30;
	settings_t client;
	ASSERT_EQ(read_settings(path, client), nullptr);
	EXPECT_EQ(client.get_random_counter(), seed);
	EXPECT_EQ(client.get_frames_per_second(), 100u);
	EXPECT_EQ(client.get_frames_per_step(), 7u);
	EXPECT_EQ(client.get_server_frames_ahead(), 9u);

	// The server, and a game without network, keep their own.
	for(uint16 port : { 13353, 0 }) {
		env_t::networkmode = port != 0;
		env_t::server = port;
		env_t::network_frames_per_step = 3;
		env_t::server_frames_ahead = 2;
		settings_t local;
		ASSERT_EQ(read_settings(path, local), nullptr);
		EXPECT_EQ(local.get_frames_per_second(), 30u);
		EXPECT_EQ(local.get_frames_per_step(), 3u);
		EXPECT_EQ(local.get_server_frames_ahead(), 2u);
	}
}


TEST_F(SettingsTest, DiagonalMultiplierOfTheSavedGame)
{
	// The expected steps are 128 * 1024 / multiplier, rounded: 131072 / 724 gives 181 and 131072 /
	// 900 = 145.6 gives 146. A stored value of -1 marks a version whose record has no such field.
	const struct { const char *version; sint64 stored; uint8 old_steps; } cases[] = {
		{ "0.120.7.18", 1024, 128 },
		{ "0.120.7.18", 724, 181 },
		{ "0.99.19", 900, 146 },
		// Before the multiplier was stored, games used 1024.
		{ "0.99.18", -1, 128 },
	};
	for(const auto &c : cases) {
		const uint64 packed = loadsave_t::int_version(c.version, nullptr, nullptr);
		record_t r = make_record((uint32)packed, (uint8)(packed >> 32));
		if(c.stored >= 0) {
			r.set("diagonal_multiplier", c.stored);
		}
		// Stands for the loaded pakset. It is repeated in every pass so that the steps left by the
		// previous game cannot make a case pass.
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		settings_t s;
		ASSERT_EQ(read_settings(write_record(dir, "diag.sve", r, loadsave_t::binary, c.version), s), nullptr);
		// The record and the vehicles keep the pakset's multiplier.
		EXPECT_EQ(s.get_diagonal_multiplier(), 724);
		EXPECT_EQ(vehicle_base_t::diagonal_multiplier, 724);
		EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, c.old_steps) << c.version;
	}
}


// Every version gate of the layout: each record is read to its exact end,
// and what an older file lacks takes the value of its time.
TEST_F(SettingsTest, OlderLayoutsReadToTheirEndWithTheValuesOfTheirTime)
{
	// Each gate in make_record has a version that just reaches it, so its field is missing in the
	// entry before and present in this one.
	const char *versions[] = {
		"0.86.0", "0.86.3", "0.86.6", "0.86.11", "0.88.5", "0.89.3", "0.89.4", "0.91.0", "0.99.4", "0.99.15",
		"0.99.18", "0.99.19", "0.101.0", "0.101.1", "0.102.1", "0.102.2", "0.102.3", "0.110.0", "0.110.1",
		"0.110.5", "0.110.7", "0.111.2", "0.111.4", "0.111.5", "0.112.1", "0.112.2", "0.112.3", "0.112.6",
		"0.112.8", "0.112.8.14", "0.112.8.15", "0.120.1", "0.120.2", "0.120.3", "0.120.4", "0.120.5",
		"0.120.6", "0.120.6.16", "0.120.7", "0.120.7.18",
	};
	env_t::language_iso = "pt_br";
	env_t::just_in_time = 0;
	env_t::default_ai_construction_speed = 7777;

	// Each file is read over a record that holds the values of a current
	// game, so that a value taken for a missing field shows.
	settings_t before;
	ASSERT_EQ(read_settings(write_record(dir, "current.sve", make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH),
		loadsave_t::binary, KEL_SAVEGAME_VER_STR), before), nullptr);

	for(const char *version : versions) {
		SCOPED_TRACE(version);
		const uint64 packed = loadsave_t::int_version(version, nullptr, nullptr);
		const uint32 v = (uint32)packed;
		const uint8 br = (uint8)(packed >> 32);
		for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
			// A fresh copy per pass; otherwise values from the previous version would remain in
			// fields that this one lacks.
			settings_t s = before;
			vehicle_base_t::set_diagonal_multiplier(724, 724);
			ASSERT_EQ(read_settings(write_record(dir, "old.sve", make_record(v, br), mode, version), s), nullptr);

			EXPECT_EQ(s.get_size_y(), v < 86006 ? 300 : 200);
			EXPECT_EQ(s.get_allow_player_change(), v < 86011);
			EXPECT_EQ(s.get_use_timeline(), v < 86011 ? 1 : 0);
			EXPECT_EQ(s.get_starting_year(), v < 86011 ? 1930 : 1955);
			EXPECT_EQ(s.get_bits_per_month(), v < 88005 ? 18 : 19);
			EXPECT_EQ(s.get_beginner_mode(), v >= 89003);
			// A stored switch turns the environment's mode on, 1 when that is 0.
			EXPECT_EQ(s.get_just_in_time(), v >= 120001 || v < 89004 ? 2 : 1);
			EXPECT_EQ(s.get_rotation(), v < 99015 ? 0 : 1);
			// At 99004 and below the stored -4 means sixteenths and is divided toward zero, giving
			// 0. The conversion must come before the water level is added to the snow line: 0.99.4
			// expects 13 + 0, while 0.99.15 expects 13 - 4 = 9.
			EXPECT_EQ(s.get_groundwater(), v <= 99004 ? 0 : -4);
			// Up to 120.5 the summer snow line is stored above the water level.
			EXPECT_EQ(s.get_climate_border(arctic_climate), v < 91000 || v > 120005 ? 13 : 13 + s.get_groundwater());
			EXPECT_EQ(s.get_way_height_clearance(), v <= 112006 ? 1 : 2);
			EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, v >= 99019 ? 181 : 128);

			if(v < 101000) {
				EXPECT_STREQ(s.get_name_language_iso(), "pt");
				const uint8 types[16] = { 1, 1, 2, 3, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0 };
				for(uint8 i = 0; i < 16; i++) {
					EXPECT_EQ(s.get_player_type(i), types[i]) << (int)i;
					// The record read before had the odd slots active, so this shows that reading
					// an old file switches them off.
					EXPECT_FALSE(s.get_player_active(i)) << (int)i;
				}
			}
			else {
				EXPECT_STREQ(s.get_name_language_iso(), "de");
				EXPECT_EQ(s.get_player_type(14), 3);
				EXPECT_TRUE(s.get_player_active(13));
			}
			if(v >= 101000 && v <= 102002) {
				EXPECT_EQ(s.get_num_city_roads(), 1);
				EXPECT_STREQ(s.get_city_road(0).name, "old_city_road");
				EXPECT_EQ(s.get_city_road(0).intro, 0);
				EXPECT_EQ(s.get_city_road(0).retire, 0);
				EXPECT_EQ(s.get_num_intercity_roads(), 0);
				EXPECT_EQ(s.get_fixed_starting_money(), 15000000);
			}
			else {
				// From 102003 on these come from the record. Below 101000 nothing is stored and
				// the lists and money table of the current game stay as they were, which happen to
				// hold the same values.
				EXPECT_EQ(s.get_num_city_roads(), 2);
				EXPECT_EQ(s.get_num_intercity_roads(), 1);
				EXPECT_EQ(s.get_starting_money(1925), 150);
			}
			uint8 c1, c2;
			s.get_default_player_color(3, c1, c2);
			EXPECT_EQ(s.get_random_player_colors(), v >= 110001);
			EXPECT_EQ(c1, v >= 110001 ? 3 : 255);
			EXPECT_EQ(c2, v >= 110001 ? 8 : 255);
			EXPECT_EQ(s.get_bonus_basefactor(), v < 111002 ? 125 : 126);
			EXPECT_EQ(s.get_ai_construction_speed(), v < 120002 ? 7777u : 8001u);
			EXPECT_EQ(s.get_world_maximum_height(), v < 120007 && br >= 15 ? 64 : 40);
		}
	}
}


TEST_F(SettingsTest, OldWaterLevelAndStartingMoney)
{
	// Before 99.5 the water level was stored in sixteenths.
	record_t r = make_record(99004, 0);
	r.set("groundwater", -32);
	settings_t s;
	ASSERT_EQ(read_settings(write_record(dir, "water.sve", r, loadsave_t::binary, "0.99.4"), s), nullptr);
	EXPECT_EQ(s.get_groundwater(), -2);

	// A single stored amount of 0 means the default settings' amount for the
	// starting year, and 20000000 when that is 0 too.
	const struct { sint64 default_fixed; sint64 default_table; sint64 expected; } cases[] = {
		{ 3000000, 0, 3000000 },
		{ 0, 4000000, 4000000 },
		{ 0, 0, 20000000 },
	};
	for(const auto &c : cases) {
		// Both amounts are set in every pass, so none is left over from the case before. The
		// record's starting year is 1955, so the table entry of 1950 applies.
		env_t::default_settings.set_fixed_starting_money(c.default_fixed);
		env_t::default_settings.set_starting_money_entry(0, 1950, c.default_table, false);
		record_t old = make_record(102002, 0);
		old.set("starting_money", 0);
		settings_t t;
		ASSERT_EQ(read_settings(write_record(dir, "money.sve", old, loadsave_t::binary, "0.102.2"), t), nullptr);
		EXPECT_EQ(t.get_fixed_starting_money(), c.expected);
	}
}


TEST_F(SettingsTest, HeightsOfGamesBeforeTheHeightConversion)
{
	env_t::pak_height_conversion_factor = 2;
	const struct { uint32 v; const char *version; sint16 water, arctic, snowline; sint8 clearance; } cases[] = {
		{ 112006, "0.112.6", -8, 18, 16, 2 },
		{ 112008, "0.112.8", -4, 9, 8, 1 },
	};
	for(const auto &c : cases) {
		record_t r = make_record(c.v, 0);
		if(c.v >= 112008) {
			r.set("way_height_clearance", 1);
		}
		settings_t s;
		ASSERT_EQ(read_settings(write_record(dir, "heights.sve", r, loadsave_t::binary, c.version), s), nullptr);
		EXPECT_EQ(s.get_groundwater(), c.water) << c.version;
		EXPECT_EQ(s.get_climate_border(arctic_climate), c.arctic) << c.version;
		EXPECT_EQ(s.get_climate_border(desert_climate), c.v <= 112006 ? -2 : -1) << c.version;
		EXPECT_EQ(s.get_winter_snowline(), c.snowline) << c.version;
		EXPECT_EQ(s.get_way_height_clearance(), c.clearance) << c.version;
	}
}


TEST_F(SettingsTest, OldestLayout)
{
	// The count is masked with 0x7F: 0x185 is 389 and leaves 5, 191 leaves 63, and 200 leaves 72.
	// The limit is applied after masking, which is why 191 is accepted and 64 is not.
	const struct { uint32 stored_cities; sint32 cities; bool refused; } cases[] = {
		{ 5, 5, false },
		// Only the low seven bits count.
		{ 0x185, 5, false },
		{ 63, 63, false },
		{ 191, 63, false },
		// The city records that follow are read by this count, so it cannot
		// be cut down: more than 63 refuses the game.
		{ 64, 64, true },
		{ 200, 72, true },
	};
	for(const auto &c : cases) {
		settings_t s;
		// Both differ from what an old game must get, so the checks at the end show that reading
		// resets them instead of leaving them alone.
		s.set_beginner_mode(true);
		s.set_rotation(2);
		const char *result = read_settings(
			write_record(dir, "oldest.sve", make_oldest_record(c.stored_cities), loadsave_t::binary, "0.85.4"), s);
		// Compares pointers, not text: rdwr must return this very constant. The values below are
		// checked for refused games too, because the record is read completely first.
		EXPECT_EQ(result, c.refused ? settings_t::INVALID_SETTINGS_TEXT : nullptr) << c.stored_cities;
		EXPECT_EQ(s.get_city_count(), c.cities);
		EXPECT_EQ(s.get_size_x(), 128);
		EXPECT_EQ(s.get_size_y(), 128);
		EXPECT_EQ(s.get_map_number(), 99);
		EXPECT_EQ(s.get_factory_count(), 12);
		EXPECT_EQ(s.get_tourist_attractions(), 12);
		EXPECT_EQ(s.get_median_citizens(), 1600);
		EXPECT_EQ(s.get_traffic_level(), 3);
		EXPECT_EQ(s.get_groundwater(), -2);
		EXPECT_DOUBLE_EQ(s.get_max_mountain_height(), 150.5);
		EXPECT_EQ(s.get_station_coverage(), 3);
		EXPECT_FALSE(s.get_beginner_mode());
		EXPECT_EQ(s.get_rotation(), 0);
	}
}


TEST_F(SettingsTest, TenRoadsPerListAtMost)
{
	record_values_t values;
	values.city_roads.clear();
	for(int i = 0; i < 10; i++) {
		// Introductions run from 1 to 10 and each name has its number, so the last entry shows
		// whether all ten were kept in order.
		values.city_roads.push_back({ "road" + std::to_string(i), (uint16)(1 + i), 65535 });
	}
	values.intercity_roads = values.city_roads;
	settings_t s;
	ASSERT_EQ(read_settings(write_record(dir, "ten.sve", make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH, values),
		loadsave_t::binary, KEL_SAVEGAME_VER_STR), s), nullptr);
	EXPECT_EQ(s.get_num_city_roads(), 10);
	EXPECT_EQ(s.get_num_intercity_roads(), 10);
	EXPECT_STREQ(s.get_intercity_road(9).name, "road9");
	EXPECT_EQ(s.get_city_road(9).intro, 10);

	settings_t again;
	ASSERT_EQ(read_settings(write_settings(dir, "ten_again.sve", s, loadsave_t::binary), again), nullptr);
	EXPECT_STREQ(again.get_city_road(9).name, "road9");
}

TEST_F(SettingsTest, ElevenRoadsAreFatal)
{
	// In this style the child process starts the test program anew and runs this test up to the
	// fatal statement, instead of continuing from a fork of the present process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for(bool intercity : { false, true }) {
		record_values_t values;
		std::vector<road_t> &list = intercity ? values.intercity_roads : values.city_roads;
		// Replaces one list and leaves the other at its accepted length, so the message must name
		// the right list. The death happens in a child process, which lets the loop go on to the
		// second one.
		list.assign(11, road_t{ "road", 0, 0 });
		const std::string path = write_record(dir, "eleven.sve", make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH, values),
			loadsave_t::binary, KEL_SAVEGAME_VER_STR);
		settings_t s;
		EXPECT_DEATH((void)read_settings(path, s),
			fatal_pattern("settings_t::rdwr()", intercity ? "Too many (11) intercity roads!" : "Too many (11) city roads!"));
	}
}


// Values the game cannot run with, from a file or a server, refuse the game
// after the whole record was read.
TEST_F(SettingsTest, ImpossibleValuesRefuseTheGame)
{
	// Many rows come in pairs on both sides of a limit. 300 * 200 + 1 is one city more than the
	// map has squares, and the water level must lie within the record's own world heights of -10
	// to 40, both included. Where a field has fewer bits than the value, the reader judges what is
	// left after the cast in record_t::write.
	const struct { const char *field; sint64 value; bool refused; } cases[] = {
		{ "size_x", 0, true },
		{ "size_x", -300, true },
		{ "size_x", 32767, true },
		{ "size_x", 32766, false },
		{ "size_y", 1, false },
		{ "size_y", 0x7FFFFFFF, true },
		{ "city_count", -1, true },
		{ "city_count", 300 * 200 + 1, true },
		{ "factory_count", -5, true },
		{ "tourist_attractions", -1, true },
		{ "median_citizens", -1600, true },
		// Stored in 32 bits but kept in 16: -1 arrives as 65535.
		{ "station_coverage", -1, true },
		{ "station_coverage", 65, true },
		{ "station_coverage", 64, false },
		{ "station_coverage", 0, false },
		{ "type3", 5, true },
		{ "type14", 255, true },
		{ "type14", 4, false },
		{ "colour1_2", 28, true },
		{ "colour2_14", 254, true },
		{ "colour2_14", 255, false },
		{ "colour1_0", 27, false },
		{ "rotation", 4, true },
		{ "bits_per_month", 31, true },
		{ "bits_per_month", -1, true },
		{ "bits_per_month", 30, false },
		{ "bits_per_month", 15, true },
		{ "bits_per_month", 16, false },
		{ "starting_month", 12, true },
		{ "starting_month", -1, true },
		{ "factory_arrival_periods", 0, true },
		{ "factory_arrival_periods", 17, true },
		{ "factory_arrival_periods", 16, false },
		{ "citycar_max_look_forward", 0, true },
		{ "citycar_max_look_forward", 256, true },
		{ "world_minimum_height", 40, true },
		{ "world_minimum_height", 39, true },
		{ "groundwater", -11, true },
		{ "groundwater", 41, true },
		{ "groundwater", 40, false },
		// The route search's node pool is allocated by this number: at most
		// eight nodes a square, and 16 Mi on every map.
		{ "max_route_steps", 0x7FFFFFFF, true },
		{ "max_route_steps", 16 * 1024 * 1024 + 1, true },
		{ "max_route_steps", 16 * 1024 * 1024, false },
		{ "max_route_steps", -1, true },
		{ "max_route_steps", 0, false },
		// Factors of city figures and weights of city growth, computed in
		// 32 bits.
		{ "passenger_factor", -1, true },
		{ "passenger_factor", 65536, true },
		{ "passenger_factor", 65535, false },
		{ "passenger_multiplier", 0x7FFFFFFF, true },
		{ "goods_multiplier", -40, true },
		{ "goods_multiplier", 0, false },
		// Costs of the way builder's search, multiplied by distances.
		{ "way_straight", 0x40000000, true },
		{ "way_slope", -1, true },
		{ "way_leaving_road", 10001, true },
		{ "way_leaving_road", 10000, false },
		// Prices multiplied by levels, tiles and factors in 64 bits, held
		// to the bound of a company's stored amounts.
		{ "cost_remove_haus", INT64_MIN, true },
		{ "cost_buy_land", 1000000000001ll, true },
		{ "cost_depot_air", -1000000000000ll, false },
		{ "cost_make_public_months", -1, true },
		{ "cost_make_public_months", 1000001, true },
		{ "cost_make_public_months", 36000, false },
	};
	for(const auto &c : cases) {
		record_t r = make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH);
		// One field is changed in a record that is otherwise accepted, so a refusal can only come
		// from that field or from its relation to the others, as with world_minimum_height against
		// the maximum of 40.
		r.set(c.field, c.value);
		settings_t s;
		EXPECT_EQ(read_settings(write_record(dir, "bad.sve", r, loadsave_t::binary, KEL_SAVEGAME_VER_STR), s),
			c.refused ? settings_t::INVALID_SETTINGS_TEXT : nullptr) << c.field << " = " << c.value;
	}
}

TEST_F(SettingsTest, PacingFromAServerIsChecked)
{
	const struct { const char *field; sint64 value; bool refused; } cases[] = {
		{ "frames_per_second", 0, true },
		{ "frames_per_second", 4, true },
		{ "frames_per_second", 101, true },
		{ "frames_per_second", 5, false },
		{ "frames_per_step", 0, true },
		{ "frames_per_step", 1, false },
	};
	for(const auto &c : cases) {
		record_t r = make_record(KEL_SAVEGAME_VER_NR, KEL_SAVEGAME_BRANCH);
		r.set(c.field, c.value);
		const std::string path = write_record(dir, "pacing.sve", r, loadsave_t::binary, KEL_SAVEGAME_VER_STR);
		// Comes after the file is written and before it is read, as the role at reading time
		// decides whether the stored pacing matters. The same file is read again below without
		// network, where even 0 frames per second does not refuse the game.
		env_t::networkmode = true;
		env_t::server = 0;
		settings_t client;
		EXPECT_EQ(read_settings(path, client), c.refused ? settings_t::INVALID_SETTINGS_TEXT : nullptr)
			<< c.field << " = " << c.value;
		// The server's own values replace whatever a file holds.
		env_t::networkmode = false;
		settings_t local;
		EXPECT_EQ(read_settings(path, local), nullptr) << c.field << " = " << c.value;
	}
}

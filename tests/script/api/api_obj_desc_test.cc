// The descriptor script classes on the demo pakset and on descriptors
// written for the cases the demo pakset lacks.

#include "script/api/api_obj_desc_base.h"
#include "script/api_function.h"
#include "script/script_api_env.h"

#include "bauer/hausbauer.h"
#include "dataobj/settings.h"
#include "descriptor/reader/obj_reader.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"

#include <filesystem>
#include <fstream>

namespace {

// The month the tests' world stands in: January 1950.
constexpr uint16 NOW = 1950 * 12;

// Two copies of a single opaque pixel, enough to give a way cursor images.
pak_node_t cursor_list()
{
	const rle_image_t dot = rle_encode({0xFF00FF00u}, 1, 1, false);
	return pak_imagelist_node({pak_image_node(dot, false), pak_image_node(dot, false)});
}

pak_vehicle_t vehicle(const char *name, uint8 wt = road_wt)
{
	pak_vehicle_t v;
	v.name = name;
	v.waytype = wt;
	v.price = 1000;
	v.topspeed = 50;
	return v;
}

// The meaning of extra depends on the type: stations and depots get their waytype there, the
// headquarter below sets it to 2. In enables, bit 1 makes a stop available for passengers and bit
// 2 for mail. Dates are months counted as year * 12, so the default retirement 2999 * 12 = 35988
// still fits into 16 bits.
pak_node_t building(const char *name, uint8 type, uint32 extra, uint8 enables, uint8 layouts = 1,
                    uint16 retire = 2999 * 12)
{
	pak_building_t b;
	b.name = name;
	b.type = type;
	b.extra_data = extra;
	b.enables = enables;
	b.layouts = layouts;
	b.retire_date = retire;
	return pak_uniform_building_node(b, rle_encode({0xFF808080u}, 1, 1, false));
}

pak_node_t way(const char *name, uint8 wt, uint8 styp, bool tool, uint32 maintenance = 800,
               uint16 retire = 2999 * 12)
{
	pak_way_t w;
	w.name = name;
	w.fields.waytype = wt;
	w.fields.styp = styp;
	w.fields.maintenance = maintenance;
	w.fields.retire_date = retire;
	// Ways without cursor images are left out of the lists of available ways: t-notool is a flat
	// road like t-retiring-road, yet only the latter is expected there.
	if(tool) {
		w.cursor_images = cursor_list();
	}
	return pak_way_node(w);
}

pak_node_t sign(const char *name, uint16 flags, int images)
{
	pak_roadsign_t s;
	s.name = name;
	s.flags = flags;
	s.waytype = road_wt;
	s.images = empty_image_list(images);
	return pak_roadsign_node(s);
}

// What the demo pakset lacks: coupling rules, timelines, sizes, kinds.
std::vector<pak_node_t> extra_descriptors()
{
	std::vector<pak_node_t> nodes;
	// Vehicles are gathered as plain records first, so that back() can adjust the latest one; they
	// become nodes only after the timeline vehicles have been added.
	std::vector<pak_vehicle_t> vehicles;
	vehicles.push_back(vehicle("t-free"));
	vehicles.push_back(vehicle("t-only-first"));
	// A list with one null entry is not the same as a list left unset, which is the case of
	// t-free.
	vehicles.back().leaders = {nullptr};
	vehicles.push_back(vehicle("t-B"));
	vehicles.push_back(vehicle("t-front"));
	// The coupling rules cover three situations. t-front names t-B, which names no leader in
	// return; t-front2 and t-B2 name each other; t-front3 names t-B2, which does not list it.
	vehicles.back().trailers = {"t-B"};
	vehicles.push_back(vehicle("t-front2"));
	vehicles.back().trailers = {"t-B2"};
	vehicles.push_back(vehicle("t-front3"));
	vehicles.back().trailers = {"t-B2"};
	vehicles.push_back(vehicle("t-B2"));
	// The repeated leader with a null between is deliberate input: the list holds a duplicate and
	// an entry without a vehicle.
	vehicles.back().leaders = {"t-front2", nullptr, "t-front2"};
	vehicles.push_back(vehicle("t-power"));
	// get_power gives 64000 for this vehicle, 64 times the power written here. The fixed cost of
	// 300 is what its get_maintenance is computed from.
	vehicles.back().power = 1000;
	vehicles.back().fixed_cost = 300;
	vehicles.push_back(vehicle("t-power15"));
	vehicles.back().power = 1000;
	// Same power as t-power but with a gear set, so a difference in get_power between the two
	// comes from the gear.
	vehicles.back().gear = 96;
	// A waytype of their own for the timeline.
	for(const auto &[name, intro, retire] : {std::tuple<const char *, uint16, uint16>{"t-mono-old", 600, 612},
	                                          {"t-mono-now", 600, 2999 * 12}, {"t-mono-future", NOW + 1, 2999 * 12}}) {
		vehicles.push_back(vehicle(name, monorail_wt));
		// Against NOW = 23400, t-mono-old retired long ago, t-mono-now is on sale, and
		// t-mono-future comes one month later, at 23401.
		vehicles.back().intro_date = intro;
		vehicles.back().retire_date = retire;
	}
	vehicles.push_back(vehicle("t-plane", air_wt));
	for(const pak_vehicle_t &v : vehicles) {
		nodes.push_back(pak_vehicle_node(v));
	}

	{
		pak_building_t b;
		b.name = "t-2x3";
		b.type = building_desc_t::monument;
		b.size_x = 2;
		b.size_y = 3;
		b.layouts = 2;
		// The price counts per tile: 2 x 3 tiles at 1000 give the cost of 6000 that
		// MaintenanceFollowsTheMonthLength expects. The maintenance of 300 is not multiplied by
		// the tiles.
		b.price = 1000;
		b.maintenance = 300;
		b.allow_underground = 0;
		nodes.push_back(pak_uniform_building_node(b, rle_encode({0xFF808080u}, 1, 1, false)));
		// The record is reused, so fields not set again carry over: the headquarter keeps the two
		// layouts and the price of 1000.
		b.name = "t-hq";
		b.type = building_desc_t::headquarter;
		b.extra_data = 2;
		b.size_x = b.size_y = 1;
		// Negative and odd, to show how scaling rounds below zero.
		b.maintenance = -3;
		b.allow_underground = 1;
		nodes.push_back(pak_uniform_building_node(b, rle_encode({0xFF808080u}, 1, 1, false)));
	}
	nodes.push_back(building("t-mail-stop", building_desc_t::station, road_wt, 2));
	// Retires in the very month the world stands in. A retirement month no longer counts as
	// available, so this stop drops out of the lists once the timeline is on.
	nodes.push_back(building("t-retiring-stop", building_desc_t::station, road_wt, 1, 1, NOW));
	nodes.push_back(building("t-terminus", building_desc_t::station, track_wt, 1, 4));
	nodes.push_back(building("t-depot4", building_desc_t::depot, track_wt, 0, 4));
	nodes.push_back(building("t-harbour", building_desc_t::harbour, water_wt, 1 | 2 | 4));
	nodes.push_back(building("t-flat-harbour", building_desc_t::flat_harbour, water_wt, 1));
	nodes.push_back(building("t-extension", building_desc_t::station_extension, road_wt, 4));

	// A tram track has the waytype of rail and differs by its system type. Scripts therefore find
	// it with wt_rail and st_tram, while a query for wt_tram returns nothing.
	nodes.push_back(way("t-tram", track_wt, type_tram, true));
	nodes.push_back(way("t-notool", road_wt, type_flat, false, 300));
	nodes.push_back(way("t-retiring-road", road_wt, type_flat, true, 800, NOW));

	nodes.push_back(sign("t-choose6", 2, 6));
	nodes.push_back(sign("t-signal6", 8, 6));
	nodes.push_back(sign("t-sign4", 0, 4));

	{
		// Before layout 8 a bridge has no name of its own: its cursor's.
		pak_bridge_t old;
		old.name = "t-old-bridge";
		old.fields.max_length = 7;
		old.fields.max_height = 3;
		nodes.push_back(pak_bridge_node(old, 7));
		pak_tunnel_t tunnel;
		tunnel.name = "t-retiring-tunnel";
		tunnel.fields.retire_date = NOW;
		nodes.push_back(pak_tunnel_node(tunnel));
	}
	return nodes;
}

// Loads the demo pakset and the written descriptors anew for each test. The descriptor registries
// are global, so they are reset both before loading and after the test.
class DescApiTest : public ScriptApiTest {
protected:
	void SetUp() override
	{
		reset_descriptor_registries();
		{
			log_capture_t quiet;
			ASSERT_TRUE(obj_reader_t::load(demo_pak_folder().c_str(), "Loading paks ..."));
			// Read before finish_loading, so that the written descriptors and the demo pakset are
			// completed together as one load.
			read_pak_nodes(paks, extra_descriptors());
			ASSERT_TRUE(obj_reader_t::finish_loading());
		}
		hausbauer_t::new_world();
		ScriptApiTest::SetUp();
		// The world exists only after the base SetUp. The settings come before reset_clock, which
		// restarts the clock from them: the year is 23400 / 12 = 1950, and 18 bits per month is
		// the length at which maintenance comes out as written.
		settings_t &s = world->get_settings();
		s.set_starting_year(NOW / 12);
		s.set_bits_per_month(18);
		s.set_use_timeline(0);
		s.set_allow_buying_obsolete_vehicles(false);
		world->reset_clock();
		ASSERT_TRUE(load_base_scripts()) << env->last_error();
		export_api();
	}

	void TearDown() override
	{
		// The script instance goes first, since its objects refer to descriptors that the reset
		// then removes.
		ScriptApiTest::TearDown();
		reset_descriptor_registries();
	}

	void export_api()
	{
		// The export registers into the table on top of the stack, here the root table. The type
		// log test passes this same method to type_log.
		sq_pushroottable(vm());
		export_goods_desc(vm());
		sq_poptop(vm());
	}

	// The world's month and its length; the timeline and obsolete vehicles.
	void set_world(sint16 bits_per_month, bool timeline, bool obsolete = false)
	{
		settings_t &s = world->get_settings();
		s.set_bits_per_month(bits_per_month);
		s.set_use_timeline(timeline ? 1 : 0);
		s.set_allow_buying_obsolete_vehicles(obsolete);
		// Changed settings take effect on the calendar through this restart; the starting year
		// stays, so the world is in January 1950 again.
		world->reset_clock();
	}

	// What a script printed, from the functions of the golden scripts.
	std::string run_script(const std::string &name)
	{
		// Called only for its side effect of loading the helpers in format.nut; the text it
		// returns is dropped.
		eval_string("\"\"");
		// The output buffer is static and shared by all script environments, so what earlier runs
		// printed has to go before this script starts.
		sq_script_env_t::out.clear();
		EXPECT_TRUE(env->run_file(folder() + "/" + name + ".nut")) << env->last_error();
		return sq_script_env_t::out;
	}

	// A text the expression gives, after the golden scripts' helpers.
	std::string eval_string(const std::string &expr)
	{
		// The helpers are loaded at most once per test, on the first use. A failed load leaves the
		// flag false, so the next call tries again.
		if(!helpers_loaded) {
			helpers_loaded = env->run_file(folder() + "/format.nut");
			EXPECT_TRUE(helpers_loaded) << env->last_error();
		}
		if(!push_value(expr)) {
			ADD_FAILURE() << expr << ": " << env->last_error();
			return "";
		}
		const SQChar *s = nullptr;
		// The text is copied before the pop, because the pointer from sq_getstring belongs to a
		// string the VM may release once it leaves the stack.
		std::string r = SQ_SUCCEEDED(sq_getstring(vm(), -1, &s)) ? s : "<not a text>";
		sq_poptop(vm());
		return r;
	}

	static std::string folder() { return std::string(KEL_SOURCE_DIR) + "/tests/script/api/desc"; }

	void expect_golden(const std::string &name, const std::string &out)
	{
		const std::string expected = temp_dir_t::read(folder() + "/" + name + ".expected");
		// An EXPECT rather than an ASSERT, so that a mismatch still reaches the code that writes
		// the actual output.
		EXPECT_EQ(expected, out) << name;
		if(expected != out) {
			// for a person to compare
			std::ofstream(std::string(KEL_BINARY_DIR) + "/desc_" + name + ".out") << out;
		}
	}

	temp_dir_t paks;
	bool helpers_loaded = false;
};

TEST_F(DescApiTest, EveryMethodOnTheDemoPakset)
{
	expect_golden("demo", run_script("demo"));
}

TEST_F(DescApiTest, EveryMethodOnTheWrittenDescriptors)
{
	expect_golden("written", run_script("written"));
}

TEST_F(DescApiTest, TimelineQueriesAndDates)
{
	// A descriptor is available from its introduction month up to, but not including, its
	// retirement month: t-mono-old is available at 600 and 611 and retired at 612. Months wider
	// than 16 bits are cut, so 65536 + 612 is read as 612 and counts as retired.
	struct {
		const char *expr;
		SQInteger value;
	} cases[] = {
		// month 0: no timeline, whatever the dates
		{"vehicle_desc_x(\"t-mono-future\").is_available(0)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_retired(0)", 0},
		{"vehicle_desc_x(\"t-mono-future\").is_future(0)", 0},
		// introduced 600, retired 612
		{"vehicle_desc_x(\"t-mono-old\").is_available(600)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_available(611)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_available(612)", 0},
		{"vehicle_desc_x(\"t-mono-old\").is_retired(611)", 0},
		{"vehicle_desc_x(\"t-mono-old\").is_retired(612)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_future(599)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_future(600)", 0},
		// a month from the slot raw of a table or instance
		{"vehicle_desc_x(\"t-mono-old\").is_available({raw = 605})", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_available({raw = 612})", 0},
		{"vehicle_desc_x(\"t-mono-old\").is_available(vehicle_desc_x(\"t-mono-old\").get_intro_date())", 1},
		// a negative month counts as 1, one beyond 16 bits by its low bits
		{"vehicle_desc_x(\"t-mono-old\").is_future(-5)", 1},
		{"vehicle_desc_x(\"t-mono-old\").is_retired(65536 + 612)", 1},
		{"building_desc_x(\"t-retiring-stop\").is_retired(1950 * 12)", 1},
		{"building_desc_x(\"t-retiring-stop\").is_available(1950 * 12 - 1)", 1},
		{"building_desc_x(\"t-retiring-stop\").is_available(1950 * 12)", 0},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval_int("(" + std::string(c.expr) + ") ? 1 : 0"), c.value) << c.expr;
	}
	// The raw month splits into year and month by 12: 612 is year 51, month 0, and 22800 is year
	// 1900, month 0.
	EXPECT_EQ(eval_string("date_text(vehicle_desc_x(\"t-mono-old\").get_retire_date())"), "{raw=612 year=51 month=0}");
	EXPECT_EQ(eval_string("date_text(building_desc_x(\"t-retiring-stop\").get_intro_date())"),
	          "{raw=22800 year=1900 month=0}");
}

TEST_F(DescApiTest, MaintenanceFollowsTheMonthLength)
{
	struct {
		// Maintenance scales by two to the power of (bits - 18): 300 becomes 1200 at 20 bits and
		// 75 at 16. Halving rounds down, so -3 becomes -2 at 17 bits, not -1.
		sint16 bits;
		const char *expr;
		SQInteger value;
	} cases[] = {
		{18, "way_desc_x(\"t-notool\").get_maintenance()", 300},
		{20, "way_desc_x(\"t-notool\").get_maintenance()", 1200},
		{16, "way_desc_x(\"t-notool\").get_maintenance()", 75},
		{17, "building_desc_x(\"t-hq\").get_maintenance()", -2},
		{19, "building_desc_x(\"t-hq\").get_maintenance()", -6},
		{16, "vehicle_desc_x(\"t-power\").get_maintenance()", 75},
		{20, "vehicle_desc_x(\"t-power\").get_maintenance()", 1200},
		// the price is not scaled
		{20, "way_desc_x(\"t-notool\").get_cost()", 10000},
		{16, "building_desc_x(\"t-2x3\").get_cost()", 6000},
		{16, "building_desc_x(\"t-2x3\").get_maintenance()", 75},
		// signs carry none
		{20, "sign_desc_x(\"t-sign4\").get_maintenance()", 0},
		{20, "sign_desc_x(\"t-signal6\").get_topspeed()", 0},
	};
	for(const auto &c : cases) {
		set_world(c.bits, false);
		EXPECT_EQ(eval_int(c.expr), c.value) << c.expr << " with " << c.bits << " bits per month";
	}
}

TEST_F(DescApiTest, AvailabilityListsFollowTheTimeline)
{
	// With the timeline on, future descriptors are left out, and retired ones return only when
	// obsolete vehicles may be bought. Unusual waytypes differ by query: for vehicles, 0 and 300
	// give the same list as air and -1 gives none, while bridges have nothing for 300.
	struct {
		bool timeline;
		bool obsolete;
		const char *expr;
		const char *names;
	} cases[] = {
		{false, false, "vehicle_desc_x.get_available_vehicles(wt_monorail)", "t-mono-future t-mono-now t-mono-old"},
		{true, true, "vehicle_desc_x.get_available_vehicles(wt_monorail)", "t-mono-now t-mono-old"},
		{true, false, "vehicle_desc_x.get_available_vehicles(wt_monorail)", "t-mono-now"},
		{false, false, "vehicle_desc_x.get_available_vehicles(wt_air)", "Propliner t-plane"},
		{false, false, "vehicle_desc_x.get_available_vehicles(0)", "Propliner t-plane"},
		{false, false, "vehicle_desc_x.get_available_vehicles(300)", "Propliner t-plane"},
		{false, false, "vehicle_desc_x.get_available_vehicles(-1)", ""},
		{false, false, "way_desc_x.get_available_ways(wt_rail, st_tram)", "t-tram"},
		{false, false, "way_desc_x.get_available_ways(wt_tram, st_tram)", ""},
		{false, false, "way_desc_x.get_available_ways(wt_tram, st_flat)", ""},
		{false, false, "way_desc_x.get_available_ways(wt_road, st_flat)", "city_road country_road t-retiring-road"},
		{true, false, "way_desc_x.get_available_ways(wt_road, st_flat)", "city_road country_road"},
		{false, false, "tunnel_desc_x.get_available_tunnels(wt_road)", "Road tunnel t-retiring-tunnel"},
		{true, false, "tunnel_desc_x.get_available_tunnels(wt_road)", "Road tunnel"},
		{false, false, "bridge_desc_x.get_available_bridges(wt_road)", "Road bridge t-old-bridge"},
		{false, false, "bridge_desc_x.get_available_bridges(300)", ""},
		{false, false, "sign_desc_x.get_available_signs(wt_rail)", "Block signal"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x.passenger)",
		 "BusStop t-retiring-stop"},
		{true, false, "building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x.passenger)",
		 "BusStop"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x.mail)",
		 "t-mail-stop"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x(\"Wood\"))",
		 "LorryStop"},
		// no goods: every station of the waytype; depots ignore the goods
		{false, false, "building_desc_x.get_available_stations(building_desc_x.station, wt_road, {})",
		 "BusStop LorryStop t-mail-stop t-retiring-stop"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.depot, wt_rail, good_desc_x.mail)",
		 "RailDepot t-depot4"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.harbour, wt_water, good_desc_x.mail)",
		 "t-harbour"},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.harbour, wt_road, good_desc_x.mail)", ""},
		{false, false, "building_desc_x.get_available_stations(building_desc_x.headquarter, 2, good_desc_x.mail)", ""},
		{false, false, "building_desc_x.get_available_stations(7, wt_road, good_desc_x.passenger)", ""},
	};
	for(const auto &c : cases) {
		set_world(18, c.timeline, c.obsolete);
		// The names are sorted before comparison, so the expected texts do not depend on the order
		// in which a list returns them.
		EXPECT_EQ(eval_string("sorted_names(" + std::string(c.expr) + ")"), c.names)
			<< c.expr << (c.timeline ? " with" : " without") << " timeline";
	}
}

TEST_F(DescApiTest, EveryMethodRefusesWrongArguments)
{
	expect_golden("arguments", run_script("arguments"));
}

TEST_F(DescApiTest, BadInputGivesTheseErrors)
{
	// The error column is searched for as a part of the message, so the expected text may be
	// shorter than what the script reports.
	struct {
		const char *expr;
		const char *error;
	} cases[] = {
		{"vehicle_desc_x(\"no such vehicle\").get_name()", "vehicle_desc_x holds no descriptor"},
		{"vehicle_desc_x(\"no such vehicle\").get_power()", "vehicle_desc_x holds no descriptor"},
		{"vehicle_desc_x(\"no such vehicle\").is_available(0)", "vehicle_desc_x holds no descriptor"},
		{"building_desc_x(\"no such building\").get_size(0)", "building_desc_x holds no descriptor"},
		{"tree_desc_x(\"Palm\").get_name()", "tree_desc_x holds no descriptor"},
		{"vehicle_desc_x.is_coupling_allowed(vehicle_desc_x(\"t-free\"), vehicle_desc_x(\"no such vehicle\"))",
		 "vehicle_desc_x holds no descriptor"},
		{"vehicle_desc_x.is_coupling_allowed(vehicle_desc_x(\"t-free\"), building_desc_x(\"t-2x3\"))",
		 "Expected instance of class vehicle_desc_x."},
		{"good_desc_x.passenger.is_interchangeable(vehicle_desc_x(\"t-free\"))",
		 "Expected instance of class good_desc_x."},
		{"way_desc_x(\"country_road\").get_system_type.call(bridge_desc_x(\"Road bridge\"))",
		 "Expected instance of class way_desc_x."},
		{"building_desc_x(\"t-2x3\").get_capacity.call(vehicle_desc_x(\"Bus\"))",
		 "Expected instance of class building_desc_x."},
		// a building is timelined but no transport descriptor
		{"vehicle_desc_x(\"Bus\").get_topspeed.call(building_desc_x(\"t-2x3\"))",
		 "Expected instance of class obj_desc_transport_x."},
		{"good_desc_x(12)", "invalid type"},
		{"good_desc_list_x()[\"Post\"]", "invalid type"},
		{"good_desc_x.passenger.is_equal(null)", "invalid type"},
		{"building_desc_x.get_available_stations(building_desc_x.station, wt_road, null)", "invalid type"},
	};
	for(const auto &c : cases) {
		EXPECT_NE(eval_error(c.expr).find(c.error), std::string::npos) << c.expr << ": " << env->last_error();
		// the instance goes on
		EXPECT_EQ(eval_int("vehicle_desc_x(\"t-power\").get_power()"), 64000) << "after " << c.expr;
	}
	// What is no descriptor of the kind answers, without an error.
	struct {
		const char *expr;
		SQInteger value;
	} answers[] = {
		{"vehicle_desc_x(\"no such vehicle\").is_valid() ? 1 : 0", 0},
		{"good_desc_x.passenger.is_equal(vehicle_desc_x(\"no such vehicle\")) ? 1 : 0", 0},
		{"good_desc_x.passenger.is_equal({}) ? 1 : 0", 0},
		{"good_desc_x.passenger.is_equal(coord(1, 2)) ? 1 : 0", 0},
		{"good_desc_x(\"no such goods\").is_equal(good_desc_x(\"None\")) ? 1 : 0", 1},
		{"vehicle_desc_x.get_available_vehicles(-1).len()", 0},
		{"vehicle_desc_x.get_available_vehicles(65535).len()", 0},
		{"building_desc_x.get_building_list(65536 + building_desc_x.depot).len() > 0 ? 1 : 0", 1},
		{"building_desc_x(\"t-2x3\").get_size(-1).x", 3},
		{"building_desc_x(\"t-2x3\").get_size(256).x", 2},
		{"good_desc_list_x()[-1].get_catg_index()", 2},
		// a speed no vehicle reaches counts as a million km/h
		{"good_desc_x.passenger.calc_revenue(wt_road, 2147483647) == good_desc_x.passenger.calc_revenue(wt_road, 1000000) ? 1 : 0",
		 1},
		{"good_desc_x.passenger.calc_revenue(wt_road, 1000000) > good_desc_x.passenger.calc_revenue(wt_road, 999999) ? 1 : 0",
		 1},
	};
	for(const auto &c : answers) {
		EXPECT_EQ(eval_int(c.expr), c.value) << c.expr;
	}
}

TEST_F(DescApiTest, TheTypeLogListsEverySignature)
{
	// SetUp has already exported the classes into the first environment. A fresh one, which vm()
	// refers to from here on, lets the log record the export from the start; it needs its
	// constants and base scripts again.
	env = std::make_unique<sq_script_env_t>();
	export_global_constants(vm());
	ASSERT_TRUE(load_base_scripts());
	expect_golden("types", type_log("desc", [this] { export_api(); }));
}

} // namespace

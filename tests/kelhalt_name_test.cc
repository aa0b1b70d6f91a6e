#include "kelhalt.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelfab.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "support/stop_world.h"
#include "utils/kelrandom.h"

namespace {

// A 40 x 40 world with a city "Town" whose bounds are the single square
// (20, 20), and a language "xx" whose texts each test chooses.
class StopNames : public stop_world_test_t
{
protected:
	temp_dir_t program;
	char old_cwd[PATH_MAX];
	char old_program_dir[sizeof(env_t::program_dir)];
	stadt_t *city = nullptr;

	void SetUp() override
	{
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		std::filesystem::create_directories(program.file("text"));

		SetUpWorld();
	}

	void SetUpWorld()
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(station_building_node("BusStop", road_wt, 1, 32));
		nodes.push_back(uniform_building_node("Obelisk", building_desc_t::monument));
		nodes.push_back(uniform_building_node("Museum", building_desc_t::attraction_city));
		nodes.push_back(uniform_building_node("Cottage", building_desc_t::city_residential));
		nodes.push_back(factory_pak_node("Mill", pak_factory_t(), { pak_factory_supplier_node("Coal", 50, 1, 256) }, {}));
		make_world(std::move(nodes), 40, 40);
		w->configure(dir, "station_coverage=2\n");
		add_city(koord(20, 20));
	}

	// The world of SetUp again, without stops or buildings.
	void fresh_world()
	{
		haltestelle_t::destroy_all();
		w.reset();
		SetUpWorld();
	}

	void TearDown() override
	{
		stop_world_test_t::TearDown();
		memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		EXPECT_EQ(chdir(old_cwd), 0);
	}

	void add_city(koord pos)
	{
		city = new stadt_t(company(), pos, 0);
		city->set_name("Town");
		world().add_city(city);
	}

	// Loads the language "xx" with the pairs (key, translation) and the
	// street names, and makes it current.
	void language(const std::vector<std::pair<std::string, std::string>> &pairs,
		const std::vector<std::string> &streets = {})
	{
		std::string text = "\xC2\xA7xx\n";
		for(const auto &p : pairs) {
			text += p.first + "\n" + p.second + "\n";
		}
		ASSERT_TRUE(program.write("text/xx.tab", text));
		std::string list = "\xC2\xA7";
		for(const std::string &s : streets) {
			list += s + "\n";
		}
		if(streets.empty()) {
			std::filesystem::remove(program.file("text/streetlist_xx.txt"));
		}
		else {
			ASSERT_TRUE(program.write("text/streetlist_xx.txt", list));
		}
		testing::internal::CaptureStderr();
		ASSERT_TRUE(translator::load("pak/"));
		translator::set_language("xx");
		testing::internal::GetCapturedStderr();
		ASSERT_EQ(translator::get_street_name_list().get_count(), streets.size());
	}

	// A stop with a bus stop building at k.
	halthandle_t stop_at(koord k)
	{
		halthandle_t halt = haltestelle_t::create(k, company());
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), 0, desc("BusStop"), &halt), nullptr);
		return halt;
	}

	// The name create_name gives a stop at k, and the stop named with it.
	std::string name_at(koord k, halthandle_t *named = nullptr)
	{
		halthandle_t halt = stop_at(k);
		char *name = halt->create_name(k, "H");
		EXPECT_NE(name, nullptr);
		std::string result = name ? name : "";
		halt->set_name(name);
		free(name);
		if(named) {
			*named = halt;
		}
		return result;
	}
};

} // namespace


// Sights beside the stop come before the streets, the streets before the
// directions, and a number comes last; with numbered stations only the
// number is used.
TEST_F(StopNames, NamesFollowTheirPrecedence)
{
	struct {
		const char *what;
		const char *sight;   // built at (21, 20) beside the stop at (20, 20); null: none
		bool streets;
		bool directions;
		bool numbered;
		const char *expected;
	} cases[] = {
		{ "monument: the name of its kind", "Obelisk", true, true, false, "Town at Denkmal H" },
		{ "attraction", "Museum", true, true, false, "Town at Museum H" },
		{ "a plain house lends no name", "Cottage", true, true, false, "Town Main Street H" },
		{ "street", nullptr, true, true, false, "Town Main Street H" },
		{ "direction", nullptr, false, true, false, "Town centre H" },
		{ "number", nullptr, false, false, false, "Town 1 H" },
		{ "numbered stations", "Obelisk", true, true, true, "Town 1 H" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		fresh_world();
		if(c.sight) {
			ASSERT_NE(hausbauer_t::build(company(), koord3d(21, 20, 0), 0, desc(c.sight)), nullptr);
		}
		std::vector<std::pair<std::string, std::string>> pairs = {
			{ "%s building %s %s", "%s at %s %s" },
			{ "%s city %d %s", "%s %d %s" },
		};
		if(c.directions) {
			pairs.push_back({ "0center", "%s centre %s" });
		}
		language(pairs, c.streets ? std::vector<std::string>{ "%s Main Street %s" } : std::vector<std::string>{});
		world().get_settings().set_numbered_stations(c.numbered);
		EXPECT_EQ(name_at(koord(20, 20)), c.expected);
	}
}


// The city's bounds with a margin of 2 are inside, with 8 the suburb; each
// place tries its own patterns first and then those of the next place out.
TEST_F(StopNames, ThePlaceChoosesThePatterns)
{
	language({
		{ "0center", "%s centre %s" },
		{ "0suburb", "%s suburb %s" },
		{ "0extern", "%s far %s" },
		{ "%s land %d %s", "%s land %d %s" },
	});
	// The city's bounds are the square (20, 20): ru.x = 20.
	struct {
		sint16 x;
		const char *first;
		const char *second;
	} cases[] = {
		{ 21, "Town centre H", "Town suburb H" },
		{ 22, "Town suburb H", "Town far H" },
		{ 27, "Town suburb H", "Town far H" },
		{ 28, "Town far H", "Town land 1 H" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.x);
		fresh_world();
		EXPECT_EQ(name_at(koord(c.x, 20)), c.first);
		EXPECT_EQ(name_at(koord(c.x, 21)), c.second);
	}
}


// The compass word turns with the map: a stop north-west of the city is
// "nordwest" unrotated and "suedwest" after one quarter turn.
TEST_F(StopNames, TheDirectionTurnsWithTheMap)
{
	language({ { "0extern", "%s %s %s" } });
	struct {
		uint8 rotation;
		koord pos;
		const char *expected;
	} cases[] = {
		{ 0, koord(5, 5), "Town nordwest H" },
		{ 1, koord(5, 5), "Town suedwest H" },
		{ 0, koord(35, 35), "Town suedost H" },
		{ 0, koord(20, 5), "Town nord H" },
		{ 1, koord(20, 5), "Town west H" },
		{ 0, koord(35, 20), "Town ost H" },
		{ 0, koord(5, 20), "Town west H" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		fresh_world();
		world().get_settings().set_rotation(c.rotation);
		EXPECT_EQ(name_at(c.pos), c.expected);
	}
}


// The walk through the street names starts at a drawn name and steps by the
// first listed prime that does not divide their number: with the start
// taken, the next name is one step on.
TEST_F(StopNames, StreetNamesAreWalkedByAPrimeStep)
{
	struct {
		uint32 names;
		uint32 step;
	} cases[] = { { 19, 31 }, { 589, 109 }, { 7, 19 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.names);
		fresh_world();
		std::vector<std::string> streets;
		for(uint32 i = 0; i < c.names; i++) {
			streets.push_back("%s Street" + std::to_string(i) + " %s");
		}
		language({}, streets);
		halthandle_t halt = stop_at(koord(20, 20));
		halthandle_t taken = stop_at(koord(25, 20));
		// The start the name will draw, learnt by drawing it once before.
		setkelrand(99, 0);
		const uint32 start = kelrand(c.names);
		setkelrand(99, 0);
		taken->set_name(("Town Street" + std::to_string(start) + " H").c_str());
		char *name = halt->create_name(koord(20, 20), "H");
		EXPECT_EQ(std::string(name), "Town Street" + std::to_string((start + c.step) % c.names) + " H");
		free(name);
	}
}


// A second stop inside the city takes the next translated pattern; without
// a city stops are numbered land stops.
TEST_F(StopNames, FreeNamesAreTakenInTurn)
{
	language({ { "0center", "%s one %s" }, { "1center", "%s two %s" }, { "%s city %d %s", "%s %d %s" } });
	EXPECT_EQ(name_at(koord(20, 20)), "Town one H");
	EXPECT_EQ(name_at(koord(21, 20)), "Town two H");
	EXPECT_EQ(name_at(koord(20, 21)), "Town 1 H");

	fresh_world();
	world().remove_city(city);
	EXPECT_EQ(name_at(koord(20, 20)), "land stop 1 H");
	EXPECT_EQ(name_at(koord(21, 20)), "land stop 2 H");
}


// A translation that drops the number finds no free number: the stop's
// handle makes the name unique. A translated pattern whose conversions do
// not fit is never used as a format.
TEST_F(StopNames, WithoutAFreeNumberTheHandleNamesTheStop)
{
	language({ { "%s city %d %s", "%s city" }, { "%s building %s %s", "%s %n %s" } });
	ASSERT_NE(hausbauer_t::build(company(), koord3d(21, 20, 0), 0, desc("Obelisk")), nullptr);
	EXPECT_EQ(name_at(koord(20, 20)), "Town city");
	halthandle_t second;
	const std::string name = name_at(koord(20, 21), &second);
	EXPECT_EQ(name, "Town H #" + std::to_string(second.get_id()));
	EXPECT_EQ(haltestelle_t::get_halt_by_name(name.c_str()), second);
}


// The factories the stop serves come first, the nearest of them before the
// others, and before any sight beside the stop.
TEST_F(StopNames, TheNearestServedFactoryNamesTheStop)
{
	language({ { "%s factory %s %s", "%s at %s %s" }, { "%s building %s %s", "%s by %s %s" } });
	ASSERT_NE(hausbauer_t::build(company(), koord3d(19, 20, 0), 0, desc("Obelisk")), nullptr);
	for(const auto &[pos, name] : { std::pair{ koord(22, 22), "Far Mill" }, std::pair{ koord(21, 20), "Near Mill" } }) {
		fabrik_t *fab = new fabrik_t(koord3d(pos, 0), nullptr, factory_builder_t::get_desc("Mill"));
		fab->set_name(name);
		world().add_fab(fab);
	}
	halthandle_t halt = stop_at(koord(20, 20));
	ASSERT_EQ(halt->get_fab_list().get_count(), 2u);
	struct {
		const char *taken;  // a name another stop already has; null: none
		const char *expected;
	} cases[] = {
		{ nullptr, "Town at Near Mill H" },
		{ "Town at Near Mill H", "Town at Far Mill H" },
		{ "Town at Far Mill H", "Town by Denkmal H" },
	};
	sint16 holder_x = 30;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		if(c.taken) {
			stop_at(koord(holder_x++, 30))->set_name(c.taken);
		}
		char *name = halt->create_name(koord(20, 20), "H");
		EXPECT_STREQ(name, c.expected);
		free(name);
	}
}


// The table of names keeps its own copy of each name: a text put on a named
// stop's ground by another way (a label loaded or made by a script) leaves
// the stop found under its name, and the stop's next name replaces the old
// entry whatever the ground shows.
TEST_F(StopNames, TheNameTableKeepsItsOwnNamesWhenTheGroundTextChanges)
{
	language({});
	const halthandle_t halt = stop_at(koord(20, 20));
	halt->set_name("Harbour Street");
	ASSERT_EQ(haltestelle_t::get_halt_by_name("Harbour Street"), halt);
	grund_t *gr = world().lookup(halt->get_basis_pos3d());
	ASSERT_NE(gr, nullptr);

	gr->set_text("Somebody's pin");
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Harbour Street"), halt);
	EXPECT_FALSE(haltestelle_t::get_halt_by_name("Somebody's pin").is_bound());

	halt->set_name("Quay");
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Quay"), halt);
	EXPECT_FALSE(haltestelle_t::get_halt_by_name("Harbour Street").is_bound());
	EXPECT_STREQ(halt->get_name(), "Quay");

	// a stop that goes takes its name out of the table
	haltestelle_t::destroy(halt);
	EXPECT_FALSE(haltestelle_t::get_halt_by_name("Quay").is_bound());
}


// With the program's own language files, a new stop of each kind reads its
// kind and its number pattern in the game's name language; in a network
// game that is the language stored with the game, whatever language the
// instance shows, so every instance names the stop alike.
TEST_F(StopNames, TheProgramsLanguagesNameEachKindOfStop)
{
	for(const char *lang : { "en", "de" }) {
		ASSERT_TRUE(program.write(std::string("text/") + lang + ".tab",
			temp_dir_t::read(std::string(KEL_SOURCE_DIR) + "/text/" + lang + ".tab")));
	}
	testing::internal::CaptureStderr();
	ASSERT_TRUE(translator::load("pak/"));
	testing::internal::GetCapturedStderr();
	const halthandle_t halt = stop_at(koord(20, 21));
	const struct
	{
		const char *kind, *en, *de;
	} kinds[] = {
		{ "BF", "Station", "Bahnhof" },
		{ "H", "Stop", "Haltestelle" },
		{ "Dock", "Dock", "Hafen" },
		{ "Airport", "Airport", "Flughafen" },
	};
	const auto named = [&](koord pos, const char *kind) {
		char *name = halt->create_name(pos, kind);
		const std::string result = name ? name : "";
		free(name);
		return result;
	};
	const bool saved_networkmode = env_t::networkmode;
	for(const auto &k : kinds) {
		SCOPED_TRACE(k.kind);
		translator::set_language("en");
		EXPECT_EQ(named(koord(20, 21), k.kind), std::string("Town city 1 ") + k.en);
		EXPECT_EQ(named(koord(20, 35), k.kind), std::string("Town land 1 ") + k.en);
		translator::set_language("de");
		EXPECT_EQ(named(koord(20, 21), k.kind), std::string("Town Stadt 1 ") + k.de);
		EXPECT_EQ(named(koord(20, 35), k.kind), std::string("Town Land 1 ") + k.de);
		// A network game of German names on an instance showing English.
		translator::set_language("en");
		world().get_settings().set_name_language_iso("de");
		env_t::networkmode = true;
		EXPECT_EQ(named(koord(20, 21), k.kind), std::string("Town Stadt 1 ") + k.de);
		env_t::networkmode = saved_networkmode;
	}
}

// The city growth rules: reading "cityrules.tab", the pattern test on the
// map, and the rules' copy in a savegame.

#include "kelcity.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

// Every test starts from the built-in values and no rules, and leaves them so.
class CityRules : public ::testing::Test
{
protected:
	// Each test gets its own directory, holding a pakset tree and a user directory, so a rules
	// file written by one test is not read by the next.
	temp_dir_t dir;
	const char *saved_user_dir = nullptr;
	std::string pak;

	// With user_dir null, only the file below pak can supply rules. A test that wants a user file
	// has to set the pointer itself.
	void SetUp() override
	{
		saved_user_dir = env_t::user_dir;
		env_t::user_dir = nullptr;
		// The trailing slash belongs to the value: "config" is appended directly here, and the
		// same string is handed to cityrules_init() as its directory.
		pak = dir.path() + "/pak/";
		std::filesystem::create_directories(pak + "config");
		std::filesystem::create_directories(dir.path() + "/user");
		reset();
	}

	void TearDown() override
	{
		env_t::user_dir = saved_user_dir;
		reset();
	}

	// Only the rule lists and these three values are put back. The start and neighbour scores keep
	// what the last read gave them, so a test that depends on a score has to set it.
	static void reset()
	{
		stadt_t::clear_rules();
		stadt_t::cluster_factor = 10;
		stadt_t::renovation_percentage = 12;
		stadt_t::min_building_density = 25;
	}

	// Writes the pakset's rules file and reads it.
	void read(const std::string &text)
	{
		// A failed ASSERT leaves only this helper, not the test that called it; the expectations
		// after the call still run and fail on their own.
		ASSERT_TRUE(dir.write("pak/config/cityrules.tab", text));
		ASSERT_TRUE(stadt_t::cityrules_init(pak.c_str()));
	}
};

// Turns a rule into text in list order, so one comparison covers cells, flags and their sequence:
// an entry at x = 2, y = 4 with flag 'T' becomes "24T ". One digit per coordinate is enough, since
// grid cells run from 0 to 6.
std::string entries_of(const rule_t &r)
{
	std::string s;
	for(const rule_entry_t &e : r.rule) {
		s += std::to_string(e.x) + std::to_string(e.y) + e.flag + " ";
	}
	return s;
}

} // namespace


TEST_F(CityRules, ValuesAbsentFromTheFileTakeTheirDefaults)
{
	// The 12 comes from reset() and differs from the 25 expected after reading, which shows that
	// an absent key is set to its default and does not keep its former value.
	EXPECT_EQ(stadt_t::renovation_percentage, 12u) << "before any file";
	read("cluster_factor=4\nres_near_ind=-3\n");
	EXPECT_EQ(stadt_t::cluster_factor, 4);
	EXPECT_EQ(stadt_t::renovation_percentage, 25u);
	EXPECT_EQ(stadt_t::min_building_density, 25u);
	// Neighbour scores are indexed by the neighbour's kind in the order res, com, ind, so
	// res_near_ind lands at index 2.
	EXPECT_EQ(stadt_t::res_neighbour_score[2], -3);
	EXPECT_EQ(stadt_t::com_start_score, -10);
	EXPECT_EQ(stadt_t::ind_neighbour_score[0], -8);
	EXPECT_EQ(stadt_t::house_rules.get_count(), 0u);

	// The misspelt key of old files counts when the right one is absent,
	// and the right one wins when both are there.
	read("minimum_building_desity=40\n");
	EXPECT_EQ(stadt_t::min_building_density, 40u);
	read("minimum_building_desity=40\nminimum_building_density=30\n");
	EXPECT_EQ(stadt_t::min_building_density, 30u);
}

TEST_F(CityRules, PatternsAreCentredInTheGridWithoutTheCentreOrAnyCells)
{
	log_capture_t log;
	// A pattern of side n is shifted by (7 - n) / 2 in both directions. For side 3 that is 2, so
	// 's' in the first column of the first row becomes cell (2,2) and 'n' in the third column
	// (4,2). The 'x' falls on the centre (3,3).
	read("house_1= s.n .x. ...\n"
		"house_1.chance=3\n"
		"house_2=h......"
		" ......."
		" ......."
		" ......."
		" ......."
		" ......."
		" ......u\n"
		"house_4=sss sss sss\n"
		"road_1=SHT h.t U.u\n");
	// There is no house_3, so house_4 is never reached although its pattern is well formed.
	ASSERT_EQ(stadt_t::house_rules.get_count(), 2u) << "numbering stops at the first gap";
	EXPECT_EQ(stadt_t::house_rules[0]->chance, 3);
	// A 3 x 3 rule covers cells 2..4; the unknown 'x' is left out.
	EXPECT_EQ(entries_of(*stadt_t::house_rules[0]), "22s 42n ");
	// The centre is skipped unchecked.
	EXPECT_FALSE(log.contains("will be ignored")) << log.text();
	// house_2 has no chance key, which gives 0. Its pattern has side 7 and is not shifted: the
	// first character is cell (0,0), the last (6,6).
	EXPECT_EQ(stadt_t::house_rules[1]->chance, 0);
	EXPECT_EQ(entries_of(*stadt_t::house_rules[1]), "00h 66u ");
	ASSERT_EQ(stadt_t::road_rules.get_count(), 1u);
	// Entries are appended row by row, left to right, and keep the case of their flag; the dot in
	// the middle of the second row is the skipped centre.
	EXPECT_EQ(entries_of(*stadt_t::road_rules[0]), "22S 32H 42T 23h 43t 24U 44u ");
	EXPECT_TRUE(log.contains("Read 2 house building rules")) << log.text();
	EXPECT_TRUE(log.contains("Read 1 road building rules"));

	// Reading again replaces both lists.
	read("road_1=... .s. ...\n");
	EXPECT_EQ(stadt_t::house_rules.get_count(), 0u);
	ASSERT_EQ(stadt_t::road_rules.get_count(), 1u);
	// The only flag sits on the centre, so the rule exists but has no entries.
	EXPECT_EQ(entries_of(*stadt_t::road_rules[0]), "");
}

TEST_F(CityRules, AnUnknownFlagIsWarnedAndIgnored)
{
	log_capture_t log;
	// 'q' stands in the second column of the first row; with the shift of 2 the warning names it
	// by its grid cell (3,2), not by its place in the text. The rule itself is kept, without
	// entries.
	read("road_1=.q. ... ...\n");
	ASSERT_EQ(stadt_t::road_rules.get_count(), 1u);
	EXPECT_EQ(stadt_t::road_rules[0]->rule.get_count(), 0u);
	EXPECT_TRUE(log.contains("road rule 1 entry (3,2) is 'q' and will be ignored")) << log.text();
}

TEST_F(CityRules, TheUserFileComesBeforeThePaksets)
{
	dir.write("pak/config/cityrules.tab", "cluster_factor=1\n");
	dir.write("user/cityrules.tab", "cluster_factor=2\n");
	const std::string user = dir.path() + "/user/";
	// user_dir only borrows the characters of the local string, so the string has to live as long
	// as the pointer is in use. The pointer is cleared again below, before the string goes out of
	// scope.
	env_t::user_dir = user.c_str();
	ASSERT_TRUE(stadt_t::cityrules_init(pak.c_str()));
	EXPECT_EQ(stadt_t::cluster_factor, 2);
	env_t::user_dir = nullptr;
	ASSERT_TRUE(stadt_t::cityrules_init(pak.c_str()));
	EXPECT_EQ(stadt_t::cluster_factor, 1);
}

TEST_F(CityRules, MalformedRulesAndAMissingFileAreFatal)
{
	// In this style the child process runs the test again from its beginning up to the death
	// statement, instead of continuing from a bare fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Five rows of five dots: 29 characters are enough, 28 are not.
	const std::string five = "..... ..... ..... ..... .....";
	// A square of side n needs n * n characters plus n - 1 separators: 11 for side 3, 29 for side
	// 5 and 55 for side 7.
	ASSERT_EQ(five.size(), 29u);
	read("house_1=" + five + "\n");
	EXPECT_EQ(stadt_t::house_rules.get_count(), 1u);

	// The lengths are 28, 19 (side 4), 5 (side 2) and 89 (side 9), and none of them fits an
	// accepted side. The third case has a good road_1 first, so the number in the message must be
	// that of the failing rule.
	const struct { const char *text; const char *fault; } cases[] = {
		{ "house_1=..... ..... ..... ..... ....\n", "house rule 1 has bad format!" },
		{ "house_1=.... .... .... ....\n", "house rule 1 has bad format!" },
		{ "road_1=... ... ...\nroad_2=.. ..\n", "road rule 2 has bad format!" },
		{ "road_1=......... ......... ......... ......... ......... ......... ......... ......... .........\n",
			"road rule 1 has bad format!" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		dir.write("pak/config/cityrules.tab", c.text);
		EXPECT_DEATH(stadt_t::cityrules_init(pak.c_str()), fatal_pattern("stadt_t::cityrules_init()", c.fault));
	}
	// The directory does not exist and user_dir is null, so neither place offers a file. This is
	// fatal instead of a false return.
	const std::string nowhere = dir.path() + "/nowhere/";
	EXPECT_DEATH(stadt_t::cityrules_init(nowhere.c_str()), fatal_pattern("stadt_t::init()", "Can't read cityrules.tab"));
}

TEST_F(CityRules, TheRulesComeBackFromASavegame)
{
	// The twelve scores are all different, 1 to 12, so two scores exchanged while saving or
	// loading would show. In house_1 the 'H' is on the centre and drops out; house_2 has side 5
	// and is shifted by 1, giving (3,2) and (5,5).
	read("cluster_factor=7\nrenovation_percentage=33\nminimum_building_density=41\n"
		"ind_start_score=1\nind_near_res=2\nind_near_com=3\nind_near_ind=4\n"
		"com_start_score=5\ncom_near_res=6\ncom_near_com=7\ncom_near_ind=8\n"
		"res_start_score=9\nres_near_res=10\nres_near_com=11\nres_near_ind=12\n"
		"house_1=s.n .H. Tt.\nhouse_1.chance=5\nhouse_2=..... ..u.. ..... ..... ....U\n"
		"road_1=S.. ... ..h\n");
	// The expected texts are taken now because the reading step below clears the very lists they
	// describe.
	const std::string houses[2] = { entries_of(*stadt_t::house_rules[0]), entries_of(*stadt_t::house_rules[1]) };
	const std::string road = entries_of(*stadt_t::road_rules[0]);

	// 112007 holds no cluster factor: it keeps the value in force.
	for(const char *version : { "0.120.7", "0.112.7" }) {
		SCOPED_TRACE(version);
		for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
			// Writing and reading use the same static members. The reader therefore first
			// overwrites values, so that a match afterwards has to come from the file and not from
			// what was still in memory.
			ASSERT_TRUE(write_then_read(dir.file("rules.sve"), mode, version,
				[](loadsave_t &f) { stadt_t::cityrules_rdwr(&f); },
				[](loadsave_t &f) {
					reset();
					// 99 is neither the 7 that is saved nor the 10 of reset(), which tells a
					// loaded value from one left alone: 0.120.7 must bring 7, 0.112.7 must leave
					// 99.
					stadt_t::cluster_factor = 99;
					stadt_t::res_neighbour_score[2] = 0;
					stadt_t::cityrules_rdwr(&f);
				}));
			EXPECT_EQ(stadt_t::cluster_factor, std::string(version) == "0.120.7" ? 7 : 99);
			EXPECT_EQ(stadt_t::renovation_percentage, 33u);
			EXPECT_EQ(stadt_t::min_building_density, 41u);
			EXPECT_EQ(stadt_t::ind_start_score, 1);
			EXPECT_EQ(stadt_t::com_neighbour_score[2], 8);
			EXPECT_EQ(stadt_t::res_neighbour_score[2], 12);
			ASSERT_EQ(stadt_t::house_rules.get_count(), 2u);
			EXPECT_EQ(stadt_t::house_rules[0]->chance, 5);
			EXPECT_EQ(entries_of(*stadt_t::house_rules[0]), houses[0]);
			EXPECT_EQ(entries_of(*stadt_t::house_rules[1]), houses[1]);
			ASSERT_EQ(stadt_t::road_rules.get_count(), 1u);
			EXPECT_EQ(entries_of(*stadt_t::road_rules[0]), road);
			// A pass with the older version ends with 99 in force; this puts the value of the
			// rules file back before the next pass writes.
			stadt_t::cluster_factor = 7;
		}
	}
}

TEST_F(CityRules, CountsBeyondTheGridOrTheFileAreRefused)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// A rule claiming more entries than the 7 x 7 grid has cells, and a
	// rule list far longer than the file.
	const struct { uint32 rules; uint32 entries; const char *fault; } cases[] = {
		{ 1, 50, "savegame corrupt: 50 entries in a city growth rule" },
		{ 0x7FFFFFFF, 0, "savegame corrupt: 2147483647 city growth rules" },
		{ 60000, 0, "savegame corrupt: 0 entries in a city growth rule" },
	};
	// With 60000 the length of the list is accepted and the refusal comes from a rule instead: the
	// writer puts nothing after the count, and the rule's entries are reported as 0.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.fault);
		const std::string path = dir.file("bad.sve");
		EXPECT_DEATH(write_then_read(path, loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) {
				// The writer imitates the layout cityrules_rdwr() reads: three longs, twelve
				// shorts, then the number of house rules. A change to that layout has to be
				// repeated here, or the corrupt count lands in another field.
				sint32 l = 0;
				for(int i = 0; i < 3; i++) {
					f.rdwr_long(l);
				}
				sint16 s = 0;
				for(int i = 0; i < 12; i++) {
					f.rdwr_short(s);
				}
				uint32 n = c.rules;
				f.rdwr_long(n);
				if(c.entries) {
					// A rule begins with a short, followed by its entry count. The 50 is one more
					// than the 7 * 7 = 49 cells of the grid.
					f.rdwr_short(s);
					uint32 e = c.entries;
					f.rdwr_long(e);
				}
			},
			[](loadsave_t &f) { stadt_t::cityrules_rdwr(&f); }),
			fatal_pattern("stadt_t::cityrules_rdwr()", c.fault));
	}
}


namespace {

// A flat 12 x 12 map with a road, a stop, a house and a slope.
class CityRulePatterns : public ::testing::Test
{
protected:
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(12, 12, o);
	}

	// Entries are given in grid cells with (3,3) as the centre, already shifted, unlike the text
	// of a rules file. The chance stays at the rule's initial value.
	static rule_t rule(std::initializer_list<rule_entry_t> entries)
	{
		rule_t r;
		for(const rule_entry_t &e : entries) {
			r.rule.append(e);
		}
		return r;
	}
};

} // namespace


TEST_F(CityRulePatterns, AnEmptyPatternHoldsInsideTheMapAndCellsOutsideNeverHold)
{
	const rule_t any = rule({});
	// Cells three squares out in all four directions.
	const rule_t reach = rule({ { 3, 0, 'U' }, { 6, 3, 'U' }, { 3, 6, 'U' }, { 0, 3, 'U' } });
	for(sint16 y = 0; y < 12; y++) {
		for(sint16 x = 0; x < 12; x++) {
			EXPECT_TRUE(stadt_t::bewerte_loc(koord(x, y), any, 0));
			const bool inside = x >= 3 && y >= 3 && x <= 8 && y <= 8;
			// Reaching three squares each way on a 12 x 12 map needs x and y between 3 and 8. The
			// pattern looks the same in all four rotations, yet the score is 1 and not 4: matching
			// rotations do not add up.
			EXPECT_EQ(stadt_t::bewerte_pos(koord(x, y), reach), inside ? 1 : 0) << x << "," << y;
		}
	}
}

TEST_F(CityRulePatterns, TheRotationsTurnTheCellsAroundTheCentre)
{
	// A slope that admits no way, two squares north of (5,5).
	w->set_land(koord(5, 3), 0, slope_t::southwest);
	// Guards the premise of the test: 'u' is to hold on this square because its slope has neither
	// way flag. If the slope allowed a way, the checks below would mean nothing.
	ASSERT_EQ(slope_t::flags[w->surface(koord(5, 3))->get_grund_hang()] & (slope_t::way_ns | slope_t::way_ew), 0);
	const rule_t r = rule({ { 3, 1, 'u' } });
	// (3,1) turned: 90 gives (1,3), 180 (3,5), 270 (5,3).
	const struct { koord pos; int rotation; } holds[] = {
		{ koord(5, 5), 0 }, { koord(7, 3), 90 }, { koord(5, 1), 180 }, { koord(3, 3), 270 },
	};
	for(const auto &h : holds) {
		SCOPED_TRACE(h.rotation);
		// Each position sees the slope through one rotation only. From (7,3), for instance, the
		// cell (1,3) lies two squares west, which is (5,3), so 90 holds and the other three fail.
		for(int rotation : { 0, 90, 180, 270 }) {
			EXPECT_EQ(stadt_t::bewerte_loc(h.pos, r, rotation), rotation == h.rotation);
		}
		EXPECT_EQ(stadt_t::bewerte_pos(h.pos, r), 1);
	}
	// From (6,6) the four turned cells are (6,4), (4,6), (6,8) and (8,6), and none of them is the
	// slope.
	EXPECT_EQ(stadt_t::bewerte_pos(koord(6, 6), r), 0);
	// The same square passes the opposite flag everywhere else.
	EXPECT_TRUE(stadt_t::bewerte_loc(koord(6, 6), rule({ { 3, 1, 'U' }, { 3, 2, 'H' }, { 3, 4, 'T' }, { 4, 3, 'S' }, { 2, 3, 'n' } }), 0));
	// One failing entry rejects the whole pattern: 'U' holds on the flat square, but 'h' does not
	// hold on the bare one beside the centre.
	EXPECT_FALSE(stadt_t::bewerte_loc(koord(6, 6), rule({ { 3, 1, 'U' }, { 3, 2, 'h' } }), 0));
	EXPECT_FALSE(stadt_t::bewerte_loc(koord(6, 6), rule({ { 3, 1, 's' } }), 0));
	EXPECT_FALSE(stadt_t::bewerte_loc(koord(6, 6), rule({ { 3, 1, 't' } }), 0));
}

TEST_F(CityRulePatterns, ARuleOfChanceZeroIsTriedOneTimeInEight)
{
	// A pattern that holds everywhere: the best road moves at the first try
	// that draws 0, and from then on nothing scores higher.
	const rule_t any = rule({});
	// A fixed seed makes the number of tries the same in each run.
	setkelrand(1234, 0);
	int tried = 0;
	const int rounds = 8000;
	for(int i = 0; i < rounds; i++) {
		// A new city per round starts without a best site, so a score of 1 can only come from this
		// round's single try.
		stadt_t *city = new stadt_t(nullptr, koord(1, 1), 0);
		city->reset_best_sites(koord(0, 0));
		// The second argument is the range of the draw; with a chance of 0 it is 8, so one draw in
		// eight goes on to test the pattern.
		city->bewerte_strasse(koord(4, 4), any.chance + 8, any);
		city->bewerte_haus(koord(5, 5), 16, any);
		if(city->get_best_road().score == 1) {
			EXPECT_EQ(city->get_best_road().pos, koord(4, 4));
			tried++;
		}
		delete city;
	}
	// About 8000 / 8 = 1000 tries are expected, and the limits accept 801 to 1199.
	EXPECT_GT(tried, rounds / 8 - rounds / 40);
	EXPECT_LT(tried, rounds / 8 + rounds / 40);
}

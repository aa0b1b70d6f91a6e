// The script classes world, attraction_list_x, tile_x, tile_object_list_x
// and square_x in a scenario instance on the hand-built test map.

#include "world_tiles_fixture.h"

#include "dataobj/environment.h"
#include "kelcity.h"
#include "kelhalt.h"
#include "script/api/api_command.h"

namespace {

using namespace script_api;

TEST_F(WorldTilesScriptTest, EveryTileAndSquareMethodOnTheTestMap)
{
	build_map();
	start_instance();
	expect_golden("tiles", run_file("tiles"));
}

TEST_F(WorldTilesScriptTest, EveryWorldMethod)
{
	build_map();
	// The script needs a company it can remove without touching 0 and 1, so slot 3 is filled
	// before the instance starts.
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	start_instance();
	expect_golden("world", run_file("world"));
	// The company that existed is gone; the others are as they were.
	EXPECT_EQ(company(3), nullptr);
	EXPECT_NE(company(0), nullptr);
	EXPECT_NE(company(1), nullptr);
}

TEST_F(WorldTilesScriptTest, EveryMethodRefusesWrongArguments)
{
	build_map();
	start_instance();
	expect_golden("arguments", run_file("arguments"));
}

// The script object stands for one particular tree, not for whichever tree is first on the tile at
// the moment. `found` is a global, so it outlives the code that set it and later eval calls can
// ask about it.
TEST_F(WorldTilesScriptTest, FindObjectGivesTheFirstOfItsType)
{
	build_map();
	start_instance();
	HSQUIRRELVM vm = script->get_vm();
	const std::string code = "found <- tile_x(1, 1, 0).find_object(mo_tree)";
	ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "find", SQTrue)));
	sq_pushroottable(vm);
	// No return value is asked for, so the compiled closure is all that is left for the pop below.
	ASSERT_TRUE(SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 10000)));
	sq_poptop(vm);
	EXPECT_EQ(eval("found.is_valid()"), "true");
	// The second tree going leaves it; the first tree going ends it.
	delete ground(1, 1)->obj_bei(1);
	EXPECT_EQ(eval("found.is_valid()"), "true");
	// Index 0 is still the tree that was found. Its handle does not move on to the remaining third
	// tree, which a new find_object does give.
	delete ground(1, 1)->obj_bei(0);
	EXPECT_EQ(eval("found.is_valid()"), "false");
	EXPECT_EQ(eval("tile_x(1, 1, 0).find_object(mo_tree).is_valid()"), "true");
}

// build_map is left out because its own stone circle at (4,6) would add to the counts. The
// buildings go up after the instance has started, so the list has to follow the world and not a
// state taken at the start.
TEST_F(WorldTilesScriptTest, AttractionsAreVisitedOncePerBuilding)
{
	start_instance();
	EXPECT_EQ(eval("(function() { local n = 0; foreach(a in world.get_attraction_list()) n++; return n })()"), "0");
	// An index past the end of the list reads as null and raises no error.
	EXPECT_EQ(eval("world.get_attraction_list()[0]"), "null");
	const building_desc_t *circle = hausbauer_t::get_desc("Stone circle");
	ASSERT_NE(circle, nullptr);
	ASSERT_NE(hausbauer_t::build(nullptr, ground(2, 2)->get_pos(), 0, circle), nullptr);
	ASSERT_NE(hausbauer_t::build(nullptr, ground(5, 5)->get_pos(), 0, circle), nullptr);
	// Collecting the indices, not just counting, shows that the iteration starts at 0 and has no
	// gaps.
	EXPECT_EQ(eval("(function() { local n = []; foreach(i, a in world.get_attraction_list()) n.append(i); return n })()"),
	          "[0, 1]");
	EXPECT_EQ(eval("world.get_attraction_list().get_count()"), "2");
}

TEST_F(WorldTilesScriptTest, TheNearestCityIsGivenByItsPosition)
{
	start_instance();
	EXPECT_EQ(eval("world.find_nearest_city(coord(1, 1))"), "null");
	stadt_t *city = new stadt_t(world().get_public_player(), koord(5, 2), 0);
	world().add_city(city);
	for(uint8 rotation = 0; rotation < 4; rotation++) {
		coordinate_transform_t::set_rotation(rotation);
		// get_pos() is in world coordinates, and the copy is turned to what the script should see.
		// coord(1, 1) is a script position and so means another square in each rotation, but with
		// a single city the answer stays the same one.
		koord k = city->get_pos();
		coordinate_transform_t::koord_w2sq(k);
		EXPECT_EQ(eval("world.find_nearest_city(coord(1, 1))"),
		          "city_x(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")")
			<< (int)rotation;
	}
	coordinate_transform_t::set_rotation(0);
	// Columns run from 0 to 7, so 8 is the first one outside. A position off the map has no
	// nearest city, although the city is there.
	EXPECT_EQ(eval("world.find_nearest_city(coord(8, 1))"), "null");
	EXPECT_EQ(eval("world.find_nearest_city(coord(-1, -1))"), "null");
}

TEST_F(WorldTilesScriptTest, StatisticsHaveTwelveValuesInAYoungWorld)
{
	start_instance();
	// The length must be twelve for the plain and the yearly series alike, although the test does
	// not step the world to fill them.
	for(const char *name : {"get_citizens", "get_year_citizens", "get_transported_goods", "get_year_ratio_mail"}) {
		EXPECT_EQ(eval(std::string("world.") + name + "().len()"), "12") << name;
	}
}

TEST_F(WorldTilesScriptTest, TheTimeCarriesTheTickCounters)
{
	start_instance();
	// The expected text reads the counters straight from the world. Nothing steps the world before
	// the script reads them too, so an exact match can be asked for.
	const std::string expected = "{raw=" + std::to_string(world().get_current_month()) + " ticks=" +
	                             std::to_string(world().get_ticks()) + " per_month=" +
	                             std::to_string(world().ticks_per_world_month()) + " next=" +
	                             std::to_string(world().get_next_month_ticks()) + "}";
	EXPECT_EQ(eval("world.get_time()"), expected);
}

TEST_F(WorldTilesScriptTest, ACompanyThatDoesNotExistIsNotRemoved)
{
	start_instance();
	struct {
		const char *arg;
		// 6 is an empty slot, while 15 and 200 lie above the last company number, 14. The one case
		// that changes the world comes last, after the refusals.
		const char *result;
	} cases[] = {{"player_x(6)", "false"}, {"player_x(15)", "false"}, {"player_x(200)", "false"}, {"player_x(0)", "true"}};
	for(const auto &c : cases) {
		EXPECT_EQ(eval(std::string("world.remove_player(") + c.arg + ")"), c.result) << c.arg;
	}
	EXPECT_NE(company(1), nullptr);
	// Removing slot 0 gives it a new human company.
	EXPECT_NE(company(0), nullptr);
}

// The script position of a world position, as script text "x, y".
std::string script_xy(koord k)
{
	// Uses the rotation in force at the time of the call, so the text must be built after
	// set_rotation and not kept for the next pass. `k` is a copy, and the caller's position stays
	// as it was.
	coordinate_transform_t::koord_w2sq(k);
	return std::to_string(k.x) + ", " + std::to_string(k.y);
}

TEST_F(WorldTilesScriptTest, TurnedCoordinatesAnswerForTheSameGround)
{
	build_map();
	start_instance();
	// The map and the instance are made once; what turns is the scripts' view of them, so each
	// pass must find the same objects again.
	for(uint8 rotation = 0; rotation < 4; rotation++) {
		SCOPED_TRACE((int)rotation);
		coordinate_transform_t::set_rotation(rotation);
		EXPECT_EQ(eval("tile_x(" + script_xy(koord(2, 1)) + ", 0).get_text()"), "\"Meadow\"");
		EXPECT_EQ(eval("tile_x(" + script_xy(koord(6, 6)) + ", 0).is_water()"), "true");
		EXPECT_EQ(eval("tile_object_list_x(" + script_xy(koord(1, 1)) + ", 0).get_count()"), "3");
		EXPECT_EQ(eval("square_x(" + script_xy(koord(5, 6)) + ").get_tile_at_height(1)"),
		          "tile_x(" + script_xy(koord(5, 6)) + ", 1)");
		// Slopes and directions are turned like the positions.
		sint8 slope = slope_t::north;
		coordinate_transform_t::slope_w2sq(slope);
		// The number passes through uint8 because the script reports a slope as an unsigned value.
		EXPECT_EQ(eval("tile_x(" + script_xy(koord(7, 7)) + ", 0).get_slope()"), std::to_string((int)(uint8)slope));
		// The one-way road at (4, 3) is open to the west only.
		ribi_t::ribi west = ribi_t::west;
		coordinate_transform_t::ribi_w2sq(west);
		const std::string one_way = "tile_x(" + script_xy(koord(4, 3)) + ", 0)";
		EXPECT_EQ(eval(one_way + ".get_way_dirs_masked(wt_road)"), std::to_string((int)west));
		// Position and direction must turn together: if one of them stayed unturned, the neighbour
		// would not be the tile at (3,3).
		EXPECT_EQ(eval(one_way + ".get_neighbour(wt_road, " + std::to_string((int)west) + ")"),
		          "tile_x(" + script_xy(koord(3, 3)) + ", 0)");
	}
}

TEST_F(WorldTilesScriptTest, TheMapSizeIsTurnedWithTheScript)
{
	// The old world has to go first. The assignment alone would build the new world while the old
	// one still existed.
	demo.reset();
	demo = std::make_unique<demo_pak_world_t>(256, 128);
	ASSERT_TRUE(demo->loaded);
	start_instance();
	// The sides differ so that a swap is visible: an odd rotation exchanges width and height.
	const struct {
		uint8 rotation;
		const char *size;
	} cases[] = {{0, "(256, 128)"}, {1, "(128, 256)"}, {2, "(256, 128)"}, {3, "(128, 256)"}};
	for(const auto &c : cases) {
		coordinate_transform_t::set_rotation(c.rotation);
		EXPECT_EQ(eval("world.get_size()"), c.size) << (int)c.rotation;
	}
	// The loop leaves rotation 3, where the map is 128 wide and coord(255, 127) would lie outside.
	coordinate_transform_t::set_rotation(0);
	EXPECT_EQ(eval("world.is_coord_valid(coord(256, 0))"), "false");
	EXPECT_EQ(eval("world.is_coord_valid(coord(255, 127))"), "true");
	EXPECT_EQ(eval("world.is_coord_valid(coord(255, 128))"), "false");
}

// remove_object gives null on success and the tool's message as a quoted string on refusal. A
// player that is no company raises a script error instead, which eval marks with "! ".
TEST_F(WorldTilesScriptTest, RemoveObjectClicksTheRemoverWithTheTypeInEightBits)
{
	build_map();
	start_instance();
	// A large balance keeps the cost of removal from being a reason for a refusal.
	company(0)->get_finance()->set_account_balance(100000000);
	// 300 is 44 in eight bits: a type that nothing here has.
	EXPECT_EQ(eval("tile_x(1, 1, 0).remove_object(player_x(0), 300)"), "\"Requested object not found.\"");
	EXPECT_EQ(ground(1, 1)->obj_count(), 3);
	// 256 is 0, which names no type: the remover takes what is there.
	EXPECT_EQ(eval("tile_x(1, 1, 0).remove_object(player_x(0), 256)"), "null");
	// Just a drop is asked for; how many objects one click takes is left open.
	EXPECT_LT(ground(1, 1)->obj_count(), 3);
	// A height no ground has clicks the surface; the label of company 2
	// goes for company 2 only.
	EXPECT_EQ(eval("tile_x(3, 1, 9).remove_object(player_x(0), mo_label)"),
	          "\"Der Besitzer erlaubt das Entfernen nicht\"");
	EXPECT_NE(ground(3, 1)->suche_obj(obj_t::label), nullptr);
	EXPECT_EQ(eval("tile_x(3, 1, 9).remove_object(player_x(2), mo_label)"), "null");
	EXPECT_EQ(ground(3, 1)->suche_obj(obj_t::label), nullptr);
	// A player number above 14 is no company.
	EXPECT_EQ(eval("tile_x(1, 1, 0).remove_object(player_x(20), 0)"), "! Called tool with player == null");
}

TEST_F(WorldTilesScriptTest, TheTypeLogListsEverySignatureOfTheWorldAndItsTiles)
{
	const uint8 level = env_t::verbose_debug;
	// Signatures are logged while the classes are being registered, so the level is raised just
	// around the start. A failed assertion inside start_instance returns from the helper alone, so
	// the old level is restored even then.
	env_t::verbose_debug = 2;
	start_instance();
	env_t::verbose_debug = level;
	const std::string log = temp_dir_t::read(dir.file("squirrel_types_scenario.awk"));
	EXPECT_EQ(log.find("not found"), std::string::npos);
	std::string ours;
	size_t at = 0;
	while(at < log.size()) {
		const size_t end = log.find('\n', at);
		const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
		// The opening quote and the "::" tie the match to the whole class name, so a longer name
		// that ends in one of these is not taken.
		for(const char *cls : {"\"tile_x::", "\"tile_object_list_x::", "\"square_x::", "\"world::", "\"attraction_list_x::"}) {
			if(line.find(cls) != std::string::npos) {
				ours += line;
			}
		}
		// A last line without a newline must end the loop here: npos + 1 wraps to 0 and would
		// start the log over without end.
		at = end == std::string::npos ? log.size() : end + 1;
	}
	expect_golden("types", ours);
}

} // namespace

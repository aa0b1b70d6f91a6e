// The script classes simple_heap_x, way_planner_x and bridge_planner_x on a
// 16 x 16 world of the demo pakset, in the script instance of company 4 and
// in a scenario's instance; the native heap on its own for its array.

#include "script_api_fixture.h"
#include "script/api/api.h"
#include "script/api/api_pathfinding.h"
#include "script/api_function.h"
#include "script/script.h"

#include "bauer/brueckenbauer.h"
#include "boden/wege/schiene.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "kelsys.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace script_api;

constexpr uint8 SCRIPT_COMPANY = 4;

// A running scripted scenario without a script: only its rules count.
class rules_scenario_t : public scenario_t
{
public:
	explicit rules_scenario_t(karte_t *w) : scenario_t(w) { what_scenario = SCRIPTED; }
};

class ScriptPathfindingTest : public demo_script_api_test_t {
protected:
	ScriptPathfindingTest() : demo_script_api_test_t("pathfinding", 16, 16) {}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(demo_script_api_test_t::SetUp());
		ASSERT_NE(world().get_player(0), nullptr);
		ASSERT_EQ(world().init_new_player(SCRIPT_COMPANY, 1), nullptr);
	}

	void TearDown() override
	{
		script.reset();
		if(demo) {
			world().set_scenario(nullptr);
		}
		demo_script_api_test_t::TearDown();
	}

	// Company 4 may not build roads on (8, 8) to (9, 9); water at (12, 3).
	void build_planner_map()
	{
		auto *scenario = new rules_scenario_t(&world());
		world().set_scenario(scenario);
		scenario->forbid_way_tool_rect(SCRIPT_COMPANY, TOOL_BUILD_WAY | GENERAL_TOOL, road_wt, koord(8, 8), koord(9, 9),
		                               "No roads here");
		demo->w.set_water(koord(12, 3), 0, -2);
	}

	// Row 12: a road from (2, 12) ending at (3, 12), a track from north to
	// south on x = 5 and a road from (7, 12) to (8, 12): a bridge may leave
	// the road's end eastwards.
	void build_bridge_map()
	{
		const way_desc_t *road = way_builder_t::get_desc("country_road");
		const way_desc_t *track = way_builder_t::get_desc("track");
		ASSERT_TRUE(road && track);
		auto lay_road = [&](sint16 x, ribi_t::ribi dirs) {
			strasse_t *s = new strasse_t();
			s->set_desc(road);
			ground(x, 12)->neuen_weg_bauen(s, dirs, world().get_player(0));
		};
		lay_road(2, ribi_t::east);
		lay_road(3, ribi_t::west);
		lay_road(7, ribi_t::east);
		lay_road(8, ribi_t::west);
		for(sint16 y = 10; y <= 14; y++) {
			schiene_t *s = new schiene_t();
			s->set_desc(track);
			ground(5, y)->neuen_weg_bauen(s, y == 10 ? ribi_t::south : y == 14 ? ribi_t::north : ribi_t::northsouth,
			                              world().get_player(0));
		}
	}

	// An instance set up as its owner does; the scenario acts for no company,
	// the other for company 4.
	void start_instance(bool scenario)
	{
		start_script(scenario, "", scenario ? "script-scenario.log" : "script-ai.log");
	}

	// Runs code at the top level; false when it fails.
	bool run(const std::string &code)
	{
		HSQUIRRELVM vm = script->get_vm();
		if(SQ_FAILED(sq_compilebuffer(vm, code.data(), (SQInteger)code.size(), "code", SQTrue))) {
			return false;
		}
		sq_pushroottable(vm);
		const bool ok = SQ_SUCCEEDED(sq_call_restricted(vm, 1, SQFalse, SQTrue, 10000000));
		sq_poptop(vm);
		return ok;
	}

	// A world position as the script sees it, "(x, y, z)".
	static std::string script_pos(koord3d pos)
	{
		if(pos == koord3d::invalid) {
			return "(-1, -1, -1)";
		}
		koord k = pos.get_2d();
		coordinate_transform_t::koord_w2sq(k);
		return "(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ", " + std::to_string(pos.z) + ")";
	}

};

TEST_F(ScriptPathfindingTest, TheHeapPopsByWeightWithTheLatestOfEqualWeightsFirst)
{
	start_instance(false);
	expect_golden("heap", run_file("heap"));
}

TEST_F(ScriptPathfindingTest, TheHeapArrayGrowsOnceForItsFourThousandNinetySixthNode)
{
	script_heap_t heap;
	EXPECT_EQ(heap.get_capacity(), 4096u);
	// Weights falling, so that every node rises to the root.
	for(sint32 i = 0; i < 4095; i++) {
		ASSERT_TRUE(heap.insert(10000 - i, i));
	}
	EXPECT_EQ(heap.get_capacity(), 4096u);
	ASSERT_TRUE(heap.insert(-1, 4095));
	EXPECT_EQ(heap.get_capacity(), 8192u);
	EXPECT_EQ(heap.get_count(), 4096u);
	sint32 last = INT32_MIN;
	for(uint32 i = 0; i < 4096; i++) {
		const heap_node_t n = heap.pop();
		EXPECT_LE(last, n.weight) << i;
		last = n.weight;
	}
	EXPECT_TRUE(heap.empty());
	// Clearing keeps the array for the next search.
	heap.insert(1, 1);
	heap.clear();
	EXPECT_TRUE(heap.empty());
	EXPECT_EQ(heap.get_capacity(), 8192u);
}

TEST_F(ScriptPathfindingTest, TheHeapArrayIsChargedToTheScriptAndCannotGrowBeyondItsLimit)
{
	SQAllocAccount account;
	{
		SQAllocScope scope(&account);
		script_heap_t heap;
		EXPECT_EQ(account.used, 4096u * sizeof(heap_node_t));
		// Room for the array there is, not for one twice its size.
		account.limit = account.used + 4096u * sizeof(heap_node_t);
		for(sint32 i = 0; i < 4095; i++) {
			ASSERT_TRUE(heap.insert(i, i));
		}
		EXPECT_FALSE(heap.insert(5, 5));
		EXPECT_EQ(heap.get_count(), 4095u);
		EXPECT_EQ(heap.get_capacity(), 4096u);
		EXPECT_EQ(heap.pop().weight, 0);
		account.limit = 0;
		EXPECT_TRUE(heap.insert(5, 5));
		EXPECT_TRUE(heap.insert(6, 6));
		EXPECT_EQ(account.used, 8192u * sizeof(heap_node_t));
	}
	EXPECT_EQ(account.used, 0u);

	// In a script the refusal is an error of insert; the heap stays usable.
	start_instance(false);
	ASSERT_TRUE(run("h <- simple_heap_x(); caught <- null; stored <- 0"));
	{
		SQAllocAccount full;
		full.limit = 1;
		SQAllocScope scope(&full);
		EXPECT_TRUE(run("try { for(local i = 0; i < 5000; i++) { h.insert(i, i); stored = i + 1 } } catch(e) { caught = e }"));
	}
	EXPECT_EQ(eval("caught"), "\"out of memory\"");
	EXPECT_EQ(eval("stored"), "4095");
	EXPECT_EQ(eval("h.len()"), "4095");
	EXPECT_EQ(eval("h.pop()"), "{weight=0 value=0}");
}

TEST_F(ScriptPathfindingTest, ACompanyScriptPlansForItsOwnCompany)
{
	build_planner_map();
	start_instance(false);
	expect_golden("planner_ai", run_file("planner"));
}

TEST_F(ScriptPathfindingTest, AScenarioPlansForTheCompanyItNames)
{
	build_planner_map();
	start_instance(true);
	expect_golden("planner_scenario", run_file("planner"));
}

TEST_F(ScriptPathfindingTest, APlannerOfARemovedCompanyRefusesEveryStep)
{
	ASSERT_EQ(world().init_new_player(2, 1), nullptr);
	start_instance(true);
	ASSERT_TRUE(run("p <- way_planner_x(player_x(2)); p.set_build_types(way_desc_x(\"country_road\"))"));
	const std::string step = "p.is_allowed_step(tile_x(2, 2, 0), tile_x(3, 2, 0))";
	EXPECT_EQ(eval(step), "true");
	world().remove_player(2);
	ASSERT_EQ(world().get_player(2), nullptr);
	EXPECT_EQ(eval(step), "false");
	// A company founded in the slot is planned for, with the same way.
	ASSERT_EQ(world().init_new_player(2, 1), nullptr);
	EXPECT_EQ(eval(step), "true");
}

TEST_F(ScriptPathfindingTest, TheBridgeEndIsFoundInTheWorldsDirections)
{
	build_bridge_map();
	const bridge_desc_t *bridge = bridge_builder_t::get_desc("Road bridge");
	ASSERT_NE(bridge, nullptr);
	const koord3d start = ground(3, 12)->get_pos();
	const char *error = nullptr;
	sint8 height = 0;
	const koord3d east_end = bridge_builder_t::find_end_pos(world().get_player(0), start, koord::east, bridge, error,
	                                                        height, false, 0, false);
	ASSERT_EQ(east_end, koord3d(7, 12, 0)) << (error ? error : "");
	// Asked for 12 tiles at least, the search goes on past the road.
	const koord3d long_end = bridge_builder_t::find_end_pos(world().get_player(0), start, koord::east, bridge, error,
	                                                        height, false, 12, false);
	ASSERT_NE(long_end, east_end);
	start_instance(false);

	for(uint8 rotation = 0; rotation < 4; rotation++) {
		SCOPED_TRACE((int)rotation);
		coordinate_transform_t::set_rotation(rotation);
		const std::string from = "coord3d" + script_pos(start);
		struct {
			// "@" stands for the start in script coordinates
			const char *args;
			koord3d end;
		} cases[] = {
			// dir is a world direction, whatever the script's rotation
			{"player_x(0), @, 2, bridge_desc_x(\"Road bridge\"), 0", east_end},
			{"player_x(0), @, 258, bridge_desc_x(\"Road bridge\"), 0", east_end},
			{"player_x(0), @, 2, bridge_desc_x(\"Road bridge\"), -5", east_end},
			{"player_x(0), @, 8, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 1, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			// none but a single direction walks anywhere
			{"player_x(0), @, 0, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 3, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 10, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 14, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 15, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, -2, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			// no bridge, no company, no start
			{"player_x(0), @, 2, null, 0", koord3d::invalid},
			{"player_x(0), @, 2, bridge_desc_x(\"none\"), 0", koord3d::invalid},
			{"player_x(15), @, 2, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(6), @, 2, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), coord3d(-1, -1, -1), 2, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), coord(3, 12), 2, bridge_desc_x(\"Road bridge\"), 0", koord3d::invalid},
			{"player_x(0), @, 2, bridge_desc_x(\"Road bridge\"), 12", long_end},
		};
		for(const auto &c : cases) {
			std::string args = c.args;
			const size_t at = args.find('@');
			if(at != std::string::npos) {
				args.replace(at, 1, from);
			}
			EXPECT_EQ(eval("bridge_planner_x.find_end(" + args + ")"), script_pos(c.end)) << args;
		}
	}
}

TEST_F(ScriptPathfindingTest, EveryMethodRefusesWrongArguments)
{
	build_bridge_map();
	start_instance(false);
	expect_golden("arguments", run_file("arguments"));
}

TEST_F(ScriptPathfindingTest, TheTypeLogListsEverySignatureOfThePathFinding)
{
	const uint8 level = env_t::verbose_debug;
	env_t::verbose_debug = 2;
	start_instance(false);
	env_t::verbose_debug = level;
	const std::string log = temp_dir_t::read(dir.file("squirrel_types_ai.awk"));
	std::string ours;
	size_t at = 0;
	while(at < log.size()) {
		const size_t end = log.find('\n', at);
		const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
		for(const char *cls : {"\"simple_heap_x::", "\"way_planner_x::", "\"bridge_planner_x::"}) {
			if(line.find(cls) != std::string::npos) {
				ours += line;
			}
		}
		at = end == std::string::npos ? log.size() : end + 1;
	}
	expect_golden("types", ours);
}

} // namespace

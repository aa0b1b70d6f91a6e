#include "script/script_api_env.h"

namespace {

using ApiConstTest = ScriptApiTest;

TEST_F(ApiConstTest, ConstantsAreThereWhenScriptsCompile)
{
	// The compiler puts the value in: a root slot of the same name does not
	// change it.
	run("getroottable().tool_build_way <- 1\nseen <- tool_build_way * 2");
	EXPECT_EQ(eval_int("seen"), 2 * 4110);
	struct {
		const char *name;
		SQInteger value;
	} cases[] = {
		{"tool_remover", 4097}, {"tool_plant_tree", 4107}, {"tool_remove_wayobj", 4129},
		{"tool_set_climate", 4135}, {"tool_increase_industry", 8195}, {"tool_set_traffic_level", 8215},
		{"dialog_edit_factory", 16404}, {"dialog_enlarge_map", 16408}, {"wt_all", -1}, {"wt_power", 128},
		{"st_runway", 1}, {"st_tram", 7}, {"player_all", 15}, {"mo_tree", 1}, {"mo_depot_narrowgauge", 31},
		{"mo_moving_object", 82}, {"CARUNITS_PER_TILE", 16}, {"cl_water", 0}, {"cl_arctic", 7},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(eval_int(c.name), c.value) << c.name;
	}
	EXPECT_EQ(eval_int("wt_all == wt_invalid && st_elevated == st_runway ? 1 : 0"), 1);
	// The constants live in the constant table.
	EXPECT_EQ(eval_int("\"tool_remover\" in getroottable() ? 1 : 0"), 0);
	EXPECT_EQ(eval_int("\"tool_build_way\" in getconsttable() ? 1 : 0"), 1);
}

} // namespace

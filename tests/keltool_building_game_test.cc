// The building tools in the running game: a click on the end of a road
// builds the depot facing the road and hands the cursor back to the query
// tool; the factory tool founds factories and the link tool joins them.

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "keldepot.h"
#include "kelfab.h"
#include "keltool.h"
#include "kelworld.h"
#include "dataobj/settings.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"

namespace {

class DepotToolGame : public game_harness_t
{
protected:
	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }
};

} // namespace


TEST_F(DepotToolGame, ClickingARoadEndBuildsADepotFacingTheRoad)
{
	// A failed ASSERT in here leaves only the lambda, not the test function.
	in_own_process([&] {
		ASSERT_TRUE(start());
		const int length = 4;
		const koord west = find_grass_band(world(), length, 0);
		ASSERT_NE(west, koord::invalid);
		player_t *company = world()->get_player(0);
		for(int x = 0; x < length; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(way_builder_t::get_desc("country_road"));
			// The four squares in a row get these directions: the first only east, the two in the
			// middle west and east, the last only west. The first is therefore a road end open to
			// the east.
			ground(koord((sint16)(west.x + x), west.y))->neuen_weg_bauen(s,
				(ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)), company);
		}
		const building_desc_t *desc = hausbauer_t::get_desc("RoadDepot");
		ASSERT_NE(desc, nullptr);
		ASSERT_NE(desc->get_builder(), nullptr) << "the registry made a tool for the depot";
		world()->set_tool(desc->get_builder(), company);
		// The selection and the clicks are given frames to take effect before the next step relies
		// on them.
		step_frames(2);
		// Taken after the selection, so the difference below is the click's cost alone.
		const sint64 before = company->get_finance()->get_account_balance();

		click_at(ground(west)->get_pos());
		step_frames(2);
		const depot_t *depot = ground(west)->get_depot();
		ASSERT_NE(depot, nullptr);
		EXPECT_EQ(depot->get_tile()->get_layout(), 1) << "the road leaves to the east";
		EXPECT_EQ(depot->get_owner(), company);
		EXPECT_LT(company->get_finance()->get_account_balance(), before);
		// The query tool has replaced the depot tool, so the second attempt below has to select it
		// again.
		EXPECT_EQ(world()->get_tool(0)->get_id(), (uint16)(TOOL_QUERY | GENERAL_TOOL));

		// The middle of the road continues both ways: refused.
		world()->set_tool(desc->get_builder(), company);
		step_frames(2);
		click_at(ground(koord((sint16)(west.x + 1), west.y))->get_pos());
		step_frames(2);
		EXPECT_EQ(ground(koord((sint16)(west.x + 1), west.y))->get_depot(), nullptr);
	});
}


TEST_F(DepotToolGame, FactoriesAreFoundedAndLinkedByClicks)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord row = free_row(6);
		ASSERT_NE(row, koord::invalid);
		// The mill stands at the far end of the six free squares, 5 east of the forest.
		const koord forest_at = row, mill_at((sint16)(row.x + 5), row.y);
		player_t *company = world()->get_player(0);
		tool_t *founder = tool_t::general_tool[TOOL_BUILD_FACTORY];
		ASSERT_NE(founder, nullptr);
		const sint64 before = company->get_finance()->get_account_balance();
		// In "00,Sawmill" the second digit asks for layout 0; no number stands before the comma,
		// so the factory keeps its own production.
		for(const auto &[name, at] : { std::pair{ "00,Timber forest", forest_at }, std::pair{ "00,Sawmill", mill_at } }) {
			// The parameter is set before the tool is selected, since the same tool founds both
			// factories.
			founder->default_param = name;
			world()->set_tool(founder, company);
			step_frames(2);
			click_at(surface(at));
			step_frames(2);
		}
		fabrik_t *forest = fabrik_t::get_fab(forest_at);
		fabrik_t *mill = fabrik_t::get_fab(mill_at);
		ASSERT_NE(forest, nullptr);
		ASSERT_NE(mill, nullptr);
		EXPECT_STREQ(forest->get_desc()->get_name(), "Timber forest");
		EXPECT_STREQ(mill->get_desc()->get_name(), "Sawmill");
		// The setting is booked as it stands, once per factory: a negative value of it lowers the
		// balance.
		EXPECT_EQ(company->get_finance()->get_account_balance() - before,
			2 * world()->get_settings().get_cost_multiply_found_industry());

		// Parted first, whatever the founding joined, so that the clicks do the work.
		mill->rem_supplier(forest_at);
		forest->rem_lieferziel(mill_at);
		world()->set_tool(tool_t::general_tool[TOOL_LINK_FACTORY], company);
		step_frames(2);
		click_at(surface(forest_at));
		step_frames(2);
		click_at(surface(mill_at));
		step_frames(2);
		// The link is kept on both sides, so one side alone would not prove it.
		EXPECT_TRUE(mill->get_suppliers().is_contained(forest_at));
		EXPECT_TRUE(forest->get_lieferziele().is_contained(mill_at));
	});
}

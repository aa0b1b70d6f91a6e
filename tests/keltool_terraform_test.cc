// Raising and lowering corners: single clicks, drags, rectangles, costs.

#include "keltool_terraform.h"

#include <gtest/gtest.h>

#include "kelworld.h"
#include "dataobj/settings.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/test_world.h"

namespace {

class Terraform : public ::testing::Test
{
protected:
	test_world_t w { 16, 16 };
	tool_raise_t raise;
	tool_lower_t lower;

	karte_t &world() { return w.world(); }
	player_t *company() { return world().get_player(0); }
	sint64 money() { return company()->get_finance()->get_account_balance(); }
	sint8 height(koord corner) { return world().lookup_hgt(corner); }
	koord3d at(koord corner) { return koord3d(corner, height(corner)); }

	void TearDown() override
	{
		raise.init(company());
		lower.init(company());
	}
};

} // namespace


// A raised corner costs "cost_alter_land" for every tile the terraforming
// changed, as many as a raise of a like corner elsewhere counts.
TEST_F(Terraform, ARaiseChargesEveryChangedTile)
{
	const char *error = nullptr;
	const int count = world().grid_raise(company(), koord(11, 11), error);
	ASSERT_GT(count, 0);
	ASSERT_TRUE(raise.init(company()));
	const sint64 before = money();
	EXPECT_EQ(raise.work(company(), at(koord(4, 4))), nullptr);
	EXPECT_EQ(height(koord(4, 4)), 1);
	EXPECT_EQ(money(), before + count * world().get_settings().get_cost_alter_land());

	ASSERT_TRUE(lower.init(company()));
	EXPECT_EQ(lower.work(company(), at(koord(4, 4))), nullptr);
	EXPECT_EQ(height(koord(4, 4)), 0);
	EXPECT_EQ(money(), before + 2 * count * world().get_settings().get_cost_alter_land());
}


// At the world's maximum height a click changes and costs nothing and
// shows nothing; a script calling the tool learns the reason.
TEST_F(Terraform, ARefusedCornerIsSilentForClicksButToldToScripts)
{
	world().get_settings().set_world_maximum_height(0);
	ASSERT_TRUE(raise.init(company()));
	const sint64 before = money();
	EXPECT_EQ(raise.work(company(), at(koord(4, 4))), nullptr);
	raise.flags = TOOL_FLAG_SCRIPT;
	EXPECT_STREQ(raise.work(company(), at(koord(4, 4))), "Maximum tile height difference reached.");
	EXPECT_EQ(height(koord(4, 4)), 0);
	EXPECT_EQ(money(), before);
	// a company without money or assets may not dig
	raise.flags = TOOL_FLAG_SCRIPT;
	world().get_settings().set_world_maximum_height(16);
	company()->get_finance()->set_account_balance(-1000000000);
	if(!company()->has_money_or_assets()) {
		EXPECT_STREQ(raise.work(company(), at(koord(4, 4))), "Out of funds");
	}
}


// A drag brings every corner it passes to the first one's new height.
TEST_F(Terraform, ADragLevelsToTheFirstCornerPlusOne)
{
	ASSERT_TRUE(raise.init(company()));
	for(sint16 x = 4; x <= 7; x++) {
		raise.move(company(), 1, at(koord(x, 4)));
	}
	raise.work(company(), at(koord(7, 4)));   // the release ends the drag
	for(sint16 x = 4; x <= 7; x++) {
		EXPECT_EQ(height(koord(x, 4)), 1) << x;
	}
	EXPECT_EQ(height(koord(4, 6)), 0);
}


// A ctrl rectangle over flat empty land raises the whole area by a level.
TEST_F(Terraform, ACtrlRectangleOverFlatLandMovesItByALevel)
{
	ASSERT_TRUE(raise.init(company()));
	raise.flags = TOOL_FLAG_CTRL;
	EXPECT_EQ(raise.work(company(), at(koord(4, 4))), nullptr);
	EXPECT_FALSE(raise.is_first_click());
	raise.flags = TOOL_FLAG_CTRL;
	EXPECT_EQ(raise.work(company(), at(koord(6, 6))), nullptr);
	for(sint16 x = 4; x <= 6; x++) {
		for(sint16 y = 4; y <= 6; y++) {
			EXPECT_EQ(height(koord(x, y)), 1) << x << "," << y;
		}
	}
	EXPECT_EQ(height(koord(8, 8)), 0);
}


// The corners on the map's east and south edge belong to no tile of the
// rectangle: a rectangle reaching them leaves them alone.
TEST_F(Terraform, ARectangleLeavesTheEastAndSouthEdgeCorners)
{
	ASSERT_TRUE(raise.init(company()));
	for(const koord c : { koord(13, 13), koord(16, 16) }) {
		raise.flags = TOOL_FLAG_CTRL;
		EXPECT_EQ(raise.work(company(), at(c)), nullptr);
	}
	EXPECT_EQ(height(koord(15, 15)), 1);
	EXPECT_EQ(height(koord(13, 15)), 1);
	for(const koord c : { koord(16, 16), koord(16, 14), koord(14, 16) }) {
		EXPECT_EQ(height(c), 0) << c.x << "," << c.y;
	}
}


namespace {

// Land at height 3 with lakes whose water stands at 1 over a bed at 0.
class WaterHeight : public ::testing::Test
{
protected:
	test_world_t w { 16, 16, [] { test_world_t::options_t o; o.height = 3; return o; }() };
	tool_change_water_height_t tool;

	player_t *company() { return w.world().get_player(0); }
	void lake(koord nw, sint16 size)
	{
		for(sint16 y = 0; y < size; y++) {
			for(sint16 x = 0; x < size; x++) {
				w.set_water(nw + koord(x, y), 1, 0);
			}
		}
	}
	const char *change(const char *dir, koord k)
	{
		tool.default_param = dir;
		tool.init(company());
		return tool.work(company(), w.surface(k)->get_pos());
	}
};

} // namespace


// Raising a lake lifts its whole surface by a level; lowering land, and
// any lake that reaches the map's outer rows, are refused with nothing
// changed.
TEST_F(WaterHeight, ALakeRisesAsAWholeAndTheBorderIsRefused)
{
	lake(koord(5, 5), 3);
	lake(koord(0, 10), 2);
	EXPECT_STREQ(change("-1", koord(2, 2)), "Cannot alter water");
	EXPECT_STREQ(change("1", koord(1, 10)), "Cannot alter water");
	EXPECT_EQ(w.world().get_water_hgt(koord(1, 11)), 1);

	EXPECT_EQ(change("1", koord(6, 6)), nullptr);
	for(sint16 y = 5; y < 8; y++) {
		for(sint16 x = 5; x < 8; x++) {
			EXPECT_EQ(w.world().get_water_hgt(koord(x, y)), 2) << x << "," << y;
			EXPECT_TRUE(w.surface(koord(x, y))->is_water()) << x << "," << y;
		}
	}
	EXPECT_FALSE(w.surface(koord(4, 4))->is_water()) << "the shore stays land";
	EXPECT_EQ(w.world().get_water_hgt(koord(10, 10)), w.world().get_groundwater());
}

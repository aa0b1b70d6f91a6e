// The land tools in the running game on the demo pakset: a click founds a
// town, puts a label on a tile or plants a tree, and two clicks plant a
// forest.

#include <gtest/gtest.h>

#include "dataobj/translator.h"
#include "boden/grund.h"
#include "gui/kelwin.h"
#include "kelcity.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "descriptor/tree_desc.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

// Drives the land tools by setting the tool directly on the world instead of going through a
// palette, then clicks on map squares and reads the result back from the ground. Each test starts
// its own game, calls choose() and then finds a free site, brings it into view, clicks and steps
// some frames so that the click takes effect before anything is checked. The balance taken before
// the click lets a test compare the booked amount with the settings.
class LandGameTest : public game_harness_t
{
protected:
	// Paused, no window or ticker over the map, the tool chosen for the
	// active company.
	void choose(int general_tool_nr)
	{
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		step_frames(2);
		tool_t *tool = tool_t::general_tool[general_tool_nr];
		ASSERT_NE(tool, nullptr);
		// The tool goes to the company that is active at this moment, so a test that switches
		// companies has to do so before calling choose().
		world()->set_tool(tool, world()->get_active_player());
		step_frames(1);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);
	}

	// The trees on a square's surface.
	uint32 trees(koord k)
	{
		const grund_t *gr = world()->access(k)->get_kartenboden();
		uint32 n = 0;
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			// The comparison counts as 1 or 0, so the sum is the number of trees among the
			// square's objects.
			n += gr->obj_bei(i)->get_typ() == obj_t::baum;
		}
		return n;
	}

	sint64 balance() { return world()->get_active_player()->get_finance()->get_account_balance(); }
};

} // namespace


TEST_F(LandGameTest, AClickFoundsATown)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// A new company cannot afford a town; the public service founds it.
		world()->switch_active_player(1, true);
		ASSERT_TRUE(world()->get_active_player()->is_public_service());
		choose(TOOL_ADD_CITY);
		const koord row = free_row(3);
		ASSERT_NE(row, koord::invalid);
		// The middle of the three free squares, with a free one on either side in the row.
		const koord site = row + koord(1, 0);
		look_at(site);
		const uint32 towns = world()->get_cities().get_count();
		player_t *player = world()->get_active_player();
		// Read just before the click, so that the difference below holds only what the founding
		// booked.
		const sint64 before = player->get_finance()->get_account_balance();

		click_at(surface(site));
		step_frames(3);
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		ASSERT_EQ(world()->get_cities().get_count(), towns + 1);
		const stadt_t *town = world()->find_nearest_city(site);
		ASSERT_NE(town, nullptr);
		// The nearest town could also be an older one; only the matching position shows that the
		// click founded this one here.
		EXPECT_EQ(town->get_pos(), site);
		const gebaeude_t *hall =
			static_cast<const gebaeude_t *>(world()->access(site)->get_kartenboden()->suche_obj(obj_t::gebaeude));
		ASSERT_NE(hall, nullptr);
		EXPECT_TRUE(hall->is_townhall());
		// The setting carries the sign of the booking: with a cost of -500, a balance of 1000 has
		// to become 500, a difference of -500.
		EXPECT_EQ(player->get_finance()->get_account_balance() - before, world()->get_settings().get_cost_found_city());
	});
}


TEST_F(LandGameTest, AClickPutsALabelOnATile)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		choose(TOOL_MARKER);
		const koord row = free_row(1);
		ASSERT_NE(row, koord::invalid);
		look_at(row);
		click_at(surface(row));
		step_frames(3);
		const grund_t *gr = world()->access(row)->get_kartenboden();
		EXPECT_NE(gr->suche_obj(obj_t::label), nullptr);
		EXPECT_NE(gr->get_text(), nullptr);
		EXPECT_TRUE(world()->get_label_list().is_contained(row));
	});
}


TEST_F(LandGameTest, AClickPlantsATree)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// The map was made without trees: a company may plant none.
		ASSERT_TRUE(world()->get_settings().get_no_trees());
		choose(TOOL_PLANT_TREE);
		const koord site = free_row(1);
		ASSERT_NE(site, koord::invalid);
		look_at(site);
		const sint64 before = balance();
		click_at(surface(site));
		step_frames(3);
		// The refusal has to leave a message, no tree and an unchanged balance.
		ASSERT_FALSE(message_texts().empty());
		EXPECT_EQ(message_texts().back(), translator::translate("Trees disabled!"));
		EXPECT_EQ(trees(site), 0u);
		EXPECT_EQ(balance(), before);

		world()->get_settings().set_no_trees(false);
		// Choosing again also closes the window with the refusal, without which the check for no
		// messages after the second click would fail.
		choose(TOOL_PLANT_TREE);
		click_at(surface(site));
		step_frames(3);
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		ASSERT_EQ(trees(site), 1u);
		const baum_t *tree = static_cast<const baum_t *>(world()->access(site)->get_kartenboden()->suche_obj(obj_t::baum));
		ASSERT_NE(tree->get_desc(), nullptr);
		EXPECT_TRUE(tree->get_desc()->is_allowed_climate(world()->get_climate(site)));
		// Planting is booked at the same setting as removing a tree, once for the single tree.
		EXPECT_EQ(balance() - before, world()->get_settings().get_cost_remove_tree());
	});
}


TEST_F(LandGameTest, TwoClicksPlantAForest)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		// Trees are off in a world started like this, so they are allowed before the tool is
		// chosen.
		world()->get_settings().set_no_trees(false);
		choose(TOOL_FOREST);
		const koord row = free_row(5);
		ASSERT_NE(row, koord::invalid);
		const koord last = row + koord(4, 0);
		look_at(row + koord(2, 0));
		const sint64 before = balance();

		click_at(surface(row));
		step_frames(3);
		EXPECT_EQ(trees(row + koord(2, 0)), 0u) << "the first click only starts";
		click_at(surface(last));
		step_frames(3);
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		uint32 planted = 0;
		for(sint16 i = 0; i < 5; i++) {
			// Adds up the whole row, both clicked ends included.
			planted += trees(row + koord(i, 0));
		}
		EXPECT_GT(trees(row + koord(2, 0)), 0u) << "the middle is wooded";
		// The number planted is not fixed, so the cost is derived from the count: 7 trees have to
		// book 7 times the setting. A tree planted and paid for outside the row would break the
		// equality.
		EXPECT_EQ(balance() - before, (sint64)planted * world()->get_settings().get_cost_remove_tree());
	});
}

// The land tools in the running game on the demo pakset: a click founds a
// town and a click puts a label on a tile.

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "gui/kelwin.h"
#include "kelcity.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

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
		world()->set_tool(tool, world()->get_active_player());
		step_frames(1);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);
	}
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
		const koord site = row + koord(1, 0);
		look_at(site);
		const uint32 towns = world()->get_cities().get_count();
		player_t *player = world()->get_active_player();
		const sint64 before = player->get_finance()->get_account_balance();

		click_at(surface(site));
		step_frames(3);
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		ASSERT_EQ(world()->get_cities().get_count(), towns + 1);
		const stadt_t *town = world()->find_nearest_city(site);
		ASSERT_NE(town, nullptr);
		EXPECT_EQ(town->get_pos(), site);
		const gebaeude_t *hall =
			static_cast<const gebaeude_t *>(world()->access(site)->get_kartenboden()->suche_obj(obj_t::gebaeude));
		ASSERT_NE(hall, nullptr);
		EXPECT_TRUE(hall->is_townhall());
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

// The remover of the demo pakset's menu bar in the running game: the
// player picks it and a click takes a piece of road away.

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/way_desc.h"
#include "gui/kelwin.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

// Adds nothing to the harness; it only gives the test a suite name of its own.
class RemoverGameTest : public game_harness_t
{
};

} // namespace


TEST_F(RemoverGameTest, TheRemoverTakesAPieceOfRoadAway)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		// Starts with an empty ticker, since the test later takes any message as a refusal.
		ticker::clear_ticker();
		step_frames(2);

		player_t *player = world()->get_active_player();
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		ASSERT_NE(road, nullptr);
		const koord row = free_row(3);
		ASSERT_NE(row, koord::invalid);
		for(sint16 i = 0; i < 3; i++) {
			grund_t *gr = world()->access(row + koord(i, 0))->get_kartenboden();
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			// Links the three pieces into one road: the first leads east, the middle one both ways
			// and the last west. No piece leads off the row.
			ribi_t::ribi dirs = (i > 0 ? ribi_t::west : ribi_t::none) | (i < 2 ? ribi_t::east : ribi_t::none);
			gr->neuen_weg_bauen(way, dirs, player);
			gr->calc_image();
		}
		world()->set_dirty();
		const koord middle = row + koord(1, 0);
		look_at(middle);
		step_frames(2);

		tool_t *remover = tool_t::general_tool[TOOL_REMOVER];
		const scr_coord icon = tool_icon_pos(tool_t::toolbar_tool[0], remover);
		ASSERT_GE(icon.x, 0) << "the menu bar has no remover";
		click_at(icon);
		step_frames(2);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), remover);

		// Read after the road is laid and the tool is picked, so the difference covers the
		// removing click alone.
		const sint64 before = player->get_finance()->get_account_balance();
		click_at(surface(middle));
		step_frames(3);
		// The streamed text is evaluated only when the check fails, so front() is not called on an
		// empty list.
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		EXPECT_EQ(world()->access(middle)->get_kartenboden()->get_weg(road_wt), nullptr) << "the road piece is still there";
		// Each neighbour was linked to the middle piece only, so it must be left with no direction
		// at all.
		for(sint16 i : { 0, 2 }) {
			const weg_t *way = world()->access(row + koord(i, 0))->get_kartenboden()->get_weg(road_wt);
			ASSERT_NE(way, nullptr) << "a neighbour went too";
			EXPECT_EQ(way->get_ribi_unmasked(), ribi_t::none) << "the neighbour still leads onto the removed piece";
		}
		// Removing costs exactly the price of the road piece; the difference is positive because
		// money is spent.
		EXPECT_EQ(before - player->get_finance()->get_account_balance(), road->get_price());
	});
}

// The bridge and tunnel tools of the demo pakset's road palette in the
// running game: a player picks one and builds with a click on a hillside.

#include <gtest/gtest.h>

#include <string>

#include "bauer/brueckenbauer.h"
#include "bauer/tunnelbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "descriptor/bridge_desc.h"
#include "descriptor/tunnel_desc.h"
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

sint32 manhattan(koord a, koord b)
{
	const sint32 dx = a.x - b.x, dy = a.y - b.y;
	return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

class BridgeGameTest : public game_harness_t
{
protected:
	// The first square of a w x h block of flat empty grass at one height,
	// with a free margin of one square, away from the map's edge; invalid
	// when the map has none.
	koord flat_area(sint16 w, sint16 h) const
	{
		const koord size = world()->get_size();
		for(sint16 y = 4; y + h + 4 < size.y; y++) {
			for(sint16 x = 4; x + w + 4 < size.x; x++) {
				const sint8 z = world()->access(koord(x, y))->get_kartenboden()->get_hoehe();
				bool fits = true;
				for(sint16 j = -1; j <= h && fits; j++) {
					for(sint16 i = -1; i <= w && fits; i++) {
						const grund_t *gr = world()->access(koord((sint16)(x + i), (sint16)(y + j)))->get_kartenboden();
						fits = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat && gr->obj_count() == 0
							&& gr->get_hoehe() == z;
					}
				}
				if(fits) {
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	// Raises n squares in a row eastwards from k by one level, as the
	// landscaping tools do; the squares around become slopes.
	void raise(koord k, sint16 n)
	{
		karte_t::terraformer_t digger(world());
		for(sint16 i = 0; i < n; i++) {
			const sint8 z = (sint8)(world()->access(k + koord(i, 0))->get_kartenboden()->get_hoehe() + 1);
			digger.add_raise_node((sint16)(k.x + i), k.y, z, z, z, z);
		}
		digger.iterate(true);
		ASSERT_EQ(digger.can_raise_all(nullptr, false), nullptr);
		digger.raise_all();
		world()->set_dirty();
	}

	// Lays land of a height and slope on a square, its corners with it, as
	// a map editor would.
	void set_land(koord k, sint8 z, slope_t::type slope)
	{
		world()->set_grid_hgt(k + koord(0, 1), (sint8)(z + slope % 3));
		world()->set_grid_hgt(k + koord(1, 1), (sint8)(z + (slope / 3) % 3));
		world()->set_grid_hgt(k + koord(1, 0), (sint8)(z + (slope / 9) % 3));
		world()->set_grid_hgt(k, (sint8)(z + slope / 27));
		boden_t *gr = new boden_t(koord3d(k, z), slope);
		world()->access(k)->kartenboden_setzen(gr);
		gr->calc_image();
		world()->set_dirty();
	}

	sint64 money() const { return world()->get_active_player()->get_finance()->get_account_balance(); }

	// Opens the road palette and picks the tool there; false when it is
	// not in the palette.
	bool pick(tool_t *tool)
	{
		toolbar_t *sub = palette("Road tools");
		EXPECT_NE(sub, nullptr);
		if(!sub) {
			return false;
		}
		open_palette(sub);
		const scr_coord icon = tool_icon_pos(sub, tool);
		EXPECT_GE(icon.x, 0) << "the tool is not in the road palette";
		if(icon.x < 0) {
			return false;
		}
		click_at(icon);
		step_frames(2);
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);
		return world()->get_tool(world()->get_active_player_nr()) == tool;
	}

	void quiet()
	{
		world()->set_pause(true);
		destroy_all_win(false);
		ticker::clear_ticker();
		step_frames(2);
	}
};

} // namespace


// The road tunnel of the road palette: a click on a hillside digs through
// the hill to the other side, and the company pays for every tile.
TEST_F(BridgeGameTest, TheTunnelToolDigsThroughAHill)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		quiet();
		const tunnel_desc_t *desc = tunnel_builder_t::get_desc("Road tunnel");
		ASSERT_NE(desc, nullptr);
		// A hill three squares wide, with its sides to the west and east;
		// the demo pakset's tunnels start on double slopes.
		const koord area = flat_area(5, 3);
		ASSERT_NE(area, koord::invalid) << "the demo map has no flat land for a hill";
		const sint8 z = world()->access(area)->get_kartenboden()->get_hoehe();
		for(sint16 y = 0; y < 3; y++) {
			set_land(area + koord(0, y), z, 2 * slope_t::east);
			for(sint16 x = 1; x <= 3; x++) {
				set_land(area + koord(x, y), (sint8)(z + 2), slope_t::flat);
			}
			set_land(area + koord(4, y), z, 2 * slope_t::west);
		}
		const koord at = area + koord(0, 1);
		const koord3d far_end = surface(area + koord(4, 1));
		ASSERT_EQ(world()->lookup(far_end)->get_grund_hang(), 2 * slope_t::west);
		look_at(at);
		ASSERT_TRUE(pick(desc->get_builder()));

		const sint64 before = money();
		click_at(surface(at));
		step_frames(3);
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		const grund_t *portal = world()->access(at)->get_kartenboden();
		ASSERT_TRUE(portal->ist_tunnel()) << "no tunnel portal where the player clicked";
		EXPECT_TRUE(world()->lookup(far_end)->ist_tunnel()) << "no portal on the far side";
		const koord zv = koord::from_hang[portal->get_grund_hang()];
		const sint32 tiles = (sint32)manhattan(at, far_end.get_2d()) + 1;
		for(koord k = at + zv; k != far_end.get_2d(); k += zv) {
			const grund_t *inner = world()->lookup(koord3d(k, portal->get_hoehe()));
			ASSERT_NE(inner, nullptr) << k.get_str();
			EXPECT_TRUE(inner->ist_tunnel());
			EXPECT_NE(inner->get_weg(road_wt), nullptr);
		}
		EXPECT_EQ(before - money(), (sint64)tiles * desc->get_price());
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		EXPECT_FALSE(screenshot("game_tunnel.bmp").empty());
	});
}


// The road bridge of the road palette: a click on the slope down into a
// valley spans it to the far side.
TEST_F(BridgeGameTest, TheBridgeToolSpansAValleyFromASlope)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		quiet();
		const bridge_desc_t *desc = bridge_builder_t::get_desc("Road bridge");
		ASSERT_NE(desc, nullptr);
		// Two hills with a valley of three squares between their slopes.
		const koord area = flat_area(9, 1);
		ASSERT_NE(area, koord::invalid) << "the demo map has no flat land for a valley";
		raise(area, 2);
		raise(area + koord(7, 0), 2);
		const koord at = area + koord(2, 0);
		const koord3d far_end = surface(area + koord(6, 0));
		ASSERT_EQ(world()->lookup(surface(at))->get_grund_hang(), slope_t::west);
		ASSERT_EQ(world()->lookup(far_end)->get_grund_hang(), slope_t::east);
		look_at(at);
		ASSERT_TRUE(pick(desc->get_builder()));

		const sint64 before = money();
		click_at(surface(at));
		step_frames(3);
		EXPECT_TRUE(world()->access(at)->get_kartenboden()->ist_bruecke()) << "no bridge head where the player clicked";
		EXPECT_TRUE(world()->lookup(far_end)->ist_bruecke()) << "no bridge head on the far side";
		EXPECT_LT(money(), before) << "the bridge was not paid for";
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		EXPECT_FALSE(screenshot("game_bridge.bmp").empty());

		// The remover takes it away again. It pays every bridge piece's price
		// once more and the price of every piece of way that goes with the
		// bridge: the ways on its tiles and the approach roads left without
		// a direction.
		sint64 pieces = 0, ways = 0;
		for(sint16 x = -1; x <= 5; x++) {
			const grund_t *gr = world()->access(at + koord(x, 0))->get_kartenboden();
			for(uint8 i = 0; i < world()->access(at + koord(x, 0))->get_boden_count(); i++) {
				const grund_t *g = world()->access(at + koord(x, 0))->get_boden_bei(i);
				if(g->ist_bruecke()) {
					pieces += g->suche_obj(obj_t::bruecke) ? desc->get_price() : 0;
					ways += g->get_weg(road_wt) ? g->get_weg(road_wt)->get_desc()->get_price() : 0;
				}
			}
			const weg_t *approach = gr->get_weg(road_wt);
			if(!gr->ist_bruecke() && approach && ribi_t::is_single(approach->get_ribi_unmasked())) {
				ways += approach->get_desc()->get_price();
			}
		}
		const sint64 removing = money();
		tool_t *remover = tool_t::general_tool[TOOL_REMOVER];
		ASSERT_TRUE(remover->init(world()->get_active_player()));
		EXPECT_EQ(remover->work(world()->get_active_player(), surface(at)), nullptr);
		EXPECT_FALSE(world()->access(at)->get_kartenboden()->ist_bruecke());
		EXPECT_FALSE(world()->lookup(far_end)->ist_bruecke());
		EXPECT_EQ(removing - money(), pieces + ways) << pieces << " for the pieces, " << ways << " for the ways";
	});
}

// The way remover and the overhead-line tool of the demo pakset's palettes
// in the running game: the player drags them along a road or a track.

#include <gtest/gtest.h>

#include <SDL.h>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "gui/kelwin.h"
#include "gui/tool_selector.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/wayobj.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class WayRemoverGameTest : public game_harness_t
{
protected:
	// A way of the type along the row, owned by the active company.
	void lay(koord row, sint16 len, const way_desc_t *desc)
	{
		player_t *player = world()->get_active_player();
		for(sint16 i = 0; i < len; i++) {
			grund_t *gr = world()->access(row + koord(i, 0))->get_kartenboden();
			weg_t *way = weg_t::alloc(desc->get_waytype());
			way->set_desc(desc);
			ribi_t::ribi dirs = (i > 0 ? ribi_t::west : ribi_t::none) | (i + 1 < len ? ribi_t::east : ribi_t::none);
			gr->neuen_weg_bauen(way, dirs, player);
			gr->calc_image();
		}
		world()->set_dirty();
	}

	// Picks a tool of a palette of the menu bar.
	void pick(const char *title, tool_t *tool)
	{
		toolbar_t *sub = palette(title);
		ASSERT_NE(sub, nullptr) << title;
		open_palette(sub);
		const scr_coord icon = tool_icon_pos(sub, tool);
		ASSERT_GE(icon.x, 0) << "the tool is not in the palette " << title;
		click_at(icon);
		step_frames(2);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), tool);
	}

	// The tool of a palette whose id and parameter match; null when none.
	static tool_t *palette_tool(const char *title, uint16 id, const char *param)
	{
		toolbar_t *sub = palette(title);
		if(!sub) {
			return nullptr;
		}
		for(tool_t *tool : sub->get_tools()) {
			if(tool->get_id() == id && (!param || (tool->get_default_param(nullptr) && !strcmp(tool->get_default_param(nullptr), param)))) {
				return tool;
			}
		}
		return nullptr;
	}

	// Presses the left button on one tile, moves over every tile to the
	// other with the button held, and lets go there.
	void drag(koord3d from, koord3d to)
	{
		const scr_coord a = screen_pos(from);
		ASSERT_GE(a.x, 0);
		// One event per frame: the event layer keeps only the last of
		// motions queued together.
		push(motion(a.x, a.y, 0));
		step_frames(1);
		push(mouse_button(true, SDL_BUTTON_LEFT, a.x, a.y));
		step_frames(1);
		// The drag begins on the tile pressed.
		push(motion(a.x, a.y + 1, SDL_BUTTON_LMASK));
		step_frames(1);
		const koord step(to.x > from.x ? 1 : (to.x < from.x ? -1 : 0), to.y > from.y ? 1 : (to.y < from.y ? -1 : 0));
		scr_coord b = a;
		for(koord k = from.get_2d() + step;; k += step) {
			b = screen_pos(surface(k));
			ASSERT_GE(b.x, 0);
			push(motion(b.x, b.y, SDL_BUTTON_LMASK));
			step_frames(1);
			if(k == to.get_2d()) {
				break;
			}
		}
		push(mouse_button(false, SDL_BUTTON_LEFT, b.x, b.y));
		step_frames(3);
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


TEST_F(WayRemoverGameTest, DraggingTheWayRemoverAlongARoadTakesItAway)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		quiet();
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		ASSERT_NE(road, nullptr);
		const koord row = free_row(6);
		ASSERT_NE(row, koord::invalid);
		lay(row, 6, road);
		look_at(row + koord(3, 0));

		tool_t *remover = palette_tool("Road tools", TOOL_WAYREMOVER | GENERAL_TOOL, "1");
		ASSERT_NE(remover, nullptr) << "the road palette has no way remover";
		pick("Road tools", remover);
		// From one end of the road to the other: all of it goes.
		drag(surface(row), surface(row + koord(5, 0)));
		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		for(sint16 i = 0; i < 6; i++) {
			EXPECT_EQ(world()->access(row + koord(i, 0))->get_kartenboden()->get_weg(road_wt), nullptr)
				<< "the road is still there at " << i;
		}
	});
}


TEST_F(WayRemoverGameTest, DraggingTheOverheadLineToolElectrifiesATrack)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		quiet();
		const way_desc_t *track = way_builder_t::weg_search(track_wt, 100, 0, type_flat);
		ASSERT_NE(track, nullptr);
		const way_obj_desc_t *wire = wayobj_t::find_desc("overhead_line");
		ASSERT_NE(wire, nullptr) << "the demo pakset has no overhead line";
		const koord row = free_row(5);
		ASSERT_NE(row, koord::invalid);
		lay(row, 5, track);
		look_at(row + koord(2, 0));

		pick("Rail tools", wire->get_builder());
		drag(surface(row), surface(row + koord(4, 0)));

		EXPECT_TRUE(message_texts().empty()) << message_texts().front();
		for(sint16 i = 0; i < 5; i++) {
			const grund_t *gr = world()->access(row + koord(i, 0))->get_kartenboden();
			const wayobj_t *wo = gr->get_wayobj(track_wt);
			ASSERT_NE(wo, nullptr) << "no overhead line at " << i;
			EXPECT_EQ(wo->get_desc(), wire);
			EXPECT_TRUE(gr->get_weg(track_wt)->is_electrified()) << i;
		}
	});
}

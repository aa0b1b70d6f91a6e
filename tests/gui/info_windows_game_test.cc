// The query tool in the running game on a tree, a road, a label, a traffic
// light, a private-way sign and a one-way sign: each opens its own window
// under what was clicked.

#include <gtest/gtest.h>

#include <string>

#include "bauer/wegbauer.h"
#include "dataobj/environment.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "gui/kelwin.h"
#include "gui/label_info.h"
#include "gui/obj_info.h"
#include "gui/sign_info.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/label.h"
#include "obj/roadsign.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"

namespace {

class InfoWindowsGame : public game_harness_t
{
protected:
	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	weg_t *road_at(koord k, ribi_t::ribi dirs, player_t *owner)
	{
		weg_t *w = weg_t::alloc(road_wt);
		w->set_desc(way_builder_t::get_desc("country_road"));
		ground(k)->neuen_weg_bauen(w, dirs, owner);
		return w;
	}

	roadsign_t *sign_at(koord k, const char *kind, player_t *owner)
	{
		grund_t *gr = ground(k);
		roadsign_t *rs = new roadsign_t(owner, gr->get_pos(), ribi_t::east, roadsign_t::desc_table.get(kind));
		gr->obj_add(rs);
		rs->finish_rd();
		return rs;
	}
};

} // namespace


TEST_F(InfoWindowsGame, TheQueryToolOpensTheWindowOfWhatWasClicked)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		const koord west = find_grass_band(world(), 10, 1);
		ASSERT_NE(west, koord::invalid);
		for(sint16 x = 0; x < 8; x++) {
			road_at(west + koord(x, 0), (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x < 7 ? ribi_t::east : 0)), company);
		}
		// a branch to the north at square 2 makes it a junction for the
		// one-way sign east of it
		const koord junction = west + koord(2, 0);
		road_at(junction + koord(0, -1), ribi_t::south, company);
		weg_t *branch = ground(junction)->get_weg(road_wt);
		branch->set_ribi((ribi_t::ribi)(ribi_t::eastwest | ribi_t::north));
		static_cast<strasse_t *>(branch)->set_overtaking_mode(oneway_mode);
		ASSERT_NE(roadsign_t::desc_table.get("One-way sign"), nullptr);
		roadsign_t *one_way = sign_at(west + koord(3, 0), "One-way sign", company);
		roadsign_t *light = sign_at(west + koord(6, 0), "Traffic light", company);
		ASSERT_NE(roadsign_t::desc_table.get("Private-way sign"), nullptr);
		roadsign_t *private_way = sign_at(west + koord(5, 0), "Private-way sign", company);
		const koord plain_road = west + koord(1, 0);
		const koord wood = west + koord(8, 1);
		ASSERT_FALSE(baum_t::tree_list.empty());
		grund_t *tree_ground = ground(wood);
		baum_t *tree = new baum_t(tree_ground->get_pos(), baum_t::tree_list[0]);
		ASSERT_TRUE(tree_ground->obj_add(tree));
		// trees answer the query only when the player asked for it
		env_t::tree_info = true;
		ASSERT_TRUE(light->is_stepped());
		const koord marked = west + koord(4, 1);
		grund_t *mark_ground = ground(marked);
		label_t *label = new label_t(mark_ground->get_pos(), company, "Junction");
		mark_ground->obj_add(label);

		world()->set_tool(tool_t::general_tool[TOOL_QUERY], company);
		const struct { koord at; const void *magic; const char *picture; bool (*right_kind)(gui_frame_t *); } cases[] = {
			{ wood, tree, "game_query_tree.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<obj_infowin_t *>(f) != nullptr; } },
			{ plain_road, ground(plain_road), "game_query_road.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<grund_info_t *>(f) != nullptr; } },
			{ marked, label, "game_query_label.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<label_info_t *>(f) != nullptr; } },
			{ west + koord(6, 0), light, "game_query_traffic_light.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<trafficlight_info_t *>(f) != nullptr; } },
			{ west + koord(5, 0), private_way, "game_query_private_way.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<privatesign_info_t *>(f) != nullptr; } },
			{ west + koord(3, 0), one_way, "game_query_one_way.bmp",
			  [](gui_frame_t *f) { return dynamic_cast<onewaysign_info_t *>(f) != nullptr; } },
		};
		for(const auto &c : cases) {
			SCOPED_TRACE(c.picture);
			look_at(c.at);
			EXPECT_EQ(window((ptrdiff_t)c.magic), nullptr);
			// with one window a click, a label has its turn only on a marked
			// ground; with a window for everything it always opens
			env_t::single_info = c.magic != label;
			click_at(surface(c.at));
			step_frames(3);
			gui_frame_t *win = window((ptrdiff_t)c.magic);
			ASSERT_NE(win, nullptr) << "no window opened";
			EXPECT_TRUE(c.right_kind(win));
			EXPECT_FALSE(screenshot(c.picture).empty());
			destroy_win((ptrdiff_t)c.magic);
			step_frames(1);
		}

		// the traffic light's north box is reached by the pointer, not
		// covered by the number inputs
		look_at(west + koord(6, 0));
		click_at(surface(west + koord(6, 0)));
		step_frames(3);
		auto *lights = dynamic_cast<trafficlight_info_t *>(window((ptrdiff_t)light));
		ASSERT_NE(lights, nullptr);
		const uint8 dirs = light->get_open_dirs();
		click_at(component_pos(lights, lights->get_direction_box(0)));
		step_frames(2);
		EXPECT_EQ(light->get_open_dirs(), (uint8)(dirs ^ 1)) << "north in phase 0";
		EXPECT_EQ(lights->get_direction_box(0).pressed, ((dirs ^ 1) & 1) != 0);
	});
}

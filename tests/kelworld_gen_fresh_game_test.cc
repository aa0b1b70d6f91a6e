// A new game goes as it would in a fresh program, whatever ran before it in
// this one: the same settings and the same synchronised random numbers give
// the same world, month by month and byte for byte in its savegame, after
// another game, after a load and after a game with companies; a loaded game
// goes on alike however many games ran before it.

#include "kelworld.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelmenu.h"
#include "kelsys.h"
#include "keltool.h"
#include "keltool_way.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gui/kelwin.h"
#include "gui/tool_selector.h"
#include "gui/welt.h"
#include "network/network_test_hooks.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

class FreshNewGame : public game_harness_t
{
protected:
	struct record_t
	{
		// The world's digest at the start and at the start of every month.
		std::vector<uint64> digests;
		std::string saved;
		uint32 convoys = 0;
		uint32 stops = 0;
	};

	// A populated map of the demo pakset with towns, factories, trees and
	// animals; with `companies` a goods and a passenger company of the
	// program's own AI build on it.
	static settings_t new_game_settings()
	{
		settings_t s = env_t::default_settings;
		s.set_size(128, 128);
		s.set_map_number(33);
		s.set_city_count(4);
		s.set_factory_count(4);
		s.set_tourist_attractions(2);
		s.set_no_trees(false);
		s.set_river_number(2);
		s.set_bits_per_month(16);
		return s;
	}

	// Starts the new game and runs it `months` months through the main loop
	// in fast forward. A new game goes on with the synchronised generator
	// where the last game left it, as the start-up and the new-world window
	// have it (and a load outside a network game); the runs start it alike
	// to compare what else carries over.
	record_t play(bool companies, int months, const std::string &file, const settings_t &s0 = new_game_settings())
	{
		karte_t *w = world();
		settings_t s = s0;
		setkelrand(5489u, 0xFFFFFFFFu);
		w->init(&s, nullptr);
		if(companies) {
			for(const uint8 kind : { (uint8)2, (uint8)3 }) {
				const uint8 slot = kind;
				EXPECT_EQ(w->init_new_player(slot, kind), nullptr);
				player_t *company = w->get_player(slot);
				EXPECT_NE(company, nullptr);
				if(company) {
					company->set_active(true);
				}
			}
		}
		return run(months, file);
	}

	// Loads the game and runs it as above.
	record_t play_loaded(const std::string &game, int months, const std::string &file)
	{
		setkelrand(5489u, 0xFFFFFFFFu);
		EXPECT_TRUE(world()->load(game.c_str()));
		return run(months, file);
	}

	record_t run(int months, const std::string &file)
	{
		record_t r;
		karte_t *w = world();
		w->set_pause(false);
		w->set_fast_forward(true);
		r.digests.push_back(network_test_hooks_t::world_digest(w));
		for(int m = 0; m < months; m++) {
			env_t::quit_kelvadore = false;
			w->interactive(w->get_current_month() + 1);
			r.digests.push_back(network_test_hooks_t::world_digest(w));
		}
		env_t::quit_kelvadore = false;
		w->set_fast_forward(false);
		r.convoys = w->convoys().get_count();
		r.stops = haltestelle_t::get_alle_haltestellen().get_count();
		EXPECT_TRUE(w->save(file.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		r.saved = temp_dir_t::read(file);
		EXPECT_FALSE(r.saved.empty());
		return r;
	}

	static void expect_same(const record_t &first, const record_t &again, const char *after)
	{
		SCOPED_TRACE(after);
		ASSERT_EQ(first.digests.size(), again.digests.size());
		for(size_t m = 0; m < first.digests.size(); m++) {
			EXPECT_EQ(first.digests[m], again.digests[m]) << "the worlds part at month " << m;
			if(first.digests[m] != again.digests[m]) {
				break;
			}
		}
		EXPECT_EQ(first.convoys, again.convoys);
		EXPECT_EQ(first.stops, again.stops);
		EXPECT_TRUE(first.saved == again.saved) << "the savegames differ";
	}
};

} // namespace


TEST_F(FreshNewGame, SameNewGameOrLoadGoesAlikeAfterOtherGamesAndLoads)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 64;
		o.nature = true;
		ASSERT_TRUE(start(o));
		env_t::autosave = 0;
		use_instant_clock();
		const int months = 3;
		temp_dir_t dir;
		const std::string file = dir.file("game.sve");
		// The first new game of the process, with companies so that stops,
		// lines and convoys are numbered.
		const record_t first = play(true, months, file);
		EXPECT_GT(first.convoys, 0u) << "the companies should have built";
		EXPECT_GT(first.stops, 0u);
		// A saved game, loaded and played on now and again at the end.
		const std::string kept = dir.file("kept.sve");
		ASSERT_TRUE(world()->save(kept.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		const std::string loaded_file = dir.file("loaded.sve");
		const record_t loaded = play_loaded(kept, months, loaded_file);
		// Right after it.
		expect_same(first, play(true, months, file), "after the same game");
		// After a game of the same map without companies.
		play(false, months, file);
		expect_same(first, play(true, months, file), "after a game without companies");
		// After a game on another map.
		settings_t other_map = new_game_settings();
		other_map.set_size(96, 160);
		other_map.set_map_number(7);
		other_map.set_city_count(7);
		other_map.set_factory_count(8);
		play(true, months + 2, file, other_map);
		expect_same(first, play(true, months, file), "after a game on another map");
		// After a load of a game and some months of it.
		const std::string other = dir.file("other.sve");
		play(true, months + 1, other);
		ASSERT_TRUE(world()->load(other.c_str()));
		world()->set_pause(false);
		world()->set_fast_forward(true);
		env_t::quit_kelvadore = false;
		world()->interactive(world()->get_current_month() + 1);
		env_t::quit_kelvadore = false;
		expect_same(first, play(true, months, file), "after a load");
		// After a load of a game saved turned a quarter.
		play(true, months, other);
		world()->rotate90();
		ASSERT_TRUE(world()->save(other.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		ASSERT_TRUE(world()->load(other.c_str()));
		expect_same(first, play(true, months, file), "after a load of a turned game");
		play(false, months, other);
		expect_same(loaded, play_loaded(kept, months, loaded_file), "the saved game loaded again after all these");
		use_real_clock();
	});
}


// The road tool chosen by its key (no palette open, whose closing would
// put it away) and its first click on one map, then a new game from the
// new-world window: the tool starts afresh, and chosen again from its
// palette it builds the road dragged on the new map. The first click's
// marker went with the old map and is not touched again.
TEST_F(FreshNewGame, ADragBegunBeforeANewGameDoesNotGoOnInIt)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		step_frames(2);
		// The first road tool of the road palette, chosen there as a player
		// does.
		auto pick = [&]() -> tool_build_way_t * {
			toolbar_t *roads = palette("Road tools");
			EXPECT_NE(roads, nullptr);
			if(!roads) {
				return nullptr;
			}
			open_palette(roads);
			const tool_selector_t *sel = dynamic_cast<const tool_selector_t *>(roads->get_tool_selector());
			tool_build_way_t *road = nullptr;
			for(uint32 i = 0; sel && i < sel->get_tools().get_count() && !road; i++) {
				tool_build_way_t *way = dynamic_cast<tool_build_way_t *>(sel->get_tools()[i].tool);
				road = way && way->get_waytype() == road_wt ? way : nullptr;
			}
			EXPECT_NE(road, nullptr);
			if(!road) {
				return nullptr;
			}
			click_at(tool_icon_pos(roads, road));
			step_frames(2);
			return world()->get_tool(world()->get_active_player_nr()) == road ? road : nullptr;
		};
		tool_build_way_t *road = pick();
		ASSERT_NE(road, nullptr);
		// As its key would: selected with no palette open.
		destroy_all_win(false);
		world()->set_tool(road, world()->get_active_player());
		step_frames(1);
		ASSERT_EQ(world()->get_tool(world()->get_active_player_nr()), road);
		const koord old_row = free_row(6);
		ASSERT_NE(old_row, koord::invalid);
		click_at(surface(old_row));
		step_frames(2);
		ASSERT_FALSE(road->is_first_click());

		welt_gui_t *new_world = open_new_world_window();
		click_at(component_pos(new_world, new_world->get_start_game_button()));
		step_frames(2);
		ASSERT_EQ(window(wmagic_new_world), nullptr);
		ASSERT_TRUE(road->is_first_click());

		ASSERT_EQ(pick(), road);
		const koord row = free_row(6);
		ASSERT_NE(row, koord::invalid);
		click_at(surface(row));
		step_frames(2);
		click_at(surface(row + koord(5, 0)));
		step_frames(2);
		for(sint16 x = 0; x < 6; x++) {
			EXPECT_TRUE(world()->access(row + koord(x, 0))->get_kartenboden()->hat_weg(road_wt)) << x;
		}
	});
}

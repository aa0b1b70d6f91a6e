// The road's information window in the running game, in the language the
// player chose: at a junction where cars without a traffic light give way,
// the window names the way that goes first in English or in German.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/tabfile.h"
#include "gui/kelwin.h"
#include "gui/obj_info.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"

namespace {

// Builds a small road junction on grass in a running game, clicks it with the query tool and looks
// for the priority line in the text of the window that opens. Each case starts its own game in its
// own process, so language, settings and roads do not carry over. The order matters: the junction
// setting and the booked traffic have to be in place before the click that opens the window.
class RoadInfoTextsGame : public game_harness_t
{
protected:
	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// Lays one road tile that connects only towards `dirs`; neighbours are not changed, so the
	// caller gives matching directions on both sides. The tile has to exist, as its ground is used
	// unchecked.
	void road_at(koord k, ribi_t::ribi dirs, player_t *owner)
	{
		weg_t *w = weg_t::alloc(road_wt);
		w->set_desc(way_builder_t::get_desc("country_road"));
		ground(k)->neuen_weg_bauen(w, dirs, owner);
	}

	// Cars give way at junctions without a traffic light, as the settings
	// file of a player may ask.
	bool give_way_at_junctions()
	{
		const std::string path = user_dir() + "give_way.tab";
		// The unnamed stream is destroyed at the end of this statement, which writes out and
		// closes the file before the tabfile opens it.
		std::ofstream(path) << "stop_at_intersection_without_traffic_light = 1\n";
		tabfile_t file;
		if(!file.open(path.c_str())) {
			return false;
		}
		// parse_kelvconf() wants places for these values; the test does not use them.
		sint16 width = 0, height = 0, full = 0;
		plainstring objects;
		world()->get_settings().parse_kelvconf(file, width, height, full, objects);
		// Reading the setting back makes the result false when the option was not taken over, not
		// only when the file failed to open.
		return world()->get_settings().get_stop_at_intersection_without_traffic_light();
	}
};

} // namespace


TEST_F(RoadInfoTextsGame, AJunctionsPriorWayReadsInThePlayersLanguage)
{
	const struct
	{
		const char *lang;
		bool east_west_traffic;
		const char *line;
		const char *picture;
	} cases[] = {
		{ "en", false, "Priority: all directions\n", "game_road_priority_en.bmp" },
		{ "en", true, "Priority: east-west\n", nullptr },
		{ "de", false, "Vorrang: alle Richtungen\n", "game_road_priority_de.bmp" },
		{ "de", true, "Vorrang: Ost-West\n", nullptr },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.lang) + (c.east_west_traffic ? " east-west" : " quiet"));
		in_own_process([&] {
			ASSERT_TRUE(start_in_language(c.lang));
			world()->set_pause(true);
			destroy_all_win(false);
			ASSERT_TRUE(give_way_at_junctions());

			player_t *company = world()->get_player(0);
			const koord west = find_grass_band(world(), 6, 1);
			ASSERT_NE(west, koord::invalid);
			for(sint16 x = 0; x < 5; x++) {
				// The end tiles connect only inwards: x = 0 gets east, x = 1 to 3 get both
				// directions, and x = 4 gets west.
				road_at(west + koord(x, 0), (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x < 4 ? ribi_t::east : 0)), company);
			}
			const koord junction = west + koord(2, 0);
			road_at(junction + koord(0, -1), ribi_t::south, company);
			auto *road = static_cast<strasse_t *>(ground(junction)->get_weg(road_wt));
			// The middle tile was laid as plain east-west road. Adding north joins it to the
			// branch tile, which already points south, and makes it a junction.
			road->set_ribi((ribi_t::ribi)(ribi_t::eastwest | ribi_t::north));
			if(c.east_west_traffic) {
				// Three convoys booked eastwards are the only difference between the quiet and the
				// east-west cases.
				road->book(3, WAY_STAT_CONVOYS, ribi_t::east);
			}

			world()->set_tool(tool_t::general_tool[TOOL_QUERY], company);
			// The view moves to the junction first, so that the click lands on a tile that is on
			// the screen.
			look_at(junction);
			env_t::single_info = true;
			click_at(surface(junction));
			step_frames(3);
			// The window's magic number is the address of the ground it describes.
			auto *info = dynamic_cast<grund_info_t *>(window((ptrdiff_t)ground(junction)));
			ASSERT_NE(info, nullptr) << "no window of the road opened";
			const std::string text = info->get_text();
			EXPECT_NE(text.find(c.line), std::string::npos) << text;
			if(c.picture) {
				EXPECT_FALSE(screenshot(c.picture).empty());
			}
		});
	}
}

#ifndef TESTS_SCRIPT_API_WORLD_TILES_FIXTURE_H
#define TESTS_SCRIPT_API_WORLD_TILES_FIXTURE_H

// A scenario script instance on a hand-built 8 x 8 world of the demo
// pakset, for the script classes of the world, its tiles and squares:
//
//   (1,1) three oaks          (2,1) grass with a tile text
//   (3,1) a label of company 2
//   (1,3) road depot, road east to (5,3); a bus stop of company 0 at (3,3);
//         the road at (4,3) lets traffic go west only
//   (2,5) road and track on one tile (a level crossing)
//   (6,6) water joined to the water at (7,6), (5,6) a bridge deck at
//         height 1 over land
//   (6,1) a tunnel floor at height -1 under land
//   (7,1) a building foundation   (7,7) land sloping to the north
//   (4,6) a stone circle (an attraction)
//
// The scripts of tests/script/api/tiles/ print into `out`.

#include "script_api_fixture.h"

#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "boden/tunnelboden.h"
#include "boden/wege/schiene.h"
#include "kelplan.h"
#include "kelsys.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/label.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

class WorldTilesScriptTest : public demo_script_api_test_t {
protected:
	WorldTilesScriptTest() : demo_script_api_test_t("tiles", 8, 8) {}

	void build_map()
	{
		ASSERT_FALSE(baum_t::tree_list.empty());
		for(int i = 0; i < 3; i++) {
			ASSERT_TRUE(ground(1, 1)->obj_add(new baum_t(ground(1, 1)->get_pos(), baum_t::tree_list[0])));
		}
		ground(2, 1)->set_text("Meadow");
		ASSERT_EQ(world().init_new_player(2, 1), nullptr);
		ASSERT_TRUE(ground(3, 1)->obj_add(new label_t(ground(3, 1)->get_pos(), company(2), "Sign")));
		lay_demo_road(w(), 3, 5, company(0));
		stop = demo_bus_stop(w(), 3, 3, company(0));
		ground(4, 3)->get_weg(road_wt)->set_ribi_maske(ribi_t::east);

		strasse_t *road = new strasse_t();
		road->set_desc(way_builder_t::get_desc("country_road"));
		ground(2, 5)->neuen_weg_bauen(road, ribi_t::northsouth, company(0));
		schiene_t *track = new schiene_t();
		track->set_desc(way_builder_t::get_desc("track"));
		ground(2, 5)->neuen_weg_bauen(track, ribi_t::eastwest, company(0));

		w().set_water(koord(6, 6), 0, -2);
		w().set_water(koord(7, 6), 0, -2);
		ground(6, 6)->calc_image();
		ground(7, 6)->calc_image();
		w().add_ground(new brueckenboden_t(koord3d(5, 6, 1), slope_t::flat, slope_t::flat));
		w().add_ground(new tunnelboden_t(koord3d(6, 1, -1), slope_t::flat));
		w().square(koord(7, 1))->kartenboden_setzen(new fundament_t(koord3d(7, 1, 0), slope_t::flat));
		w().set_land(koord(7, 7), 0, slope_t::north);
		ASSERT_NE(hausbauer_t::build(nullptr, ground(4, 6)->get_pos(), 0, hausbauer_t::get_desc("Stone circle")), nullptr);
	}

	void start_instance(bool scenario = true) { start_script(scenario); }

	halthandle_t stop;
};

#endif

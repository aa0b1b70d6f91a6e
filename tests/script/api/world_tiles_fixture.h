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

#include "script_code_text.h"
#include "script/api/api.h"
#include "script/api_function.h"
#include "script/script.h"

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

class WorldTilesScriptTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		script_api::coordinate_transform_t::set_rotation(0);
		demo = std::make_unique<demo_pak_world_t>(8, 8);
		ASSERT_TRUE(demo->loaded);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
	}

	void TearDown() override
	{
		script.reset();
		demo.reset();
		dr_chdir(saved_cwd);
		script_api::coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return demo->w.world(); }
	test_world_t &w() { return demo->w; }
	grund_t *ground(sint16 x, sint16 y) { return w().surface(koord(x, y)); }
	player_t *company(uint8 nr) { return world().get_player(nr); }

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

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }
	static std::string folder(const std::string &name)
	{
		return std::string(KEL_SOURCE_DIR) + "/tests/script/api/tiles/" + name;
	}

	void start_instance(bool scenario = true)
	{
		script = std::make_unique<script_vm_t>(dir.path().c_str(), "script-tiles.log");
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script(scenario ? "scenario_base.nut" : "ai_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), scenario);
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(scenario ? PLAYER_UNOWNED : 4);
		ASSERT_EQ(script->call_script(folder("format.nut").c_str()), nullptr);
	}

	// The text of an expression's value, or "! " and the error.
	std::string eval(const std::string &expr)
	{
		return script_code_text(script->get_vm(), "return attempt(function() { return " + expr + " });");
	}

	// What a file printed into `out`, without the quotes.
	std::string run_file(const std::string &name)
	{
		EXPECT_EQ(script->call_script(folder(name + ".nut").c_str()), nullptr) << script->get_error();
		std::string out = eval("out");
		if(out.size() >= 2 && out.front() == '"' && out.back() == '"') {
			out = out.substr(1, out.size() - 2);
		}
		return out;
	}

	void expect_golden(const std::string &name, const std::string &out)
	{
		const std::string expected = temp_dir_t::read(folder(name + ".expected"));
		EXPECT_EQ(expected, out) << name;
		if(expected != out) {
			// for a person to compare
			std::ofstream(std::string(KEL_BINARY_DIR) + "/tiles_" + name + ".out") << out;
		}
	}

	temp_dir_t dir;
	std::unique_ptr<demo_pak_world_t> demo;
	std::unique_ptr<script_vm_t> script;
	halthandle_t stop;
	char saved_cwd[4096] = "";
};

#endif

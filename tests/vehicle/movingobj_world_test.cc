// Wandering animals in a world of the demo pakset, asleep on the frame list
// between tiles against stepped every frame: both must be the same world.

#include "vehicle/movingobj.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelworld.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"
#include "vehicle/pedestrian.h"

namespace {

class AnimalsInWorld : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		ASSERT_GT(movingobj_t::movingobj_typen.get_count(), 0u);
		ASSERT_NE(movingobj_t::movingobj_typen[0], nullptr);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(20, 16, o);
		setkelrand(4711, 0);
	}

	void TearDown() override
	{
		movingobj_t::may_sleep = true;
		pedestrian_t::may_sleep = true;
		w.reset();
		reset_descriptor_registries();
	}

	karte_t &world() { return w->world(); }
	grund_t *ground(koord k) { return w->surface(k); }
};

uint64 fnv(uint64 h, const std::string &s)
{
	for(char c : s) {
		h = (h ^ (uint8)c) * 1099511628211ull;
	}
	return h;
}

uint64 file_hash(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	return fnv(14695981039346656037ull, bytes);
}

} // namespace


// An animal sleeps on the frame list until the frame in which it reaches
// its next tile. Wherever it is drawn, read or saved it must be what the
// same animal stepped every frame is: the same tile and place in the tile's
// list, the same step, offsets, direction and picture, the same random
// draws in the same order among the pedestrians', for frames of every
// length, and so again after each save is loaded (the steps its record
// holds are not walked twice).
TEST_F(AnimalsInWorld, AsleepOnTheFrameListTheyWalkAsOnesSteppedEveryFrame)
{
	// Hills, a pond, and a road with people on it across the meadow.
	w->set_land(koord(3, 3), 0, slope_t::north);
	w->set_land(koord(4, 3), 0, slope_t::east);
	for(sint16 x = 6; x < 9; x++) {
		for(sint16 y = 2; y < 5; y++) {
			w->set_land(koord(x, y), 1);
		}
	}
	for(sint16 x = 14; x < 18; x++) {
		for(sint16 y = 10; y < 14; y++) {
			w->set_water(koord(x, y), 0, -2);
		}
	}
	const way_desc_t *road_desc = way_builder_t::get_desc("country_road");
	ASSERT_NE(road_desc, nullptr);
	for(sint16 x = 1; x < 19; x++) {
		grund_t *gr = ground(koord(x, 8));
		strasse_t *s = new strasse_t();
		s->set_desc(road_desc);
		const ribi_t::ribi dirs = (ribi_t::ribi)((x > 1 ? ribi_t::west : 0) | (x < 18 ? ribi_t::east : 0));
		gr->neuen_weg_bauen(s, dirs, world().get_player(0));
	}
	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	const std::string start = dir.file("start.sve");
	ASSERT_TRUE(world().save(start.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));

	struct case_t
	{
		const char *name;
		std::vector<uint32> frame_ms;
		int frames, draw_every, save_every, join_at;
	};
	const case_t cases[] = {
		{ "mixed", { 17, 64, 200, 64, 1, 0, 33, 640, 64 }, 2400, 3, 301, 900 },
		// Every tick a frame: a wake one tick late or early shows.
		{ "one tick", { 1 }, 60000, 7, 9001, 20000 },
	};
	struct run_t
	{
		std::vector<uint64> trace;  // everything the animals show, hashed
		std::vector<uint32> seeds;
		std::vector<uint64> saves;
		bool slept = false;
		size_t tiles = 0;           // tiles the first animal stood on
		size_t animals = 0;
		bool shared = false;        // two animals on one tile at a save
	};
	auto run = [&](const case_t &c, bool sleeps, bool reloads) {
		run_t r;
		EXPECT_TRUE(world().load(start.c_str()));
		movingobj_t::may_sleep = sleeps;
		pedestrian_t::may_sleep = sleeps;
		setkelrand(4711, 0);
		karte_t::sync_list_t &list = world().get_sync_list_main();
		const groundobj_desc_t *deer = movingobj_t::movingobj_typen[0];
		auto join = [&](std::initializer_list<koord> at) {
			for(koord k : at) {
				grund_t *gr = ground(k);
				EXPECT_TRUE(gr->obj_add(new movingobj_t(gr->get_pos(), deer)));
			}
			for(koord k : { koord(3, 8), koord(10, 8), koord(16, 8) }) {
				int count = 2;
				pedestrian_t::generate_pedestrians_at(ground(k)->get_pos(), count);
			}
		};
		// Whether two animals stand on one tile: a reload must give them
		// back in their order there, with their own frame list entries.
		auto animals_share_a_tile = [&] {
			std::vector<koord3d> at;
			for(uint32 n = 0; n < list.get_count(); n++) {
				if(const auto *a = dynamic_cast<const movingobj_t *>(list.get(n))) {
					if(std::find(at.begin(), at.end(), a->get_pos()) != at.end()) {
						return true;
					}
					at.push_back(a->get_pos());
				}
			}
			return false;
		};
		std::vector<koord3d> first_tiles;
		auto record = [&] {
			r.seeds.push_back(get_random_seed());
			std::string s;
			size_t animals = 0;
			for(uint32 n = 0; n < list.get_count(); n++) {
				const auto *a = dynamic_cast<const movingobj_t *>(list.get(n));
				if(a == nullptr) {
					continue;
				}
				animals++;
				int x = 0;
				int y = 0;
				a->get_screen_offset(x, y, 64);
				const grund_t *gr = world().lookup(a->get_pos());
				int place = -1;
				for(uint8 i = 0; gr && i < gr->obj_count(); i++) {
					if(gr->obj_bei(i) == a) {
						place = i;
					}
				}
				s += a->get_pos().get_str();
				s += ">" + std::string(a->get_next_pos().get_str()) + ">" + a->get_pos_after_next().get_str() + " "
					+ std::to_string(a->get_direction()) + " " + std::to_string(a->get_shown_step()) + "/"
					+ std::to_string(a->get_last_step()) + " " + std::to_string(a->get_xoff()) + ","
					+ std::to_string(a->get_yoff()) + " " + std::to_string(x) + "," + std::to_string(y) + " "
					+ std::to_string(a->get_image()) + " " + std::to_string(a->get_tiles_before_turn()) + " "
					+ std::to_string(place) + "/" + std::to_string(gr ? gr->obj_count() : 0) + ";";
				if(animals == 1 && std::find(first_tiles.begin(), first_tiles.end(), a->get_pos()) == first_tiles.end()) {
					first_tiles.push_back(a->get_pos());
				}
			}
			r.animals = std::max(r.animals, animals);
			r.trace.push_back(fnv(14695981039346656037ull, s));
		};
		join({ koord(2, 2), koord(5, 5), koord(9, 12), koord(12, 4), koord(13, 6) });
		for(int i = 1; i <= c.frames; i++) {
			list.sync_step(c.frame_ms[(size_t)i % c.frame_ms.size()]);
			for(uint32 n = 0; n < list.get_count() && !r.slept; n++) {
				r.slept = list.get_kept(n).until_wake > 0 && dynamic_cast<const movingobj_t *>(list.get(n));
			}
			if(i % c.draw_every == 0) {
				record();
				// What drawing the view does to the objects.
				for(uint32 n = 0; n < list.get_count(); n++) {
					if(auto *o = dynamic_cast<obj_t *>(list.get(n))) {
						o->clear_flag(obj_t::dirty);
					}
				}
			}
			if(i % c.save_every == 0) {
				const std::string path = dir.file("walk.sve");
				EXPECT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
				r.saves.push_back(file_hash(path));
				r.shared = r.shared || animals_share_a_tile();
				if(reloads) {
					EXPECT_TRUE(world().load(path.c_str()));
				}
				record();
			}
			if(i == c.join_at) {
				// Newcomers join a list of sleepers, two on one tile.
				join({ koord(18, 2), koord(1, 14), koord(1, 14) });
			}
		}
		r.tiles = first_tiles.size();
		return r;
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		const run_t every_frame = run(c, false, false);
		const run_t asleep = run(c, true, false);
		const run_t asleep_reloaded = run(c, true, true);
		const run_t every_frame_reloaded = run(c, false, true);

		// What the runs went through.
		EXPECT_FALSE(every_frame.slept);
		EXPECT_TRUE(asleep.slept);
		EXPECT_EQ(every_frame.animals, 8u);
		EXPECT_GT(every_frame.tiles, 5u) << "they wandered";
		EXPECT_NE(every_frame.seeds.front(), every_frame.seeds.back()) << "they drew where to walk on";

		EXPECT_TRUE(every_frame.shared) << "two animals stood on one tile at a save";

		// Asleep or stepped every frame, reloaded at each save or not, all
		// four go on alike.
		struct pair_t
		{
			const char *name;
			const run_t *one, *other;
		};
		const pair_t pairs[] = { { "asleep against every frame", &asleep, &every_frame },
			{ "asleep, reloaded at each save", &asleep_reloaded, &asleep },
			{ "every frame, reloaded at each save", &every_frame_reloaded, &every_frame } };
		for(const pair_t &p : pairs) {
			SCOPED_TRACE(p.name);
			ASSERT_EQ(p.one->trace.size(), p.other->trace.size());
			for(size_t i = 0; i < p.one->trace.size(); i++) {
				ASSERT_EQ(p.one->seeds[i], p.other->seeds[i]) << "record " << i;
				ASSERT_EQ(p.one->trace[i], p.other->trace[i]) << "record " << i;
			}
		}
		// A savegame holds the frame list's wake clocks, so the two ways of
		// stepping write files of their own; a reload of the same bytes
		// writes them again.
		EXPECT_EQ(asleep_reloaded.saves.front(), asleep.saves.front());
		EXPECT_EQ(every_frame_reloaded.saves.front(), every_frame.saves.front());
	}
	env_t::objfilename = saved_pak;
}

#include "vehicle/movingobj.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/objlist.h"
#include "descriptor/groundobj_desc.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/nature_fixture.h"
#include "utils/kelrandom.h"

namespace {

class Movingobj : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t animal(const char *name, uint16 climates, uint16 chance)
	{
		pak_groundobj_t spec;
		spec.name = name;
		spec.climates = climates;
		spec.chance = chance;
		spec.speed_kmh = 8;
		return pak_groundobj_node(spec);
	}
};

} // namespace


TEST_F(Movingobj, AnimalsAreListedByNameAndDrawnFromTheirClimate)
{
	read_nodes({ animal("Sheep", temperate_climate_bit, 5), animal("Camel", desert_climate_bit, 3),
		animal("Gull", temperate_climate_bit | water_climate_bit, 0) });
	ASSERT_TRUE(movingobj_t::successfully_loaded());

	ASSERT_EQ(movingobj_t::movingobj_typen.get_count(), 3u);
	const char *order[] = { "Camel", "Gull", "Sheep" };
	for(uint16 i = 0; i < 3; i++) {
		EXPECT_STREQ(movingobj_t::movingobj_typen[i]->get_name(), order[i]);
		EXPECT_EQ(movingobj_t::desc_table.get(order[i])->get_index(), i);
	}

	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(arctic_climate), nullptr);
	// The gull's chance is 0: water has nothing to draw from.
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(water_climate), nullptr);
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(MAX_CLIMATES), nullptr);
	setkelrand(5, 0);
	for(int i = 0; i < 20; i++) {
		EXPECT_STREQ(movingobj_t::random_movingobj_for_climate(desert_climate)->get_name(), "Camel");
		const char *t = movingobj_t::random_movingobj_for_climate(temperate_climate)->get_name();
		EXPECT_TRUE(std::string(t) == "Sheep" || std::string(t) == "Gull") << t;
	}

	read_nodes({ animal("Sheep", temperate_climate_bit, 9) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object movingobj::Sheep is overlaid!"), std::string::npos);
}

TEST_F(Movingobj, WithoutAnimalsOneEmptyEntry)
{
	log_capture_t log;
	ASSERT_TRUE(movingobj_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No movingobj found - feature disabled"));
	ASSERT_EQ(movingobj_t::movingobj_typen.get_count(), 1u);
	EXPECT_EQ(movingobj_t::movingobj_typen[0], nullptr);
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(temperate_climate), nullptr);
}


namespace {

// An animal kind with a picture for each of the eight directions.
pak_node_t walking_kind(const char *name, uint16 waytype, uint16 kmh, bool trees_on_top = false)
{
	pak_groundobj_t spec;
	spec.name = name;
	spec.climates = temperate_climate_bit | water_climate_bit;
	spec.chance = 10;
	spec.speed_kmh = kmh;
	spec.waytype = waytype;
	spec.trees_on_top = trees_on_top;
	for(int d = 0; d < 8; d++) {
		spec.images.push_back({ pixel_image((uint16)(5000 + d)) });
	}
	return pak_groundobj_node(spec);
}

class MovingobjOnMap : public ::testing::Test
{
protected:
	void SetUp() override
	{
		clear_nature_registries();
		read_nodes({ walking_kind("Deer", 0, 8), walking_kind("Fox", 0, 8, true), walking_kind("Duck", 3, 8),
			walking_kind("Crow", 16, 8) });
		movingobj_t::successfully_loaded();
		setkelrand(77, 0);
	}
	void TearDown() override { clear_nature_registries(); }

	static const groundobj_desc_t *kind(const char *name) { return movingobj_t::desc_table.get(name); }
};

} // namespace


TEST_F(MovingobjOnMap, WhereAnAnimalMayWalkDependsOnItsWaytypeAndTheGround)
{
	test_world_t w(8, 8);
	w.set_water(koord(5, 5), 0, -2);
	// One raised corner: no straight way fits.
	w.set_land(koord(2, 5), 0, 1);
	w.set_land(koord(3, 5), 0, slope_t::north);
	grund_t *wooded = w.surface(koord(4, 4));
	wooded->obj_add(new test_obj_t(obj_t::baum, "tree"));

	struct row_t
	{
		const char *what;
		const char *kind;
		koord at;
		bool may;
	};
	const row_t rows[] = {
		{ "land animal on grass", "Deer", koord(1, 1), true },
		{ "land animal on a single slope", "Deer", koord(3, 5), true },
		{ "land animal on a raised corner", "Deer", koord(2, 5), false },
		{ "land animal in water", "Deer", koord(5, 5), false },
		{ "land animal among trees", "Deer", koord(4, 4), false },
		{ "land animal that likes trees", "Fox", koord(4, 4), true },
		{ "water animal in water", "Duck", koord(5, 5), true },
		{ "water animal on grass", "Duck", koord(1, 1), false },
		{ "bird over water", "Crow", koord(5, 5), true },
		{ "bird over grass", "Crow", koord(1, 1), true },
	};
	for(const row_t &r : rows) {
		SCOPED_TRACE(r.what);
		movingobj_t animal(koord3d(0, 0, 0), kind(r.kind));
		animal.set_flag(obj_t::not_on_map);
		EXPECT_EQ(animal.check_next_tile(w.surface(r.at)), r.may);
	}
	movingobj_t animal(koord3d(0, 0, 0), kind("Deer"));
	animal.set_flag(obj_t::not_on_map);
	EXPECT_FALSE(animal.check_next_tile(nullptr));
}


TEST_F(MovingobjOnMap, ANewAnimalTurnsAtItsFirstTileEndAndWandersOverTheLand)
{
	test_world_t w(8, 8);
	grund_t *gr = w.surface(koord(4, 4));
	movingobj_t *deer = new movingobj_t(gr->get_pos(), kind("Deer"));
	gr->obj_add(deer);
	const ribi_t::ribi first = deer->get_direction();
	const sint8 dx = deer->get_step_dx();
	// Its next tile is its own: the first hop turns it back on the spot.
	grund_t *next = deer->hop_check();
	ASSERT_EQ(next, gr);
	deer->hop(next);
	EXPECT_EQ(deer->get_direction(), ribi_t::backwards[first]);
	EXPECT_EQ(deer->get_step_dx(), -dx);
	// At 8 km/h a straight run lasts kelrand(8 / 3) tiles: one at most.
	EXPECT_LE(deer->get_tiles_before_turn(), 1);

	// Walking for a while it stays on the map and on plain land.
	for(int i = 0; i < 2000; i++) {
		deer->sync_step(64);
		const koord3d at = deer->get_pos();
		ASSERT_TRUE(w.world().is_within_limits(at.get_2d()));
		ASSERT_NE(w.surface(at.get_2d())->suche_obj(obj_t::movingobj), nullptr) << at.get_str();
	}
}


// Between tiles an animal idles on the world's frame list; it must walk
// exactly as one stepped frame by frame: the same tiles, directions, offsets
// and drawn steps after every frame, with frames of every length (none
// too), and across saves that work out the steps idled so far.
TEST_F(MovingobjOnMap, IdlingOnTheFrameListWalksAsFrameByFrame)
{
	struct seen_t
	{
		koord3d pos;
		ribi_t::ribi dir;
		sint8 xoff, yoff;
		uint8 step;
		bool operator==(const seen_t &o) const
		{
			return pos == o.pos && dir == o.dir && xoff == o.xoff && yoff == o.yoff && step == o.step;
		}
	};
	temp_dir_t dir;
	const uint32 frames[] = { 64, 100, 7, 0, 250, 1, 100 };
	auto walk = [&](bool through_list) {
		test_world_t w(8, 8);
		setkelrand(77, 0);
		grund_t *gr = w.surface(koord(4, 4));
		movingobj_t *deer = new movingobj_t(gr->get_pos(), kind("Deer"));
		gr->obj_add(deer);
		std::vector<seen_t> seen;
		for(int i = 0; i < 4000; i++) {
			const uint32 delta = frames[i % 7];
			if(through_list) {
				w.world().get_sync_list_main().sync_step(delta);
			}
			else {
				deer->sync_step(delta);
			}
			if(i % 997 == 500) {
				const std::string name = dir.path() + (through_list ? "/idling" : "/every_frame") + std::to_string(i) + ".sve";
				EXPECT_TRUE(write_then_read(name, loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { deer->rdwr(&f); },
					[](loadsave_t &) {}));
			}
			seen.push_back({ deer->get_pos(), deer->get_direction(), deer->get_xoff(), deer->get_yoff(), deer->get_shown_step() });
		}
		return seen;
	};
	const std::vector<seen_t> every_frame = walk(false);
	const std::vector<seen_t> idling = walk(true);
	ASSERT_EQ(every_frame.size(), idling.size());
	std::vector<koord3d> tiles;
	for(size_t i = 0; i < every_frame.size(); i++) {
		ASSERT_TRUE(every_frame[i] == idling[i]) << "frame " << i << ": " << idling[i].pos.get_str() << " step "
			<< (int)idling[i].step << ", frame by frame " << every_frame[i].pos.get_str() << " step " << (int)every_frame[i].step;
		if(std::find(tiles.begin(), tiles.end(), every_frame[i].pos) == tiles.end()) {
			tiles.push_back(every_frame[i].pos);
		}
	}
	// It did wander.
	EXPECT_GT(tiles.size(), 3u);
	// And it saved the same bytes.
	for(int i = 500; i < 4000; i += 997) {
		EXPECT_EQ(temp_dir_t::read(dir.path() + "/idling" + std::to_string(i) + ".sve"),
			temp_dir_t::read(dir.path() + "/every_frame" + std::to_string(i) + ".sve")) << i;
	}
}


// An animal without speed (here: of a kind without speed, which is no
// moving kind) stands: the frame list never steps it again.
TEST_F(MovingobjOnMap, AStandingAnimalIsNotSteppedAgain)
{
	clear_nature_registries();
	read_nodes({ walking_kind("Rock hare", 0, 0) });
	movingobj_t::successfully_loaded();
	test_world_t w(8, 8);
	grund_t *gr = w.surface(koord(4, 4));
	movingobj_t *hare = new movingobj_t(gr->get_pos(), kind("Rock hare"));
	gr->obj_add(hare);
	w.world().get_sync_list_main().sync_step(100);
	EXPECT_EQ(hare->sync_idle_ticks, UINT32_MAX);
	hare->sync_idle_ticks = 0;
	// Were it stepped, it would say again that it stands.
	w.world().get_sync_list_main().sync_step(100);
	EXPECT_EQ(hare->sync_idle_ticks, 0u);
	EXPECT_EQ(hare->get_pos(), gr->get_pos());
}


TEST_F(MovingobjOnMap, RecordKeepsTheAnimalAndAGoneKindBecomesAnotherOne)
{
	temp_dir_t dir;
	test_world_t w(8, 8);
	const koord3d at(3, 3, 0);
	for(bool kind_gone : { false, true }) {
		SCOPED_TRACE(kind_gone);
		objlist_t saved;
		movingobj_t *deer = new movingobj_t(at, kind("Deer"));
		deer->set_flag(obj_t::not_on_map);
		saved.add(deer);
		objlist_t list;
		ASSERT_TRUE(write_then_read(dir.path() + "/a.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) { saved.rdwr(&f, at); },
			[&](loadsave_t &f) {
				if(kind_gone) {
					clear_nature_registries();
					read_nodes({ walking_kind("Hare", 0, 10) });
					movingobj_t::successfully_loaded();
				}
				list.rdwr(&f, at);
			}));
		ASSERT_EQ(list.get_top(), 1);
		const movingobj_t *loaded = dynamic_cast<const movingobj_t *>(list.bei(0));
		ASSERT_NE(loaded, nullptr);
		ASSERT_NE(loaded->get_desc(), nullptr);
		EXPECT_STREQ(loaded->get_desc()->get_name(), kind_gone ? "Hare" : "Deer");
		EXPECT_EQ(loaded->get_direction(), deer->get_direction());
	}
}

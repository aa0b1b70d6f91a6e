#include "vehicle/movingobj.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/fundament.h"
#include "boden/wege/kanal.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/objlist.h"
#include "descriptor/groundobj_desc.h"
#include "obj/groundobj.h"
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


// The picture an animal shows is the one its kind's descriptor gives for
// its direction and season column, for kinds of any number of seasons and
// rows, in and out of snow, through the year, and after the kinds were
// read anew (the same names, other pictures).
TEST_F(MovingobjOnMap, ThePictureIsTheKindsForEveryDirectionAndSeason)
{
	struct kind_t
	{
		const char *name;
		uint8 seasons;
		int rows;
	};
	const kind_t kinds[] = {
		{ "one season, eight rows", 1, 8 },
		{ "two seasons", 2, 8 },
		{ "three seasons", 3, 8 },
		{ "five seasons", 5, 8 },
		{ "five seasons, three rows", 5, 3 },
		{ "nine rows", 2, 9 },
	};
	auto read_kinds = [&](uint16 colours) {
		clear_nature_registries();
		std::vector<pak_node_t> nodes;
		for(const kind_t &k : kinds) {
			pak_groundobj_t spec;
			spec.name = k.name;
			spec.seasons = k.seasons;
			spec.speed_kmh = 8;
			for(int r = 0; r < k.rows; r++) {
				std::vector<pak_node_t> row;
				for(int c = 0; c < k.seasons; c++) {
					row.push_back(pixel_image((uint16)(colours + 10 * r + c)));
				}
				spec.images.push_back(std::move(row));
			}
			nodes.push_back(pak_groundobj_node(spec));
		}
		read_nodes(nodes);
		movingobj_t::successfully_loaded();
	};
	const ribi_t::ribi directions[] = { ribi_t::north, ribi_t::northeast, ribi_t::east, ribi_t::southeast,
		ribi_t::south, ribi_t::southwest, ribi_t::west, ribi_t::northwest };
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	const koord3d low = w.surface(koord(2, 2))->get_pos();

	auto check_all = [&](const char *when) {
		const koord3d snowy(3, 3, (sint8)welt.get_snowline());
		for(const kind_t &k : kinds) {
			const groundobj_desc_t *desc = kind(k.name);
			ASSERT_NE(desc, nullptr);
			for(const koord3d &at : { low, snowy }) {
				movingobj_t animal(at, desc);
				animal.set_flag(obj_t::not_on_map);
				for(const ribi_t::ribi d : directions) {
					SCOPED_TRACE(std::string(when) + ", " + k.name + ", height " + std::to_string(at.z) + ", direction "
						+ std::to_string(d));
					animal.set_direction(d);
					animal.calc_image();
					const uint32 row = ribi_t::dirs[d];
					const image_id expected = row < desc->get_image_rows()
						? desc->get_image_id((uint16)row, (uint16)groundobj_season_column(desc, at))
						: NO_IMAGE;
					EXPECT_EQ(animal.get_image(), expected);
				}
			}
		}
	};
	read_kinds(6000);
	// Through the year: the seasons and the snowline follow the month.
	std::vector<int> seasons;
	for(int m = 0; m < 12; m++) {
		check_all(("month " + std::to_string(m)).c_str());
		welt.step_month();
		welt.recalc_season_snowline(false);
		seasons.push_back(welt.get_season());
	}
	ASSERT_NE(std::find(seasons.begin(), seasons.end(), 1), seasons.end()) << "no summer in the year";
	// The same kinds read again with other pictures.
	const image_id before = kind("two seasons")->get_image_id(0, 0);
	read_kinds(7000);
	ASSERT_NE(kind("two seasons")->get_image_id(0, 0), before);
	check_all("read anew");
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


// The tile an animal picks as its next one may get a new ground before
// the animal arrives (land rebuilt): the animal then enters the ground that
// lies there on arrival, never the one it saw when it chose.
TEST_F(MovingobjOnMap, AGroundMadeAnewBeforeTheAnimalArrivesIsTheOneItEnters)
{
	test_world_t w(8, 8);
	grund_t *gr = w.surface(koord(4, 4));
	movingobj_t *deer = new movingobj_t(gr->get_pos(), kind("Deer"));
	gr->obj_add(deer);
	std::vector<koord> made_anew;
	int entered_anew = 0;
	koord3d chosen = deer->get_pos_after_next();
	for(int i = 0; i < 12000; i++) {
		deer->sync_step(64);
		const koord at = deer->get_pos().get_2d();
		const grund_t *here = w.surface(at);
		ASSERT_EQ(here->suche_obj(obj_t::movingobj), deer) << at.get_str();
		ASSERT_EQ(deer->get_pos(), here->get_pos());
		if(std::find(made_anew.begin(), made_anew.end(), at) != made_anew.end()) {
			entered_anew++;
			made_anew.erase(std::find(made_anew.begin(), made_anew.end(), at));
		}
		const koord3d after = deer->get_pos_after_next();
		if(after == chosen) {
			continue;
		}
		chosen = after;
		// A hop chose anew, and its choice is the next tile now: the ground
		// there is replaced by a new one alike.
		const koord k = deer->get_next_pos().get_2d();
		if(k != at) {
			const grund_t *old = w.surface(k);
			ASSERT_EQ(old->obj_count(), 0);
			w.set_land(k, old->get_hoehe(), old->get_grund_hang());
			made_anew.push_back(k);
		}
	}
	// The deer got to many of the tiles made anew.
	EXPECT_GT(entered_anew, 50);
}


// An animal's hop sets its direction, step deltas and last step as the
// vehicles' calc_set_direction does for its move, and its drawing heights
// as their calc_height does on the ground it entered, whatever the length
// of a diagonal move.
TEST_F(MovingobjOnMap, AHopFacesAndRisesAsAVehicleWouldOnEveryDiagonalLength)
{
	// The multipliers are given back however the test ends.
	struct multiplier_guard_t
	{
		const uint16 multiplier = vehicle_base_t::diagonal_multiplier;
		const uint8 steps = vehicle_base_t::diagonal_vehicle_steps_per_tile;
		const uint8 old_steps = vehicle_base_t::old_diagonal_vehicle_steps_per_tile;
		~multiplier_guard_t()
		{
			vehicle_base_t::diagonal_multiplier = multiplier;
			vehicle_base_t::diagonal_vehicle_steps_per_tile = steps;
			vehicle_base_t::old_diagonal_vehicle_steps_per_tile = old_steps;
		}
	} guard;
	const uint32 multipliers[] = { 724, 600, 1000, 513 };
	for(const uint32 m : multipliers) {
		vehicle_base_t::set_diagonal_multiplier(m, m);
		test_world_t w(12, 12);
		setkelrand(1234 + m, 0);
		// Straight slopes of each direction and double ones among flat land.
		const slope_t::type slopes[] = { slope_t::north, slope_t::south, slope_t::east, slope_t::west,
			(slope_t::type)(2 * slope_t::north), (slope_t::type)(2 * slope_t::west) };
		for(sint16 x = 1; x < 11; x++) {
			for(sint16 y = 1; y < 11; y++) {
				if((x * 3 + y) % 4 == 0) {
					w.set_land(koord(x, y), 0, slopes[(x + 2 * y) % 6]);
				}
			}
		}
		grund_t *gr = w.surface(koord(5, 5));
		movingobj_t *deer = new movingobj_t(gr->get_pos(), kind("Deer"));
		ASSERT_TRUE(gr->obj_add(deer));
		movingobj_t probe(koord3d(0, 0, 0), kind("Deer"));
		bool diagonal = false;
		bool sloped = false;
		for(int i = 0; i < 3000; i++) {
			const koord3d from = deer->get_pos();
			deer->sync_step(64);
			if(deer->get_pos() == from || deer->get_pos().get_2d() == deer->get_next_pos().get_2d()) {
				continue;
			}
			SCOPED_TRACE(testing::Message() << "multiplier " << m << " frame " << i << " from " << from.get_str() << " to "
				<< deer->get_next_pos().get_str());
			EXPECT_EQ(deer->get_direction(), probe.calc_set_direction(from, deer->get_next_pos()));
			EXPECT_EQ(deer->get_step_dx(), probe.get_step_dx());
			EXPECT_EQ(deer->get_step_dy(), probe.get_step_dy());
			EXPECT_EQ(deer->get_last_step(), probe.get_last_step());
			diagonal |= !ribi_t::is_single(deer->get_direction());
			probe.set_direction(deer->get_direction());
			grund_t *on = w.surface(deer->get_pos().get_2d());
			probe.calc_height(on);
			EXPECT_EQ(deer->get_height_start(), probe.get_height_start());
			EXPECT_EQ(deer->get_height_end(), probe.get_height_end());
			sloped |= on->get_grund_hang() != slope_t::flat;
		}
		EXPECT_TRUE(diagonal && sloped) << m;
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


namespace {

// FNV-1a over the values a walk shows.
struct walk_hash_t
{
	uint64 h = 14695981039346656037ull;
	void add(uint64 v)
	{
		for(int i = 0; i < 8; i++) {
			h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
		}
	}
	void add(const koord3d &k) { add(((uint64)(uint16)k.x << 32) | ((uint64)(uint16)k.y << 16) | (uint8)k.z); }
};

} // namespace


// Animals of every waytype walk for a while over land with slopes and a raised
// corner, water, a canal, roads with and without a sidewalk, a track,
// foundations, trees, boulders, power lines and people standing on the roads,
// while trees are planted and felled and a road is built under them. After
// every frame each animal's tile, next tiles, direction, offsets, drawn step,
// picture and straight run, the order of the objects of every tile (by the
// order in which the objects were made) and the random state are hashed; at a
// few frames the animals' saved records too. The walk was recorded before the
// animals' tile change was made cheaper: any change to where an animal goes,
// when it draws a random number or where it stands in a tile's list shows.
TEST_F(MovingobjOnMap, AWalkOverAVariedMapIsTheRecordedOne)
{
	clear_nature_registries();
	read_nodes({ walking_kind("Deer", 0, 8), walking_kind("Fox", 0, 8, true), walking_kind("Hare", 0, 45),
		walking_kind("Duck", 3, 8), walking_kind("Swan", 3, 25), walking_kind("Crow", 16, 30),
		walking_kind("Hedgehog", 1, 20), walking_kind("Badger", 1, 6, true) });
	movingobj_t::successfully_loaded();
	// The steps of a diagonal move and the drawing heights follow these;
	// the recorded walk had the program's defaults.
	struct drive_defaults_t
	{
		const uint16 multiplier = vehicle_base_t::diagonal_multiplier;
		const uint8 steps = vehicle_base_t::diagonal_vehicle_steps_per_tile;
		const uint8 old_steps = vehicle_base_t::old_diagonal_vehicle_steps_per_tile;
		const uint8 height_step = env_t::pak_tile_height_step;
		drive_defaults_t()
		{
			vehicle_base_t::set_diagonal_multiplier(724, 724);
			env_t::pak_tile_height_step = 16;
		}
		~drive_defaults_t()
		{
			vehicle_base_t::diagonal_multiplier = multiplier;
			vehicle_base_t::diagonal_vehicle_steps_per_tile = steps;
			vehicle_base_t::old_diagonal_vehicle_steps_per_tile = old_steps;
			env_t::pak_tile_height_step = height_step;
		}
	} defaults;
	temp_dir_t dir;
	test_world_t w(24, 24);
	setkelrand(4711, 0);

	// Hills in the north-west: slopes of every single direction, a raised
	// corner, a raised plateau.
	w.set_land(koord(3, 3), 0, slope_t::north);
	w.set_land(koord(4, 3), 0, slope_t::south);
	w.set_land(koord(5, 3), 0, slope_t::east);
	w.set_land(koord(6, 3), 0, slope_t::west);
	w.set_land(koord(3, 5), 0, 1);
	for(sint16 x = 7; x < 10; x++) {
		for(sint16 y = 2; y < 6; y++) {
			w.set_land(koord(x, y), 1);
		}
	}
	// A pond in the south-east with a canal leaving it westward.
	for(sint16 x = 15; x < 20; x++) {
		for(sint16 y = 15; y < 20; y++) {
			w.set_water(koord(x, y), 0, -2);
		}
	}
	for(sint16 x = 9; x < 15; x++) {
		w.surface(koord(x, 17))->neuen_weg_bauen(new kanal_t(), ribi_t::eastwest, nullptr);
	}
	// A road across the map, its western half with a sidewalk, and a track.
	for(sint16 x = 1; x < 22; x++) {
		strasse_t *road = new strasse_t();
		w.surface(koord(x, 10))->neuen_weg_bauen(road, ribi_t::eastwest, nullptr);
		road->set_gehweg(x < 8);
	}
	for(sint16 y = 12; y < 22; y++) {
		w.surface(koord(5, y))->neuen_weg_bauen(new schiene_t(), ribi_t::northsouth, nullptr);
	}
	// Foundations with a building.
	for(const koord k : { koord(12, 4), koord(13, 4), koord(12, 5) }) {
		fundament_t *f = new fundament_t(koord3d(k, 0), slope_t::flat);
		w.square(k)->kartenboden_setzen(f);
		f->obj_add(new test_obj_t(obj_t::gebaeude, "house"));
	}
	// Woods, boulders and power lines; people standing on the road.
	std::vector<obj_t *> made;
	auto put = [&](koord k, obj_t *o) {
		o->set_pos(w.surface(k)->get_pos());
		EXPECT_TRUE(w.surface(k)->obj_add(o));
		made.push_back(o);
		return o;
	};
	for(sint16 x = 14; x < 21; x++) {
		for(sint16 y = 3; y < 9; y++) {
			if((x * 7 + y * 3) % 4 != 0) {
				put(koord(x, y), new test_obj_t(obj_t::baum, "tree", invalid_wt, (sint8)(x - 16), (sint8)(y - 5)));
			}
			if((x + y) % 5 == 0) {
				put(koord(x, y), new test_obj_t(obj_t::baum, "tree", invalid_wt, (sint8)(y - 5), (sint8)(x - 16)));
			}
		}
	}
	for(sint16 x = 2; x < 22; x += 3) {
		put(koord(x, 13), new test_obj_t(obj_t::groundobj, "boulders"));
		put(koord(x + 1, 7), new test_obj_t(obj_t::leitung, "power line"));
	}
	for(sint16 x = 9; x < 22; x += 2) {
		put(koord(x, 10), new test_vehicle_t(obj_t::pedestrian, "walker", (uint8)(x % 5), (ribi_t::ribi)(1 << (x % 4))));
	}
	// The animals, several to a tile here and there.
	struct start_t
	{
		const char *kind;
		koord at;
	};
	const start_t starts[] = {
		{ "Deer", koord(2, 2) }, { "Deer", koord(4, 4) }, { "Deer", koord(10, 12) }, { "Deer", koord(10, 12) },
		{ "Fox", koord(16, 5) }, { "Fox", koord(15, 7) }, { "Fox", koord(3, 4) }, { "Hare", koord(8, 3) },
		{ "Hare", koord(11, 14) }, { "Hare", koord(20, 12) }, { "Duck", koord(16, 16) }, { "Duck", koord(12, 17) },
		{ "Swan", koord(18, 18) }, { "Swan", koord(17, 15) }, { "Crow", koord(13, 4) }, { "Crow", koord(6, 20) },
		{ "Crow", koord(17, 17) }, { "Hedgehog", koord(10, 10) }, { "Hedgehog", koord(3, 11) }, { "Badger", koord(18, 10) },
		{ "Badger", koord(16, 9) },
	};
	std::vector<movingobj_t *> animals;
	for(const start_t &s : starts) {
		grund_t *gr = w.surface(s.at);
		movingobj_t *a = new movingobj_t(gr->get_pos(), kind(s.kind));
		ASSERT_TRUE(gr->obj_add(a));
		animals.push_back(a);
		made.push_back(a);
	}

	auto id_of = [&](const obj_t *o) -> uint64 {
		const auto it = std::find(made.begin(), made.end(), o);
		return it == made.end() ? 0xFFFF : (uint64)(it - made.begin());
	};
	walk_hash_t hash;
	const uint32 frames[] = { 64, 100, 7, 0, 250, 1, 100, 640, 33 };
	for(int i = 0; i < 3000; i++) {
		if(i == 700) {
			// Trees grow on the open land in the middle and on the road.
			for(sint16 x = 8; x < 14; x++) {
				put(koord(x, 13 + x % 3), new test_obj_t(obj_t::baum, "young tree", invalid_wt, (sint8)x, 0));
			}
			put(koord(15, 10), new test_obj_t(obj_t::baum, "tree on the road"));
		}
		if(i == 1400) {
			// Felled again, and a road built through the woods.
			for(obj_t *&o : made) {
				if(o && o->get_typ() == obj_t::baum && o->get_pos().y >= 13 && o->get_pos().y < 16) {
					delete o;
					o = nullptr;
				}
			}
			for(sint16 y = 3; y < 9; y++) {
				w.surface(koord(17, y))->neuen_weg_bauen(new strasse_t(), ribi_t::northsouth, nullptr);
			}
		}
		w.world().get_sync_list_main().sync_step(frames[i % 9]);

		for(const movingobj_t *a : animals) {
			hash.add(a->get_pos());
			hash.add(a->get_next_pos());
			hash.add(a->get_pos_after_next());
			hash.add(((uint64)a->get_direction() << 40) | ((uint64)(uint8)a->get_xoff() << 32) | ((uint64)(uint8)a->get_yoff() << 24)
				| ((uint64)a->get_steps() << 16) | ((uint64)a->get_last_step() << 8) | a->get_tiles_before_turn());
			hash.add(((uint64)a->get_image() << 32) | ((uint64)(uint8)a->get_step_dx() << 16) | ((uint64)(uint8)a->get_step_dy() << 8)
				| (uint64)a->get_height_start() << 4 | a->get_height_end());
			int xoff = 0, yoff = 0;
			a->get_screen_offset(xoff, yoff, 64);
			hash.add(((uint64)(uint32)xoff << 32) | (uint32)yoff);
		}
		for(sint16 y = 0; y < 24; y++) {
			for(sint16 x = 0; x < 24; x++) {
				const grund_t *gr = w.surface(koord(x, y));
				hash.add(gr->obj_count());
				for(uint8 n = 0; n < gr->obj_count(); n++) {
					if(!gr->obj_bei(n)->is_moving() && gr->obj_bei(n)->get_typ() == obj_t::way) {
						hash.add(0xAAAA);
						continue;
					}
					hash.add(id_of(gr->obj_bei(n)));
				}
			}
		}
		hash.add(get_random_seed());
		if(i % 600 == 299) {
			const std::string name = dir.path() + "/walk" + std::to_string(i) + ".sve";
			ASSERT_TRUE(write_then_read(name, loadsave_t::binary, "0.120.7", [&](loadsave_t &f) {
				for(movingobj_t *a : animals) {
					a->rdwr(&f);
				}
			}, [](loadsave_t &) {}));
			for(const char c : temp_dir_t::read(name)) {
				hash.add((uint8)c);
			}
		}
	}

	// They did wander: every animal left its first tile.
	for(size_t n = 0; n < animals.size(); n++) {
		EXPECT_NE(animals[n]->get_pos().get_2d(), starts[n].at) << n << " " << starts[n].kind;
	}
	EXPECT_EQ(hash.h, 0xeb5f7a33411f10c6ull);
}

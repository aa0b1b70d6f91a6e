/*
 * Checks building tiles through their life on the map: construction pit, animation, season sets,
 * rotation, maintenance, hiding, windows, saving and loading. The fixture writes a pak of small
 * buildings, loads it and opens an 8 x 8 world; the tests then place tiles straight on the grounds
 * and drive them by frames, whole steps or single calls. Two longer tests run the same year twice,
 * with the season table off and on, and demand equal pictures. The loading tests go through a save
 * file, some with records written by hand. Environment settings, registries and the season table
 * outlive a test, so they are put back after use.
 */
#include "obj/gebaeude.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/objlist.h"
#include "dataobj/translator.h"
#include "kelcity.h"
#include "kelfab.h"
#include "kelintr.h"
#include "kelseason.h"
#include "kelskin.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"

namespace {

// The records that are written or read field by field below follow the layout of this version.
// Another version here means checking both of those places.
const char *const SAVE_VERSION = "0.120.7";

rle_image_t colour(uint32 c)
{
	return rle_encode({ 0x8000u | c }, 1, 1);
}

// A tile node whose background row 0 shows one image per phase (colours
// from `base` on) in each of `seasons` sets (set s adds 100 * s).
pak_node_t animated_tile(uint16 index, uint8 phases, uint8 seasons, uint32 base)
{
	std::vector<pak_tile_season_t> sets;
	for(uint8 s = 0; s < seasons; s++) {
		pak_tile_season_t set;
		std::vector<rle_image_t> row;
		for(uint8 p = 0; p < phases; p++) {
			// Base 1000 with five sets gives the colours 1000, 1100, 1200, 1300 and 1400, and base
			// 30 with four phases gives 30 to 33. More than 100 phases would run into the colours
			// of the next set.
			row.push_back(colour(base + 100u * s + p));
		}
		set.back.push_back(row);
		sets.push_back(set);
	}
	return pak_tile_node(index, phases, sets);
}

pak_building_t building(const char *name, uint8 type, uint8 flags = 0)
{
	pak_building_t b;
	b.name = name;
	b.type = type;
	b.flags = flags;
	// The animation tests take their numbers from this value: a frame of 400 moves one phase on
	// and leaves 100.
	b.animation_time = 300;
	return b;
}

// A one-tile building with its phases and season sets.
pak_node_t single(const pak_building_t &b, uint8 phases, uint8 seasons, uint32 base)
{
	return pak_building_node(b, { animated_tile(0, phases, seasons, base) });
}

pak_node_t uniform(const char *name, uint8 type, uint8 layouts = 1, sint16 sx = 1, sint16 sy = 1, uint16 level = 1)
{
	pak_building_t b = building(name, type);
	b.layouts = layouts;
	b.size_x = sx;
	b.size_y = sy;
	b.level = level;
	// Stations need a waytype here; the other kinds get 0.
	b.extra_data = type == building_desc_t::station ? road_wt : 0;
	return pak_uniform_building_node(b, colour(7));
}

// The pit and hidden-building skins with images of their own.
pak_node_t misc_skin(const char *name, std::vector<uint32> colours)
{
	std::vector<pak_node_t> images;
	for(uint32 c : colours) {
		images.push_back(pak_image_node(colour(c), false));
	}
	return pak_skin_node(obj_miscimages, name, pak_imagelist_node(std::move(images)));
}


// Gives each test its own pak directory, registries and world. Tests that need a moving snowline
// replace the world through snowy_world.
class BuildingTile : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		reset_factory_registries();
		std::vector<pak_node_t> nodes;
		nodes.push_back(misc_skin("Construction", { 900, 901, 902, 903 }));
		nodes.push_back(misc_skin("Sidewalk", { 950 }));
		// Plain has a pit, one phase and one season set, and is the starting point of most
		// comparisons. NoPit and Wheel show their own images from the first moment, which keeps
		// the pit's 5000 ticks out of the animation tests.
		nodes.push_back(single(building("Plain", building_desc_t::others), 1, 1, 10));
		nodes.push_back(single(building("NoPit", building_desc_t::others, building_desc_t::FLAG_NO_PIT), 1, 1, 20));
		nodes.push_back(single(building("Wheel", building_desc_t::others, building_desc_t::FLAG_NO_PIT), 4, 1, 30));
		nodes.push_back(single(building("Seasons5", building_desc_t::others), 1, 5, 1000));
		nodes.push_back(single(building("Seasons4", building_desc_t::others), 1, 4, 2000));
		nodes.push_back(single(building("Seasons2", building_desc_t::others), 1, 2, 3000));
		nodes.push_back(single(building("Grounded", building_desc_t::others, building_desc_t::FLAG_NEED_GROUND), 1, 1, 40));
		nodes.push_back(uniform("Station", building_desc_t::station, 16));
		nodes.push_back(uniform("Long", building_desc_t::others, 4, 2, 1));
		nodes.push_back(uniform("HQ", building_desc_t::headquarter));
		nodes.push_back(uniform("House", building_desc_t::city_residential));
		// The levels 11 and 2 are the ones that the loading test expects when it replaces unknown
		// houses and shops.
		nodes.push_back(uniform("Res11", building_desc_t::city_residential, 1, 1, 1, 11));
		nodes.push_back(uniform("Shop2", building_desc_t::city_commercial, 1, 1, 1, 2));
		nodes.push_back(uniform("Castle", building_desc_t::attraction_land));
		nodes.push_back(uniform("TrainStop", building_desc_t::station, 4));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();

		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		// The tests change these settings freely. They are restored in TearDown and not at the end
		// of a test, because a failed ASSERT leaves the test body early.
		saved_hide = env_t::hide_buildings;
		saved_transparency = env_t::hide_with_transparency;
		saved_townhall_info = env_t::townhall_info;
	}

	void TearDown() override
	{
		env_t::hide_buildings = saved_hide;
		env_t::hide_with_transparency = saved_transparency;
		env_t::townhall_info = saved_townhall_info;
		// The world goes before the registries, as its tiles still refer to the descriptions
		// loaded from the pak.
		w.reset();
		reset_factory_registries();
	}

	karte_t &world() { return w->world(); }

	// A new 8 x 8 world whose snowline passes through its heights, its
	// clock ready for comparing season passes.
	karte_t &snowy_world(bool table_on)
	{
		// Pointers to grounds and tiles of the world before are invalid from here on.
		w.reset();
		test_world_t::options_t o;
		// The year tests give the columns the heights 0 to 7, so a snowline of 4 lies among them
		// and some squares change between snow and bare land.
		o.snowline = 4;
		w = std::make_unique<test_world_t>(8, 8, o);
		start_season_clock(world(), table_on);
		return world();
	}

	static const building_tile_desc_t *tile_of(const char *name, int index = 0)
	{
		const building_desc_t *desc = hausbauer_t::get_desc(name);
		EXPECT_NE(desc, nullptr) << name;
		// An unknown name fails the test and yields null, so the message with the name appears
		// before anything uses the tile.
		return desc ? desc->get_tile(index) : nullptr;
	}

	// A building tile placed on the surface of k.
	gebaeude_t *place(koord k, const building_tile_desc_t *tile, player_t *owner = nullptr)
	{
		grund_t *gr = w->surface(k);
		// The tile takes its position from the ground it will stand on. Placing does no more than
		// this: joining a city or the list of attractions is left to the test.
		gebaeude_t *gb = new gebaeude_t(gr->get_pos(), owner, tile);
		EXPECT_TRUE(gr->obj_add(gb));
		return gb;
	}

	// Runs frames of delta_t game milliseconds.
	void frames(int n, uint32 delta_t)
	{
		// delta_t counts for a single frame, so 50 frames of 100 move the clock by 5000.
		for(int i = 0; i < n; i++) {
			world().sync_step(delta_t, true, false);
		}
	}

private:
	uint8 saved_hide = 0;
	bool saved_transparency = true;
	bool saved_townhall_info = false;
};

} // namespace


// Even a still building needs the sync list while its pit shows, since it is the frames that bring
// the pit to its end. The limit is strict: 5000 ticks keep the pit and one more ends it.
TEST_F(BuildingTile, ThePitShowsForJustOverFiveThousandTicks)
{
	const image_id pit = skinverwaltung_t::construction_site->get_image_id(0);
	gebaeude_t *gb = place(koord(2, 2), tile_of("Plain"));
	EXPECT_TRUE(gb->is_pit_shown());
	EXPECT_TRUE(gb->is_in_sync_list());
	EXPECT_EQ(gb->get_image(), pit);
	EXPECT_EQ(gb->get_front_image(), NO_IMAGE);

	frames(50, 100);  // 5000 ticks: not yet more than 5000
	EXPECT_TRUE(gb->is_pit_shown());
	frames(1, 1);
	EXPECT_FALSE(gb->is_pit_shown());
	EXPECT_EQ(gb->get_image(), tile_of("Plain")->get_background(0, 0, 0));
	// Not animated: it left the list at that moment.
	EXPECT_FALSE(gb->is_in_sync_list());
	EXPECT_FALSE(world().get_sync_list_buildings().is_contained(gb));
}

TEST_F(BuildingTile, ABuildingWithoutPitNeverShowsOneAndStillTilesStayOffTheList)
{
	gebaeude_t *still = place(koord(1, 1), tile_of("NoPit"));
	EXPECT_FALSE(still->is_pit_shown());
	EXPECT_FALSE(still->is_in_sync_list());
	EXPECT_EQ(world().get_sync_list_buildings().get_count(), 0u);

	gebaeude_t *wheel = place(koord(2, 1), tile_of("Wheel"));
	EXPECT_FALSE(wheel->is_pit_shown());
	EXPECT_TRUE(wheel->is_in_sync_list());
	// The phase a tile starts with is not fixed, just bounded by its four phases. This is why the
	// tests below read it first and count from there.
	EXPECT_LT(wheel->get_anim_frame(), 4);
}

TEST_F(BuildingTile, OnePhasePerFrameAndTheRemainderIsKept)
{
	gebaeude_t *gb = place(koord(3, 3), tile_of("Wheel"));
	const uint8 start = gb->get_anim_frame();
	EXPECT_EQ(gb->get_anim_time(), 0);
	for(int i = 1; i <= 6; i++) {
		// The first frame brings 400, which is over 300: one phase goes by and 100 stays. The
		// second makes 500 and leaves 200. After six frames 600 are left over, enough for another
		// phase, yet a frame never moves more than one.
		frames(1, 400);  // animation_time 300
		EXPECT_EQ(gb->get_anim_frame(), (start + i) % 4) << i;
		EXPECT_EQ(gb->get_anim_time(), 100 * i) << i;
		EXPECT_EQ(gb->get_image(), tile_of("Wheel")->get_background(gb->get_anim_frame(), 0, 0));
	}
	// The surplus of 600 carries even a short frame over the limit: 600 + 100 = 700, and 700 - 300
	// leaves 400.
	frames(1, 100);  // 700 > 300
	EXPECT_EQ(gb->get_anim_frame(), (start + 7) % 4);
	EXPECT_EQ(gb->get_anim_time(), 400);
}

TEST_F(BuildingTile, AFactoryBuildingPausesWhileItsFactoryDoesNotProduce)
{
	gebaeude_t *gb = place(koord(3, 3), tile_of("Wheel"));
	fabrik_t fab(gb->get_pos(), nullptr, nullptr);
	gb->set_fab(&fab);
	ASSERT_FALSE(fab.is_currently_producing());
	const uint8 start = gb->get_anim_frame();
	// Called directly, so the tile moves without the rest of the world. The result SYNC_OK keeps a
	// paused tile on the list, ready for the factory to start again.
	EXPECT_EQ(gb->sync_step(1000), SYNC_OK);
	EXPECT_EQ(gb->get_anim_frame(), start);
	// The time of the pause is not saved up, so the wheel has nothing to catch up on when
	// production begins.
	EXPECT_EQ(gb->get_anim_time(), 0);

	// The link also has to go because fab ends with this test body, while the tile stays on the
	// map until TearDown.
	gb->set_fab(nullptr);  // the link goes, the factory bit stays
	EXPECT_TRUE(gb->is_factory());
	EXPECT_EQ(gb->sync_step(1000), SYNC_OK);
	EXPECT_EQ(gb->get_anim_frame(), (start + 1) % 4);
}

TEST_F(BuildingTile, TheSeasonTableAndTheSnowline)
{
	// Rows: season sets 1 to 5; columns: summer, autumn, winter, spring, snow.
	const uint8 expected[5][5] = {
		{ 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 1 }, { 0, 0, 0, 0, 1 }, { 0, 1, 2, 3, 2 }, { 0, 1, 2, 3, 4 },
	};
	// With two or three sets snow alone makes a difference and takes set 1. Four sets have no snow
	// of their own and use the winter set 2 for it, while five sets end with a snow set 4.
	for(uint8 s = 1; s <= 5; s++) {
		for(uint8 c = 0; c < 5; c++) {
			EXPECT_EQ(gebaeude_t::season_for(s, c), expected[s - 1][c]) << (int)s << "," << (int)c;
		}
	}

	// Above the snowline, and in the arctic.
	const sint8 snow = (sint8)world().get_snowline();
	w->set_land(koord(1, 1), snow);
	w->set_land(koord(2, 1), snow);
	gebaeude_t *five = place(koord(1, 1), tile_of("Seasons5"));
	gebaeude_t *two = place(koord(2, 1), tile_of("Seasons2"));
	gebaeude_t *arctic = place(koord(3, 1), tile_of("Seasons5"));
	// The climate changes under a tile that already stands, and the season check that follows has
	// to notice it.
	world().set_climate(koord(3, 1), arctic_climate);
	for(gebaeude_t *gb : { five, two, arctic }) {
		EXPECT_TRUE(gb->check_season(false));
	}
	EXPECT_EQ(five->get_season(), 4);
	EXPECT_EQ(two->get_season(), 1);
	EXPECT_EQ(arctic->get_season(), 4);

	// Just below the snowline in summer: spring images in June, autumn in July.
	world().step_month(5);
	ASSERT_EQ(world().get_last_month(), 5);
	ASSERT_EQ(world().get_season(), 0);
	// Read again after the months have passed, because the snowline moves with the year and the
	// height taken at the start would no longer lie just below it.
	const sint8 below = (sint8)(world().get_snowline() - 1);
	w->set_land(koord(4, 4), below);
	gebaeude_t *four = place(koord(4, 4), tile_of("Seasons4"));
	four->calc_image();
	EXPECT_EQ(four->get_season(), 3);
	world().step_month(1);
	ASSERT_EQ(world().get_season(), 0);
	// One month later the height is computed once more for the same reason. The world reports
	// summer in both months, so the different sets 3 and 1 come from the half of the year and the
	// nearness of the snow.
	w->set_land(koord(5, 5), (sint8)(world().get_snowline() - 1));
	four = place(koord(5, 5), tile_of("Seasons4"));
	four->calc_image();
	EXPECT_EQ(four->get_season(), 1);
}

TEST_F(BuildingTile, ASeasonCheckShowsTheSetAndAnimationOfTheTileItHasNow)
{
	// set_tile leaves the set and the animation bit of the tile before; the
	// season check makes them the new tile's, above the snowline too.
	const sint8 snow = (sint8)world().get_snowline();
	// All squares lie at the snowline, so the snow column of the season table applies: five sets
	// give 4, two sets give 1 and one set gives 0. The pairs go from several sets to one and back,
	// and from animated to still and back.
	const struct { const char *from, *to; uint8 season; bool animated; } cases[] = {
		{ "Seasons5", "Plain", 0, false },
		{ "Wheel", "NoPit", 0, false },
		{ "Plain", "Seasons5", 4, false },
		{ "NoPit", "Wheel", 0, true },
		{ "Wheel", "Seasons2", 1, false },
	};
	sint16 x = 1;
	for(const auto &c : cases) {
		// Each case gets a square of its own, so no tile is checked on ground that an earlier case
		// has touched.
		const koord k(x++, 2);
		w->set_land(k, snow);
		gebaeude_t *gb = place(k, tile_of(c.from));
		ASSERT_TRUE(gb->check_season(false));
		gb->set_tile(tile_of(c.to), false);
		EXPECT_TRUE(gb->check_season(false));
		EXPECT_EQ(gb->get_season(), c.season) << c.from << " to " << c.to;
		EXPECT_EQ(gb->is_background_animated(), c.animated) << c.from << " to " << c.to;
	}
}

TEST_F(BuildingTile, ASeasonCheckHidesTheFoundationAgain)
{
	// The foundation's own image check gives it an image back; the tile's
	// season check takes it away again, for tiles of one set and of several.
	sint16 x = 1;
	for(const char *name : { "Plain", "Wheel", "Seasons5" }) {
		const koord k(x++, 5);
		fundament_t *f = new fundament_t(koord3d(k, w->surface(k)->get_hoehe()), slope_t::flat);
		w->square(k)->kartenboden_setzen(f);
		gebaeude_t *gb = place(k, tile_of(name));
		ASSERT_TRUE(gb->get_hide_ground()) << name;
		// Image 5 takes the part of an image that the foundation gave itself. Clearing the dirty
		// flag makes sure that finding it set afterwards is the work of the season check.
		f->set_image(5);
		f->clear_flag(grund_t::dirty);
		EXPECT_TRUE(gb->check_season(false));
		EXPECT_EQ(f->get_image(), NO_IMAGE) << name;
		EXPECT_TRUE(f->get_flag(grund_t::dirty)) << name;
	}
}

TEST_F(BuildingTile, FoundationsShowThroughAYearOfSeasonPassesWhatFullPassesShow)
{
	// Foundations on land rising through the snowline's band, under tiles
	// that hide them (of one set and of several) and under one that stands
	// on its ground, which shows the foundation's snowy or bare image: the
	// season table's passes and full passes give every foundation the same
	// image after every step of a year.
	const struct
	{
		const char *tile;
		bool hides;
	} kinds[] = { { "Plain", true }, { "Seasons5", true }, { "Grounded", false } };
	// Runs one year in a new world and returns the image of each foundation after each step. The 3
	// x 8 foundations make 24 entries a step, with the two hiding kinds in places 0 to 15 and the
	// standing one in 16 to 23.
	const auto year = [&](bool table_on) {
		karte_t &welt = snowy_world(table_on);
		std::vector<fundament_t *> foundations;
		for(sint16 y = 0; y < 3; y++) {
			for(sint16 x = 0; x < 8; x++) {
				const koord k(x, (sint16)(1 + 2 * y));
				w->set_land(k, (sint8)x, slope_t::flat);
				fundament_t *f = new fundament_t(koord3d(k, (sint8)x), slope_t::flat);
				w->square(k)->kartenboden_setzen(f);
				f->calc_image();
				EXPECT_EQ(place(k, tile_of(kinds[y].tile))->get_hide_ground(), kinds[y].hides) << kinds[y].tile;
				foundations.push_back(f);
			}
		}
		std::vector<image_id> images;
		// A month takes 16 steps of 4096 ticks here, 65536 in all. The frame moves the clock
		// first, and the step after it runs under the stepping mode of the random numbers.
		for(uint32 f = 0; f < 12 * 16; f++) {
			welt.sync_step(1u << 12, true, false);
			set_random_mode(STEPPING_RANDOM);
			welt.step();
			clear_random_mode(STEPPING_RANDOM);
			for(const fundament_t *found : foundations) {
				images.push_back(found->get_image());
			}
		}
		// The table is one for the whole process. A run without it must not leave it off for the
		// tests that follow.
		season_squares_t::the_table().set_enabled(true);
		return images;
	};
	// The full passes give the reference. Each run returns plain image numbers, because its
	// foundations are gone once the next run replaces the world.
	const std::vector<image_id> full = year(false);
	const std::vector<image_id> summed = year(true);
	ASSERT_EQ(summed.size(), full.size());
	const size_t per_step = 3 * 8;
	for(size_t i = 0; i < full.size(); i++) {
		ASSERT_EQ(summed[i], full[i]) << "after step " << i / per_step << ", foundation " << i % per_step;
	}
	// The snowline crossed the standing tile's foundations: their images
	// changed; the hidden ones show none once the passes came.
	bool changed = false;
	// Starts at the second step, since each entry is compared with the same foundation one step
	// earlier. Without a change in places 16 to 23 the comparison of the two runs would prove
	// little.
	for(size_t i = per_step; i < full.size(); i++) {
		const size_t k = i % per_step;
		changed = changed || (k >= 16 && full[i] != full[i - per_step]);
	}
	EXPECT_TRUE(changed);
	for(size_t k = 0; k < 16; k++) {
		EXPECT_EQ(full[full.size() - per_step + k], NO_IMAGE) << "foundation " << k;
	}
}

TEST_F(BuildingTile, TilesChangedBetweenSeasonPassesShowWhatFullPassesShow)
{
	// Settled tiles (one set, one phase, hiding their foundations) on land
	// rising through the snowline's band, which the season table passes
	// over once their checks hid the foundations: between passes some get
	// another tile in place (of several sets, animated, of one set that
	// stands on its ground, of one set like theirs) and back, one is
	// removed and one built on plain land the table passes over. After
	// every step of a year every foundation, ground and tile shows what
	// full passes give it.
	const char *const first_tiles[8] = { "Seasons5", "Wheel", "NoPit", "Grounded", "Seasons2", "Plain", "Seasons4", "Wheel" };
	// Column x of row 1 gets the first list at step 40 and this one at step 100. Column 0, for
	// example, goes from Plain to Seasons5 and back to Plain.
	const char *const second_tiles[8] = { "Plain", "Plain", "Seasons5", "Plain", "Wheel", "Grounded", "Plain", "NoPit" };
	const uint32 steps = 12 * 16;
	const auto year = [&](bool table_on) {
		karte_t &welt = snowy_world(table_on);
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				w->set_land(koord(x, y), (sint8)x, slope_t::flat);
			}
		}
		// Lays a foundation at the height the square has now and places a Plain tile on it. It
		// serves the start of the year as well as the building added in the middle of it.
		const auto found = [&](koord k) {
			fundament_t *f = new fundament_t(koord3d(k, w->surface(k)->get_hoehe()), slope_t::flat);
			w->square(k)->kartenboden_setzen(f);
			f->calc_image();
			return place(k, tile_of("Plain"));
		};
		std::vector<gebaeude_t *> changed, kept;
		for(sint16 x = 0; x < 8; x++) {
			changed.push_back(found(koord(x, 1)));
			kept.push_back(found(koord(x, 4)));
		}
		// What a square shows: its ground's image, and a tile's set, its
		// animation bit and whether it hides its ground.
		std::vector<uint32> shown;
		const auto look = [&]() {
			for(sint16 y = 0; y < 8; y++) {
				for(sint16 x = 0; x < 8; x++) {
					const grund_t *gr = w->surface(koord(x, y));
					shown.push_back(gr->get_image());
					const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
					// One number holds the whole state, and 0 means no building. A tile in set 4
					// that is still and hides its ground gives 1 + 4 + 16 = 21. The sets go up to
					// 4, so they never reach the 8 of the animation.
					shown.push_back(gb ? 1u + gb->get_season() + 8u * gb->is_background_animated() + 16u * gb->get_hide_ground() : 0u);
				}
			}
		};
		for(uint32 f = 0; f < steps; f++) {
			// Every event comes after passes that crossed the squares.
			if(f == 40) {
				for(sint16 x = 0; x < 8; x++) {
					changed[x]->set_tile(tile_of(first_tiles[x]), false);
				}
			}
			if(f == 100) {
				for(sint16 x = 0; x < 8; x++) {
					changed[x]->set_tile(tile_of(second_tiles[x]), false);
				}
			}
			if(f == 70) {
				// The pointer in kept is dead after this. Nothing reads it again, as each look
				// finds the tiles anew through their grounds.
				delete kept[3];
				found(koord(5, 6));
			}
			welt.sync_step(1u << 12, true, false);
			set_random_mode(STEPPING_RANDOM);
			welt.step();
			clear_random_mode(STEPPING_RANDOM);
			// Looks after the step, so a tile changed at the top of the loop has had that step's
			// frame and passes before it is recorded.
			look();
		}
		season_squares_t::the_table().set_enabled(true);
		return shown;
	};
	const std::vector<uint32> full = year(false);
	// The counter runs on through the whole process, so its value from before the second run is
	// needed to see what that run adds.
	const uint64 passed_before = season_squares_t::the_table().passed_over;
	const std::vector<uint32> summed = year(true);
	ASSERT_EQ(summed.size(), full.size());
	// Each of the 64 squares gives two entries, ground first and tile second. Entry 131 thus
	// belongs to step 1, square 1, and is its tile.
	const size_t per_step = 2 * 8 * 8;
	for(size_t i = 0; i < full.size(); i++) {
		ASSERT_EQ(summed[i], full[i]) << "after step " << i / per_step << ", square " << i % per_step / 2 << (i % 2 ? ", tile" : ", ground");
	}
	// The table passed squares over, and the tiles set in place took their
	// new looks: a set of snow, and an animation.
	EXPECT_GT(season_squares_t::the_table().passed_over, passed_before);
	bool snowy = false, animated = false;
	for(size_t i = 1; i < full.size(); i += 2) {
		// Takes the packed number apart again: 21 - 1 = 20 gives set 20 % 8 = 4, and 20 / 8 % 2 =
		// 0 means no animation. Set 4 occurs with five sets alone, so it stands for real snow
		// images.
		snowy = snowy || (full[i] != 0 && (full[i] - 1) % 8 == 4);
		animated = animated || (full[i] != 0 && (full[i] - 1) / 8 % 2 == 1);
	}
	EXPECT_TRUE(snowy);
	EXPECT_TRUE(animated);
}

TEST_F(BuildingTile, TheRotatedLayoutTable)
{
	// Four turns lead back to the start, for example 0, 1, 8, 9, 0 or 2, 5, 12, 11, 2. A changed
	// entry has to keep these rings of four closed.
	const uint8 R[16] = { 1, 8, 5, 10, 3, 12, 7, 14, 9, 0, 13, 2, 11, 4, 15, 6 };
	for(uint8 l = 0; l < 16; l++) {
		EXPECT_EQ(gebaeude_t::rotated_layout(building_desc_t::station, l, 16), R[l]) << (int)l;
	}
	const struct { building_desc_t::btype type; uint8 layout, n, rotated; } cases[] = {
		{ building_desc_t::others, 0, 4, 3 },
		{ building_desc_t::others, 3, 4, 2 },
		{ building_desc_t::others, 1, 2, 0 },
		{ building_desc_t::unknown, 5, 8, 0 },       // kind 0: ((5 + 3) mod 8) mod 4
		{ building_desc_t::station, 5, 8, 12 % 8 },  // the table, reduced
		{ building_desc_t::city_residential, 5, 8, 4 },
		{ building_desc_t::city_residential, 2, 8, 1 },
		{ building_desc_t::city_commercial, 3, 16, 10 },
	};
	// The plain kinds go three layouts on, modulo their number: 3 of 4 becomes 6 % 4 = 2. The
	// houses with 8 layouts stay within their group of four, so 5 becomes 4 and 2 becomes 1, while
	// the shop with 16 follows the table from 3 to 10.
	for(const auto &c : cases) {
		EXPECT_EQ(gebaeude_t::rotated_layout(c.type, c.layout, c.n), c.rotated) << (int)c.type << " " << (int)c.layout;
	}
}

TEST_F(BuildingTile, RotatingTurnsLayoutAndOffsetAndKeepsTheAge)
{
	const building_desc_t *desc = hausbauer_t::get_desc("Long");
	ASSERT_NE(desc, nullptr);
	gebaeude_t *east = place(koord(3, 2), desc->get_tile(0, 1, 0));
	const uint32 built = east->get_construction_time();
	// Some time has to pass first. Otherwise a construction time set anew by the turn would equal
	// the old one and go unnoticed.
	frames(3, 100);
	east->rotate90();
	ASSERT_NE(east->get_tile(), nullptr);
	// Layout 0 of 4 becomes (0 + 3) % 4 = 3. The building of 2 x 1 now measures 1 x 2, so the
	// second tile moves from offset 1,0 to 0,1.
	EXPECT_EQ(east->get_tile()->get_layout(), 3);
	EXPECT_EQ(east->get_tile()->get_offset(), koord(0, 1));
	EXPECT_EQ(east->get_construction_time(), built);
	EXPECT_FALSE(world().is_nosave());
	EXPECT_FALSE(world().is_nosave_warning());
}

TEST_F(BuildingTile, RemovingAMiddleStationPieceMakesItsNeighboursEndPieces)
{
	const building_desc_t *desc = hausbauer_t::get_desc("Station");
	ASSERT_EQ(desc->get_all_layouts(), 16);
	for(const uint8 layout : { 1, 0 }) {
		SCOPED_TRACE(layout);
		// Odd layouts run east to west, even ones north to south.
		const koord along = layout & 1 ? koord(1, 0) : koord(0, 1);
		const koord mid(4, 4);
		gebaeude_t *before = place(mid - along, desc->get_tile(layout, 0, 0));
		gebaeude_t *middle = place(mid, desc->get_tile(layout, 0, 0));
		gebaeude_t *after = place(mid + along, desc->get_tile(layout, 0, 0));
		// cleanup runs while the middle piece is still on its ground and changes the neighbours
		// alone. From layout 1 the piece after gets 5 and the one before gets 3; from layout 0
		// they get 4 and 2.
		middle->cleanup(nullptr);
		EXPECT_EQ(after->get_tile()->get_layout(), layout | 4);
		EXPECT_EQ(before->get_tile()->get_layout(), layout | 2);
		EXPECT_EQ(middle->get_tile()->get_layout(), layout);
		// Both rounds build around the same square, so the first has to clear all three pieces
		// away.
		delete before;
		delete middle;
		delete after;
	}
}

TEST_F(BuildingTile, MaintenanceIsPaidWhileTheTileStands)
{
	player_t *owner = world().get_player(0);
	ASSERT_NE(owner, nullptr);
	const sint64 before = owner->get_finance()->get_maintenance(TT_ALL);
	const sint64 per_tile = hausbauer_t::get_desc("Plain")->get_maintenance(&world());
	// With a maintenance of 0 the comparisons below would hold even if nothing were ever booked.
	ASSERT_NE(per_tile, 0);
	gebaeude_t *gb = place(koord(5, 5), tile_of("Plain"), owner);
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_ALL), before + per_tile);
	delete gb;
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_ALL), before);
}

TEST_F(BuildingTile, HiddenBuildingsShowStandIns)
{
	const image_id pit = skinverwaltung_t::construction_site->get_image_id(0);
	const image_id pavement = skinverwaltung_t::fussweg->get_image_id(0);
	gebaeude_t *house = place(koord(1, 1), tile_of("House"));
	gebaeude_t *hq = place(koord(2, 1), tile_of("HQ"));
	// NoPit is neither a city house nor a headquarters, and it keeps its own image in both modes.
	// It shows that hiding picks by kind.
	gebaeude_t *plain = place(koord(3, 1), tile_of("NoPit"));
	const image_id own = tile_of("NoPit")->get_background(0, 0, 0);

	env_t::hide_buildings = 1;
	env_t::hide_with_transparency = true;
	EXPECT_EQ(house->get_image(), pavement);
	EXPECT_EQ(hq->get_image(), pit) << "its pit still shows";
	EXPECT_EQ(plain->get_image(), own);
	EXPECT_NE(house->get_outline_colour() & 0x480000u, 0u);
	EXPECT_EQ(plain->get_outline_colour(), 0u);

	env_t::hide_buildings = 2;
	env_t::hide_with_transparency = false;
	EXPECT_EQ(house->get_image(), pit);
	// A headquarters (kind 7) is no special building of kinds up to 5.
	EXPECT_EQ(plain->get_image(), own);
	// The tile has a single background row, row 0, so there is nothing to show in row 1.
	EXPECT_EQ(plain->get_image(1), NO_IMAGE);
}

TEST_F(BuildingTile, AHeadquartersOpensOnlyTheFinanceWindowWithoutTownhallInfo)
{
	static int finance = 0;
	static int info = 0;
	// The counters are static so that the callbacks need no capture, and they have to start from 0
	// again when the test is repeated in one process.
	finance = 0;
	info = 0;
	fake_window_services_t windows;
	windows.on_open_finance_window = [](player_t *) { finance++; };
	windows.on_count_windows = []() -> uint32 { return 0; };
	windows.on_open_info_window = [](obj_t *) { info++; };
	gebaeude_t *hq = place(koord(2, 2), tile_of("HQ"), world().get_player(0));

	env_t::townhall_info = false;
	hq->show_info();
	EXPECT_EQ(finance, 1);
	EXPECT_EQ(info, 0);

	env_t::townhall_info = true;
	hq->show_info();
	// The counts run on from the first click: the finance window opens both times, the info window
	// just this once.
	EXPECT_EQ(finance, 2);
	EXPECT_EQ(info, 1);
}

TEST_F(BuildingTile, TheInfoOfAnUnownedTileShowsItsValue)
{
	gebaeude_t *gb = place(koord(2, 2), tile_of("NoPit"));
	cbuffer_t buf;
	gb->info(buf);
	// (level 1 + 1) * 100000 / 100 whole units.
	EXPECT_NE(std::string(buf.get_str()).find("Wert: 2000$"), std::string::npos) << buf.get_str();
	// The year follows its label without a blank, so the expected text has none either.
	EXPECT_NE(std::string(buf.get_str()).find("Bauzeit von1900"), std::string::npos) << buf.get_str();

	cbuffer_t pit;
	place(koord(3, 3), tile_of("Plain"))->info(pit);
	EXPECT_NE(std::string(pit.get_str()).find("Baustelle\n"), std::string::npos) << pit.get_str();
}


namespace {

// One building record of an object list, written field by field.
void write_record(loadsave_t &f, const char *name, sint16 index, sint32 city = -1)
{
	// An object list is stored as a count followed by its objects, each led by its type. The
	// values after that are read back by position, so their order and widths must match what the
	// tile's own reading expects.
	uint8 count = 1;
	f.rdwr_byte(count);
	f.wr_obj_id(obj_t::gebaeude);
	f.start_tag("gebaeude_t");
	f.start_tag("obj_t");
	sint8 off = 0;
	// The same zero serves twice, for the two offset bytes of the object. The owner is a byte of
	// its own after them.
	f.rdwr_byte(off);
	f.rdwr_byte(off);
	uint8 owner = PLAYER_UNOWNED;
	f.rdwr_byte(owner);
	f.end_tag("obj_t");
	const char *n = name;
	f.rdwr_str(n);
	f.rdwr_short(index);
	uint32 time = 1234;
	f.rdwr_long(time);
	// The city is stored as an index, with -1 for a tile that belongs to none.
	f.rdwr_long(city);
	f.end_tag("gebaeude_t");
}

} // namespace


TEST_F(BuildingTile, UnknownNamesAreReplacedOrDropped)
{
	const struct {
		const char *name;
		sint16 index;
		const char *building;  // null: dropped
		const char *log;
	} cases[] = {
		{ "Station", 5, "Station", nullptr },
		{ "Station", 16 + 2, "Station", "Station using tile 2 instead of 18" },
		{ "Station", -1, nullptr, "Station has no tile -1" },
		{ "OldTrainStopNorth", 2, "TrainStop", nullptr },
		{ "12xWOHN_old", 0, "Res11", "replace unknown building 12xWOHN_old with residence level 11 by Res11" },
		{ "com_small_3", 0, "Shop2", "replace unknown building com_small_3 with commercial level 2 by Shop2" },
		{ "Nothing like it", 0, nullptr, "description Nothing like it for building at" },
	};
	// Station has 16 tiles, so index 18 comes round to 2, while a negative index drops the
	// building. A known name inside a longer one is enough for TrainStop. For houses and shops the
	// number in the name counts from one, so 12 asks for level 11 and 3 for level 2.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		log_capture_t log;
		const koord3d at = w->surface(koord(1, 1))->get_pos();
		// The list stands alone and belongs to no ground. The position serves the tile and the
		// messages, and nothing appears on the map.
		objlist_t list;
		ASSERT_TRUE(write_then_read(dir.path() + "/unknown.sve", loadsave_t::binary, SAVE_VERSION,
			[&](loadsave_t &f) { write_record(f, c.name, c.index); },
			[&](loadsave_t &f) { list.rdwr(&f, at); }));
		if(c.building == nullptr) {
			EXPECT_EQ(list.get_top(), 0);
		}
		else {
			ASSERT_EQ(list.get_top(), 1);
			const gebaeude_t *gb = static_cast<const gebaeude_t *>(list.bei(0));
			ASSERT_NE(gb->get_tile(), nullptr);
			EXPECT_STREQ(gb->get_tile()->get_desc()->get_name(), c.building);
			EXPECT_EQ(gb->get_construction_time(), 1234u);
			EXPECT_EQ(gb->get_pos(), at);
		}
		if(c.log) {
			EXPECT_TRUE(log.contains(c.log)) << log.text();
		}
		// Taken off the list again before the list goes.
		delete_unplaced(list);
	}
	// The name that found no replacement was entered as missing while loading, and one that was
	// found was not.
	EXPECT_EQ(karte_t::get_missing_level("Nothing like it"), karte_t::MISSING_BUILDING);
	EXPECT_EQ(karte_t::get_missing_level("Station"), karte_t::NOT_MISSING);
}

TEST_F(BuildingTile, AKnownCompatibilityNameKeepsTheTileIndex)
{
	// The pakset's compatibility table names the building's new name.
	temp_dir_t program;
	std::filesystem::create_directories(program.path() + "/text");
	std::filesystem::create_directories(program.path() + "/pak");
	// The literal is split on purpose: the E of English is a hex digit and would otherwise be read
	// as part of the escape before it.
	ASSERT_TRUE(program.write("text/en.tab", "\xC2\xA7" "English\n"));
	// Two lines make one entry, the old name followed by the new one.
	ASSERT_TRUE(program.write("pak/compat.tab", "OldStation\nStation\n"));
	// Loading the texts works from the program directory and can leave the process in another
	// working directory. Both are saved here and put back for the tests that follow.
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	char old_program_dir[sizeof(env_t::program_dir)];
	memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	testing::internal::CaptureStderr();
	const bool loaded = translator::load("pak/");
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(chdir(old_cwd), 0);
	memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
	// Checked after the two directories are restored, because a failed ASSERT returns at once and
	// would leave them changed.
	ASSERT_TRUE(loaded);
	ASSERT_STREQ(translator::compatibility_name("OldStation"), "Station");

	log_capture_t log;
	objlist_t list;
	const koord3d at = w->surface(koord(1, 1))->get_pos();
	ASSERT_TRUE(write_then_read(dir.path() + "/compat.sve", loadsave_t::binary, SAVE_VERSION,
		[&](loadsave_t &f) { write_record(f, "OldStation", 7); },
		[&](loadsave_t &f) { list.rdwr(&f, at); }));
	ASSERT_EQ(list.get_top(), 1);
	// The new name has 16 tiles, so the stored index 7 is valid and is used as it stands.
	EXPECT_EQ(static_cast<const gebaeude_t *>(list.bei(0))->get_tile(), tile_of("Station", 7));
	EXPECT_TRUE(log.contains("OldStation replaced by Station, tile 7")) << log.text();
	obj_t *o = list.remove_last();
	o->set_flag(obj_t::not_on_map);
	delete o;
}

TEST_F(BuildingTile, ASavedTileComesBackWithItsCityAndAttractionsRejoin)
{
	// The file names the city by its place in the world's list, so the city has to be in that list
	// before the tile is written.
	stadt_t *city = new stadt_t(nullptr, koord(2, 2), 0);
	world().add_city(city);
	gebaeude_t *house = place(koord(2, 2), tile_of("House"));
	city->add_gebaeude_to_stadt(house, false);
	ASSERT_EQ(house->get_stadt(), city);
	// Building a tile does not make it an attraction; the builder does.
	place(koord(5, 5), tile_of("Castle"));
	EXPECT_EQ(world().get_attractions().get_count(), 0u);

	const std::string file = dir.path() + "/city.sve";
	ASSERT_TRUE(write_then_read(file, loadsave_t::binary, SAVE_VERSION,
		[&](loadsave_t &f) {
			// Both lists are read back in the order they were written, but into other squares: 2,2
			// goes to 3,3 and 5,5 to 6,6. The originals stay, which allows comparing the two.
			w->surface(koord(2, 2))->obj_liste().rdwr(&f, w->surface(koord(2, 2))->get_pos());
			w->surface(koord(5, 5))->obj_liste().rdwr(&f, w->surface(koord(5, 5))->get_pos());
		},
		[&](loadsave_t &f) {
			grund_t *a = w->surface(koord(3, 3));
			grund_t *b = w->surface(koord(6, 6));
			a->obj_liste().rdwr(&f, a->get_pos());
			b->obj_liste().rdwr(&f, b->get_pos());
		}));
	const gebaeude_t *loaded = static_cast<const gebaeude_t *>(w->surface(koord(3, 3))->suche_obj(obj_t::gebaeude));
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(loaded->get_stadt(), city);
	// Just the loaded castle is counted. The one placed by hand never entered the list, so the
	// single entry has to come from loading.
	ASSERT_EQ(world().get_attractions().get_count(), 1u);
	EXPECT_EQ(world().get_attractions()[0], w->surface(koord(6, 6))->suche_obj(obj_t::gebaeude));
}

TEST_F(BuildingTile, SavingATileWhoseCityIsGoneWritesNoCity)
{
	// A city outside the world's list, as one removed without its houses.
	stadt_t gone(nullptr, koord(2, 2), 0);
	gebaeude_t *house = place(koord(2, 2), tile_of("House"));
	house->set_stadt(&gone);
	log_capture_t log;
	// Starts at a value that the writer would not produce here, so a -1 at the end must have come
	// from the file.
	sint32 city_index = 99;
	ASSERT_TRUE(write_then_read(dir.path() + "/gone.sve", loadsave_t::binary, SAVE_VERSION,
		[&](loadsave_t &f) { house->rdwr(&f); },
		[&](loadsave_t &f) {
			f.start_tag("gebaeude_t");
			f.start_tag("obj_t");
			sint8 b = 0;
			f.rdwr_byte(b);
			f.rdwr_byte(b);
			f.rdwr_byte(b);
			f.end_tag("obj_t");
			char name[128];
			f.rdwr_str(name, sizeof(name));
			EXPECT_STREQ(name, "House");
			sint16 idx = 0;
			f.rdwr_short(idx);
			uint32 time = 0;
			f.rdwr_long(time);
			f.rdwr_long(city_index);
		}));
	EXPECT_EQ(city_index, -1);
	EXPECT_TRUE(log.contains("belongs to no existing city")) << log.text();
	// The tile points to a city that lives on this stack, so it has to go before the test body
	// ends. TearDown would come too late.
	delete house;
}

TEST_F(BuildingTile, FinishingALoadedTileJoinsTheNearestCityOrForgetsIt)
{
	stadt_t *city = new stadt_t(nullptr, koord(4, 4), 0);
	world().add_city(city);
	gebaeude_t *house = place(koord(3, 3), tile_of("House"));
	gebaeude_t *plain = place(koord(5, 5), tile_of("NoPit"));
	// The link is set by hand on a building that is no city house. finish_rd has to drop it, while
	// the house, which starts with no city, gets the nearest one.
	plain->set_stadt(city);
	house->finish_rd();
	plain->finish_rd();
	EXPECT_EQ(house->get_stadt(), city);
	EXPECT_TRUE(city->get_buildings().is_contained(house));
	EXPECT_EQ(plain->get_stadt(), nullptr);
	// The tile leaves its city when it goes.
	delete house;
	EXPECT_EQ(city->get_buildings().get_count(), 0u);
}

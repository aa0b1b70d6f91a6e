// Creating and enlarging maps: golden digests of a generated map, the same
// map on any number of threads, lakes, beaches and the grid smoothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelworld.h"
#include "keltool.h"
#include "bauer/fabrikbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "utils/sha1.h"
#include "heightmapimg/height_map_image.h"
#include "network/network_cmd_ingame.h"
#include "network/network_cmd_join.h"
#include "obj/leitung2.h"
#include "obj/zeiger.h"
#include "support/fake_window_services.h"
#include "support/grounds_fixture.h"
#include "support/log_capture.h"
#include "support/sha1_hex.h"
#include "support/tempdir.h"
#include "support/test_world.h"


namespace {

struct map_digests_t
{
	std::string grid, water, climate;
};

map_digests_t digests(const karte_t &w)
{
	SHA1 grid, water, climate;
	const koord size = w.get_size();
	for(sint16 y = 0; y <= size.y; y++) {
		for(sint16 x = 0; x <= size.x; x++) {
			grid.Input((char)w.lookup_hgt_nocheck(koord(x, y)));
		}
	}
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			water.Input((char)w.get_water_hgt_nocheck(koord(x, y)));
			climate.Input((char)w.access_nocheck(koord(x, y))->get_climate_data());
		}
	}
	return { sha1_hex(grid), sha1_hex(water), sha1_hex(climate) };
}

// Worlds created through karte_t::init with the test grounds loaded, so that
// the grounds get real images; one thread count and the slope kind are fixed
// per test and put back afterwards.
class WorldGenTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_threads = env_t::num_threads;
		saved_double = ground_desc_t::double_grounds;
		saved_defaults = env_t::default_settings;
		ground_desc_t::double_grounds = false;
		load_required_grounds();
	}

	void TearDown() override
	{
		welt.reset();
		karte_t::world = nullptr;
		ground_desc_t::world = nullptr;
		env_t::num_threads = saved_threads;
		ground_desc_t::double_grounds = saved_double;
		env_t::default_settings = saved_defaults;
	}

	static settings_t map_settings(sint32 sx, sint32 sy)
	{
		settings_t s;
		s.set_size(sx, sy);
		s.set_map_number(33);
		s.set_groundwater(-2);
		s.set_max_mountain_height(160.0);
		s.set_map_roughness(0.6);
		s.set_lakes(true);
		s.set_city_count(0);
		s.set_factory_count(0);
		s.set_no_trees(true);
		return s;
	}

	karte_t &create(const settings_t &s, uint8 threads)
	{
		welt.reset();
		karte_t::world = nullptr;
		env_t::num_threads = threads;
		welt.reset(new karte_t());
		settings_t copy = s;
		welt->init(&copy, nullptr);
		return *welt;
	}

	std::unique_ptr<karte_t> welt;
	uint8 saved_threads = 1;
	bool saved_double = true;
	settings_t saved_defaults;
};


TEST_F(WorldGenTest, GeneratedMapIsPinnedAndAlikeOnAnyThreadCount)
{
	const settings_t s = map_settings(256, 256);
	karte_t &one = create(s, 1);
	const map_digests_t d1 = digests(one);

	// What every generated map guarantees.
	const sint8 gw = one.get_groundwater();
	int water_tiles = 0;
	for(sint16 y = 0; y < 256; y++) {
		for(sint16 x = 0; x < 256; x++) {
			const koord k(x, y);
			const grund_t *gr = one.access(k)->get_kartenboden();
			ASSERT_NE(gr, nullptr);
			if(gr->is_water()) {
				water_tiles++;
				EXPECT_EQ(gr->get_hoehe(), one.get_water_hgt(k));
				EXPECT_EQ(one.get_climate(k), water_climate);
			}
			else {
				EXPECT_GE(gr->get_hoehe(), gw);
				EXPECT_NE(one.get_climate(k), water_climate);
			}
			EXPECT_LE(one.max_hgt(k) - one.min_hgt(k), 1) << x << "," << y;
		}
	}
	EXPECT_GT(water_tiles, 0);
	EXPECT_LT(water_tiles, 256 * 256);
	EXPECT_TRUE(one.is_paused());
	EXPECT_EQ(one.get_ticks(), 0u);

	EXPECT_EQ(d1.grid, "70736df9f676468d6857ca20f2ddb06cb89796ed");
	EXPECT_EQ(d1.water, "9f759ad143a99cd0a2da2f6797eda47599c48487");
	EXPECT_EQ(d1.climate, "bdb040d10721292c73be52bf4814b4665b1fa221");

	karte_t &four = create(s, 4);
	const map_digests_t d4 = digests(four);
	EXPECT_EQ(d4.grid, d1.grid);
	EXPECT_EQ(d4.water, d1.water);
	EXPECT_EQ(d4.climate, d1.climate);
}


namespace {

// Everything the making of a map decides about a square: the height of its
// north-west corner, its water, its climate byte with the transitions, and
// its surface ground's kind, height, slope, image and walls.
struct made_square_t
{
	sint8 corner, water;
	uint8 climate_data, grounds, kind;
	sint8 z;
	uint8 slope;
	image_id image;
	sint8 walls;
	bool operator==(const made_square_t &) const = default;
};

std::vector<made_square_t> made_squares(const karte_t &w)
{
	std::vector<made_square_t> out;
	const koord size = w.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const koord k(x, y);
			const planquadrat_t *square = w.access_nocheck(k);
			const grund_t *gr = square->get_kartenboden();
			out.push_back({ w.lookup_hgt_nocheck(k), w.get_water_hgt_nocheck(k), square->get_climate_data(), square->get_boden_count(),
				(uint8)gr->get_typ(), gr->get_hoehe(), gr->get_grund_hang(), gr->get_image(), gr->get_back_image_code() });
		}
	}
	return out;
}

// The squares of w that differ from those one thread made; the first few go
// to the log.
int differing_squares(const karte_t &w, const std::vector<made_square_t> &one_thread, const char *stage)
{
	const std::vector<made_square_t> now = made_squares(w);
	if(now.size() != one_thread.size()) {
		ADD_FAILURE() << stage << ": " << now.size() << " squares, one thread made " << one_thread.size();
		return -1;
	}
	int differing = 0;
	for(size_t i = 0; i < now.size(); i++) {
		if(!(now[i] == one_thread[i]) && differing++ < 3) {
			ADD_FAILURE() << stage << ": square " << i % (size_t)w.get_size().x << "," << i / (size_t)w.get_size().x
				<< " differs from one thread's";
		}
	}
	return differing;
}

} // namespace


// The map passes of the making share the squares along the bands' edges:
// whatever the number of threads, and also with fewer rows than threads,
// the new map, turned and then enlarged, is the one a single thread makes.
TEST_F(WorldGenTest, MadeTurnedAndEnlargedMapIsTheSameSquareBySquareOnAnyThreadCount)
{
	const struct { sint16 w, h; } maps[] = { { 96, 80 }, { 72, 5 } };
	for(const auto &m : maps) {
		const settings_t s = map_settings(m.w, m.h);
		std::vector<made_square_t> made[3];
		auto make = [&](uint8 threads, std::vector<made_square_t> *record) {
			karte_t &w = create(s, threads);
			const char *stages[3] = { "made", "turned", "enlarged" };
			for(int stage = 0; stage < 3; stage++) {
				if(stage == 1) {
					w.rotate90();
				}
				else if(stage == 2) {
					settings_t bigger = w.get_settings();
					bigger.set_size(w.get_size().x + 24, w.get_size().y + 16);
					w.enlarge_map(&bigger, nullptr);
				}
				if(record) {
					record[stage] = made_squares(w);
				}
				else {
					EXPECT_EQ(differing_squares(w, made[stage], stages[stage]), 0);
				}
			}
		};
		make(1, made);
		for(uint8 threads : { 2, 3, 7 }) {
			SCOPED_TRACE(testing::Message() << m.w << "x" << m.h << ", " << (int)threads << " threads");
			make(threads, nullptr);
		}
	}
}


// Without any factory kind every chain fails: after four failures in a row
// the world stops trying and records that it has no factory.
TEST_F(WorldGenTest, FactoryCountRecordsTheFactoriesBuilt)
{
	factory_builder_t::reset();
	settings_t s = map_settings(32, 32);
	s.set_factory_count(5);
	log_capture_t log;
	karte_t &w = create(s, 1);
	EXPECT_EQ(w.get_fab_list().get_count(), 0u);
	EXPECT_EQ(w.get_settings().get_factory_count(), 0);
	EXPECT_EQ(log.count("No suitable city industry found"), 4);
}


TEST_F(WorldGenTest, EnlargingKeepsTheOldMap)
{
	karte_t &w = create(map_settings(256, 256), 2);
	// A new world has its tile marker, off the map until the pointer moves;
	// enlarging keeps it.
	const zeiger_t *cursor = w.get_zeiger();
	ASSERT_NE(cursor, nullptr);
	EXPECT_EQ(cursor->get_pos(), koord3d::invalid);
	std::vector<sint8> old_grid;
	std::vector<const grund_t *> old_grounds;
	for(sint16 y = 0; y <= 256; y++) {
		for(sint16 x = 0; x <= 256; x++) {
			old_grid.push_back(w.lookup_hgt_nocheck(koord(x, y)));
		}
	}
	for(sint16 y = 0; y < 256; y++) {
		for(sint16 x = 0; x < 256; x++) {
			old_grounds.push_back(w.access(koord(x, y))->get_kartenboden());
		}
	}

	settings_t bigger = w.get_settings();
	bigger.set_size(512, 256);
	w.enlarge_map(&bigger, nullptr);
	EXPECT_EQ(w.get_zeiger(), cursor);
	ASSERT_EQ(w.get_size(), koord(512, 256));

	// Away from the seams, where the new land is tied to the old and the
	// coast is tidied again, nothing of the old map changes: the same
	// heights and the same ground objects.
	int changed_points = 0;
	for(sint16 y = 0; y <= 256; y++) {
		for(sint16 x = 0; x < 256; x++) {
			const sint8 before = old_grid[(size_t)y * 257 + x];
			if(x < 236 && y < 236) {
				EXPECT_EQ(w.lookup_hgt_nocheck(koord(x, y)), before) << x << "," << y;
			}
			changed_points += w.lookup_hgt_nocheck(koord(x, y)) != before;
		}
	}
	EXPECT_LT(changed_points, 257 * 8);
	for(sint16 y = 0; y < 236; y++) {
		for(sint16 x = 0; x < 236; x++) {
			EXPECT_EQ(w.access(koord(x, y))->get_kartenboden(), old_grounds[(size_t)y * 256 + x]) << x << "," << y;
		}
	}
	for(sint16 y = 0; y < 256; y++) {
		for(sint16 x = 256; x < 512; x++) {
			const koord k(x, y);
			ASSERT_NE(w.access(k)->get_kartenboden(), nullptr);
			EXPECT_LE(w.max_hgt(k) - w.min_hgt(k), 1) << x << "," << y;
		}
	}
}


TEST_F(WorldGenTest, EnlargingMovesTheNoiseOriginWithTheRotation)
{
	struct case_t
	{
		uint8 rotation;
		koord shift;
	};
	// From 32 x 24 to 48 x 40.
	const case_t cases[] = {
		{ 0, koord(0, 0) }, { 1, koord(0, -16) }, { 2, koord(-16, -16) }, { 3, koord(-16, 0) },
	};
	for(const case_t &c : cases) {
		settings_t s = map_settings(32, 24);
		s.set_rotation(c.rotation);
		s.set_origin(5, 7);
		karte_t &w = create(s, 1);
		const koord before(w.get_settings().get_origin_x(), w.get_settings().get_origin_y());
		settings_t bigger = w.get_settings();
		bigger.set_size(48, 40);
		w.enlarge_map(&bigger, nullptr);
		EXPECT_EQ(w.get_settings().get_origin_x(), before.x + c.shift.x) << (int)c.rotation;
		EXPECT_EQ(w.get_settings().get_origin_y(), before.y + c.shift.y) << (int)c.rotation;
	}
}


TEST_F(WorldGenTest, NoiseHeightsDependOnlyOnTheMapNumber)
{
	settings_t s = map_settings(64, 64);
	s.set_lakes(false);
	karte_t &w = create(s, 1);
	const std::string grid = digests(w).grid;
	// Creating again on the same world throws the old map away first.
	settings_t again = s;
	w.init(&again, nullptr);
	EXPECT_EQ(digests(w).grid, grid);
	EXPECT_EQ(digests(create(s, 3)).grid, grid);
	s.set_map_number(34);
	EXPECT_NE(digests(create(s, 1)).grid, grid);
}


// The power payment period belongs to the game: a new game, made on the
// world of the last one or on a new world, starts it afresh as a load does.
TEST_F(WorldGenTest, ANewGameStartsThePowerPaymentPeriodAfresh)
{
	settings_t s = map_settings(16, 16);
	for(const bool same_world : { true, false }) {
		karte_t &w = create(s, 1);
		senke_t::step_all(1000);
		ASSERT_NE(senke_t::get_payment_timer(), 0u);
		settings_t again = s;
		if(same_world) {
			w.init(&again, nullptr);
		}
		else {
			create(again, 1);
		}
		EXPECT_EQ(senke_t::get_payment_timer(), 0u) << (same_world ? "init on the old world" : "a new world");
	}
}


// A two-click tool that notes the ranges it builds; every position may end
// a range, so the first click only sets the start and its marker.
class drag_probe_tool_t : public two_click_tool_t
{
public:
	drag_probe_tool_t() : two_click_tool_t(GENERAL_TOOL | TOOL_FOREST) {}
	bool is_init_network_save() const override { return true; }
	std::vector<std::pair<koord3d, koord3d>> built;

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &from, const koord3d &to) override
	{
		built.push_back({ from, to });
		return nullptr;
	}
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }
};


// A drag begun on the old map ends with it: a new game, made on the world
// of the last one, starts the selected two-click tool at its first click,
// and the start marker left the map with the old grounds without being
// touched again.
TEST_F(WorldGenTest, ANewGameEndsADragBegunOnTheOldMap)
{
	settings_t s = map_settings(16, 16);
	s.set_lakes(false);
	karte_t &w = create(s, 1);
	drag_probe_tool_t tool;
	player_t *company = w.get_player(0);
	w.set_tool(&tool, company);
	ASSERT_EQ(w.get_tool(0), &tool);
	auto click = [&](koord k) {
		const koord3d pos = w.access(k)->get_kartenboden()->get_pos();
		tool.flags = TOOL_FLAG_LOCAL;
		tool.work(company, pos);
		tool.flags = 0;
		return pos;
	};
	const koord3d old_start = click(koord(3, 3));
	ASSERT_FALSE(tool.is_first_click());
	ASSERT_NE(w.access(koord(3, 3))->get_kartenboden()->suche_obj(obj_t::zeiger), nullptr);

	settings_t again = s;
	again.set_map_number(34);
	w.init(&again, nullptr);
	ASSERT_TRUE(tool.is_first_click()) << "the drag from " << old_start.get_str() << " goes on";
	EXPECT_EQ(tool.get_start(), koord3d::invalid);
	EXPECT_EQ(w.get_two_click_start(), koord3d::invalid);

	// The tool works on the new map as on a fresh one: a drag of two clicks
	// there, with its marker on the new map while it lasts.
	w.set_tool(&tool, w.get_player(0));
	company = w.get_player(0);
	const koord3d from = click(koord(5, 5));
	EXPECT_NE(w.access(koord(5, 5))->get_kartenboden()->suche_obj(obj_t::zeiger), nullptr);
	const koord3d to = click(koord(9, 5));
	EXPECT_EQ(tool.built, (std::vector<std::pair<koord3d, koord3d>>{ { from, to } }));
	EXPECT_EQ(w.access(koord(5, 5))->get_kartenboden()->suche_obj(obj_t::zeiger), nullptr);
	// Nothing of the tool is left on the map when the test's tool goes.
	click(koord(7, 7));
	w.init(&again, nullptr);
}


// A network game belongs to its world: a new game, made while serving,
// forgets the clients' readiness for the old map and the commands queued
// for its steps; made as a client, it leaves the server's game.
TEST_F(WorldGenTest, ANewGameLeavesTheNetworkGameOfTheOldWorld)
{
	settings_t s = map_settings(16, 16);
	const bool saved_network = env_t::networkmode;
	const uint16 saved_server = env_t::server;
	for(const uint16 server : { (uint16)13353, (uint16)0 }) {
		SCOPED_TRACE(server ? "server" : "client");
		karte_t &w = create(s, 1);
		env_t::networkmode = true;
		env_t::server = server;
		w.set_map_counter(1234);
		w.command_queue_append(new nwc_check_t(5, 1234, checklist_t(), 4));
		ASSERT_EQ(w.get_next_command_step(), 5u);
		settings_t again = s;
		w.init(&again, nullptr);
		EXPECT_EQ(w.get_next_command_step(), 0xFFFFFFFFu);
		EXPECT_FALSE(nwc_ready_t::is_map_counter_known(1234));
		EXPECT_EQ(env_t::networkmode, server != 0);
		nwc_ready_t::clear_map_counters();
		env_t::networkmode = saved_network;
		env_t::server = saved_server;
	}
}


TEST_F(WorldGenTest, HeightFieldValuesAreRaisedByOneAndSmoothed)
{
	// Flat land at 0 with one peak at 3: the peak's grid point ends at 4 and
	// the land around it rises until no point lies more than a level below
	// its neighbour; the last column and row repeat the ones before.
	settings_t s = map_settings(8, 8);
	s.set_heightfield("peak.ppm");
	s.set_lakes(false);
	std::vector<sint8> field(64, 0);
	field[4 * 8 + 4] = 3;
	field[0] = 1;
	welt.reset(new karte_t());
	env_t::num_threads = 1;
	welt->init(&s, field.data());
	for(sint16 y = 0; y <= 8; y++) {
		for(sint16 x = 0; x <= 8; x++) {
			const int d = std::max(std::abs(std::min<int>(x, 7) - 4), std::abs(std::min<int>(y, 7) - 4));
			const int expected = x == 0 && y == 0 ? 2 : std::max(1, 4 - d);
			EXPECT_EQ(welt->lookup_hgt_nocheck(koord(x, y)), expected) << x << "," << y;
		}
	}
}


TEST_F(WorldGenTest, HeightFieldFileGivesTheWorldItsSizeAndHeights)
{
	// An 8 x 6 image of grey 150 (height 0 with the old conversion) with one
	// pixel of grey 160 (height 1), read as an RLE8 bitmap; the grid holds
	// the heights raised by one.
	temp_dir_t dir;
	std::vector<uint8> indices(48, 0);
	indices[2 * 8 + 5] = 1;
	ASSERT_TRUE(dir.write("map.bmp", height_map_image::bmp_rle8(8, 6, { 0x969696, 0xA0A0A0 },
		height_map_image::rle8_encode(8, 6, indices))));
	const bool saved_conversion = env_t::new_height_map_conversion;
	env_t::new_height_map_conversion = false;
	settings_t s = map_settings(64, 64);
	s.set_heightfield(dir.file("map.bmp").c_str());
	s.set_lakes(false);
	welt.reset(new karte_t());
	env_t::num_threads = 1;
	EXPECT_TRUE(welt->load_heightfield(&s));
	env_t::new_height_map_conversion = saved_conversion;
	EXPECT_EQ(welt->get_size(), koord(8, 6));
	for(sint16 y = 0; y <= 6; y++) {
		for(sint16 x = 0; x <= 8; x++) {
			EXPECT_EQ(welt->lookup_hgt_nocheck(koord(x, y)), x == 5 && y == 2 ? 2 : 1) << x << "," << y;
		}
	}
}


TEST_F(WorldGenTest, UnreadableHeightFieldLeavesTheWorldAndTellsThePlayer)
{
	temp_dir_t dir;
	ASSERT_TRUE(dir.write("map.ppm", "P6\n99999 2\n255\n"));
	karte_t &w = create(map_settings(8, 8), 1);
	const std::string before = digests(w).grid;
	std::vector<std::string> shown;
	fake_window_services_t services;
	services.on_show_info_window = [&](const char *text, bool) { shown.push_back(text); };
	settings_t s = map_settings(16, 16);
	s.set_heightfield(dir.file("map.ppm").c_str());
	EXPECT_FALSE(w.load_heightfield(&s));
	EXPECT_EQ(w.get_size(), koord(8, 8));
	EXPECT_EQ(digests(w).grid, before);
	EXPECT_EQ(shown, std::vector<std::string>{ "\nCan't open heightfield file.\n" });
}


// --- grid points ---------------------------------------------------------------

TEST(WorldGridTest, LoweringSpreadsTwoLevelsAndIgnoresPointsOffTheGrid)
{
	test_world_t t(8, 8, { .height = 6, .textures = false });
	karte_t &w = t.world();

	w.lower_grid_to(-1, 3, 0);
	w.lower_grid_to(3, 9, 0);
	w.raise_grid_to(9, 3, 20);
	for(sint16 y = 0; y <= 8; y++) {
		for(sint16 x = 0; x <= 8; x++) {
			ASSERT_EQ(w.lookup_hgt_nocheck(koord(x, y)), 6);
		}
	}

	w.lower_grid_to(4, 4, 0);
	for(sint16 y = 0; y <= 8; y++) {
		for(sint16 x = 0; x <= 8; x++) {
			const int d = std::max(std::abs(x - 4), std::abs(y - 4));
			EXPECT_EQ(w.lookup_hgt_nocheck(koord(x, y)), std::min(6, 2 * d)) << x << "," << y;
		}
	}
}


// --- climates by height ------------------------------------------------------

TEST(WorldClimateTableTest, BordersAboveTheSnowOrBelowTheLandDropOut)
{
	struct case_t
	{
		const char *what;
		sint16 borders[MAX_CLIMATES];
		// The climate at heights -1, 6 and 12 (1, 8 and 14 levels above the
		// groundwater).
		climate at[3];
	};
	const case_t cases[] = {
		{ "defaults", { 0, -3, -2, 3, 6, 8, 10, 10 }, { mediterran_climate, temperate_climate, arctic_climate } },
		{ "temperate above the arctic border", { 0, -3, -2, 3, 12, 8, 10, 10 }, { mediterran_climate, tundra_climate, arctic_climate } },
		{ "only arctic above the groundwater", { 0, -3, -3, -3, -3, -3, -3, 10 }, { arctic_climate, arctic_climate, arctic_climate } },
		{ "arctic below the groundwater", { 0, -3, -2, 3, 6, 8, 10, -5 }, { arctic_climate, arctic_climate, arctic_climate } },
	};
	for(const case_t &c : cases) {
		test_world_t t(3, 3, { .height = 0, .groundwater = -2, .textures = false });
		karte_t &w = t.world();
		for(int i = 0; i < MAX_CLIMATES; i++) {
			w.get_settings().set_climate_border(i, c.borders[i]);
		}
		w.init_height_to_climate();
		EXPECT_EQ(w.get_climate_at_height(1), c.at[0]) << c.what;
		EXPECT_EQ(w.get_climate_at_height(8), c.at[1]) << c.what;
		EXPECT_EQ(w.get_climate_at_height(14), c.at[2]) << c.what;
		EXPECT_EQ(w.get_climate_at_height(128), arctic_climate) << c.what;
	}
}


// --- lakes ---------------------------------------------------------------------

// A 26 x 26 map around a pond at the sea level: the land rises to a rim two
// tiles wide at groundwater + 3 and falls away outside to groundwater + 1,
// down to the map edge.
class WorldLakesTest : public ::testing::Test
{
protected:
	WorldLakesTest() : t(26, 26, { .height = 0, .groundwater = -2, .textures = false }) {}

	void SetUp() override
	{
		karte_t &w = t.world();
		for(sint16 y = 0; y <= 26; y++) {
			for(sint16 x = 0; x <= 26; x++) {
				const int d = std::max(std::abs(x - 13), std::abs(y - 13));
				static const sint8 by_ring[10] = { -2, -2, -2, -2, -1, 0, 1, 1, 0, -1 };
				w.set_grid_hgt(koord(x, y), d < 10 ? by_ring[d] : (sint8)-1);
			}
		}
		for(sint16 y = 0; y < 26; y++) {
			for(sint16 x = 0; x < 26; x++) {
				w.set_water_hgt(koord(x, y), -2);
			}
		}
		w.cleanup_grounds_loop(0, 26, 0, 26);
	}

	test_world_t t;
};


TEST_F(WorldLakesTest, ClosedBasinFillsToItsRimAndNoHigher)
{
	karte_t &w = t.world();
	ASSERT_TRUE(t.surface(koord(13, 13))->is_water());
	ASSERT_FALSE(t.surface(koord(13, 7))->is_water());  // inside the rim

	w.create_lakes(0, 0);

	// Levels +1, +2 and +3 hold; at +4 the water would run over the rim.
	for(const koord k : { koord(13, 13), koord(10, 13), koord(13, 9), koord(8, 8), koord(18, 13), koord(13, 7) }) {
		EXPECT_EQ(w.get_water_hgt(k), 1) << k.x << "," << k.y;
		EXPECT_TRUE(t.surface(k)->is_water()) << k.x << "," << k.y;
	}
	for(const koord k : { koord(13, 6), koord(19, 13), koord(13, 19), koord(6, 13) }) {
		EXPECT_FALSE(t.surface(k)->is_water()) << k.x << "," << k.y;  // the rim
		EXPECT_EQ(w.get_water_hgt(k), -6) << k.x << "," << k.y;
	}
	// Land outside the rim drains over the map edge.
	for(const koord k : { koord(2, 2), koord(13, 2), koord(23, 20) }) {
		EXPECT_EQ(w.get_water_hgt(k), -6) << k.x << "," << k.y;
		EXPECT_FALSE(t.surface(k)->is_water()) << k.x << "," << k.y;
	}
}


TEST_F(WorldLakesTest, SwitchedOffOrWhenEnlargingNothingIsFlooded)
{
	karte_t &w = t.world();
	w.create_lakes(26, 26);
	EXPECT_EQ(w.get_water_hgt(koord(13, 13)), -2);
	EXPECT_EQ(w.get_water_hgt(koord(13, 9)), -6);
}


TEST(WorldFloodTest, AnySideOfTheStartThatReachesTheEdgeSpoilsTheBasin)
{
	// Low tiles: a pocket north-west of the start, which the walk tries
	// first, and a channel from the start east to the map edge.
	test_world_t t(12, 12, { .height = 5, .groundwater = -2, .textures = false });
	karte_t &w = t.world();
	const koord start(5, 5);
	t.surface(koord(4, 4))->set_hoehe(-1);
	for(sint16 x = 5; x < 12; x++) {
		t.surface(koord(x, 5))->set_hoehe(-1);
	}
	std::vector<sint8> stage(144, -1), visited(144, -1);
	EXPECT_FALSE(w.can_flood_to_depth(start, 0, stage.data(), visited.data()));
	EXPECT_EQ(stage[4 * 12 + 4], 0);
	EXPECT_EQ(stage[5 * 12 + 11], 0);
	EXPECT_EQ(stage[6 * 12 + 6], -1);

	// Without the channel the pocket and the start hold water.
	t.surface(koord(6, 5))->set_hoehe(5);
	std::vector<sint8> stage2(144, -1);
	EXPECT_TRUE(w.can_flood_to_depth(start, 0, stage2.data(), nullptr));
	EXPECT_EQ(stage2[4 * 12 + 4], 0);
	EXPECT_EQ(stage2[5 * 12 + 7], -1);

	EXPECT_FALSE(w.can_flood_to_depth(koord::invalid, 0, stage2.data(), nullptr));
	EXPECT_FALSE(w.can_flood_to_depth(start, -6, stage2.data(), nullptr));
}


// --- beaches -------------------------------------------------------------------

class WorldBeachesTest : public ::testing::Test
{
protected:
	WorldBeachesTest() : t(16, 16, { .height = 0, .groundwater = -2, .textures = false }) {}

	void SetUp() override
	{
		karte_t &w = t.world();
		w.init_height_to_climate();
		land_climate = w.get_climate_at_height(1);
	}

	test_world_t t;
	climate land_climate = water_climate;
};


TEST_F(WorldBeachesTest, LoneWaterTileBecomesLandAndAPondKeepsItsMiddle)
{
	karte_t &w = t.world();
	t.set_water(koord(3, 3), -2, -2);
	for(sint16 y = 8; y < 13; y++) {
		for(sint16 x = 8; x < 13; x++) {
			t.set_water(koord(x, y), -2, -2);
		}
	}
	w.create_beaches(0, 0);

	const grund_t *lone = t.surface(koord(3, 3));
	EXPECT_FALSE(lone->is_water());
	EXPECT_EQ(lone->get_hoehe(), -2);
	EXPECT_EQ(w.get_water_hgt(koord(3, 3)), -3);
	// Its desert does not border water or desert, so it goes again.
	EXPECT_EQ(w.get_climate(koord(3, 3)), land_climate);

	EXPECT_TRUE(t.surface(koord(10, 10))->is_water());
	EXPECT_FALSE(t.surface(koord(8, 8))->is_water());  // a corner of the pond
}


TEST_F(WorldBeachesTest, LowLandInTheWaterAndLoneDesertLoseTheirDesert)
{
	karte_t &w = t.world();
	// Sea-level land in the map corner: five neighbours lie off the map.
	t.set_land(koord(0, 0), -2);
	w.set_climate(koord(0, 0), desert_climate);
	// One lone desert tile and a desert region.
	w.set_climate(koord(3, 12), desert_climate);
	for(sint16 y = 4; y < 9; y++) {
		for(sint16 x = 6; x < 11; x++) {
			w.set_climate(koord(x, y), desert_climate);
		}
	}
	w.access(koord(3, 12))->set_climate_data((uint8)(w.access(koord(3, 12))->get_climate_data() | 0xF0));
	w.create_beaches(0, 0);

	EXPECT_EQ(w.get_climate(koord(0, 0)), land_climate);
	EXPECT_EQ(w.get_climate(koord(3, 12)), land_climate);
	EXPECT_EQ(w.access(koord(3, 12))->get_climate_data() & 0xF8, 0xF0);
	EXPECT_EQ(w.get_climate(koord(8, 6)), desert_climate);
	EXPECT_EQ(w.get_climate(koord(6, 4)), desert_climate);
}

} // namespace

// How a city grows: the growth formula and its step, the buildings and
// roads a new citizen brings, the townhall, the monument and renovation,
// and a seeded city grown on a flat 64 x 64 world that always comes out the
// same.

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kelcity.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelseason.h"
#include "kelworld.h"
#include "bauer/brueckenbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"
#include "vehicle/private_car.h"
#include "support/factory_paks.h"
#include "support/nature_fixture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"
#include "pakwriter/way_nodes.h"

namespace {

// The demo pakset's rules: houses beside roads, roads leading on into open
// land.
const char *const RULES =
	"cluster_factor=10\n"
	"renovation_percentage=25\n"
	"minimum_building_density=25\n"
	"ind_start_score=0\nind_near_res=-8\nind_near_com=0\nind_near_ind=8\n"
	"com_start_score=-10\ncom_near_res=1\ncom_near_com=8\ncom_near_ind=1\n"
	"res_start_score=0\nres_near_res=8\nres_near_com=0\nres_near_ind=-8\n"
	"house_1.chance=0\nhouse_1=.s. ... ...\n"
	"house_2.chance=2\nhouse_2=ss. s.. ...\n"
	"house_3.chance=6\nhouse_3=..s.. ..h.. ..... ..... .....\n"
	"road_1.chance=0\nroad_1=.s. S.S .n.\n"
	"road_2.chance=4\nroad_2=hsh ... .n.\n"
	"road_3.chance=10\nroad_3=..s.. ..s.. ..... ..n.. .....\n";

pak_node_t city_building(const char *name, uint8 type, uint16 level, uint8 layouts = 1, uint32 extra = 0,
	sint16 sx = 1, sint16 sy = 1)
{
	return uniform_building_node(name, type, sx, sy, layouts, extra, level);
}


class CityGrowth : public ::testing::Test
{
protected:
	temp_dir_t dir;
	temp_dir_t way_dir;
	temp_dir_t bridge_dir;
	std::unique_ptr<test_world_t> w;
	plainstring saved_pak;
	const char *saved_user = nullptr;
	// A user folder without rules of its own; env_t keeps only the pointer.
	std::string user_path;

	void SetUp() override
	{
		saved_pak = env_t::objfilename;
		saved_user = env_t::user_dir;
		env_t::objfilename = "pak.test/";
		haltestelle_t::destroy_all();
		reset_factory_registries();
		way_builder_t::reset();
		bridge_builder_t::reset();
		read_ways(way_dir, { { "City road", road_wt, 0, 50 } });
		pak_bridge_t bridge;
		bridge.name = "City bridge";
		bridge.fields.waytype = road_wt;
		bridge.fields.topspeed = 50;
		bridge.cursor_images = cursor_images();
		read_nodes(bridge_dir, { pak_bridge_node(bridge) });
		std::vector<pak_node_t> nodes;
		nodes.push_back(city_building("Townhall", building_desc_t::townhall, 2, 4, 0, 2, 1));
		nodes.push_back(city_building("Big townhall", building_desc_t::townhall, 4, 4, 60, 2, 1));
		nodes.push_back(city_building("Grand townhall", building_desc_t::townhall, 6, 4, 120, 3, 2));
		nodes.push_back(city_building("Cottage", building_desc_t::city_residential, 1, 4));
		nodes.push_back(city_building("Terrace", building_desc_t::city_residential, 3, 4));
		nodes.push_back(city_building("Shop", building_desc_t::city_commercial, 1, 4));
		nodes.push_back(city_building("Workshop", building_desc_t::city_industrial, 1, 4));
		nodes.push_back(city_building("Statue", building_desc_t::monument, 1));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		std::filesystem::create_directories(dir.path() + "/rules/config");
		ASSERT_TRUE(dir.write("rules/config/cityrules.tab", RULES));
		user_path = dir.path() + "/nouser/";
		env_t::user_dir = user_path.c_str();
		ASSERT_TRUE(stadt_t::cityrules_init((dir.path() + "/rules/").c_str()));
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(64, 64, o);
		world().recalc_average_speed();
		ASSERT_NE(world().get_city_road(), nullptr);
	}

	void TearDown() override
	{
		w.reset();
		private_car_t::reset();
		haltestelle_t::destroy_all();
		reset_factory_registries();
		way_builder_t::reset();
		bridge_builder_t::reset();
		stadt_t::clear_rules();
		env_t::objfilename = saved_pak;
		env_t::user_dir = saved_user;
	}

	karte_t &world() { return w->world(); }

	stadt_t *found(koord at, uint32 seed = 7)
	{
		setkelrand(seed, 0xFFFFFFFFu);
		stadt_t *city = new stadt_t(world().get_public_player(), at, 0);
		world().add_city(city);
		return city;
	}

	const gebaeude_t *building_at(koord k) const
	{
		const grund_t *gr = w->surface(k);
		return gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
	}

	strasse_t *lay_road(koord k, ribi_t::ribi dirs, player_t *owner = nullptr)
	{
		strasse_t *road = new strasse_t();
		road->set_desc(world().get_city_road());
		w->surface(k)->neuen_weg_bauen(road, dirs, owner);
		return road;
	}

	// FNV-1a over every square (ground kind, height, slope, road directions,
	// building and layout) and the city's counters.
	uint32 digest(const stadt_t *city) const
	{
		uint32 h = 2166136261u;
		auto mix = [&h](sint64 v) {
			for(int i = 0; i < 8; i++) {
				h = (h ^ (uint8)(v >> (8 * i))) * 16777619u;
			}
		};
		for(sint16 y = 0; y < 64; y++) {
			for(sint16 x = 0; x < 64; x++) {
				const grund_t *gr = w->surface(koord(x, y));
				mix(gr->get_typ());
				mix(gr->get_hoehe());
				mix(gr->get_grund_hang());
				const weg_t *road = gr->get_weg(road_wt);
				mix(road ? road->get_ribi_unmasked() + 16 * road->hat_gehweg() : -1);
				const gebaeude_t *gb = building_at(koord(x, y));
				if(gb && gb->get_tile()) {
					for(const char *c = gb->get_tile()->get_desc()->get_name(); *c; c++) {
						mix(*c);
					}
					mix(gb->get_tile()->get_layout());
				}
			}
		}
		mix(city->get_citizens());
		mix(city->get_jobs());
		mix(city->get_dwellings());
		mix(city->get_inhabitants());
		mix(city->get_buildings().get_count());
		mix(city->get_pos().x + 256 * city->get_pos().y);
		mix(city->get_pos_nw().x + 256 * city->get_pos_nw().y);
		mix(city->get_pos_se().x + 256 * city->get_pos_se().y);
		return h;
	}

	int count_kind(const stadt_t *city, building_desc_t::btype t) const
	{
		int n = 0;
		for(const gebaeude_t *gb : city->get_buildings()) {
			n += gb->get_tile()->get_desc()->get_type() == t;
		}
		return n;
	}
};

} // namespace


TEST_F(CityGrowth, ASeededCityGrowsToTheSameMapEveryTime)
{
	stadt_t *city = found(koord(32, 32));
	ASSERT_TRUE(city->get_has_townhall());
	ASSERT_NE(city->get_townhall_road(), koord::invalid);
	city->change_size(400);
	const uint32 first = digest(city);

	EXPECT_EQ(city->get_citizens(), 400);
	EXPECT_GT(count_kind(city, building_desc_t::city_residential), 5);
	EXPECT_GT(count_kind(city, building_desc_t::city_commercial) + count_kind(city, building_desc_t::city_industrial), 0);
	int roads = 0;
	for(sint16 y = 0; y < 64; y++) {
		for(sint16 x = 0; x < 64; x++) {
			const weg_t *road = w->surface(koord(x, y))->get_weg(road_wt);
			if(road) {
				roads++;
				EXPECT_EQ(road->get_owner(), nullptr) << "city roads belong to no company";
			}
		}
	}
	EXPECT_GT(roads, 10);
	// Every tile of the city is on the map and inside its bounds.
	for(const gebaeude_t *gb : city->get_buildings()) {
		const koord k = gb->get_pos().get_2d();
		EXPECT_TRUE(k.x >= city->get_pos_nw().x && k.x <= city->get_pos_se().x && k.y >= city->get_pos_nw().y && k.y <= city->get_pos_se().y);
	}

	// The same seed on a fresh world gives the same city.
	world().remove_city(city);
	TearDown();
	SetUp();
	stadt_t *again = found(koord(32, 32));
	again->change_size(400);
	EXPECT_EQ(digest(again), first);
	EXPECT_EQ(first, 0xFA227681u) << std::hex << first;
}


TEST_F(CityGrowth, TheGrowthStepTurnsServiceIntoCitizens)
{
	stadt_t *city = found(koord(32, 32));
	// Half of last month's passengers arrived; nothing since.
	city->set_month_value(1, stadt_t::HIST_PAS_GENERATED, 100);
	city->set_month_value(1, stadt_t::HIST_PAS_TRANSPORTED, 50);
	world().get_settings().set_bits_per_month(18);
	const sint32 base = city->city_growth_base();
	EXPECT_GT(base, 0);

	struct case_t { sint32 citizens; sint16 bits; sint64 expected; };
	const settings_t &s = world().get_settings();
	const case_t cases[] = {
		{ 999, 18, (sint64)(base / s.get_growthfactor_villages()) << 28 },
		{ 1000, 18, (sint64)(base / s.get_growthfactor_cities()) << 28 },
		{ 10000, 18, (sint64)(base / s.get_growthfactor_capitals()) << 28 },
		{ 999, 20, ((sint64)(base / s.get_growthfactor_villages()) << 28) >> 2 },
		{ 999, 16, ((sint64)(base / s.get_growthfactor_villages()) << 28) << 2 },
	};
	for(const case_t &c : cases) {
		city->set_counters(c.citizens, 0, 0);
		city->set_growth_accumulator(0);
		world().get_settings().set_bits_per_month(c.bits);
		city->calc_growth();
		EXPECT_EQ(city->get_growth_accumulator(), c.expected) << c.citizens << " citizens, " << c.bits << " bits";
	}
	world().get_settings().set_bits_per_month(18);

	// Twice 21000 ms and one: two growth steps.
	city->set_counters(10, 0, 0);
	city->set_growth_accumulator(0);
	city->step(2 * 21000 + 1);
	const sint64 one = (sint64)(base / s.get_growthfactor_villages()) << 28;
	EXPECT_EQ(city->get_growth_accumulator() + ((sint64)(city->get_citizens() - 10) << 32), 2 * one);

	// Growth switched off discards what is pending.
	city->set_citygrowth_enabled(false);
	city->calc_growth();
	EXPECT_EQ(city->get_growth_accumulator(), 0);
}


TEST_F(CityGrowth, AnUnservedCityDoesNotGrow)
{
	stadt_t *city = found(koord(32, 32));
	const sint32 before = city->get_citizens();
	city->step(10 * 21000);
	EXPECT_EQ(city->get_growth_accumulator(), 0);
	EXPECT_EQ(city->get_citizens(), before);
}


// A new map grows its towns before the first step, and a tool or script
// reads the figures right after it changed a size: the running month and
// year show the city as it stands, not as it was at the last step.
TEST_F(CityGrowth, AChangeOfSizeShowsInTheStatisticsAtOnce)
{
	stadt_t *city = found(koord(32, 32));
	const sint64 founded = city->get_month_value(1, stadt_t::HIST_CITIZENS);
	for(const sint64 delta : { (sint64)400, (sint64)-1000000, (sint64)150 }) {
		city->change_size(delta);
		const sint64 inhabitants = city->get_inhabitants();
		EXPECT_EQ(city->get_month_value(0, stadt_t::HIST_CITIZENS), inhabitants) << delta;
		EXPECT_EQ(city->get_year_value(0, stadt_t::HIST_CITIZENS), inhabitants) << delta;
		EXPECT_EQ(city->get_month_value(0, stadt_t::HIST_GROWTH), inhabitants - founded) << delta;
		EXPECT_EQ(city->get_month_value(0, stadt_t::HIST_BUILDING), (sint64)city->get_buildings().get_count()) << delta;
		EXPECT_EQ(city->get_year_value(0, stadt_t::HIST_BUILDING), (sint64)city->get_buildings().get_count()) << delta;
	}
	EXPECT_GT(city->get_month_value(0, stadt_t::HIST_CITIZENS), founded);
}


TEST_F(CityGrowth, TheTownhallIsReplacedInPlaceWhenTheCityReachesTheLargerType)
{
	stadt_t *city = found(koord(32, 32));
	const koord site = city->get_pos();
	ASSERT_STREQ(building_at(site)->get_tile()->get_desc()->get_name(), "Townhall");
	city->change_size(59);
	EXPECT_STREQ(building_at(city->get_pos())->get_tile()->get_desc()->get_name(), "Townhall");
	city->change_size(1);
	ASSERT_EQ(city->get_citizens(), 60);
	const gebaeude_t *hall = building_at(city->get_pos());
	ASSERT_NE(hall, nullptr);
	EXPECT_STREQ(hall->get_tile()->get_desc()->get_name(), "Big townhall");
	EXPECT_EQ(city->get_pos(), site) << "a type of the same size takes the old site";
	EXPECT_EQ(hall->get_stadt(), city);
	EXPECT_EQ(count_kind(city, building_desc_t::townhall), 2) << "both tiles of the one townhall";
}


TEST_F(CityGrowth, AMonumentNeedsFiveHundredAndTwelveCitizensAndARoadAtItsSite)
{
	// Without townhall types the city lays no roads of its own.
	struct case_t { sint32 citizens; bool road; bool built; };
	const case_t cases[] = {
		{ 511, true, true },
		{ 510, true, false },
		{ 511, false, false },
	};
	for(const case_t &c : cases) {
		TearDown();
		SetUp();
		hausbauer_t::townhalls.clear();
		stadt_t *city = found(koord(20, 20));
		ASSERT_FALSE(city->get_has_townhall());
		if(c.road) {
			lay_road(koord(21, 19), ribi_t::eastwest);
		}
		city->set_counters(c.citizens, 10000, 10000);
		city->set_growth_accumulator((sint64)1 << 32);
		city->step_grow_city(false);
		EXPECT_EQ(count_kind(city, building_desc_t::monument), c.built ? 1 : 0) << c.citizens << (c.road ? " with road" : " without road");
		if(c.built) {
			EXPECT_TRUE(hausbauer_t::unbuilt_monuments.empty());
		}
	}
}


TEST_F(CityGrowth, RenovationLeavesABoughtHouseAlone)
{
	for(bool owned : { false, true }) {
		TearDown();
		SetUp();
		hausbauer_t::townhalls.clear();
		stadt_t *city = found(koord(20, 20));
		lay_road(koord(20, 21), ribi_t::eastwest);
		city->set_counters(100, 0, 0);
		city->build_city_building(koord(20, 20));
		gebaeude_t *house = const_cast<gebaeude_t *>(building_at(koord(20, 20)));
		ASSERT_NE(house, nullptr);
		const uint16 level = house->get_tile()->get_desc()->get_level();
		if(owned) {
			house->set_owner(world().get_player(0));
		}
		stadt_t::clear_rules();
		stadt_t::renovation_percentage = 100;
		city->set_counters(2000, 0, 0);
		for(int i = 0; i < 50; i++) {
			city->build();
		}
		const uint16 after = building_at(koord(20, 20))->get_tile()->get_desc()->get_level();
		if(owned) {
			EXPECT_EQ(after, level);
		}
		else {
			EXPECT_GT(after, level);
		}
	}
}


TEST_F(CityGrowth, RenovatedHousesShowThroughAYearOfSeasonPassesWhatFullPassesShow)
{
	// A city growing and renovating its houses on land the snowline crosses
	// through the year: with the season table's passes, which pass over the
	// squares of houses whose checks change nothing, every square's ground
	// and house show after every step what full passes give them.
	const auto year = [&](bool table_on, uint32 &replaced) {
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		o.height = 2;
		o.snowline = 4;
		w = std::make_unique<test_world_t>(64, 64, o);
		world().recalc_average_speed();
		karte_t &welt = world();
		start_season_clock(welt, table_on);
		hausbauer_t::townhalls.clear();
		stadt_t *city = found(koord(20, 20));
		lay_road(koord(20, 21), ribi_t::eastwest);
		city->set_counters(400, 0, 0);
		for(int i = 0; i < 20; i++) {
			city->build();
		}
		stadt_t::renovation_percentage = 100;
		city->set_counters(4000, 0, 0);
		std::vector<uint64> shown;
		std::vector<const building_tile_desc_t *> tiles(64 * 64, nullptr);
		replaced = 0;
		for(uint32 f = 0; f < 12 * 16; f++) {
			if(f % 4 == 0) {
				city->build();
			}
			welt.sync_step(1u << 12, true, false);
			set_random_mode(STEPPING_RANDOM);
			welt.step();
			clear_random_mode(STEPPING_RANDOM);
			for(sint16 y = 0; y < 64; y++) {
				for(sint16 x = 0; x < 64; x++) {
					const grund_t *gr = w->surface(koord(x, y));
					const gebaeude_t *gb = building_at(koord(x, y));
					const building_tile_desc_t *t = gb ? gb->get_tile() : nullptr;
					replaced += t && tiles[x + 64 * y] && t != tiles[x + 64 * y];
					tiles[x + 64 * y] = t;
					shown.push_back((uint64)gr->get_image() << 8 | (gb ? 1u + gb->get_season() + 8u * gb->is_background_animated() + 16u * gb->get_hide_ground() : 0u));
				}
			}
		}
		season_squares_t::the_table().set_enabled(true);
		return shown;
	};
	uint32 replaced_full = 0, replaced_summed = 0;
	const std::vector<uint64> full = year(false, replaced_full);
	const std::vector<uint64> summed = year(true, replaced_summed);
	ASSERT_EQ(summed.size(), full.size());
	for(size_t i = 0; i < full.size(); i++) {
		ASSERT_EQ(summed[i], full[i]) << "after step " << i / (64 * 64) << ", square " << i % 64 << "," << i / 64 % 64;
	}
	// Houses were replaced on squares the passes had looked at.
	EXPECT_GT(replaced_full, 0u);
	EXPECT_EQ(replaced_summed, replaced_full);
}


TEST_F(CityGrowth, ACityRoadConnectsOnlyWhereItMay)
{
	stadt_t *city = found(koord(10, 10));
	// Alone in open land: only when forced.
	EXPECT_FALSE(city->build_road(koord(40, 40), nullptr, false));
	EXPECT_FALSE(w->surface(koord(40, 40))->hat_weg(road_wt));
	EXPECT_TRUE(city->build_road(koord(40, 40), nullptr, true));
	EXPECT_TRUE(w->surface(koord(40, 40))->hat_weg(road_wt));

	// Next to a road the two join.
	lay_road(koord(45, 40), ribi_t::none);
	EXPECT_TRUE(city->build_road(koord(46, 40), nullptr, false));
	EXPECT_EQ(w->surface(koord(46, 40))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::west);
	EXPECT_EQ(w->surface(koord(45, 40))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::east);
	EXPECT_TRUE(static_cast<strasse_t *>(w->surface(koord(46, 40))->get_weg(road_wt))->hat_gehweg());

	// A road marked to stay out of the city is neither joined nor changed.
	strasse_t *kept = lay_road(koord(50, 40), ribi_t::none);
	kept->set_road_options(strasse_t::AVOID_CITYROAD);
	EXPECT_FALSE(city->build_road(koord(51, 40), nullptr, false));
	EXPECT_FALSE(city->build_road(koord(50, 40), nullptr, true));
}


TEST_F(CityGrowth, ANewHouseMakesTheCompanyRoadBesideItACityRoad)
{
	stadt_t *city = found(koord(10, 10));
	player_t *company = world().get_player(0);
	strasse_t *road = lay_road(koord(40, 41), ribi_t::eastwest, company);
	road->set_gehweg(false);
	ASSERT_EQ(road->get_owner(), company);
	city->set_counters(100, 0, 0);
	city->build_city_building(koord(40, 40));
	ASSERT_NE(building_at(koord(40, 40)), nullptr);
	EXPECT_EQ(road->get_owner(), nullptr);
	EXPECT_TRUE(road->hat_gehweg());
	EXPECT_EQ(road->get_desc(), world().get_city_road());
	// The house faces its road.
	EXPECT_EQ(building_at(koord(40, 40))->get_tile()->get_layout(), 0);
}


TEST_F(CityGrowth, ATieBetweenTheKindsBuildsNothing)
{
	stadt_t *city = found(koord(10, 10));
	stadt_t::res_start_score = 0;
	stadt_t::com_start_score = 0;
	stadt_t::ind_start_score = 0;
	city->set_counters(0, 0, 0);
	city->build_city_building(koord(40, 40));
	EXPECT_EQ(building_at(koord(40, 40)), nullptr);
}


TEST_F(CityGrowth, AGrowingCityMovesToALargerTownhallThatDoesNotFitTheOldSite)
{
	stadt_t *city = found(koord(32, 32));
	city->change_size(119);
	ASSERT_STREQ(building_at(city->get_pos())->get_tile()->get_desc()->get_name(), "Big townhall");
	const koord old_site = city->get_pos();
	city->change_size(1);
	const gebaeude_t *hall = building_at(city->get_pos());
	ASSERT_NE(hall, nullptr);
	EXPECT_STREQ(hall->get_tile()->get_desc()->get_name(), "Grand townhall");
	EXPECT_EQ(count_kind(city, building_desc_t::townhall), 6) << "only the new townhall's six tiles";
	const gebaeude_t *left = building_at(old_site);
	EXPECT_TRUE(left == nullptr || !left->is_townhall() || left->get_tile()->get_desc() == hall->get_tile()->get_desc());
	// Its front road is on the map and carries a road.
	ASSERT_TRUE(world().is_within_limits(city->get_townhall_road()));
	EXPECT_TRUE(w->surface(city->get_townhall_road())->hat_weg(road_wt));
}


TEST_F(CityGrowth, ADeadEndFacingNarrowWaterBridgesIt)
{
	// The far bank two or three squares of water away.
	for(sint16 gap : { 2, 3 }) {
		TearDown();
		SetUp();
		hausbauer_t::townhalls.clear();
		stadt_t *city = found(koord(10, 10));
		for(sint16 y = 38; y <= 42; y++) {
			for(sint16 x = 31; x < 31 + gap; x++) {
				w->set_water(koord(x, y), 0, -1);
			}
		}
		world().widen_height_range(-1);
		lay_road(koord(29, 40), ribi_t::none);
		city->set_counters(100, 0, 0);
		EXPECT_TRUE(city->build_road(koord(30, 40), nullptr, false));
		const koord far(31 + gap, 40);
		if(gap == 2) {
			EXPECT_TRUE(w->surface(koord(30, 40))->ist_bruecke()) << gap;
			EXPECT_TRUE(w->surface(far)->ist_bruecke()) << gap;
			EXPECT_TRUE(w->surface(far + koord(1, 0))->hat_weg(road_wt)) << "the road goes on beyond the bridge";
		}
		else {
			EXPECT_FALSE(w->surface(far)->ist_bruecke()) << gap;
			EXPECT_EQ(w->surface(koord(30, 40))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::west);
		}
	}
}


// Once the month rolls, a city whose people the transport leaves unserved
// puts city cars on its plain roads: at most one car a tile, never on a
// junction or a dead end, and the month books only the cars that found room.
TEST_F(CityGrowth, AtTheMonthCityCarsTakeToThePlainRoadsOfTheCity)
{
	pak_citycar_t kind;
	kind.name = "Saloon";
	kind.chance = 10;
	kind.speed_word = 50 * 16;
	kind.intro_month = 0;
	kind.retire_month = 0xFFFF;
	read_nodes({ pak_citycar_node(kind) });
	world().get_settings().set_use_timeline(0);
	private_car_t::build_timeline_list(&world());
	ASSERT_FALSE(private_car_t::list_empty());

	stadt_t *city = found(koord(32, 32));
	city->change_size(400);
	auto cars_on_map = [&] {
		int n = 0;
		for(sint16 y = 0; y < 64; y++) {
			for(sint16 x = 0; x < 64; x++) {
				const grund_t *gr = w->surface(koord(x, y));
				int here = 0;
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					here += gr->obj_bei(i)->get_typ() == obj_t::road_user;
				}
				if(here) {
					EXPECT_EQ(here, 1) << "one car a tile at " << x << "," << y;
					const weg_t *road = gr->get_weg(road_wt);
					EXPECT_TRUE(road && (ribi_t::flags[road->get_ribi_unmasked()] & ribi_t::twoway));
				}
				n += here;
			}
		}
		return n;
	};

	// With the traffic level at 0 no car is made.
	world().get_settings().set_traffic_level(0);
	city->new_month(false);
	EXPECT_EQ(cars_on_map(), 0);
	EXPECT_EQ(city->get_current_month_value(stadt_t::HIST_CITYCARS), 0);

	world().get_settings().set_traffic_level(200);
	int booked = 0;
	for(int month = 0; month < 6; month++) {
		city->new_month(false);
		booked += (int)city->get_current_month_value(stadt_t::HIST_CITYCARS);
		EXPECT_EQ(cars_on_map(), booked) << "month " << month;
	}
	EXPECT_GT(booked, 0);
}


// A town served perfectly for two years grows by no more than the growth
// formula gives for a service ratio of one (supply can never exceed demand:
// every packet counted as arrived was counted as asked for), houses its new
// citizens on open land, and its month statistics agree with its buildings.
TEST_F(CityGrowth, AFullyServedTownGrowsWithinTheFormulaForTwoYears)
{
	stadt_t *city = found(koord(32, 32), 11);
	city->change_size(300);
	const settings_t &s = world().get_settings();
	const sint32 start = city->get_citizens();
	const uint32 month_ticks = 1u << s.get_bits_per_month();
	// the most one growth step adds: base at a ratio of one, over the
	// smallest growth factor, scaled to the month length
	const sint64 most_base = (sint64)(s.get_passenger_multiplier() + s.get_mail_multiplier() + s.get_goods_multiplier()) << 6;
	const sint32 smallest_factor =
		std::min({ s.get_growthfactor_villages(), s.get_growthfactor_cities(), s.get_growthfactor_capitals() });
	ASSERT_GT(smallest_factor, 0);
	const sint64 most_per_step = ((most_base / smallest_factor) << 28) >> (s.get_bits_per_month() - 18);
	sint64 growth_steps = 0;
	for(int month = 0; month < 24; month++) {
		for(uint32 t = 0; t + 21000 <= month_ticks; t += 21000) {
			// every passenger and letter of the town arrives
			city->set_month_value(0, stadt_t::HIST_PAS_TRANSPORTED, city->get_current_month_value(stadt_t::HIST_PAS_GENERATED));
			city->set_month_value(0, stadt_t::HIST_MAIL_TRANSPORTED, city->get_current_month_value(stadt_t::HIST_MAIL_GENERATED));
			city->step(21000);
			growth_steps++;
		}
		city->new_month(false);
		EXPECT_EQ(city->get_month_value(0, stadt_t::HIST_BUILDING), (sint64)city->get_buildings().get_count()) << month;
		EXPECT_EQ(city->get_month_value(0, stadt_t::HIST_CITIZENS), city->get_inhabitants()) << month;
	}
	const sint64 grown = city->get_citizens() - start;
	EXPECT_GT(grown, 0) << "a served town grows";
	EXPECT_LE(grown << 32, (growth_steps + 1) * most_per_step) << grown << " citizens in " << growth_steps << " growth steps";
	// open land around: the town keeps building for its citizens
	EXPECT_LE(2 * (sint64)city->get_citizens(), (sint64)city->get_jobs() + city->get_dwellings() + 100 + 2)
		<< city->get_citizens() << " citizens, " << city->get_jobs() << " jobs, " << city->get_dwellings() << " dwellings";
}

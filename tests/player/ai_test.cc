// The computer companies' shared searches, markers, roads and records, and
// the passenger AI's state machine, hubs and city bus routes, on hand-built
// worlds of the demo pakset.

#include "player/ai_passenger.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "keltool.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "obj/zeiger.h"
#include "support/demo_bus_line.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"

namespace {

// A 24 x 24 world of the demo pakset with the general tools and a passenger
// AI in slot 3.
class AiTest : public ::testing::Test
{
	// The general tools come first, as in the game, so that the pakset's
	// build tools are appended behind them and go again with the pakset.
	struct menu_t
	{
		menu_t() { tool_t::init_menu(); }
		~menu_t() { tool_t::exit_menu(); }
	} menu;

protected:
	demo_pak_world_t demo{ 24, 24 };
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	ai_passenger_t *ai = nullptr;
	temp_dir_t dir;

	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		setkelrand(7, 7);
		ASSERT_EQ(world.init_new_player(3, 3), nullptr);
		ai = dynamic_cast<ai_passenger_t *>(world.get_player(3));
		ASSERT_NE(ai, nullptr);
	}

	// A road tile of the company with the given directions.
	void road(koord k, ribi_t::ribi dirs, player_t *owner)
	{
		strasse_t *s = new strasse_t();
		s->set_desc(way_builder_t::get_desc("country_road"));
		w.surface(k)->neuen_weg_bauen(s, dirs, owner);
	}
	// A house foundation, as a city building stands on.
	void house(koord k)
	{
		const sint8 z = w.surface(k)->get_hoehe();
		w.square(k)->kartenboden_setzen(new fundament_t(koord3d(k, z), slope_t::flat));
	}
	uint32 markers_at(koord k) const
	{
		uint32 n = 0;
		const grund_t *gr = w.surface(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			n += gr->obj_bei(i)->get_typ() == obj_t::zeiger ? 1 : 0;
		}
		return n;
	}
};

} // namespace


// --- the base ---

TEST_F(AiTest, StripCheckTestsEveryTileAndOnlyTheFirstDirectionForOneTile)
{
	// a tile below the water height of its square
	w.set_land(koord(10, 4), -1);
	world.set_water_hgt(koord(10, 4), 0);
	road(koord(10, 8), ribi_t::northsouth, world.get_player(0));
	demo_bus_stop(w, 12, 10, ai);   // a stop on a road of its own
	koord east_south[2] = { koord(1, 0), koord(0, 1) };
	const struct {
		koord pos;
		koord size;
		bool fits;
		koord oriented;
	} cases[] = {
		// one tile: only east is tried, and east of (4,4) is free
		{ koord(4, 4), koord(0, 0), true, koord(0, 0) },
		// three tiles east from (8,4) meet the sunken tile at (10,4): south fits
		{ koord(8, 4), koord(2, 0), true, koord(0, 2) },
		// (10,8) holds another company's road east and below
		{ koord(10, 6), koord(0, 2), true, koord(2, 0) },
		{ koord(10, 8), koord(2, 0), false, koord(2, 0) },
		// a stop on the strip
		{ koord(9, 12), koord(0, 2), true, koord(0, 2) },
		{ koord(8, 12), koord(2, 0), true, koord(0, 2) },
		{ koord(10, 11), koord(0, 2), true, koord(2, 0) },
		{ koord(10, 12), koord(0, 2), false, koord(0, 2) },
		// off the map
		{ koord(23, 23), koord(1, 0), false, koord(1, 0) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "at " << c.pos.get_str() << " size " << c.size.get_str());
		koord size = c.size;
		EXPECT_EQ(ai->suche_platz(c.pos, size, east_south), c.fits);
		EXPECT_EQ(size, c.oriented);
	}
	// with a single tile the second direction is never tried
	koord blocked[2] = { koord(1, 0), koord(0, 1) };
	koord one(0, 0);
	EXPECT_FALSE(ai->suche_platz(koord(10, 8), one, blocked));
}


TEST_F(AiTest, AreaSearchKeepsTheFirstSiteInRowOrder)
{
	const sint16 cov = (sint16)world.get_settings().get_station_coverage();
	// the target south of the area: the nearest tile the search reaches lies
	// on the last row it scans
	koord start(10, 4), size(0, 0);
	EXPECT_TRUE(ai->suche_platz(start, size, koord(10, 10), koord(1, 1)));
	EXPECT_EQ(start, koord(10, (sint16)(4 + 1 + cov - 1)));

	// the target itself under water: its four neighbours tie at 1, and the
	// first in row order wins
	w.set_water(koord(5, 5), 0, -2);
	koord tie(4, 4), tie_size(0, 0);
	EXPECT_TRUE(ai->suche_platz(tie, tie_size, koord(5, 5), koord(1, 1)));
	EXPECT_EQ(tie, koord(5, 4));

	// nothing fits anywhere: the start stays
	koord none(4, 4), long_strip(30, 0);
	EXPECT_FALSE(ai->suche_platz(none, long_strip, koord(5, 5), koord(1, 1)));
	EXPECT_EQ(none, koord(4, 4));
}


TEST_F(AiTest, MarkersCoverTheRectangleAndSkipTilesOffTheMap)
{
	ai->set_marker(koord(5, 5), koord(-2, 0));
	for(sint16 x = 2; x <= 6; x++) {
		EXPECT_EQ(markers_at(koord(x, 5)), x >= 3 && x <= 5 ? 1u : 0u) << x;
	}
	ai->clean_marker(koord(3, 5), koord(2, 0));
	for(sint16 x = 3; x <= 5; x++) {
		EXPECT_EQ(markers_at(koord(x, 5)), 0u) << x;
	}
	// a saved site may reach off the map: only its tiles on the map count
	ai->set_marker(koord(-2, 22), koord(3, 3));
	EXPECT_EQ(markers_at(koord(0, 22)), 1u);
	EXPECT_EQ(markers_at(koord(1, 23)), 1u);
	ai->clean_marker(koord(-2, 22), koord(3, 3));
	EXPECT_EQ(markers_at(koord(0, 22)), 0u);
}


TEST_F(AiTest, ShoreIsTheLastLandTileOnTheLine)
{
	for(sint16 x = 8; x < 24; x++) {
		w.set_water(koord(x, 6), 0, -2);
	}
	EXPECT_EQ(ai->find_shore(koord(3, 6), koord(3, 6)), koord(3, 6));
	EXPECT_EQ(ai->find_shore(koord(3, 6), koord(15, 6)), koord(7, 6));
	EXPECT_EQ(ai->find_shore(koord(15, 6), koord(3, 6)), koord(3, 6));
}


TEST_F(AiTest, HeadquartersWaitForMoreThanTheStartingMoney)
{
	// the demo pakset has no headquarters: nothing is built, whatever the money
	finance_t *f = ai->get_finance();
	f->set_account_balance(f->get_starting_money() * 10);
	EXPECT_FALSE(ai->built_update_headquarter());
	EXPECT_EQ(ai->get_headquarter_level(), 0);
}


TEST_F(AiTest, SimpleRoadJoinsTwoSitesOnceAndThenSeesTheRoad)
{
	const way_desc_t *road_desc = way_builder_t::get_desc("country_road");
	ASSERT_NE(road_desc, nullptr);
	EXPECT_FALSE(ai->create_simple_road_transport(koord(3, 3), koord(0, 0), koord(15, 3), koord(0, 0), nullptr));
	ai->set_marker(koord(3, 3), koord(0, 0));
	ASSERT_TRUE(ai->create_simple_road_transport(koord(3, 3), koord(0, 0), koord(15, 3), koord(0, 0), road_desc));
	EXPECT_EQ(markers_at(koord(3, 3)), 0u) << "the sites' markers go";
	for(sint16 x = 3; x <= 15; x++) {
		EXPECT_TRUE(w.surface(koord(x, 3))->hat_weg(road_wt)) << x;
	}
	const sint64 balance = ai->get_finance()->get_account_balance();
	EXPECT_TRUE(ai->create_simple_road_transport(koord(3, 3), koord(0, 0), koord(15, 3), koord(0, 0), road_desc));
	EXPECT_EQ(ai->get_finance()->get_account_balance(), balance) << "a second road was paid for";
}


// --- the passenger AI ---

TEST_F(AiTest, PassengerAiKeepsRailOffAndNeedsABus)
{
	ai->set_rail_transport(true);
	EXPECT_FALSE(ai->get_rail_transport());
	EXPECT_TRUE(ai->get_road_transport());
	EXPECT_TRUE(ai->get_ship_transport());
	EXPECT_TRUE(ai->get_air_transport());
	EXPECT_TRUE(ai->set_active(true));
	EXPECT_TRUE(ai->is_active());
	EXPECT_FALSE(ai->set_active(false));
	EXPECT_FALSE(ai->is_active());
}


TEST_F(AiTest, StatesWithoutCitiesEndInTheLineCheck)
{
	log_capture_t log;
	ai->set_active(true);
	ai->set_construction_speed(0);
	const struct {
		sint32 from;
		sint32 to;
	} cases[] = {
		{ ai_passenger_t::NR_CHOOSE_LINK, ai_passenger_t::NR_CHECK_LINES },   // no city to start from
		{ ai_passenger_t::NR_GIVE_UP, ai_passenger_t::NR_CHECK_LINES },
		{ ai_passenger_t::NR_LINK_DONE, ai_passenger_t::NR_CHECK_LINES },
		{ ai_passenger_t::NR_CHECK_LINES, ai_passenger_t::NR_CHOOSE_LINK },
		{ ai_passenger_t::NR_BUILD_AIR_LINK, ai_passenger_t::NR_GIVE_UP },
		{ ai_passenger_t::NR_FIND_HUB, ai_passenger_t::NR_BAUE_ROUTE1 },   // end_place (0,0) is a place
		{ 8, ai_passenger_t::NR_CHOOSE_LINK },
		{ 11, ai_passenger_t::NR_CHOOSE_LINK },
		{ -1, ai_passenger_t::NR_CHOOSE_LINK },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.from);
		ai->set_state(c.from);
		ai->set_next_construction_step(0);
		ai->step();
		EXPECT_EQ(ai->get_state(), c.to);
	}
	EXPECT_NE(log.text().find("Illegal state 8!"), std::string::npos);
	EXPECT_EQ(ai->get_end_city(), nullptr);

	// an inactive company or one that must still wait does nothing
	ai->set_state(ai_passenger_t::NR_GIVE_UP);
	ai->set_next_construction_step((sint64)world.get_steps() + 1);
	ai->step();
	EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_GIVE_UP);
	ai->set_next_construction_step(0);
	ai->set_active(false);
	ai->step();
	EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_GIVE_UP);
}


TEST_F(AiTest, BusLinkWithoutRoadsFallsBackToTheFerryAndGivesUp)
{
	ai->set_active(true);
	ai->set_road_transport(false);
	for(bool ships : { true, false }) {
		SCOPED_TRACE(ships);
		ai->set_ship_transport(ships);
		ai->set_state(ai_passenger_t::NR_BUILD_BUS_LINK);
		ai->set_next_construction_step(0);
		ai->step();
		EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_BUILD_FERRY_LINK);
		ai->step();
		EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_BUILD_AIR_LINK) << "a city link tries the air next";
	}
}


TEST_F(AiTest, HubSearchPrefersOwnStopsThenStraightRoadsThenLand)
{
	// x-major order: among equals the smaller x, then the smaller y wins
	EXPECT_EQ(ai->find_area_for_hub(koord(4, 4), koord(8, 8), koord(6, 6)), koord(6, 6));
	road(koord(6, 6), ribi_t::northsouth, world.get_player(0));   // a foreign road: never
	EXPECT_EQ(ai->find_area_for_hub(koord(4, 4), koord(8, 8), koord(6, 6)), koord(5, 6));
	// a curve of its own at distance 0 is no hub; the land beside it wins
	road(koord(12, 6), ribi_t::northeast, ai);
	EXPECT_EQ(ai->find_area_for_hub(koord(10, 4), koord(14, 8), koord(12, 6)), koord(11, 6));
	// a straight road at distance 2 beats land at 1, which counts 1 + 2
	road(koord(12, 8), ribi_t::eastwest, ai);
	EXPECT_EQ(ai->find_area_for_hub(koord(10, 4), koord(14, 8), koord(12, 6)), koord(12, 8));
	road(koord(12, 7), ribi_t::northsouth, ai);
	EXPECT_EQ(ai->find_area_for_hub(koord(10, 4), koord(14, 8), koord(12, 6)), koord(12, 7));
	// its own stop with a road is taken at once, however far
	road(koord(10, 8), ribi_t::eastwest, ai);
	demo_bus_stop(w, 8, 10, ai);
	EXPECT_EQ(ai->find_area_for_hub(koord(10, 4), koord(14, 8), koord(12, 6)), koord(10, 8));
	// nothing but water
	for(sint16 x = 18; x <= 20; x++) {
		w.set_water(koord(x, 18), 0, -2);
	}
	EXPECT_EQ(ai->find_area_for_hub(koord(18, 18), koord(20, 18), koord(19, 18)), koord::invalid);
}


TEST_F(AiTest, BusLineStartsTowardsTheNextStopAndLaterStopsWaitForLoad)
{
	lay_demo_road(w, 5, 20, ai);
	const koord stops[3] = { koord(4, 5), koord(10, 5), koord(18, 5) };
	ASSERT_TRUE(ai->set_active(true));
	// the bus type the AI buys comes with a link; for the test take the same
	const vehicle_desc_t *bus = ai->vehikel_search(road_wt, 50, 80, goods_manager_t::passengers, false);
	ASSERT_NE(bus, nullptr);
	ai->step();   // state 0 chooses no link without cities, but sets nothing else
	ai->finish_rd();
	ASSERT_EQ(ai->get_bus_vehicle_desc(), bus);
	const sint64 balance = ai->get_finance()->get_account_balance();
	ai->create_bus_transport_vehikel(koord(4, 5), 2, stops, 3, true);
	ASSERT_EQ(ai->get_line_list().get_count(), 1u);
	const linehandle_t line = ai->get_line_list().get_line_list()[0];
	EXPECT_EQ(line->get_linetype(), kelline_t::truckline);
	const schedule_t *s = line->get_schedule();
	ASSERT_EQ(s->get_count(), 3u);
	EXPECT_EQ(s->entries[0].minimum_loading, 0);
	EXPECT_EQ(s->entries[1].minimum_loading, 10);
	EXPECT_EQ(s->entries[2].minimum_loading, 10);
	EXPECT_EQ(line->count_convoys(), 2u);
	EXPECT_EQ(ai->get_finance()->get_account_balance(), balance - 2 * (sint64)bus->get_price());
	EXPECT_EQ(s->get_current_stop(), 1) << "the buses start at the first stop and head for the second";
	EXPECT_TRUE(s->is_editing_finished());
}


TEST_F(AiTest, CityWalkPlacesStopsWhereHousesAreUnserved)
{
	ASSERT_TRUE(ai->set_active(true));
	// a cross of roads from the hub at (6,6): north to (6,2), east to (12,6)
	road(koord(6, 6), ribi_t::northeast, ai);
	for(sint16 y = 2; y <= 5; y++) {
		road(koord(6, y), y == 2 ? ribi_t::south : ribi_t::northsouth, ai);
	}
	for(sint16 x = 7; x <= 12; x++) {
		road(koord(x, 6), x == 12 ? ribi_t::west : ribi_t::eastwest, ai);
	}
	demo_bus_stop(w, 6, 6, ai);
	// houses far along the east road only
	for(sint16 x = 10; x <= 12; x++) {
		house(koord(x, 7));
		house(koord(x, 5));
	}
	// the walk goes north first; the first straight tile (6,5) has no house
	// within reach, so the whole walk ends there and never goes east: the
	// hub stays the only stop
	ai->cover_city_with_bus_route(koord(6, 6), 6);
	EXPECT_EQ(ai->get_line_list().get_count(), 0u) << "a line with the hub alone is deleted";
	EXPECT_EQ(world.convoys().get_count(), 0u);

	// houses west of the north road: (6,5) to (6,3) see them but lie within
	// the hub's reach, so the dead end (6,2) gets the first stop; east of
	// the hub (7,6) sees the house at (5,4), so the walk goes on, and (10,6)
	// at the edge of the hub's reach gets the next
	for(sint16 y = 2; y <= 4; y++) {
		house(koord(5, y));
	}
	ai->cover_city_with_bus_route(koord(6, 6), 6);
	ASSERT_EQ(ai->get_line_list().get_count(), 1u);
	const schedule_t *s = ai->get_line_list().get_line_list()[0]->get_schedule();
	std::vector<koord> tiles;
	for(uint8 i = 0; i < s->get_count(); i++) {
		tiles.push_back(s->entries[i].pos.get_2d());
	}
	EXPECT_EQ(tiles, (std::vector<koord>{ koord(6, 6), koord(6, 2), koord(10, 6) }));
	EXPECT_EQ(ai->get_line_list().get_line_list()[0]->count_convoys(), 1u);
}


TEST_F(AiTest, CityRouteWithoutABusTypeBuysNothing)
{
	// no road vehicle for passengers in the registry
	ASSERT_TRUE(ai->set_active(true));
	road(koord(6, 6), ribi_t::eastwest, ai);
	for(sint16 x = 7; x <= 12; x++) {
		road(koord(x, 6), x == 12 ? ribi_t::west : ribi_t::eastwest, ai);
		house(koord(x, 7));
		house(koord(x, 5));
	}
	demo_bus_stop(w, 6, 6, ai);
	const sint64 balance_before = ai->get_finance()->get_account_balance();
	reset_descriptor_registries();
	ai->cover_city_with_bus_route(koord(6, 6), 6);
	EXPECT_EQ(ai->get_line_list().get_count(), 0u);
	EXPECT_LE(ai->get_finance()->get_account_balance(), balance_before);
	EXPECT_EQ(world.convoys().get_count(), 0u);
	EXPECT_FALSE(ai->set_active(true)) << "no bus: the company stays inactive";
}


// --- the records ---

TEST_F(AiTest, RecordsOfEveryVersionRead)
{
	const struct {
		const char *version;
		bool own_fields;      // state and places are kept
		bool speed_kept;      // the construction speed is kept
		bool switches_kept;   // road and rail off come back
	} cases[] = {
		{ "0.102.1", false, false, false },
		{ "0.102.2", true, true, false },
		{ "0.111.0", true, true, false },
		{ "0.111.1", true, true, true },
		{ "0.120.7.18", true, true, true },
	};
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		for(const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << c.version << " mode " << mode);
			ai->set_construction_speed(333);
			ai->set_road_transport(false);
			ai->set_state(ai_passenger_t::NR_BUILD_BUS_LINK);
			ai->set_next_construction_step((sint64)world.get_steps() + 77);
			ai_passenger_t loaded(3);
			ASSERT_TRUE(write_then_read(dir.file("ai.sve"), mode, c.version, [&](loadsave_t &file) { ai->rdwr(&file); },
				[&](loadsave_t &file) { loaded.rdwr(&file); }));
			EXPECT_EQ(loaded.get_state(), c.own_fields ? ai_passenger_t::NR_BUILD_BUS_LINK : ai_passenger_t::NR_CHOOSE_LINK);
			EXPECT_EQ(loaded.get_next_construction_step(), (sint64)world.get_steps() + (c.own_fields ? 77 : 50));
			EXPECT_EQ(loaded.get_construction_speed(), c.speed_kept ? 333u : env_t::default_ai_construction_speed);
			EXPECT_EQ(loaded.get_road_transport(), !c.switches_kept);
			EXPECT_EQ(loaded.get_start_city(), nullptr);
			EXPECT_EQ(loaded.get_dest_factory(), nullptr);
		}
	}
}


TEST_F(AiTest, BadRecordValuesReadSafely)
{
	// a negative construction speed (2^31 stored) and an illegal state
	const uint32 saved_speed = env_t::default_ai_construction_speed;
	ai->set_construction_speed(0x80000000u);
	ai->set_state(8);
	ai_passenger_t loaded(3);
	ASSERT_TRUE(write_then_read(dir.file("bad.sve"), loadsave_t::binary, "0.120.7.18", [&](loadsave_t &file) { ai->rdwr(&file); },
		[&](loadsave_t &file) { loaded.rdwr(&file); }));
	EXPECT_EQ(loaded.get_construction_speed(), saved_speed);
	EXPECT_EQ(loaded.get_state(), 8);
	log_capture_t log;
	loaded.set_active(true);
	loaded.set_next_construction_step(0);
	loaded.step();
	EXPECT_EQ(loaded.get_state(), ai_passenger_t::NR_CHOOSE_LINK);

	// a record cut short after the company's part keeps what the company
	// had at creation, and the stream knows it ran out
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(dir.file("cut.sve").c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
		out.start_tag("ai_passenger_t");
		player_t fresh(3);
		fresh.rdwr(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(dir.file("cut.sve").c_str()));
	ai_passenger_t cut(3);
	cut.rdwr(&in);
	EXPECT_TRUE(in.had_short_read());
	EXPECT_EQ(cut.get_state(), ai_passenger_t::NR_CHOOSE_LINK);
	EXPECT_EQ(cut.get_start_place(), koord(0, 0));
	EXPECT_EQ(cut.get_construction_speed(), env_t::default_ai_construction_speed);
}


TEST_F(AiTest, WorldSavegamesKeepThePassengerAiAndOldOnesGetTheirAis)
{
	ai->set_construction_speed(444);
	ai->set_state(ai_passenger_t::NR_GIVE_UP);
	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		const std::string path = dir.file("ai_world.sve");
		ASSERT_TRUE(world.save(path.c_str(), mode, env_t::savegame_version_str, true));
		ASSERT_TRUE(world.load(path.c_str())) << world.get_load_error();
		ai = dynamic_cast<ai_passenger_t *>(world.get_player(3));
		ASSERT_NE(ai, nullptr);
		EXPECT_EQ(ai->get_construction_speed(), 444u);
		EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_GIVE_UP);
		EXPECT_EQ(world.get_settings().get_player_type(3), 3);
	}

	env_t::objfilename = saved_pak;

	// loading names the kinds in the slots: the AI kinds that exist are
	// made (old files put freight AIs in most of their first eight slots)
	const struct {
		uint8 kind;
		bool made;
	} kinds[] = { { 2, true }, { 3, true }, { 4, true }, { 6, false } };
	for(const auto &k : kinds) {
		SCOPED_TRACE((int)k.kind);
		EXPECT_EQ(world.init_new_player(6, k.kind) == nullptr, k.made);
		ASSERT_EQ(world.get_player(6) != nullptr, k.made);
		if(k.made) {
			EXPECT_EQ(world.get_player(6)->get_ai_id(), k.kind);
			EXPECT_EQ(world.get_settings().get_player_type(6), k.kind);
			world.remove_player(6);
		}
	}
}


TEST_F(AiTest, AConvoyWithoutARouteGoesWhoeverPlaysHere)
{
	// the company played here must not change what the world does
	lay_demo_road(w, 5, 20, ai);
	ASSERT_TRUE(ai->set_active(true));
	const koord stops[2] = { koord(4, 5), koord(18, 5) };
	for(uint8 here : { (uint8)0, (uint8)3 }) {
		SCOPED_TRACE((int)here);
		world.switch_active_player(here, true);
		ASSERT_EQ(world.get_active_player(), world.get_player(here));
		ai->finish_rd();
		ai->create_bus_transport_vehikel(koord(4, 5), 2, stops, 2, false);
		ASSERT_EQ(world.convoys().get_count(), 2u);
		convoihandle_t lost = world.convoys()[0];
		convoihandle_t fine = world.convoys()[1];
		lost->set_state(convoi_t::NO_ROUTE);
		ai->report_vehicle_problem(lost, koord3d(18, 5, 0));
		ai->report_vehicle_problem(fine, koord3d(18, 5, 0));
		EXPECT_EQ(lost->get_state(), convoi_t::SELF_DESTRUCT) << "the convoy without a route goes";
		EXPECT_NE(fine->get_state(), convoi_t::SELF_DESTRUCT);
		for(convoihandle_t cnv : { lost, fine }) {
			cnv->destroy();
		}
		ASSERT_EQ(world.convoys().get_count(), 0u);
	}
}


TEST_F(AiTest, OneTownIsLinkedToADestinationWithoutTheTownDraw)
{
	// a town of the public service with a road through it
	stadt_t *town = new stadt_t(world.get_public_player(), koord(8, 8), 1);
	world.add_city(town);
	ASSERT_EQ(world.get_cities().get_count(), 1u);
	ASSERT_TRUE(ai->set_active(true));
	ai->set_next_construction_step(0);
	// with one town the destination search runs at once: kelrand(3) is not
	// drawn, so the generator stands where the same draws without it end
	setkelrand(99, 0xFFFFFFFFu);
	ai->step();
	const uint32 after = get_random_seed();
	setkelrand(99, 0xFFFFFFFFu);
	(void)pick_any_weighted(world.get_cities());   // the start town
	kelrand(2);                                   // the destination mode
	EXPECT_EQ(get_random_seed(), after) << "more was drawn than the start town and the mode";
	EXPECT_EQ(ai->get_start_city(), town);
	EXPECT_EQ(ai->get_end_city(), nullptr);
	// the town has neither attractions nor factories: no destination
	EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_CHECK_LINES);
}


TEST_F(AiTest, ATownRemovedDuringALinkIsForgotten)
{
	stadt_t *towns[2] = { new stadt_t(world.get_public_player(), koord(5, 5), 1),
		new stadt_t(world.get_public_player(), koord(18, 18), 1) };
	for(stadt_t *t : towns) {
		world.add_city(t);
	}
	ASSERT_TRUE(ai->set_active(true));
	// state 0 until it chooses a town link (two draws in three)
	for(int i = 0; i < 20 && !(ai->get_state() == ai_passenger_t::NR_FIND_HUB && ai->get_end_city()); i++) {
		ai->set_state(ai_passenger_t::NR_CHOOSE_LINK);
		ai->set_next_construction_step(0);
		ai->step();
	}
	ASSERT_EQ(ai->get_state(), ai_passenger_t::NR_FIND_HUB);
	stadt_t *end = const_cast<stadt_t *>(ai->get_end_city());
	ASSERT_NE(end, nullptr);
	ASSERT_TRUE(world.remove_city(end));
	ai->step();
	EXPECT_EQ(ai->get_end_city(), nullptr);
	EXPECT_EQ(ai->get_state(), ai_passenger_t::NR_CHECK_LINES) << "no hub without the town";
}

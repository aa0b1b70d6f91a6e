// The passenger AI's ferry and air links on hand-built worlds of the demo
// pakset: the harbour and airport site searches, the small airport and the
// links between two towns.

#include "player/ai_passenger.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "keltool.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "descriptor/building_desc.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "support/demo_bus_line.h"
#include "utils/kelrandom.h"

namespace {

// A square world of the demo pakset with the general tools and a passenger
// AI in slot 3 that has chosen its bus type; the land lies at 0 and the
// water two below it.
class ai_world_test_t : public ::testing::Test
{
	struct menu_t
	{
		menu_t() { tool_t::init_menu(); }
		~menu_t() { tool_t::exit_menu(); }
	} menu;

protected:
	static constexpr sint8 WATER = -2;
	explicit ai_world_test_t(sint16 size) : demo(size, size) {}
	demo_pak_world_t demo;
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	ai_passenger_t *ai = nullptr;

	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		setkelrand(7, 7);
		ASSERT_EQ(world.init_new_player(3, 3), nullptr);
		ai = dynamic_cast<ai_passenger_t *>(world.get_player(3));
		ASSERT_NE(ai, nullptr);
		// the bus type for the feeder lines, as a link's start takes it
		ASSERT_TRUE(ai->set_active(true));
		ai->finish_rd();
		ASSERT_NE(ai->get_bus_vehicle_desc(), nullptr);
	}
};

class ai_links_test_t : public ai_world_test_t
{
protected:
	static constexpr sint16 SIZE = 64;
	ai_links_test_t() : ai_world_test_t(SIZE) {}

	stadt_t *town(koord at)
	{
		stadt_t *t = new stadt_t(world.get_public_player(), at, 1);
		world.add_city(t);
		return t;
	}

	// Open water on the rectangle lo..hi (both included).
	void lake(koord lo, koord hi)
	{
		for(sint16 y = lo.y; y <= hi.y; y++) {
			for(sint16 x = lo.x; x <= hi.x; x++) {
				w.set_water(koord(x, y), WATER, (sint8)(WATER - 1));
			}
		}
	}

	// The water's open sides after its shape changed.
	void refresh_water()
	{
		for(sint16 y = 0; y < SIZE; y++) {
			for(sint16 x = 0; x < SIZE; x++) {
				w.surface(koord(x, y))->calc_image();
			}
		}
	}

	// A shore tile at water height rising towards `rise`, with the three by
	// three block of water in front of it unless `dry`.
	void shore(koord k, koord rise, bool dry = false)
	{
		if(!dry) {
			const koord side(rise.y, rise.x);
			for(sint16 depth = 1; depth <= 3; depth++) {
				for(sint16 across = -1; across <= 1; across++) {
					const koord t = k - koord((sint16)(rise.x * depth), (sint16)(rise.y * depth)) +
						koord((sint16)(side.x * across), (sint16)(side.y * across));
					w.set_water(t, WATER, (sint8)(WATER - 1));
				}
			}
		}
		w.set_land(k, WATER, slope_of(rise));
	}

	static slope_t::type slope_of(koord rise)
	{
		for(slope_t::type s : { slope_t::north, slope_t::south, slope_t::east, slope_t::west }) {
			if(koord::from_hang[s] == rise) {
				return s;
			}
		}
		return slope_t::flat;
	}

	uint32 company_halts() const
	{
		uint32 n = 0;
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			n += h->get_owner() == ai ? 1 : 0;
		}
		return n;
	}

	std::vector<linehandle_t> lines(kelline_t::linetype type)
	{
		vector_tpl<linehandle_t> all;
		ai->get_line_list().get_lines(type, &all);
		return std::vector<linehandle_t>(all.begin(), all.end());
	}
};

} // namespace


// --- harbour sites ---

TEST_F(ai_links_test_t, a_harbour_site_needs_open_water_on_the_side_away_from_the_land)
{
	const stadt_t *t = town(koord(32, 32));
	const koord at(30, 36);
	for(koord rise : { koord::north, koord::south, koord::east, koord::west }) {
		SCOPED_TRACE(testing::Message() << "rising " << rise.x << "," << rise.y);
		shore(at, rise);
		EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), at);
		// without water in front the shore tile is no site
		const koord front = at - rise;
		w.set_land(front, 0);
		EXPECT_NE(ai_passenger_t::find_harbour_pos(&world, t), at);
		// reset the corner for the next direction
		for(sint16 y = -4; y <= 4; y++) {
			for(sint16 x = -4; x <= 4; x++) {
				w.set_land(at + koord(x, y), 0);
			}
		}
	}
	// a flat tile at water height faces no side
	w.set_land(at, WATER);
	lake(at + koord(-1, 1), at + koord(1, 3));
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), koord::invalid);
}


TEST_F(ai_links_test_t, the_harbour_search_reaches_25_tiles_west_and_10_the_other_ways)
{
	const stadt_t *t = town(koord(36, 28));
	const koord lo = t->get_pos_nw(), ru = t->get_pos_se(), p = t->get_pos();
	const struct
	{
		const char *name;
		koord site;
		bool found;
	} cases[] = {
		{ "25 west", koord((sint16)(lo.x - 25), p.y), true },
		{ "26 west", koord((sint16)(lo.x - 26), p.y), false },
		{ "10 east", koord((sint16)(ru.x + 10), p.y), true },
		{ "11 east", koord((sint16)(ru.x + 11), p.y), false },
		{ "10 north", koord(p.x, (sint16)(lo.y - 10)), true },
		{ "11 north", koord(p.x, (sint16)(lo.y - 11)), false },
		{ "10 south", koord(p.x, (sint16)(ru.y + 10)), true },
		{ "11 south", koord(p.x, (sint16)(ru.y + 11)), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// the water lies on the side away from the town's centre
		const koord away = c.site.x < lo.x ? koord::west : c.site.x > ru.x ? koord::east : c.site.y < lo.y ? koord::north
			: koord::south;
		shore(c.site, koord((sint16)-away.x, (sint16)-away.y));
		EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), c.found ? c.site : koord::invalid);
		for(sint16 y = -4; y <= 4; y++) {
			for(sint16 x = -4; x <= 4; x++) {
				w.set_land(c.site + koord(x, y), 0);
			}
		}
	}
}


TEST_F(ai_links_test_t, a_harbour_site_outside_the_town_carries_a_malus_of_five)
{
	const stadt_t *t = town(koord(36, 28));
	const koord lo = t->get_pos_nw(), ru = t->get_pos_se(), p = t->get_pos();
	// the row of the south-east corner already lies outside
	const koord outside(p.x, ru.y);
	shore(outside, koord::north);
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), outside);
	// two columns west of the area still count as inside: farther than the
	// outside site, but nearer than it with its malus
	const koord inside((sint16)(lo.x - 2), p.y);
	const sint32 d_out = ru.y - p.y, d_in = p.x - inside.x;
	ASSERT_LT(d_out, d_in);
	ASSERT_LT(d_in, d_out + 5);
	shore(inside, koord::east);
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), inside);
}


// --- ferry links ---

namespace {

// Two towns north and south of a lake that spans the map's width, with a
// shore tile below each.
class ai_ferry_test_t : public ai_links_test_t
{
protected:
	stadt_t *north = nullptr;
	stadt_t *south = nullptr;
	koord north_shore, south_shore;

	void SetUp() override
	{
		ai_links_test_t::SetUp();
		lake(koord(2, 28), koord(SIZE - 3, 37));
		refresh_water();
		north = town(koord(20, 16));
		south = town(koord(40, 50));
	}

	// A shore tile at the lake's north and south edge in front of each town.
	void shores(koord n, koord s)
	{
		north_shore = n;
		south_shore = s;
		w.set_land(n, WATER, slope_t::north);
		w.set_land(s, WATER, slope_t::south);
	}

	// The company's bus stop on a road tile at k.
	halthandle_t bus_stop(koord k)
	{
		strasse_t *s = new strasse_t();
		s->set_desc(way_builder_t::get_desc("country_road"));
		w.surface(k)->neuen_weg_bauen(s, ribi_t::northsouth, ai);
		EXPECT_TRUE(ai->call_general_tool(ai_t::TOOL_NR_STATION, k, "BusStop"));
		return ai->get_halt(k);
	}
};

} // namespace


TEST_F(ai_ferry_test_t, a_ferry_joins_two_towns_across_a_lake)
{
	shores(koord(20, 27), koord(40, 38));
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, north), north_shore);
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, south), south_shore);
	ASSERT_TRUE(ai->create_water_transport_vehikel(north, south->get_pos()));

	const std::vector<linehandle_t> ships = lines(kelline_t::shipline);
	ASSERT_EQ(ships.size(), 1u);
	const linehandle_t ferry = ships[0];
	ASSERT_EQ(ferry->count_convoys(), 1u);
	const schedule_t *plan = ferry->get_schedule();
	ASSERT_EQ(plan->get_count(), 2);
	EXPECT_EQ(plan->entries[0].minimum_loading, 0);
	EXPECT_EQ(plan->entries[1].minimum_loading, 90);
	EXPECT_EQ(plan->get_current_stop(), 1) << "the ship starts towards the far side";
	// both schedule stops are open water covered by the two docks
	for(int i = 0; i < 2; i++) {
		const grund_t *gr = world.lookup(plan->entries[i].pos);
		ASSERT_NE(gr, nullptr);
		EXPECT_TRUE(gr->is_water());
	}
	// the docks' bus stops are named as docks and fed from the hubs
	for(koord site : { north_shore, south_shore }) {
		const halthandle_t dock = ai->get_halt(site);
		ASSERT_TRUE(dock.is_bound());
		EXPECT_NE(dock->get_station_type() & haltestelle_t::dock, 0u);
		EXPECT_NE(dock->get_station_type() & haltestelle_t::busstop, 0u);
	}
	const std::vector<linehandle_t> buses = lines(kelline_t::truckline);
	ASSERT_EQ(buses.size(), 2u) << "a feeder line on each side";
	for(const linehandle_t &bus : buses) {
		EXPECT_EQ(bus->count_convoys(), 1u);
		EXPECT_EQ(bus->get_schedule()->get_count(), 2);
	}
	// each starts at the harbour's bus stop, on the land above the shore
	EXPECT_EQ(buses[0]->get_schedule()->entries[0].pos.get_2d(), north_shore + koord::north);
	EXPECT_EQ(buses[1]->get_schedule()->entries[0].pos.get_2d(), south_shore + koord::south);
}


TEST_F(ai_ferry_test_t, a_target_without_town_hall_or_stop_on_water_ends_at_once)
{
	shores(koord(20, 27), koord(40, 38));
	const sint64 money = ai->get_finance()->get_account_balance();
	// plain land beside the south town, and open water without a stop
	for(koord target : { south->get_pos() + koord(3, 3), koord(30, 32) }) {
		EXPECT_FALSE(ai->create_water_transport_vehikel(north, target));
	}
	EXPECT_EQ(company_halts(), 0u);
	EXPECT_EQ(ai->get_finance()->get_account_balance(), money) << "nothing was built";
}


namespace {

// A town with a lake south of it and one shore tile at the lake's edge; the
// town's hub stands `GetParam().hub_gap` rows above the harbour's stop.
struct hub_gap_case_t
{
	const char *name;
	sint16 gap;
	bool built;
};

class ai_ferry_road_test_t : public ai_ferry_test_t, public ::testing::WithParamInterface<hub_gap_case_t>
{
};

} // namespace


TEST_P(ai_ferry_road_test_t, the_road_from_the_harbour_stop_to_the_hub_needs_three_tiles)
{
	// a shore tile right below the south town's area, rising towards it:
	// the harbour's stop stands on the town's last row
	const koord ru = south->get_pos_se();
	const koord site(south->get_pos().x, (sint16)(ru.y + 1));
	// its water joins the big lake by a channel east of the town
	lake(site + koord(-1, 1), koord(47, (sint16)(site.y + 3)));
	lake(koord(45, 38), koord(47, (sint16)(site.y + 3)));
	refresh_water();
	w.set_land(site, WATER, slope_t::north);
	// the lake's north shore for the other end
	w.set_land(koord(20, 27), WATER, slope_t::north);
	const koord stop = site + koord::north;
	const halthandle_t hub = bus_stop(stop + koord(0, (sint16)-GetParam().gap));
	ASSERT_EQ(ai->get_our_hub(south), hub);
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, south), site);
	const bool linked = ai->create_water_transport_vehikel(south, north->get_pos());
	const grund_t *stop_gr = w.surface(stop);
	if(GetParam().built) {
		EXPECT_TRUE(stop_gr->hat_weg(road_wt)) << "the road reaches the stop";
		EXPECT_TRUE(linked);
	}
	else {
		EXPECT_FALSE(linked);
		EXPECT_FALSE(stop_gr->hat_weg(road_wt));
		EXPECT_EQ(company_halts(), 1u) << "only the hub";
	}
}

INSTANTIATE_TEST_SUITE_P(gaps, ai_ferry_road_test_t,
	::testing::Values(hub_gap_case_t { "hub beside the stop: two tiles fail", 1, false },
		hub_gap_case_t { "hub two rows up: three tiles are built", 2, true }),
	[](const ::testing::TestParamInfo<hub_gap_case_t> &info) { return info.param.built ? std::string("three") : std::string("two"); });


TEST_F(ai_ferry_test_t, without_a_harbour_building_the_ferry_builds_nothing)
{
	shores(koord(20, 27), koord(40, 38));
	// the pakset without its harbour, as at a date before any
	const building_desc_t *harbour = hausbauer_t::get_desc("Harbour");
	ASSERT_NE(harbour, nullptr);
	ASSERT_TRUE(hausbauer_t::station_building.remove(harbour));
	const sint64 money = ai->get_finance()->get_account_balance();
	const bool linked = ai->create_water_transport_vehikel(north, south->get_pos());
	hausbauer_t::station_building.append(harbour);
	EXPECT_FALSE(linked);
	EXPECT_EQ(company_halts(), 0u);
	EXPECT_FALSE(w.surface(north_shore + koord::north)->hat_weg(road_wt)) << "no road to a harbour that cannot come";
	EXPECT_EQ(ai->get_finance()->get_account_balance(), money);
}


TEST_F(ai_ferry_test_t, docks_that_are_the_towns_hubs_need_no_feeder_line)
{
	// shore tiles right at the towns' edges: each harbour's bus stop lies
	// inside its town and becomes the hub
	const koord n_site(north->get_pos().x, (sint16)(north->get_pos_se().y + 1));
	const koord s_site(south->get_pos().x, (sint16)(south->get_pos_nw().y - 1));
	lake(n_site + koord(-1, 1), koord((sint16)(n_site.x + 1), 28));
	lake(koord((sint16)(s_site.x - 1), 37), s_site + koord(1, -1));
	refresh_water();
	shores(n_site, s_site);
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, north), n_site);
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, south), s_site);
	ASSERT_TRUE(ai->create_water_transport_vehikel(north, south->get_pos()));
	EXPECT_EQ(lines(kelline_t::shipline).size(), 1u);
	EXPECT_TRUE(lines(kelline_t::truckline).empty()) << "the docks are the hubs";
	for(const stadt_t *t : { north, south }) {
		const halthandle_t hub = ai->get_our_hub(t);
		ASSERT_TRUE(hub.is_bound());
		EXPECT_NE(hub->get_station_type() & haltestelle_t::dock, 0u);
	}
	// a second ferry from the same towns reuses both docks
	EXPECT_TRUE(ai->create_water_transport_vehikel(north, south->get_pos()));
	EXPECT_EQ(lines(kelline_t::shipline).size(), 2u);
	EXPECT_EQ(company_halts(), 2u);
}


// --- airports ---

namespace {

class ai_air_test_t : public ai_links_test_t
{
protected:
	bool has_air_way(koord k) const { return w.surface(k)->hat_weg(air_wt); }

	uint32 air_ways_around(koord lo, koord hi) const
	{
		uint32 n = 0;
		for(sint16 y = lo.y; y <= hi.y; y++) {
			for(sint16 x = lo.x; x <= hi.x; x++) {
				n += has_air_way(koord(x, y)) ? 1 : 0;
			}
		}
		return n;
	}

	bool runway_at(koord k) const
	{
		const weg_t *way = w.surface(k)->get_weg(air_wt);
		return way && way->get_desc()->get_styp() == type_runway;
	}
};

} // namespace


TEST_F(ai_air_test_t, an_airport_site_in_the_last_allowed_row_or_column_is_refused)
{
	const stadt_t *t = town(koord(36, 28));
	const struct
	{
		const char *name;
		koord pos;
		bool built;
	} cases[] = {
		{ "last column", koord(SIZE - 9, 20), false },
		{ "last row", koord(20, SIZE - 9), false },
		{ "west of the limit", koord(6, 20), true },
		{ "below the first row", koord(20, 5), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const halthandle_t h = ai->build_airport(t, c.pos, 0);
		EXPECT_EQ(h.is_bound(), c.built);
		EXPECT_EQ(air_ways_around(c.pos, c.pos + koord(2, 2)) > 0, c.built);
	}
}


TEST_F(ai_air_test_t, the_runway_lies_opposite_the_corner_nearest_the_hub)
{
	stadt_t *t = town(koord(36, 28));
	const koord lo = t->get_pos_nw();
	// squares west of the town: the start corner is the square's east
	// column, and corner 2 the one below it
	const koord pos((sint16)(lo.x - 8), lo.y);
	const koord s((sint16)(pos.x + 2), pos.y);
	const koord corners[4] = { s, s + koord(-2, 0), s + koord(0, 2), s + koord(-2, 2) };
	// a hub in the town's south-west: corner 2 lies nearest to it
	const koord hub_at((sint16)(lo.x + 1), (sint16)(t->get_pos_se().y - 1));
	strasse_t *road = new strasse_t();
	road->set_desc(way_builder_t::get_desc("country_road"));
	w.surface(hub_at)->neuen_weg_bauen(road, ribi_t::northsouth, ai);
	ASSERT_TRUE(ai->call_general_tool(ai_t::TOOL_NR_STATION, hub_at, "BusStop"));
	ASSERT_EQ(ai->get_our_hub(t)->get_basis_pos(), hub_at);

	const halthandle_t airport = ai->build_airport(t, pos, 0);
	ASSERT_TRUE(airport.is_bound());
	EXPECT_EQ(airport->get_basis_pos(), corners[2]);
	EXPECT_NE(std::string(airport->get_name()).find("Airport"), std::string::npos) << airport->get_name();
	// corner 2 wins: the runway joins corners 0 and 1
	for(sint16 x = 0; x <= 2; x++) {
		EXPECT_TRUE(runway_at(corners[1] + koord(x, 0))) << x;
	}
	EXPECT_FALSE(runway_at(corners[2]));
	// air stops at the taxiway ends, joined to the bus stop
	EXPECT_NE(airport->get_station_type() & haltestelle_t::airstop, 0u);
	EXPECT_NE(airport->find_matching_position(air_wt), nullptr);
}


TEST_F(ai_air_test_t, a_levelled_tile_that_turns_to_water_gets_its_land_back)
{
	const stadt_t *t = town(koord(36, 28));
	const koord pos(20, 20);
	// a flooded meadow inside the square whose water stands above the land
	// height the square is levelled at
	const koord puddle = pos + koord(1, 2);
	w.set_water(puddle, 1, 0);
	world.set_climate(puddle, temperate_climate);
	ai->build_airport(t, pos, 0);
	const grund_t *gr = w.surface(puddle);
	EXPECT_FALSE(gr->is_water());
	EXPECT_EQ(world.get_water_hgt(puddle), gr->get_hoehe() - 1);
	EXPECT_EQ(world.get_climate(puddle), temperate_climate);
}


TEST_F(ai_air_test_t, an_air_line_joins_two_distant_towns)
{
	stadt_t *a = town(koord(16, 16));
	stadt_t *b = town(koord(44, 44));
	ASSERT_TRUE(ai->create_air_transport_vehikel(a, b));
	const std::vector<linehandle_t> air = lines(kelline_t::airline);
	ASSERT_EQ(air.size(), 1u);
	ASSERT_EQ(air[0]->count_convoys(), 1u);
	const schedule_t *plan = air[0]->get_schedule();
	ASSERT_EQ(plan->get_count(), 2);
	EXPECT_EQ(plan->entries[0].minimum_loading, 0);
	EXPECT_EQ(plan->entries[1].minimum_loading, 90);
	EXPECT_EQ(plan->get_current_stop(), 1) << "the aircraft starts towards the far airport";
	for(int i = 0; i < 2; i++) {
		const grund_t *gr = world.lookup(plan->entries[i].pos);
		ASSERT_NE(gr, nullptr);
		EXPECT_TRUE(gr->hat_weg(air_wt));
		EXPECT_NE(gr->get_halt()->get_station_type() & haltestelle_t::airstop, 0u);
	}
	// a feeder bus from every town whose hub is not the airport itself
	uint32 feeders = 0;
	for(const stadt_t *t : { a, b }) {
		const halthandle_t hub = ai->get_our_hub(t);
		ASSERT_TRUE(hub.is_bound());
		feeders += (hub->get_station_type() & haltestelle_t::airstop) ? 0 : 1;
	}
	EXPECT_EQ(lines(kelline_t::truckline).size(), feeders);
}


TEST_F(ai_air_test_t, an_end_airport_that_cannot_be_built_takes_down_an_unconnected_start)
{
	stadt_t *a = town(koord(16, 16));
	// a town in the map's corner: its nearest square lies in the last
	// allowed row and column, which the airport refuses
	stadt_t *corner = town(koord(SIZE - 5, SIZE - 5));
	ASSERT_EQ(find_airport_pos(&world, corner), koord(SIZE - 9, SIZE - 9));
	EXPECT_FALSE(ai->create_air_transport_vehikel(a, corner));
	EXPECT_EQ(air_ways_around(koord(0, 0), koord(SIZE - 1, SIZE - 1)), 0u) << "the start airport went again";
	for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
		EXPECT_EQ(h->get_station_type() & haltestelle_t::airstop, 0u) << "no air stop stays behind";
	}
	EXPECT_TRUE(lines(kelline_t::airline).empty());

	// a start airport with a line keeps it
	stadt_t *b = town(koord(44, 16));
	ASSERT_TRUE(ai->create_air_transport_vehikel(a, b));
	for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
		h->rebuild_connections();
	}
	const uint32 ways = air_ways_around(koord(0, 0), koord(SIZE - 1, SIZE - 1));
	EXPECT_FALSE(ai->create_air_transport_vehikel(a, corner));
	EXPECT_EQ(air_ways_around(koord(0, 0), koord(SIZE - 1, SIZE - 1)), ways);
}



TEST_F(ai_air_test_t, an_airport_without_an_air_stop_is_given_up)
{
	const stadt_t *t = town(koord(36, 28));
	const building_desc_t *airstop = hausbauer_t::get_desc("AirStop");
	ASSERT_NE(airstop, nullptr);
	ASSERT_TRUE(hausbauer_t::station_building.remove(airstop));
	const halthandle_t h = ai->build_airport(t, koord(20, 20), 0);
	hausbauer_t::station_building.append(airstop);
	EXPECT_FALSE(h.is_bound()) << "no tile for an air schedule";
	EXPECT_EQ(air_ways_around(koord(20, 20), koord(22, 22)), 0u);
	EXPECT_EQ(company_halts(), 0u);
}


TEST_F(ai_ferry_test_t, without_road_transport_the_company_opens_a_ferry_that_sails)
{
	shores(koord(20, 27), koord(40, 38));
	ai->set_road_transport(false);
	ai->set_construction_speed(100);
	ai->set_next_construction_step(0);
	// the company chooses the town link within a few cycles of its state
	// machine; the bus link fails without road transport, the ferry follows
	for(int i = 0; i < 20000 && lines(kelline_t::shipline).empty(); i++) {
		world.sync_step(50, true, false);
		if(i % 4 == 3) {
			world.step();
		}
	}
	const std::vector<linehandle_t> ships = lines(kelline_t::shipline);
	ASSERT_EQ(ships.size(), 1u);
	EXPECT_TRUE(lines(kelline_t::airline).empty());
	ASSERT_EQ(ships[0]->count_convoys(), 1u);
	const convoihandle_t ship = ships[0]->get_convoy(0);
	const koord3d from = ship->front()->get_pos();
	for(int i = 0; i < 4000 && ship->front()->get_pos() == from; i++) {
		world.sync_step(50, true, false);
		if(i % 4 == 3) {
			world.step();
		}
	}
	EXPECT_NE(ship->front()->get_pos(), from) << "the ship sails";
	EXPECT_TRUE(world.lookup(ship->front()->get_pos())->is_water());
	// the feeder buses bring the towns' passengers: within months the ship
	// earns
	auto revenue = [&] {
		sint64 r = 0;
		for(int m = 0; m < 12; m++) {
			r += ship->get_financial_history(m, CONVOI_REVENUE);
		}
		return r;
	};
	const uint32 month = world.get_current_month();
	for(int i = 0; i < 400000 && revenue() <= 0 && world.get_current_month() - month < 12; i++) {
		world.sync_step(50, true, false);
		if(i % 4 == 3) {
			world.step();
		}
	}
	EXPECT_GT(revenue(), 0);
}


TEST_F(ai_air_test_t, without_road_and_ship_transport_the_company_opens_an_air_line_that_earns)
{
	town(koord(16, 16));
	town(koord(44, 44));
	ai->set_road_transport(false);
	ai->set_ship_transport(false);
	ai->set_construction_speed(100);
	ai->set_next_construction_step(0);
	for(int i = 0; i < 20000 && lines(kelline_t::airline).empty(); i++) {
		world.sync_step(50, true, false);
		if(i % 4 == 3) {
			world.step();
		}
	}
	const std::vector<linehandle_t> air = lines(kelline_t::airline);
	ASSERT_EQ(air.size(), 1u);
	ASSERT_EQ(air[0]->count_convoys(), 1u);
	// the line check may add and remove aircraft: the line's books count
	const linehandle_t line = air[0];
	auto revenue = [&] {
		sint64 r = 0;
		for(int m = 0; m < 12; m++) {
			r += line->get_finance_history(m, kelline_t::LINE_REVENUE);
		}
		return r;
	};
	bool airborne = false;
	const uint32 month = world.get_current_month();
	for(int i = 0; i < 400000 && (revenue() <= 0 || !airborne) && world.get_current_month() - month < 12; i++) {
		world.sync_step(50, true, false);
		if(i % 4 == 3) {
			world.step();
		}
		ASSERT_TRUE(line.is_bound());
		for(uint32 c = 0; c < line->count_convoys(); c++) {
			const vehicle_t *v = line->get_convoy(c)->front();
			airborne |= v && v->is_flying();
		}
	}
	EXPECT_TRUE(airborne) << "the aircraft takes off";
	EXPECT_GT(revenue(), 0);
}


// --- worlds where no link can be built ---

namespace {

// A 16 x 16 world: the searches' rows and columns 6 to 7 are all there is.
class ai_small_world_test_t : public ai_world_test_t
{
protected:
	ai_small_world_test_t() : ai_world_test_t(16) {}
};

} // namespace


TEST_F(ai_small_world_test_t, links_on_a_tiny_map_give_up_without_building)
{
	stadt_t *a = new stadt_t(world.get_public_player(), koord(3, 3), 1);
	world.add_city(a);
	stadt_t *b = new stadt_t(world.get_public_player(), koord(12, 12), 1);
	world.add_city(b);
	// a shore in the last row: outside the search
	for(sint16 x = 0; x < 16; x++) {
		w.set_water(koord(x, 15), -2, -3);
		w.set_land(koord(x, 14), -2, slope_t::north);
	}
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, a), koord::invalid);
	EXPECT_FALSE(ai->create_water_transport_vehikel(a, b->get_pos()));
	EXPECT_TRUE(ai->get_line_list().get_line_list().empty());
	EXPECT_TRUE(haltestelle_t::get_alle_haltestellen().empty()) << "nothing was built";
	// the airport search keeps to the rows and columns from 6 to 7, and
	// only the square at 7 reaches the limit the airport refuses
	const koord site = find_airport_pos(&world, a);
	ASSERT_NE(site, koord::invalid);
	EXPECT_GE(site.x, 6);
	EXPECT_LE(site.x, 7);
	EXPECT_GE(site.y, 6);
	EXPECT_LE(site.y, 7);
	EXPECT_FALSE(ai->build_airport(a, koord(7, 6), 0).is_bound());
	EXPECT_FALSE(ai->build_airport(a, koord(6, 7), 0).is_bound());
}


TEST_F(ai_small_world_test_t, a_world_of_water_has_no_sites)
{
	stadt_t *a = new stadt_t(world.get_public_player(), koord(7, 7), 1);
	world.add_city(a);
	for(sint16 y = 0; y < 16; y++) {
		for(sint16 x = 0; x < 16; x++) {
			if(koord(x, y) != a->get_pos()) {
				w.set_water(koord(x, y), -2, -3);
			}
		}
	}
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, a), koord::invalid);
	EXPECT_EQ(find_airport_pos(&world, a), koord::invalid);
	EXPECT_FALSE(ai->create_water_transport_vehikel(a, a->get_pos()));
	EXPECT_FALSE(ai->create_air_transport_vehikel(a, a));
}


// A town with no tile the company may take for a hub: the harbour there
// is built all the same, the ferry opens, and only the other side gets its
// feeder buses.
TEST_F(ai_ferry_test_t, a_harbour_whose_town_has_no_hub_site_goes_on_without_feeder)
{
	shores(koord(20, 27), koord(40, 38));
	// the south town's roads belong to the public company and its open
	// land is sloped, so no hub can be found or made there
	const koord lo = south->get_pos_nw(), ru = south->get_pos_se();
	for(sint16 y = lo.y; y <= ru.y; y++) {
		for(sint16 x = lo.x; x <= ru.x; x++) {
			grund_t *gr = w.surface(koord(x, y));
			if(weg_t *road = gr->get_weg(road_wt)) {
				road->set_owner(world.get_public_player());
			}
			else if(gr->ist_natur() && gr->get_typ() == grund_t::boden) {
				w.set_land(koord(x, y), gr->get_hoehe(), slope_t::north);
			}
		}
	}
	ASSERT_EQ(ai->find_place_for_hub(south), koord::invalid);
	ASSERT_EQ(ai_passenger_t::find_harbour_pos(&world, south), south_shore);
	ASSERT_TRUE(ai->create_water_transport_vehikel(north, south->get_pos()));

	const std::vector<linehandle_t> ships = lines(kelline_t::shipline);
	ASSERT_EQ(ships.size(), 1u);
	EXPECT_EQ(ships[0]->count_convoys(), 1u);
	for(int i = 0; i < 2; i++) {
		EXPECT_TRUE(world.lookup(ships[0]->get_schedule()->entries[i].pos)->is_water()) << "no null or dry ground in the ship's plan";
	}
	EXPECT_FALSE(ai->get_our_hub(south).is_bound());
	const halthandle_t dock = ai->get_halt(south_shore);
	ASSERT_TRUE(dock.is_bound());
	EXPECT_EQ(ai->get_halt(south_shore + koord::south), dock) << "the harbour's bus stop on its own road tile";
	const std::vector<linehandle_t> buses = lines(kelline_t::truckline);
	ASSERT_EQ(buses.size(), 1u) << "a feeder line on the north side only";
	EXPECT_EQ(buses[0]->get_schedule()->entries[0].pos.get_2d(), north_shore + koord::north);
}

// The ship's rules: the tiles it may use, its friction, what it books on
// water ways and when it waits, on a small sea with a land strip crossed by
// canals.

#include "vehicle/water_vehicle.h"

#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "bauer/vehikelbauer.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/loadsave.h"
#include "dataobj/route.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/vehicle_kinds.h"

namespace {

// The ship with its headings open to the test.
class test_ship_t : public water_vehicle_t
{
public:
	test_ship_t(koord3d pos, const vehicle_desc_t *desc) : water_vehicle_t(pos, desc, nullptr, nullptr)
	{
		set_flag(obj_t::not_on_map);
		set_leading(true);
	}
	void set_headings(ribi_t::ribi now, ribi_t::ribi before)
	{
		heading = now;
		prev_heading = before;
	}
	void set_cargo_amount(uint16 n) { cargo_amount = n; }
};

// A car waiting on a level crossing: the logic reads only its waytype.
class crossing_car_t : public vehicle_base_t
{
public:
	crossing_car_t() { set_flag(obj_t::not_on_map); }
	typ get_typ() const override { return obj_t::road_vehicle; }
	waytype_t get_waytype() const override { return road_wt; }
	image_id get_image() const override { return NO_IMAGE; }
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}
};

// Water everywhere except the land strip x = 3..4; canals cross it where
// a test builds them.
class Ships : public way_test_t
{
protected:
	std::unique_ptr<vehicle_kinds_t> kinds;
	const vehicle_desc_t *boat = nullptr;
	const way_desc_t *canal = nullptr, *closed_canal = nullptr, *road = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ plain_vehicle_kind("Boat", water_wt) });
		boat = kinds->get("Boat");
		canal = add_type("canal", water_wt, 10);
		closed_canal = add_type("closed canal", water_wt, 0);
		road = add_type("road", road_wt, 50);
		add_crossing("ford", road_wt, water_wt, 50, 10);
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				if(x != 3 && x != 4) {
					w->set_water(koord(x, y), 0, -2);
				}
			}
		}
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				ground(koord(x, y))->calc_image();
			}
		}
	}

	void TearDown() override
	{
		w.reset();
		kinds.reset();
		way_test_t::TearDown();
	}

	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	// A canal of the type across the land strip on row y.
	void canal_across(sint16 y, const way_desc_t *desc)
	{
		build(koord(3, y), desc, ribi_t::eastwest);
		build(koord(4, y), desc, ribi_t::eastwest);
		// The water beside it opens towards the canal, as when a player
		// builds one.
		ground(koord(2, y))->calc_image();
		ground(koord(5, y))->calc_image();
	}
};

} // namespace


TEST_F(Ships, TilesAShipMayUse)
{
	canal_across(1, canal);
	canal_across(5, closed_canal);
	build(koord(3, 7), road, ribi_t::northsouth);
	test_ship_t ship(at(0, 0), boat);
	const struct { const char *name; koord k; bool usable; } cases[] = {
		{ "open water", koord(1, 1), true },
		{ "canal", koord(3, 1), true },
		{ "canal with limit 0", koord(3, 5), false },
		{ "bare land", koord(4, 3), false },
		{ "road", koord(3, 7), false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(ship.check_next_tile(ground(c.k)), c.usable) << c.name;
	}
}


// A canal closed with limit 0 is no part of any route; once an open one
// crosses the strip the ship takes the longer way through it.
TEST_F(Ships, RoutesAvoidACanalWithLimitZero)
{
	canal_across(2, closed_canal);
	test_ship_t ship(at(1, 2), boat);
	route_t r;
	EXPECT_FALSE(ship.calc_route(at(1, 2), at(6, 2), 100, &r));

	canal_across(6, canal);
	ASSERT_TRUE(ship.calc_route(at(1, 2), at(6, 2), 100, &r));
	EXPECT_EQ(r.back(), at(6, 2));
	bool through_open_canal = false;
	for(uint32 i = 0; i < r.get_count(); i++) {
		EXPECT_FALSE(r[i].y == 2 && (r[i].x == 3 || r[i].x == 4)) << "closed canal at index " << i;
		through_open_canal |= r[i].y == 6 && r[i].x == 3;
	}
	EXPECT_TRUE(through_open_canal);
}


// Ships never block each other; only a level crossing held by a car stops
// one, and then it waits standing.
TEST_F(Ships, WhenAShipMayEnterATile)
{
	test_ship_t first(at(1, 1), boat), second(at(1, 1), boat);
	first.set_flag(obj_t::not_on_map);
	sint32 restart = 5;
	EXPECT_TRUE(first.can_enter_tile(ground(koord(2, 1)), restart, 0));
	EXPECT_EQ(restart, -1);
	restart = 5;
	EXPECT_TRUE(second.can_enter_tile(ground(koord(2, 1)), restart, 0));
	EXPECT_EQ(restart, -1);

	canal_across(4, canal);
	build(koord(3, 4), road, ribi_t::northsouth);
	crossing_logic_t *logic = vehicle_base_t::crossing_logic_on(ground(koord(3, 4)));
	ASSERT_NE(logic, nullptr);
	crossing_car_t car;
	logic->add_to_crossing(&car);
	restart = 5;
	EXPECT_FALSE(first.can_enter_tile(ground(koord(3, 4)), restart, 0));
	EXPECT_EQ(restart, 0);
	// The plain canal beside it and a trailing vehicle do not wait.
	restart = 5;
	EXPECT_TRUE(first.can_enter_tile(ground(koord(4, 4)), restart, 0));
	EXPECT_EQ(restart, -1);
	second.set_leading(false);
	EXPECT_TRUE(second.can_enter_tile(ground(koord(3, 4)), restart, 0));
	logic->release_crossing(&car);
	EXPECT_TRUE(first.can_enter_tile(ground(koord(3, 4)), restart, 0));
}


TEST_F(Ships, Friction)
{
	w->set_land(koord(3, 3), 0, slope_t::north);
	build(koord(3, 3), canal, ribi_t::northsouth);
	test_ship_t ship(at(1, 1), boat);
	const struct { const char *name; koord k; bool curve; sint16 friction; } cases[] = {
		{ "flat, straight", koord(1, 1), false, 1 },
		{ "flat, curve", koord(1, 1), true, 2 },
		{ "sloped canal, straight", koord(3, 3), false, 16 },
		{ "sloped canal, curve", koord(3, 3), true, 32 },
	};
	for(const auto &c : cases) {
		ship.set_headings(ribi_t::north, c.curve ? ribi_t::east : ribi_t::north);
		ship.calc_friction(ground(c.k));
		EXPECT_EQ(ship.get_frictionfactor(), c.friction) << c.name;
	}
}


// A water way counts the cargo of every ship and the convoys by their
// leading vehicle.
TEST_F(Ships, EnteringACanalBooksItsStatistics)
{
	canal_across(1, canal);
	weg_t *way = ground(koord(3, 1))->get_weg(water_wt);
	test_ship_t lead(at(2, 1), boat), trailer(at(2, 1), boat);
	trailer.set_leading(false);
	lead.set_cargo_amount(7);
	trailer.set_cargo_amount(5);
	for(test_ship_t *s : { &lead, &trailer }) {
		s->clear_flag(obj_t::not_on_map);
		s->set_pos(at(3, 1));
		s->enter_tile(ground(koord(3, 1)));
	}
	EXPECT_EQ(way->get_statistics(0, WAY_STAT_FREIGHT), 12);
	EXPECT_EQ(way->get_statistics(0, WAY_STAT_CONVOYS), 1);
	for(test_ship_t *s : { &lead, &trailer }) {
		s->leave_tile();
		s->set_flag(obj_t::not_on_map);
	}
}


// The vehicle builder makes ships of water kinds, and ships plan on ship
// schedules.
TEST_F(Ships, TheBuilderMakesShips)
{
	vehicle_t *v = vehicle_builder_t::build(at(1, 1), nullptr, nullptr, boat);
	ASSERT_NE(v, nullptr);
	EXPECT_EQ(v->get_typ(), obj_t::water_vehicle);
	EXPECT_EQ(v->get_waytype(), water_wt);
	auto *ship = dynamic_cast<water_vehicle_t *>(v);
	ASSERT_NE(ship, nullptr);
	std::unique_ptr<schedule_t> s(ship->generate_new_schedule());
	EXPECT_EQ(s->get_type(), schedule_t::ship_schedule);
	v->set_flag(obj_t::not_on_map);
	delete v;
}


namespace {

pak_vehicle_t ferry_kind(const char *name)
{
	pak_vehicle_t v = plain_vehicle_kind(name, water_wt);
	v.freight = "Passagiere";
	v.capacity = 20;
	v.power = 200;
	v.topspeed = 30;
	return v;
}

} // namespace


// Convoy records read ships as ships; one of a kind the pakset no longer
// has becomes the best matching ship for its goods, with a warning.
TEST_F(Ships, RecordsComeBackAsShipsAndAMissingKindIsReplaced)
{
	// The old registries go before the new ones are read.
	kinds.reset();
	kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ ferry_kind("Old ferry"), ferry_kind("Ferry") });
	const std::string path = dir.file("ships.sve");
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
		for(const char *name : { "Ferry", "Old ferry" }) {
			test_ship_t ship(at(1, 1), kinds->get(name));
			ship.rdwr_from_convoi(&out);
		}
		ASSERT_EQ(out.close(), nullptr);
	}
	kinds.reset();
	kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{ ferry_kind("Ferry") });
	const vehicle_desc_t *ferry = kinds->get("Ferry");

	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	log_capture_t log;
	karte_t::clear_missing_paks();
	for(bool first : { true, false }) {
		std::unique_ptr<vehicle_t> v(vehicle_t::load_from_record(obj_t::water_vehicle, &in, first, !first));
		ASSERT_NE(v, nullptr);
		v->set_flag(obj_t::not_on_map);
		EXPECT_NE(dynamic_cast<water_vehicle_t *>(v.get()), nullptr);
		EXPECT_EQ(v->get_desc(), ferry) << first;
	}
	karte_t::clear_missing_paks();
	// An empty vehicle comes back with its one empty passenger packet.
	EXPECT_EQ(log.count("try to find a fitting vehicle for Passagiere."), 1) << log.text();
}

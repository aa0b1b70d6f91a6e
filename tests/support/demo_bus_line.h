#ifndef TESTS_SUPPORT_DEMO_BUS_LINE_H
#define TESTS_SUPPORT_DEMO_BUS_LINE_H

// A bus line of the demo pakset along one row of a test world: the road
// from a depot at x = 1 to a dead end, bus stops on it, and a line with one
// bus started from the depot. The demo pakset must be loaded.

#include <initializer_list>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "player/kelplay.h"
#include "support/map_objects.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"
#include "kelworld.h"

// A world without textures with the demo pakset loaded and no stops; the
// demo pakset's objects go again after the world, for the tests that
// follow.
class demo_pak_world_t
{
	struct registries_t
	{
		registries_t()
		{
			haltestelle_t::destroy_all();
			reset_descriptor_registries();
		}
		~registries_t() { reset_descriptor_registries(); }
	} registries;

	static test_world_t::options_t untextured()
	{
		test_world_t::options_t o;
		o.textures = false;
		return o;
	}

public:
	test_world_t w;
	// Whether the demo pakset loaded.
	const bool loaded;

	demo_pak_world_t(sint16 width, sint16 height) : w(width, height, untextured()), loaded(load_demo_paks())
	{
		hausbauer_t::new_world();
	}
};

// A road vehicle that keeps to the built road and finds every tile free.
class road_bus_t : public vehicle_t
{
public:
	road_bus_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner) : vehicle_t(pos, desc, owner) {}

	typ get_typ() const override { return obj_t::road_vehicle; }
	waytype_t get_waytype() const override { return road_wt; }
	bool check_next_tile(const grund_t *gr) const override { return gr->hat_weg(road_wt); }
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
	bool can_enter_tile(const grund_t *, sint32 &, uint8) override { return true; }
};

// Lays "country_road" of the company on the tiles 1 to `last` of the row,
// with a depot without building on the first tile.
inline void lay_demo_road(test_world_t &w, sint16 row, sint16 last, player_t *company)
{
	const way_desc_t *road = way_builder_t::get_desc("country_road");
	ASSERT_NE(road, nullptr);
	for(sint16 x = 1; x <= last; x++) {
		strasse_t *s = new strasse_t();
		s->set_desc(road);
		w.surface(koord(x, row))->neuen_weg_bauen(s, x == 1 ? ribi_t::east : x == last ? ribi_t::west : ribi_t::eastwest,
			company);
	}
	grund_t *first = w.surface(koord(1, row));
	first->obj_add(new bare_depot_t<strassendepot_t>(first->get_pos(), road_wt));
}

// A "BusStop" of the company on the road at x.
inline halthandle_t demo_bus_stop(test_world_t &w, sint16 row, sint16 x, player_t *company)
{
	halthandle_t h = haltestelle_t::create(koord(x, row), company);
	EXPECT_NE(hausbauer_t::build_station_extension_depot(company, w.surface(koord(x, row))->get_pos(), 0,
		hausbauer_t::get_desc("BusStop"), &h), nullptr);
	return h;
}

// A line of the company calling at the road tiles xs of the row, and one
// vehicle of the kind (a "Bus" unless named) on it, started from the depot.
struct demo_bus_line_t
{
	linehandle_t line;
	convoi_t *cnv = nullptr;
	road_bus_t *bus = nullptr;
};

inline demo_bus_line_t start_demo_bus_line(test_world_t &w, sint16 row, std::initializer_list<sint16> xs,
	player_t *company, const char *kind = "Bus")
{
	demo_bus_line_t made;
	schedule_t *plan = new truck_schedule_t();
	for(sint16 x : xs) {
		EXPECT_TRUE(plan->append(w.surface(koord(x, row))));
	}
	plan->finish_editing();
	made.line = company->get_line_list().create_line(kelline_t::truckline, company, plan);
	delete plan;
	const vehicle_desc_t *bus = vehicle_builder_t::get_info(kind);
	if(!made.line.is_bound() || bus == nullptr) {
		ADD_FAILURE() << "no line or no " << kind;
		return made;
	}
	made.cnv = new convoi_t(company);
	made.bus = new road_bus_t(w.surface(koord(1, row))->get_pos(), bus, company);
	made.bus->set_flag(obj_t::not_on_map);
	EXPECT_TRUE(made.cnv->add_vehikel(made.bus));
	made.cnv->set_line(made.line);
	made.cnv->start();
	return made;
}

// The start of a line's run of months on the demo pakset, as a test
// fixture: a 40 x 7 world with the company's road along row 3 from a depot
// at x = 1 to x = 38, two stop places far apart on it, and the run that
// steps the world until the line's convoy earns or two months have passed.
class demo_road_row_t : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 3;
	static constexpr sint16 LAST = 38;
	static constexpr sint16 STOP_A = 5;
	static constexpr sint16 STOP_B = 34;
	// The run ends within two month changes: this month and the two before
	// hold all it booked.
	static constexpr int MONTHS = 3;

	demo_pak_world_t demo{ 40, 7 };
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	player_t *company = world.get_player(0);

	// The road, laid from a fixed random seed.
	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		setkelrand(5, 5);
		lay_demo_road(w, ROW, LAST, company);
	}

	// A column of the convoy's books summed over the months of the run.
	static sint64 convoy_sum(const convoi_t *cnv, int col)
	{
		sint64 s = 0;
		for(int m = 0; m < MONTHS; m++) {
			s += cnv->get_financial_history(m, col);
		}
		return s;
	}

	// Steps the world until the convoy has earned or two month changes
	// have passed; returns the month changes.
	uint32 run_until_earning(const convoi_t *cnv)
	{
		const uint32 month_start = world.get_current_month();
		for(uint32 i = 0; i < 40000 && convoy_sum(cnv, CONVOI_REVENUE) <= 0 && world.get_current_month() - month_start < 2;
			i++) {
			world.sync_step(50, true, false);
			if(i % 4 == 3) {
				world.step();
			}
		}
		return world.get_current_month() - month_start;
	}
};

#endif

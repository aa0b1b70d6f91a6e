/*
 * Gives line and convoy tests a world that is ready for use. SetUp() lays the road through the
 * base class's build helpers, then fetches player 0 as the company. Tests put stops on it, make
 * schedules whose entries are its squares, and assemble convoys from the vehicle kinds by name.
 * Positions are given as the x coordinate alone, since road() fills in row 1.
 */
#ifndef TESTS_SUPPORT_LINES_FIXTURE_H
#define TESTS_SUPPORT_LINES_FIXTURE_H

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/vehicle_kinds.h"

// A road along row 1 of an 8 x 8 world; stops of the first company can be
// put on any of its squares. Buses carry passengers, vans mail; trams and
// monorails carry nothing.
class lines_test_t : public way_test_t
{
protected:
	vehicle_kinds_t kinds{ { bus_kind("Bus", "Passagiere"), bus_kind("Van", "Post"), plain_vehicle_kind("Tram", tram_wt),
		plain_vehicle_kind("Monorail", monorail_wt), plain_vehicle_kind("Train", track_wt) } };
	player_t *company = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		// Stops are kept outside the fixture, so each test starts by dropping those left behind by
		// earlier ones.
		haltestelle_t::destroy_all();
		const way_desc_t *type = add_type("road", road_wt, 50);
		for(sint16 x = 0; x < 8; x++) {
			build<strasse_t>(koord(x, 1), type, ribi_t::eastwest);
		}
		company = world().get_player(0);
		ASSERT_NE(company, nullptr);
	}

	void TearDown() override
	{
		// Stops hold grounds of this world, so they go before the base class's tear-down.
		haltestelle_t::destroy_all();
		way_test_t::TearDown();
	}

	static pak_vehicle_t bus_kind(const char *name, const char *freight)
	{
		pak_vehicle_t v = plain_vehicle_kind(name, road_wt);
		v.capacity = 20;
		v.freight = freight;
		return v;
	}

	grund_t *road(sint16 x) { return ground(koord(x, 1)); }
	koord3d pos(sint16 x) { return road(x)->get_pos(); }

	halthandle_t stop(sint16 x, player_t *owner)
	{
		// The halt is created for the coordinate, then given the road tile as its ground in a
		// separate step.
		halthandle_t h = haltestelle_t::create(koord(x, 1), owner);
		h->add_grund(road(x));
		return h;
	}

	// A road schedule with entries on the road squares given.
	schedule_t *road_schedule(std::initializer_list<sint16> xs, uint8 current = 0)
	{
		schedule_t *s = new truck_schedule_t();
		for(sint16 x : xs) {
			// A refused entry fails the test but does not end it, so the schedule may then be
			// shorter than xs.
			EXPECT_TRUE(s->append(road(x)));
		}
		// Counts from 0 within the entries: with { 1, 4, 6 } and current 2 the convoy heads for x
		// = 6.
		s->set_current_stop(current);
		s->finish_editing();
		return s;
	}

	convoihandle_t convoy(std::initializer_list<const char *> kinds_of_vehicles, player_t *owner)
	{
		convoi_t *cnv = new convoi_t(owner);
		for(const char *k : kinds_of_vehicles) {
			cnv->add_vehikel(new kind_vehicle_t(kinds.get(k), owner));
		}
		return cnv->self_handle();
	}
	convoihandle_t convoy(std::initializer_list<const char *> kinds_of_vehicles) { return convoy(kinds_of_vehicles, company); }

	static std::vector<linehandle_t> lines_of(const halthandle_t &h)
	{
		// Returns a copy, so a test can compare it whole and keep it while the halt's own
		// registrations change.
		return std::vector<linehandle_t>(h->get_registered_lines().begin(), h->get_registered_lines().end());
	}
	static std::vector<convoihandle_t> convoys_of(const halthandle_t &h)
	{
		return std::vector<convoihandle_t>(h->get_registered_convoys().begin(), h->get_registered_convoys().end());
	}
};

#endif

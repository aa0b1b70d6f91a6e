#ifndef TESTS_SUPPORT_HARNESS_BUS_LINE_H
#define TESTS_SUPPORT_HARNESS_BUS_LINE_H

// A bus line of the demo pakset in the running game: a road along one row
// from a depot at its west end, bus stops at 4 and length - 1, and a bus of
// a line between them started from the depot.

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/schedule.h"
#include "descriptor/way_desc.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"

// The bus, or an unbound handle (and a failed test) when the demo pakset
// lacks a piece of it. The road's tiles must be flat empty grass.
inline convoihandle_t build_harness_bus_line(karte_t *world, koord west, int length, player_t *company)
{
	auto ground = [world](koord k) { return world->access(k)->get_kartenboden(); };
	const way_desc_t *desc = way_builder_t::get_desc("country_road");
	EXPECT_NE(desc, nullptr);
	if(desc == nullptr) {
		return convoihandle_t();
	}
	for(int x = 0; x < length; x++) {
		weg_t *w = weg_t::alloc(road_wt);
		w->set_desc(desc);
		ground(west + koord((sint16)x, 0))
			->neuen_weg_bauen(w, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < length ? ribi_t::east : 0)), company);
	}
	depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(),
		1, hausbauer_t::get_desc("RoadDepot"), nullptr));
	EXPECT_NE(depot, nullptr);
	if(depot == nullptr) {
		return convoihandle_t();
	}
	schedule_t *plan = new truck_schedule_t();
	for(sint16 x : { (sint16)4, (sint16)(length - 1) }) {
		const koord k = west + koord(x, 0);
		halthandle_t h = haltestelle_t::create(k, company);
		EXPECT_NE(hausbauer_t::build_station_extension_depot(company, ground(k)->get_pos(), 0,
			hausbauer_t::get_desc("BusStop"), &h), nullptr);
		EXPECT_TRUE(plan->append(ground(k)));
	}
	plan->finish_editing();
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company, plan);
	delete plan;
	depot->call_depot_tool('a', convoihandle_t(), "Bus");
	EXPECT_EQ(depot->convoi_count(), 1u);
	if(depot->convoi_count() != 1) {
		return convoihandle_t();
	}
	const convoihandle_t cnv = depot->get_convoi(0);
	cnv->set_line(line);
	depot->call_depot_tool('b', cnv, nullptr);
	return cnv;
}

#endif

// The road users' own step to the next ground must find what the grounds'
// neighbour search finds, on every kind of ground and at every edge.

#include <gtest/gtest.h>

#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/grund.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "boden/wege/way_fixture.h"
#include "kelplan.h"
#include "vehicle/vehicle_base.h"

namespace {

class NeighbourOnWay : public way_test_t
{
};

} // namespace


// Flat roads, roads that lead nowhere or against a road that does not lead
// back, ramps meeting and missing flat ground, a bridge ramp up to a higher
// deck, a tunnel mouth, a canal into water, ways at the map's edges: from
// every ground of every square in every direction, for each waytype, the
// same ground (or none) as get_neighbour.
TEST_F(NeighbourOnWay, FindsWhatTheGroundsNeighbourSearchFinds)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	const way_desc_t *rail = add_type("rail", track_wt, 120);
	const way_desc_t *canal = add_type("canal", water_wt, 10);

	// A flat road along row 1, out over the west and east edges.
	for(sint16 x = 0; x < 8; x++) {
		build(koord(x, 1), road, ribi_t::eastwest);
	}
	// A road north to the map's edge and one pointing at a road that does
	// not lead back.
	build(koord(3, 0), road, ribi_t::northsouth);
	build(koord(5, 2), road, ribi_t::north);
	build(koord(6, 2), road, ribi_t::east);
	build(koord(7, 2), road, ribi_t::north);
	// A ramp up to the east that meets the flat road west of it, and one a
	// level higher that does not.
	build(koord(1, 4), road, ribi_t::east);
	build(w->set_land(koord(2, 4), 0, slope_t::east), road, ribi_t::eastwest);
	build(w->set_land(koord(3, 4), 1), road, ribi_t::west);
	build(koord(5, 4), road, ribi_t::east);
	build(w->set_land(koord(6, 4), 1, slope_t::east), road, ribi_t::west);
	// A bridge ramp on a slope with a flat deck, up to higher flat ground.
	build(w->set_land(koord(2, 6), 0, slope_t::east), road, ribi_t::west);
	build(w->set_land(koord(4, 6), 1), road, ribi_t::west);
	build(koord(1, 6), road, ribi_t::east);
	build(w->add_ground(new brueckenboden_t(koord3d(3, 6, 0), slope_t::east, slope_t::flat)), road, ribi_t::eastwest);
	// A tunnel mouth with rails and a canal that runs into water.
	build(w->add_ground(new tunnelboden_t(koord3d(6, 6, 0), slope_t::north)), rail, ribi_t::northsouth);
	build(koord(6, 5), rail, ribi_t::south);
	build(koord(0, 7), canal, ribi_t::east);
	w->set_water(koord(1, 7), 0, -2);

	const waytype_t types[] = { road_wt, track_wt, water_wt };
	int found = 0;
	int missed = 0;
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			const planquadrat_t *square = world().access(koord(x, y));
			ASSERT_NE(square, nullptr);
			for(uint8 i = 0; i < square->get_boden_count(); i++) {
				const grund_t *gr = square->get_boden_bei(i);
				for(waytype_t wt : types) {
					for(ribi_t::ribi dir : ribi_t::nsew) {
						grund_t *expected = nullptr;
						if(!gr->get_neighbour(expected, wt, dir)) {
							expected = nullptr;
						}
						EXPECT_EQ(vehicle_base_t::neighbour_on_way(gr, wt, dir), expected)
							<< gr->get_pos().get_str() << " waytype " << (int)wt << " direction " << (int)dir;
						(expected ? found : missed)++;
					}
				}
			}
		}
	}
	// The layout covers both outcomes many times over.
	EXPECT_GT(found, 20);
	EXPECT_GT(missed, 100);
}

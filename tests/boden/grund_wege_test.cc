/*
 * Checks how a ground tile stores, orders, joins, drops and reloads its ways, using a small test
 * world from the shared fixture. The first group of tests builds ways directly on tiles and looks
 * at object order, crossings, speed limits, costs and neighbour searches. The second group writes
 * a ground record, by hand or through rdwr(), and constructs a new ground from it, so the
 * hand-written fields must come in exactly the order the loading constructor reads them. The
 * expected speeds and names go back to the way types and crossing kinds registered in SetUp(),
 * which some tests clear or extend before building.
 */
#include "boden/grund.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/tunnelboden.h"
#include "boden/wege/kanal.h"
#include "boden/wege/monorail.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "kelversion.h"
#include "dataobj/loadsave.h"
#include "descriptor/crossing_desc.h"
#include "obj/crossing.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"

namespace {

class GroundWays : public way_test_t
{
protected:
	const way_desc_t *road = nullptr, *rail = nullptr, *tram = nullptr, *canal = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		road = add_type("road", road_wt, 50);
		rail = add_type("rail", track_wt, 120);
		// Trams share track_wt with the rail and are told apart by their system type, so
		// get_weg(track_wt) finds a tram track as well.
		tram = add_type("tram", track_wt, 60, type_tram);
		canal = add_type("canal", water_wt, 10);
		// Both kinds serve the same pair of waytypes, road first and track second. The speeds
		// follow in that order: 30 and 40 for the slow kind, 50 and 130 for the fast one. Only the
		// fast kind covers a road of 50 and a rail of 120, so the name of the kind on a tile shows
		// that the choice went by speed.
		add_crossing("slow crossing", road_wt, track_wt, 30, 40);
		add_crossing("fast crossing", road_wt, track_wt, 50, 130);
	}

	// The dynamic_cast passes a null search result through, so nullptr here means that the tile
	// has no crossing.
	crossing_t *crossing_on(const grund_t *gr) { return dynamic_cast<crossing_t *>(gr->suche_obj(obj_t::crossing)); }
};

} // namespace


TEST_F(GroundWays, LookupsRelyOnTheAscendingWaytypeOrder)
{
	grund_t *gr = ground(koord(2, 2));
	// The track goes in before the road. The road can therefore only turn up at index 0 if ways
	// are sorted by waytype when they are added, not by the time they were built.
	weg_t *track = build(gr, rail, ribi_t::northsouth);
	weg_t *street = build(gr, road, ribi_t::eastwest);
	EXPECT_EQ(gr->obj_bei(0), street);
	EXPECT_EQ(gr->get_weg(road_wt), street);
	EXPECT_EQ(gr->get_weg(track_wt), track);
	// any_wt takes the first way of the tile, which is the road because of the sorting.
	EXPECT_EQ(gr->get_weg(any_wt), street);
	EXPECT_EQ(gr->get_weg(monorail_wt), nullptr);
	EXPECT_TRUE(gr->has_two_ways());
	EXPECT_EQ(gr->get_weg_ribi_unmasked(track_wt), ribi_t::northsouth);
	EXPECT_EQ(gr->get_weg_ribi(road_wt), ribi_t::eastwest);
	// Asking for the directions of a missing waytype is allowed and gives none.
	EXPECT_EQ(gr->get_weg_ribi(water_wt), ribi_t::none);

	grund_t *water = ground(koord(5, 5));
	build(water, canal, ribi_t::northsouth);
	// The canal is the only way here and sits first. A search for a lower waytype has to compare
	// the type and must not simply hand back the first way it meets.
	EXPECT_EQ(water->get_weg(road_wt), nullptr);
	EXPECT_FALSE(water->hat_weg(track_wt));
	EXPECT_TRUE(water->hat_weg(water_wt));
	// A tile without ways has a speed limit of 0.
	EXPECT_EQ(ground(koord(0, 0))->get_max_speed(), 0);
}


TEST_F(GroundWays, ASecondWayGetsACrossingUnlessItIsATramTrack)
{
	grund_t *gr = ground(koord(2, 2));
	build(gr, road, ribi_t::eastwest);
	weg_t *track = build(gr, rail, ribi_t::northsouth);
	crossing_t *cr = crossing_on(gr);
	ASSERT_NE(cr, nullptr);
	// The new track's 120 km/h and the road type's 50 need the fast kind.
	EXPECT_STREQ(cr->get_desc()->get_name(), "fast crossing");
	// The track is the second waytype of the crossing and runs north-south. With the road
	// north-south and the track east-west this would be false.
	EXPECT_TRUE(cr->is_way2_ns());
	// The ways take indexes 0 and 1, and the crossing follows directly behind them.
	EXPECT_EQ(gr->obj_bei(2), cr);
	EXPECT_TRUE(track->is_crossing());
	EXPECT_TRUE(gr->get_weg(road_wt)->is_crossing());
	// The crossing allows 130 on the track, so the track keeps its own 120. The tile as a whole
	// answers with the road's 50.
	EXPECT_EQ(track->get_max_speed(), 120);
	EXPECT_EQ(gr->get_max_speed(), 50);

	grund_t *street = ground(koord(4, 4));
	build(street, road, ribi_t::northsouth);
	// A tram track on a road is also a second way, but it shares the tile without a crossing
	// object, and the road is not marked as crossed.
	build(street, tram, ribi_t::northsouth);
	EXPECT_EQ(crossing_on(street), nullptr);
	EXPECT_FALSE(street->get_weg(road_wt)->is_crossing());
}


TEST_F(GroundWays, TheCrossingCapsBothWaysAndRemovingOneRestoresTheOther)
{
	add_crossing("only crossing", road_wt, track_wt, 30, 40);
	crossing_logic_t::reset();
	// After the reset this is the only kind left, so it is taken although its 30 and 40 lie below
	// the 50 and 120 of the way types.
	add_crossing("only crossing", road_wt, track_wt, 30, 40);
	grund_t *gr = ground(koord(2, 2));
	build(gr, road, ribi_t::eastwest);
	build(gr, rail, ribi_t::northsouth);
	ASSERT_NE(crossing_on(gr), nullptr);
	// Each way gets the lower of its own speed and the crossing's: min(50, 30) = 30 for the road
	// and min(120, 40) = 40 for the track.
	EXPECT_EQ(gr->get_weg(road_wt)->get_max_speed(), 30);
	EXPECT_EQ(gr->get_weg(track_wt)->get_max_speed(), 40);

	// The return value is the price of the removal. Taking away one of two ways must also take the
	// crossing, and the remaining track has to lose both its crossing mark and the cap of 40,
	// which brings it back to 120.
	EXPECT_EQ(gr->weg_entfernen(road_wt, false), 10000);
	EXPECT_EQ(crossing_on(gr), nullptr);
	EXPECT_FALSE(gr->has_two_ways());
	EXPECT_TRUE(gr->hat_wege());
	weg_t *left = gr->get_weg(track_wt);
	ASSERT_NE(left, nullptr);
	EXPECT_EQ(left->get_max_speed(), 120);
	EXPECT_FALSE(left->is_crossing());
	EXPECT_EQ(gr->weg_entfernen(track_wt, false), 10000);
	EXPECT_FALSE(gr->hat_wege());
	// With no such way left the call is harmless and costs nothing.
	EXPECT_EQ(gr->weg_entfernen(track_wt, false), 0);
}


TEST_F(GroundWays, BuildingTheSameWaytypeAgainChangesNothing)
{
	grund_t *gr = ground(koord(2, 2));
	build(gr, road, ribi_t::eastwest);
	weg_t *again = weg_t::alloc(road_wt);
	again->set_desc(road);
	// The tile already has a road, so the new one is refused: the result is 0, the object count
	// stays at 1, and the old road keeps east-west instead of gaining north-south.
	EXPECT_EQ(gr->neuen_weg_bauen(again, ribi_t::northsouth, nullptr), 0);
	EXPECT_EQ(gr->obj_count(), 1);
	EXPECT_EQ(gr->get_weg_ribi_unmasked(road_wt), ribi_t::eastwest);
	// The refused way never became part of the tile, so the test still owns it. It is marked as
	// not being on the map before it is deleted.
	again->set_flag(obj_t::not_on_map);
	delete again;
}


TEST_F(GroundWays, AThirdWayStopsTheProgram)
{
	grund_t *gr = ground(koord(2, 2));
	build(gr, road, ribi_t::eastwest);
	build(gr, rail, ribi_t::northsouth);
	weg_t *canal_way = weg_t::alloc(water_wt);
	canal_way->set_desc(canal);
	// The death check runs the call in a child process. In this process the canal was never handed
	// to the tile, which is why it is still deleted below. The message ends in the tile's x, y and
	// z.
	EXPECT_DEATH(gr->neuen_weg_bauen(canal_way, ribi_t::northsouth, nullptr),
		fatal_pattern("grund_t::neuen_weg_bauen()", "cannot built more than two ways on 2,2,0!"));
	canal_way->set_flag(obj_t::not_on_map);
	delete canal_way;
}


TEST_F(GroundWays, TwoCrossingWaysWithoutACrossingKindStopTheProgram)
{
	// With all kinds cleared, a rail across a road cannot get its crossing, and the failure comes
	// from the crossing's constructor rather than from the way code.
	crossing_logic_t::reset();
	grund_t *gr = ground(koord(2, 2));
	build(gr, road, ribi_t::eastwest);
	weg_t *track = weg_t::alloc(track_wt);
	track->set_desc(rail);
	EXPECT_DEATH(gr->neuen_weg_bauen(track, ribi_t::northsouth, nullptr),
		fatal_pattern("crossing_t::crossing_t()", "requested for waytypes 2 and 1 but nothing defined!"));
	track->set_flag(obj_t::not_on_map);
	delete track;
}


TEST_F(GroundWays, BuildingClearsTreesAndBooksTheOwnersMaintenance)
{
	grund_t *gr = ground(koord(2, 2));
	gr->obj_add(new test_obj_t(obj_t::baum, "tree"));
	gr->obj_add(new test_obj_t(obj_t::baum, "tree"));
	// The stone is cleared along with the trees but adds nothing to the cost, which counts two
	// trees.
	gr->obj_add(new test_obj_t(obj_t::groundobj, "stone"));
	player_t *company = world().get_player(0);
	const sint64 before = company->get_finance()->get_maintenance(TT_TRUCK);
	weg_t *way = weg_t::alloc(road_wt);
	way->set_desc(road);
	const sint64 cost = gr->neuen_weg_bauen(way, ribi_t::northsouth, company);
	// The setting is a negative amount, as an expense, while the building cost is returned as a
	// positive one. Hence the minus sign, and the check for a cost above 0.
	EXPECT_EQ(cost, -2 * world().get_settings().get_cost_remove_tree());
	EXPECT_GT(cost, 0);
	EXPECT_EQ(gr->obj_count(), 1);
	EXPECT_EQ(way->get_owner(), company);
	EXPECT_EQ(way->get_pos(), gr->get_pos());
	// Building with an owner books the upkeep of the road at once, under the road vehicles'
	// heading.
	EXPECT_EQ(company->get_finance()->get_maintenance(TT_TRUCK), before + 800);
	EXPECT_EQ(gr->remove_trees(), 0);
}


TEST_F(GroundWays, ExtendingAndRemovingKeepTheNeighboursConnected)
{
	build(koord(2, 1), road, ribi_t::south);
	build(koord(2, 2), road, ribi_t::north);
	grund_t *gr = ground(koord(2, 2));
	// Extending works on an existing way only. There is no track here, so the call reports false
	// and builds nothing.
	EXPECT_FALSE(gr->weg_erweitern(track_wt, ribi_t::south));
	// The new direction is added to the old ones: north plus south gives northsouth. The tile is
	// also marked for redrawing.
	EXPECT_TRUE(gr->weg_erweitern(road_wt, ribi_t::south));
	EXPECT_EQ(gr->get_weg_ribi_unmasked(road_wt), ribi_t::northsouth);
	EXPECT_TRUE(gr->get_flag(grund_t::dirty));

	grund_t *to = nullptr;
	EXPECT_TRUE(gr->get_neighbour(to, road_wt, ribi_t::north));
	EXPECT_EQ(to, ground(koord(2, 1)));
	EXPECT_FALSE(gr->get_neighbour(to, road_wt, ribi_t::south));  // nothing there yet

	// With true as the second argument the removal also reaches the neighbours. The road on 2,1
	// pointed south to this tile and had no other direction, so it is left with none, but the way
	// itself stays in place.
	EXPECT_EQ(gr->weg_entfernen(road_wt, true), 10000);
	EXPECT_EQ(ground(koord(2, 1))->get_weg_ribi_unmasked(road_wt), ribi_t::none);
	EXPECT_TRUE(ground(koord(2, 1))->hat_weg(road_wt));
}


TEST_F(GroundWays, NeighboursMeetAtTheHeightOfTheirFacingEdges)
{
	build(koord(2, 2), road, ribi_t::east);
	// A ramp rising to the east starts at the flat tile's height.
	boden_t *ramp = w->set_land(koord(3, 2), 0, slope_t::east);
	build(ramp, road, ribi_t::west);
	grund_t *to = nullptr;
	EXPECT_TRUE(ground(koord(2, 2))->get_neighbour(to, road_wt, ribi_t::east));
	EXPECT_EQ(to, ramp);

	// One level higher it no longer meets.
	boden_t *high = w->set_land(koord(3, 2), 1, slope_t::east);
	build(high, road, ribi_t::west);
	EXPECT_FALSE(ground(koord(2, 2))->get_neighbour(to, road_wt, ribi_t::east));
	// invalid_wt asks for the neighbouring ground whatever ways it has, so the missing road on 2,1
	// does not matter.
	EXPECT_TRUE(ground(koord(2, 2))->get_neighbour(to, invalid_wt, ribi_t::north));

	// A bridge ramp on a sloped ground with a flat deck lies one level up.
	grund_t *flat_high = w->set_land(koord(5, 2), 1);
	build(flat_high, road, ribi_t::west);
	// The ramp starts at height 0 and its slope lifts the flat deck to 1, the height of the land
	// next to it. Comparing the base heights, 0 and 1, would wrongly keep the two apart.
	auto *bridge = w->add_ground(new brueckenboden_t(koord3d(4, 2, 0), slope_t::east, slope_t::flat));
	build(bridge, road, ribi_t::east);
	EXPECT_TRUE(bridge->get_neighbour(to, road_wt, ribi_t::east));
	EXPECT_EQ(to, flat_high);
}


// On a map wider than high, ways that run to (and point beyond) every edge:
// the search never leaves the map, mixes up neither axis, and reports the
// neighbour's built directions whatever its signs close.
TEST_F(GroundWays, NeighbourSearchKeepsToTheMapAndGivesTheBuiltDirections)
{
	// The old world has to go first. With the assignment alone, the new world would be constructed
	// while the old one still exists. The road type from SetUp() remains in use afterwards.
	w.reset();
	test_world_t::options_t o;
	o.textures = false;
	w = std::make_unique<test_world_t>(7, 5, o);
	for(sint16 x = 0; x < 7; x++) {
		// Row 2 and column 3 form a cross that meets at 3,2, the tile with all directions. The end
		// tiles point off the map, so the directions alone do not stop a search at the edge.
		build(koord(x, 2), road, x == 3 ? ribi_t::all : ribi_t::eastwest);
	}
	for(sint16 y = 0; y < 5; y++) {
		// The tile at 3,2 already has its road from the loop above.
		if(y != 2) {
			build(koord(3, y), road, ribi_t::northsouth);
		}
	}
	// The mask closes west on 5,2. The search from 4,2 still has to report eastwest for that tile,
	// and 5,2 itself must still find 6,2.
	ground(koord(5, 2))->get_weg(road_wt)->set_ribi_maske(ribi_t::west);

	const koord none(-1, -1);
	// A target of none stands for a search that must fail. The directions in such a row are not
	// compared.
	const struct { koord from; ribi_t::ribi dir; koord to; ribi_t::ribi to_dirs; } cases[] = {
		{ koord(0, 2), ribi_t::west, none, 0 },
		{ koord(6, 2), ribi_t::east, none, 0 },
		{ koord(3, 0), ribi_t::north, none, 0 },
		{ koord(3, 4), ribi_t::south, none, 0 },
		{ koord(5, 2), ribi_t::east, koord(6, 2), ribi_t::eastwest },
		{ koord(4, 2), ribi_t::east, koord(5, 2), ribi_t::eastwest },
		{ koord(2, 2), ribi_t::east, koord(3, 2), ribi_t::all },
		{ koord(1, 2), ribi_t::west, koord(0, 2), ribi_t::eastwest },
		{ koord(3, 2), ribi_t::south, koord(3, 3), ribi_t::northsouth },
		{ koord(3, 3), ribi_t::south, koord(3, 4), ribi_t::northsouth },
		{ koord(3, 1), ribi_t::north, koord(3, 0), ribi_t::northsouth },
		{ koord(3, 2), ribi_t::north, koord(3, 1), ribi_t::northsouth },
		// No way leads back from the square beside.
		{ koord(2, 2), ribi_t::south, none, 0 },
	};
	for(const auto &c : cases) {
		grund_t *to = nullptr;
		ribi_t::ribi to_dirs = ribi_t::none;
		const bool found = ground(c.from)->find_neighbour(to, road_wt, c.dir, to_dirs);
		EXPECT_EQ(found, c.to != none) << c.from.get_str() << " dir " << (int)c.dir;
		if(found) {
			EXPECT_EQ(to, ground(c.to)) << c.from.get_str() << " dir " << (int)c.dir;
			EXPECT_EQ(to_dirs, c.to_dirs) << c.from.get_str() << " dir " << (int)c.dir;
		}
	}
	// Any ground: nothing beyond the corners, the next square inside.
	const struct { koord from; ribi_t::ribi dir; bool found; } corners[] = {
		{ koord(0, 0), ribi_t::north, false }, { koord(0, 0), ribi_t::west, false },
		{ koord(6, 0), ribi_t::east, false }, { koord(6, 0), ribi_t::north, false },
		{ koord(0, 4), ribi_t::south, false }, { koord(6, 4), ribi_t::east, false },
		{ koord(6, 4), ribi_t::west, true }, { koord(0, 4), ribi_t::north, true },
	};
	for(const auto &c : corners) {
		grund_t *to = nullptr;
		// Without a required waytype, tiles that have no road count too, so a false result can
		// only come from the edge of the map.
		EXPECT_EQ(ground(c.from)->get_neighbour(to, invalid_wt, c.dir), c.found) << c.from.get_str() << " dir " << (int)c.dir;
	}
}


TEST_F(GroundWays, RemovingEverythingTakesWhatDependsOnTheWay)
{
	grund_t *gr = ground(koord(2, 2));
	player_t *company = world().get_player(0);
	build(gr, road, ribi_t::northsouth, company);
	auto *sign = new test_obj_t(obj_t::roadsign, "sign", road_wt);
	auto *signal = new test_obj_t(obj_t::signal, "signal", road_wt);
	// This signal belongs to another waytype although it stands on the road tile. It has to
	// survive both removals.
	auto *rail_signal = new test_obj_t(obj_t::signal, "rail signal", track_wt);
	auto *wire = new test_obj_t(obj_t::wayobj, "wire", road_wt);
	for(obj_t *o : { (obj_t *)sign, (obj_t *)signal, (obj_t *)rail_signal, (obj_t *)wire }) {
		gr->obj_add(o);
	}
	test_vehicle_t *walker = new test_vehicle_t(obj_t::pedestrian, "walker");
	gr->obj_add(walker);

	// The log must exist before the first removal. The objects are really deleted, so from then on
	// their pointers serve only as keys for the log and must not be followed.
	deletion_log_t deleted;
	// Keeping a direction removes every signal of the waytype only.
	EXPECT_TRUE(gr->remove_everything_from_way(company, road_wt, ribi_t::north));
	EXPECT_TRUE(deleted.deleted(signal));
	EXPECT_FALSE(deleted.deleted(sign));
	EXPECT_FALSE(deleted.deleted(rail_signal));
	EXPECT_FALSE(deleted.deleted(wire));
	EXPECT_EQ(gr->get_weg_ribi_unmasked(road_wt), ribi_t::north);

	// The balance is read after the partial removal, so the 10000 below belongs to the complete
	// one alone.
	const sint64 cash = company->get_finance()->get_account_balance();
	EXPECT_TRUE(gr->remove_everything_from_way(company, road_wt, ribi_t::none));
	EXPECT_TRUE(deleted.deleted(sign));
	EXPECT_TRUE(deleted.deleted(wire));
	EXPECT_TRUE(deleted.deleted(walker));
	EXPECT_FALSE(deleted.deleted(rail_signal));
	EXPECT_FALSE(gr->hat_wege());
	EXPECT_EQ(company->get_finance()->get_account_balance(), cash - 10000);
	// Repeating the call on a tile without the way still counts as success.
	EXPECT_TRUE(gr->remove_everything_from_way(company, road_wt, ribi_t::none));
}


TEST_F(GroundWays, RemovingTheLastWayOfATunnelMouthLeavesPlainLand)
{
	auto *mouth = new tunnelboden_t(koord3d(3, 3, 0), slope_t::north);
	w->square(koord(3, 3))->kartenboden_setzen(mouth);
	build(mouth, road, ribi_t::northsouth);
	EXPECT_TRUE(mouth->remove_everything_from_way(world().get_player(0), road_wt, ribi_t::none));
	// The tile is fetched again because the removal puts a ground of another class in the mouth's
	// place. The old pointer must not be used from here on, while slope and position carry over.
	grund_t *now = ground(koord(3, 3));
	EXPECT_EQ(now->get_typ(), grund_t::boden);
	EXPECT_EQ(now->get_grund_hang(), slope_t::north);
	EXPECT_EQ(now->get_pos(), koord3d(3, 3, 0));
}


namespace {

// Ground records written by hand, read back into a ground of the world.
class GroundWayRecord : public GroundWays
{
protected:
	// One way record after its waytype id.
	typedef std::function<void(loadsave_t &)> record_fn;

	// The rdwr calls take references even when writing, so constant values go through local
	// variables. Owner 0 is the first player, and the tests later expect that number on the loaded
	// ways and on a crossing made for them.
	static void way_base(loadsave_t &f, uint8 ribi, uint16 speed)
	{
		f.start_tag("weg_t");
		sint8 owner = 0;
		f.rdwr_byte(owner);
		f.rdwr_byte(ribi);
		f.rdwr_short(speed);
		uint8 flags = 0;
		f.rdwr_byte(flags);
		for(int i = 0; i < 4; i++) {
			sint32 stat = 0;
			f.rdwr_long(stat);
		}
		f.end_tag("weg_t");
	}

	// The returned function runs later, inside load(), so it captures by value. For the name this
	// copies just the pointer, and the text itself must live until then, as string literals do.
	static record_fn road_record(const char *name, uint8 ribi)
	{
		return [=](loadsave_t &f) {
			f.wr_obj_id(road_wt);
			f.start_tag("strasse_t");
			way_base(f, ribi, 0);
			uint8 b = 0;
			f.rdwr_byte(b);
			f.rdwr_byte(b);
			for(int i = 0; i < 8; i++) {
				sint16 a = 0;
				f.rdwr_short(a);
			}
			f.rdwr_byte(b);
			sint8 mode = twoway_mode;
			f.rdwr_byte(mode);
			// The captured pointer is const inside the lambda, but rdwr_str() takes a pointer it
			// could change, so it gets a copy.
			const char *n = name;
			f.rdwr_str(n);
			f.end_tag("strasse_t");
		};
	}

	// Rail and tram records have the same body. The id in front, track_wt or tram_wt, is what
	// tells them apart.
	static record_fn track_record(sint16 id, const char *name, uint8 ribi, uint16 speed = 0)
	{
		return [=](loadsave_t &f) {
			f.wr_obj_id(id);
			f.start_tag("schiene_t");
			way_base(f, ribi, speed);
			const char *n = name;
			f.rdwr_str(n);
			f.end_tag("schiene_t");
		};
	}

	int loaded = 0;

	// Each ground goes to a square of its own: a new surface takes over
	// the objects of the one it replaces.
	template<class G> G *load(const std::vector<record_fn> &ways)
	{
		G *gr = nullptr;
		// The first load of a test goes to 1,1 and the next to 1,2. The log messages checked below
		// contain 1,1 and so depend on this count.
		const koord k(1, (sint16)(1 + loaded++));
		write_then_read(dir.path() + "/ground.sve", loadsave_t::binary, KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) {
				sint8 z = 0, wh = -2;
				uint8 c = temperate_climate, s = 0;
				const char *text = nullptr;
				f.start_tag("grund_t");
				f.rdwr_byte(z);
				f.rdwr_byte(wh);
				f.rdwr_byte(c);
				f.rdwr_str(text);
				f.rdwr_byte(s);
				for(const record_fn &way : ways) {
					way(f);
				}
				// An id of -1 ends the list of ways. The object count of 0 after it means that a
				// crossing found later was made during loading and not read from the record.
				f.wr_obj_id(-1);
				uint8 count = 0;
				f.rdwr_byte(count);
				f.end_tag("grund_t");
				// Plain land reads one more object id after the common part. Other ground classes
				// do not, so the value must not be written for them.
				if(std::is_same_v<G, boden_t>) {
					f.wr_obj_id(-1);  // no trees
				}
			},
			[&](loadsave_t &f) {
				gr = new G(&f, k);
				w->square(k)->kartenboden_setzen(gr);
			});
		return gr;
	}
};

} // namespace


TEST_F(GroundWayRecord, LoadedCrossingWaysGetACrossingButRoadAndTramDoNot)
{
	boden_t *gr = load<boden_t>({ road_record("road", ribi_t::eastwest), track_record(track_wt, "rail", ribi_t::northsouth) });
	ASSERT_TRUE(gr->has_two_ways());
	EXPECT_NE(gr->get_weg(road_wt), nullptr);
	EXPECT_NE(gr->get_weg(track_wt), nullptr);
	crossing_t *cr = crossing_on(gr);
	ASSERT_NE(cr, nullptr);
	EXPECT_STREQ(cr->get_desc()->get_name(), "fast crossing");
	EXPECT_EQ(cr->get_owner_nr(), 0);

	// The same pair of waytypes as above, but the tram id keeps the loader from adding a crossing.
	boden_t *street = load<boden_t>({ road_record("road", ribi_t::eastwest), track_record(tram_wt, "tram", ribi_t::eastwest) });
	ASSERT_TRUE(street->has_two_ways());
	EXPECT_EQ(crossing_on(street), nullptr);
}


TEST_F(GroundWayRecord, ATramRecordGetsATramTypeAndATrackOfMonorailTypeBecomesAMonorail)
{
	add_type("mono", monorail_wt, 90);
	log_capture_t log;
	// The record says track, while its type name belongs to a monorail. The way has to change its
	// class as well as its type, and still keep the stored speed of 70, the directions and the
	// owner.
	boden_t *gr = load<boden_t>({ track_record(track_wt, "mono", ribi_t::northsouth, 70) });
	monorail_t *mono = dynamic_cast<monorail_t *>(gr->get_weg(monorail_wt));
	ASSERT_NE(mono, nullptr);
	EXPECT_EQ(mono->get_max_speed(), 70);
	EXPECT_EQ(mono->get_ribi_unmasked(), ribi_t::northsouth);
	EXPECT_EQ(mono->get_owner_nr(), 0);
	EXPECT_TRUE(log.contains("converting railroad to monorail at (1,1)"));

	// The opposite mismatch: the tram id wins over the name of a rail type, and the way gets a
	// tram type instead.
	boden_t *street = load<boden_t>({ track_record(tram_wt, "rail", ribi_t::northsouth, 60) });
	weg_t *t = street->get_weg(track_wt);
	ASSERT_NE(t, nullptr);
	EXPECT_STREQ(t->get_desc()->get_name(), "tram");
}


TEST_F(GroundWayRecord, WaysOnAFoundationAreDropped)
{
	log_capture_t log;
	// The road is present in the record, so an empty tile shows that the loader dropped it. The
	// log names the position for the player's information.
	fundament_t *gr = load<fundament_t>({ road_record("road", ribi_t::eastwest) });
	EXPECT_FALSE(gr->hat_wege());
	EXPECT_EQ(gr->obj_count(), 0);
	EXPECT_TRUE(log.contains("removing way from foundation at 1,1"));
}


TEST_F(GroundWayRecord, SavedWaysComeBackInOrder)
{
	grund_t *gr = ground(koord(1, 1));
	build(gr, road, ribi_t::eastwest, world().get_player(0));
	build(gr, tram, ribi_t::northsouth, world().get_player(0));
	boden_t *back = nullptr;
	write_then_read(dir.path() + "/ground.sve", loadsave_t::binary, KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) { gr->rdwr(&f); },
		[&](loadsave_t &f) {
			// The copy goes to a different square, so the original on 1,1 stays untouched.
			back = new boden_t(&f, koord(4, 4));
			w->square(koord(4, 4))->kartenboden_setzen(back);
		});
	ASSERT_TRUE(back->has_two_ways());
	// Two objects are just the two ways. They cross at right angles, yet a tram track on a road
	// gets no crossing after loading either.
	EXPECT_EQ(back->obj_count(), 2);
	EXPECT_STREQ(back->get_weg(road_wt)->get_desc()->get_name(), "road");
	EXPECT_EQ(back->get_weg(track_wt)->get_ribi_unmasked(), ribi_t::northsouth);
	EXPECT_STREQ(back->get_weg(track_wt)->get_desc()->get_name(), "tram");
	EXPECT_EQ(back->get_weg(track_wt)->get_owner_nr(), 0);
}


TEST_F(GroundWayRecord, ASavedCrossingComesBackOnceWithItsKind)
{
	grund_t *gr = ground(koord(1, 1));
	build(gr, road, ribi_t::eastwest);
	build(gr, rail, ribi_t::northsouth);
	ASSERT_NE(crossing_on(gr), nullptr);
	boden_t *back = nullptr;
	write_then_read(dir.path() + "/ground.sve", loadsave_t::binary, KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) { gr->rdwr(&f); },
		[&](loadsave_t &f) {
			back = new boden_t(&f, koord(4, 4));
			w->square(koord(4, 4))->kartenboden_setzen(back);
		});
	// Two ways and one crossing. A count of 4 would mean that the stored crossing was read and a
	// second one was made for the ways.
	ASSERT_EQ(back->obj_count(), 3);
	crossing_t *cr = crossing_on(back);
	ASSERT_NE(cr, nullptr);
	EXPECT_STREQ(cr->get_desc()->get_name(), "fast crossing");
	EXPECT_TRUE(cr->is_way2_ns());
}

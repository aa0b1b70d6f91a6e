// Putting buildings on the map and taking them off again.

#include "bauer/hausbauer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/wegbauer.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/factory_desc.h"
#include "kelcity.h"
#include "kelfab.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "obj/leitung2.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/stop_world.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

// An 8 x 8 world with one company and a set of buildings that the tests fetch by name. The numbers
// after the type are columns, rows and layouts; where they are left out the building covers one
// tile. Which layouts a building accepts depends on these figures, so changing them changes the
// results expected below.
class HausbauerBuild : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(uniform_building_node("Wide", building_desc_t::attraction_land, 2, 3, 2));
		nodes.push_back(uniform_building_node("Long", building_desc_t::monument, 2, 1, 1));
		nodes.push_back(uniform_building_node("Shack", building_desc_t::others));
		nodes.push_back(uniform_building_node("Statue", building_desc_t::monument));
		nodes.push_back(uniform_building_node("HQ", building_desc_t::headquarter));
		nodes.push_back(uniform_building_node("Platform", building_desc_t::station, 1, 1, 16, road_wt));
		nodes.push_back(uniform_building_node("BusStop", building_desc_t::station, 1, 1, 4, road_wt));
		nodes.push_back(uniform_building_node("Garage", building_desc_t::depot, 1, 1, 1, road_wt));
		nodes.push_back(uniform_building_node("Hangar", building_desc_t::depot, 1, 1, 1, air_wt));
		pak_factory_t mill;
		// The factory brings its 2 x 1 building along; that building is reached through the
		// factory description, not through desc().
		nodes.push_back(factory_pak_node("Mill", mill, {}, { pak_factory_product_node("Coal", 10) }, std::nullopt, 2, 1));
		make_world(std::move(nodes), 8, 8);
	}

	// The building tile on the surface of k, or null.
	gebaeude_t *building_at(koord k) const
	{
		// Depots are buildings with type codes of their own, so they have to be named here or a
		// depot tile would look empty. Only the road and air depots occur in this set; a depot of
		// another waytype needs its code added.
		grund_t *gr = w->surface(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			obj_t *obj = gr->obj_bei(i);
			if(obj->get_typ() == obj_t::gebaeude || obj->get_typ() == obj_t::strassendepot || obj->get_typ() == obj_t::airdepot) {
				return static_cast<gebaeude_t *>(obj);
			}
		}
		return nullptr;
	}
	// A helper with a return value cannot use ASSERT, so a missing building is noted as a failure
	// and 255 returned. No building here has that layout, and the caller's comparison fails as
	// well instead of reading through null.
	uint8 layout_at(koord k) const
	{
		const gebaeude_t *gb = building_at(k);
		EXPECT_NE(gb, nullptr) << k.x << "," << k.y;
		return gb ? gb->get_tile()->get_layout() : 255;
	}
};

} // namespace


TEST_F(HausbauerBuild, ABuildingTurnedByAQuarterCoversItsSizeExchanged)
{
	const struct { int layout; sint16 columns; sint16 rows; } cases[] = {
		{ 0, 2, 3 },
		{ 1, 3, 2 },
	};
	for(const auto &c : cases) {
		const building_desc_t *wide = desc("Wide");
		const koord origin(1, 1);
		gebaeude_t *first = hausbauer_t::build(company(), koord3d(origin, 0), c.layout, wide);
		ASSERT_NE(first, nullptr);
		// The returned building is the tile at the origin, whatever the size.
		EXPECT_EQ(first, building_at(origin));
		// The square of 5 x 5 is larger than the building in either layout, so tiles built outside
		// its area are noticed too.
		for(sint16 y = 0; y < 5; y++) {
			for(sint16 x = 0; x < 5; x++) {
				const koord k = origin + koord(x, y);
				const bool inside = x < c.columns && y < c.rows;
				const gebaeude_t *gb = building_at(k);
				ASSERT_EQ(gb != nullptr, inside) << "layout " << c.layout << " at " << x << "," << y;
				EXPECT_EQ(w->surface(k)->get_typ() == grund_t::fundament, inside);
				if(inside) {
					// Each tile has its own description, chosen by layout and by offset from the
					// origin; a mix-up of columns and rows shows here.
					EXPECT_EQ(gb->get_tile(), wide->get_tile((uint8)c.layout, x, y));
					EXPECT_EQ(gb->get_tile()->get_offset(), koord(x, y));
				}
			}
		}
		// An attraction enters the world's list with every tile.
		EXPECT_EQ(world().get_attractions().get_count(), (uint32)(c.columns * c.rows));

		// Removal starts from the tile at offset (1, 1), not from the origin: any tile must lead
		// to the whole building.
		hausbauer_t::remove(company(), building_at(origin + koord(1, 1)));
		for(sint16 y = 0; y < 5; y++) {
			for(sint16 x = 0; x < 5; x++) {
				EXPECT_EQ(building_at(origin + koord(x, y)), nullptr);
				EXPECT_EQ(w->surface(origin + koord(x, y))->get_typ(), grund_t::boden);
			}
		}
		EXPECT_EQ(world().get_attractions().get_count(), 0u);
	}
}


// A layout from a command may name anything; one the building cannot take
// is refused instead of ending the program in the tile look-up.
TEST_F(HausbauerBuild, LayoutsTheBuildingDoesNotHaveAreRefused)
{
	const struct { const char *name; int layout; bool built; } cases[] = {
		{ "Long", 0, true },
		// One layout and not square: it cannot be turned.
		{ "Long", 1, false },
		{ "Long", -1, false },
		{ "Shack", 3, true },   // square: any quarter turn is the same
		{ "Wide", 3, true },    // 2 layouts: 3 is 1
		{ "Wide", 256, false },
		{ "Platform", 15, true },
		{ "Platform", 16, false },
		{ "Platform", -3, false },
	};
	// The cases share one tile, so each building is taken off again before the next. The checks at
	// the end hold for refused layouts as well, which must leave the ground as it was.
	for(const auto &c : cases) {
		log_capture_t log;
		gebaeude_t *gb = hausbauer_t::build(company(), koord3d(2, 2, 0), c.layout, desc(c.name));
		EXPECT_EQ(gb != nullptr, c.built) << c.name << " layout " << c.layout;
		EXPECT_EQ(log.contains("has no layout"), !c.built) << c.name << " layout " << c.layout;
		if(gb) {
			hausbauer_t::remove(company(), gb);
		}
		EXPECT_EQ(building_at(koord(2, 2)), nullptr);
		EXPECT_EQ(w->surface(koord(2, 2))->get_typ(), grund_t::boden);
	}

	// This entry point treats the number differently from build(): below 16 layouts it takes off 4
	// once, so 4 becomes 0 and fits, while 8 becomes 4 and is still too large for a building with
	// layouts 0 to 3.
	const struct { const char *name; int layout; bool built; } single[] = {
		{ "BusStop", 3, true },
		{ "BusStop", 4, true },    // reduced to 0
		{ "BusStop", 8, false },   // reduced to 4 only
		{ "BusStop", -1, false },
		{ "Platform", 200, true },  // beyond 4 layouts the request is a set of bits
	};
	// 200 is 128 + 64 + 8: the orientation bit is clear and the variant bit set, so Platform gets
	// a valid layout here, although build() refuses 16.
	for(const auto &c : single) {
		log_capture_t log;
		gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), koord3d(4, 4, 0), c.layout, desc(c.name));
		EXPECT_EQ(gb != nullptr, c.built) << c.name << " layout " << c.layout;
		if(gb) {
			hausbauer_t::remove(company(), gb);
		}
		EXPECT_EQ(building_at(koord(4, 4)), nullptr);
	}
}


TEST_F(HausbauerBuild, AFoundationKeepsPowerLinesAndClearsTheRest)
{
	grund_t *gr = w->surface(koord(3, 3));
	leitung_t *line = new leitung_t(gr->get_pos(), company(), ribi_t::northsouth);
	ASSERT_TRUE(gr->obj_add(line));
	// Placed directly on the ground without the builder, so the tile holds an ordinary object that
	// the foundation has to clear away.
	ASSERT_TRUE(gr->obj_add(new gebaeude_t(gr->get_pos(), nullptr, desc("Shack")->get_tile(0))));

	gebaeude_t *gb = hausbauer_t::build(company(), koord3d(3, 3, 0), 0, desc("Statue"));
	ASSERT_NE(gb, nullptr);
	// The tile has a new ground object after building, so it is fetched again; gr was the natural
	// ground.
	grund_t *fund = w->surface(koord(3, 3));
	EXPECT_EQ(fund->get_typ(), grund_t::fundament);
	// The power line and the Statue; a Shack left behind would make it three. The line must be the
	// very object added before, not a new one.
	EXPECT_EQ(fund->obj_count(), 2);
	EXPECT_TRUE(fund->obj_ist_da(gb));
	EXPECT_TRUE(fund->obj_ist_da(line));
	EXPECT_EQ(building_at(koord(3, 3)), gb);
}


TEST_F(HausbauerBuild, RemovalRestoresTheNaturalSlopeOrWater)
{
	// A ramp: rows 0 to 2 at height 1, row 3 rising to the north, the rest
	// at 0.
	for(sint16 y = 0; y < 3; y++) {
		for(sint16 x = 0; x < 8; x++) {
			w->set_land(koord(x, y), 1);
		}
	}
	// The slope starts at height 0 and meets the plateau of height 1 at its northern edge, so the
	// ground is continuous and the slope can be worked out again after removal.
	for(sint16 x = 0; x < 8; x++) {
		w->set_land(koord(x, 3), 0, slope_t::north);
	}
	// A dip at (5, 6) ringed by water at height 0: at the water height.
	for(const koord &d : koord::neighbours) {
		w->set_water(koord(5, 6) + d, 0, -1);
	}
	// Only the water level changes; the tile itself is still land at height 0. It becomes water
	// when the removal below works out the natural ground.
	world().set_water_hgt(koord(5, 6), 0);

	// The position names the slope's own height of 0, while the building ends up one level higher.
	gebaeude_t *on_slope = hausbauer_t::build(company(), koord3d(2, 3, 0), 0, desc("Shack"));
	ASSERT_NE(on_slope, nullptr);
	// The foundation stands on top of the slope.
	EXPECT_EQ(on_slope->get_pos(), koord3d(2, 3, 1));
	EXPECT_EQ(w->surface(koord(2, 3))->get_grund_hang(), slope_t::flat);
	hausbauer_t::remove(company(), on_slope);
	const grund_t *ramp = w->surface(koord(2, 3));
	EXPECT_EQ(ramp->get_typ(), grund_t::boden);
	EXPECT_EQ(ramp->get_grund_hang(), slope_t::north);
	// Height and slope both return. Keeping the foundation's level would leave a flat tile at
	// height 1 in the middle of the ramp.
	EXPECT_EQ(ramp->get_hoehe(), 0);

	gebaeude_t *in_dip = hausbauer_t::build(company(), koord3d(5, 6, 0), 0, desc("Shack"));
	ASSERT_NE(in_dip, nullptr);
	EXPECT_EQ(w->surface(koord(5, 6))->get_typ(), grund_t::fundament);
	hausbauer_t::remove(company(), in_dip);
	// Land no higher than its water level turns into water, and the climate has to follow the type
	// of the ground.
	EXPECT_EQ(w->surface(koord(5, 6))->get_typ(), grund_t::wasser);
	EXPECT_EQ(world().get_climate(koord(5, 6)), water_climate);
}


TEST_F(HausbauerBuild, MonumentsAndHeadquartersKeepTheirRecordsInStep)
{
	const building_desc_t *statue = desc("Statue");
	gebaeude_t *first = hausbauer_t::build(company(), koord3d(1, 1, 0), 0, statue);
	gebaeude_t *copy = hausbauer_t::build(company(), koord3d(4, 4, 0), 0, statue);
	// The first Statue took the monument off the list of those still to be built; the second must
	// not bring it back.
	EXPECT_FALSE(hausbauer_t::unbuilt_monuments.is_contained(statue));
	hausbauer_t::remove(company(), first);
	hausbauer_t::remove(company(), copy);
	// Back once, though two copies went.
	EXPECT_EQ(hausbauer_t::get_list(building_desc_t::monument)->get_count(), 2u);
	// The two monuments are Statue and Long. Entering Statue once per removed copy would make the
	// count three.
	EXPECT_TRUE(hausbauer_t::unbuilt_monuments.is_contained(statue));

	player_t *owner = company();
	gebaeude_t *hq = hausbauer_t::build(owner, koord3d(2, 5, 0), 0, desc("HQ"));
	// The test records the level and the position with the player itself, so that the removal has
	// something to clear: level 0 and an invalid position mean that there is no headquarter.
	owner->set_headquarter(1, koord(2, 5));
	hausbauer_t::remove(owner, hq);
	EXPECT_EQ(owner->get_headquarter_level(), 0);
	EXPECT_EQ(owner->get_headquarter_pos(), koord::invalid);
}


TEST_F(HausbauerBuild, StopBuildingsJoinTheirStopAndLeaveItWhenRemoved)
{
	// The stop exists before its first building and has no tile yet; the handle is passed along so
	// that the new building joins this stop.
	halthandle_t halt = haltestelle_t::create(koord(3, 3), company());
	gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), koord3d(3, 3, 0), 0, desc("BusStop"), &halt);
	ASSERT_NE(gb, nullptr);
	grund_t *gr = w->surface(koord(3, 3));
	// A stop building goes on the ground as it is.
	EXPECT_EQ(gr->get_typ(), grund_t::boden);
	EXPECT_EQ(gr->get_halt(), halt);
	EXPECT_EQ(halt->get_tile_count(), 1u);
	// The map tile also keeps a list of the stops that reach it, which must agree with the stop's
	// own tiles.
	EXPECT_TRUE(world().access(koord(3, 3))->is_connected(halt));

	hausbauer_t::remove(company(), gb);
	EXPECT_EQ(building_at(koord(3, 3)), nullptr);
	// Its only tile is gone, so the stop itself is dissolved. The handle held here then reads as
	// unbound.
	EXPECT_FALSE(halt.is_bound());
	EXPECT_FALSE(w->surface(koord(3, 3))->is_halt());
}


TEST_F(HausbauerBuild, DepotsAreObjectsOfTheirWaytypesClass)
{
	const struct { const char *name; obj_t::typ typ; } cases[] = {
		{ "Garage", obj_t::strassendepot },
		{ "Hangar", obj_t::airdepot },
	};
	for(const auto &c : cases) {
		// The result is typed as a plain building, but the object belongs to the depot class of
		// its waytype, as the type code shows.
		gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), koord3d(5, 2, 0), 0, desc(c.name));
		ASSERT_NE(gb, nullptr);
		EXPECT_EQ(gb->get_typ(), c.typ);
		EXPECT_TRUE(depot_t::get_depot_list().is_contained(static_cast<depot_t *>(gb)));
		hausbauer_t::remove(company(), gb);
		EXPECT_EQ(building_at(koord(5, 2)), nullptr);
		// Removal has to take the depot off the list as well; a leftover entry would point to a
		// deleted object and also spoil the next case.
		EXPECT_TRUE(depot_t::get_depot_list().empty());
	}
}


// Platforms of 16 layouts: bit 1 the orientation, 2 open towards the next
// side (south, or east when running east-west), 4 open towards the
// previous side, 8 the caller's variant.
TEST_F(HausbauerBuild, PlatformsJoinTheirNeighboursOfTheSameOrientation)
{
	const building_desc_t *platform = desc("Platform");
	halthandle_t halt = haltestelle_t::create(koord(3, 3), company());
	// ASSERT leaves only this lambda when it fails, so the test goes on and layout_at reports the
	// missing platform.
	auto place = [&](koord k, int layout) {
		ASSERT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(k, 0), layout, platform, &halt), nullptr);
	};

	// North-south: alone a platform is open at both ends.
	place(koord(3, 2), 8);
	// Row 3 stays free between the two, so neither has a neighbour and both keep their ends open:
	// 2 + 4 = 6. The first asked for variant 8 and gets 14.
	place(koord(3, 4), 0);
	EXPECT_EQ(layout_at(koord(3, 2)), 8 | 6);
	EXPECT_EQ(layout_at(koord(3, 4)), 6);

	// Between the two: closed at both ends, and both neighbours close
	// their end towards it.
	place(koord(3, 3), 9 & ~1);
	// 9 & ~1 is 8, north-south with the variant bit. Neighbours on both sides leave bits 2 and 4
	// clear, so 8 remains.
	EXPECT_EQ(layout_at(koord(3, 3)), 8);
	// The northern platform loses its opening to the south, 14 - 2 = 12; the southern one loses
	// that to the north, 6 - 4 = 2. The variant bit of a neighbour is neither changed nor passed
	// on.
	EXPECT_EQ(layout_at(koord(3, 2)), 8 | 4);
	EXPECT_EQ(layout_at(koord(3, 4)), 2);

	// East-west next to north-south platforms: the new tile closes its side
	// towards them, they keep their tiles.
	place(koord(4, 3), 1);
	// The platform at (3, 3) lies to the west, the previous side, so only the end towards the east
	// stays open: 1 + 2 = 3.
	EXPECT_EQ(layout_at(koord(4, 3)), 1 | 2);
	EXPECT_EQ(layout_at(koord(3, 3)), 8);
	place(koord(2, 4), 1);
	// Here the neighbour at (3, 4) lies to the east, the next side, so only the western end stays
	// open: 1 + 4 = 5.
	EXPECT_EQ(layout_at(koord(2, 4)), 1 | 4);
	EXPECT_EQ(layout_at(koord(3, 4)), 2);
}


TEST_F(HausbauerBuild, AWayStaysUnderTheBuildingAndMovesOntoTheFoundation)
{
	pak_way_t road;
	road.name = "Lane";
	road.fields.waytype = road_wt;
	road.fields.topspeed = 50;
	// The world is already running, so the road comes from a second pak file and is looked up by
	// name afterwards.
	read_pak_nodes(dir, { pak_way_node(road) }, "lane.pak");
	const way_desc_t *lane = way_builder_t::get_desc("Lane");
	ASSERT_NE(lane, nullptr);

	grund_t *gr = w->surface(koord(4, 4));
	weg_t *way = weg_t::alloc(road_wt);
	way->set_desc(lane);
	gr->neuen_weg_bauen(way, ribi_t::northsouth, nullptr);
	leitung_t *line = new leitung_t(gr->get_pos(), nullptr, ribi_t::eastwest);
	ASSERT_TRUE(gr->obj_add(line));

	// Goes through build(), which lays a foundation even for a stop building;
	// build_station_extension_depot would leave the natural ground in place.
	gebaeude_t *gb = hausbauer_t::build(company(), koord3d(4, 4, 0), 0, desc("BusStop"));
	ASSERT_NE(gb, nullptr);
	grund_t *fund = w->surface(koord(4, 4));
	EXPECT_EQ(fund->get_typ(), grund_t::fundament);
	// The same way object has to turn up on the new ground. A copy would leave other pointers to
	// the way dangling.
	EXPECT_EQ(fund->get_weg(road_wt), way);
	EXPECT_TRUE(fund->obj_ist_da(line));
	EXPECT_TRUE(fund->obj_ist_da(gb));
}


TEST_F(HausbauerBuild, RemovingAFactoryBuildingRemovesTheFactoryAndItsStopLinks)
{
	const factory_desc_t *mill_desc = factory_builder_t::get_desc("Mill");
	ASSERT_NE(mill_desc, nullptr);
	// The factory is entered in the world before its building goes up, and the pointer is handed
	// to build() so that both tiles of the 2 x 1 building refer to it.
	fabrik_t *mill = new fabrik_t(koord3d(2, 2, 0), company(), mill_desc);
	world().add_fab(mill);
	ASSERT_NE(hausbauer_t::build(company(), koord3d(2, 2, 0), 0, mill_desc->get_building(), mill), nullptr);
	for(sint16 x = 2; x < 4; x++) {
		ASSERT_NE(building_at(koord(x, 2)), nullptr);
		EXPECT_EQ(building_at(koord(x, 2))->get_fabrik(), mill);
	}

	// A stop whose catchment reaches the factory.
	halthandle_t halt = haltestelle_t::create(koord(2, 4), company());
	ASSERT_NE(hausbauer_t::build_station_extension_depot(company(), koord3d(2, 4, 0), 0, desc("BusStop"), &halt), nullptr);
	// Makes sure that the link exists at first; without it the empty list at the end would prove
	// nothing.
	ASSERT_TRUE(halt->get_fab_list().is_contained(mill));

	// Removes by the second tile at (3, 2), yet the first tile and the factory must go too. The
	// pointer mill is not used from here on.
	hausbauer_t::remove(company(), building_at(koord(3, 2)));
	EXPECT_TRUE(world().get_fab_list().empty());
	EXPECT_EQ(building_at(koord(2, 2)), nullptr);
	EXPECT_EQ(building_at(koord(3, 2)), nullptr);
	EXPECT_EQ(w->surface(koord(3, 2))->get_typ(), grund_t::boden);
	ASSERT_TRUE(halt.is_bound());
	// The stop keeps a list of the factories it reaches, so the factory has to be taken off it
	// when it goes, or the entry would point to a deleted object.
	EXPECT_TRUE(halt->get_fab_list().empty());
	// The stop itself stays.
	EXPECT_NE(building_at(koord(2, 4)), nullptr);
}

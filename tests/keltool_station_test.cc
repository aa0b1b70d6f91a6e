// The station tool: stops on ways, upgrades, extensions and harbours.

#include "keltool_station.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/building_desc.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "pakwriter/way_nodes.h"
#include "dataobj/settings.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/pak_loading.h"
#include "support/fake_window_services.h"
#include "support/stop_world.h"

namespace {

class StationTool : public stop_world_test_t
{
protected:
	tool_build_station_t tool;
	std::string param;

	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		nodes.push_back(station_building_node("BusStop", road_wt, haltestelle_t::PAX, 32));
		nodes.push_back(station_building_node("BigStop", road_wt, haltestelle_t::PAX, 64));
		nodes.push_back(uniform_building_node("Through", building_desc_t::station, 1, 1, 2, road_wt));
		nodes.push_back(uniform_building_node("Hall", building_desc_t::station_extension, 1, 1, 4, road_wt));
		nodes.push_back(uniform_building_node("Harbour", building_desc_t::harbour, 1, 1, 4, water_wt));
		nodes.push_back(uniform_building_node("Pier", building_desc_t::flat_harbour, 1, 1, 4, water_wt));
		make_world(std::move(nodes), 20, 12);

		pak_way_t road;
		road.name = "Lane";
		road.fields.waytype = road_wt;
		road.fields.topspeed = 50;
		read_pak_nodes(dir, { pak_way_node(road) }, "lane.pak");
		ASSERT_NE(way_builder_t::get_desc("Lane"), nullptr);
	}

	void TearDown() override
	{
		tool.init(company());
		stop_world_test_t::TearDown();
	}

	void road(koord k, ribi_t::ribi dirs)
	{
		weg_t *way = weg_t::alloc(road_wt);
		way->set_desc(way_builder_t::get_desc("Lane"));
		w->surface(k)->neuen_weg_bauen(way, dirs, nullptr);
	}

	// The tool set to a building, chosen, and clicked once at k; with ctrl
	// the click arms a rectangle, which a second click on k fills.
	const char *build(const char *what, koord k, bool ctrl = false)
	{
		param = what;
		tool.default_param = param.c_str();
		tool.flags = ctrl ? TOOL_FLAG_CTRL : 0;
		EXPECT_TRUE(tool.init(company())) << what;
		tool.flags = ctrl ? TOOL_FLAG_CTRL : 0;
		const char *result = tool.work(company(), w->surface(k)->get_pos());
		if(ctrl) {
			EXPECT_EQ(result, nullptr);
			EXPECT_FALSE(tool.is_first_click()) << "ctrl arms a rectangle";
			tool.flags = TOOL_FLAG_CTRL;
			result = tool.work(company(), w->surface(k)->get_pos());
		}
		return result;
	}

	sint64 money() { return company()->get_finance()->get_account_balance(); }

	const gebaeude_t *building_at(koord k) const
	{
		return static_cast<const gebaeude_t *>(w->surface(k)->suche_obj(obj_t::gebaeude));
	}
	std::string building_name(koord k) const
	{
		const gebaeude_t *gb = building_at(k);
		return gb ? gb->get_tile()->get_desc()->get_name() : "";
	}
	int layout_at(koord k) const
	{
		const gebaeude_t *gb = building_at(k);
		return gb ? gb->get_tile()->get_layout() : -1;
	}
};

} // namespace


// Through stations take straight ways and dead ends; terminals only dead
// ends, facing away from the way. Every refusal leaves the map and the
// account as they were.
TEST_F(StationTool, StopBuildingsFitTheDirectionsOfTheirWay)
{
	struct case_t
	{
		const char *building;
		ribi_t::ribi way;   // none: no way
		const char *result;
		int layout;
	};
	const case_t cases[] = {
		{ "Through", ribi_t::northsouth, nullptr, 0 },
		{ "Through", ribi_t::eastwest, nullptr, 1 },
		{ "Through", ribi_t::west, nullptr, 1 },
		{ "Through", ribi_t::northeast, "No through station here!", -1 },
		{ "BusStop", ribi_t::eastwest, "No terminal station here!", -1 },
		{ "BusStop", ribi_t::west, nullptr, 3 },
		{ "BusStop", ribi_t::north, nullptr, 2 },
		{ "BusStop", ribi_t::none, "No suitable way on the ground!", -1 },
	};
	sint16 x = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.building) + " at x=" + std::to_string(x));
		const koord k(x, 3);
		x = (sint16)(x + 2);
		if(c.way != ribi_t::none) {
			road(k, c.way);
		}
		const sint64 before = money();
		const char *result = build(c.building, k);
		if(c.result) {
			EXPECT_STREQ(result, c.result);
			EXPECT_FALSE(w->surface(k)->is_halt());
			EXPECT_EQ(money(), before);
			continue;
		}
		EXPECT_EQ(result, nullptr);
		ASSERT_TRUE(w->surface(k)->is_halt());
		const halthandle_t halt = w->surface(k)->get_halt();
		EXPECT_EQ(halt->get_owner(), company());
		EXPECT_TRUE(halt->get_pax_enabled() || std::string(c.building) == "Through");
		EXPECT_EQ(layout_at(k), c.layout);
		EXPECT_EQ(money(), before - hausbauer_t::get_desc(c.building)->get_price(&world()));
		EXPECT_STRNE(halt->get_name(), "Unknown") << "a new stop gets a name";
	}
}


// A second tile next to a stop along the way joins it.
TEST_F(StationTool, ATileBesideAStopAlongTheWayJoinsIt)
{
	road(koord(4, 4), ribi_t::eastwest);
	road(koord(5, 4), ribi_t::eastwest);
	ASSERT_EQ(build("Through", koord(4, 4)), nullptr);
	ASSERT_EQ(build("Through", koord(5, 4)), nullptr);
	EXPECT_EQ(w->surface(koord(4, 4))->get_halt(), w->surface(koord(5, 4))->get_halt());
	EXPECT_EQ(haltestelle_t::get_alle_haltestellen().get_count(), 1u);
}


// The same building again changes nothing; a building of less capacity
// replaces one only with ctrl held, and half the old price comes back.
TEST_F(StationTool, UpgradesNeedAHigherCapacityUnlessCtrlIsHeld)
{
	const koord k(4, 4);
	road(k, ribi_t::west);
	ASSERT_EQ(build("BigStop", k), nullptr);
	const halthandle_t halt = w->surface(k)->get_halt();

	sint64 before = money();
	EXPECT_EQ(build("BigStop", k), nullptr);
	EXPECT_EQ(money(), before);
	EXPECT_EQ(building_name(k), "BigStop");

	EXPECT_STREQ(build("BusStop", k), "Upgrade must have\na higher level");
	EXPECT_EQ(money(), before);
	EXPECT_EQ(building_name(k), "BigStop");

	const building_desc_t *big = hausbauer_t::get_desc("BigStop");
	const building_desc_t *small = hausbauer_t::get_desc("BusStop");
	EXPECT_EQ(build("BusStop", k, true), nullptr);
	EXPECT_EQ(building_name(k), "BusStop");
	EXPECT_EQ(w->surface(k)->get_halt(), halt) << "the tile stays in its stop";
	// the old building's removal is booked by its own cleanup
	EXPECT_EQ(money(), before - small->get_price(&world()) + big->get_price(&world()) / 2 +
		world().get_settings().get_cost_multiply_remove_haus());
}


// An extension with its rotation left to the tool faces the side with the
// most of the company's stop tiles of its waytype.
TEST_F(StationTool, AnExtensionFacesTheSideWithMostMatchingStopTiles)
{
	const koord site(5, 5);
	// two stop tiles south of the site (one at the corner), one north
	road(koord(4, 6), ribi_t::eastwest);
	road(koord(5, 6), ribi_t::eastwest);
	road(koord(5, 4), ribi_t::east);
	road(koord(6, 4), ribi_t::west);
	ASSERT_EQ(build("Through", koord(4, 6)), nullptr);
	ASSERT_EQ(build("Through", koord(5, 6)), nullptr);
	ASSERT_EQ(build("Through", koord(5, 4)), nullptr);

	const sint64 before = money();
	ASSERT_EQ(build("Hall", site), nullptr);
	EXPECT_EQ(building_name(site), "Hall");
	EXPECT_EQ(layout_at(site), 2) << "facing south";
	EXPECT_TRUE(w->surface(site)->is_halt());
	EXPECT_EQ(money(), before - hausbauer_t::get_desc("Hall")->get_price(&world()));
}


// Without any stop nearby an extension is refused with the text of the
// second attempt (the public one); a rotation the building does not have
// is refused too.
TEST_F(StationTool, ExtensionsNeedAStopAndARotationTheyHave)
{
	for(const char *param : { "Hall", "Hall,-3", "Hall,7" }) {
		SCOPED_TRACE(param);
		const char *result = build(param, koord(5, 5));
		EXPECT_NE(result, nullptr);
		EXPECT_EQ(building_at(koord(5, 5)), nullptr);
	}
	EXPECT_STREQ(build("Hall", koord(5, 5)), "Post muss neben\nHaltestelle\nliegen!\n");
}


// A harbour stands on a coast slope facing the water downhill.
TEST_F(StationTool, AHarbourStandsOnACoastSlope)
{
	// the slope rises to the north; water lies south of it
	const koord slope(5, 5);
	w->set_water(koord(5, 6), 0, -2);
	w->set_land(slope, 0, slope_t::north);
	const sint64 before = money();
	ASSERT_EQ(build("Harbour", slope), nullptr);
	ASSERT_TRUE(w->surface(slope)->is_halt());
	EXPECT_EQ(building_name(slope), "Harbour");
	EXPECT_EQ(layout_at(slope), 0) << "facing south";
	EXPECT_EQ(money(), before - hausbauer_t::get_desc("Harbour")->get_price(&world()));

	// flat land or a slope away from the water is refused
	EXPECT_STREQ(build("Harbour", koord(2, 2)), "Dock must be built on single slope!");
	w->set_land(koord(8, 8), 0, slope_t::north);
	EXPECT_STREQ(build("Harbour", koord(8, 8)), "No suitable ground!");
}


// A flat harbour with water on two sides and no stop on either needs a
// rotation; with one it faces that side.
TEST_F(StationTool, AFlatHarbourWithTwoWaterSidesNeedsARotation)
{
	const koord land(5, 5);
	w->set_water(koord(5, 4), 0, -2);
	w->set_water(koord(6, 5), 0, -2);
	w->set_land(land, 0);
	EXPECT_STREQ(build("Pier", land), "More than one possibility to build this dock found.");
	EXPECT_EQ(building_at(land), nullptr);
	EXPECT_STREQ(build("Pier,3", land), "No suitable ground!") << "no water to the west";
	EXPECT_EQ(build("Pier,2", land), nullptr);
	EXPECT_EQ(building_name(land), "Pier");
	EXPECT_EQ(layout_at(land), 2) << "facing north";
	EXPECT_TRUE(w->surface(land)->is_halt());
}


// Building into the public service's stop costs sixty months of the new
// building's maintenance on top of its price.
TEST_F(StationTool, BuildingIntoAPublicStopCostsSixtyMonthsOfMaintenance)
{
	const koord k(4, 4);
	road(k, ribi_t::west);
	player_t *pub = world().get_public_player();
	param = "BusStop";
	tool.default_param = param.c_str();
	tool.flags = 0;
	ASSERT_TRUE(tool.init(pub));
	ASSERT_EQ(tool.work(pub, w->surface(k)->get_pos()), nullptr);
	ASSERT_EQ(w->surface(k)->get_halt()->get_owner(), pub);

	const building_desc_t *big = hausbauer_t::get_desc("BigStop");
	const building_desc_t *small = hausbauer_t::get_desc("BusStop");
	const sint64 before = money();
	ASSERT_EQ(build("BigStop", k), nullptr);
	EXPECT_EQ(building_name(k), "BigStop");
	EXPECT_EQ(w->surface(k)->get_halt()->get_owner(), pub) << "the tile stays in the public stop";
	EXPECT_EQ(money(), before - big->get_price(&world()) + small->get_price(&world()) / 2 +
		world().get_settings().get_cost_multiply_remove_haus() - (sint64)big->get_maintenance(&world()) * 60);
}


// A ctrl rectangle builds on every tile it can and passes over the rest.
TEST_F(StationTool, ACtrlRectangleBuildsWhereItCanAndSkipsTheRest)
{
	road(koord(3, 8), ribi_t::eastwest);
	road(koord(5, 8), ribi_t::eastwest);
	param = "Through";
	tool.default_param = param.c_str();
	ASSERT_TRUE(tool.init(company()));
	for(const koord k : { koord(3, 8), koord(5, 8) }) {
		tool.flags = TOOL_FLAG_CTRL;
		EXPECT_EQ(tool.work(company(), w->surface(k)->get_pos()), nullptr);
	}
	for(sint16 x = 3; x <= 5; x++) {
		EXPECT_EQ(w->surface(koord(x, 8))->is_halt(), x != 4) << x;
	}
}


// An extension or flat harbour of several layouts chosen here with ctrl and
// without a layout asks the direction chooser and is not chosen itself;
// with a layout, a single layout or from elsewhere the tool is chosen.
TEST_F(StationTool, ChosenWithCtrlAndNoLayoutAnExtensionAsksForItsDirection)
{
	fake_window_services_t windows;
	const building_desc_t *asked = nullptr;
	windows.on_open_station_building_select = [&](const building_desc_t *d) { asked = d; };
	const uint8 local_ctrl = TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL;
	const struct { const char *param; uint8 flags; bool asks; } cases[] = {
		{ "Hall", local_ctrl, true },
		{ "Pier", local_ctrl, true },
		{ "Hall,2", local_ctrl, false },
		{ "Hall", TOOL_FLAG_LOCAL, false },
		{ "Hall", TOOL_FLAG_CTRL, false },
		{ "Hall", local_ctrl | TOOL_FLAG_SCRIPT, false },
		// a stop building chooses its layout from its way
		{ "Through", local_ctrl, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.param << " flags " << (int)c.flags);
		asked = nullptr;
		tool_build_station_t station;
		station.default_param = c.param;
		station.flags = c.flags;
		EXPECT_EQ(station.init(world().get_player(0)), !c.asks);
		if(c.asks) {
			ASSERT_NE(asked, nullptr);
			EXPECT_STREQ(asked->get_name(), c.param);
		}
		else {
			EXPECT_EQ(asked, nullptr);
		}
	}
}

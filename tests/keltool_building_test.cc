// The depot tool on the ends of ways, and the tool that turns buildings
// into their next layout.

#include "keltool_building.h"
#include "keltool_roadsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "kelmesg.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "pakwriter/way_nodes.h"
#include "support/pak_loading.h"
#include "support/stop_world.h"

namespace {

// Loads the buildings the tests need (one and two squares, 1 to 16 layouts, another climate, three
// headquarters levels) and three ways into an 8 x 8 world. The names in the tests' tables refer to
// these.
class BuildingToolTest : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		std::vector<pak_node_t> nodes;
		// The numbers are width, height and layouts; depots and the platform add their waytype,
		// headquarters their level.
		nodes.push_back(uniform_building_node("Garage", building_desc_t::depot, 1, 1, 4, road_wt));
		nodes.push_back(uniform_building_node("Hangar", building_desc_t::depot, 1, 1, 4, air_wt));
		nodes.push_back(uniform_building_node("Kiosk", building_desc_t::monument, 1, 1, 4));
		nodes.push_back(uniform_building_node("Hall", building_desc_t::monument, 2, 1, 4));
		nodes.push_back(uniform_building_node("Pair", building_desc_t::monument, 1, 1, 2));
		nodes.push_back(uniform_building_node("Single", building_desc_t::monument, 1, 1, 1));
		nodes.push_back(uniform_building_node("Platform", building_desc_t::station, 1, 1, 16, road_wt));
		nodes.push_back(uniform_building_node("Folly", building_desc_t::attraction_land, 1, 1, 4));
		nodes.push_back(uniform_building_node("Cottage", building_desc_t::city_residential, 1, 1, 4));
		pak_building_t igloo;
		igloo.name = "Igloo";
		igloo.type = building_desc_t::monument;
		igloo.climates = arctic_climate_bit;
		nodes.push_back(pak_uniform_building_node(igloo, one_pixel_image()));
		// Level 0 and 1 share a footprint; level 2 is larger.
		nodes.push_back(uniform_building_node("Office", building_desc_t::headquarter, 1, 1, 1, 0));
		nodes.push_back(uniform_building_node("Tower", building_desc_t::headquarter, 1, 1, 1, 1));
		nodes.push_back(uniform_building_node("Palace", building_desc_t::headquarter, 2, 1, 2, 2));
		make_world(std::move(nodes), 8, 8);
		const struct { const char *name; uint8 wt; uint8 styp; } ways[] = {
			{ "Lane", road_wt, type_flat }, { "Taxi", air_wt, type_flat }, { "Runway", air_wt, type_runway },
		};
		// Taxi and Runway share the waytype air_wt and, apart from the name, differ only in styp,
		// which is what separates them for the hangar.
		for(const auto &k : ways) {
			pak_way_t way;
			way.name = k.name;
			way.fields.waytype = k.wt;
			way.fields.topspeed = 50;
			way.fields.styp = k.styp;
			read_pak_nodes(dir, { pak_way_node(way) }, std::string(k.name) + ".pak");
		}
	}

	// A second company, made when its slot is empty.
	player_t *rival()
	{
		if(!world().get_player(3)) {
			world().init_new_player(3, 1);
		}
		return world().get_player(3);
	}

	grund_t *ground(koord k) const { return w->surface(k); }

	// The descriptor is set before the way joins the ground. A failed ASSERT returns from lay()
	// only, and the calling test goes on without the way.
	void lay(const char *way_name, koord k, ribi_t::ribi dirs, player_t *owner)
	{
		const way_desc_t *desc = way_builder_t::get_desc(way_name);
		ASSERT_NE(desc, nullptr) << way_name;
		weg_t *way = weg_t::alloc(desc->get_waytype());
		way->set_desc(desc);
		ground(k)->neuen_weg_bauen(way, dirs, owner);
	}

	// Returns the first building object on the square, or null; ways and other objects are passed
	// over.
	gebaeude_t *building_at(koord k) const
	{
		grund_t *gr = ground(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			obj_t *obj = gr->obj_bei(i);
			if(gebaeude_t *gb = dynamic_cast<gebaeude_t *>(obj)) {
				return gb;
			}
		}
		return nullptr;
	}
};

} // namespace


// Where the depot tool builds, and the layout that faces the way.
TEST_F(BuildingToolTest, ADepotGoesOnlyOnAFlatWayEnd)
{
	struct case_t { const char *depot; const char *way; ribi_t::ribi dirs; bool rival; const char *result; int layout; };
	// The last number is the layout that faces the way: south 0, east 1, north 2, west 3. With -1
	// a refusal is expected and no layout compared. The refused rows differ from a good one in a
	// single point: a way that runs through, another owner, no way, or a runway.
	const case_t cases[] = {
		{ "Garage", "Lane", ribi_t::west, false, nullptr, 3 },
		{ "Garage", "Lane", ribi_t::south, false, nullptr, 0 },
		{ "Garage", "Lane", ribi_t::east, false, nullptr, 1 },
		{ "Garage", "Lane", ribi_t::north, false, nullptr, 2 },
		{ "Garage", "Lane", ribi_t::east | ribi_t::west, false, "Cannot built depot here!", -1 },
		{ "Garage", "Lane", ribi_t::west, true, "Cannot built depot here!", -1 },
		{ "Garage", nullptr, ribi_t::none, false, "Cannot built depot here!", -1 },
		{ "Hangar", "Taxi", ribi_t::west, false, nullptr, 3 },
		{ "Hangar", "Runway", ribi_t::west, false, "Cannot built depot here!", -1 },
	};
	sint16 x = 0;
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.depot) + " on " + (c.way ? c.way : "bare ground") + " " + std::to_string(c.dirs));
		// Each case gets a square of its own: numbers 0 to 7 fill row 1, number 8 goes to 8 % 8 =
		// 0 and 8 / 8 * 2 + 1 = 3, so row 2 stays free between them.
		const koord k(x % 8, (sint16)(x / 8 * 2 + 1));
		x += 1;
		if(c.way) {
			lay(c.way, k, c.dirs, c.rival ? rival() : company());
		}
		tool_build_depot_t tool;
		tool.default_param = c.depot;
		ASSERT_TRUE(tool.init(company()));
		const char *r = tool.work(company(), ground(k)->get_pos());
		if(c.result) {
			EXPECT_STREQ(r, c.result);
			EXPECT_EQ(ground(k)->get_depot(), nullptr);
		}
		else {
			EXPECT_EQ(r, nullptr) << r;
			ASSERT_NE(ground(k)->get_depot(), nullptr);
			EXPECT_EQ(ground(k)->get_depot()->get_tile()->get_layout(), c.layout);
			EXPECT_EQ(ground(k)->get_depot()->get_owner(), company());
		}
	}
}


TEST_F(BuildingToolTest, TheDepotToolRefusesUnknownDepotsAndThePublicService)
{
	tool_build_depot_t tool;
	tool.default_param = "NoSuchDepot";
	EXPECT_FALSE(tool.init(company()));
	tool.default_param = "Garage";
	EXPECT_FALSE(tool.init(world().get_player(1)));
	lay("Lane", koord(2, 2), ribi_t::west, world().get_player(1));
	// work() returns null here although nothing is built, so the missing depot is the real check.
	EXPECT_EQ(tool.work(world().get_player(1), ground(koord(2, 2))->get_pos()), nullptr);
	EXPECT_EQ(ground(koord(2, 2))->get_depot(), nullptr);
	EXPECT_STREQ(tool.work(company(), koord3d(40, 40, 0)), "");
	// Changed without a new init(): work() looks the name up itself and turns down a building that
	// is no depot.
	tool.default_param = "Kiosk";
	EXPECT_STREQ(tool.work(company(), ground(koord(2, 2))->get_pos()), "Unknown depot object");
}


// The layout a click turns a building into, and what may not be turned.
TEST_F(BuildingToolTest, RotatingTurnsABuildingIntoItsNextLayout)
{
	struct case_t { const char *name; int layout; bool rival; const char *result; std::vector<int> after; };
	// A one-square building goes to (layout + 1) modulo its layouts: Kiosk 3 to 0, Pair 1 to 0,
	// Single 0 to 0. The 2 x 1 hall moves on by two, 0 to 2 and 1 to 3, as an odd step would swap
	// its width and depth.
	const case_t cases[] = {
		{ "Kiosk", 0, false, nullptr, { 1 } },
		{ "Kiosk", 3, false, nullptr, { 0 } },
		{ "Hall", 0, false, nullptr, { 2, 2 } },   // a non-square building keeps its footprint
		{ "Hall", 1, false, nullptr, { 3, 3 } },
		{ "Pair", 1, false, nullptr, { 0 } },
		{ "Single", 0, false, nullptr, { 0 } },
		{ "Kiosk", 0, true, "Das Feld gehoert\neinem anderen Spieler\n", { 0 } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " layout " + std::to_string(c.layout));
		const koord k(3, 3);
		player_t *owner = c.rival ? rival() : company();
		gebaeude_t *gb = hausbauer_t::build(owner, ground(k)->get_pos(), c.layout, desc(c.name));
		ASSERT_NE(gb, nullptr);
		const koord size = desc(c.name)->get_size((uint8)c.layout);
		tool_rotate_building_t tool;
		const char *r = tool.work(company(), ground(k)->get_pos());
		EXPECT_EQ(std::string(r ? r : "(null)"), std::string(c.result ? c.result : "(null)"));
		std::vector<int> after;
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				// One entry per square that still has a building, so a lost tile shows as a
				// shorter list.
				if(gebaeude_t *t = building_at(k + koord(x, y))) {
					after.push_back(t->get_tile()->get_layout());
				}
			}
		}
		EXPECT_EQ(after, c.after);
		// Every case uses (3, 3), so it must be cleared for the next build.
		hausbauer_t::remove(owner, building_at(k));
	}
}


TEST_F(BuildingToolTest, RotatingAPlatformTogglesItsVariant)
{
	const koord k(4, 4);
	lay("Lane", k, ribi_t::north | ribi_t::south, company());
	gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), ground(k)->get_pos(), 0, desc("Platform"));
	ASSERT_NE(gb, nullptr);
	const int before = gb->get_tile()->get_layout();
	tool_rotate_building_t tool;
	EXPECT_EQ(tool.work(company(), ground(k)->get_pos()), nullptr);
	// Bit 8 of the layout flips while the lower bits stay; two clicks cancel out, as in 1, 9, 1.
	// The platform has 16 layouts, so the flipped one exists.
	EXPECT_EQ(gb->get_tile()->get_layout(), before ^ 8);
	EXPECT_EQ(tool.work(company(), ground(k)->get_pos()), nullptr);
	EXPECT_EQ(gb->get_tile()->get_layout(), before);
	EXPECT_EQ(tool.work(company(), ground(koord(0, 0))->get_pos()), nullptr) << "no building: nothing happens";
}


namespace {

// The buildings of a kind on the map, by the squares of their origins.
std::vector<koord> origins_of(const test_world_t &w, const building_desc_t *desc, sint16 size)
{
	std::vector<koord> out;
	// Rows in ascending y, each in ascending x: callers compare the vector together with its
	// order.
	for(sint16 y = 0; y < size; y++) {
		for(sint16 x = 0; x < size; x++) {
			const grund_t *gr = w.surface(koord(x, y));
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				const gebaeude_t *gb = dynamic_cast<const gebaeude_t *>(gr->obj_bei(i));
				// Larger buildings have a tile on each of their squares; counting offset (0, 0)
				// alone lists each building once.
				if(gb && gb->get_tile()->get_desc() == desc && gb->get_tile()->get_offset() == koord(0, 0)) {
					out.push_back(koord(x, y));
				}
			}
		}
	}
	return out;
}

} // namespace


// What the house tool's parameter places where: the layout, the climate
// switch and the retry in the next layout when the first does not fit.
TEST_F(BuildingToolTest, TheHouseToolPlacesTheBuildingOfItsParameter)
{
	struct case_t { const char *param; koord at; const char *built; int layout; };
	// The first character is 1 to ignore the climate, the second the layout: a digit, # for random
	// or A to face a road. Digit 5 with four layouts gives 5 % 4 = 1. At (7, 1) layout 0 of the
	// hall needs column 8, off the map, while an odd one is one wide and reaches down to (7, 2).
	// Layout -1 means nothing is built, -2 an odd one, -3 is not compared.
	const case_t cases[] = {
		{ "10Kiosk", koord(1, 1), "Kiosk", 0 },
		{ "13Kiosk", koord(1, 1), "Kiosk", 3 },
		{ "15Kiosk", koord(1, 1), "Kiosk", 1 },          // the digit is taken modulo the layouts
		{ "02Hall", koord(1, 1), "Hall", 2 },
		{ "00Hall", koord(7, 1), nullptr, -1 },          // too wide at the edge; a digit gets no retry
		{ "0#Hall", koord(7, 1), "Hall", -2 },           // a random layout turns to fit: any odd one
		{ "00Igloo", koord(1, 1), nullptr, -1 },         // not for this climate
		{ "10Igloo", koord(1, 1), "Igloo", 0 },          // unless climates are ignored
		{ "0ACottage", koord(1, 1), "Cottage", -3 },     // a city building faces a road, and has no owner
		{ "0XNoSuchHouse", koord(1, 1), nullptr, -1 },
		{ "1", koord(1, 1), nullptr, -1 },
		{ "", koord(1, 1), "Folly", -3 },                // a random land attraction, in any layout
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string("parameter '") + c.param + "'");
		const sint64 before = company()->get_finance()->get_account_balance();
		tool_build_house_t tool;
		tool.default_param = c.param;
		ASSERT_TRUE(tool.init(company()));
		EXPECT_EQ(tool.work(company(), ground(c.at)->get_pos()), nullptr) << "refusals are not reported";
		gebaeude_t *gb = building_at(c.at);
		if(!c.built) {
			EXPECT_EQ(gb, nullptr);
			EXPECT_EQ(company()->get_finance()->get_account_balance(), before);
			continue;
		}
		ASSERT_NE(gb, nullptr);
		const building_desc_t *d = gb->get_tile()->get_desc();
		EXPECT_STREQ(d->get_name(), c.built);
		const int layout = gb->get_tile()->get_layout();
		if(c.layout >= 0) {
			EXPECT_EQ(layout, c.layout);
		}
		else if(c.layout == -2) {
			EXPECT_EQ(layout % 2, 1);
		}
		// The company clicks and pays, but the building goes to the public player, or to nobody if
		// it is a city building.
		EXPECT_EQ(gb->get_owner(), d->is_city_building() ? nullptr : world().get_public_player());
		const koord size = d->get_size((uint8)layout);
		// The price is per square: a hall of 2 x 1 costs twice its descriptor's price.
		EXPECT_EQ(before - company()->get_finance()->get_account_balance(), (sint64)d->get_price(&world()) * size.x * size.y);
		hausbauer_t::remove(world().get_public_player(), gb);
	}
}


// A ctrl drag over an area places one building per square, each paid for;
// a square that is taken stays as it is.
TEST_F(BuildingToolTest, DraggingTheHouseToolFillsTheArea)
{
	lay("Lane", koord(3, 2), ribi_t::east | ribi_t::west, company());
	const sint64 before = company()->get_finance()->get_account_balance();
	tool_build_house_t tool;
	tool.default_param = "10Kiosk";
	tool.flags = TOOL_FLAG_CTRL;
	ASSERT_TRUE(tool.init(company()));
	// The drag runs from (4, 3) back to (2, 2), so the tool cannot count on the first click being
	// the smaller corner.
	EXPECT_EQ(tool.work(company(), ground(koord(4, 3))->get_pos()), nullptr);
	EXPECT_TRUE(origins_of(*w, desc("Kiosk"), 8).empty()) << "the first click only starts the area";
	EXPECT_EQ(tool.work(company(), ground(koord(2, 2))->get_pos()), nullptr);
	// Columns 2 to 4 by rows 2 to 3 are six squares; the road on (3, 2) leaves five, listed row by
	// row as origins_of finds them.
	const std::vector<koord> expected = { koord(2, 2), koord(4, 2), koord(2, 3), koord(3, 3), koord(4, 3) };
	EXPECT_EQ(origins_of(*w, desc("Kiosk"), 8), expected);
	EXPECT_EQ(before - company()->get_finance()->get_account_balance(), 5 * (sint64)desc("Kiosk")->get_price(&world()));
	EXPECT_NE(ground(koord(3, 2))->get_weg(road_wt), nullptr);
}


// The headquarters goes up level by level: built, raised in place while the
// footprint stays, moved when it changes, and kept where a move is refused.
TEST_F(BuildingToolTest, TheHeadquartersIsBuiltRaisedAndMoved)
{
	player_t *p = company();
	tool_headquarter_t tool;
	ASSERT_TRUE(tool.init(p));
	ASSERT_NE(tool.get_tooltip(p), nullptr);
	EXPECT_NE(std::string(tool.get_tooltip(p)).find("build HQ"), std::string::npos);

	const size_t news_before = world().get_message()->get_list().get_count();
	EXPECT_EQ(tool.work(p, ground(koord(1, 1))->get_pos()), nullptr);
	// The player's level is the next one to build: after the level 0 office it is 1, after the
	// tower 2, after the palace 3.
	EXPECT_EQ(p->get_headquarter_level(), 1);
	EXPECT_EQ(p->get_headquarter_pos(), koord(1, 1));
	EXPECT_EQ(origins_of(*w, desc("Office"), 8), std::vector<koord>{ koord(1, 1) });
	EXPECT_EQ(world().get_message()->get_list().get_count(), news_before + 1);
	EXPECT_NE(std::string(tool.get_tooltip(p)).find("upgrade HQ"), std::string::npos);

	// Same footprint: the tiles change in place and so does the maintenance.
	gebaeude_t *office = building_at(koord(1, 1));
	const sint64 maintenance = p->get_finance()->get_maintenance(TT_ALL);
	EXPECT_EQ(tool.work(p, ground(koord(1, 1))->get_pos()), nullptr);
	EXPECT_EQ(building_at(koord(1, 1)), office);
	EXPECT_STREQ(office->get_tile()->get_desc()->get_name(), "Tower");
	EXPECT_EQ(p->get_headquarter_level(), 2);
	// The tower's upkeep replaces the office's and is not added to it.
	EXPECT_EQ(p->get_finance()->get_maintenance(TT_ALL) - maintenance,
		(sint64)desc("Tower")->get_maintenance(&world()) - desc("Office")->get_maintenance(&world()));

	// A larger next level where neither orientation fits: the old one stays,
	// also when the new site overlaps it.
	lay("Lane", koord(2, 1), ribi_t::east | ribi_t::west, p);
	lay("Lane", koord(1, 2), ribi_t::north | ribi_t::south, p);
	// At (7, 7) the palace would need (8, 7) or (7, 8), both off the map. At (1, 1) it would need
	// (2, 1) or (1, 2), which the two roads occupy; the tower standing on (1, 1) must survive the
	// attempt.
	for(koord at : { koord(7, 7), koord(1, 1) }) {
		SCOPED_TRACE(at.get_str());
		const sint64 before = p->get_finance()->get_account_balance();
		EXPECT_STREQ(tool.work(p, ground(at)->get_pos()), "No suitable ground!");
		EXPECT_EQ(p->get_finance()->get_account_balance(), before);
		EXPECT_EQ(origins_of(*w, desc("Tower"), 8), std::vector<koord>{ koord(1, 1) });
		EXPECT_EQ(origins_of(*w, desc("Palace"), 8), std::vector<koord>{});
		EXPECT_EQ(p->get_headquarter_level(), 2);
		EXPECT_EQ(p->get_headquarter_pos(), koord(1, 1));
	}

	// Elsewhere it moves.
	EXPECT_EQ(tool.work(p, ground(koord(4, 5))->get_pos()), nullptr);
	EXPECT_EQ(origins_of(*w, desc("Tower"), 8), std::vector<koord>{});
	// One entry for two squares, as only the origin is listed. The tower is gone by now, so there
	// is one headquarters at a time.
	EXPECT_EQ(origins_of(*w, desc("Palace"), 8), std::vector<koord>{ koord(4, 5) });
	EXPECT_EQ(p->get_headquarter_level(), 3);
	EXPECT_EQ(p->get_headquarter_pos(), koord(4, 5));

	// The top level has no next one.
	EXPECT_FALSE(tool.init(p));
	// After the palace, level 3 has no building, so the tool offers nothing and a click leaves the
	// headquarters where it is.
	EXPECT_EQ(tool.get_tooltip(p), nullptr);
	EXPECT_STREQ(tool.work(p, ground(koord(1, 5))->get_pos()), "");
	EXPECT_EQ(p->get_headquarter_pos(), koord(4, 5));
}


TEST_F(BuildingToolTest, TheHeadquartersMustBeAffordable)
{
	company()->get_finance()->set_account_balance(-1000000000);
	tool_headquarter_t tool;
	// A lack of money does not keep the tool from being selected; it is work() that refuses.
	ASSERT_TRUE(tool.init(company()));
	EXPECT_STREQ(tool.work(company(), ground(koord(1, 1))->get_pos()), "Insufficient funds!");
	EXPECT_EQ(building_at(koord(1, 1)), nullptr);
	EXPECT_EQ(company()->get_headquarter_level(), 0);
	// Even off the map the answer is about money, so the funds are judged before the position.
	EXPECT_STREQ(tool.work(company(), koord3d(40, 40, 0)), "Insufficient funds!");
}

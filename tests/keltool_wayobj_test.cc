// The way remover and the way-object tools on a flat 8 x 8 map: what a drag
// between two clicks removes or builds, what refuses it, and the waytype and
// spacing numbers a parameter or a network packet may carry.

#include "keltool_wayobj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/tunnelboden.h"
#include "dataobj/powernet.h"
#include "dataobj/route.h"
#include "dataobj/scenario.h"
#include "network/memory_rw.h"
#include "obj/leitung2.h"
#include "obj/roadsign.h"
#include "obj/way_structures_fixture.h"
#include "support/fake_window_services.h"
#include "support/tool_selections.h"

namespace {

// A running scripted scenario that forbids the tools one square.
class forbidding_scenario_t : public scenario_t
{
public:
	forbidding_scenario_t(karte_t *w, koord forbidden) : scenario_t(w), forbidden(forbidden) { what_scenario = SCRIPTED; }
	const char *is_work_allowed_here(const player_t *, uint16, sint16, koord3d pos) override
	{
		return pos.get_2d() == forbidden ? "Not in the park!" : nullptr;
	}

private:
	koord forbidden;
};

class WayToolTest : public way_structure_test_t
{
protected:
	const way_desc_t *road = nullptr;
	const way_desc_t *rail = nullptr;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		reset_power();
		road = add_type("town road", road_wt, 50);
		rail = add_type("plain rail", track_wt, 100);
		way_builder_t::successfully_loaded();
		tool_build_wayobj_t::default_electric = nullptr;
	}

	void TearDown() override
	{
		tool_build_wayobj_t::default_electric = nullptr;
		way_structure_test_t::TearDown();
		reset_power();
	}

	player_t *own() { return company(0); }
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	// A straight run of the way type from `from` to `to` (same row or
	// column), each tile joined to its neighbours on the run.
	void run(const way_desc_t *desc, koord from, koord to, player_t *owner)
	{
		const koord step(from.x == to.x ? 0 : (to.x > from.x ? 1 : -1), from.y == to.y ? 0 : (to.y > from.y ? 1 : -1));
		for(koord k = from;; k += step) {
			ribi_t::ribi dirs = ribi_t::none;
			if(k != from) {
				dirs |= ribi_type(-step);
			}
			if(k != to) {
				dirs |= ribi_type(step);
			}
			if(weg_t *way = ground(k)->get_weg(desc->get_waytype())) {
				ground(k)->weg_erweitern(desc->get_waytype(), dirs);
				(void)way;
			}
			else {
				build(k, desc, dirs, owner);
			}
			if(k == to) {
				break;
			}
		}
	}

	// Every way off the map.
	void clear_ways()
	{
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				while(const weg_t *way = ground(koord(x, y))->get_weg(any_wt)) {
					ground(koord(x, y))->weg_entfernen(way->get_waytype(), true);
				}
			}
		}
	}

	ribi_t::ribi dirs_of(koord k, waytype_t wt)
	{
		const weg_t *way = ground(k)->get_weg(wt);
		return way ? way->get_ribi_unmasked() : (ribi_t::ribi)0xFF;
	}

	// Two clicks as the local player; the second click's result.
	std::string drag(tool_t &tool, koord3d from, koord3d to, uint8 keys = 0, player_t *player = nullptr)
	{
		player = player ? player : own();
		tool.flags = TOOL_FLAG_LOCAL;
		if(!tool.init(player)) {
			return "(refused)";
		}
		const char *first = tool.work(player, from);
		if(first && *first) {
			return std::string("first: ") + first;
		}
		tool.flags = (uint8)(TOOL_FLAG_LOCAL | keys);
		const char *result = tool.work(player, to);
		tool.flags = TOOL_FLAG_LOCAL;
		return result ? result : "(null)";
	}
};

} // namespace


// Removing a road between two junctions takes only the route's directions
// off the junction tiles: the branches stay joined to them.
TEST_F(WayToolTest, RemovingBetweenTwoJunctionsKeepsTheBranches)
{
	run(road, koord(1, 3), koord(6, 3), own());
	run(road, koord(2, 1), koord(2, 3), own());
	run(road, koord(5, 3), koord(5, 5), own());
	tool_wayremover_t remover;
	remover.default_param = "1";
	EXPECT_EQ(drag(remover, at(2, 3), at(5, 3)), "(null)");

	EXPECT_EQ(dirs_of(koord(3, 3), road_wt), 0xFF) << "the road between the junctions is still there";
	EXPECT_EQ(dirs_of(koord(4, 3), road_wt), 0xFF);
	EXPECT_EQ(dirs_of(koord(2, 3), road_wt), ribi_t::north | ribi_t::west);
	EXPECT_EQ(dirs_of(koord(5, 3), road_wt), ribi_t::south | ribi_t::east);
	EXPECT_EQ(dirs_of(koord(1, 3), road_wt), ribi_t::east);
	EXPECT_EQ(dirs_of(koord(6, 3), road_wt), ribi_t::west);
	EXPECT_EQ(dirs_of(koord(2, 1), road_wt), ribi_t::south);
}


// What refuses a drag, and a click on one tile twice.
TEST_F(WayToolTest, TheRemoverRefusesWhatTheCompanyMayNotRemove)
{
	player_t *rival = company(2);
	struct case_t { const char *name; koord from, to; const char *result; std::vector<koord> gone, kept; };
	const case_t cases[] = {
		{ "rival's piece in the middle", koord(1, 2), koord(5, 2), "", {}, { koord(1, 2), koord(3, 2), koord(5, 2) } },
		{ "no way between the clicks", koord(1, 5), koord(5, 6), "Ways not connected", {}, { koord(1, 5), koord(5, 6) } },
		{ "one tile clicked twice", koord(3, 5), koord(3, 5), "(null)", { koord(3, 5) }, { koord(2, 5), koord(4, 5) } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		run(road, koord(1, 2), koord(5, 2), own());
		ground(koord(3, 2))->get_weg(road_wt)->set_owner(rival);
		run(road, koord(1, 5), koord(5, 5), own());
		run(road, koord(5, 6), koord(6, 6), own());
		tool_wayremover_t remover;
		remover.default_param = "1";
		const std::string result = drag(remover, at(c.from.x, c.from.y), at(c.to.x, c.to.y));
		if(std::string(c.result).empty()) {
			EXPECT_NE(result, "(null)");
			EXPECT_NE(result, "Ways not connected");
		}
		else {
			EXPECT_EQ(result, c.result);
		}
		for(koord k : c.gone) {
			EXPECT_EQ(ground(k)->get_weg(road_wt), nullptr) << k.get_str();
		}
		for(koord k : c.kept) {
			EXPECT_NE(ground(k)->get_weg(road_wt), nullptr) << k.get_str();
		}
		clear_ways();
	}
}


// The parameter is any text: only the numbers of ways, power lines and
// "any way" make a remover; the others are refused before a search would
// need a vehicle for them.
TEST_F(WayToolTest, TheRemoverAcceptsOnlyKnownWaytypes)
{
	struct case_t { const char *param; waytype_t wt; };
	const case_t cases[] = {
		{ nullptr, invalid_wt }, { "", invalid_wt }, { "abc", invalid_wt }, { "0", invalid_wt }, { "4", invalid_wt },
		{ "9", invalid_wt }, { "127", invalid_wt }, { "-1", invalid_wt }, { "99999", invalid_wt },
		{ "1", road_wt }, { "2", track_wt }, { "7", tram_wt }, { "16", air_wt }, { "128", powerline_wt }, { "255", any_wt },
	};
	run(road, koord(1, 1), koord(4, 1), own());
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		tool_wayremover_t remover;
		remover.default_param = c.param;
		EXPECT_EQ(remover.get_waytype(), c.wt);
		EXPECT_EQ(remover.init(own()), c.wt != invalid_wt);
		route_t route;
		// A search with a refused number finds nothing and does not stop.
		const bool found = remover.calc_route(route, own(), at(1, 1), at(4, 1));
		EXPECT_EQ(found, c.wt == road_wt || c.wt == any_wt);
	}
}


// "Any way" follows roads and tracks alike and takes every way off the
// route, a crossing included; it does not jump to a parallel way that is
// not joined.
TEST_F(WayToolTest, AnyWayRemovesRoadsAndTracksAlongTheRoute)
{
	add_crossing("road x rail", road_wt, track_wt, 50, 100);
	run(road, koord(1, 3), koord(3, 3), own());
	run(rail, koord(4, 3), koord(6, 3), own());
	ground(koord(3, 3))->weg_erweitern(road_wt, ribi_t::east);
	ground(koord(4, 3))->weg_erweitern(track_wt, ribi_t::west);
	// A parallel road beside the route, joined to nothing.
	run(road, koord(2, 4), koord(5, 4), own());
	tool_wayremover_t remover;
	remover.default_param = "255";
	EXPECT_EQ(drag(remover, at(1, 3), at(6, 3)), "(null)");
	for(sint16 x = 1; x <= 6; x++) {
		EXPECT_FALSE(ground(koord(x, 3))->hat_wege()) << x;
	}
	for(sint16 x = 2; x <= 5; x++) {
		EXPECT_NE(ground(koord(x, 4))->get_weg(road_wt), nullptr) << x;
	}

	// From one road to another that is only beside it: not connected.
	run(road, koord(1, 6), koord(3, 6), own());
	run(road, koord(4, 6), koord(6, 6), own());
	EXPECT_EQ(drag(remover, at(1, 6), at(6, 6)), "Ways not connected");
	EXPECT_NE(ground(koord(1, 6))->get_weg(road_wt), nullptr);
}


// Airstrips have no vehicle of their own in a search; the remover follows
// them all the same.
TEST_F(WayToolTest, AirstripsAreRemovedAlongTheRunway)
{
	const way_desc_t *runway = add_type("runway", air_wt, 200);
	way_builder_t::successfully_loaded();
	run(runway, koord(1, 2), koord(6, 2), own());
	tool_wayremover_t remover;
	remover.default_param = "16";
	EXPECT_EQ(drag(remover, at(2, 2), at(5, 2)), "(null)");
	for(sint16 x = 3; x <= 4; x++) {
		EXPECT_EQ(ground(koord(x, 2))->get_weg(air_wt), nullptr) << x;
	}
	EXPECT_EQ(dirs_of(koord(2, 2), air_wt), ribi_t::west);
	EXPECT_EQ(dirs_of(koord(5, 2), air_wt), ribi_t::east);
}


// Power lines: the lines of the drag go, but one that also leads away from
// the route (the ends here) stays; a line of another company refuses the
// drag with its own text.
TEST_F(WayToolTest, PowerLinesAreRemovedAlongTheLine)
{
	way_builder_t::leitung_desc = add_type("power", powerline_wt, 0);
	auto line = [&](koord k) {
		leitung_t *lt = new leitung_t(ground(k)->get_pos(), own());
		EXPECT_TRUE(ground(k)->obj_add(lt));
		lt->finish_rd();
		return lt;
	};
	for(sint16 x = 1; x <= 5; x++) {
		line(koord(x, 2));
	}
	tool_wayremover_t remover;
	remover.default_param = "128";
	EXPECT_EQ(drag(remover, at(2, 2), at(4, 2)), "(null)");
	for(sint16 x = 1; x <= 5; x++) {
		EXPECT_EQ(ground(koord(x, 2))->obj_liste().get_leitung() != nullptr, x != 3) << x;
	}
	EXPECT_EQ(drag(remover, at(1, 2), at(2, 2)), "(null)") << "a line's end goes with the drag onto it";
	EXPECT_EQ(ground(koord(1, 2))->obj_liste().get_leitung(), nullptr);
	EXPECT_EQ(ground(koord(2, 2))->obj_liste().get_leitung(), nullptr);

	for(sint16 x = 1; x <= 4; x++) {
		line(koord(x, 5));
	}
	ground(koord(3, 5))->obj_liste().get_leitung()->set_owner(company(2));
	const std::string refusal = drag(remover, at(1, 5), at(4, 5));
	EXPECT_NE(refusal, "(null)");
	EXPECT_NE(refusal, "Ways not connected");
	for(sint16 x = 1; x <= 4; x++) {
		EXPECT_NE(ground(koord(x, 5))->obj_liste().get_leitung(), nullptr) << x;
	}
	way_builder_t::leitung_desc = nullptr;
}


// A tunnel ground below the surface goes when its way went and nothing is
// left on it.
TEST_F(WayToolTest, RemovingTheWayFromATunnelTileDeletesTheTunnelGround)
{
	std::vector<grund_t *> tunnel;
	for(sint16 x = 2; x <= 4; x++) {
		tunnel.push_back(w->add_ground(new tunnelboden_t(koord3d(x, 4, -2), slope_t::flat)));
	}
	for(sint16 i = 0; i < 3; i++) {
		ribi_t::ribi dirs = (i > 0 ? ribi_t::west : ribi_t::none) | (i < 2 ? ribi_t::east : ribi_t::none);
		build(tunnel[(size_t)i], road, dirs, own());
	}
	tool_wayremover_t remover;
	remover.default_param = "1";
	// The middle tile keeps its road towards the east, and its ground.
	EXPECT_EQ(drag(remover, koord3d(2, 4, -2), koord3d(3, 4, -2)), "(null)");
	EXPECT_EQ(world().lookup(koord3d(2, 4, -2)), nullptr);
	grund_t *middle = world().lookup(koord3d(3, 4, -2));
	ASSERT_NE(middle, nullptr);
	ASSERT_NE(middle->get_weg(road_wt), nullptr);
	EXPECT_EQ(middle->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::east);

	EXPECT_EQ(drag(remover, koord3d(3, 4, -2), koord3d(4, 4, -2)), "(null)");
	EXPECT_EQ(world().lookup(koord3d(3, 4, -2)), nullptr);
	EXPECT_EQ(world().lookup(koord3d(4, 4, -2)), nullptr);
	for(sint16 x = 2; x <= 4; x++) {
		EXPECT_NE(ground(koord(x, 4)), nullptr) << "the surface stays";
		EXPECT_EQ(dirs_of(koord(x, 4), road_wt), 0xFF) << "the surface never had a road";
	}
}


// Electrifying with spacing 3 changes route tiles 0, 3, 6; with ctrl held
// an existing faster line is replaced, without it it stays.
TEST_F(WayToolTest, WayObjectsAreBuiltOnEverySpacingthTile)
{
	const way_obj_desc_t *slow = add_line("slow wire", track_wt, 80);
	const way_obj_desc_t *fast = add_line("fast wire", track_wt, 200);
	run(rail, koord(0, 2), koord(7, 2), own());
	tool_build_wayobj_t tool;
	tool.default_param = "slow wire";
	tool.spacing = 3;
	EXPECT_EQ(drag(tool, at(0, 2), at(7, 2)), "(null)");
	for(sint16 x = 0; x <= 7; x++) {
		const wayobj_t *wo = ground(koord(x, 2))->get_wayobj(track_wt);
		EXPECT_EQ(wo != nullptr, x % 3 == 0) << x;
	}

	struct case_t { uint8 keys; const way_obj_desc_t *expected; };
	const case_t cases[] = { { 0, fast }, { TOOL_FLAG_CTRL, slow } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.keys);
		run(rail, koord(0, 5), koord(3, 5), own());
		for(sint16 x = 0; x <= 3; x++) {
			place_line(ground(koord(x, 5)), ribi_t::eastwest, fast, own());
		}
		tool_build_wayobj_t builder;
		builder.default_param = "slow wire";
		EXPECT_EQ(drag(builder, at(0, 5), at(3, 5), c.keys), "(null)");
		for(sint16 x = 0; x <= 3; x++) {
			const wayobj_t *wo = ground(koord(x, 5))->get_wayobj(track_wt);
			ASSERT_NE(wo, nullptr);
			EXPECT_EQ(wo->get_desc(), c.expected) << x;
			remove(ground(koord(x, 5)), const_cast<wayobj_t *>(wo), own());
		}
	}
	EXPECT_EQ(tool_build_wayobj_t::default_electric, slow) << "the last choice becomes the default";
}


// The remover variant takes the way objects of its waytype only.
TEST_F(WayToolTest, RemovingWayObjectsLeavesOtherWaytypesAlone)
{
	add_crossing("road x rail", road_wt, track_wt, 50, 100);
	const way_obj_desc_t *wire = add_line("wire", track_wt, 120);
	const way_obj_desc_t *trolley = add_line("trolley", road_wt, 60);
	run(rail, koord(1, 3), koord(5, 3), own());
	run(road, koord(3, 1), koord(3, 5), own());
	for(sint16 x = 1; x <= 5; x++) {
		place_line(ground(koord(x, 3)), ribi_t::eastwest, wire, own());
	}
	place_line(ground(koord(3, 3)), ribi_t::northsouth, trolley, own());
	tool_remove_wayobj_t remover;
	remover.default_param = "2";
	EXPECT_EQ(drag(remover, at(1, 3), at(5, 3)), "(null)");
	for(sint16 x = 1; x <= 5; x++) {
		EXPECT_EQ(ground(koord(x, 3))->get_wayobj(track_wt), nullptr) << x;
	}
	const wayobj_t *left = ground(koord(3, 3))->get_wayobj(road_wt);
	ASSERT_NE(left, nullptr);
	EXPECT_EQ(left->get_desc(), trolley);
}


// The spacing arrives in a packet as any byte; every instance divides the
// route by it, so it is kept to what the spacing window offers.
TEST_F(WayToolTest, ThePacketSpacingIsKeptWithinOneToFifty)
{
	add_line("wire", track_wt, 120);
	run(rail, koord(0, 2), koord(7, 2), own());
	struct case_t { uint8 sent; uint8 received; };
	const case_t cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 50, 50 }, { 51, 50 }, { 255, 50 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE((int)c.sent);
		tool_build_wayobj_t sent;
		sent.spacing = c.sent;
		uint8 buffer[64];
		memory_rw_t out(buffer, sizeof(buffer), true);
		sent.rdwr_custom_data(&out);
		ASSERT_FALSE(out.is_overflow());

		tool_build_wayobj_t received;
		received.default_param = "wire";
		memory_rw_t in(buffer, out.get_current_index(), false);
		received.rdwr_custom_data(&in);
		ASSERT_FALSE(in.is_overflow());
		EXPECT_EQ(received.spacing, c.received);
		EXPECT_EQ(drag(received, at(0, 2), at(7, 2)), "(null)");
		for(sint16 x = 0; x <= 7; x++) {
			const wayobj_t *wo = ground(koord(x, 2))->get_wayobj(track_wt);
			EXPECT_EQ(wo != nullptr, x % c.received == 0) << x;
			if(wo) {
				remove(ground(koord(x, 2)), const_cast<wayobj_t *>(wo), own());
			}
		}
	}
}


// A way object's waytype comes from a pak and the remover's from a
// parameter: neither may name a waytype without ways.
TEST_F(WayToolTest, WayObjectToolsRefuseWaytypesWithoutWays)
{
	add_line("odd line", (waytype_t)42, 120);
	add_line("power wire", powerline_wt, 120);
	struct case_t { bool build; const char *param; bool accepted; };
	const case_t cases[] = {
		{ true, "odd line", false }, { true, "power wire", false },
		{ false, "2", true }, { false, "1", true }, { false, "255", true },
		{ false, "0", false }, { false, "42", false }, { false, "128", false }, { false, "x", false }, { false, nullptr, false },
	};
	run(rail, koord(1, 1), koord(4, 1), own());
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		tool_build_wayobj_t tool(c.build ? TOOL_BUILD_WAYOBJ | GENERAL_TOOL : TOOL_REMOVE_WAYOBJ | GENERAL_TOOL, c.build);
		tool.default_param = c.param;
		tool.flags = TOOL_FLAG_LOCAL;
		EXPECT_EQ(tool.init(own()), c.accepted);
		route_t route;
		EXPECT_EQ(tool.calc_route(route, own(), at(1, 1), at(4, 1)), c.accepted && (!c.param || strcmp(c.param, "1") != 0));
	}
}


// The preview marks every changed tile and shows the estimate.
TEST_F(WayToolTest, ThePreviewEstimatesTheTilesThatChange)
{
	fake_window_services_t windows;
	std::vector<std::string> tooltips;
	windows.on_show_static_tooltip = [&](const char *text) { tooltips.push_back(text ? text : ""); };
	const way_obj_desc_t *wire = add_line("wire", track_wt, 120);
	run(rail, koord(0, 2), koord(6, 2), own());
	tool_build_wayobj_t tool;
	tool.default_param = "wire";
	tool.spacing = 2;
	tool.flags = TOOL_FLAG_LOCAL;
	ASSERT_TRUE(tool.init(own()));
	tool.work(own(), at(0, 2));
	tool.move(own(), 1, at(6, 2));
	int marked = 0;
	for(sint16 x = 0; x <= 6; x++) {
		const bool has = ground(koord(x, 2))->suche_obj(obj_t::zeiger) != nullptr;
		marked += has;
		EXPECT_EQ(has, x % 2 == 0) << x;
	}
	EXPECT_EQ(marked, 4);
	ASSERT_FALSE(tooltips.empty());
	const std::string expected = tooltip_with_price_length("Building costs estimates", -4 * (sint64)wire->get_price(), 7);
	EXPECT_EQ(tooltips.back(), expected);
	tool.init(own());
}


// A bridge on the route goes whole from its end, and the ways before and
// after it with it.
TEST_F(WayToolTest, ABridgeOnTheRouteIsRemovedWhole)
{
	make_valley(10, 8, 3, 6);
	const bridge_desc_t *bridge = add_bridge("valley bridge", road_wt, 100);
	build(koord(3, 4), road, ribi_t::west, own());
	build(koord(6, 4), road, ribi_t::east, own());
	ASSERT_EQ(bridge_builder_t::build(own(), at(3, 4), bridge), nullptr);
	ASSERT_NE(world().lookup(koord3d(4, 4, 1)), nullptr);

	tool_wayremover_t remover;
	remover.default_param = "1";
	EXPECT_EQ(drag(remover, at(3, 4), at(6, 4)), "(null)");
	EXPECT_EQ(world().lookup(koord3d(4, 4, 1)), nullptr);
	EXPECT_EQ(world().lookup(koord3d(5, 4, 1)), nullptr);
	for(sint16 x : { 3, 6 }) {
		EXPECT_FALSE(ground(koord(x, 4))->ist_bruecke()) << x;
		EXPECT_EQ(ground(koord(x, 4))->get_weg(road_wt), nullptr) << x;
	}
}


// A scripted scenario forbids single squares: a drag may neither start there
// nor pass over it, for the way remover and the way-object tool alike.
TEST_F(WayToolTest, AScriptedScenarioForbidsSquaresOnTheRoute)
{
	add_line("wire", track_wt, 120);
	run(road, koord(1, 2), koord(6, 2), own());
	run(rail, koord(1, 5), koord(6, 5), own());
	world().set_scenario(new forbidding_scenario_t(&world(), koord(3, 2)));
	tool_wayremover_t remover;
	remover.default_param = "1";
	EXPECT_EQ(drag(remover, at(3, 2), at(5, 2)), "first: Not in the park!");
	EXPECT_EQ(drag(remover, at(1, 2), at(5, 2)), "Ways not connected");
	for(sint16 x = 1; x <= 6; x++) {
		EXPECT_NE(ground(koord(x, 2))->get_weg(road_wt), nullptr) << x;
	}
	EXPECT_EQ(drag(remover, at(4, 2), at(6, 2)), "(null)") << "beside the forbidden square the remover works";
	EXPECT_EQ(ground(koord(5, 2))->get_weg(road_wt), nullptr);

	world().set_scenario(new forbidding_scenario_t(&world(), koord(4, 5)));
	tool_build_wayobj_t builder;
	builder.default_param = "wire";
	EXPECT_EQ(drag(builder, at(1, 5), at(6, 5)), "Ways not connected");
	for(sint16 x = 1; x <= 6; x++) {
		EXPECT_EQ(ground(koord(x, 5))->get_wayobj(track_wt), nullptr) << x;
	}
	world().set_scenario(new scenario_t(&world()));
}


// The way-object tool chosen here with ctrl held opens its spacing window;
// putting it away closes the window and does not open it again.
TEST_F(WayToolTest, ChosenHereWithCtrlTheWayObjectToolOpensItsSpacing)
{
	add_line("slow wire", track_wt, 80);
	fake_window_services_t windows;
	int opened = 0;
	const void *closed = nullptr;
	windows.on_open_wayobj_spacing = [&](player_t *, tool_build_wayobj_t *) { opened++; };
	windows.on_close_windows_of = [&](const void *magic) { closed = magic; };
	for(const tool_selection_t &c : tool_selections) {
		SCOPED_TRACE((int)c.flags);
		const int opens = c.here_with_ctrl ? 1 : 0;
		opened = 0;
		tool_build_wayobj_t tool;
		tool.default_param = "slow wire";
		tool.flags = c.flags;
		EXPECT_TRUE(tool.init(own()));
		tool.flags = TOOL_FLAG_LOCAL;
		closed = nullptr;
		tool.exit(own());
		EXPECT_EQ(closed, &tool);
		EXPECT_EQ(opened, opens);
	}
}

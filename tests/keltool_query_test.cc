// The remover on a flat 8 x 8 map: what one click takes away, the kind the
// parameter names, other companies' objects, and the rectangle of a
// ctrl-click pair; and the query tool's order of windows.

#include "keltool_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "kelworld.h"
#include "dataobj/powernet.h"
#include "obj/label.h"
#include "obj/leitung2.h"
#include "obj/way_structures_fixture.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "kelcity.h"
#include "kelplan.h"
#include "network/memory_rw.h"
#include "support/city_world.h"
#include "support/fake_window_services.h"

namespace {

class RemoverTool : public way_test_t
{
protected:
	const way_desc_t *road = nullptr;
	const way_desc_t *rail = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		road = add_type("town road", road_wt, 50);
		rail = add_type("plain rail", track_wt, 100);
		way_builder_t::successfully_loaded();
	}

	player_t *company() { return world().get_player(0); }
	player_t *rival()
	{
		if(!world().get_player(2)) {
			EXPECT_EQ(world().init_new_player(2, 1), nullptr);
		}
		return world().get_player(2);
	}
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	const char *click(tool_remover_t &tool, player_t *player, koord3d pos, uint8 keys = 0)
	{
		tool.flags = (uint8)(keys | TOOL_FLAG_LOCAL);
		const char *result = tool.work(player, pos);
		tool.flags = TOOL_FLAG_LOCAL;
		return result;
	}

	std::string text(const char *s) { return s ? s : "(null)"; }
};

} // namespace


// The parameter chooses the kind: a number names one, anything else is the
// default order; a kind that is not there is reported.
TEST_F(RemoverTool, TheParameterNamesTheKindToRemove)
{
	struct case_t { const char *param; const char *result; bool way_left; };
	const case_t cases[] = {
		{ nullptr, nullptr, false },
		{ "", nullptr, false },
		{ "0", nullptr, false },
		{ "999", nullptr, false },
		{ "abc", nullptr, false },
		{ "7", "Requested object not found.", true },
		{ "27", "Requested object not found.", true },
	};
	for(const case_t &c : cases) {
		build(koord(3, 3), road, ribi_t::east | ribi_t::west, company());
		tool_remover_t tool;
		tool.default_param = c.param;
		ASSERT_TRUE(tool.init(company()));
		const char *result = click(tool, company(), at(3, 3));
		EXPECT_EQ(text(result), text(c.result)) << (c.param ? c.param : "null");
		EXPECT_EQ(ground(koord(3, 3))->get_weg(road_wt) != nullptr, c.way_left) << (c.param ? c.param : "null");
		ground(koord(3, 3))->weg_entfernen(road_wt, true);
	}
}


TEST_F(RemoverTool, ABareGroundGivesTheEmptyRefusal)
{
	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	EXPECT_EQ(text(click(tool, company(), at(2, 2))), "");
}


// One click takes the road away and books the way's price as a cost.
TEST_F(RemoverTool, AClickRemovesTheRoadAndBooksItsCost)
{
	build(koord(3, 3), road, ribi_t::east | ribi_t::west, company());
	build(koord(4, 3), road, ribi_t::west, company());
	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	const sint64 before = company()->get_finance()->get_account_balance();
	EXPECT_EQ(click(tool, company(), at(3, 3)), nullptr);
	EXPECT_EQ(ground(koord(3, 3))->get_weg(road_wt), nullptr);
	EXPECT_EQ(before - company()->get_finance()->get_account_balance(), road->get_price());
	// the neighbour no longer leads onto the removed tile
	ASSERT_NE(ground(koord(4, 3))->get_weg(road_wt), nullptr);
	EXPECT_EQ(ground(koord(4, 3))->get_weg(road_wt)->get_ribi_unmasked(), ribi_t::none);
}


// Another company's road stays, with the road's refusal as the answer.
TEST_F(RemoverTool, AnotherCompanysRoadIsRefused)
{
	build(koord(3, 3), road, ribi_t::east, rival());
	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	const char *result = click(tool, company(), at(3, 3));
	ASSERT_NE(result, nullptr);
	EXPECT_NE(text(result), "");
	EXPECT_NE(ground(koord(3, 3))->get_weg(road_wt), nullptr);
}


// A label the company may not remove is passed over where there is a way,
// and reported where it stands alone.
TEST_F(RemoverTool, ARivalsLabelIsPassedOverOnAWayAndReportedAlone)
{
	build(koord(3, 3), road, ribi_t::east, company());
	grund_t *with_way = ground(koord(3, 3));
	with_way->obj_add(new label_t(with_way->get_pos(), rival(), "theirs"));
	grund_t *alone = ground(koord(5, 5));
	alone->obj_add(new label_t(alone->get_pos(), rival(), "theirs too"));

	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	EXPECT_EQ(click(tool, company(), at(3, 3)), nullptr);
	EXPECT_EQ(with_way->get_weg(road_wt), nullptr);
	EXPECT_NE(with_way->suche_obj(obj_t::label), nullptr);

	const char *refusal = click(tool, company(), at(5, 5));
	ASSERT_NE(refusal, nullptr);
	EXPECT_NE(text(refusal), "");
	EXPECT_NE(alone->suche_obj(obj_t::label), nullptr);

	// the owner's own click takes the label
	EXPECT_EQ(click(tool, rival(), at(5, 5)), nullptr);
	EXPECT_EQ(alone->suche_obj(obj_t::label), nullptr);
}


// A ctrl-click starts a rectangle; the second click removes on every tile
// between both corners and nowhere else.
TEST_F(RemoverTool, ACtrlClickPairClearsARectangle)
{
	for(sint16 x = 1; x <= 6; x++) {
		for(sint16 y = 2; y <= 4; y++) {
			build(koord(x, y), rail, ribi_t::none, company());
		}
	}
	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	EXPECT_EQ(click(tool, company(), at(4, 4), TOOL_FLAG_CTRL), nullptr);
	EXPECT_FALSE(tool.is_first_click());
	EXPECT_EQ(click(tool, company(), at(2, 3)), nullptr);
	EXPECT_TRUE(tool.is_first_click());
	for(sint16 x = 1; x <= 6; x++) {
		for(sint16 y = 2; y <= 4; y++) {
			const bool inside = x >= 2 && x <= 4 && y >= 3;
			EXPECT_EQ(ground(koord(x, y))->get_weg(track_wt) == nullptr, inside) << x << "," << y;
		}
	}
	// the tool is back in its one-click mode
	EXPECT_EQ(click(tool, company(), at(6, 2)), nullptr);
	EXPECT_EQ(ground(koord(6, 2))->get_weg(track_wt), nullptr);
}


// A rectangle is visited where it lies on the map and nowhere else, from
// its start towards its end, whatever corners a peer sends.
TEST_F(RemoverTool, ARectangleIsVisitedOnlyWhereItLiesOnTheMap)
{
	struct case_t { koord3d start, end; uint32 visits; koord first; };
	const case_t cases[] = {
		{ koord3d(1, 1, 0), koord3d(3, 2, 0), 6, koord(1, 1) },
		{ koord3d(3, 2, 0), koord3d(1, 1, 0), 6, koord(3, 2) },
		{ koord3d(13568, 25321, 0), koord3d(2, 3, 0), 30, koord(7, 7) },
		{ koord3d(-5, -5, 0), koord3d(1, 1, 0), 4, koord(0, 0) },
		{ koord3d(20, 20, 0), koord3d(30, 30, 0), 0, koord::invalid },
		{ koord3d(-3, 2, 0), koord3d(-1, 4, 0), 0, koord::invalid },
		{ koord3d(-32768, -32768, 0), koord3d(32767, 32767, 0), 64, koord(0, 0) },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.start.get_str()) + " to " + c.end.get_str());
		std::vector<koord> seen;
		tool_remover_t::for_rectangle(c.start, c.end, [&](koord k) { seen.push_back(k); });
		EXPECT_EQ(seen.size(), c.visits);
		for(koord k : seen) {
			EXPECT_TRUE(world().is_within_limits(k)) << k.get_str();
		}
		if(!seen.empty()) {
			EXPECT_EQ(seen.front(), c.first);
		}
	}

	// A start from far off the map, as custom data brings it, is refused
	// by the second click before anything is removed.
	build(koord(2, 3), rail, ribi_t::none, company());
	tool_remover_t tool;
	ASSERT_TRUE(tool.init(company()));
	uint8 data[6] = { 0, 0x00, 0x35, 0xE9, 0x62, 0x00 };   // second click, start (13568, 25321, 0)
	memory_rw_t in(data, sizeof(data), false);
	tool.rdwr_custom_data(&in);
	EXPECT_FALSE(tool.is_custom_data_valid());
	EXPECT_EQ(text(click(tool, company(), at(2, 3))), "");
	EXPECT_NE(ground(koord(2, 3))->get_weg(track_wt), nullptr);
	EXPECT_TRUE(tool.is_first_click());
}


namespace {

// Records the windows the query asks for; every window counts as open.
class recording_windows_t : public fake_window_services_t
{
public:
	std::vector<std::string> opened;
	void open_label_window(label_t *) override { opened.push_back("label"); }
	void open_ground_window(grund_t *) override { opened.push_back("ground"); }
	uint32 count_windows() const override { return (uint32)opened.size(); }
};

} // namespace


// With one window per click the query stops at the first window that
// opens: a label only on a marked ground, else the ground's own; without
// that setting the ground's window and then every object's.
TEST_F(RemoverTool, TheQueryOpensWindowsInItsOrder)
{
	build(koord(3, 3), road, ribi_t::east, company());
	grund_t *gr = ground(koord(3, 3));
	gr->obj_add(new label_t(gr->get_pos(), company(), "here"));
	const bool single = env_t::single_info;
	recording_windows_t windows;
	tool_query_t query;
	struct case_t { bool single; bool marked; uint8 keys; std::vector<std::string> want; };
	const case_t cases[] = {
		{ true, false, 0, { "ground" } },
		{ true, true, 0, { "label" } },
		{ true, true, TOOL_FLAG_CTRL, { "label" } },
		{ true, false, TOOL_FLAG_CTRL, { "ground" } },
		{ false, false, 0, { "ground", "label" } },
	};
	for(const case_t &c : cases) {
		windows.opened.clear();
		env_t::single_info = c.single;
		if(c.marked) {
			gr->set_flag(grund_t::marked);
		}
		else {
			gr->clear_flag(grund_t::marked);
		}
		query.flags = c.keys;
		EXPECT_EQ(query.work(company(), gr->get_pos()), nullptr);
		EXPECT_EQ(windows.opened, c.want) << c.single << c.marked << (int)c.keys;
	}
	gr->clear_flag(grund_t::marked);
	env_t::single_info = single;
	// a position without ground opens nothing
	windows.opened.clear();
	EXPECT_EQ(query.work(company(), koord3d(3, 3, 40)), nullptr);
	EXPECT_TRUE(windows.opened.empty());
}


namespace {

class RemoverCity : public city_world_test_t
{
};

} // namespace


// A townhall takes its city with it, but only by the public service's
// hand: city buildings have no owner, so every company would pass the
// building's own test.
TEST_F(RemoverCity, OnlyThePublicServiceRemovesATownhallWithItsCity)
{
	stadt_t *city = found_without_townhall(koord(6, 6));
	world().add_city(city);
	ASSERT_NE(build("Townhall", koord(6, 6)), nullptr);
	const koord3d pos = world().access(koord(6, 6))->get_kartenboden()->get_pos();
	tool_remover_t tool;
	tool.flags = TOOL_FLAG_LOCAL;
	ASSERT_TRUE(tool.init(world().get_player(0)));

	const char *refusal = tool.work(world().get_player(0), pos);
	EXPECT_STREQ(refusal ? refusal : "(null)", "Das Feld gehoert\neinem anderen Spieler\n");
	EXPECT_EQ(world().get_cities().get_count(), 1u);

	player_t *public_service = world().get_player(1);
	ASSERT_NE(public_service, nullptr);
	EXPECT_EQ(tool.work(public_service, pos), nullptr);
	EXPECT_TRUE(world().get_cities().empty());
}


namespace {

// The remover on a track that carries an overhead wire and a power line.
class RemoverStack : public way_structure_test_t
{
protected:
	void SetUp() override
	{
		way_structure_test_t::SetUp();
		reset_power();
	}

	void TearDown() override
	{
		way_builder_t::leitung_desc = nullptr;
		way_structure_test_t::TearDown();
		reset_power();
	}
};

} // namespace


// One click after the other takes the power line, then the way object, then
// the track; a power line of another company is passed over and refused
// only when nothing else is left.
TEST_F(RemoverStack, ClicksTakePowerLineThenWayObjectThenTheWay)
{
	add_type("town road", road_wt, 50);
	const way_desc_t *rail = add_type("plain rail", track_wt, 100);
	way_builder_t::leitung_desc = add_type("power", powerline_wt, 0);
	way_builder_t::successfully_loaded();
	const way_obj_desc_t *wire = add_line("wire", track_wt, 120);
	struct case_t { const char *name; uint8 line_owner; std::vector<const char *> after_each; };
	// p: power line left, o: way object left, t: track left
	const case_t cases[] = {
		{ "own power line", 0, { "ot", "t", "" } },
		{ "rival's power line", 2, { "pt", "p", "p" } },
	};
	sint16 row = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		const koord k(3, row);
		row = (sint16)(row + 3);
		build(k, rail, ribi_t::eastwest, company(0));
		place_line(ground(k), ribi_t::eastwest, wire, company(0));
		leitung_t *lt = new leitung_t(ground(k)->get_pos(), company(c.line_owner));
		ASSERT_TRUE(ground(k)->obj_add(lt));
		lt->finish_rd();
		for(const char *expected : c.after_each) {
			tool_remover_t tool;
			tool.flags = TOOL_FLAG_LOCAL;
			ASSERT_TRUE(tool.init(company(0)));
			tool.work(company(0), ground(k)->get_pos());
			std::string left;
			if(ground(k)->obj_liste().get_leitung()) {
				left += "p";
			}
			if(ground(k)->get_wayobj(track_wt)) {
				left += "o";
			}
			if(ground(k)->get_weg(track_wt)) {
				left += "t";
			}
			EXPECT_EQ(left, expected);
		}
	}
}


// A click on either end of a bridge takes the whole bridge away, the road
// on its heads with it; a click on its deck is refused.
TEST_F(RemoverStack, AClickOnABridgeEndRemovesTheWholeBridge)
{
	make_valley(10, 8, 3, 6);
	const way_desc_t *road = add_type("town road", road_wt, 50);
	way_builder_t::successfully_loaded();
	const bridge_desc_t *bridge = add_bridge("valley bridge", road_wt, 100);
	struct case_t { koord3d click; bool removed; };
	const case_t cases[] = {
		{ koord3d(3, 4, 0), true }, { koord3d(6, 4, 0), true }, { koord3d(4, 4, 1), false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.click.get_str());
		build(koord(3, 4), road, ribi_t::west, company(0));
		build(koord(6, 4), road, ribi_t::east, company(0));
		ASSERT_EQ(bridge_builder_t::build(company(0), ground(koord(3, 4))->get_pos(), bridge), nullptr);
		tool_remover_t tool;
		tool.flags = TOOL_FLAG_LOCAL;
		ASSERT_TRUE(tool.init(company(0)));
		const char *result = tool.work(company(0), c.click);
		EXPECT_EQ(result == nullptr, c.removed);
		EXPECT_EQ(world().lookup(koord3d(5, 4, 1)) == nullptr, c.removed);
		for(sint16 x : { 3, 6 }) {
			EXPECT_EQ(ground(koord(x, 4))->ist_bruecke(), !c.removed) << x;
		}
		if(!c.removed) {
			EXPECT_EQ(bridge_builder_t::remove(company(0), ground(koord(3, 4))->get_pos(), road_wt), nullptr);
		}
		while(ground(koord(3, 4))->get_weg(road_wt)) {
			ground(koord(3, 4))->weg_entfernen(road_wt, true);
		}
		while(ground(koord(6, 4))->get_weg(road_wt)) {
			ground(koord(6, 4))->weg_entfernen(road_wt, true);
		}
	}
}

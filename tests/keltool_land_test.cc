/*
 * Drives the land, town, tree and power tools the way a click would, on small worlds built for the
 * purpose, and compares the returned text, the objects on the map and the company's balance with
 * what is expected. A null result stands for a click that went through, a text for a refusal, and
 * an empty text for a refusal without a message or a first click that waits for the second. Four
 * fixtures build the worlds; the parameter parsers are tested without one. Descriptors, stops,
 * power nets and display flags are static and outlive a world, so the fixtures clear or restore
 * them around the tests, and most tables run their rows against one shared world, where an earlier
 * row can decide a later one.
 */
#include "keltool_land.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "dataobj/powernet.h"
#include "descriptor/building_desc.h"
#include "descriptor/tree_desc.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/leitung2.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/pak_world_fixture.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"
#include "vehicle/private_car.h"

namespace {

// Two neighbouring rail tiles, (3,3) and (3,4), which one convoy of company 0 can hold together.
// Company 3 exists as the outsider whose click must be refused.
class ClearReservation : public way_test_t
{
protected:
	void SetUp() override
	{
		way_test_t::SetUp();
		// These flags are static and the tool switches them, so their values are kept here and put
		// back in TearDown; otherwise one test would change the display state of the next.
		saved_rail = schiene_t::show_reservations;
		saved_road = strasse_t::show_reservations;
		const way_desc_t *rail = add_type("rail", track_wt, 80);
		near_track = build<schiene_t>(koord(3, 3), rail, ribi_t::northsouth);
		far_track = build<schiene_t>(koord(3, 4), rail, ribi_t::northsouth);
		ASSERT_EQ(world().init_new_player(3, 1), nullptr);
		cnv = (new convoi_t(world().get_player(0)))->self_handle();
		tool = std::make_unique<tool_clear_reservation_t>();
	}

	void TearDown() override
	{
		tool.reset();
		schiene_t::show_reservations = saved_rail;
		strasse_t::show_reservations = saved_road;
		way_test_t::TearDown();
	}

	// Reserves both tiles for the same convoy. A failing ASSERT returns from this helper only, so
	// the calling test still runs on to its own checks.
	void reserve()
	{
		ASSERT_TRUE(near_track->reserve(cnv, ribi_t::south));
		ASSERT_TRUE(far_track->reserve(cnv, ribi_t::south));
	}

	schiene_t *near_track = nullptr;
	schiene_t *far_track = nullptr;
	convoihandle_t cnv;
	std::unique_ptr<tool_t> tool;

private:
	bool saved_rail = false;
	bool saved_road = false;
};

}


// A click on a reserved track releases every tile the convoy holds, for the
// convoy's owner and the public service; another company's click changes
// nothing.
TEST_F(ClearReservation, AConvoysReservationsAreItsOwnersToRelease)
{
	const koord3d clicked = ground(koord(3, 3))->get_pos();
	// The refused company comes first, then the convoy's owner, then the public service. The
	// tracks are reserved anew for each row, so no row profits from the release before it.
	const struct {
		uint8 company;
		bool released;
	} cases[] = { { 3, false }, { 0, true }, { 1, true } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.company);
		reserve();
		const char *result = tool->work(world().get_player(c.company), clicked);
		EXPECT_EQ(near_track->is_reserved(), !c.released);
		EXPECT_EQ(far_track->is_reserved(), !c.released) << "every tile of the convoy goes at once";
		if(c.released) {
			EXPECT_EQ(result, nullptr);
		}
		else {
			ASSERT_NE(result, nullptr);
		}
		// After the refused row the convoy still holds both tiles, and reserve() in the next row
		// must start from free track. After a successful row this is a second release of the same
		// tile, which must do no harm.
		near_track->unreserve(cnv);
		far_track->unreserve(cnv);
	}
	// Without a way nothing happens.
	EXPECT_EQ(tool->work(world().get_player(0), ground(koord(6, 6))->get_pos()), nullptr);
}


// The reservations show while the tool is chosen by a person here.
TEST_F(ClearReservation, ChoosingItShowsTheReservations)
{
	// Both flags start off, so finding them on later proves that init() switched them.
	schiene_t::show_reservations = strasse_t::show_reservations = false;
	// With the script flag set, init() still reports success but leaves the display alone. The
	// same call without that flag turns both displays on, and exit() turns them off again.
	tool->flags = TOOL_FLAG_LOCAL | TOOL_FLAG_SCRIPT;
	EXPECT_TRUE(tool->init(world().get_player(0)));
	EXPECT_FALSE(schiene_t::show_reservations);
	tool->flags = TOOL_FLAG_LOCAL;
	EXPECT_TRUE(tool->init(world().get_player(0)));
	EXPECT_TRUE(schiene_t::show_reservations);
	EXPECT_TRUE(strasse_t::show_reservations);
	EXPECT_TRUE(tool->exit(world().get_player(0)));
	EXPECT_FALSE(schiene_t::show_reservations);
	EXPECT_FALSE(strasse_t::show_reservations);
}


namespace {

// A small flat world on the demo pakset: its townhall, houses, trees and
// city cars.
class LandTool : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		// Stops and descriptors are static, so leftovers of an earlier test are cleared before the
		// paks are read. The paks in turn must be loaded before the world and the city car list
		// are built from them.
		haltestelle_t::destroy_all();
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(32, 32, o);
		// The timeline is switched off before the city car list is built, so the list does not
		// depend on the year of the test world.
		world().get_settings().set_use_timeline(0);
		private_car_t::build_timeline_list(&world());
		ASSERT_FALSE(private_car_t::list_empty());
		// A fixed seed makes the random draws repeatable, such as the kind and age of a planted
		// tree or the shape of a forest.
		setkelrand(4711, 0);
		// Enough to found towns.
		player_t::book_construction_costs(company(), 100 * -world().get_settings().get_cost_found_city(), koord(1, 1), ignore_wt);
	}

	void TearDown() override
	{
		// The world goes first, while the descriptors its houses, roads and trees were made from
		// still exist.
		w.reset();
		haltestelle_t::destroy_all();
		reset_descriptor_registries();
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }
	player_t *public_service() { return world().get_public_player(); }
	// Gives the position at the real height of the surface. The square must be on the map because
	// its ground is dereferenced; rows that test squares off the map build the koord3d by hand
	// instead.
	koord3d at(sint16 x, sint16 y) { return w->surface(koord(x, y))->get_pos(); }
	sint64 balance(player_t *p) { return p->get_finance()->get_account_balance(); }

	// A road of the company on k open to dirs.
	strasse_t *road(koord k, ribi_t::ribi dirs, player_t *owner)
	{
		strasse_t *s = new strasse_t();
		s->set_desc(way_builder_t::get_desc("country_road"));
		w->surface(k)->neuen_weg_bauen(s, dirs, owner);
		return s;
	}

	// Uses a new tool for each call, so nothing carries over from one founding to the next. The
	// height is passed as 0 whatever the ground is, which also allows squares off the map.
	const char *found(player_t *player, koord k)
	{
		tool_add_city_t tool;
		return tool.work(player, koord3d(k, 0));
	}
};

} // namespace


// A city founded on open flat land stands there with its townhall, is the
// public service's and is paid by the founding company.
TEST_F(LandTool, FoundingACityBuildsItsTownhallAndIsPaid)
{
	const sint64 before = balance(company());
	EXPECT_EQ(found(company(), koord(16, 16)), nullptr);
	ASSERT_EQ(world().get_cities().get_count(), 1u);
	stadt_t *city = world().get_cities()[0];
	EXPECT_EQ(city->get_pos(), koord(16, 16));
	EXPECT_TRUE(city->get_has_townhall());
	EXPECT_EQ(city->get_owner(), public_service());
	// The cast of a null result stays null, so the ASSERT below catches a missing building before
	// it is used.
	const gebaeude_t *hall = static_cast<const gebaeude_t *>(w->surface(koord(16, 16))->suche_obj(obj_t::gebaeude));
	ASSERT_NE(hall, nullptr);
	EXPECT_TRUE(hall->is_townhall());
	// Costs are stored as negative amounts, so the change of the balance equals the setting
	// itself. With a cost of -500, a balance of 2000 becomes 1500, and 1500 - 2000 is -500.
	EXPECT_EQ(balance(company()) - before, world().get_settings().get_cost_found_city());
	EXPECT_LT(world().get_settings().get_cost_found_city(), 0) << "founding costs something";

	// The same square a second time: the townhall stands there.
	EXPECT_STREQ(found(company(), koord(16, 16)), "Tile not empty.");
	EXPECT_EQ(world().get_cities().get_count(), 1u);
}


// Unsuitable squares and a poor company found nothing and pay nothing.
TEST_F(LandTool, FoundingACityIsRefusedWhereItCannotStand)
{
	w->set_land(koord(5, 5), 0, slope_t::north);
	// The water level is 0 and the bed lies at -1, so this is deep water.
	w->set_water(koord(8, 8), 0, -1);
	road(koord(11, 11), ribi_t::northsouth, company());
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	player_t *poor = world().get_player(3);
	// Books away the whole balance and one more: a company with 5000 is booked -5001 and ends at
	// -1.
	player_t::book_construction_costs(poor, -balance(poor) - 1, koord(1, 1), ignore_wt);
	// The first four rows use a company with ample money, so only the square can be the reason:
	// slope, water, road, and off the 32 by 32 map, which gets no message. The last row takes a
	// good square, so there only the money can be the reason.
	const struct {
		player_t *player;
		koord k;
		const char *error;
	} cases[] = {
		{ company(), koord(5, 5), "No suitable ground!" },
		{ company(), koord(8, 8), "No suitable ground!" },
		{ company(), koord(11, 11), "No suitable ground!" },
		{ company(), koord(40, 3), "" },
		{ poor, koord(16, 16), "Insufficient funds!" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.k.x << "," << c.k.y);
		const sint64 before = balance(c.player);
		EXPECT_STREQ(found(c.player, c.k), c.error);
		EXPECT_EQ(balance(c.player), before);
	}
	EXPECT_TRUE(world().get_cities().empty());
}


// Without a townhall to build no city is founded.
TEST_F(LandTool, FoundingACityNeedsATownhall)
{
	// The list is static, so a copy is kept and put back for the tests that follow. The check in
	// between is an EXPECT, not an ASSERT, because an early return would skip the restoring line.
	const hausbauer_t::building_list_t halls = hausbauer_t::townhalls;
	hausbauer_t::townhalls.clear();
	EXPECT_STREQ(found(company(), koord(16, 16)), "No suitable ground!");
	hausbauer_t::townhalls = halls;
	EXPECT_TRUE(world().get_cities().empty());
}


// The parameter of the city size tool: a number, bounded either way; no
// number refuses.
TEST(ChangeCitySize, TheParameterIsABoundedNumber)
{
	// Numbers out of range are cut to the limit, not refused: the 20-digit value does not even fit
	// 64 bits and still yields MAX_CHANGE. Text that is no number is refused, and the tooltip then
	// falls back to growing.
	const struct {
		const char *param;
		bool ok;
		sint32 change;
		const char *tooltip;
	} cases[] = {
		{ nullptr, false, 0, "Grow city" },
		{ "", false, 0, "Grow city" },
		{ "many", false, 0, "Grow city" },
		{ "50", true, 50, "Grow city" },
		{ "-20", true, -20, "Shrink city" },
		{ "99999999999999999999", true, tool_change_city_size_t::MAX_CHANGE, "Grow city" },
		{ "-99999999999", true, -tool_change_city_size_t::MAX_CHANGE, "Shrink city" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		sint32 change = 0;
		EXPECT_EQ(tool_change_city_size_t::parse_change(c.param, change), c.ok);
		if(c.ok) {
			EXPECT_EQ(change, c.change);
		}
		tool_change_city_size_t tool;
		tool.default_param = c.param;
		EXPECT_EQ(tool.init(nullptr), c.ok);
		EXPECT_STREQ(tool.get_tooltip(nullptr), c.tooltip);
		// This test founds no city, so even a good parameter such as "50" must be refused here,
		// while "many" already fails as a number.
		EXPECT_NE(tool.work(nullptr, koord3d(1, 1, 0)), nullptr) << "no city, or no number: refused";
	}
}


// Growing takes the raise-land cursor, shrinking the lower-land one.
TEST(ChangeCitySize, TheCursorFollowsTheSign)
{
	log_capture_t log;
	// Creates the tools in general_tool, which the next two lines dereference. The two cursor
	// values are arbitrary but different, so the copied one tells which tool it came from.
	tool_t::init_menu();
	tool_t::general_tool[TOOL_RAISE_LAND]->cursor = 11;
	tool_t::general_tool[TOOL_LOWER_LAND]->cursor = 22;
	// Zero falls on the shrinking side: a change must be above 0 to get the raise-land cursor.
	const struct {
		const char *param;
		image_id cursor;
	} cases[] = { { "1", 11 }, { "0", 22 }, { "-7", 22 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param);
		tool_change_city_size_t tool;
		tool.default_param = c.param;
		EXPECT_TRUE(tool.init(nullptr));
		EXPECT_EQ(tool.cursor, c.cursor);
	}
	tool_t::exit_menu();
}


// The nearest city grows by the citizens asked for, or shrinks; its weight
// as a target of the others follows.
TEST_F(LandTool, TheNearestCityGrowsOrShrinks)
{
	ASSERT_EQ(found(company(), koord(8, 8)), nullptr);
	ASSERT_EQ(found(company(), koord(24, 24)), nullptr);
	ASSERT_EQ(world().get_cities().get_count(), 2u);
	// The cities stand at (8,8) and (24,24), so a click on (9,9) has to pick the first. The ASSERT
	// below makes sure that two different cities are compared.
	stadt_t *near = world().find_nearest_city(koord(9, 9));
	stadt_t *other = world().find_nearest_city(koord(23, 23));
	ASSERT_NE(near, other);
	const sint32 before = near->get_inhabitants();
	const sint32 other_before = other->get_inhabitants();

	tool_change_city_size_t tool;
	tool.default_param = "200";
	EXPECT_EQ(tool.work(company(), koord3d(9, 9, 0)), nullptr);
	// For growth the test asks only for more inhabitants than before, while the shrinking by 50
	// further down is checked to the citizen.
	EXPECT_GT(near->get_inhabitants(), before);
	EXPECT_EQ(other->get_inhabitants(), other_before);
	// Looks from the other city, whose target list must be updated although it did not change size
	// itself. With two cities in the world the count is 2, the city itself included; a higher
	// count would mean that the resized one was added again without removing its old entry.
	const weighted_vector_tpl<stadt_t *> &targets = other->get_target_cities();
	ASSERT_TRUE(targets.is_contained(near));
	EXPECT_EQ(targets.get_count(), 2u) << "each city once";

	const sint32 grown = near->get_inhabitants();
	tool.default_param = "-50";
	EXPECT_EQ(tool.work(company(), koord3d(9, 9, 0)), nullptr);
	EXPECT_EQ(near->get_inhabitants(), grown - 50);
	// The parser cuts this to -MAX_CHANGE. Whatever is left to take away, the number of
	// inhabitants must not fall below zero.
	tool.default_param = "-99999999999";
	EXPECT_EQ(tool.work(company(), koord3d(9, 9, 0)), nullptr);
	EXPECT_GE(near->get_inhabitants(), 0);
	EXPECT_EQ(other->get_target_cities().get_count(), 2u);
}


// A city car goes on a straight road only, one at a time, or 100 with shift.
TEST_F(LandTool, CityCarsGoOnStraightFreeRoads)
{
	road(koord(4, 4), ribi_t::northsouth, company());
	// The directions decide the shape: north and east together form a bend, north alone a dead
	// end, and two opposite directions a straight road.
	road(koord(6, 4), ribi_t::northeast, company());
	road(koord(8, 4), ribi_t::north, company());
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	road(koord(10, 4), ribi_t::eastwest, world().get_player(3));
	road(koord(12, 4), ribi_t::eastwest, company());
	// Counts the road users on a square by adding each comparison as 0 or 1.
	const auto cars = [&](koord k) {
		int n = 0;
		const grund_t *gr = w->surface(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			n += gr->obj_bei(i)->get_typ() == obj_t::road_user;
		}
		return n;
	};
	// The order matters: the car placed by the first row is what makes the second row fail. The
	// shift row has a straight road of its own, so its count is exactly 100.
	const struct {
		koord k;
		uint8 flags;
		bool placed;
		int count;
	} cases[] = {
		{ koord(4, 4), 0, true, 1 },
		{ koord(4, 4), 0, false, 1 },   // one stands there already
		{ koord(6, 4), 0, false, 0 },   // bend
		{ koord(8, 4), 0, false, 0 },   // end
		{ koord(10, 4), 0, false, 0 },  // another's road
		{ koord(12, 4), TOOL_FLAG_SHIFT, true, 100 },
		{ koord(14, 4), 0, false, 0 },  // no road
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.k.x << "," << c.k.y);
		tool_add_citycar_t tool;
		tool.flags = c.flags;
		const char *result = tool.work(company(), at(c.k.x, c.k.y));
		if(c.placed) {
			EXPECT_EQ(result, nullptr);
		}
		else {
			EXPECT_STREQ(result, "");
		}
		EXPECT_EQ(cars(c.k), c.count);
	}
	// The road at (4,4) lies at height 0. The tool must not fall back to it when the click names
	// height 5.
	tool_add_citycar_t tool;
	EXPECT_STREQ(tool.work(company(), koord3d(4, 4, 5)), "") << "no ground at that height";
}


// A label takes the tile's text and is paid; a tile with a text, or
// another's building, takes none.
TEST_F(LandTool, ALabelMarksAFreeTileOnce)
{
	// The house is built without an owner. It still refuses the label, with the same text as a
	// square that belongs to someone else.
	gebaeude_t *house = hausbauer_t::build(nullptr, at(12, 12), 0, hausbauer_t::get_desc("Cottage"));
	ASSERT_NE(house, nullptr);
	road(koord(14, 12), ribi_t::northsouth, public_service());
	const char *const not_owner = "Das Feld gehoert\neinem anderen Spieler\n";
	// The second row meets the text left by the first and must not replace it, which is checked
	// again after the loop. A null parameter still sets a label, with an empty text instead of
	// none. The last square is off the map and gets the owner message too.
	const struct {
		koord k;
		const char *param;
		const char *result;
	} cases[] = {
		{ koord(4, 4), "Meeting point", nullptr },
		{ koord(4, 4), "Again", not_owner },
		{ koord(6, 6), nullptr, nullptr },
		{ koord(12, 12), "House", not_owner },
		{ koord(14, 12), "Road", not_owner },
		{ koord(40, 1), "Off", not_owner },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.k.x << "," << c.k.y);
		tool_marker_t tool;
		tool.default_param = c.param;
		const sint64 before = balance(company());
		// The position is built by hand because at() would need a ground, and (40,1) has none.
		const char *result = tool.work(company(), koord3d(c.k, 0));
		if(c.result == nullptr) {
			EXPECT_EQ(result, nullptr);
			// A label costs as much as buying the land under it.
			EXPECT_EQ(balance(company()) - before, world().get_settings().get_cost_buy_land());
			ASSERT_NE(w->surface(c.k)->get_text(), nullptr);
			EXPECT_STREQ(w->surface(c.k)->get_text(), c.param ? c.param : "");
			EXPECT_NE(w->surface(c.k)->suche_obj(obj_t::label), nullptr);
		}
		else {
			EXPECT_STREQ(result, c.result);
			EXPECT_EQ(balance(company()), before);
		}
	}
	EXPECT_STREQ(w->surface(koord(4, 4))->get_text(), "Meeting point");
	// The public service may label another's road.
	tool_marker_t tool;
	EXPECT_EQ(tool.work(public_service(), at(14, 12)), nullptr);
}


// Locking a local game needs a public service with a password; the unlock
// state of every company is reset either way.
TEST_F(LandTool, LockingTheGameNeedsAProtectedPublicService)
{
	ASSERT_FALSE(env_t::networkmode);
	world().get_settings().set_allow_player_change(true);
	player_t::pwd_hash_t hash{};
	hash[0] = 7;
	company()->set_password_hash(hash);
	// The company is opened first, so finding it locked after the refused attempt proves that the
	// tool reset it.
	company()->unlock(true);
	tool_lock_game_t tool;
	EXPECT_TRUE(tool.init(company()));
	EXPECT_STREQ(tool.work(public_service(), koord3d::invalid),
		"In order to lock the game, you have to protect the public player by password!");
	EXPECT_TRUE(company()->is_locked()) << "the entered password is forgotten";
	EXPECT_TRUE(world().get_settings().get_allow_player_change());

	public_service()->set_password_hash(hash);
	// Opened again for the same reason: the check below must see the lock return through the tool,
	// not a state left from before.
	public_service()->unlock(true);
	EXPECT_EQ(tool.work(public_service(), koord3d::invalid), nullptr);
	EXPECT_FALSE(world().get_settings().get_allow_player_change());
	EXPECT_TRUE(public_service()->is_locked());
	// Once changing players is forbidden, the tool refuses the public service as well, so the lock
	// cannot be applied twice.
	EXPECT_STREQ(tool.work(public_service(), koord3d::invalid), "Only public player can lock games!");
	world().get_settings().set_allow_player_change(true);
}


namespace {

// The trees standing on a square.
std::vector<const baum_t *> trees_on(const grund_t *gr)
{
	// The pointers refer to the trees on the map and are good only as long as those trees stand.
	std::vector<const baum_t *> trees;
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		if(gr->obj_bei(i)->get_typ() == obj_t::baum) {
			trees.push_back(static_cast<const baum_t *>(gr->obj_bei(i)));
		}
	}
	return trees;
}

} // namespace


// The parameter chooses the kind, whether it must suit the square's climate
// and whether it is new; without one a new tree of the climate is drawn.
// Each tree planted is paid, a refusal costs nothing.
TEST_F(LandTool, PlantingATreeFollowsTheParameter)
{
	// The demo kinds: Oak grows in temperate land but not in arctic land,
	// Spruce in both; neither in the desert.
	world().set_climate(koord(20, 4), arctic_climate);
	world().set_climate(koord(22, 4), arctic_climate);
	world().set_climate(koord(24, 4), desert_climate);
	world().set_climate(koord(26, 4), desert_climate);
	// The first character '0' asks for a suitable climate, while '1' and 'x' skip that check. The
	// second is about age, the third is skipped, and the name starts at the fourth: "0x?Spruce"
	// gives "Spruce". So "00 Oak" fails on arctic land where "10 Oak" succeeds. An unknown name,
	// an empty name and a parameter too short to hold one are refused, and so is a random draw in
	// the desert, where no kind grows.
	const struct {
		koord k;
		const char *param;
		bool planted;
		const char *kind;
	} cases[] = {
		{ koord(2, 4), nullptr, true, nullptr },
		{ koord(3, 4), "", true, nullptr },
		{ koord(4, 4), "00 Oak", true, "Oak" },
		{ koord(5, 4), "0x?Spruce", true, "Spruce" },
		{ koord(20, 4), "00 Oak", false, nullptr },
		{ koord(22, 4), "10 Oak", true, "Oak" },
		{ koord(24, 4), nullptr, false, nullptr },
		{ koord(26, 4), "x0 Spruce", true, "Spruce" },
		{ koord(6, 4), "00 Maple", false, nullptr },
		{ koord(7, 4), "00 ", false, nullptr },
		{ koord(8, 4), "00", false, nullptr },
		{ koord(9, 4), "0", false, nullptr },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.k.x << "," << c.k.y << " " << (c.param ? c.param : "(none)"));
		tool_plant_tree_t tool;
		tool.default_param = c.param;
		const sint64 before = balance(company());
		// The height 3 is wrong on purpose of the check: the ground lies at 0, and the tree must
		// still land on the surface of that square.
		const char *result = tool.work(company(), koord3d(c.k, 3));
		const std::vector<const baum_t *> trees = trees_on(w->surface(c.k));
		if(!c.planted) {
			EXPECT_STREQ(result, "");
			EXPECT_TRUE(trees.empty());
			EXPECT_EQ(balance(company()), before);
			continue;
		}
		EXPECT_EQ(result, nullptr);
		ASSERT_EQ(trees.size(), 1u);
		ASSERT_NE(trees[0]->get_desc(), nullptr);
		if(c.kind) {
			EXPECT_STREQ(trees[0]->get_desc()->get_name(), c.kind);
		}
		else {
			// The kind is drawn at random here, so the test can ask only that it suits the
			// climate.
			EXPECT_TRUE(trees[0]->get_desc()->is_allowed_climate(world().get_climate(c.k)));
		}
		EXPECT_EQ(trees[0]->get_age(), 0u) << "a new tree";
		// Planting is charged at the setting for removing a tree.
		EXPECT_EQ(balance(company()) - before, world().get_settings().get_cost_remove_tree());
	}
	EXPECT_LT(world().get_settings().get_cost_remove_tree(), 0) << "planting costs something";

	// A second character '1' gives the tree a random age.
	tool_plant_tree_t tool;
	tool.default_param = "01 Oak";
	// A random age may also be 0, so one older tree among the ten is enough. Each tree gets its
	// own square, from x = 2 to 11.
	bool older = false;
	for(sint16 x = 2; x < 12; x++) {
		ASSERT_EQ(tool.work(company(), at(x, 8)), nullptr);
		const std::vector<const baum_t *> trees = trees_on(w->surface(koord(x, 8)));
		ASSERT_EQ(trees.size(), 1u);
		older |= trees[0]->get_age() > 0;
	}
	EXPECT_TRUE(older);
}


// Off the map nothing happens; disabled trees are planted by the public
// service only; a poor company plants none.
TEST_F(LandTool, PlantingATreeIsRefusedToWhoMayNotPlant)
{
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	player_t *poor = world().get_player(3);
	player_t::book_construction_costs(poor, -balance(poor) - 1, koord(1, 1), ignore_wt);
	tool_plant_tree_t tool;
	// A click beyond either edge of the map gives null, not an error text.
	EXPECT_EQ(tool.work(company(), koord3d(40, 2, 0)), nullptr);
	EXPECT_EQ(tool.work(company(), koord3d(-1, 2, 0)), nullptr);

	// The first two rows differ only in the player, the last two only in the money, so each pair
	// isolates one rule.
	const struct {
		bool no_trees;
		player_t *player;
		const char *result;
	} cases[] = {
		{ true, company(), "Trees disabled!" },
		{ true, public_service(), nullptr },
		{ false, poor, "Insufficient funds!" },
		{ false, company(), nullptr },
	};
	sint16 x = 2;
	for(const auto &c : cases) {
		SCOPED_TRACE(x);
		world().get_settings().set_no_trees(c.no_trees);
		const sint64 before = balance(c.player);
		const char *result = tool.work(c.player, at(x, 12));
		if(c.result) {
			EXPECT_STREQ(result, c.result);
			EXPECT_TRUE(trees_on(w->surface(koord(x, 12))).empty());
			EXPECT_EQ(balance(c.player), before);
		}
		else {
			EXPECT_EQ(result, nullptr);
			EXPECT_EQ(trees_on(w->surface(koord(x, 12))).size(), 1u);
		}
		// Each row gets a fresh square, so a tree planted earlier cannot be counted for a later
		// row.
		x++;
	}
	world().get_settings().set_no_trees(false);
}


// Dragging the tree tool plants on every square passed over.
TEST_F(LandTool, DraggingTheTreeToolPlantsAlongTheWay)
{
	tool_plant_tree_t tool;
	ASSERT_TRUE(tool.move_has_effects());
	const sint64 before = balance(company());
	for(sint16 x = 4; x < 8; x++) {
		// No work() call comes before: each move plants and charges by itself, which makes four
		// trees and four charges for x = 4 to 7.
		EXPECT_EQ(tool.move(company(), 1, at(x, 20)), nullptr);
		EXPECT_EQ(trees_on(w->surface(koord(x, 20))).size(), 1u) << x;
	}
	EXPECT_EQ(balance(company()) - before, 4 * world().get_settings().get_cost_remove_tree());
}


namespace {

// Makes the inner steps of the two-click tool callable from the tests and exposes the number of
// preview markers.
struct forest_tool_t : tool_forest_t
{
	using tool_forest_t::do_work;
	using tool_forest_t::mark_tiles;
	using tool_forest_t::is_valid_pos;
	uint32 markers() const { return preview_markers.get_count(); }
};

} // namespace


// Two clicks plant a forest inside their rectangle, densest in its middle;
// every tree is paid. The preview marks each square of the rectangle.
TEST_F(LandTool, AForestGrowsInsideTheDraggedRectangle)
{
	forest_tool_t tool;
	ASSERT_TRUE(tool.init(company()));
	const char *error = nullptr;
	// The invalid start means that no first click has been made, and the square may then serve
	// only as an end of the rectangle.
	EXPECT_EQ(tool.is_valid_pos(company(), at(4, 4), error, koord3d::invalid), POS_VALID_ENDPOINT)
		<< "a single click never plants";

	// The corners are given from high to low, so the tool has to sort them. The columns 10 to 14
	// and the rows 12 to 16 make 5 * 5 = 25 markers.
	tool.mark_tiles(company(), at(14, 16), at(10, 12));
	EXPECT_EQ(tool.markers(), 25u);
	tool.cleanup(true);
	EXPECT_EQ(tool.markers(), 0u);

	const sint64 before = balance(company());
	// The empty text is no refusal here: the tool has stored the first corner and waits for the
	// second, so nothing is paid yet.
	EXPECT_STREQ(tool.work(company(), at(14, 16)), "") << "the first click only starts";
	EXPECT_EQ(balance(company()), before);
	EXPECT_EQ(tool.work(company(), at(10, 12)), nullptr);

	// The whole map is searched, so a tree outside the rectangle is noticed too. The number of
	// trees is random, and the expected cost is therefore worked out from the count.
	size_t total = 0;
	for(sint16 y = 0; y < 32; y++) {
		for(sint16 x = 0; x < 32; x++) {
			const size_t n = trees_on(w->surface(koord(x, y))).size();
			const bool inside = x >= 10 && x <= 14 && y >= 12 && y <= 16;
			if(!inside) {
				EXPECT_EQ(n, 0u) << x << "," << y;
			}
			total += n;
		}
	}
	EXPECT_GT(trees_on(w->surface(koord(12, 14))).size(), 0u) << "the middle is wooded";
	EXPECT_GT(total, 0u);
	// The cast keeps the product signed, because the cost per tree is negative.
	EXPECT_EQ(balance(company()) - before, (sint64)total * world().get_settings().get_cost_remove_tree());
}


// The corners may lie at any address (a koord3d is packed, and a tool's own
// start follows other members): the forest reads them without binding a
// reference to a misaligned field (the sanitizer build reports one), and
// plants the same forest either way.
TEST_F(LandTool, AForestFromCornersAtOddAddressesIsTheSame)
{
	// The single char moves the first corner to offset 1, as the packed koord3d asks for no
	// alignment. If that type ever became aligned, padding would move the corner to an even offset
	// and the static_assert below would stop the build instead of letting the test lose its point.
	struct odd_corners_t
	{
		char pad;
		koord3d start, end;
	};
	static_assert(offsetof(odd_corners_t, start) % 2 == 1, "the first corner must be misaligned");
	odd_corners_t corners{ 0, at(14, 16), at(10, 12) };
	forest_tool_t tool;
	ASSERT_TRUE(tool.init(company()));
	// Calls do_work() directly, so the misaligned corners reach it as they lie in the struct,
	// without passing through the two clicks.
	EXPECT_EQ(tool.do_work(company(), corners.start, corners.end), nullptr);
	size_t planted = 0;
	for(sint16 y = 0; y < 32; y++) {
		for(sint16 x = 0; x < 32; x++) {
			const size_t n = trees_on(w->surface(koord(x, y))).size();
			if(n) {
				EXPECT_TRUE(x >= 10 && x <= 14 && y >= 12 && y <= 16) << x << "," << y;
			}
			planted += n;
		}
	}
	EXPECT_GT(planted, 0u);
}

// Without tree kinds neither tree tool can be chosen or shows an icon.
TEST_F(LandTool, TheTreeToolsNeedTreeKinds)
{
	tool_plant_tree_t plant;
	forest_tool_t forest;
	// Any number other than NO_IMAGE will do; it shows whether get_icon() passes the tool's own
	// icon on.
	plant.icon = forest.icon = 7;
	EXPECT_TRUE(plant.init(company()));
	EXPECT_TRUE(forest.init(company()));
	EXPECT_EQ(plant.get_icon(company()), 7u);
	EXPECT_EQ(forest.get_icon(company()), 7u);

	// Removes the tree kinds while both tools are already initialised, so init() and get_icon()
	// have to look at the current state rather than remember the earlier answer.
	baum_t::reset();
	EXPECT_FALSE(plant.init(company()));
	EXPECT_FALSE(forest.init(company()));
	EXPECT_EQ(plant.get_icon(company()), NO_IMAGE);
	EXPECT_EQ(forest.get_icon(company()), NO_IMAGE);
	plant.default_param = "00 Oak";
	EXPECT_STREQ(plant.work(company(), at(4, 4)), "");
	plant.default_param = nullptr;
	EXPECT_STREQ(plant.work(company(), at(4, 4)), "");
	const sint64 before = balance(company());
	// Unlike the single tree tool, the forest tool reports success without tree kinds, but it
	// plants nothing and charges nothing. The square (6,6) checked below is the middle of the
	// rectangle.
	EXPECT_EQ(forest.do_work(company(), at(4, 4), at(8, 8)), nullptr);
	EXPECT_EQ(balance(company()), before);
	EXPECT_TRUE(trees_on(w->surface(koord(6, 6))).empty());
}


namespace {

// A world with a two-tile city house "Villa" and a one-tile "Hut".
class BuyHouse : public pak_world_test_t
{
protected:
	void SetUp() override
	{
		pak_world_test_t::SetUp();
		reset_factory_registries();
		std::vector<pak_node_t> nodes;
		// The Villa covers 2 by 1 tiles, so a click on either half can be tested.
		nodes.push_back(uniform_building_node("Villa", building_desc_t::city_residential, 2, 1, 1, 0, 3));
		// A building that is owned by a company but is no city house, needed for the refusals.
		nodes.push_back(uniform_building_node("HQ", building_desc_t::headquarter));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 16, o);
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }

	// Gives null on a square without a building, so callers that use the result must know that a
	// house stands there.
	gebaeude_t *tile_at(koord k) { return static_cast<gebaeude_t *>(w->surface(k)->suche_obj(obj_t::gebaeude)); }

	// Builds an unowned Villa whose first tile is k and whose second lies one square to the east.
	gebaeude_t *villa(koord k)
	{
		gebaeude_t *gb = hausbauer_t::build(nullptr, w->surface(k)->get_pos(), 0, hausbauer_t::get_desc("Villa"));
		EXPECT_NE(gb, nullptr);
		return gb;
	}
};

} // namespace


// A click on any tile of a city house buys the whole house, and nothing of
// the same kind of house next to it; its maintenance goes to the buyer.
TEST_F(BuyHouse, TheWholeClickedHouseIsBought)
{
	// The two houses touch and fill x = 4 to 7 without a gap, so a purchase that spread to equal
	// neighbouring tiles would be caught at (6,4).
	villa(koord(4, 4));
	villa(koord(6, 4));
	// The upkeep of one Villa tile is three times the basic building maintenance. Two tiles make 2
	// * m, six times the setting.
	const sint64 m = (sint64)world().get_settings().get_maintenance_building() * 3;
	const sint64 before = company()->get_finance()->get_maintenance(TT_ALL);
	tool_buy_house_t tool;
	// The second tile of the first villa.
	EXPECT_EQ(tool.work(company(), w->surface(koord(5, 4))->get_pos()), nullptr);
	EXPECT_EQ(tile_at(koord(4, 4))->get_owner(), company());
	EXPECT_EQ(tile_at(koord(5, 4))->get_owner(), company());
	EXPECT_EQ(tile_at(koord(6, 4))->get_owner(), nullptr) << "the neighbour stays unowned";
	EXPECT_EQ(tile_at(koord(7, 4))->get_owner(), nullptr);
	EXPECT_EQ(company()->get_finance()->get_maintenance(TT_ALL) - before, 2 * m);
	// Bought already.
	EXPECT_STREQ(tool.work(company(), w->surface(koord(4, 4))->get_pos()), "");
	// A second purchase by the owner must not book the maintenance again.
	EXPECT_EQ(company()->get_finance()->get_maintenance(TT_ALL) - before, 2 * m);
}


// What cannot be bought.
TEST_F(BuyHouse, OnlyAnotherOwnersCityHouseCanBeBought)
{
	villa(koord(4, 8));
	hausbauer_t::build(company(), w->surface(koord(10, 10))->get_pos(), 0, hausbauer_t::get_desc("HQ"));
	ASSERT_EQ(world().init_new_player(3, 1), nullptr);
	tool_buy_house_t other;
	// Company 3 buys the Villa first. The table relies on this: company 0 then meets a house that
	// belongs to someone else.
	ASSERT_EQ(other.work(world().get_player(3), w->surface(koord(4, 8))->get_pos()), nullptr);
	const char *const not_owner = "Das Feld gehoert\neinem anderen Spieler\n";
	const struct {
		player_t *player;
		koord k;
		const char *result;
	} cases[] = {
		{ world().get_public_player(), koord(4, 8), "" },
		{ company(), koord(4, 8), not_owner },   // another company's now
		{ company(), koord(10, 10), not_owner }, // no city building
		{ company(), koord(2, 2), not_owner },   // no building
		{ company(), koord(30, 2), "" },         // off the map
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.k.x << "," << c.k.y);
		tool_buy_house_t tool;
		EXPECT_STREQ(tool.work(c.player, koord3d(c.k, 0)), c.result);
	}
	// None of the refused attempts may have changed the owner.
	EXPECT_EQ(tile_at(koord(4, 8))->get_owner(), world().get_player(3));
}


// The climate tool's parameter: a number 0 to 7, nothing else.
TEST(SetClimate, TheParameterIsAClimateNumber)
{
	// The whole text must be a number in range: "3x" is refused, and so is the 20-digit value,
	// which the city size tool would cut to its limit.
	const struct {
		const char *param;
		bool ok;
		climate cl;
	} cases[] = {
		{ nullptr, false, water_climate }, { "", false, water_climate }, { "8", false, water_climate },
		{ "-1", false, water_climate }, { "3x", false, water_climate }, { "99999999999999999999", false, water_climate },
		{ "0", true, water_climate }, { "4", true, temperate_climate }, { "7", true, arctic_climate },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param ? c.param : "(none)");
		// Starts with a climate that no good row expects, so a match proves that the parser wrote
		// its result.
		climate cl = desert_climate;
		EXPECT_EQ(tool_set_climate_t::parse_climate(c.param, cl), c.ok);
		if(c.ok) {
			EXPECT_EQ(cl, c.cl);
		}
		tool_set_climate_t tool;
		tool.default_param = c.param;
		if(!c.ok) {
			EXPECT_FALSE(tool.init(nullptr));
		}
		EXPECT_NE(tool.get_tooltip(nullptr), nullptr);
	}
}


namespace {

// Makes the step that changes the squares callable with both corners, without two clicks.
struct climate_tool_t : tool_set_climate_t
{
	using tool_set_climate_t::do_work;
};

} // namespace


// Land takes the climate, paid per square; water is made only where it
// cannot run off, land only from water lying on its bed.
TEST_F(LandTool, TheClimateToolChangesTheSquaresThatQualify)
{
	// Lowers the eastern neighbour of (20,20), so that water made there could run off.
	w->set_land(koord(21, 20), -1);
	w->set_water(koord(25, 25), 0, 0);
	// Here the bed lies one below the water level, while at (25,25) both are 0. That difference
	// decides which of the two squares can become land.
	w->set_water(koord(27, 27), 0, -1);
	climate_tool_t tool;

	tool.default_param = "7";
	sint64 before = balance(company());
	EXPECT_EQ(tool.do_work(company(), at(2, 2), at(3, 4)), nullptr);
	for(sint16 x = 2; x <= 3; x++) {
		for(sint16 y = 2; y <= 4; y++) {
			EXPECT_EQ(world().get_climate(koord(x, y)), arctic_climate);
		}
	}
	EXPECT_NE(world().get_climate(koord(4, 4)), arctic_climate);
	// The corners (2,2) and (3,4) span 2 * 3 = 6 squares, each charged once.
	EXPECT_EQ(balance(company()) - before, 6 * world().get_settings().get_cost_alter_climate());

	tool.default_param = "0";
	before = balance(company());
	// An invalid second corner limits the work to the single square of the first.
	EXPECT_EQ(tool.do_work(company(), at(10, 10), koord3d::invalid), nullptr);
	EXPECT_TRUE(w->surface(koord(10, 10))->is_water()) << "no lower neighbour: flooded";
	EXPECT_EQ(w->surface(koord(10, 10))->get_hoehe(), 0);
	EXPECT_EQ(tool.do_work(company(), at(20, 20), koord3d::invalid), nullptr);
	EXPECT_FALSE(w->surface(koord(20, 20))->is_water()) << "a lower neighbour: stays land";
	// Two squares were tried but one charge is expected: the square that stayed land costs
	// nothing.
	EXPECT_EQ(balance(company()) - before, world().get_settings().get_cost_alter_climate());

	tool.default_param = "4";
	EXPECT_EQ(tool.do_work(company(), at(25, 25), koord3d::invalid), nullptr);
	EXPECT_FALSE(w->surface(koord(25, 25))->is_water()) << "water on its bed becomes land";
	EXPECT_EQ(world().get_climate(koord(25, 25)), temperate_climate);
	EXPECT_EQ(tool.do_work(company(), at(27, 27), koord3d::invalid), nullptr);
	EXPECT_TRUE(w->surface(koord(27, 27))->is_water()) << "deep water stays";

	// A number outside 0 to 7 is refused before any square is changed or paid.
	tool.default_param = "9";
	before = balance(company());
	EXPECT_STREQ(tool.do_work(company(), at(2, 2), at(3, 3)), "");
	EXPECT_EQ(balance(company()), before);
}


namespace {

// A flat world with two one-tile factories without descriptor (consumers
// of power): one at (5, 5), one at (2, 9) next to a slope.
class Transformer : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	// Clears the static power state: the nets and the two kinds of transformer. It runs before the
	// world is built and again after it is gone, so no test sees the transformers of another.
	static void reset_power()
	{
		powernet_t::new_world();
		pumpe_t::new_world();
		senke_t::new_world();
	}

	void SetUp() override
	{
		reset_power();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(12, 12, o);
		for(koord k : { koord(5, 5), koord(2, 9) }) {
			// Neither an owner nor a descriptor is given; the transformer test needs only a
			// factory at that position.
			w->world().add_fab(new fabrik_t(koord3d(k, 0), nullptr, nullptr));
		}
		// Puts a slope beside the second factory, so that the ground and not the distance is the
		// reason for the refusal there.
		w->set_land(koord(3, 9), 0, slope_t::north);
		w->configure(dir, "allow_underground_transformers = 0\n");
	}

	void TearDown() override
	{
		w.reset();
		reset_power();
	}

	player_t *company() { return w->world().get_player(0); }
};

} // namespace


// A square must be next to a factory, flat, above ground while the setting forbids otherwise, and
// the factory must not have a transformer yet. A successful click builds a senke and books the
// transformer cost, a refused one leaves the balance alone.
TEST_F(Transformer, OneTransformerGoesOnFlatLandNextToAFactory)
{
	const char *const not_underground = "Cannot built this station/building\nin underground mode here.";
	// The second row depends on the first: both squares touch the factory at (5,5), which is
	// already supplied by then. The underground row lies beside the factory at (2,9), so only its
	// height of -1 speaks against it. A square off the 12 by 12 map is reported like one without a
	// factory.
	const struct {
		koord3d pos;
		const char *result;
	} cases[] = {
		{ koord3d(5, 6, 0), nullptr },
		{ koord3d(5, 4, 0), "Only one transformer per factory!" },
		{ koord3d(9, 9, 0), "Transformer only next to factory!" },
		{ koord3d(3, 9, 0), "Transformer only on flat bare land!" },
		{ koord3d(1, 9, -1), not_underground },
		{ koord3d(30, 3, 0), "Transformer only next to factory!" },
	};
	// Confirms that the text given to configure() reached the settings, since the underground row
	// depends on it.
	ASSERT_FALSE(w->world().get_settings().get_allow_underground_transformers());
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << "," << (int)c.pos.z);
		tool_transformer_t tool;
		const sint64 before = company()->get_finance()->get_account_balance();
		const char *result = tool.work(company(), c.pos);
		if(c.result == nullptr) {
			EXPECT_EQ(result, nullptr);
			const grund_t *gr = w->surface(c.pos.get_2d());
			EXPECT_NE(gr->suche_obj(obj_t::senke), nullptr);
			EXPECT_EQ(company()->get_finance()->get_account_balance() - before,
				w->world().get_settings().get_cost_transformer());
		}
		else {
			EXPECT_STREQ(result, c.result);
			EXPECT_EQ(company()->get_finance()->get_account_balance(), before);
		}
	}
	// The first factory got its transformer, while both attempts beside the second were refused
	// and must not have left it marked as connected.
	EXPECT_TRUE(fabrik_t::get_fab(koord(5, 5))->is_transformer_connected());
	EXPECT_FALSE(fabrik_t::get_fab(koord(2, 9))->is_transformer_connected());
}

/*
 * Checks how way objects such as overhead lines and fences are registered, drawn, joined, saved
 * and removed, and what they do to the way below them. The registry tests read generated pak nodes
 * and query the static tables of wayobj_t without a map, while the map tests start from a world
 * with one rail and one road type. Lines get onto the map either through place_line(), which takes
 * the directions it is given, or through extend_wayobj(), which also deals with an existing line,
 * the costs and the neighbours. A line without a way is only counted as unfit when its image is
 * calculated, and remove_unfit() takes it away later.
 */
#include "obj/wayobj.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "boden/brueckenboden.h"
#include "boden/tunnelboden.h"
#include "boden/wege/strasse.h"
#include "dataobj/scenario.h"
#include "kelmenu.h"
#include "keltool.h"
#include "descriptor/way_obj_desc.h"
#include "obj/bruecke.h"
#include "obj/tunnel.h"
#include "obj/way_structures_fixture.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/toolbar_doubles.h"
#include "support/way_paks.h"
#include "utils/log.h"

namespace {

class WayObjRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// Builds the record of one type. The waytype says along which ways it runs, while "own" says
	// what it is itself: overheadlines_wt for a line, 0 for a fence. Dates are counted in months,
	// year * 12, so the defaults are 22800 and 35988 and fit into 16 bits.
	static pak_node_t line(const char *name, uint8 waytype, uint8 own, uint32 speed, uint16 intro = 1900 * 12, uint16 retire = 2999 * 12)
	{
		pak_way_obj_t obj;
		obj.name = name;
		obj.fields.waytype = waytype;
		obj.fields.own_wtype = own;
		obj.fields.topspeed = speed;
		obj.fields.intro_date = intro;
		obj.fields.retire_date = retire;
		return pak_way_obj_node(obj);
	}
};

} // namespace


TEST_F(WayObjRegistry, TheDefaultOverheadLineIsTheFastestAlongTracks)
{
	// Two candidates drop out although they are faster than 250: the fence is no overhead line,
	// and the "tram catenary" is registered for roads whatever its name says. Of the two left, 250
	// beats 120.
	read_nodes(dir, {
		line("slow catenary", track_wt, overheadlines_wt, 120),
		line("fast catenary", track_wt, overheadlines_wt, 250),
		line("faster fence", track_wt, 0, 400),
		line("tram catenary", road_wt, overheadlines_wt, 300),
	});
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	ASSERT_NE(wayobj_t::default_oberleitung, nullptr);
	EXPECT_STREQ(wayobj_t::default_oberleitung->get_name(), "fast catenary");
}

TEST_F(WayObjRegistry, WithoutOverheadLinesThereIsNoDefaultAndAnEmptyTableIsAWarning)
{
	log_capture_t log;
	// An empty table still counts as loaded; it only leaves a warning in the log and no default
	// line.
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	EXPECT_EQ(wayobj_t::default_oberleitung, nullptr);
	EXPECT_TRUE(log.contains("No obj found - may crash when loading catenary.")) << log.text();

	// With a fence the table is no longer empty, but a fence cannot become the default line.
	read_nodes(dir, { line("fence", track_wt, 0, 100) });
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	EXPECT_EQ(wayobj_t::default_oberleitung, nullptr);
}

TEST_F(WayObjRegistry, OverheadLinesAreFoundByWaytypeAndDate)
{
	read_nodes(dir, {
		line("old catenary", track_wt, overheadlines_wt, 100, 1900 * 12, 1950 * 12),
		line("road wires", road_wt, overheadlines_wt, 60),
		line("rail fence", track_wt, 0, 100),
	});
	// Month 0 switches the date check off, since the old catenary is found there although it
	// appears only in month 22800. The retirement month is already outside the range: 1949 * 12
	// finds the type, 1950 * 12 does not. The rail fence is still available then, so the null
	// result also shows that fences are passed over.
	const struct { waytype_t wt; uint16 month; const char *found; } cases[] = {
		{ track_wt, 0, "old catenary" },
		{ track_wt, 1949 * 12, "old catenary" },
		{ track_wt, 1950 * 12, nullptr },  // retired
		{ road_wt, 1960 * 12, "road wires" },
		{ water_wt, 0, nullptr },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.month);
		const way_obj_desc_t *desc = wayobj_t::get_overhead_line(c.wt, c.month);
		if(c.found) {
			ASSERT_NE(desc, nullptr);
			EXPECT_STREQ(desc->get_name(), c.found);
		}
		else {
			EXPECT_EQ(desc, nullptr);
		}
	}
	EXPECT_EQ(wayobj_t::find_desc("unknown"), nullptr);
	// A null name is a valid question and gives no type.
	EXPECT_EQ(wayobj_t::find_desc(nullptr), nullptr);
}

TEST_F(WayObjRegistry, ALaterTypeOfTheSameNameReplacesTheEarlier)
{
	// The notices collect in the log object, and the comparison below expects exactly one. They
	// are cleared here for that reason and again at the end, so that none is left for other tests.
	dbg->clear_doubled_text();
	log_capture_t log;
	// Both records come in one read, so their order in the list decides which one is the later.
	read_nodes(dir, { line("twice catenary", track_wt, overheadlines_wt, 100), line("twice catenary", track_wt, overheadlines_wt, 200) });
	const way_obj_desc_t *desc = wayobj_t::find_desc("twice catenary");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_topspeed(), 200);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object wayobj::twice catenary is overlaid!<br>");
	EXPECT_EQ(log.count("wayobj_t::register_desc()"), 2);
	dbg->clear_doubled_text();
}


// --- way objects on the map -------------------------------------------------

namespace {

// The speeds of these two ways, 120 for rail and 100 for road, are what the expected limits in the
// tests below are worked out from.
class WayObj : public way_structure_test_t
{
protected:
	const way_desc_t *rail = nullptr, *road = nullptr;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		rail = add_type("rail", track_wt, 120);
		road = add_type("road", road_wt, 100);
	}
};

} // namespace


TEST_F(WayObj, AnOverheadLineCapsTheSpeedAndItsRemovalRestoresTheWaysOwnLimit)
{
	const bridge_desc_t *bridge = add_bridge("rail bridge", track_wt, 90);
	const tunnel_desc_t *tunnel = add_tunnel("rail tunnel", track_wt, 70);
	enum ground_kind { surface, on_bridge, in_tunnel };
	// "capped" is the smallest of the limits that apply, and "restored" is what remains without
	// the line. On the bridge the line's 60 applies first and then the bridge's 90, not the 120 of
	// the rail. The sidewalk holds the road at 50, which is below the line's 80, so there the line
	// changes nothing.
	const struct {
		const char *what;
		waytype_t wt;
		uint32 line_speed;
		bool sidewalk;
		ground_kind where;
		uint16 capped, restored;
	} cases[] = {
		{ "faster way", track_wt, 100, false, surface, 100, 120 },
		{ "slower way", track_wt, 200, false, surface, 120, 120 },
		{ "sidewalk", road_wt, 80, true, surface, 50, 50 },
		{ "road", road_wt, 80, false, surface, 80, 100 },
		{ "bridge", track_wt, 60, false, on_bridge, 60, 90 },
		{ "tunnel", track_wt, 60, false, in_tunnel, 60, 70 },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The cases share one map, and each gets its own square in row 1.
		const koord k(1 + n % 6, 1 + n / 6);
		n++;
		grund_t *gr = ground(k);
		if(c.where == on_bridge) {
			gr = w->add_ground(new brueckenboden_t(koord3d(k, 2), slope_t::flat, slope_t::flat));
		}
		else if(c.where == in_tunnel) {
			gr = w->add_ground(new tunnelboden_t(koord3d(k, -1), slope_t::flat));
		}
		weg_t *way = build(gr, c.wt == road_wt ? road : rail, ribi_t::northsouth);
		if(c.sidewalk) {
			static_cast<strasse_t *>(way)->set_gehweg(true);
		}
		if(c.where == on_bridge) {
			// The bridge piece is added without finish_rd(), so its limit is put on the way by
			// hand. This has to happen before the line is placed, as the line caps the limit it
			// finds. The tunnel branch works alike.
			gr->obj_add(new bruecke_t(gr->get_pos(), nullptr, bridge, bridge_desc_t::NS_Segment));
			way->set_max_speed(90);
		}
		else if(c.where == in_tunnel) {
			gr->obj_add(new tunnel_t(gr->get_pos(), nullptr, tunnel));
			way->set_max_speed(70);
		}
		// Each case registers a type under a new name, because a second type of the same name
		// would replace the first.
		const way_obj_desc_t *line = add_line(("line " + std::to_string(n)).c_str(), c.wt, c.line_speed);
		wayobj_t *wo = place_line(gr, ribi_t::northsouth, line);
		EXPECT_TRUE(way->is_electrified());
		EXPECT_EQ(way->get_max_speed(), c.capped);

		// Unlike the fixture's remove(), this calls no cleanup(). Taking the line off the ground
		// and deleting it has to be enough to restore the limit and end the electrification.
		gr->obj_remove(wo);
		wo->set_flag(obj_t::not_on_map);
		delete wo;
		EXPECT_FALSE(way->is_electrified());
		EXPECT_EQ(way->get_max_speed(), c.restored);
	}
}


TEST_F(WayObj, OnlyOverheadLinesTouchTheWay)
{
	// The fence's speed of 30 lies far below the way's 120, so a cap applied by mistake would be
	// visible.
	const way_obj_desc_t *fence = add_line("fence", track_wt, 30, true, 0);
	weg_t *way = build(koord(2, 2), rail, ribi_t::northsouth);
	place_line(ground(koord(2, 2)), ribi_t::northsouth, fence);
	EXPECT_FALSE(way->is_electrified());
	EXPECT_EQ(way->get_max_speed(), 120);
}


// A north-east bend is drawn diagonal when a neighbour continues it with the
// opposite bend, and not when a neighbour turns back along it.
TEST_F(WayObj, ABendIsDiagonalOnlyWhereTheNeighboursContinueIt)
{
	const way_obj_desc_t *with = add_line("catenary", track_wt, 200);
	const way_obj_desc_t *without = add_line("plain catenary", track_wt, 200, false);
	// One neighbour that turns back is enough to prevent the diagonal, even if the other one
	// continues the bend, as in the third and fourth cases.
	const struct {
		const char *what;
		ribi_t::ribi east, north;  // the neighbours' directions, none: no neighbour
		const way_obj_desc_t *desc;
		bool diagonal;
	} cases[] = {
		{ "east continues", ribi_t::southwest, ribi_t::none, with, true },
		{ "north continues", ribi_t::none, ribi_t::southwest, with, true },
		{ "east turns back", ribi_t::northwest, ribi_t::southwest, with, false },
		{ "north turns back", ribi_t::southwest, ribi_t::southeast, with, false },
		{ "straight neighbours", ribi_t::eastwest, ribi_t::northsouth, with, false },
		{ "type without slope images", ribi_t::southwest, ribi_t::none, without, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t::options_t o;
		o.textures = false;
		// Each case needs an empty map, since a neighbour left from the case before would change
		// the result.
		w.reset();
		w = std::make_unique<test_world_t>(8, 8, o);
		const koord centre(3, 3), east(4, 3), north(3, 2);
		build(centre, rail, ribi_t::northeast);
		wayobj_t *bend = place_line(ground(centre), ribi_t::northeast, c.desc);
		wayobj_t *e = nullptr, *nn = nullptr;
		// ribi_t::none is zero, so such a case leaves the square without way and line.
		if(c.east) {
			build(east, rail, c.east);
			e = place_line(ground(east), c.east, c.desc);
		}
		if(c.north) {
			build(north, rail, c.north);
			nn = place_line(ground(north), c.north, c.desc);
		}
		bend->calc_image();
		EXPECT_EQ(bend->is_diagonal(), c.diagonal);
		// A straight image is found by its direction bits, a diagonal one by its place among four.
		// The northeast bend is diagonal 0, with marks 700 and 600, and the southwest bend of the
		// neighbour is diagonal 3, with mark 703.
		EXPECT_EQ(image_mark(bend->get_image()), c.diagonal ? 700 : 300 + ribi_t::northeast);
		EXPECT_EQ(image_mark(bend->get_front_image()), c.diagonal ? 600 : 200 + ribi_t::northeast);
		if(c.diagonal) {
			// The continuing neighbour was recalculated with it.
			wayobj_t *next = c.east == ribi_t::southwest ? e : nn;
			EXPECT_TRUE(next->is_diagonal());
			EXPECT_EQ(image_mark(next->get_image()), 700 + 3);
		}
	}
}


TEST_F(WayObj, SlopedImagesAndTheirDoubleSlopeFallback)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	int n = 0;
	// The type has images for the four single slopes only. A double slope therefore falls back to
	// the single slope of the same direction: 72 takes mark 503 as north does, and 24 takes 501 as
	// east does. The front marks lie 100 lower, for example 403.
	const struct { slope_t::type slope; ribi_t::ribi dir; int back; } cases[] = {
		{ slope_t::flat, ribi_t::northsouth, 300 + ribi_t::northsouth },
		{ slope_t::north, ribi_t::northsouth, 503 },
		{ 72, ribi_t::northsouth, 503 },         // double north: the single one
		{ slope_t::east, ribi_t::eastwest, 501 },
		{ 24, ribi_t::eastwest, 501 },
		{ slope_t::southwest, ribi_t::northsouth, -1 }, // one corner: nothing
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.slope);
		// The last case, n = 5, goes to (7,4). Two free squares between the cases keep the lines
		// from having neighbours.
		const koord k((sint16)(1 + (n % 3) * 3), (sint16)(1 + (n / 3) * 3));
		n++;
		w->set_land(k, 1, c.slope);
		build(k, rail, c.dir);
		wayobj_t *wo = place_line(ground(k), c.dir, line);
		wo->calc_image();
		EXPECT_EQ(wo->get_slope(), c.slope);
		EXPECT_EQ(image_mark(wo->get_image()), c.back);
		EXPECT_EQ(image_mark(wo->get_front_image()), c.back < 0 ? -1 : c.back - 100);
	}
}


TEST_F(WayObj, FourQuarterTurnsRestoreDirectionsAndSlope)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	w->set_land(koord(3, 3), 1, slope_t::north);
	build(koord(3, 3), rail, ribi_t::northsouth);
	// The line runs only north although the track runs both ways: northsouth would look restored
	// after two quarter turns already.
	wayobj_t *wo = place_line(ground(koord(3, 3)), ribi_t::north, line);
	wo->calc_image();
	// Only the object is turned, not the ground below it, so the east slope expected next has to
	// come from the slope the object keeps itself.
	wo->rotate90();
	EXPECT_EQ(wo->get_dir(), ribi_t::east);
	EXPECT_EQ(wo->get_slope(), slope_t::east);
	for(int i = 0; i < 3; i++) {
		wo->rotate90();
	}
	EXPECT_EQ(wo->get_dir(), ribi_t::north);
	EXPECT_EQ(wo->get_slope(), slope_t::north);
}


TEST_F(WayObj, BuildingOverAnExistingLineReplacesOrExtendsIt)
{
	const way_obj_desc_t *slow = add_line("slow catenary", track_wt, 100, true, overheadlines_wt, 100);
	const way_obj_desc_t *fast = add_line("fast catenary", track_wt, 200, true, overheadlines_wt, 300);
	// A line is replaced only if the new type differs, the acting company may change it, and the
	// faster line is not being kept while the old one is at least as fast. Company 1 is the public
	// service and may change the lines of others.
	const struct {
		const char *what;
		uint8 existing_owner, acting;
		const way_obj_desc_t *old_desc, *new_desc;
		bool keep_faster, replaced;
	} cases[] = {
		{ "faster, same company", 0, 0, slow, fast, true, true },
		{ "slower without keeping", 0, 0, fast, slow, false, true },
		{ "slower, keeping the faster", 0, 0, fast, slow, true, false },
		{ "equally fast, keeping", 0, 0, slow, slow, true, false },
		{ "same type without keeping", 0, 0, slow, slow, false, false },
		{ "another company's", 0, 2, slow, fast, true, false },
		{ "the public service may", 0, 1, slow, fast, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t::options_t o;
		o.textures = false;
		w.reset();
		w = std::make_unique<test_world_t>(8, 8, o);
		player_t *owner = company(c.existing_owner);
		player_t *acting = company(c.acting);
		const koord k(3, 3);
		// The track runs in all four directions, so it never limits the directions a line may
		// take.
		build(k, rail, ribi_t::all);
		grund_t *gr = ground(k);
		wayobj_t *old = place_line(gr, ribi_t::north, c.old_desc, owner);
		// The snapshot is taken with the old line already in place, so its maintenance is part of
		// "before".
		const std::vector<sint64> before = maintenance();

		wayobj_t::extend_wayobj(koord3d(k, 0), acting, ribi_t::east, c.new_desc, c.keep_faster);
		wayobj_t *now = gr->get_wayobj(track_wt);
		ASSERT_NE(now, nullptr);
		// The way and one line: a replacement must not leave the old line beside the new one.
		EXPECT_EQ(gr->obj_liste().get_top(), 2);
		// The direction is added in every case, even when the old type stays or the line belongs
		// to another company.
		EXPECT_EQ(now->get_dir(), ribi_t::northeast);
		if(c.replaced) {
			EXPECT_EQ(now->get_desc(), c.new_desc);
			EXPECT_EQ(now->get_owner(), acting);
			// The fast type gives min(200, 120) = 120, so the rail is the limit; the slow one
			// gives 100.
			EXPECT_EQ(gr->get_weg(track_wt)->get_max_speed(), std::min(c.new_desc->get_topspeed(), rail->get_topspeed()));
			// The old type's maintenance left its owner, the new one's came
			// to the acting company.
			const sint64 owner_after = before[c.existing_owner * TT_MAX + TT_TRAIN] - c.old_desc->get_maintenance();
			// With one company for both roles the two changes add up, for example - 100 + 300 = +
			// 200 when the slow type gives way to the fast one. If the public service acts, the
			// owner loses 100 and the service gains 300. The index follows the order in which
			// maintenance() fills its list: company by company, and the transport types within
			// each.
			const sint64 acting_after = (owner == acting ? owner_after : before[c.acting * TT_MAX + TT_TRAIN])
				+ c.new_desc->get_maintenance();
			EXPECT_EQ(acting->get_finance()->get_maintenance(TT_TRAIN), acting_after);
			if(owner != acting) {
				EXPECT_EQ(owner->get_finance()->get_maintenance(TT_TRAIN), owner_after);
			}
		}
		else {
			// The old object itself stays, and extending its direction books no maintenance.
			EXPECT_EQ(now, old);
			EXPECT_EQ(now->get_desc(), c.old_desc);
			EXPECT_EQ(maintenance(), before);
		}
	}
}


TEST_F(WayObj, ANewLineJoinsTheLinesOnConnectedNeighbours)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	player_t *p = company(0);
	// The end tracks connect only inwards, so the square in the middle is the only one that can
	// join both ends.
	for(sint16 x = 2; x <= 4; x++) {
		build(koord(x, 3), rail, x == 2 ? ribi_t::east : x == 4 ? ribi_t::west : ribi_t::eastwest);
	}
	// A track beside the row that does not connect to it.
	build(koord(3, 4), rail, ribi_t::eastwest);
	// None of these three lines finds a line on a connected neighbour yet, so they start without
	// any direction.
	wayobj_t::extend_wayobj(koord3d(2, 3, 0), p, ribi_t::none, line, true);
	wayobj_t::extend_wayobj(koord3d(4, 3, 0), p, ribi_t::none, line, true);
	wayobj_t::extend_wayobj(koord3d(3, 4, 0), p, ribi_t::none, line, true);
	// The balance is read after the three other lines are paid for. What is charged afterwards is
	// one price for the middle line, and nothing for the directions added to its neighbours.
	const sint64 before = p->get_finance()->get_account_balance();
	wayobj_t::extend_wayobj(koord3d(3, 3, 0), p, ribi_t::none, line, true);
	EXPECT_EQ(ground(koord(3, 3))->get_wayobj(track_wt)->get_dir(), ribi_t::eastwest);
	EXPECT_EQ(ground(koord(2, 3))->get_wayobj(track_wt)->get_dir(), ribi_t::east);
	EXPECT_EQ(ground(koord(4, 3))->get_wayobj(track_wt)->get_dir(), ribi_t::west);
	// This line lies right beside the new one, but its track does not connect to the row, so it
	// gains no direction.
	EXPECT_EQ(ground(koord(3, 4))->get_wayobj(track_wt)->get_dir(), ribi_t::none);
	EXPECT_EQ(p->get_finance()->get_account_balance(), before - (sint64)line->get_price());

	// Removing the middle one takes the neighbours' directions to it away.
	grund_t *gr = ground(koord(3, 3));
	remove(gr, gr->get_wayobj(track_wt), p);
	EXPECT_EQ(ground(koord(2, 3))->get_wayobj(track_wt)->get_dir(), ribi_t::none);
	EXPECT_EQ(ground(koord(4, 3))->get_wayobj(track_wt)->get_dir(), ribi_t::none);
}


TEST_F(WayObj, ExtendingAnElectrifiedWayCarriesTheLineToALineNextDoor)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	build(koord(3, 3), rail, ribi_t::northsouth);
	build(koord(4, 3), rail, ribi_t::eastwest);
	build(koord(3, 4), rail, ribi_t::northsouth);
	wayobj_t *here = place_line(ground(koord(3, 3)), ribi_t::northsouth, line);
	wayobj_t *east = place_line(ground(koord(4, 3)), ribi_t::eastwest, line);
	// The way gains the direction east, and the line follows because the eastern neighbour carries
	// a line too. That neighbour already had its direction west, so it stays as it was.
	ASSERT_TRUE(ground(koord(3, 3))->weg_erweitern(track_wt, ribi_t::east));
	EXPECT_EQ(here->get_dir(), ribi_t::northsouth | ribi_t::east);
	EXPECT_EQ(east->get_dir(), ribi_t::eastwest);

	// A way without a line gets none from its neighbour.
	build(koord(1, 1), rail, ribi_t::north);
	build(koord(2, 1), rail, ribi_t::eastwest);
	wayobj_t *far_east = place_line(ground(koord(2, 1)), ribi_t::eastwest, line);
	// The way is extended as before, but there is no line on it to carry on, and the one next door
	// does not spread by itself.
	ASSERT_TRUE(ground(koord(1, 1))->weg_erweitern(track_wt, ribi_t::east));
	EXPECT_EQ(far_east->get_dir(), ribi_t::eastwest);
	EXPECT_EQ(ground(koord(1, 1))->get_wayobj(track_wt), nullptr);
}


// Image passes run on worker threads and inside object-list loops: a line
// without a way is only marked there and taken away afterwards.
TEST_F(WayObj, ALineWithoutAWayIsRemovedAfterTheImagePass)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200, true, overheadlines_wt, 250);
	player_t *p = company(0);
	// Taken before the way and the line exist, so the last check covers the maintenance of both.
	const std::vector<sint64> empty = maintenance();
	const koord k(3, 3);
	build(k, rail, ribi_t::northsouth);
	grund_t *gr = ground(k);
	wayobj_t *wo = place_line(gr, ribi_t::northsouth, line, p);
	// Read after the line is placed, so the later difference is the cost of its removal alone.
	const sint64 balance = p->get_finance()->get_account_balance();
	log_capture_t log;
	// The way goes without its line (as a damaged file can have it); the
	// ground recalculates its images with it.
	gr->weg_entfernen(track_wt, false);
	ASSERT_TRUE(gr->obj_ist_da(wo));
	EXPECT_TRUE(gr->obj_ist_da(wo));
	// Removing the way already recalculated the image and marked the line. It is still on the
	// ground, and nothing has been charged so far.
	EXPECT_EQ(wayobj_t::get_unfit_count(), 1u);
	EXPECT_EQ(p->get_finance()->get_account_balance(), balance);
	// A second pass over the same line must not count it twice, or it would be removed and charged
	// twice.
	gr->calc_image();
	EXPECT_EQ(wayobj_t::get_unfit_count(), 1u);
	EXPECT_TRUE(log.contains("without way at")) << log.text();

	deletion_log_t deleted;
	wayobj_t::remove_unfit();
	// The line is gone by now, so wo serves only as an address to look up and must not be
	// followed.
	EXPECT_TRUE(deleted.deleted(wo));
	EXPECT_EQ(gr->get_wayobj(track_wt), nullptr);
	EXPECT_EQ(wayobj_t::get_unfit_count(), 0u);
	// The removal costs the price of the line once and ends its maintenance of 250 for the owner.
	EXPECT_EQ(p->get_finance()->get_account_balance(), balance - (sint64)line->get_price());
	EXPECT_EQ(maintenance(), empty);
}


TEST_F(WayObj, AMarkedLineWhoseWayCameBackStays)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	const koord k(3, 3);
	// There is no way on this square yet, so the line is unfit from the start.
	grund_t *gr = ground(k);
	wayobj_t *wo = place_line(gr, ribi_t::northsouth, line);
	wo->calc_image();
	EXPECT_EQ(wayobj_t::get_unfit_count(), 1u);
	build(k, rail, ribi_t::northsouth);
	// The removal checks again whether a way exists and does not rely on the mark alone.
	wayobj_t::remove_unfit();
	EXPECT_TRUE(gr->obj_ist_da(wo));

	// One deleted by other means before the removal is forgotten.
	gr->weg_entfernen(track_wt, false);
	// The count is 1 and not 2, so the earlier mark did not outlast the call that spared the line.
	wo->calc_image();
	EXPECT_EQ(wayobj_t::get_unfit_count(), 1u);
	// Deleting a marked line has to take it off the list, otherwise the remove_unfit() below would
	// work on a deleted object.
	remove(gr, wo, nullptr);
	EXPECT_EQ(wayobj_t::get_unfit_count(), 0u);
	wayobj_t::remove_unfit();
}


TEST_F(WayObj, TheMapPassRemovesLinesWithoutWayWhenItEnds)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	grund_t *gr = ground(koord(5, 5));
	place_line(gr, ribi_t::northsouth, line);
	// The test calls neither calc_image() nor remove_unfit() here: the pass over the map has to
	// mark the line and also take it away at its end.
	world().update_map();
	EXPECT_EQ(gr->get_wayobj(track_wt), nullptr);
	EXPECT_EQ(wayobj_t::get_unfit_count(), 0u);
}


TEST_F(WayObj, UnknownDirectionsFollowTheWayOrBecomeAllFour)
{
	const way_obj_desc_t *line = add_line("catenary", track_wt, 200);
	build(koord(2, 2), rail, ribi_t::northeast);
	// DIR_UNKNOWN is settled while the line is placed and completed: it takes the directions of
	// the way it belongs to.
	wayobj_t *on_way = place_line(ground(koord(2, 2)), wayobj_t::DIR_UNKNOWN, line);
	EXPECT_EQ(on_way->get_dir(), ribi_t::northeast);
	build(koord(4, 4), road, ribi_t::northsouth);
	// The line is meant for tracks, and this square has only a road. With no fitting way to ask,
	// it gets all four directions.
	wayobj_t *off_way = place_line(ground(koord(4, 4)), wayobj_t::DIR_UNKNOWN, line);
	EXPECT_EQ(off_way->get_dir(), ribi_t::all);
}


namespace {

// A way-object list of one object as a file of the current version holds it.
void write_line_record(loadsave_t &f, const char *name, uint8 dir)
{
	// The fields have to come in the order in which objlist_t::rdwr() reads them: the number of
	// objects, the id, the common object part, the directions and last the name of the type. An
	// extra or missing byte would shift everything behind it.
	uint8 count = 1;
	f.rdwr_byte(count);
	f.wr_obj_id(obj_t::wayobj);
	f.start_tag("wayobj_t");
	f.start_tag("obj_t");
	sint8 off = 0;
	f.rdwr_byte(off);
	f.rdwr_byte(off);
	uint8 owner = PLAYER_UNOWNED;
	f.rdwr_byte(owner);
	f.end_tag("obj_t");
	f.rdwr_byte(dir);
	const char *n = name;
	f.rdwr_str(n);
	f.end_tag("wayobj_t");
}

} // namespace


TEST_F(WayObj, SavedNamesAreFoundReplacedOrDropped)
{
	add_line("slow catenary", track_wt, 100);
	add_line("fast catenary", track_wt, 200);
	// Called for its effect and not its result: it settles the default line, here the fast one,
	// which replaces unknown names below.
	wayobj_t::successfully_loaded();
	// A known name is kept without a message. Of the unknown names, two get the default line and
	// keep their directions, while the garden fence is dropped, which leaves the list empty and
	// the name recorded as missing.
	const struct { const char *saved; const char *loaded; const char *log; } cases[] = {
		{ "slow catenary", "slow catenary", nullptr },
		{ "old power wire", "fast catenary", "replaced by fast catenary" },
		{ "electrified fence", "fast catenary", "replaced by fast catenary" },
		{ "garden fence", nullptr, "description garden fence for wayobj_t at" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.saved);
		log_capture_t log;
		objlist_t list;
		const koord3d at(3, 3, 0);
		ASSERT_TRUE(write_then_read(dir.path() + "/line.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) { write_line_record(f, c.saved, ribi_t::northsouth); },
			[&](loadsave_t &f) { list.rdwr(&f, at); }));
		if(c.loaded) {
			ASSERT_EQ(list.get_top(), 1);
			// The cast holds because the record contains a single object with the id of a way
			// object.
			const wayobj_t *wo = static_cast<const wayobj_t *>(list.bei(0));
			EXPECT_STREQ(wo->get_desc()->get_name(), c.loaded);
			EXPECT_EQ(wo->get_dir(), ribi_t::northsouth);
		}
		else {
			EXPECT_EQ(list.get_top(), 0);
			EXPECT_EQ(karte_t::get_missing_level(c.saved), karte_t::MISSING_WAYOBJ);
		}
		if(c.log) {
			EXPECT_TRUE(log.contains(c.log)) << log.text();
		}
		// The objects were read into a loose list and never stood on the map, so the test has to
		// delete them itself.
		delete_unplaced(list);
	}
}


namespace {



std::vector<std::string> names(const std::vector<tool_t *> &tools)
{
	std::vector<std::string> n;
	for(const tool_t *t : tools) {
		// A tool without a parameter appears as "?", since a string must not be made from a null
		// pointer.
		n.push_back(t->get_default_param(nullptr) ? t->get_default_param(nullptr) : "?");
	}
	return n;
}

} // namespace


TEST_F(WayObj, TheToolbarGetsTheAvailableLinesOfItsWaytypeSlowestFirst)
{
	// The faster of two equal names in the alphabet is added last on purpose: "a fast" has to come
	// before "b fast" because of the sorting, not because of the order of registration.
	add_line("b fast", track_wt, 200);
	add_line("a fast", track_wt, 200);
	add_line("slow", track_wt, 80);
	add_line("tram wires", tram_wt, 50);
	pak_way_obj_t old;
	old.name = "retired";
	// At speed 10 this type leads the list as long as dates are ignored, so its later absence is
	// easy to see.
	old.fields.topspeed = 10;
	old.fields.retire_date = 1950 * 12;
	old.cursor_images = cursor_images();
	pak_way_obj_t no_icon;
	no_icon.name = "without icon";
	no_icon.cursor_images = cursor_images(false);
	read_pak_nodes(dir, { pak_way_obj_node(old), pak_way_obj_node(no_icon) }, "more.pak");
	// Without an icon a type gets no tool to build it. It can still be found by name but never
	// appears in a toolbar.
	EXPECT_EQ(wayobj_t::find_desc("without icon")->get_builder(), nullptr);

	recording_window_t window;
	wayobj_t::fill_menu(&window, track_wt, -1);
	EXPECT_EQ(names(window.added), (std::vector<std::string>{ "retired", "slow", "a fast", "b fast" }));

	// With the timeline on and the clock set to 2000, the type retired in 1950 drops out while the
	// others stay.
	world().get_settings().set_use_timeline(1);
	world().get_settings().set_starting_year(2000);
	world().reset_clock();
	// The window collects the tools of every call, so it is emptied before the next list is
	// compared.
	window.reset_tools();
	wayobj_t::fill_menu(&window, track_wt, -1);
	EXPECT_EQ(names(window.added), (std::vector<std::string>{ "slow", "a fast", "b fast" }));

	window.reset_tools();
	// The scenario forbids building way objects along tracks only, so the track list becomes empty
	// and the tram list keeps its entry.
	world().set_scenario(new forbidding_scenario_t(&world(), GENERAL_TOOL | TOOL_BUILD_WAYOBJ, track_wt));
	wayobj_t::fill_menu(&window, track_wt, -1);
	EXPECT_TRUE(window.added.empty());
	wayobj_t::fill_menu(&window, tram_wt, -1);
	EXPECT_EQ(names(window.added), (std::vector<std::string>{ "tram wires" }));
	world().get_settings().set_use_timeline(0);
}

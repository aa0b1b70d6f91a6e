#include "vehicle/pedestrian.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/objlist.h"
#include "descriptor/pedestrian_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "support/pak_loading.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/required_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/freelist.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"

namespace {

class Pedestrian : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t kind(const char *name, uint16 chance)
	{
		pak_pedestrian_t spec;
		spec.name = name;
		spec.chance = chance;
		return pak_pedestrian_node(spec);
	}
};

} // namespace


TEST_F(Pedestrian, ListHoldsEveryKindByNameWithItsChance)
{
	read_nodes({ kind("b", 1), kind("C", 2), kind("a", 4), kind("B", 8) });
	read_nodes({ kind("a", 16) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object pedestrian::a is overlaid!"), std::string::npos);

	EXPECT_TRUE(pedestrian_t::successfully_loaded());
	// Loading again rebuilds the list instead of adding to it.
	EXPECT_TRUE(pedestrian_t::successfully_loaded());

	std::vector<std::string> names;
	for(const pedestrian_desc_t *desc : pedestrian_t::list) {
		names.push_back(desc->get_name());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "B", "C", "a", "b" }));
	EXPECT_EQ(pedestrian_t::list.get_sum_weight(), 8u + 2 + 16 + 1);
	EXPECT_EQ(pedestrian_t::list.at_weight(10)->get_name(), std::string("a"));
}

TEST_F(Pedestrian, WithoutKindsTheFeatureIsOff)
{
	log_capture_t log;
	EXPECT_TRUE(pedestrian_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No pedestrians found - feature disabled"));
	EXPECT_TRUE(pedestrian_t::list.empty());
}


// ---------------------------------------------------------------------------
// Pedestrians on the roads of a small world of the demo pakset.

namespace {

class Walker : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	const way_desc_t *road_desc = nullptr;

	void SetUp() override
	{
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		ASSERT_FALSE(pedestrian_t::list.empty());
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 12, o);
		road_desc = way_builder_t::get_desc("country_road");
		ASSERT_NE(road_desc, nullptr);
		setkelrand(4711, 0);
	}

	void TearDown() override
	{
		pedestrian_t::may_sleep = true;
		w.reset();
		reset_descriptor_registries();
	}

	karte_t &world() { return w->world(); }
	grund_t *ground(koord k) { return w->surface(k); }

	void road(koord k, ribi_t::ribi dirs)
	{
		grund_t *gr = ground(k);
		if(gr->get_weg(road_wt) == nullptr) {
			strasse_t *s = new strasse_t();
			s->set_desc(road_desc);
			gr->neuen_weg_bauen(s, dirs, world().get_player(0));
		}
		else {
			gr->weg_erweitern(road_wt, dirs);
		}
	}

	// A straight road from y0 to y1 along one column.
	void column_of(sint16 x, sint16 y0, sint16 y1)
	{
		for(sint16 y = y0; y < y1; y++) {
			road(koord(x, y), ribi_t::south);
			road(koord(x, y + 1), ribi_t::north);
		}
	}

	// A straight road from a to b along one row.
	void row(sint16 y, sint16 x0, sint16 x1)
	{
		for(sint16 x = x0; x < x1; x++) {
			road(koord(x, y), ribi_t::east);
			road(koord(x + 1, y), ribi_t::west);
		}
	}

	// A pedestrian from (4, y) on the row y from x 2 to 6 walks to either
	// end and turns back there on the other side of the road.
	void walks_back_at_both_ends(sint16 y);

	std::vector<pedestrian_t *> walkers_on(koord k)
	{
		std::vector<pedestrian_t *> found;
		const grund_t *gr = ground(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			if(gr->obj_bei(i)->get_typ() == obj_t::pedestrian) {
				found.push_back(static_cast<pedestrian_t *>(gr->obj_bei(i)));
			}
		}
		return found;
	}
};

// A road user placed as the road users' base places every new one.
class placed_road_user_t final : public road_user_t
{
public:
	placed_road_user_t(grund_t *gr, uint32 r) : road_user_t(gr, r) {}
	typ get_typ() const override { return obj_t::pedestrian; }
	image_id get_image() const override { return NO_IMAGE; }
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}
	sync_result sync_step(uint32) override { return SYNC_OK; }
};

// Where a road user starts, as text; with_pending false leaves out the
// distance pending and the step (a placed pedestrian has walked its first
// frame).
std::string start_of(const road_user_t &u, bool with_pending = true)
{
	auto place = [](const koord3d &k) {
		return std::to_string(k.x) + "," + std::to_string(k.y) + "," + std::to_string(k.z);
	};
	return "at " + place(u.get_pos()) + " to " + place(u.get_next_pos()) + " heading "
		+ std::to_string(u.get_direction()) + " steps " + std::to_string(u.get_step_dx()) + ","
		+ std::to_string(u.get_step_dy()) + " offsets " + std::to_string(u.get_xoff()) + ","
		+ std::to_string(u.get_yoff()) + (with_pending ? " pending " + std::to_string(u.get_pending_distance()) : "")
		+ " owner " + std::to_string(u.get_owner_nr()) + " flags " + std::to_string(u.get_flag(obj_t::dirty));
}

} // namespace


// A new pedestrian starts where, towards where and how the road users'
// base starts one with the same draw: on straight roads, bends, crossings,
// dead ends, a one-way road, a ramp and at the map's edges, for draws that
// try each direction first. One placed on a straight road or a bend starts
// alike, and its first frame walks the whole steps of its draw.
namespace {

struct kind_case_t
{
	const char *label;
	// Kinds read beside the demo pakset's two of chance 100 and those of
	// the cases before, by name and chance (the names sort them around the
	// demo's "Walker in ...").
	std::vector<std::pair<const char *, uint16>> extra;
	uint32 kinds;
};

const kind_case_t kind_cases[] = {
	{ "the demo's two", {}, 2 },
	{ "kinds of chance 0 in front, between and behind",
		{ { "A nobody", 0 }, { "Walker in grey", 0 }, { "Zed nobody", 0 } }, 5 },
	{ "eight kinds of uneven chances", { { "B walker", 250 }, { "Walker in pink", 3 }, { "Z walker", 999 } }, 8 },
	{ "more kinds than the table walks", { { "K1", 1 }, { "K2", 0 }, { "K3", 40 } }, 11 },
};

} // namespace


// A new pedestrian's kind is the one pick_any_weighted draws from the list
// with the same generator, kinds of chance 0 never, the others all in
// time, and it shows its own kind's image.
TEST_F(Walker, ANewPedestrianDrawsItsKindAsTheWeightedListDoes)
{
	row(5, 2, 9);
	grund_t *gr = ground(koord(5, 5));
	for(const kind_case_t &c : kind_cases) {
		SCOPED_TRACE(c.label);
		uint16 look = 0x1300;
		for(const auto &[name, chance] : c.extra) {
			pak_pedestrian_t spec;
			spec.name = name;
			spec.chance = chance;
			for(uint16 dir = 0; dir < 8; dir++) {
				spec.images.push_back(pixel_image(look++));
			}
			read_nodes({ pak_pedestrian_node(spec) });
		}
		ASSERT_TRUE(pedestrian_t::successfully_loaded());
		ASSERT_EQ(pedestrian_t::list.get_count(), c.kinds);

		std::vector<const pedestrian_desc_t *> seen;
		for(uint32 seed = 1; seed <= 1500; seed++) {
			setkelrand(seed, 0);
			kelrand(65535);
			const pedestrian_desc_t *expected = pick_any_weighted(pedestrian_t::list);
			kelrand(2);
			kelrand(8);
			const uint32 after = kelrand(0x7FFFFFFF);

			setkelrand(seed, 0);
			pedestrian_t walker(gr);
			walker.set_flag(obj_t::not_on_map);
			ASSERT_EQ(walker.get_desc(), expected) << "seed " << seed;
			EXPECT_EQ(kelrand(0x7FFFFFFF), after) << "seed " << seed;
			EXPECT_EQ(walker.get_image(), expected->get_image_id(ribi_t::dirs[walker.get_direction() & ribi_t::all]))
				<< "seed " << seed;
			if(std::find(seen.begin(), seen.end(), expected) == seen.end()) {
				seen.push_back(expected);
			}
		}
		for(const pedestrian_desc_t *desc : pedestrian_t::list) {
			const bool drawn = std::find(seen.begin(), seen.end(), desc) != seen.end();
			EXPECT_EQ(drawn, desc->get_chance() > 0) << desc->get_name();
		}
	}
}


TEST_F(Walker, ItStartsAsEveryRoadUserStarts)
{
	row(5, 0, 8);
	column_of(5, 3, 8);
	road(koord(5, 3), ribi_t::east);
	road(koord(6, 3), ribi_t::west);
	road(koord(15, 2), ribi_t::east);
	road(koord(3, 11), ribi_t::south);
	column_of(12, 0, 3);
	// One way: only west is open on (3,5).
	static_cast<strasse_t *>(ground(koord(3, 5))->get_weg(road_wt))->set_ribi_maske(ribi_t::east);
	// A ramp up to the east between two roads of different heights.
	w->set_land(koord(10, 8), 0, slope_t::east);
	w->set_land(koord(11, 8), 1);
	road(koord(9, 8), ribi_t::east);
	road(koord(10, 8), ribi_t::eastwest);
	road(koord(11, 8), ribi_t::west);
	road(koord(11, 8), ribi_t::east);
	road(koord(12, 8), ribi_t::west);

	int roads = 0;
	int placed = 0;
	std::vector<bool> first_tried(4, false);
	for(sint16 y = 0; y < 12; y++) {
		for(sint16 x = 0; x < 16; x++) {
			grund_t *gr = ground(koord(x, y));
			if(gr->get_weg(road_wt) == nullptr) {
				continue;
			}
			roads++;
			for(uint32 seed = 1; seed <= 16; seed++) {
				setkelrand(seed, 0);
				const uint32 r = kelrand(65535);
				first_tried[r % 4] = true;
				setkelrand(seed, 0);
				pedestrian_t walker(gr);
				walker.set_flag(obj_t::not_on_map);
				const placed_road_user_t expected(gr, r);
				EXPECT_EQ(start_of(walker), start_of(expected)) << x << "," << y << " draw " << r;

				setkelrand(seed, 0);
				int count = 1;
				pedestrian_t::generate_pedestrians_at(gr->get_pos(), count);
				const std::vector<pedestrian_t *> walkers = walkers_on(koord(x, y));
				ASSERT_LE(walkers.size(), 1u);
				if(walkers.empty()) {
					continue;
				}
				placed++;
				EXPECT_EQ(start_of(*walkers[0], false), start_of(expected, false)) << x << "," << y << " draw " << r;
				EXPECT_EQ(walkers[0]->get_step_now(), r >> 12) << x << "," << y << " draw " << r;
				EXPECT_EQ(walkers[0]->get_pending_now(), r & 4095) << x << "," << y << " draw " << r;
				delete walkers[0];
			}
		}
	}
	EXPECT_GT(roads, 20);
	EXPECT_GT(placed, 10 * 16);
	EXPECT_EQ(std::count(first_tried.begin(), first_tried.end(), true), 4);
}


TEST_F(Walker, AtMostFourAreSpawnedOnATileAndTheRestIsLeftToCount)
{
	row(5, 2, 9);
	const struct
	{
		sint16 x;
		int count, spawned, left;
	} cases[] = { { 3, 2, 2, 0 }, { 5, 10, 4, 6 }, { 7, 0, 0, 0 } };
	for(const auto &c : cases) {
		int count = c.count;
		pedestrian_t::generate_pedestrians_at(ground(koord(c.x, 5))->get_pos(), count);
		const std::vector<pedestrian_t *> walkers = walkers_on(koord(c.x, 5));
		EXPECT_EQ((int)walkers.size(), c.spawned) << c.count;
		EXPECT_EQ(count, c.left) << c.count;
		// Each has walked 1536 ms more than the one placed before it.
		std::vector<bool> stagger_seen(walkers.size(), false);
		for(pedestrian_t *p : walkers) {
			EXPECT_TRUE(world().get_sync_list_main().is_contained(p));
			for(size_t k = 0; k < walkers.size(); k++) {
				const sint32 *end = pedestrian_t::strecke + 8;
				if(!stagger_seen[k] && std::find(pedestrian_t::strecke, end, p->get_time_to_live() + (sint32)(1536 * k)) != end) {
					stagger_seen[k] = true;
					break;
				}
			}
		}
		EXPECT_EQ(std::count(stagger_seen.begin(), stagger_seen.end(), true), (long)walkers.size()) << c.count;
	}
}


// Pedestrians come and go by the tens of thousands: a pedestrian's memory is
// a node of the pool, given back when it ends, so the next one takes it
// again (the pool hands out its last node given back first).
TEST_F(Walker, ItsMemoryComesFromTheNodePoolAndGoesBackThere)
{
	row(5, 2, 9);
	int count = 1;
	pedestrian_t::generate_pedestrians_at(ground(koord(5, 5))->get_pos(), count);
	std::vector<pedestrian_t *> walkers = walkers_on(koord(5, 5));
	ASSERT_EQ(walkers.size(), 1u);
	void *first = walkers[0];
	delete walkers[0];
	EXPECT_TRUE(walkers_on(koord(5, 5)).empty());
	void *node = freelist_t::gimme_node(sizeof(pedestrian_t));
	EXPECT_EQ(node, first);
	freelist_t::putback_node(sizeof(pedestrian_t), node);

	count = 1;
	pedestrian_t::generate_pedestrians_at(ground(koord(5, 5))->get_pos(), count);
	walkers = walkers_on(koord(5, 5));
	ASSERT_EQ(walkers.size(), 1u);
	EXPECT_EQ((void *)walkers[0], first);
}


// A stop's passengers walk off from their tile and then from its four
// neighbours of the same height, north, south, east and west, while any are
// left: the same pedestrians, in the same order and with the same draws, as
// placing them tile by tile.
TEST_F(Walker, AStopPlacesThemOnItsTileThenOnItsFourNeighbours)
{
	// A crossing at (5,5) on a row from the west edge, a bend at (5,3), dead
	// ends at (5,8), (6,3) and (8,5), and no road in the corners.
	row(5, 0, 8);
	column_of(5, 3, 8);
	road(koord(5, 3), ribi_t::east);
	road(koord(6, 3), ribi_t::west);
	// Roads along the edges of the 16 x 12 map: a square beyond the east
	// or west edge is not the one at the other end of the row.
	row(0, 9, 13);
	column_of(15, 2, 7);
	row(11, 9, 13);
	column_of(0, 8, 11);
	const struct
	{
		koord at;
		int count;
	} cases[] = {
		{ koord(5, 5), 1 }, { koord(5, 5), 7 }, { koord(5, 5), 30 }, { koord(5, 4), 9 }, { koord(0, 5), 12 },
		{ koord(6, 4), 6 }, { koord(8, 5), 5 }, { koord(15, 11), 3 }, { koord(5, 8), 0 }, { koord(0, 0), 4 },
		{ koord(11, 0), 9 }, { koord(11, 1), 9 }, { koord(15, 4), 10 }, { koord(14, 4), 6 }, { koord(11, 11), 9 },
		{ koord(11, 10), 7 }, { koord(15, 8), 5 }, { koord(0, 4), 5 },
		// Beside the map: only the neighbour on it has a road.
		{ koord(-1, 5), 6 }, { koord(16, 4), 3 }, { koord(11, -1), 5 }, { koord(11, 12), 2 }, { koord(-1, -1), 4 },
	};
	// Everything a pedestrian placed anywhere on the map starts with, tile
	// by tile in the order of the objects (one placed beyond the spot's
	// neighbours shows too); the pedestrians are taken away.
	auto take_placed = [&]() {
		std::vector<std::string> seen;
		for(sint16 y = 0; y < world().get_size().y; y++) {
			for(sint16 x = 0; x < world().get_size().x; x++) {
				const koord k(x, y);
				for(pedestrian_t *p : walkers_on(k)) {
					seen.push_back(std::to_string(k.x) + "," + std::to_string(k.y) + " " + p->get_desc()->get_name()
						+ " life " + std::to_string(p->get_time_to_live()) + " left " + std::to_string(p->is_on_left())
						+ " to " + std::to_string(p->get_next_pos().x) + "," + std::to_string(p->get_next_pos().y)
						+ " heading " + std::to_string(p->get_direction()) + " step "
						+ std::to_string(p->get_step_now()) + " pending " + std::to_string(p->get_pending_now()));
					EXPECT_TRUE(world().get_sync_list_main().is_contained(p));
					delete p;
				}
			}
		}
		return seen;
	};
	int spots_with_pedestrians = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " for " << c.count);
		const koord3d pos(c.at, ground(world().get_closest_coordinate(c.at))->get_hoehe());
		setkelrand(99, 0);
		int tile_by_tile = c.count;
		pedestrian_t::generate_pedestrians_at(pos, tile_by_tile);
		for(int i = 0; i < 4 && tile_by_tile > 0; i++) {
			pedestrian_t::generate_pedestrians_at(pos + koord::nsew[i], tile_by_tile);
		}
		const uint32 draws_tile_by_tile = get_random_seed();
		const std::vector<std::string> expected = take_placed();

		setkelrand(99, 0);
		const int left = haltestelle_t::generate_pedestrians(pos, c.count);
		EXPECT_EQ(get_random_seed(), draws_tile_by_tile);
		EXPECT_EQ(left, tile_by_tile);
		EXPECT_EQ(take_placed(), expected);
		spots_with_pedestrians += expected.empty() ? 0 : 1;
	}
	// The table is no test where nothing is placed.
	EXPECT_GE(spots_with_pedestrians, 15);
}


// Water leads road users nowhere, whatever way lies on it: a straight road
// across it gets none.
TEST_F(Walker, OnlyStraightRoadsAndBendsGetPedestrians)
{
	// A road over water at (12,9).
	w->set_water(koord(12, 9), ground(koord(11, 9))->get_hoehe(), -2);
	row(9, 10, 14);
	ASSERT_TRUE(ground(koord(12, 9))->is_water());
	ASSERT_NE(ground(koord(12, 9))->get_weg(road_wt), nullptr);
	// A T junction at (5,5) with a bend at (5,3) and a dead end at (2,8).
	row(5, 2, 9);
	road(koord(5, 5), ribi_t::north);
	road(koord(5, 4), ribi_t::south | ribi_t::north);
	road(koord(5, 3), ribi_t::south | ribi_t::east);
	road(koord(6, 3), ribi_t::west);
	road(koord(2, 8), ribi_t::north);
	const struct
	{
		koord at;
		bool gets_some;
	} cases[] = { { koord(5, 5), false }, { koord(2, 8), false }, { koord(9, 9), false }, { koord(5, 3), true },
		{ koord(5, 4), true }, { koord(12, 9), false }, { koord(11, 9), true } };
	for(const auto &c : cases) {
		int count = 1;
		pedestrian_t::generate_pedestrians_at(ground(c.at)->get_pos(), count);
		EXPECT_EQ(walkers_on(c.at).size(), c.gets_some ? 1u : 0u) << c.at.x << "," << c.at.y;
		EXPECT_EQ(count, c.gets_some ? 0 : 1);
	}
}


// Both ends of a row turn it back: plain dead ends, and on the second row
// at x 6 a road that leads on into a cross road without the way back (the
// one way on that the tile offers finds no ground).
TEST_F(Walker, AtADeadEndItTurnsBackOnTheOtherSide)
{
	row(5, 2, 6);
	walks_back_at_both_ends(5);
	row(8, 2, 6);
	road(koord(6, 8), ribi_t::east);
	column_of(7, 7, 9);
	walks_back_at_both_ends(8);
}


void Walker::walks_back_at_both_ends(sint16 y)
{
	SCOPED_TRACE("row " + std::to_string(y));
	int count = 1;
	pedestrian_t::generate_pedestrians_at(ground(koord(4, y))->get_pos(), count);
	ASSERT_EQ(walkers_on(koord(4, y)).size(), 1u);
	pedestrian_t *p = walkers_on(koord(4, y))[0];
	p->set_time_to_live(1000000);
	int turns = 0;
	for(int frame = 0; frame < 2000 && turns < 2; frame++) {
		const koord3d before = p->get_pos();
		const bool left = p->is_on_left();
		world().get_sync_list_main().sync_step(64);
		const koord3d now = p->get_pos();
		if(now != before && (now.x == 2 || now.x == 6)) {
			turns++;
			EXPECT_EQ(p->get_next_pos(), before);
			EXPECT_NE(p->is_on_left(), left);
			EXPECT_EQ(p->get_steps_offset(), 256 - p->get_desc()->get_offset());
		}
		else if(now != before) {
			// Straight on it keeps its side.
			EXPECT_EQ(p->is_on_left(), left);
			EXPECT_EQ(p->get_steps_offset(), 0);
		}
	}
	EXPECT_EQ(turns, 2);
}


// A ground whose object list is full takes no pedestrian walking onto it:
// the pedestrian is then off the map (so that its end searches no list
// for it), and the refusal is logged; a ground with room takes it back
// onto the map.
TEST_F(Walker, AHopOntoAFullGroundLeavesItOffTheMap)
{
	row(5, 2, 9);
	grund_t *from = ground(koord(5, 5));
	grund_t *full = ground(koord(6, 5));
	std::vector<pedestrian_t *> crowd;
	for(;;) {
		pedestrian_t *c = new pedestrian_t(full);
		if(!full->obj_add(c)) {
			c->set_flag(obj_t::not_on_map);
			delete c;
			break;
		}
		crowd.push_back(c);
	}
	ASSERT_GT(crowd.size(), 200u);
	const uint8 objects_on_full = full->obj_count();

	const uint8 objects_on_from = from->obj_count();
	pedestrian_t *p = new pedestrian_t(from);
	ASSERT_TRUE(from->obj_add(p));
	{
		log_capture_t log;
		p->hop(full);
		EXPECT_TRUE(log.contains("found no room on the ground at (6,5,"));
	}
	EXPECT_TRUE(p->get_flag(obj_t::not_on_map));
	EXPECT_EQ(p->get_pos(), full->get_pos());
	EXPECT_FALSE(from->obj_ist_da(p));
	EXPECT_FALSE(full->obj_ist_da(p));
	EXPECT_EQ(full->obj_count(), objects_on_full);

	// Back onto a ground with room it is on the map again.
	p->hop(from);
	EXPECT_FALSE(p->get_flag(obj_t::not_on_map));
	EXPECT_TRUE(from->obj_ist_da(p));
	delete p;
	EXPECT_EQ(from->obj_count(), objects_on_from);
	for(pedestrian_t *c : crowd) {
		delete c;
	}
	EXPECT_EQ((size_t)full->obj_count(), objects_on_full - crowd.size());
}


// The kinds listed anew while pedestrians walk (a pak read later, a kind
// that sorts before theirs): each keeps its own kind's image for its
// heading, after a hop too, and a new kind's pedestrians take theirs.
TEST_F(Walker, ItShowsItsOwnKindsImageWhenTheKindsAreListedAnew)
{
	row(5, 2, 9);
	int count = 4;
	pedestrian_t::generate_pedestrians_at(ground(koord(5, 5))->get_pos(), count);
	std::vector<pedestrian_t *> walkers = walkers_on(koord(5, 5));
	ASSERT_EQ(walkers.size(), 4u);
	auto own_image = [](const pedestrian_t *p) {
		return p->get_desc()->get_image_id(ribi_t::dirs[p->get_direction() & ribi_t::all]);
	};
	for(const pedestrian_t *p : walkers) {
		ASSERT_NE(own_image(p), NO_IMAGE);
		EXPECT_EQ(p->get_image(), own_image(p));
	}

	pak_pedestrian_t spec;
	spec.name = "A walker in green";
	spec.chance = 1000;
	for(uint16 dir = 0; dir < 8; dir++) {
		spec.images.push_back(pixel_image((uint16)(0x1200 + dir)));
	}
	read_nodes({ pak_pedestrian_node(spec) });
	ASSERT_TRUE(pedestrian_t::successfully_loaded());
	const pedestrian_desc_t *green = pedestrian_t::desc_table.get("A walker in green");
	ASSERT_NE(green, nullptr);
	ASSERT_EQ(*pedestrian_t::list.begin(), green);

	for(pedestrian_t *p : walkers) {
		SCOPED_TRACE(p->get_desc()->get_name());
		ASSERT_NE(p->get_desc(), green);
		p->calc_image();
		EXPECT_EQ(p->get_image(), own_image(p));
		grund_t *next = world().lookup(p->get_next_pos());
		ASSERT_NE(next, nullptr);
		p->hop(next);
		EXPECT_EQ(p->get_image(), own_image(p));
	}
	bool green_seen = false;
	for(int i = 0; i < 8 && !green_seen; i++) {
		count = 1;
		pedestrian_t::generate_pedestrians_at(ground(koord(3, 5))->get_pos(), count);
		for(const pedestrian_t *p : walkers_on(koord(3, 5))) {
			EXPECT_NE(p->get_image(), NO_IMAGE);
			EXPECT_EQ(p->get_image(), own_image(p));
			green_seen |= p->get_desc() == green;
			delete p;
		}
	}
	EXPECT_TRUE(green_seen);
}


TEST_F(Walker, ItEndsWhenItsLifeIsOverOrTheRoadIsGone)
{
	row(5, 2, 9);
	pedestrian_t *p = new pedestrian_t(ground(koord(5, 5)));
	ASSERT_TRUE(ground(koord(5, 5))->obj_add(p));
	p->set_time_to_live(6000);
	EXPECT_EQ(p->sync_step(1536), SYNC_OK);
	EXPECT_EQ(p->sync_step(4463), SYNC_OK);
	EXPECT_EQ(p->sync_step(1), SYNC_DELETE);
	delete p;

	pedestrian_t *q = new pedestrian_t(ground(koord(9, 5)));
	ASSERT_TRUE(ground(koord(9, 5))->obj_add(q));
	q->set_time_to_live(1000000);
	// Its next tile loses its road.
	grund_t *next = world().lookup(q->get_next_pos());
	ASSERT_NE(next, nullptr);
	next->weg_entfernen(road_wt, false);
	EXPECT_EQ(q->hop_check(), nullptr);
	EXPECT_EQ(q->get_time_to_live(), 0);
	EXPECT_EQ(q->sync_step(1), SYNC_DELETE);
	delete q;
}


TEST_F(Walker, RecordKeepsKindSideAndOffsetAndTheTileListReadsIt)
{
	row(5, 2, 6);
	int count = 1;
	pedestrian_t::generate_pedestrians_at(ground(koord(5, 5))->get_pos(), count);
	pedestrian_t *p = walkers_on(koord(5, 5)).at(0);
	// It must live through the walk.
	p->set_time_to_live(1000000);
	for(int i = 0; i < 300; i++) {
		world().get_sync_list_main().sync_step(64);
	}
	const struct
	{
		const char *version;
		bool has_side;
	} cases[] = { { "0.120.7", true }, { "0.120.5", false } };
	for(const auto &c : cases) {
		for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
			std::unique_ptr<pedestrian_t> back;
			ASSERT_TRUE(write_then_read(dir.file("walker.sve"), mode, c.version, [&](loadsave_t &f) { p->rdwr(&f); },
				[&](loadsave_t &f) { back = std::make_unique<pedestrian_t>(&f); }));
			ASSERT_TRUE(back);
			back->set_flag(obj_t::not_on_map);
			EXPECT_EQ(back->get_desc(), p->get_desc());
			EXPECT_EQ(back->get_next_pos(), p->get_next_pos());
			EXPECT_EQ(back->get_direction(), p->get_direction());
			EXPECT_EQ(back->get_time_to_live(), p->get_time_to_live());
			EXPECT_EQ(back->is_on_left(), c.has_side ? p->is_on_left() : false) << c.version;
			EXPECT_EQ(back->get_steps_offset(), c.has_side ? p->get_steps_offset() : 0) << c.version;
			EXPECT_TRUE(world().get_sync_list_main().is_contained(back.get()));
		}
	}

	// Through the tile's object list, as a saved map holds it.
	grund_t *gr = ground(p->get_pos().get_2d());
	const koord3d here = gr->get_pos();
	objlist_t back;
	ASSERT_TRUE(write_then_read(dir.file("list.sve"), loadsave_t::binary, "0.120.7",
		[&](loadsave_t &f) { gr->obj_liste().rdwr(&f, here); }, [&](loadsave_t &f) { back.rdwr(&f, here); }));
	ASSERT_EQ(back.get_top(), 1);
	ASSERT_EQ(back.bei(0)->get_typ(), obj_t::pedestrian);
	EXPECT_EQ(static_cast<pedestrian_t *>(back.bei(0))->get_desc(), p->get_desc());
}


// Frames within a tile are slept through on the frame list; what is saved
// and drawn must be the step that frame by frame walking reaches: the steps
// of the distance walked, the rest kept as pending distance.
TEST_F(Walker, StepsWalkedWithinATileAreTheOnesSavedAndDrawn)
{
	const struct
	{
		sint16 row;
		uint32 frame_ms;
		int frames;
	} cases[] = { { 2, 17, 9 }, { 4, 64, 5 }, { 6, 200, 1 }, { 8, 1, 40 }, { 10, 0, 3 } };
	for(const auto &c : cases) {
		row(c.row, 2, 12);
		int count = 1;
		pedestrian_t::generate_pedestrians_at(ground(koord(7, c.row))->get_pos(), count);
		pedestrian_t *p = walkers_on(koord(7, c.row)).at(0);
		p->set_time_to_live(1000000);
		// As it is once stepped and not drawn since.
		p->set_flag(obj_t::dirty);
		const uint32 start_step = p->get_step_now();
		const uint32 walked = p->get_pending_now() + (uint32)c.frames * 128 * c.frame_ms;
		for(int i = 0; i < c.frames; i++) {
			world().get_sync_list_main().sync_step(c.frame_ms);
		}
		const uint32 step = start_step + (walked >> 12);
		ASSERT_LT(step, p->get_last_step()) << "the walk stays within the tile, row " << c.row;
		EXPECT_EQ(p->get_step_now(), step) << c.row;
		EXPECT_EQ(p->get_pending_now(), walked & 4095) << c.row;
		int x = 0;
		int y = 0;
		p->get_screen_offset(x, y, 64);
		const image_id image = p->get_image();

		std::unique_ptr<pedestrian_t> back;
		ASSERT_TRUE(write_then_read(dir.file("walker.sve"), loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { p->rdwr(&f); },
			[&](loadsave_t &f) { back = std::make_unique<pedestrian_t>(&f); }));
		ASSERT_TRUE(back);
		back->set_flag(obj_t::not_on_map);
		back->finish_rd();
		EXPECT_EQ(back->get_steps(), step) << c.row;
		EXPECT_EQ(back->get_pending_distance(), walked & 4095) << c.row;
		// The one saved goes on as it was.
		EXPECT_EQ(p->get_steps(), step) << c.row;
		EXPECT_EQ(p->get_pending_distance(), walked & 4095) << c.row;
		int back_x = 0;
		int back_y = 0;
		back->get_screen_offset(back_x, back_y, 64);
		EXPECT_EQ(back_x, x) << c.row;
		EXPECT_EQ(back_y, y) << c.row;
		EXPECT_EQ(back->get_image(), image) << c.row;
	}
}


TEST_F(Walker, APedestrianOfAKindThePaksetLacksStaysButIsNotStepped)
{
	row(5, 2, 6);
	pedestrian_t p(ground(koord(4, 5)));
	p.set_flag(obj_t::not_on_map);
	std::unique_ptr<pedestrian_t> back;
	ASSERT_TRUE(write_then_read(dir.file("walker.sve"), loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { p.rdwr(&f); },
		[&](loadsave_t &f) {
			pedestrian_t::reset();
			back = std::make_unique<pedestrian_t>(&f);
		}));
	ASSERT_TRUE(back);
	back->set_flag(obj_t::not_on_map);
	EXPECT_EQ(back->get_desc(), nullptr);
	EXPECT_EQ(back->get_image(), NO_IMAGE);
	EXPECT_FALSE(world().get_sync_list_main().is_contained(back.get()));
}


// A saved map with walkers on it used to end the load as an unreadable
// object kind.
TEST_F(Walker, PedestriansComeBackWithASavedWorld)
{
	row(5, 2, 9);
	int count = 2;
	pedestrian_t::generate_pedestrians_at(ground(koord(5, 5))->get_pos(), count);
	for(int i = 0; i < 50; i++) {
		world().get_sync_list_main().sync_step(64);
	}
	std::vector<koord3d> where;
	for(uint32 i = 0; i < world().get_sync_list_main().get_count(); i++) {
		if(auto *p = dynamic_cast<pedestrian_t *>(world().get_sync_list_main().get(i))) {
			where.push_back(p->get_pos());
		}
	}
	ASSERT_EQ(where.size(), 2u);

	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	const std::string path = dir.file("walkers.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	const bool loaded = world().load(path.c_str());
	env_t::objfilename = saved_pak;
	ASSERT_TRUE(loaded);

	std::vector<koord3d> back;
	for(uint32 i = 0; i < world().get_sync_list_main().get_count(); i++) {
		if(auto *p = dynamic_cast<pedestrian_t *>(world().get_sync_list_main().get(i))) {
			back.push_back(p->get_pos());
			EXPECT_TRUE(ground(p->get_pos().get_2d())->obj_ist_da(p));
			EXPECT_NE(p->get_desc(), nullptr);
		}
	}
	std::sort(where.begin(), where.end(), [](const koord3d &a, const koord3d &b) { return a.x < b.x; });
	std::sort(back.begin(), back.end(), [](const koord3d &a, const koord3d &b) { return a.x < b.x; });
	EXPECT_EQ(back, where);
}


// Saving works the frames slept within a tile into the walk; a world loaded
// from that file must walk on frame for frame as the one that saved it, the
// view drawing now and then and pedestrians ending on the way. Roads without
// junctions: the walks draw no random numbers, so the order in which the
// loaded frame list steps them does not matter, and neither does the order
// of their records.
TEST_F(Walker, AWorldSavedMidWalkWalksOnAlikeOnceLoaded)
{
	row(5, 2, 12);
	row(8, 3, 7);
	column_of(10, 6, 10);
	for(koord k : { koord(3, 5), koord(9, 5), koord(4, 8), koord(10, 8) }) {
		int count = 2;
		pedestrian_t::generate_pedestrians_at(ground(k)->get_pos(), count);
	}
	karte_t::sync_list_t &list = world().get_sync_list_main();
	auto frame_ms = [](int i) { return i % 7 == 0 ? 200u : (i % 3 == 0 ? 17u : 64u); };
	auto frame = [&](int i) {
		list.sync_step(frame_ms(i));
		if(i % 5 == 0) {
			// What drawing the view does to the objects.
			for(uint32 n = 0; n < list.get_count(); n++) {
				if(auto *o = dynamic_cast<obj_t *>(list.get(n))) {
					o->clear_flag(obj_t::dirty);
				}
			}
		}
	};
	for(int i = 1; i <= 40; i++) {
		frame(i);
	}
	auto walk_on = [&] {
		std::vector<std::string> trace;
		for(int i = 41; i <= 400; i++) {
			frame(i);
			std::vector<std::string> walkers;
			for(uint32 n = 0; n < list.get_count(); n++) {
				const auto *p = dynamic_cast<const pedestrian_t *>(list.get(n));
				if(p == nullptr) {
					continue;
				}
				int x = 0;
				int y = 0;
				p->get_screen_offset(x, y, 64);
				const std::string from = p->get_pos().get_str();
				walkers.push_back(from + ">" + p->get_next_pos().get_str() + " "
					+ std::to_string(p->get_direction()) + " " + std::to_string(p->get_step_now()) + "/"
					+ std::to_string(p->get_last_step()) + " " + std::to_string(p->get_pending_now()) + " "
					+ std::to_string(p->get_life_now()) + " " + std::to_string(p->is_on_left()) + " "
					+ std::to_string(p->get_steps_offset()) + " " + std::to_string(p->get_anim_phase()) + " "
					+ std::to_string(p->get_image()) + " " + std::to_string(x) + "," + std::to_string(y));
			}
			std::sort(walkers.begin(), walkers.end());
			std::string s;
			for(const std::string &w : walkers) {
				s += w + "; ";
			}
			trace.push_back(s);
		}
		return trace;
	};

	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	bool asleep = false;
	for(uint32 n = 0; n < list.get_count(); n++) {
		asleep |= list.get_kept(n).until_wake > 0;
	}
	EXPECT_TRUE(asleep) << "saved while pedestrians sleep on the frame list";
	const std::string path = dir.file("mid_walk.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	const std::vector<std::string> saved = walk_on();
	const bool loaded = world().load(path.c_str());
	env_t::objfilename = saved_pak;
	ASSERT_TRUE(loaded);
	const std::vector<std::string> back = walk_on();
	ASSERT_EQ(back.size(), saved.size());
	EXPECT_NE(saved.front(), saved.back()) << "they walked";
	for(size_t i = 0; i < saved.size(); i++) {
		ASSERT_EQ(back[i], saved[i]) << "frame " << i + 41;
	}
}


// A pedestrian sleeps on the frame list between the frames that change
// something. Wherever it is drawn or saved it must be what the same
// pedestrian stepped every frame is: the same place, step, life and image,
// the same random draws in the same order among the others, the same order
// on the list, and the same bytes in the savegame.
TEST_F(Walker, AsleepOnTheFrameListItWalksAsOneSteppedEveryFrame)
{
	// A ring with a cross road (junctions draw where to walk on) and spurs
	// to dead ends (turning back).
	row(2, 2, 13);
	row(9, 2, 13);
	row(5, 2, 15);
	column_of(2, 2, 9);
	column_of(13, 2, 9);
	column_of(7, 5, 11);
	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	const std::string start = dir.file("start.sve");
	ASSERT_TRUE(world().save(start.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));

	auto fnv = [](uint64 h, char c) { return (h ^ (uint8)c) * 1099511628211ull; };
	auto file_hash = [&](const std::string &path) {
		std::ifstream in(path, std::ios::binary);
		uint64 h = 14695981039346656037ull;
		for(char c; in.get(c);) {
			h = fnv(h, c);
		}
		return h;
	};
	// The frame lengths repeat; every draw_every frames the view draws (the
	// record taken, the drawing marks cleared), every save_every frames the
	// world is saved, and at spawn_at more pedestrians join.
	struct case_t
	{
		const char *name;
		std::vector<uint32> frame_ms;
		int frames, draw_every, save_every, spawn_at;
	};
	const case_t cases[] = {
		{ "mixed", { 17, 64, 200, 64, 1, 0, 33, 64 }, 1400, 3, 101, 400 },
		// Every tick a frame: a wake one tick late or early shows.
		{ "one tick", { 1 }, 49000, 1, 4999, 8000 },
		// Saved every few frames, so also while the newcomers still sleep
		// the sleep they asked for as they were placed.
		{ "saved as newcomers sleep", { 40, 17, 64 }, 1800, 2, 3, 400 },
	};
	struct run_t
	{
		// At every frame drawn or saved: everything the pedestrians show,
		// hashed, and the random state.
		std::vector<uint64> trace;
		std::vector<uint32> seeds;
		std::vector<uint64> saves;       // the savegame's bytes
		bool slept = false;              // an entry waited on the list
		bool turned_back = false;
		size_t most = 0;                 // pedestrians at once
		std::string last;
	};
	auto run = [&](const case_t &c, bool sleeps) {
		run_t r;
		EXPECT_TRUE(world().load(start.c_str()));
		pedestrian_t::may_sleep = sleeps;
		setkelrand(4711, 0);
		karte_t::sync_list_t &list = world().get_sync_list_main();
		auto spawn = [&] {
			for(koord k : { koord(4, 2), koord(13, 4), koord(9, 9), koord(7, 10), koord(2, 6), koord(14, 5) }) {
				int count = 3;
				pedestrian_t::generate_pedestrians_at(ground(k)->get_pos(), count);
			}
		};
		auto record = [&] {
			r.seeds.push_back(get_random_seed());
			std::string s;
			for(uint32 n = 0; n < list.get_count(); n++) {
				const auto *p = dynamic_cast<const pedestrian_t *>(list.get(n));
				if(p == nullptr) {
					s += " other;";
					continue;
				}
				int x = 0;
				int y = 0;
				p->get_screen_offset(x, y, 64);
				// get_str writes one buffer.
				const std::string from = p->get_pos().get_str();
				s += " " + from + ">" + p->get_next_pos().get_str() + " "
					+ std::to_string(p->get_direction()) + " " + std::to_string(p->get_step_now()) + "/"
					+ std::to_string(p->get_last_step()) + " " + std::to_string(p->get_pending_now()) + " "
					+ std::to_string(p->get_life_now()) + " " + std::to_string(p->is_on_left()) + " "
					+ std::to_string(p->get_steps_offset()) + " " + std::to_string(p->get_anim_phase()) + " "
					+ std::to_string(p->get_image()) + " " + std::to_string(p->get_disp_lane()) + " "
					+ std::to_string(x) + "," + std::to_string(y) + ";";
				r.turned_back |= p->get_steps_offset() != 0;
			}
			uint64 h = 14695981039346656037ull;
			for(char ch : s) {
				h = fnv(h, ch);
			}
			r.trace.push_back(h);
		};
		spawn();
		for(int i = 1; i <= c.frames; i++) {
			list.sync_step(c.frame_ms[(size_t)i % c.frame_ms.size()]);
			r.most = std::max<size_t>(r.most, list.get_count());
			for(uint32 n = 0; n < list.get_count() && !r.slept; n++) {
				r.slept = list.get_kept(n).until_wake > 0;
			}
			if(i % c.draw_every == 0) {
				record();
				// What drawing the view does to the objects.
				for(uint32 n = 0; n < list.get_count(); n++) {
					if(auto *o = dynamic_cast<obj_t *>(list.get(n))) {
						o->clear_flag(obj_t::dirty);
					}
				}
			}
			if(i % c.save_every == 0) {
				const std::string path = dir.file("walk.sve");
				EXPECT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
				r.saves.push_back(file_hash(path));
				record();
			}
			if(i == c.spawn_at) {
				// Newcomers join a list of sleepers.
				spawn();
			}
		}
		r.last = std::to_string(list.get_count());
		return r;
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		const run_t every_frame = run(c, false);
		const run_t asleep = run(c, true);

		// What the runs went through.
		EXPECT_FALSE(every_frame.slept);
		EXPECT_TRUE(asleep.slept);
		EXPECT_TRUE(every_frame.turned_back);
		EXPECT_GE(every_frame.most, 12u);
		EXPECT_EQ(every_frame.last, "0") << "their lives ended";
		EXPECT_NE(every_frame.seeds.front(), every_frame.seeds[every_frame.seeds.size() / 4]) << "they drew where to walk on";

		ASSERT_EQ(asleep.trace.size(), every_frame.trace.size());
		for(size_t i = 0; i < asleep.trace.size(); i++) {
			ASSERT_EQ(asleep.seeds[i], every_frame.seeds[i]) << "record " << i;
			ASSERT_EQ(asleep.trace[i], every_frame.trace[i]) << "record " << i;
		}
		EXPECT_EQ(asleep.saves, every_frame.saves);
	}
	pedestrian_t::may_sleep = true;
	env_t::objfilename = saved_pak;
}

#include "dataobj/objlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "obj/zeiger.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

// One object to add: a standing object or, with a lane, a moving one.
struct entry_t
{
	obj_t::typ typ;
	const char *label;
	waytype_t wt = invalid_wt;
	sint8 x = 0;
	sint8 y = 0;
	sint8 lane = -1;
	ribi_t::ribi dir = ribi_t::south;
};

obj_t *make(const entry_t &e)
{
	if(e.lane >= 0) {
		return new test_vehicle_t(e.typ, e.label, (uint8)e.lane, e.dir);
	}
	return new test_obj_t(e.typ, e.label, e.wt, e.x, e.y);
}

std::string order(const objlist_t &list)
{
	std::string s;
	for(uint8 i = 0; i < list.get_top(); i++) {
		s += (i ? " " : "");
		s += list.bei(i)->get_name();
	}
	return s;
}

const obj_t::typ way = obj_t::way, tree = obj_t::baum, pillar = obj_t::pillar, wayobj = obj_t::wayobj,
	car = obj_t::road_vehicle, citycar = obj_t::road_user, ship = obj_t::water_vehicle;

} // namespace


// Objects added in the given order stand in drawing order.
TEST(ObjlistTest, InsertionOrder)
{
	const struct {
		const char *what;
		std::vector<entry_t> add;
		const char *expected;
	} cases[] = {
		{ "ways by waytype", { { way, "rail", track_wt }, { way, "road", road_wt } }, "road rail" },
		{ "ways by waytype", { { way, "road", road_wt }, { way, "rail", track_wt } }, "road rail" },
		{ "ways first, then by priority",
			{ { tree, "tree" }, { obj_t::zeiger, "cursor" }, { obj_t::gebaeude, "house" }, { way, "road", road_wt },
				{ obj_t::label, "label" }, { obj_t::leitung, "power" } },
			"road house label tree power cursor" },
		{ "trees by rising y offset", { { tree, "t6", invalid_wt, 0, 6 }, { tree, "t-4", invalid_wt, 0, -4 } }, "t-4 t6" },
		{ "trees by rising y offset", { { tree, "t-4", invalid_wt, 0, -4 }, { tree, "t6", invalid_wt, 0, 6 } }, "t-4 t6" },
		{ "trees of one y offset: larger x first",
			{ { tree, "x-3", invalid_wt, -3, 2 }, { tree, "x5", invalid_wt, 5, 2 }, { tree, "x1", invalid_wt, 1, 2 } },
			"x5 x1 x-3" },
		{ "pillars by falling y offset",
			{ { pillar, "p0", invalid_wt, 0, 0 }, { pillar, "p8", invalid_wt, 0, 8 }, { pillar, "p4", invalid_wt, 0, 4 } },
			"p8 p4 p0" },
		{ "way objects by waytype",
			{ { wayobj, "tram", tram_wt }, { wayobj, "rail", track_wt } }, "rail tram" },
		{ "newest first within one priority",
			{ { obj_t::roadsign, "sign1" }, { obj_t::signal, "signal2" } }, "signal2 sign1" },
		{ "a vehicle goes behind every standing object",
			{ { way, "road", road_wt }, { obj_t::zeiger, "cursor" }, { car, "car", invalid_wt, 0, 0, 1 } },
			"road cursor car" },
		{ "vehicles by lane",
			{ { car, "lane3", invalid_wt, 0, 0, 3 }, { car, "lane1", invalid_wt, 0, 0, 1 },
				{ citycar, "lane2", invalid_wt, 0, 0, 2 } },
			"lane1 lane2 lane3" },
		{ "lanes 2..4: heading north or west goes last",
			{ { car, "a", invalid_wt, 0, 0, 3, ribi_t::south }, { car, "north", invalid_wt, 0, 0, 3, ribi_t::north },
				{ car, "east", invalid_wt, 0, 0, 3, ribi_t::east } },
			"east a north" },
		{ "lanes 0, 1: heading south or east goes first",
			{ { car, "a", invalid_wt, 0, 0, 1, ribi_t::west }, { car, "south", invalid_wt, 0, 0, 1, ribi_t::south },
				{ car, "northeast", invalid_wt, 0, 0, 1, ribi_t::northeast }, { car, "north", invalid_wt, 0, 0, 1, ribi_t::north } },
			"northeast south a north" },
		{ "ships and aircraft",
			{ { ship, "ship", invalid_wt, 0, 0, 2 }, { obj_t::air_vehicle, "plane" }, { obj_t::leitung, "power" } },
			"ship plane power" },
	};
	for(const auto &c : cases) {
		objlist_t list;
		for(const entry_t &e : c.add) {
			ASSERT_TRUE(list.add(make(e))) << c.what << ": " << e.label;
		}
		EXPECT_EQ(order(list), c.expected) << c.what;
	}
}


// A vehicle whose lane has no rule is refused when vehicles of that lane
// stand already.
TEST(ObjlistTest, UnknownLaneIsRefused)
{
	objlist_t list;
	list.add(new test_obj_t(obj_t::way, "road", road_wt));
	list.add(new test_vehicle_t(obj_t::road_vehicle, "a", 5));
	test_vehicle_t odd(obj_t::road_vehicle, "b", 5);
	odd.set_flag(obj_t::not_on_map);
	EXPECT_FALSE(list.add(&odd));
	EXPECT_EQ(order(list), "road a");
}


TEST(ObjlistTest, StorageGrowsFromASingleObject)
{
	objlist_t list;
	EXPECT_EQ(list.get_capacity(), 0);
	list.add(new test_obj_t(obj_t::baum, "tree"));
	EXPECT_EQ(list.get_capacity(), 1);
	list.add(new test_obj_t(obj_t::way, "road", road_wt));
	EXPECT_EQ(list.get_capacity(), 4);
	EXPECT_EQ(order(list), "road tree");

	// Removing down to one object keeps the array; removing the single
	// object of a direct list frees everything.
	obj_t *last = list.remove_last();
	EXPECT_STREQ(last->get_name(), "tree");
	delete last;
	EXPECT_EQ(list.get_capacity(), 4);
	EXPECT_EQ(list.get_top(), 1);

	objlist_t single;
	test_obj_t only(obj_t::baum, "tree");
	only.set_flag(obj_t::not_on_map);
	single.add(&only);
	EXPECT_FALSE(single.remove(list.bei(0)));
	EXPECT_TRUE(single.remove(&only));
	EXPECT_EQ(single.get_capacity(), 0);
	EXPECT_EQ(single.bei(0), nullptr);
}


TEST(ObjlistTest, AGroundHoldsAtMost254Objects)
{
	objlist_t list;
	for(int i = 0; i < 254; i++) {
		ASSERT_TRUE(list.add(new test_obj_t(obj_t::baum, "tree", invalid_wt, 0, (sint8)(i % 60)))) << i;
	}
	EXPECT_EQ(list.get_top(), 254);
	EXPECT_EQ(list.get_capacity(), 254);

	const std::string before = order(list);
	for(entry_t e : { entry_t{ obj_t::way, "road", road_wt }, entry_t{ obj_t::baum, "tree" },
			entry_t{ obj_t::road_vehicle, "car", invalid_wt, 0, 0, 2 } }) {
		std::unique_ptr<obj_t> extra(make(e));
		extra->set_flag(obj_t::not_on_map);
		EXPECT_FALSE(list.add(extra.get())) << e.label;
	}
	EXPECT_EQ(list.get_top(), 254);
	EXPECT_EQ(order(list), before);
	EXPECT_FALSE(list.grow_capacity());
}


// Clearing a tile from an index on: convoy vehicles only leave the tile,
// the cursor is only taken out, everything else is cleaned up and deleted.
TEST(ObjlistTest, LoescheAlleKeepsConvoyVehiclesAndTheCursor)
{
	deletion_log_t deletions;
	objlist_t list;
	auto *road = new test_obj_t(obj_t::way, "road", road_wt);
	auto *tree = new test_obj_t(obj_t::baum, "tree");
	auto *cursor = new zeiger_t(koord3d::invalid, nullptr);
	auto *bus = new test_vehicle_t(obj_t::road_vehicle, "bus", 1);
	auto *walker = new test_vehicle_t(obj_t::pedestrian, "walker", 3);
	auto *animal = new test_vehicle_t(obj_t::movingobj, "deer", 4);
	for(obj_t *o : std::initializer_list<obj_t *>{ road, tree, cursor, bus, walker, animal }) {
		ASSERT_TRUE(list.add(o));
	}
	// Animals sort by priority, not by lane.
	ASSERT_EQ(order(list), "road tree deer Zeiger bus walker");

	EXPECT_FALSE(list.loesche_alle(nullptr, 6));
	EXPECT_TRUE(list.loesche_alle(nullptr, 1));
	EXPECT_EQ(order(list), "road");

	EXPECT_TRUE(deletions.deleted(tree));
	EXPECT_TRUE(deletions.deleted(walker));
	EXPECT_TRUE(deletions.deleted(animal));
	EXPECT_FALSE(deletions.deleted(bus));
	EXPECT_FALSE(deletions.deleted(cursor));
	EXPECT_FALSE(deletions.deleted(road));
	EXPECT_EQ(deletions.count(), 3u);
	EXPECT_TRUE(bus->left_tile);
	EXPECT_TRUE(cursor->get_flag(obj_t::not_on_map));

	// Nothing left them in a list.
	bus->set_flag(obj_t::not_on_map);
	delete bus;
	delete cursor;

	// The ways go too with offset 0; a direct list ends without storage.
	EXPECT_TRUE(list.loesche_alle(nullptr, 0));
	EXPECT_TRUE(deletions.deleted(road));
	EXPECT_EQ(list.get_top(), 0);

	objlist_t single;
	single.add(new test_obj_t(obj_t::baum, "tree"));
	EXPECT_TRUE(single.loesche_alle(nullptr, 0));
	EXPECT_EQ(single.get_capacity(), 0);
}


// After mass removal a large array shrinks; otherwise the storage stays.
TEST(ObjlistTest, StorageShrinksOnlyAfterMassRemoval)
{
	objlist_t list;
	list.add(new test_obj_t(obj_t::way, "road", road_wt));
	for(int i = 0; i < 19; i++) {
		list.add(new test_obj_t(obj_t::baum, "tree"));
	}
	EXPECT_EQ(list.get_capacity(), 20);
	list.loesche_alle(nullptr, 10);
	EXPECT_EQ(list.get_capacity(), 20);
	list.loesche_alle(nullptr, 1);
	EXPECT_EQ(list.get_capacity(), 1);
	EXPECT_EQ(order(list), "road");
}


TEST(ObjlistTest, ConvoyVehicleOfAList)
{
	const struct { obj_t::typ typ; bool single_found; } cases[] = {
		{ obj_t::road_vehicle, false }, { obj_t::rail_vehicle, false }, { obj_t::water_vehicle, true },
		{ obj_t::air_vehicle, true }, { obj_t::road_user, false }, { obj_t::pedestrian, false },
	};
	for(const auto &c : cases) {
		objlist_t single;
		auto *v = new test_vehicle_t(c.typ, "v");
		single.add(v);
		EXPECT_EQ(single.get_convoi_vehicle(), c.single_found ? v : nullptr) << c.typ;

		objlist_t with_way;
		with_way.add(new test_obj_t(obj_t::way, "road", road_wt));
		auto *w = new test_vehicle_t(c.typ, "w");
		with_way.add(w);
		const bool convoy = c.typ >= obj_t::road_vehicle && c.typ <= obj_t::air_vehicle;
		EXPECT_EQ(with_way.get_convoi_vehicle(), convoy ? w : nullptr) << c.typ;
	}
}


TEST(ObjlistTest, SearchAndRemovalChecks)
{
	objlist_t list;
	list.add(new test_obj_t(obj_t::way, "road", road_wt));
	list.add(new test_obj_t(obj_t::baum, "tree1"));
	list.add(new test_obj_t(obj_t::baum, "tree2", invalid_wt, 0, 5));
	EXPECT_STREQ(list.suche(obj_t::baum, 0)->get_name(), "tree1");
	EXPECT_STREQ(list.suche(obj_t::baum, 2)->get_name(), "tree2");
	EXPECT_EQ(list.suche(obj_t::label, 0), nullptr);

	EXPECT_EQ(list.kann_alle_entfernen(nullptr, 0), nullptr);
	list.bei(2)->set_owner_nr(3);
	EXPECT_STREQ(list.kann_alle_entfernen(nullptr, 1), "Der Besitzer erlaubt das Entfernen nicht");
	EXPECT_EQ(list.kann_alle_entfernen(nullptr, 3), nullptr);
}


// The list keeps what it knows of its objects beside them through every
// change of its storage and order: after any history of insertions,
// removals from the front and the back, growth from a single object,
// shrinking and tree sorting, a newcomer still stands before the first
// held object of its priority or a later one (as the held objects' types
// give it, placed by add() or add_by_priority()), the search by type finds
// what a walk over the types finds, and the rest keep their order on every
// removal.
TEST(ObjlistTest, PlacesFollowTheHeldTypesAfterAnyHistory)
{
	const entry_t kinds[] = {
		{ tree, "tree", invalid_wt, 3, -2 }, { tree, "tree", invalid_wt, -1, 4 }, { obj_t::groundobj, "stones" },
		{ obj_t::gebaeude, "house" }, { obj_t::label, "label" }, { obj_t::leitung, "power" }, { way, "road", road_wt },
		{ way, "rail", track_wt }, { obj_t::movingobj, "deer", invalid_wt, 0, 0, 2 }, { obj_t::pedestrian, "walker", invalid_wt, 0, 0, 1 },
		{ citycar, "car", invalid_wt, 0, 0, 3, ribi_t::west }, { obj_t::air_vehicle, "plane", invalid_wt, 0, 0, 2 },
		{ obj_t::sync_wolke, "smoke" },
	};
	// Kinds placed by priority alone (no tie rule of their own).
	const obj_t::typ probes[] = { obj_t::gebaeude, obj_t::label, obj_t::leitung, obj_t::zeiger, obj_t::movingobj,
		obj_t::sync_wolke };
	const obj_t::typ searched[] = { tree, way, obj_t::leitung, obj_t::movingobj, obj_t::pedestrian, obj_t::zeiger };
	// No other type id, used or not, shares a tree's priority.
	for(int t = 0; t < 256; t++) {
		EXPECT_EQ(objlist_t::get_priority((sint16)t) == objlist_t::tree_priority, t == tree) << t;
	}

	uint32 seed = 12345;
	auto draw = [&seed](uint32 n) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) % n;
	};
	objlist_t list;
	std::vector<obj_t *> held;
	auto index_of = [&list](const obj_t *o) {
		for(uint8 i = 0; i < list.get_top(); i++) {
			if(list.bei(i) == o) {
				return (int)i;
			}
		}
		return -1;
	};
	auto same_order = [&]() {
		if(held.size() != list.get_top()) {
			return false;
		}
		for(size_t i = 0; i < held.size(); i++) {
			if(list.bei((uint8)i) != held[i]) {
				return false;
			}
		}
		return true;
	};
	for(int step = 0; step < 3000; step++) {
		SCOPED_TRACE(step);
		const uint32 what = draw(10);
		// Grow up to a dozen objects, then mostly empty again now and then.
		if(what < 4 && held.size() < 14) {
			obj_t *o = make(kinds[draw(sizeof(kinds) / sizeof(kinds[0]))]);
			if(!list.add(o)) {
				o->set_flag(obj_t::not_on_map);
				delete o;
				continue;
			}
			held.insert(held.begin() + index_of(o), o);
		}
		else if(what < 7 && !held.empty()) {
			obj_t *o = held[draw((uint32)held.size())];
			ASSERT_TRUE(what == 5 ? list.remove_from_back(o) : list.remove(o));
			held.erase(held.begin() + (std::find(held.begin(), held.end(), o) - held.begin()));
			o->set_flag(obj_t::not_on_map);
			delete o;
		}
		else if(what == 7 && !held.empty()) {
			obj_t *o = list.remove_last();
			ASSERT_EQ(o, held.back());
			held.pop_back();
			o->set_flag(obj_t::not_on_map);
			delete o;
		}
		else if(what == 8) {
			list.shrink_capacity(list.get_top());
			list.set_capacity(list.get_top() < 2 ? list.get_top() : (uint16)(list.get_top() + draw(6)));
		}
		else if(!held.empty()) {
			// Offsets moved, as a rotation does, then the trees sorted again.
			for(obj_t *o : held) {
				if(o->get_typ() == tree) {
					o->set_yoff((sint8)(draw(9) - 4));
				}
			}
			const uint8 start = (uint8)draw((uint32)held.size());
			list.sort_trees(start, (uint8)draw((uint32)held.size() - start + 1));
			for(size_t i = 0; i < held.size(); i++) {
				held[i] = list.bei((uint8)i);
			}
		}
		ASSERT_TRUE(same_order());
		// The slots' priorities tell the trees: a walk that takes a slot of
		// a tree's priority for a tree must find one there, and one in every
		// tree's slot.
		const uint8 *pri = list.priorities();
		ASSERT_EQ(pri == nullptr, list.get_capacity() <= 1);
		for(size_t i = 0; pri && i < held.size(); i++) {
			EXPECT_EQ(pri[i], objlist_t::get_priority(held[i]->get_typ())) << i;
			EXPECT_EQ(pri[i] == objlist_t::get_priority(tree), held[i]->get_typ() == tree) << i;
		}

		for(const obj_t::typ t : probes) {
			const uint8 pri = objlist_t::get_priority(t);
			int expected = (int)held.size();
			for(size_t i = 0; i < held.size(); i++) {
				if(objlist_t::get_priority(held[i]->get_typ()) >= pri) {
					expected = (int)i;
					break;
				}
			}
			test_obj_t probe(t, "probe");
			probe.set_flag(obj_t::not_on_map);
			if(step % 2 ? list.add_by_priority(&probe, pri) : list.add(&probe)) {
				EXPECT_EQ(index_of(&probe), expected) << (int)t;
				ASSERT_TRUE(list.remove(&probe));
			}
		}
		for(const obj_t::typ t : searched) {
			for(uint8 start = 0; start <= held.size(); start += 3) {
				obj_t *expected = nullptr;
				for(size_t i = start; i < held.size() && !expected; i++) {
					expected = held[i]->get_typ() == t ? held[i] : nullptr;
				}
				EXPECT_EQ(list.suche(t, start), expected) << (int)t << " from " << (int)start;
			}
		}
		ASSERT_TRUE(same_order());
	}
}


// Objects out of season are deleted after the pass, both from arrays and
// from a single-object list.
TEST(ObjlistTest, SeasonCheckDeletesAfterThePass)
{
	deletion_log_t deletions;
	objlist_t list;
	auto *keep = new test_obj_t(obj_t::baum, "keep");
	auto *wither = new test_obj_t(obj_t::baum, "wither", invalid_wt, 0, 3);
	auto *wither2 = new test_obj_t(obj_t::baum, "wither2", invalid_wt, 0, 6);
	wither->keep_in_season = wither2->keep_in_season = false;
	list.add(keep);
	list.add(wither);
	list.add(wither2);
	list.check_season(true);
	EXPECT_EQ(order(list), "keep");
	EXPECT_TRUE(deletions.deleted(wither) && deletions.deleted(wither2));

	objlist_t single;
	auto *alone = new test_obj_t(obj_t::baum, "alone");
	alone->keep_in_season = false;
	single.add(alone);
	single.check_season(false);
	EXPECT_EQ(single.get_top(), 0);
	EXPECT_EQ(single.get_capacity(), 0);
}


namespace {

// An object that, at its first season check, puts objects of its own type
// into its list (in front of every object of that type) and goes.
struct sprouting_obj_t : test_obj_t
{
	sprouting_obj_t(objlist_t &l, uint8 n) : test_obj_t(obj_t::groundobj, "sprouting"), list(l), sprouts(n) {}
	bool check_season(bool) override
	{
		for(; sprouts > 0; sprouts--) {
			list.add(new test_obj_t(obj_t::groundobj, "sprout"));
		}
		return false;
	}
	objlist_t &list;
	uint8 sprouts;
};

} // namespace


// A check that puts objects in front of the one checked shifts it (and
// those before it) to slots the walk has still to visit, so they are
// checked again: an object that goes is still deleted once, in both walks.
TEST(ObjlistTest, SeasonCheckDeletesOnceWhenACheckShiftsTheList)
{
	struct case_t
	{
		bool following;
		uint8 sprouts;
	};
	const case_t cases[] = { { false, 1 }, { false, 2 }, { true, 1 }, { true, 2 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << "following " << c.following << ", sprouts " << (int)c.sprouts);
		deletion_log_t deletions;
		objlist_t list;
		// No trees: the following walk takes a tree for a baum_t.
		auto *keep = new test_obj_t(obj_t::groundobj, "keep");
		auto *sprouting = new sprouting_obj_t(list, c.sprouts);
		auto *wither = new test_obj_t(obj_t::groundobj, "wither");
		wither->keep_in_season = false;
		list.add(keep);
		list.add(sprouting);
		list.add(wither);
		ASSERT_EQ(order(list), "wither sprouting keep");
		if(c.following) {
			const objlist_t::following_walk_t walk = list.check_season_following(true, 0, 0, 100);
			EXPECT_EQ(walk.gone, 2);
			EXPECT_EQ(walk.due, 0u);
		}
		else {
			list.check_season(true);
		}
		EXPECT_EQ(deletions.count(), 2u);
		EXPECT_TRUE(deletions.deleted(wither) && deletions.deleted(sprouting));
		EXPECT_EQ(order(list), c.sprouts == 1 ? "sprout keep" : "sprout sprout keep");
	}
}


TEST(ObjlistTest, SortTreesOrdersARange)
{
	objlist_t list;
	list.add(new test_obj_t(obj_t::way, "road", road_wt));
	std::vector<test_obj_t *> trees;
	for(const auto &t : { std::make_pair(0, 9), std::make_pair(4, -2), std::make_pair(-4, -2), std::make_pair(1, 0) }) {
		auto *o = new test_obj_t(obj_t::baum, ("t" + std::to_string(t.first) + "," + std::to_string(t.second)).c_str(),
			invalid_wt, (sint8)t.first, 0);
		trees.push_back(o);
		list.add(o);
	}
	// Change the offsets after insertion, as a rotation does.
	for(size_t i = 0; i < trees.size(); i++) {
		const std::string &n = trees[i]->name;
		trees[i]->set_yoff((sint8)std::stoi(n.substr(n.find(',') + 1)));
	}
	list.sort_trees(1, 5);  // beyond the list: nothing
	EXPECT_EQ(order(list), "road t4,-2 t1,0 t0,9 t-4,-2");
	list.sort_trees(1, 4);
	EXPECT_EQ(order(list), "road t4,-2 t-4,-2 t1,0 t0,9");
}


namespace {

class ObjlistRecordTest : public ::testing::Test
{
protected:
	std::string path(const char *name) { return tmp.file(name); }
	temp_dir_t tmp;
};

const char *const NEW_VERSION = "0.120.7";   // one-byte count
const char *const OLD_VERSION = "0.102.2";   // sint32 count - 1, no positions
const char *const OLDEST_VERSION = "0.100.0"; // positions stored

} // namespace


// Ways, fields, smoke and convoy vehicles are saved by their owners, so
// such a list has nothing of its own: the count is 0 (one byte) or -1
// (sint32 before).
TEST_F(ObjlistRecordTest, CountOfAListWithoutObjectsOfItsOwn)
{
	const koord3d here(3, 4, 1);
	for(const char *version : { NEW_VERSION, OLD_VERSION }) {
		objlist_t list;
		for(entry_t e : { entry_t{ obj_t::way, "road", road_wt }, entry_t{ obj_t::field, "field" },
				entry_t{ obj_t::raucher, "smoke" }, entry_t{ obj_t::road_vehicle, "bus", invalid_wt, 0, 0, 1 } }) {
			obj_t *o = make(e);
			o->set_pos(here);
			list.add(o);
		}
		sint32 count = 99;
		uint8 byte = 99;
		write_then_read(path("count.sve"), loadsave_t::binary, version,
			[&](loadsave_t &out) { list.rdwr(&out, here); },
			[&](loadsave_t &in) {
				if(in.get_version() > 110000) {
					in.rdwr_byte(byte);
				}
				else {
					in.rdwr_long(count);
				}
			});
		if(std::string(version) == NEW_VERSION) {
			EXPECT_EQ(byte, 0);
		}
		else {
			EXPECT_EQ(count, -1);
		}
	}
}


// Objects saved with their tile come back with their offsets, owner and
// order; the position is the tile's from version 101000 on and the stored
// one before.
TEST_F(ObjlistRecordTest, RoundTrip)
{
	const koord3d here(3, 4, 1);
	for(const char *version : { NEW_VERSION, OLD_VERSION, OLDEST_VERSION }) {
		for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml_zipped }) {
			objlist_t list;
			auto *a = new zeiger_t(here, nullptr);
			a->set_xoff(-7);
			a->set_yoff(12);
			a->set_owner_nr(3);
			auto *b = new zeiger_t(here, nullptr);
			b->set_yoff(-3);
			list.add(a);
			list.add(b);
			list.add(new test_obj_t(obj_t::way, "road", road_wt));

			objlist_t back;
			write_then_read(path("round.sve"), mode, version, [&](loadsave_t &out) { list.rdwr(&out, here); },
				[&](loadsave_t &in) { back.rdwr(&in, here); });
			ASSERT_EQ(back.get_top(), 2) << version;
			// Objects of one priority are read back in the order they were
			// written, so the newest-first rule turns them round.
			for(uint8 i = 0; i < 2; i++) {
				const obj_t *was = list.bei((uint8)(i + 1));
				const obj_t *got = back.bei((uint8)(1 - i));
				EXPECT_EQ(got->get_typ(), obj_t::zeiger);
				EXPECT_EQ(got->get_xoff(), was->get_xoff()) << version << " " << (int)i;
				EXPECT_EQ(got->get_yoff(), was->get_yoff()) << version;
				EXPECT_EQ(got->get_owner_nr(), was->get_owner_nr()) << version;
				EXPECT_EQ(got->get_pos(), here) << version;
				EXPECT_TRUE(got->get_flag(obj_t::dirty));
			}
		}
	}
}


// An object whose position lies on another tile is neither written with
// its data nor taken over; one at another height is moved onto the tile.
TEST_F(ObjlistRecordTest, PositionErrorsWhileSaving)
{
	log_capture_t log;
	const koord3d here(3, 4, 1);
	objlist_t list;
	auto *lower = new zeiger_t(koord3d(3, 4, 0), nullptr);
	auto *elsewhere = new zeiger_t(koord3d(5, 4, 1), nullptr);
	list.add(lower);
	list.add(elsewhere);
	objlist_t back;
	write_then_read(path("pos.sve"), loadsave_t::binary, NEW_VERSION, [&](loadsave_t &out) { list.rdwr(&out, here); },
		[&](loadsave_t &in) { back.rdwr(&in, here); });
	EXPECT_EQ(lower->get_pos(), here);
	EXPECT_EQ(back.get_top(), 1);
	EXPECT_TRUE(log.contains("position error: z pos corrected on 3,4 from 0 to 1"));
	EXPECT_TRUE(log.contains("unresolvable position error: 5,4 instead 3,4 (object type 2 will be not saved!)"));
}


// Old files may hold clouds, smoke sources and an obsolete kind: their
// records are read and thrown away, and what follows is read correctly.
TEST_F(ObjlistRecordTest, OldRecordsAreSkipped)
{
	const koord3d here(2, 2, 0);
	auto base_record = [](loadsave_t &out, sint8 x) {
		out.start_tag("obj_t");
		out.rdwr_byte(x);
		sint8 y = 0;
		out.rdwr_byte(y);
		uint8 owner = 15;
		out.rdwr_byte(owner);
		out.end_tag("obj_t");
	};
	objlist_t back;
	write_then_read(path("old.sve"), loadsave_t::binary, NEW_VERSION,
		[&](loadsave_t &out) {
			uint8 n = 6;
			out.rdwr_byte(n);
			out.wr_obj_id(obj_t::sync_wolke);
			base_record(out, 1);
			uint32 age = 7;
			uint16 a = 1, b = 2;
			out.rdwr_long(age);
			out.rdwr_short(a);
			out.rdwr_short(b);
			out.wr_obj_id(obj_t::async_wolke);
			base_record(out, 2);
			out.rdwr_long(age);
			out.wr_obj_id(obj_t::raucher);
			base_record(out, 3);
			const char *smoke = "Smoke";
			out.rdwr_str(smoke);
			out.wr_obj_id(obj_t::old_dummy);
			base_record(out, 4);
			out.wr_obj_id(-1);
			out.wr_obj_id(obj_t::zeiger);
			base_record(out, 9);
		},
		[&](loadsave_t &in) { back.rdwr(&in, here); });
	ASSERT_EQ(back.get_top(), 1);
	EXPECT_EQ(back.bei(0)->get_typ(), obj_t::zeiger);
	EXPECT_EQ(back.bei(0)->get_xoff(), 9);
}


// Objects that a full list refuses while loading are deleted, not left
// behind; so are objects stored for another tile.
TEST_F(ObjlistRecordTest, RefusedObjectsAreDeleted)
{
	const koord3d here(3, 4, 1);
	objlist_t source;
	source.add(new zeiger_t(here, nullptr));
	source.add(new zeiger_t(here, nullptr));

	deletion_log_t deletions;
	objlist_t full;
	for(int i = 0; i < 253; i++) {
		full.add(new test_obj_t(obj_t::label, "label"));
	}
	write_then_read(path("full.sve"), loadsave_t::binary, NEW_VERSION, [&](loadsave_t &out) { source.rdwr(&out, here); },
		[&](loadsave_t &in) { full.rdwr(&in, here); });
	EXPECT_EQ(full.get_top(), 254);
	EXPECT_EQ(deletions.count(), 1u);
	EXPECT_EQ(full.suche(obj_t::zeiger, 0) != nullptr, true);

	// A file of version 100999 or older stores each object's position.
	log_capture_t log;
	objlist_t other;
	write_then_read(path("elsewhere.sve"), loadsave_t::binary, OLDEST_VERSION,
		[&](loadsave_t &out) { source.rdwr(&out, here); },
		[&](loadsave_t &in) { other.rdwr(&in, koord3d(3, 5, 1)); });
	EXPECT_EQ(other.get_top(), 0);
	EXPECT_EQ(deletions.count(), 3u);
	EXPECT_TRUE(log.contains("position error: 3,4,1 instead 3,5,1 (object will be ignored)"));
}


// A list read from a file ends with the storage that adding its objects
// one by one gives, whatever it held before and however many of the
// stored entries are empty (type id -1) and so never added.
TEST_F(ObjlistRecordTest, StorageAfterReadingIsThatOfAddingOneByOne)
{
	struct case_t
	{
		int held;     // labels on the ground before its objects are read
		int stored;   // cursor records in the file
		int empty;    // empty entries among them, at the front, the back and between
	};
	const koord3d here(3, 4, 1);
	for(const case_t c : { case_t{ 0, 0, 0 }, case_t{ 0, 1, 0 }, case_t{ 0, 2, 0 }, case_t{ 0, 4, 0 }, case_t{ 0, 5, 0 },
			case_t{ 0, 9, 0 }, case_t{ 1, 1, 0 }, case_t{ 1, 3, 0 }, case_t{ 1, 4, 0 }, case_t{ 0, 2, 1 },
			case_t{ 0, 2, 2 }, case_t{ 0, 3, 4 }, case_t{ 0, 6, 5 }, case_t{ 1, 1, 3 }, case_t{ 4, 6, 2 },
			case_t{ 0, 0, 3 }, case_t{ 250, 6, 0 }, case_t{ 250, 3, 1 }, case_t{ 247, 12, 5 } }) {
		objlist_t back, one_by_one;
		for(int i = 0; i < c.held; i++) {
			back.add(new test_obj_t(obj_t::label, "label"));
			one_by_one.add(new test_obj_t(obj_t::label, "label"));
		}
		write_then_read(path("storage.sve"), loadsave_t::binary, NEW_VERSION,
			[&](loadsave_t &out) {
				uint8 n = (uint8)(c.stored + c.empty);
				out.rdwr_byte(n);
				int cursors = 0, empties = 0;
				for(int i = 0; i < c.stored + c.empty; i++) {
					// Empty entries first, last and spread between.
					const bool empty = empties < c.empty && (i == 0 || cursors == c.stored || i % 2 == 1);
					if(empty) {
						out.wr_obj_id(-1);
						empties++;
						continue;
					}
					zeiger_t cursor(here, nullptr);
					cursor.set_xoff((sint8)cursors);
					cursor.set_flag(obj_t::not_on_map);
					out.wr_obj_id(obj_t::zeiger);
					cursor.rdwr(&out);
					cursors++;
				}
			},
			[&](loadsave_t &in) { back.rdwr(&in, here); });
		for(int i = 0; i < c.stored && one_by_one.get_top() < objlist_t::MAX_CAPACITY; i++) {
			one_by_one.add(new zeiger_t(here, nullptr));
		}
		const std::string what = std::to_string(c.held) + " held, " + std::to_string(c.stored) + " stored, "
			+ std::to_string(c.empty) + " empty";
		EXPECT_EQ(back.get_top(), one_by_one.get_top()) << what;
		EXPECT_EQ(back.get_capacity(), one_by_one.get_capacity()) << what;
		// The cursors that found room stand newest first.
		std::string offsets, expected;
		for(uint8 i = 0; i < back.get_top(); i++) {
			if(back.bei(i)->get_typ() == obj_t::zeiger) {
				offsets += std::to_string(back.bei(i)->get_xoff()) + " ";
			}
		}
		for(int i = back.get_top() - c.held; i-- > 0;) {
			expected += std::to_string(i) + " ";
		}
		EXPECT_EQ(offsets, expected) << what;
	}
}


TEST_F(ObjlistRecordTest, OldCountAboveTheLimitIsReported)
{
	log_capture_t log;
	objlist_t back;
	write_then_read(path("many.sve"), loadsave_t::binary, OLD_VERSION,
		[&](loadsave_t &out) {
			sint32 k = 300;
			out.rdwr_long(k);
			for(int i = 0; i < 301; i++) {
				out.wr_obj_id(-1);
			}
		},
		[&](loadsave_t &in) { back.rdwr(&in, koord3d(7, 8, 0)); });
	EXPECT_TRUE(log.contains("Too many objects (300) at (7,8), some vehicle may not appear immediately."));
	EXPECT_EQ(back.get_top(), 0);
}


using ObjlistRecordDeathTest = ObjlistRecordTest;

TEST_F(ObjlistRecordDeathTest, UnknownTypeIdIsFatal)
{
	for(sint16 id : { (sint16)6, (sint16)26, (sint16)0, (sint16)71, (sint16)120, (sint16)-5 }) {
		const std::string file = path(("unknown" + std::to_string(id) + ".sve").c_str());
		{
			loadsave_t out;
			ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", NEW_VERSION));
			uint8 n = 1;
			out.rdwr_byte(n);
			out.wr_obj_id(id);
			ASSERT_EQ(out.close(), nullptr);
		}
		EXPECT_DEATH(
			{
				loadsave_t in;
				in.rd_open(file.c_str());
				objlist_t list;
				list.rdwr(&in, koord3d(0, 0, 0));
			},
			fatal_pattern("objlist_t::laden()", "During loading: Unknown object type '" + std::to_string(id) + "'"))
			<< id;
	}
}


namespace {

test_obj_t *standing(obj_t::typ t, const char *label, image_id img, waytype_t wt = invalid_wt)
{
	auto *o = new test_obj_t(t, label, wt);
	o->images = { img };
	return o;
}

test_vehicle_t *moving(obj_t::typ t, const char *label, image_id img, uint8 lane, ribi_t::ribi dir)
{
	auto *v = new test_vehicle_t(t, label, lane, dir);
	v->image = img;
	return v;
}

} // namespace


// The passes of the world view: standing objects behind the vehicles, the
// vehicles seen through each side of the tile, then the rest with the
// front images last to first.
TEST(ObjlistDrawTest, Passes)
{
	draw_recorder_t recorder;
	objlist_t list;
	list.add(standing(obj_t::way, "road", 1, road_wt));
	list.add(standing(obj_t::baum, "tree", 2));
	list.add(moving(obj_t::road_vehicle, "east", 3, 1, ribi_t::east));
	list.add(moving(obj_t::road_vehicle, "north", 4, 3, ribi_t::north));
	auto *plane = moving(obj_t::air_vehicle, "plane", 7, 2, ribi_t::south);
	list.add(plane);
	auto *cursor = standing(obj_t::zeiger, "cursor", 5);
	cursor->front = 6;
	list.add(cursor);
	ASSERT_EQ(order(list), "road tree east north plane cursor");

	EXPECT_EQ(list.display_obj_bg(0, 0, 0, 0), 2);
	EXPECT_EQ(draw_recorder_t::images(), (std::vector<image_id>{ 1, 2 }));

	draw_recorder_t::calls.clear();
	EXPECT_EQ(list.display_obj_vh(0, 0, 2, ribi_t::north, true, 0), 5);
	EXPECT_EQ(draw_recorder_t::images(), (std::vector<image_id>{ 3, 4, 7 }));

	// Seen through a side, a vehicle shows when its axis runs through it;
	// an aircraft on the ground always, a flying one never.
	const struct { ribi_t::ribi side; bool flying; std::vector<image_id> drawn; } sides[] = {
		{ ribi_t::north, false, { 4, 7 } },
		{ ribi_t::south, false, { 4, 7 } },
		{ ribi_t::west, false, { 3, 7 } },
		{ ribi_t::east, true, { 3 } },
	};
	for(const auto &s : sides) {
		draw_recorder_t::calls.clear();
		plane->flying = s.flying;
		EXPECT_EQ(list.display_obj_vh(0, 0, 2, s.side, false, 0), 6);
		EXPECT_EQ(draw_recorder_t::images(), s.drawn) << (int)s.side;
	}
	EXPECT_EQ(list.display_obj_vh(0, 0, 6, ribi_t::north, false, 0), 6);

	draw_recorder_t::calls.clear();
	list.display_obj_fg(0, 0, 5, 0);
	EXPECT_EQ(draw_recorder_t::images(), (std::vector<image_id>{ 5, 6 }));

	list.display_obj_overlay(0, 0);
	for(uint8 i = 0; i < list.get_top(); i++) {
		EXPECT_FALSE(list.bei(i)->get_flag(obj_t::dirty)) << (int)i;
	}
}


TEST(ObjlistDrawTest, PassesOverASingleObject)
{
	draw_recorder_t recorder;
	objlist_t car_only;
	car_only.add(moving(obj_t::road_vehicle, "car", 3, 1, ribi_t::east));
	EXPECT_EQ(car_only.display_obj_bg(0, 0, 0, 0), 0);
	EXPECT_TRUE(draw_recorder_t::calls.empty());
	EXPECT_EQ(car_only.display_obj_vh(0, 0, 0, ribi_t::north, false, 0), 1);
	EXPECT_TRUE(draw_recorder_t::calls.empty());
	EXPECT_EQ(car_only.display_obj_vh(0, 0, 0, ribi_t::west, false, 0), 1);
	EXPECT_EQ(car_only.display_obj_vh(0, 0, 0, ribi_t::north, true, 0), 1);
	EXPECT_EQ(draw_recorder_t::images(), (std::vector<image_id>{ 3, 3 }));

	draw_recorder_t::calls.clear();
	objlist_t tree_only;
	auto *tree = standing(obj_t::baum, "tree", 2);
	tree->front = 8;
	tree_only.add(tree);
	EXPECT_EQ(tree_only.display_obj_vh(0, 0, 0, ribi_t::north, true, 0), 0);
	EXPECT_EQ(tree_only.display_obj_vh(0, 0, 0, ribi_t::north, false, 0), 1);
	EXPECT_TRUE(draw_recorder_t::calls.empty());
	EXPECT_EQ(tree_only.display_obj_bg(0, 0, 0, 0), 1);
	tree_only.display_obj_fg(0, 0, 1, 0);
	EXPECT_EQ(draw_recorder_t::images(), (std::vector<image_id>{ 2, 8 }));
}

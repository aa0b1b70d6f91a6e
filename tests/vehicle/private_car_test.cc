#include "vehicle/private_car.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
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
#include "dataobj/settings.h"
#include "descriptor/citycar_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/pak_loading.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/required_objects.h"
#include "support/road_traffic.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"

namespace {

class PrivateCar : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static pak_node_t car(const char *name, uint16 chance, uint16 kmh, uint16 intro, uint16 retire)
	{
		pak_citycar_t spec;
		spec.name = name;
		spec.chance = chance;
		spec.speed_word = (uint16)(kmh * 16);
		spec.intro_month = intro;
		spec.retire_month = retire;
		return pak_citycar_node(spec);
	}

	static std::vector<std::string> timeline_names()
	{
		std::vector<std::string> names;
		for(const citycar_desc_t *desc : private_car_t::liste_timeline) {
			names.push_back(desc->get_name());
		}
		return names;
	}
};

} // namespace


TEST_F(PrivateCar, KindOfTheSameNameReplacesTheEarlierOneAndIsReportedOverlaid)
{
	log_capture_t log;
	read_nodes({ car("Car", 10, 50, pak_month(1900, 1), pak_month(2100, 1)) });
	read_nodes({ car("Car", 20, 60, pak_month(1900, 1), pak_month(2100, 1)) });

	ASSERT_EQ(private_car_t::desc_table.get_count(), 1u);
	EXPECT_EQ(private_car_t::desc_table.get("Car")->get_chance(), 20);
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object citycar::Car is overlaid!"), std::string::npos);
}

TEST_F(PrivateCar, WithoutKindsTheFeatureIsOffButLoadingSucceeds)
{
	log_capture_t log;
	EXPECT_TRUE(private_car_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No citycars found - feature disabled"));

	karte_t world;
	private_car_t::build_timeline_list(&world);
	EXPECT_TRUE(private_car_t::list_empty());
}

TEST_F(PrivateCar, TimelineListHoldsTheKindsOfTheMonthOrderedByDateSpeedAndName)
{
	const uint16 y1900 = pak_month(1900, 1);
	read_nodes({
		car("Late", 1, 50, pak_month(1951, 1), pak_month(2100, 1)),
		car("Slow", 2, 30, y1900, pak_month(2100, 1)),
		car("Fast", 4, 90, y1900, pak_month(2100, 1)),
		car("Bravo", 8, 50, y1900, pak_month(2100, 1)),
		car("Alpha", 16, 50, y1900, pak_month(2100, 1)),
		car("Gone", 32, 50, pak_month(1899, 1), pak_month(1930, 1)),
		car("Early", 64, 120, pak_month(1890, 1), pak_month(1930, 2)),
	});
	ASSERT_EQ(private_car_t::desc_table.get_count(), 7u);

	karte_t world;
	ASSERT_EQ(world.get_current_month(), 1930u * 12);

	world.get_settings().set_use_timeline(0);
	private_car_t::build_timeline_list(&world);
	EXPECT_EQ(timeline_names(), (std::vector<std::string>{ "Early", "Gone", "Slow", "Alpha", "Bravo", "Fast", "Late" }));
	EXPECT_EQ(private_car_t::liste_timeline.get_sum_weight(), 127u);

	// In January 1930 "Gone" is retired and "Late" not yet introduced; the
	// list is rebuilt, not extended.
	world.get_settings().set_use_timeline(1);
	private_car_t::build_timeline_list(&world);
	EXPECT_EQ(timeline_names(), (std::vector<std::string>{ "Early", "Slow", "Alpha", "Bravo", "Fast" }));
	EXPECT_EQ(private_car_t::liste_timeline.get_sum_weight(), 64u + 2 + 16 + 8 + 4);
	EXPECT_FALSE(private_car_t::list_empty());
	// Each kind is drawn by its own chance.
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(0)->get_name(), std::string("Early"));
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(64)->get_name(), std::string("Slow"));
	EXPECT_EQ(private_car_t::liste_timeline.at_weight(66)->get_name(), std::string("Alpha"));
}


// ---------------------------------------------------------------------------
// City cars on the roads of a small world of the demo pakset.


namespace {

int tiles_apart(koord a, koord b)
{
	return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// A car whose way ahead is always refused, as in a jam.
class held_car_t : public private_car_t
{
public:
	using private_car_t::private_car_t;
protected:
	bool ist_weg_frei(grund_t *) override { return false; }
};

// A car whose pending distance a test sets.
class probe_car_t : public private_car_t
{
public:
	using private_car_t::private_car_t;
	void set_pending_distance(uint32 d) { pending_distance = d; }
};

// Something moving that answers is_stuck() as every moving object does by
// default (pedestrians do so).
class walker_t : public vehicle_base_t
{
public:
	explicit walker_t(koord3d pos) : vehicle_base_t(pos) {}
	typ get_typ() const override { return obj_t::pedestrian; }
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}
};

class CityCar : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	const way_desc_t *road_desc = nullptr;

	void SetUp() override
	{
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 12, o);
		world().get_settings().set_use_timeline(0);
		private_car_t::build_timeline_list(&world());
		ASSERT_FALSE(private_car_t::list_empty());
		road_desc = way_builder_t::get_desc("country_road");
		ASSERT_NE(road_desc, nullptr);
		setkelrand(4711, 0);
	}

	void TearDown() override
	{
		w.reset();
		reset_descriptor_registries();
	}

	karte_t &world() { return w->world(); }
	grund_t *ground(koord k) { return w->surface(k); }
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	// A road on k open to dirs (added to what is there).
	strasse_t *road(koord k, ribi_t::ribi dirs)
	{
		grund_t *gr = ground(k);
		strasse_t *s = static_cast<strasse_t *>(gr->get_weg(road_wt));
		if(s == nullptr) {
			s = new strasse_t();
			s->set_desc(road_desc);
			gr->neuen_weg_bauen(s, dirs, world().get_player(0));
		}
		else {
			gr->weg_erweitern(road_wt, dirs);
		}
		return s;
	}

	// A straight road from a to b, along one row or one column.
	void line(koord a, koord b)
	{
		const koord step(a.x == b.x ? 0 : (b.x > a.x ? 1 : -1), a.y == b.y ? 0 : (b.y > a.y ? 1 : -1));
		for(koord k = a; k != b; k = k + step) {
			road(k, ribi_type(step));
			road(k + step, ribi_type(koord(-step.x, -step.y)));
		}
	}

	// A new car on k, on the ground and in the main frame list as a city
	// puts it there.
	template<class T = private_car_t> T *car_at(koord k)
	{
		T *c = new T(ground(k), koord::invalid);
		EXPECT_TRUE(ground(k)->obj_add(c));
		world().get_sync_list_main().add(c);
		return c;
	}

	// A car that has driven `frames` frames of 64 ms on the road from (2,5)
	// to (9,5), where it started on (5,5).
	template<class T = private_car_t> T *driven_car(int frames)
	{
		line(koord(2, 5), koord(9, 5));
		T *car = car_at<T>(koord(5, 5));
		for(int i = 0; i < frames; i++) {
			world().get_sync_list_main().sync_step(64);
		}
		return car;
	}

	sint64 counted_cars() { return world().get_finance_history_month(0, karte_t::WORLD_CITYCARS); }

	int jam_messages()
	{
		int n = 0;
		for(const message_t::node *m : world().get_message()->get_list()) {
			n += std::string(m->msg).find("To heavy traffic") != std::string::npos;
		}
		return n;
	}
};

}


TEST_F(CityCar, NewCarHeadsAlongItsRoadAndCountsInTheStatistic)
{
	line(koord(2, 5), koord(3, 5));
	const sint64 before = counted_cars();
	private_car_t *car = car_at(koord(3, 5));

	// The only way on is west: the car enters its tile from the east edge.
	EXPECT_EQ(car->get_next_pos(), at(2, 5));
	EXPECT_EQ(car->get_direction(), ribi_t::west);
	EXPECT_EQ(car->get_step_dx(), -2);
	EXPECT_EQ(car->get_step_dy(), -1);
	EXPECT_EQ(car->get_xoff(), 16);
	EXPECT_EQ(car->get_yoff(), 8);
	EXPECT_EQ(car->get_ring_slot(0), at(2, 5));
	EXPECT_EQ(car->get_ring_slot(1), koord3d::invalid);
	EXPECT_EQ(car->get_previous_pos(), koord3d::invalid);
	EXPECT_EQ(car->get_current_speed(), private_car_t::START_SPEED);
	EXPECT_EQ(car->get_time_to_live(), 36 << 20);
	EXPECT_EQ(car->get_owner(), world().get_public_player());
	EXPECT_EQ(car->get_disp_lane(), 1);   // west, right-hand traffic
	ASSERT_NE(car->get_desc(), nullptr);
	EXPECT_NE(car->get_image(), NO_IMAGE);
	EXPECT_TRUE(car->is_deletable(world().get_player(0)) == nullptr);
	cbuffer_t info;
	car->info(info);
	const std::string top = std::to_string((car->get_desc()->get_speed() * 5 + 31) / 64);
	EXPECT_EQ(std::string(info.get_str()), std::string(car->get_desc()->get_name()) + "\nspeed 4\nmax_speed " + top + "\ndx:-2 dy:-1");
	EXPECT_EQ(counted_cars(), before + 1);

	delete car;
	EXPECT_EQ(counted_cars(), before);
	EXPECT_FALSE(world().get_sync_list_main().is_contained(car));
	EXPECT_EQ(ground(koord(3, 5))->obj_count(), 1);   // the road only
}

TEST_F(CityCar, CarWithoutRoadAheadAimsAtTheNeighbourSurfaceAndVanishesAtOnce)
{
	road(koord(5, 5), ribi_t::none);
	private_car_t *car = car_at(koord(5, 5));
	const koord3d aim = car->get_next_pos();
	EXPECT_EQ(tiles_apart(aim.get_2d(), koord(5, 5)), 1);
	EXPECT_EQ(aim, ground(aim.get_2d())->get_pos());

	EXPECT_EQ(car->hop_check(), nullptr);
	EXPECT_EQ(car->get_time_to_live(), 0);
	world().get_sync_list_main().sync_step(16);
	EXPECT_FALSE(world().get_sync_list_main().is_contained(car));
	EXPECT_EQ(ground(koord(5, 5))->obj_count(), 1);
}

TEST_F(CityCar, CarDrivesAlongItsRoadAndTurnsBackAtEachDeadEnd)
{
	line(koord(2, 5), koord(9, 5));
	private_car_t *car = car_at(koord(5, 5));
	// The car turns on the spot as it enters an end tile, so it is seen
	// on the tiles before the ends, heading the other way.
	bool turned_at_west = false, turned_at_east = false, off_road = false;
	koord3d last = car->get_pos();
	int hops = 0;
	for(int frame = 0; frame < 4000 && !(turned_at_west && turned_at_east && hops > 10); frame++) {
		world().get_sync_list_main().sync_step(64);
		ASSERT_TRUE(world().get_sync_list_main().is_contained(car));
		const koord3d p = car->get_pos();
		if(p != last) {
			hops++;
			EXPECT_LE(tiles_apart(p.get_2d(), last.get_2d()), 1);
			// The car is listed on the ground it stands on.
			EXPECT_TRUE(ground(p.get_2d())->obj_ist_da(car));
			last = p;
		}
		turned_at_west |= p == at(3, 5) && car->get_direction() == ribi_t::east;
		turned_at_east |= p == at(8, 5) && car->get_direction() == ribi_t::west;
		off_road |= ground(p.get_2d())->get_weg(road_wt) == nullptr;
		EXPECT_EQ(ground(koord(2, 5))->obj_count(), 1);
	}
	EXPECT_TRUE(turned_at_west);
	EXPECT_TRUE(turned_at_east);
	EXPECT_FALSE(off_road);
	EXPECT_GT(car->get_current_speed(), private_car_t::START_SPEED);
}

// A hop makes the image anew only where the heading changes: whatever the
// car drives (straight on, round corners, turning back at dead ends, on
// after the map turned), every frame shows its kind's image for the heading
// it has, also right after the map turned and before the car's next hop.
TEST_F(CityCar, EveryFrameShowsTheKindsImageForTheHeading)
{
	struct layout_t
	{
		const char *name;
		std::vector<std::pair<koord, koord>> lines;
		koord start;
		bool turn_map;
	};
	const std::vector<std::pair<koord, koord>> block = { { koord(3, 3), koord(8, 3) }, { koord(8, 3), koord(8, 8) },
		{ koord(8, 8), koord(3, 8) }, { koord(3, 8), koord(3, 3) } };
	const std::vector<std::pair<koord, koord>> straight = { { koord(2, 5), koord(9, 5) } };
	const layout_t layouts[] = {
		{ "a straight road between two dead ends", straight, koord(5, 5), false },
		{ "a block's four corners", block, koord(5, 3), false },
		{ "a crossroads with four dead ends", { { koord(2, 5), koord(9, 5) }, { koord(5, 2), koord(5, 9) } }, koord(3, 5), false },
		{ "a block, the map turned on the way", block, koord(5, 8), true },
		{ "a straight road, the map turned on the way", straight, koord(4, 5), true },
	};
	for(const layout_t &l : layouts) {
		SCOPED_TRACE(l.name);
		for(const auto &[a, b] : l.lines) {
			line(a, b);
		}
		private_car_t *car = car_at(l.start);
		const citycar_desc_t *kind = car->get_desc();
		ASSERT_NE(kind, nullptr);
		// The kind shows a heading by its image: else the test would see nothing.
		ASSERT_NE(kind->get_image_id(ribi_t::dirs[ribi_t::north]), kind->get_image_id(ribi_t::dirs[ribi_t::east]));
		int turns = 0;
		ribi_t::ribi heading = car->get_direction();
		bool turned_map = false;
		for(int frame = 0; frame < 1500; frame++) {
			world().get_sync_list_main().sync_step(64);
			ASSERT_TRUE(world().get_sync_list_main().is_contained(car));
			if(l.turn_map && frame == 700) {
				// Checked at once below, and every frame up to the next hop.
				const ribi_t::ribi before = car->get_direction();
				world().rotate90();
				turned_map = true;
				ASSERT_EQ(car->get_direction(), ribi_t::rotate90(before));
				heading = car->get_direction();
			}
			turns += car->get_direction() != heading;
			heading = car->get_direction();
			ASSERT_EQ(car->get_image(), kind->get_image_id(ribi_t::dirs[heading & ribi_t::all])) << "frame " << frame;
		}
		EXPECT_GE(turns, 4);
		EXPECT_EQ(turned_map, l.turn_map);
		delete car;
		for(sint16 x = 0; x < world().get_size().x; x++) {
			for(sint16 y = 0; y < world().get_size().y; y++) {
				if(ground(koord(x, y))->get_weg(road_wt)) {
					ground(koord(x, y))->weg_entfernen(road_wt, true);
				}
			}
		}
		if(turned_map) {
			for(int i = 0; i < 3; i++) {
				world().rotate90();
			}
		}
	}
}

// Turning the map turns every car's image with its heading before any
// frame: a car that stands (and so does not hop) shows the new heading too.
TEST_F(CityCar, TurningTheMapTurnsTheImageOfEveryCarAtOnce)
{
	line(koord(2, 5), koord(9, 5));
	line(koord(11, 2), koord(11, 9));
	const koord starts[] = { koord(3, 5), koord(8, 5), koord(11, 3), koord(11, 8) };
	std::vector<private_car_t *> cars;
	for(koord k : starts) {
		cars.push_back(car_at(k));
	}
	// A few frames on the way; the last car then stands.
	for(int frame = 0; frame < 20; frame++) {
		world().get_sync_list_main().sync_step(64);
	}
	cars.back()->set_current_speed(0);
	std::vector<ribi_t::ribi> seen;
	for(private_car_t *car : cars) {
		seen.push_back(car->get_direction());
	}
	for(int turn = 1; turn <= 4; turn++) {
		world().rotate90();
		for(size_t i = 0; i < cars.size(); i++) {
			SCOPED_TRACE("car " + std::to_string(i) + ", turn " + std::to_string(turn));
			const private_car_t *car = cars[i];
			ASSERT_EQ(car->get_direction(), ribi_t::rotate90(seen[i]));
			seen[i] = car->get_direction();
			EXPECT_EQ(car->get_image(), car->get_desc()->get_image_id(ribi_t::dirs[seen[i] & ribi_t::all]));
		}
	}
	for(private_car_t *car : cars) {
		delete car;
	}
}

TEST_F(CityCar, DeadEndPlansTheTileBehindAndTheCarTurnsOnTheSpot)
{
	line(koord(2, 5), koord(3, 5));
	private_car_t *car = car_at(koord(3, 5));
	ASSERT_EQ(car->get_next_pos(), at(2, 5));
	EXPECT_EQ(car->find_destination(private_car_t::idx_in_scope(car->get_ring_index(), 1)), at(3, 5));

	ASSERT_NE(car->hop_check(), nullptr);
	EXPECT_EQ(car->get_ring_slot(1), at(3, 5));
	car->hop(ground(koord(2, 5)));
	EXPECT_EQ(car->get_pos(), at(2, 5));
	EXPECT_EQ(car->get_previous_pos(), at(3, 5));
	EXPECT_EQ(car->get_direction(), ribi_t::east);
	EXPECT_EQ(car->get_last_step(), 0);
	EXPECT_EQ(car->get_next_pos(), at(3, 5));
	EXPECT_EQ(car->get_ring_slot(0), koord3d::invalid);
}

TEST_F(CityCar, CandidateWeightsAtAJunction)
{
	// A stub at (4,5) leads east into the junction (5,5), which goes on
	// east, north and south.
	line(koord(4, 5), koord(7, 5));
	line(koord(5, 3), koord(5, 7));
	const uint32 vacant = world().get_settings().get_citycar_routing_param().weight_vacant;
	const uint32 crowded = world().get_settings().get_citycar_routing_param().weight_crowded;

	struct weight_case_t
	{
		const char *what;
		bool around_the_block;   // the car came north to (4,5), so south is its second right turn
		bool walker_east;        // something standing on the tile east of the junction
		uint32 expected;
	};
	const weight_case_t cases[] = {
		{ "all free", false, false, 3 * vacant },
		{ "someone stands east", false, true, 2 * vacant + crowded },
		{ "second right turn", true, false, 2 * vacant + 1 },
	};
	for(const weight_case_t &c : cases) {
		private_car_t *car = car_at(koord(4, 5));
		ASSERT_EQ(car->get_next_pos(), at(5, 5)) << c.what;
		if(c.around_the_block) {
			car->set_previous_pos(at(4, 6));
		}
		std::unique_ptr<walker_t> walker;
		if(c.walker_east) {
			walker = std::make_unique<walker_t>(at(6, 5));
			ASSERT_TRUE(ground(koord(6, 5))->obj_add(walker.get()));
		}
		const koord3d chosen = car->find_destination(private_car_t::idx_in_scope(car->get_ring_index(), 1));
		EXPECT_EQ(private_car_t::get_candidates().get_count(), 3u) << c.what;
		EXPECT_EQ(private_car_t::get_candidates().get_sum_weight(), c.expected) << c.what;
		EXPECT_EQ(tiles_apart(chosen.get_2d(), koord(5, 5)), 1) << c.what;
		EXPECT_NE(chosen, at(4, 5)) << c.what;
		if(walker) {
			ground(koord(6, 5))->obj_remove(walker.get());
			walker->set_flag(obj_t::not_on_map);
		}
		delete car;
	}
	// A waiting city car counts as crowded too.
	held_car_t *waiting = car_at<held_car_t>(koord(7, 5));
	waiting->set_current_speed(0);
	private_car_t *car = car_at(koord(4, 5));
	car->find_destination(private_car_t::idx_in_scope(car->get_ring_index(), 1));
	EXPECT_EQ(private_car_t::get_candidates().get_sum_weight(), 3 * vacant);   // (7,5) is not a candidate
	waiting->set_current_speed(private_car_t::START_SPEED);
}

// A plan steps from tile to tile as the grounds' neighbour search does, also
// where a ground or its neighbour is not flat: up a ramp to a higher road,
// past an exit of the road above onto a road a level lower, back at the
// dead ends, and back where a ramp ends at a cliff over a road at the
// ramp's foot (level with the ramp's ground, but not joined to it).
TEST_F(CityCar, APlanOverARampFollowsTheGroundsNeighbourSearch)
{
	line(koord(1, 5), koord(3, 5));
	w->set_land(koord(4, 5), 0, slope_t::east);
	w->set_land(koord(5, 5), 1);
	w->set_land(koord(6, 5), 1);
	road(koord(3, 5), ribi_t::east);
	road(koord(4, 5), ribi_t::eastwest);
	road(koord(5, 5), ribi_t::eastwest);
	road(koord(6, 5), ribi_t::west);
	// The road above opens north onto a road a level lower, where no step
	// leads.
	road(koord(5, 5), ribi_t::north);
	road(koord(5, 4), ribi_t::south);
	// Two rows further south the ramp rises to a cliff: the road beyond it
	// lies at the ramp's foot.
	line(koord(1, 8), koord(3, 8));
	w->set_land(koord(4, 8), 0, slope_t::east);
	road(koord(3, 8), ribi_t::east);
	road(koord(4, 8), ribi_t::eastwest);
	line(koord(5, 8), koord(6, 8));
	road(koord(5, 8), ribi_t::west);
	ASSERT_EQ(ground(koord(5, 8))->get_pos().z, ground(koord(4, 8))->get_pos().z);
	struct case_t
	{
		koord start;
		// Whether the plan goes up and down the ramp; otherwise it stays
		// west of the cliff.
		bool over_the_ramp;
	};
	for(const case_t &c : { case_t{ koord(2, 5), true }, case_t{ koord(5, 5), true }, case_t{ koord(2, 8), false } }) {
		const koord start = c.start;
		private_car_t *car = car_at(start);
		ASSERT_NE(car->hop_check(), nullptr) << start.get_str();
		const uint8 n = private_car_t::ring_size();
		koord3d before = car->get_pos();
		bool up = false;
		bool down = false;
		bool ramp = false;
		for(uint8 i = 0; i < n; i++) {
			const koord3d k = car->get_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), i));
			ASSERT_NE(k, koord3d::invalid) << start.get_str() << " slot " << (int)i;
			grund_t *expected = nullptr;
			const grund_t *from = world().lookup(before);
			ASSERT_NE(from, nullptr);
			ASSERT_TRUE(from->get_neighbour(expected, road_wt, ribi_type(k.get_2d() - before.get_2d())))
				<< before.get_str() << " to " << k.get_str();
			EXPECT_EQ(expected->get_pos(), k) << start.get_str() << " slot " << (int)i;
			EXPECT_NE(k.y, 4) << start.get_str() << " slot " << (int)i;
			if(!c.over_the_ramp) {
				EXPECT_LT(k.x, 5) << start.get_str() << " slot " << (int)i;
			}
			up |= before.z == 0 && k.z == 1;
			down |= before.z == 1 && k.z == 0;
			ramp |= k.x == 4;
			before = k;
		}
		if(c.over_the_ramp) {
			// Fifteen slots over a road of six tiles: up and down the ramp.
			EXPECT_TRUE(up) << start.get_str();
			EXPECT_TRUE(down) << start.get_str();
		}
		else {
			// Onto the ramp and back from its top.
			EXPECT_TRUE(ramp) << start.get_str();
		}
		delete car;
	}
}

TEST_F(CityCar, NegativeSpeedWeightGivesNoNegativeCandidateWeight)
{
	w->configure(dir, "citycar_route_weight_speed = -1000\n");
	line(koord(4, 5), koord(7, 5));
	line(koord(5, 4), koord(5, 6));
	private_car_t *car = car_at(koord(4, 5));
	ASSERT_EQ(car->get_next_pos(), at(5, 5));
	const koord3d chosen = car->find_destination(private_car_t::idx_in_scope(car->get_ring_index(), 1));
	// (5,4) and (5,6) are dead ends: weight 1 each; the road on east gets 0.
	EXPECT_EQ(private_car_t::get_candidates().get_count(), 3u);
	EXPECT_EQ(private_car_t::get_candidates().get_sum_weight(), 2u);
	EXPECT_NE(chosen, at(6, 5));
}

// A choice draws and picks among its candidates as pick_any_weighted does
// over their weighted list: the same tile and the same draws, also where
// weights are 0 (at the start, in the middle, all of them) and where one
// candidate is left.
TEST_F(CityCar, AChoicePicksWhatTheWeightedListPicksWithTheSameDraws)
{
	// A stub at (4,5) leads east into the junction (5,5), which goes on
	// east, north and south.
	line(koord(4, 5), koord(7, 5));
	line(koord(5, 3), koord(5, 7));
	struct pick_case_t
	{
		const char *what;
		const char *weights;
		koord crowded_at;   // a walker stands there; invalid: nobody
		size_t candidates;
	};
	const pick_case_t cases[] = {
		{ "all free", "citycar_route_weight_crowded = 20\ncitycar_route_weight_vacant = 100\n", koord::invalid, 3 },
		{ "one crowded", "citycar_route_weight_crowded = 20\ncitycar_route_weight_vacant = 100\n", koord(6, 5), 3 },
		{ "a weight of 0 in the middle", "citycar_route_weight_crowded = 0\ncitycar_route_weight_vacant = 100\n", koord(5, 6), 3 },
		{ "a weight of 0 first", "citycar_route_weight_crowded = 0\ncitycar_route_weight_vacant = 100\n", koord(5, 4), 3 },
		{ "a weight of 0 last", "citycar_route_weight_crowded = 0\ncitycar_route_weight_vacant = 100\n", koord(6, 5), 3 },
		{ "all 0", "citycar_route_weight_crowded = 0\ncitycar_route_weight_vacant = 0\n", koord::invalid, 3 },
		{ "weighed by speed", "citycar_route_weight_crowded = 20\ncitycar_route_weight_vacant = 3\ncitycar_route_weight_speed = 7\n", koord(5, 6), 3 },
	};
	for(const pick_case_t &c : cases) {
		w->configure(dir, c.weights);
		std::unique_ptr<walker_t> walker;
		if(c.crowded_at != koord::invalid) {
			walker = std::make_unique<walker_t>(ground(c.crowded_at)->get_pos());
			ASSERT_TRUE(ground(c.crowded_at)->obj_add(walker.get())) << c.what;
		}
		private_car_t *car = car_at(koord(4, 5));
		ASSERT_EQ(car->get_next_pos(), at(5, 5)) << c.what;
		const uint8 slot = private_car_t::idx_in_scope(car->get_ring_index(), 1);
		for(uint32 seed = 1; seed <= 60; seed++) {
			setkelrand(seed, 0);
			const koord3d chosen = car->find_destination(slot);
			const uint32 after = get_random_seed();
			ASSERT_EQ(private_car_t::get_candidates().get_count(), c.candidates) << c.what;
			setkelrand(seed, 0);
			const koord3d expected = pick_any_weighted(private_car_t::get_candidates());
			EXPECT_EQ(chosen, expected) << c.what << " seed " << seed;
			EXPECT_EQ(after, get_random_seed()) << c.what << " seed " << seed;
		}
		delete car;
		if(walker) {
			ground(c.crowded_at)->obj_remove(walker.get());
			walker->set_flag(obj_t::not_on_map);
		}
	}
}

// A tile check's plan chooses and draws as choosing its slots one by one
// does, under weights of 0, 1, 2 and more for crowded and free tiles, with
// the single exits of a straight road crowded or free: a choice among one
// draws only when its weight is 2 or more.
TEST_F(CityCar, APlanDrawsAsItsChoicesOneByOneDo)
{
	line(koord(2, 5), koord(10, 5));
	line(koord(7, 3), koord(7, 7));
	walker_t walkers[] = { walker_t(at(5, 5)), walker_t(at(8, 5)), walker_t(at(7, 4)) };
	for(walker_t &walker : walkers) {
		ASSERT_TRUE(ground(walker.get_pos().get_2d())->obj_add(&walker));
	}
	const uint8 n = private_car_t::ring_size();
	auto compare = [&](private_car_t *car, const char *layout) {
		for(const int crowded : { 0, 1, 2, 30 }) {
			for(const int vacant : { 0, 1, 2, 100 }) {
				char weights[160];
				snprintf(weights, sizeof(weights),
					"citycar_route_weight_crowded = %d\ncitycar_route_weight_vacant = %d\ncitycar_route_weight_speed = 0\n", crowded, vacant);
				w->configure(dir, weights);
				for(uint32 seed = 1; seed <= 12; seed++) {
					SCOPED_TRACE(testing::Message() << layout << ", crowded " << crowded << ", vacant " << vacant << ", seed " << seed);
					const uint8 first = private_car_t::idx_in_scope(car->get_ring_index(), 1);
					auto clear_plan = [&]() {
						for(uint8 k = 1; k < n; k++) {
							car->set_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), k), koord3d::invalid);
						}
					};
					clear_plan();
					setkelrand(seed, 0);
					ASSERT_NE(car->hop_check(), nullptr);
					const uint32 after_plan = get_random_seed();
					std::vector<koord3d> planned;
					for(uint8 k = 0; k + 1 < n; k++) {
						planned.push_back(car->get_ring_slot(private_car_t::idx_in_ring(first, k, n)));
					}
					clear_plan();
					setkelrand(seed, 0);
					for(uint8 k = 0; k + 1 < n; k++) {
						const uint8 slot = private_car_t::idx_in_ring(first, k, n);
						const koord3d chosen = car->find_destination(slot);
						EXPECT_EQ(chosen, planned[k]) << "slot " << (int)k;
						if(chosen == koord3d::invalid) {
							break;
						}
						car->set_ring_slot(slot, chosen);
					}
					EXPECT_EQ(get_random_seed(), after_plan);
				}
			}
		}
	};
	private_car_t *car = car_at(koord(3, 5));
	compare(car, "a junction between dead ends");
	delete car;
	// Two blocks side by side on the junction's corner, with a way on at one
	// of their corners: a plan comes round corners onto junctions, where a
	// second turn the same way goes round a block, and turns back at dead
	// ends.
	line(koord(7, 3), koord(10, 3));
	line(koord(8, 3), koord(8, 5));
	line(koord(10, 3), koord(10, 5));
	line(koord(10, 5), koord(12, 5));
	car = car_at(koord(9, 3));
	compare(car, "a block");
	delete car;
	for(walker_t &walker : walkers) {
		ground(walker.get_pos().get_2d())->obj_remove(&walker);
		walker.set_flag(obj_t::not_on_map);
	}
}

TEST_F(CityCar, WaitingCarPostsOneJamMessageAfterAMonth)
{
	line(koord(2, 5), koord(6, 5));
	held_car_t *car = car_at<held_car_t>(koord(4, 5));
	car->set_current_speed(0);
	const uint32 month = world().ticks_per_world_month();
	log_capture_t log;
	uint32 waited = 0;
	while(waited < 3 * month) {
		world().get_sync_list_main().sync_step(256);
		waited += 256;
		if(waited <= month) {
			EXPECT_EQ(jam_messages(), 0) << waited;
		}
	}
	EXPECT_EQ(car->get_current_speed(), 0);
	EXPECT_EQ(jam_messages(), 1);
	// Posted once, not once per retry (the ticker would drop repeats).
	EXPECT_EQ(log.count("To heavy traffic"), 1);
}

TEST_F(CityCar, CarStuckAtAJunctionReplansInAlternateWindows)
{
	line(koord(4, 5), koord(7, 5));
	line(koord(5, 3), koord(5, 7));
	private_car_t *car = car_at(koord(4, 5));
	ASSERT_EQ(car->get_next_pos(), at(5, 5));
	car->set_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), 1), at(6, 5));
	struct jam_case_t { uint32 jam; bool replan; };
	for(const jam_case_t &c : { jam_case_t { 0, false }, jam_case_t { 1024, false }, jam_case_t { 2048, true },
		jam_case_t { 3072, false }, jam_case_t { 4096, true } }) {
		car->set_jam_time(c.jam);
		EXPECT_EQ(car->is_rerouting_needed(), c.replan) << c.jam;
	}
	// A planned tile the road no longer leads to is planned anew.
	car->set_jam_time(0);
	car->set_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), 1), at(5, 6));
	EXPECT_FALSE(car->is_rerouting_needed());
	static_cast<strasse_t *>(ground(koord(5, 6))->get_weg(road_wt))->set_road_options(strasse_t::CITYCARS_NO_ENTRY);
	EXPECT_TRUE(car->is_rerouting_needed());
}

// The tile check asks about the tile after next on the ground it looked up
// at its start: a planned tile still open is kept, one closed to city cars
// since it was planned is planned anew before the car may drive on.
TEST_F(CityCar, TileCheckReplansATileAfterNextClosedSincePlanned)
{
	line(koord(4, 5), koord(7, 5));
	line(koord(5, 3), koord(5, 7));
	strasse_t *east = static_cast<strasse_t *>(ground(koord(6, 5))->get_weg(road_wt));
	struct closed_case_t { bool closed; bool kept; };
	for(const closed_case_t &c : { closed_case_t { false, true }, closed_case_t { true, false } }) {
		private_car_t *car = car_at(koord(4, 5));
		ASSERT_EQ(car->get_next_pos(), at(5, 5));
		const uint8 after = private_car_t::idx_in_scope(car->get_ring_index(), 1);
		car->set_ring_slot(after, at(6, 5));
		if(c.closed) {
			east->set_road_options(strasse_t::CITYCARS_NO_ENTRY);
		}
		ASSERT_EQ(car->hop_check(), ground(koord(5, 5))) << c.closed;
		EXPECT_EQ(car->get_ring_slot(after) == at(6, 5), c.kept) << c.closed;
		EXPECT_NE(car->get_ring_slot(after), koord3d::invalid) << c.closed;
		delete car;
		east->set_road_options(0);
	}
}

// Each frame the car speeds up by its frame's share of its top speed, held
// to its top speed and the road's limit; a yielding car near that cap slows
// down instead, never to a stand. A car above the cap (on a slower road
// now) drops to it at once. Every start speed, limit, frame and yield
// against these sums worked out in full.
TEST_F(CityCar, SpeedRisesToTheLowerOfTopSpeedAndRoadLimit)
{
	line(koord(2, 5), koord(9, 5));
	private_car_t *car = car_at(koord(5, 5));
	private_car_t *yielding = car_at(koord(3, 5));
	for(int i = 0; i < 20; i++) {
		world().get_sync_list_main().sync_step(64);
	}
	ASSERT_NE(car->get_desc(), nullptr);
	ASSERT_NE(yielding->get_desc(), nullptr);
	grund_t *gr = ground(koord(6, 5));
	strasse_t *way = static_cast<strasse_t *>(gr->get_weg(road_wt));
	auto expected = [](sint64 top, sint64 current, sint64 limit, bool yields, uint32 dt) {
		sint64 speed = std::min(top, current + (sint64)dt * top / 4096);
		speed = std::min(speed, limit);
		if(yields && speed > std::min(top, limit) - 256) {
			speed = std::max<sint64>(speed - 192, 1);
		}
		return std::max<sint64>(speed, 0);
	};
	int capped = 0;
	for(uint16 kmh : { 5, 10, 30, 50, 80, 120, 250 }) {
		way->set_max_speed(kmh);
		const sint64 limit = (sint64)kmh * 1024 / 80;
		for(bool yields : { false, true }) {
			private_car_t *c = yields ? yielding : car;
			const sint64 top = c->get_desc()->get_speed();
			for(sint64 start : { (sint64)1, (sint64)48, (sint64)200, limit - 1, limit, limit + 1, top - 1, top, top + 300 }) {
				if(start < 1 || start > 65535) {
					continue;
				}
				for(uint32 dt : { 0u, 17u, 64u, 200u, 5000u }) {
					if(yields) {
						// Yielding lasts up to a planned tile three ahead.
						c->set_ring_slot(private_car_t::idx_in_scope(c->get_ring_index(), 3), at(6, 5));
						way->set_max_speed(250);
						c->yield_lane_space();
						way->set_max_speed(kmh);
						ASSERT_NE(c->get_yield_end(), -1);
					}
					c->set_current_speed((uint16)start);
					c->calc_current_speed(gr, dt);
					EXPECT_EQ(c->get_current_speed(), expected(top, start, limit, yields, dt))
						<< kmh << " km/h, from " << start << " in " << dt << " ms" << (yields ? ", yielding" : "");
					capped += start >= std::min(top, limit);
				}
			}
		}
	}
	EXPECT_GT(capped, 20);

	// A frame of a car that does not yield takes the same step on the road
	// it stands on. A lone car on a road of one limit: the hops of long
	// frames only raise a speed below the start speed, which no case has.
	line(koord(2, 8), koord(13, 8));
	private_car_t *lone = car_at(koord(7, 8));
	const sint64 top = lone->get_desc()->get_speed();
	for(uint16 kmh : { 5, 10, 30, 50, 80, 120, 250 }) {
		for(sint16 x = 2; x <= 13; x++) {
			static_cast<strasse_t *>(ground(koord(x, 8))->get_weg(road_wt))->set_max_speed(kmh);
		}
		const sint64 limit = (sint64)kmh * 1024 / 80;
		for(sint64 start : { (sint64)48, (sint64)200, limit - 1, limit, limit + 1, top - 1, top, top + 300 }) {
			if(start < private_car_t::START_SPEED || start > 65535) {
				continue;
			}
			for(uint32 dt : { 0u, 17u, 64u, 200u, 5000u }) {
				lone->set_current_speed((uint16)start);
				ASSERT_EQ(lone->sync_step(dt), SYNC_OK);
				EXPECT_EQ(lone->get_current_speed(), expected(top, start, limit, false, dt))
					<< "a frame at " << kmh << " km/h, from " << start << " in " << dt << " ms";
			}
		}
	}
}

// A car at its road's cap keeps its speed without looking at the road
// again; whatever changes the cap under it is seen in the very next frame.
TEST_F(CityCar, TheRoadUnderACarAtItsCapIsReadAgainOnceItChanges)
{
	line(koord(2, 5), koord(9, 5));
	private_car_t *car = car_at(koord(5, 5));
	ASSERT_NE(car->get_desc(), nullptr);
	const sint64 top = car->get_desc()->get_speed();
	// A road limit below the car's top speed, so that the road caps it.
	const uint16 base_kmh = (uint16)std::max<sint64>(top * 80 / 1024 / 2, 1);
	auto units = [](sint64 kmh) { return kmh * 1024 / 80; };
	auto set_limits = [&](uint16 kmh) {
		for(sint16 x = 2; x <= 9; x++) {
			static_cast<strasse_t *>(ground(koord(x, 5))->get_weg(road_wt))->set_max_speed(kmh);
		}
	};
	struct change_t
	{
		const char *what;
		// Changes the road under the car (or the car); gives the limit the
		// next frame sees, in km/h (-1: no road).
		std::function<sint64(grund_t *, strasse_t *)> apply;
		bool yields;
	};
	const std::vector<change_t> changes = {
		{ "nothing", [&](grund_t *, strasse_t *) { return (sint64)base_kmh; }, false },
		{ "a lower limit", [&](grund_t *, strasse_t *r) { r->set_max_speed((uint16)(base_kmh / 2)); return (sint64)(base_kmh / 2); }, false },
		{ "a higher limit", [&](grund_t *, strasse_t *r) { r->set_max_speed((uint16)(base_kmh * 3)); return (sint64)(base_kmh * 3); }, false },
		{ "the road's own type", [&](grund_t *, strasse_t *r) { r->set_desc(road_desc); return (sint64)r->get_max_speed(); }, false },
		{ "a road built elsewhere", [&](grund_t *, strasse_t *) { road(koord(3, 9), ribi_t::east); return (sint64)base_kmh; }, false },
		{ "the road taken away", [&](grund_t *gr, strasse_t *) { gr->weg_entfernen(road_wt, false); return (sint64)-1; }, false },
		{ "yielding", [&](grund_t *, strasse_t *) { car->yield_lane_space(); return (sint64)base_kmh; }, true },
		// As the slope tool moves a ground: its road and the car go with it,
		// and the car knows no road at its new height.
		{ "the ground raised a level with its road and the car, and a lower limit",
			[&](grund_t *gr, strasse_t *r) {
				const koord3d up(gr->get_pos().x, gr->get_pos().y, (sint8)(gr->get_pos().z + 1));
				gr->set_pos(up);
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					gr->obj_bei(i)->set_pos(up);
				}
				r->set_max_speed((uint16)(base_kmh / 2));
				return (sint64)(base_kmh / 2);
			},
			false },
	};
	for(const change_t &c : changes) {
		SCOPED_TRACE(c.what);
		set_limits(base_kmh);
		// Until the car has driven at the cap for a few frames and has room
		// for one more frame within its tile.
		int at_cap = 0;
		for(int i = 0; i < 4000 && !(at_cap >= 3 && car->get_steps() + 32 < car->get_last_step()); i++) {
			world().get_sync_list_main().sync_step(17);
			at_cap = car->get_current_speed() == std::min(top, units(base_kmh)) ? at_cap + 1 : 0;
		}
		ASSERT_GE(at_cap, 3);
		grund_t *gr = world().lookup(car->get_pos());
		strasse_t *r = static_cast<strasse_t *>(gr->get_weg(road_wt));
		const koord3d here = car->get_pos();
		const sint64 before = car->get_current_speed();
		const sint64 kmh = c.apply(gr, r);
		if(c.yields) {
			ASSERT_NE(car->get_yield_end(), -1);
		}
		world().get_sync_list_main().sync_step(17);
		ASSERT_EQ(car->get_pos().get_2d(), here.get_2d());
		const sint64 limit = kmh < 0 ? top : units(kmh);
		sint64 expected = std::min(top, before + 17 * top / 4096);
		expected = std::min(expected, limit);
		if(before >= std::min(top, limit) && !c.yields) {
			expected = std::min(top, limit);
		}
		if(c.yields && expected > std::min(top, limit) - 256) {
			expected = std::max<sint64>(expected - 192, 1);
		}
		EXPECT_EQ(car->get_current_speed(), expected);
		if(kmh < 0) {
			// Put the road back for the next case.
			road(koord(here.x, here.y), ribi_t::eastwest);
		}
		if(car->get_pos() != here) {
			// The ground back at its height, with what stands on it.
			gr->set_pos(here);
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				gr->obj_bei(i)->set_pos(here);
			}
		}
	}
}

// Tiles of different limits one after another: in every frame the speed
// is what accelerating from the last one gives under the limit of the tile
// the car stood on, whether the tile was entered, kept or the same limit
// came again.
TEST_F(CityCar, EveryFrameTheSpeedFollowsTheLimitOfTheTileTheCarIsOn)
{
	line(koord(2, 5), koord(13, 5));
	private_car_t *car = car_at(koord(5, 5));
	ASSERT_NE(car->get_desc(), nullptr);
	const sint64 top = car->get_desc()->get_speed();
	const sint64 top_kmh = top * 80 / 1024;
	ASSERT_GT(top_kmh, 16);
	// Below, at and above the top speed, and the same limit on neighbours.
	const sint64 kmh_of[4] = { top_kmh / 4, top_kmh / 2, top_kmh / 2, top_kmh * 2 };
	for(sint16 x = 2; x <= 13; x++) {
		static_cast<strasse_t *>(ground(koord(x, 5))->get_weg(road_wt))->set_max_speed((uint16)kmh_of[x % 4]);
	}
	int slowed = 0;
	int capped = 0;
	for(int frame = 0; frame < 3000; frame++) {
		const uint32 dt = frame % 5 == 0 ? 200 : (frame % 3 == 0 ? 17 : 64);
		const sint64 before = car->get_current_speed();
		const sint64 limit = (sint64)static_cast<const strasse_t *>(world().lookup(car->get_pos())->get_weg(road_wt))->get_max_speed() * 1024 / 80;
		const sint64 cap = std::min(top, limit);
		world().get_sync_list_main().sync_step(dt);
		ASSERT_EQ(world().get_sync_list_main().get_count(), 1u);
		const sint64 expected = before >= cap ? cap : std::min(cap, before + (sint64)dt * top / 4096);
		ASSERT_EQ(car->get_current_speed(), std::max<sint64>(expected, private_car_t::START_SPEED)) << "frame " << frame;
		slowed += before > cap;
		capped += before == cap;
	}
	EXPECT_GT(slowed, 10) << "the car came onto slower tiles";
	EXPECT_GT(capped, 1000) << "the car drove at its cap";
}

TEST_F(CityCar, RecordRoundTripStepsSpeedAndCutsPendingDistanceAlike)
{
	probe_car_t *car = driven_car<probe_car_t>(40);
	car->set_jam_time(777);
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		car->set_current_speed(400);
		car->set_pending_distance(0x12345);
		std::unique_ptr<private_car_t> back;
		write_then_read(dir.file("car.sve"), mode, "0.120.7.18", [&](loadsave_t &f) { car->rdwr(&f); },
			[&](loadsave_t &f) { back = std::make_unique<private_car_t>(&f); });
		ASSERT_TRUE(back) << mode;
		back->set_flag(obj_t::not_on_map);
		EXPECT_EQ(car->get_current_speed(), 401) << mode;
		EXPECT_EQ(back->get_current_speed(), 401) << mode;
		EXPECT_EQ(car->get_pending_distance(), 0x2345u) << mode;
		EXPECT_EQ(back->get_pending_distance(), 0x2345u) << mode;
		EXPECT_EQ(back->get_desc(), car->get_desc()) << mode;
		EXPECT_EQ(back->get_next_pos(), car->get_next_pos()) << mode;
		EXPECT_EQ(back->get_direction(), car->get_direction()) << mode;
		EXPECT_EQ(back->get_steps(), car->get_steps()) << mode;
		EXPECT_EQ(back->get_time_to_live(), car->get_time_to_live()) << mode;
		EXPECT_EQ(back->get_ring_index(), car->get_ring_index()) << mode;
		for(uint32 i = 0; i < private_car_t::ring_size(); i++) {
			EXPECT_EQ(back->get_ring_slot(i), car->get_ring_slot(i)) << mode << " slot " << i;
		}
		EXPECT_EQ(back->get_jam_time(), 777u) << mode;
		EXPECT_EQ(back->get_previous_pos(), car->get_previous_pos()) << mode;
		EXPECT_TRUE(world().get_sync_list_main().is_contained(back.get())) << mode;
	}
}

TEST_F(CityCar, CarOfAKindThePaksetLacksIsRemovedRightAfterLoading)
{
	line(koord(2, 5), koord(9, 5));
	car_at(koord(5, 5));
	grund_t *gr = ground(koord(5, 5));
	const koord3d here = gr->get_pos();
	const sint64 counted = counted_cars();

	objlist_t back;
	log_capture_t log;
	write_then_read(dir.file("list.sve"), loadsave_t::binary, "0.120.7.18",
		[&](loadsave_t &f) { gr->obj_liste().rdwr(&f, here); },
		[&](loadsave_t &f) {
			private_car_t::reset();
			back.rdwr(&f, here);
		});
	EXPECT_EQ(back.get_top(), 0);
	EXPECT_TRUE(log.contains("loading game with private cars, but no private car objects found in PAK files."));
	EXPECT_EQ(counted_cars(), counted);
	EXPECT_EQ(world().get_sync_list_main().get_count(), 1u);   // the car on the map only
}

TEST_F(CityCar, CarsComeBackWithASavedWorld)
{
	private_car_t *car = driven_car(30);
	const koord3d pos = car->get_pos();
	const koord3d next = car->get_next_pos();
	const std::string name = car->get_desc()->get_name();
	const uint16 speed = car->get_current_speed();

	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.demo/";
	const std::string path = dir.file("cars.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	const bool loaded = world().load(path.c_str());
	env_t::objfilename = saved_pak;
	ASSERT_TRUE(loaded);

	const private_car_t *back = nullptr;
	for(uint32 i = 0; i < world().get_sync_list_main().get_count(); i++) {
		if(auto *c = dynamic_cast<private_car_t *>(world().get_sync_list_main().get(i))) {
			EXPECT_EQ(back, nullptr);
			back = c;
		}
	}
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->get_pos(), pos);
	EXPECT_TRUE(ground(pos.get_2d())->obj_ist_da(back));
	EXPECT_EQ(back->get_next_pos(), next);
	EXPECT_EQ(back->get_desc()->get_name(), name);
	// The file holds the speed before saving stepped it; reading steps it alike.
	EXPECT_EQ(back->get_current_speed(), speed + 1);
	EXPECT_NE(back->get_image(), NO_IMAGE);
	EXPECT_EQ(counted_cars(), 1);
}

TEST_F(CityCar, OlderRecordsReadBackWithWhatTheirVersionHolds)
{
	probe_car_t *car = driven_car<probe_car_t>(30);
	car->set_jam_time(300);
	car->set_previous_pos(at(4, 5));
	const struct { const char *version; bool whole_ring; bool jam_and_previous; bool steps_exact; } cases[] = {
		{ "0.120.7.17", true, true, true },
		{ "0.120.7.16", true, false, true },
		{ "0.120.7.15", false, false, true },
		{ "0.102.1", false, false, true },
		{ "0.99.17", false, false, false },   // pixel offsets instead of steps
	};
	for(const auto &c : cases) {
		const koord3d slot1 = car->get_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), 1));
		std::unique_ptr<private_car_t> back;
		write_then_read(dir.file("old.sve"), loadsave_t::binary, c.version, [&](loadsave_t &f) { car->rdwr(&f); },
			[&](loadsave_t &f) { back = std::make_unique<private_car_t>(&f); });
		ASSERT_TRUE(back) << c.version;
		back->set_flag(obj_t::not_on_map);
		EXPECT_EQ(back->get_desc(), car->get_desc()) << c.version;
		EXPECT_EQ(back->get_next_pos(), car->get_next_pos()) << c.version;
		EXPECT_EQ(back->get_direction(), car->get_direction()) << c.version;
		EXPECT_EQ(back->get_current_speed(), car->get_current_speed()) << c.version;
		EXPECT_EQ(back->get_time_to_live(), car->get_time_to_live()) << c.version;
		if(c.steps_exact) {
			EXPECT_EQ(back->get_steps(), car->get_steps()) << c.version;
			EXPECT_EQ(back->get_xoff(), car->get_xoff()) << c.version;
			EXPECT_EQ(back->get_yoff(), car->get_yoff()) << c.version;
		}
		else {
			// Offsets hold the progress in 16-step moves only.
			EXPECT_LE(std::abs((int)back->get_steps() - (int)car->get_steps()), 16) << c.version;
			EXPECT_EQ(back->get_last_step(), 255) << c.version;
		}
		if(c.whole_ring) {
			EXPECT_EQ(back->get_ring_index(), car->get_ring_index()) << c.version;
		}
		else {
			// Only the tile after next_pos is kept, with the ring starting anew.
			EXPECT_EQ(back->get_ring_index(), 0) << c.version;
			EXPECT_EQ(back->get_ring_slot(0), car->get_next_pos()) << c.version;
			EXPECT_EQ(back->get_ring_slot(1), slot1) << c.version;
			EXPECT_EQ(back->get_ring_slot(2), koord3d::invalid) << c.version;
		}
		EXPECT_EQ(back->get_jam_time(), c.jam_and_previous ? 300u : 0u) << c.version;
		EXPECT_EQ(back->get_previous_pos(), c.jam_and_previous ? at(4, 5) : koord3d::invalid) << c.version;
	}
}

// A plan passes over the slots it knows planned; whatever leaves a slot
// unplanned in between (a tool or test writing it, the hop clearing the one
// left behind) must still get the slot planned, and planned slots kept.
TEST_F(CityCar, APlanFillsEverySlotLeftUnplannedAndKeepsThePlannedOnes)
{
	const uint8 n = private_car_t::ring_size();
	struct hole_case_t { const char *name; std::vector<uint8> offsets; };
	const hole_case_t cases[] = {
		{ "none", {} },
		{ "the slot after next", { 1 } },
		{ "a middle slot", { 6 } },
		{ "the last slot", { (uint8)(n - 1) } },
		{ "every third slot", { 1, 4, 7, 10, 13 } },
	};
	for(const hole_case_t &c : cases) {
		SCOPED_TRACE(c.name);
		TearDown();
		SetUp();
		// Driven a while, so that the ring's index is not at its start.
		private_car_t *car = driven_car(40);
		ASSERT_TRUE(world().get_sync_list_main().is_contained(car));
		ASSERT_NE(car->hop_check(), nullptr);
		const uint8 index = car->get_ring_index();
		std::vector<koord3d> before;
		for(uint8 i = 0; i < n; i++) {
			before.push_back(car->get_ring_slot(i));
		}
		for(uint8 off : c.offsets) {
			ASSERT_LT(off, n);
			car->set_ring_slot(private_car_t::idx_in_scope(index, off), koord3d::invalid);
		}
		car->hop_check();
		ASSERT_EQ(car->get_ring_index(), index);
		for(uint8 off = 1; off < n; off++) {
			const uint8 slot = private_car_t::idx_in_scope(index, off);
			EXPECT_NE(car->get_ring_slot(slot), koord3d::invalid) << (int)off;
			if(std::find(c.offsets.begin(), c.offsets.end(), off) == c.offsets.end()) {
				EXPECT_EQ(car->get_ring_slot(slot), before[slot]) << (int)off;
			}
		}
		// A hop clears the slot left behind, and the next plan fills it.
		grund_t *next = world().lookup(car->get_next_pos());
		ASSERT_NE(next, nullptr);
		car->hop(next);
		ASSERT_NE(car->hop_check(), nullptr);
		for(uint8 off = 1; off < n; off++) {
			EXPECT_NE(car->get_ring_slot(private_car_t::idx_in_scope(car->get_ring_index(), off)), koord3d::invalid)
				<< "after the hop " << (int)off;
		}
	}
}

TEST_F(CityCar, RotatingTheMapTurnsThePlannedTiles)
{
	line(koord(2, 5), koord(9, 5));
	private_car_t *car = car_at(koord(5, 5));
	ASSERT_NE(car->hop_check(), nullptr);
	car->set_previous_pos(at(6, 5));
	std::vector<koord3d> ring;
	for(uint32 i = 0; i < private_car_t::ring_size(); i++) {
		ring.push_back(car->get_ring_slot(i));
	}
	const ribi_t::ribi heading = car->get_direction();
	const sint16 y_size = (sint16)(world().get_size().y - 1);
	car->rotate90();
	for(uint32 i = 0; i < ring.size(); i++) {
		koord3d turned = ring[i];
		turned.rotate90(y_size);
		EXPECT_EQ(car->get_ring_slot(i), turned) << i;
	}
	koord3d prev = at(6, 5);
	prev.rotate90(y_size);
	EXPECT_EQ(car->get_previous_pos(), prev);
	EXPECT_EQ(car->get_direction(), ribi_t::rotate90(heading));
	// The drawing lane follows the new heading.
	const ribi_t::ribi right_lane = ribi_t::south | ribi_t::west;
	EXPECT_EQ(car->get_disp_lane(), (car->get_direction() & right_lane) ? 1 : 3);
	// Back as it was, so that the world can remove it from its square.
	for(int i = 0; i < 3; i++) {
		car->rotate90();
	}
	EXPECT_EQ(car->get_pos(), at(5, 5));
}


// ---------------------------------------------------------------------------
// City cars among other traffic: lights, lanes, quarters and passing.

namespace {

class CityCarTraffic : public road_traffic_t
{
protected:
	koord world_size() const override { return koord(16, 24); }

	// A road along row y from x = 1 to x = 15, fast enough for every car.
	void fast_road(sint16 y, overtaking_mode_t mode)
	{
		row(1, 15, y, mode);
		for(sint16 x = 1; x <= 15; x++) {
			road_on(koord(x, y))->set_max_speed(250);
		}
	}

	// A car on (3,y) driving east along row y.
	aimed_car_t *eastbound(sint16 y, sint16 x, uint16 speed)
	{
		std::vector<koord> ahead;
		for(sint16 a = (sint16)(x + 2); a <= 15 && a <= x + 8; a++) {
			ahead.push_back(koord(a, y));
		}
		return car_at(koord(x, y), koord((sint16)(x + 1), y), ahead, speed);
	}

	aimed_car_t *westbound(sint16 y, sint16 x, uint16 speed)
	{
		std::vector<koord> ahead;
		for(sint16 a = (sint16)(x - 2); a >= 1 && a >= x - 8; a--) {
			ahead.push_back(koord(a, y));
		}
		return car_at(koord(x, y), koord((sint16)(x - 1), y), ahead, speed);
	}

	static sint32 top(const private_car_t *car) { return car->get_desc()->get_speed(); }

	// Every quarter of every road on the map, held by anyone.
	int held_quarters()
	{
		int n = 0;
		for(sint16 y = 0; y < world_size().y; y++) {
			for(sint16 x = 0; x < world_size().x; x++) {
				if(const strasse_t *s = road_on(koord(x, y))) {
					for(int i = 0; i < 4; i++) {
						n += s->get_quarter_holder(i) != nullptr;
					}
				}
			}
		}
		return n;
	}
};

// A pedestrian standing in the way.
class standing_walker_t : public vehicle_base_t
{
public:
	explicit standing_walker_t(koord3d pos, ribi_t::ribi dir) : vehicle_base_t(pos) { heading = dir; }
	typ get_typ() const override { return obj_t::pedestrian; }
	waytype_t get_waytype() const override { return road_wt; }
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}
};

}


TEST_F(CityCarTraffic, ARedLightTurnsTheWaitingCarReadyToStart)
{
	row(2, 10, 5);
	road(koord(6, 5), ribi_t::all);
	road(koord(6, 4), ribi_t::south);
	road(koord(6, 6), ribi_t::north);
	roadsign_t *light = sign(koord(6, 5), "Traffic light", ribi_t::northsouth);
	aimed_car_t *car = car_at(koord(5, 5), koord(6, 5), { koord(7, 5), koord(8, 5) }, 300);
	car->set_direction(ribi_t::southeast);

	EXPECT_FALSE(car->ist_weg_frei(ground(koord(6, 5))));
	EXPECT_EQ(car->get_direction(), ribi_t::east);
	EXPECT_EQ(car->get_current_speed(), private_car_t::START_SPEED);
	EXPECT_EQ(car->get_pending_distance(), 0u);
	EXPECT_GT(car->get_time_to_live(), 0);

	light->set_dir(ribi_t::eastwest);
	EXPECT_TRUE(car->ist_weg_frei(ground(koord(6, 5))));
}


TEST_F(CityCarTraffic, OnAnInvertedRoadABlockedCarMovesToThePassingLane)
{
	row(1, 12, 5);
	for(sint16 x = 6; x <= 12; x++) {
		road_on(koord(x, 5))->set_overtaking_mode(inverted_mode);
	}
	aimed_car_t *car = eastbound(5, 5, 300);
	aimed_car_t *slow = eastbound(5, 6, 100);
	ASSERT_FALSE(slow->is_stuck());

	ASSERT_TRUE(car->ist_weg_frei(ground(koord(6, 5))));
	EXPECT_EQ(car->get_next_lane_now(), 1);
	car->hop(ground(koord(6, 5)));
	EXPECT_EQ(car->get_pos(), at(6, 5));
	EXPECT_TRUE(car->is_overtaking());
	EXPECT_EQ(car->get_tiles_overtaking(), 1);
	EXPECT_FALSE(slow->is_overtaking());
}


TEST_F(CityCarTraffic, ACarPassesOnlyWhenItIsFastEnoughAndTheWayAheadIsClear)
{
	enum setup_t { PLAIN, JUNCTION, LOWER_LIMIT, ONCOMING_CAR, ONCOMING_BUS, PEDESTRIAN };
	struct case_t { const char *what; overtaking_mode_t mode; setup_t setup; sint32 slower_by; sint16 steps; bool passes; };
	const std::vector<case_t> cases = {
		{ "63 faster", twoway_mode, PLAIN, 63, 256, false },
		{ "64 faster", twoway_mode, PLAIN, 64, 256, true },
		{ "moving on a loading-only road", loading_only_mode, PLAIN, 200, 256, false },
		{ "prohibited", prohibited_mode, PLAIN, 200, 256, false },
		{ "junction with two exits ahead", twoway_mode, JUNCTION, 200, 1500, false },
		{ "lower limit on a two-way road", twoway_mode, LOWER_LIMIT, 200, 1500, false },
		{ "lower limit on a one-way road", oneway_mode, LOWER_LIMIT, 200, 1500, true },
		{ "oncoming car", twoway_mode, ONCOMING_CAR, 200, 256, false },
		{ "oncoming bus", twoway_mode, ONCOMING_BUS, 200, 256, false },
		{ "pedestrian ahead", twoway_mode, PEDESTRIAN, 200, 256, true },
	};
	sint16 y = 0;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		y = (sint16)(y + 2);
		fast_road(y, c.mode);
		aimed_car_t *car = eastbound(y, 3, 0);
		// Half its top speed: the car gains fast enough to pass within a
		// few tiles.
		const uint16 speed = (uint16)(top(car) / 2);
		ASSERT_GT(speed, 200);
		car->set_current_speed(speed);
		aimed_car_t *slow = eastbound(y, 4, (uint16)(speed - c.slower_by));
		switch(c.setup) {
			case PLAIN:
				break;
			case JUNCTION:
				// (6,y) has exits north and south besides the way on.
				road(koord(6, y), ribi_t::northsouth, c.mode);
				road(koord(6, (sint16)(y - 1)), ribi_t::south, c.mode);
				road(koord(6, (sint16)(y + 1)), ribi_t::north, c.mode);
				break;
			case LOWER_LIMIT:
				road_on(koord(6, y))->set_max_speed(10);
				break;
			case ONCOMING_CAR:
				westbound(y, 7, 300);
				break;
			case ONCOMING_BUS:
				convoy_on(row_path(12, 1, y), 5, 300);   // on (7,y), heading west
				break;
			case PEDESTRIAN: {
				auto *p = new standing_walker_t(at(7, y), ribi_t::west);
				ground(koord(7, y))->obj_add(p);
				break;
			}
		}
		EXPECT_EQ(car->can_overtake(slow, slow->get_current_speed(), c.steps), c.passes);
		EXPECT_EQ(car->is_overtaking(), c.passes);
		EXPECT_EQ(slow->get_tiles_overtaking(), 0) << "a car changes only its own state";
	}
}


TEST_F(CityCarTraffic, AStandingVehicleIsPassedEvenWhereOnlyLoadingConvoysMayBe)
{
	struct case_t { overtaking_mode_t mode; bool passes; };
	sint16 y = 1;
	for(const case_t &c : std::vector<case_t>{ { loading_only_mode, true }, { twoway_mode, true }, { prohibited_mode, false } }) {
		SCOPED_TRACE((int)c.mode);
		fast_road(++y, c.mode);
		aimed_car_t *car = eastbound(y, 3, 300);
		convoi_t *bus_ahead = convoy_on(row_path(4, 15, y), 0, 0);
		// A bus of one tile: the car passes it and two tiles more.
		EXPECT_EQ(car->can_overtake(bus_ahead, 0, 256), c.passes);
		EXPECT_EQ(car->get_tiles_overtaking(), c.passes ? 3 : 0);
	}
}


TEST_F(CityCarTraffic, OnlyChangingBetweenTheLanesRedrawsTheCar)
{
	fast_road(5, oneway_mode);
	aimed_car_t *car = eastbound(5, 3, 300);
	struct case_t { sint8 from; bool redraws; };
	for(const case_t &c : std::vector<case_t>{ { 3, false }, { 2, false }, { 1, true } }) {
		SCOPED_TRACE((int)c.from);
		car->set_tiles_overtaking(c.from);
		car->clear_flag(obj_t::dirty);
		car->update_tiles_overtaking();
		EXPECT_EQ(car->get_tiles_overtaking(), c.from - 1);
		EXPECT_EQ(car->get_flag(obj_t::dirty), c.redraws);
	}
	EXPECT_FALSE(car->is_overtaking());
}


TEST_F(CityCarTraffic, ACarThatGivesUpAtAJunctionKeepsItsQuartersUntilTheTileCheck)
{
	// A one-way crossroads at (6,5); the car turns north there, where a
	// stuck car stands.
	row(2, 10, 5, oneway_mode);
	column(6, 2, 8, oneway_mode);
	aimed_car_t *car = car_at(koord(5, 5), koord(6, 5), { koord(6, 4), koord(6, 3) }, 300);
	car_at(koord(6, 4), koord(6, 3), { koord(6, 2) }, 0);

	EXPECT_FALSE(car->ist_weg_frei(ground(koord(6, 5))));
	ASSERT_EQ(car->get_reserved_tiles().get_count(), 1u);
	EXPECT_EQ(car->get_reserved_tiles()[0], at(6, 5));
	EXPECT_GT(held_quarters(), 0);

	EXPECT_EQ(car->hop_check(), nullptr);
	EXPECT_TRUE(car->get_reserved_tiles().empty());
	EXPECT_EQ(held_quarters(), 0);
}


TEST_F(CityCarTraffic, TheLookThroughJunctionsReadsTheSlotsAfterTheRingIndexWhereverItStands)
{
	// Three one-way crossroads in a row on every test row; the car drives
	// straight through them, and the look through them reaches the tile after
	// the third one, where a stuck car may stand. The planned tiles lie
	// wherever the ring index puts them, also across the ring's end and
	// after the look-ahead setting shrank below the index.
	struct case_t { uint32 look_forward; uint8 ring_index; };
	const std::vector<case_t> cases = {
		{ 15, 0 }, { 15, 10 }, { 15, 11 }, { 15, 12 }, { 15, 13 }, { 15, 14 }, { 5, 12 }, { 200, 198 },
	};
	column(6, 1, 22, oneway_mode);
	column(7, 1, 22, oneway_mode);
	column(8, 1, 22, oneway_mode);
	sint16 y = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << "look ahead " << c.look_forward << ", ring index " << (int)c.ring_index);
		w->configure(dir, ("citycar_max_look_forward = " + std::to_string(c.look_forward) + "\n").c_str());
		ASSERT_EQ(private_car_t::ring_size(), c.look_forward);
		row(2, 12, y, oneway_mode);
		aimed_car_t *car = car_at(koord(5, y), koord(6, y), {}, 300);
		car->set_ring_index(c.ring_index);
		car->aim(at(6, y), { at(7, y), at(8, y), at(9, y), at(10, y) });

		EXPECT_TRUE(car->ist_weg_frei(ground(koord(6, y))));
		EXPECT_GT(car->get_time_to_live(), 0);
		EXPECT_EQ(car->get_reserved_tiles().get_count(), 3u) << "every junction is held";
		car->unreserve_all_tiles();

		car_at(koord(9, y), koord(10, y), { koord(11, y) }, 0);
		EXPECT_FALSE(car->ist_weg_frei(ground(koord(6, y)))) << "the stuck car after the last junction is seen";
		EXPECT_GT(car->get_time_to_live(), 0);
		EXPECT_EQ(car->get_current_speed(), private_car_t::START_SPEED);
		car->unreserve_all_tiles();
		y = (sint16)(y + 2);
	}
}


TEST_F(CityCarTraffic, ClearingARoadsQuartersMakesTheirHoldersForgetThem)
{
	row(2, 10, 5, oneway_mode);
	column(6, 2, 8, oneway_mode);
	column(7, 2, 8, oneway_mode);
	// The car holds both junctions it will drive straight through.
	aimed_car_t *car = car_at(koord(5, 5), koord(6, 5), { koord(7, 5), koord(8, 5), koord(9, 5) }, 300);
	ASSERT_TRUE(car->ist_weg_frei(ground(koord(6, 5))));
	ASSERT_EQ(car->get_reserved_tiles().get_count(), 2u);

	road_on(koord(6, 5))->unreserve_all();
	EXPECT_TRUE(car->get_reserved_tiles().empty());
	EXPECT_EQ(held_quarters(), 0);
}


TEST_F(CityCarTraffic, AYieldToASlotBeyondOneHundredAndTwentySevenEnds)
{
	w->configure(dir, "citycar_max_look_forward = 200\n");
	ASSERT_EQ(private_car_t::ring_size(), 200);
	// A ring road around the map.
	row(1, 14, 1);
	row(1, 14, 10);
	column(1, 1, 10);
	column(14, 1, 10);
	private_car_t *car = new private_car_t(ground(koord(5, 1)), koord::invalid);
	ASSERT_TRUE(ground(koord(5, 1))->obj_add(car));
	world().get_sync_list_main().add(car);
	bool yielded = false;
	bool ended = false;
	for(int frame = 0; frame < 40000 && !ended; frame++) {
		world().get_sync_list_main().sync_step(64);
		ASSERT_TRUE(world().get_sync_list_main().is_contained(car));
		if(!yielded && car->get_ring_index() >= 140 && car->get_ring_index() < 150) {
			car->yield_lane_space();
			ASSERT_GE(car->get_yield_end(), 143);
			yielded = true;
		}
		ended = yielded && car->get_yield_end() == -1;
	}
	EXPECT_TRUE(yielded);
	EXPECT_TRUE(ended) << "the yield lasts until the car passes its slot";
}


TEST_F(CityCarTraffic, MixedTrafficLeavesNoQuarterHeldOnceEveryVehicleIsGone)
{
	// A ring road with two cross roads; the crossings and the ring's west
	// and east sides are two-lane roads, so the vehicles take quarters at
	// the junctions.
	row(1, 14, 1);
	row(1, 14, 10);
	row(1, 14, 5);
	column(1, 1, 10, oneway_mode);
	column(14, 1, 10, oneway_mode);
	column(7, 1, 10, oneway_mode);
	for(koord k : { koord(1, 5), koord(14, 5), koord(7, 1), koord(7, 10), koord(7, 5), koord(1, 1), koord(1, 10), koord(14, 1),
			koord(14, 10) }) {
		road_on(k)->set_overtaking_mode(oneway_mode);
	}
	// Buses drive laps of the ring, some one way round, some the other.
	std::vector<koord> lap;
	for(sint16 x = 1; x < 14; x++) lap.push_back(koord(x, 1));
	for(sint16 y = 1; y < 10; y++) lap.push_back(koord(14, y));
	for(sint16 x = 14; x > 1; x--) lap.push_back(koord(x, 10));
	for(sint16 y = 10; y > 1; y--) lap.push_back(koord(1, y));
	std::vector<koord> clockwise, anticlockwise;
	for(int i = 0; i < 60; i++) {
		clockwise.insert(clockwise.end(), lap.begin(), lap.end());
	}
	anticlockwise.assign(clockwise.rbegin(), clockwise.rend());
	for(uint16 start : { 2, 12, 22, 33 }) {
		convoy_on(clockwise, start, 200);
		convoy_on(anticlockwise, (uint16)(start + 5), 150);
	}
	for(convoi_t *c : convoys) {
		c->set_speed_limit(400);
	}
	// City cars roam everywhere.
	std::vector<koord> car_tiles;
	for(sint16 y : { 1, 5, 10 }) {
		for(sint16 x = 2; x < 14; x += 3) car_tiles.push_back(koord(x, y));
	}
	for(sint16 x : { 1, 7, 14 }) {
		for(sint16 y = 3; y < 10; y += 3) car_tiles.push_back(koord(x, y));
	}
	for(koord k : car_tiles) {
		private_car_t *car = new private_car_t(ground(k), koord::invalid);
		ASSERT_TRUE(ground(k)->obj_add(car));
		world().get_sync_list_main().add(car);
	}

	int max_held = 0;
	for(int frame = 0; frame < 6000; frame++) {
		for(convoi_t *c : convoys) {
			c->sync_step(64);
			if(frame % 4 == 0) {
				c->step();
			}
		}
		world().get_sync_list_main().sync_step(64);
		const int held = held_quarters();
		max_held = std::max(max_held, held);
		// Every held quarter belongs to a vehicle that knows it holds that
		// tile.
		for(sint16 y = 0; y < world_size().y; y++) {
			for(sint16 x = 0; x < world_size().x; x++) {
				const strasse_t *s = road_on(koord(x, y));
				for(int i = 0; s && i < 4; i++) {
					const vehicle_base_t *v = s->get_quarter_holder(i);
					if(v == nullptr) {
						continue;
					}
					const koord3d here = at(x, y);
					bool listed = false;
					if(const auto *car = dynamic_cast<const private_car_t *>(v)) {
						listed = car->get_reserved_tiles().is_contained(here);
					}
					else if(const auto *rv = dynamic_cast<const road_vehicle_t *>(v)) {
						listed = rv->get_reserved_tiles().is_contained(here);
					}
					ASSERT_TRUE(listed) << "a quarter of (" << x << "," << y << ") held by a vehicle that does not list it, frame "
										<< frame;
				}
			}
		}
	}
	EXPECT_GT(max_held, 0) << "the traffic used the junction quarters";
	for(convoi_t *c : convoys) {
		EXPECT_GT(c->front()->get_route_index(), 100u) << "the buses kept driving";
	}

	for(convoi_t *c : convoys) {
		c->destroy();
	}
	convoys.clear();
	for(sint16 y = 0; y < world_size().y; y++) {
		for(sint16 x = 0; x < world_size().x; x++) {
			grund_t *gr = ground(koord(x, y));
			for(uint8 n = gr->obj_count(); n-- > 1;) {
				if(private_car_t *car = dynamic_cast<private_car_t *>(gr->obj_bei(n))) {
					delete car;
				}
			}
		}
	}
	EXPECT_EQ(held_quarters(), 0);
}


TEST_F(CityCarTraffic, TheOtherLaneHoldsWhatDrivesInTheOtherLaneOrTowardsTheCar)
{
	enum other_t { SAME_LANE, PASSING_LANE, ONCOMING, WALKER };
	struct case_t { const char *what; overtaking_mode_t mode; bool we_pass; other_t other; bool found; };
	const std::vector<case_t> cases = {
		{ "one-way, ahead in our lane", oneway_mode, false, SAME_LANE, false },
		{ "one-way, on the passing lane", oneway_mode, false, PASSING_LANE, true },
		{ "one-way, oncoming", oneway_mode, false, ONCOMING, true },
		{ "halt road, on the passing lane", halt_mode, false, PASSING_LANE, true },
		{ "inverted, on the passing lane", inverted_mode, false, PASSING_LANE, true },
		{ "two-way, oncoming", twoway_mode, false, ONCOMING, false },
		{ "we pass, it keeps to its lane", oneway_mode, true, SAME_LANE, true },
		{ "we pass, it passes too", oneway_mode, true, PASSING_LANE, false },
		{ "a pedestrian", oneway_mode, false, WALKER, false },
	};
	sint16 y = 0;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		y = (sint16)(y + 2);
		fast_road(y, c.mode);
		aimed_car_t *car = eastbound(y, 5, 300);
		if(c.we_pass) {
			car->set_tiles_overtaking(3);
		}
		vehicle_base_t *other = nullptr;
		switch(c.other) {
			case SAME_LANE:
				other = eastbound(y, 6, 300);
				break;
			case PASSING_LANE:
				other = eastbound(y, 6, 300);
				static_cast<private_car_t *>(other)->set_tiles_overtaking(3);
				break;
			case ONCOMING:
				other = westbound(y, 6, 300);
				break;
			case WALKER:
				other = new standing_walker_t(at(6, y), ribi_t::west);
				ground(koord(6, y))->obj_add(other);
				break;
		}
		EXPECT_EQ(car->is_there_car(ground(koord(6, y))), c.found ? other : nullptr);
		EXPECT_EQ(car->other_lane_blocked(true), c.found ? other : nullptr) << "the car's next tile";
	}
}


TEST_F(CityCarTraffic, APassStaysOnThePassingLaneWhileTheTrafficLaneIsTaken)
{
	struct case_t { bool taken; sint8 left; };
	sint16 y = 0;
	for(const case_t &c : std::vector<case_t>{ { false, 1 }, { true, 3 } }) {
		SCOPED_TRACE(c.taken);
		y = (sint16)(y + 2);
		fast_road(y, oneway_mode);
		aimed_car_t *car = eastbound(y, 4, 300);
		car->set_tiles_overtaking(2);
		if(c.taken) {
			eastbound(y, 5, 300);
		}
		car->hop(ground(koord(5, y)));
		EXPECT_EQ(car->get_pos(), at(5, y));
		EXPECT_EQ(car->get_tiles_overtaking(), c.left);
		EXPECT_TRUE(car->is_overtaking());
	}
}


TEST_F(CityCarTraffic, ALaneSignKeepsTheCarToTheLaneOfItsTurn)
{
	// A one-way crossroads at (6,5); the car comes from the west.
	row(1, 10, 5, oneway_mode);
	column(6, 2, 8, oneway_mode);
	struct case_t { koord turn_to; uint8 flags; bool set; sint8 lane; };
	for(const case_t &c : std::vector<case_t>{ { koord(6, 4), 0, false, 0 }, { koord(6, 4), 4, false, 0 },
		{ koord(6, 4), 1, true, 1 }, { koord(6, 4), 2, false, 0 }, { koord(6, 6), 2, true, -1 }, { koord(7, 5), 3, false, 0 } }) {
		SCOPED_TRACE(testing::Message() << "flags " << (int)c.flags << " to " << c.turn_to.x << "," << c.turn_to.y);
		const koord beyond = c.turn_to + (c.turn_to - koord(6, 5));
		aimed_car_t *car = car_at(koord(4, 5), koord(5, 5), { koord(6, 5), c.turn_to, beyond }, 300);
		EXPECT_EQ(car->calc_lane_affinity(c.flags), c.set);
		EXPECT_EQ(car->get_lane_affinity(), c.lane);
		if(c.set) {
			EXPECT_EQ(car->get_ring_slot(car->get_lane_affinity_end()), at(6, 5));
			car->hop(ground(koord(5, 5)));
			EXPECT_EQ(car->get_lane_affinity(), c.lane) << "kept up to the junction";
			car->hop(ground(koord(6, 5)));
			EXPECT_EQ(car->get_lane_affinity(), 0) << "entering the junction ends it";
		}
		delete car;
	}
}

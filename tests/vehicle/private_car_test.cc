#include "vehicle/private_car.h"

#include <cstdlib>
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

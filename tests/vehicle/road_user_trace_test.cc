// City cars, pedestrians and buses driven frame by frame over small road
// layouts; every frame's state of every road user is folded into a checksum
// that must match the one of a recorded run, so any change to a position,
// heading, step, planned tile, random draw or order of objects shows.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "kelconvoi.h"
#include "kelworld.h"
#include "support/road_traffic.h"
#include "utils/kelrandom.h"
#include "vehicle/pedestrian.h"
#include "vehicle/private_car.h"
#include "vehicle/road_vehicle.h"

namespace {

// FNV-1a over the values folded in.
class trace_hash_t
{
public:
	void add(uint64 v)
	{
		for(int i = 0; i < 8; i++) {
			h = (h ^ (v & 0xFF)) * 1099511628211ull;
			v >>= 8;
		}
	}
	void add(const koord3d &k) { add(((uint64)(uint16)k.x << 24) | ((uint64)(uint16)k.y << 8) | (uint8)k.z); }
	uint64 get() const { return h; }

private:
	uint64 h = 14695981039346656037ull;
};

// What the run went through, so that the checksum is known to cover it.
struct trace_seen_t
{
	int walking = 0;       // pedestrian frames
	int turned_back = 0;   // pedestrian frames after a dead end
	int driving = 0;       // city car frames with speed
	int waiting = 0;       // city car frames standing
	int passing = 0;       // city car frames on the passing lane
};

struct trace_case_t
{
	const char *name;
	int frames;
	// Every this many frames the view draws: every object's mark for
	// drawing goes (0: never drawn).
	int drawn_every;
	// The checksum after every 250 frames.
	std::vector<uint64> expected;
};

class RoadUserTrace : public road_traffic_t, public ::testing::WithParamInterface<trace_case_t>
{
protected:
	koord world_size() const override { return koord(16, 16); }

	trace_seen_t seen;

	void fold_vehicle(trace_hash_t &h, const vehicle_base_t *v)
	{
		// A pedestrian's step as its frames have walked it.
		const auto *walker = dynamic_cast<const pedestrian_t *>(v);
		const uint8 step = walker ? walker->get_step_now() : v->get_steps();
		h.add(v->get_pos());
		h.add(v->get_next_pos());
		h.add(((uint64)v->get_direction() << 40) | ((uint64)step << 32) | ((uint64)v->get_last_step() << 24)
			| ((uint64)(uint8)v->get_xoff() << 16) | ((uint64)(uint8)v->get_yoff() << 8) | v->get_disp_lane());
		h.add(((uint64)(uint8)v->get_step_dx() << 24) | ((uint64)(uint8)v->get_step_dy() << 16)
			| ((uint64)v->get_height_start() << 8) | v->get_height_end());
		h.add(v->get_image());
		// Where it is drawn within its tile.
		int x = 0;
		int y = 0;
		v->get_screen_offset(x, y, 64);
		h.add(((uint64)(uint32)x << 32) | (uint32)y);
	}

	void fold_road_user(trace_hash_t &h, const road_user_t *u)
	{
		const auto *walker = dynamic_cast<const pedestrian_t *>(u);
		h.add(walker ? walker->get_pending_now() : u->get_pending_distance());
		h.add((uint32)(walker ? walker->get_life_now() : u->get_time_to_live()));
		if(const auto *p = walker) {
			h.add(((uint64)p->is_on_left() << 32) | ((uint64)p->get_steps_offset() << 16) | p->get_anim_phase());
			seen.walking++;
			seen.turned_back += p->get_steps_offset() != 0;
		}
		if(const auto *c = dynamic_cast<const private_car_t *>(u)) {
			seen.driving += c->get_current_speed() > 0;
			seen.waiting += c->get_current_speed() == 0;
			seen.passing += c->is_overtaking();
			h.add(((uint64)c->get_current_speed() << 32) | c->get_jam_time());
			h.add(((uint64)c->get_ring_index() << 40) | ((uint64)(uint8)c->get_tiles_overtaking() << 32)
				| ((uint64)(uint8)c->get_tiles_overtaking_before() << 24) | ((uint64)(uint8)c->get_lane_affinity() << 16)
				| ((uint64)c->get_lane_affinity_end() << 8) | (uint64)(uint8)c->get_next_lane());
			h.add(((uint64)(uint16)c->get_yield_end() << 16) | ((uint64)c->get_yield_requested() << 8) | c->is_lane_change_waiting());
			h.add(c->get_previous_pos());
			for(uint32 i = 0; i < private_car_t::ring_size(); i++) {
				h.add(c->get_ring_slot(i));
			}
			for(const koord3d &k : c->get_reserved_tiles()) {
				h.add(k);
			}
		}
	}

	// Every object of every ground in the order of the ground's list, the
	// frame list's order and the random state.
	uint64 frame_checksum()
	{
		trace_hash_t h;
		for(sint16 y = 0; y < world_size().y; y++) {
			for(sint16 x = 0; x < world_size().x; x++) {
				const grund_t *gr = ground(koord(x, y));
				h.add(gr->obj_count());
				for(uint8 n = 0; n < gr->obj_count(); n++) {
					const obj_t *o = gr->obj_bei(n);
					h.add(o->get_typ());
					if(const auto *v = dynamic_cast<const vehicle_base_t *>(o)) {
						fold_vehicle(h, v);
					}
					if(const auto *u = dynamic_cast<const road_user_t *>(o)) {
						fold_road_user(h, u);
					}
				}
			}
		}
		const karte_t::sync_list_t &list = world().get_sync_list_main();
		h.add(list.get_count());
		for(uint32 i = 0; i < list.get_count(); i++) {
			if(const auto *o = dynamic_cast<const obj_t *>(list.get(i))) {
				h.add(o->get_typ());
				h.add(o->get_pos());
			}
		}
		for(const convoi_t *c : convoys) {
			h.add(((uint64)(uint32)c->get_akt_speed() << 8) | c->get_state());
		}
		h.add(get_random_seed());
		return h.get();
	}

	// What drawing the view does to the objects.
	void clear_drawing_marks()
	{
		for(sint16 y = 0; y < world_size().y; y++) {
			for(sint16 x = 0; x < world_size().x; x++) {
				grund_t *gr = ground(koord(x, y));
				for(uint8 n = 0; n < gr->obj_count(); n++) {
					gr->obj_bei(n)->clear_flag(obj_t::dirty);
				}
			}
		}
	}

	void spawn_pedestrians(const std::vector<koord> &tiles)
	{
		for(koord k : tiles) {
			int count = 2;
			pedestrian_t::generate_pedestrians_at(ground(k)->get_pos(), count);
		}
	}

	void city_car(koord k)
	{
		auto *car = new private_car_t(ground(k), koord::invalid);
		ASSERT_TRUE(ground(k)->obj_add(car));
		world().get_sync_list_main().add(car);
	}

	// A ring road with two cross roads (two-lane at the junctions), a spur
	// ending in a dead end, buses doing laps both ways, city cars roaming and
	// pedestrians walking everywhere.
	void build_town()
	{
		row(1, 14, 1);
		row(1, 14, 10);
		row(1, 14, 5);
		column(1, 1, 10, oneway_mode);
		column(14, 1, 10, oneway_mode);
		column(7, 1, 10, oneway_mode);
		column(10, 10, 14);
		for(koord k : { koord(1, 5), koord(14, 5), koord(7, 1), koord(7, 10), koord(7, 5), koord(1, 1), koord(1, 10),
				koord(14, 1), koord(14, 10) }) {
			road_on(k)->set_overtaking_mode(oneway_mode);
		}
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
		for(uint16 start : { 2, 22 }) {
			convoy_on(clockwise, start, 200);
			convoy_on(anticlockwise, (uint16)(start + 5), 150);
		}
		for(convoi_t *c : convoys) {
			c->set_speed_limit(400);
		}
		for(sint16 y : { 1, 5, 10 }) {
			for(sint16 x = 2; x < 14; x += 3) city_car(koord(x, y));
		}
		for(sint16 x : { 1, 7, 14 }) {
			for(sint16 y = 3; y < 10; y += 3) city_car(koord(x, y));
		}
		city_car(koord(10, 12));
	}

	// A grid of short blocks packed with city cars, so that they queue
	// behind each other, wait at junctions (two-lane ones with quarters, one
	// under a traffic light that the run switches) and at a dead end, and
	// replan while they wait; one bus laps the outer ring through the jam.
	void build_jam()
	{
		for(sint16 y : { 2, 6, 10 }) {
			row(2, 13, y);
		}
		for(sint16 x : { 2, 10, 13 }) {
			column(x, 2, 10);
		}
		column(6, 2, 10, oneway_mode);
		column(4, 10, 14);
		for(sint16 y : { 2, 6, 10 }) {
			road_on(koord(6, y))->set_overtaking_mode(oneway_mode);
		}
		light = sign(koord(10, 6), "Traffic light", ribi_t::northsouth);
		std::vector<koord> lap;
		for(sint16 x = 2; x < 13; x++) lap.push_back(koord(x, 2));
		for(sint16 y = 2; y < 10; y++) lap.push_back(koord(13, y));
		for(sint16 x = 13; x > 2; x--) lap.push_back(koord(x, 10));
		for(sint16 y = 10; y > 2; y--) lap.push_back(koord(2, y));
		std::vector<koord> laps;
		for(int i = 0; i < 60; i++) {
			laps.insert(laps.end(), lap.begin(), lap.end());
		}
		convoy_on(laps, 3, 150);
		for(sint16 y = 0; y < world_size().y; y++) {
			for(sint16 x = 0; x < world_size().x; x++) {
				const strasse_t *r = road_on(koord(x, y));
				if(r && (x + y) % 2 == 1 && __builtin_popcount(r->get_ribi_unmasked()) == 2) {
					city_car(koord(x, y));
				}
			}
		}
	}

	roadsign_t *light = nullptr;

	// A pavement of four tiles with a dead end at each side, and a crossing
	// road at its middle.
	void build_pavement()
	{
		row(3, 6, 8);
		column(5, 6, 8);
	}
};

} // namespace


TEST_P(RoadUserTrace, EveryFrameMatchesTheRecordedRun)
{
	const trace_case_t &c = GetParam();
	const std::string name = c.name;
	std::vector<koord> walks;
	if(name == "jam") {
		build_jam();
		walks = { koord(3, 2), koord(9, 6), koord(12, 10), koord(2, 7), koord(4, 13), koord(13, 4) };
	}
	else if(name != "pavement") {
		build_town();
		walks = { koord(3, 1), koord(9, 5), koord(12, 10), koord(1, 7), koord(10, 13), koord(14, 4) };
	}
	else {
		build_pavement();
		walks = { koord(3, 8), koord(6, 8), koord(5, 7) };
	}
	ASSERT_FALSE(pedestrian_t::list.empty()) << "the demo pakset has pedestrians";
	spawn_pedestrians(walks);

	trace_hash_t run;
	std::vector<uint64> checkpoints;
	for(int frame = 1; frame <= c.frames; frame++) {
		for(convoi_t *cnv : convoys) {
			cnv->sync_step(64);
			if(frame % 4 == 0) {
				cnv->step();
			}
		}
		// Frames of a few lengths, as a game at different speeds steps.
		world().get_sync_list_main().sync_step(frame % 7 == 0 ? 200 : (frame % 3 == 0 ? 17 : 64));
		if(c.drawn_every > 0 && frame % c.drawn_every == 0) {
			clear_drawing_marks();
		}
		if(frame % 300 == 0) {
			spawn_pedestrians(walks);
		}
		if(light && frame % 40 == 0) {
			light->set_dir(light->get_dir() == ribi_t::northsouth ? ribi_t::eastwest : ribi_t::northsouth);
		}
		run.add(frame_checksum());
		if(frame % 250 == 0) {
			checkpoints.push_back(run.get());
		}
	}
	EXPECT_GT(seen.walking, 1000);
	EXPECT_GT(seen.turned_back, 0) << "a pedestrian turned back at a dead end";
	if(name == "jam") {
		EXPECT_GT(seen.driving, 10000);
		EXPECT_GT(seen.waiting, 10000) << "cars queued for long";
	}
	else if(name != "pavement") {
		EXPECT_GT(seen.driving, 10000);
		EXPECT_GT(seen.waiting, 100) << "cars waited at junctions and behind others";
		EXPECT_GT(seen.passing, 0) << "a car passed another";
	}
	std::string got;
	for(uint64 v : checkpoints) {
		char buf[32];
		snprintf(buf, sizeof(buf), "0x%016llxull, ", (unsigned long long)v);
		got += buf;
	}
	ASSERT_EQ(checkpoints.size(), c.expected.size()) << got;
	for(size_t i = 0; i < checkpoints.size(); i++) {
		ASSERT_EQ(checkpoints[i], c.expected[i]) << "first difference by frame " << (i + 1) * 250 << "; run: " << got;
	}
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoadUserTrace,
	::testing::Values(
		trace_case_t{ "town", 4000, 0,
			{
				0x4d7199b0da605d34ull, 0x3c34cebf4ef55571ull, 0x3a099ea4d267c275ull, 0x506d63b836cf8608ull,
				0x90de79f0348f8f93ull, 0x6534e2a45f6466f2ull, 0x4ab21a0c61b1d640ull, 0x0cfe2c631f383e26ull,
				0x8749e3630c742d6eull, 0x19bea664658d637dull, 0x3650c8c622eeeb4eull, 0x4842e3fbde59fddcull,
				0x14321aa6a545ab66ull, 0xfdd630733fbc76e4ull, 0x2bc6f64696ffa3f5ull, 0xe81525234ac599f2ull } },
		// Drawing changes nothing but the marks: the same run as above.
		trace_case_t{ "drawn_town", 2000, 3,
			{
				0x4d7199b0da605d34ull, 0x3c34cebf4ef55571ull, 0x3a099ea4d267c275ull, 0x506d63b836cf8608ull,
				0x90de79f0348f8f93ull, 0x6534e2a45f6466f2ull, 0x4ab21a0c61b1d640ull, 0x0cfe2c631f383e26ull } },
		// Cars waiting behind each other, at junctions, at a traffic light
		// and in a jam, retrying and replanning.
		trace_case_t{ "jam", 3000, 0,
			{
				0x7b24a7df83e5940cull, 0xc927d6ad0245378dull, 0x86030e76bd5abb41ull, 0x409b43517dcda2caull,
				0x4ab99125af1938d7ull, 0x40255ee002c026a2ull, 0x4a8febc2fa6f9eefull, 0x95b9bc254d358a1eull,
				0x048492c775e6cba3ull, 0x57a4f8284b202dddull, 0xf426d6558dc74c70ull, 0xd499837c419bb027ull } },
		trace_case_t{ "pavement", 1500, 0,
			{
				0xa5dd498bb0239764ull, 0xc60ce62321984079ull, 0x20cb953b546f5b32ull, 0x2590ca7c88ca5495ull,
				0x0381f4ab03ffe3c2ull, 0xccc70fc713147be7ull } }),
	[](const ::testing::TestParamInfo<trace_case_t> &info) { return std::string(info.param.name); });

#include "kelworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "boden/boden.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "descriptor/ground_desc.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fatal_pattern.h"
#include "support/grounds_fixture.h"
#include "support/fake_window_services.h"
#include "support/tempdir.h"
#include "utils/freelist.h"
#include "utils/kelrandom.h"

namespace {

// Every world test starts from the default map size and thread count and
// leaves them so.
class WorldTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_threads = env_t::num_threads;
		saved_cities = env_t::default_settings.get_city_count();
		env_t::default_settings.set_city_count(0);
	}

	void TearDown() override
	{
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
		env_t::num_threads = saved_threads;
	}

	static void map_size(sint32 x, sint32 y) { env_t::default_settings.set_size(x, y); }

	sint32 saved_x = 0, saved_y = 0, saved_cities = 0;
	uint8 saved_threads = 0;
};

} // namespace


TEST_F(WorldTest, CompanySlots)
{
	{
		karte_t world;
		EXPECT_EQ(karte_t::world, &world);
		world.get_settings().set_default_player_color(2, 7, 9);

		ASSERT_EQ(world.init_new_player(2, 1), nullptr);
		const player_t *p = world.get_player(2);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(p->get_player_nr(), 2);
		EXPECT_EQ(p->get_player_color1(), 7 * 8);
		EXPECT_EQ(p->get_player_color2(), 9 * 8);
		EXPECT_EQ(world.get_settings().get_player_type(2), 1);
		EXPECT_EQ(karte_t::sp2num(p), 2);
		EXPECT_EQ(karte_t::sp2num(nullptr), PLAYER_UNOWNED);

		// Kind 0 only records that the slot stays empty.
		ASSERT_EQ(world.init_new_player(3, 0), nullptr);
		EXPECT_EQ(world.get_player(3), nullptr);
		EXPECT_EQ(world.get_settings().get_player_type(3), 0);

		const struct { uint8 nr, kind; const char *error; } refused[] = {
			{ 2, 1, "Id invalid/already in use!" },
			{ 15, 1, "Id invalid/already in use!" },
			{ 200, 1, "Id invalid/already in use!" },
			{ 4, 5, "Unknown AI type!" },
		};
		for(const auto &c : refused) {
			const char *error = world.init_new_player(c.nr, c.kind);
			ASSERT_NE(error, nullptr);
			EXPECT_EQ(std::string(error), c.error) << (int)c.nr << " " << (int)c.kind;
		}
		EXPECT_EQ(world.get_player(4), nullptr);
		EXPECT_EQ(world.get_player(16), nullptr);
	}
	EXPECT_EQ(karte_t::world, nullptr);
}


TEST_F(WorldTest, ANewWorldHasNoMapAndStandsPausedInJanuary1930)
{
	karte_t world;
	EXPECT_EQ(world.get_size(), koord(0, 0));
	EXPECT_EQ(world.access(koord(0, 0)), nullptr);
	// No tile at all, so nothing reads the map arrays that are not there.
	EXPECT_FALSE(world.is_within_limits(koord(0, 0)));
	EXPECT_EQ(world.get_water_hgt(koord(0, 0)), world.get_groundwater());
	EXPECT_EQ(world.get_player(0), nullptr);
	EXPECT_EQ(world.get_current_month(), 1930u * 12);
	EXPECT_EQ(world.get_last_year(), 1930);
	EXPECT_EQ(world.get_step_mode(), STEP_MODE_PAUSED);
	EXPECT_EQ(world.get_time_multiplier(), 16);
	EXPECT_EQ(world.ticks_per_world_month(), 1u << 20);
	EXPECT_EQ(world.get_scenario(), nullptr);
	EXPECT_EQ(world.get_two_click_start(), koord3d::invalid);
	EXPECT_FALSE(world.is_world_ready());
}


// A world made once the pakset's grounds are there builds the ground
// textures itself: a world that is loaded, never initialised, draws its
// grounds with them.
TEST_F(WorldTest, AWorldMadeAfterThePaksetBuildsTheGroundTextures)
{
	load_required_grounds();
	ground_desc_t::image_offset = NO_IMAGE;
	karte_t world;
	EXPECT_NE(ground_desc_t::image_offset, NO_IMAGE);
	EXPECT_EQ(ground_desc_t::world, &world);
	EXPECT_EQ(world.get_zeiger(), nullptr) << "a tile marker comes with a map";
}


TEST_F(WorldTest, InitTilesMakesTheMapStorageAndTheFirstTwoCompanies)
{
	map_size(5, 3);
	karte_t world;
	world.init_tiles();

	EXPECT_EQ(world.get_size(), koord(5, 3));
	EXPECT_EQ(world.get_size_max(), 5);
	ASSERT_NE(world.get_player(0), nullptr);
	ASSERT_NE(world.get_public_player(), nullptr);
	EXPECT_EQ(world.get_public_player()->get_player_nr(), 1);
	EXPECT_EQ(world.get_active_player(), world.get_player(0));
	for(uint8 i = 2; i < MAX_PLAYER_COUNT; i++) {
		EXPECT_EQ(world.get_player(i), nullptr) << (int)i;
	}
	ASSERT_NE(world.get_scenario(), nullptr);
	EXPECT_EQ(world.get_scenario()->get_world(), &world);
	EXPECT_EQ(convoihandle_t::get_size(), 1024);
	EXPECT_EQ(halthandle_t::get_next(), 1);

	const struct { koord k; bool on_map; } edges[] = {
		{ koord(0, 0), true }, { koord(4, 2), true }, { koord(5, 2), false }, { koord(4, 3), false },
		{ koord(-1, 0), false }, { koord(0, -1), false }, { koord(-32768, 1), false }, { koord(1, 32767), false },
	};
	for(const auto &e : edges) {
		EXPECT_EQ(world.is_within_limits(e.k), e.on_map) << e.k.x << "," << e.k.y;
		EXPECT_EQ(world.access(e.k) != nullptr, e.on_map) << e.k.x << "," << e.k.y;
	}

	// Tiles and grid corners read 0 on the map and the groundwater level
	// beyond it; every corner of the grid is its own.
	const sint8 gw = world.get_groundwater();
	EXPECT_EQ(world.get_water_hgt(koord(4, 2)), 0);
	EXPECT_EQ(world.get_water_hgt(koord(5, 2)), gw);
	EXPECT_EQ(world.lookup_hgt(koord(5, 3)), 0);
	EXPECT_EQ(world.lookup_hgt(koord(6, 3)), gw);
	EXPECT_EQ(world.lookup_hgt(koord(-1, 0)), gw);
	for(sint16 y = 0; y <= 3; y++) {
		for(sint16 x = 0; x <= 5; x++) {
			world.set_grid_hgt(koord(x, y), (sint8)(x + 10 * y));
		}
	}
	for(sint16 y = 0; y < 3; y++) {
		for(sint16 x = 0; x < 5; x++) {
			world.set_water_hgt(koord(x, y), (sint8)(-x - 10 * y));
		}
	}
	for(sint16 y = 0; y <= 3; y++) {
		for(sint16 x = 0; x <= 5; x++) {
			EXPECT_EQ(world.lookup_hgt(koord(x, y)), x + 10 * y);
			if(x < 5 && y < 3) {
				EXPECT_EQ(world.get_water_hgt(koord(x, y)), -x - 10 * y);
			}
		}
	}

	// The climate lives in the square's byte, beside its transition bits.
	world.access(koord(1, 1))->set_climate_data(0xF0 | temperate_climate);
	world.set_climate(koord(1, 1), arctic_climate);
	EXPECT_EQ(world.get_climate(koord(1, 1)), arctic_climate);
	EXPECT_EQ(world.access(koord(1, 1))->get_climate_data(), 0xF0 | arctic_climate);
	world.set_climate(koord(9, 9), arctic_climate);
	EXPECT_EQ(world.get_climate(koord(9, 9)), water_climate);

	// The parallel pass's workers may be alive: the dying child starts afresh.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(world.init_tiles(), fatal_pattern("karte_t::init_tiles()", "assertion \"plan==0\" failed"));
}


TEST_F(WorldTest, ClosestCoordinateClampsIntoTheMap)
{
	map_size(256, 256);
	karte_t world;
	world.init_tiles();
	const struct { koord in, out; } cases[] = {
		{ koord(-5, 3000), koord(0, 255) },
		{ koord(300, -1), koord(255, 0) },
		{ koord(17, 200), koord(17, 200) },
		{ koord(255, 255), koord(255, 255) },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(world.get_closest_coordinate(c.in), c.out) << c.in.x << "," << c.in.y;
	}
}


// --- frame lists -------------------------------------------------------------

namespace {

// Answers each step with a planned result and notes it in a shared log; an
// object that its list deletes may call remove from its destructor.
struct stepper_t : sync_steppable
{
	stepper_t(int id, std::vector<int> *log, sync_result result = SYNC_OK) : id(id), log(log), result(result) {}
	~stepper_t() override
	{
		if(list_on_delete) {
			list_on_delete->remove(this);
		}
		if(deleted) {
			*deleted = true;
		}
	}

	sync_result sync_step(uint32 delta_t) override
	{
		EXPECT_EQ(delta_t, 40u);
		log->push_back(id);
		return result;
	}

	int id;
	std::vector<int> *log;
	sync_result result;
	karte_t::sync_list_t *list_on_delete = nullptr;
	bool *deleted = nullptr;
};

std::vector<int> ids_of(const karte_t::sync_list_t &list)
{
	std::vector<int> ids;
	for(uint32 i = 0; i < list.get_count(); i++) {
		ids.push_back(static_cast<stepper_t *>(list.get(i))->id);
	}
	return ids;
}

} // namespace


TEST(SyncList, AnObjectLeavingDuringThePassHandsItsSlotToTheLastWhichIsSteppedNext)
{
	const struct {
		const char *what;
		sync_result results[5];
		std::vector<int> stepped;
		std::vector<int> left;
	} cases[] = {
		{ "all stay", { SYNC_OK, SYNC_OK, SYNC_OK, SYNC_OK, SYNC_OK }, { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3, 4 } },
		{ "second leaves", { SYNC_OK, SYNC_REMOVE, SYNC_OK, SYNC_OK, SYNC_OK }, { 0, 1, 4, 2, 3 }, { 0, 4, 2, 3 } },
		{ "second is deleted", { SYNC_OK, SYNC_DELETE, SYNC_OK, SYNC_OK, SYNC_OK }, { 0, 1, 4, 2, 3 }, { 0, 4, 2, 3 } },
		{ "the moved one leaves too", { SYNC_REMOVE, SYNC_OK, SYNC_OK, SYNC_OK, SYNC_REMOVE }, { 0, 4, 3, 1, 2 }, { 3, 1, 2 } },
		{ "the last leaves", { SYNC_OK, SYNC_OK, SYNC_OK, SYNC_OK, SYNC_DELETE }, { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3 } },
		{ "all leave", { SYNC_REMOVE, SYNC_DELETE, SYNC_REMOVE, SYNC_DELETE, SYNC_REMOVE }, { 0, 4, 3, 2, 1 }, {} },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<int> log;
		std::vector<std::unique_ptr<stepper_t>> kept;
		bool deleted[5] = {};
		karte_t::sync_list_t list;
		for(int i = 0; i < 5; i++) {
			stepper_t *s = new stepper_t(i, &log, c.results[i]);
			// Deleted objects take themselves out from their destructor, as
			// map objects do; the pass ignores that.
			s->list_on_delete = &list;
			s->deleted = &deleted[i];
			if(c.results[i] != SYNC_DELETE) {
				kept.emplace_back(s);
			}
			list.add(s);
		}
		list.sync_step(40);
		EXPECT_EQ(log, c.stepped);
		EXPECT_EQ(ids_of(list), c.left);
		for(int i = 0; i < 5; i++) {
			EXPECT_EQ(deleted[i], c.results[i] == SYNC_DELETE) << i;
		}
		// Kept objects are freed after the list.
		for(auto &s : kept) {
			s->deleted = nullptr;
			s->list_on_delete = nullptr;
		}
		list.clear();
	}
}


TEST(SyncList, RemovingOutsideAPassKeepsTheOrder)
{
	std::vector<int> log;
	stepper_t a(0, &log), b(1, &log), c(2, &log), absent(9, &log);
	karte_t::sync_list_t list;
	list.add(&a);
	list.add(&b);
	list.add(&c);
	list.remove(&absent);
	EXPECT_EQ(ids_of(list), (std::vector<int>{ 0, 1, 2 }));
	list.remove(&a);
	EXPECT_EQ(ids_of(list), (std::vector<int>{ 1, 2 }));
	list.sync_step(40);
	EXPECT_EQ(log, (std::vector<int>{ 1, 2 }));
	list.clear();
	EXPECT_EQ(list.get_count(), 0u);
}


namespace {

// Plans its steps from its number and how often it was stepped: mostly it
// idles for a while, sometimes it wakes every frame, stands for good or
// leaves the list. The plan is a pure function, so a plain model of the
// list can follow it.
struct idler_t : sync_steppable
{
	struct plan_t
	{
		sync_result result;
		uint32 idle;
	};

	static plan_t plan(int id, uint32 call)
	{
		uint32 h = (uint32)id * 2654435761u ^ (call + 1) * 40503u;
		h ^= h >> 13;
		h *= 0x5bd1e995u;
		h ^= h >> 15;
		if(h % 53 == 0) {
			return { SYNC_REMOVE, 0 };
		}
		if(h % 7 == 0) {
			return { SYNC_OK, 0 };
		}
		if(h % 41 == 0) {
			return { SYNC_OK, UINT32_MAX };
		}
		return { SYNC_OK, h % 900 };
	}

	idler_t(int id, std::vector<std::pair<int, uint32>> *log) : id(id), log(log) {}

	sync_result sync_step(uint32 delta_t) override
	{
		log->emplace_back(id, delta_t);
		const plan_t p = plan(id, calls++);
		sync_idle_ticks = p.idle;
		return p.result;
	}

	int id;
	uint32 calls = 0;
	std::vector<std::pair<int, uint32>> *log;
};

} // namespace


// Many objects idling for different times over several hundred frames,
// with objects leaving, being added and being taken out between passes:
// the list steps the same objects in the same order with the same ticks
// as one that looks at every entry in every frame.
TEST(SyncList, IdlingObjectsAreSteppedAsByAPassOverEveryEntry)
{
	struct model_entry_t
	{
		int id;
		uint32 calls;
		uint64 last_step, wake;
	};
	// The world whose view the list marks when it passes over an object
	// idling with a finite wake.
	karte_t welt;
	std::vector<model_entry_t> model;
	uint64 model_clock = 0;
	std::vector<std::pair<int, uint32>> expected;

	std::vector<std::pair<int, uint32>> log;
	std::vector<std::unique_ptr<idler_t>> objects;
	karte_t::sync_list_t list;
	// An object may join asleep, as one stepped just before it joins: for
	// a tick, up to a grain of the wake wheel and past it, longer than a
	// turn of the wheel, or for good.
	auto add = [&](int id, uint32 idle = 0) {
		if(id >= (int)objects.size()) {
			objects.emplace_back(new idler_t(id, &log));
		}
		if(idle == 0) {
			list.add(objects[id].get());
		}
		else {
			list.add(objects[id].get(), idle);
		}
		model.push_back({ id, objects[id]->calls, model_clock, idle == UINT32_MAX ? UINT64_MAX : model_clock + idle });
	};
	for(int id = 0; id < 700; id++) {
		add(id);
	}
	for(int frame = 0; frame < 600; frame++) {
		const uint32 delta = 20 + (uint32)(frame % 5) * 15;
		model_clock += delta;
		for(size_t i = 0; i < model.size();) {
			model_entry_t &e = model[i];
			if(model_clock < e.wake) {
				i++;
				continue;
			}
			expected.emplace_back(e.id, (uint32)(model_clock - e.last_step));
			const idler_t::plan_t p = idler_t::plan(e.id, e.calls++);
			if(p.result == SYNC_OK) {
				e.last_step = model_clock;
				e.wake = p.idle == UINT32_MAX ? UINT64_MAX : model_clock + p.idle;
				i++;
				continue;
			}
			model[i] = model.back();
			model.pop_back();
		}
		welt.clear_view_dirty();
		list.sync_step(delta);
		ASSERT_EQ(log, expected) << "frame " << frame;
		// The view finds its moving objects itself: the pass never marks
		// the whole of it.
		ASSERT_FALSE(welt.is_view_dirty()) << "frame " << frame;
		// Between passes: a newcomer, an object back after leaving, and one
		// taken out keeping the order of the others.
		if(frame % 3 == 0) {
			static const uint32 asleep[] = { 0, 1, 31, 32, 33, 500, 8192, 9000, UINT32_MAX };
			add((int)objects.size(), asleep[(size_t)(frame / 3) % (sizeof(asleep) / sizeof(asleep[0]))]);
		}
		if(frame % 11 == 0) {
			for(auto &o : objects) {
				if(!list.is_contained(o.get())) {
					add(o->id);
					break;
				}
			}
		}
		if(frame % 17 == 0 && !model.empty()) {
			const size_t at = (size_t)(frame * 31) % model.size();
			list.remove(objects[model[at].id].get());
			model.erase(model.begin() + (std::ptrdiff_t)at);
		}
		ASSERT_EQ(list.get_count(), model.size());
		for(size_t i = 0; i < model.size(); i++) {
			ASSERT_EQ(static_cast<idler_t *>(list.get((uint32)i))->id, model[i].id) << "frame " << frame << ", slot " << i;
			// What a savegame keeps of the entry.
			const karte_t::sync_list_t::kept_entry_t k = list.get_kept((uint32)i);
			ASSERT_EQ(k.since_step, model_clock - model[i].last_step) << "frame " << frame << ", slot " << i;
			const uint64 until = model[i].wake == UINT64_MAX ? UINT64_MAX : model[i].wake > model_clock ? model[i].wake - model_clock : 0;
			ASSERT_EQ(k.until_wake, until) << "frame " << frame << ", slot " << i;
		}
	}
	list.clear();
}


// An object that steps every frame and one that idles share a block: the
// idler, passed over, is not stepped, and the pass leaves the view unmarked
// whether the idler waits for a wake or stands for good (the view itself
// redraws where moving objects are drawn).
TEST(SyncList, PassingOverAnIdlerBesideAnEveryFrameObjectLeavesTheViewUnmarked)
{
	struct fixed_t : sync_steppable
	{
		explicit fixed_t(uint32 idle) : idle(idle) {}
		sync_result sync_step(uint32) override
		{
			steps++;
			sync_idle_ticks = idle;
			return SYNC_OK;
		}
		uint32 idle;
		uint32 steps = 0;
	};
	for(const uint32 idle : { 1000u, UINT32_MAX }) {
		karte_t welt;
		fixed_t every(0), idler(idle);
		karte_t::sync_list_t list;
		list.add(&every);
		list.add(&idler);
		list.sync_step(40);
		for(int frame = 0; frame < 5; frame++) {
			welt.clear_view_dirty();
			list.sync_step(40);
			EXPECT_FALSE(welt.is_view_dirty()) << idle << ", frame " << frame;
		}
		EXPECT_EQ(every.steps, 6u);
		EXPECT_EQ(idler.steps, 1u);
		list.clear();
	}
}


namespace {

// What an object with a planned life answers at its n-th step.
typedef idler_t::plan_t (*step_plan_t)(int id, uint32 call);

uint32 mix(int id, uint32 call)
{
	uint32 h = (uint32)id * 2654435761u ^ (call + 1) * 40503u;
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	return h ^ (h >> 15);
}

// Whole herds waking in the same frame: every idle is the same.
idler_t::plan_t equal_idles(int id, uint32 call)
{
	const uint32 h = mix(id, call);
	if(h % 29 == 0) {
		return { SYNC_REMOVE, 0 };
	}
	if(h % 9 == 0) {
		return { SYNC_OK, 0 };
	}
	return { SYNC_OK, 100 };
}

// Idles around the frame's ticks, so wakes fall on the clock itself, just
// before and just after it, about one, two and four turns of the list's
// wake wheel ahead (8192 ticks a turn, in buckets of 32), about a few
// buckets ahead, and far ahead.
idler_t::plan_t edge_idles(int id, uint32 call)
{
	static const uint32 idles[] = { 1, 19, 20, 21, 35, 49, 50, 65, 80, 127, 128, 129, 250, 8159, 8192, 8210, 16400,
		32640, 32767, 32768, 32769, 32900, 65600, 1u << 31, UINT32_MAX - 1, UINT32_MAX };
	const uint32 h = mix(id, call);
	if(h % 31 == 0) {
		return { SYNC_REMOVE, 0 };
	}
	if(h % 5 == 0) {
		return { SYNC_OK, 0 };
	}
	return { SYNC_OK, idles[(h >> 8) % (sizeof(idles) / sizeof(idles[0]))] };
}

// Mostly objects that step every frame and leave often, so slots are handed
// on across the list, with a few idlers between them.
idler_t::plan_t busy_leavers(int id, uint32 call)
{
	const uint32 h = mix(id, call);
	if(h % 6 == 0) {
		return { SYNC_REMOVE, 0 };
	}
	if(h % 4 == 0) {
		return { SYNC_OK, 30 + h % 200 };
	}
	return { SYNC_OK, 0 };
}

struct planned_t : sync_steppable
{
	planned_t(int id, step_plan_t plan, std::vector<std::pair<int, uint32>> *log) : id(id), plan(plan), log(log) {}

	sync_result sync_step(uint32 delta_t) override
	{
		log->emplace_back(id, delta_t);
		const idler_t::plan_t p = plan(id, calls++);
		sync_idle_ticks = p.idle;
		return p.result;
	}

	int id;
	step_plan_t plan;
	std::vector<std::pair<int, uint32>> *log;
	uint32 calls = 0;
};

// A frame list beside a plain model of it that looks at every entry in
// every frame; every change is made to both and compared afterwards.
class list_rig_t
{
public:
	explicit list_rig_t(step_plan_t plan) : plan(plan) {}
	~list_rig_t() { list.clear(); }

	size_t size() const { return model.size(); }
	int id_at(size_t i) const { return model[i].id; }
	uint64 clock() const { return model_clock; }
	uint64 wake_at(size_t i) const { return model[i].wake; }
	int object_count() const { return (int)objects.size(); }
	bool contains(int id) const { return list.is_contained(objects[(size_t)id].get()); }

	void add(int id)
	{
		while((int)objects.size() <= id) {
			objects.emplace_back(new planned_t((int)objects.size(), plan, &log));
			calls.push_back(0);
		}
		list.add(objects[(size_t)id].get());
		model.push_back({ id, model_clock, model_clock });
	}

	// Takes out the first entry of the object in slot i.
	void remove_object_at(size_t i)
	{
		const int id = model[i].id;
		list.remove(objects[(size_t)id].get());
		for(size_t j = 0; j < model.size(); j++) {
			if(model[j].id == id) {
				model.erase(model.begin() + (std::ptrdiff_t)j);
				break;
			}
		}
	}

	// Restores the order named (ids, -1 for an object the list does not
	// hold) with the given times.
	void restore(const std::vector<std::pair<int, karte_t::sync_list_t::kept_entry_t>> &kept)
	{
		planned_t stranger(-1, plan, &log);
		vector_tpl<karte_t::sync_list_t::kept_entry_t> named;
		std::vector<bool> taken(model.size(), false);
		std::vector<entry_t> ordered;
		for(const auto &k : kept) {
			karte_t::sync_list_t::kept_entry_t e = k.second;
			e.obj = k.first < 0 ? &stranger : objects[(size_t)k.first].get();
			named.append(e);
			size_t at = 0;
			while(at < model.size() && model[at].id != k.first) {
				at++;
			}
			if(at == model.size() || taken[at]) {
				continue;
			}
			taken[at] = true;
			ordered.push_back({ k.first, model_clock - e.since_step, e.until_wake == UINT64_MAX ? UINT64_MAX : model_clock + e.until_wake });
		}
		for(size_t i = 0; i < model.size(); i++) {
			if(!taken[i]) {
				ordered.push_back(model[i]);
			}
		}
		model = ordered;
		list.restore(named);
	}

	::testing::AssertionResult step(uint32 delta)
	{
		model_clock += delta;
		for(size_t i = 0; i < model.size();) {
			entry_t &e = model[i];
			if(model_clock < e.wake) {
				i++;
				continue;
			}
			expected.emplace_back(e.id, (uint32)std::min<uint64>(model_clock - e.last_step, UINT32_MAX));
			const idler_t::plan_t p = plan(e.id, calls[(size_t)e.id]++);
			if(p.result == SYNC_OK) {
				e.last_step = model_clock;
				e.wake = p.idle == UINT32_MAX ? UINT64_MAX : model_clock + p.idle;
				i++;
				continue;
			}
			model[i] = model.back();
			model.pop_back();
		}
		welt.clear_view_dirty();
		list.sync_step(delta);
		if(log != expected) {
			return ::testing::AssertionFailure() << "the steps differ after " << expected.size() << " expected steps";
		}
		if(welt.is_view_dirty()) {
			return ::testing::AssertionFailure() << "the pass marked the whole view";
		}
		return same();
	}

	// The same objects in the same slots with the same times, by the same
	// clock.
	::testing::AssertionResult same() const
	{
		if(list.get_clock() != model_clock) {
			return ::testing::AssertionFailure() << "the list's clock is " << list.get_clock() << " instead of " << model_clock;
		}
		if(list.get_count() != model.size()) {
			return ::testing::AssertionFailure() << list.get_count() << " entries instead of " << model.size();
		}
		for(size_t i = 0; i < model.size(); i++) {
			const karte_t::sync_list_t::kept_entry_t k = list.get_kept((uint32)i);
			const entry_t &e = model[i];
			const uint64 until = e.wake == UINT64_MAX ? UINT64_MAX : e.wake > model_clock ? e.wake - model_clock : 0;
			if(static_cast<planned_t *>(k.obj)->id != e.id || k.since_step != model_clock - e.last_step || k.until_wake != until) {
				return ::testing::AssertionFailure() << "slot " << i << " holds " << static_cast<planned_t *>(k.obj)->id
					<< " (" << k.since_step << ", " << k.until_wake << ") instead of " << e.id << " ("
					<< model_clock - e.last_step << ", " << until << ")";
			}
		}
		return ::testing::AssertionSuccess();
	}

	karte_t::sync_list_t::kept_entry_t kept_at(size_t i) const { return list.get_kept((uint32)i); }

private:
	struct entry_t
	{
		int id;
		uint64 last_step, wake;
	};
	// The world whose view the list marks when it passes over an object
	// idling with a finite wake.
	karte_t welt;
	step_plan_t plan;
	karte_t::sync_list_t list;
	std::vector<std::unique_ptr<planned_t>> objects;
	std::vector<std::pair<int, uint32>> log, expected;
	std::vector<entry_t> model;
	std::vector<uint32> calls;
	uint64 model_clock = 0;
};

} // namespace


// Idlers of every kind of life, changed between the passes in every way
// the world changes its list (newcomers, objects back after leaving, a
// second entry of an object, objects taken out while they wait, while their
// wake is due and while they step every frame, a savegame's order put back
// with changed times): the list steps the same objects in the same order
// with the same ticks, marks the view alike and keeps the same times as a
// pass over every entry.
TEST(SyncList, ChangesBetweenPassesKeepTheStepsOfAPassOverEveryEntry)
{
	// The ticks of frame n: steady frames of 20 to 50 ticks with now and
	// then one of none, or now and then a long one (a game catching up).
	struct frames_t
	{
		static uint32 steady(int n) { return n % 7 == 6 ? 0 : 20 + (uint32)(n % 3) * 15; }
		static uint32 jumps(int n)
		{
			static const uint32 long_ones[] = { 8160, 8191, 8192, 8193, 8224, 20000, 32640, 32767, 32768, 32769, 32896, 70000, 1u << 20 };
			return n % 9 == 4 ? long_ones[(n / 9) % (sizeof(long_ones) / sizeof(long_ones[0]))] : steady(n);
		}
		// Now and then more than half of 2^32 ticks, so that idlers of the
		// longest idles wake more than 2^32 ticks after their last step.
		static uint32 huge(int n) { return n % 4 == 1 ? 0x90000000u : steady(n); }
	};
	const struct {
		const char *what;
		step_plan_t plan;
		int objects;
		uint32 (*frame_ticks)(int n);
	} cases[] = {
		{ "mixed lives", idler_t::plan, 300, frames_t::steady },
		{ "equal idles", equal_idles, 260, frames_t::steady },
		{ "idles about a frame", edge_idles, 200, frames_t::steady },
		{ "busy leavers", busy_leavers, 150, frames_t::steady },
		{ "a list of one word", edge_idles, 40, frames_t::steady },
		{ "mixed lives, long frames", idler_t::plan, 300, frames_t::jumps },
		{ "idles about a frame, long frames", edge_idles, 200, frames_t::jumps },
		{ "idles about a frame, huge frames", edge_idles, 200, frames_t::huge },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		list_rig_t rig(c.plan);
		for(int id = 0; id < c.objects; id++) {
			rig.add(id);
		}
		for(int frame = 0; frame < 400; frame++) {
			const uint32 delta = c.frame_ticks(frame);
			const uint32 next_delta = c.frame_ticks(frame + 1);
			ASSERT_TRUE(rig.step(delta)) << "frame " << frame;
			if(frame % 3 == 0 || rig.size() < 8) {
				rig.add(rig.object_count());
			}
			if(frame % 11 == 0) {
				for(int id = 0; id < rig.object_count(); id++) {
					if(!rig.contains(id)) {
						rig.add(id);
						break;
					}
				}
			}
			if(frame % 19 == 0 && rig.size() > 0) {
				rig.add(rig.id_at((size_t)frame % rig.size()));
			}
			if(frame % 5 == 0 && rig.size() > 0) {
				// Waiting, woken by the next pass, or stepping every frame, in
				// turn.
				const int want = (frame / 5) % 3;
				for(size_t n = 0; n < rig.size(); n++) {
					const size_t i = (n + (size_t)frame * 37) % rig.size();
					const uint64 wake = rig.wake_at(i);
					const int kind = wake <= rig.clock() ? 2 : wake <= rig.clock() + next_delta ? 1 : wake != UINT64_MAX ? 0 : -1;
					if(kind == want) {
						rig.remove_object_at(i);
						break;
					}
				}
			}
			if(frame % 23 == 22) {
				// The first half named backwards, with an object the list does
				// not hold and a second name; some times changed.
				std::vector<std::pair<int, karte_t::sync_list_t::kept_entry_t>> kept;
				kept.push_back({ -1, { nullptr, 5, 5 } });
				for(size_t n = rig.size() / 2; n-- > 0;) {
					karte_t::sync_list_t::kept_entry_t k = rig.kept_at(n);
					if(n % 4 == 1) {
						k.until_wake = 0;
					}
					else if(n % 5 == 2) {
						k.until_wake = UINT64_MAX;
					}
					else if(n % 7 == 3) {
						k.until_wake = 45;
						k.since_step += 1000;
					}
					else if(n % 11 == 6) {
						// Due at once, its last step longer ago than 32 bits
						// of ticks.
						k.until_wake = 0;
						k.since_step += uint64(1) << 33;
					}
					else if(n % 13 == 8) {
						// Waiting, its last step longer ago than 32 bits of
						// ticks.
						k.until_wake = 45;
						k.since_step += uint64(1) << 33;
					}
					kept.push_back({ rig.id_at(n), k });
				}
				if(rig.size() > 0) {
					kept.push_back({ rig.id_at(0), { nullptr, 1, 1 } });
				}
				rig.restore(kept);
			}
			ASSERT_TRUE(rig.same()) << "after the changes of frame " << frame;
		}
	}
}


// Objects that all leave at their first step, and after them objects of
// every idle about a frame: the list runs empty and is filled again.
idler_t::plan_t leave_at_once_then_edge_idles(int id, uint32 call)
{
	return id < 40 ? idler_t::plan_t{ SYNC_REMOVE, 0 } : edge_idles(id, call);
}


// Passes over a list that ran empty still move its clock: objects added
// afterwards get the ticks since they were added and wake on time, after
// empty frames of any length (shorter and longer than a turn of the wake
// wheel).
TEST(SyncList, ObjectsAddedToAnEmptiedListKeepTheStepsOfAPassOverEveryEntry)
{
	for(const uint32 empty_ticks : { 0u, 40u, 8192u, 20000u, 32768u, 40000u, 1u << 20 }) {
		SCOPED_TRACE(empty_ticks);
		list_rig_t rig(leave_at_once_then_edge_idles);
		for(int id = 0; id < 40; id++) {
			rig.add(id);
		}
		ASSERT_TRUE(rig.step(40));
		ASSERT_EQ(rig.size(), 0u);
		for(int frame = 0; frame < 5; frame++) {
			ASSERT_TRUE(rig.step(empty_ticks)) << "empty frame " << frame;
		}
		for(int id = 40; id < 140; id++) {
			rig.add(id);
		}
		for(int frame = 0; frame < 300; frame++) {
			ASSERT_TRUE(rig.step(20 + (uint32)(frame % 3) * 15)) << "frame " << frame;
		}
	}
}


// Every other object idles the longest finite idle at its first step; the
// others go on idling a frame or stepping every frame.
idler_t::plan_t longest_idle_once(int id, uint32 call)
{
	if(call == 0 && id % 2 == 0) {
		return { SYNC_OK, UINT32_MAX - 1 };
	}
	return { SYNC_OK, id % 3 ? 40u : 0u };
}


// One frame of nearly 2^32 ticks passes while idlers of the longest idle
// wait; they wake in the ordinary frames after it, more than 2^32 - 1 ticks
// after their last step, and their steps are handed 2^32 - 1 ticks as by a
// pass over every entry.
TEST(SyncList, IdlersWakingMoreThan32BitsOfTicksAfterTheirStepInAnOrdinaryFrameGetTheLongestStep)
{
	list_rig_t rig(longest_idle_once);
	for(int id = 0; id < 30; id++) {
		rig.add(id);
	}
	for(int frame = 0; frame < 40; frame++) {
		ASSERT_TRUE(rig.step(frame == 3 ? 0xffffff00u : 35)) << "frame " << frame;
	}
}


namespace {

// An object that changes its own list while the list is stepped.
struct meddler_t : sync_steppable
{
	explicit meddler_t(karte_t::sync_list_t *list, sync_steppable *other, bool add) : list(list), other(other), add(add) {}
	sync_result sync_step(uint32) override
	{
		if(add) {
			list->add(other);
		}
		else {
			list->remove(other);
		}
		return SYNC_OK;
	}
	karte_t::sync_list_t *list;
	sync_steppable *other;
	bool add;
};

} // namespace


TEST(SyncListDeathTest, AddingOrRemovingAnotherObjectDuringThePassIsFatal)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	std::vector<int> log;
	stepper_t other(1, &log);
	{
		karte_t::sync_list_t list;
		meddler_t adder(&list, &other, true);
		list.add(&adder);
		EXPECT_DEATH(list.sync_step(40), fatal_pattern("karte_t::sync_list_t::add()", "assertion \"!sync_step_running\" failed"));
		list.clear();
	}
	{
		karte_t::sync_list_t list;
		meddler_t remover(&list, &other, false);
		list.add(&remover);
		list.add(&other);
		EXPECT_DEATH(list.sync_step(40), fatal_pattern("karte_t::sync_list_t::remove()", "assertion \"obj == deleting_now\" failed"));
		list.clear();
	}
}


// --- parallel map pass ---------------------------------------------------------

namespace {

// A world with band functions that note what they cover.
class xy_world_t : public karte_t
{
public:
	struct call_t
	{
		sint16 x_min, x_max, y_min, y_max;
		std::thread::id thread;
	};

	void count_visits(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		note(x_min, x_max, y_min, y_max);
		for(sint16 y = y_min; y < y_max; y++) {
			for(sint16 x = x_min; x < x_max; x++) {
				visits[(size_t)y * width + x]++;
			}
		}
	}

	// Chained bands: checks that the same chunk of the rows above (the
	// band that ends where this one begins) has finished. A band is known
	// by its rows and a chunk by its first column, as world_xy_loop cuts
	// them: with fewer rows than threads some bands hold no rows, and the
	// chain runs through them. The first rows' chunks dawdle so that an
	// unchained band would overtake them.
	void chained_visit(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		if(y_min == 0 && y_max > 0) {
			std::this_thread::sleep_for(std::chrono::microseconds(300));
		}
		else if(y_min > 0 && y_max > y_min && !done[(size_t)(y_min - 1) * width + x_min].load()) {
			out_of_order++;
		}
		count_visits(x_min, x_max, y_min, y_max);
		if(y_max > y_min) {
			done[(size_t)(y_max - 1) * width + x_min] = true;
		}
	}

	// Short bands: checks that the chunk above and the chunk before in its
	// own band have finished, whatever the bands; the first row's chunks
	// dawdle so that a chunk taken too early would show.
	void ordered_visit(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		if(y_min == 0) {
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		}
		{
			std::lock_guard<std::mutex> lock(calls_mutex);
			const bool above = y_min == 0 || finished.count({ y_min, x_min }) == 1;
			const bool before = x_min == 0 || finished.count({ y_max, (sint16)-x_min }) == 1;
			out_of_order += above && before ? 0 : 1;
		}
		count_visits(x_min, x_max, y_min, y_max);
		std::lock_guard<std::mutex> lock(calls_mutex);
		// A chunk is found by the band below through its end row and by the
		// next chunk of its band through its end column (negated).
		finished.insert({ y_max, x_min });
		finished.insert({ y_max, (sint16)-x_max });
	}

	// After-work: noted in its thread's sequence of calls. The first chunk's
	// holds until a chunk of the second band has begun (or a few seconds
	// have passed), so a pass that keeps the chunks below waiting for the
	// after-work shows.
	void note_after(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		{
			std::lock_guard<std::mutex> lock(calls_mutex);
			events.push_back({ true, { x_min, x_max, y_min, y_max, std::this_thread::get_id() } });
		}
		if(hold_first_after && x_min == 0 && y_min == 0) {
			const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while(!below_begun.load() && std::chrono::steady_clock::now() < give_up) {
				std::this_thread::sleep_for(std::chrono::microseconds(100));
			}
			below_begun_during_hold = below_begun.load();
		}
	}

	// A fatal error on the calling thread's first chunk (as a damaged
	// savegame's in a load's finishing pass); the other chunks dawdle and
	// say while they run, so that a pass that lets the error out before its
	// workers are done shows.
	void fatal_on_caller(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		if(std::this_thread::get_id() == caller && !fatal_raised.exchange(true)) {
			dbg->fatal("fatal_on_caller", "damaged square");
		}
		in_flight++;
		std::this_thread::sleep_for(std::chrono::microseconds(300));
		count_visits(x_min, x_max, y_min, y_max);
		in_flight--;
	}

	void prepare(size_t w, size_t h)
	{
		width = w;
		visits = std::vector<std::atomic<int>>(w * h);
		done = std::vector<std::atomic<bool>>(w * h);
	}

	std::vector<std::atomic<int>> visits;
	std::vector<call_t> calls;
	// Every call of the band function (false) and of the after-work (true),
	// in the order they began.
	std::vector<std::pair<bool, call_t>> events;
	bool hold_first_after = false;
	std::atomic<bool> below_begun{ false };
	bool below_begun_during_hold = false;
	std::atomic<int> out_of_order{ 0 };
	std::atomic<int> random_free{ 0 };
	std::thread::id caller = std::this_thread::get_id();
	std::atomic<bool> fatal_raised{ false };
	std::atomic<int> in_flight{ 0 };

private:
	void note(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
	{
		if((get_random_mode() & INTERACTIVE_RANDOM) == 0) {
			random_free++;
		}
		if(y_min > 0 && x_min == 0) {
			below_begun = true;
		}
		std::lock_guard<std::mutex> lock(calls_mutex);
		calls.push_back({ x_min, x_max, y_min, y_max, std::this_thread::get_id() });
		events.push_back({ false, calls.back() });
	}

	size_t width = 0;
	// Chained bands: each band's last row, at the first column of each of
	// its chunks that finished.
	std::vector<std::atomic<bool>> done;
	std::set<std::pair<sint16, sint16>> finished;
	std::mutex calls_mutex;
};

const karte_t::xy_loop_func count_visits = static_cast<karte_t::xy_loop_func>(&xy_world_t::count_visits);
const karte_t::xy_loop_func chained_visit = static_cast<karte_t::xy_loop_func>(&xy_world_t::chained_visit);
const karte_t::xy_loop_func ordered_visit = static_cast<karte_t::xy_loop_func>(&xy_world_t::ordered_visit);
const karte_t::xy_loop_func note_after = static_cast<karte_t::xy_loop_func>(&xy_world_t::note_after);
const karte_t::xy_loop_func fatal_on_caller = static_cast<karte_t::xy_loop_func>(&xy_world_t::fatal_on_caller);

} // namespace


TEST_F(WorldTest, ParallelPassVisitsEverySquareOnceWithAnyThreadCount)
{
	const struct { sint16 w, h; } maps[] = {
		{ 64, 48 },
		{ 200, 9 },  // chunks of at most 64 columns
		{ 3, 20 },   // narrower than the thread count
		{ 20, 2 },   // fewer rows than threads
		{ 1, 1 },
	};
	for(uint8 threads : { 1, 2, 3, 8 }) {
		env_t::num_threads = threads;
		for(const auto &m : maps) {
			for(uint8 flags : { 0, (int)karte_t::XY_LOOP_GRID, karte_t::XY_LOOP_GRID | karte_t::XY_LOOP_CHAINED }) {
				SCOPED_TRACE(testing::Message() << (int)threads << " threads, " << m.w << "x" << m.h << ", flags " << (int)flags);
				map_size(m.w, m.h);
				xy_world_t world;
				world.init_tiles();
				const bool grid = flags & karte_t::XY_LOOP_GRID;
				const size_t w = (size_t)m.w + grid, h = (size_t)m.h + grid;
				world.prepare(w, h);
				// Chained, each chunk also waits for the same chunk above.
				world.world_xy_loop((flags & karte_t::XY_LOOP_CHAINED) ? chained_visit : count_visits, flags);
				EXPECT_EQ(world.out_of_order.load(), 0);

				size_t wrong = 0;
				for(const auto &v : world.visits) {
					wrong += v.load() != 1;
				}
				EXPECT_EQ(wrong, 0u);
				std::set<std::thread::id> threads_used;
				for(const auto &c : world.calls) {
					EXPECT_LE(c.x_max - c.x_min, 64);
					EXPECT_GE(c.x_max - c.x_min, 1);
					threads_used.insert(c.thread);
				}
				if(threads == 1) {
					ASSERT_EQ(threads_used.size(), 1u);
					EXPECT_EQ(*threads_used.begin(), std::this_thread::get_id());
				}
				else if(h >= threads) {
					EXPECT_EQ(threads_used.size(), (size_t)threads);
				}
				EXPECT_EQ(world.random_free.load(), 0);
				EXPECT_EQ(get_random_mode() & INTERACTIVE_RANDOM, 0);
			}
		}
	}
}


TEST_F(WorldTest, ChainedBandsRunEachChunkAfterTheSameChunkAbove)
{
	// Bands of several rows, of one row or none (fewer rows than threads),
	// and chunks of one column (fewer columns than threads).
	const struct { sint16 w, h; } maps[] = { { 64, 40 }, { 64, 5 }, { 64, 2 }, { 3, 20 }, { 5, 3 } };
	for(uint8 threads : { 2, 3, 8 }) {
		env_t::num_threads = threads;
		for(const auto &m : maps) {
			SCOPED_TRACE(testing::Message() << (int)threads << " threads, " << m.w << "x" << m.h);
			map_size(m.w, m.h);
			xy_world_t world;
			world.init_tiles();
			world.prepare((size_t)m.w, (size_t)m.h);
			world.world_xy_loop(chained_visit, karte_t::XY_LOOP_CHAINED);
			EXPECT_EQ(world.out_of_order.load(), 0);
			size_t wrong = 0;
			for(const auto &v : world.visits) {
				wrong += v.load() != 1;
			}
			EXPECT_EQ(wrong, 0u);
		}
	}
}


TEST_F(WorldTest, ShortBandsCoverTheMapOnceInTheOrderOfChainedBands)
{
	// Maps of many short bands, of a few (one a thread), with a short last
	// band and chunks cut at the map's edge, and one too low to be cut.
	const struct { sint16 w, h; } maps[] = { { 200, 100 }, { 64, 40 }, { 70, 37 }, { 9, 5 } };
	for(uint8 threads : { 1, 2, 3, 8 }) {
		env_t::num_threads = threads;
		for(const auto &m : maps) {
			for(uint8 flags : { (int)karte_t::XY_LOOP_SHORT_BANDS, karte_t::XY_LOOP_SHORT_BANDS | karte_t::XY_LOOP_CHAINED }) {
				SCOPED_TRACE(testing::Message() << (int)threads << " threads, " << m.w << "x" << m.h << ", flags " << (int)flags);
				map_size(m.w, m.h);
				xy_world_t world;
				world.init_tiles();
				world.prepare((size_t)m.w, (size_t)m.h);
				world.world_xy_loop((flags & karte_t::XY_LOOP_CHAINED) ? ordered_visit : count_visits, flags);

				size_t wrong = 0;
				for(const auto &v : world.visits) {
					wrong += v.load() != 1;
				}
				EXPECT_EQ(wrong, 0u);
				EXPECT_EQ(world.out_of_order.load(), 0);
				for(const auto &c : world.calls) {
					EXPECT_LE(c.x_max - c.x_min, 64);
					EXPECT_GE(c.x_max - c.x_min, 1);
				}
				EXPECT_EQ(world.random_free.load(), 0);
			}
		}
	}
}


TEST_F(WorldTest, AfterWorkFollowsEachChunkOnItsThreadAndDoesNotHoldTheChunksBelow)
{
	const struct { sint16 w, h; } maps[] = { { 200, 100 }, { 70, 37 }, { 9, 5 } };
	const uint8 all_flags[] = { 0, karte_t::XY_LOOP_CHAINED, karte_t::XY_LOOP_SHORT_BANDS, karte_t::XY_LOOP_SHORT_BANDS | karte_t::XY_LOOP_CHAINED };
	for(uint8 threads : { 1, 2, 3, 8 }) {
		env_t::num_threads = threads;
		for(const auto &m : maps) {
			for(const uint8 flags : all_flags) {
				SCOPED_TRACE(testing::Message() << (int)threads << " threads, " << m.w << "x" << m.h << ", flags " << (int)flags);
				map_size(m.w, m.h);
				xy_world_t world;
				world.init_tiles();
				world.prepare((size_t)m.w, (size_t)m.h);
				// Held, the first after-work waits for the second band's first
				// chunk: only where another thread can run it.
				world.hold_first_after = threads > 1 && (flags & karte_t::XY_LOOP_CHAINED) && m.h >= 2 * threads;
				const bool chained = flags & karte_t::XY_LOOP_CHAINED;
				world.world_xy_loop(chained ? ordered_visit : count_visits, flags, note_after);

				size_t wrong = 0;
				for(const auto &v : world.visits) {
					wrong += v.load() != 1;
				}
				EXPECT_EQ(wrong, 0u);
				EXPECT_EQ(world.out_of_order.load(), 0);
				// Each thread's calls alternate: a chunk, then its after-work
				// on the same squares, before the thread's next chunk.
				std::set<std::thread::id> ids;
				for(const auto &e : world.events) {
					ids.insert(e.second.thread);
				}
				size_t afters = 0;
				for(const std::thread::id id : ids) {
					const xy_world_t::call_t *open = nullptr;
					for(const auto &e : world.events) {
						if(e.second.thread != id) {
							continue;
						}
						if(!e.first) {
							EXPECT_EQ(open, nullptr) << "a chunk begun before the last one's after-work";
							open = &e.second;
							continue;
						}
						afters++;
						ASSERT_NE(open, nullptr) << "after-work without its chunk";
						EXPECT_EQ(e.second.x_min, open->x_min);
						EXPECT_EQ(e.second.x_max, open->x_max);
						EXPECT_EQ(e.second.y_min, open->y_min);
						EXPECT_EQ(e.second.y_max, open->y_max);
						open = nullptr;
					}
					EXPECT_EQ(open, nullptr) << "a chunk without its after-work";
				}
				EXPECT_EQ(afters, world.calls.size());
				if(world.hold_first_after) {
					EXPECT_TRUE(world.below_begun_during_hold);
				}
			}
		}
	}
}


TEST_F(WorldTest, FatalErrorTrappedInTheCallersShareLeavesThePassAfterItsWorkers)
{
	const uint8 chained_short = karte_t::XY_LOOP_SHORT_BANDS | karte_t::XY_LOOP_CHAINED;
	const uint8 flag_cases[] = { 0, karte_t::XY_LOOP_CHAINED, karte_t::XY_LOOP_SHORT_BANDS, chained_short };
	for(const uint8 threads : { 1, 2, 4 }) {
		for(const uint8 flags : flag_cases) {
			SCOPED_TRACE(testing::Message() << (int)threads << " threads, flags " << (int)flags);
			env_t::num_threads = threads;
			map_size(128, 64);
			xy_world_t world;
			world.init_tiles();
			world.prepare(128, 64);
			bool trapped = false;
			try {
				trap_fatal_errors_t trap;
				world.world_xy_loop(fatal_on_caller, flags);
			}
			catch(const trapped_fatal_error_t &) {
				trapped = true;
			}
			ASSERT_TRUE(trapped);
			// No worker is on a chunk once the error is out, and none takes
			// another.
			EXPECT_EQ(world.in_flight.load(), 0);
			const auto visited = [&world] {
				int sum = 0;
				for(const auto &v : world.visits) {
					sum += v.load();
				}
				return sum;
			};
			const int after_error = visited();
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
			EXPECT_EQ(visited(), after_error);
			EXPECT_EQ(get_random_mode() & INTERACTIVE_RANDOM, 0);
			// The next pass finds every worker ready and runs whole.
			world.prepare(128, 64);
			world.world_xy_loop(flags == chained_short ? ordered_visit : count_visits, flags);
			size_t wrong = 0;
			for(const auto &v : world.visits) {
				wrong += v.load() != 1;
			}
			EXPECT_EQ(wrong, 0u);
			EXPECT_EQ(world.out_of_order.load(), 0);
		}
	}
}


namespace {

// Work handed to a worker before a pass: notes where and when each step
// runs. The first step holds until the caller has come back from handing it
// over (or a few seconds have passed), so work run by the caller itself
// shows.
struct early_work_t
{
	xy_world_t *world = nullptr;
	int last_step = -1;  // the step that returns false (-1: none does)
	std::atomic<bool> caller_back{ false };
	std::atomic<bool> held_for_caller{ false };
	std::atomic<int> steps{ 0 };
	std::atomic<int> during_pass{ 0 };
	std::atomic<bool> on_caller{ false };
	std::thread::id caller = std::this_thread::get_id();

	static bool step(void *p)
	{
		early_work_t &w = *static_cast<early_work_t *>(p);
		const int n = w.steps++;
		if(std::this_thread::get_id() == w.caller) {
			w.on_caller = true;
		}
		if(n == 0) {
			const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while(!w.caller_back.load() && std::chrono::steady_clock::now() < give_up) {
				std::this_thread::sleep_for(std::chrono::microseconds(100));
			}
			w.held_for_caller = w.caller_back.load();
		}
		std::this_thread::sleep_for(std::chrono::microseconds(50));
		// The pass's first chunk holds the first square: a step seeing it
		// visited (or running on into the pass) ran too late.
		if(w.world && w.world->visits[0].load() != 0) {
			w.during_pass++;
		}
		return n != w.last_step;
	}
};

} // namespace


TEST_F(WorldTest, WorkHandedOverBeforeAPassRunsBesideTheCallerAndEndsBeforeIt)
{
	const uint8 chained_short = karte_t::XY_LOOP_SHORT_BANDS | karte_t::XY_LOOP_CHAINED;
	// Work that runs until the pass, work that ends by itself, and work
	// followed by a pass on another thread count (its workers end first).
	const struct { uint8 threads, pass_threads; int last_step; } cases[] = {
		{ 1, 1, -1 }, { 2, 2, -1 }, { 3, 3, -1 }, { 8, 8, -1 }, { 4, 4, 4 }, { 3, 2, -1 }, { 2, 5, 2 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.threads << " threads, pass on " << (int)c.pass_threads << ", last step " << c.last_step);
		env_t::num_threads = c.threads;
		map_size(70, 37);
		xy_world_t world;
		world.init_tiles();
		world.prepare(70, 37);
		early_work_t work;
		work.world = &world;
		work.last_step = c.last_step;
		const bool handed = karte_t::world_threads_early(&early_work_t::step, &work);
		work.caller_back = true;
		ASSERT_EQ(handed, c.threads > 1);
		if(handed) {
			// It runs while this thread goes on.
			const int wanted = c.last_step >= 0 ? c.last_step + 1 : 3;
			const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while(work.steps.load() < wanted && std::chrono::steady_clock::now() < give_up) {
				std::this_thread::sleep_for(std::chrono::microseconds(100));
			}
			EXPECT_TRUE(work.held_for_caller.load());
			EXPECT_GE(work.steps.load(), wanted);
		}
		env_t::num_threads = c.pass_threads;
		world.world_xy_loop(ordered_visit, chained_short);
		const int after_pass = work.steps.load();
		size_t wrong = 0;
		for(const auto &v : world.visits) {
			wrong += v.load() != 1;
		}
		EXPECT_EQ(wrong, 0u);
		EXPECT_EQ(world.out_of_order.load(), 0);
		EXPECT_EQ(work.during_pass.load(), 0);
		EXPECT_FALSE(work.on_caller.load());
		if(!handed) {
			EXPECT_EQ(work.steps.load(), 0);
		}
		else if(c.last_step >= 0) {
			EXPECT_EQ(work.steps.load(), c.last_step + 1);
		}
		// Nothing runs on after the pass, and the next pass finds every
		// worker ready.
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
		EXPECT_EQ(work.steps.load(), after_pass);
		world.prepare(70, 37);
		world.world_xy_loop(ordered_visit, chained_short);
		EXPECT_EQ(world.out_of_order.load(), 0);
	}
}


TEST_F(WorldTest, WorkHandedOverEndsOnRequestAndWhenOtherWorkIsHandedOver)
{
	env_t::num_threads = 3;
	early_work_t first, second;
	const auto wait_for = [](early_work_t &w, int steps) {
		const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while(w.steps.load() < steps && std::chrono::steady_clock::now() < give_up) {
			std::this_thread::sleep_for(std::chrono::microseconds(100));
		}
	};
	ASSERT_TRUE(karte_t::world_threads_early(&early_work_t::step, &first));
	first.caller_back = true;
	wait_for(first, 2);
	// Handing over other work waits for the first's step under way.
	ASSERT_TRUE(karte_t::world_threads_early(&early_work_t::step, &second));
	second.caller_back = true;
	const int first_steps = first.steps.load();
	EXPECT_GE(first_steps, 2);
	wait_for(second, 2);
	EXPECT_GE(second.steps.load(), 2);
	karte_t::world_threads_early_end();
	const int second_steps = second.steps.load();
	// Ending twice is no more than once.
	karte_t::world_threads_early_end();
	std::this_thread::sleep_for(std::chrono::milliseconds(2));
	EXPECT_EQ(first.steps.load(), first_steps);
	EXPECT_EQ(second.steps.load(), second_steps);
	EXPECT_FALSE(first.on_caller.load() || second.on_caller.load());
}


// --- cities ------------------------------------------------------------------

namespace {

// A city at pos whose bounds reach 2 tiles around pos and around `reach`.
stadt_t *city_at(koord pos, koord reach)
{
	stadt_t *city = new stadt_t(nullptr, pos, 0);
	city->pruefe_grenzen(pos);
	city->pruefe_grenzen(reach);
	return city;
}

} // namespace


TEST_F(WorldTest, NearestCityPrefersAnAreaThatContainsThePosition)
{
	map_size(128, 128);
	karte_t world;
	world.init_tiles();
	EXPECT_EQ(world.find_nearest_city(koord(5, 5)), nullptr);

	// a: x 18..26 (centre 22), b: x 22..26 (centre 24), rows 18..22.
	stadt_t *a = city_at(koord(20, 20), koord(24, 20));
	stadt_t *b = city_at(koord(24, 20), koord(24, 20));
	// d: x 54..58 (centre 56); c: x 38..52 (centre 45), both rows 38..42;
	// d comes first in the list.
	stadt_t *d = city_at(koord(56, 40), koord(56, 40));
	stadt_t *c = city_at(koord(40, 40), koord(50, 40));
	ASSERT_EQ(a->get_pos_nw(), koord(18, 18));
	ASSERT_EQ(a->get_pos_se(), koord(26, 22));
	ASSERT_EQ(a->get_center(), koord(22, 20));
	ASSERT_EQ(c->get_pos_se(), koord(52, 42));
	ASSERT_EQ(c->get_center(), koord(45, 40));
	for(stadt_t *city : { a, b, d, c }) {
		world.add_city(city);
	}

	const struct { koord pos; stadt_t *expect; const char *what; } cases[] = {
		{ koord(24, 20), b, "in both areas, nearer b's centre" },
		{ koord(23, 20), a, "in both areas at equal distance: the first" },
		{ koord(19, 19), a, "in a only" },
		{ koord(51, 40), c, "in c, though d's centre is nearer" },
		{ koord(52, 40), d, "on c's open edge, nearer d's centre" },
		{ koord(90, 90), d, "far from all" },
		{ koord(-1, 3), nullptr, "off the map" },
		{ koord(3, 128), nullptr, "off the map" },
	};
	for(const auto &t : cases) {
		EXPECT_EQ(world.find_nearest_city(t.pos), t.expect) << t.what;
	}
}


TEST_F(WorldTest, CitiesTargetEachOtherAndLeaveEveryListWhenRemoved)
{
	map_size(64, 64);
	karte_t world;
	world.init_tiles();
	EXPECT_FALSE(world.remove_city(nullptr));

	stadt_t *a = city_at(koord(10, 10), koord(10, 10));
	stadt_t *b = city_at(koord(30, 30), koord(30, 30));
	EXPECT_FALSE(world.remove_city(a)) << "the city list is empty";
	world.add_city(a);
	world.add_city(b);
	EXPECT_EQ(world.get_settings().get_city_count(), 2);
	// Each city travels to every city, itself included.
	for(stadt_t *city : { a, b }) {
		EXPECT_EQ(city->get_target_cities().get_count(), 2u);
		EXPECT_TRUE(city->get_target_cities().is_contained(a));
		EXPECT_TRUE(city->get_target_cities().is_contained(b));
	}

	fabrik_t *fab = new fabrik_t(koord3d(5, 5, 0), nullptr, nullptr);
	world.add_fab(fab);
	fab->add_target_city(a);
	fab->add_target_city(b);

	EXPECT_TRUE(world.remove_city(a));
	EXPECT_EQ(world.get_cities().get_count(), 1u);
	EXPECT_EQ(world.get_cities()[0], b);
	EXPECT_EQ(world.get_settings().get_city_count(), 1);
	EXPECT_FALSE(b->get_target_cities().is_contained(a));
	EXPECT_EQ(fab->get_target_cities().get_count(), 1u);
	EXPECT_EQ(fab->get_target_cities()[0], b);
}


// --- factories and stops -------------------------------------------------------

TEST_F(WorldTest, RemovingAFactoryUnlinksEveryStopThatCoversIt)
{
	map_size(32, 32);
	karte_t world;
	world.init_tiles();

	fabrik_t *fab = new fabrik_t(koord3d(5, 5, 0), nullptr, nullptr);
	fabrik_t *other = new fabrik_t(koord3d(9, 9, 0), nullptr, nullptr);
	world.add_fab(fab);
	world.add_fab(other);
	// New factories go to the front.
	EXPECT_EQ(world.get_fab_list().front(), other);
	EXPECT_EQ(fabrik_t::get_fab(koord(5, 5)), fab);
	other->add_lieferziel(koord(5, 5));
	other->add_lieferziel(koord(7, 7));
	other->add_supplier(koord(5, 5));

	// More stops than a fixed copy of the list would hold.
	std::vector<halthandle_t> stops;
	planquadrat_t *square = world.access(koord(5, 5));
	planquadrat_t *next_square = world.access(koord(6, 5));
	for(int i = 0; i < 40; i++) {
		stops.push_back(haltestelle_t::create(koord(5, 6), world.get_player(0)));
		square->add_to_haltlist(stops.back(), true);
	}
	next_square->add_to_haltlist(stops[0], true);
	ASSERT_EQ(square->get_haltlist_count(), 40);

	EXPECT_TRUE(world.rem_fab(fab));
	EXPECT_EQ(square->get_haltlist_count(), 0);
	EXPECT_EQ(next_square->get_haltlist_count(), 1) << "only the factory's square is touched";
	EXPECT_EQ(world.get_fab_list().get_count(), 1u);
	EXPECT_EQ(other->get_lieferziele().get_count(), 1u);
	EXPECT_EQ(other->get_lieferziele()[0], koord(7, 7));
	EXPECT_TRUE(other->get_suppliers().empty());
	EXPECT_EQ(fabrik_t::get_fab(koord(5, 5)), nullptr);

	fabrik_t stray(koord3d(1, 1, 0), nullptr, nullptr);
	EXPECT_FALSE(world.rem_fab(&stray));
}


namespace {

class WorldGoodsTest : public WorldTest
{
protected:
	void SetUp() override
	{
		WorldTest::SetUp();
		reset_factory_registries();
	}
	void TearDown() override
	{
		hausbauer_t::reset();
		factory_builder_t::reset();
		WorldTest::TearDown();
	}
	temp_dir_t dir;
};

std::vector<std::string> goods_names(const vector_tpl<const goods_desc_t *> &list)
{
	std::vector<std::string> out;
	for(const goods_desc_t *g : list) {
		out.push_back(g->get_name());
	}
	return out;
}

} // namespace


TEST_F(WorldGoodsTest, GoodsListHasPassengersAndMailFirstThenEachProducedGoodsOnceByName)
{
	load_factory_pak(dir, {
		factory_pak_node("Works", pak_factory_t(), { pak_factory_supplier_node("Ore", 1, 1, 1) },
			{ pak_factory_product_node("Steel", 10), pak_factory_product_node("Coal", 10) }),
		factory_pak_node("Pit", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) }),
		factory_pak_node("Mine", pak_factory_t(), {}, { pak_factory_product_node("Ore", 10) }),
	});
	map_size(16, 16);
	karte_t world;
	world.init_tiles();
	const std::string pax = goods_manager_t::passengers->get_name();
	const std::string mail = goods_manager_t::mail->get_name();
	EXPECT_EQ(goods_names(world.get_goods_list()), (std::vector<std::string>{ pax, mail }));

	world.add_fab(new fabrik_t(koord3d(1, 1, 0), nullptr, factory_builder_t::get_desc("Works")));
	world.add_fab(new fabrik_t(koord3d(4, 4, 0), nullptr, factory_builder_t::get_desc("Pit")));
	fabrik_t *mine = new fabrik_t(koord3d(8, 8, 0), nullptr, factory_builder_t::get_desc("Mine"));
	world.add_fab(mine);
	EXPECT_EQ(goods_names(world.get_goods_list()), (std::vector<std::string>{ pax, mail, "Coal", "Ore", "Steel" }));

	world.rem_fab(mine);
	EXPECT_EQ(goods_names(world.get_goods_list()), (std::vector<std::string>{ pax, mail, "Coal", "Steel" }));
}


TEST_F(WorldTest, StopsEnterASquareOnceAndLeaveIt)
{
	map_size(8, 8);
	karte_t world;
	world.init_tiles();
	planquadrat_t *square = world.access(koord(2, 2));
	const halthandle_t a = haltestelle_t::create(koord(2, 3), nullptr);
	const halthandle_t b = haltestelle_t::create(koord(2, 4), nullptr);
	square->add_to_haltlist(a, true);
	square->add_to_haltlist(b, true);
	square->add_to_haltlist(a, true);
	square->add_to_haltlist(halthandle_t(), true);
	ASSERT_EQ(square->get_haltlist_count(), 2);
	EXPECT_EQ(square->get_haltlist()[0], a);
	EXPECT_EQ(square->get_haltlist()[1], b);
	EXPECT_TRUE(square->is_connected(b));
	square->remove_from_haltlist(a);
	ASSERT_EQ(square->get_haltlist_count(), 1);
	EXPECT_EQ(square->get_haltlist()[0], b);
	EXPECT_FALSE(square->is_connected(a));
	EXPECT_EQ(haltestelle_t::get_alle_haltestellen().get_count(), 2u);
}


// --- convoys and tearing down ------------------------------------------------------

TEST_F(WorldTest, DestroyEmptiesTheWorldAndKeepsTheCityCount)
{
	map_size(16, 16);
	karte_t world;
	world.init_tiles();
	convoi_t *first = new convoi_t(world.get_player(0));
	convoi_t *second = new convoi_t(world.get_player(0));
	world.add_convoi(first->self_handle());
	ASSERT_EQ(world.convoys().get_count(), 2u) << "a convoy is listed once";
	EXPECT_EQ(world.convoys()[0], first->self_handle());
	world.get_sync_list_main().add(first);

	std::vector<int> log;
	stepper_t cloud(1, &log);
	world.get_sync_list_clouds().add(&cloud);

	world.add_city(city_at(koord(4, 4), koord(4, 4)));
	world.add_city(city_at(koord(10, 10), koord(10, 10)));
	world.add_fab(new fabrik_t(koord3d(2, 2, 0), nullptr, nullptr));
	haltestelle_t::create(koord(3, 3), nullptr);
	const convoihandle_t second_handle = second->self_handle();

	world.destroy();
	EXPECT_TRUE(world.convoys().empty());
	EXPECT_FALSE(second_handle.is_bound());
	EXPECT_EQ(world.get_sync_list_main().get_count(), 0u);
	EXPECT_EQ(world.get_sync_list_clouds().get_count(), 0u) << "emptied without deleting";
	EXPECT_TRUE(world.get_cities().empty());
	EXPECT_EQ(world.get_settings().get_city_count(), 2);
	EXPECT_TRUE(world.get_fab_list().empty());
	EXPECT_TRUE(haltestelle_t::get_alle_haltestellen().empty());
	EXPECT_EQ(world.get_player(0), nullptr);
	EXPECT_EQ(world.get_scenario(), nullptr);
	EXPECT_EQ(world.access(koord(0, 0)), nullptr);
	EXPECT_FALSE(world.is_destroying());

	// The same world takes a new map.
	world.init_tiles();
	EXPECT_EQ(world.get_size(), koord(16, 16));
	EXPECT_NE(world.get_player(1), nullptr);
	convoi_t *third = new convoi_t(world.get_player(0));
	EXPECT_EQ(third->self_handle().get_id(), 1) << "handles count from 1 in a new map";
	world.rem_convoi(third->self_handle());
	EXPECT_TRUE(world.convoys().empty());
	world.add_convoi(third->self_handle());
}


// The squares give their grounds' nodes back while the teardown holds the
// node pool: another thread's takes wait meanwhile (it makes at most the
// one it had begun before the squares went) and go on afterwards, its
// nodes untouched.
TEST_F(WorldTest, TheSquaresGoWhileTheTeardownHoldsThePool)
{
	map_size(16, 16);
	karte_t world;
	world.init_tiles();
	std::set<const void *> grounds;
	for(sint16 y = 0; y < 16; y++) {
		for(sint16 x = 0; x < 16; x++) {
			boden_t *gr = new boden_t(koord3d(koord(x, y), 0), slope_t::flat);
			world.access(koord(x, y))->kartenboden_setzen(gr);
			grounds.insert(gr);
		}
	}
	ASSERT_EQ(grounds.size(), 256u);

	constexpr size_t SIZE = 36;
	std::atomic<bool> stop{false};
	std::atomic<long> rounds{0};
	bool intact = true;
	std::thread other([&] {
		while(!stop.load()) {
			void *p = freelist_t::gimme_node(SIZE);
			memset(p, 0x5A, SIZE);
			const auto *b = static_cast<const unsigned char *>(p);
			intact = intact && std::all_of(b, b + SIZE, [](unsigned char c) { return c == 0x5A; });
			freelist_t::putback_node(SIZE, p);
			rounds++;
		}
	});
	while(rounds.load() == 0) {
		std::this_thread::yield();
	}

	fake_window_services_t windows;
	int gone = 0, held = 0;
	long first = -1, most = 0;
	windows.on_close_windows_of = [&](const void *magic) {
		if(grounds.count(magic) == 0) {
			return;
		}
		gone++;
		held += freelist_pool::held_here && freelist_pool::locked.load();
		const long now = rounds.load();
		if(first < 0) {
			first = now;
		}
		most = std::max(most, now - first);
	};
	world.destroy();
	EXPECT_FALSE(freelist_pool::held_here);
	const long after = rounds.load();
	while(rounds.load() < after + 2) {
		std::this_thread::yield();
	}
	stop = true;
	other.join();

	EXPECT_EQ(gone, 256);
	EXPECT_EQ(held, gone) << "grounds deleted without the pool held";
	EXPECT_LE(most, 1) << "the other thread used the pool while the squares went";
	EXPECT_TRUE(intact);
}


TEST_F(WorldTest, TheScheduleCounterMayNotCountDuringAParallelPass)
{
	karte_t world;
	world.set_schedule_counter();
	EXPECT_EQ(world.get_schedule_counter(), 1);
	set_random_mode(INTERACTIVE_RANDOM);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(world.set_schedule_counter(), fatal_pattern("karte_t::set_schedule_counter()",
		"assertion \"(get_random_mode() & INTERACTIVE_RANDOM) == 0\" failed"));
	clear_random_mode(INTERACTIVE_RANDOM);
}

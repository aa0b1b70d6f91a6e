// The frame list's fetches ahead: which objects are asked, and when.

#include "kelworld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One event of a pass: an object asked for a round of its fetches ahead,
// or stepped (round -1).
struct event_t
{
	int round;
	int id;
};

// Steps by a plan of (result, idle) per call and notes its steps and its
// fetches in a shared log. Its fetch reads its own fields, as a real
// object's does, so a fetch after the object's deletion is a use after free
// under the sanitizer.
struct planned_idler_t : sync_steppable
{
	struct step_t
	{
		sync_result result;
		uint32 idle;
	};
	planned_idler_t(int id, std::vector<event_t> *log, std::vector<step_t> plan) : id(id), log(log), plan(std::move(plan)) {}
	~planned_idler_t() override
	{
		if(list_on_delete) {
			list_on_delete->remove(this);
		}
	}
	sync_result sync_step(uint32) override
	{
		log->push_back({ -1, id });
		const step_t s = calls < plan.size() ? plan[calls] : step_t{ SYNC_OK, UINT32_MAX };
		calls++;
		sync_idle_ticks = s.idle;
		return s.result;
	}
	void fetch_ahead(uint32 round) const override { log->push_back({ (int)round, id }); }

	int id;
	std::vector<event_t> *log;
	std::vector<step_t> plan;
	size_t calls = 0;
	karte_t::sync_list_t *list_on_delete = nullptr;
};

} // namespace


// Only the idlers a pass wakes are asked to fetch, each once a round, all
// of them for round 1 before any for round 0, and before any object of the
// pass is stepped, so none is asked after an earlier step of its pass
// (here: one the pass deletes) could have changed or freed it.
// Objects stepping every frame, idlers still asleep and objects standing
// for good are not asked.
TEST(SyncList, TheIdlersAPassWakesFetchAheadBeforeAnyOfItsSteps)
{
	std::vector<event_t> log;
	karte_t::sync_list_t list;
	// 0 steps every frame; 1 and 2 wake at 80, where 1 is deleted and 2
	// idles 40 more and then stands; 3 wakes at 200; 4 stands from its add.
	auto *every = new planned_idler_t(0, &log, {});
	every->plan.assign(8, { SYNC_OK, 0 });
	auto *deleted = new planned_idler_t(1, &log, { { SYNC_DELETE, 0 } });
	deleted->list_on_delete = &list;
	auto *twice = new planned_idler_t(2, &log, { { SYNC_OK, 40 }, { SYNC_OK, UINT32_MAX } });
	auto *late = new planned_idler_t(3, &log, { { SYNC_OK, UINT32_MAX } });
	auto *standing = new planned_idler_t(4, &log, {});
	list.add(every);
	list.add(deleted, 80);
	list.add(twice, 80);
	list.add(late, 200);
	list.add(standing, UINT32_MAX);

	const struct {
		std::vector<int> fetched;  // in any order
		std::vector<int> stepped;  // in this order
	} passes[] = {
		{ {}, { 0 } },               // clock 40
		{ { 1, 2 }, { 0, 1, 2 } },   // 80: 1 leaves, the last (4) takes its slot
		{ { 2 }, { 0, 2 } },         // 120
		{ {}, { 0 } },               // 160
		{ { 3 }, { 0, 3 } },         // 200
		{ {}, { 0 } },               // 240
	};
	for(size_t p = 0; p < std::size(passes); p++) {
		SCOPED_TRACE(testing::Message() << "pass " << p);
		log.clear();
		list.sync_step(40);
		std::vector<int> fetched, fetched_last, stepped;
		bool stepping = false;
		bool last_round = false;
		for(const event_t &e : log) {
			if(e.round >= 0) {
				EXPECT_FALSE(stepping) << "object " << e.id << " fetched after a step of its pass";
				EXPECT_TRUE(e.round == 0 || !last_round) << "object " << e.id << " asked for round 1 after round 0";
				last_round = last_round || e.round == 0;
				(e.round == 0 ? fetched_last : fetched).push_back(e.id);
			}
			else {
				stepping = true;
				stepped.push_back(e.id);
			}
		}
		std::sort(fetched_last.begin(), fetched_last.end());
		EXPECT_EQ(fetched_last, passes[p].fetched);
		std::sort(fetched.begin(), fetched.end());
		EXPECT_EQ(fetched, passes[p].fetched);
		EXPECT_EQ(stepped, passes[p].stepped);
	}
	EXPECT_EQ(list.get_count(), 4u);
	list.clear();
	delete every;
	delete twice;
	delete late;
	delete standing;
}

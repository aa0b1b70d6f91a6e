// Two trains on one single-track line with a passing loop and a signal of
// every kind, driven by their convoys' own state machines for a game month.

#include "vehicle/rail_vehicle.h"

#include <vector>

#include <gtest/gtest.h>

#include "dataobj/schedule.h"
#include "vehicle/rail_fixture.h"

namespace {

// Row 2 runs from a depot at x = 1 through the West stop (x = 2..4), a
// choose signal at x = 9, the passing loop from x = 10 to 16 and a
// long-block signal at x = 17 to the East stop (x = 22..24) and a depot at
// x = 25. Eastbound trains take the row (a plain signal at 12, a
// pre-signal at 15), westbound ones the loop's second track on row 4 (a
// priority signal at 14, a pre-signal at 11). The signals on single track
// face both ways.
class RailLine : public rail_test_t
{
protected:
	void SetUp() override
	{
		make_world(28, 7);
		lay(row(2, 1, 25));
		std::vector<koord> loop = { koord(10, 2), koord(10, 3) };
		for(koord k : row(4, 10, 16)) {
			loop.push_back(k);
		}
		loop.push_back(koord(16, 3));
		loop.push_back(koord(16, 2));
		lay(loop);
		depot(koord(1, 2));
		depot(koord(25, 2));
		west = stop(row(2, 2, 4));
		east = stop(row(2, 22, 24));
		place(koord(9, 2), ribi_t::eastwest, "Choose");
		place(koord(17, 2), ribi_t::eastwest, "Long");
		place(koord(12, 2), ribi_t::west, "Plain");
		place(koord(15, 2), ribi_t::west, "Pre");
		place(koord(14, 4), ribi_t::east, "Priority");
		place(koord(11, 4), ribi_t::east, "Pre");
	}

	// A train in the depot at x, with a schedule of the stops at these
	// tiles.
	convoi_t *start_train(sint16 depot_x, std::initializer_list<koord> entries)
	{
		convoi_t *cnv = train({ "Loco" }, koord(depot_x, 2), convoi_t::INITIAL);
		schedule_t *s = new train_schedule_t();
		for(koord k : entries) {
			EXPECT_TRUE(s->append(ground(k)));
		}
		s->finish_editing();
		EXPECT_TRUE(cnv->set_schedule(s));
		cnv->start();
		return cnv;
	}

	halthandle_t west, east;
};

} // namespace


TEST_F(RailLine, TwoTrainsPassEachOtherForAMonthAndLeaveNoReservation)
{
	convoi_t *eastward = start_train(1, { koord(23, 2), koord(3, 2) });
	convoi_t *westward = start_train(25, { koord(3, 2), koord(23, 2) });
	convoi_t *trains[] = { eastward, westward };

	const uint32 frame = 50;
	const uint32 month = 1u << world().get_settings().get_bits_per_month();
	uint32 arrivals[2] = { 0, 0 };
	uint32 waited[2] = { 0, 0 }, longest_wait[2] = { 0, 0 };
	convoi_t::states before[2] = { convoi_t::INITIAL, convoi_t::INITIAL };
	for(uint32 t = 0; t < month; t += frame) {
		// The world's loop: frames, and a step every 200 ms.
		world().sync_step(frame, true, false);
		if((t / frame) % 4 == 3) {
			world().step();
		}
		for(int i = 0; i < 2; i++) {
			const convoi_t::states s = trains[i]->get_state();
			if(s == convoi_t::LOADING && before[i] != convoi_t::LOADING) {
				arrivals[i]++;
			}
			const bool waiting = s == convoi_t::WAITING_FOR_CLEARANCE || s == convoi_t::CAN_START;
			waited[i] = waiting ? waited[i] + frame : 0;
			longest_wait[i] = std::max(longest_wait[i], waited[i]);
			before[i] = s;
			ASSERT_NE(s, convoi_t::NO_ROUTE) << i << " at " << t;
		}
		// Never two trains on one tile.
		ASSERT_NE(eastward->front()->get_pos(), westward->front()->get_pos()) << t;
	}
	for(int i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		// Each train crossed the line many times, and neither ever waited
		// long for the other.
		EXPECT_GE(arrivals[i], 6u);
		EXPECT_LT(longest_wait[i], 60000u);
	}

	for(convoi_t *c : trains) {
		c->destroy();
	}
	convoys.clear();
	EXPECT_EQ(reserved_tiles(), 0u);
}


TEST_F(RailLine, TheSameLineRunsAlikeTwice)
{
	// What both trains did, frame by frame: positions, states, speeds and
	// the tiles held.
	auto run = [this]() {
		std::vector<sint64> trace;
		convoi_t *trains[] = { start_train(1, { koord(23, 2), koord(3, 2) }), start_train(25, { koord(3, 2), koord(23, 2) }) };
		for(uint32 f = 0; f < 3000; f++) {
			world().sync_step(50, true, false);
			if(f % 4 == 3) {
				world().step();
			}
			for(convoi_t *c : trains) {
				const koord3d p = c->front()->get_pos();
				trace.push_back(((sint64)p.x << 40) | ((sint64)p.y << 24) | ((sint64)c->get_state() << 16) | c->get_akt_speed());
			}
			trace.push_back(reserved_tiles());
		}
		return trace;
	};
	const std::vector<sint64> first = run();
	TearDown();
	SetUp();
	const std::vector<sint64> second = run();
	ASSERT_EQ(first.size(), second.size());
	for(size_t i = 0; i < first.size(); i++) {
		ASSERT_EQ(first[i], second[i]) << "frame " << i / 3;
	}
}


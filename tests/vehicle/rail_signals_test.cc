// The rules by which a train passes each kind of signal, and where its
// leading vehicle may enter a tile.

#include "vehicle/rail_vehicle.h"

#include <vector>

#include <gtest/gtest.h>

#include "dataobj/schedule.h"
#include "vehicle/rail_fixture.h"

namespace {

// A straight track along row 2 from x = 1 to x = 14: route index i is the
// tile x = i + 1. The train stands on route index `at` of that route.
class RailSignals : public rail_test_t
{
protected:
	void SetUp() override
	{
		make_world(16, 6);
		lay(row(2, 1, 14));
		other = train({ "Loco" }, koord(14, 4));
	}
	convoi_t *make_train(uint16 at, convoi_t::states state = convoi_t::DRIVING)
	{
		cnv = train({ "Loco" }, koord(1, 2), state);
		give_route(cnv, row(2, 1, 14), at);
		return cnv;
	}
	signal_t *sig(uint32 index, const char *kind)
	{
		return place(koord((sint16)(index + 1), 2), ribi_t::eastwest, kind);
	}
	uint8 state_at(uint32 index) const { return signal_at(koord((sint16)(index + 1), 2))->get_state(); }
	void hold_other(uint32 index) { ASSERT_TRUE(track(koord((sint16)(index + 1), 2))->reserve(other->self_handle(), ribi_t::none)); }
	// The held route indices of the convoy from `from` on.
	std::vector<uint32> held_from(uint32 from) const
	{
		std::vector<uint32> all = held(cnv), out;
		for(uint32 i : all) {
			if(i >= from) {
				out.push_back(i);
			}
		}
		return out;
	}
	void schedule(std::initializer_list<sint16> xs)
	{
		schedule_t *s = new train_schedule_t();
		for(sint16 x : xs) {
			ASSERT_TRUE(s->append(ground(koord(x, 2))));
		}
		s->finish_editing();
		// Editing a schedule leaves the convoy's state; these tests set it.
		const convoi_t::states st = cnv->get_state();
		ASSERT_TRUE(cnv->set_schedule(s));
		cnv->set_state(st);
	}

	convoi_t *cnv = nullptr;
	convoi_t *other = nullptr;
};

} // namespace


TEST_F(RailSignals, APlainSignalReservesItsBlockOrStaysAtDanger)
{
	sig(3, "Plain");
	sig(7, "Plain");
	make_train(0);
	hold_other(6);
	sint32 restart = -1;
	EXPECT_FALSE(front(cnv)->is_signal_clear(3, restart));
	EXPECT_EQ(restart, 0);
	EXPECT_EQ(state_at(3), signal_t::danger);
	EXPECT_EQ(held_from(1), std::vector<uint32>{});

	track(koord(7, 2))->unreserve(other->self_handle());
	restart = -1;
	EXPECT_TRUE(front(cnv)->is_signal_clear(3, restart));
	EXPECT_EQ(restart, -1);
	EXPECT_EQ(state_at(3), signal_t::clear);
	EXPECT_EQ(state_at(7), signal_t::danger);
	EXPECT_EQ(held_from(1), indices(4, 7));
	// The train may run on up to the next signal.
	EXPECT_EQ(cnv->get_next_stop_index(), 7 + 1);
}


TEST_F(RailSignals, PreSignalsOpenOnlyWhenEveryBlockUpToThePlainSignalIsFree)
{
	sig(2, "Pre");
	sig(5, "Pre");
	sig(8, "Plain");
	make_train(0);
	hold_other(11);
	sint32 restart = -1;
	EXPECT_FALSE(front(cnv)->is_signal_clear(2, restart));
	EXPECT_EQ(restart, 0);
	EXPECT_EQ(state_at(2), signal_t::caution);
	// The second showed caution until the first freed its block, which
	// ends on the second's tile.
	EXPECT_EQ(state_at(5), signal_t::danger);
	EXPECT_EQ(state_at(8), signal_t::danger);
	EXPECT_EQ(held_from(1), std::vector<uint32>{}) << "no block stays reserved";

	track(koord(12, 2))->unreserve(other->self_handle());
	restart = -1;
	EXPECT_TRUE(front(cnv)->is_signal_clear(2, restart));
	EXPECT_EQ(state_at(2), signal_t::clear);
	EXPECT_EQ(state_at(5), signal_t::clear);
	EXPECT_EQ(state_at(8), signal_t::clear);
	EXPECT_EQ(held_from(1), indices(3, 13));
	EXPECT_EQ(cnv->get_next_stop_index(), 5 + 1);
}


TEST_F(RailSignals, APrioritySignalLetsTheTrainIntoTheNextBlock)
{
	const struct { const char *what; uint16 stop_index_before; uint8 aspect; } cases[] = {
		{ "stop index at the signal: caution", 3, signal_t::caution },
		{ "stop index more than a tile beyond the next signal: clear", 9, signal_t::clear },
	};
	sig(3, "Priority");
	sig(7, "Plain");
	hold_other(10);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		make_train(0);
		cnv->set_next_stop_index(c.stop_index_before);
		sint32 restart = -1;
		EXPECT_FALSE(front(cnv)->is_signal_clear(3, restart));
		EXPECT_EQ(restart, 0);
		EXPECT_EQ(state_at(3), c.aspect);
		EXPECT_EQ(state_at(7), signal_t::danger);
		EXPECT_EQ(held_from(1), indices(4, 7));
		EXPECT_EQ(cnv->get_next_stop_index(), 7 + 1);
		// The stop index lies beyond the train: it rolls on to the next
		// signal.
		EXPECT_TRUE(front(cnv)->can_enter_tile(ground(koord(2, 2)), restart, 0));
		cnv->destroy();
		convoys.pop_back();
	}
}


TEST_F(RailSignals, ALongBlockSignalLooksAheadToTheNextStopOfTheSchedule)
{
	sig(3, "Long");
	// With a signal before the route's end it is a plain signal.
	{
		signal_t *plain = sig(7, "Plain");
		make_train(0);
		sint32 restart = -1;
		EXPECT_TRUE(front(cnv)->is_signal_clear(3, restart));
		EXPECT_EQ(held_from(1), indices(4, 7));
		EXPECT_EQ(cnv->get_next_stop_index(), 8);
		cnv->destroy();
		convoys.pop_back();
		ground(koord(8, 2))->obj_remove(plain);
		delete plain;
		EXPECT_EQ(reserved_tiles(), 0u);
		signal_at(koord(4, 2))->set_aspect(signal_t::danger);
	}

	// The block ends at the route's end: a moving train waits first, and
	// keeps its reservation.
	make_train(2, convoi_t::DRIVING);
	schedule({ 14 });
	sint32 restart = 0;
	EXPECT_FALSE(front(cnv)->is_signal_clear(3, restart));
	EXPECT_EQ(restart, -1);
	EXPECT_EQ(held_from(3), indices(4, 13));

	// Waiting, with a schedule of one entry: nothing onwards to look at.
	cnv->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	cnv->set_next_stop_index(3);
	restart = -1;
	EXPECT_TRUE(front(cnv)->is_signal_clear(3, restart));
	EXPECT_EQ(state_at(3), signal_t::danger) << "its state is not changed";
	EXPECT_EQ(cnv->get_next_stop_index(), 13 + 1);
	EXPECT_EQ(held_from(3), indices(4, 13));
}


TEST_F(RailSignals, ALongBlockSignalWhoseWayOnwardsComesBackThroughIt)
{
	sig(3, "Long");
	make_train(2, convoi_t::WAITING_FOR_CLEARANCE);
	// On from the end back to the start: through this very signal.
	schedule({ 14, 1 });
	sint32 restart = -1;
	EXPECT_TRUE(front(cnv)->is_signal_clear(3, restart));
	EXPECT_EQ(state_at(3), signal_t::clear);
	EXPECT_EQ(held_from(3), indices(4, 13)) << "its own block is reserved again after the test";

}


namespace {

// A line into a stop of two platforms: row 2 from x = 1 to 10, with the
// platform x = 7..9, and a branch at x = 5 down to row 4 with the platform
// x = 7..9 there. A choose signal stands at x = 4, a plain signal on the
// branch at x = 6.
class RailChooseSignal : public rail_test_t
{
protected:
	void SetUp() override
	{
		make_world(14, 7);
		lay(row(2, 1, 10));
		std::vector<koord> branch = { koord(5, 2), koord(5, 3), koord(5, 4) };
		for(koord k : row(4, 6, 10)) {
			branch.push_back(k);
		}
		lay(branch);
		halt = stop({ koord(7, 2), koord(8, 2), koord(9, 2), koord(7, 4), koord(8, 4), koord(9, 4) });
		place(koord(4, 2), ribi_t::eastwest, "Choose");
		place(koord(6, 4), ribi_t::eastwest, "Plain");
		other = train({ "Loco" }, koord(12, 6));
		cnv = train({ "Loco" }, koord(1, 2), convoi_t::WAITING_FOR_CLEARANCE);
		give_route(cnv, row(2, 1, 9));
		schedule_t *s = new train_schedule_t();
		EXPECT_TRUE(s->append(ground(koord(9, 2))));
		s->finish_editing();
		EXPECT_TRUE(cnv->set_schedule(s));
		cnv->set_state(convoi_t::WAITING_FOR_CLEARANCE);
	}
	void hold_other(koord k) { ASSERT_TRUE(track(k)->reserve(other->self_handle(), ribi_t::none)); }

	halthandle_t halt;
	convoi_t *cnv = nullptr;
	convoi_t *other = nullptr;
};

} // namespace


TEST_F(RailChooseSignal, SendsTheTrainToAFreePlatform)
{
	hold_other(koord(8, 2));
	sint32 restart = -1;
	EXPECT_TRUE(front(cnv)->is_signal_clear(3, restart));
	const route_t *r = cnv->get_route();
	EXPECT_EQ(r->at(3), ground(koord(4, 2))->get_pos()) << "kept up to the signal";
	EXPECT_EQ(r->back(), ground(koord(9, 4))->get_pos()) << "the far end of the free platform";
	EXPECT_EQ(held(cnv), indices(4, r->get_count() - 1));
	EXPECT_EQ(signal_at(koord(4, 2))->get_state(), signal_t::clear);
	EXPECT_EQ(signal_at(koord(6, 4))->get_state(), signal_t::clear) << "every signal on the new route";
	EXPECT_EQ(front(cnv)->get_target_halt(), halt);
}


TEST_F(RailChooseSignal, ActsAsAPlainSignalOrWaits)
{
	struct case_t
	{
		const char *what;
		std::vector<koord> taken;
		bool waypoint;
		bool end_sign;
		convoi_t::states state;
		sint32 restart;
	};
	const case_t cases[] = {
		{ "heading for a waypoint: a plain signal", { koord(8, 2) }, true, false, convoi_t::WAITING_FOR_CLEARANCE, 0 },
		{ "the choose area ends before the stop: a plain signal", { koord(8, 2) }, false, true, convoi_t::WAITING_FOR_CLEARANCE, 0 },
		{ "not waiting yet: keeps its speed", { koord(8, 2) }, false, false, convoi_t::DRIVING, -1 },
		{ "every platform taken", { koord(8, 2), koord(8, 4) }, false, false, convoi_t::WAITING_FOR_CLEARANCE, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		for(koord k : c.taken) {
			hold_other(k);
		}
		roadsign_t *end = c.end_sign ? place<roadsign_t>(koord(6, 2), ribi_t::eastwest, "EndChoose") : nullptr;
		cnv->set_schedule_target(c.waypoint ? ground(koord(10, 2))->get_pos() : koord3d::invalid);
		cnv->set_state(c.state);
		sint32 restart = 5;
		EXPECT_FALSE(front(cnv)->is_signal_clear(3, restart));
		EXPECT_EQ(restart, c.restart);
		EXPECT_EQ(cnv->get_route()->back(), ground(koord(9, 2))->get_pos()) << "the route stays";
		EXPECT_EQ(held(cnv), std::vector<uint32>{});
		EXPECT_FALSE(front(cnv)->get_target_halt().is_bound());
		if(c.restart == 0) {
			EXPECT_EQ(signal_at(koord(4, 2))->get_state(), signal_t::danger);
		}
		for(koord k : c.taken) {
			track(k)->unreserve(other->self_handle());
		}
		if(end) {
			ground(koord(6, 2))->obj_remove(end);
			delete end;
		}
	}
}


// --- entering tiles ------------------------------------------------------------------------

TEST_F(RailSignals, AStartingTrainOnASignalWaitsForTheEndOfItsTile)
{
	sig(2, "Plain");
	make_train(2, convoi_t::CAN_START);
	hold_other(5);
	rail_probe_t *v = front(cnv);
	sint32 restart = -1;
	// Mid-tile: on it rolls.
	EXPECT_TRUE(v->can_enter_tile(ground(koord(4, 2)), restart, 0));
	EXPECT_EQ(cnv->get_next_stop_index(), 3);
	// At the tile's end the signal decides: the block ahead is taken.
	v->to_tile_end();
	restart = -1;
	EXPECT_FALSE(v->can_enter_tile(ground(koord(4, 2)), restart, 0));
	EXPECT_EQ(restart, 0);
	EXPECT_EQ(state_at(2), signal_t::danger);
}


TEST_F(RailSignals, ATrainWithoutSignalOnItsTileReservesWhenItStarts)
{
	sig(6, "Plain");
	make_train(1, convoi_t::CAN_START);
	sint32 restart = -1;
	EXPECT_TRUE(front(cnv)->can_enter_tile(ground(koord(3, 2)), restart, 0));
	EXPECT_EQ(held_from(1), indices(2, 6)) << "from its own tile to the next signal";
	EXPECT_EQ(cnv->get_next_stop_index(), 7);

	// Track ahead of it held by another convoy: it stops.
	cnv->set_state(convoi_t::DRIVING);
	hold_other(8);
	restart = -1;
	EXPECT_FALSE(front(cnv)->can_enter_tile(ground(koord(9, 2)), restart, 0));
	EXPECT_EQ(restart, 0);
}

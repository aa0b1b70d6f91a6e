// The passenger AI's check of its lines: empty lines go, loss-making lines
// with obsolete vehicles are renewed by capacity, full lines get a convoy and
// empty ones lose one; ferry lines are left alone.

#include "player/ai_passenger.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "boden/wege/way_fixture.h"
#include "kelconvoi.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "support/vehicle_kinds.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

namespace {

// Drives the passenger AI's line check directly in a small world, with no game loop, so that each
// outcome follows from what a test has set up. A test makes a line, puts convoys on it, books
// seats, passengers and profit, and then calls check_lines(). It reads the result back from the
// line's convoys and the company's line list. The fixture owns the vehicle kinds, and vehicles are
// matched by the identity of their descriptions. Tables of cases share one world, so each row has
// to clear its line away before the next.
pak_vehicle_t passenger_kind(const char *name, uint8 wt, uint16 capacity, bool retired = false)
{
	pak_vehicle_t v = plain_vehicle_kind(name, wt);
	v.freight = "Passagiere";
	v.capacity = capacity;
	v.topspeed = 80;
	v.power = 120;
	v.weight = 5000;
	if(retired) {
		// the test world's month lies after its retirement
		v.intro_date = 0;
		v.retire_date = 1;
	}
	return v;
}

// An 8 x 8 world with a passenger AI and the vehicle kinds given.
class line_check_test_t : public way_test_t
{
protected:
	// Only stores the list; SetUp() turns it into kinds once the base fixture is ready. A derived
	// fixture can thus choose other vehicles through this constructor.
	explicit line_check_test_t(std::vector<pak_vehicle_t> list) : kinds_list(std::move(list)) {}
	line_check_test_t() :
		line_check_test_t({ passenger_kind("Old bus", road_wt, 30, true), passenger_kind("New bus", road_wt, 25),
			passenger_kind("Plane", air_wt, 40), passenger_kind("Boat", water_wt, 40) })
	{
	}

	std::vector<pak_vehicle_t> kinds_list;
	std::unique_ptr<vehicle_kinds_t> kinds;
	ai_passenger_t *ai = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		kinds = std::make_unique<vehicle_kinds_t>(kinds_list);
		// A null result means the company was founded; the cast below then proves that it is a
		// passenger AI.
		ASSERT_EQ(world().init_new_player(3, 3), nullptr);
		ai = dynamic_cast<ai_passenger_t *>(world().get_player(3));
		ASSERT_NE(ai, nullptr);
	}

	void TearDown() override
	{
		w.reset();
		// Vehicles are built on descriptions taken from kinds, so kinds must outlive whatever
		// still uses them. Keep this order.
		kinds.reset();
		way_test_t::TearDown();
	}

	// A line of the type calling at (1,1) and (6,6), the second with that
	// minimum load.
	linehandle_t line(kelline_t::linetype type, uint8 second_load = 0)
	{
		// A truck schedule serves air and ship lines here too; the type given to create_line()
		// alone tells the lines apart.
		truck_schedule_t plan;
		plan.entries.append(schedule_entry_t(ground(koord(1, 1))->get_pos(), 0, 0));
		plan.entries.append(schedule_entry_t(ground(koord(6, 6))->get_pos(), second_load, 0));
		plan.finish_editing();
		linehandle_t l = ai->get_line_list().create_line(type, ai, &plan);
		EXPECT_TRUE(l.is_bound());
		return l;
	}

	// A convoy of one vehicle of the kind on the line.
	convoihandle_t convoy(linehandle_t l, const char *kind)
	{
		// The raw pointer is not kept. Tests hold the handle, which can be asked later whether the
		// convoy still exists.
		convoi_t *cnv = new convoi_t(ai);
		cnv->add_vehikel(new kind_vehicle_t(kinds->get(kind), ai));
		cnv->set_line(l);
		return cnv->self_handle();
	}

	// LINE_CAPACITY receives the seats left free, not the total. Apart from the row with nothing
	// booked, the two figures add up to 100 in each test, so free_seats reads as a percentage: 9
	// free and 91 carried is ratio 9.
	static void book(linehandle_t l, sint64 free_seats, sint64 carried, sint64 profit = 0)
	{
		l->book(free_seats, kelline_t::LINE_CAPACITY);
		l->book(carried, kelline_t::LINE_TRANSPORTED_GOODS);
		l->book(profit, kelline_t::LINE_PROFIT);
	}

	// The convoys on the line that are not being removed.
	static std::vector<convoihandle_t> running(linehandle_t l)
	{
		std::vector<convoihandle_t> out;
		for(uint32 i = 0; i < l->count_convoys(); i++) {
			convoihandle_t c = l->get_convoy(i);
			// A removed convoy may still be listed on its line while it waits for destruction, and
			// no test steps the world after a check, so count_convoys() alone could count too
			// many.
			if(c.is_bound() && c->get_state() != convoi_t::SELF_DESTRUCT) {
				out.push_back(c);
			}
		}
		return out;
	}

	// Takes the line and its convoys away.
	void drop(linehandle_t l)
	{
		// Index 0 is read afresh each time because destroy() must take the convoy off the line;
		// the loop ends only through that.
		while(l->count_convoys() > 0) {
			l->get_convoy(0)->destroy();
		}
		ai->get_line_list().delete_line(l);
	}

	// The handle is tested first, since an unbound one has no state to ask for.
	static bool gone(convoihandle_t c) { return !c.is_bound() || c->get_state() == convoi_t::SELF_DESTRUCT; }
};

} // namespace


// The rows sit on both sides of the limits: below 10 a convoy is added, above 40 one is removed if
// another remains. The company has a single line in each row, so the check cannot pick a different
// one.
TEST_F(line_check_test_t, occupancy_adds_or_removes_a_convoy_at_its_limits)
{
	const struct
	{
		const char *name;
		kelline_t::linetype type;
		sint64 free_seats, carried;
		int convoys;
		int added;
		bool first_removed;
	} cases[] = {
		{ "ratio 9 adds a bus", kelline_t::truckline, 9, 91, 1, 1, false },
		{ "ratio 10 does nothing", kelline_t::truckline, 10, 90, 1, 0, false },
		{ "ratio 41 removes the first of two", kelline_t::truckline, 41, 59, 2, 0, true },
		{ "ratio 41 keeps a single convoy", kelline_t::truckline, 41, 59, 1, 0, false },
		{ "ratio 40 keeps both", kelline_t::truckline, 40, 60, 2, 0, false },
		{ "no passengers and no seats: nothing", kelline_t::truckline, 0, 0, 2, 0, false },
		{ "a full air line adds an aircraft", kelline_t::airline, 0, 100, 1, 1, false },
		{ "a full ferry line is left alone", kelline_t::shipline, 0, 100, 1, 0, false },
		{ "an empty ferry line is left alone", kelline_t::shipline, 100, 0, 2, 0, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const char *kind = c.type == kelline_t::airline ? "Plane" : c.type == kelline_t::shipline ? "Boat" : "New bus";
		linehandle_t l = line(c.type);
		std::vector<convoihandle_t> before;
		for(int i = 0; i < c.convoys; i++) {
			before.push_back(convoy(l, kind));
		}
		book(l, c.free_seats, c.carried);
		setkelrand(3, 3);
		const uint32 seed = get_random_seed();
		ai->check_lines();
		// A draw would change the seed, so an equal seed shows that none was made. Only rows that
		// leave the convoys alone are held to this.
		if(c.added == 0 && !c.first_removed) {
			EXPECT_EQ(get_random_seed(), seed) << "one line draws no random number";
		}
		EXPECT_EQ(gone(before[0]), c.first_removed);
		for(size_t i = 1; i < before.size(); i++) {
			EXPECT_FALSE(gone(before[i]));
		}
		const std::vector<convoihandle_t> now = running(l);
		// Ratio 9 gives 1 + 1 - 0 = 2 running convoys, ratio 41 with two gives 2 + 0 - 1 = 1.
		EXPECT_EQ((int)now.size(), c.convoys + c.added - (c.first_removed ? 1 : 0));
		if(c.added) {
			// running() keeps the line's order, and the test relies on the newcomer standing last.
			const convoihandle_t added = now.back();
			EXPECT_EQ(added->front()->get_desc(), kinds->get(kind)) << "the type of the line's first convoy";
			EXPECT_EQ(added->get_line(), l);
		}
		drop(l);
	}
}


TEST_F(line_check_test_t, an_empty_road_line_goes_and_ends_the_check)
{
	linehandle_t empty = line(kelline_t::truckline);
	linehandle_t full = line(kelline_t::truckline);
	convoy(full, "New bus");
	book(full, 0, 100);
	// whichever line the check starts with, it changes only that one
	ai->check_lines();
	vector_tpl<linehandle_t> lines;
	ai->get_line_list().get_lines(kelline_t::line, &lines);
	const bool deleted = !lines.is_contained(empty);
	const bool added = full->count_convoys() == 2;
	// Comparing the two flags for inequality demands exactly one change: both happening in one
	// check fails, and so does neither.
	EXPECT_NE(deleted, added);
	// the next check that reaches it deletes it
	for(int i = 0; i < 8 && lines.is_contained(empty); i++) {
		ai->check_lines();
		// Emptied first so that an entry from the round before cannot make the deleted line look
		// present.
		lines.clear();
		ai->get_line_list().get_lines(kelline_t::line, &lines);
	}
	EXPECT_FALSE(lines.is_contained(empty));
	EXPECT_TRUE(lines.is_contained(full));
}


// The line's plan loads 0 at the first stop and 90 at the second. The second aircraft gets these
// swapped, the third has them as planned, so aircraft wait for passengers at both ends.
TEST_F(line_check_test_t, every_other_added_aircraft_waits_at_the_first_airport)
{
	linehandle_t l = line(kelline_t::airline, 90);
	convoy(l, "Plane");
	book(l, 0, 100);
	ai->check_lines();
	ASSERT_EQ(l->count_convoys(), 2u);
	const schedule_t *second = l->get_convoy(1)->get_schedule();
	EXPECT_EQ(second->entries[0].minimum_loading, 90);
	EXPECT_EQ(second->entries[1].minimum_loading, 0);
	// Nothing is booked again: the earlier figures still make the line count as full.
	ai->check_lines();
	ASSERT_EQ(l->count_convoys(), 3u);
	const schedule_t *third = l->get_convoy(2)->get_schedule();
	EXPECT_EQ(third->entries[0].minimum_loading, 0) << "the third keeps the line's schedule";
	EXPECT_EQ(third->entries[1].minimum_loading, 90);
	// a road line with the same schedule never alternates
	linehandle_t road = line(kelline_t::truckline, 90);
	// With the air line gone the check must turn to the road line. That line needs its bus before
	// the check, or it would be deleted as empty.
	drop(l);
	convoy(road, "New bus");
	book(road, 0, 100);
	ai->check_lines();
	ASSERT_EQ(road->count_convoys(), 2u);
	EXPECT_EQ(road->get_convoy(1)->get_schedule()->entries[0].minimum_loading, 0);
}


// Two old buses of 30 seats hold 60. Two new ones of 25 would give only 50, so three are needed,
// with 75. A profit of 0 is not yet a loss.
TEST_F(line_check_test_t, obsolete_convoys_of_a_losing_line_are_renewed_by_capacity)
{
	const struct
	{
		const char *name;
		bool timeline;
		sint64 profit;
		int new_convoys;
	} cases[] = {
		{ "60 old seats need three convoys of 25", true, -1, 3 },
		{ "without the timeline nothing is renewed", false, -1, 0 },
		{ "a line that earns is not renewed", true, 0, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Set anew in each row because the setting stays in the shared world.
		world().get_settings().set_use_timeline(c.timeline ? 1 : 0);
		linehandle_t l = line(kelline_t::truckline);
		const convoihandle_t old[2] = { convoy(l, "Old bus"), convoy(l, "Old bus") };
		ASSERT_EQ(old[0]->has_obsolete_vehicles(), c.timeline) << "without the timeline no kind retires";
		// a fifth of the seats free: the occupancy rule changes nothing
		book(l, 20, 80, c.profit);
		ai->check_lines();
		int fresh = 0;
		for(convoihandle_t cnv : running(l)) {
			fresh += cnv->front()->get_desc() == kinds->get("New bus") ? 1 : 0;
		}
		EXPECT_EQ(fresh, c.new_convoys);
		for(convoihandle_t o : old) {
			// Both old buses go or both stay; a renewal never leaves one behind.
			EXPECT_EQ(gone(o), c.new_convoys > 0);
		}
		drop(l);
	}
}


namespace {

// Only a retired bus: a renewal finds no replacement type.
class line_check_without_replacement_t : public line_check_test_t
{
protected:
	// With no current bus in the list, the only type left to buy is the retired one.
	line_check_without_replacement_t() : line_check_test_t({ passenger_kind("Old bus", road_wt, 30, true) }) {}
};

} // namespace


TEST_F(line_check_without_replacement_t, the_renewal_is_skipped_and_occupancy_decides)
{
	world().get_settings().set_use_timeline(1);
	linehandle_t l = line(kelline_t::truckline);
	convoy(l, "Old bus");
	convoy(l, "Old bus");
	// The loss makes a renewal due, while 5 free seats in 100 lie below the limit of 10, so the
	// occupancy rule can still act after the renewal finds nothing.
	book(l, 5, 95, -1);
	ai->check_lines();
	const std::vector<convoihandle_t> now = running(l);
	ASSERT_EQ(now.size(), 3u) << "the full line gets a third convoy of its own type";
	EXPECT_EQ(now.back()->front()->get_desc(), kinds->get("Old bus"));
}

// The stop and schedule tools on a road of the lines fixture: adding tiles
// to a schedule, replacing a stop in every schedule of a company, and
// handing stops and ways to the public service.

#include "keltool_stop.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "kelmesg.h"
#include "boden/wege/schiene.h"
#include "player/finance.h"
#include "support/lines_fixture.h"
#include "support/log_capture.h"

namespace {

class StopTools : public lines_test_t
{
protected:
	void SetUp() override
	{
		lines_test_t::SetUp();
		ASSERT_EQ(world().init_new_player(3, 1), nullptr);
		other = world().get_player(3);
		pub = world().get_public_player();
		ASSERT_NE(other, nullptr);
		ASSERT_NE(pub, nullptr);
		env_t::networkmode = false;
		toll = add_type("toll", road_wt, 80);
	}

	void TearDown() override
	{
		env_t::networkmode = false;
		lines_test_t::TearDown();
	}

	// A road of an owner on row 3 from x = 1 to x = 6.
	void owned_road(player_t *owner)
	{
		for(sint16 x = 1; x <= 6; x++) {
			build<strasse_t>(koord(x, 3), toll, x == 1 ? ribi_t::east : x == 6 ? ribi_t::west : ribi_t::eastwest, owner);
		}
	}

	static std::vector<koord3d> entries(const schedule_t *s)
	{
		std::vector<koord3d> v;
		for(const schedule_entry_t &e : s->entries) {
			v.push_back(e.pos);
		}
		return v;
	}

	// Both clicks of the stop mover for a company; the second click's result.
	const char *move_stop(player_t *player, koord3d from, koord3d to)
	{
		tool_stop_mover_t mover;
		mover.flags = TOOL_FLAG_LOCAL;
		mover.init(player);
		const char *first = mover.work(player, from);
		EXPECT_TRUE(first == nullptr || *first == 0) << first;
		const char *result = mover.work(player, to);
		mover.exit(player);
		return result;
	}

	static sint64 balance(const player_t *p) { return p->get_finance()->get_account_balance(); }
	static sint64 upkeep(const player_t *p) { return p->get_finance()->get_maintenance(TT_ALL); }

	player_t *other = nullptr;
	player_t *pub = nullptr;
	const way_desc_t *toll = nullptr;
};

} // namespace


// The schedule tools add the clicked tile, the add tool at the end and the
// insert tool before the current entry; positions without ground change
// nothing. The parameter text is never taken for a schedule.
TEST_F(StopTools, ScheduleToolsAddTheClickedTileToTheirSchedule)
{
	schedule_t *s = road_schedule({ 2, 5 }, 1);
	tool_schedule_add_t add;
	tool_schedule_ins_t ins;
	add.set_schedule(s);
	ins.set_schedule(s);
	EXPECT_EQ(add.work(company, pos(7)), nullptr);
	EXPECT_EQ(entries(s), (std::vector<koord3d>{ pos(2), pos(5), pos(7) }));
	EXPECT_EQ(ins.work(company, pos(3)), nullptr);
	EXPECT_EQ(entries(s), (std::vector<koord3d>{ pos(2), pos(3), pos(5), pos(7) }));

	for(const koord3d &off : { koord3d(-1, 1, 0), koord3d(8, 1, 0), koord3d(2, 1, 5), koord3d(2, 200, 0) }) {
		EXPECT_EQ(add.work(company, off), nullptr) << off.get_str();
	}
	EXPECT_EQ(s->get_count(), 4);
	// Grass is no place for a road stop.
	EXPECT_STREQ(add.work(company, ground(koord(3, 5))->get_pos()), s->get_error_msg());
	EXPECT_EQ(s->get_count(), 4);

	// Without a schedule a text does not become one.
	tool_schedule_add_t unset;
	unset.default_param = "0|1|2,1,0,0,0|";
	log_capture_t log;
	EXPECT_EQ(unset.work(company, pos(2)), nullptr);
	EXPECT_TRUE(log.contains("Schedule is (null), doing nothing"));
	delete s;
}


// A waypoint on another company's road or a stop of another company is
// refused; public roads and public stops are open to everyone.
TEST_F(StopTools, ScheduleToolsRefuseWaysAndStopsOfOtherCompanies)
{
	owned_road(other);
	stop(2, other);
	stop(4, pub);
	schedule_t *s = new truck_schedule_t();
	tool_schedule_add_t add;
	add.set_schedule(s);
	const std::string not_yours = "Das Feld gehoert\neinem anderen Spieler\n";
	EXPECT_EQ(std::string(add.work(company, ground(koord(3, 3))->get_pos())), not_yours);
	EXPECT_EQ(std::string(add.work(company, pos(2))), not_yours);
	EXPECT_EQ(s->get_count(), 0);
	EXPECT_EQ(add.work(other, ground(koord(3, 3))->get_pos()), nullptr);
	EXPECT_EQ(add.work(company, pos(4)), nullptr);
	EXPECT_EQ(add.work(company, pos(6)), nullptr) << "the road of row 1 has no owner";
	EXPECT_EQ(s->get_count(), 3);

	for(sint16 x = 1; x <= 6; x++) {
		ground(koord(x, 3))->get_weg(road_wt)->set_owner(pub);
	}
	EXPECT_EQ(add.work(company, ground(koord(3, 3))->get_pos()), nullptr);
	EXPECT_EQ(s->get_count(), 4);
	delete s;
}


// Moving a road stop: every own schedule entry at the clicked tile goes to
// the new stop, convoys change their registration, equal neighbours
// merge; convoys on a line change only through it, other companies never.
TEST_F(StopTools, TheStopMoverReplacesTheStopInOwnSchedules)
{
	const halthandle_t from = stop(2, company), to = stop(6, company), middle = stop(4, company);
	const convoihandle_t own = convoy({ "Bus" });
	ASSERT_TRUE(own->set_schedule(road_schedule({ 2, 4, 6 })));
	const convoihandle_t foreign = convoy({ "Bus" }, other);
	ASSERT_TRUE(foreign->set_schedule(road_schedule({ 2, 4 })));
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	set_stops(line, { 4, 2 });
	const convoihandle_t on_line = convoy({ "Bus" });
	on_line->set_line(line);
	ASSERT_FALSE(convoys_of(from).empty());

	EXPECT_EQ(move_stop(company, pos(2), pos(6)), nullptr);
	// 6, 4, 6 loses the repeat at the wrap.
	EXPECT_EQ(entries(own->get_schedule()), (std::vector<koord3d>{ pos(4), pos(6) }));
	EXPECT_EQ(entries(line->get_schedule()), (std::vector<koord3d>{ pos(4), pos(6) }));
	EXPECT_EQ(entries(on_line->get_schedule()), (std::vector<koord3d>{ pos(4), pos(6) }));
	EXPECT_EQ(entries(foreign->get_schedule()), (std::vector<koord3d>{ pos(2), pos(4) }));
	const std::vector<convoihandle_t> at_from = convoys_of(from);
	EXPECT_EQ(std::count(at_from.begin(), at_from.end(), own), 0);
	const std::vector<convoihandle_t> at_to = convoys_of(to);
	EXPECT_EQ(std::count(at_to.begin(), at_to.end(), own), 1);
	const std::vector<linehandle_t> lines_from = lines_of(from);
	EXPECT_EQ(std::count(lines_from.begin(), lines_from.end(), line), 0);
	(void)middle;
	on_line->destroy();
}


// The mover goes from stop to stop or from waypoint to waypoint, only on
// ground with a way, and only to stops the company may use.
TEST_F(StopTools, TheStopMoverRefusesMixedAndForeignTargets)
{
	stop(2, company);
	stop(5, other);
	const convoihandle_t own = convoy({ "Bus" });
	ASSERT_TRUE(own->set_schedule(road_schedule({ 2, 3 })));
	const struct
	{
		koord3d from, to;
		const char *error;
	} cases[] = {
		{ pos(2), pos(6), "Can only move from halt to halt or waypoint to waypoint." },
		{ pos(3), pos(2), "Can only move from halt to halt or waypoint to waypoint." },
		// Another company's stop is none the company can use.
		{ pos(2), pos(5), "Can only move from halt to halt or waypoint to waypoint." },
		{ pos(3), koord3d(3, 5, 0), "No suitable ground!" },
		{ pos(2), koord3d(2, 1, 7), "" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.to.get_str());
		const char *result = move_stop(company, c.from, c.to);
		ASSERT_NE(result, nullptr);
		EXPECT_STREQ(result, c.error);
		EXPECT_EQ(entries(own->get_schedule()), (std::vector<koord3d>{ pos(2), pos(3) }));
	}
	// Waypoint to waypoint.
	EXPECT_EQ(move_stop(company, pos(3), pos(7)), nullptr);
	EXPECT_EQ(entries(own->get_schedule()), (std::vector<koord3d>{ pos(2), pos(7) }));
}


// A company hands its stop to the public service; another company's stop
// can be taken over neither with shift nor with ctrl, a public one can.
TEST_F(StopTools, StopsAreMadePublicAndOnlyPublicStopsAreTakenOver)
{
	const halthandle_t own = stop(2, company), theirs = stop(5, other);
	tool_make_stop_public_t tool;
	EXPECT_EQ(tool.work(company, pos(2)), nullptr);
	EXPECT_EQ(own->get_owner(), pub);
	// Another company's stop is not made public by this company.
	EXPECT_EQ(tool.work(company, pos(5)), nullptr);
	EXPECT_EQ(theirs->get_owner(), other);

	for(uint8 f : { (uint8)TOOL_FLAG_SHIFT, (uint8)TOOL_FLAG_CTRL }) {
		SCOPED_TRACE(f);
		tool.flags = f;
		EXPECT_STREQ(tool.work(company, pos(5)), "Das Feld gehoert\neinem anderen Spieler\n");
		EXPECT_EQ(theirs->get_owner(), other);
	}
	tool.flags = TOOL_FLAG_SHIFT;
	EXPECT_EQ(tool.work(company, pos(2)), nullptr);
	EXPECT_EQ(own->get_owner(), company);
	// Shift on a plain way does nothing.
	EXPECT_EQ(tool.work(company, pos(7)), nullptr);
	EXPECT_STREQ(tool.work(company, koord3d(1, 1, 9)), "No suitable ground!");
}


// A way made public moves its maintenance to the public service, and the
// company pays the months of it the settings ask, scaled to the month.
TEST_F(StopTools, AWayMadePublicMovesItsMaintenanceAndIsPaidFor)
{
	w->configure(dir, "cost_make_public_months=12\n");
	owned_road(company);
	const sint64 months = world().get_settings().get_cost_make_public_months();
	ASSERT_EQ(months, 12);
	const sint64 e = toll->get_maintenance();
	ASSERT_GT(e, 0);
	const sint16 bits = world().get_settings().get_bits_per_month();
	const sint64 scaled = bits >= 18 ? e * months << (bits - 18) : (e * months) >> (18 - bits);
	tool_make_stop_public_t tool;
	const sint64 paid = balance(company), got = balance(pub);
	const sint64 own_upkeep = upkeep(company), public_upkeep = upkeep(pub);
	const koord3d at = ground(koord(3, 3))->get_pos();
	// In a network game the other players are told.
	world().get_message()->clear();
	env_t::networkmode = true;
	EXPECT_EQ(tool.work(company, at), nullptr);
	env_t::networkmode = false;
	ASSERT_EQ(world().get_message()->get_list().get_count(), 1u);
	EXPECT_EQ(std::string(world().get_message()->get_list().front()->msg), "(" + std::string(at.get_str()) + ") now public way.");
	EXPECT_EQ(ground(koord(3, 3))->get_weg(road_wt)->get_owner(), pub);
	EXPECT_EQ(upkeep(company), own_upkeep - e);
	EXPECT_EQ(upkeep(pub), public_upkeep + e);
	EXPECT_EQ(balance(company), paid - scaled);
	EXPECT_EQ(balance(pub), got + scaled);

	// Another company cannot give it away; the public service may not take
	// company ways while the setting forbids it.
	EXPECT_EQ(tool.work(other, ground(koord(4, 3))->get_pos()), nullptr);
	EXPECT_EQ(ground(koord(4, 3))->get_weg(road_wt)->get_owner(), company);
	w->configure(dir, "disable_make_way_public=1\n");
	ASSERT_TRUE(world().get_settings().get_disable_make_way_public());
	EXPECT_STREQ(tool.work(pub, ground(koord(4, 3))->get_pos()), "Not allowed to make publicly owned ways!");
	EXPECT_EQ(ground(koord(4, 3))->get_weg(road_wt)->get_owner(), company);
	EXPECT_EQ(tool.work(company, ground(koord(4, 3))->get_pos()), nullptr);
	EXPECT_EQ(ground(koord(4, 3))->get_weg(road_wt)->get_owner(), pub);
}


// Moving a rail stop moves the entries at every tile of the clicked
// platform; a road stop only those at the clicked tile.
TEST_F(StopTools, TheStopMoverTakesTheWholeRailPlatformButOneRoadTile)
{
	const way_desc_t *rail = add_type("rail", track_wt, 100);
	for(sint16 x = 0; x < 8; x++) {
		build<schiene_t>(koord(x, 5), rail, x == 0 ? ribi_t::east : x == 7 ? ribi_t::west : ribi_t::eastwest);
	}
	auto track = [&](sint16 x) { return ground(koord(x, 5))->get_pos(); };
	const halthandle_t platform = haltestelle_t::create(koord(2, 5), company);
	for(sint16 x = 2; x <= 4; x++) {
		platform->add_grund(ground(koord(x, 5)));
	}
	const halthandle_t target = haltestelle_t::create(koord(6, 5), company);
	target->add_grund(ground(koord(6, 5)));

	const convoihandle_t train = convoy({ "Train" });
	schedule_t *s = new train_schedule_t();
	for(sint16 x : { 2, 0, 4, 7 }) {
		ASSERT_TRUE(s->append(ground(koord(x, 5))));
	}
	ASSERT_TRUE(train->set_schedule(s));
	EXPECT_EQ(move_stop(company, track(3), track(6)), nullptr);
	EXPECT_EQ(entries(train->get_schedule()), (std::vector<koord3d>{ track(6), track(0), track(6), track(7) }));

	// A bus stop of two road tiles: only the clicked tile's entries move.
	const halthandle_t bus_stop = stop(2, company);
	bus_stop->add_grund(road(3));
	stop(6, company);
	const convoihandle_t bus = convoy({ "Bus" });
	ASSERT_TRUE(bus->set_schedule(road_schedule({ 2, 5, 3, 7 })));
	EXPECT_EQ(move_stop(company, pos(2), pos(6)), nullptr);
	EXPECT_EQ(entries(bus->get_schedule()), (std::vector<koord3d>{ pos(6), pos(5), pos(3), pos(7) }));
}

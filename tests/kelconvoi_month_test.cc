// A convoy at the month's end, withdrawn, sent to a depot, and changed by
// the convoy command tool, on a straight track of a small headless world.

#include "kelconvoi.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "keltool.h"
#include "keltool_command.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/schedule.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/test_world.h"
#include "support/track_vehicle.h"
#include "support/vehicle_kinds.h"

namespace {

// A track depot of a company, without a building.
struct own_depot_t : bahndepot_t
{
	own_depot_t(koord3d pos, player_t *owner) : bahndepot_t(pos, owner, nullptr) {}
	waytype_t get_waytype() const override { return track_wt; }
};

// The name "Loco" is the key that assemble() passes to kinds.get(), so renaming the kind means
// changing both places.
pak_vehicle_t loco_kind()
{
	pak_vehicle_t v = plain_vehicle_kind("Loco", track_wt);
	v.power = 800;
	v.gear = 64;
	v.weight = 40;
	v.topspeed = 100;
	v.len = 8;
	v.price = 10000;
	return v;
}

class ConvoyMonth : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 2;
	// The world is 16 by 5 tiles, so row 2 is the middle one and a track from column 1 to 14
	// leaves one free column at either end.
	static constexpr sint16 LAST = 14;

	void SetUp() override
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 5, o);
		owner = w->world().get_player(0);
		ASSERT_EQ(nullptr, w->world().init_new_player(3, 1));
		other = w->world().get_player(3);
		for(sint16 x = 1; x <= LAST; x++) {
			// Each tile's directions have to match its neighbours: tile 1 opens only to the east,
			// tile 14 only to the west, and the tiles between them open both ways, so no track
			// leads onto bare ground.
			const ribi_t::ribi r = x == 1 ? ribi_t::east : x == LAST ? ribi_t::west : ribi_t::eastwest;
			ground(x)->neuen_weg_bauen(new schiene_t(), r, owner);
		}
		windows = std::make_unique<fake_window_services_t>();
		// The hook keeps only the text of each news window. Tests read it from `news` to see what
		// a command reported to the player.
		windows->on_show_news_window = [this](const char *text, koord, image_id, uint32, bool) { news.push_back(text); };
	}
	void TearDown() override
	{
		// Convoys still bound are destroyed first, then the halts, while the window services and
		// the world they were used with still exist. The world goes last.
		for(convoi_t *c : convoys) {
			if(c->self_handle().is_bound()) {
				c->destroy();
			}
		}
		haltestelle_t::destroy_all();
		windows.reset();
		w.reset();
	}

	grund_t *ground(sint16 x) const { return w->surface(koord(x, ROW)); }

	own_depot_t *depot_at(sint16 x, player_t *p)
	{
		auto *d = new own_depot_t(ground(x)->get_pos(), p);
		ground(x)->obj_add(d);
		return d;
	}

	// A convoy of the owner with one locomotive and a schedule to the
	// tiles, standing on tile 1 in state INITIAL.
	convoi_t *assemble(std::initializer_list<sint16> entries)
	{
		convoi_t *cnv = new convoi_t(owner);
		convoys.push_back(cnv);
		// a cleared track lets it start again at 77
		auto *v = new track_vehicle_t(ground(1)->get_pos(), kinds.get("Loco"), owner, &open, 77);
		v->set_flag(obj_t::not_on_map);
		cnv->add_vehikel(v);
		// Tile 1 is named as the home depot whether or not a depot stands there. A test that needs
		// a real one calls depot_at(1, owner) as well.
		cnv->set_home_depot(ground(1)->get_pos());
		schedule_t *s = new train_schedule_t();
		for(sint16 x : entries) {
			EXPECT_TRUE(s->append(ground(x))) << x;
		}
		// The schedule is closed before it is handed over; a convoy with an open one would look
		// like one in EDIT_SCHEDULE to the checks on is_editing_finished().
		s->finish_editing();
		EXPECT_TRUE(cnv->set_schedule(s));
		return cnv;
	}

	// A convoy driving on the track, out of the depot.
	convoi_t *driving(std::initializer_list<sint16> entries)
	{
		convoi_t *cnv = assemble(entries);
		cnv->start();
		// Both kinds of step are needed for each round, as in the running game. The limit of 200
		// rounds, 10000 time units in all, makes a convoy that never gets going fail the check
		// below instead of looping forever.
		for(int i = 0; i < 200 && cnv->get_state() != convoi_t::DRIVING; i++) {
			cnv->sync_step(50);
			cnv->step();
		}
		EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
		return cnv;
	}

	// Runs a convoy command as the tool does for `player` on this machine.
	void command(player_t *player, char letter, convoihandle_t cnv, const char *extra = nullptr)
	{
		tool_change_convoi_t tool;
		// default_param only points into this string, so `text` has to stay alive until init() has
		// returned.
		const std::string text = convoi_t::command_text(letter, cnv, extra);
		tool.default_param = text.c_str();
		tool.flags = TOOL_FLAG_LOCAL;
		// init() is expected to return false for refused commands too, so this says nothing about
		// success. Callers have to look at the convoy itself.
		EXPECT_FALSE(tool.init(player));
	}

	vehicle_kinds_t kinds{ { loco_kind() } };
	std::unique_ptr<test_world_t> w;
	std::unique_ptr<fake_window_services_t> windows;
	std::vector<std::string> news;
	player_t *owner = nullptr;
	player_t *other = nullptr;
	std::vector<convoi_t *> convoys;
	// Vehicles get the address of this flag from assemble(), so changing it also affects convoys
	// that are already built and driving.
	bool open = true;
};

}


TEST_F(ConvoyMonth, CommandTextsCarryTheLetterTheNumberAndAnyExtraText)
{
	const convoihandle_t cnv = assemble({ 5 })->self_handle();
	const std::string id = std::to_string(cnv.get_id());
	EXPECT_EQ(convoi_t::command_text('g', cnv, "x"), "g," + id + ",x");
	// A null and an empty extra text both leave out the second comma, so the receiver sees no
	// empty argument.
	EXPECT_EQ(convoi_t::command_text('d', cnv, nullptr), "d," + id);
	EXPECT_EQ(convoi_t::command_text('d', cnv, ""), "d," + id);
}


TEST_F(ConvoyMonth, TheMonthMovesEveryColumnBackAndClearsTheCurrentMonth)
{
	convoi_t *cnv = assemble({ 5 });
	for(int column = 0; column < MAX_CONVOI_COST; column++) {
		// Every column gets its own non-zero amount, 1 in column 0, 2 in column 1 and so on, so a
		// value that lands in the wrong column or is lost shows up.
		cnv->book(column + 1, column);
	}
	cnv->new_month();
	for(int column = 0; column < MAX_CONVOI_COST; column++) {
		EXPECT_EQ(cnv->get_financial_history(0, column), 0) << column;
		// No leg was driven: the month's top speed is 0.
		EXPECT_EQ(cnv->get_financial_history(1, column), column == CONVOI_MAXSPEED ? 0 : column + 1) << column;
	}
	// The booked amounts are in month 1 by now. They reach the last month after MAX_MONTHS - 2
	// more shifts, and the two shifts left over push them out of the table.
	for(int i = 0; i < convoi_t::MAX_MONTHS; i++) {
		cnv->new_month();
	}
	EXPECT_EQ(cnv->get_financial_history(convoi_t::MAX_MONTHS - 1, CONVOI_PROFIT), 0) << "month 11 is dropped";
}


TEST_F(ConvoyMonth, WaitingStatesEscalateOncePerMonthAndReportTheStuckOnes)
{
	// Each row gives the state before the month, whether the track ahead is clear, the state after
	// it and the number of problem reports. The first month of waiting is silent and the second
	// reports. After that the two chains differ: CAN_START_TWO_MONTHS reports again every month,
	// WAITING_FOR_CLEARANCE_TWO_MONTHS stays quiet.
	const struct {
		convoi_t::states from;
		bool way_open;
		convoi_t::states to;
		int reports;
	} cases[] = {
		{ convoi_t::NO_ROUTE, true, convoi_t::NO_ROUTE, 1 },
		{ convoi_t::WAITING_FOR_CLEARANCE, false, convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, 0 },
		{ convoi_t::WAITING_FOR_CLEARANCE, true, convoi_t::DRIVING, 0 },
		{ convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, true, convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, 1 },
		{ convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, true, convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS, 0 },
		{ convoi_t::CAN_START, true, convoi_t::CAN_START_ONE_MONTH, 0 },
		{ convoi_t::CAN_START_ONE_MONTH, true, convoi_t::CAN_START_TWO_MONTHS, 1 },
		{ convoi_t::CAN_START_TWO_MONTHS, true, convoi_t::CAN_START_TWO_MONTHS, 1 },
		{ convoi_t::DRIVING, true, convoi_t::DRIVING, 0 },
	};
	// One convoy serves all the rows. This works because state, speed, track flag and log capture
	// are set afresh for each row, so nothing carries over from the row before.
	convoi_t *cnv = driving({ LAST });
	for(const auto &c : cases) {
		open = c.way_open;
		cnv->set_state(c.from);
		// A speed of 5 differs from the restart speed of 77, so the check below can tell that the
		// speed was really replaced.
		cnv->set_akt_speed(5);
		log_capture_t log;
		cnv->new_month();
		EXPECT_EQ(cnv->get_state(), c.to) << convoi_t::state_names[c.from];
		EXPECT_EQ(log.count("report_vehicle_problem"), c.reports) << convoi_t::state_names[c.from];
		if(c.from == convoi_t::WAITING_FOR_CLEARANCE && c.way_open) {
			EXPECT_EQ(cnv->get_akt_speed(), 77) << "the restart speed is taken";
		}
	}
}


TEST_F(ConvoyMonth, AConvoyWithoutVehiclesRemovesItselfAtTheMonth)
{
	// It is made directly and not by assemble(), so it is not in `convoys`, and TearDown() does
	// not touch the pointer after the month has removed the convoy.
	convoi_t *cnv = new convoi_t(owner);
	const convoihandle_t h = cnv->self_handle();
	// The world's month goes through every convoy even when one of them
	// leaves the list on the way.
	convoi_t *kept = assemble({ 5 });
	w->world().new_month();
	EXPECT_FALSE(h.is_bound());
	EXPECT_TRUE(kept->self_handle().is_bound());
}


TEST_F(ConvoyMonth, WithdrawingKeepsAConvoyInItsDepotAndEndsAnEmptyOneOnTheWay)
{
	depot_at(1, owner);
	convoi_t *in_depot = assemble({ 5 });
	// Loading is switched off beforehand to show that the refused withdrawal clears this flag as
	// well as its own.
	in_depot->set_no_load(true);
	in_depot->set_withdraw(true);
	EXPECT_TRUE(in_depot->self_handle().is_bound());
	EXPECT_FALSE(in_depot->get_withdraw());
	EXPECT_FALSE(in_depot->get_no_load());

	convoi_t *away = driving({ LAST });
	away->set_withdraw(false);
	EXPECT_EQ(away->get_state(), convoi_t::DRIVING);
	away->set_withdraw(true);
	EXPECT_EQ(away->get_state(), convoi_t::SELF_DESTRUCT);
	EXPECT_EQ(away->get_wait_lock(), 0);
}


TEST_F(ConvoyMonth, SentToADepotTheNearestOwnOneOfItsKindBecomesTheCurrentEntry)
{
	convoi_t *cnv = driving({ LAST, 8 });
	// Tile 5 is the first from which a depot four tiles to the west still stands on the track, at
	// tile 1.
	for(int i = 0; i < 2000 && cnv->get_pos().x < 5; i++) {
		cnv->sync_step(50);
		cnv->step();
	}
	const koord3d pos = cnv->get_pos();
	ASSERT_EQ(pos.x, 5);
	// Another company's depot right beside it does not count; of two at the
	// same route length the one built first is taken.
	depot_at((sint16)(pos.x + 1), other);
	// With the convoy on tile 5 the own depots stand on tiles 9 and 1, both four tiles away. The
	// order of these two calls decides the result, so swapping them would make tile 1 the expected
	// one.
	depot_at((sint16)(pos.x + 4), owner);
	depot_at((sint16)(pos.x - 4), owner);

	const uint8 before = cnv->get_schedule()->get_count();
	EXPECT_STREQ(cnv->send_to_depot(false), "Convoi has been sent\nto the nearest depot\nof appropriate type.\n");
	const schedule_t *s = cnv->get_schedule();
	ASSERT_EQ(s->get_count(), before + 1);
	const koord3d chosen = s->get_current_entry().pos;
	EXPECT_EQ(chosen, ground((sint16)(pos.x + 4))->get_pos());
}


TEST_F(ConvoyMonth, SendingToADepotWithoutAnyOwnDepotChangesNothing)
{
	convoi_t *cnv = driving({ LAST });
	depot_at(LAST - 1, other);
	command(owner, 'd', cnv->self_handle());
	// The command fails as a whole: the schedule keeps its single entry, and the player hears of
	// it through exactly one news window.
	EXPECT_EQ(cnv->get_schedule()->get_count(), 1);
	ASSERT_EQ(news.size(), 1u);
	EXPECT_NE(news[0].find("not found"), std::string::npos) << news[0];
}


TEST_F(ConvoyMonth, CommandsChangeTheConvoyOfTheirOwnCompany)
{
	convoi_t *cnv = driving({ LAST });
	const convoihandle_t h = cnv->self_handle();

	command(owner, 'n', h);
	EXPECT_TRUE(cnv->get_no_load());
	command(owner, 'n', h);
	EXPECT_FALSE(cnv->get_no_load());

	// The plan has two entries where the convoy's schedule has one, so the count shows whether it
	// was taken over.
	const std::string plan = std::string("0|") + std::to_string((int)cnv->get_schedule()->get_type()) + "|"
		+ ground(9)->get_pos().get_str() + ",0,0|" + ground(LAST)->get_pos().get_str() + ",0,0|";
	command(owner, 'g', h, plan.c_str());
	ASSERT_EQ(cnv->get_schedule()->get_count(), 2);
	EXPECT_EQ(cnv->get_schedule()->entries[0].pos, ground(9)->get_pos());
	EXPECT_TRUE(cnv->get_schedule()->is_editing_finished());
	// A text that does not read leaves the schedule.
	command(owner, 'g', h, "garbage");
	EXPECT_EQ(cnv->get_schedule()->get_count(), 2);

	// This comes after the schedule commands because state 1 opens the schedule for editing, which
	// would upset the checks above.
	command(owner, 's', h, "1");
	EXPECT_EQ(cnv->get_state(), convoi_t::EDIT_SCHEDULE);
	EXPECT_FALSE(cnv->get_schedule()->is_editing_finished());

	// On the way, 'x' only marks the convoy with SELF_DESTRUCT and the object lives on. In a depot
	// it is gone at once, as the depot test below shows.
	command(owner, 'x', h);
	EXPECT_EQ(cnv->get_state(), convoi_t::SELF_DESTRUCT);
}


TEST_F(ConvoyMonth, ForgedCommandsForeignConvoysAndIllegalStatesChangeNothing)
{
	convoi_t *cnv = driving({ LAST });
	const convoihandle_t h = cnv->self_handle();
	const uint8 count = cnv->get_schedule()->get_count();
	const std::string plan = std::string("0|") + std::to_string((int)cnv->get_schedule()->get_type()) + "|"
		+ ground(9)->get_pos().get_str() + ",0,0|";
	for(char letter : { 'd', 'f', 'g', 'n', 's', 'w', 'x' }) {
		// 'g' and 's' get arguments that would be valid from the owner, so a refusal comes from
		// the wrong company and not from a malformed text.
		command(other, letter, h, letter == 'g' ? plan.c_str() : letter == 's' ? "1" : nullptr);
		ASSERT_TRUE(h.is_bound()) << letter;
		EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING) << letter;
		EXPECT_EQ(cnv->get_schedule()->get_count(), count) << letter;
		EXPECT_FALSE(cnv->get_no_load()) << letter;
		EXPECT_FALSE(cnv->get_withdraw()) << letter;
	}

	// A state outside 1..16 is ignored.
	for(const char *state : { "0", "17", "-1", "65537", "x" }) {
		// 0 and 17 lie just outside the range, and "x" is no number. 65537 is 65536 + 1, so cut to
		// 16 bits it would become the legal state 1.
		command(owner, 's', h, state);
		EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING) << state;
	}

	// A number beyond the handles does not wrap into this convoy's.
	tool_change_convoi_t tool;
	// Cut to 16 bits, 65536 plus the number is the number again; for 1 it is 65537, which would
	// become 1. The text is put together by hand because command_text() takes only a real handle.
	const std::string wrapped = "x," + std::to_string(65536 + h.get_id());
	tool.default_param = wrapped.c_str();
	EXPECT_FALSE(tool.init(owner));
	EXPECT_TRUE(h.is_bound());
	EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
}


TEST_F(ConvoyMonth, TheStateCommandSetsEveryStateFromOneToSixteen)
{
	struct state_case_t
	{
		convoi_t::states from;
		const char *arg;
		convoi_t::states to;
	};
	// The arguments are the numeric values of the states: 1 is EDIT_SCHEDULE, 5 is NO_ROUTE, 12 is
	// SELF_DESTRUCT. The row with 7 asks for the state the convoy is already in.
	const state_case_t cases[] = {
		{ convoi_t::INITIAL, "5", convoi_t::NO_ROUTE },
		{ convoi_t::NO_ROUTE, "3", convoi_t::DUMMY4 },
		{ convoi_t::NO_ROUTE, "16", convoi_t::ENTERING_DEPOT },
		{ convoi_t::DRIVING, "1", convoi_t::EDIT_SCHEDULE },
		{ convoi_t::LOADING, "7", convoi_t::LOADING },
		{ convoi_t::DRIVING, "12", convoi_t::SELF_DESTRUCT },
	};
	for(const state_case_t &c : cases) {
		convoi_t *cnv = driving({ LAST });
		const convoihandle_t h = cnv->self_handle();
		// The state is forced onto a convoy whose vehicles are on the track. That is why INITIAL
		// accepts a command here, while the freshly assembled convoy at the end refuses it in the
		// same state.
		cnv->set_state(c.from);
		command(owner, 's', h, c.arg);
		ASSERT_TRUE(h.is_bound()) << c.arg;
		EXPECT_EQ(cnv->get_state(), c.to) << convoi_t::state_names[c.from] << " " << c.arg;
		// The schedule must be open exactly when the convoy ends up in EDIT_SCHEDULE, and closed
		// in all other rows.
		EXPECT_EQ(!cnv->get_schedule()->is_editing_finished(), c.to == convoi_t::EDIT_SCHEDULE) << c.arg;
		// the convoy runs on from the state it was given (a convoy that is to
		// destroy itself is left to the fixture's end)
		for(int i = 0; i < 20 && cnv->get_state() != convoi_t::SELF_DESTRUCT; i++) {
			cnv->sync_step(50);
			cnv->step();
		}
	}
	// a convoy whose vehicles are not on the map yet takes no state
	convoi_t *waiting = assemble({ LAST });
	command(owner, 's', waiting->self_handle(), "5");
	EXPECT_EQ(waiting->get_state(), convoi_t::INITIAL);
}


TEST_F(ConvoyMonth, AConvoyInItsDepotIsNotPutIntoAnotherStateAndIsSoldByX)
{
	own_depot_t *depot = depot_at(1, owner);
	const convoihandle_t cnv = depot->add_convoi(false);
	// A convoy without vehicles cannot take a schedule or a line.
	command(owner, 'g', cnv, "0|1|");
	command(owner, 's', cnv, "1");
	EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);
	command(owner, 'x', cnv);
	EXPECT_FALSE(cnv.is_bound());
	EXPECT_EQ(depot->convoi_count(), 0u);
}


TEST_F(ConvoyMonth, TheLineCommandJoinsOnlyAnOwnLineOfTheSameKindAtTheGivenIndex)
{
	convoi_t *cnv = driving({ LAST });
	const convoihandle_t h = cnv->self_handle();
	// The plan is always a train schedule with three stops, whatever the line type, so the truck
	// line below differs from the convoy's own kind by its type alone. The plan still belongs to
	// the lambda, which frees it once the line is made.
	auto line_of = [this](player_t *p, int type) {
		schedule_t *plan = new train_schedule_t();
		for(sint16 x : { 4, 8, 12 }) {
			EXPECT_TRUE(plan->append(ground(x)));
		}
		plan->finish_editing();
		const linehandle_t l = p->get_line_list().create_line(type, p, plan);
		delete plan;
		return l;
	};
	const linehandle_t own = line_of(owner, kelline_t::trainline);
	const linehandle_t foreign = line_of(other, kelline_t::trainline);
	const linehandle_t roads = line_of(owner, kelline_t::truckline);
	const std::string own_id = std::to_string(own.get_id());

	// The refusals come before any successful join, so an unbound line proves that the command did
	// nothing.
	for(const linehandle_t &refused : { foreign, roads }) {
		command(owner, 'l', h, std::to_string(refused.get_id()).c_str());
		EXPECT_FALSE(cnv->get_line().is_bound());
		EXPECT_EQ(cnv->get_schedule()->get_count(), 1);
	}
	command(other, 'l', h, own_id.c_str());
	EXPECT_FALSE(cnv->get_line().is_bound()) << "another company may not move the convoy to a line";

	// The three stops have the indices 0 to 2: 1 is taken as it is, 200 is limited to 2, and a
	// missing index gives 0. The last row starts from stop 2, so it also shows that a missing
	// index does not keep the current stop.
	const struct { const char *index; uint8 current; } cases[] = {
		{ ",1", 1 },
		{ ",200", 2 },
		{ "", 0 },
	};
	for(const auto &c : cases) {
		command(owner, 'l', h, (own_id + c.index).c_str());
		ASSERT_EQ(cnv->get_line(), own) << c.index;
		EXPECT_EQ(cnv->get_schedule()->get_count(), 3) << c.index;
		EXPECT_EQ(cnv->get_schedule()->get_current_stop(), c.current) << c.index;
		EXPECT_TRUE(cnv->get_schedule()->is_editing_finished()) << c.index;
	}
	cnv->unset_line();
}


TEST_F(ConvoyMonth, TheWithdrawCommandTogglesWithdrawingAndLoading)
{
	depot_at(1, owner);
	convoi_t *cnv = assemble({ 5 });
	const convoihandle_t h = cnv->self_handle();
	// In its depot it is not withdrawn.
	command(owner, 'w', h);
	ASSERT_TRUE(h.is_bound());
	EXPECT_FALSE(cnv->get_withdraw());
	EXPECT_FALSE(cnv->get_no_load());

	convoi_t *away = driving({ LAST });
	// One command switches both flags on together, and the convoy, being empty and outside a
	// depot, goes straight to SELF_DESTRUCT.
	command(owner, 'w', away->self_handle());
	EXPECT_TRUE(away->get_withdraw());
	EXPECT_TRUE(away->get_no_load());
	EXPECT_EQ(away->get_state(), convoi_t::SELF_DESTRUCT);
}

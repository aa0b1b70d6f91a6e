// Rail vehicles: block reservation, the tiles a train may use, their costs,
// the platform a train may stop at, and where it may enter a tile.

#include "vehicle/rail_vehicle.h"

#include <vector>

#include <gtest/gtest.h>

#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "descriptor/vehicle_desc.h"
#include "support/savegame_file.h"
#include "vehicle/rail_fixture.h"

namespace {

// The value block_reserver() is expected to report for a signal or a crossing when the stretch it
// looked at has none.
constexpr uint16 NONE = convoi_t::INVALID_INDEX;

// A straight track along row 2 from x = 1 to x = 12: route index i is the
// tile x = i + 1.
class RailReservation : public rail_test_t
{
protected:
	// The convoy's own train stands on route index 0, and its route covers all 12 tiles of the
	// row, indices 0 to 11. The second train stands at (14, 4), away from the row, so it affects a
	// case only through the tiles that hold() reserves for it.
	void SetUp() override
	{
		make_world(16, 6);
		lay(row(2, 1, 12));
		cnv = train({ "Loco" }, koord(1, 2));
		give_route(cnv, row(2, 1, 12));
		other = train({ "Loco" }, koord(14, 4));
	}
	// Reserves single tiles directly, without block_reserver(), so that a case can start from gaps
	// and foreign holds. A refused reservation is a fatal failure, which leaves only this helper:
	// the calling test goes on, already marked as failed.
	void hold(convoi_t *c, std::initializer_list<uint32> route_indices)
	{
		for(uint32 i : route_indices) {
			ASSERT_TRUE(track(koord((sint16)(i + 1), 2))->reserve(c->self_handle(), ribi_t::none));
		}
	}
	convoi_t *cnv = nullptr;
	convoi_t *other = nullptr;
};

} // namespace


// Each case is one reserving call on the same convoy and row, so each must begin without
// reservations and end without signals. With signals at 5 and 8, start 1 and count 1, tiles 1 to 8
// are reserved, signal 5 is switched to clear, signal 8 stays at danger and is reported as the
// next one, and the reservation index becomes 9.
TEST_F(RailReservation, ReservesBlockByBlock)
{
	struct case_t
	{
		const char *what;
		std::vector<uint32> signals;   // route indices with a signal
		sint32 other_holds;            // a route index held by another convoy, or -1
		std::vector<uint32> held_before;
		// The first route index to reserve. A start of 0 still yields 1 to 11, because the train
		// itself stands on tile 0.
		uint16 start;
		// How many signals the reservation may run through before one ends it: 0 ends it at the
		// first signal, 1 at the second.
		sint32 count;
		bool ok;
		std::vector<uint32> held;      // by the convoy afterwards
		uint16 next_signal;
		// After success this is one past the last reserved tile, 12 when that tile is 11. A
		// refusal puts it back to the start, 1 here. A start of 12, equal to the number of tiles,
		// gives the last index, 11.
		uint16 reservation_index;
		std::vector<uint32> clear;     // signals switched to clear
	};
	const case_t cases[] = {
		{ "no signal: to the route's end", {}, -1, {}, 1, 0, true, indices(1, 11), NONE, 12, {} },
		{ "count 0: one block, its end signal unchanged", { 5, 8 }, -1, {}, 1, 0, true, indices(1, 5), 5, 6, {} },
		{ "count 1: through the first signal, ends at the second", { 5, 8 }, -1, {}, 1, 1, true, indices(1, 8), 8, 9, { 5 } },
		{ "the own tile is skipped", {}, -1, {}, 0, 0, true, indices(1, 11), NONE, 12, {} },
		{ "refused at k: nothing up to k stays", { 8 }, 6, { 2, 3 }, 1, 0, false, {}, NONE, 1, {} },
		{ "a start beyond the route", {}, -1, {}, 12, 0, false, {}, NONE, 11, {} },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Frees what the previous case left, whichever convoy holds it: the current holder is
		// passed back to unreserve(), so the loop need not know who it was.
		for(uint32 i = 1; i <= 11; i++) {
			track(koord((sint16)(i + 1), 2))->unreserve(track(koord((sint16)(i + 1), 2))->get_reserved_convoi());
		}
		for(uint32 s : c.signals) {
			place(koord((sint16)(s + 1), 2), ribi_t::eastwest, "Plain");
		}
		// The -1 has to be sorted out while the value is still signed; cast to uint32 it would
		// become a huge route index.
		if(c.other_holds >= 0) {
			hold(other, { (uint32)c.other_holds });
		}
		for(uint32 i : c.held_before) {
			hold(cnv, { i });
		}
		// Both start at 0 and not at NONE, so an expected NONE shows that the call really wrote
		// it.
		uint16 next_signal = 0, next_crossing = 0;
		EXPECT_EQ(front(cnv)->block_reserver(cnv->get_route(), c.start, next_signal, next_crossing, c.count, true, false), c.ok);
		EXPECT_EQ(held(cnv), c.held);
		// The next signal is compared only after success. The crossing below must read NONE even
		// when the reservation is refused.
		if(c.ok) {
			EXPECT_EQ(next_signal, c.next_signal);
		}
		EXPECT_EQ(next_crossing, NONE);
		EXPECT_EQ(cnv->get_next_reservation_index(), c.reservation_index);
		// In the refused case the convoy gives up tiles 1 to 5, including 2 and 3 which it held
		// before the call, but the tile that stopped it must stay with the other convoy.
		if(c.other_holds >= 0) {
			EXPECT_EQ(track(koord((sint16)(c.other_holds + 1), 2))->get_reserved_convoi(), other->self_handle());
		}
		// A signal passed within the count must be clear and the others still at danger. Each is
		// then taken off its tile and deleted, since the next case places its own.
		for(uint32 s : c.signals) {
			const bool clear = std::find(c.clear.begin(), c.clear.end(), s) != c.clear.end();
			EXPECT_EQ(signal_at(koord((sint16)(s + 1), 2))->get_state(), clear ? signal_t::clear : signal_t::danger) << s;
			signal_t *sig = signal_at(koord((sint16)(s + 1), 2));
			ground(koord((sint16)(s + 1), 2))->obj_remove(sig);
			delete sig;
		}
	}
}


// Freeing walks the route from index 1. Tiles 1 and 2 are not held and do not end the walk; 3, 4
// and 5 are freed. Index 6 belongs to the other convoy: there an unforced call stops, leaving 8
// and 9, while a forced one goes on and frees those too.
TEST_F(RailReservation, FreesToTheEndOfItsReservationOrEverything)
{
	const struct { const char *what; bool forced; std::vector<uint32> left; } cases[] = {
		{ "not forced: stops where its reservation ends", false, { 8, 9 } },
		{ "forced: every tile of the convoy to the route's end", true, {} },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		hold(cnv, { 3, 4, 5, 8, 9 });
		hold(other, { 6 });
		signal_t *sig = place(koord(5, 2), ribi_t::eastwest, "Plain");
		sig->set_aspect(signal_t::clear);
		uint16 next_signal = 0, next_crossing = 0;
		// With reserve set to false the call returns false although it freed tiles, so the result
		// is no sign of failure. The count exceeds the number of tiles on the route, so the signal
		// at index 4 cannot cut the walk short.
		EXPECT_FALSE(front(cnv)->block_reserver(cnv->get_route(), 1, next_signal, next_crossing, 100000, false, c.forced));
		EXPECT_EQ(held(cnv), c.left);
		EXPECT_EQ(track(koord(7, 2))->get_reserved_convoi(), other->self_handle());
		// A signal freed behind shows danger.
		EXPECT_EQ(sig->get_state(), signal_t::danger);
		EXPECT_EQ(cnv->get_next_reservation_index(), 1);
		ground(koord(5, 2))->obj_remove(sig);
		delete sig;
		track(koord(7, 2))->unreserve(other->self_handle());
		// Gives back what the unforced case left, so that the forced case starts from the same
		// holds.
		for(uint32 i : c.left) {
			track(koord((sint16)(i + 1), 2))->unreserve(cnv->self_handle());
		}
	}
}


// The shortest possible route. The reserving call succeeds with or without track on the tile; only
// the reservation itself tells the two cases apart.
TEST_F(RailReservation, ARouteOfOneTile)
{
	const struct { const char *what; koord tile; bool ok; } cases[] = {
		{ "with track", koord(5, 2), true },
		{ "without track", koord(5, 4), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		give_route(cnv, { c.tile });
		// Moves the vehicle's position off the route's only tile. Standing on it, the vehicle
		// would have the tile skipped as its own and nothing would be reserved.
		front(cnv)->set_pos(ground(koord(0, 0))->get_pos());
		uint16 s = 0, x = 0;
		EXPECT_TRUE(front(cnv)->block_reserver(cnv->get_route(), 0, s, x, 0, true, false));
		const schiene_t *t = track(c.tile);
		// track() gives null for the tile without track, so the pointer is tested before its
		// holder is read.
		EXPECT_EQ(t != nullptr && t->get_reserved_convoi() == cnv->self_handle(), c.ok);
		// A start at the count only moves the reservation end to the last
		// tile.
		EXPECT_FALSE(front(cnv)->block_reserver(cnv->get_route(), 1, s, x, 0, true, false));
		EXPECT_EQ(cnv->get_next_reservation_index(), 0);
		if(c.ok) {
			track(c.tile)->unreserve(cnv->self_handle());
		}
	}
}


// The train has a single vehicle, so its front vehicle is also its last, the one whose leaving
// frees the tile. No block is reserved beforehand: entering the tile is enough to reserve it and
// to count one convoy in the way's statistics.
TEST_F(RailReservation, TheLastVehicleFreesTheTileItLeaves)
{
	place(koord(4, 2), ribi_t::eastwest, "Plain")->set_aspect(signal_t::clear);
	rail_vehicle_t *v = front(cnv);
	v->clear_flag(obj_t::not_on_map);
	// Route index 3 is the tile x = 4, where the signal stands and which the vehicle enters next.
	give_route(cnv, row(2, 1, 12), 3);
	v->enter_tile(ground(koord(4, 2)));
	EXPECT_EQ(track(koord(4, 2))->get_reserved_convoi(), cnv->self_handle());
	EXPECT_EQ(track(koord(4, 2))->get_statistics(0, WAY_STAT_CONVOYS), 1);
	v->leave_tile();
	v->set_flag(obj_t::not_on_map);
	EXPECT_FALSE(track(koord(4, 2))->is_reserved());
	EXPECT_EQ(signal_at(koord(4, 2))->get_state(), signal_t::danger);
}


// --- the route searches' questions -------------------------------------------------------

namespace {

class RailTiles : public rail_test_t
{
protected:
	void SetUp() override
	{
		make_world(16, 8);
		lay(row(2, 1, 12));
	}
};

} // namespace


// A slower track costs more, and climbing adds the upslope cost: half speed costs 3 on the flat
// and 3 + 25 = 28 up the ramp. The ramp rises to the east, so the same tile taken westwards costs
// 3 again.
TEST_F(RailTiles, CostsBySpeedAndSlope)
{
	rail_vehicle_t v(ground(koord(1, 2))->get_pos(), kinds->get("Loco"), owner, nullptr);
	v.set_flag(obj_t::not_on_map);
	w->set_land(koord(3, 5), 0, slope_type(ribi_t::east));
	lay({ koord(2, 5), koord(3, 5), koord(4, 5) });
	const struct { const char *what; koord tile; uint16 limit; sint32 max_speed; ribi_t::ribi from; uint32 cost; } cases[] = {
		{ "as fast as the train", koord(4, 2), 100, 100, ribi_t::east, 1 },
		{ "half as fast", koord(4, 2), 50, 100, ribi_t::east, 3 },
		{ "limit 0", koord(4, 2), 0, 100, ribi_t::east, 4 },
		{ "half as fast up a ramp", koord(3, 5), 50, 100, ribi_t::east, 28 },
		{ "down the ramp", koord(3, 5), 50, 100, ribi_t::west, 3 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The limit is set anew for each case because several cases share one tile.
		track(c.tile)->set_max_speed(c.limit);
		EXPECT_EQ(v.get_cost(ground(c.tile), track(c.tile), c.max_speed, c.from), c.cost);
	}
	// Without a way the cost is 999, far above the dearest tile in the table.
	EXPECT_EQ(v.get_cost(ground(koord(4, 4)), nullptr, 100, ribi_t::east), 999u);
	EXPECT_EQ(v.get_cost_upslope(), 25u);
}


// Each obstacle has a tile of its own on the row, so a refusal there has a single cause. The plain
// tile x = 3 is the control: it admits the ordinary train from the start and the electric one only
// once it is electrified.
TEST_F(RailTiles, TileTestRefusesWhatTheTrainMayNotUse)
{
	convoi_t *cnv = train({ "Loco" }, koord(1, 2));
	convoi_t *electric = train({ "Electric" }, koord(1, 2));
	rail_vehicle_t *v = front(cnv);
	const koord open(3, 2), slow(4, 2), sign(5, 2), priv(6, 2), depot_tile(7, 2);
	track(slow)->set_max_speed(0);
	place<roadsign_t>(sign, ribi_t::eastwest, "MinSpeed");
	roadsign_t *p = place<roadsign_t>(priv, ribi_t::eastwest, "Private");
	// The sign's tick values act as its admission list here: with both at 0 this train is refused,
	// and setting ticks_ns to 1 admits it.
	p->set_ticks_ns(0);
	p->set_ticks_ew(0);
	depot(depot_tile)->set_owner(world().get_player(1));
	EXPECT_TRUE(v->check_next_tile(ground(open)));
	EXPECT_FALSE(v->check_next_tile(ground(koord(3, 4)))) << "no track";
	EXPECT_FALSE(v->check_next_tile(ground(slow))) << "speed limit 0";
	EXPECT_FALSE(v->check_next_tile(ground(sign))) << "a minimum speed above the train's";
	EXPECT_FALSE(v->check_next_tile(ground(priv))) << "a private way of another company";
	p->set_ticks_ns(1);
	EXPECT_TRUE(v->check_next_tile(ground(priv))) << "a private way that admits company 0";
	EXPECT_FALSE(v->check_next_tile(ground(depot_tile))) << "another company's depot";
	EXPECT_FALSE(front(electric)->check_next_tile(ground(open))) << "an electric train on a plain track";
	track(open)->set_electrify(true);
	EXPECT_TRUE(front(electric)->check_next_tile(ground(open)));
}


// Tram and Loco share one object type and waytype and differ only in the schedule they generate.
// The other three kinds take their type and waytype from their class, which is why they can be
// built here without a description.
TEST_F(RailTiles, SchedulesAndTypesOfTheKinds)
{
	struct case_t { const char *kind; waytype_t kind_wt; obj_t::typ typ; waytype_t wt; const char *schedule; };
	convoi_t *cnv = train({ "Loco" }, koord(1, 2));
	(void)cnv;
	rail_vehicle_t *tram = rail_vehicle_t::build(ground(koord(1, 2))->get_pos(), kinds->get("Tram"), owner, nullptr);
	rail_vehicle_t *loco = rail_vehicle_t::build(ground(koord(1, 2))->get_pos(), kinds->get("Loco"), owner, nullptr);
	for(rail_vehicle_t *v : { tram, loco }) {
		v->set_flag(obj_t::not_on_map);
		EXPECT_EQ(v->get_typ(), obj_t::rail_vehicle);
		EXPECT_EQ(v->get_waytype(), track_wt);
	}
	schedule_t *t = tram->generate_new_schedule();
	schedule_t *l = loco->generate_new_schedule();
	EXPECT_NE(dynamic_cast<tram_schedule_t *>(t), nullptr);
	// A cast to train_schedule_t would also accept an object of a derived class, so the loco's
	// schedule is first shown not to be a tram schedule.
	EXPECT_EQ(dynamic_cast<tram_schedule_t *>(l), nullptr);
	EXPECT_NE(dynamic_cast<train_schedule_t *>(l), nullptr);
	EXPECT_TRUE(t->empty());
	// The caller owns what generate_new_schedule() and build() return.
	delete t;
	delete l;
	delete tram;
	delete loco;

	const struct { rail_vehicle_t *v; obj_t::typ typ; waytype_t wt; } subclasses[] = {
		{ new monorail_vehicle_t(koord3d(1, 2, 0), nullptr, owner, nullptr), obj_t::monorail_vehicle, monorail_wt },
		{ new maglev_vehicle_t(koord3d(1, 2, 0), nullptr, owner, nullptr), obj_t::maglev_vehicle, maglev_wt },
		{ new narrowgauge_vehicle_t(koord3d(1, 2, 0), nullptr, owner, nullptr), obj_t::narrowgauge_vehicle, narrowgauge_wt },
	};
	for(const auto &c : subclasses) {
		c.v->set_flag(obj_t::not_on_map);
		EXPECT_EQ(c.v->get_typ(), c.typ);
		EXPECT_EQ(c.v->get_waytype(), c.wt);
		schedule_t *s = c.v->generate_new_schedule();
		EXPECT_EQ(s->get_waytype(), c.wt);
		delete s;
		delete c.v;
	}
	EXPECT_EQ(rail_vehicle_t::build(koord3d(1, 2, 0), nullptr, owner, nullptr), nullptr);
}


// --- where a train stops in a station -------------------------------------------------

TEST_F(RailTiles, ATrainTargetsOnlyTheFarEndOfAPlatformAsLongAsItself)
{
	// A platform of three tiles, x = 5..7, entered from the west.
	halthandle_t halt = stop(row(2, 5, 7));
	// A target_x of -1 matches none of the tiles 5 to 7, so each of them must be refused. The
	// 1-tile train would fit on any tile of the platform, yet only x = 7 counts, which keeps the
	// tiles behind it free.
	const struct { const char *what; std::vector<const char *> vehicles; sint16 target_x; } cases[] = {
		{ "a 4-tile train: no tile of the 3-tile platform", { "Loco", "Loco", "Loco", "Loco" }, -1 },
		{ "a 3-tile train: the far end", { "Loco", "Loco", "Loco" }, 7 },
		{ "a 1-tile train: the far end only", { "Loco" }, 7 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		convoi_t *cnv = train(c.vehicles, koord(1, 2));
		rail_probe_t *v = front(cnv);
		give_route(cnv, row(2, 1, 12));
		for(sint16 x = 5; x <= 7; x++) {
			// The second tile is the one the train comes from; x - 1 means it arrives from the
			// west, which makes x = 7 the far end.
			EXPECT_EQ(v->is_target(ground(koord(x, 2)), ground(koord((sint16)(x - 1), 2))), false) << "no target stop yet";
		}
		// A choose signal's search sets the target stop.
		v->aim(halt);
		for(sint16 x = 5; x <= 7; x++) {
			EXPECT_EQ(v->is_target(ground(koord(x, 2)), ground(koord((sint16)(x - 1), 2))), x == c.target_x) << x;
		}
		// Not from the far side (nothing of the platform lies behind), and
		// not a tile another convoy holds.
		if(c.target_x == 7) {
			// The first convoy of the list is the 4-tile train of the first case, which never gets
			// here itself. That case has to stay first: otherwise the holder could be the very
			// train under test, and the tile would not be held by another convoy.
			track(koord(7, 2))->reserve(convoys.front()->self_handle(), ribi_t::none);
			EXPECT_FALSE(v->is_target(ground(koord(7, 2)), ground(koord(6, 2))));
			track(koord(7, 2))->unreserve(convoys.front()->self_handle());
		}
		v->aim(halthandle_t());
	}
}


// --- records ------------------------------------------------------------------------------

TEST_F(RailTiles, RecordsOfEveryRailKindComeBackAsTheirClass)
{
	rail_vehicle_t::register_record_loaders();
	// One and the same vehicle is written for each entry, and the type handed to
	// load_from_record() alone decides which class comes back. Description and position must
	// survive whatever the class.
	const struct { obj_t::typ typ; waytype_t wt; } kinds_of_class[] = {
		{ obj_t::rail_vehicle, track_wt },
		{ obj_t::monorail_vehicle, monorail_wt },
		{ obj_t::maglev_vehicle, maglev_wt },
		{ obj_t::narrowgauge_vehicle, narrowgauge_wt },
	};
	rail_vehicle_t written(ground(koord(3, 2))->get_pos(), kinds->get("Loco"), owner, nullptr);
	written.set_flag(obj_t::not_on_map);
	for(const auto &c : kinds_of_class) {
		SCOPED_TRACE(c.typ);
		vehicle_t *back = nullptr;
		ASSERT_TRUE(write_then_read(dir.file("rail.sve"), loadsave_t::binary, "0.120.7.18",
			[&](loadsave_t &f) { written.rdwr_from_convoi(&f); },
			[&](loadsave_t &f) { back = vehicle_t::load_from_record(c.typ, &f, true, true); }));
		ASSERT_NE(back, nullptr);
		back->set_flag(obj_t::not_on_map);
		EXPECT_EQ(back->get_typ(), c.typ);
		EXPECT_EQ(back->get_waytype(), c.wt);
		EXPECT_EQ(back->get_desc(), kinds->get("Loco"));
		EXPECT_EQ(back->get_pos(), ground(koord(3, 2))->get_pos());
		delete back;
	}
	// The loaders are registered per type for the whole vehicle_t class and would outlast this
	// test, so they are taken out again.
	for(const auto &c : kinds_of_class) {
		vehicle_t::set_record_loader(c.typ, nullptr);
	}
}

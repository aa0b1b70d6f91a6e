#include "kelconvoi.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/lines_fixture.h"
#include "boden/wege/schiene.h"
#include "keldepot.h"
#include "support/log_capture.h"
#include "support/map_objects.h"

namespace {

class ConvoyLines : public lines_test_t
{
protected:
	kellinemgmt_t &list() { return company->get_line_list(); }

	linehandle_t line_with(std::initializer_list<sint16> xs, uint8 current = 0)
	{
		const linehandle_t l = list().create_line(kelline_t::truckline, company);
		schedule_t *s = road_schedule(xs, current);
		l->get_schedule()->copy_from(s);
		delete s;
		return l;
	}

	std::vector<sint16> schedule_xs(const convoihandle_t &cnv) const
	{
		std::vector<sint16> v;
		for(const schedule_entry_t &e : cnv->get_schedule()->entries) {
			v.push_back(e.pos.x);
		}
		return v;
	}
};

} // namespace


// What a convoy may load at a stop: the stops it calls at next, up to its
// next call at this one (or a depot).
TEST_F(ConvoyLines, DestinationList)
{
	const halthandle_t p = stop(1, company), q = stop(3, company), r = stop(5, company);
	const convoihandle_t cnv = convoy({ "Bus" });
	ASSERT_TRUE(cnv->set_schedule(road_schedule({ 1, 2, 3, 5, 1 })));

	const struct { uint8 current; halthandle_t at; std::vector<halthandle_t> destinations; } cases[] = {
		{ 0, p, { q, r } },
		{ 2, q, { r, p, p } },
		{ 3, r, { p, p, q } },
	};
	vector_tpl<halthandle_t> got;
	for(const auto &c : cases) {
		cnv->get_schedule()->set_current_stop(c.current);
		cnv->get_destination_halts(c.at, got);
		EXPECT_EQ(std::vector<halthandle_t>(got.begin(), got.end()), c.destinations) << (int)c.current;
	}
	// A convoy that does not load takes nothing.
	cnv->set_no_load(true);
	cnv->get_destination_halts(p, got);
	EXPECT_TRUE(got.empty());
}


// Taking over a changed line schedule keeps the convoy heading for the
// same place: at the same index, or where the score of the next stops
// finds it.
TEST_F(ConvoyLines, TakingOverALineScheduleKeepsTheNextStop)
{
	for(sint16 x : { 1, 2, 3, 4, 5 }) {
		stop(x, company);
	}
	const struct {
		const char *what;
		std::vector<sint16> own;
		uint8 own_current;
		std::vector<sint16> line;
		uint8 line_current;
		convoi_t::states state;
		uint8 current;
		convoi_t::states state_after;
		bool keeps_lock;
	} cases[] = {
		{ "same index", { 1, 2, 3, 4, 5 }, 1, { 1, 2, 3, 4, 6 }, 4, convoi_t::DRIVING, 1, convoi_t::DRIVING, false },
		{ "same index while loading", { 1, 2, 3 }, 1, { 1, 2, 4 }, 0, convoi_t::LOADING, 1, convoi_t::LOADING, true },
		{ "shifted by two", { 1, 2, 3, 4, 5 }, 1, { 4, 5, 1, 2, 3 }, 0, convoi_t::DRIVING, 3, convoi_t::DRIVING, false },
		{ "next stops outweigh the current one", { 5, 1, 2, 3 }, 1, { 1, 4, 2, 3 }, 0, convoi_t::DRIVING, 2,
			convoi_t::EDIT_SCHEDULE, false },
		{ "next stop gone", { 1, 2, 3, 4, 5 }, 1, { 4, 5, 1, 3 }, 0, convoi_t::DRIVING, 3, convoi_t::EDIT_SCHEDULE, false },
		{ "nothing in common", { 1, 2 }, 1, { 6, 7, 0 }, 2, convoi_t::DRIVING, 2, convoi_t::EDIT_SCHEDULE, false },
		{ "empty own schedule", {}, 0, { 1, 2 }, 1, convoi_t::DRIVING, 0, convoi_t::EDIT_SCHEDULE, false },
		{ "in the depot", { 1, 2, 3 }, 2, { 6, 7, 0 }, 1, convoi_t::INITIAL, 1, convoi_t::INITIAL, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const convoihandle_t cnv = convoy({ "Bus" });
		schedule_t *own = new truck_schedule_t();
		for(sint16 x : c.own) {
			own->append(road(x));
		}
		own->set_current_stop(c.own_current);
		own->finish_editing();
		ASSERT_TRUE(cnv->set_schedule(own));
		cnv->set_state(c.state);

		const linehandle_t line = list().create_line(kelline_t::truckline, company);
		for(sint16 x : c.line) {
			line->get_schedule()->append(road(x));
		}
		line->get_schedule()->set_current_stop(c.line_current);
		cnv->set_update_line(line);
		// A running wait lock shows whether it was kept.
		if(c.keeps_lock) {
			cnv->set_state(convoi_t::INITIAL);
			cnv->open_schedule_window(false);
			cnv->get_schedule()->finish_editing();
			cnv->set_state(c.state);
		}
		const sint32 lock_before = cnv->get_wait_lock();
		cnv->check_pending_updates();

		EXPECT_EQ(cnv->get_line(), line);
		EXPECT_FALSE(cnv->get_update_line().is_bound());
		EXPECT_EQ(schedule_xs(cnv), c.line);
		EXPECT_EQ(cnv->get_schedule()->get_current_stop(), c.current);
		EXPECT_EQ(cnv->get_state(), c.state_after);
		EXPECT_EQ(cnv->get_wait_lock(), c.keeps_lock ? lock_before : 0);
		cnv->destroy();
		list().delete_line(line);
	}
}


// Joining a line moves the registration from the convoy to the line;
// a schedule of other stops takes the convoy off the line again, a copy
// of the line's stops keeps it there.
TEST_F(ConvoyLines, JoiningAndLeavingMovesTheRegistration)
{
	const halthandle_t p = stop(1, company), q = stop(4, company);
	const convoihandle_t cnv = convoy({ "Bus" });
	ASSERT_TRUE(cnv->set_schedule(road_schedule({ 1, 6 })));
	EXPECT_EQ(convoys_of(p), std::vector<convoihandle_t>{ cnv });

	const linehandle_t line = line_with({ 1, 4 });
	const uint8 counter = world().get_schedule_counter();
	cnv->set_line(line);
	EXPECT_NE(world().get_schedule_counter(), counter);
	EXPECT_EQ(cnv->get_line(), line);
	EXPECT_EQ(line->get_convoys().get_count(), 1u);
	EXPECT_TRUE(convoys_of(p).empty());
	EXPECT_EQ(lines_of(p), std::vector<linehandle_t>{ line });
	EXPECT_EQ(lines_of(q), std::vector<linehandle_t>{ line });
	EXPECT_EQ(schedule_xs(cnv), (std::vector<sint16>{ 1, 4 }));

	ASSERT_TRUE(cnv->set_schedule(road_schedule({ 1, 4 })));
	EXPECT_EQ(cnv->get_line(), line);
	EXPECT_TRUE(convoys_of(q).empty());

	ASSERT_TRUE(cnv->set_schedule(road_schedule({ 4, 7 })));
	EXPECT_FALSE(cnv->get_line().is_bound());
	EXPECT_EQ(line->count_convoys(), 0u);
	EXPECT_TRUE(lines_of(p).empty());
	EXPECT_EQ(convoys_of(q), std::vector<convoihandle_t>{ cnv });
	EXPECT_TRUE(convoys_of(p).empty());

	// Unbound lines and leaving without a line change nothing.
	cnv->set_line(linehandle_t());
	cnv->unset_line();
	EXPECT_EQ(convoys_of(q), std::vector<convoihandle_t>{ cnv });

	// A convoy that goes leaves its line and its stops.
	cnv->set_line(line);
	cnv->destroy();
	EXPECT_EQ(line->count_convoys(), 0u);
	EXPECT_TRUE(lines_of(q).empty());
}


// A convoy joins only a line of its own company, and only with vehicles
// to drive it; a refusal is logged and changes nothing.
TEST_F(ConvoyLines, RefusedLines)
{
	player_t *pub = world().get_public_player();
	const linehandle_t foreign = pub->get_line_list().create_line(kelline_t::truckline, pub);
	const linehandle_t own = line_with({ 1, 4 });
	const struct { const char *what; convoihandle_t cnv; linehandle_t line; const char *logged; } cases[] = {
		{ "another company's line", convoy({ "Bus" }), foreign, "may not join line" },
		{ "no vehicles", convoy({}), own, "has no vehicles" },
	};
	for(const auto &c : cases) {
		log_capture_t log;
		c.cnv->set_line(c.line);
		EXPECT_FALSE(c.cnv->get_line().is_bound()) << c.what;
		EXPECT_EQ(c.line->count_convoys(), 0u) << c.what;
		EXPECT_EQ(c.cnv->get_schedule(), nullptr) << c.what;
		EXPECT_TRUE(log.contains(c.logged)) << c.what;
		c.cnv->destroy();
	}
}


// The braking index and the reservation end of a route.
TEST_F(ConvoyLines, RouteIndices)
{
	stop(6, company);
	const convoihandle_t cnv = convoy({ "Bus" });
	const struct { sint16 last; uint16 given; uint16 stop_index; uint16 reservation; } cases[] = {
		{ 6, convoi_t::INVALID_INDEX, 5, 5 },
		{ 5, convoi_t::INVALID_INDEX, 65531, 4 },
		{ 6, 3, 4, 3 },
	};
	for(const auto &c : cases) {
		route_t *r = cnv->get_route();
		r->clear();
		for(sint16 x = 1; x <= c.last; x++) {
			r->append(pos(x));
		}
		cnv->set_next_stop_index(c.given);
		cnv->set_next_reservation_index(c.given);
		EXPECT_EQ(cnv->get_next_stop_index(), c.stop_index) << c.last << " " << c.given;
		EXPECT_EQ(cnv->get_next_reservation_index(), c.reservation) << c.last << " " << c.given;
	}
}


// Schedule positions without a stop of the owner are waypoints, and two
// positions match when they are the same or the owner's same stop.
TEST_F(ConvoyLines, WaypointsAndMatchingStops)
{
	const halthandle_t h = stop(2, company);
	h->add_grund(road(3));
	stop(5, world().get_public_player());
	const convoihandle_t cnv = convoy({ "Bus" });
	EXPECT_FALSE(cnv->is_waypoint(pos(2)));
	EXPECT_TRUE(cnv->is_waypoint(pos(4)));
	EXPECT_TRUE(cnv->matches_halt(pos(2), pos(3)));
	EXPECT_TRUE(cnv->matches_halt(pos(4), pos(4)));
	EXPECT_FALSE(cnv->matches_halt(pos(4), pos(6)));
	EXPECT_FALSE(cnv->matches_halt(pos(2), pos(5)));
}


// A convoy heading for a depot that the line's schedule does not hold
// goes on to the depot, which stays in front of the entry chosen.
TEST_F(ConvoyLines, ADepotBeingHeadedForStaysCurrent)
{
	for(sint16 x : { 1, 3, 5 }) {
		stop(x, company);
	}
	road(7)->obj_add(new bare_depot_t<strassendepot_t>(pos(7), road_wt));
	const convoihandle_t cnv = convoy({ "Bus" });
	ASSERT_TRUE(cnv->set_schedule(road_schedule({ 1, 7, 3 }, 1)));
	cnv->set_state(convoi_t::DRIVING);
	const linehandle_t line = line_with({ 1, 3, 5 });
	cnv->set_line(line);
	EXPECT_EQ(schedule_xs(cnv), (std::vector<sint16>{ 7, 1, 3, 5 }));
	EXPECT_EQ(cnv->get_schedule()->get_current_stop(), 0);
	EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
	EXPECT_EQ(cnv->get_line(), line);
}


// After loading, the track from the convoy's tail up to its reservation
// end is reserved again; entering a depot releases every tile it holds
// ahead, and only those.
TEST_F(ConvoyLines, ReservingTheRouteAgain)
{
	const way_desc_t *track = add_type("track", track_wt, 100);
	std::vector<schiene_t *> rails;
	for(sint16 x = 0; x < 8; x++) {
		rails.push_back(build<schiene_t>(koord(x, 3), track, ribi_t::eastwest));
	}
	const convoihandle_t cnv = convoy({ "Train" }), other = convoy({ "Train" });
	route_t *r = cnv->get_route();
	for(sint16 x = 0; x < 8; x++) {
		r->append(ground(koord(x, 3))->get_pos());
	}
	cnv->set_next_reservation_index(5);
	rails[6]->reserve(other, ribi_t::eastwest);

	cnv->set_state(convoi_t::LOADING);
	cnv->reserve_route();
	EXPECT_FALSE(rails[2]->is_reserved()) << "a loading convoy reserves nothing";

	cnv->set_state(convoi_t::DRIVING);
	cnv->reserve_route();
	// The tail stands before route index 1.
	for(sint16 x = 0; x < 8; x++) {
		const convoihandle_t expected = x >= 1 && x < 5 ? cnv : x == 6 ? other : convoihandle_t();
		EXPECT_EQ(rails[x]->get_reserved_convoi(), expected) << x;
	}

	rails[7]->reserve(cnv, ribi_t::eastwest);
	cnv->unreserve_route();
	for(sint16 x = 0; x < 8; x++) {
		EXPECT_EQ(rails[x]->get_reserved_convoi(), x == 6 ? other : convoihandle_t()) << x;
	}
}


namespace {

pak_vehicle_t coupled(const char *name, std::vector<const char *> leaders, std::vector<const char *> trailers)
{
	pak_vehicle_t v = plain_vehicle_kind(name, track_wt);
	v.leaders = std::move(leaders);
	v.trailers = std::move(trailers);
	return v;
}

} // namespace


// Which chains of vehicles may be coupled: every vehicle's lists of
// leaders and trailers must admit its neighbours, a null entry the end of
// the chain, an empty list anything.
TEST(ConvoyCoupling, LeadersAndTrailersMustAdmitTheNeighbours)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t w(4, 4, o);
	vehicle_kinds_t kinds{ {
		coupled("Engine", { nullptr }, { "Coach" }),
		coupled("Coach", { "Engine", "Coach" }, { "Coach", nullptr }),
		coupled("Loose", {}, {}),
	} };
	const struct { std::vector<const char *> chain; bool valid; } cases[] = {
		{ { "Engine", "Coach" }, true },
		{ { "Engine", "Coach", "Coach" }, true },
		{ { "Loose" }, true },
		{ { "Loose", "Loose" }, true },
		{ { "Engine" }, false },
		{ { "Coach" }, false },
		{ { "Engine", "Loose" }, false },
		{ { "Loose", "Coach" }, false },
		{ { "Coach", "Engine" }, false },
	};
	for(const auto &c : cases) {
		convoi_t *cnv = new convoi_t(w.world().get_player(0));
		std::string text;
		for(const char *k : c.chain) {
			cnv->add_vehikel(new kind_vehicle_t(kinds.get(k), w.world().get_player(0)));
			text += std::string(k) + " ";
		}
		EXPECT_EQ(cnv->pruefe_alle(), c.valid) << text;
		cnv->destroy();
	}
}

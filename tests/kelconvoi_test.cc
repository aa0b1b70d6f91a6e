/*
 * Checks what a convoy works out and owns without running it on a map: sums over its vehicles,
 * lengths, names, statistics, its schedule, its money and the notices to its windows. Most
 * expected figures can be worked out by hand from one table of four vehicle kinds in the fixture.
 * Tests build convoys from that table, change them through the public calls and compare the
 * getters after each change. A convoy is entered in the world's list when it is made, so each test
 * ends its convoys with destroy() before TearDown drops the world. Vehicles taken out again and
 * schedules refused stay with the test.
 */
#include "kelconvoi.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/schedule.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/cbuffer.h"

namespace {

// Capacity defaults to 0 with freight "None", which makes an engine that adds no goods category.
// The price follows from the power, 2000 for Electric and 1000 for Coach, so the two differ when a
// refund is added up.
pak_vehicle_t kind(const char *name, uint32 power, uint32 weight, uint16 running, uint32 fixed, uint16 top, uint8 len,
	uint8 engine, uint16 capacity = 0, const char *freight = "None")
{
	pak_vehicle_t v = plain_vehicle_kind(name, track_wt);
	v.power = power;
	v.gear = 80;
	v.weight = weight;
	v.running_cost = running;
	v.fixed_cost = fixed;
	v.topspeed = top;
	v.len = len;
	v.engine_type = engine;
	v.capacity = capacity;
	v.freight = freight;
	v.price = 1000 + power;
	return v;
}

// The world is built anew for each test, so the convoy list can be checked for being empty and no
// money is carried over from another test.
class Convoys : public ::testing::Test
{
protected:
	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(4, 4, o);
		owner = w->world().get_player(0);
	}
	void TearDown() override
	{
		w.reset();
	}

	// Adds the vehicles in the order given, the first one leading. The convoy takes the vehicles
	// over; the caller must end the convoy with destroy(). An empty list gives a convoy without
	// vehicles.
	convoi_t *make(std::initializer_list<const char *> kinds_of_vehicles)
	{
		convoi_t *cnv = new convoi_t(owner);
		for(const char *k : kinds_of_vehicles) {
			cnv->add_vehikel(new kind_vehicle_t(kinds.get(k), owner));
		}
		return cnv;
	}

	// Summed over all transport types and meant to be compared as a difference, since the owner
	// may have other upkeep.
	sint64 maintenance() const { return owner->get_finance()->get_maintenance(TT_ALL); }

	// Coach is marked electric but has no power, so it must not make a convoy need
	// electrification. Lengths of 4, 8, 9 and 16 units cover less than half a tile up to a whole
	// one. Declared before the world, the descriptors are also destroyed after it, as vehicles
	// point to them.
	vehicle_kinds_t kinds{ {
		kind("Electric", 1000, 80000, 120, 30, 100, 8, vehicle_desc_t::electric),
		kind("Diesel", 500, 60000, 90, 20, 120, 9, vehicle_desc_t::diesel),
		kind("Coach", 0, 20000, 10, 5, 80, 4, vehicle_desc_t::electric, 40, "Passagiere"),
		kind("Van", 0, 15000, 8, 4, 90, 16, vehicle_desc_t::diesel, 10, "Post"),
	} };
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
};

// Every sum a convoy keeps, from its vehicles.
void expect_sums_match(const convoi_t &c)
{
	// The top speed starts at the largest sint32, which is also what a convoy without vehicles
	// reports, so the minimum needs no special case.
	sint32 power = 0, gear_power = 0, running = 0, top = 0x7FFFFFFF;
	sint64 weight = 0;
	std::vector<uint8> catg;
	bool electric = false;
	for(uint16 i = 0; i < c.get_vehicle_count(); i++) {
		const vehicle_desc_t *d = c.get_vehikel(i)->get_desc();
		power += (sint32)d->get_power();
		gear_power += (sint32)d->get_power() * d->get_gear();
		// The convoy keeps running costs as a negative sum: Electric and Coach give -120 - 10 =
		// -130.
		running -= d->get_running_cost();
		weight += d->get_weight();
		// Speeds are compared in internal units, km/h * 64 / 5 in integers: the 80 km/h of a Coach
		// become 1024.
		top = std::min(top, d->get_topspeed() * 64 / 5);
		electric |= d->get_power() != 0 && d->get_engine_type() == vehicle_desc_t::electric;
		// A category is entered once, at the first vehicle with capacity for it. The lists are
		// compared in order, so after a removal the convoy's list must still follow the order of
		// its vehicles.
		if(d->get_capacity() > 0 && std::find(catg.begin(), catg.end(), d->get_freight_type()->get_catg_index()) == catg.end()) {
			catg.push_back(d->get_freight_type()->get_catg_index());
		}
		EXPECT_EQ(c.get_vehikel(i)->is_leading(), i == 0) << i;
		EXPECT_EQ(c.get_vehikel(i)->is_last(), i + 1 == c.get_vehicle_count()) << i;
		EXPECT_EQ(c.get_vehikel(i)->get_convoi(), &c) << i;
	}
	EXPECT_EQ(c.get_sum_power(), power);
	EXPECT_EQ(c.get_sum_gear_and_power(), gear_power);
	EXPECT_EQ(c.get_sum_running_costs(), running);
	EXPECT_EQ(c.get_sum_weight(), weight);
	// The total weight equals the empty weight only because these vehicles carry nothing; this
	// check does not suit a loaded convoy.
	EXPECT_EQ(c.get_sum_total_weight(), weight);
	EXPECT_EQ(c.get_min_top_speed(), top);
	EXPECT_EQ(c.needs_electrification(), electric);
	EXPECT_EQ(std::vector<uint8>(c.get_goods_catg_index().begin(), c.get_goods_catg_index().end()), catg);
	EXPECT_EQ(c.get_loading_limit(), 0);
}

std::vector<std::string> names(const convoi_t &c)
{
	std::vector<std::string> v;
	for(uint16 i = 0; i < c.get_vehicle_count(); i++) {
		v.push_back(c.get_vehikel(i)->get_desc()->get_name());
	}
	return v;
}

}


TEST_F(Convoys, AddAndRemoveKeepTheSums)
{
	const sint64 maintenance_before = maintenance();
	convoi_t *c = new convoi_t(owner);
	EXPECT_EQ(c->get_vehicle_count(), 0);
	EXPECT_EQ(c->get_min_top_speed(), 0x7FFFFFFF);
	EXPECT_EQ(c->get_state(), convoi_t::INITIAL);
	EXPECT_EQ(c->get_pos(), koord3d::invalid);

	std::vector<vehicle_t *> removed;
	// Each row works on the convoy the previous row left. Removing index 1 from Diesel, Electric,
	// Coach, Van takes out a middle vehicle, index 0 then the leading one and the last row the
	// final one, so the leading and last marks have to move each time.
	const struct { const char *add; bool front; int remove; std::vector<std::string> after; } steps[] = {
		{ "Coach", false, -1, { "Coach" } },
		{ "Electric", true, -1, { "Electric", "Coach" } },
		{ "Van", false, -1, { "Electric", "Coach", "Van" } },
		{ "Diesel", true, -1, { "Diesel", "Electric", "Coach", "Van" } },
		{ nullptr, false, 1, { "Diesel", "Coach", "Van" } },
		{ nullptr, false, 0, { "Coach", "Van" } },
		{ nullptr, false, 1, { "Coach" } },
	};
	for(const auto &s : steps) {
		SCOPED_TRACE(s.add ? s.add : ("remove " + std::to_string(s.remove)).c_str());
		if(s.add) {
			EXPECT_TRUE(c->add_vehikel(new kind_vehicle_t(kinds.get(s.add), owner), s.front));
		}
		else {
			vehicle_t *v = c->remove_vehikel_bei((uint16)s.remove);
			ASSERT_NE(v, nullptr);
			EXPECT_EQ(v->get_convoi(), nullptr);
			removed.push_back(v);
		}
		EXPECT_EQ(names(*c), s.after);
		expect_sums_match(*c);
		// Nothing is loaded yet.
		EXPECT_EQ(c->get_loading_level(), 0);
	}
	// Only the Coach is left, so 5 remain of all the fixed costs booked. The removed vehicles are
	// not yet deleted, which shows that taking them out is what ends their upkeep.
	EXPECT_EQ(maintenance() - maintenance_before, (sint64)kinds.get("Coach")->get_fixed_cost());
	// With one vehicle left, index 1 is just past the end and yields null without changing the
	// convoy.
	EXPECT_EQ(c->remove_vehikel_bei(1), nullptr);

	// Without vehicles: fully "loaded", no speed limit, no goods.
	removed.push_back(c->remove_vehikel_bei(0));
	EXPECT_EQ(c->get_vehicle_count(), 0);
	EXPECT_EQ(c->get_loading_level(), 100);
	EXPECT_EQ(c->get_min_top_speed(), 0x7FFFFFFF);
	EXPECT_TRUE(c->get_goods_catg_index().empty());
	EXPECT_FALSE(c->needs_electrification());
	EXPECT_EQ(maintenance(), maintenance_before);
	for(vehicle_t *v : removed) {
		delete v;
	}
	c->destroy();
}


TEST_F(Convoys, VehicleArrayGrowsOneSlotAtATime)
{
	convoi_t *c = make({});
	EXPECT_EQ(c->get_vehicle_slots(), 4u);
	// Four slots are there from the start; the fifth and the sixth vehicle each add exactly one.
	const uint32 slots_after[] = { 4, 4, 4, 4, 5, 6 };
	for(uint32 expected : slots_after) {
		c->add_vehikel(new kind_vehicle_t(kinds.get("Coach"), owner));
		EXPECT_EQ(c->get_vehicle_slots(), expected) << (int)c->get_vehicle_count();
	}
	c->destroy();
}


TEST_F(Convoys, SingleVehicleLeadsAndEndsAndCapacityGivesTheLevel)
{
	convoi_t *c = make({ "Electric" });
	EXPECT_TRUE(c->get_vehikel(0)->is_leading());
	EXPECT_TRUE(c->get_vehikel(0)->is_last());
	// No capacity at all counts as full.
	EXPECT_EQ(c->get_loading_level(), 100);
	c->destroy();
}


TEST_F(Convoys, TileLengthAndVehicleAtLength)
{
	// Coach 4, Electric 8, Diesel 9, Van 16 length units.
	const struct { std::initializer_list<const char *> vehicles; uint32 length; uint32 tiles; } cases[] = {
		{ { "Electric", "Coach" }, 12, 1 },   // 8 + max(4, 8)
		{ { "Electric", "Diesel" }, 17, 2 },  // 8 + 9
		{ { "Coach" }, 4, 1 },
		{ { "Van", "Van", "Coach" }, 36, 3 }, // 16 + 16 + 8 = 40
		{ { "Van", "Van" }, 32, 2 },
	};
	for(const auto &cs : cases) {
		convoi_t *c = make(cs.vehicles);
		EXPECT_EQ(c->get_length(), cs.length) << cs.vehicles.size();
		EXPECT_EQ(c->get_tile_length(), cs.tiles) << cs.vehicles.size();
		c->destroy();
	}

	convoi_t *c = make({ "Electric", "Coach", "Van" });
	// Electric covers units 0 to 7, Coach 8 to 11 and Van 12 to 27. From 28 on the result is the
	// vehicle count, 3, which is not a valid index.
	const struct { uint16 at; uint8 index; } at_length[] = { { 0, 0 }, { 7, 0 }, { 8, 1 }, { 11, 1 }, { 12, 2 }, { 27, 2 }, { 28, 3 }, { 999, 3 } };
	for(const auto &a : at_length) {
		EXPECT_EQ(c->get_vehicle_at_length(a.at), a.index) << a.at;
	}
	c->destroy();
}


TEST_F(Convoys, NamesCarryTheIdPrefix)
{
	convoi_t *c = make({});
	const std::string prefix = "(" + std::to_string(c->self_handle().get_id()) + ") ";
	EXPECT_EQ(std::string(c->get_name()), prefix + "Unnamed");
	EXPECT_STREQ(c->get_internal_name(), "Unnamed");

	const std::string long_text(300, 'x');
	// With translate the prefix is put in front; without it the text is taken as it stands. The
	// internal name leaves out the prefix only if it matches in full, with this convoy's id and
	// the trailing space. Names are cut to 127 characters including the prefix, so a long
	// translated name loses that much more of its text.
	const struct { std::string text; bool translate; std::string name; std::string internal; } cases[] = {
		{ "Express", true, prefix + "Express", "Express" },
		{ "Express", false, "Express", "Express" },
		{ prefix + "Express", false, prefix + "Express", "Express" },
		{ prefix, false, prefix, "" },
		{ "(999) Express", false, "(999) Express", "(999) Express" },
		{ prefix.substr(0, prefix.size() - 1), false, prefix.substr(0, prefix.size() - 1), prefix.substr(0, prefix.size() - 1) },
		{ long_text, false, long_text.substr(0, 127), long_text.substr(0, 127) },
		{ long_text, true, (prefix + long_text).substr(0, 127), (prefix + long_text).substr(prefix.size(), 127 - prefix.size()) },
	};
	for(const auto &cs : cases) {
		SCOPED_TRACE(cs.text.substr(0, 20) + (cs.translate ? " translated" : ""));
		c->set_name(cs.text.c_str(), cs.translate);
		EXPECT_EQ(std::string(c->get_name()), cs.name);
		EXPECT_EQ(std::string(c->get_internal_name()), cs.internal);
	}
	c->destroy();
}


TEST_F(Convoys, StatisticsShowMoneyInWholeUnits)
{
	convoi_t *c = make({});
	// Money columns are shown as (value + 50) / 100, cut toward zero: -149 gives -99 / 100 = 0,
	// while -150 gives -100 / 100 = -1. Halves therefore round upward, -250 to -2 and 150 to 2.
	// The other columns are shown unchanged.
	const struct { int column; sint64 value; sint64 shown; } cases[] = {
		{ CONVOI_REVENUE, -149, 0 },
		{ CONVOI_REVENUE, -150, -1 },
		{ CONVOI_REVENUE, 150, 2 },
		{ CONVOI_REVENUE, 149, 1 },
		{ CONVOI_OPERATIONS, -250, -2 },
		{ CONVOI_PROFIT, 12345, 123 },
		{ CONVOI_WAYTOLL, -50, 0 },
		{ CONVOI_TRANSPORTED, -149, -149 },
		{ CONVOI_DISTANCE, 150, 150 },
		{ CONVOI_MAXSPEED, 99, 99 },
		{ CONVOI_FREE_CAPACITY, 7, 7 },
	};
	for(const auto &cs : cases) {
		// Bookings add up within a month, so without clearing, the second row would see -299
		// instead of -150.
		c->init_financial_history();
		c->book(cs.value, cs.column);
		EXPECT_EQ(c->get_stat_converted(0, cs.column), cs.shown) << cs.column << " " << cs.value;
		EXPECT_EQ(c->get_stat_converted(1, cs.column), 0);
	}
	c->destroy();
}


namespace {

// Counts the schedules alive, to see that the convoy deletes what it owns.
struct counted_schedule_t : public truck_schedule_t
{
	counted_schedule_t() { alive++; }
	~counted_schedule_t() override { alive--; }
	static int alive;
};
int counted_schedule_t::alive = 0;

// Holds addresses for comparison only; a schedule listed here may already be deleted and must not
// be read through.
std::vector<const schedule_t *> closed_editors;

}


TEST_F(Convoys, TheConvoyOwnsItsSchedule)
{
	closed_editors.clear();
	fake_window_services_t windows;
	windows.on_close_schedule_window = [](const schedule_t *s) { closed_editors.push_back(s); };

	convoi_t *c = make({ "Coach" });
	auto *first = new counted_schedule_t();
	first->finish_editing();
	c->set_schedule(first);
	EXPECT_EQ(c->get_schedule(), first);
	// Setting the schedule the convoy already has must not delete it, or the convoy would keep a
	// dangling pointer.
	c->set_schedule(first);
	EXPECT_EQ(counted_schedule_t::alive, 1);

	// A finished schedule that is replaced is deleted, without an editor
	// to close.
	auto *second = new counted_schedule_t();
	c->set_schedule(second);
	EXPECT_EQ(counted_schedule_t::alive, 1);
	EXPECT_TRUE(closed_editors.empty());

	// One still being edited has its editor closed first.
	c->open_schedule_window(false);
	EXPECT_FALSE(second->is_editing_finished());
	EXPECT_EQ(c->get_wait_lock(), 25000);
	const schedule_t *edited = second;
	c->set_schedule(new counted_schedule_t());
	EXPECT_EQ(closed_editors, std::vector<const schedule_t *>{ edited });
	EXPECT_EQ(counted_schedule_t::alive, 1);

	// Refusals leave the schedule with the caller.
	counted_schedule_t spare;
	convoi_t *empty = make({});
	EXPECT_FALSE(empty->set_schedule(&spare));
	EXPECT_EQ(empty->get_schedule(), nullptr);
	empty->destroy();

	// A driving convoy waits for its new schedule.
	c->set_state(convoi_t::DRIVING);
	// Even its own schedule, set again, takes a driving convoy into EDIT_SCHEDULE.
	EXPECT_TRUE(c->set_schedule(c->get_schedule()));
	EXPECT_EQ(c->get_state(), convoi_t::EDIT_SCHEDULE);
	c->set_state(convoi_t::SELF_DESTRUCT);
	EXPECT_FALSE(c->set_schedule(&spare));
	// The two are the convoy's own schedule and the spare one; destroy() then deletes only the
	// first.
	EXPECT_EQ(counted_schedule_t::alive, 2);

	const convoihandle_t handle = c->self_handle();
	c->destroy();
	EXPECT_EQ(counted_schedule_t::alive, 1);
	EXPECT_FALSE(handle.is_bound());
	EXPECT_TRUE(w->world().convoys().empty());
}


TEST_F(Convoys, DestroyRefundsTheVehiclesAndEndsTheConvoy)
{
	const sint64 balance = owner->get_finance()->get_account_balance();
	const sint64 maintenance_before = maintenance();
	convoi_t *c = make({ "Electric", "Coach" });
	const vehicle_desc_t *e = kinds.get("Electric");
	const vehicle_desc_t *k = kinds.get("Coach");
	const sint64 value = c->calc_restwert();
	// New vehicles sell at their price.
	EXPECT_EQ(value, (sint64)e->get_price() + k->get_price());
	EXPECT_GT(value, 0);
	EXPECT_EQ(c->get_purchase_cost(), value);
	EXPECT_EQ(c->get_fix_cost(), (sint32)(e->get_fixed_cost() + k->get_fixed_cost()));
	EXPECT_EQ(c->get_running_cost(), 130);
	EXPECT_EQ(maintenance() - maintenance_before, c->get_fix_cost());
	EXPECT_EQ(w->world().convoys().get_count(), 1u);
	c->set_home_depot(koord3d(1, 1, 0));
	// In its initial state a convoy has no place on the map and reports its home depot as its
	// position.
	EXPECT_EQ(c->get_pos(), koord3d(1, 1, 0));
	c->destroy();
	EXPECT_TRUE(w->world().convoys().empty());
	// The balance was read before the vehicles were added, so this also shows that add_vehikel()
	// charges nothing; buying is paid for elsewhere.
	EXPECT_EQ(owner->get_finance()->get_account_balance() - balance, value);
	EXPECT_EQ(maintenance(), maintenance_before);
}


TEST_F(Convoys, InfoTextShowsSpeedPowerWeightAndProfit)
{
	convoi_t *c = make({ "Electric", "Coach" });
	cbuffer_t buf;
	c->info(buf);
	// The 1.30 are the running costs of 120 + 10 in hundredths. The first 30 characters end inside
	// the power line, which the next check covers in full.
	EXPECT_EQ(std::string(buf.get_str()).substr(0, 30), "\n 80/100km/h (1.30$/km)\n Leist");
	EXPECT_NE(std::string(buf.get_str()).find(" Leistung: 1000kW\n Gewicht: 100000 (0) t\n Gewinn: "), std::string::npos) << buf.get_str();

	convoi_t *empty = make({});
	cbuffer_t none;
	empty->info(none);
	EXPECT_STREQ(none.get_str(), "");
	empty->destroy();
	c->destroy();
}


TEST_F(Convoys, HandleNumbersInCommandTextsAreUnsignedAndChecked)
{
	convoi_t *c = make({});
	const uint16 id = c->self_handle().get_id();
	const std::string own = std::to_string(id);
	// The last column is how many characters were read. Leading blanks count, a sign stops the
	// reading at the start of the text, and a number too large is still read to its last digit, so
	// a caller can go on behind it.
	const struct { std::string text; bool found; size_t read; } cases[] = {
		{ own, true, own.size() },
		{ "  " + own + ",x", true, own.size() + 2 },
		{ "0", false, 1 },
		{ "-" + own, false, 0 },
		{ "+" + own, false, 0 },
		// 65536 + id would name the convoy when wrapped to 16 bits.
		{ std::to_string(65536 + id), false, std::to_string(65536 + id).size() },
		{ "99999999999999999999", false, 20 },
		{ "65535", false, 5 },
		{ "", false, 0 },
		{ "x", false, 0 },
	};
	for(const auto &cs : cases) {
		const char *stop = nullptr;
		const convoihandle_t h = convoi_t::handle_from_text(cs.text.c_str(), &stop);
		EXPECT_EQ(h.is_bound(), cs.found) << cs.text;
		if(cs.found) {
			EXPECT_EQ(h.get_rep(), c) << cs.text;
		}
		EXPECT_EQ((size_t)(stop - cs.text.c_str()), cs.read) << cs.text;
	}
	EXPECT_FALSE(convoi_t::handle_from_text(nullptr).is_bound());
	c->destroy();
	// The number of a destroyed convoy no longer finds anything.
	EXPECT_FALSE(convoi_t::handle_from_text(own.c_str()).is_bound());
}


TEST_F(Convoys, ItsWindowsHearOfClicksRenamesAndDepotSearchesRunHere)
{
	fake_window_services_t windows;
	std::vector<convoi_t *> opened, renamed, searched;
	windows.on_open_convoi_window = [&](convoi_t *c) { opened.push_back(c); };
	windows.on_update_convoi_windows = [&](convoi_t *c) { renamed.push_back(c); };
	windows.on_end_convoi_depot_search = [&](convoi_t *c) { searched.push_back(c); };
	convoi_t *c = make({ "Diesel" });
	// Drops whatever was reported while the convoy was made, so that only the rename below is
	// counted.
	renamed.clear();

	// a vehicle clicked opens its convoy's window, unless it stands in its
	// depot (the depot's window shows it there)
	c->get_vehikel(0)->show_info();
	EXPECT_TRUE(opened.empty());
	c->set_state(convoi_t::DRIVING);
	c->get_vehikel(0)->show_info();
	EXPECT_EQ(opened, std::vector<convoi_t *>{ c });

	c->set_name("Express", false);
	EXPECT_EQ(renamed, std::vector<convoi_t *>{ c });

	// only a search issued on this machine ends a window's wait here
	c->send_to_depot(false);
	EXPECT_TRUE(searched.empty());
	// The fixture builds no depot, and the end of the search is reported all the same.
	c->send_to_depot(true);
	EXPECT_EQ(searched, std::vector<convoi_t *>{ c });
	c->destroy();
}

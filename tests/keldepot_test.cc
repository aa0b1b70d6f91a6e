// Depots on a street of the demo pakset: the command texts and what the
// commands do, refused commands, starting, copying, the store's record and
// convoys driving in.

#include "keldepot.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keltool.h"
#include "keltool_command.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "utils/log.h"
#include "vehicle/road_vehicle.h"

namespace {

// Checks depots in a small test world without the running game. One fixture loads the demo paks
// and builds a street with a real road depot; the other registers made-up vehicle kinds and places
// bare depots without buildings. Commands go either as text through the depot tool or straight
// into execute_command, and the tests then look at the convoy list, the store of loose vehicles
// and the account balance. A convoy that leaves the depot for good has to be put into driving,
// because the teardown finds convoys only there and in the depot's list.
class DepotTest : public ::testing::Test
{
protected:
	static constexpr sint16 ROW = 5;
	// The street covers x = 1 to 12 on a map 16 squares wide, which leaves squares beyond its east
	// end that have no road.
	static constexpr sint16 LAST = 12;

	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	const vehicle_desc_t *bus = nullptr;
	// Not owned here. Loading a savegame replaces the depot, so a test that loads must set this
	// pointer again before the teardown uses it.
	depot_t *depot = nullptr;
	// Texts of the news windows asked for, oldest first; a test reads from it whether and why a
	// start was refused.
	std::vector<std::string> news;
	std::unique_ptr<fake_window_services_t> windows;

	void SetUp() override
	{
		// Stops and descriptors are global, so whatever an earlier test left is cleared before the
		// demo paks are loaded.
		haltestelle_t::destroy_all();
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 12, o);
		world().get_settings().set_bits_per_month(20);
		windows = std::make_unique<fake_window_services_t>();
		windows->on_show_news_window = [this](const char *text, koord, image_id, uint32, bool) { news.push_back(text); };
		// The descriptor belongs to the registry and is valid only until the registries are reset
		// in the teardown.
		bus = vehicle_builder_t::get_info("Bus");
		ASSERT_NE(bus, nullptr);
		// A street from the depot at x = 1 to x = LAST.
		for(sint16 x = 1; x <= LAST; x++) {
			strasse_t *s = new strasse_t();
			s->set_desc(way_builder_t::get_desc("country_road"));
			// The first square joins only east, x = 12 only west, and the others both ways; a
			// missing direction would cut the route that the starting tests need.
			ground(x)->neuen_weg_bauen(s, (ribi_t::ribi)((x > 1 ? ribi_t::west : 0) | (x < LAST ? ribi_t::east : 0)), company());
		}
		gebaeude_t *gb = hausbauer_t::build_station_extension_depot(company(), ground(1)->get_pos(), 1,
			hausbauer_t::get_desc("RoadDepot"), nullptr);
		depot = dynamic_cast<depot_t *>(gb);
		ASSERT_NE(depot, nullptr);
	}

	void TearDown() override
	{
		// Walks a copy of the depot's list, since destroying a waiting convoy may change the list
		// itself. The handle is tested again because a convoy may be gone by the time its turn
		// comes.
		for(convoihandle_t c : depot_list()) {
			if(c.is_bound()) {
				c->destroy();
			}
		}
		// These are plain pointers, so a convoy listed here must still exist at the end of the
		// test and must not also wait in the depot.
		for(convoi_t *c : driving) {
			c->destroy();
		}
		// Convoys go first, then stops, window services and world; the descriptors go last because
		// vehicles and buildings refer to them.
		haltestelle_t::destroy_all();
		windows.reset();
		w.reset();
		reset_descriptor_registries();
	}

	std::vector<convoihandle_t> depot_list() const
	{
		std::vector<convoihandle_t> out;
		for(convoihandle_t c : depot->get_convoy_list()) {
			out.push_back(c);
		}
		return out;
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }
	grund_t *ground(sint16 x) { return w->surface(koord(x, ROW)); }

	// Runs a depot command as the depot tool does for `player`.
	void command(player_t *player, char letter, convoihandle_t cnv, const char *extra = nullptr)
	{
		tool_change_depot_t tool;
		// The tool keeps only a pointer to these characters, so the string has to live until init
		// has returned.
		const std::string text = depot->depot_command_text(letter, cnv, extra);
		tool.default_param = text.c_str();
		tool.flags = TOOL_FLAG_LOCAL;
		// init returns false for refused commands as well as for those carried out, so the callers
		// must check the effect on the depot themselves.
		EXPECT_FALSE(tool.init(player));
	}

	// Makes a finished schedule with one stop on the street. The caller hands it to a convoy with
	// set_schedule and does not delete it.
	schedule_t *schedule_to(sint16 x)
	{
		schedule_t *s = new truck_schedule_t();
		EXPECT_TRUE(s->append(ground(x)));
		s->finish_editing();
		return s;
	}

	std::vector<convoi_t *> driving;
};


TEST_F(DepotTest, CommandTextsNameTheLetterThePositionTheConvoyAndTheExtraText)
{
	// The position lies outside the 16 by 12 map; the text is formed from the depot's own
	// position, with no ground there.
	bare_depot_t<strassendepot_t> at(koord3d(10, 20, 0), road_wt);
	// After the letter come x, y, z and the convoy's id, which is 0 for an unbound handle. A null
	// extra adds nothing, while an empty one still adds its comma.
	const struct { const char *extra; const char *text; } cases[] = {
		{ "Bus", "a,10,20,0,0,Bus" },
		{ nullptr, "a,10,20,0,0" },
		{ "", "a,10,20,0,0," },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(at.depot_command_text('a', convoihandle_t(), c.extra), c.text);
	}
	const convoihandle_t cnv = depot->add_convoi(false);
	EXPECT_EQ(depot->depot_command_text('b', cnv, nullptr),
		std::string("b,") + depot->get_pos().get_str() + "," + std::to_string(cnv.get_id()));
}


TEST_F(DepotTest, AppendingBuysUpToTheLongestConvoyAndSellingCreditsTheValue)
{
	// Two vehicles as the limit let the third purchase fail after only two have been made.
	w->configure(dir, "max_road_convoi_length = 2\n");
	ASSERT_EQ(depot->get_max_convoi_length(), 2u);
	const sint64 before = company()->get_finance()->get_account_balance();
	// An unbound handle makes the depot open a new convoy for the bus; the later commands name
	// that convoy.
	command(company(), 'a', convoihandle_t(), "Bus");
	ASSERT_EQ(depot->convoi_count(), 1u);
	const convoihandle_t cnv = depot->get_convoi(0);
	EXPECT_EQ(cnv->get_vehicle_count(), 1);
	EXPECT_EQ(company()->get_finance()->get_account_balance(), before - bus->get_price());
	command(company(), 'a', cnv, "Bus");
	command(company(), 'a', cnv, "Bus");
	EXPECT_EQ(cnv->get_vehicle_count(), 2) << "a third bus is longer than the depot allows";
	EXPECT_TRUE(depot->get_vehicle_list().empty());

	// "r" puts one back into the store, "s" sells it.
	command(company(), 'r', cnv, "1");
	EXPECT_EQ(cnv->get_vehicle_count(), 1);
	ASSERT_EQ(depot->get_vehicle_list().get_count(), 1u);
	// The value is read before the sale, because the vehicle is no longer in the store afterwards.
	const sint64 value = depot->get_vehicle_list().front()->calc_sale_value();
	const sint64 now = company()->get_finance()->get_account_balance();
	command(company(), 's', convoihandle_t(), "Bus");
	EXPECT_TRUE(depot->get_vehicle_list().empty());
	EXPECT_EQ(company()->get_finance()->get_account_balance(), now + value);
	// The store is empty by now, so the bus still waiting in the convoy is what prevents removal;
	// a non-null result is the reason given.
	EXPECT_NE(depot->is_deletable(company()), nullptr);

	// "d" takes the convoy apart into the store.
	command(company(), 'd', cnv);
	// Taking the convoy apart ends the convoy itself, so the handle becomes unbound while its bus
	// moves to the store.
	EXPECT_FALSE(cnv.is_bound());
	EXPECT_EQ(depot->convoi_count(), 0u);
	EXPECT_EQ(depot->get_vehicle_list().get_count(), 1u);
}


TEST_F(DepotTest, CommandsFromAnotherCompanyOrForAConvoyElsewhereChangeNothing)
{
	ASSERT_EQ(nullptr, world().init_new_player(3, 1));
	player_t *other = world().get_player(3);
	command(company(), 'a', convoihandle_t(), "Bus");
	ASSERT_EQ(depot->convoi_count(), 1u);
	const convoihandle_t cnv = depot->get_convoi(0);

	// Another company may not act for the depot's owner.
	const sint64 balance = company()->get_finance()->get_account_balance();
	for(char letter : { 'a', 'd', 'v', 'r', 'R', 'c', 's', 'B' }) {
		// The two removing letters take a vehicle index, here 0 for the only bus; the others get a
		// vehicle name. The arguments would thus fit the convoy, and the foreign company is the
		// reason for the refusal.
		command(other, letter, cnv, letter == 'r' || letter == 'R' ? "0" : "Bus");
		ASSERT_TRUE(cnv.is_bound()) << letter;
		EXPECT_EQ(cnv->get_vehicle_count(), 1) << letter;
		EXPECT_EQ(depot->convoi_count(), 1u) << letter;
	}
	// Compared once after the loop, so a purchase or sale by any of the letters would show.
	EXPECT_EQ(company()->get_finance()->get_account_balance(), balance);

	// A convoy of the owner that does not stand in this depot is not taken
	// apart, stripped, filled or copied by the depot's commands.
	convoi_t *away = new convoi_t(company());
	driving.push_back(away);
	vehicle_t *v = vehicle_builder_t::build(ground(6)->get_pos(), company(), nullptr, bus);
	// The vehicle is built for a square of the street but never placed there; the flag records
	// that.
	v->set_flag(obj_t::not_on_map);
	ASSERT_TRUE(away->add_vehikel(v));
	away->set_state(convoi_t::DRIVING);
	for(char letter : { 'd', 'v', 'r', 'R', 'a', 'i', 'c', 'b' }) {
		// The company is the owner this time, so only the convoy's absence from the depot's list
		// can stop these commands.
		command(company(), letter, away->self_handle(), letter == 'r' || letter == 'R' ? "0" : "Bus");
		EXPECT_EQ(away->get_vehicle_count(), 1) << letter;
		EXPECT_EQ(depot->convoi_count(), 1u) << letter;
		EXPECT_TRUE(depot->get_vehicle_list().empty()) << letter;
	}
	// And a command for a position without depot does nothing.
	tool_change_depot_t tool;
	// Square (3, 5) is part of the street, but the depot stands at x = 1.
	tool.default_param = "a,3,5,0,0,Bus";
	EXPECT_FALSE(tool.init(company()));
	EXPECT_EQ(depot->convoi_count(), 1u);
}


TEST_F(DepotTest, StartingFailsWithTheMessageOfTheReasonAndLeavesTheConvoyWaiting)
{
	command(company(), 'a', convoihandle_t(), "Bus");
	const convoihandle_t cnv = depot->get_convoi(0);

	// Without a schedule; the message shows only on the machine that sent
	// the command.
	EXPECT_FALSE(depot->start_convoi(cnv, false));
	EXPECT_TRUE(news.empty());
	EXPECT_FALSE(depot->start_convoi(cnv, true));
	ASSERT_EQ(news.size(), 1u);
	EXPECT_EQ(news.back(), "Noch kein Fahrzeug\nmit Fahrplan\nvorhanden\n");

	// To a place no road leads to.
	schedule_t *s = schedule_to(LAST);
	// The stop is first appended on the road and then moved to (14, 10), off the street's row and
	// past its end. The convoy therefore has a schedule, and the failure comes from the route
	// search.
	s->entries[0].pos = w->surface(koord(14, 10))->get_pos();
	ASSERT_TRUE(cnv->set_schedule(s));
	EXPECT_FALSE(depot->start_convoi(cnv, true));
	ASSERT_EQ(news.size(), 2u);
	EXPECT_NE(news.back().find("can't find a route"), std::string::npos) << news.back();
	EXPECT_NE(news.back().find(cnv->get_name()), std::string::npos);
	EXPECT_EQ(depot->convoi_count(), 1u);
	// After a failed start the convoy can be given another schedule and started again, as the next
	// step does.
	EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);

	// With a reachable stop it leaves the depot's list.
	ASSERT_TRUE(cnv->set_schedule(schedule_to(LAST)));
	EXPECT_TRUE(depot->start_convoi(cnv, true));
	EXPECT_EQ(depot->convoi_count(), 0u);
	EXPECT_NE(cnv->get_state(), convoi_t::INITIAL);
	driving.push_back(cnv.get_rep());
}


TEST_F(DepotTest, StartAllLeavesOnlyTheConvoysThatCannotGo)
{
	// Each command carries an unbound handle, so this gives three convoys of one bus, not one
	// convoy of three.
	for(int i = 0; i < 3; i++) {
		command(company(), 'a', convoihandle_t(), "Bus");
	}
	ASSERT_EQ(depot->convoi_count(), 3u);
	const convoihandle_t stuck = depot->get_convoi(1);
	for(uint32 i = 0; i < 3; i++) {
		// The middle convoy gets no schedule. It shows that a failure in the list does not keep
		// the convoy after it from starting.
		if(i != 1) {
			ASSERT_TRUE(depot->get_convoi(i)->set_schedule(schedule_to(LAST)));
		}
	}
	// The handles are taken before the start because the indices shift: the stuck convoy moves
	// from index 1 to 0.
	std::vector<convoihandle_t> started = { depot->get_convoi(0), depot->get_convoi(2) };
	// False means that at least one convoy stayed, even though the two others left.
	EXPECT_FALSE(depot->start_all_convoys());
	ASSERT_EQ(depot->convoi_count(), 1u);
	EXPECT_EQ(depot->get_convoi(0), stuck);
	for(convoihandle_t c : started) {
		driving.push_back(c.get_rep());
	}
}


TEST_F(DepotTest, ACopyOfALineConvoyJoinsTheLineAtTheSameScheduleIndex)
{
	command(company(), 'a', convoihandle_t(), "Bus");
	const convoihandle_t cnv = depot->get_convoi(0);
	schedule_t *plan = new truck_schedule_t();
	// Six stops at x = 2 to 7 have the indices 0 to 5, so the index 4 used below is the stop at x
	// = 6.
	for(sint16 x = 2; x <= 7; x++) {
		ASSERT_TRUE(plan->append(ground(x)));
	}
	plan->finish_editing();
	// The line keeps a schedule of its own, which is why the plan can be deleted right after this
	// call.
	const linehandle_t line = company()->get_line_list().create_line(kelline_t::truckline, company(), plan);
	delete plan;
	cnv->set_line(line);
	ASSERT_EQ(cnv->get_line(), line);
	// Set after joining the line and on the convoy's own schedule; a copy that took only the
	// line's schedule would not show this index.
	cnv->get_schedule()->set_current_stop(4);

	command(company(), 'c', cnv);
	ASSERT_EQ(depot->convoi_count(), 2u);
	const convoihandle_t copy = depot->get_convoi(1);
	EXPECT_EQ(copy->get_line(), line);
	ASSERT_NE(copy->get_schedule(), nullptr);
	EXPECT_EQ(copy->get_schedule()->get_current_stop(), 4);
	EXPECT_EQ(copy->get_vehicle_count(), 1);
	EXPECT_STREQ(copy->get_internal_name(), cnv->get_internal_name());
}


TEST_F(DepotTest, TheStoreComesBackFromASavegameInReverseOrder)
{
	std::vector<vehicle_t *> bought;
	// The purchase month serves as a mark that tells three otherwise equal buses apart after
	// loading.
	for(sint32 month : { 10, 20, 30 }) {
		vehicle_t *v = depot->buy_vehicle(bus);
		v->set_purchase_month(month);
		bought.push_back(v);
	}
	slist_tpl<vehicle_t *> back;
	ASSERT_TRUE(write_then_read(dir.file("store.sve"), loadsave_t::binary, "0.120.7.18",
		[&](loadsave_t &f) {
			// rdwr_vehikel both writes and reads and so needs a list it may change, while the
			// depot hands out only a const one.
			slist_tpl<vehicle_t *> &store = const_cast<slist_tpl<vehicle_t *> &>(depot->get_vehicle_list());
			depot->rdwr_vehikel(store, &f);
		},
		[&](loadsave_t &f) { depot->rdwr_vehikel(back, &f); }));
	std::vector<sint32> months;
	for(vehicle_t *v : back) {
		months.push_back(v->get_purchase_month());
		// The loaded vehicles are in a local list and no depot owns them, so the test deletes
		// them, marked as not standing on the map.
		v->set_flag(obj_t::not_on_map);
		delete v;
	}
	EXPECT_EQ(months, (std::vector<sint32>{ 30, 20, 10 }));
}


TEST_F(DepotTest, AStoreCountNoDepotHoldsFailsTheLoadBeforeAnyVehicleIsRead)
{
	// The largest sint32, 2147483647, and 65537, one more than 1 << 16, must both be refused.
	for(const sint32 count : { 0x7FFFFFFF, (1 << 16) + 1 }) {
		SCOPED_TRACE(count);
		slist_tpl<vehicle_t *> back;
		std::string error;
		write_then_read(dir.file("count.sve"), loadsave_t::binary, "0.120.7.18",
			[&](loadsave_t &f) {
				// Only the count is written. No vehicle data follows it, so the reader has to stop
				// at the number itself.
				sint32 n = count;
				f.rdwr_long(n);
			},
			[&](loadsave_t &f) {
				try {
					// Turns the fatal error into an exception while it is in scope. Catching it
					// inside the reader lets write_then_read finish normally.
					trap_fatal_errors_t trap;
					depot->rdwr_vehikel(back, &f);
				}
				catch(const trapped_fatal_error_t &e) {
					error = e.what();
				}
			});
		EXPECT_NE(error.find("savegame corrupt: " + std::to_string(count) + " vehicles in a depot"), std::string::npos) << error;
		EXPECT_TRUE(back.empty());
	}
}


TEST_F(DepotTest, AGameSavedAndLoadedKeepsTheDepotItsWaitingConvoyAndItsStoreReversed)
{
	command(company(), 'a', convoihandle_t(), "Bus");
	// The id is kept instead of the handle, because loading builds the convoys anew and the id is
	// what must come back.
	const uint16 waiting = depot->get_convoi(0).get_id();
	for(sint32 month : { 10, 20, 30 }) {
		depot->buy_vehicle(bus)->set_purchase_month(month);
	}
	const koord3d pos = depot->get_pos();
	struct pak_name_t
	{
		// The old name is stored before the constructor's body replaces it, and the destructor
		// restores it even when a failed ASSERT leaves the test early.
		plainstring saved = env_t::objfilename;
		pak_name_t() { env_t::objfilename = "pak.demo/"; }
		~pak_name_t() { env_t::objfilename = saved; }
	} pak_name;
	const std::string path = dir.file("depot.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));

	// Loading has replaced the map's objects, so the depot is fetched again by its position; the
	// teardown then works on the loaded one too.
	depot = w->surface(pos.get_2d())->get_depot();
	ASSERT_NE(depot, nullptr);
	EXPECT_EQ(depot->get_typ(), obj_t::strassendepot);
	std::vector<sint32> months;
	for(vehicle_t *v : depot->get_vehicle_list()) {
		months.push_back(v->get_purchase_month());
	}
	// Bought with the marks 10, 20 and 30, the vehicles stand in the loaded depot as 30, 20, 10,
	// as they do when the store alone is written and read.
	EXPECT_EQ(months, (std::vector<sint32>{ 30, 20, 10 }));
	ASSERT_EQ(depot->convoi_count(), 1u);
	EXPECT_EQ(depot->get_convoi(0).get_id(), waiting);
	EXPECT_EQ(depot->get_convoi(0)->get_vehicle_count(), 1);
}


TEST_F(DepotTest, ADepotWhoseBuildingIsMissingStandsInAHouseOrDropsItsVehicles)
{
	for(int i = 0; i < 2; i++) {
		depot->buy_vehicle(bus);
	}
	bare_depot_t<strassendepot_t> lost(ground(LAST)->get_pos(), road_wt);
	ASSERT_EQ(lost.get_tile(), nullptr);
	slist_tpl<vehicle_t *> with_house, without_house;
	const std::string path = dir.file("lost.sve");
	slist_tpl<vehicle_t *> &store = const_cast<slist_tpl<vehicle_t *> &>(depot->get_vehicle_list());
	{
		log_capture_t log;
		// The vehicles are written by the real depot but read by the one without a tile, and this
		// reading sets off the search for a building.
		ASSERT_TRUE(write_then_read(path, loadsave_t::binary, "0.120.7.18", [&](loadsave_t &f) { depot->rdwr_vehikel(store, &f); },
			[&](loadsave_t &f) { lost.rdwr_vehikel(with_house, &f); }));
		EXPECT_TRUE(log.contains("tile for depot not found!"));
	}
	EXPECT_NE(lost.get_tile(), nullptr) << "a residential building stands in";
	EXPECT_EQ(with_house.get_count(), 2u);

	// Without residential buildings nothing can stand in: the vehicles go.
	hausbauer_t::building_list_t *houses
		= const_cast<hausbauer_t::building_list_t *>(hausbauer_t::get_citybuilding_list(building_desc_t::city_residential));
	ASSERT_NE(houses, nullptr);
	// The list is global, so a copy is kept and put back after the second reading; otherwise later
	// code would find no residential buildings.
	const hausbauer_t::building_list_t kept = *houses;
	houses->clear();
	// A second depot is needed because the first one received a tile during its reading.
	bare_depot_t<strassendepot_t> gone(ground(LAST)->get_pos(), road_wt);
	{
		log_capture_t log;
		ASSERT_TRUE(write_then_read(path, loadsave_t::binary, "0.120.7.18", [&](loadsave_t &f) { depot->rdwr_vehikel(store, &f); },
			[&](loadsave_t &f) { gone.rdwr_vehikel(without_house, &f); }));
		EXPECT_TRUE(log.contains("dropped"));
	}
	*houses = kept;
	EXPECT_EQ(gone.get_tile(), nullptr);
	EXPECT_TRUE(without_house.empty());
	// Only the first list holds vehicles to delete; those of the second reading were dropped by
	// the depot.
	for(vehicle_t *v : with_house) {
		v->set_flag(obj_t::not_on_map);
		delete v;
	}
}


TEST_F(DepotTest, AConvoyDrivingInIsStoredAndLosesTheDepotFromItsSchedule)
{
	command(company(), 'a', convoihandle_t(), "Bus");
	const convoihandle_t cnv = depot->get_convoi(0);
	schedule_t *s = new truck_schedule_t();
	ASSERT_TRUE(s->append(ground(LAST)));
	// The second stop is the depot's own square at x = 1, the entry that has to vanish on arrival.
	ASSERT_TRUE(s->append(ground(1)));
	s->finish_editing();
	ASSERT_TRUE(cnv->set_schedule(s));
	ASSERT_TRUE(depot->start_convoi(cnv, false));
	EXPECT_EQ(depot->convoi_count(), 0u);

	// Called directly, so the test does not depend on the bus driving the whole street and back.
	cnv->betrete_depot(depot);
	ASSERT_EQ(depot->convoi_count(), 1u);
	EXPECT_EQ(depot->get_convoi(0), cnv);
	EXPECT_EQ(cnv->get_state(), convoi_t::INITIAL);
	EXPECT_EQ(cnv->get_home_depot(), depot->get_pos());
	// Of the two entries only the stop at the street's east end is left.
	ASSERT_EQ(cnv->get_schedule()->get_count(), 1);
	EXPECT_EQ(cnv->get_schedule()->entries[0].pos, ground(LAST)->get_pos());

	// A convoy destroyed while it waits does not stay in the list.
	cnv->self_destruct();
	EXPECT_EQ(depot->convoi_count(), 0u);
}

} // namespace


namespace {

// Makes a kind that can be coupled: leaders are the kinds allowed before it and trailers those
// allowed behind it. An empty list makes the depot add no partner on that side.
pak_vehicle_t coupled(const char *name, uint8 wt, std::vector<const char *> leaders, std::vector<const char *> trailers)
{
	pak_vehicle_t v = plain_vehicle_kind(name, wt);
	v.power = 100;
	v.topspeed = 50;
	v.leaders = std::move(leaders);
	v.trailers = std::move(trailers);
	return v;
}

// Depots without buildings and kinds whose couplings form chains: a pair
// each naming the other as its one trailer, a kind whose one leader has a
// one leader of its own, and two aircraft kinds coupled one behind the
// other.
class DepotChains : public ::testing::Test
{
protected:
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		// Tractor and Trailer name each other, so following trailers without a stop would never
		// end. Back needs Middle and Middle needs Front, which shows how far an insertion looks
		// ahead.
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{
			coupled("Tractor", road_wt, {}, { "Trailer" }), coupled("Trailer", road_wt, {}, { "Tractor" }),
			coupled("Back", road_wt, { "Middle" }, {}), coupled("Middle", road_wt, { "Front" }, {}),
			coupled("Front", road_wt, {}, {}), coupled("Plane", air_wt, {}, { "Glider" }), coupled("Glider", air_wt, {}, {}) });
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		// The world goes before the kinds, as its vehicles refer to their descriptors.
		w.reset();
		kinds.reset();
	}

	// The kinds of a convoy, front first.
	static std::vector<std::string> kinds_of(convoihandle_t cnv)
	{
		std::vector<std::string> out;
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			out.push_back(cnv->get_vehikel(i)->get_desc()->get_name());
		}
		return out;
	}

	static void clear(depot_t &d)
	{
		// Taking index 0 each time works because the list shrinks with every call. With true the
		// vehicles do not stay in the store, which the exact store counts in the tests rely on.
		while(d.convoi_count()) {
			d.disassemble_convoi(d.get_convoi(0), true);
		}
	}
};

} // namespace


TEST_F(DepotChains, AppendFollowsTrailersOnceAndInsertTakesOnlyTheDirectLeader)
{
	bare_depot_t<strassendepot_t> depot(w->surface(koord(2, 2))->get_pos(), road_wt);
	// Appending Tractor adds Trailer but no second Tractor. Inserting Back puts Middle before it,
	// yet not Middle's own leader Front.
	const struct { char letter; const char *kind; std::vector<std::string> convoy; } cases[] = {
		{ 'a', "Tractor", { "Tractor", "Trailer" } },
		{ 'i', "Back", { "Middle", "Back" } },
		{ 'a', "Front", { "Front" } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		depot.execute_command(nullptr, c.letter, convoihandle_t(), c.kind, false);
		ASSERT_EQ(depot.convoi_count(), 1u);
		EXPECT_EQ(kinds_of(depot.get_convoi(0)), c.convoy);
		clear(depot);
	}

	// "r" at index 0 of a convoy that is one chain takes it apart; an
	// index past the end does nothing.
	depot.execute_command(nullptr, 'a', convoihandle_t(), "Tractor", false);
	const convoihandle_t cnv = depot.get_convoi(0);
	depot.execute_command(nullptr, 'r', cnv, "5", false);
	EXPECT_EQ(cnv->get_vehicle_count(), 2);
	// Removing the Tractor takes its coupled Trailer along, so both go to the store and the
	// emptied convoy ends.
	depot.execute_command(nullptr, 'r', cnv, "0", false);
	EXPECT_FALSE(cnv.is_bound());
	EXPECT_EQ(depot.get_vehicle_list().get_count(), 2u);
	// The stored ones are used again before new ones are bought.
	depot.execute_command(nullptr, 'a', convoihandle_t(), "Tractor", false);
	// The new convoy needs one Tractor and one Trailer, exactly the two stored, which leaves the
	// store empty.
	EXPECT_TRUE(depot.get_vehicle_list().empty());
	clear(depot);
	// An empty convoy does not keep the depot from being removed.
	depot.add_convoi(false);
	EXPECT_EQ(depot.is_deletable(nullptr), nullptr);
	clear(depot);
}


TEST_F(DepotChains, AChainLongerThanTheDepotAllowsLeavesANewConvoyEmpty)
{
	// A hangar allows one vehicle, while Plane brings its Glider and needs two. The length is
	// checked for the whole chain before anything is bought, so no lone Plane appears.
	bare_depot_t<airdepot_t> hangar(w->surface(koord(4, 4))->get_pos(), air_wt);
	ASSERT_EQ(hangar.get_max_convoi_length(), 1u);
	hangar.execute_command(nullptr, 'a', convoihandle_t(), "Plane", false);
	ASSERT_EQ(hangar.convoi_count(), 1u);
	EXPECT_EQ(hangar.get_convoi(0)->get_vehicle_count(), 0);
	EXPECT_TRUE(hangar.get_vehicle_list().empty()) << "nothing was bought";
	clear(hangar);
}


TEST_F(DepotChains, SteppingThroughDepotsFollowsPositionsAndStopsAtTheEnds)
{
	using D = bare_depot_t<strassendepot_t>;
	// Ascending order compares y first, then x, then height: (1,1,0), (3,1,0), (1,2,0), (1,2,2).
	D a(koord3d(1, 1, 0), road_wt), b(koord3d(3, 1, 0), road_wt), low(koord3d(1, 2, 0), road_wt), high(koord3d(1, 2, 2), road_wt);
	// This depot lies between the first two by position but is of another kind, so the search has
	// to pass over it.
	bare_depot_t<bahndepot_t> other_kind(koord3d(2, 1, 0), track_wt);
	const struct { const depot_t *from; bool forward; const depot_t *to; } cases[] = {
		{ &a, true, &b }, { &b, true, &low }, { &low, true, &high }, { &high, true, nullptr },
		{ &high, false, &low }, { &a, false, nullptr },
	};
	// Each step starts from a depot's position and must not return that same depot; at either end
	// the result is null instead of wrapping round.
	for(const auto &c : cases) {
		EXPECT_EQ(depot_t::find_depot(c.from->get_pos(), obj_t::strassendepot, nullptr, c.forward), c.to)
			<< c.from->get_pos().get_str() << (c.forward ? " forward" : " backward");
	}
}


TEST_F(DepotTest, TheDepotsWindowOpensAndRefreshesThroughTheWindowServices)
{
	std::vector<depot_t *> opened, refreshed;
	windows->on_open_depot_window = [&](depot_t *d) { opened.push_back(d); };
	windows->on_update_depot_window = [&](depot_t *d) { refreshed.push_back(d); };
	windows->on_open_info_window = [&](obj_t *) { ADD_FAILURE() << "the building's info window instead"; };
	depot->show_info();
	EXPECT_EQ(opened, std::vector<depot_t *>{ depot });
	depot->update_win();
	depot_t::new_month();
	// One refresh comes from update_win and one from new_month, which is static and reaches the
	// depot without being given it.
	EXPECT_EQ(refreshed, (std::vector<depot_t *>{ depot, depot }));
}

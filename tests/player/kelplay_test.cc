/*
 * Checks a company's life from its first booking to its removal: money columns, money texts,
 * monthly charges, bankruptcy, ownership, undo, names and saved records. CompanyTest builds a
 * small world for each test and hands out companies by slot number, and the tests mostly drive
 * them through bookings and new_month(), whose false result means the company is to be removed.
 * LiquidationTest uses a way-building world instead, to follow roads, rails, stops and depots once
 * their owner is gone. Both depend on process-wide settings, so values a test changes there are
 * put back before the next one runs.
 */
#include "player/kelplay.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <string>
#include <thread>
#include <vector>

#include "keldepot.h"
#include "kelhalt.h"
#include "kelmesg.h"
#include "kelticker.h"
#include "kelworld.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/tabfile.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/viewport.h"
#include "descriptor/sound_desc.h"
#include "obj/label.h"
#include "obj/zeiger.h"
#include "sound/sound.h"
#include "support/audio_files.h"
#include "support/map_objects.h"
#include "dataobj/translator.h"
#include "utils/plainstring.h"
#include "support/program_languages.h"
#include "support/fake_window_services.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

// Sits at file level because the recording function below is a plain function and has no access to
// a fixture. SetUp empties it, so a test sees just its own notices.
std::vector<std::string> bankruptcy_notices;

void record_bankruptcy(const char *text)
{
	bankruptcy_notices.push_back(text);
}

// A 32 x 32 world with companies 0 (active here) and 1 (the public service).
class CompanyTest : public ::testing::Test
{
protected:
	// The old defaults are remembered first, then replaced, and the world is constructed last,
	// since it takes its size and city count from these defaults. No cities means nothing but the
	// test itself acts on the map.
	void SetUp() override
	{
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_cities = env_t::default_settings.get_city_count();
		saved_network = env_t::networkmode;
		env_t::default_settings.set_size(32, 32);
		env_t::default_settings.set_city_count(0);
		env_t::networkmode = false;
		world = new karte_t();
		world->init_tiles();
		bankruptcy_notices.clear();
		windows.on_show_bankruptcy = record_bankruptcy;
		ticker::clear_ticker();
	}

	// The world goes first, while the settings it was made with still hold. The ticker is cleared
	// after that, so texts do not reach the next test.
	void TearDown() override
	{
		delete world;
		ticker::clear_ticker();
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
		env_t::networkmode = saved_network;
	}

	// Founds the company on first use, so a test can ask for a slot repeatedly and get the same
	// object. init_new_player() answers nullptr on success and an error text otherwise, hence the
	// comparison with nullptr.
	player_t *company(uint8 nr)
	{
		if(!world->get_player(nr)) {
			EXPECT_EQ(nullptr, world->init_new_player(nr, 1));
		}
		return world->get_player(nr);
	}

	// Copies the texts in list order, which lets a test compare the whole news list at once and so
	// notice an extra message as well as a wanted one.
	std::vector<std::string> news_texts()
	{
		std::vector<std::string> v;
		for(const message_t::node *n : world->get_message()->get_list()) {
			v.push_back(n->msg);
		}
		return v;
	}

	fake_window_services_t windows;
	// Owned by the fixture: made in SetUp, deleted in TearDown. Company pointers taken from it are
	// invalid once it is gone.
	karte_t *world = nullptr;
	sint32 saved_x = 0, saved_y = 0, saved_cities = 0;
	bool saved_network = false;
	temp_dir_t dir;
};

} // namespace


// Each booking uses a different amount, so a value landing in a wrong column or transport type
// cannot pass for another one.
TEST_F(CompanyTest, BookingsFillTheirColumnsAndTheBalance)
{
	player_t *p = company(0);
	finance_t *f = p->get_finance();
	const sint64 start = f->get_account_balance();

	player_t::book_construction_costs(nullptr, -100, koord(1, 1), road_wt);   // nobody pays
	player_t::book_construction_costs(p, -500, koord::invalid, track_wt);
	p->book_new_vehicle(-2000, koord(2, 2), road_wt);
	// The last argument picks the revenue column: 0 is passengers, 1 is mail, and 5 falls under
	// goods. Together they add 300 + 40 + 60 = 400 to the balance.
	p->book_revenue(300, koord(2, 2), water_wt, 0);
	p->book_revenue(40, koord(2, 2), water_wt, 1);
	p->book_revenue(60, koord(2, 2), water_wt, 5);
	p->book_running_costs(-30, water_wt);
	p->book_toll_paid(-7, road_wt);
	p->book_toll_received(9, track_wt);
	p->book_transported(12, air_wt, 0);
	p->book_delivered(4, air_wt, 2);
	p->book_convoi_number(2);
	// Brings the derived history columns, such as cash, up to date before they are read below.
	f->calc_finance_history();

	// The change is -500 - 2000 + 400 - 30 - 7 + 9 = -2128. The -100 booked on nullptr must not
	// show, and transported, delivered and convoy counts are not money.
	EXPECT_EQ(start - 500 - 2000 + 400 - 30 - 7 + 9, f->get_account_balance());
	EXPECT_EQ(-500, f->get_history_veh_month(TT_TRAIN, 0, ACCT_CONSTRUCTION));
	EXPECT_EQ(-500, f->get_history_veh_year(TT_ALL, 0, ACCT_CONSTRUCTION));
	EXPECT_EQ(-2000, f->get_history_veh_month(TT_TRUCK, 0, ACCT_NEW_VEHICLES));
	// The price of a vehicle becomes an asset.
	EXPECT_EQ(2000, f->get_history_veh_month(TT_TRUCK, 0, ACCT_ASSETS));
	EXPECT_EQ(2000, f->get_history_veh_year(TT_ALL, 0, ACCT_ASSETS));
	EXPECT_EQ(300, f->get_history_veh_month(TT_SHIP, 0, ACCT_REVENUE_PAX));
	EXPECT_EQ(40, f->get_history_veh_month(TT_SHIP, 0, ACCT_REVENUE_MAIL));
	EXPECT_EQ(60, f->get_history_veh_month(TT_SHIP, 0, ACCT_REVENUE_GOODS));
	EXPECT_EQ(-30, f->get_history_veh_year(TT_SHIP, 0, ACCT_RUNNING_COST));
	EXPECT_EQ(-7, f->get_history_veh_month(TT_TRUCK, 0, ACCT_TOLL_PAID));
	EXPECT_EQ(9, f->get_history_veh_month(TT_TRAIN, 0, ACCT_TOLL_RECEIVED));
	EXPECT_EQ(12, f->get_history_veh_month(TT_AIR, 0, ACCT_TRANSPORTED_PAX));
	EXPECT_EQ(4, f->get_history_veh_month(TT_AIR, 0, ACCT_DELIVERED_GOODS));
	EXPECT_EQ(2, f->get_history_com_year(0, COMMON_CONVOYS));
	EXPECT_EQ(2, f->get_history_com_month(0, COMMON_CONVOYS));
	EXPECT_EQ(f->get_account_balance(), f->get_history_com_month(0, COMMON_CASH));
}


// Bookings on one square add up to one text until the messages are aged, which is what separates
// one frame from the next.
TEST_F(CompanyTest, MoneyTextsMergeWithinAFrameAndAge)
{
	player_t *p = company(0);
	player_t::book_construction_costs(p, -1000, koord(4, 4), road_wt);
	player_t::book_construction_costs(p, -250, koord(4, 4), road_wt);
	ASSERT_EQ(1u, p->get_money_messages().get_count());
	EXPECT_EQ(-1250, p->get_money_messages().front()->amount);

	// Even an aging by 0 closes the frame: the -5 that follows on the same square starts a second
	// text instead of changing -1250 to -1255.
	p->age_messages(0);
	player_t::book_construction_costs(p, -5, koord(4, 4), road_wt);
	ASSERT_EQ(2u, p->get_money_messages().get_count());

	// A text shows for 41 agings and goes at the 42nd.
	player_t *q = company(3);
	q->add_money_message(100, koord(1, 1));
	for(int i = 0; i < 41; i++) {
		q->age_messages(16);
	}
	EXPECT_EQ(1u, q->get_money_messages().get_count());
	q->age_messages(16);
	EXPECT_EQ(0u, q->get_money_messages().get_count());

	// The public service and nothing at all get no texts.
	player_t::book_construction_costs(world->get_public_player(), -1000, koord(4, 4), road_wt);
	EXPECT_EQ(0u, world->get_public_player()->get_money_messages().get_count());
	// The list of q is empty again at this point, so a count of 0 shows that an amount of zero
	// adds no text.
	q->add_money_message(0, koord(1, 1));
	EXPECT_EQ(0u, q->get_money_messages().get_count());
}


// Distance is counted as steps across plus steps down, and must stay below the reach. With a reach
// of 23, an offset of 21 and 1 makes 22 and is shown, while 22 and 1 makes 23 and is not.
TEST_F(CompanyTest, MoneyTextsOnlyNearTheView)
{
	player_t *p = company(3);
	const koord view = world->get_viewport()->get_world_position();
	// Two screen widths in tiles and three more, in steps across and down.
	const sint16 reach = (sint16)(2 * (display_get_width() / tile_raster_width) + 3);
	p->add_money_message(100, view + koord((sint16)(reach - 2), 1));
	ASSERT_EQ(1u, p->get_money_messages().get_count());
	p->add_money_message(100, view + koord((sint16)(reach - 1), 1));
	// The same distance on the other side of the view and mostly along the other axis, so the
	// limit has to use absolute values. Both refused squares differ from the accepted one, so a
	// merged text cannot hide behind the unchanged count.
	p->add_money_message(100, view - koord(1, (sint16)(reach - 1)));
	EXPECT_EQ(1u, p->get_money_messages().get_count());
}


// add_maintenance() may be called from several threads at once, so no increment may be lost. Four
// threads add to the road and four to the rail: 4 * 5000 = 20000 each, and all eight meet in the
// TT_ALL sum.
TEST_F(CompanyTest, MaintenanceFromManyThreadsAddsUp)
{
	player_t *p = company(0);
	std::vector<std::thread> threads;
	for(int t = 0; t < 8; t++) {
		// t is captured by value because the loop goes on changing it while the thread is already
		// running.
		threads.emplace_back([p, t] {
			for(int i = 0; i < 5000; i++) {
				p->add_maintenance(1, t % 2 ? road_wt : track_wt);
			}
		});
	}
	// All threads must have ended before the sums are read, and a std::thread destroyed while
	// still joinable would end the program.
	for(std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(20000, p->get_finance()->get_maintenance(TT_TRUCK));
	EXPECT_EQ(20000, p->get_finance()->get_maintenance(TT_TRAIN));
	EXPECT_EQ(40000, p->get_finance()->get_maintenance(TT_ALL));
}


TEST_F(CompanyTest, MonthChargesMaintenanceForTheMonthLength)
{
	player_t *p = company(0);
	finance_t *f = p->get_finance();
	f->set_account_balance(100000);
	p->add_maintenance(300, road_wt);
	// The expected charge below depends on this month length, so a different default stops the
	// test here rather than giving a puzzling sum.
	ASSERT_EQ(20u, world->ticks_per_world_month_bits());

	EXPECT_TRUE(p->new_month());
	// 2^20 ticks are four months of 2^18.
	EXPECT_EQ(100000 - 1200, f->get_account_balance());
	EXPECT_EQ(f->get_account_balance(), f->get_history_com_month(0, COMMON_CASH));
	EXPECT_EQ(f->get_account_balance(), f->get_history_com_year(0, COMMON_CASH));
	EXPECT_EQ(-1200, f->get_history_veh_month(TT_TRUCK, 0, ACCT_MAINTENANCE));
	EXPECT_EQ(1, p->get_age());
	EXPECT_EQ(0, p->get_account_overdrawn());
}


// The outcome depends on who plays the company and in which mode. In a single game the active
// company gets a notice and new_month() still returns true, while in a network game it returns
// false and no notice appears.
TEST_F(CompanyTest, BankruptcyOfTheCompanyPlayedHere)
{
	player_t *p = company(0);
	ASSERT_EQ(p, world->get_active_player());
	p->get_finance()->set_account_balance(-10);
	// Played here, its end is a notice and the ticker, never a removal.
	EXPECT_TRUE(p->new_month());
	EXPECT_EQ(1, p->get_account_overdrawn());
	ASSERT_EQ(1u, bankruptcy_notices.size());
	EXPECT_EQ("Bankrott:\n\nDu bist bankrott.\n", bankruptcy_notices[0]);
	ASSERT_EQ(1, ticker::get_count());
	// The ticker shows one line, so each run of line breaks becomes a single space: the two after
	// the colon give one, and the final one leaves the trailing space.
	EXPECT_STREQ("Bankrott: Du bist bankrott. ", ticker::get_text(0));
	// The game stops, and the program goes on.
	EXPECT_TRUE(world->is_loop_finished());
	EXPECT_FALSE(env_t::quit_kelvadore);

	// In a network game the same company is removed like any other.
	env_t::networkmode = true;
	bankruptcy_notices.clear();
	// Maintenance to pay is one of the conditions that turn debts into removal. Without it or a
	// convoy, an overdrawn company could stay, as the next test shows.
	p->add_maintenance(100, road_wt);
	EXPECT_FALSE(p->new_month());
	EXPECT_TRUE(bankruptcy_notices.empty());
}


// Goes through the conditions that decide whether an overdrawn company stays. Each case has its
// own slot, because months and debts already counted would otherwise affect the next case.
TEST_F(CompanyTest, OverdrawnCompaniesStayOrGo)
{
	// Another company with debts but nothing to pay and no convoys stays.
	player_t *idle = company(3);
	idle->get_finance()->set_account_balance(-10);
	EXPECT_TRUE(idle->new_month());
	EXPECT_EQ(1, idle->get_account_overdrawn());
	EXPECT_TRUE(bankruptcy_notices.empty());

	// With convoys this year and no net wealth it asks to be removed.
	player_t *running = company(6);
	running->get_finance()->set_account_balance(-10);
	running->book_convoi_number(1);
	EXPECT_FALSE(running->new_month());

	// With maintenance to pay likewise, and it pays nothing more.
	player_t *broke = company(4);
	broke->get_finance()->set_account_balance(-10);
	broke->add_maintenance(100, road_wt);
	EXPECT_FALSE(broke->new_month());
	// The balance is still -10, so the decision to go is made before maintenance is charged.
	// Charging it would have taken 100 * 4 = 400 more.
	EXPECT_EQ(-10, broke->get_finance()->get_account_balance());

	// In free play debts only count months.
	world->get_settings().set_freeplay(true);
	player_t *free = company(5);
	free->get_finance()->set_account_balance(-10);
	free->add_maintenance(100, road_wt);
	EXPECT_TRUE(free->new_month());
	EXPECT_TRUE(free->new_month());
	EXPECT_EQ(2, free->get_account_overdrawn());
	// Free play must be off again here, or the public service below would stay for that reason and
	// not because of what it is.
	world->get_settings().set_freeplay(false);

	// The public service never goes.
	player_t *pub = world->get_public_player();
	pub->get_finance()->set_account_balance(-10);
	pub->add_maintenance(100, road_wt);
	EXPECT_TRUE(pub->new_month());

	// A positive balance clears the count.
	idle->get_finance()->set_account_balance(10);
	// Reuses the company whose count stood at 1 from the first case, so the 0 is a real reset.
	EXPECT_TRUE(idle->new_month());
	EXPECT_EQ(0, idle->get_account_overdrawn());
}


TEST_F(CompanyTest, AffordingAndOwning)
{
	player_t *p = company(0);
	p->get_finance()->set_account_balance(1000);
	// Costs are passed as negative amounts. Spending down to exactly zero is allowed, 1000 - 1000
	// = 0, and one more is refused.
	EXPECT_TRUE(p->can_afford(-1000));
	EXPECT_FALSE(p->can_afford(-1001));
	EXPECT_TRUE(world->get_public_player()->can_afford(-1000000000));
	world->get_settings().set_freeplay(true);
	EXPECT_TRUE(p->can_afford(-1001));
	world->get_settings().set_freeplay(false);

	// The first argument owns the thing, the second wants to use it. Things without an owner are
	// open to anyone, and the public service may touch a company's things but not the other way
	// round.
	EXPECT_TRUE(player_t::check_owner(nullptr, p));
	EXPECT_TRUE(player_t::check_owner(p, p));
	EXPECT_TRUE(player_t::check_owner(p, world->get_public_player()));
	EXPECT_FALSE(player_t::check_owner(world->get_public_player(), p));
}


TEST_F(CompanyTest, LiquidationHandsOverAndAnnounces)
{
	player_t *p = company(3);
	p->set_name("Rails & Co");
	p->set_active(true);
	p->set_headquarter(2, koord(3, 3));
	p->get_finance()->set_account_balance(5000);
	const halthandle_t own = haltestelle_t::create(koord(5, 5), p);
	const halthandle_t other = haltestelle_t::create(koord(6, 6), world->get_public_player());

	// Called directly instead of through world->remove_player(), so p still exists afterwards and
	// its state can be examined.
	p->ai_bankrupt();

	EXPECT_FALSE(p->is_active());
	EXPECT_EQ(koord::invalid, p->get_headquarter_pos());
	EXPECT_FALSE(own.is_bound());
	EXPECT_TRUE(other.is_bound());
	// The 5000 are not kept or paid out: the account is set to -1, and the cash history has to
	// follow it.
	EXPECT_EQ(-1, p->get_finance()->get_account_balance());
	EXPECT_EQ(-1, p->get_finance()->get_history_com_month(0, COMMON_CASH));
	EXPECT_EQ((std::vector<std::string>{"Rails & Co\nwas liquidated."}), news_texts());
	// The message carries the slot number 3 together with PLAYER_FLAG instead of a fixed colour.
	EXPECT_EQ(message_t::PLAYER_FLAG + 3, world->get_message()->get_list().front()->color);
}


// Tells which objects may stand on a square without blocking undo. The flying flag matters for
// type 81 on air_wt, where only the flying one is accepted. On road_wt the same type passes even
// when it is not flying.
TEST_F(CompanyTest, UndoAcceptsOnlyPassingThings)
{
	const struct { sint16 type; bool flying; waytype_t wt; bool ok; } cases[] = {
		{2, false, road_wt, true},     // cursor
		{3, false, road_wt, true},     // clouds of every kind: local effects
		{4, false, road_wt, true},
		{5, false, road_wt, true},
		{16, false, road_wt, true},
		{20, false, road_wt, true},
		{26, false, road_wt, true},
		{27, false, road_wt, true},
		{29, false, road_wt, true},
		{64, false, road_wt, true},
		{65, false, road_wt, true},    // a city car
		{82, false, road_wt, true},
		{81, true, air_wt, true},      // a flying aircraft over a runway
		{81, false, air_wt, false},    // one standing on it
		{81, false, road_wt, true},
		{1, false, road_wt, false},    // a tree
		{7, false, road_wt, false},    // a building
		{66, false, road_wt, false},   // a road vehicle
		{19, false, road_wt, false},   // a sign
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.ok, player_t::undo_accepts_object(c.type, c.flying, c.wt)) << c.type;
	}
}


TEST_F(CompanyTest, UndoListRecordsOnlyAfterItStarted)
{
	player_t *p = company(0);
	p->add_undo(koord3d(1, 1, 0));
	EXPECT_EQ(0u, p->get_undo_list().get_count());
	// The 2 is not a limit on the list, since five squares are recorded after it. Squares added
	// before this call are dropped silently.
	p->init_undo(road_wt, 2);
	for(sint16 i = 0; i < 5; i++) {
		p->add_undo(koord3d(i, 1, 0));
	}
	EXPECT_EQ(5u, p->get_undo_list().get_count());
	// Starting with a count of 0 empties the list, so squares from an earlier action cannot be
	// undone by mistake.
	p->init_undo(road_wt, 0);
	EXPECT_EQ(0u, p->get_undo_list().get_count());
}


// The text is 254 + 3 = 257 bytes long. Cutting at a fixed byte would leave part of the last
// character and so invalid UTF-8, which is why the whole character goes and 254 bytes remain.
TEST_F(CompanyTest, NamesAreCutBetweenCharacters)
{
	player_t *p = company(0);
	// Creation names carry the slot number less one: slot 0 gives -1, slot 3 gives 2.
	EXPECT_STREQ("player -1", p->get_name());
	std::string name(254, 'n');
	name += "\xE2\x82\xAC";   // a three-byte character across the limit
	p->set_name(name.c_str());
	EXPECT_EQ(std::string(254, 'n'), std::string(p->get_name()));
	EXPECT_STREQ("player 2", company(3)->get_name());
}


// The program's own language files turn every creation name into a name a
// player can read, in each language: the status bar and the lists show it.
TEST_F(CompanyTest, CreationNamesAreReadableInTheBaseLanguages)
{
	ASSERT_TRUE(load_program_languages());
	for(const char *lang : { "en", "de" }) {
		SCOPED_TRACE(lang);
		translator::set_language(lang);
		std::vector<std::string> names;
		for(uint8 nr = 0; nr < 15; nr++) {
			const std::string name = company(nr)->get_name();
			// The search respects case, so the readable name "Player" passes while an untranslated
			// "player 2" is caught.
			EXPECT_EQ(name.find("player "), std::string::npos) << (int)nr;
			for(const std::string &other : names) {
				EXPECT_NE(name, other) << (int)nr;
			}
			names.push_back(name);
		}
	}
	// The loop ends with German selected, and the names below are the English ones.
	translator::set_language("en");
	EXPECT_STREQ(company(0)->get_name(), "Player");
	EXPECT_STREQ(company(1)->get_name(), "Public service");
	EXPECT_STREQ(company(2)->get_name(), "Company 1");
}


TEST_F(CompanyTest, CurrentRecordRoundTrip)
{
	player_t *p = company(3);
	p->set_name("Northern Lines");
	p->set_player_color(16, 40);
	p->set_active(true);
	p->set_headquarter(3, koord(7, 8));
	player_t::pwd_hash_t hash = {};
	// A single byte other than zero, well away from the start, is enough to lock the company and
	// shows that the hash is stored beyond its first bytes.
	hash[19] = 0xAB;
	p->set_password_hash(hash);
	p->get_finance()->set_account_balance(4321);
	for(int i = 0; i < 3; i++) {
		p->new_month();
	}

	// Stands outside the world with the same slot number, so whatever it holds after reading came
	// from the record.
	player_t loaded(3);
	ASSERT_TRUE(write_then_read(dir.file("company.sve"), loadsave_t::binary, "0.120.7.18",
		[&](loadsave_t &file) { p->rdwr(&file); },
		[&](loadsave_t &file) { loaded.rdwr(&file); }));
	EXPECT_STREQ("Northern Lines", loaded.get_name());
	EXPECT_EQ(16, loaded.get_player_color1());
	EXPECT_EQ(40, loaded.get_player_color2());
	EXPECT_TRUE(loaded.is_active());
	EXPECT_EQ(3, loaded.get_headquarter_level());
	EXPECT_EQ(koord(7, 8), loaded.get_headquarter_pos());
	EXPECT_TRUE(loaded.is_locked());
	EXPECT_EQ(0xAB, loaded.get_password_hash()[19]);
	EXPECT_EQ(3, loaded.get_age());
	EXPECT_EQ(p->get_finance()->get_account_balance(), loaded.get_finance()->get_account_balance());
}


namespace {

// A company record of an old version written field by field, with an empty
// old finance history of that version's columns.
void write_old_company(loadsave_t &file, int old_columns, sint32 colour, bool stop_count, sint32 hq_level)
{
	file.start_tag("spieler_t");
	sint64 balance = 777;
	sint32 overdrawn = 2, ignored = 0;
	file.rdwr_longlong(balance);
	file.rdwr_long(overdrawn);
	file.rdwr_long(ignored);            // up to 100999
	file.rdwr_long(colour);             // up to 99008
	if(stop_count) {
		sint32 stops = 0;
		file.rdwr_long(stops);          // up to 99007
	}
	file.rdwr_long(ignored);            // up to 112002
	for(int r = 0; r < 24; r++) {
		for(int c = 0; c < old_columns; c++) {
			sint64 v = c == 16 ? 3 : 0;   // three convoys
			file.rdwr_longlong(v);
		}
	}
	bool active = true;
	file.rdwr_bool(active);
	file.rdwr_long(ignored);            // up to 99013
	file.rdwr_long(ignored);
	for(int i = 0; i < 4; i++) {
		file.rdwr_long(ignored);        // up to 100999
	}
	koord k(0, 0);
	k.rdwr(&file);
	k.rdwr(&file);
	file.rdwr_long(hq_level);
	koord hq(4, 5);
	hq.rdwr(&file);
	file.start_tag("kellinemgmt_t");
	file.wr_obj_id("Linemanagement");
	uint32 lines = 0;
	file.rdwr_long(lines);
	file.end_tag("kellinemgmt_t");
	file.end_tag("spieler_t");
	// Written behind the record. The reader finds it intact only if rdwr() consumed exactly as
	// many fields as that version has.
	sint32 marker = 0xCAFE;
	file.rdwr_long(marker);
}

} // namespace


TEST_F(CompanyTest, OldRecordsOfVersions99007And99008)
{
	const struct { const char *version; bool stop_count; sint32 hq_level; } cases[] = {
		{"0.99.8", false, 2},
		{"0.99.7", true, -1},   // a negative level means no headquarters
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		player_t loaded(3);
		sint32 marker = 0;
		ASSERT_TRUE(write_then_read(dir.file("company.sve"), loadsave_t::binary, c.version,
			[&](loadsave_t &file) { write_old_company(file, 12, 5, c.stop_count, c.hq_level); },
			[&](loadsave_t &file) { loaded.rdwr(&file); file.rdwr_long(marker); }));
		EXPECT_EQ(0xCAFE, marker);
		// The old record holds one colour number where there are now two: 5 becomes 10 and 34.
		EXPECT_EQ(10, loaded.get_player_color1());
		EXPECT_EQ(34, loaded.get_player_color2());
		EXPECT_EQ(777, loaded.get_finance()->get_account_balance());
		EXPECT_EQ(2, loaded.get_account_overdrawn());
		EXPECT_TRUE(loaded.is_active());
		EXPECT_FALSE(loaded.is_locked());
		// The record contains the position (4, 5) in both cases, so with a negative level the
		// reader has to discard the stored position as well as the level.
		EXPECT_EQ(c.hq_level < 0 ? 0 : c.hq_level, loaded.get_headquarter_level());
		EXPECT_EQ(c.hq_level < 0 ? koord::invalid : koord(4, 5), loaded.get_headquarter_pos());
	}
}


namespace {

// Sets the two limits through a real configuration file, because they are then read and checked
// like a player's own settings. The size, fullscreen and path results are not needed and are
// dropped. A failed ASSERT leaves this helper, not the calling test.
void set_abandon_rules(karte_t *world, const temp_dir_t &dir, int remove_months, int unprotect_months)
{
	const std::string text = "remove_dummy_player_months=" + std::to_string(remove_months)
		+ "\nunprotect_abandoned_player_months=" + std::to_string(unprotect_months) + "\n";
	ASSERT_TRUE(dir.write("kelvconf.tab", text));
	tabfile_t file;
	ASSERT_TRUE(file.open(dir.file("kelvconf.tab").c_str()));
	sint16 width = 0, height = 0, fullscreen = 0;
	plainstring pak_path;
	world->get_settings().parse_kelvconf(file, width, height, fullscreen, pak_path);
	ASSERT_EQ(remove_months, world->get_settings().get_remove_dummy_player_months());
	ASSERT_EQ(unprotect_months, world->get_settings().get_unprotect_abandoned_player_months());
}

} // namespace


// With a limit of 6, the first six calls succeed and bring the age to 6, and the seventh asks for
// removal. A convoy or being active exempts a company from this.
TEST_F(CompanyTest, AbandonedNetworkCompaniesAreRemoved)
{
	set_abandon_rules(world, dir, 6, 0);
	env_t::networkmode = true;
	player_t *gone = company(3);
	player_t *busy = company(4);
	player_t *played = company(5);
	played->set_active(true);
	for(int month = 0; month < 6; month++) {
		EXPECT_TRUE(gone->new_month()) << month;
		if(month == 0) {
			busy->book_convoi_number(1);   // a convoy it still runs
		}
		EXPECT_TRUE(busy->new_month());
		EXPECT_TRUE(played->new_month());
	}
	ASSERT_EQ(6, gone->get_age());
	// Six months without a convoy (and no yearly test: (6 - 1) / 12 = 0).
	EXPECT_FALSE(gone->new_month());
	EXPECT_TRUE(busy->new_month());
	EXPECT_TRUE(played->new_month());

	// Outside network games nobody is removed for idling.
	env_t::networkmode = false;
	player_t *single = company(6);
	// Two months beyond the limit of 6, so the company would have gone if the rule applied here.
	for(int month = 0; month < 8; month++) {
		EXPECT_TRUE(single->new_month());
	}
}


TEST_F(CompanyTest, AbandonedNetworkCompaniesLoseTheirPassword)
{
	// A removal limit of 0 keeps the first rule out of the way, so the idle company survives its
	// four months and just its password is at stake.
	set_abandon_rules(world, dir, 0, 3);
	env_t::networkmode = true;
	player_t::pwd_hash_t hash = {};
	hash[0] = 1;
	player_t *idle = company(3);
	player_t *building = company(4);
	idle->set_password_hash(hash);
	building->set_password_hash(hash);
	for(int month = 0; month < 4; month++) {
		EXPECT_TRUE(idle->new_month());
		// Construction each month counts as a sign of life. It is booked before new_month(), so
		// every month that closes contains some. The invalid position is enough, because only the
		// booking matters.
		player_t::book_construction_costs(building, -100, koord::invalid, road_wt);
		EXPECT_TRUE(building->new_month());
	}
	EXPECT_FALSE(idle->is_locked());
	EXPECT_EQ(0, idle->get_password_hash()[0]);
	EXPECT_TRUE(building->is_locked());
}


namespace {

// A flat 8 x 8 world with road and rail types, for what a company leaves
// on the map.
class LiquidationTest : public way_test_t
{
protected:
	// Stops are kept apart from the map, so ones left over from before are cleared, and this class
	// does so again before the base class takes the world down.
	void SetUp() override
	{
		way_test_t::SetUp();
		haltestelle_t::destroy_all();
		road = add_type("road", road_wt, 50);
		rail = add_type("rail", track_wt, 80);
	}

	void TearDown() override
	{
		haltestelle_t::destroy_all();
		way_test_t::TearDown();
	}

	// Every object on the map in a company slot.
	std::vector<const obj_t *> owned_by(uint8 nr)
	{
		std::vector<const obj_t *> found;
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				const grund_t *gr = ground(koord(x, y));
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					if(gr->obj_bei(i)->get_owner_nr() == nr) {
						found.push_back(gr->obj_bei(i));
					}
				}
			}
		}
		return found;
	}

	const way_desc_t *road = nullptr;
	const way_desc_t *rail = nullptr;
};

} // namespace


// Liquidation treats ways by kind and place: roads go to the public service, rails vanish, except
// where a public stop still needs them.
TEST_F(LiquidationTest, RoadsPassToThePublicServiceAndTheRestGoes)
{
	ASSERT_EQ(nullptr, world().init_new_player(3, 1));
	player_t *p = world().get_player(3);
	player_t *pub = world().get_public_player();
	for(sint16 x = 1; x <= 3; x++) {
		build(koord(x, 1), road, ribi_t::eastwest, p);
		build(koord(x, 3), rail, ribi_t::eastwest, p);
	}
	// The company's rails through a public stop.
	build(koord(1, 5), rail, ribi_t::eastwest, p);
	build(koord(2, 5), rail, ribi_t::eastwest, p);
	// The stop covers (1, 5) but not (2, 5), so one of two joined rails has to survive and the
	// other has to go.
	const halthandle_t stop = haltestelle_t::create(koord(1, 5), pub);
	ASSERT_TRUE(stop->add_grund(ground(koord(1, 5))));
	ground(koord(6, 6))->obj_add(new label_t(koord3d(6, 6, 0), p, "Depot site"));
	depot_t *depot = new bare_depot_t<strassendepot_t>(ground(koord(3, 1))->get_pos(), road_wt);
	depot->set_owner(p);
	ground(koord(3, 1))->obj_add(depot);
	const sint64 public_before = pub->get_finance()->get_maintenance(TT_ALL);
	// Three road squares and three plus two rail squares. The depot and the label add nothing to
	// the sum.
	ASSERT_EQ(3 * (sint64)road->get_maintenance() + 5 * (sint64)rail->get_maintenance(), p->get_finance()->get_maintenance(TT_ALL));

	// Deletes the company along with its belongings, so p must not be used from here on.
	world().remove_player(3);
	ASSERT_EQ(nullptr, world().get_player(3));

	for(sint16 x = 1; x <= 3; x++) {
		ASSERT_NE(nullptr, ground(koord(x, 1))->get_weg(road_wt)) << x;
		EXPECT_EQ(1, ground(koord(x, 1))->get_weg(road_wt)->get_owner_nr()) << x;
		EXPECT_EQ(nullptr, ground(koord(x, 3))->get_weg(track_wt)) << x;
	}
	ASSERT_NE(nullptr, ground(koord(1, 5))->get_weg(track_wt));
	EXPECT_EQ(1, ground(koord(1, 5))->get_weg(track_wt)->get_owner_nr());
	EXPECT_EQ(nullptr, ground(koord(2, 5))->get_weg(track_wt));
	// The rail left at the stop no longer leads to the removed square.
	EXPECT_EQ(ribi_t::west, ground(koord(1, 5))->get_weg(track_wt)->get_ribi_unmasked());
	EXPECT_EQ(nullptr, ground(koord(6, 6))->suche_obj(obj_t::label));
	EXPECT_EQ(nullptr, ground(koord(3, 1))->get_depot());
	// The public service takes over the upkeep of what it received: three roads and the one rail
	// at its stop.
	EXPECT_EQ(public_before + 3 * (sint64)road->get_maintenance() + rail->get_maintenance(),
		pub->get_finance()->get_maintenance(TT_ALL));
	EXPECT_EQ(3 * (sint64)road->get_maintenance(), pub->get_finance()->get_maintenance(TT_TRUCK));

	// A company founded later in the slot starts with nothing.
	ASSERT_EQ(nullptr, world().init_new_player(3, 1));
	EXPECT_TRUE(owned_by(3).empty());
	EXPECT_EQ(0, world().get_player(3)->get_finance()->get_maintenance(TT_ALL));
}


// A payment rings from 10000 upwards, the limit included, and stays silent during fast forward.
TEST_F(LiquidationTest, LargePaymentsRingOutsideFastForward)
{
	// Sounds play only in a world that is ready, from a saved game.
	const plainstring saved_pak = env_t::objfilename;
	const char *saved_user_dir = env_t::user_dir;
	const plainstring saved_motd = env_t::server_motd_filename;
	const bool saved_restore_ui = env_t::restore_UI;
	env_t::objfilename = "pak.test/";
	env_t::user_dir = nullptr;
	env_t::server_motd_filename = "";
	env_t::restore_UI = false;
	const std::string path = dir.file("ring.sve");
	const bool saved = world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true);
	const bool loaded = saved && world().load(path.c_str());
	// The settings are put back before the ASSERTs, because a failing ASSERT leaves the test at
	// once and would skip this.
	env_t::objfilename = saved_pak;
	env_t::user_dir = saved_user_dir;
	env_t::server_motd_filename = saved_motd;
	env_t::restore_UI = saved_restore_ui;
	ASSERT_TRUE(loaded);
	ASSERT_TRUE(world().is_world_ready());
	zeiger_t *cursor = new zeiger_t(ground(koord(4, 4))->get_pos(), nullptr);
	ground(koord(4, 4))->obj_add(cursor);
	world().set_zeiger(cursor);

	use_silent_audio_driver();
	const bool saved_mute = env_t::mute_sound;
	const sint16 saved_money_sound = sound_desc_t::compatible_sound_id[15];
	ASSERT_TRUE(dr_init_sound());
	ASSERT_TRUE(dir.write("money.wav", make_wav(44100 * 20, 8000)));
	const int sample = dr_load_sample(dir.file("money.wav").c_str());
	ASSERT_GE(sample, 0);
	// Puts the loaded sample in the place of the money sound, so a ring shows up as a busy mixer
	// channel.
	sound_desc_t::compatible_sound_id[15] = (sint16)sample;
	env_t::mute_sound = false;
	world().set_sound(true);

	player_t *p = world().get_player(0);
	ASSERT_NE(p, nullptr);
	const struct { sint64 amount; bool fast; bool rings; } cases[] = {
		{ 9999, false, false },
		{ 10000, false, true },
		{ 10000, true, false },
	};
	for(const auto &c : cases) {
		// Stops all channels, as -1 stands for every one. Otherwise a ring from the previous case
		// could still be playing and be counted for this one.
		Mix_HaltChannel(-1);
		world().set_fast_forward(c.fast);
		p->add_money_message(c.amount, koord(4, 4));
		EXPECT_EQ(Mix_Playing(-1) > 0, c.rings) << c.amount << " " << c.fast;
	}
	world().set_fast_forward(false);
	Mix_HaltChannel(-1);
	sound_desc_t::compatible_sound_id[15] = saved_money_sound;
	env_t::mute_sound = saved_mute;
	// The world must let go of the cursor before it is deleted, or it would keep a dangling
	// pointer into the teardown.
	world().set_zeiger(nullptr);
	delete cursor;
}

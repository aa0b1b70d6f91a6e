/*
 * Checks finance_t from two sides: the bookkeeping in memory and the record it writes to and reads
 * from a savegame. The first tests book amounts on fresh accounts, let the derived columns be
 * calculated or a month roll by, and compare single history cells, where row 0 is the current
 * period and higher rows are older. The record tests share a fixture that writes a file with one
 * callback and reads it back with another. Hand-written streams stand in for files of other sizes
 * and older versions, and a marker written after the record shows whether the reader consumed
 * exactly as many bytes as it should.
 */
#include "player/finance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

// Accounts with neither player nor world, so a test depends on nothing but the amounts it sets.
// Starting money and balance are separate values and are set to the same amount here; tests that
// need them to differ change the balance afterwards.
std::unique_ptr<finance_t> fresh_accounts(sint64 starting_money)
{
	auto f = std::make_unique<finance_t>(nullptr, nullptr);
	f->set_starting_money(starting_money);
	f->set_account_balance(starting_money);
	return f;
}

} // namespace


TEST(FinanceTest, WaytypesMapToTheirTransportTypes)
{
	// The last three waytypes have no transport type of their own and share TT_OTHER.
	const struct { waytype_t wt; transport_type tt; } cases[] = {
		{road_wt, TT_TRUCK}, {track_wt, TT_TRAIN}, {water_wt, TT_SHIP}, {monorail_wt, TT_MONORAIL},
		{maglev_wt, TT_MAGLEV}, {tram_wt, TT_TRAM}, {narrowgauge_wt, TT_NARROWGAUGE}, {air_wt, TT_AIR},
		{powerline_wt, TT_POWERLINES}, {ignore_wt, TT_OTHER}, {overheadlines_wt, TT_OTHER}, {invalid_wt, TT_OTHER},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.tt, finance_t::translate_waytype_to_tt(c.wt)) << "waytype " << c.wt;
	}
}


TEST(FinanceTest, DerivedColumnsAndTotals)
{
	// For TT_TRAIN this gives income 200, revenue 200 + 10 = 210, operating profit 210 - 50 = 160
	// and profit 160 - 400 = -240. Construction lowers the profit but not the operating profit or
	// the expenditure.
	auto f = fresh_accounts(1000);
	f->book(TT_TRUCK, ACCT_REVENUE_PAX, 300);
	f->book(TT_TRAIN, ACCT_REVENUE_GOODS, 200);
	f->book(TT_TRAIN, ACCT_TOLL_RECEIVED, 10);
	f->book(TT_TRAIN, ACCT_RUNNING_COST, -50);
	f->book(TT_TRAIN, ACCT_CONSTRUCTION, -400);
	f->book(TT_TRAIN, ACCT_TRANSPORTED_MAIL, 7);
	f->book(TT_POWERLINES, ACCT_REVENUE_GOODS, 100);
	f->calc_finance_history();

	EXPECT_EQ(200, f->get_history_veh_month(TT_TRAIN, 0, ACCT_INCOME));
	EXPECT_EQ(210, f->get_history_veh_month(TT_TRAIN, 0, ACCT_REVENUE));
	EXPECT_EQ(-50, f->get_history_veh_month(TT_TRAIN, 0, ACCT_EXPENDITURE));
	EXPECT_EQ(160, f->get_history_veh_month(TT_TRAIN, 0, ACCT_OPERATING_PROFIT));
	EXPECT_EQ(-240, f->get_history_veh_year(TT_TRAIN, 0, ACCT_PROFIT));
	EXPECT_EQ(10, f->get_history_veh_year(TT_TRAIN, 0, ACCT_WAY_TOLLS));
	EXPECT_EQ(7, f->get_history_veh_year(TT_TRAIN, 0, ACCT_TRANSPORTED));

	// Power-line revenue counts in the totals, not in the revenue details.
	EXPECT_EQ(300, f->get_history_veh_month(TT_ALL, 0, ACCT_REVENUE_PAX));
	// The 100 of power-line revenue is missing here and from the income, 300 + 200 = 500, but it
	// is part of the total revenue: 500 + 10 toll + 100 = 610. Less the running cost of 50 that
	// leaves 560.
	EXPECT_EQ(200, f->get_history_veh_month(TT_ALL, 0, ACCT_REVENUE_GOODS));
	EXPECT_EQ(100, f->get_history_veh_month(TT_POWERLINES, 0, ACCT_REVENUE));
	EXPECT_EQ(500, f->get_history_veh_month(TT_ALL, 0, ACCT_INCOME));
	EXPECT_EQ(610, f->get_history_veh_month(TT_ALL, 0, ACCT_REVENUE));
	EXPECT_EQ(560, f->get_history_veh_month(TT_ALL, 0, ACCT_OPERATING_PROFIT));
	// The total margin comes from the summed columns, not from a sum of margins.
	EXPECT_EQ(560 * 10000 / 610, f->get_history_veh_month(TT_ALL, 0, ACCT_MARGIN));

	// Booking into the vehicle history does not move the balance, so cash is still the starting
	// 1000.
	EXPECT_EQ(1000, f->get_history_com_month(0, COMMON_CASH));
}


TEST(FinanceTest, Margin)
{
	// The margin is operating profit * 10000 / revenue, in integers: (200 - 250) * 10000 / 200 =
	// -2500, and 200 * 10000 / 300 = 6666 with the fraction cut off. Without revenue it is 0,
	// which avoids a division by zero.
	const struct { sint64 revenue, running; sint64 margin; } cases[] = {
		{0, -50, 0},
		{200, -250, -2500},
		{300, -100, 6666},
	};
	for(const auto &c : cases) {
		auto f = fresh_accounts(0);
		f->book(TT_SHIP, ACCT_REVENUE_GOODS, c.revenue);
		f->book(TT_SHIP, ACCT_RUNNING_COST, c.running);
		f->calc_finance_history();
		EXPECT_EQ(c.margin, f->get_history_veh_month(TT_SHIP, 0, ACCT_MARGIN)) << c.revenue << " " << c.running;
		EXPECT_EQ(c.margin, f->get_history_veh_month(TT_ALL, 0, ACCT_MARGIN));
	}
}


TEST(FinanceTest, MaintenanceScalesWithTheMonthLength)
{
	// 18 bits is the base length at which the sum is due unchanged; each further bit doubles it
	// and each missing bit halves it. Halving rounds down, not towards zero: -3 at 17 bits is -1.5
	// and becomes -2, while 3 becomes 1. Even -1 at 16 bits, a quarter of a unit, stays -1.
	const struct { sint64 sum; uint32 bits; sint64 due; } cases[] = {
		{1000, 18, 1000},
		{1000, 20, 4000},
		{1000, 17, 500},
		{-1000, 20, -4000},
		{-3, 17, -2},   // towards minus infinity
		{3, 17, 1},
		{-1, 16, -1},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.due, finance_t::scale_maintenance(c.sum, c.bits)) << c.sum << " at " << c.bits;
	}
}


TEST(FinanceTest, MaintenanceIsKeptPerTypeAndInTotal)
{
	auto f = fresh_accounts(0);
	f->book_maintenance(100, road_wt);
	f->book_maintenance(30, powerline_wt);
	// A negative amount takes maintenance away again, as when a way is removed: 100 - 20 = 80 for
	// the road, and 110 with the power line.
	f->book_maintenance(-20, road_wt);
	EXPECT_EQ(80, f->get_maintenance(TT_TRUCK));
	EXPECT_EQ(30, f->get_maintenance(TT_POWERLINES));
	EXPECT_EQ(110, f->get_maintenance(TT_ALL));
	// Without a world the month is 2^18 ticks long.
	EXPECT_EQ(110, f->get_maintenance_with_bits(TT_ALL));
}


TEST(FinanceTest, MonthRollKeepsCountsAndStartsEmptyRows)
{
	auto f = fresh_accounts(5000);
	f->book_common(COMMON_CONVOYS, 3);
	f->book_common(COMMON_SCENARIO, 40);
	f->book(TT_TRUCK, ACCT_REVENUE_PAX, 77);
	f->book_maintenance(100, road_wt);

	// Nothing calls calc_finance_history() before this, so the cash and income found in row 1
	// below show that new_month() brings the closing month up to date before it shifts the rows.
	f->new_month();

	// Last month closed with its values.
	EXPECT_EQ(77, f->get_history_veh_month(TT_TRUCK, 1, ACCT_REVENUE_PAX));
	EXPECT_EQ(77, f->get_history_veh_month(TT_ALL, 1, ACCT_INCOME));
	EXPECT_EQ(5000, f->get_history_com_month(1, COMMON_CASH));
	// The new month carries the convoy count and the scenario completion...
	EXPECT_EQ(3, f->get_history_com_month(0, COMMON_CONVOYS));
	EXPECT_EQ(40, f->get_history_com_month(0, COMMON_SCENARIO));
	// Cash of the new month stays 0 until the history is next calculated, although the balance is
	// still 5000.
	EXPECT_EQ(0, f->get_history_com_month(0, COMMON_CASH));
	EXPECT_EQ(0, f->get_history_veh_month(TT_TRUCK, 0, ACCT_REVENUE_PAX));
	// ...and starts with the due maintenance.
	EXPECT_EQ(-100, f->get_history_veh_month(TT_TRUCK, 0, ACCT_MAINTENANCE));
	EXPECT_EQ(-100, f->get_history_veh_month(TT_ALL, 0, ACCT_MAINTENANCE));
	// Without a world it is never January: the year goes on.
	EXPECT_EQ(77, f->get_history_veh_year(TT_TRUCK, 0, ACCT_REVENUE_PAX));
	EXPECT_EQ(-100, f->get_history_veh_year(TT_TRUCK, 0, ACCT_MAINTENANCE));
	// The balance is charged by the company, not here.
	EXPECT_EQ(5000, f->get_account_balance());

	// The oldest row falls out after 25 months.
	for(int i = 0; i < MAX_PLAYER_HISTORY_MONTHS - 2; i++) {
		// The value already stands in row 1, so MAX_PLAYER_HISTORY_MONTHS - 2 further rolls bring
		// it to the last row. The single roll after the loop pushes it out.
		f->new_month();
	}
	EXPECT_EQ(77, f->get_history_veh_month(TT_TRUCK, MAX_PLAYER_HISTORY_MONTHS - 1, ACCT_REVENUE_PAX));
	f->new_month();
	EXPECT_EQ(0, f->get_history_veh_month(TT_TRUCK, MAX_PLAYER_HISTORY_MONTHS - 1, ACCT_REVENUE_PAX));
}


TEST(FinanceTest, JanuaryRollsTheYear)
{
	karte_t world;   // a new world stands in January
	ASSERT_EQ(0, world.get_last_month());
	// The month is taken from the world, so this test needs a real one. With month 0 the year rows
	// shift together with the month rows.
	finance_t f(nullptr, &world);
	f.book(TT_TRAIN, ACCT_CONSTRUCTION, -900);
	f.book_common(COMMON_CONVOYS, 2);
	f.new_month();
	EXPECT_EQ(-900, f.get_history_veh_year(TT_TRAIN, 1, ACCT_CONSTRUCTION));
	EXPECT_EQ(0, f.get_history_veh_year(TT_TRAIN, 0, ACCT_CONSTRUCTION));
	// The convoy count is carried into the new year, while construction starts again from 0.
	EXPECT_EQ(2, f.get_history_com_year(0, COMMON_CONVOYS));
}


TEST(FinanceTest, BankruptcyTest)
{
	// Both bankrupt rows have no money, no net wealth, no convoys and no maintenance. Each later
	// row adds one thing that is enough to keep the company going; with vehicles worth 600 against
	// debts of 500 the net wealth is 100.
	const struct {
		const char *what;
		sint64 balance, assets, maintenance_entered, maintenance_due;
		int convoys;
		bool bankrupt;
	} cases[] = {
		{"nothing at all", 0, 0, 0, 0, 0, true},
		{"debts", -500, 0, 0, 0, 0, true},
		{"debts covered by vehicles", -500, 600, 0, 0, 0, false},
		{"one convoy this year", 0, 0, 0, 0, 1, false},
		{"maintenance paid this year", 0, 0, -10, 0, 0, false},
		{"maintenance due", 0, 0, 0, 10, 0, false},
		{"money", 1, 0, 0, 0, 0, false},
	};
	for(const auto &c : cases) {
		auto f = fresh_accounts(0);
		f->set_account_balance(c.balance);
		f->update_assets(c.assets, road_wt);
		// Written straight into the yearly total, because book_maintenance() below changes the sum
		// that falls due and not what has already been entered in the history.
		f->veh_year(TT_ALL, ACCT_MAINTENANCE) = c.maintenance_entered;
		f->book_maintenance(c.maintenance_due, road_wt);
		f->book_common(COMMON_CONVOYS, c.convoys);
		EXPECT_EQ(c.bankrupt, f->is_bancrupted()) << c.what;
	}
}


TEST(FinanceTest, AssetsAndNetWealth)
{
	auto f = fresh_accounts(1000);
	// Puts the balance into the cash column first. The asset updates below then adjust the net
	// wealth without another calculation: 1000 + 250 = 1250.
	f->calc_finance_history();
	f->update_assets(250, track_wt);
	EXPECT_EQ(250, f->get_history_veh_month(TT_TRAIN, 0, ACCT_ASSETS));
	EXPECT_EQ(250, f->get_history_veh_year(TT_ALL, 0, ACCT_ASSETS));
	EXPECT_EQ(1250, f->get_netwealth());
	EXPECT_EQ(1250, f->get_history_com_year(0, COMMON_NET_WEALTH));

	// set_assets() replaces the values of all types, so the 250 booked for trains drops to 0. The
	// caller fills in the total under TT_ALL as well as the single types.
	sint64 assets[TT_MAX] = {};
	assets[TT_ALL] = 70;
	assets[TT_SHIP] = 70;
	f->set_assets(assets);
	EXPECT_EQ(0, f->get_history_veh_month(TT_TRAIN, 0, ACCT_ASSETS));
	EXPECT_EQ(70, f->get_history_veh_month(TT_SHIP, 0, ACCT_ASSETS));
	EXPECT_EQ(1070, f->get_history_com_month(0, COMMON_NET_WEALTH));
}


// --- the record ---

namespace {

// googletest builds a new fixture object for each test, so each test has its own directory. Within
// one test the rounds share a file name and have to run one after the other.
class FinanceRecordTest : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// Returns whether the file could be written and read. Callers wrap it in ASSERT_TRUE, since
	// comparing values after a failed round would say nothing about the record.
	bool round(const char *version, int mode, const std::function<void(loadsave_t &)> &write,
	           const std::function<void(loadsave_t &)> &read)
	{
		return write_then_read(dir.file("finance.sve"), mode, version, write, read);
	}
};

} // namespace


TEST_F(FinanceRecordTest, CurrentFormatRoundTrip)
{
	for(const int mode : {(int)loadsave_t::binary, (int)loadsave_t::xml}) {
		auto f = fresh_accounts(12345);
		f->set_account_overdrawn(2);
		f->book(TT_TRAM, ACCT_REVENUE_MAIL, 55);
		f->book_common(COMMON_CONVOYS, 4);
		// Moves the tram mail into row 1, so that the file holds a closed month as well as the
		// open one that gets the air passengers.
		f->new_month();
		f->book(TT_AIR, ACCT_DELIVERED_PAX, 9);
		// Changed after the last calculation on purpose: the cash cell of row 0 is out of date at
		// this point.
		f->set_account_balance(999);

		auto g = fresh_accounts(0);
		ASSERT_TRUE(round("0.120.7.18", mode, [&](loadsave_t &file) { f->rdwr(&file); },
		                  [&](loadsave_t &file) { g->rdwr(&file); }));
		EXPECT_EQ(999, g->get_account_balance());
		EXPECT_EQ(2, g->get_account_overdrawn());
		EXPECT_EQ(12345, g->get_starting_money());
		for(int tt = 0; tt < TT_MAX; tt++) {
			for(int r = 0; r < MAX_PLAYER_HISTORY_MONTHS; r++) {
				for(int c = 0; c < ACCT_MAX; c++) {
					// ASSERT instead of EXPECT ends the test at the first differing cell, as one
					// misplaced read would otherwise report thousands.
					ASSERT_EQ(f->get_history_veh_month((transport_type)tt, r, c), g->get_history_veh_month((transport_type)tt, r, c));
					ASSERT_EQ(f->get_history_veh_year((transport_type)tt, r, c), g->get_history_veh_year((transport_type)tt, r, c));
				}
			}
		}
		for(int r = 0; r < MAX_PLAYER_HISTORY_MONTHS; r++) {
			for(int c = 0; c < COMMON_MAX; c++) {
				ASSERT_EQ(f->get_history_com_month(r, c), g->get_history_com_month(r, c));
				ASSERT_EQ(f->get_history_com_year(r, c), g->get_history_com_year(r, c));
			}
		}
		EXPECT_EQ(55, g->get_history_veh_month(TT_TRAM, 1, ACCT_REVENUE_MAIL));
		// Row 0 is recomputed before it is written.
		EXPECT_EQ(999, g->get_history_com_month(0, COMMON_CASH));
	}
}


namespace {

// A record of the current layout written field by field with other sizes;
// cell (t, r, c) holds t * 10000 + r * 100 + c + 1.
void write_sized_record(loadsave_t &file, uint8 years, uint8 months, uint8 types, uint8 commons, uint8 columns)
{
	sint64 balance = 42, starting = 7;
	sint32 overdrawn = 1;
	file.rdwr_longlong(balance);
	file.rdwr_long(overdrawn);
	file.rdwr_longlong(starting);
	file.rdwr_byte(years);
	file.rdwr_byte(months);
	file.rdwr_byte(types);
	file.rdwr_byte(commons);
	file.rdwr_byte(columns);
	auto cell = [](int t, int r, int c) { sint64 v = t * 10000 + r * 100 + c + 1; return v; };
	for(int r = 0; r < years; r++) {
		for(int c = 0; c < commons; c++) {
			// Sign and offset keep the four blocks apart, so a cell read from the wrong block
			// cannot match. For row 1, column 0 the common year holds -101 and the common month
			// -5101. Vehicle cells are positive, and their months lie 5000000 above their years.
			sint64 v = -cell(0, r, c);
			file.rdwr_longlong(v);
		}
	}
	for(int r = 0; r < months; r++) {
		for(int c = 0; c < commons; c++) {
			sint64 v = -cell(0, r, c) - 5000;
			file.rdwr_longlong(v);
		}
	}
	for(int t = 0; t < types; t++) {
		for(int r = 0; r < years; r++) {
			for(int c = 0; c < columns; c++) {
				sint64 v = cell(t, r, c);
				file.rdwr_longlong(v);
			}
		}
	}
	for(int t = 0; t < types; t++) {
		for(int r = 0; r < months; r++) {
			for(int c = 0; c < columns; c++) {
				sint64 v = cell(t, r, c) + 5000000;
				file.rdwr_longlong(v);
			}
		}
	}
	sint32 marker = 0x5EED;
	file.rdwr_long(marker);
}

} // namespace


TEST_F(FinanceRecordTest, OtherSizesDropSurplusAndKeepMissing)
{
	// Larger in every dimension: the surplus is read and dropped, and the
	// stream stays in step (the marker after the record reads back).
	{
		auto g = fresh_accounts(0);
		sint32 marker = 0;
		ASSERT_TRUE(round("0.120.7.18", loadsave_t::binary,
			[](loadsave_t &file) { write_sized_record(file, 27, 26, 12, 5, 28); },
			[&](loadsave_t &file) { g->rdwr(&file); file.rdwr_long(marker); }));
		EXPECT_EQ(0x5EED, marker);
		EXPECT_EQ(42, g->get_account_balance());
		// Cells are looked up near the far end of what is kept: type 10, row 24, column 25 gives
		// 102426. Derived columns in such older rows are expected as stored, not recalculated.
		EXPECT_EQ(10 * 10000 + 24 * 100 + 25 + 1, g->get_history_veh_year(TT_POWERLINES, 24, ACCT_DELIVERED));
		EXPECT_EQ(3 * 10000 + 2 * 100 + 10 + 1 + 5000000, g->get_history_veh_month(TT_SHIP, 2, ACCT_EXPENDITURE));
		EXPECT_EQ(-(24 * 100 + 3 + 1), g->get_history_com_year(24, COMMON_SCENARIO));
	}
	// Smaller: what the file lacks keeps its initial value.
	{
		karte_t world;
		// With a world, the initial cash and net wealth are the starting money its settings give
		// for the current year, which is why this part does not use fresh_accounts().
		const sint64 initial = world.get_settings().get_starting_money((sint16)world.get_last_year());
		auto g = std::make_unique<finance_t>(nullptr, &world);
		sint32 marker = 0;
		ASSERT_TRUE(round("0.120.7.18", loadsave_t::binary,
			[](loadsave_t &file) { write_sized_record(file, 3, 2, 2, 2, 4); },
			[&](loadsave_t &file) { g->rdwr(&file); file.rdwr_long(marker); }));
		EXPECT_EQ(0x5EED, marker);
		// The last vehicle cell of the small year block: type 1, row 2, column 3, or 10204. The
		// three checks that follow step just outside it by row, by type and by column.
		EXPECT_EQ(10000 + 2 * 100 + 3 + 1, g->get_history_veh_year(TT_TRUCK, 2, 3));
		EXPECT_EQ(0, g->get_history_veh_year(TT_TRUCK, 3, 0));
		EXPECT_EQ(0, g->get_history_veh_year(TT_TRAIN, 0, 0));
		EXPECT_EQ(0, g->get_history_veh_month(TT_TRUCK, 0, 4));
		EXPECT_EQ(-(100 + 1) - 5000, g->get_history_com_month(1, COMMON_CASH));
		EXPECT_EQ(initial, g->get_history_com_month(2, COMMON_CASH));
		EXPECT_EQ(initial, g->get_history_com_year(3, COMMON_NET_WEALTH));
		EXPECT_EQ(0, g->get_history_com_month(1, COMMON_CONVOYS));
	}
}


// --- the old format ---

namespace {

// The old columns each version row of the old format holds, written here
// from the format's own table so that the reader is checked against it.
struct old_layout_t
{
	const char *version;
	bool months;
	std::vector<int> columns;
};

// Both ends are included: range(0, 8) gives nine columns.
std::vector<int> range(int a, int b)
{
	std::vector<int> v;
	for(int i = a; i <= b; i++) {
		v.push_back(i);
	}
	return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Versions stand in pairs on either side of a change, such as 0.84.7 and 0.84.8, where the months
// begin, or 0.102.2 and 0.102.3, where columns 7 to 10 disappear. 0.99.17 and 0.99.18 have equal
// columns but differ in the maintenance correction. The last row must remain a layout with
// starting money, because the range test below picks it by position.
const old_layout_t old_layouts[] = {
	{"0.84.6",   false, range(0, 8)},
	{"0.84.7",   false, range(0, 9)},
	{"0.84.8",   true,  range(0, 9)},
	{"0.85.999", true,  range(0, 9)},
	{"0.86.0",   true,  range(0, 11)},
	{"0.99.10",  true,  range(0, 11)},
	{"0.99.11",  true,  range(0, 12)},
	{"0.99.16",  true,  range(0, 12)},
	{"0.99.17",  true,  range(0, 17)},
	{"0.99.18",  true,  range(0, 17)},
	{"0.102.2",  true,  range(0, 17)},
	{"0.102.3",  true,  join(range(0, 6), range(11, 17))},
	{"0.110.6",  true,  join(range(0, 6), range(11, 17))},
	{"0.110.7",  true,  join(range(0, 6), range(11, 18))},
	{"0.112.4",  true,  join(range(0, 6), range(11, 18))},
};

// The value stored in old column c of row r; the way tolls alternate in sign.
sint64 old_cell(bool month, int r, int c)
{
	sint64 v = (month ? 100000 : 0) + r * 100 + c + 1;
	return c == 18 && (r % 2) ? -v : v;
}

} // namespace


TEST_F(FinanceRecordTest, OldFormatsImportEveryVersionRow)
{
	const sint64 saved_starting = 654321;
	for(const old_layout_t &layout : old_layouts) {
		SCOPED_TRACE(layout.version);
		const uint32 version = (uint32)loadsave_t::int_version(layout.version, nullptr, nullptr);
		// The starting money was added to the record after 102002; for older files the value set
		// beforehand must survive the load.
		const bool has_start = version > 102002;
		auto present = [&](int c) {
			for(int x : layout.columns) {
				if(x == c) {
					return true;
				}
			}
			return false;
		};
		// What the reader should see per old cell: the stored value, or 0
		// (cash and net wealth: the starting money) when the file lacks it.
		const sint64 start_before = 1000;
		auto stored = [&](bool month, int r, int c) -> sint64 {
			if(month && !layout.months) {
				return c == 6 || c == 7 ? start_before : 0;
			}
			if(present(c)) {
				return old_cell(month, r, c);
			}
			return c == 6 || c == 7 ? start_before : 0;
		};

		auto g = fresh_accounts(start_before);
		// The old record has no balance of its own. A value unlike the starting money shows that
		// loading changes it by the correction alone.
		g->set_account_balance(50000);
		sint32 marker = 0;
		ASSERT_TRUE(round(layout.version, loadsave_t::binary,
			[&](loadsave_t &file) {
				// All year rows come before the month rows, and the starting money follows both.
				for(const bool month : {false, true}) {
					if(month && !layout.months) {
						continue;
					}
					for(int r = 0; r < 12; r++) {
						for(int c : layout.columns) {
							sint64 v = old_cell(month, r, c);
							file.rdwr_longlong(v);
						}
					}
				}
				if(has_start) {
					sint64 s = saved_starting;
					file.rdwr_longlong(s);
				}
				sint32 m = 0x0DD;
				file.rdwr_long(m);
			},
			[&](loadsave_t &file) {
				// In a lambda ASSERT leaves just the lambda. The marker then stays 0, and the
				// check after the round ends the test.
				ASSERT_EQ(version, file.get_version());
				g->rdwr(&file);
				file.rdwr_long(marker);
			}));
		ASSERT_EQ(0x0DD, marker);
		EXPECT_EQ(has_start ? saved_starting : start_before, g->get_starting_money());

		// Files before 99018 counted last month's maintenance twice.
		const sint64 correction = version < 99018 ? stored(true, 1, 4) : 0;
		EXPECT_EQ(50000 - correction, g->get_account_balance());

		for(const bool month : {false, true}) {
			for(int r = 0; r < 12; r++) {
				SCOPED_TRACE(testing::Message() << (month ? "month " : "year ") << r);
				auto old = [&](int c) {
					sint64 v = stored(month, r, c);
					// The same amount is taken from maintenance in the current month and in the
					// current year, so history and balance agree. Older rows are left as stored.
					if(c == 4 && r == 0) {
						v -= correction;
					}
					return v;
				};
				auto veh = [&](transport_type tt, int c) {
					return month ? g->get_history_veh_month(tt, r, c) : g->get_history_veh_year(tt, r, c);
				};
				auto com = [&](int c) { return month ? g->get_history_com_month(r, c) : g->get_history_com_year(r, c); };

				const sint64 toll = old(18);
				// Running cost, revenue, maintenance, power line and toll. For 0.112.4, year row
				// 0, that is 2 + 4 + 5 + 13 + 19 = 43, and the profit adds construction and new
				// vehicles: 1 + 3 + 43 = 47.
				const sint64 op_profit = old(1) + old(3) + old(4) + old(12) + toll;
				// The old history knows no transport types, so its amounts appear both in the
				// total and under TT_OTHER, while a real type such as TT_TRUCK stays empty.
				for(const transport_type tt : {TT_ALL, TT_OTHER}) {
					EXPECT_EQ(old(0), veh(tt, ACCT_CONSTRUCTION));
					EXPECT_EQ(old(1), veh(tt, ACCT_RUNNING_COST));
					EXPECT_EQ(old(2), veh(tt, ACCT_NEW_VEHICLES));
					EXPECT_EQ(old(3), veh(tt, ACCT_REVENUE_GOODS));
					EXPECT_EQ(old(3), veh(tt, ACCT_INCOME));
					EXPECT_EQ(old(4), veh(tt, ACCT_MAINTENANCE));
					EXPECT_EQ(old(5), veh(tt, ACCT_ASSETS));
					EXPECT_EQ(op_profit, veh(tt, ACCT_OPERATING_PROFIT));
					EXPECT_EQ(old(0) + old(2) + op_profit, veh(tt, ACCT_PROFIT));
					EXPECT_EQ(old(11), veh(tt, ACCT_TRANSPORTED));
					// The transported amount is also entered as goods in the year rows, but not in
					// the month rows.
					EXPECT_EQ(month ? 0 : old(11), veh(tt, ACCT_TRANSPORTED_GOODS));
					EXPECT_EQ(old(13), veh(tt, ACCT_DELIVERED_PAX));
					EXPECT_EQ(old(14), veh(tt, ACCT_DELIVERED_MAIL));
					EXPECT_EQ(old(15), veh(tt, ACCT_DELIVERED_GOODS));
					EXPECT_EQ(toll, veh(tt, ACCT_WAY_TOLLS));
					// The single old column is split by its sign: a negative toll was paid, a
					// positive one received.
					EXPECT_EQ(toll <= 0 ? toll : 0, veh(tt, ACCT_TOLL_PAID));
					EXPECT_EQ(toll > 0 ? toll : 0, veh(tt, ACCT_TOLL_RECEIVED));
				}
				// The divisor is the old revenue column alone, although the profit includes power
				// lines and tolls. The margin can therefore exceed 10000: 43 * 10000 / 4 = 107500.
				EXPECT_EQ(old(3) != 0 ? op_profit * 10000 / old(3) : 0, veh(TT_ALL, ACCT_MARGIN));
				EXPECT_EQ(0, veh(TT_OTHER, ACCT_MARGIN));
				EXPECT_EQ(old(12), veh(TT_POWERLINES, ACCT_REVENUE));
				EXPECT_EQ(0, veh(TT_TRUCK, ACCT_CONSTRUCTION));
				EXPECT_EQ(old(6), com(COMMON_CASH));
				// Net wealth is the sum of assets and cash, not the stored column 7, which later
				// layouts no longer have.
				EXPECT_EQ(old(5) + old(6), com(COMMON_NET_WEALTH));
				EXPECT_EQ(old(16), com(COMMON_CONVOYS));
				EXPECT_EQ(old(17), com(COMMON_SCENARIO));
			}
		}
	}
}


TEST_F(FinanceRecordTest, VersionBoundaryOfTheTwoFormats)
{
	// 112004 is the last version of the old history, 112005 the first of the
	// sized record: a record written for each reads back in the same layout.
	for(const char *version : {"0.112.4", "0.112.5"}) {
		SCOPED_TRACE(version);
		auto f = fresh_accounts(300);
		f->book(TT_TRUCK, ACCT_CONSTRUCTION, -70);
		f->book_common(COMMON_CONVOYS, 5);
		auto g = fresh_accounts(0);
		ASSERT_TRUE(round(version, loadsave_t::binary,
			[&](loadsave_t &file) { f->rdwr(&file); sint32 m = 77; file.rdwr_long(m); },
			[&](loadsave_t &file) { g->rdwr(&file); sint32 m = 0; file.rdwr_long(m); EXPECT_EQ(77, m); }));
		EXPECT_EQ(-70, g->get_history_veh_year(TT_ALL, 0, ACCT_CONSTRUCTION));
		EXPECT_EQ(5, g->get_history_com_month(0, COMMON_CONVOYS));
		// Only the sized record keeps the transport type.
		EXPECT_EQ(std::string(version) == "0.112.5" ? -70 : 0, g->get_history_veh_year(TT_TRUCK, 0, ACCT_CONSTRUCTION));
	}
}


// The derived columns add stored cells and multiply their sums by 10000:
// cells at the ends of the 64-bit range are limited on reading so that
// none of that overflows, in the sized record and in the old one.
TEST_F(FinanceRecordTest, AmountsAtTheEndsOfTheRangeAreLimitedOnReading)
{
	for(const sint64 extreme : {INT64_MAX, INT64_MIN}) {
		SCOPED_TRACE(extreme);
		auto g = fresh_accounts(0);
		log_capture_t log;
		ASSERT_TRUE(round("0.120.7.18", loadsave_t::binary,
			[&](loadsave_t &file) {
				sint64 v = extreme;
				sint32 overdrawn = 0;
				file.rdwr_longlong(v);
				file.rdwr_long(overdrawn);
				file.rdwr_longlong(v);
				// One year row and one month row with every type and column. The loop below must
				// write exactly as many cells as these sizes announce: two rows of common columns
				// and two rows for each type.
				uint8 sizes[5] = {1, 1, TT_MAX, COMMON_MAX, ACCT_MAX};
				for(uint8 &s : sizes) {
					file.rdwr_byte(s);
				}
				for(int n = 0; n < 2 * COMMON_MAX + 2 * TT_MAX * ACCT_MAX; n++) {
					file.rdwr_longlong(v);
				}
			},
			[&](loadsave_t &file) { g->rdwr(&file); }));
		// This is where unlimited cells would do harm: the sums and the multiplication would
		// overflow, which is undefined for signed integers.
		g->calc_finance_history();
		EXPECT_TRUE(log.contains("out of range, limited"));
		EXPECT_NE(extreme, g->get_account_balance());
		// Limiting keeps the sign, so a huge debt does not turn into a fortune.
		EXPECT_EQ(extreme > 0, g->get_account_balance() > 0);
		EXPECT_NE(extreme, g->get_history_veh_year(TT_TRAIN, 0, ACCT_REVENUE_PAX));

		// The old record: twelve rows of years and of months, then the
		// starting money.
		auto h = fresh_accounts(0);
		const old_layout_t &old = old_layouts[sizeof(old_layouts) / sizeof(old_layouts[0]) - 1];
		ASSERT_TRUE(round(old.version, loadsave_t::binary,
			[&](loadsave_t &file) {
				sint64 v = extreme;
				// Two blocks of twelve rows with 15 columns, plus one value for the starting
				// money: 361 in all.
				for(int n = 0; n < 2 * OLD_MAX_PLAYER_HISTORY_YEARS * (int)old.columns.size() + 1; n++) {
					file.rdwr_longlong(v);
				}
			},
			[&](loadsave_t &file) { h->rdwr(&file); }));
		h->calc_finance_history();
		EXPECT_NE(extreme, h->get_history_veh_year(TT_ALL, 0, ACCT_CONSTRUCTION));
	}
}

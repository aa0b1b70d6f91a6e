// A company's accounts: bookings into the month and year histories, the
// month roll, the maintenance due, the bankruptcy test and both records.

#include "finance.h"

#include <cstring>

#include "../kelworld.h"
#include "../dataobj/loadsave.h"
#include "../utils/kelassert.h"

namespace {

// The first version of the record with its own dimensions.
const uint32 FIRST_SIZED_RECORD = 112005;

// The month length the stored maintenance sums refer to.
const int MAINTENANCE_BITS = 18;

// The largest amount a stored cell may hold. The derived columns add up
// to eighty stored cells and the margin multiplies such a sum by 10000:
// with every cell within this bound none of that can overflow.
const sint64 MAX_STORED_AMOUNT = 1000000000000ll;

// Limits amounts read from a file to what the derived columns can combine;
// logs the first cell out of range.
void limit_stored_amounts(sint64 *cells, size_t count)
{
	// One warning covers the whole array, so a badly damaged table cannot flood the log, while the
	// loop still limits the remaining cells.
	bool logged = false;
	for(size_t i = 0; i < count; i++) {
		if(cells[i] > MAX_STORED_AMOUNT || cells[i] < -MAX_STORED_AMOUNT) {
			if(!logged) {
				dbg->warning("finance_t::rdwr()", "stored amount %lld out of range, limited", (long long)cells[i]);
				logged = true;
			}
			// The sign is kept: 5000000000000 becomes 1000000000000, and -5000000000000 becomes
			// -1000000000000. Eighty cells at the bound add up to 8e13, and times 10000 that is
			// 8e17, still below the sint64 limit of about 9.2e18.
			cells[i] = cells[i] > 0 ? MAX_STORED_AMOUNT : -MAX_STORED_AMOUNT;
		}
	}
}

} // namespace


finance_t::finance_t(player_t *company_, karte_t *world_) :
	company(company_),
	world(world_),
	account_overdrawn(0)
{
	// Without a world the company starts with 0. The starting money depends on the year, so it is
	// looked up before the balance and the history rows below are filled from it.
	starting_money = world ? world->get_settings().get_starting_money((sint16)world->get_last_year()) : 0;
	account_balance = starting_money;

	memset(veh_year_history, 0, sizeof(veh_year_history));
	memset(veh_month_history, 0, sizeof(veh_month_history));
	memset(maintenance, 0, sizeof(maintenance));
	// Past rows get the starting money too, so the cash and net wealth histories begin as a flat
	// line instead of a jump from 0.
	for(int i = 0; i < MAX_PLAYER_HISTORY_YEARS; i++) {
		com_year_history[i][COMMON_CASH] = starting_money;
		com_year_history[i][COMMON_NET_WEALTH] = starting_money;
		com_year_history[i][COMMON_CONVOYS] = 0;
		com_year_history[i][COMMON_SCENARIO] = 0;
	}
	for(int i = 0; i < MAX_PLAYER_HISTORY_MONTHS; i++) {
		com_month_history[i][COMMON_CASH] = starting_money;
		com_month_history[i][COMMON_NET_WEALTH] = starting_money;
		com_month_history[i][COMMON_CONVOYS] = 0;
		com_month_history[i][COMMON_SCENARIO] = 0;
	}
}


// Fills the derived columns of one row from its booked ones. Costs are stored as negative amounts,
// so everything is added. The order matters, as later lines use the results of earlier ones.
// Example: an income of 1000 without tolls, running cost -500 and maintenance -250 give an
// expenditure of -750, an operating profit of 250 and a margin of 2500, in hundredths of a
// percent.
void finance_t::calc_derived(sint64 *row)
{
	row[ACCT_INCOME] = row[ACCT_REVENUE_PAX] + row[ACCT_REVENUE_MAIL] + row[ACCT_REVENUE_GOODS];
	row[ACCT_REVENUE] = row[ACCT_INCOME] + row[ACCT_TOLL_RECEIVED];
	row[ACCT_EXPENDITURE] = row[ACCT_RUNNING_COST] + row[ACCT_VEHICLE_MAINT] + row[ACCT_MAINTENANCE] + row[ACCT_TOLL_PAID];
	row[ACCT_OPERATING_PROFIT] = row[ACCT_REVENUE] + row[ACCT_EXPENDITURE];
	row[ACCT_PROFIT] = row[ACCT_OPERATING_PROFIT] + row[ACCT_NEW_VEHICLES] + row[ACCT_CONSTRUCTION];
	row[ACCT_WAY_TOLLS] = row[ACCT_TOLL_RECEIVED] + row[ACCT_TOLL_PAID];
	row[ACCT_MARGIN] = row[ACCT_REVENUE] != 0 ? row[ACCT_OPERATING_PROFIT] * 10000 / row[ACCT_REVENUE] : 0;
	row[ACCT_TRANSPORTED] = row[ACCT_TRANSPORTED_PAX] + row[ACCT_TRANSPORTED_MAIL] + row[ACCT_TRANSPORTED_GOODS];
	row[ACCT_DELIVERED] = row[ACCT_DELIVERED_PAX] + row[ACCT_DELIVERED_MAIL] + row[ACCT_DELIVERED_GOODS];
}


// Recalculates the current row (index 0) only; older rows stay as they were when they were rolled
// back. The row of each transport type must be derived before the totals are summed, because the
// sums take in the derived columns too.
void finance_t::calc_history_rows(sint64 (&veh)[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX],
                                  sint64 (&com)[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX])
{
	for(int tt = 1; tt < TT_MAX; tt++) {
		calc_derived(veh[tt][0]);
	}
	sint64 *all = veh[TT_ALL][0];
	for(int col = 0; col < ACCT_MAX; col++) {
		sint64 sum = 0;
		// The totals depend on the order of the enum: TT_ALL has to stay outside the summed range,
		// and a type numbered after TT_POWERLINES would be missing from the totals.
		for(int tt = 1; tt < TT_POWERLINES; tt++) {
			sum += veh[tt][0][col];
		}
		// Power lines count in the totals, not in the revenue details.
		if(col >= ACCT_REVENUE) {
			sum += veh[TT_POWERLINES][0][col];
		}
		// The total is replaced, not added to. An amount entered in the TT_ALL row alone is
		// therefore lost here unless a type's row holds it as well.
		all[col] = sum;
	}
	// A ratio cannot be summed. Two types with margins of 2500 and 1500 would show 4000, so the
	// margin is worked out again from the summed revenue and profit.
	all[ACCT_MARGIN] = all[ACCT_REVENUE] != 0 ? all[ACCT_OPERATING_PROFIT] * 10000 / all[ACCT_REVENUE] : 0;

	com[0][COMMON_CASH] = account_balance;
	com[0][COMMON_NET_WEALTH] = account_balance + all[ACCT_ASSETS];
}


void finance_t::calc_finance_history()
{
	// The helpers take their tables by reference with the year count as the row dimension, so the
	// month tables fit them only while both counts are equal.
	static_assert(MAX_PLAYER_HISTORY_YEARS == MAX_PLAYER_HISTORY_MONTHS, "both histories share the row count");
	calc_history_rows(veh_year_history, com_year_history);
	calc_history_rows(veh_month_history, com_month_history);
}


namespace {

// Moves every row of a pair of history tables one back (the oldest drops
// out) and starts row 0 afresh: no vehicle figures, no cash or net wealth;
// the other common figures carry on until they are booked again.
void roll_history_rows(sint64 (&veh)[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX],
                       sint64 (&com)[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX])
{
	// Runs from the oldest row to the newest. In the other direction row 0 would be copied into
	// row 1, then on into row 2, and the whole history would end up as copies of it.
	for(int i = MAX_PLAYER_HISTORY_YEARS - 1; i > 0; i--) {
		memcpy(com[i], com[i - 1], sizeof(com[i]));
		for(int tt = 0; tt < TT_MAX; tt++) {
			memcpy(veh[tt][i], veh[tt][i - 1], sizeof(veh[tt][i]));
		}
	}
	com[0][COMMON_CASH] = 0;
	com[0][COMMON_NET_WEALTH] = 0;
	for(int tt = 0; tt < TT_MAX; tt++) {
		memset(veh[tt][0], 0, sizeof(veh[tt][0]));
	}
}

} // namespace


// Only moves rows and calculates nothing. Call calc_finance_history first, or the finished month
// goes into the history with outdated totals and cash.
void finance_t::roll_history_month()
{
	roll_history_rows(veh_month_history, com_month_history);
}


void finance_t::roll_history_year()
{
	roll_history_rows(veh_year_history, com_year_history);
}


void finance_t::new_month()
{
	// The order is fixed: the figures of the ending period are completed while they are still in
	// row 0, then the rows move back, and only then is maintenance entered, so that it counts for
	// the new period. The year tables move only when the world reports month 0.
	calc_finance_history();
	roll_history_month();
	if(world && world->get_last_month() == 0) {
		roll_history_year();
	}
	for(int tt = 0; tt < TT_MAX; tt++) {
		const sint64 due = get_maintenance_with_bits((transport_type)tt);
		veh_month_history[tt][0][ACCT_MAINTENANCE] -= due;
		veh_year_history[tt][0][ACCT_MAINTENANCE] -= due;
	}
}


sint64 finance_t::get_maintenance(transport_type tt) const
{
	KEL_ASSERT(tt < TT_MAX, "tt<TT_MAX");
	// The range is tested again after the assertion, so a type out of range gives 0 instead of a
	// read past the array even where the assertion does not stop the program.
	return tt < TT_MAX ? maintenance[tt] : 0;
}


sint64 finance_t::get_maintenance_with_bits(transport_type tt) const
{
	KEL_ASSERT(tt < TT_MAX, "tt<TT_MAX");
	if(tt >= TT_MAX) {
		return 0;
	}
	// Without a world the reference month length is used, which leaves the sum unscaled.
	return scale_maintenance(maintenance[tt], world ? world->ticks_per_world_month_bits() : MAINTENANCE_BITS);
}


// Converts a sum for the reference month of 18 bits to a month of the given bits; each further bit
// doubles it. A sum of 1000 becomes 4000 at 20 bits and 250 at 16 bits. Shorter months round down,
// so -5 at 17 bits gives -3.
sint64 finance_t::scale_maintenance(sint64 sum, uint32 bits)
{
	if(bits >= (uint32)MAINTENANCE_BITS) {
		// A multiplication: shifting a negative sum left is not portable.
		return sum * ((sint64)1 << (bits - MAINTENANCE_BITS));
	}
	// Arithmetic shift: rounds towards minus infinity.
	return sum >> (MAINTENANCE_BITS - bits);
}


// Keeps the TT_ALL entry equal to the sum of the types. Pass a negative change when something is
// removed. The translation does not return TT_ALL, so no change is counted twice.
void finance_t::book_maintenance(sint64 change, waytype_t wt)
{
	const transport_type tt = translate_waytype_to_tt(wt);
	maintenance[tt] += change;
	maintenance[TT_ALL] += change;
}


// All four conditions must hold. A company deep in debt is not bankrupt while it has a convoy, has
// maintenance due, or has a maintenance amount other than 0 booked in the current year.
bool finance_t::is_bancrupted() const
{
	return account_balance + veh_month_history[TT_ALL][0][ACCT_ASSETS] <= 0
		&& veh_year_history[TT_ALL][0][ACCT_MAINTENANCE] == 0
		&& maintenance[TT_ALL] == 0
		&& com_year_history[0][COMMON_CONVOYS] == 0;
}


// Sets absolute values, which also refills the asset cells a roll has cleared. The caller supplies
// the total in the TT_ALL entry; it should match the types, since the next calculation replaces it
// with its own sum.
void finance_t::set_assets(const sint64 (&assets)[TT_MAX])
{
	for(int tt = 0; tt < TT_MAX; tt++) {
		veh_year_history[tt][0][ACCT_ASSETS] = assets[tt];
		veh_month_history[tt][0][ACCT_ASSETS] = assets[tt];
	}
	com_year_history[0][COMMON_NET_WEALTH] = account_balance + assets[TT_ALL];
	com_month_history[0][COMMON_NET_WEALTH] = account_balance + assets[TT_ALL];
}


// Applies a change between two full settings by set_assets. Type, total and net wealth move
// together in both histories, so the figures agree without a recalculation.
void finance_t::update_assets(sint64 delta, waytype_t wt)
{
	const transport_type tt = translate_waytype_to_tt(wt);
	veh_year_history[tt][0][ACCT_ASSETS] += delta;
	veh_year_history[TT_ALL][0][ACCT_ASSETS] += delta;
	veh_month_history[tt][0][ACCT_ASSETS] += delta;
	veh_month_history[TT_ALL][0][ACCT_ASSETS] += delta;
	com_year_history[0][COMMON_NET_WEALTH] += delta;
	com_month_history[0][COMMON_NET_WEALTH] += delta;
}


sint64 finance_t::get_netwealth() const
{
	// Adds up the live balance and the current assets instead of reading the stored net wealth
	// cell, which may lag behind the balance until the next calculation.
	return account_balance + veh_month_history[TT_ALL][0][ACCT_ASSETS];
}


transport_type finance_t::translate_waytype_to_tt(waytype_t wt)
{
	switch(wt) {
		case road_wt:        return TT_TRUCK;
		case track_wt:       return TT_TRAIN;
		case water_wt:       return TT_SHIP;
		case monorail_wt:    return TT_MONORAIL;
		case maglev_wt:      return TT_MAGLEV;
		case tram_wt:        return TT_TRAM;
		case narrowgauge_wt: return TT_NARROWGAUGE;
		case air_wt:         return TT_AIR;
		case powerline_wt:   return TT_POWERLINES;
		// Any other way type counts as TT_OTHER, so callers can use the result as an array index
		// without a check.
		default:             return TT_OTHER;
	}
}


sint64 finance_t::get_history_com_month(int month, int type) const
{
	// Row 0 is the current month and higher rows lie further back. An index beyond the table
	// yields 0, which a caller cannot tell from a stored 0.
	return month >= 0 && month < MAX_PLAYER_HISTORY_MONTHS && type >= 0 && type < COMMON_MAX ? com_month_history[month][type] : 0;
}


sint64 finance_t::get_history_com_year(int year, int type) const
{
	return year >= 0 && year < MAX_PLAYER_HISTORY_YEARS && type >= 0 && type < COMMON_MAX ? com_year_history[year][type] : 0;
}


sint64 finance_t::get_history_veh_month(transport_type tt, int month, int type) const
{
	return tt < TT_MAX && month >= 0 && month < MAX_PLAYER_HISTORY_MONTHS && type >= 0 && type < ACCT_MAX ? veh_month_history[tt][month][type] : 0;
}


sint64 finance_t::get_history_veh_year(transport_type tt, int year, int type) const
{
	return tt < TT_MAX && year >= 0 && year < MAX_PLAYER_HISTORY_YEARS && type >= 0 && type < ACCT_MAX ? veh_year_history[tt][year][type] : 0;
}


void finance_t::rdwr(loadsave_t *file)
{
	if(file->get_version() < FIRST_SIZED_RECORD) {
		rdwr_compatibility(file);
		return;
	}
	// The derived columns are saved as well, so they are brought up to date first.
	if(file->is_saving()) {
		calc_finance_history();
	}
	// The order of the calls from here on is the file format and must be the same for saving and
	// loading. The maintenance sums are not part of the record; book_maintenance builds them up.
	file->rdwr_longlong(account_balance);
	file->rdwr_long(account_overdrawn);
	file->rdwr_longlong(starting_money);

	// When saving, these are this program's sizes. When loading, the file's sizes replace them and
	// steer the loops below. Each size is stored in one byte and so must stay below 256.
	uint8 years = MAX_PLAYER_HISTORY_YEARS;
	uint8 months = MAX_PLAYER_HISTORY_MONTHS;
	uint8 types = TT_MAX;
	uint8 commons = COMMON_MAX;
	uint8 columns = ACCT_MAX;
	file->rdwr_byte(years);
	file->rdwr_byte(months);
	file->rdwr_byte(types);
	file->rdwr_byte(commons);
	file->rdwr_byte(columns);

	// Cells outside this program's sizes are read into a dropped value.
	sint64 dropped;
	for(int y = 0; y < years; y++) {
		for(int c = 0; c < commons; c++) {
			// Both branches are sint64 variables, so the value is read straight into the chosen
			// one. Every cell of the file must be read, even one that is dropped, or all later
			// values would shift. Cells the file does not have keep their present content.
			file->rdwr_longlong(y < MAX_PLAYER_HISTORY_YEARS && c < COMMON_MAX ? com_year_history[y][c] : dropped);
		}
	}
	for(int m = 0; m < months; m++) {
		for(int c = 0; c < commons; c++) {
			file->rdwr_longlong(m < MAX_PLAYER_HISTORY_MONTHS && c < COMMON_MAX ? com_month_history[m][c] : dropped);
		}
	}
	for(int t = 0; t < types; t++) {
		for(int y = 0; y < years; y++) {
			for(int v = 0; v < columns; v++) {
				file->rdwr_longlong(t < TT_MAX && y < MAX_PLAYER_HISTORY_YEARS && v < ACCT_MAX ? veh_year_history[t][y][v] : dropped);
			}
		}
	}
	for(int t = 0; t < types; t++) {
		for(int m = 0; m < months; m++) {
			for(int v = 0; v < columns; v++) {
				file->rdwr_longlong(t < TT_MAX && m < MAX_PLAYER_HISTORY_MONTHS && v < ACCT_MAX ? veh_month_history[t][m][v] : dropped);
			}
		}
	}
	// Limits the amounts before anything is calculated from them. The tables have no gaps, so each
	// is passed as one flat run of cells.
	if(file->is_loading()) {
		limit_stored_amounts(&account_balance, 1);
		limit_stored_amounts(&starting_money, 1);
		limit_stored_amounts(&com_year_history[0][0], sizeof(com_year_history) / sizeof(sint64));
		limit_stored_amounts(&com_month_history[0][0], sizeof(com_month_history) / sizeof(sint64));
		limit_stored_amounts(&veh_year_history[0][0][0], sizeof(veh_year_history) / sizeof(sint64));
		limit_stored_amounts(&veh_month_history[0][0][0], sizeof(veh_month_history) / sizeof(sint64));
	}
}


namespace {

// Whether an old file of this version holds the old column in each row.
bool old_column_present(uint32 version, int col)
{
	// Reading and writing both ask this function, so its answer defines the old layout: one wrong
	// column shifts every value after it. A bound applies to versions below it; 84007 itself
	// already uses the second case.
	if(version < 84007) {
		return col <= COST_PROFIT;
	}
	if(version < 86000) {
		return col <= COST_OPERATING_PROFIT;
	}
	if(version < 99011) {
		return col <= COST_ALL_TRANSPORTED;
	}
	if(version < 99017) {
		return col <= COST_POWERLINES;
	}
	if(version < 102003) {
		return col <= COST_SCENARIO_COMPLETED;
	}
	// From 102003 on, the columns between COST_CASH and COST_ALL_TRANSPORTED are not in the file.
	if(version < 110007) {
		return col <= COST_CASH || (col >= COST_ALL_TRANSPORTED && col <= COST_SCENARIO_COMPLETED);
	}
	return col <= COST_CASH || (col >= COST_ALL_TRANSPORTED && col <= COST_WAY_TOLLS);
}


// Files before 84008 hold no month rows.
bool old_has_months(uint32 version)
{
	return version >= 84008;
}


// Also used for the month rows. This compiles only while the old year and month counts are equal,
// because the import and export methods take arrays of exact size.
typedef sint64 old_rows_t[OLD_MAX_PLAYER_HISTORY_YEARS][MAX_PLAYER_COST];

void rdwr_old_rows(loadsave_t *file, old_rows_t &rows)
{
	const uint32 version = file->get_version();
	for(int r = 0; r < OLD_MAX_PLAYER_HISTORY_YEARS; r++) {
		for(int c = 0; c < MAX_PLAYER_COST; c++) {
			if(old_column_present(version, c)) {
				file->rdwr_longlong(rows[r][c]);
			}
		}
	}
}


// The old derived columns of one row.
void old_calc_derived(sint64 *row)
{
	row[COST_NETWEALTH] = row[COST_ASSETS] + row[COST_CASH];
	row[COST_OPERATING_PROFIT] = row[COST_VEHICLE_RUN] + row[COST_INCOME] + row[COST_MAINTENANCE] + row[COST_POWERLINES] + row[COST_WAY_TOLLS];
	row[COST_PROFIT] = row[COST_CONSTRUCTION] + row[COST_NEW_VEHICLE] + row[COST_OPERATING_PROFIT];
	row[COST_MARGIN] = row[COST_INCOME] != 0 ? row[COST_OPERATING_PROFIT] * 10000 / row[COST_INCOME] : 0;
}

} // namespace


void finance_t::rdwr_compatibility(loadsave_t *file)
{
	const uint32 version = file->get_version();
	old_rows_t years;
	old_rows_t months;

	if(file->is_saving()) {
		calc_finance_history();
		export_to_cost_year(years);
		export_to_cost_month(months);
		rdwr_old_rows(file, years);
		if(old_has_months(version)) {
			rdwr_old_rows(file, months);
		}
		if(version > 102002) {
			file->rdwr_longlong(starting_money);
		}
		return;
	}

	// Columns or month rows that an old version lacks are not touched by the reading below, so
	// every cell needs a value first.
	for(int r = 0; r < OLD_MAX_PLAYER_HISTORY_YEARS; r++) {
		for(int c = 0; c < MAX_PLAYER_COST; c++) {
			const bool money = c == COST_CASH || c == COST_NETWEALTH;
			years[r][c] = money ? starting_money : 0;
			months[r][c] = money ? starting_money : 0;
		}
	}
	rdwr_old_rows(file, years);
	if(old_has_months(version)) {
		rdwr_old_rows(file, months);
	}
	if(version > 102002) {
		file->rdwr_longlong(starting_money);
	}
	// The balance of these files comes from the company record before.
	limit_stored_amounts(&account_balance, 1);
	limit_stored_amounts(&starting_money, 1);
	limit_stored_amounts(&years[0][0], sizeof(years) / sizeof(sint64));
	limit_stored_amounts(&months[0][0], sizeof(months) / sizeof(sint64));

	// Costs are negative, so subtracting takes the extra charge back: with -500 last month and
	// -900 in this month's cell, -400 remains and the balance rises by 500. If the file has no
	// month rows, last month holds the 0 filled in above and nothing changes.
	if(version < 99018) {
		// These files entered last month's maintenance into this month too.
		const sint64 last_maintenance = months[1][COST_MAINTENANCE];
		months[0][COST_MAINTENANCE] -= last_maintenance;
		years[0][COST_MAINTENANCE] -= last_maintenance;
		account_balance -= last_maintenance;
	}
	// Comes after the limiting, so the products cannot overflow, and after the maintenance
	// correction, so that profit and margin include it.
	for(int r = 0; r < OLD_MAX_PLAYER_HISTORY_YEARS; r++) {
		old_calc_derived(years[r]);
		old_calc_derived(months[r]);
	}
	import_from_cost_year(years);
	import_from_cost_month(months);
}


namespace {

template<int ROWS>
void export_rows(sint64 (&cost)[ROWS][MAX_PLAYER_COST], const sint64 (&veh)[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX],
                 const sint64 (&com)[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX])
{
	// ROWS must not exceed the number of rows in the present tables, as there is no check here.
	for(int r = 0; r < ROWS; r++) {
		const sint64 *all = veh[TT_ALL][r];
		sint64 *out = cost[r];
		out[COST_CONSTRUCTION] = all[ACCT_CONSTRUCTION];
		// The old format has a single column for both costs. On import the whole sum goes to the
		// running cost, so the split does not survive saving and loading in that format.
		out[COST_VEHICLE_RUN] = all[ACCT_RUNNING_COST] + all[ACCT_VEHICLE_MAINT];
		out[COST_NEW_VEHICLE] = all[ACCT_NEW_VEHICLES];
		out[COST_INCOME] = all[ACCT_INCOME];
		out[COST_MAINTENANCE] = all[ACCT_MAINTENANCE];
		out[COST_ASSETS] = all[ACCT_ASSETS];
		out[COST_CASH] = com[r][COMMON_CASH];
		out[COST_NETWEALTH] = com[r][COMMON_NET_WEALTH];
		out[COST_PROFIT] = all[ACCT_PROFIT];
		out[COST_OPERATING_PROFIT] = all[ACCT_OPERATING_PROFIT];
		out[COST_MARGIN] = all[ACCT_MARGIN];
		out[COST_ALL_TRANSPORTED] = all[ACCT_TRANSPORTED];
		out[COST_POWERLINES] = veh[TT_POWERLINES][r][ACCT_REVENUE];
		out[COST_DELIVERED_PAS] = all[ACCT_DELIVERED_PAX];
		out[COST_DELIVERED_MAIL] = all[ACCT_DELIVERED_MAIL];
		out[COST_DELIVERED_GOOD] = all[ACCT_DELIVERED_GOODS];
		out[COST_ALL_CONVOIS] = com[r][COMMON_CONVOYS];
		out[COST_SCENARIO_COMPLETED] = com[r][COMMON_SCENARIO];
		out[COST_WAY_TOLLS] = all[ACCT_WAY_TOLLS];
	}
}


template<int ROWS>
void import_rows(const sint64 (&cost)[ROWS][MAX_PLAYER_COST], sint64 (&veh)[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX],
                 sint64 (&com)[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX], bool year)
{
	for(int r = 0; r < ROWS; r++) {
		const sint64 *in = cost[r];
		// The old record does not tell transport types apart, so its figures are entered under
		// TT_OTHER too. With TT_ALL alone, the next calculation would overwrite row 0 with a sum
		// of empty types.
		for(const int tt : {(int)TT_ALL, (int)TT_OTHER}) {
			sint64 *row = veh[tt][r];
			row[ACCT_CONSTRUCTION] = in[COST_CONSTRUCTION];
			row[ACCT_RUNNING_COST] = in[COST_VEHICLE_RUN];
			row[ACCT_NEW_VEHICLES] = in[COST_NEW_VEHICLE];
			// The old income is not split by goods either. Entering it all as goods revenue lets
			// calc_derived arrive at the same income again.
			row[ACCT_REVENUE_GOODS] = in[COST_INCOME];
			row[ACCT_INCOME] = in[COST_INCOME];
			row[ACCT_MAINTENANCE] = in[COST_MAINTENANCE];
			row[ACCT_ASSETS] = in[COST_ASSETS];
			row[ACCT_PROFIT] = in[COST_PROFIT];
			row[ACCT_OPERATING_PROFIT] = in[COST_OPERATING_PROFIT];
			if(year) {
				row[ACCT_TRANSPORTED_GOODS] = in[COST_ALL_TRANSPORTED];
			}
			row[ACCT_TRANSPORTED] = in[COST_ALL_TRANSPORTED];
			row[ACCT_DELIVERED_PAX] = in[COST_DELIVERED_PAS];
			row[ACCT_DELIVERED_MAIL] = in[COST_DELIVERED_MAIL];
			row[ACCT_DELIVERED_GOODS] = in[COST_DELIVERED_GOOD];
			// Only the net toll is known, and its sign picks the column: -300 is entered as paid,
			// 200 as received. The other column is not written.
			if(in[COST_WAY_TOLLS] <= 0) {
				row[ACCT_TOLL_PAID] = in[COST_WAY_TOLLS];
			}
			else {
				row[ACCT_TOLL_RECEIVED] = in[COST_WAY_TOLLS];
			}
			row[ACCT_WAY_TOLLS] = in[COST_WAY_TOLLS];
		}
		veh[TT_ALL][r][ACCT_MARGIN] = in[COST_MARGIN];
		veh[TT_POWERLINES][r][ACCT_REVENUE] = in[COST_POWERLINES];
		com[r][COMMON_CASH] = in[COST_CASH];
		com[r][COMMON_NET_WEALTH] = in[COST_NETWEALTH];
		com[r][COMMON_CONVOYS] = in[COST_ALL_CONVOIS];
		com[r][COMMON_SCENARIO] = in[COST_SCENARIO_COMPLETED];
	}
}

} // namespace


void finance_t::export_to_cost_month(sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_MONTHS][MAX_PLAYER_COST])
{
	export_rows(cost, veh_month_history, com_month_history);
}


void finance_t::export_to_cost_year(sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_YEARS][MAX_PLAYER_COST])
{
	export_rows(cost, veh_year_history, com_year_history);
}


void finance_t::import_from_cost_month(const sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_MONTHS][MAX_PLAYER_COST])
{
	import_rows(cost, veh_month_history, com_month_history, false);
}


void finance_t::import_from_cost_year(const sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_YEARS][MAX_PLAYER_COST])
{
	import_rows(cost, veh_year_history, com_year_history, true);
}

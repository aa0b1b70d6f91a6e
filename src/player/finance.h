#ifndef PLAYER_FINANCE_H
#define PLAYER_FINANCE_H

// A company's accounts: the columns and their month and year histories.
// Bookings go into row 0, and amounts are in 1/100 currency units.

#include "../keltypes.h"

class karte_t;
class loadsave_t;
class player_t;

// The finance transport types; index 0 is the sum of the others.
enum transport_type {
	TT_ALL = 0,
	TT_TRUCK,
	TT_TRAIN,
	TT_SHIP,
	TT_MONORAIL,
	TT_MAGLEV,
	TT_TRAM,
	TT_NARROWGAUGE,
	TT_AIR,
	TT_OTHER,
	TT_POWERLINES,
	TT_MAX
};

// Columns of the company-wide histories.
enum accounting_type_common {
	COMMON_CASH = 0,      // balance at the end of the period
	COMMON_NET_WEALTH,    // cash + non-financial assets
	COMMON_CONVOYS,       // running count of convoys
	COMMON_SCENARIO,      // scenario completion in percent
	COMMON_MAX
};

// Columns of the histories per transport type.
enum accounting_type_vehicles {
	ACCT_REVENUE_PAX = 0,
	ACCT_REVENUE_MAIL,
	ACCT_REVENUE_GOODS,
	ACCT_INCOME,             // derived: 0 + 1 + 2
	ACCT_TOLL_RECEIVED,
	ACCT_REVENUE,            // derived: 3 + 4
	ACCT_RUNNING_COST,
	ACCT_VEHICLE_MAINT,
	ACCT_MAINTENANCE,
	ACCT_TOLL_PAID,
	ACCT_EXPENDITURE,        // derived: 6 + 7 + 8 + 9
	ACCT_OPERATING_PROFIT,   // derived: 5 + 10
	ACCT_NEW_VEHICLES,
	ACCT_CONSTRUCTION,
	ACCT_PROFIT,             // derived: 11 + 12 + 13
	ACCT_WAY_TOLLS,          // derived: 4 + 9
	ACCT_ASSETS,
	ACCT_MARGIN,             // derived, 1/100 percent
	ACCT_TRANSPORTED_PAX,
	ACCT_TRANSPORTED_MAIL,
	ACCT_TRANSPORTED_GOODS,
	ACCT_TRANSPORTED,        // derived: 18 + 19 + 20
	ACCT_DELIVERED_PAX,
	ACCT_DELIVERED_MAIL,
	ACCT_DELIVERED_GOODS,
	ACCT_DELIVERED,          // derived: 22 + 23 + 24
	ACCT_MAX
};

// Columns of the old single history, kept for reading and writing files of
// that format.
enum accounting_type_old {
	COST_CONSTRUCTION = 0,
	COST_VEHICLE_RUN,
	COST_NEW_VEHICLE,
	COST_INCOME,
	COST_MAINTENANCE,
	COST_ASSETS,
	COST_CASH,
	COST_NETWEALTH,
	COST_PROFIT,
	COST_OPERATING_PROFIT,
	COST_MARGIN,
	COST_ALL_TRANSPORTED,
	COST_POWERLINES,
	COST_DELIVERED_PAS,
	COST_DELIVERED_MAIL,
	COST_DELIVERED_GOOD,
	COST_ALL_CONVOIS,
	COST_SCENARIO_COMPLETED,
	COST_WAY_TOLLS,
	MAX_PLAYER_COST
};

// Rows of each history: this period and the 24 before it.
constexpr int MAX_PLAYER_HISTORY_YEARS = 25;
constexpr int MAX_PLAYER_HISTORY_MONTHS = 25;
// Rows of the old format.
constexpr int OLD_MAX_PLAYER_HISTORY_YEARS = 12;
constexpr int OLD_MAX_PLAYER_HISTORY_MONTHS = 12;

// The accounts of one company: cash, the months overdrawn, the starting
// money, and month and year histories of the company-wide columns and of the
// columns per transport type. Bookings go into row 0; new_month closes it.
// Amounts are in 1/100 currency units.
class finance_t
{
public:
	finance_t(player_t *company, karte_t *world);

	finance_t(const finance_t &) = delete;
	finance_t &operator=(const finance_t &) = delete;

	// Recomputes the derived columns of row 0 of both histories.
	void calc_finance_history();
	// Closes this month: derived values, the month roll (and the year roll
	// in January), then the due maintenance entered in row 0. The balance is
	// charged by the company.
	void new_month();
	void roll_history_month();
	void roll_history_year();

	// The maintenance due for a month of the world's length.
	sint64 get_maintenance_with_bits(transport_type tt) const;
	// A stored maintenance sum scaled to a month of 2^bits ticks.
	static sint64 scale_maintenance(sint64 sum, uint32 bits);
	// The maintenance sum as stored, for a month of 2^18 ticks.
	sint64 get_maintenance(transport_type tt) const;
	// Adds to the sum of the transport type and to that of all types. The
	// caller holds the lock that guards it.
	void book_maintenance(sint64 change, waytype_t wt);

	// No money and no assets, no maintenance this year or due, and no convoy
	// this year.
	bool is_bancrupted() const;

	void set_assets(const sint64 (&assets)[TT_MAX]);
	void update_assets(sint64 delta, waytype_t wt);
	sint64 get_netwealth() const;

	static transport_type translate_waytype_to_tt(waytype_t wt);

	// The current record, inside the company record.
	void rdwr(loadsave_t *file);
	// The old history of files up to version 112004.
	void rdwr_compatibility(loadsave_t *file);

	sint64 get_account_balance() const { return account_balance; }
	void set_account_balance(sint64 v) { account_balance = v; }
	sint32 get_account_overdrawn() const { return account_overdrawn; }
	void set_account_overdrawn(sint32 v) { account_overdrawn = v; }
	void increase_account_overdrawn() { account_overdrawn++; }
	sint64 get_starting_money() const { return starting_money; }
	void set_starting_money(sint64 v) { starting_money = v; }

	// Row 0 is this month / this year; rows beyond the history give 0.
	sint64 get_history_com_month(int month, int type) const;
	sint64 get_history_com_year(int year, int type) const;
	sint64 get_history_veh_month(transport_type tt, int month, int type) const;
	sint64 get_history_veh_year(transport_type tt, int year, int type) const;

	// Row 0 cells, the way the company books.
	sint64 &com_month(int type) { return com_month_history[0][type]; }
	sint64 &com_year(int type) { return com_year_history[0][type]; }
	sint64 &veh_month(transport_type tt, int type) { return veh_month_history[tt][0][type]; }
	sint64 &veh_year(transport_type tt, int type) { return veh_year_history[tt][0][type]; }

	// Books into the column of a transport type, this month and this year.
	void book(transport_type tt, int type, sint64 amount)
	{
		veh_month_history[tt][0][type] += amount;
		veh_year_history[tt][0][type] += amount;
	}

	// Both common cells of row 0.
	void book_common(int type, sint64 amount)
	{
		com_month_history[0][type] += amount;
		com_year_history[0][type] += amount;
	}

	// The old columns as the finance window of the old format showed them;
	// filled by export_to_cost_month/year.
	void export_to_cost_month(sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_MONTHS][MAX_PLAYER_COST]);
	void export_to_cost_year(sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_YEARS][MAX_PLAYER_COST]);
	void import_from_cost_month(const sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_MONTHS][MAX_PLAYER_COST]);
	void import_from_cost_year(const sint64 (&cost)[OLD_MAX_PLAYER_HISTORY_YEARS][MAX_PLAYER_COST]);

private:
	player_t *company;
	karte_t *world;

	sint64 account_balance;
	sint32 account_overdrawn;
	sint64 starting_money;

	sint64 com_year_history[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX];
	sint64 com_month_history[MAX_PLAYER_HISTORY_MONTHS][COMMON_MAX];
	sint64 veh_year_history[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX];
	sint64 veh_month_history[TT_MAX][MAX_PLAYER_HISTORY_MONTHS][ACCT_MAX];

	sint64 maintenance[TT_MAX];

	static void calc_derived(sint64 *row);
	void calc_history_rows(sint64 (&veh)[TT_MAX][MAX_PLAYER_HISTORY_YEARS][ACCT_MAX],
	                       sint64 (&com)[MAX_PLAYER_HISTORY_YEARS][COMMON_MAX]);
};

#endif

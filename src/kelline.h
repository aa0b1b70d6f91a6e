#ifndef KELLINE_H
#define KELLINE_H

// A company's line and its handle type. Only a line without convoys may
// be deleted.

#include "keltypes.h"
#include "kelhalt.h"
#include "tpl/minivec_tpl.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/vector_tpl.h"

#include <string>

class loadsave_t;
class player_t;
class schedule_t;
class kelline_t;

typedef quickstone_tpl<kelline_t> linehandle_t;

// A company's named service: one schedule shared by any number of convoys,
// with its own statistics. Reached through its handle. While it has convoys
// it is registered at the stops of its schedule, so that goods routing sees
// all of them as one service.
class kelline_t
{
public:
	enum linetype {
		line = 0, truckline = 1, trainline = 2, shipline = 3, airline = 4,
		monorailline = 5, tramline = 6, maglevline = 7, narrowgaugeline = 8,
		MAX_LINE_TYPE = 9
	};

	// The columns of a line's monthly statistics.
	enum {
		LINE_CAPACITY = 0, LINE_TRANSPORTED_GOODS, LINE_CONVOIS, LINE_REVENUE, LINE_OPERATIONS,
		LINE_PROFIT, LINE_DISTANCE, LINE_MAXSPEED, LINE_WAYTOLL, MAX_LINE_COST
	};

	static constexpr int MAX_MONTHS = 12;

	// A new line of a company with an empty schedule of its type.
	kelline_t(player_t *player, linetype type);
	// A line read from a savegame record; it takes the handle number the
	// record holds, or none when that is 0.
	kelline_t(player_t *player, linetype type, loadsave_t *file);
	// Only a line without convoys may go; it leaves its stops.
	~kelline_t();

	kelline_t(const kelline_t &) = delete;
	kelline_t &operator=(const kelline_t &) = delete;

	linehandle_t get_handle() const { return self; }
	player_t *get_owner() const { return player; }
	linetype get_linetype() const { return type; }
	schedule_t *get_schedule() const { return schedule; }
	const char *get_name() const { return name.c_str(); }
	void set_name(const char *new_name) { name = new_name ? new_name : ""; }

	// Replaces the schedule by an empty one of the line's type.
	void create_schedule();
	// Takes over a schedule (the line owns it); the line leaves the stops of
	// the old one but does not register at the new ones.
	void set_schedule(schedule_t *schedule);

	// Registration at the company's stops of a schedule.
	void register_stops(schedule_t *schedule);
	void unregister_stops();
	void unregister_stops(schedule_t *schedule);
	// Registers again after the schedule changed, while there are convoys.
	void renew_stops();

	void add_convoy(convoihandle_t cnv);
	void remove_convoy(convoihandle_t cnv);
	const vector_tpl<convoihandle_t> &get_convoys() const { return convoys; }
	uint32 count_convoys() const { return convoys.get_count(); }
	convoihandle_t get_convoy(uint32 i) const { return convoys[i]; }

	// The goods categories carried by the line's convoys.
	const minivec_tpl<uint8> &get_goods_catg_index() const { return goods_catg_index; }
	void recalc_catg_index();

	// Every convoy drops the cargo its schedule no longer serves.
	void check_freight();

	bool get_withdraw() const { return withdraw; }
	void set_withdraw(bool withdraw);

	system_color_t get_state_color() const { return state_color; }
	void recalc_status();
	void new_month();

	// A statistic for display: money columns in whole currency units.
	sint64 get_stat_converted(int month, int column) const;
	sint64 get_finance_history(int month, int column) const { return financial_history[month][column]; }
	// Books into a column of this month.
	void book(sint64 amount, int column) { financial_history[0][column] += amount; }
	void init_financial_history();

	// The "kelline_t" record.
	void rdwr(loadsave_t *file);
	void finish_rd();

	// A line handle inside another record.
	static void rdwr_linehandle_t(loadsave_t *file, linehandle_t &line);

	// The line column a convoy's statistics column is booked into.
	static uint8 convoi_to_line_catgory(uint8 convoy_column);

	static linetype waytype_to_linetype(waytype_t wt);
	static waytype_t linetype_to_waytype(linetype lt);
	// The translated name of a line type.
	static const char *get_linetype_name(linetype lt);
	// A new empty schedule of the kind a line type runs; fatal for a type
	// without schedules.
	static schedule_t *new_schedule(linetype lt);

private:
	// An empty line of the type: statistics zeroed, a new schedule, no
	// handle yet.
	void init(player_t *player, linetype type);
	static system_color_t text_color(bool highlight);

	schedule_t *schedule;
	player_t *player;
	linetype type;
	bool withdraw;
	std::string name;
	linehandle_t self;
	system_color_t state_color;
	vector_tpl<convoihandle_t> convoys;
	minivec_tpl<uint8> goods_catg_index;
	sint64 financial_history[MAX_MONTHS][MAX_LINE_COST];
};

#endif

#ifndef KELCONVOI_H
#define KELCONVOI_H

// The convoy and its statistics columns. Everything outside reaches a
// convoy through its handle; the convoy owns its vehicles, route and
// schedule.

#include <cstddef>
#include <string>

#include "keltypes.h"
#include "kelsync.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "dataobj/ribi.h"
#include "dataobj/route.h"
#include "tpl/minivec_tpl.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/vector_tpl.h"
#include "vehicle/vehicle_base.h"

class cbuffer_t;
class convoi_t;
class depot_t;
class haltestelle_t;
class kelline_t;
class loadsave_t;
class player_t;
class schedule_t;
class vehicle_t;
class weg_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;
typedef quickstone_tpl<haltestelle_t> halthandle_t;
typedef quickstone_tpl<kelline_t> linehandle_t;

// Statistics columns of a convoy; 2, 3, 4 and 7 are money.
enum convoi_cost_t {
	CONVOI_FREE_CAPACITY = 0,
	CONVOI_TRANSPORTED,
	CONVOI_REVENUE,
	CONVOI_OPERATIONS,
	CONVOI_PROFIT,
	CONVOI_DISTANCE,
	CONVOI_MAXSPEED,
	CONVOI_WAYTOLL,
	MAX_CONVOI_COST
};

// A convoy: the vehicles of a company that drive as one, with their route,
// their own schedule, their state and twelve months of statistics. Others
// refer to it only through its handle; it owns its vehicles, its route and
// its schedule.
class convoi_t : public sync_steppable, public overtaker_t
{
public:
	enum states {
		INITIAL,
		EDIT_SCHEDULE,
		ROUTING_1,
		DUMMY4,
		DUMMY5,
		NO_ROUTE,
		DRIVING,
		LOADING,
		WAITING_FOR_CLEARANCE,
		WAITING_FOR_CLEARANCE_ONE_MONTH,
		CAN_START,
		CAN_START_ONE_MONTH,
		SELF_DESTRUCT,
		WAITING_FOR_CLEARANCE_TWO_MONTHS,
		CAN_START_TWO_MONTHS,
		LEAVING_DEPOT,
		ENTERING_DEPOT,
		MAX_STATES
	};

	static constexpr int MAX_MONTHS = 12;
	static constexpr size_t NAME_SIZE = 128;

	// A new empty convoy of a company, in a depot; it enters the world's
	// convoy list.
	explicit convoi_t(player_t *owner);
	// A convoy read from its savegame record; it is not in the world's list
	// yet, and finish_rd completes it once the whole game is read.
	explicit convoi_t(loadsave_t *file);
	// A literal null still means a convoy without company.
	explicit convoi_t(std::nullptr_t) : convoi_t((player_t *)nullptr) {}
	~convoi_t() override;

	convoi_t(const convoi_t &) = delete;
	convoi_t &operator=(const convoi_t &) = delete;

	// The record "convoi_t", both ways.
	void rdwr(loadsave_t *file);
	// Settles what the record alone cannot: stray vehicles, broken trains,
	// the loading wait. It may delete the convoy.
	void finish_rd();
	// A convoy handle in records of windows: its number, 0 for none.
	static void rdwr_convoihandle_t(loadsave_t *file, convoihandle_t &cnv);

	// Sells the vehicles, takes them off the map and deletes the convoy.
	void destroy();
	// Removes the convoy now in a depot, else at its next step.
	void self_destruct();

	// The state names for logs and windows; entries 3 and 4 are empty.
	static const char *const state_names[MAX_STATES];

	// Moves the vehicles while driving or leaving a depot.
	sync_result sync_step(uint32 delta_t) override;
	// Once per simulation step: routing, retrying blocked tiles, loading
	// and destruction, throttled by wait_lock.
	void step();
	// The calendar's calls: the month rolls the statistics, escalates the
	// waiting states and looks for outdated vehicles (a convoy without
	// vehicles removes itself); the year clears the year's profit.
	void new_month();
	void new_year();

	// Whether the road convoy starts passing `other` now (it moves at
	// other_speed, 0 when it stands, and steps_other steps must be passed);
	// on success the passing states are set, on a two-way road the other's
	// too.
	bool can_overtake(overtaker_t *other, sint32 other_speed, sint16 steps_other) override;
	// The road vehicles are drawn anew when the convoy changes lanes.
	void refresh(sint8 previous, sint8 current) override;
	// Slows down for the next three route tiles so that a faster vehicle
	// can change into this convoy's lane.
	void yield_lane_space();
	// A lane sign's flags (bit 0 its left lanes, bit 1 its right ones): the
	// lane to keep to up to the next junction when the turn there fits;
	// false when no preference was set.
	bool calc_lane_affinity(uint8 flags);

	convoihandle_t self_handle() const { return self; }
	// The convoy named by the handle number at the start of a command text
	// (blanks, then decimal digits): unbound unless it is a number 1..65535
	// of a live convoy. Numbers are written unsigned and read so, never
	// wrapping into another convoy's number. `stop` receives where reading
	// ended.
	static convoihandle_t handle_from_text(const char *text, const char **stop = nullptr);
	player_t *get_owner() const { return owner; }

	// The name, normally "(id) " followed by the name text. With translate
	// the text is translated into the world's name language and gets the
	// prefix; without, it is stored as given, and counts as prefixed only
	// when it begins with this convoy's own prefix.
	void set_name(const char *text, bool translate);
	const char *get_name() const { return name; }
	// The name without its prefix.
	const char *get_internal_name() const { return name + name_offset; }

	// --- vehicles ---
	// Appends a vehicle, or puts it in front; the sums follow.
	bool add_vehikel(vehicle_t *v, bool at_front = false);
	// Takes the vehicle at an index out (null beyond the last); the sums
	// follow.
	vehicle_t *remove_vehikel_bei(uint16 i);
	vehicle_t *get_vehikel(uint16 i) const { return i < anz_vehikel ? vehicle[i] : nullptr; }
	vehicle_t *front() const { return anz_vehikel ? vehicle[0] : nullptr; }
	uint8 get_vehicle_count() const { return anz_vehikel; }
	// Slots of the vehicle array.
	uint32 get_vehicle_slots() const { return vehicle_slots; }
	// The front vehicle's waytype; invalid_wt without vehicles.
	waytype_t get_waytype() const;
	// Gives the front vehicle the leading flag and the last one the last.
	void set_erstes_letztes();
	void recalc_catg_index();
	const minivec_tpl<uint8> &get_goods_catg_index() const { return goods_catg_index; }
	// Drops stale cargo and computes the loading level again.
	void check_freight();

	// Lengths in 1/16 tile; the length in whole tiles (at least one vehicle).
	uint32 get_length() const;
	uint32 get_tile_length() const;
	// The index of the vehicle at a distance from the front, or the count.
	uint8 get_vehicle_at_length(uint16 length) const;

	koord3d get_pos() const;
	void rotate90(sint16 y_size);

	// Money in 1/100 currency unit.
	sint64 calc_restwert() const;
	sint64 get_purchase_cost() const;
	sint32 get_fix_cost() const;
	sint32 get_running_cost() const;

	sint32 get_sum_power() const { return sum_power; }
	sint32 get_sum_gear_and_power() const { return sum_gear_and_power; }
	sint64 get_sum_weight() const { return sum_weight; }
	sint64 get_sum_total_weight() const { return sum_total_weight; }
	sint32 get_sum_running_costs() const { return sum_running_costs; }
	sint32 get_min_top_speed() const { return min_top_speed; }
	sint32 get_loading_level() const { return loading_level; }
	sint32 get_loading_limit() const { return loading_limit; }
	bool has_obsolete_vehicles() const { return has_obsolete; }
	bool needs_electrification() const { return is_electric; }

	// --- schedule ---
	schedule_t *get_schedule() const { return schedule; }
	// Takes over a schedule (the convoy owns it from now on); the schedule
	// it replaces is deleted after any editor of it is closed. Refused
	// (false, the schedule stays the caller's) while the convoy destroys
	// itself or has no vehicles to drive it.
	bool set_schedule(schedule_t *s);
	// Starts editing the schedule (refused while editing or waiting for a
	// line); with show the schedule window opens.
	void open_schedule_window(bool show);
	// The convoy's window, or the depot's while it stands in one.
	void open_info_window();

	// The colour its name is shown in: standing in a depot, stuck, losing
	// money, idle, with outdated vehicles, or fine.
	system_color_t get_status_color() const;

	states get_state() const { return state; }
	void set_state(states s) { state = s; }
	bool in_depot() const { return state == INITIAL; }
	// The states of a convoy that waits for the way ahead or to start.
	static bool is_waiting(states s)
	{
		return s == WAITING_FOR_CLEARANCE || s == WAITING_FOR_CLEARANCE_ONE_MONTH || s == WAITING_FOR_CLEARANCE_TWO_MONTHS
			|| s == CAN_START || s == CAN_START_ONE_MONTH || s == CAN_START_TWO_MONTHS;
	}
	// Asks the stop of the current entry to serve the convoy.
	void laden();
	// One loading pass at a stop, which calls it once per step while the
	// convoy loads there: pays the leg since the last stop, unloads and
	// loads the vehicles at the platform, and stays or leaves.
	void hat_gehalten(halthandle_t halt);
	// Pays the goods on board for the leg since their last stop (entering
	// a depot, or a trip interrupted by a schedule edit).
	void calc_gewinn();

	// The route the vehicles walk, from the front vehicle's tile.
	route_t *get_route() { return &route; }
	const route_t *get_route() const { return &route; }

	// Starts the convoy from its depot (or again from ROUTING_1).
	void start();
	// Routes to the current schedule entry, through the waypoints after it,
	// and starts on the route; false when there is no route.
	bool drive_to();
	// Places the vehicles at the start of the new route.
	void vorfahren();
	// Puts every vehicle onto one route index; the length of all but the
	// last vehicle.
	uint32 move_to(uint16 index);
	// Whether the convoy can keep its place and heading on the new route.
	bool can_go_alte_richtung();
	// The convoy drives into a depot and leaves the map.
	void betrete_depot(depot_t *dep);
	// A schedule position without a stop of the owner.
	bool is_waypoint(koord3d pos) const;

	// --- line and stops ---
	// The schedule, made empty for the front vehicle's kind when there is
	// none yet; null without vehicles.
	schedule_t *create_schedule();
	linehandle_t get_line() const { return line; }
	// Joins a line of the owner and takes over its schedule; refused with
	// a warning for another company's line or a convoy without vehicles.
	void set_line(linehandle_t l);
	// Leaves the line, keeping the schedule.
	void unset_line();
	// The line whose schedule the convoy still has to take over.
	linehandle_t get_update_line() const { return line_update_pending; }
	void set_update_line(linehandle_t l) { line_update_pending = l; }
	// Takes over the pending line's schedule, keeping the place in it.
	void check_pending_updates();
	// Registration of a convoy without line at the owner's stops of its
	// schedule.
	void register_stops();
	void unregister_stops();
	// The same position, or the same stop of the owner at both.
	bool matches_halt(const koord3d &a, const koord3d &b) const;
	// The stops the convoy goes on to from a stop, in schedule order, up to
	// the next call at that stop or a depot: what it may load there.
	void get_destination_halts(halthandle_t halt, vector_tpl<halthandle_t> &out) const;
	// Whether the vehicles may be coupled in their present order.
	bool pruefe_alle() const;
	bool get_no_load() const { return no_load; }
	void set_no_load(bool n) { no_load = n; }
	// Withdrawn, an empty convoy removes itself at once, a loaded one when
	// it is empty; in its depot it stays and is not withdrawn.
	void set_withdraw(bool w);

	// Windows change a convoy only through the convoy command tool, so that
	// the change runs alike on every machine: "letter,number[,extra]".
	static std::string command_text(char command, convoihandle_t cnv, const char *extra);
	void call_convoi_tool(char command, const char *extra = nullptr);
	// Runs a command of the tool (the tool has checked that the company may
	// act for the owner). `local`: issued on this machine, which alone
	// shows windows and messages; `script`: issued by a script.
	void execute_command(char command, const char *extra, bool local, bool script);

	// Calls of the front vehicle: the route's end is reached, the next tile
	// is blocked (restart_speed >= 0 becomes the current speed), or the
	// route is broken and must be searched again.
	void ziel_erreicht();
	void warten_bis_weg_frei(sint32 restart_speed);
	void suche_neue_route();
	// Routes the convoy to the nearest reachable depot of its company and
	// waytype by putting that depot into its schedule before the current
	// entry; returns the message to show.
	const char *send_to_depot(bool local);
	// Books the running cost of one tile driven over the way (or none).
	void add_running_cost(const weg_t *way);

	// --- motion ---
	// The speed change of one frame from power, weight, friction and limits.
	void calc_acceleration(uint32 delta_t);
	// The top speed that a power reaches under a weight, at most the limit.
	static sint32 calc_max_speed(uint64 total_power, uint64 total_weight, sint32 speed_limit);
	// The speed that the revenue's speed bonus is measured against.
	void calc_speedbonus_kmh();
	sint32 get_speedbonus_kmh() const;
	sint32 get_average_kmh() const;
	sint32 get_akt_speed_soll() const { return akt_speed_soll; }
	sint32 get_speed_fraction() const { return speed_fraction; }
	sint32 get_sp_soll() const { return sp_soll; }
	sint16 get_steps_driven() const { return steps_driven; }
	sint32 get_max_record_speed() const { return max_record_speed; }
	uint16 get_next_stop_index() const { return next_stop_index; }
	// The route index one past the braking tile; INVALID_INDEX means the
	// route's end (its last tile when that is a stop tile).
	void set_next_stop_index(uint16 n);
	uint16 get_next_reservation_index() const { return next_reservation_index; }
	// The reservation end; INVALID_INDEX means the route's last tile.
	void set_next_reservation_index(uint16 n);
	// Reserves the track again from the tail up to the reservation end
	// (after loading); releases every reservation ahead of the tail.
	void reserve_route();
	void unreserve_route();
	static constexpr uint16 INVALID_INDEX = 65530;
	uint32 get_arrival_time() const { return arrival_time; }
	ribi_t::ribi get_alte_richtung() const { return alte_richtung; }
	uint32 get_speed_sample_count() const { return speed_sample_count; }

	sint32 get_akt_speed() const { return akt_speed; }
	void set_akt_speed(sint32 s) { akt_speed = s; }
	sint32 get_speed_limit() const { return speed_limit; }
	void set_speed_limit(sint32 s) { speed_limit = s; }
	sint32 get_wait_lock() const { return wait_lock; }
	sint64 get_sum_friction_weight() const { return sum_friction_weight; }
	void add_friction_weight(sint64 d) { sum_friction_weight += d; }
	sint32 get_yield_until_index() const { return yield_until_index; }
	void set_yield_until_index(sint32 i) { yield_until_index = i; }
	// Lanes of road convoys: the lane a sign asks for (1 passing, -1
	// traffic, 0 none) up to a route index, whether the convoy waits for
	// the other lane, and whether another convoy asked it off the passing
	// lane.
	sint8 get_lane_affinity() const { return lane_affinity; }
	uint32 get_lane_affinity_end_index() const { return lane_affinity_end_index; }
	void reset_lane_affinity() { lane_affinity = 0; }
	bool is_waiting_for_other_lane() const { return waiting_for_other_lane; }
	void set_waiting_for_other_lane(bool b) { waiting_for_other_lane = b; }
	bool get_lane_change_requested() const { return lane_change_requested; }
	void set_lane_change_requested(bool b) { lane_change_requested = b; }
	const koord3d &get_schedule_target() const { return schedule_target; }
	void set_schedule_target(const koord3d &k) { schedule_target = k; }
	const koord3d &get_home_depot() const { return home_depot; }
	void set_home_depot(const koord3d &k) { home_depot = k; }
	bool get_withdraw() const { return withdraw; }
	sint64 get_total_distance_traveled() const { return total_distance_traveled; }
	sint64 get_jahresgewinn() const { return jahresgewinn; }

	// --- statistics ---
	void init_financial_history();
	// A value for display: money columns in whole currency units, rounded.
	sint64 get_stat_converted(int month, int column) const;
	sint64 get_financial_history(int month, int column) const { return financial_history[month][column]; }
	// The whole table, MAX_CONVOI_COST values per month, this month first.
	const sint64 *get_finance_history() const { return &financial_history[0][0]; }
	// Books into a column of this month.
	void book(sint64 amount, int column);

	// The short text of the front vehicle's info.
	void info(cbuffer_t &buf) const;
	// The freight list text: what the vehicles carry against their capacity
	// in the chosen order. The buffer is rebuilt only after the cargo, the
	// vehicles or the order changed.
	void get_freight_info(cbuffer_t &buf);
	uint8 get_sortby() const { return freight_info_order; }
	void set_sortby(uint8 order)
	{
		freight_info_order = order;
		freight_info_resort = true;
	}
	// The main fields to the debug log.
	void dump() const;

	// The speed limit or the braking distance must be recomputed before the
	// convoy moves on.
	bool recalc_speed_limit;
	bool recalc_brake_speed;
	bool recalc_weights;

private:
	void init(player_t *owner);
	// The speed limit of the vehicles' ways and top speeds, and with
	// `weights` the total and friction weights, as the acceleration uses them.
	void sum_speed_limit_and_weights(bool weights);
	// The target speed for braking before the next stop.
	void calc_brake_speed();
	// Reading the record: a vehicle read is added to the sums and put on
	// the map; after a damaged record the vehicles read so far go again.
	void add_loaded_vehicle(vehicle_t *v);
	void place_loaded_vehicle(vehicle_t *v);
	void discard_loaded_vehicles();
	// A train whose vehicles no longer stand where their lengths put them
	// is driven into order along its route.
	bool needs_realignment() const;
	void realign();
	// Loaded share of the capacity in percent; 100 without capacity. Resets
	// the loading limit and asks for the weights again.
	sint32 calc_loading();
	// The vehicles from the front that stand wholly on tiles of the stop.
	uint8 count_vehicles_at_platform(halthandle_t halt) const;
	// Folds the trip's speed samples into this month's average speed.
	void book_trip_speed();
	// Books a revenue into the year's and the month's (and line's) profit.
	void book_gewinn(sint64 gewinn);
	// has_obsolete and is_electric over the vehicles.
	void recalc_obsolete();
	void recalc_electric();
	// Ends a passing manoeuvre.
	void reset_passing();
	// The overtaking rules of a convoy standing at a stop or waiting.
	void passing_rule(bool loading);
	// The rail way of a vehicle's waytype on its tile gives up its
	// reservation, whoever holds it.
	static void release_rail_tile(const vehicle_t *v);
	// Steps a waiting or can-start state.
	void step_waiting(bool can_start);
	void smoke_rule(uint32 delta_t);

	route_t route;
	uint8 name_offset;
	char name[NAME_SIZE];
	schedule_t *schedule;
	koord3d schedule_target;
	sint32 loading_level;
	sint32 loading_limit;
	// The record held the motion word: what the convoy waits for and how
	// it accelerates is taken from the file, not derived anew.
	bool motion_loaded = false;
	// While loading: the vehicles' frictions and the total and friction
	// weight sums the record holds; finish_rd puts them back.
	vector_tpl<sint16> loaded_frictions;
	sint64 loaded_weights[2] = { 0, 0 };
	bool friction_loaded = false;
	// Whether weight sums read from a record are ones these vehicles can
	// reach: none above what they weigh fully laden with the heaviest goods
	// a unit can be, no friction beyond the strongest a vehicle can take.
	bool loaded_weights_possible() const;
	// Front first; the array holds vehicle_slots slots, at least anz_vehikel.
	vehicle_t **vehicle;
	uint32 vehicle_slots;
	minivec_tpl<uint8> goods_catg_index;
	player_t *owner;
	bool withdraw;
	bool no_load;
	bool freight_info_resort;
	bool has_obsolete;
	bool is_electric;
	uint8 freight_info_order;
	uint8 anz_vehikel;
	sint16 steps_driven;
	sint32 sum_running_costs;
	sint32 sum_power;
	sint32 sum_gear_and_power;
	sint64 sum_weight;
	sint64 sum_total_weight;
	sint64 sum_friction_weight;
	sint32 speed_limit;
	sint32 min_top_speed;
	uint16 next_stop_index;
	uint16 next_reservation_index;
	sint32 wait_lock;
	uint32 arrival_time;
	bool lane_change_requested;
	sint64 jahresgewinn;
	sint64 total_distance_traveled;
	uint32 speed_sample_count;
	uint32 speed_sample_sum;
	sint32 speedbonus_kmh;
	sint32 maxspeed_average_count;
	sint32 max_record_speed;
	koord max_record_pos;
	sint32 brake_speed_soll;
	sint32 akt_speed_soll;
	sint32 akt_speed;
	sint32 sp_soll;
	sint32 speed_fraction;
	sint32 smoke_timer;
	states state;
	ribi_t::ribi alte_richtung;
	sint64 financial_history[MAX_MONTHS][MAX_CONVOI_COST];
	koord3d home_depot;
	sint32 yield_until_index;
	sint8 lane_affinity;
	uint32 lane_affinity_end_index;
	bool waiting_for_other_lane;
	convoihandle_t self;
	linehandle_t line;
	linehandle_t line_update_pending;
};

#endif

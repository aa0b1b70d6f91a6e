#ifndef KELCITY_H
#define KELCITY_H

// Cities and the growth rules they share: the rule patterns read from
// "cityrules.tab", and stadt_t with its buildings, roads and citizens. The
// rules are global to all cities and are saved with the game.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/sparse_tpl.h"
#include "tpl/vector_tpl.h"
#include "tpl/weighted_vector_tpl.h"
#include "utils/kelassert.h"
#include "utils/plainstring.h"

class fabrik_t;
class gebaeude_t;
class loadsave_t;
class player_t;
class building_desc_t;

// A month's map of where a city's passengers went, one cell for a block of
// squares. Every passenger step marks it, and only windows read it: so the
// marks wait in the order they came, and go into the table when the table
// is read, or when so many wait that they would cost more memory than a
// busy table. The table a reader gets is the one that marking it at once
// would have given.
class destination_map_t
{
public:
	explicit destination_map_t(koord size = koord(0, 0)) : table(new sparse_tpl<uint16>(size)) {}

	// Marks a cell inside the table; a zero colour removes the mark.
	void mark(koord cell, uint16 colour)
	{
		if(pending.get_count() >= MOST_PENDING) {
			settle();
		}
		pending.append(pending_mark_t{ cell, colour });
	}

	const sparse_tpl<uint16> &get() const
	{
		settle();
		return *table;
	}
	sparse_tpl<uint16> &access()
	{
		settle();
		return *table;
	}

	void clear()
	{
		// An empty table has every row start at 0 already.
		if(table->get_data_count() != 0) {
			table->clear();
		}
		pending.clear();
	}

	// Takes the other map's marks over and leaves it empty.
	void take_from(destination_map_t &other)
	{
		std::swap(table, other.table);
		std::swap(pending, other.pending);
		other.clear();
	}

	// How many marks wait for a reader.
	uint32 get_pending_count() const { return pending.get_count(); }

	// A month of a big city's steps, 12 KB.
	static constexpr uint32 MOST_PENDING = 2048;

private:
	struct pending_mark_t
	{
		koord cell;
		uint16 colour;
	};

	void settle() const
	{
		if(!pending.empty()) {
			settle_pending();
		}
	}
	void settle_pending() const;

	// Held by pointer, so that the month's hand-over swaps the tables.
	std::unique_ptr<sparse_tpl<uint16>> table;
	mutable vector_tpl<pending_mark_t> pending;
};

// One cell of a growth rule's 7 x 7 pattern; the square to build on is the
// cell (3,3).
struct rule_entry_t
{
	uint8 x = 0;
	uint8 y = 0;
	char flag = '.';
};

// A pattern that a square's surroundings must match for the city to build
// a road or a house there. A larger chance makes the rule rarer: it is
// tried one time in chance + 8.
struct rule_t
{
	sint16 chance = 0;
	vector_tpl<rule_entry_t> rule;

	void rdwr(loadsave_t *file);
};

// What the world's town loop keeps between its steps, one for each list of
// cities it steps. Most world steps have nothing due in any town: the loop
// then only counts the time on its clock, and a town works in the time it
// was not called for (its lag behind the clock) when it is called again or
// read. Whatever may give a town of the loop work to do marks it.
struct city_loop_t
{
	// The game time the loop has counted, in ms, from 1 on, so that a
	// quiet_until of 0 always lies behind it.
	uint64 clock = 1;
	// No town of the list has anything due while the clock stays at or
	// below this; 0 while the loop is marked.
	uint64 quiet_until = 0;
	// The citizens figures of this month, summed over the list.
	sint64 citizens = 0;
	// The passenger factor and the list's length of the last pass over
	// every town.
	uint32 factor = 0;
	uint32 count = 0;
	// A town of the loop changed in a way that may give it work, or the
	// citizens figure of one changed, since the last pass.
	bool marked = true;
	// For each town of the list, in the list's order: the clock up to which
	// the last pass found it with nothing due (0: the next pass looks at
	// it). A pass that nothing marked reads only these for the quiet towns;
	// a town leaves the list only by going, which marks the loop, and a new
	// one changes its length.
	vector_tpl<uint64> quiet_at;
};

// The towns' weighted draws without the vector's binary search: a table of
// buckets over the weights leads to the element at or just before a drawn
// weight, and a short walk reaches it.
//
// Finds, for a weighted vector, the element that the vector's own search
// (`weighted_vector_tpl::at_weight`) gives for every weight: the last one
// whose start weight is at most the weight. The guide copies the start
// weights when it is first asked after `invalidate`; whoever changes the
// vector's weights or their order (an element added, removed or moved, a
// weight changed) calls `invalidate`. A vector whose count or total weight
// is not what the guide was built for is guided anew all the same, so that
// a forgotten call can never lead outside the tables.
template<class T> class weighted_draw_guide_tpl
{
public:
	void invalidate() { built_for = STALE; }

	// The element of weight w (at most the total weight; the total gives the
	// last element). The vector must not be empty.
	[[gnu::always_inline]] const T &at_weight(const weighted_vector_tpl<T> &v, uint32 w)
	{
		if(key_of(v) != built_for) [[unlikely]] {
			if(!build(v)) {
				return v.at_weight(w);
			}
		}
		KEL_ASSERT(w <= v.get_sum_weight(), "a draw within the total weight");
		// The bucket's entry is the last element starting at or before the
		// bucket's lowest weight, so at or before the one wanted; the sentinel
		// behind the last start ends the walk.
		uint32 i = buckets[w >> shift];
		while(starts[i + 1] <= w) {
			i++;
		}
		const T &e = v[i];
		KEL_ASSERT(&e == &v.at_weight(w), "the guide gives the element of the vector's own search");
		return e;
	}

	// A draw by the synchronised generator, as pick_any_weighted(v) draws.
	[[gnu::always_inline]] const T &pick(const weighted_vector_tpl<T> &v)
	{
		return at_weight(v, kelrand(v.get_sum_weight()));
	}

private:
	// No vector's key (no elements and a weight): a stale guide, also one
	// asked about an empty vector, always goes through build(), which leaves
	// an empty vector to the vector's own search and its refusal.
	static constexpr uint64 STALE = 1;

	static uint64 key_of(const weighted_vector_tpl<T> &v)
	{
		return (uint64)v.get_count() << 32 | v.get_sum_weight();
	}

	// Builds the tables for v; false when the vector's own search serves it.
	bool build(const weighted_vector_tpl<T> &v)
	{
		built_for = STALE;
		const uint32 n = v.get_count();
		const uint32 total = v.get_sum_weight();
		// A total at the top of the range leaves no room for the sentinel.
		if(n == 0 || total == 0xFFFFFFFFu) {
			return false;
		}
		starts.resize((size_t)n + 1);
		uint32 sum = 0;
		for(uint32 i = 0; i < n; i++) {
			starts[i] = sum;
			sum += v.weight_of(i);
		}
		starts[n] = 0xFFFFFFFFu;
		// About two buckets an element: the least shift that leaves the total
		// in the table.
		uint32 table = 2;
		while(table < 2 * n && table < (1u << 30)) {
			table <<= 1;
		}
		shift = 0;
		while((total >> shift) >= table) {
			shift++;
		}
		const uint32 used = (total >> shift) + 1;
		buckets.resize(used);
		uint32 i = 0;
		for(uint32 b = 0; b < used; b++) {
			const uint32 low = b << shift;
			while(starts[i + 1] <= low) {
				i++;
			}
			buckets[b] = i;
		}
		built_for = key_of(v);
		return true;
	}

	// The start weight of every element and a sentinel above every weight.
	std::vector<uint32> starts;
	// For each bucket of 2^shift weights, the last element starting at or
	// before its lowest weight.
	std::vector<uint32> buckets;
	uint32 shift = 0;
	// The count and total weight of the vector the tables were built for.
	uint64 built_for = STALE;
};


// A city: its buildings, roads, citizens and the rules by which it grows.
class stadt_t
{
public:
	// --- the growth rules, shared by all cities (read from "cityrules.tab") ---

	// How much more a city prefers a building that shares cluster bits with
	// its neighbours (and how much less one that does not).
	static sint32 cluster_factor;
	// Chance in percent that a growth attempt renovates.
	static uint32 renovation_percentage;
	// Buildings per 100 squares of the bounds above which the bounds carry a
	// margin.
	static uint32 min_building_density;
	// Base scores of the three kinds of city building and their score per
	// neighbouring residential, commercial and industrial building.
	static sint16 ind_start_score;
	static sint16 ind_neighbour_score[3];
	static sint16 com_start_score;
	static sint16 com_neighbour_score[3];
	static sint16 res_start_score;
	static sint16 res_neighbour_score[3];
	static vector_tpl<rule_t *> house_rules;
	static vector_tpl<rule_t *> road_rules;

	// Reads "cityrules.tab" from the user directory or else from "config/"
	// below the pakset directory (ending in a separator); fatal when neither
	// opens or a rule is malformed. Replaces every rule and value.
	static bool cityrules_init(const char *pak_dir);
	// The rules and values as a savegame holds them.
	static void cityrules_rdwr(loadsave_t *file);
	// Frees both rule lists.
	static void clear_rules();

	// Whether every entry of the rule holds around pos with the pattern
	// turned by rotation degrees (0, 90, 180 or 270).
	static bool bewerte_loc(koord pos, const rule_t &regel, int rotation);
	// 1 when the rule holds around pos in some rotation, else 0.
	static sint32 bewerte_pos(koord pos, const rule_t &regel);
	// Tests a road (house) rule one time in rd and keeps pos in best_road
	// (best_house) when it scores higher than the best so far.
	void bewerte_strasse(koord pos, sint32 rd, const rule_t &regel);
	void bewerte_haus(koord pos, sint32 rd, const rule_t &regel);

	// A site found by the rules during one building attempt.
	struct best_site_t
	{
		sint32 score = 0;
		koord pos = koord(0, 0);
	};
	const best_site_t &get_best_house() const { return best_house; }
	const best_site_t &get_best_road() const { return best_road; }
	// Starts a new search for the best sites.
	void reset_best_sites(koord at) { best_house = best_site_t{ 0, at }; best_road = best_site_t{ 0, at }; }

	// Passengers, mail or goods asked for and delivered at the last growth
	// step.
	struct city_growth_factor_t
	{
		sint64 demand = 0;
		sint64 supply = 0;
	};

	// What one factory near the city asks for per month, and this month's
	// quota for it.
	struct factory_entry_t
	{
		// While a savegame is read, the entry knows only the factory's
		// position; finish_rd turns it into the factory.
		fabrik_t *factory = nullptr;
		koord factory_pos = koord::invalid;
		sint32 demand = 0;
		sint32 supply = 0;
		sint32 remaining = 0;

		void rdwr(loadsave_t *file);
		// Finds the factory at the stored position; false when it is gone.
		bool resolve_factory();
	};

	// The factories that take this city's workers (or mail).
	struct factory_set_t
	{
		// More factories than this cannot ask one city for anything: no map
		// holds that many within a city's reach.
		static constexpr uint32 MAX_ENTRIES = 65536;

		vector_tpl<factory_entry_t> entries;
		sint32 total_demand = 0;
		sint32 total_remaining = 0;
		sint32 total_supply = 0;
		uint32 generation_ratio = 0;
		bool ratio_stale = true;
		// The owning city, whose next step works out a stale ratio (null
		// outside a city): whatever makes the ratio stale marks the city as
		// well. A copy starts without one and an assignment keeps the set's
		// own, so that no copy marks a city it does not belong to.
		struct owner_mark_t
		{
			stadt_t *city = nullptr;
			owner_mark_t() = default;
			owner_mark_t(const owner_mark_t &) {}
			owner_mark_t &operator=(const owner_mark_t &) { return *this; }
		};
		owner_mark_t owner_mark;

		void mark_ratio_stale()
		{
			ratio_stale = true;
			if(owner_mark.city) {
				owner_mark.city->size_changed();
			}
		}

		const factory_entry_t *get_entry(const fabrik_t *factory) const;
		// Creates or updates the factory's entry with its monthly demand.
		void update_factory(fabrik_t *factory, sint32 demand);
		void remove_factory(fabrik_t *factory);
		void rdwr(loadsave_t *file);
		// Turns the stored positions into factories; entries whose factory
		// is gone are removed.
		void resolve_factories();

		// An entry drawn by what is left of its quota this month; null when
		// nothing is left.
		factory_entry_t *get_random_entry();
		// A new month: every quota starts from nothing.
		void new_month();
		// Recomputes the share of packets that goes to factories and the
		// quotas, from the generated amounts of the last months (column of
		// a history table with rows of stride values).
		void recalc_generation_ratio(sint32 default_percent, const sint64 *month_history, sint32 stride, sint32 column);
	};

	const factory_set_t &get_target_factories_for_pax() const { return target_factories_pax; }
	const factory_set_t &get_target_factories_for_mail() const { return target_factories_mail; }
	factory_set_t &access_target_factories_for_pax() { return target_factories_pax; }
	factory_set_t &access_target_factories_for_mail() { return target_factories_mail; }

	// Founds a city of a company at its townhall position pos (inside the
	// map) that shall grow to `citizens`. It is not yet entered in the world
	// (karte_t::add_city).
	stadt_t(player_t *player, koord pos, sint32 citizens);
	// A city from its savegame record.
	explicit stadt_t(loadsave_t *file);

	// Up to count sites for new cities on the part of the map outside the
	// old_x x old_y corner (0, 0 for a new map), drawn with the synchronised
	// generator; the caller owns the list.
	static vector_tpl<koord> *random_place(sint32 count, sint16 old_x, sint16 old_y);
	~stadt_t();

	// Reads or writes the savegame record.
	void rdwr(loadsave_t *file);
	// Completes a city once the whole savegame is read.
	void finish_rd();
	// The game time between two passenger steps the next step will use.
	uint32 passenger_step_interval() const;
	// Gives the target cities the weights the savegame holds (false when it
	// holds none, or not one for each city of the world).
	bool restore_target_cities();
	// Gives the target attractions the order, the weights and the centre
	// the savegame holds; `find` names the attraction at a position (false,
	// and nothing changed, when the file holds none or not the world's).
	bool restore_target_attractions(const std::function<gebaeude_t *(koord3d)> &find);

	stadt_t(const stadt_t &) = delete;
	stadt_t &operator=(const stadt_t &) = delete;

	// The name; empty while the city has none.
	const char *get_name() const { return name.c_str() ? name.c_str() : ""; }
	void set_name(const char *new_name);

	player_t *get_owner() const { return owner; }
	// The townhall position, the city centre.
	koord get_pos() const { return pos; }
	// The corners of the city's bounds.
	koord get_pos_nw() const { return pos_nw; }
	koord get_pos_se() const { return pos_se; }
	// The bounds' centre, each half rounded towards zero.
	koord get_center() const;

	// The size of the city, which the world and the windows show.
	sint32 get_inhabitants() const
	{
		return 6 * (sint32)buildings.get_sum_weight() + ((2 * citizens - jobs - dwellings) >> 1);
	}

	// Columns of the city's monthly and yearly history.
	enum city_history_t {
		HIST_CITIZENS = 0,
		HIST_GROWTH,
		HIST_BUILDING,
		HIST_CITYCARS,
		HIST_PAS_TRANSPORTED,
		HIST_PAS_WALKED,
		HIST_PAS_GENERATED,
		HIST_MAIL_TRANSPORTED,
		HIST_MAIL_WALKED,
		HIST_MAIL_GENERATED,
		HIST_GOODS_RECEIVED,
		HIST_GOODS_NEEDED,
		HIST_POWER_RECEIVED,
		MAX_CITY_HISTORY
	};
	// Rows of the history: this month (year) and the eleven before.
	static constexpr int MAX_CITY_HISTORY_ROWS = 12;
	// Game time between two growth steps.
	static constexpr uint32 GROWTH_STEP_TICKS = 21000;
	// The current month's (year's) figure of a column.
	sint64 get_current_month_value(city_history_t col) const { return history_month[0][col]; }
	sint64 get_current_year_value(city_history_t col) const { return history_year[0][col]; }
	// A figure of the month (year) `age` rows back.
	sint64 get_month_value(int age, city_history_t col) const { return history_month[age][col]; }
	sint64 get_year_value(int age, city_history_t col) const { return history_year[age][col]; }
	// Adds to the current month and year of a column.
	void book(sint64 amount, city_history_t col)
	{
		history_month[0][col] += amount;
		history_year[0][col] += amount;
		if(col <= HIST_BUILDING) {
			size_changed();
		}
	}
	void set_month_value(int age, city_history_t col, sint64 v) { history_month[age][col] = v; size_changed(); }
	void set_year_value(int age, city_history_t col, sint64 v) { history_year[age][col] = v; size_changed(); }
	// The whole tables, row by row, MAX_CITY_HISTORY columns each (charts
	// read them in place).
	const sint64 *get_year_history() const { return &history_year[0][0]; }
	const sint64 *get_month_history() const { return &history_month[0][0]; }

	sint32 get_citizens() const { return citizens; }
	sint32 get_jobs() const { return jobs; }
	sint32 get_dwellings() const { return dwellings; }
	void set_counters(sint32 citizens_, sint32 jobs_, sint32 dwellings_)
	{
		citizens = citizens_;
		jobs = jobs_;
		dwellings = dwellings_;
		size_changed();
	}
	sint64 get_growth_accumulator() const { return growth_accumulator; }
	void set_growth_accumulator(sint64 v) { growth_accumulator = v; }
	const city_growth_factor_t &get_growth_factor_snapshot(int kind) const { return growth_factor_snapshot[kind]; }
	void set_growth_factor_snapshot(int kind, city_growth_factor_t f) { growth_factor_snapshot[kind] = f; }
	bool get_citygrowth() const { return citygrowth_enabled; }
	void set_citygrowth_enabled(bool on) { citygrowth_enabled = on; }
	koord get_townhall_road() const { return townhall_road; }
	void set_townhall_road(koord k) { townhall_road = k; }
	uint32 get_chart_options() const { return chart_options; }
	void set_chart_options(uint32 o) { chart_options = o; }
	bool get_bounds_with_margin() const { return bounds_with_margin; }
	uint32 get_step_interval() const { return step_interval; }
	// Where the passenger and growth steps stand: the next building's
	// index and the game time gathered towards each step.
	uint32 get_step_index() const { return step_index; }
	uint32 get_next_step() const { return next_step + (uint32)(idle_spent + lag()); }
	uint32 get_next_growth_step() const { return next_growth_step + (uint32)(idle_spent + lag()); }

	// Where this city's passengers went last month and go this month; the
	// change counter tells windows to redraw.
	const sparse_tpl<uint16> &get_pax_destinations_old() const { return pax_destinations_old.get(); }
	const sparse_tpl<uint16> &get_pax_destinations_new() const { return pax_destinations_new.get(); }
	sparse_tpl<uint16> &access_pax_destinations_new() { return pax_destinations_new.access(); }
	uint32 get_pax_destinations_new_change() const { return pax_destinations_new_change; }
	// Empties both destination maps.
	void init_pax_destinations();

	// The position of a random building tile, drawn by weight; (0,0) without
	// any.
	koord get_zufallspunkt();

	// --- passengers and mail ---

	// The kind of destination a packet travels to.
	enum pax_return_type { no_return = 0, factory_return = 1, tourist_return = 2, city_return = 3 };
	// One building tile creates passengers (or, one time in four, mail),
	// routes them from the stops that cover it and books the outcome.
	void step_passagiere();
	// The destination of a packet of the set's kind, with generated this
	// month's generated amount of that kind; fills the kind of the trip, the
	// factory entry drawn (or null) and the destination city.
	koord find_destination(factory_set_t &set, sint64 generated, pax_return_type *will_return,
		factory_entry_t *&factory_entry, stadt_t *&dest_city);
	// Marks the cell of this month's destination map that holds target.
	void merke_passagier_ziel(koord target, uint16 colour);
	// The same two, inline in the passenger step (defined beside it only).
	inline koord find_destination_inline(factory_set_t &set, sint64 generated, pax_return_type *will_return,
		factory_entry_t *&factory_entry, stadt_t *&dest_city);
	inline void mark_destination(koord target, uint16 colour);
	// Becomes a target city of the factories within the workers' reach.
	void verbinde_fabriken();

	// --- growth and the monthly cycle ---

	// The simulation step: every 21000 ms of game time a growth step, in
	// between the passenger steps of the buildings.
	void step(uint32 delta_t);
	// The same with a passenger factor given. Most steps have nothing due:
	// they only count the time, and the work waits until a passenger or
	// growth step is due, a share or the size figures went stale, or the
	// factor changed.
	void step(uint32 delta_t, uint32 passenger_factor)
	{
		catch_up();
		idle_spent += delta_t;
		if(has_work_due(idle_spent, passenger_factor)) {
			step_due(passenger_factor);
		}
		// Stepped outside its loop: what the loop knows of it is stale.
		mark_loop();
	}
	// The world's town loop: steps every city of the list in the list's
	// order by delta_t with the passenger factor, as step() would, and gives
	// the sum of their citizens figures of this month. For the world's city
	// list a step with nothing due in any city only counts the time on the
	// loop's clock; a city works in the time it was not called for whenever
	// it is called or read.
	static sint64 step_all(const weighted_vector_tpl<stadt_t *> &list, uint32 delta_t, uint32 passenger_factor)
	{
		city_loop_t *const found = &list == last_list ? last_loop : loop_of(list);
		if(found == nullptr) {
			return step_each_city(list, delta_t, passenger_factor);
		}
		city_loop_t &loop = *found;
		loop.clock += delta_t;
		if(loop.clock > loop.quiet_until || passenger_factor != loop.factor || list.get_count() != loop.count) {
			step_every_city(list, loop, delta_t, passenger_factor);
		}
		return loop.citizens;
	}
	// The month change: statistics roll, destination lists are renewed and
	// city cars put on the roads.
	void new_month(bool recalc_destinations);
	// Adds this growth step's growth to the accumulator.
	void calc_growth();
	// The weighted share of passengers, mail and goods that reached their
	// destination since the last growth step, in rprec bits of precision.
	sint32 city_growth_base(uint32 rprec = 6, uint32 cprec = 16);
	// Takes the totals of a month row out of the growth snapshot.
	void city_growth_monthly(uint32 month);
	// Demand and supply of passengers, mail and goods of a month row.
	void city_growth_get_factors(city_growth_factor_t (&factors)[3], uint32 month) const;
	// Turns the whole pending citizens into buildings; new_town while a town
	// is founded or enlarged by a tool.
	void step_grow_city(bool new_town = false);
	// Grows (delta > 0) or shrinks the city by citizens; shrinking removes
	// no building.
	void change_size(sint64 delta, bool new_town = false);
	// Tries one new road or building, else one renovation.
	void build();
	// Shifts the month (and in January the year) statistics.
	void roll_history();
	// The running month's and year's citizens, growth and building tiles
	// set from the city as it stands.
	void update_size_statistics();
	// Adds the time counted since the last step with work due to the time
	// towards each step.
	void settle_idle()
	{
		catch_up();
		next_step += (uint32)idle_spent;
		next_growth_step += (uint32)idle_spent;
		idle_spent = 0;
	}
	// Works out idle_left after next_step, next_growth_step or
	// interval_value were set (nothing counted since: see settle_idle).
	void refresh_idle_left()
	{
		const sint64 passengers = (sint64)interval_value - (sint64)next_step;
		const sint64 growth = (sint64)GROWTH_STEP_TICKS - (sint64)next_growth_step;
		idle_left = passengers < growth ? passengers : growth;
	}

	// --- buildings ---

	// The eight neighbours: south, east, north, west, then the diagonals.
	static const koord neighbors[8];
	// Builds one city building of the kind the square calls for.
	void build_city_building(koord pos);
	// The scores of the three kinds of city building at a square.
	void bewerte_res_com_ind(koord pos, int &ind, int &com, int &res);
	// The layout for a city building at pos by its roads and neighbours, or
	// -1 when it cannot stand there.
	static int orient_city_building(koord pos, const building_desc_t *desc);
	// May replace an unowned house by a better one.
	void renovate_city_building(gebaeude_t *gb);
	// The attraction and the monument after a new citizen.
	void check_bau_spezial(bool new_town);
	// Builds or replaces the townhall as the city grows.
	void check_bau_townhall(bool new_town);
	// Asks for new industry at 1, 2, 4 ... 128 times "industry_increase_every".
	void check_bau_factory(bool new_town);

	// --- roads ---

	// Builds or extends a road at pos for the company (null: the city) when
	// it connects to a road, or always when forced; true when a road is
	// there afterwards or the square needed none.
	bool build_road(koord pos, player_t *player, bool forced);

	// Widens the bounds to a position that now belongs to the city.
	void pruefe_grenzen(koord p);

	// The cities this city's passengers travel to, weighted by size and
	// nearness.
	const weighted_vector_tpl<stadt_t *> &get_target_cities() const { return target_cities; }
	void add_target_city(stadt_t *city);
	void remove_target_city(stadt_t *city);
	// Empties the list and adds every city of the world.
	void recalc_target_cities();
	// Empties the list of attractions passengers travel to and adds every
	// attraction of the world.
	void recalc_target_attractions();
	const weighted_vector_tpl<gebaeude_t *> &get_target_attractions() const { return target_attractions; }
	// Adds an attraction, weighted by its passengers and nearness.
	void add_target_attraction(gebaeude_t *attraction);
	void remove_target_attraction(gebaeude_t *attraction);

	// Enters every tile of the building that `gb` belongs to (as found
	// around it on the map), each weighted by the building's level + 1, and
	// links them to this city. Ordered (while loading) keeps the list in
	// position order and leaves the bounds alone; otherwise the bounds grow
	// to the building. Null is ignored.
	void add_gebaeude_to_stadt(const gebaeude_t *gb, bool ordered = false);
	// Takes one tile out, unlinks it and recomputes the bounds.
	void remove_gebaeude_from_stadt(gebaeude_t *gb);
	// Enters a changed tile again with its new weight.
	void update_gebaeude_from_stadt(gebaeude_t *gb);
	// Recomputes the bounds from all building tiles.
	void recalc_city_size();
	const weighted_vector_tpl<gebaeude_t *> &get_buildings() const { return buildings; }
	bool get_has_townhall() const { return has_townhall; }

	void open_info_window();

	// A quarter turn of the map: (x, y) becomes (y_size - y, x).
	void rotate90(sint16 y_size);

private:
	// The radius of the site searches for special buildings.
	sint16 special_search_radius() const;
	// Puts up to n city cars on the straight and curved roads round a
	// random building; the number placed.
	uint32 put_city_cars_on_roads(uint32 n);

	// The work of a step that has something due, after the time is counted.
	void step_due(uint32 passenger_factor);
	// Whether a step with spent ms counted since the last step with work due
	// has work: a passenger or growth step, a stale share or size figure, a
	// new factor.
	bool has_work_due(uint64 spent, uint32 passenger_factor) const
	{
		return (sint64)spent > idle_left || passenger_factor != interval_factor || size_figures_stale;
	}
	// The loop of the list step_all was given last, and that list.
	static const weighted_vector_tpl<stadt_t *> *last_list;
	static city_loop_t *last_loop;
	// The loop of the world's city list, made at its first step; null for
	// any other list, whose cities may leave it without going. Loops live
	// as long as the program, so that no city's pointer to its loop
	// dangles; a world's list at the address of one gone takes its loop
	// over (the old world's cities marked it as they went).
	static city_loop_t *loop_of(const weighted_vector_tpl<stadt_t *> &list);
	// step_all for a list of no world: every city stepped as by step().
	static sint64 step_each_city(const weighted_vector_tpl<stadt_t *> &list, uint32 delta_t, uint32 passenger_factor);
	// step_all's pass over every city of the list, when one may have work
	// due; works out when the loop may next pass them by.
	static void step_every_city(const weighted_vector_tpl<stadt_t *> &list, city_loop_t &loop, uint32 delta_t,
		uint32 passenger_factor);
	// One city of that pass: stepped when it has work due. The clock up to
	// which it has nothing due again, or 0 when the loop must look at it at
	// its next step (the loop is marked then).
	static uint64 step_in_loop(stadt_t *city, city_loop_t &loop, uint32 delta_t, uint32 passenger_factor);
	// The same, inline in the pass over the cities whose quiet time ran out.
	static uint64 step_in_loop_inline(stadt_t *city, city_loop_t &loop, uint32 delta_t, uint32 passenger_factor);
	// The time of the loop's steps that passed this city by.
	uint64 lag() const { return loop ? loop->clock - loop_seen : 0; }
	// Counts that time in idle_spent.
	void catch_up()
	{
		if(loop) {
			idle_spent += loop->clock - loop_seen;
			loop_seen = loop->clock;
		}
	}
	// The loop must look at this city again at its next step.
	void mark_loop()
	{
		if(loop) {
			loop->marked = true;
			loop->quiet_until = 0;
		}
	}
	// The size figures are written again at the next step.
	void size_changed()
	{
		size_figures_stale = true;
		mark_loop();
	}

	// The values every city starts from, founded or loaded.
	void init_fields();
	void clamp_bounds();
	bool dense_enough(sint64 area) const;
	// Chooses a name that no city of the world bears.
	void choose_name();
	// The history as the savegame's version holds it.
	void rdwr_history(loadsave_t *file);

	// What a savegame of this program's branch holds of the lists a load
	// would otherwise rebuild in another order or with other weights: the
	// positions of the building tiles in list order, and the weight of each
	// target city (the world's city order). finish_rd puts them back and
	// clears them.
	vector_tpl<koord> loaded_building_order;
	vector_tpl<uint32> loaded_target_weights;
	bool target_weights_loaded = false;
	struct loaded_attraction_t
	{
		koord3d pos;
		uint32 weight;
	};
	vector_tpl<loaded_attraction_t> loaded_target_attractions;
	koord loaded_center = koord::invalid;
	bool target_attractions_loaded = false;

	player_t *owner = nullptr;
	plainstring name;
	// Every building tile, weighted by its building's level + 1.
	weighted_vector_tpl<gebaeude_t *> buildings;
	// The destination draw's way to a building; every change of `buildings`
	// invalidates it.
	weighted_draw_guide_tpl<gebaeude_t *> building_draw;
	destination_map_t pax_destinations_old;
	destination_map_t pax_destinations_new;
	uint32 pax_destinations_new_change = 0;
	koord pos;
	koord townhall_road = koord::invalid;
	koord pos_nw;
	koord pos_se;
	koord last_center = koord::invalid;
	bool bounds_with_margin = false;
	bool citygrowth_enabled = true;
	bool has_townhall = false;
	uint32 step_index = 0;
	uint32 step_interval = 1;
	// The time gathered towards each step as of the last step that had work
	// due; the steps since only add to idle_spent (see `idle_left`).
	uint32 next_step = 0;
	uint32 next_growth_step = 0;
	// The time counted by the steps since the last one with work due; the
	// time towards each step is next_step or next_growth_step plus this
	// and the lag behind the loop.
	uint64 idle_spent = 0;
	// The world's town loop that last stepped the city (null before), and
	// its clock up to which idle_spent counts the time.
	city_loop_t *loop = nullptr;
	uint64 loop_seen = 0;
	// How much more time may be counted before a passenger or growth step
	// is due: the smaller of interval_value - next_step and
	// GROWTH_STEP_TICKS - next_growth_step (below 0 when one is already
	// beyond its interval). Worked out anew whenever one of them is set.
	sint64 idle_left = 1;
	// The interval step() last worked out, and the passenger factor and
	// building count it follows from; a count of ~0 stands for none yet.
	uint32 interval_value = 1;
	uint32 interval_factor = 0;
	uint32 interval_buildings = ~0u;
	// Whatever the size figures of the running month and year follow from
	// (the buildings, the counters, the history) changed since they were
	// last written, or the building count since the interval was worked
	// out, or a factory share went stale (the factory sets mark it through
	// their owner_mark). Every change of one of those marks it.
	bool size_figures_stale = true;
	sint32 citizens = 0;
	sint32 jobs = 0;
	sint32 dwellings = 0;
	sint64 growth_accumulator = 0;
	sint64 history_year[MAX_CITY_HISTORY_ROWS][MAX_CITY_HISTORY] = {};
	sint64 history_month[MAX_CITY_HISTORY_ROWS][MAX_CITY_HISTORY] = {};
	city_growth_factor_t growth_factor_snapshot[3];
	uint32 chart_options = 3;
	best_site_t best_house;
	best_site_t best_road;
	factory_set_t target_factories_pax;
	factory_set_t target_factories_mail;
	weighted_vector_tpl<stadt_t *> target_cities;
	// The destination draw's way to a town; every change of `target_cities`
	// invalidates it.
	weighted_draw_guide_tpl<stadt_t *> target_city_draw;
	weighted_vector_tpl<gebaeude_t *> target_attractions;
};

// Gives the first adjacent road that is not of the city's road type with a
// sidewalk that type and a sidewalk, taking it from its company; true when a
// road changed.
bool update_city_street(koord pos);

#endif

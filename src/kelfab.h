#ifndef KELFAB_H
#define KELFAB_H

// Factories and their input and output slots. Slot amounts are kept in
// fixed-point slot units, never in whole goods.

#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"
#include "utils/plainstring.h"
#include "kelware.h"

class cbuffer_t;
class factory_desc_t;
class grund_t;
class pumpe_t;
class senke_t;
class settings_t;
class goods_desc_t;
class haltestelle_t;
class ware_t;
class leitung_t;
class player_t;
class stadt_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

class loadsave_t;

// One input or output slot of a factory: its goods, its stock and twelve
// months of figures, month 0 the current one.
//
// Amounts are in slot units: one whole good is 2^18 / slot factor units,
// so the slot factors (1/256) set how much one unit of work takes from the
// inputs and gives to the outputs.
class ware_production_t
{
public:
	enum { STORAGE = 0, RECEIVED = 1, DELIVERED = 1, CONSUMED = 2, PRODUCED = 2, IN_TRANSIT = 3, MAX_FAB_GOODS_STAT = 4 };
	enum { MAX_MONTH = 12 };

	const goods_desc_t *type = nullptr;
	sint64 statistics[MAX_MONTH][MAX_FAB_GOODS_STAT] = {};
	sint64 weighted_sum_storage = 0;
	sint32 stock = 0;
	sint32 capacity = 0;
	// One number with three uses: for an output the amount shipped at once;
	// for an input below just-in-time 2 the limit of goods in transit (whole
	// goods, 0 none); for an input in just-in-time 2 the outstanding demand.
	sint32 shipment_size = 0;
	bool ordering = false;
	sint32 round_robin_offset = 0;
	// What the factory's last step without work found here: the stock, the
	// capacity, the shipment size and the stock at the factor. A step
	// finding the same may repeat that step (see fabrik_t::step).
	sint32 quiet_stock = 0;
	sint32 quiet_capacity = 0;
	sint32 quiet_shipment = 0;
	sint64 quiet_amount = 0;

	// Whether the stock, capacity and shipment size are those noted.
	bool same_as_quiet() const
	{
		return ((stock ^ quiet_stock) | (capacity ^ quiet_capacity) | (shipment_size ^ quiet_shipment)) == 0;
	}
	// What the factory's status last read here (see
	// fabrik_t::recalc_factory_status).
	sint32 status_stock = 0;
	sint32 status_capacity = 0;
	sint64 status_transit = 0;

	sint32 &transit_limit() { return shipment_size; }
	sint32 transit_limit() const { return shipment_size; }
	sint32 &demand_level() { return shipment_size; }
	sint32 demand_level() const { return shipment_size; }

	const goods_desc_t *get_typ() const { return type; }
	sint64 get_stat(int month, int col) const { return statistics[month][col]; }

	void init_stats();
	// Closes the month: the weighted storage becomes the month's storage,
	// the months move back and the new month starts from the stock.
	void roll_stats(uint32 factor, sint64 weighted_time);
	void book_weighted_sum_storage(uint32 factor, sint64 delta_t);
	// The statistics part of the slot's savegame record.
	void rdwr(loadsave_t *file);

	// 1/65536 of the full work the output may still take: full until the
	// stock reaches twice the shipment size, then falling to 0 at capacity.
	sint32 calculate_output_production_rate() const;
	// The same for an input's demand level between half and full capacity.
	sint32 calculate_demand_production_rate() const;
};


// A factory: its building on the map, what it takes from its suppliers and
// delivers to its consumers, and the cities whose workers it employs.
class fabrik_t
{
public:
	enum {
		FAB_PRODUCTION = 0, FAB_POWER, FAB_BOOST_ELECTRIC, FAB_BOOST_PAX, FAB_BOOST_MAIL, FAB_PAX_GENERATED,
		FAB_PAX_DEPARTED, FAB_PAX_ARRIVED, FAB_MAIL_GENERATED, FAB_MAIL_DEPARTED, FAB_MAIL_ARRIVED, MAX_FAB_STAT
	};
	enum { MAX_MONTH = 12 };
	// Power is kept with 12 fractional bits per MW.
	enum { POWER_TO_MW = 12 };
	// Smallest work rate of the ramps, 5 % of 65536.
	static const sint32 WORK_RATE_FLOOR = 3276;
	// Colours of the status 0..4 in the special colour map.
	static const uint8 status_to_color[5];

	// A sliding window of arrivals (passengers or mail) over 64 slots.
	struct arrival_statistics_t
	{
		enum { SLOT_COUNT = 64 };
		enum { ARRIVALS_CHANGED = 1, ACTIVE_SLOTS_INCREASED = 2 };
		uint16 slots[SLOT_COUNT] = {};
		uint16 current = 0;
		uint16 active_slot_count = 0;
		uint32 total = 0;
		uint32 monthly_demand = 0;

		void init();
		// Moves to the next slot; what happened as the flags above.
		int advance_slot();
		void book_arrival(uint16 amount);
		void rdwr(loadsave_t *file);
	};

	// One field of the factory: where it lies and the index of its class in
	// the factory's field group. Fields are told apart by position.
	struct field_data_t
	{
		koord location;
		uint16 class_index;

		bool operator==(const field_data_t &other) const { return location == other.location; }
	};

	// A factory of a kind whose building will stand with its north-west
	// corner at pos (its height becomes the square's highest); nothing is
	// placed before build(). A negative initial_prod_base draws the base
	// production from the kind's productivity and range.
	fabrik_t(koord3d pos, player_t *owner, const factory_desc_t *desc, sint32 initial_prod_base = -1);
	// Reads a factory and rebuilds its building and fields. Without its kind
	// in the pakset get_desc() is null and the world discards it.
	explicit fabrik_t(loadsave_t *file);
	~fabrik_t();

	fabrik_t(const fabrik_t &) = delete;
	fabrik_t &operator=(const fabrik_t &) = delete;

	// Places the building and (for a new factory) the fields and sets the
	// modes of production.
	void build(sint32 rotation, bool build_fields, bool force_initial_prodbase);

	void rdwr(loadsave_t *file);
	// Whether the record just read was broken (a count out of range or the
	// file ended); the world then refuses the savegame.
	bool is_corrupt() const { return corrupt; }
	// Completes a factory read from a savegame once every factory is read.
	void finish_rd();
	// Recomputes the transit limits of the inputs from the supplier list.
	void rebuild_transit_limits();
	void rotate90(sint16 y_size);

	// The factory of the world whose building covers a tile, or null.
	static fabrik_t *get_fab(koord pos);

	const koord3d &get_pos() const { return pos; }
	const koord3d &get_origin() const { return origin; }
	uint8 get_rotation() const { return rotation; }
	const factory_desc_t *get_desc() const { return desc; }
	player_t *get_owner() const { return owner; }

	// The tiles the building covers, from its north-west corner, in its
	// layout.
	koord get_size() const;
	// Every tile of the footprint whose building belongs to this factory.
	void get_tile_list(vector_tpl<koord> &tiles) const;

	// The positions of the factories this one delivers to, and of those
	// that deliver to it.
	const vector_tpl<koord> &get_lieferziele() const { return lieferziele; }
	const vector_tpl<koord> &get_suppliers() const { return suppliers; }
	void add_lieferziel(koord ziel);
	void rem_lieferziel(koord pos);
	void add_supplier(koord pos);
	// Makes this factory a consumer of f for the first input goods that f
	// produces; false when there is none (or f is this factory).
	bool add_supplier(fabrik_t *f);
	void rem_supplier(koord pos);
	// Every other factory producing one of the inputs delivers here.
	void add_all_suppliers();
	// Whether a packet went to that consumer this month.
	bool is_active_lieferziel(koord k) const;

	// One candidate shipment of verteile_waren.
	struct distribute_ware_t
	{
		ware_t ware;
		halthandle_t halt;
		sint32 space_left = 0;
		// Goods of this kind already waiting at the stop for the consumer.
		sint32 amount_waiting = 0;
		// Free space in 1/1024 of the capacity.
		sint32 ratio = 0;

		static bool compare(const distribute_ware_t &a, const distribute_ware_t &b);
	};
	// Ships at most one packet of an output to the consumer with the most
	// room, through a stop that finds a route there.
	void verteile_waren(uint32 product);

	// The goods this factory produces, as a new list that the caller frees.
	slist_tpl<const goods_desc_t *> *get_produced_goods() const;

	// The cities whose workers come here.
	const vector_tpl<stadt_t *> &get_target_cities() const { return target_cities; }
	void add_target_city(stadt_t *city);
	void remove_target_city(stadt_t *city);
	void clear_target_cities();
	// Tells every target city how many workers and how much mail it may
	// send here each month.
	void recalc_demands_at_target_cities();

	// The slots, in the order of the descriptor's suppliers and products.
	// A factory whose steps are put off (see step_all) works them in first;
	// the writable slots also end the putting off, since their stock may
	// change.
	const vector_tpl<ware_production_t> &get_input() const
	{
		if(deferred) {
			catch_up();
		}
		return input;
	}
	const vector_tpl<ware_production_t> &get_output() const
	{
		if(deferred) {
			catch_up();
		}
		return output;
	}
	vector_tpl<ware_production_t> &get_input()
	{
		if(deferred) {
			wake();
		}
		return input;
	}
	vector_tpl<ware_production_t> &get_output()
	{
		if(deferred) {
			wake();
		}
		return output;
	}

	// Goods, passengers or mail arrive. Returns the amount taken: all of it
	// for passengers and mail, -1 for goods that are none of the inputs.
	sint32 liefere_an(const goods_desc_t *goods, sint32 amount);
	// The factory at the packet's target counts the packet as on its way
	// to it (add) or no longer so; passengers, mail and "None" are not
	// counted.
	static void update_transit(const ware_t *ware, bool add);
	void update_transit_intern(const ware_t *ware, bool add);
	// A packet has been sent: the factory at its target counts it in transit
	// (and, in just-in-time 2, as no longer demanded).
	static void apply_transit(const ware_t *ware);

	// Stock >> 10 of the input / output slot of that goods, -1 without one.
	sint32 input_vorrat_an(const goods_desc_t *goods) const;
	sint32 vorrat_an(const goods_desc_t *goods) const;
	// Whether the input of that goods orders; -1 without such an input.
	sint32 is_needed(const goods_desc_t *goods) const;

	// A stop serving the factory enters (leaves) the stop list of the
	// factory's square.
	void link_halt(halthandle_t halt);
	void unlink_halt(halthandle_t halt);

	// Every factory with a building tile in the rectangle (both corners
	// included, clipped to the map), each once, in the order found scanning
	// rows from min. The list is overwritten by the next call.
	static const vector_tpl<fabrik_t *> &sind_da_welche(koord min, koord max);

	// The simulation step (delta_t ms of game time) and the month change.
	void step(uint32 delta_t);
	// The world's step of its factories in the list's order. A factory whose
	// next steps would only repeat its last idle step (see repeat_quiet_step)
	// is not called until the step that would do more: those steps are put
	// off and worked in, in closed form, when it is stepped again or when
	// anything reads or changes it (its slots, figures, saving, the month).
	// Distribution cycles that would ship nothing and find the status and
	// order flags as they are, and arrival windows over empty windows, are
	// put off with them. Any new step length, list or arrival and month
	// setting steps every factory again, and so does a change of any
	// square's stop list (planquadrat_t::haltlist_changes: the cycles read
	// the stops of the factory's square).
	static void step_all(const slist_tpl<fabrik_t *> &list, uint32 delta_t);
	// Whether step_all may put steps off (tests compare both ways).
	static bool deferred_steps;
	// Whether step_all puts this factory's steps off now.
	bool is_stepping_put_off() const { return deferred; }
	// Whether a step that changes nothing but the clocks and the month's
	// figures may skip the full step's work (the same outcome either way;
	// tests compare the two).
	static bool short_steps;
	void new_month();

	// The own name when one was given, else the translated kind.
	const char *get_name() const;
	void set_name(const char *new_name);
	void open_info_window();

	// The texts of the factory window: what it makes and takes with its
	// stocks, and whom it is connected with. Each clears the buffer first.
	void info_prod(cbuffer_t &buf) const;
	void info_conn(cbuffer_t &buf) const;
	// The boosted production in units per second.
	double get_production_per_second() const;

	// Whether the factory worked in its last step; its buildings animate
	// only then.
	bool is_currently_producing() const { return deferred ? producing_now() : producing; }

	sint32 get_base_production() const { return base_production; }
	// Sets the production per month before boosts, and everything that
	// follows from it: capacities, demands and boosts.
	void set_base_production(sint32 p);

	// The fields, in the order they were laid out.
	vector_tpl<field_data_t> &get_fields() { return fields; }
	uint32 get_field_count() const { return fields.get_count(); }
	// Tries to lay out one more field; true when one was added.
	bool add_random_field(uint16 probability);
	// Forgets the field at pos (which must be one) and its production.
	void remove_field_at(koord pos);

	// The transformers that serve the factory; each links and unlinks
	// itself. The first one is the factory's transformer.
	void add_transformer_connected(leitung_t *t)
	{
		transformers.append_unique(t);
		forget_quiet();
	}
	void remove_transformer_connected(leitung_t *t)
	{
		transformers.remove(t);
		forget_quiet();
	}
	bool is_transformer_connected() const { return !transformers.empty(); }

	// Production, capacities and status (see the production step).
	void recalc_storage_capacities();
	void rebuild_inactive_cache();
	void recalc_factory_status();
	void init_stats();
	void smoke() const;

	// Power exchanged with the net: supplied (positive) or drawn.
	sint64 get_power() const;
	void set_power_supply(uint32 supply);
	uint32 get_power_supply() const;
	sint32 get_power_consumption() const;
	void set_power_demand(uint32 demand);
	uint32 get_power_demand() const;
	sint32 get_power_satisfaction() const;
	sint32 get_jit2_power_boost() const;

	void update_scaled_electric_demand();
	void update_scaled_pax_demand();
	void update_scaled_mail_demand();
	void update_prodfactor_pax();
	void update_prodfactor_mail();

	static sint32 calculate_work_rate_ramp(sint32 amount, sint32 minimum, sint32 maximum, uint32 precision = 16);
	// The classic output limit of a product for an amount of work.
	uint32 scale_output_production(uint32 product, uint32 amount) const;

	sint64 get_stat(int month, int col) const { return statistics[month][col]; }
	// The whole table, month by month, MAX_FAB_STAT columns each (charts
	// read it in place).
	const sint64 *get_stats() const { return &statistics[0][0]; }
	// Adds to this month's figure of a column (the cities book the
	// passengers and mail they send here and back).
	void book_stat(sint64 amount, int col) { statistics[0][col] += amount; }
	uint8 get_status() const { return status; }
	sint32 get_production_mode() const { return production_mode; }
	sint32 get_demand_mode() const { return demand_mode; }
	sint32 get_boost_mode() const { return boost_mode; }
	sint32 get_prodfactor_electric() const { return prodfactor_electric; }
	sint32 get_prodfactor_pax() const { return prodfactor_pax; }
	sint32 get_prodfactor_mail() const { return prodfactor_mail; }
	uint32 get_scaled_electric_demand() const { return scaled_electric_demand; }
	uint32 get_scaled_pax_demand() const { return scaled_pax_demand; }
	uint32 get_scaled_mail_demand() const { return scaled_mail_demand; }
	uint16 get_expansions() const { return expansions; }
	uint8 get_smoke_cycles() const { return smoke_cycles; }
	uint32 get_active_consumers_mask() const { return active_consumers_mask; }
	uint32 get_input_total() const { return input_total; }
	uint32 get_output_total() const { return output_total; }
	uint32 get_transit_total() const { return transit_total; }
	uint8 get_full_outputs() const { return full_outputs; }
	uint8 get_empty_inputs() const { return empty_inputs; }
	uint8 get_saturated_demands() const { return saturated_demands; }
	// The windows move on in the cycles put off too: those are worked in.
	const arrival_statistics_t &get_pax_arrivals() const
	{
		if(deferred) {
			catch_up();
		}
		return pax_arrivals;
	}
	const arrival_statistics_t &get_mail_arrivals() const
	{
		if(deferred) {
			catch_up();
		}
		return mail_arrivals;
	}

private:
	// The next step cannot repeat the last idle one: the notes go, and
	// steps put off are worked in first.
	void forget_quiet()
	{
		if(deferred) {
			wake();
		}
		quiet_ready = false;
	}
	// Works in the steps put off until now (they all repeated the idle step
	// noted last); the factory stays put off.
	[[gnu::noinline]] void catch_up() const;
	// The same up to the world's step done (the steps put off until then).
	void catch_up_to(uint64 done);
	// Works them in and ends the putting off: the world steps the factory
	// again from its next step.
	[[gnu::noinline]] void wake();
	// What the steps put off leave of producing.
	[[gnu::noinline]] bool producing_now() const;
	// The world's steps this factory has (in effect) done: while step_all
	// goes through the list, those after the one it is at have not done the
	// current step yet.
	uint64 steps_done() const;
	// After its step in step_all at list index i: puts the next steps off
	// when they would repeat this idle step, up to the first one that would
	// do more (a distribution cycle, an arrival window, more work).
	void defer_after_step(uint32 index, uint64 step, uint32 delta_t);
	// Forgets the list entry that holds this factory's put off steps.
	void drop_deferral();
	// A factory comes or goes: step_all goes through its list again.
	static void note_list_change();
	// step_all when some factory is due or anything changed: goes through
	// the list (same: the step length and settings are those of the last).
	[[gnu::noinline]] static void step_list(const slist_tpl<fabrik_t *> &list, uint32 delta_t, bool same);

	// The surface ground of a square, null off the map or without a world.
	static grund_t *surface_at(koord k);
	// The slot factor of input i / output i (1/256).
	uint32 input_factor(uint32 i) const;
	uint32 output_factor(uint32 i) const;
	// Below just-in-time 2 an input holds less than 15000 goods at its
	// factor: the slot units of that limit.
	static sint64 max_input_stock(uint32 factor);
	// Scales a value per month of 2^18 ms to the world's month.
	static sint64 month_scaled(sint64 v);
	static uint32 month_scaled_u32(uint32 v);
	const settings_t &settings() const;
	uint8 just_in_time() const;
	leitung_t *get_transformer() const { return transformers.empty() ? nullptr : transformers[0]; }
	pumpe_t *get_pumpe() const;
	senke_t *get_senke() const;
	// The base production with all boosts, month-scaled.
	sint64 boosted_production() const;
	void produce(ware_production_t &slot, uint32 factor, sint64 n);
	void take(ware_production_t &slot, uint32 factor, sint64 n);
	void expand();
	void advance_arrival_windows();
	// The arrival periods of the settings, kept within 1 to 16.
	uint32 arrival_periods() const;
	// The monthly demand D of the descriptor's rate d (for passengers or
	// mail) into the window, and scaled to the world's month: never 0 for a
	// rate above 0.
	void set_scaled_demand(uint32 d, uint32 &scaled, arrival_statistics_t &arrivals) const;
	// Clears the weighted sums of a month and its elapsed time.
	void reset_weighted_sums();
	// A foundation with a field of class index on the surface at k.
	void lay_field(grund_t *gr, uint16 class_index, leitung_t *line);
	// The status and the totals from the square's stops and the slots.
	void work_out_status(uint32 stops);
	// Whether recalc_factory_status() finds what it read last with that
	// many stops on the square (and so leaves everything as it is).
	bool status_stands(uint32 stops) const;
	// Whether a distribution cycle now, with that many stops on the square,
	// would change nothing: no output ships, the order flags and the status
	// stand and no smoke is due.
	bool cycle_stands(uint32 stops) const;
	// Puts the slots read from a savegame into the descriptor's order.
	void repair_slots(vector_tpl<ware_production_t> &slots, bool inputs, bool mismatch, sint32 saved_count);
	// Adds the transit limits one supplier gives the inputs.
	void add_transit_limits_of(koord supplier_pos);
	// The factors of input_factor() and output_factor(), inputs first, for
	// every slot: the step reads them for each slot of every step.
	const uint32 *slot_factors() const
	{
		const uint32 inputs = input.get_count();
		if(factor_cache_desc == desc && factor_cache_inputs == inputs && factor_cache.get_count() == inputs + output.get_count()) {
			return factor_cache.begin();
		}
		return make_slot_factors();
	}
	const uint32 *make_slot_factors() const;
	// The weighted sums and this month's figures of one step of delta_t ms:
	// the slots' stocks at their factors, the production at that boost
	// (1/256) scaled to a month of 2^bits ms, the boosts and the power.
	void book_step(sint64 delta_t, const uint32 *factors, sint64 boost, sint16 bits);
	// Adds the run of equal steps to the weighted sums (see run_time).
	void settle_run();
	// The largest work of a step that leaves the production mode idle (no
	// stock, demand or counter changes), -1 when any work changes something;
	// now_producing is what such a step leaves of producing.
	sint64 idle_work_limit(bool &now_producing) const;
	// Notes what the next step must find to repeat an idle step (see
	// quiet_ready): its outcome, the largest idle work, the boost, the
	// settings read and the slots as they are now.
	void note_quiet(bool now_producing, sint64 w_max, sint64 boost, sint16 bits, uint32 set_periods, const uint32 *factor);
	// After a step's cycles: notes the next step as a repeat when its work
	// would be idle and it would book the figures of the last run.
	void note_next_step();
	// A step in which the factory's work changes nothing but the clocks and
	// this month's figures, done without the full step's work; false (and
	// nothing done) for any other step.
	[[gnu::noinline]] bool quiet_step(uint32 delta_t);
	// The idle step noted last, again: true when nothing it found has
	// changed and this step's work is as idle (see quiet_ready).
	[[gnu::always_inline]] bool repeat_quiet_step(uint32 delta_t);
	[[gnu::noinline]] void full_step(uint32 delta_t);
	// The end of every step after its work and figures: the clocks, the
	// distribution cycle and the arrival windows when due, and the notes
	// for the next step.
	[[gnu::noinline]] void finish_step(uint32 delta_t);
	// A step that cannot repeat the last one: quiet or full.
	[[gnu::noinline]] void new_step(uint32 delta_t);

	sint64 statistics[MAX_MONTH][MAX_FAB_STAT] = {};
	sint64 weighted_sum_production = 0;
	sint64 weighted_sum_boost_electric = 0;
	sint64 weighted_sum_boost_pax = 0;
	sint64 weighted_sum_boost_mail = 0;
	sint64 weighted_sum_power = 0;
	sint64 weighted_time = 0;
	// The steps since the sums were last settled booked the same production,
	// boosts and power, these: run_time ms of them are not yet in the five
	// weighted sums above. Settled whenever the sums are read (the month's
	// end, a save) and when a step books other figures.
	sint64 run_time = 0;
	sint64 run_production = 0;
	sint64 run_power = 0;
	sint32 run_electric = 0;
	sint32 run_pax = 0;
	sint32 run_mail = 0;
	sint32 production_mode = 0;
	sint32 demand_mode = 0;
	sint32 boost_mode = 0;
	vector_tpl<koord> lieferziele;
	uint32 active_consumers_mask = 0;
	vector_tpl<koord> suppliers;
	vector_tpl<field_data_t> fields;
	vector_tpl<stadt_t *> target_cities;
	player_t *owner = nullptr;
	const factory_desc_t *desc = nullptr;
	uint8 rotation = 0;
	sint32 base_production = 0;
	sint32 prodfactor_electric = 0;
	sint32 prodfactor_pax = 0;
	sint32 prodfactor_mail = 0;
	vector_tpl<ware_production_t> input;
	vector_tpl<ware_production_t> output;
	sint32 distribution_timer = 0;
	uint32 activity_units = 0;
	uint32 production_remainder = 0;
	uint8 smoke_cycles = 0;
	vector_tpl<leitung_t *> transformers;
	bool producing = false;
	uint32 sound_base_ticks = 0;
	uint32 input_total = 0;
	uint32 transit_total = 0;
	uint32 output_total = 0;
	uint8 status = 4;
	uint8 full_outputs = 0;
	uint8 empty_inputs = 0;
	uint8 saturated_demands = 0;
	koord3d pos;
	koord3d origin;
	uint16 expansions = 0;
	uint32 scaled_electric_demand = 0;
	uint32 scaled_pax_demand = 0;
	uint32 scaled_mail_demand = 0;
	arrival_statistics_t pax_arrivals;
	arrival_statistics_t mail_arrivals;
	plainstring name;
	sint32 arrival_slot_timer = 0;
	bool corrupt = false;
	// What the last idle step found (besides the slots' quiet_*): the
	// settings it read, the largest work that leaves the mode idle and the
	// boosted base production. Only note_quiet() sets quiet_ready, and only
	// without a transformer. Whatever changes what it read clears it: every
	// full step, every change of the base production, a boost or the slot
	// counters (all private, so only the factory's own code changes them),
	// a delivery, goods sent or on their way here, a new build, a read, the
	// month's end, cleared figures and a transformer coming or going. The
	// slots' fields are public and so compared instead. A repeated step
	// leaves this month's production, electric boost and power as they
	// stand: only the factory's own steps write them.
	bool quiet_ready = false;
	bool quiet_producing = false;
	sint16 quiet_bits = 0;
	uint16 quiet_periods = 0;
	sint32 quiet_arrival_limit = 0;
	sint64 quiet_w_max = 0;
	uint64 quiet_rate = 0;
	// What recalc_factory_status() last read besides the slots' status_*:
	// the stops of the square and the kind and slot counts of the factors.
	// The status and totals follow from these alone.
	bool status_known = false;
	uint32 status_stops = 0;
	const factory_desc_t *status_desc = nullptr;
	uint32 status_inputs = 0;
	uint32 status_outputs = 0;
	// The cache of slot_factors(). It holds for the kind and the slot counts
	// it was made for and is made again when either differs.
	mutable vector_tpl<uint32> factor_cache;
	mutable const factory_desc_t *factor_cache_desc = nullptr;
	mutable uint32 factor_cache_inputs = 0;
	// Putting steps off (see step_all): whether it is, its index in the
	// list when it was put off, the step length then and the world's step
	// up to which its figures are worked in (mutable: readers work them in).
	bool deferred = false;
	uint32 defer_index = 0;
	uint32 defer_dt = 0;
	mutable uint64 defer_done = 0;
};

#endif

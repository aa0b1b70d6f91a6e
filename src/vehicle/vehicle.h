#ifndef VEHICLE_VEHICLE_H
#define VEHICLE_VEHICLE_H

// vehicle_t, one vehicle of a company's convoy. It walks its convoy's route
// and tells route searches what a tile means for it.

#include "../keltypes.h"
#include "../kelhalt.h"
#include "../ifc/test_driver.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "vehicle_base.h"

class cbuffer_t;
class convoi_t;
class player_t;
class route_t;
class vehicle_desc_t;

// One car, wagon, engine, ship or aircraft of a company's convoy. It walks
// the convoy's route tile by tile and tells the route searches what a tile
// means for it. The waytypes' subclasses add their entry rules.
class vehicle_t : public vehicle_base_t, public test_driver_t
{
public:
	// Friction of a tile driven straight on, after a change of direction,
	// and added on a slope going up or down (times 4 on double slopes).
	static constexpr sint16 FRICTION_STRAIGHT = 1;
	static constexpr sint16 FRICTION_TURN = 8;
	static constexpr sint16 FRICTION_UPHILL = 15;
	static constexpr sint16 FRICTION_DOWNHILL = -7;

	vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner);
	// Before loading a record.
	vehicle_t();
	// The minimap paints the square again, without the vehicle.
	~vehicle_t() override;

	const vehicle_desc_t *get_desc() const { return desc; }
	convoi_t *get_convoi() const { return convoy; }

	// Attaches the vehicle to a convoy (or detaches it with null).
	virtual void set_convoi(convoi_t *c);

	// Places the vehicle on the convoy's route at start_route_index; with
	// recalc it is moved there and its direction is computed afresh.
	void initialise_journey(uint16 start_route_index, bool recalc);

	// May the vehicle enter gr now; on refusal restart_speed may be set (-1
	// keeps the convoy's speed).
	virtual bool can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check) = 0;
	// The same for the ground at next_pos; without one, the convoy routes
	// again (unless the question was asked for another convoy).
	bool can_enter_tile(sint32 &restart_speed, uint8 second_check);

	// The direction from next_pos to the route tile after it; 0 at the end.
	ribi_t::ribi get_next_90direction() const;

	// Friction of the tile gr for the current and previous heading.
	virtual void calc_friction(const grund_t *gr);
	sint16 get_frictionfactor() const { return friction; }
	// The friction a savegame holds.
	void set_frictionfactor(sint16 f) { friction = f; }

	virtual bool calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route);

	// test_driver_t
	bool check_next_tile(const grund_t *) const override { return false; }
	ribi_t::ribi get_ribi(const grund_t *gr) const override;
	uint32 get_cost_upslope() const override { return 0; }
	waytype_t get_waytype() const override = 0;

	grund_t *hop_check() override;
	void hop(grund_t *gr) override;
	bool is_stuck() override;
	void rotate90() override;
	void calc_image() override;
	void enter_tile(grund_t *gr) override;
	void leave_tile() override;
	void rdwr(loadsave_t *file) override;
	// The vehicle's record "vehikel_t" inside its convoy's or depot's record.
	virtual void rdwr_from_convoi(loadsave_t *file);
	// Makes the vehicle of an object type id from its record; the classes of
	// the waytypes enter their loading constructors here. A type without a
	// class gives null.
	typedef vehicle_t *(*record_loader_t)(loadsave_t *file, bool is_first, bool is_last);
	static void set_record_loader(obj_t::typ type, record_loader_t loader);
	static vehicle_t *load_from_record(obj_t::typ type, loadsave_t *file, bool is_first, bool is_last);
	void info(cbuffer_t &buf) const override;
	void show_info() override;
	const char *is_deletable(const player_t *player) override;

	// The value when sold: the price, less the used-vehicle reduction once it
	// has run, times 0.997 per month of age.
	sint64 calc_sale_value() const;
	// The same from its parts, in integer arithmetic so that every machine of
	// a network game agrees.
	static sint64 sale_value(sint64 price, bool has_run, sint32 age_months, sint32 used_vehicle_reduction);

	// The text over the leading vehicle telling the convoy's state, as
	// the user setting shows it, and its box colour (an index of the
	// system colours); false when nothing shows.
	bool get_overlay_text(cbuffer_t &buf, uint8 &colour) const;
	void display_overlay(int xpos, int ypos) const override;
	// A puff of the descriptor's smoke at the vehicle, while its convoy
	// drives: steam engines always, others only below 7/8 of the limit.
	void make_smoke() const;
	void play_sound() const;

	bool is_leading() const { return leading; }
	bool is_last() const { return last; }
	void set_leading(bool b) { leading = b; }
	void set_last(bool b) { last = b; }
	void set_smoke(bool b) { smoke = b; }
	bool get_smoke() const { return smoke; }
	bool is_at_route_end() const { return at_route_end; }
	bool get_has_run() const { return has_run; }
	void set_has_run(bool b) { has_run = b; }

	uint16 get_route_index() const { return next_route_index; }
	sint32 get_purchase_month() const { return bought_month; }
	void set_purchase_month(sint32 m) { bought_month = m; }
	sint32 get_total_weight() const { return gross_weight; }
	sint32 get_speed_limit() const { return way_speed_limit; }
	ribi_t::ribi get_prev_heading() const { return prev_heading; }
	const koord3d &get_revenue_from() const { return revenue_from; }
	void set_revenue_from(const koord3d &k) { revenue_from = k; }
	halthandle_t get_target_halt() const { return target_stop; }
	// Units of goods loaded.
	uint16 get_total_cargo() const { return cargo_amount; }

	// --- cargo ---
	// The packets carried, in loading order.
	const slist_tpl<ware_t> &get_cargo() const { return cargo; }

	// Takes up to the free capacity of the freight type's goods bound for
	// destination_halts from the stop; returns the units loaded.
	uint16 load_cargo(halthandle_t halt, const vector_tpl<halthandle_t> &destination_halts);
	// Hands the packets for this stop (all that it accepts with unload_all)
	// over to it and books them; returns the units handed over.
	uint16 unload_cargo(halthandle_t halt, bool unload_all);
	// After a schedule change: packets whose next stop the schedule no
	// longer calls at get a new one, or are thrown away.
	void remove_stale_cargo();
	// Throws every packet away.
	void discard_cargo();
	void rotate90_freight_destinations(sint16 y_size);
	// The weight of the packets, in kg.
	uint32 get_cargo_weight() const;
	// The mass unit text of the freight type.
	const char *get_cargo_mass() const;
	// One line per packet for the vehicle window.
	void get_cargo_info(cbuffer_t &buf) const;
	// The revenue, in 1/100 currency units, of carrying the cargo from
	// start to end.
	sint64 calc_revenue(const koord3d &start, const koord3d &end) const;
	// A sum of rate x distance x units turned into 1/100 currency units,
	// rounded half away from the lower unit, towards zero below it.
	static sint64 revenue_from_sum(sint64 sum) { return (sum + 1500) / 3000; }
	// The image that lists show for the vehicle with its current load.
	image_id get_loaded_image() const;

	// Whether a stop takes a goods of that category index: 0 needs the
	// passenger flag, 1 the mail flag, any other the goods flag.
	static bool stop_accepts(const haltestelle_t &halt, uint8 catg_index);

protected:
	// After reading a vehicle whose kind the pakset no longer has: a fitting
	// kind of the waytype stands in, chosen alike on every machine and able
	// to follow the kind read before it. `last_desc` is the reading class's
	// memory of that kind, forgotten at a convoy's first vehicle; `who` names
	// the reader in the warning.
	void choose_stand_in_kind(const vehicle_desc_t *&last_desc, bool is_first, bool is_last, const char *who,
		uint32 weight, uint32 power, sint32 speed, bool not_obsolete);

	sint32 bought_month;
	sint32 gross_weight;
	sint32 way_speed_limit;
	ribi_t::ribi prev_heading;
	halthandle_t target_stop;
	sint16 friction;
	uint16 next_route_index;
	uint16 cargo_amount;
	const vehicle_desc_t *desc;
	convoi_t *convoy;
	bool leading;
	bool last;
	bool smoke;
	bool at_route_end;
	bool has_run;
	koord3d revenue_from;
	slist_tpl<ware_t> cargo;

	// Books packets just taken from a stop and merges each into the first
	// carried packet of the same goods, final stop and (for factory goods)
	// target; the others are appended in order.
	void merge_loaded(slist_tpl<ware_t> &load);

private:
	// The convoy's current schedule entry is a depot.
	bool heads_for_depot() const;
	// The weight of a packet's units, in kg.
	static uint32 weight_of(const ware_t &p);
	void init_vehicle();
};

#endif

#ifndef VEHICLE_RAIL_VEHICLE_H
#define VEHICLE_RAIL_VEHICLE_H

// Rail vehicles, trams and their track-bound kin. A train may only enter
// track reserved for its convoy.

#include "vehicle.h"

class loadsave_t;
class schedule_t;
class schiene_t;
class signal_t;

// A convoy vehicle on track: trains and trams, and through the subclasses
// monorail, maglev and narrow-gauge vehicles.
//
// A train may only enter track reserved for its convoy. Its leading vehicle
// reserves the track ahead block by block, from signal to signal, and its
// last vehicle frees each tile as it leaves it. The reservations live on the
// tracks; the convoy only remembers how far they reach
// (next_reservation_index) and before which route index it must be able to
// stop (next_stop_index).
class rail_vehicle_t : public vehicle_t
{
public:
	rail_vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv);
	// Reads the vehicle inside a convoy's or depot's record; a missing kind
	// is replaced by a fitting one where one is known.
	rail_vehicle_t(loadsave_t *file, bool is_first, bool is_last);
	~rail_vehicle_t() override;

	// A new vehicle of the class that drives the kind's waytype (track and
	// tram, monorail, maglev, narrow gauge); null for any other waytype.
	static rail_vehicle_t *build(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv);
	// Makes convoy and depot records read their rail, monorail, maglev and
	// narrow-gauge vehicles as these classes.
	static void register_record_loaders();

	typ get_typ() const override { return obj_t::rail_vehicle; }
	waytype_t get_waytype() const override { return track_wt; }

	void enter_tile(grund_t *gr) override;
	void leave_tile() override;
	bool check_next_tile(const grund_t *gr) const override;
	// May the leading vehicle enter gr, the tile at its route index. The
	// last argument means nothing on track.
	bool can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check_count) override;
	// Frees every reservation ahead of the tail first; a route into a
	// station runs on to the far end of the platform.
	bool calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route) override;
	void set_convoi(convoi_t *c) override;
	// A new, empty schedule of the vehicle's kind, owned by the caller.
	virtual schedule_t *generate_new_schedule() const;

	uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const override;
	uint32 get_cost_upslope() const override { return 25; }
	// A free far-end position of the target stop on a platform at least as
	// long as the convoy.
	bool is_target(const grund_t *gr, const grund_t *prev) const override;

	// Reserves (or frees) the track of route from start_index on for the
	// convoy. Reserving runs through `count` signals, switching them to
	// clear, and ends with the tile of the next one (count 0: one block);
	// a refusal releases what this call took and answers false. Freeing
	// stops at the end of the convoy's reservation unless forced, and sets
	// the signals passed to danger. The indices of the last signal and the
	// first level crossing met are handed back (INVALID_INDEX for none).
	bool block_reserver(const route_t *route, uint16 start_index, uint16 &next_signal_index, uint16 &next_crossing_index,
		sint32 count, bool reserve, bool force_unreserve) const;

	// May the train pass the signal at route index next_block; reserves
	// what the signal's kind asks for and moves the stop index on.
	bool is_signal_clear(uint16 next_block, sint32 &restart_speed);

protected:
	bool is_pre_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed);
	bool is_priority_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed);
	bool is_longblock_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed);
	bool is_choose_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed);

private:
	// The block reserver along the tracks of a waytype.
	bool reserve_blocks(const route_t *route, uint16 start_index, uint16 &next_signal_index, uint16 &next_crossing_index,
		sint32 count, bool reserve, bool force_unreserve, waytype_t wt) const;
	// The plain block rule: reserve the block behind the signal.
	bool is_plain_signal_clear(signal_t *sig, uint16 next_block, sint32 &restart_speed);
	// Reserves the block behind the signal; a refusal shows danger and
	// stops the train.
	bool reserve_signal_block(signal_t *sig, uint16 next_block, sint32 &restart_speed, uint16 &next_signal, uint16 &next_crossing);
	// Shows clear and lets the train run on to the next signal or crossing.
	void open_signal(signal_t *sig, uint16 next_signal, uint16 next_crossing);
	// The block of a pre- or priority signal and the signal after it: the
	// block refused; it and the next signal (or the route's end) clear,
	// which opens this signal; or the block reserved and the next closed.
	enum onwards_t { BLOCK_TAKEN, NEXT_CLEAR, NEXT_CLOSED };
	onwards_t reserve_up_to_next_signal(signal_t *sig, uint16 next_block, sint32 &restart_speed, uint16 &next_signal,
		uint16 &next_crossing);
	// The track of the vehicle's waytype on gr, or null.
	schiene_t *track_on(const grund_t *gr) const;
	// The waytype of the tracks as the kind tells it: the virtual one is not
	// at hand while the vehicle is destroyed.
	waytype_t track_waytype() const;
	// The convoy, unless none or the placeholder a loaded vehicle holds.
	convoi_t *real_convoy() const;
};


class monorail_vehicle_t : public rail_vehicle_t
{
public:
	using rail_vehicle_t::rail_vehicle_t;
	~monorail_vehicle_t() override {}

	typ get_typ() const override { return obj_t::monorail_vehicle; }
	waytype_t get_waytype() const override { return monorail_wt; }
	schedule_t *generate_new_schedule() const override;
};


class maglev_vehicle_t : public rail_vehicle_t
{
public:
	using rail_vehicle_t::rail_vehicle_t;
	~maglev_vehicle_t() override {}

	typ get_typ() const override { return obj_t::maglev_vehicle; }
	waytype_t get_waytype() const override { return maglev_wt; }
	schedule_t *generate_new_schedule() const override;
};


class narrowgauge_vehicle_t : public rail_vehicle_t
{
public:
	using rail_vehicle_t::rail_vehicle_t;
	~narrowgauge_vehicle_t() override {}

	typ get_typ() const override { return obj_t::narrowgauge_vehicle; }
	waytype_t get_waytype() const override { return narrowgauge_wt; }
	schedule_t *generate_new_schedule() const override;
};

#endif

#ifndef VEHICLE_AIR_VEHICLE_H
#define VEHICLE_AIR_VEHICLE_H

// Aircraft: taxiing, take-off, flight, holding and landing. The route is
// planned in one piece, and runways are reserved like track.

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "vehicle.h"

class loadsave_t;
class route_t;
class runway_t;
class schedule_t;

// A company's aircraft. On the ground it taxis over runways and taxiways;
// it takes off along a runway, flies straight over the map at a height that
// follows the ground, circles near its destination until the landing
// runway is free, lands and taxis to a free position of its target stop.
//
// Its route is planned in one piece: taxi route, take-off run, flight,
// holding circle, landing run and taxi route to the stop. Three route
// indices mark the take-off point, the touchdown and the end of the landing
// run. Runways are reserved like track; every runway tile also keeps the
// convoys waiting for it.
class air_vehicle_t : public vehicle_t
{
public:
	// The values are those of the savegame record.
	enum flight_state : sint32 {
		taxiing = 0,
		departing = 1,
		flying = 2,
		landing = 3,
		finding_stop_position = 4,
		circling = 5,
		finding_runway = 6
	};

	// A route index that does not apply.
	static constexpr uint32 NO_INDEX = 2147483647;
	// The holding circle: 16 tiles that return to where it starts.
	static constexpr uint32 CIRCLE_TILES = 16;

	air_vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv);
	// Reads the vehicle inside its convoy's record; a missing kind is
	// replaced by a fitting aircraft where one is known.
	air_vehicle_t(loadsave_t *file, bool is_first, bool is_last);
	~air_vehicle_t() override;

	typ get_typ() const override { return obj_t::air_vehicle; }
	waytype_t get_waytype() const override { return air_wt; }

	// In the air only the shadow outline shows on the tile; the aircraft
	// itself is drawn after the tile, at its height.
	image_id get_image() const override;
	uint32 get_outline_colour() const override;
	image_id get_outline_image() const override;
	const char *is_deletable(const player_t *player) override;
	void display_after(int xpos, int ypos, sint8 clip_num) const override;
	void display_overlay(int xpos, int ypos) const override;

	void hop(grund_t *gr) override;
	void enter_tile(grund_t *gr) override;
	bool is_flying() const override { return flight_height != 0 || state == flying || state == circling; }
	// Friction is set by hop.
	void calc_friction(const grund_t *) override {}

	// --- route search ---
	bool check_next_tile(const grund_t *gr) const override;
	ribi_t::ribi get_ribi(const grund_t *gr) const override;
	uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const override;
	bool is_target(const grund_t *gr, const grund_t *prev) const override;

	bool can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check_count) override;
	// The whole flight from start to target into the convoy's route.
	bool calc_route(koord3d start, koord3d target, sint32 max_speed, route_t *route) override;
	void set_convoi(convoi_t *c) override;
	void rdwr_from_convoi(loadsave_t *file) override;

	// A new, empty aircraft schedule, owned by the caller.
	schedule_t *generate_new_schedule() const;

	// At the end of the landing run: a free position of the target stop,
	// reserved, and the route extended to it.
	bool find_route_to_stop_position();

	// Reserves (or frees) the air-way tiles of the convoy's route from
	// start up to end (exclusive). Reserving takes one runway and books the
	// convoy on the waiting lists of the landing runway behind it; a refusal
	// frees what this call took and answers false.
	bool block_reserver(uint32 start, uint32 end, bool reserve) const;

	flight_state get_flight_state() const { return state; }
	sint16 get_flight_height() const { return flight_height; }
	sint16 get_desired_height() const { return desired_height; }
	uint32 get_takeoff_index() const { return takeoff_index; }
	uint32 get_touchdown_index() const { return touchdown_index; }
	uint32 get_stop_search_index() const { return stop_search_index; }
	const koord3d &get_departure_runway_end() const { return departure_runway_end; }
	const koord3d &get_arrival_runway_end() const { return arrival_runway_end; }

	// Speeds in internal units from the kind's top speed: on taxiways, and
	// at take-off and landing.
	sint32 taxi_speed_limit() const;
	sint32 takeoff_speed_limit() const;

	// Convoy records read aircraft through this.
	static vehicle_t *load_record(loadsave_t *file, bool is_first, bool is_last);

protected:
	// The directions a runway end must have to end a runway search.
	ribi_t::ribi runway_end_dir;
	koord3d departure_runway_end;
	koord3d arrival_runway_end;
	flight_state state;
	// Above the ground under the aircraft, in height units.
	sint16 flight_height;
	// Absolute, in height units.
	sint16 desired_height;
	uint32 stop_search_index;
	uint32 touchdown_index;
	uint32 takeoff_index;

private:
	// The convoy, unless none or the placeholder a loaded vehicle holds.
	convoi_t *real_convoy() const;
	// The tiles from a runway end along its runway to its far end and 3
	// tiles beyond; empty when the first of them is off the map.
	static vector_tpl<koord3d> runway_run(koord3d end, koord d, ribi_t::ribi back);
	// The height offset of the drawn image on a sloped tile.
	sint32 slope_offset_after() const;
	sint32 slope_offset_overlay() const;
	// The flight height for drawing, moved within the tile towards the
	// desired height.
	sint32 drawn_height() const;
	// Above the level the view cuts the world at.
	bool hidden_underground() const;
};

#endif

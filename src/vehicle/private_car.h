#ifndef VEHICLE_PRIVATE_CAR_H
#define VEHICLE_PRIVATE_CAR_H

// The cities' road users: the base of city cars and pedestrians, and the
// city cars. They belong to the public company.

#include "../keltypes.h"
#include "../kelsync.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/settings.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/vector_tpl.h"
#include "../tpl/weighted_vector_tpl.h"
#include "vehicle_base.h"

class cbuffer_t;
class citycar_desc_t;
class grund_t;
class karte_t;
class strasse_t;
class loadsave_t;


// Something the cities put on their roads that is not a company's vehicle:
// city cars and pedestrians. It belongs to the public company, drives the
// distance it has collected each frame and is deleted when its life is over.
class road_user_t : public vehicle_base_t, public sync_steppable
{
public:
	// Marks the image area dirty.
	~road_user_t() override;

	waytype_t get_waytype() const override { return road_wt; }
	bool check_season(bool) override { return true; }
	const char *is_deletable(const player_t *) override { return nullptr; }

	// Opens the info window only when the user shows road users' infos.
	void show_info() override;

	// The "verkehrsteilnehmer_t" record.
	void rdwr(loadsave_t *file) override;
	// Recomputes the drawing heights and the image.
	void finish_rd() override;

	sint32 get_time_to_live() const { return time_to_live; }
	uint32 get_pending_distance() const { return pending_distance; }

protected:
	// For loading: an empty road user off the map.
	road_user_t();
	// On road ground gr, with the random number r (distance offset and the
	// first direction tried).
	road_user_t(grund_t *gr, uint32 r);
	// The start's end: aims at `to`, heading `chosen` (0..3 in the order
	// of ribi_t::nsew), or with no road ground to go on (`to` null) at
	// the surface beside in the drawn first direction, where the first
	// tile change finds no road and the road user ends; sets the step
	// deltas and the entry offsets at the edge opposite to the heading.
	void set_off(const grund_t *to, uint8 first, uint8 chosen);

	// Distance collected but not driven yet, in 1/4096 steps.
	uint32 pending_distance;
	// Remaining life in milliseconds of game time.
	sint32 time_to_live;
};


// A private car that a city put on its roads. It has no destination: at
// every tile it plans a few tiles ahead in a ring, choosing among the exits
// of each tile at random, weighted by how crowded and how fast the roads
// are. Main thread only.
class private_car_t : public road_user_t, public overtaker_t
{
public:
	// Every loaded kind by name.
	static desc_registry_t<const citycar_desc_t> desc_table;
	// The kinds available now, each weighted by its chance, ordered by
	// introduction month, top speed and name.
	static weighted_vector_tpl<const citycar_desc_t *> liste_timeline;

	// Stores a kind under its name; a kind of the same name registered
	// before is replaced and reported as overlaid. Always true.
	static bool register_desc(citycar_desc_t *desc);

	// After all paks: reports when there are no kinds. Always true: cities
	// then simply create no cars.
	static bool successfully_loaded();

	// Rebuilds liste_timeline for the world's current month; with the
	// timeline off every kind is available.
	static void build_timeline_list(karte_t *welt);

	// No kind available: cities create no cars.
	static bool list_empty() { return liste_timeline.empty(); }

	// Forgets every kind and the timeline list.
	static void reset();

	// The slots the planning ring holds; the look-ahead setting uses at
	// most this many.
	static constexpr uint32 RING_SLOTS = 255;
	// The speed at which a car starts and drives on after waiting, in
	// internal units.
	static constexpr uint16 START_SPEED = 48;

	// A new car on road ground gr, of a kind drawn from the timeline list
	// (none when it is empty). The target is not used: city cars roam. The
	// caller adds the car to the ground and to the world's main frame list.
	private_car_t(grund_t *gr, koord target);
	// Reads a car; it joins the main frame list only when its kind is known.
	explicit private_car_t(loadsave_t *file);
	// Leaves the level crossing, its reservations and the frame list, and
	// counts off the world's statistic of private cars.
	~private_car_t() override;

	const char *get_name() const override { return "Verkehrsteilnehmer"; }
	typ get_typ() const override { return obj_t::road_user; }

	const citycar_desc_t *get_desc() const { return desc; }

	// One frame of delta_t ms: drive, or wait and retry now and then.
	sync_result sync_step(uint32 delta_t) override;

	grund_t *hop_check() override;
	void hop(grund_t *gr) override;

	// Accelerates towards the kind's top speed within the road's limit.
	void calc_current_speed(grund_t *gr, uint32 delta_t);

	// The road's speed limit for this car in internal units; the kind's top
	// speed without a road.
	sint32 get_speed_limit(const grund_t *gr) const;

	bool is_stuck() override { return current_speed == 0; }
	const private_car_t *as_private_car() const override { return this; }
	overtaker_t *get_overtaker() override { return this; }

	// Whether the car starts passing `other` now (moving at other_speed, 0
	// when it stands, steps_other steps long): the stretch ahead must be
	// clear and no one may come towards it while it needs the other lane.
	// Only the car's own passing state changes.
	bool can_overtake(overtaker_t *other, sint32 other_speed, sint16 steps_other) override;
	// Between the traffic lane and the passing lane the image moves: the
	// old place and the new one are drawn anew.
	void refresh(sint8 prev_tiles, sint8 current_tiles) override;

	// --- lanes ---
	// The first road user in the other lane on the next tile, this one or
	// (catching up from behind) the one before; with only_next_tile just the
	// next tile. Null when there is none.
	vehicle_base_t *other_lane_blocked(bool only_next_tile) const;
	// A road user on gr (a two-lane or inverted road) in the other lane
	// than this car, or driving against it; null when there is none.
	vehicle_base_t *is_there_car(const grund_t *gr) const;
	// A one-way sign's lane flags (bit 0 its left lanes, bit 1 its right
	// ones): the lane to keep to up to the next junction when the turn
	// there fits; false when no preference was set.
	bool calc_lane_affinity(uint8 flags);
	// Slows down over the next three planned tiles so that a faster
	// vehicle can change into the car's lane.
	void yield_lane_space();
	// The car's own limit as others see it: its kind's top speed within the
	// limit of the road it is on; 0 off the road.
	uint16 get_speed_limit() const;

	// The speed limit by which a road user in another lane is compared:
	// a company vehicle's convoy limit, a city car's own; -1 for others.
	static sint32 lane_speed_limit(obj_t *o);

	void enter_tile(grund_t *gr) override;
	void leave_tile() override;

	void get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const override
	{
		get_screen_offset(xoff, yoff, raster_width, false);
	}
	// With prev the offset of the lane before the last change.
	void get_screen_offset(int &xoff, int &yoff, sint16 raster_width, bool prev) const;

	// --- route planning ---
	// Whether the planned tiles must be chosen anew.
	bool is_rerouting_needed() const;
	// The tile for ring slot `slot`, chosen after the tiles of the slots
	// before it; koord3d::invalid when there is none.
	koord3d find_destination(uint8 slot);

	// Releases every road quarter the car holds.
	void unreserve_all_tiles();

	void info(cbuffer_t &buf) const override;
	void calc_image() override;
	void rotate90() override;
	// The "stadtauto_t" record.
	void rdwr(loadsave_t *file) override;

	// The number of ring slots in use: the look-ahead setting, held to
	// 1..RING_SLOTS.
	static uint8 ring_size();
	// The ring slot `offset` slots after (before, when negative) `index`.
	static uint8 idx_in_scope(uint8 index, sint32 offset);
	// The same in a ring of n slots.
	static uint8 idx_in_ring(uint8 index, sint32 offset, uint8 n)
	{
		return (uint8)(((offset + index) % n + n) % n);
	}

	const koord3d &get_ring_slot(uint32 slot) const;
	uint8 get_ring_index() const { return ring_index; }
	uint16 get_current_speed() const { return current_speed; }
	uint32 get_jam_time() const { return jam_time; }
	const koord3d &get_previous_pos() const { return previous_pos; }
	sint8 get_lane_affinity() const { return lane_affinity; }
	uint8 get_lane_affinity_end() const { return lane_affinity_end; }
	// The ring slot up to which the car yields, -1 when it does not.
	sint16 get_yield_end() const { return yield_end; }
	bool get_yield_requested() const { return yield_requested; }
	// A faster vehicle behind asks the car to leave the passing lane.
	void set_yield_requested(bool b) { yield_requested = b; }
	bool is_lane_change_waiting() const { return lane_change_waiting; }
	const vector_tpl<koord3d> &get_reserved_tiles() const { return reserved_tiles; }

	// The candidate tiles of the last find_destination with their weights.
	static const weighted_vector_tpl<koord3d> &get_candidates() { return poslist; }

	// For tests and tools that place a car in a given state.
	void set_current_speed(uint16 s) { current_speed = s; }
	void set_jam_time(uint32 t) { jam_time = t; }
	void set_ring_slot(uint32 slot, const koord3d &k)
	{
		ring_slot(slot) = k;
		ring_planned = 0;
	}
	void set_previous_pos(const koord3d &k) { previous_pos = k; }
	void set_ring_index(uint8 i)
	{
		ring_index = i;
		ring_planned = 0;
	}
	void set_lane_affinity(sint8 a) { lane_affinity = a; }

protected:
	// The decision whether the car may move onto gr now; refusing stops it
	// (and a life time set to 0 ends its drive).
	virtual bool ist_weg_frei(grund_t *gr);

private:
	// A planned tile's ground and road, handed from one slot's choice to the
	// next slot's; both null when unknown. flat_land: the ground is known to
	// be land whose ground and way lie flat, as the neighbour search found
	// it (false: not known, the choice asks the ground).
	struct planned_ground_t
	{
		const grund_t *gr;
		const strasse_t *road;
		bool flat_land;
	};
	// What the choices of one plan share, read once: the ring size, the
	// ring's first two slots after the index, the kind's top speed and the
	// weights; at holds the ground of the tile chosen last when known.
	struct plan_t
	{
		uint8 n;
		uint8 first;
		uint8 second;
		uint16 top;
		settings_t::citycar_routing_param_t weights;
		planned_ground_t at;
		// The slot chosen last (255: none) with the directions the choice of
		// the slot after it would work out between its tiles: from the tile
		// chosen back to the one before it, and the way the car came onto
		// that tile before (none where it is not known).
		uint8 dirs_slot;
		ribi_t::ribi dirs_back;
		ribi_t::ribi dirs_came;
		// Whether the choice leaves its candidates in poslist.
		bool keep_candidates;
	};
	// Fills the ring after next_pos: every slot anew with reroute, else only
	// the unplanned ones; stops at the first slot that finds no tile. next
	// is the ground at next_pos and its road, when known.
	[[gnu::always_inline]] inline void plan_ring(bool reroute, planned_ground_t next, uint8 n, uint8 first);
	// Fills plan from the car and the world's settings, at unknown; first is
	// the ring slot after ring_index in a ring of n slots.
	void start_plan(plan_t &plan, uint8 n, uint8 first) const;
	// find_destination_in within a plan, written to `chosen`; false (and
	// `chosen` left alone) where it finds no tile. plan.at is checked
	// against the tile before slot, and is given the chosen one's ground.
	// Inline in the plan's loop, where nearly every choice is made.
	[[gnu::always_inline]] inline bool choose_tile(uint8 slot, plan_t &plan, koord3d &chosen);
	// is_rerouting_needed with the road at next_pos looked up already.
	// first is the ring slot after ring_index.
	[[gnu::always_inline]] inline bool rerouting_needed_from(const strasse_t *road, uint8 first) const;
	// A frame of a car that stands: waits, and now and then asks anew
	// whether it may drive on.
	[[gnu::always_inline]] inline void wait_frame(uint32 delta_t);
	// The frames that sync_step does not finish itself, after the life's
	// count, each out of line so that the frames it finishes need no stack:
	// a frame at the cap that leaves the tile (or drives no whole step), a
	// frame that changes the speed first, and a standing car's retry.
	[[gnu::noinline]] sync_result drive_frame(uint32 delta_t);
	[[gnu::noinline]] sync_result accelerate_frame(uint32 delta_t);
	[[gnu::noinline]] sync_result standing_frame(uint32 delta_t);
	// The drive of a frame at the current speed, and what the frame list
	// does with the car then.
	[[gnu::always_inline]] inline sync_result drive_at_speed(uint32 delta_t);
	// calc_current_speed, inline in the frame.
	[[gnu::always_inline]] inline void accelerate(grund_t *gr, uint32 delta_t);
	// The same with the road of that ground given (null: none).
	[[gnu::always_inline]] inline void accelerate_with(const strasse_t *road, uint32 delta_t);
	// Keeps road as the one on the car's tile for the frames to come.
	void know_road(const strasse_t *road);
	// The road on the car's tile (null: none): the one it knows while that
	// is valid, else looked up.
	const strasse_t *road_here() const;
	// Whether accelerating on the ground at pos would leave the speed as
	// it is: the car drives at the cap of the road it knows there, that
	// road still stands with the same limit, no way has come or gone since,
	// and the car does not yield.
	[[gnu::always_inline]] inline bool coasting() const;
	// A driving frame's speed change from the ground at pos, and whether
	// the frames after it may coast.
	[[gnu::always_inline]] inline void accelerate_on_ground(uint32 delta_t);
	// find_destination in a ring of n slots.
	koord3d find_destination_in(uint8 slot, uint8 n);
	// The drawing lane from the heading and the driving side.
	void calc_disp_lane();
	// Leaves the passing lane at once.
	void end_overtaking();
	// Waits for the other lane to clear before changing into it.
	bool wait_for_lane_change();
	// Waits standing ready to start: a red light, a refused crossing or a
	// stuck vehicle ahead.
	bool wait_and_refuse();
	// Refuses for a vehicle in the way: waits for a stuck one, slows down
	// behind a moving one.
	bool refuse_for(vehicle_base_t *blocker);
	// Reserves the quarters of a two-lane junction gr for the move from
	// prev to next; false when another vehicle holds one.
	bool reserve_quarters(grund_t *gr, sint8 lane, const koord3d &prev, const koord3d &next);
	// The lane decisions once the way ahead is known (free or blocked); hm
	// is the overtaking mode of the road the car is on, next_gr the ground
	// at next_pos and next_road its road.
	[[gnu::always_inline]] inline bool lane_changes(bool answer, const grund_t *next_gr, const strasse_t *next_road,
		const strasse_t *w, const grund_t *w_ground, const koord3d &after, sint8 hm);
	// other_lane_blocked with next the ground at next_pos (null when there
	// is none).
	vehicle_base_t *other_lane_blocked_from(const grund_t *next, bool only_next_tile) const;
	// What a vehicle in the way means: the car passes it, or refuses at
	// once, or refuses unless a lane change decides otherwise.
	enum blocked_t { BLOCKED_PASSES, BLOCKED_REFUSES, BLOCKED_LANE_CHANGES };
	// on_next_tile: the blocker stands on gr, the next tile; w is the road
	// where it stands.
	blocked_t blocked_by(vehicle_base_t *blocker, grund_t *gr, bool on_next_tile, const strasse_t *w);
	// Counts the car in or off the world's statistic of private cars.
	static void book_private_car(sint64 amount);

	koord3d &ring_slot(uint32 slot);
	// Fills every slot of the ring with the unplanned mark.
	void clear_ring();

	// The values of a new car.
	const citycar_desc_t *desc = nullptr;
	vector_tpl<koord3d> route_ring{ RING_SLOTS };
	uint8 ring_index = 0;
	// How many slots from the one after ring_index on are known to be
	// planned, in a ring of ring_planned_size slots (0: none known). Only a
	// plan sets it; whatever else writes slots clears it. A plan without
	// rerouting passes over these slots, as it would find them planned.
	uint8 ring_planned = 0;
	uint8 ring_planned_size = 0;
	uint16 current_speed = START_SPEED;
	uint32 jam_time = 0;
	sint8 lane_affinity = 0;
	uint8 lane_affinity_end = 255;
	bool lane_change_waiting = false;
	// A slot number; slots run up to 254 with the largest ring.
	sint16 yield_end = -1;
	bool yield_requested = false;
	vector_tpl<koord3d> reserved_tiles;
	koord3d previous_pos = koord3d::invalid;
	// The road the car knows on its tile: valid while the count of ways
	// made and destroyed is the one it was then (null: none known). The car
	// learns it where it enters a tile or looks the road up; whatever
	// brings it to a tile without learning that tile's road (turning the
	// map, entering a tile without road) forgets it, and a ground that
	// moves to another height takes its road and the car along. While it is
	// valid, coast_speed is the speed reached at the cap of coast_limit km/h
	// (0: the car does not coast; always 0 while it yields).
	const strasse_t *coast_road = nullptr;
	uint64 coast_way_changes = 0;
	uint16 coast_speed = 0;
	uint16 coast_limit = 0;
	// The heading the image was last made for (calc_image).
	ribi_t::ribi image_heading = ribi_t::none;

	// The candidates of the last find_destination, shared by every car.
	static weighted_vector_tpl<koord3d> poslist;
};

#endif

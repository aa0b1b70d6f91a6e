#ifndef BODEN_WEGE_STRASSE_H
#define BODEN_WEGE_STRASSE_H

// Roads, their overtaking modes and the junction quarters vehicles
// reserve. Mode and option numbers from outside are checked before they
// reach a road.

#include "weg.h"
#include "../../dataobj/koord3d.h"

class vehicle_base_t;

// How vehicles may overtake on a road; 0 and below also make it one-way.
enum overtaking_mode_t {
	halt_mode         = -1,
	oneway_mode       = 0,
	twoway_mode       = 1,
	loading_only_mode = 2,
	prohibited_mode   = 3,
	inverted_mode     = 4
};


// The quarters of a tile a vehicle needs to cross it from one neighbour to
// another (directions from this tile towards them, single directions);
// bits 1 north-west, 2 north-east, 4 south-west, 8 south-east with
// right-hand traffic. 0 for a U-turn or a pair that is no move.
uint8 calc_reservation_flag(ribi_t::ribi from, ribi_t::ribi to);


// A road on a tile. Vehicles reserve the quarters of a junction tile they
// cross, so that movements on one-way junctions do not collide.
class strasse_t : public weg_t
{
public:
	// Bits of the road options set by the road tool.
	enum {
		AVOID_CITYROAD     = 1,  // the road never becomes a city road
		CITYCARS_NO_ENTRY  = 2   // city cars do not enter
	};

	// Whether numbers from outside (a tool command) are an overtaking mode
	// and a set of road options: anything else must never reach a road.
	static bool are_road_options(sint32 mode, uint8 options)
	{
		return mode >= halt_mode && mode <= inverted_mode && (options & ~(AVOID_CITYROAD | CITYCARS_NO_ENTRY)) == 0;
	}

	// The road type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_strasse = nullptr;
	// Display options: outline reserved tiles; show one-way arrows and the
	// options in colour.
	static inline bool show_reservations = false;
	static inline bool show_masked_ribi = false;

	strasse_t();
	explicit strasse_t(loadsave_t *file);

	waytype_t get_waytype() const override { return road_wt; }

	// With a sidewalk a faster road type is held at 50 km/h; taking the
	// sidewalk away keeps the limit.
	void set_gehweg(bool on);

	overtaking_mode_t get_overtaking_mode() const { return overtaking_mode; }
	void set_overtaking_mode(overtaking_mode_t m)
	{
		overtaking_mode = m;
		update_closed_oneway();
	}

	ribi_t::ribi get_ribi_mask_oneway() const { return ribi_mask_oneway; }
	void set_ribi_mask_oneway(ribi_t::ribi r)
	{
		ribi_mask_oneway = (uint8)(r & ribi_t::all);
		update_closed_oneway();
	}
	// Closes the single direction `mask` and opens the single direction
	// `allow` (each may be 0) on a one-way road.
	void update_ribi_mask_oneway(ribi_t::ribi mask, ribi_t::ribi allow);

	uint8 get_road_options() const { return road_options; }
	void set_road_options(uint8 o) { road_options = o; }
	bool get_avoid_cityroad() const { return (road_options & AVOID_CITYROAD) != 0; }
	bool get_citycar_no_entry() const { return (road_options & CITYCARS_NO_ENTRY) != 0; }
	uint8 get_spare_byte() const { return spare_byte; }

	// --- statistics by axis (0 north-south, 1 east-west) ---
	void init_statistics() override;
	void new_month() override;
	// Adds to the current month of a kind, on the axis of the direction of
	// travel.
	void book(int amount, way_statistics kind, ribi_t::ribi dir);
	sint16 get_axis_statistics(int month, way_statistics kind, int axis) const { return axis_statistics[month][kind][axis]; }
	// The axis with more convoys last month (then this month): 5 north-
	// south, 10 east-west, 15 on a tie.
	ribi_t::ribi get_prior_direction() const;

	// --- quarter reservations ---
	// Whether a quarter the move of v from prev over this tile to next needs
	// is held by another vehicle.
	bool is_reserved_by_others(const vehicle_base_t *v, bool lane, koord3d prev, koord3d next) const;
	// Holds the quarters the move needs for v; false, with nothing changed,
	// when another vehicle holds one of them.
	bool reserve(vehicle_base_t *v, bool lane, koord3d prev, koord3d next);
	// Frees the quarters v holds; true when it held any.
	bool unreserve(const vehicle_base_t *v);
	// Frees every quarter; road vehicles and city cars holding one drop
	// all their reservations first.
	void unreserve_all();
	// The holder of quarter bit 1, 2, 4 or 8 (by index 0..3).
	vehicle_base_t *get_quarter_holder(int i) const { return quarter_holder[i]; }

	void rotate90() override;
	image_id get_front_image() const override;
	uint32 get_outline_colour() const override;
	void rdwr(loadsave_t *file) override;

private:
	// A one-way road also closes its one-way mask: the way's get_ribi reads
	// the closed directions from the way's own fields, kept up to date here
	// whenever the mode or the mask changes.
	void update_closed_oneway() { ribi_closed_oneway = overtaking_mode <= oneway_mode ? ribi_mask_oneway : 0; }

	// The quarters the move needs, mirrored for the driving side.
	uint8 quarter_mask(bool lane, koord3d prev, koord3d next) const;

	overtaking_mode_t overtaking_mode;
	uint8 ribi_mask_oneway : 4;
	uint8 road_options;
	uint8 spare_byte;
	sint16 axis_statistics[MAX_WAY_STAT_MONTHS][MAX_WAY_STATISTICS][2];
	vehicle_base_t *quarter_holder[4];
};

#endif

#ifndef VEHICLE_WATER_VEHICLE_H
#define VEHICLE_WATER_VEHICLE_H

// Ships. They neither block each other nor reserve water; only a level
// crossing can make one wait.

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "vehicle.h"

class schedule_t;

// A company's ship: the convoy vehicle on open water, canals and rivers.
// Ships do not block each other and reserve nothing; only a level crossing
// with another way can make one wait.
class water_vehicle_t : public vehicle_t
{
public:
	// Friction on a flat tile and on a sloped way; both double in a curve.
	static constexpr sint16 FRICTION_FLAT = 1;
	static constexpr sint16 FRICTION_SLOPED = 16;

	water_vehicle_t(koord3d pos, const vehicle_desc_t *desc, player_t *owner, convoi_t *cnv);
	// Reads the vehicle inside its convoy's record.
	water_vehicle_t(loadsave_t *file, bool is_first, bool is_last);

	typ get_typ() const override { return obj_t::water_vehicle; }
	waytype_t get_waytype() const override { return water_wt; }

	void enter_tile(grund_t *gr) override;
	void calc_friction(const grund_t *gr) override;

	// --- route search ---
	// Open water, or a water way that is not closed (speed limit 0).
	bool check_next_tile(const grund_t *gr) const override;
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	bool is_target(const grund_t *, const grund_t *) const override { return false; }

	bool can_enter_tile(const grund_t *gr, sint32 &restart_speed, uint8 second_check_count) override;

	// A new, empty ship schedule, owned by the caller.
	schedule_t *generate_new_schedule() const;

	// Convoy records read ships through this.
	static vehicle_t *load_record(loadsave_t *file, bool is_first, bool is_last);
};

#endif

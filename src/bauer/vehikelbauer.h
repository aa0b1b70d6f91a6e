#ifndef BAUER_VEHIKELBAUER_H
#define BAUER_VEHIKELBAUER_H

// The registry of vehicle kinds with its sorted lists per waytype, and the
// reference speeds of the speed bonus. Readers get the lists as const;
// only the registry sorts them.

#include <string>

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "../descriptor/desc_registry.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"

class convoi_t;
class goods_desc_t;
class loadsave_t;
class player_t;
class vehicle_desc_t;
class vehicle_t;

// A reference speed of the speed bonus from a date on.
struct bonus_record_t
{
	sint32 monthyear; // year * 12
	sint32 speed;     // km/h
};

// The registry of vehicle kinds: by name, and per waytype in ten sorted
// lists that the depots, the line windows, the scripts and the AI read. It
// also keeps the reference speeds of the speed bonus. All members are
// static.
class vehicle_builder_t
{
public:
	vehicle_builder_t() = delete;

	// Sort orders of the lists: name, capacity, price, cost, cost per unit,
	// top speed, power, weight, introduction date, retirement date.
	static constexpr uint8 SORT_COUNT = 10;
	// Lists per sort order: waytypes 0 to 8; aircraft and every waytype
	// above 8 share list 0.
	static constexpr uint8 WAYTYPE_INDEX_COUNT = 9;
	// Speed-bonus classes: road, track, water, air, monorail, maglev, tram,
	// narrow gauge.
	static constexpr uint8 SPEEDBONUS_CLASSES = 8;

	// Enters a kind read from the paks; a kind of the same name entered
	// before is replaced in the table and in every list (and reported as
	// overlaid). Always true.
	static bool register_desc(vehicle_desc_t *desc);

	// A new vehicle of the kind at k for the company, bound to cnv (may be
	// null), of the class of the kind's waytype; the company books the
	// purchase.
	static vehicle_t *build(koord3d k, player_t *player, convoi_t *cnv, const vehicle_desc_t *vb);

	// Sorts every list after the last pak file. Always true.
	static bool successfully_loaded();

	// The kind of that name, or null.
	static const vehicle_desc_t *get_info(const char *name);
	// The kinds of a waytype's list in sort order `sortkey` (an unknown order
	// gives the list by name).
	static const slist_tpl<const vehicle_desc_t *> &get_info(waytype_t wt, uint8 sortkey);

	// Reads "config/speedbonus.tab" in the pakset folder `objfilename`
	// (ending in "/"); false, with a warning, when it cannot be read.
	static bool speedbonus_init(const std::string &objfilename);

	// The reference speed (km/h) of a waytype in month `monthyear`
	// (year * 12 + month; 0 without timeline).
	static sint32 get_speedbonus(sint32 monthyear, waytype_t wt);

	// The speed-bonus records of network games.
	static void rdwr_speedbonus(loadsave_t *file);

	// The built-in AI's choice of a kind of waytype wt on sale in month_now
	// (0: any): with a freight, the car for it; else the engine that best
	// pulls target_weight at target_speed (km/h). Draws from kelrand. Null
	// when nothing fits, and always without a weight and a freight.
	static const vehicle_desc_t *vehikel_search(waytype_t wt, uint16 month_now, uint32 target_weight, sint32 target_speed,
		const goods_desc_t *target_freight, bool include_electric, bool not_obsolete);

	// The stand-in for a kind missing from a loaded game, chosen alike on
	// every machine: it may follow prev_veh (null: first) and, with is_last,
	// end the convoy. Never an electric engine.
	static const vehicle_desc_t *get_best_matching(waytype_t wt, uint16 month_now, uint32 target_weight,
		uint32 target_power, sint32 target_speed, const goods_desc_t *target_freight, bool not_obsolete,
		const vehicle_desc_t *prev_veh, bool is_last);

	// The list index of a waytype, and its speed-bonus class.
	static uint8 get_waytype_index(waytype_t wt) { return (wt >= 0 && wt < WAYTYPE_INDEX_COUNT) ? (uint8)wt : 0; }
	static uint8 get_speedbonus_class(waytype_t wt) { return wt == air_wt ? 3 : (uint8)((((int)wt + 7) % 8 + 8) % 8); }

	// Forgets every kind and every speed-bonus record (tests).
	static void reset();

private:
	static desc_registry_t<const vehicle_desc_t> desc_table;
	static slist_tpl<const vehicle_desc_t *> typ_fahrzeuge[SORT_COUNT][WAYTYPE_INDEX_COUNT];
	static vector_tpl<bonus_record_t> speedbonus[SPEEDBONUS_CLASSES];
	static const sint32 default_speedbonus[SPEEDBONUS_CLASSES];
	// The order compare_vehicles applies while a list is sorted.
	static uint8 tmp_sort_idx;

	static bool compare_vehicles(const vehicle_desc_t *a, const vehicle_desc_t *b);
	static void sort_lists();
};

#endif

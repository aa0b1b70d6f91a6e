#ifndef BAUER_HAUSBAUER_H
#define BAUER_HAUSBAUER_H

// The registry of the pakset's buildings and the random choice of
// buildings for cities, maps, factories and stops. A month of 0 means no
// date limit.

#include "../dataobj/koord3d.h"
#include "../descriptor/building_desc.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"

class gebaeude_t;
class player_t;
class toolbar_window_t;

// The registry of every building of the pakset, the lists of buildings by
// kind that it sorts them into after loading, and the random choice of
// buildings for cities, maps, factories and stops. All members are static.
//
// A month value `time` is year * 12 + month; 0 means no date limit. A climate
// argument of MAX_CLIMATES (8) means any climate.
class hausbauer_t
{
public:
	hausbauer_t() = delete;

	typedef vector_tpl<const building_desc_t *> building_list_t;

	static building_list_t attractions_land;
	static building_list_t attractions_city;
	static building_list_t townhalls;
	static building_list_t monuments;
	// The monuments not yet built in the current world.
	static building_list_t unbuilt_monuments;
	static building_list_t headquarters;
	// Harbours, depots, stations, station extensions and flat harbours.
	static building_list_t station_building;

	// The foundation drawn under elevated ways ("MonorailGround"), or null.
	static const building_desc_t *elevated_foundation_desc;

	// Enters a building read from the paks under its name, replacing a
	// building registered before under that name, links its tiles to it and
	// gives a building with a cursor its build tool. Refused (deleted, false
	// returned): a building that would replace a factory's building without
	// being one itself, one whose layout count is not 1, 2, 4, 8 or 16, and
	// a depot of a waytype that has no depots.
	static bool register_desc(building_desc_t *desc);

	// Sorts the registered buildings into the lists of their kinds. True.
	static bool successfully_loaded();

	// A new or loaded world: every monument is unbuilt again.
	static void new_world();

	// The building of that name, or null.
	static const building_desc_t *get_desc(const char *name);

	// The tile with this number (over all layouts) of the building of that
	// name; a number at or beyond the tile count is taken modulo the count.
	// Null for an unknown name and for a negative number, which no tile has.
	static const building_tile_desc_t *find_tile(const char *name, int idx);

	// The list of a kind, as tools and scripts see it (monuments: the
	// unbuilt ones); null for kinds without one.
	static const building_list_t *get_list(building_desc_t::btype type);
	// The list of a city building kind (37, 38 or 39), else null.
	static const building_list_t *get_citybuilding_list(building_desc_t::btype type);

	// A random city building of the kind and level, or of the next level up
	// that has one, weighted by chance and, when `clusters` is not 0, by
	// whether its cluster bits meet them. Null when nothing at all fits.
	static const building_desc_t *get_residential(int level, uint16 time, climate cl, uint32 clusters = 0);
	static const building_desc_t *get_commercial(int level, uint16 time, climate cl, uint32 clusters = 0);
	static const building_desc_t *get_industrial(int level, uint16 time, climate cl, uint32 clusters = 0);

	// A random town hall or city attraction whose extra data is `value`.
	static const building_desc_t *get_special(uint32 value, building_desc_t::btype type, uint16 time,
		bool ignore_retirement, climate cl);

	// A random building of the list, weighted by chance.
	static const building_desc_t *get_random_desc(const building_list_t &list, uint16 time, bool ignore_retirement, climate cl);

	// A random stop building of the kind and waytype that can be built above
	// ground, preferring small and low ones; `enables` 0 takes any goods.
	static const building_desc_t *get_random_station(building_desc_t::btype type, waytype_t wt, uint16 time, uint8 enables);

	// The first headquarters of the level available at the time, or null.
	static const building_desc_t *get_headquarters(int level, uint16 time);

	// Gives a toolbar the build tools of the buildings of a kind available
	// now: headquarters of any waytype, the other stop kinds and depots of
	// waytype wt, in the order of their lists. Nothing when the scenario
	// forbids the active company the station or depot tool on wt.
	static void fill_menu(toolbar_window_t *tool_selector, building_desc_t::btype type, waytype_t wt, sint16 sound_ok);

	// Puts every tile of a building with its north-west corner at pos on a
	// foundation of its own (on water and for harbours on the ground as it
	// is). param: the factory of a factory building, the halthandle_t* of
	// the stop that receives a stop building's tiles. The first tile built,
	// or null when none was (also for a layout the building cannot take).
	// The caller has checked the site and books the price.
	static gebaeude_t *build(player_t *player, koord3d pos, int layout, const building_desc_t *desc, void *param = nullptr);

	// Puts the one tile of a stop building, station extension or depot on
	// the ground at pos as it is, and joins the end pieces of neighbouring
	// platforms. param: the halthandle_t* of the stop (not for depots).
	// Null for a layout the building cannot take.
	static gebaeude_t *build_station_extension_depot(player_t *player, koord3d pos, int layout, const building_desc_t *desc,
		void *param = nullptr);

	// Takes the whole building of the tile off the map, the demolition of
	// every tile booked on the company, and gives the squares their natural
	// ground back.
	static void remove(player_t *player, const gebaeude_t *gb);

	// Forgets every building, empties the lists and deletes the build tools
	// made at registration (tests; the descriptors are not freed).
	static void reset();
};

#endif

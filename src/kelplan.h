#ifndef KELPLAN_H
#define KELPLAN_H

// One map square: its grounds by height, its climate and the stops that
// cover it. The square owns its grounds.

#include "keltypes.h"
#include "boden/grund.h"
#include "tpl/quickstone_tpl.h"

class planquadrat_t;
// The season pass is told of a new climate (kelseason.h).
void season_plan_square_changed(const planquadrat_t *square);

class haltestelle_t;
class loadsave_t;
class obj_t;
class player_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

// One map square: the grounds of its tile (the surface first, then the
// others by rising height), its climate byte and the stops whose catchment
// covers it, nearest first.
class planquadrat_t
{
public:
	planquadrat_t() : halt_list(nullptr), ground_size(0), halt_list_count(0), climate_data(0) { data.one = nullptr; }
	~planquadrat_t();

	planquadrat_t(const planquadrat_t &) = delete;
	planquadrat_t &operator=(const planquadrat_t &) = delete;

	// A map's squares are one array, read all over by the route searches:
	// it lies on huge pages where the system has them.
	static void *operator new[](size_t size);
	static void operator delete[](void *p);

	// The surface ground, or null on an empty square.
	grund_t *get_kartenboden() const { return ground_size <= 1 ? data.one : data.some[0]; }
	uint8 get_boden_count() const { return ground_size; }
	// Ground i, the surface first; null beyond the grounds.
	grund_t *get_boden_bei(uint8 i) const
	{
		if(i >= ground_size) {
			return nullptr;
		}
		return ground_size == 1 ? data.one : data.some[i];
	}
	// The ground at this height, or null. Inline with the square of one
	// ground first: the route search asks this for every neighbour.
	grund_t *get_boden_in_hoehe(sint16 z) const
	{
		if(ground_size == 1) {
			return data.one->get_hoehe() == z ? data.one : nullptr;
		}
		for(uint8 i = 0; i < ground_size; i++) {
			if(data.some[i]->get_hoehe() == z) {
				return data.some[i];
			}
		}
		return nullptr;
	}
	// The ground whose object list holds the object, or null.
	grund_t *get_boden_von_obj(const obj_t *obj) const;

	// Makes gr the surface ground; a previous surface hands over its objects
	// and is deleted. The new surface calculates its image.
	void kartenboden_setzen(grund_t *gr);
	// Adds a ground that is not a surface ground, by rising height; one at
	// the height of another is not added (and stays the caller's).
	void boden_hinzufuegen(grund_t *gr);
	// Takes a ground that is not the surface out of the square without
	// deleting it.
	bool boden_entfernen(grund_t *gr);
	// Puts neu in alt's place; alt's text flag and objects move to neu, and
	// alt is deleted. alt must not belong to a stop.
	void boden_ersetzen(grund_t *alt, grund_t *neu);

	// The grounds of square pos, each after its kind; -1 ends the list. A
	// kind of ground this program does not know fails the load.
	void rdwr(loadsave_t *file, koord pos);
	// Loading: the `count` squares of row y from its first square on, each
	// as rd_single_plain reads it or else as rdwr does, with their cells of
	// the height grid and water heights stepping along from `grid_at` and
	// `water_at`. Only while a world is there, from a file of version 112007
	// on being loaded (the caller's tests, once for the map).
	static void rd_row(loadsave_t *file, planquadrat_t *square, sint16 y, sint16 count, sint8 *grid_at,
		sint8 *water_at);
	// Saving: a square of one plain ground, nearly every square, is that
	// ground's record followed by the square's end mark, written in one
	// piece; false, with nothing written, for any other square, ground,
	// file or stream (rdwr writes those).
	bool save_single_plain(loadsave_t *file) const
	{
		return ground_size == 1 && data.one->save_plain(file, *this, true);
	}

	// Every ground follows a change of season or snowline.
	void check_season_snowline(bool season_change, bool snowline_change);
	// Refreshes the images that depend on the underground view.
	void update_underground() const;

	// Draws the grounds of the square with heights hmin .. hmax among the
	// objects, the surface at the screen position (xpos, ypos) of tile
	// width raster_tile_width.
	void display_obj(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 hmin, sint8 hmax, sint8 clip_num) const;
	// The overlays of every ground, the surface at (xpos, ypos).
	void display_overlay(sint16 xpos, sint16 ypos) const;

	// The surface becomes water or land as the water height demands.
	void correct_water();
	// After the land was lowered or raised: objects other than ways go, and
	// the surface turns to water or land when the water now covers it or no
	// longer does.
	void abgesenkt();
	void angehoben();

	climate get_climate() const { return (climate)(climate_data & 7); }
	// The low three bits become the climate, the transition bits stay.
	void set_climate(climate cl)
	{
		if(season_reports_wanted) {
			season_plan_square_changed(this);
		}
		climate_data = (uint8)((climate_data & ~7) | (cl & 7));
	}
	// The whole byte, transition flags included.
	uint8 get_climate_data() const { return climate_data; }
	void set_climate_data(uint8 d) { climate_data = d; }

	// The stops covering this tile, nearest first.
	const halthandle_t *get_haltlist() const { return halt_list; }
	uint8 get_haltlist_count() const { return halt_list_count; }
	// Counts the changes of any square's stop list (entries, removals,
	// swapped squares): whoever keeps what a list held compares the count.
	static uint32 haltlist_changes;

	// Enters a stop that covers this tile. Unsorted (while loading) it is
	// appended unless present; otherwise it is put after the stops that are
	// not farther from the tile (a square without ground appends).
	void add_to_haltlist(halthandle_t halt, bool unsorted = false);
	// Takes a stop off the tile's list.
	void remove_from_haltlist(halthandle_t halt);

	bool is_connected(halthandle_t halt) const;
	// Orders the stops by distance after loading; equal distances keep
	// their order.
	void sort_haltlist();
	// The stop of the first ground that has one (owned by the company, when
	// one is given).
	halthandle_t get_halt(player_t *player) const;

	friend void swap(planquadrat_t &a, planquadrat_t &b);

private:
	// Reading: the grounds after the surface (when `surface_read`) up to
	// the square's end mark.
	void rd_grounds(loadsave_t *file, koord pos, bool surface_read);
	// Loading: a square that begins with plain land or water whose record
	// the stream's buffer holds (nearly every square), read as rdwr reads
	// it, without rdwr's own work around it; false, with nothing read,
	// where rdwr must read the square. `grid_at` and `water_at` are the
	// square's cells of the world's height grid and water heights. Inline
	// in rd_row (grund.cc, beside the ground's reading).
	inline bool rd_single_plain(loadsave_t *file, koord pos, koord size, sint8 *grid_at, sint8 *water_at);
	// Takes the stop out of the list; false when absent.
	bool remove_from_list(halthandle_t halt);

	halthandle_t *halt_list;
	uint8 ground_size;
	uint8 halt_list_count;
	uint8 climate_data;
	union {
		grund_t *one;
		grund_t **some;
	} data;
};

#endif

#ifndef KELHALT_H
#define KELHALT_H

#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/vector_tpl.h"

class fabrik_t;
class grund_t;
class player_t;
class haltestelle_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

// A stop: the tiles where goods and passengers wait, the factories its
// catchment reaches, and its company.
class haltestelle_t
{
public:
	// Bits of the station type: what the stop's buildings serve.
	enum stationtyp {
		invalid = 0, loadingbay = 1, railstation = 2, dock = 4, busstop = 8, airstop = 16,
		monorailstop = 32, tramstop = 64, maglevstop = 128, narrowgaugestop = 256
	};

	// A new stop of a company (null for none), first placed at pos; it has
	// no tiles until grounds are added to it.
	static halthandle_t create(koord pos, player_t *player);

	// Deletes one stop and takes it out of the list of all stops.
	static void destroy(halthandle_t halt);
	// Deletes every stop.
	static void destroy_all();
	// Steps the stops.
	static void step_all() {}
	void new_month() {}

	// Every stop, in creation order.
	static const vector_tpl<halthandle_t> &get_alle_haltestellen() { return alle_haltestellen; }

	// The stop at exactly that position that the company may use (any stop
	// for null): the ground's own stop, and on water a dock covering the
	// square, the company's before a public one.
	static halthandle_t get_halt(const koord3d &pos, const player_t *player);

	halthandle_t get_handle() const { return self; }
	player_t *get_owner() const { return owner; }
	koord get_init_pos() const { return init_pos; }

	// The stop's tile nearest to a position (Manhattan distance); the place
	// it was founded at while it has no tiles.
	koord get_next_pos(koord start) const;

	stationtyp get_station_type() const { return station_type; }
	void set_station_type(stationtyp t) { station_type = t; }

	// The position of the stop's first tile; invalid without tiles.
	koord3d get_basis_pos3d() const;
	// Marks (or unmarks) the catchment around every tile of the stop.
	void mark_unmark_coverage(bool mark) const;

	// Adds a ground to the stop's tiles: the ground is linked to the stop
	// and the squares of the catchment list it; with relink_factories the
	// served factories are found again. False when it is a tile already.
	bool add_grund(grund_t *gr, bool relink_factories = true);
	// Takes a ground out of the stop's tiles and unlinks it; false when it
	// is none of them.
	bool rem_grund(grund_t *gr);
	// Removes the stop's part at a position for a company: the ground leaves
	// the stop, a building on it is removed whole, and a stop without tiles
	// is deleted. False when no stop ground is there.
	static bool remove(player_t *player, koord3d pos);
	// Forgets a factory that goes away, without unlinking it.
	void remove_fabriken(fabrik_t *fab) { fab_list.remove(fab); }
	// The number of tiles.
	uint32 get_tile_count() const { return tiles.get_count(); }

	// Recomputes the factories in the catchment of the stop's tiles.
	void verbinde_fabriken();
	const vector_tpl<fabrik_t *> &get_fab_list() const { return fab_list; }
	// Forgets the served factories.
	void release_factory_links() { fab_list.clear(); }
	// A quarter turn of the map; the grounds turn themselves.
	void rotate90(sint16 y_size) { init_pos = koord((sint16)(y_size - init_pos.y), init_pos.x); }

private:
	haltestelle_t(koord pos, player_t *player);
	~haltestelle_t();

	haltestelle_t(const haltestelle_t &) = delete;
	haltestelle_t &operator=(const haltestelle_t &) = delete;

	static vector_tpl<halthandle_t> alle_haltestellen;

	halthandle_t self;
	player_t *owner;
	koord init_pos;
	stationtyp station_type = invalid;
	// The grounds of the stop, in the order they were added.
	vector_tpl<grund_t *> tiles;
	vector_tpl<fabrik_t *> fab_list;
};

#endif

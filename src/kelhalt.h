#ifndef KELHALT_H
#define KELHALT_H

#include "keltypes.h"
#include "kelobj.h"
#include "kelware.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/hashtable_tpl.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"

class convoi_t;
class fabrik_t;
class goods_desc_t;
class grund_t;
class player_t;
class haltestelle_t;
class kelline_t;
class loadsave_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;
typedef quickstone_tpl<convoi_t> convoihandle_t;
typedef quickstone_tpl<kelline_t> linehandle_t;

// The columns of a stop's monthly statistics.
#define MAX_HALT_COST 8

// A stop: the tiles with station buildings where goods and passengers wait,
// change vehicles and are delivered, owned by one company. Everything reaches
// it through its handle.
class haltestelle_t
{
public:
	// Bits of the station type: what the stop's buildings serve.
	enum stationtyp {
		invalid = 0, loadingbay = 1, railstation = 2, dock = 4, busstop = 8, airstop = 16,
		monorailstop = 32, tramstop = 64, maglevstop = 128, narrowgaugestop = 256
	};

	// What the stop accepts; CROWDED is kept by the goods bookkeeping.
	enum stationenable { noenable = 0, PAX = 1, POST = 2, WARE = 4, CROWDED = 8 };

	// A tile of the stop, with the convoys that reserved it: slot 1 is the
	// second lane of a road that lets vehicles stop side by side.
	struct tile_t
	{
		tile_t(grund_t *gr = nullptr) : grund(gr) {}
		grund_t *grund;
		convoihandle_t reservation[2];
		bool operator==(const tile_t &o) const { return grund == o.grund; }
	};

	// A new stop of a company (null for none), first placed at pos; it has
	// no tiles until grounds are added to it.
	static halthandle_t create(koord pos, player_t *player);

	// Deletes the stop if the handle is bound.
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

	// While a savegame is loaded: the stop with a tile at k, or a new stop
	// without owner entered there. Unbound outside the map.
	static halthandle_t get_halt_koord_index(koord k);

	// Removes the stop's part at a position for a company: the ground leaves
	// the stop, a building on it is removed whole, and a stop without tiles
	// is deleted. False when no stop ground is there.
	static bool remove(player_t *player, koord3d pos);

	halthandle_t get_handle() const { return self; }
	player_t *get_owner() const { return owner; }
	koord get_init_pos() const { return init_pos; }

	// The stop has at least one tile.
	bool existiert_in_welt() const { return !tiles.empty(); }

	// The position of the first tile; invalid without tiles.
	koord get_basis_pos() const;
	koord3d get_basis_pos3d() const;

	// The tiles, in the order they were added; the first is the base tile.
	const slist_tpl<tile_t> &get_tiles() const { return tiles; }
	uint32 get_tile_count() const { return tiles.get_count(); }

	uint32 get_station_type() const { return station_type; }
	void set_station_type(uint32 t) { station_type = t; }
	uint8 get_enables() const { return enables; }
	// The waiting capacity for passengers (0), mail (1) and goods (2).
	uint32 get_capacity(uint8 i) const { return i < 3 ? capacity[i] : 0; }
	// Whether the stop accepts that goods at all.
	bool is_enabled(const goods_desc_t *desc) const;
	bool get_pax_enabled() const { return (enables & PAX) != 0; }
	bool get_mail_enabled() const { return (enables & POST) != 0; }
	bool get_ware_enabled() const { return (enables & WARE) != 0; }

	// Marks (or unmarks) the catchment around every tile of the stop.
	void mark_unmark_coverage(bool mark) const;

	// Adds a ground to the stop's tiles: the ground is linked to the stop,
	// the squares of the catchment list it, what stops here is registered;
	// with relink_factories the served factories are found again. False
	// when it is a tile already.
	bool add_grund(grund_t *gr, bool relink_factories = true);
	// Takes a ground out of the stop's tiles and unlinks it; false when it
	// is none of them.
	bool rem_grund(grund_t *gr);

	// The kinds, capacities and acceptance, from the buildings on the tiles.
	void recalc_station_type();
	// The monthly maintenance of the stop's buildings.
	sint64 calc_maintenance() const;
	// A quarter turn of the map; the grounds turn themselves.
	void rotate90(sint16 y_size);
	void init_financial_history();
	sint64 get_finance_history(uint8 month, uint8 type) const { return financial_history[month][type]; }

	// Forgets a factory that goes away, without unlinking it.
	void remove_fabriken(fabrik_t *fab) { fab_list.remove(fab); }
	// Recomputes the factories in the catchment of the stop's tiles.
	void verbinde_fabriken();
	const slist_tpl<fabrik_t *> &get_fab_list() const { return fab_list; }
	// Forgets the served factories.
	void release_factory_links() { fab_list.clear(); }

	// Lines with convoys whose schedule stops here; the lines keep it.
	vector_tpl<linehandle_t> &get_registered_lines() { return registered_lines; }
	const vector_tpl<linehandle_t> &get_registered_lines() const { return registered_lines; }
	// Convoys without line whose schedule stops here.
	const vector_tpl<convoihandle_t> &get_registered_convoys() const { return registered_convoys; }
	static const vector_tpl<convoihandle_t> &get_stale_convois() { return stale_convois; }

	// --- names ---
	// "Unnamed" without tiles; the label text of the first tile's ground,
	// "Unknown" when it has none.
	const char *get_name() const;
	// Puts the name on the first tile's ground and registers it; null
	// removes the name.
	void set_name(const char *name);
	// The stop registered under a name; unbound for none.
	static halthandle_t get_halt_by_name(const char *name) { return all_names.get(name); }

	// --- positions for vehicles ---
	// The stop's tile nearest to a position (Manhattan distance, the first
	// of equal ones); the place it was founded at while it has no tiles.
	koord get_next_pos(koord start) const;
	// The first tile whose ground carries a way of that waytype.
	grund_t *find_matching_position(waytype_t w) const;
	// Whether a tile is free for the convoy.
	bool find_free_position(waytype_t w, convoihandle_t cnv, obj_t::typ vehicle_type) const;
	// Free lanes of a road stop tile for the convoy: 1 lane 0, 2 lane 1.
	uint8 get_empty_lane(const grund_t *gr, convoihandle_t cnv) const;
	bool reserve_position(grund_t *gr, convoihandle_t cnv);
	bool unreserve_position(grund_t *gr, convoihandle_t cnv);
	bool is_reservable(const grund_t *gr, convoihandle_t cnv) const;

	// --- goods routing ---

	// --- waiting goods ---

	// --- savegame ---
	// A stop read from its record "haltestelle_t", in the stop list.
	static halthandle_t create(loadsave_t *file);
	// The record, both ways.
	void rdwr(loadsave_t *file);
	// Completes a loaded stop once the whole game is read: factories,
	// merged packets, kinds and a unique name.
	void finish_rd();
	// The table of stops by tile that older savegames need lives from the
	// start to the end of a load.
	static void start_load_game();
	static void end_load_game();

	// Every name in use, for uniqueness checks.
	static stringhashtable_tpl<halthandle_t> all_names;
	// Only while a savegame is loaded: key x * map height + y of each tile.
	static inthashtable_tpl<int, halthandle_t> *all_koords;

private:
	haltestelle_t(koord pos, player_t *player);
	// Before the record is read: no handle and not in the stop list yet.
	explicit haltestelle_t(loadsave_t *file);
	~haltestelle_t();

	haltestelle_t(const haltestelle_t &) = delete;
	haltestelle_t &operator=(const haltestelle_t &) = delete;

	tile_t *find_tile(const grund_t *gr);
	const tile_t *find_tile(const grund_t *gr) const;
	// Adds what the building on a ground serves to the kinds and capacities.
	void add_to_station_type(grund_t *gr);
	// Clears kinds, capacities and acceptance but the crowded mark.
	void reset_station_type();
	// Whether the schedule has an entry at a position where a company finds
	// this stop.
	bool stops_here(const class schedule_t *schedule, const player_t *player) const;
	void register_convoys();
	void drop_stale_convoys();

	// --- goods routing (private) ---

	// --- waiting goods (private) ---

	static vector_tpl<halthandle_t> alle_haltestellen;
	static vector_tpl<convoihandle_t> stale_convois;

	sint64 financial_history[12][MAX_HALT_COST];
	uint32 capacity[3];
	// One bit per goods index, set while that goods overflows.
	uint8 overcrowded[32];
	uint32 last_loading_step;
	koord init_pos;
	halthandle_t self;
	slist_tpl<tile_t> tiles;
	// Goods waiting, one list per goods category; made when needed.
	vector_tpl<vector_tpl<ware_t> *> waiting_goods;
	slist_tpl<fabrik_t *> fab_list;
	player_t *owner;
	uint32 station_type;
	// The category at which an interrupted rerouting goes on; 255 none.
	uint8 last_catg_index;
	uint8 enables;
	uint8 freight_sort_mode;
	bool freight_info_dirty;
	vector_tpl<linehandle_t> registered_lines;
	vector_tpl<convoihandle_t> registered_convoys;
};

#endif

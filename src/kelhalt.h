#ifndef KELHALT_H
#define KELHALT_H

// Stops: their tiles, waiting goods, connections and statistics. Others
// hold a stop only through its handle, which goes unbound when it is
// deleted.

#include "keltypes.h"
#include "kelobj.h"
#include "kelware.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "tpl/hashtable_tpl.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"

class cbuffer_t;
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

	// Hands the stop and its buildings to the public company, which then
	// absorbs its public neighbour stops; sponsor pays for the buildings
	// (nothing when it is the public company itself).
	void make_public_and_join(player_t *sponsor);
	// Hands the stop to new_owner, which then absorbs its own neighbour
	// stops; without free_of_charge new_owner pays the old owner for the
	// buildings.
	void make_private_and_join(player_t *new_owner, bool free_of_charge);
	// What changing hands costs for one building of the given monthly
	// maintenance, scaled to the month length.
	static sint64 transfer_price(sint64 maintenance);
	// The monthly maintenance of the stop's buildings.
	sint64 calc_maintenance() const;
	// A quarter turn of the map; the grounds turn themselves.
	void rotate90(sint16 y_size);
	void init_financial_history();
	sint64 get_finance_history(uint8 month, uint8 type) const { return financial_history[month][type]; }
	// The 12 months (row 0 the current one) of MAX_HALT_COST columns.
	const sint64 *get_finance_history_table() const { return &financial_history[0][0]; }

	const slist_tpl<fabrik_t *> &get_fab_list() const { return fab_list; }

	// Lines with convoys whose schedule stops here; the lines keep it.
	vector_tpl<linehandle_t> &get_registered_lines() { return registered_lines; }
	const vector_tpl<linehandle_t> &get_registered_lines() const { return registered_lines; }
	// Convoys without line whose schedule stops here; the convoys keep it.
	vector_tpl<convoihandle_t> &get_registered_convoys() { return registered_convoys; }
	const vector_tpl<convoihandle_t> &get_registered_convoys() const { return registered_convoys; }
	static const vector_tpl<convoihandle_t> &get_stale_convois() { return stale_convois; }
	static const vector_tpl<linehandle_t> &get_stale_lines() { return stale_lines; }

	// --- names ---
	// "Unnamed" without tiles; the label text of the first tile's ground,
	// "Unknown" when it has none.
	const char *get_name() const;
	// Puts the name on the first tile's ground and registers it; null
	// removes the name.
	void set_name(const char *name);
	// The stop registered under a name; unbound for none.
	static halthandle_t get_halt_by_name(const char *name) { return all_names.get(name); }
	// A new name no stop uses yet for this stop at `pos`, made from the
	// factories it serves, the sights beside it, the city's streets, the
	// compass direction from the city or a number, in the name language.
	// `kind` is the translation key of the stop's kind ("BF", "H", "Dock",
	// "Airport"). The caller owns the copy (free it with free()). Draws from
	// kelrand: call it at the same point of the game on every instance.
	char *create_name(koord pos, const char *kind) const;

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

	// The background work of all stops: idle, rebuilding connections, or
	// rerouting waiting packets over the rebuilt ones.
	enum routing_step { RESCHEDULING = 1, REROUTING = 2 };

	enum route_result_t {
		HALT_ROUTE_NONE = 0, HALT_ROUTE_FOUND = 1, HALT_ROUTE_WALK = 2, HALT_ROUTE_CROWDED = 8
	};

	// A stop reached directly by one service, with the weight of the ride.
	struct connection_t
	{
		halthandle_t halt;
		uint16 weight : 15;
		// Copy of the reached stop's transfer flag for the category.
		uint16 is_transfer : 1;

		connection_t() : weight(0), is_transfer(0) {}
		connection_t(halthandle_t h, uint16 w) : halt(h), weight(w & 0x7FFF), is_transfer(0) {}
	};

	// An open node of the route searches, keyed by its weight; the full
	// search notes whether it was counted as lying on an overcrowded path.
	struct route_node_t
	{
		uint16 halt;
		uint16 aggregate_weight;
		bool overcrowded;

		route_node_t() : halt(0), aggregate_weight(0), overcrowded(false) {}
		route_node_t(uint16 h, uint16 w, bool crowded = false) : halt(h), aggregate_weight(w), overcrowded(crowded) {}
		bool operator<=(const route_node_t &o) const { return aggregate_weight <= o.aggregate_weight; }
	};

	// The component id that no flood has set yet.
	static const uint16 UNDECIDED_CONNECTED_COMPONENT = 65535;

	static void step_all();
	// This stop's share of a slice; false when rerouting ran out of budget
	// before the stop was done.
	bool step(uint8 what, sint16 &units_remaining);
	// The next step_all starts a full rebuild.
	static void reset_routing();
	static uint8 get_status_step() { return status_step; }
	// Changes whenever a new pass of rebuilding the connections starts.
	static uint8 get_reconnect_counter() { return reconnect_counter; }

	// Rebuilds the connections and transfer flags of every category from
	// the lines and convoys registered here; the components become
	// undecided. Returns the entries of the schedules walked.
	sint32 rebuild_connections();
	// Rebuilds every stop this one connects to (after stops were merged).
	void rebuild_linked_connections();
	// Floods an undecided component of a category from this stop.
	void fill_connected_component(uint8 catg, uint16 comp);
	static void rebuild_connected_components();
	// 1 same component, 0 not connected, -1 not known yet.
	sint8 is_connected(halthandle_t halt, uint8 catg) const;

	const vector_tpl<connection_t> &get_connections(uint8 catg) const;
	bool is_transfer(uint8 catg) const { return catg < catg_links.get_count() && catg_links[catg].is_transfer; }
	uint16 get_catg_connected_component(uint8 catg) const
	{
		return catg < catg_links.get_count() ? catg_links[catg].catg_connected_component : UNDECIDED_CONNECTED_COMPONENT;
	}
	// Whether the stop's acceptance lets it serve a goods category.
	bool serves_catg(uint8 catg) const;

	// The best route for a packet from any of the start stops to a stop
	// covering its target; sets its final and next transfer stop, and those
	// of the way back in return_ware.
	static route_result_t search_route(const halthandle_t *start_halts, uint16 start_halt_count,
		bool no_routing_over_overcrowding, ware_t &ware, ware_t *return_ware = nullptr);
	// Routes a packet from this stop, continuing the previous search while
	// origin and category stay; the packet's ziel is unbound without route.
	void search_route_resumable(ware_t &ware);
	// Reroutes the waiting packets; false when the budget ran out first.
	bool reroute_goods(sint16 &units_remaining);

	// --- waiting goods ---
	// The columns of the monthly statistics.
	enum halt_cost_t {
		HALT_ARRIVED = 0, HALT_DEPARTED, HALT_WAITING, HALT_HAPPY, HALT_UNHAPPY, HALT_NOROUTE, HALT_CONVOIS_ARRIVED,
		HALT_WALKED
	};

	// A loading convoy asks to be served. The queue is served once per world
	// step, in the order the convoys first asked.
	void request_loading(convoihandle_t cnv);
	const slist_tpl<convoihandle_t> &get_loading_queue() const { return loading_queue; }

	// Up to requested_amount units of the goods' category travelling to one
	// of destination_halts are put at the front of load.
	void fetch_goods(slist_tpl<ware_t> &load, const goods_desc_t *good_category, uint32 requested_amount,
		const vector_tpl<halthandle_t> &destination_halts);
	// A vehicle unloads a packet here: delivered, stored for its next leg or
	// dropped. Returns its amount.
	uint32 liefere_an(ware_t ware);
	// Hands the packet to the factory at its target; 0 without a factory.
	sint32 liefere_an_fabrik(const ware_t &ware) const;
	// A freshly routed packet starts its journey here. Returns its amount.
	uint32 starte_mit_route(ware_t ware);
	// Merges the packet into a waiting one of the same goods and target.
	// What does not fit into that packet's amount waits as a packet of its
	// own. False when no packet matches.
	bool vereinige_waren(const ware_t &ware);
	// Stores a packet, reusing the slot of an empty one.
	void add_ware_to_halt(ware_t ware);
	// A factory takes back up to menge units of ware's goods and target;
	// ware receives them. False when none wait.
	bool recall_ware(ware_t &ware, uint32 menge);

	// The amount waiting of exactly that goods.
	uint32 get_ware_summe(const goods_desc_t *desc) const;
	// The amount of the first packet of that goods for a target position.
	uint32 get_ware_fuer_zielpos(const goods_desc_t *desc, koord zielpos) const;
	// The amount of that goods whose next stop is halt.
	uint32 get_ware_fuer_zwischenziel(const goods_desc_t *desc, halthandle_t halt) const;
	// The waiting packets of a goods category; null while none came.
	const vector_tpl<ware_t> *get_warray(uint8 catg_index) const
	{
		return catg_index < waiting_goods.get_count() ? waiting_goods[catg_index] : nullptr;
	}
	// Moves every waiting packet to another stop, as stops are joined.
	void transfer_goods(halthandle_t halt);

	// Adds to a column of this month's statistics.
	void book(sint64 amount, int cost_type);
	void add_pax_happy(int n);
	void add_pax_unhappy(int n);
	void add_pax_no_route(int n);
	void add_pax_walked(int n);

	// The month ends: the crowded message, then the statistics move back.
	void new_month();
	// The status colour from the waiting amounts and this month's
	// passengers; it also sets which goods are overcrowded.
	system_color_t recalc_status();
	system_color_t get_status_farbe() const { return status_color; }
	// Draws the waiting-goods bars and the status bar over the stop, whose
	// base tile is drawn at (xpos, ypos), and marks what changed.
	void display_status(sint16 xpos, sint16 ypos);
	// Whether that goods index waits above the capacity.
	bool is_overcrowded(uint8 idx) const { return (overcrowded[idx / 8] & (1 << (idx % 8))) != 0; }

	// Finds the factories in the catchment again and links them both ways.
	void verbinde_fabriken();
	// Forgets a factory that goes away, without unlinking it.
	void remove_fabriken(fabrik_t *fab) { fab_list.remove(fab); }
	// Unlinks and forgets every served factory.
	void release_factory_links();

	// Walking passengers at pos and its four neighbours; returns how many
	// found no place.
	static int generate_pedestrians(const koord3d &pos, int anzahl);

	void info(cbuffer_t &buf) const;
	// Rebuilds the waiting-goods text when the goods changed since.
	void get_freight_info(cbuffer_t &buf);
	void get_short_freight_info(cbuffer_t &buf) const;
	uint8 get_freight_sort_mode() const { return freight_sort_mode; }
	void set_freight_sort_mode(uint8 m) { freight_sort_mode = m; freight_info_dirty = true; }
	void open_info_window();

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
	// Keys are the table's own copies: the name stays found whatever
	// becomes of the ground's text.
	static plainstringhashtable_tpl<halthandle_t> all_names;
	// Only while a savegame is loaded: key x * map height + y of each tile.
	static inthashtable_tpl<int, halthandle_t> *all_koords;

private:
	haltestelle_t(koord pos, player_t *player);
	// Takes out the table's entry of this stop, under whatever name.
	void forget_own_name();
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
	// Every other stop of new_owner on the square of gr and its eight
	// neighbours, appended to joining unless listed.
	void collect_joinable(const grund_t *gr, const player_t *new_owner, vector_tpl<halthandle_t> &joining) const;
	// Absorbs the stops of joining: their statistics, tiles and waiting
	// goods; they are deleted.
	void join_stops(const vector_tpl<halthandle_t> &joining, bool rebuild);
	// Gives the buildings to new_owner with their maintenance and collects
	// the stops to absorb; payer (none: free) pays the price to the other
	// party.
	void hand_over_buildings(player_t *new_owner, player_t *payer, vector_tpl<halthandle_t> &joining);
	// The news of a change of hands in a network game, in company's colour.
	void post_owner_news(const char *text, const player_t *company) const;
	// Whether the schedule has an entry at a position where a company finds
	// this stop.
	bool stops_here(const class schedule_t *schedule, const player_t *player) const;
	void register_convoys();
	void drop_stale_convoys();

	// --- goods routing (private) ---

	struct catg_link_t
	{
		vector_tpl<connection_t> connections;
		bool is_transfer = false;
		uint16 catg_connected_component = UNDECIDED_CONNECTED_COMPONENT;
	};

	// The search record of a stop, valid while its marker is current.
	struct halt_data_t
	{
		// Resumable search: the first stop after the origin on the best
		// path; full search: the predecessor on it.
		halthandle_t transfer;
		uint16 best_weight;
		uint16 depth : 14;
		uint16 destination : 1;
		// The best path passes an overcrowded stop.
		uint16 overcrowded : 1;
	};

	// The connections of one category, created on first use.
	catg_link_t &catg_link(uint8 catg);
	// Takes the next marker; clears all markers when it wraps.
	static void advance_marker();
	// Marks a start stop of a search as reached with no predecessor and
	// puts it into the open list with key 0.
	static void open_start(halthandle_t halt, uint16 weight);
	// Back to idle with no search to continue, for a world torn down.
	static void reset_routing_state();

	static uint8 status_step;
	static uint8 reconnect_counter;
	static uint32 step_position;
	static uint8 markers[65536];
	static uint8 current_marker;
	static halt_data_t halt_data[65536];
	static halthandle_t last_search_origin;
	static uint8 last_search_ware_catg_idx;
	static uint16 allocation_pointer;

	// Per goods category, never shrinking once a category was seen.
	vector_tpl<catg_link_t> catg_links;

	// --- waiting goods (private) ---
	vector_tpl<ware_t> *get_warray_for(uint8 catg_index);
	// Passengers arrived here walk away from the stop's tiles.
	void walk_away(uint32 passengers) const;
	slist_tpl<convoihandle_t> loading_queue;
	system_color_t status_color = 0;
	// What display_status drew last, to mark only what changed.
	system_color_t last_status_color = 0;
	bool status_drawn = false;
	sint16 last_bar_count = 0;
	vector_tpl<sint16> last_bar_height;

	static vector_tpl<halthandle_t> alle_haltestellen;
	static vector_tpl<convoihandle_t> stale_convois;
	static vector_tpl<linehandle_t> stale_lines;

	sint64 financial_history[12][MAX_HALT_COST];
	uint32 capacity[3] = { 0, 0, 0 };
	// One bit per goods index, set while that goods overflows.
	uint8 overcrowded[32] = {};
	uint32 last_loading_step;
	koord init_pos;
	halthandle_t self;
	slist_tpl<tile_t> tiles;
	// Goods waiting, one list per goods category; made when needed.
	vector_tpl<vector_tpl<ware_t> *> waiting_goods;
	slist_tpl<fabrik_t *> fab_list;
	player_t *owner = nullptr;
	uint32 station_type = invalid;
	// The category at which an interrupted rerouting goes on; 255 none.
	uint8 last_catg_index = 255;
	uint8 enables = noenable;
	uint8 freight_sort_mode = 0;
	bool freight_info_dirty = true;
	vector_tpl<linehandle_t> registered_lines;
	vector_tpl<convoihandle_t> registered_convoys;
};

#endif

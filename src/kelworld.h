#ifndef KELWORLD_H
#define KELWORLD_H

// The world, the one object that holds a running game: map, companies,
// lists, clocks and the main loop. Everything that changes the game must
// run alike on every machine of a network game.

#include <string>
#include <vector>

#include "keltypes.h"
#include "kelplan.h"
#include "kelsync.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "dataobj/ribi.h"
#include "dataobj/settings.h"
#include "network/checklist.h"
#include "tpl/quickstone_tpl.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"
#include "tpl/weighted_vector_tpl.h"

class convoi_t;
class fabrik_t;
class gebaeude_t;
class goods_desc_t;
class interaction_t;
class loadsave_t;
class loadingscreen_t;
class main_view_t;
class network_world_command_t;
class message_t;
class player_t;
class records_t;
class rect_t;
class scenario_t;
class stadt_t;
class tool_t;
class viewport_t;
class way_desc_t;
class zeiger_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// Bits of karte_t's step mode.
enum step_mode_t {
	STEP_MODE_NORMAL       = 0,
	STEP_MODE_PAUSED       = 1,
	STEP_MODE_FAST_FORWARD = 2,
	STEP_MODE_FIXED_RATE   = 4   // network play
};

// The world: the one object that holds a running game. It embeds the game's
// settings and owns the map of squares, the company slots and the scenario;
// it keeps the lists of convoys, cities and factories, the frame lists of
// everything that moves every frame, and the clocks of game time.
class karte_t
{
public:
	// A band function of the parallel map pass: columns x_min..x_max - 1 of
	// rows y_min..y_max - 1.
	typedef void (karte_t::*xy_loop_func)(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);

	// Flags of world_xy_loop.
	enum {
		// A column chunk of a band runs only after the same chunk of the
		// band above, so a band may read the finished rows above it.
		XY_LOOP_CHAINED = 1,
		// The pass covers the grid points, one more in each direction than
		// the tiles.
		XY_LOOP_GRID = 2,
		// The rows are cut into many short bands, and each thread takes any
		// chunk that may run next (with XY_LOOP_CHAINED: the same chunk of
		// the band above and the chunk before in its own band are done), so
		// that no thread waits while another chunk is free and a costly band
		// does not hold back a quarter of the map.
		XY_LOOP_SHORT_BANDS = 4
	};

	// The objects stepped every frame, in stepping order (not owned).
	class sync_list_t
	{
	public:
		// Appends; not while this list is being stepped. The object is
		// stepped from the next pass on.
		void add(sync_steppable *obj) { add(obj, 0); }
		// The same for an object that has just been stepped outside the list
		// and asks to idle for `idle` ticks (as sync_idle_ticks): its first
		// step in the list comes once the clock has advanced by that much,
		// with every tick since the add. A frame list pass in between would
		// only find it asking to idle on until the same clock.
		void add(sync_steppable *obj, uint32 idle);
		// Outside a pass takes out the first occurrence and keeps the order
		// of the others. During a pass only the object that the pass is
		// deleting may call it (from its destructor), and nothing happens.
		void remove(sync_steppable *obj);
		// Steps every object once; an object that leaves the list is
		// replaced by the last one, which is then stepped in the same pass.
		void sync_step(uint32 delta_t)
		{
			if(count == 0) {
				// Nothing to step and nothing waiting; the grain looked at
				// may fall behind (see grain_looked_at).
				clock += delta_t;
				return;
			}
			step_entries(delta_t);
		}
		// Empties the list without deleting its objects.
		void clear();

		// An entry as a savegame keeps it: the object, the ticks since its
		// last step and the ticks until it wakes (UINT64_MAX: never).
		struct kept_entry_t
		{
			sync_steppable *obj;
			uint64 since_step;
			uint64 until_wake;
		};
		kept_entry_t get_kept(uint32 i) const;
		// Puts the objects named first, in the order and with the times
		// given; the others keep their order and times behind them. Names of
		// objects not in the list, and second names, are passed over.
		void restore(const vector_tpl<kept_entry_t> &kept);

		uint32 get_count() const { return count; }
		bool is_contained(sync_steppable *obj) const;
		sync_steppable *get(uint32 i) const;
		// The ticks the list has been stepped by since it was made.
		uint64 get_clock() const { return clock; }

	private:
		enum : uint32 { NOT_QUEUED = UINT32_MAX };
		// The entries by slot, in groups of 64 slots. What the pass reads for
		// every step (the object, its last step, the group's due bits) lies at
		// fixed offsets from the group, so a step needs only the group and the
		// slot's bit in hand.
		enum : uint32 { GROUP_BITS = 6, GROUP_SIZE = 1u << GROUP_BITS };
		struct group_t
		{
			sync_steppable *obj[GROUP_SIZE];
			uint64 last_step[GROUP_SIZE];  // the clock when the object was last stepped
			// One bit per slot of the group; no bit at or beyond the list's end
			// is set.
			uint64 due;
			uint64 wake[GROUP_SIZE];       // the clock from which it is stepped again
			uint32 queued[GROUP_SIZE];     // its place in its bucket of the wheel, or NOT_QUEUED
			uint32 first_slot;             // the slot of obj[0]
			uint8 padding[244];
		};
		// Each entry is in one of three states: due (its bit in `due` is
		// set: it steps every frame, or it is an idler whose wake came),
		// waiting in the wake wheel (idling with a finite wake not yet
		// reached), or standing for good (neither). A pass moves the wheel's
		// due idlers into `due` and steps the due entries in slot order, so
		// an idler costs nothing between its wakes. A due entry's wake is
		// never after the clock, so an entry that goes on stepping every
		// frame keeps the wake it has.
		struct waiting_t
		{
			uint64 wake;
			uint32 slot;
		};
		// A bucket keeps its entries in the first `count` places of its
		// store, which grows out of line.
		struct bucket_t
		{
			std::vector<waiting_t> store;
			uint32 count = 0;
			uint32 capacity = 0;  // the store's size
		};
		// Grows the bucket of the entry in slot i, then waits it.
		void grow_and_wait(uint32 i);
		static uint32 slot_of(const group_t &g, uint32 bit) { return g.first_slot | bit; }
		// The wheel has a bucket for each span of 2^GRAIN_BITS ticks, taken
		// modulo its 2^WHEEL_BITS buckets; a wake in a later turn of the
		// wheel waits in the same bucket and is passed over until its turn.
		enum { GRAIN_BITS = 5, WHEEL_BITS = 8 };
		static uint32 bucket_of(uint64 wake) { return (uint32)(wake >> GRAIN_BITS) & ((1u << WHEEL_BITS) - 1); }
		group_t &group_of(uint32 i) { return groups[i >> GROUP_BITS]; }
		const group_t &group_of(uint32 i) const { return groups[i >> GROUP_BITS]; }
		static uint64 bit_of(uint32 i) { return uint64(1) << (i & (GROUP_SIZE - 1)); }
		// Copies the entry in slot from, due bit included, into slot to; the
		// wheel's place of it is not renamed.
		void copy_entry(uint32 to, uint32 from);
		// Puts the entry in slot i into the state its wake gives outside a
		// pass (due from the clock on, waiting after it, or standing).
		void place(uint32 i);
		// Waits the entry in slot i, whose wake lies after the clock.
		void wait(uint32 i);
		// The same with the slot's group and place in it at hand.
		void wait_in(group_t &g, uint32 k, uint32 i);
		// Takes the entry in slot i out of its bucket.
		void unwait(uint32 i);
		// The pass's work besides stepping an object that stays due: the
		// wheel's due idlers, an idler going to wait or stand, an object
		// leaving.
		void step_entries(uint32 delta_t);
		// Returns how many of the woken it names in woken_objs (the first
		// FETCH_AHEAD_MAX, in the order it woke them).
		uint32 wake_due_idlers(uint64 now, sync_steppable **woken_objs);
		// The woken of a pass whose fetch_ahead is called before the steps.
		enum : uint32 { FETCH_AHEAD_MAX = 64 };
		// They take the group's due slots not yet looked at, the lowest being
		// the one just stepped; leave returns them as they are afterwards.
		void park(group_t &g, uint64 pending, uint32 idle);
		uint64 leave(group_t &g, uint64 pending, bool delete_it);
		std::vector<group_t> groups;
		uint32 count = 0;
		// Each entry waiting names its place in its bucket (`queued`).
		bucket_t wheel[1u << WHEEL_BITS];
		// The entries waiting in the wheel.
		uint32 waiting = 0;
		// The clock's grain (clock >> GRAIN_BITS) at the last pass. No entry
		// waits with a wake in an earlier grain, so the next pass looks at
		// the buckets from this grain to its own. A pass over an empty list
		// leaves it as it was: an earlier grain only makes the next pass
		// look at more buckets.
		uint64 grain_looked_at = 0;
		uint64 clock = 0;
		sync_steppable *deleting_now = nullptr;
		bool sync_step_running = false;
		// A step is handed the ticks since the last one as they fit 32 bits:
		// an idler is made to fit when it wakes, every other due entry fits
		// by itself, except those that restore made due, which the next pass
		// makes fit first when this is set.
		bool restored_due = false;
	};

	// The one world while a game runs; null while there is none.
	static karte_t *world;

	// An empty world without map, with the default settings; it becomes
	// karte_t::world.
	karte_t();
	~karte_t();

	karte_t(const karte_t &) = delete;
	karte_t &operator=(const karte_t &) = delete;

	settings_t &get_settings() { return settings; }
	const settings_t &get_settings() const { return settings; }

	// Creates the map for the settings' size: empty squares, the height grid
	// and the water heights at 0; companies 0 and 1; a fresh scenario and
	// fresh handle tables. There must be no map yet.
	void init_tiles();
	// Removes everything the world holds and frees the map.
	void destroy();
	// Only when the process ends right after the world goes: its teardown
	// removes the convoys, stops, towns, companies, factories and the
	// scenario as destroy does, but leaves the squares with their grounds and
	// objects to the end of the process instead of freeing them one by one
	// (nothing reads them again; a pointer kept to them leaves them
	// reachable for a leak check).
	void leave_squares_to_process_end() { squares_to_process_end = true; }

	// --- map storage ---
	// Tiles in x and y.
	koord get_size() const { return cached_grid_size; }
	// The larger side.
	sint32 get_size_max() const { return cached_size_max; }

	// One unsigned compare per axis (a negative coordinate wraps above any
	// size): every way search asks this on every step. A map not made yet
	// has no tile.
	bool is_within_limits(sint16 x, sint16 y) const
	{
		return (uint16)x < (uint16)cached_grid_size.x && (uint16)y < (uint16)cached_grid_size.y;
	}
	bool is_within_limits(koord k) const { return is_within_limits(k.x, k.y); }
	// Whether a corner lies on the height grid.
	bool is_within_grid_limits(sint16 x, sint16 y) const { return x >= 0 && y >= 0 && x <= cached_grid_size.x && y <= cached_grid_size.y; }
	bool is_within_grid_limits(koord k) const { return is_within_grid_limits(k.x, k.y); }

	// The position clamped into the map.
	koord get_closest_coordinate(koord k) const;

	// The square of a tile, or null off the map.
	planquadrat_t *access(koord k) const { return is_within_limits(k) ? access_nocheck(k) : nullptr; }
	planquadrat_t *access_nocheck(koord k) const { return &plan[k.x + (sint32)k.y * cached_grid_size.x]; }
	// The ground at a 3-D position, or null off the map or where the
	// square has no ground of that height.
	grund_t *lookup(const koord3d &k) const
	{
		const planquadrat_t *square = access(k.get_2d());
		return square ? square->get_boden_in_hoehe(k.z) : nullptr;
	}

	// The height of the sea, which positions off the map read as.
	sint8 get_groundwater() const { return groundwater; }
	// Grounds at this height and above are covered in snow.
	sint16 get_snowline() const { return snowline; }

	// The height of a tile corner; the groundwater level off the grid.
	sint8 lookup_hgt(koord k) const { return is_within_grid_limits(k) ? lookup_hgt_nocheck(k) : groundwater; }
	sint8 lookup_hgt_nocheck(koord k) const { return grid_hgts[k.x + (sint32)k.y * (cached_grid_size.x + 1)]; }
	void set_grid_hgt(koord k, sint8 h)
	{
		if(is_within_grid_limits(k)) {
			grid_hgts[k.x + (sint32)k.y * (cached_grid_size.x + 1)] = h;
		}
	}

	// The water height of a tile; the groundwater level off the map.
	sint8 get_water_hgt(koord k) const { return is_within_limits(k) ? get_water_hgt_nocheck(k) : groundwater; }
	sint8 get_water_hgt_nocheck(koord k) const { return water_hgts[k.x + (sint32)k.y * cached_grid_size.x]; }
	// Every square's water height, row by row (square x, y at x + y * width),
	// for a walk over many squares in their order.
	const sint8 *get_water_hgts() const { return water_hgts; }
	void set_water_hgt(koord k, sint8 h)
	{
		if(is_within_limits(k)) {
			water_hgts[k.x + (sint32)k.y * cached_grid_size.x] = h;
			// The season pass passes over squares it knows unchanged.
			if(season_reports_wanted) {
				season_square_changed(k);
			}
		}
	}

	// The climate of a tile's square; water off the map.
	climate get_climate(koord k) const
	{
		const planquadrat_t *square = access(k);
		return square ? square->get_climate() : water_climate;
	}
	// The low three bits of the square's climate byte become the climate;
	// nothing off the map.
	void set_climate(koord k, climate cl)
	{
		if(planquadrat_t *square = access(k)) {
			square->set_climate(cl);
		}
	}

	// Runs a band function over the whole map (or its grid points, with
	// XY_LOOP_GRID) in bands of rows on env_t::num_threads threads; the
	// calling thread runs the last band. The synchronised random generator
	// refuses to draw meanwhile.
	// With `after`, each chunk runs it on its thread right after `function`,
	// before the thread's next chunk; chained, the chunks that wait for the
	// chunk may start meanwhile: after-work must not touch what they read or
	// write.
	void world_xy_loop(xy_loop_func function, uint8 flags, xy_loop_func after = nullptr);
	// Starts the pass's worker threads for env_t::num_threads if they are
	// not running, and hands `step` to one of them: it runs `step(context)`
	// again and again, beside the calling thread, until the step returns
	// false or the next world_xy_loop (or world_threads_early_end) ends it;
	// either waits for the step under way. Other work handed over this way
	// ends first. False, and nothing runs, without worker threads (a single
	// thread).
	static bool world_threads_early(bool (*step)(void *), void *context);
	static void world_threads_early_end();

	// --- heights, slopes and climates ---
	// The lowest and highest of a tile's four corners; corners off the grid
	// read as the groundwater level.
	sint8 min_hgt(koord k) const;
	sint8 max_hgt(koord k) const;
	// The same for a tile on the map.
	sint8 min_hgt_nocheck(koord k) const;
	sint8 max_hgt_nocheck(koord k) const;
	// The slope of the four grid corners; flat off the map.
	slope_t::type calc_natural_slope(koord k) const;
	// The slope and height (through `height`) a tile would take if it
	// followed its neighbours; 0 with the height untouched off the map or
	// on a square without ground.
	slope_t::type recalc_natural_slope(koord k, sint8 &height) const;
	// The corner heights (south-west, south-east, north-east, north-west)
	// of the 8 neighbours in koord::neighbours order.
	void get_neighbour_heights(koord k, sint8 heights[8][4]) const;
	// Every tile of the area lies at or below its water height; an empty
	// area is water, one reaching off the map is not.
	bool is_water(koord pos, koord size) const;
	// The area can take a building of the allowed climates; on failure the
	// failing row goes to last_y (when given).
	bool square_is_free(koord pos, sint16 w, sint16 h, int *last_y, climate_bits cl) const;
	// All places where such an area is free, skipping the part of an older,
	// smaller map (old_x, old_y); a new list the caller owns.
	slist_tpl<koord> *find_squares(sint16 w, sint16 h, climate_bits cl, sint16 old_x, sint16 old_y) const;
	// The climate of a tile from its height; with recalc also the
	// transitions of the tile and its neighbours.
	void calc_climate(koord k, bool recalc);
	// The corner transition flags of a tile and its ground image.
	void recalc_transitions(koord k);
	void recalc_transitions_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// The transitions of every square, on the map pass's threads.
	void recalc_all_transitions();
	void copy_transition_squares_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// Fills the height-to-climate table from the climate borders.
	void init_height_to_climate();
	// The climate of land h above the groundwater level (1..127).
	climate get_climate_at_height(sint16 h) const { return h >= 0 && h < 128 ? (climate)(height_to_climate[h] & 7) : arctic_climate; }
	// Raises a grid point to h and its surroundings as far as needed so
	// that no corner lies more than a step below its neighbour.
	void raise_grid_to(sint16 x, sint16 y, sint8 h);
	// Lowers one tile to the wanted corner heights (south-west, south-east,
	// north-east, north-west) where they lie below the present ones; the sum
	// of the height changes.
	int lower_to(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw);
	// Lowers a grid point to h and its surroundings to at most h + 2.
	void lower_grid_to(sint16 x, sint16 y, sint8 h);

	// One change of the land height, collected tile by tile: the wanted
	// corner heights (south-west, south-east, north-east, north-west) of
	// every tile the change reaches. Nothing is changed until every tile has
	// been checked.
	class terraformer_t
	{
	public:
		struct node_t
		{
			sint16 x, y;
			sint8 h[4];
			uint8 changed;  // the pass bits (1, 2) still to process
			// By x, then y.
			static bool comp(const node_t &a, const node_t &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
		};

		explicit terraformer_t(karte_t *welt) : welt(welt) {}

		void add_raise_node(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) { add_node(true, x, y, hsw, hse, hne, hnw); }
		void add_lower_node(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) { add_node(false, x, y, hsw, hse, hne, hnw); }
		// Inserts a tile or merges the heights further in the direction of
		// the change into its node; off the map nothing happens.
		void add_node(bool raise, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw);
		// Spreads the change to the neighbours until no tile is too steep.
		void iterate(bool raise);
		// Null when every tile may change, else the first refusal ("" has
		// no message).
		const char *can_raise_all(const player_t *player, bool keep_water) const;
		const char *can_lower_all(const player_t *player) const;
		// Applies every node; the sum of the height changes.
		int raise_all();
		int lower_all();

		const vector_tpl<node_t> &get_nodes() const { return nodes; }

	private:
		vector_tpl<node_t> nodes;
		uint8 actual_flag = 1;
		bool ready = false;
		karte_t *welt;
	};

	// Add the neighbour nodes that changing this tile to the corners needs.
	void prepare_raise(terraformer_t &digger, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw);
	void prepare_lower(terraformer_t &digger, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw);
	// Checks of one tile or square: null allowed, "" refused without a
	// message, else the refusal message.
	const char *can_raise_to(const player_t *player, sint16 x, sint16 y, bool keep_water, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) const;
	const char *can_lower_to(const player_t *player, sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw) const;
	const char *can_raise_plan_to(const player_t *player, sint16 x, sint16 y, sint8 h) const;
	const char *can_lower_plan_to(const player_t *player, sint16 x, sint16 y, sint8 h) const;
	// Only natural land or water without way, stop or objects other than
	// trees, the cursor, clouds and ground objects may change height.
	bool is_plan_height_changeable(sint16 x, sint16 y) const;
	// Raises one tile to the wanted corners where they lie above the
	// present ones; the sum of the height changes.
	int raise_to(sint16 x, sint16 y, sint8 hsw, sint8 hse, sint8 hne, sint8 hnw);
	// Raise or lower one grid corner with everything it drags along; the
	// number of changed tiles as counted for costs, 0 with the refusal in
	// err.
	int grid_raise(const player_t *player, koord pos, const char *&err);
	int grid_lower(const player_t *player, koord pos, const char *&err);
	// Makes a tile flat at h and books the cost; false when refused.
	bool flatten_tile(player_t *player, koord k, sint8 h, bool keep_water = false, bool water_by_bottom = false, bool just_check = false);
	bool can_flatten_tile(player_t *player, koord k, sint8 h, bool keep_water = false, bool water_by_bottom = false);
	// Plays a sound with a volume that falls with the distance from the
	// cursor (nothing while the sound switch is off); true when the
	// position lies within 25 tiles of it.
	bool play_sound_area_clipped(koord k, uint16 sound) const;
	// The sound switch: long constructions turn it off so that each of
	// their pieces does not sound on its own.
	void set_sound(bool on) { sound_switch = on; }
	bool is_sound() const { return sound_switch; }

	// The map cursor, the tile marker under the pointer; null while there is
	// none. init and load make the world's own at the invalid position and
	// destroy frees whatever cursor the world holds then.
	zeiger_t *get_zeiger() const { return cursor; }
	void set_zeiger(zeiger_t *z) { cursor = z; }

	// --- creating and enlarging the map ---
	// Throws the old world away and creates a new, paused one from the
	// settings (copied whole); h_field (size x * size y heights, row by
	// row) is read only when the settings name a height-map file.
	void init(settings_t *settings, const sint8 *h_field);
	// Creates a new world of the size of the settings' height-map image, its
	// terrain taken from the image (the user environment's height
	// conversion, the settings' groundwater level). A file that cannot be
	// read leaves the old world untouched and tells the player; false then.
	bool load_heightfield(settings_t *settings);
	// Grows the map to the settings' size: the whole terrain on a world of
	// size 0 x 0, else new land to the east and south of the old map.
	void enlarge_map(const settings_t *settings, const sint8 *h_field);
	// The noise height of a position on a map of the given size, with the
	// settings' rotation and origin (for map previews).
	static sint8 perlin_hoehe(const settings_t *settings, koord k, koord size);
	void perlin_hoehe_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	void create_grounds_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	void cleanup_grounds_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// Smooths the corners of the part beyond an older map of old_x x old_y
	// tiles and gives its tiles slopes and water.
	void cleanup_karte(int old_x, int old_y);
	// Fills closed basins with water level by level; new maps only.
	void create_lakes(int old_x, int old_y);
	// Whether the basin around k can hold water at height h without
	// reaching the map edge; every tile reached is marked 0 in stage and
	// visited (a working array of its own when visited is null).
	bool can_flood_to_depth(koord k, sint8 h, sint8 *stage, sint8 *visited) const;
	// Water height h for every tile whose stage is not -1.
	void flood_to_depth(sint8 h, const sint8 *stage);
	// Tiny water patches become beach, lone desert tiles lose it again.
	void create_beaches(int old_x, int old_y);
	// Founds up to new_cities cities on the new part of the map and grows
	// each to a random size around mean_citizens.
	void distribute_cities(sint32 new_cities, sint32 mean_citizens, sint16 old_x, sint16 old_y);
	// Lays up to `number` rivers from sampled water tiles up to sampled high
	// land with the last configured river type.
	void create_rivers(sint16 number);
	// Joins the towns from old_count on (new_count of them were founded) to
	// the road network, and closes loops where towns would have a long
	// detour; ls shows the progress.
	void build_intercity_roads(uint32 old_count, uint32 new_count, loadingscreen_t &ls);

	// --- map rotation and map-wide passes ---
	// Turns the whole world by a quarter: (x, y) becomes (Y - y, x) with Y
	// the largest y before the turn.
	void rotate90();
	void rotate90_plans(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// Turns the corner transition flags of a tile by a quarter.
	void rotate_transitions(koord k);
	// Recomputes every ground image of the map.
	void update_map();
	void update_map_intern(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// After the underground view changed: every view prepares its tiles
	// again and the world view is redrawn.
	void update_underground();
	// Prepares the squares of new_area that old_area did not cover for the
	// current underground view.
	void prepare_tiles(const rect_t &new_area, const rect_t &old_area);
	// Marks (or unmarks) the grounds at pos.z (else the surface) of a
	// rectangle.
	void mark_area(koord3d pos, koord size, bool mark) const;

	// --- companies ---
	// The company in slot n, or null for an empty slot or a slot beyond 15.
	player_t *get_player(uint8 n) const { return n < MAX_PLAYER_COUNT ? company[n] : nullptr; }
	player_t *get_public_player() const { return company[1]; }
	player_t *get_active_player() const { return active_company; }
	uint8 get_active_player_nr() const { return active_company_nr; }
	// The slot number of a company; 15 for none.
	static uint8 sp2num(const player_t *player);

	// Creates a company of a kind (0 none, 1 human, 2 freight AI, 3 passenger
	// AI, 4 scripted AI) in a free slot 0..14 and records the kind in the
	// settings. Null on success, else the error text.
	const char *init_new_player(uint8 nr, uint8 kind);

	// The tool a company slot has selected (not owned).
	tool_t *get_tool(uint8 nr) const { return nr < MAX_PLAYER_COUNT ? selected_tool[nr] : nullptr; }

	// Removes the company of a slot 0..14 other than the public service;
	// slot 0 then gets a new human company.
	void remove_player(uint8 nr);
	// Company change commands.
	enum { PLAYER_CMD_CREATE = 1, PLAYER_CMD_FREEPLAY = 2, PLAYER_CMD_REMOVE = 3 };
	// Whether a company change is allowed; with exec it is also done.
	// public_unlocked: the requester may act for the public company.
	bool change_player_tool(uint8 cmd, uint8 nr, uint16 param, bool public_unlocked, bool exec);
	// A company change asked for here: through the server in a network game.
	void call_change_player_tool(uint8 cmd, uint8 nr, uint16 param, bool scripted_call);
	// Makes the first company from slot nr upwards (modulo 16) the one
	// played here.
	void switch_active_player(uint8 nr, bool silent);
	// The password hashes entered here for the slots (20 bytes each).
	void store_player_password_hash(uint8 nr, const uint8 (&hash)[20]);
	const uint8 *get_player_password_hash(uint8 nr) const { return password_hash[nr < MAX_PLAYER_COUNT ? nr : 0]; }
	// Forgets them; then exactly the companies with a password are locked.
	void clear_player_password_hashes();
	// The companies' own hashes of slots 0..14, 20 bytes each.
	void rdwr_player_password_hashes(loadsave_t *file);

	// --- tools and the command queue ---
	// Selects a tool for a company: here, or through the server when its
	// init changes the shared game.
	void set_tool(tool_t *tool, player_t *player);
	void local_set_tool(tool_t *tool, player_t *player);
	// The active company's new tool shapes the cursor; the cursor keeps its
	// tile when the tool accepts it, else it leaves the map.
	void shape_cursor(const tool_t *tool);
	// The active company's selected tool shapes the cursor, which then goes
	// to `pos`.
	void reshape_cursor_at(koord3d pos);
	// Runs a tool at a position: null on success (or when sent to the
	// server, then suspended is true), "" for a refusal without message,
	// else the error key.
	const char *call_work(tool_t *tool, player_t *player, koord3d pos, bool &suspended);

	// Files a world command after every queued one whose sync step is not
	// greater; the queue owns it.
	void command_queue_append(network_world_command_t *cmd) const;
	void clear_command_queue() const;
	// The sync step of the first queued command; 0xFFFFFFFF when none is.
	uint32 get_next_command_step();
	// The network part of a pass of the main loop; lag: the loop's lag
	// accumulator (ms).
	void process_network_commands(sint32 *lag);
	// Runs one due command after the checks of its kind.
	void do_network_world_command(network_world_command_t *cmd);

	enum { CHECKLIST_COUNT = 64 };
	// The checklist recorded for a sync step (its slot of the ring).
	const checklist_t &get_checklist_at(uint32 step) const { return checklists[step % CHECKLIST_COUNT]; }
	void set_checklist_at(uint32 step, const checklist_t &chk) { checklists[step % CHECKLIST_COUNT] = chk; }
	// The check values of the world as it is now.
	checklist_t generate_checklist() const;
	void clear_checklists();

	void set_map_counter(uint32 counter);
	uint32 generate_new_map_counter() const;
	uint32 get_sync_steps_barrier() const { return sync_steps_barrier; }

	// Makes this game a server (start) or single play again.
	void switch_server(bool start, bool easy);
	// Pauses or resumes every instance at a sync step.
	void network_game_set_pause(bool pause, uint32 sync_step);
	// Leaves a network game after losing synchronisation.
	void network_disconnect();

	// --- convoys, cities, factories ---
	const vector_tpl<convoihandle_t> &convoys() const { return convoy_list; }
	// Appends a bound convoy unless it is listed already.
	void add_convoi(convoihandle_t cnv);
	// Takes out its first occurrence, keeping the order of the others.
	void rem_convoi(convoihandle_t cnv);

	const weighted_vector_tpl<stadt_t *> &get_cities() const { return city_list; }
	// Enters a city, weighted by its citizens, and makes it a target of
	// every city.
	void add_city(stadt_t *city);
	// Takes a city out of the world and deletes it; false for a null city
	// or an empty city list.
	bool remove_city(stadt_t *city);
	// The city whose area contains pos (the one with the nearest centre when
	// several do), else the city with the nearest centre; null off the map
	// or without cities.
	stadt_t *find_nearest_city(koord pos) const;

	const slist_tpl<fabrik_t *> &get_fab_list() const { return factory_list; }
	// Enters a factory at the front of the list.
	void add_fab(fabrik_t *fab);
	// Takes a factory out of the world, unlinks it from stops and the other
	// factories and deletes it; false when it is not in the list.
	bool rem_fab(fabrik_t *fab);

	// Passengers, mail, then every goods a factory produces once, sorted by
	// translated name; rebuilt after factories came or went.
	const vector_tpl<const goods_desc_t *> &get_goods_list();

	// The positions of the map labels, each at most once; the labels keep
	// it.
	slist_tpl<koord> &get_label_list() { return label_list; }
	const slist_tpl<koord> &get_label_list() const { return label_list; }

	// --- attractions and missing descriptors ---
	// The tourist attractions, each weighted by its building's level.
	const weighted_vector_tpl<gebaeude_t *> &get_attractions() const { return attraction_list; }
	// Enters an attraction and makes it a target of every city.
	void add_attraction(gebaeude_t *gb);
	// Takes an attraction out of the list and out of every city's targets.
	void remove_attraction(gebaeude_t *gb);

	// How badly a descriptor that a loaded object names is missed.
	enum missing_level_t {
		NOT_MISSING      = 0,
		MISSING_FACTORY  = 1,
		MISSING_VEHICLE  = 2,
		MISSING_SIGN     = 3,
		MISSING_WAYOBJ   = 4,
		MISSING_BRIDGE   = 5,
		MISSING_BUILDING = 6,
		MISSING_WAY      = 7
	};
	// Records a missing descriptor; a name recorded before keeps its first
	// level.
	static void add_missing_paks(const char *name, missing_level_t level);
	// NOT_MISSING for a name not recorded.
	static missing_level_t get_missing_level(const char *name);
	static uint32 get_missing_paks_count();
	static void clear_missing_paks();

	// The map cannot be stored in this rotation; some buildings would break
	// when stored in it (set by building tiles while they rotate).
	void set_nosave() { nosave = true; }
	void set_nosave_warning() { nosave_warning = true; }
	bool is_nosave() const { return nosave; }
	bool is_nosave_warning() const { return nosave_warning; }

	scenario_t *get_scenario() const { return scenario; }
	// Deletes the current scenario when the new one differs.
	void set_scenario(scenario_t *s);

	// --- frame lists ---
	sync_list_t &get_sync_list_main() { return sync_list_main; }
	sync_list_t &get_sync_list_buildings() { return sync_list_buildings; }
	sync_list_t &get_sync_list_clouds() { return sync_list_clouds; }

	// --- main loop and time ---
	// Columns of the world statistics.
	enum player_cost {
		WORLD_CITIZENS = 0,
		WORLD_GROWTH,
		WORLD_TOWNS,
		WORLD_FACTORIES,
		WORLD_CONVOIS,
		WORLD_CITYCARS,
		WORLD_PAS_RATIO,
		WORLD_PAS_GENERATED,
		WORLD_MAIL_RATIO,
		WORLD_MAIL_GENERATED,
		WORLD_GOODS_RATIO,
		WORLD_TRANSPORTED_GOODS,
		MAX_WORLD_COST
	};
	enum { MAX_WORLD_HISTORY_YEARS = 12, MAX_WORLD_HISTORY_MONTHS = 12 };

	// Sets the clock to tick 0 of January of the settings' starting year,
	// with the month length of the settings, the reference speeds, season
	// and snowline of that date, as a new world starts.
	void reset_clock();
	// Runs the game until stop() or until the month quit_month begins;
	// returns whether the loop was stopped.
	bool interactive(uint32 quit_month);
	// One frame of the fixed-rate network game as interactive runs it: the
	// sync step, the world step when one is due, the new sync step number
	// and its checklist.
	void fixed_rate_frame(uint32 delta_t);
	// One frame: with sync, game time advances by delta_t and the frame
	// lists move; with display, the screen is drawn.
	void sync_step(uint32 delta_t, bool sync, bool display);
	// One simulation step.
	void step();
	// Restarts the frame and step timing for the current step mode.
	void reset_timer();
	// The user just acted: the frame time stops growing from idleness.
	void reset_interaction();
	// Adapts the frame time after a drawn frame.
	void update_frame_sleep_time();
	// Changes the speed of game time; leaves pause and fast forward.
	void change_time_multiplier(sint32 delta);
	void set_pause(bool pause);
	bool is_paused() const { return (step_mode & STEP_MODE_PAUSED) != 0; }
	void set_fast_forward(bool ff);
	bool is_fast_forward() const { return step_mode == STEP_MODE_FAST_FORWARD; }
	// What the frame timing measured: the idle time per frame (ms), the
	// frame rate in sixteenths of a frame per second and the simulation
	// steps per second in tenths.
	uint32 get_idle_time() const { return idle_time; }
	uint32 get_measured_fps() const { return measured_fps; }
	uint32 get_measured_step_rate() const { return measured_step_rate; }
	// Ends the loop; quit: the program ends after it.
	void stop(bool quit);
	// Tells the server list about this server: 0 it started or loaded a
	// game, 1 a periodic or changed state, 2 it stops. Nothing unless this
	// instance is a server with announcements switched on.
	void announce_server(int status);
	bool is_loop_finished() const { return finish_loop; }

	// --- calendar and statistics ---
	void new_month();
	void new_year();
	// Recomputes the current month's and year's statistics.
	void update_history();
	// Adds to the current month and year of a statistics column.
	void buche(sint64 amount, player_cost column);
	// Runs n month changes, then restarts the timer.
	void step_month(sint16 n = 1);
	// Jumps a year ahead without month changes.
	void step_year();
	// Reference speeds, timeline news and the city road of the date.
	void recalc_average_speed();
	// Season and snowline for the current time; with set_pending the
	// seasonal images are renewed over the next steps.
	void recalc_season_snowline(bool set_pending);
	// Row 0 is the current month (year), up to row 11.
	sint64 get_finance_history_month(int row, int column) const { return world_history_month[row][column]; }
	sint64 get_finance_history_year(int row, int column) const { return world_history_year[row][column]; }
	// The whole tables, row by row, twelve columns each (charts read them in
	// place).
	const sint64 *get_finance_history_month() const { return &world_history_month[0][0]; }
	const sint64 *get_finance_history_year() const { return &world_history_year[0][0]; }
	sint32 get_average_speed(waytype_t wt) const;
	uint8 get_season_change_pending() const { return (uint8)season_change_pending; }
	uint8 get_snowline_change_pending() const { return (uint8)snowline_change_pending; }
	uint32 get_season_tile_pos() const { return season_tile_pos; }
	const way_desc_t *get_city_road() const { return city_road; }
	// The autosave file of a month (0..11) of the year.
	static std::string autosave_name(sint32 month);
	// Writes the game to a file in a stream mode (loadsave_t::mode_t) and
	// savegame version text; false when it could not be written. Not silent:
	// success is shown and the file becomes the settings' file name.
	bool save(const char *filename, int savemode, const char *version, bool silent);
	// Writes the whole game into an open stream.
	void save(loadsave_t *file, bool silent);
	// Replaces this world by the game of a savegame file; false (with a
	// window and a log line) when it could not be read. A file damaged after
	// reading began leaves an empty world.
	bool load(const char *filename);
	// The text (a translation key) of the last load that failed; empty after
	// a load that succeeded.
	const std::string &get_load_error() const { return load_error; }
	// Reads the whole game from an open stream into this world, which it
	// clears first. Null on success, else the error text.
	const char *load(loadsave_t *file);
	// Finishing pass of loading over a band of squares (world_xy_loop).
	void plans_finish_rd(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// The season table learning the blocks wholly in a chunk of the
	// finishing pass, after the pass made them (its after-work).
	void season_learn_chunk(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// The season table learning the blocks of a band (world_xy_loop).
	void season_learn_band(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max);
	// The map position of the main view that a savegame stores.
	koord get_saved_view() const { return saved_view; }
	void set_saved_view(koord k) { saved_view = k; }
	// Names of descriptors the last load missed, one per line, severe ones
	// first.
	static std::string missing_paks_text();

	// --- speed records and news ---
	sint32 get_record_speed(waytype_t wt) const;
	// A convoy reached a speed at a place.
	void notify_record(convoihandle_t cnv, sint32 max_speed, koord pos);
	records_t *get_records() const { return records; }
	message_t *get_message() const { return msg; }

	// --- time ---
	uint32 get_ticks() const { return ticks; }
	// Months since year 0: year * 12 + month.
	uint32 get_current_month() const { return current_month; }
	// The month descriptors' introduction and retirement are checked
	// against: 0 (no check) with the timeline off.
	uint16 get_timeline_year_month() const { return settings.get_use_timeline() ? (uint16)current_month : 0; }
	// The same for the running world; 0 while there is none.
	static uint16 world_timeline_month() { return world ? world->get_timeline_year_month() : 0; }
	sint32 get_last_month() const { return month; }
	sint32 get_last_year() const { return year; }
	uint8 get_season() const { return season; }
	uint32 ticks_per_world_month_bits() const { return ticks_per_month_bits; }
	uint32 ticks_per_world_month() const { return ticks_per_month; }
	// The tick count at which the next month begins.
	uint32 get_next_month_ticks() const { return ticks_at_next_month; }
	uint32 get_steps() const { return steps; }
	uint32 get_sync_steps() const { return sync_steps; }
	uint8 get_step_mode() const { return step_mode; }
	sint32 get_time_multiplier() const { return time_multiplier; }
	uint32 get_load_version() const { return load_version; }

	bool is_world_ready() const { return world_ready; }
	bool is_destroying() const { return destroying; }
	bool is_view_dirty() const { return view_dirty; }
	void set_dirty() { view_dirty = true; }

	uint8 get_schedule_counter() const { return schedule_counter; }
	// Counts a schedule change; not while the interactive random mode is on.
	void set_schedule_counter();

	uint32 get_map_counter() const { return map_counter; }

	// The lowest and highest ground on the map; a ground outside the range
	// widens it.
	sint8 get_min_height() const { return min_height; }
	sint8 get_max_height() const { return max_height; }
	void widen_height_range(sint8 h)
	{
		if(h < min_height) {
			min_height = h;
		}
		else if(h > max_height) {
			max_height = h;
		}
	}
	koord3d get_two_click_start() const { return two_click_start; }
	// The start of a two-click action, shown by the status bar.
	void set_two_click_start(koord3d k) { two_click_start = k; }

	// The world view's position and its conversion of map positions to
	// screen pixels; the world owns it.
	viewport_t *get_viewport() const { return viewport; }
	// The world view every drawn frame shows and the handler of the input
	// of a running game; the start-up creates them for the world and owns
	// them (null in worlds without a screen).
	main_view_t *get_view() const { return view; }
	void set_view(main_view_t *v) { view = v; }
	interaction_t *get_eventmanager() const { return eventmanager; }
	void set_eventmanager(interaction_t *e) { eventmanager = e; }
	// The view changed: the next frame redraws the whole view.
	void clear_view_dirty() { view_dirty = false; }
	// The world view's background must be cleared.
	bool is_background_dirty() const { return background_dirty; }
	void set_background_dirty() { background_dirty = true; }
	void clear_background_dirty() { background_dirty = false; }
	// The mouse moved without a button: notes the time, and ambient sounds
	// wait 13 s again.
	void reset_mouse_rest();

private:
	// The stretches of the world record that saving and loading share field
	// for field: the clock (ticks, month, year) and the world statistics.
	void rdwr_clock(loadsave_t *file);
	void rdwr_statistics(loadsave_t *file);

	settings_t settings;

	// Tiles in x and y, the largest coordinates, the larger side.
	koord cached_grid_size;
	koord cached_size;
	sint32 cached_size_max;

	tool_t *selected_tool[MAX_PLAYER_COUNT];

	bool view_dirty;
	bool destroying;
	bool squares_to_process_end = false;
	uint8 loaded_rotation;

	uint32 mouse_rest_since;
	uint32 ambient_sound_wait;
	bool sound_switch = true;

	// The map cannot be stored in this rotation; or only with broken
	// buildings.
	bool nosave;
	bool nosave_warning;

	sint8 groundwater;
	sint16 snowline;
	sint8 season_change_pending;
	sint8 snowline_change_pending;

	vector_tpl<convoihandle_t> convoy_list;
	slist_tpl<fabrik_t *> factory_list;
	// The produced goods; empty when it must be rebuilt.
	vector_tpl<const goods_desc_t *> produced_goods_cache;
	slist_tpl<koord> label_list;
	weighted_vector_tpl<stadt_t *> city_list;
	// While loading: the list weights of the cities as the file holds them.
	vector_tpl<uint32> loaded_city_weights;
	// While loading: the frame list as the file names its objects.
	struct loaded_sync_entry_t
	{
		uint8 kind;        // SYNC_REF_*
		uint16 convoy;
		koord3d pos;
		uint8 index;       // in the ground's object list
		uint8 obj_type;
		uint64 since_step;
		uint64 until_wake;
	};
	vector_tpl<loaded_sync_entry_t> loaded_sync_order;
	// The frame list's order and times in a savegame (branch 21 on); false
	// when the file's list is damaged.
	bool rdwr_sync_order(loadsave_t *file);
	// Puts the loaded frame list into the order the file names.
	void restore_sync_order();
	// While loading: the positions of the attractions in the file's order.
	vector_tpl<koord3d> loaded_attraction_order;
	// Puts the loaded attractions into the order the file names.
	void restore_attraction_order();
	weighted_vector_tpl<gebaeude_t *> attraction_list;

	sint64 last_month_citizens;
	sint64 world_history_year[12][12] = {};
	sint64 world_history_month[12][12] = {};

	// Row-major squares, the corner heights ((x + 1) * (y + 1)) and the
	// water height of every tile.
	planquadrat_t *plan;
	sint8 *grid_hgts;
	sint8 *water_hgts;

	player_t *company[MAX_PLAYER_COUNT];
	// Bit n is set while slot n holds a company. Whatever sets or clears a
	// slot calls note_companies() afterwards, so the step passes over the
	// empty slots at once.
	uint32 company_slots = 0;
	void note_companies();
	player_t *active_company;
	uint8 active_company_nr;
	// The company played before leaving a network game.
	uint8 last_active_player_nr;
	// The password hashes entered here, per slot.
	uint8 password_hash[MAX_PLAYER_COUNT][20];

	// The world commands waiting for their sync step, by step, owned.
	static slist_tpl<network_world_command_t *> command_queue;
	// The lockstep check values of the last 64 sync steps.
	checklist_t checklists[CHECKLIST_COUNT];
	// A server's message to its clients after a frame: a check, or a step
	// command. delay: how late the frame ran (ms).
	void send_step_or_check(sint64 delay, uint32 frames_per_step);

	uint8 schedule_counter;

	uint32 ticks;
	uint32 ticks_at_last_step;
	uint32 ticks_at_next_month;
	sint32 time_multiplier;
	uint8 step_mode;
	uint32 sync_steps;
	uint32 sync_steps_barrier;
	uint8 network_frame_count;
	uint32 fixed_frame_time;
	uint32 measured_fps;
	uint32 measured_step_rate;
	uint32 frame_end_times[32] = {};
	uint32 step_marks[32] = {};
	uint8 frame_ring_index;
	uint32 last_interaction;
	uint32 next_step_time;
	uint32 idle_time;

	uint32 current_month;
	sint32 month;
	sint32 year;
	uint8 season;
	uint32 steps;

	bool world_ready;
	bool finish_loop;

	scenario_t *scenario;

	// Reference speeds: road, track, water, air, monorail, maglev, tram,
	// narrow gauge.
	sint32 average_speed[8] = {};
	uint32 season_tile_pos;
	uint32 map_counter;

	sint8 world_maximum_height;
	sint8 world_minimum_height;
	uint32 server_last_announce;
	// The playing clients at the last step, to announce a change.
	uint32 last_announced_clients;
	// The highest and lowest ground on the map.
	sint8 max_height;
	sint8 min_height;

	koord3d two_click_start;

	viewport_t *viewport = nullptr;
	main_view_t *view = nullptr;
	interaction_t *eventmanager = nullptr;
	bool background_dirty = true;

	uint32 ticks_per_month_bits;
	uint32 ticks_per_month;
	uint32 load_version;
	std::string load_error;

	const way_desc_t *city_road;
	koord saved_view;
	// The seasonal image pass over the squares, part of every step.
	void season_pass();
	// One square of the season pass, as a full check of it would leave it.
	void season_walk_square(uint32 i, bool season_change, bool snowline_change, sint16 line, uint8 world_season, sint32 month_of_year);
	// Tells the loop whether a step is due.
	bool step_due(uint32 now) const { return (sint32)(now - next_step_time) >= 0; }
	void step_with_random_mode();
	// The step; it paces itself by a clock reading of its own, or by the
	// main loop's (fast forward, where the loop read the clock just before).
	void run_step(bool loop_clock_given, uint32 loop_clock);
	// What the step's last recalculation of season and snowline was made
	// from and what it left; the step recalculates only when one of them is
	// different.
	struct snowline_made_t
	{
		uint32 tick_part;   // the ticks in the snowline's steps of the month
		sint32 month;
		uint32 month_bits;
		sint16 summer, winter;
		uint8 season;
		sint16 snowline;
		bool operator==(const snowline_made_t &) const = default;
	};
	snowline_made_t snowline_made{ 0, -1, 0, 0, 0, 0, 0 };

	message_t *msg;
	records_t *records;

	sync_list_t sync_list_main;
	sync_list_t sync_list_buildings;
	sync_list_t sync_list_clouds;

	// The settings of the map being created, for the band functions.
	const settings_t *creation_settings = nullptr;
	// The noise coordinates of enlarging count from the old size.
	sint16 creation_old_x = 0;
	sint16 creation_old_y = 0;
	// Climate by height above the groundwater level.
	uint8 height_to_climate[128];
	zeiger_t *cursor;
};

#endif

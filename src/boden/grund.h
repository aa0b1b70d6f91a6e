#ifndef BODEN_GRUND_H
#define BODEN_GRUND_H

// The ground, one level of a map square, and the object list it owns. Its
// kind numbers are written into savegames and never change.

#include <cstddef>
#include <cstring>

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/objlist.h"
#include "../dataobj/ribi.h"
#include "../tpl/hashtable_tpl.h"
#include "../tpl/quickstone_tpl.h"
#include "../utils/freelist.h"
#include "../utils/kelassert.h"
#include "wege/weg.h"

// What the season pass is told (kelseason.h); nothing while it knows
// nothing.
extern bool season_reports_wanted;
void season_square_changed(koord k);
void season_ground_image_changed(koord k);
void season_objects_changed(koord k);

class cbuffer_t;
class depot_t;
class haltestelle_t;
class karte_t;
class loadsave_t;
class planquadrat_t;
class player_t;
class wayobj_t;

typedef quickstone_tpl<haltestelle_t> halthandle_t;

// A ground: one level of one map square (the surface, a bridge deck, a
// tunnel floor, an elevated-way deck, a foundation or water). A square owns
// one or more grounds; the first is its surface ground. A ground owns the
// objects standing on its level, the ways first.
class grund_t
{
public:
	// The kinds; written ahead of every ground in savegames, so the values
	// never change.
	enum typ { boden = 1, wasser = 2, fundament = 3, tunnelboden = 4, brueckenboden = 5, monorailboden = 6 };

	// Bits of `flags`; they are not saved.
	enum flag_values : uint8 {
		no_flags       = 0,
		dirty          = 1,    // the screen area must be redrawn
		is_kartenboden = 2,    // the surface ground of its square
		has_text       = 4,
		marked         = 8,    // previewed by a tool
		draw_as_obj    = 16,   // drawn in the object pass
		is_halt_flag   = 32,   // belongs to a stop
		has_way1       = 64,
		has_way2       = 128
	};

	// The underground view: 0 normal, 1 everything underground, 2 sliced at
	// underground_level.
	enum { ugm_none = 0, ugm_all = 1, ugm_level = 2 };
	static uint8 underground_mode;
	static sint8 underground_level;
	static bool show_grid;

	// The number of ways at the head of the object list, by the two way
	// flags (flags >> 6).
	static const uint8 offsets[4];

	// The tile texts of all grounds, keyed by position (see get_ground_text_key).
	typedef inthashtable_tpl<sint64, char *> text_table_t;

	// The key of a position in the text table: x + y * 2^16 + z * 2^32 as a
	// signed sum, so a ground below height 0 has a negative key.
	static sint64 get_ground_text_key(const koord3d &k)
	{
		return (sint64)k.x + ((sint64)k.y << 16) + (sint64)k.z * ((sint64)1 << 32);
	}
	// The entries of the text table (for tests and the label list).
	static const text_table_t &get_ground_texts() { return ground_texts; }
	// Removes every tile text.
	static void clear_ground_texts();

	// Grounds live in the node pool. Inline, so that each kind's making and
	// deleting give the pool its size as a constant: a load makes and a
	// teardown deletes a ground for every square.
	static void *operator new(size_t size) { return freelist_t::gimme_node(size); }
	static void operator delete(void *p, size_t size) { freelist_t::putback_node(size, p); }

	explicit grund_t(koord3d pos);
	virtual ~grund_t();

	grund_t(const grund_t &) = delete;
	grund_t &operator=(const grund_t &) = delete;

	// --- virtual operations ---
	// Chooses the ground image; with only_snowline only what the snowline
	// or the season changes.
	virtual void calc_image_internal(bool only_snowline) = 0;
	virtual void clear_back_image() { back_image = 0; }
	// A translation key.
	virtual const char *get_name() const = 0;
	virtual typ get_typ() const = 0;
	virtual void info(cbuffer_t &buf) const;
	// In its natural state: no way, no stop.
	virtual bool ist_natur() const { return false; }
	virtual bool is_water() const { return false; }
	// The ground record; the square writes the kind ahead of it.
	virtual void rdwr(loadsave_t *file);
	// Saving: land or water without text or way as its square writes it,
	// its type number followed by its record, in one piece where the
	// stream's buffer has room; false, with nothing written, for any other
	// ground, file or stream. `square` is the ground's square; with
	// `ends_square` the square's end mark follows too.
	bool save_plain(loadsave_t *file, const planquadrat_t &square, bool ends_square);
	// Loading: the first ground of `square`, the map's square at k, where
	// the stream's buffer holds its type number and a plain land or water
	// record whole, made and read as the square's general path makes and
	// reads it; null, with nothing read, for any other ground or stream.
	// Only while a world is there, for a square without grounds yet, from a
	// file of version 112007 on being loaded: the caller tests those (the
	// world's loop once for the map). `grid_at` and `water_at`, when
	// given, are k's own cells of the world's height grid and water
	// heights, which the caller knows to lie inside the map; without them
	// the world's setters are used.
	static grund_t *read_plain_surface(loadsave_t *file, planquadrat_t *square, koord k, sint8 *grid_at = nullptr,
		sint8 *water_at = nullptr);
	// read_plain_surface's work, inline in it and in the square's reading of
	// a single plain ground (both in grund.cc): the load's loop then calls
	// one function a square, with one frame for the whole record.
	// `size` is the world's size, which a loop over the map reads once.
	static inline grund_t *read_plain_surface_inline(loadsave_t *file, planquadrat_t *square, koord k, koord size,
		sint8 *grid_at, sint8 *water_at);
	virtual void rotate90();
	// The directions of the way of that waytype on this ground (those its
	// signs leave open, or all it is built in); none without such a way.
	virtual ribi_t::ribi get_weg_ribi(waytype_t wt) const
	{
		const weg_t *w = get_weg(wt);
		return w ? w->get_ribi() : (ribi_t::ribi)ribi_t::none;
	}
	virtual ribi_t::ribi get_weg_ribi_unmasked(waytype_t wt) const
	{
		const weg_t *w = get_weg(wt);
		return w ? w->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::none;
	}
	// Vertical pixel offset of the ways.
	virtual sint8 get_weg_yoff() const { return 0; }
	// The slope the ways on this ground follow.
	virtual slope_t::type get_weg_hang() const { return slope; }

	// The images of all objects, then the ground's own.
	void calc_image();

	// --- position, slope, image ---
	const koord3d &get_pos() const { return pos; }
	// The setters tell the season pass, which passes over squares it
	// knows unchanged.
	void set_pos(koord3d p)
	{
		if(season_reports_wanted) {
			season_square_changed(pos.get_2d());
			season_square_changed(p.get_2d());
		}
		pos = p;
	}
	sint8 get_hoehe() const { return pos.z; }
	void set_hoehe(sint8 h)
	{
		if(season_reports_wanted) {
			season_square_changed(pos.get_2d());
		}
		pos.z = h;
	}

	slope_t::type get_grund_hang() const { return slope; }
	void set_grund_hang(slope_t::type s)
	{
		if(season_reports_wanted) {
			season_square_changed(pos.get_2d());
		}
		slope = s;
	}

	// The image; for water the depth level instead.
	image_id get_image() const { return image; }
	void set_image(image_id i)
	{
		if(season_reports_wanted && i != image) {
			season_ground_image_changed(pos.get_2d());
		}
		image = i;
		set_flag(dirty);
	}
	sint8 get_back_image_code() const { return back_image; }
	void set_back_image_code(sint8 b) { back_image = b; }

	// --- flags ---
	void set_flag(flag_values f) { flags |= f; }
	void clear_flag(flag_values f) { flags &= (uint8)~f; }
	bool get_flag(flag_values f) const { return (flags & f) != 0; }

	// True when this is the surface ground of its square.
	bool ist_karten_boden() const { return (flags & is_kartenboden) != 0; }
	bool ist_bruecke() const { return get_typ() == brueckenboden; }
	bool ist_tunnel() const { return get_typ() == tunnelboden; }
	bool hat_wege() const { return (flags & (has_way1 | has_way2)) != 0; }
	bool has_two_ways() const { return (flags & has_way2) != 0; }

	// The slope and height as drawn: the sliced underground view shows a
	// ground above the slice (or a tunnel mouth at it) flat, and no ground
	// higher than the slice.
	// Inline: the finishing pass of a load asks for them of up to 17
	// grounds per ground.
	slope_t::type get_disp_slope() const
	{
		if(underground_mode == ugm_level &&
			(pos.z > underground_level || (ist_tunnel() && ist_karten_boden() && pos.z == underground_level))) {
			return slope_t::flat;
		}
		return slope;
	}
	sint8 get_disp_height() const
	{
		return underground_mode == ugm_level && pos.z > underground_level ? underground_level : pos.z;
	}

	// The back wall image of the code's left (leftback) or right part; no
	// image without a wall.
	image_id get_back_image(bool leftback) const;
	// The walls and fences at the back edges from the display height and
	// slope, and whether they may hide grounds behind (draw_as_obj).
	void calc_back_image(sint8 hgt, slope_t::type slope_this);

	// What the grounds west, north-west and north of a square offer the
	// look of calc_back_image along the north-west diagonal, in screen
	// pixels at each of the three places a step of the look compares (see
	// grund_display.cc): the same for every ground that looks back past
	// the square, so a pass that finishes the map in order notes it once a
	// square and the look reads one entry a step instead of three grounds.
	struct diagonal_limits_t
	{
		sint16 at[3];
		// Open water of height h, the square's only ground, once the pass
		// finished it: open_water_mark + h, a value no other note of the
		// square leaves here (0, or a height in pixels at a step of up to
		// 64).
		sint16 water;
	};
	static constexpr sint32 open_water_mark = 0x6000;
	// The height of the open water a square's note tells, any value outside
	// sint8's where it tells none.
	static sint32 noted_open_water(const diagonal_limits_t &noted) { return noted.water - open_water_mark; }
	// Notes the square's only ground, finished, as open water of height h.
	static void note_open_water(diagonal_limits_t &noted, sint8 h) { noted.water = (sint16)(open_water_mark + h); }
	// Whether the limits fit their entries: heights of every sint8 level
	// at the pakset's height step, outside the sliced and underground views.
	static bool diagonal_limits_apply();
	// The limits of the square k (`square`, on a map of width map_w) from
	// the grounds before it, as they are now.
	static void note_diagonal_limits(diagonal_limits_t &noted, const planquadrat_t *square, koord k, sint32 map_w);
	// Those of a square whose grounds west, north-west and north are flat
	// at height h.
	static void note_level_limits(diagonal_limits_t &noted, sint8 h, sint32 height_step)
	{
		// One store of the three places' height (and of the water's place,
		// which open water overwrites).
		const uint64 g = (uint16)(sint16)(h * height_step);
		const uint64 all = g * 0x0001000100010001ull;
		static_assert(sizeof(diagonal_limits_t) == sizeof(all), "the limits are one word");
		std::memcpy(&noted, &all, sizeof(all));
	}
	// calc_back_image outside the sliced and underground views for land
	// or water (`water`) without ways at its square (`square`, in the
	// world's array of squares), where the limits of every square before
	// this one on the map are noted in `limits` (this ground's square's
	// entry of an array of the map's squares, rows the map's width apart):
	// the look reads them, and this square's own are noted.
	void calc_back_image_noted(sint8 hgt, slope_t::type slope_this, const planquadrat_t *square, diagonal_limits_t *limits,
		bool water);

	// --- drawing ---
	// Sets the underground view: 1 everything underground, 2 sliced at
	// the level, anything else the normal view. The caller recalculates
	// the images.
	static void set_underground_mode(uint8 mode, sint8 level);
	// Shown by the underground view: grounds below the surface always, the
	// surface only where the view keeps it.
	bool is_shown() const;
	// Visible to walls, way slopes and tunnel checks of the underground
	// view.
	bool is_visible() const;
	// The slope the ways are drawn with.
	slope_t::type get_disp_way_slope() const;
	// Marks the screen area of the ground image dirty.
	void mark_image_dirty();

	// The ground pass of a surface ground.
	void display_if_visible(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num, bool force_grid);
	// Walls, fences, the ground image, transitions, grid and the ways.
	void display_boden(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num, bool force_grid);
	// The earth walls along the south and east edges of the map.
	void display_border(sint16 xpos, sint16 ypos, sint16 raster_tile_width, sint8 clip_num);
	// The object pass of this ground; is_global in the main world view.
	void display_obj_all(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 clip_num) const;
	void display_obj_all_quick_and_dirty(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 clip_num) const;
	// Background objects (with the ways when draw_ways); returns where the
	// vehicles start, 255 when the ground is hidden.
	uint8 display_obj_bg(sint16 xpos, sint16 ypos, bool is_global, bool draw_ways, bool visible, sint8 clip_num) const;
	uint8 display_obj_vh(sint16 xpos, sint16 ypos, uint8 start_offset, ribi_t::ribi ribi, bool ontile, sint8 clip_num) const
	{
		return objlist.display_obj_vh(xpos, ypos, start_offset, ribi, ontile, clip_num);
	}
	void display_obj_fg(sint16 xpos, sint16 ypos, bool is_global, uint8 start_offset, sint8 clip_num) const;
	// The object overlays; the ground counts as drawn afterwards.
	void display_overlay(sint16 xpos, sint16 ypos);

	// The connected ground on the neighbouring square in a single direction;
	// with waytype -1 any ground whose facing edge meets this one's.
	bool get_neighbour(grund_t *&to, waytype_t wt, ribi_t::ribi dir) const;
	// The same for a caller that knows this ground's way leads in dir
	// (built directions, signs ignored); also gives the built directions of
	// the neighbour's way (none with waytype -1), so that a search need not
	// read either way again.
	bool find_neighbour(grund_t *&to, waytype_t wt, ribi_t::ribi dir, ribi_t::ribi &to_dirs) const;
	// The same on `square`, the current world's square next to this ground
	// in dir, which the caller has looked up already (it must not be null).
	// Inline (grund_neighbour.h) for the route search's loop.
	inline bool find_neighbour_on(const planquadrat_t *square, grund_t *&to, waytype_t wt, ribi_t::ribi dir,
		ribi_t::ribi &to_dirs) const;

	// --- ways ---
	// The way of a waytype (any_wt: the first way); null without one. The
	// ways stand first in the list in ascending waytype order. Inline and
	// without a virtual call: every step of every route search asks.
	weg_t *get_weg(waytype_t wt) const
	{
		if(!(flags & has_way1)) {
			return nullptr;
		}
		weg_t *w0 = as_way(objlist.bei(0));
		if(!w0) {
			return nullptr;
		}
		const waytype_t wt0 = w0->get_way_waytype();
		if(wt0 == wt || (wt == any_wt && wt0 > 0)) {
			return w0;
		}
		if(wt0 > wt || !(flags & has_way2)) {
			return nullptr;
		}
		weg_t *w1 = as_way(objlist.bei(1));
		return w1 && w1->get_way_waytype() == wt ? w1 : nullptr;
	}
	bool hat_weg(waytype_t wt) const { return get_weg(wt) != nullptr; }
	// The first way object along the waytype, a tram line counting as one
	// along track; null without one.
	wayobj_t *get_wayobj(waytype_t wt) const;
	// The lower speed limit of the ways; 0 without way.
	uint16 get_max_speed() const;

	// Puts a new way on the ground in the directions dirs and books its
	// maintenance on the owner; a second way of other waytype gets the level
	// crossing it needs. Returns the cost of the trees and ground objects
	// cleared for it. When a way of that waytype is here already nothing
	// happens, 0 is returned and the caller keeps the way.
	sint64 neuen_weg_bauen(weg_t *weg, ribi_t::ribi dirs, player_t *owner);
	// Adds directions to the way of a waytype; false without one.
	bool weg_erweitern(waytype_t wt, ribi_t::ribi dirs);
	// Deletes the way of a waytype, with ribi_rem also the directions of
	// the neighbours leading here; returns the way type's price, 0 without
	// such a way.
	sint32 weg_entfernen(waytype_t wt, bool ribi_rem);
	// Removes the way of a waytype with its signs, signals, way objects and
	// the city traffic on it, or only the directions not in keep, and books
	// the cost on the company; false when the stop refused to go.
	bool remove_everything_from_way(player_t *player, waytype_t wt, ribi_t::ribi keep);
	// Removes every tree and ground object; returns what that costs (a
	// positive amount), for the caller to book.
	sint64 remove_trees();

	// --- texts ---
	// Copies the text into the table (null removes it); marks the ground
	// and the view dirty. Null on a ground without text changes nothing.
	void set_text(const char *text);
	// Null without text; "undef" when the flag is set but the entry is gone.
	const char *get_text() const;

	// Re-files every text under its rotated position; once after all grounds
	// turned.
	static void finish_rotate90();
	// Re-files every text under the normal form of its key.
	static void enlarge_map(sint16 new_size_x, sint16 new_size_y);

	// --- the stop ---
	// Links the ground to a bound stop; a water place only to a stop that
	// serves ships. Anything else unlinks it.
	void set_halt(halthandle_t halt);
	halthandle_t get_halt() const { return (flags & is_halt_flag) ? this_halt : halthandle_t(); }
	bool is_halt() const { return (flags & is_halt_flag) != 0; }

	// --- objects ---
	// The objects on this ground; the ground owns them.
	objlist_t &obj_liste() { return objlist; }
	const objlist_t &obj_liste() const { return objlist; }
	uint8 obj_count() const { return objlist.get_top(); }
	obj_t *obj_bei(uint8 n) const { return objlist.bei(n); }
	// The depot on this ground: the first object after the ways, when it is
	// one; else null.
	depot_t *get_depot() const;
	bool obj_ist_da(const obj_t *obj) const { return objlist.ist_da(obj); }
	obj_t *suche_obj(obj_t::typ typ) const { return objlist.suche(typ, 0); }
	// Adds an object in drawing order; false when the list is full.
	bool obj_add(obj_t *obj) { return objlist.add(obj); }
	// Takes an object off this ground; false when it is not here.
	bool obj_remove(const obj_t *obj) { return objlist.remove(obj); }
	// The first refusal of an object after the ways to be removed by the
	// company; null when all may go.
	const char *kann_alle_obj_entfernen(const player_t *player) const
	{
		return objlist.kann_alle_entfernen(player, offsets[flags / has_way1]);
	}
	// Moves every object and the way flags of the other ground here.
	void take_obj_from(grund_t *other);
	// Puts the trees of a plain ground into drawing order.
	void sort_trees();

protected:
	static text_table_t ground_texts;

	// With a way flag set, the objects at the head of the list are ways; no
	// run-time type check outside debug builds.
	static weg_t *as_way(obj_t *obj)
	{
		KEL_ASSERT(dynamic_cast<weg_t *>(obj) == obj, "the first objects of a ground with way flags are ways");
		KEL_ASSERT(!obj || static_cast<weg_t *>(obj)->get_way_waytype() == obj->get_waytype(), "a way's waytype field matches its class");
		return static_cast<weg_t *>(obj);
	}

	// Reads the record of a way of a waytype id; null for a record that
	// holds no way. An unknown waytype is a corrupt file.
	weg_t *load_way(loadsave_t *file, sint16 id);
	// Deletes a loaded way that is not placed (its maintenance was never
	// booked).
	static void discard_way(weg_t *weg);
	// A loaded ground of two crossing ways without a crossing gets one.
	void add_loaded_crossing();
	// After the slope was read (ground height z, water height w): the slope
	// made valid for the pakset, the height grid the ground keeps in the
	// files and the water height of its tile. `size` is the world's size,
	// `k` the ground's own tile (the caller's value, not read back).
	void settle_read_slope(karte_t *welt, koord size, koord k, sint8 z, sint8 w, bool water, sint8 *grid_at = nullptr,
		sint8 *water_at = nullptr);

	// The neighbour on the square by the heights of the facing edges, for
	// every ground kind (find_neighbour_on's general case).
	bool find_by_edges(const planquadrat_t *square, grund_t *&to, waytype_t wt, ribi_t::ribi dir,
		ribi_t::ribi &to_dirs) const;

	// Rotates the trees back into drawing order, for every kind.
	void sort_trees_always();

	// calc_back_image's general case, out of line so that its common case
	// costs no frame.
	void calc_back_walls(sint8 hgt, slope_t::type slope_this);

	// The fields after the object list fill the list's tail padding: a
	// ground takes 32 bytes instead of 40, and a map holds one per tile.
	[[no_unique_address]] objlist_t objlist;
	halthandle_t this_halt;
	image_id image;
	koord3d pos;
	slope_t::type slope;
	sint8 back_image;
	uint8 flags;
};

#endif

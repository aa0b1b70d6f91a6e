#ifndef DISPLAY_VIEWPORT_H
#define DISPLAY_VIEWPORT_H

// The conversion between map positions and screen pixels of the world
// view. All coordinate arithmetic wraps in 16 bits.

#include "../keltypes.h"
#include "../dataobj/koord.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/rect.h"
#include "scr_coord.h"
#include "../tpl/quickstone_tpl.h"

class convoi_t;
class grund_t;
class karte_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// The conversion between map positions and screen pixels of the one world
// view, and the view's position on the map. A tile is a diamond tile_size
// pixels wide and tile_size / 2 high; +x goes right-down, +y left-down, and
// each height level raises a tile by tile_size * pak_tile_height_step / 64.
// All coordinate arithmetic wraps in 16 bits.
class viewport_t
{
public:
	viewport_t(karte_t *world, koord view_tile = koord(0, 0), sint16 x_offset = 0, sint16 y_offset = 0);

	// Reads the display size and the tile raster width again.
	void metrics_updated();

	// The view position after a quarter turn of the map.
	void rotate90(sint16 y_size);

	void set_viewport_ij_offset(koord k);
	koord get_viewport_ij_offset() const { return centre_offset; }

	// k relative to the screen's reference point.
	koord get_viewport_coord(koord k) const { return k + screen_to_map_offset; }

	// The screen position of a map position with a pixel offset given for a
	// tile width of 64.
	scr_coord get_screen_coord(koord3d pos, koord off = koord(0, 0)) const;
	// The tile drawn at the screen place of the raised tile.
	koord get_map2d_coord(koord3d pos) const;
	// An offset given for a tile width of 64, scaled: the horizontal part
	// for both coordinates, as the cursor is drawn with it.
	koord scale_offset(koord k) const;

	void change_world_position(koord tile, sint16 x_off = 0, sint16 y_off = 0);
	// Centres on a position; stops following a convoy.
	void change_world_position(koord3d pos);
	// Places the view so that pos with pixel offset off is drawn at sc.
	void change_world_position(koord3d pos, koord off, scr_coord sc);

	// The ground under a screen point, or null; x and y receive the tile
	// (or grid point) found.
	grund_t *get_ground_on_screen_coordinate(scr_coord sc, sint16 &x, sint16 &y, bool grid_coordinates = false) const;
	// The map cursor's position under a screen point; koord3d::invalid for
	// none.
	koord3d get_new_cursor_position(scr_coord sc, bool grid_coordinates) const;

	// Whether a ground shows in the current underground view.
	static bool is_visible(const grund_t *gr);

	// What the view draws for a square whose ground is drawn at (x, y) (its
	// highest ground at y_high, its lowest at y_low), tile size w: half a
	// tile beside it, four tiles above and one and a half below. The view
	// redraws squares by it, so every ground and object image lies within.
	static scr_rect square_footprint(sint32 x, sint32 y_high, sint32 y_low, sint32 w);
	// Marks the footprint of the square at pos for redrawing (an object that
	// goes leaves no flag behind to say where it was drawn).
	void mark_square_dirty(koord3d pos) const;

	koord get_world_position() const { return view_tile; }
	sint16 get_x_off() const { return x_offset; }
	sint16 get_y_off() const { return y_offset; }
	void set_x_off(sint16 x) { x_offset = x; }
	void set_y_off(sint16 y) { y_offset = y; }

	const rect_t &get_prepared_area() const { return prepared_area; }
	void set_prepared_area(const rect_t &r) { prepared_area = r; }
	void clear_prepared_area() { prepared_area.discard_area(); }

	convoihandle_t get_follow_convoi() const { return followed_convoy; }
	void set_follow_convoi(convoihandle_t cnv) { followed_convoy = cnv; }

	karte_t *get_world() const { return world; }
	sint16 get_tile_size() const { return tile_size; }
	sint16 get_display_width() const { return display_width; }
	sint16 get_display_height() const { return display_height; }

private:
	void update_cached_values();
	// qw when display_width / tile_size is odd, else 0.
	sint16 odd_correction() const;
	// A candidate ground under the mouse: visible, and for tunnel and
	// elevated-way grounds something the cursor can stand on.
	bool accept_ground(const grund_t *gr) const;

	rect_t prepared_area;
	karte_t *world;
	koord view_tile;
	sint16 x_offset, y_offset;
	koord centre_offset;
	koord screen_to_map_offset;
	sint16 display_width, display_height, tile_size;
	convoihandle_t followed_convoy;
};

// The ground whose corner is a grid point: points on the far edge belong to
// the tile before them. Null off the map or without ground at pos.z.
grund_t *lookup_gridcoords(const karte_t *world, koord3d pos);

#endif

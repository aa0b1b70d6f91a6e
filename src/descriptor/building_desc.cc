// Building types and their tiles: the images per phase and season, the
// tiles of a layout, rotation and the checksum.

#include "building_desc.h"

#include "../kelworld.h"
#include "../network/checksum.h"
#include "../utils/log.h"


// Maps between a building's layouts and positions and its flat row of tile children, and answers
// questions about images, rotation, costs and checksum on top of that. Tiles are numbered by x
// first, then y, then layout; get_layout and get_offset undo the numbering that find_tile applies.
// Layout numbers pass through adjust_layout first, so callers may ask for more rotations than the
// building has.
uint8 building_tile_desc_t::get_layout() const
{
	if(building == nullptr) {
		return 0;
	}
	const koord s = building->get_size();
	const sint32 per_layout = (sint32)s.x * s.y;
	return per_layout > 0 ? (uint8)(index / per_layout) : 0;
}


koord building_tile_desc_t::get_offset() const
{
	if(building == nullptr) {
		return koord(0, 0);
	}
	const koord s = building->get_size(get_layout());
	if(s.x <= 0 || s.y <= 0) {
		return koord(0, 0);
	}
	// The layout needs no subtraction because the modulo by s.y drops it. If layout 1 measures 3
	// by 2, index 8 gives x = 8 % 3 = 2 and y = (8 / 3) % 2 = 0.
	return koord((sint16)(index % s.x), (sint16)((index / s.x) % s.y));
}


image_id building_tile_desc_t::get_image(uint32 child, uint16 phase, uint16 row) const
{
	const imagelist2d_desc_t *list = get_child<imagelist2d_desc_t>(child);
	if(list == nullptr) {
		return NO_IMAGE;
	}
	const imagelist_desc_t *images = list->get_list(row);
	if(images == nullptr || images->get_count() == 0) {
		return NO_IMAGE;
	}
	// A phase out of range, or one without an image, shows phase 0 instead.
	if(phase != 0 && phase < phases) {
		const image_t *image = images->get_image(phase);
		if(image) {
			return image->imageid;
		}
	}
	return images->get_image_id(0);
}


image_id building_tile_desc_t::get_background(uint16 phase, uint16 row, uint8 season) const
{
	// Each season takes two children, background then foreground: season 1 uses 2 and 3. Only
	// backgrounds have more than one row.
	return get_image(2u * season, phase, row);
}


image_id building_tile_desc_t::get_foreground(uint16 phase, uint8 season) const
{
	return get_image(2u * season + 1, phase, 0);
}


bool building_tile_desc_t::has_image() const
{
	// Only season 0, phase 0 and the lowest row count, so a tile with images just in higher rows
	// is taken as empty.
	return get_background(0, 0, 0) != NO_IMAGE || get_foreground(0, 0) != NO_IMAGE;
}


bool building_desc_t::is_connected_with_town() const
{
	switch(type) {
		case monument:
		case townhall:
		case headquarter:
		case city_residential:
		case city_commercial:
		case city_industrial:
			return true;
		default:
			return false;
	}
}


waytype_t building_desc_t::get_finance_waytype() const
{
	switch(type) {
		case harbour:
		case flat_harbour:
			return water_wt;
		case depot:
		case station:
		case station_extension:
			return (waytype_t)extra_data;
		default:
			return ignore_wt;
	}
}


uint16 building_desc_t::get_mail_level() const
{
	switch(type) {
		case city_commercial:
			return (uint16)(level * 2);
		case city_industrial:
			// Integer division: an industrial building of level 1 has mail level 0, one of level 5
			// has 2.
			return (uint16)(level / 2);
		default:
			return level;
	}
}


uint8 building_desc_t::adjust_layout(uint8 layout) const
{
	// Folds the rotation down to the layouts that exist: with 2 layouts, 7 becomes 3 and then 1.
	// With a single layout, 1 becomes 0 only for a square building; otherwise it stays 1 and
	// find_tile returns null for it.
	if(layout >= 4) {
		if(layouts > 4) {
			return layout;
		}
		layout -= 4;
	}
	if(layout >= 2) {
		if(layouts > 2) {
			return layout;
		}
		layout -= 2;
	}
	if(layout != 0 && layouts <= 1 && size.x == size.y) {
		layout -= 1;
	}
	return layout;
}


const building_tile_desc_t *building_desc_t::find_tile(uint8 layout, sint16 x, sint16 y) const
{
	layout = adjust_layout(layout);
	const koord s = get_size(layout);
	if(x < 0 || y < 0 || layout >= layouts || x >= s.x || y >= s.y) {
		return nullptr;
	}
	// Tiles start at child 2. In a 3 by 2 layout 1, position (2, 0) is tile 2 + 3 * (0 + 2 * 1) =
	// 8, thus child 10.
	return get_child<building_tile_desc_t>(2 + (uint32)x + (uint32)s.x * ((uint32)y + (uint32)s.y * layout));
}


const building_tile_desc_t *building_desc_t::get_tile(uint8 layout, sint16 x, sint16 y) const
{
	const uint8 l = adjust_layout(layout);
	const koord s = get_size(l);
	if(x < 0 || y < 0 || l >= layouts || x >= s.x || y >= s.y) {
		// Where find_tile quietly returns null, a bad request here is reported as a fatal error,
		// with the values as the caller gave them.
		const char *name = get_name();
		dbg->fatal("building_tile_desc_t::get_tile()", "invalid request for l=%d, x=%d, y=%d on building %s (l=%d, x=%d, y=%d)",
			layout, x, y, name ? name : "", layouts, size.x, size.y);
	}
	return find_tile(l, x, y);
}


const building_tile_desc_t *building_desc_t::get_tile(int index) const
{
	if(index < 0 || (uint32)index >= get_tile_count()) {
		return nullptr;
	}
	return get_child<building_tile_desc_t>(2 + (uint32)index);
}


bool building_desc_t::can_rotate() const
{
	if(size.x != size.y && layouts == 1) {
		return false;
	}
	for(sint16 x = 0; x < size.x; x++) {
		for(sint16 y = 0; y < size.y; y++) {
			const building_tile_desc_t *here = find_tile(0, x, y);
			// A quarter turn moves (x, y) to (size.y - 1 - y, x), so in a 2 by 3 building (0, 0)
			// is compared with (2, 0) of layout 1. A square building with one layout is compared
			// with itself, as layout 1 folds to 0; its pattern of empty tiles must then look the
			// same when turned.
			const building_tile_desc_t *turned = find_tile(1, (sint16)(size.y - 1 - y), x);
			const bool here_shows = here && here->has_image();
			const bool turned_shows = turned && turned->has_image();
			if(here_shows != turned_shows) {
				return false;
			}
		}
	}
	return true;
}


sint32 building_desc_t::get_maintenance(const karte_t *world) const
{
	if(maintenance != COST_FROM_SETTINGS) {
		return maintenance;
	}
	// Multiplied in 64 bits so that the product cannot overflow before the final cast.
	return (sint32)((sint64)level * world->get_settings().get_maintenance_building());
}


sint32 building_desc_t::get_price(const karte_t *world) const
{
	// A price set in the building itself wins. Otherwise it is the setting for this type times the
	// level, with the sign turned: level 3 at a setting of -100 costs 300.
	if(price != COST_FROM_SETTINGS) {
		return price;
	}
	const settings_t &s = world->get_settings();
	sint64 cost = 0;
	sint64 factor = level;
	switch(type) {
		case headquarter:
			cost = s.get_cost_multiply_headquarter();
			break;
		case harbour:
		case flat_harbour:
			cost = s.get_cost_multiply_dock();
			break;
		case depot:
			// A depot costs the same at every level.
			factor = 1;
			switch(extra_data) {
				case road_wt: cost = s.get_cost_depot_road(); break;
				case track_wt:
				case monorail_wt:
				case maglev_wt:
				case tram_wt:
				case narrowgauge_wt: cost = s.get_cost_depot_rail(); break;
				case water_wt: cost = s.get_cost_depot_ship(); break;
				case air_wt: cost = s.get_cost_depot_air(); break;
				default: cost = 0; break;
			}
			break;
		case station:
			// For depots and stations extra_data holds the waytype; a station with ignore_wt is
			// priced like a station extension.
			switch(extra_data) {
				case ignore_wt: cost = s.get_cost_multiply_post(); break;
				case road_wt: cost = s.get_cost_multiply_roadstop(); break;
				case track_wt:
				case monorail_wt:
				case maglev_wt:
				case tram_wt:
				case narrowgauge_wt: cost = s.get_cost_multiply_station(); break;
				case water_wt: cost = s.get_cost_multiply_dock(); break;
				case air_wt: cost = s.get_cost_multiply_airterminal(); break;
				default: cost = 0; break;
			}
			break;
		case station_extension:
			cost = s.get_cost_multiply_post();
			break;
		default:
			cost = s.get_cost_multiply_remove_haus();
			break;
	}
	// The settings hold costs as negative amounts.
	return (sint32)(-cost * factor);
}


const skin_desc_t *building_desc_t::get_cursor() const
{
	if((flags & FLAG_HAS_CURSOR) == 0) {
		return nullptr;
	}
	// The cursor is the child right after the last tile, so its place depends on the tile count.
	return get_child<skin_desc_t>(2 + get_tile_count());
}


void building_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_timelined_t::calc_checksum(chk);
	chk->input((uint8)type);
	chk->input(animation_time);
	chk->input(extra_data);
	chk->input(size.x);
	chk->input(size.y);
	chk->input((uint8)flags);
	chk->input(level);
	chk->input(layouts);
	chk->input(enables);
	chk->input(chance);
	chk->input((uint8)climates);
	chk->input(maintenance);
	chk->input(price);
	chk->input(capacity);
	chk->input(allow_underground);
	// Tiles enter only through the positions that show something, not through their pictures, so
	// redrawn graphics with the same empty tiles keep the checksum.
	for(uint8 l = 0; l < layouts; l++) {
		const koord s = get_size(l);
		for(sint16 x = 0; x < s.x; x++) {
			for(sint16 y = 0; y < s.y; y++) {
				const building_tile_desc_t *tile = find_tile(l, x, y);
				if(tile && tile->has_image()) {
					chk->input((sint16)(l + x + y));
				}
			}
		}
	}
}

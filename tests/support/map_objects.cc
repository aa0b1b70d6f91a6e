/*
 * Records what map objects do to the outside: deletions through the window-layer hook, and drawing
 * through replaced renderer function pointers. Those drawers are plain functions, so they write to
 * the static list draw_recorder_t::calls, which is emptied when a recorder starts and when it
 * ends.
 */
#include "support/map_objects.h"

#include <algorithm>


deletion_log_t::deletion_log_t()
{
	// The callback holds this, which is why the log cannot be copied.
	windows.on_close_object_windows = [this](obj_t *obj) { addresses.push_back(obj); };
}


bool deletion_log_t::deleted(const obj_t *o) const
{
	// Compares addresses without touching the object, so o may already be deleted.
	return std::find(addresses.begin(), addresses.end(), (const void *)o) != addresses.end();
}


std::ostream &operator<<(std::ostream &os, const draw_call_t &c)
{
	// Without the cast the sint8 player would print as a character. std::dec undoes the hex mode
	// for later output.
	return os << c.kind << " img " << c.image << " at " << c.x << "," << c.y << " player " << (int)c.player << " colour "
	          << std::hex << c.colour << std::dec << " daynight " << c.daynight;
}


std::vector<draw_call_t> draw_recorder_t::calls;

namespace {

void record_normal(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int, sint8)
{
	// This drawer has no colour argument, so the field is set to 0.
	draw_recorder_t::calls.push_back({ 'n', n, x, y, player, 0, daynight });
}

void record_color(image_id n, sint16 x, sint16 y, sint8 player, int daynight, int, sint8)
{
	draw_recorder_t::calls.push_back({ 'c', n, x, y, player, 0, daynight });
}

void record_blend(image_id n, sint16 x, sint16 y, sint8 player, uint32 colour, int daynight, int, sint8)
{
	draw_recorder_t::calls.push_back({ 'b', n, x, y, player, colour, daynight });
}

}


draw_recorder_t::draw_recorder_t()
{
	saved_normal = display_normal;
	saved_color = display_color;
	saved_blend = display_blend;
	saved_width = current_tile_raster_width;
	display_normal = record_normal;
	display_color = record_color;
	display_blend = record_blend;
	current_tile_raster_width = 64;
	calls.clear();
}


draw_recorder_t::~draw_recorder_t()
{
	display_normal = saved_normal;
	display_color = saved_color;
	display_blend = saved_blend;
	current_tile_raster_width = saved_width;
	calls.clear();
}


std::vector<image_id> draw_recorder_t::images()
{
	std::vector<image_id> ids;
	for(const draw_call_t &c : calls) {
		ids.push_back(c.image);
	}
	return ids;
}


void delete_unplaced(objlist_t &list)
{
	while(obj_t *o = list.remove_last()) {
		// The flag must be set before the delete, because the destructor can look at it.
		o->set_flag(obj_t::not_on_map);
		delete o;
	}
}

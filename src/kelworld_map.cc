// Map-wide operations on the stored map: turning the world by a quarter,
// recomputing every ground image, preparing squares that came into view and
// marking an area of grounds.

#include "kelworld.h"
#include "kelseason.h"
#include "dataobj/scenario.h"
#include "ifc/script_host.h"

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelmesg.h"
#include "bauer/fabrikbauer.h"
#include "boden/grund.h"
#include "dataobj/rect.h"
#include "display/main_view.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"
#include "utils/log.h"


namespace {

// The arrays the parallel rotation pass fills, for the duration of one turn.
planquadrat_t *rotate90_new_plan = nullptr;
sint8 *rotate90_new_water = nullptr;

// Block edge of the rotation pass, strip width of the image pass.
const sint16 ROTATE_BLOCK = 64;
const sint16 IMAGE_STRIP = 128;

sint16 min16(sint32 a, sint32 b) { return (sint16)(a < b ? a : b); }

} // namespace


// --- rotation ----------------------------------------------------------------------

void karte_t::rotate_transitions(koord k)
{
	planquadrat_t *square = access(k);
	if(!square) {
		return;
	}
	const uint8 data = square->get_climate_data();
	const uint8 t = (uint8)(data >> 4);
	if(t == 0) {
		return;
	}
	// Each corner moves on to the next one clockwise, as the slopes do.
	const uint8 turned = (uint8)(((t & 1) << 3) | (t >> 1));
	square->set_climate_data((uint8)((data & 0x0F) | (turned << 4)));
}


void karte_t::rotate90_plans(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	const sint32 rows = cached_grid_size.y;
	const sint32 width = cached_grid_size.x;
	const bool grounds_first = ((loaded_rotation + settings.get_rotation()) & 1) != 0;

	for(sint32 by = y_min; by < y_max; by += ROTATE_BLOCK) {
		const sint16 ey = min16(by + ROTATE_BLOCK, y_max);
		for(sint32 bx = x_min; bx < x_max; bx += ROTATE_BLOCK) {
			const sint16 ex = min16(bx + ROTATE_BLOCK, x_max);
			for(sint32 y = by; y < ey; y++) {
				for(sint32 x = bx; x < ex; x++) {
					const sint32 from = x + y * width;
					const sint32 to = x * rows + (rows - 1 - y);
					planquadrat_t &old_square = plan[from];
					if(grounds_first) {
						for(uint8 i = 0; i < old_square.get_boden_count(); i++) {
							old_square.get_boden_bei(i)->rotate90();
						}
					}
					rotate_transitions(koord((sint16)x, (sint16)y));
					swap(rotate90_new_plan[to], old_square);
					if(!grounds_first) {
						planquadrat_t &moved = rotate90_new_plan[to];
						for(uint8 i = 0; i < moved.get_boden_count(); i++) {
							moved.get_boden_bei(i)->rotate90();
						}
					}
				}
			}
			for(sint32 y = by; y < ey; y++) {
				for(sint32 x = bx; x < ex; x++) {
					rotate90_new_water[x * rows + (rows - 1 - y)] = water_hgts[x + y * width];
				}
			}
		}
	}
}


void karte_t::rotate90()
{
	dbg->message("karte_t::rotate90()", "called");
	// Every instance of a network game must turn alike.
	if(get_random_mode() & INTERACTIVE_RANDOM) {
		dbg->fatal("karte_t::rotate90()", "assertion \"(get_random_mode() & INTERACTIVE_RANDOM) == 0\" failed");
	}
	if(!plan) {
		return;
	}
	// Trees following their block of the season table keep their season.
	season_squares_t::the_table().forget(this);
	// Building tiles report again while they turn.
	nosave = false;
	nosave_warning = false;
	settings.set_rotation((uint8)((settings.get_rotation() + 1) % 4));
	settings.set_size(settings.get_size_y(), settings.get_size_x());

	if(cursor) {
		// The cursor leaves the map; the next move of the mouse places it.
		if(planquadrat_t *square = access(cursor->get_pos().get_2d())) {
			if(grund_t *gr = square->get_boden_in_hoehe(cursor->get_pos().z)) {
				gr->obj_remove(cursor);
			}
		}
		cursor->set_pos(koord3d::invalid);
		cursor->set_flag(obj_t::dirty);
	}
	for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
		if(halt.is_bound()) {
			halt->release_factory_links();
		}
	}

	const sint32 old_x = cached_grid_size.x;
	const sint32 old_y = cached_grid_size.y;
	const size_t tiles = (size_t)old_x * (size_t)old_y;
	rotate90_new_plan = new planquadrat_t[tiles];
	rotate90_new_water = new sint8[tiles];
	world_xy_loop(&karte_t::rotate90_plans, 0);
	planquadrat_t::haltlist_changes++;
	grund_t::finish_rotate90();

	delete[] plan;
	plan = rotate90_new_plan;
	rotate90_new_plan = nullptr;
	delete[] water_hgts;
	water_hgts = rotate90_new_water;
	rotate90_new_water = nullptr;

	// The corners: (x, y) goes to (old_y - y, x), block by block.
	const sint32 old_w = old_x + 1;
	const sint32 new_w = old_y + 1;
	sint8 *new_grid = new sint8[(size_t)old_w * (size_t)new_w];
	for(sint32 by = 0; by < new_w; by += ROTATE_BLOCK) {
		for(sint32 bx = 0; bx < old_w; bx += ROTATE_BLOCK) {
			const sint32 ey = by + ROTATE_BLOCK < new_w ? by + ROTATE_BLOCK : new_w;
			const sint32 ex = bx + ROTATE_BLOCK < old_w ? bx + ROTATE_BLOCK : old_w;
			for(sint32 y = by; y < ey; y++) {
				for(sint32 x = bx; x < ex; x++) {
					new_grid[(old_y - y) + x * new_w] = grid_hgts[x + y * old_w];
				}
			}
		}
	}
	delete[] grid_hgts;
	grid_hgts = new_grid;

	cached_grid_size = koord((sint16)old_y, (sint16)old_x);
	cached_size = koord((sint16)(old_y - 1), (sint16)(old_x - 1));

	// Everything that keeps positions turns with the new largest x.
	const sint16 y_size = cached_size.x;
	for(stadt_t *city : city_list) {
		city->rotate90(y_size);
	}
	for(fabrik_t *fab : factory_list) {
		fab->rotate90(y_size);
	}
	factory_builder_t::init_fab_map(this);
	for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
		if(halt.is_bound()) {
			halt->rotate90(y_size);
		}
	}
	for(player_t *player : company) {
		if(player) {
			player->rotate90(y_size);
		}
	}
	for(koord &pos : label_list) {
		if(pos.x >= 0 || pos.y >= 0) {
			pos = koord((sint16)(y_size - pos.y), pos.x);
		}
	}
	for(convoihandle_t cnv : convoy_list) {
		if(cnv.is_bound()) {
			cnv->rotate90(y_size);
		}
	}
	if(viewport) {
		viewport->rotate90(y_size);
	}
	msg->rotate90(y_size);
	script_host_t::get().map_rotated();
	scenario->rotate90(y_size);
	window_services().rotate_windows(y_size);
	window_services().minimap_rotated(old_x != old_y);

	set_schedule_counter();
	view_dirty = true;
}


// --- images ----------------------------------------------------------------------------

void karte_t::update_map_intern(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	auto calc = [this](sint16 x, sint16 y) {
		const planquadrat_t *square = access_nocheck(koord(x, y));
		for(uint8 i = 0; i < square->get_boden_count(); i++) {
			square->get_boden_bei(i)->calc_image();
		}
	};
	if(((loaded_rotation + settings.get_rotation()) & 1) != 0) {
		// In a turned map consecutive squares of a row lie far apart in the
		// order they were created; strips keep the walk local.
		for(sint32 sx = x_min; sx < x_max; sx += IMAGE_STRIP) {
			const sint16 ex = min16(sx + IMAGE_STRIP, x_max);
			for(sint16 y = y_min; y < y_max; y++) {
				for(sint16 x = (sint16)sx; x < ex; x++) {
					calc(x, y);
				}
			}
		}
	}
	else {
		for(sint16 y = y_min; y < y_max; y++) {
			for(sint16 x = x_min; x < x_max; x++) {
				calc(x, y);
			}
		}
	}
}


void karte_t::update_map()
{
	dbg->message("karte_t::update_map()", "%s", "");
	if(plan) {
		world_xy_loop(&karte_t::update_map_intern, XY_LOOP_CHAINED);
	}
	view_dirty = true;
}


void karte_t::update_underground()
{
	dbg->message("karte_t::update_underground_map()", "%s", "");
	if(view) {
		view->clear_prepared();
	}
	window_services().invalidate_world_views();
	view_dirty = true;
}


void karte_t::prepare_tiles(const rect_t &new_area, const rect_t &old_area)
{
	if(new_area == old_area) {
		return;
	}
	rect_t pieces[4];
	const int count = new_area.fragment_difference(old_area, pieces, 4);
	for(int i = 0; i < count; i++) {
		rect_t r = pieces[i];
		if(r.origin.x == new_area.origin.x) {
			// The squares left of the view reach into it with their walls.
			const sint16 d = min16(new_area.origin.x, 5);
			r.origin.x = (sint16)(r.origin.x - d);
			r.size.x = (sint16)(r.size.x + d);
		}
		if(r.origin.y == new_area.origin.y) {
			const sint16 d = min16(new_area.origin.y, 5);
			r.origin.y = (sint16)(r.origin.y - d);
			r.size.y = (sint16)(r.size.y + d);
		}
		for(sint32 y = r.origin.y; y < r.origin.y + r.size.y; y++) {
			for(sint32 x = r.origin.x; x < r.origin.x + r.size.x; x++) {
				if(const planquadrat_t *square = access(koord((sint16)x, (sint16)y))) {
					square->update_underground();
				}
			}
		}
	}
}


void karte_t::mark_area(koord3d pos, koord size, bool mark) const
{
	for(sint32 y = pos.y; y < pos.y + size.y; y++) {
		for(sint32 x = pos.x; x < pos.x + size.x; x++) {
			const planquadrat_t *square = access(koord((sint16)x, (sint16)y));
			if(!square) {
				continue;
			}
			grund_t *gr = square->get_boden_in_hoehe(pos.z);
			if(!gr) {
				gr = square->get_kartenboden();
			}
			if(!gr) {
				continue;
			}
			if(mark) {
				gr->set_flag(grund_t::marked);
			}
			else {
				gr->clear_flag(grund_t::marked);
			}
			gr->set_flag(grund_t::dirty);
		}
	}
}

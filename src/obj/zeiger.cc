// The map cursor: its images and the tiles it marks.

#include "zeiger.h"

#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"

zeiger_t::zeiger_t(loadsave_t *file) : obj_no_info_t()
{
	rdwr(file);
}


zeiger_t::zeiger_t(koord3d pos_, player_t *player) : obj_no_info_t(pos_)
{
	set_owner(player);
}


void zeiger_t::mark_around(bool mark, bool with_coverage) const
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(get_pos().get_2d()) : nullptr;
	if(plan == nullptr) {
		return;
	}
	const grund_t *gr = plan->get_boden_in_hoehe(get_pos().z);
	if(gr == nullptr) {
		gr = plan->get_kartenboden();
	}
	if(gr == nullptr) {
		return;
	}
	if(with_coverage) {
		if(halthandle_t halt = gr->get_halt(); halt.is_bound()) {
			halt->mark_unmark_coverage(mark);
		}
	}
	welt->mark_area(get_pos() - offset, area, mark);
}


void zeiger_t::change_pos(koord3d k)
{
	if(k == get_pos()) {
		return;
	}
	karte_t *welt = karte_t::world;
	mark_around(false, true);
	if(welt) {
		const koord size = welt->get_size();
		if(get_pos().x >= size.x - 1 || get_pos().y >= size.y - 1) {
			// A cursor in the last row or column may have drawn beyond the map.
			welt->set_dirty();
		}
	}
	mark_image_dirty(image, 0);
	mark_image_dirty(front_image, 0);
	set_flag(dirty);
	set_pos(k);
	if(get_yoff() == TILE_MARKING_YOFF) {
		mark_around(true, env_t::station_coverage_show != 0);
	}
}


void zeiger_t::set_image(image_id i)
{
	mark_image_dirty(image, 0);
	mark_image_dirty(i, 0);
	image = i;
}


void zeiger_t::set_foreground_image(image_id i)
{
	mark_image_dirty(front_image, 0);
	mark_image_dirty(i, 0);
	front_image = i;
}


void zeiger_t::set_area(koord new_area, bool center, koord new_offset)
{
	if(center) {
		new_offset = koord((sint16)(new_area.x / 2), (sint16)(new_area.y / 2));
	}
	if(new_area == area && new_offset == offset) {
		return;
	}
	// Only a cursor on the map marks: one off the map never unmarks again.
	mark_around(false, false);
	area = new_area;
	offset = new_offset;
	mark_around(true, false);
}

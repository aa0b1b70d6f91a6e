// The foundation of a building: raised flat above a slope.

#include "fundament.h"

#include "../kelworld.h"
#include "../descriptor/ground_desc.h"


fundament_t::fundament_t(koord3d pos, slope_t::type s) : grund_t(pos)
{
	if(s != slope_t::flat) {
		// The parameter hides the member, hence this->pos. From height 3 a single slope gives 4, a
		// double one 5; the range test keeps the index inside the table.
		this->pos.z = (sint8)(this->pos.z + ((slope_t::flags[s <= slope_t::max_number ? s : 0] & slope_t::doubles) ? 2 : 1));
	}
	slope = slope_t::flat;
	set_flag(dirty);
}


fundament_t::fundament_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0))
{
	grund_t::rdwr(file);
	// Set after the record, because reading it overwrites the slope.
	slope = slope_t::flat;
}


void fundament_t::lay_grid() const
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr || !welt->is_within_limits(pos.get_2d())) {
		return;
	}
	const koord k = pos.get_2d();
	const koord size = welt->get_size();
	welt->set_grid_hgt(k, pos.z);
	// The grid has one more point than squares in each direction. On a map 64 wide, column 63 also
	// lays point 64, which no square has as its north corner.
	if(k.x == size.x - 1) {
		welt->set_grid_hgt(k + koord(1, 0), pos.z);
	}
	if(k.y == size.y - 1) {
		welt->set_grid_hgt(k + koord(0, 1), pos.z);
	}
	if(k.x == size.x - 1 && k.y == size.y - 1) {
		welt->set_grid_hgt(k + koord(1, 1), pos.z);
	}
}


void fundament_t::calc_image_internal(bool only_snowline)
{
	set_image(ground_desc_t::get_ground_tile(this));
	if(!only_snowline) {
		calc_back_image(get_disp_height(), slope_t::flat);
	}
}

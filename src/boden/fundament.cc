// The foundation of a building: raised flat above a slope.

#include "fundament.h"

#include "../descriptor/ground_desc.h"


fundament_t::fundament_t(koord3d pos, slope_t::type s) : grund_t(pos)
{
	if(s != slope_t::flat) {
		this->pos.z = (sint8)(this->pos.z + ((slope_t::flags[s <= slope_t::max_number ? s : 0] & slope_t::doubles) ? 2 : 1));
	}
	slope = slope_t::flat;
	set_flag(dirty);
}


fundament_t::fundament_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0))
{
	grund_t::rdwr(file);
	slope = slope_t::flat;
}


void fundament_t::calc_image_internal(bool only_snowline)
{
	set_image(ground_desc_t::get_ground_tile(this));
	if(!only_snowline) {
		calc_back_image(get_disp_height(), slope_t::flat);
	}
}

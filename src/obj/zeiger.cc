#include "zeiger.h"

zeiger_t::zeiger_t(loadsave_t *file) : obj_no_info_t()
{
	rdwr(file);
}


zeiger_t::zeiger_t(koord3d pos_, player_t *player) : obj_no_info_t(pos_)
{
	set_owner(player);
}


void zeiger_t::change_pos(koord3d k)
{
	if(k != get_pos()) {
		set_pos(k);
	}
	set_flag(dirty);
}

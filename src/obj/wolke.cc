#include "wolke.h"

#include "../dataobj/loadsave.h"
#include "../utils/log.h"

wolke_t::wolke_t(loadsave_t *file) : obj_no_info_t()
{
	if(!file->is_loading()) {
		dbg->fatal("wolke_t::wolke_t()", "clouds are never saved");
	}
	obj_t::rdwr(file);
	uint32 ignored32 = 0;
	uint16 ignored16 = 0;
	file->rdwr_long(ignored32);
	file->rdwr_short(ignored16);
	file->rdwr_short(ignored16);
	set_flag(not_on_map);
}


void wolke_t::rdwr(loadsave_t *)
{
	dbg->fatal("wolke_t::rdwr()", "clouds are never saved");
}


async_wolke_t::async_wolke_t(loadsave_t *file) : obj_no_info_t()
{
	obj_t::rdwr(file);
	uint32 ignored = 0;
	file->rdwr_long(ignored);
	set_flag(not_on_map);
}


raucher_t::raucher_t(loadsave_t *file) : obj_t()
{
	obj_t::rdwr(file);
	char ignored[128];
	file->rdwr_str(ignored, sizeof(ignored));
	set_flag(not_on_map);
}

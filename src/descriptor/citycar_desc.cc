// The checksum of a city-car kind.

#include "citycar_desc.h"

#include "../network/checksum.h"


void citycar_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_timelined_t::calc_checksum(chk);
	chk->input(chance);
	chk->input(speed);
}

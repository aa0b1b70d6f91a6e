// The checksum of a sign or signal kind.

#include "roadsign_desc.h"

#include "../network/checksum.h"


void roadsign_desc_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_transport_related_t::calc_checksum(chk);
	chk->input(flags);
	chk->input(min_speed);
}

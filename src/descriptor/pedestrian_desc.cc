// The checksum of a pedestrian kind.

#include "pedestrian_desc.h"

#include "../network/checksum.h"


void pedestrian_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(chance);
}

// The checksum of a tree kind.

#include "tree_desc.h"

#include "../network/checksum.h"


void tree_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input((uint8)climates);
	chk->input(chance);
}

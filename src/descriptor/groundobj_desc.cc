// The checksum of a ground-object kind.

#include "groundobj_desc.h"

#include "../network/checksum.h"


// Feeds the kind's stored values into the caller's checksum; name, images and index stay out.
void groundobj_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input((uint8)climates);
	chk->input(chance);
	chk->input(number_of_seasons);
	chk->input(speed);
	chk->input(trees_on_top);
	// The cast keeps the low byte, so a stored 261 enters as 5.
	chk->input((uint8)waytype);
	chk->input(cost);
}

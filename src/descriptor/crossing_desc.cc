// The checksum of a level-crossing kind.

#include "crossing_desc.h"

#include "../network/checksum.h"


// Feeds the dates itself, after the crossing's own values, without calling the base class; the
// sound is left out.
void crossing_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(waytype1);
	chk->input(waytype2);
	chk->input(closed_animation_time);
	chk->input(open_animation_time);
	chk->input(maxspeed1);
	chk->input(maxspeed2);
	chk->input(intro_date);
	chk->input(retire_date);
}

// The names of descriptors, and the checksums of their dates and of the
// transport-related fields.

#include "obj_desc.h"

#include "../network/checksum.h"
#include "text_desc.h"


const char *obj_named_desc_t::get_name() const
{
	const text_desc_t *text = get_child<text_desc_t>(0);
	return text ? text->get_text() : nullptr;
}


void obj_desc_timelined_t::calc_checksum(checksum_t *chk) const
{
	chk->input(intro_date);
	chk->input(retire_date);
}


void obj_desc_transport_related_t::calc_checksum(checksum_t *chk) const
{
	obj_desc_timelined_t::calc_checksum(chk);
	chk->input(maintenance);
	chk->input(price);
	chk->input(wtyp);
	chk->input(topspeed);
	chk->input(axle_load);
}

// Power lines, their sources and consumers.

#include "leitung2.h"

#include "../dataobj/loadsave.h"

uint32 senke_t::payment_timer = 0;


void senke_t::static_rdwr(loadsave_t *file)
{
	if(file->get_version() >= 120004) {
		file->rdwr_long(payment_timer);
		// A damaged file must not leave a period that never ends.
		payment_timer %= 10240;
	}
}

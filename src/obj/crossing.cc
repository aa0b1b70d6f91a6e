// A level crossing on a tile of two crossing ways.

#include "crossing.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../descriptor/crossing_desc.h"
#include "../utils/log.h"


crossing_t::crossing_t(player_t *owner, koord3d pos_, const crossing_desc_t *d, uint8 ns) :
	obj_no_info_t(pos_),
	front_image(NO_IMAGE),
	image(NO_IMAGE),
	way2_ns(ns),
	desc(d)
{
	set_owner(owner);
}


void crossing_t::finish_rd()
{
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	grund_t *gr = square ? square->get_boden_in_hoehe(pos.z) : nullptr;
	weg_t *w1 = gr && desc ? gr->get_weg(desc->get_waytype(0)) : nullptr;
	weg_t *w2 = gr && desc ? gr->get_weg(desc->get_waytype(1)) : nullptr;
	if(!w1 || !w2) {
		dbg->error("crossing_t::finish_rd", "way/ground missing at %i,%i => ignore", pos.x, pos.y);
		return;
	}
	w1->count_sign();
	w2->count_sign();
	way2_ns = w2->get_ribi_unmasked() == ribi_t::northsouth ? 1 : 0;
}

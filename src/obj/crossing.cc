// A level crossing on a tile of two crossing ways.

#include "crossing.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/crossing_desc.h"
#include "../utils/log.h"


crossing_t::crossing_t(player_t *owner, koord3d pos_, const crossing_desc_t *d, uint8 ns) :
	obj_no_info_t(pos_),
	front_image(NO_IMAGE),
	image(NO_IMAGE),
	way2_ns(ns),
	state(0),
	desc(d)
{
	set_owner(owner);
}


crossing_t::crossing_t(loadsave_t *file) :
	obj_no_info_t(),
	front_image(NO_IMAGE),
	image(NO_IMAGE),
	way2_ns(0),
	state(0),
	desc(nullptr)
{
	rdwr(file);
}


void crossing_t::rdwr(loadsave_t *file)
{
	file->start_tag("crossing_t");
	obj_t::rdwr(file);

	// The barriers' state is found again from the vehicles on the tiles.
	uint8 s = file->is_saving() ? 0 : state;
	file->rdwr_byte(s);
	state = s;
	file->rdwr_byte(way2_ns);

	const uint32 v = file->get_version();
	if(v <= 99015) {
		dbg->fatal("crossing_t::rdwr()", "I should be never force to load old style crossings!");
	}
	uint8 wt1 = desc ? (uint8)desc->get_waytype(0) : 0;
	uint8 wt2 = desc ? (uint8)desc->get_waytype(1) : 0;
	file->rdwr_byte(wt1);
	file->rdwr_byte(wt2);
	sint32 speed1 = desc ? desc->get_maxspeed(0) : 999;
	sint32 speed2 = desc ? desc->get_maxspeed(1) : 999;
	if(v >= 110000) {
		file->rdwr_long(speed1);
	}
	if(v >= 110001) {
		file->rdwr_long(speed2);
	}
	if(file->is_loading()) {
		if(v < 110000) {
			speed1 = 999;
		}
		if(v < 110001) {
			speed2 = 999;
		}
		karte_t *welt = karte_t::world;
		const uint16 date = welt && welt->get_settings().get_use_timeline() ? (uint16)welt->get_current_month() : 0;
		desc = crossing_logic_t::get_crossing((waytype_t)wt1, (waytype_t)wt2, speed1, speed2, date);
		if(!desc && date != 0) {
			dbg->warning("crossing_t::rdwr()", "requested for waytypes %i and %i not available, try to load object without timeline",
				wt1, wt2);
			desc = crossing_logic_t::get_crossing((waytype_t)wt1, (waytype_t)wt2, speed1, speed2, 0);
		}
		if(!desc) {
			dbg->fatal("crossing_t::rdwr()", "requested for waytypes %i and %i but nothing defined!", wt1, wt2);
		}
	}
	file->end_tag("crossing_t");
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

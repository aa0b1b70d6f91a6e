// A level crossing on a tile of two crossing ways.

#include "crossing.h"

#include <mutex>

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/crossing_desc.h"
#include "../descriptor/way_desc.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"


namespace {

// The limit of the way's kind comes first, because a way's own limit can already be capped by a
// crossing. A way without a kind falls back to its own limit.
sint32 top_speed(const weg_t *w)
{
	return w->get_desc() ? (sint32)w->get_desc()->get_topspeed() : (sint32)w->get_max_speed();
}

} // namespace


crossing_t::crossing_t(player_t *owner, koord3d pos_, const crossing_desc_t *d, uint8 ns) :
	obj_no_info_t(pos_),
	front_image(NO_IMAGE),
	image(NO_IMAGE),
	way2_ns(ns),
	state(0),
	logic(nullptr),
	desc(d)
{
	set_owner(owner);
}


crossing_t::~crossing_t()
{
	// The mutex is recursive because a thread that holds it can reach calc_image() through
	// state_changed(), and calc_image() locks it again.
	std::lock_guard<std::recursive_mutex> lock(crossing_logic_t::crossing_logic_mutex);
	if(crossing_logic_t *l = logic) {
		// The pointer goes before the call, so whatever remove() does with this crossing finds it
		// already without a run.
		logic = nullptr;
		l->remove(this);
	}
}


void crossing_t::state_changed()
{
	set_flag(obj_t::dirty);
	// The old images are marked before calc_image() replaces them; afterwards their numbers are
	// lost and the old picture could stay on the screen.
	mark_image_dirty(image, 0);
	mark_image_dirty(front_image, 0);
	calc_image();
}


bool crossing_t::check_season(bool calendar_changed)
{
	if(!calendar_changed) {
		calc_image();
	}
	return true;
}


void crossing_t::rotate90()
{
	obj_t::rotate90();
	// A quarter turn swaps the two axes, so 1 becomes 0 and 0 becomes 1. The images are not chosen
	// here and follow with the next calc_image().
	way2_ns = way2_ns ? 0 : 1;
}


namespace {

// Entry 1 of a list is the snow image and entry 0 the normal one. A list without a snow image
// shows entry 0 in snow too.
image_id image_of(const imagelist_desc_t *list, bool snow)
{
	if(!list) {
		return NO_IMAGE;
	}
	if(snow) {
		const image_id winter = list->get_image_id(1);
		if(winter != NO_IMAGE) {
			return winter;
		}
	}
	return list->get_image_id(0);
}

} // namespace


void crossing_t::calc_image()
{
	{
		// The lock covers only the copy of the state. A crossing outside a run keeps the state it
		// has, such as the one read from a file.
		std::lock_guard<std::recursive_mutex> lock(crossing_logic_t::crossing_logic_mutex);
		if(logic) {
			state = (uint8)logic->get_state();
		}
	}
	if(!desc) {
		image = front_image = NO_IMAGE;
		return;
	}
	karte_t *welt = karte_t::world;
	// Snow lies at the snowline itself as well as above it: with the snowline at 5, height 5 is
	// already white. Without a world there is no snow.
	const bool snow = welt && (pos.z >= welt->get_snowline() || welt->get_climate(pos.get_2d()) == arctic_climate);
	const bool closed = state == crossing_logic_t::CROSSING_CLOSED;
	image = image_of(desc->get_image_list(closed, false, way2_ns), snow);
	front_image = image_of(desc->get_image_list(closed, true, way2_ns), snow);
}


const char *crossing_t::is_deletable(const player_t *player)
{
	if(get_owner_nr() == 1) {
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


void crossing_t::info(cbuffer_t &buf) const
{
	if(logic) {
		logic->info(buf);
	}
}


crossing_t::crossing_t(loadsave_t *file) :
	obj_no_info_t(),
	front_image(NO_IMAGE),
	image(NO_IMAGE),
	way2_ns(0),
	state(0),
	logic(nullptr),
	desc(nullptr)
{
	// Everything is set before this call because rdwr() reads desc and state while loading too.
	rdwr(file);
}


void crossing_t::rdwr(loadsave_t *file)
{
	file->start_tag("crossing_t");
	obj_t::rdwr(file);

	// The run's live state is written, not the tile's copy, which may lag behind; without a run it
	// is 0.
	uint8 s = file->is_saving() ? (logic ? (uint8)logic->get_state() : 0) : state;
	file->rdwr_byte(s);
	state = s;
	file->rdwr_byte(way2_ns);

	const uint32 v = file->get_version();
	if(v <= 99015) {
		dbg->fatal("crossing_t::rdwr()", "I should be never force to load old style crossings!");
	}
	// The kind is not saved by name. Its waytypes and speeds are written, and loading searches for
	// a matching kind.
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
		// A file of version 110000 holds the first speed but not the second, so the second way is
		// searched with 999.
		if(v < 110000) {
			speed1 = 999;
		}
		if(v < 110001) {
			speed2 = 999;
		}
		karte_t *welt = karte_t::world;
		const uint16 date = welt ? welt->get_timeline_year_month() : 0;
		desc = crossing_logic_t::get_crossing((waytype_t)wt1, (waytype_t)wt2, speed1, speed2, date);
		// With date 0 the first search already ignored the timeline, so a second one would give
		// the same result.
		if(!desc && date != 0) {
			dbg->warning("crossing_t::rdwr()", "requested for waytypes %i and %i not available, try to load object without timeline",
				wt1, wt2);
			desc = crossing_logic_t::get_crossing((waytype_t)wt1, (waytype_t)wt2, speed1, speed2, 0);
		}
		if(!desc) {
			dbg->fatal("crossing_t::rdwr()", "requested for waytypes %i and %i but nothing defined!", wt1, wt2);
		}
		// finish_rd() casts this byte to the state enum, so a number beyond the known states is
		// replaced here.
		if(state >= crossing_logic_t::NUM_CROSSING_STATES) {
			state = crossing_logic_t::CROSSING_INVALID;
		}
		// The run is joined in finish_rd: the neighbours are not read yet, and
		// a crossing whose ways are missing stays out of every run.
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
	karte_t *welt = karte_t::world;
	const uint16 date = welt->get_timeline_year_month();
	// The ways' real speeds are known only now. If no kind fits them, the one found by rdwr()
	// stays.
	const crossing_desc_t *best = crossing_logic_t::get_crossing(desc->get_waytype(0), desc->get_waytype(1),
		top_speed(w1), top_speed(w2), date);
	if(best && best != desc) {
		desc = best;
	}
	w1->count_sign();
	w2->count_sign();
	way2_ns = w2->get_ribi_unmasked() == ribi_t::northsouth ? 1 : 0;

	// The lock spans both calls, so no other thread holding it sees the run between joining and
	// recalculation. add() has to set logic, which the next line uses.
	std::lock_guard<std::recursive_mutex> lock(crossing_logic_t::crossing_logic_mutex);
	if(!logic) {
		crossing_logic_t::add(this, (crossing_logic_t::crossing_state_t)state);
		logic->recalc_state();
	}
}

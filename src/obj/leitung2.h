#ifndef OBJ_LEITUNG2_H
#define OBJ_LEITUNG2_H

#include "../kelobj.h"
#include "../dataobj/ribi.h"
#include "../keltypes.h"

class loadsave_t;

// A piece of power line on a ground: the directions it runs in and its
// owner. The power nets, transformers and drawing come with the power
// network; the way builder only needs where a line runs.
class leitung_t : public obj_t
{
public:
	leitung_t(koord3d pos, player_t *owner, ribi_t::ribi dirs = ribi_t::none) : obj_t(pos), ribi(dirs) { set_owner(owner); }

	typ get_typ() const override { return obj_t::leitung; }
	waytype_t get_waytype() const override { return powerline_wt; }
	image_id get_image() const override { return NO_IMAGE; }

	ribi_t::ribi get_ribi() const { return ribi; }
	void set_ribi(ribi_t::ribi r) { ribi = r; }

private:
	ribi_t::ribi ribi;
};

// The consumer transformer of a power net. What the world keeps of all of
// them: the timer of the power payments, which a savegame stores.
class senke_t
{
public:
	// The payment timer in the savegame (from version 120004).
	static void static_rdwr(loadsave_t *file);
	// A new or loaded world starts its payment period anew.
	static void new_world() { payment_timer = 0; }
	static uint32 get_payment_timer() { return payment_timer; }

private:
	// Ticks since the last payment, below 10240.
	static uint32 payment_timer;
};

#endif

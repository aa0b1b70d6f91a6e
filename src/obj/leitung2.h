#ifndef OBJ_LEITUNG2_H
#define OBJ_LEITUNG2_H

#include "../kelobj.h"
#include "../dataobj/ribi.h"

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

#endif

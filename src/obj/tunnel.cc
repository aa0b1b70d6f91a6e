// Tunnel portals: their images, broad portals, and the way costs they take
// over while they stand.

#include "tunnel.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/tunnelbauer.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../player/kelplay.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

// Chooses the images of a tunnel portal and moves speed limit and upkeep between the way and the
// tunnel type. Loading takes two steps: rdwr looks up the type by name, then finish_rd, which
// needs the ground, fills in a missing type and books the costs. cleanup reverses that booking
// when the portal goes. calc_image also recalculates neighbouring portals, which may call it again
// in the same thread, so the mutex held through it is recursive.
std::recursive_mutex tunnel_t::tunnel_calc_image_mutex;

namespace {

grund_t *ground_at(koord3d pos)
{
	return karte_t::world ? karte_t::world->lookup(pos) : nullptr;
}

// The way a tunnel of the waytype carries; a tram tunnel carries track.
weg_t *carried_way(const grund_t *gr, waytype_t wt)
{
	return gr ? gr->get_weg(wt == tram_wt ? track_wt : wt) : nullptr;
}

} // namespace


tunnel_t::tunnel_t(loadsave_t *file) :
	obj_no_info_t(), desc(nullptr), image(NO_IMAGE), front_image(NO_IMAGE), broad_type(0)
{
	rdwr(file);
}


tunnel_t::tunnel_t(koord3d pos_, player_t *owner, const tunnel_desc_t *d) :
	obj_no_info_t(pos_), desc(d), image(NO_IMAGE), front_image(NO_IMAGE), broad_type(0)
{
	KEL_ASSERT(d != nullptr, "a tunnel portal is built with its type");
	set_owner(owner);
}


waytype_t tunnel_t::get_waytype() const
{
	return desc ? desc->get_waytype() : invalid_wt;
}


void tunnel_t::set_image(image_id b)
{
	mark_image_dirty(image, 0);
	mark_image_dirty(b, 0);
	image = b;
}


void tunnel_t::set_foreground_image(image_id f)
{
	mark_image_dirty(front_image, 0);
	mark_image_dirty(f, 0);
	front_image = f;
}


bool tunnel_t::check_season(bool calendar_changed)
{
	// The portal images depend on snowline and climate but not on the month, so a mere calendar
	// change needs no new calculation.
	if(!calendar_changed) {
		calc_image();
	}
	return true;
}


const char *tunnel_t::is_deletable(const player_t *player)
{
	if(get_owner_nr() == 1) {
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


void tunnel_t::calc_image()
{
	std::lock_guard<std::recursive_mutex> lock(tunnel_calc_image_mutex);
	const grund_t *gr = ground_at(pos);
	// Only a portal on the surface ground is drawn; elsewhere in the tunnel, or without a type,
	// both images are cleared.
	if(!gr || !gr->ist_karten_boden() || !desc) {
		set_image(NO_IMAGE);
		set_foreground_image(NO_IMAGE);
		return;
	}

	const slope_t::type slope = gr->get_grund_hang();
	broad_type = 0;
	if(desc->has_broad_portals()) {
		// Portals of one broad mouth stand side by side across the slope, hence the quarter turn
		// from the slope's own direction.
		const ribi_t::ribi d = ribi_t::rotate90(ribi_type(slope));
		if(d == ribi_t::none) {
			dbg->error("tunnel_t::calc_image()", "pos=%s, dir=%i, hang=%i", pos.get_str(), 0, (int)slope);
		}
		else {
			karte_t *welt = karte_t::world;
			// Beside the portal along the hill: the same tunnel at the same
			// height on the same slope continues it.
			auto beside = [&](ribi_t::ribi side) -> tunnel_t * {
				const planquadrat_t *sq = welt->access(pos.get_2d() + koord::from_ribi[side]);
				const grund_t *next = sq ? sq->get_boden_in_hoehe(pos.z) : nullptr;
				if(!next || next->get_grund_hang() != slope) {
					return nullptr;
				}
				tunnel_t *t = dynamic_cast<tunnel_t *>(next->suche_obj(obj_t::tunnel));
				return t && t->desc == desc ? t : nullptr;
			};
			// The own bit is set before the neighbour is recalculated. The neighbour then finds it
			// and does not call back, which ends the recursion. In a row of three, the middle
			// portal ends with both bits, 3.
			if(tunnel_t *t = beside(d)) {
				broad_type |= BROAD_CW;
				if(!(t->broad_type & BROAD_CCW)) {
					t->calc_image();
				}
			}
			if(tunnel_t *t = beside(ribi_t::backwards[d])) {
				broad_type |= BROAD_CCW;
				if(!(t->broad_type & BROAD_CW)) {
					t->calc_image();
				}
			}
		}
	}

	// A slope outside the table gets index -1, for which the portal has no image.
	const sint8 index = slope <= slope_t::max_number ? tunnel_desc_t::slope_indices[slope] : -1;
	karte_t *welt = karte_t::world;
	const bool snow = desc->get_number_of_seasons() == 1 && welt
		&& (pos.z >= welt->get_snowline() || welt->get_climate(pos.get_2d()) == arctic_climate);
	auto portal = [&](bool front) -> image_id {
		if(index < 0) {
			return NO_IMAGE;
		}
		const imagelist_desc_t *list = desc->get_portal_images(front, snow);
		// Each broad type has a block of four images: a portal continued on both sides, with slope
		// index 2, uses 4 * 3 + 2 = 14.
		return list ? list->get_image_id((uint16)(4 * broad_type + index)) : NO_IMAGE;
	};
	set_image(portal(false));
	set_foreground_image(portal(true));
}


void tunnel_t::rdwr(loadsave_t *file)
{
	file->start_tag("tunnel_t");
	obj_t::rdwr(file);
	if(file->get_version() > 99000) {
		if(file->is_saving()) {
			const char *name = desc ? desc->get_name() : "";
			file->rdwr_str(name);
		}
		else {
			char name[256];
			name[0] = 0;
			file->rdwr_str(name, sizeof(name));
			desc = tunnel_builder_t::get_desc(name);
			if(!desc) {
				desc = tunnel_builder_t::get_desc(translator::compatibility_name(name));
			}
			// A name that stays unknown is reported here, and the type stays null until finish_rd
			// chooses a substitute.
			if(!desc) {
				karte_t::add_missing_paks(name, karte_t::MISSING_WAY);
			}
		}
	}
	if(file->is_loading()) {
		image = front_image = NO_IMAGE;
		broad_type = 0;
	}
	file->end_tag("tunnel_t");
}


void tunnel_t::finish_rd()
{
	grund_t *gr = ground_at(pos);
	if(!desc) {
		// The first way on the ground decides the substitute. Without a way, a power line on the
		// tile asks for a power line tunnel, and a road tunnel is the last resort.
		if(const weg_t *way = gr && gr->hat_wege() ? dynamic_cast<const weg_t *>(gr->obj_bei(0)) : nullptr) {
			const waytype_t wt = way->get_desc() ? way->get_desc()->get_waytype() : way->get_waytype();
			desc = tunnel_builder_t::get_tunnel_desc(wt, 450, 0);
			if(!desc) {
				dbg->error("tunnel_t::finish_rd()", "Completely unknown tunnel for this waytype: Lets use a rail tunnel!");
				desc = tunnel_builder_t::get_tunnel_desc(track_wt, 1, 0);
			}
		}
		else {
			if(gr && gr->suche_obj(obj_t::leitung)) {
				desc = tunnel_builder_t::get_tunnel_desc(powerline_wt, 1, 0);
			}
			if(!desc) {
				desc = tunnel_builder_t::get_tunnel_desc(road_wt, 1, 0);
			}
		}
		if(!desc) {
			// No tunnel type at all: the portal keeps no costs and draws nothing.
			dbg->error("tunnel_t::finish_rd()", "no tunnel type for the portal at (%s)", pos.get_str());
			return;
		}
	}

	player_t *owner = get_owner();
	if(!owner) {
		return;
	}
	if(weg_t *way = carried_way(gr, desc->get_waytype())) {
		way->set_max_speed((uint16)desc->get_topspeed());
		// The owner pays for the tunnel instead of the way: with a way costing 20 and a tunnel
		// costing 50, the upkeep rises by 30.
		if(const way_desc_t *wd = way->get_desc()) {
			owner->add_maintenance(-(sint64)wd->get_maintenance(), wd->get_finance_waytype());
		}
	}
	owner->add_maintenance((sint64)desc->get_maintenance(), desc->get_finance_waytype());
}


void tunnel_t::cleanup(player_t *player)
{
	if(!desc) {
		return;
	}
	player_t *owner = get_owner();
	grund_t *gr = ground_at(pos);
	if(owner) {
		if(weg_t *way = carried_way(gr, desc->get_waytype())) {
			if(const way_desc_t *wd = way->get_desc()) {
				// The limit comes back from the way's type, because finish_rd overwrote the one
				// the way had.
				way->set_max_speed((uint16)wd->get_topspeed());
				owner->add_maintenance((sint64)wd->get_maintenance(), wd->get_finance_waytype());
			}
		}
		owner->add_maintenance(-(sint64)desc->get_maintenance(), desc->get_finance_waytype());
	}
	// The removal is charged to the player passed in, who may differ from the owner whose upkeep
	// changed above.
	player_t::book_construction_costs(player, -(sint64)desc->get_price(), pos.get_2d(), desc->get_finance_waytype());
}

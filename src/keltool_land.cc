// The land tools' actions.

#include "keltool_land.h"

#include "kelconvoi.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/weg.h"
#include "player/kelplay.h"
#include "vehicle/vehicle.h"

namespace {

// Only where a person chose the tool, not on the other instances or for a
// script, are the reservations shown.
void show_reservations(uint8 flags, bool show)
{
	if(!(flags & TOOL_FLAG_LOCAL) || (flags & TOOL_FLAG_SCRIPT)) {
		return;
	}
	schiene_t::show_reservations = show;
	strasse_t::show_reservations = show;
	if(karte_t::world) {
		karte_t::world->set_dirty();
	}
}

}


bool tool_clear_reservation_t::init(player_t *)
{
	show_reservations(flags, true);
	return true;
}


bool tool_clear_reservation_t::exit(player_t *)
{
	show_reservations(flags, false);
	return true;
}


const char *tool_clear_reservation_t::work(player_t *player, koord3d pos)
{
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(pos) : nullptr;
	if(!gr) {
		return nullptr;
	}
	const bool public_service = player && player->is_public_service();
	const char *result = nullptr;
	for(uint8 i = 0; i < 2; i++) {
		if(!(i == 0 ? gr->hat_wege() : gr->has_two_ways())) {
			break;
		}
		weg_t *way = dynamic_cast<weg_t *>(gr->obj_bei(i));
		if(!way) {
			continue;
		}
		schiene_t *track = dynamic_cast<schiene_t *>(way);
		const convoihandle_t cnv = track ? track->get_reserved_convoi() : convoihandle_t();
		if(cnv.is_bound()) {
			if(!public_service && !(player && cnv->get_owner() == player)) {
				result = "";
				continue;
			}
			const waytype_t wt = way->get_waytype();
			if(cnv->get_state() == convoi_t::DRIVING) {
				cnv->suche_neue_route();
			}
			// The convoy standing on the clicked square keeps its way.
			const vehicle_t *front = cnv->front();
			if(front && gr->suche_obj(front->get_typ())) {
				continue;
			}
			for(weg_t *w : weg_t::get_alle_wege()) {
				if(w->get_waytype() != wt) {
					continue;
				}
				schiene_t *other = dynamic_cast<schiene_t *>(w);
				if(other && other->get_reserved_convoi() == cnv) {
					other->unreserve(cnv);
				}
			}
		}
		else if(strasse_t *road = dynamic_cast<strasse_t *>(way)) {
			if(!public_service) {
				result = "";
				continue;
			}
			road->unreserve_all();
		}
	}
	return result;
}

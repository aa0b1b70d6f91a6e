// Creating and destroying stops, and linking a stop to the factories of its
// catchment.

#include "kelhalt.h"

#include "kelfab.h"
#include "kelobj.h"
#include "kelplan.h"
#include "bauer/hausbauer.h"
#include "obj/gebaeude.h"
#include "utils/kelassert.h"
#include "utils/log.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "player/kelplay.h"

vector_tpl<halthandle_t> haltestelle_t::alle_haltestellen;


halthandle_t haltestelle_t::get_halt(const koord3d &pos, const player_t *player)
{
	const karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	const grund_t *gr = square ? square->get_boden_in_hoehe(pos.z) : nullptr;
	if(!gr) {
		return halthandle_t();
	}
	const halthandle_t own = gr->get_halt();
	if(own.is_bound() && player_t::check_owner(player, own->get_owner())) {
		return own;
	}
	if(gr->is_water()) {
		const halthandle_t *list = square->get_haltlist();
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			if(list[i]->get_owner() == player && (list[i]->get_station_type() & dock)) {
				return list[i];
			}
		}
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			if(list[i]->get_owner() && list[i]->get_owner()->is_public_service() &&
				(list[i]->get_station_type() & dock)) {
				return list[i];
			}
		}
	}
	return halthandle_t();
}


halthandle_t haltestelle_t::create(koord pos, player_t *player)
{
	haltestelle_t *halt = new haltestelle_t(pos, player);
	return halt->self;
}


void haltestelle_t::destroy(halthandle_t halt)
{
	if(halt.is_bound()) {
		delete halt.get_rep();
	}
}


void haltestelle_t::destroy_all()
{
	// From the last so that the list shrinks at its end.
	while(!alle_haltestellen.empty()) {
		destroy(alle_haltestellen.back());
	}
}


haltestelle_t::haltestelle_t(koord pos, player_t *player) :
	self(this),
	owner(player),
	init_pos(pos)
{
	alle_haltestellen.append(self);
}


haltestelle_t::~haltestelle_t()
{
	alle_haltestellen.remove(self);
	self.detach();
}


koord haltestelle_t::get_next_pos(koord start) const
{
	koord best = init_pos;
	sint32 best_dist = -1;
	for(const grund_t *gr : tiles) {
		const koord p(gr->get_pos().x, gr->get_pos().y);
		const sint32 d = abs(p.x - start.x) + abs(p.y - start.y);
		if(best_dist < 0 || d < best_dist) {
			best_dist = d;
			best = p;
		}
	}
	return best;
}


koord3d haltestelle_t::get_basis_pos3d() const
{
	return tiles.empty() ? koord3d::invalid : tiles[0]->get_pos();
}


void haltestelle_t::mark_unmark_coverage(bool mark) const
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	const sint16 r = (sint16)welt->get_settings().get_station_coverage();
	for(const grund_t *gr : tiles) {
		const koord3d &k = gr->get_pos();
		welt->mark_area(koord3d((sint16)(k.x - r), (sint16)(k.y - r), k.z), koord((sint16)(2 * r + 1), (sint16)(2 * r + 1)), mark);
	}
}


// The squares of the catchment of a tile, clipped to the map.
template<class F> static void for_coverage(koord p, F &&f)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	const sint16 r = (sint16)welt->get_settings().get_station_coverage();
	for(sint16 dy = (sint16)-r; dy <= r; dy++) {
		for(sint16 dx = (sint16)-r; dx <= r; dx++) {
			if(planquadrat_t *plan = welt->access(p + koord(dx, dy))) {
				f(plan);
			}
		}
	}
}


bool haltestelle_t::add_grund(grund_t *gr, bool relink_factories)
{
	KEL_ASSERT(gr != nullptr, "a stop tile needs a ground");
	if(tiles.is_contained(gr)) {
		return false;
	}
	gr->set_halt(self);
	tiles.append(gr);
	for_coverage(gr->get_pos().get_2d(), [&](planquadrat_t *plan) { plan->add_to_haltlist(self, !relink_factories); });
	if(relink_factories) {
		verbinde_fabriken();
	}
	if(gr->get_halt() != self) {
		dbg->error("haltestelle_t::add_grund()", "no ground added to (%s)", gr->get_pos().get_str());
	}
	init_pos = tiles[0]->get_pos().get_2d();
	return true;
}


bool haltestelle_t::rem_grund(grund_t *gr)
{
	if(gr == nullptr) {
		return false;
	}
	if(!tiles.is_contained(gr)) {
		dbg->error("haltestelle_t::rem_grund()", "removed illegal ground from halt");
		return false;
	}
	tiles.remove(gr);
	init_pos = tiles.empty() ? koord::invalid : tiles[0]->get_pos().get_2d();
	gr->set_halt(halthandle_t());

	const koord p = gr->get_pos().get_2d();
	for(const grund_t *other : tiles) {
		if(other->get_pos().get_2d() == p) {
			return true;
		}
	}
	for_coverage(p, [&](planquadrat_t *plan) { plan->remove_from_haltlist(self); });
	verbinde_fabriken();
	return true;
}


bool haltestelle_t::remove(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(pos.get_2d()) : nullptr;
	grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	if(gr == nullptr) {
		dbg->error("haltestelle_t::remove()", "illegal ground at %d,%d,%d", pos.x, pos.y, pos.z);
		return false;
	}
	halthandle_t halt = gr->get_halt();
	if(!halt.is_bound()) {
		dbg->error("haltestelle_t::remove()", "no halt at %d,%d,%d", pos.x, pos.y, pos.z);
		return false;
	}
	dbg->message("haltestelle_t::remove()", "removing segment from %d,%d,%d", pos.x, pos.y, pos.z);

	if(halt->rem_grund(gr)) {
		if(gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude))) {
			dbg->message("haltestelle_t::remove()", "removing building");
			// This may come back here for the building's other tiles.
			hausbauer_t::remove(player, gb);
			if(!halt.is_bound()) {
				return true;
			}
			// The ground may be gone with the building's foundation.
			gr = nullptr;
		}
	}
	if(halt.is_bound() && halt->tiles.empty()) {
		dbg->message("haltestelle_t::remove()", "remove last");
		dbg->message("haltestelle_t::remove()", "destroy");
		destroy(halt);
	}
	if(gr) {
		gr->calc_image();
	}
	return true;
}


void haltestelle_t::verbinde_fabriken()
{
	fab_list.clear();
	karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	const sint16 r = (sint16)welt->get_settings().get_station_coverage();
	for(const grund_t *gr : tiles) {
		const koord p(gr->get_pos().x, gr->get_pos().y);
		for(sint16 y = (sint16)(p.y - r); y <= p.y + r; y++) {
			for(sint16 x = (sint16)(p.x - r); x <= p.x + r; x++) {
				fabrik_t *fab = fabrik_t::get_fab(koord(x, y));
				if(fab) {
					fab_list.append_unique(fab);
				}
			}
		}
	}
}

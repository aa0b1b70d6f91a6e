// Taking a whole bridge off the map again from one of its ends: the deck
// tiles go with their pillars, the heads become plain grounds, and the ways
// that led onto the bridge are cut.

#include "brueckenbauer.h"

#include "../boden/boden.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/marker.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/way_desc.h"
#include "../kelhalt.h"
#include "../keldepot.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../obj/bruecke.h"
#include "../obj/leitung2.h"
#include "../obj/pillar.h"
#include "../player/kelplay.h"
#include "../utils/log.h"

namespace {

// Removes and returns the last entry, so the lists of remove() work as stacks. The list must not
// be empty; the loops check that before each call.
koord3d take_last(vector_tpl<koord3d> &list)
{
	const koord3d k = list.back();
	list.remove_at(list.get_count() - 1);
	return k;
}

karte_t *welt() { return karte_t::world; }

const ribi_t::ribi nsew[4] = { ribi_t::north, ribi_t::south, ribi_t::east, ribi_t::west };

// A tram bridge carries an ordinary track way, so way lookups and removals have to ask for
// track_wt.
waytype_t carried_wt(waytype_t wt) { return wt == tram_wt ? track_wt : wt; }

// The directions of what a bridge of the waytype carries on the ground.
ribi_t::ribi bridge_dirs(const grund_t *gr, waytype_t wt)
{
	// A power line is an object and not a way, so its directions come from the line. For other
	// waytypes the first object of the ground is read, whatever way that is, and `wt` plays no
	// further part.
	if(wt == powerline_wt) {
		const leitung_t *line = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung));
		return line ? line->get_ribi() : (ribi_t::ribi)ribi_t::none;
	}
	const weg_t *way = gr->hat_wege() ? dynamic_cast<const weg_t *>(gr->obj_bei(0)) : nullptr;
	return way ? way->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::none;
}

// Tells a power line bridge from others by its bridge object. The power line search follows
// neighbours without asking for a way, so it needs this test to stay off an adjoining road or rail
// bridge.
bool is_power_bridge_ground(const grund_t *gr)
{
	const bruecke_t *piece = static_cast<const bruecke_t *>(gr->suche_obj(obj_t::bruecke));
	return piece && piece->get_desc() && piece->get_desc()->get_waytype() == powerline_wt;
}

// Frees the object: the pointer is dead afterwards, and loops have to look for the next object
// afresh.
void delete_obj(grund_t *gr, obj_t *obj, player_t *player)
{
	obj->cleanup(player);
	gr->obj_remove(obj);
	obj->set_flag(obj_t::not_on_map);
	delete obj;
}

// Takes the direction `towards` (back to the bridge) off the way of the
// waytype on a ground next to it; a way left without directions goes, and
// an elevated-way ground left without a way with it.
void cut_way(player_t *player, grund_t *gr, waytype_t wt, ribi_t::ribi towards)
{
	weg_t *way = gr->get_weg(carried_wt(wt));
	if(!way) {
		return;
	}
	// Example: a way running north and south with `towards` south keeps north and stays; one with
	// south alone has nothing left and is removed below.
	const ribi_t::ribi rest = (ribi_t::ribi)(way->get_ribi_unmasked() & ~towards);
	if(rest != ribi_t::none) {
		way->set_ribi(rest);
		gr->calc_image();
		return;
	}
	gr->remove_everything_from_way(player, carried_wt(wt), ribi_t::none);
	// This frees `gr`, so a caller must not touch the ground after cut_way returns.
	if(gr->get_typ() == grund_t::monorailboden && !gr->hat_wege()) {
		planquadrat_t *plan = welt()->access(gr->get_pos().get_2d());
		gr->obj_liste().loesche_alle(player, 0);
		plan->boden_entfernen(gr);
		delete gr;
	}
}

} // namespace


bool bridge_builder_t::is_start_of_bridge(const grund_t *gr)
{
	if(!gr || !gr->ist_bruecke()) {
		return false;
	}
	// A bridge ground on the surface is a head and counts as an end at once; only raised deck
	// tiles need their neighbours looked at.
	if(gr->ist_karten_boden()) {
		return true;
	}
	const leitung_t *line = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung));
	const weg_t *way = gr->hat_wege() ? dynamic_cast<const weg_t *>(gr->obj_bei(0)) : nullptr;
	const waytype_t wt = line ? powerline_wt : way ? way->get_waytype() : invalid_wt;
	const ribi_t::ribi dirs = bridge_dirs(gr, wt);
	for(const ribi_t::ribi d : nsew) {
		grund_t *to = nullptr;
		if((dirs & d) && gr->get_neighbour(to, invalid_wt, d) && to->get_hoehe() == gr->get_hoehe() && !to->ist_bruecke()) {
			return true;
		}
	}
	return false;
}


// Works in two phases. The first walks the bridge from `pos`, collects its tiles and makes every
// check that can refuse; only then does demolition start, so a refusal leaves the bridge whole.
// Decks go before heads.
const char *bridge_builder_t::remove(player_t *player, koord3d pos, waytype_t wegtyp)
{
	karte_t *w = welt();
	// Power lines are no ways, so their neighbours are looked up without a required waytype and
	// filtered by is_power_bridge_ground instead.
	const waytype_t search_wt = wegtyp == powerline_wt ? invalid_wt : carried_wt(wegtyp);
	marker_t &marker = marker_t::instance(w->get_size().x, w->get_size().y);
	vector_tpl<koord3d> to_visit, deck_tiles, heads;

	grund_t *first = w->lookup(pos);
	if(!first) {
		return "";
	}
	marker.mark(first);
	to_visit.append(pos);
	while(!to_visit.empty()) {
		const koord3d here = take_last(to_visit);
		grund_t *gr = w->lookup(here);
		ribi_t::ribi search = ribi_t::all;
		// A start on a deck tile must be an end. Its directions are split into a north/east and a
		// south/west half: for a north-south deck with no bridge to the north, the north half is
		// an end and the search goes south. Bridge on both sides means the middle, which is
		// refused; on neither side, this tile is the only one collected.
		if(here == pos && !gr->ist_karten_boden()) {
			const ribi_t::ribi dirs = bridge_dirs(gr, wegtyp);
			auto at_end = [&](ribi_t::ribi half) {
				grund_t *to = nullptr;
				return half == ribi_t::none || !gr->get_neighbour(to, search_wt, half) || !to->ist_bruecke();
			};
			const ribi_t::ribi north_east = (ribi_t::ribi)(dirs & (ribi_t::north | ribi_t::east));
			const ribi_t::ribi south_west = (ribi_t::ribi)(dirs & (ribi_t::south | ribi_t::west));
			const bool ne_end = at_end(north_east), sw_end = at_end(south_west);
			if(!ne_end && !sw_end) {
				return "Cannot delete a bridge from its centre";
			}
			search = !ne_end ? north_east : !sw_end ? south_west : (ribi_t::ribi)ribi_t::none;
			deck_tiles.append(here);
		}
		else if(gr->ist_karten_boden()) {
			// A sloped head narrows the search to the one direction in which its deck lies, so the
			// walk cannot stray into another bridge beside it. Sloping ground gives that direction
			// reversed, a ramp on flat ground gives it directly.
			if(gr->get_grund_hang() != slope_t::flat) {
				search = ribi_t::backwards[ribi_type(gr->get_grund_hang())];
			}
			else if(gr->get_weg_hang() != slope_t::flat) {
				search = ribi_type(gr->get_weg_hang());
			}
			heads.append(here);
		}
		else {
			deck_tiles.append(here);
		}

		// Asked for each collected tile while nothing is demolished yet; whatever the objection,
		// the player gets this one message. A stop of another owner also blocks the removal.
		if(gr->kann_alle_obj_entfernen(player) || (gr->is_halt() && gr->get_halt()->get_owner() != player)) {
			return "Die Bruecke ist nicht frei!\n";
		}

		for(const ribi_t::ribi d : nsew) {
			grund_t *to = nullptr;
			// The order matters: `to` is only set once get_neighbour has succeeded. The marker
			// keeps a tile from being collected twice.
			if(!(search & d) || !gr->get_neighbour(to, search_wt, d) || marker.is_marked(to) || !to->ist_bruecke()) {
				continue;
			}
			if(wegtyp == powerline_wt && !is_power_bridge_ground(to)) {
				continue;
			}
			marker.mark(to);
			to_visit.append(to->get_pos());
		}
	}

	auto is_head = [&](const grund_t *gr) {
		for(const koord3d &h : heads) {
			if(gr->get_pos() == h) {
				return true;
			}
		}
		return false;
	};

	// The deck tiles, the last collected first.
	bool first_deck = true;
	while(!deck_tiles.empty()) {
		const koord3d here = take_last(deck_tiles);
		grund_t *gr = w->lookup(here);
		if(!gr) {
			continue;
		}
		if((first_deck || heads.empty()) && wegtyp != powerline_wt) {
			const ribi_t::ribi dirs = bridge_dirs(gr, wegtyp);
			for(const ribi_t::ribi d : nsew) {
				grund_t *to = nullptr;
				if((dirs & d) && gr->get_neighbour(to, search_wt, d) && !to->ist_bruecke() && !is_head(to)) {
					// The neighbour loses the direction pointing back: a way east of the deck
					// loses west. This must come before the deck's own way is removed, since
					// `dirs` is read from it.
					cut_way(player, to, wegtyp, ribi_t::backwards[d]);
				}
			}
		}
		first_deck = false;

		if(obj_t *piece = gr->suche_obj(obj_t::bruecke)) {
			delete_obj(gr, piece, player);
		}
		gr->remove_everything_from_way(player, carried_wt(wegtyp), ribi_t::none);
		// A deck may carry a second way, which is still there after the bridge's own waytype is
		// gone.
		if(const weg_t *other = gr->get_weg(any_wt)) {
			gr->remove_everything_from_way(player, other->get_waytype(), ribi_t::none);
		}
		gr->obj_liste().loesche_alle(player, 0);
		gr->mark_image_dirty();
		planquadrat_t *plan = w->access(here.get_2d());
		plan->boden_entfernen(gr);
		delete gr;

		// Pillars stand on the surface ground below, not on the deck, so they outlast the deck
		// ground and are removed separately, each under its own owner.
		grund_t *surface = plan->get_kartenboden();
		while(obj_t *pillar = surface->suche_obj(obj_t::pillar)) {
			delete_obj(surface, pillar, pillar->get_owner());
		}
		surface->calc_image();
	}

	// The heads become plain grounds again.
	while(!heads.empty()) {
		const koord3d here = take_last(heads);
		grund_t *gr = w->lookup(here);
		if(!gr) {
			continue;
		}
		const ribi_t::ribi dirs = bridge_dirs(gr, wegtyp);
		for(const ribi_t::ribi d : nsew) {
			grund_t *to = nullptr;
			// The collected deck tiles are gone by now, so a higher neighbour with this way lies
			// outside the bridge and would keep a direction leading nowhere.
			if((dirs & d) && gr->get_neighbour(to, search_wt, d) && to->get_hoehe() > gr->get_hoehe()
				&& to->hat_weg(carried_wt(wegtyp))) {
				cut_way(player, to, wegtyp, ribi_t::backwards[d]);
			}
		}

		leitung_t *line = nullptr;
		if(wegtyp == powerline_wt) {
			while(obj_t *piece = gr->suche_obj(obj_t::bruecke)) {
				delete_obj(gr, piece, player);
			}
			if(obj_t *old = gr->suche_obj(obj_t::leitung)) {
				// The owner is read before the old line is freed, because the plain line that
				// replaces it must belong to the same company.
				player_t *owner = old->get_owner();
				delete_obj(gr, old, owner);
				line = new leitung_t(here, owner);
				gr->obj_add(line);
				line->finish_rd();
			}
		}
		else {
			ribi_t::ribi keep = ribi_t::none;
			// A ramp on flat ground loses both directions of its axis: with ribi_type north,
			// doppelr is north and south, so east and west are kept. On sloping ground `keep`
			// stays none.
			if(gr->get_weg_hang() != slope_t::flat && gr->get_grund_hang() == slope_t::flat) {
				keep = (ribi_t::ribi)(~ribi_t::doppelr[ribi_type(gr->get_weg_hang())] & ribi_t::all);
			}
			if(obj_t *piece = gr->suche_obj(obj_t::bruecke)) {
				delete_obj(gr, piece, player);
			}
			if(gr->is_halt()) {
				haltestelle_t::remove(player, here);
			}
			if(depot_t *depot = gr->get_depot()) {
				delete_obj(gr, depot, player);
			}
			// Ways are the first objects of a ground, two at most. The one that is not the
			// bridge's is reduced to `keep` as well; the loop stops there because the removal may
			// shift the list.
			for(uint8 i = 0; i < 2; i++) {
				const weg_t *way = gr->hat_wege() && i < (gr->has_two_ways() ? 2 : 1) ? dynamic_cast<const weg_t *>(gr->obj_bei(i)) : nullptr;
				if(way && way->get_way_waytype() != carried_wt(wegtyp)) {
					gr->remove_everything_from_way(player, way->get_way_waytype(), keep);
					break;
				}
			}
			gr->remove_everything_from_way(player, carried_wt(wegtyp), keep);
			if(weg_t *way = gr->get_weg(carried_wt(wegtyp))) {
				way->set_desc(way->get_desc());
				way->set_ribi((ribi_t::ribi)(way->get_ribi_unmasked() & keep));
				const slope_t::type s = gr->get_grund_hang();
				// The bound protects the table index. A way type without double slopes cannot stay
				// on such a slope once the bridge is gone, so it is removed entirely.
				if(s <= slope_t::max_number && (slope_t::flags[s] & slope_t::doubles) && way->get_desc()
					&& !way->get_desc()->has_double_slopes()) {
					gr->remove_everything_from_way(player, carried_wt(wegtyp), ribi_t::none);
				}
			}
		}

		boden_t *plain = new boden_t(here, gr->get_grund_hang());
		// The remaining objects have to move to the new ground before it takes the old one's place
		// on the map.
		plain->take_obj_from(gr);
		w->access(here.get_2d())->kartenboden_setzen(plain);
		plain->calc_image();
		// The line looks at its surroundings only now that its final ground is on the map.
		if(line) {
			line->calc_neighbourhood();
		}
	}

	w->set_dirty();
	return nullptr;
}

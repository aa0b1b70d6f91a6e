// The goods a convoy's vehicle carries: taking packets from a stop and
// merging them, handing them over, keeping or re-targeting them after a
// schedule change, throwing them away, and the revenue of a trip.

#include "vehicle.h"

#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelworld.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"

namespace {

// The packet's target factory no longer counts it as on its way.
void leaves_transit(const ware_t &p)
{
	fabrik_t::update_transit(&p, false);
}

// Tiles counted along both axes, not along the diagonal: from (2,3) to (5,1) it is 3 + 2 = 5.
sint32 distance(koord a, koord b)
{
	const sint32 dx = a.x - b.x;
	const sint32 dy = a.y - b.y;
	return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// The category index that decides which flag of a stop a packet needs.
uint8 kind_of(const ware_t &p)
{
	// Goods index 0 and 1 keep their own kind and every higher one falls into 2, so index 7 ends
	// in the default case of stop_accepts.
	return p.get_index() < 2 ? p.get_index() : 2;
}

}


// A packet without a descriptor weighs nothing. Loading and unloading both go through here, so
// what is added to gross_weight for a packet matches what is taken off.
uint32 vehicle_t::weight_of(const ware_t &p)
{
	const goods_desc_t *g = p.get_desc();
	return g ? p.get_menge() * g->get_weight_per_unit() : 0;
}


bool vehicle_t::stop_accepts(const haltestelle_t &halt, uint8 catg_index)
{
	switch(catg_index) {
		case 0: return halt.get_pax_enabled();
		case 1: return halt.get_mail_enabled();
		default: return halt.get_ware_enabled();
	}
}


uint16 vehicle_t::load_cargo(halthandle_t halt, const vector_tpl<halthandle_t> &destination_halts)
{
	if(!halt.is_bound() || desc == nullptr) {
		return 0;
	}
	const uint16 capacity = desc->get_capacity();
	// This also guards the subtraction below: with more cargo than capacity the difference would
	// turn into a huge unsigned request. With capacity 40 and 25 on board, 15 are asked for.
	if(cargo_amount >= capacity) {
		return 0;
	}
	const uint16 before = cargo_amount;

	slist_tpl<ware_t> load;
	halt->fetch_goods(load, desc->get_freight_type(), (uint32)(capacity - cargo_amount), destination_halts);

	merge_loaded(load);
	return (uint16)(cargo_amount - before);
}


// Joins each new packet to cargo with the same goods and target, so that the list stays short. It
// uses up the amounts in load, so the caller can't read them afterwards.
void vehicle_t::merge_loaded(slist_tpl<ware_t> &load)
{
	slist_tpl<ware_t> kept;
	for(ware_t &p : load) {
		// Amount and weight are counted before merging, because merging moves the amount out of p.
		cargo_amount = (uint16)(cargo_amount + p.get_menge());
		gross_weight += (sint32)weight_of(p);
		// The packet's next stop does not matter: both leave this vehicle
		// wherever the schedule takes them. A partner that is full to the
		// amount's bits takes only what fits, and the next partner or a
		// packet of its own takes the rest.
		for(ware_t &q : cargo) {
			// The exact target tile matters only for packets bound for a factory; others merge as
			// soon as goods and target stop agree.
			if(q.get_index() == p.get_index() && q.get_to_factory() == p.get_to_factory() && q.get_ziel() == p.get_ziel()
				&& (!p.get_to_factory() || q.get_zielpos() == p.get_zielpos())) {
				if(q.merge_menge(p)) {
					break;
				}
			}
		}
		if(p.get_menge() > 0) {
			kept.append(p);
		}
	}
	// The remaining packets join cargo only now, so the loop above compares new packets with the
	// old cargo and not with each other.
	while(!kept.empty()) {
		cargo.append(kept.remove_first());
	}
}


// Hands over the packets that end or change here, or all of them with unload_all, and returns the
// amount handed over. Packets whose target or transfer stop is gone are dropped on the way and
// don't count.
uint16 vehicle_t::unload_cargo(halthandle_t halt, bool unload_all)
{
	if(!halt.is_bound() || cargo.empty() || desc == nullptr || desc->get_freight_type() == nullptr
		|| !stop_accepts(*halt.get_rep(), desc->get_freight_type()->get_catg_index())) {
		return 0;
	}
	uint32 sum_menge = 0;
	uint32 sum_delivered = 0;
	uint8 index = 0;

	for(auto it = cargo.begin(); it != cargo.end();) {
		ware_t &p = *it;
		if(!p.get_ziel().is_bound() || !p.get_zwischenziel().is_bound()) {
			leaves_transit(p);
			dbg->message("vehicle_t::unload_freight()", "destination of %d %s is no longer reachable", (int)p.get_menge(),
				translator::translate(p.get_name()));
			cargo_amount = (uint16)(cargo_amount - p.get_menge());
			gross_weight -= (sint32)weight_of(p);
			it = cargo.erase(it);
			continue;
		}
		if(p.get_ziel() == halt || p.get_zwischenziel() == halt || unload_all) {
			const uint32 menge = halt->liefere_an(p);
			cargo_amount = (uint16)(cargo_amount - menge);
			gross_weight -= (sint32)weight_of(p);
			sum_menge += menge;
			// Packets that only change here count as transported but not as delivered: 10 that end
			// here and 5 that change give 15 transported and 10 delivered.
			if(p.get_ziel() == halt) {
				sum_delivered += menge;
			}
			index = p.get_index();
			it = cargo.erase(it);
			continue;
		}
		++it;
	}

	const uint16 total = (uint16)sum_menge;
	if(total == 0) {
		return 0;
	}
	if(player_t *owner = get_owner()) {
		owner->book_transported(total, desc->get_waytype(), index);
		if(sum_delivered) {
			owner->book_delivered(sum_delivered, desc->get_waytype(), index);
		}
	}
	if(convoy) {
		convoy->book(total, CONVOI_TRANSPORTED);
	}
	halt->book((sint64)total, haltestelle_t::HALT_ARRIVED);
	return total;
}


// Keeps a packet if its transfer stop is still in the schedule, otherwise gives it a new one, and
// throws it away when no stop takes it. Amount and weight are rebuilt from what stays.
void vehicle_t::remove_stale_cargo()
{
	dbg->message("vehicle_t::remove_stale_freight()", "called");
	const schedule_t *schedule = convoy ? convoy->get_schedule() : nullptr;
	if(schedule == nullptr) {
		// Nothing to check the packets against: they stay as they are.
		return;
	}
	const player_t *owner = convoy->get_owner();
	const uint8 count = schedule->get_count();
	auto stop_at = [&](uint8 i) { return haltestelle_t::get_halt(schedule->entries[i].pos, owner); };

	cargo_amount = 0;
	vector_tpl<ware_t> stale;
	for(ware_t &p : cargo) {
		bool stays = false;
		if(p.get_zwischenziel().is_bound()) {
			for(uint8 i = 0; i < count && !stays; i++) {
				stays = stop_at(i) == p.get_zwischenziel();
			}
		}
		if(!stays) {
			// A new transfer stop: the first coming stop that takes it.
			for(uint8 k = 0; k < count; k++) {
				// The search starts at the current stop and wraps round: with 4 entries and
				// current stop 2 it tries 2, 3, 0, 1. An empty schedule never gets to the modulo,
				// and its packets all become stale.
				const halthandle_t h = stop_at((uint8)((schedule->get_current_stop() + k) % count));
				if(h.is_bound() && stop_accepts(*h.get_rep(), kind_of(p))) {
					p.set_zwischenziel(h);
					// A final target that still exists is kept; only a lost one is replaced by the
					// new transfer stop.
					if(!p.get_ziel().is_bound()) {
						p.set_ziel(h);
					}
					stays = true;
					break;
				}
			}
		}
		if(stays) {
			if(const fabrik_t *fab = fabrik_t::get_fab(p.get_zielpos())) {
				p.set_zielpos(fab->get_pos().get_2d());
			}
			cargo_amount = (uint16)(cargo_amount + p.get_menge());
		}
		else {
			// Removal waits until the loop is done, since it would change the list being walked.
			stale.append(p);
		}
	}
	for(const ware_t &p : stale) {
		leaves_transit(p);
		cargo.remove(p);
	}
	gross_weight = (sint32)((desc ? desc->get_weight() : 0) + get_cargo_weight());
}


void vehicle_t::discard_cargo()
{
	// The factories must be told before the list is cleared, as the packets are what names them.
	for(const ware_t &p : cargo) {
		leaves_transit(p);
	}
	cargo.clear();
	cargo_amount = 0;
	gross_weight = desc ? (sint32)desc->get_weight() : 0;
}


void vehicle_t::rotate90_freight_destinations(sint16 y_size)
{
	for(ware_t &p : cargo) {
		p.rotate90(y_size);
	}
}


uint32 vehicle_t::get_cargo_weight() const
{
	uint32 weight = 0;
	for(const ware_t &p : cargo) {
		weight += weight_of(p);
	}
	return weight;
}


const char *vehicle_t::get_cargo_mass() const
{
	const goods_desc_t *freight = desc ? desc->get_freight_type() : nullptr;
	return freight ? freight->get_mass() : "";
}


void vehicle_t::get_cargo_info(cbuffer_t &buf) const
{
	if(cargo.empty()) {
		buf.append("  ");
		buf.append(translator::translate("leer"));
		buf.append("\n");
		return;
	}
	for(const ware_t &p : cargo) {
		// A packet whose target stop is gone is still listed, with an error text in place of the
		// stop's name.
		const halthandle_t ziel = p.get_ziel();
		buf.printf("   %u%s %s > %s\n", (unsigned)p.get_menge(), translator::translate(p.get_desc() ? p.get_desc()->get_mass() : ""),
			translator::translate(p.get_name()), ziel.is_bound() ? ziel->get_name() : translator::translate("Error in Routing"));
	}
}


sint64 vehicle_t::calc_revenue(const koord3d &start, const koord3d &end) const
{
	if(start == end || cargo.empty() || desc == nullptr) {
		return 0;
	}
	const sint32 speed = convoy ? convoy->get_speedbonus_kmh() : 0;
	const uint8 mode = karte_t::world ? karte_t::world->get_settings().get_pay_for_total_distance() : 0;
	const koord from = start.get_2d();
	const koord to = end.get_2d();
	const sint64 straight = distance(from, to);

	sint64 sum = 0;
	sint64 rate = 0;
	// No goods index is -1, so the first packet always works out its rate.
	sint32 rate_index = -1;
	for(const ware_t &p : cargo) {
		if(p.get_menge() == 0) {
			continue;
		}
		sint64 d = straight;
		if(mode == 2) {
			// Only the distance gained towards the final target is paid.
			d = distance(from, p.get_zielpos()) - distance(to, p.get_zielpos());
		}
		else if(mode == 1 && p.get_zwischenziel().is_bound()) {
			const koord b = p.get_zwischenziel()->get_basis_pos();
			d = distance(from, b) - distance(to, b);
		}
		// Neighbouring packets of the same goods share one rate, as waytype and speed are the same
		// for the whole trip.
		if(rate_index != p.get_index()) {
			const goods_desc_t *g = p.get_desc();
			rate = g ? ware_t::calc_revenue(g, desc->get_waytype(), speed) : 0;
			rate_index = p.get_index();
		}
		sum += rate * d * (sint64)p.get_menge();
	}
	return revenue_from_sum(sum);
}


// The first packet in the list decides the picture for the whole load.
image_id vehicle_t::get_loaded_image() const
{
	if(desc == nullptr) {
		return NO_IMAGE;
	}
	// The loaded picture of the goods carried; where the loaded pictures
	// have none, the empty one.
	image_id image = cargo.empty() ? NO_IMAGE : desc->get_image_id(0, cargo.front().get_desc());
	if(image == NO_IMAGE) {
		image = desc->get_image_id(0, nullptr);
	}
	return image;
}

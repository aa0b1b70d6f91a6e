// Shipping a factory's products to its consumers through the stops that
// serve it, the goods in transit, and the supplier and consumer links.

#include "kelfab.h"

#include "kelhalt.h"
#include "kelplan.h"
#include "kelware.h"
#include "kelworld.h"
#include "dataobj/settings.h"
#include "descriptor/factory_desc.h"
#include "utils/log.h"


// verteile_waren collects each pair of a usable stop and a consumer taking the product as a
// candidate, sorts them with compare (most free space first, then fewest goods waiting) and ships
// to the first with a route. The packet leaves the output slot here and enters the consumer's
// transit figures through apply_transit before the stop receives it. The slots count in slot units
// and the packets in whole goods, so ceil_div converts between them. The supplier functions build
// the consumer lists that shipping walks through, and the queries at the end read single slots or
// the mask of consumers served.
bool fabrik_t::distribute_ware_t::compare(const distribute_ware_t &a, const distribute_ware_t &b)
{
	return a.ratio > b.ratio || (a.ratio == b.ratio && a.amount_waiting <= b.amount_waiting);
}


namespace {

// Goods units from slot units and back, rounded up.
sint64 ceil_div(sint64 a, sint64 b)
{
	// Rounding up means a shipped good is never booked as less than it weighs in slot units. A
	// zero factor gives 0 instead of a division by zero.
	return b > 0 ? (a + b - 1) / b : 0;
}

// The index of k in the list, the count when it is missing.
uint32 index_in(const vector_tpl<koord> &list, koord k)
{
	uint32 i = 0;
	while(i < list.get_count() && list[i] != k) {
		i++;
	}
	return i;
}

// Free space in 1/1024 of a capacity.
sint32 space_ratio(sint64 space_left, sint64 capacity)
{
	// 300 free of 400 gives 768. A full and an overfull target both give 0, so between them only
	// the waiting goods decide.
	return space_left > 0 ? (sint32)(space_left * 1024 / (capacity > 1 ? capacity : 1)) : 0;
}

} // namespace


void fabrik_t::verteile_waren(uint32 product)
{
	// The list is static to reuse its memory between calls, so it must be cleared before each use.
	static vector_tpl<distribute_ware_t> dist_list(16);

	if(lieferziele.empty() || product >= output.get_count()) {
		return;
	}
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	if(plan == nullptr) {
		dbg->fatal("fabrik_t::verteile_waren", "%s has not distribution target", get_name());
		return;
	}
	const uint8 stops = plan->get_haltlist_count();
	if(stops == 0) {
		return;
	}

	ware_production_t &slot = output[product];
	dist_list.clear();
	// The offset wraps round (a saved one may stand anywhere).
	slot.round_robin_offset = (sint32)((uint32)slot.round_robin_offset + 1u);
	// The same offset turns the starting stop and the starting consumer, so the order in which
	// equal candidates are entered changes from call to call.
	const uint32 offset = (uint32)slot.round_robin_offset;
	const uint32 factor = output_factor(product);
	// With factor 256 and a shipment size of 10240 this is 256 * 10240 >> 18 = 10 whole goods.
	const sint32 amount = (sint32)(((sint64)factor * slot.shipment_size) >> 18);
	const uint8 jit = just_in_time();
	const uint32 consumers = lieferziele.get_count();

	for(uint32 i = 0; i < stops; i++) {
		const halthandle_t halt = plan->get_haltlist()[(i + offset) % stops];
		if(!halt.is_bound() || !halt->get_ware_enabled()) {
			continue;
		}
		const sint64 halt_capacity = halt->get_capacity(2);
		for(uint32 j = 0; j < consumers; j++) {
			const koord target = lieferziele[(j + offset) % consumers];
			const fabrik_t *consumer = get_fab(target);
			if(consumer == nullptr) {
				continue;
			}
			const ware_production_t *in = nullptr;
			for(uint32 k = 0; k < consumer->input.get_count() && !in; k++) {
				if(consumer->input[k].type == slot.type) {
					in = &consumer->input[k];
				}
			}
			if(in == nullptr) {
				continue;
			}

			distribute_ware_t d;
			d.ware = ware_t(slot.type);
			d.ware.set_menge((uint32)(amount > 0 ? amount : 0));
			d.ware.set_to_factory(true);
			d.ware.set_zielpos(target);
			d.halt = halt;
			// With just-in-time on, the consumer's order flag decides whether it is a candidate
			// and the room at the stop ranks it. Without it, the free stock at the consumer ranks
			// it.
			if(jit) {
				if(!in->ordering) {
					continue;
				}
				const sint64 space = halt_capacity - (sint64)halt->get_ware_summe(slot.type);
				d.space_left = (sint32)space;
				d.ratio = space_ratio(space, halt_capacity);
			}
			else {
				const sint64 space = (sint64)in->capacity - in->stock;
				d.space_left = (sint32)space;
				d.ratio = space_ratio(space, in->capacity);
			}
			d.amount_waiting = (sint32)halt->get_ware_fuer_zielpos(slot.type, target);

			// Binary search for the insertion point. compare is also true for equals, so a new
			// candidate goes ahead of equal ones already listed.
			uint32 lo = 0, hi = dist_list.get_count();
			while(lo < hi) {
				const uint32 mid = (lo + hi) / 2;
				if(distribute_ware_t::compare(d, dist_list[mid])) {
					hi = mid;
				}
				else {
					lo = mid + 1;
				}
			}
			dist_list.insert_at(lo, d);
		}
	}

	const bool no_crowded = settings().is_no_routing_over_overcrowding();
	distribute_ware_t *best = nullptr;
	for(distribute_ware_t &d : dist_list) {
		// Candidates are tried from best to worst, so a consumer without a route only passes the
		// turn to the next one.
		const haltestelle_t::route_result_t r = haltestelle_t::search_route(&d.halt, 1, no_crowded, d.ware);
		if(r == haltestelle_t::HALT_ROUTE_FOUND || r == haltestelle_t::HALT_ROUTE_WALK) {
			best = &d;
			break;
		}
	}
	if(best == nullptr) {
		return;
	}

	const halthandle_t halt = best->halt;
	// space_left is room at the stop only with just-in-time; otherwise it is consumer stock in
	// slot units and the room must be worked out here in goods.
	const sint64 space = jit ? best->space_left : (sint64)halt->get_capacity(2) - halt->get_ware_summe(slot.type);
	// A stop may be overfilled by up to 9 goods: amount 20 with space 5 sends 14, and with space
	// -3 it sends 6. From space -9 down nothing new is sent.
	sint64 n = amount < space + 9 ? amount : space + 9;
	n = n < 0 ? 0 : n;
	ware_t packet = best->ware;
	packet.set_menge((uint32)n);

	if(space < 0) {
		// The stop is overfull: goods waiting for the consumer with the most
		// of them may be given to one that has none waiting yet.
		koord most = koord::invalid;
		uint32 most_waiting = 0;
		for(const koord &k : lieferziele) {
			const uint32 waiting = halt->get_ware_fuer_zielpos(slot.type, k);
			if(waiting > most_waiting) {
				most_waiting = waiting;
				most = k;
			}
		}
		if(best->amount_waiting != 0 || most_waiting == 0) {
			return;
		}
		// At most half of the waiting goods change their target. With space -3 and 6 waiting, the
		// smaller of 4 and 3 is taken; a single waiting good gives 0 and ends the call.
		const sint64 wanted = 1 - space < most_waiting / 2 ? 1 - space : most_waiting / 2;
		ware_t back(slot.type);
		back.set_zielpos(most);
		if(wanted <= 0 || !halt->recall_ware(back, (uint32)wanted) || back.get_menge() == 0) {
			return;
		}
		packet.set_menge(packet.get_menge() + back.get_menge());
		if(jit == 2) {
			fabrik_t *other = get_fab(most);
			if(other && !other->input.empty() && other->input[0].type == slot.type) {
				ware_production_t &in = other->input[0];
				const bool was_saturated = in.demand_level() >= in.capacity;
				// The recalled goods are no longer coming, so their slot units return to the
				// demand. The sum is formed in 64 bits and capped to fit the field.
				const sint64 level = (sint64)in.demand_level()
					+ ceil_div((sint64)back.get_menge() << 18, other->input_factor(0));
				in.demand_level() = level > 0x7FFFFFFF ? 0x7FFFFFFF : (sint32)level;
				if(!was_saturated && in.demand_level() >= in.capacity) {
					other->saturated_demands++;
				}
				other->forget_quiet();
			}
		}
	}

	// Only the n new goods are charged to the stock, since recalled ones left it when they were
	// first shipped. For 10 goods at factor 256 this is 10240 units.
	const sint64 units = ceil_div(n << 18, factor);
	if(units > 0) {
		// Goods sent: the next step cannot repeat the last one.
		forget_quiet();
		// Tested before the stock falls, as the counter holds outputs that were full; the check
		// above 0 keeps the unsigned counter from wrapping.
		if(slot.stock >= slot.capacity && full_outputs > 0) {
			full_outputs--;
		}
		slot.stock = (sint32)(slot.stock - units);
	}

	const uint32 index = index_in(lieferziele, packet.get_zielpos());
	if(index >= lieferziele.get_count()) {
		dbg->fatal("fabrik_t::verteile_waren", "assertion \"index_of\" failed");
		return;
	}
	// Booked before the stop takes the packet: a consumer in walking
	// distance receives it at once and books it out of transit again.
	apply_transit(&packet);
	halt->starte_mit_route(packet);
	halt->recalc_status();
	// The mask has 32 bits, so consumers 1 and 33 share one.
	active_consumers_mask |= 1u << (index % 32);
	slot.statistics[0][ware_production_t::DELIVERED] += packet.get_menge();
}


void fabrik_t::apply_transit(const ware_t *ware)
{
	if(ware == nullptr || ware->get_index() <= 2) {
		return;
	}
	fabrik_t *fab = get_fab(ware->get_zielpos());
	if(fab == nullptr) {
		return;
	}
	for(uint32 i = 0; i < fab->input.get_count(); i++) {
		ware_production_t &in = fab->input[i];
		if(in.type && in.type->get_index() == ware->get_index()) {
			in.statistics[0][ware_production_t::IN_TRANSIT] += ware->get_menge();
			fab->forget_quiet();
			if(fab->just_in_time() == 2) {
				// saturated_demands may change only when the level crosses the capacity, so the
				// state before the subtraction is kept for comparison.
				const bool was_saturated = in.demand_level() >= in.capacity;
				in.demand_level() = (sint32)(in.demand_level() - ceil_div((sint64)ware->get_menge() << 18, fab->input_factor(i)));
				if(was_saturated && in.demand_level() < in.capacity && fab->saturated_demands > 0) {
					fab->saturated_demands--;
				}
			}
			return;
		}
	}
}


bool fabrik_t::add_supplier(fabrik_t *fab)
{
	if(input.empty() || fab == this || fab == nullptr) {
		return false;
	}
	for(const ware_production_t &in : input) {
		for(const ware_production_t &out : fab->output) {
			if(out.type == in.type) {
				if(out.stock < 0) {
					break;
				}
				// The link is entered at the supplier, with this factory's position as the
				// consumer.
				fab->add_lieferziel(pos.get_2d());
				return true;
			}
		}
	}
	return false;
}


void fabrik_t::add_all_suppliers()
{
	if(karte_t::world == nullptr) {
		return;
	}
	for(const ware_production_t &in : input) {
		for(fabrik_t *fab : karte_t::world->get_fab_list()) {
			if(fab == this) {
				continue;
			}
			for(const ware_production_t &out : fab->output) {
				if(out.type == in.type && out.stock >= 0) {
					fab->add_lieferziel(pos.get_2d());
					// One matching output is enough for this input; the next input goes through
					// all factories again.
					break;
				}
			}
		}
	}
}


bool fabrik_t::is_active_lieferziel(koord k) const
{
	const uint32 index = index_in(lieferziele, k);
	if(index >= lieferziele.get_count()) {
		dbg->fatal("fabrik_t::is_active_lieferziel", "assertion \"lieferziele.is_contained(k)\" failed");
		return false;
	}
	// Reads the bit verteile_waren set for this list index modulo 32.
	return (active_consumers_mask >> (index % 32)) & 1;
}


sint32 fabrik_t::input_vorrat_an(const goods_desc_t *goods) const
{
	for(const ware_production_t &in : input) {
		if(in.type == goods) {
			// The slot is read without working in steps put off, because those leave the stock
			// unchanged.
			return in.stock >> 10;
		}
	}
	return -1;
}


sint32 fabrik_t::vorrat_an(const goods_desc_t *goods) const
{
	for(const ware_production_t &out : output) {
		if(out.type == goods) {
			return out.stock >> 10;
		}
	}
	return -1;
}


sint32 fabrik_t::is_needed(const goods_desc_t *goods) const
{
	for(const ware_production_t &in : input) {
		if(in.type == goods) {
			return in.ordering;
		}
	}
	return -1;
}

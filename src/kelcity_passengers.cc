// Passengers and mail: each step one building tile of the city sends a few
// packets from the stops that cover it to a factory, an attraction or a
// building of some city, books the outcome at the city, the stops and the
// factory, and starts the trip back from the destination at once. The
// factories' monthly quotas and the destination maps live here too.

#include "kelcity.h"

#include <stdlib.h>

#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelplan.h"
#include "kelware.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "dataobj/settings.h"
#include "descriptor/building_desc.h"
#include "descriptor/goods_desc.h"
#include "obj/gebaeude.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/palette.h"

namespace {

// Palette indices of the destination map: a route was found, none was, or
// every route was overcrowded.
constexpr uint8 COLOUR_ROUTE_FOUND = 171;
constexpr uint8 COLOUR_NO_ROUTE = 153;
constexpr uint8 COLOUR_OVERCROWDED = 155;

// The most passengers or mail that travel as one packet.
constexpr sint32 MAX_BATCH = 7;

// 100 % of the generation ratio, which has 25 fractional bits.
constexpr sint64 RATIO_ONE_PERCENT = (sint64)1 << 25;

uint16 map_colour(uint8 index)
{
	return (uint16)specialcolormap_all_day[index];
}

// Whether the stop takes goods of that category at all.
bool accepts_catg(const halthandle_t &halt, uint8 catg)
{
	if(!halt.is_bound()) {
		return false;
	}
	switch(catg) {
		case 0: return halt->get_pax_enabled();
		case 1: return halt->get_mail_enabled();
		default: return halt->get_ware_enabled();
	}
}

// The first stop of the square's list that takes the category; unbound
// without one.
halthandle_t first_stop_of(const planquadrat_t *plan, uint8 catg)
{
	const halthandle_t *list = plan->get_haltlist();
	for(uint8 i = 0; i < plan->get_haltlist_count(); i++) {
		if(accepts_catg(list[i], catg)) {
			return list[i];
		}
	}
	return halthandle_t();
}

// The first stop covering the square that takes the category; unbound
// without one. Most squares have no stop at all: that test is inline.
inline halthandle_t first_stop_for(koord k, uint8 catg)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	if(plan == nullptr || plan->get_haltlist_count() == 0) {
		return halthandle_t();
	}
	return first_stop_of(plan, catg);
}

// Walks the entries with quota left, subtracting their remaining quota from
// k until k falls inside one.
stadt_t::factory_entry_t *entry_at(vector_tpl<stadt_t::factory_entry_t> &entries, sint32 k)
{
	for(stadt_t::factory_entry_t &e : entries) {
		if(e.remaining <= 0) {
			continue;
		}
		if(k < e.remaining) {
			return &e;
		}
		k -= e.remaining;
	}
	return nullptr;
}

// A share given as a percentage, kept to what a share can be: beyond 100 %
// the ratio would not fit its 32 bits and the draw range would turn
// negative.
sint64 clamp_percent(sint32 percent)
{
	return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

// Quotas and their sums come from savegames too: a corrupt value must wrap
// as 32-bit counters do rather than make the sum undefined.
sint32 add_wrapping(sint32 a, sint32 b)
{
	return (sint32)((uint32)a + (uint32)b);
}

// A month's generated amount as the share computation uses it: nothing
// below 0, and no more than any game can generate, so that the products
// below stay within 64 bits whatever a savegame holds.
sint64 generated_amount(sint64 v)
{
	constexpr sint64 MOST = (sint64)1 << 40;
	return v < 0 ? 0 : v > MOST ? MOST : v;
}

// The history columns and factory statistics of one kind of traffic.
struct traffic_kind_t
{
	const goods_desc_t *goods;
	stadt_t::city_history_t generated;
	stadt_t::city_history_t transported;
	stadt_t::city_history_t walked;
	int fab_generated;
	int fab_departed;
};

// How many come back from a destination of that kind for amount sent.
sint32 return_amount(stadt_t::pax_return_type kind, bool is_mail, sint32 amount)
{
	if(kind == stadt_t::city_return) {
		return amount;
	}
	return is_mail ? 3 * amount : amount;
}

// The stops a passenger step starts from, kept between the steps so that a
// step allocates nothing.
vector_tpl<halthandle_t> passenger_start_halts(16);

} // namespace


stadt_t::factory_entry_t *stadt_t::factory_set_t::get_random_entry()
{
	if(total_remaining < 1) {
		return nullptr;
	}
	return entry_at(entries, (sint32)kelrand((uint32)total_remaining));
}


void stadt_t::factory_set_t::new_month()
{
	for(factory_entry_t &e : entries) {
		e.supply = 0;
		e.remaining = 0;
	}
	total_remaining = 0;
	total_supply = 0;
	mark_ratio_stale();
}


void stadt_t::factory_set_t::recalc_generation_ratio(sint32 default_percent, const sint64 *history, sint32 stride,
	sint32 column)
{
	ratio_stale = false;
	const bool enforce = karte_t::world->get_settings().get_factory_enforce_demand();
	const sint64 percent = clamp_percent(default_percent);

	// Last month's generated amount, averaged with the two months before
	// when those had traffic.
	sint64 a = generated_amount(history[stride + column]);
	if(a > 0) {
		const sint64 b = generated_amount(history[2 * stride + column]);
		if(b > 0) {
			const sint64 c = generated_amount(history[3 * stride + column]);
			a = (a + b + c) / (2 + (c > 0 ? 1 : 0));
		}
	}
	const sint64 t = (9 * (sint64)total_demand + 127) >> 7;

	if(total_demand == 0) {
		generation_ratio = 0;
	}
	else if(a == 0 || !enforce) {
		generation_ratio = (uint32)(percent * RATIO_ONE_PERCENT);
	}
	else {
		const sint64 wanted = (100 * RATIO_ONE_PERCENT * (t + (sint64)entries.get_count())) / (a - (a >> 4) + 1);
		const sint64 full = percent * RATIO_ONE_PERCENT;
		generation_ratio = (uint32)(wanted < full ? (wanted < 0 ? 0 : wanted) : full);
	}

	// When the whole default share cannot meet the demand, the quotas shrink
	// to what the city generates.
	bool scaled = false;
	sint64 scale = 0;
	if(enforce && total_demand > 0 && a > 0 && t > 0 && (sint64)(generation_ratio >> 25) == percent) {
		scale = (percent * a * 1024) / 100 / t;
		scaled = scale <= 1023;
	}
	for(factory_entry_t &e : entries) {
		const sint64 q = scaled ? ((sint64)e.demand * 9 * scale + 131071) >> 17 : (9 * (sint64)e.demand + 127) >> 7;
		const sint64 diff = q - e.supply;
		if(diff > 0 || (sint64)e.remaining + diff >= 0) {
			e.remaining = add_wrapping(e.remaining, (sint32)diff);
			total_remaining = add_wrapping(total_remaining, (sint32)diff);
		}
		else {
			total_remaining = add_wrapping(total_remaining, -e.remaining);
			e.remaining = 0;
		}
		e.supply = (sint32)q;
	}
}


[[gnu::always_inline]] inline koord stadt_t::find_destination_inline(factory_set_t &set, sint64 generated,
	pax_return_type *will_return, factory_entry_t *&factory_entry, stadt_t *&dest_city)
{
	factory_entry = nullptr;
	// A savegame's negative month total must not divide by zero.
	const sint64 divisor = generated + 1 > 0 ? generated + 1 : 1;
	if(set.total_remaining > 0
		&& ((sint64)set.total_supply * 100 * RATIO_ONE_PERCENT) / divisor < (sint64)set.generation_ratio) {
		factory_entry = set.get_random_entry();
		if(factory_entry == nullptr || factory_entry->factory == nullptr) {
			dbg->fatal("stadt_t::find_destination()", "no factory found even though it should exist");
		}
		*will_return = factory_return;
		dest_city = this;
		return factory_entry->factory->get_pos().get_2d();
	}

	const uint32 k = kelrand((uint32)(100 - (set.generation_ratio >> 25)));
	const settings_t &s = karte_t::world->get_settings();
	if((sint64)k < s.get_tourist_percentage() && target_attractions.get_sum_weight() != 0) {
		gebaeude_t *attraction = pick_any_weighted(target_attractions);
		*will_return = tourist_return;
		stadt_t *city = attraction->get_stadt();
		dest_city = city ? city : this;
		return attraction->get_pos().get_2d();
	}

	if(target_cities.empty()) {
		// A city outside the world knows no other: its people stay at home.
		*will_return = no_return;
		dest_city = this;
		return get_zufallspunkt();
	}
	stadt_t *city = target_city_draw.pick(target_cities);
	*will_return = city == this ? no_return : city_return;
	dest_city = city;
	return city->get_zufallspunkt();
}


koord stadt_t::find_destination(factory_set_t &set, sint64 generated, pax_return_type *will_return,
	factory_entry_t *&factory_entry, stadt_t *&dest_city)
{
	return find_destination_inline(set, generated, will_return, factory_entry, dest_city);
}


[[gnu::always_inline]] inline void stadt_t::mark_destination(koord target, uint16 colour)
{
	const koord size = karte_t::world->get_size();
	const sint32 w = size.x > 0 ? size.x : 1;
	const sint32 h = size.y > 0 ? size.y : 1;
	pax_destinations_new_change++;
	const koord cell((sint16)(((sint32)target.x * 256 / w) & 255), (sint16)(((sint32)target.y * 256 / h) & 255));
	pax_destinations_new.mark(cell, colour);
}


void stadt_t::merke_passagier_ziel(koord target, uint16 colour)
{
	mark_destination(target, colour);
}


void destination_map_t::settle_pending() const
{
	for(const pending_mark_t &m : pending) {
		table->set_unsafe(m.cell, m.colour);
	}
	pending.clear();
}


void stadt_t::verbinde_fabriken()
{
	if(!target_factories_pax.entries.empty() || !target_factories_mail.entries.empty()) {
		dbg->fatal("stadt_t::verbinde_fabriken()",
			"assertion \"target_factories_pax.get_entries().empty()  &&  target_factories_mail.get_entries().empty()\" failed");
	}
	dbg->message("stadt_t::verbinde_fabriken()", "search factories near %s (center at %i,%i)", get_name(), pos.x, pos.y);
	const settings_t &s = karte_t::world->get_settings();
	for(fabrik_t *fab : karte_t::world->get_fab_list()) {
		const koord at = fab->get_pos().get_2d();
		const sint32 distance = abs(at.x - pos.x) + abs(at.y - pos.y);
		if((sint64)fab->get_target_cities().get_count() < (sint64)s.get_factory_worker_maximum_towns()
			&& distance < s.get_factory_worker_radius()) {
			fab->add_target_city(this);
		}
	}
	dbg->message("stadt_t::verbinde_fabriken()", "is connected with %i/%i factories (total demand=%i/%i) for pax/mail.",
		(int)target_factories_pax.entries.get_count(), (int)target_factories_mail.entries.get_count(),
		(int)target_factories_pax.total_demand, (int)target_factories_mail.total_demand);
}


void stadt_t::step_passagiere()
{
	karte_t *welt = karte_t::world;
	const settings_t &s = welt->get_settings();

	const bool is_mail = kelrand(4) == 3;
	const traffic_kind_t kind = is_mail
		? traffic_kind_t{ goods_manager_t::mail, HIST_MAIL_GENERATED, HIST_MAIL_TRANSPORTED, HIST_MAIL_WALKED,
			fabrik_t::FAB_MAIL_GENERATED, fabrik_t::FAB_MAIL_DEPARTED }
		: traffic_kind_t{ goods_manager_t::passengers, HIST_PAS_GENERATED, HIST_PAS_TRANSPORTED, HIST_PAS_WALKED,
			fabrik_t::FAB_PAX_GENERATED, fabrik_t::FAB_PAX_DEPARTED };
	factory_set_t &set = is_mail ? target_factories_mail : target_factories_pax;
	if(kind.goods == nullptr) {
		return;
	}
	const uint8 catg = kind.goods->get_catg_index();
	const uint8 goods_index = (uint8)kind.goods->get_index();

	if(step_index >= buildings.get_count()) {
		step_index = 0;
	}
	if(buildings.empty()) {
		return;
	}
	const gebaeude_t *gb = buildings[step_index];
	if(gb == nullptr || gb->get_tile() == nullptr) {
		return;
	}
	const building_desc_t *desc = gb->get_tile()->get_desc();
	const koord origin = gb->get_pos().get_2d();
	const sint32 num = is_mail ? ((sint32)desc->get_mail_level() + 8) >> 3 : ((sint32)desc->get_level() + 6) >> 2;

	if(s.get_random_pedestrians() && !is_mail) {
		haltestelle_t::generate_pedestrians(gb->get_pos(), num);
	}

	// The stops covering the building, nearest first, that take the goods
	// and have room for them.
	// The first stop that takes them at all, crowded or not.
	vector_tpl<halthandle_t> &start_halts = passenger_start_halts;
	start_halts.clear();
	halthandle_t first_taking;
	if(const planquadrat_t *plan = welt->access(origin)) {
		const halthandle_t *list = plan->get_haltlist();
		for(uint8 i = 0; i < plan->get_haltlist_count(); i++) {
			if(accepts_catg(list[i], catg)) {
				if(!first_taking.is_bound()) {
					first_taking = list[i];
				}
				if(!list[i]->is_overcrowded(goods_index)) {
					start_halts.append(list[i]);
				}
			}
		}
	}

	book(num, kind.generated);
	sint64 generated = history_month[0][kind.generated];

	// Takes the batch out of the factory's quota and books it as sent there.
	auto book_factory_batch = [&](factory_entry_t *entry, sint32 &batch) {
		if(s.get_factory_enforce_demand()) {
			if(batch > entry->remaining) {
				batch = entry->remaining;
			}
			entry->remaining -= batch;
			set.total_remaining = add_wrapping(set.total_remaining, -batch);
		}
		set.total_supply = add_wrapping(set.total_supply, batch);
		entry->factory->book_stat(batch, kind.fab_generated);
	};

	if(!start_halts.empty()) {
		if(num == 0) {
			return;
		}
		const halthandle_t first_start = start_halts[0];
		sint32 routed = 0;
		while(routed < num) {
			sint32 batch = num - routed < MAX_BATCH ? num - routed : MAX_BATCH;
			pax_return_type will_return = no_return;
			factory_entry_t *entry = nullptr;
			stadt_t *dest_city = nullptr;
			const koord dest = find_destination(set, generated, &will_return, entry, dest_city);
			if(entry) {
				book_factory_batch(entry, batch);
			}

			ware_t pax(kind.goods);
			pax.set_menge((uint32)batch);
			pax.set_zielpos(dest);
			pax.set_to_factory(entry != nullptr);
			ware_t return_pax(kind.goods);
			const haltestelle_t::route_result_t result = haltestelle_t::search_route(start_halts.begin(),
				(uint16)start_halts.get_count(), s.is_no_routing_over_overcrowding(), pax, &return_pax);
			// The start stop the route or the walk begins at.
			const halthandle_t start = return_pax.get_ziel().is_bound() ? return_pax.get_ziel() : first_start;

			switch(result) {
				case haltestelle_t::HALT_ROUTE_FOUND:
					start->starte_mit_route(pax);
					start->add_pax_happy(batch);
					book(batch, kind.transported);
					merke_passagier_ziel(dest, map_colour(COLOUR_ROUTE_FOUND));
					break;
				case haltestelle_t::HALT_ROUTE_CROWDED:
					start->add_pax_unhappy(batch);
					merke_passagier_ziel(dest, map_colour(COLOUR_OVERCROWDED));
					break;
				case haltestelle_t::HALT_ROUTE_WALK:
					if(entry) {
						entry->factory->liefere_an(kind.goods, batch);
					}
					start->add_pax_walked(batch);
					book(batch, kind.walked);
					break;
				case haltestelle_t::HALT_ROUTE_NONE:
				default:
					first_start->add_pax_no_route(batch);
					merke_passagier_ziel(dest, map_colour(COLOUR_NO_ROUTE));
					break;
			}

			if(will_return != no_return && dest_city) {
				const sint32 back = return_amount(will_return, is_mail, batch);
				dest_city->book(back, kind.generated);
				if(entry) {
					entry->factory->book_stat(back, kind.fab_generated);
				}
				switch(result) {
					case haltestelle_t::HALT_ROUTE_FOUND: {
						const halthandle_t ret = pax.get_ziel();
						if(ret->is_overcrowded(goods_index)) {
							ret->add_pax_unhappy(back);
							break;
						}
						if(entry) {
							entry->factory->book_stat(back, kind.fab_departed);
						}
						return_pax.set_menge((uint32)back);
						return_pax.set_zielpos(origin);
						ret->starte_mit_route(return_pax);
						ret->add_pax_happy(back);
						dest_city->book(back, kind.transported);
						break;
					}
					case haltestelle_t::HALT_ROUTE_CROWDED: {
						const halthandle_t ret = pax.get_ziel().is_bound() ? pax.get_ziel() : first_stop_for(dest, catg);
						if(ret.is_bound()) {
							ret->add_pax_unhappy(back);
						}
						break;
					}
					case haltestelle_t::HALT_ROUTE_WALK:
						if(entry) {
							entry->factory->book_stat(back, kind.fab_departed);
						}
						start->add_pax_walked(back);
						dest_city->book(back, kind.walked);
						break;
					case haltestelle_t::HALT_ROUTE_NONE:
					default:
						if(const halthandle_t ret = first_stop_for(dest, catg); ret.is_bound()) {
							ret->add_pax_no_route(back);
						}
						break;
				}
			}

			interrupt_check("stadt_t::step_passagiere");
			routed += batch;
			generated = history_month[0][kind.generated];
		}
		return;
	}

	// No stop could take them: overcrowded when a stop covers the building
	// at all.
	bool overcrowded = false;
	if(first_taking.is_bound()) {
		first_taking->add_pax_unhappy(num);
		overcrowded = true;
	}
	pax_return_type will_return = no_return;
	factory_entry_t *entry = nullptr;
	stadt_t *dest_city = nullptr;
	const koord dest = find_destination_inline(set, generated, &will_return, entry, dest_city);
	if(entry) {
		sint32 batch = num < MAX_BATCH ? num : MAX_BATCH;
		book_factory_batch(entry, batch);
	}
	if(will_return != no_return && dest_city) {
		const sint32 back = return_amount(will_return, is_mail, num);
		dest_city->book(back, kind.generated);
		if(entry) {
			entry->factory->book_stat(back, kind.fab_generated);
		}
		if(const halthandle_t ret = first_stop_for(dest, catg); ret.is_bound()) {
			if(overcrowded) {
				ret->add_pax_unhappy(back);
			}
			else {
				ret->add_pax_no_route(back);
			}
		}
	}
	mark_destination(dest, map_colour(COLOUR_NO_ROUTE));
}

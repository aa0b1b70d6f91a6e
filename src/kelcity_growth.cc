// How a city grows: the growth step turns the share of its passengers, mail
// and goods that arrived into new citizens, each new citizen may bring a
// road, a house or a renovation, and the month change rolls the statistics
// and puts city cars on the roads.

#include "kelcity.h"

#include "kelfab.h"
#include "kelintr.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/settings.h"
#include "obj/gebaeude.h"
#include "utils/kelassert.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "vehicle/private_car.h"

namespace {

// Demand and supply of the three growth kinds (passengers, mail, goods) in
// one month row of the history.
inline void growth_factors_of(const sint64 *row, stadt_t::city_growth_factor_t (&factors)[3])
{
	factors[0].demand = row[stadt_t::HIST_PAS_GENERATED];
	factors[0].supply = row[stadt_t::HIST_PAS_TRANSPORTED] + row[stadt_t::HIST_PAS_WALKED];
	factors[1].demand = row[stadt_t::HIST_MAIL_GENERATED];
	factors[1].supply = row[stadt_t::HIST_MAIL_TRANSPORTED] + row[stadt_t::HIST_MAIL_WALKED];
	factors[2].demand = row[stadt_t::HIST_GOODS_NEEDED];
	factors[2].supply = row[stadt_t::HIST_GOODS_RECEIVED];
}

} // namespace


void stadt_t::city_growth_get_factors(city_growth_factor_t (&factors)[3], uint32 month) const
{
	growth_factors_of(history_month[month], factors);
}


void stadt_t::city_growth_monthly(uint32 month)
{
	city_growth_factor_t f[3];
	city_growth_get_factors(f, month);
	for(int k = 0; k < 3; k++) {
		growth_factor_snapshot[k].demand -= f[k].demand;
		growth_factor_snapshot[k].supply -= f[k].supply;
	}
}


sint32 stadt_t::city_growth_base(uint32 rprec, uint32 cprec)
{
	const settings_t &s = karte_t::world->get_settings();
	const sint32 weight[3] = { s.get_passenger_multiplier(), s.get_mail_multiplier(), s.get_goods_multiplier() };
	// The weighted ratios in 64 bits: a ratio far above one, weighed by a
	// large weight, does not fit 32 bits.
	sint64 acc = 0;
	sint64 wsum = 0;

	city_growth_factor_t now[3];
	growth_factors_of(history_month[0], now);
	for(int k = 0; k < 3; k++) {
		const sint64 d = now[k].demand - growth_factor_snapshot[k].demand;
		const sint64 sup = now[k].supply - growth_factor_snapshot[k].supply;
		growth_factor_snapshot[k] = now[k];
		if(d != 0) {
			acc += (sint64)weight[k] * (sint32)((sup << cprec) / d);
			wsum += weight[k];
		}
	}
	if(wsum == 0) {
		// Nothing asked for since the last step: last month stands in.
		city_growth_factor_t last[3];
		growth_factors_of(history_month[1], last);
		for(int k = 0; k < 3; k++) {
			if(last[k].demand != 0) {
				acc += (sint64)weight[k] * (sint32)((last[k].supply << cprec) / last[k].demand);
				wsum += weight[k];
			}
		}
	}
	if(wsum == 0) {
		return 0;
	}
	const sint64 base = ((acc / wsum) * ((sint64)weight[0] + weight[1] + weight[2])) >> (cprec - rprec);
	return base > INT32_MAX ? INT32_MAX : base < INT32_MIN ? INT32_MIN : (sint32)base;
}


void stadt_t::calc_growth()
{
	karte_t *welt = karte_t::world;
	// End consumers near the city count as goods asked for and delivered.
	for(const factory_entry_t &e : target_factories_pax.entries) {
		const fabrik_t *fab = e.factory;
		if(fab == nullptr || !fab->get_lieferziele().empty() || fab->get_suppliers().empty()) {
			continue;
		}
		for(const ware_production_t &slot : fab->get_input()) {
			book(1, HIST_GOODS_NEEDED);
			if(slot.stock > 0) {
				book(1, HIST_GOODS_RECEIVED);
			}
		}
	}

	if(!citygrowth_enabled) {
		growth_accumulator = 0;
		return;
	}
	const sint32 base = city_growth_base(6, 16);
	const settings_t &s = welt->get_settings();
	const sint32 divisor = citizens <= 999 ? s.get_growthfactor_villages()
		: citizens <= 9999 ? s.get_growthfactor_cities() : s.get_growthfactor_capitals();
	sint64 growth = divisor > 0 ? (sint64)(base / divisor) << 28 : 0;
	const sint16 bits = s.get_bits_per_month();
	if(bits < 18) {
		growth <<= (18 - bits);
	}
	else {
		growth >>= (bits - 18);
	}
	growth_accumulator += growth;
}


namespace {

uint32 step_interval_for(uint32 factor, uint32 tiles)
{
	// In 64 bits: a 32-bit product of factor and tiles could wrap to a
	// divisor of 0.
	const uint64 divisor = (uint64)factor * tiles + 1;
	return divisor > (1u << 21) ? 1 : (uint32)((1u << 21) / divisor);
}

} // namespace


uint32 stadt_t::passenger_step_interval() const
{
	const karte_t *welt = karte_t::world;
	const uint32 factor = welt ? (uint32)welt->get_settings().get_passenger_factor() : 0;
	return step_interval_for(factor, buildings.get_count());
}


void stadt_t::step(uint32 delta_t)
{
	step(delta_t, (uint32)karte_t::world->get_settings().get_passenger_factor());
}


const weighted_vector_tpl<stadt_t *> *stadt_t::last_list = nullptr;
city_loop_t *stadt_t::last_loop = nullptr;


city_loop_t *stadt_t::loop_of(const weighted_vector_tpl<stadt_t *> &list)
{
	if(karte_t::world == nullptr || &list != &karte_t::world->get_cities()) {
		last_list = nullptr;
		last_loop = nullptr;
		return nullptr;
	}
	struct entry_t
	{
		const weighted_vector_tpl<stadt_t *> *list;
		city_loop_t *loop;
	};
	// Never freed: a city destroyed late at exit may still mark its loop.
	static vector_tpl<entry_t> *const loops = new vector_tpl<entry_t>();
	last_list = &list;
	for(const entry_t &e : *loops) {
		if(e.list == &list) {
			last_loop = e.loop;
			return last_loop;
		}
	}
	last_loop = new city_loop_t();
	loops->append(entry_t{ &list, last_loop });
	return last_loop;
}


sint64 stadt_t::step_each_city(const weighted_vector_tpl<stadt_t *> &list, uint32 delta_t, uint32 factor)
{
	sint64 citizens = 0;
	for(stadt_t *city : list) {
		city->step(delta_t, factor);
		citizens += city->get_current_month_value(HIST_CITIZENS);
	}
	return citizens;
}


[[gnu::always_inline]] inline uint64 stadt_t::step_in_loop_inline(stadt_t *city, city_loop_t &loop, uint32 delta_t,
	uint32 factor)
{
	if(city->loop != &loop) [[unlikely]] {
		// New to the loop: the time another loop counted for it is worked
		// in first and that loop told it left (loops are never freed); its
		// time here starts with this step.
		city->catch_up();
		city->mark_loop();
		city->loop = &loop;
		city->loop_seen = loop.clock - delta_t;
	}
	const uint64 spent = city->idle_spent + (loop.clock - city->loop_seen);
	if(city->has_work_due(spent, factor)) {
		city->idle_spent = spent;
		city->loop_seen = loop.clock;
		city->step_due(factor);
	}
	// The city has work again once the clock passes this much more.
	const sint64 left = city->idle_left - (sint64)(city->idle_spent + city->lag());
	if(left < 0 || city->size_figures_stale) {
		loop.marked = true;
		return 0;
	}
	return loop.clock + (uint64)left;
}


uint64 stadt_t::step_in_loop(stadt_t *city, city_loop_t &loop, uint32 delta_t, uint32 factor)
{
	return step_in_loop_inline(city, loop, delta_t, factor);
}


void stadt_t::step_every_city(const weighted_vector_tpl<stadt_t *> &list, city_loop_t &loop, uint32 delta_t,
	uint32 factor)
{
	// Without a mark, a new factor or a changed list, a city whose quiet
	// time has not run out has nothing due.
	const bool every = loop.marked || factor != loop.factor || list.get_count() != loop.count;
	// Marks set from here on, by the cities' own steps too, are for the next
	// step.
	loop.marked = false;
	loop.factor = factor;
	const uint32 count = list.get_count();
	loop.count = count;
	uint64 quiet_until = UINT64_MAX;
	if(every) {
		loop.quiet_at.clear();
		loop.quiet_at.resize(count);
		sint64 citizens = 0;
		for(stadt_t *city : list) {
			const uint64 quiet = step_in_loop(city, loop, delta_t, factor);
			citizens += city->get_current_month_value(HIST_CITIZENS);
			loop.quiet_at.append(quiet);
			if(quiet != 0 && quiet < quiet_until) {
				quiet_until = quiet;
			}
		}
		loop.citizens = citizens;
	}
	else {
		// Only a city's own step writes its citizens figure without marking
		// the loop, so the sum changes by what the steps here change.
		uint64 *const quiet = loop.quiet_at.begin();
		const uint64 clock = loop.clock;
		uint64 citizens = (uint64)loop.citizens;
		for(uint32 i = 0; i < count; i++) {
			const uint64 q = quiet[i];
			if(clock <= q) {
				quiet_until = q < quiet_until ? q : quiet_until;
				continue;
			}
			stadt_t *const city = list[i];
			citizens -= (uint64)city->get_current_month_value(HIST_CITIZENS);
			const uint64 next = step_in_loop_inline(city, loop, delta_t, factor);
			quiet[i] = next;
			citizens += (uint64)city->get_current_month_value(HIST_CITIZENS);
			if(next != 0 && next < quiet_until) {
				quiet_until = next;
			}
		}
		loop.citizens = (sint64)citizens;
	}
	loop.quiet_until = loop.marked ? 0 : quiet_until;
}


void stadt_t::step_due(uint32 factor)
{
	settle_idle();
	// A stale share and a building count the interval was not worked out
	// for both keep the size figures marked, so most steps test one mark
	// and the factor here.
	KEL_ASSERT(size_figures_stale || (!target_factories_pax.ratio_stale && !target_factories_mail.ratio_stale
		&& buildings.get_count() == interval_buildings), "a stale share or interval marks the size figures");
	if(size_figures_stale || factor != interval_factor) [[unlikely]] {
		const settings_t &s = karte_t::world->get_settings();
		if(target_factories_pax.ratio_stale) {
			target_factories_pax.recalc_generation_ratio(s.get_factory_worker_percentage(), &history_month[0][0],
				MAX_CITY_HISTORY, HIST_PAS_GENERATED);
		}
		if(target_factories_mail.ratio_stale) {
			target_factories_mail.recalc_generation_ratio(s.get_factory_worker_percentage(), &history_month[0][0],
				MAX_CITY_HISTORY, HIST_MAIL_GENERATED);
		}
		// The interval follows from the passenger factor and the building
		// count alone, which seldom change: worked out again only when one
		// did.
		if(factor != interval_factor || buildings.get_count() != interval_buildings) {
			interval_factor = factor;
			interval_buildings = buildings.get_count();
			interval_value = step_interval_for(factor, interval_buildings);
		}
	}
	step_interval = interval_value;

	while(next_growth_step > GROWTH_STEP_TICKS) {
		calc_growth();
		step_grow_city(false);
		next_growth_step -= GROWTH_STEP_TICKS;
	}
	// The buildings' passenger steps: one tile per step.
	while(next_step > step_interval) {
		step_passagiere();
		step_index++;
		next_step -= step_interval;
	}
	refresh_idle_left();

	// Whatever the size figures follow from marks them when it changes, so a
	// step that changed none of it (most passenger steps) finds them as
	// they are.
	if(size_figures_stale) {
		update_size_statistics();
	}
}


void stadt_t::update_size_statistics()
{
	const sint64 inhabitants = get_inhabitants();
	const sint64 tiles = buildings.get_count();
	history_month[0][HIST_CITIZENS] = inhabitants;
	history_year[0][HIST_CITIZENS] = inhabitants;
	history_month[0][HIST_GROWTH] = inhabitants - history_month[1][HIST_CITIZENS];
	history_year[0][HIST_GROWTH] = inhabitants - history_year[1][HIST_CITIZENS];
	history_month[0][HIST_BUILDING] = tiles;
	history_year[0][HIST_BUILDING] = tiles;
	// A building count the interval was not worked out for, or a stale
	// factory share, leaves the next step work to do as well.
	size_figures_stale = buildings.get_count() != interval_buildings || target_factories_pax.ratio_stale
		|| target_factories_mail.ratio_stale;
}


void stadt_t::step_grow_city(bool new_town)
{
	if(growth_accumulator < ((sint64)1 << 32)) {
		return;
	}
	const sint64 n = growth_accumulator >> 32;
	growth_accumulator &= 0xFFFFFFFFll;
	const int max_builds = new_town ? 1000 : 30;
	size_changed();
	for(sint64 i = 0; i < n; i++) {
		citizens++;
		if(2 * (sint64)citizens > (sint64)jobs + dwellings + 100) {
			int tries = 0;
			do {
				build();
				tries++;
			} while(tries < max_builds && 2 * (sint64)citizens > (sint64)jobs + dwellings + 100);
		}
		check_bau_spezial(new_town);
		check_bau_townhall(new_town);
		check_bau_factory(new_town);
		interrupt_check("stadt_t::step_grow_city");
	}
}


void stadt_t::change_size(sint64 delta, bool new_town)
{
	dbg->message("stadt_t::change_size()", "%i + %i", citizens, (int)delta);
	size_changed();
	if(delta > 0) {
		growth_accumulator += delta << 32;
	}
	else if(delta < 0) {
		if(-delta < citizens) {
			citizens -= (sint32)-delta;
		}
		else {
			citizens = 1;
		}
	}
	step_grow_city(new_town);
	// The statistics follow at once, not only at the next step: a new map
	// grows its towns this way before any step, and whoever changed the
	// size (a tool, a script) reads the figures right after.
	update_size_statistics();
	dbg->message("stadt_t::change_size()", "%i+%i", citizens, (int)delta);
}


void stadt_t::build()
{
	karte_t *welt = karte_t::world;
	const koord c = pos_nw - koord(1, 1)
		+ koord::koord_random((uint16)(pos_se.x - pos_nw.x + 2), (uint16)(pos_se.y - pos_nw.y + 2));
	if(c.x <= 0 || c.y <= 0 || !welt->is_within_limits(c + koord(1, 1)) || !welt->is_within_limits(c)) {
		return;
	}
	const grund_t *gr = welt->access(c)->get_kartenboden();
	if(gr && gr->ist_natur()) {
		// The rules of a kind from a random one on, until one matches.
		auto search = [&](const vector_tpl<rule_t *> &rules, best_site_t &best, void (stadt_t::*rate)(koord, sint32, const rule_t &)) {
			best = best_site_t{ 0, c };
			const uint32 n = rules.get_count();
			if(n > 0) {
				const uint32 start = kelrand(n);
				for(uint32 i = 0; i < n && best.score != 1; i++) {
					const rule_t &rule = *rules[(start + i) % n];
					(this->*rate)(c, rule.chance + 8, rule);
				}
			}
			return best.score > 0;
		};
		if(search(road_rules, best_road, &stadt_t::bewerte_strasse)) {
			build_road(best_road.pos, nullptr, false);
			interrupt_check("stadt_t::build");
			return;
		}
		if(search(house_rules, best_house, &stadt_t::bewerte_haus)) {
			build_city_building(best_house.pos);
			interrupt_check("stadt_t::build");
			return;
		}
	}

	// Renovation, of a house nobody bought.
	const uint32 tiles = buildings.get_count();
	if(tiles == 0) {
		return;
	}
	if(kelrand(100) > renovation_percentage) {
		return;
	}
	for(int i = 0; i < 4; i++) {
		gebaeude_t *gb = buildings[kelrand(tiles)];
		if(gb->get_owner() == nullptr) {
			renovate_city_building(gb);
			break;
		}
	}
	interrupt_check("stadt_t::build");
}


void stadt_t::roll_history()
{
	auto roll = [this](sint64 (&table)[MAX_CITY_HISTORY_ROWS][MAX_CITY_HISTORY]) {
		for(int row = MAX_CITY_HISTORY_ROWS - 1; row > 0; row--) {
			for(int col = 0; col < MAX_CITY_HISTORY; col++) {
				table[row][col] = table[row - 1][col];
			}
		}
		for(int col = 0; col < MAX_CITY_HISTORY; col++) {
			table[0][col] = 0;
		}
		table[0][HIST_CITIZENS] = get_inhabitants();
		table[0][HIST_BUILDING] = buildings.get_count();
	};
	size_changed();
	roll(history_month);
	if(karte_t::world->get_last_month() == 0) {
		roll(history_year);
	}
}


void stadt_t::new_month(bool recalc_destinations)
{
	karte_t *welt = karte_t::world;
	pax_destinations_old.take_from(pax_destinations_new);
	pax_destinations_new_change = 0;

	city_growth_monthly(0);
	roll_history();

	const sint32 worker_percentage = welt->get_settings().get_factory_worker_percentage();
	target_factories_pax.new_month();
	target_factories_pax.recalc_generation_ratio(worker_percentage, &history_month[0][0], MAX_CITY_HISTORY, HIST_PAS_GENERATED);
	target_factories_mail.new_month();
	target_factories_mail.recalc_generation_ratio(worker_percentage, &history_month[0][0], MAX_CITY_HISTORY, HIST_MAIL_GENERATED);

	recalc_target_cities();
	const koord centre = get_center();
	if(recalc_destinations || centre != last_center) {
		recalc_target_attractions();
	}

	const sint32 level = welt->get_settings().get_traffic_level();
	if(private_car_t::list_empty() || level < 1) {
		return;
	}
	// The least served kind decides how many take the car.
	const sint64 pax_t = history_month[1][HIST_PAS_TRANSPORTED];
	const sint64 pax_g = history_month[1][HIST_PAS_GENERATED] + 1;
	const sint64 mail_t = history_month[1][HIST_MAIL_TRANSPORTED];
	const sint64 mail_g = history_month[1][HIST_MAIL_GENERATED] + 1;
	const sint64 goods_t = history_month[1][HIST_GOODS_RECEIVED];
	const sint64 goods_g = history_month[1][HIST_GOODS_NEEDED] + 1;
	sint64 num, den;
	if(pax_t * mail_g <= mail_t * pax_g) {
		num = mail_g - mail_t;
		den = mail_g;
	}
	else if(goods_t * pax_g > pax_t * goods_g) {
		num = goods_g - goods_t;
		den = goods_g;
	}
	else {
		num = pax_g - pax_t;
		den = pax_g;
	}
	const uint32 v = (uint32)((num * history_month[1][HIST_CITIZENS]) / den);
	const uint16 n = (uint16)(kelrand((uint32)(log10(v) * (uint32)level)) >> 4);
	history_month[0][HIST_CITYCARS] = n;
	history_year[0][HIST_CITYCARS] += n;
	const uint32 placed = put_city_cars_on_roads(n);
	history_month[0][HIST_CITYCARS] -= n - placed;
	history_year[0][HIST_CITYCARS] -= n - placed;
}


uint32 stadt_t::put_city_cars_on_roads(uint32 n)
{
	// Around a random point of the city, on plain stretches of road (a
	// straight or a bend, not a junction or dead end) where no city car
	// stands yet.
	karte_t *welt = karte_t::world;
	const koord p = get_zufallspunkt();
	uint32 placed = 0;
	for(sint16 y = (sint16)(p.y - 3); y <= p.y + 2 && placed < n; y++) {
		for(sint16 x = (sint16)(p.x - 3); x <= p.x + 2 && placed < n; x++) {
			const planquadrat_t *plan = welt->access(koord(x, y));
			grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
			const weg_t *road = gr ? gr->get_weg(road_wt) : nullptr;
			if(road == nullptr || (ribi_t::flags[road->get_ribi_unmasked()] & ribi_t::twoway) == 0
				|| gr->suche_obj(obj_t::road_user) != nullptr) {
				continue;
			}
			private_car_t *car = new private_car_t(gr, koord::invalid);
			if(!gr->obj_add(car)) {
				delete car;
				continue;
			}
			welt->get_sync_list_main().add(car);
			placed++;
		}
	}
	return placed;
}

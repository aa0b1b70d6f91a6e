// The factory production step: boosts, work, the slots' stocks and demands,
// power, the status and the monthly statistics. All in integer fixed point
// (16-bit work fraction, 18-bit goods, 8-bit boosts), so that every client
// of a network game computes the same.

#include "kelfab.h"

#include "kelintr.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/settings.h"
#include "descriptor/factory_desc.h"
#include "obj/leitung2.h"
#include "obj/wolke.h"
#include "utils/kelrandom.h"

namespace {

// ceil(n * 65536 / w), 0 for no work.
sint64 work_fraction(sint64 n, sint64 w)
{
	return w > 0 ? (n * 65536 + w - 1) / w : 0;
}

// (w * rate + 0xFFFF) >> 16: the work at a rate in 1/65536.
sint64 work_at_rate(sint64 w, sint64 rate)
{
	return (w * rate + 0xFFFF) >> 16;
}

template<class T> T min_of(T a, T b) { return a < b ? a : b; }
template<class T> T max_of(T a, T b) { return a > b ? a : b; }

// The classic output limit of a slot for a step's work w (I the work
// before the shift, w = I >> 16); the slot is below capacity.
inline sint64 classic_limit(const ware_production_t &slot, sint64 w, uint64 I)
{
	const uint32 stock = (uint32)slot.stock, capacity = (uint32)slot.capacity;
	if(stock < 2 * (uint32)slot.shipment_size) {
		return w;
	}
	if(0x7FFFFFFFu / capacity < (uint32)w) {
		return ((capacity - stock) >> 5) * (uint32)(I >> 21) / max_of(capacity >> 10, 1u);
	}
	return (uint32)w * (capacity - stock) / capacity;
}

// Whether an input orders after a distribution cycle in that demand mode.
bool cycle_ordering(const ware_production_t &slot, sint32 demand_mode)
{
	if(demand_mode == 1 || demand_mode == 2) {
		return slot.demand_level() > 0;
	}
	if(demand_mode == 3) {
		return slot.stock < slot.capacity
			&& (slot.transit_limit() == 0 || slot.statistics[0][ware_production_t::IN_TRANSIT] < slot.transit_limit());
	}
	return slot.ordering;
}

// Whether a window holds no arrivals: moving on only moves its current slot.
bool window_is_empty(const fabrik_t::arrival_statistics_t &a)
{
	if(a.total != 0 || a.active_slot_count != 0) {
		return false;
	}
	for(const uint16 s : a.slots) {
		if(s != 0) {
			return false;
		}
	}
	return true;
}

// The most steps a factory is put off at once.
const uint64 MAX_PUT_OFF_STEPS = (uint64)1 << 24;

sint32 clamp_to_sint32(sint64 v)
{
	return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : (sint32)v;
}

// The settings of a new game, for a factory without a world.
const settings_t &default_settings()
{
	static const settings_t defaults;
	return defaults;
}

inline const settings_t &world_settings()
{
	return karte_t::world ? karte_t::world->get_settings() : default_settings();
}

} // namespace


// --- the slot ---

void ware_production_t::init_stats()
{
	for(auto &month : statistics) {
		for(sint64 &v : month) {
			v = 0;
		}
	}
	weighted_sum_storage = 0;
}


void ware_production_t::roll_stats(uint32 factor, sint64 weighted_time)
{
	if(weighted_time > 0) {
		statistics[0][STORAGE] = weighted_sum_storage / weighted_time;
	}
	for(int m = MAX_MONTH - 1; m > 0; m--) {
		for(int c = 0; c < MAX_FAB_GOODS_STAT; c++) {
			statistics[m][c] = statistics[m - 1][c];
		}
	}
	// Goods on their way stay on their way.
	statistics[0][STORAGE] = 0;
	statistics[0][RECEIVED] = 0;
	statistics[0][CONSUMED] = 0;
	weighted_sum_storage = 0;
	statistics[0][STORAGE] = (sint64)factor * stock;
}


void ware_production_t::book_weighted_sum_storage(uint32 factor, sint64 delta_t)
{
	const sint64 amount = (sint64)factor * stock;
	weighted_sum_storage += amount * delta_t;
	statistics[0][STORAGE] = amount;
}


sint32 ware_production_t::calculate_output_production_rate() const
{
	return fabrik_t::calculate_work_rate_ramp(stock, 2 * shipment_size, capacity);
}


sint32 ware_production_t::calculate_demand_production_rate() const
{
	return fabrik_t::calculate_work_rate_ramp(demand_level(), capacity / 2, capacity);
}


// --- the arrival windows ---

void fabrik_t::arrival_statistics_t::init()
{
	for(uint16 &s : slots) {
		s = 0;
	}
	current = 0;
	active_slot_count = 0;
	total = 0;
	monthly_demand = 0;
}


int fabrik_t::arrival_statistics_t::advance_slot()
{
	int result = 0;
	current = (uint16)((current + 1) % SLOT_COUNT);
	if(slots[current] != 0) {
		total -= slots[current];
		slots[current] = 0;
		result |= ARRIVALS_CHANGED;
		if(total == 0) {
			active_slot_count = 0;
		}
	}
	if(active_slot_count > 0 && active_slot_count < SLOT_COUNT) {
		active_slot_count++;
		result |= ACTIVE_SLOTS_INCREASED;
	}
	return result;
}


void fabrik_t::arrival_statistics_t::book_arrival(uint16 amount)
{
	if(total == 0) {
		active_slot_count = 1;
	}
	slots[current] = (uint16)(slots[current] + amount);
	total += amount;
}


// --- helpers ---

const settings_t &fabrik_t::settings() const
{
	return world_settings();
}


uint8 fabrik_t::just_in_time() const
{
	const uint8 jit = settings().get_just_in_time();
	return jit > 2 ? 2 : jit;
}


uint32 fabrik_t::input_factor(uint32 i) const
{
	const factory_supplier_desc_t *supplier = desc ? desc->get_supplier((uint16)i) : nullptr;
	// The registry refuses factors of 0; a slot without its descriptor slot
	// counts at 100 %.
	return supplier && supplier->get_consumption() ? supplier->get_consumption() : 256;
}


uint32 fabrik_t::output_factor(uint32 i) const
{
	const factory_product_desc_t *product = desc ? desc->get_product((uint16)i) : nullptr;
	return product && product->get_factor() ? product->get_factor() : 256;
}


const uint32 *fabrik_t::make_slot_factors() const
{
	const uint32 inputs = input.get_count();
	const uint32 slots = inputs + output.get_count();
	factor_cache.clear();
	for(uint32 i = 0; i < inputs; i++) {
		factor_cache.append(input_factor(i));
	}
	for(uint32 i = inputs; i < slots; i++) {
		factor_cache.append(output_factor(i - inputs));
	}
	factor_cache_desc = desc;
	factor_cache_inputs = inputs;
	return factor_cache.begin();
}


sint64 fabrik_t::max_input_stock(uint32 factor)
{
	return ((sint64)15000 * (1 << 18) + factor - 1) / factor;
}


sint64 fabrik_t::month_scaled(sint64 v)
{
	const sint16 bits = karte_t::world ? karte_t::world->get_settings().get_bits_per_month() : 18;
	return bits >= 18 ? v * ((sint64)1 << (bits - 18)) : v >> (18 - bits);
}


uint32 fabrik_t::month_scaled_u32(uint32 v)
{
	const sint16 bits = karte_t::world ? karte_t::world->get_settings().get_bits_per_month() : 18;
	return bits >= 18 ? v << (bits - 18) : v >> (18 - bits);
}


sint64 fabrik_t::boosted_production() const
{
	const sint64 boost = 256 + prodfactor_pax + prodfactor_mail + prodfactor_electric;
	return month_scaled(((sint64)base_production * boost) >> 8);
}


void fabrik_t::produce(ware_production_t &slot, uint32 factor, sint64 n)
{
	activity_units += (uint32)n;
	slot.stock = clamp_to_sint32(slot.stock + n);
	slot.statistics[0][ware_production_t::PRODUCED] += n * factor;
}


void fabrik_t::take(ware_production_t &slot, uint32 factor, sint64 n)
{
	slot.stock = clamp_to_sint32(slot.stock - n);
	slot.statistics[0][ware_production_t::CONSUMED] += n * factor;
}


sint32 fabrik_t::calculate_work_rate_ramp(sint32 amount, sint32 minimum, sint32 maximum, uint32 precision)
{
	if(minimum >= amount || minimum >= maximum) {
		return (sint32)1 << precision;
	}
	if(amount >= maximum) {
		return 0;
	}
	const sint32 rate = (sint32)((((sint64)maximum - amount) << precision) / ((sint64)maximum - minimum));
	return rate <= WORK_RATE_FLOOR - 1 ? WORK_RATE_FLOOR : rate;
}


uint32 fabrik_t::scale_output_production(uint32 product, uint32 amount) const
{
	const ware_production_t &slot = output[product];
	const uint32 stock = (uint32)slot.stock;
	const uint32 capacity = (uint32)slot.capacity;
	if(stock >= capacity) {
		return 0;
	}
	if(stock < 2 * (uint32)slot.shipment_size) {
		return amount;
	}
	if(0x7FFFFFFFu / capacity < amount) {
		// The short form keeps the product in 32 bits; a capacity below 1024
		// would leave nothing to divide by.
		return ((capacity - stock) >> 5) * (amount / 32) / max_of(capacity >> 10, 1u);
	}
	return amount * (capacity - stock) / capacity;
}


// --- power ---

pumpe_t *fabrik_t::get_pumpe() const
{
	leitung_t *t = get_transformer();
	return t && t->get_typ() == obj_t::pumpe ? static_cast<pumpe_t *>(t) : nullptr;
}


senke_t *fabrik_t::get_senke() const
{
	leitung_t *t = get_transformer();
	return t && t->get_typ() == obj_t::senke ? static_cast<senke_t *>(t) : nullptr;
}


void fabrik_t::set_power_supply(uint32 supply)
{
	if(pumpe_t *p = get_pumpe()) {
		p->set_power_supply(supply);
	}
}


uint32 fabrik_t::get_power_supply() const
{
	const pumpe_t *p = get_pumpe();
	return p ? p->get_power_supply() : 0;
}


sint32 fabrik_t::get_power_consumption() const
{
	const pumpe_t *p = get_pumpe();
	return p ? (sint32)p->get_power_consumption() : 0;
}


void fabrik_t::set_power_demand(uint32 demand)
{
	if(senke_t *s = get_senke()) {
		s->set_power_demand(demand);
	}
}


uint32 fabrik_t::get_power_demand() const
{
	const senke_t *s = get_senke();
	return s ? s->get_power_demand() : 0;
}


sint32 fabrik_t::get_power_satisfaction() const
{
	const senke_t *s = get_senke();
	return s ? (sint32)s->get_power_satisfaction() : 0;
}


sint32 fabrik_t::get_jit2_power_boost() const
{
	if(get_transformer() == nullptr || desc == nullptr) {
		return 0;
	}
	const sint64 satisfaction = get_power_satisfaction();
	const sint64 boost = desc->get_electric_boost();
	return satisfaction < 65536 ? (sint32)((boost * satisfaction) >> 16) : (sint32)boost;
}


sint64 fabrik_t::get_power() const
{
	if(transformers.empty()) {
		return 0;
	}
	if(desc && desc->is_electricity_producer()) {
		const pumpe_t *p = get_pumpe();
		return p ? ((sint64)p->get_power_supply() * (sint64)p->get_power_consumption()) >> 16 : 0;
	}
	const senke_t *s = get_senke();
	return s ? -(((sint64)s->get_power_demand() * (sint64)s->get_power_satisfaction() + 65535) >> 16) : 0;
}


// --- demands and boosts ---

void fabrik_t::update_scaled_electric_demand()
{
	forget_quiet();
	if(desc == nullptr) {
		scaled_electric_demand = 0;
		return;
	}
	if(desc->get_electric_demand() == factory_desc_t::DEFAULT_DEMAND) {
		scaled_electric_demand = (uint32)base_production << (desc->is_electricity_producer() ? 12 : 10);
		return;
	}
	const sint64 productivity = desc->get_productivity();
	const sint64 d = ((sint64)desc->get_electric_demand() * base_production + productivity / 2) / productivity;
	scaled_electric_demand = (uint32)d << 12;
	if(scaled_electric_demand == 0) {
		prodfactor_electric = 0;
	}
}


namespace {

// The monthly demand of the descriptor's rate d for a base production.
uint32 monthly_demand(const factory_desc_t *desc, uint32 d, sint32 base_production)
{
	const sint64 productivity = desc->get_productivity();
	return (uint32)(((sint64)d * base_production + productivity / 2) / productivity);
}

} // namespace


void fabrik_t::set_scaled_demand(uint32 d, uint32 &scaled, arrival_statistics_t &arrivals) const
{
	const uint32 D = monthly_demand(desc, d, base_production);
	scaled = month_scaled_u32(D);
	if(scaled == 0 && d != 0) {
		scaled = 1;
	}
	arrivals.monthly_demand = D;
}


void fabrik_t::update_scaled_pax_demand()
{
	if(desc == nullptr) {
		return;
	}
	const uint32 d = desc->get_pax_demand() == factory_desc_t::DEFAULT_DEMAND ? desc->get_level() : desc->get_pax_demand();
	set_scaled_demand(d, scaled_pax_demand, pax_arrivals);
}


void fabrik_t::update_scaled_mail_demand()
{
	if(desc == nullptr) {
		return;
	}
	const uint32 d = desc->get_mail_demand() == factory_desc_t::DEFAULT_DEMAND ? (uint32)(desc->get_level() >> 2)
	                                                                           : desc->get_mail_demand();
	set_scaled_demand(d, scaled_mail_demand, mail_arrivals);
}


namespace {

// The boost the arrivals of a window earn towards its demand.
// Periods of 0 count as 1.
sint32 arrival_boost(const fabrik_t::arrival_statistics_t &a, uint32 periods, uint32 max_boost)
{
	periods = periods ? periods : 1;
	const uint32 A = a.active_slot_count, D = a.monthly_demand;
	uint32 target;
	if(periods == 1 || periods * A <= 64) {
		target = D;
	}
	else if(A == 64) {
		target = periods * D;
	}
	else {
		target = (uint32)(((uint64)periods * A * D) >> 6);
	}
	if(target == 0 || a.total == 0 || max_boost == 0) {
		return 0;
	}
	if(a.total >= target) {
		return (sint32)max_boost;
	}
	return (sint32)(((uint64)a.total * max_boost + target / 2) / target);
}

} // namespace


void fabrik_t::update_prodfactor_pax()
{
	forget_quiet();
	prodfactor_pax = arrival_boost(pax_arrivals, settings().get_factory_arrival_periods(), desc ? desc->get_pax_boost() : 0);
	statistics[0][FAB_BOOST_PAX] = prodfactor_pax;
}


void fabrik_t::update_prodfactor_mail()
{
	forget_quiet();
	prodfactor_mail = arrival_boost(mail_arrivals, settings().get_factory_arrival_periods(), desc ? desc->get_mail_boost() : 0);
	statistics[0][FAB_BOOST_MAIL] = prodfactor_mail;
}


void fabrik_t::set_base_production(sint32 p)
{
	forget_quiet();
	base_production = p;
	recalc_storage_capacities();
	update_scaled_electric_demand();
	update_scaled_pax_demand();
	update_scaled_mail_demand();
	update_prodfactor_pax();
	update_prodfactor_mail();
	recalc_demands_at_target_cities();
}


// --- capacities, counters and status ---

void fabrik_t::recalc_storage_capacities()
{
	// Each slot's capacity from the descriptor's capacity of it and its factor.
	auto set_capacities = [this](auto &&capacity) {
		for(uint32 i = 0; i < input.get_count(); i++) {
			const factory_supplier_desc_t *supplier = desc->get_supplier((uint16)i);
			input[i].capacity = clamp_to_sint32(capacity(supplier ? (sint64)supplier->get_capacity() : 0, (sint64)input_factor(i)));
		}
		for(uint32 i = 0; i < output.get_count(); i++) {
			const factory_product_desc_t *product = desc->get_product((uint16)i);
			output[i].capacity = clamp_to_sint32(capacity(product ? (sint64)product->get_capacity() : 0, (sint64)output_factor(i)));
		}
	};
	const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr;
	if(group) {
		sint64 storage = 0;
		for(const field_data_t &f : fields) {
			if(const field_class_desc_t *fc = group->get_field_class(f.class_index)) {
				storage += fc->get_storage_capacity();
			}
		}
		const sint64 slots = (sint64)input.get_count() + output.get_count();
		const sint64 share = slots ? (storage << 10) / slots : 0;
		set_capacities([share](sint64 cap, sint64 factor) { return ((cap * 1024 + share) * 256 + factor - 1) / factor; });
	}
	else if(desc) {
		const sint64 productivity = desc->get_productivity() ? desc->get_productivity() : 1;
		const sint64 base = base_production;
		set_capacities([productivity, base](sint64 cap, sint64 factor) {
			const sint64 divisor = productivity * factor;
			return (cap * base * (1 << 18) + divisor - 1) / divisor;
		});
	}

	for(uint32 i = 0; i < output.get_count(); i++) {
		const sint64 factor = output_factor(i);
		const sint64 goods = (factor * output[i].capacity) >> 18;
		const sint64 s = goods > 39 ? 10 : goods < 5 ? 1 : goods / 4;
		output[i].shipment_size = (sint32)((s * (1 << 18) + factor - 1) / factor);
	}

	if(just_in_time() >= 2) {
		rebuild_inactive_cache();
	}
}


void fabrik_t::rebuild_inactive_cache()
{
	forget_quiet();
	empty_inputs = saturated_demands = full_outputs = 0;
	for(const ware_production_t &slot : input) {
		empty_inputs += slot.stock < 1;
		saturated_demands += slot.demand_level() >= slot.capacity;
	}
	for(const ware_production_t &slot : output) {
		full_outputs += slot.stock >= slot.capacity;
	}
}


void fabrik_t::recalc_factory_status()
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	const uint32 stops = plan ? plan->get_haltlist_count() : 0;

	// Nothing it reads changed since the last time: it stands.
	if(status_stands(stops)) {
		return;
	}
	const uint32 inputs = input.get_count(), outputs = output.get_count();
	// Noted only when something changed: most cycles write nothing here.
	for(ware_production_t &slot : input) {
		slot.status_stock = slot.stock;
		slot.status_capacity = slot.capacity;
		slot.status_transit = slot.statistics[0][ware_production_t::IN_TRANSIT];
	}
	for(ware_production_t &slot : output) {
		slot.status_stock = slot.stock;
		slot.status_capacity = slot.capacity;
	}
	status_known = true;
	status_stops = stops;
	status_desc = desc;
	status_inputs = inputs;
	status_outputs = outputs;
	work_out_status(stops);
}


bool fabrik_t::status_stands(uint32 stops) const
{
	bool same = status_known && stops == status_stops && desc == status_desc && input.get_count() == status_inputs
		&& output.get_count() == status_outputs;
	for(const ware_production_t &slot : input) {
		const sint64 transit = slot.statistics[0][ware_production_t::IN_TRANSIT];
		same &= ((slot.stock ^ slot.status_stock) | (slot.capacity ^ slot.status_capacity) | (sint64)(transit ^ slot.status_transit)) == 0;
	}
	for(const ware_production_t &slot : output) {
		same &= ((slot.stock ^ slot.status_stock) | (slot.capacity ^ slot.status_capacity)) == 0;
	}
	return same;
}


bool fabrik_t::cycle_stands(uint32 stops) const
{
	// verteile_waren ships nothing without a consumer or a stop.
	if(stops != 0 && !lieferziele.empty()) {
		for(const ware_production_t &slot : output) {
			if(slot.stock >= slot.shipment_size) {
				return false;
			}
		}
	}
	for(const ware_production_t &slot : input) {
		if(cycle_ordering(slot, demand_mode) != slot.ordering) {
			return false;
		}
	}
	const uint32 n_out = output.get_count();
	const uint32 slots = n_out ? n_out : input.get_count();
	return (activity_units >> 10) <= slots && status_stands(stops);
}


void fabrik_t::work_out_status(uint32 stops)
{
	const uint32 *const factor = slot_factors();
	sint64 in_transit = 0, in_stock = 0;
	bool all_in_full = !input.empty(), some_in_full = false, some_nearly_empty = false;
	for(uint32 i = 0; i < input.get_count(); i++) {
		const ware_production_t &slot = input[i];
		in_transit += slot.statistics[0][ware_production_t::IN_TRANSIT];
		in_stock += (sint64)slot.stock * factor[i];
		const bool full = slot.stock >= slot.capacity;
		all_in_full &= full;
		some_in_full |= full;
		some_nearly_empty |= slot.stock < 1024;
	}
	transit_total = (uint32)in_transit;
	input_total = (uint32)(in_stock >> 18);

	if(some_nearly_empty && !output.empty() && stops > 0) {
		status = 0;
		return;
	}

	sint64 out_stock = 0;
	bool all_out_high = !output.empty(), some_out_high = false, some_out_stock = false;
	for(uint32 i = 0; i < output.get_count(); i++) {
		const ware_production_t &slot = output[i];
		out_stock += (sint64)slot.stock * factor[input.get_count() + i];
		const bool high = slot.stock > 0 && (double)slot.stock >= 0.75 * (double)slot.capacity;
		all_out_high &= high;
		some_out_high |= high;
		some_out_stock |= slot.stock > 0;
	}
	output_total = (uint32)(out_stock >> 18);

	if(input.empty()) {
		if(output.empty()) {
			status = 4;
		}
		else if(!some_out_high) {
			status = 2;
		}
		else if(stops == 0) {
			status = 3;
		}
		else {
			status = all_out_high ? 0 : 1;
		}
	}
	else if(output.empty()) {
		if(all_in_full) {
			status = 0;
		}
		else if(some_in_full) {
			status = 1;
		}
		else if(input_total == 0) {
			status = stops > 0 ? 0 : 3;
		}
		else {
			status = 2;
		}
	}
	else if(all_out_high && all_in_full) {
		status = 0;
	}
	else if(all_out_high || all_in_full) {
		status = 1;
	}
	else if(input_total == 0 && !some_out_stock) {
		status = 3;
	}
	else if(stops == 0) {
		status = 2;
	}
	else if(input_total == 0 || !some_out_stock) {
		status = 1;
	}
	else {
		status = 2;
	}
}


void fabrik_t::init_stats()
{
	// A repeated step leaves this month's figures as they stand.
	forget_quiet();
	for(auto &month : statistics) {
		for(sint64 &v : month) {
			v = 0;
		}
	}
	reset_weighted_sums();
}


void fabrik_t::reset_weighted_sums()
{
	weighted_sum_production = 0;
	weighted_sum_boost_electric = 0;
	weighted_sum_boost_pax = 0;
	weighted_sum_boost_mail = 0;
	weighted_sum_power = 0;
	weighted_time = 0;
	run_time = 0;
}


void fabrik_t::settle_run()
{
	weighted_sum_production += run_time * run_production;
	weighted_sum_boost_electric += run_time * run_electric;
	weighted_sum_boost_pax += run_time * run_pax;
	weighted_sum_boost_mail += run_time * run_mail;
	weighted_sum_power += run_time * run_power;
	run_time = 0;
}


inline void fabrik_t::book_step(sint64 delta_t, const uint32 *factor, sint64 boost, sint16 bits)
{
	weighted_time += delta_t;
	for(ware_production_t &slot : input) {
		slot.book_weighted_sum_storage(*factor++, delta_t);
	}
	for(ware_production_t &slot : output) {
		slot.book_weighted_sum_storage(*factor++, delta_t);
	}
	const sint64 boosted = ((sint64)base_production * boost) >> 8;
	const sint64 production = bits >= 18 ? boosted * ((sint64)1 << (bits - 18)) : boosted >> (18 - bits);
	statistics[0][FAB_PRODUCTION] = production;
	statistics[0][FAB_BOOST_ELECTRIC] = prodfactor_electric;
	const sint64 power = transformers.empty() ? 0 : get_power();
	statistics[0][FAB_POWER] = power;
	// A step booking other figures than the run before it ends that run.
	if(((production ^ run_production) | (power ^ run_power)
	       | (sint64)((prodfactor_electric ^ run_electric) | (prodfactor_pax ^ run_pax) | (prodfactor_mail ^ run_mail)))
		!= 0) {
		settle_run();
		run_production = production;
		run_power = power;
		run_electric = prodfactor_electric;
		run_pax = prodfactor_pax;
		run_mail = prodfactor_mail;
	}
	run_time += delta_t;
}


sint64 fabrik_t::idle_work_limit(bool &now_producing) const
{
	now_producing = producing;
	sint64 w_max = INT64_MAX;
	switch(production_mode) {
		case 1:
			for(const ware_production_t &slot : output) {
				const uint32 stock = (uint32)slot.stock, capacity = (uint32)slot.capacity;
				if(stock >= capacity) {
					continue;
				}
				// Below twice the shipment size the classic limit is the work
				// itself; above, the plain product stays below the capacity.
				const uint32 bound = stock < 2 * (uint32)slot.shipment_size
					? 0 : min_of(0x7FFFFFFFu / capacity, (capacity - 1) / (capacity - stock));
				w_max = min_of<sint64>(w_max, bound);
			}
			now_producing = false;
			break;
		case 2:
		case 4:
			if(full_outputs != output.get_count()) {
				return -1;
			}
			break;
		case 5:
			for(const ware_production_t &slot : input) {
				if(slot.stock != 0) {
					return -1;
				}
			}
			now_producing = false;
			break;
		case 6:
			if(empty_inputs != input.get_count()) {
				return -1;
			}
			if((demand_mode == 1 && saturated_demands == 0) || (demand_mode == 2 && saturated_demands < input.get_count())) {
				// Any work would raise the demands.
				w_max = 0;
			}
			break;
		case 3:
		case 7:
			return -1;
		case 8:
			now_producing = desc && desc->is_electricity_producer();
			break;
		default:
			break;
	}
	return w_max;
}


inline void fabrik_t::note_quiet(bool now_producing, sint64 w_max, sint64 boost, sint16 bits, uint32 set_periods, const uint32 *factor)
{
	const uint32 periods = set_periods < 1 ? 1 : set_periods > 16 ? 16 : set_periods;
	quiet_ready = true;
	quiet_producing = now_producing;
	quiet_bits = bits;
	quiet_periods = (uint16)set_periods;
	quiet_arrival_limit = (sint32)(periods * 4096);
	quiet_w_max = w_max;
	quiet_rate = (uint64)boost * (uint64)(sint64)base_production;
	for(vector_tpl<ware_production_t> *slots : { &input, &output }) {
		for(ware_production_t &slot : *slots) {
			slot.quiet_stock = slot.stock;
			slot.quiet_capacity = slot.capacity;
			slot.quiet_shipment = slot.shipment_size;
			slot.quiet_amount = (sint64)*factor++ * slot.stock;
		}
	}
}


void fabrik_t::note_next_step()
{
	forget_quiet();
	const karte_t *world = karte_t::world;
	// Without a transformer no power is asked, and a boost of 0 from the
	// power net stays 0 in both boost modes that follow the net.
	if(!short_steps || world == nullptr || !transformers.empty() || ((boost_mode == 2 || boost_mode == 3) && prodfactor_electric != 0)) {
		return;
	}
	bool now_producing;
	const sint64 w_max = idle_work_limit(now_producing);
	if(w_max < 0) {
		return;
	}
	// The next step would book the figures of the run the last step
	// booked: without a new boost or base production since.
	const settings_t &s = world->get_settings();
	const sint16 bits = s.get_bits_per_month();
	const sint64 B = 256 + prodfactor_pax + prodfactor_mail + prodfactor_electric;
	const sint64 boosted = ((sint64)base_production * B) >> 8;
	const sint64 production = bits >= 18 ? boosted * ((sint64)1 << (bits - 18)) : boosted >> (18 - bits);
	if(((production ^ run_production) | run_power
	       | (sint64)((prodfactor_electric ^ run_electric) | (prodfactor_pax ^ run_pax) | (prodfactor_mail ^ run_mail)))
		!= 0) {
		return;
	}
	note_quiet(now_producing, w_max, B, bits, s.get_factory_arrival_periods(), slot_factors());
}


bool fabrik_t::quiet_step(uint32 delta_t)
{
	if(!transformers.empty() || ((boost_mode == 2 || boost_mode == 3) && prodfactor_electric != 0)) {
		return false;
	}

	// The work as the full step reckons it.
	const sint64 G = 256 + prodfactor_pax + prodfactor_mail;
	const sint64 B = G + prodfactor_electric;
	const uint64 I = (uint64)(B * ((sint64)delta_t * base_production)) + production_remainder;
	const sint64 w = (sint64)(I >> 16);

	// Whether the mode does nothing with this work: no stock, no demand
	// and no counter changes (the branches of the full step that do not).
	bool now_producing;
	const sint64 w_max = idle_work_limit(now_producing);
	if(w > w_max) {
		return false;
	}

	producing = now_producing;
	production_remainder = (uint32)(I & 0xFFFF);
	const uint32 *const factor = slot_factors();
	const settings_t &s = world_settings();
	const sint16 bits = karte_t::world ? s.get_bits_per_month() : (sint16)18;
	book_step(delta_t, factor, B, bits);

	const uint32 set_periods = s.get_factory_arrival_periods();
	const uint32 periods = set_periods < 1 ? 1 : set_periods > 16 ? 16 : set_periods;
	const sint32 distribution = distribution_timer + (sint32)delta_t;
	const sint32 arrival = arrival_slot_timer + (sint32)delta_t;
	// What the next step needs to find to do the same.
	note_quiet(now_producing, w_max, B, bits, set_periods, factor);
	if(distribution > 1024 || arrival > (sint32)(periods * 4096)) {
		// The production was idle; the cycles due are the full step's.
		finish_step(delta_t);
		return true;
	}
	distribution_timer = distribution;
	arrival_slot_timer = arrival;
	return true;
}


inline bool fabrik_t::repeat_quiet_step(uint32 delta_t)
{
	const karte_t *world = karte_t::world;
	if(!quiet_ready || world == nullptr) {
		return false;
	}
	const settings_t &s = world->get_settings();
	if(s.get_factory_arrival_periods() != quiet_periods || s.get_bits_per_month() != quiet_bits) {
		return false;
	}
	const uint64 I = quiet_rate * delta_t + production_remainder;
	if((sint64)(I >> 16) > quiet_w_max) {
		return false;
	}
	// Each slot is compared and booked in one pass; a slot found changed
	// takes back what the pass booked before it (its storage figure is
	// booked anew by the step that follows).
	const sint64 dt = delta_t;
	auto repeat_slots = [dt](ware_production_t *p, ware_production_t *end) {
		for(; p != end; ++p) {
			if(!p->same_as_quiet()) {
				return p;
			}
			p->weighted_sum_storage += p->quiet_amount * dt;
			p->statistics[0][ware_production_t::STORAGE] = p->quiet_amount;
		}
		return end;
	};
	auto take_back = [dt](ware_production_t *p, ware_production_t *end) {
		for(; p != end; ++p) {
			p->weighted_sum_storage -= p->quiet_amount * dt;
		}
	};
	ware_production_t *const in_begin = input.begin(), *const in_end = input.end();
	ware_production_t *const in_stop = repeat_slots(in_begin, in_end);
	if(in_stop != in_end) {
		take_back(in_begin, in_stop);
		return false;
	}
	ware_production_t *const out_begin = output.begin(), *const out_end = output.end();
	ware_production_t *const out_stop = repeat_slots(out_begin, out_end);
	if(out_stop != out_end) {
		take_back(in_begin, in_end);
		take_back(out_begin, out_stop);
		return false;
	}

	// The figures are those of the run the last step booked.
	producing = quiet_producing;
	production_remainder = (uint32)(I & 0xFFFF);
	weighted_time += delta_t;
	// This month's production, electric boost and power stand as the step
	// that noted the run booked them (the month's end books the same).
	run_time += delta_t;
	const sint32 distribution = distribution_timer + (sint32)delta_t;
	const sint32 arrival = arrival_slot_timer + (sint32)delta_t;
	if(distribution > 1024 || arrival > quiet_arrival_limit) {
		finish_step(delta_t);
		return true;
	}
	distribution_timer = distribution;
	arrival_slot_timer = arrival;
	return true;
}


// --- the step ---

bool fabrik_t::short_steps = true;
bool fabrik_t::deferred_steps = true;

namespace {

// What step_all knows of the world's factory steps: how many it began,
// where in the list it is, the step length and settings the put off steps
// are worked in with, and for each list index the factory put off there
// and the step at which it must be called again.
struct factory_clock_t
{
	struct entry_t
	{
		fabrik_t *fab = nullptr;
		uint64 due = 0;
	};
	uint64 steps = 0;
	const slist_tpl<fabrik_t *> *list = nullptr;
	uint32 cursor = 0;
	bool in_loop = false;
	// Some factory of the list is not put off, or the list changed.
	bool any_awake = true;
	uint64 next_due = 0;
	uint32 delta_t = 0;
	uint32 periods = 0;
	sint16 bits = 0;
	// planquadrat_t::haltlist_changes when the list last saw it.
	uint32 haltlist_changes = 0;
	vector_tpl<entry_t> entries;
};

factory_clock_t factory_clock;

}


void fabrik_t::note_list_change()
{
	factory_clock.any_awake = true;
}


uint64 fabrik_t::steps_done() const
{
	const factory_clock_t &c = factory_clock;
	if(!c.in_loop) {
		return c.steps;
	}
	// Its place in the list now (the list may have changed since it was
	// put off); one not in it has not done the current step.
	uint32 i = 0;
	for(const fabrik_t *fab : *c.list) {
		if(fab == this) {
			return i < c.cursor ? c.steps : c.steps - 1;
		}
		i++;
	}
	return c.steps - 1;
}


void fabrik_t::catch_up() const
{
	const_cast<fabrik_t *>(this)->catch_up_to(steps_done());
}


void fabrik_t::catch_up_to(uint64 done)
{
	if(done <= defer_done) {
		return;
	}
	// The cycles and windows on the way changed nothing but their clocks and
	// the windows' current slot (see defer_after_step).
	const uint64 j = done - defer_done;
	defer_done = done;
	const sint64 t = (sint64)j * defer_dt;
	auto book = [t](ware_production_t *p, ware_production_t *end) {
		for(; p != end; ++p) {
			p->weighted_sum_storage += p->quiet_amount * t;
			// The noting step booked the same: the line is left clean.
			if(p->statistics[0][ware_production_t::STORAGE] != p->quiet_amount) {
				p->statistics[0][ware_production_t::STORAGE] = p->quiet_amount;
			}
		}
	};
	book(input.begin(), input.end());
	book(output.begin(), output.end());
	producing = quiet_producing;
	// Each step leaves (remainder + rate * dt) & 0xFFFF.
	const uint64 r = (quiet_rate * defer_dt) & 0xFFFF;
	production_remainder = (uint32)((production_remainder + j * r) & 0xFFFF);
	weighted_time += t;
	run_time += t;
	// Each step adds dt and takes off 1024 when it passes 1024; a cycle is
	// put off only with dt below 1024, so that no step has two.
	const sint64 d = (sint64)distribution_timer + t;
	distribution_timer = (sint32)(d <= 1024 ? d : d - 1024 * ((d - 1) / 1024));
	// Each step adds dt and takes off the window length while it is past it.
	const sint64 limit = quiet_arrival_limit;
	const sint64 a = (sint64)arrival_slot_timer + t;
	if(a <= limit) {
		arrival_slot_timer = (sint32)a;
	}
	else {
		const sint64 windows = (a - 1) / limit;
		arrival_slot_timer = (sint32)(a - windows * limit);
		const uint32 moved = (uint32)(windows % arrival_statistics_t::SLOT_COUNT);
		for(arrival_statistics_t *w : { &pax_arrivals, &mail_arrivals }) {
			w->current = (uint16)((w->current + moved) % arrival_statistics_t::SLOT_COUNT);
		}
	}
}


bool fabrik_t::producing_now() const
{
	return steps_done() > defer_done ? quiet_producing : producing;
}


void fabrik_t::drop_deferral()
{
	vector_tpl<factory_clock_t::entry_t> &entries = factory_clock.entries;
	if(defer_index < entries.get_count() && entries[defer_index].fab == this) {
		entries[defer_index] = factory_clock_t::entry_t();
	}
	else {
		for(factory_clock_t::entry_t &e : entries) {
			if(e.fab == this) {
				e = factory_clock_t::entry_t();
			}
		}
	}
	deferred = false;
	factory_clock.any_awake = true;
}


void fabrik_t::wake()
{
	catch_up();
	drop_deferral();
}


void fabrik_t::defer_after_step(uint32 index, uint64 step, uint32 delta_t)
{
	factory_clock_t &c = factory_clock;
	const karte_t *world = karte_t::world;
	if(!deferred_steps || !short_steps || !quiet_ready || world == nullptr || delta_t == 0 || index >= c.entries.get_count()) {
		c.any_awake = true;
		return;
	}
	// The next step must find what repeat_quiet_step compares.
	const settings_t &s = world->get_settings();
	if(s.get_factory_arrival_periods() != quiet_periods || s.get_bits_per_month() != quiet_bits) {
		c.any_awake = true;
		return;
	}
	auto same = [](const ware_production_t *p, const ware_production_t *end) {
		for(; p != end; ++p) {
			if(!p->same_as_quiet()) {
				return false;
			}
		}
		return true;
	};
	if(!same(input.begin(), input.end()) || !same(output.begin(), output.end())) {
		c.any_awake = true;
		return;
	}
	if(quiet_rate > (UINT64_MAX - 0xFFFF) / (uint64)delta_t) {
		c.any_awake = true;
		return;
	}
	// The steps before the next distribution cycle or arrival window that
	// would do more than move its clock: a cycle that ships, orders, finds
	// another status or smokes, a window with arrivals. The month's end
	// wakes the factory long before the cap.
	const uint64 dt = delta_t;
	uint64 k = MAX_PUT_OFF_STEPS;
	const bool windows_stand = window_is_empty(pax_arrivals) && window_is_empty(mail_arrivals);
	if(!windows_stand) {
		const sint64 to_window = (sint64)quiet_arrival_limit - arrival_slot_timer;
		k = to_window < (sint64)dt ? 0 : min_of<uint64>(k, (uint64)to_window / dt);
	}
	if(k != 0) {
		const planquadrat_t *plan = world->access(pos.get_2d());
		if(dt >= 1024 || plan == nullptr || !cycle_stands(plan->get_haltlist_count())) {
			const sint64 to_cycle = 1024 - (sint64)distribution_timer;
			k = to_cycle < (sint64)dt ? 0 : min_of<uint64>(k, (uint64)to_cycle / dt);
		}
	}
	if(k == 0) {
		c.any_awake = true;
		return;
	}
	// Each step works (remainder + R) >> 16 = q or q + 1 (R = q * 65536 + r)
	// and must stay within the idle work.
	const uint64 R = quiet_rate * (uint64)delta_t;
	const sint64 q = (sint64)(R >> 16);
	const uint64 r = R & 0xFFFF;
	if(q > quiet_w_max) {
		k = 0;
	}
	else if(q == quiet_w_max && r != 0) {
		// While no step carries, the remainder grows by r each step.
		const uint64 no_carry = (0xFFFF - (uint64)production_remainder) / r;
		k = no_carry < k ? no_carry : k;
	}
	if(k == 0) {
		c.any_awake = true;
		return;
	}
	deferred = true;
	defer_index = index;
	defer_dt = delta_t;
	defer_done = step;
	const uint64 due = step + k + 1;
	c.entries[index] = { this, due };
	if(due < c.next_due) {
		c.next_due = due;
	}
}


void fabrik_t::step_all(const slist_tpl<fabrik_t *> &list, uint32 delta_t)
{
	factory_clock_t &c = factory_clock;
	const settings_t &s = world_settings();
	const uint32 periods = s.get_factory_arrival_periods();
	const sint16 bits = karte_t::world ? s.get_bits_per_month() : (sint16)18;
	// Putting off turned off steps every factory again as well.
	const bool same = delta_t == c.delta_t && periods == c.periods && bits == c.bits && deferred_steps && short_steps;
	const uint64 n = c.steps + 1;
	// Most steps find no factory due.
	if(same && !c.any_awake && n < c.next_due && &list == c.list && c.entries.get_count() == list.get_count()
		&& planquadrat_t::haltlist_changes == c.haltlist_changes) {
		c.steps = n;
		return;
	}
	step_list(list, delta_t, same);
}


void fabrik_t::step_list(const slist_tpl<fabrik_t *> &list, uint32 delta_t, bool same)
{
	factory_clock_t &c = factory_clock;
	if(&list != c.list || c.entries.get_count() != list.get_count()) {
		// Another list or one grown or shrunk: every factory put off works
		// its steps in before the new step begins.
		for(uint32 i = 0; i < c.entries.get_count(); i++) {
			if(fabrik_t *fab = c.entries[i].fab) {
				fab->wake();
			}
		}
		c.list = &list;
		c.entries.clear();
		for(uint32 i = 0; i < list.get_count(); i++) {
			c.entries.append(factory_clock_t::entry_t());
		}
		c.any_awake = true;
	}
	// A square's stops came or went: the cycles put off may read them. All
	// steps done so far came before, and the factories go on from here.
	auto see_stop_changes = [&c]() {
		if(planquadrat_t::haltlist_changes != c.haltlist_changes) {
			c.haltlist_changes = planquadrat_t::haltlist_changes;
			for(uint32 i = 0; i < c.entries.get_count(); i++) {
				if(fabrik_t *fab = c.entries[i].fab) {
					fab->wake();
				}
			}
		}
	};
	see_stop_changes();
	const settings_t &s = world_settings();
	const uint64 n = ++c.steps;
	if(same && !c.any_awake && n < c.next_due) {
		return;
	}
	c.delta_t = delta_t;
	c.periods = s.get_factory_arrival_periods();
	c.bits = karte_t::world ? s.get_bits_per_month() : (sint16)18;
	c.in_loop = true;
	c.any_awake = false;
	c.next_due = UINT64_MAX;
	uint32 i = 0;
	for(fabrik_t *fab : list) {
		c.cursor = i;
		if(same && i < c.entries.get_count()) {
			const factory_clock_t::entry_t &e = c.entries[i];
			if(e.fab == fab) {
				if(e.due > n) {
					c.next_due = e.due < c.next_due ? e.due : c.next_due;
					i++;
					continue;
				}
				// Its step is due: the steps before it are worked in here,
				// where its place in the list is known.
				fab->catch_up_to(n - 1);
				fab->deferred = false;
				c.entries[i] = factory_clock_t::entry_t();
			}
		}
		fab->step(delta_t);
		see_stop_changes();
		fab->defer_after_step(i, n, delta_t);
		i++;
	}
	c.in_loop = false;
	c.cursor = 0;
}


void fabrik_t::step(uint32 delta_t)
{
	if(deferred) {
		wake();
	}
	if(delta_t != 0 && short_steps && repeat_quiet_step(delta_t)) {
		return;
	}
	new_step(delta_t);
}


void fabrik_t::new_step(uint32 delta_t)
{
	if(delta_t == 0 || (short_steps && quiet_step(delta_t))) {
		return;
	}
	full_step(delta_t);
}


void fabrik_t::full_step(uint32 delta_t)
{
	forget_quiet();
	const settings_t &s = world_settings();
	const bool electric = desc && desc->is_electricity_producer();
	// Without a transformer there is neither a pump nor a sink: no power
	// is supplied, drawn or satisfied.
	const bool powered = !transformers.empty();

	// 1. The electric boost.
	if(boost_mode == 2) {
		const sint32 target = get_jit2_power_boost();
		const sint32 step_size = max_of<sint32>(1, (sint32)(((uint64)delta_t * 12) >> 10));
		if(target - prodfactor_electric > step_size) {
			prodfactor_electric += step_size;
		}
		else {
			prodfactor_electric = target;
		}
	}
	else if(boost_mode == 3 && !electric && scaled_electric_demand != 0 && desc) {
		// Nothing satisfied gives (boost * 0 + 32768) >> 16 = 0.
		prodfactor_electric = powered ? (sint32)(((sint64)desc->get_electric_boost() * get_power_satisfaction() + 32768) >> 16) : 0;
	}

	// 2. The work of this step, in slot units.
	const sint64 G = 256 + prodfactor_pax + prodfactor_mail;
	const sint64 B = G + prodfactor_electric;
	const uint64 I = (uint64)(B * ((sint64)delta_t * base_production)) + production_remainder;
	production_remainder = (uint32)(I & 0xFFFF);
	const sint64 w = (sint64)(I >> 16);

	sint64 f = 65536;
	sint64 d = 0;
	const uint32 n_in = input.get_count();
	const uint32 n_out = output.get_count();
	const uint32 *const in_factor = slot_factors();
	const uint32 *const out_factor = in_factor + n_in;

	// Produce into an output as the classic modes do, keeping below capacity.
	auto classic_produce = [&](uint32 j, sint64 n) {
		ware_production_t &slot = output[j];
		if(slot.stock < slot.capacity) {
			produce(slot, out_factor[j], n);
			producing |= (sint64)slot.stock * 4 < (sint64)slot.capacity * 3;
		}
		else {
			slot.statistics[0][ware_production_t::PRODUCED] += (sint64)out_factor[j] * (slot.capacity - slot.stock - 1);
			slot.stock = slot.capacity - 1;
		}
	};

	// 3. Production by mode.
	switch(production_mode) {
		case 1: {
			producing = false;
			f = 0;
			for(uint32 j = 0; j < n_out; j++) {
				const ware_production_t &slot = output[j];
				if((uint32)slot.stock >= (uint32)slot.capacity) {
					continue;
				}
				const sint64 n = classic_limit(slot, w, I);
				if(n > 0) {
					f = max_of(f, work_fraction(n, w));
					classic_produce(j, n);
				}
			}
			break;
		}
		case 2: {
			if(full_outputs == n_out) {
				f = 0;
				break;
			}
			producing = true;
			f = 0;
			for(uint32 j = 0; j < n_out; j++) {
				ware_production_t &slot = output[j];
				const sint64 space = (sint64)slot.capacity - slot.stock;
				if(space <= 0) {
					continue;
				}
				const sint64 r = slot.calculate_output_production_rate();
				sint64 n = work_at_rate(w, r);
				if(n >= space) {
					n = space;
					full_outputs++;
					if(full_outputs == n_out) {
						producing = false;
					}
				}
				produce(slot, out_factor[j], n);
				f += r;
			}
			f /= n_out;
			break;
		}
		case 3: {
			producing = false;
			sint64 h = 0x7FFFFFFF;
			for(const ware_production_t &slot : input) {
				h = min_of<sint64>(h, slot.stock);
			}
			sint64 nmax = 0, vmax = 0;
			for(uint32 j = 0; j < n_out; j++) {
				const ware_production_t &slot = output[j];
				const sint64 v = (uint32)slot.stock >= (uint32)slot.capacity ? 0 : classic_limit(slot, w, I);
				const sint64 n = min_of(h, v);
				if(n > 0) {
					classic_produce(j, n);
				}
				nmax = max_of(nmax, n);
				vmax = max_of(vmax, v);
			}
			for(uint32 i = 0; i < n_in; i++) {
				ware_production_t &slot = input[i];
				if((uint32)(nmax + 1) < (uint32)slot.stock) {
					take(slot, in_factor[i], nmax);
				}
				else {
					take(slot, in_factor[i], slot.stock);
				}
			}
			f = work_fraction(nmax, w);
			d = vmax;
			break;
		}
		case 4: {
			if(full_outputs == n_out) {
				f = 0;
				break;
			}
			sint64 h = 0x7FFFFFFF, r_in = 65536;
			for(const ware_production_t &slot : input) {
				h = min_of<sint64>(h, slot.stock);
				r_in = min_of<sint64>(r_in, slot.calculate_demand_production_rate());
			}
			producing = empty_inputs == 0;
			const bool some_empty = empty_inputs > 0;
			sint64 t = 0;
			if(some_empty) {
				f = 0;
				for(const ware_production_t &slot : output) {
					const sint64 space = (sint64)slot.capacity - slot.stock;
					if(space > 0) {
						d += min_of(work_at_rate(w, min_of<sint64>(r_in, slot.calculate_output_production_rate())), space);
					}
				}
			}
			else {
				sint64 available = h * n_out;
				for(uint32 j = 0; j < n_out; j++) {
					ware_production_t &slot = output[j];
					const sint64 space = (sint64)slot.capacity - slot.stock;
					if(space <= 0) {
						continue;
					}
					const sint64 m = min_of(work_at_rate(w, min_of<sint64>(r_in, slot.calculate_output_production_rate())), space);
					const sint64 n = min_of(m, available);
					if(n == space) {
						full_outputs++;
						if(full_outputs == n_out) {
							producing = false;
						}
					}
					produce(slot, out_factor[j], n);
					available = available < m ? 0 : available - m;
					d += m;
					t += n;
				}
			}
			d /= n_out;
			if(!some_empty) {
				t /= n_out;
				f = work_fraction(t, w);
				empty_inputs = 0;
				for(uint32 i = 0; i < n_in; i++) {
					ware_production_t &slot = input[i];
					take(slot, in_factor[i], t);
					if(slot.stock <= 0) {
						slot.stock = 0;
						empty_inputs++;
						producing = false;
					}
				}
			}
			break;
		}
		case 5: {
			producing = false;
			sint64 f_sum = 0, power = 0;
			const sint64 full_power = ((sint64)scaled_electric_demand * G) >> 8;
			for(uint32 i = 0; i < n_in; i++) {
				ware_production_t &slot = input[i];
				if((uint32)slot.stock > (uint32)(w + 1)) {
					take(slot, in_factor[i], w);
					producing = true;
					activity_units += (uint32)w;
					f_sum += 65536;
					if(electric) {
						power += full_power;
					}
				}
				else {
					activity_units += (uint32)slot.stock;
					f_sum += work_fraction(slot.stock, w);
					if(electric) {
						power += full_power * slot.stock / (w + 1);
					}
					take(slot, in_factor[i], slot.stock);
				}
			}
			f = n_in ? f_sum / n_in : 0;
			if(powered && get_pumpe()) {
				set_power_supply(electric ? (uint32)power : 0);
			}
			break;
		}
		case 6: {
			f = 0;
			d = w;
			if(empty_inputs == n_in) {
				break;
			}
			producing = true;
			sint64 sum = 0;
			for(uint32 i = 0; i < n_in; i++) {
				ware_production_t &slot = input[i];
				if(slot.stock <= 0) {
					continue;
				}
				const sint64 n = min_of<sint64>(work_at_rate(w, slot.calculate_demand_production_rate()), slot.stock);
				activity_units += (uint32)n;
				const bool all_of_it = n == slot.stock;
				take(slot, in_factor[i], n);
				sum += n;
				if(all_of_it) {
					empty_inputs++;
					if(empty_inputs == n_in) {
						producing = false;
					}
				}
			}
			f = work_fraction(sum / n_in, w);
			if(electric && powered && get_pumpe()) {
				set_power_supply((uint32)((B * f * (sint64)scaled_electric_demand) >> 24));
			}
			break;
		}
		case 7:
			producing = true;
			activity_units += (uint32)w;
			if(powered && get_pumpe()) {
				set_power_supply((uint32)(((sint64)scaled_electric_demand * B) >> 8));
			}
			break;
		case 8:
			producing = false;
			if(electric) {
				producing = true;
				if(powered && get_pumpe()) {
					set_power_supply((uint32)(((sint64)scaled_electric_demand * G) >> 8));
				}
			}
			break;
		default:
			break;
	}

	// 4. The demand of the inputs.
	if(d != 0) {
		if(demand_mode == 1 && saturated_demands == 0) {
			for(ware_production_t &slot : input) {
				slot.demand_level() = clamp_to_sint32(slot.demand_level() + d);
				saturated_demands += slot.demand_level() >= slot.capacity;
			}
		}
		else if(demand_mode == 2 && saturated_demands < n_in) {
			for(ware_production_t &slot : input) {
				if(slot.demand_level() < slot.capacity) {
					const sint64 add = max_of<sint64>(1, work_at_rate(d, slot.calculate_demand_production_rate()));
					slot.demand_level() = clamp_to_sint32(slot.demand_level() + add);
					saturated_demands += slot.demand_level() >= slot.capacity;
				}
			}
		}
	}

	// 5. The boosts and the base production are those of the work above.
	book_step(delta_t, in_factor, B, karte_t::world ? s.get_bits_per_month() : (sint16)18);

	// 6. The power the factory draws.
	if(!transformers.empty()) {
		if(boost_mode == 2) {
			set_power_demand((uint32)((f * B * (sint64)scaled_electric_demand) >> 24));
		}
		else if(boost_mode == 3 && !electric) {
			set_power_demand(producing ? scaled_electric_demand : 0);
		}
	}

	// 7. The distribution cycle and the arrival windows.
	finish_step(delta_t);
}


void fabrik_t::finish_step(uint32 delta_t)
{
	distribution_timer += (sint32)delta_t;
	if(distribution_timer > 1024) {
		distribution_timer &= 1023;
		for(uint32 i = 0; i < output.get_count(); i++) {
			if(output[i].stock >= output[i].shipment_size) {
				verteile_waren(i);
				interrupt_check("fabrik_t::step()");
			}
		}
		// Written only when they change: most cycles of an idle factory
		// find the flags as they were.
		for(ware_production_t &slot : input) {
			const bool ordering = cycle_ordering(slot, demand_mode);
			if(ordering != slot.ordering) {
				slot.ordering = ordering;
			}
		}
		recalc_factory_status();
		const uint32 n_out = output.get_count();
		const uint32 slots = n_out ? n_out : input.get_count();
		if((activity_units >> 10) > slots) {
			smoke();
			smoke_cycles++;
			if(smoke_cycles == 0) {
				expand();
			}
			interrupt_check("fabrik_t::step()");
			activity_units = 0;
		}
	}

	// The arrival windows.
	arrival_slot_timer += (sint32)delta_t;
	const uint32 periods = arrival_periods();
	while(arrival_slot_timer > (sint32)(periods * 4096)) {
		advance_arrival_windows();
		arrival_slot_timer -= (sint32)(periods * 4096);
	}

	// Whether the next step may repeat this one's idle work. After an idle
	// step the notes stand unless the cycles changed what they hold (goods
	// sent, a new base production or boost).
	if(!quiet_ready) {
		note_next_step();
	}
}


uint32 fabrik_t::arrival_periods() const
{
	const uint32 periods = settings().get_factory_arrival_periods();
	return periods < 1 ? 1 : periods > 16 ? 16 : periods;
}


void fabrik_t::advance_arrival_windows()
{
	const uint32 periods = arrival_periods();
	auto needs_update = [periods](const arrival_statistics_t &a, int flags) {
		return (flags & arrival_statistics_t::ARRIVALS_CHANGED)
			|| (periods > 1 && (flags & arrival_statistics_t::ACTIVE_SLOTS_INCREASED) && a.active_slot_count * periods > 64);
	};
	if(needs_update(pax_arrivals, pax_arrivals.advance_slot())) {
		update_prodfactor_pax();
	}
	if(needs_update(mail_arrivals, mail_arrivals.advance_slot())) {
		update_prodfactor_mail();
	}
}


void fabrik_t::expand()
{
	if(desc == nullptr) {
		return;
	}
	if(const field_group_desc_t *group = desc->get_field_group()) {
		if(fields.get_count() < group->get_max_fields()) {
			add_random_field(group->get_probability());
		}
	}
	else if(expansions < desc->get_expand_times() && kelrand(10000) < desc->get_expand_probability()) {
		set_base_production(base_production + desc->get_expand_minimum() + (sint32)kelrand(desc->get_expand_range()));
		expansions++;
	}
}


void fabrik_t::smoke() const
{
	karte_t *world = karte_t::world;
	const factory_smoke_desc_t *rada = desc ? desc->get_smoke() : nullptr;
	const building_desc_t *building = desc ? desc->get_building() : nullptr;
	if(world == nullptr || rada == nullptr || building == nullptr) {
		return;
	}
	if(rada->get_images() && !wolke_t::all_clouds.empty()) {
		const uint8 layouts = building->get_all_layouts() ? building->get_all_layouts() : 1;
		const uint8 q = (uint8)(((4 - rotation) % layouts) & 3);
		const koord size = building->get_size();
		const koord t = rada->get_pos_off();
		const koord o = rada->get_xy_off();
		koord tile;
		sint16 ox, oy;
		switch(q) {
			case 0: tile = koord(t.x, t.y); ox = o.x; oy = o.y; break;
			case 1: tile = koord((sint16)(size.y - t.y - 1), t.x); ox = 0; oy = (sint16)(o.x / 2 + o.y); break;
			case 2: tile = koord((sint16)(size.x - t.x - 1), (sint16)(size.y - t.y - 1)); ox = (sint16)-o.x; oy = o.y; break;
			default: tile = koord(t.y, (sint16)(size.x - t.x - 1)); ox = 0; oy = (sint16)(o.y - o.x / 2); break;
		}
		if(grund_t *gr = surface_at(origin.get_2d() + tile)) {
			const sint8 xoff = (sint8)(ox + (sint32)kel_async_rand(7) - 3);
			const sint8 yoff = (sint8)(oy + (sint32)kel_async_rand(7) - 3);
			wolke_t *cloud = new wolke_t(gr->get_pos(), xoff, yoff, rada->get_images());
			if(gr->obj_add(cloud)) {
				world->get_sync_list_clouds().add(cloud);
			}
			else {
				cloud->set_flag(obj_t::not_on_map);
				delete cloud;
			}
		}
	}
	// Summed in 64 bits: a factory without a sound interval never plays.
	if(desc->get_sound() != -1 && (uint64)desc->get_sound_interval_ms() + sound_base_ticks < world->get_ticks()) {
		world->play_sound_area_clipped(pos.get_2d(), (uint16)desc->get_sound());
	}
}


// --- the month ---

void fabrik_t::new_month()
{
	// The month starts from figures of the settings now: the next step books
	// its own.
	forget_quiet();
	settle_run();
	if(weighted_time > 0) {
		statistics[0][FAB_PRODUCTION] = weighted_sum_production / weighted_time;
		statistics[0][FAB_BOOST_ELECTRIC] = weighted_sum_boost_electric / weighted_time;
		statistics[0][FAB_BOOST_PAX] = weighted_sum_boost_pax / weighted_time;
		statistics[0][FAB_BOOST_MAIL] = weighted_sum_boost_mail / weighted_time;
		statistics[0][FAB_POWER] = weighted_sum_power / weighted_time;
	}
	for(uint32 i = 0; i < input.get_count(); i++) {
		input[i].roll_stats(input_factor(i), weighted_time);
	}
	for(uint32 i = 0; i < output.get_count(); i++) {
		output[i].roll_stats(output_factor(i), weighted_time);
	}
	active_consumers_mask = 0;
	for(int m = MAX_MONTH - 1; m > 0; m--) {
		for(int c = 0; c < MAX_FAB_STAT; c++) {
			statistics[m][c] = statistics[m - 1][c];
		}
	}
	for(sint64 &v : statistics[0]) {
		v = 0;
	}
	reset_weighted_sums();

	statistics[0][FAB_PRODUCTION] = boosted_production();
	statistics[0][FAB_BOOST_ELECTRIC] = prodfactor_electric;
	statistics[0][FAB_BOOST_PAX] = prodfactor_pax;
	statistics[0][FAB_BOOST_MAIL] = prodfactor_mail;
	statistics[0][FAB_POWER] = get_power();
	recalc_demands_at_target_cities();
}

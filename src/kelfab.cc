// A factory: construction, its building and fields, its size, its
// suppliers, consumers and target cities, and the goods it produces.

#include "kelfab.h"

#include <cstdlib>
#include <cstring>

#include "kelcity.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelware.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "boden/fundament.h"
#include "dataobj/settings.h"
#include "obj/field.h"
#include "obj/gebaeude.h"
#include "utils/kelrandom.h"
#include "boden/boden.h"
#include "descriptor/building_desc.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "ifc/window_services.h"
#include "obj/leitung2.h"
#include "utils/log.h"



// Null without a world, and also when access() finds no square at k, so callers test the result
// unless they already know that the square is there.
grund_t *fabrik_t::surface_at(koord k)
{
	planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}


const uint8 fabrik_t::status_to_color[5] = { 131, 155, 140, 171, 215 };


fabrik_t::fabrik_t(koord3d pos_, player_t *owner_, const factory_desc_t *desc_, sint32 initial_prod_base) :
	owner(owner_),
	desc(desc_),
	pos(pos_),
	origin(pos_)
{
	note_list_change();
	karte_t *world = karte_t::world;
	// Inside the map the ground sets the height and the z passed in is dropped; elsewhere pos
	// keeps the z it was given.
	if(world && world->is_within_limits(pos.get_2d())) {
		pos.z = world->max_hgt(pos.get_2d());
		origin = pos;
	}
	// A negative initial_prod_base asks for a value from the descriptor, its productivity plus a
	// random part; zero or more is taken as it is.
	if(desc) {
		base_production = initial_prod_base < 0 ? (sint32)(desc->get_productivity() + kelrand(desc->get_range()))
		                                        : initial_prod_base;
	}
	else {
		base_production = initial_prod_base < 0 ? 0 : initial_prod_base;
	}

	for(uint16 i = 0; desc && i < desc->get_supplier_count(); i++) {
		const factory_supplier_desc_t *supplier = desc->get_supplier(i);
		ware_production_t slot;
		slot.type = supplier ? supplier->get_input_type() : nullptr;
		input.append(slot);
	}
	for(uint16 i = 0; desc && i < desc->get_product_count(); i++) {
		const factory_product_desc_t *product = desc->get_product(i);
		ware_production_t slot;
		slot.type = product ? product->get_output_type() : nullptr;
		output.append(slot);
	}

	// Must come after the slots are filled and before the stocks are set, since the starting
	// stocks and demand levels below are taken from the capacities.
	recalc_storage_capacities();

	// The counters have to agree with the slots, because liefere_an counts empty_inputs and
	// saturated_demands down as goods come in. With inputs the factory starts empty and each input
	// demands its full capacity; without inputs its outputs start full.
	if(just_in_time() >= 2) {
		full_outputs = empty_inputs = saturated_demands = 0;
		if(!input.empty()) {
			for(ware_production_t &slot : output) {
				slot.stock = 0;
			}
			for(ware_production_t &slot : input) {
				slot.stock = 0;
				slot.demand_level() = slot.capacity;
				empty_inputs++;
				saturated_demands++;
			}
		}
		else {
			for(ware_production_t &slot : output) {
				slot.stock = slot.capacity;
				full_outputs++;
			}
		}
	}
	else if(input.empty()) {
		for(ware_production_t &slot : output) {
			if(slot.capacity > 0) {
				slot.stock = slot.capacity - 1;
			}
		}
	}

	sound_base_ticks = world ? world->get_ticks() : 0;
	init_stats();
	pax_arrivals.init();
	mail_arrivals.init();

	update_scaled_electric_demand();
	update_scaled_pax_demand();
	update_scaled_mail_demand();
}


fabrik_t::~fabrik_t()
{
	if(deferred) {
		drop_deferral();
	}
	note_list_change();
	// Transformers outlive their factory: they must not keep pointing here.
	for(leitung_t *t : transformers) {
		t->factory_removed();
	}
	transformers.clear();
	// The fields go with the factory; their land becomes plain ground. A
	// world being destroyed has taken them with its squares already.
	karte_t *world = karte_t::world;
	if(world == nullptr || world->is_destroying()) {
		fields.clear();
	}
	else {
		// Buildings left standing must not point to a factory that is gone.
		vector_tpl<koord> tiles;
		get_tile_list(tiles);
		for(const koord &k : tiles) {
			// get_tile_list keeps just the squares where it found a building of this factory, so
			// neither the ground nor the building needs a null test here.
			static_cast<gebaeude_t *>(surface_at(k)->suche_obj(obj_t::gebaeude))->set_fab(nullptr);
		}
	}
	// Each pass must shorten the list or the loop would not end: an entry without a field object
	// is removed by hand, the others go through the field's destructor. The world can be used
	// untested, because the list was cleared above when there is none.
	while(!fields.empty()) {
		const koord k = fields.back().location;
		planquadrat_t *plan = world->access(k);
		grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		obj_t *field = gr ? gr->suche_obj(obj_t::field) : nullptr;
		if(field == nullptr) {
			fields.remove_at(fields.get_count() - 1);
			continue;
		}
		// Its destructor takes it out of the list.
		delete field;
		boden_t *land = new boden_t(gr->get_pos(), slope_t::flat);
		plan->boden_ersetzen(gr, land);
		land->calc_image();
	}
	window_services().close_windows_of(this);
}


// Changes the land but neither the field list nor the production. add_random_field sees to both
// itself, while build calls this for fields already listed. A power line passed in is put back on
// the new ground, on top of the field's square.
void fabrik_t::lay_field(grund_t *gr, uint16 class_index, leitung_t *line)
{
	planquadrat_t *plan = karte_t::world->access(gr->get_pos().get_2d());
	fundament_t *fund = new fundament_t(gr->get_pos(), gr->get_grund_hang());
	plan->boden_ersetzen(gr, fund);
	fund->lay_grid();
	const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr;
	const field_class_desc_t *fc = group ? group->get_field_class(class_index) : nullptr;
	fund->obj_add(new field_t(fund->get_pos(), owner, fc, this));
	if(line) {
		fund->obj_add(line);
	}
	fund->calc_image();
}


// Places the building first, because pos, from which add_random_field searches, is known only
// afterwards. Then the fields are laid out again or newly drawn, and last the modes are set from
// the slots and the descriptor.
void fabrik_t::build(sint32 rotation_, bool build_fields, bool force_initial_prodbase)
{
	karte_t *world = karte_t::world;
	rotation = (uint8)rotation_;
	if(world) {
		if(const grund_t *gr = surface_at(origin.get_2d())) {
			origin.z = gr->get_hoehe();
		}
	}
	const building_desc_t *building = desc ? desc->get_building() : nullptr;
	// pos moves to the first building tile when one was built; get_fab, get_tile_list and the
	// field search measure from pos, not from origin.
	pos = origin;
	if(world && building) {
		if(gebaeude_t *first = hausbauer_t::build(owner, origin, rotation, building, this)) {
			pos = first->get_pos();
			origin.z = pos.z;
		}
	}

	const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr;
	if(group == nullptr) {
		fields.clear();
	}
	else if(!fields.empty()) {
		// A loaded factory lays its fields out again; a field whose land was
		// built over since is dropped and the next one takes its place.
		for(uint32 i = 0; i < fields.get_count();) {
			grund_t *gr = world ? surface_at(fields[i].location) : nullptr;
			if(gr && gr->ist_natur()) {
				lay_field(gr, fields[i].class_index, nullptr);
				i++;
			}
			else {
				fields.remove_at(i);
			}
		}
	}
	else if(build_fields && world) {
		const sint32 b0 = base_production;
		const uint16 min_fields = group->get_min_fields();
		const uint16 start_fields = group->get_start_fields();
		// Between min_fields and start_fields: with 5 and 8 the draw adds kelrand(3) to 5. The
		// loop may end below the target, when no land is found or when, beyond the minimum, the
		// fields have at least doubled the production.
		const uint32 target = min_fields + (start_fields > min_fields ? kelrand(start_fields - min_fields) : 0);
		while(fields.get_count() < target) {
			if(!add_random_field(10000)) {
				break;
			}
			if(fields.get_count() > min_fields && base_production >= 2 * b0) {
				break;
			}
		}
		// Keeps the larger of the initial production and what the fields added. With b0 = 100,
		// fields that raise it to 250 leave 150; fields that raise it to 160 added just 60, so 100
		// stays.
		if(force_initial_prodbase) {
			set_base_production(b0 > base_production - b0 ? b0 : base_production - b0);
		}
	}

	const bool has_in = !input.empty();
	const bool has_out = !output.empty();
	const bool electric = desc && desc->is_electricity_producer();
	forget_quiet();
	if(just_in_time() < 2) {
		production_mode = has_out ? (has_in ? 3 : 1) : (has_in ? 5 : 8);
		boost_mode = 3;
		demand_mode = has_in ? 3 : 0;
	}
	else {
		production_mode = has_out ? (has_in ? 4 : 2) : (has_in ? 6 : (electric ? 7 : 0));
		// Electric demand is tested before passenger and mail demand, so a factory with both gets
		// 2. An electricity producer skips the first test but can still get 1.
		if(!electric && desc && desc->get_electric_demand() != 0) {
			boost_mode = 2;
		}
		else if(desc && (desc->get_pax_demand() != 0 || desc->get_mail_demand() != 0)) {
			boost_mode = 1;
		}
		else {
			boost_mode = 0;
		}
		demand_mode = !has_in ? 0 : (has_out ? 1 : 2);
	}
}


// Adds one field on the nearest suitable land and raises the production by the field's share. On
// false nothing has changed. The probability is in ten-thousandths, so 10000 passes the draw every
// time.
bool fabrik_t::add_random_field(uint16 probability)
{
	karte_t *world = karte_t::world;
	const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr;
	// The draw stands last in the condition, so a factory that already has its maximum of fields
	// uses up no random number.
	if(world == nullptr || group == nullptr || fields.get_count() >= group->get_max_fields()
		|| kelrand(10000) >= probability) {
		return false;
	}
	const building_desc_t *building = desc->get_building();
	const koord size = building ? building->get_size() : koord(1, 1);

	vector_tpl<grund_t *> candidates;
	// Searches growing rectangles around the building and stops at the first that offers land. For
	// a 2x2 building at (10,10), r = 1 covers 9 to 12 in both directions and r = 2 covers 8 to 13.
	for(sint16 r = 1; r < 10 && candidates.empty(); r++) {
		const sint16 x0 = (sint16)(pos.x - r), y0 = (sint16)(pos.y - r);
		const sint16 x1 = (sint16)(pos.x + size.x + r - 1), y1 = (sint16)(pos.y + size.y + r - 1);
		for(sint16 y = y0; y <= y1; y++) {
			for(sint16 x = x0; x <= x1; x++) {
				// From r = 2 on just the border is looked at: the squares inside were turned down
				// in the rounds before, or the loop would have ended.
				if(r > 1 && x != x0 && x != x1 && y != y0 && y != y1) {
					continue;
				}
				grund_t *gr = surface_at(koord(x, y));
				if(gr == nullptr || gr->get_typ() != grund_t::boden || gr->get_hoehe() != pos.z
					|| gr->get_grund_hang() != slope_t::flat || !gr->ist_natur() || gr->suche_obj(obj_t::field)) {
					continue;
				}
				// A square with a power line qualifies without asking whether its objects can be
				// removed; on other squares a null answer means that nothing stands in the way.
				if(gr->suche_obj(obj_t::leitung) || gr->kann_alle_obj_entfernen(owner) == nullptr) {
					candidates.append(gr);
				}
			}
		}
	}
	if(candidates.empty()) {
		return false;
	}

	grund_t *gr = candidates[kelrand(candidates.get_count())];
	// The line is taken off the ground before loesche_alle clears it, so that it survives and
	// lay_field can put it back.
	leitung_t *line = static_cast<leitung_t *>(gr->suche_obj(obj_t::leitung));
	if(line) {
		gr->obj_remove(line);
	}
	gr->obj_liste().loesche_alle(owner, 0);
	const uint16 class_index = group->get_field_class_indices().empty() ? 0 : pick_any_weighted(group->get_field_class_indices());
	const field_data_t new_field = { gr->get_pos().get_2d(), class_index };
	if(fields.is_contained(new_field)) {
		dbg->fatal("fabrik_t::add_random_field()", "assertion \"!fields.is_contained(new_field)\" failed");
	}
	fields.append(new_field);
	lay_field(gr, class_index, line);
	const field_class_desc_t *fc = group->get_field_class(class_index);
	// The counterpart of remove_field_at, which subtracts the production of the same field class.
	// Both must use the class index kept in the list entry, or the base production would drift.
	set_base_production(base_production + (fc ? fc->get_field_production() : 0));
	return true;
}


// Turns the stored positions with the map. A quarter turn keeps Manhattan distances, so the lists
// ordered by insert_by_distance stay in order.
void fabrik_t::rotate90(sint16 y_size)
{
	const building_desc_t *building = desc ? desc->get_building() : nullptr;
	const uint8 layouts = building && building->get_all_layouts() > 0 ? building->get_all_layouts() : 1;
	// Adding 3 is one step back among four layouts: 0, 3, 2, 1. With two layouts it swaps them,
	// with one it stays 0; the minimum of 1 above avoids a division by zero.
	rotation = (uint8)((rotation + 3) % layouts);
	const koord size = building ? building->get_size() : koord(1, 1);
	origin.rotate90(y_size);
	if(origin != koord3d::invalid) {
		// After the turn the old origin corner lies at the high-x end of the footprint, so x goes
		// back by the new width less one. A 3x2 building whose new rotation is odd is 2 wide in x
		// and steps back by 1.
		origin.x = (sint16)(origin.x - ((rotation & 1) ? size.y - 1 : size.x - 1));
	}
	pos.rotate90(y_size);
	auto turn = [y_size](koord &k) {
		if(k != koord::invalid) {
			// With y_size = 63, (10,20) becomes (43,10).
			k = koord((sint16)(y_size - k.y), k.x);
		}
	};
	for(koord &k : lieferziele) {
		turn(k);
	}
	for(koord &k : suppliers) {
		turn(k);
	}
	for(field_data_t &f : fields) {
		turn(f.location);
	}
}


// Stricter than get_fab: a square inside the rectangle counts only if a building on it points back
// to this factory. The vector is emptied first.
void fabrik_t::get_tile_list(vector_tpl<koord> &tiles) const
{
	tiles.clear();
	const koord size = get_size();
	for(sint16 x = 0; x < size.x; x++) {
		for(sint16 y = 0; y < size.y; y++) {
			const koord k = pos.get_2d() + koord(x, y);
			const grund_t *gr = surface_at(k);
			const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
			if(gb && gb->get_fabrik() == this) {
				tiles.append(k);
			}
		}
	}
}


// Goes through the whole factory list and compares rectangles, whatever stands on the square. A
// factory of size 2x3 at (5,7) answers for x 5 to 6 and y 7 to 9; fields outside that rectangle do
// not lead to it.
fabrik_t *fabrik_t::get_fab(koord k)
{
	if(!karte_t::world) {
		return nullptr;
	}
	for(fabrik_t *fab : karte_t::world->get_fab_list()) {
		const koord size = fab->get_size();
		const koord lo(fab->pos.x, fab->pos.y);
		if(k.x >= lo.x && k.y >= lo.y && k.x < lo.x + size.x && k.y < lo.y + size.y) {
			return fab;
		}
	}
	return nullptr;
}


koord fabrik_t::get_size() const
{
	const building_desc_t *building = desc ? desc->get_building() : nullptr;
	return building ? building->get_size(rotation) : koord(1, 1);
}


namespace {

// Inserts k after every entry not farther from `from` (Manhattan distance),
// unless it is listed already.
void insert_by_distance(vector_tpl<koord> &list, koord from, koord k)
{
	if(list.is_contained(k)) {
		return;
	}
	auto distance = [from](koord a) { return (uint32)(abs(a.x - from.x) + abs(a.y - from.y)); };
	const uint32 dk = distance(k);
	uint32 lo = 0, hi = list.get_count();
	// Finds the first entry farther away than k, so equal distances keep the order in which they
	// were added. With distances 2, 5, 5, 9 a new 5 goes to index 3. This relies on the list being
	// sorted already.
	while(lo < hi) {
		const uint32 mid = (lo + hi) / 2;
		if(distance(list[mid]) <= dk) {
			lo = mid + 1;
		}
		else {
			hi = mid;
		}
	}
	list.insert_at(lo, k);
}

} // namespace


// Links both ends: the target goes into this list and this factory into the consumer's suppliers.
// A target already listed returns early and leaves the consumer untouched.
void fabrik_t::add_lieferziel(koord ziel)
{
	if(lieferziele.is_contained(ziel)) {
		return;
	}
	// A cycle put off may ship to it now.
	if(deferred) {
		wake();
	}
	insert_by_distance(lieferziele, pos.get_2d(), ziel);
	if(fabrik_t *consumer = get_fab(ziel)) {
		consumer->add_supplier(pos.get_2d());
	}
}


// Changes this list only; the consumer's supplier entry is taken out through rem_supplier. wake()
// runs before the removal, while the target is still listed.
void fabrik_t::rem_lieferziel(koord k)
{
	if(deferred) {
		wake();
	}
	lieferziele.remove(k);
}


namespace {

// What one supplier adds to the transit limit of an input: a share of its
// output's capacity, at most the largest limit.
sint32 transit_increment(uint32 percentage, sint32 capacity)
{
	// The added 1 gives even a tiny capacity a share. 50 percent of 4096: 204800 >> 10 = 200,
	// divided by 100 = 2, plus 1 = 3. The 64-bit product keeps large capacities from overflowing.
	const sint64 inc = (((sint64)percentage * capacity) >> 10) / 100 + 1;
	return inc > 0x7FFFFFFF ? 0x7FFFFFFF : (sint32)inc;
}

} // namespace


// Adds to the limits and does not check for repeats, so a supplier must be passed once per
// build-up. A percentage of 0 turns the limits off, and a position without a factory adds nothing.
void fabrik_t::add_transit_limits_of(koord supplier_pos)
{
	const uint32 m = settings().get_maximum_intransit_percentage();
	fabrik_t *supplier = m ? get_fab(supplier_pos) : nullptr;
	if(supplier == nullptr) {
		return;
	}
	// The order flags of the cycles put off read the limits.
	if(deferred) {
		wake();
	}
	for(const ware_production_t &out : supplier->output) {
		for(ware_production_t &in : input) {
			if(in.type == out.type) {
				// Summed in 64 bits and capped, so that many large suppliers cannot turn the limit
				// negative.
				const sint64 sum = (sint64)in.transit_limit() + transit_increment(m, out.capacity);
				in.transit_limit() = sum > 0x7FFFFFFF ? 0x7FFFFFFF : (sint32)sum;
				break;
			}
		}
	}
}


void fabrik_t::add_supplier(koord k)
{
	// The membership test has to come before the insertion below: afterwards k would be found and
	// its share never added, and without the test a repeated call would add it twice.
	if(settings().get_maximum_intransit_percentage() != 0 && !suppliers.is_contained(k) && just_in_time() < 2) {
		add_transit_limits_of(k);
	}
	insert_by_distance(suppliers, pos.get_2d(), k);
}


void fabrik_t::rem_supplier(koord k)
{
	suppliers.remove(k);
	// Needs k to be out of the list already. The limits are summed anew because a capped sum
	// cannot be undone by subtracting one share.
	rebuild_transit_limits();
}


void fabrik_t::rebuild_transit_limits()
{
	if(settings().get_maximum_intransit_percentage() == 0 || just_in_time() >= 2) {
		return;
	}
	// Has to happen before the limits are zeroed. add_transit_limits_of wakes too, but by then the
	// cycles put off would read cleared limits.
	if(deferred) {
		wake();
	}
	for(ware_production_t &in : input) {
		in.transit_limit() = 0;
	}
	for(const koord &k : suppliers) {
		add_transit_limits_of(k);
	}
}


// The list is made with new on each call and belongs to the caller, who must delete it. It may be
// empty but is not null.
slist_tpl<const goods_desc_t *> *fabrik_t::get_produced_goods() const
{
	slist_tpl<const goods_desc_t *> *goods = new slist_tpl<const goods_desc_t *>();
	if(desc) {
		for(uint16 i = 0; i < desc->get_product_count(); i++) {
			const factory_product_desc_t *product = desc->get_product(i);
			if(product && product->get_output_type()) {
				goods->append(product->get_output_type());
			}
		}
	}
	return goods;
}


// Registering at the city happens inside the recalculation, which also shrinks or shifts the
// shares of the cities already listed when the demand is divided.
void fabrik_t::add_target_city(stadt_t *city)
{
	if(city == nullptr || target_cities.is_contained(city)) {
		return;
	}
	target_cities.append(city);
	recalc_demands_at_target_cities();
}


void fabrik_t::remove_target_city(stadt_t *city)
{
	if(!target_cities.is_contained(city)) {
		return;
	}
	target_cities.remove(city);
	// The city holds its own entries for this factory, which must go too; the cities that remain
	// then take over its share.
	city->access_target_factories_for_pax().remove_factory(this);
	city->access_target_factories_for_mail().remove_factory(this);
	recalc_demands_at_target_cities();
}


void fabrik_t::clear_target_cities()
{
	for(stadt_t *city : target_cities) {
		city->access_target_factories_for_pax().remove_factory(this);
		city->access_target_factories_for_mail().remove_factory(this);
	}
	// No recalculation follows, as no city is left to share the demand.
	target_cities.clear();
}


void fabrik_t::recalc_demands_at_target_cities()
{
	// Kept between calls to save allocations, hence cleared before use; the function must not be
	// entered again while it runs.
	static vector_tpl<uint32> weights(8);
	const sint64 pax = (sint64)scaled_pax_demand << 4;
	const sint64 mail = (sint64)scaled_mail_demand << 4;
	if(!settings().get_factory_enforce_demand() || target_cities.get_count() <= 1) {
		// Each city may send the whole demand.
		for(stadt_t *city : target_cities) {
			city->access_target_factories_for_pax().update_factory(this, (sint32)pax);
			city->access_target_factories_for_mail().update_factory(this, (sint32)mail);
		}
		return;
	}
	// Shares by size and (octagonal) distance of the city centres.
	weights.clear();
	uint64 sum = 0;
	const uint64 L = koord::locality_factor;
	for(const stadt_t *city : target_cities) {
		const sint64 size = city->get_inhabitants();
		uint32 weight = 0;
		if(size >= 1) {
			const koord nw = city->get_pos_nw(), se = city->get_pos_se();
			const sint32 dx = abs(pos.x - nw.x / 2 - se.x / 2);
			const sint32 dy = abs(pos.y - nw.y / 2 - se.y / 2);
			// 181/128 is about the square root of 2, so the shorter leg counts as diagonal steps
			// and the rest as straight ones. dx = 3, dy = 10: 7 + ((543 + 64) >> 7) = 7 + 4 = 11.
			const sint32 dist = abs(dx - dy) + (((dx < dy ? dx : dy) * 181 + 64) >> 7);
			// The weight grows with the inhabitants and falls to about half at a distance of
			// locality_factor. Distances under 4 count as 4, and the added 1 keeps an inhabited
			// city from weighing nothing.
			const uint64 w = (uint64)size * L * 256 / (L + (uint64)(dist > 4 ? dist : 4)) + 1;
			weight = w > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32)w;
		}
		weights.append(weight);
		sum += weight;
	}
	// Half the sum is added to round to the nearest: weights 1 and 2 split 100 into 33 and 67.
	// Each share is rounded alone, so the total can be slightly off: two equal weights split 5
	// into 3 and 3.
	for(uint32 i = 0; i < target_cities.get_count(); i++) {
		// Cities of no size at all share nothing rather than divide by zero.
		const sint64 p = sum ? (sint64)((weights[i] * (uint64)pax + sum / 2) / sum) : 0;
		const sint64 m = sum ? (sint64)((weights[i] * (uint64)mail + sum / 2) / sum) : 0;
		target_cities[i]->access_target_factories_for_pax().update_factory(this, (sint32)p);
		target_cities[i]->access_target_factories_for_mail().update_factory(this, (sint32)m);
	}
}


const char *fabrik_t::get_name() const
{
	if(name.c_str() && *name.c_str()) {
		return name.c_str();
	}
	return desc && desc->get_name() ? translator::translate(desc->get_name()) : "";
}


void fabrik_t::set_name(const char *new_name)
{
	const char *translated = desc && desc->get_name() ? translator::translate(desc->get_name()) : nullptr;
	// The translated default is stored as no name, so that get_name goes on translating it at each
	// call and follows a change of language.
	if(new_name == nullptr || (translated && strcmp(new_name, translated) == 0)) {
		name = nullptr;
	}
	else {
		name = new_name;
	}
	window_services().update_factory_window(this);
}


void fabrik_t::open_info_window()
{
	window_services().open_factory_window(this);
}


void fabrik_t::remove_field_at(koord k)
{
	const field_data_t field = { k, 0 };
	for(uint32 i = 0; i < fields.get_count(); i++) {
		if(fields[i] == field) {
			const field_group_desc_t *group = desc ? desc->get_field_group() : nullptr;
			// The class has to be looked up before remove_at, which takes away the entry holding
			// its index.
			const field_class_desc_t *fc = group ? group->get_field_class(fields[i].class_index) : nullptr;
			fields.remove_at(i);
			if(fc) {
				set_base_production(base_production - fc->get_field_production());
			}
			return;
		}
	}
	dbg->fatal("fabrik_t::remove_field_at()", "assertion \"fields.is_contained( field )\" failed");
}


// Books an arrival and returns how much of it was accepted, or -1 when no input takes these goods.
// Passengers and mail are accepted in full and refresh their production factors instead of filling
// a stock.
sint32 fabrik_t::liefere_an(const goods_desc_t *goods, sint32 amount)
{
	forget_quiet();
	if(goods == goods_manager_t::passengers) {
		statistics[0][FAB_PAX_ARRIVED] += amount;
		pax_arrivals.book_arrival((uint16)amount);
		update_prodfactor_pax();
		return amount;
	}
	if(goods == goods_manager_t::mail) {
		statistics[0][FAB_MAIL_ARRIVED] += amount;
		mail_arrivals.book_arrival((uint16)amount);
		update_prodfactor_mail();
		return amount;
	}
	for(uint32 i = 0; i < input.get_count(); i++) {
		ware_production_t &slot = input[i];
		if(slot.type != goods) {
			continue;
		}
		const uint32 factor = input_factor(i);
		// The full amount leaves the transit count, even if part of it is refused below, because
		// it is no longer on the way.
		slot.statistics[0][ware_production_t::IN_TRANSIT] -= amount;
		// Must look at the stock before the delivery is added, or the change from empty to filled
		// would be missed.
		if(slot.stock < 1 && empty_inputs > 0) {
			empty_inputs--;
		}
		// Converts goods to stock units, rounding up; factor is goods per unit in 1/2^18. With
		// factor 131072, 10 goods become 20 units.
		const sint64 units = amount > 0 ? ((sint64)amount * (1 << 18) + factor - 1) / factor : 0;
		sint64 stock = (sint64)slot.stock + units;
		sint64 accepted = amount;
		if(just_in_time() < 2) {
			const sint64 limit = max_input_stock(factor);
			if(stock >= limit && units > 0) {
				// The overflow is turned back into goods and refused. 10 goods as 20 units on a
				// stock of 95 with limit 100 make 115: (10 * 15 + 10) / 20 = 8 are refused, 2
				// accepted, and the stock ends at 99.
				accepted -= ((sint64)amount * (stock - limit) + units / 2) / units;
				stock = limit - 1;
			}
		}
		else if(stock > slot.capacity) {
			const sint64 excess = stock - slot.capacity;
			stock = slot.capacity;
			// Remembered before the demand level drops, so that saturated_demands goes down just
			// when this delivery takes the level below the capacity, not again for a level already
			// under it.
			const bool was_saturated = slot.demand_level() >= slot.capacity;
			slot.demand_level() = (sint32)(slot.demand_level() - excess);
			if(was_saturated && slot.demand_level() < slot.capacity && saturated_demands > 0) {
				saturated_demands--;
			}
			accepted -= ((sint64)factor * excess + (1 << 17)) >> 18;
		}
		slot.stock = (sint32)stock;
		slot.statistics[0][ware_production_t::RECEIVED] += accepted;
		return (sint32)accepted;
	}
	return -1;
}


void fabrik_t::update_transit(const ware_t *ware, bool add)
{
	// Goods with an index up to 2 are not counted in transit. For the rest the factory is looked
	// up at the destination square; without one there, nothing is counted.
	if(ware && ware->get_index() > 2) {
		if(fabrik_t *fab = get_fab(ware->get_zielpos())) {
			fab->update_transit_intern(ware, add);
		}
	}
}


// Adds or takes off the load at the first input of its goods. liefere_an already takes arrived
// goods off the same count, so a delivered load must not be passed here with add false as well.
void fabrik_t::update_transit_intern(const ware_t *ware, bool add)
{
	for(ware_production_t &slot : input) {
		if(slot.type && slot.type->get_index() == ware->get_index()) {
			const sint64 amount = ware->get_menge();
			// The order flags and the status of the next cycle read it.
			if(deferred) {
				wake();
			}
			slot.statistics[0][ware_production_t::IN_TRANSIT] += add ? amount : -amount;
			return;
		}
	}
}


// The stop is noted on the square at pos alone, not on the other tiles of the building.
// unlink_halt looks at the same square, so pos must not change in between other than with the map.
void fabrik_t::link_halt(halthandle_t halt)
{
	if(karte_t *welt = karte_t::world) {
		if(planquadrat_t *plan = welt->access(pos.get_2d())) {
			plan->add_to_haltlist(halt);
		}
	}
}


void fabrik_t::unlink_halt(halthandle_t halt)
{
	if(karte_t *welt = karte_t::world) {
		if(planquadrat_t *plan = welt->access(pos.get_2d())) {
			plan->remove_from_haltlist(halt);
		}
	}
}


// The factories touching the rectangle, both corners included. The result is one static vector
// that the next call overwrites, so copy it to keep it longer.
const vector_tpl<fabrik_t *> &fabrik_t::sind_da_welche(koord min, koord max)
{
	static vector_tpl<fabrik_t *> found(16);
	found.clear();
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return found;
	}
	const koord size = welt->get_size();
	const sint16 x0 = min.x < 0 ? 0 : min.x, y0 = min.y < 0 ? 0 : min.y;
	// Clipped to the map: with a width of 64, a max.x of 70 becomes 63. A rectangle wholly outside
	// leaves the loops empty.
	const sint16 x1 = max.x >= size.x ? (sint16)(size.x - 1) : max.x;
	const sint16 y1 = max.y >= size.y ? (sint16)(size.y - 1) : max.y;
	for(sint16 y = y0; y <= y1; y++) {
		for(sint16 x = x0; x <= x1; x++) {
			if(fabrik_t *fab = get_fab(koord(x, y))) {
				// A factory covering several squares is met once per square but listed once.
				found.append_unique(fab);
			}
		}
	}
	return found;
}

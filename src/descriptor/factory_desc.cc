// A factory type with its suppliers, products, fields and smoke: the
// checksums, the scaled probabilities and whether it produces a goods.

#include "factory_desc.h"

#include "../network/checksum.h"

namespace {

// A slot whose goods did not resolve still enters the checksum, as a text
// no goods can be named by.
const char *goods_name(const goods_desc_t *goods)
{
	return goods ? goods->get_name() : "NULL";
}

} // namespace


void field_class_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(production);
	chk->input(capacity);
	chk->input(spawn_weight);
}


void field_group_desc_t::init_field_class_indices()
{
	if(field_classes == 0) {
		return;
	}
	// Emptied first, since a repeated call would otherwise append every class a second time.
	field_class_indices.clear();
	for(uint16 i = 0; i < field_classes; i++) {
		const field_class_desc_t *fc = get_field_class(i);
		field_class_indices.append(i, fc ? fc->get_spawn_weight() : 0);
	}
}


// The starting number of fields is not fed. A missing class adds no values, but field_classes
// still counts it.
void field_group_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(probability);
	chk->input(max_fields);
	chk->input(min_fields);
	chk->input(field_classes);
	for(uint16 i = 0; i < field_classes; i++) {
		if(const field_class_desc_t *fc = get_field_class(i)) {
			fc->calc_checksum(chk);
		}
	}
}


void factory_supplier_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(capacity);
	chk->input(supplier_count);
	chk->input(consumption);
	// The name stands for the goods, because a pointer value would differ from one program run to
	// the next.
	chk->input(goods_name(get_input_type()));
}


void factory_product_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(capacity);
	chk->input(factor);
	chk->input(goods_name(get_output_type()));
}


// Holds the chance c of success and d of failure, with 2^30 standing for 1. Each round doubles the
// tries: c + c * d is success in the first half or else in the second, d * d is failure in both.
// Eight rounds make 256 tries. For p = 100, c goes from 0.01 to 0.0199 and finally about 0.9237,
// which returns 9237.
uint16 factory_desc_t::rescale_probability(uint16 p)
{
	if(p == 0) {
		return 0;
	}
	// Beyond certainty the formula would turn over; certain is certain.
	const uint64 one = (uint64)1 << 30;
	uint64 c = p >= 10000 ? one : (uint64)p * one / 10000;
	uint64 d = one - c;
	for(int i = 0; i < 8; i++) {
		// c comes before d, as it needs the failure chance from before this round's squaring.
		c = c + ((c * d) >> 30);
		d = (d * d) >> 30;
	}
	return (uint16)((c * 10000 + ((uint64)1 << 29)) >> 30);
}


const char *factory_desc_t::get_name() const
{
	const building_desc_t *building = get_building();
	return building ? building->get_name() : nullptr;
}


bool factory_desc_t::is_producer_of(const goods_desc_t *goods) const
{
	// An unresolved product slot also gives null, so without this test a null request would match
	// it.
	if(goods == nullptr) {
		return false;
	}
	for(uint16 i = 0; i < product_count; i++) {
		const factory_product_desc_t *product = get_product(i);
		if(product && product->get_output_type() == goods) {
			return true;
		}
	}
	return false;
}


void factory_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input((uint8)placement);
	chk->input(productivity);
	chk->input(range);
	chk->input(chance);
	chk->input(map_colour);
	chk->input(supplier_count);
	chk->input(product_count);
	chk->input(fields);
	chk->input(level);
	chk->input(electricity_producer);
	chk->input(expand_probability);
	chk->input(expand_minimum);
	chk->input(expand_range);
	chk->input(expand_times);
	chk->input(electric_boost);
	chk->input(pax_boost);
	chk->input(mail_boost);
	chk->input(electric_demand);
	chk->input(pax_demand);
	chk->input(mail_demand);
	for(uint16 i = 0; i < supplier_count; i++) {
		if(const factory_supplier_desc_t *supplier = get_supplier(i)) {
			supplier->calc_checksum(chk);
		}
	}
	// Products follow suppliers in slot order; an absent slot is skipped, though the counts above
	// include it.
	for(uint16 i = 0; i < product_count; i++) {
		if(const factory_product_desc_t *product = get_product(i)) {
			product->calc_checksum(chk);
		}
	}
	if(const field_group_desc_t *group = get_field_group()) {
		group->calc_checksum(chk);
	}
	if(const building_desc_t *building = get_building()) {
		building->calc_checksum(chk);
	}
}

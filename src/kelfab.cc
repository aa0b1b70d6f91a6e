// A factory: its size, its suppliers, consumers and target cities, and the
// goods it produces.

#include "kelfab.h"

#include "kelhalt.h"
#include "kelplan.h"
#include "kelware.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/boden.h"
#include "descriptor/building_desc.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "ifc/window_services.h"
#include "obj/leitung2.h"
#include "utils/log.h"



fabrik_t::fabrik_t(koord3d pos_, player_t *owner_, const factory_desc_t *desc_) :
	pos(pos_),
	desc(desc_),
	owner(owner_)
{
	for(uint16 i = 0; desc && i < desc->get_supplier_count(); i++) {
		const factory_supplier_desc_t *supplier = desc->get_supplier(i);
		ware_production_t slot;
		slot.type = supplier ? supplier->get_input_type() : nullptr;
		input.append(slot);
	}
}


fabrik_t::~fabrik_t()
{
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
}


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
	return building ? building->get_size() : koord(1, 1);
}


void fabrik_t::add_lieferziel(koord ziel)
{
	lieferziele.append_unique(ziel);
}


void fabrik_t::rem_lieferziel(koord k)
{
	lieferziele.remove(k);
}


void fabrik_t::add_supplier(koord k)
{
	suppliers.append_unique(k);
}


void fabrik_t::rem_supplier(koord k)
{
	suppliers.remove(k);
}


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


void fabrik_t::add_target_city(stadt_t *city)
{
	target_cities.append_unique(city);
}


void fabrik_t::remove_target_city(stadt_t *city)
{
	target_cities.remove(city);
}


void fabrik_t::clear_target_cities()
{
	target_cities.clear();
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
	name = new_name;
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


sint32 fabrik_t::liefere_an(const goods_desc_t *goods, sint32 amount)
{
	if(goods == goods_manager_t::passengers || goods == goods_manager_t::mail) {
		return amount;
	}
	for(ware_production_t &slot : input) {
		if(slot.type == goods) {
			slot.statistics[0][ware_production_t::IN_TRANSIT] -= amount;
			slot.statistics[0][ware_production_t::RECEIVED] += amount;
			return amount;
		}
	}
	return -1;
}


void fabrik_t::update_transit(const ware_t *ware, bool add)
{
	if(ware && ware->get_index() > 2) {
		if(fabrik_t *fab = get_fab(ware->get_zielpos())) {
			fab->update_transit_intern(ware, add);
		}
	}
}


void fabrik_t::update_transit_intern(const ware_t *ware, bool add)
{
	for(ware_production_t &slot : input) {
		if(slot.type && slot.type->get_index() == ware->get_index()) {
			const sint64 amount = ware->get_menge();
			slot.statistics[0][ware_production_t::IN_TRANSIT] += add ? amount : -amount;
			return;
		}
	}
}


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
	const sint16 x1 = max.x >= size.x ? (sint16)(size.x - 1) : max.x;
	const sint16 y1 = max.y >= size.y ? (sint16)(size.y - 1) : max.y;
	for(sint16 y = y0; y <= y1; y++) {
		for(sint16 x = x0; x <= x1; x++) {
			if(fabrik_t *fab = get_fab(koord(x, y))) {
				found.append_unique(fab);
			}
		}
	}
	return found;
}

// A factory: its size, its suppliers, consumers and target cities, and the
// goods it produces.

#include "kelfab.h"

#include "kelworld.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"


fabrik_t::fabrik_t(koord3d pos_, player_t *owner_, const factory_desc_t *desc_) :
	pos(pos_),
	desc(desc_),
	owner(owner_)
{
}


fabrik_t::~fabrik_t()
{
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

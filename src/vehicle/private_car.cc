// The registry of city-car kinds, and the list of those on the roads at the
// current date.

#include "private_car.h"

#include <cstring>

#include "../descriptor/citycar_desc.h"
#include "../kelworld.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

desc_registry_t<const citycar_desc_t> private_car_t::desc_table("citycar");
weighted_vector_tpl<const citycar_desc_t *> private_car_t::liste_timeline;


bool private_car_t::register_desc(citycar_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool private_car_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->message("private_car_t", "No citycars found - feature disabled");
	}
	return true;
}


void private_car_t::build_timeline_list(karte_t *welt)
{
	liste_timeline.clear();

	const uint32 month_now = welt->get_current_month();
	const bool use_timeline = welt->get_settings().get_use_timeline() != 0;

	vector_tpl<const citycar_desc_t *> selected(desc_table.get_count());
	for(const auto &entry : desc_table) {
		const citycar_desc_t *info = entry.value;
		if(!use_timeline || (info->get_intro_date() <= month_now && month_now < info->get_retire_date())) {
			selected.insert_ordered(info, [](const citycar_desc_t *a, const citycar_desc_t *b) {
				if(a->get_intro_date() != b->get_intro_date()) {
					return a->get_intro_date() < b->get_intro_date();
				}
				if(a->get_speed() != b->get_speed()) {
					return a->get_speed() < b->get_speed();
				}
				return strcmp(a->get_name(), b->get_name()) < 0;
			});
		}
	}

	liste_timeline.resize(selected.get_count());
	for(const citycar_desc_t *info : selected) {
		liste_timeline.append(info, info->get_chance());
	}
}


void private_car_t::reset()
{
	desc_table.reset();
	liste_timeline.clear();
}

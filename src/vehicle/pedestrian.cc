// The registry of pedestrian kinds.

#include "pedestrian.h"

#include <cstring>

#include "../dataobj/koord3d.h"
#include "../descriptor/pedestrian_desc.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

desc_registry_t<const pedestrian_desc_t> pedestrian_t::desc_table("pedestrian");
weighted_vector_tpl<const pedestrian_desc_t *> pedestrian_t::list;


bool pedestrian_t::register_desc(pedestrian_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool pedestrian_t::successfully_loaded()
{
	// Built from scratch, so that loading again does not list kinds twice.
	list.clear();
	list.resize(desc_table.get_count());
	if(desc_table.empty()) {
		dbg->message("pedestrian_t", "No pedestrians found - feature disabled");
		return true;
	}

	vector_tpl<const pedestrian_desc_t *> sorted(desc_table.get_count());
	for(const auto &entry : desc_table) {
		sorted.insert_ordered(entry.value, [](const pedestrian_desc_t *a, const pedestrian_desc_t *b) {
			return strcmp(a->get_name(), b->get_name()) < 0;
		});
	}
	for(const pedestrian_desc_t *desc : sorted) {
		list.append(desc, desc->get_chance());
	}
	return true;
}


void pedestrian_t::reset()
{
	desc_table.reset();
	list.clear();
}


void pedestrian_t::generate_pedestrians_at(koord3d /*pos*/, int & /*count*/)
{
}

#include "movingobj.h"

#include "../descriptor/groundobj_desc.h"
#include "../obj/groundobj.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

stringhashtable_tpl<groundobj_desc_t *> movingobj_t::desc_table;
vector_tpl<const groundobj_desc_t *> movingobj_t::movingobj_typen;


bool movingobj_t::register_desc(groundobj_desc_t *desc)
{
	groundobj_desc_t *old = desc_table.set(desc->get_name(), desc);
	if(old) {
		dbg->doubled("movingobj", desc->get_name());
	}
	return true;
}


bool movingobj_t::successfully_loaded()
{
	// Built from scratch, so that loading again does not list kinds twice.
	movingobj_typen.clear();
	movingobj_typen.resize(desc_table.get_count());
	for(const auto &entry : desc_table) {
		movingobj_typen.insert_ordered(entry.value, compare_groundobj_desc);
	}
	for(uint32 i = 0; i < movingobj_typen.get_count(); i++) {
		desc_table.get(movingobj_typen[i]->get_name())->set_index((uint16)i);
	}
	if(desc_table.empty()) {
		movingobj_typen.append(nullptr);
		dbg->message("movingobj_t", "No movingobj found - feature disabled");
	}
	return true;
}


const groundobj_desc_t *movingobj_t::random_movingobj_for_climate(climate cl)
{
	if(desc_table.empty() || movingobj_typen.empty() || cl >= MAX_CLIMATES) {
		return nullptr;
	}

	uint32 weight = 0;
	for(const groundobj_desc_t *desc : movingobj_typen) {
		if(desc && desc->is_allowed_climate(cl)) {
			weight += desc->get_chance();
		}
	}
	if(weight == 0) {
		return nullptr;
	}

	const uint32 w = kelrand(weight);
	uint32 sum = 0;
	for(const groundobj_desc_t *desc : movingobj_typen) {
		if(desc && desc->is_allowed_climate(cl)) {
			sum += desc->get_chance();
			if(sum >= w) {
				return desc;
			}
		}
	}
	return nullptr;
}

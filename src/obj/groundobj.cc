#include "groundobj.h"

#include <cstring>

#include "../descriptor/groundobj_desc.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

stringhashtable_tpl<groundobj_desc_t *> groundobj_t::desc_table;
vector_tpl<const groundobj_desc_t *> groundobj_t::groundobj_typen;


bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b)
{
	return strcmp(a->get_name(), b->get_name()) < 0;
}


bool groundobj_t::register_desc(groundobj_desc_t *desc)
{
	groundobj_desc_t *old = desc_table.set(desc->get_name(), desc);
	if(old) {
		dbg->doubled("groundobj", desc->get_name());
	}
	return true;
}


bool groundobj_t::successfully_loaded()
{
	// Built from scratch, so that loading again does not list kinds twice.
	groundobj_typen.clear();
	groundobj_typen.resize(desc_table.get_count());
	for(const auto &entry : desc_table) {
		groundobj_typen.insert_ordered(entry.value, compare_groundobj_desc);
	}
	for(uint32 i = 0; i < groundobj_typen.get_count(); i++) {
		desc_table.get(groundobj_typen[i]->get_name())->set_index((uint16)i);
	}
	if(desc_table.empty()) {
		groundobj_typen.append(nullptr);
		dbg->message("groundobj_t", "No groundobj found - feature disabled");
	}
	return true;
}


const groundobj_desc_t *groundobj_t::random_groundobj_for_climate(climate_bits cl, slope_t::type slope)
{
	if(desc_table.empty() || groundobj_typen.empty()) {
		return nullptr;
	}

	const auto is_candidate = [cl, slope](const groundobj_desc_t *desc) {
		if(desc == nullptr || (desc->get_climates() & (uint32)cl) == 0) {
			return false;
		}
		// On a slope only kinds with a picture for it.
		return slope == 0 || (desc->get_image_rows() > slope && desc->get_image_id(slope, 0) != NO_IMAGE);
	};

	uint32 weight = 0;
	for(const groundobj_desc_t *desc : groundobj_typen) {
		if(is_candidate(desc)) {
			weight += desc->get_chance();
		}
	}
	if(weight == 0) {
		return nullptr;
	}

	const uint32 w = kelrand(weight);
	uint32 sum = 0;
	for(const groundobj_desc_t *desc : groundobj_typen) {
		if(is_candidate(desc)) {
			sum += desc->get_chance();
			if(sum >= w) {
				return desc;
			}
		}
	}
	return nullptr;
}

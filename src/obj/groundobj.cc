// The registry of static ground-object kinds, sorted by name, and the random
// choice of one for a climate and slope.

#include "groundobj.h"

#include <cstring>

#include "../descriptor/groundobj_desc.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

desc_registry_t<groundobj_desc_t> groundobj_t::desc_table("groundobj");
vector_tpl<const groundobj_desc_t *> groundobj_t::groundobj_typen;


bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b)
{
	return strcmp(a->get_name(), b->get_name()) < 0;
}


void build_groundobj_list(const desc_registry_t<groundobj_desc_t> &table, vector_tpl<const groundobj_desc_t *> &list,
	const char *who, const char *none_found)
{
	// Built from scratch, so that loading again does not list kinds twice.
	list.clear();
	list.resize(table.get_count());
	for(const auto &entry : table) {
		list.insert_ordered(entry.value, compare_groundobj_desc);
	}
	for(uint32 i = 0; i < list.get_count(); i++) {
		table.get(list[i]->get_name())->set_index((uint16)i);
	}
	if(table.empty()) {
		list.append(nullptr);
		dbg->message(who, "%s", none_found);
	}
}


const groundobj_desc_t *pick_groundobj(const vector_tpl<const groundobj_desc_t *> &list,
	bool (*admits)(const groundobj_desc_t *desc, const void *context), const void *context)
{
	uint32 weight = 0;
	for(const groundobj_desc_t *desc : list) {
		if(desc && admits(desc, context)) {
			weight += desc->get_chance();
		}
	}
	if(weight == 0) {
		return nullptr;
	}

	const uint32 w = kelrand(weight);
	uint32 sum = 0;
	for(const groundobj_desc_t *desc : list) {
		if(desc && admits(desc, context)) {
			sum += desc->get_chance();
			if(sum >= w) {
				return desc;
			}
		}
	}
	return nullptr;
}


bool groundobj_t::register_desc(groundobj_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool groundobj_t::successfully_loaded()
{
	build_groundobj_list(desc_table, groundobj_typen, "groundobj_t", "No groundobj found - feature disabled");
	return true;
}


const groundobj_desc_t *groundobj_t::random_groundobj_for_climate(climate_bits cl, slope_t::type slope)
{
	if(desc_table.empty() || groundobj_typen.empty()) {
		return nullptr;
	}
	struct wanted_t
	{
		climate_bits cl;
		slope_t::type slope;
	};
	const wanted_t wanted{ cl, slope };
	return pick_groundobj(groundobj_typen, [](const groundobj_desc_t *desc, const void *context) {
		const wanted_t &w = *static_cast<const wanted_t *>(context);
		if((desc->get_climates() & (uint32)w.cl) == 0) {
			return false;
		}
		// On a slope only kinds with a picture for it.
		return w.slope == 0 || (desc->get_image_rows() > w.slope && desc->get_image_id(w.slope, 0) != NO_IMAGE);
	}, &wanted);
}


void groundobj_t::reset()
{
	desc_table.reset();
	groundobj_typen.clear();
}

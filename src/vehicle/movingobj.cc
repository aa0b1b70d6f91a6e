// The registry of moving ground-object kinds, and the random choice of one
// for a climate.

#include "movingobj.h"

#include "../descriptor/groundobj_desc.h"
#include "../obj/groundobj.h"

desc_registry_t<groundobj_desc_t> movingobj_t::desc_table("movingobj");
vector_tpl<const groundobj_desc_t *> movingobj_t::movingobj_typen;


bool movingobj_t::register_desc(groundobj_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool movingobj_t::successfully_loaded()
{
	build_groundobj_list(desc_table, movingobj_typen, "movingobj_t", "No movingobj found - feature disabled");
	return true;
}


const groundobj_desc_t *movingobj_t::random_movingobj_for_climate(climate cl)
{
	if(desc_table.empty() || movingobj_typen.empty() || cl >= MAX_CLIMATES) {
		return nullptr;
	}
	return pick_groundobj(movingobj_typen, [](const groundobj_desc_t *desc, const void *context) {
		return desc->is_allowed_climate(*static_cast<const climate *>(context));
	}, &cl);
}


void movingobj_t::reset()
{
	desc_table.reset();
	movingobj_typen.clear();
}

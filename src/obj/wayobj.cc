// The registry of way-object types, and the overhead line for a waytype at
// a date.

#include "wayobj.h"

#include "../descriptor/desc_registry.h"
#include "../descriptor/way_obj_desc.h"
#include "../utils/log.h"

const way_obj_desc_t *wayobj_t::default_oberleitung = nullptr;

namespace {

desc_registry_t<way_obj_desc_t> table("wayobj");

} // namespace


bool wayobj_t::register_desc(way_obj_desc_t *desc)
{
	table.enter(desc);
	const char *name = desc->get_name();
	dbg->message("wayobj_t::register_desc()", "%s", name ? name : "");
	return true;
}


bool wayobj_t::successfully_loaded()
{
	if(table.empty()) {
		dbg->warning("wayobj_t::successfully_loaded()", "No obj found - may crash when loading catenary.");
	}
	const way_obj_desc_t *best = nullptr;
	for(const auto &entry : table) {
		const way_obj_desc_t *desc = entry.value;
		if(desc->get_own_wtype() == overheadlines_wt && desc->get_waytype() == track_wt
			&& (best == nullptr || desc->get_topspeed() > best->get_topspeed())) {
			best = desc;
		}
	}
	default_oberleitung = best;
	return true;
}


const way_obj_desc_t *wayobj_t::get_overhead_line(waytype_t wtyp, uint16 time)
{
	for(const auto &entry : table) {
		const way_obj_desc_t *desc = entry.value;
		if(desc->get_waytype() == wtyp && desc->get_own_wtype() == overheadlines_wt && desc->is_available(time)) {
			return desc;
		}
	}
	return nullptr;
}


const way_obj_desc_t *wayobj_t::find_desc(const char *name)
{
	return table.get(name);
}


void wayobj_t::reset()
{
	table.reset();
	default_oberleitung = nullptr;
}

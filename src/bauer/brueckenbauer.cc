#include "brueckenbauer.h"

#include "../descriptor/bridge_desc.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"

namespace {

stringhashtable_tpl<const bridge_desc_t *> &desc_table()
{
	static stringhashtable_tpl<const bridge_desc_t *> table;
	return table;
}

} // namespace


void bridge_builder_t::register_desc(bridge_desc_t *desc)
{
	const char *name = desc->get_name();
	if(desc_table().remove(name)) {
		// The replaced type is not freed, like every descriptor.
		dbg->doubled("bridge", name);
	}
	desc_table().put(name, desc);
}


const bridge_desc_t *bridge_builder_t::get_desc(const char *name)
{
	return name ? desc_table().get(name) : nullptr;
}


const bridge_desc_t *bridge_builder_t::find_bridge(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	const bridge_desc_t *find = nullptr;
	for(const auto &entry : desc_table()) {
		const bridge_desc_t *desc = entry.value;
		if(desc->get_waytype() != wtyp || !desc->is_available(time)) {
			continue;
		}
		if(find == nullptr
			|| (find->get_topspeed() < min_speed && find->get_topspeed() < desc->get_topspeed())
			|| (desc->get_topspeed() >= min_speed && desc->get_maintenance() < find->get_maintenance())) {
			find = desc;
		}
	}
	return find;
}


void bridge_builder_t::reset()
{
	desc_table().clear();
}

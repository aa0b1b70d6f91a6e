#include "brueckenbauer.h"

#include "../descriptor/bridge_desc.h"
#include "../tpl/hashtable_tpl.h"
#include "../descriptor/desc_registry.h"

namespace {

stringhashtable_tpl<const bridge_desc_t *> &desc_table()
{
	static stringhashtable_tpl<const bridge_desc_t *> table;
	return table;
}

} // namespace


void bridge_builder_t::register_desc(bridge_desc_t *desc)
{
	enter_named_desc(desc_table(), desc, "bridge");
}


const bridge_desc_t *bridge_builder_t::get_desc(const char *name)
{
	return name ? desc_table().get(name) : nullptr;
}


const bridge_desc_t *bridge_builder_t::find_bridge(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	return choose_desc_for_speed<bridge_desc_t>(desc_table(), wtyp, min_speed, time);
}


void bridge_builder_t::reset()
{
	desc_table().clear();
}

// The registry of bridge types by name, and the choice of a bridge for a
// waytype, a wanted speed and a date.

#include "brueckenbauer.h"

#include "../descriptor/bridge_desc.h"
#include "../descriptor/desc_registry.h"

namespace {

desc_registry_t<const bridge_desc_t> desc_table("bridge");

} // namespace


bool bridge_builder_t::register_desc(bridge_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


const bridge_desc_t *bridge_builder_t::get_desc(const char *name)
{
	return desc_table.get(name);
}


const bridge_desc_t *bridge_builder_t::find_bridge(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	return choose_desc_for_speed<bridge_desc_t>(desc_table, wtyp, min_speed, time);
}


void bridge_builder_t::reset()
{
	desc_table.reset();
}

// The registry of tunnel types by name, and the choice of a tunnel for a
// waytype, a wanted speed and a date.

#include "tunnelbauer.h"

#include "../descriptor/tunnel_desc.h"
#include "../descriptor/desc_registry.h"

namespace {

desc_registry_t<tunnel_desc_t> desc_table("tunnel");

} // namespace


bool tunnel_builder_t::register_desc(tunnel_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


const tunnel_desc_t *tunnel_builder_t::get_desc(const char *name)
{
	return desc_table.get(name);
}


const tunnel_desc_t *tunnel_builder_t::get_tunnel_desc(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	return choose_desc_for_speed<tunnel_desc_t>(desc_table, wtyp, min_speed, time);
}


void tunnel_builder_t::reset()
{
	desc_table.reset();
}

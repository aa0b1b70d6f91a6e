#include "tunnelbauer.h"

#include "../descriptor/tunnel_desc.h"
#include "../tpl/hashtable_tpl.h"
#include "../descriptor/desc_registry.h"

namespace {

stringhashtable_tpl<tunnel_desc_t *> &tunnel_by_name()
{
	static stringhashtable_tpl<tunnel_desc_t *> table;
	return table;
}

} // namespace


bool tunnel_builder_t::register_desc(tunnel_desc_t *desc)
{
	return enter_named_desc(tunnel_by_name(), desc, "tunnel");
}


const tunnel_desc_t *tunnel_builder_t::get_desc(const char *name)
{
	return name ? tunnel_by_name().get(name) : nullptr;
}


const tunnel_desc_t *tunnel_builder_t::get_tunnel_desc(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	return choose_desc_for_speed<tunnel_desc_t>(tunnel_by_name(), wtyp, min_speed, time);
}


void tunnel_builder_t::reset()
{
	tunnel_by_name().clear();
}

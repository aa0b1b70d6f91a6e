#include "tunnelbauer.h"

#include "../descriptor/tunnel_desc.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"

namespace {

stringhashtable_tpl<tunnel_desc_t *> &tunnel_by_name()
{
	static stringhashtable_tpl<tunnel_desc_t *> table;
	return table;
}

} // namespace


bool tunnel_builder_t::register_desc(tunnel_desc_t *desc)
{
	const char *name = desc->get_name();
	if(tunnel_by_name().remove(name)) {
		// The replaced type is not freed, like every descriptor.
		dbg->doubled("tunnel", name);
	}
	return tunnel_by_name().put(name, desc);
}


const tunnel_desc_t *tunnel_builder_t::get_desc(const char *name)
{
	return name ? tunnel_by_name().get(name) : nullptr;
}


const tunnel_desc_t *tunnel_builder_t::get_tunnel_desc(waytype_t wtyp, sint32 min_speed, uint16 time)
{
	const tunnel_desc_t *find = nullptr;
	for(const auto &entry : tunnel_by_name()) {
		const tunnel_desc_t *desc = entry.value;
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


void tunnel_builder_t::reset()
{
	tunnel_by_name().clear();
}

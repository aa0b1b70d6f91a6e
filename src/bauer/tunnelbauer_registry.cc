// The registry of tunnel types by name with their build tools, the choice
// of a tunnel for a waytype, a wanted speed and a date, and the toolbars of
// tunnels.

#include "tunnelbauer.h"
#include "registry_tools.h"

#include <cstring>

#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/tunnel_desc.h"
#include "../kelmenu.h"
#include "../keltool_bridge.h"
#include "../kelworld.h"

namespace {

desc_registry_t<tunnel_desc_t> desc_table("tunnel");

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

// The toolbar order: by speed, then introduction, then name.
bool menu_before(const tunnel_desc_t *a, const tunnel_desc_t *b)
{
	if(a->get_topspeed() != b->get_topspeed()) {
		return a->get_topspeed() < b->get_topspeed();
	}
	if(a->get_intro_date() != b->get_intro_date()) {
		return a->get_intro_date() < b->get_intro_date();
	}
	return strcmp(a->get_name(), b->get_name()) < 0;
}

} // namespace


bool tunnel_builder_t::register_desc(tunnel_desc_t *desc)
{
	register_with_tool<tool_build_tunnel_t>(desc_table, desc, registered_tools);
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


const vector_tpl<const tunnel_desc_t *> &tunnel_builder_t::get_available_tunnels(waytype_t wtyp)
{
	static vector_tpl<const tunnel_desc_t *> dummy;
	dummy.clear();
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const tunnel_desc_t *desc = entry.value;
		if(desc->get_waytype() == wtyp && desc->is_available(time)) {
			dummy.append(desc);
		}
	}
	return dummy;
}


void tunnel_builder_t::fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 /*sound_ok*/)
{
	const karte_t *w = karte_t::world;
	if(tool_selector == nullptr) {
		return;
	}
	if(w != nullptr && w->get_scenario() != nullptr
		&& !w->get_scenario()->is_tool_allowed(w->get_active_player(), TOOL_BUILD_TUNNEL | GENERAL_TOOL, (sint16)wtyp)) {
		return;
	}
	vector_tpl<const tunnel_desc_t *> tunnels;
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const tunnel_desc_t *desc = entry.value;
		if(desc->get_waytype() != wtyp || !desc->is_available(time)) {
			continue;
		}
		uint32 i = 0;
		while(i < tunnels.get_count() && !menu_before(desc, tunnels[i])) {
			i++;
		}
		tunnels.insert_at(i, desc);
	}
	for(const tunnel_desc_t *desc : tunnels) {
		tool_selector->add_tool_selector(desc->get_builder());
	}
}


void tunnel_builder_t::reset()
{
	reset_registry_tools(desc_table, registered_tools);
}

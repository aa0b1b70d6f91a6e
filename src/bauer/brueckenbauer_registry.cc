// The registry of bridge types by name with their build tools, the choice
// of a bridge for a waytype, a wanted speed and a date, and the toolbars of
// bridges.

#include "brueckenbauer.h"
#include "registry_tools.h"

#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/desc_registry.h"
#include "../kelmenu.h"
#include "../keltool_bridge.h"
#include "../kelworld.h"

namespace {

desc_registry_t<const bridge_desc_t> desc_table("bridge");

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

} // namespace


bool bridge_builder_t::register_desc(bridge_desc_t *desc)
{
	register_with_tool<tool_build_bridge_t>(desc_table, desc, registered_tools);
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


const vector_tpl<const bridge_desc_t *> *bridge_builder_t::get_available_bridges(waytype_t wtyp)
{
	static vector_tpl<const bridge_desc_t *> dummy;
	dummy.clear();
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const bridge_desc_t *desc = entry.value;
		if(desc->get_waytype() == wtyp && desc->is_available(time)) {
			dummy.append(desc);
		}
	}
	return &dummy;
}


void bridge_builder_t::fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 /*sound_ok*/)
{
	const karte_t *w = karte_t::world;
	if(tool_selector == nullptr) {
		return;
	}
	if(w != nullptr && w->get_scenario() != nullptr
		&& !w->get_scenario()->is_tool_allowed(w->get_active_player(), TOOL_BUILD_BRIDGE | GENERAL_TOOL, (sint16)wtyp)) {
		return;
	}
	vector_tpl<const bridge_desc_t *> bridges;
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const bridge_desc_t *desc = entry.value;
		if(desc->get_waytype() != wtyp || !desc->is_available(time)) {
			continue;
		}
		// In front of the first faster one: equal speeds keep table order.
		uint32 i = 0;
		while(i < bridges.get_count() && bridges[i]->get_topspeed() <= desc->get_topspeed()) {
			i++;
		}
		bridges.insert_at(i, desc);
	}
	for(const bridge_desc_t *desc : bridges) {
		tool_selector->add_tool_selector(desc->get_builder());
	}
}


void bridge_builder_t::reset()
{
	reset_registry_tools(desc_table, registered_tools);
}

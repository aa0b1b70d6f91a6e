// The sign registry's half that makes the build tool of each sign kind and
// offers those tools in the menus.

#include "roadsign.h"

#include <cstring>

#include "../kelmenu.h"
#include "../bauer/registry_tools.h"
#include "../kelworld.h"
#include "../keltool_roadsign.h"
#include "../dataobj/scenario.h"
#include "../descriptor/roadsign_desc.h"
#include "../descriptor/skin_desc.h"
#include "../tpl/vector_tpl.h"

namespace {

// The build tools made at registration, deleted with the registry.
vector_tpl<tool_t *> registered_tools;

// The menu order: by kind, choose signs last, then by name.
int menu_rank(const roadsign_desc_t *desc)
{
	const uint16 flags = desc->get_flags();
	return (flags & ~(uint16)roadsign_desc_t::SIGN_SIGNAL) + ((flags & roadsign_desc_t::CHOOSE_SIGN) ? 120 : 0);
}

} // namespace


bool roadsign_t::register_desc(roadsign_desc_t *desc)
{
	if(const roadsign_desc_t *old = desc_table.enter(desc)) {
		// The replaced kind takes its tool along; the registry owns the
		// descriptors it was given, so clearing the pointer is sound.
		drop_builder(const_cast<roadsign_desc_t *>(old), registered_tools);
		if(default_signal == old) {
			// Saved signals fall back to a kind of the pakset, not to a
			// replaced one.
			default_signal = nullptr;
		}
	}
	give_tool_with_icon<tool_build_roadsign_t>(desc, registered_tools);
	if(desc->get_waytype() == track_wt && desc->get_flags() == roadsign_desc_t::SIGN_SIGNAL) {
		default_signal = desc;
	}
	return true;
}


void roadsign_t::fill_menu(toolbar_window_t *tool_selector, waytype_t wt, sint16 /*sound_ok*/)
{
	karte_t *welt = karte_t::world;
	if(!tool_selector) {
		return;
	}
	if(welt && welt->get_scenario()
		&& !welt->get_scenario()->is_tool_allowed(welt->get_active_player(), GENERAL_TOOL | TOOL_BUILD_ROADSIGN, wt)) {
		return;
	}
	const uint16 time = welt ? welt->get_timeline_year_month() : 0;
	auto before = [](const roadsign_desc_t *a, const roadsign_desc_t *b) {
		const int ra = menu_rank(a), rb = menu_rank(b);
		return ra != rb ? ra < rb : strcmp(a->get_name(), b->get_name()) < 0;
	};
	vector_tpl<const roadsign_desc_t *> kept;
	for(const auto &entry : desc_table) {
		const roadsign_desc_t *desc = entry.value;
		if(desc->get_builder() && desc->get_waytype() == wt && (time == 0 || desc->is_available(time))) {
			kept.insert_ordered(desc, before);
		}
	}
	for(const roadsign_desc_t *desc : kept) {
		tool_selector->add_tool_selector(desc->get_builder());
	}
}


void roadsign_t::reset()
{
	reset_registry_tools(desc_table, registered_tools);
	default_signal = nullptr;
}

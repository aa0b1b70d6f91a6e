// The sign tools of the menus.

#include "keltool_roadsign_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "kelmenu.h"
#include "keltool_roadsign.h"
#include "kelworld.h"
#include "dataobj/scenario.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/skin_desc.h"
#include "obj/roadsign.h"

namespace {

// Gives a toolbar the build tools for the signs of one waytype. roadsign_fill_menu goes through
// the table of sign kinds, passes over those that the waytype, the timeline or a missing icon
// rules out, and asks tool_for about the rest. That looks a tool up by the sign's name in the list
// kept by sign_tools, so a toolbar filled again gets the same tool object.
struct sign_tool_t
{
	// the tool's parameter, owned here
	std::string name;
	// the kind the icon was taken from: paks read again give new kinds
	const roadsign_desc_t *desc = nullptr;
	std::unique_ptr<tool_build_roadsign_t> tool;
};

std::vector<sign_tool_t> &sign_tools()
{
	static std::vector<sign_tool_t> tools;
	return tools;
}

tool_build_roadsign_t *tool_for(const roadsign_desc_t *desc, const skin_desc_t *cursor)
{
	std::vector<sign_tool_t> &tools = sign_tools();
	sign_tool_t *entry = nullptr;
	for(sign_tool_t &t : tools) {
		if(t.name == desc->get_name()) {
			entry = &t;
			break;
		}
	}
	if(!entry) {
		// The tool is held by pointer, so its address stays valid for toolbars when the vector
		// grows.
		tools.push_back(sign_tool_t{ desc->get_name(), nullptr, std::make_unique<tool_build_roadsign_t>() });
		entry = &tools.back();
		// the vector may have moved the strings: every tool points at its own again
		for(sign_tool_t &t : tools) {
			t.tool->default_param = t.name.c_str();
		}
	}
	if(entry->desc != desc) {
		entry->desc = desc;
		entry->tool->icon = cursor->get_image_id(1);
		entry->tool->cursor = cursor->get_image_id(0);
	}
	return entry->tool.get();
}

} // namespace


void roadsign_fill_menu(toolbar_window_t *tool_selector, waytype_t wt, sint16)
{
	karte_t *welt = karte_t::world;
	if(tool_selector == nullptr) {
		return;
	}
	if(welt && welt->get_scenario()
		&& !welt->get_scenario()->is_tool_allowed(welt->get_active_player(), GENERAL_TOOL | TOOL_BUILD_ROADSIGN, wt)) {
		return;
	}
	// 0 stands for no timeline and turns the date test in the loop off.
	const uint16 time = welt ? welt->get_timeline_year_month() : 0;
	for(const auto &entry : roadsign_t::desc_table) {
		const roadsign_desc_t *desc = entry.value;
		if(desc->get_waytype() != wt || (time != 0 && !desc->is_available(time)) || !desc->get_name()) {
			continue;
		}
		const skin_desc_t *cursor = desc->get_cursor();
		// tool_for reads image 0 as cursor and image 1 as icon, hence at least two images.
		if(!cursor || cursor->get_count() < 2 || cursor->get_image_id(1) == NO_IMAGE) {
			continue;
		}
		tool_selector->add_tool_selector(tool_for(desc, cursor));
	}
}

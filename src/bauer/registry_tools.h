#ifndef BAUER_REGISTRY_TOOLS_H
#define BAUER_REGISTRY_TOOLS_H

// What the registries of buildable kinds share (bridges, tunnels, signs,
// way objects): each registered type gets a build tool of its own among the
// general tools, and a type read again under its name takes the old one's
// place, its tool included.

#include "../descriptor/desc_registry.h"
#include "../descriptor/skin_desc.h"
#include "../keltool.h"
#include "../tpl/vector_tpl.h"

// Takes the build tool of a replaced type out of the general tools and
// deletes it; the type is left without one.
template<class D>
void drop_builder(D *old, vector_tpl<tool_t *> &made)
{
	if(tool_t *tool = old->get_builder()) {
		tool_t::general_tool.remove(tool);
		made.remove(tool);
		old->set_builder(nullptr);
		delete tool;
	}
}

// Gives desc a new TOOL when its cursor skin has the icon (a second image);
// without it the type has no tool at all.
template<class TOOL, class D>
void give_tool_with_icon(D *desc, vector_tpl<tool_t *> &made)
{
	const skin_desc_t *cursor = desc->get_cursor();
	if(cursor && cursor->get_count() >= 2 && cursor->get_image_id(1) != NO_IMAGE) {
		TOOL *tool = new TOOL();
		tool_t::add_descriptor_tool(tool, cursor, desc->get_name());
		made.append(tool);
		desc->set_builder(tool);
	}
	else {
		desc->set_builder(nullptr);
	}
}

// Enters desc in the table and gives it a new TOOL; the tool of a type of
// the same name leaves the general tools and is deleted. A type whose
// cursor skin lacks the icon gets a tool without icon, which toolbars skip.
// `made` keeps the tools for reset_registry_tools.
template<class TOOL, class T, class D>
void register_with_tool(desc_registry_t<T> &table, D *desc, vector_tpl<tool_t *> &made)
{
	if(T *old = table.enter(desc)) {
		drop_builder(const_cast<D *>(old), made);
	}
	TOOL *tool = new TOOL();
	if(const skin_desc_t *cursor = desc->get_cursor()) {
		tool_t::add_descriptor_tool(tool, cursor, desc->get_name());
	}
	else {
		tool->default_param = desc->get_name();
		tool_t::general_tool.append(tool);
	}
	made.append(tool);
	desc->set_builder(tool);
}

// Takes the tools back out of the general tools, deletes them, and empties
// the table.
template<class T>
void reset_registry_tools(desc_registry_t<T> &table, vector_tpl<tool_t *> &made)
{
	for(tool_t *tool : made) {
		tool_t::general_tool.remove(tool);
		delete tool;
	}
	made.clear();
	table.reset();
}

#endif

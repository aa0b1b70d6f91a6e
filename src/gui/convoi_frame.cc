#include "convoi_frame.h"

#include <cstring>

#include "../keltool.h"
#include "../kelworld.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"


const char *convoy_scrollitem_t::get_text() const
{
	return cnv.is_bound() ? cnv->get_name() : "";
}


system_color_t convoy_scrollitem_t::get_color() const
{
	return cnv.is_bound() ? cnv->get_status_color() : color;
}


void convoy_scrollitem_t::set_color(system_color_t)
{
	KEL_ASSERT(false, "the colour of a convoy item follows its convoy");
}


void convoy_scrollitem_t::set_text(const char *text)
{
	if(!text || !*text || !cnv.is_bound() || !karte_t::world || std::strcmp(text, cnv->get_name()) == 0) {
		return;
	}
	cbuffer_t buf;
	buf.printf("c%u,%s", (unsigned)cnv.get_id(), text);
	tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
	tool->default_param = buf.get_str();
	karte_t::world->set_tool(tool, cnv->get_owner());
	delete tool;
}

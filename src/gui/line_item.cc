// The line entry of lists and drop-downs. It drops out once the line is
// deleted and renames only through the rename tool.

#include "line_item.h"

#include <algorithm>
#include <cstring>

#include "../keltool.h"
#include "../kelworld.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"

uint8 line_scrollitem_t::sort_mode = line_scrollitem_t::SORT_BY_NAME;


namespace {

// The number a line name starts with: "12 Express" 12, "(7) Line" 7,
// anything else 0. Saturates instead of overflowing on long digit runs.
uint32 leading_number(const char *name)
{
	if(!name) {
		return 0;
	}
	const char *p = name;
	if(*p == '(') {
		p++;
	}
	if(*p < '0' || *p > '9') {
		return 0;
	}
	uint64 n = 0;
	for(; *p >= '0' && *p <= '9'; p++) {
		n = std::min<uint64>(n * 10 + (uint64)(*p - '0'), 0xFFFFFFFFu);
	}
	return (uint32)n;
}

} // namespace


const char *line_scrollitem_t::get_text() const
{
	return line.is_bound() ? line->get_name() : "";
}


system_color_t line_scrollitem_t::get_color() const
{
	return line.is_bound() ? line->get_state_color() : color;
}


void line_scrollitem_t::set_color(system_color_t)
{
	KEL_ASSERT(false, "the colour of a line item follows its line");
}


bool line_scrollitem_t::get_rename_command(const char *text, cbuffer_t &command) const
{
	if(!text || !*text || !line.is_bound() || std::strcmp(text, line->get_name()) == 0) {
		return false;
	}
	command.clear();
	command.printf("l%u,%s", (unsigned)line.get_id(), text);
	return true;
}


void line_scrollitem_t::set_text(const char *text)
{
	cbuffer_t buf;
	if(!karte_t::world || !get_rename_command(text, buf)) {
		return;
	}
	tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
	tool->default_param = buf.get_str();
	karte_t::world->set_tool(tool, line->get_owner());
	delete tool;
}


bool line_scrollitem_t::compare(const scrollitem_t *a, const scrollitem_t *b)
{
	const char *na = a->get_text();
	const char *nb = b->get_text();
	na = na ? na : "";
	nb = nb ? nb : "";
	const uint32 ia = leading_number(na);
	const uint32 ib = leading_number(nb);
	if(ia != ib) {
		return ia < ib;
	}
	return std::strcmp(na, nb) < 0;
}


bool line_scrollitem_t::sort(vector_tpl<scrollitem_t *> &items, uint32 offset, void *) const
{
	if(offset < items.get_count()) {
		std::stable_sort(items.begin() + offset, items.end(), compare);
	}
	return true;
}

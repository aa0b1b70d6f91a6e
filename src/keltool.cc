// The general tools of the game.

#include "keltool.h"

vector_tpl<tool_t *> tool_t::general_tool;


// The tools by id come with the tool registry; until then no id names one.
tool_t *create_tool(int)
{
	return nullptr;
}

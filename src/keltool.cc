// The general tools of the game.

#include "keltool.h"

#include "kelplan.h"
#include "kelworld.h"
#include "display/viewport.h"

vector_tpl<tool_t *> tool_t::general_tool;
vector_tpl<tool_t *> tool_t::dialog_tool;
vector_tpl<tool_t *> tool_t::char_to_tool;


const char *tool_t::check_pos(player_t *, koord3d pos)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	const grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	if(!gr) {
		return nullptr;
	}
	return viewport_t::is_visible(gr) ? nullptr : "";
}


// The tools by id come with the tool registry; until then no id names one.
tool_t *create_tool(int)
{
	return nullptr;
}

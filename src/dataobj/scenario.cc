// Creating and destroying a world's scenario.

#include "scenario.h"

scenario_t::scenario_t(karte_t *w) : welt(w), what_scenario(INACTIVE)
{
}


scenario_t::~scenario_t()
{
}


// The rules come from the scenario's script, which the script host runs;
// until a script is loaded nothing is forbidden.
bool scenario_t::is_tool_allowed(const player_t *, uint16, sint16)
{
	return true;
}


const char *scenario_t::is_work_allowed_here(const player_t *, uint16, sint16, koord3d)
{
	return nullptr;
}

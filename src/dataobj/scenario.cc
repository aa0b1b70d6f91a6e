// Creating and destroying a world's scenario.

#include "scenario.h"

scenario_t::scenario_t(karte_t *w) : welt(w), what_scenario(INACTIVE)
{
}


scenario_t::~scenario_t()
{
}

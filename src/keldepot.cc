// Depots: the building tiles where a company keeps and assembles vehicles.

#include "keldepot.h"

slist_tpl<depot_t *> depot_t::all_depots;

depot_t::depot_t(koord3d pos, player_t *owner, const building_tile_desc_t *tile) : gebaeude_t(pos, owner, tile)
{
	all_depots.append(this);
}


depot_t::~depot_t()
{
	all_depots.remove(this);
}

// The relief map's colours of heights, grounds and factories. They are
// palette entries and change nothing in the world.

#include "kelrelief.h"

#include <algorithm>

#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/settings.h"
#include "descriptor/factory_desc.h"
#include "kelfab.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "utils/palette.h"

namespace {

// five water depths (deepest first, the last one at the water level), then
// the land heights
const uint8 map_type_color[36] = {
	97, 99, 19, 21, 23,
	160, 161, 162, 163, 164, 165, 166, 167, 205, 206, 207, 172, 174, 159, 158, 157, 156, 154, 115, 114, 113, 112,
	216, 217, 218, 219, 220, 221, 222, 223, 224
};

inline system_color_t pal(int index)
{
	// The mask keeps the index within the map's 256 entries, so 300 reads entry 44.
	return specialcolormap_all_day[index & 0xFF];
}

}


system_color_t relief_factory_colour(const fabrik_t *fab)
{
	// A factory without a descriptor takes entry 0; fab itself must not be null.
	return pal(fab->get_desc() ? fab->get_desc()->get_map_colour() : 0);
}


system_color_t relief_height_colour(sint16 height, sint16 water_level)
{
	const sint32 d = height - water_level;
	sint32 i = d;
	if(d > 0) {
		// The lower bound of 1 keeps the division below from dividing by zero.
		const sint32 max_h = karte_t::world ? std::max<sint32>(1, karte_t::world->get_settings().get_world_maximum_height()) : 32;
		// Rounds up so that land never shares step 0 with the water level: with a maximum of 32, d
		// = 1 gives 62 / 32 = 1 and d = 32 gives 1023 / 32 = 31.
		i = (31 * d + max_h - 1) / max_h;
	}
	// Adding 4 puts the water level on the fifth entry and land on 5 to 35; depths beyond 4 and
	// heights past the maximum take the end entries.
	return pal(map_type_color[std::clamp<sint32>(i + 4, 0, 35)]);
}


const fabrik_t *relief_factory_on(const grund_t *gr)
{
	const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	return gb ? gb->get_fabrik() : nullptr;
}


system_color_t relief_ground_colour(const grund_t *gr)
{
	// Asked first, so a stop hides any factory, way or water on its tile.
	if(gr->is_halt()) {
		return pal(131);
	}
	const karte_t *welt = karte_t::world;
	switch(gr->get_typ()) {
		case grund_t::wasser: {
			if(const fabrik_t *fab = relief_factory_on(gr)) {
				return relief_factory_colour(fab);
			}
			const koord k = gr->get_pos().get_2d();
			// Depth is measured from the height grid against this tile's own water height, not the
			// world's groundwater as for land.
			const sint16 h = (sint16)(welt->lookup_hgt(koord(k.x, k.y)) + gr->get_grund_hang() % 3);
			return relief_height_colour(h, welt->get_water_hgt(k));
		}
		case grund_t::fundament:
			if(const fabrik_t *fab = relief_factory_on(gr)) {
				return relief_factory_colour(fab);
			}
			return pal(212);
		case grund_t::tunnelboden:
			return pal(189);
		case grund_t::brueckenboden:
			return pal(232);
		case grund_t::monorailboden:
			return pal(155);
		default:
			break;
	}
	// Reached only by the ground kinds not returned above; a way hides a power line over it.
	if(const weg_t *w = gr->get_weg(any_wt)) {
		switch(w->get_waytype()) {
			case road_wt: return pal(208);
			case track_wt:
			case tram_wt: return pal(185);
			case water_wt: return pal(147);
			case air_wt: return pal(28);
			default: return pal(135);
		}
	}
	if(gr->obj_liste().get_leitung()) {
		return pal(55);
	}
	const sint16 z = gr->get_hoehe();
	const sint16 h = (sint16)(z + gr->get_grund_hang() % 3);
	const sint16 gw = welt->get_groundwater();
	// land behind a dam is land: the lowest land step, never a water colour
	return z > gw ? relief_height_colour(h, gw) : relief_height_colour(h, (sint16)(h - 1));
}

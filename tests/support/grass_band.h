#ifndef TESTS_SUPPORT_GRASS_BAND_H
#define TESTS_SUPPORT_GRASS_BAND_H

// A free place of a world for game tests that lay their own ways.

#include "boden/grund.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelworld.h"

// The west end of the middle row of a flat, empty grass band `length`
// squares long and 2 * half_height + 1 rows high, all at one height;
// koord::invalid when the map has none.
inline koord find_grass_band(const karte_t *world, int length, int half_height)
{
	auto surface = [world](sint16 x, sint16 y) -> const grund_t * {
		const planquadrat_t *square = world->access(koord(x, y));
		return square ? square->get_kartenboden() : nullptr;
	};
	const koord size = world->get_size();
	for(sint16 y = (sint16)(2 + half_height); y < size.y - 2 - half_height; y++) {
		for(sint16 x = 2; x + length < size.x - 2; x++) {
			const grund_t *start = surface(x, y);
			bool fits = start != nullptr;
			for(int i = 0; i < length && fits; i++) {
				for(int dy = -half_height; dy <= half_height && fits; dy++) {
					const grund_t *gr = surface((sint16)(x + i), (sint16)(y + dy));
					fits = gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == 0 && gr->obj_count() == 0
						&& !gr->get_halt().is_bound() && gr->get_pos().z == start->get_pos().z;
				}
			}
			if(fits) {
				return koord(x, y);
			}
		}
	}
	return koord::invalid;
}

#endif

#ifndef KELRELIEF_H
#define KELRELIEF_H

// The colour a tile has on the relief map: the minimap window draws it, and
// the game summary a server hands out carries a small picture made of it.

#include "keltypes.h"

class grund_t;
class fabrik_t;

// The colour of a height above (or depth below) the water level.
system_color_t relief_height_colour(sint16 height, sint16 water_level);
// The relief colour of a tile's surface ground: stops, factories, ways,
// power lines and otherwise its height.
system_color_t relief_ground_colour(const grund_t *gr);
// The colour a factory has on the map.
system_color_t relief_factory_colour(const fabrik_t *fab);
// The factory a ground's building belongs to; null without one.
const fabrik_t *relief_factory_on(const grund_t *gr);

#endif

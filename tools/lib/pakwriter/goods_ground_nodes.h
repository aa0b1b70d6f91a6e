#ifndef TOOLS_PAKWRITER_GOODS_GROUND_NODES_H
#define TOOLS_PAKWRITER_GOODS_GROUND_NODES_H

// Node writers for goods (GOOD).

#include "pak_writer.h"

// What a GOOD node holds. Weight 100 and colour 255 are what the reader
// assumes for paks that give none.
struct pak_goods_t
{
	const char *name = "";
	uint16 value = 0;
	uint8 catg = 0;
	uint16 speed_bonus = 0;
	uint16 weight_per_unit = 100;
	uint8 color = 255;
	const char *credit = nullptr;
};

// A GOOD node in the newest layout (version 3): base value, category,
// speed bonus, weight per unit and map colour; children the name and the
// credit text (empty when null).
pak_node_t pak_goods_node(const pak_goods_t &goods);

// The same in one of the older layouts 0 to 2, which lack the colour
// (and version 1 the weight, version 0 also the speed bonus).
pak_node_t pak_goods_node(const pak_goods_t &goods, uint16 version);

#endif

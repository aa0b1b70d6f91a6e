#ifndef KELWARE_H
#define KELWARE_H

#include "keltypes.h"

class goods_desc_t;

// A goods packet: an amount of one goods on its way.
class ware_t
{
public:
	// The goods of each goods index, filled by the goods registry when the
	// pakset is complete; null beyond the last goods and at index 2, the
	// placeholder "None", which no packet carries.
	static const goods_desc_t *index_to_desc[256];
};

#endif

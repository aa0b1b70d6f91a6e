// The goods of each goods index.

#include "kelware.h"

const goods_desc_t *ware_t::index_to_desc[256] = {};

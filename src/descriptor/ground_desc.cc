#include "ground_desc.h"

const ground_desc_t *ground_desc_t::outside = nullptr;

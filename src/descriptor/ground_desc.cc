#include "ground_desc.h"

const ground_desc_t *ground_desc_t::outside = nullptr;


const char *ground_desc_t::get_climate_name_from_bit(climate cl)
{
	static const char *const climate_names[MAX_CLIMATES] = {
		"Water", "desert", "tropic", "mediterran", "temperate", "tundra", "rocky", "arctic"
	};
	return (unsigned)cl < MAX_CLIMATES ? climate_names[cl] : nullptr;
}

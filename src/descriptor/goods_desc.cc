// The category name and the checksum of a goods.

#include "goods_desc.h"

#include "../network/checksum.h"

namespace {

// Indexed by category number, so the position of each key matters.
const char *const catg_names[32] = {
	"special freight",
	"CATEGORY_01", "CATEGORY_02", "CATEGORY_03", "CATEGORY_04", "CATEGORY_05", "CATEGORY_06", "CATEGORY_07",
	"CATEGORY_08", "CATEGORY_09", "CATEGORY_10", "CATEGORY_11", "CATEGORY_12", "CATEGORY_13", "CATEGORY_14",
	"CATEGORY_15", "CATEGORY_16", "CATEGORY_17", "CATEGORY_18", "CATEGORY_19", "CATEGORY_20", "CATEGORY_21",
	"CATEGORY_22", "CATEGORY_23", "CATEGORY_24", "CATEGORY_25", "CATEGORY_26", "CATEGORY_27", "CATEGORY_28",
	"CATEGORY_29", "CATEGORY_30", "CATEGORY_31",
};

} // namespace


const char *goods_desc_t::get_catg_name() const
{
	// The mask keeps the index within the 32 entries: a category of 33 would read entry 1,
	// "CATEGORY_01".
	return catg_names[catg & 31];
}


// The scaled value, the colour and both indices stay out of the sum.
void goods_desc_t::calc_checksum(checksum_t *chk) const
{
	chk->input(base_value);
	chk->input(catg);
	chk->input(speed_bonus);
	chk->input(weight_per_unit);
}

// The registry of sign and signal kinds, and the search for a sign by its
// flags, waytype and date.

#include "roadsign.h"

#include "../utils/log.h"

desc_registry_t<const roadsign_desc_t> roadsign_t::table("roadsign");
const roadsign_desc_t *roadsign_t::default_signal = nullptr;


bool roadsign_t::register_desc(roadsign_desc_t *desc)
{
	const roadsign_desc_t *old = table.enter(desc);
	// Saved signals fall back to a kind of the pakset, not to a replaced one.
	if(old && default_signal == old) {
		default_signal = nullptr;
	}

	if(desc->get_waytype() == track_wt && desc->get_flags() == roadsign_desc_t::SIGN_SIGNAL) {
		default_signal = desc;
	}
	return true;
}


bool roadsign_t::successfully_loaded()
{
	if(table.empty()) {
		dbg->message("roadsign_t", "No signs found - feature disabled");
	}
	return true;
}


const roadsign_desc_t *roadsign_t::roadsign_search(roadsign_desc_t::types flags, waytype_t wt, uint16 date)
{
	for(const auto &entry : table) {
		const roadsign_desc_t *desc = entry.value;
		if(desc->get_waytype() == wt && desc->get_flags() == (uint16)flags && (date == 0 || desc->is_available(date))) {
			return desc;
		}
	}
	return nullptr;
}


void roadsign_t::reset()
{
	table.reset();
	default_signal = nullptr;
}

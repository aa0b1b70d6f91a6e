#include "roadsign.h"

#include "../utils/log.h"

stringhashtable_tpl<const roadsign_desc_t *> roadsign_t::table;
const roadsign_desc_t *roadsign_t::default_signal = nullptr;


bool roadsign_t::register_desc(roadsign_desc_t *desc)
{
	const char *name = desc->get_name();
	if(const roadsign_desc_t *const *slot = table.access(name)) {
		const roadsign_desc_t *old = *slot;
		table.remove(name);
		dbg->doubled("roadsign", name);
		// Saved signals must never fall back to a deleted kind.
		if(default_signal == old) {
			default_signal = nullptr;
		}
		// Only the record goes: references read into its children may still
		// be waiting to be filled in.
		if(old != desc) {
			delete old;
		}
	}

	table.put(desc->get_name(), desc);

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
	table.clear();
	default_signal = nullptr;
}

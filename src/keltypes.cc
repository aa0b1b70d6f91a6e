// The keys of the waytypes in configuration files, both ways.

#include "keltypes.h"

#include <cstring>

namespace {
// Translates between waytypes and configuration key texts by scanning one shared table in either
// direction, so a single entry serves both lookups; waytypes without an entry, such as
// powerline_wt, yield null.
struct waytype_key_t { waytype_t wt; const char *key; };
const waytype_key_t waytype_keys[] = {
	{ road_wt,        "road" },
	{ track_wt,       "track" },
	{ water_wt,       "water" },
	{ monorail_wt,    "monorail_track" },
	{ maglev_wt,      "maglev_track" },
	{ tram_wt,        "tram_track" },
	{ narrowgauge_wt, "narrowgauge_track" },
	{ air_wt,         "air" },
};
}

const char *waytype_to_key(waytype_t wt)
{
	for(const waytype_key_t &k : waytype_keys) {
		if(k.wt == wt) {
			return k.key;
		}
	}
	return nullptr;
}

waytype_t key_to_waytype(const char *key)
{
	// strcmp needs a real string, so a null key falls through to invalid_wt.
	if(key) {
		for(const waytype_key_t &k : waytype_keys) {
			if(strcmp(k.key, key) == 0) {
				return k.wt;
			}
		}
	}
	return invalid_wt;
}

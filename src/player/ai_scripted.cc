// Starting a company's script.

#include "ai_scripted.h"

#include <cstdio>

#include "../utils/log.h"


const char *ai_scripted_t::init(const char *folder, const char *name)
{
	if(script_running) {
		return "AI already initialized";
	}
	ai_name = name ? name : "";
	ai_path = std::string(folder ? folder : "") + ai_name + "/";
	const std::string file = ai_path + "ai.nut";
	FILE *f = fopen(file.c_str(), "r");
	if(f == nullptr) {
		dbg->warning("ai_scripted_t::init()", "could not load script file %s", file.c_str());
		return "Loading ai script failed";
	}
	fclose(f);
	// No script host runs company scripts yet: the company stays without
	// one, so that another script can be tried later.
	dbg->warning("ai_scripted_t::init()", "no script host for %s", file.c_str());
	return "Loading ai script failed";
}

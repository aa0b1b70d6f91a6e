// Creating and destroying a world's scenario.

#include "scenario.h"

#include <cstdio>
#include <string>

#include "loadsave.h"
#include "../utils/log.h"

scenario_t::scenario_t(karte_t *w) : welt(w), what_scenario(INACTIVE)
{
}


scenario_t::~scenario_t()
{
}


const char *scenario_t::init(const char *folder, const char *name, karte_t *world)
{
	welt = world;
	const std::string file = std::string(folder ? folder : "") + (name ? name : "") + "/scenario.nut";
	FILE *f = fopen(file.c_str(), "r");
	if(f == nullptr) {
		dbg->warning("scenario_t::init()", "could not load script file %s", file.c_str());
		return "Loading scenario script failed";
	}
	fclose(f);
	// No script host runs scenario scripts yet: the scenario does not start
	// and the world goes on as it was.
	dbg->warning("scenario_t::init()", "no script host for %s", file.c_str());
	return "Loading scenario script failed";
}


// The rules come from the scenario's script, which the script host runs;
// until a script is loaded nothing is forbidden.
bool scenario_t::is_tool_allowed(const player_t *, uint16, sint16)
{
	return true;
}


const char *scenario_t::is_work_allowed_here(const player_t *, uint16, sint16, koord3d)
{
	return nullptr;
}


const char *scenario_t::is_schedule_allowed(const player_t *, const schedule_t *)
{
	return nullptr;
}


const char *scenario_t::rdwr(loadsave_t *file)
{
	if(file->is_saving() && is_scripted()) {
		// A running script's state is stored by the script host, which
		// does not exist yet; the game is stored without its scenario.
		dbg->error("scenario_t::rdwr()", "the running scenario is not stored");
		uint16 none = INACTIVE;
		file->rdwr_short(none);
		return nullptr;
	}
	file->rdwr_short(what_scenario);
	if(file->is_loading() && file->get_version() <= 111004) {
		uint32 dropped32 = 0;
		sint64 dropped64 = 0;
		koord dropped_pos;
		file->rdwr_long(dropped32);
		file->rdwr_longlong(dropped64);
		dropped_pos.rdwr(file);
	}
	if(what_scenario != SCRIPTED && what_scenario != SCRIPTED_NETWORK) {
		what_scenario = INACTIVE;
		return nullptr;
	}
	what_scenario = INACTIVE;
	return "Loading scenario failed.";
}

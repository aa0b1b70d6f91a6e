#ifndef DATAOBJ_SCENARIO_H
#define DATAOBJ_SCENARIO_H

#include "../keltypes.h"
#include "koord3d.h"

class karte_t;
class player_t;
class schedule_t;

// The scenario of a world: the script that sets its goals and rules. A new
// world has an empty one that runs nothing.
class scenario_t
{
public:
	explicit scenario_t(karte_t *welt);
	virtual ~scenario_t();

	scenario_t(const scenario_t &) = delete;
	scenario_t &operator=(const scenario_t &) = delete;

	karte_t *get_world() const { return welt; }

	// Starts the scenario of the folder `folder` + `name` (its
	// "scenario.nut") on the world: null on success, else the error text.
	const char *init(const char *folder, const char *name, karte_t *world);

	// Scenario modes: none runs, a script runs the world's rules, or this
	// is a client of a server whose script runs them.
	enum { INACTIVE = 0, SCRIPTED = 7, SCRIPTED_NETWORK = 8 };
	bool active() const { return what_scenario == SCRIPTED; }
	// The scenario's rules apply (scripted or scripted client).
	bool is_scripted() const { return what_scenario == SCRIPTED || what_scenario == SCRIPTED_NETWORK; }
	uint16 get_what_scenario() const { return what_scenario; }

	// The scenario record of a savegame. Null on success, else the reading
	// error text.
	const char *rdwr(class loadsave_t *file);

	// Whether the company may use the tool on the waytype; true when no
	// scenario runs.
	virtual bool is_tool_allowed(const player_t *player, uint16 tool_id, sint16 wt);
	// Null when the company may use the tool there, else the refusal text.
	virtual const char *is_work_allowed_here(const player_t *player, uint16 tool_id, sint16 wt, koord3d pos);
	// Null when the company may give a convoy the schedule, else the
	// refusal text.
	virtual const char *is_schedule_allowed(const player_t *player, const schedule_t *schedule);

protected:
	karte_t *welt;
	uint16 what_scenario;
};

#endif

#ifndef DATAOBJ_SCENARIO_H
#define DATAOBJ_SCENARIO_H

#include "../keltypes.h"

class karte_t;

// The scenario of a world: the script that sets its goals and rules. A new
// world has an empty one that runs nothing.
class scenario_t
{
public:
	explicit scenario_t(karte_t *welt);
	~scenario_t();

	scenario_t(const scenario_t &) = delete;
	scenario_t &operator=(const scenario_t &) = delete;

	karte_t *get_world() const { return welt; }

	// Scenario modes: none runs, or a script runs the world's rules.
	enum { INACTIVE = 0, SCRIPTED = 1 };
	bool active() const { return what_scenario == SCRIPTED; }

private:
	karte_t *welt;
	uint16 what_scenario;
};

#endif

#ifndef PLAYER_AI_SCRIPTED_H
#define PLAYER_AI_SCRIPTED_H

// A company driven by a script of its own ("ai.nut" in its folder).

#include <string>

#include "ai.h"

class ai_scripted_t : public ai_t
{
public:
	explicit ai_scripted_t(uint8 nr) : ai_t(nr) {}

	uint8 get_ai_id() const override { return 5; }

	// Whether a script drives the company.
	bool has_script() const { return script_running; }

	// Starts the script in `folder` + `name` (its "ai.nut") for this
	// company: null on success, else the error text.
	const char *init(const char *folder, const char *name);

private:
	bool script_running = false;
	std::string ai_name;
	std::string ai_path;
};

#endif

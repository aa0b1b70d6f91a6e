#ifndef TESTS_SUPPORT_TOOLBAR_DOUBLES_H
#define TESTS_SUPPORT_TOOLBAR_DOUBLES_H

// Stand-ins for the toolbar window and the scenario rules, for tests of the
// registries that fill toolbars.

#include <string>
#include <vector>

#include "dataobj/scenario.h"
#include "kelmenu.h"
#include "keltool.h"

// Records what a toolbar is given, in order.
class recording_window_t : public toolbar_window_t
{
public:
	std::vector<tool_t *> added;
	void reset_tools() override { added.clear(); }
	void add_tool_selector(tool_t *tool) override { added.push_back(tool); }
	bool empty(player_t *) const override { return added.empty(); }
	void open_window() override {}
	void close_window() override {}
	bool is_window_open() const override { return false; }

	// The parameters of the tools given, in order ("?" for none).
	std::vector<std::string> params() const
	{
		std::vector<std::string> out;
		for(const tool_t *tool : added) {
			out.push_back(tool->default_param ? tool->default_param : "?");
		}
		return out;
	}
};

// A scripted scenario that forbids one tool on one waytype and records the
// waytypes it was asked about for that tool.
class forbidding_scenario_t : public scenario_t
{
public:
	forbidding_scenario_t(karte_t *welt, uint16 tool_id, sint16 wt) : scenario_t(welt), tool_id(tool_id), wt(wt)
	{
		what_scenario = SCRIPTED;
	}
	bool is_tool_allowed(const player_t *, uint16 id, sint16 w) override
	{
		if(id == tool_id) {
			asked.push_back(w);
		}
		return !(id == tool_id && w == wt);
	}
	std::vector<sint16> asked;

private:
	uint16 tool_id;
	sint16 wt;
};

#endif

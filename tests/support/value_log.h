#ifndef TESTS_SUPPORT_VALUE_LOG_H
#define TESTS_SUPPORT_VALUE_LOG_H

#include <vector>

#include "gui/components/action_listener.h"

// A listener that records the integer value of every action it hears, in
// order, and takes each one.
struct value_log_t : action_listener_t
{
	std::vector<sint64> seen;
	bool action_triggered(gui_action_creator_t *, value_t v) override
	{
		seen.push_back(v.i);
		return true;
	}
};

#endif

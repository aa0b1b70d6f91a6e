#ifndef TESTS_SUPPORT_TOOL_SELECTIONS_H
#define TESTS_SUPPORT_TOOL_SELECTIONS_H

// The ways a tool gets chosen (its flags when its init runs), and whether
// each is a choice made here with ctrl held: the one that opens a build
// tool's option window.

#include "keltool.h"

struct tool_selection_t
{
	uint8 flags;
	bool here_with_ctrl;
};

inline constexpr tool_selection_t tool_selections[] = {
	{ TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL, true },
	{ TOOL_FLAG_LOCAL, false },
	// another client's command, a script
	{ TOOL_FLAG_CTRL, false },
	{ TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL | TOOL_FLAG_SCRIPT, false },
};

#endif

#ifndef DATAOBJ_ENVIRONMENT_H
#define DATAOBJ_ENVIRONMENT_H

#include "../keltypes.h"

// The user environment: what belongs to the user and the installation rather
// than to one game. Static members only; it has no instances.
class env_t
{
public:
	env_t() = delete;

	// Log detail: 0 fatal errors only, 1 errors, 2 warnings, 3 messages,
	// 4 and above debug lines.
	static uint8 verbose_debug;
};

#endif

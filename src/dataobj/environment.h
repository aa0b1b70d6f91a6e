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

	// The factor (1 or 2) by which the heights of savegames before version
	// 112007 are scaled to the pakset's height levels.
	static uint8 pak_height_conversion_factor;
};

#endif

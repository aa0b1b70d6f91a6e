#ifndef KELVERSION_H
#define KELVERSION_H

// The program's name and the version texts it writes into its files.

#include "keltypes.h"

// Program name; it opens the header line of every savegame stream.
#define KEL_NAME "Kelvadore"

// Version text written into savegames, "settings.xml" and the GUI's files:
// major.minor.patch, then the branch number.
#define KEL_SAVEGAME_VER_STR "0.120.7.18"

// KEL_SAVEGAME_VER_STR as the savegame stream packs it
// (major * 1000000 + minor * 1000 + patch) and its branch number. Files of a
// higher packed version are newer than this program.
constexpr uint32 KEL_SAVEGAME_VER_NR = 120007;
constexpr uint8 KEL_SAVEGAME_BRANCH = 18;

#endif

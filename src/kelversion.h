#ifndef KELVERSION_H
#define KELVERSION_H

// The program's name and the version texts it writes into its files.

#include "keltypes.h"

// Program name; it opens the header line of every savegame stream.
#define KEL_NAME "Kelvadore"

// The program's version and build date as the help text, the log, the
// banner and the window title show them.
#define KEL_VERSION "1.0.0 Nightly"
#define KEL_VERSION_DATE "Dec 21 2026"
#define KEL_REVISION "r1"

// The earlier version this one is based on, as the banner and the help text
// name it.
#define KEL_BASED_ON "based on Kelvadore 0.1.0"

// Where players get help: the product's site, its forum (also named below
// every logged error) and its wiki.
#define KEL_SITE_URL "https://www.kelvadore.example/"
#define KEL_FORUM_URL "https://forum.kelvadore.example/"
#define KEL_WIKI_URL "https://wiki.kelvadore.example/"

// Version text written into savegames, "settings.xml" and the GUI's files:
// major.minor.patch, then the branch number.
#define KEL_SAVEGAME_VER_STR "0.120.7.21"

// KEL_SAVEGAME_VER_STR as the savegame stream packs it
// (major * 1000000 + minor * 1000 + patch) and its branch number. Files of a
// higher packed version are newer than this program.
constexpr uint32 KEL_SAVEGAME_VER_NR = 120007;
constexpr uint8 KEL_SAVEGAME_BRANCH = 21;

#endif

#ifndef DATAOBJ_ENVIRONMENT_H
#define DATAOBJ_ENVIRONMENT_H

#include "../keltypes.h"
#include "settings.h"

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

	// Two-letter code of the current language.
	static const char *language_iso;

	// A network game is running.
	static bool networkmode;
	// The port this instance serves a network game on (network_server_port);
	// not 0 exactly when this instance is the server.
	static uint16 &server;

	// Frames per second of the display and of the game's pacing.
	static uint32 fps;
	// Network pacing: frames per simulation step, and how many frames the
	// server runs ahead of its clients.
	static uint32 network_frames_per_step;
	static uint32 server_frames_ahead;

	// Construction speed given to new AI companies.
	static uint32 default_ai_construction_speed;
	// Just-in-time mode of the factories (0..2) proposed for new games.
	static uint8 just_in_time;

	// The settings proposed for the next new game.
	static settings_t default_settings;
};

#endif

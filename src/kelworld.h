#ifndef KELWORLD_H
#define KELWORLD_H

#include "keltypes.h"
#include "dataobj/settings.h"

class player_t;

// The world: the game's settings, the map and everything on it, and the
// company slots.
class karte_t
{
public:
	// The one world while a game runs; null while there is none.
	static karte_t *world;

	// An empty world with the default settings; it becomes karte_t::world.
	karte_t();
	~karte_t();

	karte_t(const karte_t &) = delete;
	karte_t &operator=(const karte_t &) = delete;

	settings_t &get_settings() { return settings; }
	const settings_t &get_settings() const { return settings; }

	// The company in slot n, or null for an empty slot or a slot beyond 15.
	player_t *get_player(uint8 n) const { return n < MAX_PLAYER_COUNT ? players[n] : nullptr; }

	// Creates a company of a kind (0 none, 1 human, 2 freight AI, 3 passenger
	// AI, 4 scripted AI) in a free slot 0..14 and records the kind in the
	// settings. Null on success, else the error text.
	const char *init_new_player(uint8 nr, uint8 kind);

	// Months since year 0: year * 12 + month.
	uint32 get_current_month() const { return current_month; }

private:
	settings_t settings;
	player_t *players[MAX_PLAYER_COUNT];
	// January 1930 until the calendar runs.
	uint32 current_month = 1930 * 12;
};

#endif

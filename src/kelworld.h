#ifndef KELWORLD_H
#define KELWORLD_H

#include <vector>

#include "keltypes.h"
#include "dataobj/koord.h"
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

	// Tiles in x and y.
	koord get_size() const { return koord((sint16)cached_size_x, (sint16)cached_size_y); }

	// Whether a tile position lies on the map.
	bool is_within_limits(koord k) const { return k.x >= 0 && k.y >= 0 && k.x < cached_size_x && k.y < cached_size_y; }

	// The height of the sea, which positions off the map read as.
	sint8 get_groundwater() const { return groundwater; }
	// Grounds at this height and above are covered in snow.
	sint16 get_snowline() const { return snowline; }

	// The water height of a tile; the groundwater level off the map.
	sint8 get_water_hgt(koord k) const { return is_within_limits(k) ? water_hgts[index_of(k)] : groundwater; }
	void set_water_hgt(koord k, sint8 h)
	{
		if(is_within_limits(k)) {
			water_hgts[index_of(k)] = h;
		}
	}

	// The climate of a tile's square; water off the map.
	climate get_climate(koord k) const { return is_within_limits(k) ? (climate)(climate_map[index_of(k)] & 7) : water_climate; }
	void set_climate(koord k, climate cl)
	{
		if(is_within_limits(k)) {
			climate_map[index_of(k)] = (uint8)((climate_map[index_of(k)] & ~7) | (cl & 7));
		}
	}

	// Months since year 0: year * 12 + month.
	uint32 get_current_month() const { return current_month; }

private:
	settings_t settings;

	// The map size when the map was made; the settings may already hold
	// the size of the next one.
	sint32 cached_size_x;
	sint32 cached_size_y;
	sint8 groundwater;
	sint16 snowline;
	// Row-major, one entry per tile.
	std::vector<sint8> water_hgts;
	std::vector<uint8> climate_map;

	size_t index_of(koord k) const { return (size_t)k.x + (size_t)k.y * (size_t)cached_size_x; }

	player_t *players[MAX_PLAYER_COUNT];
	// January 1930 until the calendar runs.
	uint32 current_month = 1930 * 12;
};

#endif

#include "kelworld.h"

#include "dataobj/environment.h"
#include "player/kelplay.h"
#include "utils/log.h"

karte_t *karte_t::world = nullptr;

karte_t::karte_t() :
	settings(env_t::default_settings)
{
	// A size the map storage cannot hold makes an empty map.
	const sint32 sx = settings.get_size_x();
	const sint32 sy = settings.get_size_y();
	const bool usable = sx > 0 && sy > 0 && sx <= 32767 && sy <= 32767;
	cached_size_x = usable ? sx : 0;
	cached_size_y = usable ? sy : 0;
	groundwater = (sint8)settings.get_groundwater();
	// Until the calendar sets it from the date.
	snowline = (sint16)(groundwater + settings.get_winter_snowline());
	const size_t tiles = (size_t)cached_size_x * (size_t)cached_size_y;
	water_hgts.assign(tiles, groundwater);
	climate_map.assign(tiles, (uint8)water_climate);

	for(player_t *&p : players) {
		p = nullptr;
	}
	world = this;
}

karte_t::~karte_t()
{
	for(player_t *&p : players) {
		delete p;
		p = nullptr;
	}
	if(world == this) {
		world = nullptr;
	}
}

const char *karte_t::init_new_player(uint8 nr, uint8 kind)
{
	if(nr >= PLAYER_UNOWNED || players[nr] != nullptr) {
		return "Id invalid/already in use!";
	}
	switch(kind) {
		case 0:
			break;
		case 1:
			players[nr] = new player_t(nr);
			break;
		case 2:
		case 3:
		case 4:
			// The computer companies have their own classes, which do not
			// exist yet; the slot stays empty rather than holding a company
			// of the wrong kind.
			dbg->error("karte_t::init_new_player()", "AI company kind %i is not available", kind);
			return "Unknown AI type!";
		default:
			return "Unknown AI type!";
	}
	settings.set_player_type(nr, kind);
	return nullptr;
}

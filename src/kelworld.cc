#include "kelworld.h"

#include "dataobj/environment.h"
#include "player/kelplay.h"
#include "utils/log.h"

karte_t *karte_t::world = nullptr;

karte_t::karte_t() :
	settings(env_t::default_settings)
{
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

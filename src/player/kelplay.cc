#include "kelplay.h"

#include "../dataobj/translator.h"
#include "../kelworld.h"

player_t::player_t(uint8 nr) :
	player_color_1(0),
	player_color_2(0),
	player_nr(nr)
{
	if(karte_t::world) {
		karte_t::world->get_settings().set_player_color_to_default(this);
	}
}

void player_t::set_player_color(uint8 col1, uint8 col2)
{
	player_color_1 = col1;
	player_color_2 = col2;
}

const char *player_t::get_name() const
{
	return translator::translate(player_name.c_str() ? player_name.c_str() : "");
}

void player_t::set_name(const char *name)
{
	player_name = name;
}

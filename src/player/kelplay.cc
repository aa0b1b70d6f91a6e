// A company: creating it in its slot and setting its colours.

#include "kelplay.h"

#include <cstdio>
#include <cstring>

#include "../kelworld.h"
#include "../dataobj/translator.h"

player_t::player_t(uint8 nr) :
	player_color_1(0),
	player_color_2(0),
	player_nr(nr)
{
	snprintf(player_name_buf, sizeof(player_name_buf), "player %i", nr - 1);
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
	return translator::translate(player_name_buf);
}


void player_t::set_name(const char *name)
{
	size_t n = strlen(name);
	if(n > sizeof(player_name_buf) - 1) {
		n = sizeof(player_name_buf) - 1;
		while(n > 0 && ((uint8)name[n] & 0xC0) == 0x80) {
			n--;
		}
	}
	memcpy(player_name_buf, name, n);
	player_name_buf[n] = 0;
}

// The season pass's summaries of squares holding nothing but trees.

#include "kelseason.h"

#include "kelworld.h"

void season_squares_t::prepare(const karte_t *world, uint32 w, uint32 h, uint32 m)
{
	if(world != owner || w != width || h != height || m < month || squares.size() != (size_t)w * h) {
		squares.assign((size_t)w * h, square_t());
		owner = world;
		width = w;
		height = h;
	}
	month = m;
}


void season_square_changed(koord k)
{
	if(karte_t::world) {
		season_squares_t::the_table().changed(karte_t::world, k);
	}
}

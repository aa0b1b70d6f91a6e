// The fetches ahead of an animal's next step, which its frame list asks
// for when it wakes the animal.

#include <cstdint>

#include "movingobj.h"

#include "../boden/grund.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../dataobj/koord.h"
#include "../dataobj/ribi.h"

namespace {

void prefetch_at(uintptr_t at)
{
	__builtin_prefetch(reinterpret_cast<const void *>(at));
}

}


// A woken animal's step hops: it reads the square of its next tile, the
// ground there and the list it joins, the squares it tests for the tile
// after and their grounds, and the square it leaves with its ground and
// the list it leaves. In round 1 only the animal's own fields are read:
// the squares are fetched by address, worked out without a bounds check
// (off the map they are only addresses), and the ground and the two lists
// by the addresses its last hops saw. In round 0 the squares are read
// (inside the map) and the grounds they lead to fetched.
void movingobj_t::fetch_ahead(uint32 round) const
{
	const karte_t *world = karte_t::world;
	if(!world) {
		return;
	}
	const bool turns = tiles_before_turn == 0;
	if(round != 0) {
		const uintptr_t plan = reinterpret_cast<uintptr_t>(world->access_nocheck(koord(0, 0)));
		const intptr_t square = (intptr_t)sizeof(planquadrat_t);
		const intptr_t row = (intptr_t)world->get_size().x * square;
		const uintptr_t next_sq = plan + (uintptr_t)((intptr_t)next_pos.x * square + (intptr_t)next_pos.y * row);
		prefetch_at(next_sq);
		__builtin_prefetch(next_ground_seen);
		__builtin_prefetch(next_list_seen);
		__builtin_prefetch(here_list_seen);
		prefetch_at(plan + (uintptr_t)((intptr_t)pos.x * square + (intptr_t)pos.y * row));
		if(turns) {
			// A turn tests the four neighbours; east and west lie beside
			// the square.
			prefetch_at(next_sq - (uintptr_t)row);
			prefetch_at(next_sq + (uintptr_t)row);
		}
		else {
			const koord ahead = straight_on();
			prefetch_at(plan + (uintptr_t)((intptr_t)ahead.x * square + (intptr_t)ahead.y * row));
		}
		return;
	}
	if(const planquadrat_t *here = world->access(pos.get_2d())) {
		__builtin_prefetch(here->get_kartenboden());
	}
	if(turns) {
		for(uint32 i = 0; i < 4; i++) {
			if(const planquadrat_t *sq = world->access(next_pos.get_2d() + koord::nsew[i])) {
				__builtin_prefetch(sq->get_kartenboden());
			}
		}
	}
	else if(const planquadrat_t *sq = world->access(straight_on())) {
		__builtin_prefetch(sq->get_kartenboden());
	}
}

// The fetches ahead of an animal's next step, which its frame list asks
// for when it wakes the animal.

#include <cstdint>

#include "movingobj.h"

#include "../kelplan.h"
#include "../kelworld.h"
#include "../dataobj/koord.h"
#include "../dataobj/ribi.h"

// A woken animal's step hops: it reads the square of its next tile and the
// ground there, the squares it tests for the tile after, and the square it
// leaves. Only the animal's own fields are read here; the squares are
// fetched by address, never read, and their addresses are worked out
// without a bounds check: off the map they are only addresses.
void movingobj_t::fetch_ahead() const
{
	const karte_t *world = karte_t::world;
	if(!world) {
		return;
	}
	const uintptr_t plan = reinterpret_cast<uintptr_t>(world->access_nocheck(koord(0, 0)));
	const intptr_t square = (intptr_t)sizeof(planquadrat_t);
	const intptr_t row = (intptr_t)world->get_size().x * square;
	const intptr_t next_at = (intptr_t)next_pos.x * square + (intptr_t)next_pos.y * row;
	const uintptr_t next_sq = plan + (uintptr_t)next_at;
	__builtin_prefetch(reinterpret_cast<const void *>(next_sq));
	__builtin_prefetch(next_ground_seen);
	__builtin_prefetch(reinterpret_cast<const void *>(plan + (uintptr_t)((intptr_t)pos.x * square + (intptr_t)pos.y * row)));
	intptr_t ahead;
	if(tiles_before_turn != 0) {
		// Straight on, counted from the current position after a turn.
		const koord step = koord::from_ribi[heading & ribi_t::all];
		const koord3d &from = ribi_t::is_single(heading) ? next_pos : pos;
		ahead = ((intptr_t)from.x + step.x) * square + ((intptr_t)from.y + step.y) * row - next_at;
	}
	else {
		// A turn tests the four neighbours; east and west lie beside the
		// square.
		__builtin_prefetch(reinterpret_cast<const void *>(next_sq - (uintptr_t)row));
		ahead = row;
	}
	__builtin_prefetch(reinterpret_cast<const void *>(next_sq + (uintptr_t)ahead));
}

#ifndef KELSYNC_H
#define KELSYNC_H

// The interface of everything that is stepped every frame. A step reports
// whether its frame list keeps, drops or deletes the object.

#include "keltypes.h"

// What an object stepped every frame tells its frame list after its step.
enum sync_result {
	SYNC_OK     = 0,  // keep it in the list
	SYNC_REMOVE = 1,  // take it out of the list
	SYNC_DELETE = 2   // take it out and delete it
};

// Everything that moves or animates every frame: convoys, road users,
// animated buildings, signals, smoke. Each object adds itself to one of the
// world's frame lists when it starts and leaves it when it stops.
class sync_steppable
{
public:
	// Advances the object by delta_t ticks: the ticks of the frame, or all
	// ticks since its last step when it idled (see sync_idle_ticks).
	virtual sync_result sync_step(uint32 delta_t) = 0;

	virtual ~sync_steppable() {}

	// Called by the frame list for an idler it woke, in the same pass and
	// before any object of that pass is stepped, so that the misses of the
	// steps to come overlap one another instead of stalling each step in
	// turn. The list asks every woken object for round 1 and then every one
	// for round 0. In round 1 it may only read the object's own fields; in
	// round 0 also what those lead to (the squares of the map fetched in
	// round 1, and what they point to). Each round issues prefetches of
	// addresses the coming step will read, so a round reads what the round
	// before fetched. It must not change anything, draw, or keep what it
	// read: nothing of the pass has run, so everything it reads is alive and
	// as the step will first find it. An address it fetches may lie
	// anywhere, off the map too.
	virtual void fetch_ahead(uint32 round) const { (void)round; }

	// Set by sync_step: the object is stepped again once its frame list's
	// clock has advanced by this many ticks (0: every frame; UINT32_MAX:
	// never, until it is added anew). The list skips it meanwhile without
	// touching it, which matters for the many objects that only decorate;
	// the frames it misses must not change what it does.
	uint32 sync_idle_ticks = 0;
};

#endif

#ifndef KELSYNC_H
#define KELSYNC_H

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
	// Advances the object by delta_t ticks.
	virtual sync_result sync_step(uint32 delta_t) = 0;

	virtual ~sync_steppable() {}
};

#endif

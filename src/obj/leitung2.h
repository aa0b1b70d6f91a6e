#ifndef OBJ_LEITUNG2_H
#define OBJ_LEITUNG2_H

#include "../keltypes.h"

class loadsave_t;

// The consumer transformer of a power net. What the world keeps of all of
// them: the timer of the power payments, which a savegame stores.
class senke_t
{
public:
	// The payment timer in the savegame (from version 120004).
	static void static_rdwr(loadsave_t *file);
	// A new or loaded world starts its payment period anew.
	static void new_world() { payment_timer = 0; }
	static uint32 get_payment_timer() { return payment_timer; }

private:
	// Ticks since the last payment, below 10240.
	static uint32 payment_timer;
};

#endif

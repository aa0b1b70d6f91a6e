#ifndef UTILS_KELRANDOM_H
#define UTILS_KELRANDOM_H

#include "../keltypes.h"

// The synchronised random generator, kept in step between all network
// instances: a number from 0 to max - 1, 0 when max is below 2.
uint32 kelrand(uint32 max);

#endif

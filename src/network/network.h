#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

#include "../keltypes.h"

// The port the running server listens on; 0 when this instance serves no
// network game. In network mode an instance with port 0 is a client.
extern uint16 network_server_port;

#endif

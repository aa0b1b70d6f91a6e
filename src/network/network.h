#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

#include "../keltypes.h"

// The port the running server listens on; 0 when this instance is no server.
// It is the user environment's env_t::server.
extern uint16 &network_server_port;

#endif

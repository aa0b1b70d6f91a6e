#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

#include "../keltypes.h"

// The port the running server listens on; 0 when this instance is no server.
// env_t::server refers to it.
extern uint16 network_server_port;

#endif

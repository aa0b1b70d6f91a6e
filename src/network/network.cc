// The port the running server listens on.

#include "network.h"

#include "../dataobj/environment.h"

uint16 &network_server_port = env_t::server;

#ifndef TESTS_SUPPORT_ADMIN_CLIENT_H
#define TESTS_SUPPORT_ADMIN_CLIENT_H

// A server administration client of the tests: a raw connection to a
// server that sends service requests and waits for their answers.

#include <memory>
#include <string>
#include <vector>

#include "keltypes.h"
#include "network/network_cmd_service.h"
#include "support/loopback_server.h"

class admin_client_t
{
public:
	bool connect_to(uint16 port) { return conn.connect_to("127.0.0.1", port); }
	bool request(uint32 service, uint32 number = 0, const char *text = nullptr);
	// The next answer of the service, skipping everything else that
	// arrives; null when none came within the time.
	std::unique_ptr<nwc_service_t> answer(uint32 service, int timeout_s = 30);
	// Logs in; the number of the answer (0: refused), or -1 without one.
	sint64 login(const char *password);
	bool closed() { conn.pump(); return conn.peer_closed(); }
	raw_client_t &connection() { return conn; }

private:
	raw_client_t conn;
	// Received and not yet asked for.
	std::vector<std::string> pending;
};

#endif

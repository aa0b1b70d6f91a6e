#ifndef NETWORK_NETWORK_CMD_PAKSET_H
#define NETWORK_NETWORK_CMD_PAKSET_H

// The dialogue that compares a client's pakset with a server's, descriptor
// by descriptor. The server serves one client at a time.

#include <string>

#include "checksum.h"
#include "network_cmd.h"
#include "../utils/plainstring.h"

// One step of the dialogue in which a client compares its pakset with a
// server's, descriptor by descriptor.
class nwc_pakset_info_t : public network_command_t
{
public:
	enum {
		CL_INIT = 0,       // client: start a comparison
		CL_WANT_NEXT = 1,  // client: send the next descriptor
		CL_QUIT = 2,       // client: stop
		SV_ERROR = 10,     // server: busy, another client is comparing
		SV_PAKSET = 11,    // server: the overall checksum
		SV_DATA = 12,      // server: one descriptor's checksum
		SV_LAST = 19,      // server: no more descriptors
		UNKNOWN = 255
	};
	// A comparison nobody advances for this long ends.
	enum { IDLE_TIMEOUT_MS = 60000 };

	explicit nwc_pakset_info_t(uint8 flag = UNKNOWN);
	~nwc_pakset_info_t() override;

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_pakset_info_t"; }

	uint8 get_flag() const { return flag; }
	const char *get_key() const { return name.c_str(); }
	const checksum_t *get_checksum() const { return chk; }

	// The socket of the client being served, -1 when none.
	static int server_receiver;
	// A closed socket can no longer be served.
	static void socket_closed(int socket);
	// Forgets a comparison (a new session, tests).
	static void reset();

	uint8 flag;
	plainstring name;
	// Owned; null when none.
	checksum_t *chk;
};

// Compares this instance's pakset with the server's at `address` and
// appends an HTML report of the differences (names escaped) to `html`.
void network_compare_pakset_with_server(const char *address, std::string &html);

#endif

// Feeds a network game's server, in this process, with what a joined client
// sends over its connection: the bytes go through the server's packet
// reader, the command factory, the check of who may send what and the
// dispatch, and the server plays its frames, so that every tool command it
// approves runs on its world. Every input must leave a server that goes on
// (a refused or dropped command, a removed client); a fatal error is a
// finding as much as a crash: one client would end the game of all.
//
// Input: byte 0 holds the companies the client may act for (bit 0 the
// first company, bit 1 the public service); the rest is the stream. Each
// input starts from the furnished world of tools/lib/gameseeds, loaded
// again. The seeds in fuzz/corpus/server_commands_fuzz/ are written by
// tools/mkgameseeds: a packet of every command id, tool commands of the
// tools on stops, depots, bridges, water and the border, and the damaged
// commands once found. Run with -detect_leaks=0.

#include "format_fuzz_env.h"

#include <cstdio>
#include <cstdlib>

#include "gameseeds/server_session.h"
#include "kelworld.h"
#include "utils/log.h"

namespace {

server_session_t *session = nullptr;

void fatal_is_a_finding(const char *text)
{
	fprintf(stderr, "a client's commands ended the server with a fatal error: %s\n", text ? text : "");
	abort();
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if(session == nullptr) {
		session = new server_session_t();
		std::string error;
		if(!session->prepare(format_fuzz::folder(), error)) {
			fprintf(stderr, "%s\n", error.c_str());
			abort();
		}
		log_t::fatal_hook = fatal_is_a_finding;
	}
	if(size < 1) {
		return 0;
	}
	const uint16 unlocked = (uint16)(data[0] & 3);
	if(!session->begin(unlocked)) {
		fprintf(stderr, "the furnished world does not load\n");
		abort();
	}
	session->feed(data + 1, size - 1, 4);
	session->end();
	return 0;
}

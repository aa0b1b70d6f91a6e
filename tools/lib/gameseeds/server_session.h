#ifndef TOOLS_GAMESEEDS_SERVER_SESSION_H
#define TOOLS_GAMESEEDS_SERVER_SESSION_H

// A server of a network game in this process, on the furnished world, with
// one client that has joined it over a socket pair: the bytes the client
// sends go through the server's packet reader, command factory and
// dispatch, and the server plays its frames as its loop would. What the
// server command-stream fuzzer runs, and what its seeds are written
// against.

#include <cstddef>
#include <string>

#include "keltypes.h"

class karte_t;

class server_session_t
{
public:
	// The port the server calls itself by (no socket listens on it).
	static const int PORT = 13353;

	// Loads the paks and saves the furnished world as folder + "base.sve";
	// `folder` ends in "/" and is the working folder from begin to end,
	// where the server writes its files. False with `error` set when that
	// fails.
	bool prepare(const std::string &folder, std::string &error);

	// Loads the base game and makes it a server with the client joined and
	// playing; `unlocked` holds the bits of the companies the client may
	// act for. The server has played one frame. False when the game does
	// not load.
	bool begin(uint16 unlocked);
	// Sends the bytes from the client and lets the server run `frames`
	// frames while they arrive and after.
	void feed(const uint8 *data, size_t size, int frames);
	// Disconnects everybody; the world stays as the commands left it.
	void end();

	karte_t *world() const { return welt; }

private:
	karte_t *welt = nullptr;
	std::string base;
	std::string work_folder;
	std::string caller_folder;
	// The client's end of its connection, and the other end of the
	// socket that stands for the server's listening socket.
	int client_end = -1;
	int listen_end = -1;

	void frame();
	void drain_client();
};

#endif

#ifndef TESTS_SUPPORT_FAKE_GAME_SERVER_H
#define TESTS_SUPPORT_FAKE_GAME_SERVER_H

// A game server of the tests on 127.0.0.1 at a free port, in a thread of
// its own: it takes one connection after the other, reads one command
// packet and answers with scripted bytes, such as a game summary announced
// by its command and followed by the summary file.

#include <mutex>
#include <string>

#include "support/loopback_listener.h"

class gameinfo_t;

class fake_game_server_t
{
public:
	fake_game_server_t();
	fake_game_server_t(const fake_game_server_t &) = delete;
	fake_game_server_t &operator=(const fake_game_server_t &) = delete;

	bool ok() const { return loop.ok(); }
	// "127.0.0.1:port".
	std::string address() const { return loop.address(); }
	// The bytes sent on every connection from now on.
	void set_answer(const std::string &bytes);
	// Answers with `info` as a server sends its summary; the summary file is
	// written in `folder`.
	void answer_gameinfo(const gameinfo_t &info, const std::string &folder);
	// Connections accepted so far.
	int connections() const { return loop.connections(); }

private:
	void serve(int client);

	mutable std::mutex lock;
	std::string answer;
	// Last, so that its thread ends first.
	loopback_accept_loop_t loop;
};

#endif

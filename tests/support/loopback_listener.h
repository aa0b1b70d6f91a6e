#ifndef TESTS_SUPPORT_LOOPBACK_LISTENER_H
#define TESTS_SUPPORT_LOOPBACK_LISTENER_H

// What the scripted servers of the tests share: a listening socket on
// 127.0.0.1 at a free port and a thread that takes one connection after the
// other and hands each to the server's own handling, and a wait for a
// readable socket that a stopping server gives up.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tpl/vector_tpl.h"
#include "utils/plainstring.h"

// Waits for the socket to be readable; false on stop or time-out.
bool wait_readable(int fd, const std::atomic<bool> &stopping, int timeout_ms);

// Sends all bytes; false when the peer is gone.
bool send_all_bytes(int fd, const std::string &bytes);

// The program's connections go out from 127.0.0.1 only (its "listen"
// addresses), for the lifetime of the object.
class loopback_only_t
{
public:
	loopback_only_t();
	~loopback_only_t();
	loopback_only_t(const loopback_only_t &) = delete;
	loopback_only_t &operator=(const loopback_only_t &) = delete;

private:
	vector_tpl<plainstring> saved;
};


class loopback_accept_loop_t
{
public:
	// Starts listening and serving at once; `serve` gets each accepted
	// socket, which is closed after it returns. An owner keeps the loop as
	// its last member, so that the thread ends before the rest of it goes.
	explicit loopback_accept_loop_t(std::function<void(int client)> serve);
	~loopback_accept_loop_t();
	loopback_accept_loop_t(const loopback_accept_loop_t &) = delete;
	loopback_accept_loop_t &operator=(const loopback_accept_loop_t &) = delete;

	bool ok() const { return listener >= 0; }
	unsigned short get_port() const { return port; }
	// "127.0.0.1:port".
	std::string address() const;
	int connections() const { return accepted.load(); }
	const std::atomic<bool> &stopping() const { return stop; }

private:
	int listener = -1;
	unsigned short port = 0;
	std::atomic<bool> stop{ false };
	std::atomic<int> accepted{ 0 };
	std::function<void(int)> serve;
	std::thread worker;
};

#endif

#ifndef TESTS_SUPPORT_LOOPBACK_LISTENER_H
#define TESTS_SUPPORT_LOOPBACK_LISTENER_H

// The pieces the scripted servers of the tests share: a listening socket
// on 127.0.0.1 at a free port, and a wait for a readable socket that a
// stopping server gives up.

#include <atomic>

// A listening socket and its port; -1 when none could be opened.
int open_loopback_listener(unsigned short &port);

// Waits for the socket to be readable; false on stop or time-out.
bool wait_readable(int fd, const std::atomic<bool> &stopping, int timeout_ms);

#endif

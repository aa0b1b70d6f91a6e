#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>


int open_loopback_listener(unsigned short &port)
{
	const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
	if(listener < 0) {
		return -1;
	}
	const int one = 1;
	setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
	sockaddr_in a = {};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(a);
	if(::bind(listener, (sockaddr *)&a, sizeof(a)) != 0 || ::listen(listener, 8) != 0
		|| getsockname(listener, (sockaddr *)&a, &len) != 0) {
		::close(listener);
		return -1;
	}
	port = ntohs(a.sin_port);
	return listener;
}


bool wait_readable(int fd, const std::atomic<bool> &stopping, int timeout_ms)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while(!stopping.load()) {
		pollfd p = { fd, POLLIN, 0 };
		if(::poll(&p, 1, 20) > 0) {
			return true;
		}
		if(std::chrono::steady_clock::now() > end) {
			return false;
		}
	}
	return false;
}

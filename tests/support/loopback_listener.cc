/*
 * Provides the socket side of scripted test servers. The constructor of the accept loop binds,
 * listens and starts a worker thread, which waits in wait_readable(), accepts a client and runs
 * the handler to its end before taking the next. The atomic stop flag links the destructor to that
 * thread.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "dataobj/environment.h"


loopback_only_t::loopback_only_t() : saved(env_t::listen)
{
	env_t::listen.clear();
	env_t::listen.append("127.0.0.1");
}


loopback_only_t::~loopback_only_t()
{
	env_t::listen = saved;
}


bool wait_readable(int fd, const std::atomic<bool> &stopping, int timeout_ms)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while(!stopping.load()) {
		pollfd p = { fd, POLLIN, 0 };
		// Waiting in slices of 20 ms lets a stop be noticed soon, however long the time-out is.
		if(::poll(&p, 1, 20) > 0) {
			return true;
		}
		if(std::chrono::steady_clock::now() > end) {
			return false;
		}
	}
	return false;
}


bool send_all_bytes(int fd, const std::string &bytes)
{
	size_t done = 0;
	while(done < bytes.size()) {
		// send() may take just part of the data, so the loop goes on from done. MSG_NOSIGNAL turns
		// a closed peer into an error return instead of SIGPIPE.
		const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
		if(n <= 0) {
			return false;
		}
		done += (size_t)n;
	}
	return true;
}


loopback_accept_loop_t::loopback_accept_loop_t(std::function<void(int client)> serve_) : serve(std::move(serve_))
{
	listener = ::socket(AF_INET, SOCK_STREAM, 0);
	if(listener < 0) {
		return;
	}
	const int one = 1;
	setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
	// The port stays 0, so the system picks a free one; getsockname() then reads it back into a.
	sockaddr_in a = {};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(a);
	if(::bind(listener, (sockaddr *)&a, sizeof(a)) != 0 || ::listen(listener, 8) != 0
		|| getsockname(listener, (sockaddr *)&a, &len) != 0) {
		::close(listener);
		listener = -1;
		return;
	}
	port = ntohs(a.sin_port);
	worker = std::thread([this] {
		while(!stop.load()) {
			if(!wait_readable(listener, stop, 1000000)) {
				continue;
			}
			const int client = ::accept(listener, nullptr, nullptr);
			if(client < 0) {
				continue;
			}
			accepted++;
			serve(client);
			::close(client);
		}
	});
}


loopback_accept_loop_t::~loopback_accept_loop_t()
{
	// The flag comes first, or join() would wait forever; the listener is closed after the thread
	// has finished using it.
	stop = true;
	if(worker.joinable()) {
		worker.join();
	}
	if(listener >= 0) {
		::close(listener);
	}
}


std::string loopback_accept_loop_t::address() const
{
	return "127.0.0.1:" + std::to_string(port);
}

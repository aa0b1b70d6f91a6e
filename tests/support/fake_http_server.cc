/*
 * serve() runs once per accepted connection on the accept loop's thread, while the test's thread
 * sets the script and reads the requests. The two threads meet only in script and received, and
 * both are touched under lock alone. A connection answers one request: it is read whole, recorded,
 * answered and then ended.
 */
#include "support/fake_http_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

fake_http_server_t::fake_http_server_t() : loop([this](int client) { serve(client); })
{
}


void fake_http_server_t::set_script(const script_t &s)
{
	std::lock_guard<std::mutex> g(lock);
	script = s;
}


std::vector<std::string> fake_http_server_t::requests() const
{
	std::lock_guard<std::mutex> g(lock);
	return received;
}


bool fake_http_server_t::wait_for_requests(size_t n, int timeout_ms) const
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
	while(requests().size() < n) {
		if(std::chrono::steady_clock::now() > end) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}


std::string fake_http_server_t::body_of(const std::string &request)
{
	const size_t at = request.find("\r\n\r\n");
	return at == std::string::npos ? std::string() : request.substr(at + 4);
}


void fake_http_server_t::serve(int client)
{
	std::string request;
	size_t body_length = 0;
	size_t header_end = std::string::npos;
	// With the header's end found at 40 and a body of 12, the loop reads on until 40 + 4 + 12 = 56
	// bytes are there.
	while(header_end == std::string::npos || request.size() < header_end + 4 + body_length) {
		if(!wait_readable(client, loop.stopping(), 5000)) {
			return;
		}
		char buf[4096];
		const ssize_t n = ::recv(client, buf, sizeof(buf), 0);
		if(n <= 0) {
			return;
		}
		request.append(buf, (size_t)n);
		if(header_end == std::string::npos && (header_end = request.find("\r\n\r\n")) != std::string::npos) {
			const size_t cl = request.find("Content-Length: ");
			if(cl != std::string::npos && cl < header_end) {
				// 16 is the length of "Content-Length: ", so strtoul starts at the digits.
				body_length = (size_t)strtoul(request.c_str() + cl + 16, nullptr, 10);
			}
		}
	}
	// Sending works on a copy, since an endless answer would otherwise hold the lock and block
	// requests().
	script_t s;
	{
		std::lock_guard<std::mutex> g(lock);
		received.push_back(request);
		s = script;
	}
	if(!send_all_bytes(client, s.answer)) {
		return;
	}
	while(!s.endless.empty() && !loop.stopping().load() && send_all_bytes(client, s.endless)) {
	}
	if(s.hold_open) {
		char c;
		while(wait_readable(client, loop.stopping(), 30000) && ::recv(client, &c, 1, 0) > 0) {
		}
	}
}

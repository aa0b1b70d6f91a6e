#ifndef TESTS_SUPPORT_FAKE_HTTP_SERVER_H
#define TESTS_SUPPORT_FAKE_HTTP_SERVER_H

// A web server of the tests on 127.0.0.1 at a free port, in a thread of its
// own: it takes one connection after the other, reads the request (its
// header and a body of the announced Content-Length), notes it and answers
// with scripted bytes, or with a stream that never ends until the client
// goes away.

#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_listener.h"

class fake_http_server_t
{
public:
	// The answer to every request: `answer` as it stands, then, when
	// `endless` is not empty, `endless` again and again until the client
	// closes. With `hold_open` the connection is kept open after the
	// answer until the client closes it.
	struct script_t
	{
		std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
		std::string endless;
		bool hold_open = false;
	};

	fake_http_server_t();
	fake_http_server_t(const fake_http_server_t &) = delete;
	fake_http_server_t &operator=(const fake_http_server_t &) = delete;

	// False when no loopback listener could be opened.
	bool ok() const { return loop.ok(); }
	// "127.0.0.1:port", as the client's host texts take it.
	std::string host() const { return loop.address(); }
	void set_script(const script_t &s);

	// The requests received so far (header and body as sent), and how many
	// connections were accepted.
	std::vector<std::string> requests() const;
	int connections() const { return loop.connections(); }
	// Waits up to timeout_ms until at least n requests arrived.
	bool wait_for_requests(size_t n, int timeout_ms = 10000) const;

	// The body of a request (what follows its empty header line).
	static std::string body_of(const std::string &request);

private:
	void serve(int client);

	mutable std::mutex lock;
	script_t script;
	std::vector<std::string> received;
	// Last, so that its thread ends first.
	loopback_accept_loop_t loop;
};

#endif

#ifndef NETWORK_NETWORK_HTTP_H
#define NETWORK_NETWORK_HTTP_H

// A minimal HTTP/1.1 client: one request per connection, the answer's body
// as long as its Content-Length header says. Used to announce a server on the
// server list and to learn the machine's external address.

#include "../keltypes.h"

class cbuffer_t;

// Posts a form body to `path` on `host` ("name:port"). With a file name, the
// answer's body is stored in that file. Null, or an error text.
const char *network_http_post(const char *host, const char *path, const char *body, const char *file_name);

// Fetches `path` from `host` and appends the answer's body to `out`. Null, or
// an error text.
const char *network_http_get(const char *host, const char *path, cbuffer_t &out);

// Reads an answer's header from a socket one byte at a time: printable
// bytes form lines of at most 1023 bytes, an empty line ends the header. The
// body length from a "Content-Length:" line (any case) goes to `length`
// (0 when there is none, -1 when it is negative or not a number: the
// request then fails). Null, or
// an error text when the header is too long or does not end in time.
const char *network_http_read_header(int socket, sint64 &length, sint32 timeout_ms);

// Appends `text` with every byte other than ASCII letters, digits and
// "-._~" written as "%" and two upper-case hexadecimal digits.
void network_percent_encode(const char *text, cbuffer_t &out);

// Asks the address service for this machine's external address and, when
// there is one, a different address of the other IP family (else empty).
bool get_external_IP(cbuffer_t &ip, cbuffer_t &alt_ip);

#endif

// The HTTP client of the server announcement and of the address lookup.
// Every wait is bounded: the connect gives up after its time-out, the
// header must end within a time and a size, and the body is read with a
// time-out per wait into a buffer of exactly its announced length, so a
// hostile or broken web server costs the game a few seconds at most.

#include "network_http.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

#include "network.h"
#include "../kelsys.h"
#include "../kelversion.h"
#include "../dataobj/environment.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"
#include "../utils/numparse.h"

namespace {

// Longest header line kept; further bytes of a line are dropped.
const size_t MAX_HEADER_LINE = 1023;
// Largest header read at all: a server that sends more never ends it.
const size_t MAX_HEADER_BYTES = 16384;
// Longest body a GET takes.
const sint64 MAX_BODY = 65535;
// Waits of the body, and the time the whole header may take.
const sint32 RECEIVE_TIMEOUT_MS = 10000;
// Per wait while sending the request.
const sint32 SEND_TIMEOUT_MS = 250;

bool starts_with_nocase(const char *text, const char *prefix)
{
	for(; *prefix; text++, prefix++) {
		char a = *text, b = *prefix;
		if(a >= 'A' && a <= 'Z') {
			a = (char)(a - 'A' + 'a');
		}
		if(b >= 'A' && b <= 'Z') {
			b = (char)(b - 'A' + 'a');
		}
		if(a != b) {
			return false;
		}
	}
	return true;
}

// The body length of a "Content-Length:" value: -1 for a negative or
// missing number.
sint64 parse_length(const char *value)
{
	while(*value == ' ' || *value == '\t') {
		value++;
	}
	if(*value < '0' || *value > '9') {
		return -1;
	}
	return parse_saturating(value, 0, INT32_MAX);
}

// Sends the whole request; false when it does not go out.
bool send_request(int socket, const std::string &request)
{
	size_t done = 0;
	while(done < request.size()) {
		const size_t chunk = request.size() - done > 0xFFFF ? 0xFFFF : request.size() - done;
		uint16 sent = 0;
		if(!network_send_data(socket, request.data() + done, (uint16)chunk, sent, SEND_TIMEOUT_MS) || sent == 0) {
			return false;
		}
		done += sent;
	}
	return true;
}

}


const char *network_http_read_header(int socket, sint64 &length, sint32 timeout_ms)
{
	length = 0;
	const uint32 start = dr_time();
	std::string line;
	size_t total = 0;
	for(;;) {
		const sint32 left = timeout_ms - (sint32)(dr_time() - start);
		if(left <= 0) {
			return "Error: header not received in time";
		}
		pollfd p = { socket, POLLIN, 0 };
		const int rc = ::poll(&p, 1, (int)left);
		if(rc < 0 && errno == EINTR) {
			continue;
		}
		if(rc == 0) {
			return "Error: header not received in time";
		}
		char c = 0;
		const ssize_t r = rc > 0 ? ::recv(socket, &c, 1, MSG_DONTWAIT) : -1;
		if(r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
			continue;
		}
		if(r <= 0) {
			// A closed or failing connection ends the header.
			break;
		}
		if(++total > MAX_HEADER_BYTES) {
			return "Error: header too long";
		}
		if(c == '\n') {
			if(line.empty()) {
				dbg->message("network_http_read_header", "all headers received, message body follows");
				break;
			}
			dbg->message("network_http_read_header", "received header: %s", line.c_str());
			if(starts_with_nocase(line.c_str(), "Content-Length:")) {
				length = parse_length(line.c_str() + strlen("Content-Length:"));
			}
			line.clear();
		}
		else if((unsigned char)c >= 32 && (unsigned char)c <= 127 && line.size() < MAX_HEADER_LINE) {
			line.push_back(c);
		}
	}
	return nullptr;
}


void network_percent_encode(const char *text, cbuffer_t &out)
{
	static const char hex[] = "0123456789ABCDEF";
	for(const unsigned char *p = (const unsigned char *)(text ? text : ""); *p; p++) {
		const unsigned char c = *p;
		if((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
			const char s[2] = { (char)c, 0 };
			out.append(s);
		}
		else {
			const char s[4] = { '%', hex[c >> 4], hex[c & 15], 0 };
			out.append(s);
		}
	}
}


const char *network_http_post(const char *host, const char *path, const char *body, const char *file_name)
{
	host = host ? host : "";
	path = path ? path : "";
	body = body ? body : "";
	const char *error = nullptr;
	const int socket = network_open_address(host, error);
	if(socket < 0) {
		return error ? error : "Could not connect";
	}
	// The request buffer holds 4096 bytes; a longer request is refused.
	if(strlen(path) + strlen(host) + strlen(body) + 132 > 4060) {
		network_close_socket(socket);
		return "Error: String too long (>4096)";
	}
	cbuffer_t request;
	request.printf("POST %s HTTP/1.1\r\nUser-Agent: Kelvadore/%s\r\nHost: %s\r\n"
		"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s",
		path, KEL_REVISION, host, (int)strlen(body), body);
	const char *result = nullptr;
	if(!send_request(socket, request.get_str())) {
		result = "Server did not respond!";
	}
	sint64 length = 0;
	if(const char *header_error = network_http_read_header(socket, length, RECEIVE_TIMEOUT_MS)) {
		result = header_error;
	}
	else if(file_name && *file_name) {
		if(length < 0) {
			result = "Error: bad Content-Length";
		}
		else if(const char *file_error = network_receive_file(socket, file_name, (sint32)length, RECEIVE_TIMEOUT_MS)) {
			result = file_error;
		}
	}
	network_close_socket(socket);
	return result;
}


const char *network_http_get(const char *host, const char *path, cbuffer_t &out)
{
	host = host ? host : "";
	path = path ? path : "";
	const char *error = nullptr;
	const int socket = network_open_address(host, error);
	if(socket < 0) {
		return error ? error : "Could not connect";
	}
	if(strlen(path) + strlen(host) + 60 > 1023) {
		network_close_socket(socket);
		return "Error: String too long";
	}
	cbuffer_t request;
	request.printf("GET %s HTTP/1.1\r\nUser-Agent: Kelvadore/%s\r\nHost: %s\r\n\r\n", path, KEL_REVISION, host);
	const char *result = nullptr;
	if(!send_request(socket, request.get_str())) {
		result = "Server did not respond!";
	}
	sint64 length = 0;
	if(const char *header_error = network_http_read_header(socket, length, RECEIVE_TIMEOUT_MS)) {
		network_close_socket(socket);
		return header_error;
	}
	if(length < 0) {
		network_close_socket(socket);
		return "Error: bad Content-Length";
	}
	if(length > MAX_BODY) {
		// Never more than a 16-bit count at once, and a list or an address
		// is far shorter.
		network_close_socket(socket);
		return "Error: Bytes received does not match length!";
	}
	std::vector<char> body((size_t)length + 1, 0);
	uint16 received = 0;
	if(length > 0 && !network_receive_data(socket, body.data(), (uint16)length, received, RECEIVE_TIMEOUT_MS)) {
		result = "Error: network_receive_data failed!";
	}
	else if(received != length) {
		result = "Error: Bytes received does not match length!";
	}
	else {
		out.append(body.data(), (size_t)length);
	}
	dbg->message("network_http_get", "received data length: %i", (int)out.len());
	network_close_socket(socket);
	return result;
}


namespace {

// The first line of an address service's answer, without blanks.
bool ask_address(const char *host, cbuffer_t &address)
{
	if(!host || !*host) {
		return false;
	}
	cbuffer_t answer;
	if(network_http_get(host, "/get_IP.php", answer) != nullptr) {
		return false;
	}
	std::string text;
	for(const char *p = answer.get_str(); *p && *p != '\n' && *p != '\r'; p++) {
		if(*p != ' ' && *p != '\t') {
			text.push_back(*p);
		}
	}
	if(text.empty()) {
		return false;
	}
	address.clear();
	address.append(text.c_str());
	return true;
}

}


bool get_external_IP(cbuffer_t &ip, cbuffer_t &alt_ip)
{
	cbuffer_t first, second;
	if(!ask_address(env_t::address_service_host.c_str(), first)) {
		return false;
	}
	// The IPv4-only host tells the other family's address when the first
	// answer came over IPv6.
	if(ask_address(env_t::address_service_v4_host.c_str(), second) && strcmp(first.get_str(), second.get_str()) == 0) {
		second.clear();
	}
	ip.clear();
	ip.append(first.get_str());
	alt_ip.clear();
	alt_ip.append(second.get_str());
	return true;
}


namespace {

void copy_address(char *to, const char *from)
{
	const size_t n = strlen(from) < 255 ? strlen(from) : 255;
	memcpy(to, from, n);
	to[n] = 0;
}

}


bool prepare_for_server(char *external_address, char *, int)
{
	cbuffer_t ip, alt_ip;
	if(!get_external_IP(ip, alt_ip)) {
		return false;
	}
	copy_address(external_address, ip.get_str());
	return true;
}

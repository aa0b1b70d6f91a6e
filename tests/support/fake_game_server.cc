/*
 * Answers each connection with the bytes set last. The accept loop calls serve() on its own thread
 * while the test may replace the answer, so the mutex guards that string, and serve() sends a copy
 * without holding the lock.
 */
#include "support/fake_game_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include "kelversion.h"
#include "dataobj/loadsave.h"
#include "network/gameinfo.h"
#include "network/network_cmd_join.h"
#include "support/loopback_server.h"
#include "support/tempdir.h"

namespace {

bool receive_exactly(int fd, char *buf, size_t n, const std::atomic<bool> &stopping)
{
	size_t done = 0;
	while(done < n) {
		if(!wait_readable(fd, stopping, 5000)) {
			return false;
		}
		// TCP may deliver a packet in pieces, so the loop goes on until n bytes are there; 0 means
		// that the peer closed.
		const ssize_t got = ::recv(fd, buf + done, n - done, 0);
		if(got <= 0) {
			return false;
		}
		done += (size_t)got;
	}
	return true;
}

}


fake_game_server_t::fake_game_server_t() : loop([this](int client) { serve(client); })
{
}


void fake_game_server_t::set_answer(const std::string &bytes)
{
	std::lock_guard<std::mutex> g(lock);
	answer = bytes;
}


void fake_game_server_t::answer_gameinfo(const gameinfo_t &info, const std::string &folder)
{
	const std::string file = folder + "/served-summary.sve";
	loadsave_t out;
	if(!out.wr_open(file.c_str(), loadsave_t::xml_bzip2, "info", KEL_SAVEGAME_VER_STR)) {
		return;
	}
	gameinfo_t copy = info;
	copy.rdwr(&out);
	out.close();
	const std::string summary = temp_dir_t::read(file);
	nwc_gameinfo_t announce;
	announce.len = (uint32)summary.size();
	set_answer(wire_bytes(announce) + summary);
}


void fake_game_server_t::serve(int client)
{
	const std::atomic<bool> &stopping = loop.stopping();
	char size[2];
	// The length is little-endian and includes its own two bytes: 0x0C 0x00 means 12, so 10 more
	// are read. A failed read gives 0, and the check below also keeps length - 2 from wrapping.
	const size_t length = receive_exactly(client, size, 2, stopping) ? (size_t)((uint8)size[0] | (uint8)size[1] << 8) : 0;
	if(length < 2) {
		return;
	}
	std::string rest(length - 2, 0);
	if(!rest.empty() && !receive_exactly(client, &rest[0], rest.size(), stopping)) {
		return;
	}
	std::string bytes;
	{
		std::lock_guard<std::mutex> g(lock);
		bytes = answer;
	}
	send_all_bytes(client, bytes);
	// The client reads to the end and closes.
	shutdown(client, SHUT_WR);
	char c[256];
	// Reading until the client closes avoids closing a socket with unread data, which can reset
	// the connection and lose the answer.
	while(wait_readable(client, stopping, 5000) && ::recv(client, c, sizeof(c), 0) > 0) {
	}
}

// Feeds bytes to a packet being received, in pieces whose sizes the input
// chooses, as a peer on a slow or hostile connection would send them. A
// packet must fail or complete with a header of 6..8192 bytes and all its
// bytes counted, its payload read as far as it goes and no further; then the
// next packet starts where the last one ended. The run aborts otherwise.
//
// Input: pairs of a piece length byte (1 + byte % 64 bytes follow) and the
// piece. Seeds in fuzz/corpus/packet_recv_fuzz/ are written by hand.

#include "format_fuzz_env.h"

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "network/network_packet.h"

namespace {

// Checks a complete packet and reads its payload to the end.
void check_ready(packet_t &p)
{
	if(p.get_size() < packet_t::HEADER_SIZE || p.get_size() > packet_t::MAX_SIZE || p.get_count() != p.get_size()
		|| p.get_version() >= 2 || p.get_current_index() != packet_t::HEADER_SIZE) {
		abort();
	}
	uint32 v;
	while(!p.is_overflow()) {
		p.rdwr_long(v);
	}
	if(p.get_current_index() != p.get_size()) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	format_fuzz::folder();
	int fd[2];
	if(socketpair(AF_UNIX, SOCK_STREAM, 0, fd) != 0) {
		abort();
	}
	std::unique_ptr<packet_t> p(new packet_t(fd[0]));
	// Takes in what the socket holds, packet after packet; false once one
	// failed.
	auto take = [&]() {
		for(int calls = 0; calls < 10000; calls++) {
			const uint16 before = p->get_count();
			p->recv();
			if(p->has_failed()) {
				return false;
			}
			if(p->is_ready()) {
				check_ready(*p);
				p.reset(new packet_t(fd[0]));
			}
			else if(p->get_count() == before) {
				return true;
			}
		}
		abort();
	};
	size_t at = 0;
	bool failed = false;
	while(at < size && !failed) {
		const size_t piece = 1 + data[at++] % 64;
		const size_t n = piece < size - at ? piece : size - at;
		if(n > 0 && write(fd[1], data + at, n) != (ssize_t)n) {
			abort();
		}
		at += n;
		failed = !take();
	}
	// The peer goes: whatever is left completes or fails, and the packet
	// that waits for more fails.
	close(fd[1]);
	if(!failed && take()) {
		abort();
	}
	close(fd[0]);
	return 0;
}

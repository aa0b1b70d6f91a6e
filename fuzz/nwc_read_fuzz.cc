// Turns bytes into a received packet of every command id and hands it to the
// command factory, on a server and on a client, after the check of who may
// send it: a peer's packet is refused, dropped or read, never a crash or a
// fatal error. A command that is read names its packet's id.
//
// Input: byte 0 chooses the side (bit 0: server) and the peer's state
// (bits 1-3); byte 1 the id (byte % 18, so 0 and 17 stand for unknown ids);
// the rest is the payload. Seeds in fuzz/corpus/nwc_read_fuzz/ are written
// by hand.

#include "format_fuzz_env.h"

#include <memory>
#include <vector>

#include "dataobj/environment.h"
#include "network/network_cmd.h"
#include "network/network_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	format_fuzz::folder();
	if(size < 2) {
		return 0;
	}
	const bool at_server = (data[0] & 1) != 0;
	const uint8 state = (uint8)((data[0] >> 1) & 7);
	const uint16 id = (uint16)(data[1] % 18);
	const size_t payload = size - 2 < packet_t::MAX_SIZE - packet_t::HEADER_SIZE ? size - 2 : packet_t::MAX_SIZE - packet_t::HEADER_SIZE;
	std::vector<uint8> bytes(packet_t::HEADER_SIZE + payload);
	const uint16 total = (uint16)bytes.size();
	bytes[0] = (uint8)(total & 0xFF);
	bytes[1] = (uint8)(total >> 8);
	bytes[2] = 1;
	bytes[3] = 0;
	bytes[4] = (uint8)id;
	bytes[5] = 0;
	memcpy(bytes.data() + packet_t::HEADER_SIZE, data + 2, payload);

	env_t::server = at_server ? 13353 : 0;
	(void)network_command_t::check_sender(id, state, at_server, (data[0] & 16) != 0);
	packet_t *p = new packet_t(3);
	p->set_received(bytes.data(), total);
	if(!p->is_ready()) {
		abort();
	}
	std::unique_ptr<network_command_t> nwc(network_command_t::read_from_packet(p));
	if(nwc) {
		if(nwc->get_id() != id || nwc->get_packet() != p || nwc->get_name() == nullptr) {
			abort();
		}
		// A copy for another connection carries the same bytes.
		std::unique_ptr<packet_t> copy(nwc->copy_packet());
		copy->finish_header();
		if(copy->get_size() != total || memcmp(copy->get_data(), bytes.data(), total) != 0) {
			abort();
		}
	}
	env_t::server = 0;
	return 0;
}

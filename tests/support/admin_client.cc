/*
 * Sends service commands over a raw connection and finds the wanted answer among the packets
 * received, dropping those before it and keeping later ones in pending for the next call.
 */
#include "support/admin_client.h"

#include "network/network_cmd.h"
#include "support/game_process.h"


bool admin_client_t::request(uint32 service, uint32 number, const char *text)
{
	nwc_service_t cmd(service, number, text);
	return conn.send_bytes(wire_bytes(cmd));
}


std::unique_ptr<nwc_service_t> admin_client_t::answer(uint32 service, int timeout_s)
{
	std::unique_ptr<nwc_service_t> found;
	wait_until([&] {
		conn.pump();
		for(std::string &packet : conn.take_packets()) {
			pending.push_back(std::move(packet));
		}
		while(!found && !pending.empty()) {
			std::unique_ptr<network_command_t> nwc = wire_decode(pending.front());
			pending.erase(pending.begin());
			if(nwc && nwc->get_id() == NWC_SERVICE && static_cast<nwc_service_t &>(*nwc).get_service() == service) {
				// The id was checked above, so the cast fits; release() passes the ownership on to
				// found.
				found.reset(static_cast<nwc_service_t *>(nwc.release()));
			}
		}
		// A closed connection ends the wait early, but only after the packets already received
		// have been looked through.
		return found != nullptr || conn.peer_closed();
	}, timeout_s);
	return found;
}


sint64 admin_client_t::login(const char *password)
{
	if(!request(nwc_service_t::SRV_LOGIN, 0, password)) {
		return -1;
	}
	const std::unique_ptr<nwc_service_t> reply = answer(nwc_service_t::SRV_LOGIN);
	return reply ? (sint64)reply->get_number() : -1;
}

// The server's announcement on the server list: a form with its address,
// settings and a few figures of its game, posted over HTTP.

#include <cstring>
#include <string>

#include "gameinfo.h"
#include "network.h"
#include "network_http.h"
#include "network_socket_list.h"
#include "../kelhalt.h"
#include "../kelsys.h"
#include "../kelversion.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"


// Builds one form text describing the running server and posts it to the configured list host,
// doing nothing unless this instance is a server with announcing switched on. The address, port
// and interval are sent for every status. A status of 2 or more adds just "st=0", while a lower
// one adds "st=1" with version, settings and live figures of the world. Texts from the settings
// are percent-encoded before they join the form, since a raw "&" in a name would start a new
// field.
void karte_t::announce_server(int status)
{
	dbg->message("karte_t::announce_server()", "status: %i", status);
	if(!env_t::server || !env_t::server_announce) {
		return;
	}
	if(status < 2 && env_t::easy_server) {
		const char *dns = env_t::server_dns.c_str();
		// Just the first character is tested: a name starting with a letter is kept as configured,
		// while one starting with a digit is taken for a numeric address and looked up anew. If
		// the lookup fails, the previous addresses stay in use.
		if(dns && *dns >= '0' && *dns <= '9') {
			cbuffer_t ip, alt_ip;
			if(get_external_IP(ip, alt_ip)) {
				env_t::server_dns = ip.get_str();
				env_t::server_alt_dns = alt_ip.get_str();
			}
		}
	}

	cbuffer_t body;
	body.append("&dns=");
	network_percent_encode(env_t::server_dns.c_str(), body);
	body.append("&alt_dns=");
	network_percent_encode(env_t::server_alt_dns.c_str(), body);
	body.printf("&port=%u", (unsigned)env_t::server);
	body.printf("&aiv=%u", (unsigned)env_t::server_announce_interval);
	if(status >= 2) {
		body.append("&st=0");
	}
	else {
		body.append("&st=1");
		body.printf("&rev=%d", (int)gameinfo_t::parse_revision(KEL_REVISION));
		// The version text is encoded like every other text, so that its
		// blanks and brackets cannot break the form.
		cbuffer_t version;
		version.printf("Kelvadore %s (%s) built %s", KEL_VERSION, KEL_REVISION, KEL_VERSION_DATE);
		body.append("&ver=");
		network_percent_encode(version.get_str(), body);
		body.append("&pak=");
		network_percent_encode(gameinfo_t::get_pakset_name().c_str(), body);
		// The starting month counts from 0, so 1 is added for the form.
		body.printf("&start=%u,%u", (unsigned)(settings.get_starting_month() + 1), (unsigned)settings.get_starting_year());
		body.append("&name=");
		network_percent_encode(env_t::server_name.c_str(), body);
		body.append("&comments=");
		network_percent_encode(env_t::server_comments.c_str(), body);
		body.append("&email=");
		network_percent_encode(env_t::server_email.c_str(), body);
		body.append("&pakurl=");
		network_percent_encode(env_t::server_pakurl.c_str(), body);
		body.append("&infurl=");
		network_percent_encode(env_t::server_infurl.c_str(), body);
		// The current month is a running count of months since year 0: 23161 gives 23161 % 12 + 1
		// = 2 and 23161 / 12 = 1930, sent as "2,1930".
		body.printf("&time=%u,%u", (unsigned)(get_current_month() % 12 + 1), (unsigned)(get_current_month() / 12));
		body.printf("&size=%u,%u", (unsigned)get_size().x, (unsigned)get_size().y);
		unsigned active = 0, locked = 0;
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			if(const player_t *player = get_player(i)) {
				active++;
				// A company counts as locked when its password hash is not empty. Locked companies
				// are counted among the active ones too, so locked never exceeds active.
				if(!pwd_hash_t(player->get_password_hash()).empty()) {
					locked++;
				}
			}
		}
		body.printf("&active=%u", active);
		body.printf("&locked=%u", locked);
		body.printf("&clients=%u", (unsigned)socket_list_t::get_playing_clients());
		body.printf("&towns=%u", (unsigned)get_cities().get_count());
		body.printf("&citizens=%u", (unsigned)get_cities().get_sum_weight());
		body.printf("&factories=%u", (unsigned)get_fab_list().get_count());
		body.printf("&convoys=%u", (unsigned)convoys().get_count());
		body.printf("&stops=%u", (unsigned)haltestelle_t::get_alle_haltestellen().get_count());
	}
	// The answer does not matter: the next announcement tries again.
	if(const char *error = network_http_post(env_t::server_list_host.c_str(), "/announce", body.get_str(), nullptr)) {
		dbg->warning("karte_t::announce_server()", "%s", error);
	}
	// Set after a failed post as well, so the time marks the last attempt rather than the last
	// success.
	server_last_announce = dr_time();
}

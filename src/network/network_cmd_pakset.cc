// The pakset comparison between a client and a server. The server serves
// one comparison at a time, only to the connection that started it, and
// drops one that has gone idle; the client writes what it learnt into an
// HTML report in which every name from the server is escaped.

#include "network_cmd_pakset.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "network.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "pakset_info.h"
#include "../kelloadingscreen.h"
#include "../kelsys.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"

// Compares two paksets by question and answer. On the server, execute copies the table's keys when
// a comparison starts and hands out one checksum for each request, while server_receiver, the key
// list, the position and the time of the last request describe the single comparison under way. On
// the client, network_compare_pakset_with_server opens the connection, asks for the next item
// after each answer, sorts the results into different, missing and unseen keys, and writes these
// as HTML. The walk ends with the server's last item, an unexpected flag, a failed send, repeated
// silence or the eleventh difference.
int nwc_pakset_info_t::server_receiver = -1;

namespace {

// The keys to send, taken when a comparison starts, and the next one.
std::vector<std::string> server_keys;
size_t server_iterator = 0;
uint32 server_last_request = 0;

void append_escaped(std::string &html, const char *text)
{
	// A null text adds nothing.
	for(const char *p = text ? text : ""; *p; p++) {
		switch(*p) {
			case '<': html += "&lt;"; break;
			case '>': html += "&gt;"; break;
			case '&': html += "&amp;"; break;
			case '"': html += "&quot;"; break;
			default: html += *p;
		}
	}
}

// The translated object name of a key (without its three-letter tag),
// escaped.
void append_name(std::string &html, const std::string &key)
{
	// "ABCroad" gives "road"; a key of three characters or fewer gives an empty name instead of a
	// pointer past its end.
	const char *name = key.size() > 3 ? key.c_str() + 3 : "";
	append_escaped(html, translator::translate(name));
	html += "<br>\n";
}

}


nwc_pakset_info_t::nwc_pakset_info_t(uint8 flag_) :
	network_command_t(NWC_PAKSETINFO),
	flag(flag_),
	chk(nullptr)
{
}


nwc_pakset_info_t::~nwc_pakset_info_t()
{
	delete chk;
}


void nwc_pakset_info_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_byte(flag);
	packet->rdwr_str(name);
	// When loading, the packet's value replaces this one and tells whether digest bytes follow.
	// When saving, it is true only if chk is set, which is why chk can be used below without
	// another test.
	bool has_checksum = chk != nullptr;
	packet->rdwr_bool(has_checksum);
	if(!has_checksum) {
		return;
	}
	uint8 digest[checksum_t::DIGEST_SIZE] = {};
	if(packet->is_saving()) {
		// The digest can be taken only from a finished checksum.
		chk->finish();
		memcpy(digest, chk->get_digest(), sizeof(digest));
	}
	for(uint8 &b : digest) {
		packet->rdwr_byte(b);
	}
	if(packet->is_loading()) {
		if(chk == nullptr) {
			chk = new checksum_t();
		}
		chk->set_digest(digest);
	}
}


void nwc_pakset_info_t::socket_closed(int socket)
{
	// Operating systems reuse socket numbers, so a slot left set could pass to an unrelated new
	// connection.
	if(socket != -1 && socket == server_receiver) {
		server_receiver = -1;
	}
}


void nwc_pakset_info_t::reset()
{
	// server_last_request may keep its old value: it is read only while a receiver is set, and
	// CL_INIT renews both.
	server_receiver = -1;
	server_keys.clear();
	server_iterator = 0;
}


bool nwc_pakset_info_t::execute(karte_t *)
{
	if(!env_t::server) {
		return true;
	}
	const int sender = get_sender();
	// A comparison nobody advanced for long holds the slot no more.
	if(server_receiver != -1 && dr_time() - server_last_request > IDLE_TIMEOUT_MS) {
		dbg->warning("nwc_pakset_info_t::execute", "pakset comparison of [%d] timed out", server_receiver);
		server_receiver = -1;
	}
	nwc_pakset_info_t answer;
	switch(flag) {
		case CL_QUIT:
			// Only the connection that started it may stop it.
			if(sender == server_receiver) {
				server_receiver = -1;
			}
			return true;
		case CL_INIT:
			// A receiver whose connection has gone does not block the slot. A second CL_INIT from
			// the client being served is answered as busy too.
			if(server_receiver != -1 && socket_list_t::has_client(server_receiver)) {
				nwc_pakset_info_t busy(SV_ERROR);
				busy.send(sender);
				return true;
			}
			server_receiver = sender;
			server_keys.clear();
			for(const auto &e : pakset_info_t::info) {
				// Copies of the keys, not an iterator into the table, because many requests pass
				// before the walk ends and the table may change between them.
				server_keys.emplace_back(e.key.c_str());
			}
			server_iterator = 0;
			answer.flag = SV_PAKSET;
			answer.name = "pakset";
			// The answer deletes its checksum when it goes out of scope, so it gets a copy and the
			// shared one stays intact.
			answer.chk = new checksum_t(pakset_info_t::general);
			dbg->message("nwc_pakset_info_t::execute", "send info about %s", "pakset");
			break;
		case CL_WANT_NEXT: {
			// Requests from other connections are dropped without an answer and do not move the
			// position. The second test also covers a sender of -1 while no comparison runs.
			if(sender != server_receiver || server_receiver == -1) {
				return true;
			}
			// A key the table lost meanwhile is passed over.
			checksum_t *const *found = nullptr;
			// With keys A, B and C and B gone from the table, the request after A moves the
			// position from 1 to 2 and sends C; the one after that finds position 3 and gets
			// SV_LAST.
			while(server_iterator < server_keys.size() && found == nullptr) {
				found = pakset_info_t::info.access(server_keys[server_iterator].c_str());
				if(found == nullptr) {
					server_iterator++;
				}
			}
			if(found == nullptr) {
				answer.flag = SV_LAST;
			}
			else {
				answer.flag = SV_DATA;
				answer.name = server_keys[server_iterator].c_str();
				answer.chk = new checksum_t(**found);
				dbg->message("nwc_pakset_info_t::execute", "send info about %s", answer.name.c_str());
				server_iterator++;
			}
			break;
		}
		default:
			return true;
	}
	// Reached only by a new comparison or a request from the connection being served, so nobody
	// else can keep the slot from timing out.
	server_last_request = dr_time();
	if(!socket_list_t::has_client(server_receiver)) {
		server_receiver = -1;
		return true;
	}
	if(!answer.send(server_receiver)) {
		server_receiver = -1;
	}
	// Freed after the send, which still needs the receiver's socket.
	if(answer.flag == SV_LAST) {
		server_receiver = -1;
	}
	return true;
}


void network_compare_pakset_with_server(const char *address, std::string &html)
{
	const char *error = nullptr;
	const int socket = network_open_address(address, error);
	if(socket < 0) {
		dbg->warning("network_compare_pakset_with_server", "%s", error ? error : "no connection");
		return;
	}
	// From here on each way out passes through remove_client.
	socket_list_t::add_client(socket, 0);
	{
		nwc_pakset_info_t start(nwc_pakset_info_t::CL_INIT);
		if(!start.send(socket)) {
			dbg->warning("network_compare_pakset_with_server", "send of NWC_PAKSETINFO failed");
			socket_list_t::remove_client(socket);
			return;
		}
	}

	// Keys not yet named by the server, in table order.
	std::vector<std::pair<std::string, const checksum_t *>> unseen;
	for(const auto &e : pakset_info_t::info) {
		unseen.emplace_back(e.key.c_str(), e.value);
	}
	const uint32 n = (uint32)unseen.size();
	std::vector<std::string> different, missing;
	uint32 progress = 0, differences = 0;
	const char *remembered_error = nullptr;
	{
		// One step for the overall checksum and one for each local key.
		loadingscreen_t ls(translator::translate("Comparing pak files ..."), n + 1);
		int failed_waits = 0;
		bool done = false;
		while(!done) {
			network_command_t *nwc = network_check_activity(nullptr, 10000);
			if(nwc == nullptr || nwc->get_id() != NWC_PAKSETINFO) {
				delete nwc;
				// Silence and commands of another kind both count as failed waits; five in a row
				// end the comparison, and a fitting answer starts the count again.
				if(++failed_waits >= 5) {
					dbg->warning("network_compare_pakset_with_server", "server did not answer");
					nwc_pakset_info_t stop(nwc_pakset_info_t::CL_QUIT);
					stop.send(socket);
					break;
				}
				continue;
			}
			failed_waits = 0;
			nwc_pakset_info_t *info = static_cast<nwc_pakset_info_t *>(nwc);
			// 255 means that there is nothing to ask.
			uint8 next = 255;
			switch(info->flag) {
				case nwc_pakset_info_t::SV_PAKSET:
					if(info->chk == nullptr || *info->chk != pakset_info_t::general) {
						differences++;
					}
					progress++;
					next = nwc_pakset_info_t::CL_WANT_NEXT;
					break;
				case nwc_pakset_info_t::SV_DATA: {
					const std::string key = info->name.c_str() ? info->name.c_str() : "";
					auto it = std::find_if(unseen.begin(), unseen.end(), [&](const auto &e) { return e.first == key; });
					if(it != unseen.end()) {
						if(info->chk == nullptr || *info->chk != *it->second) {
							// Inserting at the lower bound keeps the list sorted for the report.
							different.insert(std::lower_bound(different.begin(), different.end(), key), key);
							differences++;
						}
						// What is left in unseen at the end are the keys the server did not name.
						unseen.erase(it);
						progress++;
					}
					else {
						missing.insert(std::lower_bound(missing.begin(), missing.end(), key), key);
						differences++;
					}
					// The tenth difference still asks for more; the eleventh sends CL_QUIT, which
					// frees the server's slot at once, and the test at the loop's end then stops.
					next = differences < 11 ? nwc_pakset_info_t::CL_WANT_NEXT : nwc_pakset_info_t::CL_QUIT;
					break;
				}
				default:
					done = true;
			}
			if(next != 255) {
				nwc_pakset_info_t ask(next);
				if(!ask.send(socket)) {
					remembered_error = "send of NWC_PAKSETINFO failed";
					done = true;
				}
			}
			ls.set_progress(progress);
			// info points to this same object, so it must not be used after this.
			delete nwc;
			if(differences > 10) {
				done = true;
			}
		}
	}

	html += "<title>";
	html += translator::translate("Pakset differences");
	html += "</title>\n";
	// After a stop at the eleventh difference, unseen also holds keys the server had not reached
	// yet, so they are not reported as absent.
	if(differences < 11 && !unseen.empty()) {
		html += "<h1>";
		html += translator::translate("Pak(s) not on server:");
		html += "</h1><br>\n";
		for(const auto &e : unseen) {
			dbg->warning("network_compare_pakset_with_server", "PAK NOT ON SERVER: %s", e.first.c_str());
			append_name(html, e.first);
		}
		html += "<br>\n";
	}
	if(!different.empty()) {
		html += "<h1>";
		html += translator::translate("Pak(s) different:");
		html += "</h1><br>\n";
		for(const std::string &key : different) {
			dbg->warning("network_compare_pakset_with_server", "PAK DIFFERENT: %s", key.c_str());
			append_name(html, key);
		}
		html += "<br>\n";
	}
	if(!missing.empty()) {
		html += "<h1>";
		html += translator::translate("Pak(s) missing on client:");
		html += "</h1><br>\n";
		for(const std::string &key : missing) {
			dbg->warning("network_compare_pakset_with_server", "PAK MISSING: %s", key.c_str());
			append_name(html, key);
		}
	}
	if(differences > 10) {
		html += "<br>\n<br>\n";
		cbuffer_t line;
		const char *master = "Only first %d differing paks reported. There are probably more.";
		const char *format = translator::translate(master);
		// The translated text serves as a printf format only if it passes the check against the
		// master text; otherwise the master text is used.
		line.printf(cbuffer_t::check_format_strings(master, format) ? format : master, (int)differences);
		html += line.get_str();
		html += "<br>\n";
	}
	socket_list_t::remove_client(socket);
	if(remembered_error) {
		dbg->warning("network_compare_pakset_with_server", "%s", remembered_error);
	}
}

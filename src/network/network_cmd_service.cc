// Remote administration of a server over its own port. An administrator's
// connection logs in with the server's administration password; until
// then only the login is served. Wrong logins are logged with the address
// and answered later and later, so that a password cannot be guessed online.

#include "network_cmd_service.h"

#include <cstring>

#include "gameinfo.h"
#include "network.h"
#include "network_cmd_chat.h"
#include "network_cmd_ingame.h"
#include "network_cmd_join.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"

namespace {

// The first wrong login of an address is answered after 250 ms. Each further one doubles the wait
// until the upper bound holds it at 32 seconds.
const uint32 FIRST_WRONG_LOGIN_DELAY_MS = 250;
const uint32 MAX_WRONG_LOGIN_DELAY_MS = 32000;

// Failed logins are counted per address rather than per connection, so reconnecting does not
// shorten the next wait. The family flag is part of the key, which keeps equal get_ip() values of
// the two families apart.
struct wrong_logins_t
{
	uint32 ip;
	bool ipv6;
	uint32 count;
};
vector_tpl<wrong_logins_t> wrong_logins;

// A refused login waiting for its answer. The socket is kept beside the client id because the id
// is only a place in the socket list, which another connection may take before the answer is due.
struct delayed_login_answer_t
{
	uint32 client_id;
	int socket;
	uint32 due;
};
vector_tpl<delayed_login_answer_t> delayed_login_answers;

// Tells "never announced" from an announcement at time 0. Without it, a first request within the
// first 60000 ms of the clock would count as too soon.
bool announced_once = false;
uint32 last_announce_request = 0;

// Finds the counter of an address and creates it at 0 when there is none. The reference points
// into the vector, so it must not be kept across another call, whose append may move the entries.
uint32 &login_failures(const net_address_t &address)
{
	for(uint32 i = 0; i < wrong_logins.get_count(); i++) {
		if(wrong_logins[i].ip == address.get_ip() && wrong_logins[i].ipv6 == address.is_ipv6()) {
			return wrong_logins[i].count;
		}
	}
	wrong_logins.append(wrong_logins_t{ address.get_ip(), address.is_ipv6(), 0 });
	return wrong_logins.back().count;
}

// Doubles the first delay once for each failure after the first: 1 gives 250 ms, 2 gives 500, 3
// gives 1000 and 8 gives 32000. The loop stops at the bound, so a large count can neither overflow
// the delay nor prolong the loop.
uint32 wrong_login_delay(uint32 failures)
{
	uint32 delay = FIRST_WRONG_LOGIN_DELAY_MS;
	for(uint32 i = 1; i < failures && delay < MAX_WRONG_LOGIN_DELAY_MS; i++) {
		delay *= 2;
	}
	return delay < MAX_WRONG_LOGIN_DELAY_MS ? delay : MAX_WRONG_LOGIN_DELAY_MS;
}

bool login_answer_pending(uint32 client_id)
{
	for(const delayed_login_answer_t &d : delayed_login_answers) {
		if(d.client_id == client_id) {
			return true;
		}
	}
	return false;
}

// Compares without an early exit, so that the time taken tells nothing
// about how much of a guess was right.
bool password_matches(const char *given, const char *secret)
{
	const size_t n = strlen(given), m = strlen(secret);
	// The length difference is recorded first because the loop only covers the secret's bytes:
	// "abcdX" against "abcd" agrees in all four of them and is refused by this alone.
	uint8 diff = (uint8)(n != m);
	for(size_t i = 0; i < m; i++) {
		// A guess shorter than the secret is filled up with zeros, so nothing is read behind its
		// end.
		diff |= (uint8)((uint8)secret[i] ^ (uint8)(i < n ? given[i] : 0));
	}
	return diff == 0;
}

// Queues a copy of the packet, which lets callers pass a reply that lives on their stack. A client
// id that is no longer valid drops the reply silently.
void send_to(uint32 client_id, network_command_t &reply)
{
	if(!socket_list_t::is_valid_client_id(client_id)) {
		return;
	}
	reply.prepare_to_send();
	socket_list_t::get_client(client_id).send_queue_append(reply.copy_packet());
}

} // namespace


nwc_service_t::nwc_service_t(uint32 service_, uint32 number_, const char *text_) :
	network_command_t(NWC_SERVICE),
	service(service_),
	number(number_),
	text(text_)
{
}


// The entries of a received client list were allocated one by one and belong to this command, so
// they go before the vector that holds their pointers.
nwc_service_t::~nwc_service_t()
{
	if(client_list) {
		for(socket_info_t *entry : *client_list) {
			delete entry;
		}
		delete client_list;
	}
	delete ban_list;
}


// Decides whether a string follows the two numbers in the packet. Sender and receiver both derive
// the layout from this, so a change here changes the protocol on both sides.
bool nwc_service_t::has_text() const
{
	switch(service) {
		case SRV_LOGIN: case SRV_BAN_IP: case SRV_UNBAN_IP: case SRV_ADMIN_MSG:
		case SRV_GET_COMPANY_LIST: case SRV_GET_COMPANY_INFO:
			return true;
		default:
			return false;
	}
}


// The service must be transferred first, since on loading its value selects what the rest of the
// packet holds. A list answer carries no data of its own when sent: the live socket list or ban
// list is written directly.
void nwc_service_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_long(service);
	packet->rdwr_long(number);
	if(has_text()) {
		packet->rdwr_str(text);
	}
	else if(service == SRV_GET_CLIENT_LIST) {
		if(packet->is_loading() && client_list == nullptr) {
			client_list = new vector_tpl<socket_info_t *>();
		}
		socket_list_t::rdwr(packet, packet->is_loading() ? client_list : nullptr);
	}
	else if(service == SRV_GET_BLACK_LIST) {
		if(packet->is_loading()) {
			// A received ban list goes into the command's own object, so reading an answer leaves
			// the global blacklist of this process alone.
			if(ban_list == nullptr) {
				ban_list = new address_list_t();
			}
			ban_list->rdwr(packet);
		}
		else {
			blacklist.rdwr(packet);
		}
	}
}


void nwc_service_t::answer(uint32 client_id, nwc_service_t &reply) const
{
	send_to(client_id, reply);
}


void nwc_service_t::login(uint32 c)
{
	socket_info_t &info = socket_list_t::get_client(c);
	// This comes before the password is looked at, so even a correct login is ignored while a
	// refusal is still waiting.
	if(login_answer_pending(c)) {
		// One guess per wait.
		dbg->warning("nwc_service_t::execute", "client %d (%s) logs in again before its answer", (int)c, info.address.get_str());
		return;
	}
	const char *secret = env_t::server_admin_pw.c_str();
	const char *given = text.c_str();
	// With no administration password configured, or an empty one, no login succeeds, whatever the
	// client sends.
	if(secret && *secret && given && password_matches(given, secret)) {
		socket_list_t::change_state(c, socket_info_t::admin);
		// A correct login clears the count, so the next mistake from this address waits 250 ms
		// again.
		login_failures(info.address) = 0;
		dbg->message("nwc_service_t::execute", "client %d (%s) logged in for administration", (int)c, info.address.get_str());
		nwc_service_t reply(SRV_LOGIN, c);
		answer(c, reply);
		return;
	}
	uint32 &failures = login_failures(info.address);
	failures++;
	const uint32 delay = wrong_login_delay(failures);
	dbg->warning("nwc_service_t::execute", "failed administration login from client %d at %s, answer in %u ms",
		(int)c, info.address.get_str(), (unsigned)delay);
	// Nothing is sent now; send_due_answers delivers the refusal once the time has come, and the
	// server does not block meanwhile.
	delayed_login_answers.append(delayed_login_answer_t{ c, info.socket, dr_time() + delay });
}


void nwc_service_t::send_due_answers()
{
	const uint32 now = dr_time();
	for(uint32 i = 0; i < delayed_login_answers.get_count();) {
		// Copied, because the entry is removed before its values are used.
		const delayed_login_answer_t d = delayed_login_answers[i];
		// The signed difference stays right when the millisecond clock wraps around: with due at 5
		// and now at 0xFFFFFFFB it is -10, so the answer still waits. Comparing the two values
		// directly would send it early.
		if((sint32)(now - d.due) < 0) {
			i++;
			continue;
		}
		// The index is not advanced here, because another entry not yet examined moves into this
		// place.
		delayed_login_answers.remove_at(i);
		// Only to the connection that asked: an entry reused meanwhile
		// belongs to someone else.
		if(socket_list_t::is_valid_client_id(d.client_id)) {
			const socket_info_t &info = socket_list_t::get_client(d.client_id);
			if(info.is_active() && info.socket == d.socket) {
				nwc_service_t reply(SRV_LOGIN, 0);
				send_to(d.client_id, reply);
			}
		}
	}
}


void nwc_service_t::reset_backoff()
{
	wrong_logins.clear();
	delayed_login_answers.clear();
	announced_once = false;
	last_announce_request = 0;
}


void nwc_service_t::kick(uint32 c, bool ban)
{
	// The number comes from outside: it must name an entry.
	if(!socket_list_t::is_valid_client_id(number)) {
		return;
	}
	socket_info_t &target = socket_list_t::get_client(number);
	if(!target.is_active() || target.socket == -1 || target.state == socket_info_t::server) {
		return;
	}
	// Taken as a copy before any removal, since target refers to the list entry that remove_client
	// works on.
	const net_address_t address = target.address;
	if(target.state == socket_info_t::playing) {
		socket_list_t::remove_client(target.socket);
	}
	if(!ban || address.get_ip() == 0) {
		return;
	}
	for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
		socket_info_t &other = socket_list_t::get_client(i);
		// Never the listening sockets, nor the administrator's own
		// connection.
		if(i == c || !other.is_active() || other.state == socket_info_t::server || other.socket == -1) {
			continue;
		}
		if(other.address.get_ip() == address.get_ip() && !other.address.is_ipv6()) {
			socket_list_t::remove_client(other.socket);
		}
	}
	// The full mask limits the ban to this single address.
	blacklist.append(net_address_t(address.get_ip(), 0xFFFFFFFFu));
}


// Asks for a synchronisation at the next sync step under a new map counter. In a running game
// network_send_all takes over the command. In a paused one it is carried out directly, and only
// when nobody is playing; there the command is still owned here and must be deleted.
void nwc_service_t::force_sync(karte_t *world)
{
	const uint32 new_map_counter = world->generate_new_map_counter();
	nwc_sync_t *sync = new nwc_sync_t(world->get_sync_steps() + 1, world->get_map_counter(), nwc_sync_t::NO_CLIENT, new_map_counter);
	if(!world->is_paused()) {
		network_send_all(sync, false, PLAYER_UNOWNED);
		return;
	}
	if(socket_list_t::get_playing_clients() == 0) {
		sync->do_command(world);
	}
	delete sync;
}


void nwc_service_t::unlock_company(karte_t *world, uint32 c)
{
	// Checked before the number is narrowed to 8 bits; otherwise 256 would turn into company 0.
	if(number >= PLAYER_UNOWNED) {
		return;
	}
	player_t *company = world->get_player((uint8)number);
	if(company == nullptr) {
		return;
	}
	const uint8 zero[pwd_hash_t::SIZE] = {};
	company->set_password_hash(zero);
	socket_list_t::unlock_player_all((uint8)number, true, c);
	company->unlock(true, false);
}


void nwc_service_t::remove_company(karte_t *world)
{
	if(number >= PLAYER_UNOWNED) {
		return;
	}
	nwc_chg_player_t *request = new nwc_chg_player_t(world->get_sync_steps(), world->get_map_counter(), 3, (uint8)number, 0, false);
	request->prepare_to_send();
	// The request is marked as the server's own, as it does not come from a client's connection.
	request->get_packet()->sent_by_server();
	// A request held while a join is pending belongs to the held queue.
	if(request->network_broadcast_world_command_t::execute(world)) {
		delete request;
	}
}


std::string nwc_service_t::company_text(karte_t *world, uint32 only)
{
	cbuffer_t buf;
	// Any number outside the companies selects all of them, so SRV_GET_COMPANY_INFO with such a
	// number answers like the list.
	const bool one = only < PLAYER_UNOWNED;
	for(uint8 nr = 0; nr < PLAYER_UNOWNED; nr++) {
		if(one && nr != only) {
			continue;
		}
		const player_t *company = world->get_player(nr);
		if(company == nullptr) {
			continue;
		}
		buf.printf("Company #%d: %s\n", (int)nr, company->get_name());
		buf.printf("    Password: %sset\n", pwd_hash_t(company->get_password_hash()).empty() ? "NOT " : "");
		if(const connection_info_t *creator = nwc_chg_player_t::get_company_creator(nr)) {
			buf.printf("    founded by %s at %s\n", creator->nickname.c_str() ? creator->nickname.c_str() : "",
				creator->address.get_str());
		}
		for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
			const socket_info_t &info = socket_list_t::get_client(i);
			if(info.is_active() && info.is_player_unlocked(nr)) {
				buf.printf("    unlocked for [%d] %s at %s\n", (int)i, info.nickname.c_str() ? info.nickname.c_str() : "",
					info.address.get_str());
			}
		}
		const vector_tpl<connection_info_t> &played = nwc_chg_player_t::get_company_active_clients(nr);
		const uint32 n = played.get_count();
		for(uint32 i = 0; i < n; i++) {
			// In the overview of all companies, seven players appear as four names and "3 more".
			// Exactly five are written out, since a line for the last one would save no space.
			if(!one && i == 4 && n > 5) {
				buf.printf("    .. and %d more.\n", (int)(n - 4));
				break;
			}
			buf.printf("    played by %s at %s\n", played[i].nickname.c_str() ? played[i].nickname.c_str() : "",
				played[i].address.get_str());
		}
	}
	std::string result = buf.get_str();
	// The cut is made by length alone and may fall in the middle of a line.
	if(result.size() > MAX_COMPANY_TEXT) {
		result.resize(MAX_COMPANY_TEXT);
	}
	return result;
}


// Serves a request on the server. The order of the checks matters: the sender must still be a
// known client before its entry is read, and login comes before the administrator check because it
// is the one service open to others. Requests that are refused or ignored also return true.
bool nwc_service_t::execute(karte_t *world)
{
	if(!env_t::server || service > SRV_REMOVE_COMPANY) {
		return true;
	}
	const uint32 c = socket_list_t::get_client_id(get_sender());
	if(!socket_list_t::is_valid_client_id(c)) {
		return true;
	}
	socket_info_t &info = socket_list_t::get_client(c);
	if(service == SRV_LOGIN) {
		login(c);
		return true;
	}
	if(info.state != socket_info_t::admin) {
		dbg->warning("nwc_service_t::execute", "service %u from client %d (%s) without login ignored",
			(unsigned)service, (int)c, info.address.get_str());
		return true;
	}

	switch(service) {
		case SRV_ANNOUNCE: {
			const uint32 now = dr_time();
			// Unsigned subtraction keeps the interval right across a clock wrap. After an
			// announcement at 100000, a request at 130000 is refused and one at 160000 is served;
			// a refused request does not restart the interval.
			if(announced_once && now - last_announce_request < ANNOUNCE_MIN_INTERVAL_MS) {
				dbg->warning("nwc_service_t::execute", "announcement asked again too soon");
				break;
			}
			announced_once = true;
			last_announce_request = now;
			world->announce_server(0);
			break;
		}
		case SRV_GET_CLIENT_LIST:
		case SRV_GET_BLACK_LIST: {
			// The reply is left without a list, because its rdwr writes the server's current one
			// when the packet is prepared.
			nwc_service_t reply(service, 0);
			answer(c, reply);
			break;
		}
		case SRV_KICK_CLIENT:
		case SRV_BAN_CLIENT:
			kick(c, service == SRV_BAN_CLIENT);
			break;
		case SRV_BAN_IP:
		case SRV_UNBAN_IP: {
			if(text.c_str() == nullptr) {
				break;
			}
			const net_address_t address(text.c_str());
			if(address.is_ipv6() || address.get_ip() == 0) {
				break;
			}
			if(service == SRV_BAN_IP) {
				blacklist.append(address);
			}
			else {
				for(uint32 i = 0; i < blacklist.get_count(); i++) {
					if(blacklist[i] == address) {
						blacklist.remove_at(i);
						break;
					}
				}
			}
			break;
		}
		case SRV_ADMIN_MSG: {
			if(text.c_str() == nullptr) {
				break;
			}
			network_send_all(new nwc_chat_t(text.c_str(), 1, "Admin", nullptr), true, PLAYER_UNOWNED);
			// The first message was handed over to network_send_all, so the server's own display
			// uses a second one.
			nwc_chat_t here(text.c_str(), 1, "Admin", nullptr);
			here.add_message(world);
			const char *fields[] = { "adminmsg", text.c_str() };
			chat_log_line(fields, 2);
			break;
		}
		case SRV_SHUTDOWN:
			world->stop(true);
			break;
		case SRV_FORCE_SYNC:
			force_sync(world);
			break;
		case SRV_GET_COMPANY_LIST:
		case SRV_GET_COMPANY_INFO: {
			const uint32 only = service == SRV_GET_COMPANY_INFO ? number : PLAYER_UNOWNED;
			nwc_service_t reply(service, number, company_text(world, only).c_str());
			answer(c, reply);
			break;
		}
		case SRV_UNLOCK_COMPANY:
			unlock_company(world, c);
			break;
		case SRV_REMOVE_COMPANY:
			remove_company(world);
			break;
		default:
			break;
	}
	return true;
}

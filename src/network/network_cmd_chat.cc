// Nicknames, chat and the server's notices of clients coming and going.

#include "network_cmd_chat.h"

#include <string.h>

#include "network.h"
#include "network_cmd_ingame.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelmesg.h"
#include "../kelworld.h"
#include "../keltool.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/csv.h"
#include "../utils/log.h"
#include "../utils/palette.h"

namespace {

// Every text that may be null passes through here before it reaches a %s, because printing a null
// pointer with %s is undefined.
const char *text_or_null(const char *text)
{
	return text ? text : "(null)";
}

// The chat message type of the news list, and the same for this instance
// only.
const uint16 CHAT_TYPE = message_t::news_chat;
const uint16 LOCAL_CHAT_TYPE = message_t::news_chat | message_t::news_local_bit;
// The colour of lines written without a company.
const uint8 NO_COMPANY_COLOUR = 215;

// The server itself is entry 0 of the socket list, so its own player is reached directly instead
// of through a send queue.
bool is_entry_of_server_player(uint32 client_id)
{
	return client_id == 0;
}

// The company a chat line names, or null: numbers above 14 and empty slots
// name none.
player_t *chat_company(karte_t *world, sint8 player_nr)
{
	// The sign test comes before the cast: -1 would otherwise turn into 255 as uint8.
	return player_nr >= 0 && player_nr < PLAYER_UNOWNED ? world->get_player((uint8)player_nr) : nullptr;
}

} // namespace


// Writes one CSV record to the log. count must match the array's length; a null field is allowed
// and is written as (null).
void chat_log_line(const char *const *fields, int count)
{
	CSV_t csv;
	for(int i = 0; i < count; i++) {
		// Peer texts: one log line each, whatever they hold.
		csv.add_field(log_safe_text(fields[i]).c_str());
	}
	// The record is passed as an argument and not as the format, so a percent sign in a peer's
	// text stays plain text.
	dbg->warning("__ChatLog__", "%s", csv.get_str());
}


// --- nicknames --------------------------------------------------------------------

nwc_nick_t::nwc_nick_t(const char *nickname_) :
	network_command_t(NWC_NICK),
	nickname(nickname_)
{
}


void nwc_nick_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_str(nickname);
}


// Mends nickname in place, then tests the mended text against the other names, so two names that
// differ only in replaced bytes still collide. False means that the name was null, taken or
// reserved and that nickname now holds the fallback, such as Client#3 for entry 3. A name that was
// only mended still gives true.
bool nwc_nick_t::make_unique(uint32 client_id)
{
	if(nickname) {
		// A name is drawn and logged as it stands: no control character
		// may forge a line or move the cursor.
		const std::string mended = without_control_characters(nickname);
		if(mended != nickname.c_str()) {
			dbg->warning("nwc_nick_t", "nickname of client %u mended: %s", (unsigned)client_id, log_safe_text(nickname).c_str());
			nickname = mended.c_str();
		}
	}
	bool usable = nickname != nullptr;
	bool others = false;
	for(uint32 i = 0; usable && i < socket_list_t::get_count(); i++) {
		if(i == client_id) {
			continue;
		}
		const socket_info_t &entry = socket_list_t::get_client(i);
		// Entry 0 counts whatever its state, since it stands for the server's player; other
		// entries hold a name against newcomers only while they are playing.
		if(i != 0 && entry.state != socket_info_t::playing) {
			continue;
		}
		others = true;
		if(entry.nickname && strcmp(entry.nickname, nickname) == 0) {
			usable = false;
		}
	}
	// For a client, entry 0 is always among the others, so Admin is refused. The server's own
	// entry may use it as long as no client is playing.
	if(usable && others && strcmp(nickname, "Admin") == 0) {
		usable = false;
	}
	if(!usable) {
		cbuffer_t name;
		name.printf("Client#%u", (unsigned)client_id);
		nickname = name.get_str();
	}
	return usable;
}


// On a client the received name is taken over unchanged. On the server it is a request:
// make_unique() may rewrite nickname, and only a true result goes on to server_tools(), so a
// refused name leaves the socket entry as it was.
bool nwc_nick_t::execute(karte_t *world)
{
	if(!env_t::server) {
		// The server decided this name.
		env_t::nickname = nickname ? nickname.c_str() : "(null)";
		return true;
	}
	const uint32 client = socket_list_t::get_client_id(get_sender());
	if(!socket_list_t::is_valid_client_id(client)) {
		return true;
	}
	if(make_unique(client)) {
		server_tools(world, client, WHAT_RENAMED, nickname);
	}
	return true;
}


// Builds the notice text for one event, writes the matching chat log record and sends the text as
// a message tool command. For a rename it also updates the socket entry and tells the client its
// new name.
void nwc_nick_t::server_tools(karte_t *world, uint32 client_id, uint8 what, const char *nickname)
{
	if(!socket_list_t::is_valid_client_id(client_id)) {
		return;
	}
	socket_info_t &info = socket_list_t::get_client(client_id);
	cbuffer_t buf;
	// The tool's parameter begins with the message type as a number and a comma; the translated
	// sentence is appended after it.
	buf.printf("%d,", (int)message_t::news_local_bit);
	// One text serves all recipients, so it is translated here with the language from the world's
	// settings.
	const int lang = world->get_settings().get_name_language_id();
	cbuffer_t id_text;
	id_text.printf("%u", (unsigned)client_id);
	switch(what) {
		case WHAT_JOINED: {
			buf.printf(translator::translate("Welcome, %s!", lang), text_or_null(info.nickname));
			const char *fields[] = { "connect", id_text.get_str(), info.address.get_str(), info.nickname };
			chat_log_line(fields, 4);
			break;
		}
		case WHAT_RENAMED: {
			// An unchanged name ends here, without notice, log record or answer to the client.
			if(nickname == nullptr || (info.nickname && strcmp(info.nickname, nickname) == 0)) {
				return;
			}
			// The socket entry's name goes away below: keep the old one.
			const plainstring old_name(info.nickname);
			const plainstring new_name(nickname);
			buf.printf(translator::translate("%s now known as %s.", lang), text_or_null(old_name), text_or_null(new_name));
			nwc_chg_player_t::rename_active_client(info.address, old_name, new_name);
			const char *fields[] = { "namechange", id_text.get_str(), info.address.get_str(), old_name, new_name };
			chat_log_line(fields, 5);
			info.nickname = new_name;
			if(client_id != 0) {
				nwc_nick_t told(new_name);
				// copy_packet() copies only what is already encoded, so the command must be
				// prepared first. The queue gets its own packet, as told ends with this block.
				told.prepare_to_send();
				info.send_queue_append(told.copy_packet());
			}
			else {
				// Entry 0 has no client to write to, so the server's own setting is changed
				// directly.
				env_t::nickname = new_name;
			}
			break;
		}
		case WHAT_LEFT: {
			// The world's step names no one: the entry still holds the name.
			const char *name = nickname ? nickname : info.nickname.c_str();
			buf.printf(translator::translate("%s has left.", lang), text_or_null(name));
			const char *fields[] = { "disconnect", id_text.get_str(), info.address.get_str(), name };
			chat_log_line(fields, 4);
			break;
		}
		default:
			return;
	}
	tool_t *tool = create_tool(SIMPLE_TOOL | TOOL_ADD_MESSAGE);
	// Without the tool only the notice is lost; a rename and its log record are already done.
	if(tool == nullptr) {
		return;
	}
	tool->default_param = buf.get_str();
	network_send_server(new nwc_tool_t(nullptr, tool, koord3d::invalid, 0, world->get_map_counter(), true));
	delete tool;
}


// Can be called repeatedly: the leave_announced flag limits each departed entry to one notice. The
// entry must keep its name and address until then, because both are read for the notice and the
// log.
void nwc_nick_t::announce_departures(karte_t *world)
{
	for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
		socket_info_t &entry = socket_list_t::get_client(i);
		if(entry.state == socket_info_t::has_left && !entry.leave_announced) {
			entry.leave_announced = true;
			server_tools(world, i, WHAT_LEFT, nullptr);
		}
	}
}


// --- chat -------------------------------------------------------------------------

nwc_chat_t::nwc_chat_t(const char *message_, sint8 player_nr_, const char *clientname_, const char *destination_) :
	network_command_t(NWC_CHAT),
	message(message_),
	player_nr(player_nr_),
	clientname(clientname_),
	destination(destination_)
{
}


// The order of the fields is the wire format, so reading and writing share this one sequence. The
// log line comes last so that on reading it shows the decoded values.
void nwc_chat_t::rdwr()
{
	network_command_t::rdwr();
	packet->rdwr_str(message);
	packet->rdwr_byte(player_nr);
	packet->rdwr_str(clientname);
	packet->rdwr_str(destination);
	dbg->warning("nwc_chat_t::rdwr", "rdwr message=%s plnr=%d clientname=%s destination=%s",
		log_safe_text(message).c_str(), (int)player_nr, log_safe_text(clientname).c_str(), log_safe_text(destination).c_str());
}


void nwc_chat_t::add_message(karte_t *world) const
{
	const player_t *company = chat_company(world, player_nr);
	// A company line carries the flag plus the company number, for example PLAYER_FLAG + 3 for
	// company 3, instead of a fixed colour from the table.
	const uint32 colour = company ? message_t::PLAYER_FLAG + company->get_player_nr()
	                              : (uint32)specialcolormap_all_day[NO_COMPANY_COLOUR];
	cbuffer_t text;
	uint16 type;
	// A destination marks a private line. Ann of company Rail writing hi to Bob gives "Ann <Rail>
	// --> Bob: hi"; without a destination it is "Ann <Rail>: hi", and without a company the
	// bracketed part is missing.
	if(destination) {
		if(company) {
			text.printf("%s <%s> --> %s: %s", text_or_null(clientname), company->get_name(), destination.c_str(), text_or_null(message));
		}
		else {
			text.printf("%s --> %s: %s", text_or_null(clientname), destination.c_str(), text_or_null(message));
		}
		type = LOCAL_CHAT_TYPE;
	}
	else {
		if(company) {
			text.printf("%s <%s>: %s", text_or_null(clientname), company->get_name(), text_or_null(message));
		}
		else {
			text.printf("%s: %s", text_or_null(clientname), text_or_null(message));
		}
		type = CHAT_TYPE;
	}
	// The line as shown, so that a log tells who saw which line.
	dbg->warning("nwc_chat_t::add_message", "shown: %s", log_safe_text(text.get_str()).c_str());
	world->get_message()->add_message(text.get_str(), koord::invalid, type, colour, NO_IMAGE);
}


// A client just shows the line. The server checks the company, builds a new command with the
// sender's registered name and passes that on, privately or to everyone; the received command
// itself is never forwarded.
bool nwc_chat_t::execute(karte_t *world)
{
	if(message == nullptr) {
		dbg->warning("nwc_chat_t::execute", "null message");
		return true;
	}
	if(!env_t::server) {
		add_message(world);
		return true;
	}
	const uint32 client = socket_list_t::get_client_id(get_sender());
	dbg->warning("nwc_chat_t::execute", "server, client id: %d", (int)client);
	if(!socket_list_t::is_valid_client_id(client)) {
		return true;
	}
	socket_info_t &info = socket_list_t::get_client(client);
	// A client may speak only for companies it has unlocked. With company 3 locked, 3 becomes
	// PLAYER_UNOWNED, and so does -1; the negative test must come first because the cast would
	// hide the sign. Numbers from PLAYER_UNOWNED upwards pass unchanged and name no company.
	if(player_nr < PLAYER_UNOWNED && (player_nr < 0 || !info.is_player_unlocked((uint8)player_nr))) {
		dbg->warning("nwc_chat_t::execute", "attempt to send message as locked company by client %d, redirecting to PLAYER_UNOWNED", (int)client);
		player_nr = PLAYER_UNOWNED;
	}
	// The sender is named as the server knows it, never as it wrote itself.
	nwc_chat_t *out = new nwc_chat_t(message, player_nr, info.nickname, destination);
	const player_t *company = chat_company(world, player_nr);
	const char *company_name = company ? company->get_name() : "";
	cbuffer_t id_text, nr_text;
	id_text.printf("%u", (unsigned)client);
	nr_text.printf("%d", (int)player_nr);

	if(destination) {
		// Encoded once before the loop, as each recipient's queue gets a copy of this packet.
		out->prepare_to_send();
		for(uint32 i = 0; i < socket_list_t::get_count(); i++) {
			socket_info_t &entry = socket_list_t::get_client(i);
			// The sender gets no copy back. Entry 0 is exempt from the playing test, so the
			// server's player can be addressed too.
			if(i == client || (i != 0 && entry.state != socket_info_t::playing)) {
				continue;
			}
			// The loop does not stop at a match; if no entry bears the name, nobody gets the line,
			// but it is still logged below.
			if(!entry.nickname || strcmp(entry.nickname, destination) != 0) {
				continue;
			}
			if(is_entry_of_server_player(i)) {
				// The server's own player reads it here; entry 0 is a
				// listening socket that nobody reads from.
				out->add_message(world);
			}
			else {
				entry.send_queue_append(out->copy_packet());
			}
		}
		// Only copies were queued, so the command is still owned here.
		delete out;
		const char *fields[] = { "private", id_text.get_str(), info.address.get_str(), info.nickname, nr_text.get_str(), company_name, destination, message };
		chat_log_line(fields, 8);
	}
	else {
		// Shown before the sending, because network_send_all() is handed the command and out is
		// not touched after that call.
		out->add_message(world);
		network_send_all(out, true, PLAYER_UNOWNED);
		const char *fields[] = { "chat", id_text.get_str(), info.address.get_str(), info.nickname, nr_text.get_str(), company_name, message };
		chat_log_line(fields, 7);
	}
	return true;
}

// The lockstep world commands: tool uses, checks, steps and company changes,
// and what the world needs of the join and password commands.

#include "network_cmd_ingame.h"

#include <string.h>

#include "network.h"
#include "network_packet.h"
#include "network_socket_list.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../keltool.h"
#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../ifc/script_results.h"
#include "../ifc/window_services.h"
#include "../player/kelplay.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

namespace {

// The tool that shows a scenario's refusal as an error on every instance.
const uint16 ERROR_MESSAGE_TOOL_ID = GENERAL_TOOL | TOOL_ERROR_MESSAGE;
// The tool that posts a news text on every instance.
const uint16 ADD_MESSAGE_TOOL_ID = SIMPLE_TOOL | TOOL_ADD_MESSAGE;
// What the sender of a tool command the server refused as damaged is told.
const char *const COMMAND_REFUSED_TEXT = "The server refused a damaged command.";

// Tools of the public service: without a scenario they always act as
// company 1, whatever company the request names.
bool is_public_service_tool(uint16 id)
{
	switch(id) {
		case GENERAL_TOOL | 0x0A:   // change city size
		case GENERAL_TOOL | 0x16:   // build house
		case GENERAL_TOOL | 0x17:   // build land chain
		case GENERAL_TOOL | 0x18:   // build city chain
		case GENERAL_TOOL | 0x19:   // build factory
		case GENERAL_TOOL | 0x1A:   // link factory
		case GENERAL_TOOL | 0x1D:   // add city car
		case SIMPLE_TOOL | 0x03:    // increase industry
		case SIMPLE_TOOL | 0x06:    // step year
		case SIMPLE_TOOL | 0x12:    // fill trees
			return true;
	}
	return false;
}

// Whether the client of a socket-list index has a company unlocked; an index
// that names no entry has nothing unlocked.
bool client_has_unlocked(uint32 client_id, uint8 player_nr)
{
	return client_id < socket_list_t::get_count() && socket_list_t::get_client(client_id).is_player_unlocked(player_nr);
}

bool scenario_running(const karte_t *world)
{
	const scenario_t *scen = world->get_scenario();
	return scen && scen->is_scripted();
}

}


// --- tool uses ------------------------------------------------------------------

nwc_tool_t::nwc_tool_t() :
	network_broadcast_world_command_t(),
	last_sync_step(0),
	player_nr(255),
	pos(koord3d::invalid),
	tool_id(0),
	wt(invalid_wt),
	init(false),
	tool_client_id(0),
	flags(0),
	callback_id(0),
	custom_data_length(0),
	tool(nullptr)
{
	id = NWC_TOOL;
}


nwc_tool_t::nwc_tool_t(player_t *player, tool_t *tool_in, koord3d pos_, uint32 sync_step_, uint32 map_counter_, bool init_) :
	network_broadcast_world_command_t(NWC_TOOL, sync_step_, map_counter_),
	last_sync_step(karte_t::world ? karte_t::world->get_sync_steps() : 0),
	player_nr(player ? karte_t::sp2num(player) : 255),
	pos(pos_),
	tool_id(tool_in->get_id()),
	wt((sint16)tool_in->get_waytype()),
	default_param(tool_in->get_default_param(player)),
	init(init_),
	tool_client_id(0),
	flags(tool_in->flags),
	callback_id(tool_in->callback_id),
	custom_data_length(0),
	tool(nullptr)
{
	if(karte_t::world) {
		last_checklist = karte_t::world->get_checklist_at(last_sync_step);
	}
	if(player) {
		memory_rw_t writer(custom_data, MAX_CUSTOM_DATA, true);
		tool_in->rdwr_custom_data(&writer);
		custom_data_length = writer.get_current_index();
	}
}


nwc_tool_t::nwc_tool_t(const nwc_tool_t &o, uint32 client_id) :
	network_broadcast_world_command_t(NWC_TOOL, o.sync_step, o.map_counter),
	last_sync_step(0),
	player_nr(o.player_nr),
	pos(o.pos),
	tool_id(o.tool_id),
	wt(o.wt),
	default_param(o.default_param),
	init(o.init),
	tool_client_id(client_id),
	flags(o.flags),
	callback_id(o.callback_id),
	custom_data_length(o.custom_data_length),
	tool(nullptr)
{
	memcpy(custom_data, o.custom_data, custom_data_length);
}


nwc_tool_t::~nwc_tool_t()
{
	delete tool;
}


void nwc_tool_t::rdwr()
{
	network_broadcast_world_command_t::rdwr();
	packet->rdwr_long(last_sync_step);
	last_checklist.rdwr(packet);
	packet->rdwr_byte(player_nr);
	// koord3d is packed: its fields go through locals.
	sint16 x = pos.x, y = pos.y;
	sint8 z = pos.z;
	packet->rdwr_short(x);
	packet->rdwr_short(y);
	packet->rdwr_byte(z);
	pos = koord3d(x, y, z);
	packet->rdwr_short(tool_id);
	packet->rdwr_short(wt);
	packet->rdwr_str(default_param);
	packet->rdwr_bool(init);
	packet->rdwr_long(tool_client_id);
	packet->rdwr_byte(flags);
	packet->rdwr_long(callback_id);
	if(packet->is_saving()) {
		memory_rw_t data(custom_data, custom_data_length, false);
		packet->append_tail(data);
	}
	else {
		// The rest of the packet; more than fits is clipped.
		memory_rw_t data(custom_data, MAX_CUSTOM_DATA, true);
		data.append_tail(*packet);
		custom_data_length = data.get_current_index();
	}
	dbg->warning("nwc_tool_t::rdwr", "rdwr id=%d client=%d plnr=%d pos=%s tool_id=%d defpar=%s init=%d flags=%d",
		(int)id, (int)tool_client_id, (int)player_nr, pos.get_str(), (int)tool_id,
		log_safe_text(default_param).c_str(), (int)init, (int)flags);
}


bool nwc_tool_t::ignore_old_events() const
{
	return tool_id == ADD_MESSAGE_TOOL_ID;
}


void nwc_tool_t::read_custom_data_into_tool()
{
	memory_rw_t reader(custom_data, custom_data_length, false);
	tool->rdwr_custom_data(&reader);
	// A command without custom data leaves the tool as it was made.
	custom_data_whole = custom_data_length == 0 || !reader.is_overflow();
}


bool nwc_tool_t::is_whole(const karte_t *world) const
{
	if(pos != koord3d::invalid && !world->is_within_grid_limits(pos.get_2d())) {
		return false;
	}
	return custom_data_whole && tool->is_custom_data_valid() && tool->is_default_param_valid();
}


bool nwc_tool_t::init_tool()
{
	delete tool;
	tool = create_tool(tool_id);
	if(tool == nullptr) {
		return false;
	}
	tool->default_param = default_param;
	read_custom_data_into_tool();
	return true;
}


network_broadcast_world_command_t *nwc_tool_t::clone(karte_t *world)
{
	if(!init_tool()) {
		return nullptr;
	}
	if(init ? tool->is_init_network_save() : tool->is_work_network_save()) {
		// Such uses run where they were made and never travel.
		return nullptr;
	}

	// The rights are those of the client whose connection delivered the
	// request, never what the request says of itself.
	const uint32 sender = socket_list_t::get_client_id(get_sender());
	if(sender != 0) {
		// A client may say only which keys were held; script calls and the
		// other marks belong to the server's own uses.
		flags &= (uint8)(TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL);
	}

	if(!(flags & TOOL_FLAG_NO_CHECK)) {
		const bool scenario = scenario_running(world);
		bool checked = false;
		if(!scenario && is_public_service_tool(tool_id)) {
			player_nr = 1;
		}
		if(player_nr >= PLAYER_UNOWNED) {
			// Only the add-message tool may act for nobody: any other use
			// without a company would pass no rights check at all.
			if(tool_id != ADD_MESSAGE_TOOL_ID) {
				dbg->warning("nwc_tool_t::clone", "client %d not allowed to act as player %d", (int)sender, (int)player_nr);
				return nullptr;
			}
			player_nr = PLAYER_UNOWNED;
			checked = !scenario;
		}
		else if(world->get_player(player_nr) == nullptr) {
			dbg->warning("nwc_tool_t::clone", "client %d not allowed to act as player %d: no such company", (int)sender, (int)player_nr);
			return nullptr;
		}
		else {
			if(!client_has_unlocked(sender, player_nr)) {
				if(tool_id == ADD_MESSAGE_TOOL_ID) {
					player_nr = PLAYER_UNOWNED;
					checked = !scenario;
				}
				else {
					dbg->warning("nwc_tool_t::clone", "client %d not allowed to act as player %d", (int)sender, (int)player_nr);
					return nullptr;
				}
			}
		}
		if(scenario && !checked) {
			scenario_t *scen = world->get_scenario();
			player_t *player = world->get_player(player_nr);
			if(!scen->is_tool_allowed(player, tool_id, wt)) {
				dbg->warning("nwc_tool_t::clone", "tool_id=%d  wt=%d tool not allowed", (int)tool_id, (int)wt);
				if(callback_id == 0) {
					return nullptr;
				}
				// A script waits for this use: it hears of the refusal as in
				// a single game (the empty text), through the error tool that
				// every instance runs alike.
				nwc_tool_t *copy = new nwc_tool_t(*this, sender);
				copy->tool_id = ERROR_MESSAGE_TOOL_ID;
				copy->default_param = "";
				copy->custom_data_length = 0;
				copy->last_sync_step = world->get_sync_steps();
				copy->last_checklist = world->get_checklist_at(copy->last_sync_step);
				return copy;
			}
			if(!init) {
				if(const char *err = scen->is_work_allowed_here(player, tool_id, wt, pos)) {
					nwc_tool_t *copy = new nwc_tool_t(*this, sender);
					copy->tool_id = ERROR_MESSAGE_TOOL_ID;
					copy->default_param = err;
					copy->last_sync_step = world->get_sync_steps();
					copy->last_checklist = world->get_checklist_at(copy->last_sync_step);
					dbg->warning("nwc_tool_t::clone", "send sync_steps=%d  tool_id=%d  error=%s",
						(int)copy->last_sync_step, (int)tool_id, err);
					return copy;
				}
			}
		}
	}

	if(!is_whole(world)) {
		// Refused before it runs anywhere: only the sender's company hears
		// of it, through the error tool that every instance runs alike.
		dbg->warning("nwc_tool_t::clone", "client %d: tool_id=%d at %s refused: damaged parameter, custom data or position",
			(int)sender, (int)tool_id, pos.get_str());
		nwc_tool_t *copy = new nwc_tool_t(*this, sender);
		copy->tool_id = ERROR_MESSAGE_TOOL_ID;
		copy->default_param = COMMAND_REFUSED_TEXT;
		copy->init = false;
		copy->pos = koord3d::invalid;
		copy->custom_data_length = 0;
		copy->last_sync_step = world->get_sync_steps();
		copy->last_checklist = world->get_checklist_at(copy->last_sync_step);
		return copy;
	}

	if(player_nr < PLAYER_UNOWNED && socket_list_t::is_valid_client_id(sender)) {
		nwc_chg_player_t::add_company_active_client(player_nr, connection_info_t(socket_list_t::get_client(sender)));
	}
	nwc_tool_t *copy = new nwc_tool_t(*this, sender);
	copy->last_sync_step = world->get_sync_steps();
	copy->last_checklist = world->get_checklist_at(copy->last_sync_step);
	dbg->warning("nwc_tool_t::clone", "send sync_steps=%d  tool_id=%d %s",
		(int)copy->last_sync_step, (int)tool_id, init ? "init" : "work");
	return copy;
}


void nwc_tool_t::do_command(karte_t *world)
{
	if(tool == nullptr && !init_tool()) {
		// The server approves no id that names no tool; an instance that
		// still cannot make it skips the use.
		dbg->warning("nwc_tool_t::do_command", "no tool for id %d", (int)tool_id);
		return;
	}
	dbg->message("nwc_tool_t::do_command", "steps %d tool_id %d %s", (int)get_sync_step(), (int)tool_id, init ? "init" : "work");

	player_t *player = player_nr < PLAYER_UNOWNED ? world->get_player(player_nr) : nullptr;
	bool init_ok = true;
	if(!init) {
		tool->flags = 0;
		init_ok = tool->init(player);
	}
	// Init may not spoil what the command carries.
	read_custom_data_into_tool();
	if(!is_whole(world)) {
		// The server refuses such a command; one that still arrives is
		// skipped alike on every instance.
		dbg->warning("nwc_tool_t::do_command", "tool_id=%d at %s skipped: damaged parameter, custom data or position", (int)tool_id,
			pos.get_str());
		if(script_results_t *waiting = tool_client_id == network_get_client_id() && callback_id != 0 ? script_results_t::get() : nullptr) {
			waiting->tell_return_value(callback_id, COMMAND_REFUSED_TEXT);
		}
		return;
	}
	const bool issuer = tool_client_id == network_get_client_id();
	tool->flags = issuer ? (uint8)(flags | TOOL_FLAG_LOCAL) : (uint8)(flags & ~TOOL_FLAG_LOCAL);
	dbg->message("nwc_tool_t::do_command", "id=%d init=%d defpar=%s flag=%d",
		(int)(tool_id & 0xFFF), (int)init, log_safe_text(default_param).c_str(), (int)tool->flags);

	script_results_t *const waiting = issuer && callback_id != 0 ? script_results_t::get() : nullptr;
	if(init) {
		const bool result = tool->init(player);
		if(waiting) {
			waiting->tell_return_value(callback_id, result);
		}
	}
	else if(init_ok) {
		if(tool_t *selected = world->get_tool(world->get_active_player_nr())) {
			if(two_click_tool_t *two = dynamic_cast<two_click_tool_t *>(selected)) {
				if(two->remove_preview_necessary()) {
					two->cleanup(true);
				}
			}
		}
		const char *err = tool->work(player, pos);
		if(issuer && callback_id == 0 && player) {
			player->tell_tool_result(tool, pos, err);
		}
		if(err) {
			dbg->warning("nwc_tool_t::do_command", "failed with '%s'", err);
		}
		tool->exit(player);
		if(waiting) {
			waiting->tell_return_value(callback_id, err);
		}
	}
	else if(waiting) {
		waiting->tell_return_value(callback_id, "Init was not succesfull, returned false.");
	}
}


// --- checks -------------------------------------------------------------------

void nwc_check_t::rdwr()
{
	network_world_command_t::rdwr();
	server_checklist.rdwr(packet);
	packet->rdwr_long(server_sync_step);
	if(packet->is_loading() && env_t::server) {
		// Checks travel from the server only.
		packet->set_failed();
		return;
	}
	// The debugging digest follows every field, so that a client without
	// the switch reads past it.
	if(packet->is_saving()) {
		if(network_world_digest_t::is_enabled()) {
			if(const network_world_digest_t::summary_t *own = network_world_digest_t::recorded(server_sync_step)) {
				server_digest = *own;
			}
		}
		server_digest.rdwr(packet, 0);
	}
	else if(network_world_digest_t::is_enabled() && !packet->has_failed()) {
		const uint32 at = packet->get_current_index();
		server_digest.rdwr(packet, packet->get_size() > at ? packet->get_size() - at : 0);
		server_digest.sync_step = server_sync_step;
	}
}


// --- company changes ------------------------------------------------------------

void nwc_chg_player_t::rdwr()
{
	network_broadcast_world_command_t::rdwr();
	packet->rdwr_byte(cmd);
	packet->rdwr_byte(player_nr);
	packet->rdwr_short(param);
	packet->rdwr_bool(scripted_call);
}


namespace {

connection_info_t *company_creator[PLAYER_UNOWNED];
vector_tpl<connection_info_t> company_active_clients[PLAYER_UNOWNED];

}


nwc_chg_player_t::~nwc_chg_player_t()
{
	delete pending_company_creator;
}


namespace {
bool has_password(const player_t *player);
}


network_broadcast_world_command_t *nwc_chg_player_t::clone(karte_t *world)
{
	const uint32 sender = socket_list_t::get_client_id(get_sender());
	// Only the server's own scripts make scripted calls: the right to act
	// for the public company comes from the sender's unlocked companies.
	if(sender != 0) {
		scripted_call = false;
	}
	const bool public_unlocked = client_has_unlocked(sender, 1) || scripted_call;
	if(cmd == karte_t::PLAYER_CMD_REMOVE) {
		// Removing a company ends its lines, vehicles and money: only for
		// whoever may act for it or administers the server, and for the
		// public company's right while the company has no password. A
		// password keeps the company from the public right here as it does
		// from unlocking.
		const bool admin = sender == 0
			|| (socket_list_t::is_valid_client_id(sender) && socket_list_t::get_client(sender).state == socket_info_t::admin);
		const bool own = client_has_unlocked(sender, player_nr);
		const bool locked_by_password = player_nr < PLAYER_UNOWNED && has_password(world->get_player(player_nr));
		if(!admin && !own && (locked_by_password || !public_unlocked)) {
			dbg->warning("nwc_chg_player_t::clone", "client %d may not remove company %d%s", (int)sender, (int)player_nr,
				locked_by_password ? ", which a password protects" : "");
			return nullptr;
		}
	}
	if(!world->change_player_tool(cmd, player_nr, param, public_unlocked, false)) {
		return nullptr;
	}
	nwc_chg_player_t *copy = new nwc_chg_player_t(sync_step, map_counter, cmd, player_nr, param, false);
	if(cmd == karte_t::PLAYER_CMD_CREATE && socket_list_t::is_valid_client_id(sender)) {
		copy->pending_company_creator = new connection_info_t(socket_list_t::get_client(sender));
		dbg->warning("nwc_chg_player_t::clone", "pending_company_creator for %d is set to %s/%s", (int)player_nr,
			copy->pending_company_creator->address.get_str(),
			copy->pending_company_creator->nickname ? copy->pending_company_creator->nickname.c_str() : "(null)");
	}
	return copy;
}


void nwc_chg_player_t::do_command(karte_t *world)
{
	world->change_player_tool(cmd, player_nr, param, true, true);
	if(env_t::server && cmd == karte_t::PLAYER_CMD_CREATE && player_nr < PLAYER_UNOWNED) {
		delete company_creator[player_nr];
		company_creator[player_nr] = pending_company_creator;
		pending_company_creator = nullptr;
		if(const connection_info_t *c = company_creator[player_nr]) {
			dbg->warning("nwc_chg_player_t::do_command", "company_creator for %d is set to %s/%s", (int)player_nr,
				c->address.get_str(), c->nickname ? c->nickname.c_str() : "(null)");
		}
	}
	if(env_t::server && (cmd == karte_t::PLAYER_CMD_CREATE || cmd == karte_t::PLAYER_CMD_REMOVE)) {
		// The new company has no password, and a freed slot none either.
		socket_list_t::unlock_player_all(player_nr, true, socket_list_t::get_count());
	}
	window_services().update_company_list();
}


void nwc_chg_player_t::company_removed(uint8 player_nr)
{
	if(player_nr >= PLAYER_UNOWNED) {
		return;
	}
	delete company_creator[player_nr];
	company_creator[player_nr] = nullptr;
	company_active_clients[player_nr].clear();
}


const connection_info_t *nwc_chg_player_t::get_company_creator(uint8 player_nr)
{
	return player_nr < PLAYER_UNOWNED ? company_creator[player_nr] : nullptr;
}


vector_tpl<connection_info_t> &nwc_chg_player_t::get_company_active_clients(uint8 player_nr)
{
	KEL_ASSERT(player_nr < PLAYER_UNOWNED, "active clients of a company slot");
	return company_active_clients[player_nr];
}


void nwc_chg_player_t::add_company_active_client(uint8 player_nr, const connection_info_t &info)
{
	if(player_nr < PLAYER_UNOWNED && !company_active_clients[player_nr].is_contained(info)) {
		company_active_clients[player_nr].append(info);
	}
}


void nwc_chg_player_t::rename_active_client(const net_address_t &address, const char *old_name, const char *new_name)
{
	connection_info_t old_info;
	old_info.address = address;
	old_info.nickname = old_name;
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		for(uint32 j = 0; j < company_active_clients[i].get_count(); j++) {
			if(company_active_clients[i][j] == old_info) {
				company_active_clients[i][j].nickname = new_name;
			}
		}
	}
}


void nwc_chg_player_t::reset_company_records()
{
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		company_removed(i);
	}
}


// --- passwords ------------------------------------------------------------------

namespace {

const uint8 ZERO_HASH[20] = {};

// Compares two hashes in time that does not depend on where they differ.
bool hashes_equal(const uint8 *a, const uint8 *b)
{
	uint8 diff = 0;
	for(int i = 0; i < 20; i++) {
		diff = (uint8)(diff | (a[i] ^ b[i]));
	}
	return diff == 0;
}

bool has_password(const player_t *player)
{
	return player && !hashes_equal(player->get_password_hash(), ZERO_HASH);
}

// Wrong hashes are answered later and later: per connection and per
// address, so that reconnecting does not start afresh.
const uint32 FIRST_WRONG_HASH_DELAY_MS = 250;
const uint32 MAX_WRONG_HASH_DELAY_MS = 32000;

struct wrong_hashes_t
{
	net_address_t address;
	uint32 count;
};
vector_tpl<wrong_hashes_t> wrong_hashes_by_address;
// Per client id.
vector_tpl<uint32> wrong_hashes_by_client;

struct delayed_answer_t
{
	uint32 client_id;
	uint32 due;
	uint32 delay;
};
vector_tpl<delayed_answer_t> delayed_answers;

uint32 &address_failures(const net_address_t &address)
{
	for(uint32 i = 0; i < wrong_hashes_by_address.get_count(); i++) {
		wrong_hashes_t &w = wrong_hashes_by_address[i];
		if(w.address.get_ip() == address.get_ip() && w.address.is_ipv6() == address.is_ipv6()) {
			return w.count;
		}
	}
	wrong_hashes_by_address.append(wrong_hashes_t{ address, 0 });
	return wrong_hashes_by_address.back().count;
}

uint32 &client_failures(uint32 client_id)
{
	while(wrong_hashes_by_client.get_count() <= client_id) {
		wrong_hashes_by_client.append(0);
	}
	return wrong_hashes_by_client[client_id];
}

uint32 wrong_hash_delay(uint32 failures)
{
	uint32 delay = FIRST_WRONG_HASH_DELAY_MS;
	for(uint32 i = 1; i < failures && delay < MAX_WRONG_HASH_DELAY_MS; i++) {
		delay *= 2;
	}
	return delay < MAX_WRONG_HASH_DELAY_MS ? delay : MAX_WRONG_HASH_DELAY_MS;
}

const delayed_answer_t *delayed_answer_of(uint32 client_id)
{
	for(uint32 i = 0; i < delayed_answers.get_count(); i++) {
		if(delayed_answers[i].client_id == client_id) {
			return &delayed_answers[i];
		}
	}
	return nullptr;
}

// The public company opens every other one only while it is protected
// itself; an operator who leaves it open is told so.
void warn_unprotected_public_company(karte_t *world)
{
	if(has_password(world->get_player(1))) {
		return;
	}
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		if(i != 1 && has_password(world->get_player(i))) {
			dbg->warning("nwc_auth_player_t", "the public company has no password while company %d has one", (int)i);
			return;
		}
	}
}

} // namespace


nwc_auth_player_t::nwc_auth_player_t() :
	network_command_t(NWC_AUTH_PLAYER),
	player_nr(255),
	unlock(0)
{
	memset(hash, 0, sizeof(hash));
}


nwc_auth_player_t::nwc_auth_player_t(uint8 player_nr_, const uint8 (&hash_)[20]) :
	network_command_t(NWC_AUTH_PLAYER),
	player_nr(player_nr_),
	unlock(0)
{
	memcpy(hash, hash_, sizeof(hash));
}


nwc_auth_player_t::nwc_auth_player_t(uint16 unlock_) :
	network_command_t(NWC_AUTH_PLAYER),
	player_nr(255),
	unlock(unlock_)
{
	memset(hash, 0, sizeof(hash));
}


void nwc_auth_player_t::rdwr()
{
	network_command_t::rdwr();
	for(uint8 &b : hash) {
		packet->rdwr_byte(b);
	}
	packet->rdwr_byte(player_nr);
	packet->rdwr_short(unlock);
}


void nwc_auth_player_t::send_answer(uint32 client_id)
{
	if(!socket_list_t::is_valid_client_id(client_id)) {
		return;
	}
	socket_info_t &info = socket_list_t::get_client(client_id);
	nwc_auth_player_t answer(info.player_unlocked);
	answer.prepare_to_send();
	info.send_queue_append(answer.copy_packet());
}


void nwc_auth_player_t::send_due_answers()
{
	const uint32 now = dr_time();
	for(uint32 i = 0; i < delayed_answers.get_count();) {
		const delayed_answer_t d = delayed_answers[i];
		if((sint32)(now - d.due) >= 0) {
			delayed_answers.remove_at(i);
			if(socket_list_t::is_valid_client_id(d.client_id) && socket_list_t::get_client(d.client_id).is_active()) {
				send_answer(d.client_id);
			}
		}
		else {
			i++;
		}
	}
}


uint32 nwc_auth_player_t::get_answer_delay(uint32 client_id)
{
	const delayed_answer_t *d = delayed_answer_of(client_id);
	return d ? d->delay : 0;
}


void nwc_auth_player_t::reset_backoff()
{
	wrong_hashes_by_address.clear();
	wrong_hashes_by_client.clear();
	delayed_answers.clear();
}


bool nwc_auth_player_t::execute(karte_t *world)
{
	// The hash is a password equivalent and never reaches the log.
	dbg->message("nwc_auth_player_t::execute", "plnr = %d  unlock = %d  our_client_id = %d",
		(int)player_nr, (int)unlock, (int)our_client_id);
	const uint32 c = env_t::server ? socket_list_t::get_client_id(get_sender()) : 0;

	if(!env_t::server || (c == 0 && player_nr == 255)) {
		for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
			if(player_t *player = world->get_player(i)) {
				player->unlock((unlock & (1u << i)) != 0, false);
			}
		}
		window_services().update_company_list();
		return true;
	}
	if(!socket_list_t::is_valid_client_id(c)) {
		return true;
	}
	if(delayed_answer_of(c)) {
		// Still waiting out the back-off of a wrong hash: one guess per
		// wait.
		dbg->warning("nwc_auth_player_t::execute", "client %d asks again before its answer", (int)c);
		return true;
	}
	socket_info_t &info = socket_list_t::get_client(c);
	player_t *company = player_nr < PLAYER_UNOWNED ? world->get_player(player_nr) : nullptr;
	bool wrong_hash = false;

	if(player_nr < PLAYER_UNOWNED && (info.is_player_unlocked(player_nr) || info.state == socket_info_t::admin)) {
		dbg->message("nwc_auth_player_t::execute", "set pwd for plnr = %d", (int)player_nr);
		// An empty slot has no password to set.
		if(company && !hashes_equal(hash, company->get_password_hash())) {
			company->set_password_hash(hash);
			socket_list_t::unlock_player_all(player_nr, hashes_equal(hash, ZERO_HASH), c);
			warn_unprotected_public_company(world);
		}
	}
	else if(player_nr < PLAYER_UNOWNED) {
		if(info.is_player_unlocked(1) && has_password(world->get_player(1))) {
			info.player_unlocked = (uint16)(info.player_unlocked | (1u << player_nr));
		}
		else if(company && hashes_equal(hash, company->get_password_hash())) {
			dbg->message("nwc_auth_player_t::execute", "unlock plnr = %d at our_client_id = %d", (int)player_nr, (int)c);
			info.player_unlocked = (uint16)(info.player_unlocked | (1u << player_nr));
		}
		else {
			wrong_hash = true;
		}
	}

	if(c != 0) {
		if(wrong_hash) {
			uint32 &by_client = client_failures(c);
			uint32 &by_address = address_failures(info.address);
			by_client++;
			by_address++;
			const uint32 delay = wrong_hash_delay(by_client > by_address ? by_client : by_address);
			dbg->warning("nwc_auth_player_t::execute", "wrong password for company %d from client %d (%s), answer in %u ms",
				(int)player_nr, (int)c, info.address.get_str(), (unsigned)delay);
			delayed_answers.append(delayed_answer_t{ c, dr_time() + delay, delay });
		}
		else {
			send_answer(c);
		}
	}
	else if(company) {
		company->unlock(info.is_player_unlocked(player_nr), false);
	}
	window_services().update_company_list();
	return true;
}


void nwc_auth_player_t::init_player_lock_server(karte_t *world)
{
	uint16 mask = 0;
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		player_t *player = world->get_player(i);
		if(player == nullptr) {
			mask |= (uint16)(1u << i);
			continue;
		}
		const bool unlocked = hashes_equal(player->get_password_hash(), world->get_player_password_hash(i));
		player->unlock(unlocked, false);
		if(unlocked) {
			mask |= (uint16)(1u << i);
		}
	}
	if(socket_list_t::get_count() > 0) {
		socket_list_t::get_client(0).player_unlocked = mask;
	}
	dbg->message("nwc_auth_player_t::init_player_lock_server", "new = %d", (int)mask);
	warn_unprotected_public_company(world);
}

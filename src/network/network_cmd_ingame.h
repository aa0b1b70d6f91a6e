#ifndef NETWORK_NETWORK_CMD_INGAME_H
#define NETWORK_NETWORK_CMD_INGAME_H

// The commands of a running game: tool uses, checks and steps. A client's
// tool use runs nowhere until the server's approved copy comes back.

#include "network_cmd.h"
#include "checklist.h"
#include "network_socket_list.h"
#include "network_world_digest.h"
#include "../dataobj/koord3d.h"
#include "../utils/plainstring.h"

class player_t;
class tool_t;

// A tool use: a client asks the server for it, and the server's approved
// copy runs on every instance at its sync step.
class nwc_tool_t : public network_broadcast_world_command_t
{
public:
	enum { MAX_CUSTOM_DATA = 256 };

	// The request for a use of the tool by a company (null: none): its init
	// (selecting it) or its work at pos. It carries the world's current sync
	// step and that step's checklist.
	nwc_tool_t(player_t *player, tool_t *tool, koord3d pos, uint32 sync_step, uint32 map_counter, bool init);
	nwc_tool_t();
	~nwc_tool_t() override;

	void rdwr() override;
	const char *get_name() const override { return "nwc_tool_t"; }
	network_broadcast_world_command_t *clone(karte_t *world) override;
	void do_command(karte_t *world) override;
	// Late join or chat notices are dropped instead of ending the game.
	bool ignore_old_events() const override;

	// The sync step at which the sender recorded last_checklist.
	uint32 get_last_sync_step() const { return last_sync_step; }
	const checklist_t &get_last_checklist() const { return last_checklist; }
	uint8 get_player_nr() const { return player_nr; }
	uint16 get_tool_id() const { return tool_id; }
	bool is_init() const { return init; }
	uint8 get_flags() const { return flags; }
	uint32 get_tool_client_id() const { return tool_client_id; }
	const char *get_default_param() const { return default_param; }
	koord3d get_pos() const { return pos; }

private:
	uint32 last_sync_step;
	checklist_t last_checklist;
	uint8 player_nr;   // 255: used without a company
	koord3d pos;
	uint16 tool_id;
	sint16 wt;
	plainstring default_param;
	bool init;
	uint32 tool_client_id;
	uint8 flags;
	uint32 callback_id;
	uint8 custom_data[MAX_CUSTOM_DATA];
	uint32 custom_data_length;
	bool custom_data_whole = true;
	// Created from tool_id on demand; owned.
	tool_t *tool;

	// The server's copy of a request of a client.
	nwc_tool_t(const nwc_tool_t &request, uint32 client_id);

	// Creates the tool for tool_id with the command's parameter and custom
	// data; false when the id names no tool.
	bool init_tool();
	// Sets custom_data_whole: false when the custom data ended before the
	// tool had read its state.
	void read_custom_data_into_tool();
	// Whether the command is one the tool can act on: its position on the
	// map or the invalid position, its custom data whole and valid, its
	// parameter text one the tool takes from a peer. Asked
	// alike on the server and on every client, after init_tool.
	bool is_whole(const karte_t *world) const;
};


// The server's checklist of a sync step, which every client compares with
// its own when the step after it has come.
class nwc_check_t : public network_world_command_t
{
public:
	nwc_check_t(uint32 sync_step, uint32 map_counter, const checklist_t &server_checklist, uint32 server_sync_step) :
		network_world_command_t(NWC_CHECK, sync_step, map_counter),
		server_checklist(server_checklist), server_sync_step(server_sync_step) {}
	nwc_check_t() : network_world_command_t(), server_sync_step(0) {}

	void rdwr() override;
	const char *get_name() const override { return "nwc_check_t"; }
	bool ignore_old_events() const override { return true; }

	const checklist_t &get_server_checklist() const { return server_checklist; }
	uint32 get_server_sync_step() const { return server_sync_step; }
	// The server's whole-world digest of server_sync_step, when its debug
	// switch is on (network_world_digest_t); invalid otherwise.
	const network_world_digest_t::summary_t &get_server_digest() const { return server_digest; }

private:
	checklist_t server_checklist;
	uint32 server_sync_step;
	network_world_digest_t::summary_t server_digest;
};


// The server's heartbeat: how far the clients may run. It is never queued.
class nwc_step_t : public network_world_command_t
{
public:
	nwc_step_t(uint32 sync_step, uint32 map_counter) : network_world_command_t(NWC_STEP, sync_step, map_counter) {}
	nwc_step_t() : network_world_command_t() {}

	const char *get_name() const override { return "nwc_step_t"; }
	bool execute(karte_t *) override { return true; }
};


// A company change (karte_t::change_player_tool): create, toggle free play,
// remove.
class nwc_chg_player_t : public network_broadcast_world_command_t
{
public:
	nwc_chg_player_t(uint32 sync_step, uint32 map_counter, uint8 cmd, uint8 player_nr, uint16 param, bool scripted_call) :
		network_broadcast_world_command_t(NWC_CHG_PLAYER, sync_step, map_counter),
		cmd(cmd), player_nr(player_nr), param(param), scripted_call(scripted_call) {}
	nwc_chg_player_t() : network_broadcast_world_command_t(), cmd(0), player_nr(0), param(0), scripted_call(false) {}

	void rdwr() override;
	const char *get_name() const override { return "nwc_chg_player_t"; }
	network_broadcast_world_command_t *clone(karte_t *world) override;
	void do_command(karte_t *world) override;

	// A company was removed: forget who founded and played it.
	static void company_removed(uint8 player_nr);

	// Server only, for companies 0..14: who founded each company (null:
	// nobody known) and who has used a tool for it.
	static const connection_info_t *get_company_creator(uint8 player_nr);
	static vector_tpl<connection_info_t> &get_company_active_clients(uint8 player_nr);
	// Adds a connection to a company's active clients unless it is there.
	static void add_company_active_client(uint8 player_nr, const connection_info_t &info);
	// A client renamed itself: every record of its address and old name
	// takes the new name.
	static void rename_active_client(const net_address_t &address, const char *old_name, const char *new_name);
	// Forgets every record (a new server session).
	static void reset_company_records();

	~nwc_chg_player_t() override;

	uint8 get_cmd() const { return cmd; }
	uint8 get_player_nr() const { return player_nr; }
	uint16 get_param() const { return param; }
	bool is_scripted_call() const { return scripted_call; }

private:
	uint8 cmd;
	uint8 player_nr;
	uint16 param;
	bool scripted_call;
	// In the server's approved copy of a creation: who asked for it.
	connection_info_t *pending_company_creator = nullptr;
};



// A company password request (hash of the typed password, company) from a
// client, or the server's answer carrying the client's unlock mask.
class nwc_auth_player_t : public network_command_t
{
public:
	nwc_auth_player_t();
	nwc_auth_player_t(uint8 player_nr, const uint8 (&hash)[20]);
	// The answer: zero hash, player_nr 255, the complete mask.
	explicit nwc_auth_player_t(uint16 unlock);

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_auth_player_t"; }

	// On a server: each company is unlocked for the server's own player
	// exactly when its password hash equals the one the world keeps for the
	// slot; the result becomes the unlock mask of socket entry 0.
	static void init_player_lock_server(karte_t *world);

	// Sends the answers whose back-off has passed (called every frame).
	static void send_due_answers();
	// The back-off given to the latest delayed answer of a client, 0 when
	// none is waiting.
	static uint32 get_answer_delay(uint32 client_id);
	// Forgets every wrong-hash record and waiting answer.
	static void reset_backoff();

	// The answer to a client: its mask, sent at once.
	static void send_answer(uint32 client_id);

	uint8 get_player_nr() const { return player_nr; }
	uint16 get_unlock() const { return unlock; }
	const uint8 *get_hash() const { return hash; }

private:
	uint8 hash[20];
	uint8 player_nr;
	uint16 unlock;
};

#endif

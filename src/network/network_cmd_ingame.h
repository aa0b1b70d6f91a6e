#ifndef NETWORK_NETWORK_CMD_INGAME_H
#define NETWORK_NETWORK_CMD_INGAME_H

#include "network_cmd.h"
#include "checklist.h"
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
	// Created from tool_id on demand; owned.
	tool_t *tool;

	// The server's copy of a request of a client.
	nwc_tool_t(const nwc_tool_t &request, uint32 client_id);

	// Creates the tool for tool_id with the command's parameter and custom
	// data; false when the id names no tool.
	bool init_tool();
	void read_custom_data_into_tool();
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

private:
	checklist_t server_checklist;
	uint32 server_sync_step;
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

	uint8 get_cmd() const { return cmd; }
	uint8 get_player_nr() const { return player_nr; }
	uint16 get_param() const { return param; }
	bool is_scripted_call() const { return scripted_call; }

private:
	uint8 cmd;
	uint8 player_nr;
	uint16 param;
	bool scripted_call;
};


// What the world needs of the join and password commands.
class nwc_ready_t
{
public:
	// Remembers a map counter that clients may report as ready (at most 7).
	static void append_map_counter(uint32 map_counter);
	static void clear_map_counters();
	static bool is_map_counter_known(uint32 map_counter);
};

class nwc_auth_player_t
{
public:
	// On a server: each company is unlocked for the server's own player
	// exactly when its password hash equals the one the world keeps for the
	// slot; the result becomes the unlock mask of socket entry 0.
	static void init_player_lock_server(karte_t *world);
};

#endif

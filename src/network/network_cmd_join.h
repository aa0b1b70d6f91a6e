#ifndef NETWORK_NETWORK_CMD_JOIN_H
#define NETWORK_NETWORK_CMD_JOIN_H

// The commands of joining a game: game summary, join, synchronisation and
// the game file. A client resumes only once the server confirmed its
// reloaded world.

#include "network_cmd.h"
#include "network_cmd_chat.h"
#include "checklist.h"

// A request for the game summary, and the server's answer announcing the
// length of the summary file that follows it raw.
class nwc_gameinfo_t : public network_command_t
{
public:
	nwc_gameinfo_t() : network_command_t(NWC_GAMEINFO), len(0) {}

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_gameinfo_t"; }

	uint32 len;
};


// A client asks to join; the server answers with the client's id, the
// nickname it decided and whether it may join now.
class nwc_join_t : public nwc_nick_t
{
public:
	explicit nwc_join_t(const char *nickname = nullptr) : nwc_nick_t(nickname), client_id(0), answer(0) { id = NWC_JOIN; }

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_join_t"; }

	uint32 client_id;
	uint8 answer;   // 1 accepted, 0 not now

	// Server: the socket of the client whose join is under way, -1 none.
	static int pending_join_client;
};


// At its sync step every instance saves its world and loads it back; the
// server sends the saved game to the joining client as well.
class nwc_sync_t : public network_world_command_t
{
public:
	enum : uint32 { NO_CLIENT = 0xFFFFFFFFu };

	nwc_sync_t(uint32 sync_step, uint32 map_counter, uint32 client_id, uint32 new_map_counter) :
		network_world_command_t(NWC_SYNC, sync_step, map_counter), client_id(client_id), new_map_counter(new_map_counter) {}
	nwc_sync_t() : network_world_command_t(), client_id(NO_CLIENT), new_map_counter(0) {}

	void rdwr() override;
	bool execute(karte_t *world) override;
	void do_command(karte_t *world) override;
	const char *get_name() const override { return "nwc_sync_t"; }

	uint32 get_client_id() const { return client_id; }
	uint32 get_new_map_counter() const { return new_map_counter; }

private:
	uint32 client_id;
	uint32 new_map_counter;
};


// Announces the length of the game file that follows the packet raw.
class nwc_game_t : public network_command_t
{
public:
	explicit nwc_game_t(uint32 len = 0) : network_command_t(NWC_GAME), len(len) {}

	void rdwr() override;
	const char *get_name() const override { return "nwc_game_t"; }

	uint32 len;
};


// A client reports that it has reloaded at a sync step; the server answers
// when the report matches its own world, and the client then resumes.
class nwc_ready_t : public network_command_t
{
public:
	nwc_ready_t(uint32 sync_step, uint32 map_counter, const checklist_t &checklist) :
		network_command_t(NWC_READY), sync_step(sync_step), map_counter(map_counter), checklist(checklist) {}
	nwc_ready_t() : network_command_t(), sync_step(0), map_counter(0) {}

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_ready_t"; }

	uint32 sync_step;
	uint32 map_counter;
	checklist_t checklist;

	// The map counters the server's world has had recently (at most 7),
	// which a ready report may name.
	static void append_map_counter(uint32 map_counter);
	static void clear_map_counters();
	static bool is_map_counter_known(uint32 map_counter);
};

#endif

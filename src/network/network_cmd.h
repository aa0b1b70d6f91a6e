#ifndef NETWORK_NETWORK_CMD_H
#define NETWORK_NETWORK_CMD_H

// The network command base, the command ids and the text sanitizers. Text
// from a peer must reach the log only through log_safe_text.

#include <string>

#include "../keltypes.h"

class karte_t;
class packet_t;

// A text from a peer as a log line may hold it: control characters (below
// 0x20 and 0x7F), bytes that are no valid UTF-8 and the backslash are
// written as escapes (\x1b, \\), so that no peer can start a line of its
// own or send the reader's terminal commands. Null gives "(null)".
std::string log_safe_text(const char *text);

// The text with every control character and every byte that is no valid
// UTF-8 replaced by '?': a nickname that is drawn and logged as it stands.
std::string without_control_characters(const char *text);

// Command ids on the wire.
enum {
	NWC_INVALID = 0,
	NWC_GAMEINFO,
	NWC_NICK,
	NWC_CHAT,
	NWC_JOIN,
	NWC_SYNC,
	NWC_GAME,
	NWC_READY,
	NWC_TOOL,
	NWC_CHECK,
	NWC_PAKSETINFO,
	NWC_SERVICE,
	NWC_AUTH_PLAYER,
	NWC_CHG_PLAYER,
	NWC_SCENARIO,
	NWC_SCENARIO_RULES,
	NWC_STEP,
	NWC_COUNT
};

// A message between a server and its clients: it writes itself into its
// packet, reads itself back and acts when it arrives.
class network_command_t
{
public:
	// An outgoing command with a new packet.
	explicit network_command_t(uint16 id);
	// An empty command that receive() fills.
	network_command_t();
	virtual ~network_command_t();

	network_command_t(const network_command_t &) = delete;
	network_command_t &operator=(const network_command_t &) = delete;

	// Encodes into the packet or decodes from it by the packet's direction.
	// Every class calls its base first.
	virtual void rdwr();
	// Acts on a received command; true: the caller deletes it afterwards.
	virtual bool execute(karte_t *) { return true; }
	virtual const char *get_name() const { return "network_command_t"; }

	// Encodes the command unless that happened already.
	void prepare_to_send();
	// Encodes unless ready and sends the packet to a socket, waiting for
	// the socket as long as it takes in pieces of at most 250 ms. Whatever
	// the connection has queued goes out first, so that the bytes of two
	// packets never mix. True when the packet went out completely; the
	// command keeps its packet.
	bool send(int socket);
	// Takes the packet (deleting one held before) and decodes it; false when
	// the packet failed or ran short.
	bool receive(packet_t *p);
	// A new outgoing packet with the encoded content, or null.
	packet_t *copy_packet() const;

	// The socket the packet came from, or -1.
	int get_sender() const;
	packet_t *get_packet() const { return packet; }
	uint16 get_id() const { return id; }
	uint32 get_our_client_id() const { return our_client_id; }

	// The command of the class a complete received packet names, or null
	// for a bad packet or an unknown id (the packet is then deleted).
	static network_command_t *read_from_packet(packet_t *p);

	enum sender_verdict_t {
		SENDER_ACCEPTED,      // built and executed
		SENDER_DROPPED,       // logged and dropped; the peer stays
		SENDER_DISCONNECTED   // the peer must never send it: it is removed
	};
	// Whether this side (at_server) takes a command id from a peer in a
	// socket-list state; on a client, from_server_entry tells that the peer
	// is the server connection. Ids outside 1..16 are accepted here and
	// refused by the factory, which leaves the peer connected.
	static sender_verdict_t check_sender(uint16 id, uint8 peer_state, bool at_server, bool from_server_entry);

protected:
	packet_t *packet;
	uint16 id;
	uint32 our_client_id;
	bool ready;
};

// A command that changes the world: every instance runs it at the same sync
// step of the world it belongs to. execute() files it in the world's command
// queue; the world calls do_command() when the step has come.
class network_world_command_t : public network_command_t
{
public:
	network_world_command_t(uint16 id, uint32 sync_step, uint32 map_counter);
	network_world_command_t() : network_command_t(), sync_step(0), map_counter(0) {}

	void rdwr() override;
	bool execute(karte_t *) override;
	const char *get_name() const override { return "network_world_command_t"; }

	// The command's effect on the world.
	virtual void do_command(karte_t *) {}
	// True: a copy that arrives after its sync step is dropped silently
	// instead of ending the network game.
	virtual bool ignore_old_events() const { return false; }

	uint32 get_sync_step() const { return sync_step; }
	uint32 get_map_counter() const { return map_counter; }

	// The world was saved and loaded for a join at a sync step: commands
	// of the world before, up to that step, were in every instance's queue
	// and went with it; one still on its way goes the same way, silently.
	static void world_reloaded(uint32 old_map_counter, uint32 sync_step);
	static void forget_reload();
	// A client got the sync of a join: the server reloads first and then
	// stamps its commands with the new map counter, so such commands may
	// arrive here before this instance's own reload. They wait without a
	// warning, outside the world's queue (which the reload voids), until
	// queue_early_commands() files them for the loaded world.
	static void reload_announced(uint32 new_map_counter);
	// After this client's reload: the commands of the new world that came
	// before it join the world's queue.
	static void queue_early_commands(karte_t *world);

protected:
	uint32 sync_step;
	uint32 map_counter;
};

// A world command that a client asks the server for: the server checks the
// request (clone), stamps the approved copy with its next sync step and
// sends it to everyone, itself included.
class network_broadcast_world_command_t : public network_world_command_t
{
public:
	network_broadcast_world_command_t(uint16 id, uint32 sync_step, uint32 map_counter) :
		network_world_command_t(id, sync_step, map_counter), exec(false) {}
	network_broadcast_world_command_t() : network_world_command_t(), exec(false) {}

	void rdwr() override;
	bool execute(karte_t *) override;

	// The server's check of a request: the copy to send out, or null.
	virtual network_broadcast_world_command_t *clone(karte_t *) = 0;

	// Set in the copies the server sends out.
	bool is_exec() const { return exec; }

	// Server: requests that arrive while a join is pending wait until every
	// instance has reloaded, then run stamped with the new world's counter,
	// so that the use takes effect everywhere and its issuer hears of it.
	// Requests of the old world still on their way are taken the same way.
	static void release_held(karte_t *world, uint32 old_map_counter, uint32 new_map_counter);
	// Forgets held requests (a new server session).
	static void clear_held();

protected:
	bool exec;
};

#endif

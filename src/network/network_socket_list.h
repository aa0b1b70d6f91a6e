#ifndef NETWORK_NETWORK_SOCKET_LIST_H
#define NETWORK_NETWORK_SOCKET_LIST_H

// The connections of a server or client and their states. A client that
// left keeps its entry, so its id is not given away.

#include "../keltypes.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"
#include "network_address.h"

class network_command_t;
class packet_t;

// One connection: on a server a listening socket or a client, on a client
// the connection to the server.
class socket_info_t
{
public:
	enum connection_state_t {
		inactive  = 0,   // free entry
		server    = 1,   // a listening socket of this server
		connected = 2,   // accepted, not (yet) playing
		playing   = 3,   // runs the game
		has_left  = 4,   // a playing client that left; never reused
		admin     = 5    // logged in for remote administration
	};

	socket_info_t() = default;
	~socket_info_t();
	socket_info_t(const socket_info_t &) = delete;
	socket_info_t &operator=(const socket_info_t &) = delete;

	// The peer's address; a client's mask is 0 in the client-list record.
	net_address_t address;
	plainstring nickname;
	// The packet being received; owned.
	packet_t *packet = nullptr;
	// Packets waiting to be sent, oldest first; owned.
	slist_tpl<packet_t *> send_queue;
	uint8 state = inactive;
	int socket = -1;
	// Bit n: company n is unlocked for this connection.
	uint16 player_unlocked = 0;
	// The sync step at which a playing client left (has_left).
	uint32 left_at_sync_step = 0;
	// Whether the others were told that this client left. The entry stays
	// has_left, so that its id is not given away while commands naming it
	// may be on their way.
	bool leave_announced = false;
	// When a connection was accepted or last delivered a packet (dr_time):
	// one that does not join within the join time-out is closed.
	uint32 last_heard_ms = 0;

	bool is_active() const { return state != inactive && state != has_left; }
	bool is_player_unlocked(uint8 player_nr) const { return player_nr < 16 && (player_unlocked & (1u << player_nr)) != 0; }

	// Deletes the packets, closes the socket; the entry becomes inactive
	// (unless it has left) with no companies unlocked. Address and nickname
	// stay.
	void reset();

	// Receives what has arrived of the current packet. A complete packet
	// whose id this side accepts from the peer's state becomes the returned
	// command; a failed packet, or an id the peer must never send, removes
	// the client. Null otherwise.
	network_command_t *receive_nwc();
	// Queues a packet (null: nothing; failed or overflowed: deleted).
	void send_queue_append(packet_t *p);
	// Sends from the front of the queue without waiting until it is empty
	// or the socket is full; a failing packet removes the client.
	void process_send_queue();
	// Sends the whole queue, waiting for the socket as a blocking send
	// does, so that a direct send that follows cannot land in the middle of
	// a queued packet. False (and the client removed) when that fails.
	bool flush_send_queue();

	// The client-list record of the address: ip, then mask (uint32 each).
	void rdwr(packet_t *p);
};


// Who is or was connected to a company.
class connection_info_t
{
public:
	connection_info_t() = default;
	explicit connection_info_t(const socket_info_t &info) : address(info.address), nickname(info.nickname) {}

	net_address_t address;
	plainstring nickname;

	// Equal IPv4 addresses and equal nicknames.
	bool operator==(const connection_info_t &o) const;
};

// The program's one table of connections. A client id is an index into it;
// on a server entry 0 is the first listening socket and stands for the
// server's own player.
class socket_list_t
{
public:
	static uint32 get_count() { return list.get_count(); }
	// The entry of a client id; an id beyond the list is a fatal error.
	static socket_info_t &get_client(uint32 client_id);

	// Adds a listening socket (only while no client is connected).
	static void add_server(int socket);
	// Adds an accepted connection in the state connected (nothing when an
	// active entry has the socket). A free entry is reused; so is the entry
	// of a client that left, once enough sync steps have passed that no
	// command naming it can still arrive.
	static void add_client(int socket, const net_address_t &address);
	static void add_client(int socket, uint32 ip = 0) { add_client(socket, net_address_t(ip, 0)); }
	// Takes a client out: on a server a playing client becomes has_left,
	// any other entry inactive. False when no entry has the socket.
	static bool remove_client(int socket);
	// A new state for a client id (fatal beyond the list); the unlock mask
	// is cleared.
	static void change_state(uint32 client_id, uint8 state);

	// Closes every connection and empties the table.
	static void reset();
	// Resets the client entries behind the listening ones.
	static void reset_clients();

	static bool has_client(int socket);
	// The index of the first active entry with this socket, or the count.
	static uint32 get_client_id(int socket);
	// The socket of entry 0 when it is in use, else -1.
	static int get_server_socket();

	// Sets (unlock) or clears a company's bit for entry 0 and every playing
	// client except the entry except_client; 15 or more changes nothing.
	static void unlock_player_all(uint8 player_nr, bool unlock, uint32 except_client);

	// Whether a client id taken from outside names an entry.
	static bool is_valid_client_id(uint32 client_id) { return client_id < list.get_count(); }

	// Appends a copy of the command's packet to the send queue of every
	// client from the listening entries on that has a socket and has the
	// company unlocked (15 or more: every one); with only_clients, only
	// those connected or playing. Null does nothing.
	static void send_all(network_command_t *command, bool only_clients, uint8 player_nr);

	// The client-list record: the count (uint32), then per entry its state
	// (uint8) and, for a playing one, its address record. Reading appends
	// new entries to `list` (the caller owns them) and stops when the
	// packet runs short; reading into the socket list itself is fatal.
	// Writing with no list writes the socket list itself.
	static void rdwr(packet_t *p, vector_tpl<socket_info_t *> *list);

	// The world's current sync step, against which the entries of clients
	// that left are released for reuse.
	static void set_sync_step(uint32 sync_step) { current_sync_step = sync_step; }
	// Sync steps that the entry of a client that left stays reserved.
	enum { LEFT_CLIENT_RESERVED_STEPS = 256 };

	// Rises whenever an entry's socket or state may have changed, so that
	// the set of sockets to poll is rebuilt only then.
	static uint32 get_generation() { return generation; }
	static void note_change() { generation++; }
	// A connection that is neither playing nor administering must send a
	// packet at least this often (ms), or it is closed.
	enum { JOIN_TIMEOUT_MS = 60000 };
	// Closes the connections that waited longer than that; how many.
	static uint32 close_idle_connections(uint32 now_ms);

	static uint32 get_playing_clients() { return playing_clients; }
	static uint32 get_connected_clients() { return connected_clients; }
	static uint32 get_server_sockets() { return server_sockets; }

private:
	static vector_tpl<socket_info_t *> list;
	static uint32 server_sockets;
	static uint32 connected_clients;
	static uint32 playing_clients;
	static uint32 current_sync_step;
	static uint32 generation;

	static void book_state_change(uint8 state, sint8 delta);
};

#endif

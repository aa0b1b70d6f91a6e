#ifndef NETWORK_NETWORK_SOCKET_LIST_H
#define NETWORK_NETWORK_SOCKET_LIST_H

#include "../keltypes.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"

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

	plainstring nickname;
	uint8 state = inactive;
	int socket = -1;
	// Bit n: company n is unlocked for this connection.
	uint16 player_unlocked = 0;

	bool is_active() const { return state != inactive && state != has_left; }
	bool is_player_unlocked(uint8 player_nr) const { return player_nr < 16 && (player_unlocked & (1u << player_nr)) != 0; }

	// Closes the socket; the entry becomes inactive (unless it has left)
	// with no companies unlocked. The nickname stays.
	void reset();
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
	// Adds an accepted connection in the state connected.
	static void add_client(int socket);
	// Takes a client out: on a server a playing client becomes has_left,
	// any other entry inactive. False when no entry has the socket.
	static bool remove_client(int socket);
	// A new state for a client id (fatal beyond the list); the unlock mask
	// is cleared.
	static void change_state(uint32 client_id, uint8 state);

	// Resets every entry; the entries stay for reuse.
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

	static uint32 get_playing_clients() { return playing_clients; }
	static uint32 get_connected_clients() { return connected_clients; }
	static uint32 get_server_sockets() { return server_sockets; }

private:
	static vector_tpl<socket_info_t *> list;
	static uint32 server_sockets;
	static uint32 connected_clients;
	static uint32 playing_clients;

	static void book_state_change(uint8 state, sint8 delta);
};

#endif

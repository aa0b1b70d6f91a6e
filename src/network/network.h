#ifndef NETWORK_NETWORK_H
#define NETWORK_NETWORK_H

// The network layer's entry points: connections, sending and receiving
// commands. A bad packet from a peer is logged and dropped, never acted on.

#include <cstdio>
#include <string>

#include "../keltypes.h"
#include "network_address.h"

class gameinfo_t;
class karte_t;
class loadingscreen_t;
class network_command_t;
class packet_t;

// The port the running server listens on; 0 when this instance is no server.
// It is the user environment's env_t::server.
extern uint16 &network_server_port;

// The id the server gave this instance when it joined; 0 on a server.
void network_set_client_id(uint32 id);
uint32 network_get_client_id();

// The oldest received command (the caller owns it), or null.
network_command_t *network_get_received_command();
// A connection delivered a complete packet: the command it holds joins the
// received commands (a bad packet is logged and dropped). Takes the packet.
void network_receive_packet(packet_t *packet);
// Waits at most timeout_ms for activity on the connections, accepts new
// clients (a banned address is closed at once), takes in what arrived, then
// returns the oldest received command (or null). The world, when given,
// tells the sync step against which the entries of clients that left are
// released.
network_command_t *network_check_activity(karte_t *world, sint32 timeout_ms);
// Lets the connections send from their queues, waiting at most timeout_ms.
void network_process_send_queues(sint32 timeout_ms);
// True on a server; on a client false once the playing connection to the
// server is gone.
bool network_check_server_connection();

// Sends a command to every connected or playing client that has the company
// unlocked (15 or more: every such client); on a server, unless
// exclude_self, the server files it for itself too. Consumes the command.
void network_send_all(network_command_t *command, bool exclude_self, uint8 player_nr);
// Sends a command to the server; on the server itself it is filed as sent by
// the server's own player. Consumes the command.
void network_send_server(network_command_t *command);

// Joins the server at `address` and receives its game into
// "client%i-network.sve" (own client id). Null on success, else the error
// text to show.
const char *network_connect(const char *address, karte_t *world);
// Asks the server at `address` for its game summary; null on success (the
// summary in `info`), else the error text.
const char *network_gameinfo(const char *address, gameinfo_t *info);
// Announces a file's length to a client and sends its bytes raw. Null, or
// the error text.
const char *network_send_file(uint32 client_id, const char *file_name);
// Sends the rest of a file raw, after the command that announced it, in
// pieces of at most 1024 bytes that may wait 250 ms each; the bar shows
// the bytes sent (none: null). False when a piece does not go out.
bool network_send_file_bytes(int socket, FILE *fp, loadingscreen_t *progress);
// Receives `size` raw bytes from a socket into a file. The old file is
// removed first; the bytes go to a temporary file that replaces it only when
// all of them arrived, so a broken transfer never leaves a partial game under
// the name. Null, or "Not enough bytes transferred".
const char *network_receive_file(int socket, const char *file_name, sint32 size, sint32 timeout_ms);

// Closes a socket; nothing for -1.
void network_close_socket(int socket);
// Sets TCP_NODELAY: commands are small and must arrive in the same frame.
void network_set_socket_nodelay(int socket);

// Opens a TCP connection to "host", "host:port", "[v6]" or "[v6]:port"
// (port 13353 when none is named), from each "listen" address in turn. The
// socket, or -1 with `error` pointing to the reason. The connect gives up
// after a time-out.
int network_open_address(const char *address, const char *&error);
// The host and port of such an address text.
void network_split_address(const char *address, std::string &host, std::string &port);

// Moves bytes over a socket. A time-out of 0 or less never waits for the
// socket: what it takes now is sent and the call ends successfully with
// `sent` telling how much. A positive time-out waits up to that long each
// time the socket is full and returns only when everything went out or on
// failure. A peer that has gone is a failure, never a signal.
bool network_send_data(int socket, const char *data, uint16 length, uint16 &sent, sint32 timeout_ms);
// Receives up to `length` bytes, waiting at most timeout_ms each time for
// more; ends successfully with what has arrived. A closed peer or a socket
// error is a failure.
bool network_receive_data(int socket, void *buffer, uint16 length, uint16 &received, sint32 timeout_ms);

// The server's ban list: a connection from a matching address is closed
// right after it is accepted.
extern address_list_t blacklist;

// Starts serving on a port on every "listen" address (failures are fatal);
// true.
bool network_init_server(int port);
// Drops every client and every received command of a running server.
void network_reset_server();
// Makes the machine reachable for an easy server: true with the external
// address (and an alternative one) in the buffers of 256 bytes.
bool prepare_for_server(char *external_address, char *alt_address, int port);
// Removes the port forwarding of prepare_for_server (nothing here).
void remove_port_forwarding(int port);

// Leaves network mode: received commands deleted, every connection closed,
// no longer a server.
void network_core_shutdown();

// A client that lost its server (or its lockstep) notes why, for the
// program's outer loop; the note outlives the shutdown of the network.
void network_note_lost_server(const char *why);
// The note, or null.
const char *network_lost_server();
void network_forget_lost_server();
// Deletes every received command not yet taken.
void network_clear_received_commands();
void clear_command_queue();

#endif

#ifndef NETWORK_NETWORK_CMD_CHAT_H
#define NETWORK_NETWORK_CMD_CHAT_H

// The nickname and chat commands. The server decides every nickname, so
// no two playing entries share one.

#include "network_cmd.h"
#include "../utils/plainstring.h"

// A nickname: a client asks the server for it, and the server tells the
// client the name it decided.
class nwc_nick_t : public network_command_t
{
public:
	explicit nwc_nick_t(const char *nickname = nullptr);

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_nick_t"; }

	// Server side: the name is replaced by "Client#<id>" when it is absent,
	// "Admin" or taken by another playing entry or the server's own player.
	// True when the name could stay.
	bool make_unique(uint32 client_id);

	enum { WHAT_JOINED = 0, WHAT_RENAMED = 1, WHAT_LEFT = 2 };
	// The server's notice to every player of a client that joined, renamed
	// itself or left, sent as the add-message tool through its own queue.
	static void server_tools(karte_t *world, uint32 client_id, uint8 what, const char *nickname);
	// Tells everyone of every client that has left since the last call (on
	// the server, when the number of playing clients has changed).
	static void announce_departures(karte_t *world);

	const char *get_nickname() const { return nickname; }

protected:
	plainstring nickname;
};


// A chat line, public or to one nickname.
class nwc_chat_t : public network_command_t
{
public:
	nwc_chat_t(const char *message = nullptr, sint8 player_nr = 15, const char *clientname = nullptr, const char *destination = nullptr);

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_chat_t"; }

	// Shows the line in this instance's news list.
	void add_message(karte_t *world) const;

	const char *get_message() const { return message; }
	sint8 get_player_nr() const { return player_nr; }
	const char *get_clientname() const { return clientname; }
	const char *get_destination() const { return destination; }

private:
	plainstring message;
	sint8 player_nr;
	plainstring clientname;
	plainstring destination;
};

// Writes one line to the chat log: the fields as one comma-separated line,
// logged as a warning under "__ChatLog__". An absent text is "(null)".
void chat_log_line(const char *const *fields, int count);

#endif

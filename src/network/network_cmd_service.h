#ifndef NETWORK_NETWORK_CMD_SERVICE_H
#define NETWORK_NETWORK_CMD_SERVICE_H

// The remote administration commands. Only a connection that logged in as
// administrator is served.

#include <string>

#include "network_address.h"
#include "network_cmd.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"

class socket_info_t;

// A request of a remote administration client, or the server's answer to
// one: log in, list and kick clients, manage bans, message everybody, shut
// down, force a resynchronisation, inspect and unlock or remove companies.
class nwc_service_t : public network_command_t
{
public:
	enum {
		SRV_LOGIN = 0,
		SRV_ANNOUNCE = 1,
		SRV_GET_CLIENT_LIST = 2,
		SRV_KICK_CLIENT = 3,
		SRV_BAN_CLIENT = 4,
		SRV_GET_BLACK_LIST = 5,
		SRV_BAN_IP = 6,
		SRV_UNBAN_IP = 7,
		SRV_ADMIN_MSG = 8,
		SRV_SHUTDOWN = 9,
		SRV_FORCE_SYNC = 10,
		SRV_GET_COMPANY_LIST = 11,
		SRV_GET_COMPANY_INFO = 12,
		SRV_UNLOCK_COMPANY = 13,
		SRV_REMOVE_COMPANY = 14
	};
	// The longest company text an answer carries.
	enum { MAX_COMPANY_TEXT = 7936 };
	// Service 1 is served at most once in this time.
	enum { ANNOUNCE_MIN_INTERVAL_MS = 60000 };

	explicit nwc_service_t(uint32 service = 0xFFFFFFFFu, uint32 number = 0, const char *text = nullptr);
	~nwc_service_t() override;

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_service_t"; }

	uint32 get_service() const { return service; }
	uint32 get_number() const { return number; }
	const char *get_text() const { return text.c_str(); }
	// What a received answer of service 2 or 5 held.
	const vector_tpl<socket_info_t *> *get_client_list() const { return client_list; }
	const address_list_t *get_ban_list() const { return ban_list; }

	// The company text of services 11 and 12: company `only` (0..14) with
	// its whole played-by list, or every company with shortened lists.
	static std::string company_text(karte_t *world, uint32 only);

	// The administrator's wrong logins answered later: sends the answers
	// that are due (from the server's frame).
	static void send_due_answers();
	// Forgets the failed logins and the last announcement (a new session).
	static void reset_backoff();

private:
	uint32 service;
	uint32 number;
	plainstring text;
	// Filled when a list is read; owned.
	vector_tpl<socket_info_t *> *client_list = nullptr;
	address_list_t *ban_list = nullptr;

	bool has_text() const;
	void answer(uint32 client_id, nwc_service_t &reply) const;
	void login(uint32 client_id);
	void kick(uint32 client_id, bool ban);
	void force_sync(karte_t *world);
	void unlock_company(karte_t *world, uint32 client_id);
	void remove_company(karte_t *world);
};

#endif

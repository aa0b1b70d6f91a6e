#ifndef NETWORK_NETWORK_CMD_SCENARIO_H
#define NETWORK_NETWORK_CMD_SCENARIO_H

// What the clients of a scenario game need from the server's script: its
// texts, who has won and lost, the information window, and the changes of
// its tool rules, which every instance applies at the same sync step.

#include "network_cmd.h"
#include "../dataobj/scenario.h"
#include "../utils/plainstring.h"

class script_vm_t;

class nwc_scenario_t : public network_command_t
{
public:
	enum {
		CALL_SCRIPT = 1,        // a client asks for a text; a cached one will do
		CALL_SCRIPT_ANSWER = 2, // a client asks for a fresh text, or the server answers
		UPDATE_WON_LOST = 3,    // the server's won and lost masks
		OPEN_SCEN_WIN = 4       // opens the information window on a tab
	};

	// The longest function text (a key or a tab name) taken from a peer.
	static constexpr uint32 MAX_FUNCTION_LENGTH = 128;
	// The most text requests the server answers for one client within a
	// second; the others are dropped.
	static constexpr uint32 MAX_REQUESTS_PER_SECOND = 64;

	nwc_scenario_t();

	void rdwr() override;
	bool execute(karte_t *world) override;
	const char *get_name() const override { return "nwc_scenario_t"; }

	uint16 what;
	uint16 won;
	uint16 lost;
	plainstring function;
	plainstring result;

	// Registers "nwc_scenario_t_record_result" in the instance's registry:
	// a suspended text call sends its answer through it when it is done.
	static void init(script_vm_t *script);
	// Sends the answer of a text to the client, when that client is still
	// connected; whether it was sent.
	static bool record_result(const char *function, const char *result, uint32 client_id);

	// Forgets the request counts of the clients (a new server session).
	static void reset_request_limits();

private:
	// Whether the client may have one more request answered now.
	static bool take_request(uint32 client_id);
};


// One change of the scenario's tool rules: a rule added (forbid) or every
// rule equal to it removed. Only the server's own requests are approved.
class nwc_scenario_rules_t : public network_broadcast_world_command_t
{
public:
	nwc_scenario_rules_t(uint32 sync_step, uint32 map_counter, scenario_t::forbidden_t *rule, bool forbid);
	nwc_scenario_rules_t();
	~nwc_scenario_rules_t() override;

	void rdwr() override;
	const char *get_name() const override { return "nwc_scenario_rules_t"; }
	network_broadcast_world_command_t *clone(karte_t *world) override;
	void do_command(karte_t *world) override;

	const scenario_t::forbidden_t *get_rule() const { return rule; }
	bool get_forbid() const { return forbid; }

private:
	// Owned until do_command hands it to the scenario.
	scenario_t::forbidden_t *rule;
	bool forbid;
};

#endif

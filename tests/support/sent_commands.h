#ifndef TESTS_SUPPORT_SENT_COMMANDS_H
#define TESTS_SUPPORT_SENT_COMMANDS_H

#include <memory>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "keltool.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_socket_list.h"

// While it lives this program is the server of a network game, whose own
// commands wait in its queue instead of running: what a window sends can
// be read back, and nothing of it has run yet.
class sent_commands_t
{
public:
	sent_commands_t() : networkmode(env_t::networkmode), server(env_t::server)
	{
		env_t::networkmode = true;
		env_t::server = 13353;
		socket_list_t::add_server(-1);
	}
	~sent_commands_t()
	{
		network_clear_received_commands();
		network_core_shutdown();
		env_t::networkmode = networkmode;
		env_t::server = server;
	}
	sent_commands_t(const sent_commands_t &) = delete;
	sent_commands_t &operator=(const sent_commands_t &) = delete;

	// The commands sent since the last call, as "depot TEXT" or "convoy TEXT".
	std::vector<std::string> take()
	{
		std::vector<std::string> out;
		while(network_command_t *c = network_get_received_command()) {
			std::unique_ptr<network_command_t> own(c);
			if(const nwc_tool_t *t = dynamic_cast<const nwc_tool_t *>(c)) {
				const uint16 id = t->get_tool_id();
				const char *kind = id == (TOOL_CHANGE_DEPOT | SIMPLE_TOOL) ? "depot "
					: id == (TOOL_CHANGE_CONVOI | SIMPLE_TOOL)             ? "convoy "
					: id == (TOOL_CHANGE_LINE | SIMPLE_TOOL)               ? "line "
					                                                       : "other ";
				out.push_back(std::string(kind) + (t->get_default_param() ? t->get_default_param() : ""));
			}
		}
		return out;
	}

private:
	bool networkmode;
	uint16 server;
};

#endif

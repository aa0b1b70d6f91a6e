// The script class gui: a scenario's messages and its information window.

#include "api.h"
#include "api_command.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../dataobj/scenario.h"
#include "../../kelmesg.h"
#include "../../keltool.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"

#include <cstdio>

namespace script_api {

namespace {

// Every client, and the server.
constexpr uint8 ALL_COMPANIES = 15;

void gui_open_info_win_client(const char *tab, uint8 player_nr)
{
	scenario_t *scen = karte_t::world ? karte_t::world->get_scenario() : nullptr;
	if(scen) {
		scen->open_info_win_client(tab ? tab : "", player_nr);
	}
}

void gui_open_info_win_at(const char *tab)
{
	gui_open_info_win_client(tab, ALL_COMPANIES);
}

// Registered without a check of its arguments: any extra ones are ignored.
SQInteger gui_open_info_win(HSQUIRRELVM)
{
	gui_open_info_win_client("", ALL_COMPANIES);
	return 0;
}

// Only here: the message is not a command.
void gui_add_message_at(const char *text, koord pos)
{
	if(!text || !karte_t::world) {
		return;
	}
	const player_t *active = karte_t::world->get_active_player();
	const uint32 colour = message_t::PLAYER_FLAG + (active ? active->get_player_nr() : 0u);
	karte_t::world->get_message()->add_message(text, pos, message_t::news_scenario, colour, NO_IMAGE);
}

// Through the add-message tool, so that every instance of a network game
// posts it.
call_tool_init gui_add_message(player_t *player, const char *text)
{
	if(!player && karte_t::world) {
		player = karte_t::world->get_active_player();
	}
	if(!text) {
		// As the rename commands: a call of no tool ("Called null tool").
		return call_tool_init(nullptr, 0, "", 0, player);
	}
	char param[1024];
	snprintf(param, sizeof(param), "%d,%s", (int)message_t::news_scenario, text);
	return call_tool_init(nullptr, (uint16)(SIMPLE_TOOL | TOOL_ADD_MESSAGE), param, 0, player);
}

} // namespace

} // namespace script_api


void export_gui(HSQUIRRELVM vm, bool scenario)
{
	using namespace script_api;
	create_class(vm, "gui");
	if(scenario) {
		register_function(vm, &gui_open_info_win, "open_info_win", 0, nullptr, true);
		log_squirrel_type("gui", "open_info_win", "void()");
		register_method(vm, &gui_open_info_win_at, "open_info_win_at", false, true);
		register_method(vm, &gui_open_info_win_client, "open_info_win_client", false, true);
		register_method(vm, &gui_add_message_at, "add_message_at", false, true);
		register_method(vm, &gui_add_message, "add_message", false, true);
	}
	end_class(vm);
}

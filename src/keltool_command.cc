// The command tools that act through their parameter texts.

#include "keltool_command.h"

#include "keldepot.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"


namespace {

// The start of a command text: characters below "!" are skipped, then the
// command letter and a comma. Returns what follows the comma, or null for
// a text without letter or without a world to act in.
const char *command_head(const char *p, char &command)
{
	if(p == nullptr || karte_t::world == nullptr) {
		return nullptr;
	}
	while(*p && (unsigned char)*p < '!') {
		p++;
	}
	command = *p;
	if(command == 0 || p[1] != ',') {
		return nullptr;
	}
	return p + 2;
}

}


bool tool_change_convoi_t::init(player_t *player)
{
	char command = 0;
	const char *p = command_head(default_param, command);
	if(p == nullptr) {
		return false;
	}
	const char *stop = p;
	const convoihandle_t cnv = convoi_t::handle_from_text(p, &stop);
	if(!cnv.is_bound()) {
		dbg->warning("tool_change_convoi_t::init", "no convoy with id=%d found", (int)parse_saturating(p, 0, 0x7FFFFFFF));
		return false;
	}
	if(!player_t::check_owner(cnv->get_owner(), player)) {
		dbg->warning("tool_change_convoi_t::init", "convoy %d belongs to another player", (int)cnv.get_id());
		return false;
	}
	const char *extra = *stop == ',' ? stop + 1 : nullptr;
	cnv->execute_command(command, extra, (flags & TOOL_FLAG_LOCAL) != 0, (flags & TOOL_FLAG_SCRIPT) != 0);
	return false;
}


bool tool_change_depot_t::init(player_t *player)
{
	char command = 0;
	const char *p = command_head(default_param, command);
	if(p == nullptr) {
		return false;
	}
	// x, y and height, each followed by a comma; then the convoy's number.
	sint16 c[3];
	for(int i = 0; i < 3; i++) {
		const char *stop = p;
		c[i] = (sint16)(i < 2 ? parse_saturating(p, -32768, 32767, &stop) : parse_saturating(p, -128, 127, &stop));
		if(stop == p || *stop != ',') {
			return false;
		}
		p = stop + 1;
	}
	const char *stop = p;
	const convoihandle_t cnv = convoi_t::handle_from_text(p, &stop);
	const char *extra = *stop == ',' ? stop + 1 : nullptr;

	const koord3d pos(c[0], c[1], (sint8)c[2]);
	const grund_t *gr = karte_t::world->lookup(pos);
	depot_t *depot = gr ? gr->get_depot() : nullptr;
	if(depot == nullptr) {
		dbg->warning("tool_change_depot_t::init", "no depot found at (%s)", pos.get_str());
		return false;
	}
	if(!player_t::check_owner(depot->get_owner(), player)) {
		dbg->warning("tool_change_depot_t::init", "depot at (%s) belongs to another player", depot->get_pos().get_str());
		return false;
	}
	depot->execute_command(player, command, cnv, extra, (flags & TOOL_FLAG_LOCAL) != 0);
	return false;
}

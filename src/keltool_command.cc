// The command tools that act through their parameter texts.

#include "keltool_command.h"

#include "keldepot.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"


bool tool_change_depot_t::init(player_t *player)
{
	const char *p = default_param;
	if(p == nullptr || karte_t::world == nullptr) {
		return false;
	}
	while(*p && (unsigned char)*p < '!') {
		p++;
	}
	const char command = *p;
	if(command == 0 || p[1] != ',') {
		return false;
	}
	p += 2;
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

// The stop and schedule tools: adding tiles to a schedule, replacing a stop
// in every schedule of a company, and handing stops, ways and way objects
// to the public service.

#include "keltool_stop.h"

#include <string>

#include "kelconvoi.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/ribi.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "descriptor/tunnel_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "ifc/window_services.h"
#include "keldepot.h"
#include "obj/tunnel.h"
#include "obj/wayobj.h"
#include "player/kelplay.h"
#include "tpl/vector_tpl.h"
#include "utils/log.h"


namespace {

const char *const NOT_YOURS = "Das Feld gehoert\neinem anderen Spieler\n";
const char *const NO_GROUND = "No suitable ground!";

// The way on the ground that a schedule of the waytype would use: the way
// of that type (with any_wt the first way), and for trams the track also
// when a road is the tile's first way.
const weg_t *way_of_type(const grund_t *gr, waytype_t wt)
{
	if(const weg_t *w = gr->get_weg(wt)) {
		return w;
	}
	if(wt == tram_wt) {
		const weg_t *first = gr->get_weg(any_wt);
		if(first && first->get_way_waytype() == track_wt) {
			return first;
		}
		if(first && first->get_way_waytype() < track_wt) {
			return gr->get_weg(track_wt);
		}
	}
	return nullptr;
}

// The second way of a ground with two ways; null otherwise.
const weg_t *second_way(const grund_t *gr)
{
	return gr->has_two_ways() ? static_cast<const weg_t *>(gr->obj_bei(1)) : nullptr;
}

// Monthly values shifted to the world's month length.
sint64 scale_to_month(sint64 v)
{
	const sint16 bits = karte_t::world->get_settings().get_bits_per_month();
	return bits >= 18 ? v * ((sint64)1 << (bits - 18)) : v >> (18 - bits);
}

sint64 make_public_price(sint64 maintenance)
{
	return scale_to_month(maintenance * karte_t::world->get_settings().get_cost_make_public_months());
}

}


// --- schedule tools ---------------------------------------------------------

const char *tool_schedule_insert_aux(karte_t *world, player_t *player, koord3d pos, schedule_t *schedule, bool append)
{
	if(schedule == nullptr) {
		dbg->warning("tool_schedule_insert_aux()", "Schedule is (null), doing nothing");
		return nullptr;
	}
	const grund_t *gr = world ? world->lookup(pos) : nullptr;
	if(gr == nullptr) {
		return nullptr;
	}
	if(!schedule->is_stop_allowed(gr)) {
		return schedule->get_error_msg();
	}
	if(!gr->is_halt()) {
		// A waypoint or a depot: the way and the depot must be the company's
		// own or public.
		const weg_t *w = way_of_type(gr, schedule->get_waytype());
		const player_t *way_owner = w ? w->get_owner() : nullptr;
		if(way_owner && !way_owner->is_public_service() && !player_t::check_owner(way_owner, player)) {
			return NOT_YOURS;
		}
		const depot_t *depot = gr->get_depot();
		if(depot && !player_t::check_owner(depot->get_owner(), player)) {
			return NOT_YOURS;
		}
	}
	else {
		const halthandle_t halt = gr->get_halt();
		if(!player_t::check_owner(player, halt->get_owner())) {
			return NOT_YOURS;
		}
	}
	if(append) {
		schedule->append(gr, 0, 0);
	}
	else {
		schedule->insert(gr, 0, 0);
	}
	return nullptr;
}


const char *tool_schedule_edit_t::work(player_t *player, koord3d pos)
{
	return tool_schedule_insert_aux(karte_t::world, player, pos, schedule, append);
}


// --- stop mover ---------------------------------------------------------------

void tool_stop_mover_t::read_start_position(player_t *player, const koord3d &pos)
{
	start_waytypes[0] = start_waytypes[1] = invalid_wt;
	start_halt = halthandle_t();
	const grund_t *gr = karte_t::world->lookup(pos);
	if(gr == nullptr) {
		return;
	}
	if(gr->is_water()) {
		start_waytypes[0] = water_wt;
	}
	else {
		if(const weg_t *w = gr->get_weg(any_wt)) {
			start_waytypes[0] = w->get_way_waytype();
		}
		if(const weg_t *w = second_way(gr)) {
			start_waytypes[1] = w->get_way_waytype();
		}
	}
	start_halt = haltestelle_t::get_halt(pos, player);
}


uint8 tool_stop_mover_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start)
{
	const grund_t *gr = karte_t::world->lookup(pos);
	if(gr == nullptr) {
		error = "";
		return 0;
	}
	const halthandle_t h = haltestelle_t::get_halt(pos, player);
	if(h.is_bound()) {
		if(!player_t::check_owner(player, h->get_owner())) {
			error = NOT_YOURS;
			return 0;
		}
		// A ship may stop on any water of a dock's catchment.
		if(!gr->is_halt() && (!(h->get_station_type() & haltestelle_t::dock) || !gr->is_water())) {
			error = NO_GROUND;
			return 0;
		}
	}
	if(start == koord3d::invalid) {
		if(gr->is_water() || gr->hat_wege()) {
			return POS_VALID_ENDPOINT;
		}
		error = NO_GROUND;
		return 0;
	}
	read_start_position(player, start);
	if(h.is_bound() != start_halt.is_bound()) {
		error = "Can only move from halt to halt or waypoint to waypoint.";
		return 0;
	}
	if(start_waytypes[0] == water_wt && gr->is_water()) {
		return POS_VALID_ENDPOINT;
	}
	for(waytype_t wt : start_waytypes) {
		if(wt != invalid_wt && way_of_type(gr, wt)) {
			return POS_VALID_ENDPOINT;
		}
	}
	error = NO_GROUND;
	return 0;
}


namespace {

// The tiles of the platform the start belongs to, along the way of type wt
// at the start's height: from its south or west end back to its north or
// east end. Empty when the walk finds no proper end.
vector_tpl<koord3d> platform_tiles(const koord3d &start, waytype_t wt)
{
	vector_tpl<koord3d> tiles;
	karte_t *welt = karte_t::world;
	const grund_t *gr = welt->lookup(start);
	ribi_t::ribi r = gr ? gr->get_weg_ribi_unmasked(wt) : (ribi_t::ribi)ribi_t::none;
	const koord d = (ribi_t::flags[r & ribi_t::all] & ribi_t::straight_ns) ? koord(0, 1) : koord(1, 0);
	koord3d c = start;
	// Out to the south or west end: at most one step per tile of the map.
	for(sint32 guard = welt->get_size().x + welt->get_size().y; (r & (ribi_t::south | ribi_t::west)) && guard > 0; guard--) {
		const koord3d n(c.get_2d() + d, start.z);
		const grund_t *next = welt->lookup(n);
		if(next == nullptr || !next->is_halt()) {
			break;
		}
		const ribi_t::ribi rn = next->get_weg_ribi_unmasked(wt);
		if(rn == ribi_t::none) {
			return tiles;
		}
		c = n;
		r = rn;
	}
	if(!(r & (ribi_t::north | ribi_t::east))) {
		return tiles;
	}
	for(sint32 guard = welt->get_size().x + welt->get_size().y + 1; guard > 0; guard--) {
		tiles.append(c);
		const koord3d p(c.get_2d() - d, start.z);
		const grund_t *prev = welt->lookup(p);
		if(prev == nullptr || !prev->is_halt() || !(prev->get_weg_ribi_unmasked(wt) & (ribi_t::north | ribi_t::east))) {
			break;
		}
		c = p;
	}
	return tiles;
}

// Replaces every matching entry of the schedule by end; true when one
// changed.
bool replace_entries(schedule_t *s, const player_t *owner, halthandle_t match_halt, const vector_tpl<koord3d> &tiles,
	const koord3d &end)
{
	bool changed = false;
	for(uint32 i = 0; i < s->entries.get_count(); i++) {
		schedule_entry_t &e = s->entries[i];
		const bool match = match_halt.is_bound() ? haltestelle_t::get_halt(e.pos, owner) == match_halt
		                                         : tiles.is_contained(e.pos);
		if(match) {
			e.pos = end;
			changed = true;
		}
	}
	return changed;
}

}


const char *tool_stop_mover_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	read_start_position(player, start);
	karte_t *welt = karte_t::world;
	const grund_t *g = welt->lookup(end);
	if(g == nullptr) {
		return nullptr;
	}
	const halthandle_t end_halt = haltestelle_t::get_halt(end, player);
	const waytype_t types[2] = { start_waytypes[0], start_waytypes[1] };
	const halthandle_t from = start_halt;
	for(waytype_t f : types) {
		if(f == invalid_wt) {
			continue;
		}
		if(g->is_water()) {
			if(f != water_wt) {
				break;
			}
		}
		else if(way_of_type(g, f) == nullptr) {
			continue;
		}
		// Harbours and airports: every entry at a tile of the stop. Others:
		// the clicked tile, or for a stop on rails its whole platform.
		halthandle_t match_halt;
		vector_tpl<koord3d> tiles;
		if(f == water_wt || f == air_wt) {
			if(from.is_bound()) {
				match_halt = from;
			}
			else {
				tiles.append(start);
			}
		}
		else if(!from.is_bound() || f == road_wt) {
			tiles.append(start);
		}
		else {
			tiles = platform_tiles(start, f);
		}

		// Convoys with a line change only through their line.
		const vector_tpl<convoihandle_t> convoys = welt->convoys();
		for(const convoihandle_t &cnv : convoys) {
			if(!cnv.is_bound() || cnv->get_line().is_bound() || cnv->get_owner() != player) {
				continue;
			}
			schedule_t *s = cnv->get_schedule();
			if(s == nullptr || !s->is_stop_allowed(g) || !replace_entries(s, cnv->get_owner(), match_halt, tiles, end)) {
				continue;
			}
			s->cleanup();
			if(from.is_bound()) {
				from->get_registered_convoys().remove(cnv);
			}
			if(end_halt.is_bound() && !end_halt->get_registered_convoys().is_contained(cnv)) {
				end_halt->get_registered_convoys().append(cnv);
			}
			if(!s->is_editing_finished()) {
				cnv->set_schedule(s);
			}
		}

		vector_tpl<linehandle_t> lines;
		player->get_line_list().get_lines(kelline_t::line, &lines);
		for(const linehandle_t &line : lines) {
			schedule_t *s = line->get_schedule();
			if(s == nullptr || !s->is_stop_allowed(g) || !replace_entries(s, line->get_owner(), match_halt, tiles, end)) {
				continue;
			}
			s->cleanup();
			if(from.is_bound()) {
				from->get_registered_lines().remove(line);
			}
			player->get_line_list().update_line(line);
		}
	}
	welt->set_schedule_counter();
	return nullptr;
}


// --- making public ------------------------------------------------------------

const char *tool_make_stop_public_t::get_tooltip(const player_t *) const
{
	const sint64 months = karte_t::world ? karte_t::world->get_settings().get_cost_make_public_months() : 0;
	return tooltip_printf("Make way or stop public (will join with neighbours), %i times maintainance", (int)months);
}


bool tool_make_stop_public_t::init(player_t *)
{
	window_services().show_static_tooltip(nullptr);
	return true;
}


const char *tool_make_stop_public_t::move(player_t *player, uint16, koord3d pos)
{
	if(env_t::networkmode) {
		// Every tile dragged over is a command of its own.
		bool suspended = false;
		karte_t::world->call_work(this, player, pos, suspended);
		return nullptr;
	}
	return work(player, pos);
}


namespace {

// Hands a way (or a way object) of maintenance e to the public service,
// the acting company paying months of it; null or the refusal.
const char *hand_over_to_public(player_t *player, obj_t *obj, obj_t *tunnel, sint64 e, waytype_t finance_wt,
	const grund_t *gr, bool news)
{
	karte_t *welt = karte_t::world;
	player_t *pub = welt->get_public_player();
	const sint64 h = make_public_price(e);
	if(!player->is_public_service() && !player->can_afford(-h)) {
		return "Insufficient funds!";
	}
	player_t *previous = obj->get_owner();
	obj->set_owner(pub);
	obj->set_flag(obj_t::dirty);
	if(tunnel) {
		tunnel->set_owner(pub);
		tunnel->set_flag(obj_t::dirty);
	}
	if(previous) {
		previous->add_maintenance(-e, finance_wt);
	}
	pub->add_maintenance(e, finance_wt);
	if(!player->is_public_service()) {
		player_t::book_construction_costs(player, -h, gr->get_pos().get_2d(), finance_wt);
		player_t::book_construction_costs(pub, h, koord::invalid, finance_wt);
		if(news && env_t::networkmode) {
			// The translation is a format only when it asks for the same
			// arguments as the key.
			const std::string text = tool_t::tooltip_printf("(%s) now public way.", gr->get_pos().get_str());
			welt->get_message()->add_message(text.c_str(), gr->get_pos().get_2d(), message_t::news_company,
				message_t::PLAYER_FLAG + player->get_player_nr(), NO_IMAGE);
		}
	}
	return nullptr;
}

bool may_give_away(const obj_t *obj, const player_t *player)
{
	const player_t *owner = obj->get_owner();
	return owner && !owner->is_public_service() && player_t::check_owner(owner, player);
}

}


const char *tool_make_stop_public_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	grund_t *gr = welt ? welt->lookup(pos) : nullptr;
	if(gr == nullptr || player == nullptr) {
		return NO_GROUND;
	}
	const halthandle_t s = gr->get_halt();
	const sint64 c = s.is_bound() ? make_public_price(s->calc_maintenance()) : 0;

	if(flags & (TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL)) {
		if(!s.is_bound() || s->get_owner() == player) {
			return nullptr;
		}
		// Only a public stop is taken over: another company's stop is
		// theirs to give.
		if(s->get_owner() == nullptr || !s->get_owner()->is_public_service()) {
			return NOT_YOURS;
		}
		if(!player->is_public_service() && !player->can_afford(-c)) {
			return "Insufficient funds!";
		}
		// Ctrl takes it without paying, which only the public service,
		// whose stop it is, may decide.
		s->make_private_and_join(player, (flags & TOOL_FLAG_CTRL) != 0 && player->is_public_service());
		return nullptr;
	}

	if(s.is_bound() && s->get_owner() && !s->get_owner()->is_public_service() && player_t::check_owner(s->get_owner(), player)) {
		if(!player->is_public_service() && !player->can_afford(-c)) {
			return "Insufficient funds!";
		}
		s->make_public_and_join(player);
		return nullptr;
	}

	weg_t *w = gr->get_weg(any_wt);
	if(w == nullptr || !may_give_away(w, player)) {
		w = gr->has_two_ways() ? static_cast<weg_t *>(gr->obj_bei(1)) : nullptr;
		if(w && !may_give_away(w, player)) {
			w = nullptr;
		}
	}
	if(w) {
		if(player->is_public_service() && welt->get_settings().get_disable_make_way_public()) {
			return "Not allowed to make publicly owned ways!";
		}
		if(gr->ist_bruecke()) {
			return NO_GROUND;
		}
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			const obj_t *o = gr->obj_bei(i);
			if(o->get_typ() == obj_t::roadsign && o->get_waytype() == w->get_way_waytype()) {
				return NO_GROUND;
			}
		}
		sint64 e = w->get_desc() ? w->get_desc()->get_maintenance() : 0;
		tunnel_t *tunnel = nullptr;
		if(gr->ist_tunnel()) {
			tunnel = static_cast<tunnel_t *>(gr->suche_obj(obj_t::tunnel));
			if(tunnel && tunnel->get_desc()) {
				e = tunnel->get_desc()->get_maintenance();
			}
		}
		const waytype_t wt = w->get_desc() ? w->get_desc()->get_finance_waytype() : w->get_way_waytype();
		return hand_over_to_public(player, w, tunnel, e, wt, gr, true);
	}

	for(uint8 i = 1; i < gr->obj_count(); i++) {
		obj_t *o = gr->obj_bei(i);
		if(o->get_typ() != obj_t::wayobj || !may_give_away(o, player)) {
			continue;
		}
		if(player->is_public_service() && welt->get_settings().get_disable_make_way_public()) {
			return "Not allowed to make publicly owned ways!";
		}
		const wayobj_t *wo = static_cast<const wayobj_t *>(o);
		const sint64 e = wo->get_desc() ? wo->get_desc()->get_maintenance() : 0;
		return hand_over_to_public(player, o, nullptr, e, wo->get_waytype(), gr, false);
	}
	return nullptr;
}

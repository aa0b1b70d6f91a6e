// The bridge builder: where a bridge from a tile can end, and building its
// ramps, deck tiles, pillars and the ways on them, with short connecting
// ways at both heads.

#include "brueckenbauer.h"

#include "wegbauer.h"

#include "../boden/grund.h"
#include "../boden/brueckenboden.h"
#include "../boden/wege/strasse.h"
#include "../boden/wege/weg.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/way_desc.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../obj/bruecke.h"
#include "../obj/leitung2.h"
#include "../obj/pillar.h"
#include "../player/kelplay.h"
#include "../utils/log.h"

namespace {

karte_t *welt() { return karte_t::world; }

const char *const NOT_ON_WAY = "A bridge must start on a way!";
const char *const NOT_EMPTY = "Tile not empty.";
const char *const FOREIGN = "Das Feld gehoert\neinem anderen Spieler\n";

// The waytype under which a ground files the way of a bridge: a tram bridge
// carries track.
waytype_t carried_wt(waytype_t wt) { return wt == tram_wt ? track_wt : wt; }

// Levels a slope rises over its tile: 0 flat, 1 single, 2 double.
sint8 slope_levels(slope_t::type s)
{
	// Values above max_number are sorted out before they can index slope_t::flags, and count as
	// level ground here.
	if(s == slope_t::flat || s > slope_t::max_number) {
		return 0;
	}
	return (slope_t::flags[s] & slope_t::doubles) ? 2 : 1;
}

bool is_double(slope_t::type s) { return s <= slope_t::max_number && (slope_t::flags[s] & slope_t::doubles); }

bool carries_way(slope_t::type s) { return s <= slope_t::max_number && (slope_t::flags[s] & (slope_t::way_ns | slope_t::way_ew)); }

// The axis of a single direction or of a straight way; none for anything
// else.
ribi_t::ribi axis_of(ribi_t::ribi r)
{
	// A direction set passes if it is not empty and has no part outside the axis: north alone or
	// north and south together give northsouth, while a bend such as north and east falls through
	// both tests to none.
	if(r != ribi_t::none && (r & ribi_t::northsouth) == r) {
		return ribi_t::northsouth;
	}
	if(r != ribi_t::none && (r & ribi_t::eastwest) == r) {
		return ribi_t::eastwest;
	}
	return ribi_t::none;
}

// The height at which a way on the ground leaves it: its height, its way
// offset in levels and its way slope.
sint8 end_height(const grund_t *gr)
{
	// A tile height step of 0 is replaced by 1, because the way offset is divided by it. A ground
	// at height 3 with an offset of one step and a single way slope gives 3 + 1 + 1 = 5.
	const sint8 step = env_t::pak_tile_height_step ? (sint8)env_t::pak_tile_height_step : 1;
	return (sint8)(gr->get_hoehe() + gr->get_weg_yoff() / step + slope_levels(gr->get_weg_hang()));
}

// Takes the slope of the ground itself, where end_height takes that of the way. find_end_pos uses
// this value to decide which decks the land would touch.
sint8 top_of(const grund_t *gr) { return (sint8)(gr->get_hoehe() + slope_levels(gr->get_grund_hang())); }

grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = welt()->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

weg_t *way_nr(const grund_t *gr, uint8 i)
{
	// Object 1 is only looked at when the ground has two ways, since otherwise that place may hold
	// some other object. Callers can therefore loop over 0 and 1 and test for null.
	if(!gr->hat_wege() || (i == 1 && !gr->has_two_ways())) {
		return nullptr;
	}
	return dynamic_cast<weg_t *>(gr->obj_bei(i));
}

bool has_transformer(const grund_t *gr) { return gr->suche_obj(obj_t::pumpe) || gr->suche_obj(obj_t::senke); }

bool is_plain_kind(const grund_t *gr)
{
	return gr->get_typ() == grund_t::boden || gr->get_typ() == grund_t::monorailboden || gr->get_typ() == grund_t::tunnelboden;
}

// Both null and the empty text count as accepted. Code that must tell the two apart has to look at
// the result of check_tile itself.
bool refused(const char *text) { return text != nullptr && *text != 0; }

// May a bridge head lie on this ground, for a bridge of waytype wt whose
// way there runs in dir?
const char *check_tile(const grund_t *gr, player_t *player, waytype_t wt, ribi_t::ribi dir)
{
	if(has_transformer(gr)) {
		return NOT_ON_WAY;
	}
	if(!carries_way(gr->get_weg_hang())) {
		return "Bruecke muss an\neinfachem\nHang beginnen!\n";
	}
	if(gr->is_halt() || gr->get_depot() || (wt != powerline_wt && gr->suche_obj(obj_t::leitung))) {
		return NOT_EMPTY;
	}
	if(weg_t *w1 = way_nr(gr, 0)) {
		if(w1->is_deletable(player) != nullptr) {
			return FOREIGN;
		}
		if(weg_t *w2 = way_nr(gr, 1)) {
			if(w2->is_deletable(player) != nullptr) {
				return FOREIGN;
			}
			// Tram track on a road counts as one way: the directions of both are joined before the
			// axis is compared. For other pairs only the way of the bridge's own waytype gives the
			// directions.
			const bool tram_on_road = w2->get_desc() && w2->get_desc()->get_styp() == type_tram && w1->get_waytype() == road_wt;
			const ribi_t::ribi dirs = tram_on_road ? (ribi_t::ribi)(w1->get_ribi_unmasked() | w2->get_ribi_unmasked())
				: gr->get_weg_ribi_unmasked(carried_wt(wt));
			if(!gr->hat_weg(carried_wt(wt))) {
				return NOT_ON_WAY;
			}
			return axis_of(dirs) == axis_of(dir) ? nullptr : NOT_ON_WAY;
		}
		if(w1->get_way_waytype() == carried_wt(wt)) {
			return nullptr;
		}
		// A single way of another waytype is accepted only if it runs straight at a right angle to
		// the bridge and a crossing of the two waytypes is available at the current timeline
		// month. With dir none the axis is none, so this case refuses.
		const ribi_t::ribi a = axis_of(w1->get_ribi_unmasked()), b = axis_of(dir);
		const bool across = a != ribi_t::none && b != ribi_t::none && a != b;
		if(across && crossing_logic_t::get_crossing(wt, w1->get_waytype(), 0, 0, karte_t::world_timeline_month())) {
			return nullptr;
		}
		return NOT_ON_WAY;
	}
	if(wt == powerline_wt) {
		if(leitung_t *line = static_cast<leitung_t *>(gr->suche_obj(obj_t::leitung))) {
			if(line->is_deletable(player) != nullptr) {
				return NOT_ON_WAY;
			}
			// With a known direction the line must run in exactly that one. Without one, as asked
			// by get_start_dirs, the line must have a single direction, that is, end on this tile.
			if(dir != ribi_t::none) {
				return line->get_ribi() == dir ? nullptr : NOT_ON_WAY;
			}
			return ribi_t::is_single(line->get_ribi()) ? nullptr : NOT_ON_WAY;
		}
	}
	if(gr->obj_count() > 0) {
		if(const char *text = gr->obj_bei(0)->is_deletable(player)) {
			return text;
		}
	}
	return "";
}

// A new way of the waytype on the ground in the directions; returns what
// clearing the ground cost.
sint64 lay_way(grund_t *gr, waytype_t wt, const way_desc_t *way_desc, ribi_t::ribi dirs, player_t *player,
	sint8 overtaking_mode, uint8 street_flags)
{
	// A tram description makes a tram way even if the bridge is for another waytype; otherwise the
	// waytype under which the ground files the way is used. Description and road options are set
	// before the ground takes the way.
	weg_t *way = weg_t::alloc(way_desc && way_desc->get_styp() == type_tram ? tram_wt : carried_wt(wt));
	if(way_desc) {
		way->set_desc(way_desc);
	}
	if(strasse_t *road = dynamic_cast<strasse_t *>(way)) {
		road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
		road->set_road_options(street_flags);
	}
	return gr->neuen_weg_bauen(way, dirs, player);
}

// Joins a head to the land behind it with a way of two tiles.
void connect_head(player_t *player, koord3d head, bool start, waytype_t wt, const way_desc_t *way_desc,
	sint8 overtaking_mode, uint8 street_flags)
{
	grund_t *gr = welt()->lookup(head);
	weg_t *way = gr ? gr->get_weg(carried_wt(wt)) : nullptr;
	// Only a way with a single direction, the one onto the bridge, is joined to the land. If the
	// way already leads on in a second direction there is nothing to connect.
	if(!way || !ribi_t::is_single(way->get_ribi_unmasked())) {
		return;
	}
	const ribi_t::ribi away = ribi_t::backwards[way->get_ribi_unmasked()];
	grund_t *to = nullptr;
	if(!gr->get_neighbour(to, invalid_wt, away)) {
		return;
	}
	// On water the direction is merely added to the head's way; no route is built.
	if(wt == water_wt && to->is_water()) {
		gr->weg_erweitern(water_wt, away);
		return;
	}
	way_builder_t bauigel(player);
	bauigel.set_keep_existing_ways(true);
	bauigel.keep_city_roads = true;
	bauigel.cost_limit = 20;
	bauigel.init_builder((way_builder_t::bautyp_t)wt, way_desc);
	bauigel.overtaking_mode = overtaking_mode;
	bauigel.street_flags = street_flags;
	// The route follows the course of the bridge: from the land to the head at the start, from the
	// head to the land at the end. This matters for roads, whose overtaking mode can make them
	// one-way.
	if(start) {
		bauigel.calc_route(to->get_pos(), head);
	}
	else {
		bauigel.calc_route(head, to->get_pos());
	}
	// Two tiles mean that the route goes straight from one to the other. A detour has more tiles,
	// a failed search does not give two, and in both cases the head stays unconnected.
	if(bauigel.get_count() == 2) {
		bauigel.build();
	}
}

} // namespace


bool bridge_builder_t::can_place_ramp(player_t *player, const grund_t *gr, waytype_t wt, ribi_t::ribi r)
{
	// A missing ground gives false. The tile may have a fitting way or none at all, as refused
	// accepts both.
	return gr && is_plain_kind(gr) && !refused(check_tile(gr, player, wt, r));
}


// Looks at the grounds above and below a planned deck tile for ways that come too close. error is
// written only when the result is true.
bool bridge_builder_t::is_blocked(koord3d pos, ribi_t::ribi check_ribi, const char *&error)
{
	const sint8 step = env_t::pak_tile_height_step ? (sint8)env_t::pak_tile_height_step : 1;
	const sint8 c = (sint8)(welt()->get_settings().get_way_height_clearance() - 1);
	const planquadrat_t *plan = welt()->access(pos.get_2d());
	if(!plan) {
		return false;
	}
	// The scan goes two levels further down than the clearance, because a way on a double slope
	// rises two levels. With a clearance of 2, c is 1 and d runs from -3 to 1.
	for(sint8 d = (sint8)-(c + 2); d <= c; d++) {
		if(d == 0) {
			continue;
		}
		const grund_t *gr = plan->get_boden_in_hoehe((sint16)(pos.z + d));
		if(!gr) {
			continue;
		}
		const sint8 reach = (sint8)(d + slope_levels(gr->get_weg_hang()));
		// With a clearance of 2, a flat way two levels below has reach -2, which is less than -1,
		// and is passed over. On a single slope its reach is -1, so it goes on to the tests below.
		// A raised way offset counts as height too.
		if(d < -c && reach + gr->get_weg_yoff() / step < -c) {
			// Too far below to reach the clearance.
			continue;
		}
		if(gr->ist_karten_boden() && reach == 0 && gr->get_grund_hang() != slope_t::flat
			&& ribi_type(gr->get_grund_hang()) == check_ribi) {
			// A sloped head on the far side meets the deck.
			continue;
		}
		const weg_t *way = way_nr(gr, 0);
		// Only a way with a speed above 0 blocks; grounds without a way, or with one of speed 0,
		// do not.
		if(way && way->get_max_speed() > 0) {
			error = "Bridge blocked by way below or above.";
			return true;
		}
	}
	// The loop left out the deck's own level. Natural ground and tunnel ground may lie there, but
	// any other kind, such as another bridge or an elevated way, is in the way.
	if(const grund_t *gr = plan->get_boden_in_hoehe(pos.z)) {
		if(gr->get_typ() != grund_t::boden && gr->get_typ() != grund_t::tunnelboden) {
			error = NOT_EMPTY;
			return true;
		}
	}
	return false;
}


// find_end_pos asks this after is_blocked has refused a deck: an elevated way at that very height,
// with the right waytype and owner, is a place to end and no obstacle. If there is no elevated
// ground, error keeps the text from is_blocked.
bool bridge_builder_t::is_monorail_junction(koord3d pos, player_t *player, const bridge_desc_t *desc, const char *&error)
{
	const grund_t *gr = welt()->lookup(pos);
	if(!gr || gr->get_typ() != grund_t::monorailboden) {
		return false;
	}
	const weg_t *way = way_nr(gr, 0);
	if(!way) {
		error = NOT_EMPTY;
		return false;
	}
	if(!player_t::check_owner(way->get_owner(), player)) {
		error = FOREIGN;
		return false;
	}
	if(way->get_way_waytype() != carried_wt(desc->get_waytype())) {
		error = NOT_EMPTY;
		return false;
	}
	return true;
}


// Walks from the start in steps of zv and returns the first tile where the bridge can end, with
// the deck's height above h0 in bridge_height. Failure shows in the returned position,
// koord3d::invalid; error may still hold the text of an earlier refusal when an end was found, so
// it does not tell success.
koord3d bridge_builder_t::find_end_pos(player_t *player, koord3d pos, const koord zv, const bridge_desc_t *desc,
	const char *&error, sint8 &bridge_height, bool ai_bridge, uint32 min_length, bool high_bridge)
{
	karte_t *w = welt();
	error = NOT_ON_WAY;
	const grund_t *start = desc ? w->lookup(pos) : nullptr;
	if(!start) {
		return koord3d::invalid;
	}
	const bool elevated = start->get_typ() == grund_t::monorailboden && start->get_grund_hang() == slope_t::flat;
	if(!start->ist_karten_boden() && !elevated) {
		return koord3d::invalid;
	}
	const slope_t::type start_slope = start->get_weg_hang();
	if(is_double(start_slope) && !desc->has_double_start()) {
		error = "Cannot build on a double slope!";
		return koord3d::invalid;
	}
	const bool double_ramp = desc->has_double_ramp();
	// h0 is the lowest deck, hmax the highest, lmin the lowest end tile. A flat surface start at
	// height 3 with double ramps gives h0 3, hmax 5 and lmin 2; without double ramps hmax is 4 and
	// lmin 3. A single slope at height 3 fixes the deck at 4, as the bridge leaves from its upper
	// edge.
	const sint8 h0 = (sint8)(start->get_hoehe() + slope_levels(start_slope));
	const bool flat_surface = start_slope == slope_t::flat && start->ist_karten_boden() && !start->ist_tunnel() && !elevated;
	const sint8 hmax = (sint8)(h0 + (flat_surface ? 1 + (double_ramp ? 1 : 0) : 0));
	const sint8 lmin = elevated ? (sint8)(h0 - 1 - (double_ramp ? 1 : 0))
		: (sint8)(h0 - 1 + (start_slope == slope_t::flat ? 1 : 0) - (double_ramp ? 1 : 0));

	// possible[k]: a deck at h0 + k can still be built.
	bool possible[3] = { false, false, false };
	for(sint8 k = 0; k <= hmax - h0; k++) {
		possible[k] = true;
	}
	// The range is tested before the index is used, so callers may ask for heights outside h0 to
	// hmax.
	auto is_possible = [&](sint32 h) { return h >= h0 && h <= hmax && possible[h - h0]; };
	auto drop_outside = [&](sint32 lowest, sint32 highest) {
		for(sint8 k = 0; k <= hmax - h0; k++) {
			if(h0 + k < lowest || h0 + k > highest) {
				possible[k] = false;
			}
		}
	};

	error = nullptr;
	// A flexible search may end on free land. Otherwise an end tile below hmax must already have a
	// fitting way, so that a bridge started by hand runs on until it meets one or reaches land at
	// the height of hmax.
	const bool flexible = ai_bridge || min_length > 0;
	const waytype_t wt = desc->get_waytype();
	const ribi_t::ribi dir = ribi_type(zv);
	const uint32 max_auto_length = w->get_settings().get_way_max_bridge_len();
	uint32 length = 0;
	koord here = pos.get_2d();

	while(true) {
		here += zv;
		if(scenario_t *scen = w->get_scenario()) {
			if(const char *text = scen->is_work_allowed_here(player, TOOL_BUILD_BRIDGE | GENERAL_TOOL, (sint16)wt,
				koord3d(here, h0))) {
				error = text;
				return koord3d::invalid;
			}
		}
		length++;
		// length counts the steps from the start, the end tile included; a maximum of 0 means no
		// limit. The map border must be tested before surface_at, whose result is used below
		// without a test for null.
		if((desc->get_max_length() > 0 && length > desc->get_max_length()) || !w->is_within_limits(here)) {
			error = "Bridge is too long for this type!\n";
			return koord3d::invalid;
		}

		const grund_t *gr = surface_at(here);
		if(gr->get_hoehe() == hmax - 1 && wt != powerline_wt && (gr->suche_obj(obj_t::leitung) || has_transformer(gr))) {
			error = NOT_EMPTY;
			return koord3d::invalid;
		}
		// Measured from hmax, the highest deck that the start allows, even if a lower one is still
		// possible. A maximum of 0 means no limit.
		if(desc->get_max_height() != 0 && hmax - gr->get_hoehe() > desc->get_max_height()) {
			error = "bridge is too high for its type!";
			return koord3d::invalid;
		}
		for(uint8 i = 0; i < 2; i++) {
			const weg_t *way = way_nr(gr, i);
			if(way && way->get_waytype() == air_wt && way->get_desc() && way->get_desc()->get_styp() == type_runway) {
				error = "No bridges over runways!";
				return koord3d::invalid;
			}
		}

		bool any_free = false;
		for(sint8 k = 0; k <= hmax - h0; k++) {
			if(!possible[k]) {
				continue;
			}
			const koord3d deck(here, (sint8)(h0 + k));
			if(is_blocked(deck, dir, error)) {
				possible[k] = false;
				// The deck joins the elevated way at its own height, so the search ends here
				// without a ramp and without the end tests below.
				if(is_monorail_junction(deck, player, desc, error)) {
					bridge_height = k;
					return deck;
				}
			}
			else {
				any_free = true;
			}
		}
		if(!any_free) {
			return koord3d::invalid;
		}

		const sint8 he = end_height(gr);
		if(he > hmax) {
			error = "Cannot connect to the\ncenter of a double slope!";
			return koord3d::invalid;
		}
		bool accepted = false;
		const slope_t::type end_slope = gr->get_weg_hang();
		if(he >= lmin && length >= min_length && carries_way(end_slope)
			&& (gr->get_typ() == grund_t::boden || gr->get_typ() == grund_t::tunnelboden)) {
			// If this is false for a flat tile, control goes on to the ramp case below, where a
			// fitting way is demanded.
			const bool topmost = he == hmax || flexible;
			if(he >= h0 && end_slope == slope_t::flat && is_possible(he) && topmost) {
				const char *t = check_tile(gr, player, wt, dir);
				if(!refused(t)) {
					drop_outside(he, he + 2);
					accepted = true;
				}
				else {
					error = t;
				}
			}
			else if(he >= h0 && end_slope != slope_t::flat && is_possible(he) && topmost) {
				if(is_double(end_slope) && !desc->has_double_start()) {
					error = "Cannot build on a double slope!";
				}
				else if(ribi_type(end_slope) == dir) {
					// The way height at the upper edge of the slope settles the deck, so the
					// result is returned at once, without a choice between several heights.
					const char *t = check_tile(gr, player, wt, dir);
					if(!refused(t)) {
						bridge_height = (sint8)(he - h0);
						return gr->get_pos();
					}
					error = t;
				}
			}
			else if(end_slope == slope_t::flat) {
				// A ramp down to the ground; the deck may not lie below it.
				if(is_possible(he + 1) || is_possible(he + 2)) {
					const char *t = check_tile(gr, player, wt, dir);
					if(he < hmax) {
						if(gr->has_two_ways()) {
							t = NOT_ON_WAY;
						}
						else if(const weg_t *way = way_nr(gr, 0)) {
							// The way on the end tile has to run in exactly dir, away from the
							// bridge. A through way or a bend could not be kept on the ramp that
							// replaces the tile's ground.
							if(way->get_way_waytype() != carried_wt(wt) || way->get_ribi_unmasked() != dir) {
								t = NOT_ON_WAY;
							}
						}
						if(gr->ist_tunnel()) {
							t = NOT_EMPTY;
						}
					}
					// Null stands for a fitting way and suffices for every search; the empty text
					// stands for free land and is enough only for a flexible one.
					if(t == nullptr || (!refused(t) && flexible)) {
						drop_outside(he, he + 2);
						accepted = true;
					}
					else {
						error = t;
					}
				}
			}
		}

		if(accepted) {
			static const sint8 low_first[3] = { 0, 1, 2 };
			static const sint8 high_first[3] = { 2, 1, 0 };
			// On a plain at height 3 with single ramps, decks 3 and 4 are possible at first. The
			// first tile passed strikes off 3, as the land touches it, so an end two tiles away
			// gets k = 1: a deck at 4 with a ramp at each head.
			const sint8 *order = high_bridge ? high_first : low_first;
			for(int i = 0; i < 3; i++) {
				const sint8 k = order[i];
				if(h0 + k <= hmax && possible[k]) {
					if(k == 0 && length == 1) {
						// Nothing would lie between the heads.
						error = "";
						return koord3d::invalid;
					}
					bridge_height = k;
					error = nullptr;
					return gr->get_pos();
				}
			}
			return koord3d::invalid;
		}

		if(top_of(gr) >= hmax) {
			error = NOT_ON_WAY;
			return koord3d::invalid;
		}
		// The tile was not taken as an end, so the deck has to pass over it and must lie above its
		// highest point. The check before this has made sure that hmax itself is left.
		for(sint8 k = 0; k <= hmax - h0; k++) {
			if(h0 + k <= top_of(gr)) {
				possible[k] = false;
			}
		}
		if(ai_bridge && length > max_auto_length) {
			error = NOT_ON_WAY;
			return koord3d::invalid;
		}
	}
}


// Returns the directions in which a bridge may leave the tile: all of them on flat land without a
// way, otherwise the one opposite to the way or slope. None with a null error means that the tile
// is unsuitable without a text to show.
ribi_t::ribi bridge_builder_t::get_start_dirs(player_t *player, koord3d pos, const bridge_desc_t *desc, const char *&error)
{
	error = nullptr;
	const grund_t *gr = desc ? welt()->lookup(pos) : nullptr;
	if(!gr || !carries_way(gr->get_grund_hang())) {
		return ribi_t::none;
	}
	const waytype_t wt = desc->get_waytype();
	if(!is_plain_kind(gr)) {
		return ribi_t::none;
	}
	if(const char *text = check_tile(gr, player, wt, ribi_t::none); refused(text)) {
		error = text;
		return ribi_t::none;
	}
	const sint8 clearance = welt()->get_settings().get_way_height_clearance();
	// The space over the head has to be empty, up to two levels if the way clearance is 2 or more.
	for(sint8 up = 1; up <= (clearance >= 2 ? 2 : 1); up++) {
		if(welt()->lookup(pos + koord3d(0, 0, up))) {
			return ribi_t::none;
		}
	}
	if(!gr->ist_karten_boden()) {
		// An elevated way or a tunnel: the bridge continues its flat way.
		const weg_t *way = way_nr(gr, 0);
		if((gr->get_typ() != grund_t::monorailboden && !gr->ist_tunnel()) || !way || gr->get_weg_hang() != slope_t::flat) {
			return ribi_t::none;
		}
		// Every direction that the way does not use yet is open here, so more than one may be
		// returned.
		return (ribi_t::ribi)(~way->get_ribi_unmasked() & ribi_t::all);
	}
	ribi_t::ribi h = ribi_t::none;
	if(wt == powerline_wt) {
		if(gr->hat_wege()) {
			return ribi_t::none;
		}
		if(const leitung_t *line = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung))) {
			h = line->get_ribi();
		}
	}
	else {
		if(gr->suche_obj(obj_t::leitung)) {
			return ribi_t::none;
		}
		for(uint8 i = 0; i < 2; i++) {
			const weg_t *way = way_nr(gr, i);
			if(!way) {
				continue;
			}
			const bool tram = way->get_desc() && way->get_desc()->get_styp() == type_tram;
			// A road bridge accepts road and tram track in both places. Any other bridge accepts
			// only its own waytype in the first place, so that a second way on the tile refuses
			// it.
			const bool fits = wt == road_wt ? (way->get_waytype() == road_wt || tram)
				: (i == 0 && way->get_way_waytype() == carried_wt(wt));
			if(!fits) {
				return ribi_t::none;
			}
			h |= way->get_ribi_unmasked();
		}
	}
	// The slope counts like a direction of the way. Together they must give at most one: a way to
	// the south on a slope of type south gives south, and so a bridge to the north; a way to the
	// east on the same slope gives none.
	h |= ribi_type(gr->get_grund_hang());
	if(h != ribi_t::none && !ribi_t::is_single(h)) {
		return ribi_t::none;
	}
	return h == ribi_t::none ? (ribi_t::ribi)ribi_t::all : ribi_t::backwards[h];
}


const char *bridge_builder_t::build(player_t *player, const koord3d pos, const bridge_desc_t *desc, sint8 overtaking_mode,
	uint8 street_flags)
{
	const grund_t *gr = welt()->lookup(pos);
	if(!gr || !desc) {
		return "";
	}
	dbg->message("bridge_builder_t::build()", "called on %d,%d for bridge type '%s'", pos.x, pos.y, desc->get_name());

	const waytype_t wt = desc->get_waytype();
	const weg_t *way = gr->get_weg(carried_wt(wt));
	const leitung_t *line = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung));
	ribi_t::ribi dir;
	if(wt == powerline_wt) {
		if(gr->hat_wege()) {
			return NOT_EMPTY;
		}
		dir = line ? line->get_ribi() : (ribi_t::ribi)ribi_t::none;
	}
	else {
		if(line) {
			return NOT_EMPTY;
		}
		dir = way ? way->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::none;
	}
	if(!is_plain_kind(gr) || refused(check_tile(gr, player, wt, dir))) {
		dbg->message("bridge_builder_t::build()", "no way %x found", (unsigned)wt);
		return NOT_ON_WAY;
	}
	if(gr->kann_alle_obj_entfernen(player)) {
		return NOT_EMPTY;
	}

	ribi_t::ribi r;
	if(gr->get_weg_hang() != slope_t::flat) {
		r = ribi_type(gr->get_weg_hang());
		// On a slope the way may be missing or run in the direction of the slope, but have no
		// other direction: with r south, a way running north and south is refused.
		if(r == ribi_t::none || (dir & ~r) != 0) {
			return NOT_ON_WAY;
		}
	}
	else {
		if(!ribi_t::is_single(dir)) {
			return NOT_ON_WAY;
		}
		r = dir;
	}
	// r points from the start back to the land, so the bridge goes the opposite way: a way that
	// leads south from the tile starts a bridge to the north.
	const koord zv = koord::from_ribi[ribi_t::backwards[r]];

	const char *error = nullptr;
	sint8 bridge_height = 0;
	const koord3d end = find_end_pos(player, pos, zv, desc, error, bridge_height, false, 0, false);
	if(end == koord3d::invalid) {
		dbg->message("bridge_builder_t::build()", "end not ok");
		return error;
	}
	const grund_t *end_gr = welt()->lookup(end);
	if(end_gr->kann_alle_obj_entfernen(player)) {
		return NOT_EMPTY;
	}
	for(uint8 i = 0; i < 2; i++) {
		if(weg_t *w = way_nr(end_gr, i); w && w->is_deletable(player)) {
			return NOT_EMPTY;
		}
	}

	// The deck continues the way or line found at the start. Only without one, as on a bare slope,
	// is a way chosen by the bridge's top speed and the timeline.
	const way_desc_t *way_desc = way ? way->get_desc() : line ? line->get_desc() : nullptr;
	if(!way_desc) {
		way_desc = way_builder_t::weg_search(wt, desc->get_topspeed(), karte_t::world_timeline_month(), type_flat);
	}
	if(!way_desc) {
		// No way of the waytype to lay on the bridge.
		return "";
	}
	build_bridge(player, pos, end, zv, bridge_height, desc, way_desc, overtaking_mode, street_flags);
	return nullptr;
}


void bridge_builder_t::build_bridge(player_t *player, const koord3d start, const koord3d end, koord zv, sint8 bridge_height,
	const bridge_desc_t *desc, const way_desc_t *way_desc, sint8 overtaking_mode, uint8 street_flags)
{
	karte_t *w = welt();
	dbg->message("bridge_builder_t::build()", "build from %s", start.get_str());
	const ribi_t::ribi dir = ribi_type(zv);
	const ribi_t::ribi back = ribi_t::backwards[dir];
	const waytype_t wt = desc->get_waytype();
	const bool power = wt == powerline_wt;
	const sint8 step = env_t::pak_tile_height_step ? (sint8)env_t::pak_tile_height_step : 1;

	const grund_t *end_gr = w->lookup(end);
	const slope_t::type end_slope = end_gr->get_weg_hang();
	// The deck height at which the end needs no ramp. A slope in the direction of the bridge gets
	// end.z on purpose: its deck lies at the upper edge, so the two differ and the ramp case below
	// puts a bridge head on the slope.
	const sint8 ze = end_slope != slope_t::flat && ribi_type(end_slope) == dir ? end.z
		: (sint8)(end.z + slope_levels(end_slope));

	// The start head.
	grund_t *start_gr = w->lookup(start);
	sint8 deck;
	// The deck goes on level from the start, so its ground stays as it is and only gets the
	// direction onto the bridge. If there is no way to extend, one is laid and paid for.
	if(bridge_height == 0 && start_gr->get_weg_hang() == slope_t::flat) {
		deck = start.z;
		if(power) {
			if(!start_gr->suche_obj(obj_t::leitung)) {
				leitung_t *line = new leitung_t(start, player);
				start_gr->obj_add(line);
				line->finish_rd();
			}
		}
		else if(!start_gr->weg_erweitern(carried_wt(wt), dir)) {
			const sint64 cost = lay_way(start_gr, wt, way_desc, dir, player, overtaking_mode, street_flags);
			player_t::book_construction_costs(player, -(cost + way_desc->get_price()), start.get_2d(), way_desc->get_finance_waytype());
		}
	}
	else {
		slope_t::type ramp;
		if(start_gr->get_weg_hang() != slope_t::flat) {
			// On a slope the way of the head is level and leaves at the upper edge. On flat ground
			// the way itself climbs: from height 3 with bridge_height 2 it rises two levels to a
			// deck at 5.
			ramp = slope_t::flat;
			deck = (sint8)(start.z + slope_levels(start_gr->get_weg_hang()));
		}
		else {
			ramp = (slope_t::type)(slope_type(dir) * bridge_height);
			deck = (sint8)(start.z + bridge_height);
		}
		build_ramp(player, start, dir, ramp, desc, overtaking_mode, street_flags, true);
	}
	w->widen_height_range(deck);

	// The deck tiles.
	for(koord k = start.get_2d() + zv; k != end.get_2d(); k += zv) {
		planquadrat_t *plan = w->access(k);
		grund_t *surface = plan->get_kartenboden();
		const koord3d pos(k, deck);
		brueckenboden_t *bd = new brueckenboden_t(pos, slope_t::flat, slope_t::flat);
		plan->boden_hinzufuegen(bd);
		if(power) {
			leitung_t *line = new leitung_t(pos, player);
			bd->obj_add(line);
			line->finish_rd();
		}
		else {
			lay_way(bd, wt, way_desc, ribi_t::doppelr[dir], player, overtaking_mode, street_flags);
			if(strasse_t *road = static_cast<strasse_t *>(bd->get_weg(road_wt)); road && overtaking_mode < 1) {
				road->set_ribi_mask_oneway(back);
			}
		}
		bruecke_t *piece = new bruecke_t(pos, player, desc,
			(bridge_desc_t::img_t)desc->get_straight(dir, (sint8)(deck - top_of(surface))));
		bd->obj_add(piece);
		piece->finish_rd();

		const uint8 every = desc->get_pillar_every();
		// The spacing goes by map coordinates, not by distance from the start: a bridge along x
		// with a pillar every 3 tiles has them where x is a multiple of 3, whichever end it was
		// built from.
		if(every != 0 && (every == 1 || (zv.x * k.x + zv.y * k.y) % every == 0) && deck > surface->get_hoehe()) {
			// One pillar piece is made for each level between surface and deck, the topmost first:
			// a deck 3 levels up gives n = 4, 3, 2 and offsets of 2, 1 and 0 steps. Pieces with an
			// offset of 128 or more are left out.
			for(sint32 n = deck + 1 - surface->get_hoehe(); n >= 2; n--) {
				const sint32 offset = (n - 2) * step;
				if(offset >= 128) {
					continue;
				}
				pillar_t *pillar = new pillar_t(surface->get_pos(), player, desc,
					(bridge_desc_t::img_t)bridge_desc_t::get_pillar(dir), (int)offset);
				// A piece that the tile did not take still belongs to this code: it is marked as
				// not on the map before it is deleted.
				if(!surface->obj_add(pillar)) {
					pillar->set_flag(obj_t::not_on_map);
					delete pillar;
				}
			}
		}
		bd->calc_image();
	}

	// The end head.
	grund_t *end_ground = w->lookup(end);
	const weg_t *end_way = end_ground->get_weg(carried_wt(way_desc->get_waytype()));
	const bool joins_elevated = end_way && end_way->get_desc() && end_way->get_desc()->get_styp() == type_elevated;
	if(deck != ze && !joins_elevated) {
		// On flat land the way falls from the deck to the tile, so the slope faces back to the
		// bridge: a deck at 5 over an end at 4 gives a single ramp. On a sloped tile the way stays
		// level.
		const slope_t::type ramp = end_slope != slope_t::flat ? (slope_t::type)slope_t::flat
			: (slope_t::type)(slope_type(back) * (deck - end.z));
		build_ramp(player, end, back, ramp, desc, overtaking_mode, street_flags, false);
	}
	else if(power) {
		leitung_t *line = static_cast<leitung_t *>(end_ground->suche_obj(obj_t::leitung));
		if(!line) {
			line = new leitung_t(end, player);
			end_ground->obj_add(line);
			line->finish_rd();
			player_t::book_construction_costs(player, -(sint64)way_desc->get_price(), end.get_2d(), powerline_wt);
		}
		line->calc_neighbourhood();
	}
	else if(!end_ground->weg_erweitern(carried_wt(wt), back)) {
		const sint64 cost = lay_way(end_ground, wt, way_desc, back, player, overtaking_mode, street_flags);
		player_t::book_construction_costs(player, -(cost + way_desc->get_price()), end.get_2d(), way_desc->get_finance_waytype());
	}

	// Without a player, and for power lines, the heads are not joined to the land behind them.
	if(player == nullptr || power) {
		return;
	}
	connect_head(player, start, true, wt, way_desc, overtaking_mode, street_flags);
	connect_head(player, end, false, wt, way_desc, overtaking_mode, street_flags);
}


// Replaces the surface ground of a head by a bridge ground with the way slope weg_hang. ribi_neu
// points from this head onto the bridge, so build_bridge passes opposite directions for the two
// heads. A slope out of range or a position that is not the surface is logged and changes nothing.
void bridge_builder_t::build_ramp(player_t *player, koord3d pos, ribi_t::ribi ribi_neu, slope_t::type weg_hang,
	const bridge_desc_t *desc, sint8 overtaking_mode, uint8 street_flags, bool beginning)
{
	if(weg_hang > slope_t::max_number) {
		dbg->error("bridge_builder_t::build_ramp()", "no ramp of slope %d", (int)weg_hang);
		return;
	}
	karte_t *w = welt();
	grund_t *alter_boden = w->lookup(pos);
	if(!alter_boden || !alter_boden->ist_karten_boden()) {
		dbg->error("bridge_builder_t::build_ramp()", "no surface ground at %s", pos.get_str());
		return;
	}
	const slope_t::type ground_slope = alter_boden->get_grund_hang();
	brueckenboden_t *bruecke = new brueckenboden_t(pos, ground_slope, weg_hang);
	const sint32 img = desc->get_end(ground_slope != slope_t::flat, ground_slope, weg_hang);
	const waytype_t wt = desc->get_waytype();

	// The objects have to move before the new ground takes the tile, or the existing way, line and
	// other objects would stay behind with the old one. The code below looks for the way and line
	// on the new ground.
	bruecke->take_obj_from(alter_boden);
	w->access(pos.get_2d())->kartenboden_setzen(bruecke);

	if(wt == powerline_wt) {
		leitung_t *line = static_cast<leitung_t *>(bruecke->suche_obj(obj_t::leitung));
		if(line) {
			// The bridge's maintenance replaces the line's.
			if(player && line->get_desc()) {
				player->add_maintenance(-(sint64)line->get_desc()->get_maintenance(), powerline_wt);
			}
		}
		else {
			line = new leitung_t(pos, player);
			bruecke->obj_add(line);
		}
		line->finish_rd();
	}
	else {
		// A way that came over from the old ground is extended onto the bridge; only if there is
		// none is a default way laid and its cost booked.
		if(!bruecke->weg_erweitern(carried_wt(wt), ribi_neu)) {
			weg_t *way = weg_t::alloc(wt);
			if(way->get_desc()) {
				const sint64 cost = bruecke->neuen_weg_bauen(way, ribi_neu, player);
				player_t::book_construction_costs(player, -cost, pos.get_2d(), wt);
			}
			else {
				// The pakset has no default way of this waytype.
				way->set_flag(obj_t::not_on_map);
				delete way;
			}
		}
		weg_t *way = bruecke->get_weg(carried_wt(wt));
		if(way) {
			// Applies to a way that was there before as well: on the ramp it takes the bridge's
			// top speed.
			way->set_max_speed((uint16)desc->get_topspeed());
		}
		if(strasse_t *road = dynamic_cast<strasse_t *>(way)) {
			road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
			if(overtaking_mode < 1) {
				// Both cases give the same mask: the start head passes the direction of the
				// bridge, which is turned round here, and the end head already passes the backward
				// one. The deck tiles get that backward direction too, so the whole bridge is
				// one-way in one sense.
				road->set_ribi_mask_oneway(beginning ? ribi_t::backwards[ribi_neu] : ribi_neu);
			}
			road->set_road_options(street_flags);
		}
	}

	// A negative image number, for a ramp the description has no image of, falls back to image 0.
	bruecke_t *piece = new bruecke_t(pos, player, desc, (bridge_desc_t::img_t)(img >= 0 ? img : 0));
	bruecke->obj_add(piece);
	piece->finish_rd();
	bruecke->calc_image();
}

// The query tool and the remover.

#include "keltool_query.h"

#include "kelfab.h"
#include "kelhalt.h"
#include "keldepot.h"
#include "kelplan.h"
#include "kelworld.h"
#include "kelcity.h"
#include "bauer/brueckenbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "descriptor/building_desc.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/way_desc.h"
#include "ifc/window_services.h"
#include "obj/baum.h"
#include "obj/bruecke.h"
#include "obj/gebaeude.h"
#include "obj/leitung2.h"
#include "obj/roadsign.h"
#include "obj/tunnel.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"

#include <algorithm>

namespace {

// The objects the query skips: way objects and pillars always, labels
// where they have their own turn.
bool query_skips(const obj_t *obj, bool skip_labels)
{
	const obj_t::typ t = obj->get_typ();
	return t == obj_t::wayobj || t == obj_t::pillar || (skip_labels && t == obj_t::label);
}

// The object type the remover's parameter names; 255 the default order.
uint8 remover_type(const char *param)
{
	if(!param || !*param) {
		return 255;
	}
	// Numbers outside 1 to 200 fall back to the default order: 0 and 300 both give 255, the same
	// as an empty parameter. The range test comes before the cast, so a larger number is not cut
	// down to some other valid type.
	const sint64 n = parse_saturating(param, -1, 1000);
	return n >= 1 && n <= 200 ? (uint8)n : 255;
}

// Deletes an object the caller took off its ground or that stands there:
// its clean-up on the company's behalf first.
void cleanup_and_delete(obj_t *obj, player_t *player)
{
	obj->cleanup(player);
	delete obj;
}

// The ground at the position, its objects gone, taken from its square and
// deleted; the marked flag of the square's surface ground is cleared.
void remove_ground(grund_t *gr)
{
	// The square is found through the ground's own position, so this has to come before the
	// delete.
	planquadrat_t *plan = karte_t::world->access(gr->get_pos().get_2d());
	if(grund_t *surface = plan->get_kartenboden()) {
		surface->clear_flag(grund_t::marked);
	}
	plan->boden_entfernen(gr);
	delete gr;
}

// The way a sign of waytype s stands on: the first way when it is of that
// type (or s is 255 and the first is a real way); the second way when the
// first is of a lower type; for tram signs the track.
weg_t *sign_way(const grund_t *gr, waytype_t s)
{
	// The casts rely on ways standing at the front of the object list: the first at index 0, the
	// second at index 1.
	weg_t *first = gr->hat_wege() ? static_cast<weg_t *>(gr->obj_bei(0)) : nullptr;
	weg_t *second = gr->has_two_ways() ? static_cast<weg_t *>(gr->obj_bei(1)) : nullptr;
	// Track under a tram sign has the type track_wt, not tram_wt, so both places are searched for
	// that instead of for s.
	if(s == tram_wt) {
		if(first && first->get_waytype() == track_wt) {
			return first;
		}
		return second && second->get_waytype() == track_wt ? second : nullptr;
	}
	if(first && (first->get_waytype() == s || (s == any_wt && first->get_waytype() > 0))) {
		return first;
	}
	if(first && second && first->get_waytype() < s && second->get_waytype() == s) {
		return second;
	}
	return nullptr;
}

// The surface ground of a square; null off the map.
grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

} // namespace


const char *tool_query_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	grund_t *gr = welt ? welt->lookup(pos) : nullptr;
	if(!gr) {
		return nullptr;
	}
	dbg->message("tool_query_t()", "checking map square %s", pos.get_str());
	window_services_t &windows = window_services();
	if(env_t::single_info) {
		// Whether something opened is judged by the window count alone. A show_info that leaves
		// the count unchanged counts as nothing opened, and the query goes on to its next
		// candidate.
		const uint32 before = windows.count_windows();
		auto opened = [&]() { return windows.count_windows() != before; };
		const halthandle_t halt = gr->get_halt();
		obj_t *label = gr->get_flag(grund_t::marked) ? gr->suche_obj(obj_t::label) : nullptr;
		// each returns true when a window opened, which ends the query
		auto stop_window = [&]() {
			if(halt.is_bound()) {
				halt->open_info_window();
			}
			return opened();
		};
		auto label_window = [&]() {
			if(label) {
				label->show_info();
			}
			return opened();
		};
		auto object_window = [&](uint8 n) {
			obj_t *obj = gr->obj_bei(n);
			if(obj && !query_skips(obj, true)) {
				dbg->message("tool_query_t()", "index %d", (int)n);
				obj->show_info();
			}
			return opened();
		};
		// Ctrl reverses the whole order. With three objects a plain click tries the stop, the
		// label, then indexes 2, 1, 0; with ctrl it tries 0, 1, 2, then the label and the stop.
		// This reaches things that lie under the one a plain click shows.
		if(!(flags & TOOL_FLAG_CTRL)) {
			if(stop_window() || label_window()) {
				return nullptr;
			}
			// The index is an int because the loop ends by falling to -1; an unsigned one would
			// stay at or above 0 and never end.
			for(int n = gr->obj_count() - 1; n >= 0; n--) {
				if(object_window((uint8)n)) {
					return nullptr;
				}
			}
		}
		else {
			for(uint8 n = 0; n < gr->obj_count(); n++) {
				if(object_window(n)) {
					return nullptr;
				}
			}
			if(label_window() || stop_window()) {
				return nullptr;
			}
		}
		// Reached only when no candidate opened a window, so the ground's window is the fallback
		// here, while without single_info it is opened first.
		windows.open_ground_window(gr);
	}
	else {
		windows.open_ground_window(gr);
		for(uint8 n = 0; n < gr->obj_count(); n++) {
			obj_t *obj = gr->obj_bei(n);
			if(obj && !query_skips(obj, false)) {
				obj->show_info();
			}
		}
	}
	// With single_info this is reached only after all candidates failed, as each success returns
	// earlier. Another company's depot is passed over.
	depot_t *depot = gr->get_depot();
	if(depot && depot->get_owner() == player) {
		depot->show_info();
	}
	return nullptr;
}


image_id tool_remover_t::get_icon(player_t *) const
{
	return baum_t::tree_list.empty() ? NO_IMAGE : icon;
}


bool tool_remover_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	// Set after the base class's init, so that single clicks are the default. do_work turns it off
	// again for a rectangle.
	one_click_mode = true;
	return true;
}


bool tool_remover_t::exit(player_t *player)
{
	// Leaving the tool ends a rectangle mode begun with ctrl, so the next use starts with single
	// clicks.
	one_click_mode = true;
	return init(player);
}


grund_t *tool_remover_t::rectangle_ground(const koord3d &start, koord k)
{
	karte_t *welt = karte_t::world;
	const grund_t *surface_at_start = surface_at(start.get_2d());
	// A start on the surface makes the rectangle follow the terrain: begun at height 5, it also
	// takes a surface square at height 7. A start below or above the surface keeps to its own
	// height, and squares without a ground there give null.
	if(surface_at_start && surface_at_start->get_hoehe() == start.z) {
		return surface_at(k);
	}
	// The world is not tested here because for_rectangle visits no square without one.
	return welt->lookup(koord3d(k, start.z));
}


void tool_remover_t::mark_tiles(player_t *, const koord3d &start, const koord3d &end)
{
	for_rectangle(start, end, [&](koord k) {
		if(grund_t *gr = rectangle_ground(start, k)) {
			preview_markers.append(new_ground_marker(gr, nullptr));
		}
	});
}


const char *tool_remover_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	// A first click with ctrl removes nothing; it only records the corner from which the rectangle
	// will be drawn.
	if(is_first_click() && (flags & TOOL_FLAG_CTRL) && end == koord3d::invalid) {
		init(player);
		// Has to follow init, which sets one_click_mode to true.
		one_click_mode = false;
		koord3d begin = start;
		start_at(begin);
		return nullptr;
	}
	if(end == koord3d::invalid) {
		return process(player, start);
	}
	// Each square is handled as one single click would handle it, so one drag takes one layer per
	// square. Refusals are dropped: a square that cannot be cleared does not stop the others, and
	// the result is null in any case.
	for_rectangle(start, end, [&](koord k) {
		if(grund_t *gr = rectangle_ground(start, k)) {
			process(player, gr->get_pos());
		}
	});
	return nullptr;
}


void tool_remover_t::for_rectangle(const koord3d &start, const koord3d &end, const std::function<void(koord)> &visit)
{
	// Only the part of the rectangle on the map, in the order from start
	// to end: the corners may come from a peer.
	const koord size = karte_t::world ? karte_t::world->get_size() : koord(0, 0);
	const koord a = start.get_2d(), b = end.get_2d();
	// A rectangle wholly off the map has to be turned away before clipping. On a map 64 wide,
	// corners at x 70 and 80 would both be clipped to 63, and the edge column would be visited
	// although nobody chose it.
	if(size.x <= 0 || size.y <= 0 || std::max(a.x, b.x) < 0 || std::max(a.y, b.y) < 0
		|| std::min(a.x, b.x) >= size.x || std::min(a.y, b.y) >= size.y) {
		return;
	}
	auto clip = [](sint32 v, sint32 n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
	const sint32 x0 = clip(a.x, size.x), x1 = clip(b.x, size.x);
	const sint32 y0 = clip(a.y, size.y), y1 = clip(b.y, size.y);
	// The steps follow the direction of the drag. From (5,5) to (4,6) the visits are (5,5), (5,6),
	// (4,5), (4,6).
	const sint32 dx = x1 >= x0 ? 1 : -1;
	const sint32 dy = y1 >= y0 ? 1 : -1;
	// The end is tested after the visit, so the last row and column are included in either
	// direction, and a rectangle of one square is visited once.
	for(sint32 x = x0;; x += dx) {
		for(sint32 y = y0;; y += dy) {
			visit(koord((sint16)x, (sint16)y));
			if(y == y1) {
				break;
			}
		}
		if(x == x1) {
			break;
		}
	}
}


const char *tool_remover_t::process(player_t *player, koord3d pos)
{
	dbg->message("tool_remover()", "at %d,%d", pos.x, pos.y);
	const char *msg = nullptr;
	// The text matters only on false. On true null is returned, even where a step has left
	// something in msg.
	if(!tool_remover_intern(player, pos, remover_type(default_param), msg)) {
		return msg;
	}
	karte_t *welt = karte_t::world;
	const koord size = welt->get_size();
	const koord k = pos.get_2d();
	// Only the neighbours' surface grounds are recalculated. They are looked up afresh by
	// coordinate, since the removal may have deleted or replaced a ground.
	auto recalc = [&](koord n) {
		if(grund_t *gr = surface_at(n)) {
			gr->calc_image();
		}
	};
	if(k.x >= 2) {
		recalc(k + koord(-1, 0));
	}
	if(k.y >= 2) {
		recalc(k + koord(0, -1));
	}
	if(k.x <= size.x - 2) {
		recalc(k + koord(1, 0));
	}
	if(k.y <= size.y - 2) {
		recalc(k + koord(0, 1));
	}
	return nullptr;
}


bool tool_remover_t::tool_remover_intern(player_t *player, koord3d pos, uint8 type, const char *&msg)
{
	dbg->message("tool_remover_intern()", "at (%s)", pos.get_str());
	karte_t *welt = karte_t::world;
	// One call takes one layer: the steps run in a fixed order, and in general the first to find
	// its kind ends the call. On true the ground at pos may be deleted, so a caller must look it
	// up again. On false msg holds the answer.
	grund_t *gr = welt ? welt->lookup(pos) : nullptr;
	if(!gr || gr->obj_count() == 0) {
		msg = "";
		return false;
	}
	auto wants = [type](uint8 t) { return type == 255 || type == t; };

	// 1. labels
	if(wants(obj_t::label)) {
		if(obj_t *label = gr->suche_obj(obj_t::label)) {
			// is_deletable gives null for permission and the reason for a refusal otherwise; the
			// later steps use it the same way.
			msg = label->is_deletable(player);
			if(!msg) {
				delete label;
				return true;
			}
			// A refused label ends the call only when labels were asked for or nothing else stands
			// here. Otherwise it is passed over, so that a foreign label does not block the
			// objects beside it.
			if(type == obj_t::label || gr->obj_count() == 1) {
				return false;
			}
			msg = nullptr;
		}
	}

	// 2. city cars and pedestrians
	if(wants(obj_t::road_user) || type == obj_t::road_vehicle) {
		// Asking for road_vehicle also leads here, but only an object of type road_user is
		// searched for.
		if(obj_t *car = gr->suche_obj(obj_t::road_user)) {
			delete car;
			return true;
		}
	}
	if(wants(obj_t::pedestrian)) {
		if(obj_t *walker = gr->suche_obj(obj_t::pedestrian)) {
			delete walker;
			return true;
		}
	}

	// 3. power lines; one the company may not remove is passed over
	if(type == 255 || type == obj_t::leitung || type == obj_t::pumpe || type == obj_t::senke) {
		leitung_t *lt = gr->obj_liste().get_leitung();
		// A refusal sets no message, since the line may hang over things the company can remove.
		// Step 13 then lifts the line out of the way and puts it back.
		if(lt && !lt->is_deletable(player)) {
			if(gr->ist_bruecke()) {
				bruecke_t *bridge = static_cast<bruecke_t *>(gr->suche_obj(obj_t::bruecke));
				if(!bridge) {
					// the power line keeps standing on a plain ground
					planquadrat_t *plan = welt->access(pos.get_2d());
					// the objects move over and the old ground goes
					plan->boden_ersetzen(gr, new boden_t(pos, gr->get_grund_hang()));
					// Comes after the swap, which has moved the line to the new ground. gr must
					// not be used any more.
					cleanup_and_delete(lt, player);
					return true;
				}
				// A bridge built for the power line goes through the bridge builder. On any other
				// bridge the line is only a guest and goes alone.
				if(bridge->get_waytype() == powerline_wt) {
					msg = bridge_builder_t::remove(player, pos, powerline_wt);
					return msg == nullptr;
				}
				cleanup_and_delete(lt, player);
				return true;
			}
			if(gr->ist_tunnel()) {
				obj_t *portal = gr->suche_obj(obj_t::tunnel);
				// Only the portal of a power line tunnel, on the surface, goes to the tunnel
				// builder; in other tunnels the line itself is deleted.
				if(gr->ist_karten_boden() && portal && portal->get_waytype() == powerline_wt) {
					msg = tunnel_builder_t::remove(player, pos, powerline_wt, (flags & TOOL_FLAG_CTRL) != 0);
					return msg == nullptr;
				}
				cleanup_and_delete(lt, player);
				if(gr->ist_karten_boden()) {
					return true;
				}
				if(gr->obj_count() == 1) {
					if(obj_t *rest = gr->suche_obj(obj_t::tunnel)) {
						cleanup_and_delete(rest, player);
					}
				}
				remove_ground(gr);
				return true;
			}
			cleanup_and_delete(lt, player);
			return true;
		}
	}

	// 4. signals, then road signs
	if(wants(obj_t::signal) || wants(obj_t::roadsign)) {
		obj_t *sign = wants(obj_t::signal) ? gr->suche_obj(obj_t::signal) : nullptr;
		if(!sign && wants(obj_t::roadsign)) {
			sign = gr->suche_obj(obj_t::roadsign);
		}
		if(sign) {
			msg = sign->is_deletable(player);
			if(msg) {
				return false;
			}
			dbg->message("tool_remover_intern()", "removing roadsign at (%s)", pos.get_str());
			const roadsign_desc_t *desc = static_cast<roadsign_t *>(sign)->get_desc();
			// Found while the sign still exists, because its description tells which of the ways
			// it belongs to.
			weg_t *way = desc ? sign_way(gr, desc->get_waytype()) : nullptr;
			cleanup_and_delete(sign, player);
			if(way) {
				// Called after the sign is deleted, so the way no longer finds it.
				way->count_sign();
			}
			return true;
		}
	}

	// 5. stops, only in the default order
	if(type == 255) {
		const halthandle_t halt = gr->get_halt();
		dbg->message("tool_remover_intern()", "bound=%i", (int)halt.is_bound());
		// The stop is left alone on a factory's square or when it belongs to somebody else; the
		// later steps then have their turn.
		if(gr->is_halt() && halt.is_bound() && !fabrik_t::get_fab(pos.get_2d()) &&
			player_t::check_owner(halt->get_owner(), player)) {
			return haltestelle_t::remove(player, pos);
		}
	}

	// 6. way objects
	if(wants(obj_t::wayobj)) {
		if(obj_t *wo = gr->suche_obj(obj_t::wayobj)) {
			msg = wo->is_deletable(player);
			if(msg) {
				return false;
			}
			cleanup_and_delete(wo, player);
			if(depot_t *depot = gr->get_depot()) {
				depot->update_win();
			}
			return true;
		}
	}

	// 7. and 8. bridges and tunnel portals
	dbg->message("tool_remover_intern()", "check tunnel/bridge");
	if(gr->ist_bruecke() && wants(obj_t::bruecke)) {
		if(bruecke_t *bridge = static_cast<bruecke_t *>(gr->suche_obj(obj_t::bruecke))) {
			dbg->message("tool_remover_intern()", "removing bridge from %d,%d,%d", pos.x, pos.y, pos.z);
			msg = bridge_builder_t::remove(player, pos, bridge->get_waytype());
			return msg == nullptr;
		}
	}
	// Handles portals only. A tunnel tile below the surface falls through to step 14, where its
	// way is removed.
	if(gr->ist_tunnel() && gr->ist_karten_boden() && wants(obj_t::tunnel)) {
		dbg->message("tool_remover_intern()", "removing tunnel  from %d,%d,%d", pos.x, pos.y, pos.z);
		const waytype_t wt = gr->obj_liste().get_leitung() ? powerline_wt : gr->obj_bei(0)->get_waytype();
		msg = tunnel_builder_t::remove(player, pos, wt, (flags & TOOL_FLAG_CTRL) != 0);
		return msg == nullptr;
	}

	// 9. fields
	if(wants(obj_t::field)) {
		if(obj_t *field = gr->suche_obj(obj_t::field)) {
			msg = field->is_deletable(player);
			if(msg) {
				return false;
			}
			cleanup_and_delete(field, player);
			planquadrat_t *plan = welt->access(pos.get_2d());
			sint8 height = 0;
			// Called before the new ground is built because it also supplies the height.
			const slope_t::type slope = welt->recalc_natural_slope(pos.get_2d(), height);
			boden_t *plain = new boden_t(koord3d(pos.get_2d(), height), slope);
			plan->boden_ersetzen(gr, plain);
			plain->calc_image();
			plain->mark_image_dirty();
			return true;
		}
	}

	// 10. depots
	if(wants(obj_t::bahndepot)) {
		if(depot_t *depot = gr->get_depot()) {
			msg = depot->is_deletable(player);
			if(msg) {
				return false;
			}
			cleanup_and_delete(depot, player);
			return true;
		}
	}

	// 11. buildings
	if(gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude))) {
		// A building under a request for another kind ends the search here, before the general
		// steps.
		if(type != 255 && type != obj_t::gebaeude) {
			msg = "Requested object not found.";
			return false;
		}
		msg = gb->is_deletable(player);
		if(msg) {
			return false;
		}
		const building_desc_t *desc = gb->get_tile() ? gb->get_tile()->get_desc() : nullptr;
		// A building that cannot be rotated can be removed only while the map stands at rotation
		// 0.
		if(desc && !desc->can_rotate() && welt->get_settings().get_rotation() != 0) {
			msg = "Not possible in this rotation!";
			return false;
		}
		dbg->message("tool_remover_intern()", "removing building");
		if(gb->is_townhall()) {
			// A city goes only by the public service's hand: city buildings
			// have no owner, so any company would pass the object's test.
			stadt_t *city = welt->find_nearest_city(pos.get_2d());
			// The tests run from left to right, so remove_city is called only for the public
			// service. If any of them fails, the refusal below is given.
			if(player && player->is_public_service() && city && welt->remove_city(city)) {
				return true;
			}
			msg = "Das Feld gehoert\neinem anderen Spieler\n";
			return false;
		}
		hausbauer_t::remove(player, gb);
		return true;
	}

	// 12. a named kind that is not here
	if(type != 255) {
		msg = "Requested object not found.";
		return false;
	}

	// 13. everything else above the ways
	objlist_t &list = gr->obj_liste();
	// From here on type is always 255. The power line, crossing, cursor and label are unlinked,
	// not deleted, so that the clearing below cannot take them. Between this point and where they
	// are added again there must be no return, or they would be lost to the ground.
	leitung_t *lt = list.get_leitung();
	if(lt) {
		dbg->message("tool_remover_intern()", "took out powerline");
		list.remove(lt);
	}
	obj_t *crossing = list.suche(obj_t::crossing, 2);
	if(crossing) {
		list.remove(crossing);
	}
	obj_t *cursor = list.suche(obj_t::zeiger, 0);
	if(cursor) {
		list.remove(cursor);
	}
	obj_t *label = list.suche(obj_t::label, 0);
	if(label) {
		list.remove(label);
	}
	const uint8 ways = grund_t::offsets[(gr->hat_wege() ? 1 : 0) | (gr->has_two_ways() ? 2 : 0)];
	bool removed = false;
	const char *refusal = nullptr;
	// When the top equals the offset, nothing but ways is left and the clearing is skipped.
	if(list.get_top() != ways) {
		// All objects are asked before any is deleted, so one refusal leaves the whole tile as it
		// was. On bridges and in tunnels nothing is cleared here, and the call goes on to the way.
		refusal = list.kann_alle_entfernen(player, ways);
		if(!refusal && !gr->ist_bruecke() && !gr->ist_tunnel()) {
			removed = list.loesche_alle(player, ways);
			dbg->message("tool_remover_intern()", "removing everything from %d,%d,%d", pos.x, pos.y, pos.z);
		}
	}
	if(lt) {
		dbg->message("tool_remover_intern()", "add again powerline");
		list.add(lt);
	}
	if(crossing) {
		list.add(crossing);
	}
	if(cursor) {
		list.add(cursor);
	}
	if(label) {
		list.add(label);
	}
	// Reported only now, when the list is complete again.
	if(refusal) {
		msg = refusal;
		return false;
	}
	// Clearing the objects is a layer of its own; the way beneath needs another click.
	if(removed) {
		msg = "";
		return true;
	}

	// 14. a way
	dbg->message("tool_remover_intern()", "removing way");
	// Only tunnel tiles below the surface arrive here, as portals have returned in step 8. Once
	// the last way is gone the remaining objects follow, which lets the ground itself be removed
	// at the end.
	if(gr->ist_tunnel() && !gr->has_two_ways()) {
		if(gr->hat_wege()) {
			const waytype_t wt = static_cast<weg_t *>(gr->obj_bei(0))->get_waytype();
			gr->remove_everything_from_way(player, wt, ribi_t::none);
			if(!gr->hat_wege()) {
				gr->obj_liste().loesche_alle(player, 0);
			}
		}
	}
	else {
		weg_t *way = nullptr;
		if(gr->has_two_ways()) {
			weg_t *second = static_cast<weg_t *>(gr->obj_bei(1));
			// The second way goes first, leaving the one beneath. If it is water or may not be
			// removed, the first way is tried instead, and only that one's refusal is reported.
			if(second->get_waytype() != water_wt && !second->is_deletable(player)) {
				way = second;
			}
		}
		else if(gr->ist_bruecke()) {
			// the deck's way goes only with its bridge
			msg = "";
			return false;
		}
		if(!way && gr->hat_wege()) {
			way = static_cast<weg_t *>(gr->obj_bei(0));
			msg = way->is_deletable(player);
			if(msg) {
				return false;
			}
		}
		if(!way) {
			return true;
		}
		// Read before weg_entfernen, after which the way must not be used.
		const waytype_t finance_wt = way->get_desc() ? way->get_desc()->get_finance_waytype() : way->get_waytype();
		const sint32 cost = gr->weg_entfernen(way->get_waytype(), true);
		// The cost is booked as an expense: 500 becomes -500.
		player_t::book_construction_costs(player, -(sint64)cost, pos.get_2d(), finance_wt);
	}
	// A surface ground stays even when empty, since its square needs one; a tunnel or elevated
	// ground goes with its last object.
	if(!gr->ist_karten_boden() && gr->obj_count() == 0) {
		remove_ground(gr);
	}
	return true;
}

// The way remover and the way-object tools: both search a route over the
// existing ways (or power lines) between two clicks and work along it.

#include "keltool_wayobj.h"

#include <cstdio>

#include "keldepot.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/brueckenbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/route.h"
#include "dataobj/scenario.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/imagelist_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "network/memory_rw.h"
#include "obj/bruecke.h"
#include "obj/leitung2.h"
#include "obj/wayobj.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "utils/palette.h"
#include "vehicle/vehicle.h"

namespace {

// Turns two clicks into a route and then removes or builds along that route. new_way_search_driver
// picks the driver that decides which tiles a search may enter; the tools' calc_route hands it to
// route_t and deletes it again. mark_tiles and do_work each run calc_route anew, so the preview
// and the real work apply the same tests. The remover leaves the reason of a refusal in
// calc_route_error, which do_work reads right after the search. The way-object tool needs init
// first, because its later steps rely on the desc, wt and cursor chosen there.
karte_t *welt() { return karte_t::world; }

grund_t *ground_at(const koord3d &pos)
{
	karte_t *w = welt();
	return w ? w->lookup(pos) : nullptr;
}

bool scenario_is_scripted()
{
	const karte_t *w = welt();
	return w && w->get_scenario() && w->get_scenario()->is_scripted();
}

// The waytypes that have ways on the map; a number from a parameter or a
// packet is anything.
bool is_way_waytype(sint64 n)
{
	switch(n) {
		case road_wt: case track_wt: case water_wt: case monorail_wt: case maglev_wt: case tram_wt:
		case narrowgauge_wt: case air_wt:
			return true;
		default:
			return false;
	}
}

// The waytype number of a parameter when it is one of the ways, power lines
// or any way; else invalid_wt.
waytype_t parameter_waytype(const char *param)
{
	if(!param || !*param) {
		return invalid_wt;
	}
	const sint64 n = parse_saturating(param, -1, 1000);
	// The cast comes after the checks, so a number that is no accepted waytype does not reach the
	// callers as an enum value.
	return is_way_waytype(n) || n == powerline_wt || n == any_wt ? (waytype_t)n : invalid_wt;
}

// The waytype a search follows: tram lines are tracks.
waytype_t search_waytype(waytype_t wt)
{
	return wt == tram_wt ? track_wt : wt;
}

// The directions of the route at index i: towards the tiles before and
// after it.
ribi_t::ribi route_dirs(const route_t &route, uint32 i)
{
	// An end tile yields one direction and an inner tile two; a route of a single tile yields
	// none. do_work of the remover relies on this to tell the ends, where the way may go on, from
	// the middle.
	ribi_t::ribi dirs = ribi_t::none;
	const koord here = route[i].get_2d();
	if(i > 0) {
		dirs |= ribi_type(route[i - 1].get_2d() - here);
	}
	if(i + 1 < route.get_count()) {
		dirs |= ribi_type(route[i + 1].get_2d() - here);
	}
	return dirs;
}

// The built directions of every way on the ground.
ribi_t::ribi all_way_dirs(const grund_t *gr)
{
	ribi_t::ribi dirs = ribi_t::none;
	// Ways take the first object slots of a ground, at most two of them. Slot 0 is a way when
	// hat_wege() holds and slot 1 when has_two_ways() holds, which is what makes the static_cast
	// below valid.
	for(uint8 i = 0; i < 2 && i < gr->obj_count(); i++) {
		if(i == 0 ? gr->hat_wege() : gr->has_two_ways()) {
			dirs |= static_cast<const weg_t *>(gr->obj_bei(i))->get_ribi_unmasked();
		}
	}
	return dirs;
}

// Enters every way of a waytype (any_wt: every way). Runways have no
// vehicle class here, and "any way" none at all.
class way_follower_t : public test_driver_t
{
public:
	explicit way_follower_t(waytype_t wt) : wt(wt) {}
	bool check_next_tile(const grund_t *gr) const override
	{
		return wt == any_wt ? gr->hat_wege() : gr->get_weg(wt) != nullptr;
	}
	ribi_t::ribi get_ribi(const grund_t *gr) const override
	{
		return wt == any_wt ? all_way_dirs(gr) : gr->get_weg_ribi_unmasked(wt);
	}
	// Any way: neighbours are taken by their edges; the route is checked
	// for joined ways afterwards.
	waytype_t get_waytype() const override { return wt == any_wt ? invalid_wt : wt; }
	// Each tile costs the same, so neither the speed nor the kind of way makes the search prefer
	// one tile to another.
	uint32 get_cost(const grund_t *, const weg_t *, sint32, ribi_t::ribi) const override { return 1; }
	// No tile counts as a target by itself; the search ends at the end point that calc_route
	// passes to route_t.
	bool is_target(const grund_t *, const grund_t *) const override { return false; }

private:
	waytype_t wt;
};

// A vehicle kind made for one search: the waytype, 500 km/h and no price.
class search_vehicle_desc_t : public vehicle_desc_t
{
public:
	explicit search_vehicle_desc_t(waytype_t wt)
	{
		wtyp = (uint8)wt;
		topspeed = 500;
		price = 0;
	}
};

// A temporary vehicle, off the map, that drives a search and goes with it.
class test_vehicle_driver_t : public test_driver_t
{
public:
	test_vehicle_driver_t(waytype_t wt, player_t *player, const koord3d &start) : desc(wt)
	{
		// The vehicle is built from the address of the member desc, so desc has to outlive it. It
		// does: the destructor body deletes the vehicle before the members are destroyed.
		vehicle = vehicle_builder_t::build(start, player, nullptr, &desc);
		vehicle->set_flag(obj_t::not_on_map);
	}
	~test_vehicle_driver_t() override { delete vehicle; }
	// A copy would delete the same vehicle a second time and would hold a vehicle built from the
	// other object's desc, so copying is ruled out.
	test_vehicle_driver_t(const test_vehicle_driver_t &) = delete;
	test_vehicle_driver_t &operator=(const test_vehicle_driver_t &) = delete;

	bool check_next_tile(const grund_t *gr) const override { return vehicle->check_next_tile(gr); }
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return vehicle->get_ribi(gr); }
	waytype_t get_waytype() const override { return vehicle->get_waytype(); }
	uint32 get_cost(const grund_t *gr, const weg_t *w, sint32 max_speed, ribi_t::ribi from) const override
	{
		return vehicle->get_cost(gr, w, max_speed, from);
	}
	bool is_target(const grund_t *gr, const grund_t *prev) const override { return vehicle->is_target(gr, prev); }
	uint32 get_cost_upslope() const override { return vehicle->get_cost_upslope(); }

private:
	search_vehicle_desc_t desc;
	vehicle_t *vehicle;
};

// Wraps the driver while a scripted scenario runs.
test_driver_t *scenario_wrapped(test_driver_t *driver, uint16 tool_id, player_t *player)
{
	if(driver && scenario_is_scripted()) {
		return new scenario_checker_t(driver, welt()->get_scenario(), tool_id, player);
	}
	return driver;
}

// Whether every step of the route joins two ways that lead into each
// other (an any-way search finds neighbours by their edges alone).
bool ways_joined(const route_t &route)
{
	// The test is written as i + 1 < count because the count is unsigned: count - 1 would wrap
	// round on an empty route. Empty and one-tile routes have no step to check and count as
	// joined.
	for(uint32 i = 0; i + 1 < route.get_count(); i++) {
		const grund_t *here = ground_at(route[i]);
		const grund_t *next = ground_at(route[i + 1]);
		// Both sides must agree. A step from (3,4) to (4,4) needs a way on the first tile that
		// leads towards +x and a way on the second that leads back towards -x; two parallel ways
		// lying side by side fail here.
		const ribi_t::ribi d = ribi_type(route[i + 1].get_2d() - route[i].get_2d());
		if(!here || !next || !(all_way_dirs(here) & d) || !(all_way_dirs(next) & ribi_t::backwards[d])) {
			return false;
		}
	}
	return true;
}

// An aircraft above the ground blocks nothing beneath it. Aircraft stand
// on the list like other objects; while they have no class of their own
// here, one counts as on the ground.
bool is_flying(const obj_t *)
{
	return false;
}

// Deletes an object that stands on a ground: its clean-up on the company's
// behalf first.
void cleanup_and_delete(obj_t *obj, player_t *player)
{
	obj->cleanup(player);
	delete obj;
}

// Takes the ground off its square and deletes it.
void remove_ground(grund_t *gr)
{
	planquadrat_t *plan = welt()->access(gr->get_pos().get_2d());
	// The square must let go of the ground before the delete, or it would keep a pointer to freed
	// memory. Callers must not use gr afterwards.
	plan->boden_entfernen(gr);
	delete gr;
}

} // namespace


// --- drivers ---

bool electron_t::check_next_tile(const grund_t *gr) const
{
	return gr->obj_liste().get_leitung() != nullptr;
}


ribi_t::ribi electron_t::get_ribi(const grund_t *gr) const
{
	// A ground without a power line gives no directions, so the search cannot leave it.
	const leitung_t *lt = gr->obj_liste().get_leitung();
	return lt ? lt->get_ribi() : (ribi_t::ribi)ribi_t::none;
}


bool scenario_checker_t::check_next_tile(const grund_t *gr) const
{
	// The scenario is asked after the driver has agreed, so its script runs just for tiles the
	// driver could enter anyway. A null answer means the work is allowed.
	return driver->check_next_tile(gr)
		&& scenario->is_work_allowed_here(player, tool_id, (sint16)driver->get_waytype(), gr->get_pos()) == nullptr;
}


test_driver_t *new_way_search_driver(waytype_t wt, player_t *player, const koord3d &start, uint16 tool_id)
{
	test_driver_t *driver = nullptr;
	// Airways and "any way" use the plain follower, power lines the electron, and the other ways a
	// temporary vehicle. Any other waytype gives null, which callers must test before searching. A
	// driver that is returned belongs to the caller, who deletes it.
	switch(wt) {
		case road_wt: case track_wt: case water_wt: case monorail_wt: case maglev_wt: case tram_wt: case narrowgauge_wt:
			driver = new test_vehicle_driver_t(wt, player, start);
			break;
		case air_wt: case any_wt:
			driver = new way_follower_t(wt);
			break;
		case powerline_wt:
			driver = new electron_t();
			break;
		default:
			return nullptr;
	}
	return scenario_wrapped(driver, tool_id, player);
}


// --- the way remover ---

waytype_t tool_wayremover_t::get_waytype() const
{
	return parameter_waytype(default_param);
}


image_id tool_wayremover_t::get_icon(player_t *) const
{
	const waytype_t wt = get_waytype();
	// A parameter that names no usable waytype hides the tool, and so does a waytype not available
	// in the current timeline month.
	if(wt == invalid_wt) {
		return NO_IMAGE;
	}
	return way_builder_t::waytype_available(wt, karte_t::world_timeline_month()) ? icon : NO_IMAGE;
}


const char *tool_wayremover_t::get_tooltip(const player_t *) const
{
	switch(get_waytype()) {
		case road_wt:        return translator::translate("remove roads");
		case track_wt:
		case tram_wt:        return translator::translate("remove tracks");
		case water_wt:       return translator::translate("remove channels");
		case monorail_wt:    return translator::translate("remove monorails");
		case maglev_wt:      return translator::translate("remove maglev tracks");
		case narrowgauge_wt: return translator::translate("remove narrowgauge tracks");
		case air_wt:         return translator::translate("remove airstrips");
		case powerline_wt:   return translator::translate("remove powerlines");
		default:             return nullptr;
	}
}


bool tool_wayremover_t::init(player_t *player)
{
	// The base class is set up in either case; the result then tells whether the parameter gave a
	// waytype that can be removed.
	two_click_tool_t::init(player);
	return get_waytype() != invalid_wt;
}


uint8 tool_wayremover_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &)
{
	const waytype_t wt = get_waytype();
	karte_t *w = welt();
	grund_t *gr = wt == invalid_wt || !w ? nullptr : tool_intern_koord_to_weg_grund(player, w, pos, wt);
	if(!gr) {
		dbg->message("tool_wayremover_t()", "no ground on %i,%i", (int)pos.x, (int)pos.y);
		return 0;
	}
	// A depot tile is refused as a start or end, whatever the waytype.
	if(gr->get_depot()) {
		error = "No suitable ground!";
		return 0;
	}
	// The search asks the scenario about the tiles it enters, but a click on a single tile runs no
	// search in calc_route. This check covers that case and also gives the player the scenario's
	// own message.
	if(scenario_is_scripted()) {
		if(const char *refusal = w->get_scenario()->is_work_allowed_here(player, get_id(), (sint16)wt, pos)) {
			dbg->warning("tool_wayremover_t::is_within_limits()", "%s", refusal);
			error = refusal;
			return 0;
		}
	}
	return POS_VALID_ENDPOINT;
}


bool tool_wayremover_t::calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end)
{
	route.clear();
	const waytype_t tool_wt = get_waytype();
	const waytype_t wt = search_waytype(tool_wt);
	// Cleared on each call, so that do_work cannot report a refusal left from an earlier route. It
	// stays null when the points are simply not connected.
	calc_route_error = nullptr;
	if(tool_wt == invalid_wt) {
		return false;
	}
	bool can_delete;
	if(start != end) {
		test_driver_t *driver = new_way_search_driver(wt, player, start, get_id());
		can_delete = driver && route.calc_route(welt(), start, end, driver, 0, 0) != route_t::ROUTE_NONE;
		delete driver;
		// The any-way driver reports no waytype, so route_t may step between neighbouring tiles
		// whose ways do not meet. Such a route is thrown out here.
		if(can_delete && wt == any_wt && !ways_joined(route)) {
			can_delete = false;
		}
	}
	else {
		if(const grund_t *gr = ground_at(start)) {
			// With start and end on one tile, the tile joins the route if it carries the wanted
			// way or line. Otherwise the route stays empty but the call still succeeds, and
			// do_work returns without changing anything.
			const bool carries = wt == powerline_wt ? gr->obj_liste().get_leitung() != nullptr : gr->get_weg(wt) != nullptr;
			if(carries) {
				route.append(start);
			}
		}
		can_delete = true;
	}
	dbg->message("tool_wayremover_t()", "route with %d tile found", (int)route.get_count());
	// Two different points need at least two tiles on the route; a single tile is enough when both
	// clicks hit the same one.
	can_delete = can_delete && (route.get_count() > 1 || start == end);
	dbg->message("tool_wayremover_t()", "route search returned %d", can_delete ? 1 : 0);
	if(!can_delete) {
		return false;
	}

	// Everything on the route must be the company's to remove.
	for(uint32 i = 0; i < route.get_count(); i++) {
		const grund_t *gr = ground_at(route[i]);
		if(!gr) {
			return false;
		}
		// For power lines the line itself decides; ways and other objects on the tile are not
		// asked.
		if(wt == powerline_wt) {
			leitung_t *lt = gr->obj_liste().get_leitung();
			if(!lt) {
				return false;
			}
			if(const char *refusal = lt->is_deletable(player)) {
				calc_route_error = refusal;
				return false;
			}
			continue;
		}
		const weg_t *first = gr->get_weg(any_wt);
		if(!first || (wt != any_wt && !gr->get_weg(wt))) {
			return false;
		}
		// On a tunnel, bridge or elevated ground with two ways, losing the first way can take the
		// second way and the ground along, as do_work shows. So every object there has to be
		// deletable, not just those of the wanted waytype. If the wanted way is the second one,
		// the ground stays and the narrower test below is enough.
		const bool whole_ground = !gr->ist_karten_boden() && gr->has_two_ways()
			&& (wt == any_wt || first->get_waytype() == wt);
		for(uint8 n = 0; n < gr->obj_count(); n++) {
			obj_t *obj = gr->obj_bei(n);
			const obj_t::typ t = obj->get_typ();
			bool counts;
			if(whole_ground || wt == any_wt) {
				counts = t != obj_t::leitung && t != obj_t::pumpe && t != obj_t::senke && t != obj_t::pillar && !is_flying(obj);
			}
			else {
				const waytype_t owt = obj->get_waytype();
				// Objects of another waytype do not block the work. When a road is removed from a
				// level crossing, a signal of the railway is left out of the test. A building
				// counts on a tile without two ways even if its waytype differs.
				counts = owt == invalid_wt || owt == wt || (t == obj_t::gebaeude && !gr->has_two_ways());
			}
			if(counts) {
				// The first refusal ends the check for the whole route, before do_work has changed
				// a tile.
				if(const char *refusal = obj->is_deletable(player)) {
					calc_route_error = refusal;
					return false;
				}
			}
		}
	}
	return true;
}


void tool_wayremover_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	route_t route;
	// A failed search shows no markers and no message; the reason appears when do_work runs the
	// same search.
	if(!calc_route(route, player, start, end)) {
		return;
	}
	for(uint32 i = 0; i < route.get_count(); i++) {
		grund_t *gr = ground_at(route[i]);
		if(!gr) {
			continue;
		}
		zeiger_t *marker = new zeiger_t(route[i], nullptr);
		marker->set_image(cursor);
		gr->obj_add(marker);
		preview_markers.append(marker);
	}
}


const char *tool_wayremover_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	route_t route;
	if(!calc_route(route, player, start, end)) {
		dbg->message("tool_wayremover_t()", "no route found");
		// A refusal by an object is more precise than the general text, so it goes first.
		return calc_route_error ? calc_route_error : "Ways not connected";
	}
	if(route.empty()) {
		return nullptr;
	}
	karte_t *w = welt();
	const waytype_t wt = search_waytype(get_waytype());
	const uint32 count = route.get_count();
	bool ok = true;
	for(uint32 i = 0; i < count; i++) {
		const koord3d pos = route[i];
		grund_t *gr = ground_at(pos);
		// The ground is looked up afresh for each tile because earlier steps, such as removing a
		// bridge, may have deleted it. Water tiles are left as they are.
		if(!gr || gr->is_water()) {
			continue;
		}
		// Directions the work must leave alone: those the route does not use. On a straight
		// east-west route an inner tile keeps north and south, so a side road at a junction
		// survives; an end tile also keeps the direction leading away from the route. A single
		// tile keeps nothing and loses its whole way.
		const ribi_t::ribi keep = count >= 2 ? (ribi_t::ribi)(ribi_t::all & ~route_dirs(route, i)) : (ribi_t::ribi)ribi_t::none;

		if(gr->ist_bruecke()) {
			const bruecke_t *bridge = static_cast<const bruecke_t *>(gr->suche_obj(obj_t::bruecke));
			if(bridge && (wt == any_wt || bridge->get_waytype() == wt)) {
				// A bridge is removed as a whole from its start tile, so its other tiles are
				// passed over here.
				if(!bridge_builder_t::is_start_of_bridge(gr)) {
					continue;
				}
				if(const char *refusal = bridge_builder_t::remove(player, pos, bridge->get_waytype())) {
					return refusal;
				}
				// Removing the bridge may have replaced or deleted the ground, so the old pointer
				// must not be used again. If a ground is still there, the way left on it is
				// handled below like on other tiles.
				gr = ground_at(pos);
				if(!gr) {
					continue;
				}
			}
		}

		if(wt == powerline_wt) {
			leitung_t *lt = gr->obj_liste().get_leitung();
			// A line goes as a whole or not at all. If the route runs east-west and the line also
			// connects to the north, north is in keep and the line stays. For the same reason the
			// end tile of a route stays if the line continues beyond it.
			if(lt && (lt->get_ribi() & keep) == ribi_t::none) {
				cleanup_and_delete(lt, player);
				// With its line gone, a tunnel tile is emptied. On the surface level a plain
				// ground with the same slope takes its place, since the square needs a ground
				// there; deeper down the tile simply disappears.
				if(gr->ist_tunnel()) {
					gr->obj_liste().loesche_alle(player, 0);
					if(gr->ist_karten_boden()) {
						w->access(pos.get_2d())->boden_ersetzen(gr, new boden_t(pos, gr->get_grund_hang()));
					}
					else {
						remove_ground(gr);
					}
				}
			}
			continue;
		}

		const weg_t *first = gr->get_weg(any_wt);
		if(!first) {
			continue;
		}
		// Any way: the first way on this ground, the second after it.
		const waytype_t rwt = wt == any_wt ? first->get_waytype() : wt;
		const bool below_or_above = gr->ist_tunnel() || gr->get_typ() == grund_t::monorailboden;
		// Surface grounds, and grounds that are neither tunnel nor elevated, outlast their ways,
		// so clearing the way is all there is to do.
		if(gr->ist_karten_boden() || !below_or_above) {
			ok &= gr->remove_everything_from_way(player, rwt, keep);
			if(wt == any_wt) {
				// The ways are asked for again, since the call above may have deleted the one that
				// first points to.
				if(const weg_t *second = gr->get_weg(any_wt); second && second->get_waytype() != rwt) {
					ok &= gr->remove_everything_from_way(player, second->get_waytype(), keep);
				}
			}
			continue;
		}
		// The wanted way is the second on this tunnel or elevated ground. The first one still
		// needs the ground, so nothing more is removed.
		if(first->get_waytype() != rwt) {
			ok &= gr->remove_everything_from_way(player, rwt, keep);
			continue;
		}
		if(!gr->remove_everything_from_way(player, rwt, keep)) {
			ok = false;
			continue;
		}
		// Directions in keep can leave part of the way standing, for example at the end of a route
		// inside a longer tunnel. The ground must then stay under it.
		if(gr->get_weg(rwt)) {
			continue;
		}
		// Nothing of the waytype is left: the tunnel or the elevated deck
		// goes with everything on it.
		if(const weg_t *other = gr->get_weg(any_wt)) {
			// The ground is about to go, so the other way is removed with nothing kept. calc_route
			// has already checked that the objects on such a ground may be deleted.
			ok &= gr->remove_everything_from_way(player, other->get_waytype(), ribi_t::none);
		}
		gr->obj_liste().loesche_alle(player, 0);
		gr->set_flag(grund_t::dirty);
		// While the underground view shows this tunnel tile, the surface ground on the route's
		// previous square gets a new image and is marked for redrawing. This happens before
		// remove_ground, as the test still needs gr.
		if(gr->ist_tunnel() && i > 0 && tool_t::is_visible_in_underground_view(gr)) {
			const planquadrat_t *plan = w->access(route[i - 1].get_2d());
			if(grund_t *surface = plan ? plan->get_kartenboden() : nullptr) {
				surface->calc_image();
				surface->set_flag(grund_t::dirty);
			}
		}
		remove_ground(gr);
	}
	return ok ? nullptr : "";
}


// --- the way-object tools ---

tool_build_wayobj_t *get_build_wayobj_tool_from_toolbar(const way_obj_desc_t *desc)
{
	// The descriptor is looked up again by name, so the builder comes from the registered one. The
	// result is null for a null or unknown descriptor, or if its builder is some other kind of
	// tool.
	const way_obj_desc_t *own = desc ? wayobj_t::find_desc(desc->get_name()) : nullptr;
	return own ? dynamic_cast<tool_build_wayobj_t *>(own->get_builder()) : nullptr;
}


const way_obj_desc_t *tool_build_wayobj_t::get_desc() const
{
	// The named type goes first, then the type chosen last, and finally an overhead line for
	// tracks available in the current month. An unknown name falls through to the later choices
	// instead of failing.
	if(default_param) {
		if(const way_obj_desc_t *d = wayobj_t::find_desc(default_param)) {
			return d;
		}
	}
	if(default_electric) {
		return default_electric;
	}
	return wayobj_t::get_overhead_line(track_wt, karte_t::world_timeline_month());
}


uint8 tool_build_wayobj_t::get_effective_spacing() const
{
	uint8 s = spacing;
	if(use_toolbar_spacing) {
		// Without a registry tool for desc, the tool's own spacing counts. Either value is clamped
		// to the allowed range at the end.
		if(const tool_build_wayobj_t *registry = get_build_wayobj_tool_from_toolbar(desc)) {
			s = registry->spacing;
		}
	}
	return s < MIN_SPACING ? MIN_SPACING : (s > MAX_SPACING ? MAX_SPACING : s);
}


void tool_build_wayobj_t::rdwr_custom_data(memory_rw_t *packet)
{
	two_click_tool_t::rdwr_custom_data(packet);
	uint8 s = spacing;
	// The toolbar's spacing is settled before it is written, so the packet carries the value in
	// force here and the receiver need not look at its own toolbar.
	if(packet->is_saving() && use_toolbar_spacing) {
		s = get_effective_spacing();
		spacing = s;
	}
	packet->rdwr_byte(s);
	// A packet can hold any byte, so the value is clamped before it is stored.
	if(packet->is_loading()) {
		// Every instance divides by it.
		spacing = s < MIN_SPACING ? MIN_SPACING : (s > MAX_SPACING ? MAX_SPACING : s);
	}
}


bool tool_build_wayobj_t::is_selected() const
{
	const karte_t *w = welt();
	if(!w) {
		return false;
	}
	const tool_build_wayobj_t *selected = dynamic_cast<const tool_build_wayobj_t *>(w->get_tool(w->get_active_player_nr()));
	// Builder and remover are kept apart by the build flag; without it, two tools with equal
	// descriptors would both appear selected.
	return selected && selected->build == build && selected->get_desc() == get_desc();
}


void tool_build_wayobj_t::draw_after(scr_coord pos, bool dirty) const
{
	if(icon == NO_IMAGE || !is_selected()) {
		return;
	}
	char text[8];
	snprintf(text, sizeof(text), "%i", (int)get_effective_spacing());
	draw_icon_with_text(pos, dirty, text, specialcolormap_all_day[171]);
}


const char *tool_build_wayobj_t::get_tooltip(const player_t *) const
{
	if(!build) {
		return tooltip_printf("Remove wayobj %s", translator::translate(weg_t::waytype_to_string(get_waytype())));
	}
	const way_obj_desc_t *d = desc ? desc : get_desc();
	if(!d) {
		return nullptr;
	}
	tooltip_with_price_maintenance(welt(), d->get_name(), -d->get_price(), d->get_maintenance());
	if(d->get_own_wtype() != overheadlines_wt) {
		return tool_t::toolstr;
	}
	// The text is put together in a buffer of its own because toolstr is both the source and the
	// place set_toolstr writes to.
	cbuffer_t buf;
	buf.append(tool_t::toolstr);
	buf.printf(", %dkm/h", (int)d->get_topspeed());
	return tool_t::set_toolstr(buf.get_str());
}


waytype_t tool_build_wayobj_t::get_waytype() const
{
	if(!build) {
		const waytype_t n = parameter_waytype(default_param);
		// parameter_waytype accepts power lines for the way remover, but way objects stand on
		// ways. Here the number becomes invalid_wt, and init then fails.
		return n == powerline_wt ? invalid_wt : n;
	}
	const way_obj_desc_t *d = desc ? desc : get_desc();
	return d && is_way_waytype(d->get_waytype()) ? d->get_waytype() : invalid_wt;
}


bool tool_build_wayobj_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	if(!build) {
		desc = nullptr;
		wt = get_waytype();
		return wt != invalid_wt;
	}
	const way_obj_desc_t *d = get_desc();
	// A pak may give a way object any waytype; only ways can be searched.
	if(!d || !is_way_waytype(d->get_waytype())) {
		return false;
	}
	// Assigned after the checks, so a descriptor that was turned down does not end up in desc.
	desc = d;
	const skin_desc_t *skin = desc->get_cursor();
	cursor = skin && skin->get_count() > 0 ? skin->get_image_id(0) : NO_IMAGE;
	wt = desc->get_waytype();
	// From now on get_desc falls back on this type when the parameter names no known one.
	default_electric = desc;
	// The spacing window opens for a local player holding ctrl, not for a script or for a call
	// without the local flag.
	if((flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && (flags & TOOL_FLAG_CTRL)) {
		window_services().open_wayobj_spacing(player, this);
	}
	return true;
}


bool tool_build_wayobj_t::exit(player_t *player)
{
	window_services().close_windows_of(this);
	// Running init again chooses the descriptor, cursor and waytype anew, so the tool is left
	// ready for its next use.
	init(player);
	return true;
}


uint8 tool_build_wayobj_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&, const koord3d &)
{
	karte_t *w = welt();
	if(wt == invalid_wt || !w || !tool_intern_koord_to_weg_grund(player, w, pos, wt)) {
		dbg->message("tool_build_wayobj_t::is_within_limits()", "no ground on %s", pos.get_str());
		return 0;
	}
	return POS_VALID_ENDPOINT;
}


bool tool_build_wayobj_t::calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end)
{
	route.clear();
	waytype_t search = search_waytype(wt);
	// "Any way" is narrowed to the first way on the start tile, and the search follows that
	// waytype alone. A start without a way gives invalid_wt and the call fails.
	if(search == any_wt) {
		const grund_t *gr = ground_at(start);
		const weg_t *first = gr ? gr->get_weg(any_wt) : nullptr;
		search = first ? first->get_waytype() : invalid_wt;
	}
	if(!is_way_waytype(search)) {
		return false;
	}
	test_driver_t *driver = new_way_search_driver(search, player, start, get_id());
	bool found;
	if(start != end) {
		found = driver && route.calc_route(welt(), start, end, driver, 0, 0) != route_t::ROUTE_NONE;
	}
	else {
		// One tile needs no search; the route then holds just the start, so a successful call
		// leaves at least one tile in it.
		route.append(start);
		found = true;
	}
	delete driver;
	return found;
}


void tool_build_wayobj_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	route_t route;
	if(!calc_route(route, player, start, end)) {
		return;
	}
	const uint8 s = get_effective_spacing();
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	sint64 estimate = 0;
	// Steps by the spacing from the start: with 3, a route of 8 tiles is marked at indices 0, 3
	// and 6. do_work steps in the same way, so the markers show the tiles it will work on.
	for(uint32 i = 0; i < route.get_count(); i += s) {
		grund_t *gr = ground_at(route[i]);
		if(!gr) {
			continue;
		}
		const wayobj_t *existing = gr->get_wayobj(wt);
		zeiger_t *marker = nullptr;
		if(build) {
			if(!desc) {
				return;
			}
			// An object already there costs nothing if it is of the same type or, without ctrl, at
			// least as fast. An existing 160 km/h line is kept against a new 120 km/h one; with
			// ctrl the new one is charged. do_work passes the same choice on as !ctrl.
			const bool keep = existing
				&& (existing->get_desc() == desc || (existing->get_desc()->get_topspeed() >= desc->get_topspeed() && !ctrl));
			if(!keep) {
				estimate += desc->get_price();
			}
			// Directions of an existing object are added, so the preview shows the joined shape,
			// such as a branch, and not just the part along the route.
			ribi_t::ribi dirs = route_dirs(route, i);
			if(existing) {
				dirs |= existing->get_dir();
			}
			marker = new zeiger_t(route[i], nullptr);
			const slope_t::type slope = gr->get_weg_hang();
			const imagelist_desc_t *front_slopes = desc->get_child<imagelist_desc_t>(4);
			const imagelist_desc_t *back_slopes = desc->get_child<imagelist_desc_t>(5);
			const bool has_diagonals = (front_slopes && front_slopes->get_image_id(0) != NO_IMAGE)
				|| (back_slopes && back_slopes->get_image_id(0) != NO_IMAGE);
			// The slope decides first; on flat ground, bends use diagonal images if the type has
			// them, and all else uses the images for straight and branching pieces. Back and front
			// images are set as a pair so that vehicles can pass between them.
			if(slope != slope_t::flat) {
				marker->set_image(desc->get_back_slope_image_id(slope));
				marker->set_foreground_image(desc->get_front_slope_image_id(slope));
			}
			else if((ribi_t::flags[dirs & ribi_t::all] & ribi_t::bend) && has_diagonals) {
				marker->set_image(desc->get_back_diagonal_image_id(dirs));
				marker->set_foreground_image(desc->get_front_diagonal_image_id(dirs));
			}
			else {
				marker->set_image(desc->get_back_image_id(dirs));
				marker->set_foreground_image(desc->get_front_image_id(dirs));
			}
		}
		else {
			// Tiles without an object get no marker and add nothing to the estimate.
			if(!existing) {
				continue;
			}
			estimate += existing->get_desc()->get_price();
			marker = new zeiger_t(route[i], nullptr);
			marker->set_image(cursor);
		}
		gr->obj_add(marker);
		preview_markers.append(marker);
	}
	// The estimate is negated because costs are shown as negative amounts. The length counts every
	// tile of the route, including those the spacing skips.
	window_services().show_static_tooltip(
		tooltip_with_price_length("Building costs estimates", -estimate, route.get_count()));
}


const char *tool_build_wayobj_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	route_t route;
	const bool found = calc_route(route, player, start, end);
	dbg->message("tool_build_wayobj_t::work()", "route search returned %d", found ? 1 : 0);
	if(!found) {
		return "Ways not connected";
	}
	const uint8 s = get_effective_spacing();
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	for(uint32 i = 0; i < route.get_count(); i += s) {
		if(build) {
			if(desc) {
				wayobj_t::extend_wayobj(route[i], player, route_dirs(route, i), desc, !ctrl);
			}
			continue;
		}
		grund_t *gr = ground_at(route[i]);
		if(!gr) {
			continue;
		}
		while(wayobj_t *wo = gr->get_wayobj(wt)) {
			// The loop has to stop at a refusal: the object stays on the ground, and get_wayobj
			// would return it again without end.
			if(wo->is_deletable(player) != nullptr) {
				break;
			}
			wo->cleanup(player);
			delete wo;
		}
	}
	// Both ends exist, since calc_route succeeded. A depot there has its window refreshed because
	// the work may have changed the way objects at its tile.
	for(const koord3d &end_pos : { route.front(), route.back() }) {
		if(const grund_t *gr = ground_at(end_pos)) {
			if(depot_t *depot = gr->get_depot()) {
				depot->update_win();
			}
		}
	}
	return nullptr;
}

// What the computer companies share: their record, the searches for stop
// and harbour sites, markers, the headquarters, running a tool in the
// company's name, a road between two sites and the choice of a vehicle.

#include "ai.h"

#include <cstdlib>

#include "../kelconvoi.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelware.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../bauer/hausbauer.h"
#include "../bauer/tunnelbauer.h"
#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/route.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/skin_desc.h"
#include "../descriptor/way_desc.h"
#include "../ifc/test_driver.h"
#include "../kelintr.h"
#include "../kelskin.h"
#include "../kelcity.h"
#include "../obj/gebaeude.h"
#include "../obj/zeiger.h"
#include "../utils/log.h"


namespace {

// The first version whose AI record holds the construction speed and the
// four transport switches.
const uint32 AI_RECORD_VERSION = 111001;

// Reduces a distance to a unit step; 0 stays 0, so equal coordinates give no direction on that
// axis.
int sign(sint16 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

koord scaled(koord d, sint16 f) { return koord((sint16)(d.x * f), (sint16)(d.y * f)); }

grund_t *surface(koord k)
{
	// Null for a tile off the map, which callers must test. The world itself must exist.
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// Follows roads as a slow diesel road vehicle would, to learn whether two
// sites are joined already.
class road_test_driver_t : public test_driver_t
{
public:
	bool check_next_tile(const grund_t *gr) const override
	{
		const weg_t *w = gr->get_weg(road_wt);
		return w != nullptr && w->get_max_speed() > 0;
	}
	ribi_t::ribi get_ribi(const grund_t *gr) const override { return gr->get_weg_ribi(road_wt); }
	waytype_t get_waytype() const override { return road_wt; }
	// Uniform cost per road tile makes the search compare routes by their number of tiles, not by
	// speed or slope.
	uint32 get_cost(const grund_t *, const weg_t *w, sint32, ribi_t::ribi) const override { return w ? 1 : 65535; }
	// No tile ends the search early, so it can end just at the destination given to calc_route.
	bool is_target(const grund_t *, const grund_t *) const override { return false; }
};

} // namespace


sint64 ai_t::step_counter()
{
	return karte_t::world->get_steps();
}


// Acts on a convoy in state NO_ROUTE and leaves others alone; an unbound handle gives false. After
// true the caller must no longer use the convoy.
bool ai_t::remove_if_without_route(convoihandle_t cnv, koord3d target)
{
	if(!cnv.is_bound() || cnv->get_state() != convoi_t::NO_ROUTE) {
		return false;
	}
	dbg->message("ai_t::remove_if_without_route", "Vehicle %s can't find a route to (%i,%i)!", cnv->get_name(), target.x,
		target.y);
	cnv->self_destruct();
	return true;
}


ai_t::ai_t(uint8 nr) :
	player_t(nr),
	construction_speed(env_t::default_ai_construction_speed)
{
}


uint16 ai_t::get_date()
{
	return karte_t::world ? karte_t::world->get_timeline_year_month() : 0;
}


// Below 65535 entries the handle table counts as having room and no scan is needed. Otherwise an
// unbound id is searched from 1 upwards, so id 0 never counts as free.
bool ai_t::convoy_handle_free()
{
	if(convoihandle_t::get_size() < 65535) {
		return true;
	}
	for(uint32 i = 1; i < convoihandle_t::get_size(); i++) {
		convoihandle_t h;
		h.set_id((uint16)i);
		if(!h.is_bound()) {
			return true;
		}
	}
	return false;
}


void ai_t::rdwr(loadsave_t *file)
{
	player_t::rdwr(file);
	// Older records end with the player part; the speed set by the constructor and the transport
	// switches then stay as they are.
	if(file->get_version() < AI_RECORD_VERSION) {
		return;
	}
	// A signed copy goes through the file, so that a negative value can be recognised after
	// loading. The order of the five fields is the file format, for reading and writing alike.
	sint32 speed = (sint32)construction_speed;
	file->rdwr_long(speed);
	file->rdwr_bool(road_transport);
	file->rdwr_bool(rail_transport);
	file->rdwr_bool(air_transport);
	file->rdwr_bool(ship_transport);
	if(file->is_loading()) {
		// a negative pause cannot be waited for: such a file gets the default
		construction_speed = speed >= 0 ? (uint32)speed : env_t::default_ai_construction_speed;
	}
}


// --- stops and connections ---

halthandle_t ai_t::get_halt(koord pos) const
{
	const grund_t *gr = surface(pos);
	return gr ? haltestelle_t::get_halt(gr->get_pos(), this) : halthandle_t();
}


// Asks whether one unit of the goods could travel from the stops listed at the start tile to dest.
// A start off the map or without stops is simply not connected.
bool ai_t::is_connected(koord start, koord dest, const goods_desc_t *goods) const
{
	const planquadrat_t *plan = karte_t::world->access(start);
	if(plan == nullptr || plan->get_haltlist_count() == 0) {
		return false;
	}
	ware_t ware(goods);
	ware.set_menge(1);
	ware.set_zielpos(dest);
	return haltestelle_t::search_route(plan->get_haltlist(), plan->get_haltlist_count(), false, ware) !=
		haltestelle_t::HALT_ROUTE_NONE;
}


// Returns null on success, an error text from the tool, or an empty string when init refuses. The
// position is passed on unchecked, so it may be koord3d::invalid.
const char *ai_t::run_general_tool(int tool_nr, koord3d pos, const char *param)
{
	// A tool instance of its own, made ready as a selected tool would be:
	// the shared instance may be the tool the local user has chosen, half
	// way through a drag, and must not be disturbed.
	tool_t *tool = create_general_tool(tool_nr);
	if(tool == nullptr) {
		dbg->fatal("ai_t::call_general_tool()", "Invalid tool called (%i)", tool_nr);
	}
	tool->flags = TOOL_FLAG_SCRIPT;
	tool->default_param = param;
	const char *err = tool->init(this) ? tool->work(this, pos) : "";
	// Runs after a refused init as well, so that the tool is closed before it is deleted.
	tool->exit(this);
	delete tool;
	return err;
}


// Wraps run_general_tool for a map position without a height: the surface supplies it, and a tile
// off the map becomes koord3d::invalid. Only a null result counts as success; the empty string is
// a failure without a reason and is logged differently.
bool ai_t::call_general_tool(int tool_nr, koord pos, const char *param)
{
	const grund_t *gr = surface(pos);
	const koord3d at = gr ? gr->get_pos() : koord3d::invalid;
	const char *err = run_general_tool(tool_nr, at, param);
	if(err) {
		if(*err) {
			dbg->message("ai_t::call_general_tool()", "failed for tool %i at (%s) because of \"%s\"", tool_nr,
				pos.get_str(), err);
		}
		else {
			dbg->message("ai_t::call_general_tool()", "not successful for tool %i at (%s)", tool_nr, pos.get_str());
		}
	}
	return err == nullptr;
}


// --- stop sites ---

bool ai_t::suche_platz(koord pos, koord &size, koord *dirs) const
{
	karte_t *welt = karte_t::world;
	// One component of size is expected to be 0, so the sum is the length of a strip. Both ends
	// count: size (3,0) gives length 3 and four tested tiles.
	const sint16 length = (sint16)std::abs(size.x + size.y);
	const grund_t *gr = surface(pos);
	if(gr == nullptr) {
		return false;
	}
	const sint8 start_z = gr->get_hoehe();
	// With length 0 both directions would test the same single tile.
	const int dir_count = length == 0 ? 1 : 2;
	for(int r = 0; r < dir_count; r++) {
		bool ok = true;
		for(sint16 i = 0; i <= length && ok; i++) {
			const koord k = pos + scaled(dirs[r], i);
			const grund_t *g = surface(k);
			// Each tile of the strip must be natural ground that can be levelled to the height of
			// the first tile, free of stops and of objects the company may not remove, and not
			// below the water level.
			ok = g != nullptr && !g->is_halt() && welt->can_flatten_tile(const_cast<ai_t *>(this), k, start_z, false, false) &&
				g->ist_natur() && g->kann_alle_obj_entfernen(this) == nullptr && g->get_hoehe() >= welt->get_water_hgt(k);
		}
		if(ok) {
			// Size now also carries the direction: length 3 along (0,-1) becomes (0,-3). On
			// failure it keeps the caller's value.
			size = scaled(dirs[r], length);
			return true;
		}
	}
	return false;
}


// Scans the area widened by the station coverage for the strip nearest to target, using the other
// suche_platz to test a tile. Start and size change on success and stay untouched on failure.
bool ai_t::suche_platz(koord &start, koord &size, koord target, koord area)
{
	karte_t *welt = karte_t::world;
	const sint16 dx = (sint16)(target.x - start.x);
	const sint16 dy = (sint16)(target.y - start.y);
	koord dirs[2] = { koord((sint16)sign(dx), 0), koord(0, (sint16)sign(dy)) };
	// The axis with the longer way to the target is tried first: from (10,10) to (14,30) that is
	// (0,1), then (1,0).
	if(std::abs(dx) < std::abs(dy)) {
		std::swap(dirs[0], dirs[1]);
	}
	const sint16 cov = (sint16)welt->get_settings().get_station_coverage();
	const koord world_size = welt->get_size();
	const sint16 ymin = std::max<sint16>(0, (sint16)(start.y - cov));
	// The upper bounds are exclusive. With start.y 10, area.y 2 and a coverage of 2, rows 8 to 13
	// are scanned.
	const sint16 ymax = std::min<sint16>(world_size.y, (sint16)(start.y + area.y + cov));
	const sint16 xmin = std::max<sint16>(0, (sint16)(start.x - cov));
	const sint16 xmax = std::min<sint16>(world_size.x, (sint16)(start.x + area.x + cov));
	dbg->message("ai_t::suche_platz()", "at (%i,%i) for size (%i,%i)", start.x, start.y, area.x, area.y);

	const sint32 unset = 2147483647;
	sint32 best = unset;
	koord site = start;
	auto try_site = [&](koord k) {
		const sint32 d = distance(k, target);
		koord s = size;
		// The distance is compared first, which spares the tile tests for sites that cannot win.
		// As it must be strictly smaller, the first site found wins a tie.
		if(d < best && suche_platz(k, s, dirs)) {
			site = k;
			size = s;
			best = d;
			return true;
		}
		return false;
	};
	for(sint16 y = ymin; y < ymax; y++) {
		for(sint16 x = xmin; x < xmax; x++) {
			const koord k(x, y);
			const grund_t *gr = surface(k);
			if(gr == nullptr || gr->get_hoehe() <= welt->get_water_hgt(k)) {
				continue;
			}
			if(try_site(k)) {
				continue;
			}
			// A tile that belongs to a stop fails the strip test, so its four neighbours are tried
			// instead. They may lie just outside the scanned window.
			if(get_halt(k).is_bound()) {
				dbg->message("ai_t::suche_platz()", "Search around stop at (%i,%i)", x, y);
				const koord around[4] = { koord((sint16)(x - 1), y), koord(x, (sint16)(y - 1)), koord((sint16)(x + 1), y),
					koord(x, (sint16)(y + 1)) };
				for(const koord &n : around) {
					try_site(n);
				}
			}
		}
	}
	if(best == unset) {
		return false;
	}
	// Written after the loops, because try_site and the search work from the caller's original
	// start.
	start = site;
	return true;
}


// --- markers ---

namespace {

// The surface grounds of the rectangle place..place+size, both ends
// included, rows outer; tiles off the map are skipped (saved sites may
// reach beyond it).
template<class F> void for_each_ground(koord place, koord size, F &&f)
{
	// A negative size is allowed, as suche_platz returns one for strips running left or up: place
	// (10,10) with size (-3,0) covers x 7 to 10. Size (0,0) covers one tile.
	const koord a(std::min(place.x, (sint16)(place.x + size.x)), std::min(place.y, (sint16)(place.y + size.y)));
	const koord b(std::max(place.x, (sint16)(place.x + size.x)), std::max(place.y, (sint16)(place.y + size.y)));
	for(sint16 y = a.y; y <= b.y; y++) {
		for(sint16 x = a.x; x <= b.x; x++) {
			if(grund_t *gr = surface(koord(x, y))) {
				f(gr);
			}
		}
	}
}

} // namespace


void ai_t::set_marker(koord place, koord size)
{
	// Without a marker skin the markers are still placed, with NO_IMAGE, so clean_marker finds
	// them in either case.
	const skin_desc_t *skin = skinverwaltung_t::belegtzeiger;
	const image_id img = skin && skin->get_count() > 0 ? skin->get_image_id(0) : NO_IMAGE;
	for_each_ground(place, size, [&](grund_t *gr) {
		zeiger_t *marker = new zeiger_t(gr->get_pos(), this);
		marker->set_image(img);
		if(!gr->obj_add(marker)) {
			// A refused marker is in no tile list, and nothing else would free it.
			delete marker;
		}
	});
}


void ai_t::clean_marker(koord place, koord size)
{
	for_each_ground(place, size, [](grund_t *gr) {
		if(obj_t *marker = gr->suche_obj(obj_t::zeiger)) {
			// It must leave the tile list before it is deleted, or the ground would keep a
			// dangling pointer. One marker per tile is removed in a call.
			gr->obj_remove(marker);
			delete marker;
		}
	});
}


// --- headquarters ---

bool ai_building_place_with_road_finder::is_road_at(sint16 x, sint16 y) const
{
	// The limits are tested before the lookup, because is_area_ok also asks for tiles just outside
	// its rectangle, which may be off the map.
	const grund_t *gr = welt->is_within_limits(x, y) ? surface(koord(x, y)) : nullptr;
	return gr != nullptr && gr->hat_weg(road_wt);
}


// Accepts a free rectangle with no road inside and a road along at least one side. Corners do not
// count: for a 2 by 1 area at (5,5), a road at (4,5) or (6,6) will do, one at (4,4) will not.
bool ai_building_place_with_road_finder::is_area_ok(koord pos, sint16 w_, sint16 h_, climate_bits cl) const
{
	if(!welt->square_is_free(pos, w_, h_, nullptr, cl)) {
		return false;
	}
	for(sint16 y = pos.y; y < pos.y + h_; y++) {
		for(sint16 x = pos.x; x < pos.x + w_; x++) {
			if(is_road_at(x, y)) {
				return false;
			}
		}
	}
	for(sint16 y = pos.y; y < pos.y + h_; y++) {
		if(is_road_at((sint16)(pos.x - 1), y) || is_road_at((sint16)(pos.x + w_), y)) {
			return true;
		}
	}
	for(sint16 x = pos.x; x < pos.x + w_; x++) {
		if(is_road_at(x, (sint16)(pos.y - 1)) || is_road_at(x, (sint16)(pos.y + h_))) {
			return true;
		}
	}
	return false;
}


// Builds the next headquarters level or replaces the present building. It returns false without a
// log entry when there is no further level or too little money, and with a warning when no site is
// found or the tool fails.
bool ai_t::built_update_headquarter()
{
	karte_t *welt = karte_t::world;
	const building_desc_t *desc = hausbauer_t::get_headquarters(get_headquarter_level(), get_date());
	if(desc == nullptr) {
		return false;
	}
	const koord size = desc->get_size(0);
	const sint64 cost = welt->get_settings().get_cost_multiply_headquarter() * desc->get_level() * size.x * size.y;
	// The cost is added, so it has to be a negative amount to hold money back. With starting money
	// 300000, a balance of 400000 and a cost of -100000 gives exactly 300000 and still refuses.
	if(finance->get_account_balance() + cost <= finance->get_starting_money()) {
		return false;
	}

	koord place = get_headquarter_pos();
	if(place != koord::invalid) {
		const grund_t *gr = surface(place);
		const gebaeude_t *old = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
		if(old && old->get_tile() && old->get_tile()->get_desc()) {
			// A building of another size cannot simply take over the old tiles, so a new site is
			// searched below.
			if(old->get_tile()->get_desc()->get_size(0) != size) {
				place = koord::invalid;
			}
			else {
				// The tool needs the building's origin tile. If the stored position is the tile
				// with offset (1,0) at (21,20), the origin is (20,20).
				place = old->get_pos().get_2d() - old->get_tile()->get_offset();
			}
		}
	}
	if(place == koord::invalid) {
		// The first stop of this company decides: the site is searched around the city nearest to
		// it. Without an own stop, place stays invalid and the attempt ends with the warning.
		for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
			if(halt->get_owner() != this) {
				continue;
			}
			if(const stadt_t *city = welt->find_nearest_city(halt->get_basis_pos())) {
				ai_building_place_with_road_finder finder(welt);
				bool rotate = desc->get_all_layouts() > 1;
				place = finder.find_place(city->get_pos(), size.x, size.y, desc->get_allowed_climate_bits(), &rotate);
			}
			break;
		}
	}
	const char *err = "No suitable ground!";
	if(place != koord::invalid) {
		const grund_t *gr = surface(place);
		err = gr ? run_general_tool(TOOL_NR_HEADQUARTER, gr->get_pos(), nullptr) : "";
		if(err == nullptr) {
			return true;
		}
	}
	dbg->warning("ai_t::built_update_headquarter()", "HQ failed with : %s", translator::translate(err));
	return false;
}


// --- harbours ---

koord ai_t::find_shore(koord start, koord end) const
{
	const sint32 dx = end.x - start.x;
	const sint32 dy = end.y - start.y;
	sint32 steps = std::max(std::abs(dx), std::abs(dy));
	// Start and end on the same tile would otherwise divide by zero below.
	if(steps == 0) {
		steps = 1;
	}
	// The line is walked in 16.16 fixed point, one tile per step along the longer axis. From (0,0)
	// to (4,2), step_y is 32768, half a tile, and the tiles are (0,0), (1,0), (2,1), (3,1) and
	// (4,2).
	const sint32 step_x = (dx * 65536) / steps;
	const sint32 step_y = (dy * 65536) / steps;
	sint32 x = start.x * 65536;
	sint32 y = start.y * 65536;
	koord result = start;
	for(sint32 i = 0; i <= steps; i++) {
		const koord k((sint16)(x >> 16), (sint16)(y >> 16));
		if(k != result) {
			const grund_t *gr = surface(k);
			if(gr && !gr->is_water()) {
				// Later land overwrites earlier land, so the last land tile before end is
				// returned, even beyond a stretch of water. If none is met, the result is start.
				result = k;
			}
		}
		x += step_x;
		y += step_y;
	}
	return result;
}


// Looks for a shore slope with water at its foot and room for a strip of land behind it. On
// success start is the slope tile itself, while size describes the strip that begins one tile
// further inland.
bool ai_t::find_harbour(koord &start, koord &size, koord target)
{
	karte_t *welt = karte_t::world;
	// The walk goes from target towards start, so the window of 11 by 11 tiles lies around the
	// last land on that line.
	const koord shore = find_shore(target, start);
	const koord world_size = welt->get_size();
	sint32 best = 2147483647;
	bool found = false;
	for(sint16 y = std::max<sint16>(1, (sint16)(shore.y - 5)); y < shore.y + 6 && y < world_size.y - 2; y++) {
		for(sint16 x = std::max<sint16>(1, (sint16)(shore.x - 5)); x < shore.x + 6 && x < world_size.x - 2; x++) {
			const koord k(x, y);
			const grund_t *gr = surface(k);
			if(gr == nullptr) {
				continue;
			}
			const slope_t::type slope = gr->get_grund_hang();
			// The slope must be of the single kind, natural, free of a stop and exactly at water
			// level.
			if(slope == slope_t::flat || (slope_t::flags[slope] & slope_t::single) == 0 || !gr->ist_natur() ||
				gr->get_hoehe() != welt->get_water_hgt(k) || gr->is_halt()) {
				continue;
			}
			const koord zv = koord::from_hang[slope];
			// The foot lies opposite to zv and must be navigable. With zv (0,-1) the water is at k
			// + (0,1) and the strip begins at k + (0,-1).
			const grund_t *foot = surface(k - zv);
			if(foot == nullptr || foot->get_weg_ribi(water_wt) == ribi_t::none) {
				continue;
			}
			const sint32 d = distance(k, target);
			// The strip is tried straight inland first, then at a right angle to it.
			koord dirs[2] = { zv, koord(zv.y, zv.x) };
			koord s = size;
			if(d < best && suche_platz(k + zv, s, dirs)) {
				start = k;
				size = s;
				best = d;
				found = true;
			}
		}
	}
	return found;
}


// --- roads ---

bool ai_t::create_simple_road_transport(koord platz1, koord size1, koord platz2, koord size2, const way_desc_t *road)
{
	karte_t *welt = karte_t::world;
	const char *who = "ai_t::create_simple_road_transport()";
	if(road == nullptr) {
		dbg->message(who, "called without valid way.");
		return false;
	}
	clean_marker(platz1, size1);
	clean_marker(platz2, size2);

	const koord sites[2] = { platz1, platz2 };
	// Kept from before the terrain work, because set_climate below needs the original values. The
	// 0 for a tile off the map goes unused: the next loop returns false for such a site.
	climate climates[2];
	for(int i = 0; i < 2; i++) {
		const planquadrat_t *plan = welt->access(sites[i]);
		climates[i] = plan ? plan->get_climate() : (climate)0;
	}
	for(const koord &k : sites) {
		const grund_t *gr = surface(k);
		// Each site is levelled at its own height. If the second one fails, the first stays
		// levelled.
		if(gr == nullptr || !welt->flatten_tile(this, k, gr->get_hoehe(), false, false, false)) {
			return false;
		}
	}
	for(int i = 0; i < 2; i++) {
		const grund_t *gr = surface(sites[i]);
		if(gr && gr->is_water()) {
			// A site still under water is made dry by setting its water level one below the
			// ground: height 0 gives level -1. Afterwards the saved climate is restored and the
			// transitions are redrawn.
			welt->set_water_hgt(sites[i], (sint8)(gr->get_hoehe() - 1));
			welt->access(sites[i])->correct_water();
			welt->set_climate(sites[i], climates[i]);
			welt->recalc_transitions(sites[i]);
		}
	}

	// The grounds are looked up after the terrain work, as heights and water may have changed, and
	// the positions are used for the searches below.
	const grund_t *from = surface(platz1);
	const grund_t *to = surface(platz2);
	if(from == nullptr || to == nullptr) {
		return false;
	}
	{
		road_test_driver_t driver;
		route_t existing;
		// An existing road counts as a connection if it is not too great a detour: for distance 10
		// a route of 19 tiles is enough and nothing is built, one of 20 is not.
		if(existing.calc_route(welt, from->get_pos(), to->get_pos(), &driver, 0, 0) == route_t::ROUTE_FOUND &&
			existing.get_count() < 2u * (uint32)distance(platz1, platz2)) {
			dbg->message("ai_passenger_t::create_simple_road_transport()", "Already connection between %d,%d to %d,%d is only %i",
				platz1.x, platz1.y, platz2.x, platz2.y, (int)existing.get_count());
			return true;
		}
	}

	const uint16 date = get_date();
	const tunnel_desc_t *tunnel = tunnel_builder_t::get_tunnel_desc(road_wt, road->get_topspeed(), date);
	const bridge_desc_t *bridge = bridge_builder_t::find_bridge(road_wt, road->get_topspeed(), date);
	// Both searches share the same settings and differ just in kind, so that their lengths can be
	// compared.
	auto prepare = [&](way_builder_t &b, way_builder_t::bautyp_t kind) {
		b.init_builder(kind, road, tunnel, bridge);
		b.set_keep_existing_faster_ways(true);
		b.keep_city_roads = true;
		b.cost_limit = 10000;
		b.calc_route(from->get_pos(), to->get_pos());
		interrupt_check("ai_t::create_simple_road_transport()");
	};
	const sint64 netwealth = finance->get_netwealth();
	way_builder_t simple(this);
	prepare(simple, way_builder_t::strasse);
	// A plain route beyond the company's means ends the attempt before the terraforming search is
	// run.
	if(simple.calc_costs() > netwealth) {
		return false;
	}
	way_builder_t terraforming(this);
	prepare(terraforming, way_builder_t::strasse | way_builder_t::terraform_flag);

	const uint32 s = simple.get_count();
	const uint32 t = terraforming.get_count();
	way_builder_t *chosen = nullptr;
	// Routes of two tiles or fewer count as not found, here and for the simple route.
	if(t <= 2) {
		chosen = s >= 3 ? &simple : nullptr;
	}
	else if(s >= 3 && 10 * t >= 9 * s) {
		chosen = &simple;
	}
	else if(terraforming.calc_costs() <= netwealth) {
		dbg->message(who, "building not so simple road from %d,%d to %d,%d", platz1.x, platz1.y, platz2.x, platz2.y);
		terraforming.build();
		return true;
	}
	else {
		// The terraforming route is too dear, so a usable simple route is taken although it is
		// longer.
		chosen = s >= 3 ? &simple : nullptr;
	}
	if(chosen == nullptr) {
		dbg->message(who, "building simple road from %d,%d to %d,%d failed", platz1.x, platz1.y, platz2.x, platz2.y);
		return false;
	}
	dbg->message(who, "building simple road from %d,%d to %d,%d", platz1.x, platz1.y, platz2.x, platz2.y);
	chosen->build();
	return true;
}


// --- vehicles ---

const vehicle_desc_t *ai_t::vehikel_search(waytype_t wt, uint32 target_power, sint32 target_speed,
	const goods_desc_t *freight, bool include_electric) const
{
	// The setting is a permission and the search takes an exclusion, hence the negation.
	const bool not_obsolete = !karte_t::world->get_settings().get_allow_buying_obsolete_vehicles();
	return vehicle_builder_t::vehikel_search(wt, get_date(), target_power, target_speed, freight, include_electric, not_obsolete);
}

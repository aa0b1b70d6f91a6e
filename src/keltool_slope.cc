// The slope tools: an artificial slope, a whole tile a level up or down,
// or the natural slope back, on one tile without the terraforming of the
// corners around it.

#include "keltool_slope.h"

#include <algorithm>
#include <cstdlib>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/ground_desc.h"
#include "descriptor/way_desc.h"
#include "obj/leitung2.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "ifc/window_services.h"

namespace {

const char *const TILE_NOT_EMPTY = "Tile not empty.";
const char *const TOO_STEEP = "Maximum tile height difference reached.";

karte_t *welt() { return karte_t::world; }

// The height of a corner of a slope: 0 sw, 1 se, 2 ne, 3 nw.
int corner(slope_t::type s, int c)
{
	// A slope is a base-3 number with one digit per corner, so dropping c digits leaves the wanted
	// corner in the lowest place. Slope 28 is 1 + 27: corners 0 and 3 are 1, the two between them
	// 0.
	for(int i = 0; i < c; i++) {
		s = (slope_t::type)(s / 3);
	}
	return s % 3;
}

// The smallest difference of the corners of a over those of b.
int min_corner_difference(slope_t::type a, slope_t::type b)
{
	// Corner heights run from 0 to 2, so 2 is the largest difference there can be and a fair start
	// for the minimum. A flat a over slope 4 gives -1, because b rises one level towards a at two
	// corners.
	int d = 2;
	for(int c = 0; c < 4; c++) {
		d = std::min(d, corner(a, c) - corner(b, c));
	}
	return d;
}

// The single-height request codes of paksets without double slopes.
int convert_request(int slope)
{
	if(ground_desc_t::double_grounds) {
		// With double slopes the codes pass unchanged. 81 and everything outside the two ranges
		// turn into -1, which the caller takes as no request.
		return (slope >= 0 && slope <= 80) || (slope >= 82 && slope <= 84) ? slope : -1;
	}
	if(slope >= 1 && slope <= 15) {
		// The four bits name the raised corners and become powers of three. Request 12 has bits 4
		// and 8 set and yields 9 + 27 = slope 36.
		return ((slope & 1) ? 1 : 0) + ((slope & 2) ? 3 : 0) + ((slope & 4) ? 9 : 0) + ((slope & 8) ? 27 : 0);
	}
	switch(slope) {
		case 16: case 82: return tool_setslope_t::RAISE;
		case 17: case 83: return tool_setslope_t::LOWER;
		case 18: case 84: return tool_setslope_t::RESTORE;
		default: return -1;
	}
}

weg_t *way_nr(const grund_t *gr, uint8 i)
{
	// Ways fill the first object slots of a ground. Slot 1 may hold some other object unless there
	// are two ways, and the unchecked cast would then be wrong.
	return gr->hat_wege() && (i == 0 || gr->has_two_ways()) ? static_cast<weg_t *>(gr->obj_bei(i)) : nullptr;
}

// Whatever on the tile keeps its slope.
bool something_in_the_way(const grund_t *gr, const player_t *player)
{
	// A way slope that differs from the ground slope means the surface carries something built to
	// fit it. kann_alle_obj_entfernen() returns a reason, so non-null blocks. A power line may
	// stay by itself but not together with a way, so the caller deals with one or the other.
	if(gr->get_grund_hang() != gr->get_weg_hang() || gr->is_halt() || gr->kann_alle_obj_entfernen(player)
		|| gr->suche_obj(obj_t::gebaeude) || gr->get_depot() || (gr->suche_obj(obj_t::leitung) && gr->hat_wege())
		|| gr->get_weg(air_wt) || gr->suche_obj(obj_t::label) || gr->ist_bruecke()) {
		return true;
	}
	return false;
}

// Every way and the power line of the tile can be drawn on double slopes.
bool all_have_double_slopes(const grund_t *gr)
{
	for(uint8 i = 0; i < 2; i++) {
		if(const weg_t *w = way_nr(gr, i)) {
			// A way without a descriptor counts as unable. A tile with neither ways nor a line
			// passes.
			if(!w->get_desc() || !w->get_desc()->has_double_slopes()) {
				return false;
			}
		}
	}
	if(const leitung_t *lt = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung))) {
		if(!lt->get_desc() || !lt->get_desc()->has_double_slopes()) {
			return false;
		}
	}
	return true;
}

// The top of a surface: its height, one more when it is sloped.
sint8 top_of(const grund_t *gr)
{
	return (sint8)(gr->get_hoehe() + (gr->get_grund_hang() != slope_t::flat ? 1 : 0));
}

} // namespace


const char *tool_setslope_t::tool_set_slope_work(player_t *player, koord3d pos, int request)
{
	karte_t *world = welt();
	const int slope = convert_request(request);
	if(slope < 0 || !world) {
		return "";
	}
	const koord k = pos.get_2d();
	planquadrat_t *plan = world->access(k);
	grund_t *gr = plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
	if(!gr) {
		return "";
	}
	sint8 water_hgt = world->get_water_hgt(k);
	if(water_hgt > pos.z && !gr->ist_tunnel()) {
		return TOO_STEEP;
	}
	// The natural slope is taken from the surface grid, so tunnels, bridges and other special
	// grounds have nothing to go back to.
	if(slope == RESTORE && gr->get_typ() != grund_t::boden && gr->get_typ() != grund_t::wasser) {
		return "No suitable ground!";
	}
	if(something_in_the_way(gr, player)) {
		return TILE_NOT_EMPTY;
	}
	// Both diagonal neighbours must be on the map, which keeps the tile off the outermost rows and
	// columns on all four sides.
	if(!world->is_within_limits(k + koord(1, 1)) || !world->is_within_limits(k - koord(1, 1))) {
		return "Zu nah am Kartenrand";
	}

	sint8 new_z = pos.z;
	slope_t::type new_slope = slope <= 80 ? (slope_t::type)slope : (slope_t::type)slope_t::flat;
	bool water_test = false;
	const leitung_t *line = static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung));
	const bool has_ways = gr->hat_wege() || line;
	if(has_ways) {
		// Collects the directions in which the way or line of this tile is connected. Just one is
		// accepted, so the tile has to be a dead end: with two connections a tilt would tear at
		// least one of them.
		ribi_t::ribi d = line ? line->get_ribi() : (ribi_t::ribi)ribi_t::none;
		for(uint8 i = 0; i < 2; i++) {
			if(const weg_t *w = way_nr(gr, i)) {
				d |= w->get_ribi_unmasked();
			}
		}
		if(slope == RESTORE || !ribi_t::is_single(d)) {
			return TILE_NOT_EMPTY;
		}
		// A requested slope has to face opposite to the connection d. Its low edge then lies at
		// the connected side and the way still meets its neighbour.
		if(slope <= 79 && d != ribi_t::backwards[ribi_type((slope_t::type)slope)]) {
			return TILE_NOT_EMPTY;
		}
		const ribi_t::ribi b = ribi_t::backwards[d];
		const slope_t::type up_b = slope_t::from_ribi[b];
		const slope_t::type up_d = slope_t::from_ribi[d];
		const slope_t::type s = gr->get_grund_hang();
		// In the lowering and raising cases below the edge towards d keeps its height while the
		// opposite edge moves. A flat tile at z 3 is lowered to z 2 with slope up_d, whose raised
		// edge is again at 3; lowering once more gives z 1 with 2 * up_d.
		if(slope == LOWER) {
			if(s == up_b) {
				// Flattened at the water level, the tile would be turned into water further down
				// and its objects deleted, way included.
				if(water_hgt == pos.z && !gr->ist_tunnel()) {
					return TILE_NOT_EMPTY;
				}
				new_slope = slope_t::flat;
				water_test = true;
			}
			else if(s == 2 * up_b) {
				if(water_hgt == pos.z && !gr->ist_tunnel()) {
					return TILE_NOT_EMPTY;
				}
				new_slope = up_b;
			}
			else {
				if(s == slope_t::flat) {
					new_slope = up_d;
				}
				else if(s == up_d) {
					if(!all_have_double_slopes(gr)) {
						return TILE_NOT_EMPTY;
					}
					new_slope = (slope_t::type)(2 * up_d);
				}
				else {
					return TOO_STEEP;
				}
				new_z = (sint8)(pos.z - 1);
				if(plan->get_boden_in_hoehe(new_z)) {
					return TILE_NOT_EMPTY;
				}
			}
		}
		else if(slope == RAISE) {
			// The mirror image of lowering: 2 * up_d at z becomes up_d at z + 1, then flat at z +
			// 2, then up_b and 2 * up_b at that height. After that the tile is too steep.
			const slope_t::type v = gr->get_weg_hang();
			if(v == slope_t::flat) {
				new_slope = up_b;
			}
			else if(v == up_b) {
				if(!all_have_double_slopes(gr)) {
					return TILE_NOT_EMPTY;
				}
				new_slope = (slope_t::type)(2 * up_b);
			}
			else if(v == 2 * up_d) {
				new_z = (sint8)(pos.z + 1);
				if(plan->get_boden_in_hoehe(new_z)) {
					return TILE_NOT_EMPTY;
				}
				new_slope = up_d;
			}
			else if(v == up_d) {
				new_z = (sint8)(pos.z + 1);
				new_slope = slope_t::flat;
			}
			else {
				return TOO_STEEP;
			}
		}
	}
	else if(slope == RESTORE) {
		new_slope = world->recalc_natural_slope(k, new_z);
		dbg->message("tool_setslope_t::tool_set_slope_work()", "natural_slope %i", (int)new_slope);
		water_test = true;
	}
	else if(slope == LOWER) {
		new_slope = slope_t::flat;
		// A sloped tile is first levelled at its own height and sinks a step with the next
		// request. Slope 4 at height 3 becomes flat at 3, then flat at 2.
		new_z = gr->get_grund_hang() == slope_t::flat ? (sint8)(pos.z - 1) : pos.z;
		water_test = true;
	}
	else if(slope == RAISE) {
		// Without ways the result is flat one level up, whatever slope the tile had before.
		new_z = (sint8)(pos.z + 1);
		new_slope = slope_t::flat;
	}

	if(water_test) {
		// the water a lowered tile would meet: its own, or the neighbours'
		sint8 water = top_of(gr) > water_hgt ? (sint8)(world->get_groundwater() - 4) : water_hgt;
		sint8 lowest = gr->get_hoehe();
		for(int dir = 0; dir < 8; dir++) {
			static const koord around[8] = { koord(-1, -1), koord(-1, 0), koord(-1, 1), koord(0, 1), koord(1, 1), koord(1, 0),
				koord(1, -1), koord(0, -1) };
			const planquadrat_t *np = world->access(k + around[dir]);
			if(!np) {
				continue;
			}
			const grund_t *ngr = np->get_kartenboden();
			const sint8 wn = world->get_water_hgt(k + around[dir]);
			// Neighbours count when their surface is covered by their own water, and the highest
			// such level wins. The start value of groundwater minus 4 stands for a dry tile, so
			// one neighbour at sea level is enough to replace it.
			if(top_of(ngr) <= wn && wn >= water) {
				water = wn;
			}
			lowest = std::min(lowest, ngr->get_hoehe());
		}
		// A tile may not end below the adjoining water. At the water level itself it is allowed as
		// long as no tile of the 3 x 3 block lies lower: with water 0 and a neighbour at -1, new_z
		// 0 is refused.
		if(new_z < water || (new_z == water && lowest < new_z)) {
			return TILE_NOT_EMPTY;
		}
		world->set_water_hgt(k, water);
		water_hgt = water;
	}

	// the grounds above and below keep their clearance
	const sint8 clearance = world->get_settings().get_way_height_clearance();
	if(new_z != pos.z && plan->get_boden_in_hoehe(new_z)) {
		return TILE_NOT_EMPTY;
	}
	if(new_z >= pos.z) {
		// Three levels are searched with clearance 2 and a way, because a double slope reaches up
		// two levels: a flat ground at new_z + 3 over such a slope leaves 3 - 2 = 1, which is too
		// little. The nearest ground found ends the search.
		for(int up = 1; up <= (clearance == 2 && has_ways ? 3 : 2); up++) {
			if(const grund_t *above = plan->get_boden_in_hoehe((sint16)(new_z + up))) {
				if(above->get_hoehe() + min_corner_difference(above->get_weg_hang(), new_slope) - new_z < clearance) {
					return TILE_NOT_EMPTY;
				}
				break;
			}
		}
	}
	if(new_z <= pos.z) {
		for(int down = 1; down <= (clearance == 2 ? 3 : 2); down++) {
			if(const grund_t *below = plan->get_boden_in_hoehe((sint16)(new_z - down))) {
				if(new_z + min_corner_difference(new_slope, below->get_weg_hang()) - below->get_hoehe() < clearance) {
					return TILE_NOT_EMPTY;
				}
				break;
			}
		}
	}
	if(gr->get_typ() == grund_t::boden) {
		// new_top counts a slope as one level, and a difference equal to the limit still passes.
		// With single slopes a flat tile at 3 beside a neighbour at 0 fails, since 3 > 2.
		const int limit = ground_desc_t::double_grounds ? 4 : 2;
		const sint8 new_top = (sint8)(new_z + (new_slope != slope_t::flat ? 1 : 0));
		for(int i = 0; i < 4; i++) {
			const planquadrat_t *np = world->access(k + koord::nsew[i]);
			if(np && std::abs(np->get_kartenboden()->get_hoehe() - new_top) > limit) {
				return TOO_STEEP;
			}
		}
	}

	// Nothing would change, so the request ends here without cost.
	if(new_z == pos.z && new_slope == gr->get_grund_hang()) {
		world->widen_height_range(gr->get_hoehe());
		return "";
	}

	if(something_in_the_way(gr, player)) {
		return TILE_NOT_EMPTY;
	}
	for(uint8 i = 0; i < 2; i++) {
		if(weg_t *w = way_nr(gr, i)) {
			// A non-null answer is a reason why this player may not touch the way.
			if(w->is_deletable(player)) {
				return TILE_NOT_EMPTY;
			}
		}
	}
	const sint64 cost = world->get_settings().get_cost_set_slope();
	if(player && !player->can_afford(cost)) {
		return "Insufficient funds!";
	}

	grund_t *g = gr;
	// Water that gets a slope or rises above its level becomes land. The ground object is
	// replaced, so the code after this block works on g instead of gr.
	if(gr->is_water() && (new_slope != slope_t::flat || new_z > water_hgt)) {
		if(!world->flatten_tile(player, k, water_hgt, false, true, false)) {
			return TILE_NOT_EMPTY;
		}
		gr->obj_liste().loesche_alle(player, 0);
		g = new boden_t(koord3d(k, new_z), new_slope);
		plan->kartenboden_setzen(g);
		world->set_water_hgt(k, (sint8)(world->get_groundwater() - 4));
	}
	else if(gr->get_typ() == grund_t::boden && new_slope == slope_t::flat && new_z == water_hgt) {
		gr->obj_liste().loesche_alle(player, 0);
		g = new wasser_t(koord3d(k, new_z));
		plan->kartenboden_setzen(g);
	}
	else {
		const bool height_changed = new_z != gr->get_hoehe();
		gr->set_grund_hang(new_slope);
		if(height_changed) {
			gr->set_pos(koord3d(k, new_z));
			// Objects store their own position and would otherwise stay registered at the old
			// height.
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				obj_t *obj = gr->obj_bei(i);
				obj->set_pos(gr->get_pos());
				obj->set_flag(obj_t::dirty);
			}
		}
		gr->clear_flag(grund_t::marked);
		gr->set_flag(grund_t::dirty);
		// The redraw of the 3 x 3 block below reaches surface grounds alone, so tunnels and
		// bridges get their image here.
		if(!gr->ist_karten_boden()) {
			gr->calc_image();
		}
	}

	if(leitung_t *lt = static_cast<leitung_t *>(g->suche_obj(obj_t::leitung))) {
		// the line is booked and joined again as on loading
		if(lt->get_owner() && lt->get_desc()) {
			// finish_rd() books the upkeep again, so it is taken off first to avoid counting it
			// twice.
			lt->get_owner()->add_maintenance(-(sint64)lt->get_desc()->get_maintenance(), powerline_wt);
		}
		lt->finish_rd();
	}
	window_services().update_minimap_pixel(k);
	// Grounds off the surface have no part in the height grid or the climate, so booking the cost
	// completes them.
	if(!g->ist_karten_boden()) {
		player_t::book_construction_costs(player, cost, k, ignore_wt);
		world->widen_height_range(g->get_hoehe());
		return nullptr;
	}
	if(new_slope != slope_t::flat) {
		// A water way sloping down to the water level is joined to the open water at its foot, and
		// that water tile is redrawn with the new connection.
		if(g->get_hoehe() == water_hgt && g->hat_weg(water_wt)) {
			const koord downhill = k - koord::from_ribi[ribi_type(new_slope)];
			if(grund_t *water = world->access(downhill) ? world->access(downhill)->get_kartenboden() : nullptr) {
				if(water->is_water()) {
					g->weg_erweitern(water_wt, ribi_t::backwards[ribi_type(new_slope)]);
					water->calc_image();
				}
			}
		}
	}
	for(sint16 dy = -1; dy <= 1; dy++) {
		for(sint16 dx = -1; dx <= 1; dx++) {
			if(planquadrat_t *np = world->access(k + koord(dx, dy))) {
				np->get_kartenboden()->calc_image();
			}
		}
	}
	// The grid entry of a tile is its north-west corner, digit 3 of the slope: slope 28 at height
	// 2 writes 3. Water keeps the lower of its level and the old entry, so the depth of the bed
	// survives.
	const sint8 nw = g->is_water() ? std::min(water_hgt, world->lookup_hgt(k)) : (sint8)(g->get_hoehe() + corner(new_slope, 3));
	world->set_grid_hgt(k, nw);
	world->calc_climate(k, true);
	player_t::book_construction_costs(player, cost, k, ignore_wt);
	world->widen_height_range(g->get_hoehe());
	return nullptr;
}


namespace {

const char *slope_check_pos(koord3d pos)
{
	const karte_t *world = welt();
	const grund_t *gr = world ? world->lookup(pos) : nullptr;
	if(!gr) {
		return "";
	}
	// In the full underground view the surface is hidden, so just tunnel grounds may be changed.
	if(grund_t::underground_mode == grund_t::ugm_all && !gr->ist_tunnel()) {
		return "Terraforming not possible\nhere in underground view";
	}
	return nullptr;
}

sint64 slope_cost()
{
	return welt() ? welt()->get_settings().get_cost_set_slope() : 0;
}

} // namespace


const char *tool_setslope_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Built artifical slopes", slope_cost());
}


const char *tool_setslope_t::check_pos(player_t *, koord3d pos)
{
	return slope_check_pos(pos);
}


const char *tool_setslope_t::work(player_t *player, koord3d pos)
{
	// without a parameter there is no request
	if(!default_param || !*default_param) {
		return "";
	}
	// The bounds -1 and 1000 are both codes that convert_request() refuses, so a parameter clamped
	// to either end changes nothing.
	return tool_set_slope_work(player, pos, (int)parse_saturating(default_param, -1, 1000));
}


const char *tool_restoreslope_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Restore natural slope", slope_cost());
}


const char *tool_restoreslope_t::check_pos(player_t *, koord3d pos)
{
	return slope_check_pos(pos);
}


const char *tool_restoreslope_t::work(player_t *player, koord3d pos)
{
	// RESTORE passes convert_request() with and without double slopes, so both tools share one
	// path.
	return tool_setslope_t::tool_set_slope_work(player, pos, tool_setslope_t::RESTORE);
}

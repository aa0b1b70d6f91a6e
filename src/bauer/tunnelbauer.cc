// The tunnel builder: where a straight tunnel into a hill comes out again,
// digging it with its portals, inner tiles and ways, and taking a whole
// tunnel off the map again.

#include "tunnelbauer.h"

#include "wegbauer.h"

#include "../boden/boden.h"
#include "../boden/grund.h"
#include "../boden/tunnelboden.h"
#include "../boden/wege/strasse.h"
#include "../boden/wege/weg.h"
#include "../dataobj/environment.h"
#include "../dataobj/marker.h"
#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../obj/leitung2.h"
#include "../obj/tunnel.h"
#include "../player/kelplay.h"
#include "../utils/log.h"

namespace {

// The functions below use the result without a test, so a world must exist before any of them is
// called.
karte_t *welt() { return karte_t::world; }

// Texts handed back to the caller as the reason for a refusal; a null return stands for success.
const char *const NOT_ON_WAY = "Tunnel must start on single way!";
const char *const FOREIGN = "Das Feld gehoert\neinem anderen Spieler\n";
const char *const NOT_FREE = "Der Tunnel ist nicht frei!\n";

const ribi_t::ribi nsew[4] = { ribi_t::north, ribi_t::south, ribi_t::east, ribi_t::west };

// The waytype under which a ground files the way of a tunnel: a tram
// tunnel carries track.
waytype_t carried_wt(waytype_t wt) { return wt == tram_wt ? track_wt : wt; }

// Null off the map. The callers test for it, since the square beside a portal can lie beyond the
// edge.
grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = welt()->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// The range test guards the index into the flags table. True for slopes that a straight way can
// climb in at least one axis.
bool carries_way(slope_t::type s) { return s <= slope_t::max_number && (slope_t::flags[s] & (slope_t::way_ns | slope_t::way_ew)); }

// True for slopes that rise two levels, the kind a portal needs when height_factor is 2.
bool is_double(slope_t::type s) { return s <= slope_t::max_number && (slope_t::flags[s] & slope_t::doubles); }

// The corner heights of a slope: south-west, south-east, north-east,
// north-west.
void corners(slope_t::type s, sint8 h[4])
{
	h[0] = (sint8)(s % 3);
	h[1] = (sint8)((s / 3) % 3);
	h[2] = (sint8)((s / 9) % 3);
	h[3] = (sint8)(s / 27);
}

// The number of height levels a tunnel mouth rises: 2 when the pakset converts heights by 2,
// otherwise 1.
uint8 height_factor() { return env_t::pak_height_conversion_factor == 2 ? 2 : 1; }

// Ways come first in the object list of a ground, so index 0 or 1 is a way only if the ground has
// that many. Without the test, index 1 could be any other object.
weg_t *way_nr(const grund_t *gr, uint8 i)
{
	if(!gr->hat_wege() || (i == 1 && !gr->has_two_ways())) {
		return nullptr;
	}
	return dynamic_cast<weg_t *>(gr->obj_bei(i));
}

leitung_t *line_on(const grund_t *gr) { return static_cast<leitung_t *>(gr->suche_obj(obj_t::leitung)); }

// The tunnel's own way if it names one, otherwise a flat way found for its waytype and speed. The
// result can be null, and the code that lays the way tests for that.
const way_desc_t *inner_way_desc(const tunnel_desc_t *desc)
{
	if(const way_desc_t *own = desc->has_way() ? desc->get_way_desc() : nullptr) {
		return own;
	}
	return way_builder_t::weg_search(desc->get_waytype(), desc->get_topspeed(), 0, type_flat);
}

// A terraformer that would give square k the corners z + those of the
// slope; null when it raises no objection, else its text.
const char *reshape_refusal(player_t *player, koord k, sint8 z, slope_t::type slope, bool raise_only)
{
	// A trial only: the terraformers are asked but do not change the land. With z 5 and slope 4
	// the corners wanted are 6, 6, 5, 5. Raising and lowering are tried apart, because the square
	// may be too low at one corner and too high at another.
	sint8 c[4];
	corners(slope, c);
	karte_t::terraformer_t raise(welt());
	raise.add_raise_node(k.x, k.y, (sint8)(z + c[0]), (sint8)(z + c[1]), (sint8)(z + c[2]), (sint8)(z + c[3]));
	raise.iterate(true);
	if(const char *err = raise.can_raise_all(player, false)) {
		return err;
	}
	// For a square known to lie below the wanted height, where nothing has to be lowered.
	if(raise_only) {
		return nullptr;
	}
	karte_t::terraformer_t lower(welt());
	lower.add_lower_node(k.x, k.y, (sint8)(z + c[0]), (sint8)(z + c[1]), (sint8)(z + c[2]), (sint8)(z + c[3]));
	lower.iterate(false);
	return lower.can_lower_all(player);
}

// The tunnel's way (or power line) of a new tunnel tile, laid straight in
// dirs; the company's way maintenance is taken back, since the tunnel's
// replaces it.
void lay_inner_way(player_t *player, grund_t *gr, const tunnel_desc_t *desc, const way_desc_t *way_desc, ribi_t::ribi dirs,
	bool own_options, sint8 overtaking_mode, uint8 street_flags, ribi_t::ribi towards_start)
{
	const waytype_t wt = desc->get_waytype();
	if(wt == powerline_wt) {
		leitung_t *line = new leitung_t(gr->get_pos(), player);
		gr->obj_add(line);
		// Called once the line stands on its ground, since it has to find its neighbours from
		// there.
		line->finish_rd();
		if(player && line->get_desc()) {
			player->add_maintenance(-(sint64)line->get_desc()->get_maintenance(), powerline_wt);
		}
		return;
	}
	// A tram way is allocated as such by its style, while the ground files it under track; that is
	// why lookups elsewhere go through carried_wt.
	weg_t *way = weg_t::alloc(way_desc && way_desc->get_styp() == type_tram ? tram_wt : carried_wt(wt));
	if(way_desc) {
		way->set_desc(way_desc);
	}
	// Skipped for the blind end of a tunnel, which keeps the defaults of a road.
	if(strasse_t *road = dynamic_cast<strasse_t *>(way); road && own_options) {
		road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
		road->set_road_options(street_flags);
		road->set_ribi_mask_oneway(towards_start);
	}
	gr->neuen_weg_bauen(way, dirs, player);
	// After set_desc, which gives the way the speed limit of its own type; the other way round the
	// tunnel's limit would be lost.
	way->set_max_speed((uint16)desc->get_topspeed());
	if(player && way->get_desc()) {
		player->add_maintenance(-(sint64)way->get_desc()->get_maintenance(), way->get_desc()->get_finance_waytype());
	}
}

// Takes the tunnel object off the ground on the company's account.
void delete_tunnel_obj(grund_t *gr, player_t *player)
{
	// Cleanup comes first, while the object is still on the ground and can settle the upkeep. Then
	// it is taken off, marked as no longer on the map, and deleted.
	if(obj_t *portal = gr->suche_obj(obj_t::tunnel)) {
		portal->cleanup(player);
		gr->obj_remove(portal);
		portal->set_flag(obj_t::not_on_map);
		delete portal;
	}
}

// A new tunnel tile below the surface with its way and tunnel object; the
// tunnel's maintenance is booked and its price added to cost.
void add_inner_tile(player_t *player, koord3d pos, const tunnel_desc_t *desc, const way_desc_t *way_desc, ribi_t::ribi dirs,
	bool own_options, sint8 overtaking_mode, uint8 street_flags, ribi_t::ribi towards_start, int &cost)
{
	tunnelboden_t *tunnel = new tunnelboden_t(pos, slope_t::flat);
	// The ground joins the map before anything is laid on it, and its image is worked out last,
	// when way and tunnel object are both there. The caller must have made sure that no ground
	// exists at this position yet.
	welt()->access(pos.get_2d())->boden_hinzufuegen(tunnel);
	lay_inner_way(player, tunnel, desc, way_desc, dirs, own_options, overtaking_mode, street_flags, towards_start);
	tunnel->obj_add(new tunnel_t(pos, player, desc));
	tunnel->calc_image();
	tunnel->set_flag(grund_t::dirty);
	if(player) {
		player->add_maintenance((sint64)desc->get_maintenance(), desc->get_finance_waytype());
	}
	// Summed up here and booked once for the whole tunnel by build_tunnel.
	cost += desc->get_price();
}

} // namespace


// Walks from the start in steps of zv at the constant height of the start and returns the position
// where the tunnel ends: a hillside that fits or can be made to fit, or an existing tunnel to
// join. Anything in the way gives koord3d::invalid. It changes nothing on the map; build does the
// reshaping.
koord3d tunnel_builder_t::find_end_pos(player_t *player, koord3d start, koord zv, const tunnel_desc_t *desc, bool full_tunnel,
	const char **msg)
{
	karte_t *w = welt();
	if(!desc) {
		return koord3d::invalid;
	}
	const waytype_t wt = desc->get_waytype();
	way_builder_t bauigel(player);
	// Needed only to ask, on meeting another tunnel, whether the last step into it is allowed.
	bauigel.init_builder((way_builder_t::bautyp_t)((int)wt | (int)way_builder_t::tunnel_flag),
		way_builder_t::weg_search(wt, 1, 0, type_flat), desc);
	const sint8 z = start.z;
	// Seen from the far end, the hill rises towards the start, so the exit slope is that of the
	// reversed direction.
	const ribi_t::ribi back = ribi_type(-zv);
	const slope_t::type single_exit = slope_type(-zv);
	const slope_t::type exit_slope = (slope_t::type)(single_exit * w->get_settings().get_way_height_clearance());

	koord pos = start.get_2d();
	// Ends at the latest at the map edge, as each round moves one square on.
	while(true) {
		pos += zv;
		if(!w->is_within_limits(pos)) {
			return koord3d::invalid;
		}
		const planquadrat_t *plan = w->access(pos);
		const grund_t *s = plan->get_kartenboden();
		// With single heights a surface one level below the tunnel can still hold the mouth, if
		// the land may be raised: for z 5 and a surface at 4, the corners are lifted to 5 and 6.
		if(height_factor() == 1 && s->get_hoehe() == z - 1) {
			if(reshape_refusal(player, pos, z, single_exit, true)) {
				return koord3d::invalid;
			}
			return koord3d(pos, z);
		}
		if(s->get_hoehe() < z) {
			// The tunnel would come out in the air.
			return koord3d::invalid;
		}
		// The water surface passed the test before; the terrain height at this point must be above
		// the tunnel as well, and equal height is refused.
		if(s->is_water() && w->lookup_hgt(pos) <= z) {
			return koord3d::invalid;
		}
		if(scenario_t *scen = w->get_scenario()) {
			// Asked for each square on the way, not just for the ends. The text goes out through
			// msg, and build prefers it to its own message.
			if(const char *text = scen->is_work_allowed_here(player, TOOL_BUILD_TUNNEL | GENERAL_TOOL, (sint16)wt, koord3d(pos, z))) {
				if(msg) {
					*msg = text;
				}
				return koord3d::invalid;
			}
		}

		const grund_t *gr = plan->get_boden_in_hoehe(z);
		// A ground one or two levels lower matters if its way slopes, since it then reaches up
		// towards the tunnel's level. For z 5 the levels 4 and 3 are searched; a flat way there is
		// ignored.
		for(sint8 d = 1; !gr && d <= 2; d++) {
			const grund_t *below = plan->get_boden_in_hoehe((sint16)(z - d));
			if(below && below->get_weg_hang() != slope_t::flat) {
				gr = below;
			}
		}
		// With double heights a tunnel takes up two levels, so a ground at z + 1 is in the way
		// too.
		if(!gr && height_factor() == 2) {
			gr = plan->get_boden_in_hoehe((sint16)(z + 1));
		}

		// Solid hill. A full tunnel goes on; otherwise the search ends after this one square, and
		// build, finding no tunnel there to join, sets the end back to the start.
		if(!gr) {
			if(!full_tunnel) {
				return koord3d(pos, z);
			}
			continue;
		}
		if(gr->ist_tunnel()) {
			sint8 h = gr->get_hoehe();
			const slope_t::type ws = gr->get_weg_hang();
			if(ws != slope_t::flat) {
				sint8 c[4];
				corners(ws, c);
				// The height of the edge facing the start counts. Its two corners are equal on a
				// straight slope, so one is enough: the south-west corner lies on both the south
				// and the west edge, the north-east corner on both the north and the east edge.
				h = (sint8)(h + ((back == ribi_t::south || back == ribi_t::west) ? c[0] : c[2]));
			}
			if(h != z) {
				return koord3d::invalid;
			}
			// A stand-alone tile in place of the last square before the junction, which is not dug
			// yet; it is there just to put the question to the way builder and is not added to the
			// map.
			tunnelboden_t from(koord3d(pos - zv, z), slope_t::flat);
			sint32 cost = 0;
			return bauigel.is_allowed_step(&from, gr, &cost) ? gr->get_pos() : koord3d::invalid;
		}
		if(gr->ist_karten_boden() && (gr->get_grund_hang() != exit_slope || gr->get_hoehe() != z)) {
			// The hillside here does not fit: it can be reshaped.
			if(reshape_refusal(player, pos, z, exit_slope, false)) {
				return koord3d::invalid;
			}
			return koord3d(pos, z);
		}
		// The hillside already has the right slope and height. What remains to check is whether
		// its way or line can meet the tunnel.
		if(gr->get_typ() == grund_t::boden && !gr->is_halt()) {
			const leitung_t *line = line_on(gr);
			bool ok;
			if(wt == powerline_wt) {
				// A line already there must lead away from the hill and nowhere else.
				ok = !gr->hat_wege() && (!line || line->get_ribi() == ribi_type(zv));
			}
			else {
				ok = !line && (wt == road_wt || !gr->has_two_ways());
				const weg_t *way = gr->get_weg(carried_wt(wt));
				if(ok && way && way->get_ribi_unmasked() != ribi_t::none) {
					// A connected way must lead straight on, out of the hill, and in no other
					// direction. A way without connections is judged by its kind instead.
					ok = way->get_ribi_unmasked() == ribi_type(zv);
				}
				else if(ok) {
					const weg_t *any = way_nr(gr, 0);
					ok = !any || wt == any_wt || any->get_way_waytype() == carried_wt(wt);
				}
			}
			return ok ? gr->get_pos() : koord3d::invalid;
		}
		return koord3d::invalid;
	}
}


// Returns null on success, else the reason, which is empty when there is no tunnel type. The
// checks run from cheap to costly: the start square, the search for the end, the ownership there,
// and last the land to be altered. Nothing is changed before they have all passed.
const char *tunnel_builder_t::build(player_t *player, koord pos, const tunnel_desc_t *desc, bool full_tunnel,
	sint8 overtaking_mode, uint8 street_flags)
{
	karte_t *w = welt();
	if(!desc) {
		return "";
	}
	const planquadrat_t *plan = w->access(pos);
	grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
	if(!gr) {
		return NOT_ON_WAY;
	}
	const waytype_t wt = desc->get_waytype();
	const slope_t::type slope = gr->get_grund_hang();
	// The direction out of the hill. A way or line at the start may lead there or nowhere, which
	// is what the tests with & ~down ask for.
	const ribi_t::ribi down = ribi_t::backwards[ribi_type(slope)];
	if(gr->get_typ() != grund_t::boden) {
		return NOT_ON_WAY;
	}
	if(wt == powerline_wt) {
		const leitung_t *line = line_on(gr);
		if(gr->hat_wege() || (line && (line->get_ribi() & ~down) != 0)) {
			return NOT_ON_WAY;
		}
	}
	else {
		const weg_t *way = gr->get_weg(carried_wt(wt));
		if(gr->is_halt() || line_on(gr) || (way && (way->get_ribi_unmasked() & ~down) != 0)) {
			return NOT_ON_WAY;
		}
		// A way of another kind alone is no start either.
		if(!way && gr->hat_wege() && wt != road_wt) {
			return NOT_ON_WAY;
		}
	}
	// The start must be a straight slope of exactly the height a mouth needs: one level with
	// single heights, two with double ones.
	if(!carries_way(slope) || slope == slope_t::flat || is_double(slope) != (height_factor() == 2)) {
		return "Tunnel muss an\neinfachem\nHang beginnen!\n";
	}
	// Two ways on the square are accepted for a road tunnel alone.
	if(gr->has_two_ways() && wt != road_wt) {
		return NOT_ON_WAY;
	}

	const koord zv = koord::from_hang[slope];
	const koord3d start = gr->get_pos();
	const char *msg = nullptr;
	koord3d end = find_end_pos(player, start, zv, desc, full_tunnel, &msg);
	if(msg) {
		return msg;
	}
	if(!full_tunnel) {
		// Only a tunnel right behind the portal is joined.
		const grund_t *joined = end != koord3d::invalid ? w->lookup(end) : nullptr;
		if(!joined || !joined->ist_tunnel()) {
			// An end equal to the start makes build_tunnel set up a lone portal without digging.
			end = start;
		}
	}
	if(end == koord3d::invalid || !w->is_within_limits(end.get_2d())) {
		return NOT_ON_WAY;
	}
	grund_t *end_gr = w->lookup(end);
	if(end_gr) {
		// is_deletable gives a text when the company may not touch the way, so any result other
		// than null is a refusal.
		if(weg_t *way = end_gr->get_weg(carried_wt(wt)); way && way->is_deletable(player)) {
			return FOREIGN;
		}
	}

	// Doubling a slope whose corners are 0 or 1 doubles each base 3 digit without a carry: slope 4
	// becomes 8.
	const slope_t::type exit_slope = (slope_t::type)(slope_type(-zv) * height_factor());
	// A tunnel it joins keeps the land above it as it is.
	const bool joins = end_gr && end_gr->ist_tunnel();
	// True also when no ground lies at the end's height, because the surface there is higher or
	// lower.
	if(full_tunnel && end != start && !joins && (!end_gr || end_gr->get_grund_hang() != exit_slope)) {
		sint8 c[4];
		corners(exit_slope, c);
		const sint8 z = end.z;
		karte_t::terraformer_t raise(w);
		raise.add_raise_node(end.x, end.y, (sint8)(z + c[0]), (sint8)(z + c[1]), (sint8)(z + c[2]), (sint8)(z + c[3]));
		raise.iterate(true);
		karte_t::terraformer_t lower(w);
		lower.add_lower_node(end.x, end.y, (sint8)(z + c[0]), (sint8)(z + c[1]), (sint8)(z + c[2]), (sint8)(z + c[3]));
		lower.iterate(false);
		// Both terraformers are worked out and asked before either of them acts, so a refusal
		// leaves the land untouched.
		if(const char *err = raise.can_raise_all(player, false)) {
			return err;
		}
		if(const char *err = lower.can_lower_all(player)) {
			return err;
		}
		const int changed = raise.raise_all() + lower.lower_all();
		// A quarter of the changes counted is charged, rounded down: 10 changes cost 2 units. This
		// is booked apart from the tunnel's price, at the far end.
		player_t::book_construction_costs(player, (sint64)(changed / 4) * w->get_settings().get_cost_alter_land(), end.get_2d(), wt);
		w->set_dirty();
	}
	build_tunnel(player, start, end, zv, desc, overtaking_mode, street_flags);
	return nullptr;
}


// Digs without any further check: build has to have approved the start, the end and the land. With
// start equal to end only one portal is set, not connected inwards.
bool tunnel_builder_t::build_tunnel(player_t *player, koord3d start, koord3d end, koord zv, const tunnel_desc_t *desc,
	sint8 overtaking_mode, uint8 street_flags)
{
	karte_t *w = welt();
	dbg->message("tunnel_builder_t::build()", "build from (%d,%d,%d) to (%d,%d,%d) ", start.x, start.y, start.z, end.x, end.y,
		end.z);
	const waytype_t wt = desc->get_waytype();
	const way_desc_t *way_desc = inner_way_desc(desc);
	const ribi_t::ribi dir = ribi_type(zv);
	const ribi_t::ribi back = ribi_t::backwards[dir];
	int cost = 0;

	build_tunnel_portal(player, start, zv, desc, way_desc, cost, start != end, overtaking_mode, street_flags, true);
	// In an underground view the square behind the portal looks different now and has to be drawn
	// again.
	if(grund_t::underground_mode != 0) {
		if(grund_t *above = surface_at(start.get_2d() + zv)) {
			above->calc_image();
			above->set_flag(grund_t::dirty);
		}
	}
	if(end != start) {
		koord k = start.get_2d() + zv;
		// The end square is left out. From x 3 to x 6 this digs 4 and 5; what becomes of 6 is
		// decided below.
		for(; k != end.get_2d(); k += zv) {
			add_inner_tile(player, koord3d(k, start.z), desc, way_desc, ribi_t::doppelr[dir], true, overtaking_mode, street_flags,
				back, cost);
		}

		// Looked up only now, since build may have reshaped the land there. Three cases follow: a
		// tunnel to join, a hillside for the second portal, or solid hill.
		grund_t *end_gr = w->lookup(koord3d(end.get_2d(), start.z));
		if(end_gr && end_gr->ist_tunnel() && !end_gr->ist_karten_boden()) {
			end_gr->weg_erweitern(carried_wt(wt), back);
		}
		else if(end_gr && end_gr->ist_karten_boden()) {
			// Seen from the far side, inwards is -zv. The last argument, false, tells the portal
			// that it is the far one.
			build_tunnel_portal(player, end_gr->get_pos(), -zv, desc, way_desc, cost, true, overtaking_mode, street_flags, false);
			if(grund_t::underground_mode != 0) {
				if(grund_t *above = surface_at(end.get_2d() - zv)) {
					above->calc_image();
					above->set_flag(grund_t::dirty);
				}
			}
		}
		else if(!end_gr) {
			// It ends underground: its way leads back only, with the road's
			// defaults.
			add_inner_tile(player, koord3d(end.get_2d(), start.z), desc, way_desc, back, false, 1, 0, ribi_t::none, cost);
		}
	}
	// cost is a positive sum, so it is booked negated, as an expense.
	player_t::book_construction_costs(player, -(sint64)cost, start.get_2d(), wt);
	return true;
}


// Replaces the surface ground at pos by a tunnel ground with the same slope, moves all objects
// over and adds the tunnel object. zv points into the hill.
void tunnel_builder_t::build_tunnel_portal(player_t *player, koord3d pos, koord zv, const tunnel_desc_t *desc,
	const way_desc_t *way_desc, int &cost, bool connect_inside, sint8 overtaking_mode, uint8 street_flags, bool beginning)
{
	karte_t *w = welt();
	grund_t *alter_boden = w->lookup(pos);
	if(!alter_boden) {
		dbg->error("tunnel_builder_t::build_tunnel_portal()", "no ground at %s", pos.get_str());
		return;
	}
	const waytype_t wt = desc->get_waytype();
	// The directions the way already had are kept, so an existing connection to the outside
	// survives.
	ribi_t::ribi ribi = wt == powerline_wt ? (ribi_t::ribi)ribi_t::none : alter_boden->get_weg_ribi_unmasked(carried_wt(wt));
	if(connect_inside) {
		ribi |= ribi_type(zv);
	}

	tunnelboden_t *tunnel = new tunnelboden_t(pos, alter_boden->get_grund_hang());
	tunnel_t *portal = new tunnel_t(pos, player, desc);
	// Fetched before the objects move. The pointer stays good, as the way is handed over rather
	// than rebuilt, whereas alter_boden must not be used once kartenboden_setzen has replaced it.
	weg_t *weg = alter_boden->get_weg(carried_wt(wt));
	tunnel->take_obj_from(alter_boden);
	w->access(pos.get_2d())->kartenboden_setzen(tunnel);
	tunnel->obj_add(portal);

	if(wt == powerline_wt) {
		leitung_t *line = line_on(tunnel);
		if(line) {
			if(player && line->get_desc()) {
				// A line that stood here before has its upkeep booked already, and finish_rd runs
				// for it again below; so it is taken back twice, for a new line once.
				player->add_maintenance(-2 * (sint64)line->get_desc()->get_maintenance(), powerline_wt);
			}
		}
		else {
			line = new leitung_t(pos, player);
			tunnel->obj_add(line);
			if(player && line->get_desc()) {
				player->add_maintenance(-(sint64)line->get_desc()->get_maintenance(), powerline_wt);
			}
		}
		line->finish_rd();
	}
	else {
		if(weg) {
			tunnel->weg_erweitern(carried_wt(wt), ribi);
		}
		else {
			weg = weg_t::alloc(way_desc && way_desc->get_styp() == type_tram ? tram_wt : carried_wt(wt));
			if(way_desc) {
				weg->set_desc(way_desc);
			}
			tunnel->neuen_weg_bauen(weg, ribi, player);
		}
		// Applies to an old way as well as a new one: from now on the tunnel's upkeep, booked at
		// the end, stands in for that of the way.
		if(player && weg->get_desc()) {
			player->add_maintenance(-(sint64)weg->get_desc()->get_maintenance(), weg->get_desc()->get_finance_waytype());
		}
		weg->set_max_speed((uint16)desc->get_topspeed());
		if(strasse_t *road = dynamic_cast<strasse_t *>(weg)) {
			road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
			if(overtaking_mode < 1) {
				// Outwards at the first portal, inwards at the far one: on the map both are the
				// same direction, towards the start, just as build_tunnel passes it for the tiles
				// between them.
				road->set_ribi_mask_oneway(beginning ? ribi_type(-zv) : ribi_type(zv));
			}
			road->set_road_options(street_flags);
			road->set_gehweg(false);
		}
	}
	tunnel->calc_image();
	tunnel->set_flag(grund_t::dirty);

	// Joining the way outside the portal.
	if(wt != powerline_wt) {
		const planquadrat_t *outside = w->access(pos.get_2d() - zv);
		grund_t *out = outside ? outside->get_boden_in_hoehe(pos.z) : nullptr;
		if(!out && outside) {
			grund_t *lower = outside->get_boden_in_hoehe((sint16)(pos.z - 1));
			// Where the hillside goes on downwards, the neighbour lies one level lower with the
			// same slope, and the way can still run straight on.
			if(lower && lower->get_grund_hang() == tunnel->get_grund_hang()) {
				out = lower;
			}
		}
		if(out) {
			const ribi_t::ribi outward = ribi_type(-zv);
			if(weg_t *outer = out->get_weg(carried_wt(wt)); outer && outer->get_desc()) {
				way_builder_t bauigel(player);
				bauigel.init_builder((way_builder_t::bautyp_t)wt, outer->get_desc());
				sint32 dummy = 0;
				// The way outside is extended only if the way builder allows the step; then both
				// tiles get the direction to each other, as a connection on one side alone would
				// be broken.
				if(bauigel.is_allowed_step(tunnel, out, &dummy)) {
					tunnel->weg_erweitern(carried_wt(wt), outward);
					out->weg_erweitern(carried_wt(wt), ribi_t::backwards[outward]);
				}
			}
			else if(wt == water_wt && out->is_water()) {
				tunnel->weg_erweitern(water_wt, outward);
				out->calc_image();
			}
		}
	}

	if(player) {
		player->add_maintenance((sint64)desc->get_maintenance(), desc->get_finance_waytype());
	}
	cost += desc->get_price();
}


// Works in two passes. The first follows the tunnel from start, sorts its tiles into inner ones
// and portals and checks each; a refusal there leaves everything standing. The second takes down
// the inner tiles, then the portals.
const char *tunnel_builder_t::remove(player_t *player, koord3d start, waytype_t wegtyp, bool remove_all)
{
	karte_t *w = welt();
	// Power lines are no ways, so neighbours are searched without a waytype and tested for a line
	// further down.
	const waytype_t search_wt = wegtyp == powerline_wt ? invalid_wt : carried_wt(wegtyp);
	marker_t &marker = marker_t::instance(w->get_size().x, w->get_size().y);
	vector_tpl<koord3d> to_visit, inner, portals;

	grund_t *first = w->lookup(start);
	if(!first || !first->ist_tunnel()) {
		return NOT_FREE;
	}
	marker.mark(first);
	to_visit.append(start);
	// The list grows while it is walked, hence the index instead of an iterator. The marker sees
	// to it that each tile is added once, so loops in the tunnel end the search as well.
	for(uint32 next = 0; next < to_visit.get_count(); next++) {
		const koord3d here = to_visit[next];
		grund_t *gr = w->lookup(here);
		if(!gr) {
			continue;
		}
		ribi_t::ribi search;
		if(gr->ist_karten_boden()) {
			// From a portal the search goes into the hill only; otherwise it could step over to
			// the mouth of another tunnel beside or in front of it.
			search = ribi_type(gr->get_grund_hang());
			if(search == ribi_t::none && gr->get_weg_hang() != slope_t::flat) {
				// A level portal under a sloped way: inwards is against the
				// way slope's rise.
				search = ribi_t::backwards[ribi_type(gr->get_weg_hang())];
			}
			portals.append(here);
		}
		else {
			search = ribi_t::all;
			inner.append(here);
		}
		// A text other than null means that some object may not be removed by this company.
		if(gr->kann_alle_obj_entfernen(player)) {
			return NOT_FREE;
		}
		// Removing all tiles at once takes branches too; without that, a junction stops the
		// removal.
		if(!remove_all) {
			ribi_t::ribi dirs;
			if(wegtyp == powerline_wt) {
				const leitung_t *line = line_on(gr);
				dirs = line ? line->get_ribi() : (ribi_t::ribi)ribi_t::none;
			}
			else {
				dirs = gr->get_weg_ribi_unmasked(search_wt);
			}
			if(ribi_t::flags[dirs & ribi_t::all] & ribi_t::threeway) {
				return "This tunnel branches. You can try Control+Click to remove.";
			}
		}
		for(const ribi_t::ribi d : nsew) {
			grund_t *to = nullptr;
			if(!(search & d) || !gr->get_neighbour(to, search_wt, d) || marker.is_marked(to) || !to->ist_tunnel()) {
				continue;
			}
			// A tunnel tile without a line does not belong to this power line tunnel.
			if(wegtyp == powerline_wt && !line_on(to)) {
				continue;
			}
			marker.mark(to);
			to_visit.append(to->get_pos());
		}
	}

	for(const koord3d &here : inner) {
		grund_t *gr = w->lookup(here);
		if(!gr) {
			continue;
		}
		// The tunnel object first: it hands the tile's upkeep back to the
		// way, whose removal then takes it off.
		delete_tunnel_obj(gr, player);
		// The second way goes first, as its index is valid only while both ways are there.
		if(const weg_t *second = way_nr(gr, 1)) {
			gr->remove_everything_from_way(player, second->get_way_waytype(), ribi_t::none);
		}
		if(search_wt != invalid_wt) {
			gr->remove_everything_from_way(player, search_wt, ribi_t::none);
		}
		// Clears what is left on the tile, a power line included, before the ground is taken from
		// the map and deleted.
		gr->obj_liste().loesche_alle(player, 0);
		gr->mark_image_dirty();
		planquadrat_t *plan = w->access(here.get_2d());
		plan->boden_entfernen(gr);
		delete gr;
	}

	for(const koord3d &here : portals) {
		grund_t *gr = w->lookup(here);
		if(!gr) {
			continue;
		}
		ribi_t::ribi inward = ribi_type(gr->get_grund_hang());
		if(inward == ribi_t::none && gr->get_weg_hang() != slope_t::flat) {
			inward = ribi_t::backwards[ribi_type(gr->get_weg_hang())];
		}
		const tunnel_t *portal = static_cast<const tunnel_t *>(gr->suche_obj(obj_t::tunnel));
		// Read before the tunnel object is deleted; it tells which neighbours have to be redrawn
		// further down.
		const uint8 broad = portal ? portal->get_broad_type() : 0;
		leitung_t *line = nullptr;
		delete_tunnel_obj(gr, player);
		if(wegtyp == powerline_wt) {
			line = line_on(gr);
			// A line that leads only into the hill goes with the tunnel. One that also leads
			// elsewhere stays and is connected anew at the end.
			if(line && (line->get_ribi() & ~inward) == 0) {
				line->cleanup(player);
				gr->obj_remove(line);
				line->set_flag(obj_t::not_on_map);
				delete line;
				line = nullptr;
			}
		}
		else {
			// The directions the way may keep: with the hill to the north these are east, south
			// and west, so the connection outside remains.
			const ribi_t::ribi keep = (ribi_t::ribi)(ribi_t::all & ~inward);
			if(const weg_t *second = way_nr(gr, 1)) {
				gr->remove_everything_from_way(player, second->get_way_waytype(), keep);
			}
			// A mouth left without a way becomes plain land by itself, which
			// replaces the ground: look it up again each time.
			gr = w->lookup(here);
			if(gr && gr->ist_tunnel()) {
				gr->remove_everything_from_way(player, search_wt, keep);
				gr = w->lookup(here);
			}
			// Broad portals beside it draw their ends again.
			const koord side = koord::from_ribi[ribi_t::rotate90(inward)];
			for(uint8 bit = 1; bit <= 2; bit++) {
				if(!(broad & bit)) {
					continue;
				}
				// Bit 1 stands for the neighbour a quarter turn from inwards, bit 2 for the one
				// opposite.
				const koord k = here.get_2d() + (bit == 1 ? side : -side);
				if(const grund_t *beside = w->lookup(koord3d(k, here.z))) {
					if(obj_t *other = beside->suche_obj(obj_t::tunnel)) {
						other->calc_image();
					}
				}
			}
			if(weg_t *way = gr && gr->ist_tunnel() ? way_nr(gr, 0) : nullptr) {
				// Its own speed limit again.
				way->set_desc(way->get_desc());
			}
		}
		// A way or line is still here: plain ground of the same slope takes over the objects, so
		// that the tile is no tunnel any more.
		if(gr && gr->ist_tunnel()) {
			boden_t *plain = new boden_t(here, gr->get_grund_hang());
			plain->take_obj_from(gr);
			w->access(here.get_2d())->kartenboden_setzen(plain);
			gr = plain;
		}
		if(gr) {
			gr->calc_image();
		}
		// Only now, with the line on its final ground, can it look for its neighbours again.
		if(line) {
			line->finish_rd();
		}
		// The square behind the former mouth is redrawn, since the portal no longer stands in
		// front of it.
		if(grund_t *inside = surface_at(here.get_2d() + koord::from_ribi[inward])) {
			inside->calc_image();
			inside->set_flag(grund_t::dirty);
		}
	}
	w->set_dirty();
	return nullptr;
}

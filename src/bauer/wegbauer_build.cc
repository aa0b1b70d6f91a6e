// The way builder's construction: the estimate of a found route, levelling
// of route tiles, elevated decks, and laying roads, tracks, canals, runways,
// power lines and rivers tile by tile with their costs and maintenance.

#include "wegbauer.h"

#include "brueckenbauer.h"
#include "tunnelbauer.h"

#include "../boden/grund.h"
#include "../boden/monorailboden.h"
#include "../boden/tunnelboden.h"
#include "../boden/wege/strasse.h"
#include "../boden/wege/weg.h"
#include "../dataobj/environment.h"
#include "../dataobj/route.h"
#include "../dataobj/settings.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_obj_desc.h"
#include "../descriptor/way_desc.h"
#include "../kelintr.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../obj/crossing.h"
#include "../obj/leitung2.h"
#include "../obj/tunnel.h"
#include "../obj/wayobj.h"
#include "../player/kelplay.h"
#include "../utils/log.h"
#include "../ifc/window_services.h"

#include <cstring>
#include <string>

namespace {

karte_t *welt() { return karte_t::world; }

// Looks up the exact height too, so a route element whose z no longer matches its ground gives
// null. The steps that raise grounds or decks therefore write the new height back into the route.
grund_t *ground_at(const koord3d &pos) { return welt()->lookup(pos); }

// The topmost natural ground of a column whatever its height, and null off the map. It suits
// places where the height is unknown or out of date.
grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = welt()->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// Compares x and y only; a height difference does not matter. (3,4) and (3,5) give 1 and are
// adjacent; the diagonal pair (3,4) and (4,5) gives 2 and is not, and neither is a tile with
// itself, which gives 0.
bool adjacent(const koord3d &a, const koord3d &b)
{
	const sint32 dx = a.x - b.x, dy = a.y - b.y;
	return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) == 1;
}

// The way of a waytype on a ground: its first way when that has the
// waytype, else its second.
weg_t *way_of(const grund_t *gr, waytype_t wt) { return gr->get_weg(wt); }

// What a company pays for the trees on a ground (a positive amount).
sint64 tree_costs(const grund_t *gr)
{
	// The setting is a negative booking amount, hence the sign change.
	const sint64 per_tree = -welt()->get_settings().get_cost_remove_tree();
	sint64 cost = 0;
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		if(gr->obj_bei(i)->get_typ() == obj_t::baum) {
			cost += per_tree;
		}
	}
	return cost;
}

void redraw_around(koord k)
{
	for(const koord d : { koord(0, 0), koord(0, 1), koord(1, 0), koord(1, 1) }) {
		if(grund_t *gr = surface_at(k + d)) {
			gr->calc_image();
		}
	}
}

// Moves a way's maintenance and ownership to the building company.
void take_over(weg_t *way, player_t *player, const way_desc_t *desc)
{
	// The old type's maintenance has to come off before set_desc() replaces the type it is read
	// from. When the owner stays the same, the two bookings leave the difference: from 100 to 150
	// adds 50. An ownerless way takes nothing off, and a null player is charged nothing.
	if(player_t *old = way->get_owner()) {
		old->add_maintenance(-(sint64)way->get_desc()->get_maintenance(), way->get_desc()->get_finance_waytype());
	}
	way->set_desc(desc);
	if(player) {
		player->add_maintenance(desc->get_maintenance(), desc->get_finance_waytype());
	}
	way->set_owner(player);
	way->count_sign();
}

} // namespace


// Works through the pairs in the order of terraform_steps, changing the grounds and the route
// heights as it goes, so a later pair already sees the result of an earlier one.
void way_builder_t::do_terraforming()
{
	const sint64 cost_slope = welt()->get_settings().get_cost_set_slope();
	// No index is -1, so the first pair is never taken for a shared one.
	sint64 last_charged = -1;
	for(const uint32 i : terraform_steps) {
		grund_t *from = ground_at(route[i]);
		grund_t *to = ground_at(route[i + 1]);
		if(!from || !to) {
			continue;
		}
		// Preset with the present slopes: a slope that check_terraforming() leaves untouched
		// counts as unchanged below and costs nothing.
		uint8 new_from = from->get_grund_hang();
		uint8 new_to = to->get_grund_hang();
		check_terraforming(from, to, &new_from, &new_to);

		bool changed = false;
		for(int which = 0; which < 2; which++) {
			grund_t *gr = which == 0 ? from : to;
			const uint8 slope = which == 0 ? new_from : new_to;
			const uint32 index = which == 0 ? i : i + 1;
			if(slope == gr->get_grund_hang()) {
				continue;
			}
			// A slope that lifts all corners equally is stored as a flat tile one or two levels
			// higher.
			if(slope == slope_t::all_up_one || slope == slope_t::all_up_two) {
				gr->set_hoehe((sint8)(gr->get_hoehe() + (slope == slope_t::all_up_one ? 1 : 2)));
				gr->set_grund_hang(slope_t::flat);
				// The route must follow the ground, because the next pair and the construction
				// after it look the tile up by this height and would find nothing at the old one.
				route[index].z = gr->get_hoehe();
			}
			else if(slope > slope_t::all_up_one && (slope_t::flags[slope - slope_t::all_up_one] & slope_t::single)) {
				// A slope of all_up_one + s, with s a single slope, is split up: the ground rises
				// by one level and keeps s as its slope.
				gr->set_hoehe((sint8)(gr->get_hoehe() + 1));
				gr->set_grund_hang((slope_t::type)(slope - slope_t::all_up_one));
				route[index].z = gr->get_hoehe();
			}
			else {
				gr->set_grund_hang((slope_t::type)slope);
			}
			changed = true;
			// A tile shared with the previous pair was charged there.
			if(which == 1 || (sint64)index != last_charged) {
				player_t::book_construction_costs(player, cost_slope, gr->get_pos().get_2d(), ignore_wt);
			}
			// With steps 3 and 4, the first pair covers tiles 3 and 4 and may record 4 here; the
			// second pair then changes tile 4 free of charge and pays for tile 5 only. Had the
			// first pair left tile 4 alone, the second would pay for it.
			if(which == 1) {
				last_charged = index;
			}
		}
		if(changed) {
			redraw_around(route[i].get_2d());
			redraw_around(route[i + 1].get_2d());
		}
	}
}


// Walks the route without changing the map. It belongs before build(), which raises the elements
// of an elevated route and would make the offset below count twice.
sint64 way_builder_t::calc_costs()
{
	karte_t *w = welt();
	const settings_t &s = w->get_settings();
	// Until build_elevated() runs, the route of an elevated job holds ground heights; the offset
	// leads the lookup to the deck level.
	const koord3d offset(0, 0, (sint8)((bautyp & elevated_flag) ? get_elevation() : 0));
	const bool tunnel = (bautyp & tunnel_flag) != 0;
	if(tunnel && tunnel_desc == nullptr) {
		dbg->fatal("way_builder_t::calc_costs()", "needs a tunnel description for an underground route!");
	}
	// An underground job is priced by the tunnel type alone, and desc is not read for it.
	const sint64 single_cost = tunnel ? tunnel_desc->get_price() : desc->get_price();
	const sint32 new_speed = tunnel ? tunnel_desc->get_topspeed() : desc->get_topspeed();
	const bool powerline = (bautyp & bautyp_mask) == leitung;
	sint64 costs = 0;

	// Levelling: each tile whose slope changes, a tile shared by two pairs
	// once.
	sint64 last_counted = -1;
	for(const uint32 k : terraform_steps) {
		const grund_t *from = ground_at(route[k]);
		const grund_t *to = ground_at(route[k + 1]);
		if(!from || !to) {
			continue;
		}
		uint8 new_from = from->get_grund_hang();
		uint8 new_to = to->get_grund_hang();
		check_terraforming(from, to, &new_from, &new_to);
		if(new_from != from->get_grund_hang() && (sint64)k != last_counted) {
			// The setting is negative, so subtracting it makes the estimate larger.
			costs -= s.get_cost_set_slope();
		}
		if(new_to != to->get_grund_hang()) {
			costs -= s.get_cost_set_slope();
			last_counted = k + 1;
		}
	}

	for(uint32 i = 0; i < route.get_count(); i++) {
		const grund_t *gr = ground_at(route[i] + offset);
		// Nothing exists here yet, as for a new tunnel tile or deck, so there is neither a way to
		// replace nor a tree to clear.
		if(gr == nullptr) {
			costs += single_cost;
		}
		else {
			sint32 old_speed = -1;  // none: slower than every new way
			sint64 replace_cost = 0;
			if(tunnel && !gr->ist_tunnel()) {
				// Not underground: the tunnel's route leaves such tiles alone.
				continue;
			}
			if(tunnel) {
				const tunnel_t *old = static_cast<const tunnel_t *>(gr->suche_obj(obj_t::tunnel));
				if(old == nullptr) {
					dbg->fatal("way_builder_t::calc_costs()", "tunnel tile at %s without tunnel object", gr->get_pos().get_str());
				}
				// The same tunnel type is already in place, so the tile adds nothing.
				if(old->get_desc() == tunnel_desc) {
					continue;
				}
				old_speed = old->get_desc() ? old->get_desc()->get_topspeed() : -1;
			}
			else if(powerline) {
				if(gr->suche_obj(obj_t::leitung)) {
					old_speed = new_speed;
				}
			}
			else if(const weg_t *way = way_of(gr, desc->get_waytype())) {
				const way_desc_t *old = way->get_desc();
				if(old == desc) {
					continue;
				}
				// A flat track keeps a road's tram track.
				if(desc->get_styp() == type_flat && old->get_styp() == type_tram && gr->get_weg(any_wt)->get_waytype() == road_wt) {
					continue;
				}
				old_speed = old->get_topspeed();
				replace_cost = old->get_price();
			}
			else if(desc->get_waytype() == water_wt && gr->is_water()) {
				// Open water counts as a way of equal speed, which makes it free when faster
				// existing ways are kept.
				old_speed = new_speed;
			}
			costs += tree_costs(gr);
			if(!keep_existing_faster_ways || old_speed < new_speed) {
				// Replacing costs the higher of the two prices: a way of price 300 over one of
				// price 500 costs 500. Roads and tracks are booked by the same rule.
				costs += single_cost > replace_cost ? single_cost : replace_cost;
			}
		}

		// A gap to the next element is a bridge, or a tunnel into a hill.
		if(i + 1 < route.get_count() && !adjacent(route[i], route[i + 1])) {
			const grund_t *a = ground_at(route[i]);
			const grund_t *b = ground_at(route[i + 1]);
			// Both ends must carry their way on the ground's own slope; build_tunnel_and_bridges()
			// sets the same condition before it builds over a gap.
			if(a && b && a->get_weg_hang() == a->get_grund_hang() && b->get_weg_hang() == b->get_grund_hang()) {
				const sint32 dx = route[i + 1].x - route[i].x, dy = route[i + 1].y - route[i].y;
				// Both ends are included: from x = 2 to x = 6 on one row is 4 + 1 = 5 tiles.
				const sint64 length = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) + 1;
				const slope_t::type slope = a->get_grund_hang();
				const ribi_t::ribi towards_gap = ribi_type(route[i + 1] - route[i]);
				// A flat end, or a slope whose direction points away from the gap, starts a
				// bridge; any other slope leads into a hill. Without the matching descriptor the
				// gap adds nothing.
				const bool into_hill = slope != slope_t::flat && ribi_type(slope) != ribi_t::backwards[towards_gap];
				if(into_hill) {
					costs += tunnel_desc ? length * tunnel_desc->get_price() : 0;
				}
				else {
					costs += bridge_desc ? length * bridge_desc->get_price() : 0;
				}
			}
		}
	}
	dbg->message("way_builder_t::calc_costs()", "construction estimate: %f", (double)costs / 100.0);
	return costs;
}


// The order matters: levelling and decks come first because they change the route's heights, then
// the ways are laid on those heights, and bridges and tunnels follow because they build on the
// finished ways at their ends.
void way_builder_t::build()
{
	const sint32 last = (sint32)route.get_count() - 1;
	// Here cost_limit bounds the number of route elements; at least two are needed to give a
	// direction.
	if(route.get_count() < 2 || route.get_count() > cost_limit) {
		dbg->message("way_builder_t::build()", "called, but no valid route.");
		return;
	}
	// All elements are checked before anything is built, so a refused route leaves the map and the
	// route as they were.
	if(bautyp & elevated_flag) {
		for(const koord3d &k : route) {
			if(!fits_elevated(k.z)) {
				dbg->message("way_builder_t::build()", "called, but no valid route.");
				return;
			}
		}
	}
	dbg->message("way_builder_t::build()", "type=%d max_n=%d start=%d,%d end=%d,%d", (int)bautyp, (int)last, route[0].x,
		route[0].y, route[last].x, route[last].y);

	// Levelling runs only when terraform_flag is the sole one of the three flags: together with
	// elevated_flag the masked value is 0x600, not 0x400, and the ground stays as it is.
	if((bautyp & bautyp_mask) != river_bautyp && (bautyp & (elevated_flag | terraform_flag | tunnel_flag)) == terraform_flag) {
		do_terraforming();
	}
	// Underground jobs finish here; they use tunnel_desc and skip the way laying and the bridge
	// pass below.
	if(bautyp & tunnel_flag) {
		build_tunnel_tile();
		return;
	}
	if(bautyp & elevated_flag) {
		build_elevated();
	}
	interrupt_check("way_builder_t::build()");

	// The flags sit above the low byte and are masked off, so an elevated road is still laid by
	// build_road().
	switch(bautyp & bautyp_mask) {
		case schiene:
		case wasser:
		case monorail:
		case maglev:
		case schiene_tram:
		case narrowgauge:
		case luft:
			build_track();
			break;
		case strasse:
			build_road();
			break;
		case leitung:
			build_powerline();
			break;
		case river_bautyp:
			build_river();
			break;
		default:
			break;
	}
	interrupt_check("way_builder_t::build()");
	build_tunnel_and_bridges();
}


void way_builder_t::build_tunnel_tile()
{
	karte_t *w = welt();
	const waytype_t wt = tunnel_desc->get_waytype();
	// The tunnel's own way type comes first; otherwise the registry is searched by the tunnel's
	// speed, with time 0 so that dates do not count. The result can be null, which is why later
	// uses test it.
	const way_desc_t *way_desc = tunnel_desc->has_way() && tunnel_desc->get_way_desc() ? tunnel_desc->get_way_desc()
		: weg_search(wt, tunnel_desc->get_topspeed(), 0, type_flat);
	// Tram ways are found on a ground under track_wt, so lookups and extensions need this type,
	// while a new way is still allocated as tram_wt when its type is a tram track.
	const waytype_t filed_wt = wt == tram_wt ? track_wt : wt;
	sint64 cost = 0;
	for(uint32 i = 0; i < route.get_count(); i++) {
		const koord3d pos = route[i];
		const ribi_t::ribi dirs = route.get_short_ribi(i);
		grund_t *gr = ground_at(pos);
		if(gr == nullptr) {
			tunnelboden_t *tunnel = new tunnelboden_t(pos, slope_t::flat);
			w->access(pos.get_2d())->boden_hinzufuegen(tunnel);
			if(wt == powerline_wt) {
				tunnel->obj_add(new tunnel_t(pos, player, tunnel_desc));
				leitung_t *line = new leitung_t(pos, player);
				tunnel->obj_add(line);
				line->finish_rd();
				if(player && line->get_desc()) {
					player->add_maintenance(-(sint64)line->get_desc()->get_maintenance(), powerline_wt);
				}
			}
			else {
				weg_t *way = weg_t::alloc(way_desc && way_desc->get_styp() == type_tram ? tram_wt : filed_wt);
				if(way_desc) {
					way->set_desc(way_desc);
				}
				tunnel->neuen_weg_bauen(way, dirs, player);
				tunnel->obj_add(new tunnel_t(pos, player, tunnel_desc));
				// The tunnel's speed limits the tile, not the way type's. It is set after
				// set_desc() and neuen_weg_bauen() so that this value is the one that stands.
				way->set_max_speed((uint16)tunnel_desc->get_topspeed());
				if(strasse_t *road = dynamic_cast<strasse_t *>(way)) {
					road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
					road->set_road_options(street_flags);
					update_ribi_mask_oneway(road, i);
				}
				// The way's maintenance is taken off and the tunnel's is added below, so the
				// upkeep of a new tile follows the tunnel type.
				if(player && way->get_desc()) {
					player->add_maintenance(-(sint64)way->get_desc()->get_maintenance(), way->get_desc()->get_finance_waytype());
				}
			}
			tunnel->calc_image();
			if(player) {
				player->add_maintenance((sint64)tunnel_desc->get_maintenance(), tunnel_desc->get_finance_waytype());
			}
			cost += tunnel_desc->get_price();
			continue;
		}
		// Surface grounds on the route are left alone, as in the estimate.
		if(!gr->ist_tunnel()) {
			continue;
		}
		if(wt == powerline_wt) {
			leitung_t *line = static_cast<leitung_t *>(gr->suche_obj(obj_t::leitung));
			if(!line) {
				line = new leitung_t(pos, player);
				gr->obj_add(line);
			}
			line->finish_rd();
			if(player && line->get_desc()) {
				player->add_maintenance(-(sint64)line->get_desc()->get_maintenance(), powerline_wt);
			}
			continue;
		}
		// Existing tunnels get the new directions even when their type is kept further down.
		gr->weg_erweitern(filed_wt, dirs);
		tunnel_t *portal = static_cast<tunnel_t *>(gr->suche_obj(obj_t::tunnel));
		weg_t *way = gr->get_weg(filed_wt);
		if(portal == nullptr) {
			dbg->fatal("way_builder_t::build_tunnel_tile()", "tunnel tile at %s without tunnel object", pos.get_str());
		}
		if(way == nullptr) {
			// A tunnel of another kind of way: the route cannot use it.
			dbg->error("way_builder_t::build_tunnel_tile()", "no way of waytype %d in the tunnel at %s", (int)filed_wt, pos.get_str());
			continue;
		}
		strasse_t *road = dynamic_cast<strasse_t *>(way);
		const tunnel_desc_t *old = portal->get_desc();
		// Equal speed is enough to keep the old tunnel: 120 stays when the new type also has 120.
		// Only the one-way mask of a road is brought up to date, and nothing is charged.
		if(keep_existing_faster_ways && old && old->get_topspeed() >= tunnel_desc->get_topspeed()) {
			if(road) {
				update_ribi_mask_oneway(road, i);
			}
			continue;
		}
		if(player) {
			if(old) {
				player->add_maintenance(-(sint64)old->get_maintenance(), old->get_finance_waytype());
			}
			player->add_maintenance((sint64)tunnel_desc->get_maintenance(), tunnel_desc->get_finance_waytype());
		}
		portal->set_desc(tunnel_desc);
		if(way_desc) {
			way->set_desc(way_desc);
		}
		uint16 speed = (uint16)tunnel_desc->get_topspeed();
		// A slower overhead wire caps the tile: with a tunnel for 160 and a wire for 120 the way
		// gets 120.
		if(const wayobj_t *wire = gr->get_wayobj(filed_wt); wire && wire->get_desc() && wire->get_desc()->get_topspeed() < speed) {
			speed = (uint16)wire->get_desc()->get_topspeed();
		}
		way->set_max_speed(speed);
		if(road) {
			road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
			road->set_road_options(street_flags);
		}
		gr->calc_image();
		way->count_sign();
		cost += tunnel_desc->get_price();
		if(road) {
			// Has to come after set_overtaking_mode(), because the mask is decided from the mode
			// the road has by then.
			update_ribi_mask_oneway(road, i);
		}
	}
	// The whole tunnel is booked as one sum at the first route element, zero if every tile was
	// kept.
	player_t::book_construction_costs(player, -cost, route[0].get_2d(), wt);
}


void way_builder_t::build_tunnel_and_bridges()
{
	if(bridge_desc == nullptr && tunnel_desc == nullptr) {
		return;
	}
	const bool powerline = (bautyp & bautyp_mask) == leitung;
	const waytype_t wt = desc->get_waytype();
	// Leaves out the first and last elements as bridge or tunnel ends, so that each end has a
	// route tile beyond it. With 6 elements i runs from 1 to 3, and the last pair is elements 3
	// and 4.
	for(uint32 i = 1; i + 2 < route.get_count(); i++) {
		const koord3d p = route[i], q = route[i + 1];
		grund_t *gr_p = ground_at(p);
		grund_t *gr_q = ground_at(q);
		if(!gr_p || !gr_q) {
			continue;
		}
		const bool straight_ground = gr_p->get_weg_hang() == gr_p->get_grund_hang() && gr_q->get_weg_hang() == gr_q->get_grund_hang();
		if(!adjacent(p, q)) {
			// The position texts share one buffer.
			const std::string from_text = p.get_str();
			const std::string to_text = q.get_str();
			// A gap has to run along one axis; one that differs in both x and y is reported and
			// left open.
			if(p.x != q.x && p.y != q.y) {
				dbg->error("way_builder_t::build_tunnel_and_bridges()", "cannot built a bridge between %s (n=%i, max_n=%i) and %s",
					from_text.c_str(), (int)i, (int)route.get_count() - 1, to_text.c_str());
				continue;
			}
			dbg->message("way_builder_t::build_tunnel_and_bridges", "built bridge %p between %s and %s", (const void *)bridge_desc,
				from_text.c_str(), to_text.c_str());
			if(!straight_ground) {
				continue;
			}
			// The same distinction as in calc_costs(), seen from p: a slope that does not point
			// back from q to p leads into the hill.
			const slope_t::type s = gr_p->get_grund_hang();
			if(s != slope_t::flat && ribi_type(s) != ribi_type(p - q)) {
				// Into a hill.
				if(tunnel_desc) {
					tunnel_builder_t::build(player, p.get_2d(), tunnel_desc, true, overtaking_mode, street_flags);
				}
			}
			else if(bridge_desc) {
				bridge_builder_t::build(player, q, bridge_desc, overtaking_mode, street_flags);
			}
		}
		else if(!powerline && adjacent(q, route[i + 2]) && straight_ground) {
			// Two opposite single slopes: a valley to span (or a ridge for
			// the tunnel builder).
			const slope_t::type s = gr_p->get_grund_hang();
			// Two slopes are opposite when they add up to all_up_one, that is, when the corners
			// raised on one are exactly those not raised on the other. Slopes of double height are
			// excluded.
			if(!(slope_t::flags[s] & slope_t::single) || (slope_t::flags[s] & slope_t::doubles)
				|| gr_q->get_grund_hang() != slope_t::all_up_one - s) {
				continue;
			}
			weg_t *way_p = gr_p->get_weg(wt);
			weg_t *way_q = gr_q->get_weg(wt);
			// Both ways must belong to the builder, since their directions are changed below.
			if(!way_p || !way_q || way_p->get_owner() != player || way_q->get_owner() != player) {
				continue;
			}
			const ribi_t::ribi towards_q = ribi_type(q - p);
			// When p's slope points towards q the two tiles form a ridge and need a tunnel;
			// otherwise they form a valley and need a bridge. Without that descriptor the ways
			// stay joined over the ground.
			const bool ridge = ribi_type(s) == towards_q;
			if(ridge ? tunnel_desc != nullptr : bridge_desc != nullptr) {
				// Cuts the direct link between p and q on both sides, as the new bridge or tunnel
				// replaces it. Starting from the unmasked directions keeps those that a mask hides
				// at the moment.
				way_p->set_ribi((ribi_t::ribi)(way_p->get_ribi_unmasked() & ~towards_q));
				way_q->set_ribi((ribi_t::ribi)(way_q->get_ribi_unmasked() & ~ribi_t::backwards[towards_q]));
				if(ridge) {
					tunnel_builder_t::build(player, p.get_2d(), tunnel_desc, true, overtaking_mode, street_flags);
				}
				else {
					bridge_builder_t::build(player, p, bridge_desc, overtaking_mode, street_flags);
				}
			}
		}
		interrupt_check("way_builder_t::build_tunnel_and_bridges()");
	}
}


void way_builder_t::build_elevated()
{
	const sint32 e = get_elevation();
	// Taken by reference: the route itself is raised, and build_road() or build_track() then finds
	// the decks through it.
	for(koord3d &k : route) {
		// The slope has to be read before k.z is raised, while k still names the ground below. The
		// deck copies it, and without a ground there it is flat.
		const slope_t::type below = ground_at(k) ? ground_at(k)->get_grund_hang() : (slope_t::type)slope_t::flat;
		k.z = (sint8)(k.z + e);
		// A ground already at that height is used as it is.
		if(ground_at(k) == nullptr) {
			monorailboden_t *deck = new monorailboden_t(k, below);
			welt()->access(k.get_2d())->boden_hinzufuegen(deck);
			deck->calc_image();
		}
	}
}


// Decides from two modes: the one the road has now and the one of the job. They differ where an
// existing road was kept.
void way_builder_t::update_ribi_mask_oneway(strasse_t *road, uint32 i)
{
	// A road with a positive mode has no one-way direction, so any old mask is cleared.
	if((sint8)road->get_overtaking_mode() > 0) {
		road->set_ribi_mask_oneway(ribi_t::none);
		return;
	}
	const uint32 n = route.get_count();
	// The road is one-way but the job is not: its present mask is kept.
	if(overtaking_mode > 0 || n < 2) {
		return;
	}
	auto d = [this](uint32 a, uint32 b) { return ribi_type(route[b] - route[a]); };
	ribi_t::ribi forbid, allow;
	if(oneway_orientation) {
		// Traffic flows towards element 0.
		forbid = i == n - 1 ? (ribi_t::ribi)ribi_t::none : d(i, i + 1);
		allow = i == 0 ? (ribi_t::ribi)ribi_t::none : d(i, i - 1);
	}
	else {
		// Traffic flows away from element 0. On the middle tile of three, the direction to element
		// 0 is forbidden and the one to element 2 allowed; the first tile forbids nothing and the
		// last allows nothing.
		forbid = i == 0 ? (ribi_t::ribi)ribi_t::none : d(i, i - 1);
		allow = i == n - 1 ? (ribi_t::ribi)ribi_t::none : d(i, i + 1);
	}
	road->update_ribi_mask_oneway(forbid, allow);
}


void way_builder_t::build_road()
{
	bool sidewalk = false;
	if(with_sidewalk && (player == nullptr || player->is_public_service())) {
		// City roads belong to nobody.
		player = nullptr;
		sidewalk = true;
	}
	else if(player) {
		player->init_undo(road_wt, (uint16)route.get_count());
	}

	for(uint32 i = 0; i < route.get_count(); i++) {
		if((i & 3) == 0) {
			interrupt_check("way_builder_t::build_road()");
		}
		grund_t *gr = ground_at(route[i]);
		if(gr == nullptr) {
			continue;
		}
		const ribi_t::ribi dirs = route.get_short_ribi(i);
		// Adds the directions to a road already here; if there is none, the lookup that follows
		// returns null and a new road is made.
		gr->weg_erweitern(road_wt, dirs);
		strasse_t *road = static_cast<strasse_t *>(gr->get_weg(road_wt));

		// On bridges and in tunnels the road keeps its type and costs nothing; only the mode, the
		// mask and the options follow the job.
		if(gr->ist_bruecke() || gr->ist_tunnel()) {
			if(road) {
				road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
				update_ribi_mask_oneway(road, i);
				road->set_road_options(street_flags);
			}
			continue;
		}

		sint64 cost = 0;
		if(road == nullptr) {
			road = new strasse_t();
			road->set_gehweg(sidewalk);
			road->set_desc(desc);
			road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
			road->set_road_options(street_flags);
			cost = gr->neuen_weg_bauen(road, dirs, player) + desc->get_price();
			if(player) {
				// Only new roads enter the undo list; a road whose type is replaced does not.
				player->add_undo(route[i]);
			}
		}
		else if(gr->get_typ() == grund_t::monorailboden && !(bautyp & elevated_flag)) {
			road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
			road->set_road_options(street_flags);
		}
		else {
			const way_desc_t *old = road->get_desc();
			const bool differs = old != desc || (sint8)road->get_overtaking_mode() != overtaking_mode
				|| road->get_road_options() != street_flags;
			// An existing road is replaced only if no keep option covers it and the player may
			// delete it, for which is_deletable() returns null. A faster road is kept only when
			// strictly faster: 100 stays against 80, but not against 100.
			if(differs && !keep_existing_ways && !(keep_city_roads && road->hat_gehweg())
				&& !(keep_existing_faster_ways && old->get_topspeed() > desc->get_topspeed())
				&& (player == nullptr || road->is_deletable(player) == nullptr)) {
				road->set_gehweg(sidewalk);
				take_over(road, player, desc);
				road->set_overtaking_mode((overtaking_mode_t)overtaking_mode);
				road->set_road_options(street_flags);
				cost = desc->get_price() > old->get_price() ? desc->get_price() : old->get_price();
			}
		}
		// Runs for kept roads too, and after the mode is set, since the mask depends on it.
		update_ribi_mask_oneway(road, i);
		gr->calc_image();
		player_t::book_construction_costs(player, -cost, route[i].get_2d(), road_wt);
	}
}


void way_builder_t::build_track()
{
	const waytype_t wt = desc->get_waytype();
	const waytype_t alloc_wt = desc->get_styp() == type_tram ? tram_wt : wt;
	if(route.get_count() >= 2 && player) {
		player->init_undo(wt, (uint16)route.get_count());
	}

	for(uint32 i = 0; i < route.get_count(); i++) {
		if((i & 3) == 0) {
			interrupt_check("way_builder_t::build_track()");
		}
		grund_t *gr = ground_at(route[i]);
		// Open water needs no canal, so these elements are passed over without cost.
		if(gr == nullptr || gr->is_water()) {
			continue;
		}
		const ribi_t::ribi dirs = route.get_short_ribi(i);
		gr->weg_erweitern(wt, dirs);
		const weg_t *first = gr->get_weg(any_wt);
		// On a bridge or in a tunnel of this waytype, extending the directions is all that is
		// done.
		if((gr->ist_bruecke() || gr->ist_tunnel()) && first && first->get_waytype() == wt) {
			continue;
		}

		sint64 cost = 0;
		weg_t *way = way_of(gr, wt);
		if(way == nullptr) {
			way = weg_t::alloc(alloc_wt);
			way->set_desc(desc);
			cost = gr->neuen_weg_bauen(way, dirs, player) + desc->get_price();
			if(wt == water_wt) {
				// A canal ending next to open water joins it.
				const ribi_t::ribi axis = gr->get_weg_hang() == slope_t::flat
					? (ribi_t::ribi)ribi_t::all
					: ribi_t::doppelr[ribi_type(gr->get_weg_hang())];
				// On flat ground all four sides are tried, on a slope only the two along it. The
				// canal gets a direction towards each neighbouring water tile, whose image is then
				// recalculated.
				for(const ribi_t::ribi r : { ribi_t::north, ribi_t::south, ribi_t::east, ribi_t::west }) {
					grund_t *to = nullptr;
					if((axis & r) && gr->get_neighbour(to, invalid_wt, r) && to->is_water()) {
						gr->weg_erweitern(water_wt, r);
						to->calc_image();
					}
				}
			}
			if(player) {
				player->add_undo(route[i]);
			}
		}
		else {
			const way_desc_t *old = way->get_desc();
			// A tram track laid over a rail crossing a road takes the
			// crossing's place.
			const bool tram_over_crossing = desc->get_styp() == type_tram && gr->has_two_ways() && old->get_styp() != type_tram
				&& gr->hat_weg(road_wt);
			// Besides the keep options, two cases protect the old way: a flat track does not
			// displace a tram track on a tile with two ways, and a job at ground level does not
			// change the track of a deck.
			bool replace = old != desc && !(desc->get_styp() == type_flat && old->get_styp() == type_tram && gr->has_two_ways())
				&& !keep_existing_ways && !(keep_existing_faster_ways && old->get_topspeed() > desc->get_topspeed())
				&& !(gr->get_typ() == grund_t::monorailboden && first && first->get_waytype() == wt && !(bautyp & elevated_flag));
			if(tram_over_crossing) {
				if(crossing_t *cr = static_cast<crossing_t *>(gr->suche_obj(obj_t::crossing))) {
					cr->mark_image_dirty(cr->get_image(), 0);
					cr->cleanup(player);
					delete cr;
				}
				weg_t *w1 = gr->get_weg(any_wt);
				// On a ground with two ways the second one is object 1; has_two_ways() was tested
				// above, so the index is valid.
				weg_t *w2 = static_cast<weg_t *>(gr->obj_bei(1));
				w1->clear_flag_bits(weg_t::HAS_CROSSING);
				w2->clear_flag_bits(weg_t::HAS_CROSSING);
				w1->set_desc(w1->get_desc());
				// Overrides the keep options: once the crossing is gone, the rail has to become a
				// tram track.
				replace = true;
			}
			if(replace) {
				take_over(way, player, desc);
				cost = desc->get_price() > old->get_price() ? desc->get_price() : old->get_price();
			}
		}
		gr->calc_image();
		player_t::book_construction_costs(player, -cost, route[i].get_2d(), desc->get_finance_waytype());
	}
}


void way_builder_t::build_powerline()
{
	if(player) {
		player->init_undo(powerline_wt, (uint16)route.get_count());
	}
	for(uint32 i = 0; i < route.get_count(); i++) {
		if((i & 3) == 0) {
			interrupt_check("way_builder_t::build_powerline()");
		}
		grund_t *gr = ground_at(route[i]);
		if(gr == nullptr || gr->suche_obj(obj_t::leitung)) {
			// Lines do not yet know their type, so a line found is kept.
			continue;
		}
		if(gr->ist_natur()) {
			// Clearing the trees is booked on its own, before the line and separately from its
			// price.
			player_t::book_construction_costs(player, -gr->remove_trees(), route[i].get_2d(), powerline_wt);
		}
		leitung_t *line = new leitung_t(route[i], player, route.get_short_ribi(i));
		if(!gr->obj_add(line)) {
			// The ground did not take the line, so it is still owned here; it is marked as not on
			// the map before it is deleted.
			line->set_flag(obj_t::not_on_map);
			delete line;
			continue;
		}
		if(player) {
			player->add_undo(route[i]);
			player->add_maintenance(desc->get_maintenance(), powerline_wt);
		}
		line->finish_rd();
		window_services().update_minimap_pixel(route[i].get_2d());
		player_t::book_construction_costs(player, -(sint64)desc->get_price(), route[i].get_2d(), powerline_wt);
	}
}


// Works from the mouth upwards: lowers the bed, lays the river on it, and lastly enlarges the
// rivers downstream. No costs are booked and the new ways have no owner.
void way_builder_t::build_river()
{
	karte_t *w = welt();
	const uint32 n = route.get_count();

	// The mouth: the last element in water or on a water way.
	uint32 m = 0;
	for(uint32 i = 0; i < n; i++) {
		const grund_t *gr = ground_at(route[i]);
		if(gr && (gr->hat_weg(water_wt) || gr->get_hoehe() == w->get_water_hgt(route[i].get_2d()))) {
			// Later matches overwrite earlier ones, so the river starts at the element furthest
			// along the route that touches water. With no match it starts at element 0.
			m = i;
		}
	}
	// The whole route already lies on water, so there is nothing left to lay.
	if(m == n - 1) {
		return;
	}

	// The bed: each run from a reference element on is lowered by one, never
	// below the mouth; a tile that cannot be lowered ends the river.
	const sint8 h = route[m].z;
	uint32 river_end = n - 1;
	uint32 a = m;
	bool failed = false;
	while(a < n - 1 && !failed) {
		uint32 b = a + 1;
		uint32 run_end = a;
		for(; b < n; b++) {
			// Compares the heights stored in the route, which flattening does not update, so the
			// runs follow the terrain as the search found it.
			if(route[b].z > route[a].z) {
				break;
			}
			run_end = b;
			// With the mouth at height 0, a tile at 1 goes down to 0, while one at 0 would go to
			// -1 and is held at 0.
			const sint8 to = route[b].z - 1 < h ? h : (sint8)(route[b].z - 1);
			if(!w->can_flatten_tile(nullptr, route[b].get_2d(), to)) {
				failed = true;
				break;
			}
		}
		for(uint32 j = a + 1; j <= run_end; j++) {
			const sint8 to = route[j].z - 1 < h ? h : (sint8)(route[j].z - 1);
			w->flatten_tile(nullptr, route[j].get_2d(), to);
		}
		if(failed) {
			river_end = run_end;
			break;
		}
		if(b >= n) {
			break;
		}
		a = b;
	}
	// No element beyond the mouth could be reached, and the loop below relies on river_end having
	// a predecessor.
	if(river_end <= m) {
		return;
	}

	for(uint32 i = m; i <= river_end; i++) {
		// Taken by column, because after the lowering the heights in the route may no longer match
		// the grounds.
		grund_t *gr = surface_at(route[i].get_2d());
		if(gr == nullptr || gr->is_water()) {
			continue;
		}
		// The last tile connects only back downstream; the route may go on beyond it if the
		// digging stopped early.
		const ribi_t::ribi dirs = i == river_end ? ribi_type(route[i - 1] - route[i]) : route.get_short_ribi(i);
		if(!gr->weg_erweitern(water_wt, dirs)) {
			weg_t *river = weg_t::alloc(water_wt);
			river->set_desc(desc);
			gr->neuen_weg_bauen(river, dirs, nullptr);
		}
		gr->calc_image();
	}

	// Downstream of the mouth a river grows into the next larger type.
	if(env_t::river_types >= 2) {
		route_t down;
		fluss_fahrer_t driver;
		// Follows the existing water ways from the mouth until the driver meets flat water.
		down.find_route(w, route[m], &driver, 0, ribi_t::all, 0x7FFFFFFF);
		for(uint32 i = 0; i < down.get_count(); i++) {
			grund_t *gr = ground_at(down[i]);
			weg_t *river = gr ? gr->get_weg(water_wt) : nullptr;
			if(river == nullptr) {
				continue;
			}
			// A smaller index is a larger river. With three types, index 2 becomes 1 and 1 becomes
			// 0; type 0 is already the largest and matches nothing here. The break limits each
			// tile to one step per river built, and a larger type that is not registered leaves
			// the tile unchanged.
			for(sint32 k = env_t::river_types - 1; k >= 1; k--) {
				if(strcmp(river->get_desc()->get_name(), env_t::river_type[k].c_str()) == 0) {
					if(const way_desc_t *larger = get_desc(env_t::river_type[k - 1].c_str())) {
						river->set_desc(larger);
						gr->calc_image();
					}
					break;
				}
			}
		}
	}
}

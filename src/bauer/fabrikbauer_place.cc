// Where factories go and how supply chains grow: the spacing map that keeps
// factories apart, the site searches, and the building of a factory with
// the factories that supply it.

#include "fabrikbauer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hausbauer.h"
#include "../kelcity.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelintr.h"
#include "../kelmesg.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/way_desc.h"
#include "../display/kelgraph.h"
#include "../obj/gebaeude.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../ifc/window_services.h"

// Finds sites for factories, builds them and links them with suppliers, while a bit map of
// occupied squares and margins keeps them apart. increase_industry_density picks a consumer and a
// site and calls build_link, which builds one factory and calls build_chain_link for its inputs;
// that links existing suppliers or calls build_link again for new ones, until the inputs are
// served or no site is left. The spacing map and the supplier radius are shared static state:
// init_fab_map has to run before a search can succeed, and build_factory marks each new factory at
// once so that the next search sees it.
array_tpl<uint8> factory_builder_t::fab_map;
// Bytes in one row of the spacing map. Tile (x, y) is bit x % 8 of byte y * fab_map_w + x / 8. On
// a map 100 tiles wide a row has 13 bytes, and tile (19, 2) is bit 3 of byte 2 * 13 + 2 = 28.
sint32 factory_builder_t::fab_map_w = 0;
// In tiles, set by init_fab_map. While it is 0, the search for a supplier's site tries only the
// consumer's own square.
sint32 factory_builder_t::distance = 0;

namespace {

// Null for a square off the map, so loops over a footprint need no bounds check but must test the
// result.
grund_t *surface(const karte_t *welt, koord k)
{
	const planquadrat_t *square = welt->access(k);
	return square ? square->get_kartenboden() : nullptr;
}

// The n-th way of a ground (0 or 1), null without one.
const weg_t *way_nr(const grund_t *gr, uint8 n)
{
	// The ways are read from the first two places of the object list. has_two_ways is asked before
	// the second place is read, because another object may lie there.
	if(!gr->hat_wege() || (n == 1 && !gr->has_two_ways())) {
		return nullptr;
	}
	return dynamic_cast<const weg_t *>(gr->obj_bei(n));
}

bool is_river(const weg_t *w)
{
	// A water way of another style than type_all does not count as a river.
	return w && w->get_waytype() == water_wt && w->get_desc() && w->get_desc()->get_styp() == type_all;
}

sint32 manhattan(koord a, koord b)
{
	return abs(a.x - b.x) + abs(a.y - b.y);
}

const char *nearest_city_name(const karte_t *welt, koord k)
{
	const stadt_t *city = welt->find_nearest_city(k);
	return city ? city->get_name() : translator::translate("nowhere");
}

// The map is turned, when the factory tree cannot be, to a rotation in
// which it can be saved; pos turns with it. Returns the rotation before.
sint32 turn_until_saveable(karte_t *welt, const factory_desc_t *info, koord3d *pos, sint32 rotation)
{
	const sint32 before = welt->get_settings().get_rotation();
	// The result -1 means that the map was left alone, and turn_back then does nothing. A tree
	// that can rotate needs no turn, whatever the state of the map.
	if(!welt->is_nosave() || factory_builder_t::can_factory_tree_rotate(info)) {
		return -1;
	}
	const koord size = info->get_building()->get_size(rotation);
	// Three turns show all the other rotations; a fourth would lead back to the first.
	for(int i = 0; i < 3 && welt->is_nosave(); i++) {
		// pos is turned before the map, since the sum uses the map's height as it was before the
		// turn.
		if(pos) {
			pos->rotate90((sint16)(welt->get_size().y - size.y));
		}
		welt->rotate90();
	}
	if(welt->is_nosave()) {
		dbg->fatal("factory_builder_t::build_link()", "assertion \"!welt->cannot_save()\" failed");
	}
	return before;
}

// Whether the building of the factory in the layout, at pos, can replace
// the ground it covers: natural land (open water for a water factory),
// never a stop, way, bridge or tunnel end, building or depot. A land
// factory also needs every square on the map. Sites the searchers found
// always pass.
bool site_can_take(const karte_t *welt, const factory_desc_t *info, sint32 rotation, koord3d pos)
{
	const koord size = info->get_building()->get_size((uint8)rotation);
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const grund_t *gr = surface(welt, pos.get_2d() + koord(x, y));
			if(gr == nullptr) {
				if(info->get_placement() == factory_desc_t::water) {
					continue;
				}
				return false;
			}
			const bool fits = info->get_placement() == factory_desc_t::water ? gr->is_water() : gr->ist_natur();
			if(!fits || gr->is_halt()) {
				return false;
			}
		}
	}
	return true;
}

void turn_back(karte_t *welt, sint32 before, koord3d *pos)
{
	if(before < 0) {
		return;
	}
	// The map turns in one direction only, so going back means completing the circle: after one
	// turn, three more are needed. The bound of 4 ends the loop even if the wanted rotation never
	// shows up.
	for(int i = 0; i < 4 && welt->get_settings().get_rotation() != before; i++) {
		if(pos) {
			pos->rotate90((sint16)(welt->get_size().y - 1));
		}
		welt->rotate90();
	}
}

void post_chain_message(karte_t *welt, const char *format, const factory_desc_t *info, const char *near, sint32 count,
	koord at)
{
	message_t *msg = welt->get_message();
	if(msg == nullptr) {
		return;
	}
	cbuffer_t buf;
	// The arguments go in as factory name, place and count, so a translated format must keep two
	// strings and a number in this order.
	buf.printf(translator::translate(format), translator::translate(info->get_name()), near, (int)count);
	const building_tile_desc_t *tile = info->get_building()->get_tile(0, 0, 0);
	const image_id image = tile ? tile->get_background(0, 0, 0) : NO_IMAGE;
	msg->add_message(buf.get_str(), at, message_t::news_industry, (uint32)specialcolormap_all_day[209], image);
}

} // namespace


// --- the spacing map -------------------------------------------------------------

void factory_builder_t::new_world()
{
	// Without a world the old map stays as it is.
	if(karte_t::world) {
		init_fab_map(karte_t::world);
	}
}


void factory_builder_t::init_fab_map(karte_t *world)
{
	const koord size = world->get_size();
	// Rounded up to whole bytes: 100 tiles need 13 bytes, with the last 4 bits unused.
	fab_map_w = (size.x + 7) / 8;
	fab_map.resize((uint32)(fab_map_w * (size.y > 0 ? size.y : 0)));
	// Cleared by hand, so that no mark of an earlier world or of a removed factory survives;
	// elsewhere bits are only set.
	for(uint32 i = 0; i < fab_map.get_count(); i++) {
		fab_map[i] = 0;
	}
	// The map must have its final size by now. add_factory_to_fab_map calls back into this method
	// when the size does not fit the world, and the two would otherwise call each other without
	// end.
	for(const fabrik_t *fab : world->get_fab_list()) {
		add_factory_to_fab_map(world, fab);
	}
	const settings_t &s = world->get_settings();
	// A percentage, when set, takes precedence over the fixed distance. 25 percent on a map whose
	// longer side is 400 gives 100 tiles.
	if(s.get_max_factory_spacing_percentage() != 0) {
		distance = s.get_max_factory_spacing_percentage() * world->get_size_max() / 100;
	}
	else {
		distance = s.get_max_factory_spacing();
	}
}


void factory_builder_t::add_factory_to_fab_map(karte_t *world, const fabrik_t *fab)
{
	const koord size = world->get_size();
	// Remaking the map marks the factories in the world's list, so nothing is left to do for fab
	// afterwards. This holds only if fab is already in that list, which is why build_factory calls
	// add_fab first.
	if(fab_map.get_count() != (uint32)(((size.x + 7) / 8) * size.y)) {
		// A world of another size: the map follows before it is written.
		init_fab_map(world);
		return;
	}
	const building_desc_t *building = fab->get_desc() ? fab->get_desc()->get_building() : nullptr;
	if(building == nullptr) {
		return;
	}
	const sint32 s = world->get_settings().get_min_factory_spacing();
	const koord pos = fab->get_pos().get_2d();
	const koord fs = building->get_size(fab->get_rotation());
	// The upper bounds are exclusive. For a factory 2 tiles wide at x = 10 and a spacing of 3,
	// columns 7 to 14 are marked: three on either side of 10 and 11. The limits taken from the map
	// size keep the writes inside the array.
	const sint32 x0 = std::max<sint32>(0, pos.x - s), x1 = std::min<sint32>(pos.x + fs.x + s, size.x - 1);
	const sint32 y0 = std::max<sint32>(0, pos.y - s), y1 = std::min<sint32>(pos.y + fs.y + s, size.y - 1);
	for(sint32 y = y0; y < y1; y++) {
		for(sint32 x = x0; x < x1; x++) {
			fab_map[(uint32)(y * fab_map_w + x / 8)] |= (uint8)(1 << (x % 8));
		}
	}
}


bool factory_builder_t::is_spacing_marked(koord k)
{
	// Before init_fab_map has run, fab_map_w is 0 and this test is true for every tile, so no site
	// passes.
	if(k.x < 0 || k.y < 0 || k.x >= fab_map_w * 8) {
		return true;
	}
	const uint32 i = (uint32)(k.y * fab_map_w + k.x / 8);
	// A row below the map gives an index past the end, which counts as covered and is never read.
	return i >= fab_map.get_count() || (fab_map[i] & (1 << (k.x % 8))) != 0;
}


// --- site searches ---------------------------------------------------------------

bool factory_site_searcher_t::is_area_ok(koord pos, sint16 w, sint16 h, climate_bits cl) const
{
	// The area itself has to be free first; the walk below then looks for what the placement asks
	// for.
	if(!welt->square_is_free(pos, w, h, nullptr, cl)) {
		return false;
	}
	// A forest needs as many trees as the site has squares, 6 for a site of 3 by 2. The other
	// placements are content with one fitting square on the edge.
	const uint16 needed = site == factory_desc_t::forest ? (uint16)(w * h) : 1;
	uint16 found = 0;
	const settings_t &s = welt->get_settings();
	// The walk starts one square north and west of the site. That row and column, together with
	// the site's own last row and column, form the edge.
	for(sint16 y = -1; y < h; y++) {
		for(sint16 x = -1; x < w; x++) {
			const koord k = pos + koord(x, y);
			grund_t *gr = surface(welt, k);
			// This holds for the row and column outside the site as well, so a site at x = 0 or y
			// = 0 fails.
			if(gr == nullptr || factory_builder_t::is_spacing_marked(k)) {
				return false;
			}
			const bool edge = x == -1 || y == -1 || x == w - 1 || y == h - 1;
			if(edge) {
				// Enough has been found, so only the search for features is skipped; the spacing
				// test above still runs for the remaining squares.
				if(found >= needed) {
					continue;
				}
				switch(site) {
					case factory_desc_t::river: {
						// On a map set up without rivers the condition is waived, as it could
						// never be met.
						if(s.get_river_number() < 1) {
							found++;
							break;
						}
						const weg_t *w0 = way_nr(gr, 0);
						const weg_t *w1 = way_nr(gr, 1);
						// Where another way crosses the river, the river may be the second way. It
						// is looked for there only if the first way's type number is below that of
						// water.
						if(is_river(w0) || (w0 && w0->get_waytype() < water_wt && is_river(w1))) {
							found++;
							printf("Found river near %s\n", pos.get_str());
						}
						break;
					}
					case factory_desc_t::shore:
						if(welt->get_climate(k) == water_climate) {
							found++;
						}
						break;
					case factory_desc_t::city: {
						const weg_t *w0 = way_nr(gr, 0);
						const weg_t *w1 = way_nr(gr, 1);
						if((w0 && w0->get_waytype() == road_wt)
							|| (w0 && w0->get_waytype() == ignore_wt && w1 && w1->get_waytype() == road_wt)) {
							found++;
						}
						break;
					}
					default:
						break;
				}
			}
			else {
				// An inner square must have nothing that get_leitung reports and no second ground
				// one level above it. The square itself cannot be null here, because surface has
				// found its ground.
				if(gr->obj_liste().get_leitung() || welt->access(k)->get_boden_in_hoehe((sint8)(gr->get_hoehe() + 1))) {
					return false;
				}
				if(site == factory_desc_t::forest && !s.get_no_trees()) {
					for(uint8 i = 0; i < gr->obj_liste().get_top() && found < needed; i++) {
						if(gr->obj_bei(i)->get_typ() == obj_t::baum) {
							found++;
						}
					}
				}
			}
		}
	}
	return found >= needed;
}


// Each kind of placement has its own test. Water sites need flat open water under the whole
// footprint, and neither climate nor spacing is looked at. Factories with another special
// placement go to the site searcher, which tests the spacing of every square. Land factories and
// buildings that are no factories, such as attractions, need a free area.
bool factory_builder_t::check_construction_site(koord pos, koord size, factory_desc_t::site_t site, bool is_factory,
	climate_bits cl)
{
	karte_t *welt = karte_t::world;
	if(site == factory_desc_t::water) {
		if(size.x < 1 || size.y < 1) {
			return true;
		}
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const grund_t *gr = surface(welt, pos + koord(x, y));
				if(gr == nullptr || !gr->is_water() || gr->get_grund_hang() != slope_t::flat) {
					return false;
				}
			}
		}
		return true;
	}
	if(site != factory_desc_t::land && is_factory) {
		return factory_site_searcher_t(welt, site).is_area_ok(pos, size.x, size.y, cl);
	}
	// Here pos alone is looked up in the spacing map, not the whole footprint.
	if(is_spacing_marked(pos)) {
		return false;
	}
	return welt->square_is_free(pos, size.x, size.y, nullptr, cl);
}


koord3d factory_builder_t::find_random_construction_site(koord pos, sint32 radius, koord size, factory_desc_t::site_t site,
	const building_desc_t *desc, bool ignore_climates, uint32 max_iterations)
{
	karte_t *welt = karte_t::world;
	const climate_bits cl = ignore_climates ? ALL_CLIMATES : desc->get_allowed_climate_bits();
	// The search square's area must fit the generator's range.
	radius = std::clamp<sint32>(radius, 0, 32767);
	// At the largest radius side is 65535 and the area 4294836225, which still fits into 32 bits.
	const uint32 side = (uint32)(2 * radius + 1);
	const uint32 area = side * side;
	// The only random draw of a search. Later candidates are computed from it, so the number of
	// tries does not change what the generator yields afterwards.
	uint32 h = kelrand(area);
	// A water factory is searched with three squares of open water on every side: 2 by 2 becomes 8
	// by 8. The position returned is moved in by (3, 3) to match.
	const koord footprint = site == factory_desc_t::water ? size + koord(6, 6) : size;
	const uint32 cells = (uint32)std::max<sint32>(1, footprint.x * footprint.y);
	// Large footprints get fewer tries. Radius 20 gives an area of 41 * 41 = 1681, and a site of 2
	// by 2 then gets 1681 / 4 + 1 = 421 tries, unless the caller's limit is lower.
	const uint32 tries = std::min<uint32>(max_iterations, area / cells + 1);
	for(uint32 i = 0; i < tries; i++) {
		// h numbers the squares of the search area row by row. With radius 2, side is 5 and h = 13
		// is column 3 of row 2, one square east of pos.
		const koord t((sint16)(pos.x - radius + (sint32)(h % side)), (sint16)(pos.y - radius + (sint32)(h / side)));
		if(check_construction_site(t, footprint, site, desc->is_factory(), cl)) {
			if(site > 1) {
				dbg->message("factory_builder_t::find_random_construction_site()", "Found spot for %d at %s / %d\n", (int)site,
					t.get_str(), (int)i);
			}
			grund_t *gr = surface(welt, site == factory_desc_t::water ? t + koord(3, 3) : t);
			return gr ? gr->get_pos() : koord3d::invalid;
		}
		// Jumps to another square of the area. With radius 2, 13 becomes (13 * 6 + 37) % 25 = 15.
		// The product can exceed 32 bits for large areas, hence the wider type.
		h = (uint32)(((uint64)h * (uint64)(2 * radius + 2) + 37) % area);
	}
	if(site > 1) {
		dbg->message("factory_builder_t::find_random_construction_site()", "No spot found for %d near %s / %d\n", (int)site,
			pos.get_str(), (int)tries);
	}
	return koord3d::invalid;
}


// --- building factories and chains -------------------------------------------------

fabrik_t *factory_builder_t::build_factory(koord3d *parent, const factory_desc_t *info, sint32 initial_prod_base,
	sint32 rotation, koord3d pos, player_t *owner)
{
	karte_t *welt = karte_t::world;
	fabrik_t *fab = new fabrik_t(pos, owner, info, initial_prod_base);
	// A base production of -1 means that the caller gives none; the last argument tells build
	// which case it is.
	fab->build(rotation, true, initial_prod_base != -1);
	// The factory has to be in the world's list before it is marked, because
	// add_factory_to_fab_map may remake the whole map from that list.
	welt->add_fab(fab);
	add_factory_to_fab_map(welt, fab);
	// The new factory delivers to the parent, which is how a supplier joins the chain that asked
	// for it.
	if(parent) {
		fab->add_lieferziel(parent->get_2d());
	}

	const koord size = info->get_building()->get_size(rotation);
	if(info->get_placement() == factory_desc_t::water) {
		// A factory on water gets a stop of its own, held by the public player. It consists of the
		// water squares under the building that carry no water way. Its type is worked out last,
		// when all squares have been added.
		halthandle_t halt = haltestelle_t::create(pos.get_2d(), welt->get_public_player());
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				grund_t *gr = surface(welt, pos.get_2d() + koord(x, y));
				if(gr && gr->is_water() && !gr->hat_weg(water_wt) && gr->suche_obj(obj_t::gebaeude)) {
					halt->add_grund(gr);
				}
			}
		}
		halt->set_name(translator::translate(info->get_name()));
		halt->recalc_station_type();
	}
	else {
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const planquadrat_t *square = welt->access(pos.get_2d() + koord(x, y));
				if(square == nullptr) {
					continue;
				}
				// Relinking may change the list under us.
				const std::vector<halthandle_t> halts(square->get_haltlist(), square->get_haltlist() + square->get_haltlist_count());
				// A handle in the copy may have lost its stop while an earlier one was relinked,
				// so each is tested before use.
				for(halthandle_t halt : halts) {
					if(halt.is_bound()) {
						halt->verbinde_fabriken();
					}
				}
			}
		}
	}

	if(info->get_level() != 0) {
		const settings_t &s = welt->get_settings();
		const koord at = fab->get_pos().get_2d();
		std::vector<stadt_t *> cities;
		for(stadt_t *city : welt->get_cities()) {
			cities.push_back(city);
		}
		// The sort is stable, so cities at equal distance keep the order of the world's list and
		// the choice is the same on every machine.
		std::stable_sort(cities.begin(), cities.end(), [at](const stadt_t *a, const stadt_t *b) {
			return manhattan(at, a->get_pos()) < manhattan(at, b->get_pos());
		});
		// The nearest cities are taken up to the minimum whatever their distance, then only those
		// within the radius, up to the maximum. With a minimum of 1, a radius of 77 and cities at
		// distances 90 and 95, the first is taken and the second is not.
		for(stadt_t *city : cities) {
			if((sint32)fab->get_target_cities().get_count() >= s.get_factory_worker_maximum_towns()) {
				break;
			}
			if((sint32)fab->get_target_cities().get_count() < s.get_factory_worker_minimum_towns()
				|| manhattan(at, city->get_pos()) < s.get_factory_worker_radius()) {
				fab->add_target_city(city);
			}
		}
	}
	return fab;
}


sint32 factory_builder_t::build_link(koord3d *parent, const factory_desc_t *info, sint32 initial_prod_base, sint32 rotation,
	koord3d *pos, player_t *owner, sint32 number_of_chains, bool ignore_climates)
{
	karte_t *welt = karte_t::world;
	if(info == nullptr || info->get_building() == nullptr) {
		return 0;
	}
	// find_nearest_city below must have a city to return, as its result is used unchecked.
	if(info->get_placement() == factory_desc_t::city && welt->get_cities().empty()) {
		return 0;
	}
	if(parent == nullptr && info->get_placement() != factory_desc_t::city && !site_can_take(welt, info, rotation, *pos)) {
		// A chain started at a given square needs that square free: the
		// building replaces the ground, and a stop, a way, a depot, a
		// bridge or tunnel end or a tile off the map cannot be replaced.
		dbg->message("factory_builder_t::build_link()", "No room for %s at %s.", info->get_name(), pos->get_str());
		return 0;
	}
	// Only the start of a chain may turn the map. The calls for suppliers run while
	// build_chain_link holds positions on the map, which a turn would make wrong.
	const sint32 turned = parent == nullptr ? turn_until_saveable(welt, info, pos, rotation) : -1;
	const building_desc_t *building = info->get_building();

	// For a city factory pos only selects the nearest city. The site is searched from that city's
	// position and written back to pos, so the caller finds the factory there.
	if(info->get_placement() == factory_desc_t::city) {
		const stadt_t *city = welt->find_nearest_city(pos->get_2d());
		const koord size = building->get_size();
		const bool square = size.x == size.y;
		const bool turnable = building->get_all_layouts() >= 2 && !square && building->can_rotate();
		const climate_bits cl = ignore_climates ? ALL_CLIMATES : building->get_allowed_climate_bits();
		factory_site_searcher_t searcher(welt, factory_desc_t::city);
		const koord first = searcher.find_place(city->get_pos(), size.x, size.y, cl);
		koord turned_site = koord::invalid;
		// The footprint with its sides swapped is tried if the upright one found no place, and
		// otherwise in half of the cases: 128 of the 256 values pass. If it finds a site, that one
		// is used.
		if(turnable && (first == koord::invalid || kelrand(256) <= 127)) {
			turned_site = searcher.find_place(city->get_pos(), size.y, size.x, cl);
		}
		const sint32 r = (sint32)kelrand(std::max<uint32>(1, building->get_all_layouts()));
		koord site;
		// The layout has to match the footprint that was searched: odd layouts are the turned
		// ones. A draw of 2 becomes 3 on a turned site and stays 2 on an upright one, where 3
		// would become 2. A square building can take any layout.
		if(turned_site != koord::invalid) {
			site = turned_site;
			rotation = r | 1;
		}
		else {
			site = first;
			rotation = square ? r : (r & 2);
		}
		if(!building->can_rotate()) {
			rotation = 0;
		}
		interrupt_check("factory_builder_t::build_link");
		grund_t *gr = site == koord::invalid ? nullptr : surface(welt, site);
		if(gr == nullptr) {
			// The map may have been turned above, so it has to be turned back on this way out as
			// well.
			turn_back(welt, turned, pos);
			return 0;
		}
		*pos = gr->get_pos();
	}

	dbg->message("factory_builder_t::build_link()", "Construction of %s at (%i,%i).", info->get_name(), pos->x, pos->y);
	interrupt_check("factory_builder_t::build_link");
	fabrik_t *fab = build_factory(parent, info, initial_prod_base, rotation, *pos, owner);
	interrupt_check("factory_builder_t::build_link");

	sint32 n = 1;
	// The limit lets a new consumer start with its first input only, while suppliers pass a number
	// far above their inputs to have all of them served. Each call adds the factories built below
	// it.
	for(sint32 i = 0; i < number_of_chains && i < (sint32)info->get_supplier_count(); i++) {
		n += build_chain_link(fab, info, i, owner);
	}
	// Turning back and redrawing are left to the call that started the chain, so they happen once,
	// after all suppliers stand.
	if(parent) {
		return n;
	}
	dbg->message("factory_builder_t::build_link()", "update karte");
	interrupt_check("factory_builder_t::build_link");
	// pos turns along, because increase_industry_density looks the new factory up by it
	// afterwards.
	turn_back(welt, turned, pos);
	welt->update_map();
	window_services().minimap_recalc();
	return n;
}


sint32 factory_builder_t::build_chain_link(const fabrik_t *our_fab, const factory_desc_t *info, sint32 supplier_nr,
	player_t *owner)
{
	karte_t *welt = karte_t::world;
	const uint16 timeline = welt->get_timeline_year_month();
	const factory_supplier_desc_t *supplier = info->get_supplier((uint16)supplier_nr);
	const goods_desc_t *goods = supplier ? supplier->get_input_type() : nullptr;
	// The test comes before the search for existing suppliers: if no factory that may be built
	// today makes the goods, existing ones are not linked either.
	if(goods == nullptr || count_producers(goods, timeline) == 0) {
		dbg->error("factory_builder_t::build_chain_link()", "No producer for %s found, chain incomplete!",
			goods ? goods->get_name() : "NULL");
		return 0;
	}
	const koord our_pos = our_fab->get_pos().get_2d();
	koord3d our_pos3d = our_fab->get_pos();
	// The number of suppliers the slot asks for. With 0 the number is open, and suppliers are
	// added until need is covered.
	const sint32 lcount = supplier->get_supplier_count();
	// In 64 bits: a slot factor times a base production of up to 2^24.
	sint64 need = (sint64)supplier->get_consumption() * our_fab->get_base_production();
	dbg->message("factory_builder_t::build_chain_link()", "supplier_count %i, lcount %i (need %lli of %s)",
		(int)info->get_supplier_count(), (int)lcount, (long long)need, goods->get_name());
	sint32 count = 0;

	std::vector<fabrik_t *> crossconnected;
	// Consumers of the cross-connected suppliers with their tally.
	std::vector<std::pair<fabrik_t *, sint32>> tally;
	const sint32 crossconnect = welt->get_settings().get_crossconnect_factories_percentage();

	// First the existing factories are asked. A consumption factor of 200 at a base production of
	// 50 gives a need of 10000; a supplier with 6000 to spare is linked and leaves 4000.
	for(fabrik_t *fab : welt->get_fab_list()) {
		if((lcount != 0 && count >= lcount) || (lcount == 0 && need < 1)) {
			break;
		}
		// Left out are the factory itself, factories at most 6 tiles away and those that already
		// deliver to ten or more places.
		if(fab == our_fab || manhattan(fab->get_pos().get_2d(), our_pos) <= 6 || fab->get_lieferziele().get_count() >= 10) {
			continue;
		}
		const factory_desc_t *desc = fab->get_desc();
		for(uint16 i = 0; i < desc->get_product_count(); i++) {
			const factory_product_desc_t *product = desc->get_product(i);
			if(product == nullptr || product->get_output_type() != goods) {
				continue;
			}
			sint64 spare = (sint64)product->get_factor() * fab->get_base_production();
			// Each present consumer is charged with its full consumption, even if others supply it
			// too. An output of 6000 with two consumers of 2500 each leaves 1000.
			for(const koord &consumer_pos : fab->get_lieferziele()) {
				if(spare < 1) {
					break;
				}
				const fabrik_t *consumer = fabrik_t::get_fab(consumer_pos);
				if(consumer == nullptr) {
					continue;
				}
				const factory_desc_t *cd = consumer->get_desc();
				for(uint16 j = 0; j < cd->get_supplier_count(); j++) {
					const factory_supplier_desc_t *cs = cd->get_supplier(j);
					if(cs && cs->get_input_type() == goods) {
						spare -= (sint64)cs->get_consumption() * consumer->get_base_production();
					}
				}
			}
			if(spare > 0) {
				fab->add_lieferziel(our_pos);
				dbg->message("factory_builder_t::build_chain_link()", "supplier %s can supply approx %lli of %s to us",
					desc->get_name(), (long long)spare, goods->get_name());
				need -= spare;
				count++;
			}
			else if((sint32)kelrand(100) < crossconnect) {
				crossconnected.push_back(fab);
				for(const koord &consumer_pos : fab->get_lieferziele()) {
					if(fabrik_t *consumer = fabrik_t::get_fab(consumer_pos)) {
						// The tally counts, for each consumer, how many of the shared suppliers
						// deliver to it. New suppliers will serve these consumers too.
						auto it = std::find_if(tally.begin(), tally.end(), [consumer](const auto &e) { return e.first == consumer; });
						if(it == tally.end()) {
							tally.push_back({ consumer, 1 });
						}
						else {
							it->second++;
						}
					}
				}
				count++;
			}
			// Only the first product slot with this goods is looked at, so a factory is linked
			// once at most.
			break;
		}
	}

	interrupt_check("factory_builder_t::build_chain_link");
	weighted_vector_tpl<const factory_desc_t *> producer;
	find_producer(producer, goods, timeline);
	if(producer.empty()) {
		dbg->error("factory_builder_t::build_chain_link()", "no producer for %s!", goods->get_name());
		// A factory that makes something gives up here; an end consumer goes on, so that its
		// shared suppliers are still linked below.
		if(info->get_product_count() > 0) {
			return 0;
		}
	}

	sint32 n = 0;
	std::vector<fabrik_t *> new_suppliers;
	if((lcount == 0 || count < lcount) && need > 0 && !producer.empty()) {
		sint32 retries = 25;
		bool ignore_climates = false;
		// Each round builds a supplier, strikes a producer off the list or uses up a retry. The
		// list is refilled only once, so the loop comes to an end.
		for(;;) {
			const factory_desc_t *desc = pick_any_weighted(producer);
			const building_desc_t *building = desc->get_building();
			const uint8 layouts = building->get_all_layouts();
			const sint32 r = (sint32)kelrand(layouts > 1 ? layouts - 1u : 0u);
			interrupt_check("factory_builder_t::build_chain_link");
			const koord size = building->get_size((uint8)r);
			koord3d site = find_random_construction_site(our_pos, distance, size, desc->get_placement(), building,
				ignore_climates, 20000);
			bool stop = false;
			if(site == koord3d::invalid) {
				// No site was found for this producer, so it is not drawn again. When the list
				// runs empty it is filled a second time with climates ignored, and when that is
				// used up as well, the search ends.
				producer.remove(desc);
				if(producer.empty()) {
					if(ignore_climates) {
						break;
					}
					ignore_climates = true;
					find_producer(producer, goods, timeline);
				}
				stop = retries < 1 || (lcount != 0 && count >= lcount);
			}
			else {
				interrupt_check("factory_builder_t::build_chain_link");
				dbg->message("factory_builder_t::build_chain_link()", "Try to built supplier %s at (%i,%i) r=%i for %s.",
					desc->get_name(), site.x, site.y, (int)r, info->get_name());
				// The supplier gets all its inputs served in turn, by recursion. Passing our
				// position as the parent links it to us and keeps the map from being turned.
				n += build_link(&our_pos3d, desc, -1, r, &site, owner, 10000, ignore_climates);
				interrupt_check("factory_builder_t::build_chain_link");
				count++;
				// For a city factory build_link has changed site, so this finds the factory where
				// it really stands. Null means that nothing was built there, which costs a retry.
				if(fabrik_t *built = fabrik_t::get_fab(site.get_2d())) {
					new_suppliers.push_back(built);
					// The supply is reckoned from the slot that makes the goods wanted; the first
					// slot is only the fallback.
					const factory_product_desc_t *product = built->get_desc()->get_product(0);
					for(uint16 i = 0; i < built->get_desc()->get_product_count(); i++) {
						const factory_product_desc_t *p = built->get_desc()->get_product(i);
						if(p && p->get_output_type() == goods) {
							product = p;
							break;
						}
					}
					const sint64 supply = product ? (sint64)product->get_factor() * built->get_base_production() : 0;
					dbg->message("factory_builder_t::build_chain_link()", "new supplier %s can supply approx %lli of %s to us",
						desc->get_name(), (long long)supply, goods->get_name());
					need -= supply;
					// A covered need ends the loop even below the wanted number of suppliers. A
					// need of 10000 takes three new suppliers of 4000 each: 6000, 2000, then
					// -2000.
					stop = retries < 1 || (lcount != 0 && count >= lcount) || need < 1;
				}
				else {
					dbg->message("factory_builder_t::build_chain_link()", "Failed to build at %s", site.get_str());
					retries--;
					stop = retries < 1 || (lcount != 0 && count >= lcount);
				}
			}
			if(stop) {
				break;
			}
		}
	}

	for(fabrik_t *fab : crossconnected) {
		fab->add_lieferziel(our_pos);
	}
	// The new suppliers also deliver to the consumers that now share their old suppliers with us,
	// which makes up for what we draw from them.
	for(fabrik_t *built : new_suppliers) {
		for(size_t i = 0; i < tally.size();) {
			built->add_lieferziel(tally[i].first->get_pos().get_2d());
			tally[i].first->add_supplier(built->get_pos().get_2d());
			// An entry goes when its tally falls below 0, so a tally of 1 lasts for two new
			// suppliers: 0 after the first, -1 after the second. After erasing, i stays, since the
			// next entry has moved into its place.
			if(--tally[i].second < 0) {
				tally.erase(tally.begin() + (std::ptrdiff_t)i);
			}
			else {
				i++;
			}
		}
	}
	interrupt_check("factory_builder_t::build_chain_link");
	return n;
}


sint32 factory_builder_t::increase_industry_density(bool tell_me)
{
	karte_t *welt = karte_t::world;
	const uint16 timeline = welt->get_timeline_year_month();
	player_t *pub = welt->get_public_player();
	sint32 total = 0;

	// An end consumer whose later inputs have no supplier yet gets them first.
	fabrik_t *last = nullptr;
	// Only the first end consumer in the world's list is considered.
	for(fabrik_t *fab : welt->get_fab_list()) {
		if(fab->get_desc()->is_consumer_only()) {
			last = fab;
			break;
		}
	}
	if(last && last->get_desc()->get_supplier_count() > 0) {
		const factory_desc_t *desc = last->get_desc();
		// Becomes the index after the last input that has a supplier. With three inputs of which
		// only the second is supplied, k is 2 and work starts at the third; the first is not taken
		// up again.
		sint32 k = 0;
		for(uint16 i = 0; i < desc->get_supplier_count(); i++) {
			const factory_supplier_desc_t *s = desc->get_supplier(i);
			const goods_desc_t *goods = s ? s->get_input_type() : nullptr;
			for(const koord &sup : last->get_suppliers()) {
				const fabrik_t *f = fabrik_t::get_fab(sup);
				if(f && goods && f->get_desc()->is_producer_of(goods)) {
					k = i + 1;
					break;
				}
			}
		}
		if(k < (sint32)desc->get_supplier_count()) {
			const uint32 suppliers_before = last->get_suppliers().get_count();
			// The turn has to happen here, because the suppliers are built with a parent and
			// build_link then leaves the map alone.
			const sint32 turned = turn_until_saveable(welt, desc, nullptr, last->get_rotation());
			// Goes on to the next input until one brings a new supplier, so a call normally
			// extends the chain by one input. The supplier count is compared and not total, as
			// linking an existing factory builds nothing.
			for(; k < (sint32)desc->get_supplier_count() && last->get_suppliers().get_count() == suppliers_before; k++) {
				total += build_chain_link(last, desc, k, pub);
			}
			turn_back(welt, turned, nullptr);
			welt->update_map();
			window_services().minimap_recalc();
			if(last->get_suppliers().get_count() != suppliers_before) {
				dbg->message("factory_builder_t::increase_industry_density()", "added ware %i to factory %s", (int)k,
					desc->get_name());
				if(tell_me) {
					post_chain_message(welt, "Factory chain extended\nfor %s near\n%s built with\n%i factories.", desc,
						nearest_city_name(welt, last->get_pos().get_2d()), total, last->get_pos().get_2d());
				}
				return total;
			}
		}
	}

	// A new chain: a power plant while electricity is short, else a consumer.
	sint32 electric = 0, other = 1;
	for(const fabrik_t *fab : welt->get_fab_list()) {
		if(fab->get_desc()->is_electricity_producer()) {
			electric += (sint32)(fab->get_scaled_electric_demand() >> 10);
		}
		else {
			other += (sint32)(fab->get_scaled_electric_demand() >> 10);
		}
	}
	// Multiplied in 64 bits, as the sum times 1000 could overflow 32. With 300 against 1000 the
	// result is 300, and a setting of 300 or more puts a power plant first.
	const sint32 promille = (sint32)((sint64)electric * 1000 / other);
	dbg->message("factory_builder_t::increase_industry_density()", "production of electricity/total production is %i/%i (%i o/oo)",
		(int)electric, (int)other, (int)promille);
	const bool power_first = welt->get_settings().get_electric_promille() >= promille;

	// If no power plant can be placed, the second round tries the other consumers.
	for(int kind = power_first ? 0 : 1; kind < 2; kind++) {
		const bool power = kind == 0;
		bool ignore_climates = false;
		for(sint32 tries = 20; tries > 0; tries--) {
			const factory_desc_t *consumer = get_random_consumer(power, ALL_CLIMATES, timeline);
			if(consumer == nullptr || (consumer->get_placement() == factory_desc_t::city && welt->get_cities().empty())) {
				continue;
			}
			const building_desc_t *building = consumer->get_building();
			const sint32 r = (sint32)kelrand(std::max<uint32>(1, building->get_all_layouts()));
			const koord size = building->get_size((uint8)r);
			koord centre;
			sint32 radius;
			uint32 iterations;
			// A city factory is searched around the middle of a randomly drawn city: limits of
			// (10, 10) and (50, 30) give the centre (30, 20) and a radius of 20. Others are
			// searched over the whole map.
			if(consumer->get_placement() == factory_desc_t::city) {
				const stadt_t *city = pick_any_weighted(welt->get_cities());
				const koord nw = city->get_pos_nw(), se = city->get_pos_se();
				centre = koord((sint16)(nw.x / 2 + se.x / 2), (sint16)(nw.y / 2 + se.y / 2));
				radius = std::max(se.x - nw.x, se.y - nw.y) / 2;
				iterations = 1000;
			}
			else {
				centre = koord((sint16)(welt->get_size().x / 2), (sint16)(welt->get_size().y / 2));
				radius = welt->get_size_max() / 2;
				iterations = 10000;
			}
			koord3d site = find_random_construction_site(centre, radius, size, consumer->get_placement(), building,
				ignore_climates, iterations);
			if(site != koord3d::invalid) {
				// Only the first input is supplied now. Later calls find this consumer short of
				// suppliers, if it is the first in the list, and add the rest.
				total += build_link(nullptr, consumer, -1, r, &site, pub, 1, ignore_climates);
				// Nothing was built, for instance because the city had no room, so another
				// consumer is drawn.
				if(total == 0) {
					continue;
				}
				if(tell_me) {
					// A factory without target cities, such as one of level 0, is reported as near
					// nowhere.
					const fabrik_t *fab = fabrik_t::get_fab(site.get_2d());
					const char *near = fab && !fab->get_target_cities().empty() ? fab->get_target_cities()[0]->get_name()
						: translator::translate("nowhere");
					post_chain_message(welt, "New factory chain\nfor %s near\n%s built with\n%i factories.", consumer, near,
						total, site.get_2d());
				}
				return total;
			}
			// The last try failed with climates respected, so the count starts afresh without
			// them. The loop's own step lowers 20 at once, which leaves 19 more tries.
			if(tries == 1 && !ignore_climates) {
				ignore_climates = true;
				tries = 20;
			}
		}
	}
	dbg->warning("factory_builder_t::increase_industry_density()", "No suitable city industry found => pak missing something?");
	return 0;
}


void factory_builder_t::distribute_attractions(sint32 count)
{
	karte_t *welt = karte_t::world;
	const uint16 timeline = welt->get_timeline_year_month();
	const hausbauer_t::building_list_t *list = hausbauer_t::get_list(building_desc_t::attraction_land);
	// A trial draw, which ends the work early if it yields no attraction for the current date.
	if(count <= 0 || list == nullptr || hausbauer_t::get_random_desc(*list, timeline, true, temperate_climate) == nullptr) {
		return;
	}
	printf("Distributing %i tourist attractions ...\n", (int)count);
	// A budget of draws, not of sites. With count 10 there are 40, refilled after each success, so
	// the loop ends after 40 draws in a row without a placed building.
	sint32 attempts = 4 * count;
	for(sint32 placed = 0; placed < count;) {
		const building_desc_t *desc = nullptr;
		koord pos;
		while(attempts > 0) {
			pos = koord::koord_random((uint16)welt->get_size().x, (uint16)welt->get_size().y);
			desc = hausbauer_t::get_random_desc(*list, timeline, true, (climate)kelrand(8));
			attempts--;
			if(desc && !desc->is_future(timeline)) {
				break;
			}
			desc = nullptr;
		}
		if(desc == nullptr) {
			break;
		}
		const uint8 layouts = desc->get_all_layouts();
		const sint32 rotation = (sint32)kelrand(layouts > 1 ? layouts - 1u : 0u);
		const koord size = desc->get_size((uint8)rotation);
		// The iteration limit is set so high that the area decides: radius 20 allows 1681 squares
		// divided by the footprint, plus one. Climates are respected, unlike in the later tries
		// for factories.
		const koord3d site = find_random_construction_site(pos, 20, size, factory_desc_t::land, desc, false, 0x0FFFFFFF);
		if(site != koord3d::invalid) {
			hausbauer_t::build(welt->get_public_player(), site, rotation, desc);
			attempts = 4 * count;
			placed++;
		}
	}
	// The map is refreshed once at the end instead of after each building.
	welt->update_map();
	window_services().minimap_recalc();
}

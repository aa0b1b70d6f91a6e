// Creating a new world and enlarging the map: noise heights, grounds,
// smoothing, lakes, climates and beaches.

#include "kelworld.h"
#include "kelseason.h"

#include <string.h>

#include <utility>
#include <vector>

#include "kelcity.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelloadingscreen.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "keltool.h"
#include "obj/baum.h"
#include "descriptor/groundobj_desc.h"
#include "obj/groundobj.h"
#include "obj/leitung2.h"
#include "obj/zeiger.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "dataobj/environment.h"
#include "dataobj/height_map.h"
#include "dataobj/powernet.h"
#include "dataobj/translator.h"
#include "descriptor/ground_desc.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph.h"
#include "display/viewport.h"
#include "network/network.h"
#include "ifc/window_services.h"
#include "player/kelplay.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "vehicle/movingobj.h"
#include "vehicle/private_car.h"


namespace {

// The noise height at noise coordinates (x, y). A mountain height far
// outside the sensible range gives the extreme heights instead of an
// overflowing conversion.
sint8 noise_height(const settings_t *s, sint32 x, sint32 y)
{
	const double n = perlin_noise_2D((double)(x + s->get_origin_x()), (double)(y + s->get_origin_y()), s->get_map_roughness());
	double v = n * s->get_max_mountain_height();
	if(!(v > -2048.0)) {
		v = -2048.0;
	}
	else if(v > 2032.0) {
		v = 2032.0;
	}
	const sint32 h = (sint32)v / 16;
	return (sint8)(h < -128 ? -128 : (h > 127 ? 127 : h));
}

// The first column of row y that the climate and beach passes visit after
// enlarging a map of old_x x old_y tiles: only a strip along the old east
// edge of the old rows is done again.
sint16 strip_start(int old_x, int old_y, int y, int strip)
{
	if(y < old_y - strip) {
		return (sint16)(old_x <= strip ? 0 : old_x - strip);
	}
	return 0;
}

const uint8 corner_weight[4] = { 1, 3, 9, 27 };

// The walk of karte_t::can_flood_to_depth over arrays whose visited marks
// are -1 where the walk may go. Every tile entered is marked 0 in stage and
// visited; touched, when given, receives each such tile with its stage
// entry from before, so that a caller can undo or reset just those.
bool flood_walk(const karte_t &w, koord k, sint8 h, sint8 *stage, sint8 *visited, sint8 *from,
	std::vector<std::pair<uint32, sint8>> *touched)
{
	const sint32 width = w.get_size().x;
	const uint32 start = (uint32)(k.y * width + k.x);
	if(touched) {
		touched->push_back({ start, stage[start] });
	}
	stage[start] = 0;
	visited[start] = 0;
	bool result = true;

	// Each visited tile keeps the index of the neighbour it tries next, so
	// the walk needs no stack.
	koord cur = k;
	for(;;) {
		sint8 &next = visited[(size_t)cur.y * width + cur.x];
		bool entered = false;
		while(next < 8) {
			const koord nk = cur + koord::neighbours[next];
			if(!w.is_within_limits(nk)) {
				result = false;
				next++;
				continue;
			}
			const uint32 ni = (uint32)(nk.y * width + nk.x);
			const grund_t *gr = visited[ni] == -1 && w.get_water_hgt_nocheck(nk) < h ? w.access_nocheck(nk)->get_kartenboden() : nullptr;
			if(gr && gr->get_hoehe() < h) {
				if(touched) {
					touched->push_back({ ni, stage[ni] });
				}
				from[ni] = next;
				stage[ni] = 0;
				visited[ni] = 0;
				cur = nk;
				entered = true;
				break;
			}
			next++;
		}
		if(entered) {
			continue;
		}
		// Every side of the start is tried: a basin may reach the edge
		// through any of them.
		if(cur == k) {
			break;
		}
		cur = cur - koord::neighbours[from[(size_t)cur.y * width + cur.x]];
	}
	return result;
}


} // namespace


// --- noise heights -------------------------------------------------------------

sint8 karte_t::perlin_hoehe(const settings_t *sets, koord k, koord size)
{
	switch(sets->get_rotation()) {
		case 1: return noise_height(sets, k.y, size.x - k.x);
		case 2: return noise_height(sets, size.x - k.x, size.y - k.y);
		case 3: return noise_height(sets, size.y - k.y, k.x);
		default: return noise_height(sets, k.x, k.y);
	}
}


void karte_t::perlin_hoehe_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	const settings_t *sets = creation_settings;
	for(sint16 y = y_min; y < y_max; y++) {
		for(sint16 x = x_min; x < x_max; x++) {
			sint8 h;
			switch(sets->get_rotation()) {
				case 1: h = noise_height(sets, y, -x); break;
				case 2: h = noise_height(sets, -x, -y); break;
				case 3: h = noise_height(sets, -y, x); break;
				default: h = noise_height(sets, x, y); break;
			}
			set_grid_hgt(koord(x, y), h);
		}
	}
}


// --- grounds ---------------------------------------------------------------------

void karte_t::create_grounds_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	for(sint16 y = y_min; y < y_max; y++) {
		for(sint16 x = x_min; x < x_max; x++) {
			const koord k(x, y);
			const sint8 low = min_hgt_nocheck(k);
			const sint8 w = get_water_hgt_nocheck(k);
			access_nocheck(k)->kartenboden_setzen(new boden_t(koord3d(k, low > w ? low : w), slope_t::flat));
		}
	}
}


void karte_t::cleanup_grounds_loop(sint16 x_min, sint16 x_max, sint16 y_min, sint16 y_max)
{
	for(sint16 y = y_min; y < y_max; y++) {
		for(sint16 x = x_min; x < x_max; x++) {
			const koord k(x, y);
			planquadrat_t *square = access_nocheck(k);
			// South-west, south-east, north-east, north-west.
			sint16 c[4] = {
				lookup_hgt_nocheck(koord(x, (sint16)(y + 1))),
				lookup_hgt_nocheck(koord((sint16)(x + 1), (sint16)(y + 1))),
				lookup_hgt_nocheck(koord((sint16)(x + 1), y)),
				lookup_hgt_nocheck(k)
			};
			sint16 m = c[0];
			for(sint16 v : c) {
				m = v < m ? v : m;
			}
			const sint16 w = get_water_hgt_nocheck(k);
			if(m < w) {
				// Corners under the water lie on its surface.
				for(sint16 &v : c) {
					v = v > w ? v : w;
				}
				m = w;
			}
			uint8 s = 0;
			bool above = false;
			for(int i = 0; i < 4; i++) {
				s = (uint8)(s + (c[i] - m) * corner_weight[i]);
				above |= c[i] > w;
			}

			grund_t *gr = square->get_kartenboden();
			gr->set_pos(koord3d(k, (sint8)m));
			if(!gr->is_water() && !above) {
				square->kartenboden_setzen(new wasser_t(koord3d(k, (sint8)m)));
			}
			else if(gr->is_water() && above) {
				square->kartenboden_setzen(new boden_t(koord3d(k, (sint8)m), s));
			}
			else {
				gr->set_grund_hang(s);
			}
			if(above) {
				set_water_hgt(k, (sint8)(groundwater - 4));
			}
		}
	}
}


void karte_t::cleanup_karte(int old_x, int old_y)
{
	const sint32 gw = cached_grid_size.x + 1;
	const sint32 gh = cached_grid_size.y + 1;
	const std::vector<sint8> copy(grid_hgts, grid_hgts + (size_t)gw * (size_t)gh);

	// Raising every point by one and lowering it again leaves no point
	// lower than a step below its neighbours.
	for(sint32 y = 0; y < gh; y++) {
		for(sint32 x = y < old_y ? old_x : 0; x < gw; x++) {
			const sint16 h = (sint16)(copy[(size_t)y * gw + x] + 1);
			raise_grid_to((sint16)x, (sint16)y, (sint8)(h > 127 ? 127 : h));
		}
	}
	for(sint32 y = 0; y < gh; y++) {
		for(sint32 x = y < old_y ? old_x : 0; x < gw; x++) {
			sint8 &h = grid_hgts[(size_t)y * gw + x];
			if(h > -128) {
				h--;
			}
		}
	}

	if(old_x > 0 || old_y > 0) {
		cleanup_grounds_loop(0, cached_grid_size.x, (sint16)old_y, cached_grid_size.y);
		cleanup_grounds_loop((sint16)old_x, cached_grid_size.x, 0, (sint16)old_y);
	}
	else {
		// A band replaces grounds its neighbour's water images look at, so
		// each column chunk waits for the band above.
		world_xy_loop(&karte_t::cleanup_grounds_loop, XY_LOOP_CHAINED);
	}
}


// --- lakes ---------------------------------------------------------------------

bool karte_t::can_flood_to_depth(koord k, sint8 h, sint8 *stage, sint8 *visited) const
{
	if(k == koord::invalid || !is_within_limits(k) || h < groundwater - 3) {
		return false;
	}
	const size_t n = (size_t)cached_grid_size.x * (size_t)cached_grid_size.y;
	std::vector<sint8> from(n, -1);
	std::vector<sint8> own;
	if(visited == nullptr) {
		own.assign(n, -1);
		visited = own.data();
	}
	else {
		memset(visited, -1, n);
	}
	return flood_walk(*this, k, h, stage, visited, from.data(), nullptr);
}


void karte_t::flood_to_depth(sint8 h, const sint8 *stage)
{
	const sint32 w = cached_grid_size.x;
	for(sint16 y = 0; y < cached_grid_size.y; y++) {
		for(sint16 x = 0; x < cached_grid_size.x; x++) {
			if(stage[(size_t)y * w + x] != -1) {
				set_water_hgt(koord(x, y), h);
			}
		}
	}
}


void karte_t::create_lakes(int old_x, int old_y)
{
	if(old_x > 0 || old_y > 0) {
		return;
	}
	const sint32 w = cached_grid_size.x;
	const sint32 hgt = cached_grid_size.y;
	const size_t n = (size_t)w * (size_t)hgt;
	std::vector<uint8> lake_allowed(n, 1);
	std::vector<sint8> stage(n), local_stage(n, -1), from(n, -1);
	// The tiles the last walk entered, with their stage before it.
	std::vector<std::pair<uint32, sint8>> touched;

	const sint16 gw = groundwater;
	if(gw + 8 <= 127) {
		for(sint16 h = (sint16)(gw + 1); h < gw + 8; h++) {
			std::fill(stage.begin(), stage.end(), (sint8)-1);
			if(hgt < 3) {
				break;
			}
			bool found = false;
			for(sint32 y = 1; y < hgt - 1; y++) {
				for(sint32 x = 1; x < w - 1; x++) {
					const size_t i = (size_t)y * w + x;
					if(!lake_allowed[i] || stage[i] == 0) {
						continue;
					}
					const koord k((sint16)x, (sint16)y);
					const sint8 corner = lookup_hgt_nocheck(k);
					const sint8 water = get_water_hgt_nocheck(k);
					const sint16 m = corner > water ? corner : water;
					if(m > gw + 8) {
						lake_allowed[i] = 0;
					}
					else if(m < h) {
						touched.clear();
						if(flood_walk(*this, k, (sint8)h, stage.data(), local_stage.data(), from.data(), &touched)) {
							found = true;
						}
						else {
							// Whatever this walk reached drains over the edge at
							// this and every higher level.
							for(const auto &t : touched) {
								stage[t.first] = t.second;
								const sint32 yy = (sint32)(t.first / (uint32)w);
								const sint32 xx = (sint32)(t.first % (uint32)w);
								if(yy >= 1 && yy < hgt - 1 && xx < w - 1) {
									lake_allowed[t.first] = 0;
								}
							}
						}
						for(const auto &t : touched) {
							local_stage[t.first] = -1;
						}
					}
				}
			}
			if(!found) {
				break;
			}
			flood_to_depth((sint8)h, stage.data());
		}
	}

	for(size_t i = 0; i < n; i++) {
		plan[i].correct_water();
	}
}


// --- beaches -------------------------------------------------------------------

void karte_t::create_beaches(int old_x, int old_y)
{
	const sint16 sx = cached_grid_size.x;
	const sint16 sy = cached_grid_size.y;
	const uint8 land_climate = height_to_climate[1] & 7;

	auto wet = [this](koord k) {
		const planquadrat_t *square = access(k);
		const grund_t *gr = square ? square->get_kartenboden() : nullptr;
		return gr == nullptr || gr->is_water();
	};
	auto set_low_bits = [](planquadrat_t *square, uint8 cl) {
		square->set_climate_data((uint8)((square->get_climate_data() & 0xF8) | cl));
	};

	// Small water patches at the sea level become beach.
	for(sint16 y = 0; y < sy; y++) {
		for(sint16 x = strip_start(old_x, old_y, y, 19); x < sx; x++) {
			const koord k(x, y);
			planquadrat_t *square = access_nocheck(k);
			grund_t *gr = square->get_kartenboden();
			if(!gr || !gr->is_water() || gr->get_hoehe() != groundwater || gr->obj_liste().kann_alle_entfernen(nullptr, 0) != nullptr) {
				continue;
			}
			bool w[8];
			for(int i = 0; i < 8; i++) {
				w[i] = wet(k + koord::neighbours[i]);
			}
			int score = 0;
			for(int i = 0; i < 8; i++) {
				if(w[i]) {
					score += 1 + ((w[(i + 3) & 7] || w[(i + 4) & 7] || w[(i + 5) & 7]) ? 1 : 0);
				}
			}
			if(score < 4) {
				set_water_hgt(k, (sint8)(groundwater - 1));
				raise_grid_to(x, y, groundwater);
				raise_grid_to((sint16)(x + 1), y, groundwater);
				raise_grid_to(x, (sint16)(y + 1), groundwater);
				raise_grid_to((sint16)(x + 1), (sint16)(y + 1), groundwater);
				square->correct_water();
				set_low_bits(square, desert_climate);
			}
		}
	}

	// A point of land in the water keeps the climate of the low land.
	for(sint16 y = 0; y < sy; y++) {
		for(sint16 x = strip_start(old_x, old_y, y, 19); x < sx; x++) {
			const koord k(x, y);
			planquadrat_t *square = access_nocheck(k);
			const grund_t *gr = square->get_kartenboden();
			if(!gr || gr->is_water() || gr->get_hoehe() != groundwater) {
				continue;
			}
			int count = 0;
			for(const koord &d : koord::neighbours) {
				count += wet(k + d) ? 1 : 0;
			}
			if(count > 3) {
				set_low_bits(square, land_climate);
			}
		}
	}

	// Desert stays only where it borders water or other desert.
	static const uint8 triples[4][3] = { { 1, 2, 3 }, { 3, 4, 5 }, { 5, 6, 7 }, { 7, 0, 1 } };
	for(sint16 y = 0; y < sy; y++) {
		for(sint16 x = strip_start(old_x, old_y, y, 19); x < sx; x++) {
			const koord k(x, y);
			planquadrat_t *square = access_nocheck(k);
			if(square->get_climate() != desert_climate) {
				continue;
			}
			uint8 cl[8];
			for(int i = 0; i < 8; i++) {
				cl[i] = (uint8)access_nocheck(get_closest_coordinate(k + koord::neighbours[i]))->get_climate();
			}
			bool keep = false;
			for(const auto &t : triples) {
				uint8 hi = cl[t[0]];
				uint8 lo = cl[t[0]];
				for(uint8 i : t) {
					hi = cl[i] > hi ? cl[i] : hi;
					lo = cl[i] < lo ? cl[i] : lo;
				}
				keep |= hi == desert_climate && lo < 2;
			}
			if(!keep) {
				set_low_bits(square, land_climate);
			}
		}
	}
}


// --- ground objects and animals of new land -------------------------------------

namespace {

// Scatters static ground objects over the land that is new since the map
// measured old_x * old_y tiles. Tiles are visited row by row and every
// attempt draws a new countdown, so that the same map number gives the same
// objects everywhere.
void distribute_groundobjs(karte_t &welt, sint16 old_x, sint16 old_y)
{
	const uint32 p = env_t::ground_object_probability;
	if(p == 0) {
		return;
	}
	dbg->message("karte_t::distribute_groundobjs_cities()", "distributing groundobjs");
	const koord size = welt.get_size();
	sint32 countdown = (sint32)kelrand(2 * p - 1);
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = y < old_y ? old_x : 0; x < size.x; x++) {
			const koord k(x, y);
			grund_t *gr = welt.access_nocheck(k)->get_kartenboden();
			if(!gr || gr->get_typ() != grund_t::boden || gr->hat_wege()) {
				continue;
			}
			if(countdown > 0) {
				countdown--;
				continue;
			}
			// Next to water only the kinds of the shore.
			climate_bits cl = (climate_bits)(1u << welt.get_climate(k));
			for(const koord &d : koord::neighbours) {
				if(welt.is_within_limits(k + d) && welt.get_climate(k + d) == water_climate) {
					cl = (climate_bits)(1u << water_climate);
					break;
				}
			}
			const groundobj_desc_t *desc = groundobj_t::random_groundobj_for_climate(cl, gr->get_grund_hang());
			countdown = (sint32)kelrand(2 * p - 1);
			if(desc) {
				gr->obj_add(new groundobj_t(gr->get_pos(), desc));
			}
		}
	}
}


// Sets wandering animals on the new land, never on the map's border ring
// nor on a tile that holds anything. Unlike the ground objects, a new
// countdown is drawn only when an animal was placed.
void distribute_movingobjs(karte_t &welt, sint16 old_x, sint16 old_y)
{
	const uint32 q = env_t::moving_object_probability;
	if(q == 0) {
		return;
	}
	dbg->message("karte_t::distribute_groundobjs_cities()", "distributing movingobjs");
	const bool water_animals = movingobj_t::random_movingobj_for_climate(water_climate) != nullptr;
	const koord size = welt.get_size();
	sint32 countdown = (sint32)kelrand(2 * q);
	if(size.y <= 2) {
		return;
	}
	for(sint16 y = 1; y < size.y - 1; y++) {
		for(sint16 x = y < old_y ? old_x : 1; x < size.x - 1; x++) {
			const koord k(x, y);
			grund_t *gr = welt.access_nocheck(k)->get_kartenboden();
			if(!gr || gr->obj_count() != 0) {
				continue;
			}
			const bool land = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat;
			if(!land && !(water_animals && gr->is_water())) {
				continue;
			}
			if(countdown > 0) {
				countdown--;
				continue;
			}
			const groundobj_desc_t *desc = movingobj_t::random_movingobj_for_climate(welt.get_climate(k));
			if(desc && (desc->get_waytype() != water_wt || gr->get_hoehe() <= welt.get_water_hgt(k))) {
				if(desc->get_speed() != 0) {
					countdown = (sint32)kelrand(2 * q);
					gr->obj_add(new movingobj_t(gr->get_pos(), desc));
				}
				else {
					countdown--;
				}
			}
			else {
				countdown--;
			}
		}
	}
}

} // namespace


// --- enlarging -----------------------------------------------------------------

void karte_t::enlarge_map(const settings_t *sets, const sint8 *h_field)
{
	const sint16 old_x = cached_grid_size.x;
	const sint16 old_y = cached_grid_size.y;
	const sint32 new_x = sets->get_size_x();
	const sint32 new_y = sets->get_size_y();
	if(new_x < old_x || new_y < old_y || new_x < 1 || new_y < 1 || new_x > 32766 || new_y > 32766) {
		dbg->fatal("karte_t::enlarge_map()", "cannot change the map from %i x %i to %i x %i", old_x, old_y, new_x, new_y);
	}
	const bool new_world = old_x == 0 && old_y == 0;
	// Trees following their block of the season table keep their season.
	season_squares_t::the_table().forget(this);
	creation_settings = sets;
	creation_old_x = old_x;
	creation_old_y = old_y;

	// The minimap paints nothing while the squares are made and starts
	// again on the grown map when this is done, on every way out.
	struct minimap_pause_t
	{
		minimap_pause_t() { window_services().minimap_enlarging(false); }
		~minimap_pause_t() { window_services().minimap_enlarging(true); }
	} minimap_pause;

	if(old_y >= 1 && new_y != old_y) {
		grund_t::enlarge_map((sint16)new_x, (sint16)new_y);
	}

	const size_t tiles = (size_t)new_x * (size_t)new_y;
	const size_t corners = (size_t)(new_x + 1) * (size_t)(new_y + 1);
	planquadrat_t *new_plan = new planquadrat_t[tiles];
	sint8 *new_grid = new sint8[corners];
	sint8 *new_water = new sint8[tiles];
	memset(new_grid, groundwater, corners);
	memset(new_water, groundwater, tiles);
	settings.set_size(new_x, new_y);
	intr_disable();

	if(!new_world) {
		if(is_display_init()) {
			display_show_pointer(false);
		}
		for(sint32 y = 0; y < old_y; y++) {
			for(sint32 x = 0; x < old_x; x++) {
				swap(new_plan[(size_t)y * new_x + x], plan[(size_t)y * old_x + x]);
				new_water[(size_t)y * new_x + x] = water_hgts[(size_t)y * old_x + x];
			}
		}
		planquadrat_t::haltlist_changes++;
		for(sint32 y = 0; y <= old_y; y++) {
			for(sint32 x = 0; x <= old_x; x++) {
				new_grid[(size_t)y * (new_x + 1) + x] = grid_hgts[(size_t)y * (old_x + 1) + x];
			}
		}
	}

	const sint32 cities = sets->get_city_count();
	const uint32 max_progress = new_world
		? (uint32)(sets->get_factory_count() + 4 * cities + 16)
		: (uint32)(4 * (sint32)city_list.get_count() + 2 * cities + 16);
	loadingscreen_t ls(translator::translate(new_world ? "Init map ..." : "enlarge map"), max_progress, true, true);

	delete[] plan;
	delete[] grid_hgts;
	delete[] water_hgts;
	plan = new_plan;
	grid_hgts = new_grid;
	water_hgts = new_water;
	cached_grid_size = koord((sint16)new_x, (sint16)new_y);
	cached_size = koord((sint16)(new_x - 1), (sint16)(new_y - 1));
	cached_size_max = new_x > new_y ? new_x : new_y;
	if(new_world) {
		max_height = groundwater;
		min_height = groundwater;
	}

	// Only the noise seed changes; the synchronised generator goes on.
	setkelrand(0xFFFFFFFFu, (uint32)sets->get_map_number());
	clear_random_mode(0xFF);
	set_random_mode(ENLARGING_RANDOM);

	// Heights.
	if(new_world && sets->get_heightfield()[0] != 0 && h_field) {
		for(sint32 y = 0; y < new_y; y++) {
			for(sint32 x = 0; x < new_x; x++) {
				const sint16 v = (sint16)(h_field[(size_t)y * new_x + x] + 1);
				set_grid_hgt(koord((sint16)x, (sint16)y), (sint8)(v > 127 ? 127 : v));
			}
			set_grid_hgt(koord((sint16)new_x, (sint16)y), lookup_hgt_nocheck(koord((sint16)(new_x - 1), (sint16)y)));
		}
		for(sint32 x = 0; x <= new_x; x++) {
			set_grid_hgt(koord((sint16)x, (sint16)new_y), lookup_hgt_nocheck(koord((sint16)x, (sint16)(new_y - 1))));
		}
		ls.set_progress(2);
	}
	else {
		const bool precompute = sets->get_rotation() == 0 && sets->get_origin_x() == 0 && sets->get_origin_y() == 0;
		if(precompute) {
			init_perlin_map(new_x, new_y);
		}
		if(new_world) {
			world_xy_loop(&karte_t::perlin_hoehe_loop, XY_LOOP_GRID);
			ls.set_progress(2);
		}
		else {
			for(sint32 y = 0; y <= new_y; y++) {
				for(sint32 x = y <= old_y ? old_x + 1 : 0; x <= new_x; x++) {
					sint8 h;
					switch(sets->get_rotation()) {
						case 1: h = noise_height(sets, y, old_x - x); break;
						case 2: h = noise_height(sets, old_x - x, old_y - y); break;
						case 3: h = noise_height(sets, old_y - y, x); break;
						default: h = noise_height(sets, x, y); break;
					}
					set_grid_hgt(koord((sint16)x, (sint16)y), h);
				}
				ls.set_progress((uint32)(y * 16 / new_y));
			}
		}
		if(precompute) {
			exit_perlin_map();
		}
	}

	// Grounds.
	if(new_world) {
		// A new ground's image looks at the grounds up to five squares north
		// and west of it: each chunk waits for the chunk above and the one
		// before it, so that those stand as on one thread.
		world_xy_loop(&karte_t::create_grounds_loop, XY_LOOP_CHAINED | XY_LOOP_SHORT_BANDS);
		ls.set_progress(10);
	}
	else {
		// The new land starts level with the old border.
		for(sint16 x = 0; x < old_x; x++) {
			const grund_t *gr = access_nocheck(koord(x, (sint16)(old_y - 1)))->get_kartenboden();
			if(gr && !gr->is_water()) {
				const sint8 h = (sint8)(gr->get_hoehe() + gr->get_grund_hang() % 3);
				raise_grid_to(x, (sint16)(old_y + 1), h);
				lower_grid_to(x, (sint16)(old_y + 1), h);
			}
		}
		for(sint16 y = 0; y < old_y; y++) {
			const grund_t *gr = access_nocheck(koord((sint16)(old_x - 1), y))->get_kartenboden();
			if(gr && !gr->is_water()) {
				const sint8 h = (sint8)(gr->get_hoehe() + (gr->get_grund_hang() / 9) % 3);
				raise_grid_to((sint16)(old_x + 1), y, h);
				lower_grid_to((sint16)(old_x + 1), y, h);
			}
		}
		if(const grund_t *gr = access_nocheck(koord((sint16)(old_x - 1), (sint16)(old_y - 1)))->get_kartenboden()) {
			if(!gr->is_water()) {
				const sint8 h = (sint8)(gr->get_hoehe() + (gr->get_grund_hang() / 3) % 3);
				raise_grid_to((sint16)(old_x + 1), (sint16)(old_y + 1), h);
				lower_grid_to((sint16)(old_x + 1), (sint16)(old_y + 1), h);
			}
		}
		create_grounds_loop(old_x, (sint16)new_x, 0, old_y);
		create_grounds_loop(0, (sint16)new_x, old_y, (sint16)new_y);
	}

	for(sint32 y = 0; y < new_y; y++) {
		for(sint32 x = y < old_y ? old_x : 0; x < new_x; x++) {
			const sint8 h = access_nocheck(koord((sint16)x, (sint16)y))->get_kartenboden()->get_hoehe();
			max_height = h > max_height ? h : max_height;
			min_height = h < min_height ? h : min_height;
		}
	}

	if(new_world) {
		ls.set_progress(11);
	}
	cleanup_karte(old_x, old_y);
	if(new_world) {
		ls.set_progress(12);
	}

	if(sets->get_lakes()) {
		create_lakes(old_x, old_y);
	}
	if(new_world) {
		ls.set_progress(13);
	}

	for(sint32 y = 0; y < new_y; y++) {
		for(sint32 x = strip_start(old_x, old_y, y, 19); x < new_x; x++) {
			calc_climate(koord((sint16)x, (sint16)y), false);
		}
	}
	if(new_world) {
		ls.set_progress(14);
	}

	create_beaches(old_x, old_y);

	if(new_world) {
		ls.set_progress(15);
		recalc_all_transitions();
		ls.set_progress(16);
	}
	else {
		for(sint32 y = 0; y < new_y; y++) {
			for(sint32 x = strip_start(old_x, old_y, y, 20); x < new_x; x++) {
				recalc_transitions(koord((sint16)x, (sint16)y));
			}
		}
		// The old grounds along the seam see their new neighbours.
		for(sint32 y = 0; y < old_y; y++) {
			const sint32 x0 = y < old_y - 20 ? (old_x > 20 ? old_x - 20 : 0) : 0;
			for(sint32 x = x0; x < old_x; x++) {
				if(grund_t *gr = access_nocheck(koord((sint16)x, (sint16)y))->get_kartenboden()) {
					gr->calc_image();
				}
			}
		}
	}

	// The noise origin follows the corner the map grew from.
	sint16 ox = settings.get_origin_x();
	sint16 oy = settings.get_origin_y();
	switch(settings.get_rotation()) {
		case 1: oy = (sint16)(oy + old_y - new_y); break;
		case 2: ox = (sint16)(ox + old_x - new_x); oy = (sint16)(oy + old_y - new_y); break;
		case 3: ox = (sint16)(ox + old_y - new_y); break;
		default: break;
	}
	settings.set_origin(ox, oy);

	distribute_cities(cities, sets->get_median_citizens(), old_x, old_y);
	distribute_groundobjs(*this, old_x, old_y);
	distribute_movingobjs(*this, old_x, old_y);

	set_schedule_counter();

	// Stops near the old edges cover the new land within their reach.
	const sint32 c = settings.get_station_coverage();
	auto cover = [this](sint32 x, sint32 y, sint32 x0, sint32 x1, sint32 y0, sint32 y1) {
		const planquadrat_t *square = access_nocheck(koord((sint16)x, (sint16)y));
		for(uint8 i = 0; i < square->get_boden_count(); i++) {
			const halthandle_t halt = square->get_boden_bei(i)->get_halt();
			if(!halt.is_bound()) {
				continue;
			}
			for(sint32 yy = y0; yy <= y1; yy++) {
				for(sint32 xx = x0; xx <= x1; xx++) {
					access_nocheck(koord((sint16)xx, (sint16)yy))->add_to_haltlist(halt);
				}
			}
		}
	};
	if(new_y > old_y && old_y > 0) {
		for(sint32 y = 0; y < old_y; y++) {
			for(sint32 x = old_x - c > 0 ? old_x - c : 0; x < old_x; x++) {
				cover(x, y, x - c > 0 ? x - c : 0, x + c < new_x - 1 ? x + c : new_x - 1, y, y + c < new_y - 1 ? y + c : new_y - 1);
			}
		}
	}
	if(new_x > old_x && old_x > 0) {
		for(sint32 y = old_y - c > 0 ? old_y - c : 0; y < old_y; y++) {
			for(sint32 x = 0; x < old_x; x++) {
				cover(x, y, x, x + c < new_x - 1 ? x + c : new_x - 1, y - c > 0 ? y - c : 0, y + c < new_y - 1 ? y + c : new_y - 1);
			}
		}
	}

	clear_random_mode(ENLARGING_RANDOM);

	if(!new_world) {
		if(is_display_init()) {
			display_show_pointer(true);
		}
		set_dirty();
		reset_timer();
	}
	creation_settings = nullptr;
}


// --- cities ----------------------------------------------------------------------

void karte_t::distribute_cities(sint32 new_cities, sint32 mean_citizens, sint16 old_x, sint16 old_y)
{
	dbg->message("karte_t::distribute_groundobjs_cities()", "distributing rivers");
	if(env_t::river_types > 0 && settings.get_river_number() > 0) {
		create_rivers(settings.get_river_number());
	}

	dbg->message("karte_t::distribute_groundobjs_cities()", "prepare cities");
	vector_tpl<koord> *sites = stadt_t::random_place(new_cities, old_x, old_y);
	if(sites->empty()) {
		settings.set_city_count((sint32)city_list.get_count());
		delete sites;
		return;
	}
	const uint32 old_count = city_list.get_count();
	dbg->message("karte_t::distribute_groundobjs_cities()", "Creating cities: %d", (int)sites->get_count());
	settings.set_city_count((sint32)old_count);
	loadingscreen_t ls(translator::translate("distributing cities"),
		(uint32)((old_x == 0 ? settings.get_factory_count() : 0) + 2 * (sint32)old_count + 4 * (sint32)sites->get_count() + 16),
		true, true);
	const uint32 start = dr_time();
	for(uint32 i = 0; i < sites->get_count(); i++) {
		stadt_t *city = new stadt_t(company[1], (*sites)[i], 1);
		dbg->message("karte_t::distribute_groundobjs_cities()", "Erzeuge stadt %i with %ld inhabitants", (int)i,
			(long)city->get_inhabitants());
		if(city->get_buildings().get_count() > 0) {
			add_city(city);
		}
		else {
			delete city;
		}
	}
	const uint32 sites_count = sites->get_count();
	delete sites;
	if(old_x + old_y == 0 && !city_list.empty() && viewport) {
		viewport->change_world_position(city_list[0]->get_pos());
	}
	dbg->message("karte_t::distribute_groundobjs_cities()", "took %lu ms for all towns", (unsigned long)(dr_time() - start));

	// The towns grow as if they had grown from the first month in which a
	// road and a townhall existed; meanwhile they ask for no industry.
	uint32 growth_start = 0;
	if(const way_desc_t *road = way_builder_t::get_earliest_way(road_wt)) {
		growth_start = road->get_intro_date();
	}
	uint32 earliest_townhall = current_month;
	if(const hausbauer_t::building_list_t *halls = hausbauer_t::get_list(building_desc_t::townhall)) {
		for(const building_desc_t *desc : *halls) {
			earliest_townhall = desc->get_intro_date() < earliest_townhall ? desc->get_intro_date() : earliest_townhall;
		}
	}
	growth_start = growth_start > earliest_townhall ? growth_start : earliest_townhall;
	const uint32 saved_month = current_month;
	const uint32 saved_industry = settings.get_industry_increase_every();
	settings.set_industry_increase_every(0);
	const sint32 month_step = ((sint32)current_month - (sint32)growth_start) >> 1;
	for(uint32 i = old_count; i < city_list.get_count(); i++) {
		stadt_t *city = city_list[i];
		city->finish_rd();
		const uint32 r = kelrand(20000);
		const sint64 target = (sint64)mean_citizens * 2500 / (sint64)(r + 100);
		current_month = growth_start;
		if(target > 1) {
			sint64 chunk = 32, done = 1;
			sint32 step = month_step;
			bool first = true;
			do {
				chunk = 2 * chunk < target - done ? 2 * chunk : target - done;
				city->change_size(chunk, first);
				current_month = (uint32)((sint32)current_month + step);
				done += chunk;
				step >>= 1;
				first = false;
			} while(done < target);
		}
		ls.set_progress(17 + i - old_count);
	}
	current_month = saved_month;
	settings.set_industry_increase_every(saved_industry);
	if(msg) {
		msg->clear();
	}
	sint64 citizens = 0;
	for(const stadt_t *city : city_list) {
		citizens += city->get_inhabitants();
	}
	world_history_month[0][WORLD_TOWNS] = world_history_year[0][WORLD_TOWNS] = city_list.get_count();
	world_history_month[0][WORLD_CITIZENS] = world_history_year[0][WORLD_CITIZENS] = citizens;

	build_intercity_roads(old_count, sites_count, ls);
}


// --- a new world ---------------------------------------------------------------

void karte_t::init(settings_t *sets, const sint8 *h_field)
{
	clear_random_mode(7);
	// A network game belongs to the world it plays on: a server's clients
	// joined that world and start over, a client leaves, and no command
	// meant for the old world reaches the new one.
	if(env_t::networkmode) {
		if(env_t::server) {
			network_reset_server();
		}
		else {
			network_core_shutdown();
		}
	}
	clear_command_queue();
	intr_disable();
	step_mode = STEP_MODE_PAUSED;

	// A drag begun on the old map ends with it; its markers must leave
	// before the old grounds delete them.
	for(tool_t *tool : selected_tool) {
		if(two_click_tool_t *two = dynamic_cast<two_click_tool_t *>(tool)) {
			two->restart();
		}
	}
	two_click_start = koord3d::invalid;
	if(plan) {
		destroy();
	}
	// The power nets' lists and the payment period belong to one world: a
	// new game starts them afresh, as a load does.
	powernet_t::new_world();
	pumpe_t::new_world();
	senke_t::new_world();

	for(tool_t *&t : selected_tool) {
		t = tool_t::general_tool.empty() ? nullptr : tool_t::general_tool[0];
	}
	if(is_display_init()) {
		display_show_pointer(false);
	}

	if(sets != &settings) {
		settings = *sets;
	}
	if(const translator::lang_info *lang = translator::get_lang()) {
		settings.set_name_language_iso(lang->iso_base.c_str());
	}
	settings.set_use_timeline((uint8)(settings.get_use_timeline() & 1));

	reset_clock();

	world_maximum_height = settings.get_world_maximum_height();
	world_minimum_height = settings.get_world_minimum_height();
	groundwater = (sint8)settings.get_groundwater();
	init_height_to_climate();
	snowline = (sint16)(groundwater + settings.get_winter_snowline());

	if(settings.get_beginner_mode()) {
		goods_manager_t::set_multiplier(settings.get_beginner_price_factor());
		settings.set_just_in_time(0);
	}
	else {
		goods_manager_t::set_multiplier(1000);
	}
	recalc_season_snowline(false);

	city_list.clear();

	dbg->message("karte_t::init()", "hausbauer_t::new_world()");
	hausbauer_t::new_world();

	dbg->message("karte_t::init()", "init_tiles");
	init_tiles();
	// The map is made anew rather than enlarged.
	cached_grid_size = koord(0, 0);
	cached_size = koord(-1, -1);
	cached_size_max = 0;
	// The grounds choose textured images once the pakset's grounds exist;
	// whether two-level slopes exist is known from then on, and the
	// smoothing of the map depends on it.
	if(ground_desc_t::outside) {
		ground_desc_t::init_ground_textures(this);
	}

	enlarge_map(&settings, h_field);

	dbg->message("karte_t::init()", "distributing trees");
	if(!settings.get_no_trees()) {
		baum_t::distribute_trees(3);
	}
	dbg->message("karte_t::init()", "built timeline");
	private_car_t::build_timeline_list(this);

	nosave_warning = false;
	nosave = false;

	// A step of every new world, not a fault: no bug-report lines below it.
	dbg->message("karte_t::init()", "Creating factories ...");
	factory_builder_t::new_world();
	{
		const sint32 cities = (sint32)city_list.get_count();
		const sint32 requested = settings.get_factory_count();
		loadingscreen_t ls(translator::translate("distributing factories"), (uint32)(requested + 4 * cities + 16), true, true);
		int failures = 0;
		while((sint32)factory_list.get_count() < requested && failures < 4) {
			if(factory_builder_t::increase_industry_density(false) > 0) {
				failures = 0;
			}
			else {
				failures++;
			}
			const sint32 built = (sint32)factory_list.get_count();
			ls.set_progress((uint32)((requested < built ? requested : built) + 4 * cities + 16));
		}
		const sint32 built = (sint32)factory_list.get_count();
		settings.set_factory_count(built);
		world_history_month[0][WORLD_FACTORIES] = built;
		world_history_year[0][WORLD_FACTORIES] = built;
	}
	factory_builder_t::distribute_attractions(settings.get_tourist_attractions());

	dbg->message("karte_t::init()", "Preparing startup ...");
	if(!cursor) {
		cursor = new zeiger_t(koord3d::invalid, nullptr);
	}
	if(company[0]) {
		company[0]->get_line_list().finish_rd();
	}
	recalc_average_speed();

	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		if(company[i]) {
			company[i]->set_active(settings.get_player_active(i));
		}
		else {
			// A slot without a company is not active, as a loaded game has it.
			settings.set_player_active(i, false);
		}
	}
	active_company = company[0];
	active_company_nr = 0;
	set_dirty();
	// The season pass starts knowing the squares just built.
	season_squares_t::the_table().learn(this);

	step_mode = STEP_MODE_PAUSED;
	reset_timer();
	if(is_display_init()) {
		display_show_pointer(true);
	}
}


bool karte_t::load_heightfield(settings_t *sets)
{
	height_map_loader_t loader(env_t::new_height_map_conversion);
	sint8 *h_field = nullptr;
	sint16 w = 0, h = 0;
	if(!loader.get_height_data_from_file(sets->get_heightfield(), (sint8)sets->get_groundwater(), h_field, w, h, false)) {
		dbg->error("karte_t::load_heightfield()", "Cant open file '%s'", sets->get_heightfield());
		window_services().show_info_window("\nCan't open heightfield file.\n", false);
		return false;
	}
	sets->set_size(w, h);
	init(sets, h_field);
	delete[] h_field;
	return true;
}

// The ways a new map gets before anybody plays on it: rivers from the high
// land down to the water, and the roads that join its towns.

#include "kelworld.h"

#include <vector>

#include "kelcity.h"
#include "kelloadingscreen.h"
#include "bauer/brueckenbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/route.h"
#include "descriptor/building_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "tpl/weighted_vector_tpl.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "vehicle/vehicle.h"


namespace {

sint32 manhattan(koord a, koord b)
{
	const sint32 dx = (sint32)a.x - b.x;
	const sint32 dy = (sint32)a.y - b.y;
	return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}


// A fast road vehicle that never drives: it asks the route search whether two
// towns are joined already.
class intercity_probe_desc_t : public vehicle_desc_t
{
public:
	intercity_probe_desc_t()
	{
		wtyp = (uint8)road_wt;
		topspeed = 500;
		price = 0;
	}
};


// Where the roads of a town start: the road at its townhall's front, else
// the first road tile around the townhall, else nowhere.
koord3d intercity_road_start(const karte_t &welt, const stadt_t *city)
{
	if(const planquadrat_t *plan = welt.access(city->get_townhall_road())) {
		if(const grund_t *gr = plan->get_kartenboden(); gr && gr->hat_weg(road_wt)) {
			return gr->get_pos();
		}
	}
	const koord pos = city->get_pos();
	const planquadrat_t *plan = welt.access(pos);
	const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
	const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
	if(!gb || !gb->is_townhall()) {
		return koord3d::invalid;
	}
	const koord size = gb->get_tile()->get_desc()->get_size(gb->get_tile()->get_layout());
	const sint32 w = size.x, h = size.y;
	koord k(pos.x - 1, pos.y - 1);
	koord dir(1, 0);
	for(sint32 i = 0; i < 2 * w + 2 * h + 4; i++) {
		if(const planquadrat_t *p = welt.access(k)) {
			if(const grund_t *g = p->get_kartenboden(); g && g->hat_weg(road_wt)) {
				return g->get_pos();
			}
		}
		if(i == w + 1) {
			dir = koord(0, 1);
		}
		else if(i == w + h + 2) {
			dir = koord(-1, 0);
		}
		else if(i == 2 * w + h + 3) {
			dir = koord(0, -1);
		}
		k = k + dir;
	}
	return koord3d::invalid;
}

} // namespace


// --- rivers --------------------------------------------------------------------

void karte_t::create_rivers(sint16 number)
{
	const char *who = "karte_t::create_rivers()";
	const way_desc_t *river = env_t::river_types > 0
		? way_builder_t::get_desc(env_t::river_type[env_t::river_types - 1], 0)
		: nullptr;
	if(!river) {
		dbg->warning(who, "There is no river defined!\n");
		return;
	}
	const sint32 sx = get_size().x, sy = get_size().y;
	if(sy - 1 < 9) {
		dbg->message(who, "There aren't any water tiles!\n");
		return;
	}

	// A coarse sample: every water tile is a possible mouth; land is a
	// possible source when it is the highest seen so far or, by chance, the
	// farther it lies from the last source taken.
	vector_tpl<koord> water_tiles;
	weighted_vector_tpl<koord> sources;
	koord last_source(0, 0);
	sint32 greatest = 1;
	const uint32 max_dist = (uint32)((sx - 1) + (sy - 1));
	for(sint32 y = 8; y < sy - 1; y += 16) {
		for(sint32 x = 8; x < sx - 1; x += 16) {
			const koord k((sint16)x, (sint16)y);
			const grund_t *gr = access_nocheck(k)->get_kartenboden();
			if(gr->is_water()) {
				water_tiles.append(k);
				continue;
			}
			const sint32 h = gr->get_hoehe() - get_water_hgt_nocheck(k);
			if(h < greatest && (sint32)kelrand(max_dist) >= manhattan(k, last_source)) {
				continue;
			}
			greatest = h > greatest ? h : greatest;
			last_source = k;
			sources.append(k, (uint32)(h > 0 ? h : 0));
		}
	}
	if(water_tiles.empty()) {
		dbg->message(who, "There aren't any water tiles!\n");
		return;
	}

	const sint16 min_length = settings.get_river_min_length();
	const sint16 max_length = settings.get_river_max_length();
	sint32 missing = number;
	sint32 retries = 2 * (sint32)number;
	vector_tpl<koord> mouths;
	while(missing > 0) {
		if(retries < 1 || sources.empty()) {
			dbg->warning(who, "Too many rivers requested! (%i not constructed)", (int)missing);
			break;
		}
		const koord source = pick_any_weighted(sources);
		sources.remove(source);
		mouths.clear();
		for(const koord k : water_tiles) {
			const sint32 d = manhattan(k, source);
			if(min_length < d && d < max_length) {
				mouths.append(k);
			}
		}
		for(int tries = 0; tries < 256 && !mouths.empty(); tries++) {
			const uint32 pick = kelrand(mouths.get_count());
			const koord mouth = mouths[pick];
			mouths.remove_at(pick);
			way_builder_t builder(company[1]);
			builder.init_builder(way_builder_t::river_bautyp, river, nullptr, nullptr);
			builder.cost_limit = (uint32)(50 * manhattan(source, mouth));
			builder.calc_route(access_nocheck(mouth)->get_kartenboden()->get_pos(),
				access_nocheck(source)->get_kartenboden()->get_pos());
			if((sint32)builder.get_count() >= min_length) {
				builder.build();
				missing--;
				retries++;
				break;
			}
		}
		retries--;
	}
}


// --- intercity roads -------------------------------------------------------------

// First a tree that joins every new town to the nearest town of its network
// (opening a new network where none lies within the road length), then roads
// between towns of one network that would save a long detour.
void karte_t::build_intercity_roads(uint32 old_count, uint32 new_count, loadingscreen_t &ls)
{
	const sint64 N = city_list.get_count();
	const sint64 o = old_count;
	const sint64 pairs = N * (N - 1) / 2 - o * (o - 1) / 2;
	if(pairs <= 0) {
		return;
	}
	const sint32 L = env_t::intercity_road_length;
	const sint32 built_mark = L, failed_mark = L + 1;

	const uint16 month = get_timeline_year_month();
	const way_desc_t *road = settings.get_intercity_road_type(month);
	if(!road) {
		road = way_builder_t::weg_search(road_wt, 80, month, type_flat);
	}
	const tunnel_desc_t *tunnel = tunnel_builder_t::get_tunnel_desc(road_wt, 15, month);
	const bridge_desc_t *bridge = bridge_builder_t::find_bridge(road_wt, 15, month);

	const uint32 n = (uint32)N;
	std::vector<koord3d> start(n);
	for(uint32 i = 0; i < n; i++) {
		start[i] = intercity_road_start(*this, city_list[i]);
	}
	std::vector<sint32> dist((size_t)n * n);
	auto at = [&](uint32 i, uint32 j) -> sint32 & { return dist[(size_t)i * n + j]; };
	sint64 c = 0;
	// The marks counted on top of the pairs far apart can carry the count
	// past the pairs, and the bar would run over its end.
	auto progress = [&] {
		const sint64 p = 16 + 2 * (sint64)new_count + N * c * 2 / pairs;
		ls.set_progress((uint32)(p < (sint64)ls.get_max_progress() ? p : (sint64)ls.get_max_progress()));
	};
	for(uint32 i = 0; i < n; i++) {
		for(uint32 j = 0; j < n; j++) {
			at(i, j) = i == j ? 0 : manhattan(start[i].get_2d(), start[j].get_2d());
			c += j >= old_count && at(i, j) >= L ? 1 : 0;
		}
		progress();
	}
	std::vector<uint8> mark(n, 0);
	for(uint32 i = 0; i < old_count; i++) {
		mark[i] = 1;
	}
	if(old_count == 0) {
		mark[0] = 1;
	}
	auto set_pair = [&](uint32 i, uint32 j, sint32 v) {
		at(i, j) = v;
		at(j, i) = v;
		c++;
	};

	intercity_probe_desc_t probe_desc;
	vehicle_t *probe = vehicle_builder_t::build(start[0], company[1], nullptr, &probe_desc);
	probe->set_flag(obj_t::not_on_map);

	uint8 component = 1;
	int phase = 0;
	while(phase < 2) {
		bool ready = true;
		sint32 best = L;
		sint64 ci = -1, cj = -1;
		if(phase == 0) {
			for(uint32 i = 0; i < n; i++) {
				if(mark[i] != component) {
					continue;
				}
				for(uint32 j = old_count; j < n; j++) {
					if(mark[j] != 0) {
						continue;
					}
					ready = false;
					if(at(i, j) < best) {
						best = at(i, j);
						ci = i;
						cj = j;
					}
				}
			}
			if(!ready && ci < 0) {
				component++;
				for(uint32 j = old_count; j < n; j++) {
					if(mark[j] == 0) {
						mark[j] = component;
						break;
					}
				}
			}
		}
		else {
			for(uint32 i = 0; i < n; i++) {
				for(uint32 j = i + 1 > old_count ? i + 1 : old_count; j < n; j++) {
					if(mark[j] != mark[i] || at(i, j) >= best) {
						continue;
					}
					// A road that would close a triangle with an obtuse
					// angle at its third town saves little over the two
					// roads just built.
					bool obtuse = false;
					for(uint32 l = 0; l < n && !obtuse; l++) {
						if(mark[l] != mark[i] || at(l, i) != built_mark || at(l, j) != built_mark) {
							continue;
						}
						const sint64 ax = start[i].x - start[l].x, ay = start[i].y - start[l].y;
						const sint64 bx = start[j].x - start[l].x, by = start[j].y - start[l].y;
						obtuse = ax * bx + ay * by < 0;
					}
					if(obtuse) {
						set_pair(i, j, failed_mark);
						continue;
					}
					best = at(i, j);
					ci = i;
					cj = j;
					ready = false;
				}
			}
		}

		if(ci >= 0) {
			const uint32 i = (uint32)ci, j = (uint32)cj;
			bool worth = true;
			uint32 limit = (uint32)L;
			if(phase == 1) {
				route_t existing;
				if(existing.calc_route(this, start[i], start[j], probe, 0, 0) != route_t::ROUTE_NONE) {
					const sint32 length = (sint32)existing.get_route().get_count();
					worth = at(i, j) < 2 * length;
					limit = (uint32)(length / 2);
				}
			}
			bool built = false;
			if(worth) {
				way_builder_t builder(company[1]);
				builder.init_builder(way_builder_t::strasse | way_builder_t::terraform_flag, road, tunnel, bridge);
				builder.set_keep_existing_ways(true);
				builder.cost_limit = limit;
				builder.calc_route(start[i], start[j]);
				if(builder.get_count() >= 2) {
					builder.build();
					built = true;
				}
			}
			if(built) {
				if(phase == 0) {
					mark[j] = component;
				}
				set_pair(i, j, built_mark);
			}
			else {
				set_pair(i, j, failed_mark);
				if(phase == 0) {
					// j is not tried again from this network.
					for(uint32 k = 0; k < n; k++) {
						if(mark[k] == component && at(k, j) < L) {
							set_pair(k, j, failed_mark);
						}
					}
				}
			}
		}
		progress();
		if(ready) {
			phase++;
		}
	}
	delete probe;
}

// A city: its name, centre, inhabitants and the bounds of its area.

#include "kelcity.h"

#include <stdlib.h>

#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/translator.h"
#include "ifc/window_services.h"
#include "obj/gebaeude.h"
#include "utils/log.h"
#include "utils/kelrandom.h"

sint32 stadt_t::cluster_factor = 10;
sint32 stadt_t::minimum_building_density = 25;

namespace {

// The octagonal distance between two places that weighs destinations.
sint64 octagonal_distance(koord a, koord b)
{
	const sint32 dx = abs(a.x - b.x);
	const sint32 dy = abs(a.y - b.y);
	return abs(dx - dy) + (((sint64)(dx < dy ? dx : dy) * 181 + 64) >> 7);
}

} // namespace


stadt_t::stadt_t(player_t *player, koord pos_, sint32 /*citizens*/) :
	owner(player),
	buildings(16),
	pos(pos_),
	pos_nw(pos_),
	pos_se(pos_),
	last_center(koord::invalid),
	bounds_with_margin(false),
	citizens(0),
	jobs(0),
	dwellings(0)
{
	// A name from the list that no city of the world bears yet: the walk
	// through the list steps by a prime that does not divide its length, so
	// it reaches every name.
	const vector_tpl<plainstring> &names = translator::get_city_name_list();
	const uint32 n = names.get_count();
	if(n > 0) {
		static const uint32 primes[] = { 19, 31, 109, 199, 409, 571, 631, 829, 1489, 1999, 2341, 2971, 3529, 4621, 4789, 7039, 7669, 8779, 9721 };
		uint32 step = 1;
		for(uint32 p : primes) {
			if(n % p != 0) {
				step = p;
				break;
			}
		}
		const uint32 start = kelrand(n);
		uint32 i = start;
		do {
			const char *candidate = names[i].c_str();
			bool taken = false;
			if(karte_t::world) {
				for(const stadt_t *c : karte_t::world->get_cities()) {
					if(strcmp(c->get_name(), candidate) == 0) {
						taken = true;
						break;
					}
				}
			}
			if(!taken) {
				name = candidate;
				break;
			}
			i = (i + step) % n;
		} while(i != start);
	}
	// The townhall and the houses that make the citizens come with the
	// buildings of the city; until one stands the city has no citizens.
}


stadt_t::~stadt_t()
{
	// Tiles that outlive their city must not keep a link to it.
	for(gebaeude_t *gb : buildings) {
		gb->set_stadt(nullptr);
	}
}


void stadt_t::set_name(const char *new_name)
{
	if(new_name) {
		name = new_name;
	}
}


koord stadt_t::get_center() const
{
	return koord((sint16)(pos_nw.x / 2 + pos_se.x / 2), (sint16)(pos_nw.y / 2 + pos_se.y / 2));
}


sint32 stadt_t::get_inhabitants() const
{
	return 6 * (sint32)buildings.get_sum_weight() + ((2 * citizens - jobs - dwellings) >> 1);
}


bool stadt_t::dense_enough(sint64 area) const
{
	return ((sint64)buildings.get_count() * 100) / (area + 1) > minimum_building_density;
}


void stadt_t::clamp_bounds()
{
	if(pos_nw.x < 0) pos_nw.x = 0;
	if(pos_nw.y < 0) pos_nw.y = 0;
	if(karte_t::world && karte_t::world->get_size().x > 0) {
		const koord last = karte_t::world->get_size() - koord(1, 1);
		if(pos_se.x > last.x) pos_se.x = last.x;
		if(pos_se.y > last.y) pos_se.y = last.y;
	}
}


void stadt_t::recalc_city_size()
{
	// Building tiles widen the bounds once they stand on the map; a city
	// without any keeps its townhall position.
	pos_nw = pos;
	pos_se = pos;
	if(buildings.get_count() > 9) {
		bounds_with_margin = dense_enough((sint64)(pos_se.x - pos_nw.x) * (pos_se.y - pos_nw.y));
	}
	else {
		bounds_with_margin = true;
	}
	if(bounds_with_margin) {
		pos_nw -= koord(2, 2);
		pos_se += koord(2, 2);
	}
	clamp_bounds();
}


void stadt_t::pruefe_grenzen(koord p)
{
	auto widen = [this](koord lo, koord hi) {
		if(lo.x < pos_nw.x) pos_nw.x = lo.x;
		if(lo.y < pos_nw.y) pos_nw.y = lo.y;
		if(hi.x > pos_se.x) pos_se.x = hi.x;
		if(hi.y > pos_se.y) pos_se.y = hi.y;
	};
	const sint64 w = pos_se.x - pos_nw.x;
	const sint64 h = pos_se.y - pos_nw.y;
	if(bounds_with_margin) {
		if(buildings.get_count() > 9) {
			bounds_with_margin = dense_enough(llabs(w - 4) * llabs(h - 4));
			if(!bounds_with_margin) {
				recalc_city_size();
				return;
			}
		}
		widen(p - koord(2, 2), p + koord(2, 2));
		clamp_bounds();
		return;
	}
	if(buildings.get_count() > 9) {
		bounds_with_margin = dense_enough(w * h);
		if(!bounds_with_margin) {
			widen(p, p);
			clamp_bounds();
			return;
		}
	}
	bounds_with_margin = true;
	pos_nw -= koord(2, 2);
	pos_se += koord(2, 2);
	widen(p - koord(2, 2), p + koord(2, 2));
	clamp_bounds();
}


void stadt_t::add_target_city(stadt_t *city)
{
	const sint32 inhabitants = city->get_inhabitants();
	uint32 weight = 0;
	if(inhabitants >= 0) {
		const sint64 f = koord::locality_factor;
		sint64 d = octagonal_distance(get_center(), city->get_center());
		if(d < 4) {
			d = 4;
		}
		weight = (uint32)((((sint64)inhabitants + 1) * f * 256) / (f + d) + 1);
	}
	target_cities.append(city, weight);
}


void stadt_t::remove_target_city(stadt_t *city)
{
	target_cities.remove(city);
}


void stadt_t::recalc_target_cities()
{
	target_cities.clear();
	if(karte_t::world) {
		for(stadt_t *c : karte_t::world->get_cities()) {
			add_target_city(c);
		}
	}
}


void stadt_t::recalc_target_attractions()
{
	last_center = get_center();
	target_attractions.clear();
	if(karte_t::world) {
		for(gebaeude_t *gb : karte_t::world->get_attractions()) {
			add_target_attraction(gb);
		}
	}
}


void stadt_t::add_target_attraction(gebaeude_t *attraction)
{
	if(attraction == nullptr) {
		dbg->fatal("stadt_t::add_target_attraction()", "assertion \"attraction != NULL\" failed");
	}
	const sint64 p = 16 * (sint64)attraction->get_passagier_level();
	uint32 weight = 0;
	if(p > 0) {
		const sint64 f = koord::locality_factor;
		sint64 d = octagonal_distance(get_center(), attraction->get_pos().get_2d());
		if(d < 4) {
			d = 4;
		}
		weight = (uint32)((p * f * 256) / (f + d) + 1);
	}
	target_attractions.append(attraction, weight);
}


void stadt_t::remove_target_attraction(gebaeude_t *attraction)
{
	target_attractions.remove(attraction);
}


void stadt_t::add_gebaeude_to_stadt(const gebaeude_t *gb, bool ordered)
{
	if(gb == nullptr || gb->get_tile() == nullptr || karte_t::world == nullptr) {
		return;
	}
	const building_tile_desc_t *tile = gb->get_tile();
	const building_desc_t *desc = tile->get_desc();
	const koord size = desc->get_size(tile->get_layout());
	const koord origin = gb->get_pos().get_2d() - tile->get_offset();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *plan = karte_t::world->access(origin + koord(x, y));
			const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
			gebaeude_t *add = gr ? static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
			if(add == nullptr || !add->is_same_building(gb)) {
				continue;
			}
			const uint32 weight = (uint32)desc->get_level() + 1;
			if(ordered) {
				buildings.insert_ordered(add, weight, [](const gebaeude_t *a, const gebaeude_t *b) {
					const uint32 ka = (uint32)(uint16)a->get_pos().y * 65536u + (uint16)a->get_pos().x;
					const uint32 kb = (uint32)(uint16)b->get_pos().y * 65536u + (uint16)b->get_pos().x;
					return ka < kb;
				});
			}
			else {
				buildings.append(add, weight);
			}
			add->set_stadt(this);
			if(desc->is_townhall()) {
				has_townhall = true;
			}
		}
	}
	if(!ordered) {
		pruefe_grenzen(origin);
		if(size.x > 1 || size.y > 1) {
			pruefe_grenzen(origin + size - koord(1, 1));
		}
	}
}


void stadt_t::remove_gebaeude_from_stadt(gebaeude_t *gb)
{
	buildings.remove(gb);
	gb->set_stadt(nullptr);
	recalc_city_size();
}


void stadt_t::open_info_window()
{
	window_services().open_city_window(this);
}


void stadt_t::rotate90(sint16 y_size)
{
	auto turn = [y_size](koord k) { return koord((sint16)(y_size - k.y), k.x); };
	pos = turn(pos);
	last_center = turn(last_center);
	// The turned bounds: the old south-west corner becomes the north-west.
	const koord nw = turn(koord(pos_nw.x, pos_se.y));
	const koord se = turn(koord(pos_se.x, pos_nw.y));
	pos_nw = nw;
	pos_se = se;
}

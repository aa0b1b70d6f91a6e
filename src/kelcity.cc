// A city: its name, centre, inhabitants and the bounds of its area.

#include "kelcity.h"

#include <stdlib.h>
#include <string.h>

#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/translator.h"
#include "ifc/window_services.h"
#include "obj/gebaeude.h"
#include "utils/log.h"
#include "utils/kelrandom.h"

namespace {

// The octagonal distance between two places that weighs destinations.
sint64 octagonal_distance(koord a, koord b)
{
	// The shorter leg counts as diagonal steps of 181/128 each, rounded to nearest, and the rest
	// as straight ones. For legs of 10 and 4 this gives 6 + ((4 * 181 + 64) >> 7) = 6 + 6 = 12.
	const sint32 dx = abs(a.x - b.x);
	const sint32 dy = abs(a.y - b.y);
	return abs(dx - dy) + (((sint64)(dx < dy ? dx : dy) * 181 + 64) >> 7);
}

// The size of both passenger destination maps.
const koord PAX_DESTINATIONS_SIZE(256, 256);

// The surface ground of a square; null outside the map.
grund_t *surface_at(koord k)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

// A position counts as unset only when both parts are negative.
bool is_set(koord k)
{
	return k.x >= 0 || k.y >= 0;
}

} // namespace


// Both constructors run this before anything else. No loop has stepped the city yet, so the
// size_changed at the end sets just the stale flag.
void stadt_t::init_fields()
{
	pax_destinations_old = destination_map_t(PAX_DESTINATIONS_SIZE);
	pax_destinations_new = destination_map_t(PAX_DESTINATIONS_SIZE);
	pax_destinations_new_change = 0;
	for(city_growth_factor_t &f : growth_factor_snapshot) {
		f = city_growth_factor_t();
	}
	best_house = best_site_t();
	best_road = best_site_t();
	target_factories_pax = factory_set_t();
	target_factories_mail = factory_set_t();
	// The owner has to be set by hand: assigning a factory_set_t leaves its owner_mark as it was.
	// Without it a stale ratio would not mark the city, and its next step could pass the work by.
	target_factories_pax.owner_mark.city = this;
	target_factories_mail.owner_mark.city = this;
	size_figures_stale = true;
	chart_options = 3;
	bounds_with_margin = false;
	has_townhall = false;
	step_index = 0;
	step_interval = 1;
	next_step = 0;
	next_growth_step = 0;
	idle_spent = 0;
	// Needs the step times above to be set and idle_spent to be 0. With interval_value still at
	// its initial 1 it gives min(1 - 0, 21000 - 0) = 1.
	refresh_idle_left();
	citizens = 0;
	jobs = 0;
	dwellings = 0;
	last_center = koord::invalid;
	size_changed();
}


stadt_t::stadt_t(player_t *player, koord pos_, sint32 /*citizens*/) :
	owner(player),
	buildings(16),
	pos(pos_),
	pos_nw(pos_),
	pos_se(pos_)
{
	init_fields();
	choose_name();
	dbg->message("stadt_t::stadt_t()", "founding new city named '%s'", get_name());
	has_townhall = false;
	// Comes before the history is filled, so that whatever it adds to the city is counted by
	// get_inhabitants below.
	check_bau_townhall(true);
	growth_accumulator = 0;
	citygrowth_enabled = true;
	for(int row = 0; row < MAX_CITY_HISTORY_ROWS; row++) {
		for(int col = 0; col < MAX_CITY_HISTORY; col++) {
			history_year[row][col] = history_month[row][col] = 0;
		}
		// Every row starts with the present size, so the history shows a level line and not a jump
		// from 0. The other columns stay 0.
		history_year[row][HIST_CITIZENS] = history_month[row][HIST_CITIZENS] = get_inhabitants();
	}
	// The history was written directly and not through set_month_value or set_year_value, so the
	// figures have to be marked stale here.
	size_changed();
}


stadt_t::stadt_t(loadsave_t *file) :
	buildings(16),
	pos(0, 0),
	pos_nw(0, 0),
	pos_se(0, 0)
{
	init_fields();
	growth_accumulator = 0;
	citygrowth_enabled = true;
	rdwr(file);
}


void stadt_t::choose_name()
{
	// A name from the list that no city of the world bears yet: the walk
	// through the list steps by a prime that does not divide its length, so
	// it reaches every name.
	const vector_tpl<plainstring> &names = translator::get_city_name_list();
	const uint32 n = names.get_count();
	if(n == 0) {
		// The draw keeps the random sequence the same with and without names.
		(void)kelrand(5);
		name = "kelcity";
		return;
	}
	static const uint32 primes[] = { 19, 31, 109, 199, 409, 571, 631, 829, 1489, 1999, 2341, 2971, 3529, 4621, 4789, 7039, 7669, 8779, 9721 };
	// A step of 1 also reaches every name and serves when each prime divides n. For n = 38 the 19
	// is passed over and 31 taken; from index 5 the walk goes on to 36, then (36 + 31) % 38 = 29.
	uint32 step = 1;
	for(uint32 p : primes) {
		if(n % p != 0) {
			step = p;
			break;
		}
	}
	uint32 i = kelrand(n);
	// n tries look at each index once, so leaving the loop without a return means that every name
	// is taken. The fixed name below may then be borne by several cities.
	for(uint32 tried = 0; tried < n; tried++) {
		const char *candidate = names[i].c_str() ? names[i].c_str() : "";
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
			return;
		}
		i = (i + step) % n;
	}
	name = "kelcity";
}


stadt_t::~stadt_t()
{
	// The loop's list and its citizens figures lose the city, and the
	// list that step_all looked up last may go with it.
	mark_loop();
	last_list = nullptr;
	last_loop = nullptr;
	window_services().close_windows_of(this);
	window_services().minimap_city_removed(this);
	karte_t *world = karte_t::world;
	if(world && world->get_size().x > 1) {
		if(grund_t *gr = surface_at(pos)) {
			gr->set_text(nullptr);
		}
		// While the whole world goes, nothing is pulled down or handed over. The list then stays
		// filled, and the loop at the end of the destructor cuts the links.
		if(!world->is_destroying()) {
			// A headquarters goes to the nearest other city; every other
			// building of the city is pulled down with it.
			while(!buildings.empty()) {
				gebaeude_t *gb = buildings[buildings.get_count() - 1];
				if(gb == nullptr) {
					dbg->fatal("stadt_t::~stadt_t()", "null building in the list of %s", get_name());
				}
				buildings.remove(gb);
				building_draw.invalidate();
				// A second entry would bring the same building round again after it was handed
				// over or pulled down.
				if(buildings.is_contained(gb)) {
					dbg->fatal("stadt_t::~stadt_t()", "building listed twice in %s", get_name());
				}
				if(gb->is_headquarter()) {
					stadt_t *heir = world->find_nearest_city(gb->get_pos().get_2d());
					// When the search gives this city itself, the headquarters is left without a
					// city, since a link to this one would dangle.
					if(heir == this) {
						heir = nullptr;
					}
					gb->set_stadt(heir);
					if(heir) {
						heir->size_changed();
						heir->buildings.append(gb, (uint32)gb->get_passagier_level());
						heir->building_draw.invalidate();
					}
				}
				else {
					// The building leaves the list and loses its link before it is pulled down, so
					// that nothing leads from it back into the half-destroyed city.
					gb->set_stadt(nullptr);
					hausbauer_t::remove(world->get_public_player(), gb);
				}
			}
		}
	}
	// Tiles that outlive their city must not keep a link to it.
	for(gebaeude_t *gb : buildings) {
		gb->set_stadt(nullptr);
	}
}


void stadt_t::set_name(const char *new_name)
{
	// Null leaves the old name, its text on the map and the window as they are.
	if(new_name == nullptr) {
		return;
	}
	name = new_name;
	if(karte_t::world) {
		if(grund_t *gr = surface_at(pos)) {
			gr->set_text(get_name());
		}
	}
	window_services().update_city_window(this);
}


koord stadt_t::get_center() const
{
	// Each corner is halved before adding, so two odd corners lose one: x from 3 to 5 gives 1 + 2
	// = 3, not 4. Target weights are measured from this point.
	return koord((sint16)(pos_nw.x / 2 + pos_se.x / 2), (sint16)(pos_nw.y / 2 + pos_se.y / 2));
}


bool stadt_t::dense_enough(sint64 area) const
{
	// The + 1 keeps the division defined for bounds of a single row or column, whose area is 0
	// here because it comes from corner differences. Ten buildings on an area of 99 give 1000 /
	// 100 = 10, which must exceed the limit, not just equal it.
	return ((sint64)buildings.get_count() * 100) / (area + 1) > (sint64)min_building_density;
}


void stadt_t::clamp_bounds()
{
	if(pos_nw.x < 0) pos_nw.x = 0;
	if(pos_nw.y < 0) pos_nw.y = 0;
	// Without a world, or before it has a size, there is no upper limit to clamp to.
	if(karte_t::world && karte_t::world->get_size().x > 0) {
		const koord last = karte_t::world->get_size() - koord(1, 1);
		if(pos_se.x > last.x) pos_se.x = last.x;
		if(pos_se.y > last.y) pos_se.y = last.y;
	}
}


void stadt_t::recalc_city_size()
{
	// Starting from the city's own position keeps it inside the bounds even when the list is empty
	// or holds nothing but headquarters.
	pos_nw = pos;
	pos_se = pos;
	for(const gebaeude_t *gb : buildings) {
		// A headquarters taken over from a vanished city may stand far away and would stretch the
		// bounds.
		if(gb->is_headquarter()) {
			continue;
		}
		const koord k = gb->get_pos().get_2d();
		if(k.x < pos_nw.x) pos_nw.x = k.x;
		if(k.y < pos_nw.y) pos_nw.y = k.y;
		if(k.x > pos_se.x) pos_se.x = k.x;
		if(k.y > pos_se.y) pos_se.y = k.y;
	}
	// The density is measured on the bare bounds, before the margin is added. Up to nine buildings
	// get the margin whatever their density.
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
			// Takes the margin of two squares on each side off again: a width of 14 counts as 10.
			// Clamping at the map edge can leave less than 4, and llabs keeps the product from
			// going negative then.
			bounds_with_margin = dense_enough(llabs(w - 4) * llabs(h - 4));
			if(!bounds_with_margin) {
				// Widening cannot take a margin away, so the bounds are made anew from the list.
				// The position p counts here just through its building, which must therefore be
				// entered before this call.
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
	// Reached from bounds without a margin, when the city is small or has become dense enough. The
	// old bounds gain their margin once here; later calls take the branch above.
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
		// The weight halves at a distance equal to the locality factor: 999 inhabitants there give
		// 1000 * 256 / 2 + 1 = 128001. The last + 1 keeps a tiny or distant city drawable, while
		// one with negative inhabitants is listed with weight 0.
		weight = (uint32)((((sint64)inhabitants + 1) * f * 256) / (f + d) + 1);
	}
	target_cities.append(city, weight);
	target_city_draw.invalidate();
}


void stadt_t::remove_target_city(stadt_t *city)
{
	target_cities.remove(city);
	target_city_draw.invalidate();
}


void stadt_t::recalc_target_cities()
{
	target_cities.clear();
	target_city_draw.invalidate();
	if(karte_t::world) {
		for(stadt_t *c : karte_t::world->get_cities()) {
			add_target_city(c);
		}
	}
}


void stadt_t::recalc_target_attractions()
{
	// Records the centre that the weights below are measured from.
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
		// Falls with distance as for the cities: level 10 at the locality factor's distance gives
		// 160 * 256 / 2 + 1 = 20481. This list has no draw guide, so there is none to invalidate.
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
	size_changed();
	building_draw.invalidate();
	const building_tile_desc_t *tile = gb->get_tile();
	const building_desc_t *desc = tile->get_desc();
	const koord size = desc->get_size(tile->get_layout());
	// gb may be any tile of the building; taking off the tile's offset leads to the corner from
	// which the whole area is walked.
	const koord origin = gb->get_pos().get_2d() - tile->get_offset();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *plan = karte_t::world->access(origin + koord(x, y));
			const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
			gebaeude_t *add = gr ? static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
			// Squares inside the area that hold no building, or a different one, are passed over.
			if(add == nullptr || !add->is_same_building(gb)) {
				continue;
			}
			const uint32 weight = (uint32)desc->get_level() + 1;
			if(ordered) {
				buildings.insert_ordered(add, weight, [](const gebaeude_t *a, const gebaeude_t *b) {
					// Orders row by row: (5,2) has the key 131077 and comes before (0,3) with
					// 196608. The casts to 16 bits keep a negative coordinate from spilling into
					// the other half.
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
		// Runs after the tiles are entered, because the density test and a recalculation read the
		// list. Two opposite corners are enough for a box: 3 x 2 squares at (10,20) need (10,20)
		// and (12,21).
		pruefe_grenzen(origin);
		if(size.x > 1 || size.y > 1) {
			pruefe_grenzen(origin + size - koord(1, 1));
		}
	}
}


void stadt_t::remove_gebaeude_from_stadt(gebaeude_t *gb)
{
	size_changed();
	buildings.remove(gb);
	building_draw.invalidate();
	gb->set_stadt(nullptr);
	// The tile must be out of the list by now, or the bounds would still cover it.
	recalc_city_size();
}


void stadt_t::update_gebaeude_from_stadt(gebaeude_t *gb)
{
	if(gb == nullptr || gb->get_tile() == nullptr) {
		return;
	}
	size_changed();
	// Removing and appending moves the tile to the end of the list, so later weighted draws may
	// give other tiles for the same random number. The bounds stay, as the tile has not moved.
	buildings.remove(gb);
	buildings.append(gb, (uint32)gb->get_tile()->get_desc()->get_level() + 1);
	building_draw.invalidate();
}


koord stadt_t::get_zufallspunkt()
{
	// The draw needs a non-empty list; without buildings no random number is used up.
	if(buildings.empty()) {
		return koord(0, 0);
	}
	gebaeude_t *gb = building_draw.pick(buildings);
	const koord k = gb->get_pos().get_2d();
	if(karte_t::world == nullptr || !karte_t::world->is_within_limits(k)) {
		dbg->error("stadt_t::get_zufallspunkt()", "illegal building in city list of %s: %p removing!", get_name(), (void *)gb);
		// The bad tile is dropped so that later draws cannot give it again. This call does not
		// draw a second time but answers as if there were no building.
		size_changed();
		buildings.remove(gb);
		building_draw.invalidate();
		return koord(0, 0);
	}
	return k;
}


void stadt_t::init_pax_destinations()
{
	pax_destinations_old.clear();
	pax_destinations_new.clear();
	pax_destinations_new_change = 0;
}


void stadt_t::open_info_window()
{
	window_services().open_city_window(this);
}


void stadt_t::rotate90(sint16 y_size)
{
	auto turn = [y_size](koord &k) {
		if(is_set(k)) {
			k = koord((sint16)(y_size - k.y), k.x);
		}
	};
	turn(pos);
	turn(townhall_road);
	turn(pos_nw);
	turn(pos_se);
	// The corners stay north-west and south-east.
	const sint16 x = pos_nw.x;
	pos_nw.x = pos_se.x;
	pos_se.x = x;
	// Needs the turned pos; sites found before the turn no longer fit the map.
	reset_best_sites(pos);
	for(destination_map_t *map : { &pax_destinations_old, &pax_destinations_new }) {
		sparse_tpl<uint16> turned(PAX_DESTINATIONS_SIZE);
		map->get().for_each([&turned](koord k, uint16 v) {
			// The maps turn within their own 256 cells, whatever the size of the world: cell (3,5)
			// goes to (250,3). The result stays inside the table, as set_unsafe needs.
			turned.set_unsafe(koord((sint16)(PAX_DESTINATIONS_SIZE.y - 1 - k.y), k.x), v);
		});
		map->access() = turned;
	}
	pax_destinations_new_change++;
}

// The buildings a growing city puts up: houses of the three kinds, their
// renovation, the townhall, attractions and monuments, and the site searches
// for the special buildings.

#include "kelcity.h"

#include <stdlib.h>

#include "kelmesg.h"
#include "kelintr.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "display/kelgraph.h"
#include "finder/placefinder.h"
#include "obj/gebaeude.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

// The order is a contract: index i is bit i of the road and house sets, so bits 0 to 3 are south,
// east, north and west, and bits 4 to 7 the diagonals. The layout tables and the loops that stop
// at 4 depend on it. Roads to the south and east, for instance, give set 1 + 2 = 3.
const koord stadt_t::neighbors[8] = {
	koord(0, 1), koord(1, 0), koord(0, -1), koord(-1, 0),
	koord(1, 1), koord(1, -1), koord(-1, 1), koord(-1, -1)
};

namespace {

// The layout of a building by the set of adjacent roads (bits in the order
// of stadt_t::neighbors); 128 and above: no clear front.
const uint8 building_layout[16] = { 128, 0, 1, 4, 2, 0, 5, 129, 3, 7, 1, 128, 6, 131, 130, 128 };
// The layout of a corner building by the set of adjacent buildings.
const uint8 gb_dir_to_layout[16] = { 128, 1, 0, 6, 1, 1, 7, 128, 0, 5, 0, 128, 4, 128, 128, 128 };
// The direction sets without a clear front: {0, 7, 11, 13, 14, 15}.
constexpr uint32 NO_CLEAR_FRONT = 59521;
// The building sets that turn a corner layout by two.
constexpr uint32 CORNER_SHIFT = 1334;

// Reads one bit of the mask, so set must lie in 0 to 15; callers cut the diagonal bits off first.
// Set 7 (south, east, north) hits bit 7 and returns true, set 3 returns false.
bool no_clear_front(uint32 set) { return (NO_CLEAR_FRONT >> set) & 1; }

// Returns null without a world, off the map or where a square has no ground, so the helpers below
// can be chained on neighbour positions without a bounds check.
grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

gebaeude_t *building_on(const grund_t *gr)
{
	return gr ? static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
}

// The city building on a square (types 37 to 39), or null.
const building_desc_t *city_building_at(koord k)
{
	const gebaeude_t *gb = building_on(surface(k));
	const building_tile_desc_t *tile = gb ? gb->get_tile() : nullptr;
	return tile && tile->get_desc()->is_city_building() ? tile->get_desc() : nullptr;
}

// Whether a ground carries a road as its first or second way.
bool has_road(const grund_t *gr)
{
	return gr && gr->hat_weg(road_wt);
}

// The set of the adjacent roads on level ground or proper slopes.
uint32 adjacent_roads(koord pos)
{
	uint32 set = 0;
	for(int i = 0; i < 8; i++) {
		const grund_t *gr = surface(pos + stadt_t::neighbors[i]);
		// The way's slope must equal the ground's, so a road that runs level over sloping ground
		// does not count as a front.
		if(has_road(gr) && gr->get_weg_hang() == gr->get_grund_hang()) {
			set |= 1u << i;
		}
	}
	return set;
}

// The cluster bits of the city buildings on the four direct neighbours.
uint32 neighbour_clusters(koord pos)
{
	uint32 bits = 0;
	for(int i = 0; i < 4; i++) {
		if(const building_desc_t *d = city_building_at(pos + stadt_t::neighbors[i])) {
			// The bits are merged, so a new house may match the cluster of whichever direct
			// neighbour has one. A result of 0 means that no neighbour sets a cluster.
			bits |= d->get_extra();
		}
	}
	return bits;
}

sint32 capacity(const building_desc_t *desc, int level)
{
	// Level 0 already counts: it holds 10 residents or offers 20 jobs, and level 2 gives 30 or 60.
	// The caller adds the result to dwellings for homes and to jobs for the other two kinds.
	return desc->get_type() == building_desc_t::city_residential ? 10 * level + 10 : 20 * level + 20;
}

void post_city_news(const char *text, koord at, const building_desc_t *desc)
{
	karte_t *welt = karte_t::world;
	if(welt && welt->get_message()) {
		const building_tile_desc_t *tile = desc->get_tile(0);
		welt->get_message()->add_message(text, at, message_t::news_city, (uint32)specialcolormap_all_day[209],
			tile ? tile->get_background(0, 0, 0) : NO_IMAGE);
	}
}

sint32 manhattan(koord a, koord b)
{
	return abs(a.x - b.x) + abs(a.y - b.y);
}


// A site for a city attraction: free, next to a road and, in a big city,
// away from the other special buildings.
class building_place_with_road_finder : public building_placefinder_t
{
public:
	building_place_with_road_finder(karte_t *world, sint16 radius, bool big) : building_placefinder_t(world, radius), big_city(big) {}

	bool is_area_ok(koord pos, sint16 w_, sint16 h_, climate_bits cl) const override
	{
		// The base class supplies the candidate squares; this override judges one candidate at a
		// time. The check of the whole area comes first, so the scan below runs just for
		// candidates that pass it.
		if(!welt->square_is_free(pos, w_, h_, nullptr, cl)) {
			return false;
		}
		bool road = false;
		for(sint16 y = -1; y < h_; y++) {
			for(sint16 x = -1; x < w_; x++) {
				const koord k = pos + koord(x, y);
				const planquadrat_t *plan = welt->access(k);
				const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
				// The scan starts one square before pos in both directions, so a site right at
				// those map edges meets a square without ground and is refused.
				if(gr == nullptr) {
					return false;
				}
				if(x >= 0 && x < w_ - 1 && y >= 0 && y < h_ - 1) {
					// A free square is still refused if a power line crosses it or if another
					// ground, such as a bridge deck, lies one level above.
					if(gr->suche_obj(obj_t::leitung) || plan->get_boden_in_hoehe((sint16)(gr->get_hoehe() + 1))) {
						return false;
					}
					continue;
				}
				if(big_city) {
					const gebaeude_t *gb = building_on(gr);
					const building_tile_desc_t *tile = gb ? gb->get_tile() : nullptr;
					if(tile && tile->get_desc()->get_type() >= 1 && tile->get_desc()->get_type() <= 7) {
						return false;
					}
				}
				// One road square anywhere along the scanned margin is enough, so the results are
				// collected and judged after the loop.
				road |= has_road(gr);
			}
		}
		if(!road) {
			return false;
		}
		if(big_city) {
			// The building's own size is added to the configured distance. A 3 by 2 attraction
			// with a setting of 4 gives 9: a site 8 squares away, counted along both axes, is
			// refused, and one at 9 passes.
			const sint32 dist = w_ + h_ + welt->get_settings().get_special_building_distance();
			for(const gebaeude_t *gb : welt->get_attractions()) {
				if(manhattan(gb->get_pos().get_2d(), pos) < dist) {
					return false;
				}
			}
			// City positions count as well. They are the townhall squares, since
			// check_bau_townhall moves pos there.
			for(const stadt_t *city : welt->get_cities()) {
				if(manhattan(city->get_pos(), pos) < dist) {
					return false;
				}
			}
		}
		return true;
	}

private:
	bool big_city;
};


// A monument site: a ring of plain flat ground or road round flat natural
// ground.
class monument_placefinder_t : public placefinder_t
{
public:
	monument_placefinder_t(karte_t *world, sint16 radius) : placefinder_t(world, radius) {}

	bool is_tile_ok(koord pos, koord d, climate_bits cl) const override
	{
		const planquadrat_t *plan = welt->access(pos + d);
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		// Climates are a bit set, so the square's climate number is turned into a single bit
		// before the test.
		if(gr == nullptr || !(cl & (1 << plan->get_climate()))) {
			return false;
		}
		if(gr->get_grund_hang() != slope_t::flat) {
			return false;
		}
		if(is_boundary_tile(d)) {
			if(gr->get_typ() != grund_t::boden) {
				return false;
			}
			// A ring square may be bare or carry a road as its single way. A rail track, or a road
			// crossed by a second way, rules the site out, because check_bau_spezial lays road
			// along this ring.
			if(gr->hat_wege() && (gr->has_two_ways() || !gr->hat_weg(road_wt))) {
				return false;
			}
		}
		else if(gr->get_typ() != grund_t::boden || !gr->ist_natur()) {
			return false;
		}
		return gr->kann_alle_obj_entfernen(nullptr) == nullptr;
	}
};


// A townhall site: flat ground at one height whose front row may carry a
// road.
class townhall_placefinder_t : public placefinder_t
{
public:
	// The front is the direction the townhall will face. The area searched must already include
	// one extra row on that side for the road.
	townhall_placefinder_t(karte_t *world, sint16 radius, uint8 front) : placefinder_t(world, radius), dir(front) {}

	bool is_tile_ok(koord pos, koord d, climate_bits cl) const override
	{
		const planquadrat_t *plan = welt->access(pos + d);
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		if(gr == nullptr || gr->get_grund_hang() != slope_t::flat || !(cl & (1 << plan->get_climate()))) {
			return false;
		}
		// Heights are compared with the area's first square, which makes the site level as a whole
		// and not just flat square by square. The first square has nothing to be compared with.
		if(d != koord(0, 0)) {
			const grund_t *origin = surface(pos);
			if(origin == nullptr || origin->get_hoehe() != gr->get_hoehe()) {
				return false;
			}
		}
		bool front;
		// w and h are those of the searched area, road row included. With a south front and an
		// area of 2 by 3, the squares with d.y == 2 form the front.
		switch(dir) {
			case ribi_t::south: front = d.y == h - 1; break;
			case ribi_t::east: front = d.x == w - 1; break;
			case ribi_t::north: front = d.y == 0; break;
			default: front = d.x == 0; break;
		}
		if(front) {
			if(gr->get_typ() != grund_t::boden || gr->is_halt()) {
				return false;
			}
			if(gr->hat_wege() && (gr->has_two_ways() || !gr->hat_weg(road_wt))) {
				return false;
			}
		}
		else if(!((gr->get_typ() == grund_t::boden && gr->ist_natur()) || gr->get_typ() == grund_t::fundament)) {
			// Behind the front, foundations are accepted besides natural ground, so a site may
			// cover squares that are already built on. Whether their contents can go is left to
			// the last test.
			return false;
		}
		return gr->kann_alle_obj_entfernen(nullptr) == nullptr;
	}

private:
	uint8 dir;
};

} // namespace


void stadt_t::bewerte_res_com_ind(const koord pos, int &ind_score, int &com_score, int &res_score)
{
	ind_score = ind_start_score;
	com_score = com_start_score;
	res_score = res_start_score;
	// The window is 5 by 5 squares and includes pos itself. On a renovation the old house
	// therefore adds to the scores too, while on an empty square the centre adds nothing.
	for(sint16 y = -2; y <= 2; y++) {
		for(sint16 x = -2; x <= 2; x++) {
			const building_desc_t *desc = city_building_at(pos + koord(x, y));
			if(desc == nullptr) {
				continue;
			}
			// The type's distance from city_residential is the index into the score tables.
			// city_building_at lets through just the three city types, which keeps k within 0 to
			// 2.
			const int k = (int)desc->get_type() - (int)building_desc_t::city_residential;
			ind_score += ind_neighbour_score[k];
			com_score += com_neighbour_score[k];
			res_score += res_neighbour_score[k];
		}
	}
}


int stadt_t::orient_city_building(const koord k, const building_desc_t *desc)
{
	if(desc == nullptr || surface(k) == nullptr) {
		return -1;
	}
	const uint8 layouts = desc->get_all_layouts();
	if(layouts <= 1) {
		return 0;
	}
	const uint32 roads = adjacent_roads(k) & 15;
	// The mask strips the flag for an unclear front and leaves a usable default: set 7 holds 129
	// and yields layout 1.
	const int r = building_layout[roads] & 127;
	if(layouts < 8) {
		// Corner layouts 4 to 7 fold back to straight ones, which works as a mask for power of two
		// layout counts. Roads east and north (set 6) give 5; with four layouts 5 & 3 = 1, so the
		// house faces east.
		return r & (layouts - 1);
	}
	if(!no_clear_front(roads)) {
		return r;
	}
	// With eight layouts and no clear road front, the adjacent buildings decide instead. If they
	// give no clear answer either, the default from the roads stands.
	uint32 houses = 0;
	for(int i = 0; i < 4; i++) {
		const grund_t *gr = surface(k + neighbors[i]);
		if(gr && gr->get_typ() == grund_t::fundament && building_on(gr)) {
			houses |= 1u << i;
		}
	}
	if(no_clear_front(houses)) {
		return r;
	}
	const int b = gb_dir_to_layout[houses];
	// Example: roads east, north and west make set 14, and a single house to the south makes set
	// 1. The table gives 1, bit 1 of CORNER_SHIFT is set, and the result is 3.
	const bool north_or_west = (roads & ((1u << 2) | (1u << 3))) != 0;
	return north_or_west && ((CORNER_SHIFT >> houses) & 1) ? b + 2 : b;
}


void stadt_t::build_city_building(const koord k)
{
	size_changed();
	karte_t *welt = karte_t::world;
	grund_t *gr = surface(k);
	if(gr == nullptr || !gr->ist_natur()) {
		return;
	}
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		obj_t *obj = gr->obj_bei(i);
		// Pillars are passed over; any other object that may not be removed stops the building.
		if(obj->get_typ() != obj_t::pillar && obj->is_deletable(nullptr) != nullptr) {
			return;
		}
	}
	// A house on a slope reaches up to the square's highest corner, so a second ground at that
	// height, such as a bridge, blocks it.
	if(gr->get_grund_hang() != slope_t::flat && welt->access(k)->get_boden_in_hoehe(welt->max_hgt(k))) {
		return;
	}

	int ind, com, res;
	bewerte_res_com_ind(k, ind, com, res);
	// Shortages shift the scores: a lack of workplaces counts a quarter for industry and commerce,
	// a lack of homes counts in full. With 100 citizens, 60 jobs and 90 dwellings, each of the
	// three scores rises by 10.
	ind += (citizens - jobs) / 4;
	com += (citizens - jobs) / 4;
	res += citizens - dwellings;

	const uint32 clusters = neighbour_clusters(k);
	const uint16 month = karte_t::world_timeline_month();
	const climate cl = welt->get_climate(k);
	const building_desc_t *h = nullptr;
	// The three tests exclude one another. A tie for the highest score, or a winning kind with no
	// matching building, leaves the square empty; there is no second choice here, unlike in
	// renovate_city_building.
	if(com > ind && com > res) {
		h = hausbauer_t::get_commercial(0, month, cl, clusters);
		if(h) {
			jobs += capacity(h, h->get_level());
		}
	}
	if(h == nullptr && ind > com && ind > res) {
		h = hausbauer_t::get_industrial(0, month, cl, clusters);
		if(h) {
			jobs += capacity(h, h->get_level());
		}
	}
	if(h == nullptr && res > ind && res > com) {
		h = hausbauer_t::get_residential(0, month, cl, clusters);
		if(h) {
			dwellings += capacity(h, h->get_level());
		}
	}
	if(h == nullptr) {
		return;
	}
	const int layout = orient_city_building(k, h);
	if(layout >= 0) {
		// The house is built without an owner and then entered in the city's list.
		const gebaeude_t *gb = hausbauer_t::build(nullptr, gr->get_pos(), layout, h);
		add_gebaeude_to_stadt(gb, false);
	}
	update_city_street(k);
}


void stadt_t::renovate_city_building(gebaeude_t *gb)
{
	size_changed();
	karte_t *welt = karte_t::world;
	const building_tile_desc_t *tile = gb ? gb->get_tile() : nullptr;
	const building_desc_t *old = tile ? tile->get_desc() : nullptr;
	// The change below swaps one tile in place, so larger buildings are left alone.
	if(old == nullptr || !old->is_city_building() || old->get_size() != koord(1, 1)) {
		return;
	}
	const int level = old->get_level();
	const building_desc_t::btype old_type = old->get_type();
	const koord k = gb->get_pos().get_2d();

	int ind, com, res;
	bewerte_res_com_ind(k, ind, com, res);
	ind += (citizens - jobs) / 4;
	com += (citizens - jobs) / 4;
	// Here the lack of homes is also divided by 4, so it pushes less towards housing than it does
	// for a new house.
	res += (citizens - dwellings) / 4;

	const uint32 clusters = neighbour_clusters(k);
	const uint16 month = karte_t::world_timeline_month();
	const climate cl = welt->get_climate(k);
	const building_desc_t *h = nullptr;
	int value = 0;
	// A kind's type is taken only at the level the old house asks for: one
	// up for the same kind.
	auto consider = [&](building_desc_t::btype t, int kind_value) {
		const int want = t == old_type ? level + 1 : level;
		const building_desc_t *c = t == building_desc_t::city_commercial ? hausbauer_t::get_commercial(want, month, cl, clusters)
			: t == building_desc_t::city_industrial ? hausbauer_t::get_industrial(want, month, cl, clusters)
			: hausbauer_t::get_residential(want, month, cl, clusters);
		// A building below the wanted level is discarded and h stays null, which lets the next
		// kind have its turn.
		if(c && c->get_level() >= want) {
			h = c;
			value = kind_value;
		}
	};
	if(com > ind && com > res) {
		consider(building_desc_t::city_commercial, com);
	}
	// Industry is also tried when commerce beats housing, so it serves as the second choice if no
	// commercial building was found. Housing comes last, whatever its score.
	if(h == nullptr && ((ind > com && ind > res) || com > res)) {
		consider(building_desc_t::city_industrial, ind);
	}
	if(h == nullptr) {
		consider(building_desc_t::city_residential, res);
	}
	if(h == nullptr) {
		return;
	}
	// A change of kind needs a score above ten times the old level, which makes higher houses
	// harder to convert: a level 3 house needs more than 30. The same kind just needs a score
	// above 0.
	if(h->get_type() != old_type ? value <= 10 * level : value <= 0) {
		return;
	}

	int layout = 0;
	if(h->get_all_layouts() > 1) {
		const uint32 set = adjacent_roads(k);
		const uint32 roads = set & 15;
		layout = building_layout[roads] & 127;
		bool decided = false;
		if(roads == 0) {
			const uint32 diagonal = set >> 4;
			// With no road at a side but exactly one at a corner, the house turns to that corner.
			// A lone road at (1, 1) sets bit 4, diagonal becomes 1 and the layout 4.
			if(diagonal == 1 || diagonal == 2 || diagonal == 4 || diagonal == 8) {
				for(int i = 0; i < 4; i++) {
					if(diagonal == (1u << i)) {
						layout = 4 + i;
					}
				}
				decided = true;
			}
		}
		// Otherwise the house copies the layout of a neighbouring building, so that rows line up.
		// Buildings of any type count here, not just city houses.
		if(!decided && no_clear_front(roads)) {
			// The first neighbour needs as many layouts as the new type,
			// each later one more than the one chosen before.
			uint8 most = h->get_all_layouts();
			bool chosen = false;
			for(int i = 0; i < 4; i++) {
				const gebaeude_t *n = building_on(surface(k + neighbors[i]));
				const building_tile_desc_t *nt = n ? n->get_tile() : nullptr;
				const uint8 nl = nt ? nt->get_desc()->get_all_layouts() : 0;
				if(nt && (chosen ? nl > most : nl >= most)) {
					most = nl;
					layout = nt->get_layout();
					chosen = true;
				}
			}
		}
		// The layout may come from a building with more variants, so it is brought into the new
		// type's range: 6 becomes 2 when there are four.
		layout %= h->get_all_layouts();
	}

	// The old house's share goes out before the new one's comes in. The constant part of
	// capacity() is left out on both sides, so homes going from level 2 to 3 change dwellings by
	// -20 + 30 = 10.
	if(old_type == building_desc_t::city_residential) {
		dwellings -= 10 * level;
	}
	else {
		jobs -= 20 * level;
	}
	// The building object stays and just gets a new tile. It is already in the city's list, hence
	// the update below in place of add_gebaeude_to_stadt.
	gb->set_tile(h->get_tile((uint8)layout, 0, 0), true);
	if(grund_t *gr = welt->lookup(gb->get_pos())) {
		gr->calc_image();
	}
	update_gebaeude_from_stadt(gb);
	update_city_street(k);
	if(h->get_type() == building_desc_t::city_residential) {
		dwellings += 10 * h->get_level();
	}
	else {
		jobs += 20 * h->get_level();
	}
}


void stadt_t::check_bau_factory(bool new_town)
{
	const uint32 every = karte_t::world ? karte_t::world->get_settings().get_industry_increase_every() : 0;
	if(every == 0 || new_town || citizens <= 0) {
		return;
	}
	// Growth of industry is tied to doubling populations: with a setting of 2000 it happens at
	// 2000, 4000, 8000 and so on up to 256000. The comparison is exact, so a count that jumps over
	// a threshold adds nothing.
	for(uint32 n = 1; n <= 128; n *= 2) {
		if((uint32)citizens == n * every) {
			dbg->message("stadt_t::check_bau_factory", "adding new industry at %i inhabitants.", get_inhabitants());
			factory_builder_t::increase_industry_density(true);
			return;
		}
	}
}


sint16 stadt_t::special_search_radius() const
{
	// Half the width plus height of the city's bounds, plus 10 squares of surroundings. Bounds
	// spanning 20 by 30 give 25 + 10 = 35.
	return (sint16)((abs(pos_se.x - pos_nw.x) + abs(pos_se.y - pos_nw.y)) / 2 + 10);
}


void stadt_t::check_bau_spezial(bool new_town)
{
	karte_t *welt = karte_t::world;
	const uint16 month = karte_t::world_timeline_month();
	const building_desc_t *desc = hausbauer_t::get_special((uint32)citizens, building_desc_t::attraction_city, month, new_town,
		welt->get_climate(pos));
	// The distribution weight acts as a percentage: 100 builds whenever a site is found, 0 never
	// does.
	if(desc && kelrand(100) < desc->get_distribution_weight()) {
		bool rotate = false;
		// From ten buildings on, the city counts as big and the finder keeps the attraction away
		// from other special buildings.
		building_place_with_road_finder finder(welt, special_search_radius(), buildings.get_count() > 9);
		const koord size = desc->get_size();
		// rotate goes in as leave to turn the building and is read back after the search as the
		// orientation that fitted.
		rotate = desc->get_all_layouts() > 1;
		const koord best = finder.find_place(pos, size.x, size.y, (climate_bits)desc->get_allowed_climate_bits(), &rotate);
		if(best != koord::invalid) {
			// Bit 0 takes the orientation found, and bit 1 is a random half turn that keeps the
			// footprint. A rotated building thus gets layout 1 or 3, an unrotated one 0 or 2.
			const int layout = desc->get_all_layouts() == 1 ? 0 : ((rotate ? 1 : 0) | (kelrand(20) & 2));
			hausbauer_t::build(owner, surface(best)->get_pos(), layout, desc);
			if(!new_town) {
				cbuffer_t buf;
				buf.printf(translator::translate("To attract more tourists\n%s built\na %s\nwith the aid of\n%i tax payers."),
					get_name(), translator::translate(desc->get_name()), get_inhabitants());
				post_city_news(buf.get_str(), best, desc);
			}
		}
	}

	// A monument is considered just when the population is an exact multiple of 512; zero would
	// pass the remainder test and is excluded first.
	if(citizens <= 0 || (citizens % 512) != 0) {
		return;
	}
	const building_desc_t *monument = hausbauer_t::get_random_desc(hausbauer_t::unbuilt_monuments, month, false, MAX_CLIMATES);
	if(monument == nullptr) {
		return;
	}
	const koord size = monument->get_size();
	monument_placefinder_t finder(welt, special_search_radius());
	const koord best = finder.find_place(pos, (sint16)(size.x + 2), (sint16)(size.y + 2), (climate_bits)monument->get_allowed_climate_bits());
	// The searched area has one ring square on each side of the monument. For a 2 by 2 monument at
	// best (10, 10) it ends at (13, 13), and (9, 9) and (15, 15) must still be on the map, so the
	// outside squares read below exist.
	if(best == koord::invalid || !welt->is_within_limits(best - koord(1, 1)) || !welt->is_within_limits(best + size + koord(3, 3))) {
		return;
	}
	// A road must already touch the site from outside.
	const sint16 aw = (sint16)(size.x + 2);
	const sint16 ah = (sint16)(size.y + 2);
	bool road = false;
	for(sint16 i = 0; i < aw && !road; i++) {
		road = has_road(surface(best + koord(i, -1))) || has_road(surface(best + koord(i, ah)));
	}
	for(sint16 i = 0; i < ah && !road; i++) {
		road = has_road(surface(best + koord(-1, i))) || has_road(surface(best + koord(aw, i)));
	}
	if(!road) {
		return;
	}
	const sint8 corner_h = surface(best)->get_hoehe();
	for(sint16 y = 0; y < ah; y++) {
		for(sint16 x = 0; x < aw; x++) {
			if(x != 0 && y != 0 && x != aw - 1 && y != ah - 1) {
				continue;
			}
			const grund_t *gr = surface(best + koord(x, y));
			// Ring squares at another height than the first corner get no road.
			if(gr && gr->get_grund_hang() == slope_t::flat && gr->get_hoehe() == corner_h) {
				build_road(best + koord(x, y), nullptr, true);
			}
		}
	}
	// The ring takes the first row and column, so the monument itself starts one square further
	// in.
	const gebaeude_t *gb = hausbauer_t::build(owner, surface(best + koord(1, 1))->get_pos(), 0, monument);
	// Taking it off the list keeps this monument from being drawn again for another city.
	hausbauer_t::unbuilt_monuments.remove(monument);
	add_gebaeude_to_stadt(gb, false);
	if(!new_town) {
		cbuffer_t buf;
		buf.printf(translator::translate("With a big festival\n%s built\na new monument.\n%i citicens rejoiced."), get_name(), get_inhabitants());
		post_city_news(buf.get_str(), best + koord(1, 1), monument);
	}
}


void stadt_t::check_bau_townhall(bool new_town)
{
	karte_t *welt = karte_t::world;
	const uint16 month = karte_t::world_timeline_month();
	// A town without a townhall asks for the one due at population 0, however many citizens it
	// has; otherwise the current population decides.
	const building_desc_t *desc = hausbauer_t::get_special(has_townhall ? (uint32)citizens : 0, building_desc_t::townhall, month,
		citizens == 0 || !has_townhall, welt->get_climate(pos));
	if(desc == nullptr) {
		return;
	}
	dbg->message("stadt_t::check_bau_townhall", "bev=%d, new=%d name=%s", citizens, (int)desc->get_extra(), get_name());

	bool had_townhall = false;
	bool in_place = false;
	koord site = koord::invalid;
	int layout = 0;
	const koord old_road = townhall_road;
	koord old_site = koord::invalid;
	koord old_site_size = koord(0, 0);
	sint8 old_height = 0;
	gebaeude_t *old_gb = building_on(surface(pos));
	// The old townhall is looked up at pos, so pos must stay on one of its squares. The owner
	// check keeps another city's townhall from being replaced.
	if(old_gb && old_gb->is_townhall() && old_gb->get_stadt() == this) {
		const building_tile_desc_t *old_tile = old_gb->get_tile();
		const building_desc_t *old = old_tile->get_desc();
		if(old->get_level() == desc->get_level()) {
			dbg->message("stadt_t::check_bau_townhall", "town hall already ok.");
			return;
		}
		had_townhall = true;
		const uint8 old_layout = old_tile->get_layout();
		const koord old_size = old->get_size(old_layout);
		// The tile's offset leads back to the building's first square, whichever part of it stands
		// at pos.
		const koord origin = old_gb->get_pos().get_2d() - old_tile->get_offset();
		const sint8 old_z = old_gb->get_pos().z;
		bool intact = true;
		for(sint16 y = 0; y < old_size.y && intact; y++) {
			for(sint16 x = 0; x < old_size.x && intact; x++) {
				const gebaeude_t *part = building_on(surface(origin + koord(x, y)));
				// If one square no longer belongs to the old building, the footprint cannot be
				// reused and a new site is searched.
				intact = part && part->is_same_building(old_gb);
			}
		}
		const koord new_size = desc->get_size(old_layout);
		// The replacement stays on the spot if it has the old layout and fits the old footprint in
		// that layout: a 3 by 2 hall may follow a 3 by 3 one, but not a 4 by 2 one.
		in_place = desc->get_all_layouts() > old_layout && new_size.x <= old_size.x && new_size.y <= old_size.y && intact;
		if(in_place) {
			layout = old_layout % desc->get_all_layouts();
			site = origin;
		}
		old_site = origin;
		old_site_size = old_size;
		old_height = old_z;
	}

	koord built_size = in_place ? desc->get_size((uint8)layout) : koord(0, 0);
	uint8 dir = ribi_t::south;
	if(!in_place) {
		layout = (int)kelrand(desc->get_all_layouts());
		dir = ribi_t::layout_to_ribi[layout & 3];
		built_size = desc->get_size((uint8)layout);
		koord area = built_size;
		// One extra row or column is searched on the front side, to hold the road.
		if(dir == ribi_t::east || dir == ribi_t::west) {
			area.x++;
		}
		else {
			area.y++;
		}
		townhall_placefinder_t finder(welt, -1, dir);
		const koord best = finder.find_place(pos, area.x, area.y, (climate_bits)desc->get_allowed_climate_bits());
		if(best == koord::invalid) {
			// The old townhall stays: it goes only once its successor has
			// a site.
			dbg->error("stadt_t::check_bau_townhall", "no better position found!");
			return;
		}
		site = best;
		// The finder returns the first square of the area. For north and west fronts that is the
		// road strip, so the building moves one on: a north front with best (10, 10) puts the hall
		// at (10, 11).
		if(dir == ribi_t::north) {
			site.y++;
		}
		else if(dir == ribi_t::west) {
			site.x++;
		}
	}

	if(had_townhall) {
		dbg->message("stadt_t::check_bau_townhall", "delete townhall at (%s)", old_gb->get_pos().get_str());
		// Origin, size and height were copied beforehand because old_gb must not be read after
		// this call.
		hausbauer_t::remove(nullptr, old_gb);
		for(sint16 y = 0; y < old_site_size.y; y++) {
			for(sint16 x = 0; x < old_site_size.x; x++) {
				const koord k = old_site + koord(x, y);
				// In place, the old squares are levelled at the old height to carry the new hall.
				// After a move, the vacated squares outside the new building are offered to
				// ordinary houses instead.
				if(in_place) {
					welt->flatten_tile(nullptr, k, old_height);
					continue;
				}
				const bool in_new_site = k.x >= site.x && k.y >= site.y && k.x < site.x + built_size.x && k.y < site.y + built_size.y;
				grund_t *gr = surface(k);
				if(!in_new_site && gr && gr->ist_natur() && gr->kann_alle_obj_entfernen(nullptr) == nullptr
					&& !(gr->get_grund_hang() != slope_t::flat && welt->access(k)->get_boden_in_hoehe(welt->max_hgt(k)))) {
					dbg->message("stadt_t::check_bau_townhall", "fill empty spot at (%s)", gr->get_pos().get_str());
					build_city_building(k);
				}
			}
		}
	}

	gebaeude_t *gb = hausbauer_t::build(owner, surface(site)->get_pos(), layout, desc);
	dbg->message("new townhall", "use layout=%i", layout);
	add_gebaeude_to_stadt(gb, false);
	dbg->message("stadt_t::check_bau_townhall", "add townhall (bev=%i, ptr=%p)", get_inhabitants(), (void *)gb);
	if(!new_town) {
		cbuffer_t buf;
		buf.printf(translator::translate("%s wasted\nyour money with a\nnew townhall\nwhen it reached\n%i inhabitants."), get_name(), get_inhabitants());
		post_city_news(buf.get_str(), site, desc);
	}

	// Without a city road type no street can be laid, so no road square is recorded. An in-place
	// replacement keeps its existing street and skips both branches.
	if(!in_place && welt->get_city_road() == nullptr) {
		townhall_road = koord::invalid;
	}
	else if(!in_place) {
		// The road along the front of the new site.
		koord first, step;
		sint16 length;
		switch(dir) {
			// For a south front, site (10, 10) and size 3 by 2, first is (10, 12) and last (12,
			// 12).
			case ribi_t::south: first = site + koord(0, built_size.y); step = koord(1, 0); length = built_size.x; break;
			case ribi_t::east: first = site + koord(built_size.x, 0); step = koord(0, 1); length = built_size.y; break;
			case ribi_t::north: first = site + koord(0, -1); step = koord(1, 0); length = built_size.x; break;
			default: first = site + koord(-1, 0); step = koord(0, 1); length = built_size.y; break;
		}
		const koord last = first + koord((sint16)(step.x * (length - 1)), (sint16)(step.y * (length - 1)));
		// A straight route needs two different ends, so a front of one square is laid with
		// build_road.
		if(length > 1) {
			const grund_t *a = surface(first);
			const grund_t *b = surface(last);
			if(a && b) {
				way_builder_t builder(nullptr);
				builder.init_builder(way_builder_t::strasse, welt->get_city_road());
				builder.with_sidewalk = true;
				builder.calc_straight_route(a->get_pos(), b->get_pos());
				builder.build();
			}
		}
		else {
			build_road(first, nullptr, true);
		}
		townhall_road = first;

		// After a move, the old townhall street is linked to the new one, with terraforming
		// allowed. The limits check skips this if no old road was recorded.
		if(had_townhall && welt->is_within_limits(old_road)) {
			const grund_t *a = surface(old_road);
			const grund_t *b = surface(townhall_road);
			if(a && b) {
				way_builder_t builder(nullptr);
				builder.init_builder((way_builder_t::bautyp_t)(way_builder_t::strasse | way_builder_t::terraform_flag), welt->get_city_road());
				builder.calc_route(a->get_pos(), b->get_pos());
				builder.build();
			}
		}
	}
	// A first townhall founds the city's bounds with a margin around it: a 2 by 2 hall at (10, 10)
	// gives (8, 8) to (14, 14), which is then clamped. A later move leaves the bounds as they are.
	if(!in_place && !had_townhall) {
		pos_nw = site - koord(2, 2);
		pos_se = site + built_size + koord(2, 2);
		clamp_bounds();
	}

	// The name label hangs on the ground at pos, so it must be cleared there before pos moves, or
	// it would stay behind at the old place.
	if(site != pos) {
		if(grund_t *gr = surface(pos)) {
			gr->set_text(nullptr);
		}
		pos = site;
	}
	if(grund_t *gr = surface(pos)) {
		gr->set_text(get_name());
	}
}

// The registry of moving ground-object kinds, and the random choice of one
// for a climate.

#include "movingobj.h"

#include <cstring>
#include <typeinfo>
#include <vector>

#include "../kelseason.h"
#include "../kelworld.h"
#include "../boden/boden.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/groundobj_desc.h"
#include "../obj/groundobj.h"
#include "../utils/freelist.h"
#include "../utils/kelrandom.h"

desc_registry_t<groundobj_desc_t> movingobj_t::desc_table("movingobj");
vector_tpl<const groundobj_desc_t *> movingobj_t::movingobj_typen;
bool movingobj_t::may_sleep = true;

namespace {

// The pictures of one kind by row (direction) and season column, read from
// its descriptor when the kinds' list is made (the descriptor's own look-up
// walks three levels of child nodes). Only read afterwards, so the map
// pass's threads may draw from them; each entry names the kind it was read
// from, and any other kind is asked directly.
struct kind_images_t
{
	const groundobj_desc_t *desc = nullptr;
	uint32 rows = 0;
	uint32 columns = 0;
	std::vector<image_id> ids;
};
std::vector<kind_images_t> kind_images;


void read_kind_images(const vector_tpl<const groundobj_desc_t *> &kinds)
{
	kind_images.clear();
	kind_images.resize(kinds.get_count());
	for(uint32 i = 0; i < kinds.get_count(); i++) {
		const groundobj_desc_t *desc = kinds[i];
		if(!desc) {
			continue;
		}
		// Directions give rows 0 to 7; a kind has one column at least.
		kind_images_t &k = kind_images[i];
		k.desc = desc;
		k.rows = desc->get_image_rows() < 8 ? desc->get_image_rows() : 8;
		k.columns = desc->get_seasons() > 1 ? desc->get_seasons() : 1;
		k.ids.assign(k.rows * k.columns, NO_IMAGE);
		for(uint32 r = 0; r < k.rows; r++) {
			for(uint32 c = 0; c < k.columns; c++) {
				k.ids[r * k.columns + c] = desc->get_image_id((uint16)r, (uint16)c);
			}
		}
	}
}


// The picture of kind desc (number id of the kinds' list) in that row and
// column, as desc->get_image_id gives it; NO_IMAGE beyond its rows.
image_id kind_image(uint32 id, const groundobj_desc_t *desc, uint32 row, uint32 column)
{
	if(id < kind_images.size()) {
		const kind_images_t &k = kind_images[id];
		if(k.desc == desc && row < k.rows && column < k.columns) {
			return k.ids[row * k.columns + column];
		}
	}
	return row < desc->get_image_rows() ? desc->get_image_id((uint16)row, (uint16)column) : NO_IMAGE;
}

}


bool movingobj_t::register_desc(groundobj_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool movingobj_t::successfully_loaded()
{
	build_groundobj_list(desc_table, movingobj_typen, "movingobj_t", "No movingobj found - feature disabled");
	read_kind_images(movingobj_typen);
	return true;
}


const groundobj_desc_t *movingobj_t::random_movingobj_for_climate(climate cl)
{
	if(desc_table.empty() || movingobj_typen.empty() || cl >= MAX_CLIMATES) {
		return nullptr;
	}
	return pick_groundobj(movingobj_typen, [](const groundobj_desc_t *desc, const void *context) {
		return desc->is_allowed_climate(*static_cast<const climate *>(context));
	}, &cl);
}


void movingobj_t::reset()
{
	desc_table.reset();
	movingobj_typen.clear();
	kind_images.clear();
}


// --- the animal on the map ------------------------------------------------------

namespace {

// a == b, the x and y (the first four bytes of the packed position) in one
// comparison.
inline bool same_place(const koord3d &a, const koord3d &b)
{
	static_assert(sizeof(koord3d) == 5, "a packed x, y and z");
	uint32 a_xy;
	uint32 b_xy;
	std::memcpy(&a_xy, &a, sizeof(a_xy));
	std::memcpy(&b_xy, &b, sizeof(b_xy));
	return a_xy == b_xy && a.z == b.z;
}


// The index in koord::nsew of the offset d, 4 for any other.
inline uint32 direction_index(koord d)
{
	if(d.x == 0) {
		return d.y == -1 ? 0 : d.y == 1 ? 1 : 4;
	}
	if(d.y == 0) {
		return d.x == 1 ? 2 : d.x == -1 ? 3 : 4;
	}
	return 4;
}


// Whether gr is plain land itself (a boden_t, not a kind derived from it):
// its answers are then boden_t's, asked without the virtual call. Any other
// kind, or a type record other than the program's one of boden_t, takes
// the virtual call, so the answer never depends on this test.
inline bool is_plain_land(const grund_t *gr)
{
	return &typeid(*gr) == &typeid(boden_t);
}


// gr->ist_natur(), plain land's asked in place.
inline bool natural(const grund_t *gr)
{
	return is_plain_land(gr) ? static_cast<const boden_t *>(gr)->boden_t::ist_natur() : gr->ist_natur();
}


// Whether a straight way could be built on the slope.
bool fits_straight_way(slope_t::type slope)
{
	return slope < 81 && (slope_t::flags[slope] & (slope_t::way_ns | slope_t::way_ew)) != 0;
}


// The way at position n of a ground's object list, if it is one.
const weg_t *way_at(const grund_t *gr, uint8 n)
{
	const obj_t *o = n < gr->obj_count() ? gr->obj_bei(n) : nullptr;
	return o && o->get_typ() == obj_t::way ? static_cast<const weg_t *>(o) : nullptr;
}


// Prefetches the address bytes away from the square sq. The address is
// only fetched, never read, so it may lie off the map.
inline void prefetch_beside(const planquadrat_t *sq, sint32 bytes)
{
	__builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(sq) + (uintptr_t)(intptr_t)bytes));
}


// What joining gr's list reads first: the priorities of a list of several
// slots, or its single object. Read from the ground's own fields, which a
// tile's choice has in hand.
inline const void *joined_list_line(const grund_t *gr)
{
	const objlist_t &list = gr->obj_liste();
	return list.get_capacity() > 1 ? static_cast<const void *>(list.priorities()) : static_cast<const void *>(list.bei(0));
}


// What a kind asks of a tile, read from the kind once per tile choice.
struct walk_rule_t
{
	explicit walk_rule_t(const groundobj_desc_t *desc) :
		climates(desc->get_climates()), waytype(desc->get_waytype()), trees_on_top(desc->get_trees_on_top())
	{
	}
	uint32 climates;
	waytype_t waytype;
	bool trees_on_top;
};


// The tests of the rules below are free of side effects, so the cheap ones
// come first and the search through the tile's objects last.

// Whether a land animal (no waytype) of the rule may walk onto gr, its
// climate aside.
__attribute__((always_inline)) inline bool land_animal_may_walk_onto(const walk_rule_t &rule, const grund_t *gr)
{
	return fits_straight_way(gr->get_grund_hang()) && natural(gr)
		&& (rule.trees_on_top || gr->suche_obj(obj_t::baum) == nullptr);
}


// Whether an animal of the rule may walk onto gr, a ground of a square of
// the climate cl (below MAX_CLIMATES).
bool may_walk_onto(const walk_rule_t &rule, climate cl, const grund_t *gr)
{
	if(((rule.climates >> cl) & 1) == 0) {
		return false;
	}
	auto trees_allowed = [&rule, gr]() { return rule.trees_on_top || gr->suche_obj(obj_t::baum) == nullptr; };
	switch(rule.waytype) {
		case ignore_wt:
			return land_animal_may_walk_onto(rule, gr);
		case road_wt: {
			if(!fits_straight_way(gr->get_grund_hang()) || gr->get_typ() != grund_t::boden) {
				return false;
			}
			if(!gr->hat_wege()) {
				return trees_allowed();
			}
			const weg_t *first = way_at(gr, 0);
			if(!first || first->get_waytype() > road_wt) {
				return false;
			}
			if(first->get_waytype() < road_wt) {
				first = way_at(gr, 1);
			}
			return first && first->get_waytype() == road_wt && !first->hat_gehweg() && trees_allowed();
		}
		case water_wt: {
			if(gr->is_water()) {
				return true;
			}
			const weg_t *first = gr->hat_wege() ? way_at(gr, 0) : nullptr;
			if(!first) {
				return false;
			}
			if(first->get_waytype() == water_wt) {
				return true;
			}
			const weg_t *second = first->get_waytype() < water_wt ? way_at(gr, 1) : nullptr;
			return second && second->get_waytype() == water_wt;
		}
		case air_wt:
			return gr->get_typ() == grund_t::boden || gr->get_typ() == grund_t::wasser;
		default:
			return true;
	}
}


// Whether an animal of the rule may walk onto gr, the surface ground of the
// square sq. Land animals, the most of them, are asked on the spot.
__attribute__((always_inline)) inline bool may_walk_onto_surface(const walk_rule_t &rule, const planquadrat_t *sq, const grund_t *gr)
{
	if(rule.waytype == ignore_wt) {
		return ((rule.climates >> sq->get_climate()) & 1) != 0 && land_animal_may_walk_onto(rule, gr);
	}
	return may_walk_onto(rule, sq->get_climate(), gr);
}


// The surface ground of the square sq when an animal of the rule may walk
// onto it; null when it may not and for no square.
__attribute__((always_inline)) inline const grund_t *walkable_surface(const walk_rule_t &rule, const planquadrat_t *sq)
{
	const grund_t *gr = sq ? sq->get_kartenboden() : nullptr;
	return gr && may_walk_onto_surface(rule, sq, gr) ? gr : nullptr;
}

}


void *movingobj_t::operator new(size_t size)
{
	return freelist_t::gimme_node(size);
}


void movingobj_t::operator delete(void *p, size_t size)
{
	freelist_t::putback_node(size, p);
}


movingobj_t::movingobj_t(koord3d pos_, const groundobj_desc_t *desc) :
	vehicle_base_t(pos_), settled_at(list_clock()), settled_ticks(0), pending_distance(0), tiles_before_turn(0), movingobj_id(desc ? (uint8)desc->get_index() : 0),
	pos_after_next(0, 0, 0), next_ground_seen(nullptr), next_list_seen(nullptr), here_list_seen(nullptr)
{
	// A new animal faces west; its next tile is its own, so it turns at once.
	face(koord3d(0, 0, 0), koord3d(-1, 0, 0));
	calc_image();
	season_animal_came(this);
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().add(this);
	}
}


movingobj_t::movingobj_t(loadsave_t *file) :
	vehicle_base_t(), settled_at(list_clock()), settled_ticks(0), pending_distance(0), tiles_before_turn(0), movingobj_id(0), pos_after_next(0, 0, 0),
	next_ground_seen(nullptr), next_list_seen(nullptr), here_list_seen(nullptr)
{
	rdwr(file);
	season_animal_came(this);
	if(get_desc() && karte_t::world) {
		karte_t::world->get_sync_list_main().add(this);
	}
}


movingobj_t::~movingobj_t()
{
	season_animal_went(this);
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
	}
}


waytype_t movingobj_t::get_waytype() const
{
	const groundobj_desc_t *desc = get_desc();
	return desc ? desc->get_waytype() : invalid_wt;
}


uint32 movingobj_t::walking_speed() const
{
	const groundobj_desc_t *desc = get_desc();
	return desc && desc->get_speed() > 0 ? (uint32)desc->get_speed() : 0;
}


uint64 movingobj_t::list_clock()
{
	return karte_t::world ? karte_t::world->get_sync_list_main().get_clock() : 0;
}


uint32 movingobj_t::ticks_to_next_tile(uint32 speed) const
{
	if(speed == 0) {
		// It stands: nothing ever happens to it in a frame.
		return UINT32_MAX;
	}
	if(recalc_height) {
		return 0;
	}
	// walk hops once the steps of the pending distance pass the tile's
	// last step; before that a frame only counts steps.
	const sint64 needed = distance_to_hop(pending_distance);
	if(needed <= 0) {
		// No tile to go to yet: it asks again every frame.
		return 0;
	}
	const uint64 ticks = ((uint64)needed + speed - 1) / speed;
	return ticks < UINT32_MAX ? (uint32)ticks : UINT32_MAX - 1;
}


// Flattened: the drive's instance, the tile choice and the hop are
// compiled into the step, where each of its calls makes exactly one hop.
__attribute__((flatten)) sync_result movingobj_t::sync_step(uint32 delta_t)
{
	// The kind is looked up once for the step and handed to the tile choice.
	const groundobj_desc_t *desc = get_desc();
	const uint32 speed = desc && desc->get_speed() > 0 ? (uint32)desc->get_speed() : 0;
	// Ticks that settle() has worked out already count once. Only a save
	// or a load leaves any, so nearly every step passes over their sums.
	uint32 ticks = delta_t;
	if(__builtin_expect(settled_ticks != 0, 0)) {
		if(settled_ticks == SETTLED_SINCE_LOAD) {
			// Loaded: the list's first step counts from the step before the
			// save, whose ticks the record holds worked out already; only
			// the ticks since then are new.
			const uint64 since = list_clock() - settled_at;
			ticks = since < delta_t ? (uint32)since : delta_t;
		}
		else {
			ticks = delta_t - (settled_ticks < delta_t ? settled_ticks : delta_t);
		}
		settled_ticks = 0;
	}
	settled_at = list_clock();
	pending_distance += ticks * speed;
	const uint32 driven = walk(pending_distance, desc);
	pending_distance = driven < pending_distance ? pending_distance - driven : 0;
	sync_idle_ticks = may_sleep ? ticks_to_next_tile(speed) : 0;
	return SYNC_OK;
}


uint8 movingobj_t::get_shown_step() const
{
	const uint64 idle = list_clock() - settled_at;
	if(idle == 0) {
		return step_in_tile;
	}
	const uint64 target = step_in_tile + (((uint64)pending_distance + idle * walking_speed()) >> 12);
	return (uint8)(target < last_step ? target : last_step);
}


void movingobj_t::settle()
{
	const uint64 now = list_clock();
	const uint64 idle = now - settled_at;
	settled_at = now;
	if(idle == 0) {
		return;
	}
	// Less than the ticks to the next tile: only steps within this one.
	const uint64 distance = (uint64)pending_distance + idle * walking_speed();
	const uint64 target = step_in_tile + (distance >> 12);
	step_in_tile = (uint8)(target < last_step ? target : last_step);
	pending_distance = (uint32)(distance & 4095);
	if(settled_ticks != SETTLED_SINCE_LOAD) {
		settled_ticks += (uint32)idle;
	}
}


bool movingobj_t::check_next_tile(const grund_t *gr) const
{
	const groundobj_desc_t *desc = get_desc();
	if(!gr || !desc || !karte_t::world) {
		return false;
	}
	return may_walk_onto(walk_rule_t(desc), karte_t::world->get_climate(gr->get_pos().get_2d()), gr);
}


__attribute__((always_inline)) inline grund_t *movingobj_t::choose_way_ahead(const groundobj_desc_t *desc)
{
	const karte_t *world = karte_t::world;
	// Without a world or a kind no tile may be entered.
	const bool may_walk = world && desc;
	// The square of the next tile is looked up once: the squares around it
	// are reached from it (without bounds checks inside the map's border),
	// and its ground is the one to hop onto.
	const koord next = next_pos.get_2d();
	const planquadrat_t *next_sq = world ? world->access(next) : nullptr;
	// The chains the choice reads (the next square and its ground, the
	// squares around and their grounds) begin at addresses known here:
	// their fetches start together so that the misses overlap.
	if(next_sq) {
		// The ground this tile had when it was chosen: only an address to
		// fetch, never read.
		__builtin_prefetch(next_ground_seen);
		if(tiles_before_turn == 0) {
			const sint32 w = world->get_size().x;
			if(next.y > 0) {
				__builtin_prefetch(next_sq - w);
			}
			if(next.y < world->get_size().y - 1) {
				__builtin_prefetch(next_sq + w);
			}
		}
	}
	// The ground to hop onto is looked up first, and its object list
	// fetched, so that their misses overlap the tests of the tiles ahead.
	grund_t *next_gr = next_sq ? next_sq->get_boden_in_hoehe(next_pos.z) : nullptr;
	if(next_gr) {
		__builtin_prefetch(next_gr->obj_liste().objects());
	}
	bool chosen = false;
	// The square of the tile chosen, when there is one.
	const planquadrat_t *chosen_sq = nullptr;
	if(tiles_before_turn != 0) {
		const planquadrat_t *ahead_sq = may_walk ? world->access(straight_on()) : nullptr;
		const grund_t *ahead = ahead_sq ? walkable_surface(walk_rule_t(desc), ahead_sq) : nullptr;
		if(ahead) {
			pos_after_next = ahead->get_pos();
			next_ground_seen = ahead;
			next_list_seen = joined_list_line(ahead);
			tiles_before_turn--;
			chosen = true;
			chosen_sq = ahead_sq;
		}
		else {
			tiles_before_turn = 0;
		}
	}
	if(!chosen) {
		const sint32 speed = desc ? desc->get_speed() : 0;
		const uint32 kmh = speed > 0 ? (uint32)(speed * 5 + 31) / 64 : 0;
		tiles_before_turn = (uint16)kelrand(kmh / 3);
		const grund_t *candidates[4];
		const planquadrat_t *candidate_squares[4];
		uint32 n = 0;
		if(may_walk) {
			const walk_rule_t rule(desc);
			const koord size = world->get_size();
			const planquadrat_t *around[4];
			if(next_sq && next.x > 0 && next.y > 0 && next.x < size.x - 1 && next.y < size.y - 1) {
				// North, south, east, west as in koord::nsew.
				around[0] = next_sq - size.x;
				around[1] = next_sq + size.x;
				around[2] = next_sq + 1;
				around[3] = next_sq - 1;
			}
			else {
				for(int i = 0; i < 4; i++) {
					around[i] = world->access(next + koord::nsew[i]);
				}
			}
			// The tile the animal stands on is never a candidate: the tests
			// have no side effects, so it is left out before them. A ground
			// lies on its own square, so only the neighbour in the direction
			// of the animal's square can be its tile, and there the height
			// tells.
			const uint32 back = direction_index(pos.get_2d() - next);
			for(uint32 i = 0; i < 4; i++) {
				const planquadrat_t *sq = around[i];
				// The climate is read from the square in hand before its
				// ground is.
				if(!sq || ((rule.climates >> sq->get_climate()) & 1) == 0) {
					continue;
				}
				const grund_t *gr = sq->get_kartenboden();
				if(!gr || (i == back && gr->get_pos().z == pos.z)) {
					continue;
				}
				if(rule.waytype == ignore_wt ? land_animal_may_walk_onto(rule, gr) : may_walk_onto(rule, sq->get_climate(), gr)) {
					candidate_squares[n] = sq;
					candidates[n++] = gr;
				}
			}
		}
		const uint32 pick = n > 0 ? kelrand(n) : 0;
		const grund_t *chosen_gr = n > 0 ? candidates[pick] : nullptr;
		pos_after_next = chosen_gr ? chosen_gr->get_pos() : pos;
		next_ground_seen = chosen_gr;
		next_list_seen = chosen_gr ? joined_list_line(chosen_gr) : nullptr;
		chosen_sq = n > 0 ? candidate_squares[pick] : nullptr;
	}
	if(chosen_sq) {
		// The next choice comes hundreds of frames later, when this hop's
		// lines have long left the first level. The squares it tests first
		// are known now and fetched so that they wait nearer: straight on,
		// the square one move of this hop beyond the chosen tile; for a
		// turn, those north and south of it (east and west lie beside it).
		// Only addresses, never read (off the map at its border): that
		// choice reads the map as it then is.
		const sint32 row = world->get_size().x * (sint32)sizeof(planquadrat_t);
		if(tiles_before_turn != 0) {
			const sint32 move = (sint32)(next.x - pos.x) * (sint32)sizeof(planquadrat_t) + (sint32)(next.y - pos.y) * row;
			prefetch_beside(chosen_sq, move);
		}
		else {
			prefetch_beside(chosen_sq, -row);
			prefetch_beside(chosen_sq, row);
		}
	}
	return next_gr;
}


__attribute__((always_inline)) inline void movingobj_t::hop_onto(grund_t *gr, const groundobj_desc_t *desc)
{
	// Off a plain tile (no crossing to release, listed) the animal leaves
	// its ground's list directly; anything else takes the full way out.
	karte_t *world = karte_t::world;
	const planquadrat_t *here = world ? world->access(pos.get_2d()) : nullptr;
	grund_t *old_gr = here ? here->get_boden_in_hoehe(pos.z) : nullptr;
	if(!old_gr || old_gr->has_two_ways() || get_flag(not_on_map) || !old_gr->obj_liste().remove_from_back(this)) {
		vehicle_base_t::leave_tile();
	}
	if(next_pos.get_2d() != pos.get_2d()) {
		const ribi_t::ribi old = heading;
		face(pos, pos_after_next);
		if(heading != old) {
			image_on(desc, here);
		}
	}
	else {
		// Turned back on the spot.
		heading = ribi_t::backwards[heading & ribi_t::all];
		step_dx = (sint8)-step_dx;
		step_dy = (sint8)-step_dy;
		image_on(desc, here);
	}
	if(!same_place(next_pos, pos)) {
		set_flag(obj_t::dirty);
		pos = next_pos;
	}
	if(gr && gr->obj_liste().add_by_priority(this, objlist_t::get_priority(obj_t::movingobj))) {
		clear_flag(not_on_map);
	}
	else {
		vehicle_base_t::enter_tile(gr);
	}
	here_list_seen = gr ? gr->obj_liste().objects() : nullptr;
	next_pos = pos_after_next;
}


grund_t *movingobj_t::hop_check()
{
	return choose_way_ahead(get_desc());
}


void movingobj_t::hop(grund_t *gr)
{
	hop_onto(gr, get_desc());
}


namespace {

// The moves of calc_set_direction by the x and y difference, both within
// -2 .. 2 (index (x + 2) * 5 + y + 2): the direction, the step deltas and
// whether the move is diagonal (its last step is then the diagonal one).
struct move_t
{
	ribi_t::ribi direction;
	sint8 dx;
	sint8 dy;
	bool diagonal;
};
constexpr move_t north_west = { ribi_t::northwest, 0, -2, true };
constexpr move_t west = { ribi_t::west, -2, -1, false };
constexpr move_t south_west = { ribi_t::southwest, -4, 0, true };
constexpr move_t north = { ribi_t::north, 2, -1, false };
constexpr move_t south = { ribi_t::south, -2, 1, false };
constexpr move_t north_east = { ribi_t::northeast, 4, 0, true };
constexpr move_t east = { ribi_t::east, 2, 1, false };
constexpr move_t south_east = { ribi_t::southeast, 0, 2, true };
constexpr move_t moves[25] = {
	north_west, north_west, west, south_west, south_west,
	north_west, north_west, west, south_west, south_west,
	north, north, south_west, south, south,
	north_east, north_east, east, south_east, south_east,
	north_east, north_east, east, south_east, south_east,
};

}


void movingobj_t::face(const koord3d &start, const koord3d &end)
{
	const sint16 di = (sint16)(end.x - start.x);
	const sint16 dj = (sint16)(end.y - start.y);
	const uint32 i = (uint32)(di + 2);
	const uint32 j = (uint32)(dj + 2);
	if(i > 4 || j > 4) {
		// Farther apart only after a damaged record.
		heading = calc_set_direction(start, end);
		return;
	}
	const move_t &m = moves[i * 5 + j];
	heading = m.direction;
	step_dx = m.dx;
	step_dy = m.dy;
	last_step = m.diagonal ? (uint8)(diagonal_vehicle_steps_per_tile - 1) : (uint8)255;
}


void movingobj_t::heights_on(grund_t *gr)
{
	// Only bridges and tunnels have ways of their own slope or height, and
	// only tunnel portals hide the animal: those take the vehicles' full
	// rule, every other ground is its own slope at no offset.
	const grund_t::typ t = is_plain_land(gr) ? grund_t::boden : gr->get_typ();
	if(t == grund_t::tunnelboden || t == grund_t::brueckenboden) {
		calc_height(gr);
		return;
	}
	recalc_height = false;
	heights = 0;
	if(image == NO_IMAGE && gr->ist_karten_boden()) {
		calc_image();
	}
	const slope_t::type s = gr->get_grund_hang();
	if(s == slope_t::flat) {
		return;
	}
	// As calc_height on a slope.
	set_heights_on_slope(s);
}


uint32 movingobj_t::walk(uint32 distance)
{
	return walk(distance, get_desc());
}


uint32 movingobj_t::walk(uint32 distance, const groundobj_desc_t *desc)
{
	// The vehicles' drive with the animal's own tile choice, hop and
	// heights called in place.
	return drive_with(
		distance, [this, desc] { return choose_way_ahead(desc); }, [this, desc](grund_t *gr) { hop_onto(gr, desc); },
		[this](grund_t *gr) {
			if(gr) {
				heights_on(gr);
			}
			else {
				calc_height(nullptr);
			}
		});
}


void movingobj_t::calc_image()
{
	const karte_t *world = karte_t::world;
	image_on(get_desc(), world ? world->access(pos.get_2d()) : nullptr);
}


void movingobj_t::image_on(const groundobj_desc_t *desc, const planquadrat_t *sq)
{
	if(!desc) {
		image = NO_IMAGE;
		return;
	}
	const uint32 row = ribi_t::dirs[heading & ribi_t::all];
	// The column of groundobj_season_column, with the square in hand.
	const karte_t *world = karte_t::world;
	uint32 column = 0;
	if(world) {
		const bool snowy = pos.z >= world->get_snowline() || (sq && sq->get_climate() == arctic_climate);
		// A kind of fewer than three seasons shows snow or none: its column
		// follows nothing of the look but the snow.
		groundobj_look_t look;
		if(desc->get_seasons() >= 3) {
			look = groundobj_look_now();
		}
		column = groundobj_column(desc, snowy, look);
	}
	image = kind_image(movingobj_id, desc, row, column);
}


bool movingobj_t::check_season(bool)
{
	groundobj_renew_image(*this);
	return true;
}


void movingobj_t::cleanup(player_t *player)
{
	groundobj_cleanup(*this, get_desc(), player);
}


void movingobj_t::info(cbuffer_t &buf) const
{
	groundobj_info(*this, buf, get_desc(), "Movingobj");
}


void movingobj_t::show_info()
{
	groundobj_show_info(*this);
}


void movingobj_t::rdwr(loadsave_t *file)
{
	if(file->is_saving()) {
		settle();
	}
	obj_t::rdwr(file);

	sint32 dir = (sint32)heading;
	file->rdwr_long(dir);
	if(file->is_loading()) {
		heading = (ribi_t::ribi)(dir & 0xFF);
		const uint8 d = ribi_t::dirs[heading & ribi_t::all];
		step_dx = dxdy[2 * d];
		step_dy = dxdy[2 * d + 1];
	}
	file->rdwr_byte(step_in_tile);
	file->rdwr_byte(last_step);
	next_pos.rdwr(file);
	koord after = pos_after_next.get_2d();
	after.rdwr(file);
	if(file->is_loading()) {
		pos_after_next = koord3d(after, 0);
	}
	file->rdwr_short(tiles_before_turn);

	char buffer[128];
	const char *name = rdwr_desc_name(file, get_desc(), buffer);
	if(file->is_loading()) {
		const groundobj_desc_t *desc = desc_table.get(name);
		movingobj_id = (uint8)groundobj_loaded_index(desc, movingobj_typen);
		recalc_height = true;
		calc_image();
		settled_at = list_clock();
		settled_ticks = SETTLED_SINCE_LOAD;
	}
	pending_distance = 0;
}

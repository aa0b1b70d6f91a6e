// The registry of tree kinds and the lists per climate that trees are
// planted from.

#include "baum.h"
#include "baum_record.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "../kelseason.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../utils/freelist.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/groundobj_desc.h"
#include "../descriptor/tree_desc.h"
#include "groundobj.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

desc_registry_t<const tree_desc_t> baum_t::desc_table("baum_t");
vector_tpl<const tree_desc_t *> baum_t::tree_list;
weighted_vector_tpl<uint8> baum_t::tree_list_per_climate[MAX_CLIMATES];
image_id baum_t::tree_id_to_image[256][IMAGE_SEASONS * AGE_STAGES];
const uint8 baum_t::tree_age_index[12] = { 0, 1, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4 };
uint32 baum_t::outline_color = 0;
uint32 baum_t::kinds_generation = 1;


namespace {

// The column of a kind's grid that shows image season j (0 summer, 1
// autumn, 2 winter, 3 spring, 4 snow) for a kind with s seasons.
uint8 season_column(uint32 s, uint8 j)
{
	if(s < 2) {
		return 0;
	}
	if(s < 4) {
		return j == 4 ? 1 : 0;
	}
	if(s == 4) {
		return j == 4 ? 2 : j;
	}
	return j;
}


// Trees sow at this age (in months) and die at that one.
const uint32 SOWING_AGE = baum_t::SOWING_AGE;
const uint32 DYING_AGE = baum_t::DYING_AGE;
// Random ages of new trees are below this.
const uint32 RANDOM_AGE_RANGE = 703;

// The world's month counter as a tree stores it.
uint16 current_month()
{
	return karte_t::world ? (uint16)karte_t::world->get_current_month() : 0;
}


// The kind index of a listed kind; the empty last entry for any other.
uint8 index_of(const tree_desc_t *desc)
{
	const uint32 n = baum_t::tree_list.get_count();
	if(n == 0) {
		return 255;
	}
	for(uint32 i = 0; i + 1 < n; i++) {
		if(baum_t::tree_list[i] == desc) {
			return (uint8)i;
		}
	}
	return (uint8)(n - 1);
}


// A loaded tree that names its square came: the season pass walks that
// square in full again. A new tree's square is reported as the tree joins
// its ground's list (objlist_t::add), which is the change the pass must see.
void note_square(koord3d pos)
{
	season_objects_changed(pos.get_2d());
}


// The ground of a square at a height: its only one, else the one at z.
const grund_t *ground_of(koord3d pos)
{
	if(!karte_t::world) {
		return nullptr;
	}
	const planquadrat_t *square = karte_t::world->access(pos.get_2d());
	if(!square) {
		return nullptr;
	}
	return square->get_boden_count() == 1 ? square->get_kartenboden() : square->get_boden_in_hoehe(pos.z);
}


uint8 slope_at(koord3d pos)
{
	const grund_t *gr = ground_of(pos);
	return gr ? (uint8)gr->get_grund_hang() : 0;
}


// Whether the first object of a ground lets trees grow beside it.
inline bool first_object_allows_trees(const grund_t *gr)
{
	if(gr->obj_count() == 0) {
		return true;
	}
	const obj_t *first = gr->obj_bei(0);
	switch(first->get_typ()) {
		case obj_t::baum:
		case obj_t::zeiger:
		case obj_t::wolke:
		case obj_t::leitung:
		case obj_t::label:
		case obj_t::air_vehicle:
			return true;
		case obj_t::groundobj: {
			const groundobj_desc_t *desc = static_cast<const groundobj_t *>(first)->get_desc();
			return desc && desc->get_trees_on_top();
		}
		default:
			return false;
	}
}

}


bool baum_t::register_desc(tree_desc_t *desc)
{
	desc_table.enter(desc);
	kinds_generation++;
	return true;
}


bool baum_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->message("baum_t", "No trees found - feature disabled");
	}

	// Built from scratch, so that loading again does not list kinds twice.
	kinds_generation++;
	tree_list.clear();
	tree_list.resize(desc_table.get_count() < MAX_TREE_KINDS ? desc_table.get_count() + 1 : MAX_TREE_KINDS + 1);
	for(const auto &entry : desc_table) {
		if(tree_list.get_count() == MAX_TREE_KINDS) {
			dbg->error("baum_t::successfully_loaded()", "Maximum tree count exceeded! (max 255 instead of %i)",
				(int)desc_table.get_count());
			break;
		}
		tree_list.insert_ordered(entry.value, [](const tree_desc_t *a, const tree_desc_t *b) {
			return strcmp(a->get_name(), b->get_name()) < 0;
		});
	}
	const uint32 kinds = tree_list.get_count();
	tree_list.append(nullptr);

	for(weighted_vector_tpl<uint8> &list : tree_list_per_climate) {
		list = weighted_vector_tpl<uint8>();
	}
	for(uint32 i = 0; i < kinds; i++) {
		const tree_desc_t *desc = tree_list[i];
		for(uint8 c = 0; c < MAX_CLIMATES; c++) {
			if(desc->is_allowed_climate((climate)c)) {
				tree_list_per_climate[c].append((uint8)i, desc->get_chance());
			}
		}
	}

	for(auto &row : tree_id_to_image) {
		for(image_id &id : row) {
			id = NO_IMAGE;
		}
	}
	for(uint32 i = 0; i < kinds; i++) {
		const tree_desc_t *desc = tree_list[i];
		uint32 seasons = desc->get_seasons();
		if(seasons == 0) {
			const imagelist2d_desc_t *grid = desc->get_images();
			seasons = grid ? grid->get_count() / AGE_STAGES : 0;
		}
		for(uint8 j = 0; j < IMAGE_SEASONS; j++) {
			const uint8 column = season_column(seasons, j);
			for(uint8 a = 0; a < AGE_STAGES; a++) {
				tree_id_to_image[i][j * AGE_STAGES + a] = desc->get_image_id(column, a);
			}
		}
	}
	return true;
}


uint16 baum_t::random_tree_for_climate_intern(climate cl)
{
	if(cl >= MAX_CLIMATES || tree_list_per_climate[cl].empty()) {
		return 0xFFFF;
	}
	return pick_any_weighted(tree_list_per_climate[cl]);
}


uint32 baum_t::get_count(climate cl)
{
	return cl < MAX_CLIMATES ? tree_list_per_climate[cl].get_count() : 0;
}


const tree_desc_t *baum_t::find_tree(const char *name)
{
	if(tree_list.empty()) {
		return nullptr;
	}
	return desc_table.get(name);
}


void baum_t::reset()
{
	kinds_generation++;
	desc_table.reset();
	tree_list.clear();
	for(weighted_vector_tpl<uint8> &list : tree_list_per_climate) {
		list.clear();
	}
}


// --- the tree on the map ------------------------------------------------------

void *baum_t::operator new(size_t size)
{
	return freelist_t::gimme_node(size);
}


void baum_t::operator delete(void *p, size_t size)
{
	freelist_t::putback_node(size, p);
}


void baum_t::discard_in_teardown(baum_t *tree)
{
	freelist_t::putback_node(sizeof(baum_t), tree);
}


baum_t::baum_t(loadsave_t *file) : obj_t(), birth_month(current_month()), tree_id(0), season(0), foot_height(0)
{
	rdwr(file);
	// Only files of version 100999 or older hold the position; a tree of a
	// later file is off the map until its list places it.
	if(pos != koord3d::invalid) {
		note_square(pos);
	}
}


baum_t::baum_t(koord3d pos_) : obj_t(pos_), birth_month(0), tree_id(0), season(0), foot_height(0)
{
	// The age is drawn before the kind.
	birth_month = (uint16)(current_month() - (uint16)kelrand(RANDOM_AGE_RANGE));
	const climate cl = karte_t::world ? karte_t::world->get_climate(pos_.get_2d()) : temperate_climate;
	const uint16 kind = random_tree_for_climate_intern(cl);
	tree_id = kind == 0xFFFF ? 0 : (uint8)kind;
	calc_off(slope_at(pos_));
	calc_image();
}


baum_t::baum_t(koord3d pos_, uint8 type, sint32 age, uint8 slope) :
	obj_t(pos_), birth_month((uint16)(current_month() - (uint16)age)), tree_id(type), season(0), foot_height(0)
{
	calc_off(slope);
	calc_image();
}


baum_t::baum_t(koord3d pos_, const tree_desc_t *desc) :
	obj_t(pos_), birth_month(current_month()), tree_id(index_of(desc)), season(0), foot_height(0)
{
	calc_off(slope_at(pos_));
	calc_image();
}


// Inline: the sowing makes most new trees through it.
[[gnu::always_inline]] inline baum_t::baum_t(const grund_t *gr, uint8 id, uint16 month, uint8 shown) :
	obj_t(gr->get_pos()), birth_month(month), tree_id(id), season(shown & 7), foot_height(0)
{
	// calc_off_on for a tree of age 0.
	place_in_tile(gr->obj_count(), (uint8)gr->get_grund_hang(), 0);
}


uint32 baum_t::get_age() const
{
	sint32 age = (sint32)current_month() - (sint32)birth_month;
	if(age < 0) {
		age += 65536;
	}
	return (uint32)age;
}


void baum_t::set_tree_id(uint8 id)
{
	tree_id = id;
	calc_image();
}


const grund_t *baum_t::own_ground() const
{
	return ground_of(get_pos());
}


void baum_t::calc_off(uint8 slope, sint8 x_, sint8 y_)
{
	calc_off_on(own_ground(), slope, x_, y_);
}


void baum_t::calc_off_on(const grund_t *gr, uint8 slope, sint8 x_, sint8 y_)
{
	place_in_tile(gr ? gr->obj_count() : 0, slope, get_age(), x_, y_);
}


[[gnu::always_inline]] inline void baum_t::place_in_tile(uint8 objects, uint8 slope, uint32 age, sint8 x_, sint8 y_)
{
	// The place in the tile is only for the eye, but the trees of a tile are
	// kept in the order of their places, which a savegame holds: so the
	// scatter comes from what every instance of a game agrees on (the
	// square, the kind, the birth and how many objects stand there already),
	// never from the memory the tree happens to occupy.
	uint32 scatter = (uint32)(uint16)pos.x * 73856093u ^ (uint32)(uint16)pos.y * 19349663u
		^ (uint32)(uint8)pos.z * 83492791u ^ (uint32)tree_id * 2654435761u ^ (uint32)birth_month * 40503u
		^ (uint32)objects * 97u;
	scatter ^= scatter >> 15;
	scatter *= 2246822519u;
	scatter ^= scatter >> 13;
	const uint32 v = (uint32)(pos.x + pos.y + pos.z + slope) + scatter;
	sint32 x = x_ == -128 ? (sint32)((tree_id + v) % 32) : x_;
	sint32 y = y_ == -128 ? (sint32)((v + age) % 32) : y_;
	const sint32 f = (x & 1) ^ y;

	const sint32 step = env_t::pak_tile_height_step;
	// Flat ground (most trees stand on it) lifts no corner.
	sint32 h = 0;
	if(slope != 0) {
		const sint32 sw = slope % 3, se = (slope / 3) % 3, ne = (slope / 9) % 3, nw = slope / 27;
		h = ((sw * (32 - x) + nw * x) * (32 - f) + (se * (32 - x) + ne * x) * f) * step / 1024;
	}
	// Offsets from a damaged file may lie outside the tile: the foot stays
	// within its four bits.
	const sint32 top = step - 1 < 15 ? step - 1 : 15;
	h = h < 0 ? 0 : (h > top ? top : h);
	foot_height = (uint8)h;

	set_xoff((sint8)(x + f - 32));
	set_yoff((sint8)((f - x) / 2 - foot_height));
}


void baum_t::recalc_off()
{
	const sint8 x = (sint8)(get_xoff() + 32);
	const sint8 y = (sint8)(2 * (get_yoff() + foot_height));
	const grund_t *gr = own_ground();
	calc_off(gr ? (uint8)gr->get_grund_hang() : 0, (sint8)((x - y) / 2), (sint8)((x + y) / 2));
}


void baum_t::rotate90()
{
	const sint8 old_x = get_xoff();
	const sint32 t = get_yoff() + foot_height;
	obj_t::rotate90();
	set_xoff((sint8)(-2 * t));
	set_yoff((sint8)(old_x / 2 - foot_height));
}


void baum_t::calc_image()
{
	if(!karte_t::world) {
		season = 0;
		return;
	}
	const uint8 s = tree_season_at(pos.z, karte_t::world->get_climate(pos.get_2d()));
	if(season == follows_block) {
		if(s == followed_season()) {
			// It shows that season already and goes on following its block.
			return;
		}
		// Its square is walked again at the next pass, which gives the
		// tree the pass's season as before; its neighbours on the square
		// first take the season they show as their own.
		season_ground_image_changed(pos.get_2d());
	}
	season = s;
}


uint8 tree_season_at(sint16 z, uint8 cl)
{
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return 0;
	}
	return tree_season_in(z, cl, welt->get_snowline(), welt->get_season(), welt->get_last_month());
}


uint8 baum_t::followed_season() const
{
	return season_squares_t::the_table().followed_season(pos);
}


image_id baum_t::image_in_season(uint8 s) const
{
	return image_aged_in_season(get_age(), s);
}


image_id baum_t::outline_image_at_age(uint32 age) const
{
	const uint32 by_age = age / 64;
	return image_at_stage(tree_age_index[by_age < 11 ? by_age : 11]);
}


image_id baum_t::image_at_age(uint32 age) const
{
	if(env_t::hide_trees) {
		return env_t::hide_with_transparency ? NO_IMAGE : image_at_stage(0);
	}
	return outline_image_at_age(age);
}


image_id baum_t::image_aged_in_season(uint32 age, uint8 s) const
{
	if(env_t::hide_trees) {
		return env_t::hide_with_transparency ? NO_IMAGE : image_at_stage_in(0, s);
	}
	const uint32 by_age = age / 64;
	return image_at_stage_in(tree_age_index[by_age < 11 ? by_age : 11], s);
}


image_id baum_t::get_outline_image() const
{
	return outline_image_at_age(get_age());
}


image_id baum_t::get_image() const
{
	return image_at_age(get_age());
}


namespace {

// The most objects a planting may leave on a square of at most max_trees:
// an object list holds no more than objlist_t::MAX_CAPACITY, so with the
// setting above that a tree would not be taken (and would be lost while
// counted as planted).
inline uint8 planting_limit(uint8 max_trees)
{
	return max_trees < objlist_t::MAX_CAPACITY ? max_trees : objlist_t::MAX_CAPACITY;
}


// The surface of square that a tree of kind desc may be planted onto, with
// fewer than `most` objects standing there (planting_limit), or null. The
// tests are free of effects, so they come in the order that refuses soonest
// and cheapest: a full square of trees before the ground's virtual test.
[[gnu::always_inline]] inline grund_t *surface_to_plant_on(const planquadrat_t *square, const tree_desc_t *desc,
	bool check_climate, uint8 most)
{
	grund_t *gr = square->get_kartenboden();
	if(!gr || gr->obj_count() >= most) {
		return nullptr;
	}
	if(check_climate && !desc->is_allowed_climate(square->get_climate())) {
		return nullptr;
	}
	if(!gr->ist_natur() || !first_object_allows_trees(gr)) {
		return nullptr;
	}
	return gr;
}


// The ground of the square at pos (set into square) that a tree of kind
// desc may be planted onto, at most max_trees objects standing there, or
// null.
grund_t *ground_to_plant_on(const karte_t *welt, koord pos, const tree_desc_t *desc, bool check_climate, uint8 max_trees,
	const planquadrat_t *&square)
{
	square = welt->access(pos);
	if(!square) {
		return nullptr;
	}
	return surface_to_plant_on(square, desc, check_climate, planting_limit(max_trees));
}

} // namespace


inline baum_t *baum_t::made_on(grund_t *gr, const planquadrat_t *square, uint8 index, const tree_desc_t *desc)
{
	if(square->get_boden_count() != 1) {
		return new baum_t(gr->get_pos(), desc);
	}
	const uint16 month = current_month();
	return new baum_t(gr, index, month, tree_season_at(gr->get_hoehe(), square->get_climate()));
}


bool baum_t::plant_tree_on_coordinate(koord pos, const tree_desc_t *desc, bool check_climate, bool random_age)
{
	if(desc_table.empty() || !karte_t::world || !desc) {
		return false;
	}
	karte_t *welt = karte_t::world;
	const planquadrat_t *square = nullptr;
	grund_t *gr = ground_to_plant_on(welt, pos, desc, check_climate, welt->get_settings().get_max_no_of_trees_on_square(), square);
	if(!gr) {
		return false;
	}
	// A kind beyond the listed ones has no picture: it is never planted.
	const uint8 index = index_of(desc);
	if(index + 1u >= tree_list.get_count()) {
		return false;
	}
	baum_t *tree = random_age ? new baum_t(gr->get_pos(), desc) : made_on(gr, square, index, desc);
	if(random_age) {
		tree->birth_month = (uint16)(current_month() - (uint16)kelrand(RANDOM_AGE_RANGE));
		tree->calc_off((uint8)gr->get_grund_hang());
		tree->calc_image();
	}
	gr->obj_add(tree);
	return true;
}


uint8 baum_t::plant_tree_on_coordinate(koord pos, uint8 maximum_count, uint8 count)
{
	if(!karte_t::world) {
		return 0;
	}
	const planquadrat_t *square = karte_t::world->access(pos);
	if(!square) {
		return 0;
	}
	grund_t *gr = square->get_kartenboden();
	if(!gr || tree_list_per_climate[square->get_climate()].empty() || !gr->ist_natur()) {
		return 0;
	}
	const uint8 present = gr->obj_count();
	const uint8 most = planting_limit(maximum_count);
	if(present >= most || !first_object_allows_trees(gr)) {
		return 0;
	}
	const uint8 room = (uint8)(most - present);
	const uint8 n = count < room ? count : room;
	for(uint8 i = 0; i < n; i++) {
		gr->obj_add(new baum_t(gr->get_pos()));
	}
	return n;
}


uint32 baum_t::create_forest(koord center, koord size)
{
	if(desc_table.empty() || size.x <= 0 || size.y <= 0 || !karte_t::world) {
		return 0;
	}
	const uint8 m = karte_t::world->get_settings().get_max_no_of_trees_on_square();
	const uint64 x_size = (uint64)size.x, y_size = (uint64)size.y;
	const uint64 k = 8 * (x_size * x_size + y_size * y_size);
	uint32 total = 0;
	for(sint32 i = 0; i < size.x; i++) {
		const sint64 dx = i - size.x / 2;
		for(sint32 j = 0; j < size.y; j++) {
			const sint64 dy = j - size.y / 2;
			const uint64 r = sqrt_i64((uint64)(dx * dx) * y_size * y_size + (uint64)(dy * dy) * x_size * x_size);
			const uint64 q = k / (r + 1);
			if(q < 38) {
				continue;
			}
			const uint64 wanted = (q - 37) / 2;
			const uint32 n = wanted < m ? (uint32)wanted : m;
			uint8 trees = 0;
			for(uint32 t = 0; t < n; t++) {
				const uint32 draw = kelrand(10);
				if(draw + 2 * t + 38 < q) {
					trees++;
				}
			}
			total += plant_tree_on_coordinate(koord((sint16)(center.x + dx), (sint16)(center.y + dy)), m, trees);
		}
	}
	return total;
}


void baum_t::fill_trees(int density)
{
	if(desc_table.empty() || !karte_t::world) {
		return;
	}
	karte_t *welt = karte_t::world;
	const settings_t &s = welt->get_settings();
	dbg->message("verteile_baeume()", "distributing single trees");
	const koord size = welt->get_size();
	const uint32 range = (uint32)s.get_forest_inverse_spare_tree_density() * (uint32)(density < 0 ? 0 : density);
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const koord k(x, y);
			const planquadrat_t *square = welt->access_nocheck(k);
			const grund_t *gr = square->get_kartenboden();
			if(!gr || gr->obj_count() != 0 || gr->get_typ() != grund_t::boden) {
				continue;
			}
			const uint16 bit = (uint16)(1u << square->get_climate());
			if(s.get_no_tree_climates() & bit) {
				continue;
			}
			if((s.get_tree_climates() & bit) || kelrand(range) < 100) {
				plant_tree_on_coordinate(k, 1, 1);
			}
		}
	}
}


void baum_t::distribute_trees(int density)
{
	if(!karte_t::world) {
		return;
	}
	karte_t *welt = karte_t::world;
	const settings_t &s = welt->get_settings();
	const uint64 w = (uint64)welt->get_size().x, h = (uint64)welt->get_size().y;
	const uint64 area = w * h;
	const uint64 fourth_root = sqrt_i64(sqrt_i64(area));
	// A divisor of 0 is no valid setting; it counts as 1.
	const uint32 size_divisor = s.get_forest_map_size_divisor() ? s.get_forest_map_size_divisor() : 1;
	const uint32 count_divisor = s.get_forest_count_divisor() ? s.get_forest_count_divisor() : 1;
	const uint16 base = (uint16)(s.get_forest_base_size() * fourth_root / 11 + (w + h) / (2 * size_divisor));
	const uint8 forests = (uint8)(sqrt_i64(area) / count_divisor);
	dbg->message("verteile_baeume()", "creating %i forest", (int)forests);
	for(uint8 i = 0; i < forests; i++) {
		const koord center = koord::koord_random((uint16)w, (uint16)h);
		const koord extra = koord::koord_random(base, base);
		create_forest(center, koord((sint16)(base + extra.x), (sint16)(base + extra.y)));
	}
	fill_trees(density);
}


inline koord baum_t::sowing_target(const koord3d &pos)
{
	uint32 rx, ry;
	kelrand_two(5, rx, ry);
	const sint16 dx = (sint16)((sint32)rx - 2);
	const sint16 dy = (sint16)((sint32)ry - 2);
	return koord((sint16)(pos.x + dx), (sint16)(pos.y + dy));
}


bool baum_t::saee_baum()
{
	return plant_tree_on_coordinate(sowing_target(pos), get_desc(), true, false);
}


// A tree that takes another season redraws the whole view: the season pass
// gives most of the trees of a pass their season without looking at each,
// and marks the view for them as one tree does here.
void baum_t::mark_season_taken(image_id image) const
{
	mark_image_dirty(image, 0);
	if(image != NO_IMAGE && karte_t::world) {
		karte_t::world->set_dirty();
	}
}


void baum_t::show_season(uint8 s)
{
	const uint8 old_season = get_season();
	season = s & 7;
	// Once the view is dirty, the image need not be looked up (most trees of
	// a pass change together).
	if(season != old_season && !(karte_t::world && karte_t::world->is_view_dirty())) {
		mark_season_taken(image_at_age(get_age()));
	}
}


bool baum_t::check_season(bool)
{
	const uint32 age = get_age();
	const bool sown = sow_when_due(age);
	if(age >= DYING_AGE) {
		mark_image_dirty(get_image(), 0);
		return false;
	}
	const uint8 old_season = get_season();
	calc_image();
	if(get_season() != old_season) {
		// Sowing made it four months older.
		mark_season_taken(image_at_age(sown ? age + 4 : age));
	}
	return true;
}


void baum_t::took_season_in_walk(uint32 age) const
{
	if(!(karte_t::world && karte_t::world->is_view_dirty())) {
		mark_season_taken(image_at_age(age));
	}
}


[[gnu::always_inline]] inline void baum_t::plant_sown(karte_t *welt, grund_t *gr, uint32 at, uint32 w, uint32 h, uint8 cl) const
{
	// What calc_image gives a tree of its own season.
	const sint8 z = gr->get_hoehe();
	const sint16 snowline = welt->get_snowline();
	const uint8 world_season = welt->get_season();
	const sint32 month_of_year = welt->get_last_month();
	const uint8 s = tree_season_in(z, cl, snowline, world_season, month_of_year);
	const uint32 now = welt->get_current_month();
	// A tree sown onto a square the season table passes over joins its
	// summary instead of having the square walked anew. A tree of age 0
	// sows first, at its sowing age.
	if(season_reports_wanted) {
		const season_squares_t::look_t look_now{ snowline, world_season, (uint8)month_of_year };
		if(season_squares_t::reporting_table().sown_tree_joins(welt, w, h, at, gr, z, cl, s, look_now, now + SOWING_AGE)) {
			gr->obj_liste().add_tree_unreported(new baum_t(gr, tree_id, (uint16)now, follows_block));
			return;
		}
	}
	// obj_add's report, then its place for a tree.
	season_objects_changed(gr->get_pos().get_2d());
	gr->obj_liste().add_tree_unreported(new baum_t(gr, tree_id, (uint16)now, s));
}


bool baum_t::sow()
{
	karte_t *const welt = karte_t::world;
	if(!welt) {
		return false;
	}
	const uint8 max_trees = welt->get_settings().get_max_no_of_trees_on_square();
	const uint32 wanted = kelrand(max_trees) + 1;
	// Each attempt is saee_baum's: the two draws, then the planting of
	// plant_tree_on_coordinate, whose tests of the kind alone are the same
	// for every attempt and made once. A kind is listed once, so the index
	// of a listed kind is the tree's own.
	const tree_desc_t *desc = get_desc();
	if(desc_table.empty() || !desc || tree_id + 1u >= tree_list.get_count()) {
		// Every attempt fails after its draws.
		for(uint32 failed = 0; failed < wanted; failed++) {
			sowing_target(pos);
		}
	}
	else {
		const uint8 most = planting_limit(max_trees);
		// welt->access, with the map's size and squares read once: making
		// and listing a tree writes memory the compiler cannot tell apart.
		// The target's column and row are sowing_target's, worked out in 16
		// bits from the corner two squares up and left of the tree.
		const uint32 width = (uint16)welt->get_size().x, height = (uint16)welt->get_size().y;
		const planquadrat_t *const squares = welt->access_nocheck(koord(0, 0));
		// Attempts left until as many failed or grew as the tree wants.
		uint32 to_fail = wanted, to_plant = wanted;
		for(;;) {
			uint32 rx, ry;
			kelrand_two(5, rx, ry);
			const uint32 x = (uint32)(pos.x - 2 + rx) & 0xFFFF, y = (uint32)(pos.y - 2 + ry) & 0xFFFF;
			grund_t *gr = nullptr;
			const planquadrat_t *square = nullptr;
			if(x < width && y < height) {
				square = squares + (x + y * width);
				gr = surface_to_plant_on(square, desc, true, most);
			}
			if(!gr) {
				if(--to_fail == 0) {
					break;
				}
				continue;
			}
			if(square->get_boden_count() != 1) {
				gr->obj_add(new baum_t(gr->get_pos(), desc));
			}
			else {
				// The square's index from its ground, so that nothing of the
				// target is kept across the ground's virtual tests.
				const koord at = gr->get_pos().get_2d();
				plant_sown(karte_t::world, gr, (uint32)at.x + (uint32)at.y * width, width, height, square->get_climate());
			}
			if(--to_plant == 0) {
				break;
			}
		}
	}
	// Four months older: it sows only once.
	birth_month = (uint16)(birth_month - 4);
	return true;
}


void baum_t::cleanup(player_t *player)
{
	if(karte_t::world) {
		player_t::book_construction_costs(player, karte_t::world->get_settings().get_cost_remove_tree(), pos.get_2d(),
			ignore_wt);
	}
	mark_image_dirty(get_image(), 0);
}


void baum_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);
	const tree_desc_t *desc = get_desc();
	buf.append(translator::translate(desc ? desc->get_name() : "Baum"));
	buf.append("\n");
	const uint32 age = get_age();
	buf.printf(translator::translate("%i years %i months old."), (int)(age / 12), (int)(age % 12));
}


void baum_t::show_info()
{
	if(env_t::tree_info) {
		obj_t::show_info();
	}
}


namespace baum_record {

constinit thread_local last_kind_t last_kind;


// Out of line: the runs of one kind in a forest make nearly every tree a
// hit on the last kind.
[[gnu::noinline]] uint8 kind_of_name(const char *text, uint16 len)
{
	char buffer[128];
	memcpy(buffer, text, len);
	buffer[len] = 0;
	// The stored bytes up to a zero byte name the kind.
	const tree_desc_t *desc = baum_t::desc_table.get(buffer);
	uint8 id = index_of(desc);
	if(desc && id + 1u >= baum_t::tree_list.get_count()) {
		// Registered, yet beyond the listed kinds: maybe under an older name.
		return index_of(baum_t::desc_table.get(translator::compatibility_name(buffer)));
	}
	if(!desc) {
		// Not remembered: the last kind is always a listed one, which the
		// lists' reading takes without looking it up again.
		return id;
	}
	last_kind_t &last = last_kind;
	last.generation = baum_t::kinds_generation;
	last.id = id;
	last.len = len;
	memcpy(last.name, buffer, len);
	last.head = 0;
	last.tail = 0;
	if(len >= 8) {
		memcpy(&last.head, buffer, 8);
		memcpy(&last.tail, buffer + len - 8, 8);
	}
	else {
		memcpy(reinterpret_cast<char *>(&last.tail) + 8 - len, buffer, len);
	}
	last.tail_mask = len == 0 ? 0 : ~(uint64)0 << (8 * (8 - (len < 8 ? len : 8)));
	return id;
}

}

using baum_record::birth_month_of_record;
using baum_record::kind_of_record;
using baum_record::kind_of_whole_record;
using baum_record::whole_record_name_len;


void baum_t::take_record(const uint8 *p, uint16 len, uint16 month)
{
	set_xoff((sint8)p[0]);
	set_yoff((sint8)p[1]);
	set_owner_nr(p[2]);
	birth_month = birth_month_of_record(p, month);
	tree_id = kind_of_whole_record(p, len);
	foot_height = (uint8)(p[9 + len] & 15);
}


baum_t *baum_t::read_in_place(loadsave_t *file, uint16 month)
{
	const uint8 *p = nullptr;
	const size_t avail = file->rd_window(p);
	const sint32 len = whole_record_name_len(p, avail);
	if(len < 0) {
		return nullptr;
	}
	bool listed;
	baum_t *tree = new baum_t(p, (uint16)len, month, koord3d::invalid, listed);
	file->rd_skip(10 + (size_t)len);
	return tree;
}


void baum_t::rdwr(loadsave_t *file)
{
	const bool loading = file->is_loading();
	// The month once for both directions (get_age() with it).
	const uint16 month = current_month();

	if(loading && file->get_version() >= 111001) {
		// The whole record at once where the stream's buffer holds it, as
		// the values one by one below read it.
		const uint8 *p = nullptr;
		const size_t avail = file->rd_window(p);
		const sint32 len = whole_record_name_len(p, avail);
		if(len >= 0) {
			take_record(p, (uint16)len, month);
			file->rd_skip(10 + (size_t)len);
			return;
		}
	}

	obj_t::rdwr(file);

	sint32 held = (sint32)month - (sint32)birth_month;
	if(held < 0) {
		held += 65536;
	}
	sint32 age = (sint32)((uint32)held << 18);
	file->rdwr_long(age);
	if(loading) {
		birth_month = (uint16)(month - (uint16)(age >> 18));
	}

	if(!loading) {
		char buffer[128];
		rdwr_desc_name(file, get_desc(), buffer);
	}
	else {
		char buffer[128];
		const char *text = nullptr;
		uint16 len = 0;
		if(!file->rd_str_in_place(text, len, sizeof(buffer))) {
			rdwr_desc_name(file, static_cast<const tree_desc_t *>(nullptr), buffer);
			len = (uint16)strlen(buffer);
			text = buffer;
		}
		tree_id = kind_of_record(text, len);
	}

	if(file->get_version() >= 111001) {
		uint8 foot = foot_height;
		file->rdwr_byte(foot);
		foot_height = (uint8)(foot & 15);
	}
	else if(file->is_loading()) {
		// Placed anew when the whole game is read.
		set_xoff(-128);
	}
}


namespace {

// Stores u little-endian at b, as the stream's numbers are.
template<class U> void put_little_endian(uint8 *b, U u)
{
	if constexpr(std::endian::native == std::endian::little) {
		memcpy(b, &u, sizeof(U));
	}
	else {
		for(unsigned i = 0; i < sizeof(U); i++) {
			b[i] = (uint8)(u >> (8 * i));
		}
	}
}

// Kind names up to this long are copied into a record as one fixed-size
// block (the bytes after the name are overwritten by what follows).
constexpr size_t SHORT_KIND_NAME = 32;

// The name the last tree saved was written with, valid while its kind
// index is `id` and baum_t::kinds_generation is `generation`; a short name
// also lies in `head`, padded with zeros.
struct saved_kind_t
{
	uint32 generation = 0;
	uint8 id = 0;
	const char *name = "";
	size_t len = 0;
	char head[SHORT_KIND_NAME] = {};
};
thread_local saved_kind_t saved_kind;

// The kind's name as rdwr_desc_name writes it (empty without a kind or a
// name), remembered. Out of line: a forest is saved in runs of one kind.
[[gnu::noinline]] const saved_kind_t &remember_saved_kind(const tree_desc_t *desc, uint8 id)
{
	saved_kind_t &kind = saved_kind;
	const char *name = desc ? desc->get_name() : "";
	kind.name = name ? name : "";
	kind.len = strlen(kind.name);
	memset(kind.head, 0, sizeof(kind.head));
	if(kind.len <= SHORT_KIND_NAME) {
		memcpy(kind.head, kind.name, kind.len);
	}
	kind.generation = baum_t::kinds_generation;
	kind.id = id;
	return kind;
}


// save_listed's bytes for a file of version 111001 or later put at p (see
// baum_t::put_trees), the world's month counter standing at `month`.
// Inline: it is the loop body of put_trees.
[[gnu::always_inline]] inline size_t put_listed(const baum_t &tree, uint8 *p, size_t room, uint16 month)
{
	const uint32 kinds_generation = baum_t::kinds_generation;
	const uint8 tree_id = tree.get_tree_id();
	const saved_kind_t &cached = saved_kind;
	const saved_kind_t &kind = cached.generation == kinds_generation && cached.id == tree_id
		? cached : remember_saved_kind(tree.get_desc(), tree_id);
	const size_t len = kind.len;
	if(len <= SHORT_KIND_NAME && 11 + SHORT_KIND_NAME <= room) {
		memcpy(p + 10, kind.head, SHORT_KIND_NAME);
	}
	else if(len <= loadsave_t::MAX_TEXT_LEN && 11 + len <= room) {
		memcpy(p + 10, kind.name, len);
	}
	else {
		return 0;
	}
	// The months held, as rdwr counts them (0 to 65535), in the top bits.
	const uint32 age = (uint32)(uint16)(month - tree.get_birth_month()) << 18;
	p[0] = (uint8)obj_t::baum;
	p[1] = (uint8)tree.get_xoff();
	p[2] = (uint8)tree.get_yoff();
	p[3] = tree.get_owner_nr();
	put_little_endian(p + 4, age);
	put_little_endian(p + 8, (uint16)len);
	p[10 + len] = tree.get_foot_height();
	return 11 + len;
}

}


size_t baum_t::put_trees(uint8 *p, size_t room, obj_t *const *objs, uint8 n, const koord3d &at)
{
	const uint16 month = current_month();
	size_t used = 0;
	for(uint8 i = 0; i < n; i++) {
		const obj_t *o = objs[i];
		if(o->get_typ() != baum || o->get_pos() != at) {
			return 0;
		}
		const size_t put = put_listed(*static_cast<const baum_t *>(o), p + used, room - used, month);
		if(put == 0) {
			return 0;
		}
		used += put;
	}
	return used;
}


void baum_t::save_listed(loadsave_t *file)
{
	if(file->get_version() >= 111001) {
		uint8 *p = nullptr;
		const size_t room = file->wr_window(p);
		if(const size_t n = put_listed(*this, p, room, current_month())) {
			file->wr_skip(n);
			return;
		}
	}
	file->wr_obj_id(obj_t::baum);
	rdwr(file);
}


void baum_t::finish_rd()
{
	if(get_xoff() == -128) {
		const grund_t *gr = own_ground();
		calc_off(gr ? (uint8)gr->get_grund_hang() : 0);
	}
	// No image here: the finishing pass renews the images of all of a
	// ground's objects right after their finish_rd.
}

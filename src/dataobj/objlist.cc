// The object list of a ground: its storage from the node pool, insertion in
// drawing order, removal and the savegame record. The order of the list is
// the order of drawing.

#include "objlist.h"

#include <cstring>

#include "loadsave.h"
#include "../display/clip.h"
#include "../display/viewport.h"
#include "../ifc/window_services.h"
#include "../obj/crossing.h"
#include "../obj/roadsign.h"
#include "../obj/baum.h"
#include "../obj/bruecke.h"
#include "../obj/pillar.h"
#include "../obj/signal.h"
#include "../obj/tunnel.h"
#include "../obj/wayobj.h"
#include "../obj/baum_record.h"
#include "../obj/gebaeude.h"
#include "../obj/groundobj.h"
#include "../keldepot.h"
#include "../kelworld.h"
#include "../kelmap_rebuild.h"
#include "../obj/label.h"
#include "../obj/leitung2.h"
#include "../obj/wolke.h"
#include "../obj/zeiger.h"
#include "../tpl/vector_tpl.h"
#include "../utils/freelist.h"
#include "../utils/log.h"
#include "../vehicle/movingobj.h"
#include "../vehicle/pedestrian.h"
#include "../vehicle/private_car.h"
#include "../vehicle/vehicle_base.h"

namespace {

// Arrays of up to this many slots come from the node pool; larger ones
// shrink after mass removal.
const uint8 POOLED_ARRAY_LIMIT = 16;

// An array of n slots: n object pointers, then the n objects' drawing
// priorities, so that finding a place reads no object. The priorities are
// padded to a whole pointer: the pool aligns a node only as its size
// allows, and the pointers must lie aligned.
constexpr size_t array_bytes(uint8 size)
{
	const size_t word = sizeof(obj_t *);
	return (size_t)size * word + (((size_t)size + word - 1) & ~(word - 1));
}

// Priority of the moving things that sort by lane and direction.
const uint8 MOVING_PRIORITY = 100;

// Inline: a load makes an array for most lists it reads.
[[gnu::always_inline]] inline obj_t **dl_alloc(uint8 size)
{
	if(size <= 1) {
		dbg->fatal("dl_alloc", "assertion \"size > 1\" failed");
	}
	void *p;
	if(size <= POOLED_ARRAY_LIMIT) {
		p = freelist_t::gimme_node(array_bytes(size));
	}
	else {
		p = ::operator new(array_bytes(size));
	}
	// Nearly every list a load reads from nothing takes four or eight
	// slots: cleared with the size known, a few stores instead of a loop.
	if(size == 4) {
		memset(p, 0, array_bytes(4));
	}
	else if(size == 8) {
		memset(p, 0, array_bytes(8));
	}
	else {
		memset(p, 0, array_bytes(size));
	}
	return static_cast<obj_t **>(p);
}


// Gives back an array its caller knows to have more than one slot. Inline
// in a list's destructor: a teardown gives back an array for most grounds.
inline void dl_free_array(obj_t **p, uint8 size)
{
	if(size <= POOLED_ARRAY_LIMIT) {
		freelist_t::putback_node(array_bytes(size), p);
	}
	else {
		::operator delete(p);
	}
}


void dl_free(obj_t **p, uint8 size)
{
	if(size <= 1) {
		dbg->fatal("dl_free", "assertion \"size > 1\" failed");
	}
	dl_free_array(p, size);
}


// The tree order: true when tree a stands before tree b (rising y offset,
// within one y offset falling x offset; differences as signed 8-bit values).
bool tree_before(const obj_t *a, const obj_t *b)
{
	const sint8 dy = (sint8)(b->get_yoff() - a->get_yoff());
	return dy > 0 || (dy == 0 && (sint8)(a->get_xoff() - b->get_xoff()) > 0);
}


bool is_convoy_vehicle_type(sint16 t)
{
	return t >= obj_t::road_vehicle && t <= obj_t::air_vehicle;
}


// Deletes an object that was never added to, or is already out of, a list.
void delete_unlisted(obj_t *o)
{
	o->set_flag(obj_t::not_on_map);
	delete o;
}

// Deletes an object of the map that a season walk took off its list. The
// destructor of an object flagged so draws nothing again, so its square is
// marked here, as the destructor marks it for an object still listed: the
// view finds no flag of it any more to tell it where it stood. A view
// marked whole is drawn anew everywhere, and needs no mark.
void delete_taken_off_map(obj_t *o)
{
	if(const karte_t *world = karte_t::world; world && !world->is_view_dirty() && !o->is_moving() && !map_rebuild_t::tearing_down) {
		if(const viewport_t *vp = world->get_viewport()) {
			vp->mark_square_dirty(o->get_pos());
		}
	}
	delete_unlisted(o);
}

// delete_taken_off_map for a tree whose square the season walk sums up
// anew. For an object off the map whose square needs no report all
// obj_t's destructor does is close its windows, and baum_t has no
// destructor of its own: the tree's windows are closed here and its node
// goes back to the pool (as baum_t::discard_in_teardown gives it back; a
// destructor that baum_t gets must be run here as well). Inline: half of
// the trees the walk comes to die, and the destructors' frames cost more
// than the closing.
[[gnu::always_inline]] inline void delete_tree_summed_up_anew(obj_t *o)
{
	if(const karte_t *world = karte_t::world; world && !world->is_view_dirty() && !map_rebuild_t::tearing_down) {
		if(const viewport_t *vp = world->get_viewport()) {
			vp->mark_square_dirty(o->get_pos());
		}
	}
	if(!map_rebuild_t::tearing_down) {
		window_services().close_object_windows(o);
	}
	freelist_t::putback_node(sizeof(baum_t), o);
}

// A tree read whose kind is not loaded: a kind that grows at its height
// takes its place, if there is one; else the tree goes and null is
// returned.
baum_t *give_loaded_kind(baum_t *tree, koord3d pos)
{
	const climate cl = karte_t::world ? karte_t::world->get_climate_at_height(pos.z) : temperate_climate;
	const uint16 kind = baum_t::random_tree_for_climate_intern(cl);
	if(kind == 0xFFFF) {
		delete_unlisted(tree);
		return nullptr;
	}
	tree->set_tree_id((uint8)kind);
	return tree;
}

// A tree of an object list's record; null when no kind can stand for it.
// A file whose trees are read whole where the buffer holds them gives
// `whole`, with the world's month counter at `month`.
[[gnu::always_inline]] inline baum_t *load_tree(loadsave_t *file, koord3d pos, bool whole, uint16 month)
{
	baum_t *tree = whole ? baum_t::read_in_place(file, month) : nullptr;
	if(tree == nullptr) {
		tree = new baum_t(file);
	}
	if(tree->get_desc() == nullptr) {
		return give_loaded_kind(tree, pos);
	}
	return tree;
}

// A depot of the class of its record's type. Old rail depot records (type
// 12) also stood for monorail and tram depots: the building's waytype tells.
depot_t *load_depot(obj_t::typ typ, loadsave_t *file)
{
	switch(typ) {
		case obj_t::strassendepot: return new strassendepot_t(file);
		case obj_t::schiffdepot: return new schiffdepot_t(file);
		case obj_t::airdepot:
		case obj_t::old_airdepot: return new airdepot_t(file);
		case obj_t::monoraildepot:
		case obj_t::old_monoraildepot: return new monoraildepot_t(file);
		case obj_t::tramdepot:
		case obj_t::old_tramdepot: return new tramdepot_t(file);
		case obj_t::maglevdepot: return new maglevdepot_t(file);
		case obj_t::narrowgaugedepot: return new narrowgaugedepot_t(file);
		default: break;
	}
	depot_t *rail = new bahndepot_t(file);
	const building_tile_desc_t *tile = rail->get_tile();
	const waytype_t wt = tile && tile->get_desc() ? (waytype_t)tile->get_desc()->get_extra() : invalid_wt;
	if(wt != monorail_wt && wt != tram_wt) {
		return rail;
	}
	depot_t *dep = wt == monorail_wt ? static_cast<depot_t *>(new monoraildepot_t(rail->get_pos(), nullptr, nullptr))
		: static_cast<depot_t *>(new tramdepot_t(rail->get_pos(), nullptr, nullptr));
	dep->set_owner(rail->get_owner());
	dep->set_tile(tile, false);
	rail->take_store_into(dep);
	// The stand-in record books nothing when it goes.
	rail->set_owner(nullptr);
	delete_unlisted(rail);
	return dep;
}

}


const uint8 objlist_t::type_to_pri[256] = {
	// 0: nothing, tree, cursor, clouds (3, 4, 5), old building, building
	255, tree_priority, 254, 200, 200, 200, 3, 3,
	// 8: signal, bridge, tunnel, obsolete, depots (12, 13, 14), smoke source
	6, 2, 2, 255, 1, 1, 1, 5,
	// 16: power line, transformers (17, 18), road sign, pillar, depots (21, 22, 23)
	150, 4, 4, 6, 7, 1, 1, 1,
	// 24: depot, way object, way, label, field, crossing, ground object, depot
	1, 8, 0, 9, 3, 1, 1, 1,
	// 32 .. 63: unused
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	// 64: pedestrian, city car, vehicles on land (66 .. 70), unused
	100, 100, 100, 100, 100, 100, 100, 255,
	// 72 .. 79: unused
	255, 255, 255, 255, 255, 255, 255, 255,
	// 80: ship, aircraft, moving object, unused
	100, 101, 101, 255, 255, 255, 255, 255,
	// 88 .. 255: unused
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255,
};


objlist_t::~objlist_t()
{
	if(capacity == 0) {
		return;
	}
	// While the whole map is torn down (no windows, the season pass's table
	// empty) an object off the map does nothing in its destructor; a tree
	// has no more to it and goes straight back to the pool. The trees at
	// the end of an array, known by their slots' priority (no other type
	// draws at a tree's), go without asking their type, as one run (as
	// baum_t::discard_in_teardown gives back each); a list of nothing else
	// is done then, without the general path's frame.
	if(map_rebuild_t::tearing_down && map_rebuild_t::season_table_empty) {
		if(capacity > 1) {
			const uint8 *held = slot_priorities();
			const uint8 tree = get_priority(obj_t::baum);
			uint8 t = top;
			while(t > 0 && held[t - 1] == tree) {
				t--;
			}
			freelist_t::putback_nodes<baum_t>(obj.some + t, top - t);
			top = t;
			if(t == 0) {
				dl_free_array(obj.some, capacity);
				obj.one = nullptr;
				capacity = 0;
				return;
			}
		}
		else if(top == 1 && obj.one->get_typ() == obj_t::baum) {
			baum_t::discard_in_teardown(static_cast<baum_t *>(obj.one));
			obj.one = nullptr;
			capacity = 0;
			top = 0;
			return;
		}
	}
	empty_for_good();
}


[[gnu::noinline]] void objlist_t::empty_for_good()
{
	if(map_rebuild_t::tearing_down && map_rebuild_t::season_table_empty) {
		while(obj_t *o = take_last()) {
			if(o->get_typ() == obj_t::baum) {
				baum_t::discard_in_teardown(static_cast<baum_t *>(o));
			}
			else {
				delete_unlisted(o);
			}
		}
	}
	// Flagged first, so that no destructor looks for a list to leave.
	while(obj_t *o = take_last()) {
		delete_unlisted(o);
	}
	if(capacity > 1) {
		dl_free_array(obj.some, capacity);
	}
	obj.one = nullptr;
	capacity = 0;
	top = 0;
}


void objlist_t::set_capacity(uint16 new_cap)
{
	if(new_cap > MAX_CAPACITY) {
		new_cap = MAX_CAPACITY;
	}
	if(new_cap == 0) {
		if(capacity > 1) {
			dl_free(obj.some, capacity);
		}
		obj.one = nullptr;
		capacity = 0;
		top = 0;
	}
	else if(new_cap == 1) {
		if(capacity > 1) {
			if(top > 1) {
				dbg->fatal("objlist_t::set_capacity()", "assertion \"top<2\" failed");
			}
			obj_t *only = obj.some[0];
			dl_free(obj.some, capacity);
			obj.one = only;
		}
		capacity = top;
		if(top == 0) {
			obj.one = nullptr;
		}
	}
	else {
		obj_t **grown = dl_alloc((uint8)new_cap);
		uint8 *grown_pri = reinterpret_cast<uint8 *>(grown + new_cap);
		if(capacity > 1) {
			if(top > new_cap) {
				dbg->fatal("objlist_t::set_capacity()", "assertion \"top<=new_cap\" failed");
			}
			memcpy(grown, obj.some, top * sizeof(obj_t *));
			memcpy(grown_pri, slot_priorities(), top);
			dl_free(obj.some, capacity);
		}
		else if(capacity == 1) {
			grown[0] = obj.one;
			grown_pri[0] = obj.one ? get_priority(obj.one->get_typ()) : 0;
		}
		obj.some = grown;
		capacity = (uint8)new_cap;
	}
}


bool objlist_t::grow_capacity()
{
	if(capacity == 0) {
		return true;
	}
	if(capacity == 1) {
		set_capacity(4);
		return true;
	}
	if(capacity >= MAX_CAPACITY) {
		return false;
	}
	set_capacity((uint16)(capacity + 4));
	return true;
}


void objlist_t::shrink_capacity(uint8 n)
{
	if(capacity > POOLED_ARRAY_LIMIT && n <= 4) {
		set_capacity(n);
	}
}


bool objlist_t::intern_add_moving(obj_t *new_obj, uint8 pri)
{
	const vehicle_base_t *new_v = static_cast<const vehicle_base_t *>(new_obj);
	const uint8 lane = new_v->get_disp_lane();

	uint8 start = top;
	for(uint8 i = 0; i < top; i++) {
		const obj_t *o = obj.some[i];
		if(o->is_moving() && static_cast<const vehicle_base_t *>(o)->get_disp_lane() >= lane) {
			start = i;
			break;
		}
	}
	uint8 end = top;
	while(end > start) {
		const obj_t *o = obj.some[end - 1];
		if(o->is_moving() && static_cast<const vehicle_base_t *>(o)->get_disp_lane() <= lane) {
			break;
		}
		end--;
	}

	if(start == end) {
		intern_insert_at(new_obj, start, pri);
		return true;
	}
	const ribi_t::ribi d = new_v->get_direction();
	switch(lane) {
		case 2:
		case 3:
		case 4:
			intern_insert_at(new_obj, (d & (ribi_t::north | ribi_t::west)) ? end : start, pri);
			return true;
		case 0:
		case 1:
			intern_insert_at(new_obj, (d == ribi_t::south || (d & ribi_t::east)) ? start : end, pri);
			return true;
		default:
			return false;
	}
}


bool objlist_t::add(obj_t *new_obj)
{
	// The season pass passes over squares it knows unchanged; what moves
	// does nothing there that it needs to know of.
	if(season_reports_wanted && !new_obj->is_moving()) {
		season_objects_changed(new_obj->get_pos().get_2d());
	}
	if(capacity == 0) {
		obj.one = new_obj;
		capacity = 1;
		top = 1;
		return true;
	}
	if(top >= capacity && !grow_capacity()) {
		return false;
	}
	const sint16 new_typ = new_obj->get_typ();
	const uint8 pri = get_priority(new_typ);
	if(top == 0) {
		obj.some[0] = new_obj;
		slot_priorities()[0] = pri;
		top = 1;
		return true;
	}

	if(pri == MOVING_PRIORITY && new_obj->is_moving()) {
		return intern_add_moving(new_obj, pri);
	}

	if(new_typ == obj_t::way) {
		const obj_t *first = obj.some[0];
		const bool after_first = first->get_typ() == obj_t::way && first->get_waytype() < new_obj->get_waytype();
		intern_insert_at(new_obj, after_first ? 1 : 0, pri);
		return true;
	}

	const uint8 *held = slot_priorities();
	uint8 i = 0;
	while(i < top && held[i] < pri) {
		i++;
	}
	if(i < top) {
		switch(new_typ) {
			case obj_t::wayobj:
				if(obj.some[i]->get_typ() == obj_t::wayobj && obj.some[i]->get_waytype() < new_obj->get_waytype()) {
					i++;
				}
				break;
			case obj_t::pillar:
				while(i < top && obj.some[i]->get_typ() == obj_t::pillar && obj.some[i]->get_yoff() >= new_obj->get_yoff()) {
					i++;
				}
				break;
			case obj_t::baum:
				// A slot holds a tree where it holds a tree's priority.
				while(i < top && held[i] == pri && !tree_before(new_obj, obj.some[i])) {
					i++;
				}
				break;
			default:
				break;
		}
	}
	intern_insert_at(new_obj, i, pri);
	return true;
}


// Inline: add_tree and add_tree_unreported insert here.
[[gnu::always_inline]] inline bool objlist_t::insert_tree(baum_t *tree)
{
	if(capacity == 0) {
		obj.one = tree;
		capacity = 1;
		top = 1;
		return true;
	}
	if(top >= capacity && !grow_capacity()) {
		return false;
	}
	const uint8 pri = get_priority(obj_t::baum);
	uint8 *held = slot_priorities();
	if(top == 0) {
		obj.some[0] = tree;
		held[0] = pri;
		top = 1;
		return true;
	}
	uint8 i = 0;
	while(i < top && held[i] < pri) {
		i++;
	}
	while(i < top && held[i] == pri && !tree_before(tree, obj.some[i])) {
		i++;
	}
	intern_insert_at(tree, i, pri);
	return true;
}


// Inline: a load's object lists call it for every tree.
[[gnu::always_inline]] inline bool objlist_t::add_tree(baum_t *tree)
{
	if(season_reports_wanted) {
		season_objects_changed(tree->get_pos().get_2d());
	}
	return insert_tree(tree);
}


bool objlist_t::add_tree_unreported(baum_t *tree)
{
	return insert_tree(tree);
}


// True when a tree's offsets lie within [-64, 63] (a tree placed on its
// tile has them within [-32, 31]): between two such trees tree_before's
// signed 8-bit differences do not wrap, so among them it is the plain order
// by rising y and falling x offset, a strict weak order.
static inline bool tree_near(const obj_t *tree)
{
	return ((uint8)(tree->get_xoff() + 64) | (uint8)(tree->get_yoff() + 64)) < 128;
}


// The list's trees lie in order (each not before the one before it) when
// insert_tree put them all, and all near the middle: insert_tree places a
// tree before the first one it stands before, which keeps a strict weak
// order sorted. A tree near the middle and not before the last one then
// stands before none, and insert_tree's scan would end at the list's end.
[[gnu::always_inline]] inline bool objlist_t::append_tree_in_order(baum_t *tree)
{
	// An array with room and something in it (top from 1 to capacity - 1).
	if((uint8)(top - 1) >= (uint8)(capacity - 1)) {
		return false;
	}
	const uint8 pri = get_priority(obj_t::baum);
	uint8 *held = slot_priorities();
	if(held[top - 1] != pri || !tree_near(tree) || tree_before(tree, obj.some[top - 1])) {
		return false;
	}
	if(season_reports_wanted) {
		season_objects_changed(tree->get_pos().get_2d());
	}
	obj.some[top] = tree;
	held[top] = pri;
	top++;
	return true;
}


bool objlist_t::add_loaded_moving(obj_t *o)
{
	if(capacity == 0) {
		obj.one = o;
		capacity = 1;
		top = 1;
		return true;
	}
	if(top >= capacity && !grow_capacity()) {
		return false;
	}
	const uint8 pri = get_priority(o->get_typ());
	if(top == 0) {
		obj.some[0] = o;
		slot_priorities()[0] = pri;
		top = 1;
		return true;
	}
	intern_insert_at(o, top, pri);
	return true;
}


bool objlist_t::remove(const obj_t *o)
{
	if(season_reports_wanted && !o->is_moving()) {
		season_objects_changed(o->get_pos().get_2d());
	}
	if(capacity == 0) {
		return false;
	}
	if(capacity == 1) {
		if(obj.one != o) {
			return false;
		}
		obj.one = nullptr;
		capacity = 0;
		top = 0;
		return true;
	}
	for(uint8 i = 0; i < top; i++) {
		if(obj.some[i] == o) {
			take_out_at(i);
			return true;
		}
	}
	return false;
}


obj_t *objlist_t::take_last()
{
	if(top == 0) {
		return nullptr;
	}
	if(capacity == 1) {
		obj_t *o = obj.one;
		obj.one = nullptr;
		capacity = 0;
		top = 0;
		return o;
	}
	top--;
	obj_t *o = obj.some[top];
	obj.some[top] = nullptr;
	return o;
}


obj_t *objlist_t::remove_last()
{
	return take_last();
}


bool objlist_t::loesche_alle(player_t *player, uint8 offset)
{
	if(offset >= top) {
		return false;
	}
	// Each object leaves the list before it is cleaned up, so what it does
	// on its way out cannot disturb the walk.
	while(top > offset) {
		obj_t *o = bei((uint8)(top - 1));
		const sint16 t = o->get_typ();
		if(o->is_moving() && t != obj_t::pedestrian && t != obj_t::road_user && t != obj_t::movingobj) {
			// Belongs to a convoy: it only leaves the tile. A list that is
			// not its ground's on the map keeps it, so take it out here.
			static_cast<vehicle_base_t *>(o)->leave_tile();
			remove(o);
			continue;
		}
		take_last();
		o->cleanup(player);
		o->set_flag(obj_t::not_on_map);
		if(t != obj_t::zeiger) {
			delete o;
		}
	}
	shrink_capacity(top);
	return true;
}


const char *objlist_t::kann_alle_entfernen(const player_t *player, uint8 offset) const
{
	for(uint8 i = offset; i < top; i++) {
		if(const char *refusal = bei(i)->is_deletable(player)) {
			return refusal;
		}
	}
	return nullptr;
}


bool objlist_t::ist_da(const obj_t *o) const
{
	for(uint8 i = 0; i < top; i++) {
		if(bei(i) == o) {
			return true;
		}
	}
	return false;
}


obj_t *objlist_t::suche(obj_t::typ typ, uint8 start) const
{
	if(capacity > 1) {
		// Only objects of the type's priority can be of the type.
		const uint8 pri = get_priority(typ);
		const uint8 *held = slot_priorities();
		for(uint8 i = start; i < top; i++) {
			if(held[i] == pri && obj.some[i]->get_typ() == typ) {
				return obj.some[i];
			}
		}
		return nullptr;
	}
	for(uint8 i = start; i < top; i++) {
		obj_t *o = bei(i);
		if(o->get_typ() == typ) {
			return o;
		}
	}
	return nullptr;
}


leitung_t *objlist_t::get_leitung() const
{
	for(uint8 i = 0; i < top; i++) {
		obj_t *o = bei(i);
		const sint16 t = o->get_typ();
		if(t == obj_t::leitung || t == obj_t::pumpe || t == obj_t::senke) {
			return static_cast<leitung_t *>(o);
		}
	}
	return nullptr;
}


obj_t *objlist_t::get_convoi_vehicle() const
{
	if(capacity == 1) {
		const sint16 t = obj.one->get_typ();
		return (t == obj_t::water_vehicle || t == obj_t::air_vehicle) ? obj.one : nullptr;
	}
	for(uint8 i = 0; i < top; i++) {
		if(is_convoy_vehicle_type(obj.some[i]->get_typ())) {
			return obj.some[i];
		}
	}
	return nullptr;
}


void objlist_t::calc_image()
{
	for(uint8 i = 0; i < top; i++) {
		bei(i)->calc_image();
	}
}


void objlist_t::set_all_dirty()
{
	for(uint8 i = 0; i < top; i++) {
		bei(i)->set_flag(obj_t::dirty);
	}
}


namespace {

// Whether o is among the n objects at list.
bool listed_in(obj_t *const *list, uint32 n, const obj_t *o)
{
	for(uint32 k = 0; k < n; k++) {
		if(list[k] == o) {
			return true;
		}
	}
	return false;
}

} // namespace


// Inline: the season walk takes every dying tree out through it.
[[gnu::always_inline]] inline bool objlist_t::take_out_tree_unreported(const obj_t *o)
{
	if(capacity == 1) {
		if(top != 1 || obj.one != o) {
			return false;
		}
		obj.one = nullptr;
		capacity = 0;
		top = 0;
		return true;
	}
	const uint8 tree_pri = get_priority(obj_t::baum);
	const uint8 *held = slot_priorities();
	for(uint8 i = 0; i < top; i++) {
		if(obj.some[i] == o) {
			if(held[i] != tree_pri) {
				return false;
			}
			take_out_at(i);
			return true;
		}
	}
	return false;
}


objlist_t::following_walk_t objlist_t::check_season_following(bool calendar_changed, uint8 before, uint8 after, uint32 month)
{
	// A tree keeps the world's month counter in 16 bits.
	const uint16 now = (uint16)month;
	uint32 due = 0xFFFFFFFFu;
	// A following tree that takes another season marks its image for the
	// view as its check would, unless the whole view is marked already (as
	// in baum_t::show_season: the view then draws every tree anew).
	const bool followers_mark = before != after && !(karte_t::world && karte_t::world->is_view_dirty());
	// One object's check, is_tree telling a tree; false asks for its
	// deletion.
	// Whether an object left may show a season of its own.
	bool own = false;
	const auto check = [&](obj_t *o, bool is_tree) __attribute__((always_inline)) {
		if(!is_tree) {
			due = 0;
			own = true;
			return o->check_season(calendar_changed);
		}
		baum_t *tree = static_cast<baum_t *>(o);
		const bool followed = tree->follows();
		if(followed) {
			const uint32 months = tree->months_to_sowing_or_dying(now);
			if(months > 0) {
				// A following tree shows the season of its block's look, which
				// the pass set to the one giving `after`.
				if(followers_mark) {
					tree->follow_into_season(before, after, now);
				}
				due = month + months < due ? month + months : due;
				return true;
			}
			tree->keep_season(before);
		}
		// Any tree of the list stands where calc_image gives it `after`.
		if(!tree->check_season_into(after, now)) {
			return false;
		}
		// It shows `after`, which its block's look gives it: one that
		// followed follows again, as the pass would have it after the walk.
		if(followed) {
			tree->follow_block();
		}
		else {
			own = true;
		}
		const uint32 months = tree->months_to_sowing_or_dying(now);
		due = months == 0 ? 0 : month + months < due ? month + months : due;
		return true;
	};
	// The walk of check_season. An object that goes is taken out and
	// deleted as check_season does; a tree goes without any report of its
	// square, neither the list's nor its destructor's: the caller sums the
	// square up anew after the walk, and nothing in between reads the
	// season table.
	if(capacity == 0) {
		return { due, 0, false };
	}
	if(capacity == 1) {
		if(top != 1) {
			dbg->fatal("objlist_t::check_season_following()", "top not matching!");
		}
		obj_t *o = obj.one;
		const bool is_tree = o->get_typ() == obj_t::baum;
		if(!check(o, is_tree)) {
			if(!is_tree || !take_out_tree_unreported(o)) {
				remove(o);
				delete_taken_off_map(o);
			}
			else {
				delete_tree_summed_up_anew(o);
			}
			return { due, 1, false };
		}
		return { due, 0, own };
	}
	// The objects that go, taken out after the walk in their order, each
	// once: a check that puts objects in front of the one checked shifts it
	// and those before it on, and the walk checks them again.
	obj_t *gone[MAX_CAPACITY + 1];
	uint32 went = 0;
	const uint8 tree_pri = get_priority(obj_t::baum);
	for(uint8 i = 0; i < top; i++) {
		obj_t *o = obj.some[i];
		// A slot holds a tree where it holds a tree's priority. A check that
		// sows may move the array: it is read anew for every object.
		if(!check(o, slot_priorities()[i] == tree_pri) && went < MAX_CAPACITY + 1u && !listed_in(gone, went, o)) {
			gone[went++] = o;
		}
	}
	for(uint32 k = 0; k < went; k++) {
		if(!take_out_tree_unreported(gone[k])) {
			remove(gone[k]);
			delete_taken_off_map(gone[k]);
		}
		else {
			delete_tree_summed_up_anew(gone[k]);
		}
	}
	return { due, (uint8)went, own };
}


void objlist_t::check_season(bool calendar_changed)
{
	if(capacity == 0) {
		return;
	}
	if(capacity == 1) {
		if(top != 1) {
			dbg->fatal("objlist_t::check_season()", "top not matching!");
		}
		obj_t *o = obj.one;
		if(!o->check_season(calendar_changed)) {
			remove(o);
			delete_taken_off_map(o);
		}
		return;
	}
	// The objects that go are taken out after the walk, in their order, each
	// once (a check that puts objects in front of the one checked has the
	// walk check it and those before it again); most walks take none, and
	// rarely more than one.
	obj_t *first_gone = nullptr;
	vector_tpl<obj_t *> more_gone;
	for(uint8 i = 0; i < top; i++) {
		obj_t *o = obj.some[i];
		if(!o->check_season(calendar_changed)) {
			if(!first_gone) {
				first_gone = o;
			}
			else if(o != first_gone && !listed_in(more_gone.begin(), more_gone.get_count(), o)) {
				more_gone.append(o);
			}
		}
	}
	if(first_gone) {
		remove(first_gone);
		delete_taken_off_map(first_gone);
		for(obj_t *o : more_gone) {
			remove(o);
			delete_taken_off_map(o);
		}
	}
}


void objlist_t::sort_trees(uint8 start, uint8 count)
{
	if(capacity <= 1 || (uint16)start + count > top) {
		return;
	}
	// Insertion sort: offsets from a damaged file need not be ordered
	// consistently, and this cannot go wrong on such input.
	obj_t **range = obj.some + start;
	uint8 *range_pri = slot_priorities() + start;
	for(uint8 i = 1; i < count; i++) {
		obj_t *t = range[i];
		const uint8 t_pri = range_pri[i];
		uint8 j = i;
		while(j > 0 && tree_before(t, range[j - 1])) {
			range[j] = range[j - 1];
			range_pri[j] = range_pri[j - 1];
			j--;
		}
		range[j] = t;
		range_pri[j] = t_pri;
	}
}


bool objlist_t::save_trees(loadsave_t *file, const koord3d &pos) const
{
	// Their count and records go straight into the stream's buffer, the
	// bytes rdwr writes value by value.
	uint8 *p = nullptr;
	const size_t room = file->wr_window(p);
	if(room == 0 || file->get_version() < 111001) {
		return false;
	}
	size_t n = 0;
	if(top > 0) {
		n = baum_t::put_trees(p + 1, room - 1, capacity == 1 ? &obj.one : obj.some, top, pos);
		if(n == 0) {
			return false;
		}
	}
	p[0] = top;
	file->wr_skip(1 + n);
	return true;
}


void objlist_t::rdwr(loadsave_t *file, koord xy, sint8 z)
{
	const koord3d pos(xy, z);
	const bool one_byte_count = file->get_version() > 110000;
	if(file->is_saving()) {
		if(save_trees(file, pos)) {
			return;
		}
		// On the stack: a save visits every ground of the map, and the heap
		// would be asked twice for each. Each object's type is asked once,
		// for the choice and the record.
		obj_t *save[256];   // one for every value of top
		sint16 save_typ[256];
		uint8 count = 0;
		for(uint8 i = 0; i < top; i++) {
			obj_t *o = bei(i);
			const sint16 t = o->get_typ();
			if(t == obj_t::way || t == obj_t::raucher || t == obj_t::sync_wolke || t == obj_t::async_wolke
				|| t == obj_t::field || is_convoy_vehicle_type(t)) {
				continue;
			}
			if(t == obj_t::gebaeude && static_cast<gebaeude_t *>(o)->get_fabrik()) {
				// The factory saves its buildings itself.
				continue;
			}
			save[count] = o;
			save_typ[count] = t;
			count++;
		}
		if(one_byte_count) {
			uint8 n = count;
			file->rdwr_byte(n);
		}
		else {
			sint32 n = (sint32)count - 1;
			file->rdwr_long(n);
		}
		for(uint8 i = 0; i < count; i++) {
			obj_t *o = save[i];
			const koord3d &at = o->get_pos();
			if(at != pos) {
				if(at.x == pos.x && at.y == pos.y) {
					dbg->warning("objlist_t::rdwr()", "position error: z pos corrected on %i,%i from %i to %i", at.x, at.y,
						at.z, pos.z);
					o->set_pos(pos);
				}
				else {
					dbg->error("objlist_t::rdwr()",
						"unresolvable position error: %i,%i instead %i,%i (object type %i will be not saved!)", at.x, at.y,
						pos.x, pos.y, (int)o->get_typ());
					file->wr_obj_id(-1);
					continue;
				}
			}
			if(save_typ[i] == obj_t::baum) {
				// Most objects of a map; the class is final.
				static_cast<baum_t *>(o)->save_listed(file);
				continue;
			}
			file->wr_obj_id(save_typ[i]);
			o->rdwr(file);
		}
		return;
	}

	sint64 n = 0;
	if(one_byte_count) {
		uint8 count = 0;
		file->rdwr_byte(count);
		n = count;
	}
	else {
		sint32 k = -1;
		file->rdwr_long(k);
		if(k > MAX_CAPACITY) {
			dbg->error("objlist_t::laden()", "Too many objects (%i) at (%i,%i), some vehicle may not appear immediately.", k,
				pos.x, pos.y);
		}
		n = k < 0 ? 0 : (sint64)k + 1;
	}
	// The array the objects read one by one would grow to, taken at once:
	// growing by four on the way costs a pool node and a copy each time.
	// Should an entry not be added, the storage becomes what adding the
	// objects one by one would have left, and the rest are added so.
	const uint8 old_capacity = capacity;
	bool presized = false;
	if(n > 0 && (sint64)top + n > capacity) {
		const uint16 grown = grown_capacity(capacity, (sint64)top + n);
		if(grown > 1) {
			if(capacity == 0) {
				// A list read from nothing (nearly every list of a load):
				// the array alone, as set_capacity makes it.
				obj.some = dl_alloc((uint8)grown);
				capacity = (uint8)grown;
			}
			else {
				set_capacity(grown);
			}
			presized = true;
		}
	}
	// The capacity so far of adding one by one (every add succeeded), and
	// when `refused`, that of an add that grew the list and then failed.
	// (Without captures, so that a list read without a fault, nearly every
	// one, sets up nothing for them.)
	const auto settle = [](objlist_t *list, uint8 old_capacity, bool &presized, bool refused) {
		presized = false;
		uint16 cap = grown_capacity(old_capacity, list->top);
		if(refused && cap > 0 && list->top >= cap && cap < MAX_CAPACITY) {
			cap = grown_capacity((uint8)cap, (sint64)cap + 1);
		}
		if(cap != list->capacity) {
			list->set_capacity(cap);
		}
	};
	const auto drop_misplaced = [](obj_t *o, const koord3d &pos) {
		const koord3d &at = o->get_pos();
		dbg->warning("objlist_t::rdwr()", "position error: %i,%i,%i instead %i,%i,%i (object will be ignored)", at.x,
			at.y, at.z, pos.x, pos.y, pos.z);
		delete_unlisted(o);
	};
	// The trees' records of current files are taken whole where they lie,
	// all with the month counter as it stands.
	const bool whole_trees = n > 0 && file->get_version() >= 111001;
	const uint16 month = whole_trees && karte_t::world ? (uint16)karte_t::world->get_current_month() : 0;
	// A file's list holds its trees in the order the list keeps them, so
	// each tree read comes after the last one. While the list's trees are
	// in order and near the middle (its first tree so, and each later one
	// appended), that is checked against the last slot alone instead of
	// insert_tree's scan from the start.
	bool trees_in_order = false;
	for(sint64 entry = 0; entry < n; entry++) {
		// Trees are most of the entries: one whose entry the buffer holds
		// whole is taken as the entry read below takes it.
		// Its kind found as the last kind needs no look-up.
		bool listed = false;
		baum_t *tree = whole_trees ? baum_t::read_listed_in_place(file, month, pos, listed) : nullptr;
		sint16 typ = obj_t::baum;
		obj_t *in_place = nullptr;
		if(tree != nullptr) {
			if(!listed && tree->get_desc() == nullptr) {
				tree = give_loaded_kind(tree, pos);
			}
		}
		else if(const uint8 *w = nullptr; whole_trees && file->rd_window(w) >= 1 && (sint8)w[0] == obj_t::groundobj
			&& (in_place = groundobj_t::read_listed_in_place(file, pos)) != nullptr) {
			// Most of the other entries: taken whole, as the trees are.
			typ = obj_t::groundobj;
		}
		else {
			typ = file->rd_obj_id();
			// Trees are most of the records; their class is final, so a tree
			// is of the type its record names.
			if(typ == obj_t::baum) {
				tree = load_tree(file, pos, whole_trees, month);
				if(tree != nullptr && !tree->place_read(pos)) {
					drop_misplaced(tree, pos);
					tree = nullptr;
				}
			}
		}
		if(typ == obj_t::baum) {
			if(tree == nullptr) {
				if(presized) {
					settle(this, old_capacity, presized, false);
				}
			}
			else if(!trees_in_order || !append_tree_in_order(tree)) {
				// Only a list's first tree keeps it in order through insert_tree.
				trees_in_order = top == 0 && n > 1 && tree_near(tree);
				if(!add_tree(tree)) {
					delete_unlisted(tree);
					if(presized) {
						settle(this, old_capacity, presized, true);
					}
				}
			}
			continue;
		}
		sint16 expected = typ;
		obj_t *o = in_place ? in_place : load_object(file, typ, pos, expected);
		if(in_place && static_cast<groundobj_t *>(in_place)->get_desc() == nullptr) {
			// No kinds loaded at all, as load_object drops it.
			delete_unlisted(in_place);
			o = nullptr;
		}
		if(o == nullptr) {
			if(presized) {
				settle(this, old_capacity, presized, false);
			}
			continue;
		}
		if(o->get_typ() != expected) {
			dbg->warning("objlist_t::rdwr()", "typ error : %i instead %i on %i,%i, object ignored!", (int)o->get_typ(),
				(int)expected, o->get_pos().x, o->get_pos().y);
			delete_unlisted(o);
			if(presized) {
				settle(this, old_capacity, presized, false);
			}
			continue;
		}
		if(o->get_pos() == koord3d::invalid) {
			o->set_pos(pos);
			o->set_flag(obj_t::dirty);
		}
		else if(o->get_pos() != pos) {
			drop_misplaced(o, pos);
			if(presized) {
				settle(this, old_capacity, presized, false);
			}
			continue;
		}
		const bool added = o->is_moving() ? add_loaded_moving(o) : add(o);
		if(!added) {
			// A full list: the object has no place on this ground.
			delete_unlisted(o);
			if(presized) {
				settle(this, old_capacity, presized, true);
			}
		}
	}
}


uint16 objlist_t::grown_capacity(uint8 cap, sint64 count)
{
	if(count <= cap) {
		return cap;
	}
	if(count <= 1) {
		return 1;
	}
	// A direct object grows to four slots, an array by four at a time.
	const sint64 base = cap <= 1 ? 0 : cap;
	const sint64 grown = base + ((count - base + 3) & ~(sint64)3);
	return (uint16)(grown > MAX_CAPACITY ? MAX_CAPACITY : grown);
}


obj_t *objlist_t::load_object(loadsave_t *file, sint16 typ, koord3d pos, sint16 &expected)
{
	expected = typ;
	switch(typ) {
		case -1:
			return nullptr;

		case obj_t::zeiger:
			return new zeiger_t(file);

		case obj_t::leitung:
			return new leitung_t(file);
		case obj_t::pumpe:
			return new pumpe_t(file);
		case obj_t::senke:
			return new senke_t(file);
		case obj_t::label:
			return new label_t(file);

		case obj_t::crossing:
			return new crossing_t(file);

		case obj_t::roadsign:
		case obj_t::old_roadsign: {
			expected = obj_t::roadsign;
			roadsign_t *rs = new roadsign_t(file);
			if(rs->get_desc() == nullptr) {
				// Its kind is gone from the pakset (logged by the sign).
				delete_unlisted(rs);
				return nullptr;
			}
			return rs;
		}

		case obj_t::signal: {
			signal_t *sig = new signal_t(file);
			if(sig->get_desc() == nullptr) {
				// Not even a default signal in the pakset.
				delete_unlisted(sig);
				return nullptr;
			}
			return sig;
		}

		// Local effects of old files: read and thrown away.
		case obj_t::sync_wolke:
			delete_unlisted(new wolke_t(file));
			return nullptr;
		case obj_t::async_wolke:
			delete_unlisted(new async_wolke_t(file));
			return nullptr;
		case obj_t::raucher:
			delete_unlisted(new raucher_t(file));
			return nullptr;

		case obj_t::road_user:
		case obj_t::old_road_user: {
			expected = obj_t::road_user;
			private_car_t *car = new private_car_t(file);
			if(car->get_desc() == nullptr) {
				// Without its kind the car has no image and could not be
				// saved again (the record names the kind).
				delete_unlisted(car);
				return nullptr;
			}
			return car;
		}

		case obj_t::gebaeude: {
			gebaeude_t *gb = new gebaeude_t(file);
			if(gb->get_tile() == nullptr) {
				// Its building is gone from the pakset and has no stand-in.
				delete_unlisted(gb);
				return nullptr;
			}
			return gb;
		}

		case obj_t::old_dummy: {
			dummy_obj_t dummy;
			dummy.set_flag(obj_t::not_on_map);
			dummy.obj_t::rdwr(file);
			return nullptr;
		}

		// Kinds whose map objects this program cannot read yet. Their records
		// cannot be skipped without reading them, so the rest of the file
		// could not be trusted.
		case obj_t::bruecke:
			return new bruecke_t(file);

		case obj_t::tunnel:
			return new tunnel_t(file);

		case obj_t::pillar:
		case obj_t::old_pillar: {
			expected = obj_t::pillar;
			pillar_t *p = new pillar_t(file);
			if(p->get_desc() == nullptr || p->get_desc()->get_pillar_every() == 0) {
				// Its bridge is gone from the pakset, or has no pillars now.
				delete_unlisted(p);
				return nullptr;
			}
			return p;
		}

		case obj_t::wayobj: {
			wayobj_t *wo = new wayobj_t(file);
			if(wo->get_desc() == nullptr) {
				// Its kind is gone from the pakset (logged by the object).
				delete_unlisted(wo);
				return nullptr;
			}
			return wo;
		}

		case obj_t::bahndepot:
		case obj_t::strassendepot:
		case obj_t::schiffdepot:
		case obj_t::airdepot:
		case obj_t::old_airdepot:
		case obj_t::monoraildepot:
		case obj_t::old_monoraildepot:
		case obj_t::tramdepot:
		case obj_t::old_tramdepot:
		case obj_t::maglevdepot:
		case obj_t::narrowgaugedepot: {
			depot_t *dep = load_depot((obj_t::typ)typ, file);
			if(dep->get_tile() == nullptr) {
				// Its building is gone and nothing stands in for it; its
				// vehicles were dropped while it was read.
				delete_unlisted(dep);
				return nullptr;
			}
			return dep;
		}

		case obj_t::pedestrian:
		case obj_t::old_pedestrian:
			// Without its kind a pedestrian stays, not stepped and not
			// drawn, and is saved again without a kind.
			expected = obj_t::pedestrian;
			return new pedestrian_t(file);

		case obj_t::baum:
			return load_tree(file, pos, false, 0);

		case obj_t::groundobj: {
			groundobj_t *g = new groundobj_t(file);
			if(g->get_desc() == nullptr) {
				// No kinds loaded at all.
				delete_unlisted(g);
				return nullptr;
			}
			return g;
		}

		case obj_t::movingobj: {
			movingobj_t *animal = new movingobj_t(file);
			if(animal->get_desc() == nullptr) {
				// No moving kinds at all.
				delete_unlisted(animal);
				return nullptr;
			}
			return animal;
		}

		default:
			dbg->fatal("objlist_t::laden()", "During loading: Unknown object type '%d'", (int)typ);
	}
}


uint8 objlist_t::display_obj_bg(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const
{
	if(start >= top) {
		return start;
	}
	if(capacity == 1) {
		if(obj.one->is_moving()) {
			return 0;
		}
		obj.one->display(xpos, ypos, clip_num);
		return 1;
	}
	uint8 i = start;
	for(; i < top && !obj.some[i]->is_moving(); i++) {
		obj.some[i]->display(xpos, ypos, clip_num);
	}
	return i;
}


namespace {

// Draws one vehicle clipped to the side of the tile it is seen through.
void display_vehicle(const vehicle_base_t *v, sint16 xpos, sint16 ypos, ribi_t::ribi ribi, int base_mask, sint8 clip_num)
{
	const ribi_t::ribi dir = v->get_direction();
	const int mask = base_mask | (ribi & (dir | ribi_t::backwards[dir & ribi_t::all]));
	activate_ribi_clip(mask, clip_num);
	v->display(xpos, ypos, clip_num);
}


// Whether a vehicle is seen through the side `ribi` of its tile.
bool seen_through(const vehicle_base_t *v, ribi_t::ribi ribi)
{
	if(v->get_typ() == obj_t::air_vehicle) {
		return !v->is_flying();
	}
	const ribi_t::ribi dir = v->get_direction();
	const ribi_t::ribi reverse = ribi_t::backwards[dir & ribi_t::all];
	return (dir & ribi) == ribi || (reverse & ribi) == ribi;
}

}


uint8 objlist_t::display_obj_vh(sint16 xpos, sint16 ypos, uint8 start, ribi_t::ribi ribi, bool on_tile, sint8 clip_num) const
{
	if(start >= top) {
		return start;
	}
	const int base_mask = (on_tile || ribi == ribi_t::west || ribi == ribi_t::north) ? 16 : 0;
	if(capacity == 1) {
		if(!obj.one->is_moving()) {
			return on_tile ? 0 : 1;
		}
		const vehicle_base_t *v = static_cast<const vehicle_base_t *>(obj.one);
		if(on_tile || seen_through(v, ribi)) {
			display_vehicle(v, xpos, ypos, ribi, base_mask, clip_num);
			activate_ribi_clip(ribi_t::all, clip_num);
		}
		return 1;
	}
	if(on_tile) {
		uint8 i = start;
		for(; i < top && obj.some[i]->is_moving(); i++) {
			display_vehicle(static_cast<const vehicle_base_t *>(obj.some[i]), xpos, ypos, ribi, base_mask, clip_num);
		}
		activate_ribi_clip(ribi_t::all, clip_num);
		return i;
	}
	for(uint8 i = start; i < top; i++) {
		if(!obj.some[i]->is_moving()) {
			continue;
		}
		const vehicle_base_t *v = static_cast<const vehicle_base_t *>(obj.some[i]);
		if(seen_through(v, ribi)) {
			display_vehicle(v, xpos, ypos, ribi, base_mask, clip_num);
		}
	}
	activate_ribi_clip(ribi_t::all, clip_num);
	return top;
}


void objlist_t::display_obj_fg(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const
{
	if(top == 0) {
		return;
	}
	if(capacity == 1) {
		if(start == 0) {
			obj.one->display(xpos, ypos, clip_num);
		}
		obj.one->display_after(xpos, ypos, clip_num);
		return;
	}
	for(uint8 i = start; i < top; i++) {
		obj.some[i]->display(xpos, ypos, clip_num);
	}
	for(uint8 i = top; i-- > 0;) {
		obj.some[i]->display_after(xpos, ypos, clip_num);
	}
}


void objlist_t::display_obj_quick_and_dirty(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const
{
	for(uint8 i = start; i < top; i++) {
		bei(i)->display(xpos, ypos, clip_num);
	}
	for(uint8 i = top; i-- > 0;) {
		bei(i)->display_after(xpos, ypos, clip_num);
	}
}


void objlist_t::display_obj_overlay(sint16 xpos, sint16 ypos) const
{
	for(uint8 i = top; i-- > 0;) {
		obj_t *o = bei(i);
		o->display_overlay(xpos, ypos);
		o->clear_flag(obj_t::dirty);
	}
}

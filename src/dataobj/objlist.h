#ifndef DATAOBJ_OBJLIST_H
#define DATAOBJ_OBJLIST_H

// objlist_t, the objects of one ground in drawing order. The list owns its
// objects and holds at most 254.

#include "../keltypes.h"
#include "../kelobj.h"
#include "koord3d.h"

class baum_t;
class leitung_t;
class loadsave_t;
class player_t;

// The objects of one ground in drawing order: the ways first, then the
// standing objects by the priority of their type, the moving things in a
// section of their own. The list owns its objects.
//
// A single object is held directly; more live in an array of up to 254
// slots that grows in steps of four and shrinks only after mass removal.
// The array keeps each held object's drawing priority beside it (an
// object's type never changes), so insertion calls no object.
class objlist_t
{
public:
	// The most objects one ground holds.
	static const uint8 MAX_CAPACITY = 254;

	// Inline: every ground makes one, and a load makes a map of grounds.
	objlist_t() : capacity(0), top(0) { obj.one = nullptr; }
	// Deletes every object still held.
	~objlist_t();

	objlist_t(const objlist_t &) = delete;
	objlist_t &operator=(const objlist_t &) = delete;

	uint8 get_top() const { return top; }
	uint8 get_capacity() const { return capacity; }
	bool empty() const { return top == 0; }

	// The object at index i (the single object is index 0); null beyond.
	obj_t *bei(uint8 i) const
	{
		if(i >= top) {
			return nullptr;
		}
		return capacity == 1 ? obj.one : obj.some[i];
	}
	// The objects in order, get_top() of them.
	obj_t *const *objects() const { return capacity == 1 ? &obj.one : obj.some; }
	// The drawing priorities of objects(), in the same order; null for a
	// list of one slot, which keeps none. No other type shares a tree's
	// priority (tree_priority): a walk looking for trees tells them by
	// their slots without asking each object its type.
	const uint8 *priorities() const { return capacity > 1 ? slot_priorities() : nullptr; }

	// Inserts in drawing order; false when the list is full (or a moving
	// object reports a lane it has no place for) and nothing changed.
	bool add(obj_t *o);
	// add() of a tree without the season table's report: for a sown tree
	// the table has taken into its square's summary already.
	bool add_tree_unreported(baum_t *tree);
	// Takes the object out, keeping the order of the rest; false when it
	// is not held. The storage does not shrink.
	bool remove(const obj_t *o);
	// add() for an object of priority pri (that of its type) whose type
	// has no order of its own among equals (no way, way object, pillar,
	// tree, nor a moving thing sorted by lane): the same place, inline
	// while the array has room.
	bool add_by_priority(obj_t *o, uint8 pri)
	{
		if(capacity <= 1 || top >= capacity) {
			return add(o);
		}
		const uint8 *held = slot_priorities();
		uint8 i = 0;
		while(i < top && held[i] < pri) {
			i++;
		}
		intern_insert_at(o, i, pri);
		return true;
	}
	// remove() searching from the last object on, where moving things
	// stand; the same outcome for an object that is held once.
	bool remove_from_back(const obj_t *o)
	{
		if(capacity <= 1) {
			return remove(o);
		}
		for(uint8 i = top; i-- > 0;) {
			if(obj.some[i] == o) {
				take_out_at(i);
				return true;
			}
		}
		return false;
	}
	// Takes out and returns the last object; null when empty.
	obj_t *remove_last();
	// Removes every object from index `offset` on, the last first: convoy
	// vehicles only leave the tile, the cursor is only taken out, everything
	// else is cleaned up on the company's behalf and deleted. False when
	// there was nothing to remove.
	bool loesche_alle(player_t *player, uint8 offset);
	// The first refusal of an object from `offset` on to be removed by the
	// company; null when all may go.
	const char *kann_alle_entfernen(const player_t *player, uint8 offset) const;

	bool ist_da(const obj_t *o) const;
	// The first object at index `start` or later of that type; null if none.
	obj_t *suche(obj_t::typ typ, uint8 start) const;
	// The first power line or transformer; null if none.
	leitung_t *get_leitung() const;
	// The first vehicle of a convoy; a list holding a single object returns
	// it only when it is a ship or an aircraft.
	obj_t *get_convoi_vehicle() const;

	void calc_image();
	void set_all_dirty();
	// Every object checks its season; those that answer false are deleted
	// after the pass.
	void check_season(bool calendar_changed);
	// check_season of a list whose trees follow their block's season, the
	// block having taken them from season `before` to `after` (the season
	// their checks find now, and the one the following trees show): a
	// following tree that neither sows nor dies now goes on following and
	// marks its image as its check would (not under a view marked whole);
	// any other takes `before` as its own and is checked; a checked tree
	// that stays and followed before follows again (its block's look gives
	// it `after`, the season its check gave it). The same objects are
	// checked in the same order as check_season would. The answer holds the
	// first month of world month counter `month` in which a tree left sows
	// or dies, as the list stands after the walk when nothing came onto it
	// meanwhile (0 when a tree does now or an object is no tree), how many
	// objects went, and whether an object left may show a season of its
	// own (a tree that did not follow, or an object that is no tree).
	struct following_walk_t
	{
		uint32 due;
		uint8 gone;
		bool own = false;
	};
	following_walk_t check_season_following(bool calendar_changed, uint8 before, uint8 after, uint32 month);
	// Puts the trees of an index range into drawing order.
	void sort_trees(uint8 start, uint8 count);

	// The objects of the ground at pos: a count, then each object's type id
	// and record. Ways, smoke, clouds, fields and convoy vehicles are saved
	// by their owners and left out.
	void rdwr(loadsave_t *file, koord3d pos) { rdwr(file, pos.get_2d(), pos.z); }
	// The same, the position given by its tile and height: a ground being
	// read hands over the values it has at hand. (Its position read back
	// whole just after the ground's fields were stored one by one would
	// wait for those stores to reach the cache.)
	void rdwr(loadsave_t *file, koord xy, sint8 z);
	// Saving a list of nothing but trees at pos, most lists of a map, as
	// rdwr writes it, in one piece where the stream's buffer has room;
	// false, with nothing written, for any other list, file or stream.
	bool save_trees(loadsave_t *file, const koord3d &pos) const;

	// The drawing passes of the world view; xpos, ypos is the tile's screen
	// position. The background pass draws up to the first vehicle and
	// returns its index.
	uint8 display_obj_bg(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const;
	// The vehicles as seen through one side of the tile (or those standing
	// on it, with on_tile); returns where the next pass goes on.
	uint8 display_obj_vh(sint16 xpos, sint16 ypos, uint8 start, ribi_t::ribi ribi, bool on_tile, sint8 clip_num) const;
	// The rest, then every object's front part from the last to the first.
	void display_obj_fg(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const;
	// The simple drawing mode.
	void display_obj_quick_and_dirty(sint16 xpos, sint16 ypos, uint8 start, sint8 clip_num) const;
	// Overlays from the last object to the first; clears their dirty flags.
	void display_obj_overlay(sint16 xpos, sint16 ypos) const;

	// Storage. The capacity is cut to MAX_CAPACITY.
	void set_capacity(uint16 new_cap);
	// False when the list cannot grow any more.
	bool grow_capacity();
	// Only a large array with few objects left shrinks.
	void shrink_capacity(uint8 n);

	// The drawing priority of a type id; smaller is drawn first.
	static uint8 get_priority(sint16 typ) { return type_to_pri[(uint8)typ]; }
	// get_priority(obj_t::baum), known to the compiler.
	static constexpr uint8 tree_priority = 50;

private:
	static const uint8 type_to_pri[256];

	// Puts an object of priority pri at index i, moving the later ones up;
	// there is room. Inline: every insertion ends here, most at the end.
	__attribute__((always_inline)) void intern_insert_at(obj_t *o, uint8 i, uint8 pri)
	{
		uint8 *p = slot_priorities();
		for(uint8 j = top; j > i; j--) {
			obj.some[j] = obj.some[j - 1];
			p[j] = p[j - 1];
		}
		obj.some[i] = o;
		p[i] = pri;
		top++;
	}
	// The insertion rule of pedestrians, city cars and land and water
	// vehicles (all of priority pri): by display lane and direction.
	bool intern_add_moving(obj_t *o, uint8 pri);
	// add_tree's insertion, after its report.
	bool insert_tree(baum_t *tree);
	// remove() of a tree without the season table's report, for a tree
	// that is deleted next (its destructor reports its square); false, with
	// nothing changed, when o is not held or not a tree.
	bool take_out_tree_unreported(const obj_t *o);
	// The priorities of the array's slots, after its pointers.
	uint8 *slot_priorities() const { return reinterpret_cast<uint8 *>(obj.some + capacity); }
	// Takes the array's object at index i out, moving the later ones down.
	void take_out_at(uint8 i)
	{
		uint8 *held = slot_priorities();
		for(uint8 j = (uint8)(i + 1); j < top; j++) {
			obj.some[j - 1] = obj.some[j];
			held[j - 1] = held[j];
		}
		top--;
		obj.some[top] = nullptr;
	}
	// Takes the last object out and returns it.
	obj_t *take_last();
	// The destructor's work beyond a teardown's list of trees alone.
	void empty_for_good();
	// add() for a tree read from a file: the same place, without asking
	// the tree its type.
	bool add_tree(baum_t *tree);
	// add_tree for a tree that stands after the list's last slot, a tree,
	// where the list's trees are in the tree order and all near the tile's
	// middle; false, with nothing changed, where that slot is no tree, the
	// tree is not near the middle or stands before it, or the array is full.
	bool append_tree_in_order(baum_t *tree);
	// add() for a moving object read from a file: after the objects read
	// before it, so that the ground's list is again the one saved. (The
	// rule of add() also looks at the direction, and would put two of one
	// lane in another order than the one they took when they came.)
	bool add_loaded_moving(obj_t *o);

	// The capacity a list of capacity cap reaches when objects are added one
	// by one until it holds count (at most MAX_CAPACITY).
	static uint16 grown_capacity(uint8 cap, sint64 count);

	// Creates the object of one entry of a savegame; null when there is
	// none to add. Sets the type id the created object must report.
	obj_t *load_object(loadsave_t *file, sint16 typ, koord3d pos, sint16 &expected);

	union {
		obj_t *one;
		obj_t **some;
	} obj;
	uint8 capacity;
	uint8 top;
};

#endif

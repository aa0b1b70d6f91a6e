#ifndef BODEN_GRUND_H
#define BODEN_GRUND_H

#include "../keltypes.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/objlist.h"
#include "../dataobj/ribi.h"

// A ground: one level of one map square (the surface, a bridge deck, a
// tunnel floor, ...). A square owns one or more grounds; the first is its
// surface ground.
class grund_t
{
public:
	// Bits of `flags`; they are not saved.
	enum flag_values : uint8 {
		no_flags       = 0,
		dirty          = 1,    // the screen area must be redrawn
		is_kartenboden = 2,    // the surface ground of its square
		has_text       = 4,
		marked         = 8,    // previewed by a tool
		draw_as_obj    = 16,   // drawn in the object pass
		is_halt_flag   = 32,   // belongs to a stop
		has_way1       = 64,
		has_way2       = 128
	};

	explicit grund_t(koord3d pos);
	virtual ~grund_t();

	grund_t(const grund_t &) = delete;
	grund_t &operator=(const grund_t &) = delete;

	const koord3d &get_pos() const { return pos; }
	sint8 get_hoehe() const { return pos.z; }

	slope_t::type get_grund_hang() const { return slope; }
	void set_grund_hang(slope_t::type s) { slope = s; }

	void set_flag(flag_values f) { flags |= f; }
	void clear_flag(flag_values f) { flags &= (uint8)~f; }
	bool get_flag(flag_values f) const { return (flags & f) != 0; }

	// True when this is the surface ground of its square.
	bool ist_karten_boden() const { return (flags & is_kartenboden) != 0; }

	// The objects on this ground; the ground owns them.
	objlist_t &obj_liste() { return objlist; }
	const objlist_t &obj_liste() const { return objlist; }
	uint8 obj_count() const { return objlist.get_top(); }
	obj_t *obj_bei(uint8 n) const { return objlist.bei(n); }
	bool obj_ist_da(const obj_t *obj) const { return objlist.ist_da(obj); }
	obj_t *suche_obj(obj_t::typ typ) const { return objlist.suche(typ, 0); }
	// Adds an object in drawing order; false when the list is full.
	bool obj_add(obj_t *obj) { return objlist.add(obj); }
	// Takes an object off this ground; false when it is not here.
	bool obj_remove(const obj_t *obj) { return objlist.remove(obj); }

protected:
	koord3d pos;
	uint8 flags;
	slope_t::type slope;
	objlist_t objlist;
};

#endif

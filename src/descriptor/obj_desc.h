#ifndef DESCRIPTOR_OBJ_DESC_H
#define DESCRIPTOR_OBJ_DESC_H

// The base of every descriptor and its typed access to children. A missing
// or foreign child gives null, so a short or odd pak node is never
// misread.

#include "../keltypes.h"
#include "obj_node_info.h"

class checksum_t;
class obj_reader_t;

// The base of every descriptor: the read-only record the pak loader builds
// from one pak node. Its sub-objects (name text, images, referenced goods ...)
// are the descriptors of the node's children, reached by index; each family
// fixes what its indices mean.
//
// The loader records how many children the node had and which tag the node
// itself carried, so that a file with fewer children, or with another kind of
// node at an index, gives no sub-object instead of a read beyond the array or
// a record taken for another type.
class obj_desc_t
{
public:
	obj_desc_t() : children(nullptr), child_count(0), node_type((obj_type)0) {}

	// A node of any tag qualifies as a plain descriptor. Each family that is
	// reached as a child names its own tags with a function of this name.
	static bool is_node_type(obj_type) { return true; }

	// Child i as the type its family expects: null beyond the node's children,
	// for an empty slot, and for a child of another kind.
	template<class T> const T *get_child(uint32 i) const
	{
		const obj_desc_t *c = get_child_desc(i);
		return (c && T::is_node_type(c->node_type)) ? static_cast<const T *>(c) : nullptr;
	}

	// Child i whatever its kind, or null.
	const obj_desc_t *get_child_desc(uint32 i) const { return i < child_count ? children[i] : nullptr; }
	// The tag of child i's node, or 0 when there is no child i.
	obj_type get_child_type(uint32 i) const
	{
		const obj_desc_t *c = get_child_desc(i);
		return c ? c->node_type : (obj_type)0;
	}

	uint16 get_child_count() const { return child_count; }
	obj_type get_node_type() const { return node_type; }

	// A count that a payload gives for a list of children, cut to the
	// children the node really has beyond `first`.
	uint32 clamp_child_count(uint32 count, uint32 first = 0) const
	{
		const uint32 have = child_count > first ? child_count - first : 0;
		return count < have ? count : have;
	}

protected:
	obj_desc_t **children;
	uint16 child_count;
	obj_type node_type;

	friend class obj_reader_t;
};


// A descriptor with a name: child 0 is the text node holding the object's
// unique name within its kind.
class obj_named_desc_t : public obj_desc_t
{
public:
	// The name, or null when the node has no name text.
	const char *get_name() const;
};


// A descriptor that can be bought or built only within its time span.
// Dates count months: year * 12 + month - 1.
class obj_desc_timelined_t : public obj_named_desc_t
{
public:
	// What readers set when a payload version carries no dates: January 1900
	// and January 2999.
	static const uint16 DEFAULT_INTRO_DATE = 1900 * 12;
	static const uint16 DEFAULT_RETIRE_DATE = 2999 * 12;

	obj_desc_timelined_t() : intro_date(DEFAULT_INTRO_DATE), retire_date(DEFAULT_RETIRE_DATE) {}

	uint16 get_intro_date() const { return intro_date; }
	uint16 get_retire_date() const { return retire_date; }

	// Month 0 means the timeline is off: everything is available.
	bool is_available(uint16 month) const { return month == 0 || (intro_date <= month && month < retire_date); }
	bool is_future(uint16 month) const { return month != 0 && month < intro_date; }
	bool is_retired(uint16 month) const { return month != 0 && month >= retire_date; }

	// Feeds the introduction and the retirement date.
	void calc_checksum(checksum_t *chk) const;

protected:
	uint16 intro_date;
	uint16 retire_date;
};


// The common part of everything that carries traffic: ways, way objects,
// bridges, tunnels, signs and vehicles. Money in 1/100 currency units.
class obj_desc_transport_related_t : public obj_desc_timelined_t
{
public:
	obj_desc_transport_related_t() : maintenance(0), price(0), axle_load(0), wtyp(0), topspeed(0) {}

	sint32 get_maintenance() const { return maintenance; }
	sint32 get_price() const { return price; }
	uint16 get_axle_load() const { return axle_load; }
	waytype_t get_waytype() const { return static_cast<waytype_t>(wtyp); }
	sint32 get_topspeed() const { return topspeed; }

	// Dates, maintenance, price, waytype, top speed and axle load, in this
	// order: it is part of the pakset checksum that other instances compare.
	void calc_checksum(checksum_t *chk) const;

protected:
	sint32 maintenance;
	sint32 price;
	uint16 axle_load;
	uint8 wtyp;
	sint32 topspeed;
};

#endif

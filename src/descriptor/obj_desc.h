#ifndef DESCRIPTOR_OBJ_DESC_H
#define DESCRIPTOR_OBJ_DESC_H

#include "../keltypes.h"

// The bases of every descriptor: plain read-only records built by the pak
// loader, which owns them until the program ends.

// A descriptor reaches its sub-objects (name text, images, referenced
// descriptors) by child index; each family fixes the meaning of its indices
// and knows how many children its nodes have.
class obj_desc_t
{
public:
	obj_desc_t() : children(nullptr) {}

	template<class T> const T *get_child(int i) const { return static_cast<const T *>(children[i]); }

protected:
	// One entry per child node, in file order; null for a node without
	// children. An entry is null for an unresolved or unknown child.
	obj_desc_t **children;
};


// A text node: the text bytes, with their terminating zero, follow the
// record in the same allocation.
class text_desc_t : public obj_desc_t
{
public:
	const char *get_text() const { return reinterpret_cast<const char *>(this + 1); }
};


// Child 0 holds the object's name, unique within its kind.
class obj_named_desc_t : public obj_desc_t
{
public:
	const char *get_name() const
	{
		const text_desc_t *text = children ? get_child<text_desc_t>(0) : nullptr;
		return text ? text->get_text() : nullptr;
	}
};


// Dates count months: year * 12 + (month - 1). A current month of 0 means that
// the timeline is off and every object is available.
class obj_desc_timelined_t : public obj_named_desc_t
{
public:
	obj_desc_timelined_t() : intro_date(DEFAULT_INTRO_DATE), retire_date(DEFAULT_RETIRE_DATE) {}

	// Dates of payloads that carry none: January 1900 and January 2999.
	static constexpr uint16 DEFAULT_INTRO_DATE = 1900 * 12;
	static constexpr uint16 DEFAULT_RETIRE_DATE = 2999 * 12;

	// First month in which the object may be bought or built.
	uint16 get_intro_date() const { return intro_date; }
	// First month in which it may no longer be.
	uint16 get_retire_date() const { return retire_date; }

	bool is_available(uint16 month) const { return month == 0 || (intro_date <= month && month < retire_date); }
	bool is_future(uint16 month) const { return month != 0 && month < intro_date; }
	bool is_retired(uint16 month) const { return month != 0 && month >= retire_date; }

protected:
	uint16 intro_date;
	uint16 retire_date;
};


// The common part of everything that carries traffic: ways, way objects,
// bridges, tunnels, signs and vehicles.
class obj_desc_transport_related_t : public obj_desc_timelined_t
{
public:
	obj_desc_transport_related_t() : maintenance(0), price(0), axle_load(0), wtyp(ignore_wt), topspeed(0) {}

	// Running cost per month, in 1/100 of the currency unit.
	sint32 get_maintenance() const { return maintenance; }
	// Purchase or construction price, in 1/100 of the currency unit.
	sint32 get_price() const { return price; }
	uint16 get_axle_load() const { return axle_load; }
	waytype_t get_waytype() const { return (waytype_t)wtyp; }
	// In km/h.
	sint32 get_topspeed() const { return topspeed; }

protected:
	sint32 maintenance;
	sint32 price;
	uint16 axle_load;
	uint8 wtyp;
	sint32 topspeed;
};

#endif

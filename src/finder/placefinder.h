#ifndef FINDER_PLACEFINDER_H
#define FINDER_PLACEFINDER_H

// The search for free areas near a position, and the base of the building
// site searches. Subclasses say what free means; the base says only where.

#include "../dataobj/koord.h"
#include "../keltypes.h"

class karte_t;

// Finds a free w x h area as close as possible to a start position. What
// free means is the subclass's test of the whole area (is_area_ok) or of
// each of its tiles (is_tile_ok); the base class takes every area whose
// north-west corner lies on the map.
class placefinder_t
{
public:
	virtual bool is_area_ok(koord pos, sint16 w, sint16 h, climate_bits cl) const;
	// The tile at offset d of the area with north-west corner pos.
	virtual bool is_tile_ok(koord pos, koord d, climate_bits cl) const;
	virtual ~placefinder_t() {}

	// The north-west corner of the nearest area that passes, or
	// koord::invalid. With `rotate` given, true on entry and w != h, h x w
	// areas are tried as well and *rotate tells which one was found.
	koord find_place(koord start, sint16 w, sint16 h, climate_bits cl, bool *rotate = nullptr);

	// Whether an offset lies on the border of the area being searched.
	bool is_boundary_tile(koord d) const;

protected:
	// A radius below 1 searches as far as the larger side of the map.
	explicit placefinder_t(karte_t *world, sint16 radius = -1) : welt(world), w(0), h(0), radius(radius) {}

	karte_t *welt;
	sint16 w;
	sint16 h;
	sint16 radius;
};


// The common base of the site searches for buildings.
class building_placefinder_t : public placefinder_t
{
public:
	explicit building_placefinder_t(karte_t *world, sint16 radius = -1) : placefinder_t(world, radius) {}
};

#endif

#ifndef FINDER_POS_LIST_H
#define FINDER_POS_LIST_H

// The positions around a centre in rings of growing distance, for site
// searches. The order is fixed, so every machine searches alike.

#include "../dataobj/koord.h"
#include "../keltypes.h"

// The offsets of a square of radius R around a centre, one per call, in
// rings of growing distance: ascending x * x + y * y, the smaller |x| first
// among equal distances, and for one pair (|x|, |y|) the sign variants
// (x, y), (x, -y), (-x, y), (-x, -y) without repeats. A site search that
// succeeds near its start so touches few positions.
//
// Row r stands for |x| = r and holds the next |y| to produce in `columns`;
// only the rows reached so far are open.
class pos_list_t
{
public:
	explicit pos_list_t(sint16 max_radius);
	virtual ~pos_list_t();

	pos_list_t(const pos_list_t &) = delete;
	pos_list_t &operator=(const pos_list_t &) = delete;

	// Back before the first offset.
	void restart();
	// The next offset; false (and from then on always false) once every
	// offset was produced.
	virtual bool get_next_pos(koord &pos);
	// The offset the last call produced; false when the list is exhausted.
	bool get_pos(koord &pos) const;

private:
	sint16 max_rows;
	sint16 *columns;
	sint16 rows;
	sint16 row;
	sint16 quadrant;

	// Finishes the current cell and moves to the nearest one left; false
	// when there is none.
	bool next_cell();
};


// The north-west corners of the w x h areas that contain a tile of the
// base order and extend from it away from the centre: for the centre every
// area holding it, for a tile on an axis the areas shifted along that axis,
// else the one area with that tile as its corner nearest the centre.
class pos_list_wh_t : public pos_list_t
{
public:
	pos_list_wh_t(sint16 max_radius, sint16 w, sint16 h);

	// Back to the start for areas of a new size.
	void restart(sint16 w, sint16 h);
	bool get_next_pos(koord &pos) override;

private:
	sint16 width;
	sint16 height;
	// The shifted copies of the current base offset still to come: columns
	// in the current row, and rows including the current one.
	sint16 dx;
	sint16 dy;
};

#endif

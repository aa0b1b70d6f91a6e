// Candidate offsets for the site searches, in order of growing distance.

#include "pos_list.h"

#include "../utils/kelassert.h"

pos_list_t::pos_list_t(sint16 max_radius) :
	// The row count must fit its field as well.
	max_rows((sint16)((max_radius < 0 ? 0 : max_radius > 32766 ? 32766 : max_radius) + 1)),
	columns(new sint16[(size_t)max_rows]),
	rows(1),
	row(0),
	quadrant(0)
{
	restart();
}


pos_list_t::~pos_list_t()
{
	delete[] columns;
}


void pos_list_t::restart()
{
	rows = 1;
	columns[0] = 0;
	row = 0;
	quadrant = 0;
}


bool pos_list_t::next_cell()
{
	columns[row]++;
	for(;;) {
		sint16 best = -1;
		sint32 best_dist = 0;
		for(sint16 r = 0; r < rows; r++) {
			if(columns[r] < rows) {
				const sint32 d = (sint32)r * r + (sint32)columns[r] * columns[r];
				if(best < 0 || d < best_dist) {
					best = r;
					best_dist = d;
				}
			}
		}
		// A new row starts at distance rows * rows. On a tie it opens first:
		// its arrival makes (0, rows) eligible, which comes before every
		// other offset of that distance.
		if(rows < max_rows && (best < 0 || (sint32)rows * rows <= best_dist)) {
			columns[rows] = 0;
			rows++;
			continue;
		}
		if(best < 0) {
			return false;
		}
		row = best;
		return true;
	}
}


bool pos_list_t::get_next_pos(koord &pos)
{
	if(row < 0) {
		return false;
	}
	if(quadrant == 0) {
		// Row 0 has no negative x, so only the last two variants differ.
		quadrant = row == 0 ? 3 : 1;
	}
	else {
		quadrant++;
	}
	for(;;) {
		if(quadrant > 4) {
			if(!next_cell()) {
				row = -1;
				return false;
			}
			quadrant = row == 0 ? 3 : 1;
		}
		// On column 0 the odd variants repeat the even ones.
		if(columns[row] == 0 && (quadrant & 1)) {
			quadrant++;
			continue;
		}
		break;
	}
	return get_pos(pos);
}


bool pos_list_t::get_pos(koord &pos) const
{
	if(row < 0 || quadrant == 0) {
		return false;
	}
	const sint16 x = row;
	const sint16 y = columns[row];
	switch(quadrant) {
		case 1: pos = koord(x, y); break;
		case 2: pos = koord(x, (sint16)-y); break;
		case 3: pos = koord((sint16)-x, y); break;
		default: pos = koord((sint16)-x, (sint16)-y); break;
	}
	return true;
}


pos_list_wh_t::pos_list_wh_t(sint16 max_radius, sint16 w, sint16 h) :
	pos_list_t(max_radius),
	width(1),
	height(1),
	dx(0),
	dy(0)
{
	restart(w, h);
}


void pos_list_wh_t::restart(sint16 w, sint16 h)
{
	pos_list_t::restart();
	// An empty area would shift by nothing and never move on.
	width = w < 1 ? 1 : w;
	height = h < 1 ? 1 : h;
	dx = 0;
	dy = 0;
}


bool pos_list_wh_t::get_next_pos(koord &pos)
{
	if(dy == 0) {
		koord base;
		if(!pos_list_t::get_next_pos(base)) {
			return false;
		}
		dy = base.y == 0 ? height : 1;
		dx = base.x == 0 ? width : 1;
	}
	koord base;
	const bool current = get_pos(base);
	KEL_ASSERT(current, "a pending corner has a base offset");
	(void)current;

	const sint16 nx = base.x == 0 ? width : 1;
	const sint16 ny = base.y == 0 ? height : 1;
	const sint16 x0 = base.x > 0 ? base.x : base.x < 0 ? (sint16)(base.x - width + 1) : (sint16)(1 - width);
	const sint16 y0 = base.y > 0 ? base.y : base.y < 0 ? (sint16)(base.y - height + 1) : (sint16)(1 - height);
	pos = koord((sint16)(x0 + nx - dx), (sint16)(y0 + ny - dy));

	dx--;
	if(dx == 0) {
		dy--;
		if(dy > 0) {
			dx = nx;
		}
	}
	return true;
}

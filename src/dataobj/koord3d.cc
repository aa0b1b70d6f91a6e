// 3D map positions: rotation, their record in savegames and their texts, and
// the directions between the positions of a route.

#include "koord3d.h"

#include <cstdio>
#include <cstdlib>

#include "environment.h"
#include "loadsave.h"

constexpr koord3d koord3d::invalid(-1, -1, -1);


void koord3d::rotate90(sint16 y_size)
{
	if(*this == invalid) {
		return;
	}
	const sint16 new_x = (sint16)(y_size - y);
	y = x;
	x = new_x;
}


void koord3d::rdwr(loadsave_t *file)
{
	// The fields are packed: the primitives work on aligned copies.
	sint16 px = x;
	sint16 py = y;
	sint8 pz = z;

	file->start_tag("koord3d");
	file->rdwr_short(px);
	file->rdwr_short(py);
	if(file->get_version() > 99004) {
		file->rdwr_byte(pz);
	}
	else {
		// Heights were pixels then, 16 per level. Writing scales back, so
		// that a file of that version reads as it was written.
		sint16 height = pz == -1 ? (sint16)-1 : (sint16)(pz * 16);
		file->rdwr_short(height);
		pz = height == -1 ? (sint8)-1 : (sint8)(height / 16);
	}
	if(file->is_loading() && file->get_version() <= 112006 && px != -1 && py != -1) {
		pz = (sint8)(pz * env_t::pak_height_conversion_factor);
	}
	file->end_tag("koord3d");

	if(file->is_loading()) {
		x = px;
		y = py;
		z = pz;
	}
}


const char *koord3d::get_str() const
{
	static char buffer[48];
	if(x == -1 && y == -1 && z == -1) {
		return "koord3d invalid";
	}
	snprintf(buffer, sizeof(buffer), "%i,%i,%i", x, y, z);
	return buffer;
}


const char *koord3d::get_fullstr() const
{
	static char buffer[48];
	if(x == -1 && y == -1 && z == -1) {
		return "koord3d invalid";
	}
	snprintf(buffer, sizeof(buffer), "(%i,%i,%i)", x, y, z);
	return buffer;
}


namespace {

int sign(int v)
{
	return (v > 0) - (v < 0);
}

// The direction from `here` towards `there`; with `adjacent_only` none when
// `there` is not `here` or one of its four neighbours. The difference is taken
// in int, so positions far apart cannot wrap around to the other side.
ribi_t::ribi direction(const koord3d &here, const koord3d &there, bool adjacent_only)
{
	const int dx = there.x - here.x;
	const int dy = there.y - here.y;
	if(adjacent_only && abs(dx) + abs(dy) > 1) {
		return ribi_t::none;
	}
	return ribi_typ_intern((sint16)sign(dx), (sint16)sign(dy));
}

}


ribi_t::ribi koord3d_vector_t::get_ribi(uint32 i) const
{
	const koord3d here = (*this)[i];
	ribi_t::ribi r = ribi_t::none;
	if(i > 0) {
		r |= direction(here, (*this)[i - 1], false);
	}
	if(i + 1 < get_count()) {
		r |= direction(here, (*this)[i + 1], false);
	}
	return r;
}


ribi_t::ribi koord3d_vector_t::get_short_ribi(uint32 i) const
{
	const koord3d here = (*this)[i];
	ribi_t::ribi r = ribi_t::none;
	if(i > 0) {
		r |= direction(here, (*this)[i - 1], true);
	}
	if(i + 1 < get_count()) {
		r |= direction(here, (*this)[i + 1], true);
	}
	return r;
}


void koord3d_vector_t::rotate90(sint16 y_size)
{
	for(koord3d &k : *this) {
		k.rotate90(y_size);
	}
}

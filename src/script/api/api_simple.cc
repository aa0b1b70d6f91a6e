// Points in time as script tables, and the direction and slope helpers of
// the script API.

#include "api.h"
#include "api_simple.h"

#include "../api_class.h"
#include "../api_function.h"

namespace script_api {

mytime_t param<mytime_t>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger raw = 1;
	switch(sq_gettype(vm, index)) {
		case OT_TABLE:
		case OT_INSTANCE:
		case OT_CLASS:
			get_slot(vm, index, "raw", raw);
			break;
		default:
			raw = get_integer(vm, index, 1);
			break;
	}
	return mytime_t(raw < 0 ? 1 : (uint32)(raw & 0xFFFF));
}

namespace {

void add_integer(HSQUIRRELVM vm, const char *key, SQInteger value)
{
	sq_pushstring(vm, key, -1);
	sq_pushinteger(vm, value);
	sq_newslot(vm, -3, SQFalse);
}

void push_month_table(HSQUIRRELVM vm, const mytime_t &t)
{
	sq_newtableex(vm, 6);
	add_integer(vm, "raw", t.raw);
	add_integer(vm, "year", t.raw / 12);
	add_integer(vm, "month", t.raw % 12);
}

} // namespace

SQInteger param<mytime_t>::push(HSQUIRRELVM vm, const mytime_t &t)
{
	push_month_table(vm, t);
	return 1;
}

SQInteger param<mytime_ticks_t>::push(HSQUIRRELVM vm, const mytime_ticks_t &t)
{
	push_month_table(vm, t);
	add_integer(vm, "ticks", t.ticks);
	add_integer(vm, "ticks_per_month", t.ticks_per_month);
	add_integer(vm, "next_month_ticks", t.next_month_ticks);
	return 1;
}

bool export_is_single(my_ribi_t r) { return (ribi_t::flags[r.data & 15] & ribi_t::single) != 0; }
bool export_is_twoway(my_ribi_t r) { return (ribi_t::flags[r.data & 15] & ribi_t::twoway) != 0; }
bool export_is_threeway(my_ribi_t r) { return (ribi_t::flags[r.data & 15] & ribi_t::threeway) != 0; }
bool export_is_bend(my_ribi_t r) { return (ribi_t::flags[r.data & 15] & ribi_t::bend) != 0; }
bool export_is_straight(my_ribi_t r) { return ribi_t::is_straight(r.data); }
my_ribi_t export_doubles(my_ribi_t r) { return my_ribi_t(ribi_t::doppelr[r.data & 15]); }
my_ribi_t export_backward(my_ribi_t r) { return my_ribi_t(ribi_t::backwards[r.data & 15]); }
my_slope_t ribi_to_slope(my_ribi_t r) { return my_slope_t((sint8)slope_type((ribi_t::ribi)(r.data & 15))); }

my_ribi_t slope_to_ribi(my_slope_t s)
{
	// Only 0..80 are slopes; anything else rises nowhere.
	if(s.data < 0 || s.data > slope_t::max_number) {
		return my_ribi_t(ribi_t::none);
	}
	return my_ribi_t(ribi_type((slope_t::type)s.data));
}

namespace {

// The direction of the vector (x, y) of the value at `index`, in script
// orientation: no turning, since both are seen by the script.
SQInteger push_direction_of(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger x = -1, y = -1;
	get_slot(vm, index, "x", x);
	get_slot(vm, index, "y", y);
	const sint16 dx = (sint16)(uint16)x, dy = (sint16)(uint16)y;
	uint8 r = ribi_t::none;
	if(dx < 0) {
		r |= ribi_t::west;
	}
	if(dx > 0) {
		r |= ribi_t::east;
	}
	if(dy < 0) {
		r |= ribi_t::north;
	}
	if(dy > 0) {
		r |= ribi_t::south;
	}
	sq_pushinteger(vm, r);
	return 1;
}

SQInteger coord_to_ribi(HSQUIRRELVM vm)
{
	// The argument; the receiver is whatever called it.
	return push_direction_of(vm, 2);
}

SQInteger coord_method_to_ribi(HSQUIRRELVM vm)
{
	return push_direction_of(vm, 1);
}

// The unit vector sum of a direction set, in script orientation. Values
// beyond the 16 direction sets point nowhere.
SQInteger ribi_to_coord(HSQUIRRELVM vm)
{
	const uint8 d = (uint8)get_integer(vm, 2);
	const koord k = d <= ribi_t::all ? koord::from_ribi[d] : koord(0, 0);
	return push_instance(vm, "coord", k.x, k.y) == 1 ? 1 : -1;
}

} // namespace

} // namespace script_api

using namespace script_api;

void export_simple(HSQUIRRELVM vm)
{
	begin_class(vm, "coord");
	register_function(vm, &coord_method_to_ribi, "to_dir", 1, "t|x|y");
	end_class(vm);

	begin_class(vm, "coord3d", "coord");
	end_class(vm);

	// Callable from code outside any class too, so any receiver is taken.
	register_function(vm, &coord_to_ribi, "coord_to_dir", 2, ".t|x|y");

	begin_class(vm, "dir");
	register_method(vm, &export_is_single, "is_single", false, true);
	register_method(vm, &export_is_twoway, "is_twoway", false, true);
	register_method(vm, &export_is_threeway, "is_threeway", false, true);
	register_method(vm, &export_is_bend, "is_curve", false, true);
	register_method(vm, &export_is_straight, "is_straight", false, true);
	register_method(vm, &export_doubles, "double", false, true);
	register_method(vm, &export_backward, "backward", false, true);
	register_method(vm, &ribi_to_slope, "to_slope", false, true);
	register_function(vm, &ribi_to_coord, "to_coord", 2, ".i", true);
	end_class(vm);

	begin_class(vm, "slope");
	register_method(vm, &slope_to_ribi, "to_dir", false, true);
	end_class(vm);
}

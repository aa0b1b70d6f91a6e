// Native values to script values and back, and the coordinate transform
// between the map as rotated and as scripts see it.

#include "api_param.h"

#include "api_class.h"
#include "../kelworld.h"
#include "../dataobj/loadsave.h"
#include "../player/kelplay.h"
#include "../tpl/quickstone_tpl.h"

namespace script_api {

const char integer_name[] = "integer";
const char way_types_name[] = "way_types";
const char way_system_types_name[] = "way_system_types";
const char climates_name[] = "climates";

// Quarter turns from 0 to 3 between the scripts' view and the map, or 4 while not yet set. With 4
// all transforms leave valid values as they are.
uint8 coordinate_transform_t::rotation = 4;

void coordinate_transform_t::initialize()
{
	// Only an unset rotation is taken from the settings, so a value already restored by rdwr or
	// advanced by rotate90 is kept.
	if(rotation == 4 && karte_t::world) {
		rotation = karte_t::world->get_settings().get_rotation() & 3;
	}
}

void coordinate_transform_t::rdwr(loadsave_t *file)
{
	file->rdwr_byte(rotation);
}

namespace {

koord map_size()
{
	// The size of the map as it is turned now, which is what the formulas below expect; 0 by 0
	// without a world.
	return karte_t::world ? karte_t::world->get_size() : koord(0, 0);
}

// Treats the slope as four base-3 digits and moves the lowest digit to the top, so four turns
// restore the value. For example 1 becomes 27, then 9, 3 and 1 again; 5 becomes 1 + 27 * 2 = 55.
sint8 quarter_turn(sint8 s)
{
	const int v = s;
	return (sint8)(v / 3 + 27 * (v % 3));
}

} // namespace

void coordinate_transform_t::koord_w2sq(koord &k)
{
	// The invalid mark must not be turned, or it would come out as an ordinary looking position.
	if(k == koord::invalid) {
		return;
	}
	const koord size = map_size();
	const sint16 x = k.x, y = k.y;
	// On a map of 10 by 6 with rotation 1, (2, 3) becomes (3, 10 - 1 - 2) = (3, 7). Rotations 0
	// and 4 change nothing.
	switch(rotation) {
		case 1: k = koord(y, (sint16)(size.x - 1 - x)); break;
		case 2: k = koord((sint16)(size.x - 1 - x), (sint16)(size.y - 1 - y)); break;
		case 3: k = koord((sint16)(size.y - 1 - y), x); break;
		default: break;
	}
}

void coordinate_transform_t::koord_sq2w(koord &k)
{
	if(k == koord::invalid) {
		return;
	}
	const koord size = map_size();
	const sint16 x = k.x, y = k.y;
	// Each case undoes the same case of koord_w2sq, so the two must be changed together: with
	// rotation 1 on a map of 10 by 6, (3, 7) becomes (10 - 1 - 7, 3) = (2, 3).
	switch(rotation) {
		case 1: k = koord((sint16)(size.x - 1 - y), x); break;
		case 2: k = koord((sint16)(size.x - 1 - x), (sint16)(size.y - 1 - y)); break;
		case 3: k = koord(y, (sint16)(size.y - 1 - x)); break;
		default: break;
	}
}

void coordinate_transform_t::ribi_w2sq(ribi_t::ribi &r)
{
	if(rotation != 0) {
		const unsigned d = r & 15u;
		// Doubling the four bits makes the shift a rotation within them. With rotation 1,
		// direction 1 becomes 17, shifted right 8; rotation 4 gives back the same bits.
		r = (ribi_t::ribi)(((d | d << 4) >> rotation) & 15u);
	}
}

void coordinate_transform_t::ribi_sq2w(ribi_t::ribi &r)
{
	if(rotation != 0) {
		const unsigned d = r & 15u;
		// Turns the bits the other way: with rotation 1, 8 is doubled to 136, shifted left to 272
		// and back down to 17, whose low four bits are 1.
		r = (ribi_t::ribi)((((d | d << 4) << rotation) >> 4) & 15u);
	}
}

void coordinate_transform_t::slope_w2sq(sint8 &s)
{
	if(s <= 79 && rotation <= 3) {
		// The remaining turns of a full circle undo slope_sq2w: with rotation 1 that one turns
		// once and this one three times. Rotation 0 makes four turns, which change nothing.
		for(int i = 0; i < 4 - rotation; i++) {
			s = quarter_turn(s);
		}
	}
}

void coordinate_transform_t::slope_sq2w(sint8 &s)
{
	if(s <= 79 && rotation != 0) {
		for(int i = 0; i < rotation; i++) {
			s = quarter_turn(s);
		}
	}
}

void rotate90()
{
	const uint8 r = coordinate_transform_t::get_rotation();
	// An unset rotation stays unset; initialize will read the settings later. Otherwise 3 is
	// followed by 0.
	if(r < 4) {
		coordinate_transform_t::set_rotation((uint8)((r + 1) & 3));
	}
}

void new_world()
{
	// Marks the rotation as unset, so that the next initialize takes it from the new world's
	// settings.
	coordinate_transform_t::set_rotation(4);
}


SQInteger get_integer(HSQUIRRELVM vm, SQInteger index, SQInteger fallback)
{
	SQInteger i;
	return SQ_SUCCEEDED(sq_getinteger(vm, index, &i)) ? i : fallback;
}

bool get_slot(HSQUIRRELVM vm, SQInteger index, const char *key, SQInteger &value)
{
	// The key pushed below moves relative indices down by one.
	if(index <= 0) {
		index--;
	}
	sq_pushstring(vm, key, -1);
	if(SQ_FAILED(sq_get(vm, index))) {
		return false;
	}
	SQInteger i;
	const bool ok = SQ_SUCCEEDED(sq_getinteger(vm, -1, &i));
	sq_poptop(vm);
	// The value is written only on success, so callers can preset it with a default for a missing
	// or non-numeric slot.
	if(ok) {
		value = i;
	}
	return ok;
}

player_t *get_my_player(HSQUIRRELVM vm)
{
	sq_pushregistrytable(vm);
	// When the registry has no number, this default fails the range test below and the result is
	// null.
	SQInteger nr = PLAYER_UNOWNED;
	get_slot(vm, -1, "my_player_nr", nr);
	sq_poptop(vm);
	const uint8 slot = (uint8)nr;
	return slot < PLAYER_UNOWNED && karte_t::world ? karte_t::world->get_player(slot) : nullptr;
}

SQInteger prepare_constructor(HSQUIRRELVM vm, const char *name)
{
	if(SQ_FAILED(push_class(vm, name))) {
		return -1;
	}
	// Fills the place of `this` in the constructor call. The caller pushes the arguments after it
	// and then calls finish_instance with their number, not counting this null.
	sq_pushnull(vm);
	return 0;
}

SQInteger finish_instance(HSQUIRRELVM vm, SQInteger nargs)
{
	// The stack holds the class, the null and the arguments. With the class at 5 and two
	// arguments, the top is 8 and 8 - 2 - 1 = 5.
	const SQInteger class_pos = sq_gettop(vm) - nargs - 1;
	// Inside a running script the constructor spends the script's budget
	// and fails when it is gone; an idle machine must not be left suspended
	// by a value the host pushes, so there running out is an error at once.
	const SQBool idle = sq_getvmstate(vm) == 0 ? SQTrue : SQFalse;
	// A finished call leaves just its result above the class. The height is tested as well, so a
	// call that left the stack in another state counts as failed.
	if(SQ_SUCCEEDED(sq_call_restricted(vm, nargs + 1, SQTrue, idle, 1000)) && sq_gettop(vm) == class_pos + 1) {
		sq_remove(vm, -2);
		return 1;
	}
	// On failure the class and all above it are dropped, so the caller finds the stack as it was
	// before prepare_constructor.
	if(sq_gettop(vm) >= class_pos) {
		sq_settop(vm, class_pos - 1);
	}
	return -1;
}


double param<double>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQFloat f;
	return SQ_SUCCEEDED(sq_getfloat(vm, index, &f)) ? (double)f : 0.0;
}

SQInteger param<double>::push(HSQUIRRELVM vm, double v)
{
	sq_pushfloat(vm, (SQFloat)v);
	return 1;
}

bool param<bool>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQBool b = SQFalse;
	// Converts by the engine's truth rules, so the script may pass values other than booleans.
	sq_tobool(vm, index, &b);
	return b != SQFalse;
}

SQInteger param<bool>::push(HSQUIRRELVM vm, bool v)
{
	sq_pushbool(vm, v);
	return 1;
}

const char *param<const char *>::get(HSQUIRRELVM vm, SQInteger index)
{
	const SQChar *s = nullptr;
	if(SQ_FAILED(sq_getstring(vm, index, &s))) {
		sq_raise_error(vm, "Supplied string parameter is null");
		return nullptr;
	}
	// The text belongs to the script string and is valid only as long as the engine keeps that
	// string.
	return s;
}

SQInteger param<const char *>::push(HSQUIRRELVM vm, const char *s)
{
	if(s) {
		sq_pushstring(vm, s, -1);
	}
	else {
		sq_pushnull(vm);
	}
	return 1;
}

plainstring param<plainstring>::get(HSQUIRRELVM vm, SQInteger index)
{
	const SQObjectType t = sq_gettype(vm, index);
	if(t == OT_NULL) {
		return plainstring();
	}
	const SQChar *s = nullptr;
	if(t == OT_STRING) {
		sq_getstring(vm, index, &s);
		return plainstring(s);
	}
	// Any other value by the engine's text conversion.
	if(SQ_FAILED(sq_tostring(vm, index))) {
		return plainstring();
	}
	plainstring result;
	if(SQ_SUCCEEDED(sq_getstring(vm, -1, &s))) {
		result = s;
	}
	// The converted text is popped only after result has been set from it.
	sq_poptop(vm);
	return result;
}

SQInteger param<plainstring>::push(HSQUIRRELVM vm, const plainstring &s)
{
	return param<const char *>::push(vm, s.c_str());
}

my_ribi_t param<my_ribi_t>::get(HSQUIRRELVM vm, SQInteger index)
{
	ribi_t::ribi r = (ribi_t::ribi)(get_integer(vm, index) & 15);
	coordinate_transform_t::ribi_sq2w(r);
	return my_ribi_t(r);
}

SQInteger param<my_ribi_t>::push(HSQUIRRELVM vm, my_ribi_t r)
{
	ribi_t::ribi d = r.data;
	coordinate_transform_t::ribi_w2sq(d);
	sq_pushinteger(vm, d & 15);
	return 1;
}

my_slope_t param<my_slope_t>::get(HSQUIRRELVM vm, SQInteger index)
{
	sint8 s = (sint8)(uint8)get_integer(vm, index);
	coordinate_transform_t::slope_sq2w(s);
	return my_slope_t(s);
}

SQInteger param<my_slope_t>::push(HSQUIRRELVM vm, my_slope_t s)
{
	sint8 v = s.data;
	coordinate_transform_t::slope_w2sq(v);
	// Scripts see the slope byte as a number from 0 to 255; get casts it back to the signed type.
	sq_pushinteger(vm, (uint8)v);
	return 1;
}


namespace {

// Slots x and y as 16-bit numbers, -1 when missing; no turning.
koord read_xy(HSQUIRRELVM vm, SQInteger index)
{
	// These defaults make a missing slot look like the -1 that the callers test for.
	SQInteger x = -1, y = -1;
	get_slot(vm, index, "x", x);
	get_slot(vm, index, "y", y);
	return koord((sint16)(uint16)x, (sint16)(uint16)y);
}

} // namespace

koord param<koord>::get(HSQUIRRELVM vm, SQInteger index)
{
	koord k = read_xy(vm, index);
	// Tested before turning, since the turn would hide the -1: with rotation 2 and a width of 10,
	// x would become 10 - 1 + 1 = 10. One bad coordinate makes the whole position invalid.
	if(k.x == -1 || k.y == -1) {
		return koord::invalid;
	}
	coordinate_transform_t::koord_sq2w(k);
	return k;
}

SQInteger param<koord>::push(HSQUIRRELVM vm, const koord &pos)
{
	koord k = pos;
	if(k.x == -1 || k.y == -1) {
		k = koord::invalid;
	}
	else {
		coordinate_transform_t::koord_w2sq(k);
	}
	return push_instance(vm, "coord", k.x, k.y);
}

koord3d param<koord3d>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger z;
	if(!get_slot(vm, index, "z", z)) {
		return koord3d::invalid;
	}
	// Only x and y are turned; the height is the same in every rotation.
	return koord3d(param<koord>::get(vm, index), (sint8)(uint8)z);
}

SQInteger param<koord3d>::push(HSQUIRRELVM vm, const koord3d &pos)
{
	koord k = pos.get_2d();
	if(k.x == -1 || k.y == -1) {
		k = koord::invalid;
	}
	else {
		coordinate_transform_t::koord_w2sq(k);
	}
	return push_instance(vm, "coord3d", k.x, k.y, pos.z);
}


player_t *param<player_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	SQInteger nr = 0;
	get_slot(vm, index, "nr", nr);
	const uint8 slot = (uint8)nr;
	if(slot >= PLAYER_UNOWNED) {
		sq_raise_error(vm, "Invalid player index %d", (int)slot);
		return nullptr;
	}
	return karte_t::world ? karte_t::world->get_player(slot) : nullptr;
}

SQInteger param<player_t *>::push(HSQUIRRELVM vm, const player_t *p)
{
	// A null player still becomes a player_x instance, unlike cities and factories, which are
	// pushed as null.
	return push_instance(vm, "player_x", p ? (uint8)p->get_player_nr() : (uint8)16);
}


namespace {

// The object of a handle id read from slot "id"; null with an error when
// the table has no such slot or the slot is empty.
template<class T>
T *get_handle(HSQUIRRELVM vm, SQInteger index, const char *kind)
{
	SQInteger raw = 0;
	get_slot(vm, index, "id", raw);
	const uint16 id = (uint16)raw;
	// The range is tested before the id goes into a handle: with a size of 1000, ids up to 999
	// pass.
	if(id >= quickstone_tpl<T>::get_size()) {
		sq_raise_error(vm, "Invalid id %d, too large", (int)id);
		return nullptr;
	}
	quickstone_tpl<T> handle;
	handle.set_id(id);
	T *obj = handle.get_rep();
	if(!obj) {
		sq_raise_error(vm, "Invalid %s id %d", kind, (int)id);
	}
	return obj;
}

} // namespace

convoi_t *param<convoi_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	return get_handle<convoi_t>(vm, index, "convoi");
}

const haltestelle_t *param<const haltestelle_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	return get_handle<haltestelle_t>(vm, index, "halt");
}

kelline_t *param<kelline_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	return get_handle<kelline_t>(vm, index, "line");
}

karte_t *param<karte_t *>::get(HSQUIRRELVM, SQInteger)
{
	// The script value is not read, so functions registered with the method flag get the running
	// world whatever their receiver is. Without a world this is null and the call fails before the
	// function runs.
	return karte_t::world;
}

settings_t *param<settings_t *>::get(HSQUIRRELVM, SQInteger)
{
	// Points at the world's own settings, so changes made through it take effect there.
	return karte_t::world ? &karte_t::world->get_settings() : nullptr;
}

} // namespace script_api

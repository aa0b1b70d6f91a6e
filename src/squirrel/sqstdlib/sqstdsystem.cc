// The system library of scripts: clock, time and date.

#include "sqstdsystem.h"


#include <ctime>

namespace {

// Three native functions read the C library's clocks and leave their result on the VM stack; the
// date function breaks a time down into a table of integers, and registration binds all three into
// the table on top of the stack.
SQInteger system_clock(HSQUIRRELVM v)
{
	sq_pushfloat(v, SQFloat(clock()) / SQFloat(CLOCKS_PER_SEC));
	return 1;
}

SQInteger system_time(HSQUIRRELVM v)
{
	sq_pushinteger(v, SQInteger(time(nullptr)));
	return 1;
}

void set_integer(HSQUIRRELVM v, const SQChar *name, SQInteger value)
{
	sq_pushstring(v, name, -1);
	sq_pushinteger(v, value);
	sq_rawset(v, -3);
}

SQInteger system_date(HSQUIRRELVM v)
{
	time_t t = time(nullptr);
	SQInteger format = 'l';
	if(sq_gettop(v) > 1) {
		SQInteger it;
		sq_getinteger(v, 2, &it);
		t = time_t(it);
		if(sq_gettop(v) > 2) {
			sq_getinteger(v, 3, &format);
		}
	}
	struct tm date;
	// Any format other than 'u' means local time. The reentrant calls fill the local struct and
	// return null for a time whose year does not fit.
	struct tm *ok = format == 'u' ? gmtime_r(&t, &date) : localtime_r(&t, &date);
	if(!ok) {
		return sq_throwerror(v, "crt api failure");
	}
	sq_newtable(v);
	set_integer(v, "sec", date.tm_sec);
	set_integer(v, "min", date.tm_min);
	set_integer(v, "hour", date.tm_hour);
	set_integer(v, "day", date.tm_mday);
	// tm_mon counts from 0, so January is 0. Only the year is adjusted: 124 becomes 2024.
	set_integer(v, "month", date.tm_mon);
	set_integer(v, "year", SQInteger(date.tm_year) + 1900);
	set_integer(v, "wday", date.tm_wday);
	set_integer(v, "yday", date.tm_yday);
	return 1;
}

const SQRegFunction systemlib_funcs[] = {
	{ "clock", system_clock, 0, nullptr },
	{ "time", system_time, 1, nullptr },
	{ "date", system_date, -1, ".nn" },
	{ nullptr, nullptr, 0, nullptr }
};

} // namespace

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v)
{
	sq_registerfunctions(v, systemlib_funcs);
	return 1;
}

#ifndef SCRIPT_API_API_SIMPLE_H
#define SCRIPT_API_API_SIMPLE_H

// Small game values that scripts receive as plain values: points in time,
// and the direction and slope helpers (see export_simple in api.h).

#include "../api_param.h"

namespace script_api {

// Months since year 0: year * 12 + month (0 = January).
struct mytime_t {
	uint32 raw;
	mytime_t(uint32 r = 0) : raw(r) {}
};

// A month with the tick counters of the calendar.
struct mytime_ticks_t : public mytime_t {
	uint32 ticks;
	uint32 ticks_per_month;
	uint32 next_month_ticks;
	mytime_ticks_t(uint32 r, uint32 t, uint32 tpm, uint32 next) :
		mytime_t(r), ticks(t), ticks_per_month(tpm), next_month_ticks(next)
	{
	}
};

template<> struct param<mytime_t> {
	// An integer, or the slot "raw" of a table or instance; 1 when neither
	// holds a number or the number is negative, else its low 16 bits.
	static mytime_t get(HSQUIRRELVM vm, SQInteger index);
	// A table with "raw", "year" and "month".
	static SQInteger push(HSQUIRRELVM vm, const mytime_t &t);
	static const char *typemask() { return "i|t|x|y"; }
	static std::string squirrel_type() { return "time_x"; }
};

template<> struct param<mytime_ticks_t> {
	// The table of mytime_t with "ticks", "ticks_per_month" and
	// "next_month_ticks".
	static SQInteger push(HSQUIRRELVM vm, const mytime_ticks_t &t);
	static std::string squirrel_type() { return "time_ticks_x"; }
};

// The helpers behind the script functions, in map orientation.
bool export_is_single(my_ribi_t r);
bool export_is_twoway(my_ribi_t r);
bool export_is_threeway(my_ribi_t r);
bool export_is_bend(my_ribi_t r);
bool export_is_straight(my_ribi_t r);
my_ribi_t export_doubles(my_ribi_t r);
my_ribi_t export_backward(my_ribi_t r);
my_slope_t ribi_to_slope(my_ribi_t r);
my_ribi_t slope_to_ribi(my_slope_t s);

} // namespace script_api

#endif

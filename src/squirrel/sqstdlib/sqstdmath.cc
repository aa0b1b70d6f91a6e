// The math library of scripts.

#include "sqstdmath.h"


#include <cmath>
#include <cstdlib>

namespace {

// Gives scripts float functions, an integer absolute value, the C library's random numbers and the
// constants RAND_MAX and PI. The templates turn a plain float function into a native one: they
// read the arguments from stack slot 2 on, slot 1 being "this", push the result and return 1 for
// one value. The table mathlib_funcs names the functions together with their parameter checks, and
// sqstd_register_mathlib enters them. The wrappers ignore the result of sq_getfloat because the
// checks admit only numbers.
template<float (*F)(float)> SQInteger math_unary(HSQUIRRELVM v)
{
	SQFloat f = 0;
	sq_getfloat(v, 2, &f);
	sq_pushfloat(v, F(f));
	return 1;
}

// The script's argument order is kept, so pow(2, 3) calls F(2, 3) and gives 8.
template<float (*F)(float, float)> SQInteger math_binary(HSQUIRRELVM v)
{
	SQFloat a = 0, b = 0;
	sq_getfloat(v, 2, &a);
	sq_getfloat(v, 3, &b);
	sq_pushfloat(v, F(a, b));
	return 1;
}

// The std functions are overloaded, so these wrappers give the templates one exact float signature
// to take as an argument.
float f_sqrt(float f) { return std::sqrt(f); }
float f_sin(float f) { return std::sin(f); }
float f_cos(float f) { return std::cos(f); }
float f_asin(float f) { return std::asin(f); }
float f_acos(float f) { return std::acos(f); }
float f_log(float f) { return std::log(f); }
float f_log10(float f) { return std::log10(f); }
float f_tan(float f) { return std::tan(f); }
float f_atan(float f) { return std::atan(f); }
float f_floor(float f) { return std::floor(f); }
float f_ceil(float f) { return std::ceil(f); }
float f_exp(float f) { return std::exp(f); }
float f_fabs(float f) { return std::fabs(f); }
float f_atan2(float a, float b) { return std::atan2(a, b); }
float f_pow(float a, float b) { return std::pow(a, b); }

SQInteger math_srand(HSQUIRRELVM v)
{
	SQInteger i;
	if(SQ_FAILED(sq_getinteger(v, 2, &i))) {
		return sq_throwerror(v, "invalid param");
	}
	// Only the low 32 bits of the seed count: -1 seeds with 4294967295. The generator belongs to
	// the whole process, so this also affects other callers of rand().
	srand(unsigned(uint32(SQUnsignedInteger(i))));
	return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
	sq_pushinteger(v, rand());
	return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
	SQInteger i = 0;
	sq_getinteger(v, 2, &i);
	// The absolute value is taken in 32 bits: -2^31 stays as it is.
	uint32 low = uint32(SQUnsignedInteger(i));
	// Negating in unsigned arithmetic avoids signed overflow. For -5, low is 0xFFFFFFFB and 0 -
	// low wraps to 5.
	uint32 mag = (low & 0x80000000u) ? uint32(0u - low) : low;
	sq_pushinteger(v, SQInteger(sint32(mag)));
	return 1;
}

// The counts include "this", so 2 means one real argument. In the masks "." accepts any "this" and
// "n" a number; a null mask checks no types. The entry without a name ends the list.
const SQRegFunction mathlib_funcs[] = {
	{ "sqrt", math_unary<f_sqrt>, 2, ".n" },
	{ "sin", math_unary<f_sin>, 2, ".n" },
	{ "cos", math_unary<f_cos>, 2, ".n" },
	{ "asin", math_unary<f_asin>, 2, ".n" },
	{ "acos", math_unary<f_acos>, 2, ".n" },
	{ "log", math_unary<f_log>, 2, ".n" },
	{ "log10", math_unary<f_log10>, 2, ".n" },
	{ "tan", math_unary<f_tan>, 2, ".n" },
	{ "atan", math_unary<f_atan>, 2, ".n" },
	{ "atan2", math_binary<f_atan2>, 3, ".nn" },
	{ "pow", math_binary<f_pow>, 3, ".nn" },
	{ "floor", math_unary<f_floor>, 2, ".n" },
	{ "ceil", math_unary<f_ceil>, 2, ".n" },
	{ "exp", math_unary<f_exp>, 2, ".n" },
	{ "srand", math_srand, 2, ".n" },
	{ "rand", math_rand, 1, nullptr },
	{ "fabs", math_unary<f_fabs>, 2, ".n" },
	{ "abs", math_abs, 2, ".n" },
	{ nullptr, nullptr, 0, nullptr }
};

} // namespace

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
	sq_registerfunctions(v, mathlib_funcs);
	sq_pushstring(v, "RAND_MAX", -1);
	sq_pushinteger(v, RAND_MAX);
	// The table lies below the key and the value, hence -3. The call pops both, which leaves the
	// table on top for the next constant.
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "PI", -1);
	sq_pushfloat(v, SQFloat(3.14159265358979323846));
	sq_newslot(v, -3, SQFalse);
	return SQ_OK;
}

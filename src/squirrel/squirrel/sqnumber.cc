// Number texts independent of the process locale.

#include "sqnumber.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t c_locale()
{
	// Made on the first call and kept for the life of the process; later calls share it.
	static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
	return loc;
}

} // namespace

double sq_strtod(const char *s, char **end)
{
	return strtod_l(s, end, c_locale());
}

SQInteger sq_strtoll(const char *s, char **end, int base)
{
	return SQInteger(strtoll_l(s, end, base, c_locale()));
}

int sq_format_float(char *buf, size_t size, const char *fmt, double value)
{
	// uselocale switches the calling thread only, so other threads keep their locale. The old one
	// must be restored before returning.
	locale_t saved = uselocale(c_locale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	int n = snprintf(buf, size, fmt, value);
#pragma GCC diagnostic pop
	uselocale(saved);
	// As with snprintf, a result of `size` or more means the text was cut.
	return n;
}

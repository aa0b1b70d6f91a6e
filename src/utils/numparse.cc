// Reading integers from text, wrapping or saturating when they do not fit.

#include "numparse.h"

namespace {

// Turns text into integers by stepping over white space and a sign, then gathering digits until a
// character that is none or the end. Both parsers first fix the end through end_of, so their loops
// compare pointers and need no test for the terminator. They differ in the overflow rule: one
// wraps, the other clamps.
bool is_space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// The digit's value, or a value >= base when it is none.
unsigned digit_value(char c)
{
	const int h = hex_digit_value(c);
	return h < 0 ? 99u : (unsigned)h;
}

// Steps over white space and a sign; true for "-".
bool skip_space_and_sign(const char *&p, const char *end)
{
	while(p != end && is_space(*p)) {
		p++;
	}
	bool negative = false;
	if(p != end && (*p == '-' || *p == '+')) {
		negative = *p == '-';
		p++;
	}
	return negative;
}

const char *end_of(const char *p, const char *end)
{
	if(end) {
		return end;
	}
	while(*p) {
		p++;
	}
	return p;
}

}


int hex_digit_value(char c)
{
	if(c >= '0' && c <= '9') {
		return c - '0';
	}
	if(c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if(c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}


uint32 parse_wrapping_u32(const char *p, const char *end, const char **stop)
{
	end = end_of(p, end);
	const char *q = p;
	const bool negative = skip_space_and_sign(q, end);
	const char *digits = q;
	uint32 v = 0;
	while(q != end && *q >= '0' && *q <= '9') {
		// Unsigned arithmetic wraps by definition: 429496729 * 10 + 7 becomes 1.
		v = v * 10u + (uint32)(*q - '0');
		q++;
	}
	if(stop) {
		*stop = q == digits ? p : q;
	}
	return negative ? 0u - v : v;
}


sint64 parse_saturating(const char *p, sint64 lo, sint64 hi, const char **stop, int base, const char *end)
{
	end = end_of(p, end);
	const char *q = p;
	const bool negative = skip_space_and_sign(q, end);
	const char *digits = q;
	if(base == 0) {
		base = 10;
		if(q != end && *q == '0') {
			base = 8;
			// At least three characters must remain before q[1] and q[2] may be read.
			if(end - q >= 3 && (q[1] == 'x' || q[1] == 'X') && hex_digit_value(q[2]) >= 0) {
				base = 16;
				q += 2;
			}
		}
	}
	// The magnitude, and whether it went beyond 64 bits.
	uint64 magnitude = 0;
	bool beyond = false;
	const uint64 b = (uint64)base;
	while(q != end && digit_value(*q) < b) {
		const uint64 d = digit_value(*q);
		// Tests before multiplying: in base 10, 1844674407370955161 still takes a 5, but a 6 sets
		// beyond. The loop runs on, so that stop lies behind the last digit.
		if(magnitude > (UINT64_MAX - d) / b) {
			beyond = true;
		}
		else {
			magnitude = magnitude * b + d;
		}
		q++;
	}
	if(stop) {
		*stop = q == digits ? p : q;
	}
	sint64 v;
	if(negative) {
		// The negative side reaches one further, to 2^63.
		v = (beyond || magnitude > (uint64)INT64_MAX + 1) ? INT64_MIN : (sint64)(0 - magnitude);
	}
	else {
		v = (beyond || magnitude > (uint64)INT64_MAX) ? INT64_MAX : (sint64)magnitude;
	}
	return v < lo ? lo : v > hi ? hi : v;
}

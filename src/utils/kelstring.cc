// Number formatting in the style of the current language, and the small
// text helpers.

#include "kelstring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "../keltypes.h"
#include "log.h"

namespace {

char thousand_sep = ',';
int thousand_sep_exponent = 3;
char fraction_sep = '.';
const char *large_number_string = "M";
double large_number_factor = 1e99;
unsigned number_format_generation = 0;

// The number itself is formatted within this many characters.
const size_t FORMATTED_SIZE = 128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_continuation(uint8 c) { return (c & 0xC0) == 0x80; }

// Appends to a destination of NUMBER_TEXT_SIZE bytes, never beyond it.
struct number_writer_t
{
	char *dst;
	size_t n = 0;

	explicit number_writer_t(char *d) : dst(d) {}

	void put(char c)
	{
		// A zero separator would end the text early: it means none.
		if(c != 0 && n + 1 < NUMBER_TEXT_SIZE) {
			dst[n++] = c;
		}
	}
	void put(const char *text)
	{
		while(*text) {
			put(*text++);
		}
	}
	// The large-number text, cut to its limit at a character boundary.
	void put_large_number_text()
	{
		const char *text = large_number_string;
		size_t length = strlen(text);
		if(length > LARGE_NUMBER_TEXT_MAX) {
			length = LARGE_NUMBER_TEXT_MAX;
			while(length > 0 && is_continuation((uint8)text[length])) {
				length--;
			}
		}
		for(size_t i = 0; i < length; i++) {
			put(text[i]);
		}
	}
	void finish() { dst[n] = 0; }
};

// Writes the sign and the grouped integer digits of a number as printf
// formatted it; returns what follows the integer digits (the decimal point
// and the decimals, or a text such as "inf").
const char *put_grouped(number_writer_t &out, const char *formatted)
{
	const char *p = formatted;
	if(*p == '-') {
		out.put(*p++);
	}
	size_t digits = 0;
	while(is_digit(p[digits])) {
		digits++;
	}
	const size_t group = (size_t)thousand_sep_exponent;
	for(size_t i = 0; i < digits; i++) {
		out.put(p[i]);
		const size_t remaining = digits - 1 - i;
		if(remaining > 0 && remaining % group == 0) {
			out.put(thousand_sep);
		}
	}
	return p + digits;
}

// What follows the integer digits: the decimals after fraction_sep, or
// nothing when `with_decimals` is not set. A text that is not a decimal
// point (inf, nan) stays as it is.
void put_fraction(number_writer_t &out, const char *rest, bool with_decimals)
{
	if(*rest == '.') {
		if(with_decimals) {
			out.put(fraction_sep);
			out.put(rest + 1);
		}
	}
	else {
		out.put(rest);
	}
}

} // namespace


void set_thousand_sep(char c)
{
	number_format_generation++;
	thousand_sep = c;
}


void set_thousand_sep_exponent(int n)
{
	number_format_generation++;
	thousand_sep_exponent = n < 1 ? 3 : n;
}


void set_fraction_sep(char c)
{
	number_format_generation++;
	fraction_sep = c;
}


void set_large_amout(const char *text, double factor)
{
	number_format_generation++;
	if(text == nullptr || !(factor > 0.0) || std::isinf(factor)) {
		text = "";
		factor = 1e99;
	}
	large_number_string = text;
	large_number_factor = factor;
}


unsigned get_number_format_generation()
{
	return number_format_generation;
}


char get_fraction_sep()
{
	return fraction_sep;
}


const char *get_large_money_string()
{
	return large_number_string;
}


void money_to_string(char *dst, double amount, bool show_decimal)
{
	char formatted[FORMATTED_SIZE];
	const bool large = amount > 1000.0 * large_number_factor;
	if(large) {
		snprintf(formatted, sizeof(formatted), "%.1f", amount / large_number_factor);
	}
	else {
		snprintf(formatted, sizeof(formatted), "%.2f", amount);
	}
	number_writer_t out(dst);
	const char *rest = put_grouped(out, formatted);
	if(large) {
		out.put_large_number_text();
	}
	else {
		put_fraction(out, rest, show_decimal);
	}
	out.put('$');
	out.finish();
}


void number_to_string(char *dst, double value, int decimals)
{
	char formatted[FORMATTED_SIZE];
	if(decimals < 1) {
		snprintf(formatted, sizeof(formatted), "%.0f", value);
	}
	else {
		snprintf(formatted, sizeof(formatted), "%.*f", decimals, value);
	}
	number_writer_t out(dst);
	put_fraction(out, put_grouped(out, formatted), decimals > 0);
	out.finish();
}


void number_to_string_fit(char *dst, double value, int decimals, int max_length)
{
	number_to_string(dst, value, decimals);
	const size_t length = strlen(dst);
	if(max_length >= 0 && length <= (size_t)max_length) {
		return;
	}
	if(decimals > 0 && (long)decimals + max_length + 1 >= (long)length && length >= (size_t)decimals + 1) {
		// Without the decimal separator and the decimals.
		dst[length - decimals - 1] = 0;
		return;
	}
	number_to_string(dst, value / large_number_factor, 2);
	size_t short_length = strlen(dst);
	if(max_length < 0 || short_length + strlen(large_number_string) > (size_t)max_length) {
		short_length = short_length >= 3 ? short_length - 3 : 0;
	}
	number_writer_t out(dst);
	out.n = short_length;
	out.put_large_number_text();
	out.finish();
}


char *tstrncpy(char *dst, const char *src, size_t n)
{
	if(n == 0) {
		return dst;
	}
	if(src == nullptr) {
		dst[0] = 0;
		return dst;
	}
	strncpy(dst, src, n - 1);
	dst[n - 1] = 0;
	return dst;
}


const char *make_single_line_string(const char *text, int max_lines)
{
	static char buffer[64];
	const size_t max_chars = 62;
	size_t n = 0;
	if(text) {
		while(*text == ' ' || *text == '\n') {
			text++;
		}
	}
	if(text == nullptr || max_lines < 1 || *text == 0) {
		buffer[0] = 0;
		return buffer;
	}
	int lines_left = max_lines;
	while(*text && n < max_chars) {
		const uint8 c = (uint8)*text;
		if(c > ' ') {
			buffer[n++] = *text++;
		}
		else if(c == ' ' || c == '\n') {
			while(*text == ' ' || *text == '\n') {
				if(*text == '\n') {
					lines_left--;
				}
				text++;
			}
			if(lines_left <= 0) {
				break;
			}
			buffer[n++] = ' ';
		}
		else {
			buffer[n++] = ' ';
			text++;
		}
	}
	if(n == max_chars && is_continuation((uint8)*text)) {
		// Cut before the character the limit falls into, not inside it.
		while(n > 0 && is_continuation((uint8)buffer[n - 1])) {
			n--;
		}
		if(n > 0 && (uint8)buffer[n - 1] >= 0xC0) {
			n--;
		}
	}
	while(n > 0 && buffer[n - 1] == ' ') {
		n--;
	}
	buffer[n] = 0;
	return buffer;
}


size_t rtrim(char *text)
{
	size_t length = strlen(text);
	while(length > 0 && (uint8)text[length - 1] >= 1 && (uint8)text[length - 1] <= 32) {
		length--;
	}
	text[length] = 0;
	return length;
}


const char *ltrim(const char *text)
{
	while((uint8)*text >= 1 && (uint8)*text <= 32) {
		text++;
	}
	return text;
}


char *ltrim(char *text)
{
	return const_cast<char *>(ltrim(const_cast<const char *>(text)));
}


std::string trim(const std::string &text)
{
	const size_t first = text.find_first_not_of(" \t");
	if(first == std::string::npos) {
		return std::string();
	}
	const size_t last = text.find_last_not_of(" \t");
	return text.substr(first, last - first + 1);
}


const char *strstart(const char *text, const char *prefix)
{
	if(text == nullptr || prefix == nullptr) {
		return nullptr;
	}
	while(*prefix) {
		if(*text != *prefix) {
			return nullptr;
		}
		text++;
		prefix++;
	}
	return text;
}


char *read_text_line(char *buffer, int size, FILE *file, const char *who)
{
	if(buffer == nullptr || file == nullptr || size < 2) {
		return nullptr;
	}
	// Read by characters rather than with fgets: a zero byte in the line
	// must not hide how much of it was read.
	int n = 0;
	int c = EOF;
	while(n < size - 1) {
		c = getc(file);
		if(c == EOF) {
			break;
		}
		buffer[n++] = (char)c;
		if(c == '\n') {
			break;
		}
	}
	buffer[n] = 0;
	if(n == 0) {
		return nullptr;
	}
	if(n == size - 1 && c != '\n') {
		// The buffer is full and the line goes on. A carriage return before
		// the line end is no lost text.
		bool dropped = false;
		while((c = getc(file)) != EOF && c != '\n') {
			if(c != '\r') {
				dropped = true;
			}
		}
		if(dropped) {
			// Name the line by its start, but never show a value: it could be
			// a password.
			int shown = (int)strcspn(buffer, "=");
			if(shown > 40) {
				shown = 40;
			}
			dbg->warning(who, "Line longer than %d characters, its rest is ignored: \"%.*s...\"", size - 1, shown, buffer);
		}
	}
	return buffer;
}


char *read_line(char *buffer, int size, FILE *file)
{
	while(read_text_line(buffer, size, file, "read_line")) {
		if(buffer[0] != '#') {
			return buffer;
		}
	}
	return nullptr;
}

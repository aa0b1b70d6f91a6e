#ifndef UTILS_KELSTRING_H
#define UTILS_KELSTRING_H

// Number formatting in the style of the current language, and small text
// helpers. The separator settings are process-wide; the language selection
// sets them on the main thread.

#include <cstddef>
#include <cstdio>
#include <string>

// Size a destination of money_to_string, number_to_string and
// number_to_string_fit must have: the number itself is formatted within 128
// characters, then grouped (at most one separator per digit) and followed by
// the large-number text (at most LARGE_NUMBER_TEXT_MAX bytes of it) and "$".
const size_t LARGE_NUMBER_TEXT_MAX = 31;
const size_t NUMBER_TEXT_SIZE = 2 * 128 + LARGE_NUMBER_TEXT_MAX + 2;

void set_thousand_sep(char c);
// Digits per group; values below 1 give groups of three.
void set_thousand_sep_exponent(int n);
void set_fraction_sep(char c);
// The abbreviation of large amounts (not copied, must outlive its use) and
// the amount it stands for. A factor that is not a positive number disables
// the abbreviation.
void set_large_amout(const char *text, double factor);
char get_fraction_sep();
// Changes with every setter above, so that a formatted number may be kept
// while its value and the format stay the same.
unsigned get_number_format_generation();
const char *get_large_money_string();

// The amount in currency units, grouped, with two decimals when
// `show_decimal`, followed by "$". Amounts above 1000 times the large-number
// factor are shown in that unit with the large-number text.
void money_to_string(char *dst, double amount, bool show_decimal = true);
// The value grouped, with `decimals` decimals when above 0.
void number_to_string(char *dst, double value, int decimals);
// Like number_to_string, shortened to fit `max_length` characters: first
// without decimals, then in the large-number unit.
void number_to_string_fit(char *dst, double value, int decimals, int max_length);

// Copies at most n - 1 characters (zero-filling the rest like strncpy) and
// always terminates within n bytes.
char *tstrncpy(char *dst, const char *src, size_t n);

// The text on one line: leading blanks and line breaks dropped, each run of
// blanks and line breaks one blank, other control characters blanks; stops
// after `max_lines` lines or 62 bytes (never inside a UTF-8 character).
// The result lives in a static buffer that the next call overwrites.
const char *make_single_line_string(const char *text, int max_lines);

// Removes the trailing characters with the codes 1 to 32 in place; returns
// the new length.
size_t rtrim(char *text);
// The first character whose code is not 1 to 32 (the end when there is none).
const char *ltrim(const char *text);
char *ltrim(char *text);
// A copy without leading and trailing blanks and tabs.
std::string trim(const std::string &text);

// Behind `prefix` in `text` when `text` begins with it, else null.
const char *strstart(const char *text, const char *prefix);

// Reads the next line of `file` into `buffer` as fgets does, the line end
// kept. A line longer than size - 1 characters is cut there: the rest of it,
// up to and with its line end, is read and dropped with a warning by `who`,
// so that it never shows up as a line of its own. Null at the end of the file,
// and for a buffer too small to hold a character.
char *read_text_line(char *buffer, int size, FILE *file, const char *who);

// The next line of `file` that does not begin with "#", read as by
// read_text_line (the line end kept); null at the end of the file.
char *read_line(char *buffer, int size, FILE *file);

#endif

// Reading the text configuration files into key-value objects: the lines,
// parameterised keys, and values as numbers, lists, coordinates and colours.

#include "tabfile.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <map>
#include <memory>
#include <string>

#include "../kelmem.h"
#include "../kelsys.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/numparse.h"
#include "../utils/palette.h"

namespace {

const char *const READ = "tabfile_t::read";

// A line holds at most 4095 characters; expanded keys and values too.
const int LINE_SIZE = 4096;
const int MAX_PARAMS = 10;
const int MAX_PARAM_VALUES = 256;
const int MAX_WORDS = 256;
const int MAX_WORD_LENGTH = 5;
const int MAX_EXPRESSIONS = 10;
// One line of a pakset's file must not make hundreds of thousands of keys:
// each is a table entry, and a table bucket is searched linearly.
const sint64 MAX_COMBINATIONS = 65536;
// Bracketing adds two characters per operator, so an expression grows to at
// most three times its length.
const int CODE_SIZE = 3 * LINE_SIZE;


bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_operator(char c) { return c == '%' || c == '/' || c == '*' || c == '-' || c == '+'; }
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }


// Numbers are read the same whatever locale the process has.
locale_t c_locale()
{
	static const locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
	return loc;
}


const char *skip_control_and_blanks(const char *text)
{
	while(*text >= 1 && *text <= 32) {
		text++;
	}
	return text;
}


// The number as strtoll with base 0 reads it, truncated to 32 bits.
sint32 read_int(const char *text)
{
	return (sint32)(uint32)(uint64)parse_saturating(text, INT64_MIN, INT64_MAX, nullptr, 0);
}


// Lower case, no trailing blanks, no blanks between square brackets.
void normalise_key(char *key)
{
	size_t len = strlen(key);
	while(len > 0 && is_blank(key[len - 1])) {
		len--;
	}
	size_t w = 0;
	bool in_brackets = false;
	for(size_t r = 0; r < len; r++) {
		const char c = key[r];
		if(c == '[') {
			in_brackets = true;
		}
		else if(c == ']') {
			in_brackets = false;
		}
		else if(in_brackets && is_blank(c)) {
			continue;
		}
		key[w++] = lower_ascii(c);
	}
	key[w] = 0;
}


// A bracket group is a parameter when it holds a "," or "-" anywhere but
// first ([-1] is a literal key part).
bool is_parameter(const char *start, const char *end)
{
	for(const char *p = start + 1; p < end; p++) {
		if(*p == ',' || *p == '-') {
			return true;
		}
	}
	return false;
}


bool needs_expansion(const char *key, const char *value)
{
	for(const char *p = strchr(key, '['); p; p = strchr(p, '[')) {
		const char *close = strchr(p + 1, ']');
		if(close == nullptr) {
			break;
		}
		if(is_parameter(p + 1, close)) {
			return true;
		}
		p = close + 1;
	}
	const char *lt = strchr(value, '<');
	return lt && strchr(lt + 1, '>');
}


// Matching brackets in an expression of `len` characters; -1 when none.
int match_backward(const char *t, int close)
{
	int depth = 0;
	for(int m = close; m >= 0; m--) {
		if(t[m] == ')') {
			depth++;
		}
		else if(t[m] == '(' && --depth == 0) {
			return m;
		}
	}
	return -1;
}


int match_forward(const char *t, int open, int len)
{
	int depth = 0;
	for(int m = open; m < len; m++) {
		if(t[m] == '(') {
			depth++;
		}
		else if(t[m] == ')' && --depth == 0) {
			return m;
		}
	}
	return -1;
}


enum bracket_result_t { BRACKETS_OK, BRACKETS_MISMATCHED, BRACKETS_NO_ROOM };

// Puts brackets around every operation, operator by operator in the order of
// precedence and each from left to right, so that the evaluation can go
// strictly from left to right. The left operand reaches back to the previous
// operator or "(" (a ")" met first takes in its whole group), the right one
// forward to the next operator or ")" (a "(" met first takes in its whole
// group). A bracket of such a group without partner is an error; a bracket
// that no operand crosses is left alone.
bracket_result_t add_operand_brackets(char *t, int &len, int capacity)
{
	static const char precedence[] = "%/*-+";
	for(const char *op = precedence; *op; op++) {
		for(int i = 0; i < len; i++) {
			if(t[i] != *op) {
				continue;
			}
			int left = 0;
			for(int j = i - 1; j >= 0; j--) {
				if(is_operator(t[j]) || t[j] == '(') {
					left = j + 1;
					break;
				}
				if(t[j] == ')') {
					left = match_backward(t, j);
					if(left < 0) {
						return BRACKETS_MISMATCHED;
					}
					break;
				}
			}
			int right = len;
			for(int k = i + 1; k < len; k++) {
				if(is_operator(t[k]) || t[k] == ')') {
					right = k;
					break;
				}
				if(t[k] == '(') {
					const int m = match_forward(t, k, len);
					if(m < 0) {
						return BRACKETS_MISMATCHED;
					}
					right = m + 1;
					break;
				}
			}
			if(len + 2 > capacity) {
				return BRACKETS_NO_ROOM;
			}
			memmove(t + right + 1, t + right, (size_t)(len - right));
			t[right] = ')';
			len++;
			memmove(t + left + 1, t + left, (size_t)(len - left));
			t[left] = '(';
			len++;
			i++; // the operator moved one place to the right
		}
	}
	return BRACKETS_OK;
}


// One pending bracketed group of the evaluation.
struct eval_frame_t
{
	sint32 acc;
	char op;       // operator waiting for its right operand, 0 for the first operand
	bool expect;   // an operand is due
};


// Evaluates an expression with operand brackets from left to right. Missing
// operands count as 0; an operand right behind another is ignored. Integer
// arithmetic wraps modulo 2^32; a division or remainder by zero gives 0 and
// sets `div_by_zero`.
class evaluator_t
{
public:
	evaluator_t(eval_frame_t *stack_, const sint32 *params_, int param_count_) :
		stack(stack_), params(params_), param_count(param_count_)
	{}

	bool div_by_zero = false;

	sint32 evaluate(const char *t, int len)
	{
		int sp = 0;
		acc = 0;
		op = 0;
		expect = true;
		for(int i = 0; i < len;) {
			const char c = t[i];
			if(is_digit(c)) {
				const char *stop;
				const uint32 v = parse_wrapping_u32(t + i, t + len, &stop);
				i = (int)(stop - t);
				operand((sint32)v);
			}
			else if(c == '$') {
				i++;
				sint64 n = -1;
				if(i < len && is_digit(t[i])) {
					const char *stop;
					n = parse_saturating(t + i, 0, MAX_PARAMS, &stop, 10, t + len);
					i = (int)(stop - t);
				}
				operand(n >= 0 && n < param_count ? params[n] : 0);
			}
			else if(is_operator(c)) {
				if(expect) {
					apply(0);
				}
				op = c;
				expect = true;
				i++;
			}
			else if(c == '(') {
				stack[sp++] = { acc, op, expect };
				acc = 0;
				op = 0;
				expect = true;
				i++;
			}
			else if(c == ')') {
				i++;
				if(sp > 0) {
					close_group(stack[--sp]);
				}
				// a ")" without "(" is left alone
			}
			else {
				i++;
			}
		}
		while(sp > 0) {
			close_group(stack[--sp]);
		}
		return finish();
	}

private:
	eval_frame_t *stack;
	const sint32 *params;
	int param_count;
	sint32 acc = 0;
	char op = 0;
	bool expect = true;

	void apply(sint32 v)
	{
		const uint32 a = (uint32)acc, b = (uint32)v;
		switch(op) {
			case '+': acc = (sint32)(a + b); break;
			case '-': acc = (sint32)(a - b); break;
			case '*': acc = (sint32)(a * b); break;
			case '/':
			case '%':
				if(v == 0) {
					div_by_zero = true;
					acc = 0;
				}
				else if(v == -1) {
					// the only quotient that can overflow: -2^31 / -1
					acc = op == '/' ? (sint32)(0u - a) : 0;
				}
				else {
					acc = op == '/' ? acc / v : acc % v;
				}
				break;
			default: acc = v; break;
		}
		expect = false;
	}

	void operand(sint32 v)
	{
		if(expect) {
			apply(v);
		}
	}

	sint32 finish()
	{
		if(expect && op != 0) {
			apply(0);
		}
		return acc;
	}

	void close_group(const eval_frame_t &outer)
	{
		const sint32 v = finish();
		acc = outer.acc;
		op = outer.op;
		expect = outer.expect;
		operand(v);
	}
};


// Appends to a fixed text buffer of LINE_SIZE bytes; remembers when
// something did not fit.
struct line_writer_t
{
	char *buf;
	int len = 0;
	bool overflow = false;

	explicit line_writer_t(char *b) : buf(b) { buf[0] = 0; }

	void append(const char *text, int n)
	{
		if(overflow || n > LINE_SIZE - 1 - len) {
			overflow = true;
			return;
		}
		memcpy(buf + len, text, (size_t)n);
		len += n;
		buf[len] = 0;
	}

	void append_int(sint32 v)
	{
		char digits[16];
		const int n = snprintf(digits, sizeof(digits), "%d", (int)v);
		append(digits, n);
	}
};


// Expands one line with bracket parameters or expressions into its pairs.
// The tables are large, so one expander serves all lines of an object.
class line_expander_t
{
public:
	// Adds the pairs of the line to `pairs`; a key that is there already
	// keeps its value.
	void expand(const char *key, const char *value, std::map<std::string, std::string> &pairs);

private:
	struct param_t
	{
		int start, end;   // the text between the brackets in the key
		int count;
		bool words;
		sint32 values[MAX_PARAM_VALUES];  // the numbers, or the words' positions
		int word_start[MAX_PARAM_VALUES];
		int word_length[MAX_PARAM_VALUES];
	};

	struct expression_t
	{
		int start, end;                // "<" and ">" in the value
		int code_start, code_length;   // the bracketed expression in `code`
	};

	param_t params[MAX_PARAMS];
	int param_count = 0;
	expression_t expressions[MAX_EXPRESSIONS];
	int expression_count = 0;
	sint32 current[MAX_PARAMS];
	char code[CODE_SIZE];
	eval_frame_t stack[CODE_SIZE + 1];
	char out_key[LINE_SIZE];
	char out_value[LINE_SIZE];

	static void parse_parameter(param_t &pa, const char *key);
	bool find_parameters(const char *key, const char *value);
	bool find_expressions(const char *key, const char *value);
};


void line_expander_t::parse_parameter(param_t &pa, const char *key)
{
	const char *s = key + pa.start;
	const char *e = key + pa.end;
	pa.count = 0;

	// the key is in lower case already
	pa.words = *s == 'n' || *s == 's' || *s == 'e' || *s == 'w';
	if(pa.words) {
		for(const char *w = s;;) {
			const char *we = w;
			while(we < e && *we != ',' && *we != '-') {
				we++;
			}
			if(pa.count < MAX_PARAM_VALUES) {
				pa.word_start[pa.count] = (int)(w - key);
				pa.word_length[pa.count] = (int)(we - w);
				pa.values[pa.count] = pa.count;
				pa.count++;
			}
			if(we >= e) {
				break;
			}
			w = we + 1;
		}
		return;
	}

	// numbers: the first, then for each separator "," one more number or "-"
	// the numbers up to the next; a "-" that begins a number is its sign
	pa.values[pa.count++] = (sint32)parse_wrapping_u32(s, e);
	for(const char *p = s + 1; p < e;) {
		if(*p != ',' && *p != '-') {
			p++;
			continue;
		}
		const char separator = *p;
		const char *token = p + 1;
		const char *token_end = token;
		if(token_end < e && *token_end == '-') {
			token_end++;
		}
		while(token_end < e && *token_end != ',' && *token_end != '-') {
			token_end++;
		}
		const sint32 v = (sint32)parse_wrapping_u32(token, token_end);
		if(separator == ',') {
			if(pa.count < MAX_PARAM_VALUES) {
				pa.values[pa.count++] = v;
			}
		}
		else {
			for(sint64 x = (sint64)pa.values[pa.count - 1] + 1; x <= v && pa.count < MAX_PARAM_VALUES; x++) {
				pa.values[pa.count++] = (sint32)x;
			}
		}
		p = token_end;
	}
}


bool line_expander_t::find_parameters(const char *key, const char *value)
{
	param_count = 0;
	int words = 0;
	for(const char *p = strchr(key, '['); p; p = strchr(p, '[')) {
		const char *close = strchr(p + 1, ']');
		if(close == nullptr) {
			break;
		}
		if(is_parameter(p + 1, close)) {
			if(param_count == MAX_PARAMS) {
				dbg->warning(READ, "More than %d bracket parameters in \"%s=%s\", line ignored", MAX_PARAMS, key, value);
				return false;
			}
			param_t &pa = params[param_count++];
			pa.start = (int)(p + 1 - key);
			pa.end = (int)(close - key);
			parse_parameter(pa, key);
			if(pa.words) {
				for(int i = 0; i < pa.count; i++) {
					if(pa.word_length[i] > MAX_WORD_LENGTH) {
						dbg->warning(READ, "Direction word longer than %d characters in \"%s=%s\", line ignored", MAX_WORD_LENGTH, key, value);
						return false;
					}
				}
				words += pa.count;
			}
		}
		p = close + 1;
	}
	if(words > MAX_WORDS) {
		dbg->warning(READ, "More than %d direction words in \"%s=%s\", line ignored", MAX_WORDS, key, value);
		return false;
	}
	return true;
}


bool line_expander_t::find_expressions(const char *key, const char *value)
{
	expression_count = 0;
	int code_used = 0;
	for(const char *p = strchr(value, '<'); p; p = strchr(p, '<')) {
		const char *close = strchr(p + 1, '>');
		if(close == nullptr) {
			break;
		}
		if(expression_count == MAX_EXPRESSIONS) {
			dbg->warning(READ, "More than %d expressions in \"%s=%s\", line ignored", MAX_EXPRESSIONS, key, value);
			return false;
		}
		expression_t &ex = expressions[expression_count++];
		ex.start = (int)(p - value);
		ex.end = (int)(close - value);
		ex.code_start = code_used;
		for(const char *c = p + 1; c < close && code_used < CODE_SIZE; c++) {
			if(!is_blank(*c)) {
				code[code_used++] = *c;
			}
		}
		ex.code_length = code_used - ex.code_start;
		switch(add_operand_brackets(code + ex.code_start, ex.code_length, CODE_SIZE - ex.code_start)) {
			case BRACKETS_MISMATCHED:
				dbg->fatal(READ, "mismatched brackets");
			case BRACKETS_NO_ROOM:
				dbg->warning(READ, "Expressions too long in \"%s=%s\", line ignored", key, value);
				return false;
			case BRACKETS_OK:
				break;
		}
		code_used = ex.code_start + ex.code_length;
		p = close + 1;
	}
	return true;
}


void line_expander_t::expand(const char *key, const char *value, std::map<std::string, std::string> &pairs)
{
	if(!find_parameters(key, value)) {
		return;
	}
	sint64 combinations = 1;
	for(int j = 0; j < param_count; j++) {
		combinations *= params[j].count;
		if(combinations > MAX_COMBINATIONS) {
			dbg->warning(READ, "\"%s=%s\" would expand to more than %lld keys, line ignored", key, value, (long long)MAX_COMBINATIONS);
			return;
		}
	}
	if(!find_expressions(key, value)) {
		return;
	}

	evaluator_t evaluator(stack, current, param_count);
	sint64 too_long = 0;
	for(sint64 m = 0; m < combinations; m++) {
		sint64 rest = m;
		for(int j = 0; j < param_count; j++) {
			const int index = (int)(rest % params[j].count);
			rest /= params[j].count;
			current[j] = params[j].values[index];
		}

		line_writer_t k(out_key);
		int pos = 0;
		for(int j = 0; j < param_count; j++) {
			const param_t &pa = params[j];
			k.append(key + pos, pa.start - pos);
			if(pa.words) {
				const int index = current[j];
				k.append(key + pa.word_start[index], pa.word_length[index]);
			}
			else {
				k.append_int(current[j]);
			}
			pos = pa.end;
		}
		k.append(key + pos, (int)strlen(key + pos));

		line_writer_t v(out_value);
		pos = 0;
		for(int x = 0; x < expression_count; x++) {
			const expression_t &ex = expressions[x];
			v.append(value + pos, ex.start - pos);
			v.append_int(evaluator.evaluate(code + ex.code_start, ex.code_length));
			pos = ex.end + 1;
		}
		v.append(value + pos, (int)strlen(value + pos));

		if(k.overflow || v.overflow) {
			too_long++;
			continue;
		}
		pairs.try_emplace(out_key, out_value);
	}
	if(too_long) {
		dbg->warning(READ, "%lld expanded pairs of \"%s=%s\" are longer than %d characters and were dropped", (long long)too_long, key, value, LINE_SIZE - 1);
	}
	if(evaluator.div_by_zero) {
		dbg->warning(READ, "Division by zero in \"%s=%s\" gives 0", key, value);
	}
}


// Removes all carriage returns and newlines at the end.
void strip_line_end(char *line)
{
	size_t len = strlen(line);
	while(len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\n')) {
		line[--len] = 0;
	}
}


char *copy_text(const char *text)
{
	const size_t n = strlen(text) + 1;
	char *copy = static_cast<char *>(xmalloc(n));
	memcpy(copy, text, n);
	return copy;
}

} // namespace


bool tabfile_t::open(const char *filename)
{
	close();
	file = dr_fopen(filename, "r");
	return file != nullptr;
}


void tabfile_t::close()
{
	if(file) {
		fclose(file);
		file = nullptr;
	}
}


bool tabfile_t::read_line(char *buffer, int size)
{
	if(file == nullptr) {
		return false;
	}
	while(read_text_line(buffer, size, file, "tabfile_t::read_line")) {
		if(buffer[0] == ' ' || buffer[0] == '#') {
			continue;
		}
		strip_line_end(buffer);
		return true;
	}
	return false;
}


bool tabfile_t::read(tabfileobj_t &objinfo)
{
	objinfo.clear();
	if(file == nullptr) {
		return false;
	}

	bool lines_read = false;
	std::unique_ptr<line_expander_t> expander;
	// The object's pairs, first value of a key first. A table bucket keeps
	// its keys sorted and is searched from its smallest key on: entered in
	// the order read, keys alike in their first bytes (as bracket lines make
	// them by the ten thousand) would cost time growing with the square of
	// their number. Entered from the largest key down, each search ends at
	// once; the table is the same either way.
	std::map<std::string, std::string> pairs;
	auto enter = [&objinfo, &pairs]() {
		for(auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
			objinfo.put(it->first.c_str(), it->second.c_str());
		}
	};
	char line[LINE_SIZE];
	while(read_text_line(line, sizeof(line), file, READ)) {
		// a tab at the start does not make a comment
		if(line[0] == ' ' || line[0] == '#') {
			continue;
		}
		strip_line_end(line);
		if(line[0] == '-') {
			if(lines_read) {
				enter();
				return true;
			}
			continue;
		}
		char *equals = strchr(line, '=');
		if(equals == nullptr) {
			if(line[0] != 0) {
				dbg->warning(READ, "No data in \"%s\"", line);
			}
			continue;
		}
		*equals = 0;
		char *key = line;
		const char *value = equals + 1;
		lines_read = true;
		normalise_key(key);

		if(!needs_expansion(key, value)) {
			pairs.try_emplace(key, value);
			continue;
		}
		if(!expander) {
			expander = std::make_unique<line_expander_t>();
		}
		expander->expand(key, value, pairs);
	}
	enter();
	return lines_read;
}


bool tabfileobj_t::put(const char *key, const char *value)
{
	if(key == nullptr || value == nullptr || objinfo.is_contained(key)) {
		return false;
	}
	obj_info_t info;
	info.str = copy_text(value);
	return objinfo.put(copy_text(key), info);
}


void tabfileobj_t::clear()
{
	for(auto &entry : objinfo) {
		guarded_free(const_cast<char *>(entry.key));
		guarded_free(const_cast<char *>(entry.value.str));
	}
	objinfo.clear();
}


void tabfileobj_t::unused(const char *exclude_start_chars)
{
	for(auto &entry : objinfo) {
		obj_info_t &info = entry.value;
		if(info.retrieved) {
			continue;
		}
		// strchr finds the terminator too: an empty value counts as contained
		if(exclude_start_chars == nullptr || strchr(exclude_start_chars, info.str[0]) == nullptr) {
			dbg->warning("tabfile_t", "Entry \"%s=%s\" ignored (check spelling)", entry.key, info.str);
		}
		info.retrieved = true;
	}
}


const char *tabfileobj_t::find(const char *key)
{
	obj_info_t *info = objinfo.access(key);
	if(info == nullptr) {
		return nullptr;
	}
	info->retrieved = true;
	return info->str;
}


const char *tabfileobj_t::get(const char *key)
{
	const char *value = find(key);
	return value ? value : "";
}


const char *tabfileobj_t::get_string(const char *key, const char *def)
{
	const char *value = find(key);
	return value ? value : def;
}


sint32 tabfileobj_t::get_int(const char *key, sint32 def)
{
	const char *value = find(key);
	return value ? read_int(skip_control_and_blanks(value)) : def;
}


sint64 tabfileobj_t::get_int64(const char *key, sint64 def)
{
	const char *value = find(key);
	return value ? atosint64(value) : def;
}


namespace {

// The comma-separated numbers of a value behind their count, as
// { count, first, second, ... }; an absent value gives { 0 }. `parse` reads
// the number at the start of its text. The caller owns the array.
template<class N, class P> N *number_list_of(const char *value, P parse)
{
	if(value == nullptr) {
		N *result = new N[1];
		result[0] = 0;
		return result;
	}
	size_t count = 1;
	for(const char *p = value; (p = strchr(p, ',')); p++) {
		count++;
	}
	N *result = new N[count + 1];
	result[0] = (N)count;
	const char *p = value;
	for(size_t i = 1; i <= count; i++) {
		result[i] = parse(p);
		p = strchr(p, ',');
		if(p) {
			p++;
		}
		else {
			break;
		}
	}
	return result;
}

}


sint32 *tabfileobj_t::get_ints(const char *key)
{
	return number_list_of<sint32>(find(key), [](const char *p) { return read_int(skip_control_and_blanks(p)); });
}


sint64 *tabfileobj_t::get_sint64s(const char *key)
{
	return number_list_of<sint64>(find(key), atosint64);
}


bool tabfileobj_t::get_x_y(const char *key, sint16 &x, sint16 &y)
{
	const char *value = find(key);
	if(value == nullptr) {
		return false;
	}
	const char *comma = strchr(value, ',');
	if(comma == nullptr) {
		return false;
	}
	x = (sint16)read_int(skip_control_and_blanks(value));
	y = (sint16)read_int(skip_control_and_blanks(comma + 1));
	return true;
}


const koord &tabfileobj_t::get_koord(const char *key, koord def)
{
	static koord result;
	result = def;
	get_x_y(key, result.x, result.y);
	return result;
}


const scr_size &tabfileobj_t::get_scr_size(const char *key, scr_size def)
{
	static scr_size result;
	result = def;
	get_x_y(key, result.w, result.h);
	return result;
}


system_color_t tabfileobj_t::get_color(const char *key, system_color_t def, uint32 *rgb)
{
	const char *value = find(key);
	if(value == nullptr) {
		return def;
	}
	value = skip_control_and_blanks(value);
	if(value[0] == '#') {
		uint32 color = 0;
		int i = 1;
		for(; i <= 6; i++) {
			const int d = hex_digit_value(value[i]);
			if(d < 0) {
				break;
			}
			color = (color << 4) | (uint32)d;
		}
		if(i > 6) {
			if(rgb) {
				*rgb = color;
			}
			return get_system_color((uint8)(color >> 16), (uint8)(color >> 8), (uint8)color);
		}
	}
	const uint8 index = (uint8)read_int(value);
	if(rgb) {
		*rgb = get_color_rgb(index);
	}
	return specialcolormap_all_day[index];
}


sint64 atosint64(const char *text)
{
	if(text == nullptr) {
		return 0;
	}
	const locale_t loc = c_locale();
	const double v = (loc ? strtod_l(text, nullptr, loc) : strtod(text, nullptr)) + 0.5;
	// out of range the conversion would be undefined
	if(v != v) {
		return 0;
	}
	if(v >= 9223372036854775807.0) {
		return INT64_MAX;
	}
	if(v <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	return (sint64)v;
}

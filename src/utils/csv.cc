// Reading and writing comma-separated values.

#include "csv.h"

#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }


bool needs_quotes(const char *text)
{
	const size_t len = strlen(text);
	if(len == 0) {
		return false;
	}
	if(is_blank(text[0]) || is_blank(text[len - 1])) {
		return true;
	}
	return strpbrk(text, ",\"\r\n") != nullptr;
}


// Decodes the field at `text`: the number of characters it takes (its comma
// included), or one of the negative codes. The decoded field is appended to
// `out` when one is given.
int decode_field(const char *text, cbuffer_t *out)
{
	if(*text == 0) {
		return CSV_t::END_OF_TEXT;
	}
	if(*text == '\r' || *text == '\n') {
		return CSV_t::END_OF_LINE;
	}

	if(*text == '"') {
		const char *start = text + 1;
		const char *p = start;
		cbuffer_t field;
		while(true) {
			const char *q = strchr(p, '"');
			if(q == nullptr) {
				return CSV_t::BAD_QUOTES;
			}
			if(q[1] == '"') {
				// a doubled quote is one quote of the field
				field.append(p, (size_t)(q + 1 - p));
				p = q + 2;
				continue;
			}
			field.append(p, (size_t)(q - p));
			int used;
			if(q[1] == ',') {
				used = (int)(q + 2 - text);
			}
			else if(q[1] == 0 || q[1] == '\r' || q[1] == '\n') {
				used = (int)(q + 1 - text);
			}
			else {
				return CSV_t::BAD_QUOTES;
			}
			if(out) {
				out->append(field.get_str(), field.len());
			}
			return used;
		}
	}

	// plain: up to the next newline or comma; a carriage return belongs to it
	const size_t len = strcspn(text, ",\n");
	if(out) {
		out->append(text, len);
	}
	return (int)(text[len] == ',' ? len + 1 : len);
}

}


CSV_t::CSV_t(const char *text) : lines(1), offset(0), first_field(true)
{
	if(text == nullptr) {
		return;
	}
	const char *p = text;
	while(true) {
		cbuffer_t field;
		const int used = decode_field(p, &field);
		if(used == END_OF_LINE) {
			new_line();
			p++;
		}
		else if(used < 0) {
			break;
		}
		else {
			add_field(field.get_str());
			p += used;
		}
	}
	offset = 0;
}


void CSV_t::add_field(const char *text)
{
	if(text == nullptr) {
		text = "";
	}
	const bool at_end = (uint32)offset == contents.len();
	if(!first_field) {
		contents.append(",");
		if(at_end) {
			offset++;
		}
	}
	first_field = false;

	if(!needs_quotes(text)) {
		contents.append(text);
		return;
	}
	contents.append("\"");
	for(const char *p = text; *p; p++) {
		if(*p == '"') {
			contents.append("\"\"");
		}
		else {
			contents.append(p, 1);
		}
	}
	contents.append("\"");
}


void CSV_t::add_field(int value)
{
	cbuffer_t text;
	text.printf("%i", value);
	add_field(text.get_str());
}


void CSV_t::new_line()
{
	contents.append("\n");
	lines++;
	first_field = true;
}


int CSV_t::get_next_field(cbuffer_t &out)
{
	if(offset < 0 || (uint32)offset > contents.len()) {
		return BEYOND_TEXT;
	}
	const int used = decode_field(contents.get_str() + offset, &out);
	if(used > 0) {
		offset += used;
	}
	return used;
}


bool CSV_t::next_line()
{
	while(true) {
		if(offset < 0 || (uint32)offset > contents.len()) {
			return false;
		}
		const int used = decode_field(contents.get_str() + offset, nullptr);
		if(used == END_OF_LINE) {
			offset++;
			return true;
		}
		if(used <= 0) {
			return false;
		}
		offset += used;
	}
}

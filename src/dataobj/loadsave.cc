// The savegame stream's values: bytes, numbers, strings, tags and object ids,
// read or written by the one rdwr call for both directions.

#include "loadsave.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "../utils/log.h"
#include "loadsave_internal.h"

using namespace loadsave_detail;

int loadsave_t::save_mode = loadsave_t::bzip2;
int loadsave_t::autosave_mode = loadsave_t::zipped;
bool loadsave_t::gzip_own_inflate = true;

namespace {

// The length a text is stored with: at most the limit of the 16-bit length
// field, cut at a character boundary.
size_t stored_length(const char *s, size_t len)
{
	// The limit is the largest positive sint16, so a stored length never turns negative when
	// rdwr_str_general() reads it back as a signed number.
	if(len <= loadsave_t::MAX_TEXT_LEN) {
		return len;
	}
	const size_t n = utf8_cut(s, loadsave_t::MAX_TEXT_LEN);
	dbg->warning("loadsave_t::rdwr_str()", "text of %zu bytes cut to %zu bytes", len, n);
	return n;
}

} // namespace


loadsave_t::loadsave_t() :
	error_code(0),
	mode(binary),
	saving(false),
	buffered(false),
	curr_buff(0),
	buf_pos{},
	buf_len{},
	ls_buf{},
	version(0),
	branch_version(0),
	indent(0),
	pak_name{},
	fd(new file_handles_t),
	short_read(false),
	pushback{},
	pushback_len(0),
	sync(nullptr),
	loader_stopped(false)
{
}


loadsave_t::~loadsave_t()
{
	// Buffering ends before the file is closed, and fd is deleted last. The text close() returns
	// is dropped here, so a caller that must know whether a save succeeded has to call close()
	// itself.
	set_buffered(false);
	close();
	delete fd;
	if(error_code != 0) {
		dbg->error("loadsave_t()", "failed %s with error %i", saving ? "saving" : "reading", error_code);
	}
}


// ---------------------------------------------------------------------------
// primitives

void loadsave_t::rdwr_byte_general(sint8 &c)
{
	// A variable being read may be uninitialised: only look at it when saving.
	uint8 u = saving ? (uint8)c : 0;
	rdwr_byte_general(u);
	if(!saving) {
		c = (sint8)u;
	}
}


void loadsave_t::rdwr_byte_general(uint8 &c)
{
	if(mode & xml) {
		// XML holds the value as a signed number: 200 is written as -56, and reading keeps the low
		// 8 bits, which gives 200 again.
		rdwr_number(c, "i8");
	}
	else if(saving) {
		write(&c, 1);
	}
	else if(read(&c, 1) != 1) {
		// A byte missing at the end of the data reads as 255, or -1 through the signed overload.
		// Wider numbers keep their old value instead.
		c = 255;
	}
}


void loadsave_t::rdwr_double_general(double &d)
{
	if(mode & xml) {
		sint64 x = 0;
		if(saving) {
			// XML keeps three decimals where binary keeps every bit: 0.1236 becomes 123.6 + 0.5 =
			// 124.1, is stored as 124 and reads back as about 0.124.
			const double t = std::trunc(d * 1000.0 + 0.5);
			// NaN is the one value unequal to itself. It and values near or beyond the sint64
			// range (about 9.22e18) are caught first, because converting them to an integer would
			// be undefined.
			if(t != t) {
				x = 0;
			}
			else if(t >= 9.2e18) {
				x = INT64_MAX;
			}
			else if(t <= -9.2e18) {
				x = INT64_MIN;
			}
			else {
				x = (sint64)t;
			}
		}
		rdwr_xml_number(x, "d1000");
		if(!saving) {
			d = ((double)x + 0.000001) / 1000.0;
		}
	}
	else if(saving) {
		uint64 bits;
		memcpy(&bits, &d, sizeof(bits));
		uint8 b[8];
		for(int i = 0; i < 8; i++) {
			b[i] = (uint8)(bits >> (8 * i));
		}
		write(b, 8);
	}
	else {
		uint8 b[8];
		// On a short read d keeps its old value; only had_short_read() tells the caller.
		if(read(b, 8) == 8) {
			const uint64 bits = little_endian<uint64>(b);
			memcpy(&d, &bits, sizeof(d));
		}
	}
}


void loadsave_t::rdwr_bool_general(bool &b)
{
	if(mode & xml) {
		if(saving) {
			write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
			write_str(b ? "<bool>true</bool>\n" : "<bool>false</bool>\n");
		}
		else {
			char buf[8];
			xml_skip_past('<');
			read_exact(buf, 5);
			if(strcmp(buf, "bool>") != 0) {
				dbg->fatal("loadsave_t::rdwr_bool()", "expected \"<bool>\", got \"<%s\"", buf);
			}
			// Four characters are enough to decide: "false" arrives as "fals", and the skip to the
			// next '<' swallows the remaining "e". Anything but "true" counts as false.
			read_exact(buf, 4);
			b = strcmp(buf, "true") == 0;
			xml_skip_past('<');
			read_exact(buf, 6);
			if(strcmp(buf, "/bool>") != 0) {
				dbg->fatal("loadsave_t::rdwr_bool()", "expected \"</bool>\", got \"<%s\"", buf);
			}
		}
	}
	else if(saving) {
		const char c = b ? '1' : '0';
		write(&c, 1);
	}
	else {
		char c = 0;
		// Binary bools are the characters '1' and '0', not the numbers. A missing byte or any
		// other character reads as false.
		b = read(&c, 1) == 1 && c == '1';
	}
}


void loadsave_t::rdwr_str_general(const char *&s)
{
	if(saving) {
		const size_t len = s ? strlen(s) : 0;
		uint8 *q = nullptr;
		// A binary text that fits the buffer: its length and bytes in one go.
		if(len <= MAX_TEXT_LEN && binary_room(2 + len, q)) {
			store_little_endian(q, (uint16)len);
			if(len > 0) {
				memcpy(q + 2, s, len);
			}
			return;
		}
		// Null is safe to pass on: its len is 0, so stored_length() returns before looking at s.
		write_text(s ? s : "", stored_length(s, len));
		return;
	}
	if(2 <= (size_t)(rd_end - rd_at)) {
		// The whole binary text in the buffer: read with one bounds check.
		const sint16 len = (sint16)little_endian<uint16>(rd_at);
		// The old text is freed only once the new one is known to lie whole in the window; a text
		// of 5 bytes needs 7 there. Otherwise nothing has been consumed, and the path below reads
		// the length again. A length of zero or less means no text.
		if(len <= 0 || 2 + (size_t)len <= (size_t)(rd_end - rd_at)) {
			guarded_free(const_cast<char *>(s));
			s = nullptr;
			if(len > 0) {
				char *copy = static_cast<char *>(xmalloc((size_t)len + 1));
				memcpy(copy, rd_at + 2, (size_t)len);
				copy[len] = 0;
				s = copy;
				rd_at += len;
			}
			rd_at += 2;
			return;
		}
	}
	if(mode & xml) {
		// One byte more than is kept, to see whether the cut splits a character.
		std::string text;
		bool cut;
		read_xml_text(text, MAX_TEXT_LEN + 1, cut);
		size_t len = text.size();
		if(len > MAX_TEXT_LEN) {
			len = utf8_cut(text.data(), MAX_TEXT_LEN);
			dbg->warning("loadsave_t::rdwr_str()", "text longer than %u bytes cut to %zu bytes", (unsigned)MAX_TEXT_LEN, len);
		}
		guarded_free(const_cast<char *>(s));
		s = nullptr;
		if(len > 0) {
			char *copy = static_cast<char *>(xmalloc(len + 1));
			memcpy(copy, text.data(), len);
			copy[len] = 0;
			s = copy;
		}
		return;
	}
	// Stays 0 if the length itself cannot be read, so s becomes null.
	sint16 len = 0;
	rdwr_short(len);
	guarded_free(const_cast<char *>(s));
	s = nullptr;
	if(len > 0) {
		char *copy = static_cast<char *>(xmalloc((size_t)len + 1));
		const size_t got = read(copy, (size_t)len);
		// After a short read the text ends at the bytes that did arrive.
		copy[got] = 0;
		s = copy;
	}
}


void loadsave_t::rdwr_str(char *buffer, size_t size)
{
	if(saving) {
		// Bounded by size, so a completely filled buffer needs no terminator.
		const size_t len = size > 0 ? strnlen(buffer, size) : 0;
		write_text(size > 0 ? buffer : "", stored_length(buffer, len));
		return;
	}
	if(mode & xml) {
		std::string text;
		bool cut;
		const bool cdata = read_xml_text(text, size > 0 ? size - 1 : 0, cut);
		// Only the current text form is fatal when too long; the old "string" form is silently cut
		// to size - 1 bytes.
		if(cut && cdata) {
			dbg->fatal("loadsave_t::rdwr_str()", "string too long (exceeded %i characters)", (int)(size > INT_MAX ? INT_MAX : size));
		}
		if(size > 0) {
			memcpy(buffer, text.data(), text.size());
			buffer[text.size()] = 0;
		}
		return;
	}
	if(2 <= (size_t)(rd_end - rd_at)) {
		// The whole binary text in the buffer: read with one bounds check.
		const uint16 n = little_endian<uint16>(rd_at);
		// Strictly less, to leave room for the terminator: a buffer of 64 takes at most 63 bytes.
		// A longer text is left unread here, and the general path below reports it.
		if(n < size && 2 + (size_t)n <= (size_t)(rd_end - rd_at)) {
			memcpy(buffer, rd_at + 2, n);
			buffer[n] = 0;
			rd_at += 2 + (size_t)n;
			return;
		}
	}
	uint16 len = 0;
	rdwr_short(len);
	if(len >= size) {
		dbg->fatal("loadsave_t::rdwr_str()", "string longer (%i) than allowed size (%i)", (int)len, (int)(size > INT_MAX ? INT_MAX : size));
	}
	const size_t got = read(buffer, len);
	buffer[got] = 0;
}


void loadsave_t::start_tag_xml(const char *tag)
{
	if(saving) {
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write("<", 1);
		write_str(tag);
		write(">\n", 2);
		// Counts the true depth even where the written indentation is capped, so that
		// end_tag_xml() can count back evenly.
		indent++;
		return;
	}
	const size_t len = strlen(tag);
	// The same limit as in end_tag_xml(), where '/', 254 characters and the terminator exactly
	// fill the 256 bytes.
	if(len > 254) {
		dbg->fatal("loadsave_t::start_tag()", "tag name \"%s\" too long", tag);
	}
	char buf[256];
	xml_skip_past('<');
	read_exact(buf, len);
	if(strcmp(buf, tag) != 0) {
		dbg->fatal("loadsave_t::start_tag()", "expected \"%s\", got \"%s\"", tag, buf);
	}
	xml_skip_past('>');
}


void loadsave_t::end_tag_xml(const char *tag)
{
	if(saving) {
		// Lowered before writing, so the closing tag lines up with its opening tag.
		indent--;
		write_indent(indent < MAX_TEXT_INDENT ? indent : MAX_TEXT_INDENT);
		write("</", 2);
		write_str(tag);
		write(">\n", 2);
		return;
	}
	const size_t len = strlen(tag);
	if(len > 254) {
		dbg->fatal("loadsave_t::end_tag()", "tag name \"%s\" too long", tag);
	}
	char buf[256];
	xml_skip_past('<');
	read_exact(buf, len + 1);
	if(buf[0] != '/' || strcmp(buf + 1, tag) != 0) {
		dbg->fatal("loadsave_t::end_tag()", "expected \"/%s\", got \"%s\"", tag, buf);
	}
	xml_skip_past('>');
}


void loadsave_t::wr_obj_id_general(sint16 id)
{
	if(!saving) {
		dbg->fatal("loadsave_t::wr_obj_id()", "must be only called during saving!");
	}
	if(mode & xml) {
		sint64 v = id;
		rdwr_xml_number(v, "id");
	}
	else {
		// Binary keeps only the low 8 bits: -1 is stored as 255 and comes back as -1, but 300
		// would come back as 44. XML stores the whole number.
		const uint8 c = (uint8)id;
		write(&c, 1);
	}
}


sint16 loadsave_t::rd_obj_id_general()
{
	if(saving) {
		dbg->fatal("loadsave_t::rd_obj_id()", "must be only called during reading!");
	}
	if(mode & xml) {
		sint64 v = 0;
		rdwr_xml_number(v, "id");
		return (sint16)v;
	}
	// The preset makes a missing byte read as id -1.
	uint8 c = 255;
	read(&c, 1);
	return (sint8)c;
}


void loadsave_t::wr_obj_id(const char *name)
{
	// Unlike the numeric ids, where the wrong direction is fatal, the name markers do nothing in
	// the wrong direction.
	if(!saving) {
		return;
	}
	if(mode & xml) {
		write_str("<id=\"");
		write_str(name);
		write_str("\">\n");
	}
	else {
		write_str(name);
		write("\n", 1);
	}
}


void loadsave_t::rd_obj_id(char *buffer, int size)
{
	if(saving || size <= 0) {
		return;
	}
	if(mode & xml) {
		char buf[8];
		xml_skip_past('<');
		read_exact(buf, 4);
		if(strcmp(buf, "id=\"") != 0) {
			dbg->fatal("loadsave_t::rd_obj_id()", "expected id str \"<id=\"\", got \"%s\"", buf);
		}
		int n = 0;
		int c;
		while((c = lsgetc()) >= 0 && c != '"') {
			// Characters that do not fit are still consumed, so the stream stands right behind the
			// closing quote afterwards.
			if(n < size - 1) {
				buffer[n++] = (char)c;
			}
		}
		buffer[n] = 0;
		// The writer closes the marker with ">", an older form with "/>".
		c = lsgetc();
		if(c == '/') {
			c = lsgetc();
		}
		if(c != '>') {
			dbg->fatal("loadsave_t::rd_obj_id()", "id tag not properly closed!");
		}
		return;
	}
	int n = 0;
	// The newline counts towards size: "abc" with its newline just fits a buffer of 4, and the
	// newline's place then takes the terminator. If nothing can be read, the result is an empty
	// string.
	while(n < size) {
		char c;
		if(read(&c, 1) != 1) {
			break;
		}
		buffer[n++] = c;
		if(c == '\n') {
			break;
		}
	}
	// The last byte read (normally the newline) becomes the terminator.
	buffer[n > 0 ? n - 1 : 0] = 0;
}

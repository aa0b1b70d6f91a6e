// Loading script files as source text in their encodings or as compiled code.

#include "sqstdio.h"

#include <cstdio>

namespace {

// Opens a script file, judges its encoding by the first two bytes and passes it to the VM as
// compiled code or as source text. Source text goes through a read_buffer_t, from which the
// compiler pulls one character per call of a feed function, with 0 as the end. Compiled code
// bypasses that buffer and is read by file_read straight from the file. The file stays open until
// the VM has finished with it, and file_closer_t closes it on every return after the opening.
struct read_buffer_t {
	unsigned char buffer[2048];
	SQInteger size = 0;
	SQInteger pos = 0;
	FILE *file = nullptr;
};

// Makes at least `need` bytes available; false when the file cannot give
// them.
bool refill(read_buffer_t *b, SQInteger need)
{
	SQInteger left = b->size - b->pos;
	if(left >= need) {
		return true;
	}
	// Unread bytes move to the front so that a two-byte character is never split. With one byte
	// left and two needed, that byte goes to index 0 and up to 2047 more are read behind it.
	for(SQInteger i = 0; i < left; i++) {
		b->buffer[i] = b->buffer[b->pos + i];
	}
	b->size = left + SQInteger(fread(b->buffer + left, 1, sizeof(b->buffer) - size_t(left), b->file));
	b->pos = 0;
	return b->size >= need;
}

SQInteger feed_plain(SQUserPointer p)
{
	read_buffer_t *b = static_cast<read_buffer_t *>(p);
	if(!refill(b, 1)) {
		return 0;
	}
	return b->buffer[b->pos++];
}

// A UCS-2 character outside 1..127 ends the text.
SQInteger feed_ucs2(read_buffer_t *b, int low)
{
	if(!refill(b, 2)) {
		return 0;
	}
	// `low` is the offset of the low byte within the pair: 0 for little endian, 1 for big endian.
	unsigned char c = b->buffer[b->pos + low];
	b->pos += 2;
	return c < 128 ? c : 0;
}

SQInteger feed_ucs2_le(SQUserPointer p)
{
	return feed_ucs2(static_cast<read_buffer_t *>(p), 0);
}

SQInteger feed_ucs2_be(SQUserPointer p)
{
	return feed_ucs2(static_cast<read_buffer_t *>(p), 1);
}

SQInteger file_read(SQUserPointer file, SQUserPointer dest, SQInteger count)
{
	if(count <= 0) {
		return 0;
	}
	size_t n = fread(dest, 1, size_t(count), static_cast<FILE *>(file));
	// A short read returns the count it got; only a read that yields nothing is reported as -1.
	return n == 0 ? -1 : SQInteger(n);
}

// Owns an open, non-null file. Copying is disabled because two owners would close the same file
// twice.
class file_closer_t {
public:
	explicit file_closer_t(FILE *f) : _f(f) {}
	~file_closer_t() { fclose(_f); }
	file_closer_t(const file_closer_t &) = delete;
	file_closer_t &operator=(const file_closer_t &) = delete;
private:
	FILE *_f;
};

} // namespace

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror)
{
	FILE *file = fopen(filename, "rb");
	if(!file) {
		return sq_throwerror(v, "cannot open the file");
	}
	file_closer_t closer(file);
	unsigned char mark[2];
	SQLEXREADFUNC feed = feed_plain;
	if(fread(mark, 1, 2, file) != 2) {
		// A file of fewer than two bytes cannot carry a mark and is read as plain source from its
		// start.
		rewind(file);
	}
	else if(mark[0] == 0xFA && mark[1] == 0xFA) {
		// sq_readclosure gets the file from its first byte, mark included.
		rewind(file);
		return sq_readclosure(v, file_read, file);
	}
	else if(mark[0] == 0xEF && mark[1] == 0xBB) {
		// The mark has three bytes. Once read they stay consumed, so the compiler starts at the
		// text behind them.
		unsigned char third;
		if(fread(&third, 1, 1, file) != 1) {
			return sq_throwerror(v, "io error");
		}
		if(third != 0xBF) {
			return sq_throwerror(v, "Unrecognized encoding");
		}
	}
	else if(mark[0] == 0xFF && mark[1] == 0xFE) {
		feed = feed_ucs2_le;
	}
	else if(mark[0] == 0xFE && mark[1] == 0xFF) {
		feed = feed_ucs2_be;
	}
	else {
		rewind(file);
	}
	read_buffer_t buffer;
	buffer.file = file;
	return sq_compile(v, feed, &buffer, filename, printerror);
}

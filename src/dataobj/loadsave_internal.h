#ifndef DATAOBJ_LOADSAVE_INTERNAL_H
#define DATAOBJ_LOADSAVE_INTERNAL_H

// What the files of the savegame stream share behind loadsave.h: the open
// file, the state of the background thread, and the constants of the header
// line and of the text layout. Only the stream's own files include it.

#include <bzlib.h>
#include <pthread.h>
#include <zlib.h>

#include "../kelsys.h"
#include "../kelversion.h"
#include "../utils/kelthread.h"
#include "loadsave.h"


// The open file. Only one of the three streams is in use, by the mode: the
// plain file for uncompressed saving (and under libbz2), zlib for gzip files
// and for reading every non-bzip2 file.
struct loadsave_t::file_handles_t
{
	FILE *fp = nullptr;
	gzFile gzfp = nullptr;
	BZFILE *bzfp = nullptr;
	int bse = BZ_RUN_OK;   // last libbz2 status
	bool at_end = false;   // zlib end of data, as seen by the background reader
	// Unbuffered reading through zlib goes through this small buffer
	// (loadsave_t::ahead_at and ahead_end mark what is left of it), so a
	// primitive costs a copy rather than a call into zlib. While it is in
	// use zlib has read ahead, so its end flag comes too early: `past_end`
	// stands in for it, set when a read asked for more than was left, as
	// zlib's own flag is.
	static constexpr uint32 READ_AHEAD = 16 * 1024;
	uint8 ahead[READ_AHEAD];
	bool ahead_used = false;
	bool past_end = false;
	// Saving: the file actually written, renamed over the target by a clean
	// close.
	dr_file_replacer_t out;
};


// Saving meets the background writer at a barrier for every full buffer.
// Reading hands buffers over instead: each buffer is either the reader's
// (filled, not yet given back) or the background thread's, so the thread
// fills the next buffer the moment one is given back and sleeps only when
// both are full. A meeting per buffer would put two thread wake-ups on the
// decompressor's path at every switch.
struct loadsave_t::buffer_sync_t
{
	kelthread_barrier_t barrier;
	pthread_mutex_t mutex;            // everything below, positions, lengths, libbz2 status, end flag
	pthread_cond_t filled;            // a buffer became the reader's
	pthread_cond_t released;          // a buffer went back, or stop
	bool full[2];                     // buffer i is filled and belongs to the reader
	bool stop;                        // the reader is done: the thread ends
	pthread_t thread;
};


namespace loadsave_detail {

const char XML_DECL[] = "<?xml version=\"1.0\"?>";
const char HEADER_PREFIX[] = KEL_NAME " ";
const size_t HEADER_PREFIX_LEN = sizeof(HEADER_PREFIX) - 1;
// The longest line a reader takes as header, newline included.
const size_t MAX_HEADER_LINE = 79;
// Buffer of zlib and of the C file under libbz2. Their defaults of a few KiB
// cost a system call per few KiB and hand the (de)compressor small pieces;
// the size changes nothing in the bytes written.
const unsigned FILE_BUFFER_SIZE = 256 * 1024;
// XML lines are indented by at most this many blanks.
const int MAX_TEXT_INDENT = 64;

inline bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

// Where to cut a text that is longer than `limit` bytes: at most `limit`
// bytes, not inside a UTF-8 sequence (s[limit] must exist).
inline size_t utf8_cut(const char *s, size_t limit)
{
	size_t n = limit;
	for(int i = 0; i < 3 && n > 0 && ((uint8)s[n] & 0xC0) == 0x80; i++) {
		n--;
	}
	return n;
}

} // namespace loadsave_detail

#endif

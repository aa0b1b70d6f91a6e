#ifndef DATAOBJ_LOADSAVE_INTERNAL_H
#define DATAOBJ_LOADSAVE_INTERNAL_H

// What the files of the savegame stream share behind loadsave.h: the open
// file, the state of the background thread, and the constants of the header
// line and of the text layout. Only the stream's own files include it.

#include <bzlib.h>
#include <pthread.h>
#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../kelsys.h"
#include "../kelversion.h"
#include "loadsave.h"


namespace loadsave_detail {

struct bz_memory_t;

// A bzip2 file read on several threads (loadsave_blocks.cc). Its blocks are
// found by their start marks, and each is decompressed on a worker as a
// stream of one block, which checks it against its own check; the checks of
// all blocks are combined and compared with the stream's. Only the
// background thread of the buffered mode calls it.
class bz_blocks_t
{
public:
	// `file` is read from its start with pread, so the one-thread reader's
	// position stays; `start_at` content bytes have been handed out already.
	bz_blocks_t(int file, uint64 start_at, unsigned threads);
	~bz_blocks_t();
	bz_blocks_t(const bz_blocks_t &) = delete;
	bz_blocks_t &operator=(const bz_blocks_t &) = delete;

	// False when the file does not begin as a stream that can be split.
	bool is_usable() const { return usable; }
	// The content position: what has been handed out.
	uint64 position() const { return pos; }

	// Puts the next `len` bytes of content at `out` when the one-thread
	// reader's call for them would give them without an error: every block
	// that starts within them or right at their end decompressed and
	// checked, and where they reach the stream's end, its check. Returns
	// the bytes given (fewer than `len` only at the end, `end` set then),
	// or -1 when that is not so: the one-thread reader goes on from
	// position(), and meets whatever is wrong as before.
	int read(uint8 *out, uint32 len, bool &end);

private:
	struct block_t;

	// The file, read in chunks from `in_base_bits / 8` on.
	const int fdn;
	std::vector<uint8> in;
	size_t in_len = 0;
	uint64 in_base_bits = 0;
	bool at_eof = false;
	bool read_failed = false;
	// The scan: the stream's block size digit, the start of the block whose
	// end is looked for, where to look from, and the checks so far.
	uint8 level = '9';
	uint64 block_start = 0;
	uint64 scan_from = 0;
	size_t scan_byte = 0;
	uint32 combined = 0;
	bool usable = false;
	bool scan_done = false;
	bool scan_failed = false;

	// Under the mutex: the blocks not yet handed out whole, in order, the
	// first starting at content offset `head_start`; those waiting for a
	// worker; used blocks kept for their memory.
	std::mutex mutex;
	std::condition_variable job_ready;
	std::condition_variable block_done;
	std::deque<block_t *> blocks;
	std::deque<block_t *> jobs;
	std::vector<std::unique_ptr<block_t>> spare;
	uint64 head_start = 0;
	uint64 pos;
	bool stopping = false;
	std::vector<std::thread> workers;

	bool read_more();
	bool find_mark(uint64 &mark_at, bool &is_end);
	bool scan_block();
	block_t *new_block();
	void work();
	bool decompress(block_t &b, bz_memory_t &memory) const;
	void deliver(uint8 *out, size_t n);
};

// The CRC-32 of gzip, as zlib's crc32_z gives it.
uint32 gzip_crc(uint32 crc, const uint8 *buf, size_t len);

// A decoder of raw DEFLATE data (loadsave_inflate.cc) for the gzip reader,
// pulling its input from `source` (the bytes read, 0 at the end, -1 on a
// read error). Its checks are those of zlib's inflate or stricter, so a
// stream it takes is one zlib takes with the same bytes. After each call
// it has decoded, without writing it, up to and including the next symbol
// that makes output (a literal, a match with its distance, the header of
// a stored block with bytes in it, or the stream's end): zlib's inflate
// with its output full still decodes that far when the input it holds
// reaches, so a fault there refuses the call here as well.
class deflate_decoder_t
{
public:
	typedef long (*source_fn)(void *ctx, uint8 *dst, size_t n);
	deflate_decoder_t(source_fn source, void *ctx);
	~deflate_decoder_t();
	deflate_decoder_t(const deflate_decoder_t &) = delete;
	deflate_decoder_t &operator=(const deflate_decoder_t &) = delete;

	// Up to `len` bytes at `out`, fewer only at the stream's end; -1 for a
	// stream refused or cut (and every call after it).
	int decode(uint8 *out, uint32 len);
	// The final block has ended.
	bool finished() const { return state == DONE; }
	// Bytes of the source the data took (whole bytes), once finished.
	uint64 used_bytes() const;

	struct tables_t;

private:
	enum state_t : uint8 { HEADER, STORED, CODED, DONE, FAILED };

	source_fn source;
	void *ctx;
	uint8 *ibuf;
	const uint8 *ip;
	const uint8 *iend;
	uint64 in_base = 0;     // source offset of ibuf[0]
	bool src_end = false;
	bool src_bad = false;
	uint64 bb = 0;          // the bit buffer; above `cnt` nothing or the next input bits
	unsigned cnt = 0;
	state_t state = HEADER;
	bool last = false;
	uint32 stored_left = 0;
	int pend_lit = -1;      // decoded ahead: a literal ...
	uint32 pend_len = 0;    // ... or (the rest of) a match
	uint32 pend_dist = 0;
	uint64 total = 0;       // bytes made before this call
	uint8 *out_start = nullptr;
	tables_t *t;
	const uint32 *lit;      // the block's tables: its own or the fixed ones
	const uint32 *dist;
	uint32 win_end = 0;     // the history's end in its buffer

	bool fetch();
	bool more_byte();
	bool need(unsigned n);
	uint32 take(unsigned n);
	bool symbol(const uint32 *table, unsigned root, uint32 &e);
	bool block_header();
	bool dynamic_tables();
	int coded(uint8 *&op, uint8 *end);
	int fast(uint8 *&op, uint8 *end);
	uint8 *copy_far(uint8 *op, uint32 len, uint32 d);
	uint8 *copy_near(uint8 *op, uint8 *end, uint32 &len, uint32 d);
	bool settle();
	void keep_history(const uint8 *out, uint32 got);
};

// A gzip file inflated for the buffered reader (loadsave_gzip.cc) without
// zlib's file reader: zlib reads the member's header, our decoder the
// deflate data, read with pread, and the content is asked for in the same
// pieces as under gzread; the decoder refuses what zlib's inflate refuses
// in those calls, or more. The check sum is ours. A piece is answered only where gzread would have
// delivered it without an error; anything else (a damaged or cut stream, a
// bad trailer, bytes after the member, a header with a check of its own) is
// left to gzread, which first repeats the calls answered here.
class gz_inflate_t
{
public:
	// `file` is read with pread only; `start_at` content bytes have been
	// handed out already and `ahead` more are in zlib's buffer (its `have`);
	// every call asks for `piece` bytes.
	gz_inflate_t(int file, uint64 start_at, uint32 ahead, uint32 piece);
	~gz_inflate_t();
	gz_inflate_t(const gz_inflate_t &) = delete;
	gz_inflate_t &operator=(const gz_inflate_t &) = delete;

	bool is_usable() const { return usable; }
	// The next piece at `out`, as gzread would return it: the piece, fewer
	// bytes at the end, 0 after it; -1 where that cannot be vouched for.
	// `room` bytes at `out` may be written (at least the piece): the next
	// piece's start goes there when the next call's `out` follows this
	// piece.
	int read(uint8 *out, uint32 room);
	// The calls answered, for gzread to repeat.
	uint32 answered_calls() const { return answered; }
	// gzeof after the calls answered: a call came back short.
	bool past_end() const { return past; }

private:
	const int fdn;
	const uint32 piece;
	z_stream z{};
	std::vector<uint8> in;   // the header's chunk, as zlib's file reader takes it
	uint64 file_at = 0;    // the file offset of the next chunk
	uint64 chunk_at = 0;   // ... and of the chunk in `in`
	bool file_eof = false;
	bool started = false;
	bool usable = false;
	bool done = false;
	bool past = false;
	uint32 crc = 0;
	uint64 total = 0;
	uint32 answered = 0;
	// The next piece's head, inflated by the last fill: in `carry`, or in
	// place after the last piece.
	std::vector<uint8> carry;
	uint32 head_len = 0;
	bool head_in_place = false;

	deflate_decoder_t *dec = nullptr;
	uint64 deflate_at = 0;   // the file offset of the deflate data
	uint64 source_at = 0;    // ... and of the decoder's next read

	bool load_chunk();
	int inflate_to(uint8 *out, uint32 len);
	static long source(void *ctx, uint8 *dst, size_t n);
};

} // namespace loadsave_detail


// The open file. Only one of the three streams is in use, by the mode: the
// plain file for uncompressed saving (and under libbz2), zlib for gzip files
// and for reading every non-bzip2 file.
struct loadsave_t::file_handles_t
{
	FILE *fp = nullptr;
	gzFile gzfp = nullptr;
	BZFILE *bzfp = nullptr;
	int bse = BZ_RUN_OK;   // last libbz2 status
	// Reading bzip2: the content bytes libbz2 has delivered, and those the
	// stream has handed on (direct reads and buffers filled). They differ
	// after the blocks were read on several threads (`blocks`); libbz2
	// skips the difference before it delivers again.
	uint64 bz_out = 0;
	uint64 bz_at = 0;
	loadsave_detail::bz_blocks_t *blocks = nullptr;
	// The buffered reader is to try the blocks on this many threads (0:
	// libbz2 alone).
	unsigned blocks_threads = 0;
	// Reading gzip: the file again, for the buffered reader's own inflate
	// (-1 when there is none), which the background thread tries at its
	// first buffer (`gz_own_try`) from content offset `gz_start` on. The
	// gzFile stands before the calls it answered until gzread repeats them
	// (`gz_replay`: calls left to repeat once the buffering is over).
	int gz_file = -1;
	// Reading gzip: the descriptor zlib reads, by whose number it names the
	// file in its messages (-1 when none).
	int gz_desc_read = -1;
	loadsave_detail::gz_inflate_t *gz_own = nullptr;
	bool gz_own_try = false;
	uint64 gz_start = 0;
	uint32 gz_ahead = 0;
	uint32 gz_replay = 0;

	// Lets gzread make, unused, the `calls` reads of a piece that were
	// answered without it, so the gzFile stands where it would have stood.
	// False where one of them does not come back as the piece.
	bool gz_catch_up(uint32 calls, uint32 piece, bool all_whole)
	{
		std::vector<uint8> scratch(piece);
		for(uint32 k = 0; k < calls; k++) {
			const int r = gzread(gzfp, scratch.data(), piece);
			if(all_whole && r != (int)piece) {
				return false;
			}
		}
		return true;
	}

	// Lets libbz2 deliver, unused, what was handed on without it, in calls
	// of `chunk` bytes as the buffered reader makes them, so that it stands
	// where it would have stood. False on an error (in `status`).
	bool bz_catch_up(int &status, uint8 *scratch, uint32 chunk)
	{
		while(bz_out < bz_at) {
			const uint64 left = bz_at - bz_out;
			const int n = left < chunk ? (int)left : (int)chunk;
			const int got = BZ2_bzRead(&status, bzfp, scratch, n);
			if(status != BZ_OK || got != n) {
				return false;
			}
			bz_out += (uint64)n;
		}
		return true;
	}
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


// The buffers travel between the caller's thread and the background thread
// in both directions through two lists: `queue`, the buffers handed over in
// the order of the data (reading: filled for the reader; saving: full, to
// be written by the thread), and `spare`, those given back to the side that
// fills them (reading: the thread; saving: the writer), taken last in,
// first out so the most recently used memory comes first. Each buffer is in
// one list or with one side; nobody waits while the list it takes from has
// an entry, so the thread runs ahead (or behind) by up to
// QUEUE_BUFFERS - 1 buffers with no meeting per buffer.
static_assert(loadsave_t::QUEUE_BUFFERS >= 2, "the caller and the thread need a buffer each");

struct loadsave_t::buffer_sync_t
{
	pthread_mutex_t mutex;            // everything below, positions, lengths, libbz2 status, end flag
	pthread_cond_t handed;            // the queue got a buffer, a buffer grew, or stop
	pthread_cond_t given_back;        // the spares got a buffer, or stop
	uint32 queue[QUEUE_BUFFERS];
	uint32 queue_head = 0;
	uint32 queue_count = 0;
	uint32 spare[QUEUE_BUFFERS];
	uint32 spare_count = 0;
	// Each buffer's bytes filled so far and whether its filling is over
	// (full, the end of the data or an error). Only the thread raises them,
	// piece by piece; the reader clears them as it gives a buffer back and
	// takes its own copy into buf_len.
	uint32 filled[QUEUE_BUFFERS] = {};
	bool complete[QUEUE_BUFFERS] = {};
	bool stop = false;                // reading: the reader is done; saving: the last buffer is queued
	pthread_t thread;
	size_t block_size = 0;            // the buffers' block, from ls_buf[0]

	void push_queue(uint32 i) { queue[(queue_head + queue_count++) % QUEUE_BUFFERS] = i; }
	uint32 pop_queue()
	{
		const uint32 i = queue[queue_head];
		queue_head = (queue_head + 1) % QUEUE_BUFFERS;
		queue_count--;
		return i;
	}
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
// Reading through zlib, its input buffer is smaller: zlib inflates a read of
// at least twice this straight into the caller's memory, so the buffered
// reader's pieces (FILL_PIECE) are not copied once more.
const unsigned GZ_READ_BUFFER_SIZE = 64 * 1024;
// The background thread inflates a buffer in pieces of this size and shows
// each to the reader as it is done, so the reader works on a buffer while
// the rest of it is inflated and waits only where it catches up.
const uint32 FILL_PIECE = 128 * 1024;
static_assert(FILL_PIECE >= 2 * GZ_READ_BUFFER_SIZE, "a piece must be inflated in place");
static_assert(loadsave_t::BUFFER_SIZE % FILL_PIECE == 0, "a buffer is whole pieces");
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

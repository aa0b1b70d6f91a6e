// Reading a bzip2 savegame on several threads: its blocks are found by their
// start marks and decompressed in parallel, each as a stream of its own. A
// buffer is handed out only where the one-thread reader would hand out the
// very same bytes without an error; anything else goes back to that reader.

#include "loadsave_internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace loadsave_detail {

namespace {

// The marks of a block's start and of the stream's end, 48 bits each at any
// bit offset; the end mark is followed by the 32-bit check of the stream.
constexpr uint64 BLOCK_MARK = 0x314159265359ull;
constexpr uint64 END_MARK = 0x177245385090ull;
constexpr uint64 MARK_MASK = (1ull << 48) - 1;

// Bytes read from the file at a time.
constexpr size_t READ_CHUNK = 256 * 1024;
// A block of the largest size compresses to a little over 900 000 bytes at
// worst; a stretch without a mark much longer than that is no clean split.
constexpr size_t MAX_BLOCK_BYTES = 2 * 1024 * 1024;
// Content decompressed ahead of the reader, beyond the blocks in work.
constexpr size_t MAX_AHEAD_BYTES = 64 * 1024 * 1024;

// For each value of the byte after the one a mark starts in: bit s when the
// block mark starting at bit s of the byte before gives that value there,
// bit 8 + s the same for the end mark. Every mark passes this filter.
struct mark_filter_t
{
	uint16 at[256] = {};
	constexpr mark_filter_t()
	{
		for(int s = 0; s < 8; s++) {
			at[(BLOCK_MARK >> (32 + s)) & 0xFF] |= (uint16)(1u << s);
			at[(END_MARK >> (32 + s)) & 0xFF] |= (uint16)(1u << (8 + s));
		}
	}
};
constexpr mark_filter_t MARK_FILTER;

uint64 big_endian64(const uint8 *p)
{
	uint64 v = 0;
	for(int i = 0; i < 8; i++) {
		v = (v << 8) | p[i];
	}
	return v;
}

// `n` bits of `src` from bit `at` (most significant first).
uint64 bits_at(const uint8 *src, uint64 at, unsigned n)
{
	uint64 v = 0;
	for(unsigned i = 0; i < n; i++) {
		const uint64 b = at + i;
		v = (v << 1) | ((src[b >> 3] >> (7 - (b & 7))) & 1);
	}
	return v;
}

// Appends bits to a byte array, most significant first.
struct bit_writer_t
{
	uint8 *out;
	uint64 at;
	void put(uint64 value, unsigned n)
	{
		for(unsigned i = n; i-- > 0;) {
			const uint64 b = at++;
			const uint8 bit = (uint8)(1u << (7 - (b & 7)));
			if((value >> i) & 1) {
				out[b >> 3] |= bit;
			}
			else {
				out[b >> 3] &= (uint8)~bit;
			}
		}
	}
};

} // namespace


// A worker's memory for libbz2: the decompressor's state and tables are
// taken again for every block, so the pieces are kept from one block to the
// next instead of fresh pages every time.
struct bz_memory_t
{
	static constexpr int PIECES = 4;
	void *piece[PIECES] = {};
	size_t size[PIECES] = {};
	bool in_use[PIECES] = {};

	~bz_memory_t()
	{
		for(void *p : piece) {
			free(p);
		}
	}
	static void *take(void *self, int items, int item_size)
	{
		bz_memory_t *m = static_cast<bz_memory_t *>(self);
		const size_t n = (size_t)items * (size_t)item_size;
		int empty = -1;
		for(int i = 0; i < PIECES; i++) {
			if(!m->in_use[i] && m->piece[i] && m->size[i] == n) {
				m->in_use[i] = true;
				return m->piece[i];
			}
			if(!m->in_use[i] && empty < 0) {
				empty = i;
			}
		}
		void *p = malloc(n);
		if(p && empty >= 0) {
			free(m->piece[empty]);
			m->piece[empty] = p;
			m->size[empty] = n;
			m->in_use[empty] = true;
		}
		return p;
	}
	static void give_back(void *self, void *p)
	{
		bz_memory_t *m = static_cast<bz_memory_t *>(self);
		for(int i = 0; i < PIECES; i++) {
			if(m->piece[i] == p) {
				m->in_use[i] = false;
				return;
			}
		}
		free(p);
	}
};


struct bz_blocks_t::block_t
{
	// The block as a one-block stream: the file's stream header, the
	// block's bits, the end mark and, as the stream's check, the block's
	// own check (a stream of one block checks to its block's check).
	std::vector<uint8> packed;
	// The content once decompressed: `size` valid bytes of `cap`.
	std::unique_ptr<uint8[]> out;
	size_t size = 0;
	size_t cap = 0;
	enum state_t { WAITING, WORKING, GOOD, BAD } state = WAITING;
};


bz_blocks_t::bz_blocks_t(int file, uint64 start_at, unsigned threads) :
	fdn(file),
	pos(start_at)
{
	in.resize(READ_CHUNK + 16);
	if(!read_more() || in_len < 4 || in[0] != 'B' || in[1] != 'Z' || in[2] != 'h' || in[3] < '1' || in[3] > '9') {
		return;
	}
	level = in[3];
	// The first block starts right after the stream header.
	if(in_len < 10 || (big_endian64(in.data() + 4) >> 16) != BLOCK_MARK) {
		return;
	}
	block_start = 32;
	// Without a worker libbz2 alone reads, as with one thread.
	for(unsigned i = 0; i < threads; i++) {
		try {
			workers.emplace_back([this] { work(); });
		}
		catch(const std::system_error &) {
			break;
		}
	}
	usable = !workers.empty();
}


bz_blocks_t::~bz_blocks_t()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		stopping = true;
	}
	job_ready.notify_all();
	for(std::thread &t : workers) {
		t.join();
	}
	for(block_t *b : blocks) {
		delete b;
	}
}


bool bz_blocks_t::read_more()
{
	if(at_eof) {
		return false;
	}
	// Keep the current block's bytes only.
	const size_t keep_from = (size_t)(block_start >> 3) - (size_t)(in_base_bits >> 3);
	if(keep_from > 0) {
		memmove(in.data(), in.data() + keep_from, in_len - keep_from);
		in_len -= keep_from;
		in_base_bits += (uint64)keep_from * 8;
		scan_byte = scan_byte > keep_from ? scan_byte - keep_from : 0;
	}
	if(in.size() < in_len + READ_CHUNK + 16) {
		in.resize(in_len + READ_CHUNK + 16);
	}
	ssize_t got;
	do {
		got = pread(fdn, in.data() + in_len, READ_CHUNK, (off_t)(in_base_bits / 8 + in_len));
	} while(got < 0 && errno == EINTR);
	if(got < 0) {
		read_failed = true;
		return false;
	}
	if(got == 0) {
		at_eof = true;
		return false;
	}
	in_len += (size_t)got;
	// Readable zeros past the data, so a mark test never reads beyond.
	memset(in.data() + in_len, 0, 16);
	return true;
}


bool bz_blocks_t::find_mark(uint64 &mark_at, bool &is_end)
{
	for(;;) {
		const uint8 *b = in.data();
		// A mark needs at most the seven bytes from the one it starts in.
		while(scan_byte + 8 <= in_len) {
			const size_t i = scan_byte;
			uint16 cand = MARK_FILTER.at[b[i + 1]];
			if(cand) {
				const uint64 w = big_endian64(b + i);
				for(int s = 0; s < 8; s++) {
					const uint64 bit = in_base_bits + (uint64)i * 8 + (uint64)s;
					if(bit < scan_from) {
						continue;
					}
					const uint64 v = (w >> (16 - s)) & MARK_MASK;
					if(((cand >> s) & 1) && v == BLOCK_MARK) {
						mark_at = bit;
						is_end = false;
						scan_byte = i;
						return true;
					}
					if(((cand >> (8 + s)) & 1) && v == END_MARK) {
						mark_at = bit;
						is_end = true;
						scan_byte = i;
						return true;
					}
				}
			}
			scan_byte++;
		}
		if(in_len - (size_t)((block_start - in_base_bits) >> 3) > MAX_BLOCK_BYTES || !read_more()) {
			return false;
		}
	}
}


bool bz_blocks_t::scan_block()
{
	// The next mark after the current block's header.
	scan_from = block_start + 80;
	uint64 next = 0;
	bool is_end = false;
	if(!find_mark(next, is_end)) {
		return false;
	}
	// An end mark is followed by the stream's check.
	while(is_end && in_base_bits + (uint64)in_len * 8 < next + 80) {
		if(!read_more()) {
			return false;
		}
	}
	const uint8 *src = in.data();
	const uint64 from = block_start - in_base_bits;
	const uint64 bits = next - block_start;
	const uint32 crc = (uint32)bits_at(src, from + 48, 32);

	block_t *blk = new_block();
	const size_t total_bits = 32 + (size_t)bits + 48 + 32;
	blk->packed.assign((total_bits + 7) / 8, 0);
	uint8 *out = blk->packed.data();
	out[0] = 'B';
	out[1] = 'Z';
	out[2] = 'h';
	out[3] = level;
	// The block's bits from a byte boundary on; the last byte's surplus
	// bits are overwritten by the end mark below.
	const size_t first = (size_t)(from >> 3);
	const unsigned shift = (unsigned)(from & 7);
	const size_t body = ((size_t)bits + 7) / 8;
	for(size_t k = 0; k < body; k++) {
		out[4 + k] = shift == 0 ? src[first + k] : (uint8)((src[first + k] << shift) | (src[first + k + 1] >> (8 - shift)));
	}
	bit_writer_t w{ out, 32 + bits };
	w.put(END_MARK, 48);
	w.put(crc, 32);
	w.put(0, (unsigned)(blk->packed.size() * 8 - w.at));
	combined = ((combined << 1) | (combined >> 31)) ^ crc;

	if(is_end) {
		const uint32 stored = (uint32)bits_at(src, next - in_base_bits + 48, 32);
		scan_done = true;
		scan_failed = stored != combined;
	}
	else {
		block_start = next;
	}
	{
		std::lock_guard<std::mutex> lock(mutex);
		blocks.push_back(blk);
		jobs.push_back(blk);
	}
	job_ready.notify_one();
	return true;
}


bz_blocks_t::block_t *bz_blocks_t::new_block()
{
	std::lock_guard<std::mutex> lock(mutex);
	block_t *b;
	if(!spare.empty()) {
		b = spare.back().release();
		spare.pop_back();
	}
	else {
		b = new block_t;
	}
	b->size = 0;
	b->state = block_t::WAITING;
	return b;
}


void bz_blocks_t::work()
{
	bz_memory_t memory;
	std::unique_lock<std::mutex> lock(mutex);
	for(;;) {
		job_ready.wait(lock, [this] { return stopping || !jobs.empty(); });
		if(stopping) {
			return;
		}
		block_t *b = jobs.front();
		jobs.pop_front();
		b->state = block_t::WORKING;
		lock.unlock();
		const bool good = decompress(*b, memory);
		lock.lock();
		b->state = good ? block_t::GOOD : block_t::BAD;
		block_done.notify_all();
	}
}


bool bz_blocks_t::decompress(block_t &b, bz_memory_t &memory) const
{
	bz_stream z{};
	z.bzalloc = bz_memory_t::take;
	z.bzfree = bz_memory_t::give_back;
	z.opaque = &memory;
	if(BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK) {
		return false;
	}
	if(b.cap == 0) {
		// Most blocks of a savegame give between one and two times the
		// block size.
		b.cap = (size_t)(level - '0') * 200000;
		b.out.reset(new uint8[b.cap]);
	}
	z.next_in = reinterpret_cast<char *>(b.packed.data());
	z.avail_in = (unsigned)b.packed.size();
	b.size = 0;
	int r;
	for(;;) {
		z.next_out = reinterpret_cast<char *>(b.out.get() + b.size);
		z.avail_out = (unsigned)(b.cap - b.size);
		r = BZ2_bzDecompress(&z);
		b.size = b.cap - z.avail_out;
		if(r != BZ_OK) {
			break;
		}
		if(z.avail_out == 0) {
			// A block gives at most about 51 times its size; the same bound
			// for a damaged one keeps the memory bounded.
			if(b.cap >= (size_t)(level - '0') * 100000 * 52) {
				r = BZ_DATA_ERROR;
				break;
			}
			std::unique_ptr<uint8[]> more(new uint8[b.cap * 2]);
			memcpy(more.get(), b.out.get(), b.size);
			b.out = std::move(more);
			b.cap *= 2;
		}
		else if(z.avail_in == 0) {
			// It wants more than the block: no clean split.
			break;
		}
	}
	BZ2_bzDecompressEnd(&z);
	// The stream of one block ends exactly where its bits do.
	return r == BZ_STREAM_END && z.avail_in == 0;
}


int bz_blocks_t::read(uint8 *out, uint32 len, bool &end)
{
	end = false;
	std::unique_lock<std::mutex> lock(mutex);
	for(;;) {
		// The good blocks in order from the first undelivered one, and what
		// follows them.
		uint64 covered = head_start;
		size_t k = 0;
		size_t ahead = 0;
		size_t working = 0;
		for(const block_t *b : blocks) {
			if(b->state != block_t::GOOD) {
				working += b->state != block_t::BAD;
				continue;
			}
			ahead += b->size;
		}
		while(k < blocks.size() && blocks[k]->state == block_t::GOOD) {
			covered += blocks[k]->size;
			k++;
		}
		const bool more_blocks = k < blocks.size();
		// The one-thread reader's call for these bytes decodes every block
		// that starts within them or right at their end, and checks the
		// stream's end where they reach it: all of it must be good.
		if(covered > pos + len || (!more_blocks && scan_done && !scan_failed)) {
			const size_t n = (size_t)(covered - pos < len ? covered - pos : len);
			deliver(out, n);
			end = covered == pos && !more_blocks && scan_done;
			return (int)n;
		}
		if(more_blocks ? blocks[k]->state == block_t::BAD : scan_done || !usable) {
			return -1;
		}
		// More blocks are scanned (on this thread) while there is room ahead;
		// with none at work the next one is scanned whatever the room.
		if(!more_blocks || (!scan_done && working < workers.size() + 1 && ahead < MAX_AHEAD_BYTES)) {
			if(!scan_done && usable) {
				lock.unlock();
				const bool scanned = scan_block();
				lock.lock();
				if(!scanned) {
					usable = false;
				}
				continue;
			}
		}
		block_done.wait(lock);
	}
}


void bz_blocks_t::deliver(uint8 *out, size_t n)
{
	// Called with the lock held; the blocks handed out are good and no
	// worker touches them. Blocks wholly before `pos` (the content the
	// one-thread reader delivered before) are dropped on the way.
	size_t done = 0;
	while(!blocks.empty() && blocks.front()->state == block_t::GOOD) {
		block_t *b = blocks.front();
		if(head_start + b->size <= pos) {
			head_start += b->size;
			blocks.pop_front();
			spare.emplace_back(b);
			continue;
		}
		if(done == n) {
			break;
		}
		const size_t off = (size_t)(pos - head_start);
		const size_t take = b->size - off < n - done ? b->size - off : n - done;
		memcpy(out + done, b->out.get() + off, take);
		done += take;
		pos += take;
	}
}

} // namespace loadsave_detail

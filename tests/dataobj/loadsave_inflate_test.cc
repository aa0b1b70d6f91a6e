// The gzip reader's DEFLATE decoder against zlib's inflate: every valid
// stream byte for byte as zlib makes it, in calls of any size and with the
// input arriving in any steps; every faulty stream refused in the call
// zlib refuses it in or earlier, never later.

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "dataobj/loadsave_internal.h"

using loadsave_detail::deflate_decoder_t;

namespace {

// What a run of calls gave: the bytes, and the call that refused the
// stream (-1: it ended well).
struct run_t
{
	std::string out;
	int refused_at = -1;
	uint64 used = 0;   // the input the stream took, where it ended well
};

// zlib's raw inflate holding the whole input, which reaches farthest.
run_t zlib_run(const std::string &raw, size_t call)
{
	run_t r;
	z_stream z{};
	EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
	z.next_in = (Bytef *)raw.data();
	z.avail_in = (uInt)raw.size();
	std::vector<uint8> buf(call);
	for(int i = 0;; i++) {
		z.next_out = buf.data();
		z.avail_out = (uInt)call;
		const int ret = inflate(&z, Z_NO_FLUSH);
		const size_t made = call - z.avail_out;
		r.out.append((const char *)buf.data(), made);
		if(ret == Z_STREAM_END) {
			r.used = z.total_in;
			break;
		}
		if((ret != Z_OK && ret != Z_BUF_ERROR) || (made < call && z.avail_in == 0) || (ret == Z_BUF_ERROR && made == 0)) {
			r.refused_at = i;
			break;
		}
	}
	inflateEnd(&z);
	return r;
}

struct memory_source_t
{
	const std::string *bytes;
	size_t at;
	size_t step;
};

long from_memory(void *ctx, uint8 *dst, size_t n)
{
	memory_source_t *m = (memory_source_t *)ctx;
	size_t k = m->bytes->size() - m->at;
	k = k < n ? k : n;
	k = k < m->step ? k : m->step;
	memcpy(dst, m->bytes->data() + m->at, k);
	m->at += k;
	return (long)k;
}

run_t own_run(const std::string &raw, size_t call, size_t feed = ~(size_t)0)
{
	run_t r;
	memory_source_t m{ &raw, 0, feed };
	deflate_decoder_t dec(&from_memory, &m);
	std::vector<uint8> buf(call);
	for(int i = 0;; i++) {
		const int got = dec.decode(buf.data(), (uint32)call);
		if(got < 0) {
			r.refused_at = i;
			break;
		}
		r.out.append((const char *)buf.data(), (size_t)got);
		if(dec.finished()) {
			r.used = dec.used_bytes();
			break;
		}
		EXPECT_EQ((size_t)got, call) << "short of the end";
		if((size_t)got != call) {
			break;
		}
	}
	return r;
}

std::string deflate_raw(const std::string &data, int level, int strategy, int window_bits, size_t flush_every = 0, int flush = Z_NO_FLUSH)
{
	z_stream z{};
	EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -window_bits, 8, strategy), Z_OK);
	std::string out(deflateBound(&z, (uLong)data.size()) + 64 + (flush_every ? data.size() / flush_every * 16 : 0), '\0');
	z.next_out = (Bytef *)out.data();
	z.avail_out = (uInt)out.size();
	size_t at = 0;
	const size_t part = flush_every ? flush_every : data.size();
	do {
		const size_t n = data.size() - at < part ? data.size() - at : part;
		z.next_in = (Bytef *)data.data() + at;
		z.avail_in = (uInt)n;
		at += n;
		const int ret = deflate(&z, at == data.size() ? Z_FINISH : flush);
		EXPECT_TRUE(ret == Z_OK || ret == Z_STREAM_END);
	} while(at < data.size());
	out.resize(out.size() - z.avail_out);
	deflateEnd(&z);
	return out;
}

std::string random_bytes(size_t n, uint32 seed)
{
	std::mt19937 rng(seed);
	std::string s(n, '\0');
	for(char &c : s) {
		c = (char)(rng() & 0xff);
	}
	return s;
}

std::string repetitive_bytes(size_t n, uint32 seed)
{
	// Runs of one byte and short periods (distances 1 to 15 and a few
	// far ones), the copies' every case.
	std::mt19937 rng(seed);
	std::string s;
	while(s.size() < n) {
		const unsigned kind = rng() % 4;
		const size_t len = 3 + rng() % 600;
		if(kind == 0 || s.size() < 40) {
			s.append(len, (char)(rng() & 0xff));
		}
		else {
			const size_t d = kind == 1 ? 1 + rng() % 15 : kind == 2 ? 16 + rng() % 40 : 1 + rng() % (s.size() < 32768 ? s.size() : 32768);
			const size_t from = s.size() - (d < s.size() ? d : s.size());
			for(size_t i = 0; i < len; i++) {
				s.push_back(s[from + i]);
			}
		}
	}
	s.resize(n);
	return s;
}

std::string world_bytes(size_t n, uint32 seed)
{
	// Squares of a map as records: heights that change slowly, a few kinds
	// of ground, objects now and then, counters that grow.
	std::mt19937 rng(seed);
	std::string s;
	int height = 4;
	uint32 serial = 1000;
	while(s.size() < n) {
		if(rng() % 8 == 0) {
			height += (int)(rng() % 3) - 1;
		}
		const uint8 kind = (uint8)(rng() % 5 == 0 ? 2 + rng() % 3 : 1);
		s.push_back((char)height);
		s.push_back((char)kind);
		const unsigned objects = rng() % 7 == 0 ? 1 + rng() % 3 : 0;
		s.push_back((char)objects);
		for(unsigned i = 0; i < objects; i++) {
			const uint32 v = serial++;
			s.append((const char *)&v, 4);
			s.push_back((char)(rng() % 40));
		}
	}
	s.resize(n);
	return s;
}

// Raw DEFLATE by hand: bits from the lowest, Huffman codes from their top.
struct bits_t
{
	std::string bytes;
	unsigned used = 8;

	void bit(unsigned b)
	{
		if(used == 8) {
			bytes.push_back(0);
			used = 0;
		}
		bytes.back() = (char)(bytes.back() | (b & 1) << used);
		used++;
	}
	void put(uint32 v, unsigned n)
	{
		for(unsigned i = 0; i < n; i++) {
			bit(v >> i);
		}
	}
	void code(uint32 c, unsigned len)
	{
		for(unsigned i = len; i-- > 0;) {
			bit(c >> i);
		}
	}
	void align() { used = 8; }
	void stored(bool final, const std::string &data, uint32 nlen_xor = 0xffff)
	{
		put(final, 1);
		put(0, 2);
		align();
		put((uint32)data.size(), 16);
		put(((uint32)data.size() ^ nlen_xor) & 0xffff, 16);
		bytes += data;
	}
};

// The canonical codes of a set of lengths (also of a faulty set).
std::vector<uint32> codes_of(const std::vector<uint8> &lens)
{
	unsigned count[16] = { 0 };
	for(uint8 l : lens) {
		count[l]++;
	}
	count[0] = 0;
	uint32 next[16] = { 0 };
	uint32 c = 0;
	for(unsigned l = 1; l < 16; l++) {
		c = (c + count[l - 1]) << 1;
		next[l] = c;
	}
	std::vector<uint32> codes(lens.size());
	for(size_t s = 0; s < lens.size(); s++) {
		if(lens[s]) {
			codes[s] = next[lens[s]]++;
		}
	}
	return codes;
}

// A code-length code for 0 to 18, complete: 0-3 in 4 bits, 4-15 in 5,
// the repeats in 3.
std::vector<uint8> usual_cl()
{
	std::vector<uint8> cl(19, 5);
	for(int i = 0; i < 4; i++) {
		cl[i] = 4;
	}
	cl[16] = cl[17] = cl[18] = 3;
	return cl;
}

const uint8 CL_ORDER[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

// A dynamic block's header from its parts as given, faulty or not; the
// code lengths as code-length symbols with their extra bits.
struct dynamic_t
{
	unsigned nlit = 257;
	unsigned ndist = 1;
	std::vector<uint8> cl = usual_cl();
	unsigned ncl = 19;
	std::vector<std::pair<unsigned, unsigned>> seq;
	std::vector<uint8> lit;   // the lengths the symbols give, for the body
	std::vector<uint8> dist;

	// Every length as its own symbol.
	void plain(const std::vector<uint8> &l, const std::vector<uint8> &d)
	{
		nlit = (unsigned)l.size();
		ndist = (unsigned)d.size();
		for(uint8 x : l) {
			seq.push_back({ x, 0 });
		}
		for(uint8 x : d) {
			seq.push_back({ x, 0 });
		}
		lit = l;
		dist = d;
	}
	void write(bits_t &w, bool final) const
	{
		w.put(final, 1);
		w.put(2, 2);
		w.put(nlit - 257, 5);
		w.put(ndist - 1, 5);
		w.put(ncl - 4, 4);
		for(unsigned i = 0; i < ncl; i++) {
			w.put(cl[CL_ORDER[i]], 3);
		}
		const std::vector<uint32> c = codes_of(cl);
		for(const auto &s : seq) {
			w.code(c[s.first], cl[s.first]);
			if(s.first == 16) {
				w.put(s.second, 2);
			}
			else if(s.first == 17) {
				w.put(s.second, 3);
			}
			else if(s.first == 18) {
				w.put(s.second, 7);
			}
		}
	}
	void sym(bits_t &w, unsigned s) const
	{
		const std::vector<uint32> c = codes_of(lit);
		w.code(c[s], lit[s]);
	}
	void dsym(bits_t &w, unsigned s) const
	{
		const std::vector<uint32> c = codes_of(dist);
		w.code(c[s], dist[s]);
	}
};

// A complete literal/length code of `nlit` symbols in 8 and 9 bits:
// 2 * n8 + n9 = 512 with n8 + n9 = nlit.
std::vector<uint8> full_lit(unsigned nlit = 286)
{
	std::vector<uint8> l(nlit, 9);
	for(unsigned i = 0; i < 512 - nlit; i++) {
		l[i] = 8;
	}
	return l;
}

std::string prefix_data()
{
	return repetitive_bytes(300, 5);
}

void fixed_literal(bits_t &w, unsigned v)
{
	if(v < 144) {
		w.code(0x30 + v, 8);
	}
	else {
		w.code(0x190 + v - 144, 9);
	}
}

void fixed_length(bits_t &w, unsigned code)
{
	if(code < 280) {
		w.code(code - 256, 7);
	}
	else {
		w.code(0xc0 + code - 280, 8);
	}
}

// After a header zlib refuses, a body a lenient decoder would take: a
// literal and the block's end, where the lengths give them codes.
void body(const dynamic_t &d, bits_t &w)
{
	if(d.lit.size() > 256 && d.lit['x'] > 0) {
		d.sym(w, 'x');
	}
	if(d.lit.size() > 256 && d.lit[256] > 0) {
		d.sym(w, 256);
	}
	w.put(0, 16);
}

struct hand_case_t
{
	const char *what;
	bool valid;
	std::string raw;
};

std::vector<hand_case_t> hand_cases()
{
	std::vector<hand_case_t> cases;
	const std::string pre = prefix_data();
	auto add = [&](const char *what, bool valid, const std::function<void(bits_t &)> &body) {
		bits_t w;
		w.stored(false, pre);
		body(w);
		cases.push_back({ what, valid, w.bytes });
	};
	// Refused by zlib.
	add("block type 3", false, [](bits_t &w) { w.put(1, 1); w.put(3, 2); w.put(0, 16); });
	add("a stored block's length against its complement", false, [](bits_t &w) { w.stored(true, "abcde", 0xfffe); });
	add("287 literal/length codes", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(287), { 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	add("31 distance codes", false, [](bits_t &w) {
		dynamic_t d;
		std::vector<uint8> dl(31, 5);
		dl[30] = 4;
		d.plain(full_lit(), dl);
		d.write(w, true);
		body(d, w);
	});
	add("an over-subscribed code-length code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 1 });
		d.cl[16] = d.cl[17] = d.cl[18] = 2;
		d.write(w, true);
		body(d, w);
	});
	add("an incomplete code-length code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 1 });
		d.cl[16] = d.cl[17] = 3;
		d.cl[18] = 0;
		d.write(w, true);
		body(d, w);
	});
	add("a code-length code of one code", false, [](bits_t &w) {
		dynamic_t d;
		d.cl = std::vector<uint8>(19, 0);
		d.cl[9] = 1;
		d.plain(std::vector<uint8>(257, 9), { 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	add("an over-subscribed literal/length code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(std::vector<uint8>(286, 8), { 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	add("an incomplete literal/length code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(std::vector<uint8>(257, 9), { 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	add("an over-subscribed distance code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	add("an incomplete distance code", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 2 });
		d.write(w, true);
		body(d, w);
	});
	add("a repeat with no length before it", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 1 });
		d.seq.insert(d.seq.begin(), { 16, 0 });
		d.write(w, true);
		body(d, w);
	});
	add("a repeat past the count", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1, 1 });
		d.seq.back() = { 16, 0 };
		d.write(w, true);
		body(d, w);
	});
	add("no code for the end of the block", false, [](bits_t &w) {
		dynamic_t d;
		std::vector<uint8> l = full_lit();
		l[256] = 0;
		l[257] = 8;
		d.plain(l, { 1, 1 });
		d.write(w, true);
		body(d, w);
	});
	for(unsigned code : { 286u, 287u }) {
		add(code == 286 ? "the fixed code 286" : "the fixed code 287", false, [code](bits_t &w) {
			w.put(1, 1);
			w.put(1, 2);
			fixed_literal(w, 'a');
			fixed_length(w, code);
			w.put(0, 16);
		});
	}
	for(unsigned code : { 30u, 31u }) {
		add(code == 30 ? "the fixed distance 30" : "the fixed distance 31", false, [code](bits_t &w) {
			w.put(1, 1);
			w.put(1, 2);
			fixed_literal(w, 'a');
			fixed_length(w, 257);
			w.code(code, 5);
			w.put(0, 16);
		});
	}
	add("the unused code of a one-code literal/length set", false, [](bits_t &w) {
		dynamic_t d;
		std::vector<uint8> l(257, 0);
		l[256] = 1;
		d.plain(l, { 1, 1 });
		d.write(w, true);
		w.bit(1);
		w.put(0, 16);
	});
	add("the unused code of a one-code distance set", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1 });
		d.write(w, true);
		d.sym(w, 'x');
		d.sym(w, 257);
		w.bit(1);
		d.sym(w, 256);
		w.put(0, 16);
	});
	add("a match with no distance codes", false, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 0 });
		d.write(w, true);
		d.sym(w, 'x');
		d.sym(w, 257);
		w.put(0, 16);
	});
	add("a distance one farther back than the bytes made", false, [](bits_t &w) {
		w.put(1, 1);
		w.put(1, 2);
		fixed_length(w, 257);
		// Distance 301: code 16 (257) with 7 extra bits, 44.
		w.code(16, 5);
		w.put(44, 7);
		w.put(0, 16);
	});
	add("a distance of 32768 after 301 bytes", false, [](bits_t &w) {
		w.put(1, 1);
		w.put(1, 2);
		fixed_literal(w, 'q');
		fixed_length(w, 285);
		w.code(29, 5);
		w.put(8191, 13);
		w.put(0, 16);
	});
	// Taken by zlib.
	add("a distance exactly as far back as the bytes made", true, [](bits_t &w) {
		w.put(1, 1);
		w.put(1, 2);
		fixed_length(w, 257);
		w.code(16, 5);
		w.put(43, 7);
		fixed_length(w, 256);
	});
	add("a one-code distance set", true, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 1 });
		d.write(w, true);
		d.sym(w, 'x');
		d.sym(w, 260);
		d.dsym(w, 0);
		d.sym(w, 256);
	});
	add("no distance codes and literals only", true, [](bits_t &w) {
		dynamic_t d;
		d.plain(full_lit(), { 0 });
		d.write(w, true);
		for(char c : std::string("literal")) {
			d.sym(w, (unsigned char)c);
		}
		d.sym(w, 256);
	});
	add("a block of its end only", true, [](bits_t &w) {
		dynamic_t d;
		std::vector<uint8> l(257, 0);
		l[256] = 1;
		d.plain(l, { 1, 1 });
		d.write(w, false);
		d.sym(w, 256);
		w.stored(true, "end");
	});
	add("a repeat running from the literal/length into the distance lengths", true, [](bits_t &w) {
		// The literals and the end complete in 8 and 9 bits, no lengths'
		// codes; one repeat copies the zero before it into the last
		// literal/length and the first two distance lengths.
		dynamic_t d;
		std::vector<uint8> l = full_lit(257);
		l.resize(286, 0);
		d.plain(l, { 0, 0, 1, 1 });
		d.seq.erase(d.seq.begin() + 285, d.seq.begin() + 288);
		d.seq.insert(d.seq.begin() + 285, { 16, 0 });
		d.write(w, true);
		d.sym(w, 'y');
		d.sym(w, 256);
	});
	add("empty stored blocks between blocks", true, [](bits_t &w) {
		w.stored(false, "");
		w.stored(false, "");
		w.put(0, 1);
		w.put(1, 2);
		fixed_literal(w, 'k');
		fixed_length(w, 256);
		w.stored(true, "");
	});
	add("length 258 as code 284 with its extra bits all set", true, [](bits_t &w) {
		w.put(1, 1);
		w.put(1, 2);
		fixed_length(w, 284);
		w.put(31, 5);
		w.code(0, 5);
		fixed_length(w, 256);
	});
	{
		bits_t w;
		const std::string far = repetitive_bytes(33000, 6);
		w.stored(false, far);
		w.put(1, 1);
		w.put(1, 2);
		fixed_length(w, 285);
		w.code(29, 5);
		w.put(8191, 13);
		fixed_length(w, 256);
		cases.push_back({ "the farthest distance, 32768", true, w.bytes });
	}
	return cases;
}

} // namespace


TEST(DeflateDecoder, InflatesEveryValidStreamAsZlibDoes)
{
	struct content_t
	{
		const char *what;
		std::string bytes;
	};
	const content_t contents[] = {
		{ "random", random_bytes(150000, 1) },
		{ "repetitive", repetitive_bytes(400000, 2) },
		{ "world-like", world_bytes(400000, 3) },
	};
	struct mode_t
	{
		const char *what;
		int level;
		int strategy;
		int window_bits;
		size_t flush_every;
		int flush;
	};
	const mode_t modes[] = {
		{ "level 0", 0, Z_DEFAULT_STRATEGY, 15, 0, Z_NO_FLUSH },
		{ "level 1", 1, Z_DEFAULT_STRATEGY, 15, 0, Z_NO_FLUSH },
		{ "level 6", 6, Z_DEFAULT_STRATEGY, 15, 0, Z_NO_FLUSH },
		{ "level 9", 9, Z_DEFAULT_STRATEGY, 15, 0, Z_NO_FLUSH },
		{ "filtered", 6, Z_FILTERED, 15, 0, Z_NO_FLUSH },
		{ "Huffman only", 6, Z_HUFFMAN_ONLY, 15, 0, Z_NO_FLUSH },
		{ "RLE", 6, Z_RLE, 15, 0, Z_NO_FLUSH },
		{ "fixed", 6, Z_FIXED, 15, 0, Z_NO_FLUSH },
		{ "window 9", 6, Z_DEFAULT_STRATEGY, 9, 0, Z_NO_FLUSH },
		{ "window 12", 9, Z_DEFAULT_STRATEGY, 12, 0, Z_NO_FLUSH },
		{ "window 14", 9, Z_DEFAULT_STRATEGY, 14, 0, Z_NO_FLUSH },
		// Many small blocks: empty stored ones after each flush, empty
		// fixed ones after a partial flush.
		{ "synced every 997 bytes", 6, Z_DEFAULT_STRATEGY, 15, 997, Z_SYNC_FLUSH },
		{ "partial flushes every 3001 bytes", 6, Z_DEFAULT_STRATEGY, 15, 3001, Z_PARTIAL_FLUSH },
		{ "full flushes every 50 bytes", 1, Z_DEFAULT_STRATEGY, 15, 50, Z_FULL_FLUSH },
	};
	// Calls of one size, and input in steps of one size: the fast loop's
	// margins and the history's reach meet every boundary.
	const struct { size_t call, feed; } calls[] = { { 1 << 20, ~(size_t)0 }, { 131072, 65536 }, { 4099, 13 }, { 300, 1 }, { 1, 4096 } };
	for(const content_t &c : contents) {
		for(const mode_t &m : modes) {
			const std::string raw = deflate_raw(c.bytes, m.level, m.strategy, m.window_bits, m.flush_every, m.flush);
			for(const auto &k : calls) {
				SCOPED_TRACE(std::string(c.what) + ", " + m.what + ", calls of " + std::to_string(k.call) + ", input in steps of " + std::to_string(k.feed));
				const std::string &whole = c.bytes;
				// A byte at a time only through the first part: each call
				// costs a settling and a history update.
				const std::string &use_raw = raw;
				if(k.call < 16) {
					const std::string part = whole.substr(0, 40000);
					const std::string praw = deflate_raw(part, m.level, m.strategy, m.window_bits, m.flush_every, m.flush);
					const run_t r = own_run(praw, k.call, k.feed);
					EXPECT_EQ(r.refused_at, -1);
					EXPECT_TRUE(r.out == part);
					continue;
				}
				const run_t r = own_run(use_raw, k.call, k.feed);
				EXPECT_EQ(r.refused_at, -1);
				EXPECT_EQ(r.used, use_raw.size());
				EXPECT_EQ(r.out.size(), whole.size());
				EXPECT_TRUE(r.out == whole);
			}
		}
	}
}


TEST(DeflateDecoder, RefusesEachFaultNoLaterThanZlib)
{
	// Each stream after 300 good bytes; in calls of every size, the call
	// that refuses it comes no later than zlib's (which holds all of the
	// input, so it reaches farthest), with zlib's bytes before it. A
	// stream zlib takes is taken alike.
	for(const hand_case_t &c : hand_cases()) {
		for(size_t call : { (size_t)1, (size_t)2, (size_t)299, (size_t)300, (size_t)301, (size_t)4096, (size_t)1 << 20 }) {
			for(size_t feed : { (size_t)1, ~(size_t)0 }) {
				SCOPED_TRACE(std::string(c.what) + ", calls of " + std::to_string(call) + ", input in steps of " + std::to_string(feed));
				const run_t z = zlib_run(c.raw, call);
				const run_t own = own_run(c.raw, call, feed);
				ASSERT_EQ(z.refused_at < 0, c.valid) << "zlib's verdict is not the case's";
				if(c.valid) {
					EXPECT_EQ(own.refused_at, -1);
					EXPECT_TRUE(own.out == z.out);
					EXPECT_EQ(own.used, z.used);
				}
				else {
					ASSERT_GE(own.refused_at, 0);
					EXPECT_LE(own.refused_at, z.refused_at);
					EXPECT_TRUE(z.out.compare(0, own.out.size(), own.out) == 0);
				}
			}
		}
	}
}


TEST(DeflateDecoder, DamagedStreamsAreNeverTakenWhereZlibRefuses)
{
	// A fixed batch of damaged streams (bits flipped, cut, bytes put in):
	// in every call the bytes are zlib's, and the refusal comes no later.
	const std::string data = world_bytes(120000, 9) + repetitive_bytes(60000, 10);
	const std::string raw = deflate_raw(data, 6, Z_DEFAULT_STRATEGY, 15);
	std::mt19937 rng(20270101);
	int zlib_refused = 0;
	for(int i = 0; i < 300; i++) {
		std::string bad = raw;
		const unsigned kind = rng() % 3;
		const size_t at = rng() % bad.size();
		if(kind == 0) {
			const unsigned n = 1 + rng() % 3;
			for(unsigned k = 0; k < n; k++) {
				const size_t bit = (at * 8 + rng() % 64) % (bad.size() * 8);
				bad[bit / 8] = (char)(bad[bit / 8] ^ 1 << (bit % 8));
			}
		}
		else if(kind == 1) {
			bad.resize(at);
		}
		else {
			bad.insert(at, random_bytes(1 + rng() % 4, (uint32)i));
		}
		const size_t call = rng() % 2 ? 1 + rng() % 5000 : 131072;
		SCOPED_TRACE("damage " + std::to_string(i) + " of kind " + std::to_string(kind) + " at " + std::to_string(at) + ", calls of " + std::to_string(call));
		const run_t z = zlib_run(bad, call);
		const run_t own = own_run(bad, call, rng() % 2 ? ~(size_t)0 : 1 + rng() % 100);
		if(z.refused_at >= 0) {
			zlib_refused++;
			ASSERT_GE(own.refused_at, 0);
			EXPECT_LE(own.refused_at, z.refused_at);
		}
		else {
			// A stream zlib takes whole is taken alike.
			EXPECT_EQ(own.refused_at, -1);
			EXPECT_TRUE(own.out == z.out);
			EXPECT_EQ(own.used, z.used);
		}
		EXPECT_TRUE(z.out.compare(0, own.out.size(), own.out) == 0);
	}
	// The batch is worth its name.
	EXPECT_GT(zlib_refused, 60);
}

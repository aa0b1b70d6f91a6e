// The gzip reader's DEFLATE decoder: a 64-bit bit buffer refilled eight
// bytes at a time, table-driven Huffman decoding (a primary table with
// sub-tables for the longer codes), matches copied in whole pieces where
// the room allows, and a 32 KiB history for matches that reach back into
// the output of earlier calls, which the caller has taken away.
//
// Every stream it refuses zlib's inflate refuses too, or it is stricter:
// the caller leaves anything refused here to zlib, which then decides.

#include <cstdlib>
#include <cstring>

#include "loadsave_internal.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the bit buffer's refill loads little-endian words"
#endif

namespace loadsave_detail {

namespace {

const uint32 WSIZE = 32768;
const size_t ICAP = 256 * 1024;
// The fast loop's margins: two refills of eight bytes, and two literals
// and a match of at most 258 bytes copied in pieces of 16.
const size_t IN_MARGIN = 16;
const size_t OUT_MARGIN = 2 + 258 + 16;

const unsigned LIT_ROOT = 10;
const unsigned DIST_ROOT = 8;
const unsigned CL_ROOT = 7;
// Sub-tables hold at most 2^(15 - root) entries, one per symbol at most.
const unsigned LIT_CAP = (1u << LIT_ROOT) + 288 * (1u << (15 - LIT_ROOT));
const unsigned DIST_CAP = (1u << DIST_ROOT) + 32 * (1u << (15 - DIST_ROOT));
const unsigned CL_CAP = 1u << CL_ROOT;

// An entry: bits 0-3 the code's length (all of it, also in a sub-table),
// 4-7 the extra bits after it (for a sub-table's pointer: its index bits),
// the kind, and the value in the upper half (the literal, the length's or
// distance's base, a sub-table's start).
enum : uint32 { E_LIT = 0x100, E_END = 0x200, E_SUB = 0x400, E_BAD = 0x800 };

inline uint32 entry(unsigned bits, unsigned extra, uint32 kind, uint32 value)
{
	return bits | extra << 4 | kind | value << 16;
}

const uint16 LEN_BASE[29] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
const uint8 LEN_EXTRA[29] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
const uint16 DIST_BASE[30] = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
const uint8 DIST_EXTRA[30] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
const uint8 CL_ORDER[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };

enum kind_t { CODE_LENGTHS, LIT_LENGTHS, DISTANCES };

uint32 symbol_entry(kind_t kind, unsigned sym, unsigned len)
{
	switch(kind) {
		case CODE_LENGTHS:
			return entry(len, 0, E_LIT, sym);
		case LIT_LENGTHS:
			if(sym < 256) {
				return entry(len, 0, E_LIT, sym);
			}
			if(sym == 256) {
				return entry(len, 0, E_END, 0);
			}
			if(sym < 286) {
				return entry(len, LEN_EXTRA[sym - 257], 0, LEN_BASE[sym - 257]);
			}
			// 286 and 287 exist only in the fixed code and mean nothing.
			return entry(len, 0, E_BAD, 0);
		case DISTANCES:
			if(sym < 30) {
				return entry(len, DIST_EXTRA[sym], 0, DIST_BASE[sym]);
			}
			return entry(len, 0, E_BAD, 0);
	}
	return entry(len, 0, E_BAD, 0);
}

inline uint32 reverse_bits(uint32 code, unsigned len)
{
	uint32 r = 0;
	for(unsigned i = 0; i < len; i++) {
		r = r << 1 | (code & 1);
		code >>= 1;
	}
	return r;
}

// The canonical code of `lens[0..n)` into `table`; false for a set zlib
// refuses: over-subscribed, or incomplete, which it lets pass only as a
// single code of length 1 (and for distances as no code at all). Codes
// not in an incomplete set decode as faults.
bool build_table(uint32 *table, unsigned cap, unsigned root, const uint8 *lens, unsigned n, kind_t kind)
{
	unsigned count[16] = { 0 };
	for(unsigned i = 0; i < n; i++) {
		count[lens[i]]++;
	}
	count[0] = 0;
	int left = 1;
	unsigned codes = 0;
	for(unsigned len = 1; len <= 15; len++) {
		left <<= 1;
		left -= (int)count[len];
		if(left < 0) {
			return false;
		}
		codes += count[len];
	}
	if(left > 0) {
		const bool single = codes == 1 && count[1] == 1;
		const bool none = codes == 0;
		if(kind == CODE_LENGTHS || !(single || (none && kind == DISTANCES))) {
			return false;
		}
	}
	uint32 first[16];
	uint32 code = 0;
	for(unsigned len = 1; len <= 15; len++) {
		code = (code + count[len - 1]) << 1;
		first[len] = code;
	}
	// The longest code under each root prefix sizes its sub-table.
	const uint32 root_size = 1u << root;
	const uint32 root_mask = root_size - 1;
	uint8 longest[1u << LIT_ROOT];
	memset(longest, 0, root_size);
	uint32 next[16];
	memcpy(next, first, sizeof(next));
	for(unsigned sym = 0; sym < n; sym++) {
		const unsigned len = lens[sym];
		if(len > root) {
			const uint32 prefix = reverse_bits(next[len], len) & root_mask;
			if(len > longest[prefix]) {
				longest[prefix] = (uint8)len;
			}
		}
		if(len) {
			next[len]++;
		}
	}
	for(uint32 i = 0; i < root_size; i++) {
		table[i] = entry(0, 0, E_BAD, 0);
	}
	uint32 used = root_size;
	for(uint32 prefix = 0; prefix < root_size; prefix++) {
		if(longest[prefix]) {
			const unsigned sub_bits = longest[prefix] - root;
			const uint32 size = 1u << sub_bits;
			if(used + size > cap) {
				return false;
			}
			table[prefix] = entry(root, sub_bits, E_SUB, used);
			for(uint32 i = 0; i < size; i++) {
				table[used + i] = entry(0, 0, E_BAD, 0);
			}
			used += size;
		}
	}
	memcpy(next, first, sizeof(next));
	for(unsigned sym = 0; sym < n; sym++) {
		const unsigned len = lens[sym];
		if(len == 0) {
			continue;
		}
		const uint32 rev = reverse_bits(next[len]++, len);
		const uint32 e = symbol_entry(kind, sym, len);
		if(len <= root) {
			for(uint32 i = rev; i < root_size; i += 1u << len) {
				table[i] = e;
			}
		}
		else {
			const uint32 ptr = table[rev & root_mask];
			uint32 *sub = table + (ptr >> 16);
			const uint32 size = 1u << ((ptr >> 4) & 15);
			for(uint32 i = rev >> root; i < size; i += 1u << (len - root)) {
				sub[i] = e;
			}
		}
	}
	return true;
}

inline uint32 lookup(const uint32 *table, unsigned root, uint64 bits)
{
	uint32 e = table[bits & ((1u << root) - 1)];
	if(e & E_SUB) {
		e = table[(e >> 16) + (uint32)((bits >> root) & ((1u << ((e >> 4) & 15)) - 1))];
	}
	return e;
}

} // namespace


struct deflate_decoder_t::tables_t
{
	uint32 lit[LIT_CAP];
	uint32 dist[DIST_CAP];
	uint32 cl[CL_CAP];
	uint32 fixed_lit[LIT_CAP];
	uint32 fixed_dist[DIST_CAP];
	bool fixed_built = false;
	uint8 lens[286 + 30];
	// The history: the last WSIZE bytes made end at win_end; appended to
	// and slid back by half only when full, so small calls stay cheap.
	uint8 win[2 * WSIZE];
};


deflate_decoder_t::deflate_decoder_t(source_fn source_, void *ctx_) :
	source(source_), ctx(ctx_)
{
	ibuf = (uint8 *)malloc(ICAP);
	t = (tables_t *)malloc(sizeof(tables_t));
	if(!ibuf || !t) {
		state = FAILED;
	}
	else {
		t->fixed_built = false;
	}
	ip = ibuf;
	iend = ibuf;
	lit = nullptr;
	dist = nullptr;
}


deflate_decoder_t::~deflate_decoder_t()
{
	free(ibuf);
	free(t);
}


uint64 deflate_decoder_t::used_bytes() const
{
	return in_base + (uint64)(ip - ibuf) - cnt / 8;
}


bool deflate_decoder_t::fetch()
{
	if(src_end) {
		return false;
	}
	const size_t keep = (size_t)(iend - ip);
	memmove(ibuf, ip, keep);
	in_base += (uint64)(ip - ibuf);
	ip = ibuf;
	iend = ibuf + keep;
	const long r = source(ctx, ibuf + keep, ICAP - keep);
	if(r <= 0) {
		src_end = true;
		src_bad = r < 0;
		return false;
	}
	iend += r;
	return true;
}


bool deflate_decoder_t::more_byte()
{
	if(ip == iend && !fetch()) {
		return false;
	}
	bb |= (uint64)*ip++ << cnt;
	cnt += 8;
	return true;
}


bool deflate_decoder_t::need(unsigned n)
{
	while(cnt < n) {
		if(!more_byte()) {
			return false;
		}
	}
	return true;
}


uint32 deflate_decoder_t::take(unsigned n)
{
	const uint32 v = (uint32)(bb & ((1ull << n) - 1));
	bb >>= n;
	cnt -= n;
	return v;
}


bool deflate_decoder_t::symbol(const uint32 *table, unsigned root, uint32 &e)
{
	// As many bits as the longest code, or what the input has left: the
	// bits beyond it read as zeros, and a code that needs them is a cut.
	while(cnt < 15 && more_byte()) {
	}
	e = lookup(table, root, bb);
	if((e & E_BAD) || (e & 15) > cnt) {
		return false;
	}
	take(e & 15);
	return true;
}


bool deflate_decoder_t::dynamic_tables()
{
	if(!need(14)) {
		return false;
	}
	const unsigned nlit = take(5) + 257;
	const unsigned ndist = take(5) + 1;
	const unsigned ncl = take(4) + 4;
	if(nlit > 286 || ndist > 30) {
		return false;
	}
	uint8 cl[19] = { 0 };
	for(unsigned i = 0; i < ncl; i++) {
		if(!need(3)) {
			return false;
		}
		cl[CL_ORDER[i]] = (uint8)take(3);
	}
	if(!build_table(t->cl, CL_CAP, CL_ROOT, cl, 19, CODE_LENGTHS)) {
		return false;
	}
	uint8 *lens = t->lens;
	const unsigned n = nlit + ndist;
	unsigned have = 0;
	while(have < n) {
		uint32 e;
		if(!symbol(t->cl, CL_ROOT, e)) {
			return false;
		}
		const unsigned sym = e >> 16;
		if(sym < 16) {
			lens[have++] = (uint8)sym;
			continue;
		}
		uint8 value = 0;
		unsigned repeat;
		if(sym == 16) {
			// Repeats the length before it, which may be the last of the
			// literal/length codes when the distances' begin.
			if(have == 0 || !need(2)) {
				return false;
			}
			value = lens[have - 1];
			repeat = 3 + take(2);
		}
		else if(sym == 17) {
			if(!need(3)) {
				return false;
			}
			repeat = 3 + take(3);
		}
		else {
			if(!need(7)) {
				return false;
			}
			repeat = 11 + take(7);
		}
		if(have + repeat > n) {
			return false;
		}
		memset(lens + have, value, repeat);
		have += repeat;
	}
	if(lens[256] == 0) {
		// No end for the block.
		return false;
	}
	if(!build_table(t->lit, LIT_CAP, LIT_ROOT, lens, nlit, LIT_LENGTHS) || !build_table(t->dist, DIST_CAP, DIST_ROOT, lens + nlit, ndist, DISTANCES)) {
		return false;
	}
	lit = t->lit;
	dist = t->dist;
	return true;
}


bool deflate_decoder_t::block_header()
{
	if(!need(3)) {
		return false;
	}
	last = take(1) != 0;
	const uint32 type = take(2);
	if(type == 0) {
		take(cnt & 7);
		if(!need(32)) {
			return false;
		}
		const uint32 len = take(16);
		const uint32 nlen = take(16);
		if(len != (~nlen & 0xffff)) {
			return false;
		}
		stored_left = len;
		state = STORED;
		return true;
	}
	if(type == 1) {
		if(!t->fixed_built) {
			uint8 lens[288];
			memset(lens, 8, 144);
			memset(lens + 144, 9, 112);
			memset(lens + 256, 7, 24);
			memset(lens + 280, 8, 8);
			uint8 dlens[32];
			memset(dlens, 5, 32);
			build_table(t->fixed_lit, LIT_CAP, LIT_ROOT, lens, 288, LIT_LENGTHS);
			build_table(t->fixed_dist, DIST_CAP, DIST_ROOT, dlens, 32, DISTANCES);
			t->fixed_built = true;
		}
		lit = t->fixed_lit;
		dist = t->fixed_dist;
		state = CODED;
		return true;
	}
	if(type == 2 && dynamic_tables()) {
		state = CODED;
		return true;
	}
	return false;
}


uint8 *deflate_decoder_t::copy_far(uint8 *op, uint32 len, uint32 d)
{
	// The match begins in the history (d is within the bytes made so far).
	const uint32 back = d - (uint32)(op - out_start);
	const uint8 *src = t->win + win_end - back;
	const uint32 n = len < back ? len : back;
	memcpy(op, src, n);
	op += n;
	for(uint32 i = n; i < len; i++, op++) {
		*op = op[-(ptrdiff_t)d];
	}
	return op;
}


uint8 *deflate_decoder_t::copy_near(uint8 *op, uint8 *end, uint32 &len, uint32 d)
{
	// Byte by byte within `end`; `len` keeps what is left.
	const uint32 room = (uint32)(end - op);
	uint32 n = len < room ? len : room;
	len -= n;
	const uint32 made = (uint32)(op - out_start);
	if(d > made) {
		const uint32 back = d - made;
		const uint8 *src = t->win + win_end - back;
		while(n > 0 && op - out_start < (ptrdiff_t)d) {
			*op++ = *src++;
			n--;
		}
	}
	for(; n > 0; n--, op++) {
		*op = op[-(ptrdiff_t)d];
	}
	return op;
}


int deflate_decoder_t::fast(uint8 *&opr, uint8 *end)
{
	uint8 *op = opr;
	uint64 b = bb;
	unsigned c = cnt;
	const uint8 *p = ip;
	const uint8 *const plim = iend - IN_MARGIN;
	uint8 *const olim = end - OUT_MARGIN;
	const uint32 *const L = lit;
	const uint32 *const D = dist;
	const uint64 made_before = total;
	uint8 *const base = out_start;
	int res = 0;
#define KEL_REFILL() do { uint64 w_; memcpy(&w_, p, 8); b |= w_ << c; p += (63 - c) >> 3; c |= 56; } while(0)
#define KEL_TAKE(n_) do { b >>= (n_); c -= (n_); } while(0)
	while(op <= olim && p <= plim) {
		KEL_REFILL();
		// Up to three codes on one refill: two literals take at most 30
		// bits, leaving 26 for a length code with its extra bits.
		uint32 e = lookup(L, LIT_ROOT, b);
		if(e & E_LIT) {
			KEL_TAKE(e & 15);
			*op++ = (uint8)(e >> 16);
			e = lookup(L, LIT_ROOT, b);
			if(e & E_LIT) {
				KEL_TAKE(e & 15);
				*op++ = (uint8)(e >> 16);
				e = lookup(L, LIT_ROOT, b);
				if(e & E_LIT) {
					KEL_TAKE(e & 15);
					*op++ = (uint8)(e >> 16);
					continue;
				}
			}
		}
		if(e & (E_END | E_BAD)) {
			if(e & E_BAD) {
				res = -1;
			}
			else {
				KEL_TAKE(e & 15);
				res = 1;
			}
			break;
		}
		unsigned n = e & 15;
		unsigned x = (e >> 4) & 15;
		const uint32 len = (e >> 16) + (uint32)((b >> n) & ((1ull << x) - 1));
		KEL_TAKE(n + x);
		// A distance takes at most 28 bits: after no literal, the refill
		// above still holds them.
		if(c < 28) {
			KEL_REFILL();
		}
		const uint32 de = lookup(D, DIST_ROOT, b);
		if(de & E_BAD) {
			res = -1;
			break;
		}
		n = de & 15;
		x = (de >> 4) & 15;
		const uint32 d = (de >> 16) + (uint32)((b >> n) & ((1ull << x) - 1));
		KEL_TAKE(n + x);
		const uint64 made = (uint64)(op - base);
		if(d > made) {
			if(d > made_before + made) {
				res = -1;
				break;
			}
			op = copy_far(op, len, d);
			continue;
		}
		uint8 *dst = op;
		const uint8 *src = op - d;
		uint8 *const stop = op + len;
		if(d >= 16) {
			do {
				memcpy(dst, src, 16);
				dst += 16;
				src += 16;
			} while(dst < stop);
		}
		else if(d >= 8) {
			do {
				memcpy(dst, src, 8);
				dst += 8;
				src += 8;
			} while(dst < stop);
		}
		else if(d == 1) {
			const uint64 v = (uint64)*src * 0x0101010101010101ull;
			do {
				memcpy(dst, &v, 8);
				dst += 8;
			} while(dst < stop);
		}
		else {
			// A short period: the first bytes one by one until a whole
			// number of periods of at least 8 lies behind, then 8 at a time
			// from that far back.
			const uint32 far = d * ((8 + d - 1) / d);
			uint32 i = 0;
			for(; i < far - d && i < len; i++) {
				dst[i] = src[i];
			}
			dst += i;
			while(dst < stop) {
				memcpy(dst, dst - far, 8);
				dst += 8;
			}
		}
		op = stop;
	}
#undef KEL_REFILL
#undef KEL_TAKE
	opr = op;
	bb = b;
	cnt = c;
	ip = p;
	return res;
}


int deflate_decoder_t::coded(uint8 *&op, uint8 *end)
{
	// 1 at the block's end, 0 with the output full, -1 for a fault.
	while(op < end) {
		if((size_t)(end - op) >= OUT_MARGIN) {
			if((size_t)(iend - ip) < IN_MARGIN) {
				fetch();
			}
			if((size_t)(iend - ip) >= IN_MARGIN) {
				const int r = fast(op, end);
				if(r != 0) {
					return r;
				}
				continue;
			}
		}
		uint32 e;
		if(!symbol(lit, LIT_ROOT, e)) {
			return -1;
		}
		if(e & E_LIT) {
			*op++ = (uint8)(e >> 16);
			continue;
		}
		if(e & E_END) {
			return 1;
		}
		const unsigned x = (e >> 4) & 15;
		if(!need(x)) {
			return -1;
		}
		uint32 len = (e >> 16) + take(x);
		uint32 de;
		if(!symbol(dist, DIST_ROOT, de)) {
			return -1;
		}
		const unsigned dx = (de >> 4) & 15;
		if(!need(dx)) {
			return -1;
		}
		const uint32 d = (de >> 16) + take(dx);
		if(d > total + (uint64)(op - out_start)) {
			return -1;
		}
		op = copy_near(op, end, len, d);
		if(len > 0) {
			pend_len = len;
			pend_dist = d;
			return 0;
		}
	}
	return 0;
}


bool deflate_decoder_t::settle()
{
	// With the output full: on to the next symbol that makes output,
	// through the headers and ends of blocks before it.
	if(pend_lit >= 0 || pend_len > 0) {
		return true;
	}
	while(true) {
		switch(state) {
			case DONE:
				return true;
			case HEADER:
				if(!block_header()) {
					return false;
				}
				break;
			case STORED:
				if(stored_left > 0) {
					return true;
				}
				state = last ? DONE : HEADER;
				break;
			case CODED: {
				uint32 e;
				if(!symbol(lit, LIT_ROOT, e)) {
					return false;
				}
				if(e & E_LIT) {
					pend_lit = (int)(e >> 16);
					return true;
				}
				if(e & E_END) {
					state = last ? DONE : HEADER;
					break;
				}
				const unsigned x = (e >> 4) & 15;
				if(!need(x)) {
					return false;
				}
				const uint32 len = (e >> 16) + take(x);
				uint32 de;
				if(!symbol(dist, DIST_ROOT, de)) {
					return false;
				}
				const unsigned dx = (de >> 4) & 15;
				if(!need(dx)) {
					return false;
				}
				const uint32 d = (de >> 16) + take(dx);
				// `total` already counts this call's bytes here.
				if(d > total) {
					return false;
				}
				pend_len = len;
				pend_dist = d;
				return true;
			}
			case FAILED:
				return false;
		}
	}
}


void deflate_decoder_t::keep_history(const uint8 *out, uint32 got)
{
	uint8 *win = t->win;
	if(got >= WSIZE) {
		memcpy(win, out + got - WSIZE, WSIZE);
		win_end = WSIZE;
		return;
	}
	if(win_end + got > 2 * WSIZE) {
		const uint32 keep = WSIZE - got;
		memmove(win, win + win_end - keep, keep);
		win_end = keep;
	}
	memcpy(win + win_end, out, got);
	win_end += got;
}


int deflate_decoder_t::decode(uint8 *out, uint32 len)
{
	if(state == FAILED) {
		return -1;
	}
	out_start = out;
	uint8 *op = out;
	uint8 *const end = out + len;
	bool ok = true;
	if(pend_lit >= 0 && op < end) {
		*op++ = (uint8)pend_lit;
		pend_lit = -1;
	}
	if(pend_len > 0 && op < end) {
		op = copy_near(op, end, pend_len, pend_dist);
	}
	while(ok && op < end && state != DONE) {
		switch(state) {
			case HEADER:
				ok = block_header();
				break;
			case STORED: {
				uint32 n = stored_left < (uint32)(end - op) ? stored_left : (uint32)(end - op);
				stored_left -= n;
				// The whole bytes in the bit buffer first, then the input.
				while(n > 0 && cnt >= 8) {
					*op++ = (uint8)take(8);
					n--;
				}
				if(cnt == 0) {
					bb = 0;
				}
				while(n > 0) {
					if(ip == iend && !fetch()) {
						ok = false;
						break;
					}
					const size_t k = (size_t)(iend - ip) < n ? (size_t)(iend - ip) : n;
					memcpy(op, ip, k);
					op += k;
					ip += k;
					n -= (uint32)k;
				}
				if(ok && stored_left == 0) {
					state = last ? DONE : HEADER;
				}
				break;
			}
			case CODED: {
				const int r = coded(op, end);
				if(r < 0) {
					ok = false;
				}
				else if(r > 0) {
					state = last ? DONE : HEADER;
				}
				break;
			}
			case DONE:
			case FAILED:
				break;
		}
	}
	const uint32 got = (uint32)(op - out);
	total += got;
	out_start = nullptr;
	if(ok && op == end) {
		ok = settle();
	}
	if(ok && state == DONE) {
		take(cnt & 7);
	}
	if(!ok || src_bad) {
		state = FAILED;
		return -1;
	}
	keep_history(out, got);
	return (int)got;
}

} // namespace loadsave_detail

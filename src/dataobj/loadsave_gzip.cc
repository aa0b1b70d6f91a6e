// The buffered reader's own inflate of a gzip file: zlib reads the member's
// header, our decoder (loadsave_inflate.cc) the deflate data read with
// pread, and the check sum is computed by us (several times faster than
// zlib's table code where the processor multiplies without carries),
// answering each piece only where gzread on the stream's gzFile would.

#include "loadsave.h"

#include <unistd.h>

#include <cstring>

#include "loadsave_internal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KEL_CRC_CLMUL 1
#if (defined(__GNUC__) && __GNUC__ >= 9) || (defined(__clang__) && __clang_major__ >= 8)
#define KEL_CRC_VPCLMUL 1
#endif
#endif

namespace loadsave_detail {

#ifdef KEL_CRC_CLMUL
namespace {

__attribute__((target("pclmul,sse4.1"))) uint32 crc_fold_rest(__m128i x1, const uint8 *buf, size_t len);

// The CRC-32 of gzip (reflected polynomial 0xEDB88320) folded 64 bytes at a
// time with carry-less multiplies, then reduced to 32 bits (Barrett). Works
// on the inverted register, as the table code does inside; `len` is at
// least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32 crc_fold(uint32 crc, const uint8 *buf, size_t len)
{
	alignas(16) static const uint64 k1k2[2] = { 0x0154442bd4ull, 0x01c6e41596ull };
	alignas(16) static const uint64 k3k4[2] = { 0x01751997d0ull, 0x00ccaa009eull };

	__m128i x1 = _mm_loadu_si128((const __m128i *)(buf + 0x00));
	__m128i x2 = _mm_loadu_si128((const __m128i *)(buf + 0x10));
	__m128i x3 = _mm_loadu_si128((const __m128i *)(buf + 0x20));
	__m128i x4 = _mm_loadu_si128((const __m128i *)(buf + 0x30));
	x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128((int)crc));
	__m128i x0 = _mm_load_si128((const __m128i *)k1k2);
	buf += 64;
	len -= 64;
	while(len >= 64) {
		const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
		const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
		const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
		const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
		x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
		x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
		x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
		x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
		x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128((const __m128i *)(buf + 0x00)));
		x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128((const __m128i *)(buf + 0x10)));
		x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128((const __m128i *)(buf + 0x20)));
		x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128((const __m128i *)(buf + 0x30)));
		buf += 64;
		len -= 64;
	}
	// Four lanes into one.
	x0 = _mm_load_si128((const __m128i *)k3k4);
	for(const __m128i next : { x2, x3, x4 }) {
		const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
		x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
		x1 = _mm_xor_si128(_mm_xor_si128(x1, next), x5);
	}
	return crc_fold_rest(x1, buf, len);
}

#ifdef KEL_CRC_VPCLMUL
// The same fold eight lanes wide in 256-bit registers, 128 bytes at a
// time (the constants fold by 1024 bits); `len` is at least 256 and a
// multiple of 16.
__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) uint32 crc_fold_wide(uint32 crc, const uint8 *buf, size_t len)
{
	const __m256i k = _mm256_setr_epi64x(0x01e88ef372ll, 0x014a7fe880ll, 0x01e88ef372ll, 0x014a7fe880ll);
	__m256i y1 = _mm256_loadu_si256((const __m256i *)(buf + 0x00));
	__m256i y2 = _mm256_loadu_si256((const __m256i *)(buf + 0x20));
	__m256i y3 = _mm256_loadu_si256((const __m256i *)(buf + 0x40));
	__m256i y4 = _mm256_loadu_si256((const __m256i *)(buf + 0x60));
	y1 = _mm256_xor_si256(y1, _mm256_zextsi128_si256(_mm_cvtsi32_si128((int)crc)));
	buf += 128;
	len -= 128;
	while(len >= 128) {
		y1 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(y1, k, 0x00), _mm256_clmulepi64_epi128(y1, k, 0x11)), _mm256_loadu_si256((const __m256i *)(buf + 0x00)));
		y2 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(y2, k, 0x00), _mm256_clmulepi64_epi128(y2, k, 0x11)), _mm256_loadu_si256((const __m256i *)(buf + 0x20)));
		y3 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(y3, k, 0x00), _mm256_clmulepi64_epi128(y3, k, 0x11)), _mm256_loadu_si256((const __m256i *)(buf + 0x40)));
		y4 = _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(y4, k, 0x00), _mm256_clmulepi64_epi128(y4, k, 0x11)), _mm256_loadu_si256((const __m256i *)(buf + 0x60)));
		buf += 128;
		len -= 128;
	}
	// Eight lanes into one, in their order in the file.
	alignas(16) static const uint64 k3k4[2] = { 0x01751997d0ull, 0x00ccaa009eull };
	const __m128i x0 = _mm_load_si128((const __m128i *)k3k4);
	__m128i x1 = _mm256_castsi256_si128(y1);
	for(const __m128i next : { _mm256_extracti128_si256(y1, 1), _mm256_castsi256_si128(y2), _mm256_extracti128_si256(y2, 1),
			_mm256_castsi256_si128(y3), _mm256_extracti128_si256(y3, 1), _mm256_castsi256_si128(y4), _mm256_extracti128_si256(y4, 1) }) {
		const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
		x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
		x1 = _mm_xor_si128(_mm_xor_si128(x1, next), x5);
	}
	return crc_fold_rest(x1, buf, len);
}
#endif

// The folded register `x1` with the whole 16-byte parts left, reduced to
// the sum.
__attribute__((target("pclmul,sse4.1"))) uint32 crc_fold_rest(__m128i x1, const uint8 *buf, size_t len)
{
	alignas(16) static const uint64 k3k4[2] = { 0x01751997d0ull, 0x00ccaa009eull };
	alignas(16) static const uint64 k5k0[2] = { 0x0163cd6124ull, 0 };
	alignas(16) static const uint64 poly[2] = { 0x01db710641ull, 0x01f7011641ull };
	__m128i x0 = _mm_load_si128((const __m128i *)k3k4);
	while(len >= 16) {
		const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
		x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
		x1 = _mm_xor_si128(_mm_xor_si128(x1, _mm_loadu_si128((const __m128i *)buf)), x5);
		buf += 16;
		len -= 16;
	}
	// 128 bits to 64, then to 32.
	__m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x10);
	const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
	x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x5);
	x0 = _mm_loadl_epi64((const __m128i *)k5k0);
	x5 = _mm_srli_si128(x1, 4);
	x1 = _mm_and_si128(x1, mask32);
	x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, x0, 0x00), x5);
	x0 = _mm_load_si128((const __m128i *)poly);
	x5 = _mm_and_si128(x1, mask32);
	x5 = _mm_clmulepi64_si128(x5, x0, 0x10);
	x5 = _mm_and_si128(x5, mask32);
	x5 = _mm_clmulepi64_si128(x5, x0, 0x00);
	x1 = _mm_xor_si128(x1, x5);
	return (uint32)_mm_extract_epi32(x1, 1);
}

bool have_clmul()
{
	static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
	return has;
}

#ifdef KEL_CRC_VPCLMUL
bool have_vpclmul()
{
	static const bool has = have_clmul() && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
	return has;
}
#endif

} // namespace
#endif


uint32 gzip_crc(uint32 crc, const uint8 *buf, size_t len)
{
#ifdef KEL_CRC_CLMUL
	if(len >= 64 && have_clmul()) {
		const size_t whole = len & ~(size_t)15;
#ifdef KEL_CRC_VPCLMUL
		crc = whole >= 256 && have_vpclmul() ? ~crc_fold_wide(~crc, buf, whole) : ~crc_fold(~crc, buf, whole);
#else
		crc = ~crc_fold(~crc, buf, whole);
#endif
		buf += whole;
		len -= whole;
	}
#endif
	return (uint32)crc32_z(crc, buf, len);
}


gz_inflate_t::gz_inflate_t(int file, uint64 start_at, uint32 ahead, uint32 piece_) :
	fdn(file), piece(piece_), in(GZ_READ_BUFFER_SIZE), carry(piece_)
{
	// zlib's reader fills its own buffer of twice its read buffer whenever
	// a read wants less than that; the pieces asked for are that size, so
	// with bytes of its buffer left it fills it once a piece, the piece's
	// end and the rest of the buffer: those fills are done here alike.
	if(piece != 2 * GZ_READ_BUFFER_SIZE || ahead >= piece) {
		return;
	}
	// A member header without a check of its own (which zlib checks only
	// with the sum on): zlib reads the rest of it (name, comment, extra
	// field) as it does under gzread, and stops before the first block.
	uint8 head[10];
	if(pread(fdn, head, sizeof(head), 0) != (ssize_t)sizeof(head) || head[0] != 0x1f || head[1] != 0x8b || head[2] != 8 || (head[3] & 0x02) != 0) {
		return;
	}
	if(inflateInit2(&z, 15 + 16) != Z_OK) {
		return;
	}
	started = true;
	uint8 none[1];
	while(true) {
		if(z.avail_in == 0 && (!load_chunk() || z.avail_in == 0)) {
			return;
		}
		z.next_out = none;
		z.avail_out = sizeof(none);
		const int ret = inflate(&z, Z_BLOCK);
		if(ret != Z_OK || z.total_out != 0) {
			return;
		}
		if(z.data_type & 128) {
			break;
		}
	}
	deflate_at = chunk_at + (uint64)(z.next_in - in.data());
	inflateEnd(&z);
	started = false;
	source_at = deflate_at;
	dec = new deflate_decoder_t(&gz_inflate_t::source, this);
	// What was handed out before is inflated again and dropped; the bytes
	// still in zlib's buffer begin the first piece.
	std::vector<uint8> scratch(piece);
	uint64 left = start_at;
	while(left > 0) {
		const uint32 n = left < piece ? (uint32)left : piece;
		if(inflate_to(scratch.data(), n) != (int)n) {
			return;
		}
		left -= n;
	}
	if(ahead > 0 && inflate_to(carry.data(), ahead) != (int)ahead) {
		return;
	}
	head_len = ahead;
	usable = true;
}


gz_inflate_t::~gz_inflate_t()
{
	if(started) {
		inflateEnd(&z);
	}
	delete dec;
}


long gz_inflate_t::source(void *ctx, uint8 *dst, size_t n)
{
	gz_inflate_t *self = (gz_inflate_t *)ctx;
	size_t got = 0;
	while(got < n) {
		const ssize_t r = pread(self->fdn, dst + got, n - got, (off_t)(self->source_at + got));
		if(r < 0) {
			return -1;
		}
		if(r == 0) {
			break;
		}
		got += (size_t)r;
	}
	self->source_at += got;
	return (long)got;
}


bool gz_inflate_t::load_chunk()
{
	// The header is read in zlib's reader's chunks from the file's start,
	// as under gzread.
	if(file_eof) {
		z.next_in = in.data();
		z.avail_in = 0;
		return true;
	}
	size_t got = 0;
	while(got < in.size()) {
		const ssize_t r = pread(fdn, in.data() + got, in.size() - got, (off_t)(file_at + got));
		if(r < 0) {
			return false;
		}
		if(r == 0) {
			file_eof = true;
			break;
		}
		got += (size_t)r;
	}
	chunk_at = file_at;
	file_at += got;
	z.next_in = in.data();
	z.avail_in = (uInt)got;
	return true;
}


int gz_inflate_t::inflate_to(uint8 *out, uint32 len)
{
	if(done) {
		return 0;
	}
	const int got = dec->decode(out, len);
	if(got < 0) {
		return -1;
	}
	crc = gzip_crc(crc, out, (size_t)got);
	total += (uint32)got;
	if(dec->finished()) {
		// The trailer: the sum and length of the content, and nothing after
		// it in the file (another member or stray bytes are zlib's to read).
		uint8 tail[8];
		const uint64 end = deflate_at + dec->used_bytes();
		uint8 more;
		if(pread(fdn, tail, 8, (off_t)end) != 8 || pread(fdn, &more, 1, (off_t)(end + 8)) != 0) {
			return -1;
		}
		const uint32 sum = tail[0] | (uint32)tail[1] << 8 | (uint32)tail[2] << 16 | (uint32)tail[3] << 24;
		const uint32 size = tail[4] | (uint32)tail[5] << 8 | (uint32)tail[6] << 16 | (uint32)tail[7] << 24;
		if(sum != crc || size != (uint32)total) {
			return -1;
		}
		done = true;
	}
	return got;
}


int gz_inflate_t::read(uint8 *out, uint32 room)
{
	if(!usable) {
		return -1;
	}
	// The piece's head from the fill before, then the next fill: the rest
	// of the piece and, after it, the next piece's head (in place where the
	// room goes on, else kept aside).
	const uint32 head = head_len;
	if(head > 0 && !head_in_place) {
		memcpy(out, carry.data(), head);
	}
	head_len = 0;
	int got = (int)head;
	if(!done) {
		// Where the room goes on, the fill is one inflate call, as zlib's
		// (each call copies its window once).
		head_in_place = head > 0 && room >= piece + head;
		int a = 0;
		int b = 0;
		if(head_in_place) {
			const int n = inflate_to(out + head, piece);
			a = n < (int)(piece - head) ? n : (int)(piece - head);
			b = n < 0 ? 0 : n - a;
		}
		else {
			a = inflate_to(out + head, piece - head);
			if(a == (int)(piece - head) && head > 0) {
				b = inflate_to(carry.data(), head);
			}
		}
		if(a < 0 || b < 0) {
			usable = false;
			return -1;
		}
		got += a;
		head_len = (uint32)b;
	}
	answered++;
	if(got < (int)piece) {
		past = true;
	}
	return got;
}

} // namespace loadsave_detail

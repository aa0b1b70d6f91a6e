// The pixel routines of blended, outlined, alpha and translucent drawing
// for the RGB555 and RGB565 screen formats.

#include "kelgraph_pixels.h"

#include "kelgraph.h"
#include "kelgraph_colors.h"
#include "kelgraph_translucent.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// Mixes spans of 16-bit screen pixels with source pixels, a single colour or a masked source. The
// mixing is written once as templates over a channel layout, and a macro turns them into plain
// named functions for each format. display_select_pixel_routines puts those functions into the
// tables below according to bitdepth; until it has run the tables hold null pointers, so it must
// come before any drawing through them. map_pak_word reads bitdepth itself for translucent words,
// so the tables must be filled again whenever bitdepth changes, or pixels would be packed in one
// layout and mixed in another.
blend_proc blend[3];
blend_proc blend_recode[3];
blend_proc outline[3];
alpha_proc alpha;
alpha_proc alpha_recode;

namespace {

// Channel layout of a screen format.
struct format_t
{
	// Masks applied after a shift right by one or two bits; they clear the bits that slid down
	// from the channel above. For RGB565, 0x39E7 keeps three bits of red, four of green and three
	// of blue.
	system_color_t half, quarter;
	system_color_t red_blue, green;
	// Blue needs no fields: it starts at bit 0 and reaches 31 in both layouts. Green starts at bit
	// 5 in both, and the alpha code writes that as a literal 5.
	int red_shift, green_shift;
	uint32 red_max, green_max;
};

// The initialisers are positional, so they depend on the order of the fields in format_t. The
// templates take these objects by reference, which requires static storage.
constexpr format_t RGB565 = { 0x7BEF, 0x39E7, 0xF81F, 0x07E0, 11, 5, 31, 63 };
constexpr format_t RGB555 = { 0x3DEF, 0x1CE7, 0x7C1F, 0x03E0, 10, 5, 31, 31 };

template<const format_t &F> inline system_color_t quarter(system_color_t c)
{
	return (system_color_t)((c >> 2) & F.quarter);
}

template<const format_t &F> inline system_color_t half(system_color_t c)
{
	return (system_color_t)((c >> 1) & F.half);
}

// strength 1, 2, 3: 25, 50, 75 percent of s over d.
template<const format_t &F, int S> inline system_color_t mix(system_color_t d, system_color_t s)
{
	// Both pixels are cut to quarters or halves before they are weighted, so the sum cannot carry
	// into the next channel: red 31 over red 31 gives 3 * 7 + 7 = 28. The dropped low bits mean
	// that a colour mixed with itself can come out a little darker.
	if constexpr(S == 1) {
		return (system_color_t)(3 * quarter<F>(d) + quarter<F>(s));
	}
	else if constexpr(S == 2) {
		return (system_color_t)(half<F>(d) + half<F>(s));
	}
	else {
		return (system_color_t)(quarter<F>(d) + 3 * quarter<F>(s));
	}
}

template<const format_t &F, int S> void blend_t(system_color_t *dst, const system_color_t *src, system_color_t, sint16 len)
{
	// dst is both read and written, so running the same span twice mixes the source in twice. A
	// len of zero or less does nothing.
	for(int i = 0; i < len; i++) {
		dst[i] = mix<F, S>(dst[i], src[i]);
	}
}

template<const format_t &F, int S> void blend_recode_t(system_color_t *dst, const system_color_t *src, system_color_t, sint16 len)
{
	for(int i = 0; i < len; i++) {
		// The word is mapped first because the masks in mix only fit pixels that are already in
		// layout F.
		dst[i] = mix<F, S>(dst[i], map_pak_word(src[i]));
	}
}

template<const format_t &F, int S> void outline_t(system_color_t *dst, const system_color_t *, system_color_t colour, sint16 len)
{
	for(int i = 0; i < len; i++) {
		// The source pointer is never read, so a caller may pass null, as display_blend_wh_rgb
		// does.
		dst[i] = mix<F, S>(dst[i], colour);
	}
}

// Alpha drawing is one branch-free pass per span: for every pixel the
// opacity a = 0..32 of its mask word (the selected channels added up, one
// more above 15, at most 32), then per channel (s * a + d * (32 - a)) >> 5,
// which keeps dst at a = 0 and copies src at a = 32. SSE2 does eight
// pixels at a time in 16-bit lanes (no channel product exceeds 63 * 32),
// AVX2 sixteen where the processor has it.
template<const format_t &F> inline system_color_t alpha_pixel(system_color_t d, system_color_t s, uint16 m,
                                                             uint32 fr, uint32 fg, uint32 fb)
{
	// The mask is split at bits 10, 5 and 0 whatever F is, so mask words count as five bits per
	// channel on an RGB565 screen too. A channel that is not selected has a zero mask and adds
	// nothing.
	uint32 a = ((m >> 10) & fr) + ((m >> 5) & fg) + (m & fb);
	// Lifts 16..31 to 17..32, so that one full channel of 31 reaches 32 and copies the source; 15
	// stays 15. Two full channels add up to 62, become 63 and are cut to 32 on the next line.
	a += a > 15;
	a = a < 32 ? a : 32;
	const uint32 na = 32 - a;
	// With a = 17, a source red of 31 over a red of 0 gives 31 * 17 = 527, and 527 >> 5 = 16. The
	// two weights add up to 32, so no result can exceed its channel.
	const uint32 r = (((s >> F.red_shift) & 31) * a + ((d >> F.red_shift) & 31) * na) >> 5;
	const uint32 g = (((s >> 5) & F.green_max) * a + ((d >> 5) & F.green_max) * na) >> 5;
	const uint32 b = ((s & 31) * a + (d & 31) * na) >> 5;
	const system_color_t mixed = (system_color_t)(r << F.red_shift | g << 5 | b);
	// The ends keep their pixel whole, bits outside the channels included.
	return a == 0 ? d : (a == 32 ? s : mixed);
}

#if defined(__SSE2__)
// Eight pixels from i on, as alpha_pixel.
template<const format_t &F>
inline __m128i alpha8(const system_color_t *dst, const system_color_t *src, const uint16 *mask, int i, __m128i vr, __m128i vg,
                      __m128i vb)
{
	// The result must equal alpha_pixel bit for bit, since the length of the span and the
	// processor decide which of the routines a pixel goes through.
	const __m128i c15 = _mm_set1_epi16(15);
	const __m128i c31 = _mm_set1_epi16(31);
	const __m128i c32 = _mm_set1_epi16(32);
	const __m128i cg = _mm_set1_epi16((short)F.green_max);
	const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + i));
	__m128i a = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(m, 10), vr), _mm_and_si128(_mm_srli_epi16(m, 5), vg)),
	                          _mm_and_si128(m, vb));
	// A true comparison gives -1 in its lane, so subtracting it adds the one for opacities above
	// 15. The signed compare and minimum suffice because three channels add up to 93 at most.
	a = _mm_min_epi16(_mm_sub_epi16(a, _mm_cmpgt_epi16(a, c15)), c32);
	const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
	const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
	const __m128i na = _mm_sub_epi16(c32, a);
	auto channel = [&](__m128i sc, __m128i dc) {
		return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, na)), 5);
	};
	const __m128i r = channel(_mm_and_si128(_mm_srli_epi16(s, F.red_shift), c31), _mm_and_si128(_mm_srli_epi16(d, F.red_shift), c31));
	const __m128i g = channel(_mm_and_si128(_mm_srli_epi16(s, 5), cg), _mm_and_si128(_mm_srli_epi16(d, 5), cg));
	const __m128i b = channel(_mm_and_si128(s, c31), _mm_and_si128(d, c31));
	const __m128i mixed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, F.red_shift), _mm_slli_epi16(g, 5)), b);
	// The ends are selected with lane masks: lanes with opacity 0 take d, lanes with 32 take s,
	// the others take the mix. No lane can be in both masks.
	const __m128i clear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
	const __m128i opaque = _mm_cmpeq_epi16(a, c32);
	const __m128i ends = _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s));
	return _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), mixed), ends);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KEL_ALPHA_AVX2 1
// The target attribute allows AVX2 instructions in this function alone, so the rest of the file
// does not depend on them. There is no processor check here; alpha_span makes it before calling
// the wide path.
__attribute__((target("avx2"))) inline __m256i channel16(__m256i a, __m256i na, __m256i sc, __m256i dc)
{
	return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sc, a), _mm256_mullo_epi16(dc, na)), 5);
}

// Sixteen pixels from i on, as alpha_pixel, where the processor has AVX2.
template<const format_t &F>
__attribute__((target("avx2"))) inline __m256i alpha16(const system_color_t *dst, const system_color_t *src,
                                                       const uint16 *mask, int i, __m256i vr, __m256i vg, __m256i vb)
{
	// These are the steps of alpha8 at twice the width. A change to the arithmetic has to be made
	// in alpha_pixel, alpha8 and alpha16 alike.
	const __m256i c15 = _mm256_set1_epi16(15);
	const __m256i c31 = _mm256_set1_epi16(31);
	const __m256i c32 = _mm256_set1_epi16(32);
	const __m256i cg = _mm256_set1_epi16((short)F.green_max);
	const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mask + i));
	__m256i a = _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(m, 10), vr),
	                                              _mm256_and_si256(_mm256_srli_epi16(m, 5), vg)),
	                             _mm256_and_si256(m, vb));
	a = _mm256_min_epi16(_mm256_sub_epi16(a, _mm256_cmpgt_epi16(a, c15)), c32);
	const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
	const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
	const __m256i na = _mm256_sub_epi16(c32, a);
	const __m256i r = channel16(a, na, _mm256_and_si256(_mm256_srli_epi16(s, F.red_shift), c31),
	                          _mm256_and_si256(_mm256_srli_epi16(d, F.red_shift), c31));
	const __m256i g = channel16(a, na, _mm256_and_si256(_mm256_srli_epi16(s, 5), cg), _mm256_and_si256(_mm256_srli_epi16(d, 5), cg));
	const __m256i b = channel16(a, na, _mm256_and_si256(s, c31), _mm256_and_si256(d, c31));
	const __m256i mixed = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, F.red_shift), _mm256_slli_epi16(g, 5)), b);
	const __m256i clear = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
	const __m256i opaque = _mm256_cmpeq_epi16(a, c32);
	const __m256i ends = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_and_si256(opaque, s));
	return _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(clear, opaque), mixed), ends);
}

template<const format_t &F>
__attribute__((target("avx2"))) void alpha_span_wide(system_color_t *dst, const system_color_t *src, const uint16 *mask,
                                                     uint32 fr, uint32 fg, uint32 fb, int len)
{
	// Needs a len of at least 16, or len - 16 would address pixels before the span.
	const __m256i vr = _mm256_set1_epi16((short)fr);
	const __m256i vg = _mm256_set1_epi16((short)fg);
	const __m256i vb = _mm256_set1_epi16((short)fb);
	// The last sixteen pixels are mixed first, from the screen as it was,
	// and stored last: where they overlap the others they agree.
	const __m256i last = alpha16<F>(dst, src, mask, len - 16, vr, vg, vb);
	// For len = 20 the loop stores pixels 0..15 and the saved block then covers 4..19. Mixing that
	// block after the loop would blend 4..15 a second time. With len = 16 the loop does not run
	// and the saved block does all the work.
	for(int i = 0; i + 16 < len; i += 16) {
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), alpha16<F>(dst, src, mask, i, vr, vg, vb));
	}
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + len - 16), last);
}
#endif

template<const format_t &F>
void alpha_span(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 flags, int len)
{
	// Each flag bit becomes a full five-bit mask or zero. With none of the three set, every
	// opacity is 0 and dst keeps its pixels.
	const uint32 fr = flags & 1 ? 31 : 0;
	const uint32 fg = flags & 2 ? 31 : 0;
	const uint32 fb = flags & 4 ? 31 : 0;
#if defined(KEL_ALPHA_AVX2)
	if(len >= 16 && translucent_mix_wide) {
		alpha_span_wide<F>(dst, src, mask, fr, fg, fb, len);
		return;
	}
#endif
#if defined(__SSE2__)
	// Takes spans of 8 to 15 pixels, and longer ones too when the wide path is off.
	if(len >= 8) {
		const __m128i vr = _mm_set1_epi16((short)fr);
		const __m128i vg = _mm_set1_epi16((short)fg);
		const __m128i vb = _mm_set1_epi16((short)fb);
		// as in alpha_span_wide: the last block first, stored last
		const __m128i last = alpha8<F>(dst, src, mask, len - 8, vr, vg, vb);
		for(int i = 0; i + 8 < len; i += 8) {
			_mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), alpha8<F>(dst, src, mask, i, vr, vg, vb));
		}
		_mm_storeu_si128(reinterpret_cast<__m128i *>(dst + len - 8), last);
		return;
	}
#endif
	// Left for spans shorter than 8 pixels, where a whole block would not fit, and for every span
	// in builds without SSE2.
	for(int i = 0; i < len; i++) {
		dst[i] = alpha_pixel<F>(dst[i], src[i], mask[i], fr, fg, fb);
	}
}

template<const format_t &F, bool RECODE>
void alpha_t(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 flags, system_color_t, sint16 len)
{
	if constexpr(!RECODE) {
		alpha_span<F>(dst, src, mask, flags, len);
	}
	else {
		// Pak words are mapped to screen pixels a block at a time.
		system_color_t mapped[64];
		// A span of 150 goes through as 64, 64 and 22 pixels. All pointers start at the piece, so
		// the overlapping last block inside alpha_span stays within it. The mask is passed on
		// unmapped, because its raw channel bits are the opacity.
		for(int at = 0; at < len; at += 64) {
			const int n = len - at < 64 ? len - at : 64;
			for(int i = 0; i < n; i++) {
				mapped[i] = map_pak_word(src[at + i]);
			}
			alpha_span<F>(dst + at, mapped, mask + at, flags, n);
		}
	}
}

} // namespace


system_color_t map_pak_word(uint16 word)
{
	if(word < RGBMAP_SIZE) {
		return rgbmap_current[word];
	}
	// Each colour takes 31 consecutive words: 0x8020..0x803E give colour 0, 0x803F starts colour
	// 1. The division drops the position within the 31, so all words of a colour map to the same
	// pixel.
	const int colour = (word - 0x8020) / 31;
	// Entries are four bytes apart, and the first three serve as red, green and blue. They are
	// masked below, not scaled down, so a value above the channel's maximum loses its high bits.
	const uint8 *rgb = transparent_map_day_night_rgb + colour * 4;
	const format_t &f = bitdepth ? RGB555 : RGB565;
	return (system_color_t)(((rgb[0] & f.red_max) << f.red_shift) | ((rgb[1] & f.green_max) << f.green_shift) | (rgb[2] & 31));
}


system_color_t translucent_pixel(uint16 word, system_color_t dst)
{
	// The format is looked up on each call, not taken from the tables.
	return bitdepth ? translucent_over<true>(word, dst) : translucent_over<false>(word, dst);
}


// Wraps the template instances in ordinary functions with the names the header declares, so that
// other files can call them and compare their addresses.
#define KEL_PIX_FORMAT(SUFFIX, FMT) \
	void pix_blend25_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_t<FMT, 1>(d, s, c, n); } \
	void pix_blend50_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_t<FMT, 2>(d, s, c, n); } \
	void pix_blend75_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_t<FMT, 3>(d, s, c, n); } \
	void pix_blend_recode25_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_recode_t<FMT, 1>(d, s, c, n); } \
	void pix_blend_recode50_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_recode_t<FMT, 2>(d, s, c, n); } \
	void pix_blend_recode75_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { blend_recode_t<FMT, 3>(d, s, c, n); } \
	void pix_outline25_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { outline_t<FMT, 1>(d, s, c, n); } \
	void pix_outline50_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { outline_t<FMT, 2>(d, s, c, n); } \
	void pix_outline75_##SUFFIX(system_color_t *d, const system_color_t *s, system_color_t c, sint16 n) { outline_t<FMT, 3>(d, s, c, n); } \
	void pix_alpha_##SUFFIX(system_color_t *d, const system_color_t *s, const uint16 *m, uint32 f, system_color_t c, sint16 n) { alpha_t<FMT, false>(d, s, m, f, c, n); } \
	void pix_alpha_recode_##SUFFIX(system_color_t *d, const system_color_t *s, const uint16 *m, uint32 f, system_color_t c, sint16 n) { alpha_t<FMT, true>(d, s, m, f, c, n); }

// The suffix and the layout must stay paired this way: display_blend_wh_rgb recognises RGB555 by
// finding pix_blend25_15 in blend[0].
KEL_PIX_FORMAT(15, RGB555)
KEL_PIX_FORMAT(16, RGB565)

#undef KEL_PIX_FORMAT


void display_select_pixel_routines()
{
	// Settles whether alpha_span may take the AVX2 path, so it has to run before any alpha routine
	// is called.
	translucent_mix_wide = translucent_mix_wide_supported();
	// A non-zero bitdepth means RGB555. Both branches fill every table entry, so no routine of the
	// former format is left behind after a switch.
	if(bitdepth) {
		blend[0] = pix_blend25_15; blend[1] = pix_blend50_15; blend[2] = pix_blend75_15;
		blend_recode[0] = pix_blend_recode25_15; blend_recode[1] = pix_blend_recode50_15; blend_recode[2] = pix_blend_recode75_15;
		outline[0] = pix_outline25_15; outline[1] = pix_outline50_15; outline[2] = pix_outline75_15;
		alpha = pix_alpha_15;
		alpha_recode = pix_alpha_recode_15;
	}
	else {
		blend[0] = pix_blend25_16; blend[1] = pix_blend50_16; blend[2] = pix_blend75_16;
		blend_recode[0] = pix_blend_recode25_16; blend_recode[1] = pix_blend_recode50_16; blend_recode[2] = pix_blend_recode75_16;
		outline[0] = pix_outline25_16; outline[1] = pix_outline50_16; outline[2] = pix_outline75_16;
		alpha = pix_alpha_16;
		alpha_recode = pix_alpha_recode_16;
	}
}

#ifndef DISPLAY_KELGRAPH_TRANSLUCENT_H
#define DISPLAY_KELGRAPH_TRANSLUCENT_H

// Laying translucent pak words over screen pixels, inline for the run
// loops of the image drawers: water, glass and smoke are drawn this way on
// every frame, so the format is chosen once per image, not per pixel.
//
// Images with translucent pixels also get a mixing form, made when a copy
// is first recoloured after a rescaling: runs that touch are joined into
// spans, and every pixel of a span carries its colour (per company slot,
// made with each recolouring) already scaled by its opacity, so that a span is one branch-free loop of a multiplication and an
// addition per pixel, whatever mixes of opaque and translucent pixels it
// holds, mixed channel by channel in 16-bit lanes. Long opaque runs stay
// block copies.

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../keltypes.h"
#include "kelgraph_colors.h"

// A translucent word (0x8020 and up) is 0x8020 + colour * 31 + (alpha - 1)
// with alpha 1..31 in 32nds. RGB555 selects that format, else RGB565.
template<bool RGB555> inline system_color_t translucent_over(uint16 word, system_color_t d)
{
	constexpr system_color_t quarter_mask = RGB555 ? 0x1CE7 : 0x39E7;
	const int t = word - 0x8020;
	const int colour = t / 31;
	const int a = t - colour * 31 + 1;
	if((a & 7) == 0) {
		// 8, 16, 24: quarters of the colour over quarters of the pixel
		return (system_color_t)(transparent_map_day_night[colour] * (a >> 3)
		                        + ((d >> 2) & quarter_mask) * (4 - (a >> 3)));
	}
	// Per channel dst + floor((colour - dst) * a / 32), which is
	// (dst * (32 - a) + colour * a) >> 5: with the channels spread apart
	// the three fit one 32-bit word without carries between them.
	constexpr uint32 mask = RGB555 ? 0x03E07C1F : 0x07E0F81F;
	const uint32 x = ((uint32)d | (uint32)d << 16) & mask;
	const uint32 s = ((x * (uint32)(32 - a) + transparent_map_day_night_spread[colour] * (uint32)a) >> 5) & mask;
	return (system_color_t)(s | s >> 16);
}

template<bool RGB555> inline void translucent_over_run(system_color_t *dst, const uint16 *src, int n)
{
	for(int i = 0; i < n; i++) {
		dst[i] = translucent_over<RGB555>(src[i], dst[i]);
	}
}


// One span of a row of the mixing form.
struct translucent_span_t
{
	uint16 x;   // first pixel, counted from the image's left edge
	uint16 n;   // pixels, plus MIXED_SPAN for spans mixed from the tables
	uint32 at;  // first word in the copy, or first mixed pixel
};
const uint16 MIXED_SPAN = 0x8000;

// The mixing form of an image at the current zoom. Its spans are those of
// every copy (recolouring keeps the runs); the colours are per slot.
struct translucent_form_t
{
	// Whether the spans were made (after the last rescaling), and whether
	// the image can be mixed at all: it has translucent pixels, and no
	// alpha runs of pak words, which are mapped while drawing.
	bool laid_out = false;
	bool mixable = false;
	std::vector<uint32> row_start;         // h + 1 indices into spans
	std::vector<translucent_span_t> spans;
	// Per mixed pixel: its word in the copies, and the weight 32 - a of the
	// screen pixel under it (0 for opaque pixels, a = 32).
	std::vector<uint32> source;
	std::vector<uint16> weight;

	// The colours of one slot's copy: per mixed pixel and channel the
	// colour multiplied by its opacity a. Of the quarter levels (a = 8, 16,
	// 24) the channels' two low bits are dropped, from the colour here and
	// from the screen pixel while mixing.
	struct colours_t
	{
		// The translucent tables' generation they were made with; 0 while
		// there are none (the copy holds words they cannot reproduce: its
		// runs are drawn then).
		uint32 generation = 0;
		std::vector<uint16> red, green, blue;
	};
	colours_t slot[MAX_PLAYER_COUNT];
};

// Makes the spans of h rows of image data (an image's current data or any
// of its copies).
void lay_out_translucent_form(translucent_form_t &form, const uint16 *data, int h);
// Makes a slot's colours from its prepared copy (normal runs hold screen
// pixels of the current format) with the current translucent tables.
void colour_translucent_form(translucent_form_t &form, int slot, const uint16 *copy);

// The tables of the pixels of one mixed span.
struct translucent_mix_t
{
	const uint16 *red, *green, *blue, *weight;
};

// The channels of the screen format, at bit 0.
template<bool RGB555> struct channel_layout_t
{
	static constexpr int RED_SHIFT = RGB555 ? 10 : 11;
	static constexpr int GREEN_MASK = RGB555 ? 31 : 63;
};

// Set by the renderer's start-up when the processor mixes sixteen pixels at
// a time (AVX2); the wide routines take spans of 16 pixels or more.
extern bool translucent_mix_wide;
bool translucent_mix_wide_supported();
void translucent_mix_span_wide_15(system_color_t *dst, const translucent_mix_t &px, int n);
void translucent_mix_span_wide_16(system_color_t *dst, const translucent_mix_t &px, int n);

// Mixes n pixels of a span over the screen: per pixel and channel
// ((screen & kept bits) * weight + k) >> 5.
template<bool RGB555> inline void translucent_mix_span(system_color_t *dst, const translucent_mix_t &px, int n)
{
	if(n >= 16 && translucent_mix_wide) {
		if(RGB555) {
			translucent_mix_span_wide_15(dst, px, n);
		}
		else {
			translucent_mix_span_wide_16(dst, px, n);
		}
		return;
	}
	typedef channel_layout_t<RGB555> ch;
	const uint16 *kr = px.red;
	const uint16 *kg = px.green;
	const uint16 *kb = px.blue;
	const uint16 *weight = px.weight;
	auto one = [&](int i) {
		const uint32 d = dst[i];
		const uint32 w = weight[i];
		// the quarter levels mix without the channels' two low bits
		const uint32 keep = (w & 7) == 0 ? ~3u : ~0u;
		const uint32 r = ((((d >> ch::RED_SHIFT) & 31) & keep) * w + kr[i]) >> 5;
		const uint32 g = ((((d >> 5) & ch::GREEN_MASK) & keep) * w + kg[i]) >> 5;
		const uint32 b = (((d & 31) & keep) * w + kb[i]) >> 5;
		dst[i] = (system_color_t)(r << ch::RED_SHIFT | g << 5 | b);
	};
#if defined(__SSE2__)
	if(n >= 8) {
		const __m128i zero = _mm_setzero_si128();
		const __m128i seven = _mm_set1_epi16(7);
		const __m128i three = _mm_set1_epi16(3);
		const __m128i five_bits = _mm_set1_epi16(31);
		const __m128i green_bits = _mm_set1_epi16(ch::GREEN_MASK);
		auto eight = [&](int i) {
			const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
			const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weight + i));
			const __m128i dropped = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(w, seven), zero), three);
			auto mix = [&](__m128i c, const uint16 *k) {
				c = _mm_andnot_si128(dropped, c);
				const __m128i kv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(k + i));
				return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, w), kv), 5);
			};
			const __m128i r = mix(_mm_and_si128(_mm_srli_epi16(d, ch::RED_SHIFT), five_bits), kr);
			const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(d, 5), green_bits), kg);
			const __m128i b = mix(_mm_and_si128(d, five_bits), kb);
			return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, ch::RED_SHIFT), _mm_slli_epi16(g, 5)), b);
		};
		// The last eight pixels are mixed first, from the screen as it was,
		// and stored last: where they overlap the others they agree.
		const __m128i last = eight(n - 8);
		for(int i = 0; i + 8 < n; i += 8) {
			_mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), eight(i));
		}
		_mm_storeu_si128(reinterpret_cast<__m128i *>(dst + n - 8), last);
		return;
	}
#endif
	for(int i = 0; i < n; i++) {
		one(i);
	}
}

#endif

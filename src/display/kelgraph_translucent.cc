// The mixing forms of images with translucent pixels.

#include "kelgraph_translucent.h"

#include "kelgraph.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define KEL_MIX_AVX2 1
#include <immintrin.h>
#endif

bool translucent_mix_wide = false;

namespace {

// Opaque runs this long are copied as blocks even inside a mixed span; the
// shorter ones are mixed at full opacity so that the span goes on.
const int COPY_RUN_MIN = 16;

const uint16 FIRST_TRANSLUCENT = 0x8020;

// The first colour number a prepared copy may use: the company shades 0-15
// are recoded to colour codes in every copy, and their table entries follow
// the company last activated, which the colours could not follow.
const int FIRST_COPY_COLOUR = 16;

struct run_info_t
{
	int x;
	int n;
	bool translucent;
	uint32 at;
};


class layout_builder_t
{
public:
	explicit layout_builder_t(translucent_form_t &form) : f(form) {}

	bool build(const uint16 *data, int h)
	{
		bool any_translucent = false;
		const uint16 *p = data;
		for(int row = 0; row < h; row++) {
			f.row_start.push_back((uint32)f.spans.size());
			runs.clear();
			int x = *p++ & 0x7FFF;
			for(;;) {
				const uint16 head = *p++;
				const int n = head & 0x7FFF;
				if(n > 0) {
					const bool alpha = (head & 0x8000) != 0;
					const bool translucent = alpha && p[0] >= FIRST_TRANSLUCENT;
					if(alpha && !translucent) {
						// pak words that are mapped while drawing
						return false;
					}
					any_translucent |= translucent;
					runs.push_back({ x, n, translucent, (uint32)(p - data) });
				}
				p += n;
				x += n;
				const uint16 clear = *p++;
				if(clear == 0) {
					break;
				}
				x += clear & 0x7FFF;
			}
			add_row(data);
		}
		f.row_start.push_back((uint32)f.spans.size());
		return any_translucent;
	}

private:
	void add_row(const uint16 *data)
	{
		int open_end = -1;  // end of the open mixed span, -1 for none
		for(size_t i = 0; i < runs.size(); i++) {
			const run_info_t &r = runs[i];
			bool mixed = r.translucent;
			if(!mixed && r.n < COPY_RUN_MIN) {
				const bool after = open_end == r.x;
				const bool before = i + 1 < runs.size() && runs[i + 1].translucent && runs[i + 1].x == r.x + r.n;
				mixed = after || before;
			}
			if(!mixed) {
				open_end = -1;
				f.spans.push_back({ (uint16)r.x, (uint16)r.n, r.at });
				continue;
			}
			if(open_end != r.x) {
				f.spans.push_back({ (uint16)r.x, MIXED_SPAN, (uint32)f.source.size() });
			}
			f.spans.back().n = (uint16)(f.spans.back().n + r.n);
			open_end = r.x + r.n;
			for(int j = 0; j < r.n; j++) {
				f.source.push_back(r.at + (uint32)j);
				f.weight.push_back(r.translucent ? (uint16)(31 - (data[r.at + j] - FIRST_TRANSLUCENT) % 31) : 0);
			}
		}
	}

	translucent_form_t &f;
	std::vector<run_info_t> runs;
};


template<bool RGB555> bool colour_pixels(translucent_form_t &f, translucent_form_t::colours_t &c, const uint16 *copy)
{
	typedef channel_layout_t<RGB555> ch;
	const size_t n = f.source.size();
	c.red.resize(n);
	c.green.resize(n);
	c.blue.resize(n);
	for(size_t i = 0; i < n; i++) {
		const uint16 v = copy[f.source[i]];
		uint32 colour;
		int a;
		if(f.weight[i] == 0) {
			// A screen pixel outside the format's channels would lose its
			// extra bits on the way through the channels.
			if(RGB555 && (v & 0x8000)) {
				return false;
			}
			colour = v;
			a = 32;
		}
		else {
			const int t = v - FIRST_TRANSLUCENT;
			const int number = t / 31;
			a = 32 - f.weight[i];
			if(number < FIRST_COPY_COLOUR) {
				return false;
			}
			if((a & 7) == 0) {
				// The quarter levels mix quarters of both: the colour's
				// quarter moved back up to the channels' tops.
				colour = (uint32)transparent_map_day_night[number] << 2;
			}
			else {
				const uint8 *rgb = transparent_map_day_night_rgb + 4 * number;
				c.red[i] = (uint16)(rgb[0] * a);
				c.green[i] = (uint16)(rgb[1] * a);
				c.blue[i] = (uint16)(rgb[2] * a);
				continue;
			}
		}
		c.red[i] = (uint16)(((colour >> ch::RED_SHIFT) & 31) * a);
		c.green[i] = (uint16)(((colour >> 5) & ch::GREEN_MASK) * a);
		c.blue[i] = (uint16)((colour & 31) * a);
	}
	return true;
}

} // namespace


void lay_out_translucent_form(translucent_form_t &form, const uint16 *data, int h)
{
	form.row_start.clear();
	form.spans.clear();
	form.source.clear();
	form.weight.clear();
	for(translucent_form_t::colours_t &c : form.slot) {
		c.generation = 0;
	}
	form.mixable = layout_builder_t(form).build(data, h);
	form.laid_out = true;
}


void colour_translucent_form(translucent_form_t &form, int slot, const uint16 *copy)
{
	translucent_form_t::colours_t &c = form.slot[slot];
	c.generation = 0;
	if(!form.mixable) {
		return;
	}
	if(bitdepth ? colour_pixels<true>(form, c, copy) : colour_pixels<false>(form, c, copy)) {
		c.generation = transparent_map_generation;
	}
}


#ifdef KEL_MIX_AVX2

namespace {

// Sixteen pixels of a span from pixel i on; see translucent_mix_span.
template<bool RGB555>
__attribute__((target("avx2"))) inline __m256i mix16(const system_color_t *dst, const uint16 *kr, const uint16 *kg,
                                                     const uint16 *kb, const uint16 *weight, int i)
{
	typedef channel_layout_t<RGB555> ch;
	const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
	const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weight + i));
	const __m256i dropped = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_and_si256(w, _mm256_set1_epi16(7)),
	                                                            _mm256_setzero_si256()),
	                                         _mm256_set1_epi16(3));
	const __m256i five_bits = _mm256_set1_epi16(31);
	__m256i r = _mm256_andnot_si256(dropped, _mm256_and_si256(_mm256_srli_epi16(d, ch::RED_SHIFT), five_bits));
	__m256i g = _mm256_andnot_si256(dropped, _mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(ch::GREEN_MASK)));
	__m256i b = _mm256_andnot_si256(dropped, _mm256_and_si256(d, five_bits));
	r = _mm256_mullo_epi16(r, w);
	g = _mm256_mullo_epi16(g, w);
	b = _mm256_mullo_epi16(b, w);
	r = _mm256_add_epi16(r, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kr + i)));
	g = _mm256_add_epi16(g, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kg + i)));
	b = _mm256_add_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(kb + i)));
	// r >> 5 << RED_SHIFT and g >> 5 << 5 without the bits shifted out
	r = _mm256_slli_epi16(_mm256_srli_epi16(r, 5), ch::RED_SHIFT);
	g = _mm256_and_si256(g, _mm256_set1_epi16((short)(ch::GREEN_MASK << 5)));
	b = _mm256_srli_epi16(b, 5);
	return _mm256_or_si256(_mm256_or_si256(r, g), b);
}


template<bool RGB555>
__attribute__((target("avx2"))) void mix_wide(system_color_t *dst, const translucent_mix_t &px, int n)
{
	const uint16 *kr = px.red;
	const uint16 *kg = px.green;
	const uint16 *kb = px.blue;
	const uint16 *weight = px.weight;
	// The last sixteen pixels are mixed first, from the screen as it was,
	// and stored last: where they overlap the others they agree.
	const __m256i last = mix16<RGB555>(dst, kr, kg, kb, weight, n - 16);
	for(int i = 0; i + 16 < n; i += 16) {
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), mix16<RGB555>(dst, kr, kg, kb, weight, i));
	}
	_mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + n - 16), last);
}

} // namespace


bool translucent_mix_wide_supported()
{
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2");
}


void translucent_mix_span_wide_15(system_color_t *dst, const translucent_mix_t &px, int n)
{
	mix_wide<true>(dst, px, n);
}


void translucent_mix_span_wide_16(system_color_t *dst, const translucent_mix_t &px, int n)
{
	mix_wide<false>(dst, px, n);
}

#else

bool translucent_mix_wide_supported()
{
	return false;
}


// Never selected where the processor has no wide routines.
void translucent_mix_span_wide_15(system_color_t *, const translucent_mix_t &, int) {}
void translucent_mix_span_wide_16(system_color_t *, const translucent_mix_t &, int) {}

#endif

// The mixing form of prepared image copies with translucent pixels.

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
// the company last activated, which the form could not follow.
const int FIRST_COPY_COLOUR = 16;

struct run_info_t
{
	int x;
	int n;
	bool translucent;
	uint32 at;
};

template<bool RGB555> class form_builder_t
{
public:
	explicit form_builder_t(translucent_form_t &form) : f(form) {}

	bool build(const uint16 *copy, int h)
	{
		bool any_translucent = false;
		const uint16 *p = copy;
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
						// pak words that are mapped while drawing, not screen pixels
						return false;
					}
					any_translucent |= translucent;
					runs.push_back({ x, n, translucent, (uint32)(p - copy) });
				}
				p += n;
				x += n;
				const uint16 clear = *p++;
				if(clear == 0) {
					break;
				}
				x += clear & 0x7FFF;
			}
			if(!add_row(copy)) {
				return false;
			}
		}
		f.row_start.push_back((uint32)f.spans.size());
		return any_translucent;
	}

private:
	bool add_row(const uint16 *copy)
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
				f.spans.push_back({ (uint16)r.x, MIXED_SPAN, (uint32)f.weight.size() });
			}
			f.spans.back().n = (uint16)(f.spans.back().n + r.n);
			open_end = r.x + r.n;
			for(int j = 0; j < r.n; j++) {
				if(!add_pixel(copy[r.at + j], r.translucent)) {
					return false;
				}
			}
		}
		return true;
	}

	bool add_pixel(uint16 v, bool translucent)
	{
		if(!translucent) {
			// A screen pixel outside the format's channels would lose its
			// extra bits on the way through the channels.
			if(RGB555 && (v & 0x8000)) {
				return false;
			}
			push(v, 32, 0);
			return true;
		}
		const int t = v - FIRST_TRANSLUCENT;
		const int colour = t / 31;
		const int a = t - colour * 31 + 1;
		if(colour < FIRST_COPY_COLOUR) {
			return false;
		}
		// The quarter levels mix quarters of both: the colour's quarter
		// moved back up to the channels' tops, weighted like any level.
		if((a & 7) == 0) {
			push((uint16)(transparent_map_day_night[colour] << 2), a, 32 - a);
		}
		else {
			const uint8 *rgb = transparent_map_day_night_rgb + 4 * colour;
			f.k_red.push_back((uint16)(rgb[0] * a));
			f.k_green.push_back((uint16)(rgb[1] * a));
			f.k_blue.push_back((uint16)(rgb[2] * a));
			f.weight.push_back((uint16)(32 - a));
		}
		return true;
	}

	// A screen colour c at opacity a.
	void push(uint16 c, int a, int weight)
	{
		typedef channel_layout_t<RGB555> ch;
		f.k_red.push_back((uint16)(((c >> ch::RED_SHIFT) & 31) * a));
		f.k_green.push_back((uint16)(((c >> 5) & ch::GREEN_MASK) * a));
		f.k_blue.push_back((uint16)((c & 31) * a));
		f.weight.push_back((uint16)weight);
	}

	translucent_form_t &f;
	std::vector<run_info_t> runs;
};

} // namespace


void build_translucent_form(translucent_form_t &form, const uint16 *copy, int h)
{
	auto clear = [&form] {
		form.generation = 0;
		form.row_start.clear();
		form.spans.clear();
		form.k_red.clear();
		form.k_green.clear();
		form.k_blue.clear();
		form.weight.clear();
	};
	clear();
	const bool built = bitdepth ? form_builder_t<true>(form).build(copy, h) : form_builder_t<false>(form).build(copy, h);
	if(built) {
		form.generation = transparent_map_generation;
	}
	else {
		clear();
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
__attribute__((target("avx2"))) void mix_wide(system_color_t *dst, const translucent_form_t &form, size_t at, int n)
{
	const uint16 *kr = form.k_red.data() + at;
	const uint16 *kg = form.k_green.data() + at;
	const uint16 *kb = form.k_blue.data() + at;
	const uint16 *weight = form.weight.data() + at;
	// The last sixteen pixels are mixed first, from the screen as it was,
	// and stored last: where they overlap the others they agree.
	const __m256i last = mix16<RGB555>(dst, kr, kg, kb, weight, n - 16);
	for(int i = 0; i + 16 <= n; i += 16) {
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


void translucent_mix_span_wide_15(system_color_t *dst, const translucent_form_t &form, size_t at, int n)
{
	mix_wide<true>(dst, form, at, n);
}


void translucent_mix_span_wide_16(system_color_t *dst, const translucent_form_t &form, size_t at, int n)
{
	mix_wide<false>(dst, form, at, n);
}

#else

bool translucent_mix_wide_supported()
{
	return false;
}


// Never selected where the processor has no wide routines.
void translucent_mix_span_wide_15(system_color_t *, const translucent_form_t &, size_t, int) {}
void translucent_mix_span_wide_16(system_color_t *, const translucent_form_t &, size_t, int) {}

#endif

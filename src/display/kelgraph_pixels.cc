// The pixel routines of blended, outlined, alpha and translucent drawing
// for the RGB555 and RGB565 screen formats.

#include "kelgraph_pixels.h"

#include "kelgraph.h"
#include "kelgraph_colors.h"
#include "kelgraph_translucent.h"

blend_proc blend[3];
blend_proc blend_recode[3];
blend_proc outline[3];
alpha_proc alpha;
alpha_proc alpha_recode;

namespace {

// Channel layout of a screen format.
struct format_t
{
	system_color_t half, quarter;
	system_color_t red_blue, green;
	int red_shift, green_shift;
	uint32 red_max, green_max;
};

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
	for(int i = 0; i < len; i++) {
		dst[i] = mix<F, S>(dst[i], src[i]);
	}
}

template<const format_t &F, int S> void blend_recode_t(system_color_t *dst, const system_color_t *src, system_color_t, sint16 len)
{
	for(int i = 0; i < len; i++) {
		dst[i] = mix<F, S>(dst[i], map_pak_word(src[i]));
	}
}

template<const format_t &F, int S> void outline_t(system_color_t *dst, const system_color_t *, system_color_t colour, sint16 len)
{
	for(int i = 0; i < len; i++) {
		dst[i] = mix<F, S>(dst[i], colour);
	}
}

// The opacity 0..32 of a mask word: 0 keeps dst, 32 copies src.
inline uint32 mask_opacity(uint16 m, uint32 flags)
{
	uint32 sum = 0;
	if(flags & 1) {
		sum += (m >> 10) & 31;
	}
	if(flags & 2) {
		sum += (m >> 5) & 31;
	}
	if(flags & 4) {
		sum += m & 31;
	}
	if(sum > 30) {
		return 32;
	}
	return sum > 15 ? sum + 1 : sum;
}

template<const format_t &F> inline system_color_t alpha_mix(system_color_t d, system_color_t s, uint32 a)
{
	const uint32 rb = (((s & F.red_blue) * a + (d & F.red_blue) * (32 - a)) >> 5) & F.red_blue;
	const uint32 g = (((s & F.green) * a + (d & F.green) * (32 - a)) >> 5) & F.green;
	return (system_color_t)(rb | g);
}

template<const format_t &F, bool RECODE>
void alpha_t(system_color_t *dst, const system_color_t *src, const uint16 *mask, uint32 flags, system_color_t, sint16 len)
{
	for(int i = 0; i < len; i++) {
		const uint32 a = mask_opacity(mask[i], flags);
		if(a == 0) {
			continue;
		}
		const system_color_t s = RECODE ? map_pak_word(src[i]) : src[i];
		dst[i] = a >= 32 ? s : alpha_mix<F>(dst[i], s, a);
	}
}

} // namespace


system_color_t map_pak_word(uint16 word)
{
	if(word < RGBMAP_SIZE) {
		return rgbmap_current[word];
	}
	const int colour = (word - 0x8020) / 31;
	const uint8 *rgb = transparent_map_day_night_rgb + colour * 4;
	const format_t &f = bitdepth ? RGB555 : RGB565;
	return (system_color_t)(((rgb[0] & f.red_max) << f.red_shift) | ((rgb[1] & f.green_max) << f.green_shift) | (rgb[2] & 31));
}


system_color_t translucent_pixel(uint16 word, system_color_t dst)
{
	return bitdepth ? translucent_over<true>(word, dst) : translucent_over<false>(word, dst);
}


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

KEL_PIX_FORMAT(15, RGB555)
KEL_PIX_FORMAT(16, RGB565)

#undef KEL_PIX_FORMAT


void display_select_pixel_routines()
{
	translucent_mix_wide = translucent_mix_wide_supported();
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

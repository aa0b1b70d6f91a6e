#include "display/kelgraph_pixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/kelgraph_colors.h"
#include "display/kelgraph_translucent.h"

namespace {

// The alpha drawing as a plain per-pixel loop: decode the mask word's
// opacity, keep dst when clear, copy src when opaque, mix channel by channel
// otherwise. The span routines must give exactly its pixels.
struct model_format_t
{
	uint32 red_blue, green;
};
constexpr model_format_t MODEL_565 = { 0xF81F, 0x07E0 };
constexpr model_format_t MODEL_555 = { 0x7C1F, 0x03E0 };

uint32 model_opacity(uint16 m, uint32 flags)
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

void model_alpha(const model_format_t &f, bool recode, system_color_t *dst, const system_color_t *src, const uint16 *mask,
                 uint32 flags, int len)
{
	for(int i = 0; i < len; i++) {
		const uint32 a = model_opacity(mask[i], flags);
		if(a == 0) {
			continue;
		}
		const system_color_t s = recode ? map_pak_word(src[i]) : src[i];
		if(a >= 32) {
			dst[i] = s;
			continue;
		}
		const uint32 rb = (((s & f.red_blue) * a + (dst[i] & f.red_blue) * (32 - a)) >> 5) & f.red_blue;
		const uint32 g = (((s & f.green) * a + (dst[i] & f.green) * (32 - a)) >> 5) & f.green;
		dst[i] = (system_color_t)(rb | g);
	}
}

struct alpha_case_t
{
	const char *name;
	alpha_proc proc;
	const model_format_t *format;
	bool recode;
};

const alpha_case_t ALPHA_CASES[] = {
	{ "565", pix_alpha_16, &MODEL_565, false },
	{ "555", pix_alpha_15, &MODEL_555, false },
	{ "565 recode", pix_alpha_recode_16, &MODEL_565, true },
	{ "555 recode", pix_alpha_recode_15, &MODEL_555, true },
};

// Recoding reads the colour map; the test lays its own random one in and
// puts the game's back afterwards.
class AlphaSpans : public testing::Test
{
protected:
	void SetUp() override
	{
		saved = rgbmap_current;
		saved_wide = translucent_mix_wide;
		map.resize(RGBMAP_SIZE);
		std::mt19937 rng(99);
		for(auto &c : map) {
			c = (system_color_t)rng();
		}
		rgbmap_current = map.data();
	}
	void TearDown() override
	{
		rgbmap_current = saved;
		translucent_mix_wide = saved_wide;
	}

	// Sixteen pixels at a time where the processor can, and eight.
	std::vector<bool> widths() const { return translucent_mix_wide_supported() ? std::vector<bool>{ false, true } : std::vector<bool>{ false }; }

	system_color_t *saved = nullptr;
	bool saved_wide = false;
	std::vector<system_color_t> map;
};

TEST_F(AlphaSpans, EveryMaskFlagAndLengthGivesThePixelsOfThePlainLoop)
{
	std::mt19937 rng(2026);
	for(const bool wide : widths())
	for(const alpha_case_t &c : ALPHA_CASES) {
		SCOPED_TRACE(c.name);
		SCOPED_TRACE(wide ? "sixteen wide" : "eight wide");
		translucent_mix_wide = wide;
		for(uint32 flags = 0; flags < 8; flags++) {
			for(int len = 0; len <= 70; len++) {
				for(int round = 0; round < 6; round++) {
					// Masks of runs: wholly clear, wholly opaque and mixed
					// blocks, plus random words anywhere in the range.
					std::vector<uint16> mask((size_t)len + 3), src((size_t)len + 3), dst((size_t)len + 3);
					const int kind = round % 3;
					for(size_t i = 0; i < mask.size(); i++) {
						const uint32 r = rng();
						mask[i] = kind == 0 ? (uint16)r : (uint16)((r & 3) == 0 ? (kind == 1 ? 0 : 0x7FFF) : (r >> 8));
						src[i] = c.recode ? (uint16)(rng() % RGBMAP_SIZE) : (uint16)rng();
						dst[i] = (uint16)rng();
					}
					// An odd start leaves the blocks unaligned.
					const int at = round & 1 ? 3 : 0;
					const int n = len - at > 0 ? len - at : 0;
					std::vector<uint16> want = dst;
					model_alpha(*c.format, c.recode, want.data() + at, src.data() + at, mask.data() + at, flags, n);
					c.proc(dst.data() + at, src.data() + at, mask.data() + at, flags, 0, (sint16)n);
					ASSERT_EQ(dst, want) << "flags " << flags << " length " << n << " round " << round;
				}
			}
		}
	}
}

TEST_F(AlphaSpans, EveryMaskWordOfEveryFlagMixesLikeThePlainLoop)
{
	// All 65536 mask words, each over a few pixel pairs, in one long span.
	std::mt19937 rng(7);
	for(const bool wide : widths())
	for(const alpha_case_t &c : ALPHA_CASES) {
		SCOPED_TRACE(c.name);
		SCOPED_TRACE(wide ? "sixteen wide" : "eight wide");
		translucent_mix_wide = wide;
		for(uint32 flags = 1; flags < 8; flags++) {
			std::vector<uint16> mask(65536 * 2), src(mask.size()), dst(mask.size());
			for(size_t i = 0; i < mask.size(); i++) {
				mask[i] = (uint16)(i >> 1);
				src[i] = c.recode ? (uint16)(rng() % RGBMAP_SIZE) : (uint16)rng();
				dst[i] = (uint16)rng();
			}
			std::vector<uint16> want = dst;
			for(size_t at = 0; at < mask.size(); at += 30000) {
				const int n = (int)std::min<size_t>(30000, mask.size() - at);
				model_alpha(*c.format, c.recode, want.data() + at, src.data() + at, mask.data() + at, flags, n);
				c.proc(dst.data() + at, src.data() + at, mask.data() + at, flags, 0, (sint16)n);
			}
			ASSERT_EQ(dst, want) << "flags " << flags;
		}
	}
}

} // namespace

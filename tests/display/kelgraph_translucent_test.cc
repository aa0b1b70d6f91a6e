#include "display/kelgraph_translucent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "descriptor/image.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_images.h"
#include "support/display_fixture.h"
#include "support/rle_test_image.h"

namespace {

constexpr int SCREEN_W = 96;
constexpr int SCREEN_H = 64;

// A translucent pak word of colour number `colour` at level 0..30.
constexpr uint16 translucent(int colour, int level)
{
	return (uint16)(0x8020 + colour * 31 + level);
}


// One pixel of a prepared copy: the word and whether it sits in a run of
// translucent words (screen pixels of RGB565 reach 0xFFFF as well).
struct copy_pixel_t
{
	bool visible = false;
	bool translucent = false;
	uint16 word = 0;
};


// The pixels of h rows of w of a prepared copy.
std::vector<copy_pixel_t> decode_copy(const uint16 *p, int w, int h)
{
	std::vector<copy_pixel_t> px((size_t)w * h);
	for(int r = 0; r < h; r++) {
		int x = *p++ & 0x7FFF;
		for(;;) {
			const uint16 head = *p++;
			const int n = head & 0x7FFF;
			for(int i = 0; i < n; i++) {
				copy_pixel_t &c = px[(size_t)r * w + x + i];
				c.visible = true;
				c.word = p[i];
				c.translucent = (head & 0x8000) && p[0] >= 0x8020;
			}
			p += n;
			x += n;
			const uint16 clear = *p++;
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
	return px;
}


// A translucent word over a screen pixel, channel by channel as the
// drawing rules put it, in the format of `rgb555`.
system_color_t reference_mix(uint16 word, system_color_t d, bool rgb555)
{
	const int t = word - 0x8020;
	const int colour = t / 31;
	const int a = t % 31 + 1;
	if(a % 8 == 0) {
		const system_color_t quarter = rgb555 ? 0x1CE7 : 0x39E7;
		return (system_color_t)(transparent_map_day_night[colour] * (a / 8) + ((d >> 2) & quarter) * (4 - a / 8));
	}
	const int red_shift = rgb555 ? 10 : 11;
	const int green_bits = rgb555 ? 31 : 63;
	const int dst[3] = { (d >> red_shift) & 31, (d >> 5) & green_bits, d & 31 };
	const uint8 *col = transparent_map_day_night_rgb + 4 * colour;
	int ch[3];
	for(int i = 0; i < 3; i++) {
		ch[i] = dst[i] + (int)std::floor((col[i] - dst[i]) * a / 32.0);
	}
	return (system_color_t)((ch[0] << red_shift) | (ch[1] << 5) | ch[2]);
}


// A random picture of runs: clear gaps, opaque runs (some long enough to
// be copied as blocks, some in company and light colours) and translucent
// runs of any colour number and level, the quarter levels and the last
// level often.
picture_t random_picture(std::mt19937 &rng, int w, int h, bool company)
{
	picture_t pic;
	pic.w = w;
	pic.h = h;
	pic.px.assign((size_t)w * h, PIX_CLEAR);
	auto pick = [&](int n) { return (int)(rng() % (uint32)n); };
	for(int r = 0; r < h; r++) {
		int c = 0;
		while(c < w) {
			const int kind = pick(10);
			const int len = kind == 9 ? 16 + pick(20) : 1 + pick(kind < 5 ? 3 : 8);
			for(int i = 0; i < len && c < w; i++, c++) {
				uint32 v = PIX_CLEAR;
				if(kind >= 2 && kind < 5) {
					const int levels[] = { 7, 15, 23, 30, 0 };
					const int level = pick(3) ? pick(31) : levels[pick(5)];
					const int colour = company && pick(2) ? pick(16) : pick(1055);
					v = translucent(colour, level);
				}
				else if(kind >= 5) {
					v = company && pick(4) == 0 ? 0x8000 + (uint32)pick(0x1F) : (uint32)pick(0x8000);
				}
				pic.px[(size_t)r * w + c] = v;
			}
		}
	}
	return pic;
}


// A screen of random pixels, in daylight at 1:1 on a pakset of 64-pixel
// tiles (so that every zoom step is allowed); frees what it registers.
class TranslucentForm : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(SCREEN_W, SCREEN_H));
		ASSERT_EQ(bitdepth, 0);
		first = get_image_count();
		old_base = display_set_base_raster_width(64);
		zoom(3);
		display_init_colors();
	}

	void TearDown() override
	{
		zoom(3);
		display_set_clip_wh(0, 0, disp_width, disp_height);
		clear_all_poly_clip(0);
		display_free_all_images_above(first);
		for(image_t *img : owned) {
			image_t::destroy(img);
		}
		display_set_base_raster_width(old_base);
		display_init_colors();
		display_test_t::TearDown();
	}

	static void zoom(int step)
	{
		testing::internal::CaptureStderr();
		set_zoom_factor(step);
		testing::internal::GetCapturedStderr();
	}

	image_id add(const picture_t &pic, sint16 xoff, sint16 yoff)
	{
		image_t *img = make_test_image(rle_encode_rows(pic), xoff, yoff, (sint16)pic.w, (sint16)pic.h, true);
		owned.push_back(img);
		register_image(img);
		EXPECT_NE(img->imageid, NO_IMAGE);
		return img->imageid;
	}

	void fill_screen(std::mt19937 &rng)
	{
		for(int i = 0; i < SCREEN_W * SCREEN_H; i++) {
			textur[i] = (system_color_t)rng();
		}
	}

	std::vector<image_t *> owned;
	image_id first = 0;
	sint16 old_base = 16;
};


// What drawing the copy of `slot` at (x, y) must give over `before`: every
// visible pixel inside the clip rectangle and the clip lines' range of its
// row, copied or mixed pixel by pixel.
std::vector<system_color_t> expected_frame(const std::vector<system_color_t> &before, image_id n, sint8 slot, int x, int y,
                                           bool lines)
{
	std::vector<system_color_t> frame = before;
	const display_image_t &img = images[n];
	const uint16 *copy = img.player_data[slot];
	if(copy == nullptr || img.h <= 0) {
		return frame;
	}
	const std::vector<copy_pixel_t> px = decode_copy(copy, img.w, img.h);
	const clip_rect_t rect = display_get_clip_wh(0);
	const int left = x + img.x, top = y + img.y;
	const int first_row = std::max({ top, (int)rect.y, 0 });
	if(lines) {
		init_ranges(first_row, 0);
	}
	for(int sy = first_row; sy < std::min({ top + img.h, (int)rect.yy, SCREEN_H }); sy++) {
		sint32 xmin = rect.x, xmax = rect.xx;
		if(lines) {
			clip_next_row(xmin, xmax, 0);
		}
		for(int c = 0; c < img.w; c++) {
			const int sx = left + c;
			const copy_pixel_t &p = px[(size_t)(sy - top) * img.w + c];
			if(!p.visible || sx < std::max<int>(rect.x, 0) || sx >= std::min<int>(rect.xx, SCREEN_W) || sx < xmin || sx >= xmax) {
				continue;
			}
			system_color_t &d = frame[(size_t)sy * SCREEN_W + sx];
			d = p.translucent ? reference_mix(p.word, d, false) : p.word;
		}
	}
	return frame;
}


std::string first_difference(const std::vector<system_color_t> &want, const system_color_t *got)
{
	for(size_t i = 0; i < want.size(); i++) {
		if(want[i] != got[i]) {
			char buf[96];
			snprintf(buf, sizeof buf, "pixel (%zu, %zu): want %04X, got %04X", i % SCREEN_W, i / SCREEN_W, want[i], got[i]);
			return buf;
		}
	}
	return "";
}


// Random images drawn through their mixing forms give the pixels of a plain
// per-pixel drawing, in every clip case, at every zoom step, for company
// slots and night levels, and the forms follow each change of the image's
// copies.
TEST_F(TranslucentForm, DrawsTheSamePixelsAsAPixelByPixelReference)
{
	std::mt19937 rng(4711);
	auto pick = [&](int lo, int hi) { return lo + (int)(rng() % (uint32)(hi - lo + 1)); };

	enum clip_case_t { INSIDE, CUT_LEFT, CUT_RIGHT, CUT_TOP, CUT_BOTTOM, OFF_SCREEN, CLIP_LINES, CLIP_CASES };
	// (night level, zoom step) in a row, each drawn on the same images
	const struct {
		int night, zoom_step;
	} states[] = { { 0, 3 }, { 0, 0 }, { 2, 0 }, { 2, 5 }, { 0, 9 }, { 4, 3 }, { 0, 1 }, { 1, 7 } };

	int formed = 0;
	for(int image_no = 0; image_no < 24; image_no++) {
		const bool company = image_no % 3 == 0;
		const picture_t pic = random_picture(rng, pick(1, 70), pick(1, 40), company);
		const image_id n = add(pic, (sint16)pick(-8, 8), (sint16)pick(-8, 8));
		for(const auto &state : states) {
			zoom(state.zoom_step);
			display_day_night_shift(state.night);
			for(int clip = 0; clip < CLIP_CASES; clip++) {
				const display_image_t &img = images[n];
				sint16 x = (sint16)pick(0, 20), y = (sint16)pick(0, 16);
				display_set_clip_wh(0, 0, SCREEN_W, SCREEN_H);
				clear_all_poly_clip(0);
				switch(clip) {
					case CUT_LEFT: display_set_clip_wh((sint16)(x + img.x + img.w / 2), 0, SCREEN_W, SCREEN_H); break;
					case CUT_RIGHT: display_set_clip_wh(0, 0, (sint16)(x + img.x + img.w / 3), SCREEN_H); break;
					case CUT_TOP: display_set_clip_wh(0, (sint16)(y + img.y + img.h / 2), SCREEN_W, SCREEN_H); break;
					case CUT_BOTTOM: display_set_clip_wh(3, 2, SCREEN_W - 6, (sint16)(y + img.y + img.h / 2)); break;
					case OFF_SCREEN:
						x = (sint16)(-img.x - img.w / 2);
						y = (sint16)(SCREEN_H - img.y - img.h / 2);
						break;
					case CLIP_LINES:
						add_poly_clip(pick(0, 40), 0, pick(0, 60), SCREEN_H, 1, 0);
						add_poly_clip(0, pick(0, 30), SCREEN_W, pick(0, 50), 4, 0);
						activate_ribi_clip(5, 0);
						break;
				}
				// slot 0, a company slot recoloured first, and that slot's
				// copy as it is
				const int variant = pick(0, 2);
				const sint8 player = variant == 0 ? 0 : (sint8)pick(1, 15);
				const sint8 slot = (images[n].flags & IMG_FLAG_COMPANY_COLORS) ? player : 0;

				fill_screen(rng);
				std::vector<system_color_t> before(textur, textur + SCREEN_W * SCREEN_H);
				if(variant == 2) {
					// the copy stays as the last recolouring of the slot left it
					recode_img(n, slot);
					before.assign(textur, textur + SCREEN_W * SCREEN_H);
					display_img_aux(n, x, y, player, 0, false, 0);
				}
				else {
					display_color_img(n, x, y, player, 1, false, 0);
				}
				const std::vector<system_color_t> want = expected_frame(before, n, slot, x, y, clip == CLIP_LINES);
				const std::string diff = first_difference(want, textur);
				ASSERT_EQ(diff, "") << "image " << image_no << " (" << pic.w << " x " << pic.h << "), night " << state.night
				                    << ", zoom " << state.zoom_step << ", clip case " << clip << ", player " << (int)player
				                    << ", variant " << variant << "\n"
				                    << describe(pic);
				formed += translucent_form(images[n], slot) != nullptr;
			}
		}
	}
	// most images hold translucent pixels at most zoom steps
	EXPECT_GT(formed, 24 * 8 * CLIP_CASES / 2) << "the mixing forms were hardly used";
}


// Night level changes made behind a company's copy: the copy drawn as it is
// (without recolouring) keeps its old words but is mixed with the new
// tables, as its runs would be.
TEST_F(TranslucentForm, AStaleCopyIsMixedWithTheCurrentTables)
{
	std::mt19937 rng(99);
	picture_t pic;
	pic.w = 12;
	pic.h = 2;
	for(int i = 0; i < 24; i++) {
		pic.px.push_back(i % 3 == 0 ? 0x8003 : translucent(100 + i, i));
	}
	const image_id n = add(pic, 0, 0);
	ASSERT_TRUE(images[n].flags & IMG_FLAG_COMPANY_COLORS);
	recode_img(n, 5);
	ASSERT_NE(translucent_form(images[n], 5), nullptr);
	display_day_night_shift(3);
	EXPECT_EQ(translucent_form(images[n], 5), nullptr) << "the form belongs to the old tables";
	fill_screen(rng);
	const std::vector<system_color_t> before(textur, textur + SCREEN_W * SCREEN_H);
	display_img_aux(n, 4, 4, 5, 0, false, 0);
	EXPECT_EQ(first_difference(expected_frame(before, n, 5, 4, 4, false), textur), "");
	recode_img(n, 5);
	EXPECT_NE(translucent_form(images[n], 5), nullptr) << "recolouring makes it again";
}


// The mixing loops in both screen formats, eight and (where the processor
// has them) sixteen pixels at a time: a copy of screen pixels and
// translucent words of every level over random screen pixels.
TEST_F(TranslucentForm, MixingMatchesThePerChannelRuleInBothFormats)
{
	std::mt19937 rng(7);
	const uint8 old_bitdepth = bitdepth;
	const bool old_wide = translucent_mix_wide;
	for(const int variant : { 0, 1, 2, 3 }) {
		const bool rgb555 = variant & 1;
		translucent_mix_wide = (variant & 2) && old_wide;
		bitdepth = rgb555 ? 1 : 0;
		calc_base_pal_from_night_shift(1);
		// one row: 31 translucent levels, an opaque pixel, a 20-pixel opaque
		// run (a block copy), then every level again
		std::vector<uint16> copy = { 0 };
		auto run = [&](bool alpha, std::vector<uint16> words) {
			copy.push_back((uint16)(words.size() | (alpha ? 0x8000 : 0)));
			copy.insert(copy.end(), words.begin(), words.end());
			copy.push_back(0x8000);
		};
		std::vector<uint16> levels, again;
		for(int a = 0; a < 31; a++) {
			levels.push_back(translucent(16 + (int)(rng() % 1039), a));
			again.push_back(translucent(16 + (int)(rng() % 1039), 30 - a));
		}
		const uint16 opaque_mask = rgb555 ? 0x7FFF : 0xFFFF;
		const uint16 single = (uint16)(rng() & opaque_mask);
		run(true, levels);
		run(false, { single });
		std::vector<uint16> block;
		for(int i = 0; i < 20; i++) {
			block.push_back((uint16)(rng() & opaque_mask));
		}
		run(false, block);
		run(true, again);
		copy.back() = 0;

		translucent_form_t form;
		lay_out_translucent_form(form, copy.data(), 1);
		colour_translucent_form(form, 0, copy.data());
		ASSERT_NE(form.slot[0].generation, 0u) << rgb555;
		ASSERT_EQ(form.row_start.size(), 2u);

		std::vector<system_color_t> screen(83), want(83);
		for(system_color_t &s : screen) {
			s = (system_color_t)(rng() & opaque_mask);
		}
		for(int i = 0; i < 83; i++) {
			const bool opaque = i >= 31 && i < 52;
			const uint16 w = i < 31 ? levels[i] : opaque ? (i == 31 ? single : block[i - 32]) : again[i - 52];
			want[i] = opaque ? w : reference_mix(w, screen[i], rgb555);
		}
		for(const translucent_span_t &s : form.spans) {
			const int count = s.n & ~MIXED_SPAN;
			if(s.n & MIXED_SPAN) {
				const translucent_form_t::colours_t &c = form.slot[0];
				const translucent_mix_t px = { &c.red[s.at], &c.green[s.at], &c.blue[s.at], &form.weight[s.at] };
				if(rgb555) {
					translucent_mix_span<true>(screen.data() + s.x, px, count);
				}
				else {
					translucent_mix_span<false>(screen.data() + s.x, px, count);
				}
			}
			else {
				memcpy(screen.data() + s.x, copy.data() + s.at, (size_t)count * 2);
			}
		}
		EXPECT_EQ(screen, want) << (rgb555 ? "RGB555" : "RGB565") << (translucent_mix_wide ? ", wide" : "");
		EXPECT_EQ(form.spans.size(), 3u) << "the block stays a copy between two mixed spans";
	}
	bitdepth = old_bitdepth;
	translucent_mix_wide = old_wide;
	display_init_colors();
}

} // namespace

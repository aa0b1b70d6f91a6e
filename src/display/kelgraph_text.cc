// Text drawing with the proportional bitmap font: measuring, stepping,
// drawing aligned and clipped, shortening with an ellipsis.

#include "kelgraph_text.h"

#include <algorithm>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../unicode.h"
#include "../utils/log.h"
#include "clip.h"
#include "kelgraph.h"
#include "kelgraph_colors.h"
#include "kelgraph_prims.h"

// Measures, steps through and draws UTF-8 text with the one current bitmap font, which the
// measuring and drawing code shares through large_font. Characters are decoded one at a time,
// mapped to a glyph index and advanced by that glyph's screen width, so measured and drawn widths
// agree. The outline, shadow, label, multi-line and ellipsis forms all pass their text to
// display_text_proportional_len_clip_rgb, which clips it and writes pixels into textur. The hooks
// for the renderer and translator are installed during static initialisation, but a font has to be
// loaded before anything is drawn; until then widths are 0.
font_t large_font = {};
sint16 large_font_ascent = 0;
sint16 large_font_total_height = 0;

namespace {

const uint8 byte_to_mask_array[8] = { 0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01 };


// Leaves num_chars at 0, which the rest of the code tests as "no font" before it touches the
// arrays. Name and line metrics stay as they are, so a caller that unloads for good must reset
// them itself.
void free_font(font_t &f)
{
	delete [] f.screen_width;
	delete [] f.char_data;
	f.screen_width = nullptr;
	f.char_data = nullptr;
	f.num_chars = 0;
}


// The glyph index used for a character.
uint32 glyph_index(uint32 c)
{
	// Codes beyond the table and codes marked as having no glyph share glyph 0. The range test
	// must come first, as it guards the array access. Callers check that a font is loaded before
	// they use the index, because 0 is returned even when the arrays are null.
	if(c >= large_font.num_chars || large_font.screen_width[c] == FONT_NO_GLYPH) {
		return 0;
	}
	return c;
}


const utf8 *u(const char *text)
{
	return reinterpret_cast<const utf8 *>(text);
}


// The mask of one 8-pixel plane at px for the bounds left <= x < right.
uint8 plane_mask(int px, int left, int right)
{
	// Bit 7 is the leftmost pixel. With px 10, left 13 and right 15, the left bound gives 0x1F and
	// the right bound ~0x07 = 0xF8; together 0x18 keeps just pixels 13 and 14. The early returns
	// for planes entirely outside also keep both table indices within 1 to 7.
	uint8 mask = 0xFF;
	if(px < left) {
		if(left - px >= 8) {
			return 0;
		}
		mask &= byte_to_mask_array[left - px];
	}
	if(px + 8 > right) {
		if(right - px <= 0) {
			return 0;
		}
		mask &= (uint8)~byte_to_mask_array[right - px];
	}
	return mask;
}


// Only bits that survive the mask are written, so horizontal clipping rests entirely on the mask.
// Rows are not checked here: the caller must pass r_first and r_end already limited to the visible
// rows.
void draw_plane(const uint8 *rows, int px, int y, int r_first, int r_end, uint8 mask, system_color_t colour)
{
	if(mask == 0) {
		return;
	}
	for(int r = r_first; r < r_end; r++) {
		const uint8 bits = rows[r] & mask;
		if(bits == 0) {
			continue;
		}
		system_color_t *p = textur + (y + r) * disp_width + px;
		for(int i = 0; i < 8; i++) {
			if(bits & (0x80 >> i)) {
				p[i] = colour;
			}
		}
	}
}


system_color_t quarter(system_color_t c)
{
	// The packed colour is shifted as a whole, so low bits of one channel slide into its
	// neighbour; the mask for the current bit depth removes them.
	return (system_color_t)((c >> 2) & QUARTER_MASK[bitdepth]);
}


int text_width_for_translator(const char *text, size_t max_length)
{
	return (int)display_calc_proportional_string_len_width(text, max_length);
}


const display_font_hooks_t text_font_hooks = {
	[]() {
		// free_font keeps the name and the line metrics, so they are cleared here to leave no
		// trace of the unloaded font.
		free_font(large_font);
		large_font.fname[0] = 0;
		large_font_ascent = 0;
		large_font_total_height = 0;
	},
	[](const char *name) -> uint16 { return display_load_font(name); },
	[]() { return large_font.num_chars > 0; },
	[]() -> sint16 { return large_font_total_height; },
};


// Its constructor runs the installation during static initialisation. It is defined after
// text_font_hooks because objects in one source file are initialised in order of definition.
struct install_at_start_t
{
	install_at_start_t() { display_install_text_font_hooks(); }
} install_at_start;


// Fills the label box first, then draws the bevel lines over it. The box starts at x - 2, so its
// last column is x + w - 3: with x 100 and w 20 it covers 98 to 117. The horizontal lines are
// inset by one pixel at each end, which leaves the corners to the vertical lines.
void draw_edges(sint16 x, sint16 top, sint16 w, sint16 half, system_color_t box, bool dirty, bool clipped,
                sint8 clip_num)
{
	// Both edge colours are three quarters box colour plus one quarter of a table colour.
	// Quartering before adding keeps each channel in range: a 5-bit channel of 31 becomes 7, and 3
	// * 7 + 7 = 28 still fits.
	const system_color_t q = quarter(box);
	const system_color_t light = (system_color_t)(q * 3 + quarter(specialcolormap_all_day[215]));
	const system_color_t dark = (system_color_t)(q * 3 + quarter(specialcolormap_all_day[240]));
	const sint16 h = (sint16)(2 * half + 4);
	if(clipped) {
		display_fillbox_wh_clip_rgb((sint16)(x - 2), top, w, h, box, dirty, clip_num);
		display_fillbox_wh_clip_rgb((sint16)(x - 1), top, (sint16)(w - 2), 1, light, dirty, clip_num);
		display_fillbox_wh_clip_rgb((sint16)(x - 1), (sint16)(top + 2 * half + 3), (sint16)(w - 2), 1, dark, dirty,
		                            clip_num);
		display_vline_wh_clip_rgb((sint16)(x - 2), top, h, light, dirty, clip_num);
		display_vline_wh_clip_rgb((sint16)(x + w - 3), top, h, dark, dirty, clip_num);
	}
	else {
		display_fillbox_wh_rgb((sint16)(x - 2), top, w, h, box, dirty);
		display_fillbox_wh_rgb((sint16)(x - 1), top, (sint16)(w - 2), 1, light, dirty);
		display_fillbox_wh_rgb((sint16)(x - 1), (sint16)(top + 2 * half + 3), (sint16)(w - 2), 1, dark, dirty);
		display_vline_wh_rgb((sint16)(x - 2), top, h, light, dirty);
		display_vline_wh_rgb((sint16)(x + w - 3), top, h, dark, dirty);
	}
}

} // namespace


void display_install_text_font_hooks()
{
	display_set_font_hooks(&text_font_hooks);
	translator::text_width = &text_width_for_translator;
}


uint16 display_load_font(const char *file_name)
{
	if(file_name == nullptr) {
		dbg->error("display_load_font", "NULL filename");
		return 0;
	}
	// Asking for the current font again costs no file access. The count is tested too, because a
	// name alone does not prove that glyphs are loaded.
	if(large_font.num_chars > 0 && strcmp(large_font.fname, file_name) == 0) {
		return large_font.num_chars;
	}
	// Loading goes into a local first, so that a failure leaves the current font usable. The old
	// arrays are freed only after success, and large_font then takes over the new ones, which
	// free_font releases later.
	font_t loaded = {};
	if(!load_font(&loaded, file_name)) {
		return 0;
	}
	free_font(large_font);
	large_font.height = loaded.height;
	large_font.descent = loaded.descent;
	large_font.num_chars = loaded.num_chars;
	large_font.screen_width = loaded.screen_width;
	large_font.char_data = loaded.char_data;
	snprintf(large_font.fname, sizeof(large_font.fname), "%s", file_name);
	large_font_ascent = (sint16)(large_font.height + large_font.descent);
	large_font_total_height = large_font.height;
	env_t::fontname = file_name;
	return large_font.num_chars;
}


uint8 display_get_char_width(uint32 c)
{
	if(large_font.num_chars == 0) {
		return 0;
	}
	return large_font.screen_width[glyph_index(c)];
}


uint16 display_get_char_max_width(const char *text, size_t len)
{
	if(len == 0) {
		len = strlen(text);
	}
	uint16 max_w = 0;
	for(size_t i = 0; i < len; i++) {
		// Bytes from 0x80 up turn negative and then into huge unsigned codes, so they count with
		// the width of glyph 0. The byte 0xC3, for example, becomes 0xFFFFFFC3.
		const sint32 code = (sint8)text[i];
		max_w = std::max<uint16>(max_w, display_get_char_width((uint32)code));
	}
	return max_w;
}


// Unlike measuring and drawing, this does not fall back to glyph 0, so it reports whether the font
// really has the character. Without a font the count is 0 and the array is not read.
bool has_character(uint16 c)
{
	return c < large_font.num_chars && large_font.screen_width[c] != FONT_NO_GLYPH;
}


size_t get_next_char(const char *text, size_t pos)
{
	return utf8_get_next_char(text, pos);
}


sint32 get_prev_char(const char *text, sint32 pos)
{
	// Also keeps a negative position from turning into a huge size_t below.
	if(pos <= 0) {
		return 0;
	}
	return (sint32)utf8_get_prev_char(text, (size_t)pos);
}


uint32 get_next_char_with_metrics(const char *&text, uint8 &byte_length, uint8 &pixel_width)
{
	size_t len = 0;
	const uint32 c = utf8_decoder_t::decode(u(text), len);
	if(c == 0 || len == 0) {
		byte_length = 0;
		pixel_width = 0;
		return 0;
	}
	text += len;
	byte_length = (uint8)len;
	pixel_width = display_get_char_width(c);
	return c;
}


uint32 get_prev_char_with_metrics(const char *&text, const char *text_start, uint8 &byte_length,
                                  uint8 &pixel_width)
{
	if(text <= text_start) {
		byte_length = 0;
		pixel_width = 0;
		return 0;
	}
	const size_t pos = utf8_get_prev_char(text_start, (size_t)(text - text_start));
	const char *prev = text_start + pos;
	size_t len = 0;
	const uint32 c = utf8_decoder_t::decode(u(prev), len);
	// Taken from the distance moved rather than from the decoder's length, so that adding it to
	// the new text pointer gives the old position again.
	byte_length = (uint8)(text - prev);
	pixel_width = display_get_char_width(c);
	text = prev;
	return c;
}


uint32 display_calc_proportional_string_len_width(const char *text, size_t len)
{
	// The signed cast makes a negative length that was converted to size_t count as empty instead
	// of as enormous.
	if((sint64)len < 1 || text == nullptr) {
		return 0;
	}
	uint32 width = 0;
	const utf8 *p = u(text);
	// The end never lies behind the terminating zero. A character that starts before the end
	// counts in full, even if its last bytes lie beyond it.
	const utf8 *end = p + std::min<size_t>(len, strlen(text));
	while(p < end) {
		const uint32 c = utf8_decoder_t::decode(p);
		if(c == 0) {
			break;
		}
		width += display_get_char_width(c);
	}
	return width;
}


// Accepts characters while they leave room for the ellipsis; once one does not, it looks ahead to
// see whether the rest fits without it. With max_width 20, ellipsis 6 and characters 5 wide, two
// are accepted (6 + 10 + 5 is 21). A text of three is still returned whole at 15 pixels, but one
// of four reaches 20 and is cut to two, since the width must stay below max_width.
size_t display_fit_proportional(const char *text, sint16 max_width, sint16 ellipsis_width)
{
	const utf8 *start = u(text);
	const utf8 *p = start;
	sint32 width = 0;
	while(true) {
		size_t len = 0;
		const uint32 c = utf8_decoder_t::decode(p, len);
		if(c == 0 || len == 0) {
			return (size_t)(p - start);
		}
		const sint32 cw = display_get_char_width(c);
		if(ellipsis_width + width + cw < max_width) {
			width += cw;
			p += len;
			continue;
		}
		const size_t accepted = (size_t)(p - start);
		if(ellipsis_width == 0 || cw == 0) {
			return accepted;
		}
		// measure the rest without the ellipsis
		sint32 whole = width;
		// q probes ahead while p stays at the cut, whose offset is already saved in accepted.
		const utf8 *q = p;
		while(true) {
			size_t l = 0;
			const uint32 d = utf8_decoder_t::decode(q, l);
			if(d == 0 || l == 0) {
				return (size_t)(q - start);
			}
			whole += display_get_char_width(d);
			if(whole >= max_width) {
				return accepted;
			}
			q += l;
		}
	}
}


int display_text_proportional_len_clip_rgb(sint16 x, sint16 y, const char *text, uint16 flags,
                                           system_color_t colour, bool dirty, sint32 len, sint8 clip_num)
{
	if(text == nullptr) {
		return 0;
	}
	int left, right, top, bottom;
	if(flags & DT_CLIP) {
		const clip_rect_t &cr = get_clip_state(clip_num).rect;
		left = cr.x;
		right = cr.xx;
		top = cr.y;
		bottom = cr.yy;
	}
	else {
		left = 0;
		right = disp_width;
		top = 0;
		bottom = disp_height;
	}
	// never outside the frame buffer
	left = std::max(left, 0);
	top = std::max(top, 0);
	right = std::min(right, (int)disp_width);
	bottom = std::min(bottom, (int)disp_height);
	// The end computed from this may lie far behind the string; the drawing loop then stops at the
	// terminating zero.
	if(len < 0) {
		len = 0x7FFF;
	}

	int xi = x;
	// The value 4 that this file passes in many calls matches neither case below, so such text
	// starts at x. Right-aligned text ends at x - 1; centred text 31 wide at x 100 starts at 85.
	const uint16 align = flags & 12;
	if(align == ALIGN_RIGHT) {
		xi -= (int)display_calc_proportional_string_len_width(text, (size_t)len);
	}
	else if(align == ALIGN_CENTER_H) {
		xi -= (int)display_calc_proportional_string_len_width(text, (size_t)len) / 2;
	}
	const int x0 = xi;
	const int height = large_font_total_height;

	// Text that is wholly hidden by these tests returns 0, not its width. Partly clipped text
	// returns its full width, because hidden glyphs still advance xi.
	if(y >= bottom || xi >= right || y + height <= top || textur == nullptr || large_font.num_chars == 0) {
		return 0;
	}
	// Visible rows are counted from the top of the glyph: with y -3 and top 0, drawing starts at
	// row 3. The end is also capped at the rows that a glyph stores.
	const int vis_first = std::max(0, top - y);
	const int vis_end = std::min({ height, bottom - y, FONT_GLYPH_ROWS });

	const utf8 *p = u(text);
	const utf8 *end = p + len;
	while(p < end) {
		const uint32 c = utf8_decoder_t::decode(p);
		if(c == 0) {
			break;
		}
		const uint32 g = glyph_index(c);
		const uint8 *glyph = large_font.char_data + g * FONT_GLYPH_BYTES;
		// A glyph consists of up to two planes of 8 pixels, hence the 16. The second plane follows
		// the first one's rows and is drawn only for glyphs wider than 8.
		if(xi < right && xi + 16 > left) {
			const int r_first = std::max((int)glyph[FONT_GLYPH_TOP], vis_first);
			if(r_first < vis_end) {
				draw_plane(glyph, xi, y, r_first, vis_end, plane_mask(xi, left, right), colour);
				if(glyph[FONT_GLYPH_WIDTH] > 8) {
					draw_plane(glyph + FONT_GLYPH_ROWS, xi + 8, y, r_first, vis_end,
					           plane_mask(xi + 8, left, right), colour);
				}
			}
		}
		xi += large_font.screen_width[g];
	}

	if(dirty && xi > x0) {
		mark_rect_dirty_clip((sint16)x0, y, (sint16)(xi - 1), (sint16)(y + height - 1), clip_num);
	}
	// A glyph reaches up to 16 pixels right of where it starts.
	display_note_drawn(std::max(x0, left), y + vis_first, std::min(xi + 16, right) - 1, y + vis_end - 1);
	return xi - x0;
}


int display_proportional_ellipsis_rgb(scr_rect area, const char *text, int align, system_color_t colour,
                                      bool dirty)
{
	const translator::lang_info *lang = translator::get_lang();
	const sint32 ellipsis_width = lang ? lang->ellipsis_width : 0;
	const char *ellipsis = translator::translate("...");
	sint16 y = area.y;
	// The vertical flag is used up here and removed, so that only the remaining flags reach the
	// drawing call.
	if(align & ALIGN_CENTER_V) {
		y = (sint16)(area.y + (area.h - large_font_total_height) / 2);
		align &= ~ALIGN_CENTER_V;
	}

	const utf8 *start = u(text);
	const utf8 *p = start;
	sint32 width = 0;
	bool whole = true;
	size_t accepted = 0;
	while(true) {
		size_t len = 0;
		const uint32 c = utf8_decoder_t::decode(p, len);
		if(c == 0 || len == 0) {
			break;
		}
		const sint32 cw = display_get_char_width(c);
		// Here an exact fit is accepted, unlike in display_fit_proportional. In an area 20 wide
		// with ellipsis 6, four characters of 5 pixels are drawn whole, while five are cut to two
		// plus the ellipsis.
		if(ellipsis_width + width + cw <= area.w) {
			width += cw;
			p += len;
			continue;
		}
		// whole stays true on this path, so without an ellipsis width, as when there is no
		// language, the text is drawn unshortened.
		if(ellipsis_width == 0 || cw == 0) {
			break;
		}
		accepted = (size_t)(p - start);
		const sint32 all = width + (sint32)display_calc_proportional_string_len_width((const char *)p, 0x7FFF);
		whole = all <= area.w;
		break;
	}

	if(!whole) {
		// Text and ellipsis are centred as one piece: area 40, ellipsis 6 and accepted text 20
		// give an offset of 7. The ellipsis then starts where the first call says the text ended.
		const int o = (align & ALIGN_CENTER_H) ? (area.w - ellipsis_width - width) / 2 : 0;
		const int w1 = display_text_proportional_len_clip_rgb((sint16)(area.x + o), y, text, DT_CLIP | 4, colour,
		                                                      dirty, (sint32)accepted, 0);
		const int w2 = display_text_proportional_len_clip_rgb((sint16)(area.x + o + w1), y, ellipsis, DT_CLIP | 4,
		                                                      colour, dirty, -1, 0);
		return o + w1 + w2;
	}
	if(align & ALIGN_CENTER_H) {
		const int w = (int)proportional_string_width(text);
		// The centring bit is removed because x is already the left edge; otherwise the drawing
		// call would shift the text a second time.
		return display_text_proportional_len_clip_rgb((sint16)(area.x + (area.w - w) / 2), y, text,
		                                              (uint16)(align & ~ALIGN_CENTER_H), colour, dirty, -1, 0);
	}
	return display_text_proportional_len_clip_rgb(area.x, y, text, (uint16)align, colour, dirty, -1, 0);
}


int display_multiline_text_rgb(sint16 x, sint16 y, const char *text, system_color_t colour)
{
	if(text == nullptr || *text == 0) {
		return 0;
	}
	int max_w = 0;
	const char *line = text;
	while(true) {
		const char *nl = strchr(line, '\n');
		const size_t len = nl ? (size_t)(nl - line) : strlen(line);
		// Blank lines draw nothing but still move y down by a line. The length keeps the line
		// break and later lines out of the call, and its cap keeps the cast from going negative,
		// which would mean "all of the text".
		if(len > 0) {
			max_w = std::max(max_w, display_text_proportional_len_clip_rgb(x, y, line, DT_CLIP | 4, colour, true,
			                                                               (sint32)std::min<size_t>(len, 0x7FFF), 0));
		}
		if(!nl) {
			break;
		}
		line = nl + 1;
		y = (sint16)(y + large_font_total_height);
	}
	return max_w;
}


int display_outline_proportional_rgb(sint16 x, sint16 y, system_color_t text_colour, system_color_t outline_colour,
                                     const char *text, int dirty)
{
	// Centres the line in a height of 12 pixels: a font 10 high moves down by 1, one 14 high up by
	// 1. The two diagonal outline copies must come before the text, which is drawn over them.
	const sint16 yy = (sint16)(y + (12 - large_font_total_height) / 2);
	display_text_proportional_len_clip_rgb((sint16)(x - 1), (sint16)(yy - 1), text, DT_CLIP | 4, outline_colour,
	                                       dirty != 0, -1, 0);
	display_text_proportional_len_clip_rgb((sint16)(x + 1), (sint16)(yy + 1), text, DT_CLIP | 4, outline_colour,
	                                       dirty != 0, -1, 0);
	return display_text_proportional_len_clip_rgb(x, yy, text, DT_CLIP | 4, text_colour, dirty != 0, -1, 0);
}


int display_shadow_proportional_rgb(sint16 x, sint16 y, system_color_t text_colour, system_color_t shadow_colour,
                                    const char *text, int dirty)
{
	const sint16 yy = (sint16)(y + (12 - large_font_total_height) / 2);
	// The shadow goes first, one pixel right and down, so that the text covers it where they
	// overlap.
	display_text_proportional_len_clip_rgb((sint16)(x + 1), (sint16)(yy + 1), text, DT_CLIP | 4, shadow_colour,
	                                       dirty != 0, -1, 0);
	return display_text_proportional_len_clip_rgb(x, yy, text, DT_CLIP | 4, text_colour, dirty != 0, -1, 0);
}


void display_ddd_proportional(sint16 x, sint16 y, sint16 width, sint16 hgt, uint32 box_colour, uint32 text_colour,
                              const char *text, int dirty)
{
	// With a line height of 11, half is 5 and the box is 14 high. For hgt 0 its top is y - 7 and
	// the text starts at y - 5, two pixels below that top. Flag 4 carries no DT_CLIP, so only the
	// frame buffer bounds the text.
	const sint16 half = (sint16)(large_font_total_height / 2);
	const sint16 top = (sint16)(y - hgt - half - 2);
	draw_edges(x, top, width, half, (system_color_t)box_colour, dirty != 0, false, 0);
	display_text_proportional_len_clip_rgb((sint16)(x + 2), (sint16)(y - half), text, 4,
	                                       (system_color_t)text_colour, dirty != 0, -1, 0);
}


void display_ddd_proportional_clip(sint16 x, sint16 y, sint16 width, sint16 hgt, uint32 box_colour,
                                   uint32 text_colour, const char *text, int dirty, sint8 clip_num)
{
	const sint16 half = (sint16)(large_font_total_height / 2);
	const sint16 top = (sint16)(y - hgt - half - 2);
	draw_edges(x, top, width, half, (system_color_t)box_colour, dirty != 0, true, clip_num);
	// The text position uses another formula than the unclipped variant. Both give y - 5 for a
	// line height of 11, but for 14 this one gives y - 6 and the other y - 7.
	display_text_proportional_len_clip_rgb((sint16)(x + 2), (sint16)(y + (12 - large_font_total_height) / 2 - 5),
	                                       text, DT_CLIP | 4, (system_color_t)text_colour, dirty != 0, -1, clip_num);
}

// Line breaking and drawing of the multi-line text areas. The text buffer
// is not owned; a final newline starts no further line.

#include "gui_textarea.h"

#include <algorithm>
#include <cstring>

#include "../../display/kelgraph_text.h"
#include "../../unicode.h"
#include "../../utils/cbuffer.h"
#include "../../utils/log.h"
#include "../gui_theme.h"

namespace {

// Calls line(start, length, index) for each line of the text; a final
// newline starts no further line. The number of lines.
template<class F> int for_each_line(const char *text, F line)
{
	int n = 0;
	while(*text != 0) {
		const char *end = strchr(text, '\n');
		const size_t len = end ? (size_t)(end - text) : strlen(text);
		line(text, len, n);
		n++;
		text += len;
		if(*text == '\n') {
			text++;
		}
	}
	return n;
}

}


gui_textarea_t::gui_textarea_t(cbuffer_t *buf_par) : buf(buf_par)
{
	pos = scr_coord(0, 0);
	recalc_size();
}


void gui_textarea_t::recalc_size()
{
	const char *text = buf ? buf->get_str() : "";
	scr_size new_size(11, 0);
	if(*text != 0) {
		int widest = 0;
		const int lines = for_each_line(text, [&](const char *s, size_t len, int) {
			widest = std::max(widest, (int)display_calc_proportional_string_len_width(s, len));
		});
		new_size = scr_size((sint16)(widest + 10), (sint16)(lines * large_font_total_height));
	}
	if(dbg) {
		dbg->message("gui_textarea_t::recalc_size()", "reset size to %i,%i", new_size.w, new_size.h);
	}
	set_size(new_size);
}


void gui_textarea_t::draw(scr_coord offset)
{
	const char *text = buf ? buf->get_str() : "";
	const scr_coord p = offset + pos;
	int widest = 0;
	const int lines = for_each_line(text, [&](const char *s, size_t len, int k) {
		const int w = display_text_proportional_len_clip_rgb(p.x, (sint16)(p.y + k * large_font_total_height), s,
		                                                     ALIGN_LEFT | DT_CLIP, gui_theme_t::gui_color_text, true,
		                                                     (sint32)len);
		widest = std::max(widest, w);
	});
	const scr_size wanted((sint16)std::max<int>(size.w, widest + 10), (sint16)(lines * large_font_total_height));
	if(!(wanted == size)) {
		set_size(wanted);
	}
}


gui_fixedwidth_textarea_t::gui_fixedwidth_textarea_t(cbuffer_t *buf_par, sint16 width) :
	buf(buf_par), reserved_area(0, 0)
{
	pos = scr_coord(0, 0);
	if(width > 0) {
		gui_component_t::set_size(scr_size(width, 0));
	}
}


void gui_fixedwidth_textarea_t::set_width(sint16 width)
{
	if(width > 0) {
		gui_component_t::set_size(scr_size(width, 0));
	}
}


void gui_fixedwidth_textarea_t::set_size(scr_size size_par)
{
	set_width(size_par.w);
}


void gui_fixedwidth_textarea_t::set_reserved_area(scr_size area)
{
	if(area.w >= 0 && area.h >= 0) {
		reserved_area = area;
	}
}


void gui_fixedwidth_textarea_t::recalc_size()
{
	const sint16 h = walk(scr_coord(0, 0), false);
	if(h != size.h) {
		gui_component_t::set_size(scr_size(size.w, h));
	}
}


void gui_fixedwidth_textarea_t::draw(scr_coord offset)
{
	walk(offset + pos, true);
}


sint16 gui_fixedwidth_textarea_t::walk(scr_coord offset, bool drawing)
{
	const utf8 *line_start = reinterpret_cast<const utf8 *>(buf ? buf->get_str() : "");
	const utf8 *p = line_start;   // where the measuring goes on
	int y = 0;
	int line_width = 0;           // of the word carried over from the previous line
	int word_width = 0;           // measured behind the last break

	while(true) {
		const int available = y < reserved_area.h ? size.w - reserved_area.w : size.w;
		const utf8 *const measured_from = p;
		const utf8 *break_at = nullptr;   // the next line starts here
		const utf8 *cut = nullptr;        // this line's bytes end here
		bool ended = false;               // at a newline or the end of the text

		while(line_width < available) {
			const utf8 *const here = p;
			size_t len = 0;
			const utf32 c = utf8_decoder_t::decode(p, len);
			if(len == 0) {
				cut = break_at = p;
				ended = true;
				break;
			}
			p += len;
			if(c == '\n') {
				cut = here;
				break_at = p;
				ended = true;
				break;
			}
			const int w = display_get_char_width(c);
			if(c == ' ') {
				if(line_width > 0) {
					line_width += w;
				}
				else {
					// leading spaces are neither drawn nor measured
					line_start = p;
				}
				cut = here;
				break_at = p;
				word_width = 0;
			}
			else if(c >= 0x3000 && c <= 0xFE6F) {
				// East Asian scripts break behind every character
				line_width += w;
				cut = break_at = p;
				word_width = 0;
			}
			else {
				line_width += w;
				word_width += w;
			}
		}

		if(!ended && break_at == nullptr) {
			if(p == measured_from && p == line_start && *p != 0) {
				// not even one character fits: take one all the same, or
				// the walk would stand still
				size_t len = 0;
				utf8_decoder_t::decode(p, len);
				p += len;
			}
			// a word longer than the line is split where the walk stopped
			cut = break_at = p;
			word_width = 0;
		}

		if(drawing && cut > line_start) {
			display_text_proportional_len_clip_rgb((sint16)offset.x, (sint16)(offset.y + y),
			                                       reinterpret_cast<const char *>(line_start), ALIGN_LEFT | DT_CLIP,
			                                       gui_theme_t::gui_color_text, true, (sint32)(cut - line_start));
		}
		y += large_font_total_height;
		if(*cut == 0) {
			break;
		}
		line_start = break_at;
		if(ended) {
			word_width = 0;
		}
		// the pending word, measured behind the cut, belongs to the next line
		line_width = word_width;
	}
	return (sint16)y;
}

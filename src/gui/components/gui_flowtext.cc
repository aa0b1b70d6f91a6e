// Parsing, laying out and drawing the help-page markup, and the link hit
// test.

#include "gui_flowtext.h"

#include <algorithm>
#include <cstring>

#include "../../display/kelgraph.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../unicode.h"
#include "../gui_theme.h"

namespace {

// The work buffer of one word or tag: at most 511 bytes and the NUL.
const size_t BUF_SIZE = 512;

bool is_blank_byte(uint8 c)
{
	// NUL is left out, so a loop that skips blanks stops at the end of the text.
	return c >= 1 && c <= 32;
}

bool is_ideographic_space(const char *p)
{
	// U+3000 in UTF-8. The tests run left to right and stop at the first mismatch, so nothing is
	// read behind the terminating NUL.
	return (uint8)p[0] == 0xE3 && (uint8)p[1] == 0x80 && (uint8)p[2] == 0x80;
}

// Passes blanks and control characters, then ideographic spaces.
const char *skip_white(const char *p)
{
	while(is_blank_byte((uint8)*p)) {
		p++;
	}
	while(is_ideographic_space(p)) {
		p += 3;
	}
	return p;
}

// The UTF-8 form of any code point; what has none (0, surrogates, beyond
// U+10FFFF) becomes U+FFFD. out holds at least 5 bytes; it is terminated.
void encode_code_point(uint32 c, char *out)
{
	if(c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
		c = 0xFFFD;
	}
	uint8 *o = reinterpret_cast<uint8 *>(out);
	// The ranges choose one to four bytes. 8364 (0x20AC) falls in the third and becomes E2 82 AC.
	if(c < 0x80) {
		*o++ = (uint8)c;
	}
	else if(c < 0x800) {
		*o++ = (uint8)(0xC0 | (c >> 6));
		*o++ = (uint8)(0x80 | (c & 0x3F));
	}
	else if(c < 0x10000) {
		*o++ = (uint8)(0xE0 | (c >> 12));
		*o++ = (uint8)(0x80 | ((c >> 6) & 0x3F));
		*o++ = (uint8)(0x80 | (c & 0x3F));
	}
	else {
		*o++ = (uint8)(0xF0 | (c >> 18));
		*o++ = (uint8)(0x80 | ((c >> 12) & 0x3F));
		*o++ = (uint8)(0x80 | ((c >> 6) & 0x3F));
		*o++ = (uint8)(0x80 | (c & 0x3F));
	}
	*o = 0;
}

sint16 clamp16(sint32 v)
{
	// The layout is computed in 32 bits but coordinates have 16. A plain cast would turn 40000
	// into -25536 and draw far down text at the top; clamped, it stays at 32767.
	return (sint16)std::clamp<sint32>(v, -32768, 32767);
}

} // namespace


gui_flowtext_t::gui_flowtext_t() : dirty(true), last_offset(-1, -1)
{
	title[0] = 0;
	set_visible(true);
	set_focusable(false);
	pos = scr_coord(0, 0);
	size = scr_size(0, 0);
}


// One pass over the text, in which each round handles an entity, a tag or a word and moves p on.
// The result is a flat node list; widths play no part here, so a resize needs no new parsing.
void gui_flowtext_t::set_text(const char *text)
{
	if(text == nullptr) {
		text = "(null)";
	}
	nodes.clear();
	links.clear();

	char buf[BUF_SIZE];
	bool link_open = false;
	plainstring target("");
	const char *p = text;

	while(true) {
		const uint8 c = (uint8)*p;
		if(c == 0) {
			break;
		}

		if(c == '&') {
			char piece[8];
			if(p[1] != 0 && p[2] == 't' && p[3] == ';') {
				piece[0] = p[1] == 'l' ? '<' : '>';
				piece[1] = 0;
				p += 4;
			}
			else if(p[1] == '#' && p[2] >= '0' && p[2] <= '9') {
				// a number beyond the code points is no character either
				uint32 n = 0;
				for(const char *d = p + 2; *d >= '0' && *d <= '9'; d++) {
					// The cap keeps long digit runs from overflowing: n never exceeds 0x110000,
					// which encode_code_point turns into U+FFFD.
					n = std::min<uint32>(n * 10 + (uint32)(*d - '0'), 0x110000);
				}
				encode_code_point(n, piece);
				const char *semicolon = strchr(p, ';');
				if(semicolon == nullptr) {
					add_node(piece, node_t::word);
					break;
				}
				p = semicolon + 1;
			}
			else {
				piece[0] = '&';
				piece[1] = 0;
				p++;
			}
			// A visible character directly after the entity must not be separated from it, so
			// "&lt;b" is drawn without a space in between.
			add_node(piece, (uint8)*p > 32 ? node_t::glued_word : node_t::word);
			p = skip_white(p);
			continue;
		}

		if(c == '<') {
			p++;
			const bool closing = *p == '/';
			if(closing) {
				p++;
			}
			const char *end = strchr(p, '>');
			if(end == nullptr) {
				break;
			}
			// Only the copy is cut, to 510 bytes; p still moves behind the whole tag.
			const size_t len = std::min<size_t>((size_t)(end - p), BUF_SIZE - 2);
			memcpy(buf, p, len);
			buf[len] = 0;
			p = end + 1;

			// Blanks after a style or link tag are kept: the next word then starts with the space
			// that separates it from the word before the tag.
			bool keep_white = true;
			if(buf[0] == 'a') {
				if(!closing) {
					const char *q = buf + 1;
					while(*q == 'a' || *q == ' ') {
						q++;
					}
					if(strncmp(q, "href", 4) == 0) {
						q += 4;
						while(*q == ' ' || *q == '"' || *q == '\'' || *q == '=') {
							q++;
						}
						const char *t_end = q;
						// The target ends at a quote or at the NUL of buf, so it always fits into
						// target_buf, which has the same size.
						while(*t_end != 0 && *t_end != '"' && *t_end != '\'') {
							t_end++;
						}
						char target_buf[BUF_SIZE];
						memcpy(target_buf, q, (size_t)(t_end - q));
						target_buf[t_end - q] = 0;
						target = target_buf;
					}
					else {
						target = "";
					}
					link_open = true;
					add_node(buf, node_t::link_start);
				}
				else if(link_open) {
					// The entry is made only when the link closes, so the n-th link_end node
					// belongs to the n-th entry. output() relies on this when it steps its cursor.
					links.append(hyperlink_t(target.c_str()));
					add_node(buf, node_t::link_end);
					link_open = false;
				}
				else {
					keep_white = false;
				}
			}
			else if((buf[0] == 'b' && buf[1] == 'r') || buf[0] == 'p') {
				add_node(buf, node_t::line_break);
				keep_white = false;
			}
			else if(buf[0] == 'e' && buf[1] == 'm') {
				add_node(buf, closing ? node_t::emphasis_end : node_t::emphasis_start);
			}
			else if(buf[0] == 'h' && buf[1] == '1') {
				add_node(buf, closing ? node_t::heading_end : node_t::heading_start);
			}
			else if(buf[0] == 'i') {
				add_node(buf, closing ? node_t::shadow_end : node_t::shadow_start);
			}
			else if(buf[0] == 's' && buf[1] == 't') {
				add_node(buf, closing ? node_t::strong_end : node_t::strong_start);
			}
			else if(!closing && strcmp(buf, "title") == 0) {
				// the title runs up to the next tag, which is passed
				const char *q = p;
				while(*q != 0 && *q != '<' && q - p < (ptrdiff_t)(BUF_SIZE - 1)) {
					q++;
				}
				const size_t title_len = (size_t)(q - p);
				memcpy(buf, p, title_len);
				buf[title_len] = 0;
				utf8_copy_cut(title, buf, sizeof(title));
				if(*q == 0) {
					break;
				}
				const char *r = q;
				while(*r != 0 && *r != '>' && r - q < (ptrdiff_t)(BUF_SIZE - 1)) {
					r++;
				}
				if(*r == 0) {
					break;
				}
				p = *r == '>' ? r + 1 : r;
				keep_white = false;
			}
			else {
				keep_white = false;
			}
			if(!keep_white) {
				p = skip_white(p);
			}
			continue;
		}

		// a word: up to a blank, a control character, a tag or an entity
		const char *q = p;
		uint32 n = 0;
		bool cjk_glued = false;
		// n is a weight, not a length: an ASCII byte counts 1, a longer character its bytes plus
		// 1. It is never below the bytes taken, so stopping above 510 keeps the word within buf.
		while(true) {
			const uint8 b = (uint8)*q;
			if(b < 32 || (b == ' ' && n > 0) || b == '&' || b == '<' || n > 510) {
				break;
			}
			if(b < 129) {
				n++;
				q++;
				continue;
			}
			size_t length = 0;
			const utf32 cp = utf8_decoder_t::decode(reinterpret_cast<const utf8 *>(q), length);
			if(cp == 0x3000 || (size_t)(q - p) + length > BUF_SIZE - 1) {
				break;
			}
			// The ideographic comma and full stop stay with the word before them and end it, so a
			// line can break after but not before them.
			if(cp == 0x3001 || cp == 0x3002) {
				q += length;
				cjk_glued = true;
				break;
			}
			n += (uint32)length;
			// East Asian text has no blanks to wrap at, so it is cut into short glued pieces. With
			// three-byte characters n is 4 after the first and 7 at the second, which ends the
			// piece: two characters per node.
			if(cp >= 0x2E80 && cp <= 0xFE4F && n > 6) {
				q += length;
				cjk_glued = true;
				break;
			}
			q += length;
			n++;
		}
		const size_t len = (size_t)(q - p);
		if(len > 0) {
			memcpy(buf, p, len);
			buf[len] = 0;
			// Glued when the word stopped at a tag, an entity or the size limit instead of a
			// blank. A word that begins with a kept space is followed by a space too.
			const bool glued = cjk_glued || ((uint8)*q > 32 && buf[0] != ' ');
			add_node(buf, glued ? node_t::glued_word : node_t::word);
		}
		p = skip_white(q);
	}
	dirty = true;
}


scr_size gui_flowtext_t::get_preferred_size()
{
	return output(scr_coord(0, 0), false, true);
}


scr_size gui_flowtext_t::get_text_size()
{
	return output(scr_coord(0, 0), false, false);
}


void gui_flowtext_t::draw(scr_coord offset)
{
	const scr_coord p = offset + pos;
	// A moved text has to mark its new area for repainting, even though its content is the same.
	if(!(p == last_offset)) {
		dirty = true;
		last_offset = p;
	}
	output(p, true, true);
}


// Measuring and drawing share this one layout pass, which also records the corners of the links
// for infowin_event(). x and y are the pen position relative to the component, u is where the
// pending link underline starts, and extra is a pixel row added below lines with an underline or
// shadow.
scr_size gui_flowtext_t::output(scr_coord offset, bool doit, bool want_preferred)
{
	const sint32 H = large_font_total_height;
	const sint32 W = size.w;
	const sint32 S = (sint32)display_calc_proportional_string_len_width(" ", 1);
	const sint32 ox = offset.x, oy = offset.y;

	system_color_t colour = gui_theme_t::gui_color_text;
	bool shadow = false;
	bool link = false;
	sint32 x = 0, y = 0, u = 0, extra = 0;
	// Both widths start at the component's width, so neither result is ever smaller than it.
	sint32 t = W, l = W;
	slist_tpl<hyperlink_t>::iterator cursor = links.begin();

	auto line = [&](sint32 x0, sint32 y0, sint32 w, system_color_t c) {
		if(doit && w > 0) {
			display_fillbox_wh_clip_rgb(clamp16(ox + x0), clamp16(oy + y0), clamp16(w), 1, c, false);
		}
	};

	for(node_t &node : nodes) {
		switch(node.kind) {
			case node_t::word:
			case node_t::glued_word: {
				const char *text = node.text.c_str();
				sint32 w = (sint32)proportional_string_width(text);
				if(node.kind == node_t::word) {
					w += S;
				}
				// A word wraps only if the pen is already more than one line height from the left.
				// A word too wide for any line therefore overflows instead of leaving an empty
				// line before it.
				if(x > H && x + w >= W) {
					if(link && x != u) {
						line(u, y + H - 1, x - u, colour);
						extra = 1;
					}
					if(w > t) {
						t = x + w;
					}
					y += H + extra;
					x = u = extra = 0;
				}
				l = std::max(l, x + w);
				if(doit) {
					if(shadow) {
						display_text_proportional_len_clip_rgb(clamp16(ox + x + 1), clamp16(oy + y + 1), text,
						                                       ALIGN_LEFT | DT_CLIP, gui_theme_t::gui_color_text_shadow,
						                                       false);
						extra = 1;
					}
					const int drawn = display_text_proportional_len_clip_rgb(clamp16(ox + x), clamp16(oy + y), text,
					                                                         ALIGN_LEFT | DT_CLIP, colour, false);
					if(link) {
						// Starting at u rather than x also covers the space after the previous
						// word, so the underline runs on through the link.
						line(u, y + H - 1, x + drawn - u, colour);
						u = x + drawn;
					}
				}
				if(link) {
					extra = 1;
				}
				x += w;
				break;
			}
			case node_t::line_break:
				y += H + extra;
				x = u = extra = 0;
				break;
			case node_t::link_start:
				colour = gui_theme_t::gui_color_text_title;
				// A link that was never closed has no entry; it gets the link colour but no
				// underline or corners.
				if(cursor != links.end()) {
					(*cursor).tl = scr_coord(clamp16(x), clamp16(y));
					link = true;
					u = x;
				}
				break;
			case node_t::link_end:
				if(cursor != links.end()) {
					(*cursor).br = scr_coord(clamp16(x), clamp16(y + H));
					++cursor;
				}
				colour = gui_theme_t::gui_color_text;
				link = false;
				break;
			case node_t::heading_start:
				colour = gui_theme_t::gui_color_text_title;
				shadow = true;
				break;
			case node_t::heading_end:
				// Two rules, the shadow one a pixel higher and to the left. With H = 14 they lie
				// at y + 14 and y + 13, and the next line starts at y + 16.
				line(1, y + H, x, colour);
				line(0, y + H - 1, x, gui_theme_t::gui_color_text_shadow);
				y += H + 2;
				x = extra = 0;
				colour = gui_theme_t::gui_color_text;
				shadow = false;
				break;
			case node_t::emphasis_start:
				colour = gui_theme_t::gui_color_text_highlight;
				break;
			case node_t::emphasis_end:
				colour = gui_theme_t::gui_color_text;
				break;
			case node_t::shadow_start:
				colour = gui_theme_t::gui_color_text_highlight;
				shadow = true;
				break;
			case node_t::shadow_end:
				colour = gui_theme_t::gui_color_text;
				shadow = false;
				break;
			case node_t::strong_start:
				// Inside a heading or <i> the colour already in use wins over strong.
				if(!shadow) {
					colour = gui_theme_t::gui_color_text_strong;
				}
				break;
			case node_t::strong_end:
				if(!shadow) {
					colour = gui_theme_t::gui_color_text;
				}
				break;
		}
	}

	if(dirty) {
		mark_rect_dirty_wc(offset.x, offset.y, clamp16(ox + t), clamp16(oy + y + H));
		dirty = false;
	}
	// The line the pen stands on is counted, so an empty text still has the height of one line.
	return scr_size(clamp16(want_preferred ? t : l), clamp16(y + H));
}


bool gui_flowtext_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class != EV_CLICK || ev->ev_code != MOUSE_LEFTBUTTON) {
		return true;
	}
	const sint32 H = large_font_total_height;
	const sint32 cx = ev->cx, cy = ev->cy;
	for(const hyperlink_t &link : links) {
		bool hit;
		// A link on one line is a plain rectangle. Otherwise the area has three parts: the first
		// line from tl.x to the right edge, the last line up to br.x, and the full width between
		// them. With H = 14, tl = (120, 0) and br = (40, 44), these are rows 0 to 13, 30 to 43 and
		// 14 to 29.
		if(link.tl.y + H == link.br.y) {
			hit = link.tl.x <= cx && cx < link.br.x && link.tl.y <= cy && cy < link.br.y;
		}
		else {
			hit = (link.tl.x <= cx && cx < size.w && link.tl.y <= cy && cy < link.tl.y + H)
			   || (0 <= cx && cx < link.br.x && link.br.y - H <= cy && cy < link.br.y)
			   || (0 <= cx && cx < size.w && link.tl.y + H <= cy && cy < link.br.y - H);
		}
		if(hit) {
			// a listener may replace this text, and with it the link list
			const plainstring target(link.param.c_str() ? link.param.c_str() : "");
			notify_listeners(value_t((const void *)target.c_str()));
			// The loop must not go on after the call, as its list may have been replaced.
			return true;
		}
	}
	return true;
}

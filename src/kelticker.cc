// The ticker: queueing folded news texts and scrolling them across the band.

#include "kelticker.h"

#include <cstring>

#include "unicode.h"
#include "display/kelgraph.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "tpl/slist_tpl.h"

namespace {

// Queues folded news texts as heap nodes in one list and moves them left across a band above the
// status bar. add_msg() folds a text, measures it and places it at next_pos; draw() then shifts
// each node by one step per call and deletes nodes from the front once they have left the screen.
// The list owns its nodes, so whatever removes one must also delete it.
struct ticker_node_t
{
	char msg[256];
	koord pos;
	uint32 color;
	sint16 xpos;
	sint16 w;
};

// The horizontal distance between two texts.
const sint16 TEXT_GAP = 18;
// Pixels the band moves each frame.
const sint16 SCROLL_STEP = 2;

slist_tpl<ticker_node_t *> list;

sint16 band_height()
{
	return (sint16)(large_font_total_height + 2);
}

sint16 band_top(sint16 ypos_bottom)
{
	return (sint16)(display_get_height() - ypos_bottom + 1);
}

// Folds blanks and line breaks: none at the start, one blank for each run
// after a character, the last run included.
void fold_text(char *dst, const char *src)
{
	size_t n = 0;
	const char *p = src;
	while(*p == ' ' || *p == '\n') {
		p++;
	}
	bool pending_blank = false;
	while(*p) {
		if(*p == ' ' || *p == '\n') {
			pending_blank = true;
			p++;
			continue;
		}
		const size_t next = utf8_get_next_char(p, 0);
		// The pending blank counts with the character after it, and a character goes in whole or
		// not at all: with 248 bytes used, a blank and a two-byte character would make 251, so the
		// text ends at 248.
		if(n + (pending_blank ? 1 : 0) + next > ticker::MAX_TEXT) {
			break;
		}
		if(pending_blank) {
			dst[n++] = ' ';
			pending_blank = false;
		}
		memcpy(dst + n, p, next);
		n += next;
		p += next;
	}
	if(*p == 0 && pending_blank && n < ticker::MAX_TEXT) {
		dst[n++] = ' ';
	}
	dst[n] = 0;
}

ticker_node_t *node_at(int i)
{
	int k = 0;
	for(ticker_node_t *n : list) {
		if(k++ == i) {
			return n;
		}
	}
	return nullptr;
}

} // namespace

bool ticker::redraw_all = false;
sint16 ticker::next_pos = 0;
koord ticker::default_pos = koord::invalid;
sint16 ticker::TICKER_YPOS_BOTTOM = 0;
sint16 ticker::status_bar_height = 0;
system_color_t ticker::background_color = 0;


bool ticker::empty()
{
	return list.empty();
}


int ticker::get_count()
{
	return (int)list.get_count();
}


const char *ticker::get_text(int i)
{
	const ticker_node_t *n = node_at(i);
	return n ? n->msg : nullptr;
}


sint16 ticker::get_xpos(int i)
{
	const ticker_node_t *n = node_at(i);
	return n ? n->xpos : 0;
}


sint16 ticker::get_width(int i)
{
	const ticker_node_t *n = node_at(i);
	return n ? n->w : 0;
}


void ticker::clear_ticker()
{
	// Marked before the nodes go, because draw() returns early on an empty list and would mark
	// nothing.
	if(!list.empty()) {
		const sint16 top = band_top(TICKER_YPOS_BOTTOM);
		mark_rect_dirty_wc(0, top, display_get_width(), (sint16)(top + band_height()));
	}
	while(!list.empty()) {
		delete list.remove_first();
	}
}


void ticker::add_msg(const char *text, koord pos, uint32 color)
{
	if(list.empty()) {
		redraw_all = true;
		next_pos = display_get_width();
		default_pos = koord::invalid;
	}
	else {
		if(list.get_count() >= (uint32)MAX_QUEUED) {
			return;
		}
		// Compared with the text as the last one was queued, folded alike.
		ticker_node_t *last = node_at((int)list.get_count() - 1);
		char folded[256];
		fold_text(folded, text);
		// Only the new text's length is compared: after "Fire in town" a new "Fire in" is refused,
		// the reverse order is not.
		if(strncmp(last->msg, folded, strlen(folded)) == 0) {
			return;
		}
	}

	ticker_node_t *n = new ticker_node_t();
	fold_text(n->msg, text);
	n->pos = pos;
	n->color = color;
	n->xpos = next_pos;
	n->w = (sint16)display_calc_proportional_string_len_width(n->msg, 0x7FFF);
	// On a band 640 wide a first text of 100 pixels starts at 640 and the next at 758.
	next_pos = (sint16)(next_pos + n->w + TEXT_GAP);
	list.append(n);
}


void ticker::redraw_ticker()
{
	TICKER_YPOS_BOTTOM = (sint16)(large_font_total_height + status_bar_height + 3);
	const sint16 top = band_top(TICKER_YPOS_BOTTOM);
	display_fillbox_wh_rgb(0, top, display_get_width(), band_height(), background_color, true);
	for(ticker_node_t *n : list) {
		// Takes the frame's scroll step too, so draw() calls this instead of its own scrolling,
		// not in addition.
		n->xpos = (sint16)(n->xpos - SCROLL_STEP);
		if(n->xpos < display_get_width()) {
			display_proportional_clip_rgb(n->xpos, (sint16)(top + 1), n->msg, 0, (system_color_t)n->color, true);
			default_pos = n->pos;
		}
	}
}


void ticker::draw()
{
	TICKER_YPOS_BOTTOM = (sint16)(large_font_total_height + status_bar_height + 3);
	if(list.empty()) {
		return;
	}
	const sint16 width = display_get_width();
	const sint16 top = band_top(TICKER_YPOS_BOTTOM);
	if(redraw_all) {
		redraw_ticker();
	}
	else {
		display_scroll_band(top, SCROLL_STEP, band_height());
		display_fillbox_wh_rgb((sint16)(width - 8), top, 8, band_height(), background_color, true);
		for(ticker_node_t *n : list) {
			n->xpos = (sint16)(n->xpos - SCROLL_STEP);
			if(n->xpos < width) {
				display_proportional_clip_rgb(n->xpos, (sint16)(top + 1), n->msg, 0, (system_color_t)n->color, true);
				default_pos = n->pos;
			}
		}
		mark_rect_dirty_wc(0, top, width, (sint16)(top + band_height()));
	}

	// Arrival order is also left-to-right order, so testing the front suffices. A text 100 wide
	// stays at -100 and goes at -102.
	while(!list.empty() && list.front()->xpos + list.front()->w < 0) {
		delete list.remove_first();
		if(list.empty()) {
			mark_rect_dirty_wc(0, (sint16)(top - 128), width, (sint16)(top + band_height()));
		}
	}
	// Follows the queued texts left until about the right edge, so a late text still enters from
	// there.
	if(next_pos > width) {
		next_pos = (sint16)(next_pos - SCROLL_STEP);
	}
	redraw_all = false;
}

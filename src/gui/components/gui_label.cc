// Drawing a one-line label, plain or as a money amount. It takes no input.

#include "gui_label.h"

#include <cstdlib>
#include <cstring>

#include "../../dataobj/translator.h"
#include "../../display/kelgraph_text.h"
#include "../../kelsys.h"
#include "../../utils/kelstring.h"
#include "../gui_theme.h"
#include "../kelwin_display.h"

namespace {

// Draws text either through the ellipsis renderer or, for money, split at the separator so that
// amounts in a column line up at x. The setters only store pointers and adjust the width; draw
// does the split anew each time. This width is shared by all labels and measured when a label is
// constructed as money, not by set_align.
sint16 separator_width = 0;

}


bool gui_label_t::money_split(const char *text, const char *&sep)
{
	sep = nullptr;
	// atol gives 0 both for words and for zero amounts; the leading digit tells "0,50" from a
	// word. The text must not be null.
	if(atol(text) == 0 && !(text[0] >= '0' && text[0] <= '9')) {
		return false;
	}
	// The last match counts: with ',' as the separator, "1.234,50" is split before ",50".
	sep = strrchr(text, get_fraction_sep());
	const char *large = get_large_money_string();
	if(sep == nullptr && large != nullptr && *large != 0) {
		sep = strrchr(text, large[0]);
	}
	return true;
}


sint16 gui_label_t::get_separator_width()
{
	return separator_width;
}


gui_label_t::gui_label_t(const char *text_par, system_color_t color_par, align_t align_par) :
	align(align_par), color(color_par), text(nullptr), tooltip(nullptr)
{
	if(align_par == money) {
		separator_width = (sint16)proportional_string_width(",00$");
	}
	// The theme's width remains only if the text is null or empty, as set_text replaces it
	// otherwise.
	size = scr_size(gui_theme_t::gui_button_size.w, gui_theme_t::gui_label_size.h);
	pos = scr_coord(0, 0);
	set_text(text_par, true);
}


void gui_label_t::set_text(const char *text_par, bool autoresize)
{
	set_text_pointer(text_par ? translator::translate(text_par) : nullptr, autoresize);
}


// Keeps the pointer, so the text must outlive its use here. A null or empty text leaves the width
// as it was.
void gui_label_t::set_text_pointer(const char *text_par, bool autoresize)
{
	text = text_par;
	if(autoresize && text != nullptr && *text != 0) {
		size.w = (sint16)proportional_string_width(text);
	}
}


void gui_label_t::draw(scr_coord offset)
{
	const sint16 x = (sint16)(offset.x + pos.x);
	const sint16 y = (sint16)(offset.y + pos.y);

	if(align == money) {
		if(text != nullptr) {
			const char *sep = nullptr;
			if(money_split(text, sep)) {
				if(sep != nullptr) {
					// The fraction runs right from x and the whole part ends at x, so size.w plays
					// no part.
					display_proportional_clip_rgb(x, y, sep, ALIGN_LEFT | DT_CLIP, color, true);
					if(sep > text) {
						display_text_proportional_len_clip_rgb(x, y, text, ALIGN_RIGHT | DT_CLIP, color, true,
						                                       (sint32)(sep - text));
					}
				}
				else {
					display_proportional_clip_rgb(x, y, text, ALIGN_RIGHT | DT_CLIP, color, true);
				}
			}
			else {
				display_proportional_clip_rgb((sint16)(x + separator_width), y, text, ALIGN_RIGHT | DT_CLIP, color, true);
			}
		}
	}
	else if(text != nullptr) {
		display_proportional_ellipsis_rgb(scr_rect(x, y, size.w, size.h), text, (int)align | DT_CLIP, color, true);
	}

	if(tooltip != nullptr) {
		const int mx = get_mouse_x();
		const int my = get_mouse_y();
		// Only the parent's offset is taken off, as the hit test works with the label's own
		// position.
		if(getroffen(mx - offset.x, my - offset.y)) {
			win_set_tooltip(mx + 16, y + size.h + 12, tooltip, this, nullptr);
		}
	}
}

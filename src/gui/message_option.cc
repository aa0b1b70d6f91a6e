// The message options window: eleven rows of four check boxes over the
// type masks of the news list.

#include "message_option.h"

#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_text.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Builds the grid of check boxes from four bit masks, one per column, with bit n standing for row
// n. The constructor copies the masks from the world's news list, and each click flips one bit in
// the window's copy and writes all four masks back. The window reads the list only when it opens,
// so its copies decide what a later click stores.
message_t *news_list()
{
	return karte_t::world ? karte_t::world->get_message() : nullptr;
}

} // namespace


message_option_t::message_option_t() :
	gui_frame_t(translator::translate("Mailbox Options")), text_lbl(&buf), ticker_msg(0), window_msg(0),
	auto_msg(0), ignore_msg(0)
{
	const sint16 H = large_font_total_height;

	buf.append(translator::translate("MessageOptionsText"));
	text_lbl.set_pos(scr_coord((sint16)(gui_theme_t::gui_checkbox_size.w + gui_theme_t::gui_frame_left +
	                                    gui_theme_t::gui_hspace),
	                           gui_theme_t::gui_frame_top));
	text_lbl.recalc_size();
	add_component(&text_lbl);

	const skin_desc_t *skin = skinverwaltung_t::message_options;
	legend.set_image(skin ? skin->get_image_id(0) : NO_IMAGE, true);
	// Measured from the picture's width, so the image must be set before; the three right columns
	// hang on the same value.
	const sint16 e = (sint16)(200 - legend.get_size().w - gui_theme_t::gui_frame_right);
	legend.set_pos(scr_coord(e, 0));
	add_component(&legend);

	if(const message_t *msg = news_list()) {
		msg->get_message_flags(&ticker_msg, &window_msg, &auto_msg, &ignore_msg);
	}

	const sint16 column_x[COLUMNS] = { gui_theme_t::gui_frame_left, (sint16)(e + 10), (sint16)(e + 30),
		                               (sint16)(e + 50) };
	for(int n = 0; n < ROWS; n++) {
		// Rows sit on every second text line: row 0 at one line height, row 1 at three. Eleven
		// rows thus need the 22 heights in the window size below.
		const sint16 y = (sint16)(gui_theme_t::gui_frame_top + (2 * n + 1) * H);
		const sint32 bit = 1 << n;
		// In the order of column_t, like column_x and the masks in action_triggered(). The first
		// column is inverted: its box is checked while the ignore bit is clear.
		const bool checked[COLUMNS] = { (ignore_msg & bit) == 0, (ticker_msg & bit) != 0, (auto_msg & bit) != 0,
			                            (window_msg & bit) != 0 };
		for(int c = 0; c < COLUMNS; c++) {
			button_t &b = buttons[n][c];
			b.init(button_t::square_state, "", scr_coord(column_x[c], y));
			b.pressed = checked[c];
			b.attach_listener(this);
			add_component(&b);
		}
	}

	set_windowsize(scr_size((sint16)(e + 70), (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_titlebar_height +
	                                                   22 * H + gui_theme_t::gui_frame_bottom)));
}


uint32 message_option_t::get_rdwr_id()
{
	return (uint32)wmagic_mailbox_options;
}


bool message_option_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	sint32 *const masks[COLUMNS] = { &ignore_msg, &ticker_msg, &auto_msg, &window_msg };
	for(int n = 0; n < ROWS; n++) {
		for(int c = 0; c < COLUMNS; c++) {
			button_t &b = buttons[n][c];
			if(comp != &b) {
				continue;
			}
			// Box and bit flip together, which keeps the inverted first column right without a
			// case of its own.
			b.pressed = !b.pressed;
			*masks[c] ^= (sint32)(1u << n);
			if(message_t *msg = news_list()) {
				msg->set_message_flags(ticker_msg, window_msg, auto_msg, ignore_msg);
			}
			return true;
		}
	}
	return true;
}

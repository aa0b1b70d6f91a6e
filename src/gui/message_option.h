#ifndef GUI_MESSAGE_OPTION_H
#define GUI_MESSAGE_OPTION_H

// The message options: for each type of news message, whether it is shown at
// all, scrolls through the ticker, opens a message box or opens a box that
// closes itself. Every check box changes the world's news list at once.

#include "../kelmesg.h"
#include "../keltypes.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_image.h"
#include "components/gui_textarea.h"
#include "gui_frame.h"


class message_option_t : public gui_frame_t, public action_listener_t
{
public:
	// The columns of check boxes, left to right.
	enum column_t { IGNORE_COLUMN = 0, TICKER_COLUMN = 1, AUTO_WINDOW_COLUMN = 2, WINDOW_COLUMN = 3, COLUMNS = 4 };
	static const int ROWS = message_t::MAX_MESSAGE_TYPE;

	// The masks of the world's news list; without a world the boxes edit
	// masks of their own.
	message_option_t();
	~message_option_t() override {}

	uint32 get_rdwr_id() override;
	const char *get_help_filename() const override { return "mailbox.txt"; }

	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	button_t &get_box(int row, column_t column) { return buttons[row][column]; }
	const gui_image_t &get_picture() const { return legend; }
	const gui_textarea_t &get_text() const { return text_lbl; }

private:
	cbuffer_t buf;
	gui_textarea_t text_lbl;
	button_t buttons[ROWS][COLUMNS];
	gui_image_t legend;
	sint32 ticker_msg, window_msg, auto_msg, ignore_msg;
};

#endif

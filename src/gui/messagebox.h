#ifndef GUI_MESSAGEBOX_H
#define GUI_MESSAGEBOX_H

// Message boxes: small windows with a text, opened for news, refused
// actions, warnings and fatal errors, usually without identity and often
// timed. With the window stack full, the lowest message box without identity
// makes room for a new window.

#include "../keltypes.h"
#include "../utils/plainstring.h"
#include "gui_frame.h"


class news_window : public gui_frame_t
{
public:
	// The title is the translation of "Meldung"; the text is translated and
	// copied.
	news_window(const char *text, uint32 titlecolor);

	// The low 16 bits are the title bar's screen colour.
	uint32 get_titlecolor() const override { return titlecolor; }

	const char *get_text() const { return text.c_str(); }

private:
	uint32 titlecolor;
	plainstring text;
};

#endif
